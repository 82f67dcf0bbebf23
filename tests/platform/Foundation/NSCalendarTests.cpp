/*
 * Checks a Gregorian calendar by comparing its answers with instants written in UTC. The fixture
 * sets the default zone to Shanghai and the locale to en_US before each test body, so a calendar
 * from currentCalendar() works eight hours ahead of the literals and starts its weeks on Sunday.
 * The daylight saving tests build calendars for other zones instead. Field splitting, date
 * building, ranges, addition, differences, comparison and ordinals are tested in turn, mostly
 * through tables of cases. Two tests also change shared state, the clock and the default zone,
 * while they run.
 */
#include <gtest/gtest.h>

#include "support/DateTestSupport.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSClock.h"

using DateTest::utc;

namespace {

// Zone and locale are both set explicitly, so the result does not depend on the defaults that the
// fixture installs.
std::shared_ptr<NSCalendar> gregorianIn(const char* zone) {
    auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setTimeZone(NSTimeZone::timeZoneWithName(zone));
    calendar->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    return calendar;
}

// Hour, minute and second are set to 0 when omitted, not left undefined. Values go in unchecked,
// which lets tests pass day 0, month 13 or second 4000. Weekday and week fields stay unset.
NSDateComponents ymdhms(NSInteger year, NSInteger month, NSInteger day, NSInteger hour = 0, NSInteger minute = 0,
                        NSInteger second = 0) {
    NSDateComponents c;
    c.setYear(year);
    c.setMonth(month);
    c.setDay(day);
    c.setHour(hour);
    c.setMinute(minute);
    c.setSecond(second);
    return c;
}

class NSCalendarTest : public ::testing::Test {
protected:
    // Shanghai is at UTC+8 with no clock changes in the years tested, so local midnight is 16:00
    // UTC of the day before. Most expected values below rest on that.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    // The week expectations depend on this locale: the first weekday is 1 (Sunday), and a single
    // day is enough to make a first week.
    DateTest::ScopedCurrentLocale locale{"en_US"};
};

TEST_F(NSCalendarTest, SplitsDatesIntoComponents) {
    auto calendar = NSCalendar::currentCalendar();
    const NSCalendarUnit all = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                               NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitWeekday |
                               NSCalendarUnitWeekdayOrdinal | NSCalendarUnitWeekOfMonth | NSCalendarUnitWeekOfYear |
                               NSCalendarUnitYearForWeekOfYear | NSCalendarUnitNanosecond | NSCalendarUnitQuarter;
    // 2024-12-30 15:04:05.25 in Shanghai, a Monday in the first week of 2025.
    auto c = calendar->components(all, utc(2024, 12, 30, 7, 4, 5, 0.25));
    EXPECT_EQ(c.era(), 1);
    EXPECT_EQ(c.year(), 2024);
    EXPECT_EQ(c.month(), 12);
    EXPECT_EQ(c.day(), 30);
    EXPECT_EQ(c.hour(), 15);
    EXPECT_EQ(c.minute(), 4);
    EXPECT_EQ(c.second(), 5);
    // Exact equality works here because 0.25 has an exact binary form; a fraction such as 0.9
    // would need a tolerance.
    EXPECT_EQ(c.nanosecond(), 250000000);
    // Weekdays count from Sunday as 1, so Monday is 2.
    EXPECT_EQ(c.weekday(), 2);
    // The 30th is the fifth Monday of its month: (30 - 1) / 7 + 1 = 5.
    EXPECT_EQ(c.weekdayOrdinal(), 5);
    EXPECT_EQ(c.quarter(), 4);
    // December 2024 begins on a Sunday, so its weeks start on the 1st, 8th, 15th, 22nd and 29th,
    // and the 30th falls in the fifth.
    EXPECT_EQ(c.weekOfMonth(), 5);
    // The week from 29 December to 4 January contains 1 January, which makes it week 1 of 2025.
    // That is why the week-based year differs from year() here.
    EXPECT_EQ(c.weekOfYear(), 1);
    EXPECT_EQ(c.yearForWeekOfYear(), 2025);

    auto withCalendar = calendar->components(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitCalendar, utc(2024, 12, 30, 7));
    // Requesting the calendar unit stores the calendar in the result, and date() needs it to build
    // a date. The hour was not requested and counts as 0.
    EXPECT_EQ(withCalendar.calendar(), calendar);
    EXPECT_EQ(withCalendar.date(), utc(2024, 12, 29, 16));  // midnight of that day in Shanghai
    auto some = calendar->components(NSCalendarUnitYear | NSCalendarUnitTimeZone, utc(2024, 12, 30));
    // A unit that was not requested reads as undefined, not as 0.
    EXPECT_EQ(some.month(), NSDateComponentUndefined);
    ASSERT_NE(some.timeZone(), nullptr);
    EXPECT_EQ(some.timeZone()->name(), "Asia/Shanghai");
    // 17:00 UTC is already 01:00 on the next day in Shanghai.
    EXPECT_EQ(calendar->component(NSCalendarUnitHour, utc(2024, 12, 30, 17)), 1);
}

TEST_F(NSCalendarTest, BuildsDatesAndCarriesFieldsBeyondRange) {
    auto calendar = NSCalendar::currentCalendar();
    struct Case {
        const char* what;
        NSDateComponents components;
        NSDate expected;
    };
    // 4000 seconds are 1 h 6 min 40 s, so the local time is 01:06:40 on 1 May, or 17:06:40 UTC on
    // 30 April.
    NSDateComponents secondsOnly = ymdhms(2024, 5, 1, 0, 0, 4000);
    // Day 0 of March 2024 is 29 February, whose local midnight is 16:00 UTC on the 28th.
    NSDateComponents dayZero = ymdhms(2024, 3, 0);
    NSDateComponents month13 = ymdhms(2024, 13, 1);
    NSDateComponents nanoseconds = ymdhms(2024, 5, 1, 8);
    nanoseconds.setNanosecond(500000000);
    // May 2024 begins on a Wednesday, so its Tuesdays are the 7th and the 14th. No day is set; the
    // weekday and its ordinal have to be enough to find the 14th.
    NSDateComponents secondWeekday;  // the second Tuesday of May 2024
    secondWeekday.setYear(2024);
    secondWeekday.setMonth(5);
    secondWeekday.setWeekday(3);
    secondWeekday.setWeekdayOrdinal(2);
    // Week 1 of 2025 starts on Sunday 29 December 2024, so its Monday is the 30th. Only the
    // week-based year is set here, not the plain year.
    NSDateComponents weekBased;  // Monday of week 1 of 2025
    weekBased.setYearForWeekOfYear(2025);
    weekBased.setWeekOfYear(1);
    weekBased.setWeekday(2);
    // A zone in the components wins over the calendar's: 08:00 stays 08:00 UTC, where Shanghai's
    // offset would have given 00:00 UTC.
    NSDateComponents ownZone = ymdhms(2024, 5, 1, 8);
    ownZone.setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
    const Case cases[] = {
        {"second 4000 carries", secondsOnly, utc(2024, 4, 30, 17, 6, 40)},
        {"day 0 is the last of the month before", dayZero, utc(2024, 2, 28, 16)},
        {"month 13 is January next year", month13, utc(2024, 12, 31, 16)},
        {"nanoseconds", nanoseconds, utc(2024, 5, 1, 0, 0, 0, 0.5)},
        {"weekday ordinal", secondWeekday, utc(2024, 5, 13, 16)},
        {"week-based year", weekBased, utc(2024, 12, 29, 16)},
        {"the components' own zone", ownZone, utc(2024, 5, 1, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto date = calendar->dateFromComponents(c.components);
        ASSERT_TRUE(date.has_value());
        // The text comparison gives a readable failure, and the numeric one below covers the half
        // second with a microsecond of tolerance for rounding.
        EXPECT_EQ(date->description(), c.expected.description());
        EXPECT_NEAR(date->timeIntervalSince1970(), c.expected.timeIntervalSince1970(), 1e-6);
    }

    // Nothing set: 0001-01-01 00:00:00 in the calendar's zone.
    auto start = calendar->dateFromComponents(NSDateComponents());
    ASSERT_TRUE(start.has_value());
    // Reading the date back through the same calendar avoids spelling out the zone's offset in
    // year 1.
    auto back = calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour, *start);
    EXPECT_EQ(back.description(), "{year 1; month 1; day 1; hour 0}");

    // Every field read back builds the same date; a day of the month wins over a weekday that disagrees.
    const NSCalendarUnit all = NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                               NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitWeekday |
                               NSCalendarUnitWeekdayOrdinal | NSCalendarUnitWeekOfMonth | NSCalendarUnitWeekOfYear |
                               NSCalendarUnitYearForWeekOfYear;
    // The dates are chosen for their edges: a day whose week belongs to the next year, a New
    // Year's Day, and a UTC leap day that is already 1 March in Shanghai.
    for (NSDate date : {utc(2024, 12, 30, 7, 4, 5), utc(2021, 1, 1), utc(2024, 2, 29, 23, 59, 59)}) {
        SCOPED_TRACE(date.description());
        auto components = calendar->components(all, date);
        EXPECT_EQ(calendar->dateFromComponents(components), date);
        // Moves to the next weekday, with 7 wrapping to 1, so that it contradicts the day of the
        // month. Monday (2) becomes Tuesday (3), for example.
        components.setWeekday(components.weekday() % 7 + 1);
        EXPECT_EQ(calendar->dateFromComponents(components), date);
    }

    NSDateComponents huge;
    huge.setYear(2024);
    // 2^40 hours are about 125 million years. Carrying has a limit, and beyond it the result must
    // be empty instead of an overflowed date.
    huge.setHour(INT64_C(1) << 40);
    EXPECT_FALSE(calendar->dateFromComponents(huge).has_value());
}

TEST_F(NSCalendarTest, DaysOfTheMonthAndOtherRanges) {
    auto calendar = NSCalendar::currentCalendar();
    struct Case {
        NSCalendarUnit smaller, larger;
        NSDate date;
        NSRange range;
    };
    // A range is the first value and the number of values, so {1, 29} means days 1 to 29 and {0,
    // 24} hours 0 to 23. June 2024 begins on a Saturday and ends on a Sunday, so it touches six
    // weeks. A year does not fit in a day, and both parts are then NSNotFound.
    const Case cases[] = {
        {NSCalendarUnitDay, NSCalendarUnitMonth, utc(2024, 2, 10), {1, 29}},
        {NSCalendarUnitDay, NSCalendarUnitMonth, utc(2023, 2, 10), {1, 28}},
        {NSCalendarUnitDay, NSCalendarUnitMonth, utc(2024, 1, 31, 17), {1, 29}},  // already 1 February locally
        {NSCalendarUnitDay, NSCalendarUnitYear, utc(2024, 6, 1), {1, 366}},
        {NSCalendarUnitHour, NSCalendarUnitDay, utc(2024, 6, 1), {0, 24}},
        {NSCalendarUnitMinute, NSCalendarUnitHour, utc(2024, 6, 1), {0, 60}},
        {NSCalendarUnitMonth, NSCalendarUnitYear, utc(2024, 6, 1), {1, 12}},
        {NSCalendarUnitWeekday, NSCalendarUnitWeekOfYear, utc(2024, 6, 1), {1, 7}},
        {NSCalendarUnitWeekOfMonth, NSCalendarUnitMonth, utc(2024, 6, 10), {1, 6}},
        {NSCalendarUnitYear, NSCalendarUnitDay, utc(2024, 6, 1), {static_cast<NSUInteger>(NSNotFound), static_cast<NSUInteger>(NSNotFound)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.description());
        EXPECT_EQ(calendar->rangeOfUnit(c.smaller, c.larger, c.date), c.range);
    }
}

TEST_F(NSCalendarTest, UnitIntervals) {
    auto calendar = NSCalendar::currentCalendar();
    struct Case {
        NSCalendarUnit unit;
        NSDate date;
        NSDate start;
        NSTimeInterval interval;
    };
    // Starts are local: February begins at 16:00 UTC on 31 January. The week-based year 2025 runs
    // from 29 December 2024 up to 28 December 2025, which is 52 whole weeks or 364 days, not 365.
    const Case cases[] = {
        {NSCalendarUnitMonth, utc(2024, 2, 10, 5), utc(2024, 1, 31, 16), 29 * 86400.0},
        {NSCalendarUnitDay, utc(2024, 2, 10, 5, 30), utc(2024, 2, 9, 16), 86400},
        {NSCalendarUnitYear, utc(2024, 2, 10), utc(2023, 12, 31, 16), 366 * 86400.0},
        {NSCalendarUnitHour, utc(2024, 2, 10, 5, 30, 10, 0.5), utc(2024, 2, 10, 5), 3600},
        // Weeks start on Sunday in en_US: Monday 30 December 2024 is in the week of the 29th.
        {NSCalendarUnitWeekOfYear, utc(2024, 12, 30, 4), utc(2024, 12, 28, 16), 7 * 86400.0},
        {NSCalendarUnitYearForWeekOfYear, utc(2024, 12, 30, 4), utc(2024, 12, 28, 16), 364 * 86400.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.description());
        NSDate start;
        NSTimeInterval interval = 0;
        // Stops the test on failure, because the two output values mean nothing when the call
        // returns false.
        ASSERT_TRUE(calendar->rangeOfUnit(c.unit, &start, &interval, c.date));
        EXPECT_EQ(start, c.start) << start.description();
        EXPECT_EQ(interval, c.interval);
    }
    // A time zone has no start or length, so the call reports false.
    EXPECT_FALSE(calendar->rangeOfUnit(NSCalendarUnitTimeZone, nullptr, nullptr, utc(2024, 1, 1)));
}

TEST_F(NSCalendarTest, DaylightSavingChangesInNewYork) {
    // The first check asks about an instant after the clocks changed, but midnight was still at
    // UTC-5. The start of the day must therefore use the offset in force at midnight, giving 05:00
    // UTC and not 04:00.
    auto calendar = gregorianIn("America/New_York");
    // Spring forward on 2024-03-10: 02:00 EST becomes 03:00 EDT.
    EXPECT_EQ(calendar->startOfDayForDate(utc(2024, 3, 10, 16)), utc(2024, 3, 10, 5));
    // Adding a day keeps the local time of day, whatever the number of hours in between.
    auto nextDay = calendar->dateByAddingUnit(NSCalendarUnitDay, 1, utc(2024, 3, 9, 17));  // 12:00 EST
    ASSERT_TRUE(nextDay.has_value());
    EXPECT_EQ(*nextDay, utc(2024, 3, 10, 16));  // 12:00 EDT, 23 hours later
    // Hours are added as elapsed time instead, so 24 of them end an hour later on the local clock
    // than one day does.
    auto nextHours = calendar->dateByAddingUnit(NSCalendarUnitHour, 24, utc(2024, 3, 9, 17));
    EXPECT_EQ(*nextHours, utc(2024, 3, 10, 17));  // 13:00 EDT

    NSTimeInterval length = 0;
    // The start pointer may be null when just the length is wanted.
    ASSERT_TRUE(calendar->rangeOfUnit(NSCalendarUnitDay, nullptr, &length, utc(2024, 3, 10, 16)));
    EXPECT_EQ(length, 23 * 3600.0);
    // Clocks go back on 3 November 2024, so this day is an hour longer than usual.
    ASSERT_TRUE(calendar->rangeOfUnit(NSCalendarUnitDay, nullptr, &length, utc(2024, 11, 3, 16)));
    EXPECT_EQ(length, 25 * 3600.0);

    // 02:30 does not exist that day: it moves forward by the gap, to 03:30 EDT.
    auto skipped = calendar->dateFromComponents(ymdhms(2024, 3, 10, 2, 30));
    ASSERT_TRUE(skipped.has_value());
    // Reading 02:30 with the offset from before the change, UTC-5, gives 07:30 UTC, and the clock
    // then shows 03:30.
    EXPECT_EQ(*skipped, utc(2024, 3, 10, 7, 30));
    EXPECT_EQ(calendar->component(NSCalendarUnitHour, *skipped), 3);
}

TEST_F(NSCalendarTest, DaylightSavingChangeInBerlin) {
    auto calendar = gregorianIn("Europe/Berlin");
    // 2024-10-27: 03:00 CEST falls back to 02:00 CET; the day lasts 25 hours.
    NSDate start;
    NSTimeInterval length = 0;
    // The day opens at 22:00 UTC under UTC+2 and closes at 23:00 UTC the next day under UTC+1,
    // hence 25 hours.
    ASSERT_TRUE(calendar->rangeOfUnit(NSCalendarUnitDay, &start, &length, utc(2024, 10, 27, 12)));
    EXPECT_EQ(start, utc(2024, 10, 26, 22));
    EXPECT_EQ(length, 25 * 3600.0);
    // One day from the start must land on the next local midnight. Adding 86400 seconds would stop
    // at 23:00 on the same day.
    auto next = calendar->dateByAddingUnit(NSCalendarUnitDay, 1, start);
    EXPECT_EQ(*next, utc(2024, 10, 27, 23));  // midnight CET
}

TEST_F(NSCalendarTest, AddsComponents) {
    auto calendar = NSCalendar::currentCalendar();
    struct Case {
        const char* what;
        NSCalendarUnit unit;
        NSInteger value;
        NSDate from;
        NSCalendarOptions options;
        NSDate expected;
    };
    // When the target month is shorter, the day is cut to its last one, so 31 January becomes 29
    // February. With wrapping, only the day field turns over: 30 + 5 = 35, less January's 31, is 4
    // January. The starting times are 10:00 local, so both zones agree on the date.
    const Case cases[] = {
        {"31 January + 1 month", NSCalendarUnitMonth, 1, utc(2024, 1, 31, 2), NSCalendarOptions(0), utc(2024, 2, 29, 2)},
        {"29 February + 1 year", NSCalendarUnitYear, 1, utc(2024, 2, 29, 2), NSCalendarOptions(0), utc(2025, 2, 28, 2)},
        {"1 March - 1 day", NSCalendarUnitDay, -1, utc(2024, 3, 1, 2), NSCalendarOptions(0), utc(2024, 2, 29, 2)},
        {"week", NSCalendarUnitWeekOfYear, 2, utc(2024, 12, 25, 2), NSCalendarOptions(0), utc(2025, 1, 8, 2)},
        {"wrapping days stay in the month", NSCalendarUnitDay, 5, utc(2024, 1, 30, 2), NSCalendarWrapComponents,
         utc(2024, 1, 4, 2)},
        {"minutes", NSCalendarUnitMinute, 90, utc(2024, 1, 30, 2), NSCalendarOptions(0), utc(2024, 1, 30, 3, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto date = calendar->dateByAddingUnit(c.unit, c.value, c.from, c.options);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(date->description(), c.expected.description());
    }
    // Fractions of a second survive, and several fields add largest first.
    NSDateComponents several;
    // From 10:00 local on 31 January, a month gives 29 February, a day gives 1 March, and two
    // hours less gives 08:00 local, which is 00:00 UTC.
    several.setMonth(1);
    several.setDay(1);
    several.setHour(-2);
    auto date = calendar->dateByAddingComponents(several, utc(2024, 1, 31, 2, 0, 0, 0.75));
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), utc(2024, 3, 1, 0, 0, 0, 0.75).timeIntervalSince1970());

    // The local day is kept and the time replaced: 23:59:59 in Shanghai is 15:59:59 UTC.
    auto set = calendar->dateBySettingHour(23, 59, 59, utc(2024, 5, 1, 2));
    EXPECT_EQ(*set, utc(2024, 5, 1, 15, 59, 59));
    // Hour 24 is refused here, whereas dateFromComponents carries fields that are out of range.
    EXPECT_FALSE(calendar->dateBySettingHour(24, 0, 0, utc(2024, 5, 1, 2)).has_value());
}

TEST_F(NSCalendarTest, DifferencesCountFromTheLargestUnit) {
    auto calendar = NSCalendar::currentCalendar();
    // This local constant hides the helper function of the same name for the rest of the test.
    const NSCalendarUnit ymdhms = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                  NSCalendarUnitMinute | NSCalendarUnitSecond;
    // One month from 31 January reaches 29 February, one more day reaches 1 March at 10:00 local,
    // and 1:04:05 is left for the smaller units.
    auto c = calendar->components(ymdhms, utc(2024, 1, 31, 2), utc(2024, 3, 1, 3, 4, 5));
    EXPECT_EQ(c.description(), "{year 0; month 1; day 1; hour 1; minute 4; second 5}");

    // With the later date first the count is negative; February 2024 has 29 days.
    auto back = calendar->components(NSCalendarUnitDay, utc(2024, 3, 1), utc(2024, 2, 1));
    EXPECT_EQ(back.day(), -29);
    // From 23:00 on 1 January to 01:00 on 3 January local is 26 hours. Two midnights pass, but
    // just one full day is complete.
    auto days = calendar->components(NSCalendarUnitDay, utc(2024, 1, 1, 15), utc(2024, 1, 2, 17));  // across local midnight
    EXPECT_EQ(days.day(), 1);
    auto seconds = calendar->components(NSCalendarUnitSecond | NSCalendarUnitNanosecond, utc(2024, 1, 1),
                                        utc(2024, 1, 1, 0, 0, 10, 0.9));
    EXPECT_EQ(seconds.second(), 10);
    // 0.9 is not exact in binary, and at this distance from the epoch a double is off by up to
    // hundreds of nanoseconds, so the check allows 1000.
    EXPECT_NEAR(static_cast<double>(seconds.nanosecond()), 9e8, 1000);
}

TEST_F(NSCalendarTest, DayTestsAgainstTheClock) {
    auto calendar = NSCalendar::currentCalendar();
    // With the clock at local noon on 1 May, today runs from 16:00 UTC on 30 April up to, but not
    // including, 16:00 UTC on 1 May. The checks below sit at or near those limits.
    NSClock::useManualClock(utc(2024, 5, 1, 4).timeIntervalSince1970());  // 12:00 in Shanghai
    EXPECT_TRUE(calendar->isDateInToday(utc(2024, 4, 30, 16)));           // 00:00 local
    EXPECT_FALSE(calendar->isDateInToday(utc(2024, 4, 30, 15, 59, 59)));
    EXPECT_TRUE(calendar->isDateInYesterday(utc(2024, 4, 30, 15)));
    EXPECT_TRUE(calendar->isDateInTomorrow(utc(2024, 5, 1, 16)));
    NSClock::useManualClock();
    // 04:00 UTC is noon in Shanghai, so the weekday is the same in both zones.
    EXPECT_TRUE(calendar->isDateInWeekend(utc(2024, 5, 4, 4)));   // Saturday
    EXPECT_TRUE(calendar->isDateInWeekend(utc(2024, 5, 5, 4)));   // Sunday
    EXPECT_FALSE(calendar->isDateInWeekend(utc(2024, 5, 6, 4)));  // Monday
}

TEST_F(NSCalendarTest, ComparesAtAGranularity) {
    auto calendar = NSCalendar::currentCalendar();
    struct Case {
        NSDate a, b;
        NSCalendarUnit unit;
        NSComparisonResult result;
    };
    // Dates are compared after dropping what is smaller than the unit, in local time. 15:00 and
    // 16:00 UTC are an hour apart but lie on either side of local midnight, so they differ by day.
    // The last pair shares a week across New Year, so comparing the years first would give the
    // wrong order.
    const Case cases[] = {
        {utc(2024, 5, 1, 1), utc(2024, 5, 1, 15), NSCalendarUnitDay, NSOrderedSame},
        {utc(2024, 5, 1, 15), utc(2024, 5, 1, 16), NSCalendarUnitDay, NSOrderedAscending},  // 16:00 UTC is the next day
        {utc(2024, 5, 1, 16), utc(2024, 5, 1, 15), NSCalendarUnitDay, NSOrderedDescending},
        {utc(2024, 5, 2), utc(2024, 5, 30), NSCalendarUnitMonth, NSOrderedSame},
        {utc(2024, 5, 2, 1, 2, 3), utc(2024, 5, 2, 1, 2, 3, 0.9), NSCalendarUnitSecond, NSOrderedSame},
        {utc(2024, 5, 2, 1, 2, 3), utc(2024, 5, 2, 1, 2, 3, 0.9), NSCalendarUnitNanosecond, NSOrderedAscending},
        {utc(2024, 12, 29), utc(2025, 1, 3), NSCalendarUnitWeekOfYear, NSOrderedSame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.description() + " / " + c.b.description());
        EXPECT_EQ(calendar->compareDate(c.a, c.b, c.unit), c.result);
        // Ties the two methods together: isDate must be true exactly when compareDate finds the
        // dates equal.
        EXPECT_EQ(calendar->isDate(c.a, c.b, c.unit), c.result == NSOrderedSame);
    }
    // Without a unit, isDate compares by day: 09:00 and 23:00 local both fall on 1 May.
    EXPECT_TRUE(calendar->isDate(utc(2024, 5, 1, 1), utc(2024, 5, 1, 15)));
}

TEST_F(NSCalendarTest, Ordinality) {
    auto calendar = NSCalendar::currentCalendar();
    const NSDate date = utc(2024, 3, 1, 4, 30);  // Friday 2024-03-01 12:30 local
    // Ordinals count from 1: 31 days of January, 29 of February and 1 of March make 61.
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitDay, NSCalendarUnitYear, date), 61u);
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, date), 1u);
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitWeekday, NSCalendarUnitWeekOfYear, date), 6u);
    // 12:30 lies in the thirteenth hour, one more than the hour field shows.
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitHour, NSCalendarUnitDay, date), 13u);
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitMonth, NSCalendarUnitYear, date), 3u);
    // With Monday first, Friday moves from sixth to fifth place. WeekRules expects a fresh
    // currentCalendar() to start on Sunday, so this setting must stay with this object.
    calendar->setFirstWeekday(2);
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitWeekday, NSCalendarUnitWeekOfYear, date), 5u);
    EXPECT_EQ(calendar->ordinalityOfUnit(NSCalendarUnitYear, NSCalendarUnitDay, date), static_cast<NSUInteger>(NSNotFound));
}

TEST_F(NSCalendarTest, WeekRules) {
    auto gregorian = NSCalendar::currentCalendar();
    EXPECT_EQ(gregorian->firstWeekday(), 1u);
    EXPECT_EQ(gregorian->minimumDaysInFirstWeek(), 1u);
    auto iso = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierISO8601);
    EXPECT_EQ(iso->firstWeekday(), 2u);
    EXPECT_EQ(iso->minimumDaysInFirstWeek(), 4u);
    const NSCalendarUnit week = NSCalendarUnitWeekOfYear | NSCalendarUnitYearForWeekOfYear;
    // 1 January 2021 is a Friday. Its Monday-based week has three days in 2021, fewer than the
    // four required, so it counts as week 53 of 2020.
    EXPECT_EQ(iso->components(week, utc(2021, 1, 1, 4)).description(), "{weekOfYear 53; yearForWeekOfYear 2020}");
    EXPECT_EQ(gregorian->components(week, utc(2021, 1, 1, 4)).description(), "{weekOfYear 1; yearForWeekOfYear 2021}");
    // An identifier the factory does not support gives a null pointer, not a Gregorian fallback.
    EXPECT_EQ(NSCalendar::calendarWithIdentifier("buddhist"), nullptr);
}

TEST_F(NSCalendarTest, AutoupdatingCalendarFollowsTheDefaultZone) {
    auto calendar = NSCalendar::autoupdatingCurrentCalendar();
    auto fixed = NSCalendar::currentCalendar();
    EXPECT_EQ(calendar->component(NSCalendarUnitHour, utc(2024, 5, 1)), 8);
    // Tokyo is an hour ahead of Shanghai. The calendar was obtained before this change, so it has
    // to look the default zone up when used, not when made.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Tokyo"));
    EXPECT_EQ(calendar->component(NSCalendarUnitHour, utc(2024, 5, 1)), 9);
    EXPECT_EQ(calendar->timeZone()->name(), "Asia/Tokyo");
    EXPECT_EQ(fixed->component(NSCalendarUnitHour, utc(2024, 5, 1)), 8);  // took the zone when made
}

TEST(NSDateComponents, FieldsByUnit) {
    NSDateComponents c;
    EXPECT_EQ(c.valueForComponent(NSCalendarUnitDay), NSDateComponentUndefined);
    // The value comes first and the unit second. These calls fill the same fields that day() and
    // weekdayOrdinal() read.
    c.setValue(7, NSCalendarUnitDay);
    c.setValue(3, NSCalendarUnitWeekdayOrdinal);
    EXPECT_EQ(c.day(), 7);
    EXPECT_EQ(c.weekdayOrdinal(), 3);
    EXPECT_EQ(c.description(), "{day 7; weekdayOrdinal 3}");
    EXPECT_FALSE(c.date().has_value());  // no calendar
    NSDateComponents d;
    d.setDay(7);
    // An unset field differs from a set one, so the components become equal once both fields
    // match.
    EXPECT_FALSE(c == d);
    d.setWeekdayOrdinal(3);
    EXPECT_TRUE(c == d);
}

}  // namespace
