/*
 * Checks in which order, at which time and on which thread the main run loop runs posted blocks,
 * timers, delayed performs, descriptor handlers and observers. Tests on NSRunLoopTest use a clock
 * that stands still until the test moves it, so due times can be compared exactly. Tests on
 * NSRunLoopRealClock switch to the real clock and put the manual one back afterwards. Queued
 * closures capture locals of the test by reference, so work has to be run or cancelled before the
 * test returns. Other threads only post, signal, write or stop, and results are read after a join,
 * a semaphore or a loop run.
 */
#include <gtest/gtest.h>

#include "support/RunLoopTest.h"

#include <cmath>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSRunLoopDiagnostics.h"
#include "Foundation/NSRunLoopSources.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

namespace {

using Events = std::vector<std::pair<std::string, double>>;

// Uptime relative to the test's start, so tests do not depend on what ran before them.
class NSRunLoopTest : public NimbravaTest::RunLoopTest {
protected:
    // The time is read when the closure runs, not when it is made. The label is copied, but events
    // is held by reference and must outlive the scheduled work.
    std::function<void()> record(Events& events, std::string label) {
        return [this, &events, label] { events.emplace_back(label, elapsed()); };
    }
};

// Counts from the moment of the call, so inside a running block the delay starts at that block's
// time. For example, 0.25 becomes 250,000,000 ns.
dispatch_time_t fromNow(double seconds) { return dispatch_time(DISPATCH_TIME_NOW, int64_t(seconds * NSEC_PER_SEC)); }

TEST_F(NSRunLoopTest, AdvanceRunsEveryKindOfItemInDueOrderWithTiesInSchedulingOrder) {
    Events events;
    auto target = NSNew<NSObject>();
    // Scheduled before the other two items due at 1.0, so it must run first among them.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer&) { record(events, "timer")(); });
    dispatch_after(fromNow(1.0), dispatch_get_main_queue(), record(events, "after 1.0"));
    NSPerformSelectorAfterDelay(target, "perform", record(events, "perform 1.0"), 1.0);
    dispatch_after(fromNow(0.5), dispatch_get_main_queue(), record(events, "after 0.5"));
    NSPerformSelectorAfterDelay(target, "perform", record(events, "perform 0.75"), 0.75);
    auto source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    // First due at 0.25 and then every 0.5 s: 0.25, 0.75, 1.25 and 1.75. The 0.75 firing comes
    // after "perform 0.75", which was already scheduled when the source fired at 0.25.
    dispatch_source_set_timer(source, fromNow(0.25), NSEC_PER_SEC / 2, 0);
    dispatch_source_set_event_handler(source, record(events, "source"));
    // Dispatch sources start out suspended, so without this call no event would arrive.
    dispatch_resume(source);

    loop->advance(2.0);

    Events expected = {{"source", 0.25}, {"after 0.5", 0.5},   {"perform 0.75", 0.75}, {"source", 0.75},
                       {"timer", 1.0},   {"after 1.0", 1.0},   {"perform 1.0", 1.0}, {"source", 1.25},
                       {"source", 1.75}, {"timer", 2.0}};
    // Must be fatal, because the loop below indexes events by the expected size.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].first, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(events[i].second, expected[i].second) << i;
    }
    EXPECT_DOUBLE_EQ(elapsed(), 2.0);
    // The timer and the source both repeat. Left alive, they would fire in a later advance and
    // write to an events list that is gone.
    timer->invalidate();
    dispatch_source_cancel(source);
}

TEST_F(NSRunLoopTest, WorkScheduledWhileAdvancingRunsInTheSameAdvanceWhenItFallsInTheWindow) {
    Events events;
    // This block runs at 1.0, so its delays count from there: "now" is due at 1.0, "inside" at 1.5
    // and "outside" at 2.5, beyond the end of the window at 2.0. Posted and zero-delay work runs
    // before time moves on to "second" at 1.2.
    dispatch_after(fromNow(1.0), dispatch_get_main_queue(), [&] {
        record(events, "first")();
        dispatch_async(dispatch_get_main_queue(), record(events, "posted"));
        dispatch_after(fromNow(0.5), dispatch_get_main_queue(), record(events, "inside"));
        dispatch_after(fromNow(0.0), dispatch_get_main_queue(), record(events, "now"));
        dispatch_after(fromNow(1.5), dispatch_get_main_queue(), record(events, "outside"));
    });
    dispatch_after(fromNow(1.2), dispatch_get_main_queue(), record(events, "second"));

    // The return value counts the items run, including those added during the advance.
    NSUInteger ran = loop->advance(2.0);

    Events expected = {{"first", 1.0}, {"posted", 1.0}, {"now", 1.0}, {"second", 1.2}, {"inside", 1.5}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(ran, 5u);
    EXPECT_DOUBLE_EQ(elapsed(), 2.0);

    // Moves the clock to exactly 2.5, which shows that an item due at the very end of the window
    // still runs.
    loop->advance(0.5);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.back(), (std::pair<std::string, double>("outside", 2.5)));
}

TEST_F(NSRunLoopTest, RunUntilIdleRunsPostedAndDueWorkWithoutMovingTime) {
    Events events;
    double before = NSClock::uptime();
    // "b" is already queued when "a" posts "c", so "c" comes after "b".
    dispatch_async(dispatch_get_main_queue(), [&] {
        record(events, "a")();
        dispatch_async(dispatch_get_main_queue(), record(events, "c"));
    });
    dispatch_async(dispatch_get_main_queue(), record(events, "b"));
    NSPerformSelectorAfterDelay(NSNew<NSObject>(), "zero", record(events, "zero delay"), 0);
    dispatch_after(fromNow(0.001), dispatch_get_main_queue(), record(events, "later"));

    // Keeps making passes until nothing is posted or due, which is why "c" is in the count. The
    // item due 0.001 s later stays, since time does not move.
    EXPECT_EQ(loop->runUntilIdle(), 4u);
    EXPECT_EQ(NSClock::uptime(), before);
    std::vector<std::string> labels;
    for (auto& e : events) labels.push_back(e.first);
    EXPECT_EQ(labels, (std::vector<std::string>{"a", "b", "c", "zero delay"}));
    loop->advance(0.001);
    EXPECT_EQ(events.back().first, "later");
}

TEST_F(NSRunLoopTest, PostsFromAnotherThreadAreDrainedInOrderOnTheMainThread) {
    // Neither vector needs a lock: the worker only posts, and the blocks that fill them run on the
    // main thread after the join.
    std::vector<int> order;
    std::vector<bool> onMain;
    auto posted = dispatch_semaphore_create(0);
    std::thread worker([&] {
        EXPECT_FALSE(NSThread::isMainThread());
        // The blocks run after this loop has ended, so i has to be captured by value.
        for (int i = 0; i < 50; ++i)
            dispatch_async(dispatch_get_main_queue(), [&, i] {
                order.push_back(i);
                onMain.push_back(NSThread::isMainThread());
            });
        dispatch_semaphore_signal(posted);
    });
    ASSERT_EQ(dispatch_semaphore_wait(posted, DISPATCH_TIME_FOREVER), 0);
    worker.join();
    EXPECT_EQ(loop->runUntilIdle(), 50u);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(std::count(onMain.begin(), onMain.end(), true), 50);
}

TEST_F(NSRunLoopTest, RunLoopOperationsOffTheMainThreadRunNothing) {
    bool ran = false;
    dispatch_async(dispatch_get_main_queue(), [&] { ran = true; });
    // Starts at a value the calls should not return, so the 0 below must have come from them.
    NSUInteger count = 99;
    // All three calls come from the wrong thread and have to return 0. The posted block stays
    // queued and runs in the later call on the main thread.
    std::thread([&] { count = loop->runUntilIdle() + loop->advance(1.0) + loop->runDue(); }).join();
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(ran);
    loop->runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(NSRunLoopTest, HostLoopSeesTheNextDueTimeAndRunDueRunsOnePass) {
    EXPECT_EQ(loop->nextDueTime(), std::nullopt);
    Events events;
    dispatch_after(fromNow(3.0), dispatch_get_main_queue(), record(events, "timed"));
    ASSERT_TRUE(loop->nextDueTime().has_value());
    EXPECT_DOUBLE_EQ(sinceStart(*loop->nextDueTime()), 3.0);

    dispatch_async(dispatch_get_main_queue(), [&] {
        record(events, "posted")();
        dispatch_async(dispatch_get_main_queue(), record(events, "next pass"));
    });
    // A posted block counts as due now, ahead of the item at 3.0.
    EXPECT_DOUBLE_EQ(*loop->nextDueTime(), NSClock::uptime());
    // One pass takes what was ready when it began. The block posted during the pass waits for the
    // next one.
    EXPECT_EQ(loop->runDue(), 1u);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(loop->runDue(), 1u);
    EXPECT_EQ(events.back().first, "next pass");
    EXPECT_EQ(loop->runDue(), 0u);
    loop->advance(3.0);
    EXPECT_EQ(events.back().first, "timed");
}

TEST_F(NSRunLoopTest, ScheduledBlocksCanBeCancelledAndRescheduled) {
    Events events;
    auto a = loop->scheduleBlockAfterDelay(1.0, record(events, "a"));
    auto b = loop->scheduleBlockAfterDelay(2.0, record(events, "b"));
    auto c = loop->scheduleBlockAfterDelay(3.0, record(events, "c"));
    EXPECT_TRUE(loop->cancelScheduledBlock(b));
    EXPECT_FALSE(loop->cancelScheduledBlock(b));
    // Takes an absolute uptime in nanoseconds, not a delay. It moves "c" from 3.0 to 0.5 and so
    // ahead of "a".
    EXPECT_TRUE(loop->rescheduleBlock(c, NSClock::uptimeNanoseconds() + NSClock::nanosecondsFromSeconds(0.5)));
    loop->advance(5.0);
    EXPECT_EQ(events, (Events{{"c", 0.5}, {"a", 1.0}}));
    // A block that has already run can be neither cancelled nor rescheduled.
    EXPECT_FALSE(loop->cancelScheduledBlock(a));
    EXPECT_FALSE(loop->rescheduleBlock(a, 0));
}

TEST_F(NSRunLoopTest, ManualRunReturnsOnceABlockFromAnotherThreadStopsIt) {
    bool ran = false;
    std::thread worker([&] {
        dispatch_async(dispatch_get_main_queue(), [&] { ran = true; });
        NSRunLoop::mainRunLoop()->stop();
    });
    loop->run();  // returns whether the stop came before or during the run
    worker.join();
    // The stop may take effect before the posted block has run, so whatever is left is run here
    // before the check.
    loop->runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(NSRunLoopTest, RunUntilDateOnTheManualClockAdvancesToTheDate) {
    Events events;
    dispatch_after(fromNow(1.0), dispatch_get_main_queue(), record(events, "due"));
    loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(2.0));
    EXPECT_EQ(events, (Events{{"due", 1.0}}));
    // The way through NSDate's floating-point seconds can round, hence the tolerance.
    EXPECT_NEAR(elapsed(), 2.0, 1e-6);
}

TEST_F(NSRunLoopTest, BeforeWaitingObserversRunEachTimeThePassIsDoneBeforeTimeMoves) {
    Events events;
    bool layoutPending = false;
    // The observer runs when a pass has left nothing to do, before the clock moves. At 1.0 it
    // posts "after layout", which runs at the same instant, and then the observer is called again
    // before time moves to 2.0.
    auto observer = loop->addBeforeWaitingObserver([&] {
        record(events, "observer")();
        if (layoutPending) {  // deferred work the observer hands back to the loop
            // Cleared before posting; otherwise each call would post again and the advance would
            // never leave 1.0.
            layoutPending = false;
            dispatch_async(dispatch_get_main_queue(), record(events, "after layout"));
        }
    });
    dispatch_after(fromNow(1.0), dispatch_get_main_queue(), [&] {
        record(events, "step")();
        layoutPending = true;
    });
    dispatch_after(fromNow(2.0), dispatch_get_main_queue(), record(events, "step"));
    loop->advance(2.5);
    Events expected = {{"observer", 0.0},     {"step", 1.0},     {"observer", 1.0}, {"after layout", 1.0},
                       {"observer", 1.0},     {"step", 2.0},     {"observer", 2.0}};
    EXPECT_EQ(events, expected);

    events.clear();
    // Declared before the lambda and captured by reference, because the id is known only after the
    // observer has been added.
    NSRunLoop::ObserverID once = 0;
    once = loop->addBeforeWaitingObserver([&] {
        record(events, "once")();
        // An observer may remove itself while it is being called. The second runUntilIdle below
        // shows that it stays removed.
        loop->removeBeforeWaitingObserver(once);
    });
    loop->removeBeforeWaitingObserver(observer);
    loop->runUntilIdle();
    loop->runUntilIdle();
    EXPECT_EQ(events, (Events{{"once", 2.5}}));
}

TEST_F(NSRunLoopTest, RunUntilWaitsForAnotherThreadsResultWithoutMovingTime) {
    double before = NSClock::uptime();
    int result = 0;
    std::thread worker([&] {
        int computed = 6 * 7;
        // computed is copied because the worker may be finished when the block runs. result is
        // written on the main thread, which also evaluates the condition.
        dispatch_async(dispatch_get_main_queue(), [&, computed] { result = computed; });
    });
    // Waits for the other thread while the manual clock stands still, and returns true as soon as
    // the condition holds.
    EXPECT_TRUE(loop->runUntil([&] { return result != 0; }, 30.0));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(NSClock::uptime(), before);
    // A condition that never holds must end in false at the timeout instead of waiting forever.
    EXPECT_FALSE(loop->runUntil([] { return false; }, 0.001));
}

// Delayed performs.

TEST_F(NSRunLoopTest, DelayedPerformHoldsItsTargetUntilItRuns) {
    auto target = NSNew<NSObject>();
    std::weak_ptr<NSObject> weak = target;
    int runs = 0;
    // Moving the pointer leaves the pending request as the only owner, so the weak pointer shows
    // whether the loop still holds the target.
    NSPerformSelectorAfterDelay(std::move(target), "later", [&] { ++runs; }, 1.0);
    EXPECT_FALSE(weak.expired());
    loop->advance(1.0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(NSRunLoopTest, CancelPreviousPerformRequestsMatchesTargetSelectorAndArgument) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<NSObject>&)> cancel;
        std::vector<std::string> remaining;
    };
    // Cancelling by selector alone removes only the request scheduled without an argument. With an
    // argument, an equal value is enough, so a new PlistValue(false) cancels "hide NO". The same
    // selector on another target always stays.
    const std::vector<Case> cases = {
        {"all of the target", [](auto& t) { NSCancelPreviousPerformRequests(t); }, {"other target"}},
        {"selector without argument", [](auto& t) { NSCancelPreviousPerformRequests(t, "hide"); },
         {"show", "hide NO", "hide YES", "other target"}},
        {"selector with an equal argument", [](auto& t) { NSCancelPreviousPerformRequests(t, "hide", PlistValue(false)); },
         {"hide", "show", "hide YES", "other target"}},
        {"unknown selector", [](auto& t) { NSCancelPreviousPerformRequests(t, "nothing"); },
         {"hide", "show", "hide NO", "hide YES", "other target"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ran;
        auto target = NSNew<NSObject>();
        auto other = NSNew<NSObject>();
        // The label is copied into the closure, while ran belongs to this round of the loop and is
        // held by reference.
        auto note = [&](std::string label) { return [&ran, label] { ran.push_back(label); }; };
        NSPerformSelectorAfterDelay(target, "hide", note("hide"), 1.0);
        NSPerformSelectorAfterDelay(target, "show", note("show"), 1.1);
        NSPerformSelectorAfterDelay(target, "hide", PlistValue(false), note("hide NO"), 1.2);
        NSPerformSelectorAfterDelay(target, "hide", PlistValue(true), note("hide YES"), 1.3);
        NSPerformSelectorAfterDelay(other, "hide", note("other target"), 1.4);
        c.cancel(target);
        // The delays end at 1.4, so this runs all that was not cancelled and leaves nothing for
        // the next case.
        loop->advance(2.0);
        EXPECT_EQ(ran, c.remaining);
    }
}

TEST_F(NSRunLoopTest, PerformOnMainThreadWaitsForTheMainThreadWhenAsked) {
    bool ranInline = false;
    // Already on the main thread, so waiting has to mean running the block at once. Queueing it
    // and then waiting would never end.
    NSPerformOnMainThread([&] { ranInline = true; }, true);
    EXPECT_TRUE(ranInline);

    bool later = false;
    // Without waiting, the block is queued even when the caller is on the main thread.
    NSPerformOnMainThread([&] { later = true; }, false);
    EXPECT_FALSE(later);
    loop->runUntilIdle();
    EXPECT_TRUE(later);

    bool onMain = false, returned = false;
    // The worker is blocked until the main thread runs its block, so run() has to come before
    // join(). The stop is posted only after that wait has returned.
    std::thread worker([&] {
        NSPerformOnMainThread([&] { onMain = NSThread::isMainThread(); }, true);
        returned = true;  // only after the main thread ran the block
        NSRunLoop::mainRunLoop()->performBlock([] { NSRunLoop::mainRunLoop()->stop(); });
    });
    loop->run();
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(returned);
}

// A pipe whose read end is a descriptor source of the main run loop.
struct PipeSource {
    int fds[2] = {-1, -1};
    NSRunLoopSourceID source = 0;
    std::vector<std::pair<bool, short>> calls;  // on the main thread?, events
    std::function<void()> also;
    PipeSource() {
        EXPECT_EQ(pipe(fds), 0);
        // The handler keeps a pointer to this object, so a PipeSource must stay where it was built
        // while the source is registered.
        source = NSRunLoopAddDescriptorSource(fds[0], POLLIN, [this](short events) {
            calls.emplace_back(NSThread::isMainThread(), events);
            char byte;
            // Takes one byte for each call. An unread byte would leave the descriptor ready, and
            // the handler would be called again.
            EXPECT_EQ(read(fds[0], &byte, 1), 1);
            if (also) also();
        });
    }
    ~PipeSource() {
        // The source goes before the descriptors are closed, so that the loop does not watch a
        // closed number that the system may hand out again.
        NSRunLoopRemoveDescriptorSource(source);
        close(fds[0]);
        close(fds[1]);
    }
    void poke() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
};

TEST_F(NSRunLoopTest, RunUntilWakesForAReadyDescriptorAndCallsItsHandlerOnTheMainThread) {
    PipeSource pipe;
    std::thread writer([&] { pipe.poke(); });
    EXPECT_TRUE(loop->runUntil([&] { return !pipe.calls.empty(); }, 10));
    writer.join();
    ASSERT_EQ(pipe.calls.size(), 1u);
    EXPECT_TRUE(pipe.calls[0].first);
    EXPECT_TRUE(pipe.calls[0].second & POLLIN);
    EXPECT_DOUBLE_EQ(elapsed(), 0) << "the manual clock stands still";

    // A pass checks the sources without waiting; a removed source is not called again.
    pipe.poke();
    loop->runUntilIdle();
    EXPECT_EQ(pipe.calls.size(), 2u);
    // The destructor removes the same id once more, so removal has to accept a source that is
    // already gone.
    NSRunLoopRemoveDescriptorSource(pipe.source);
    pipe.poke();
    loop->runUntilIdle();
    EXPECT_EQ(pipe.calls.size(), 2u);
}

TEST_F(NSRunLoopTest, PostedWorkEndsAWaitOnDescriptors) {
    PipeSource pipe;
    bool ran = false;
    // Nothing is written to the pipe, so only the posted block can end the wait before the
    // timeout.
    std::thread poster([&] { dispatch_async(dispatch_get_main_queue(), [&] { ran = true; }); });
    EXPECT_TRUE(loop->runUntil([&] { return ran; }, 10));
    poster.join();
    EXPECT_TRUE(pipe.calls.empty());
}

TEST_F(NSRunLoopTest, AHandlerMayRemoveASourceThatIsReadyInTheSameRound) {
    PipeSource first, second;  // first is checked first
    // Both descriptors are ready when the round starts. Once the first handler has removed the
    // second source, its handler must not be called, although its byte is still unread.
    first.also = [&] { NSRunLoopRemoveDescriptorSource(second.source); };
    first.poke();
    second.poke();
    loop->runUntilIdle();
    // The second run would show a late call caused by readiness noted in the first.
    loop->runUntilIdle();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}

TEST(NSThread, TheMainThreadIsTheThreadRunningMain) {
    EXPECT_TRUE(NSThread::isMainThread());
    EXPECT_EQ(NSThread::currentThread(), NSThread::currentThread());
    EXPECT_EQ(NSThread::currentThread()->name(), "main");
    // Starts as true so that the false checked below has to come from the worker.
    bool workerIsMain = true;
    std::string workerName;
    auto done = dispatch_semaphore_create(0);
    NSThread::detachNewThreadWithBlock([&] {
        workerIsMain = NSThread::isMainThread();
        NSThread::currentThread()->setName("worker");
        workerName = NSThread::currentThread()->name();
        dispatch_semaphore_signal(done);
    });
    // The signal comes after the worker's writes, so both results are complete once this returns.
    dispatch_semaphore_wait(done, DISPATCH_TIME_FOREVER);
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(workerName, "worker");
}

// The real clock, for the program's loop. No sleeping: other threads end the waits.
class NSRunLoopRealClock : public testing::Test {
protected:
    void SetUp() override {
        // Both the uptime and the date are kept, because the real clock replaces both.
        _savedUptime = NSClock::uptimeNanoseconds();
        _savedNow = NSClock::now();
        NSClock::useRealClock();
    }
    void TearDown() override {
        // The manual clock is given the date that belongs to uptime 0. With a saved date of 1000 s
        // and an uptime of 3 s that is 997, and setting the uptime back to 3 s on the next line
        // gives 1000 again.
        NSClock::useManualClock(_savedNow - double(_savedUptime) / 1e9);
        NSClock::setManualUptimeNanoseconds(_savedUptime);
        // The handler may refer to locals of the finished test, so it must not stay installed.
        NSRunLoop::mainRunLoop()->setWakeUpHandler(nullptr);
    }
    int64_t _savedUptime = 0;
    double _savedNow = 0;
};

TEST_F(NSRunLoopRealClock, RunWaitsForWorkFromOtherThreadsUntilStopped) {
    auto loop = NSRunLoop::mainRunLoop();
    // Atomic because work is posted from the worker thread, and the handler may be called there.
    std::atomic<int> wakeUps{0};
    loop->setWakeUpHandler([&] { ++wakeUps; });
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) dispatch_async(dispatch_get_main_queue(), [&, i] { ran.push_back(i); });
        // Posted last, so the three blocks before it have run when the loop stops.
        dispatch_async(dispatch_get_main_queue(), [&] { loop->stop(); });
    });
    loop->run();
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    // There are four posts, so at least four wake-ups. More are allowed.
    EXPECT_GE(wakeUps.load(), 4);
}

TEST_F(NSRunLoopRealClock, StopBeforeRunEndsTheNextRunAtOnce) {
    auto loop = NSRunLoop::mainRunLoop();
    int ran = 0;
    dispatch_async(dispatch_get_main_queue(), [&] { ++ran; });
    // A stop with no run in progress is remembered and ends the next run before it takes any work.
    loop->stop();
    loop->run();
    EXPECT_EQ(ran, 0) << "the stopped run ran nothing";
    // The run above used up the first stop, so a second is needed. Without it, the wait for a
    // distant date would not end.
    loop->stop();
    loop->runUntilDate(NSDate::distantFuture());
    EXPECT_EQ(ran, 0);
    loop->runUntilDate(NSDate::distantPast());  // a date already past: one pass
    EXPECT_EQ(ran, 1);
}

TEST_F(NSRunLoopRealClock, AHostLoopIsWokenWhenADescriptorIsReadyAndRunDueCallsTheHandler) {
    auto loop = NSRunLoop::mainRunLoop();
    auto woken = dispatch_semaphore_create(0);
    // Installed before the pipe is written, so the wake-up cannot be missed. The semaphore is
    // captured by value because the handler stays in place until TearDown, after this local is
    // gone.
    loop->setWakeUpHandler([woken] { dispatch_semaphore_signal(woken); });
    PipeSource pipe;
    pipe.poke();
    // The host waits on its own events (here: for the wake-up), then runs one pass.
    ASSERT_EQ(dispatch_semaphore_wait(woken, dispatch_time(DISPATCH_TIME_NOW, 10 * int64_t(NSEC_PER_SEC))), 0);
    // The wake-up only tells the host that something is ready. The descriptor's handler runs here,
    // on the thread that makes the pass.
    loop->runDue();
    ASSERT_EQ(pipe.calls.size(), 1u);
    EXPECT_TRUE(pipe.calls[0].first);
}

TEST_F(NSRunLoopRealClock, AHostWokenForSourcesThatWentAwayUncheckedIsWokenForTheNextOnes) {
    auto loop = NSRunLoop::mainRunLoop();
    auto woken = dispatch_semaphore_create(0);
    loop->setWakeUpHandler([woken] { dispatch_semaphore_signal(woken); });
    {
        PipeSource gone;
        gone.poke();
        // Uses up the wake-up for a source that is then destroyed without a pass in between.
        ASSERT_EQ(dispatch_semaphore_wait(woken, dispatch_time(DISPATCH_TIME_NOW, 10 * int64_t(NSEC_PER_SEC))), 0);
    }  // removed before any pass checked it
    PipeSource next;
    next.poke();
    // If the loop still took the host as woken because of the first source, no new signal would
    // come and this would time out after 10 seconds.
    ASSERT_EQ(dispatch_semaphore_wait(woken, dispatch_time(DISPATCH_TIME_NOW, 10 * int64_t(NSEC_PER_SEC))), 0);
    loop->runDue();
    EXPECT_EQ(next.calls.size(), 1u);
}

TEST_F(NSRunLoopRealClock, AGlobalQueueDelayIsHandedOverWhileTheMainThreadWaits) {
    // The main thread is blocked on the semaphore, not running its loop: the hand-off thread must
    // deliver the delayed block on time by itself.
    auto done = dispatch_semaphore_create(0);
    std::string label;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_MSEC)), dispatch_get_global_queue(0, 0), [&] {
        // Asks for the label of the queue the block is running on. It is written before the signal
        // and read after the wait.
        label = dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL);
        dispatch_semaphore_signal(done);
    });
    EXPECT_EQ(dispatch_semaphore_wait(done, DISPATCH_TIME_FOREVER), 0);
    EXPECT_EQ(label, "com.apple.root.default-qos");
}

}  // namespace

namespace {

TEST_F(NSRunLoopTest, WorkLeftBehindIsNamedWithItsDueTimeAndWhoScheduledIt) {
    const auto timer = NSTimer::scheduledTimerWithTimeInterval(2, false, [](NSTimer&) {});
    // Recording is off for this one item only. The timer above was scheduled before this, and its
    // entry is expected to show where it came from.
    NSRunLoopRecordOrigins(false);
    const NSRunLoop::TaskID unrecorded = loop->scheduleBlockAfterDelay(5, [] {});
    NSRunLoopRecordOrigins(true);
    const std::string text = NSRunLoopDescribePending();
    EXPECT_NE(text.find("0 posted block(s), 2 scheduled item(s)"), std::string::npos) << text;
    // Due times are given relative to the current time, and the timer's entry ends where the later
    // item's begins.
    const size_t timerAt = text.find("- due in 2.000 s");
    const size_t unrecordedAt = text.find("- due in 5.000 s");
    ASSERT_NE(timerAt, std::string::npos) << text;
    ASSERT_NE(unrecordedAt, std::string::npos) << text;
    // The timer's item names the timer's scheduling; the other has no stack to show.
    EXPECT_NE(text.substr(timerAt, unrecordedAt - timerAt).find("NSTimer"), std::string::npos) << text;
    // The item due at 5 s is listed last and must be a single line, so no line break may follow
    // it.
    EXPECT_EQ(text.substr(unrecordedAt).find('\n', 1), std::string::npos) << text;
    // Both items are taken back so that nothing reaches the next test, and the last check confirms
    // that the loop is empty.
    timer->invalidate();
    loop->cancelScheduledBlock(unrecorded);
    EXPECT_EQ(NSRunLoopDescribePending(), "0 posted block(s), 0 scheduled item(s)");
}

}  // namespace
