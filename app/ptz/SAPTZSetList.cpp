/*
 * Small factories that give the setting lists one look: a list makes its table, attaches the empty
 * state to it, and answers its delegate questions with rowHeight, headerHeight and header. Nothing
 * is stored here, so the caller keeps what it gets back. listRow builds the settings-style rows
 * separately and takes its fonts from pingFang.
 */
#include "ptz/SAPTZSetList.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"

namespace SAPTZSetList {

UITableView::Ptr makeTable(CGRect frame, const std::shared_ptr<UITableViewDataSource>& dataSource,
                           const std::shared_ptr<UITableViewDelegate>& delegate) {
    auto table = UITableView::tableViewWithFrame(frame, UITableViewStyleGrouped);
    table->setBackgroundColor(UIColor::whiteColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    return table;
}

// Starts with a count of 0 because the table has no rows yet. The caller has to keep the returned
// view and pass it the new count whenever the rows change.
std::shared_ptr<EmptyStateView> attachEmptyState(const UITableView::Ptr& table) {
    auto empty = EmptyStateView::emptyViewWithImage(
        "ptz_loading_fail", NSLocalizedString("second_setting_playback_pic_download_error4", ""), "");
    empty->attachTo(table);
    empty->updateForItemCount(0);
    return empty;
}

CGFloat rowHeight() { return lvAdaptedWidth(72); }
CGFloat headerHeight() { return lvAdaptedWidth(30); }

// Takes its height from headerHeight(), so the view stays in step with the height a delegate
// reports from the same function.
UIView::Ptr header(CGFloat width) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, width, headerHeight()));
    view->setBackgroundColor(UIColor::whiteColor());
    return view;
}

// The name differs by system because the lookup is by exact name; a name that isn't found gives
// null, which the last line replaces.
UIFont::Ptr pingFang(CGFloat size) {
    const bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    auto font = UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// titleKey is looked up in the localized strings, while rightTitle is shown as given and has to be
// localized by the caller.
GYListBaseItem::Ptr listRow(const char* titleKey, const std::string& rightTitle, GYListBaseItem::ListItemHandler handler) {
    auto item = NSNew<GYListBaseItem>();
    item->initWithIcon("", NSLocalizedString(titleKey, ""), rightTitle, "", LVColor::lv_colorWithHexString("191F25"),
                       LVColor::lv_colorWithHexString("999999"), nullptr, std::move(handler));
    item->titleFont = pingFang(16);
    item->rightTitleFont = pingFang(14);
    item->accessoryType = GYListBaseItem::AccessoryArrow;
    return item;
}

}  // namespace SAPTZSetList
