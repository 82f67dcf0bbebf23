// Layout scaling: lvAdaptedWidth and lvAdaptedHeight, which read the status-bar orientation and the
// screen on every call, beside the same arithmetic on the screen's numbers as constants, in a function
// that is not inlined either. The allocation counter shows that a call allocates nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "BenchGoal.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIScreen.h"

namespace {

std::atomic<long> allocations{0};

constexpr double kScreenWidth = 414, kScreenHeight = 896;

void useScreen() { UIScreen::mainScreen()->setPortraitSize(CGSizeMake(kScreenWidth, kScreenHeight)); }

__attribute__((noinline)) double bareAdaptedWidth(double value) {
    return kScreenWidth / 375 * double(std::ceil(float(value)));
}

__attribute__((noinline)) double bareAdaptedHeight(double value) {
    return kScreenHeight / 667 * double(std::ceil(float(value)));
}

template <double (*scale)(double)> void run(benchmark::State& state) {
    useScreen();
    double value = 12.3;
    long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(scale(value));
    }
    state.counters["allocs_per_call"] =
        benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

double oursAdaptedWidth(double value) { return lvAdaptedWidth(value); }
double oursAdaptedHeight(double value) { return lvAdaptedHeight(value); }

void Bare_AdaptedWidth(benchmark::State& state) { run<bareAdaptedWidth>(state); }
void Ours_AdaptedWidth(benchmark::State& state) { run<oursAdaptedWidth>(state); }
void Bare_AdaptedHeight(benchmark::State& state) { run<bareAdaptedHeight>(state); }
void Ours_AdaptedHeight(benchmark::State& state) { run<oursAdaptedHeight>(state); }

}  // namespace

// Every allocation of the process is counted. (The replacement pair is malloc and free; GCC cannot tell
// that operator new here is that malloc.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK(Bare_AdaptedWidth);
BENCHMARK(Ours_AdaptedWidth);
BENCHMARK(Bare_AdaptedHeight);
BENCHMARK(Ours_AdaptedHeight);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(AdaptedWidth, 2.0);
NIMBRAVA_BENCH_GOAL(AdaptedHeight, 2.0);
