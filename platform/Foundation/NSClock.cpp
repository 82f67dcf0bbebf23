#include "Foundation/NSClock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> manual{false};
std::atomic<double> manualWallStart{0};
std::atomic<double> manualUptime{0};
}  // namespace

namespace NSClock {

NSTimeInterval now() {
    if (manual) return manualWallStart + manualUptime;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

NSTimeInterval uptime() {
    if (manual) return manualUptime;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool isManual() { return manual; }

void useManualClock(NSTimeInterval wallTime) {
    manualWallStart = wallTime;
    manualUptime = 0;
    manual = true;
}

void useRealClock() { manual = false; }

void setManualUptime(NSTimeInterval value) {
    if (value > manualUptime) manualUptime = value;
}

}  // namespace NSClock
