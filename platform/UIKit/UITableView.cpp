/*
 * Shows a long list of rows by keeping cells just for those near the visible bounds and reusing
 * them as rows leave. rebuildGeometry asks the data source and delegate for counts and heights and
 * fills flat arrays of row tops and heights; tile, run on layout, uses these to fetch, place and
 * recycle cells and headers. Reloads mark the geometry stale and leave the work to the next layout
 * or query, while batched edits are checked against the new counts and carry surviving cells and
 * selection over. Touches turn into selection through tapRow, and a separate pan recognizer opens
 * a row's swipe actions. Visible cells and selection are both keyed by index path, so they must be
 * remapped or cleared whenever rows move.
 */
#include "UIKit/UITableView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSLog.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UITouch.h"

namespace {

// Rows this far above and below the visible bounds, in points, get cells too.
constexpr CGFloat kRowTileMargin = 20;
constexpr CGFloat kPlainHeaderPadding = 22;
// While editing, a touch left of this x counts as one on the row's editing control and opens its
// actions instead of selecting.
constexpr CGFloat kEditingControlWidth = 38;
constexpr CGFloat kSwipeOpenVelocity = 500;  // points a second

// A static inside a function is made on first use, so the hook can be set from another file's
// static initializer without depending on initialization order. All tables share it.
std::function<void(UITableView&)>& initHook() {
    static std::function<void(UITableView&)> hook;
    return hook;
}

std::string describeRow(const NSIndexPath& p) { return std::to_string(p.section) + "-" + std::to_string(p.row); }

}  // namespace

// The revealed actions of one row.
struct UITableView::Swipe {
    struct Entry {
        CGFloat width;
    };
    // Lies over the row's frame and holds the pull view, which in turn holds the buttons.
    std::shared_ptr<UITableViewCellSwipeContainerView> container;
    std::shared_ptr<UISwipeActionPullView> pull;
    std::vector<std::shared_ptr<UISwipeActionStandardButton>> buttons;
    // Natural button widths, in the same order as buttons. They are kept apart from the frames
    // because setSwipeReveal stretches the last button's frame while the row is pulled too far.
    std::vector<Entry> entries;
    // total is the sum of the natural widths, reveal how far the row is open now, and startReveal
    // how far it was open when the current drag began.
    CGFloat total = 0, reveal = 0, startReveal = 0;
};

// --- Delegate defaults -------------------------------------------------------------------------------

CGFloat UITableViewDelegate::heightForRowAtIndexPath(UITableView& t, const NSIndexPath&) { return t.rowHeight(); }
// The height defaults hand back the table's own settings, so a delegate that overrides none of
// them gives the same numbers as having no delegate.
CGFloat UITableViewDelegate::estimatedHeightForRowAtIndexPath(UITableView& t, const NSIndexPath&) {
    return t.estimatedRowHeight();
}
CGFloat UITableViewDelegate::heightForHeaderInSection(UITableView& t, NSInteger) { return t.sectionHeaderHeight(); }
CGFloat UITableViewDelegate::heightForFooterInSection(UITableView& t, NSInteger) { return t.sectionFooterHeight(); }

// --- Making ------------------------------------------------------------------------------------------

void UITableView::initWithFrame(CGRect frame, UITableViewStyle style) {
    _style = style;
    UIScrollView::initWithFrame(frame);
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == UITableViewStyleGrouped ? UIColor::groupTableViewBackgroundColor()
                                                        : UIColor::whiteColor());
    _separatorColor = UIColor::colorWithRed(0.78, 0.78, 0.8, 1);
    _swipePan = NSNew<UIPanGestureRecognizer>();
    // The table owns the recognizer and the recognizer owns this closure, so a strong capture
    // would be a cycle.
    auto weak = NSWeak(this);
    _swipePan->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto t = weak.lock()) t->handleSwipe();
    });
    addGestureRecognizer(_swipePan);
    // Runs last, so the hook sees a table with its style, colours and recognizer in place and may
    // override them.
    if (auto& hook = initHook()) hook(*this);
}

UITableView::Ptr UITableView::tableViewWithFrame(CGRect frame, UITableViewStyle style) {
    auto table = NSAlloc<UITableView>();
    table->initWithFrame(frame, style);
    return table;
}

void UITableView::setInitHook(std::function<void(UITableView&)> hook) { initHook() = std::move(hook); }

void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    reloadData();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    _tableDelegate = delegate;
    // One object serves as both delegates: the base class gets the same delegate under its scroll
    // view type. An expired pointer locks to null and leaves the scroll delegate empty too.
    std::weak_ptr<UIScrollViewDelegate> scroll = delegate.lock();
    UIScrollView::setDelegate(scroll);
    reloadData();
}

// --- Reuse -------------------------------------------------------------------------------------------

void UITableView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    _cellPool.registerFactory(identifier, std::move(factory));
}

void UITableView::registerHeaderFooterFactory(const std::string& identifier, HeaderFooterFactory factory) {
    _headerFooterPool.registerFactory(identifier, std::move(factory));
}

UITableViewCell::Ptr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return _cellPool.dequeue(identifier);
}

UITableViewCell::Ptr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                    const NSIndexPath&) {
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    // The index path plays no part in the lookup. A missing registration is logged and null still
    // returned, so callers have to cope with it.
    if (!cell) NSLog("UITableView: no cell registered for the reuse identifier \"%@\"", identifier);
    return cell;
}

UITableViewHeaderFooterView::Ptr UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
    return _headerFooterPool.dequeue(identifier);
}

// --- Settings ----------------------------------------------------------------------------------------

void UITableView::setRowHeight(CGFloat height) {
    // Like the other height setters, this goes through reloadData, which also clears the selection
    // and any edits recorded so far.
    _rowHeight = height;
    reloadData();
}

void UITableView::setEstimatedRowHeight(CGFloat height) {
    _estimatedRowHeight = height;
    reloadData();
}

void UITableView::setSectionHeaderHeight(CGFloat height) {
    _sectionHeaderHeight = height;
    reloadData();
}

void UITableView::setSectionFooterHeight(CGFloat height) {
    _sectionFooterHeight = height;
    reloadData();
}

void UITableView::setSectionHeaderTopPadding(CGFloat padding) {
    _sectionHeaderTopPadding = padding;
    reloadData();
}

void UITableView::setTableHeaderView(UIView::Ptr view) {
    if (_tableHeaderView) _tableHeaderView->removeFromSuperview();
    // The view's own frame height is what recomputeTops reserves above the first section. It is
    // read when the tops are computed, so give the view its height before setting it here.
    _tableHeaderView = std::move(view);
    if (_tableHeaderView) addSubview(_tableHeaderView);
    reloadData();
}

void UITableView::setTableFooterView(UIView::Ptr view) {
    if (_tableFooterView) _tableFooterView->removeFromSuperview();
    _tableFooterView = std::move(view);
    if (_tableFooterView) addSubview(_tableFooterView);
    reloadData();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    _separatorStyle = style;
    // Separators do not affect row heights, so the visible cells are restyled in place and the
    // selection stays. Other rows pick the setting up when tile configures them.
    for (auto& [path, cell] : _visibleCells) configureCell(cell, path);
}

void UITableView::setSeparatorColor(UIColor::Ptr color) {
    _separatorColor = std::move(color);
    for (auto& [path, cell] : _visibleCells) configureCell(cell, path);
}

void UITableView::setSeparatorInset(UIEdgeInsets inset) {
    _separatorInset = inset;
    for (auto& [path, cell] : _visibleCells) configureCell(cell, path);
}

// --- Geometry ----------------------------------------------------------------------------------------

CGFloat UITableView::standardHeaderHeight(NSInteger section, const std::string& title, bool) const {
    // The first grouped section gets 17.5 more above it: with a title its header is 38 + 17.5 =
    // 55.5 high, without one 17.5 + 17.5 = 35. Later sections get 38 or 17.5.
    if (_style == UITableViewStyleGrouped) {
        CGFloat first = section == 0 ? 17.5 : 0;
        return title.empty() ? 17.5 + first : 38 + first;
    }
    return title.empty() ? 0 : 28;
}

CGFloat UITableView::standardFooterHeight(NSInteger, const std::string& title, bool) const {
    // Grouped sections keep a gap of 17.5 even without a footer title; plain ones take no room.
    if (_style == UITableViewStyleGrouped) return title.empty() ? 17.5 : 38;
    return title.empty() ? 0 : 28;
}

// Works in two passes: the first reads each section's row count, titles, header, footer and
// padding, the second fills the per-row arrays, whose size is known only once all the counts are
// in. Negative counts and heights are raised to 0. Without a data source the table has no
// sections.
void UITableView::rebuildGeometry() {
    auto src = source();
    auto d = tableDelegateObject();
    // Cleared before the callbacks below, because a data source or delegate that asks for a row
    // count or rect would otherwise start another rebuild from within this one.
    _needsReload = false;
    // With estimates in use, real heights are asked for only as rows come into view, which spares
    // measuring a long list up front.
    _usesEstimates = _estimatedRowHeight > 0 || _rowHeight == UITableViewAutomaticDimension;
    NSInteger count = src ? std::max<NSInteger>(0, src->numberOfSectionsInTableView(*this)) : 0;
    _sections.assign(size_t(count), Section{});
    NSInteger rows = 0;
    for (NSInteger s = 0; s < count; ++s) {
        Section& sec = _sections[size_t(s)];
        // Index of the section's first row in the flat arrays. Sections of 2, 0 and 3 rows start
        // at 0, 2 and 2.
        sec.firstRow = rows;
        sec.rows = std::max<NSInteger>(0, src->numberOfRowsInSection(*this, s));
        rows += sec.rows;
        sec.headerTitle = src->titleForHeaderInSection(*this, s);
        sec.footerTitle = src->titleForFooterInSection(*this, s);
        CGFloat h = d ? d->heightForHeaderInSection(*this, s) : _sectionHeaderHeight;
        sec.header = h == UITableViewAutomaticDimension ? standardHeaderHeight(s, sec.headerTitle, false)
                                                        : std::max<CGFloat>(0, h);
        CGFloat f = d ? d->heightForFooterInSection(*this, s) : _sectionFooterHeight;
        sec.footer = f == UITableViewAutomaticDimension ? standardFooterHeight(s, sec.footerTitle, false)
                                                        : std::max<CGFloat>(0, f);
        CGFloat padding = _sectionHeaderTopPadding;
        if (padding == UITableViewAutomaticDimension)
            padding = _style == UITableViewStylePlain ? kPlainHeaderPadding : 0;
        // The padding belongs to the header, so a section without one gets none.
        sec.padding = sec.header > 0 ? std::max<CGFloat>(0, padding) : 0;
    }
    _rowHeights.assign(size_t(rows), 0);
    _rowTops.assign(size_t(rows), 0);
    // 0 marks a height that is still an estimate, 1 one that is settled; tile measures the former
    // when the row's cell is made.
    _rowMeasured.assign(size_t(rows), 0);
    for (NSInteger s = 0; s < count; ++s) {
        const Section& sec = _sections[size_t(s)];
        for (NSInteger r = 0; r < sec.rows; ++r) {
            NSIndexPath path{s, r};
            size_t i = size_t(sec.firstRow + r);
            if (_usesEstimates) {
                CGFloat e = d ? d->estimatedHeightForRowAtIndexPath(*this, path) : _estimatedRowHeight;
                // An estimate that is not positive falls back to the default height, so that a row
                // still to be measured takes up some room.
                _rowHeights[i] = e > 0 ? e : UITableViewCell::defaultHeight;
            } else {
                CGFloat h = d ? d->heightForRowAtIndexPath(*this, path) : _rowHeight;
                _rowHeights[i] = std::max<CGFloat>(0, h);
                _rowMeasured[i] = 1;
            }
        }
    }
    recomputeTops(0);
}

void UITableView::recomputeTops(NSInteger fromSection) {
    // Lays sections end to end: padding, header, rows, footer. With a table header of 40, a
    // section header of 28 and two rows of 44, the section top is 40, the rows start at 68 and
    // 112, and the content ends at 156.
    CGFloat y = _tableHeaderView ? _tableHeaderView->frame().size.height : 0;
    // A later section can start from its stored top, since nothing above it has changed; section 0
    // and indexes out of range start again below the table header.
    if (fromSection > 0 && fromSection < NSInteger(_sections.size())) y = _sections[size_t(fromSection)].top;
    else fromSection = 0;
    for (size_t s = size_t(fromSection); s < _sections.size(); ++s) {
        Section& sec = _sections[s];
        sec.top = y;
        y += sec.padding + sec.header;
        for (NSInteger r = 0; r < sec.rows; ++r) {
            size_t i = size_t(sec.firstRow + r);
            _rowTops[i] = y;
            y += _rowHeights[i];
        }
        y += sec.footer;
    }
    if (_tableFooterView) y += _tableFooterView->frame().size.height;
    setContentSize({bounds().size.width, y});
}

NSInteger UITableView::numberOfRowsInSection(NSInteger section) const {
    // The geometry is built on demand even from const queries, so a caller asking right after
    // reloadData gets the new numbers rather than the old.
    if (_needsReload) const_cast<UITableView*>(this)->rebuildGeometry();
    return section >= 0 && section < NSInteger(_sections.size()) ? _sections[size_t(section)].rows : 0;
}

bool UITableView::validIndexPath(const NSIndexPath& p) const {
    // Tests against _sections as it stands and does not rebuild, so callers refresh stale geometry
    // first.
    return p.section >= 0 && p.section < NSInteger(_sections.size()) && p.row >= 0 &&
           p.row < _sections[size_t(p.section)].rows;
}

// The path must be valid: the section is used as an index unchecked.
NSInteger UITableView::flatIndex(const NSIndexPath& p) const { return _sections[size_t(p.section)].firstRow + p.row; }

NSIndexPath UITableView::indexPathForFlat(NSInteger flat) const {
    // The search stops just past the last section whose firstRow is not above flat, so an empty
    // section sharing its firstRow with a later one is passed over. With firstRow values 0, 2, 2
    // for counts 2, 0, 3, flat 3 gives section 2, row 3 - 2 = 1.
    auto it = std::upper_bound(_sections.begin(), _sections.end(), flat,
                               [](NSInteger f, const Section& s) { return f < s.firstRow; });
    NSInteger s = NSInteger(it - _sections.begin()) - 1;
    while (s > 0 && _sections[size_t(s)].rows == 0) --s;
    return {s, flat - _sections[size_t(s)].firstRow};
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& p) const {
    if (_needsReload) const_cast<UITableView*>(this)->rebuildGeometry();
    if (!validIndexPath(p)) return CGRectZero;
    size_t i = size_t(flatIndex(p));
    return CGRectMake(0, _rowTops[i], bounds().size.width, _rowHeights[i]);
}

CGRect UITableView::rectForHeaderInSection(NSInteger s) const {
    if (_needsReload) const_cast<UITableView*>(this)->rebuildGeometry();
    if (s < 0 || s >= NSInteger(_sections.size())) return CGRectZero;
    const Section& sec = _sections[size_t(s)];
    // The header's resting place, below the padding. A plain header may float away from it;
    // tileHeadersAndFooters works that out.
    return CGRectMake(0, sec.top + sec.padding, bounds().size.width, sec.header);
}

CGRect UITableView::rectForFooterInSection(NSInteger s) const {
    if (_needsReload) const_cast<UITableView*>(this)->rebuildGeometry();
    if (s < 0 || s >= NSInteger(_sections.size())) return CGRectZero;
    CGRect section = rectForSection(s);
    const Section& sec = _sections[size_t(s)];
    // Measured up from the section's end, which already takes the row heights into account.
    return CGRectMake(0, CGRectGetMaxY(section) - sec.footer, bounds().size.width, sec.footer);
}

CGRect UITableView::rectForSection(NSInteger s) const {
    if (_needsReload) const_cast<UITableView*>(this)->rebuildGeometry();
    if (s < 0 || s >= NSInteger(_sections.size())) return CGRectZero;
    const Section& sec = _sections[size_t(s)];
    // Without rows the section ends right after its header and footer; otherwise the last row's
    // bottom, already known from the flat arrays, saves adding up the heights.
    CGFloat bottom = sec.top + sec.padding + sec.header;
    if (sec.rows > 0) {
        size_t last = size_t(sec.firstRow + sec.rows - 1);
        bottom = _rowTops[last] + _rowHeights[last];
    }
    bottom += sec.footer;
    return CGRectMake(0, sec.top, bounds().size.width, bottom - sec.top);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
    if (_needsReload) const_cast<UITableView*>(this)->rebuildGeometry();
    if (_rowTops.empty() || point.x < 0 || point.x >= bounds().size.width) return std::nullopt;
    // Finds the last row starting at or above the point, then checks that the point is within it.
    // With tops 28 and 72 and heights of 44, y 71 is row 0, y 72 is row 1, and y 116 lies past the
    // end and gives nothing, as do points on headers and footers between rows.
    auto it = std::upper_bound(_rowTops.begin(), _rowTops.end(), point.y);
    if (it == _rowTops.begin()) return std::nullopt;
    size_t i = size_t(it - _rowTops.begin()) - 1;
    // Rows of zero height share their top with the next one.
    if (point.y >= _rowTops[i] + _rowHeights[i]) return std::nullopt;
    return indexPathForFlat(NSInteger(i));
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell::Ptr& cell) const {
    // Searches the cells now in use, so a cell that has gone back to the pool has no path.
    for (auto& [path, c] : _visibleCells)
        if (c == cell) return path;
    return std::nullopt;
}

UITableViewCell::Ptr UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const {
    // Null for a row that has no cell at present, even though the row exists; callers must not
    // take it for an invalid path.
    auto it = _visibleCells.find(indexPath);
    return it == _visibleCells.end() ? nullptr : it->second;
}

std::vector<UITableViewCell::Ptr> UITableView::visibleCells() const {
    // In path order. Rows that lie wholly in the margin of kRowTileMargin are included, although
    // they are just out of sight.
    std::vector<UITableViewCell::Ptr> cells;
    for (auto& [path, cell] : _visibleCells) cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> paths;
    for (auto& [path, cell] : _visibleCells) paths.push_back(path);
    return paths;
}

UIView::Ptr UITableView::headerViewForSection(NSInteger section) const {
    auto it = _visibleHeaders.find(section);
    return it == _visibleHeaders.end() ? nullptr : it->second;
}

UIView::Ptr UITableView::footerViewForSection(NSInteger section) const {
    auto it = _visibleFooters.find(section);
    return it == _visibleFooters.end() ? nullptr : it->second;
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position,
                                         bool animated) {
    if (_needsReload) rebuildGeometry();
    if (!validIndexPath(indexPath)) return;
    // Rows not yet measured count with their estimates here, so the target is as exact as the
    // heights known so far.
    CGRect row = rectForRowAtIndexPath(indexPath);
    if (position == UITableViewScrollPositionNone) return scrollRectToVisible(row, animated);
    // Positions refer to the area between the insets. For Middle, with a height of 600, a top
    // inset of 100 and a row centred on 1000, the offset is 1000 - 250 - 100 = 650: the open area
    // then runs from 750 to 1250. Any position other than None, Top and Middle is handled as
    // Bottom.
    UIEdgeInsets inset = adjustedContentInset();
    CGFloat h = bounds().size.height;
    CGFloat y = position == UITableViewScrollPositionTop      ? row.origin.y - inset.top
              : position == UITableViewScrollPositionMiddle   ? CGRectGetMidY(row) - (h - inset.top - inset.bottom) / 2 - inset.top
                                                              : CGRectGetMaxY(row) - h + inset.bottom;
    // Rows near either end cannot always reach the wanted position, since the content must not
    // scroll past its limits.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// --- Tiling ------------------------------------------------------------------------------------------

CGFloat UITableView::measureRow(const NSIndexPath& p, const UITableViewCell::Ptr& cell) {
    auto d = tableDelegateObject();
    CGFloat h = d ? d->heightForRowAtIndexPath(*this, p) : _rowHeight;
    if (h == UITableViewAutomaticDimension) {
        CGFloat width = bounds().size.width;
        if (cell) {
            CGRect f = cell->frame();
            // The cell takes the table's width before it is measured, so that its size is worked
            // out at the width it will be shown with.
            if (f.size.width != width) cell->setFrame({f.origin, {width, f.size.height}});
            h = cell->sizeThatFits({width, 0}).height;
        } else {
            // With no cell there is nothing to measure, so automatic height becomes the default
            // height.
            h = UITableViewCell::defaultHeight;
        }
    }
    return std::max<CGFloat>(0, h);
}

void UITableView::configureCell(const UITableViewCell::Ptr& cell, const NSIndexPath& p) {
    // Brings a cell into line with its row: separators, selection and editing state. It runs for
    // new cells and again when a setting or the row's position changes. The path must be valid in
    // _sections. Selection and editing setters are called only on a real change, so a cell is not
    // disturbed needlessly.
    const Section& sec = _sections[size_t(p.section)];
    bool last = p.row == sec.rows - 1;
    bool hidden = _separatorStyle == UITableViewCellSeparatorStyleNone;
    if (cell->_separatorHidden != hidden) cell->setSeparatorHidden(hidden);
    if (!hidden) {
        cell->_separator->setBackgroundColor(_separatorColor);
        // Grouped sections end with a full-width line.
        UIEdgeInsets inset = _style == UITableViewStyleGrouped && last ? UIEdgeInsets{0, 0, 0, 0} : _separatorInset;
        if (!(cell->_separatorInset == inset)) cell->setSeparatorInset(inset);
    }
    // A grouped section is closed off by a line above its first row as well as the full-width one
    // below its last.
    cell->setTopSeparator(!hidden && _style == UITableViewStyleGrouped && p.row == 0, _separatorColor);
    // _selected is the record of what is chosen, not the cell. A reused cell may still carry the
    // state of its former row, and this corrects it.
    bool selected = _selected.count(p) > 0;
    if (cell->isSelected() != selected) cell->setSelected(selected, false);
    auto src = source();
    auto d = tableDelegateObject();
    // Both sides can veto: the data source must allow editing the row, and the delegate, if there
    // is one, must give a style other than None.
    bool editing = _editing && src && src->canEditRowAtIndexPath(*this, p) &&
                   (!d || d->editingStyleForRowAtIndexPath(*this, p) != UITableViewCellEditingStyleNone);
    if (cell->isEditing() != editing) cell->setEditing(editing, false);
}

void UITableView::recycleCell(const NSIndexPath& p, const UITableViewCell::Ptr& cell) {
    if (auto d = tableDelegateObject()) d->didEndDisplayingCell(*this, cell, p);
    // The actions lie over this row, so they cannot stay open once its cell is gone.
    if (_swipeRow && *_swipeRow == p) hideSwipeActions();
    // The pool is keyed by identifier; a cell without one could not be asked for again, so it
    // leaves the view tree instead.
    if (cell->reuseIdentifier().empty()) {
        cell->removeFromSuperview();
        return;
    }
    // Pooled cells are hidden but remain subviews, which saves removing and adding them on each
    // reuse; tile shows them again. Taking the cell out of _visibleCells is up to the caller.
    cell->setHidden(true);
    _cellPool.enqueue(cell->reuseIdentifier(), cell);
}

// Matches the cells to the current bounds, whose origin is the scroll offset. It recycles rows
// that left, makes and measures rows that came in, then places the headers and footers, whose
// positions depend on the heights just measured. Frames are set only when they differ, so a
// repeated pass over an unchanged table does little.
void UITableView::tile() {
    if (_needsReload) rebuildGeometry();
    auto src = source();
    CGRect b = bounds();
    CGFloat width = b.size.width;
    if (width != _laidOutWidth) {
        _laidOutWidth = width;
        setContentSize({width, contentSize().height});
    }
    CGFloat top = b.origin.y - kRowTileMargin, bottom = b.origin.y + b.size.height + kRowTileMargin;
    size_t total = _rowTops.size();
    // Gives the first row whose bottom lies below y, or total if there is none. With rows of 44 at
    // 0, 44 and 88, y 43 gives row 0 and y 44 gives row 1, because row 0 ends exactly there. The
    // loop also steps over rows of zero height.
    auto firstAt = [&](CGFloat y) {
        auto it = std::upper_bound(_rowTops.begin(), _rowTops.end(), y);
        size_t i = it == _rowTops.begin() ? 0 : size_t(it - _rowTops.begin()) - 1;
        while (i < total && _rowTops[i] + _rowHeights[i] <= y) ++i;
        return i;
    };

    // Cells of rows that left go back to the pool first, so the rows coming in reuse them.
    size_t first = firstAt(top), end = first;
    while (end < total && _rowTops[end] < bottom) ++end;
    for (auto it = _visibleCells.begin(); it != _visibleCells.end();) {
        // A path that no longer exists gets the index total, which is never below end, so its cell
        // is recycled.
        size_t i = validIndexPath(it->first) ? size_t(flatIndex(it->first)) : total;
        if (i >= first && i < end) {
            ++it;
            continue;
        }
        // Cell and path are copied because erasing the entry destroys both, and recycleCell needs
        // them afterwards.
        auto cell = it->second;
        auto path = it->first;
        it = _visibleCells.erase(it);
        recycleCell(path, cell);
    }

    auto d = tableDelegateObject();
    // Compares with the live tops instead of using end: measuring can move the rows below, so more
    // or fewer of them may fit than first counted.
    for (size_t i = first; i < total && _rowTops[i] < bottom; ++i) {
        NSIndexPath p = indexPathForFlat(NSInteger(i));
        auto found = _visibleCells.find(p);
        UITableViewCell::Ptr cell;
        bool fresh = found == _visibleCells.end();
        if (fresh) {
            cell = src ? src->cellForRowAtIndexPath(*this, p) : nullptr;
            if (!cell) {
                NSLog("UITableView: the data source gave no cell for row %@", describeRow(p));
                // A blank cell stands in for a missing one, so the row keeps its place and the
                // code below needs no null checks.
                cell = UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, "");
            }
            if (!_rowMeasured[i]) {
                _rowMeasured[i] = 1;
                CGFloat h = measureRow(p, cell);
                if (h != _rowHeights[i]) {
                    _rowHeights[i] = h;
                    // A height that differs from its estimate shifts all that follows: 60 measured
                    // against 44 moves later rows down by 16. Starting from this row's section is
                    // enough, as its own top does not change.
                    recomputeTops(p.section);
                }
            }
            // Entered before willDisplayCell is called, so the delegate can already find the cell
            // through cellForRowAtIndexPath.
            _visibleCells[p] = cell;
        } else {
            cell = found->second;
        }
        // Worked out after measuring, and for cells already on screen too, since a row above may
        // have pushed them down.
        CGRect frame = CGRectMake(0, _rowTops[i], width, _rowHeights[i]);
        if (!(cell->frame() == frame)) cell->setFrame(frame);
        if (fresh) {
            configureCell(cell, p);
            // Index 0 puts cells beneath headers, footers and the swipe container, which are added
            // on top. A cell from this table's pool is usually still a subview and is not inserted
            // again.
            if (cell->superview().get() != this) insertSubview(cell, 0);
            if (cell->isHidden()) cell->setHidden(false);
            if (d) d->willDisplayCell(*this, cell, p);
        }
    }
    // Headers and footers get the true bounds without the row margin, because floating headers
    // must line up with the visible edge.
    tileHeadersAndFooters(b.origin.y, b.origin.y + b.size.height);
    // Comes last because the footer sits at the end of the content, whose size the measuring above
    // may have changed.
    placeTableHeaderAndFooter();
}

UIView::Ptr UITableView::makeHeaderFooter(NSInteger s, bool header) {
    // A view from the delegate comes first, then one made from the data source's title. With
    // neither the result is null, and the space reserved for it stays empty.
    auto d = tableDelegateObject();
    UIView::Ptr view = d ? (header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s)) : nullptr;
    if (view) return view;
    const Section& sec = _sections[size_t(s)];
    const std::string& title = header ? sec.headerTitle : sec.footerTitle;
    if (title.empty()) return nullptr;
    UITableViewHeaderFooterView::Ptr titleView;
    // Title views made by the table are kept in a store of their own, apart from those dequeued by
    // identifier.
    if (!_titleViews.empty()) {
        titleView = _titleViews.back();
        _titleViews.pop_back();
    } else {
        titleView = NSAlloc<UITableViewHeaderFooterView>();
        // The empty identifier marks the view as the table's own; the code that removes headers
        // uses it to send the view back to _titleViews.
        titleView->initWithReuseIdentifier("");
    }
    using Kind = UITableViewHeaderFooterView::Kind;
    // Set on each use, since a stored view may last have served as another kind.
    titleView->setKind(_style == UITableViewStyleGrouped ? (header ? Kind::GroupedHeader : Kind::GroupedFooter)
                                                         : (header ? Kind::PlainHeader : Kind::PlainFooter));
    titleView->setText(title);
    return titleView;
}

void UITableView::tileHeadersAndFooters(CGFloat top, CGFloat bottom) {
    // Takes the pointer by value, so the view outlives the map entry erased afterwards. Views of
    // other classes are just removed, since neither store can take them.
    auto drop = [this](UIView::Ptr view) {
        view->removeFromSuperview();
        auto hf = NSDynamicCast<UITableViewHeaderFooterView>(view);
        if (!hf) return;
        if (hf->reuseIdentifier().empty()) _titleViews.push_back(hf);
        else _headerFooterPool.enqueue(hf->reuseIdentifier(), hf);
    };
    // Sections reaching into [top, bottom).
    auto it = std::upper_bound(_sections.begin(), _sections.end(), top,
                               [](CGFloat y, const Section& s) { return y < s.top; });
    // One step back from the first section starting below top gives the section that contains top;
    // the maximum covers a top above section 0.
    NSInteger firstSection = std::max<NSInteger>(0, NSInteger(it - _sections.begin()) - 1);
    NSInteger endSection = firstSection;
    while (endSection < NSInteger(_sections.size()) && _sections[size_t(endSection)].top < bottom) ++endSection;
    auto prune = [&](std::map<NSInteger, UIView::Ptr>& views) {
        for (auto v = views.begin(); v != views.end();) {
            if (v->first >= firstSection && v->first < endSection) ++v;
            else drop(v->second), v = views.erase(v);
        }
    };
    prune(_visibleHeaders);
    prune(_visibleFooters);
    CGFloat width = bounds().size.width;
    // Floating headers rest below the inset, not under whatever covers it. In a section from 100
    // to 400 without padding or footer, a header of 28 floats at 250 for a pinTop of 250, but
    // stops at 400 - 28 = 372 for a pinTop of 390, so the next section pushes it out.
    CGFloat pinTop = top + adjustedContentInset().top;
    for (NSInteger s = firstSection; s < endSection; ++s) {
        const Section& sec = _sections[size_t(s)];
        CGRect section = rectForSection(s);
        for (bool header : {true, false}) {
            CGFloat h = header ? sec.header : sec.footer;
            auto& views = header ? _visibleHeaders : _visibleFooters;
            CGRect r = header ? rectForHeaderInSection(s) : rectForFooterInSection(s);
            // Something scrolled off above the top is dropped, except a plain header: its resting
            // place may be out of sight while the floating one shows.
            if (h <= 0 || (CGRectGetMaxY(r) < top && (_style == UITableViewStyleGrouped || !header))) {
                if (auto v = views.find(s); v != views.end()) drop(v->second), views.erase(v);
                continue;
            }
            // Plain headers float at the top while their section shows.
            if (header && _style == UITableViewStylePlain)
                r.origin.y = std::clamp(pinTop, r.origin.y, std::max(r.origin.y, CGRectGetMaxY(section) - sec.footer - h));
            auto found = views.find(s);
            UIView::Ptr view;
            if (found == views.end()) {
                view = makeHeaderFooter(s, header);
                if (!view) continue;
                views[s] = view;
                addSubview(view);
            } else {
                view = found->second;
            }
            CGRect frame = CGRectMake(0, r.origin.y, width, h);
            if (!(view->frame() == frame)) view->setFrame(frame);
        }
    }
}

void UITableView::placeTableHeaderAndFooter() {
    // Both views keep their own height and are stretched to the table's width. The footer is
    // placed upwards from the end of the content, where recomputeTops reserved its room.
    CGFloat width = bounds().size.width;
    if (_tableHeaderView) {
        CGRect f = CGRectMake(0, 0, width, _tableHeaderView->frame().size.height);
        if (!(f == _tableHeaderView->frame())) _tableHeaderView->setFrame(f);
    }
    if (_tableFooterView) {
        CGFloat h = _tableFooterView->frame().size.height;
        CGRect f = CGRectMake(0, contentSize().height - h, width, h);
        if (!(f == _tableFooterView->frame())) _tableFooterView->setFrame(f);
    }
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Tiling follows the scroll view's own layout, and it is also where a reload requested earlier
    // finally takes effect.
    tile();
}

// --- Data --------------------------------------------------------------------------------------------

void UITableView::reloadData() {
    // Returns the cells, clears everything keyed by path and marks the geometry stale; no row
    // count is read yet. The swipe closes first, while its row's cell can still be found to have
    // its offset reset.
    hideSwipeActions();
    for (auto& [path, cell] : _visibleCells) recycleCell(path, cell);
    _visibleCells.clear();
    for (auto* views : {&_visibleHeaders, &_visibleFooters}) {
        for (auto& [s, view] : *views) {
            view->removeFromSuperview();
            if (auto hf = NSDynamicCast<UITableViewHeaderFooterView>(view); hf && hf->reuseIdentifier().empty())
                _titleViews.push_back(hf);
        }
        views->clear();
    }
    _selected.clear();
    // Edits recorded against the old rows make no sense after a reload. _updateDepth is left
    // alone, so an open beginUpdates still needs its endUpdates.
    _pending = Update{};
    _inconsistency.clear();
    _needsReload = true;
    setNeedsLayout();
}

void UITableView::beginUpdates() { ++_updateDepth; }

void UITableView::endUpdates() {
    // A call without a matching beginUpdates is ignored. In nested pairs only the outermost one
    // applies the changes, all of them together.
    if (_updateDepth == 0) return;
    if (--_updateDepth > 0) return;
    // Taken out before it is applied, so that edits made from callbacks during the update are
    // recorded in a fresh set.
    Update update = std::move(_pending);
    _pending = Update{};
    applyUpdate(update);
}

void UITableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    beginUpdates();
    if (updates) updates();
    endUpdates();
    // Posted to the main run loop, so the completion runs after this method has returned, and it
    // gets true even if the update ended in a full reload.
    if (completion) NSRunLoop::mainRunLoop()->performBlock([completion] { completion(true); });
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    // Each editing method wraps itself in a pair of its own: called alone it takes effect at once,
    // inside an open batch it is merely recorded. The paths given here are those from before the
    // update.
    beginUpdates();
    _pending.reloadedRows.insert(paths.begin(), paths.end());
    endUpdates();
}

void UITableView::reloadSections(const std::set<NSInteger>& sections, UITableViewRowAnimation) {
    beginUpdates();
    _pending.reloadedSections.insert(sections.begin(), sections.end());
    endUpdates();
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    beginUpdates();
    // Filed under the section's index after the update, with rows as they will be afterwards. The
    // set drops duplicates and keeps the rows ascending, which mapIndexPath relies on.
    for (auto& p : paths) _pending.insertedRows[p.section].insert(p.row);
    endUpdates();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    beginUpdates();
    // Filed under the section and row indexes from before the update, unlike insertions.
    for (auto& p : paths) _pending.deletedRows[p.section].insert(p.row);
    endUpdates();
}

void UITableView::insertSections(const std::set<NSInteger>& sections, UITableViewRowAnimation) {
    beginUpdates();
    _pending.insertedSections.insert(sections.begin(), sections.end());
    endUpdates();
}

void UITableView::deleteSections(const std::set<NSInteger>& sections, UITableViewRowAnimation) {
    beginUpdates();
    _pending.deletedSections.insert(sections.begin(), sections.end());
    endUpdates();
}

namespace {
// Where an old section lands: the deletions close up, then the insertions (new indexes) open gaps.
NSInteger mapSection(NSInteger s, const std::set<NSInteger>& deleted, const std::set<NSInteger>& inserted) {
    // With section 1 deleted and one inserted at 0, old section 2 first drops to 1 and then rises
    // to 2. The insertions must be taken in ascending order, as each one can push the section onto
    // the next.
    NSInteger n = s - NSInteger(std::distance(deleted.begin(), deleted.lower_bound(s)));
    for (NSInteger ins : inserted)
        if (ins <= n) ++n;
    return n;
}
}  // namespace

std::optional<NSIndexPath> UITableView::mapIndexPath(const NSIndexPath& old, const Update& u,
                                                     const std::vector<NSInteger>&) const {
    // No result means that the row keeps neither cell nor selection. That applies to reloaded rows
    // as well as deleted ones, so their cells are fetched anew.
    if (u.deletedSections.count(old.section) || u.reloadedSections.count(old.section) || u.reloadedRows.count(old))
        return std::nullopt;
    NSInteger row = old.row;
    if (auto d = u.deletedRows.find(old.section); d != u.deletedRows.end()) {
        if (d->second.count(row)) return std::nullopt;
        // Only deletions above the row move it up. Old row 4 with rows 1 and 2 deleted becomes 2,
        // and a row inserted at 0 then makes it 3.
        row -= NSInteger(std::distance(d->second.begin(), d->second.lower_bound(row)));
    }
    NSInteger section = mapSection(old.section, u.deletedSections, u.insertedSections);
    // Looked up by the new section index, since that is how insertions are filed.
    if (auto i = u.insertedRows.find(section); i != u.insertedRows.end())
        for (NSInteger ins : i->second)
            if (ins <= row) ++row;
    return NSIndexPath{section, row};
}

void UITableView::applyUpdate(const Update& u) {
    hideSwipeActions();
    if (_needsReload) return;  // never laid out: the next layout reads the new state anyway
    auto src = source();
    // The old counts are copied out because rebuildGeometry replaces _sections, and the check
    // below needs before and after side by side.
    std::vector<NSInteger> oldCounts;
    for (auto& sec : _sections) oldCounts.push_back(sec.rows);
    NSInteger oldSections = NSInteger(oldCounts.size());

    // Check the data source's new counts against the old ones and the changes.
    std::string problem;
    NSInteger newSections = src ? std::max<NSInteger>(0, src->numberOfSectionsInTableView(*this)) : 0;
    NSInteger expectedSections = oldSections - NSInteger(u.deletedSections.size()) + NSInteger(u.insertedSections.size());
    // Impossible deletions are looked for first, as they would make the sums below meaningless.
    for (NSInteger s : u.deletedSections)
        if (s < 0 || s >= oldSections) problem = "deleting section " + std::to_string(s) + " of " + std::to_string(oldSections);
    for (auto& [s, rows] : u.deletedRows)
        for (NSInteger r : rows)
            if (s < 0 || s >= oldSections || r < 0 || r >= oldCounts[size_t(s)])
                problem = "deleting row " + describeRow({s, r}) + ", which did not exist";
    if (problem.empty() && newSections != expectedSections)
        problem = "the number of sections is " + std::to_string(newSections) + " after the update, " +
                  std::to_string(expectedSections) + " expected (" + std::to_string(oldSections) + " before, " +
                  std::to_string(u.insertedSections.size()) + " inserted, " + std::to_string(u.deletedSections.size()) +
                  " deleted)";
    if (problem.empty()) {
        for (NSInteger s = 0; s < oldSections && problem.empty(); ++s) {
            // Deleted sections have no new count, and reloaded ones may change theirs freely.
            if (u.deletedSections.count(s) || u.reloadedSections.count(s)) continue;
            NSInteger n = mapSection(s, u.deletedSections, u.insertedSections);
            NSInteger deleted = u.deletedRows.count(s) ? NSInteger(u.deletedRows.at(s).size()) : 0;
            NSInteger inserted = u.insertedRows.count(n) ? NSInteger(u.insertedRows.at(n).size()) : 0;
            // A section of 5 rows with 2 deleted and 1 inserted must now report 4. Any other
            // number means the data source and the recorded edits disagree.
            NSInteger expected = oldCounts[size_t(s)] - deleted + inserted;
            NSInteger actual = std::max<NSInteger>(0, src->numberOfRowsInSection(*this, n));
            if (actual != expected)
                problem = "section " + std::to_string(n) + " has " + std::to_string(actual) + " rows after the update, " +
                          std::to_string(expected) + " expected (" + std::to_string(oldCounts[size_t(s)]) + " before, " +
                          std::to_string(inserted) + " inserted, " + std::to_string(deleted) + " deleted)";
        }
    }
    if (!problem.empty()) {
        reloadData();
        // Must follow reloadData, which clears _inconsistency. The table recovers by showing the
        // data source's state afresh, at the price of losing the selection.
        _inconsistency = "Invalid update: " + problem;
        NSLog("UITableView: %@; reloading", _inconsistency);
        return;
    }

    // Rows that stay keep their cells and their selection.
    std::map<NSIndexPath, UITableViewCell::Ptr> kept;
    for (auto& [path, cell] : _visibleCells) {
        if (auto moved = mapIndexPath(path, u, oldCounts)) kept[*moved] = cell;
        else recycleCell(path, cell);
    }
    _visibleCells = std::move(kept);
    // Moved by the same mapping as the cells, including selected rows that are out of view.
    std::set<NSIndexPath> selected;
    for (auto& path : _selected)
        if (auto moved = mapIndexPath(path, u, oldCounts)) selected.insert(*moved);
    _selected = std::move(selected);
    // Headers and footers are taken down rather than moved, because both their section numbers and
    // their titles may have changed; tile makes them again.
    for (auto* views : {&_visibleHeaders, &_visibleFooters}) {
        for (auto& [s, view] : *views) {
            view->removeFromSuperview();
            if (auto hf = NSDynamicCast<UITableViewHeaderFooterView>(view); hf && hf->reuseIdentifier().empty())
                _titleViews.push_back(hf);
        }
        views->clear();
    }
    rebuildGeometry();
    // A cell that stays may have become the first or last row of its section, which changes its
    // separators.
    for (auto& [path, cell] : _visibleCells) configureCell(cell, path);
    // The content may have become shorter than the current offset. The offset is not forced while
    // a drag or deceleration is in control of it.
    CGPoint clamped{contentOffset().x, std::clamp(contentOffset().y, minimumContentOffset().y, maximumContentOffset().y)};
    if (!isDragging() && !isDecelerating()) setContentOffset(clamped);
    // Done at once rather than on the next layout, so visibleCells and the cell lookups are right
    // as soon as the update returns.
    tile();
}

// --- Selection ---------------------------------------------------------------------------------------

void UITableView::selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                                       UITableViewScrollPosition position) {
    // Selection from code: unlike tapRow, it asks and tells the delegate nothing. In single
    // selection mode the other rows are cleared first, and no path at all clears everything in
    // either mode.
    if (!indexPath || !_allowsMultipleSelection) {
        for (auto& p : _selected)
            if (auto cell = cellForRowAtIndexPath(p); cell && (!indexPath || p != *indexPath)) cell->setSelected(false, animated);
        // A row that is already selected stays so, and its cell is not switched off and on again.
        std::optional<NSIndexPath> keep;
        if (indexPath && _selected.count(*indexPath)) keep = indexPath;
        _selected.clear();
        if (keep) _selected.insert(*keep);
    }
    if (!indexPath) return;
    if (_needsReload) rebuildGeometry();
    if (!validIndexPath(*indexPath)) return;
    _selected.insert(*indexPath);
    if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true, animated);
    if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    // Does nothing for a row that was not selected.
    if (!_selected.erase(indexPath)) return;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (_selected.empty()) return std::nullopt;
    // The first in path order, which with multiple selection need not be the one chosen last.
    return *_selected.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const {
    return {_selected.begin(), _selected.end()};
}

void UITableView::setHighlightedRow(const std::optional<NSIndexPath>& indexPath) {
    // At most one row ends up highlighted: the given one is switched on and the others off, and no
    // path clears them all.
    for (auto& [path, cell] : _visibleCells) {
        bool on = indexPath && path == *indexPath;
        if (cell->isHighlighted() != on) cell->setHighlighted(on, false);
    }
}

void UITableView::tapRow(const NSIndexPath& indexPath) {
    auto d = tableDelegateObject();
    // The delegate may refuse by returning nothing or name another row, so everything after the
    // question uses the target and not the tapped path.
    auto deselect = [&](const NSIndexPath& p) {
        std::optional<NSIndexPath> target = d ? d->willDeselectRowAtIndexPath(*this, p) : p;
        if (!target) return;
        deselectRowAtIndexPath(*target, false);
        if (d) d->didDeselectRowAtIndexPath(*this, *target);
    };
    // With multiple selection, a second tap on a row takes it out again.
    if (_allowsMultipleSelection && _selected.count(indexPath)) return deselect(indexPath);
    std::optional<NSIndexPath> target = d ? d->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !validIndexPath(*target)) return;
    if (!_allowsMultipleSelection) {
        // Gathered first because deselect erases from _selected, which would break the loop
        // walking over it. The old rows are deselected before the new one is selected, so the
        // delegate hears of them in that order.
        std::vector<NSIndexPath> others;
        for (auto& p : _selected)
            if (p != *target) others.push_back(p);
        for (auto& p : others) deselect(p);
    }
    _selected.insert(*target);
    if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true, false);
    if (d) d->didSelectRowAtIndexPath(*this, *target);
}

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    _touchedRow.reset();
    // Noted afresh for each touch sequence. With actions open, the touch never starts a row
    // selection, whether it lands on a button or elsewhere.
    _touchOnSwipeButtons = false;
    if (touches.empty()) return;
    auto touch = *touches.begin();
    if (_swipe) {
        auto view = touch->view();
        if (view && view->isDescendantOfView(_swipe->pull)) _touchOnSwipeButtons = true;
        else hideSwipeActions();  // a tap elsewhere only closes the row
        return;
    }
    CGPoint point = touch->locationInView(self<UIView>());
    auto path = indexPathForRowAtPoint(point);
    if (!path) return;
    // The control strip works even when selection is switched off during editing, because the
    // check below lets it through.
    bool onEditingControl = _editing && point.x < kEditingControlWidth;
    if (!onEditingControl && (!_allowsSelection || (_editing && !_allowsSelectionDuringEditing))) return;
    // A cell that takes no touches cannot be chosen either.
    if (auto cell = cellForRowAtIndexPath(*path); cell && !cell->isUserInteractionEnabled()) return;
    // Only remembered at this point; touchesEnded decides what the touch does.
    _touchedRow = path;
    auto d = tableDelegateObject();
    if (!onEditingControl && (!d || d->shouldHighlightRowAtIndexPath(*this, *path))) setHighlightedRow(path);
}

// Movement is not followed. The row is compared again when the finger lifts.
void UITableView::touchesMoved(const UITouchSet&, UIEvent*) {}

void UITableView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!_touchedRow || touches.empty()) return;
    NSIndexPath path = *_touchedRow;
    // Cleared before anything is called, so the delegate's reply to the tap meets no leftover
    // touch state.
    _touchedRow.reset();
    setHighlightedRow(std::nullopt);
    CGPoint point = (*touches.begin())->locationInView(self<UIView>());
    if (_editing && point.x < kEditingControlWidth) {
        showSwipeActionsForRow(path);
        return;
    }
    auto now = indexPathForRowAtPoint(point);
    // A finger lifted over another row, or over none, selects nothing.
    if (!now || *now != path) return;
    // The detail button answers for itself.
    if (auto cell = cellForRowAtIndexPath(path); cell && !cell->_accessoryView && cell->_standardAccessory &&
                                                 (cell->_accessoryType == UITableViewCellAccessoryDetailButton ||
                                                  cell->_accessoryType == UITableViewCellAccessoryDetailDisclosureButton)) {
        CGRect button = cell->convertRectToView(cell->_standardAccessory->frame(), self<UIView>());
        // Only the leading 22 points of a wider accessory count as the button. The rect then grows
        // by 8 at each side and 11 above and below, so a 22 by 22 button accepts touches in 38 by
        // 44 points.
        button.size.width = std::min<CGFloat>(button.size.width, 22);
        if (CGRectContainsPoint(CGRectInset(button, -8, -11), point)) {
            if (auto d = tableDelegateObject()) d->accessoryButtonTappedForRowWithIndexPath(*this, path);
            return;
        }
    }
    tapRow(path);
}

void UITableView::touchesCancelled(const UITouchSet&, UIEvent*) {
    _touchedRow.reset();
    setHighlightedRow(std::nullopt);
}

// --- Editing and swiping -----------------------------------------------------------------------------

void UITableView::setEditing(bool editing, bool) {
    if (_editing == editing) return;
    // The swipe closes under the old mode, before the cells change to the new one.
    hideSwipeActions();
    _editing = editing;
    for (auto& [path, cell] : _visibleCells) configureCell(cell, path);
}

bool UITableView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // Decides only for the swipe pan; the scroll view answers for its other recognizers.
    if (&recognizer != _swipePan.get()) return UIScrollView::gestureRecognizerShouldBegin(recognizer);
    auto me = self<UIView>();
    CGPoint t = _swipePan->translationInView(me);
    // The drag must be more sideways than vertical, and a tie goes to scrolling.
    if (std::fabs(t.x) <= std::fabs(t.y)) return false;
    if (_swipe) return true;  // dragging an open row
    // A closed row opens leftwards only, and not while the table is in editing mode.
    if (t.x >= 0 || _editing) return false;
    CGPoint now = _swipePan->locationInView(me);
    // Subtracting the translation gives the point where the drag began: a finger now at x 200
    // after moving -30 started at 230. The row under that point is the one meant.
    auto path = indexPathForRowAtPoint({now.x - t.x, now.y - t.y});
    if (!path) return false;
    auto d = tableDelegateObject();
    auto src = source();
    // The sources are tried in the same order as in buildSwipeActions, so the pan begins when
    // there is something for it to reveal and otherwise leaves the touch alone.
    if (d) {
        if (auto c = d->trailingSwipeActionsConfigurationForRowAtIndexPath(*this, *path); c && !c->actions().empty())
            return true;
        if (!d->editActionsForRowAtIndexPath(*this, *path).empty()) return true;
    }
    return src && src->canEditRowAtIndexPath(*this, *path) &&
           (!d || d->editingStyleForRowAtIndexPath(*this, *path) == UITableViewCellEditingStyleDelete);
}

// Collects a row's actions from the first source that has any: the swipe configuration, then the
// older row actions, then a plain delete button. It then builds the views, closed. False means no
// actions, and nothing has been changed. The path must be valid, and a swipe already open must be
// closed by the caller.
bool UITableView::buildSwipeActions(const NSIndexPath& path) {
    auto d = tableDelegateObject();
    auto src = source();
    struct Item {
        std::string title;
        UIColor::Ptr colour;
        std::function<void(const std::shared_ptr<UIView>& button)> run;
    };
    std::vector<Item> items;
    auto weak = NSWeak(this);
    // Holds the table weakly, as a handler may keep this closure and call it much later.
    auto close = [weak] {
        if (auto t = weak.lock()) t->hideSwipeActions();
    };
    UISwipeActionsConfiguration::Ptr configuration =
        d ? d->trailingSwipeActionsConfigurationForRowAtIndexPath(*this, path) : nullptr;
    if (configuration && !configuration->actions().empty()) {
        for (auto& action : configuration->actions())
            items.push_back({action->title(), action->backgroundColor(), [action, close](const std::shared_ptr<UIView>& b) {
                                 // The row stays open until the handler calls the completion it
                                 // was given; the flag passed to it makes no difference. Without a
                                 // handler the row closes at once.
                                 if (action->handler()) action->handler()(*action, b, [close](bool) { close(); });
                                 else close();
                             }});
    } else if (auto rowActions = d ? d->editActionsForRowAtIndexPath(*this, path) : std::vector<UITableViewRowAction::Ptr>{};
               !rowActions.empty()) {
        for (auto& action : rowActions)
            items.push_back({action->title(), action->backgroundColor(), [action, path, close](const std::shared_ptr<UIView>&) {
                                 // Row actions get no completion to call, so the row is closed
                                 // before the handler runs.
                                 close();
                                 if (action->handler()) action->handler()(*action, path);
                             }});
    } else if (src && src->canEditRowAtIndexPath(*this, path) &&
               (!d || d->editingStyleForRowAtIndexPath(*this, path) == UITableViewCellEditingStyleDelete)) {
        std::string title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "Delete";
        std::weak_ptr<UITableViewDataSource> weakSource = src;
        items.push_back({title, UIColor::colorWithRed(1, 0.23, 0.19, 1), [weak, weakSource, path](const std::shared_ptr<UIView>&) {
                             auto t = weak.lock();
                             if (!t) return;
                             // Closed before the commit, since the data source will often delete
                             // the row in reply and the path would then mean another row.
                             t->hideSwipeActions();
                             if (auto s = weakSource.lock()) s->commitEditingStyle(*t, UITableViewCellEditingStyleDelete, path);
                         }});
    }
    if (items.empty()) return false;

    CGRect row = rectForRowAtIndexPath(path);
    auto swipe = std::make_shared<Swipe>();
    swipe->container = NSAlloc<UITableViewCellSwipeContainerView>();
    swipe->container->initWithFrame(row);
    swipe->container->setOpaque(false);
    swipe->pull = NSAlloc<UISwipeActionPullView>();
    // Starts with no width at the row's right edge; setSwipeReveal widens it to the left.
    swipe->pull->initWithFrame(CGRectMake(row.size.width, 0, 0, row.size.height));
    // While the pull view is narrower than its buttons, clipping keeps them from showing outside
    // it.
    swipe->pull->setClipsToBounds(true);
    swipe->container->addSubview(swipe->pull);
    for (size_t i = 0; i < items.size(); ++i) {
        auto button = NSAlloc<UISwipeActionStandardButton>();
        button->initWithFrame(CGRectZero);
        button->setTitle(items[i].title, UIControlStateNormal);
        button->setBackgroundColor(items[i].colour);
        CGFloat w = button->preferredWidth();
        button->setFrame(CGRectMake(0, 0, w, row.size.height));
        auto run = items[i].run;
        // The button owns its action, so holding the button strongly in there would keep it alive
        // for good.
        std::weak_ptr<UISwipeActionStandardButton> weakButton = button;
        button->setAction([run, weakButton] {
            // The locked pointer keeps the button, and with it the running closure, alive even if
            // the action closes the row and the swipe's own references go.
            if (auto b = weakButton.lock()) run(b);
        });
        swipe->pull->addSubview(button);
        swipe->buttons.push_back(button);
        swipe->entries.push_back({w});
        swipe->total += w;
    }
    // _swipe and _swipeRow are set together and cleared together, and both are in place before the
    // delegate hears of the editing.
    _swipe = swipe;
    _swipeRow = path;
    addSubview(swipe->container);
    if (d) d->willBeginEditingRowAtIndexPath(*this, path);
    return true;
}

void UITableView::setSwipeReveal(CGFloat reveal) {
    if (!_swipe || !_swipeRow) return;
    _swipe->reveal = reveal;
    CGRect row = rectForRowAtIndexPath(*_swipeRow);
    // Set again on each step, because the row may have moved or changed height since the actions
    // were built.
    _swipe->container->setFrame(row);
    if (auto cell = cellForRowAtIndexPath(*_swipeRow)) cell->setSwipeOffset(-reveal);
    _swipe->pull->setFrame(CGRectMake(row.size.width - reveal, 0, reveal, row.size.height));
    // k is the opened fraction and spreads the buttons in proportion. For widths 80 and 70, total
    // 150, a reveal of 75 gives k 0.5: the first button is at (150 - 80) * 0.5 = 35 and the second
    // at 0. Fully open they are at 70 and 0.
    CGFloat k = _swipe->total > 0 ? reveal / _swipe->total : 0, cumulative = 0;
    for (size_t i = 0; i < _swipe->buttons.size(); ++i) {
        CGFloat w = _swipe->entries[i].width;
        cumulative += w;
        // The first action sits at the trailing edge; the others spread in as the row opens.
        // Opening moves the buttons sideways only: their vertical placement, once made, stays (the
        // application restyles it).
        CGRect f = _swipe->buttons[i]->frame();
        // Only for a frame that has no height yet; one already placed is left alone vertically.
        if (f.size.height <= 0) f.origin.y = 0, f.size.height = row.size.height;
        f.origin.x = (_swipe->total - cumulative) * k;
        // The last button widens by whatever is pulled beyond the total: with a total of 150 and a
        // reveal of 180, one of 70 becomes 100.
        f.size.width = w + (i + 1 == _swipe->buttons.size() ? std::max<CGFloat>(0, reveal - _swipe->total) : 0);
        _swipe->buttons[i]->setFrame(f);
    }
}

bool UITableView::showSwipeActionsForRow(const NSIndexPath& indexPath) {
    if (_needsReload) rebuildGeometry();
    if (!validIndexPath(indexPath)) return false;
    // At most one row is open at a time, and buildSwipeActions expects no other.
    hideSwipeActions();
    if (!buildSwipeActions(indexPath)) return false;
    setSwipeReveal(_swipe->total);
    return true;
}

void UITableView::hideSwipeActions() {
    if (!_swipe) return;
    // The state is taken out before any callback, so a nested call finds nothing open and returns,
    // and the delegate gets a single didEndEditing for each row closed.
    auto swipe = std::move(_swipe);
    _swipe.reset();
    auto row = _swipeRow;
    _swipeRow.reset();
    if (row)
        if (auto cell = cellForRowAtIndexPath(*row)) cell->setSwipeOffset(0);
    swipe->container->removeFromSuperview();
    if (auto d = tableDelegateObject()) d->didEndEditingRowAtIndexPath(*this, row);
}

void UITableView::handleSwipe() {
    auto me = self<UIView>();
    switch (_swipePan->state()) {
    case UIGestureRecognizerStateBegan: {
        CGPoint t = _swipePan->translationInView(me);
        CGPoint now = _swipePan->locationInView(me);
        auto path = indexPathForRowAtPoint({now.x - t.x, now.y - t.y});
        // A drag starting on another row closes the open one first; one on the same row carries on
        // with it.
        if (_swipe && path != _swipeRow) hideSwipeActions();
        if (!_swipe && (!path || !buildSwipeActions(*path))) return;
        // Zero for a row just built and the full width for an open one, so the drag continues from
        // where the row stands. Falling through then applies the movement made so far without
        // waiting for the next event.
        _swipe->startReveal = _swipe->reveal;
        [[fallthrough]];
    }
    case UIGestureRecognizerStateChanged: {
        if (!_swipe) return;
        // Dragging left gives a negative translation, so it adds to the reveal: from 0, a movement
        // of -60 opens 60 points.
        CGFloat reveal = _swipe->startReveal - _swipePan->translationInView(me).x;
        // With a total of 150, a finger at 210 shows 150 + 60 / 3 = 170.
        if (reveal > _swipe->total) reveal = _swipe->total + (reveal - _swipe->total) / 3;  // resists past the buttons
        setSwipeReveal(std::max<CGFloat>(0, reveal));
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        if (!_swipe) return;
        // Negative means moving left. A fast fling left opens the row whatever its position;
        // otherwise it must be more than half open and not flung right at kSwipeOpenVelocity or
        // more. Released at rest with a total of 150, a reveal of 80 opens and 70 closes. A
        // cancelled gesture closes the row.
        CGFloat v = _swipePan->velocityInView(me).x;
        bool open = _swipePan->state() == UIGestureRecognizerStateEnded &&
                    (v < -kSwipeOpenVelocity || (_swipe->reveal > _swipe->total / 2 && v < kSwipeOpenVelocity));
        if (open) setSwipeReveal(_swipe->total);
        else hideSwipeActions();
        break;
    }
    default:
        break;
    }
}
