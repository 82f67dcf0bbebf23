/*
 * Draws one bar per page in a centred content view and keeps the bars in step with the current
 * page or a followed scroll view. An initialiser must run first, as it sets sizes and colours and
 * creates the content view; setNumberOfPages then builds the bars. setCurrentPage gives them exact
 * sizes, while scroll offsets only nudge the bars around the scroll position and leave the current
 * page alone.
 */
#include "common/controls/SAPageControl.h"

#include <algorithm>
#include <cmath>

#include "PLXMacros/LVCGCommon.h"
#include "common/categories/UIColor+Extension.h"

void SAPageControl::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    _indicatorWidth = lvAdaptedWidth(7);
    _indicatorMargin = lvAdaptedWidth(6);
    _currentIndicatorWidth = lvAdaptedWidth(16);
    _indicatorHeight = lvAdaptedWidth(7);
    _pageIndicatorColor = UIColor::colorWithRed(255 / 255.0, 125 / 255.0, 65 / 255.0, 0.35);
    _currentPageIndicatorColor = UIColor::colorWithRed(255 / 255.0, 125 / 255.0, 65 / 255.0, 1);
    setUp(frame);
}

void SAPageControl::initWithFrame(CGRect frame, CGFloat indicatorMargin, CGFloat indicatorWidth,
                                  CGFloat currentIndicatorWidth, CGFloat indicatorHeight) {
    UIControl::initWithFrame(frame);
    _indicatorMargin = indicatorMargin;
    _indicatorWidth = indicatorWidth;
    _currentIndicatorWidth = currentIndicatorWidth;
    _indicatorHeight = indicatorHeight;
    auto blue = UIColorExtension::colorWithHexString("#46B2FF");
    _pageIndicatorColor = blue->colorWithAlphaComponent(0.35);
    _currentPageIndicatorColor = blue;
    setUp(frame);
}

SAPageControl::~SAPageControl() {
    // The observer is keyed by this raw pointer and the shared scroll view may outlive the
    // control, so it must be removed here.
    if (_scrollView) _scrollView->removeContentOffsetObserver(this);
}

void SAPageControl::setUp(CGRect frame) {
    _numberOfPages = 0;
    _currentPage = 0;
    _indicatorViews.clear();
    _contentView = UIView::viewWithFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    addSubview(_contentView);
}

void SAPageControl::setNumberOfPages(NSInteger numberOfPages) {
    numberOfPages = std::max<NSInteger>(0, numberOfPages);
    if (numberOfPages == _numberOfPages) return;
    _numberOfPages = numberOfPages;
    for (const auto& bar : _indicatorViews) bar->removeFromSuperview();
    _indicatorViews.clear();
    const CGFloat n = CGFloat(numberOfPages);
    // Room for one long bar plus n - 1 short ones with their gaps: three pages at 16, 7 and 6 give
    // 16 + 2 * 13 = 42.
    _contentView->setFrame(
        CGRectMake(0, 0, _currentIndicatorWidth + (n - 1) * (_indicatorWidth + _indicatorMargin), _indicatorHeight));
    // The centre lies one bar height down, so bars 7 high span 3.5 to 10.5 in the control.
    _contentView->setCenter(CGPointMake(bounds().size.width / 2, _indicatorHeight));
    CGFloat x = 0;
    for (NSInteger i = 0; i < numberOfPages; ++i) {
        CGFloat width = widthOf(i);
        auto bar = UIView::viewWithFrame(CGRectMake(x, 0, width, _indicatorHeight));
        bar->setBackgroundColor(i == _currentPage ? _currentPageIndicatorColor : _pageIndicatorColor);
        bar->layer()->setCornerRadius(_indicatorHeight / 2);
        bar->setClipsToBounds(true);
        _contentView->addSubview(bar);
        _indicatorViews.push_back(bar);
        x += width + _indicatorMargin;
    }
}

void SAPageControl::setCurrentPage(NSInteger currentPage, bool sendEvent) {
    if (currentPage == _currentPage) return;
    // Never past the last page, and never below the first (a control without pages stays at 0).
    _currentPage = std::max<NSInteger>(0, std::min(currentPage, _numberOfPages - 1));
    // Also wipes out the partial widths that scrollViewDidMove left during a drag.
    layoutIndicators();
    if (sendEvent) sendActionsForControlEvents(UIControlEventValueChanged);
}

void SAPageControl::layoutIndicators() {
    CGFloat x = 0;
    for (size_t i = 0; i < _indicatorViews.size(); ++i) {
        const auto& bar = _indicatorViews[i];
        bool current = NSInteger(i) == _currentPage;
        CGFloat width = current ? _currentIndicatorWidth : _indicatorWidth;
        bar->setFrame(CGRectMake(x, 0, width, _indicatorHeight));
        bar->setBackgroundColor(current ? _currentPageIndicatorColor : _pageIndicatorColor);
        x += width + _indicatorMargin;
    }
}

void SAPageControl::setScrollView(const UIScrollView::Ptr& scrollView) {
    if (scrollView == _scrollView) return;
    // The old view is let go only after its observer is removed; passing null just stops
    // following.
    if (_scrollView) _scrollView->removeContentOffsetObserver(this);
    _scrollView = scrollView;
    if (!_scrollView) return;
    auto weak = NSWeak(this);
    _scrollView->addContentOffsetObserver(this, [weak](CGPoint oldOffset, CGPoint newOffset) {
        if (auto control = weak.lock()) control->scrollViewDidMove(oldOffset, newOffset);
    });
}

void SAPageControl::scrollViewDidMove(CGPoint oldOffset, CGPoint newOffset) {
    if (!_scrollView || _indicatorViews.empty()) return;
    const CGFloat S = _scrollView->frame().size.width;
    if (S <= 0) return;
    const CGFloat p = newOffset.x / S;
    // Skips the bounce past either end, which also keeps both indices inside _indicatorViews.
    if (p < 0 || p > CGFloat(_numberOfPages - 1)) return;
    const NSInteger high = NSInteger(std::ceil(p)), low = NSInteger(std::floor(p));
    // Between pages the pair is the bars on both sides: p = 1.4 gives 1 and 2. Exactly on page 2
    // it is also 1 and 2; on page 0 both are bar 0.
    const NSInteger leftIndex = (high == low && low > 0) ? low - 1 : low;
    const auto& right = _indicatorViews[size_t(high)];
    const auto& left = _indicatorViews[size_t(leftIndex)];
    // Scales the step from scroll points to bar points: 30 of a 300 wide page with 6 + 7 gives
    // 1.3.
    const CGFloat delta = (newOffset.x - oldOffset.x) * (_indicatorMargin + _indicatorWidth) / S;
    CGRect r = right->frame(), l = left->frame();
    if (delta >= 0) {
        // A step that would pass the limit is dropped, not shortened: in steps of 1.3 from 7, a
        // bar stops at 14.8 of 16 until setCurrentPage lays the bars out. The right bar's origin
        // moves against its width, keeping its right edge fixed.
        if (r.size.width + delta <= _currentIndicatorWidth)
            right->setFrame(CGRectMake(r.origin.x - delta, r.origin.y, r.size.width + delta, r.size.height));
        // Read again because on page 0 left and right are the same bar, which may just have
        // changed.
        l = left->frame();
        if (l.size.width - delta >= _indicatorWidth)
            left->setFrame(CGRectMake(l.origin.x, l.origin.y, l.size.width - delta, l.size.height));
    } else {
        if (l.size.width - delta <= _currentIndicatorWidth)
            left->setFrame(CGRectMake(l.origin.x, l.origin.y, l.size.width - delta, l.size.height));
        r = right->frame();
        if (r.size.width + delta >= _indicatorWidth)
            right->setFrame(CGRectMake(r.origin.x - delta, r.origin.y, r.size.width + delta, r.size.height));
    }
}
