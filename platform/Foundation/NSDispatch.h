#pragma once
// Dispatch queues in the platform's C shape, over the main run loop and a small thread pool.
//
// - The main queue is the main run loop's queue: its blocks run on the main thread, in posting order,
//   when the run loop runs (runUntilIdle, advance, run, runDue).
// - The global queues (one per priority, priorities not honoured) share one pool of 2 to 4 threads;
//   blocks start in submission order and run concurrently. A block that waits for another block of
//   the pool can starve it: at most that many blocks run at once.
// - A serial queue runs its blocks one at a time, in order, on the pool; a concurrent queue made with
//   dispatch_queue_create runs them like a global queue.
// - Times (dispatch_time_t) are nanoseconds of the uptime clock (NSClock::uptimeNanoseconds), so on
//   the manual clock dispatch_after and timer sources move with NSRunLoop::advance: a block for the
//   main queue runs in its place among the run loop's timers; a block for another queue is handed to
//   that queue when the run loop advances past its time.
// - A nil queue, group, semaphore or source is ignored (the platform crashed).

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

using dispatch_block_t = std::function<void()>;

// Time.
using dispatch_time_t = uint64_t;
inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ull;
inline constexpr uint64_t NSEC_PER_SEC = 1000000000ull;
inline constexpr uint64_t NSEC_PER_MSEC = 1000000ull;
inline constexpr uint64_t NSEC_PER_USEC = 1000ull;
inline constexpr uint64_t USEC_PER_SEC = 1000000ull;
// `when` (NOW: the current uptime) plus `delta` nanoseconds; FOREVER stays FOREVER.
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);
// A wall-clock time (`when`, nullptr: now) plus `delta` nanoseconds, placed on the uptime timeline
// by the distance from the wall clock's now; a time already past is NOW. Later changes of the wall
// clock are not followed (the platform's wall-clock times followed them).
dispatch_time_t dispatch_walltime(const struct timespec* when, int64_t delta);

// Queues. A queue is a shared handle; compare handles to compare queues.
struct dispatch_queue_s;
using dispatch_queue_t = std::shared_ptr<dispatch_queue_s>;
struct dispatch_queue_attr_s {};
using dispatch_queue_attr_t = const dispatch_queue_attr_s*;
inline constexpr dispatch_queue_attr_s dispatch_queue_attr_concurrent_object{};
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = nullptr;
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_CONCURRENT = &dispatch_queue_attr_concurrent_object;

inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;
inline constexpr long QOS_CLASS_USER_INTERACTIVE = 0x21;
inline constexpr long QOS_CLASS_USER_INITIATED = 0x19;
inline constexpr long QOS_CLASS_DEFAULT = 0x15;
inline constexpr long QOS_CLASS_UTILITY = 0x11;
inline constexpr long QOS_CLASS_BACKGROUND = 0x09;

dispatch_queue_t dispatch_get_main_queue();
// Priorities or quality-of-service classes; an unknown value gives the default queue. Flags unused.
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags);
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);
// The queue's label; DISPATCH_CURRENT_QUEUE_LABEL asks for the queue running the caller: the main
// queue anywhere on the main thread (also in timer callbacks), the queue of the running block on the
// pool, "" elsewhere. Main: "com.apple.main-thread"; globals: "com.apple.root.default-qos" and kin.
inline constexpr std::nullptr_t DISPATCH_CURRENT_QUEUE_LABEL = nullptr;
std::string dispatch_queue_get_label(const dispatch_queue_t& queue);

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);
// Runs the block and returns when it has run. On the main queue from another thread it runs on the
// main thread (which must be running its run loop). Blocks of global and concurrent queues run on the
// calling thread; so does a block for a serial queue, once the blocks before it have run and with
// the queue held meanwhile. Where the platform deadlocked (the main queue from the main thread, a
// serial queue from its own block, also through nested syncs) the block runs at once instead.
void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block);
// Runs the block on the queue at `when`; DISPATCH_TIME_FOREVER never runs it.
void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block);

// Once. A static token runs the block once per process, whichever threads race for it.
using dispatch_once_t = std::once_flag;
inline void dispatch_once(dispatch_once_t& predicate, const dispatch_block_t& block) {
    std::call_once(predicate, block);
}

// Bounded waits (groups, semaphores) return 0 when the condition was met, non-zero on time-out.
// DISPATCH_TIME_NOW tests without waiting, FOREVER waits for good. On the manual clock a bounded wait
// ends at the first of: the condition, the manual clock passing the deadline (moved by the main run
// loop), or the same span of real time. The last keeps a wait on the main thread, where nothing can
// move the manual clock, from hanging.

// Groups.
struct dispatch_group_s;
using dispatch_group_t = std::shared_ptr<dispatch_group_s>;
dispatch_group_t dispatch_group_create();
void dispatch_group_enter(const dispatch_group_t& group);
// A leave without a matching enter is ignored (the platform crashed).
void dispatch_group_leave(const dispatch_group_t& group);
void dispatch_group_async(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block);
// Submits the block to the queue once the group is empty: at once when it is empty now. By the time
// dispatch_group_wait sees the group empty, its notifications have been submitted.
void dispatch_group_notify(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block);
long dispatch_group_wait(const dispatch_group_t& group, dispatch_time_t timeout);

// Semaphores. A negative start value gives nil.
struct dispatch_semaphore_s;
using dispatch_semaphore_t = std::shared_ptr<dispatch_semaphore_s>;
dispatch_semaphore_t dispatch_semaphore_create(long value);
// Non-zero when a waiting thread was woken.
long dispatch_semaphore_signal(const dispatch_semaphore_t& semaphore);
long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, dispatch_time_t timeout);

// Timer sources. A source starts suspended: set the timer and handler, then dispatch_resume. The event
// handler runs on the source's queue (nil: the default global queue), never twice at once; fires that
// come while an event is still pending or running are merged into the next one
// (dispatch_source_get_data counts them). Repeats skip missed fires the way NSTimer does. The system
// does not hold the source: dropping the last handle stops it, as under the platform's ARC.
// After dispatch_source_cancel no further event starts; the cancel handler runs once on the queue
// after any running event (also when the source is suspended), then both handlers are released.
struct dispatch_source_type_s {
    int kind;
};
using dispatch_source_type_t = const dispatch_source_type_s*;
inline constexpr dispatch_source_type_s dispatch_source_type_timer_object{1};
inline constexpr dispatch_source_type_t DISPATCH_SOURCE_TYPE_TIMER = &dispatch_source_type_timer_object;
struct dispatch_source_s;
using dispatch_source_t = std::shared_ptr<dispatch_source_s>;
// Timer sources only; another type gives nil.
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle, unsigned long mask,
                                         const dispatch_queue_t& queue);
// First fire at `start` (NOW: now; FOREVER: disarmed), then every `interval` nanoseconds; an interval of
// DISPATCH_TIME_FOREVER or 0 fires once. The leeway is accepted and not used: fires are exact.
void dispatch_source_set_timer(const dispatch_source_t& source, dispatch_time_t start, uint64_t interval,
                               uint64_t leeway);
void dispatch_source_set_event_handler(const dispatch_source_t& source, dispatch_block_t handler);
void dispatch_source_set_cancel_handler(const dispatch_source_t& source, dispatch_block_t handler);
// Suspension counts; a resume past zero is ignored (the platform crashed). A timer due while suspended
// fires once on resume.
void dispatch_resume(const dispatch_source_t& source);
void dispatch_suspend(const dispatch_source_t& source);
void dispatch_source_cancel(const dispatch_source_t& source);
long dispatch_source_testcancel(const dispatch_source_t& source);
unsigned long dispatch_source_get_data(const dispatch_source_t& source);

// Tests: waits until the threads behind the global and custom queues have run everything submitted to
// them, including what that work submits in turn, and until the work announced below has ended. Work it
// posts to the main queue is then waiting there.
void NSDispatchWaitForBackgroundWork();
// Work a library runs on a thread of its own instead of the pool, announced so that the wait above covers
// it: begun when it is handed over, ended once it has run. Any thread.
void NSDispatchBeginOutsideWork();
void NSDispatchEndOutsideWork();

namespace NSDispatchInternal {
// The run loop calls this after it moves the manual clock, so bounded waits see their deadline.
void manualClockDidMove();
}  // namespace NSDispatchInternal
