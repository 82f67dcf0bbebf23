/*
 * Registers the help cell and sizes section 1 from that cell's text, leaving the other sections to
 * the base table.
 */
#include "settings/general/SADeviceOfflineHelpVC.h"

#include "settings/general/SAOfflineHelpCell.h"

void SADeviceOfflineHelpVC::registerCells(UITableView& tableView) { tableView.registerClass<SAOfflineHelpCell>("SAOfflineHelpCell"); }

CGFloat SADeviceOfflineHelpVC::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (indexPath.section != 1) return SADeviceSetTableVC::heightForRowAtIndexPath(tableView, indexPath);
    auto cell = std::dynamic_pointer_cast<SAOfflineHelpCell>(tableView.dequeueReusableCellWithIdentifier("SAOfflineHelpCell"));
    // A text 120 high gives a row of 190; with no cell to ask, the row is 70.
    return (cell ? cell->getAttrbutedHeight() : 0) + 70;
}
