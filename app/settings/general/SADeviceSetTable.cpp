/*
 * Turns a bundled JSON table into sections of row models and answers what a table view's data
 * source and delegate ask about them. readTable comes first, and shareDict then hands the rows
 * their dictionary before cells are drawn from them. The lookups check section and row before
 * indexing, so a position outside the sections gives null, zero or a default height instead of a
 * read past a vector. The remaining functions build the fixed pieces of a settings page: table,
 * header strips, footer button and save item. Nothing is kept between calls; the caller holds the
 * sections.
 */
#include "settings/general/SADeviceSetTable.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSJSONSerialization.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"
#include "settings/general/SADeviceInfoBaseCell.h"

namespace SADeviceSetTable {

Sections readTable(const std::string& name) {
    Sections sections;
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "json");
    // An empty path skips the file read and ends in the same empty result as a file that gives no
    // data.
    auto data = path.empty() ? std::nullopt : NSData::dataWithContentsOfFile(path);
    if (!data) return sections;
    const PlistValue table = NSJSONSerialization::JSONObjectWithData(*data);
    if (!table.isArray()) return sections;
    // An entry that is not an array is dropped and the later ones move up: [[a], 5, [b]] gives two
    // sections, with b in section 1. Section numbers therefore count the arrays, not the entries
    // of the file.
    for (const auto& section : table.arrayValue())
        if (section.isArray()) sections.push_back(mj_objectArrayWithKeyValuesArray<SADeviceSetModel>(section));
    return sections;
}

// Only rows present at the time of the call get the dictionary, so this has to follow readTable.
// Null rows are passed over.
void shareDict(Sections& sections, const SADeviceSetModel::Dictionary& dict) {
    for (auto& section : sections)
        for (auto& row : section)
            if (row) row->dict = dict;
}

UIView::Ptr headerStrip(CGFloat height, const std::string& headerName, bool localise) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, screen.width, height));
    strip->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    // Without a text the strip stays a plain grey gap. The label's place is fixed and ends at y 25
    // (5 + 20), so a strip with a text needs at least that height to hold it.
    if (headerName.empty()) return strip;
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(15, 5, 200, 20));
    label->setText(localise ? NSLocalizedString(headerName, "") : headerName);
    label->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    label->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    strip->addSubview(label);
    return strip;
}

UITableView::Ptr pageTable(CGFloat bottomInset) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    // A screen 812 high with 88 of bars gives a table 724 high; the lower bound keeps the height
    // from going negative.
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStylePlain);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    SASceneReply::stylePlainTable(*table);
    table->setContentInset(UIEdgeInsetsMake(0, 0, bottomInset, 0));
    return table;
}

UIBarButtonItem::Ptr saveBarItem(std::function<void()> action, const std::string& selector) {
    auto save = UIButton::buttonWithType(UIButtonTypeCustom);
    save->setFrame(CGRectMake(0, 0, 40, 25));
    save->setTitle(NSLocalizedString("save", ""), UIControlStateNormal);
    // The divisor is a double on purpose: 51 / 255.0 is 0.2, while whole-number division would
    // give 0 and turn the title black.
    save->setTitleColor(UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1), UIControlStateNormal);
    save->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    // The button keeps the action, and with it whatever the action captures, for as long as it
    // lives. The action must not be empty, as calling an empty std::function throws.
    save->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) { action(); },
                    UIControlEventTouchUpInside, selector);
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(save);
    return item;
}

UIButton::Ptr addFooterButton(UITableView& table, const std::string& title, std::function<void()> action,
                              const std::string& selector) {
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, width, 54));
    footer->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    // The button ends exactly at the footer's lower edge (10 + 44 = 54), so the grey shows only in
    // the 10 points above it.
    auto button = SASceneReply::textButton(CGRectMake(0, 10, width, 44), title, "#46B2FF", 17, std::move(action), selector);
    button->setBackgroundColor(UIColor::whiteColor());
    footer->addSubview(button);
    table.setTableFooterView(footer);
    return button;
}

SADeviceSetModel::Ptr firstRow(const Sections& sections, NSInteger section) {
    // The order matters: the section is checked before it is indexed, and an empty section is
    // turned away because front() on an empty vector is undefined.
    if (section < 0 || size_t(section) >= sections.size() || sections[size_t(section)].empty()) return nullptr;
    return sections[size_t(section)].front();
}

SADeviceSetModel::Ptr rowAt(const Sections& sections, NSInteger section, NSInteger row) {
    if (section < 0 || size_t(section) >= sections.size()) return nullptr;
    const auto& rows = sections[size_t(section)];
    // With three rows, 0 to 2 are answered and 3 gives null. A slot can itself hold null, so
    // callers test the result either way.
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : nullptr;
}

NSInteger rowCount(const Sections& sections, NSInteger section) {
    return section >= 0 && size_t(section) < sections.size() ? NSInteger(sections[size_t(section)].size()) : 0;
}

CGFloat headerHeight(const Sections& sections, NSInteger section) {
    auto first = firstRow(sections, section);
    return first ? std::max<CGFloat>(0.01, first->headerHeight) : 0.01;
}

UIView::Ptr sectionHeader(const Sections& sections, NSInteger section, bool localise) {
    auto first = firstRow(sections, section);
    // The height comes from headerHeight, so the strip matches what the table is told. A section
    // without a first row gets a blank strip 0.01 high.
    return headerStrip(headerHeight(sections, section), first ? first->headerName : std::string(), localise);
}

CGFloat rowHeight(const Sections& sections, const NSIndexPath& indexPath) {
    auto row = rowAt(sections, indexPath.section, indexPath.row);
    return row ? row->cellH : 48;
}

UITableViewCell::Ptr rowCell(UITableView& tableView, const Sections& sections, const NSIndexPath& indexPath) {
    auto row = rowAt(sections, indexPath.section, indexPath.row);
    // The cast fails for null and for a cell that is not a SADeviceInfoBaseCell, and the detail
    // cell is then dequeued instead. Each table using this must therefore register
    // "SADeviceSetDetailCell".
    auto cell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(
        tableView.dequeueReusableCellWithIdentifier(row && !row->cell.empty() ? row->cell : "SADeviceSetDetailCell", indexPath));
    if (!cell) return tableView.dequeueReusableCellWithIdentifier("SADeviceSetDetailCell", indexPath);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // The row is null for a position outside the sections, so a cell's setModel has to accept
    // null.
    cell->setModel(row);
    return cell;
}

std::shared_ptr<SADeviceSetBaseVC> makePage(const PageMakers& makers, const std::string& name) {
    auto maker = makers.find(name);
    // A name listed with an empty maker counts as unknown; calling it would throw.
    return maker == makers.end() || !maker->second ? nullptr : maker->second();
}

}  // namespace SADeviceSetTable
