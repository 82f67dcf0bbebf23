#pragma once
#include <algorithm>
// A fixture for tests that run work on the main run loop under the manual clock: times are measured from
// the test's start, and a test must leave nothing scheduled behind it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"

namespace NimbravaTest {

class RunLoopTest : public testing::Test {
protected:
    void SetUp() override {
        // What earlier tests started on other threads has come back before this one begins.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        _start = NSClock::uptime();
        _pendingAtStart = loop->pendingCount();
    }
    void TearDown() override {
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        // A reply the test's work asked for on another thread (an HTTP worker, a device) may still be on
        // its way under load: let it in, within a bound, before counting.
        loop->runUntil([&] { return loop->pendingCount() <= _pendingAtStart; }, 3);
        // Timers an earlier test left for later are not this test's.
        EXPECT_LE(loop->pendingCount(), _pendingAtStart) << "a test left work on the main run loop";
    }
    // The first live page of a process starts one process-wide item that outlives every page (it appears
    // by the service clients' teardown at the latest); it is no test's, so the first test of the process
    // that opened one counts it as there from the start. Called in that test's teardown.
    void countProcessWideLiveItem() {
        static bool counted = false;
        if (counted) return;
        counted = true;
        _pendingAtStart = std::max(_pendingAtStart, loop->pendingCount()) + 1;
    }
    // Seconds since the test began, to the microsecond, so that times compare as written.
    double elapsed() const { return std::round((NSClock::uptime() - _start) * 1e6) / 1e6; }

    std::shared_ptr<NSRunLoop> loop = NSRunLoop::mainRunLoop();
    double _start = 0;
    NSUInteger _pendingAtStart = 0;
};

}  // namespace NimbravaTest
