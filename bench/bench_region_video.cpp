// The cloud motion-rectangle page playing its channel at 25 fps with four rectangles over the video, beside the
// same window playing without the canvas and its views.
//
// RegionFrameAt25: one iteration is one frame: a unit handed to the video window's pipeline as the player SDK
// wires it (decoder thread, scaler, render target setting the video view's layer on the main queue), the main
// queue run until the frame is drawn into the layer, and the screen drawn. Ours: the page as the user sees it
// once its four rectangles have loaded (the canvas with four handle views, the strip and the buttons over the
// video). Bare: the same page and window with the canvas and its views taken off the screen: the same player
// threads, the same main-thread composition of everything else. Times are the CPU time of the whole process.
// RegionCompose (the why): the screen drawn after the video view's layer got a picture, without decoding, with
// and without the canvas.
// The page's own realtime request goes to the bundle's loopback address, where nothing answers; its failure
// message is taken away before measuring.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchGoal.h"
#include "PlayerBench.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "alarm/regions/SADrawRectangleViewC.h"
#include "common/hud/STProgressHUD.h"
#include "settings/general/SADeviceSetModel.h"

namespace {

constexpr double kLong = 667, kShort = 375;

PlistValue rect(long long x, long long y, long long w, long long h) {
    return PlistValue(NSDictionary{{"x", PlistValue(x)}, {"y", PlistValue(y)}, {"w", PlistValue(w)}, {"h", PlistValue(h)}});
}

struct World {
    UIWindow::Ptr window;
    UINavigationController::Ptr navigation;
    SADrawRectangleViewC::Ptr page;
    std::unique_ptr<PlayerBench::Window> player;

    World() {
        window = NSAlloc<UIWindow>();
        window->initWithFrame(CGRectMake(0, 0, kLong, kShort));
        navigation = NSNew<UINavigationController>();
        navigation->pushViewController(NSNew<UIViewController>(), false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();

        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue("BENCHCAM01")}, {"channelId", PlistValue("0")}, {"deviceName", PlistValue("Bench camera")}});
        PlistValue rects = PlistValue::array();
        for (const auto& r : {rect(1, 1, 5, 5), rect(8, 2, 5, 6), rect(15, 1, 6, 6), rect(4, 10, 12, 7)}) rects.append(r);
        *row->mdetectDict = NSDictionary{{"maxRectW", PlistValue(22LL)}, {"maxRectH", PlistValue(18LL)},
                                         {"maxRect", PlistValue(4LL)}, {"rects", rects}};
        page = NSNew<SADrawRectangleViewC>();
        page->setSetModel(row);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        auto loop = NSRunLoop::mainRunLoop();
        // The realtime request fails on loopback; its message goes before anything is measured.
        loop->runUntil([] { return false; }, 2);
        STProgressHUD::dismiss();
        loop->runUntil([] { return false; }, 1);
        // The first playing event loads the rectangles.
        page->handleVideoEvent(9, {});
        window->layoutIfNeeded();
        player = std::make_unique<PlayerBench::Window>(page->previewView()->videoView());
    }
};

World& world() {
    static World w;
    return w;
}

void showFrames(benchmark::State& state, World& w) {
    const auto& frames = PlayerBench::units();
    auto& player = *w.player;
    size_t index = 0;
    for (auto _ : state) {
        const double start = PlayerBench::processCPUSeconds();
        const auto& unit = frames[index];
        index = (index + 1) % frames.size();
        const uint64_t before = player.target->drawnCount();
        player.decoder->submit(unit.bytes, unit.keyframe);
        const bool drawn = NSRunLoop::mainRunLoop()->runUntil(
            [&] { return player.decoder->idle() && player.target->drawnCount() > before; }, 10);
        w.window->render();
        state.SetIterationTime(PlayerBench::processCPUSeconds() - start);
        if (!drawn) {
            state.SkipWithError("the window drew nothing");
            break;
        }
    }
    state.counters["pixels"] = double(player.target->targetWidth()) * player.target->targetHeight();
}

void Ours_RegionFrameAt25(benchmark::State& state) {
    World& w = world();
    if (w.page->areaArray().size() != 4 || !w.page->backView() || w.page->backView()->subviews().size() != 4) {
        state.SkipWithError("the page did not load its four rectangles");
        return;
    }
    w.page->backView()->setHidden(false);
    showFrames(state, w);
    state.counters["rectangles"] = double(w.page->backView()->subviews().size());
}
BENCHMARK(Ours_RegionFrameAt25)->UseManualTime()->Unit(benchmark::kMillisecond);

void Bare_RegionFrameAt25(benchmark::State& state) {
    World& w = world();
    w.page->backView()->setHidden(true);
    showFrames(state, w);
    w.page->backView()->setHidden(false);
}
BENCHMARK(Bare_RegionFrameAt25)->UseManualTime()->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(RegionFrameAt25, 1.2);

// The why: the main-thread composition alone, the video view's layer given a new picture (as a drawn frame
// does) and the screen drawn, with and without the canvas.
void composeFrames(benchmark::State& state, World& w) {
    const auto& layer = w.page->previewView()->videoView()->layer();
    // Two pictures the pipeline drew, given in turn.
    std::shared_ptr<const CGImage> pictures[2];
    for (auto& picture : pictures) {
        const uint64_t before = w.player->target->drawnCount();
        const auto& unit = PlayerBench::units()[0];
        w.player->decoder->submit(unit.bytes, unit.keyframe);
        NSRunLoop::mainRunLoop()->runUntil([&] { return w.player->decoder->idle() && w.player->target->drawnCount() > before; }, 10);
        picture = layer->contents();
    }
    size_t round = 0;
    for (auto _ : state) {
        const double start = PlayerBench::processCPUSeconds();
        layer->setContents(pictures[round++ % 2]);
        w.window->render();
        state.SetIterationTime(PlayerBench::processCPUSeconds() - start);
    }
}

void Ours_RegionCompose(benchmark::State& state) {
    World& w = world();
    w.page->backView()->setHidden(false);
    composeFrames(state, w);
}
BENCHMARK(Ours_RegionCompose)->UseManualTime()->Unit(benchmark::kMillisecond);

void Bare_RegionCompose(benchmark::State& state) {
    World& w = world();
    w.page->backView()->setHidden(true);
    composeFrames(state, w);
    w.page->backView()->setHidden(false);
}
BENCHMARK(Bare_RegionCompose)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
