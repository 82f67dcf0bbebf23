#pragma once
// Where the layer library's timed work (animation frames, display links, the end of implicit
// transactions) is scheduled: the main run loop. Internal to the layer library.

#include <cstdint>
#include <functional>

#include "Foundation/NSObjCRuntime.h"

namespace CAScheduling {

using Task = uint64_t;
// Runs the block on the main thread once `delay` seconds of uptime have passed (0: the next pass).
Task after(NSTimeInterval delay, std::function<void()> block);
void cancel(Task task);

// Until the layer library runs on NSRunLoop: a manual-clock driver for tests, which runs every task
// falling due up to now + seconds in time order, moving the clock to each task's time.
void advance(NSTimeInterval seconds);
// Runs what is due now (and what that makes due now).
void runDue();

}  // namespace CAScheduling
