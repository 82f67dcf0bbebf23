/*
 * Checks the date helpers: calendar arithmetic, questions relative to the present, differences,
 * components and text conversion. Expected instants are built with utc(), and the fixture makes
 * UTC the default time zone so that calendar days and those instants line up. The parsing test
 * replaces that zone with its own to show that the default zone decides how text is read.
 */
#include <gtest/gtest.h>

#include "Foundation/NSClock.h"
#include "common/categories/NSDate+Extension.h"
#include "support/DateTestSupport.h"

namespace {

using DateTest::utc;
namespace X = NSDateExtension;

class NSDateExtensionTest : public testing::Test {
protected:
    DateTest::ScopedDefaultTimeZone zone{"UTC"};
};

TEST_F(NSDateExtensionTest, CalendarArithmeticAcrossMonthEndsAndLeapYears) {
    // Each row sets one of the three amounts and leaves the others zero. Adding a month to 31
    // January lands on the last day of February, the 29th in 2024 and the 28th in 2023, with the
    // time of day kept.
    struct Case {
        NSDate from;
        int64_t years, months, days;
        NSDate expected;
    } cases[] = {
        {utc(2024, 1, 31, 10), 0, 1, 0, utc(2024, 2, 29, 10)},   // into a leap February
        {utc(2023, 1, 31, 10), 0, 1, 0, utc(2023, 2, 28, 10)},
        {utc(2024, 2, 29), 1, 0, 0, utc(2025, 2, 28)},
        {utc(2024, 3, 1), 0, 0, -1, utc(2024, 2, 29)},
        {utc(2023, 12, 31, 23, 59, 59), 0, 0, 1, utc(2024, 1, 1, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        // Zero means unused, so the first non-zero amount picks the function; days are the
        // fallback.
        NSDate result = c.years ? X::dateByAddingYears(c.from, c.years)
                        : c.months ? X::dateByAddingMonths(c.from, c.months)
                                   : X::dateByAddingDays(c.from, c.days);
        EXPECT_EQ(result, c.expected) << c.from.description();
    }
    // February has no 31st, so the result is clamped to the 29th and does not spill into March.
    EXPECT_EQ(X::dateBySubtractingMonths(utc(2024, 3, 31), 1), utc(2024, 2, 29));
    EXPECT_EQ(X::dateByAddingHours(utc(2024, 1, 1), 25), utc(2024, 1, 2, 1));
    EXPECT_EQ(X::dateBySubtractingMinutes(utc(2024, 1, 1), 1), utc(2023, 12, 31, 23, 59));
}

TEST_F(NSDateExtensionTest, RelativeTestsFollowTheClock) {
    // Read once and reused. The exact comparisons with dateWithDaysFromNow and
    // dateWithHoursBeforeNow hold only if the clock gives those functions the same instant.
    NSDate now = NSDate::date();
    NSDate dayStart = X::dateAtStartOfDay(now);
    EXPECT_TRUE(X::isToday(dayStart));
    EXPECT_TRUE(X::isToday(X::dateAtEndOfDay(now)));
    // A day is exactly 86400 seconds here because UTC has no daylight saving changes.
    EXPECT_TRUE(X::isTomorrow(dayStart.dateByAddingTimeInterval(86400)));
    // Midnight belongs to the new day: one second earlier is yesterday, the start itself is not.
    EXPECT_TRUE(X::isYesterday(dayStart.dateByAddingTimeInterval(-1)));
    EXPECT_FALSE(X::isYesterday(dayStart));
    EXPECT_TRUE(X::isThisMonth(now));
    EXPECT_TRUE(X::isLastMonth(X::dateBySubtractingMonths(now, 1)));
    EXPECT_TRUE(X::isNextYear(X::dateByAddingYears(now, 1)));
    EXPECT_TRUE(X::isLastYear(X::dateByAddingYears(now, -1)));
    EXPECT_TRUE(X::isInPast(now.dateByAddingTimeInterval(-1)));
    EXPECT_TRUE(X::isInFuture(now.dateByAddingTimeInterval(1)));
    // Both comparisons are strict, so a date is neither earlier nor later than itself.
    EXPECT_FALSE(X::isEarlierThanDate(now, now));
    EXPECT_FALSE(X::isLaterThanDate(now, now));
    EXPECT_EQ(X::nearestHour(utc(2000, 1, 1)), X::hour(now.dateByAddingTimeInterval(1800)));
    EXPECT_EQ(X::dateWithDaysFromNow(2), X::dateByAddingDays(now, 2));
    EXPECT_EQ(X::dateWithHoursBeforeNow(3), now.dateByAddingTimeInterval(-3 * 3600));
    // 15 June 2024 is a Saturday and the 14th a Friday.
    EXPECT_TRUE(X::isTypicallyWeekend(utc(2024, 6, 15)));
    EXPECT_TRUE(X::isTypicallyWorkday(utc(2024, 6, 14)));
}

TEST_F(NSDateExtensionTest, SameWeekNeedsTheWeekNumberAndLessThanSevenDaysApart) {
    // 2 June and 7 July 2024 are both in the second week of their month, five weeks apart.
    EXPECT_EQ(X::week(utc(2024, 6, 2)), X::week(utc(2024, 7, 7)));
    EXPECT_FALSE(X::isSameWeekAsDate(utc(2024, 6, 2), utc(2024, 7, 7)));
    // From Sunday 00:00 to Saturday 23:59:59 is one second short of seven days, the widest span
    // within a week.
    EXPECT_TRUE(X::isSameWeekAsDate(utc(2024, 6, 2), utc(2024, 6, 8, 23, 59, 59)));
    EXPECT_FALSE(X::isSameWeekAsDate(utc(2024, 6, 8), utc(2024, 6, 9)));  // a day apart, across Sunday
}

TEST_F(NSDateExtensionTest, DifferencesComponentsAndDayBounds) {
    // a is 2 days, 1 hour and 30 minutes after b: 49.5 hours, 2970 minutes or 178200 seconds.
    // Whole units drop the fraction towards zero, so hoursBeforeDate gives -49 and not -50.
    NSDate a = utc(2024, 6, 12, 10, 30, 0), b = utc(2024, 6, 10, 9, 0, 0);
    EXPECT_EQ(X::minutesAfterDate(a, b), 2970);
    EXPECT_EQ(X::hoursBeforeDate(a, b), -49);
    EXPECT_EQ(X::daysAfterDate(a, b), 2);
    EXPECT_EQ(X::distanceInDaysToDate(b, a), 2);
    EXPECT_DOUBLE_EQ(X::compareWithOtherDate(a, b), 178200);
    EXPECT_EQ(X::componentsWithOffsetFromDate(a, b).day(), 2);
    EXPECT_EQ(X::dateAtStartOfDay(a), utc(2024, 6, 12));
    EXPECT_EQ(X::dateAtEndOfDay(a), utc(2024, 6, 12, 23, 59, 59));
    EXPECT_EQ(X::year(a) * 10000 + X::month(a) * 100 + X::day(a), 20240612);
    EXPECT_EQ(X::hour(a), 10);
    EXPECT_EQ(X::minute(a), 30);
    // Weekdays count from Sunday as 1, which makes this Wednesday 4.
    EXPECT_EQ(X::weekday(a), 4);
    EXPECT_EQ(X::dateWithYMD(a), utc(2024, 6, 12));
}

TEST_F(NSDateExtensionTest, ParsingWithAPattern) {
    DateTest::ScopedDefaultTimeZone shanghai("Asia/Shanghai");
    // The pattern carries no zone, so 10:30 is read as Shanghai time, eight hours ahead of UTC,
    // giving 02:30 UTC.
    EXPECT_EQ(X::date("20240612 10:30:00", "yyyyMMdd HH:mm:ss"), utc(2024, 6, 12, 2, 30));
    EXPECT_FALSE(X::date("12/06/2024", "yyyyMMdd HH:mm:ss"));
    EXPECT_EQ(X::stringWithFormat(utc(2024, 6, 12, 2, 30), "yyyy-MM-dd HH:mm"), "2024-06-12 10:30");
}

}  // namespace
