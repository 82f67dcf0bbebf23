/*
 * Converts between clock texts and time since 1970. Both directions treat the written fields as if
 * they were UTC and correct by an offset: parse() subtracts it, format() adds it before splitting
 * the moment into fields. The offset comes from the text where it has one, otherwise from the
 * default time zone at that moment.
 */
#include "QZSPlaybackTime.h"

#include <cstdio>
#include <ctime>

#include "Foundation/NSDate.h"
#include "Foundation/NSTimeZone.h"

namespace QZSPlaybackTime {

namespace {

long offsetAt(int64_t moment) {
    return long(NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(double(moment))));
}

// Writes the value only on success. The length check lets parse() ask for digits past the end of a
// short text and simply get false.
bool digits(const std::string& text, size_t at, size_t count, int* value) {
    if (at + count > text.size()) return false;
    int result = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

// The fields as a moment, or nothing when they name no such day or time.
std::optional<int64_t> fromFields(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm() normalises instead of failing: 31 April becomes 1 May, so the day no longer matches
    // the one given.
    const std::time_t utc = timegm(&fields);
    if (fields.tm_mday != day) return std::nullopt;  // the 31st of a shorter month rolled over
    return int64_t(utc);
}

}  // namespace

std::optional<int64_t> parse(const std::string& text) {
    int year, month, day, hour, minute, second;
    size_t at = 0;
    if (text.size() == 14 && digits(text, 0, 4, &year) && digits(text, 4, 2, &month) && digits(text, 6, 2, &day) &&
        digits(text, 8, 2, &hour) && digits(text, 10, 2, &minute) && digits(text, 12, 2, &second)) {
        at = 14;
    } else if (text.size() >= 19 && digits(text, 0, 4, &year) && text[4] == '-' && digits(text, 5, 2, &month) &&
               text[7] == '-' && digits(text, 8, 2, &day) && (text[10] == 'T' || text[10] == ' ') &&
               digits(text, 11, 2, &hour) && text[13] == ':' && digits(text, 14, 2, &minute) && text[16] == ':' &&
               digits(text, 17, 2, &second)) {
        at = 19;
        if (at < text.size() && text[at] == '.') {
            ++at;
            const size_t start = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
            // A point needs at least one digit after it; the fraction is then dropped, since the
            // result is in whole seconds.
            if (at == start) return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    const auto fields = fromFields(year, month, day, hour, minute, second);
    if (!fields) return std::nullopt;
    if (at == text.size()) {
        // Local time of the phone: the offset of the moment itself, found again once across a change.
        int64_t moment = *fields - offsetAt(*fields);
        // At eight hours ahead, 08:30 becomes 00:30 UTC. The first pass looks up the offset at the
        // wrong moment, up to hours off, which matters near a clock change.
        moment = *fields - offsetAt(moment);
        return moment;
    }
    if (text[at] == 'Z' && at + 1 == text.size()) return *fields;
    if (text[at] != '+' && text[at] != '-') return std::nullopt;
    const int sign = text[at] == '+' ? 1 : -1;
    int hours = 0, minutes = 0;
    if (!digits(text, at + 1, 2, &hours)) return std::nullopt;
    size_t rest = at + 3;
    if (rest < text.size() && text[rest] == ':') ++rest;
    // Minutes are required and must end the text, so "+08" is refused while "+08:00" and "+0800"
    // pass.
    if (!digits(text, rest, 2, &minutes) || rest + 2 != text.size() || hours > 23 || minutes > 59) return std::nullopt;
    // For 08:30:00+0800 this takes away 28,800 seconds, giving 00:30:00 UTC; a negative offset is
    // added.
    return *fields - sign * (hours * 3600 + minutes * 60);
}

std::string format(uint64_t microseconds) {
    const int64_t second = int64_t(microseconds / 1'000'000);
    const long offset = offsetAt(second);
    const std::time_t local = std::time_t(second + offset);
    std::tm fields{};
    gmtime_r(&local, &fields);
    char text[48];
    // The sign is printed separately, so the minutes are made positive first: an offset of -12,600
    // seconds gives 210 minutes and "-0330".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld%02ld", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                  int(microseconds / 1000 % 1000), offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

}  // namespace QZSPlaybackTime
