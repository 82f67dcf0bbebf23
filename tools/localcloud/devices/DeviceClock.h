#pragma once
// A simulated first-generation device's clock. The phone sets it with the text "index:date time": the date in
// the format of the index (0 "MM/DD/YYYY", 1 "YYYY-MM-DD", 2 "DD/MM/YYYY"), the time "HH:mm:ss", both the
// device's local time in its zone. The device keeps the format as its "timeFormat" (the name and " hh:mm:ss")
// and runs on the wall clock plus an offset in seconds, so a set time goes on running; network time brings the
// offset back to 0.

#include <optional>
#include <string>

namespace LocalCloud {

struct ClockSetting {
    std::string timeFormat;  // e.g. "DD/MM/YYYY hh:mm:ss"
    long long offsetSeconds = 0;
};

// What a clock text sets, for a device `zoneHours` east of UTC at `nowUtc` (seconds since 1970); nothing for a
// text that is not an index, a real date in its format and a time.
std::optional<ClockSetting> readClockText(const std::string& text, int zoneHours, long long nowUtc);
// The device's local time as "yyyy-MM-dd HH:mm:ss".
std::string deviceClockText(long long nowUtc, int zoneHours, long long offsetSeconds);
// The wall clock, whole seconds since 1970.
long long clockNowUtc();

}  // namespace LocalCloud
