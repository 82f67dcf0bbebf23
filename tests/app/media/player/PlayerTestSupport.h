#pragma once
// What the local video view's and player page's tests share: counting videos written once per process
// (30 s, each frame showing its second), a file that is no video, the manual clock, and a delegate that
// records the view's reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVPlayer.h"
#include "AVFoundation/AVPlayerItem.h"
#include "Foundation/NSRunLoop.h"
#include "media/SAVideoPlayerView.h"
#include "support/RunLoopTest.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

namespace PlayerTest {

struct Media {
    std::string folder = NimbravaTest::makeTemporaryDirectory("nimbrava-player-");
    std::string video = folder + "/V1700000000.mp4";
    std::string other = folder + "/V1700000100.mp4";
    std::string broken = folder + "/V1700000200.mp4";
    Media() {
        NimbravaTest::TestVideo thirty;
        thirty.seconds = 30;
        std::string error;
        EXPECT_TRUE(NimbravaTest::writeCountingVideo(video, thirty, &error)) << error;
        NimbravaTest::TestVideo short3;
        short3.seconds = 3;
        EXPECT_TRUE(NimbravaTest::writeCountingVideo(other, short3, &error)) << error;
        EXPECT_TRUE(NimbravaTest::writeNotAVideo(broken));
    }
};

inline const Media& media() {
    static const Media made;
    return made;
}

// The reports in order: "play", "end", "fail", and the positions of the progress reports.
class RecordingDelegate : public SAVideoPlayerViewDelegate {
public:
    void playerViewDidPlayEnd(SAVideoPlayerView&) override { events.push_back("end"); }
    void playerViewDidPlay(SAVideoPlayerView&) override { events.push_back("play"); }
    void playerView(SAVideoPlayerView&, double playTime, double totalTime) override {
        positions.push_back(playTime);
        durations.push_back(totalTime);
    }
    void playerViewDidFail(SAVideoPlayerView&) override { events.push_back("fail"); }
    size_t count(const std::string& event) const { return size_t(std::count(events.begin(), events.end(), event)); }

    std::vector<std::string> events;
    std::vector<double> positions, durations;
};

// The item has left the unknown status (the file was opened on its own thread); the clock stays.
inline bool opened(NSRunLoop& loop, const std::shared_ptr<AVPlayerItem>& item) {
    return item && NimbravaTest::eventually(loop, [&] { return item->status() != AVPlayerItemStatusUnknown; });
}

inline double seconds(CMTime time) { return CMTimeGetSeconds(time); }

}  // namespace PlayerTest
