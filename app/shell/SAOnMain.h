#pragma once
// Runs an outside SDK's report on the main thread: at once when it came there, else posted to the main
// queue with the object held until it runs.

#include <functional>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"

template <class T> void SAOnMain(T& object, std::function<void(T&)> block) {
    if (NSThread::isMainThread()) {
        block(object);
        return;
    }
    auto held = object.template self<T>();
    dispatch_async(dispatch_get_main_queue(), [held, block = std::move(block)] { block(*held); });
}
