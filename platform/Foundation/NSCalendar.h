#pragma once
// Calendars: splitting dates into components and building them again, calendar arithmetic, day and
// week boundaries. Only the Gregorian calendar exists here ("gregorian", and "iso8601", which is the
// Gregorian calendar with weeks from Monday and at least four days in the first week).
//
// A calendar guards itself: its operations may be called from any thread. Units larger than a day
// (days, months, years) move by the calendar's wall clock, so adding a day across a daylight-saving
// change keeps the time of day; hours, minutes and seconds are elapsed time. A local time that the
// zone skips (the hour lost in spring) moves forward by the length of the gap.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSDateComponents.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"
#include "Foundation/NSTimeZone.h"

inline const std::string NSCalendarIdentifierGregorian = "gregorian";
inline const std::string NSCalendarIdentifierISO8601 = "iso8601";

enum NSCalendarOptions : NSUInteger {
    NSCalendarWrapComponents = 1UL << 0,  // adding rolls a field within its range and leaves larger ones
    NSCalendarMatchStrictly = 1UL << 1,
    NSCalendarSearchBackwards = 1UL << 2,
    NSCalendarMatchPreviousTimePreservingSmallerUnits = 1UL << 8,
    NSCalendarMatchNextTimePreservingSmallerUnits = 1UL << 9,
    NSCalendarMatchNextTime = 1UL << 10,
    NSCalendarMatchFirst = 1UL << 12,
    NSCalendarMatchLast = 1UL << 13,
};

class NSCalendar : public NSObject {
public:
    // A Gregorian calendar in the default time zone and current locale of the moment of the call.
    static std::shared_ptr<NSCalendar> currentCalendar();
    // One shared calendar that follows the default time zone and the current locale as they change
    // (what is set on it explicitly stays).
    static std::shared_ptr<NSCalendar> autoupdatingCurrentCalendar();
    // Null for identifiers other than NSCalendarIdentifierGregorian and NSCalendarIdentifierISO8601.
    static std::shared_ptr<NSCalendar> calendarWithIdentifier(const std::string& identifier);
    NSCalendar();
    ~NSCalendar() override;
    // False (and the calendar unusable) for an identifier this platform does not have.
    bool initWithCalendarIdentifier(const std::string& identifier);

    std::string calendarIdentifier() const { return _identifier; }
    std::shared_ptr<NSTimeZone> timeZone() const;
    void setTimeZone(std::shared_ptr<NSTimeZone> zone);  // null: the default zone of the moment
    std::shared_ptr<NSLocale> locale() const;
    void setLocale(std::shared_ptr<NSLocale> locale);    // null: the current locale of the moment
    // 1 = Sunday ... 7 = Saturday; the locale's unless set (Sunday for en_US and zh_CN).
    NSUInteger firstWeekday() const;
    void setFirstWeekday(NSUInteger weekday);
    NSUInteger minimumDaysInFirstWeek() const;
    void setMinimumDaysInFirstWeek(NSUInteger days);

    // The date's fields for the units asked for; the others stay undefined.
    NSDateComponents components(NSCalendarUnit units, const NSDate& date) const;
    // The difference from one date to the other, counted from the largest unit asked for down to
    // the smallest (a month and a day, not 32 days); negative when toDate is earlier.
    NSDateComponents components(NSCalendarUnit units, const NSDate& fromDate, const NSDate& toDate) const;
    NSInteger component(NSCalendarUnit unit, const NSDate& date) const;
    // Unset fields start from 0001-01-01 00:00:00; fields beyond their range carry into the larger
    // ones (second 4000 is 1 h 6 min 40 s). Empty when no date can be made (values beyond range).
    std::optional<NSDate> dateFromComponents(const NSDateComponents& components) const;
    // Adds the defined fields, largest first. Month ends are pinned: 31 January plus a month is the
    // last day of February.
    std::optional<NSDate> dateByAddingComponents(const NSDateComponents& components, const NSDate& date,
                                                 NSCalendarOptions options = NSCalendarOptions(0)) const;
    std::optional<NSDate> dateByAddingUnit(NSCalendarUnit unit, NSInteger value, const NSDate& date,
                                           NSCalendarOptions options = NSCalendarOptions(0)) const;
    // The date's day at that time; empty for an hour beyond 0-23 or minute or second beyond 0-59.
    std::optional<NSDate> dateBySettingHour(NSInteger hour, NSInteger minute, NSInteger second, const NSDate& date,
                                            NSCalendarOptions options = NSCalendarOptions(0)) const;

    // The values the smaller unit takes within the larger one at the date: days in that month {1, 29},
    // hours of a day {0, 24}. {NSNotFound, NSNotFound} for a pair without meaning.
    NSRange rangeOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, const NSDate& date) const;
    // The unit that holds the date: its first moment and its length. False for an unsupported unit.
    bool rangeOfUnit(NSCalendarUnit unit, NSDate* startDate, NSTimeInterval* interval, const NSDate& date) const;
    // The position (from 1) of the smaller unit within the larger one: day 60 of a year, the third day
    // of the week counted from firstWeekday. NSNotFound for a pair without meaning.
    NSUInteger ordinalityOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, const NSDate& date) const;
    NSDate startOfDayForDate(const NSDate& date) const;

    bool isDateInToday(const NSDate& date) const;
    bool isDateInYesterday(const NSDate& date) const;
    bool isDateInTomorrow(const NSDate& date) const;
    // Saturday or Sunday for the locales here (the locale's weekend).
    bool isDateInWeekend(const NSDate& date) const;
    // isDate:inSameDayAsDate:
    bool isDate(const NSDate& date1, const NSDate& date2) const;
    // isDate:equalToDate:toUnitGranularity:
    bool isDate(const NSDate& date1, const NSDate& date2, NSCalendarUnit unit) const;
    // Compares the units holding each date: two times of one day are the same at day granularity.
    NSComparisonResult compareDate(const NSDate& date1, const NSDate& date2, NSCalendarUnit unit) const;

private:
    struct Data;  // the ICU calendar and what was last applied to it, under a lock
    template <class F> auto withCalendar(F&& work) const;
    std::shared_ptr<NSTimeZone> effectiveZone() const;
    std::shared_ptr<NSLocale> effectiveLocale() const;

    std::string _identifier;
    bool _autoupdating = false;
    std::unique_ptr<Data> _data;
    // Explicit settings; unset ones follow the zone, locale or the locale's week rules.
    std::shared_ptr<NSTimeZone> _timeZone;
    std::shared_ptr<NSLocale> _locale;
    NSUInteger _firstWeekday = 0;
    NSUInteger _minimumDays = 0;
};
