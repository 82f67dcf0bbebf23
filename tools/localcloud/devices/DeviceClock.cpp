/*
 * Turns a clock text into an offset from the wall clock, and that offset back into the device's
 * local time. readClockText subtracts the zone and the current time from the time it reads;
 * deviceClockText adds the zone and the offset to a later current time, so a set clock runs on. No
 * state is kept here, so both calls need the same zone for the told time to match the set one.
 */
#include "DeviceClock.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <vector>

namespace LocalCloud {

namespace {

const char* const kClockFormatNames[] = {"MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YYYY"};

// A field of exactly `width` digits.
std::optional<int> clockDigits(const std::string& text, size_t width) {
    if (text.size() != width) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Empty parts are kept, so n separators give n + 1 parts; a doubled space between date and time
// makes three parts and the text is refused.
std::vector<std::string> clockSplit(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

bool clockIsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int clockDaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && clockIsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<ClockSetting> readClockText(const std::string& text, int zoneHours, long long nowUtc) {
    const size_t colon = text.find(':');
    // A colon at position 1 proves that text[0] exists; an empty text finds no colon and is
    // refused here.
    if (colon != 1 || text[0] < '0' || text[0] > '2') return std::nullopt;
    const int index = text[0] - '0';
    const auto dateAndTime = clockSplit(text.substr(colon + 1), ' ');
    if (dateAndTime.size() != 2) return std::nullopt;
    const auto date = clockSplit(dateAndTime[0], index == 1 ? '-' : '/');
    const auto time = clockSplit(dateAndTime[1], ':');
    if (date.size() != 3 || time.size() != 3) return std::nullopt;
    // Year, month and day by the format's order.
    const size_t at[3][3] = {{2, 0, 1}, {0, 1, 2}, {2, 1, 0}};
    // For index 2, "31/12/2024" takes the year from part 2, the month from part 1 and the day from
    // part 0.
    const auto year = clockDigits(date[at[index][0]], 4), month = clockDigits(date[at[index][1]], 2), day = clockDigits(date[at[index][2]], 2);
    const auto hour = clockDigits(time[0], 2), minute = clockDigits(time[1], 2), second = clockDigits(time[2], 2);
    // The month's range is tested before clockDaysIn, which uses the month as an array index. 29
    // February 2023 is refused, 29 February 2024 taken.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *year > 2037 || *month < 1 ||
        *month > 12 || *day < 1 || *day > clockDaysIn(*year, *month) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    std::tm local{};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = *hour;
    local.tm_min = *minute;
    local.tm_sec = *second;
    // timegm reads the fields as UTC, so the host's own zone plays no part and the device's zone
    // is taken off below. In zone 8, 08:00:10 set when it is 00:00:00 UTC that day gives 28810 -
    // 28800 - 0, an offset of 10.
    const long long asUtc = (long long)timegm(&local);
    return ClockSetting{std::string(kClockFormatNames[index]) + " hh:mm:ss", asUtc - zoneHours * 3600LL - nowUtc};
}

// The zone and offset are added before gmtime_r splits the moment, so its UTC fields already show
// the device's local time.
std::string deviceClockText(long long nowUtc, int zoneHours, long long offsetSeconds) {
    const std::time_t moment = std::time_t(nowUtc + zoneHours * 3600LL + offsetSeconds);
    std::tm parts{};
    gmtime_r(&moment, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

long long clockNowUtc() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace LocalCloud
