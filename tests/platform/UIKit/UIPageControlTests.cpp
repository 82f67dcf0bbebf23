/*
 * Drives a five-page control in a window with injected taps and checks the page changes it
 * reports, the clamping of its current page and the pixels it paints. Each step starts from the
 * page and colours the previous one left behind, so their order matters.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "UIKit/UIPageControl.h"

namespace {

class UIPageControlTest : public ControlTest::Fixture {};

TEST_F(UIPageControlTest, TapsOnEitherHalfTurnThePage) {
    auto control = UIPageControl::pageControlWithFrame(CGRectMake(50, 100, 200, 37));
    control->setNumberOfPages(5);
    control->setCurrentPage(2);
    // Five dots of 7 points and four gaps of 9 make 5 · 7 + 4 · 9 = 71. The row is centred, so the
    // first dot starts at (64.5, 15).
    EXPECT_EQ(control->sizeForNumberOfPages(5), CGSizeMake(71, 37));
    EXPECT_EQ(control->rectForPageIndicator(0), CGRectMake((200 - 71) / 2.0, 15, 7, 7));
    window->addSubview(control);
    std::vector<NSInteger> pages;
    control->addTarget(nullptr, [&](const UIControl::Ptr& c, UIEvent*) {
        pages.push_back(std::static_pointer_cast<UIPageControl>(c)->currentPage());
    }, UIControlEventValueChanged);

    // The control spans window x 50 to 250 with its middle at 150, so 60 goes back a page and 240
    // goes on.
    input->tap({60, 118});  // left half
    UIEventInjector::advance(1);
    input->tap({240, 118});  // right half
    UIEventInjector::advance(1);
    input->tap({240, 118});
    UIEventInjector::advance(1);
    input->tap({240, 118});
    UIEventInjector::advance(1);
    input->tap({240, 118});  // already on the last page
    // Five taps give four entries: the one on the last page sends no event.
    EXPECT_EQ(pages, (std::vector<NSInteger>{1, 2, 3, 4}));

    control->setCurrentPage(9);
    EXPECT_EQ(control->currentPage(), 4);
    // The current dot is drawn in its colour.
    control->setCurrentPageIndicatorTintColor(UIColor::redColor());
    control->setPageIndicatorTintColor(UIColor::blueColor());
    auto bitmap = window->snapshotBitmap();
    CGRect last = control->rectForPageIndicator(4), first = control->rectForPageIndicator(0);
    EXPECT_TRUE(pixel(bitmap, 50 + CGRectGetMidX(last), 100 + CGRectGetMidY(last)).near({255, 255, 0, 0}));
    EXPECT_TRUE(pixel(bitmap, 50 + CGRectGetMidX(first), 100 + CGRectGetMidY(first)).near({255, 0, 0, 255}));
    // One page hides when asked.
    control->setNumberOfPages(1);
    control->setHidesForSinglePage(true);
    bitmap = window->snapshotBitmap();
    EXPECT_TRUE(pixel(bitmap, 50 + CGRectGetMidX(first), 100 + CGRectGetMidY(first)).near({255, 255, 255, 255}));
}

}  // namespace
