/*
 * Checks the text-only HUD: where it goes, how long it stays and what happens when a second text
 * arrives. Each test shows a text, takes the HUD from currentHUD and moves the manual clock to
 * just before and just after the expected end. The HUD pointer is kept by the test, so its
 * superview can still be checked once currentHUD is empty.
 */
#include <gtest/gtest.h>

#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "common/STProgressHUD.h"
#include "support/RunLoopTest.h"

namespace {

class STProgressHUDText : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        window->initWithFrame(CGRectMake(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // 30 s is well past the longest display time used here, 3.5 s, so no HUD is left waiting
        // on the clock when the window goes away.
        loop->advance(30);
        window->setHidden(true);
        UIApplication::sharedApplication()->resetForTesting();
        RunLoopTest::TearDown();
    }
    std::shared_ptr<UIWindow> window = NSAlloc<UIWindow>();
};

TEST_F(STProgressHUDText, ShowsTheTextOverTheWindowAndBlocksTouches) {
    STProgressHUD::saas_otherShowErrorWithStatus("Network unavailable");
    auto hud = STProgressHUD::currentHUD();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_EQ(hud->frame(), window->bounds());
    EXPECT_EQ(hud->mode(), MBProgressHUDModeText);
    EXPECT_EQ(hud->label()->text(), "Network unavailable");
    EXPECT_FALSE(hud->indicator());
    EXPECT_TRUE(hud->isUserInteractionEnabled());
    // The point is near a corner, far from the centred text, so a hit on the HUD shows that its
    // whole area takes touches.
    auto touched = window->hitTest(CGPointMake(10, 10), nullptr);
    ASSERT_TRUE(touched);
    EXPECT_TRUE(touched == hud || touched->isDescendantOfView(hud));
}

TEST_F(STProgressHUDText, StaysLongerForLongerTextsAndAtLeastTwoSeconds) {
    // The cases fit 0.06 s per character plus 0.5 s, and at least 2 s: 25 characters give 2.0 and
    // 50 give 3.5. The Chinese text has 10 characters but 30 UTF-8 bytes; counting bytes would
    // give 2.3 instead of 2.
    struct Case {
        std::string text;
        double seconds;
    } cases[] = {{"x", 2}, {"", 2}, {std::string(25, 'a'), 2}, {std::string(50, 'a'), 3.5}, {"网络异常，请稍后重试", 2}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(STProgressHUD::displayDurationForString(c.text), c.seconds) << c.text;

    STProgressHUD::saas_otherShowErrorWithStatus("x");
    auto shortText = STProgressHUD::currentHUD();
    loop->advance(1.9);
    EXPECT_EQ(shortText->superview(), window);
    loop->advance(0.5);  // 2 s, then the hiding animation
    EXPECT_FALSE(shortText->superview());
    EXPECT_FALSE(STProgressHUD::currentHUD());

    STProgressHUD::saas_otherShowErrorWithStatus(std::string(50, 'a'));
    auto longText = STProgressHUD::currentHUD();
    // 3.4 s is just short of the 3.5 s for 50 characters; the next 0.5 s covers the rest and the
    // hiding animation.
    loop->advance(3.4);
    EXPECT_EQ(longText->superview(), window);
    loop->advance(0.5);
    EXPECT_FALSE(longText->superview());
}

TEST_F(STProgressHUDText, ANewTextReplacesTheOneShowing) {
    STProgressHUD::saas_otherShowErrorWithStatus("first");
    auto first = STProgressHUD::currentHUD();
    loop->advance(1);
    STProgressHUD::saas_otherShowErrorWithStatus("second");
    auto second = STProgressHUD::currentHUD();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The clock has not moved since the second text, so the first HUD must go at once, without
    // fading.
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->label()->text(), "second");
    size_t shown = 0;
    for (auto& view : window->subviews()) shown += std::dynamic_pointer_cast<MBProgressHUD>(view) ? 1 : 0;
    EXPECT_EQ(shown, 1u);
    // The clock is now at 2.5 s for the first text, past its 2 s, but at 1.5 s for the second. A
    // timer left over from the first must not hide the second.
    loop->advance(1.5);  // the first's time would be over now; the second's is not
    EXPECT_EQ(second->superview(), window);
}

// Runs without the fixture, so there is no window to show the text on, and the call must leave no
// current HUD.
TEST(STProgressHUD, NothingWithoutAWindow) {
    UIApplication::sharedApplication()->resetForTesting();
    STProgressHUD::saas_otherShowErrorWithStatus("nowhere");
    EXPECT_FALSE(STProgressHUD::currentHUD());
}

}  // namespace
