/*
 * Provides dispatch queues, groups, semaphores and timer sources on top of a small thread pool and
 * the main run loop. Main-queue blocks go to the run loop, and global and concurrent ones go
 * straight to the pool. A serial queue keeps its own list and has one holder at a time, either a
 * drain job on the pool or a dispatch_sync caller. Delayed blocks and timers wait on the main run
 * loop's agenda and are then sent to their queue. Times are uptime nanoseconds from NSClock, which
 * can be manual, so bounded waits must also be woken when that clock is moved.
 */
#include "Foundation/NSDispatch.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <thread>
#include <ctime>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"

namespace {
constexpr int64_t kForeverUptime = INT64_MAX;

// Values from INT64_MAX upwards, DISPATCH_TIME_FOREVER among them, saturate, so the cast to a
// signed number cannot turn negative.
int64_t uptimeFromDispatchTime(dispatch_time_t when) {
    if (when == DISPATCH_TIME_NOW) return NSClock::uptimeNanoseconds();
    return when >= uint64_t(kForeverUptime) ? kForeverUptime : int64_t(when);
}

// The pool behind the global and custom queues. Never destroyed: its threads outlive static teardown.
class Pool {
public:
    static Pool& shared() {
        static auto* pool = new Pool();
        return *pool;
    }

    void submit(std::function<void()> job) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
            if (_threads == 0) {
                // Threads start with the first job. An unknown core count is reported as 0 and
                // gives 2 threads, and 16 cores give 4, so a few blocked jobs can occupy the whole
                // pool.
                _threads = std::clamp<int>(int(std::thread::hardware_concurrency()), 2, 4);
                for (int i = 0; i < _threads; ++i) std::thread([this, i] { work(i); }).detach();
            }
        }
        _wake.notify_one();
    }

    // Idle means nothing queued, nothing running and no outside work announced. A pool job must
    // not call this: it counts as running itself and would wait for its own end.
    void waitUntilIdle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [&] { return _jobs.empty() && _running == 0 && _outside == 0; });
    }

    void beginOutside() {
        std::lock_guard lock(_mutex);
        ++_outside;
    }
    void endOutside() {
        {
            std::lock_guard lock(_mutex);
            // An end without a matching begin is ignored, so the count cannot go negative and
            // upset the idle test.
            if (_outside > 0) --_outside;
        }
        _idle.notify_all();
    }

private:
    void work(int number) {
        std::string name = "nimbrava.pool." + std::to_string(number);
        // With a one-digit number the name has 15 characters, the most Linux accepts for a thread.
        pthread_setname_np(pthread_self(), name.c_str());
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return !_jobs.empty(); });
            auto job = std::move(_jobs.front());
            _jobs.pop_front();
            ++_running;
            lock.unlock();
            job();
            // The job's captures are destroyed without the lock, as their destructors may submit
            // more work, and before _running drops, so that an idle pool has also released them.
            job = nullptr;
            lock.lock();
            if (--_running == 0 && _jobs.empty()) _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    int _threads = 0;
    int _running = 0;
    int _outside = 0;  // announced work on other threads
};

// Something a thread can wait on with a dispatch time-out.
struct Waitable {
    std::mutex mutex;
    std::condition_variable condition;
};

// Bounded waits on the manual clock, woken when the run loop moves the clock.
std::mutex waitersMutex;
// Access needs waitersMutex. The entries are weak, so being registered here does not keep a group
// or semaphore alive.
std::list<std::weak_ptr<Waitable>>& manualWaiters() {
    static auto* waiters = new std::list<std::weak_ptr<Waitable>>();
    return *waiters;
}

// Waits with `lock` (on waitable->mutex) held until ready() or the time-out; true when ready.
template <class Ready>
bool waitUntil(const std::shared_ptr<Waitable>& waitable, std::unique_lock<std::mutex>& lock, dispatch_time_t timeout,
               Ready ready) {
    // Readiness is tested before the time-out, so a DISPATCH_TIME_NOW wait succeeds when nothing
    // has to be waited for.
    if (ready()) return true;
    if (timeout == DISPATCH_TIME_NOW) return false;
    auto& condition = waitable->condition;
    if (timeout == DISPATCH_TIME_FOREVER) {
        condition.wait(lock, ready);
        return true;
    }
    int64_t deadline = uptimeFromDispatchTime(timeout);
    // With the real clock the uptime deadline is used directly as a steady_clock time point, so
    // NSClock's uptime must count from the same origin.
    if (!NSClock::isManual())
        return condition.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)),
                                    ready);
    // On the manual clock the wait ends when that clock reaches the deadline or when the same span
    // of real time has passed. A wait of 5 manual seconds thus lasts about 5 real seconds at most,
    // even if the clock is not moved.
    int64_t span = deadline - NSClock::uptimeNanoseconds();
    if (span <= 0) return false;
    auto realLimit = std::chrono::steady_clock::now() + std::chrono::nanoseconds(span);
    std::list<std::weak_ptr<Waitable>>::iterator entry;
    {
        // The registry lock is taken here while the waitable's mutex is held. manualClockDidMove
        // must therefore not take them nested in the opposite order, or the two could deadlock.
        std::lock_guard registry(waitersMutex);
        entry = manualWaiters().insert(manualWaiters().end(), waitable);
    }
    condition.wait_until(lock, realLimit, [&] { return ready() || NSClock::uptimeNanoseconds() >= deadline; });
    {
        std::lock_guard registry(waitersMutex);
        manualWaiters().erase(entry);
    }
    // Asked again under the lock, so something that became ready right at the deadline still
    // counts as success.
    return ready();
}
}  // namespace

void NSDispatchWaitForBackgroundWork() { Pool::shared().waitUntilIdle(); }
void NSDispatchBeginOutsideWork() { Pool::shared().beginOutside(); }
void NSDispatchEndOutsideWork() { Pool::shared().endOutside(); }

void NSDispatchInternal::manualClockDidMove() {
    // Strong references are gathered under the registry lock and used after its release. They keep
    // each waitable alive through its wake-up and keep the two kinds of lock from nesting here.
    std::vector<std::shared_ptr<Waitable>> waiting;
    {
        std::lock_guard registry(waitersMutex);
        for (auto& weak : manualWaiters())
            if (auto waitable = weak.lock()) waiting.push_back(std::move(waitable));
    }
    for (auto& waitable : waiting) {
        // Taking the mutex orders this wake after the waiter's last look at the clock.
        { std::lock_guard lock(waitable->mutex); }
        waitable->condition.notify_all();
    }
}

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta) {
    if (when == DISPATCH_TIME_FOREVER) return DISPATCH_TIME_FOREVER;
    int64_t base = uptimeFromDispatchTime(when);
    // The limit is compared by subtraction because base + delta could overflow before a test on
    // the sum.
    if (delta > 0 && base >= kForeverUptime - delta) return DISPATCH_TIME_FOREVER;
    int64_t result = base + delta;
    // A negative delta may reach back past zero: base 5 with delta -10 gives -5, which becomes
    // DISPATCH_TIME_NOW.
    return result <= 0 ? DISPATCH_TIME_NOW : dispatch_time_t(result);
}

dispatch_time_t dispatch_walltime(const struct timespec* when, int64_t delta) {
    if (!when) return dispatch_time(DISPATCH_TIME_NOW, delta);
    // Nanoseconds from now to the target, in long double so that wall times far off do not overflow.
    long double target = (long double)when->tv_sec * 1e9L + (long double)when->tv_nsec + (long double)delta;
    // The wall time is converted once into a distance from now, so later changes to the wall clock
    // do not move the resulting deadline.
    long double distance = target - (long double)NSClock::now() * 1e9L;
    if (distance >= (long double)kForeverUptime) return DISPATCH_TIME_FOREVER;
    if (distance <= 0) return DISPATCH_TIME_NOW;
    return dispatch_time(DISPATCH_TIME_NOW, int64_t(distance));
}

// Queues.

struct dispatch_queue_s {
    enum class Kind { Main, Global, Serial, Concurrent };
    // A one-shot signal: granted stays true, so a grant that comes before wait() is not lost.
    struct Ticket {
        std::mutex mutex;
        std::condition_variable condition;
        bool granted = false;
        void grant() {
            {
                std::lock_guard lock(mutex);
                granted = true;
            }
            condition.notify_all();
        }
        void wait() {
            std::unique_lock lock(mutex);
            condition.wait(lock, [&] { return granted; });
        }
    };
    struct Item {
        // Null when sync is set: a waiting dispatch_sync caller runs its block on its own thread,
        // and the item merely marks its place in the order.
        dispatch_block_t block;
        std::shared_ptr<Ticket> sync;  // a dispatch_sync waiting for its turn
    };

    dispatch_queue_s(Kind kind, std::string label) : kind(kind), label(std::move(label)) {}

    const Kind kind;
    const std::string label;
    std::weak_ptr<dispatch_queue_s> self;
    // Serial queues: the waiting items, and whether a drain job or a sync caller holds the queue.
    std::mutex mutex;
    std::deque<Item> items;
    // True whenever items is not empty. Whoever holds the queue must therefore pass it on, to a
    // drain job or to a ticket, and may clear this only after finding the list empty under the
    // mutex.
    bool held = false;
};

namespace {
using Queue = dispatch_queue_s;

// Tells dispatch_sync whether the calling thread is already inside a queue, and gives the label of
// the current queue when a null one is asked about.
thread_local std::vector<Queue*> runningQueues;  // innermost last

class QueueScope {
public:
    explicit QueueScope(Queue* queue) { runningQueues.push_back(queue); }
    ~QueueScope() { runningQueues.pop_back(); }
    QueueScope(const QueueScope&) = delete;
    QueueScope& operator=(const QueueScope&) = delete;
};

dispatch_queue_t makeQueue(Queue::Kind kind, std::string label) {
    auto queue = std::make_shared<Queue>(kind, std::move(label));
    queue->self = queue;
    return queue;
}

const dispatch_queue_t& mainQueue() {
    static auto* queue = new dispatch_queue_t(makeQueue(Queue::Kind::Main, "com.apple.main-thread"));
    return *queue;
}

// Looks at outer queues as well as the innermost: in a sync to A, then B, then A again, the last
// call must find A.
bool isRunning(const Queue* queue) {
    return std::find(runningQueues.begin(), runningQueues.end(), queue) != runningQueues.end();
}

void drainSerial(const dispatch_queue_t& queue);

// The caller must already have set held. The captured handle keeps the queue alive until the drain
// ends, even if its owner lets go of it.
void scheduleDrain(const dispatch_queue_t& queue) {
    Pool::shared().submit([queue] { drainSerial(queue); });
}

// Runs the serial queue's blocks in order until it is empty or a sync caller's turn comes.
void drainSerial(const dispatch_queue_t& queue) {
    for (;;) {
        Queue::Item item;
        {
            std::lock_guard lock(queue->mutex);
            if (queue->items.empty()) {
                queue->held = false;
                return;
            }
            item = std::move(queue->items.front());
            queue->items.pop_front();
            if (item.sync) {
                // Returns with held still true and no drain job left; the woken dispatch_sync
                // schedules a new drain if more items remain.
                item.sync->grant();  // the queue passes to the waiting caller, still held
                return;
            }
        }
        // The queue's mutex is free while the block runs, so the block can add further work to the
        // same queue.
        QueueScope scope(queue.get());
        item.block();
    }
}
}  // namespace

dispatch_queue_t dispatch_get_main_queue() { return mainQueue(); }

dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long) {
    static auto* queues = new std::vector<dispatch_queue_t>{
        makeQueue(Queue::Kind::Global, "com.apple.root.user-initiated-qos"),
        makeQueue(Queue::Kind::Global, "com.apple.root.default-qos"),
        makeQueue(Queue::Kind::Global, "com.apple.root.utility-qos"),
        makeQueue(Queue::Kind::Global, "com.apple.root.background-qos"),
    };
    // Older priorities and QoS classes are both accepted, and other values get the default queue.
    // The four queues differ in label only: they feed the same pool in submission order, so none
    // takes precedence.
    switch (identifier) {
    case DISPATCH_QUEUE_PRIORITY_HIGH:
    case QOS_CLASS_USER_INTERACTIVE:
    case QOS_CLASS_USER_INITIATED:
        return (*queues)[0];
    case DISPATCH_QUEUE_PRIORITY_LOW:
    case QOS_CLASS_UTILITY:
        return (*queues)[2];
    case DISPATCH_QUEUE_PRIORITY_BACKGROUND:
    case QOS_CLASS_BACKGROUND:
        return (*queues)[3];
    default:
        return (*queues)[1];
    }
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr) {
    return makeQueue(attr == DISPATCH_QUEUE_CONCURRENT ? Queue::Kind::Concurrent : Queue::Kind::Serial,
                     label ? label : "");
}

std::string dispatch_queue_get_label(const dispatch_queue_t& queue) {
    if (queue) return queue->label;
    // For a null queue the innermost one running on this thread is meant; outside of any queue the
    // main thread still reports the main label.
    if (!runningQueues.empty()) return runningQueues.back()->label;
    return NSThread::isMainThread() ? mainQueue()->label : std::string();
}

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!queue || !block) return;
    switch (queue->kind) {
    case Queue::Kind::Main:
        NSRunLoop::mainRunLoop()->performBlock(std::move(block));
        return;
    case Queue::Kind::Global:
    case Queue::Kind::Concurrent:
        // The captured handle keeps the queue alive until the block has run, which QueueScope's
        // raw pointer depends on.
        Pool::shared().submit([queue, block = std::move(block)] {
            QueueScope scope(queue.get());
            block();
        });
        return;
    case Queue::Kind::Serial: {
        bool start;
        {
            std::lock_guard lock(queue->mutex);
            queue->items.push_back({std::move(block), nullptr});
            // Only the caller that finds the queue free schedules a drain. Three quick calls on an
            // idle queue can thus share one pool job, which runs the blocks in order.
            start = !queue->held;
            queue->held = true;
        }
        if (start) scheduleDrain(queue);
        return;
    }
    }
}

void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block) {
    if (!queue || !block) return;
    switch (queue->kind) {
    case Queue::Kind::Main:
        // Waiting for the run loop from the main thread would block the very thread that has to
        // run the block, so it runs in place.
        if (NSThread::isMainThread()) {
            QueueScope scope(queue.get());
            block();
        } else {
            auto done = std::make_shared<Queue::Ticket>();
            // Capturing the block by reference is sound because this frame stays in done->wait()
            // until the block has finished and granted the ticket.
            NSRunLoop::mainRunLoop()->performBlock([&block, done] {
                QueueScope scope(mainQueue().get());
                block();
                done->grant();
            });
            done->wait();
        }
        return;
    case Queue::Kind::Global:
    case Queue::Kind::Concurrent: {
        // The block runs on the calling thread at once and uses no pool thread, so it cannot be
        // stuck behind a full pool.
        QueueScope scope(queue.get());
        block();
        return;
    }
    case Queue::Kind::Serial: {
        // This thread is already running a block of the queue; waiting for a turn would mean
        // waiting for itself, so the nested block runs immediately.
        if (isRunning(queue.get())) {
            QueueScope scope(queue.get());
            block();
            return;
        }
        std::shared_ptr<Queue::Ticket> ticket;
        {
            std::lock_guard lock(queue->mutex);
            // If the queue is busy the caller lines up with a ticket. With A running, then this
            // call, then an async B, the order is A, this block on the calling thread, then B on
            // the pool.
            if (queue->held) {
                ticket = std::make_shared<Queue::Ticket>();
                queue->items.push_back({nullptr, ticket});
            }
            queue->held = true;
        }
        if (ticket) ticket->wait();
        {
            QueueScope scope(queue.get());
            block();
        }
        // Later items are given to a pool drain rather than run here, so the caller returns as
        // soon as its own block is done. The queue stays held across the handover.
        bool more;
        {
            std::lock_guard lock(queue->mutex);
            more = !queue->items.empty();
            queue->held = more;
        }
        if (more) scheduleDrain(queue);
        return;
    }
    }
}

void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block) {
    // A block due at DISPATCH_TIME_FOREVER is dropped, not kept.
    if (!queue || !block || when == DISPATCH_TIME_FOREVER) return;
    auto loop = NSRunLoop::mainRunLoop();
    int64_t due = uptimeFromDispatchTime(when);
    if (queue->kind == Queue::Kind::Main) {
        loop->scheduleBlock(due, std::move(block));
    } else if (due <= NSClock::uptimeNanoseconds()) {
        dispatch_async(queue, std::move(block));
    } else {
        // The agenda entry does no more than forward the block to its queue, so a long block does
        // not hold up the main run loop.
        loop->scheduleBlock(due, [queue, block = std::move(block)] { dispatch_async(queue, block); }, false);
    }
}

// Groups.

struct dispatch_group_s : Waitable {
    long count = 0;
    std::vector<std::pair<dispatch_queue_t, dispatch_block_t>> notifications;
};

dispatch_group_t dispatch_group_create() { return std::make_shared<dispatch_group_s>(); }

void dispatch_group_enter(const dispatch_group_t& group) {
    if (!group) return;
    std::lock_guard lock(group->mutex);
    ++group->count;
}

void dispatch_group_leave(const dispatch_group_t& handle) {
    // Held until the end: a waiter may drop the group (and the caller's handle) as soon as it is empty.
    dispatch_group_t group = handle;
    if (!group) return;
    std::vector<std::pair<dispatch_queue_t, dispatch_block_t>> notifications;  // released after the lock
    {
        std::lock_guard lock(group->mutex);
        // A leave without a matching enter is ignored, so the count cannot fall below zero.
        if (group->count == 0) return;
        if (--group->count > 0) return;
        // Taking the whole list makes each notification run for one emptying of the group; the
        // group can then be entered and used again.
        notifications.swap(group->notifications);
        // Submitted before any waiter can see the group empty.
        for (auto& [queue, block] : notifications) dispatch_async(queue, std::move(block));
    }
    group->condition.notify_all();
}

void dispatch_group_async(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!group || !queue || !block) return;
    // Entered on the calling thread before the block is submitted, so a wait or notify that
    // follows at once already counts this block.
    dispatch_group_enter(group);
    dispatch_async(queue, [group, block = std::move(block)] {
        block();
        dispatch_group_leave(group);
    });
}

void dispatch_group_notify(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!group || !queue || !block) return;
    {
        // The count is tested and the block stored under one lock, the same that
        // dispatch_group_leave holds, so the last leave cannot slip in between and miss the
        // notification.
        std::lock_guard lock(group->mutex);
        if (group->count > 0) {
            group->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    dispatch_async(queue, std::move(block));
}

long dispatch_group_wait(const dispatch_group_t& group, dispatch_time_t timeout) {
    if (!group) return 0;
    std::unique_lock lock(group->mutex);
    // Returns 0 once the group is empty and 1 on a time-out.
    return waitUntil(group, lock, timeout, [&] { return group->count == 0; }) ? 0 : 1;
}

// Semaphores.

struct dispatch_semaphore_s : Waitable {
    long value = 0;
    long waiting = 0;
};

dispatch_semaphore_t dispatch_semaphore_create(long value) {
    if (value < 0) return nullptr;
    auto semaphore = std::make_shared<dispatch_semaphore_s>();
    semaphore->value = value;
    return semaphore;
}

long dispatch_semaphore_signal(const dispatch_semaphore_t& handle) {
    // Held until the end: the woken waiter may drop the semaphore (and the caller's handle) at once.
    dispatch_semaphore_t semaphore = handle;
    if (!semaphore) return 0;
    bool woke;
    {
        std::lock_guard lock(semaphore->mutex);
        ++semaphore->value;
        // The result says whether a thread was inside dispatch_semaphore_wait at this moment, not
        // whether that thread obtained the unit.
        woke = semaphore->waiting > 0;
    }
    // Every waiter wakes, but the signal added one unit: the first to get the mutex takes it, and
    // the others find the value at zero again and go on waiting.
    semaphore->condition.notify_all();
    return woke ? 1 : 0;
}

long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, dispatch_time_t timeout) {
    if (!semaphore) return 0;
    std::unique_lock lock(semaphore->mutex);
    ++semaphore->waiting;
    bool ready = waitUntil(semaphore, lock, timeout, [&] { return semaphore->value > 0; });
    --semaphore->waiting;
    if (!ready) return 1;
    // The unit is taken under the same lock that saw it. With a value of 1 and two callers, one
    // gets 0 back while the other waits for a signal or returns 1.
    --semaphore->value;
    return 0;
}

// Timer sources.

struct dispatch_source_s : std::enable_shared_from_this<dispatch_source_s> {
    explicit dispatch_source_s(dispatch_queue_t queue) : queue(std::move(queue)) {}

    // The caller must hold mutex. At most one agenda entry exists at a time, and none while the
    // timer is unarmed, suspended or cancelled.
    void scheduleLocked() {
        if (!armed || suspended > 0 || cancelled || task) return;
        std::weak_ptr<dispatch_source_s> weak = weak_from_this();
        // A fire block knows its arming: one already taken off the agenda finds itself stale.
        task = NSRunLoop::mainRunLoop()->scheduleBlock(
            nextDue, [weak, generation = ++arming] { if (auto source = weak.lock()) source->fire(generation); },
            queue->kind == dispatch_queue_s::Kind::Main);
    }

    void unscheduleLocked() {
        // The agenda holds the source weakly, so dropping its block here releases nothing of ours.
        if (task) NSRunLoop::mainRunLoop()->cancelScheduledBlock(task);
        task = 0;
        // Makes a fire block stale that has already left the agenda but has not yet obtained the
        // mutex, where cancelling the task can no longer reach it.
        ++arming;
    }

    void fire(uint64_t firing) {
        {
            std::lock_guard lock(mutex);
            if (firing != arming || cancelled || !armed || suspended > 0) return;
            task = 0;
            if (interval == 0) {
                // A one-shot timer disarms itself, so a later suspend and resume does not fire it
                // again.
                armed = false;
            } else {
                // The next time is counted from the due time, not from now, so lateness does not
                // add up. Missed ticks are skipped in step: due at 100 with interval 10 and now
                // 137, 110 is past, so next is 100 + (37 / 10 + 1) * 10 = 140.
                int64_t fired = nextDue;
                int64_t next = fired + interval;
                int64_t now = NSClock::uptimeNanoseconds();
                if (next <= now) next = fired + ((now - fired) / interval + 1) * interval;
                nextDue = next;
                scheduleLocked();
            }
            ++pending;
            if (eventQueued) return;  // merged into the event already on its way
            eventQueued = true;
        }
        postDelivery();
    }

    void postDelivery() {
        // The agenda's block held the source weakly; this strong reference keeps it alive until
        // the event has been delivered.
        dispatch_async(queue, [source = shared_from_this()] { source->deliver(); });
    }

    void deliver() {
        dispatch_block_t handlerCopy;
        {
            std::lock_guard lock(mutex);
            // A cancel that came after the event was posted suppresses the handler; control then
            // falls through to finishCancel below.
            if (cancelled) {
                eventQueued = false;
            } else {
                // Firings merged while the event was on its way are handed over as one number:
                // three of them give one handler call with data 3.
                data = pending;
                pending = 0;
                handlerCopy = handler;
            }
        }
        // The handler runs without the mutex, so it can itself reschedule, suspend or cancel this
        // source.
        if (handlerCopy) handlerCopy();
        bool again = false;
        {
            std::lock_guard lock(mutex);
            // Firings that came in during the handler lead to another delivery with eventQueued
            // still set. This keeps two handler calls from overlapping, even on a concurrent
            // queue.
            if (!cancelled && pending > 0)
                again = true;
            else
                eventQueued = false;
        }
        if (again)
            postDelivery();
        else
            finishCancel();
    }

    // Runs the cancel handler once, when cancelled and no event is pending, then drops both handlers.
    void finishCancel() {
        // Declared outside the locked block so that the handlers are destroyed after the mutex is
        // released. Dropping them also breaks the reference cycle of a handler that captures its
        // own source.
        dispatch_block_t cancelCopy, dropped;
        {
            std::lock_guard lock(mutex);
            if (!cancelled || eventQueued || cancelDelivered) return;
            cancelDelivered = true;
            cancelCopy = std::move(cancelHandler);
            dropped = std::move(handler);
            cancelHandler = nullptr;
            handler = nullptr;
        }
        if (cancelCopy) cancelCopy();
    }

    const dispatch_queue_t queue;
    std::mutex mutex;
    dispatch_block_t handler;
    dispatch_block_t cancelHandler;
    // Starts at 1, so a new source stays silent until dispatch_resume is called once.
    int suspended = 1;
    bool cancelled = false;
    bool cancelDelivered = false;
    bool armed = false;
    // True from the posting of an event until its delivery ends. While it is set, new firings only
    // add to pending and the cancel handler is held back.
    bool eventQueued = false;
    int64_t nextDue = 0;
    int64_t interval = 0;  // 0: once
    // The agenda entry's identifier; 0 stands for no entry.
    NSRunLoop::TaskID task = 0;
    uint64_t arming = 0;
    unsigned long pending = 0;
    unsigned long data = 0;
};

dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t, unsigned long,
                                         const dispatch_queue_t& queue) {
    if (type != DISPATCH_SOURCE_TYPE_TIMER) return nullptr;
    return std::make_shared<dispatch_source_s>(queue ? queue : dispatch_get_global_queue(0, 0));
}

void dispatch_source_set_timer(const dispatch_source_t& source, dispatch_time_t start, uint64_t interval, uint64_t) {
    if (!source) return;
    std::lock_guard lock(source->mutex);
    if (source->cancelled) return;
    source->unscheduleLocked();
    // A start of DISPATCH_TIME_FOREVER disarms the timer, and the old agenda entry has already
    // been withdrawn.
    source->armed = start != DISPATCH_TIME_FOREVER;
    if (!source->armed) return;
    source->nextDue = uptimeFromDispatchTime(start);
    // A huge interval, DISPATCH_TIME_FOREVER included, means a single firing. The limit of half
    // the range also leaves room for due time plus interval when the due time is in the lower
    // half.
    source->interval = interval >= uint64_t(kForeverUptime / 2) ? 0 : int64_t(interval);
    source->pending = 0;
    source->scheduleLocked();
}

void dispatch_source_set_event_handler(const dispatch_source_t& source, dispatch_block_t handler) {
    if (!source) return;
    // Declared before the lock guard and so destroyed after it: the old handler's captures are
    // released with the mutex already free.
    dispatch_block_t old;
    std::lock_guard lock(source->mutex);
    if (source->cancelDelivered) return;
    old = std::exchange(source->handler, std::move(handler));
}

void dispatch_source_set_cancel_handler(const dispatch_source_t& source, dispatch_block_t handler) {
    if (!source) return;
    dispatch_block_t old;
    std::lock_guard lock(source->mutex);
    if (source->cancelDelivered) return;
    old = std::exchange(source->cancelHandler, std::move(handler));
}

void dispatch_resume(const dispatch_source_t& source) {
    if (!source) return;
    std::lock_guard lock(source->mutex);
    if (source->suspended == 0) return;
    // Calls nest: after two suspends only the second resume reschedules. nextDue survives the
    // pause, so the timer goes back on the agenda with the due time it had.
    if (--source->suspended == 0) source->scheduleLocked();
}

void dispatch_suspend(const dispatch_source_t& source) {
    if (!source) return;
    std::lock_guard lock(source->mutex);
    if (source->suspended++ == 0) source->unscheduleLocked();
}

void dispatch_source_cancel(const dispatch_source_t& source) {
    if (!source) return;
    bool post;
    {
        std::lock_guard lock(source->mutex);
        if (source->cancelled) return;
        source->cancelled = true;
        source->unscheduleLocked();
        // If an event is already queued, its delivery ends in finishCancel. Posting here only when
        // there is none keeps the cancel handler behind the last event handler.
        post = !source->eventQueued;
    }
    if (post) dispatch_async(source->queue, [source] { source->finishCancel(); });
}

long dispatch_source_testcancel(const dispatch_source_t& source) {
    if (!source) return 0;
    std::lock_guard lock(source->mutex);
    return source->cancelled ? 1 : 0;
}

unsigned long dispatch_source_get_data(const dispatch_source_t& source) {
    if (!source) return 0;
    std::lock_guard lock(source->mutex);
    // The count from the latest delivery; it keeps that value after the handler returns, until
    // another delivery replaces it.
    return source->data;
}
