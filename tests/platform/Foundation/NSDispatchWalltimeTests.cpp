/*
 * Checks that `dispatch_walltime` places wall-clock times on the uptime timeline, so that
 * `dispatch_after` fires them as the manual clock advances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "support/RunLoopTest.h"

namespace {

class DispatchWalltime : public NimbravaTest::RunLoopTest {};

// Flooring keeps the nanoseconds from being negative, as a timespec requires.
timespec wallTimeIn(double seconds) {
    double when = NSClock::now() + seconds;
    double whole = std::floor(when);
    return {static_cast<time_t>(whole), static_cast<long>(std::llround((when - whole) * 1e9))};
}

TEST_F(DispatchWalltime, WallTimesLandOnTheUptimeTimeline) {
    // A null time means now, so both calls name the moment 2.5 s ahead.
    EXPECT_EQ(dispatch_walltime(nullptr, 2500000000), dispatch_time(DISPATCH_TIME_NOW, 2500000000));

    std::vector<double> fired;
    timespec inHalfASecond = wallTimeIn(0.5);
    timespec past = wallTimeIn(-60);
    dispatch_after(dispatch_walltime(&inHalfASecond, 0), dispatch_get_main_queue(), [&] { fired.push_back(elapsed()); });
    dispatch_after(dispatch_walltime(&inHalfASecond, 1000000000), dispatch_get_main_queue(),
                   [&] { fired.push_back(elapsed()); });
    // A time already past becomes NOW.
    EXPECT_EQ(dispatch_walltime(&past, 0), DISPATCH_TIME_NOW);
    loop->advance(2);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[0], 0.5, 1e-6);
    EXPECT_NEAR(fired[1], 1.5, 1e-6);

    // 4e12 seconds is 4e21 ns, more than 64 bits hold, so the result is FOREVER.
    timespec farOff{static_cast<time_t>(4e12), 0};
    EXPECT_EQ(dispatch_walltime(&farOff, 0), DISPATCH_TIME_FOREVER);
}

}  // namespace
