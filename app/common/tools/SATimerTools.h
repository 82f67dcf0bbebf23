#pragma once
// Named timers on dispatch queues: a page starts one under a name, any code cancels it by that name.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSObject.h"

// How a new action meets the actions a name already has.
enum SATimerActionOption : NSUInteger {
    SATimerActionOptionAbandonPrevious = 0,  // replaces them
    SATimerActionOptionMergePrevious = 1,    // joins them; a fire runs them all once
};

class SATimerTools : public NSObject {
public:
    using Action = std::function<void()>;

    // Each call also begins a background task with the application and ends it once the main queue is
    // reached again through the global queue (or when the task expires, whichever comes first).
    static std::shared_ptr<SATimerTools> sharedInstance();

    // The named timer, made on the queue (null: the default global queue) the first time, re-armed on
    // every call: first fire one interval from now, then every interval. Without a name nothing happens.
    void scheduledDispatchTimerWithName(const std::string& name, double timeInterval, dispatch_queue_t queue,
                                        bool repeats, NSUInteger actionOption, Action action);
    // Stops the timer and drops its cached actions; without a timer nothing changes.
    void cancelTimerWithName(const std::string& name);
    // Stops every timer; cached actions stay.
    void cancelAllTimer();
    void cacheAction(Action action, const std::string& forTimer);
    void removeActionCacheForTimer(const std::string& name);

    std::map<std::string, dispatch_source_t> timerContainer() const;
    void setTimerContainer(std::map<std::string, dispatch_source_t> container);
    std::map<std::string, std::vector<Action>> actionBlockCache() const;
    void setActionBlockCache(std::map<std::string, std::vector<Action>> cache);

private:
    void fire(const std::string& name, bool merged, bool repeats, const Action& action);

    // Fires on the global queue reach the maps too, so they are guarded.
    mutable std::recursive_mutex _mutex;
    std::map<std::string, dispatch_source_t> _timerContainer;
    std::map<std::string, std::vector<Action>> _actionBlockCache;
};
