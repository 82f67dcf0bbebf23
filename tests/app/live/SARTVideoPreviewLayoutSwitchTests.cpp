// Switching the layout of a 20-channel page 4 -> 9 -> 16 -> 1 -> 4 over the local cloud service: a window that
// stays on screen keeps its connection, and each switch asks the service once per protocol family at most.
// A sweep's let-go windows keep the state it gave them, whatever the player said of them before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "LivePageTestSupport.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

using namespace LivePage;

class SARTVideoPreviewLayoutSwitchTest : public LivePageTest {
protected:
    // The layout's sweep has ended (the split pager takes touches and scrolls again, or the single layout
    // shows) and its requests are answered.
    void settle() {
        EXPECT_TRUE(waitFor([&] {
            loop->advance(0.5);
            const auto& pager = manager()->moreVideoView();
            const bool swept = pager->isHidden() || (pager->isScrollEnabled() && pager->isUserInteractionEnabled());
            return manager()->canOperation && swept;
        }, kWait));
        loop->advance(1);
    }
    std::set<int> playingShown() const {
        std::set<int> playing;
        for (const auto& w : shownWindows())
            if (w && w->videoStatus() == 3 && sdk->isPlaying(w->nLocalChannelNumber()))
                playing.insert(w->nLocalChannelNumber());
        return playing;
    }
    int realtimeRequests(const std::string& path) const {
        const PlistValue all = cloud->requests();
        int n = 0;
        for (size_t i = 0; i < all.count(); ++i) n += all[i]["path"].stringValue() == path;
        return n;
    }
    // The 20 channels in a playing 16-split, settled.
    void openSixteenPlaying() {
        const auto all = recorderChannels(20);
        open(all.front(), all, 1);
        ASSERT_TRUE(waitForPlaying(16));
        settle();
    }
};

TEST_F(SARTVideoPreviewLayoutSwitchTest, WindowsThatStayShownAreNotConnectedAgain) {
    ASSERT_NO_FATAL_FAILURE(openSixteenPlaying());
    manager()->setMoreVideoViewWithWindowNumber(4, false);
    ASSERT_TRUE(waitForPlaying(4));
    ASSERT_TRUE(waitFor([&] { return playingShown().size() == 4; }, kWait));
    settle();
    struct Step {
        int windows;
        size_t shown;
    };
    for (const Step& step : {Step{9, 9}, Step{16, 16}, Step{1, 1}, Step{4, 4}}) {
        SCOPED_TRACE(step.windows);
        const std::set<int> before = playingShown();
        sdk->clearConnectionRecord();
        cloud->reset();
        if (step.windows == 1) {
            manager()->doubleTapChangeSingleWindow(manager()->videosArray.front());
        } else {
            manager()->moreVideoCurrentPage = 1;
            manager()->setMoreVideoViewWithWindowNumber(step.windows, false);
        }
        ASSERT_TRUE(waitForPlaying(step.shown));
        // A window's state may still read playing from before a sweep let it go: wait for the player too.
        ASSERT_TRUE(waitFor([&] { return playingShown().size() == step.shown; }, kWait));
        settle();
        const std::set<int> after = playingShown();
        int reconnected = 0, connects = 0;
        for (const auto& entry : sdk->connectionRecord()) {
            if (entry.rfind("deviceConnect:", 0) != 0) continue;
            ++connects;
            const int ch = std::stoi(entry.substr(entry.find(':') + 1));
            reconnected += before.count(ch) && after.count(ch);
        }
        EXPECT_EQ(reconnected, 0) << "a window that stayed shown was connected again";
        const int cloudFamily = realtimeRequests("/v1/udms/device/media/get_realtime_url");
        const int otherFamily = realtimeRequests("/v1/udms/device/media/get_qmv_realtime_url");
        EXPECT_EQ(cloudFamily, 0) << "no cloud-protocol channel here";
        EXPECT_LE(otherFamily, 1);
        // A switch that shows new windows connects them with one request.
        if (connects > 0) {
            EXPECT_EQ(otherFamily, 1);
        }
        std::printf("layout %d: %d connects, realtime requests %d + %d\n", step.windows, connects, cloudFamily,
                    otherFamily);
    }
}

// While the cloud playback page shows over the live page, a split sweep leaves channel 1 connected for it.
TEST_F(SARTVideoPreviewLayoutSwitchTest, ASweepUnderTheCloudPlaybackPageKeepsChannelOne) {
    const auto all = recorderChannels(8);
    open(all.front(), all, 1);
    manager()->setMoreVideoViewWithWindowNumber(4, false);
    ASSERT_TRUE(waitForPlaying(4));
    settle();
    struct Case {
        const char* name;
        bool playbackShown;
        int disconnects;
    };
    for (const Case c : {Case{"the playback page shows", true, 0}, Case{"the live page shows", false, 1}}) {
        SCOPED_TRACE(c.name);
        manager()->moreVideoCurrentPage = 1;
        manager()->setMoreVideoViewWithWindowNumber(4, false);
        ASSERT_TRUE(waitForPlaying(4));
        settle();
        if (c.playbackShown) {
            // The page's own load settles first; its first-use guide then shows over it.
            navigation->pushViewController(NSNew<SAVideoPlayBackViewController>(), false);
            settle();
            NSDispatchWaitForBackgroundWork();
            loop->runUntilIdle();
        }
        sdk->clearConnectionRecord();
        manager()->moreVideoCurrentPage = 2;
        manager()->setMoreVideoViewWithWindowNumber(4, false);
        settle();
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        EXPECT_EQ(countOf("disconnect:1"), c.disconnects);
        for (int ch = 2; ch <= 4; ++ch) EXPECT_EQ(countOf("disconnect:" + std::to_string(ch)), 1) << ch;
        EXPECT_EQ(manager()->videosArray[0]->videoStatus(), 1) << "off the page all the same";
        if (c.playbackShown) navigation->popToViewController(page, false);
        settle();
    }
}

// The 4-split's sweep is still letting windows 5 to 16 go when the 16-split is asked for again, whose own
// sweep has nothing to let go: windows 5 to 16 are connected again once the older sweep is done with them.
TEST_F(SARTVideoPreviewLayoutSwitchTest, ALayoutAskedForDuringTheLastSweepConnectsItsWholePage) {
    ASSERT_NO_FATAL_FAILURE(openSixteenPlaying());
    manager()->setMoreVideoViewWithWindowNumber(4, false);
    manager()->setMoreVideoViewWithWindowNumber(16, false);
    settle();
    ASSERT_TRUE(waitForPlaying(16));
    EXPECT_TRUE(waitFor([&] { return playingShown().size() == 16; }, kWait));
    for (size_t i = 16; i < manager()->videosArray.size(); ++i)
        EXPECT_EQ(manager()->videosArray[i]->videoStatus(), 1) << "window " << i + 1 << " is off the page";
}

// The player gave an event of window 10 just before a sweep let it go; the main queue runs it after the sweep
// began. The window keeps the sweep's state: not playing, and not connected again.
TEST_F(SARTVideoPreviewLayoutSwitchTest, AnEventQueuedBeforeASweepLetsItsWindowGoIsDropped) {
    struct Case {
        const char* name;
        int layout;  // 1: the single layout at window 1
        int event;
    };
    ASSERT_NO_FATAL_FAILURE(openSixteenPlaying());
    const std::vector<Case> cases = {
        {"playing, then the single layout", 1, 9},
        {"reconnect wanted, then the single layout", 1, 12},
        {"playing, then the 4-split", 4, 9},
        {"reconnect wanted, then the 4-split", 4, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (manager()->moreVideoView()->isHidden() || manager()->currentWindowNumber != 16) {
            manager()->moreVideoCurrentPage = 1;
            manager()->setMoreVideoViewWithWindowNumber(16, false);
            ASSERT_TRUE(waitForPlaying(16));
            settle();
        }
        const auto tenth = manager()->videosArray[9];
        ASSERT_EQ(tenth->nLocalChannelNumber(), 10);
        sdk->clearConnectionRecord();
        page->VideoEventCallBackChannel(10, c.event, {});
        if (c.layout == 1)
            manager()->doubleTapChangeSingleWindow(manager()->videosArray.front());
        else
            manager()->setMoreVideoViewWithWindowNumber(c.layout, false);
        ASSERT_TRUE(waitForPlaying(1));
        settle();
        EXPECT_EQ(tenth->videoStatus(), 1);
        EXPECT_FALSE(sdk->isPlaying(10));
        EXPECT_EQ(countOf("deviceConnect:10"), 0) << "the window let go was connected again";
    }
}

}  // namespace
