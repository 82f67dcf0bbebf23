#pragma once
// A row of page dots: 7-point dots 16 points apart (centre to centre), centred in the bounds, the
// current page's dot in currentPageIndicatorTintColor and the others in pageIndicatorTintColor.
//
// A tap on the left half of the control goes to the previous page, on the right half to the next, and
// sends ValueChanged when the page changed. With defersCurrentPageDisplay the dots keep showing the
// old page until updateCurrentPageDisplay. With hidesForSinglePage a control of one page shows nothing.
// Main thread only.

#include "UIKit/UIControl.h"

class UIPageControl : public UIControl {
public:
    using Ptr = std::shared_ptr<UIPageControl>;
    static constexpr CGFloat dotDiameter = 7;
    static constexpr CGFloat dotSpacing = 16;  // centre to centre
    static constexpr CGFloat height = 37;

    void initWithFrame(CGRect frame) override;
    static Ptr pageControlWithFrame(CGRect frame);
    ~UIPageControl() override;

    NSInteger numberOfPages() const { return _numberOfPages; }
    void setNumberOfPages(NSInteger pages);
    // Clamped to 0 ... numberOfPages - 1.
    NSInteger currentPage() const { return _currentPage; }
    void setCurrentPage(NSInteger page);
    bool hidesForSinglePage() const { return _hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    bool defersCurrentPageDisplay() const { return _defersCurrentPageDisplay; }
    void setDefersCurrentPageDisplay(bool defers) { _defersCurrentPageDisplay = defers; }
    void updateCurrentPageDisplay();
    // nil: white at 30 % and white.
    UIColor::Ptr pageIndicatorTintColor() const { return _pageIndicatorTintColor; }
    void setPageIndicatorTintColor(UIColor::Ptr color);
    UIColor::Ptr currentPageIndicatorTintColor() const { return _currentPageIndicatorTintColor; }
    void setCurrentPageIndicatorTintColor(UIColor::Ptr color);

    // The dots' extent for a number of pages: 16 n - 9 points wide, 37 high.
    CGSize sizeForNumberOfPages(NSInteger pages) const;
    // Where the dot of a page is drawn, in the bounds.
    CGRect rectForPageIndicator(NSInteger page) const;

    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize) const override { return sizeForNumberOfPages(_numberOfPages); }
    CGSize intrinsicContentSize() const override { return sizeForNumberOfPages(_numberOfPages); }
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

protected:
    bool claimsSingleTaps() const override { return true; }

private:
    NSInteger _numberOfPages = 0;
    NSInteger _currentPage = 0;
    NSInteger _displayedPage = 0;
    bool _hidesForSinglePage = false;
    bool _defersCurrentPageDisplay = false;
    UIColor::Ptr _pageIndicatorTintColor;
    UIColor::Ptr _currentPageIndicatorTintColor;
};
