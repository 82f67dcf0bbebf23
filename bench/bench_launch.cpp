// The application's launch to the first drawn frame of its root page, beside the bare start of the same
// process that only makes a window with an empty page and draws it.
//
// Ours_LaunchToFirstFrame: the whole launch sequence of the application's delegate (outside SDKs, the start-up
// requests to a local cloud service running on loopback, the window, the first-run guide as the root, the
// player SDK, orientation, push registration), then the window's first frame. Bare_LaunchToFirstFrame: a
// delegate that makes the window, gives it an empty page and draws it. Each iteration starts from a fresh
// application and fresh user defaults, so every launch is a first run.

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "network/SAAppSettings.h"
#include "shell/AppDelegate.h"
#include "shell/NimbravaLoadHooks.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

// The service the start-up requests go to; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        SAAppSettings settings = SAAppSettings::shared();
        settings.accountBaseURL = settings.deviceBaseURL = settings.webBaseURL = made->baseURL();
        settings.realm = made->realm();
        settings.tenantId = made->tenantId();
        settings.clientId = made->clientId();
        settings.caFile = made->caFile();
        // No long poll per iteration: the push service's start is not what a launch waits for.
        settings.pushBaseURL.clear();
        SAAppSettings::setShared(settings);
        NimbravaRunLoadHooks();
        return made;
    }();
    return *shared;
}

class EmptyWindowDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return _window; }
    bool didFinishLaunchingWithOptions(UIApplication&, const NSDictionary&) override {
        _window = UIWindow::windowWithScreenBounds();
        _window->setRootViewController(NSNew<UIViewController>());
        _window->setBackgroundColor(UIColor::whiteColor());
        _window->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<UIWindow> _window;
};

void launchAndDraw(benchmark::State& state, const std::function<std::shared_ptr<UIApplicationDelegate>()>& make) {
    cloud();
    auto application = UIApplication::sharedApplication();
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        state.PauseTiming();
        NSUserDefaults::resetStandardUserDefaults();
        application->resetForTesting();
        state.ResumeTiming();
        auto delegate = make();
        application->setDelegate(delegate);
        application->finishLaunching();
        loop->runUntilIdle();
        auto window = delegate->window();
        window->render();
        benchmark::DoNotOptimize(window->renderer());
        state.PauseTiming();
        window->setRootViewController(nullptr);
        window->setHidden(true);
        // What the launch left running (its requests, the delayed network monitor) settles outside the timing.
        loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.6));
        state.ResumeTiming();
    }
}

void Bare_LaunchToFirstFrame(benchmark::State& state) {
    launchAndDraw(state, [] { return std::make_shared<EmptyWindowDelegate>(); });
}

void Ours_LaunchToFirstFrame(benchmark::State& state) {
    launchAndDraw(state, [] { return NSNew<AppDelegate>(); });
}

}  // namespace

BENCHMARK(Bare_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Ours_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(LaunchToFirstFrame, 3.0);
