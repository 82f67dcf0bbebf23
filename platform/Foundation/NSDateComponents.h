#pragma once
// Calendar units and the date-components value: a set of calendar fields (year, month, day, hour ...)
// of which any may be unset (NSDateComponentUndefined). A value; NSCalendar reads and builds them.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSObjCRuntime.h"

#include "Foundation/Forward.h"

enum NSCalendarUnit : NSUInteger {
    NSCalendarUnitEra = 1UL << 1,
    NSCalendarUnitYear = 1UL << 2,
    NSCalendarUnitMonth = 1UL << 3,
    NSCalendarUnitDay = 1UL << 4,
    NSCalendarUnitHour = 1UL << 5,
    NSCalendarUnitMinute = 1UL << 6,
    NSCalendarUnitSecond = 1UL << 7,
    NSCalendarUnitWeekday = 1UL << 9,
    NSCalendarUnitWeekdayOrdinal = 1UL << 10,
    NSCalendarUnitQuarter = 1UL << 11,
    NSCalendarUnitWeekOfMonth = 1UL << 12,
    NSCalendarUnitWeekOfYear = 1UL << 13,
    NSCalendarUnitYearForWeekOfYear = 1UL << 14,
    NSCalendarUnitNanosecond = 1UL << 15,
    NSCalendarUnitCalendar = 1UL << 20,
    NSCalendarUnitTimeZone = 1UL << 21,
};
constexpr NSCalendarUnit operator|(NSCalendarUnit a, NSCalendarUnit b) {
    return static_cast<NSCalendarUnit>(static_cast<NSUInteger>(a) | static_cast<NSUInteger>(b));
}
constexpr NSCalendarUnit operator&(NSCalendarUnit a, NSCalendarUnit b) {
    return static_cast<NSCalendarUnit>(static_cast<NSUInteger>(a) & static_cast<NSUInteger>(b));
}

inline constexpr NSInteger NSDateComponentUndefined = INT64_MAX;

class NSDateComponents {
public:
    NSDateComponents() = default;

    NSInteger era() const { return _era; }
    void setEra(NSInteger v) { _era = v; }
    NSInteger year() const { return _year; }
    void setYear(NSInteger v) { _year = v; }
    NSInteger month() const { return _month; }
    void setMonth(NSInteger v) { _month = v; }
    NSInteger day() const { return _day; }
    void setDay(NSInteger v) { _day = v; }
    NSInteger hour() const { return _hour; }
    void setHour(NSInteger v) { _hour = v; }
    NSInteger minute() const { return _minute; }
    void setMinute(NSInteger v) { _minute = v; }
    NSInteger second() const { return _second; }
    void setSecond(NSInteger v) { _second = v; }
    NSInteger nanosecond() const { return _nanosecond; }
    void setNanosecond(NSInteger v) { _nanosecond = v; }
    // 1 = Sunday ... 7 = Saturday.
    NSInteger weekday() const { return _weekday; }
    void setWeekday(NSInteger v) { _weekday = v; }
    // The n-th such weekday of the month (the second Tuesday: weekday 3, ordinal 2).
    NSInteger weekdayOrdinal() const { return _weekdayOrdinal; }
    void setWeekdayOrdinal(NSInteger v) { _weekdayOrdinal = v; }
    NSInteger quarter() const { return _quarter; }
    void setQuarter(NSInteger v) { _quarter = v; }
    NSInteger weekOfMonth() const { return _weekOfMonth; }
    void setWeekOfMonth(NSInteger v) { _weekOfMonth = v; }
    NSInteger weekOfYear() const { return _weekOfYear; }
    void setWeekOfYear(NSInteger v) { _weekOfYear = v; }
    NSInteger yearForWeekOfYear() const { return _yearForWeekOfYear; }
    void setYearForWeekOfYear(NSInteger v) { _yearForWeekOfYear = v; }
    bool isLeapMonth() const { return _leapMonth; }
    void setLeapMonth(bool v) { _leapMonth = v; }

    // Set when asked for with NSCalendarUnitCalendar / NSCalendarUnitTimeZone, or by the caller. A time
    // zone here takes precedence over the calendar's when a date is built from the components.
    const std::shared_ptr<NSCalendar>& calendar() const { return _calendar; }
    void setCalendar(std::shared_ptr<NSCalendar> calendar) { _calendar = std::move(calendar); }
    const std::shared_ptr<NSTimeZone>& timeZone() const { return _timeZone; }
    void setTimeZone(std::shared_ptr<NSTimeZone> zone) { _timeZone = std::move(zone); }

    // One field by its unit (a single unit; others read as undefined and are not stored).
    NSInteger valueForComponent(NSCalendarUnit unit) const;
    void setValue(NSInteger value, NSCalendarUnit unit);
    // The date these components give in their calendar; empty without a calendar or when impossible.
    std::optional<NSDate> date() const;

    bool operator==(const NSDateComponents& other) const;
    std::string description() const;  // "{year 2024; month 2; day 29}"

private:
    NSInteger _era = NSDateComponentUndefined;
    NSInteger _year = NSDateComponentUndefined;
    NSInteger _month = NSDateComponentUndefined;
    NSInteger _day = NSDateComponentUndefined;
    NSInteger _hour = NSDateComponentUndefined;
    NSInteger _minute = NSDateComponentUndefined;
    NSInteger _second = NSDateComponentUndefined;
    NSInteger _nanosecond = NSDateComponentUndefined;
    NSInteger _weekday = NSDateComponentUndefined;
    NSInteger _weekdayOrdinal = NSDateComponentUndefined;
    NSInteger _quarter = NSDateComponentUndefined;
    NSInteger _weekOfMonth = NSDateComponentUndefined;
    NSInteger _weekOfYear = NSDateComponentUndefined;
    NSInteger _yearForWeekOfYear = NSDateComponentUndefined;
    bool _leapMonth = false;
    std::shared_ptr<NSCalendar> _calendar;
    std::shared_ptr<NSTimeZone> _timeZone;
};
