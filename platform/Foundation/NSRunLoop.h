#pragma once
// The main run loop: the one loop of the process, run by the main thread (the thread running main(),
// see NSThread::isMainThread). It holds the main queue (blocks posted from any thread, run in posting
// order) and the agenda: timers, dispatch_after blocks, delayed performs, timer sources and the timed
// steps of UIKit, all ordered by due time on the uptime clock (NSClock), ties in scheduling order.
//
// Two ways to run it:
// - The manual clock (tests): runUntilIdle() runs what is posted and due without moving time;
//   advance()/advanceTo() move time, running every item that falls due on the way at its own time.
// - The real clock (the program): run()/runUntilDate() wait on a condition variable for posted work
//   or the next due item; a host with its own event loop (SDL) asks nextDueTime() for how long it may
//   wait, calls runDue() when woken, and installs setWakeUpHandler() to be woken by other threads.
//
// Every operation that runs work does so on the calling thread and must be called on the main thread;
// called from another thread it runs nothing and returns 0. Scheduling and posting are thread-safe.
//
// The stand-in has no run-loop modes: a timer added in any mode (default, common) fires in every pass,
// also while UIKit tracks a touch.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

using NSRunLoopMode = std::string;
inline const NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline const NSRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";

class NSRunLoop : public NSObject {
public:
    NSRunLoop();  // the process uses mainRunLoop(); a loop of one's own is for nothing
    ~NSRunLoop() override;

    // Made on first use from any thread; never destroyed.
    static std::shared_ptr<NSRunLoop> mainRunLoop();
    // The process has one run loop, so this is the main run loop on every thread: a timer or delayed
    // perform scheduled from another thread fires on the main thread. (The platform gave each thread a
    // loop of its own that nobody ran, so such timers never fired.)
    static std::shared_ptr<NSRunLoop> currentRunLoop() { return mainRunLoop(); }

    // Schedules the timer at its fire date; a timer already scheduled or invalidated is left alone.
    // The run loop holds the timer until it is invalidated. The mode is accepted and not used.
    void addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode& mode = NSDefaultRunLoopMode);

    // Posts a block to the main queue (as dispatch_async to the main queue). Any thread.
    void performBlock(std::function<void()> block);

    // The agenda, for timers, dispatch queues and UIKit's timed steps. Any thread.
    // scheduleBlock runs the block on the main thread once the uptime reaches `due` (nanoseconds of
    // NSClock::uptimeNanoseconds; INT64_MAX: never, the block is held until cancelled). With
    // onMainThread false the block only hands work to another queue and must not touch main-thread
    // state: on the real clock a helper thread runs it on time even while the main thread is busy; on
    // the manual clock the run loop runs it when it advances past its time, as any other item.
    using TaskID = uint64_t;
    TaskID scheduleBlock(int64_t due, std::function<void()> block, bool onMainThread = true);
    TaskID scheduleBlockAfterDelay(NSTimeInterval seconds, std::function<void()> block);
    // Drops a block that has not started; false when it ran, runs or was cancelled already.
    bool cancelScheduledBlock(TaskID task);
    // Moves a pending block to a new due time, behind whatever is already due then. False when gone.
    bool rescheduleBlock(TaskID task, int64_t due);

    // runUntilIdle runs the posted blocks and the items already due, then whatever those post or make
    // due, until nothing is left; time does not move (on either clock). Returns how many ran.
    NSUInteger runUntilIdle();
    // Manual clock: runs, in due-time order, every item falling due up to now + seconds (or up to the
    // given uptime), setting the clock to each item's due time before running it, including items
    // scheduled while advancing. Before the clock moves on to the next item, everything due at the
    // current time runs as in runUntilIdle (posted blocks, the before-waiting observers). Ends with
    // the clock at the target. Does nothing on the real clock. Returns how many blocks ran.
    NSUInteger advance(NSTimeInterval seconds);
    NSUInteger advanceTo(NSTimeInterval uptime);

    // Real clock. runUntilDate runs passes until the date, waiting (without spinning) in between; run
    // runs until stop(). stop() may be called from any thread; it ends the innermost running run() or
    // runUntilDate(), or, when none runs, the next one at once. On the manual clock runUntilDate is
    // advanceTo(the date) and run() runs posted work as it arrives, time standing still, until stop().
    void run();
    void runUntilDate(const NSDate& limit);
    void stop();

    // For a host loop: the uptime (seconds) at which something is due, now when posted work waits,
    // none when nothing is scheduled. runDue runs one pass: the blocks posted before the call, then
    // the items due at the call; what they post or make due waits for the next pass.
    std::optional<NSTimeInterval> nextDueTime() const;
    NSUInteger runDue();
    // Called on the posting thread whenever new work may shorten the host's wait (a post, an earlier
    // due item, stop). Keep it short and thread-safe (e.g. push an SDL user event).
    void setWakeUpHandler(std::function<void()> handler);

    // For tests that wait for other threads (an HTTP reply, a device callback): runs posted and due
    // work as it arrives, waiting without spinning in between, until the condition holds or the
    // real-time limit passes; the manual clock does not move. Returns the condition's last value.
    bool runUntil(const std::function<bool()>& condition, NSTimeInterval realTimeLimit);

    // Before-waiting observers: called on the main thread each time a pass has run everything due
    // now, before the loop waits, returns or moves the manual clock on to the next item (the
    // platform's "before waiting" moment: UIKit lays out and draws its deferred changes here). What
    // they post or make due runs before the loop goes on, and they are called again after it.
    using ObserverID = uint64_t;
    ObserverID addBeforeWaitingObserver(std::function<void()> observer);
    void removeBeforeWaitingObserver(ObserverID observer);

    // Blocks waiting on the main queue plus pending agenda items; for tests and diagnostics.
    NSUInteger pendingCount() const;
    // Each pending item's due time and, while NSRunLoopRecordOrigins is on, who scheduled it.
    std::string describePending() const;

private:
    struct State;
    NSUInteger advanceToNanoseconds(int64_t target);
    void runUntilUptime(int64_t deadline);
    bool consumeStop();
    bool hasWorkDue(int64_t limit) const;
    bool notifyBeforeWaiting();
    bool runOnePosted();
    bool runOneDue(int64_t limit, bool moveClock, uint64_t before = UINT64_MAX);
    void wake();
    std::unique_ptr<State> _state;
};

// Delayed performs, on the main run loop. The target is held until the action runs or is cancelled;
// a nil target schedules nothing. A delay of 0 or less runs in the next pass.
void NSPerformSelectorAfterDelay(std::shared_ptr<NSObject> target, std::string selector,
                                 std::function<void()> action, NSTimeInterval delay);
// With an argument, matched on cancel by equal value (as the platform matched with isEqual:).
void NSPerformSelectorAfterDelay(std::shared_ptr<NSObject> target, std::string selector, PlistValue argument,
                                 std::function<void()> action, NSTimeInterval delay);
// Cancels every pending perform of the target.
void NSCancelPreviousPerformRequests(const std::shared_ptr<NSObject>& target);
// Cancels the target's pending performs of the selector whose argument equals the given one; without
// an argument only the performs made without one (or with a null one), as on the platform.
void NSCancelPreviousPerformRequests(const std::shared_ptr<NSObject>& target, const std::string& selector,
                                     const PlistValue& argument = PlistValue());
