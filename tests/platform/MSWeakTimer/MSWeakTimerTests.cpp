/*
 * Checks when a weak timer fires, when it stops and what it owns, with the run loop's clock
 * advanced by hand. The action counts on the target it is handed, so the counter shows how many
 * fires reached a living target.
 */
#include <gtest/gtest.h>

#include "MSWeakTimer/MSWeakTimer.h"
#include "support/RunLoopTest.h"

namespace {

class Counter : public NSObject {
public:
    int fires = 0;
};

class MSWeakTimerTest : public NimbravaTest::RunLoopTest {};

// The cast is unchecked, so this action may only be used with a Counter as the target.
MSWeakTimer::Action countFire() {
    return [](NSObject& target, MSWeakTimer&) { static_cast<Counter&>(target).fires += 1; };
}

TEST_F(MSWeakTimerTest, RepeatsOnTheQueueUntilInvalidated) {
    auto counter = NSNew<Counter>();
    auto timer = MSWeakTimer::scheduledTimerWithTimeInterval(1.0, counter, countFire(), {}, true,
                                                             dispatch_get_main_queue());
    loop->advance(0.5);
    EXPECT_EQ(counter->fires, 0);
    // The clock now stands at 3.5 seconds, so the fires at 1, 2 and 3 are counted and none falls
    // on the boundary.
    loop->advance(3.0);
    EXPECT_EQ(counter->fires, 3);
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    loop->advance(3.0);
    EXPECT_EQ(counter->fires, 3);
}

TEST_F(MSWeakTimerTest, FireRunsAtOnceBesidesTheRegularFires) {
    auto counter = NSNew<Counter>();
    auto timer = MSWeakTimer::scheduledTimerWithTimeInterval(1.0, counter, countFire(), {}, true, nullptr);
    timer->fire();
    EXPECT_EQ(counter->fires, 1);
    // The manual fire does not replace the scheduled one, which still comes after one second.
    loop->advance(1.0);
    EXPECT_EQ(counter->fires, 2);
    timer->invalidate();
}

TEST_F(MSWeakTimerTest, OneShotInvalidatesItselfAfterItsFire) {
    auto counter = NSNew<Counter>();
    auto timer = MSWeakTimer::scheduledTimerWithTimeInterval(2.0, counter, countFire(), {}, false, nullptr);
    // Five seconds would leave room for two fires at 2 and 4, so a count of 1 shows that it does
    // not repeat.
    loop->advance(5.0);
    EXPECT_EQ(counter->fires, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(MSWeakTimerTest, HoldsItsTargetWeaklyAndStopsWhenDropped) {
    auto counter = NSNew<Counter>();
    std::weak_ptr<Counter> weakCounter = counter;
    auto timer = MSWeakTimer::scheduledTimerWithTimeInterval(1.0, counter, countFire(), PlistValue("info"), true,
                                                             nullptr);
    // This was the only strong pointer to the counter, so it expires unless the timer holds one.
    counter.reset();
    EXPECT_TRUE(weakCounter.expired());
    loop->advance(2.0);  // fires find no target and do nothing
    EXPECT_EQ(timer->userInfo().stringValue(), "info");

    auto second = NSNew<Counter>();
    auto dropped = MSWeakTimer::scheduledTimerWithTimeInterval(1.0, second, countFire(), {}, true, nullptr);
    dropped.reset();  // nobody keeps the timer: it stops
    loop->advance(3.0);
    EXPECT_EQ(second->fires, 0);
    timer->invalidate();
}

}  // namespace
