/*
 * Adapts the shared settings table to the ability page by registering the grid cell, sizing its
 * row and supplying plain header strips.
 */
#include "settings/general/SADeviceAbilityVC.h"

#include "settings/general/SADeviceAbilityCell.h"

void SADeviceAbilityVC::registerCells(UITableView& tableView) { tableView.registerClass<SADeviceAbilityCell>("SADeviceAbilityCell"); }

CGFloat SADeviceAbilityVC::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Section 1 holds the grid; other sections, or a page without a model, keep the base height.
    if (indexPath.section != 1 || !setModel()) return SADeviceSetTableVC::heightForRowAtIndexPath(tableView, indexPath);
    // The grid's lines are counted from the channel's list, whichever list the grid draws.
    const PlistValue list = setModel()->fact("channelAbility");
    // Five abilities give 2 * 114 + 114 = 342; a missing list counts as 0 and gives 114.
    return SADeviceAbilityCell::gridHeight(list.isArray() ? list.count() : 0);
}

UIView::Ptr SADeviceAbilityVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    auto first = SADeviceSetTable::firstRow(sources(), section);
    return SADeviceSetTable::headerStrip(10, first ? first->headerName : std::string(), false);
}
