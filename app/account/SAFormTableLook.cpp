/*
 * Gives form tables one look through free functions without state of their own: makeTable prepares
 * a table, item and rowCount read the caller's sections, and the height, header and cell helpers
 * supply what a data source and delegate must answer. A table passed to cell must come from
 * makeTable or have the form cell class registered, since dequeuing by index path needs the
 * registration.
 */
#include "account/SAFormTableLook.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "common/categories/UIColor+Extension.h"

namespace SAFormTableLook {

UITableView::Ptr makeTable(const std::shared_ptr<UITableViewDataSource>& dataSource, const std::shared_ptr<UITableViewDelegate>& delegate) {
    auto table = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    table->setBackgroundColor(UIColorExtension::colorWithHexString("#F7F7F8"));
    table->setContentInset(UIEdgeInsetsMake(lvAdaptedWidth(10), 0, 0, 0));
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Zero estimates turn off UIKit's height estimation, so the content size comes from the
    // delegate's real heights.
    table->setEstimatedRowHeight(0);
    table->setEstimatedSectionHeaderHeight(0);
    table->setEstimatedSectionFooterHeight(0);
    table->registerClass<LVFormTableViewCell>(LVFormTableViewCell::reuseIdentifier);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    return table;
}

LVFormItemModel::Ptr item(const std::vector<LVFormSectionModel::Ptr>& sections, NSInteger section, NSInteger row) {
    // The sign is tested before the cast, as -1 turned into size_t would be a huge index. Callers
    // get null for a missing section, item list or row.
    if (section < 0 || size_t(section) >= sections.size()) return nullptr;
    const auto& items = sections[size_t(section)]->itemArray;
    if (!items || row < 0 || size_t(row) >= items->size()) return nullptr;
    return (*items)[size_t(row)];
}

NSInteger rowCount(const std::vector<LVFormSectionModel::Ptr>& sections, NSInteger section) {
    if (section < 0 || size_t(section) >= sections.size()) return 0;
    const auto& items = sections[size_t(section)]->itemArray;
    return items ? NSInteger(items->size()) : 0;
}

// A height of 0 or less counts as unset.
CGFloat rowHeight(const LVFormItemModel::Ptr& item) { return item && item->cellHeight > 0 ? item->cellHeight : lvAdaptedWidth(48); }

CGFloat headerHeight(NSInteger section) { return section == 0 ? 0 : lvAdaptedWidth(10); }

UIView::Ptr headerView(NSInteger section) {
    if (section == 0) return nullptr;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(10)));
    header->setBackgroundColor(UIColorExtension::colorWithHexString("#F6F7FA"));
    return header;
}

UITableViewCell::Ptr cell(UITableView& tableView, const NSIndexPath& path, const LVFormItemModel::Ptr& item,
                          const std::shared_ptr<FormCellDelegate>& delegate) {
    auto made = std::static_pointer_cast<LVFormTableViewCell>(tableView.dequeueReusableCellWithIdentifier(LVFormTableViewCell::reuseIdentifier, path));
    // Dequeued cells are reused, so item, path, delegate and touch state are written each time; a
    // null item leaves the row untappable.
    made->setItem(item);
    made->setIndexPath(path);
    made->setDelegate(delegate);
    made->setUserInteractionEnabled(item && item->userInterface);
    return made;
}

LVFormItemModel::Ptr row(const std::string& title, NSInteger accessory) {
    auto made = NSNew<LVFormItemModel>();
    made->funcName = title;
    made->funcNamefont = UIFont::systemFontOfSize(16);
    made->accessoryType = accessory;
    return made;
}

}  // namespace SAFormTableLook
