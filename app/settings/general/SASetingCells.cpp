/*
 * Turns a row model into a ready table cell. The row's type picks an identifier, the table
 * dequeues a cell under it, and the cell is then filled from the model. registerCells has to run
 * on a table before cellForRow is used with it.
 */
#include "settings/general/SASetingCells.h"

#include "UIKit/UITableView.h"
#include "settings/general/SASetTitleContentCell.h"
#include "settings/general/SASetTitleContentClickCell.h"
#include "settings/general/SASetTitleDetailClickCell.h"
#include "settings/general/SATitleDetailButtonCell.h"

namespace SASetingCells {

// Each name returned here must also be registered in registerCells, so a new type needs an entry
// in both.
std::string cellIdentifier(int64_t cellType) {
    switch (cellType) {
        case 1: return "SASetTitleContentCell";
        case 2: return "SASetTitleDetailClickCell";
        case 3: return "SATitleDetailButtonCell";
        default: return "SASetTitleContentClickCell";
    }
}

void registerCells(UITableView& tableView) {
    tableView.registerClass<SASetTitleContentClickCell>("SASetTitleContentClickCell");
    tableView.registerClass<SASetTitleContentCell>("SASetTitleContentCell");
    tableView.registerClass<SASetTitleDetailClickCell>("SASetTitleDetailClickCell");
    tableView.registerClass<SATitleDetailButtonCell>("SATitleDetailButtonCell");
}

SASetingBaseCell::Ptr cellForRow(UITableView& tableView, const SASetingBaseModel::Ptr& model,
                                 const NSIndexPath& indexPath, bool lastInSection,
                                 std::weak_ptr<CellButtonClickDelegate> clickDelegate) {
    // A null model counts as type 0 and gets the default cell. The cast gives null for a cell of
    // another class, and the caller then receives null.
    auto cell = std::dynamic_pointer_cast<SASetingBaseCell>(
        tableView.dequeueReusableCellWithIdentifier(cellIdentifier(model ? model->cellType : 0), indexPath));
    if (!cell) return nullptr;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setIndexPath(indexPath);
    cell->setModel(model);
    cell->setIsHiddenLion(lastInSection);
    // Set on each dequeue, like the index path, because a reused cell would otherwise report taps
    // for its former row.
    cell->setClickDelegate(std::move(clickDelegate));
    return cell;
}

}  // namespace SASetingCells
