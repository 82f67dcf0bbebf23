// The live page's windows outlive it in the shared window manager: leaving the page stops every window's
// loading ring, so that nothing keeps animating (and drawing frames) once the page is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LivePageTestSupport.h"
#include "QuartzCore/CAAnimationTicker.h"

namespace {

using namespace LivePage;
using NimbravaTest::DeviceFaults;

using SARTVideoPreviewLeavingSpinnerTest = LivePageTest;

std::vector<int> windowsWithRing(const SAAllConnectViewController::Ptr& manager) {
    std::vector<int> ringing;
    for (const auto& window : manager->videosArray)
        if (window->existLSProgressHUDOnView()) ringing.push_back(window->nLocalChannelNumber());
    return ringing;
}

TEST_F(SARTVideoPreviewLeavingSpinnerTest, LeavingWhileWindowsConnectStopsTheirRings) {
    // The recorder never answers the handshake: its windows go on showing their connecting ring.
    DeviceFaults silent;
    silent.timeout = true;
    cloud->setDeviceFaults(kSmallRecorder, silent);
    struct Answering {
        NimbravaTest::LocalCloud& cloud;
        ~Answering() { cloud.setDeviceFaults(kSmallRecorder, DeviceFaults()); }
    } answering{*cloud};
    std::vector<SAChannelModel::Ptr> all;
    for (int i = 0; i < 4; ++i) all.push_back(channel(kSmallRecorder, i, "ROROZEDA2", true));
    open(all.front(), all, 1);
    ASSERT_TRUE(waitFor([&] { return windowsWithRing(manager()).size() == 4; }, kWait))
        << "connecting windows show their ring";
    EXPECT_TRUE(CAAnimationTicker::isRunning());
    page->back();
    loop->advance(1);
    EXPECT_TRUE(windowsWithRing(manager()).empty());
    // Late answers of the left page's requests do not start a ring again.
    NSDispatchWaitForBackgroundWork();
    loop->advance(sdk->connectTimeout() + 1);
    EXPECT_TRUE(windowsWithRing(manager()).empty());
    EXPECT_EQ(CAAnimationTicker::animatingLayerCount(), 0u);
}

TEST_F(SARTVideoPreviewLeavingSpinnerTest, LeavingAPlayingPageLeavesNothingAnimating) {
    std::vector<SAChannelModel::Ptr> all;
    for (int i = 0; i < 4; ++i) all.push_back(channel(kSmallRecorder, i, "ROROZEDA2", true));
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    page->back();
    NSDispatchWaitForBackgroundWork();
    loop->advance(sdk->connectTimeout() + 1);
    EXPECT_TRUE(windowsWithRing(manager()).empty());
    EXPECT_EQ(CAAnimationTicker::animatingLayerCount(), 0u);
}

// The camera's connect information comes only after the page was left: it connects nothing.
TEST_F(SARTVideoPreviewLeavingSpinnerTest, ARealtimeReplyAfterLeavingConnectsNothing) {
    NimbravaTest::ForcedReply late;
    late.path = "/v1/udms/device/media/get_qmv_realtime_url";
    late.delayMs = 1000;
    cloud->force(late);
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_FALSE(manager()->canOperation) << "the realtime request is on its way";
    page->back();
    ASSERT_TRUE(waitFor([&] {
        loop->advance(0.1);
        return manager()->canOperation;
    }, kWait)) << "the reply came";
    loop->advance(1);
    EXPECT_EQ(countOf("deviceConnect:1"), 0);
    EXPECT_FALSE(sdk->isPlaying(1));
}

}  // namespace

