#pragma once
// How a settings page shows its SASetingBaseModel rows: the four setting cells registered under their
// class names and picked by the row's cellType (0 SASetTitleContentClickCell, 1 SASetTitleContentCell,
// 2 SASetTitleDetailClickCell, 3 SATitleDetailButtonCell, any other value the first).

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "common/cells/SASetingBaseCell.h"

#include "UIKit/Forward.h"

namespace SASetingCells {

// The reuse identifier (the class name) of the cell that shows rows of the type.
std::string cellIdentifier(int64_t cellType);
void registerCells(UITableView& tableView);
// Dequeues the row's cell and sets, in this order: no selection style, the index path, the model,
// isHiddenLion (the last row of its section hides its line) and the click delegate.
SASetingBaseCell::Ptr cellForRow(UITableView& tableView, const SASetingBaseModel::Ptr& model,
                                 const NSIndexPath& indexPath, bool lastInSection,
                                 std::weak_ptr<CellButtonClickDelegate> clickDelegate);

}  // namespace SASetingCells
