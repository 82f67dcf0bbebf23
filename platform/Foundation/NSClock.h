#pragma once
// The one clock of the process. The program runs on the real clock; tests switch to a manual clock,
// whose time moves only when the run loop advances it (NSRunLoop), so timers and delays are tested
// without sleeping.

#include "Foundation/NSObjCRuntime.h"

namespace NSClock {

// Wall time: seconds since 1970 UTC.
NSTimeInterval now();
// Monotonic seconds since an arbitrary start; timers and delays are measured on it.
NSTimeInterval uptime();

bool isManual();
// Switches the process to a manual clock reading the given wall time, uptime starting at 0.
void useManualClock(NSTimeInterval wallTime = 1765800000.0);  // 2025-12-15 12:00:00 UTC
void useRealClock();
// Moves the manual clock forward; only the run loop calls this, after it has run what was due before.
void setManualUptime(NSTimeInterval uptime);

}  // namespace NSClock
