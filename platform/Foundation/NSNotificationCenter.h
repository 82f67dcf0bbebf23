#pragma once
// The notification centre. Delivery is synchronous on the posting thread, in registration order. A
// post sees the observers registered when it starts: one added during delivery waits for the next
// post; one removed during delivery and not yet called is not called. Registration and removal are
// thread-safe and may happen inside an observer's block.
//
// Filters: an empty name observes every name; a nil object every sender, else only that object
// (pointer identity; a filter object that has gone matches nothing).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSObject.h"

class NSNotificationCenter : public NSObject {
public:
    using Block = std::function<void(const NSNotification& notification)>;

    static std::shared_ptr<NSNotificationCenter> defaultCenter();

    // The block form. The queue: nil runs the block on the posting thread; the main queue runs it at
    // once when posted on the main thread, else posts it to the main queue (the platform made the
    // poster wait; posting asynchronously cannot deadlock a poster the main thread waits for); another
    // queue gets it asynchronously. Returns the token that removeObserver takes; the centre holds the
    // token and the block until then, as the platform did.
    std::shared_ptr<NSObject> addObserverForName(const NSNotificationName& name,
                                                 const std::shared_ptr<NSObject>& object,
                                                 const dispatch_queue_t& queue, Block block);
    // The target form: the observer is held weakly; once it has gone its entries are skipped and
    // pruned, so an observer need not remove itself on release. Runs on the posting thread.
    void addObserver(std::weak_ptr<NSObject> observer, Block block, const NSNotificationName& name,
                     const std::shared_ptr<NSObject>& object);

    // Removes every entry of an observer or token; the pointer forms serve destructors.
    void removeObserver(const NSObject* observer);
    void removeObserver(const std::shared_ptr<NSObject>& observer) { removeObserver(observer.get()); }
    // Only the observer's entries for the name (empty: any name) and the object (nil: any object).
    void removeObserver(const NSObject* observer, const NSNotificationName& name,
                        const std::shared_ptr<NSObject>& object);
    void removeObserver(const std::shared_ptr<NSObject>& observer, const NSNotificationName& name,
                        const std::shared_ptr<NSObject>& object) {
        removeObserver(observer.get(), name, object);
    }

    void postNotification(const NSNotification& notification);
    void postNotificationName(const NSNotificationName& name, const std::shared_ptr<NSObject>& object = nullptr,
                              const NSDictionary& userInfo = {});

private:
    struct Entry {
        NSNotificationName name;
        const NSObject* objectAddress = nullptr;  // nil: any object
        std::weak_ptr<NSObject> object;
        const NSObject* observerAddress = nullptr;
        std::weak_ptr<NSObject> observer;  // the target form
        std::shared_ptr<NSObject> token;   // the block form
        dispatch_queue_t queue;
        Block block;
        std::atomic<bool> removed{false};
    };
    void add(std::shared_ptr<Entry> entry);
    void removeWhere(const std::function<bool(const Entry&)>& match);

    std::mutex _mutex;
    std::vector<std::shared_ptr<Entry>> _entries;  // in registration order
};
