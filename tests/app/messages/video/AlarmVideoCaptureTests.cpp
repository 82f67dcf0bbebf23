// The alarm video page's snapshot, recordings and download of a clip playing from the garden camera's cloud copy: the
// pop-ups and their 3 s, a recording too short to keep (deleted) and one kept (its pop-up and file), one ended by
// a speed change, and the share of the pop-up's own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "AlarmVideoPageTest.h"
#include "Foundation/NSDispatch.h"
#include "UIKit/UIWindow.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAVideoTool.h"

namespace NimbravaTest {
namespace {

class AlarmVideoCaptureTest : public AlarmVideoPageTest {
protected:
    void play() {
        openMessage(raise(kGarden));
        ASSERT_TRUE(waitForStatus(3)) << statusText();
    }
    // Frames reach the recording in real time; the page's clock is the manual one.
    void recordFrames(uint64_t frames) {
        const uint64_t start = sdk->decodedCount(1);
        ASSERT_TRUE(waitFor([&] { return sdk->decodedCount(1) >= start + frames; }, 20));
    }
    bool shown(const SACaptureResultView::Ptr& popup) const { return popup && popup->superview(); }
    // A recording of `seconds` on the page's clock, stopped as the bar's button stops it; its finished path.
    std::string record(int seconds) {
        page->recordVideoMethodOpen(true);
        EXPECT_TRUE(waitFor([&] { return page->videoView()->isRecordingVideo(); }, 20)) << "event 1";
        recordFrames(60);  // past the stream's next keyframe, where the file's pictures begin
        loop->advance(seconds);
        EXPECT_DOUBLE_EQ(page->recordTimerView()->timeInterval(), seconds) << page->recordTimerView()->superview().get();
        page->recordVideoMethodOpen(false);
        EXPECT_TRUE(waitFor([&] { return page->recordTimerView()->superview() == nullptr; }, 20)) << "event 4";
        return page->recordVideoPath;
    }
};

TEST_F(AlarmVideoCaptureTest, ASnapshotShowsItsPopUpForThreeSeconds) {
    play();
    page->captureVideoView();
    loop->advance(0.6);
    ASSERT_TRUE(shown(page->screenCaptureView()));
    EXPECT_FALSE(page->screenCaptureView()->isVideo());
    const std::string path = page->screenCaptureView()->localPath();
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(path); }, 10)) << path;
    savePicture("alarm-video-snapshot-popup.png");
    loop->advance(2);
    EXPECT_TRUE(shown(page->screenCaptureView()));
    // A second snapshot starts the three seconds again.
    page->captureVideoView();
    loop->advance(0.6);
    loop->advance(2.6);
    EXPECT_TRUE(shown(page->screenCaptureView()));
    loop->advance(0.5);
    EXPECT_FALSE(shown(page->screenCaptureView()));
}

TEST_F(AlarmVideoCaptureTest, AThreeSecondRecordingIsDroppedATwentySecondOneKept) {
    play();
    const std::string shortOne = record(3);
    EXPECT_FALSE(shortOne.empty());
    EXPECT_FALSE(std::filesystem::exists(shortOne)) << "5 s or less: deleted";
    EXPECT_FALSE(shown(page->screenCaptureView()));

    const std::string kept = record(20);
    ASSERT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(kept.ends_with(".mp4"));
    ASSERT_TRUE(shown(page->screenCaptureView()));
    EXPECT_TRUE(page->screenCaptureView()->isVideo());
    EXPECT_EQ(page->screenCaptureView()->localPath(), kept);
    savePicture("alarm-video-record-popup.png");
    loop->advance(3.1);
    EXPECT_FALSE(shown(page->screenCaptureView()));
}

TEST_F(AlarmVideoCaptureTest, ARecordingEndedUnderAnotherPageIsKeptWithAToast) {
    play();
    page->recordVideoMethodOpen(true);
    ASSERT_TRUE(waitFor([&] { return page->videoView()->isRecordingVideo(); }, 20));
    recordFrames(60);
    loop->advance(8);
    // Another page over it, then the speed change's release: no pop-up, the toast says it was kept.
    navigation->pushViewController(NSNew<UIViewController>(), false);
    page->releaseRecordAndAudio();
    ASSERT_TRUE(waitFor([&] { return page->recordVideoPath.ends_with(".mp4") && std::filesystem::exists(page->recordVideoPath); }, 20));
    EXPECT_FALSE(shown(page->screenCaptureView()));
    auto hud = SAToastHud::shareInstance()->hud();
    ASSERT_TRUE(hud && hud->superview());
    EXPECT_EQ(hud->label()->text(), L("tvm_record_save_success"));
    navigation->popViewControllerAnimated(false);
}

TEST_F(AlarmVideoCaptureTest, ARecordingEndedByReleaseIsStillKeptAndAForeignFileIsNotDeleted) {
    play();
    page->recordVideoMethodOpen(true);
    ASSERT_TRUE(waitFor([&] { return page->videoView()->isRecordingVideo(); }, 20));
    recordFrames(60);
    loop->advance(8);
    // A speed change releases the recording: the flag goes first, the badge keeps its count.
    page->releaseRecordAndAudio();
    EXPECT_FALSE(page->videoView()->isRecordingVideo());
    EXPECT_FALSE(page->centerView()->isRecording);
    EXPECT_GT(page->recordTimerView()->timeInterval(), 5);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(page->recordVideoPath) && page->recordVideoPath.ends_with(".mp4"); }, 20));
    EXPECT_TRUE(shown(page->screenCaptureView())) << "the page shows: the pop-up";

    // An event naming a file outside the recording's folder and prefix deletes nothing.
    const std::string stranger = std::filesystem::path(page->recordVideoPath).parent_path().string() + "/other.mp4";
    { std::ofstream(stranger) << "x"; }
    page->handleRecordEvent(4, NSDictionary{{"result", NSDictionary{{"file_name", stranger}}}});
    EXPECT_TRUE(std::filesystem::exists(stranger));
}

}  // namespace
}  // namespace NimbravaTest

namespace NimbravaTest {
namespace {

class AlarmVideoDownloadTest : public AlarmVideoCaptureTest {
protected:
    bool listed(const std::string& path) const {
        return std::find(page->downFiles.begin(), page->downFiles.end(), path) != page->downFiles.end();
    }
};

TEST_F(AlarmVideoDownloadTest, AClipDownloadsIntoTodaysFolderAndIsMarkedDownloaded) {
    play();
    const std::string path = page->getVideoDownloadPathWithMsgModel(page->msgModel());
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("/SASS_Video/"), std::string::npos);
    EXPECT_TRUE(path.ends_with("_0.mp4")) << path;
    page->downloadVideoAction();
    ASSERT_TRUE(page->isLoading);
    ASSERT_TRUE(page->downView());
    EXPECT_TRUE(page->centerView()->getControlBtnWithTag(2)->isHidden()) << "the ring stands in for the button";
    savePicture("alarm-video-download-ring.png");
    page->downPogressViewShow();
    ASSERT_TRUE(page->downProgressView());
    savePicture("alarm-video-download-overlay.png");
    ASSERT_TRUE(waitFor([&] { return !page->isLoading; }, 60));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(listed(path));
    EXPECT_TRUE(page->centerView()->isDownloade);
    EXPECT_FALSE(page->downView());
    EXPECT_FALSE(page->downProgressView()) << "the overlay goes with the success";
    EXPECT_FALSE(page->centerView()->getControlBtnWithTag(2)->isHidden());
}

TEST_F(AlarmVideoDownloadTest, AFailureOrACancelLeavesOtherFilesAndNoPartOfItsOwn) {
    // From the recorder's card, slowly, so that the download is still under way when it fails.
    openMessage(raise(kOffice));
    ASSERT_TRUE(waitForStatus(3)) << statusText();
    DeviceFaults slow;
    slow.slowBytesPerSecond = 20000;
    cloud->setDeviceFaults(kOffice, slow);
    const std::string path = page->getVideoDownloadPathWithMsgModel(page->msgModel());
    ASSERT_FALSE(path.empty());
    // Channel 10's clip of the same times shares the name's beginning.
    const std::string other = path.substr(0, path.size() - 6) + "_10.mp4";
    { std::ofstream(other) << "channel ten"; }
    page->downloadVideoAction();
    ASSERT_TRUE(page->isLoading);
    const int id = page->downPlayId();
    // A foreign download's end is not this one's: the probe queued behind it sees the download still running
    // (the slow clip takes seconds, so its own end cannot come first).
    page->downPlayerId(id + 100, 7, {});
    auto stillLoading = std::make_shared<std::optional<bool>>();
    dispatch_async(dispatch_get_main_queue(), [stillLoading, weak = std::weak_ptr(page)] {
        if (auto shown = weak.lock()) *stillLoading = shown->isLoading;
    });
    ASSERT_TRUE(waitFor([&] { return stillLoading->has_value(); }, 20));
    EXPECT_TRUE(**stillLoading);
    page->downPlayerId(id, 5, {});
    loop->runUntilIdle();
    EXPECT_EQ(hudText(), L("msg_download_fail_write"));
    EXPECT_FALSE(page->isLoading);
    ASSERT_TRUE(waitFor([&] { return !page->downView(); }, 20)) << "the SDK's 7 after the stop";
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(listed(path));
    EXPECT_EQ(sdk->transfersUnderWay(), 0u);

    // Cancelled from the overlay.
    page->downloadVideoAction();
    ASSERT_TRUE(page->isLoading);
    page->downPogressViewShow();
    page->downProgressView()->buttonClick();
    ASSERT_TRUE(waitFor([&] { return !page->downView(); }, 20));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(page->centerView()->isDownloade);
    EXPECT_TRUE(std::filesystem::exists(other));
    cloud->setDeviceFaults(kOffice, {});
}

TEST_F(AlarmVideoDownloadTest, AStoppedDownloadsLateWholeLeavesNoFullOverlayForTheNext) {
    using Event = SAPlaybackDownloadEvents::Event;
    play();
    page->downloadVideoAction();
    ASSERT_TRUE(page->isLoading);
    page->handleDownEvent(Event{Event::Kind::Progress, "", 50});
    EXPECT_FLOAT_EQ(page->downProgress, 0.5f);
    page->downPogressViewShow();
    ASSERT_TRUE(page->downProgressView());
    page->downProgressView()->buttonClick();
    ASSERT_FALSE(page->isLoading);
    // Reported before the stop, read after it: a full overlay would not cancel the next download.
    page->handleDownEvent(Event{Event::Kind::Progress, "", 100});
    EXPECT_FLOAT_EQ(page->downProgress, 0);
    ASSERT_TRUE(waitFor([&] { return !page->downView(); }, 20)) << "the SDK's 7 after the stop";
    EXPECT_FLOAT_EQ(page->downProgress, 0);
}

TEST_F(AlarmVideoDownloadTest, ARefusedSerialStartsNothing) {
    play();
    page->msgModel()->deviceSn = "../escape";
    const size_t before = recorded("playerDownload:");
    page->downloadVideoAction();
    EXPECT_FALSE(page->isLoading);
    EXPECT_EQ(recorded("playerDownload:"), before);
    EXPECT_EQ(hudText(), L("msg_download_fail_create"));
    EXPECT_EQ(page->getVideoDownloadPathWithMsgModel(page->msgModel()), "");
}

}  // namespace
}  // namespace NimbravaTest
