// The talk panel against the local cloud service on the manual clock: its pages by the window's talk modes,
// the chat-mode command of each mode change by protocol, hold to talk (the lock while pressed, a release
// before the talk address came, a press the system cancels), the 20 s guard, refused microphone and the
// failing replies; pictures of both pages under artifacts/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "LivePanelsTestSupport.h"
#include "UIKit/UIDevice.h"
#include "live/SATalkView.h"

namespace {

using namespace LivePanels;

// The panel's owner: what it was asked.
class TalkOwner : public TalkViewDelegate {
public:
    // Stores the talk type first and the chat id second: "stop 1 0" is a stop from the one-way
    // page with no chat id yet, "stop 0 7" one from the two-way page for chat 7.
    void stopTalkDelegateCallBackType(NSInteger type, int chatId) override {
        calls.push_back("stop " + std::to_string(type) + " " + std::to_string(chatId));
    }
    void updateChatID(int chatId) override { calls.push_back("chat " + std::to_string(chatId)); }
    std::vector<std::string> calls;
};

// The talk address comes from one of two paths by protocol: PUBLICCLOUD windows ask kRealtime, the
// other two protocols tested here ask kTalkQmvRealtime.
const char* const kTalkQmvRealtime = "/v1/udms/device/media/get_qmv_realtime_url";
const char* const kRealtime = "/v1/udms/device/media/get_realtime_url";

// Holds the owner, the window and the panel for one test. The owner is made with the fixture and
// keeps its list across several panels, so tests that loop over cases clear it themselves.
class SATalkViewTest : public LivePanelsTest {
protected:
    void SetUp() override {
        LivePanelsTest::SetUp();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        signIn();
    }
    void TearDown() override {
        if (panel) panel->removeFromSuperview();
        panel.reset();
        // Lets a guard still pending from the test come due while the loop and the base fixture
        // are there.
        loop->advance(SATalkView::kTalkGuard + 1);
        AVCaptureDevice::resetAuthorizationForTesting();
        LivePanelsTest::TearDown();
    }
    // Makes a new window and panel and replaces the pointers to the former ones. It does not take
    // the former panel off the screen, so a test that opens several removes each one first.
    SATalkView::Ptr open(const std::string& serial, const std::string& protocol, NSInteger modes) {
        view = videoView(serial, protocol, 2);
        view->setSupportChatType(modes);
        panel = NSAlloc<SATalkView>();
        // The panel fills the space under a 16:9 picture and a 64-point header: 375 * 9 / 16 + 64
        // = 274.9375, which leaves a height of 392.0625 out of 667.
        const CGFloat top = 375.0 * 9 / 16 + 64;
        // The start page is 1 (one-way) for mode 2 alone; every other value, 3 and 7 included,
        // opens on page 0.
        panel->initWithFrame(CGRectMake(0, top, 375, 667 - top), modes == 2 ? 1 : 0, view);
        panel->setDelegate(owner);
        window->addSubview(panel);
        return panel;
    }
    // The chat modes the device was sent, in order, by either road.
    std::vector<std::string> chatModes() const {
        std::vector<std::string> modes;
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            // A command can reach the device through the relay or through the cloud's command
            // path. Other requests, such as those for the talk address, are skipped.
            if (path != "/relay" && path != "/v1/udms/trans_cmd") continue;
            // The body's "data" field is itself JSON text, so it needs a second parse before the
            // method can be read.
            const PlistValue command =
                NSJSONSerialization::JSONObjectWithData(std::string_view(all[i]["body"]["data"].stringValue()));
            if (command["method"].stringValue() != "chat_set_param") continue;
            // Checked on every call of this helper, so each test that reads the modes also
            // verifies the channel.
            EXPECT_EQ(command["param"]["channelid"].integerValue(), 0);
            modes.push_back(command["param"]["chartAttr"]["chatMode"].stringValue());
        }
        return modes;
    }
    // Leaves the finger down after 0.6 s, by which time the hold has been recognised; lift() or
    // touchCancel() must follow.
    void press() {
        input->touchDown(centre(panel->singleTalkBtn()));
        loop->advance(0.6);
    }
    void lift() {
        input->touchUp();
        loop->advance(0.05);
    }

    std::shared_ptr<TalkOwner> owner = std::make_shared<TalkOwner>();
    std::shared_ptr<SAVideoView> view;
    SATalkView::Ptr panel;
};

TEST_F(SATalkViewTest, ThePagesFollowTheWindowsTalkModes) {
    struct Case {
        NSInteger modes;
        bool switchShown, scrolls, oneWayPage;
        const char* picture;
    };
    // Modes 1 and 7 offer both pages with the switch and scrolling. Mode 2 is fixed on the one-way
    // page and mode 3 on the two-way page, so neither shows the switch.
    const Case cases[] = {{1, true, true, false, "talk_panel_two_way.png"},
                          {2, false, false, true, "talk_panel_one_way.png"},
                          {3, false, false, false, nullptr},
                          {7, true, true, false, nullptr}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.modes);
        open(kSecondCamera, "ROROZEDA2", item.modes);
        EXPECT_EQ(!panel->changeTalkView()->isHidden(), item.switchShown);
        EXPECT_EQ(panel->backScrollView()->isScrollEnabled(), item.scrolls);
        // A page is as wide as the panel, so offset 375 is the second, one-way page.
        EXPECT_EQ(panel->backScrollView()->contentOffset().x, item.oneWayPage ? 375 : 0);
        EXPECT_EQ(panel->talkType(), item.oneWayPage ? 1 : 0);
        EXPECT_TRUE(panel->singleChatAudioView()->isHidden());
        EXPECT_EQ(panel->singTalkTipLabel()->text(), NSLocalizedString("start_talk", ""));
        // Holds for mode 2 as well: the hidden switch keeps its first button selected although the
        // one-way page is showing.
        EXPECT_TRUE(panel->changeTalkView()->buttonWithTag(100)->isSelected());
        if (item.picture) {
            window->render();
            ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(item.picture)));
        }
        // The next open() only replaces the pointer, so this panel would otherwise stay in the
        // window under the new one.
        panel->removeFromSuperview();
    }
    EXPECT_TRUE(owner->calls.empty()) << "opening starts nothing";
}

TEST_F(SATalkViewTest, EachModeChangeSendsTheChatModeByProtocol) {
    for (const auto& [serial, protocol] : {std::pair{kSecondCamera, "ROROZEDA2"}, std::pair{kCloudCamera, "PUBLICCLOUD"},
                                           std::pair{kFirstCamera, "REDERIRE1"}}) {
        SCOPED_TRACE(protocol);
        // Requests and calls are cleared for each protocol, because the counts below are exact.
        cloud().reset();
        owner->calls.clear();
        open(serial, protocol, 1);
        // REDERIRE1 gets no chat-mode command, so its expected list is empty and the wait below
        // passes at once.
        const bool device = std::string(protocol) != "REDERIRE1";
        input->tap(centre(panel->changeTalkView()->buttonWithTag(101)));
        loop->advance(0.6);
        // In order at the device: the next change waits for this one to arrive.
        ASSERT_TRUE(settle([&] { return !device || chatModes().size() == 1; }));
        EXPECT_EQ(panel->talkType(), 1);
        EXPECT_EQ(panel->backScrollView()->contentOffset().x, 375);
        EXPECT_TRUE(panel->changeTalkView()->buttonWithTag(101)->isSelected());
        input->tap(centre(panel->changeTalkView()->buttonWithTag(100)));
        // Gives the page time to finish scrolling back before its offset is read.
        loop->advance(0.6);
        EXPECT_EQ(panel->talkType(), 0);
        EXPECT_EQ(panel->backScrollView()->contentOffset().x, 0);
        // Going back to the two-way page starts a talk by itself, without a press on any talk
        // button.
        ASSERT_TRUE(settle([&] { return owner->calls.size() >= 1; })) << "the two-way talk was started";
        EXPECT_EQ(chatModes(), device ? (std::vector<std::string>{"ONE_WAY", "TWO_WAY"}) : std::vector<std::string>{});
        const bool cloudProtocol = std::string(protocol) == "PUBLICCLOUD";
        // One request for two mode changes: moving to the one-way page asks for no address, only
        // the return to two-way does.
        EXPECT_EQ(requestsTo(cloudProtocol ? kRealtime : kTalkQmvRealtime), 1u);
        if (cloudProtocol) EXPECT_EQ(bodiesFor(kRealtime)[0]["deviceChannels"][0]["streamId"].integerValue(), 1);
        // No window plays the device here, so the talk does not start and the guard gives it up.
        EXPECT_EQ(owner->calls, (std::vector<std::string>{"chat -1"}));
        // The clock stops 1 s before the guard with the list unchanged, then 1.5 s more takes it
        // past and adds "stop 0 0".
        loop->advance(SATalkView::kTalkGuard - 1);
        EXPECT_EQ(owner->calls.size(), 1u);
        loop->advance(1.5);
        EXPECT_EQ(owner->calls.back(), "stop 0 0");
        EXPECT_EQ(hudText(), NSLocalizedString("tvm_talking_fail_reset", ""));
        panel->removeFromSuperview();
    }
}

// A touch too short to count as a hold shows the hint and goes no further: no call to the owner
// and no request.
TEST_F(SATalkViewTest, ATapOnTheHoldButtonOnlyExplains) {
    open(kSecondCamera, "ROROZEDA2", 2);
    input->tap(centre(panel->singleTalkBtn()));
    loop->advance(0.1);
    EXPECT_EQ(hudText(), NSLocalizedString("Long_press_to_open_intercom", ""));
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(cloud().requests().count(), 0u);
}

TEST_F(SATalkViewTest, APressLocksTheSwitchAndTheReleaseBeforeTheAddressEndsTheTalk) {
    open(kSecondCamera, "ROROZEDA2", 1);
    input->tap(centre(panel->changeTalkView()->buttonWithTag(101)));
    loop->advance(0.6);
    ASSERT_TRUE(settle([&] { return chatModes().size() == 1; }));
    // Forgets the ONE_WAY command just sent, so the requests counted at the end belong to the
    // press alone.
    cloud().reset();
    NimbravaTest::ForcedReply slow;
    slow.path = kTalkQmvRealtime;
    // Holds the address back until the finger is up again; a quick reply could start the talk
    // during the press.
    slow.delayMs = 600;
    cloud().force(slow);

    press();
    EXPECT_TRUE(panel->isLongGes());
    // The panel passes its pressed state on to the switch. Together with the scrolling turned off,
    // this closes both ways to change page in the middle of a talk.
    EXPECT_TRUE(panel->changeTalkView()->isLongGes());
    EXPECT_FALSE(panel->backScrollView()->isScrollEnabled());
    EXPECT_FALSE(panel->singleChatAudioView()->isHidden());
    EXPECT_EQ(panel->singTalkTipLabel()->text(), NSLocalizedString("stop_talk", ""));
    EXPECT_FALSE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
    // The switch refuses taps meanwhile (the finger is held; a second finger taps it).
    panel->changeTalkView()->buttonClick(panel->changeTalkView()->buttonWithTag(100));
    EXPECT_EQ(panel->talkType(), 1);

    // The release undoes every part of the lock at once, without waiting for the address that is
    // still on its way.
    lift();
    EXPECT_FALSE(panel->isLongGes());
    EXPECT_TRUE(panel->backScrollView()->isScrollEnabled());
    EXPECT_TRUE(panel->singleChatAudioView()->isHidden());
    EXPECT_EQ(panel->singTalkTipLabel()->text(), NSLocalizedString("start_talk", ""));
    EXPECT_FALSE(panel->isSingTalking());
    ASSERT_TRUE(settle([&] { return !owner->calls.empty(); }));
    // Type 1 is the page the press was made on, and the chat id is 0 since the talk never began.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"stop 1 0"})) << "the late address starts no talk";
    EXPECT_EQ(hudText(), NSLocalizedString("tvm_talking_fail_reset", ""));
    EXPECT_EQ(requestsTo(kTalkQmvRealtime), 1u);
}

TEST_F(SATalkViewTest, APressTheSystemCancelsEndsAsARelease) {
    open(kSecondCamera, "ROROZEDA2", 2);
    // The address comes after the cancel, whatever the machine's speed (a quick one started the talk first).
    NimbravaTest::ForcedReply slow;
    slow.path = kTalkQmvRealtime;
    slow.delayMs = 600;
    cloud().force(slow);
    press();
    ASSERT_TRUE(panel->isLongGes());
    // The cancel must leave the same state as a lifted finger. Otherwise the switch would stay
    // locked and the orientation notifications off, with no later touch event to restore them.
    input->touchCancel();
    loop->advance(0.05);
    EXPECT_FALSE(panel->isLongGes());
    EXPECT_FALSE(panel->changeTalkView()->isLongGes());
    EXPECT_FALSE(panel->isSingTalking());
    EXPECT_TRUE(panel->singleChatAudioView()->isHidden());
    EXPECT_TRUE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
    ASSERT_TRUE(settle([&] { return !owner->calls.empty(); }));
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"stop 1 0"}));
}

TEST_F(SATalkViewTest, FailuresEndTheTalkWithTheirText) {
    // One forced reply for each way the address request can fail. An absent `body` goes with
    // `drop`, where the service gives no answer.
    struct Case {
        const char* name;
        const char* path;
        std::string protocol, serial;
        std::optional<std::string> body;
        bool drop;
        std::string text;
    };
    // A missing list and an empty one give the same text. In the cloud case the outer code is 1000
    // and the entry's own 3007 selects the text, so the entry has to be checked too.
    const Case cases[] = {
        {"no data", kTalkQmvRealtime, "ROROZEDA2", kSecondCamera, std::string(R"({"code": 1000})"), false,
         NSLocalizedString("tvm_device_opened_talk", "")},
        {"an empty list", kTalkQmvRealtime, "ROROZEDA2", kSecondCamera, std::string(R"({"code": 1000, "data": []})"),
         false,
         NSLocalizedString("tvm_device_opened_talk", "")},
        {"a refused cloud entry", kRealtime, "PUBLICCLOUD", kCloudCamera,
         std::string(R"({"code": 1000, "data": [{"code": 3007}]})"), false, NSLocalizedString("servece_code_3007", "")},
        {"no answer", kTalkQmvRealtime, "ROROZEDA2", kSecondCamera, std::nullopt, true,
         NSLocalizedString("tvm_talking_fail_reset", "")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        owner->calls.clear();
        // The first two cases expect the same text, so one left over from the case before could
        // pass for the new one.
        SVProgressHUD::resetForTesting();
        NimbravaTest::ForcedReply reply;
        reply.path = item.path;
        reply.body = item.body;
        reply.drop = item.drop;
        // The drop is forced three times, so up to two repeats of the request go unanswered as
        // well; the other replies are needed once.
        reply.times = item.drop ? 3 : 1;
        cloud().force(reply);
        open(item.serial, item.protocol, 3);
        // Starts the two-way talk directly, with no press or page change, so the stop carries type
        // 0.
        panel->startDoubleTalkVideoView(view);
        ASSERT_TRUE(settle([&] { return !owner->calls.empty(); }));
        EXPECT_EQ(owner->calls, (std::vector<std::string>{"stop 0 0"}));
        EXPECT_EQ(hudText(), item.text);
        panel->removeFromSuperview();
    }
}

// The press itself still goes through, but the refusal comes before any request: the owner gets a
// stop with chat id 0 and the service sees nothing.
TEST_F(SATalkViewTest, ARefusedMicrophoneAsksNothingOfTheService) {
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    open(kSecondCamera, "ROROZEDA2", 2);
    press();
    lift();
    // No reply is awaited here, so running the loop dry is enough before checking that nothing was
    // sent.
    loop->runUntilIdle();
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"stop 1 0"}));
    EXPECT_EQ(hudText(), NSLocalizedString("tvm_please_talk_power", ""));
    EXPECT_EQ(cloud().requests().count(), 0u);
}

TEST_F(SATalkViewTest, CloseAndEndAskTheOwnerToStopTheRunningTalk) {
    open(kSecondCamera, "ROROZEDA2", 1);
    // Setting the id directly stands in for a running talk, which no window here could start.
    panel->setChatID(7);
    input->tap(centre(panel->doubleTalkBtn()));
    loop->advance(0.6);
    input->tap(centre(panel->closeBtn()));
    loop->advance(0.1);
    // The first stop comes from the talk button and the second from the close button. Both carry
    // 7, so the panel keeps the id after asking for the first stop.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"stop 0 7", "stop 0 7"}));
}

}  // namespace
