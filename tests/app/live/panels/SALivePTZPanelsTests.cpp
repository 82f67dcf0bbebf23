// The live page's pan-tilt panels: codes to moves with the channel's speed held in 4 to 254, repeats dropped,
// the stop of the running move, closing, loss of control (3040) by panel, the PTZ page entry by protocol and the
// release before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SAChannelModel.h"
#include "live/SALivePTZPanels.h"
#include "network/devicelink/SAVideoView.h"
#include "network/requests/SALoginModuleRequest.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"
#include "ptz/SASingleCloudControlController.h"
#include "ptz/SAVideoPTZTool.h"
#include "LivePanelsTestSupport.h"

namespace {

using namespace LivePanels;


// Adds the panels under test to the suite's fixture, with Page as their delegate, and helpers that
// drag the pad and read back the packets handed to the player SDK.
class SALivePTZPanelsTest : public LivePanelsTest {
protected:
    void SetUp() override {
        LivePanelsTest::SetUp();
        // The control token and the tool's direction are shared by the whole process, so they
        // would leak from one test into the next; they are cleared on both sides of a test.
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        SAVideoPTZTool::shareInstance()->setUpDirection(0);
        panels = NSNew<SALivePTZPanels>();
        panels->setDelegate(page);
    }
    void TearDown() override {
        // The base goes first because it waits for running requests; a token stored by a late
        // reply is then still cleared below.
        LivePanelsTest::TearDown();
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        SAVideoPTZTool::shareInstance()->setUpDirection(0);
    }
    // The raw bytes of the packets sent since the record was last cleared, in the order of the
    // record.
    std::vector<std::vector<uint8_t>> words() const {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& packet : sdk->dataSendRecord()) found.push_back(packet.bytes);
        return found;
    }
    // Drags the knob right, holds it there, lifts it.
    void dragRight(const UIView::Ptr& knob) {
        // Taken once before the touch, so the offsets below are measured from a fixed point even
        // if the knob follows the finger.
        const CGPoint start = centre(knob);
        input->touchDown(start);
        // Five moves up to 100 points right, 0.02 seconds apart, give the pad several chances to
        // report the same direction.
        for (CGFloat dx : {20.0, 50.0, 80.0, 90.0, 100.0}) {
            loop->advance(0.02);
            input->touchMove(CGPointMake(start.x + dx, start.y));
        }
        loop->advance(0.02);
        input->touchUp();
        loop->advance(0.3);
    }
    // Two playing windows of the channel; the first is selected.
    void windows(const std::string& serial, const std::string& protocol, const std::string& shareType = "INIT",
                 bool ptzSet = true) {
        // Numbers the windows 1 and 2 and appends them, so a test that calls this again clears
        // page->views first, or the old windows stay in front.
        for (int i = 0; i < 2; ++i) {
            auto view = videoView(serial, protocol, i + 1);
            view->channelModel()->shareType = shareType;
            view->setIsSupportPTZSet(ptzSet);
            page->views.push_back(view);
        }
    }

    std::shared_ptr<Page> page = std::make_shared<Page>();
    SALivePTZPanels::Ptr panels;
};

// The speed is read from the user defaults under the channel's key, cut to a whole number and held
// between 4 and 254: 37.6 gives 37, 1000 gives 254, and -3, 2 or no value give 4.
TEST_F(SALivePTZPanelsTest, StoredSpeedsAreHeldInTheHeadsRange) {
    struct Case {
        const char* name;
        std::optional<double> stored;
        uint8_t speed;
    };
    const Case cases[] = {{"unset", std::nullopt, 4},   {"in range", 37.6, 37}, {"too fast", 1000, 254},
                          {"negative", -3, 4},           {"too slow", 2, 4},     {"the top", 254, 254}};
    windows(kFirstCamera, "REDERIRE1");
    auto pad = panels->lanCloudControlView();
    EXPECT_EQ(pad, panels->lanCloudControlView()) << "made once";
    // The pad is placed for landscape, where the screen's height runs across: with a height of 667
    // and a scale of 1, x is 667 - 180 - 100 = 387.
    EXPECT_NEAR(pad->frame().origin.x, lvScreenHeight() - lvAdaptedWidth(180) - lvAdaptedWidth(100), 0.01);
    // Moves the origin only; the size stays the pad's own, so the drag meets its real geometry.
    pad->setFrame(CGRectMake(50, 200, pad->frame().size.width, pad->frame().size.height));
    window->addSubview(pad);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The comparison below is with the entire record, so packets of the previous case must not
        // be in it.
        sdk->clearDataSendRecord();
        auto defaults = NSUserDefaults::standardUserDefaults();
        if (item.stored) defaults->setDouble(*item.stored, kFirstCamera + "_0");
        else defaults->removeObjectForKey(kFirstCamera + "_0");
        // With 37.6 stored, this drag yields exactly {4, 0, 0, 37} and then {24, 0, 0, 37}: the
        // stop's first byte is the start's plus 20, and both carry the held speed.
        dragRight(pad->circleImgView());
        // One start however often the pad repeats its code, then one stop of that direction.
        EXPECT_EQ(words(), (std::vector<std::vector<uint8_t>>{{4, 0, 0, item.speed}, {24, 0, 0, item.speed}}));
        // Read after the stop has been sent: neither ptzNumber nor currentDirection is cleared by
        // lifting the finger.
        EXPECT_EQ(panels->ptzNumber(), 12);
        EXPECT_EQ(panels->currentDirection(), 4);
    }
}

// Follows one cloud channel from opening the panel through a move to closing it.
TEST_F(SALivePTZPanelsTest, ThePortraitPanelMovesAtItsSliderSpeedAndClosesCleanly) {
    signIn();
    windows(kCloudCamera, "PUBLICCLOUD");
    // Picks the second window, so the panel has to look up its window by number and not just take
    // the first.
    page->selected = 2;
    panels->creatVideoDirectionControlView();
    auto panel = panels->videoDirectionControlView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->superview(), window);
    EXPECT_EQ(panel->deviceSN_Channel(), kCloudCamera + "_0");
    EXPECT_FALSE(panel->setBtn()->isHidden());
    EXPECT_EQ(page->calls, (std::vector<std::string>{"scroll"}));
    loop->advance(0.3);

    // A negative y means up, as the tiltUp value in the request shows; x and y choose the
    // direction, not the speed.
    panel->sendCommandX(0, -30);
    panel->sendCommandX(0, -31);  // the same direction again: not sent
    ASSERT_TRUE(settle([&] { return requestsTo("/v1/udms/ptz/control_move_start") == 1; }));
    // The token is fetched once, on the first move, without a separate step by the panel's user.
    EXPECT_EQ(requestsTo("/v1/udms/ptz/get_control_token"), 1u);
    // The start is the newest request in the record, so its body is the last entry. Its 120 comes
    // from the slider, while the pad offset was 30.
    const PlistValue all = cloud().requests();
    EXPECT_EQ(all[all.count() - 1]["body"]["tiltUp"].integerValue(), 120) << "the slider's speed";

    // Drops "scroll" from opening, so the log below holds the closing alone.
    page->calls.clear();
    input->tap(centre(panel->closeBtn()));
    // Closing gives the token back to the service as well as forgetting it locally; both are
    // checked, here and at the end.
    ASSERT_TRUE(settle([&] { return requestsTo("/v1/udms/ptz/release_control_token") == 1; }));
    EXPECT_EQ(page->calls, (std::vector<std::string>{"button off"}));
    EXPECT_EQ(panels->ptzNumber(), 0);
    EXPECT_FALSE(panel->superview());
    EXPECT_TRUE(SAVideoPTZTool::shareInstance()->controlToken().empty());
}

TEST_F(SALivePTZPanelsTest, TheSettingsButtonShowsOnlyForOwnChannelsThatAllowIt) {
    struct Case {
        const char* share;
        bool ptzSet, shown;
    };
    // Only "SHARED" hides the button by share type; "SHARING" behaves like "INIT". A window
    // without PTZ settings hides it in either case.
    for (const Case& item : {Case{"INIT", true, true}, Case{"SHARED", true, false}, Case{"SHARING", true, true},
                             Case{"INIT", false, false}}) {
        SCOPED_TRACE(std::string(item.share) + (item.ptzSet ? " set" : ""));
        // The selected window is number 1, so a window left from the previous case would be the
        // one looked at.
        page->views.clear();
        windows(kFirstCamera, "REDERIRE1", item.share, item.ptzSet);
        panels->creatVideoDirectionControlView();
        EXPECT_EQ(!panels->videoDirectionControlView()->setBtn()->isHidden(), item.shown);
        // Also needed for the end of the test, which searches the window for a panel: one left
        // open here would be found there.
        panels->videoDirectionControlView()->hideAlertview();
    }
    page->views.clear();
    panels->creatVideoDirectionControlView();
    for (const auto& view : window->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<SARTVideoDirectionControlView>(view)) << "no window, no panel";
}

// When the service answers a start with 3040, both button states go off and the landscape pad
// closes. The portrait panel closes too if a direction asked, but stays if its auto button did.
TEST_F(SALivePTZPanelsTest, LosingControlClosesThePanelsByWhoAsked) {
    signIn();
    windows(kCloudCamera, "PUBLICCLOUD");
    auto tool = SAVideoPTZTool::shareInstance();
    // A token of the channel first, then its head refuses every start.
    tool->controlYZT(1, page->views[0], 0, nullptr);
    tool->stopControlVideoView(page->views[0], 0, 1);
    ASSERT_TRUE(settle([&] { return requestsTo("/v1/udms/ptz/get_control_token") == 1; }));
    // From here the channel's starts are answered with 3040 until the setting is lifted again.
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(3040LL));

    struct Case {
        const char* name;
        bool autoButton;
        bool portraitStays;
    };
    for (const Case& item : {Case{"a direction", false, false}, Case{"the auto button", true, true}}) {
        SCOPED_TRACE(item.name);
        // Each loss releases the token: the next start fetches one again.
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        tool->controlYZT(1, page->views[0], 0, nullptr);
        tool->stopControlVideoView(page->views[0], 0, 1);
        // The refusal is lifted while this preparing move fetches its token, then set again, so
        // that each case begins holding control and loses it by its own action.
        cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(0LL));
        ASSERT_TRUE(settle([] { return !SAVideoPTZTool::shareInstance()->controlToken().empty(); }));
        cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(3040LL));
        // Empties the request record, so the release counted below belongs to this case; the
        // refusal just set outlives it.
        cloud().reset();
        SVProgressHUD::resetForTesting();

        // Both states start on, otherwise the two "off" calls expected below would not show a real
        // change.
        page->button = page->landscapeButton = true;
        // Puts both panels up together, because the loss has to reach the one that did not ask as
        // well.
        window->addSubview(panels->lanCloudControlView());
        panels->creatVideoDirectionControlView();
        auto panel = panels->videoDirectionControlView();
        loop->advance(0.6);
        // Opening the portrait panel logged "scroll", which is not part of the loss.
        page->calls.clear();
        if (item.autoButton) input->tap(centre(panel->autoBtn()));
        else panel->sendCommandX(40, 0);
        ASSERT_TRUE(settle([&] { return requestsTo("/v1/udms/ptz/release_control_token") == 1; }));
        EXPECT_EQ(page->calls, (std::vector<std::string>{"landscape off", "button off"}));
        EXPECT_FALSE(panels->lanCloudControlView()->superview());
        // The only result that differs between the two cases.
        EXPECT_EQ(bool(panel->superview()), item.portraitStays);
        EXPECT_EQ(panels->ptzNumber(), 0);
        EXPECT_EQ(hudText(), NSLocalizedString("servece_code_3040", ""));
        // A finger still on a closed pad steers nothing: no token is fetched, nothing starts.
        cloud().reset();
        panels->lanCloudControlView()->sendCommandX(0, 40);
        // Tried only on a closed portrait panel: after the auto case it is still open and a
        // direction on it may start a move.
        if (!panel->superview()) panel->sendCommandX(40, 0);
        // The condition holds at once, so this just gives requests the chance to run and finish
        // before the record is checked for none.
        settle([] { return true; });
        EXPECT_EQ(cloud().requests().count(), 0u);
        // Clears the surviving panel away before the next round or the end of the test.
        if (panel->superview()) panel->hideAlertview();
    }
}

// For the two device protocols the settings button leads straight to the PTZ page, with no sign-in
// and no request to the cloud.
TEST_F(SALivePTZPanelsTest, DeviceGenerationsOpenThePTZPageAfterLettingGoOfEverything) {
    for (const auto& [serial, protocol] : {std::pair{kFirstCamera, "REDERIRE1"}, std::pair{kSecondCamera, "ROROZEDA2"}}) {
        SCOPED_TRACE(protocol);
        page->views.clear();
        page->calls.clear();
        page->pushed.reset();
        page->button = true;
        windows(serial, protocol);
        panels->creatVideoDirectionControlView();
        auto panel = panels->videoDirectionControlView();
        loop->advance(0.6);
        page->calls.clear();
        input->tap(centre(panel->setBtn()));
        loop->runUntilIdle();
        // The order matters: the window's recording and talk are let go and both buttons are off
        // before the new page is pushed.
        EXPECT_EQ(page->calls, (std::vector<std::string>{"release 1", "button off", "landscape off", "push"}));
        ASSERT_TRUE(page->pushed);
        EXPECT_EQ(page->pushed->deviceChannelModel(), page->views[0]->channelModel());
        EXPECT_FALSE(page->pushed->CallBackReloadConnectBlock()) << "the live page reconnects when it shows again";
        // Both windows are stopped, not just the selected one the page opens for.
        for (const auto& view : page->views) EXPECT_EQ(view->videoStatus(), 0);
        EXPECT_FALSE(panel->superview());
        EXPECT_EQ(cloud().requests().count(), 0u) << "no token for the device generations";
    }
}

// On the cloud protocol the PTZ page opens only once a token has come. A failure leaves the live
// page in place, switches its button off and shows a message.
TEST_F(SALivePTZPanelsTest, TheCloudProtocolFetchesAndKeepsATokenForThePTZPage) {
    signIn();
    struct Case {
        // code, drop and body describe a forced reply; a row with none of them, like "granted", is
        // answered by the cloud in its normal way.
        const char* name;
        std::optional<long> code;
        bool drop;
        bool pushed;
        std::string hud;
        std::vector<std::string> calls;
        std::string body = "";
    };
    // Every way the page is not opened says so: a lost request or an accepted reply without a token too.
    const std::string failed = NSLocalizedString("network_error_again", "");
    // A failed row logs "button off" alone: the release of the window and the push belong to the
    // granted path.
    const Case cases[] = {
        {"granted", std::nullopt, false, true, "", {"release 1", "button off", "landscape off", "push"}},
        {"refused", 3007, false, false, NSLocalizedString("servece_code_3007", ""), {"button off"}},
        {"lost", std::nullopt, true, false, failed, {"button off"}},
        {"granted without a token", std::nullopt, false, false, failed, {"button off"}, R"({"code": 1000, "data": {}})"},
        {"granted with an empty token", std::nullopt, false, false, failed, {"button off"},
         R"({"code": 1000, "data": {"controlToken": "", "expireTime": 60}})"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        page->views.clear();
        page->calls.clear();
        page->pushed.reset();
        page->button = true;
        // The granted row leaves a token behind, which would upset the next row's fetch and its
        // final check for none.
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        SVProgressHUD::resetForTesting();
        cloud().reset();
        windows(kCloudCamera, "PUBLICCLOUD");
        if (item.code || item.drop || !item.body.empty()) {
            NimbravaTest::ForcedReply reply;
            reply.path = "/v1/udms/ptz/get_control_token";
            reply.code = item.code;
            reply.drop = item.drop;
            if (!item.body.empty()) reply.body = item.body;
            // A dropped request may be sent again, so three are dropped to make the loss stick;
            // this is also why the wait below accepts one request or more.
            reply.times = item.drop ? 3 : 1;
            cloud().force(reply);
        }
        panels->ptzSetPushVideoView(page->views[0]);
        // Checked before the loop runs, so the busy sign must go up in the call itself and not
        // with the reply.
        EXPECT_TRUE(SVProgressHUD::isVisible()) << "busy while the token comes";
        ASSERT_TRUE(settle([&] { return requestsTo("/v1/udms/ptz/get_control_token") >= 1; }));
        // Lets the outcome be shown, and the busy sign go, before the page, the log and the
        // message are compared.
        loop->advance(3);
        EXPECT_EQ(bool(page->pushed), item.pushed);
        EXPECT_EQ(page->calls, item.calls);
        EXPECT_EQ(hudText(), item.hud);
        EXPECT_EQ(requestsTo("/v1/udms/ptz/release_control_token"), 0u) << "the token stays for the page";
        // A token is held exactly when the page was pushed; a reply accepted with code 1000 but
        // without a usable token counts as a failure.
        EXPECT_EQ(!SAVideoPTZTool::shareInstance()->controlToken().empty(), item.pushed);
    }
}

// Calls the release directly, first for windows it must skip, then in landscape with the pad open
// and with the pad closed.
TEST_F(SALivePTZPanelsTest, TheReleaseBeforeThePTZPageActsOnlyOnAPlayingWindowAndTheOpenPanel) {
    signIn();
    windows(kCloudCamera, "PUBLICCLOUD");
    // Set by hand, so the test can tell a token left alone from one released or fetched anew.
    SADevicePTZSendCmdRequest::setPtzToken("kept");
    page->views[1]->setVideoStatus(2);
    // There are two windows, so 0 and 3 fall outside the range, and window 2 exists but was just
    // set to a status other than playing.
    for (int n : {0, 2, 3}) panels->ptzReleaseRecordAndAudioNlocalChannel(n, false);
    EXPECT_TRUE(page->calls.empty()) << "out of range or not playing";

    // Landscape with the pad open: the pad closes, the cloud token stays.
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYLand");
    page->landscapeButton = true;
    window->addSubview(panels->lanCloudControlView());
    panels->ptzReleaseRecordAndAudioNlocalChannel(1, true);
    // The window is released first, with the talk flag passed on, and then the pad's closing
    // switches off landscape before portrait.
    EXPECT_EQ(page->calls, (std::vector<std::string>{"release 1 open", "landscape off", "button off"}));
    EXPECT_FALSE(panels->lanCloudControlView()->superview());
    EXPECT_EQ(SAVideoPTZTool::shareInstance()->controlToken(), "kept");
    loop->runUntilIdle();
    // No release was sent to the service either, so the PTZ page can go on with the same token.
    EXPECT_EQ(cloud().requests().count(), 0u);

    // Landscape without it: only the window's own release.
    page->calls.clear();
    // The pad was closed by the call before and the landscape button is off by now, so neither
    // button is switched a second time.
    panels->ptzReleaseRecordAndAudioNlocalChannel(1, false);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"release 1"}));
}

}  // namespace
