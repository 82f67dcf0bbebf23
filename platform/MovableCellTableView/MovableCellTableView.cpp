/*
 * Lets a table's rows be dragged by a long press. The recogniser's states drive three steps: begin
 * lifts a snapshot over the hidden cell, moveTo shifts it and reorders the data source's rows
 * within the section, and end removes it and puts scrolling back as it was. The optional _moving
 * path links them: begin sets it once a cell is found, moveTo keeps it on the row's present place,
 * and both later steps do nothing while it is empty.
 */
#include "MovableCellTableView/MovableCellTableView.h"

#include <algorithm>

#include "UIKit/UITableViewCell.h"

MovableCellTableView::Ptr MovableCellTableView::tableViewWithFrame(CGRect frame, UITableViewStyle style) {
    auto table = NSAlloc<MovableCellTableView>();
    table->initWithFrame(frame, style);
    return table;
}

void MovableCellTableView::initWithFrame(CGRect frame, UITableViewStyle style) {
    UITableView::initWithFrame(frame, style);
    _longPress = NSNew<UILongPressGestureRecognizer>();
    _longPress->setMinimumPressDuration(1);
    // The table owns the recogniser, so a strong capture here would have each keep the other
    // alive.
    auto weak = NSWeak(this);
    _longPress->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto table = weak.lock()) table->handleLongPress();
    });
    addGestureRecognizer(_longPress);
}

std::shared_ptr<MovableCellTableViewDataSource> MovableCellTableView::movableSource() const {
    return std::dynamic_pointer_cast<MovableCellTableViewDataSource>(dataSource().lock());
}

std::shared_ptr<MovableCellTableViewDelegate> MovableCellTableView::movableDelegate() const {
    return std::dynamic_pointer_cast<MovableCellTableViewDelegate>(tableDelegate().lock());
}

bool MovableCellTableView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // A lifted row owns the finger: neither scrolling nor a swipe starts under it.
    if (_moving && &recognizer != _longPress.get()) return false;
    if (&recognizer == _longPress.get()) {
        auto source = movableSource();
        // A source that isn't a MovableCellTableViewDataSource fails the cast in movableSource, so
        // the press doesn't begin for it.
        if (!source) return false;
        auto path = indexPathForRowAtPoint(_longPress->locationInView(self<UIView>()));
        return path && source->canMoveCellAtIndexPath(*this, *path);
    }
    return UITableView::gestureRecognizerShouldBegin(recognizer);
}

void MovableCellTableView::handleLongPress() {
    CGPoint point = _longPress->locationInView(self<UIView>());
    switch (_longPress->state()) {
    case UIGestureRecognizerStateBegan: begin(point); break;
    case UIGestureRecognizerStateChanged: moveTo(point); break;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
    case UIGestureRecognizerStateFailed: end(); break;
    default: break;
    }
}

void MovableCellTableView::begin(CGPoint point) {
    auto path = indexPathForRowAtPoint(point);
    if (!path) return;
    auto cell = cellForRowAtIndexPath(*path);
    if (!cell) return;
    if (auto d = movableDelegate()) d->willMoveCellAtIndexPath(*this, *path);
    hideSwipeActions();
    _snapshot = cell->snapshotViewAfterScreenUpdates(false);
    if (!_snapshot) _snapshot = NSNew<UIView>();
    CGRect rect = rectForRowAtIndexPath(*path);
    _snapshot->setFrame(rect);
    if (auto d = movableDelegate()) d->customizeMovalbeCell(*this, *_snapshot);
    addSubview(_snapshot);
    cell->setHidden(true);
    // Keeps the copy from jumping to the finger: with a row from 100 to 144 pressed at 130 the
    // offset is 130 - 122 = 8, and a finger at 180 later puts the centre at 172.
    _grabOffset = point.y - CGRectGetMidY(rect);
    _moving = *path;
    _scrollWasEnabled = isScrollEnabled();
    setScrollEnabled(false);
}

void MovableCellTableView::moveTo(CGPoint point) {
    if (!_moving || !_snapshot) return;
    CGRect frame = _snapshot->frame();
    const CGFloat top = rectForSection(_moving->section).origin.y;
    // clamp needs a low bound that isn't above the high one, hence the max with top. With the
    // section at 0, content 440 high and a copy 44 high, the centre stays between 0 and 418.
    const CGFloat bottom = std::max(top, contentSize().height - frame.size.height / 2);
    CGFloat centre = std::clamp(point.y - _grabOffset, top, std::max(top, bottom));
    frame.origin.y = centre - frame.size.height / 2;
    _snapshot->setFrame(frame);
    auto over = indexPathForRowAtPoint(CGPointMake(CGRectGetMidX(frame), centre));
    if (!over || over->section != _moving->section || over->row == _moving->row) return;
    auto source = movableSource();
    if (!source) return;
    auto arrays = source->dataSourceArrayInTableView(*this);
    if (size_t(_moving->section) >= arrays.size()) return;
    auto& rows = arrays[size_t(_moving->section)];
    if (size_t(std::max(over->row, _moving->row)) >= rows.count()) return;
    const NSIndexPath from = *_moving;
    // The target is the row's final index: moving 0 to 2 in A B C D gives B C A D, so over is also
    // the row's new path.
    rows.move(size_t(from.row), size_t(over->row));
    _moving = *over;
    reloadData();
    // Lays the reloaded cells out now, because the hiding below needs the cells that show the new
    // order.
    layoutIfNeeded();
    // Reused cells may carry the hiding of the row they showed before.
    for (const auto& cell : visibleCells()) cell->setHidden(false);
    if (auto cell = cellForRowAtIndexPath(*_moving)) cell->setHidden(true);
    bringSubviewToFront(_snapshot);
    if (auto d = movableDelegate()) d->didMoveCellFromIndexPath(*this, from, *_moving);
}

void MovableCellTableView::end() {
    if (!_moving) return;
    const NSIndexPath at = *_moving;
    // Cleared before the delegate hears of the end, so isMoving is already false inside its call;
    // at keeps the path for it.
    _moving.reset();
    if (_snapshot) _snapshot->removeFromSuperview();
    _snapshot.reset();
    setScrollEnabled(_scrollWasEnabled);
    for (const auto& cell : visibleCells()) cell->setHidden(false);
    if (auto d = movableDelegate()) d->endMoveCellAtIndexPath(*this, at);
}
