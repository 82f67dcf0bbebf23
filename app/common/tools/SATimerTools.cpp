/*
 * Keeps dispatch timers in a map by name and runs their actions on the queue each timer was made
 * with. Scheduling creates or re-arms a timer and installs a handler that leads to fire, which
 * runs either the one action it was given or the actions cached under the name. A timer that does
 * not repeat is cancelled by fire itself. One recursive mutex guards both maps, and actions run
 * outside it.
 */
#include "common/tools/SATimerTools.h"

#include "UIKit/UIApplication.h"

namespace {

// The identifier sits in shared memory because the end block is made before the identifier is
// known, and its copies must all see the same value.
void beginShortBackgroundTask() {
    auto application = UIApplication::sharedApplication();
    if (!application) return;
    auto task = std::make_shared<UIBackgroundTaskIdentifier>(UIBackgroundTaskInvalid);
    auto end = [task] {
        // The expiry handler and the queue round trip can both get here. Both run on the main
        // queue, so the first ends the task and clears the identifier, and the second returns.
        if (*task == UIBackgroundTaskInvalid) return;
        if (auto app = UIApplication::sharedApplication()) app->endBackgroundTask(*task);
        *task = UIBackgroundTaskInvalid;
    };
    *task = application->beginBackgroundTaskWithExpirationHandler([end] { dispatch_async(dispatch_get_main_queue(), end); });
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [end] { dispatch_async(dispatch_get_main_queue(), end); });
}

}  // namespace

std::shared_ptr<SATimerTools> SATimerTools::sharedInstance() {
    beginShortBackgroundTask();
    static std::once_flag once;
    static std::shared_ptr<SATimerTools> shared;
    std::call_once(once, [] { shared = NSNew<SATimerTools>(); });
    return shared;
}

void SATimerTools::scheduledDispatchTimerWithName(const std::string& name, double timeInterval,
                                                  dispatch_queue_t queue, bool repeats, NSUInteger actionOption,
                                                  Action action) {
    if (name.empty()) return;
    if (!queue) queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    std::lock_guard lock(_mutex);
    // The lookup adds a null entry for a new name, which tells a first call from a later one. An
    // existing timer keeps its first queue; the queue passed later has no effect.
    dispatch_source_t& timer = _timerContainer[name];
    bool created = !timer;
    if (created) timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, queue);
    // Dispatch counts in nanoseconds: 0.5 seconds becomes 500000000. The 100000000 below is the
    // leeway, so a fire may come up to 0.1 seconds late.
    auto interval = static_cast<uint64_t>(timeInterval * 1000000000.0);
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(interval)), interval,
                              100000000);
    // The source is held in this object's map and holds its handler, so a strong reference here
    // would keep the object alive through its own timer.
    auto weakSelf = NSWeak(this);
    if (actionOption == SATimerActionOptionAbandonPrevious) {
        // Takes the mutex again on the same thread, as cacheAction does below; this is why the
        // mutex must be recursive.
        removeActionCacheForTimer(name);
        dispatch_source_set_event_handler(timer, [weakSelf, name, repeats, action] {
            if (auto self = weakSelf.lock()) self->fire(name, false, repeats, action);
        });
    } else if (actionOption == SATimerActionOptionMergePrevious) {
        cacheAction(action, name);
        dispatch_source_set_event_handler(timer, [weakSelf, name, repeats] {
            if (auto self = weakSelf.lock()) self->fire(name, true, repeats, nullptr);
        });
    }
    // A new source is suspended and needs one resume. Resuming a source that already runs is a
    // crash, so re-armed timers skip this.
    if (created) dispatch_resume(timer);
}

void SATimerTools::fire(const std::string& name, bool merged, bool repeats, const Action& action) {
    if (merged) {
        std::vector<Action> actions;
        {
            std::lock_guard lock(_mutex);
            auto found = _actionBlockCache.find(name);
            // Copied under the lock and run after it, so a slow action does not block other
            // threads that use the timers.
            if (found != _actionBlockCache.end()) actions = found->second;
        }
        for (const auto& each : actions)
            if (each) each();
        // The cache is emptied after the run, so a repeating merged timer runs an action once and
        // then fires with nothing to do until new actions are scheduled.
        removeActionCacheForTimer(name);
    } else if (action) {
        action();
    }
    // The source is always armed with an interval, so this cancel is what makes a timer fire once
    // only.
    if (!repeats) cancelTimerWithName(name);
}

void SATimerTools::cancelTimerWithName(const std::string& name) {
    dispatch_source_t timer;
    {
        std::lock_guard lock(_mutex);
        auto found = _timerContainer.find(name);
        if (found == _timerContainer.end()) return;
        // The entry leaves the map under the lock before the source is cancelled, so a later
        // schedule under this name makes a new timer.
        timer = found->second;
        _timerContainer.erase(found);
        _actionBlockCache.erase(name);
    }
    if (timer) dispatch_source_cancel(timer);
}

void SATimerTools::cancelAllTimer() {
    std::map<std::string, dispatch_source_t> timers;
    {
        std::lock_guard lock(_mutex);
        // The swap empties the map in one step; the sources are then cancelled without holding the
        // lock.
        timers.swap(_timerContainer);
    }
    for (auto& [name, timer] : timers)
        if (timer) dispatch_source_cancel(timer);
}

void SATimerTools::cacheAction(Action action, const std::string& forTimer) {
    std::lock_guard lock(_mutex);
    _actionBlockCache[forTimer].push_back(std::move(action));
}

void SATimerTools::removeActionCacheForTimer(const std::string& name) {
    std::lock_guard lock(_mutex);
    _actionBlockCache.erase(name);
}

// Returns a copy: changing it does not touch the live map until it is handed to the setter.
std::map<std::string, dispatch_source_t> SATimerTools::timerContainer() const {
    std::lock_guard lock(_mutex);
    return _timerContainer;
}

void SATimerTools::setTimerContainer(std::map<std::string, dispatch_source_t> container) {
    std::lock_guard lock(_mutex);
    _timerContainer = std::move(container);
}

std::map<std::string, std::vector<SATimerTools::Action>> SATimerTools::actionBlockCache() const {
    std::lock_guard lock(_mutex);
    return _actionBlockCache;
}

void SATimerTools::setActionBlockCache(std::map<std::string, std::vector<Action>> cache) {
    std::lock_guard lock(_mutex);
    _actionBlockCache = std::move(cache);
}
