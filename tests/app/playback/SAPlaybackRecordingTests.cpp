// The one local recording of every playback page: the SDK's record events on the page's window, a stop that
// wrote no file, and the finish that keeps a long recording and deletes a short one only inside the page's own
// folder.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "common/hud/SAToastHud.h"
#include "playback/SAPlaybackRecording.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

namespace fs = std::filesystem;

std::string recordingText(const char* key) { return NSLocalizedString(key, ""); }

class SAPlaybackRecordingTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The toast is the process's: one an earlier test left up is not this test's.
        SAToastHud::shareInstance()->setHud(nullptr);
        video = NSAlloc<SAVideoView>();
        video->initWithFrame(CGRectMake(0, 0, 375, 210));
        window->addSubview(video);
        counter = NSAlloc<SARTRecordVideoTimerView>();
        counter->initWithFrame(CGRectZero);
        for (auto& button : buttons) button = UIButton::buttonWithType(UIButtonTypeCustom);
        folder = fs::path(NSTemporaryDirectory()) / ("playback-recording-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        SAToastHud::shareInstance()->setHud(nullptr);
        KeyWindowTest::TearDown();
    }
    SAPlaybackRecording recording() {
        return {video, 1, path, stopType, startPath, counter, buttons, [this] { ++popUps; },
                [this] { return visible; }, "test playback"};
    }
    // A recording the page started that the SDK reports as running for `seconds`.
    void running(double seconds) {
        startPath = (folder / "20261218101010123").string();
        path = startPath;
        stopType = 1;
        for (auto& button : buttons) button->setSelected(true);
        recording().event(1, {}, finishesAlways);
        counter->setTimeInterval(seconds);
    }
    static NSDictionary fileEvent(const std::string& file) {
        return NSDictionary{{"result", NSDictionary{{"file_name", file}}}};
    }
    static std::string toastText() {
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->label() ? hud->label()->text() : "";
    }
    static std::string touch(const fs::path& file) {
        std::ofstream(file) << "movie";
        return file.string();
    }
    static bool finishesAlways(NSInteger) { return true; }

    SAVideoView::Ptr video;
    SARTRecordVideoTimerView::Ptr counter;
    std::array<UIButton::Ptr, 2> buttons;
    std::string path, startPath;
    NSInteger stopType = 0;
    int popUps = 0;
    bool visible = true;
    fs::path folder;
};

// A stop that wrote no file is the SDK's only event of it: the window records no more, the buttons and the
// counter go, and a count that ran but stayed short says so.
TEST_F(SAPlaybackRecordingTest, AStopWithoutAFileEndsTheRecording) {
    struct Case {
        const char* what;
        double seconds;
        const char* toast;
    };
    for (const Case& c : {Case{"nothing counted", 0, nullptr}, Case{"three seconds", 3, "tvm_record_small_fail"},
                          Case{"eight seconds", 8, nullptr}}) {
        SCOPED_TRACE(c.what);
        SAToastHud::shareInstance()->setHud(nullptr);
        running(c.seconds);
        EXPECT_TRUE(video->isRecordingVideo());
        EXPECT_EQ(counter->superview(), video);
        recording().open(false);
        EXPECT_EQ(stopType, 2);
        recording().event(8, {}, finishesAlways);
        EXPECT_FALSE(video->isRecordingVideo()) << "the window is not left marked as recording";
        for (const auto& button : buttons) EXPECT_FALSE(button->isSelected());
        EXPECT_FALSE(counter->superview());
        EXPECT_EQ(toastText(), c.toast ? recordingText(c.toast) : "");
        EXPECT_EQ(popUps, 0);
    }
}

TEST_F(SAPlaybackRecordingTest, AShortRecordingIsDeletedOnlyInsideThePagesOwnFolder) {
    struct Case {
        const char* what;
        double seconds;
        bool own;
        bool visible;
        bool kept;
        int popUps;
        const char* toast;
    };
    const Case cases[] = {
        {"five seconds, own", 5, true, true, false, 0, "tvm_record_small_fail"},
        {"five seconds, elsewhere", 5, false, true, true, 0, "tvm_record_small_fail"},
        {"six seconds, page shown", 6, true, true, true, 1, nullptr},
        {"six seconds, another page on top", 6, true, false, true, 0, "tvm_record_save_success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SAToastHud::shareInstance()->setHud(nullptr);
        popUps = 0;
        running(c.seconds);
        visible = c.visible;
        // Stopped as the page stops it, the window let go first, as a seek or leaving does.
        recording().release();
        EXPECT_FALSE(video->isRecordingVideo());
        EXPECT_EQ(stopType, 2);
        const fs::path elsewhere = folder / "other";
        fs::create_directories(elsewhere);
        const std::string file = touch(c.own ? folder / "20261218101010123.mp4" : elsewhere / "20261218101010123.mp4");
        recording().event(4, fileEvent(file), finishesAlways);
        EXPECT_EQ(fs::exists(file), c.kept);
        EXPECT_EQ(popUps, c.popUps);
        EXPECT_EQ(toastText(), c.toast ? recordingText(c.toast) : "");
        for (const auto& button : buttons) EXPECT_FALSE(button->isSelected());
        fs::remove(file);
    }
}

// A file the SDK closed without the page asking starts the count again; a page that finishes only its own stops
// leaves other files to the next event.
TEST_F(SAPlaybackRecordingTest, FileEventsThePageDidNotAskForAreLeftAlone) {
    running(7);
    const std::string file = touch(folder / "20261218101010123.mp4");
    recording().event(4, fileEvent(file), finishesAlways);
    EXPECT_EQ(counter->timeInterval(), 0);
    EXPECT_TRUE(video->isRecordingVideo());
    EXPECT_EQ(popUps, 0);
    stopType = 3;
    counter->setTimeInterval(3);
    recording().event(4, fileEvent(file), [](NSInteger type) { return type == 2; });
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(popUps, 0);
    EXPECT_EQ(toastText(), "");
    for (int state : {5, 6, 7}) {
        SCOPED_TRACE(state);
        recording().event(1, {}, finishesAlways);
        recording().event(state, {}, finishesAlways);
        EXPECT_FALSE(video->isRecordingVideo());
        EXPECT_FALSE(counter->superview());
    }
}

}  // namespace
