#pragma once
// The application's date category: calendar tests, arithmetic, components and formatting shortcuts.
// Calendar work uses one process-wide auto-updating current calendar, made on first use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDateFormatter.h"

// Named after class and category: several classes of the application have a category "Extension".
namespace NSDateExtension {

std::shared_ptr<NSCalendar> currentCalendar();

NSDate dateWithDaysFromNow(int64_t days);
NSDate dateWithDaysBeforeNow(int64_t days);
NSDate dateTomorrow();
NSDate dateYesterday();
NSDate dateWithHoursFromNow(int64_t hours);
NSDate dateWithHoursBeforeNow(int64_t hours);
NSDate dateWithMinutesFromNow(int64_t minutes);
NSDate dateWithMinutesBeforeNow(int64_t minutes);

std::string stringWithFormat(const NSDate& date, const std::string& format);
std::string stringWithDateStyle(const NSDate& date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle);
std::string shortString(const NSDate& date);
std::string shortTimeString(const NSDate& date);
std::string shortDateString(const NSDate& date);
std::string mediumString(const NSDate& date);
std::string mediumTimeString(const NSDate& date);
std::string mediumDateString(const NSDate& date);
std::string longString(const NSDate& date);
std::string longTimeString(const NSDate& date);
std::string longDateString(const NSDate& date);

bool isEqualToDateIgnoringTime(const NSDate& date, const NSDate& other);
bool isToday(const NSDate& date);
bool isTomorrow(const NSDate& date);
bool isYesterday(const NSDate& date);
// Equal week-of-month numbers and less than seven days apart.
bool isSameWeekAsDate(const NSDate& date, const NSDate& other);
bool isThisWeek(const NSDate& date);
bool isNextWeek(const NSDate& date);
bool isLastWeek(const NSDate& date);
bool isSameMonthAsDate(const NSDate& date, const NSDate& other);
bool isThisMonth(const NSDate& date);
bool isLastMonth(const NSDate& date);
bool isNextMonth(const NSDate& date);
bool isSameYearAsDate(const NSDate& date, const NSDate& other);
bool isThisYear(const NSDate& date);
bool isNextYear(const NSDate& date);
bool isLastYear(const NSDate& date);
bool isEarlierThanDate(const NSDate& date, const NSDate& other);
bool isLaterThanDate(const NSDate& date, const NSDate& other);
bool isInFuture(const NSDate& date);
bool isInPast(const NSDate& date);
bool isTypicallyWeekend(const NSDate& date);
bool isTypicallyWorkday(const NSDate& date);

NSDate dateByAddingYears(const NSDate& date, int64_t years);
NSDate dateByAddingMonths(const NSDate& date, int64_t months);
NSDate dateByAddingDays(const NSDate& date, int64_t days);
NSDate dateBySubtractingYears(const NSDate& date, int64_t years);
NSDate dateBySubtractingMonths(const NSDate& date, int64_t months);
NSDate dateBySubtractingDays(const NSDate& date, int64_t days);
NSDate dateByAddingHours(const NSDate& date, int64_t hours);
NSDate dateByAddingMinutes(const NSDate& date, int64_t minutes);
NSDate dateBySubtractingHours(const NSDate& date, int64_t hours);
NSDate dateBySubtractingMinutes(const NSDate& date, int64_t minutes);

// Components from the other date to this one.
NSDateComponents componentsWithOffsetFromDate(const NSDate& date, const NSDate& other);
int64_t minutesAfterDate(const NSDate& date, const NSDate& other);
int64_t minutesBeforeDate(const NSDate& date, const NSDate& other);
int64_t hoursAfterDate(const NSDate& date, const NSDate& other);
int64_t hoursBeforeDate(const NSDate& date, const NSDate& other);
int64_t daysAfterDate(const NSDate& date, const NSDate& other);
int64_t daysBeforeDate(const NSDate& date, const NSDate& other);
int64_t distanceInDaysToDate(const NSDate& date, const NSDate& other);

NSDate dateAtStartOfDay(const NSDate& date);
NSDate dateAtEndOfDay(const NSDate& date);

int64_t nearestHour(const NSDate& date);  // the hour of now + 30 minutes; the date plays no part
int64_t hour(const NSDate& date);
int64_t minute(const NSDate& date);
int64_t seconds(const NSDate& date);
int64_t day(const NSDate& date);
int64_t month(const NSDate& date);
int64_t week(const NSDate& date);  // week of the month
int64_t weekday(const NSDate& date);
int64_t nthWeekday(const NSDate& date);
int64_t year(const NSDate& date);

// A new formatter with the phone's local time zone and the pattern reads the text.
std::optional<NSDate> date(const std::string& text, const std::string& WithFormat);
NSDate dateWithYMD(const NSDate& date);
NSDate dateWithFormatter(const NSDate& date, const std::string& format);
// This date minus the other, in seconds.
double compareWithOtherDate(const NSDate& date, const NSDate& other);

}  // namespace NSDateExtension
