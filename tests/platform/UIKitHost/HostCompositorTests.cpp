/*
 * Composes the visible windows of the screen into one cairo surface and checks its pixels, its
 * size and the damage reported. One test takes a single compositor through a sequence in which
 * each step builds on the state left by the one before: first frame, nothing new, a colour change,
 * a hidden window and a turned screen. update returns whether there was something to compose, and
 * damage and sizeChanged then describe that update.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostCompositor.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

// Drops the alpha byte, so colours compare as 0xRRGGBB.
uint32_t pixel(const HostCompositor& c, int x, int y) {
    return NimbravaTest::pixelAt(c.surface(), size_t(x), size_t(y)).word() & 0xffffff;
}

// An empty list gives false, so an update that reports no damage at all cannot pass as one with
// small damage.
bool within(const std::vector<CGRect>& rects, CGRect outer) {
    for (auto& r : rects)
        if (!CGRectContainsRect(outer, r)) return false;
    return !rects.empty();
}

TEST(HostCompositor, ShowsEveryVisibleWindowAndRecomposesOnlyWhatChanged) {
    auto screen = UIScreen::mainScreen();
    // At scale 1 window frames, damage rectangles and pixel positions share the same numbers.
    screen->setScale(1);
    auto page = UIWindow::windowWithScreenBounds();
    page->setBackgroundColor(UIColor::whiteColor());
    page->makeKeyAndVisible();
    auto overlay = NSAlloc<UIWindow>();
    overlay->initWithFrame(CGRectMake(10, 20, 50, 40));
    overlay->setWindowLevel(UIWindowLevelAlert);
    overlay->setBackgroundColor(UIColor::redColor());
    overlay->setHidden(false);
    NSRunLoop::mainRunLoop()->runUntilIdle();

    HostCompositor compositor;
    ASSERT_TRUE(compositor.update());
    EXPECT_TRUE(compositor.sizeChanged());
    EXPECT_EQ(compositor.pixelWidth(), 375u);
    EXPECT_EQ(compositor.pixelHeight(), 667u);
    EXPECT_EQ(pixel(compositor, 5, 5), 0xffffffu);
    // The overlay covers x 10 to 60 and y 20 to 60, so 15,25 is inside it and 61,61 is just past
    // its far corner.
    EXPECT_EQ(pixel(compositor, 15, 25), 0xff0000u);  // the alert level is in front
    EXPECT_EQ(pixel(compositor, 61, 61), 0xffffffu);
    EXPECT_FALSE(compositor.update());  // nothing changed

    overlay->setBackgroundColor(UIColor::blueColor());
    NSRunLoop::mainRunLoop()->runUntilIdle();
    ASSERT_TRUE(compositor.update());
    EXPECT_FALSE(compositor.sizeChanged());
    EXPECT_TRUE(within(compositor.damage(), CGRectMake(10, 20, 50, 40)));
    EXPECT_EQ(pixel(compositor, 15, 25), 0x0000ffu);
    cairo_surface_write_to_png(compositor.surface(), NimbravaTest::artifactPath("host-compositor-windows.png").c_str());

    overlay->setHidden(true);  // what shows changed: everything again
    // No run loop turn comes first: hiding a window must be noticed by update itself.
    ASSERT_TRUE(compositor.update());
    EXPECT_EQ(compositor.damage().size(), 1u);
    EXPECT_EQ(pixel(compositor, 15, 25), 0xffffffu);

    screen->setInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    ASSERT_TRUE(compositor.update());
    EXPECT_TRUE(compositor.sizeChanged());
    // The pixel at x 660 lies beyond the portrait width of 375, so it is white only if the page
    // has grown with the turned screen.
    EXPECT_EQ(compositor.pixelWidth(), 667u);
    EXPECT_EQ(pixel(compositor, 660, 5), 0xffffffu);  // the page followed the screen
    // The main screen is shared by the whole process, so its scale and orientation must not reach
    // later tests.
    screen->resetToDefaults();
}

}  // namespace
