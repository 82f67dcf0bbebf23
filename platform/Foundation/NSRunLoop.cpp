/*
 * Runs the main thread's work: posted blocks, blocks due at a time, handlers of ready file
 * descriptors, and observers called before a wait. Posting, scheduling, rescheduling and stopping
 * change the shared state under one mutex and raise its generation, then wake whichever wait is in
 * progress: a condition variable, a poll or a host loop. A pass takes one item at a time under the
 * lock and runs it with the lock released, so blocks may call back into the loop. Items kept off
 * the main thread run on a helper thread, except on the manual clock, where the main thread runs
 * both kinds in one order. Descriptor sources have their own mutex, and delayed performs are built
 * on top of scheduled blocks.
 */
#include "Foundation/NSRunLoop.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoopDiagnostics.h"
#include "Foundation/NSRunLoopSources.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

namespace {
// Due time of an item that is held until cancelled. Clamped deadlines stop at kNeverDue - 1, so
// advancing the manual clock never reaches such an item.
constexpr int64_t kNeverDue = INT64_MAX;

// Takes the uptime as the steady clock's own count, so on the real clock the two must share an
// epoch.
std::chrono::steady_clock::time_point steadyTime(int64_t uptime) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(uptime));
}

// The descriptor sources, kept beside the one main run loop.
struct DescriptorSources {
    struct Source {
        int fd;
        short events;
        std::shared_ptr<std::function<void(short)>> handler;  // kept alive while it runs
    };
    // Guards the map, the ids and the watcher's fields. It is released before a handler or the
    // host's wake-up is called; `any` and `polling` are atomic so the run loop can read them
    // without it.
    std::mutex mutex;
    std::map<NSRunLoopSourceID, Source> sources;
    // Starts at 1 because 0 is the answer for a refused registration.
    NSRunLoopSourceID nextSource = 1;
    std::atomic<bool> any{false};
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // written by wake() while the main thread polls
    std::atomic<bool> polling{false};                      // set under the run loop's lock
    uint64_t served = 0;                                   // checks made by the main thread
    // The host loop's watcher.
    std::condition_variable watcherWake;
    int watchFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // ends the watcher's poll when the sources change
    bool watcherStarted = false;
    std::function<void()> hostWakeUp;
    // The value of `served` when the host was last woken. While the two are equal the main thread
    // has not checked since, and the watcher holds back; UINT64_MAX means no wake-up is
    // outstanding.
    uint64_t servedAtWake = UINT64_MAX;

    static DescriptorSources& shared() {
        static auto* made = new DescriptorSources();  // never destroyed, as the run loop
        return *made;
    }
    // Adds one to the eventfd's counter. Several signals before a drain merge into one readable
    // state, so none needs to be counted.
    static void signal(int fd) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(fd, &one, sizeof one);
    }
    // One read resets the counter to zero however many signals it holds; as the descriptor does
    // not block, reading an empty one returns at once.
    static void drain(int fd) {
        uint64_t count;
        [[maybe_unused]] auto got = ::read(fd, &count, sizeof count);
    }
    // Under the lock: the poll list, `first` leading, and the sources' ids in the same order.
    void pollList(int first, std::vector<pollfd>& fds, std::vector<NSRunLoopSourceID>& ids) const {
        // The leading entry shifts the rest by one: ids[i] belongs to fds[i + 1].
        fds.push_back({first, POLLIN, 0});
        for (const auto& [id, source] : sources) {
            fds.push_back({source.fd, source.events, 0});
            ids.push_back(id);
        }
    }
    // Under the lock.
    void changed() {
        any = !sources.empty();
        // A wake-up for sources that all went away before the main thread checked them is owed nothing:
        // the next sources must wake the host again.
        if (sources.empty()) servedAtWake = UINT64_MAX;
        if (!watcherStarted) return;
        // The watcher polls a copy of the list made earlier; ending that poll makes it build a new
        // one.
        signal(watchFd);
        watcherWake.notify_all();
    }

    // The watcher thread is started with the first non-empty handler and is never ended: an empty
    // handler just leaves it parked in its wait. The closing changed() makes a running watcher
    // look at the new handler.
    void setHostWakeUp(std::function<void()> handler) {
        std::lock_guard lock(mutex);
        hostWakeUp = std::move(handler);
        servedAtWake = UINT64_MAX;  // a new host has not been woken yet
        if (hostWakeUp && !watcherStarted) {
            watcherStarted = true;
            std::thread([this] {
                pthread_setname_np(pthread_self(), "nimbrava.sources");
                watch();
            }).detach();
        }
        changed();
    }

    // Wakes the host when a source is ready, then waits for the main thread to check them before polling again.
    void watch() {
        std::unique_lock lock(mutex);
        std::vector<pollfd> fds;
        std::vector<NSRunLoopSourceID> ids;
        for (;;) {
            // The last condition keeps the thread from spinning: a ready descriptor stays ready
            // until its handler reads it, so polling again before the main thread has checked
            // would return at once, over and over.
            watcherWake.wait(lock, [&] { return hostWakeUp && !sources.empty() && served != servedAtWake; });
            fds.clear();
            ids.clear();
            pollList(watchFd, fds, ids);
            // Polling without the lock lets other threads change the sources meanwhile; changed()
            // then signals watchFd.
            lock.unlock();
            ::poll(fds.data(), fds.size(), -1);
            if (fds[0].revents) drain(watchFd);
            lock.lock();
            bool ready = std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents != 0; });
            // Either just the list changed or the host was removed during the poll; both go back
            // to the wait and a fresh list.
            if (!ready || !hostWakeUp) continue;
            // Recorded before the host is called, so a check made during the handler already
            // answers it. With `served` at 7 the watcher now waits until service() makes it 8.
            servedAtWake = served;
            // A copy, since another thread may replace the handler once the lock is released.
            auto handler = hostWakeUp;
            lock.unlock();
            handler();
            lock.lock();
        }
    }

    // Main thread: polls for up to the timeout (negative: no limit; for a wait the caller set `polling`)
    // and calls the handlers of the ready sources.
    void service(int64_t timeoutNanoseconds) {
        std::vector<pollfd> fds;
        std::vector<NSRunLoopSourceID> ids;
        {
            std::lock_guard lock(mutex);
            pollList(wakeFd, fds, ids);
            // Counted before the poll, which releases a watcher waiting for this check.
            ++served;
            if (watcherStarted) watcherWake.notify_all();
        }
        // A zero span checks without waiting. A positive timeout is split, so 1500000000 becomes 1
        // s and 500000000 ns; a negative one passes a null pointer instead.
        timespec span{};
        if (timeoutNanoseconds > 0) {
            span.tv_sec = time_t(timeoutNanoseconds / 1000000000);
            span.tv_nsec = long(timeoutNanoseconds % 1000000000);
        }
        ::ppoll(fds.data(), fds.size(), timeoutNanoseconds < 0 ? nullptr : &span, nullptr);
        // From here a wake() no longer signals. A signal that came after the poll returned may
        // stay in the counter, and its one effect is that a later poll returns early.
        polling = false;
        if (fds[0].revents) drain(wakeFd);
        for (size_t i = 0; i < ids.size(); ++i) {
            const short events = fds[i + 1].revents;
            if (!events) continue;
            std::shared_ptr<std::function<void(short)>> handler;
            {
                // Held for the lookup alone. The handler runs unlocked so it may add, change or
                // remove sources, its own included; the copied pointer keeps the function alive if
                // it does.
                std::lock_guard lock(mutex);
                auto found = sources.find(ids[i]);
                // Gone, or moved to another descriptor, by an earlier handler of this round.
                if (found == sources.end() || found->second.fd != fds[i + 1].fd) continue;
                handler = found->second.handler;
            }
            (*handler)(events);
        }
    }
};

// A pass's check of the sources, without waiting.
void checkSources() {
    auto& sources = DescriptorSources::shared();
    // The flag is read without the lock, so a loop with no sources makes no system call here.
    // Handlers run on the main thread, hence the second test.
    if (sources.any && NSThread::isMainThread()) sources.service(0);
}

// Main thread, the run loop's lock held: waits until its generation leaves `seen` or the steady-clock time
// `until` (kNeverDue: no limit), polling the descriptor sources meanwhile when there are any.
template <class State>
void waitForChange(State& state, std::unique_lock<std::mutex>& lock, int64_t until, uint64_t seen) {
    auto changed = [&] { return state.generation != seen; };
    auto& sources = DescriptorSources::shared();
    if (!sources.any) {
        // Matches both kNeverDue and the clamped deadline one below it; either waits for a change
        // alone.
        if (until >= kNeverDue - 1)
            state.wake.wait(lock, changed);
        else
            state.wake.wait_until(lock, steadyTime(until), changed);
        return;
    }
    if (changed()) return;
    // A poster that gets the lock next raises the generation and then sees the flag in wake(). Its
    // signal counts even if the poll has not begun, because the eventfd stays readable until
    // drained.
    sources.polling = true;  // under the lock: a post after this point signals the poll
    lock.unlock();
    int64_t timeout = -1;
    // Turns the deadline into the time left. A deadline already past gives 0, a check without
    // waiting, and not a negative value, which would mean no limit.
    if (until < kNeverDue - 1)
        timeout = std::max<int64_t>(
            until - std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1), 0);
    // Polls once and may come back with the generation unchanged, so callers must loop and look at
    // their state again.
    sources.service(timeout);
    lock.lock();
}

}  // namespace

// Gives 0 for a negative descriptor or an empty handler. Just the descriptor's number is stored:
// nothing here duplicates or closes it.
NSRunLoopSourceID NSRunLoopAddDescriptorSource(int fd, short events, std::function<void(short)> handler) {
    if (fd < 0 || !handler) return 0;
    auto& s = DescriptorSources::shared();
    std::lock_guard lock(s.mutex);
    NSRunLoopSourceID id = s.nextSource++;
    s.sources[id] = {fd, events, std::make_shared<std::function<void(short)>>(std::move(handler))};
    s.changed();
    return id;
}

// An unknown id is ignored, and an unchanged mask returns early so the watcher's poll is not
// interrupted for nothing.
void NSRunLoopSetDescriptorSourceEvents(NSRunLoopSourceID source, short events) {
    auto& s = DescriptorSources::shared();
    std::lock_guard lock(s.mutex);
    auto found = s.sources.find(source);
    if (found == s.sources.end() || found->second.events == events) return;
    found->second.events = events;
    s.changed();
}

void NSRunLoopRemoveDescriptorSource(NSRunLoopSourceID source) {
    // Declared before the lock guard, so it is destroyed after the guard has unlocked. Releasing
    // the handler may destroy captured objects whose destructors call back into these functions.
    std::shared_ptr<std::function<void(short)>> dropped;  // released outside the lock
    auto& s = DescriptorSources::shared();
    std::lock_guard lock(s.mutex);
    auto found = s.sources.find(source);
    if (found == s.sources.end()) return;
    dropped = std::move(found->second.handler);
    s.sources.erase(found);
    s.changed();
}

namespace {
}  // namespace

// Everything the loop shares between threads, guarded by `mutex`. A scheduled item has one entry
// in an agenda and one in `index`, and both must change under the same lock, or cancelling would
// look up a key that is gone.
struct NSRunLoop::State {
    using Key = std::pair<int64_t, uint64_t>;  // due time, order of scheduling
    struct Entry {
        TaskID task;
        std::function<void()> block;
    };
    using Agenda = std::map<Key, Entry>;
    // Where a task sits, so cancelling and rescheduling go from its id straight to its agenda
    // entry without a scan.
    struct Location {
        Key key;
        bool main;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;        // the main thread's waits
    std::condition_variable helperWake;  // the hand-off thread's waits
    std::deque<std::function<void()>> posted;
    Agenda mainAgenda;
    Agenda handoffAgenda;
    std::unordered_map<TaskID, Location> index;
    std::unordered_map<TaskID, std::vector<void*>> origins;  // while recording: who scheduled each item
    // Half of every key: items due at the same time stay distinct and run in scheduling order. It
    // also serves runDue() as a cut-off between old and new items.
    uint64_t nextSeq = 1;
    TaskID nextTask = 1;
    uint64_t generation = 0;  // changes whenever a wait may have to end sooner
    bool stopRequested = false;
    bool helperStarted = false;
    std::function<void()> wakeUpHandler;
    std::atomic<bool> hasWakeUpHandler{false};  // spares a post the second lock while no host loop listens
    // Shared pointers let a round go on calling an observer that removes itself while it runs.
    std::vector<std::pair<ObserverID, std::shared_ptr<std::function<void()>>>> observers;
    ObserverID nextObserver = 1;

    Agenda& agenda(bool main) { return main ? mainAgenda : handoffAgenda; }

    // The next item a pass on the main thread may run: due by `limit` and scheduled before `before`.
    // On the manual clock the main thread also runs the hand-offs, so both agendas merge by key.
    Agenda* next(int64_t limit, uint64_t before, Agenda::iterator& best) {
        Agenda* from = nullptr;
        auto consider = [&](Agenda& a) {
            // Skips items past the cut-off instead of stopping, since one scheduled later may be
            // due earlier. With limit 30 and before 5, the keys (10, 7) and (20, 3) yield (20, 3).
            // Keys are sorted, so the first that fits is this agenda's earliest.
            for (auto it = a.begin(); it != a.end() && it->first.first <= limit; ++it) {
                if (it->first.second >= before) continue;
                if (!from || it->first < best->first) {
                    best = it;
                    from = &a;
                }
                return;
            }
        };
        consider(mainAgenda);
        // On the real clock the helper thread runs these itself, so they must not be offered here
        // as well.
        if (NSClock::isManual()) consider(handoffAgenda);
        return from;
    }

    // Takes an item out of its agenda; the caller runs and releases the block outside the lock.
    std::function<void()> take(Agenda& a, Agenda::iterator it) {
        // Moved out before the entry is erased, so that erasing destroys an empty function and the
        // captures live on in the caller's hands.
        auto block = std::move(it->second.block);
        index.erase(it->second.task);
        if (!origins.empty()) origins.erase(it->second.task);
        a.erase(it);
        return block;
    }

    // Runs the hand-offs on their own thread, one at a time. It reads the front of the agenda
    // again after every wake-up, so early wake-ups and newly scheduled earlier items need no
    // special handling. On the manual clock it just sleeps.
    void helperLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (NSClock::isManual() || handoffAgenda.empty()) {
                helperWake.wait(lock);
                continue;
            }
            auto it = handoffAgenda.begin();
            int64_t due = it->first.first;
            if (due <= NSClock::uptimeNanoseconds()) {
                auto block = take(handoffAgenda, it);
                // The mutex is not recursive: a block that schedules or cancels would deadlock if
                // it ran under the lock.
                lock.unlock();
                block();
                block = nullptr;  // released outside the lock: it may hold objects that schedule
                lock.lock();
            } else if (due == kNeverDue) {
                // Held items sort last, so with one in front there is no due time left to wait
                // for.
                helperWake.wait(lock);
            } else {
                helperWake.wait_until(lock, steadyTime(due));
            }
        }
    }
};

NSRunLoop::NSRunLoop() : _state(std::make_unique<State>()) {}
NSRunLoop::~NSRunLoop() = default;

std::shared_ptr<NSRunLoop> NSRunLoop::mainRunLoop() {
    // Never destroyed: worker threads may still post to it while the process exits.
    static auto* loop = new std::shared_ptr<NSRunLoop>(NSNew<NSRunLoop>());
    return *loop;
}

// The mode plays no part; the timer puts itself on the loop, and a null timer is ignored.
void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer, const NSRunLoopMode&) {
    if (timer) timer->scheduleOn(*this);
}

// Must be called without the state's lock, which it may take itself, and after the change it
// announces. The host's handler runs on the calling thread.
void NSRunLoop::wake() {
    std::function<void()> handler;
    if (_state->hasWakeUpHandler) {
        std::lock_guard lock(_state->mutex);
        // Copied under the lock and called after it, so the handler may use the loop or be
        // replaced meanwhile.
        handler = _state->wakeUpHandler;
    }
    _state->wake.notify_all();
    if (auto& sources = DescriptorSources::shared(); sources.polling) DescriptorSources::signal(sources.wakeFd);
    if (handler) handler();
}

void NSRunLoop::performBlock(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(_state->mutex);
        _state->posted.push_back(std::move(block));
        // Raised under the same lock as the push, so a waiting thread either sees the new value
        // before it sleeps or is woken afterwards.
        ++_state->generation;
    }
    wake();
}

namespace {
std::atomic<bool> recordingOrigins{false};
}  // namespace

// Files a block under an absolute uptime in nanoseconds and returns its id, or 0 for an empty
// block. One whose time has passed is run by a later pass like any due item.
NSRunLoop::TaskID NSRunLoop::scheduleBlock(int64_t due, std::function<void()> block, bool onMainThread) {
    if (!block) return 0;
    TaskID task;
    bool earliest;
    std::vector<void*> origin;
    if (recordingOrigins.load(std::memory_order_relaxed)) {
        origin.resize(24);
        // Cuts the list to the frames found: a stack 9 deep leaves 9 of the 24 slots. The stack is
        // walked before the lock is taken, so other threads do not wait for it.
        origin.resize(size_t(::backtrace(origin.data(), int(origin.size()))));
    }
    {
        std::lock_guard lock(_state->mutex);
        task = _state->nextTask++;
        if (!origin.empty()) _state->origins[task] = std::move(origin);
        State::Key key{due, _state->nextSeq++};
        auto& agenda = _state->agenda(onMainThread);
        auto it = agenda.emplace(key, State::Entry{task, std::move(block)}).first;
        // Just a new front item can shorten a wait. With the front due at 100, one due at 150
        // needs no wake-up, because the loop wakes at 100 and looks again.
        earliest = it == agenda.begin();
        _state->index[task] = {key, onMainThread};
        ++_state->generation;
        // Started with the first hand-off; testing the flag under the lock keeps a second thread
        // from being started.
        if (!onMainThread && !_state->helperStarted) {
            _state->helperStarted = true;
            // The detached thread holds a bare pointer, so the state must outlive it; the main run
            // loop does, as it is never destroyed.
            std::thread([state = _state.get()] {
                pthread_setname_np(pthread_self(), "nimbrava.timer");
                state->helperLoop();
            }).detach();
        }
    }
    if (!onMainThread) _state->helperWake.notify_all();
    // On the manual clock the main thread also runs the hand-offs.
    if (earliest && (onMainThread || NSClock::isManual())) wake();
    return task;
}

NSRunLoop::TaskID NSRunLoop::scheduleBlockAfterDelay(NSTimeInterval seconds, std::function<void()> block) {
    // A negative delay, or one that is not a number, counts as 0.
    int64_t delay = NSClock::nanosecondsFromSeconds(seconds > 0 ? seconds : 0);
    int64_t now = NSClock::uptimeNanoseconds();
    // Compares before adding, so the sum cannot overflow; a delay too long to represent leaves the
    // block held until cancelled.
    return scheduleBlock(delay > kNeverDue - now ? kNeverDue : now + delay, std::move(block));
}

// False for an id that is unknown, cancelled or already taken to run, so a block cancelling itself
// gets false. The generation stays as it is: a wait set for the dropped item merely ends early and
// finds nothing.
bool NSRunLoop::cancelScheduledBlock(TaskID task) {
    std::function<void()> dropped;  // released outside the lock
    {
        std::lock_guard lock(_state->mutex);
        auto found = _state->index.find(task);
        if (found == _state->index.end()) return false;
        auto& agenda = _state->agenda(found->second.main);
        dropped = _state->take(agenda, agenda.find(found->second.key));
    }
    return true;
}

bool NSRunLoop::rescheduleBlock(TaskID task, int64_t due) {
    bool earliest, main;
    {
        std::lock_guard lock(_state->mutex);
        auto found = _state->index.find(task);
        if (found == _state->index.end()) return false;
        main = found->second.main;
        auto& agenda = _state->agenda(main);
        // Moves the map node itself, so the block is neither copied nor released, and the task
        // keeps its id.
        auto node = agenda.extract(found->second.key);
        // The fresh number also puts the item past the cut-off of a runDue() pass in progress,
        // which then leaves it for the next one.
        node.key() = {due, _state->nextSeq++};  // among ties, as if scheduled now
        found->second.key = node.key();
        auto it = agenda.insert(std::move(node)).position;
        earliest = it == agenda.begin();
        ++_state->generation;
    }
    if (!main)
        _state->helperWake.notify_all();
    else if (earliest)
        wake();
    return true;
}

// Takes the oldest posted block and runs it unlocked; blocks it posts go to the back of the queue.
bool NSRunLoop::runOnePosted() {
    std::function<void()> block;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->posted.empty()) return false;
        block = std::move(_state->posted.front());
        _state->posted.pop_front();
    }
    block();
    return true;
}

// Runs the earliest item due by `limit` and scheduled before the cut-off `before`; false when
// there is none. With `moveClock` the manual clock is first set to the item's due time.
bool NSRunLoop::runOneDue(int64_t limit, bool moveClock, uint64_t before) {
    std::function<void()> block;
    int64_t due;
    {
        std::lock_guard lock(_state->mutex);
        State::Agenda::iterator it;
        State::Agenda* from = _state->next(limit, before, it);
        if (!from) return false;
        due = it->first.first;
        block = _state->take(*from, it);
    }
    // The clock moves forward only. With the clock at 5 s and an advance to 10 s, an item due at 8
    // s reads 8 s while it runs; an overdue one runs at the present time.
    if (moveClock && due > NSClock::uptimeNanoseconds()) {
        NSClock::setManualUptimeNanoseconds(due);
        NSDispatchInternal::manualClockDidMove();
    }
    block();
    return true;
}

// Used after the observers to see whether they made work. Hand-offs count just on the manual
// clock, as in next().
bool NSRunLoop::hasWorkDue(int64_t limit) const {
    std::lock_guard lock(_state->mutex);
    State::Agenda::iterator it;
    return !_state->posted.empty() || _state->next(limit, UINT64_MAX, it) != nullptr;
}

// Calls a copy of the list with the lock released, so observers may add or remove others. One
// removed earlier in the round is skipped, and one added waits for the next round. The result says
// whether there were any to call.
bool NSRunLoop::notifyBeforeWaiting() {
    decltype(_state->observers) observers;
    {
        std::lock_guard lock(_state->mutex);
        observers = _state->observers;
    }
    for (auto& [id, observer] : observers) {
        bool registered;
        {
            std::lock_guard lock(_state->mutex);
            registered = std::any_of(_state->observers.begin(), _state->observers.end(),
                                     [&](const auto& o) { return o.first == id; });
        }
        if (registered) (*observer)();
    }
    return !observers.empty();
}

NSUInteger NSRunLoop::runUntilIdle() {
    if (!NSThread::isMainThread()) return 0;
    checkSources();
    NSUInteger count = 0;
    for (;;) {
        int64_t now = NSClock::uptimeNanoseconds();
        // Due items get their turn when no posted block is left, and the time is read again after
        // each. A block that keeps posting itself therefore keeps this from returning.
        if (runOnePosted() || runOneDue(now, false)) {
            ++count;
            continue;
        }
        // Observers may have posted or scheduled something; that is run too before the loop counts
        // as idle.
        if (notifyBeforeWaiting() && hasWorkDue(now)) continue;
        return count;
    }
}

NSUInteger NSRunLoop::advance(NSTimeInterval seconds) {
    // A negative step becomes 0, which still runs whatever is due now.
    int64_t delta = std::max<int64_t>(NSClock::nanosecondsFromSeconds(seconds), 0);
    int64_t now = NSClock::uptimeNanoseconds();
    return advanceToNanoseconds(delta > kNeverDue - 1 - now ? kNeverDue - 1 : now + delta);
}

NSUInteger NSRunLoop::advanceTo(NSTimeInterval uptime) {
    int64_t target = NSClock::nanosecondsFromSeconds(uptime);
    return advanceToNanoseconds(target == kNeverDue ? kNeverDue - 1 : target);
}

NSUInteger NSRunLoop::advanceToNanoseconds(int64_t target) {
    if (!NSClock::isManual() || !NSThread::isMainThread()) return 0;
    NSUInteger count = 0;
    for (;;) {
        // Everything due at the current time first, then the observers, then the clock moves on.
        count += runUntilIdle();
        // Steps the clock one item at a time, so blocks scheduled along the way run too if they
        // fall within the target. A block that schedules itself again 1 s later runs three times
        // in an advance of 3 s.
        if (!runOneDue(target, true)) break;
        ++count;
    }
    // Covers the stretch after the last item: with that one at 8 s and a target of 10 s, the clock
    // still ends at 10 s.
    if (target > NSClock::uptimeNanoseconds()) {
        NSClock::setManualUptimeNanoseconds(target);
        NSDispatchInternal::manualClockDidMove();
    }
    return count;
}

// Reads and clears the request, so a stop made before a run ends that run at once and does not
// affect the following one.
bool NSRunLoop::consumeStop() {
    std::lock_guard lock(_state->mutex);
    bool stopped = _state->stopRequested;
    _state->stopRequested = false;
    return stopped;
}

void NSRunLoop::run() {
    if (!NSThread::isMainThread() || consumeStop()) return;
    // On the real clock, running without end is running to a deadline that is never reached.
    if (!NSClock::isManual()) return runUntilUptime(kNeverDue);
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(_state->mutex);
        if (_state->stopRequested) {
            _state->stopRequested = false;
            return;
        }
        // Something may have been posted between runUntilIdle() and this lock. The wait below
        // counts from the present generation, so it would sleep through that post.
        if (!_state->posted.empty()) continue;
        // Manual time does not pass by itself, so due times set no limit here; just a change of
        // state ends the wait.
        waitForChange(*_state, lock, kNeverDue, _state->generation);
    }
}

void NSRunLoop::runUntilDate(const NSDate& limit) {
    if (!NSThread::isMainThread() || consumeStop()) return;
    // The date becomes a span from now and then an uptime deadline. A date in the past gives 0,
    // which still makes one pass.
    int64_t delta = std::max<int64_t>(NSClock::nanosecondsFromSeconds(limit.timeIntervalSinceNow()), 0);
    int64_t now = NSClock::uptimeNanoseconds();
    int64_t deadline = delta > kNeverDue - 1 - now ? kNeverDue - 1 : now + delta;
    if (NSClock::isManual())
        advanceToNanoseconds(deadline);
    else
        runUntilUptime(deadline);
}

void NSRunLoop::runUntilUptime(int64_t deadline) {
    for (;;) {
        // Comes before the deadline test, so even an expired deadline gets one pass.
        runDue();
        std::unique_lock lock(_state->mutex);
        if (_state->stopRequested) {
            _state->stopRequested = false;
            return;
        }
        int64_t now = NSClock::uptimeNanoseconds();
        if (now >= deadline) return;
        if (!_state->posted.empty()) continue;
        int64_t until = deadline;
        // Sleeps until the deadline or the first main-thread item, whichever is earlier; the
        // helper thread keeps its own time.
        if (!_state->mainAgenda.empty()) until = std::min(until, _state->mainAgenda.begin()->first.first);
        if (until <= now) continue;
        waitForChange(*_state, lock, until, _state->generation);
    }
}

// May be called from any thread. The flag is looked at between passes, so blocks of the pass under
// way still run.
void NSRunLoop::stop() {
    {
        std::lock_guard lock(_state->mutex);
        _state->stopRequested = true;
        ++_state->generation;
    }
    wake();
}

// In seconds of uptime: the present time when a block is posted, nothing when there is no item or
// just held ones. An item due at 1500000000 gives 1.5.
std::optional<NSTimeInterval> NSRunLoop::nextDueTime() const {
    std::lock_guard lock(_state->mutex);
    if (!_state->posted.empty()) return NSClock::uptime();
    int64_t due = kNeverDue;
    if (!_state->mainAgenda.empty()) due = _state->mainAgenda.begin()->first.first;
    if (NSClock::isManual() && !_state->handoffAgenda.empty())
        due = std::min(due, _state->handoffAgenda.begin()->first.first);
    if (due == kNeverDue) return std::nullopt;
    return double(due) / 1e9;
}

// Makes one bounded pass. The counts are taken first, so work made by handlers and blocks during
// the pass waits for the next, and a block that keeps rescheduling itself without delay cannot
// hold the loop. With two blocks posted and the first posting a third, two run and the third
// stays.
NSUInteger NSRunLoop::runDue() {
    if (!NSThread::isMainThread()) return 0;
    size_t posted;
    uint64_t before;
    {
        std::lock_guard lock(_state->mutex);
        posted = _state->posted.size();
        before = _state->nextSeq;
    }
    checkSources();
    int64_t now = NSClock::uptimeNanoseconds();
    NSUInteger count = 0;
    for (; posted > 0 && runOnePosted(); --posted) ++count;
    while (runOneDue(now, false, before)) ++count;
    notifyBeforeWaiting();
    return count;
}

// Makes passes and tests the condition after each one, until it holds or the limit is reached. Off
// the main thread it tests once, without waiting.
bool NSRunLoop::runUntil(const std::function<bool()>& condition, NSTimeInterval realTimeLimit) {
    if (!NSThread::isMainThread()) return condition();
    // The limit is real time even on the manual clock. It is capped at 1e9 seconds, or 1e18 ns, so
    // adding it to the clock stays within 64 bits, whose limit is about 9.2e18.
    auto end = std::chrono::steady_clock::now() +
               std::chrono::nanoseconds(NSClock::nanosecondsFromSeconds(std::min(realTimeLimit, 1e9)));
    for (;;) {
        if (NSClock::isManual())
            runUntilIdle();
        else
            runDue();
        if (condition()) return true;
        std::unique_lock lock(_state->mutex);
        if (!_state->posted.empty()) continue;
        auto until = end;
        // Manual due times cannot be compared with the steady clock, so there just a change or the
        // limit ends the wait.
        if (!NSClock::isManual() && !_state->mainAgenda.empty())
            until = std::min(until, steadyTime(_state->mainAgenda.begin()->first.first));
        waitForChange(*_state, lock, until.time_since_epoch() / std::chrono::nanoseconds(1), _state->generation);
        if (std::chrono::steady_clock::now() >= end) {
            // runUntilIdle() takes the lock itself. This last pass lets work that arrived right at
            // the limit still fulfil the condition.
            lock.unlock();
            runUntilIdle();
            return condition();
        }
    }
}

NSRunLoop::ObserverID NSRunLoop::addBeforeWaitingObserver(std::function<void()> observer) {
    if (!observer) return 0;
    std::lock_guard lock(_state->mutex);
    ObserverID id = _state->nextObserver++;
    _state->observers.emplace_back(id, std::make_shared<std::function<void()>>(std::move(observer)));
    return id;
}

void NSRunLoop::removeBeforeWaitingObserver(ObserverID observer) {
    std::shared_ptr<std::function<void()>> dropped;  // released outside the lock
    std::lock_guard lock(_state->mutex);
    for (auto it = _state->observers.begin(); it != _state->observers.end(); ++it) {
        if (it->first != observer) continue;
        dropped = std::move(it->second);
        _state->observers.erase(it);
        return;
    }
}

// An empty handler clears it. The handler is called by posting threads through wake() and by the
// watcher thread, so it must work from any thread. The sources are told first, before this lock is
// taken, so the two mutexes are not nested.
void NSRunLoop::setWakeUpHandler(std::function<void()> handler) {
    DescriptorSources::shared().setHostWakeUp(handler);
    std::lock_guard lock(_state->mutex);
    _state->hasWakeUpHandler = bool(handler);
    _state->wakeUpHandler = std::move(handler);
}

// `index` covers both agendas, held items included; descriptor sources are not counted.
NSUInteger NSRunLoop::pendingCount() const {
    std::lock_guard lock(_state->mutex);
    return _state->posted.size() + _state->index.size();
}

// Affects items scheduled from now on; those already waiting are listed without frames.
void NSRunLoopRecordOrigins(bool on) { recordingOrigins = on; }

namespace {
std::string functionAt(void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_sname) {
        // A function the binary does not export: its file and offset, for addr2line.
        char text[256];
        const char* file = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
        // Subtracting the load address gives an offset that is the same in every run, such as
        // "app+0x1a2b". Without a file the bare address is printed.
        if (info.dli_fname)
            std::snprintf(text, sizeof text, "%s+%#lx", file ? file + 1 : info.dli_fname,
                          static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
        else
            std::snprintf(text, sizeof text, "%p", address);
        return text;
    }
    int status = 0;
    char* readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    // A plain C name does not demangle and is used as it is; freeing the null result is harmless.
    std::string name = status == 0 && readable ? readable : info.dli_sname;
    std::free(readable);
    // 157 characters and three dots make 160.
    return name.size() > 160 ? name.substr(0, 157) + "..." : name;
}
}  // namespace

std::string NSRunLoopDescribePending() {
    auto loop = NSRunLoop::mainRunLoop();
    return loop->describePending();
}

std::string NSRunLoop::describePending() const {
    std::vector<std::pair<State::Key, std::vector<void*>>> items;
    size_t posted = 0;
    {
        std::lock_guard lock(_state->mutex);
        posted = _state->posted.size();
        for (const auto& [task, location] : _state->index) {
            auto origin = _state->origins.find(task);
            items.emplace_back(location.key, origin == _state->origins.end() ? std::vector<void*>() : origin->second);
        }
    }
    // The index has no order; sorting by key lists the items in the order they would run.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int64_t now = NSClock::uptimeNanoseconds();
    std::string text = std::to_string(posted) + " posted block(s), " + std::to_string(items.size()) + " scheduled item(s)";
    for (const auto& [key, origin] : items) {
        char due[64];
        if (key.first == kNeverDue)
            std::snprintf(due, sizeof due, "\n- held until cancelled");
        else
            std::snprintf(due, sizeof due, "\n- due in %.3f s", double(key.first - now) / 1e9);
        text += due;
        // The first frames are the scheduling calls themselves.
        for (size_t i = 1, shown = 0; i < origin.size() && shown < 10; ++i) {
            const std::string name = functionAt(origin[i]);
            // A search that may match at position 0 alone is a prefix test. Skipped frames do not
            // count towards the ten shown.
            if (name.rfind("NSRunLoop::schedule", 0) == 0 || name.rfind("std::", 0) == 0) continue;
            text += "\n    " + name;
            ++shown;
        }
    }
    return text;
}

// Delayed performs.

namespace {
// The target is a bare address used for comparing; the scheduled block holds the reference that
// keeps the object alive.
struct PerformRequest {
    const NSObject* target;
    std::string selector;
    PlistValue argument;
};
// Taken before the run loop's own mutex when a perform is filed, so code holding that one must not
// take this.
std::mutex performMutex;
std::map<NSRunLoop::TaskID, PerformRequest>& performRequests() {
    static auto* requests = new std::map<NSRunLoop::TaskID, PerformRequest>();
    return *requests;
}

// Removes the matching requests first and cancels their blocks after unlocking, because dropping a
// block may release the target and run its destructor. A block already taken to run finds its
// request gone and does nothing.
void cancelPerforms(const std::shared_ptr<NSObject>& target, const std::function<bool(const PerformRequest&)>& match) {
    if (!target) return;
    std::vector<NSRunLoop::TaskID> tasks;
    {
        std::lock_guard lock(performMutex);
        auto& requests = performRequests();
        for (auto it = requests.begin(); it != requests.end();) {
            if (it->second.target == target.get() && match(it->second)) {
                tasks.push_back(it->first);
                it = requests.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto task : tasks) NSRunLoop::mainRunLoop()->cancelScheduledBlock(task);
}
}  // namespace

void NSPerformSelectorAfterDelay(std::shared_ptr<NSObject> target, std::string selector, std::function<void()> action,
                                 NSTimeInterval delay) {
    // Filed with an empty argument, which a cancel by selector and argument has to equal.
    NSPerformSelectorAfterDelay(std::move(target), std::move(selector), PlistValue(), std::move(action), delay);
}

void NSPerformSelectorAfterDelay(std::shared_ptr<NSObject> target, std::string selector, PlistValue argument,
                                 std::function<void()> action, NSTimeInterval delay) {
    if (!target || !action) return;
    // Shared because the block is built before its id is known; it reads the id later, under
    // performMutex.
    auto id = std::make_shared<NSRunLoop::TaskID>(0);
    // Read before the block below takes the target over by move.
    const NSObject* address = target.get();
    // Held while scheduling, so the block cannot look for its request before it is filed.
    std::lock_guard lock(performMutex);
    *id = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(delay, [id, target = std::move(target), action = std::move(action)] {
        {
            std::lock_guard lock(performMutex);
            // Erasing also claims the request: under the mutex either this block or a cancel gets
            // it, not both.
            if (performRequests().erase(*id) == 0) return;  // cancelled meanwhile
        }
        // Runs with the mutex released, so the action may file or cancel performs itself.
        action();
    });
    performRequests()[*id] = PerformRequest{address, std::move(selector), std::move(argument)};
}

void NSCancelPreviousPerformRequests(const std::shared_ptr<NSObject>& target) {
    cancelPerforms(target, [](const PerformRequest&) { return true; });
}

// Selector and argument must both be equal; performs of the same selector with another argument
// stay scheduled.
void NSCancelPreviousPerformRequests(const std::shared_ptr<NSObject>& target, const std::string& selector,
                                     const PlistValue& argument) {
    cancelPerforms(target, [&](const PerformRequest& request) {
        return request.selector == selector && request.argument == argument;
    });
}
