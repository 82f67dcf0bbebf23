/*
 * Tests the page that explains a video error code and the service chat opened from its button. The
 * fixture's show() puts a new page on a navigation stack in the window and runs the loop, after
 * which tests read its texts and frames or tap the button. The chat tests follow
 * SAServiceChatManager: opening shows a HUD and starts a time-out, and either the finished push or
 * the time-out hides the HUD again. Delays are passed by advancing the loop, so the order of
 * advances and checks matters.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/devicelink/SAVideoErrorCodeDetailController.h"
#include "shell/SAServiceChatManager.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

// NSLocalizedString returns the key itself when it finds no text, so an expectation built with
// this function can match a page that shows a bare key. TextsByCode guards against that
// separately.
std::string errorCodeText(const std::string& key) { return NSLocalizedString(key, ""); }
// The full-width colon, not the ASCII one; the page adds it only behind a title that has its own
// text.
const std::string colon = "\uFF1A";

class SAVideoErrorCodeDetailControllerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the flag is in place when the
    // window is prepared.
    SAVideoErrorCodeDetailControllerTest() { delegateWindow = true; }
    void TearDown() override {
        navigation.reset();
        page.reset();
        STProgressHUD::dismiss();
        // Longer than the 10 s chat time-out, so delayed work left by a test runs out before the
        // window is torn down.
        loop->advance(31);
        KeyWindowTest::TearDown();
        // The screen and the system version belong to the process, so a test's insets or "12.4"
        // would otherwise carry over into later tests.
        UIScreen::mainScreen()->resetToDefaults();
        NSProcessInfo::processInfo()->setSystemVersion(_systemVersion);
    }
    // The page with a code, shown on a navigation stack in the window.
    void show(int code) {
        // Each call builds a new page, since loading can change the code for good. The code is set
        // before the page enters the window, because the texts are chosen when its view loads.
        page = NSNew<SAVideoErrorCodeDetailController>();
        page->setErrorCode(code);
        navigation = NSNew<UINavigationController>();
        navigation->initWithRootViewController(page);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->advance(1);
    }
    // The frame of a subview of the page in the page view's points.
    CGRect frameOf(const UIView::Ptr& view) const {
        // Lays out first, or the frame could be stale. A frame is relative to the superview, so
        // this suits direct subviews of the page view only.
        page->view()->layoutIfNeeded();
        return view->frame();
    }

    // Taken when the fixture is built, before a test body can change the version.
    std::string _systemVersion = NSProcessInfo::processInfo()->systemVersion();
    SAVideoErrorCodeDetailController::Ptr page;
    UINavigationController::Ptr navigation;
};

// The service refusals a window meets keep their own meaning, in the window's line (the service text of the code)
// and on this page: an offline device is offline, a device gone from the account is gone.
TEST_F(SAVideoErrorCodeDetailControllerTest, TheServiceRefusalsOfAWindowSayWhatHappened) {
    struct Case {
        int code;
        std::string title, detailStart;
    } cases[] = {
        {13004, "The device is offline", "The device is not connected to the network."},
        {13007, "The device is no longer on this account", "The device was deleted from this account"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The window's line is looked up by the plain service code, so 13004 is asked for as 3004,
        // while the page gets the full 13004.
        EXPECT_EQ(SAVideoTool::getServeceDetailCode(PlistValue(c.code - 10000)), c.title);
        show(c.code);
        EXPECT_EQ(page->errorTitleLabel()->text(), c.title + colon);
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" check; the rest of the paragraph is left open.
        EXPECT_EQ(page->errorDetailLabel()->text().rfind(c.detailStart, 0), 0u) << page->errorDetailLabel()->text();
    }
}

TEST_F(SAVideoErrorCodeDetailControllerTest, TextsByCode) {
    struct Case {
        int code;
        std::string title;
        std::string detail;
        // What errorCode() returns once the view has loaded: 10000 and above is lowered by 10000,
        // so 17777 becomes 7777, and smaller codes stay as they are.
        int codeAfterLoad;
    };
    // Codes 0 and 10000 both end as 0 but differ in text: 0 finds a title among the connection
    // keys and gets the colon, while 10000 looks among the service keys, finds none and gets the
    // "other" title without it.
    const Case cases[] = {
        // A device-service refusal: the code is lowered for good and the service keys are used.
        {13007, errorCodeText("servece_code_3007") + colon, errorCodeText("servece_detail_3007"), 3007},
        {0, errorCodeText("connect_code_other") + colon, errorCodeText("connect_code_detail_other"), 0},
        // No title text: the "other" texts, and no colon.
        {7777, errorCodeText("connect_code_other"), errorCodeText("connect_code_detail_other"), 7777},
        {17777, errorCodeText("connect_code_other"), errorCodeText("connect_code_detail_other"), 7777},
        // A title text without its detail text keeps the title.
        {1001, errorCodeText("connect_code_1001") + colon, errorCodeText("connect_code_detail_other"), 1001},
        {13040, errorCodeText("servece_code_3040") + colon, errorCodeText("connect_code_detail_other"), 3040},
        {1002, errorCodeText("connect_code_1002") + colon, errorCodeText("connect_code_detail_1002"), 1002},
        // The window's own codes: one text as title and as detail.
        {6, errorCodeText("tvm_device_connect_end") + colon, errorCodeText("tvm_device_connect_end"), 6},
        {8, errorCodeText("tvm_decode_fail") + colon, errorCodeText("tvm_decode_fail"), 8},
        {11, errorCodeText("tvm_password_fail") + colon, errorCodeText("tvm_password_fail"), 11},
        // 10000 itself is a service code 0, which has no text.
        {10000, errorCodeText("connect_code_other"), errorCodeText("connect_code_detail_other"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        show(c.code);
        EXPECT_EQ(page->errorTitleLabel()->text(), c.title);
        EXPECT_EQ(page->errorDetailLabel()->text(), c.detail);
        EXPECT_EQ(page->errorCode(), c.codeAfterLoad);
        EXPECT_EQ(page->title(), errorCodeText("video_errorCodeTip"));
        // Every text shown is a real text, never a key that came back.
        for (const auto& text : {page->errorTitleLabel()->text(), page->errorDetailLabel()->text()}) {
            // Needed beside the comparisons above: if a text were missing, the expected and the
            // shown string would both be the key and would still be equal.
            EXPECT_EQ(text.find("servece_"), std::string::npos) << text;
            EXPECT_EQ(text.find("connect_code"), std::string::npos) << text;
            EXPECT_EQ(text.find("tvm_"), std::string::npos) << text;
        }
    }
}

TEST_F(SAVideoErrorCodeDetailControllerTest, TheCodeIsKeptUntilThePageLoads) {
    auto fresh = NSNew<SAVideoErrorCodeDetailController>();
    fresh->setErrorCode(13007);
    // Nothing has asked for the view yet, so 13007 has not become 3007 and there is no chat
    // manager. Code that uses the manager must allow for null before loading.
    EXPECT_EQ(fresh->errorCode(), 13007);
    EXPECT_FALSE(fresh->serviceChatManager());
}

TEST_F(SAVideoErrorCodeDetailControllerTest, LayoutAt375x667) {
    show(1001);
    CGRect bounds = page->view()->bounds();
    // The widths below rest on this one: 375 less 20 on both sides is 335 for the labels, and less
    // 35 on both sides is 305 for the button.
    ASSERT_DOUBLE_EQ(bounds.size.width, 375);
    CGRect title = frameOf(page->errorTitleLabel());
    EXPECT_DOUBLE_EQ(title.origin.x, 20);
    EXPECT_DOUBLE_EQ(title.origin.y, 10 + 20);
    EXPECT_DOUBLE_EQ(title.size.width, 335);
    EXPECT_GT(title.size.height, 0);
    CGRect detail = frameOf(page->errorDetailLabel());
    EXPECT_DOUBLE_EQ(detail.origin.x, 20);
    EXPECT_DOUBLE_EQ(detail.origin.y, CGRectGetMaxY(title) + 8);
    EXPECT_DOUBLE_EQ(detail.size.width, 335);
    EXPECT_GT(detail.size.height, title.size.height);  // the paragraph wraps
    EXPECT_DOUBLE_EQ(page->errorTitleLabel()->font()->pointSize(), 16);
    EXPECT_DOUBLE_EQ(page->errorDetailLabel()->font()->pointSize(), 14);
    // Zero means no limit on lines, which lets the paragraph wrap to the height it needs.
    EXPECT_EQ(page->errorDetailLabel()->numberOfLines(), 0);
    CGRect button = frameOf(page->onlineServeBtn());
    EXPECT_DOUBLE_EQ(button.origin.x, 35);
    EXPECT_DOUBLE_EQ(button.size.width, 305);
    EXPECT_DOUBLE_EQ(button.size.height, 44);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(button), CGRectGetMaxY(bounds) - 40);
    EXPECT_EQ(page->onlineServeBtn()->titleForState(UIControlStateNormal), errorCodeText("mine_service_item1"));
    // Half of the 44 point height, which makes the ends round; masksToBounds is needed for the
    // background picture to be clipped to that shape.
    EXPECT_DOUBLE_EQ(page->onlineServeBtn()->layer()->cornerRadius(), 22);
    EXPECT_TRUE(page->onlineServeBtn()->layer()->masksToBounds());
    auto image = page->onlineServeBtn()->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(image);
    // The size scales with the screen width: 375 * 132 / 750 is 66 and 375 * 56 / 750 is 28. The
    // tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(image->size().width, 375.0 * 132 / 750, 1);
    EXPECT_NEAR(image->size().height, 375.0 * 56 / 750, 1);
}

TEST_F(SAVideoErrorCodeDetailControllerTest, AWindowWithABottomInsetRaisesTheButton) {
    // The order is top, left, bottom, right. It is set before show(), so the page is laid out with
    // the inset from the start.
    UIScreen::mainScreen()->setPortraitSafeAreaInsets({44, 0, 34, 0});
    ASSERT_GT(window->safeAreaInsets().bottom, 0);
    show(0);
    CGRect bounds = page->view()->bounds();
    CGRect button = frameOf(page->onlineServeBtn());
    // The usual 40 points plus the bottom inset of 34; the side margins and the height do not
    // change.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(button), CGRectGetMaxY(bounds) - 74);
    EXPECT_DOUBLE_EQ(button.origin.x, 35);
    EXPECT_DOUBLE_EQ(button.size.height, 44);
}

TEST_F(SAVideoErrorCodeDetailControllerTest, TheButtonOpensTheChatAndTheStyleFollowsIt) {
    show(8);
    auto manager = page->serviceChatManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->controller(), page);
    EXPECT_EQ(manager->currentBarStyle(), UIStatusBarStyleDarkContent);
    EXPECT_EQ(manager->customer().description, "SAAS_iOS用户");
    EXPECT_FALSE(manager->customer().token.empty());
    EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleDarkContent);

    input->tap(page->onlineServeBtn());
    // Checked before the loop advances: the tap itself shows the HUD and starts the time-out, and
    // the push needs the loop to complete.
    EXPECT_TRUE(SVProgressHUD::isVisible());
    EXPECT_TRUE(manager->hasPendingTimeOut());
    loop->advance(1);
    auto chat = std::dynamic_pointer_cast<SAServiceChatPage>(navigation->topViewController());
    ASSERT_TRUE(chat);
    // The push completed: the time-out is gone and the HUD is hidden.
    EXPECT_TRUE(manager->isServiceChatPage());
    EXPECT_FALSE(manager->hasPendingTimeOut());
    EXPECT_FALSE(SVProgressHUD::isVisible());

    // Going back must also clear the manager's chat flag, because its status bar answer depends on
    // it.
    navigation->popViewControllerAnimated(true);
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_FALSE(manager->isServiceChatPage());
    EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleDarkContent);
}

TEST_F(SAVideoErrorCodeDetailControllerTest, BelowSystem13TheDefaultStyle) {
    // The dark content style exists from iOS 13 on, so an older system must be given the default
    // style instead.
    ASSERT_TRUE(NSProcessInfo::processInfo()->setSystemVersion("12.4"));
    // This page has not been loaded and so has no manager yet; it must still answer with a style
    // of its own.
    auto fresh = NSNew<SAVideoErrorCodeDetailController>();
    EXPECT_EQ(fresh->preferredStatusBarStyle(), UIStatusBarStyleDefault);
    show(6);
    EXPECT_EQ(page->serviceChatManager()->currentBarStyle(), UIStatusBarStyleDefault);
    EXPECT_EQ(page->preferredStatusBarStyle(), UIStatusBarStyleDefault);
}

// The host's style while the chat shows is the chat's own: set here by a host with light content.
TEST_F(SAVideoErrorCodeDetailControllerTest, TheManagerAnswersDarkContentOnlyWhileTheChatShows) {
    show(0);
    // A second manager on the same page, given light content so that the host's style can be told
    // from the dark one of the chat.
    auto manager = std::make_shared<SAServiceChatManager>(page, UIStatusBarStyleLightContent);
    EXPECT_EQ(manager->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
    manager->toServiceChatVc();
    EXPECT_EQ(manager->preferredStatusBarStyle(), UIStatusBarStyleLightContent);  // still opening
    loop->advance(1);
    EXPECT_EQ(manager->preferredStatusBarStyle(), UIStatusBarStyleDarkContent);
    navigation->popViewControllerAnimated(false);
    // The style returns to the host's after the pop, even without animation, once the loop has
    // run.
    loop->advance(1);
    EXPECT_EQ(manager->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
}

TEST_F(SAVideoErrorCodeDetailControllerTest, TwoOpeningsLeaveOneTimeOutThatHidesTheHud) {
    // A host on no navigation stack: nothing is pushed, the time-out alone hides the HUD.
    auto host = NSNew<UIViewController>();
    auto manager = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleDefault);
    // The baseline count, taken before the first opening, shows below that an opening really
    // leaves work pending.
    const auto pending = loop->pendingCount();
    manager->toServiceChatVc();
    loop->advance(5);
    const auto afterFirst = loop->pendingCount();
    manager->toServiceChatVc();
    EXPECT_EQ(loop->pendingCount(), afterFirst);  // the first time-out was replaced, not added to
    EXPECT_GT(afterFirst, pending);
    // 9.9 s after the second opening is 14.9 s after the first, so a surviving first time-out
    // would have hidden the HUD by now. The next 0.2 s pass the 10 s mark of the second.
    loop->advance(9.9);
    EXPECT_TRUE(SVProgressHUD::isVisible());  // 10 s after the second opening, not the first
    EXPECT_TRUE(manager->hasPendingTimeOut());
    loop->advance(0.2);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(manager->hasPendingTimeOut());
    EXPECT_FALSE(manager->isServiceChatPage());
}

TEST_F(SAVideoErrorCodeDetailControllerTest, AManagerGoneBeforeItsTimeOutLeavesNothingBehind) {
    auto host = NSNew<UIViewController>();
    const auto pending = loop->pendingCount();
    {
        auto manager = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleDefault);
        // The manager is destroyed at the end of this block with its time-out still running. If
        // the pending work owned the manager, it would stay alive and the count below would not
        // drop.
        manager->toServiceChatVc();
    }
    STProgressHUD::dismiss();
    // Enough for the HUD to finish its dismissal but far less than 10 s, so a time-out left behind
    // would still be pending and be counted.
    loop->advance(0.5);
    EXPECT_LE(loop->pendingCount(), pending);
}

TEST_F(SAVideoErrorCodeDetailControllerTest, TimeOutMethodHidesTheHud) {
    show(0);
    // Shown directly and not through the chat, so only the page's own method can be what hides it.
    SVProgressHUD::show();
    ASSERT_TRUE(SVProgressHUD::isVisible());
    page->timeOutMethod();
    EXPECT_FALSE(SVProgressHUD::isVisible());
}

}  // namespace
