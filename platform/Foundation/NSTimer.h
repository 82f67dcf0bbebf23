#pragma once
// A timer on the main run loop. Callbacks run on the main thread; create, change and invalidate
// timers there (the fire bookkeeping is locked, so an invalidate from another thread is safe, but
// the callback may then already be running).
//
// Lifetime: a scheduled timer is held by the run loop until it is invalidated (a non-repeating timer
// invalidates itself after its fire), so a caller's reference is optional. The target form holds its
// target strongly until invalidation, as the platform did: a page that owns a repeating timer aimed
// at itself must invalidate it to be released. During a callback the timer stays alive even when the
// callback invalidates it and drops the last outside reference.
//
// Repeats: the next fire is the last scheduled fire plus the interval; when that is not after now
// (the fire ran late, or its callback moved the clock on), the fires in between are skipped and the
// timer keeps its phase: next = last + k * interval, the first such time after now. There is no burst
// of catch-up fires. On the manual clock every due time is reached exactly, so advancing 10 s over a
// 1 s timer fires it 10 times, at 1, 2, ... 10 s. Intervals count in whole nanoseconds (1/60 s is
// 16666667 ns), so ten 0.1 s fires land on 1.0 s exactly.

#include <functional>
#include <memory>
#include <mutex>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"

class NSTimer : public NSObject {
public:
    using Block = std::function<void(NSTimer& timer)>;

    // Scheduled on the main run loop, first fire one interval from now. An interval of 0 or less is
    // 0.1 ms, as on the platform.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block);
    // The target form: `target` is held until invalidation; `action` gets the timer (for its user info).
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval,
                                                                   std::shared_ptr<NSObject> target, Block action,
                                                                   PlistValue userInfo, bool repeats);
    // Not scheduled: the fire date is set now (one interval ahead) and kept until NSRunLoop::addTimer.
    static std::shared_ptr<NSTimer> timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block);
    static std::shared_ptr<NSTimer> timerWithTimeInterval(NSTimeInterval interval, std::shared_ptr<NSObject> target,
                                                          Block action, PlistValue userInfo, bool repeats);
    void initWithFireDate(const NSDate& date, NSTimeInterval interval, std::shared_ptr<NSObject> target,
                          Block action, PlistValue userInfo, bool repeats);

    // The next fire. Setting it re-arms a valid timer: a past date fires in the next pass (later
    // repeats count from that pass), NSDate::distantFuture() (any date centuries ahead) pauses it until
    // a nearer date is set. Dates are taken to the microsecond.
    NSDate fireDate() const;
    void setFireDate(const NSDate& date);
    // The repeat interval; 0 for a non-repeating timer, as on the platform.
    NSTimeInterval timeInterval() const;
    // Stored only: fires are exact.
    NSTimeInterval tolerance() const { return _tolerance; }
    void setTolerance(NSTimeInterval tolerance) { _tolerance = tolerance; }
    const PlistValue& userInfo() const { return _userInfo; }
    bool isValid() const;

    // Runs the callback now without changing the schedule; a non-repeating timer is then invalidated.
    // Nothing happens on an invalid timer.
    void fire();
    // Stops the timer for good and releases its target and callback (after the callback when called
    // from inside it). Safe to call repeatedly and from inside the callback.
    void invalidate();

private:
    friend class NSRunLoop;
    static std::shared_ptr<NSTimer> makeTimer(NSTimeInterval interval, std::shared_ptr<NSObject> target, Block block,
                                              PlistValue userInfo, bool repeats);
    void scheduleOn(NSRunLoop& loop);
    void armLocked(int64_t due);
    void scheduledFire(uint64_t armings);
    void runCallback();
    void releaseLocked(Block& block, std::shared_ptr<NSObject>& target);

    mutable std::mutex _mutex;
    Block _block;
    std::shared_ptr<NSObject> _target;
    PlistValue _userInfo;
    int64_t _interval = 0;  // nanoseconds
    bool _repeats = false;
    bool _valid = true;
    bool _scheduled = false;
    int _firing = 0;            // callbacks running now
    uint64_t _armings = 0;      // changes on every re-arm, so a fire sees a fire date set by its callback
    int64_t _due = 0;           // uptime of the next fire (INT64_MAX: paused)
    NSDate _fireDate;           // as set, for unscheduled and paused timers
    NSRunLoop::TaskID _task = 0;
    NSTimeInterval _tolerance = 0;
};
