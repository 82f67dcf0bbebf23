#pragma once
// Time texts and day boundaries of the playback time axis and the alarm clips. Parsing and formatting
// go through the shared formatter cache; day boundaries use the phone's calendar and time zone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"

class SATimeSliderTools {
public:
    // "yyyy-MM-dd HH:mm:ss"; none when the text does not parse.
    static std::optional<NSDate> dateformString(const std::string& text);
    // "yyyy-MM-dd'T'HH:mm:ssXXX".
    static std::optional<NSDate> dateTZformString(const std::string& text);
    static std::optional<NSDate> dateformString(const std::string& text, const std::string& format);
    // The text read with one pattern and written with the other; empty when it does not parse.
    static std::string formatTime(const std::string& text, const std::string& inFormat, const std::string& outFormat);
    // Hours, minutes and seconds of the date, two digits each.
    static std::array<std::string, 3> timeForDate(const NSDate& date);
    // Whole seconds from the second date to the first; 0 when the first is earlier.
    static int64_t timeSpaceForDate(const NSDate& date, const NSDate& toDate);
    // Today at 00:00:00, as whole seconds since 1970.
    static int64_t zeroOfDate();
    static NSDate zeroOfDate(const NSDate& date);
    // The date's day at midnight plus the seconds (carried into minutes and hours), whole seconds.
    static NSDate zeroOfDate(const NSDate& date, uint64_t addSecond);
    // The date's day at 23:59:59.
    static NSDate endOfDate(const NSDate& date);
    // End minus start in whole seconds, cut toward zero; negative when the end is earlier.
    static int64_t calculateSecondsWithStartDate(const NSDate& startDate, const NSDate& endDate);
    // A UTC text "yyyy-MM-dd'T'HH:mm:ss.SSSZ" rewritten as "yyyy-MM-dd HH:mm:ss" in Asia/Shanghai; empty
    // when it does not parse.
    static std::string getDateFormateUTCDate(const std::string& text);
};
