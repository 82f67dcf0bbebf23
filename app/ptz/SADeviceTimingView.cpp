/*
 * Shows the tasks handed to setTimeTaskS as table rows and passes taps in a row on to the page's
 * delegate. The row count comes from _timeTaskS for the table and the empty state alike, so both
 * follow one array. initWithFrame has to run before setTimeTaskS, which uses the table and the
 * empty state without a check.
 */
#include "ptz/SADeviceTimingView.h"

#include "EmptyState/EmptyStateView.h"
#include "ptz/SAPTZSetList.h"

namespace {

const char* const kTimeTaskCell = "SATimeTaskTableCell";

}  // namespace

void SADeviceTimingView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    creatSubView();
}

// shared_from_this needs a shared_ptr that already owns the view, so this runs from initWithFrame
// and not from a constructor.
void SADeviceTimingView::creatSubView() {
    auto self = std::static_pointer_cast<SADeviceTimingView>(shared_from_this());
    _tableView = SAPTZSetList::makeTable(bounds(), self, self);
    _tableView->registerClass<SATimeTaskTableCell>(kTimeTaskCell);
    addSubview(_tableView);
    _emptyState = SAPTZSetList::attachEmptyState(_tableView);
}

void SADeviceTimingView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // A frame set before creatSubView has run finds no table yet; initWithFrame's own frame then
    // reaches the table through bounds().
    if (!_tableView) return;
    _tableView->setFrame(bounds());
    showCount();
}

void SADeviceTimingView::setTimeTaskS(TimeTasks tasks) {
    _timeTaskS = std::move(tasks);
    _tableView->reloadData();
    showCount();
}

void SADeviceTimingView::showCount() { _emptyState->updateForItemCount(numberOfRowsInSection(*_tableView, 0)); }

// The type goes up unchanged; once the page is gone the weak delegate no longer locks and the tap
// is dropped.
void SADeviceTimingView::timeTaskCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) {
    if (auto delegate = _timeTaskDelegate.lock()) delegate->timeTaskClickCallBackType(type, withIndexPath);
}

NSInteger SADeviceTimingView::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_timeTaskS.size());
}

UITableViewCell::Ptr SADeviceTimingView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SATimeTaskTableCell>(
        tableView.dequeueReusableCellWithIdentifier(kTimeTaskCell, indexPath));
    if (!cell) return cell;
    const NSInteger row = indexPath.row;
    // Cells are reused, so a row outside the array gets a null model instead of keeping the one
    // from its earlier row.
    cell->setModel(row >= 0 && size_t(row) < _timeTaskS.size() ? _timeTaskS[size_t(row)] : nullptr);
    cell->setIndexPath(indexPath);
    cell->setTimeTaskCellDelegate(std::static_pointer_cast<SADeviceTimingView>(shared_from_this()));
    return cell;
}

CGFloat SADeviceTimingView::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return SAPTZSetList::rowHeight(); }
CGFloat SADeviceTimingView::heightForHeaderInSection(UITableView&, NSInteger) { return SAPTZSetList::headerHeight(); }
UIView::Ptr SADeviceTimingView::viewForHeaderInSection(UITableView&, NSInteger) { return SAPTZSetList::header(bounds().size.width); }
