/*
 * Checks the short text message that SAToastHud shows on the application delegate's window through
 * an MBProgressHUD. One shared instance holds the current hud; showing a new message takes the
 * previous one away at once and starts a fresh 1.5 s stay. That instance outlives the single test,
 * so the fixture lets running timers end and clears the held hud before the window goes. Time is
 * moved by hand with the run loop, which makes the moments of hiding exact.
 */
#include <gtest/gtest.h>

#include "MBProgressHUD/MBProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "common/hud/SAToastHud.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/KeyWindowTest.h"

namespace {

class SAToastHudTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The toast is given no window and looks for the delegate's, so the fixture's window has to be
    // that one.
    SAToastHudTest() { delegateWindow = true; }
    void TearDown() override {
        // Longer than the 1.5 s stay plus the fade, so a toast left by the test is finished before
        // its window is torn down.
        loop->advance(3);
        SAToastHud::shareInstance()->setHud(nullptr);
        UIApplication::sharedApplication()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    size_t hudsOnWindow() const {
        size_t count = 0;
        for (const auto& view : window->subviews()) count += std::dynamic_pointer_cast<MBProgressHUD>(view) ? 1 : 0;
        return count;
    }
};

TEST_F(SAToastHudTest, OneInstanceForTheProcess) {
    EXPECT_EQ(SAToastHud::shareInstance(), SAToastHud::shareInstance());
}

TEST_F(SAToastHudTest, ShowsTheTextAboveTheCentreOfTheDelegatesWindow) {
    auto toast = SAToastHud::shareInstance();
    toast->showMessageWithHud("Saved to the album");
    auto hud = toast->hud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_EQ(hud->mode(), MBProgressHUDModeText);
    EXPECT_EQ(hud->label()->text(), "Saved to the album");
    EXPECT_DOUBLE_EQ(hud->label()->font()->pointSize(), 15);
    EXPECT_EQ(hud->label()->numberOfLines(), 0);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    hud->label()->textColor()->getRed(&r, &g, &b, &a);
    // No component exceeds 1 here, so a sum of 4 means opaque white.
    EXPECT_EQ(r + g + b + a, 4);
    EXPECT_EQ(hud->bezelView()->style(), MBProgressHUDBackgroundStyleSolidColor);
    hud->bezelView()->color()->getRed(&r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(r + g + b, 0);
    EXPECT_NEAR(a, 0.65, 1e-9);
    EXPECT_DOUBLE_EQ(hud->bezelView()->layer()->cornerRadius(), 10);
    EXPECT_TRUE(hud->bezelView()->clipsToBounds());
    EXPECT_TRUE(hud->removeFromSuperViewOnHide());
    // The bezel gets its frame from layout, so this has to run before the frame is read.
    window->layoutIfNeeded();
    CGRect bezel = hud->bezelView()->frame();
    EXPECT_NEAR(CGRectGetMidX(bezel), 187.5, 0.5);
    // The window's centre is (187.5, 333.5) and the bezel sits 40 points above it, at 293.5. Half
    // a point is allowed for rounding to pixels.
    EXPECT_NEAR(CGRectGetMidY(bezel), 333.5 - 40, 0.5);

    loop->advance(0.4);  // shown (the package fades it in)
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAToastHud-375x667.png")));
}

TEST_F(SAToastHudTest, HidesByItselfAfterOneAndAHalfSeconds) {
    auto toast = SAToastHud::shareInstance();
    toast->showMessageWithHud("Done");
    auto hud = toast->hud();
    loop->advance(1.49);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_FALSE(hud->hasFinished());
    // Now at 1.51 s. The hud counts as finished as soon as hiding starts, while its view stays in
    // the window until the fade ends.
    loop->advance(0.02);
    EXPECT_TRUE(hud->hasFinished());  // hiding, animated
    loop->advance(0.5);
    EXPECT_FALSE(hud->superview());
    EXPECT_EQ(hudsOnWindow(), 0u);
}

TEST_F(SAToastHudTest, ANewToastReplacesTheShowingOneAtOnce) {
    auto toast = SAToastHud::shareInstance();
    toast->showMessageWithHud("first");
    auto first = toast->hud();
    // The first toast would hide at 1.5 s. The second starts at 1 s and so should last until 2.5
    // s.
    loop->advance(1);
    toast->showMessageWithHud("second");
    auto second = toast->hud();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->superview());  // gone without animation
    EXPECT_EQ(hudsOnWindow(), 1u);
    EXPECT_EQ(second->label()->text(), "second");
    loop->advance(1.4);  // past the first's time: the second keeps its full 1.5 s
    EXPECT_EQ(second->superview(), window);
    EXPECT_FALSE(second->hasFinished());
    // Reaches 2.6 s, just past the second toast's end, and adds 0.5 s for the fade.
    loop->advance(0.2 + 0.5);
    EXPECT_FALSE(second->superview());
}

TEST_F(SAToastHudTest, ALongTextWrapsOntoSeveralLines) {
    auto toast = SAToastHud::shareInstance();
    toast->showMessageWithHud("The device is offline. Check its power and network cable, then try again in a minute.");
    auto hud = toast->hud();
    window->layoutIfNeeded();
    CGFloat lineHeight = hud->label()->font()->lineHeight();
    // More than one and a half line heights can only be reached with at least two lines.
    EXPECT_GT(hud->label()->frame().size.height, 1.5 * lineHeight);
    EXPECT_LE(hud->bezelView()->frame().size.width, 375);
}

}  // namespace
