/*
 * Checks a page control that draws a row of bars, the current one wider than the others. The page
 * count decides how many bars exist, and the current page decides which one is wide and how the
 * rest are placed. A followed scroll view stretches the bars while it moves, so the last tests
 * change its offset directly and compare bar frames. Tests share a control built with fixed sizes,
 * which keeps the arithmetic in whole points.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "common/controls/SAPageControl.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"

namespace {

SAPageControl::Ptr featurePageControl() {
    auto control = NSAlloc<SAPageControl>();
    // After the frame come the margin 6, the bar width 7, the current bar's width 16 and the bar
    // height 7. They are not scaled to the screen, unlike the defaults of the plain initialiser.
    control->initWithFrame(CGRectMake(0, 0, 375, 20), 6, 7, 16, 7);
    return control;
}

std::vector<CGRect> barFrames(const SAPageControl::Ptr& control) {
    std::vector<CGRect> frames;
    // Frames are copied out, so a list taken earlier keeps its values when the bars move later.
    for (const auto& bar : control->indicatorViews()) frames.push_back(bar->frame());
    return frames;
}

TEST(SAPageControl, DefaultsOfBothInitialisers) {
    auto plain = NSAlloc<SAPageControl>();
    plain->initWithFrame(CGRectMake(0, 0, 200, 30));
    EXPECT_EQ(plain->indicatorWidth(), lvAdaptedWidth(7));
    EXPECT_EQ(plain->currentIndicatorWidth(), lvAdaptedWidth(16));
    EXPECT_EQ(plain->indicatorHeight(), lvAdaptedWidth(7));
    EXPECT_EQ(plain->indicatorMargin(), lvAdaptedWidth(6));
    EXPECT_EQ(plain->currentPageIndicatorColor()->CGColor(), CGColor::rgb(1, 125 / 255.0, 65 / 255.0, 1));
    EXPECT_EQ(plain->pageIndicatorColor()->CGColor(), CGColor::rgb(1, 125 / 255.0, 65 / 255.0, 0.35));
    EXPECT_EQ(plain->numberOfPages(), 0);
    EXPECT_EQ(plain->contentView()->frame(), CGRectMake(0, 0, 200, 30));

    auto feature = featurePageControl();
    EXPECT_EQ(feature->currentPageIndicatorColor()->CGColor(), CGColor::rgb(70 / 255.0f, 178 / 255.0f, 1, 1));
    EXPECT_NEAR(feature->pageIndicatorColor()->CGColor().alpha, 0.35, 1e-9);
}

TEST(SAPageControl, ThreePagesMakeARow42PointsWide) {
    auto control = featurePageControl();
    control->setNumberOfPages(3);
    // Each bar starts after the previous one plus the margin: 0 + 16 + 6 = 22, then 22 + 7 + 6 =
    // 35. The row ends at 35 + 7 = 42.
    EXPECT_EQ(barFrames(control),
              (std::vector<CGRect>{{0, 0, 16, 7}, {22, 0, 7, 7}, {35, 0, 7, 7}}));
    EXPECT_EQ(control->contentView()->frame().size, CGSizeMake(42, 7));
    EXPECT_EQ(control->contentView()->center(), CGPointMake(187.5, 7));
    EXPECT_EQ(control->indicatorViews()[0]->layer()->cornerRadius(), 3.5);
    // This compares pointers, so the bar has to hold the very colour object that the control
    // returns.
    EXPECT_EQ(control->indicatorViews()[0]->backgroundColor(), control->currentPageIndicatorColor());
    EXPECT_EQ(control->indicatorViews()[1]->backgroundColor(), control->pageIndicatorColor());
}

TEST(SAPageControl, PageChangesMoveAndRecolourTheBars) {
    auto control = featurePageControl();
    control->setNumberOfPages(3);
    int events = 0;
    control->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++events; }, UIControlEventValueChanged);
    control->setCurrentPage(5, true);  // past the end: the last page
    EXPECT_EQ(control->currentPage(), 2);
    EXPECT_EQ(events, 1);
    // With the last bar wide, the others start at 0 and 13 and the wide one at 26. The total is
    // still 42.
    EXPECT_EQ(barFrames(control), (std::vector<CGRect>{{0, 0, 7, 7}, {13, 0, 7, 7}, {26, 0, 16, 7}}));
    EXPECT_EQ(control->indicatorViews()[2]->backgroundColor(), control->currentPageIndicatorColor());
    control->setCurrentPage(2, true);  // unchanged: no action
    EXPECT_EQ(events, 1);
    control->setCurrentPage(0);  // without the event
    EXPECT_EQ(events, 1);
    EXPECT_EQ(control->currentPage(), 0);
}

TEST(SAPageControl, FewerPagesRemoveTheBars) {
    auto control = featurePageControl();
    control->setNumberOfPages(3);
    // The copied list keeps the bars alive after the control drops them, so their missing
    // superview can be checked.
    auto bars = control->indicatorViews();
    control->setNumberOfPages(0);
    EXPECT_TRUE(control->indicatorViews().empty());
    for (const auto& bar : bars) EXPECT_FALSE(bar->superview());
    // The row width is pages × (7 + 6) + 16 - (7 + 6): 42 for three pages, and 3 for none.
    EXPECT_EQ(control->contentView()->frame().size.width, 16 - (7 + 6));
    control->setNumberOfPages(-2);  // counts as 0: unchanged
    EXPECT_EQ(control->numberOfPages(), 0);
    EXPECT_EQ(control->contentView()->frame().size.width, 16 - (7 + 6));
}

TEST(SAPageControl, DraggingTheFollowedScrollViewStretchesTheBars) {
    auto control = featurePageControl();
    control->setNumberOfPages(3);
    auto scrollView = NSAlloc<UIScrollView>();
    scrollView->initWithFrame(CGRectMake(0, 0, 300, 500));
    // Three pages of 300 points each match the three bars.
    scrollView->setContentSize(CGSizeMake(900, 500));

    // Not followed yet: nothing moves.
    scrollView->setContentOffset(CGPointMake(60, 0));
    EXPECT_EQ(barFrames(control)[1], CGRectMake(22, 0, 7, 7));
    // The offset goes back to zero before the view is followed, so the drag starts from the first
    // page.
    scrollView->setContentOffset(CGPointZero);

    control->setScrollView(scrollView);
    // A fifth of a page forwards: the next bar grows leftwards and the current one shrinks by 13 / 5.
    scrollView->setContentOffset(CGPointMake(60, 0));
    auto frames = barFrames(control);
    // 60 / 300 of 13 points is 2.6. The next bar runs from 19.4 to 29, so its right edge stays
    // put, and the current bar ends at 13.4, which keeps the gap of 6.
    EXPECT_NEAR(frames[1].origin.x, 22 - 2.6, 1e-9);
    EXPECT_NEAR(frames[1].size.width, 7 + 2.6, 1e-9);
    EXPECT_NEAR(frames[0].size.width, 16 - 2.6, 1e-9);
    // Half of that back: the current bar grows again and the next shrinks from the left.
    scrollView->setContentOffset(CGPointMake(30, 0));
    frames = barFrames(control);
    // At 30 / 300 the change is 1.3, half as much, so the stretch shrinks when the drag turns
    // back.
    EXPECT_NEAR(frames[0].size.width, 16 - 1.3, 1e-9);
    EXPECT_NEAR(frames[1].size.width, 7 + 1.3, 1e-9);
    EXPECT_NEAR(frames[1].origin.x, 22 - 1.3, 1e-9);
    // Past the last page: nothing happens.
    scrollView->setContentOffset(CGPointMake(700, 0));
    // The last page begins at 600, so 700 is beyond the end.
    EXPECT_EQ(barFrames(control)[2], CGRectMake(35, 0, 7, 7));

    // Another scroll view replaces the first; the first no longer moves the bars.
    auto other = NSAlloc<UIScrollView>();
    other->initWithFrame(CGRectMake(0, 0, 300, 500));
    control->setScrollView(other);
    // The frames are taken after the swap, so a difference can come only from the old view's
    // scrolling.
    const auto before = barFrames(control);
    scrollView->setContentOffset(CGPointMake(30, 0));
    EXPECT_EQ(barFrames(control), before);
}

TEST(SAPageControl, AReleasedControlStopsObserving) {
    auto scrollView = NSAlloc<UIScrollView>();
    scrollView->initWithFrame(CGRectMake(0, 0, 300, 500));
    scrollView->setContentSize(CGSizeMake(900, 500));
    {
        // The inner scope drops the test's reference to the control while the scroll view lives
        // on.
        auto control = featurePageControl();
        control->setNumberOfPages(3);
        control->setScrollView(scrollView);
    }
    scrollView->setContentOffset(CGPointMake(60, 0));  // must not reach the released control
    // The offset itself is the visible result; the main point is that the change above completes
    // without calling into the destroyed control.
    EXPECT_EQ(scrollView->contentOffset().x, 60);
}

}  // namespace
