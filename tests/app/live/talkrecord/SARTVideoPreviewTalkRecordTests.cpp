// Listening, talk, recordings and snapshots of the live page against the local cloud service and a playing
// simulated device, timers on the manual clock: two-way talk with the device's echo, the chat mode, the 20 s
// guard, refusals and failed replies, the one-way panel with hold-to-talk; 5 s and 6 s recordings read back,
// the deleting rule, snapshots and their pop-ups with the look and share actions; pictures under artifacts/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AVFoundation/AVAsset.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSURL.h"
#include "app/live/LivePageTestSupport.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileMainViewController.h"
#include "network/devicelink/SAVideoView.h"
#include "support/RunLoopTest.h"

namespace {

using namespace LivePage;
using NimbravaTest::DeviceFaults;
using NimbravaTest::ForcedReply;

// The ROROZEDA2 talk tests count their address requests on this path, and the PUBLICCLOUD test
// counts and forces its replies on the one below, so a count on the wrong constant stays 0
// whatever the page does.
const char* const kQmvRealtime = "/v1/udms/device/media/get_qmv_realtime_url";
const char* const kRealtime = "/v1/udms/device/media/get_realtime_url";

// The next talk address request answered with an HTTP error status or this body.
ForcedReply forced(int status, std::optional<std::string> body = std::nullopt) {
    // The path is fixed to kRealtime, so a forced reply serves the PUBLICCLOUD test and would not
    // touch a talk that asks for its address on kQmvRealtime. The cases pass either 500 with no
    // body or status 0 with a body.
    ForcedReply reply;
    reply.path = kRealtime;
    reply.httpStatus = status;
    reply.body = std::move(body);
    return reply;
}

// Holds what the talk, recording and snapshot tests share: a camera opened and playing, the
// cloud's request log read back as counts and chat modes, and a recording of a chosen length. Two
// kinds of time run side by side: waitFor and pictures() wait in real time for the device's
// stream, while counters, guards and pop-ups move when a test advances the loop's clock.
class LiveTalkRecordTest : public LivePageTest {
protected:
    // The base goes first because the settings below need its cloud service.
    void SetUp() override {
        LivePageTest::SetUp();
        // The suite's service keeps device settings: the camera's talk mode another test chose would reach
        // the page whenever its answer came, before or after a talk starts.
        cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "TWO_WAY"}});
        // Each test starts with the microphone granted; the refusal test denies it for one case
        // and grants it again at the next.
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        // Samples played by an earlier test would otherwise count towards the echo that the
        // two-way test looks for.
        AVAudioStreamOutput::clearRecord();
    }
    // The pop-up and the timers are finished while the page and its loop still exist. The base
    // then takes the page down, and the process-wide microphone settings are put back last. The
    // page can be null here, since a test may have reset it.
    void TearDown() override {
        if (page) page->hideCaptureViewMethod();
        // Runs the clock past the talk guard, so one that a test left armed expires here and not
        // during the base's tear-down.
        loop->advance(kTalkGuardEnd);
        LivePageTest::TearDown();
        AVCaptureDevice::resetAuthorizationForTesting();
        AVMicrophone::setSamplesForTesting({});
    }
    // One second past the guard: with its 20 s this is 21 s, enough for a guard armed at the
    // current clock time to have fired.
    static constexpr double kTalkGuardEnd = SARTVideoPreviewViewController::kTalkGuard + 1;

    // The page on one camera, playing; its window.
    SAVideoView::Ptr openPlaying(const std::string& serial, const std::string& protocol) {
        // A null result means the stream did not play in time, so callers assert the window before
        // they use it.
        open(channel(serial, 0, protocol, false));
        if (!waitForPlaying(1)) return nullptr;
        loop->runUntilIdle();
        return page->selectedWindow();
    }
    // The page on a camera of its own with these faults, playing; its window.
    SAVideoView::Ptr openFaulty(const std::string& serial, const DeviceFaults& faults) {
        // The device is registered and given its faults before the page opens. Each faulty camera
        // has a serial of its own, because the suite shares one service and the faults must not
        // reach kRelayCamera.
        cloud->addDevice(device(serial, "IPC", "ROROZEDA2"));
        cloud->setDeviceFaults(serial, faults);
        return openPlaying(serial, "ROROZEDA2");
    }
    // Tag 2 is the talk button of the control box; the stream switch test takes the record button
    // with tag 1.
    UIButton::Ptr talkButton() const { return page->controlBox->getControlBtnWithTag(2); }
    // The name under which the played samples of one window are looked up; it has to match the
    // player's naming exactly, local channel number included.
    std::string source(const SAVideoView::Ptr& view) const {
        return "QZSPlayerSDK window " + std::to_string(view->nLocalChannelNumber());
    }
    // Counts in the service's request log, so a test calls cloud->reset() first to leave out the
    // requests made while the page opened.
    size_t requestsTo(const std::string& path) const {
        size_t count = 0;
        const PlistValue all = cloud->requests();
        // The comparison adds 1 for a matching path and 0 for another.
        for (size_t i = 0; i < all.count(); ++i) count += all[i]["path"].stringValue() == path;
        return count;
    }
    // The chat modes the device was sent, in order, by either road.
    std::vector<std::string> chatModes() const {
        std::vector<std::string> modes;
        const PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            // A command reaches the device through the relay or through the service's pass-through
            // call; other requests carry no device command to read.
            if (path != "/relay" && path != "/v1/udms/trans_cmd") continue;
            // The command travels as JSON text inside the request's own JSON body, so the data
            // field is parsed a second time.
            const PlistValue command =
                NSJSONSerialization::JSONObjectWithData(std::string_view(all[i]["body"]["data"].stringValue()));
            // Other commands to the device take the same roads and must not be counted as chat
            // modes.
            if (command["method"].stringValue() != "chat_set_param") continue;
            modes.push_back(command["param"]["chartAttr"]["chatMode"].stringValue());
        }
        return modes;
    }
    std::string toastText() const {
        // A toast taken off the screen reads as empty even if its label still holds the text, so
        // an old message cannot satisfy a later wait.
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->superview() ? hud->label()->text() : "";
    }
    // Real time for the device's stream: this many more pictures decoded in the window.
    bool pictures(const SAVideoView::Ptr& view, uint64_t count) {
        // The count starts from the pictures decoded so far: with 200 decoded and 60 asked for,
        // the wait ends at 260. It returns false if the stream stalls.
        const uint64_t from = sdk->decodedCount(view->nLocalChannelNumber());
        return waitFor([&] { return sdk->decodedCount(view->nLocalChannelNumber()) >= from + count; }, kWait);
    }
    // A recording of the given counter length, stopped from the page.
    void record(const SAVideoView::Ptr& view, double seconds) {
        // A failed assertion here leaves this helper but not the test, so the caller has to check
        // HasFatalFailure() afterwards.
        page->recordVideoMethodOpen(true, view);
        ASSERT_TRUE(waitFor([&] { return view->isRecordingVideo(); }, kWait));
        ASSERT_EQ(page->recordTimerView()->superview(), view);
        // Past the stream's next keyframe, where the file's pictures begin.
        ASSERT_TRUE(pictures(view, 60));
        // The counter's seconds come from the clock, so a 6 s recording is long by its counter and
        // not by the real time spent.
        loop->advance(seconds);
        // The exact match also proves that the real-time wait for pictures added nothing to the
        // counter.
        ASSERT_DOUBLE_EQ(page->recordTimerView()->timeInterval(), seconds);
        // Returns as soon as the stop is asked for; the file is finished later, so the caller
        // waits for the pop-up or the toast.
        page->recordVideoMethodOpen(false, view);
    }
};

// Follows one talk from start to stop. First the id arrives with the service's reply, then the
// device's start event creates the panel, and each step is awaited on its own. Across these tests
// TWO_WAY reads as support type 3, BOTH_MODE as 1 and ONE_WAY as 2; talk type 0 is the two-way
// page and 1 the one-way page.
TEST_F(LiveTalkRecordTest, TwoWayTalkEchoesTheMicrophoneAndStopsWithListeningOff) {
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "TWO_WAY"}});
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->supportChatType(), 3);
    // Drops the requests made while opening, so the single address request counted below belongs
    // to the talk.
    cloud->reset();
    // Listening is on beforehand, so that the switch to off during the start can be seen.
    page->setListenStatus(true, view);
    EXPECT_TRUE(sdk->isSoundOn(view->nLocalChannelNumber()));
    // One constant value is easy to recognise among the device's own sound when the played samples
    // are searched.
    AVMicrophone::setSamplesForTesting(std::vector<int16_t>(160, 1234));

    page->startDoubleTalkVideoView(view);
    EXPECT_TRUE(SVProgressHUD::isVisible()) << "busy while the talk starts";
    // A positive id means a running talk and 0 means none; a failed start may leave a value below
    // 0.
    ASSERT_TRUE(waitFor([&] { return page->chatID > 0; }, kWait));
    EXPECT_EQ(requestsTo(kQmvRealtime), 1u);
    EXPECT_FALSE(view->isAudioing()) << "listening goes off for the start";
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait)) << "the device's start event";
    EXPECT_TRUE(view->isTalking());
    EXPECT_TRUE(view->isAudioing());
    EXPECT_TRUE(talkButton()->isSelected());
    EXPECT_TRUE(page->panelView()->soundBtn()->isSelected());
    EXPECT_EQ(page->talkView->talkType(), 0);
    EXPECT_EQ(page->talkView->chatID(), page->chatID);
    EXPECT_EQ(page->talkView->window(), window);
    EXPECT_TRUE(chatModes().empty()) << "a two-way-only device gets no chat mode";
    // The device plays the phone's samples back into its own audio.
    ASSERT_TRUE(waitFor([&] {
        // The samples are read afresh at each poll, because the echo arrives in pieces while the
        // stream plays.
        const auto played = AVAudioStreamOutput::playedSamples(source(view));
        return std::count(played.begin(), played.end(), int16_t(1234)) >= 160;
    }, kWait)) << "the echo was heard";
    saveScreen("live_talk_panel_two_way.png");

    // Switching listening off during a talk keeps it on.
    page->listenOperationVideoView(view, false);
    EXPECT_TRUE(view->isAudioing());
    EXPECT_TRUE(page->panelView()->soundBtn()->isSelected());
    // The start event disarmed the guard.
    loop->advance(kTalkGuardEnd);
    EXPECT_TRUE(view->isTalking());
    EXPECT_TRUE(page->talkView);

    page->stopDoubleTalkChannel(page->selectLocalChannel);
    // The panel and the window's state go at once, while the id goes with the device's stop event
    // and is awaited separately below.
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(view->isTalking());
    EXPECT_FALSE(view->isAudioing()) << "listening ends off, as it was before the talk or not";
    EXPECT_FALSE(sdk->isSoundOn(view->nLocalChannelNumber()));
    EXPECT_FALSE(talkButton()->isSelected());
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the stop event clears the id";
}

// A device with both modes has to be told which one to use. The page sends TWO_WAY twice, which
// the list of two equal commands shows, whereas a two-way-only device gets none.
TEST_F(LiveTalkRecordTest, ADeviceWithBothModesGetsTwoWayBeforeTheStartAndAtIt) {
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}});
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    // The mode arrives with a settings answer some time after playback begins; a talk started
    // earlier could still see another support type.
    ASSERT_TRUE(waitFor([&] { return view->supportChatType() == 1; }, kWait));
    cloud->reset();
    // The mode is set again after the reset, so a settings request made during the talk is
    // answered with BOTH_MODE too.
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}});
    page->startDoubleTalkVideoView(view);
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait));
    EXPECT_FALSE(page->talkView->changeTalkView()->isHidden()) << "both pages offered";
    EXPECT_TRUE(waitFor([&] { return chatModes().size() == 2; }, kWait));
    EXPECT_EQ(chatModes(), (std::vector<std::string>{"TWO_WAY", "TWO_WAY"}));
    page->stopDoubleTalkChannel(page->selectLocalChannel);
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait));
}

// The device takes the talk audio and never plays it back, so no chat event comes before the guard: a device
// that echoed could start the talk before any test could stop the page hearing of it.
TEST_F(LiveTalkRecordTest, TheGuardStopsAStartTheDeviceNeverAnswered) {
    DeviceFaults faults;
    // The talk itself starts and gets an id; what stays away is the event that would open the
    // panel and disarm the guard.
    faults.silentTalk = true;
    const auto view = openFaulty("LIVECAMTALK1", faults);
    ASSERT_TRUE(view);
    page->startDoubleTalkVideoView(view);
    // Waiting for any value other than 0 lets a failed start end the wait at once; the next check
    // then tells a running talk from a failure.
    ASSERT_TRUE(waitFor([&] { return page->chatID != 0; }, kWait)) << hudText();
    ASSERT_GT(page->chatID, 0) << hudText();
    // Time for the talk's packets to reach the device and for an answer it will not give.
    ASSERT_TRUE(pictures(view, 10));
    // The two steps bracket the guard: with 20 s, the clock stands at 19.5 s with the talk still
    // waiting, then at 20.5 s with the guard fired.
    loop->advance(SARTVideoPreviewViewController::kTalkGuard - 0.5);
    EXPECT_TRUE(page->chatID > 0);
    EXPECT_FALSE(page->talkView) << "no start event";
    loop->advance(1);
    EXPECT_EQ(hudText(), L("tvm_talking_fail_reset"));
    EXPECT_FALSE(view->isTalking());
    EXPECT_FALSE(talkButton()->isSelected());
    EXPECT_FALSE(page->talkView);
    // The running talk was stopped with its id, so the microphone does not stay open.
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait));
}

// Runs each way a start can fail before a talk exists, and checks that all of them leave the same
// state: button released, window not talking, no panel and no running id.
TEST_F(LiveTalkRecordTest, RefusalsAndFailedRepliesEndTheStartWithTheirTexts) {
    const auto view = openPlaying(kCloudCamera, "PUBLICCLOUD");
    ASSERT_TRUE(view);
    struct Case {
        const char* what;
        // Called after the reset and the renewed permission, so what it sets up holds for its own
        // case.
        std::function<void()> arrange;
        std::string text;
        // Address requests expected: 0 for the refused microphone, which ends the start before the
        // service is asked, and 1 for the others, so a failure is not retried.
        size_t requests;
    };
    const std::vector<Case> cases = {
        {"microphone refused",
         [] { AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied); },
         L("tvm_please_talk_power"), 0},
        {"service failure", [&] { cloud->force(forced(500)); },
         L("tvm_talking_fail_reset"), 1},
        {"malformed reply", [&] { cloud->force(forced(0, "{\"code\": 1000, \"da")); },
         L("tvm_talking_fail_reset"), 1},
        {"no data", [&] { cloud->force(forced(0, "{\"code\": 1000}")); },
         L("tvm_device_opened_talk"), 1},
        {"entry refused",
         [&] {
             // The reply as a whole succeeds with 1000 while its single entry fails with 1005, and
             // the text shown must come from the entry's code.
             cloud->force(forced(0, "{\"code\": 1000, \"data\": [{\"code\": 1005}]}"));
         },
         SAVideoTool::getServeceDetailCode(PlistValue(1005LL)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud->reset();
        // Undoes the first case's denial; without it the later cases would end at the microphone
        // and never reach the service.
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        c.arrange();
        // The start is called directly, so the button is selected by hand as a tap would leave it;
        // otherwise the check that it is released would prove nothing.
        talkButton()->setSelected(true);
        page->startDoubleTalkVideoView(view);
        ASSERT_TRUE(waitFor([&] { return hudText() == c.text; }, kWait)) << hudText();
        loop->runUntilIdle();
        EXPECT_FALSE(talkButton()->isSelected());
        EXPECT_FALSE(view->isTalking());
        EXPECT_FALSE(page->talkView);
        // Zero and negative values both count as no running talk, since a failed start may leave
        // either.
        EXPECT_LE(page->chatID, 0);
        EXPECT_EQ(requestsTo(kRealtime), c.requests);
        // Runs out a guard this case may have armed, so it cannot put its own text up during the
        // next one.
        loop->advance(kTalkGuardEnd);
    }
}

// Here the service accepts the talk and the device itself turns it down, so the text comes from
// the connection codes and not from the service codes used for a refused entry.
TEST_F(LiveTalkRecordTest, ADeviceThatRefusesTalkClearsTheWindowWithItsCode) {
    DeviceFaults faults;
    faults.refuseTalk = true;
    const auto view = openFaulty("LIVECAMTALK0", faults);
    ASSERT_TRUE(view);
    page->startDoubleTalkVideoView(view);
    // The started talk's id lasts only until the refusal, which a loaded main thread may take in the same
    // turn: the refusal's text is what stays.
    const std::string refused = SAVideoTool::getConnectDetailCode(PlistValue(1004LL));
    ASSERT_TRUE(waitFor([&] { return hudText() == refused; }, kWait)) << hudText();
    EXPECT_EQ(page->chatID, 0);
    EXPECT_FALSE(view->isTalking());
    EXPECT_FALSE(talkButton()->isSelected());
    EXPECT_FALSE(page->talkView);
}

// With a one-way device the panel opens at once and without a talk; the talk starts when the
// button is held. The device's sound is on while the panel waits and off while the button is
// pressed.
TEST_F(LiveTalkRecordTest, AOneWayDeviceOpensThePanelAndHoldToTalkMutesTheDevice) {
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}});
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return view->supportChatType() == 2; }, kWait));
    cloud->reset();
    cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}});
    page->startDoubleTalkVideoView(view);
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "nothing to wait for";
    ASSERT_TRUE(page->talkView);
    EXPECT_EQ(page->talkView->talkType(), 1);
    EXPECT_TRUE(view->isTalking());
    EXPECT_TRUE(talkButton()->isSelected());
    EXPECT_TRUE(sdk->isSoundOn(view->nLocalChannelNumber()));
    EXPECT_EQ(requestsTo(kQmvRealtime), 0u) << "no talk starts until a press";
    EXPECT_EQ(page->chatID, 0);
    // The button needs its final frame before its centre is turned into a touch point.
    window->layoutIfNeeded();
    saveScreen("live_talk_panel_one_way.png");

    const auto button = page->talkView->singleTalkBtn();
    const CGRect b = button->bounds();
    // A null target view converts the button's centre into window coordinates, which the injected
    // touch uses.
    input->touchDown(button->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr));
    // Long enough for the touch to be taken as a long press, which the next line confirms.
    loop->advance(0.6);
    ASSERT_TRUE(page->talkView->isLongGes());
    EXPECT_FALSE(sdk->isSoundOn(view->nLocalChannelNumber())) << "muted while pressed";
    ASSERT_TRUE(waitFor([&] { return page->chatID > 0; }, kWait)) << "the panel's own talk, told to the page";
    // Closing the panel during the press stops that talk.
    page->stopTalkDelegateCallBackType(1, page->chatID);
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(view->isTalking());
    EXPECT_FALSE(view->isAudioing());
    // The finger lifts after the panel has gone, and the short advance lets whatever the end of
    // the press still triggers happen inside this test.
    input->touchUp();
    loop->advance(0.1);
}

// A recorder's channel in a split, chosen and pressed with the touches a mouse gives: the finger wobbles a point
// or two while it is held. The press talks to the chosen window until the finger lifts.
TEST_F(LiveTalkRecordTest, HoldToTalkOnARecorderWindowOfASplitTalksUntilTheMouseLifts) {
    cloud->setDeviceSetting(kSmallRecorder, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}});
    std::vector<SAChannelModel::Ptr> all;
    for (int i = 0; i < 4; ++i) all.push_back(channel(kSmallRecorder, i, "ROROZEDA2", true));
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    // The third of the four windows, not the one the page opened on, so the talk reaches it only
    // if the tap really changed the selection.
    const auto chosen = manager()->videosArray[2];
    ASSERT_TRUE(waitFor([&] { return chosen->supportChatType() == 2; }, kWait));
    loop->runUntilIdle();
    // Centre of a view in window coordinates, for touches given to the injectors.
    const auto centre = [](const UIView::Ptr& view) {
        const CGRect b = view->bounds();
        return view->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
    };
    input->tap(centre(chosen));
    loop->advance(0.5);  // past a second tap's time
    ASSERT_EQ(page->selectedWindow(), chosen);
    cloud->reset();
    input->tap(centre(talkButton()));
    loop->advance(0.5);
    ASSERT_TRUE(page->talkView) << hudText();
    ASSERT_EQ(page->talkView->talkType(), 1);

    const CGPoint at = centre(page->talkView->singleTalkBtn());
    UIEventInjector mouse;  // as the desktop's: the frontmost window that takes the touch
    mouse.touchDown(at);
    // The offsets are from the pressed point and do not add up, so the finger stays within about
    // two points of it. Four steps of 0.1 s and the 0.3 s below make a press of 0.7 s.
    for (const CGPoint wobble : {CGPointMake(1, 0), CGPointMake(1, 1), CGPointMake(0, 2), CGPointMake(-1, 1)}) {
        loop->advance(0.1);
        mouse.touchMove(CGPointMake(at.x + wobble.x, at.y + wobble.y));
    }
    loop->advance(0.3);
    ASSERT_TRUE(page->talkView && page->talkView->isLongGes()) << hudText();
    // Ends on the talk's id or on the loss of the panel, so a failed start is reported at once
    // with the message on screen and not after the full wait.
    ASSERT_TRUE(waitFor([&] { return page->chatID > 0 || !page->talkView; }, kWait));
    ASSERT_TRUE(page->talkView) << hudText();
    // The start event of the chosen window's channel (the panel hears no other) takes the busy spinner away.
    ASSERT_TRUE(waitFor([&] { return !SVProgressHUD::isVisible() || !page->talkView; }, kWait)) << hudText();
    loop->runUntilIdle();
    ASSERT_TRUE(page->talkView) << hudText();
    EXPECT_TRUE(page->talkView->isLongGes());
    EXPECT_NE(hudText(), L("tvm_talking_fail_reset"));
    EXPECT_FALSE(sdk->isSoundOn(chosen->nLocalChannelNumber())) << "muted while held";

    // The finger is a point off the place it pressed when it lifts, and the release still has to
    // end the talk.
    mouse.touchMove(CGPointMake(at.x + 1, at.y));
    mouse.touchUp();
    loop->runUntilIdle();
    ASSERT_TRUE(page->talkView) << "the one-way panel stays for the next press";
    EXPECT_FALSE(page->talkView->isLongGes());
    EXPECT_TRUE(sdk->isSoundOn(chosen->nLocalChannelNumber())) << "the sound is back after the release";
    // This is the id kept by the panel, which started the talk, and not the page's.
    EXPECT_TRUE(waitFor([&] { return page->talkView->chatID() == 0; }, kWait)) << "the talk was stopped";
}

// The camera has the TWO_WAY setting from SetUp, so this is the page's own talk under the two-way
// panel. Leaving the window must take the panel down at once and stop the talk on the device.
TEST_F(LiveTalkRecordTest, LeavingTheWindowEndsItsTalk) {
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    page->startDoubleTalkVideoView(view);
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait));
    page->releaseRecordAndAudioNlocalChannel(page->selectLocalChannel, false);
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(view->isTalking());
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait));
}

// The device's modes read one-way by the time its start event opens the panel: the page's own two-way talk
// runs under the one-way page all the same, and leaving the window stops it.
TEST_F(LiveTalkRecordTest, LeavingTheWindowEndsATalkUnderAOneWayPanel) {
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    page->startDoubleTalkVideoView(view);
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait));
    // Kept for the failure message, as the page's id is expected to be 0 by then.
    const int running = page->chatID;
    ASSERT_GT(running, 0);
    view->setSupportChatType(2);
    // Builds the panel again with the changed support type, which gives talk type 1 while the
    // two-way talk goes on.
    page->creatTalkViewVideoView(view);
    ASSERT_EQ(page->talkView->talkType(), 1);
    page->releaseRecordAndAudioNlocalChannel(page->selectLocalChannel, false);
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(view->isTalking());
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the stop event of talk " << running;
}

// ---- Recordings and snapshots ----

using SARTRecordVideoTimerViewTest = NimbravaTest::RunLoopTest;

// Drives the recording counter alone, without a page or a device. A length of exactly 5 s is
// rejected and 6 s accepted, so the limit itself does not count as long enough.
TEST_F(SARTRecordVideoTimerViewTest, CountsOnceASecondAndKeepsOnlyMoreThanFiveSeconds) {
    auto timer = NSAlloc<SARTRecordVideoTimerView>();
    timer->initWithFrame(CGRectZero);
    timer->start();
    EXPECT_EQ(timer->timeLab()->text(), "00:00");
    // The starting state is remembered because the blink is a change from it, whichever state the
    // dot starts in.
    const bool dot = timer->dotImgView()->isHidden();
    loop->advance(1);
    EXPECT_EQ(timer->timeLab()->text(), "00:01");
    EXPECT_NE(timer->dotImgView()->isHidden(), dot) << "the dot blinks";
    loop->advance(4);
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 5);
    EXPECT_FALSE(timer->judgeBeforeTime()) << "5 s is too short";
    loop->advance(1);
    EXPECT_TRUE(timer->judgeBeforeTime());
    // One tick short of an hour: the next second makes 3600, which must read 01:00:00 and not
    // 60:00.
    timer->setTimeInterval(3599);
    loop->advance(1);
    EXPECT_EQ(timer->timeLab()->text(), "01:00:00");
    // Started again without a stop, so the reset to 0 comes from start() itself.
    timer->start();
    EXPECT_EQ(timer->timeInterval(), 0) << "a new start counts from 0";
    timer->stop();
    EXPECT_FALSE(timer->link());
    EXPECT_EQ(timer->timeLab()->text(), "00:00");
    // Three seconds without a tick show that no timer outlived the stop.
    loop->advance(3);
    EXPECT_EQ(timer->timeInterval(), 0);
}

// Records once on each side of the limit: 6 s gives a file and a pop-up, 5 s gives a toast and no
// file. Both use the same page, so the second also shows that the first left it ready to record.
TEST_F(LiveTalkRecordTest, RecordingsLongerThanFiveSecondsAreKeptShorterOnesDeleted) {
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    struct Case {
        double seconds;
        bool kept;
    };
    for (const Case c : {Case{6, true}, Case{5, false}}) {
        SCOPED_TRACE(c.seconds);
        record(view, c.seconds);
        // The assertions inside record() end only that helper; without this check the test would
        // go on with a recording that never ran.
        if (HasFatalFailure()) return;
        const std::string started = page->recordVideoPath;
        if (c.kept) {
            ASSERT_TRUE(waitFor([&] { return page->isCaptureViewShown(); }, kWait));
            const auto shown = page->screenCaptureView();
            EXPECT_TRUE(shown->isVideo());
            EXPECT_FALSE(shown->playBtn()->isHidden());
            EXPECT_EQ(shown->localPath(), page->recordVideoPath);
            EXPECT_TRUE(shown->coverImage()) << "the frame at 0.1 s";
            ASSERT_TRUE(std::filesystem::exists(page->recordVideoPath));
            EXPECT_EQ(std::filesystem::path(page->recordVideoPath).extension(), ".mp4");
            auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(page->recordVideoPath));
            ASSERT_TRUE(asset);
            EXPECT_GT(CMTimeGetSeconds(asset->duration()), 0);
            EXPECT_FALSE(view->isRecordingVideo());
            EXPECT_FALSE(page->recordTimerView()->superview());
            saveScreen("live_record_popup.png");
            // Just past the pop-up's 2 s.
            loop->advance(2.1);
            EXPECT_FALSE(page->isCaptureViewShown()) << "gone after 2 s";
        } else {
            ASSERT_TRUE(waitFor([&] { return toastText() == L("tvm_record_small_fail"); }, kWait));
            EXPECT_FALSE(page->isCaptureViewShown());
            // The page still holds the path of the deleted file, so a path that is set does not
            // mean that a file exists.
            EXPECT_FALSE(page->recordVideoPath.empty());
            EXPECT_FALSE(std::filesystem::exists(page->recordVideoPath)) << "the short file is deleted";
            EXPECT_FALSE(view->isRecordingVideo());
        }
        loop->advance(2);
    }
}

// A recording that runs while the stream is switched goes on in a new file once the new stream plays: after the
// reconnect of a second-generation camera, after the basic information of a first-generation one.
TEST_F(LiveTalkRecordTest, ARecordingGoesOnInANewFileAfterAStreamSwitch) {
    struct Case {
        std::string serial, protocol;
    };
    for (const Case& c : {Case{kRelayCamera, "ROROZEDA2"}, Case{"LIVEFIRST2", "REDERIRE1"}}) {
        SCOPED_TRACE(c.protocol);
        // Both cameras are registered with the protocol of their case before their page opens.
        cloud->addDevice(device(c.serial, "IPC", c.protocol));
        const auto view = openPlaying(c.serial, c.protocol);
        ASSERT_TRUE(view);
        if (c.protocol == "REDERIRE1") {
            // The switch has to start from HD, and on this protocol the type is known only once
            // the information has arrived.
            ASSERT_TRUE(waitFor([&] { return view->streamBtnType() == "HD"; }, kWait)) << "the basic information";
        }
        // Collects the .mp4 files of the recording folder. Files from earlier tests may lie there,
        // so the result is compared with a listing taken before.
        const auto recordings = [] {
            std::set<std::string> files;
            const NSArray place = SAVideoTool::getSaveRecordPath();
            std::error_code error;
            // The error code makes a folder that does not exist yet give an empty set, where the
            // plain constructor would throw.
            for (const auto& entry : std::filesystem::directory_iterator(place.at(0).stringValue(), error))
                if (entry.path().extension() == ".mp4") files.insert(entry.path().string());
            return files;
        };
        const auto before = recordings();
        const auto record = page->controlBox->getControlBtnWithTag(1);
        // Button state and handler call together stand for a tap, here and at the stop below.
        record->setSelected(true);
        page->clickControlItemWithType(1, true);
        ASSERT_TRUE(waitFor([&] { return view->isRecordingVideo(); }, kWait));
        ASSERT_TRUE(pictures(view, 60));
        loop->advance(6);

        // A deselected stream button with control type 2 asks for the SD stream.
        page->panelView()->streamBtn()->setSelected(false);
        page->clickItemWithType(2, false);
        // Recording alone would already be true before the switch takes effect, so the wait also
        // asks for SD and for stopRecordType 1, the mark of a start as the last request. The loop
        // is run at each poll so that queued callbacks can get there.
        ASSERT_TRUE(waitFor([&] {
            loop->runUntilIdle();
            return view->isRecordingVideo() && page->stopRecordType == 1 && view->streamBtnType() == "SD";
        }, kWait)) << "recording again on the new stream";
        EXPECT_TRUE(record->isSelected());
        EXPECT_TRUE(page->lanRightView->downBtn()->isSelected());
        EXPECT_FALSE(view->isChangeStream());
        EXPECT_EQ(page->recordTimerView()->superview(), view);

        ASSERT_TRUE(pictures(view, 60));
        // The second part needs more than 5 s of its own, or it would be deleted as too short and
        // the count below would miss one file.
        loop->advance(6);
        record->setSelected(false);
        page->clickControlItemWithType(1, false);
        ASSERT_TRUE(waitFor([&] {
            loop->runUntilIdle();
            return !view->isRecordingVideo() && recordings().size() >= before.size() + 2;
        }, kWait)) << "both parts are kept, each in its own file";
        // The next case opens a page of its own, so this one is closed completely: pop-up hidden,
        // page left, background work finished, and the test's reference dropped.
        page->hideCaptureViewMethod();
        page->back();
        NSDispatchWaitForBackgroundWork();
        loop->advance(1);
        page.reset();
    }
}

// Hands the page finish events that name files elsewhere. The clock has not moved, so the counter
// reads 0 and the deleting rule applies, yet the file outside the recording folder must survive.
TEST_F(LiveTalkRecordTest, AShortRecordingsFileOutsideThePagesFolderIsLeftAlone) {
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    // The process id keeps test processes running at the same time from using each other's file.
    const auto outside = std::filesystem::temp_directory_path() / ("talkrec-keep-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(outside) << "kept";
    page->recordVideoMethodOpen(true, view);
    ASSERT_TRUE(waitFor([&] { return view->isRecordingVideo(); }, kWait));
    const std::string started = page->recordVideoPath;
    // Three ways to name a file outside the folder: an absolute path, a path that begins inside it
    // and climbs out with two dots, and a bare relative name.
    for (const std::string& name : {outside.string(), started + "/../../other.mp4", std::string("relative.mp4")}) {
        SCOPED_TRACE(name);
        // Marks a stop as the last request before each event, since the finish event (type 4) is
        // judged by it: with 2 the file is examined, with 1 the counter is merely reset.
        page->stopRecordType = 2;
        page->RecordVideoEventCallBackChannel(view->nLocalChannelNumber(), 4,
                                              NSDictionary{{"result", NSDictionary{{"file_name", name}}}});
        loop->runUntilIdle();
        EXPECT_EQ(page->recordVideoPath, name);
        EXPECT_EQ(toastText(), L("tvm_record_small_fail"));
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
    std::filesystem::remove(outside);
    // A finish event while a start is the last word only resets the counter.
    page->recordVideoMethodOpen(true, view);
    // Brings the counter to 3 s, so that its return to 0 can be seen.
    loop->advance(3);
    page->RecordVideoEventCallBackChannel(view->nLocalChannelNumber(), 4, NSDictionary{});
    loop->runUntilIdle();
    EXPECT_EQ(page->recordTimerView()->timeInterval(), 0);
    EXPECT_EQ(page->stopRecordType, 1);
    // Ends the real recording that ran under the hand-made events, so it does not run on into the
    // tear-down.
    page->recordVideoMethodOpen(false, view);
    waitFor([&] { return !view->isRecordingVideo(); }, kWait);
}

// Takes three snapshots on one page: the first pop-up is left to time out, the second opens the
// album, and the third opens the share sheet.
TEST_F(LiveTalkRecordTest, ASnapshotShowsItsPopUpWhoseButtonsLookAndShare) {
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    for (const int action : {0, 1, 2}) {
        SCOPED_TRACE(action);
        // Asked once: the path of a new snapshot is cleared for it, and the clock stands still.
        const auto day = std::filesystem::path(SAVideoTool::getCapturePath()).parent_path();
        // Counts the .bmp files of the day's folder; a higher count shows that the new picture has
        // been written.
        const auto shot = [&] {
            size_t files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(day)) files += entry.path().extension() == ".bmp";
            return files;
        };
        const size_t before = shot();
        page->captureVideoView(view);
        ASSERT_TRUE(waitFor([&] { return shot() > before; }, kWait));
        // The pop-up follows the snapshot after a delay, and half a second on the clock is enough
        // for it to show.
        loop->advance(0.5);
        ASSERT_TRUE(page->isCaptureViewShown());
        const auto shown = page->screenCaptureView();
        EXPECT_FALSE(shown->isVideo());
        EXPECT_TRUE(shown->playBtn()->isHidden());
        ASSERT_TRUE(shown->coverImage()) << "the snapshot read back";
        EXPECT_GT(shown->coverImage()->size().width, 0);
        EXPECT_TRUE(std::filesystem::exists(shown->localPath()));
        if (action == 0) {
            saveScreen("live_snapshot_popup.png");
            loop->advance(2.1);
            EXPECT_FALSE(page->isCaptureViewShown());
        } else if (action == 1) {
            input->tap(shown->seeBtn());
            loop->runUntilIdle();
            EXPECT_FALSE(page->isCaptureViewShown()) << "gone before the action";
            auto album = std::dynamic_pointer_cast<SAFileMainViewController>(navigation->topViewController());
            ASSERT_TRUE(album);
            EXPECT_EQ(album->selectIndex(), 0) << "the pictures tab";
            navigation->popViewControllerAnimated(false);
            loop->runUntilIdle();
            // The stream has to play again after the return from the album, because the next round
            // takes a picture from it.
            ASSERT_TRUE(waitForPlaying(1));
        } else {
            const std::string path = shown->localPath();
            input->tap(shown->shareBtn());
            loop->runUntilIdle();
            // The sheet may be presented by the page or by its navigation controller, so both are
            // asked.
            auto presented = page->presentedViewController();
            if (!presented) presented = navigation->presentedViewController();
            auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(presented);
            ASSERT_TRUE(sheet) << "the share sheet over the picture";
            EXPECT_FALSE(sheet->activityItems().empty());
            sheet->dismissViewControllerAnimated(false);
            loop->runUntilIdle();
        }
    }
}

// The new page is pushed before the clock moves, so it already covers the live page when the
// pop-up falls due. The 0.6 s go past the 0.5 s after which the test above finds the pop-up, so
// its absence is not just a matter of time.
TEST_F(LiveTalkRecordTest, ASnapshotUnderAnotherPageShowsNothing) {
    const auto view = openPlaying(kRelayCamera, "ROROZEDA2");
    ASSERT_TRUE(view);
    page->captureVideoView(view);
    navigation->pushViewController(NSNew<UIViewController>(), false);
    loop->advance(0.6);
    EXPECT_FALSE(page->isCaptureViewShown());
    // Returns to the live page, so the tear-down finds the navigation as it does after the other
    // tests.
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

}  // namespace
