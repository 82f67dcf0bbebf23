/*
 * Checks the date helpers: relative-time texts, formatting by pattern, calendar components, month
 * and year arithmetic, day differences and day names. The fixture pins the zone and locale, builds
 * dates from local wall-clock parts and turns results back into text, so expectations read as
 * plain local times. The clock is a manual one that outlives a single test and moves only forward
 * here, so tests that depend on the present derive their expectations from now(). The formatting
 * test also switches zone, locale and the formatter hook to show that kept formatters do not go
 * stale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimeZone.h"
#include "PLXFoundation/NSDate+LVDate.h"

using namespace LVDate;

namespace {

// Every date test runs in Shanghai with the zh_CN locale, never the machine's.
class LVDateTest : public testing::Test {
protected:
    void SetUp() override {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    }
    // TearDown also runs after a failed ASSERT, so a test that switched the zone or locale halfway
    // still has both replaced here.
    void TearDown() override {
        NSTimeZone::setDefaultTimeZone(nullptr);
        NSLocale::setCurrentLocale(nullptr);
    }

    // Omitted parts mean midnight. The calendar is fetched on every call, and its result is
    // dereferenced without a check, so callers must pass parts that form a real date.
    static NSDate local(NSInteger year, NSInteger month, NSInteger day, NSInteger hour = 0, NSInteger minute = 0,
                        NSInteger second = 0) {
        NSDateComponents c;
        c.setYear(year);
        c.setMonth(month);
        c.setDay(day);
        c.setHour(hour);
        c.setMinute(minute);
        c.setSecond(second);
        return *NSCalendar::currentCalendar()->dateFromComponents(c);
    }

    // Results are read back through one of the helpers under test; TimestampsAndPatternTexts
    // checks that helper against literal texts, so a fault there shows up by itself.
    static std::string text(const NSDate& date) { return lv_getDateStringWithDate(date, "yyyy-MM-dd HH:mm:ss"); }

    static NSDate now() { return NSDate::date(); }

    // Moves the manual clock forward (never back) to the local time.
    static void advanceTo(const NSDate& date) {
        const double seconds = date.timeIntervalSinceNow();
        if (seconds > 0) NSRunLoop::mainRunLoop()->advance(seconds);
    }
};

TEST_F(LVDateTest, RelativeTimeTextsOnTheManualClock) {
    // The present is read once, so all the offsets below are measured from the same moment.
    const double t = now().timeIntervalSince1970();
    // The texts for yesterday and the day before contain a local hour, which depends on where the
    // clock stands, so it is computed instead of written out.
    auto hourOf = [](double timestamp) {
        return NSCalendar::currentCalendar()->component(NSCalendarUnitHour, NSDate::dateWithTimeIntervalSince1970(timestamp));
    };
    const double minute = 60, hour = 3600, day = 86400;
    // The rows sit on both sides of the limits. 59.9 seconds is still "刚刚" and 60 is a minute; 25
    // and 47 hours both hold one whole day, while 49 hold two. Thirty days still read as days and
    // 31 as one month. 359 / 30 rounds down to 11 months, and from 360 days the text changes to
    // years.
    struct Case {
        double offset;
        std::string expected;
    } cases[] = {
        {100, "刚刚"},  // the future
        {0, "刚刚"},
        {-59.9, "刚刚"},
        {-60, "1分钟前"},
        {-(59 * minute + 59), "59分钟前"},
        {-hour, "1小时前"},
        {-(23 * hour + 59 * minute), "23小时前"},
        {-25 * hour, NSString::stringWithFormat("昨天%ld时", hourOf(t - 25 * hour))},
        {-47 * hour, NSString::stringWithFormat("昨天%ld时", hourOf(t - 47 * hour))},  // elapsed days, not dates
        {-49 * hour, NSString::stringWithFormat("前天%ld时", hourOf(t - 49 * hour))},
        {-3 * day, "3天前"},
        {-30 * day, "30天前"},
        {-31 * day, "1个月前"},
        {-359 * day, "11个月前"},
        {-360 * day, "1年前"},
        {-400 * day, "1年前"},
        {-800 * day, "2年前"},
    };
    for (const auto& c : cases) EXPECT_EQ(lv_compareCureentTimeWithDate(t + c.offset), c.expected) << c.offset;
    // NaN compares false with every number, so the elapsed time fits no range, and the helper must
    // still return a text.
    EXPECT_EQ(lv_compareCureentTimeWithDate(std::nan("")), "刚刚");
}

TEST_F(LVDateTest, TimestampsAndPatternTexts) {
    const std::string stamp = lv_getCurrentTimeStamp();
    // Ten digits mean whole seconds; a millisecond stamp would have 13.
    EXPECT_EQ(stamp.size(), 10u);
    EXPECT_EQ(stamp, std::to_string(static_cast<long>(NSClock::now())));

    const NSDate date = local(2025, 12, 5, 8, 3, 9);
    const double seconds = date.timeIntervalSince1970();
    // The default pattern does not pad hours and minutes, so 08:03 reads "8:3".
    EXPECT_EQ(lv_displayTimeWithTimeStamp(seconds), "2025年12月5日 8:3");
    EXPECT_EQ(lv_getDateStringWithDate(date, "yyyy-MM-dd HH:mm"), "2025-12-05 08:03");
    EXPECT_EQ(lv_displayTimeWithTimeStamp(seconds, "yyyy/MM/dd HH:mm:ss"), "2025/12/05 08:03:09");
    // Multiplying by 1000 gives a 13-digit value, which must be recognised as milliseconds. The
    // extra 456 ms is dropped and the text stays the same as for seconds.
    EXPECT_EQ(lv_displayTimeWithTimeStamp(seconds * 1000 + 456, "yyyy/MM/dd HH:mm:ss"), "2025/12/05 08:03:09");
    // 12 digits are seconds, far in the future.
    EXPECT_EQ(lv_displayTimeWithTimeStamp(100000000000.0, "yyyy"), "5138");
    EXPECT_EQ(lv_getDateStringWithDate(date, ""), "");
}

// A pattern's text is what a formatter made for the call writes, whatever zone, locale and start-up hook came
// before it: each pass runs twice, so that the second finds the formatter of the first kept.
TEST_F(LVDateTest, PatternTextsFollowTheZoneLocaleAndHookOfEachCall) {
    // The fraction .25 is exact in binary, so the milliseconds pattern cannot be upset by
    // rounding.
    const NSDate date = NSDate::dateWithTimeIntervalSince1970(1765800000.25);  // 2025-12-15 12:00:00.25 UTC
    // This is the reference: a formatter made anew on each call takes the zone, locale and hook in
    // force at that moment and can hold nothing from an earlier one.
    const auto fresh = [&](const std::string& pattern) {
        auto formatter = NSNew<NSDateFormatter>();
        formatter->setDateFormat(pattern);
        return formatter->stringFromDate(date);
    };
    // The patterns depend on different settings: month, weekday and day-half names on the locale,
    // zzzz on the zone, and the week-based year, week and weekday number on the calendar's week
    // rules. The all-digit ones show the plain case.
    const char* const patterns[] = {"yyyy-MM-dd HH:mm:ss.SSS", "MMMM d EEEE a h:mm", "zzzz", "YYYY-'W'ww e", "yyyyMMdd"};
    // Shanghai and zh_CN come both first and last in their lists, so the helper must also be right
    // when it returns to settings seen before.
    for (int pass = 0; pass < 2; ++pass)
        for (const char* zone : {"Asia/Shanghai", "America/New_York", "UTC", "Asia/Kolkata", "Asia/Shanghai"})
            for (const char* locale : {"zh_CN", "en_US", "de_DE", "zh_CN"}) {
                NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(zone));
                NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(locale));
                for (const char* pattern : patterns)
                    EXPECT_EQ(lv_getDateStringWithDate(date, pattern), fresh(pattern)) << zone << " " << locale << " " << pattern;
            }
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    // Noon UTC is 20:00 in Shanghai, at +8, and 07:00 in New York, at -5 in December.
    EXPECT_EQ(lv_getDateStringWithDate(date, "yyyy-MM-dd HH:mm"), "2025-12-15 20:00");
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("America/New_York"));
    EXPECT_EQ(lv_getDateStringWithDate(date, "yyyy-MM-dd HH:mm"), "2025-12-15 07:00");
    EXPECT_EQ(lv_getDateStringWithDate(date, "MMMM"), "December");

    // A hook that sets the locale, then one that sets a calendar with other week rules, then none.
    NSDateFormatter::setInitializationHook([](NSDateFormatter& formatter) {
        formatter.setLocale(NSLocale::localeWithLocaleIdentifier("de_DE"));
    });
    EXPECT_EQ(lv_getDateStringWithDate(date, "MMMM"), "Dezember");
    NSDateFormatter::setInitializationHook([](NSDateFormatter& formatter) {
        auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
        // Monday becomes the first weekday, and a year's first week needs at least four days, as
        // in ISO 8601. This affects the pattern with the week-based year, and the reference
        // formatter runs through the same hook.
        calendar->setFirstWeekday(2);
        calendar->setMinimumDaysInFirstWeek(4);
        formatter.setCalendar(calendar);
    });
    for (int pass = 0; pass < 2; ++pass)
        for (const char* pattern : patterns) EXPECT_EQ(lv_getDateStringWithDate(date, pattern), fresh(pattern)) << pattern;
    // The hook is global and TearDown does not touch it, so it must be cleared here before other
    // tests create formatters.
    NSDateFormatter::setInitializationHook(nullptr);
    for (const char* pattern : patterns) EXPECT_EQ(lv_getDateStringWithDate(date, pattern), fresh(pattern)) << pattern;
    EXPECT_EQ(lv_getDateStringWithDate(date, "MMMM"), "December");

    // Another thread keeps formatters of its own.
    std::string there;
    // Joining at once makes the other thread's write to the string complete before it is read. The
    // default zone is still New York there, hence 07:00.
    std::thread([&] { there = lv_getDateStringWithDate(date, "yyyy-MM-dd HH:mm"); }).join();
    EXPECT_EQ(there, "2025-12-15 07:00");
}

TEST_F(LVDateTest, Components) {
    const NSDate date = local(2025, 12, 15, 20, 4, 5);  // a Monday
    EXPECT_EQ(lv_getEraWithDate(date), 1u);
    EXPECT_EQ(lv_getYearWithDate(date), 2025u);
    EXPECT_EQ(lv_getMonthWithDate(date), 12u);
    EXPECT_EQ(lv_getDayWithDate(date), 15u);
    EXPECT_EQ(lv_getHourWithDate(date), 20u);
    EXPECT_EQ(lv_getMinuteWithDate(date), 4u);
    EXPECT_EQ(lv_getSecondWithDate(date), 5u);
    // Weekdays count from Sunday as 1, so Monday is 2.
    EXPECT_EQ(lv_getWeekdayStringFromDate(date), 2);
    const NSDateComponents c = lv_getCalendarWithUnitFlags(NSCalendarUnitYear | NSCalendarUnitDay, date);
    EXPECT_EQ(c.year(), 2025);
    EXPECT_EQ(c.day(), 15);
    // Units that were not asked for keep the undefined marker, so a caller cannot mistake them for
    // a real value.
    EXPECT_EQ(c.month(), NSDateComponentUndefined);
}

// Both helpers change the day and keep the time of day: 23:59:59 on 31 March gives 23:59:59 on the
// first. The year 2100 divides by 100 but not by 400, so its February ends on the 28th.
TEST_F(LVDateTest, MonthEndsAcrossLeapYears) {
    struct Case {
        NSDate date;
        const char* first;
        const char* last;
    } cases[] = {
        {local(2023, 2, 10, 10), "2023-02-01 10:00:00", "2023-02-28 10:00:00"},
        {local(2024, 2, 10, 10), "2024-02-01 10:00:00", "2024-02-29 10:00:00"},
        {local(2023, 1, 31, 10), "2023-01-01 10:00:00", "2023-01-31 10:00:00"},
        {local(2024, 3, 31, 23, 59, 59), "2024-03-01 23:59:59", "2024-03-31 23:59:59"},
        {local(2023, 12, 15), "2023-12-01 00:00:00", "2023-12-31 00:00:00"},
        {local(2100, 2, 1, 12), "2100-02-01 12:00:00", "2100-02-28 12:00:00"},  // not a leap year
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(lv_getMonthFirstDeteWithDate(c.date)), c.first) << text(c.date);
        EXPECT_EQ(text(lv_getMonthLastDayWithDate(c.date)), c.last) << text(c.date);
    }
}

TEST_F(LVDateTest, CalendarArithmetic) {
    // Month and year steps cut the day to the target month's length: 31 January plus one month is
    // 28 or 29 February, and 29 February 2000 less 100 years is 28 February 1900. Day steps keep
    // the time of day, while the tomorrow helper drops it, so 15:30 becomes midnight. Results are
    // computed while the table is built; the name identifies a failing row.
    struct Case {
        const char* name;
        NSDate result;
        const char* expected;
    } cases[] = {
        {"month from 31 Jan", lv_getMonthDateWithDate(local(2023, 1, 31, 9), 1), "2023-02-28 09:00:00"},
        {"month from 31 Jan, leap", lv_getMonthDateWithDate(local(2024, 1, 31, 9), 1), "2024-02-29 09:00:00"},
        {"month back from 31 Mar", lv_getMonthDateWithDate(local(2024, 3, 31), -1), "2024-02-29 00:00:00"},
        {"13 months", lv_getMonthDateWithDate(local(2023, 12, 31), 13), "2025-01-31 00:00:00"},
        {"year from 29 Feb", lv_getYearDateWithDate(local(2024, 2, 29), 1), "2025-02-28 00:00:00"},
        {"four years from 29 Feb", lv_getYearDateWithDate(local(2024, 2, 29), 4), "2028-02-29 00:00:00"},
        {"years back", lv_getYearDateWithDate(local(2000, 2, 29), -100), "1900-02-28 00:00:00"},
        {"days over 29 Feb", lv_getDaysDateWithDate(local(2024, 2, 28, 7), 2), "2024-03-01 07:00:00"},
        {"day back to 29 Feb", lv_getDaysDateWithDate(local(2024, 3, 1), -1), "2024-02-29 00:00:00"},
        {"days over the year", lv_getDaysDateWithDate(local(2023, 12, 31, 23, 30), 1), "2024-01-01 23:30:00"},
        {"many days back", lv_getDaysDateWithDate(local(2024, 1, 1), -366), "2022-12-31 00:00:00"},
        {"hours", lv_getHoursDateWithDate(local(2024, 2, 28, 23), 25), "2024-03-01 00:00:00"},
        {"hours back", lv_getHoursDateWithDate(local(2024, 1, 1, 1), -2), "2023-12-31 23:00:00"},
        {"tomorrow in a leap February", lv_getTomorrowDay(local(2024, 2, 28, 15, 30)), "2024-02-29 00:00:00"},
        {"tomorrow after 29 Feb", lv_getTomorrowDay(local(2024, 2, 29, 15)), "2024-03-01 00:00:00"},
        {"tomorrow in February", lv_getTomorrowDay(local(2023, 2, 28, 1)), "2023-03-01 00:00:00"},
        {"tomorrow over the year", lv_getTomorrowDay(local(2023, 12, 31, 23, 59)), "2024-01-01 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.result), c.expected) << c.name;

    // One month from 31 January 2024 is cut to 29 February, and one more day leads to 1 March.
    NSDateComponents both;
    both.setMonth(1);
    both.setDay(1);
    EXPECT_EQ(text(lv_getDateWithDateComponents(both, local(2024, 1, 31))), "2024-03-01 00:00:00");
}

TEST_F(LVDateTest, DayDifferences) {
    EXPECT_EQ(lv_getDateTimeDifferenceWithBeginDate(local(2024, 2, 1), local(2024, 3, 1)), 29);
    EXPECT_EQ(lv_getDateTimeDifferenceWithBeginDate(local(2023, 2, 1), local(2023, 3, 1)), 28);
    // The sign follows the order of the arguments, so an end before the beginning gives a negative
    // count.
    EXPECT_EQ(lv_getDateTimeDifferenceWithBeginDate(local(2024, 3, 1), local(2024, 2, 1)), -29);
    // From noon to 11:00 the next day is 23 hours, which holds no whole day although the date
    // changes.
    EXPECT_EQ(lv_getDateTimeDifferenceWithBeginDate(local(2024, 1, 1, 12), local(2024, 1, 2, 11)), 0);  // whole days
    EXPECT_EQ(lv_getDateTimeDifferenceWithBeginDate(local(2023, 1, 1), local(2024, 1, 1)), 365);
}

TEST_F(LVDateTest, WeekOfYearFromTheMonthsLastDay) {
    // The expected week is the day of the year of the month's last day, divided by seven and
    // rounded up: 31 / 7 gives 5, 59 / 7 gives 9 and 365 / 7 gives 53. Day 91 divides evenly and
    // must stay 13. The day within the month has no influence, so 1 and 31 January agree.
    struct Case {
        NSDate date;
        NSInteger week;
    } cases[] = {
        {local(2025, 1, 1), 5},  {local(2025, 1, 31), 5},  {local(2023, 2, 14), 9},  // day 59
        {local(2024, 2, 14), 9}, {local(2024, 3, 2), 13},  // day 91 of a leap year
        {local(2023, 12, 1), 53}, {local(2024, 12, 31), 53},
    };
    for (const auto& c : cases) EXPECT_EQ(lv_getWeekOfYearWithDate(c.date), c.week) << text(c.date);
}

TEST_F(LVDateTest, LeapYears) {
    // 2000 is a leap year because it divides by 400; 1900 divides by 100 alone and is not.
    EXPECT_TRUE(lv_isLeapYear(local(2000, 6, 1)));
    EXPECT_TRUE(lv_isLeapYear(local(2024, 1, 1)));
    EXPECT_FALSE(lv_isLeapYear(local(1900, 6, 1)));
    EXPECT_FALSE(lv_isLeapYear(local(2023, 12, 31)));
}

TEST_F(LVDateTest, DayNamesAndTodayFollowTheClock) {
    // Mid-month first: the 10th of a month at noon.
    NSDateComponents today = lv_getCalendarWithUnitFlags(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, now());
    // The clock cannot go back, so past the 10th the target is the 10th of the next month. Being
    // mid-month keeps the days from one before to three after inside the same month, clear of the
    // month-end rule checked below.
    if (today.day() > 10) advanceTo(lv_getMonthDateWithDate(local(today.year(), today.month(), 10, 12), 1));
    else advanceTo(local(today.year(), today.month(), 10, 12));
    ASSERT_EQ(lv_getDayWithDate(now()), 10u);

    const NSDate n = now();
    EXPECT_EQ(lv_calculateDaysWithDate(n), "今天");
    // From noon, eleven hours later is 23:00 on the same date, so the name depends on the date and
    // not on the time between.
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getHoursDateWithDate(n, 11)), "今天");
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getDaysDateWithDate(n, 1)), "明天");
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getDaysDateWithDate(n, 2)), "后天");
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getDaysDateWithDate(n, 3)), "");
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getDaysDateWithDate(n, -1)), "");
    // A month or a year later the day number is 10 again, so these two rows fail if the day is
    // compared without month and year.
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getMonthDateWithDate(n, 1)), "");
    EXPECT_EQ(lv_calculateDaysWithDate(lv_getYearDateWithDate(n, 1)), "");
    EXPECT_TRUE(lv_checkTodayWithDate(n));
    EXPECT_FALSE(lv_checkTodayWithDate(lv_getDaysDateWithDate(n, 1)));
    EXPECT_FALSE(lv_checkTodayWithDate(lv_getYearDateWithDate(n, -1)));

    // On the month's last day the 1st of the next month has no name.
    advanceTo(lv_getMonthLastDayWithDate(n));
    // Confirms that the clock really reached the month's last day; without that the next checks
    // would test an ordinary date.
    ASSERT_EQ(lv_getDayWithDate(now()), lv_getDayWithDate(lv_getMonthLastDayWithDate(n)));
    const NSDate firstOfNext = lv_getTomorrowDay(now());
    EXPECT_EQ(lv_getDayWithDate(firstOfNext), 1u);
    // The day number falls back to 1 at the month's end, from 31 to 1 for example, so the step
    // from today is not +1 and no name is found.
    EXPECT_EQ(lv_calculateDaysWithDate(firstOfNext), "");
    EXPECT_EQ(lv_calculateDaysWithDate(now()), "今天");
}

}  // namespace
