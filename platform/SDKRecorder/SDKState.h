#pragma once
// The little state every advertising SDK's stand-in keeps: the id it was started with, the object of a
// kind made last (so a test can reach what the application made), and an event reported later on the main
// queue, as the SDKs reported a failure they found at once. Thread-safe.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Foundation/NSDispatch.h"

// The id an SDK was started with; empty until then.
class SDKStartedWith {
public:
    void set(std::string id) {
        std::lock_guard lock(_mutex);
        _id = std::move(id);
    }
    std::string get() const {
        std::lock_guard lock(_mutex);
        return _id;
    }
    bool isStarted() const { return !get().empty(); }

private:
    mutable std::mutex _mutex;
    std::string _id;
};

// The object of a kind made last, held weakly.
template <class T> class SDKLastMade {
public:
    void set(const std::shared_ptr<T>& object) {
        std::lock_guard lock(_mutex);
        _object = object;
    }
    std::shared_ptr<T> get() const {
        std::lock_guard lock(_mutex);
        return _object.lock();
    }

private:
    mutable std::mutex _mutex;
    std::weak_ptr<T> _object;
};

// Runs the report on the main queue while the object lives.
template <class T> void SDKReportLater(const std::shared_ptr<T>& object, std::function<void(T&)> report) {
    std::weak_ptr<T> weak = object;
    dispatch_async(dispatch_get_main_queue(), [weak, report = std::move(report)] {
        if (auto alive = weak.lock()) report(*alive);
    });
}
