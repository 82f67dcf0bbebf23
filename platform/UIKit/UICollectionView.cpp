/*
 * Shows the cells and supplementary views that lie near the visible part of a layout and recycles
 * the others. A new layout or delegate just sets flags; the next layoutSubviews, or an earlier
 * geometry query, reads the counts and prepares the layout through prepareIfNeeded, and tile then
 * matches the views to the layout's elements. Views that leave go to reuse pools, from which the
 * data source dequeues them again. Batch updates are collected, checked against the old counts,
 * and end in recycling the shown views and tiling afresh. Selection is kept by index path, apart
 * from the cells, so it outlives scrolling.
 */
#include "UIKit/UICollectionView.h"

#include <algorithm>

#include "Foundation/NSLog.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UITouch.h"

namespace {

// Tiling covers the bounds grown by this much on each side, so a cell is in place before scrolling
// brings it into view.
constexpr CGFloat kItemTileMargin = 50;

// The separator keeps pairs apart that would join to the same text, such as "a" + "bc" and "ab" +
// "c".
std::string supplementaryKey(const std::string& kind, const std::string& identifier) { return kind + '\x1f' + identifier; }

std::string describeItem(const NSIndexPath& p) { return std::to_string(p.section) + "-" + std::to_string(p.item()); }

// Where an old index lands after the deletions and insertions of its list.
NSInteger mapIndex(NSInteger old, const std::set<NSInteger>& deleted, const std::set<NSInteger>& inserted) {
    // Deletions count in the old numbering, insertions in the new one. With old 5, deleted {1, 3}
    // and inserted {0, 4}: two deletions lie below 5, giving 3; 0 <= 3 makes it 4, then 4 <= 4
    // makes it 5. The insertions must be walked in ascending order, which std::set gives. The
    // caller rules out an old index that was itself deleted.
    NSInteger n = old - NSInteger(std::distance(deleted.begin(), deleted.lower_bound(old)));
    for (NSInteger i : inserted)
        if (i <= n) ++n;
    return n;
}

}  // namespace

// --- Making ------------------------------------------------------------------------------------------

void UICollectionView::initWithFrame(CGRect frame) { initWithFrame(frame, NSNew<UICollectionViewFlowLayout>()); }

void UICollectionView::initWithFrame(CGRect frame, UICollectionViewLayout::Ptr layout) {
    UIScrollView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    setCollectionViewLayout(layout ? std::move(layout) : NSNew<UICollectionViewFlowLayout>());
}

UICollectionView::Ptr UICollectionView::collectionViewWithFrame(CGRect frame, UICollectionViewLayout::Ptr layout) {
    auto view = NSAlloc<UICollectionView>();
    view->initWithFrame(frame, std::move(layout));
    return view;
}

// Goes through reloadData, so a new data source also clears the selection and pending changes.
void UICollectionView::setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    reloadData();
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate) {
    _collectionDelegate = delegate;
    // The base class keeps its own weak reference for the scrolling callbacks, so both must be set
    // together.
    std::weak_ptr<UIScrollViewDelegate> scroll = delegate.lock();
    UIScrollView::setDelegate(scroll);
    layoutInvalidated();
}

void UICollectionView::setCollectionViewLayout(UICollectionViewLayout::Ptr layout, bool) {
    // Null is ignored rather than stored, because the tiling and geometry code uses _layout
    // without a check. The old layout is cut off from this view before it is replaced.
    if (!layout) return;
    if (_layout) _layout->_collectionView.reset();
    _layout = std::move(layout);
    _layout->_collectionView = self<UICollectionView>();
    layoutInvalidated();
}

// Only marks the work. prepareLayout runs once in prepareIfNeeded, however many invalidations came
// before it.
void UICollectionView::layoutInvalidated() {
    _needsPrepare = true;
    setNeedsLayout();
}

// --- Reuse -------------------------------------------------------------------------------------------

void UICollectionView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    // An empty factory yields null here; calling an empty std::function would throw.
    _cellPool.registerFactory(identifier, [factory](const std::string&) { return factory ? factory() : nullptr; });
}

void UICollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& identifier,
                                                    SupplementaryFactory factory) {
    _supplementaryPool.registerFactory(supplementaryKey(kind, identifier),
                                       [factory](const std::string&) { return factory ? factory() : nullptr; });
}

UICollectionViewCell::Ptr UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                   const NSIndexPath&) {
    bool made = false;
    auto cell = _cellPool.dequeue(identifier, &made);
    if (!cell) {
        NSLog("UICollectionView: no cell registered for the reuse identifier \"%@\"", identifier);
        return nullptr;
    }
    // Written only when the factory has just made the cell; a reused one already carries it.
    // recycleCell reads it to find the pool to return the cell to.
    if (made) cell->_reuseIdentifier = identifier;
    return cell;
}

UICollectionReusableView::Ptr UICollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                       const std::string& identifier,
                                                                                       const NSIndexPath&) {
    bool made = false;
    auto view = _supplementaryPool.dequeue(supplementaryKey(kind, identifier), &made);
    if (!view) {
        NSLog("UICollectionView: no %@ view registered for the reuse identifier \"%@\"", kind, identifier);
        return nullptr;
    }
    if (made) {
        view->_reuseIdentifier = identifier;
        // The view itself stores just its identifier, but the pool key needs the kind too, so the
        // kind is remembered by the view's address for recycleSupplementary.
        _supplementaryKinds[view.get()] = kind;
    }
    return view;
}

// Callers take the cell out of _visibleCells first, so a delegate asking for the cell at this path
// during didEndDisplayingCell gets null.
void UICollectionView::recycleCell(const NSIndexPath& p, const UICollectionViewCell::Ptr& cell) {
    if (auto d = delegateObject()) d->didEndDisplayingCell(*this, cell, p);
    if (cell->isHighlighted()) cell->setHighlighted(false);
    // Without an identifier there is no pool to go to. This covers cells not made by dequeuing,
    // including the blank one tile puts in.
    if (cell->reuseIdentifier().empty()) {
        cell->removeFromSuperview();
        return;
    }
    // A pooled cell stays a hidden subview. When tile gets it back it just unhides it and need not
    // insert it again.
    cell->setHidden(true);
    _cellPool.enqueue(cell->reuseIdentifier(), cell);
}

void UICollectionView::recycleSupplementary(const UICollectionReusableView::Ptr& view) {
    auto kind = _supplementaryKinds.find(view.get());
    // A view that did not come from the dequeue method has no recorded kind, so no pool key can be
    // built and it is removed instead.
    if (view->reuseIdentifier().empty() || kind == _supplementaryKinds.end()) {
        view->removeFromSuperview();
        return;
    }
    view->setHidden(true);
    _supplementaryPool.enqueue(supplementaryKey(kind->second, view->reuseIdentifier()), view);
}

void UICollectionView::recycleAll() {
    // The map is emptied before the delegate is told, and the loop runs over a local copy, so
    // callbacks that look up or change the visible cells do not disturb the iteration.
    auto cells = std::move(_visibleCells);
    _visibleCells.clear();
    for (auto& [p, cell] : cells) recycleCell(p, cell);
    auto views = std::move(_visibleSupplementary);
    _visibleSupplementary.clear();
    for (auto& [key, view] : views) recycleSupplementary(view);
}

// --- Layout and tiling -------------------------------------------------------------------------------

void UICollectionView::readCounts() {
    // Cleared before the data source is asked, so a data source that calls numberOfSections from
    // its own callback does not start another read.
    _needsCounts = false;
    _counts.clear();
    auto src = source();
    if (!src) return;
    NSInteger sections = std::max<NSInteger>(0, src->numberOfSectionsInCollectionView(*this));
    // Negative counts become 0, so later comparisons and index checks can rely on counts of zero
    // or more.
    for (NSInteger s = 0; s < sections; ++s) _counts.push_back(std::max<NSInteger>(0, src->numberOfItemsInSection(*this, s)));
}

NSInteger UICollectionView::numberOfSections() const {
    // The counts are a lazily filled cache, which is why a const query may have to write them.
    if (_needsCounts) const_cast<UICollectionView*>(this)->readCounts();
    return NSInteger(_counts.size());
}

NSInteger UICollectionView::numberOfItemsInSection(NSInteger section) const {
    if (_needsCounts) const_cast<UICollectionView*>(this)->readCounts();
    // A section out of range has 0 items, so callers need no check of their own.
    return section >= 0 && size_t(section) < _counts.size() ? _counts[size_t(section)] : 0;
}

bool UICollectionView::validIndexPath(const NSIndexPath& p) const {
    return p.section >= 0 && p.section < numberOfSections() && p.item() >= 0 && p.item() < numberOfItemsInSection(p.section);
}

// Brings counts, then layout, then content size up to date, in that order, since a layout may ask
// for the counts while preparing. It is cheap to call when nothing changed, so each geometry query
// starts with it.
void UICollectionView::prepareIfNeeded() {
    if (_needsCounts) readCounts();
    CGRect b = bounds();
    // Only a change of size is put to the layout. Scrolling moves the origin of the bounds alone
    // and does not prepare it again.
    if (!_needsPrepare && !(b.size == _preparedSize) && _layout->shouldInvalidateLayoutForBoundsChange(b))
        _needsPrepare = true;
    if (!_needsPrepare) return;
    // Cleared before prepareLayout, so queries the layout makes back to this view do not recurse,
    // and an invalidation made while preparing stays set for the next pass.
    _needsPrepare = false;
    _preparedSize = b.size;
    _layout->prepareLayout();
    CGSize size = _layout->collectionViewContentSize();
    if (!(size == contentSize())) setContentSize(size);
}

void UICollectionView::tile() {
    prepareIfNeeded();
    auto src = source();
    auto d = delegateObject();
    // A negative inset enlarges the rectangle: bounds 300 wide become 400 wide, 50 more at each
    // side.
    CGRect shown = CGRectInset(bounds(), -kItemTileMargin, -kItemTileMargin);
    auto elements = _layout->layoutAttributesForElementsInRect(shown);
    // These maps point into elements, which must stay alive and unchanged until the end of the
    // method. Being keyed by index path, they keep the last entry if a layout returns an element
    // twice.
    std::map<NSIndexPath, const UICollectionViewLayoutAttributes*> cells;
    std::map<SupplementaryKey, const UICollectionViewLayoutAttributes*> supplementary;
    for (auto& a : elements) {
        if (a.representedElementCategory() == UICollectionElementCategoryCell) cells[a.indexPath()] = &a;
        else if (a.representedElementCategory() == UICollectionElementCategorySupplementaryView)
            supplementary[{a.representedElementKind(), a.indexPath()}] = &a;
    }

    // Views that left go back to the pools first, so the elements coming in reuse them.
    for (auto it = _visibleCells.begin(); it != _visibleCells.end();) {
        if (cells.count(it->first)) {
            ++it;
            continue;
        }
        // Path and cell are copied because erasing the entry would leave references into it
        // dangling while recycleCell still uses them.
        auto path = it->first;
        auto cell = it->second;
        it = _visibleCells.erase(it);
        recycleCell(path, cell);
    }
    for (auto it = _visibleSupplementary.begin(); it != _visibleSupplementary.end();) {
        if (supplementary.count(it->first)) {
            ++it;
            continue;
        }
        auto view = it->second;
        it = _visibleSupplementary.erase(it);
        recycleSupplementary(view);
    }

    for (auto& [p, attributes] : cells) {
        auto found = _visibleCells.find(p);
        if (found != _visibleCells.end()) {
            // A cell already shown only gets its new attributes; the data source is not asked
            // again. Reloads and updates therefore recycle the cells first.
            found->second->applyLayoutAttributes(*attributes);
            continue;
        }
        UICollectionViewCell::Ptr cell = src ? src->cellForItemAtIndexPath(*this, p) : nullptr;
        if (!cell) {
            NSLog("UICollectionView: the data source gave no cell for item %@", describeItem(p));
            // A blank cell holds the place, so the data source is not asked again on each pass. It
            // has no reuse identifier and is thrown away when it leaves.
            cell = NSAlloc<UICollectionViewCell>();
            cell->initWithFrame(CGRectZero);
        }
        _visibleCells[p] = cell;
        cell->applyLayoutAttributes(*attributes);
        // The selection belongs to the index path, and a reused cell may still show the state of
        // the item it served before.
        bool selected = _selected.count(p) > 0;
        if (cell->isSelected() != selected) cell->setSelected(selected);
        // Index 0 puts the cell beneath the existing subviews; layoutSubviews afterwards moves the
        // background view below it again.
        if (cell->superview().get() != this) insertSubview(cell, 0);
        if (cell->isHidden()) cell->setHidden(false);
        if (d) d->willDisplayCell(*this, cell, p);
    }
    for (auto& [key, attributes] : supplementary) {
        auto found = _visibleSupplementary.find(key);
        if (found != _visibleSupplementary.end()) {
            found->second->applyLayoutAttributes(*attributes);
            continue;
        }
        auto view = src ? src->viewForSupplementaryElementOfKind(*this, key.first, key.second) : nullptr;
        if (!view) continue;
        _visibleSupplementary[key] = view;
        view->applyLayoutAttributes(*attributes);
        if (view->superview().get() != this) insertSubview(view, 0);
        if (view->isHidden()) view->setHidden(false);
        if (d) d->willDisplaySupplementaryView(*this, view, key.first, key.second);
    }
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    tile();
    if (_backgroundView) {
        // The origin of the bounds follows the scroll offset, so setting the frame on each pass
        // keeps the background still on screen. It goes to the back after tile, which inserts new
        // views at index 0.
        _backgroundView->setFrame(bounds());
        sendSubviewToBack(_backgroundView);
    }
}

void UICollectionView::setBackgroundView(UIView::Ptr view) {
    if (_backgroundView == view) return;
    if (_backgroundView) _backgroundView->removeFromSuperview();
    _backgroundView = std::move(view);
    if (_backgroundView) {
        insertSubview(_backgroundView, 0);
        _backgroundView->setFrame(bounds());
    }
    setNeedsLayout();
}

// --- Data --------------------------------------------------------------------------------------------

void UICollectionView::reloadData() {
    // Runs first, so the delegate hears of the old cells before the selection is dropped. The new
    // counts are read later, at the next query or layout pass.
    recycleAll();
    _selected.clear();
    _pending = Update{};
    _inconsistency.clear();
    _needsCounts = true;
    layoutInvalidated();
}

void UICollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // Nested calls only add to _pending; the outermost one applies the lot. A single insert or
    // delete outside a batch goes from depth 0 to 1 and back and is applied at once, so the data
    // source must already hold the new data by then.
    ++_updateDepth;
    if (updates) updates();
    bool ok = true;
    if (--_updateDepth == 0) {
        // Taken out of _pending before it is applied, so changes recorded by callbacks meanwhile
        // do not alter the set being worked through.
        Update update = std::move(_pending);
        _pending = Update{};
        _inconsistency.clear();
        applyUpdate(update);
        ok = _inconsistency.empty();
    }
    // Runs later from the main run loop, not inside this call. It gets false if the outermost
    // update was found inconsistent; a nested call gets true, as nothing has been checked at that
    // point.
    if (completion) NSRunLoop::mainRunLoop()->performBlock([completion, ok] { completion(ok); });
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths) {
    // A reload leaves the item count alone. A consistent update recycles the shown cells anyway,
    // so the item is asked for anew and stays selected.
    performBatchUpdates([&] { _pending.reloadedItems.insert(paths.begin(), paths.end()); }, nullptr);
}

void UICollectionView::reloadSections(const std::set<NSInteger>& sections) {
    // Reloaded sections are left out of the item count check, so their number of items may change,
    // but their selection is lost.
    performBatchUpdates([&] { _pending.reloadedSections.insert(sections.begin(), sections.end()); }, nullptr);
}

void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>& paths) {
    // Insertions are given as index paths after the update, deletions as index paths before it.
    performBatchUpdates([&] { for (auto& p : paths) _pending.insertedItems[p.section].insert(p.item()); }, nullptr);
}

void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& paths) {
    performBatchUpdates([&] { for (auto& p : paths) _pending.deletedItems[p.section].insert(p.item()); }, nullptr);
}

void UICollectionView::insertSections(const std::set<NSInteger>& sections) {
    performBatchUpdates([&] { _pending.insertedSections.insert(sections.begin(), sections.end()); }, nullptr);
}

void UICollectionView::deleteSections(const std::set<NSInteger>& sections) {
    performBatchUpdates([&] { _pending.deletedSections.insert(sections.begin(), sections.end()); }, nullptr);
}

std::optional<NSIndexPath> UICollectionView::mapIndexPath(const NSIndexPath& old, const Update& u) const {
    // Gives nullopt for an item that no longer exists or whose section was reloaded.
    if (u.deletedSections.count(old.section) || u.reloadedSections.count(old.section)) return std::nullopt;
    NSInteger s = mapIndex(old.section, u.deletedSections, u.insertedSections);
    static const std::set<NSInteger> none;
    auto deleted = u.deletedItems.find(old.section);
    auto& gone = deleted == u.deletedItems.end() ? none : deleted->second;
    if (gone.count(old.item())) return std::nullopt;
    // Insertions are looked up by the new section, deletions by the old one. Take item 4 of
    // section 1, with section 0 and item 0 of section 1 deleted and item 2 inserted into section
    // 0: the section becomes 0, the item 4 - 1 = 3, then 4 as 2 <= 3.
    auto inserted = u.insertedItems.find(s);
    return NSIndexPath::indexPathForItem(mapIndex(old.item(), gone, inserted == u.insertedItems.end() ? none : inserted->second), s);
}

void UICollectionView::applyUpdate(const Update& u) {
    if (_needsCounts) {  // never shown: nothing to check against
        reloadData();
        return;
    }
    auto src = source();
    // Still the counts from before the update, while the data source already answers with those
    // after it. The check below compares the two.
    std::vector<NSInteger> old = _counts;
    NSInteger oldSections = NSInteger(old.size());
    std::string problem;
    NSInteger newSections = src ? std::max<NSInteger>(0, src->numberOfSectionsInCollectionView(*this)) : 0;
    NSInteger expectedSections = oldSections - NSInteger(u.deletedSections.size()) + NSInteger(u.insertedSections.size());
    for (NSInteger s : u.deletedSections)
        if (s < 0 || s >= oldSections) problem = "deleting section " + std::to_string(s) + " of " + std::to_string(oldSections);
    // The range tests on s and i come before old is indexed, and a deletion outside the old data
    // counts as a problem.
    for (auto& [s, items] : u.deletedItems)
        for (NSInteger i : items)
            if (s < 0 || s >= oldSections || i < 0 || i >= old[size_t(s)])
                problem = "deleting item " + describeItem(NSIndexPath::indexPathForItem(i, s)) + ", which did not exist";
    if (problem.empty() && newSections != expectedSections)
        problem = "the number of sections is " + std::to_string(newSections) + " after the update, " +
                  std::to_string(expectedSections) + " expected (" + std::to_string(oldSections) + " before, " +
                  std::to_string(u.insertedSections.size()) + " inserted, " + std::to_string(u.deletedSections.size()) +
                  " deleted)";
    for (NSInteger s = 0; problem.empty() && s < oldSections; ++s) {
        if (u.deletedSections.count(s) || u.reloadedSections.count(s)) continue;
        NSInteger n = mapIndex(s, u.deletedSections, u.insertedSections);
        NSInteger deleted = u.deletedItems.count(s) ? NSInteger(u.deletedItems.at(s).size()) : 0;
        NSInteger inserted = u.insertedItems.count(n) ? NSInteger(u.insertedItems.at(n).size()) : 0;
        // For example, 5 items with 2 deleted and 1 inserted must now be 4.
        NSInteger expected = old[size_t(s)] - deleted + inserted;
        // src cannot be null here: without it newSections is 0, and that passes the check above
        // only if every old section was deleted, which the loop skips.
        NSInteger actual = std::max<NSInteger>(0, src->numberOfItemsInSection(*this, n));
        if (actual != expected)
            problem = "section " + std::to_string(n) + " has " + std::to_string(actual) + " items after the update, " +
                      std::to_string(expected) + " expected (" + std::to_string(old[size_t(s)]) + " before, " +
                      std::to_string(inserted) + " inserted, " + std::to_string(deleted) + " deleted)";
    }
    if (!problem.empty()) {
        reloadData();
        // Set after reloadData, which clears it. performBatchUpdates reads it to report failure to
        // the completion.
        _inconsistency = "Invalid update: " + problem;
        NSLog("UICollectionView: %@; reloading", _inconsistency);
        return;
    }
    // Selected items follow their data to the new index paths; those that mapIndexPath finds no
    // place for drop out.
    std::set<NSIndexPath> selected;
    for (auto& p : _selected)
        if (auto moved = mapIndexPath(p, u)) selected.insert(*moved);
    recycleAll();
    _selected = std::move(selected);
    _needsCounts = true;
    layoutInvalidated();
}

// --- Geometry ----------------------------------------------------------------------------------------

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& p) const {
    // Makes the answer reflect changes made since the last layout pass.
    const_cast<UICollectionView*>(this)->prepareIfNeeded();
    return _layout->layoutAttributesForItemAtIndexPath(p);
}

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForSupplementaryElementOfKind(
    const std::string& kind, const NSIndexPath& p) const {
    const_cast<UICollectionView*>(this)->prepareIfNeeded();
    return _layout->layoutAttributesForSupplementaryViewOfKind(kind, p);
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) const {
    const_cast<UICollectionView*>(this)->prepareIfNeeded();
    // Asks the layout for a 1 by 1 square around the point, then tests the exact frame, since an
    // element touching the square need not contain the point. Where cells overlap, the first in
    // the layout's order wins.
    for (auto& a : _layout->layoutAttributesForElementsInRect(CGRectMake(point.x - 0.5, point.y - 0.5, 1, 1)))
        if (a.representedElementCategory() == UICollectionElementCategoryCell && CGRectContainsPoint(a.frame(), point))
            return a.indexPath();
    return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell::Ptr& cell) const {
    // Finds only cells now held by the view, including those in the tiling margin.
    for (auto& [p, c] : _visibleCells)
        if (c == cell) return p;
    return std::nullopt;
}

UICollectionViewCell::Ptr UICollectionView::cellForItemAtIndexPath(const NSIndexPath& p) const {
    auto it = _visibleCells.find(p);
    return it == _visibleCells.end() ? nullptr : it->second;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<NSIndexPath> paths;
    CGRect b = bounds();
    // _visibleCells also holds cells in the margin outside the bounds; this test leaves them out.
    for (auto& [p, cell] : _visibleCells)
        if (CGRectIntersectsRect(cell->frame(), b)) paths.push_back(p);
    return paths;
}

std::vector<UICollectionViewCell::Ptr> UICollectionView::visibleCells() const {
    std::vector<UICollectionViewCell::Ptr> cells;
    for (auto& p : indexPathsForVisibleItems()) cells.push_back(_visibleCells.at(p));
    return cells;
}

UICollectionReusableView::Ptr UICollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                const NSIndexPath& p) const {
    // The item of the path is ignored: the lookup uses item 0 of the section.
    auto it = _visibleSupplementary.find({kind, NSIndexPath::indexPathForItem(0, p.section)});
    return it == _visibleSupplementary.end() ? nullptr : it->second;
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& p, NSUInteger position, bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(p);
    if (!a) return;
    CGRect f = a->frame();
    CGSize size = bounds().size;
    UIEdgeInsets inset = adjustedContentInset();
    CGPoint o = contentOffset();
    // One flag counts per axis, with top before centre before bottom. For an item from y 1000 to
    // 1100, a height of 600 and a bottom inset of 20, the bottom position gives 1100 - 600 + 20 =
    // 520. An axis without a flag keeps its offset.
    if (position & UICollectionViewScrollPositionTop) o.y = CGRectGetMinY(f) - inset.top;
    else if (position & UICollectionViewScrollPositionCenteredVertically) o.y = CGRectGetMidY(f) - size.height / 2;
    else if (position & UICollectionViewScrollPositionBottom) o.y = CGRectGetMaxY(f) - size.height + inset.bottom;
    if (position & UICollectionViewScrollPositionLeft) o.x = CGRectGetMinX(f) - inset.left;
    else if (position & UICollectionViewScrollPositionCenteredHorizontally) o.x = CGRectGetMidX(f) - size.width / 2;
    else if (position & UICollectionViewScrollPositionRight) o.x = CGRectGetMaxX(f) - size.width + inset.right;
    if (position == UICollectionViewScrollPositionNone) {
        scrollRectToVisible(f, animated);
        return;
    }
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // std::clamp is undefined when the upper bound is below the lower, so a maximum smaller than
    // the minimum is raised to it.
    o.x = std::clamp(o.x, lo.x, std::max(lo.x, hi.x));
    o.y = std::clamp(o.y, lo.y, std::max(lo.y, hi.y));
    setContentOffset(o, animated);
}

// --- Selection ---------------------------------------------------------------------------------------

void UICollectionView::setAllowsMultipleSelection(bool value) {
    _allowsMultipleSelection = value;
    if (!value && _selected.size() > 1) {
        // The set is ordered, so the lowest index path stays selected. The loop runs over a copy
        // because deselecting erases from _selected.
        auto keep = *_selected.begin();
        for (auto p : std::vector<NSIndexPath>(_selected.begin(), _selected.end()))
            if (p != keep) deselectItemAtIndexPath(p, false);
    }
}

// Selection from code, which does not call the delegate's selection methods, unlike tapItem. Null
// clears the selection. In single mode the other items are deselected even if the new path turns
// out to be invalid.
void UICollectionView::selectItemAtIndexPath(const std::optional<NSIndexPath>& p, bool animated, NSUInteger position) {
    if (!p || !_allowsMultipleSelection)
        for (auto q : std::vector<NSIndexPath>(_selected.begin(), _selected.end()))
            if (!p || q != *p) deselectItemAtIndexPath(q, false);
    if (!p || !validIndexPath(*p)) return;
    _selected.insert(*p);
    if (auto cell = cellForItemAtIndexPath(*p)) cell->setSelected(true);
    if (position != UICollectionViewScrollPositionNone) scrollToItemAtIndexPath(*p, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& p, bool) {
    _selected.erase(p);
    // An item without a cell has nothing to update here; tile sets the state when its cell
    // appears.
    if (auto cell = cellForItemAtIndexPath(p)) cell->setSelected(false);
}

void UICollectionView::setHighlightedItem(const std::optional<NSIndexPath>& p) {
    auto d = delegateObject();
    for (auto& [path, cell] : _visibleCells) {
        bool on = p && path == *p;
        // Skipping cells already in the right state means the delegate hears only of real changes.
        // Null switches the highlight off everywhere.
        if (cell->isHighlighted() == on) continue;
        cell->setHighlighted(on);
        if (d) on ? d->didHighlightItemAtIndexPath(*this, path) : d->didUnhighlightItemAtIndexPath(*this, path);
    }
}

void UICollectionView::tapItem(const NSIndexPath& p) {
    auto d = delegateObject();
    auto deselect = [&](const NSIndexPath& q) {
        if (d && !d->shouldDeselectItemAtIndexPath(*this, q)) return;
        deselectItemAtIndexPath(q, false);
        if (d) d->didDeselectItemAtIndexPath(*this, q);
    };
    // With multiple selection a second tap deselects the item. In single mode it stays selected
    // and the delegate is told of the selection again.
    if (_allowsMultipleSelection && _selected.count(p)) return deselect(p);
    if (d && !d->shouldSelectItemAtIndexPath(*this, p)) return;
    if (!_allowsMultipleSelection)
        for (auto q : std::vector<NSIndexPath>(_selected.begin(), _selected.end()))
            if (q != p) deselect(q);
    _selected.insert(p);
    if (auto cell = cellForItemAtIndexPath(p)) cell->setSelected(true);
    if (d) d->didSelectItemAtIndexPath(*this, p);
}

void UICollectionView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    _touchedItem.reset();
    if (touches.empty() || !_allowsSelection) return;
    auto path = indexPathForItemAtPoint((*touches.begin())->locationInView(self<UIView>()));
    if (!path) return;
    // Stored before the delegate is asked about highlighting, so refusing the highlight does not
    // prevent the tap from selecting.
    _touchedItem = path;
    auto d = delegateObject();
    if (!d || d->shouldHighlightItemAtIndexPath(*this, *path)) setHighlightedItem(path);
}

void UICollectionView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!_touchedItem || touches.empty()) return;
    NSIndexPath path = *_touchedItem;
    // Touch and highlight are cleared before tapItem calls the delegate. The tap counts only if
    // the finger lifts over the item it went down on.
    _touchedItem.reset();
    setHighlightedItem(std::nullopt);
    auto now = indexPathForItemAtPoint((*touches.begin())->locationInView(self<UIView>()));
    if (now && *now == path) tapItem(path);
}

void UICollectionView::touchesCancelled(const UITouchSet&, UIEvent*) {
    // Ends the touch without tapItem, so the selection stays as it was.
    _touchedItem.reset();
    setHighlightedItem(std::nullopt);
}
