// The local album's video player: playing a recording and seeking in it.
//
// Pairs:
// - PlayerShownFrame: one iteration plays a recording as the album holds them (30 s at 1280 x 720, 25 frames a
//   second, a key frame a second, fragmented) to its end in the player's view (SAVideoPlayerView, 375 points
//   wide, 1080/1980 of that high, on the 375 x 667 main window at scale 2), the window drawn whenever the
//   player's layer has a new frame; the time is the process's CPU time (every thread: the item's decoder runs
//   on its own) per frame shown. The bare side decodes the same file with libavcodec on a thread of its own,
//   and at each frame's time on the main run loop fits it with libswscale into the view's pixels and paints it
//   with Cairo onto a window-sized surface, timed the same way.
// - ExactSeek: one iteration is an exact seek to a whole second (the view's playerSeekTimeInterval, cut and
//   sought with zero tolerance) until the player's frame of that second is there, paused; the seconds go round
//   3, 7, ... 27, each a key frame of the recording (one a second), so the bare side decodes that one frame: it
//   seeks libavformat back to the key frame at or before the second, flushes the decoder and decodes forward to
//   the second's frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "AlbumBench.h"
#include "BareAlbumPlayer.h"
#include "AVFoundation/AVPlayer.h"
#include "AVFoundation/AVPlayerItem.h"
#include "AVFoundation/AVPlayerLayer.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIScreen.h"
#include "media/SAVideoPlayerView.h"
#include "support/TestMedia.h"

namespace {

NIMBRAVA_BENCH_GOAL(PlayerShownFrame, 1.3);
NIMBRAVA_BENCH_GOAL(ExactSeek, 1.3);

using NimbravaBench::processCPUSeconds;

constexpr CGFloat kWidth = 375, kScale = 2;

CGFloat previewHeight() { return kWidth * 1080 / 1980; }

const std::string& recording() {
    static const std::string path = [] {
        BareAlbumPlayer::quietLogs();
        if (AlbumBench::home().empty()) return std::string();
        const std::string file = AlbumBench::home() + "/player-recording.mp4";
        return NimbravaTest::writeCountingVideo(file, NimbravaTest::recordingSizedVideo()) ? file : std::string();
    }();
    return path;
}

struct EndWatcher : SAVideoPlayerViewDelegate {
    bool ended = false;
    void playerViewDidPlayEnd(SAVideoPlayerView&) override { ended = true; }
};

// The player's view on the shown main window, its file set.
struct PlayerOnWindow {
    BenchSupport::ShownMainWindow mainWindow;
    SAVideoPlayerView::Ptr view = NSAlloc<SAVideoPlayerView>();
    std::shared_ptr<EndWatcher> watcher = std::make_shared<EndWatcher>();
    PlayerOnWindow() {
        view->initWithFrame(CGRectMake(0, 0, kWidth, previewHeight()));
        view->setDelegate(watcher);
        mainWindow.window()->addSubview(view);
        view->setVideoUrl(recording());
        mainWindow.window()->layoutIfNeeded();
    }
    ~PlayerOnWindow() {
        view->stop();
        view->removeFromSuperview();
        NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.2);
    }
    bool ready() {
        return NSRunLoop::mainRunLoop()->runUntil(
            [&] { return view->player() && view->player()->status() == AVPlayerStatusReadyToPlay; }, 10);
    }
};

void Ours_PlayerShownFrame(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != kWidth) return state.SkipWithError("not the 375-point screen");
    if (recording().empty()) return state.SkipWithError("the recording could not be written");
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        PlayerOnWindow host;
        if (!host.ready()) return state.SkipWithError("the recording did not open");
        const auto& window = host.mainWindow.window();
        window->render();
        const auto layer = host.view->playerLayer();
        int shown = 0;
        double lastShown = -1;
        const double before = processCPUSeconds();
        host.view->play();
        while (!host.watcher->ended) {
            loop->runUntil([&] { return host.watcher->ended || (layer && layer->needsDisplay()); }, 1);
            window->render();
            const double at = layer ? CMTimeGetSeconds(layer->displayedFrameTime()) : -1;
            if (at > lastShown) shown += 1, lastShown = at;
        }
        const double spent = processCPUSeconds() - before;
        state.SetIterationTime(spent / std::max(shown, 1));
        state.counters["shown"] = shown;
        if (shown < 700) state.SkipWithError("fewer frames shown than the recording holds");
    }
}

void Ours_ExactSeek(benchmark::State& state) {
    if (recording().empty()) return state.SkipWithError("the recording could not be written");
    PlayerOnWindow host;
    if (!host.ready()) return state.SkipWithError("the recording did not open");
    auto loop = NSRunLoop::mainRunLoop();
    host.view->pause();
    int second = 3;
    const auto item = host.view->playerItem();
    const uint64_t decodedBefore = item ? item->decodedFrameCount() : 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        host.view->playerSeekTimeInterval(second + 0.9);
        CMTime frameTime = kCMTimeInvalid;
        CGImageRef frame = host.view->player()->copyCurrentFrame(&frameTime);
        loop->runUntilIdle();
        state.SetIterationTime(processCPUSeconds() - before);
        if (!frame || std::fabs(CMTimeGetSeconds(frameTime) - second) > 1e-3) state.SkipWithError("the seek missed its second");
        second = second >= 27 ? 3 : second + 4;
    }
    // Where the time goes: the frames the item's decoder decoded for each seek (the bare side decodes one).
    if (item) state.counters["decodedPerSeek"] = double(item->decodedFrameCount() - decodedBefore) / double(state.iterations());
}

// --- Bare (BareAlbumPlayer.cpp: FFmpeg's headers and the platform's AVFoundation name types alike) ---------

void Bare_PlayerShownFrame(benchmark::State& state) {
    if (recording().empty()) return state.SkipWithError("the recording could not be written");
    for (auto _ : state) {
        const auto played = BareAlbumPlayer::playToEnd(recording(), int(kWidth * kScale),
                                                       int(std::round(previewHeight() * kScale)), int(667 * kScale));
        state.SetIterationTime(played.cpuSecondsPerFrame);
        state.counters["shown"] = played.shown;
        if (played.shown < 700) state.SkipWithError("fewer frames shown than the recording holds");
    }
}

void Bare_ExactSeek(benchmark::State& state) {
    if (recording().empty()) return state.SkipWithError("the recording could not be written");
    BareAlbumPlayer::Seeker seeker(recording());
    if (!seeker.ok()) return state.SkipWithError("the recording did not open");
    int second = 3;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        const double landed = seeker.seekTo(second);
        state.SetIterationTime(processCPUSeconds() - before);
        if (std::fabs(landed - second) > 1e-3) state.SkipWithError("the seek missed its second");
        second = second >= 27 ? 3 : second + 4;
    }
}

}  // namespace

BENCHMARK(Bare_PlayerShownFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Ours_PlayerShownFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Bare_ExactSeek)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Ours_ExactSeek)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
