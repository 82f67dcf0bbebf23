#pragma once
// A fixture for tests that run work on the main run loop under the manual clock: times are measured from
// the test's start, and a test must leave nothing scheduled behind it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"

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
        // The user defaults' held-back save is the defaults' own, not left by the test.
        NSUserDefaults::saveStandardUserDefaults();
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        // Timers an earlier test left for later are not this test's.
        EXPECT_LE(loop->pendingCount(), _pendingAtStart) << "a test left work on the main run loop";
    }
    // Seconds since the test began, to the microsecond, so that times compare as written.
    double elapsed() const { return std::round((NSClock::uptime() - _start) * 1e6) / 1e6; }

    std::shared_ptr<NSRunLoop> loop = NSRunLoop::mainRunLoop();
    double _start = 0;
    NSUInteger _pendingAtStart = 0;
};

}  // namespace NimbravaTest
