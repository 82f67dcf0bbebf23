/*
 * Runs two shared timer helpers on a run loop whose time moves by loop->advance, so each expected
 * firing can be placed to a tenth of a second. The SATimerTools tests arm named timers on the main
 * queue and read back its two tables, the timers and the cached actions; the NBVTimeOutTools tests
 * start a single countdown that hands its info to a handler. Both helpers are shared instances
 * that outlive a test while their blocks capture test locals by reference, so the fixtures stop
 * the timers before the loop is torn down.
 */
#include <gtest/gtest.h>

#include "UIKit/UIApplication.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SATimerTools.h"
#include "support/RunLoopTest.h"

namespace {

class SATimerToolsTest : public NimbravaTest::RunLoopTest {
protected:
    void TearDown() override {
        // Every use of the shared instance hops through the pool and back to main.
        NSDispatchWaitForBackgroundWork();
        // A repeating timer left armed, such as "merge" below, would otherwise hold a block
        // pointing at locals of a finished test.
        tools->cancelAllTimer();
        // Cached actions need their own clearing, since cancelling a name that has no timer leaves
        // its list in place.
        tools->setActionBlockCache({});
        NimbravaTest::RunLoopTest::TearDown();
    }
    std::shared_ptr<SATimerTools> tools = SATimerTools::sharedInstance();
    dispatch_queue_t main = dispatch_get_main_queue();
};

TEST_F(SATimerToolsTest, OneShotRunsOnceAfterItsIntervalAndForgetsItsName) {
    int runs = 0;
    // The false makes the timer one-shot. The checks bracket the due time: nothing at 1.9 s, one
    // run at 2.1 s.
    tools->scheduledDispatchTimerWithName("poll", 2.0, main, false, 0, [&] { ++runs; });
    loop->advance(1.9);
    EXPECT_EQ(runs, 0);
    loop->advance(0.2);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(tools->timerContainer().contains("poll"));
    loop->advance(10);
    EXPECT_EQ(runs, 1);
}

TEST_F(SATimerToolsTest, RescheduleWithReplaceRearmsOneTimerRunningTheNewAction) {
    std::vector<std::string> runs;
    tools->scheduledDispatchTimerWithName("page", 1.0, main, true, 0, [&] { runs.push_back("first"); });
    loop->advance(0.5);
    // Mode 0 replaces the action and restarts the interval, so the timer armed here at 0.5 s is
    // due at 1.5 s. The loop then reaches 1.4 s with no run, 1.5 s with one, and 3.5 s with three.
    tools->scheduledDispatchTimerWithName("page", 1.0, main, true, 0, [&] { runs.push_back("second"); });
    EXPECT_EQ(tools->timerContainer().size(), 1u);
    loop->advance(0.9);  // the first arming would have fired at 1.0
    EXPECT_TRUE(runs.empty());
    loop->advance(0.1);
    EXPECT_EQ(runs, std::vector<std::string>{"second"});
    loop->advance(2.0);
    EXPECT_EQ(runs.size(), 3u);
    tools->cancelTimerWithName("page");
    loop->advance(3.0);
    EXPECT_EQ(runs.size(), 3u);
}

TEST_F(SATimerToolsTest, MergedActionsRunOnceInOrderThenTheListIsEmpty) {
    std::vector<int> runs;
    // Mode 1 collects actions under one name. The tick at 1 s runs both and empties the list; the
    // repeating timer stays armed, so its later ticks find nothing to run.
    tools->scheduledDispatchTimerWithName("merge", 1.0, main, true, 1, [&] { runs.push_back(1); });
    tools->scheduledDispatchTimerWithName("merge", 1.0, main, true, 1, [&] { runs.push_back(2); });
    loop->advance(1.0);
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
    loop->advance(3.0);
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
    EXPECT_TRUE(tools->timerContainer().contains("merge"));
}

TEST_F(SATimerToolsTest, CancellingANameWithoutATimerKeepsItsCachedActions) {
    tools->cacheAction([] {}, "orphan");
    tools->cancelTimerWithName("orphan");
    EXPECT_EQ(tools->actionBlockCache()["orphan"].size(), 1u);
    tools->removeActionCacheForTimer("orphan");
    EXPECT_FALSE(tools->actionBlockCache().contains("orphan"));
}

TEST_F(SATimerToolsTest, CancelAllStopsEveryTimer) {
    int runs = 0;
    for (const char* name : {"a", "b", "c"}) tools->scheduledDispatchTimerWithName(name, 1.0, main, true, 0, [&] { ++runs; });
    tools->scheduledDispatchTimerWithName("", 1.0, main, true, 0, [&] { ++runs; });  // no name: nothing
    EXPECT_EQ(tools->timerContainer().size(), 3u);
    tools->cancelAllTimer();
    EXPECT_TRUE(tools->timerContainer().empty());
    loop->advance(5.0);
    EXPECT_EQ(runs, 0);
}

TEST_F(SATimerToolsTest, TheSharedInstanceEndsItsBackgroundTaskOnTheWayBackToMain) {
    auto application = UIApplication::sharedApplication();
    // Background work goes first because it posts the hop that the main loop then has to run.
    auto drain = [&] {
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
    };
    drain();  // the fixture's own call
    ASSERT_EQ(application->activeBackgroundTaskCount(), 0u);
    SATimerTools::sharedInstance();
    // Still counted here because the hop back to main, which ends the task, has not run yet.
    EXPECT_EQ(application->activeBackgroundTaskCount(), 1u);
    drain();
    EXPECT_EQ(application->activeBackgroundTaskCount(), 0u);

    // Expiry first: the task ends on the main queue, and the later hop finds it ended.
    SATimerTools::sharedInstance();
    application->expireBackgroundTasks();
    loop->runUntilIdle();
    drain();
    EXPECT_EQ(application->activeBackgroundTaskCount(), 0u);
}

class NBVTimeOutToolsTest : public NimbravaTest::RunLoopTest {
protected:
    void TearDown() override {
        tools->invalidate();
        NimbravaTest::RunLoopTest::TearDown();
    }
    std::shared_ptr<NBVTimeOutTools> tools = NBVTimeOutTools::sharedInstance();
};

TEST_F(NBVTimeOutToolsTest, HandlerRunsOnceMaxMinusOneSecondsLaterWithTheInfo) {
    std::vector<std::pair<double, std::string>> calls;
    // The handler is due at the maximum less one, 15 - 1 = 14 s. Advancing to 30 s shows that it
    // does not repeat.
    tools->fireWithInfo(PlistValue("sd-card"), 15, [&](const PlistValue& info) {
        calls.emplace_back(elapsed(), info.stringValue());
    });
    loop->advance(30);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 14.0);
    EXPECT_EQ(calls[0].second, "sd-card");
    EXPECT_EQ(tools->timer(), nullptr);
}

TEST_F(NBVTimeOutToolsTest, InvalidateStopsWithoutTheHandlerAndALaterStartCountsAfresh) {
    int calls = 0;
    tools->fireWithInfo(PlistValue(""), 10, [&](const PlistValue&) { ++calls; });
    loop->advance(5);
    tools->invalidate();
    loop->advance(20);
    EXPECT_EQ(calls, 0);
    // A maximum of 3 means 2 s from this call. The 5 s counted before the invalidation do not
    // shorten it.
    tools->fireWithInfo(PlistValue(""), 3, [&](const PlistValue&) { ++calls; });
    loop->advance(1.9);
    EXPECT_EQ(calls, 0);
    loop->advance(0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(NBVTimeOutToolsTest, RestartKeepsTheRunningTimerAndItsInfo) {
    std::string seen;
    tools->fireWithInfo(PlistValue("first"), 10, [&](const PlistValue&) {});
    loop->advance(4);
    // The second call swaps the handler but not the info. It has run by 6 s, ahead of the 9 s that
    // the first maximum of 10 would give, and receives "first".
    tools->fireWithInfo(PlistValue("second"), 3, [&](const PlistValue& info) { seen = info.stringValue(); });
    loop->advance(2);
    EXPECT_EQ(seen, "first");
}

TEST_F(NBVTimeOutToolsTest, MaximumOfOneFiresWithinTheCallAndNoHandlerIsHarmless) {
    int calls = 0;
    // 1 - 1 leaves no time to wait, so the handler runs before the call returns.
    tools->fireWithInfo(PlistValue(""), 1, [&](const PlistValue&) { ++calls; });
    EXPECT_EQ(calls, 1);
    tools->fireWithInfo(PlistValue(""), 2, nullptr);
    loop->advance(5);
    EXPECT_EQ(tools->timer(), nullptr);
}

}  // namespace
