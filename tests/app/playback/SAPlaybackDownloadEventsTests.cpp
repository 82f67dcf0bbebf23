// The download events the device playback pages share: which state means what, the percentage held to the bar,
// that only the running download's events reach a page and on the main queue, and which files of a download go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSBundle.h"
#include "common/tools/SAVideoTool.h"
#include "playback/SAPlaybackDownloadEvents.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using Event = SAPlaybackDownloadEvents::Event;
using Kind = Event::Kind;
using NimbravaTest::RunLoopTest;

std::string downloadText(const char* key) { return NSLocalizedString(key, ""); }

TEST(SAPlaybackDownloadEvents, EachStateReadsAsThePagesHandleIt) {
    const NSDictionary code{{"code", 3004}};
    const auto progress = [](const PlistValue& percentage) {
        return NSDictionary{{"result", NSDictionary{{"percentage", percentage}}}};
    };
    const struct {
        int state;
        NSDictionary json;
        Kind kind;
        std::string failure;
        double percent;
    } cases[] = {
        {1, code, Kind::Failed, SAVideoTool::getConnectDetailCode(PlistValue(3004)), 0},
        {9, code, Kind::Failed, SAVideoTool::getConnectDetailCode(PlistValue(3004)), 0},
        {1, {}, Kind::Failed, SAVideoTool::getConnectDetailCode(PlistValue()), 0},
        {3, {}, Kind::Failed, downloadText("tvm_down_creat_fail"), 0},
        {5, {}, Kind::Failed, downloadText("tvm_down_write_fail"), 0},
        {6, {}, Kind::Failed, downloadText("tvm_down_memory_fail"), 0},
        {7, {}, Kind::Finished, "", 0},
        {8, progress(45.4), Kind::Progress, "", 45.4},
        {8, progress(250.0), Kind::Progress, "", 100},
        {8, progress(-3.0), Kind::Progress, "", 0},
        {8, progress("not a number"), Kind::Progress, "", 0},
        {8, NSDictionary{{"result", "no dictionary"}}, Kind::Progress, "", 0},
        {8, {}, Kind::Progress, "", 0},
        {2, code, Kind::Ignored, "", 0},
        {4, {}, Kind::Ignored, "", 0},
        {0, {}, Kind::Ignored, "", 0},
        {-1, {}, Kind::Ignored, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const Event event = SAPlaybackDownloadEvents::read(c.state, c.json);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.failure, c.failure);
        EXPECT_DOUBLE_EQ(event.percent, c.percent);
    }
    EXPECT_FALSE(SAVideoTool::getConnectDetailCode(PlistValue(3004)).empty()) << "a failure always has a text";
}

TEST(SAPlaybackDownloadEvents, AStoppedDownloadReportingItsWholeKeepsNoProgress) {
    Event whole{Kind::Progress, "", 100}, half{Kind::Progress, "", 50};
    EXPECT_DOUBLE_EQ(SAPlaybackDownloadEvents::progressOf(whole, true), 1);
    EXPECT_DOUBLE_EQ(SAPlaybackDownloadEvents::progressOf(whole, false), 0);
    EXPECT_DOUBLE_EQ(SAPlaybackDownloadEvents::progressOf(half, false), 0.5);
}

// A page as the helper sees one: its running download's id and what reached it.
struct Page {
    int downPlayId = -1;
    std::vector<Event> got;
    std::thread::id on;
    void handle(const Event& event) {
        got.push_back(event);
        on = std::this_thread::get_id();
    }
};

class SAPlaybackDownloadEventsTest : public RunLoopTest {};

TEST_F(SAPlaybackDownloadEventsTest, OnlyTheRunningDownloadsEventsReachThePageOnTheMainQueue) {
    auto page = std::make_shared<Page>();
    page->downPlayId = 4;
    const std::weak_ptr<Page> weak = page;
    // From the player's own thread, as the SDK reports.
    std::thread player([weak] {
        SAPlaybackDownloadEvents::post(weak, 4, 3, {}, &Page::handle);
        SAPlaybackDownloadEvents::post(weak, 5, 7, {}, &Page::handle);   // another download's
        SAPlaybackDownloadEvents::post(weak, -1, 7, {}, &Page::handle);  // no download
        SAPlaybackDownloadEvents::post(weak, 4, 2, {}, &Page::handle);   // a state no page reads
    });
    player.join();
    EXPECT_TRUE(page->got.empty()) << "nothing before the main queue runs";
    loop->runUntilIdle();
    ASSERT_EQ(page->got.size(), 1u);
    EXPECT_EQ(page->got[0].kind, Kind::Failed);
    EXPECT_EQ(page->got[0].failure, downloadText("tvm_down_creat_fail"));
    EXPECT_EQ(page->on, std::this_thread::get_id());
    // An event posted while the download ran but taken after it was stopped is not the next one's.
    SAPlaybackDownloadEvents::post(weak, 4, 7, {}, &Page::handle);
    page->downPlayId = 6;
    loop->runUntilIdle();
    EXPECT_EQ(page->got.size(), 1u);
    // A page gone by then gets nothing.
    SAPlaybackDownloadEvents::post(weak, 6, 7, {}, &Page::handle);
    page.reset();
    loop->runUntilIdle();
}

// The alarm pages: their running id in a member of their own, 0 for none, and (the alarm video page) their own
// texts for the file failures; the device's code text and the other states read as for the playback pages.
struct AlarmPage {
    int downPlayId = 9;  // not the member the alarm pages are matched on
    int running = 0;
    std::vector<Event> got;
    void handle(const Event& event) { got.push_back(event); }
};

TEST_F(SAPlaybackDownloadEventsTest, AnAlarmPageIsMatchedOnItsOwnMemberWithItsOwnTexts) {
    const SAPlaybackDownloadEvents::FailureKeys keys{"msg_download_fail_create", "msg_download_fail_write",
                                                     "msg_download_fail_over"};
    const struct {
        int state;
        std::string failure;
    } texts[] = {
        {3, downloadText("msg_download_fail_create")},
        {5, downloadText("msg_download_fail_write")},
        {6, downloadText("msg_download_fail_over")},
        {1, SAVideoTool::getConnectDetailCode(PlistValue(3004))},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.state);
        const Event event = SAPlaybackDownloadEvents::read(c.state, {{"code", 3004}}, keys);
        EXPECT_EQ(event.kind, Kind::Failed);
        EXPECT_EQ(event.failure, c.failure);
        if (c.state != 1) {
            EXPECT_NE(event.failure, SAPlaybackDownloadEvents::read(c.state, {}).failure)
                << "the page's own text, not the playback pages'";
        }
    }
    EXPECT_EQ(SAPlaybackDownloadEvents::read(7, {}, keys).kind, Kind::Finished);

    auto page = std::make_shared<AlarmPage>();
    const std::weak_ptr<AlarmPage> weak = page;
    const auto post = [&](int id, int state) {
        SAPlaybackDownloadEvents::post(weak, id, state, {}, &AlarmPage::handle, &AlarmPage::running, keys, 0);
    };
    // None running: an id of 0 is no download, and the other member's id is not this page's.
    post(0, 5);
    post(9, 5);
    loop->runUntilIdle();
    EXPECT_TRUE(page->got.empty());
    page->running = 3;
    post(4, 5);
    post(3, 5);
    loop->runUntilIdle();
    ASSERT_EQ(page->got.size(), 1u);
    EXPECT_EQ(page->got[0].failure, downloadText("msg_download_fail_write"));
}

TEST(SAPlaybackDownloadEvents, AStoppedDownloadsFinishLeavesNoFileAndARunningOneKeepsIt) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory() + "/";
    const std::string path = folder + "SN_1_2_0";
    { std::ofstream(path + ".mp4") << "clip"; }
    EXPECT_TRUE(SAPlaybackDownloadEvents::finished(true, path));
    EXPECT_TRUE(std::filesystem::exists(path + ".mp4"));
    EXPECT_FALSE(SAPlaybackDownloadEvents::finished(false, path));
    EXPECT_FALSE(std::filesystem::exists(path + ".mp4"));
    EXPECT_FALSE(SAPlaybackDownloadEvents::finished(false, ""));
}

TEST(SAPlaybackDownloadEvents, OnlyThisDownloadsFilesGo) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory() + "/";
    std::filesystem::create_directories(folder + "inner");
    const std::vector<std::string> own = {"SN_1_2_1", "SN_1_2_1.mp4", "SN_1_2_1.mp4.part", "inner/SN_1_2_1.mp4"};
    const std::vector<std::string> others = {"SN_1_2_10.mp4", "SN_1_2_1x.mp4", "other.mp4", "inner/SN_1_2_10.mp4"};
    for (const auto& name : own) std::ofstream(folder + name) << "x";
    for (const auto& name : others) std::ofstream(folder + name) << "x";
    std::string downPath = folder + "SN_1_2_1";
    SAPlaybackDownloadEvents::removeFiles(downPath);
    EXPECT_TRUE(downPath.empty());
    for (const auto& name : own) EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
    for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    // No download, or a path without a folder: nothing goes.
    for (std::string none : {std::string(), std::string("SN_1_2_10")}) {
        SAPlaybackDownloadEvents::removeFiles(none);
        EXPECT_TRUE(none.empty());
    }
    for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
}

}  // namespace
