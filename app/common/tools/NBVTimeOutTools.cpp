/*
 * Counts the ticks of a one-second timer and hands the timer's info to the stored handler when the
 * maximum is reached. Starting resets the count and fires at once, each tick runs timeOut, and
 * both ending and invalidate drop the timer in a block on the main queue.
 */
#include "common/tools/NBVTimeOutTools.h"

#include <mutex>

#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVFunctionCommon.h"

std::shared_ptr<NBVTimeOutTools> NBVTimeOutTools::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<NBVTimeOutTools> shared;
    std::call_once(once, [] { shared = NSNew<NBVTimeOutTools>(); });
    return shared;
}

void NBVTimeOutTools::fireWithInfo(const PlistValue& info, int64_t maxTime, Handler callBack) {
    _timeOutToolsHandler = std::move(callBack);
    _maxTime = maxTime;
    _currentTime = 0;
    if (!_timer) {
        PlistValue userInfo;
        // A null info is stored as an empty dictionary, so the handler gets a dictionary in its
        // place.
        userInfo["info"] = info.isNull() ? PlistValue(NSDictionary{}) : info;
        _timer = MSWeakTimer::scheduledTimerWithTimeInterval(
            1.0, weak_from_this(), [](NSObject& target, MSWeakTimer&) { static_cast<NBVTimeOutTools&>(target).timeOut(); },
            std::move(userInfo), true, dispatch_get_main_queue());
    }
    // Held for the call: the tick may reach the maximum and drop the timer.
    auto timer = _timer;
    timer->fire();
}

void NBVTimeOutTools::timeOut() {
    _currentTime += 1;
    // With a maximum of 3 the immediate tick counts 1 and the next two count 2 and 3, so the end
    // comes two seconds after the start. A maximum of 1 or less ends on the first tick.
    if (_currentTime < _maxTime) return;
    _currentTime = 0;
    PlistValue info;
    if (_timer && _timer->userInfo().isDictionary() && _timer->userInfo().contains("info"))
        info = _timer->userInfo()["info"];
    auto weakSelf = NSWeak(this);
    dispatch_async_on_main_queue([weakSelf, info] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (self->_timer) self->_timer->invalidate();
        // Dropped before the handler runs, so a handler that calls fireWithInfo gets a new timer
        // with its own info. The handler is copied for the call, so it may also be replaced
        // meanwhile.
        self->_timer.reset();
        // A start without a handler simply ends here.
        if (auto handler = self->_timeOutToolsHandler) handler(info);
    });
}

void NBVTimeOutTools::invalidate() {
    auto weakSelf = NSWeak(this);
    dispatch_async_on_main_queue([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || !self->_timer) return;
        self->_currentTime = 0;
        self->_timer->invalidate();
        self->_timer.reset();
    });
}
