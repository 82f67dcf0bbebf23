// The landscape live panel against the local cloud service on the manual clock: taps by type, the refusals of
// a hold-to-talk press, the one-way device that needs no tap first, a release before the talk address came,
// a press the system cancels, and the 20 s guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSBundle.h"
#include "LivePanelsTestSupport.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIDevice.h"
#include "live/SARTVideoPreviewLanPanelView.h"

namespace {

using namespace LivePanels;

// Writes each delegate callback into one ordered list of strings, so a test can check which calls
// came and in what order. A click of type 2 that leaves the button unselected is stored as "tap 2
// off".
class LanPanelOwner : public RTVideoPreviewLanPanelDelegate {
public:
    void clickLanPanelItemWithType(NSInteger type, bool select) override {
        calls.push_back("tap " + std::to_string(type) + (select ? " on" : " off"));
    }
    void changeSingleTalkStausVideoView(const std::shared_ptr<SAVideoView>&) override { calls.push_back("talk on"); }
    void lanPanelViewStopTalkChatId(int chatId) override { calls.push_back("stop " + std::to_string(chatId)); }
    void updateChatID(int chatId) override { calls.push_back("chat " + std::to_string(chatId)); }
    std::vector<std::string> calls;
};

// Path of the talk address request, used both to count what the panel sent and to pick the reply
// that is held back.
const char* const kLanQmvRealtime = "/v1/udms/device/media/get_qmv_realtime_url";

class SARTVideoPreviewLanPanelViewTest : public LivePanelsTest {
protected:
    void SetUp() override {
        LivePanelsTest::SetUp();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
        signIn();
        panel = NSNew<SARTVideoPreviewLanPanelView>();
        // A 60-point bar with its top at 315. The layout checks work in the bar's own coordinates,
        // where the middle is 30.
        panel->setFrame(CGRectMake(0, 375 - 60, 375, 60));
        panel->deleagte = owner;
        window->addSubview(panel);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        if (panel) panel->removeFromSuperview();
        panel.reset();
        // Runs the clock past the talk guard, so a guard left pending by a test comes due before
        // the base fixture is torn down.
        loop->advance(SARTVideoPreviewLanPanelView::kTalkGuard + 1);
        AVCaptureDevice::resetAuthorizationForTesting();
        LivePanelsTest::TearDown();
    }
    // Gives the panel a new two-way or one-way window on each call and keeps the latest in `view`.
    // Status 3 is the one that lets a press through; the refusal test passes 2 to get the "please
    // wait" text.
    void attach(NSInteger modes, int status = 3) {
        view = videoView(kSecondCamera, "ROROZEDA2", 2);
        view->setSupportChatType(modes);
        view->setVideoStatus(status);
        panel->addLongGestureVideoView(view);
    }
    // Holds the finger for 0.6 s, long enough for the long press to be recognised, and leaves it
    // down. The test has to finish with lift() or touchCancel().
    void press() {
        input->touchDown(centre(panel->soundBtn()));
        loop->advance(0.6);
    }
    void lift() {
        input->touchUp();
        loop->advance(0.05);
    }

    std::shared_ptr<LanPanelOwner> owner = std::make_shared<LanPanelOwner>();
    std::shared_ptr<SAVideoView> view;
    SARTVideoPreviewLanPanelView::Ptr panel;
};

// No button is selected at the start, so the first round turns types 0 to 4 on in the order of the
// loop. The second tap on the stream button shows that the state toggles: type 2 goes off.
TEST_F(SARTVideoPreviewLanPanelViewTest, TapsReportTheirTypeAndNewState) {
    for (const auto& button : {panel->playBtn(), panel->split4Btn(), panel->streamBtn(), panel->soundBtn(), panel->fullBtn()})
        panel->btnAction(button);
    panel->btnAction(panel->streamBtn());
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"tap 0 on", "tap 1 on", "tap 2 on", "tap 3 on", "tap 4 on", "tap 2 off"}));
    // Pause and split from the left edge, pan-tilt, talk and stream from the right one, all centred on the bar.
    EXPECT_EQ(panel->playBtn()->frame().origin.x, lvAdaptedWidth(50));
    EXPECT_EQ(panel->split4Btn()->frame().origin.x, CGRectGetMaxX(panel->playBtn()->frame()) + lvAdaptedWidth(30));
    EXPECT_EQ(CGRectGetMaxX(panel->fullBtn()->frame()), 375 - lvAdaptedWidth(50));
    EXPECT_EQ(CGRectGetMaxX(panel->soundBtn()->frame()), panel->fullBtn()->frame().origin.x - lvAdaptedWidth(30));
    EXPECT_EQ(CGRectGetMaxX(panel->streamBtn()->frame()), panel->soundBtn()->frame().origin.x - lvAdaptedWidth(30));
    for (const auto& button : {panel->playBtn(), panel->fullBtn()}) EXPECT_EQ(CGRectGetMidY(button->frame()), 30);
}

TEST_F(SARTVideoPreviewLanPanelViewTest, APressIsRefusedUntilTheWindowPlaysAndTalkIsOn) {
    // Each row breaks one condition and keeps the others good: a window not yet playing, a talk
    // button not tapped, then talk type 0 for two-way and for one-way modes.
    struct Case {
        NSInteger modes;
        int status;
        bool tapped;
        int talkType;
        const char* text;
    } cases[] = {
        {3, 2, true, 1, "tvm_please_wait_operation"},
        {3, 3, false, 1, "please_click_start_double_talk"},
        {1, 3, true, 0, "please_click_start_double_talk"},
        {2, 3, true, 0, "please_click_start_double_talk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        attach(c.modes, c.status);
        // Selection and talk type are set directly rather than by a tap, and the calls are cleared
        // afterwards, so the empty list checked below covers the press alone.
        panel->soundBtn()->setSelected(c.tapped);
        panel->talkType = c.talkType;
        owner->calls.clear();
        // The recogniser's two ends, as a press over the error HUD of the case before could not reach the button.
        panel->talkLongPress(UIGestureRecognizerStateBegan);
        EXPECT_EQ(hudText(), NSLocalizedString(c.text, ""));
        EXPECT_FALSE(panel->isLongGes);
        // Even a refused press switches the orientation notifications off, so its end has to
        // switch them on again although no talk began.
        EXPECT_FALSE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications()) << "held while pressed";
        panel->talkLongPress(UIGestureRecognizerStateEnded);
        EXPECT_TRUE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
        EXPECT_TRUE(owner->calls.empty());
        EXPECT_EQ(cloud().requests().count(), 0u);
    }
}

// With mode 2 the talk button is never tapped first: the hold itself selects it and asks for the
// address.
TEST_F(SARTVideoPreviewLanPanelViewTest, AOneWayDeviceTalksWithoutATapAndTheGuardGivesUpASilentStart) {
    attach(2);
    panel->setTalkType(true);
    press();
    EXPECT_TRUE(panel->soundBtn()->isSelected()) << "the press switched talk on itself";
    EXPECT_TRUE(panel->isLongGes);
    EXPECT_TRUE(panel->isSingTalking);
    ASSERT_TRUE(settle([&] { return owner->calls.size() >= 2; }));
    // No window plays the device here: the SDK starts no talk, so no chat event comes and the guard ends it.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"talk on", "chat -1"}));
    EXPECT_EQ(requestsTo(kLanQmvRealtime), 1u);
    // Stops 1 s short of the guard, where nothing more may have happened. The next 1.5 s carries
    // the clock 0.5 s beyond it, and only then does the stop arrive.
    loop->advance(SARTVideoPreviewLanPanelView::kTalkGuard - 1);
    EXPECT_EQ(owner->calls.size(), 2u);
    loop->advance(1.5);
    EXPECT_EQ(owner->calls.back(), "stop 0");
    EXPECT_EQ(hudText(), NSLocalizedString("tvm_talking_fail_reset", ""));
    // The finger is still down when the guard ends the talk, so the press has to be closed
    // separately.
    lift();
    EXPECT_FALSE(panel->isLongGes);
}

TEST_F(SARTVideoPreviewLanPanelViewTest, AReleaseBeforeTheTalkAddressEndsTheAttemptWhenItComes) {
    attach(1);
    // A device with mode 1 needs the button selected before the hold, unlike the one-way device
    // above.
    panel->soundBtn()->setSelected(true);
    panel->setTalkType(true);
    NimbravaTest::ForcedReply slow;
    slow.path = kLanQmvRealtime;
    // The delay keeps the address from arriving until after lift(), so the release meets a request
    // still under way.
    slow.delayMs = 600;
    cloud().force(slow);
    press();
    ASSERT_TRUE(panel->isLongGes);
    lift();
    EXPECT_FALSE(panel->isLongGes);
    EXPECT_FALSE(panel->isSingTalking);
    EXPECT_EQ(panel->singleTipView()->superview(), nullptr);
    ASSERT_TRUE(settle([&] { return !owner->calls.empty(); }));
    // The list holds no "talk on", so the address was dropped on arrival. The chat id is 0 because
    // no talk had given one.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"stop 0"})) << "the late address starts no talk";
    EXPECT_EQ(hudText(), NSLocalizedString("tvm_talking_fail_reset", ""));
}

TEST_F(SARTVideoPreviewLanPanelViewTest, APressTheSystemCancelsEndsAsARelease) {
    attach(2);
    panel->setTalkType(true);
    press();
    ASSERT_TRUE(panel->isLongGes);
    input->touchCancel();
    loop->advance(0.05);
    EXPECT_FALSE(panel->isLongGes);
    EXPECT_FALSE(panel->isSingTalking);
    EXPECT_TRUE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
    // Waits for a call that begins with "stop" but does not assert it: the reply is not delayed
    // here, so the address may come before or after the cancel and the calls can differ.
    settle([&] { return !owner->calls.empty() && owner->calls.back().rfind("stop", 0) == 0; });
}

// Attaching a window again must take the old recogniser off the button as well as add the new one;
// with both left on, a single hold would be reported twice.
TEST_F(SARTVideoPreviewLanPanelViewTest, AFreshRecogniserReplacesTheOldOneOnEachTurn) {
    attach(2);
    const auto first = panel->longPressGe();
    attach(2);
    EXPECT_NE(panel->longPressGe(), first);
    const auto& recognizers = panel->soundBtn()->gestureRecognizers();
    EXPECT_EQ(std::count(recognizers.begin(), recognizers.end(), first), 0);
    EXPECT_EQ(panel->currentVideoView(), view);
}

}  // namespace
