#pragma once
// Threads. The main thread is the process's first thread, the one running main(): the main run loop
// and everything on screen run there. It is known from the start, whichever thread first touches the
// run loop, and stays the same for the life of the process.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class NSThread : public NSObject {
public:
    static bool isMainThread();
    // The calling thread's object, made on first use; it lives as long as the thread.
    static std::shared_ptr<NSThread> currentThread();
    // Runs the block on a new thread of its own, which ends with the block.
    static void detachNewThreadWithBlock(std::function<void()> block);

    // The name also goes to the system (cut to 15 bytes) for debuggers; set it on the thread itself.
    std::string name() const;
    void setName(const std::string& name);

private:
    mutable std::mutex _mutex;
    std::string _name;
};

// Runs the block on the main thread: from the main thread at once when waitUntilDone (else in the next
// pass of the run loop); from another thread posted to the main queue, the caller blocking until it
// has run when waitUntilDone.
void NSPerformOnMainThread(std::function<void()> block, bool waitUntilDone);
