#pragma once
#include <algorithm>
// A fixture for tests that run work on the main run loop under the manual clock: times are measured from
// the test's start, and a test must leave nothing scheduled behind it.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSRunLoopDiagnostics.h"
#include "Foundation/NSUserDefaults.h"

// The animation clock's next frame, where the binary has one: frames run while any layer animates, a
// spinner kept by a shared view among them, so they are the clock's and not work a test left.
namespace CAAnimationTicker {
bool isRunning() __attribute__((weak));
}

namespace NimbravaTest {

// Whether the condition holds once what other threads still hand the main queue has run: under load a
// player's event or a reply's block, each holding its page for a moment, may come after a test's last step.
// Background work is waited for first; then the loop runs what arrives, the condition looked at every 20 ms,
// up to `limit` seconds of real time. The manual clock does not move.
inline bool eventually(NSRunLoop& loop, const std::function<bool()>& condition, NSTimeInterval limit = 10) {
    NSDispatchWaitForBackgroundWork();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(limit * 1000));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        loop.runUntil(condition, 0.02);
    }
    return true;
}

class RunLoopTest : public testing::Test {
protected:
    void SetUp() override {
        // What earlier tests started on other threads has come back before this one begins.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        // So that work left behind says who left it.
        NSRunLoopRecordOrigins(true);
        _start = NSClock::uptime();
        _pendingAtStart = pending();
    }
    void TearDown() override {
        // The user defaults' held-back save is the defaults' own, not left by the test.
        NSUserDefaults::saveStandardUserDefaults();
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        // A reply the test's work asked for on another thread (an HTTP worker, a device) may still be on
        // its way under load: let it in, within a bound, before counting.
        loop->runUntil([&] { return pending() <= _pendingAtStart; }, 3);
        // Timers an earlier test left for later are not this test's.
        EXPECT_LE(pending(), _pendingAtStart) << "a test left work on the main run loop: " << loop->describePending();
    }
    NSUInteger pending() const {
        const NSUInteger frame = &CAAnimationTicker::isRunning && CAAnimationTicker::isRunning() ? 1 : 0;
        return loop->pendingCount() - frame;
    }
    // Seconds from the test's start to an uptime, to the microsecond, so that times compare as written (the
    // uptime's own size leaves the bare difference a few units off in its last places).
    double sinceStart(double uptime) const { return std::round((uptime - _start) * 1e6) / 1e6; }
    // Seconds since the test began, likewise.
    double elapsed() const { return sinceStart(NSClock::uptime()); }

    std::shared_ptr<NSRunLoop> loop = NSRunLoop::mainRunLoop();
    double _start = 0;
    NSUInteger _pendingAtStart = 0;
};

}  // namespace NimbravaTest
