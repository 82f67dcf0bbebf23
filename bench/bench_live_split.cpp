// The live page's 16-window split playing, beside the bare libraries it stands on. Times are the CPU time of
// the whole process (every thread), so that our decoder threads and the bare single thread are weighed alike.
//
// Pairs:
// - Split16At25Portrait, Split16At25Landscape: one iteration is one frame (1/25 s of video) in each of the
//   page's 16 windows on a 16-channel recorder: the player pipeline of every window (decoder thread, scaler,
//   render target setting the window's layer on the main queue) and the page drawn (375 x 667 points at scale
//   2, turned for landscape). The bare side decodes the same 16 units with libavcodec, scales each with
//   libswscale to its window's size and makes one Cairo paint of the 16 pictures into a surface of the screen's
//   pixels. Counter "fps_capacity": frames a second the process could keep up on one core at this cost.
// - IFrameOnly16Split: one second of 16 streams with a keyframe each second. Ours: the page's windows with
//   only keyframes reaching their decoders (the player's rule while I-frame-only is on; the connection drops the
//   others as they arrive) and the page drawn for each new picture. Bare: the full-rate decode and scale of the
//   same second. The target is a ratio of at most 0.25.
// Ours only:
// - Memory16LiveWindows: resident memory added by the page with its 16 windows playing a simulated
//   16-channel recorder for two seconds, beside the player SDK alone playing the same into 16 plain views,
//   in the same run (counters in MB and their ratio; target 1.2). The page is opened without a service, so
//   its windows are connected here, the way the page connects them once the service answers.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "Foundation/NSRunLoop.h"
#include "LivePageBench.h"
#include "PlayerBench.h"
#include "RecorderBench.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "live/SAAllConnectViewController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using PlayerBench::BareWindow;
using PlayerBench::processCPUSeconds;
using PlayerBench::residentMegabytes;
using PlayerBench::Unit;
using PlayerBench::Window;

constexpr double kScale = 2;
constexpr int kLandscape = 1;

// The page open on the recorder, every window with the player pipeline on its video view.
struct PlayingSplit {
    explicit PlayingSplit(int orientation) {
        screen.open();
        if (orientation == kLandscape) screen.turn(kLandscape);
        NSRunLoop::mainRunLoop()->runUntilIdle();
        for (const auto& window : SAAllConnectViewController::shareAllVideoManageVC()->videosArray)
            windows.push_back(std::make_unique<Window>(window->videoView()));
    }
    ~PlayingSplit() {
        windows.clear();
        screen.leave();
    }
    // Every window decodes the unit and draws it; then the screen is drawn.
    bool show(const Unit& unit) {
        ++shown;
        for (auto& window : windows) window->decoder->submit(unit.bytes, unit.keyframe);
        const bool drawn = NSRunLoop::mainRunLoop()->runUntil([&] {
            for (auto& window : windows)
                if (!window->decoder->idle() || window->target->drawnCount() < shown) return false;
            return true;
        }, 10);
        screen.window->render();
        return drawn;
    }
    Screen screen;
    std::vector<std::unique_ptr<Window>> windows;
    uint64_t shown = 0;
};

// The bare split: 16 decoders scaling to the page's window size, one paint of the grid into the screen.
struct BareSplit {
    explicit BareSplit(int orientation) {
        const bool landscape = orientation == kLandscape;
        const double width = landscape ? kScreenHeight : kScreenWidth;
        const double height = landscape ? kScreenWidth : kScreenWidth * 9 / 16;
        cellWidth = width / 4;
        cellHeight = height / 4;
        for (int i = 0; i < kWindows; ++i)
            windows.push_back(std::make_unique<BareWindow>(int(std::lround(cellWidth)), int(std::lround(cellHeight)), false));
        const double screenWidth = landscape ? kScreenHeight : kScreenWidth;
        const double screenHeight = landscape ? kScreenWidth : kScreenHeight;
        target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(screenWidth * kScale), int(screenHeight * kScale));
    }
    ~BareSplit() { cairo_surface_destroy(target); }
    void decode(const Unit& unit) {
        for (auto& window : windows) window->decode(unit);
    }
    void paint() {
        cairo_t* cr = cairo_create(target);
        for (int i = 0; i < kWindows; ++i) {
            cairo_save(cr);
            cairo_scale(cr, kScale, kScale);
            cairo_translate(cr, cellWidth * (i % 4), cellHeight * (i / 4));
            cairo_set_source_surface(cr, windows[size_t(i)]->picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    double cellWidth = 0, cellHeight = 0;
    std::vector<std::unique_ptr<BareWindow>> windows;
    cairo_surface_t* target = nullptr;
};

void setCapacity(benchmark::State& state, double seconds, double frames) {
    if (seconds > 0) state.counters["fps_capacity"] = frames / seconds;
}

void runOursSplit(benchmark::State& state, int orientation) {
    PlayingSplit split(orientation);
    const auto& frames = PlayerBench::units();
    size_t index = 0;
    double total = 0;
    for (auto _ : state) {
        const double start = processCPUSeconds();
        if (!split.show(frames[index])) {
            state.SkipWithError("a window drew nothing");
            break;
        }
        const double spent = processCPUSeconds() - start;
        state.SetIterationTime(spent);
        total += spent;
        index = (index + 1) % frames.size();
    }
    setCapacity(state, total, double(state.iterations()));
}

void runBareSplit(benchmark::State& state, int orientation) {
    BareSplit split(orientation);
    const auto& frames = PlayerBench::units();
    size_t index = 0;
    double total = 0;
    for (auto _ : state) {
        const double start = processCPUSeconds();
        split.decode(frames[index]);
        split.paint();
        const double spent = processCPUSeconds() - start;
        state.SetIterationTime(spent);
        total += spent;
        index = (index + 1) % frames.size();
    }
    setCapacity(state, total, double(state.iterations()));
}

void Ours_Split16At25Portrait(benchmark::State& state) { runOursSplit(state, 0); }
void Bare_Split16At25Portrait(benchmark::State& state) { runBareSplit(state, 0); }
void Ours_Split16At25Landscape(benchmark::State& state) { runOursSplit(state, kLandscape); }
void Bare_Split16At25Landscape(benchmark::State& state) { runBareSplit(state, kLandscape); }

// One second of video from a keyframe: units [second * 25, second * 25 + 25) of two seconds.
constexpr int kFramesPerSecond = 25;

void Ours_IFrameOnly16Split(benchmark::State& state) {
    PlayingSplit split(0);
    const auto& frames = PlayerBench::units(kFramesPerSecond);
    int second = 0;
    for (auto _ : state) {
        const double start = processCPUSeconds();
        bool drawn = true;
        for (int i = 0; i < kFramesPerSecond && drawn; ++i) {
            const Unit& unit = frames[size_t(second * kFramesPerSecond + i)];
            if (unit.keyframe) drawn = split.show(unit);
        }
        if (!drawn) {
            state.SkipWithError("a window drew nothing");
            break;
        }
        state.SetIterationTime(processCPUSeconds() - start);
        second = 1 - second;
    }
}

void Bare_IFrameOnly16Split(benchmark::State& state) {
    BareSplit split(0);
    const auto& frames = PlayerBench::units(kFramesPerSecond);
    int second = 0;
    for (auto _ : state) {
        const double start = processCPUSeconds();
        for (int i = 0; i < kFramesPerSecond; ++i) split.decode(frames[size_t(second * kFramesPerSecond + i)]);
        state.SetIterationTime(processCPUSeconds() - start);
        second = 1 - second;
    }
}

// --- Against a simulated recorder ------------------------------------------------------------------------

using RecorderBench::cloud;
using RecorderBench::connectInfo;
using RecorderBench::PlayingCounter;

// Resident memory added while 16 windows on these views play for two seconds; negative when they did not.
double playSixteen(const std::vector<UIView::Ptr>& views, double before) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto loop = NSRunLoop::mainRunLoop();
    auto counter = std::make_shared<PlayingCounter>();
    sdk->setConnectDelegate(counter);
    const std::string info = connectInfo();
    for (int ch = 1; ch <= kWindows; ++ch) sdk->deviceConnect(info, ch, views[size_t(ch - 1)], ch - 1, 1, 0);
    const bool played =
        loop->runUntil([&] { return counter->playing == kWindows || counter->failed > 0; }, 20) && !counter->failed;
    if (played) loop->runUntil([] { return false; }, 2);
    const double after = residentMegabytes();
    for (int ch = 1; ch <= kWindows; ++ch) sdk->disconnect(ch);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    return played ? after - before : -1;
}

void Ours_Memory16LiveWindows(benchmark::State& state) {
    cloud();
    for (auto _ : state) {
        auto plainViews = [] {
            std::vector<UIView::Ptr> views;
            for (int i = 0; i < kWindows; ++i) {
                auto view = std::make_shared<UIView>();
                view->initWithFrame(CGRectMake(0, 0, kScreenWidth / 4, kScreenWidth * 9 / 16 / 4));
                views.push_back(view);
            }
            return views;
        };
        // A first round, so that what the decoders' first use leaves in the allocator is in both figures.
        playSixteen(plainViews(), residentMegabytes());
        auto views = plainViews();
        NSRunLoop::mainRunLoop()->runUntilIdle();
        const double sdkOnly = playSixteen(views, residentMegabytes());
        views.clear();

        const double before = residentMegabytes();
        Screen screen;
        screen.open();
        for (const auto& window : SAAllConnectViewController::shareAllVideoManageVC()->videosArray)
            views.push_back(window->videoView());
        const double page = views.size() == size_t(kWindows) ? playSixteen(views, before) : -1;
        views.clear();
        screen.leave();
        if (sdkOnly <= 0 || page < 0) {
            state.SkipWithError("not every window played");
            break;
        }
        state.counters["sdk_only_MB"] = sdkOnly;
        state.counters["page_MB"] = page;
        state.counters["ratio"] = page / sdkOnly;
        std::printf("memory 16 live windows: page %.1f MB, player SDK alone %.1f MB: %.2f x (target 1.2)\n", page,
                    sdkOnly, page / sdkOnly);
    }
}

}  // namespace

BENCHMARK(Bare_Split16At25Portrait)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Split16At25Portrait)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_Split16At25Landscape)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Split16At25Landscape)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_IFrameOnly16Split)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_IFrameOnly16Split)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Memory16LiveWindows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(Split16At25Portrait, 1.4);
NIMBRAVA_BENCH_GOAL(Split16At25Landscape, 1.4);
NIMBRAVA_BENCH_GOAL(IFrameOnly16Split, 0.25);
