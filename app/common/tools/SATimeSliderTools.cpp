/*
 * Turns time texts into dates and back, and places a date at fixed points of its own day. Texts
 * are parsed and written through the shared formatters, except in the UTC rewrite, which sets up
 * its own. The day boundaries all pass through dayWithTime, which drops any fraction of a second,
 * so they can be compared and subtracted as whole seconds. A text that does not parse comes back
 * as no date or as an empty string, so callers test the result.
 */
#include "common/tools/SATimeSliderTools.h"

#include <cmath>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSTimeZone.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/QZCDateFormatter.h"

namespace {

// Cuts toward zero: 1700000000.9 becomes 1700000000.
NSDate wholeSeconds(const NSDate& date) {
    return NSDate::dateWithTimeIntervalSince1970(std::trunc(date.timeIntervalSince1970()));
}

// The date's day with the time fields set; the calendar carries overflowing seconds upwards.
NSDate dayWithTime(const NSDate& date, NSInteger hour, NSInteger minute, NSInteger second) {
    // The shared calendar follows the default zone and locale of each call as a new current calendar would,
    // and keeps its ICU calendar between calls: the sliders place every record of a day through here.
    const auto& calendar = NSCalendar::autoupdatingCurrentCalendar();
    // Only year, month and day are taken, so the old time of day cannot leak into the result. With
    // 0, 0 and 3661 seconds the calendar gives 01:01:01 of that day. If it can build no date, the
    // input date itself is returned, cut to whole seconds.
    NSDateComponents parts = calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
    parts.setHour(hour);
    parts.setMinute(minute);
    parts.setSecond(second);
    return wholeSeconds(calendar->dateFromComponents(parts).value_or(date));
}

}  // namespace

std::optional<NSDate> SATimeSliderTools::dateformString(const std::string& text) {
    return dateformString(text, "yyyy-MM-dd HH:mm:ss");
}

std::optional<NSDate> SATimeSliderTools::dateTZformString(const std::string& text) {
    return dateformString(text, "yyyy-MM-dd'T'HH:mm:ssXXX");
}

std::optional<NSDate> SATimeSliderTools::dateformString(const std::string& text, const std::string& format) {
    return QZCDateFormatter::sharedInstance()->formatterWithString(format)->dateFromString(text);
}

std::string SATimeSliderTools::formatTime(const std::string& text, const std::string& inFormat,
                                          const std::string& outFormat) {
    // The parse finishes before the second formatter is fetched: both patterns may share one formatter.
    auto date = dateformString(text, inFormat);
    if (!date) return {};
    return QZCDateFormatter::sharedInstance()->formatterWithString(outFormat)->stringFromDate(*date);
}

std::array<std::string, 3> SATimeSliderTools::timeForDate(const NSDate& date) {
    std::string text = QZCDateFormatter::sharedInstance()->formatterWithString("HH:mm:ss")->stringFromDate(date);
    std::array<std::string, 3> parts;
    size_t start = 0;
    // "08:05:09" is cut at the colons at 2 and 5; the third search finds none, takes the rest and
    // ends the loop. With fewer colons the later parts stay empty.
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t colon = text.find(':', start);
        parts[i] = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return parts;
}

int64_t SATimeSliderTools::timeSpaceForDate(const NSDate& date, const NSDate& toDate) {
    // The cast drops the fraction before the sign is tested: 1.9 gives 1, and -0.5 gives 0.
    auto seconds = static_cast<int64_t>(date.timeIntervalSinceDate(toDate));
    return seconds < 0 ? 0 : seconds;
}

int64_t SATimeSliderTools::zeroOfDate() {
    return static_cast<int64_t>(zeroOfDate(NSDate::date()).timeIntervalSince1970());
}

NSDate SATimeSliderTools::zeroOfDate(const NSDate& date) { return zeroOfDate(date, 0); }

NSDate SATimeSliderTools::zeroOfDate(const NSDate& date, uint64_t addSecond) {
    return dayWithTime(date, 0, 0, static_cast<NSInteger>(addSecond));
}

NSDate SATimeSliderTools::endOfDate(const NSDate& date) { return dayWithTime(date, 23, 59, 59); }

int64_t SATimeSliderTools::calculateSecondsWithStartDate(const NSDate& startDate, const NSDate& endDate) {
    return static_cast<int64_t>(NSDateExtension::compareWithOtherDate(endDate, startDate));
}

std::string SATimeSliderTools::getDateFormateUTCDate(const std::string& text) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    // The text carries its own offset, so this zone only shapes the output:
    // "2024-01-01T00:00:00.000+0000" becomes "2024-01-01 08:00:00". The zone is set on a formatter
    // made for this call, which keeps it away from the shared ones.
    formatter->setTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    auto date = formatter->dateFromString(text);
    if (!date) return {};
    // The pattern may change only after the parse above; the zone stays set.
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter->stringFromDate(*date);
}
