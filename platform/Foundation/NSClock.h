#pragma once
// The one clock of the process. The program runs on the real clock; tests switch to a manual clock,
// whose time moves only when the main run loop advances it (NSRunLoop::advance), so timers and
// delays are tested without sleeping.
//
// Uptime is kept in whole nanoseconds: timers, dispatch times and delays are scheduled on that
// integer timeline, so repeated intervals add up exactly (ten 0.1 s steps land on 1.0 s).

#include <cstdint>

#include "Foundation/NSObjCRuntime.h"

namespace NSClock {

// Wall time: seconds since 1970 UTC.
NSTimeInterval now();
// Monotonic seconds since an arbitrary start; timers and delays are measured on it.
NSTimeInterval uptime();
int64_t uptimeNanoseconds();

bool isManual();
// Switches the process to a manual clock reading the given wall time, uptime starting at 0.
void useManualClock(NSTimeInterval wallTime = 1765800000.0);  // 2025-12-15 12:00:00 UTC
void useRealClock();
// Moves the manual clock forward (never back); only the run loop calls these, after it has run what
// was due before. Thread-safe.
void setManualUptime(NSTimeInterval uptime);
void setManualUptimeNanoseconds(int64_t uptime);

// Seconds to the nanoseconds of the uptime timeline, rounded to the nearest.
int64_t nanosecondsFromSeconds(NSTimeInterval seconds);

}  // namespace NSClock
