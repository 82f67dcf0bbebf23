/*
 * Computes every frame up front in one pass over the sections, then answers queries from the
 * stored result. The pass works in main (scrolling) and cross axes, so one algorithm serves both
 * directions, and fills a flat item list that lines and sections index into. Rectangle queries
 * binary search those lines and sections; index path queries use a section's first item as an
 * offset. Changing a property that affects placement invalidates the layout, and the stored frames
 * stay as they were until the next prepare.
 */
#include "UIKit/UICollectionViewFlowLayout.h"

#include <algorithm>

#include "Foundation/NSLog.h"

namespace {
// The cast is unchecked, so callers test isFlow first.
UICollectionViewFlowLayout& flow(UICollectionViewLayout& layout) { return static_cast<UICollectionViewFlowLayout&>(layout); }
bool isFlow(UICollectionViewLayout& layout) { return dynamic_cast<UICollectionViewFlowLayout*>(&layout) != nullptr; }
}  // namespace

// --- Delegate defaults -------------------------------------------------------------------------------

CGSize UICollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout& l,
                                                                  const NSIndexPath&) {
    // A delegate that doesn't override this gets the layout's own property; a layout of another
    // kind has none to read, so the answer is zero.
    return isFlow(l) ? flow(l).itemSize() : CGSize{};
}
UIEdgeInsets UICollectionViewDelegateFlowLayout::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout& l,
                                                                        NSInteger) {
    return isFlow(l) ? flow(l).sectionInset() : UIEdgeInsets{};
}
CGFloat UICollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(UICollectionView&,
                                                                                UICollectionViewLayout& l, NSInteger) {
    return isFlow(l) ? flow(l).minimumLineSpacing() : 0;
}
CGFloat UICollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(UICollectionView&,
                                                                                     UICollectionViewLayout& l,
                                                                                     NSInteger) {
    return isFlow(l) ? flow(l).minimumInteritemSpacing() : 0;
}
CGSize UICollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout& l,
                                                                           NSInteger) {
    return isFlow(l) ? flow(l).headerReferenceSize() : CGSize{};
}
CGSize UICollectionViewDelegateFlowLayout::referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout& l,
                                                                           NSInteger) {
    return isFlow(l) ? flow(l).footerReferenceSize() : CGSize{};
}

// --- Properties --------------------------------------------------------------------------------------

void UICollectionViewFlowLayout::setItemSize(CGSize size) { _itemSize = size; invalidateLayout(); }
void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat spacing) { _lineSpacing = spacing; invalidateLayout(); }
void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat spacing) {
    _interitemSpacing = spacing;
    invalidateLayout();
}
void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets inset) { _sectionInset = inset; invalidateLayout(); }
void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection d) { _direction = d; invalidateLayout(); }
void UICollectionViewFlowLayout::setHeaderReferenceSize(CGSize size) { _headerSize = size; invalidateLayout(); }
void UICollectionViewFlowLayout::setFooterReferenceSize(CGSize size) { _footerSize = size; invalidateLayout(); }

// --- Layout ------------------------------------------------------------------------------------------

void UICollectionViewFlowLayout::prepareLayout() {
    // Cleared before the view check, so a layout without a view holds no elements and a zero
    // content size.
    _items.clear();
    _lines.clear();
    _sections.clear();
    _contentSize = {};
    auto view = collectionView();
    if (!view) return;
    // Null when there is no delegate or it is a plain collection view delegate; every metric below
    // then comes from the properties.
    auto flowDelegate = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate().lock());
    const bool vertical = _direction == UICollectionViewScrollDirectionVertical;
    const CGSize bounds = view->bounds().size;
    const CGFloat cross = vertical ? bounds.width : bounds.height;
    // Main axis: the scrolling one.
    auto mainOf = [&](CGSize s) { return vertical ? s.height : s.width; };
    auto crossOf = [&](CGSize s) { return vertical ? s.width : s.height; };
    // Turns axis-relative values back into x and y: main 100, across 10, mainSize 40, acrossSize
    // 60 gives (10, 100, 60, 40) when vertical and (100, 10, 40, 60) when horizontal.
    auto rect = [&](CGFloat main, CGFloat across, CGFloat mainSize, CGFloat acrossSize) {
        return vertical ? CGRectMake(across, main, acrossSize, mainSize) : CGRectMake(main, across, mainSize, acrossSize);
    };
    // Shared by all flow layouts, and so is the single log line it guards.
    static bool warned = false;

    CGFloat pos = 0;
    for (NSInteger s = 0; s < view->numberOfSections(); ++s) {
        Section section;
        // Recorded even for a section without items, whose range is then empty because the next
        // section starts at the same index.
        section.firstItem = _items.size();
        section.start = pos;
        CGSize header = flowDelegate ? flowDelegate->referenceSizeForHeaderInSection(*view, *this, s) : _headerSize;
        CGSize footer = flowDelegate ? flowDelegate->referenceSizeForFooterInSection(*view, *this, s) : _footerSize;
        UIEdgeInsets inset = flowDelegate ? flowDelegate->insetForSectionAtIndex(*view, *this, s) : _sectionInset;
        CGFloat lineSpacing = flowDelegate ? flowDelegate->minimumLineSpacingForSectionAtIndex(*view, *this, s) : _lineSpacing;
        CGFloat itemSpacing =
            flowDelegate ? flowDelegate->minimumInteritemSpacingForSectionAtIndex(*view, *this, s) : _interitemSpacing;
        const CGFloat before = vertical ? inset.top : inset.left, after = vertical ? inset.bottom : inset.right;
        const CGFloat crossStart = vertical ? inset.left : inset.top;
        // Room for items on a line: a 320 wide view with left and right insets of 10 leaves 300.
        const CGFloat available = cross - crossStart - (vertical ? inset.right : inset.bottom);
        NSIndexPath sectionPath = NSIndexPath::indexPathForItem(0, s);

        // Headers and footers span the whole cross size, ignoring the section inset and the cross
        // part of their reference size.
        if (mainOf(header) > 0) {
            section.header = UICollectionViewLayoutAttributes::forSupplementaryView(
                UICollectionElementKindSectionHeader, sectionPath, rect(pos, 0, mainOf(header), cross));
            pos += mainOf(header);
        }
        NSInteger count = view->numberOfItemsInSection(s);
        // An empty section contributes neither inset, only its header and footer.
        if (count > 0) {
            pos += before;
            std::vector<CGSize> sizes;
            sizes.reserve(size_t(count));
            for (NSInteger i = 0; i < count; ++i) {
                NSIndexPath p = NSIndexPath::indexPathForItem(i, s);
                CGSize size = flowDelegate ? flowDelegate->sizeForItemAtIndexPath(*view, *this, p) : _itemSize;
                // A negative size would move positions backwards and upset the ordering the
                // searches need. This also turns the -1 of UICollectionViewFlowLayoutAutomaticSize
                // into 0.
                size.width = std::max<CGFloat>(0, size.width);
                size.height = std::max<CGFloat>(0, size.height);
                if (crossOf(size) > available + 0.001 && !warned) {
                    warned = true;
                    NSLog("UICollectionViewFlowLayout: item %@ is larger than its line; laid out alone",
                          std::to_string(s) + "-" + std::to_string(i));
                }
                // Sizes are gathered first because a line's gap and thickness depend on all its
                // items, so no frame can be made until the line is closed.
                sizes.push_back(size);
            }
            size_t i = 0;
            while (i < sizes.size()) {
                size_t first = i;
                // The first item is taken without a fit test, so each round consumes at least one
                // item and the loop ends even when an item is too large. used counts the minimum
                // spacing, sum the items alone.
                CGFloat used = crossOf(sizes[i]), sum = used, lineMain = mainOf(sizes[i]);
                ++i;
                // The 0.001 absorbs floating-point rounding, so items sized as an exact fraction
                // of the width, such as a third, still share a line.
                while (i < sizes.size() && used + itemSpacing + crossOf(sizes[i]) <= available + 0.001) {
                    used += itemSpacing + crossOf(sizes[i]);
                    sum += crossOf(sizes[i]);
                    lineMain = std::max(lineMain, mainOf(sizes[i]));
                    ++i;
                }
                size_t n = i - first;
                bool last = i == sizes.size();
                // With 320 available, items 100 wide and a minimum spacing of 5, three fit (310
                // used) and a fourth doesn't. If more items follow, the gap becomes (320 - 300) /
                // 2 = 10; on the section's last line it stays 5. The n > 1 test also avoids
                // dividing by zero.
                CGFloat gap = (!last && n > 1) ? (available - sum) / CGFloat(n - 1) : itemSpacing;
                // The line's first index must be read before its items are appended.
                Line line{pos, pos + lineMain, _items.size(), n};
                CGFloat across = crossStart;
                for (size_t k = first; k < i; ++k) {
                    CGSize size = sizes[k];
                    // A 40 high item in a 60 high line starts 10 below the line's start.
                    CGFloat main = pos + (lineMain - mainOf(size)) / 2;
                    _items.push_back(UICollectionViewLayoutAttributes::forCell(
                        NSIndexPath::indexPathForItem(NSInteger(k), s), rect(main, across, mainOf(size), crossOf(size))));
                    across += crossOf(size) + gap;
                }
                _lines.push_back(line);
                pos += lineMain;
                // Spacing goes between lines only: three lines of 50 with spacing 10 take 170, and
                // the trailing inset follows directly.
                if (!last) pos += lineSpacing;
            }
            pos += after;
        }
        if (mainOf(footer) > 0) {
            section.footer = UICollectionViewLayoutAttributes::forSupplementaryView(
                UICollectionElementKindSectionFooter, sectionPath, rect(pos, 0, mainOf(footer), cross));
            pos += mainOf(footer);
        }
        section.end = pos;
        _sections.push_back(std::move(section));
    }
    // The cross size equals the view's bounds, so a change in the view's size needs a new prepare.
    _contentSize = vertical ? CGSize{bounds.width, pos} : CGSize{pos, bounds.height};
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    CGRect r) const {
    std::vector<UICollectionViewLayoutAttributes> found;
    const bool vertical = _direction == UICollectionViewScrollDirectionVertical;
    CGFloat lo = vertical ? CGRectGetMinY(r) : CGRectGetMinX(r), hi = vertical ? CGRectGetMaxY(r) : CGRectGetMaxX(r);
    auto hits = [&](const CGRect& f) { return CGRectIntersectsRect(f, r); };
    // Lines are in order along the scrolling axis: find the first one ending past the rectangle's start.
    auto it = std::upper_bound(_lines.begin(), _lines.end(), lo, [](CGFloat y, const Line& l) { return y < l.end; });
    // Stops at the first line starting at or past the rectangle's far edge. Items are still tested
    // one by one, since a line may be wider than the rectangle or hold items shorter than itself.
    for (; it != _lines.end() && it->start < hi; ++it)
        for (size_t k = it->first; k < it->first + it->count; ++k)
            if (hits(_items[k].frame())) found.push_back(_items[k]);
    // Sections are searched separately because headers and footers belong to no line. A long
    // section can overlap the rectangle while its header is far outside it, hence the test on each
    // frame.
    auto sit = std::upper_bound(_sections.begin(), _sections.end(), lo,
                                [](CGFloat y, const Section& s) { return y < s.end; });
    for (; sit != _sections.end() && sit->start < hi; ++sit) {
        if (sit->header && hits(sit->header->frame())) found.push_back(*sit->header);
        if (sit->footer && hits(sit->footer->frame())) found.push_back(*sit->footer);
    }
    return found;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& p) const {
    if (p.section < 0 || size_t(p.section) >= _sections.size() || p.item() < 0) return std::nullopt;
    // Flat index: if section 1 starts at item 5, its item 2 is at 7.
    size_t flat = _sections[size_t(p.section)].firstItem + size_t(p.item());
    // The next section's first item bounds this one, so an item number past the section's count
    // gives nothing instead of an item of the next section.
    size_t end = size_t(p.section) + 1 < _sections.size() ? _sections[size_t(p.section) + 1].firstItem : _items.size();
    if (flat >= end) return std::nullopt;
    return _items[flat];
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const NSIndexPath& p) const {
    if (p.section < 0 || size_t(p.section) >= _sections.size()) return std::nullopt;
    auto& s = _sections[size_t(p.section)];
    // Empty when the section was prepared without a header, as with a reference size of 0.
    if (kind == UICollectionElementKindSectionHeader) return s.header;
    if (kind == UICollectionElementKindSectionFooter) return s.footer;
    return std::nullopt;
}
