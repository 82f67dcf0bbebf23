#pragma once
// NSDate(LVDate): relative time texts, timestamps, pattern texts, calendar components, month ends,
// calendar arithmetic and day tests. All class operations.
//
// The calendar is the auto-updating current calendar (the phone's calendar and time zone) unless an
// operation says otherwise; every date formatter is a new one made with the plain initialiser, so the
// process's formatter hook (the fixed locale) applies. "Now" is the process clock (Foundation/NSClock.h).
// Relative time texts are fixed Chinese texts. Arithmetic that the calendar cannot do (dates beyond its
// range) gives the date it was given.

#include <cstdint>
#include <string>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDateComponents.h"
#include "Foundation/NSObjCRuntime.h"

namespace LVDate {

// "刚刚", "%ld分钟前", "%ld小时前", "昨天%ld时", "前天%ld时", "%ld天前", "%ld个月前", "%ld年前"
// for a timestamp in seconds since 1970; future times are "刚刚".
std::string lv_compareCureentTimeWithDate(NSTimeInterval timestamp);
// Whole seconds since 1970 now.
std::string lv_getCurrentTimeStamp();
// "2025年12月5日 8:3": year, month, day, hour and minute without leading zeros.
std::string lv_displayTimeWithTimeStamp(NSTimeInterval timestamp);
// A timestamp whose plain decimal text has 13 digits is read as milliseconds, others as seconds.
std::string lv_displayTimeWithTimeStamp(NSTimeInterval timestamp, const std::string& formatter);
std::string lv_getDateStringWithDate(const NSDate& date, const std::string& formatter);
// "今天", "明天", "后天" within the same month, else the empty text.
std::string lv_calculateDaysWithDate(const NSDate& date);

NSUInteger lv_getEraWithDate(const NSDate& date);
NSUInteger lv_getYearWithDate(const NSDate& date);
NSUInteger lv_getMonthWithDate(const NSDate& date);
NSUInteger lv_getDayWithDate(const NSDate& date);
NSUInteger lv_getHourWithDate(const NSDate& date);
NSUInteger lv_getMinuteWithDate(const NSDate& date);
NSUInteger lv_getSecondWithDate(const NSDate& date);
// The weekday number: 1 = Sunday ... 7 = Saturday.
NSInteger lv_getWeekdayStringFromDate(const NSDate& date);
// Whole days from begin to end; negative when end is earlier.
NSInteger lv_getDateTimeDifferenceWithBeginDate(const NSDate& beginDate, const NSDate& endDate);

// Day 1 of the date's month at the same time of day.
NSDate lv_getMonthFirstDeteWithDate(const NSDate& date);
// The last day of the date's month at the same time of day.
NSDate lv_getMonthLastDayWithDate(const NSDate& date);
// The day of the year of the month's last day divided by 7, rounded up.
NSInteger lv_getWeekOfYearWithDate(const NSDate& date);
// 00:00 of the next day (Gregorian, the phone's time zone).
NSDate lv_getTomorrowDay(const NSDate& date);

NSDate lv_getYearDateWithDate(const NSDate& date, int64_t years);
NSDate lv_getMonthDateWithDate(const NSDate& date, int64_t months);
NSDate lv_getDaysDateWithDate(const NSDate& date, int64_t days);
NSDate lv_getHoursDateWithDate(const NSDate& date, int64_t hours);
NSDate lv_getDateWithDateComponents(const NSDateComponents& components, const NSDate& date);

// The Gregorian rule for the date's year.
bool lv_isLeapYear(const NSDate& date);
bool lv_checkTodayWithDate(const NSDate& date);
NSDateComponents lv_getCalendarWithUnitFlags(NSCalendarUnit unitFlags, const NSDate& date);

}  // namespace LVDate
