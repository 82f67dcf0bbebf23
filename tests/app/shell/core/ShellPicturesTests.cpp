/*
 * Renders the shell's roots to PNG files and samples the picture to prove that something is drawn
 * where it should be. Each test switches the root and saves the picture, which also lets the clock
 * and the layout catch up, and then counts samples in rectangles given in points. The limits are
 * far below a full rectangle, so they tell a drawn page from a blank one and do not compare exact
 * pictures.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITabBar.h"
#include "app/shell/core/ShellTestSupport.h"
#include "account/SALoginViewController.h"
#include "mine/SANewFeatureViewController.h"
#include "shell/SAADViewController.h"
#include "shell/SATabBarController.h"
#include "shell/UIWindow+Extension.h"
#include "support/Pixels.h"

namespace {

// The roots as a person sees them, saved under artifacts/ and checked for what they must show.
class ShellPicturesTest : public ShellTest::ShellTest {
protected:
    // The assertion leaves only this helper; a test whose picture can't be written is marked
    // failed but goes on to its counts.
    void save(const std::string& name) {
        loop->advance(1);
        window->layoutIfNeeded();
        ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name)));
    }
    // Pixels of the window's picture in a rectangle (points) that the test counts.
    template <class Counts> size_t pixelsIn(CGRect rect, Counts counts) {
        // Renders again, so the count shows the window as it is now and not as it was last saved.
        window->render();
        const auto& renderer = *window->renderer();
        size_t found = 0;
        // Steps by points, not pixels, so the count does not depend on the scale: 175 by 175
        // points give 30625 samples. At scale 2 the point (100, 150) reads the pixel (200, 300).
        for (CGFloat y = rect.origin.y; y < CGRectGetMaxY(rect); y += 1)
            for (CGFloat x = rect.origin.x; x < CGRectGetMaxX(rect); x += 1)
                found += counts(NimbravaTest::pixelAt(renderer, size_t(x * renderer.scale()), size_t(y * renderer.scale())));
        return found;
    }
    // Not near white.
    size_t inkIn(CGRect rect) {
        // One channel below 230 is enough, so a pale tint counts as ink too.
        return pixelsIn(rect, [](const auto& p) { return p.r < 230 || p.g < 230 || p.b < 230; });
    }
    // As dark as a title's words.
    size_t darkIn(CGRect rect) {
        // All three channels must be low, so a strong colour such as pure red does not count.
        return pixelsIn(rect, [](const auto& p) { return p.r < 100 && p.g < 100 && p.b < 100; });
    }
};

TEST_F(ShellPicturesTest, TheGuidePages) {
    UIWindowExtension::switchRootViewController(window);
    auto guide = std::dynamic_pointer_cast<SANewFeatureViewController>(window->rootViewController());
    ASSERT_TRUE(guide);
    CGFloat width = guide->view()->bounds().size.width;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        guide->guideScrollview()->setContentOffset(CGPointMake(page * width, 0));
        save("shell-guide-" + std::to_string(page + 1) + ".png");
        EXPECT_GT(inkIn(CGRectMake(100, 150, 175, 175)), 1000u) << "the guide picture";
        EXPECT_GT(darkIn(CGRectMake(20, 350, 335, 50)), 200u) << "the page's title under its picture";
    }
    // The start button's title on the last page is the text, never the key.
    EXPECT_EQ(guide->startButton()->titleLabel()->text(), NSLocalizedString("Login_Experience_Now", ""));
    // NSLocalizedString returns the key when a text is missing, and the check above would then
    // pass with the key on both sides.
    EXPECT_NE(guide->startButton()->titleLabel()->text(), "Login_Experience_Now");
}

TEST_F(ShellPicturesTest, TheLoginRootAndTheTabBar) {
    markInstalled();
    UIWindowExtension::switchRootViewController(window);
    save("shell-login-root.png");
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(window->rootViewController());
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(std::dynamic_pointer_cast<SALoginViewController>(navigation->viewControllers().front()));
    EXPECT_GT(inkIn(CGRectMake(0, 20, 375, 600)), 500u) << "the login page shows";

    storeSession();
    // The same call as before; only the stored session turns the login page into the tab bar.
    UIWindowExtension::switchRootViewController(window);
    auto tabs = std::dynamic_pointer_cast<SATabBarController>(window->rootViewController());
    ASSERT_TRUE(tabs);
    save("shell-tab-bar.png");
    CGRect bar = tabs->tabBar()->frame();
    EXPECT_GT(inkIn(CGRectMake(0, bar.origin.y + 2, bar.size.width, 45)), 200u) << "the three tabs' icons and titles";
}

TEST_F(ShellPicturesTest, TheSplashPage) {
    markInstalled();
    NSUserDefaults::standardUserDefaults()->setObject("none", "adShowLevelNimbrava");
    UIWindowExtension::switchADRootViewController(window);
    ASSERT_TRUE(std::dynamic_pointer_cast<SAADViewController>(window->rootViewController()));
    save("shell-splash.png");
    // Until a source shows an advertisement the page is the launch screen's white, over the whole screen.
    auto page = window->rootViewController()->view();
    EXPECT_TRUE(CGRectEqualToRect(page->frame(), window->bounds()));
    // Zero allows no exception: a single sample darker than near white fails.
    EXPECT_EQ(inkIn(CGRectMake(0, 100, 375, 400)), 0u) << "nothing of another root shows through";
    // Moves the clock by the page's own timeout, so that what waits for it comes due while the
    // test still runs.
    loop->advance(SAADViewController::timeOutDelay);
}

}  // namespace
