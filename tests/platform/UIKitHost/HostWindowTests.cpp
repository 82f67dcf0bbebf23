/*
 * Opens a HostWindow on SDL's dummy driver and reads back the pixels it shows. The fixture puts a
 * red box on a white page at scale 2. The tests then call update, which reports whether anything
 * was shown anew, and compare copyShown with the expected colours, first at full size and then
 * scaled to the desktop. After a colour change the run loop must run before the next update.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cairo.h>

#include <cstdlib>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostWindow.h"
#include "support/Pixels.h"

// The desktop window on SDL's dummy video driver (no display): what it shows is the host's picture, one to one
// or scaled down to the driver's 1024 x 768 desktop, and an update copies only what changed.

namespace {

// Drops the alpha byte, so only the colours are compared.
uint32_t rgb(const std::shared_ptr<cairo_surface_t>& s, int x, int y) {
    return NimbravaTest::pixelAt(s.get(), size_t(x), size_t(y)).word() & 0xffffff;
}

class HostWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver during SDL_Init, so the variable has to be set first.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // 375 x 667 points become 750 x 1334 pixels, and the box covers pixels 200 to 400 across
        // and 400 to 600 down.
        UIScreen::mainScreen()->setScale(2);
        page = UIWindow::windowWithScreenBounds();
        page->setBackgroundColor(UIColor::whiteColor());
        page->makeKeyAndVisible();
        box = UIView::viewWithFrame(CGRectMake(100, 200, 100, 100));
        box->setBackgroundColor(UIColor::redColor());
        page->addSubview(box);
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
    void TearDown() override {
        page->setHidden(true);
        page.reset();
        UIScreen::mainScreen()->resetToDefaults();
        SDL_Quit();
        unsetenv("SDL_VIDEODRIVER");
    }
    UIWindow::Ptr page;
    UIView::Ptr box;
};

TEST_F(HostWindowTest, ShowsThePictureOneToOneAndCopiesOnlyWhatChanged) {
    HostWindow window;
    ASSERT_TRUE(window.open("test"));
    // At one to one the picture is 1334 pixels high and would not fit the 768 of the desktop.
    window.setFitsDesktop(false);
    EXPECT_FALSE(window.copyShown());
    ASSERT_TRUE(window.update());
    window.update();  // from now on composed straight into the window's pixels
    auto shown = window.copyShown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(cairo_image_surface_get_width(shown.get()), 750);
    EXPECT_EQ(cairo_image_surface_get_height(shown.get()), 1334);
    EXPECT_EQ(rgb(shown, 10, 10), 0xffffffu);
    EXPECT_EQ(rgb(shown, 300, 500), 0xff0000u);
    EXPECT_FALSE(window.update()) << "nothing changed";

    box->setBackgroundColor(UIColor::blueColor());
    NSRunLoop::mainRunLoop()->runUntilIdle();
    ASSERT_TRUE(window.update());
    // The box in pixels is 200,400 with sides of 200; the allowed area adds 4 on each side, giving
    // 196,396 and 208.
    for (const CGRect& r : window.compositor().damage())
        EXPECT_TRUE(CGRectContainsRect(CGRectMake(196, 396, 208, 208), r)) << "only the box";
    shown = window.copyShown();
    EXPECT_EQ(rgb(shown, 300, 500), 0x0000ffu);
    EXPECT_EQ(rgb(shown, 10, 10), 0xffffffu);
    // The whole of what it shows is the headless picture.
    auto headless = HostCompositor::composeAfresh();
    size_t differing = 0;
    for (int y = 0; y < 1334; ++y)
        for (int x = 0; x < 750; ++x) differing += rgb(shown, x, y) != rgb(headless, x, y);
    EXPECT_EQ(differing, 0u);
}

TEST_F(HostWindowTest, ScaledDownToTheDesktopItShowsTheSamePicture) {
    HostWindow window;
    ASSERT_TRUE(window.open("test"));
    ASSERT_TRUE(window.update());
    auto shown = window.copyShown();
    ASSERT_TRUE(shown);
    const int w = cairo_image_surface_get_width(shown.get()), h = cairo_image_surface_get_height(shown.get());
    EXPECT_LT(h, 768);
    EXPECT_NEAR(double(w) / h, 750.0 / 1334, 0.01);
    // Full-size pixel positions are multiplied by this to find the same spot in the smaller
    // picture; 300,500 is the centre of the box.
    const double f = w / 750.0;
    EXPECT_EQ(rgb(shown, int(300 * f), int(500 * f)), 0xff0000u);
    EXPECT_EQ(rgb(shown, 5, 5), 0xffffffu);

    box->setBackgroundColor(UIColor::blueColor());
    NSRunLoop::mainRunLoop()->runUntilIdle();
    ASSERT_TRUE(window.update());
    shown = window.copyShown();
    EXPECT_EQ(rgb(shown, int(300 * f), int(500 * f)), 0x0000ffu);
    // Full-size 150,500 is left of the box, which starts at 200, so it must stay white when the
    // box is repainted.
    EXPECT_EQ(rgb(shown, int(150 * f), int(500 * f)), 0xffffffu);
}

}  // namespace
