/*
 * Shows a list of patrols in a grouped table, with an empty state that is told the row count at
 * each change. setPatrols replaces the list, and the table then reads the rows back from this
 * view, its data source and delegate. A tap travels the other way: the cell reports to this view,
 * which passes the type and row on to the patrol delegate.
 */
#include "ptz/SACruiseView.h"

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"

void SACruiseView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    creatSubView();
}

void SACruiseView::creatSubView() {
    _tableView = UITableView::tableViewWithFrame(bounds(), UITableViewStyleGrouped);
    _tableView->setBackgroundColor(UIColor::whiteColor());
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->registerClass<SAPatrolTableCell>(kCellIdentifier);
    // shared_from_this needs a shared_ptr that already owns the view, so initWithFrame cannot run
    // from a constructor.
    auto self = std::static_pointer_cast<SACruiseView>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    addSubview(_tableView);
    _emptyState = EmptyStateView::emptyViewWithImage("ptz_loading_fail",
                                                     NSLocalizedString("second_setting_playback_pic_download_error4", ""), "");
    _emptyState->attachTo(_tableView);
    _emptyState->updateForItemCount(0);
}

void SACruiseView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // A frame may be set before creatSubView has made the table, which then takes its size from
    // bounds() when built.
    if (_tableView) _tableView->setFrame(bounds());
}

void SACruiseView::setPatrols(std::vector<SAPatrolModel::Ptr> patrols) {
    _patrols = std::move(patrols);
    _tableView->reloadData();
    _emptyState->updateForItemCount(NSInteger(_patrols.size()));
}

UITableViewCell::Ptr SACruiseView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAPatrolTableCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    if (!cell) return cell;
    if (indexPath.row >= 0 && size_t(indexPath.row) < _patrols.size()) cell->setModel(_patrols[size_t(indexPath.row)]);
    // Cells are reused, so the row is written anew each time; otherwise a tap would report the row
    // the cell stood for before.
    cell->setIndexPath(indexPath);
    cell->setPatrolCellDelegate(std::static_pointer_cast<SACruiseView>(shared_from_this()));
    return cell;
}

CGFloat SACruiseView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(72); }
CGFloat SACruiseView::heightForHeaderInSection(UITableView&, NSInteger) { return lvAdaptedWidth(30); }

UIView::Ptr SACruiseView::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, bounds().size.width, lvAdaptedWidth(30)));
    header->setBackgroundColor(UIColor::whiteColor());
    return header;
}

void SACruiseView::patrolCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) {
    // The delegate is held weakly; once it is gone the tap is dropped.
    if (auto delegate = _patrolDelegate.lock()) delegate->PatrolClickCallBackType(type, withIndexPath);
}
