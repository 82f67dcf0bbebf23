/*
 * Two unrelated controls are tested on the fixture's window: a spinner whose rotation follows the
 * injected clock, and a progress bar checked by geometry and then by rendered pixels. Time moves
 * when a test calls advance, so each rotation read belongs to an exact moment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControlTestSupport.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIProgressView.h"

namespace {

class UIActivityIndicatorViewTest : public ControlTest::Fixture {};

TEST_F(UIActivityIndicatorViewTest, SpinsOnlyWhileAnimating) {
    auto spinner = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
    EXPECT_EQ(spinner->frame().size, CGSizeMake(37, 37));
    EXPECT_EQ(UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleGray)->frame().size,
              CGSizeMake(20, 20));
    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());  // hides while stopped
    EXPECT_FALSE(spinner->isAnimating());
    UIEventInjector::advance(0.3);
    EXPECT_EQ(spinner->presentedRotation(), 0);

    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    const double step = 2 * M_PI / 12;
    // One spoke a twelfth of a second; a whole turn a second.
    UIEventInjector::advance(0.04);
    // The rotation moves in whole spokes and drops the fraction. At 0.04 s, 0.04 * 12 = 0.48 gives
    // spoke 0; at 0.29 s, 3.48 gives spoke 3; at 1.29 s, 15.48 gives 15, which is spoke 3 again
    // after one full turn.
    EXPECT_NEAR(spinner->presentedRotation(), 0, 1e-6);
    UIEventInjector::advance(0.25);
    EXPECT_NEAR(spinner->presentedRotation(), 3 * step, 1e-6);
    UIEventInjector::advance(1);
    EXPECT_NEAR(spinner->presentedRotation(), 3 * step, 1e-6);

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    UIEventInjector::advance(0.5);
    EXPECT_EQ(spinner->presentedRotation(), 0);
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(UIActivityIndicatorViewTest, ProgressViewsFillTheirPart) {
    auto progress = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    progress->setFrame(CGRectMake(20, 100, 200, 2));
    progress->setProgressTintColor(UIColor::redColor());
    progress->setTrackTintColor(UIColor::blueColor());
    window->addSubview(progress);
    progress->setProgress(0.25);
    // The filled part is in the bar's own coordinates: 0.25 * 200 = 50. With the bar at x = 20 it
    // covers 20 to 70 in the window, so x = 40 samples the progress tint and x = 100 the track.
    EXPECT_EQ(progress->progressRect(), CGRectMake(0, 0, 50, 2));
    auto bitmap = window->snapshotBitmap();
    EXPECT_TRUE(pixel(bitmap, 40, 101).near({255, 255, 0, 0}));
    EXPECT_TRUE(pixel(bitmap, 100, 101).near({255, 0, 0, 255}));
    // Values above the range are clamped, so 3 reads back as 1.
    progress->setProgress(3);
    EXPECT_EQ(progress->progress(), 1);
    EXPECT_EQ(progress->intrinsicContentSize().height, 2);
}

}  // namespace
