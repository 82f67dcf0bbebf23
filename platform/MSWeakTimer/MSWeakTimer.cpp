/*
 * Runs an action after an interval, once or repeatedly, through a dispatch timer source. The
 * factory creates, fills and schedules the timer; schedule sets the times and the handler before
 * it resumes the source. Source events and fire() both end in timerFired, which checks validity,
 * locks the weak target and uses up a one-shot timer. The mutex guards the tolerance and the
 * invalidated flag, as callers and the queue may be on different threads.
 */
#include "MSWeakTimer/MSWeakTimer.h"

#include <cmath>

std::shared_ptr<MSWeakTimer> MSWeakTimer::scheduledTimerWithTimeInterval(NSTimeInterval timeInterval,
                                                                         std::weak_ptr<NSObject> target,
                                                                         Action selector, PlistValue userInfo,
                                                                         bool repeats, dispatch_queue_t dispatchQueue) {
    auto timer = NSAlloc<MSWeakTimer>();
    timer->initWithTimeInterval(timeInterval, std::move(target), std::move(selector), std::move(userInfo), repeats,
                                std::move(dispatchQueue));
    timer->schedule();
    return timer;
}

void MSWeakTimer::initWithTimeInterval(NSTimeInterval timeInterval, std::weak_ptr<NSObject> target, Action selector,
                                       PlistValue userInfo, bool repeats, dispatch_queue_t dispatchQueue) {
    _timeInterval = timeInterval;
    _target = std::move(target);
    _selector = std::move(selector);
    _userInfo = std::move(userInfo);
    _repeats = repeats;
    _queue = dispatchQueue ? std::move(dispatchQueue) : dispatch_get_main_queue();
    // A new source is suspended, so nothing fires until schedule resumes it.
    _source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, _queue);
}

MSWeakTimer::~MSWeakTimer() {
    if (_source) dispatch_source_cancel(_source);
}

NSTimeInterval MSWeakTimer::tolerance() const {
    std::lock_guard lock(_mutex);
    return _tolerance;
}

void MSWeakTimer::setTolerance(NSTimeInterval tolerance) {
    {
        std::lock_guard lock(_mutex);
        _tolerance = tolerance;
    }
    // Called after the lock is released: resetTimerProperties takes the same mutex, which is not
    // recursive, and would deadlock.
    resetTimerProperties();
}

bool MSWeakTimer::isValid() const {
    std::lock_guard lock(_mutex);
    return !_invalidated;
}

void MSWeakTimer::resetTimerProperties() {
    std::lock_guard lock(_mutex);
    if (_invalidated || !_source) return;
    // Seconds become whole nanoseconds: 0.25 gives 250000000.
    auto interval = static_cast<uint64_t>(std::llround(_timeInterval * 1e9));
    auto leeway = static_cast<uint64_t>(std::llround(_tolerance * 1e9));
    // The start is counted from now, so a new tolerance set halfway through an interval also puts
    // the next fire a full interval away.
    dispatch_source_set_timer(_source, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(interval)), interval,
                              leeway);
}

void MSWeakTimer::schedule() {
    resetTimerProperties();
    // A strong capture would form a cycle of timer, source and handler, and dropping the last
    // outside reference would no longer stop the timer.
    auto weakSelf = NSWeak(this);
    dispatch_source_set_event_handler(_source, [weakSelf] {
        if (auto self = weakSelf.lock()) self->timerFired();
    });
    // Undoes the suspension the source was created with, so schedule may run only once per timer;
    // resuming an active source is an error in libdispatch.
    dispatch_resume(_source);
}

void MSWeakTimer::fire() { timerFired(); }

void MSWeakTimer::invalidate() {
    dispatch_source_t source;
    {
        std::lock_guard lock(_mutex);
        // The flag lets just the first call go on to cancel, and the cancel itself happens outside
        // the lock.
        if (_invalidated) return;
        _invalidated = true;
        source = _source;
    }
    if (source) dispatch_source_cancel(source);
}

void MSWeakTimer::timerFired() {
    // Catches a fire that was already on its way when the timer was invalidated.
    if (!isValid()) return;
    // Held for the call, so an action that drops the timer's last owner cannot pull it away mid-fire.
    auto self = shared_from_this();
    if (auto target = _target.lock()) {
        if (_selector) _selector(*target, *this);
    }
    // Done after the action, so the timer is still valid inside it. A manual fire() uses up a
    // one-shot timer too, and the scheduled fire then does nothing.
    if (!_repeats) invalidate();
}
