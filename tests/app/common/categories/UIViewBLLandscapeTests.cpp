/*
 * Takes a view to full screen landscape and back and checks what is remembered in between. Going
 * out moves the view from its parent to the key window and stores its frame, index and parent;
 * coming back uses these to restore it. The animated tests move the loop's clock by hand, so the
 * moment a completion block runs can be pinned down. Status bar and device orientation belong to
 * shared objects and are set back to portrait afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIView+BLLandscape.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class LandscapeTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    LandscapeTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        parent = UIView::viewWithFrame(CGRectMake(0, 50, 375, 400));
        window->addSubview(parent);
        // Five siblings are added first and the video goes in at index 2, in the middle of six.
        // Coming back at either end would therefore be noticed.
        for (int i = 0; i < 5; ++i) parent->addSubview(UIView::viewWithFrame(CGRectMake(0, 0, 10, 10)));
        video = UIView::viewWithFrame(CGRectMake(10, 100, 200, 120));
        parent->insertSubview(video, 2);
    }
    // The status bar orientation would outlive the test, so it is reset first; the clock then runs
    // on before the window goes.
    void TearDown() override {
        UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
        loop->advance(2);
        KeyWindowTest::TearDown();
    }
    UIView::Ptr parent, video;
};

TEST_F(LandscapeTest, FullScreenAndBackOnTheClock) {
    int extra = 0, landscapeDone = 0, portraitDone = 0;
    // The first block runs during the call itself, the second only when the animation has ended.
    // It has not run after 0.2 and has run after 0.4, so the duration lies between the two.
    BLLandscape::bl_landscapeAnimated(video, true, [&] { ++extra; }, [&] { ++landscapeDone; });
    // Status and status bar change as the animation starts.
    EXPECT_EQ(BLLandscape::viewStatus(video), 1);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(video->superview(), window);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(BLLandscape::frame_beforeFullScreen(video), CGRectMake(10, 100, 200, 120));
    EXPECT_EQ(BLLandscape::indexBeforeAnimation(video), 2);
    EXPECT_EQ(landscapeDone, 0);
    loop->advance(0.2);
    EXPECT_EQ(landscapeDone, 0);
    loop->advance(0.2);
    EXPECT_EQ(landscapeDone, 1);
    // The values a = 0, b = 1, c = -1 are a quarter turn. Under such a transform the frame is just
    // the enclosing box, so bounds and centre are compared instead: the 375 x 667 window gives
    // bounds of 667 x 375 and a centre of (187.5, 333.5).
    const CGAffineTransform t = video->transform();
    EXPECT_NEAR(t.a, 0, 1e-9);
    EXPECT_NEAR(t.b, 1, 1e-9);
    EXPECT_NEAR(t.c, -1, 1e-9);
    EXPECT_EQ(video->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(video->center(), CGPointMake(187.5, 333.5));
    EXPECT_EQ(video->layer()->presentationLayer()->bounds(), CGRectMake(0, 0, 667, 375));

    // A second request while full screen does nothing.
    BLLandscape::bl_landscapeAnimated(video, true, [&] { ++extra; }, nullptr);
    EXPECT_EQ(extra, 1);

    BLLandscape::bl_protraitAnimated(video, true, nullptr, [&] { ++portraitDone; });
    // As on the way out, status and status bar change at once, before the clock has moved.
    EXPECT_EQ(BLLandscape::viewStatus(video), 0);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    loop->advance(0.4);
    EXPECT_EQ(portraitDone, 1);
    EXPECT_EQ(video->superview(), parent);
    EXPECT_EQ(parent->subviews()[2], video);  // the third of six again
    EXPECT_EQ(video->frame(), CGRectMake(10, 100, 200, 120));
    EXPECT_TRUE(CGAffineTransformIsIdentity(video->transform()));

    // Portrait while portrait does nothing.
    BLLandscape::bl_protraitAnimated(video, false, nullptr, [&] { ++portraitDone; });
    EXPECT_EQ(portraitDone, 1);
}

// Without animation the completion block has run by the time the call returns, so the clock is not
// moved here.
TEST_F(LandscapeTest, WithoutAnimationAtOnce) {
    int done = 0;
    BLLandscape::bl_landscapeAnimated(video, false, nullptr, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(video->bounds(), CGRectMake(0, 0, 667, 375));
    BLLandscape::bl_protraitAnimated(video, false, nullptr, [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(video->superview(), parent);
}

TEST_F(LandscapeTest, AReleasedParentLeavesTheViewOutside) {
    BLLandscape::bl_landscapeAnimated(video, false, nullptr, nullptr);
    // Both owners have to let go: the window drops the parent as a subview and the test drops its
    // own pointer. The stored reference does not keep the parent alive, so it now yields nothing.
    parent->removeFromSuperview();
    parent.reset();
    EXPECT_FALSE(BLLandscape::parentViewBeforeFullScreenSubstitute(video)->anyObject());
    int done = 0;
    BLLandscape::bl_protraitAnimated(video, true, nullptr, [&] { ++done; });
    loop->advance(0.4);
    // With no parent to return to, the view still leaves the window, gets its old frame back and
    // reports completion.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(video->superview());
    EXPECT_EQ(video->frame(), CGRectMake(10, 100, 200, 120));
}

// Going full screen needs a key window to move into. Without one the call changes nothing, and the
// completion block is not called either, so a caller must not rely on it. The test is skipped when
// an earlier one has left a key window.
TEST(BLLandscape, WithoutAKeyWindowTheViewStaysWhereItIs) {
    auto parent = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    auto view = UIView::viewWithFrame(CGRectMake(10, 10, 20, 20));
    parent->addSubview(view);
    if (lvKeyWindow()) GTEST_SKIP() << "a key window is left from elsewhere";
    int done = 0;
    BLLandscape::bl_landscapeAnimated(view, false, nullptr, [&] { ++done; });
    EXPECT_EQ(view->superview(), parent);
    EXPECT_EQ(BLLandscape::viewStatus(view), 0);
    EXPECT_EQ(done, 0);
}

TEST(UIDeviceBLLandscape, ForcesTheDeviceOrientation) {
    UIDeviceBLLandscape::deviceMandatoryLandscapeWithNewOrientation(UIDeviceOrientationLandscapeLeft);
    EXPECT_EQ(UIDevice::currentDevice()->orientation(), UIDeviceOrientationLandscapeLeft);
    // The device and the application are shared, so both go back to portrait, and the loop runs
    // until idle to deliver what the changes have queued.
    UIDeviceBLLandscape::deviceMandatoryLandscapeWithNewOrientation(UIDeviceOrientationPortrait);
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

}  // namespace
