/*
 * Keeps a timer's next fire as an uptime in nanoseconds and as a block queued on the main run
 * loop. Adding the timer to a loop queues a block that carries the current arming count; when the
 * block runs, scheduledFire checks that count, runs the callback, then ends the timer or arms the
 * next fire. The mutex guards this bookkeeping but is not held during the callback, so the
 * callback can change or invalidate its own timer. Changing the date or invalidating makes blocks
 * already taken off the queue do nothing.
 */
#include "Foundation/NSTimer.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSClock.h"

namespace {
// Handed to the run loop like an ordinary due time, so a paused timer keeps its queued block, and
// with it the loop's hold on the timer.
constexpr int64_t kPausedDue = INT64_MAX;
// A fire date further ahead than this pauses the timer (distantFuture is two thousand years ahead).
constexpr NSTimeInterval kPauseHorizon = 100.0 * 365 * 86400;

// Turns a wall date into an uptime by measuring its distance from now once: a date 5 s ahead at
// uptime 100 s is due at 105 s. A past date is due at once.
int64_t dueFromDate(const NSDate& date) {
    NSTimeInterval delta = date.timeIntervalSince1970() - NSClock::now();
    if (delta > kPauseHorizon) return kPausedDue;
    int64_t now = NSClock::uptimeNanoseconds();
    if (delta <= 0) return now;
    // Wall dates carry about 0.2 us of rounding today; the microsecond keeps "now + 5 s" at 5 s.
    return now + NSClock::nanosecondsFromSeconds(std::round(delta * 1e6) / 1e6);
}

}  // namespace

std::shared_ptr<NSTimer> NSTimer::makeTimer(NSTimeInterval interval, std::shared_ptr<NSObject> target, Block block,
                                            PlistValue userInfo, bool repeats) {
    // Clamped here as well as in initWithFireDate, because the first fire date is computed from it
    // before that call.
    if (interval <= 0) interval = 0.0001;
    auto timer = NSAlloc<NSTimer>();
    timer->initWithFireDate(NSDate::dateWithTimeIntervalSinceNow(interval), interval, std::move(target),
                            std::move(block), std::move(userInfo), repeats);
    // Exactly one interval ahead on the uptime timeline, not through the wall date's rounding.
    std::lock_guard lock(timer->_mutex);
    timer->_due = NSClock::uptimeNanoseconds() + timer->_interval;
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block) {
    auto timer = makeTimer(interval, nullptr, std::move(block), PlistValue(), repeats);
    NSRunLoop::mainRunLoop()->addTimer(timer);
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval,
                                                                 std::shared_ptr<NSObject> target, Block action,
                                                                 PlistValue userInfo, bool repeats) {
    auto timer = makeTimer(interval, std::move(target), std::move(action), std::move(userInfo), repeats);
    NSRunLoop::mainRunLoop()->addTimer(timer);
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block) {
    return makeTimer(interval, nullptr, std::move(block), PlistValue(), repeats);
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, std::shared_ptr<NSObject> target,
                                                        Block action, PlistValue userInfo, bool repeats) {
    return makeTimer(interval, std::move(target), std::move(action), std::move(userInfo), repeats);
}

// Leaves _scheduled, _task and _armings alone, so a block already queued would keep its old due
// time. Call it before the timer goes on a run loop.
void NSTimer::initWithFireDate(const NSDate& date, NSTimeInterval interval, std::shared_ptr<NSObject> target,
                               Block action, PlistValue userInfo, bool repeats) {
    std::lock_guard lock(_mutex);
    if (interval <= 0) interval = 0.0001;
    // At least 1 ns, because scheduledFire divides by _interval when it skips missed fires.
    _interval = std::max<int64_t>(NSClock::nanosecondsFromSeconds(interval), 1);
    _repeats = repeats;
    _target = std::move(target);
    _block = std::move(action);
    _userInfo = std::move(userInfo);
    _fireDate = date;
    _due = dueFromDate(date);
}

NSDate NSTimer::fireDate() const {
    std::lock_guard lock(_mutex);
    return _fireDate;
}

void NSTimer::setFireDate(const NSDate& date) {
    std::lock_guard lock(_mutex);
    _fireDate = date;
    // An invalid timer still records the date but is not armed again.
    if (!_valid) return;
    armLocked(dueFromDate(date));
}

// The caller holds _mutex. Before the timer is on a loop this only records the due time and the
// count, which scheduleOn picks up later.
void NSTimer::armLocked(int64_t due) {
    _due = due;
    // Counted up before the new block captures it, so that block matches and each earlier one is
    // stale.
    ++_armings;
    if (!_scheduled) return;
    auto loop = NSRunLoop::mainRunLoop();
    // 0 when scheduledFire re-arms, since the block now running has already cleared its ID.
    NSRunLoop::TaskID old = _task;
    // A fire block knows its arming: one already taken off the agenda by a pass finds itself stale.
    _task = loop->scheduleBlock(due, [self = self<NSTimer>(), armings = _armings] { self->scheduledFire(armings); });
    if (old) loop->cancelScheduledBlock(old);  // after the new block, which also holds this timer
}

NSTimeInterval NSTimer::timeInterval() const {
    std::lock_guard lock(_mutex);
    return _repeats ? double(_interval) / 1e9 : 0;
}

bool NSTimer::isValid() const {
    std::lock_guard lock(_mutex);
    return _valid;
}

void NSTimer::scheduleOn(NSRunLoop& loop) {
    std::lock_guard lock(_mutex);
    // A second add is ignored, so the timer does not get two queued blocks.
    if (!_valid || _scheduled) return;
    _scheduled = true;
    _task = loop.scheduleBlock(_due, [self = self<NSTimer>(), armings = _armings] { self->scheduledFire(armings); });
}

// Moves the callback and target into the caller's locals instead of destroying them here. Their
// destructors may call back into this timer and would deadlock on the held mutex, so callers
// declare those locals before the lock guard, which is then destroyed first.
void NSTimer::releaseLocked(Block& block, std::shared_ptr<NSObject>& target) {
    if (_firing > 0) return;  // the running callback releases them when it returns
    block = std::move(_block);
    target = std::move(_target);
    // A moved-from std::function has an unspecified state; the null makes the test in runCallback
    // reliable.
    _block = nullptr;
}

void NSTimer::scheduledFire(uint64_t armings) {
    int64_t fired;
    {
        std::lock_guard lock(_mutex);
        if (armings != _armings || !_valid) return;
        _task = 0;
        fired = _due;
    }
    runCallback();
    Block block;
    std::shared_ptr<NSObject> target;  // released after the lock
    std::lock_guard lock(_mutex);
    if (!_valid) return releaseLocked(block, target);
    // Tested before _repeats, so a one-shot timer whose callback set a new date stays valid and
    // fires again.
    if (_armings != armings) return;  // the callback set a new fire date
    if (!_repeats) {
        _valid = false;
        return releaseLocked(block, target);
    }
    int64_t next = fired + _interval;
    int64_t now = NSClock::uptimeNanoseconds();
    // Goes to the first multiple strictly after now. With fired 10, interval 3 and now 17, next is
    // 13, already past, so it becomes 10 + (7 / 3 + 1) * 3 = 19; with now exactly 16 it is 19 as
    // well.
    if (next <= now) next = fired + ((now - fired) / _interval + 1) * _interval;
    // Written directly, since setFireDate would lock the mutex again and derive the due time from
    // the rounded date.
    _fireDate = NSDate::dateWithTimeIntervalSinceNow(double(next - now) / 1e9);
    armLocked(next);
}

void NSTimer::runCallback() {
    auto keep = self<NSTimer>();
    {
        std::lock_guard lock(_mutex);
        if (!_valid || !_block) return;
        // A count, not a flag, because a callback may call fire() on its own timer. The inner call
        // brings it back to 1, and the release waits for the outer one to reach 0.
        ++_firing;
    }
    _block(*this);  // not released while _firing counts this call
    Block block;
    std::shared_ptr<NSObject> target;
    std::lock_guard lock(_mutex);
    --_firing;
    // Completes the release that invalidate put off while the callback was running.
    if (!_valid) releaseLocked(block, target);
}

// Leaves _due and _armings untouched, so a repeating timer keeps its phase. A one-shot timer ends
// through invalidate, which also cancels its queued block.
void NSTimer::fire() {
    auto keep = self<NSTimer>();
    {
        std::lock_guard lock(_mutex);
        if (!_valid) return;
    }
    runCallback();
    bool repeats;
    {
        std::lock_guard lock(_mutex);
        repeats = _repeats;
    }
    if (!repeats) invalidate();
}

void NSTimer::invalidate() {
    // Gives null instead of throwing when no shared_ptr owns the timer any more.
    auto keep = weak_from_this().lock();
    Block block;
    std::shared_ptr<NSObject> target;
    NSRunLoop::TaskID task;
    {
        std::lock_guard lock(_mutex);
        if (!_valid) return;
        _valid = false;
        task = _task;
        _task = 0;
        releaseLocked(block, target);
    }
    // Outside the lock: dropping the run loop's block may drop the run loop's hold on this timer.
    if (task) NSRunLoop::mainRunLoop()->cancelScheduledBlock(task);
}
