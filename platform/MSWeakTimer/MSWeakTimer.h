#pragma once
// A timer that fires on a dispatch queue and holds its target weakly: once the target is gone a fire
// does nothing. Whoever keeps the timer keeps it running; dropping the last reference stops it, as
// does invalidate. fire() runs the action at once on the calling thread, besides the regular fires.

#include <functional>
#include <memory>
#include <mutex>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class MSWeakTimer : public NSObject {
public:
    // The selector: what the target does when the timer fires.
    using Action = std::function<void(NSObject& target, MSWeakTimer& timer)>;

    // Made and scheduled: the first fire one interval from now. A null queue means the main queue.
    static std::shared_ptr<MSWeakTimer> scheduledTimerWithTimeInterval(NSTimeInterval timeInterval,
                                                                      std::weak_ptr<NSObject> target,
                                                                      Action selector, PlistValue userInfo,
                                                                      bool repeats, dispatch_queue_t dispatchQueue);
    void initWithTimeInterval(NSTimeInterval timeInterval, std::weak_ptr<NSObject> target, Action selector,
                              PlistValue userInfo, bool repeats, dispatch_queue_t dispatchQueue);
    ~MSWeakTimer() override;

    const PlistValue& userInfo() const { return _userInfo; }
    NSTimeInterval timeInterval() const { return _timeInterval; }
    bool repeats() const { return _repeats; }
    NSTimeInterval tolerance() const;
    void setTolerance(NSTimeInterval tolerance);
    bool isValid() const;

    void schedule();
    void fire();
    void invalidate();

private:
    void timerFired();
    void resetTimerProperties();

    NSTimeInterval _timeInterval = 0;
    NSTimeInterval _tolerance = 0;
    std::weak_ptr<NSObject> _target;
    Action _selector;
    PlistValue _userInfo;
    bool _repeats = false;
    dispatch_queue_t _queue;
    dispatch_source_t _source;
    mutable std::mutex _mutex;
    bool _invalidated = false;
};
