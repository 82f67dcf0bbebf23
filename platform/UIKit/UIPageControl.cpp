/*
 * Draws the dots and turns taps into page changes. Two page numbers are kept: the current one, and
 * the displayed one that drawRect reads. They part only on a tap with deferral on, and meet again
 * when the page or the count is set or updateCurrentPageDisplay is called.
 */
#include "UIKit/UIPageControl.h"

#include <algorithm>

#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

void UIPageControl::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    setOpaque(false);
    // The dots are centred in the bounds, so a new size needs a new drawing, not a stretched one.
    setContentMode(UIViewContentModeRedraw);
}

UIPageControl::Ptr UIPageControl::pageControlWithFrame(CGRect frame) {
    auto control = NSAlloc<UIPageControl>();
    control->initWithFrame(frame);
    return control;
}

UIPageControl::~UIPageControl() = default;

void UIPageControl::setNumberOfPages(NSInteger pages) {
    _numberOfPages = std::max<NSInteger>(0, pages);
    // Fits the old page to the new count: page 4 of 5 becomes page 1 when 2 are left.
    setCurrentPage(_currentPage);
    _displayedPage = _currentPage;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UIPageControl::setCurrentPage(NSInteger page) {
    // The inner max keeps the upper bound at 0 when there are no pages, as std::clamp needs bounds
    // in order.
    _currentPage = std::clamp<NSInteger>(page, 0, std::max<NSInteger>(0, _numberOfPages - 1));
    _displayedPage = _currentPage;
    setNeedsDisplay();
}

void UIPageControl::setHidesForSinglePage(bool hides) {
    _hidesForSinglePage = hides;
    setNeedsDisplay();
}

void UIPageControl::updateCurrentPageDisplay() {
    _displayedPage = _currentPage;
    setNeedsDisplay();
}

void UIPageControl::setPageIndicatorTintColor(UIColor::Ptr color) {
    _pageIndicatorTintColor = std::move(color);
    setNeedsDisplay();
}

void UIPageControl::setCurrentPageIndicatorTintColor(UIColor::Ptr color) {
    _currentPageIndicatorTintColor = std::move(color);
    setNeedsDisplay();
}

CGSize UIPageControl::sizeForNumberOfPages(NSInteger pages) const {
    if (pages <= 0) return {0, height};
    // Three pages take 2 * 16 + 7 = 39 points. For no pages the formula would give -9, hence the
    // case above.
    return {CGFloat(pages - 1) * dotSpacing + dotDiameter, height};
}

CGRect UIPageControl::rectForPageIndicator(NSInteger page) const {
    CGRect b = bounds();
    CGFloat width = sizeForNumberOfPages(_numberOfPages).width;
    // In bounds 100 wide, three dots start at (100 - 39) / 2 = 30.5, and page 1 sits at 46.5.
    CGFloat x = b.origin.x + (b.size.width - width) / 2 + CGFloat(page) * dotSpacing;
    return CGRectMake(x, b.origin.y + (b.size.height - dotDiameter) / 2, dotDiameter, dotDiameter);
}

void UIPageControl::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || _numberOfPages <= 0 || (_hidesForSinglePage && _numberOfPages == 1)) return;
    UIColor::Ptr other = _pageIndicatorTintColor ? _pageIndicatorTintColor : UIColor::colorWithWhite(1, 0.3);
    UIColor::Ptr current = _currentPageIndicatorTintColor ? _currentPageIndicatorTintColor : UIColor::whiteColor();
    for (NSInteger page = 0; page < _numberOfPages; ++page) {
        CGContextSetFillColorWithColor(context, (page == _displayedPage ? current : other)->CGColor());
        CGContextFillEllipseInRect(context, rectForPageIndicator(page));
    }
}

void UIPageControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    UIControl::endTrackingWithTouch(touch, event);
    if (!touch || !isTouchInside() || _numberOfPages <= 0) return;
    auto keep = self<UIPageControl>();
    CGFloat x = touch->locationInView(keep).x;
    NSInteger page = x < CGRectGetMidX(bounds()) ? _currentPage - 1 : _currentPage + 1;
    page = std::clamp<NSInteger>(page, 0, _numberOfPages - 1);
    // A tap past either end is clamped back to the same page and sends no event.
    if (page == _currentPage) return;
    // Set before the event goes out, so a target reading currentPage gets the new page.
    _currentPage = page;
    if (!_defersCurrentPageDisplay) _displayedPage = page;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventValueChanged);
}
