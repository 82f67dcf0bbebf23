/*
 * Keeps one ordered list of observer entries and delivers each post to those that match. Both
 * registration forms build an Entry and pass it to add; both removal forms go through removeWhere.
 * A post copies the matching entries under _mutex and runs their blocks after releasing it, so
 * blocks can call back into the centre. The atomic removed flag is what tells such a copy, or a
 * block already queued, that its entry has since been taken out.
 */
#include "Foundation/NSNotificationCenter.h"

#include <algorithm>

#include "Foundation/NSThread.h"

namespace {
// What addObserverForName returns: only its identity matters.
class NSNotificationObserverToken : public NSObject {};
}  // namespace

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter() {
    // The pointer is never deleted, so the centre still exists for destructors that run during
    // program exit.
    static auto* center = new std::shared_ptr<NSNotificationCenter>(NSNew<NSNotificationCenter>());
    return *center;
}

void NSNotificationCenter::add(std::shared_ptr<Entry> entry) {
    std::vector<std::shared_ptr<Entry>> pruned;  // released outside the lock
    std::lock_guard lock(_mutex);
    for (auto& existing : _entries)
        if (existing->token == nullptr && existing->observer.expired()) pruned.push_back(existing);
    std::erase_if(_entries, [](const auto& e) { return e->token == nullptr && e->observer.expired(); });
    _entries.push_back(std::move(entry));
}

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForName(const NSNotificationName& name,
                                                                   const std::shared_ptr<NSObject>& object,
                                                                   const dispatch_queue_t& queue, Block block) {
    auto token = NSNew<NSNotificationObserverToken>();
    // Without a block nothing is registered; the token is still valid to pass to removeObserver,
    // which then finds no entry.
    if (!block) return token;
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->objectAddress = object.get();
    entry->object = object;
    entry->observerAddress = token.get();
    entry->token = token;
    entry->queue = queue;
    entry->block = std::move(block);
    add(std::move(entry));
    return token;
}

void NSNotificationCenter::addObserver(std::weak_ptr<NSObject> observer, Block block, const NSNotificationName& name,
                                       const std::shared_ptr<NSObject>& object) {
    // Locked to read the address that removeObserver will compare, and to refuse an observer that
    // has already gone.
    auto strong = observer.lock();
    if (!strong || !block) return;
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->objectAddress = object.get();
    entry->object = object;
    entry->observerAddress = strong.get();
    entry->observer = std::move(observer);
    entry->block = std::move(block);
    add(std::move(entry));
}

void NSNotificationCenter::removeWhere(const std::function<bool(const Entry&)>& match) {
    // Declared before the lock and so destroyed after it. Releasing a block can run destructors of
    // what it captured, and one that calls removeObserver would deadlock if _mutex were still
    // held.
    std::vector<std::shared_ptr<Entry>> removed;  // blocks and tokens released outside the lock
    std::lock_guard lock(_mutex);
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (match(**it)) {
            (*it)->removed = true;
            removed.push_back(std::move(*it));
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
    if (!observer) return;
    // Compares addresses without dereferencing the observer, so it works for tokens and targets
    // alike and from inside a destructor.
    removeWhere([&](const Entry& e) { return e.observerAddress == observer; });
}

void NSNotificationCenter::removeObserver(const NSObject* observer, const NSNotificationName& name,
                                          const std::shared_ptr<NSObject>& object) {
    if (!observer) return;
    removeWhere([&](const Entry& e) {
        return e.observerAddress == observer && (name.empty() || e.name == name) &&
               (!object || e.objectAddress == object.get());
    });
}

void NSNotificationCenter::postNotificationName(const NSNotificationName& name,
                                                const std::shared_ptr<NSObject>& object,
                                                const NSDictionary& userInfo) {
    postNotification(NSNotification(name, object, userInfo));
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(_mutex);
        const NSObject* sender = notification.object().get();
        for (auto& e : _entries) {
            if (!e->name.empty() && e->name != notification.name()) continue;
            // The address alone is not enough: once the filter object is freed, a new object may
            // get the same address. The weak reference tells the two apart.
            if (e->objectAddress && (e->objectAddress != sender || e->object.expired())) continue;
            matching.push_back(e);
        }
    }
    auto mainQueue = dispatch_get_main_queue();
    bool expired = false;
    for (auto& e : matching) {
        // Catches an entry that an earlier block in this same loop, or another thread, removed
        // after the list was copied.
        if (e->removed) continue;
        std::shared_ptr<NSObject> observer;  // held while its block runs
        // An entry with a token is the block form and has no target to check; otherwise the target
        // must still be alive.
        if (!e->token) {
            observer = e->observer.lock();
            if (!observer) {
                expired = true;
                continue;
            }
        }
        if (!e->queue || (e->queue == mainQueue && NSThread::isMainThread())) {
            e->block(notification);
        } else {
            // The lambda keeps the entry and a copy of the notification, hence the sender, alive
            // until it runs. It tests removed again because removal may come between queueing and
            // running.
            dispatch_async(e->queue, [e, notification] {
                if (!e->removed) e->block(notification);
            });
        }
    }
    // Pruning waits until the loop ends and happens only if a dead target was met, so an ordinary
    // post takes the lock just once.
    if (expired) removeWhere([](const Entry& e) { return !e.token && e.observer.expired(); });
}
