#pragma once

#include <memory>
#include <mutex>

#include "Foundation/NSObject.h"

// The one instance of a client, made on first use. Pages send from global queues too, so two threads can ask
// for it at once: without the lock both would make one and one would be lost half-built.
template <class T>
class SASharedSlot {
public:
    std::shared_ptr<T> get() {
        std::lock_guard lock(_mutex);
        if (!_instance) _instance = NSNew<T>();
        return _instance;
    }

    // Drops the instance when it is `owner` (any instance when null); the last holder frees it outside the lock.
    void reset(const T* owner = nullptr) {
        std::shared_ptr<T> dropped;
        {
            std::lock_guard lock(_mutex);
            if (owner && _instance.get() != owner) return;
            dropped = std::move(_instance);
        }
    }

private:
    std::mutex _mutex;
    std::shared_ptr<T> _instance;
};
