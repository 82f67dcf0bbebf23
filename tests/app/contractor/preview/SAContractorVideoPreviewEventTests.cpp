// The installer's preview: the player's video events row by row, sound (also while connecting) and the stream
// switch, on a window that played the simulated device.
#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "app/contractor/ContractorPreviewTest.h"
#include "common/tools/SAVideoTool.h"

namespace {

using namespace ContractorPreview;

// Feeds player events straight into a window that has already played, and checks its status, text,
// view state and sound after each one. The window's sound flag, the player's sound and the two
// sound buttons are expected to agree, except during a talk, when only the buttons change. Further
// tests tap the sound buttons during and after a held connection, and switch the stream on one
// device of each request kind. Status 3 stands for playing, 2 for connecting and 1 for failed or
// ended.
class SAContractorPreviewEventTest : public ContractorPreviewTest {
protected:
    // Playing with sound on: a playing connection gives no more events, so only the test's reach the window.
    bool playingWithSound() {
        if (!openPlaying(secondCamera())) return false;
        listening();
        return true;
    }
    // Puts the window back to playing with sound on. It is needed before each event row, because a
    // failing row leaves status 1 and usually the sound off, and the next row would then start
    // from the wrong state.
    void listening() {
        auto& window = page->containerView;
        window->setVideoStatus(3);
        window->setIsShowVideoView(3);
        page->setListenStatus(true, window);
    }
};

TEST_F(SAContractorPreviewEventTest, EveryVideoEventStateActsAsItsRowSays) {
    // One event and the window state expected after it. Each row is judged from the same starting
    // point, so rows do not build on each other.
    struct Row {
        int state;
        NSDictionary msg;
        int status;              // videoStatus afterwards
        std::string text;        // the window's text afterwards (empty: unchanged)
        bool released;           // sound switched off first
    };
    const auto code = [](long long n) { return NSDictionary{{"code", n}}; };
    const auto connectText = [](long long n) { return SAVideoTool::getConnectDetailCode(PlistValue(n)); };
    // State 1 moves to status 2; states 2 to 6, 8 and 11 fail with status 1; the other known
    // states leave 3. For example, state 2 with code 1001 gives status 1, the text for 1001 and
    // the sound off. State 11, the password failure, is the one failing row that keeps the sound
    // on.
    const std::vector<Row> rows = {
        {0, {}, 3, "", false},
        {1, code(0), 2, "", false},
        {2, code(1001), 1, connectText(1001), true},
        {3, code(1003), 1, connectText(1003), true},
        {4, code(1004), 1, connectText(1004), true},
        {5, {}, 1, L("tvm_connect_fail"), true},
        {6, code(6), 1, L("tvm_device_connect_end"), true},
        {7, {}, 3, "", false},
        {8, code(8), 1, L("tvm_decode_fail"), true},
        {9, {}, 3, "", false},
        {10, {}, 3, "", false},
        {11, code(11), 1, L("tvm_password_fail"), false},
        {12, {}, 3, "", false},
        {13, {}, 3, "", false},
        {14, NSDictionary{{"result", NSDictionary{{"mode", "RELAY"}}}}, 3, "", false},
        // Beyond the SDK's states, above and below: failed as 5.
        {15, {}, 1, L("tvm_connect_fail"), true},
        {40, {}, 1, L("tvm_connect_fail"), true},
        {-1, {}, 1, L("tvm_connect_fail"), true},
        {-7, {}, 1, L("tvm_connect_fail"), true},
    };
    ASSERT_TRUE(playingWithSound());
    for (const auto& row : rows) {
        SCOPED_TRACE("state " + std::to_string(row.state));
        listening();
        // A marker text, so that a window whose text was left alone can be told from one that was
        // cleared or rewritten.
        page->containerView->showOnlyLabel("before");
        event(row.state, row.msg);
        const auto& window = page->containerView;
        EXPECT_EQ(window->videoStatus(), row.status);
        if (row.status == 1) {
            EXPECT_EQ(window->isShowVideoView(), 1);
            EXPECT_FALSE(window->retryImageView()->isHidden());
        }
        if (!row.text.empty()) {
            EXPECT_EQ(statusText(), row.text);
            saveScreen("contractor_preview_event_" + std::to_string(row.state) + ".png");
        } else if (row.state != 1 && row.state != 7 && row.state != 9) {
            // Reached by rows 0, 10, 12, 13 and 14. For states 1, 7 and 9 the text is not
            // compared.
            EXPECT_EQ(statusText(), "before") << "the window's text stays";
        }
        // The sound is checked in four places: the window's flag, the player itself and both
        // buttons. A release that misses one of them fails on its own line.
        EXPECT_EQ(window->isAudioing(), !row.released);
        EXPECT_EQ(soundOn(), !row.released);
        EXPECT_EQ(page->soundBtn->isSelected(), !row.released);
        EXPECT_EQ(page->horizonSoundBtn->isSelected(), !row.released);
        if (row.state == 1) {
            // The view state follows the status back to 2, while the sound checked above stays on.
            EXPECT_EQ(window->isShowVideoView(), 2);
        }
        if (row.state == 9) {
            EXPECT_EQ(window->isShowVideoView(), 3);
            EXPECT_FALSE(window->existLSProgressHUDOnView()) << "no loading indicator over the picture";
            const auto& zoom = window->videoBackView();
            // With minimum, maximum and current scale all at 1, the picture starts unzoomed and
            // has no range to zoom in.
            EXPECT_EQ(zoom->minimumZoomScale(), 1);
            EXPECT_EQ(zoom->maximumZoomScale(), 1);
            EXPECT_EQ(zoom->zoomScale(), 1);
        }
        // Lets work started by this event finish, so it cannot change the window during the next
        // row.
        ASSERT_TRUE(settle());
    }
}

TEST_F(SAContractorPreviewEventTest, TheConnectionTypeShowsWhileTheDeveloperOptionIsOn) {
    ASSERT_TRUE(playingWithSound());
    const NSDictionary relay{{"result", NSDictionary{{"mode", "RELAY"}}}};
    event(14, relay);
    EXPECT_TRUE(page->containerView->connectTypeLabel()->isHidden());
    // The option takes effect at the next event: the same message that left the badge hidden shows
    // it now, without reopening the page.
    NSUserDefaults::standardUserDefaults()->setBool(true, "Show_ConnectType");
    event(14, relay);
    EXPECT_FALSE(page->containerView->connectTypeLabel()->isHidden());
    EXPECT_EQ(page->containerView->connectTypeLabel()->text(), "RELAY");
    // A message without a mode shows an empty badge, never a crash.
    event(14, NSDictionary{{"result", "odd"}});
    EXPECT_EQ(page->containerView->connectTypeLabel()->text(), "");
}

TEST_F(SAContractorPreviewEventTest, SoundWhileConnectingOnlySaysToWaitThenBothButtonsFollowEachTap) {
    const std::string path = "/v1/udms/device/media/get_qmv_realtime_url";
    // Holding the reply keeps the page connecting for as long as both buttons are being tried.
    cloud->hold(path);
    open(secondCamera());
    for (const auto& button : {page->soundBtn, page->horizonSoundBtn}) {
        // Sends the touch event through the button's own actions, so the wiring is tested along
        // with the handler.
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        EXPECT_EQ(hudText(), L("tvm_please_wait_operation"));
        EXPECT_FALSE(page->soundBtn->isSelected());
        EXPECT_FALSE(page->horizonSoundBtn->isSelected());
        EXPECT_FALSE(page->containerView->isAudioing());
    }
    cloud->release(path);
    ASSERT_TRUE(waitForStatus(3));
    ASSERT_TRUE(settle());
    // Each tap toggles both buttons and the window's sound, whichever button it was.
    for (const auto& [button, on] : std::vector<std::pair<UIButton::Ptr, bool>>{
             {page->soundBtn, true}, {page->horizonSoundBtn, false}, {page->horizonSoundBtn, true}, {page->soundBtn, false}}) {
        // The taps give on, off, on, off, and each switch-off uses the button that did not switch
        // on. If the buttons kept separate states, the second tap would turn the other one on
        // instead of turning the sound off.
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        EXPECT_EQ(page->soundBtn->isSelected(), on);
        EXPECT_EQ(page->horizonSoundBtn->isSelected(), on);
        EXPECT_EQ(page->containerView->isAudioing(), on);
        EXPECT_EQ(soundOn(), on);
    }
}

TEST_F(SAContractorPreviewEventTest, ListeningWhileTalkingOnlyMarksTheSoundButtons) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    page->containerView->setIsTalking(true);
    // Although false is passed, both buttons end up selected, so the argument does not name the
    // state to end in. The player's sound stays off because the window is marked as talking.
    page->listenOperationVideoView(page->containerView, false);
    EXPECT_TRUE(page->soundBtn->isSelected());
    EXPECT_TRUE(page->horizonSoundBtn->isSelected());
    EXPECT_FALSE(soundOn()) << "the sound is the talk's";
    page->containerView->setIsTalking(false);
}

TEST_F(SAContractorPreviewEventTest, AStreamSwitchReconnectsWithTheOtherStreamEachTime) {
    // One device for each request address: the cloud one carries the stream in its request, while
    // the other passes it only to the SDK.
    for (const auto& entry : {cloudCamera(), secondCamera()}) {
        SCOPED_TRACE(entry.serial);
        ASSERT_TRUE(openPlaying(entry));
        page->soundBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        ASSERT_TRUE(soundOn());
        const bool cloudProtocol = entry.protocol == "PUBLICCLOUD";
        // HD, then SD again, from either stream button.
        for (const auto& [button, hd] :
             std::vector<std::pair<UIButton::Ptr, bool>>{{page->hdBtn, true}, {page->horizonHDBtn, false}}) {
            // Both counts are taken before the tap because the records grow across the switches:
            // opening makes connect 1, HD makes 2 and SD makes 3.
            const size_t before = connectCalls().size();
            const int disconnected = disconnects();
            button->sendActionsForControlEvents(UIControlEventTouchUpInside);
            loop->runUntilIdle();
            // Checked before waiting for the new picture, so the old connection must be closed by
            // the tap itself. Exactly one more disconnect is allowed per switch.
            EXPECT_EQ(disconnects(), disconnected + 1);
            EXPECT_EQ(page->hdBtn->isSelected(), hd);
            EXPECT_EQ(page->horizonHDBtn->isSelected(), hd);
            EXPECT_EQ(page->containerView->streamBtnType(), hd ? "HD" : "SD");
            EXPECT_FALSE(page->containerView->isAudioing()) << "the switch releases the sound";
            EXPECT_FALSE(page->soundBtn->isSelected());
            ASSERT_TRUE(waitForStatus(3));
            ASSERT_TRUE(settle());
            const auto calls = connectCalls();
            ASSERT_EQ(calls.size(), before + 1);
            // HD is stream 0 and SD is stream 1, so the first switch expects 0 and the second 1.
            EXPECT_EQ(calls.back().stream, hd ? 0 : 1);
            const auto asked = cloudProtocol ? realtimeRequests() : qmvRealtimeRequests();
            ASSERT_FALSE(asked.empty());
            // Takes the newest request, since those from opening and from an earlier switch are
            // still in the list.
            const PlistValue& first = asked.back()["deviceChannels"][0];
            if (cloudProtocol) EXPECT_EQ(first["streamId"].integerValue(), hd ? 0 : 1);
            else EXPECT_TRUE(first["streamId"].isNull()) << "the stream reaches only the SDK";
        }
        page->back();
        loop->runUntilIdle();
        sdk->clearConnectionRecord();
        cloud->reset();
    }
}

}  // namespace
