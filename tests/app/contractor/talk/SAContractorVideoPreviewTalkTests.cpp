// The installer's preview talks to the previewed channel over the local cloud service and its simulated devices:
// the talk mode and gain each protocol reports, the one-way panel, the two-way start with its refusals, the 20 s
// guard on the manual clock, the player SDK's chat events, the chat mode of devices doing both, and every way a
// talk ends (each one leaves no talk id open, so the microphone never stays on).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIDevice.h"
#include "app/contractor/ContractorPreviewTest.h"
#include "UIKit/UIApplication.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

using namespace ContractorPreview;

// The guard's length is read from the controller, so the clock steps written as kGuard - 0.5 and
// kGuard + 1 stay on their side of the deadline when the constant changes.
constexpr NSTimeInterval kGuard = SAContractorVideoPreviewController::kTalkGuard;

// Tests here open a channel through the base fixture, start a talk with startTwoWay or talking,
// and finish with expectEnded. They share the page, the simulated cloud, the SDK and the manual
// clock, so whatever one loop round scripts or leaves on the HUD has to be undone before the next.
class SAContractorPreviewTalkTest : public ContractorPreviewTest {
protected:
    void SetUp() override {
        ContractorPreviewTest::SetUp();
        // Granted by default because a start with a denied microphone is refused before anything
        // is requested; the refusal test overrides this after its channel is playing.
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        // The page is torn down before the device settings are emptied. The cloud is used from
        // static helpers, so it is not tied to one test object, and a scripted mode or gain would
        // otherwise reach the next test.
        ContractorPreviewTest::TearDown();
        for (const auto& entry : everyProtocol()) {
            cloud->setDeviceSetting(entry.serial, -1, "hwinfo", NSDictionary{});
            cloud->setDeviceSetting(entry.serial, -1, "voiceStrength", NSDictionary{});
        }
        AVCaptureDevice::resetAuthorizationForTesting();
        STProgressHUD::dismiss();
        // The manual clock moves only when told to, so this second lets timed work left by the
        // dismissal fall due inside this test.
        loop->advance(1);
    }

    // Replaces the device's whole hwinfo setting with this one member. A null mode still writes
    // the key, with a null value, which the tests use for a device that tells no mode.
    static void scriptMode(const PreviewChannel& entry, const PlistValue& mode) {
        cloud->setDeviceSetting(entry.serial, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", mode}});
    }
    // A device that takes talk audio and never answers it: no chat event comes.
    static void silence(const PreviewChannel& entry) {
        // The other faults keep their defaults, so only talk is affected and the video still
        // plays. Setting an empty DeviceFaults undoes it.
        DeviceFaults faults;
        faults.silentTalk = true;
        cloud->setDeviceFaults(entry.serial, faults);
    }
    // This and the next helper are not opposites: when the portrait and landscape buttons disagree
    // both return false, so either expectation also catches buttons that are out of step.
    bool soundButtonsSelected() const { return page->soundBtn->isSelected() && page->horizonSoundBtn->isSelected(); }
    bool soundButtonsDeselected() const { return !page->soundBtn->isSelected() && !page->horizonSoundBtn->isSelected(); }
    // The two-way start asked for, through the realtime reply, up to the SDK's start.
    bool startTwoWay() {
        page->startDoubleTalkVideoView(page->containerView);
        // The wait ends on any id other than 0, while the return value asks for a positive one. A
        // negative id from a start therefore gives false at once instead of running into the time
        // limit.
        const bool started = waitFor([&] { return page->chatID != 0; }, kWait);
        if (!started) ADD_FAILURE() << "no talk started: \"" << hudText() << "\"";
        return started && page->chatID > 0;
    }
    // A two-way talk the device took: its start event opened the panel.
    bool talking() {
        if (!startTwoWay()) return false;
        // The id alone only shows that the SDK began a talk. The panel appears with the device's
        // start event, so a silent device passes startTwoWay but fails here.
        const bool shown = waitFor([&] { return page->talkView != nullptr; }, kWait);
        if (!shown) ADD_FAILURE() << "no talk-started event: \"" << hudText() << "\"";
        return shown;
    }
    void chatEvent(int state, const NSDictionary& json = {}) {
        // Calls the page's callback directly, without the SDK having seen any such event. The
        // SDK's own list of open talks is therefore unchanged unless the page reacts by stopping
        // the talk.
        page->ChatEventCallBackChannel(SAContractorVideoPreviewController::kLocalChannel, state, json);
        loop->runUntilIdle();
    }
    // Adds both endpoints, so an expected 0 means that no road was asked, and an expected 1 beside
    // one request on the right road means that the other stayed unused.
    size_t talkStreamRequests() const { return realtimeRequests().size() + qmvRealtimeRequests().size(); }
    // Every end leaves the page idle and the SDK without an open talk.
    void expectEnded(const std::string& what) {
        // The page's chatID is left out on purpose: it is cleared by the SDK's stop event, which
        // may come later, so callers wait for it separately.
        SCOPED_TRACE(what);
        EXPECT_FALSE(page->talkView);
        EXPECT_FALSE(page->containerView->isTalking());
        EXPECT_FALSE(page->isTalkGuardPending());
        EXPECT_TRUE(soundButtonsDeselected());
        EXPECT_FALSE(soundOn());
        EXPECT_TRUE(openTalks().empty()) << "a talk id was left open";
    }
};

// ---- What the channel can do ----

TEST(SAContractorVideoPreviewTalk, TheInformationSetsTheTalkModeAndPanTiltSettings) {
    struct Case {
        const char* what;
        PlistValue info;
        int64_t chatType;
        bool ptzOnCamera;
    };
    // Only the three known texts choose a mode: ONE_WAY gives 2, BOTH_MODE gives 1 and TWO_WAY
    // gives 3. A missing, unknown or wrongly typed value falls back to 3 as well. The pan/tilt
    // flag also accepts the number 1.
    const std::vector<Case> cases = {
        {"one-way", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}, {"bPtzSupport", true}}, 2, true},
        {"two-way", NSDictionary{{"RemoteChatAudioMode", "TWO_WAY"}, {"bPtzSupport", false}}, 3, false},
        {"both", NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}, {"bPtzSupport", 1LL}}, 1, true},
        {"no mode", NSDictionary{{"bPtzSupport", true}}, 3, true},
        {"another text", NSDictionary{{"RemoteChatAudioMode", "HALF"}}, 3, false},
        {"a number", NSDictionary{{"RemoteChatAudioMode", 2LL}}, 3, false},
        {"not a dictionary", NSArray{"ONE_WAY"}, 3, false},
        {"nothing", PlistValue(), 3, false},
    };
    // One page serves all sixteen rounds, eight rows on a camera and on a recorder, while the
    // model and view are new each time, so no result can be carried over from the row before.
    auto page = NSNew<SAContractorVideoPreviewController>();
    for (const bool recorder : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (recorder ? " on a recorder" : " on a camera"));
            auto model = NSNew<SAChannelModel>();
            model->accessProtocol = "ROROZEDA2";
            model->isBelongtoNVR = recorder;
            auto view = NSNew<SAVideoView>();
            view->setChannelModel(model);
            // Set to true beforehand so that an expected false must have been written by the call.
            // The row without any information, for example, has to end with false rather than keep
            // this value.
            view->setIsSupportPTZSet(true);
            page->resolutionSecondInfoDic(c.info, view);
            EXPECT_EQ(view->supportChatType(), c.chatType);
            // For the one-way row this gives true on a camera (not a recorder, flag true) and
            // false on a recorder, although the information is the same.
            EXPECT_EQ(view->isSupportPTZSet(), !recorder && c.ptzOnCamera) << "a recorder's channel never";
        }
    }
}

TEST(SAContractorVideoPreviewTalk, OnlyAnErrorFreeSecondGenerationReplyGivesItsResult) {
    struct Case {
        const char* what;
        PlistValue reply;
        size_t members;
    };
    // The device's answer is JSON text inside the reply's data member, so it is parsed a second
    // time. It counts only with a numeric errorcode of 0 and a dictionary as result; the first row
    // then yields two members, a and b, and every other row an empty dictionary.
    const std::vector<Case> cases = {
        {"answered", NSDictionary{{"data", R"({"error": {"errorcode": 0}, "result": {"a": 1, "b": "x"}})"}}, 2},
        {"an error", NSDictionary{{"data", R"({"error": {"errorcode": 3}, "result": {"a": 1}})"}}, 0},
        {"code as text", NSDictionary{{"data", R"({"error": {"errorcode": "0"}, "result": {"a": 1}})"}}, 0},
        {"no error member", NSDictionary{{"data", R"({"result": {"a": 1}})"}}, 0},
        {"not JSON", NSDictionary{{"data", "{\"error\": {\"errorc"}}, 0},
        {"data not text", NSDictionary{{"data", NSDictionary{{"result", NSDictionary{{"a", 1LL}}}}}}, 0},
        {"no data", NSDictionary{{"code", 1000LL}}, 0},
        {"result not a dictionary", NSDictionary{{"data", R"({"error": {"errorcode": 0}, "result": [1]})"}}, 0},
        {"nothing", PlistValue(), 0},
    };
    for (const auto& c : cases) {
        const NSDictionary result = SAContractorVideoPreviewController::handleCallBackData(c.reply);
        EXPECT_EQ(result.size(), c.members) << c.what;
    }
    auto answered = SAContractorVideoPreviewController::handleCallBackData(cases[0].reply);
    answered["c"] = true;  // a copy of its own
    EXPECT_EQ(PlistValue(answered)["b"].stringValue(), "x");
}

TEST_F(SAContractorPreviewTalkTest, EachProtocolReportsItsTalkModeAfterConnecting) {
    struct Case {
        PreviewChannel entry;
        PlistValue mode;  // the device's "RemoteChatAudioMode" (null: it tells none)
        int64_t chatType;
        const char* command;  // what was asked (empty: nothing)
    };
    const auto all = everyProtocol();
    // Cameras are asked with dev_get_hwinfo and recorder channels with channels_features_get. The
    // last two rows script ONE_WAY and still expect 3, because those channels are never asked and
    // keep the default.
    const std::vector<Case> cases = {
        {all[2], "ONE_WAY", 2, "dev_get_hwinfo"},
        {all[2], "TWO_WAY", 3, "dev_get_hwinfo"},
        {all[2], "BOTH_MODE", 1, "dev_get_hwinfo"},
        {all[2], PlistValue(), 3, "dev_get_hwinfo"},
        {all[3], "BOTH_MODE", 1, "channels_features_get"},
        {all[3], PlistValue(), 3, "channels_features_get"},
        {all[0], "ONE_WAY", 2, "dev_get_hwinfo"},
        {all[0], "BOTH_MODE", 1, "dev_get_hwinfo"},
        {all[1], "ONE_WAY", 2, "channels_features_get"},
        {all[1], PlistValue(), 3, "channels_features_get"},
        {all[4], "ONE_WAY", 3, ""},
        {all[5], "ONE_WAY", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.serial + " " + (c.mode.isString() ? c.mode.stringValue() : "none"));
        // The same device appears in several rows and each row expects exactly one command, so the
        // records are cleared before the channel is opened again.
        cloud->reset();
        scriptMode(c.entry, c.mode);
        ASSERT_TRUE(openPlaying(c.entry));
        EXPECT_EQ(page->containerView->supportChatType(), c.chatType);
        // Both commands are checked in every row: the expected one must have gone out once and the
        // other not at all. With an empty command neither name matches, so both counts must be 0.
        for (const char* method : {"dev_get_hwinfo", "channels_features_get"})
            EXPECT_EQ(commands(method).size(), std::string(c.command) == method ? 1u : 0u) << method;
        if (std::string(c.command) == "channels_features_get") {
            // A recorder answers for several channels, so the query has to name the one being
            // previewed.
            EXPECT_EQ(commands(c.command)[0]["param"]["channelid"].integerValue(), c.entry.channel);
        }
        const bool keptInfo = c.entry.protocol == "ROROZEDA2" && !c.entry.recorder;
        EXPECT_EQ(page->infoResultDic.empty(), !keptInfo) << "a second-generation camera's information is kept";
        if (keptInfo) {
            EXPECT_EQ(PlistValue(page->infoResultDic)["SerialNumber"].stringValue(), c.entry.serial);
        }
        // The gain query does not depend on the talk mode: each protocol but REDERIRE1 asks for it
        // once per opening.
        EXPECT_EQ(requestsTo("/v1/udms/device/media/get_voice_strength").size(), c.entry.protocol == "REDERIRE1" ? 0u : 1u);
        page->back();
        loop->runUntilIdle();
    }
}

TEST_F(SAContractorPreviewTalkTest, FailedCapabilityAndGainQueriesLeaveTheDefaults) {
    struct Case {
        const char* what;
        PreviewChannel entry;
        std::vector<ForcedReply> replies;
        bool ownText;  // the page shows nothing; a transport failure has the client's own text
    };
    const auto all = everyProtocol();
    // A refused request gets a well-formed reply with the code 1005, while a broken one gets no
    // code and a 500. The two differ in what the user sees: only the broken kind brings up the
    // client's own text.
    const auto refused = [](const std::string& path) { return ForcedReply{path, 1005L, false, 0, std::nullopt, 0, false, 10}; };
    const auto broken = [](const std::string& path) { return ForcedReply{path, std::nullopt, false, 500, std::nullopt, 0, false, 10}; };
    const std::string gain = "/v1/udms/device/media/get_voice_strength";
    // The recorder row succeeds on the outside with code 1000 but carries errorcode 5 inside its
    // data, next to a ONE_WAY that must be ignored. The last two rows differ by one brace:
    // unclosed JSON fails in the client, while a valid 7 of the wrong type passes silently and
    // leaves the default gain.
    const std::vector<Case> cases = {
        {"relay refused", all[2], {refused("/relay"), refused(gain)}, false},
        {"relay broken", all[2], {broken("/relay"), broken(gain)}, true},
        {"recorder's device error", all[3],
         {ForcedReply{"/relay", std::nullopt, false, 0,
                      std::string(R"({"code": 1000, "data": "{\"error\": {\"errorcode\": 5}, \"result\": {\"all\": [{\"RemoteChatAudioMode\": \"ONE_WAY\"}]}}"})"),
                      0, false, 10},
          refused(gain)},
         false},
        {"cloud command refused", all[0], {refused("/v1/udms/trans_cmd"), refused(gain)}, false},
        {"cloud recorder command broken", all[1], {broken("/v1/udms/trans_cmd"), broken(gain)}, true},
        {"cloud gain malformed", all[0],
         {refused("/v1/udms/trans_cmd"), ForcedReply{gain, std::nullopt, false, 0, std::string("{\"code\": 1000, \"data\": 7"), 0, false, 10}},
         true},
        {"cloud gain of another type", all[0],
         {refused("/v1/udms/trans_cmd"), ForcedReply{gain, std::nullopt, false, 0, std::string("{\"code\": 1000, \"data\": 7}"), 0, false, 10}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->reset();
        // The device really holds ONE_WAY and a strength of 4, so a query that got through would
        // show as chat type 2 and gain 4. The expected 3 and 1.0 can only be the defaults.
        scriptMode(c.entry, "ONE_WAY");
        cloud->setDeviceSetting(c.entry.serial, -1, "voiceStrength", NSDictionary{{"status", true}, {"strength", 4}});
        // The replies are forced before the channel is opened because the capability and gain
        // queries go out on their own once it connects.
        for (const auto& reply : c.replies) cloud->force(reply);
        open(c.entry);
        ASSERT_TRUE(waitForStatus(3));
        // The values checked below are the ones the view starts with, so checking before the
        // failed replies have arrived would prove nothing.
        ASSERT_TRUE(settle());
        loop->runUntilIdle();
        EXPECT_EQ(page->containerView->supportChatType(), 3);
        EXPECT_FALSE(page->containerView->isSupportPTZSet());
        EXPECT_TRUE(page->infoResultDic.empty());
        EXPECT_FALSE(page->containerView->isU3CE()) << "the default gain";
        EXPECT_FLOAT_EQ(page->containerView->agcMutiple(), 1.0f);
        if (!c.ownText) {
            EXPECT_EQ(hudText(), "") << "nothing is shown";
        }
        page->back();
        loop->runUntilIdle();
        STProgressHUD::dismiss();
        loop->advance(1);
    }
}

TEST_F(SAContractorPreviewTalkTest, TheTalkGainIsReadOnceAndHandedToTheSdk) {
    cloud->setDeviceSetting(kCloudCamera, -1, "voiceStrength", NSDictionary{{"status", true}, {"strength", 2.5}});
    ASSERT_TRUE(openPlaying(cloudCamera()));
    const auto asked = requestsTo("/v1/udms/device/media/get_voice_strength");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["deviceId"].stringValue(), kCloudCamera);
    EXPECT_TRUE(page->containerView->isU3CE());
    EXPECT_FLOAT_EQ(page->containerView->agcMutiple(), 2.5f);
    // Once set, a later connection does not ask again.
    page->getDeviceTypeVideoView(page->containerView);
    loop->runUntilIdle();
    ASSERT_TRUE(settle());
    // The records were not cleared since the opening, so a count still at 1 means the second call
    // sent no new request.
    EXPECT_EQ(requestsTo("/v1/udms/device/media/get_voice_strength").size(), 1u);
    // The SDK's record is emptied so that its last entry must come from the talk started next. The
    // strength of 2.5 is thus followed from the service, through the view's agcMutiple, to the
    // agc_value the SDK receives.
    sdk->clearTalkDeviceInfoRecord();
    ASSERT_TRUE(talking());
    const auto handed = sdk->talkDeviceInfoRecord();
    ASSERT_FALSE(handed.empty());
    EXPECT_FLOAT_EQ(PlistValue(handed.back())["agc_value"].floatValue(), 2.5f);
}

// ---- One-way ----

TEST_F(SAContractorPreviewTalkTest, OneWayOpensTheHoldToTalkPanelAtOnce) {
    scriptMode(secondCamera(), "ONE_WAY");
    ASSERT_TRUE(openPlaying(secondCamera()));
    ASSERT_EQ(page->containerView->supportChatType(), 2);
    // From here on only requests made by the talk itself are counted.
    cloud->reset();
    page->startDoubleTalkVideoView(page->containerView);
    // The loop has not run since the start was asked for, so the panel must have been opened
    // inside the call itself.
    ASSERT_TRUE(page->talkView) << "no wait for the service";
    EXPECT_EQ(page->talkView->talkType(), 1);
    EXPECT_TRUE(page->containerView->isTalking());
    EXPECT_TRUE(soundOn()) << "listening on";
    EXPECT_TRUE(soundButtonsSelected());
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "no spinner";
    // The guard watches for a device's start event. Opening the one-way panel starts no talk yet,
    // so there is nothing to wait for.
    EXPECT_FALSE(page->isTalkGuardPending());
    loop->runUntilIdle();
    EXPECT_EQ(talkStreamRequests(), 0u);

    // The panel under the video, over the operation bar, on the key window.
    auto key = UIApplication::sharedApplication()->keyWindow();
    ASSERT_TRUE(key);
    EXPECT_EQ(page->talkView->superview(), key);
    // The view's frame is given in its superview's coordinates, so the conversion to the window
    // has to start from the superview and not from the view.
    const CGRect video = page->containerView->superview()->convertRectToView(page->containerView->frame(), key);
    const CGRect frame = page->talkView->frame();
    EXPECT_EQ(frame.origin.x, 0);
    EXPECT_DOUBLE_EQ(frame.origin.y, CGRectGetMaxY(video));
    EXPECT_DOUBLE_EQ(frame.size.width, lvScreenWidth());
    // The panel takes all the height left below the video: on a screen 800 high with the video
    // ending at 300 it would start at 300 and be 500 high.
    EXPECT_DOUBLE_EQ(frame.size.height, lvScreenHeight() - CGRectGetMaxY(video));
    // A picture in the window for the screenshot.
    ASSERT_TRUE(pictures(5));
    loop->runUntilIdle();
    saveScreen("contractor_talk_panel_one_way.png");

    // Closing it without holding the button stops nothing: no talk runs.
    page->talkView->btnClick();
    loop->runUntilIdle();
    expectEnded("closed");
    EXPECT_EQ(page->chatID, 0);
}

TEST_F(SAContractorPreviewTalkTest, AHeldButtonIsLetGoAndItsTalkStoppedWhenThePageEndsTheTalk) {
    scriptMode(secondCamera(), "ONE_WAY");
    ASSERT_TRUE(openPlaying(secondCamera()));
    page->startDoubleTalkVideoView(page->containerView);
    ASSERT_TRUE(page->talkView);
    // Keeps the panel alive and reachable after the page has dropped its own talkView, so that its
    // gesture state can still be read after the stop.
    const auto panel = page->talkView;
    panel->talkLongPress(UIGestureRecognizerStateBegan);
    // The press starts the talk inside the panel, yet the id has to reach the page as well, since
    // the page is what stops the talk below.
    ASSERT_TRUE(waitFor([&] { return page->chatID > 0; }, kWait)) << "the panel reports its talk's id: " << hudText();
    ASSERT_FALSE(openTalks().empty());
    EXPECT_TRUE(panel->isLongGes());
    EXPECT_FALSE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications()) << "no turn under the finger";
    // The page ends the talk while the gesture is still in its began state; no release is ever
    // sent. The panel must therefore let go by itself and switch the orientation notifications
    // back on, or the device would no longer turn.
    page->stopDoubleTalkChannel(SAContractorVideoPreviewController::kLocalChannel);
    EXPECT_FALSE(panel->isLongGes());
    EXPECT_TRUE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
    expectEnded("the page's stop during a press");
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the stop event clears the id";
}

// ---- Two-way ----

TEST_F(SAContractorPreviewTalkTest, TwoWayTalkStartsFromTheTalkStreamOfEachProtocol) {
    const auto all = everyProtocol();
    for (const auto& entry : {all[0], all[2], all[4]}) {
        SCOPED_TRACE(entry.serial);
        ASSERT_TRUE(openPlaying(entry));
        ASSERT_EQ(page->containerView->supportChatType(), 3);
        // Listening is switched off for the start and on again by the talk-started event.
        page->soundAction(page->soundBtn);
        ASSERT_TRUE(soundOn());
        cloud->reset();
        page->startDoubleTalkVideoView(page->containerView);
        EXPECT_TRUE(SVProgressHUD::isVisible()) << "the spinner";
        ASSERT_TRUE(waitFor([&] { return page->chatID != 0; }, kWait)) << hudText();
        EXPECT_GT(page->chatID, 0);
        EXPECT_TRUE(page->isTalkGuardPending());
        // The talk stream asked for: stream 1 on the cloud road, no stream on the others.
        const bool cloudRoad = entry.protocol == "PUBLICCLOUD";
        // The cloud road and the other two protocols use different endpoints. The records were
        // cleared just before the start, so exactly one request must be the talk's.
        const auto asked = cloudRoad ? realtimeRequests() : qmvRealtimeRequests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(talkStreamRequests(), 1u);
        const PlistValue& channel = asked[0]["deviceChannels"][0];
        EXPECT_EQ(channel["deviceSn"].stringValue(), entry.serial);
        EXPECT_EQ(channel["channelId"].integerValue(), entry.channel);
        EXPECT_EQ(channel.contains("streamId"), cloudRoad);
        if (cloudRoad) {
            EXPECT_EQ(channel["streamId"].integerValue(), 1);
        }

        ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait)) << "the talk-started event";
        EXPECT_EQ(page->talkView->talkType(), 0);
        // The panel must hold the same id as the page, because closing the panel stops the talk by
        // the id it holds.
        EXPECT_EQ(page->talkView->chatID(), page->chatID);
        EXPECT_TRUE(page->containerView->isTalking());
        EXPECT_TRUE(soundOn());
        EXPECT_TRUE(soundButtonsSelected());
        EXPECT_FALSE(page->isTalkGuardPending());
        EXPECT_FALSE(SVProgressHUD::isVisible());
        EXPECT_TRUE(commands("chat_set_param").empty()) << "a two-way device is not switched";
        if (entry.protocol == "ROROZEDA2") {
            ASSERT_TRUE(pictures(5));
            loop->runUntilIdle();
            saveScreen("contractor_talk_panel_two_way.png");
        }
        // The guard does not fire once the talk started.
        loop->advance(kGuard + 1);
        EXPECT_TRUE(page->containerView->isTalking());
        EXPECT_EQ(hudText(), "");

        page->talkView->btnClick();
        loop->runUntilIdle();
        expectEnded("closed");
        EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the stop event clears the id";
        page->back();
        loop->runUntilIdle();
    }
}

TEST_F(SAContractorPreviewTalkTest, APasswordWithBackslashesAndQuotesTalks) {
    PreviewChannel quoted{kQuotedCamera, "ROROZEDA2", false, 0};
    quoted.password = kQuotedPassword;
    // The video plays with the same password first, so a failure in the next step points at how
    // the talk's own connect text is built.
    ASSERT_TRUE(openPlaying(quoted));
    ASSERT_TRUE(talking()) << "the talk's connect text keeps every backslash and quote";
    EXPECT_GT(page->chatID, 0);
    EXPECT_TRUE(page->containerView->isTalking());
    page->talkView->btnClick();
    loop->runUntilIdle();
    expectEnded("closed");
}

TEST_F(SAContractorPreviewTalkTest, ADeviceDoingBothIsSwitchedToTwoWayBeforeTheStartAndAtIt) {
    const auto all = everyProtocol();
    for (const auto& entry : {all[2], all[3], all[0]}) {
        SCOPED_TRACE(entry.serial);
        scriptMode(entry, "BOTH_MODE");
        ASSERT_TRUE(openPlaying(entry));
        ASSERT_EQ(page->containerView->supportChatType(), 1);
        cloud->reset();
        ASSERT_TRUE(startTwoWay());
        // The command is waited for, not read at once, because the page can have its id before the
        // device has recorded the command.
        EXPECT_TRUE(waitFor([&] { return !commands("chat_set_param").empty(); }, kWait)) << "before the start";
        ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait));
        // Two is the exact total: one switch before the SDK's start and one when the start event
        // arrives. Waiting for the panel first makes sure that event has been handled.
        ASSERT_TRUE(waitFor([&] { return commands("chat_set_param").size() == 2; }, kWait)) << "at the start event";
        for (const auto& command : commands("chat_set_param")) {
            EXPECT_EQ(command["param"]["chartAttr"]["chatMode"].stringValue(), "TWO_WAY");
            EXPECT_EQ(command["param"]["channelid"].integerValue(), entry.channel);
        }
        if (entry.protocol == "PUBLICCLOUD") {
            // A cloud device gets its command through the service, so the address is checked on
            // the outer request too. The last request is used because both switches go the same
            // way.
            const auto sent = requestsTo("/v1/udms/trans_cmd");
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back()["deviceSn"].stringValue(), entry.serial);
            EXPECT_EQ(sent.back()["channelId"].integerValue(), entry.channel);
        }
        page->talkView->btnClick();
        loop->runUntilIdle();
        expectEnded("closed");
        page->back();
        loop->runUntilIdle();
    }
}

TEST_F(SAContractorPreviewTalkTest, AFirstGenerationChannelTalksTwoWayWithoutAnyChatMode) {
    ASSERT_TRUE(openPlaying(firstCamera()));
    EXPECT_EQ(page->containerView->supportChatType(), 3);
    // Even told it does both, nothing is sent to a first-generation device.
    page->containerView->setSupportChatType(1);
    ASSERT_TRUE(talking());
    // Calls the sending method directly as well, so the empty records below hold for the method
    // itself and not just for the paths that lead to it.
    page->sendSetChatVideoView(page->containerView);
    loop->runUntilIdle();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(commands("chat_set_param").empty());
    EXPECT_TRUE(requestsTo("/v1/udms/trans_cmd").empty());
    EXPECT_TRUE(requestsTo("/relay").empty());
    page->talkView->btnClick();
    loop->runUntilIdle();
    expectEnded("closed");
}

TEST_F(SAContractorPreviewTalkTest, AnInstallerTalksToGrantedDevicesOfAnotherAccount) {
    const std::vector<std::string> serials = {"NBV500000005", "NBV550000055", "NBV720000072"};
    // The grant has to be in place before the list is fetched, since serial, protocol and password
    // for each opening are taken from that list.
    ASSERT_FALSE(cloud->grantRemoteOperation(LocalCloud::remoteOwnerAccount(), cloud->demoAccount(), serials).empty());
    Answers answers;
    SAMineModuleRequest::getSupportRemoteListForContractorsWithParam({}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, kWait));
    const PlistValue& list = answers.reply["data"]["deviceList"];
    ASSERT_TRUE(list.isArray());
    for (const auto& serial : serials) {
        SCOPED_TRACE(serial);
        PlistValue granted;
        for (size_t i = 0; i < list.count(); ++i)
            if (list[i]["deviceSn"].stringValue() == serial) granted = list[i];
        // A serial missing from the list leaves the value null, and the test ends here instead of
        // opening a channel with empty credentials.
        ASSERT_TRUE(granted.isDictionary());
        PreviewChannel entry{serial, granted["accessProtocol"].stringValue(), false, 0};
        entry.password = granted["devicePwd"].stringValue();
        auto model = channelModel(entry);
        // The entry carries the password but the other account's user name is set on the model,
        // and this must happen before opening because connecting uses both.
        model->setDeviceUser(granted["deviceUser"].stringValue());
        cloud->reset();
        ASSERT_TRUE(openPlaying(model));
        ASSERT_TRUE(talking());
        EXPECT_TRUE(page->containerView->isTalking());
        page->talkView->btnClick();
        loop->runUntilIdle();
        expectEnded("closed");
        page->back();
        loop->runUntilIdle();
    }
}

// ---- Refusals ----

TEST_F(SAContractorPreviewTalkTest, ARefusedMicrophoneAsksNothing) {
    ASSERT_TRUE(openPlaying(cloudCamera()));
    cloud->reset();
    // Denied only after the channel is playing, so the refusal comes from the talk's start and not
    // from the preview.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    // The buttons are switched on first; otherwise finding them off afterwards would not show that
    // the refusal reset them.
    page->voiceButtonStatus(true);
    page->startDoubleTalkVideoView(page->containerView);
    loop->runUntilIdle();
    EXPECT_EQ(hudText(), L("tvm_please_talk_power"));
    EXPECT_TRUE(soundButtonsDeselected());
    EXPECT_EQ(page->chatID, 0);
    EXPECT_FALSE(page->talkInProgress());
    // Gives a request sent by mistake the time to be recorded before the count is taken as 0.
    ASSERT_TRUE(settle());
    EXPECT_EQ(talkStreamRequests(), 0u);
}

TEST_F(SAContractorPreviewTalkTest, TalkStreamRepliesThatCannotTalkShowTheirTextOnEveryProtocol) {
    const auto all = everyProtocol();
    struct Case {
        const char* what;
        std::function<void(const PreviewChannel&, const std::string& path)> arrange;
        std::string text;
    };
    // The text follows the kind of failure. A reply that fails, cannot be parsed or has no code
    // gives the general failure text; a refusing code, on the envelope or on the channel's entry,
    // gives the text for that code; an accepted reply without a usable stream gives
    // tvm_device_opened_talk.
    const std::vector<Case> cases = {
        {"service failure", [](const PreviewChannel&, const std::string& path) { cloud->force(ForcedReply{path, std::nullopt, false, 500}); },
         L("tvm_talking_fail_reset")},
        {"malformed", [](const PreviewChannel&, const std::string& path) {
             cloud->force(ForcedReply{path, std::nullopt, false, 0, std::string("{\"code\": 1000, \"da")});
         }, L("tvm_talking_fail_reset")},
        {"no code", [](const PreviewChannel&, const std::string& path) { cloud->force(ForcedReply{path, std::nullopt, true}); },
         L("tvm_talking_fail_reset")},
        {"envelope refused", [](const PreviewChannel&, const std::string& path) { cloud->force(ForcedReply{path, 3007L}); },
         SAVideoTool::getServeceDetailCode(PlistValue(3007LL))},
        {"entry refused", [](const PreviewChannel& entry, const std::string&) {
             // Here the envelope succeeds and only the channel's own entry carries the code, so
             // the page has to look at both levels.
             cloud->setDeviceSetting(entry.serial, -1, "script:realtime", NSDictionary{{"code", 1005LL}});
         }, SAVideoTool::getServeceDetailCode(PlistValue(1005LL))},
        {"no data", [](const PreviewChannel& entry, const std::string&) {
             cloud->setDeviceSetting(entry.serial, -1, "script:realtime", NSDictionary{{"data", PlistValue()}});
         }, L("tvm_device_opened_talk")},
        {"no entry", [](const PreviewChannel& entry, const std::string&) {
             cloud->setDeviceSetting(entry.serial, -1, "script:realtime", NSDictionary{{"data", NSArray{}}});
         }, L("tvm_device_opened_talk")},
    };
    for (const auto& entry : {all[0], all[2], all[4]}) {
        ASSERT_TRUE(openPlaying(entry));
        const std::string path = entry.protocol == "PUBLICCLOUD" ? "/v1/udms/device/media/get_realtime_url"
                                                                 : "/v1/udms/device/media/get_qmv_realtime_url";
        for (const auto& c : cases) {
            SCOPED_TRACE(entry.serial + ": " + c.what);
            cloud->reset();
            c.arrange(entry, path);
            page->voiceButtonStatus(true);
            page->startDoubleTalkVideoView(page->containerView);
            ASSERT_TRUE(waitFor([&] { return hudText() == c.text; }, kWait)) << "\"" << hudText() << "\"";
            loop->runUntilIdle();
            EXPECT_TRUE(soundButtonsDeselected());
            EXPECT_EQ(page->chatID, 0) << "nothing reached the SDK's start";
            EXPECT_TRUE(openTalks().empty());
            EXPECT_FALSE(page->talkView);
            EXPECT_FALSE(page->isTalkGuardPending());
            EXPECT_FALSE(page->talkInProgress());
            // This script belongs to the device and not to a single request, so it is removed by
            // hand before the next row.
            cloud->setDeviceSetting(entry.serial, -1, "script:realtime", PlistValue());
            // The first three rows expect the same text. Without clearing the HUD, the next row's
            // wait would be met by the message of the row before.
            STProgressHUD::dismiss();
            loop->advance(1);
        }
        page->back();
        loop->runUntilIdle();
    }
}

// ---- The guard and the chat events ----

TEST_F(SAContractorPreviewTalkTest, TheGuardStopsAStartTheDeviceNeverAnswered) {
    silence(secondCamera());
    ASSERT_TRUE(openPlaying(secondCamera()));
    page->soundAction(page->soundBtn);
    ASSERT_TRUE(soundOn());
    // The SDK gives an id without the device's answer, so the start succeeds here and only the
    // start event stays away.
    ASSERT_TRUE(startTwoWay());
    // Listening goes off for the start; only a start event would switch it on again.
    EXPECT_FALSE(soundOn());
    EXPECT_FALSE(page->containerView->isAudioing());
    EXPECT_TRUE(soundButtonsDeselected());
    const int started = page->chatID;
    // Exactly one talk may be open, and it must be the page's, since that is the one the guard has
    // to stop.
    EXPECT_EQ(openTalks(), std::vector<int>{started});
    // Time for the talk's packets to reach the device, which stays silent.
    ASSERT_TRUE(pictures(10));
    // With the guard at 20 s this stops at 19.5 s, where it must still be pending, and the next
    // step of 1 s reaches 20.5 s, where it must have fired. Another advance of the clock in
    // between would spoil the first check.
    loop->advance(kGuard - 0.5);
    EXPECT_TRUE(page->isTalkGuardPending());
    EXPECT_FALSE(page->talkView) << "no start event";
    loop->advance(1);
    EXPECT_EQ(hudText(), L("tvm_talking_fail_reset"));
    EXPECT_FALSE(page->talkView);
    expectEnded("the guard");
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the stop's event clears the id";
}

TEST_F(SAContractorPreviewTalkTest, ChatEventsAsTheTableSays) {
    // The silent device keeps real start events away, so the page sees only the events passed in
    // by hand.
    silence(secondCamera());
    ASSERT_TRUE(openPlaying(secondCamera()));
    struct Case {
        int state;
        NSDictionary json;
        std::string text;  // the HUD afterwards
        bool chatKept;
    };
    // States 2 and 3 show the connection text for their code, and a missing code is looked up as
    // null. The other states show nothing, but each one still clears the id and disarms the guard.
    const std::vector<Case> cases = {
        {2, {{"code", 1004LL}}, SAVideoTool::getConnectDetailCode(PlistValue(1004LL)), false},
        {3, {{"code", 1001LL}}, SAVideoTool::getConnectDetailCode(PlistValue(1001LL)), false},
        {3, {{"code", 1008LL}}, SAVideoTool::getConnectDetailCode(PlistValue(1008LL)), false},
        {3, {}, SAVideoTool::getConnectDetailCode(PlistValue()), false},
        {4, {}, "", false},
        {9, {}, "", false},
        {-1, {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(startTwoWay());
        ASSERT_TRUE(page->isTalkGuardPending());
        // On a silent device no start event sets these, so they are set by hand; the checks after
        // the event can then tell whether it reset them.
        page->containerView->setIsTalking(true);
        page->voiceButtonStatus(true);
        chatEvent(c.state, c.json);
        EXPECT_FALSE(page->isTalkGuardPending()) << "every event disarms the guard";
        EXPECT_EQ(page->chatID, 0);
        EXPECT_FALSE(page->talkView);
        if (c.state == 4) {
            EXPECT_TRUE(soundButtonsSelected()) << "a stop event only clears the id";
            EXPECT_TRUE(page->containerView->isTalking());
        } else {
            EXPECT_TRUE(soundButtonsDeselected());
            EXPECT_EQ(hudText(), c.text);
        }
        if (c.state == 2 || c.state == 3) {
            EXPECT_FALSE(page->containerView->isTalking());
        }
        // No guard comes later.
        loop->advance(kGuard + 1);
        EXPECT_NE(hudText(), L("tvm_talking_fail_reset"));
        page->stopDoubleTalkChannel(SAContractorVideoPreviewController::kLocalChannel);
        // A stop event the SDK gives follows its own stop; told here by the test, the talk is stopped by it too.
        if (c.state == 4)
            for (const int id : openTalks()) sdk->stopTalk(id);
        // Each row must begin with no open talk, or a leftover from one state would be mistaken
        // for the next row's.
        ASSERT_TRUE(waitFor([&] { return openTalks().empty(); }, kWait));
        STProgressHUD::dismiss();
        loop->advance(1);
    }
}

TEST_F(SAContractorPreviewTalkTest, TheStartEventOpensThePanelAndTheStopEventLeavesIt) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    ASSERT_TRUE(talking());
    const auto panel = page->talkView;
    // The id is saved now because the stop event sets the page's own to 0.
    const int chat = page->chatID;
    // Talk event 4 only clears the id; the panel stays until it is closed.
    chatEvent(4);
    EXPECT_EQ(page->chatID, 0);
    EXPECT_EQ(page->talkView, panel);
    EXPECT_TRUE(page->containerView->isTalking());
    // The panel's close still stops the talk it runs.
    page->stopTalkDelegateCallBackType(0, chat);
    expectEnded("closed after the stop event");
}

// ---- Every end of a talk ----

TEST_F(SAContractorPreviewTalkTest, EveryEndOfATalkStopsItAndClosesThePanel) {
    struct End {
        const char* what;
        std::function<void()> end;
        bool pageStays;  // the page can talk again afterwards
    };
    // The lambdas look up the page when they run, not when the table is built, so each one acts on
    // the page opened in its own round.
    const std::vector<End> ends = {
        {"panel close", [&] { page->talkView->btnClick(); }, true},
        {"landscape", [&] { ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight)); }, false},
        {"stream switch", [&] { page->chooseHDAction(page->hdBtn); }, false},
        {"back", [&] { page->back(); }, false},
        {"background", [&] { post("didEnterBackGround"); }, false},
        {"failed connection", [&] { event(2, {{"code", 1001LL}}); }, false},
    };
    // Six ends in two states make twelve rounds. While talking, the panel and the open talk must
    // both go; while the start waits there is only an id and an armed guard, which every end must
    // clean up too.
    for (const bool started : {true, false}) {
        for (const auto& e : ends) {
            const std::string what = std::string(e.what) + (started ? " while talking" : " while the start waits");
            SCOPED_TRACE(what);
            // Faults stay on the device across rounds, so they are set explicitly each time,
            // either to none or to a silent talk.
            if (started) cloud->setDeviceFaults(kSecondCamera, {});
            else silence(secondCamera());
            ASSERT_TRUE(openPlaying(secondCamera()));
            ASSERT_TRUE(started ? talking() : startTwoWay());
            ASSERT_FALSE(openTalks().empty());
            if (!started && !page->talkView && std::string(e.what) == "panel close") {
                // No panel yet to close: the page's own stop is the end here.
                page->stopDoubleTalkChannel(SAContractorVideoPreviewController::kLocalChannel);
            } else {
                e.end();
            }
            // Pending layout and queued work are run before the checks, so an end that is carried
            // out through them, such as the rotation, is complete.
            window->layoutIfNeeded();
            loop->runUntilIdle();
            EXPECT_FALSE(page->talkView);
            EXPECT_FALSE(page->containerView->isTalking());
            EXPECT_FALSE(page->isTalkGuardPending());
            EXPECT_TRUE(soundButtonsDeselected());
            EXPECT_TRUE(openTalks().empty()) << "the microphone stays open";
            // Nothing the guard would still do.
            loop->advance(kGuard + 1);
            EXPECT_NE(hudText(), L("tvm_talking_fail_reset"));
            (void)e.pageStays;
            // The landscape round leaves the interface turned, and the next round must open its
            // page in portrait again.
            UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait);
            window->layoutIfNeeded();
            // The back round has already left the page, so going back is done only for pages that
            // are still open.
            if (!page->hasLeft()) page->back();
            loop->runUntilIdle();
            STProgressHUD::dismiss();
            loop->advance(1);
        }
    }
}

TEST_F(SAContractorPreviewTalkTest, AReplyAfterTheTalkWasLetGoStartsNothing) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    // Holding the reply keeps the start in its earliest state: the request is out, but there is no
    // id, no guard and no panel that could show the talk was let go.
    cloud->hold("/v1/udms/device/media/get_qmv_realtime_url");
    page->startDoubleTalkVideoView(page->containerView);
    ASSERT_TRUE(waitFor([&] { return qmvRealtimeRequests().size() == 1; }, kWait));
    EXPECT_TRUE(page->talkInProgress()) << "a start waiting for its reply";
    // Turned to landscape before the reply came.
    ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
    window->layoutIfNeeded();
    loop->runUntilIdle();
    EXPECT_FALSE(page->talkInProgress());
    // The reply now arrives for a start that no longer exists. If the page did not check this, it
    // would open a talk, and with it the microphone, in landscape without a panel.
    cloud->release("/v1/udms/device/media/get_qmv_realtime_url");
    // The late reply must have been handled before the checks, since an id still at 0 would
    // otherwise only mean that it had not arrived.
    ASSERT_TRUE(settle());
    loop->runUntilIdle();
    EXPECT_EQ(page->chatID, 0);
    EXPECT_TRUE(openTalks().empty());
    EXPECT_FALSE(page->isTalkGuardPending());
}

}  // namespace
