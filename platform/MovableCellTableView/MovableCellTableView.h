#pragma once
// A table view whose rows the user moves: a press held for the long-press recogniser's minimum duration
// (1 s unless set) lifts a floating copy of the row and hides the row; dragging moves the copy, and each
// time its centre passes onto another row of the same section the row objects move inside the data
// source's own array and the table's rows follow; lifting the finger drops the copy and ends the move.
// The data source hands over its arrays (one per section) by reference; the delegate styles the copy and
// hears each move. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UITableView.h"

class MovableCellTableView;

// One section's rows as the data source keeps them: counted and moved in place, never copied.
struct MovableCellRows {
    std::function<size_t()> count;
    std::function<void(size_t from, size_t to)> move;

    template <class T> static MovableCellRows of(std::vector<T>& rows) {
        return {[&rows] { return rows.size(); },
                [&rows](size_t from, size_t to) {
                    if (from >= rows.size() || to >= rows.size() || from == to) return;
                    T moved = std::move(rows[from]);
                    rows.erase(rows.begin() + std::ptrdiff_t(from));
                    rows.insert(rows.begin() + std::ptrdiff_t(to), std::move(moved));
                }};
    }
};

class MovableCellTableViewDataSource : public UITableViewDataSource {
public:
    // Asked when a move starts; the arrays must outlive the move.
    virtual std::vector<MovableCellRows> dataSourceArrayInTableView(MovableCellTableView& tableView) = 0;
    // Rows that may be lifted; all by default.
    virtual bool canMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath&) { return true; }
};

class MovableCellTableViewDelegate : public UITableViewDelegate {
public:
    // The floating copy, before it shows.
    virtual void customizeMovalbeCell(MovableCellTableView&, UIView& /*snapshot*/) {}
    virtual void willMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath&) {}
    // After the row objects and the table's rows moved.
    virtual void didMoveCellFromIndexPath(MovableCellTableView&, const NSIndexPath& /*from*/,
                                          const NSIndexPath& /*to*/) {}
    // The finger lifted (or the press was cancelled); the row is where it was dropped.
    virtual void endMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath&) {}
};

class MovableCellTableView : public UITableView {
public:
    using Ptr = std::shared_ptr<MovableCellTableView>;
    static Ptr tableViewWithFrame(CGRect frame, UITableViewStyle style);
    void initWithFrame(CGRect frame, UITableViewStyle style) override;

    const UILongPressGestureRecognizer::Ptr& longPressGesture() const { return _longPress; }
    // The floating copy while a row is lifted, else nil.
    UIView::Ptr snapshot() const { return _snapshot; }
    bool isMoving() const { return _moving.has_value(); }
    // The lifted row's present place.
    std::optional<NSIndexPath> movingIndexPath() const { return _moving; }

    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

private:
    void handleLongPress();
    void begin(CGPoint point);
    void moveTo(CGPoint point);
    void end();
    std::shared_ptr<MovableCellTableViewDataSource> movableSource() const;
    std::shared_ptr<MovableCellTableViewDelegate> movableDelegate() const;

    UILongPressGestureRecognizer::Ptr _longPress;
    UIView::Ptr _snapshot;
    std::optional<NSIndexPath> _moving;
    CGFloat _grabOffset = 0;  // from the copy's centre to the finger
    bool _scrollWasEnabled = true;
};
