#include <gtest/gtest.h>

#include "support/RunLoopTest.h"

#include <cmath>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

namespace {

using NSTimerTest = NimbravaTest::RunLoopTest;

TEST_F(NSTimerTest, RepeatingTimerFiresOnceAtEachDueTime) {
    struct Case {
        double interval;
        double advance;
        size_t fires;
    };
    for (Case c : {Case{1.0, 10.0, 10}, Case{0.1, 1.0, 10}, Case{1.0 / 64, 1.0, 64}, Case{0.3, 1.0, 3}}) {
        SCOPED_TRACE(c.interval);
        double start = NSClock::uptime();
        std::vector<double> fires;
        auto timer = NSTimer::scheduledTimerWithTimeInterval(c.interval, true,
                                                             [&](NSTimer&) { fires.push_back(NSClock::uptime() - start); });
        EXPECT_DOUBLE_EQ(timer->timeInterval(), c.interval);
        loop->advance(c.advance);
        ASSERT_EQ(fires.size(), c.fires);
        for (size_t i = 0; i < fires.size(); ++i) EXPECT_NEAR(fires[i], c.interval * double(i + 1), 1e-9);
        timer->invalidate();
    }
}

TEST_F(NSTimerTest, MissedFiresAreSkippedWithoutABurstAndThePhaseIsKept) {
    std::vector<double> fires;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) {
        fires.push_back(elapsed());
        // The first callback runs long: the clock moves on by 2.5 s before it returns.
        if (fires.size() == 1) loop->advance(2.5);
    });
    loop->advance(6.0);
    EXPECT_EQ(fires, (std::vector<double>{1.0, 4.0, 5.0, 6.0}));
    timer->invalidate();
}

TEST_F(NSTimerTest, InvalidateInsideItsOwnCallbackStopsItForGood) {
    int fires = 0;
    bool validInside = true;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer& t) {
        ++fires;
        t.invalidate();
        validInside = t.isValid();
        t.invalidate();
    });
    loop->advance(5.0);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(validInside);
    EXPECT_FALSE(timer->isValid());
    timer->fire();
    EXPECT_EQ(fires, 1);
}

TEST_F(NSTimerTest, TimerReleasedInsideItsCallbackLivesUntilTheCallbackReturns) {
    auto owner = std::make_shared<std::shared_ptr<NSTimer>>();
    int fires = 0;
    bool aliveAfterRelease = false;
    *owner = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&, owner](NSTimer& t) {
        ++fires;
        std::weak_ptr<NSTimer> weak = *owner;
        t.invalidate();
        owner->reset();  // the last outside reference goes; the callback (holding `owner`) is released later
        aliveAfterRelease = !weak.expired() && !t.isValid();
    });
    std::weak_ptr<NSTimer> weak = *owner;
    owner.reset();
    loop->advance(3.0);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_TRUE(weak.expired());
}

TEST_F(NSTimerTest, DistantFutureFireDatePausesAndANearerDateResumes) {
    std::vector<double> fires;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { fires.push_back(elapsed()); });
    loop->advance(2.0);
    timer->setFireDate(NSDate::distantFuture());
    EXPECT_EQ(timer->fireDate(), NSDate::distantFuture());
    EXPECT_EQ(loop->nextDueTime(), std::nullopt);
    loop->advance(100.0);
    EXPECT_EQ(fires, (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE(timer->isValid());

    timer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(5.0));
    loop->advance(7.0);
    EXPECT_EQ(fires, (std::vector<double>{1.0, 2.0, 107.0, 108.0, 109.0}));
    EXPECT_NEAR(timer->fireDate().timeIntervalSinceNow(), 1.0, 1e-6);
    timer->invalidate();
}

TEST_F(NSTimerTest, PastFireDateFiresInTheNextPassAndRepeatsFromThere) {
    std::vector<double> fires;
    auto timer = NSTimer::timerWithTimeInterval(120.0, true, [&](NSTimer&) { fires.push_back(elapsed()); });
    loop->addTimer(timer, NSRunLoopCommonModes);
    loop->advance(10.0);
    timer->setFireDate(NSDate::distantPast());
    loop->runUntilIdle();
    EXPECT_EQ(fires, (std::vector<double>{10.0}));
    loop->advance(240.0);
    EXPECT_EQ(fires, (std::vector<double>{10.0, 130.0, 250.0}));
    timer->invalidate();
}

TEST_F(NSTimerTest, SetFireDateInsideTheCallbackWins) {
    std::vector<double> fires;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer& t) {
        fires.push_back(elapsed());
        if (fires.size() == 1) t.setFireDate(NSDate::dateWithTimeIntervalSinceNow(0.25));
    });
    loop->advance(3.0);
    EXPECT_EQ(fires, (std::vector<double>{1.0, 1.25, 2.25}));
    timer->invalidate();
}

TEST_F(NSTimerTest, TargetIsHeldUntilInvalidation) {
    struct Case {
        bool repeats;
        bool invalidate;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.repeats);
        auto target = NSNew<NSObject>();
        std::weak_ptr<NSObject> weakTarget = target;
        PlistValue seen;
        auto timer = NSTimer::scheduledTimerWithTimeInterval(
            1.0, std::move(target), [&](NSTimer& t) { seen = t.userInfo()["info"]; },
            PlistValue::dictionary({{"info", "device"}}), c.repeats);
        EXPECT_FALSE(weakTarget.expired());
        loop->advance(1.0);
        EXPECT_EQ(seen.stringValue(), "device");
        if (c.invalidate) {
            EXPECT_FALSE(weakTarget.expired()) << "a repeating timer keeps its target";
            timer->invalidate();
        }
        EXPECT_FALSE(timer->isValid());
        EXPECT_TRUE(weakTarget.expired());
        EXPECT_EQ(timer->userInfo()["info"].stringValue(), "device");
    }
}

TEST_F(NSTimerTest, NonRepeatingTimerFiresOnceAndReportsNoInterval) {
    int fires = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(2.0, false, [&](NSTimer&) { ++fires; });
    EXPECT_EQ(timer->timeInterval(), 0);
    loop->advance(1.999);
    EXPECT_EQ(fires, 0);
    loop->advance(10.0);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(NSTimerTest, FireRunsNowAndKeepsTheSchedule) {
    std::vector<double> fires;
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { fires.push_back(elapsed()); });
    loop->advance(0.5);
    repeating->fire();
    loop->advance(1.0);
    EXPECT_EQ(fires, (std::vector<double>{0.5, 1.0}));
    EXPECT_TRUE(repeating->isValid());
    repeating->invalidate();

    int once = 0;
    auto single = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer&) { ++once; });
    single->fire();
    EXPECT_FALSE(single->isValid());
    loop->advance(2.0);
    EXPECT_EQ(once, 1);
}

TEST_F(NSTimerTest, UnscheduledTimerWaitsForAddTimerAndKeepsItsFireDate) {
    std::vector<double> fires;
    auto timer = NSTimer::timerWithTimeInterval(2.0, false, [&](NSTimer&) { fires.push_back(elapsed()); });
    EXPECT_NEAR(timer->fireDate().timeIntervalSinceNow(), 2.0, 1e-6);
    loop->advance(1.0);
    EXPECT_TRUE(fires.empty());
    loop->addTimer(timer);
    loop->addTimer(timer);  // a second add changes nothing
    loop->advance(5.0);
    EXPECT_EQ(fires, (std::vector<double>{2.0}));

    auto dropped = NSTimer::timerWithTimeInterval(1.0, true, [&](NSTimer&) { fires.push_back(-1); });
    dropped->invalidate();
    loop->addTimer(dropped);
    loop->advance(2.0);
    EXPECT_EQ(fires.size(), 1u);
}

TEST_F(NSTimerTest, NonPositiveIntervalIsATenthOfAMillisecond) {
    int fires = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0, true, [&](NSTimer&) { ++fires; });
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.0001);
    loop->advance(0.001);
    EXPECT_EQ(fires, 10);
    timer->invalidate();
    EXPECT_EQ(timer->tolerance(), 0);
    timer->setTolerance(0.1);
    EXPECT_EQ(timer->tolerance(), 0.1);
}

}  // namespace
