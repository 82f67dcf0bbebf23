#pragma once
// The page indicator of the feature pages: a row of small rounded bars, one per page, the current one
// longer and in a stronger colour. It can follow a scroll view, stretching the bars while the user drags
// between pages (the caller sets the current page when the drag ends). Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UIControl.h"
#include "UIKit/UIScrollView.h"

class SAPageControl : public UIControl {
public:
    using Ptr = std::shared_ptr<SAPageControl>;

    // Bars 7 wide (16 the current), 7 high, 6 apart (design values, lvAdaptedWidth); colours RGB
    // (255, 125, 65) at 35 % and at full opacity.
    void initWithFrame(CGRect frame) override;
    // The given sizes; colours "#46B2FF" at 35 % and at full opacity.
    void initWithFrame(CGRect frame, CGFloat indicatorMargin, CGFloat indicatorWidth, CGFloat currentIndicatorWidth,
                       CGFloat indicatorHeight);
    ~SAPageControl() override;

    NSInteger numberOfPages() const { return _numberOfPages; }
    // A negative count is 0; an unchanged count does nothing; otherwise the bars are rebuilt.
    void setNumberOfPages(NSInteger numberOfPages);
    NSInteger currentPage() const { return _currentPage; }
    void setCurrentPage(NSInteger currentPage) { setCurrentPage(currentPage, false); }
    // Nothing when unchanged; else at most the last page, every bar laid out and coloured again, and the
    // value-changed actions sent when asked.
    void setCurrentPage(NSInteger currentPage, bool sendEvent);

    // Sizes and colours take effect at the next rebuild or page change.
    CGFloat indicatorWidth() const { return _indicatorWidth; }
    void setIndicatorWidth(CGFloat width) { _indicatorWidth = width; }
    CGFloat currentIndicatorWidth() const { return _currentIndicatorWidth; }
    void setCurrentIndicatorWidth(CGFloat width) { _currentIndicatorWidth = width; }
    // The corner radius is half of it.
    CGFloat indicatorHeight() const { return _indicatorHeight; }
    void setIndicatorHeight(CGFloat height) { _indicatorHeight = height; }
    CGFloat indicatorMargin() const { return _indicatorMargin; }
    void setIndicatorMargin(CGFloat margin) { _indicatorMargin = margin; }
    UIColor::Ptr pageIndicatorColor() const { return _pageIndicatorColor; }
    void setPageIndicatorColor(UIColor::Ptr color) { _pageIndicatorColor = std::move(color); }
    UIColor::Ptr currentPageIndicatorColor() const { return _currentPageIndicatorColor; }
    void setCurrentPageIndicatorColor(UIColor::Ptr color) { _currentPageIndicatorColor = std::move(color); }

    // The followed scroll view (held strongly); its content offset is observed until another is set or
    // the control goes.
    UIScrollView::Ptr scrollView() const { return _scrollView; }
    void setScrollView(const UIScrollView::Ptr& scrollView);

    const std::vector<UIView::Ptr>& indicatorViews() const { return _indicatorViews; }
    const UIView::Ptr& contentView() const { return _contentView; }

    // A content-offset change of the followed scroll view.
    void scrollViewDidMove(CGPoint oldOffset, CGPoint newOffset);

private:
    void setUp(CGRect frame);
    void layoutIndicators();
    CGFloat widthOf(NSInteger index) const { return index == _currentPage ? _currentIndicatorWidth : _indicatorWidth; }

    NSInteger _numberOfPages = 0;
    NSInteger _currentPage = 0;
    CGFloat _indicatorWidth = 0, _currentIndicatorWidth = 0, _indicatorHeight = 0, _indicatorMargin = 0;
    UIColor::Ptr _pageIndicatorColor, _currentPageIndicatorColor;
    UIScrollView::Ptr _scrollView;
    std::vector<UIView::Ptr> _indicatorViews;
    UIView::Ptr _contentView;
};
