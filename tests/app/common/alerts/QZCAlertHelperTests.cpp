/*
 * Measures how long toasts stay on screen, how they stack or replace each other, and how spinners,
 * tips and two-button alerts come and go. Time moves only when a test advances the run loop, so
 * lifetimes can be compared exactly. Toasts made through the main-thread call are posted first and
 * need a turn of the loop before they exist. Helper methods collect the progress views directly
 * under a given view, and the expectations are counts of these.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MBProgressHUD/MBProgressHUD.h"
#include "OverlayTestSupport.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/hud/SATipsProgressHud.h"

namespace {

class ToastTest : public NimbravaTest::OverlayTest {
protected:
    // hideHUDForView() removes one view per call and returns false when none is left, so the loop
    // empties the window. Passing false skips the fade, and this happens before the base class
    // takes its own state down.
    void TearDown() override {
        while (MBProgressHUD::hideHUDForView(window, false)) {
        }
        OverlayTest::TearDown();
    }
    // Looks at direct subviews, in their stacking order. A spinner inside a panel is therefore not
    // found through the window.
    std::vector<MBProgressHUD::Ptr> huds(const UIView::Ptr& view) const {
        std::vector<MBProgressHUD::Ptr> found;
        for (auto& subview : view->subviews())
            if (auto hud = std::dynamic_pointer_cast<MBProgressHUD>(subview)) found.push_back(hud);
        return found;
    }
    // Seconds the toast made by `show` stays on the window.
    double staysFor(const std::function<void()>& show) {
        // The loop runs until idle first, since a posted toast does not exist yet when show()
        // returns. Time then moves in steps of 0.01 s for at most 10 s, and the result is rounded
        // to those steps to drop floating-point drift. No toast gives -1.
        show();
        loop->runUntilIdle();
        auto shown = huds(window);
        EXPECT_EQ(shown.size(), 1u);
        if (shown.empty()) return -1;
        auto hud = shown.back();
        double start = elapsed();
        while (hud->superview() && elapsed() - start < 10) loop->advance(0.01);
        return std::round((elapsed() - start) * 100) / 100;
    }
    QZCAlertHelper::Ptr helper = QZCAlertHelper::shareAlertHelper();
};

// The rows fit a time of bytes / 20 kept between 1 and 3 s: 40 bytes give 2, and 100 bytes give 3
// instead of 5. The main-thread form uses a flat 1.5 s below 20 bytes, so 19 bytes stay longer
// than 20. Bytes count, not characters: seven Chinese characters are 21 bytes, 21 / 20 = 1.05.
TEST_F(ToastTest, TheToastTimeFollowsTheTextsBytes) {
    struct Case {
        std::string text;
        double keyWindow, mainThread;
    };
    const std::vector<Case> cases = {
        {std::string(10, 'a'), 1, 1.5},
        {std::string(19, 'a'), 1, 1.5},
        {std::string(20, 'a'), 1, 1},
        {std::string(40, 'a'), 2, 2},
        {"设备已经离线", 1, 1.5},       // 18 bytes
        {"设备已经离线了", 1.05, 1.05},  // 21 bytes
        {std::string(100, 'a'), 3, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(QZCAlertHelper::toastDuration(c.text), c.keyWindow);
        EXPECT_DOUBLE_EQ(QZCAlertHelper::mainThreadToastDuration(c.text), c.mainThread);
        EXPECT_DOUBLE_EQ(staysFor([&] { helper->alertToastWithKeyWindowWithMessage(c.text); }), c.keyWindow);
        EXPECT_DOUBLE_EQ(staysFor([&] { helper->alertToastMainThreadOnWindow(c.text); }), c.mainThread);
    }
    // Empty text lasts 0 s even with 5.0 passed, so the toast is gone at the first step of 0.01.
    EXPECT_DOUBLE_EQ(staysFor([&] { helper->alertToastWithMessage("", 5.0); }), 0.01);  // no lower bound
}

TEST_F(ToastTest, ATaggedToastReplacesTheOneBeforeAndUntaggedOnesStack) {
    helper->alertToastWithKeyWindowWithMessage("First");
    helper->alertToastWithKeyWindowWithMessage("Second");
    auto shown = huds(window);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->label()->text(), "Second");
    EXPECT_EQ(shown[0]->tag(), QZCAlertHelper::toastTag);
    EXPECT_EQ(shown[0]->mode(), MBProgressHUDModeText);
    EXPECT_EQ(shown[0]->animationType(), MBProgressHUDAnimationZoomOut);
    EXPECT_DOUBLE_EQ(shown[0]->margin(), 10);

    helper->alertToastMainThreadOnWindow("One");
    helper->alertToastMainThreadOnWindow("Two");
    // The count is still the one tagged toast; running the loop adds both untagged ones, 1 + 2 =
    // 3. The short texts last 1 and 1.5 s, so 3 s clears them all.
    EXPECT_EQ(huds(window).size(), 1u);  // posted, not yet made
    loop->runUntilIdle();
    EXPECT_EQ(huds(window).size(), 3u);
    loop->advance(3);
    EXPECT_TRUE(huds(window).empty());
}

TEST_F(ToastTest, SpinnersInViewsAreReusedAndFoundFromTheWindow) {
    auto panel = UIView::viewWithFrame(CGRectMake(20, 100, 300, 200));
    window->addSubview(panel);
    // The second call finds the spinner of the first in the same panel and brings no new one.
    helper->alertToastWithController(panel);
    helper->alertToastWithController(panel);
    auto spinners = huds(panel);
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_EQ(spinners[0]->mode(), MBProgressHUDModeIndeterminate);
    EXPECT_EQ(panel->subviews().back(), spinners[0]);
    loop->advance(5);
    EXPECT_TRUE(spinners[0]->superview());  // no automatic hiding

    // The search descends into subviews, because this spinner hangs in the panel and not in the
    // window itself.
    helper->alertHidenToastOnWindow();  // found inside the panel
    EXPECT_FALSE(spinners[0]->superview());
    helper->alertHidenToastOnWindow();  // nothing tagged: nothing happens
    EXPECT_EQ(window->subviews().back(), panel);

    helper->alertToastOnWindowWithText("Loading", 2);
    auto loading = huds(window);
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_EQ(loading[0]->label()->text(), "Loading");
    loop->advance(2.01);
    EXPECT_FALSE(loading[0]->superview());
}

TEST_F(ToastTest, OnlyOneHelperExists) {
    EXPECT_EQ(QZCAlertHelper::shareAlertHelper(), helper);
    // alloc() returns null, which leaves the shared accessor as the way to the one instance.
    EXPECT_FALSE(QZCAlertHelper::alloc());
}

TEST_F(ToastTest, TheTwoButtonAlertRunsItsActionsWhileTheTargetLives) {
    std::vector<std::string> ran;
    auto target = root;
    // A title of std::nullopt leaves its button out, so this alert has one action although both
    // blocks are given.
    helper->alertControllerWithTitle("Update now?", target, [&] { ran.push_back("select"); },
                                     [&] { ran.push_back("cancel"); }, std::string("Update"), std::nullopt, 7);
    loop->advance(1);
    auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    UIEventInjector(window).tap(UIViewFinder::viewWithText(window, "Update", true));
    loop->advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"select"}));

    auto other = NSNew<NSObject>();  // not a page: the window's root presents
    helper->alertControllerWithTitle("T", other, [&] { ran.push_back("select2"); }, nullptr, std::nullopt,
                                     std::string("Close"), 0);
    loop->advance(1);
    ASSERT_TRUE(root->presentedViewController());
    // The test lets go of the target while the alert is still up. "Close" has a null block, so the
    // tap has nothing to run and the list keeps its one entry from the first alert.
    other.reset();
    UIEventInjector(window).tap(UIViewFinder::viewWithText(window, "Close", true));
    loop->advance(1);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(ToastTest, ASecondTipHidesTheFirst) {
    SATipsProgressHud::showHUDWithTips("Signed out");
    loop->advance(0.5);
    SATipsProgressHud::showHUDWithTips("Sign in again");
    // The first tip has gone 0.4 s after the second was asked for, well before its own time would
    // be up.
    loop->advance(0.4);
    auto tips = huds(window);
    ASSERT_EQ(tips.size(), 1u);
    auto tip = tips[0];
    EXPECT_EQ(tip->label()->text(), "Sign in again");
    EXPECT_EQ(tip->offset(), CGPointMake(0, -40));
    EXPECT_DOUBLE_EQ(tip->layer()->zPosition(), 100);
    // The bezel gets its frame during layout, so layout is forced before measuring. Its middle
    // should be at 333.5 - 40 = 293.5.
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(tip->bezelView()->frame().size.height, 44);
    EXPECT_NEAR(CGRectGetMidY(tip->bezelView()->frame()), 667 / 2.0 - 40, 0.5);
    EXPECT_DOUBLE_EQ(tip->bezelView()->layer()->cornerRadius(), 13);
    // Together with the 0.4 s above this makes 1.6 s; the following 0.35 s covers the fade.
    loop->advance(1.2);  // 1.6 s after the second tip, then its fade
    loop->advance(0.35);
    EXPECT_FALSE(tip->superview());

    SATipsProgressHud::showHUD();
    auto spinner = huds(window);
    ASSERT_EQ(spinner.size(), 1u);
    window->layoutIfNeeded();
    EXPECT_EQ(spinner[0]->bezelView()->frame().size, CGSizeMake(61, 61));
    SATipsProgressHud::removeHUDOnView(window);
    loop->advance(0.4);
    EXPECT_TRUE(huds(window).empty());
}

}  // namespace
