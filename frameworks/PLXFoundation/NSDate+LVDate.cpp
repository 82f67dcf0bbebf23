#include "PLXFoundation/NSDate+LVDate.h"

#include <cmath>
#include <map>
#include <memory>

#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistValue.h"

namespace LVDate {

namespace {

std::shared_ptr<NSCalendar> calendar() { return NSCalendar::autoupdatingCurrentCalendar(); }

// A new Gregorian calendar in the phone's time zone.
std::shared_ptr<NSCalendar> gregorian() { return NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian); }

NSInteger componentOf(NSCalendarUnit unit, const NSDate& date) { return calendar()->component(unit, date); }

// A formatter without a calendar of its own hands out a new one, of its locale and zone, that nothing else holds.
bool hasOwnCalendar(const NSDateFormatter& formatter) { return formatter.calendar().use_count() > 1; }

// Whether a formatter without a calendar of its own writes every date as another of the same kind: what
// stringFromDate reads (pattern or styles, locale, zone); the parse-only settings do not matter.
bool writesAlike(const NSDateFormatter& a, const NSDateFormatter& b) {
    if (a.dateFormat() != b.dateFormat() || a.dateStyle() != b.dateStyle() || a.timeStyle() != b.timeStyle())
        return false;
    if (!a.locale() || !b.locale() || a.locale()->localeIdentifier() != b.locale()->localeIdentifier()) return false;
    return a.timeZone() && b.timeZone() && a.timeZone()->isEqualToTimeZone(*b.timeZone());
}

// Cut toward zero, held inside the integer range.
NSInteger truncated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<NSInteger>(value);
}

}  // namespace

std::string lv_compareCureentTimeWithDate(NSTimeInterval timestamp) {
    const double d = timestamp - NSDate::date().timeIntervalSince1970();
    if (!(d <= -60)) return "刚刚";  // also a timestamp that is not a number
    const NSInteger minutes = truncated(d / -60);
    if (minutes <= 59) return NSString::stringWithFormat("%ld分钟前", minutes);
    const double hours = d / -3600;
    if (truncated(hours) <= 23) return NSString::stringWithFormat("%ld小时前", truncated(hours));
    const double days = hours / 24;
    const NSInteger wholeDays = truncated(days);
    if (wholeDays == 1 || wholeDays == 2) {
        const NSInteger hour = gregorian()->component(NSCalendarUnitHour, NSDate::dateWithTimeIntervalSince1970(timestamp));
        return NSString::stringWithFormat(wholeDays == 1 ? "昨天%ld时" : "前天%ld时", hour);
    }
    if (wholeDays <= 30) return NSString::stringWithFormat("%ld天前", wholeDays);
    const NSInteger months = truncated(days / 30);
    if (months <= 11) return NSString::stringWithFormat("%ld个月前", months);
    return NSString::stringWithFormat("%ld年前", months / 12);
}

std::string lv_getCurrentTimeStamp() {
    return NSString::stringWithFormat("%ld", truncated(NSDate::date().timeIntervalSince1970()));
}

std::string lv_displayTimeWithTimeStamp(NSTimeInterval timestamp) {
    const auto units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute;
    const NSDateComponents c = gregorian()->components(units, NSDate::dateWithTimeIntervalSince1970(timestamp));
    return NSString::stringWithFormat("%ld年%ld月%ld日 %ld:%ld", c.year(), c.month(), c.day(), c.hour(), c.minute());
}

std::string lv_displayTimeWithTimeStamp(NSTimeInterval timestamp, const std::string& formatter) {
    const bool milliseconds = PlistValue(timestamp).stringValue().size() == 13;
    return lv_getDateStringWithDate(NSDate::dateWithTimeIntervalSince1970(milliseconds ? timestamp / 1000 : timestamp),
                                    formatter);
}

std::string lv_getDateStringWithDate(const NSDate& date, const std::string& formatter) {
    // A formatter made anew costs little; compiling its pattern on the first text costs the most. A fresh one
    // is still made (the locale, zone and start-up hook of the moment), but the text comes from one kept on
    // this thread for the pattern whenever that one would write the same.
    // One with a calendar of its own (from the hook) is never reused: the calendar's week rules would count.
    auto fresh = NSNew<NSDateFormatter>();
    fresh->setDateFormat(formatter);
    thread_local std::map<std::string, std::shared_ptr<NSDateFormatter>> kept;
    if (hasOwnCalendar(*fresh)) {
        kept.erase(formatter);
        return fresh->stringFromDate(date);
    }
    const auto found = kept.find(formatter);
    if (found != kept.end() && writesAlike(*found->second, *fresh)) return found->second->stringFromDate(date);
    // Patterns are few and fixed (some from the string tables); a bound in case they are not.
    if (found == kept.end() && kept.size() >= 32) kept.clear();
    kept[formatter] = fresh;
    return fresh->stringFromDate(date);
}

std::string lv_calculateDaysWithDate(const NSDate& date) {
    const auto units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
    const NSDateComponents now = lv_getCalendarWithUnitFlags(units, NSDate::date());
    const NSDateComponents then = lv_getCalendarWithUnitFlags(units, date);
    if (now.year() != then.year() || now.month() != then.month()) return "";
    if (then.day() == now.day()) return "今天";
    if (then.day() == now.day() + 1) return "明天";
    if (then.day() == now.day() + 2) return "后天";
    return "";
}

NSUInteger lv_getEraWithDate(const NSDate& date) { return static_cast<NSUInteger>(componentOf(NSCalendarUnitEra, date)); }
NSUInteger lv_getYearWithDate(const NSDate& date) { return static_cast<NSUInteger>(componentOf(NSCalendarUnitYear, date)); }
NSUInteger lv_getMonthWithDate(const NSDate& date) {
    return static_cast<NSUInteger>(componentOf(NSCalendarUnitMonth, date));
}
NSUInteger lv_getDayWithDate(const NSDate& date) { return static_cast<NSUInteger>(componentOf(NSCalendarUnitDay, date)); }
NSUInteger lv_getHourWithDate(const NSDate& date) { return static_cast<NSUInteger>(componentOf(NSCalendarUnitHour, date)); }
NSUInteger lv_getMinuteWithDate(const NSDate& date) {
    return static_cast<NSUInteger>(componentOf(NSCalendarUnitMinute, date));
}
NSUInteger lv_getSecondWithDate(const NSDate& date) {
    return static_cast<NSUInteger>(componentOf(NSCalendarUnitSecond, date));
}
NSInteger lv_getWeekdayStringFromDate(const NSDate& date) { return componentOf(NSCalendarUnitWeekday, date); }

NSInteger lv_getDateTimeDifferenceWithBeginDate(const NSDate& beginDate, const NSDate& endDate) {
    return NSCalendar::currentCalendar()->components(NSCalendarUnitDay, beginDate, endDate).day();
}

NSDate lv_getMonthFirstDeteWithDate(const NSDate& date) {
    return lv_getDaysDateWithDate(date, -(static_cast<int64_t>(lv_getDayWithDate(date)) - 1));
}

NSDate lv_getMonthLastDayWithDate(const NSDate& date) {
    return lv_getDaysDateWithDate(lv_getMonthDateWithDate(lv_getMonthFirstDeteWithDate(date), 1), -1);
}

NSInteger lv_getWeekOfYearWithDate(const NSDate& date) {
    const NSDate lastDay = lv_getMonthLastDayWithDate(date);
    const NSUInteger year = lv_getYearWithDate(lastDay);
    // A year has at most 366 days: the 53rd step back always leaves it.
    NSInteger k = 1;
    while (k < 53 && lv_getYearWithDate(lv_getDaysDateWithDate(lastDay, -7 * k)) == year) ++k;
    return k;
}

NSDate lv_getTomorrowDay(const NSDate& date) {
    auto calendar = gregorian();
    NSDateComponents c = calendar->components(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitWeekday, date);
    c.setDay(c.day() + 1);
    c.setWeekday(NSDateComponentUndefined);  // the day decides; a stale weekday would fight it
    return calendar->dateFromComponents(c).value_or(date);
}

NSDate lv_getYearDateWithDate(const NSDate& date, int64_t years) {
    return calendar()->dateByAddingUnit(NSCalendarUnitYear, years, date).value_or(date);
}

NSDate lv_getMonthDateWithDate(const NSDate& date, int64_t months) {
    NSDateComponents c;
    c.setMonth(months);
    return lv_getDateWithDateComponents(c, date);
}

NSDate lv_getDaysDateWithDate(const NSDate& date, int64_t days) {
    NSDateComponents c;
    c.setDay(days);
    return lv_getDateWithDateComponents(c, date);
}

NSDate lv_getHoursDateWithDate(const NSDate& date, int64_t hours) {
    NSDateComponents c;
    c.setHour(hours);
    return lv_getDateWithDateComponents(c, date);
}

NSDate lv_getDateWithDateComponents(const NSDateComponents& components, const NSDate& date) {
    return calendar()->dateByAddingComponents(components, date).value_or(date);
}

bool lv_isLeapYear(const NSDate& date) {
    const NSUInteger year = lv_getYearWithDate(date);
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool lv_checkTodayWithDate(const NSDate& date) {
    const auto units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
    const NSDateComponents now = lv_getCalendarWithUnitFlags(units, NSDate::date());
    const NSDateComponents then = lv_getCalendarWithUnitFlags(units, date);
    return now.year() == then.year() && now.month() == then.month() && now.day() == then.day();
}

NSDateComponents lv_getCalendarWithUnitFlags(NSCalendarUnit unitFlags, const NSDate& date) {
    return calendar()->components(unitFlags, date);
}

}  // namespace LVDate
