#pragma once
// The look the account's form pages share: the grey table without separators, rows of their own height or
// 48 (scaled), a 10-point "#F6F7FA" header above every section but the first, and the form cell.

#include <memory>
#include <vector>

#include "UIKit/UITableView.h"
#include "common/cells/LVFormSectionModel.h"
#include "common/cells/LVFormTableViewCell.h"

namespace SAFormTableLook {

UITableView::Ptr makeTable(const std::shared_ptr<UITableViewDataSource>& dataSource, const std::shared_ptr<UITableViewDelegate>& delegate);
LVFormItemModel::Ptr item(const std::vector<LVFormSectionModel::Ptr>& sections, NSInteger section, NSInteger row);
NSInteger rowCount(const std::vector<LVFormSectionModel::Ptr>& sections, NSInteger section);
CGFloat rowHeight(const LVFormItemModel::Ptr& item);
CGFloat headerHeight(NSInteger section);
UIView::Ptr headerView(NSInteger section);
UITableViewCell::Ptr cell(UITableView& tableView, const NSIndexPath& path, const LVFormItemModel::Ptr& item,
                          const std::shared_ptr<FormCellDelegate>& delegate);
// A title row in the system font of 16.
LVFormItemModel::Ptr row(const std::string& title, NSInteger accessory);

}  // namespace SAFormTableLook
