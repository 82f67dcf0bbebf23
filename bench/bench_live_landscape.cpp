// Turning the live page's 16-window split to landscape beside building the page and drawing its first frame.
//
// Pair:
// - TurnSplit16: the page is open in portrait on a 16-channel recorder; one iteration turns it to landscape
//   (the geometry request, the size transition's new layout) and draws the first landscape frame (375 x 667
//   points at scale 2); turning back is not timed. The bare side opens the same page and draws its first frame
//   (the page lays out its landscape form only through a size transition, so a page built in landscape is
//   this build plus a turn); leaving is not timed. No service answers here, so the windows show
//   their failure texts: the page's own layout work is what is measured. The counter "connects" is the
//   player SDK's deviceConnect calls during the turns (none expected).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "LivePageBench.h"

namespace {

int connects() {
    const auto record = QZSPlayerSDK::shareInstanceSDK()->connectionRecord();
    return int(std::count_if(record.begin(), record.end(), [](const std::string& entry) { return entry.rfind("deviceConnect:", 0) == 0; }));
}

void Ours_TurnSplit16(benchmark::State& state) {
    Screen screen;
    screen.open();
    QZSPlayerSDK::shareInstanceSDK()->clearConnectionRecord();
    for (auto _ : state) {
        screen.turn(1);
        screen.window->render();
        state.PauseTiming();
        screen.turn(0);
        NSRunLoop::mainRunLoop()->runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["connects"] = connects();
    screen.leave();
}

void Bare_TurnSplit16(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.open();
        screen.window->render();
        state.PauseTiming();
        screen.leave();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(Bare_TurnSplit16)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_TurnSplit16)->Unit(benchmark::kMillisecond);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(TurnSplit16, 1.5);
