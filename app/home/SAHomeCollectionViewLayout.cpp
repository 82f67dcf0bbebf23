/*
 * Takes the flow layout's result, centres each row of cards as a block with no gaps, and adds a
 * background behind the sections that ask for one. The backgrounds are worked out once in
 * prepareLayout and stored, since they depend on whole sections; layoutAttributesForElementsInRect
 * then adjusts the rows on each query and appends the stored backgrounds. The sideways moves exist
 * only in that query's result, while background frames come from the attributes looked up by index
 * path.
 */
#include "home/SAHomeCollectionViewLayout.h"

#include <algorithm>

#include "UIKit/UIApplication.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UIScreen.h"

namespace {

// Room below a section's last card where the background picture shows.
constexpr CGFloat kBackgroundTail = 9;

bool isCard(const UICollectionViewLayoutAttributes& attributes) {
    return attributes.representedElementCategory() == UICollectionElementCategoryCell;
}

// In a right-to-left interface the section's right inset leads.
bool isRightToLeft() {
    return UIApplication::sharedApplication()->userInterfaceLayoutDirection() == UIUserInterfaceLayoutDirectionRightToLeft;
}

}  // namespace

// A delegate that implements the flow protocol decides the inset for each section; otherwise the
// layout's common inset applies. The cast is needed because the delegate's method takes a layout
// that is not const.
UIEdgeInsets SAHomeCollectionViewLayout::insetForSection(NSInteger section) const {
    auto view = collectionView();
    if (!view) return sectionInset();
    auto flowDelegate = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate().lock());
    if (!flowDelegate) return sectionInset();
    return flowDelegate->insetForSectionAtIndex(*view, const_cast<SAHomeCollectionViewLayout&>(*this), section);
}

void SAHomeCollectionViewLayout::prepareLayout() {
    // The base class must go first: the background frames are read from the item and header
    // positions it computes.
    UICollectionViewFlowLayout::prepareLayout();
    caculateDecorationLayoutAttributes();
}

void SAHomeCollectionViewLayout::caculateDecorationLayoutAttributes() {
    std::vector<UICollectionViewLayoutAttributes> attrs;
    auto view = collectionView();
    auto delegate = vvDelegate();
    NSInteger sections = view ? view->numberOfSections() : 0;
    if (delegate) {
        for (NSInteger section = 0; section < sections; ++section) {
            auto decorationClass = delegate->decorationViewClassOfSection(section);
            // A section without a class gets no background.
            if (!decorationClass) continue;
            auto attributes = UICollectionViewLayoutAttributes::forSupplementaryView(
                decorationClass(), NSIndexPath::indexPathForItem(0, section), decrationViewFrameForSection(section));
            // Cards have the default index 0, so -1 puts the background behind them.
            attributes.setZIndex(-1);
            attrs.push_back(std::move(attributes));
        }
    }
    // The list is replaced as a whole, so backgrounds of removed sections, or of a delegate that
    // has gone, do not linger.
    _decorationViewAttrs = std::move(attrs);
}

CGRect SAHomeCollectionViewLayout::decrationViewFrameForSection(NSInteger section) const {
    auto view = collectionView();
    if (!view) return CGRectZero;
    NSInteger items = view->numberOfItemsInSection(section);
    auto header = layoutAttributesForSupplementaryViewOfKind(UICollectionElementKindSectionHeader,
                                                             NSIndexPath::indexPathForItem(0, section));
    // An empty section has a background only when the header is part of it; otherwise there is
    // nothing to cover.
    if (items <= 0) {
        if (!_decorationContainsHeader || !header) return CGRectZero;
        CGRect frame = header->frame();
        frame.size.height += kBackgroundTail;
        return frame;
    }
    auto first = layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(0, section));
    auto last = layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(items - 1, section));
    if (!first || !last) return CGRectZero;
    UIEdgeInsets inset = insetForSection(section);
    CGRect top = _decorationContainsHeader && header ? header->frame() : first->frame();
    // A header starts at the view's edge and needs the inset added, while the first card's
    // position already includes it.
    CGFloat x = _decorationContainsHeader ? top.origin.x + inset.left : top.origin.x;
    if (isRightToLeft()) x = inset.right;
    CGFloat y = top.origin.y;
    // In a view 375 wide with side insets of 12, a first card at y 50 and a last one ending at 250
    // give a width of 351 and a height of 250 - 50 + 9 = 209.
    return CGRectMake(x, y, view->bounds().size.width - inset.left - inset.right,
                      CGRectGetMaxY(last->frame()) - y + kBackgroundTail);
}

void SAHomeCollectionViewLayout::setCellFrameWith(std::vector<UICollectionViewLayoutAttributes*>& row,
                                                  CGFloat rowWidth) const {
    auto view = collectionView();
    CGFloat width = view ? view->bounds().size.width : 0;
    // Two cards of 180 in a view of 375 make a row of 360, so they start at 7.5 and 187.5. The row
    // is emptied at the end for the next one; the caller resets its own width sum.
    CGFloat x = (width - rowWidth) / 2;
    for (auto* attributes : row) {
        CGRect frame = attributes->frame();
        frame.origin.x = x;
        attributes->setFrame(frame);
        x += frame.size.width;
    }
    row.clear();
}

std::vector<UICollectionViewLayoutAttributes> SAHomeCollectionViewLayout::layoutAttributesForElementsInRect(
    CGRect rect) const {
    // Rows are centred as wholes: a narrow rectangle (a touch's point) would otherwise see one card of a pair
    // alone and move it to the pair's left place, so that the right card of a row could never be found there.
    const auto cv = collectionView();
    const CGFloat contentWidth = std::max(cv ? cv->bounds().size.width : 0, collectionViewContentSize().width);
    auto attrs = UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
        CGRectMake(0, rect.origin.y, std::max(contentWidth, CGRectGetMaxX(rect)), rect.size.height));
    if (_adjustHeaderAndFooterLayout) {
        for (auto& attributes : attrs) {
            // Only headers and footers are narrowed here; the cards already lie within the insets.
            if (isCard(attributes)) continue;
            UIEdgeInsets inset = insetForSection(attributes.indexPath().section);
            CGRect frame = attributes.frame();
            frame.origin.x += isRightToLeft() ? inset.right : inset.left;
            frame.size.width -= inset.left + inset.right;
            attributes.setFrame(frame);
        }
    }

    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    std::vector<UICollectionViewLayoutAttributes*> row;
    CGFloat rowWidth = 0;
    for (size_t i = 0; i < attrs.size(); ++i) {
        auto& attributes = attrs[i];
        row.push_back(&attributes);
        rowWidth += attributes.frame().size.width;
        // Items with the same bottom edge form a row. Only neighbours in the list are compared, so
        // the cards of a row must follow one another and be equally low. Zero stands for a missing
        // neighbour at either end.
        CGFloat bottom = CGRectGetMaxY(attributes.frame());
        CGFloat previous = i > 0 ? CGRectGetMaxY(attrs[i - 1].frame()) : 0;
        CGFloat next = i + 1 < attrs.size() ? CGRectGetMaxY(attrs[i + 1].frame()) : 0;
        if (bottom == next) continue;
        // An item that differs from both neighbours is alone in its row. A header or footer is
        // left where it is. For a card of 180 on a screen of 375 the width counts as 360, so it
        // starts at 7.5 like the left one of a pair; a card of 190 does not fit twice and is
        // centred at 92.5.
        if (bottom != previous) {
            if (!isCard(attributes)) {
                row.clear();
                rowWidth = 0;
                continue;
            }
            // A lone narrow card keeps the left place of a pair.
            if (screenWidth > 2 * rowWidth) rowWidth *= 2;
        }
        setCellFrameWith(row, rowWidth);
        rowWidth = 0;
    }
    // The query was widened to whole rows and the cards have moved since, so the test against the
    // caller's rectangle has to wait until the final frames are known.
    std::erase_if(attrs, [&rect](const UICollectionViewLayoutAttributes& a) { return !CGRectIntersectsRect(a.frame(), rect); });
    // Added after the filter, the backgrounds are returned for every rectangle, even one they do
    // not touch.
    attrs.insert(attrs.end(), _decorationViewAttrs.begin(), _decorationViewAttrs.end());
    return attrs;
}
