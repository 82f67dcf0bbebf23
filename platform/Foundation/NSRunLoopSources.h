#pragma once
// Descriptor sources of the main run loop (main thread only). While the main thread waits in run,
// runUntilDate or runUntil it also polls these descriptors, and every pass (runUntilIdle, runDue) checks
// them without waiting; a ready one has its handler called on the main thread with the poll events that
// came (not counted among the blocks run). Under a host loop (NSRunLoop::setWakeUpHandler) a watcher
// thread wakes the host when one is ready. So transfers can run on the main thread without a thread
// hand-off per event. A handler may add, change or remove sources.

#include <cstdint>
#include <functional>

using NSRunLoopSourceID = uint64_t;

// `events` as poll(2) takes them (POLLIN, POLLOUT). 0 when fd is negative or the handler empty.
NSRunLoopSourceID NSRunLoopAddDescriptorSource(int fd, short events, std::function<void(short revents)> handler);
void NSRunLoopSetDescriptorSourceEvents(NSRunLoopSourceID source, short events);
void NSRunLoopRemoveDescriptorSource(NSRunLoopSourceID source);
