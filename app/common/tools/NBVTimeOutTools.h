#pragma once
// The one shared time-out counter of the device-command pages: started with a maximum number of
// seconds and a handler, it calls the handler once on the main queue when the count reaches the
// maximum. A page that starts it takes it over from the page that started it before.

#include <cstdint>
#include <functional>
#include <memory>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MSWeakTimer/MSWeakTimer.h"

class NBVTimeOutTools : public NSObject {
public:
    using Handler = std::function<void(const PlistValue& info)>;

    // Allocating or copying the class yields this same instance.
    static std::shared_ptr<NBVTimeOutTools> sharedInstance();
    std::shared_ptr<NBVTimeOutTools> copy() { return sharedInstance(); }

    int64_t currentTime() const { return _currentTime; }
    void setCurrentTime(int64_t time) { _currentTime = time; }
    int64_t maxTime() const { return _maxTime; }
    void setMaxTime(int64_t time) { _maxTime = time; }
    const std::shared_ptr<MSWeakTimer>& timer() const { return _timer; }
    void setTimer(std::shared_ptr<MSWeakTimer> timer) { _timer = std::move(timer); }
    const Handler& timeOutToolsHandler() const { return _timeOutToolsHandler; }
    void setTimeOutToolsHandler(Handler handler) { _timeOutToolsHandler = std::move(handler); }

    // Starts or restarts the count; the call itself is the first tick, so the handler runs
    // maxTime - 1 seconds later. A running timer is kept, with the info it was made with.
    void fireWithInfo(const PlistValue& info, int64_t maxTime, Handler callBack);
    // Stops counting without calling the handler.
    void invalidate();
    // One tick.
    void timeOut();

private:
    int64_t _currentTime = 0;
    int64_t _maxTime = 0;
    std::shared_ptr<MSWeakTimer> _timer;
    Handler _timeOutToolsHandler;
};
