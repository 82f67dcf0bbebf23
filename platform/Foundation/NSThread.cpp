/*
 * Gives each thread an object of its own, kept in thread-local storage, so looking it up takes no
 * lock. Only the name is under a mutex, since other threads may hold the object and read it. The
 * main thread is told apart by its system id, which depends on no earlier call.
 */
#include "Foundation/NSThread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"

namespace {
thread_local std::shared_ptr<NSThread> current;
thread_local NSThread* currentRaw = nullptr;
}  // namespace

bool NSThread::isMainThread() {
    // On Linux the first thread's id is the process id.
    static thread_local const bool main = syscall(SYS_gettid) == getpid();
    return main;
}

std::shared_ptr<NSThread> NSThread::currentThread() {
    if (!current) {
        current = NSNew<NSThread>();
        currentRaw = current.get();
        if (isMainThread()) current->_name = "main";
    }
    return current;
}

void NSThread::detachNewThreadWithBlock(std::function<void()> block) {
    if (!block) return;
    std::thread(std::move(block)).detach();
}

std::string NSThread::name() const {
    std::lock_guard lock(_mutex);
    return _name;
}

void NSThread::setName(const std::string& name) {
    {
        std::lock_guard lock(_mutex);
        _name = name;
    }
    // On Linux the main thread's name is also the process name, so it is left alone. The system
    // refuses names over 15 bytes, hence the cut.
    if (currentRaw == this && !isMainThread()) {
        std::string shortName = name.substr(0, 15);
        pthread_setname_np(pthread_self(), shortName.c_str());
    }
}

void NSPerformOnMainThread(std::function<void()> block, bool waitUntilDone) {
    if (!block) return;
    if (waitUntilDone)
        dispatch_sync(dispatch_get_main_queue(), block);
    else
        NSRunLoop::mainRunLoop()->performBlock(std::move(block));
}
