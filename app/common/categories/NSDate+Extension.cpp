/*
 * Offers calendar tests, arithmetic and formatting on NSDate as free functions over a few private
 * helpers. Shortcuts such as isToday or isThisMonth fill in the current time and pass on to a
 * general function. Years, months and days move through the calendar, while hours and minutes are
 * fixed numbers of seconds. Component reads share the calendar from currentCalendar(), whereas
 * adding and distanceInDaysToDate ask NSCalendar directly.
 */
#include "common/categories/NSDate+Extension.h"

#include <mutex>

#include "Foundation/NSTimeZone.h"

namespace NSDateExtension {

namespace {

// Seven days of 86400 seconds, so a week with a clock change differs from it by that shift.
constexpr NSTimeInterval kWeek = 604800;
// Leaves out the time of day, which lets day comparison ignore it and atTime replace it.
constexpr NSCalendarUnit kDayUnits = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;

NSInteger componentOf(NSCalendarUnit unit, const NSDate& date) { return currentCalendar()->component(unit, date); }

// Sets a single component, so the others stay put, and lets the calendar fit the result: 31
// January plus one month is the last day of February. If the calendar gives no date, the input
// comes back unchanged and the caller cannot tell.
NSDate adding(const NSDate& date, NSCalendarUnit unit, int64_t count) {
    NSDateComponents parts;
    switch (unit) {
    case NSCalendarUnitYear: parts.setYear(count); break;
    case NSCalendarUnitMonth: parts.setMonth(count); break;
    default: parts.setDay(count); break;
    }
    return NSCalendar::currentCalendar()->dateByAddingComponents(parts, date).value_or(date);
}

// Takes the day of `date` in the shared calendar and rebuilds it with the given time. Fractions of
// a second are not among the units read, so they are dropped.
NSDate atTime(const NSDate& date, NSInteger hour, NSInteger minute, NSInteger second) {
    auto calendar = currentCalendar();
    NSDateComponents parts = calendar->components(kDayUnits, date);
    parts.setHour(hour);
    parts.setMinute(minute);
    parts.setSecond(second);
    return calendar->dateFromComponents(parts).value_or(date);
}

// A new formatter per call, so a caller can adjust it, as date() does with the time zone, without
// affecting others.
std::shared_ptr<NSDateFormatter> formatterWithPattern(const std::string& format) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(format);
    return formatter;
}

}  // namespace

// call_once makes concurrent first calls share one calendar. The auto-updating kind follows
// changes to the user's settings, so it can be kept for the life of the process.
std::shared_ptr<NSCalendar> currentCalendar() {
    static std::once_flag once;
    static std::shared_ptr<NSCalendar> calendar;
    std::call_once(once, [] { calendar = NSCalendar::autoupdatingCurrentCalendar(); });
    return calendar;
}

// Goes through the calendar, so the time of day is kept across a clock change, unlike adding 86400
// seconds.
NSDate dateWithDaysFromNow(int64_t days) { return dateByAddingDays(NSDate::date(), days); }
NSDate dateWithDaysBeforeNow(int64_t days) { return dateByAddingDays(NSDate::date(), -days); }
NSDate dateTomorrow() { return dateWithDaysFromNow(1); }
NSDate dateYesterday() { return dateWithDaysBeforeNow(1); }
// Elapsed time, not clock time; the double factor also keeps the multiplication out of integer
// arithmetic.
NSDate dateWithHoursFromNow(int64_t hours) { return NSDate::dateWithTimeIntervalSinceNow(3600.0 * hours); }
NSDate dateWithHoursBeforeNow(int64_t hours) { return NSDate::dateWithTimeIntervalSinceNow(-3600.0 * hours); }
NSDate dateWithMinutesFromNow(int64_t minutes) { return NSDate::dateWithTimeIntervalSinceNow(60.0 * minutes); }
NSDate dateWithMinutesBeforeNow(int64_t minutes) { return NSDate::dateWithTimeIntervalSinceNow(-60.0 * minutes); }

std::string stringWithFormat(const NSDate& date, const std::string& format) {
    return formatterWithPattern(format)->stringFromDate(date);
}

// NSDateFormatterNoStyle leaves that half out; the shortcuts below differ just in the pair of
// styles they pass.
std::string stringWithDateStyle(const NSDate& date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateStyle(dateStyle);
    formatter->setTimeStyle(timeStyle);
    return formatter->stringFromDate(date);
}

std::string shortString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterShortStyle, NSDateFormatterShortStyle); }
std::string shortTimeString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterNoStyle, NSDateFormatterShortStyle); }
std::string shortDateString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterShortStyle, NSDateFormatterNoStyle); }
std::string mediumString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterMediumStyle, NSDateFormatterMediumStyle); }
std::string mediumTimeString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterNoStyle, NSDateFormatterMediumStyle); }
std::string mediumDateString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterMediumStyle, NSDateFormatterNoStyle); }
std::string longString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterLongStyle, NSDateFormatterLongStyle); }
std::string longTimeString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterNoStyle, NSDateFormatterLongStyle); }
std::string longDateString(const NSDate& d) { return stringWithDateStyle(d, NSDateFormatterLongStyle, NSDateFormatterNoStyle); }

// Compares calendar days, not distance: 23:59 and 00:01 two minutes later differ, while 00:01 and
// 23:59 of one day are equal.
bool isEqualToDateIgnoringTime(const NSDate& date, const NSDate& other) {
    auto calendar = currentCalendar();
    NSDateComponents a = calendar->components(kDayUnits, date);
    NSDateComponents b = calendar->components(kDayUnits, other);
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

bool isToday(const NSDate& date) { return isEqualToDateIgnoringTime(date, NSDate::date()); }
bool isTomorrow(const NSDate& date) { return isEqualToDateIgnoringTime(date, dateTomorrow()); }
bool isYesterday(const NSDate& date) { return isEqualToDateIgnoringTime(date, dateYesterday()); }

// Week-of-month numbers repeat, so week 2 of March equals week 2 of April on the first test; the
// distance test then tells them apart.
bool isSameWeekAsDate(const NSDate& date, const NSDate& other) {
    if (componentOf(NSCalendarUnitWeekOfMonth, date) != componentOf(NSCalendarUnitWeekOfMonth, other)) return false;
    NSTimeInterval apart = date.timeIntervalSinceDate(other);
    // Both bounds are exclusive: exactly seven days apart is not the same week.
    return apart < kWeek && apart > -kWeek;
}

bool isThisWeek(const NSDate& date) { return isSameWeekAsDate(date, NSDate::date()); }
// Moves the reference by a week, then asks the same question as isThisWeek.
bool isNextWeek(const NSDate& date) { return isSameWeekAsDate(date, NSDate::dateWithTimeIntervalSinceNow(kWeek)); }
bool isLastWeek(const NSDate& date) { return isSameWeekAsDate(date, NSDate::dateWithTimeIntervalSinceNow(-kWeek)); }

// The year has to match too, or March 2023 would equal March 2024.
bool isSameMonthAsDate(const NSDate& date, const NSDate& other) {
    return componentOf(NSCalendarUnitMonth, date) == componentOf(NSCalendarUnitMonth, other) &&
           componentOf(NSCalendarUnitYear, date) == componentOf(NSCalendarUnitYear, other);
}

bool isThisMonth(const NSDate& date) { return isSameMonthAsDate(date, NSDate::date()); }
// The calendar step carries the year, so in January this tests for December of the year before.
// From 31 March it lands on the last day of February, still the right month.
bool isLastMonth(const NSDate& date) { return isSameMonthAsDate(date, dateBySubtractingMonths(NSDate::date(), 1)); }
bool isNextMonth(const NSDate& date) { return isSameMonthAsDate(date, dateByAddingMonths(NSDate::date(), 1)); }

bool isSameYearAsDate(const NSDate& date, const NSDate& other) {
    return componentOf(NSCalendarUnitYear, date) == componentOf(NSCalendarUnitYear, other);
}

bool isThisYear(const NSDate& date) { return isSameYearAsDate(date, NSDate::date()); }
// Compares year numbers, not distance: on 31 December the next day already counts as next year.
bool isNextYear(const NSDate& date) { return year(date) == year(NSDate::date()) + 1; }
bool isLastYear(const NSDate& date) { return year(date) + 1 == year(NSDate::date()); }

// Compares full instants, time of day included; equal dates are neither earlier nor later.
bool isEarlierThanDate(const NSDate& date, const NSDate& other) { return date.compare(other) == NSOrderedAscending; }
bool isLaterThanDate(const NSDate& date, const NSDate& other) { return date.compare(other) == NSOrderedDescending; }
bool isInFuture(const NSDate& date) { return isLaterThanDate(date, NSDate::date()); }
bool isInPast(const NSDate& date) { return isEarlierThanDate(date, NSDate::date()); }

// Weekdays are numbered from Sunday as 1 to Saturday as 7, whatever day the user's week starts on.
bool isTypicallyWeekend(const NSDate& date) {
    NSInteger day = componentOf(NSCalendarUnitWeekday, date);
    return day == 1 || day == 7;
}

bool isTypicallyWorkday(const NSDate& date) { return !isTypicallyWeekend(date); }

NSDate dateByAddingYears(const NSDate& date, int64_t years) { return adding(date, NSCalendarUnitYear, years); }
NSDate dateByAddingMonths(const NSDate& date, int64_t months) { return adding(date, NSCalendarUnitMonth, months); }
NSDate dateByAddingDays(const NSDate& date, int64_t days) { return adding(date, NSCalendarUnitDay, days); }
// Subtraction negates the count and reuses the adding function. It need not undo an addition: 31
// March minus one month is 28 February in a common year, and plus one month is then 28 March.
NSDate dateBySubtractingYears(const NSDate& date, int64_t years) { return dateByAddingYears(date, -years); }
NSDate dateBySubtractingMonths(const NSDate& date, int64_t months) { return dateByAddingMonths(date, -months); }
NSDate dateBySubtractingDays(const NSDate& date, int64_t days) { return dateByAddingDays(date, -days); }
// Adds exactly 3600 seconds per hour, so the clock reading can shift by a different amount over a
// clock change.
NSDate dateByAddingHours(const NSDate& date, int64_t hours) { return date.dateByAddingTimeInterval(3600.0 * hours); }
NSDate dateByAddingMinutes(const NSDate& date, int64_t minutes) { return date.dateByAddingTimeInterval(60.0 * minutes); }
NSDate dateBySubtractingHours(const NSDate& date, int64_t hours) { return dateByAddingHours(date, -hours); }
NSDate dateBySubtractingMinutes(const NSDate& date, int64_t minutes) { return dateByAddingMinutes(date, -minutes); }

// The start is `other` and the end `date`, so parts are negative when `date` is earlier. Larger
// units are filled first: from 1 January 2023 to 1 March 2024 is 1 year, 2 months and 0 days.
NSDateComponents componentsWithOffsetFromDate(const NSDate& date, const NSDate& other) {
    constexpr NSCalendarUnit units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                     NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitWeekday |
                                     NSCalendarUnitWeekdayOrdinal | NSCalendarUnitWeekOfMonth;
    return currentCalendar()->components(units, other, date);
}

// The cast cuts toward zero: 90 seconds gives 1, -90 gives -1 and 59 gives 0. The Before variants
// swap the operands and so flip the sign.
int64_t minutesAfterDate(const NSDate& date, const NSDate& other) { return static_cast<int64_t>(date.timeIntervalSinceDate(other) / 60); }
int64_t minutesBeforeDate(const NSDate& date, const NSDate& other) { return static_cast<int64_t>(other.timeIntervalSinceDate(date) / 60); }
int64_t hoursAfterDate(const NSDate& date, const NSDate& other) { return static_cast<int64_t>(date.timeIntervalSinceDate(other) / 3600); }
int64_t hoursBeforeDate(const NSDate& date, const NSDate& other) { return static_cast<int64_t>(other.timeIntervalSinceDate(date) / 3600); }
// Counts full spans of 86400 seconds, so 23 hours is 0 even when midnight lies between.
int64_t daysAfterDate(const NSDate& date, const NSDate& other) { return static_cast<int64_t>(date.timeIntervalSinceDate(other) / 86400); }
int64_t daysBeforeDate(const NSDate& date, const NSDate& other) { return static_cast<int64_t>(other.timeIntervalSinceDate(date) / 86400); }

// Asking for days alone puts the whole span into that component: 1 March to 10 April is 40, not 1
// month and 9 days. The result is positive when `other` is later, the opposite sign to
// daysAfterDate.
int64_t distanceInDaysToDate(const NSDate& date, const NSDate& other) {
    auto gregorian = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    return gregorian->components(NSCalendarUnitDay, date, other).day();
}

NSDate dateAtStartOfDay(const NSDate& date) { return atTime(date, 0, 0, 0); }
// The last whole second of the day; an instant half a second later still belongs to the day but
// compares as later.
NSDate dateAtEndOfDay(const NSDate& date) { return atTime(date, 23, 59, 59); }

// Adding half an hour and reading the hour rounds it: 10:29 gives 10, 10:30 gives 11 and 23:45
// gives 0.
int64_t nearestHour(const NSDate&) { return componentOf(NSCalendarUnitHour, NSDate::dateWithTimeIntervalSinceNow(1800)); }
int64_t hour(const NSDate& date) { return componentOf(NSCalendarUnitHour, date); }
int64_t minute(const NSDate& date) { return componentOf(NSCalendarUnitMinute, date); }
int64_t seconds(const NSDate& date) { return componentOf(NSCalendarUnitSecond, date); }
int64_t day(const NSDate& date) { return componentOf(NSCalendarUnitDay, date); }
int64_t month(const NSDate& date) { return componentOf(NSCalendarUnitMonth, date); }
int64_t week(const NSDate& date) { return componentOf(NSCalendarUnitWeekOfMonth, date); }
int64_t weekday(const NSDate& date) { return componentOf(NSCalendarUnitWeekday, date); }
// Counts occurrences of the weekday within the month: the 8th to the 14th give 2, whichever
// weekday they fall on.
int64_t nthWeekday(const NSDate& date) { return componentOf(NSCalendarUnitWeekdayOrdinal, date); }
int64_t year(const NSDate& date) { return componentOf(NSCalendarUnitYear, date); }

// Text that does not fit the pattern gives an empty optional, not a substitute date.
std::optional<NSDate> date(const std::string& text, const std::string& WithFormat) {
    auto formatter = formatterWithPattern(WithFormat);
    formatter->setTimeZone(NSTimeZone::localTimeZone());
    return formatter->dateFromString(text);
}

// Cuts the time of day: 2024-05-17 15:42 becomes 2024-05-17 at the start of the day.
NSDate dateWithYMD(const NSDate& date) { return dateWithFormatter(date, "yyyy-MM-dd"); }

// Writes the date out and reads it back, so whatever the pattern omits is lost. One formatter does
// both, which keeps time zone and locale the same on the way out and back. If the text cannot be
// read back, the date is returned uncut.
NSDate dateWithFormatter(const NSDate& date, const std::string& format) {
    auto formatter = formatterWithPattern(format);
    return formatter->dateFromString(formatter->stringFromDate(date)).value_or(date);
}

// A signed difference with fractions, not an ordering value: 1.5 seconds earlier gives -1.5.
double compareWithOtherDate(const NSDate& date, const NSDate& other) {
    return date.timeIntervalSince1970() - other.timeIntervalSince1970();
}

}  // namespace NSDateExtension
