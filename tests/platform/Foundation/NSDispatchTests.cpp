/*
 * Exercises the dispatch functions (times, once, groups, queues, semaphores, delayed blocks and
 * timer sources) on a run loop whose clock the test moves by hand. Blocks queued asynchronously
 * for the main queue run when the test drives `loop` with `advance`, `run` or `runUntilIdle`.
 * Blocks for global and created queues can run on other threads, so tests share atomics with them
 * or wait before reading plain variables. Waits return 0 on success and nonzero on timeout. The
 * last test stands outside the fixture and uses no run loop.
 */
#include <gtest/gtest.h>

#include "support/RunLoopTest.h"

#include <cmath>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

namespace {

// Worker results are awaited with semaphores and groups; time moves only with the run loop.
using NSDispatchTest = NimbravaTest::RunLoopTest;

// Turns seconds from now into a dispatch time: `after(0.5)` is the present uptime plus 500,000,000
// ns. "Now" is read at the call, so when the call is made matters if the clock has moved.
dispatch_time_t after(double seconds) { return dispatch_time(DISPATCH_TIME_NOW, int64_t(seconds * NSEC_PER_SEC)); }

TEST_F(NSDispatchTest, DispatchTimeCountsNanosecondsOfUptime) {
    // One reading serves the exact comparisons below because the manual clock stands still between
    // the calls.
    int64_t now = NSClock::uptimeNanoseconds();
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC / 2)), dispatch_time_t(now) + NSEC_PER_SEC / 2);
    EXPECT_EQ(dispatch_time(dispatch_time_t(now), 3 * int64_t(NSEC_PER_MSEC)), dispatch_time_t(now) + 3000000u);
    // FOREVER is not a number to count from: adding to it leaves it as it is, and a delta too
    // large to hold ends there too instead of wrapping round to an early time.
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_FOREVER, 1), DISPATCH_TIME_FOREVER);
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_NOW, INT64_MAX), DISPATCH_TIME_FOREVER);
}

TEST_F(NSDispatchTest, OnceRunsOnceAcrossRacingThreads) {
    // Eight threads race for one token. Each looks at `runs` right after its own call, so a thread
    // let through while the block was still running could read 0 and leave `sawDone` below 8.
    dispatch_once_t token;  // static in the application; local here so the test can repeat
    std::atomic<int> runs{0};
    std::atomic<int> sawDone{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            dispatch_once(token, [&] { ++runs; });
            if (runs == 1) ++sawDone;  // nobody returns before the block has run
        });
    for (auto& t : threads) t.join();
    // A call on a finished token must not run its block.
    dispatch_once(token, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawDone, 8);
}

TEST_F(NSDispatchTest, GroupNotifiesTheMainQueueAfterAllGlobalWork) {
    auto group = dispatch_group_create();
    std::atomic<int> done{0};
    // A set of labels, so twenty blocks on the same queue leave one entry. It needs the mutex
    // because the blocks may insert from several threads; `done` is atomic for the same reason.
    std::set<std::string> labels;
    std::mutex labelsMutex;
    for (int i = 0; i < 20; ++i)
        dispatch_group_async(group, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
            {
                std::lock_guard lock(labelsMutex);
                labels.insert(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL));
            }
            ++done;
        });
    dispatch_group_enter(group);  // a request in flight, answered from another thread
    std::thread reply([&] { dispatch_group_leave(group); });
    // -1 tells a notify block that never ran from one that ran too early and saw a smaller count.
    int seenByNotify = -1;
    dispatch_group_notify(group, dispatch_get_main_queue(), [&] {
        EXPECT_TRUE(NSThread::isMainThread());
        seenByNotify = done;
    });
    // Returns once the twenty blocks are done and the extra enter has its leave. The notify block
    // is bound for the main queue, so it still needs the loop to run.
    EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_FOREVER), 0);
    // A `std::thread` destroyed while joinable ends the process, so it is joined on the way.
    reply.join();
    loop->runUntilIdle();
    EXPECT_EQ(seenByNotify, 20);
    EXPECT_EQ(labels, (std::set<std::string>{"com.apple.root.default-qos"}));

    // An empty group notifies at once; extra leaves are ignored.
    bool empty = false;
    dispatch_group_leave(group);
    dispatch_group_notify(group, dispatch_get_main_queue(), [&] { empty = true; });
    loop->runUntilIdle();
    EXPECT_TRUE(empty);
    // The unmatched leave must not push the count below zero; the group still counts as empty and
    // an immediate wait succeeds.
    EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0);
}

TEST_F(NSDispatchTest, GroupWaitTimesOut) {
    auto group = dispatch_group_create();
    dispatch_group_enter(group);
    EXPECT_NE(dispatch_group_wait(group, DISPATCH_TIME_NOW), 0);
    // On the main thread nothing moves the manual clock: the wait ends after the same real span.
    EXPECT_NE(dispatch_group_wait(group, dispatch_time(DISPATCH_TIME_NOW, 1000)), 0);
    // Balances the enter, so the group is not dropped with work outstanding.
    dispatch_group_leave(group);
}

TEST_F(NSDispatchTest, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto queue = dispatch_queue_create("com.saas.cach.alarmcover", DISPATCH_QUEUE_SERIAL);
    // Deliberately without a lock: only the queue's promise to run one block at a time protects
    // it. `overlap` counts blocks that started while another was still inside.
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    for (int i = 0; i < 200; ++i)
        dispatch_async(queue, [&, i] {
            if (++running > 1) ++overlap;
            order.push_back(i);
            EXPECT_EQ(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), "com.saas.cach.alarmcover");
            --running;
        });
    bool ranLast = false;
    // A sync block on a serial queue waits behind the 200 blocks already queued. It therefore sees
    // the full vector, and once it returns the main thread can read `order` without a race.
    dispatch_sync(queue, [&] { ranLast = order.size() == 200; });
    EXPECT_TRUE(ranLast);
    EXPECT_EQ(overlap, 0);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(NSDispatchTest, ConcurrentQueueRunsBlocksAtTheSameTime) {
    auto queue = dispatch_queue_create("dataQueue", DISPATCH_QUEUE_CONCURRENT);
    auto first = dispatch_semaphore_create(0);
    auto second = dispatch_semaphore_create(0);
    auto group = dispatch_group_create();
    // Each waits for the other: this finishes only when both run at once.
    dispatch_group_async(group, queue, [&] {
        dispatch_semaphore_signal(first);
        dispatch_semaphore_wait(second, DISPATCH_TIME_FOREVER);
    });
    dispatch_group_async(group, queue, [&] {
        dispatch_semaphore_signal(second);
        dispatch_semaphore_wait(first, DISPATCH_TIME_FOREVER);
    });
    // A queue that ran one block at a time would leave the first waiting for ever, so a failure
    // here shows up as a hang.
    EXPECT_EQ(dispatch_group_wait(group, DISPATCH_TIME_FOREVER), 0);
}

TEST_F(NSDispatchTest, SyncWhereThePlatformDeadlockedRunsAtOnce) {
    // Each of these calls waits on a queue its own thread already holds. The blocks run in place
    // on the calling thread, which is why plain variables do for the record.
    std::vector<std::string> steps;
    dispatch_sync(dispatch_get_main_queue(), [&] { steps.push_back("main from main"); });

    auto queue = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    auto other = dispatch_queue_create("other", DISPATCH_QUEUE_SERIAL);
    dispatch_sync(queue, [&] {
        steps.push_back("outer " + dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL));
        dispatch_sync(other, [&] {
            // `queue` is not the current queue here but is held two levels up, beneath `other`.
            // Comparing the target with the current queue alone would miss this case. The label
            // inside names the inner target, not `other`.
            dispatch_sync(queue, [&] { steps.push_back("inner " + dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL)); });
        });
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"main from main", "outer serial", "inner serial"}));
    // After the nested calls unwind, the current label is the main queue's again.
    EXPECT_EQ(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), "com.apple.main-thread");
}

TEST_F(NSDispatchTest, SyncToTheMainQueueFromAWorkerWaitsForTheMainThread) {
    bool onMain = false;
    std::atomic<bool> workerReturned{false};
    std::thread worker([&] {
        // The worker stays blocked here until the main thread, in `loop->run()` below, has run the
        // block; `workerReturned` is therefore still false inside it.
        dispatch_sync(dispatch_get_main_queue(), [&] {
            onMain = NSThread::isMainThread();
            EXPECT_FALSE(workerReturned);
        });
        workerReturned = true;
        // The stop is queued after the flag is set, so `run()` cannot return before the worker is
        // past its sync call.
        dispatch_async(dispatch_get_main_queue(), [this] { loop->stop(); });
    });
    loop->run();
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(workerReturned);
}

TEST_F(NSDispatchTest, CurrentQueueLabelIsTheMainQueueAnywhereOnTheMainThread) {
    auto main = dispatch_queue_get_label(dispatch_get_main_queue());
    EXPECT_EQ(main, "com.apple.main-thread");
    std::vector<std::string> labels;
    dispatch_async(dispatch_get_main_queue(), [&] { labels.push_back(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL)); });
    // A timer callback is not a dispatch block, yet it runs on the main thread and must report the
    // main queue too.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        1.0, false, [&](NSTimer&) { labels.push_back(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL)); });
    loop->advance(1.0);
    EXPECT_EQ(labels, (std::vector<std::string>{main, main}));
    // "unset" tells a thread that never wrote its label from one that got the empty label of a
    // plain thread outside any queue.
    std::string offMain = "unset";
    std::thread([&] { offMain = dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL); }).join();
    EXPECT_EQ(offMain, "");
    EXPECT_EQ(dispatch_get_main_queue(), dispatch_get_main_queue());
    // Global queues are shared: the default QoS class and priority 0 lead to the same queue, while
    // high priority has its own.
    EXPECT_EQ(dispatch_get_global_queue(QOS_CLASS_DEFAULT, 0), dispatch_get_global_queue(0, 0));
    EXPECT_NE(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), dispatch_get_global_queue(0, 0));
}

TEST_F(NSDispatchTest, DelayedBlockForAGlobalQueueIsHandedOverWhenTheRunLoopPassesItsTime) {
    auto ran = dispatch_semaphore_create(0);
    double ranAt = -1;
    dispatch_after(after(2.0), dispatch_get_global_queue(0, 0), [&] {
        ranAt = elapsed();
        dispatch_semaphore_signal(ran);
    });
    // At 1.5 s the block has not been handed over, so the immediate wait fails. The next step goes
    // to 2.5 s and passes its time of 2.0.
    loop->advance(1.5);
    EXPECT_NE(dispatch_semaphore_wait(ran, DISPATCH_TIME_NOW), 0);
    loop->advance(1.0);
    EXPECT_EQ(dispatch_semaphore_wait(ran, DISPATCH_TIME_FOREVER), 0);
    // A lower bound only: the block runs on a worker, which may read the clock after the loop has
    // moved on towards 2.5. The semaphore orders its write to `ranAt` before this read.
    EXPECT_GE(ranAt, 2.0);
}

TEST_F(NSDispatchTest, DelayForeverNeverRuns) {
    bool ran = false;
    dispatch_after(DISPATCH_TIME_FOREVER, dispatch_get_main_queue(), [&] { ran = true; });
    loop->advance(1000.0);
    EXPECT_FALSE(ran);
}

TEST_F(NSDispatchTest, SemaphoreWakesWaitersAndTimesOutOnTheManualClock) {
    // Starts with one unit: the first wait takes it, the second finds none. A negative start value
    // gives null.
    auto semaphore = dispatch_semaphore_create(1);
    EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
    EXPECT_NE(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
    EXPECT_EQ(dispatch_semaphore_create(-1), nullptr);

    // A worker waiting with a deadline of 5 s gives up when the run loop moves the clock past it.
    auto ready = dispatch_semaphore_create(0);
    auto finished = dispatch_semaphore_create(0);
    long result = 0;
    std::thread worker([&] {
        // Fixed before `ready` is signalled, so the main thread cannot move the clock until the
        // deadline of 5 s is set.
        dispatch_time_t deadline = after(5.0);
        dispatch_semaphore_signal(ready);
        result = dispatch_semaphore_wait(semaphore, deadline);
        dispatch_semaphore_signal(finished);
    });
    dispatch_semaphore_wait(ready, DISPATCH_TIME_FOREVER);
    loop->advance(4.0);
    // At 4 s the worker must still be waiting. One second more reaches the deadline exactly, and
    // that already counts as timed out.
    EXPECT_NE(dispatch_semaphore_wait(finished, DISPATCH_TIME_NOW), 0);
    loop->advance(1.0);
    dispatch_semaphore_wait(finished, DISPATCH_TIME_FOREVER);
    worker.join();
    EXPECT_NE(result, 0);

    // A signal wakes a waiting worker.
    std::thread waiter([&] {
        dispatch_semaphore_signal(ready);
        // A wait that timed out must leave the count as it was, or the single signal below would
        // not be enough for this one.
        result = dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER);
    });
    dispatch_semaphore_wait(ready, DISPATCH_TIME_FOREVER);
    // Works whether or not the worker has reached its wait yet, because an early signal stays
    // counted.
    dispatch_semaphore_signal(semaphore);
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST_F(NSDispatchTest, TimerSourceOnTheMainQueueFiresAndCancelsOnce) {
    auto source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    std::vector<double> fires;
    int cancels = 0;  // the handlers hold the source by reference: no cycle
    // First fire after 1 s, then every second, with a tolerance of a tenth of a second.
    dispatch_source_set_timer(source, after(1.0), NSEC_PER_SEC, NSEC_PER_SEC / 10);
    dispatch_source_set_event_handler(source, [&] {
        fires.push_back(elapsed());
        // Cancels from within the event handler at 4.0 s. The loop then goes on to 12.0 s, which
        // would show any fire after the cancel.
        if (fires.size() == 3) dispatch_source_cancel(source);
    });
    dispatch_source_set_cancel_handler(source, [&] {
        ++cancels;
        EXPECT_EQ(fires.size(), 3u) << "the cancel handler runs after the event handler";
    });
    loop->advance(2.0);
    EXPECT_TRUE(fires.empty()) << "a new source starts suspended";
    // Resumed at 2.0 s, one second after its start time. The late fire comes at once and the
    // following ones at 3.0 and 4.0.
    dispatch_resume(source);
    loop->advance(10.0);
    EXPECT_EQ(fires, (std::vector<double>{2.0, 3.0, 4.0})) << "a start already past fires on resume";
    EXPECT_EQ(cancels, 1);
    EXPECT_NE(dispatch_source_testcancel(source), 0);
    // A second cancel must not run the cancel handler again.
    dispatch_source_cancel(source);
    loop->runUntilIdle();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dispatch_source_create(nullptr, 0, 0, dispatch_get_main_queue()), nullptr);
}

TEST_F(NSDispatchTest, TimerSourceSuspendedOverItsFiresFiresOnceOnResume) {
    auto source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    std::vector<std::pair<double, unsigned long>> fires;
    dispatch_source_set_event_handler(source, [&] { fires.emplace_back(elapsed(), dispatch_source_get_data(source)); });
    dispatch_source_set_timer(source, after(1.0), NSEC_PER_SEC, 0);
    dispatch_resume(source);
    // If this extra resume were counted, the single suspend below would not be enough to stop the
    // timer.
    dispatch_resume(source);  // over-resume: ignored
    loop->advance(1.0);
    // Suspended at 1.0 and resumed at 4.5, so the fires at 2, 3 and 4 are missed. They become one
    // fire at 4.5 with data 1, and the next comes at 5.0 because the timer keeps its original
    // rhythm and does not count from the resume.
    dispatch_suspend(source);
    loop->advance(3.5);
    dispatch_resume(source);
    loop->runUntilIdle();
    loop->advance(1.0);
    std::vector<std::pair<double, unsigned long>> expected = {{1.0, 1}, {4.5, 1}, {5.0, 1}};
    EXPECT_EQ(fires, expected);

    // A one-shot timer: interval FOREVER.
    fires.clear();
    // Sets a new time on a source already running. It is now 5.5 s, so the fire is due at 6.0 and
    // the rest of the three seconds stays quiet.
    dispatch_source_set_timer(source, after(0.5), DISPATCH_TIME_FOREVER, 0);
    loop->advance(3.0);
    EXPECT_EQ(fires.size(), 1u);
    dispatch_source_cancel(source);
    loop->runUntilIdle();
}

TEST_F(NSDispatchTest, TimerSourceOnAGlobalQueueRunsThereAndMergesPendingFires) {
    auto source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_global_queue(0, 0));
    auto fired = dispatch_semaphore_create(0);
    auto release = dispatch_semaphore_create(0);
    std::atomic<unsigned long> total{0};
    std::atomic<int> events{0};
    std::atomic<bool> onMain{false};
    // The first event holds the handler until `release`, so the fires that come meanwhile cannot
    // be delivered one by one and have to pile up.
    dispatch_source_set_event_handler(source, [&] {
        if (NSThread::isMainThread()) onMain = true;
        total += dispatch_source_get_data(source);
        if (++events == 1) {
            dispatch_semaphore_signal(fired);
            dispatch_semaphore_wait(release, DISPATCH_TIME_FOREVER);  // busy while the next fires come
        } else {
            dispatch_semaphore_signal(fired);
        }
    });
    auto cancelled = dispatch_semaphore_create(0);
    dispatch_source_set_cancel_handler(source, [&] { dispatch_semaphore_signal(cancelled); });
    dispatch_source_set_timer(source, after(1.0), NSEC_PER_SEC, 0);
    dispatch_resume(source);
    loop->advance(1.0);
    dispatch_semaphore_wait(fired, DISPATCH_TIME_FOREVER);
    loop->advance(3.0);  // three fires while the first event still runs
    // Lets the first event end. The three waiting fires arrive as one event with data 3, which
    // gives two events and a total of 1 + 3 = 4.
    dispatch_semaphore_signal(release);
    dispatch_semaphore_wait(fired, DISPATCH_TIME_FOREVER);
    dispatch_source_cancel(source);
    // The handlers refer to locals of this test, so it waits for the cancel handler before they go
    // out of scope.
    dispatch_semaphore_wait(cancelled, DISPATCH_TIME_FOREVER);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(total, 4u);
    EXPECT_FALSE(onMain);
}

TEST_F(NSDispatchTest, DroppingTheLastHandleStopsATimerSource) {
    int fires = 0;
    {
        auto source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
        dispatch_source_set_event_handler(source, [&] { ++fires; });
        dispatch_source_set_timer(source, after(1.0), NSEC_PER_SEC, 0);
        dispatch_resume(source);
        loop->advance(1.0);
    }
    // The block above held the only handle. Four or five more fires would fall into this span if
    // the timer lived on, and `fires` outlives the source so they would be counted.
    loop->advance(5.0);
    EXPECT_EQ(fires, 1);
}

}  // namespace

// Each of the eight blocks submits another from its worker. The wait has to include work added
// while it is waiting; one that covered only the blocks known at the call could return with `done`
// below 8, while later blocks still refer to it.
TEST(NSDispatchBackgroundWork, WaitCoversWorkThatSubmitsMoreWork) {
    std::atomic<int> done{0};
    auto global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    for (int i = 0; i < 8; ++i)
        dispatch_async(global, [&, global] { dispatch_async(global, [&] { done += 1; }); });
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(done.load(), 8);
}
