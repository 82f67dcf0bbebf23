#pragma once
// A fixture for tests that run work on the main run loop under the manual clock: times are measured from
// the test's start, and a test must leave nothing scheduled behind it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"

namespace NimbravaTest {

class RunLoopTest : public testing::Test {
protected:
    void SetUp() override { _start = NSClock::uptime(); }
    void TearDown() override {
        loop->runUntilIdle();
        EXPECT_EQ(loop->pendingCount(), 0u) << "a test left work on the main run loop";
    }
    // Seconds since the test began, to the microsecond, so that times compare as written.
    double elapsed() const { return std::round((NSClock::uptime() - _start) * 1e6) / 1e6; }

    std::shared_ptr<NSRunLoop> loop = NSRunLoop::mainRunLoop();
    double _start = 0;
};

}  // namespace NimbravaTest
