/*
 * Supplies wall time and uptime either from the system clocks or from a manual clock that moves
 * only when told to. In manual mode both readings derive from one nanosecond counter, so they
 * advance together.
 */
#include "Foundation/NSClock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {
std::atomic<bool> manual{false};
std::atomic<double> manualWallStart{0};
std::atomic<int64_t> manualUptime{0};
}  // namespace

namespace NSClock {

NSTimeInterval now() {
    // A start of 1000 with an uptime of 2500000000 ns reads 1002.5.
    if (manual) return manualWallStart + double(manualUptime) / 1e9;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

NSTimeInterval uptime() { return double(uptimeNanoseconds()) / 1e9; }

int64_t uptimeNanoseconds() {
    if (manual) return manualUptime;
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isManual() { return manual; }

void useManualClock(NSTimeInterval wallTime) {
    manualWallStart = wallTime;
    manualUptime = 0;
    // Set last, so a reader leaving the real clock finds the new start and zero uptime in place.
    manual = true;
}

void useRealClock() { manual = false; }

void setManualUptime(NSTimeInterval value) { setManualUptimeNanoseconds(nanosecondsFromSeconds(value)); }

void setManualUptimeNanoseconds(int64_t value) {
    int64_t current = manualUptime.load();
    // A failed exchange reloads current, so concurrent setters leave the highest value and earlier
    // times are ignored.
    while (value > current && !manualUptime.compare_exchange_weak(current, value)) {
    }
}

int64_t nanosecondsFromSeconds(NSTimeInterval seconds) {
    // Beyond about 292 years the timeline saturates: such a time never comes.
    constexpr double limit = 9.2e18;
    double ns = std::round(seconds * 1e9);
    // The negated comparison also catches NaN, which becomes 0.
    if (!(ns < limit)) return ns != ns ? 0 : INT64_MAX;
    if (ns <= -limit) return INT64_MIN;
    return static_cast<int64_t>(ns);
}

}  // namespace NSClock
