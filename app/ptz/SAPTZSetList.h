#pragma once
// What the pan-tilt page's setting lists (cruise, trails, timed tasks) share: a grouped white table
// without separators, its 72-point rows under one white 30-point header, and the empty state shown while
// it has no rows ("ptz_loading_fail"); and the settings-style rows of the keep-watch tab and the timed-task
// editor.

#include <memory>

#include "UIKit/UITableView.h"
#include "common/cells/GYListBaseItem.h"

class EmptyStateView;

namespace SAPTZSetList {

UITableView::Ptr makeTable(CGRect frame, const std::shared_ptr<UITableViewDataSource>& dataSource,
                           const std::shared_ptr<UITableViewDelegate>& delegate);
std::shared_ptr<EmptyStateView> attachEmptyState(const UITableView::Ptr& table);
CGFloat rowHeight();
CGFloat headerHeight();
UIView::Ptr header(CGFloat width);

// "PingFangSC-Regular" ("PingFang SC" before system 9), the system font where neither is installed.
UIFont::Ptr pingFang(CGFloat size);
// A row titled with the key's text in "191F25" (PingFang 16) and its right title in "999999" (PingFang 14),
// with an arrow.
GYListBaseItem::Ptr listRow(const char* titleKey, const std::string& rightTitle, GYListBaseItem::ListItemHandler handler);

}  // namespace SAPTZSetList
