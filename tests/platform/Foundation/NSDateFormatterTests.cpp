/*
 * Checks how NSDateFormatter writes dates as text and reads them back. The fixture fixes the
 * default zone at Asia/Shanghai and the current locale at en_US, so results do not hang on the
 * host's settings. Moments are given in UTC through `utc`, while most expected texts are Shanghai
 * local time, eight hours ahead. Most tests get their formatter from `dateFormatterFor`, which
 * names the locale outright and leaves the zone at the default unless the test passes one.
 */
#include <gtest/gtest.h>

#include "support/DateTestSupport.h"
#include "Foundation/NSDateFormatter.h"

using DateTest::utc;

namespace {

// Without a zone the formatter keeps the one it took on construction, which the fixture has set to
// Shanghai. The pattern goes in last, after locale and zone, so that it is the explicit pattern
// that counts and not one derived from a style.
std::shared_ptr<NSDateFormatter> dateFormatterFor(const std::string& pattern, const char* locale = "en_US_POSIX",
                                                  const char* zone = nullptr) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(locale));
    if (zone) formatter->setTimeZone(NSTimeZone::timeZoneWithName(zone));
    formatter->setDateFormat(pattern);
    return formatter;
}

// googletest builds a new fixture for each test, so both scopes are in place before the body runs,
// even after a test that changed the default zone itself.
class NSDateFormatterTest : public ::testing::Test {
protected:
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    DateTest::ScopedCurrentLocale locale{"en_US"};
};

TEST_F(NSDateFormatterTest, ApplicationPatternsRoundTrip) {
    struct Case {
        const char* pattern;
        NSDate date;
        const char* text;
        NSDate parsed;  // what the text reads back as
    };
    const NSDate date = utc(2024, 5, 6, 1, 2, 3, 0.456);  // 09:02:03.456 in Shanghai
    // A text gives back only what its pattern wrote. Without a fraction field the .456 is lost,
    // and "yyyyMMdd" reads as midnight in Shanghai, which is 16:00 UTC on 5 May. Lower-case "sss"
    // is the second padded to three digits, so 3 becomes "003" and reads back as whole seconds,
    // while "SSSS" is a fraction of four digits, "4560". "MM/dd" combines both effects: 6 May
    // 2000, midnight in Shanghai, is 5 May 16:00 UTC.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", date, "2024-05-06 09:02:03", utc(2024, 5, 6, 1, 2, 3)},
        {"yyyy-MM-dd'T'HH:mm:ss.SSSZ", date, "2024-05-06T09:02:03.456+0800", date},
        {"yyyy-MM-dd'T'HH:mm:ssXXX", date, "2024-05-06T09:02:03+08:00", utc(2024, 5, 6, 1, 2, 3)},
        {"yyyy-MM-dd'T'HH:mm:ss.sssXXX", date, "2024-05-06T09:02:03.003+08:00", utc(2024, 5, 6, 1, 2, 3)},
        {"yyyyMMddHHmmss", date, "20240506090203", utc(2024, 5, 6, 1, 2, 3)},
        {"yyyyMMddHHmmssSSSS", date, "202405060902034560", date},
        {"yyyyMMdd", date, "20240506", utc(2024, 5, 5, 16)},
        {"HH:mm:ss", date, "09:02:03", utc(2000, 1, 1, 1, 2, 3)},  // missing fields from 2000-01-01
        {"HH:mm", date, "09:02", utc(2000, 1, 1, 1, 2)},
        {"MM/dd", date, "05/06", utc(2000, 5, 5, 16)},
        {"MM/dd HH:mm:ss", date, "05/06 09:02:03", utc(2000, 5, 6, 1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto formatter = dateFormatterFor(c.pattern);
        EXPECT_EQ(formatter->stringFromDate(c.date), c.text);
        auto parsed = formatter->dateFromString(c.text);
        // Ends the test here on a failed parse, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value());
        // Compared with a tolerance because a fraction such as .456 has no exact double value.
        EXPECT_NEAR(parsed->timeIntervalSince1970(), c.parsed.timeIntervalSince1970(), 1e-6) << parsed->description();
    }
}

// "YYYY" is the year that owns the week, "yyyy" the calendar year. Monday 2024-12-30 shares its
// week with 1 January 2025, so "YYYY" gives 2025 while month and day stay 12-30. In June the two
// agree.
TEST_F(NSDateFormatterTest, WeekBasedYearDiffersAtTheYearEnd) {
    struct Case {
        NSDate date;
        const char* calendarYear;
        const char* weekYear;
    };
    // 04:00 UTC is noon in Shanghai, far enough from midnight that the local day equals the UTC
    // day.
    const Case cases[] = {
        {utc(2024, 12, 30, 4), "2024-12-30", "2025-12-30"},
        {utc(2025, 12, 29, 4), "2025-12-29", "2026-12-29"},
        {utc(2024, 6, 1, 4), "2024-06-01", "2024-06-01"},
    };
    for (const char* locale : {"en_US", "zh_CN"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.date.description());
            EXPECT_EQ(dateFormatterFor("yyyy-MM-dd", locale)->stringFromDate(c.date), c.calendarYear);
            EXPECT_EQ(dateFormatterFor("YYYY-MM-dd", locale)->stringFromDate(c.date), c.weekYear);
        }
    }
}

TEST_F(NSDateFormatterTest, ZoneFields) {
    const NSDate date = utc(2024, 5, 6, 1, 2, 3);
    struct Case {
        const char* pattern;
        const char* zone;
        const char* text;
    };
    // A zero offset is "Z" with "XXX" and "ZZZZZ" but "+0000" with a single "Z". New York gives
    // -0400 because the date falls in daylight time, and Kolkata shows that the minutes of an
    // offset are kept. The last row has a zone named by its offset: 01:02 UTC becomes 09:02.
    const Case cases[] = {
        {"XXX", "Asia/Shanghai", "+08:00"},
        {"XXX", "UTC", "Z"},
        {"ZZZZZ", "Asia/Shanghai", "+08:00"},
        {"ZZZZZ", "UTC", "Z"},
        {"Z", "UTC", "+0000"},
        {"Z", "America/New_York", "-0400"},
        {"XXX", "Asia/Kolkata", "+05:30"},
        {"HH:mm", "GMT+0800", "09:02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.zone);
        EXPECT_EQ(dateFormatterFor(c.pattern, "en_US_POSIX", c.zone)->stringFromDate(date), c.text);
    }
    // A text with an offset is read in that offset, whatever the formatter's zone.
    auto parsed = dateFormatterFor("yyyy-MM-dd'T'HH:mm:ssXXX", "en_US_POSIX", "America/New_York")
                      ->dateFromString("2024-05-06T01:02:03Z");
    // The text's "Z" makes it 01:02:03 UTC. Read in the formatter's New York zone it would be
    // 05:02:03 UTC. An empty optional is unequal to any date, so a failed parse fails here too.
    EXPECT_EQ(parsed, date);
}

// Rounding would turn .0999 into "100", and .9996 would carry into the next second as "08.000".
// Cutting keeps the second and the fraction consistent with each other.
TEST_F(NSDateFormatterTest, MillisecondsAreCutNotRounded) {
    auto formatter = dateFormatterFor("ss.SSS", "en_US_POSIX", "UTC");
    EXPECT_EQ(formatter->stringFromDate(utc(2024, 1, 1, 0, 0, 7, 0.0999)), "07.099");
    EXPECT_EQ(formatter->stringFromDate(utc(2024, 1, 1, 0, 0, 7, 0.9996)), "07.999");
    EXPECT_EQ(formatter->stringFromDate(utc(2024, 1, 1, 0, 0, 7)), "07.000");
}

TEST_F(NSDateFormatterTest, ChineseNamesAndWesternDigits) {
    const NSDate tuesday = utc(2024, 12, 31, 6, 5);  // Tuesday 14:05 in Shanghai
    struct Case {
        const char* pattern;
        const char* zh;
        const char* en;
    };
    // Names come from the locale, but numbers keep Western digits in Chinese too: "MMM" is "12月"
    // with digits, while "MMMM" is spelled out as "十二月". 06:05 UTC is 14:05 in Shanghai, hence the
    // afternoon marker.
    const Case cases[] = {
        {"EEE", "周二", "Tue"},
        {"EEEE", "星期二", "Tuesday"},
        {"MMM", "12月", "Dec"},
        {"MMMM", "十二月", "December"},
        {"a hh:mm", "下午 02:05", "PM 02:05"},
        {"yyyy-MM-dd HH:mm", "2024-12-31 14:05", "2024-12-31 14:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(dateFormatterFor(c.pattern, "zh_CN")->stringFromDate(tuesday), c.zh);
        EXPECT_EQ(dateFormatterFor(c.pattern, "en_US")->stringFromDate(tuesday), c.en);
    }
    // The symbol lists depend on the locale alone, so an empty pattern is enough.
    auto zh = dateFormatterFor("", "zh_CN");
    // Index 0 is Sunday, in Chinese as in English; code that indexes these lists by weekday relies
    // on that order.
    EXPECT_EQ(zh->weekdaySymbols(),
              (std::vector<std::string>{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"}));
    EXPECT_EQ(zh->shortWeekdaySymbols().front(), "周日");
    EXPECT_EQ(zh->monthSymbols().size(), 12u);
    EXPECT_EQ(zh->shortMonthSymbols().front(), "1月");
    EXPECT_EQ(zh->AMSymbol(), "上午");
    EXPECT_EQ(zh->PMSymbol(), "下午");
    auto posix = dateFormatterFor("", "en_US_POSIX");
    EXPECT_EQ(posix->AMSymbol(), "AM");
    EXPECT_EQ(posix->weekdaySymbols().front(), "Sunday");
    EXPECT_EQ(posix->shortMonthSymbols().back(), "Dec");
}

TEST_F(NSDateFormatterTest, TwentyFourHourPatternsIgnoreTheLocale) {
    // Five past one in the afternoon, with an English, 12-hour locale.
    const NSDate date = utc(2024, 5, 6, 5, 5);
    // 05:05 UTC is 13:05 in Shanghai. "HH" stays on 24 hours under a 12-hour locale, and "hh"
    // needs the "a" field to tell 01:05 from 13:05.
    EXPECT_EQ(dateFormatterFor("HH:mm", "en_US")->stringFromDate(date), "13:05");
    EXPECT_EQ(dateFormatterFor("hh:mm a", "en_US_POSIX")->stringFromDate(date), "01:05 PM");
    // The pattern has no date fields, so the day is 2000-01-01, and 13:05 in Shanghai is 05:05
    // UTC.
    auto parsed = dateFormatterFor("hh:mm a", "en_US_POSIX")->dateFromString("01:05 PM");
    EXPECT_EQ(parsed, utc(2000, 1, 1, 5, 5));
}

TEST_F(NSDateFormatterTest, InitialisationHookAppliesToFormattersMadeAfterIt) {
    auto before = NSNew<NSDateFormatter>();
    int calls = 0;
    // The hook is shared by the whole class and holds `calls` by reference, so it has to be taken
    // out before this test returns.
    NSDateFormatter::setInitializationHook([&](NSDateFormatter& formatter) {
        ++calls;
        formatter.setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    });
    auto after = NSNew<NSDateFormatter>();
    // Called for the formatter it makes internally, which must pass through the hook as well; the
    // text it returns is not checked.
    auto viaStyle = NSDateFormatter::localizedStringFromDate(utc(2024, 12, 31, 6), NSDateFormatterNoStyle,
                                                             NSDateFormatterNoStyle);
    NSDateFormatter::setInitializationHook(nullptr);
    auto removed = NSNew<NSDateFormatter>();

    // One call for `after` and one for the formatter behind `localizedStringFromDate`. `before`
    // and `removed` were made while no hook was set and keep the current locale.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(before->locale()->localeIdentifier(), "en_US");
    EXPECT_EQ(after->locale()->localeIdentifier(), "zh_CN");
    EXPECT_EQ(removed->locale()->localeIdentifier(), "en_US");
    after->setDateFormat("EEE");
    EXPECT_EQ(after->stringFromDate(utc(2024, 12, 31, 6)), "周二");
    // A locale the caller sets afterwards wins over the hook's.
    after->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    // The pattern is still "EEE"; a new locale changes the names from the next formatting on,
    // without setting the pattern again.
    EXPECT_EQ(after->stringFromDate(utc(2024, 12, 31, 6)), "Tue");
}

TEST_F(NSDateFormatterTest, TakesTheDefaultZoneWhenMade) {
    auto formatter = dateFormatterFor("HH:mm");
    // Changes the default after the formatter was made. The old formatter must stay on Shanghai
    // (09:02), and only one made from now on shows 01:02.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("UTC"));
    EXPECT_EQ(formatter->timeZone()->name(), "Asia/Shanghai");
    EXPECT_EQ(formatter->stringFromDate(utc(2024, 5, 6, 1, 2)), "09:02");
    EXPECT_EQ(dateFormatterFor("HH:mm")->stringFromDate(utc(2024, 5, 6, 1, 2)), "01:02");
    // Null does not bring back the zone from construction; it takes the default of this moment,
    // now UTC.
    formatter->setTimeZone(nullptr);
    EXPECT_EQ(formatter->timeZone()->name(), "UTC");
}

TEST_F(NSDateFormatterTest, StrictParsingRejectsBadTexts) {
    auto formatter = dateFormatterFor("yyyy-MM-dd HH:mm:ss");
    // In turn: no text, no date at all, a day February lacks, an hour past 23, trailing letters, a
    // single trailing space, a missing time, wrong separators and bytes that are not UTF-8. Strict
    // parsing must use up the whole text and find each field in range.
    for (const char* text : {"", "garbage", "2024-02-30 10:00:00", "2024-02-03 25:00:00", "2024-02-03 10:00:00xyz",
                             "2024-02-03 10:00:00 ", "2024-02-03", "2024/02/03 10:00:00", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(formatter->dateFromString(text).has_value());
    }
    formatter->setLenient(true);
    // Lenient parsing carries the excess over. February 2024 has 29 days, so the 30th becomes 1
    // March, and 10:00 in Shanghai is 02:00 UTC.
    EXPECT_EQ(formatter->dateFromString("2024-02-30 10:00:00"), utc(2024, 3, 1, 2));
}

TEST_F(NSDateFormatterTest, SkippedLocalTimesMoveForward) {
    auto formatter = dateFormatterFor("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "America/New_York");
    // 02:30 on 2024-03-10 does not exist in New York; it reads as 03:30 EDT.
    EXPECT_EQ(formatter->dateFromString("2024-03-10 02:30:00"), utc(2024, 3, 10, 7, 30));
    // The time that does exist gives the same moment as the skipped one: 03:30 EDT is 07:30 UTC.
    EXPECT_EQ(formatter->dateFromString("2024-03-10 03:30:00"), utc(2024, 3, 10, 7, 30));
    // Clocks go back at 02:00 that day, so 00:30 is still EDT, four hours behind UTC.
    EXPECT_EQ(formatter->dateFromString("2024-11-03 00:30:00"), utc(2024, 11, 3, 4, 30));
    // Moving out of the gap is no leniency: minute 60 is out of range and still fails, even in the
    // skipped hour.
    EXPECT_FALSE(formatter->dateFromString("2024-03-10 02:60:00").has_value());
    // A day whose midnight is skipped (Sao Paulo, 2018-11-04) still reads, as 01:00 of that day.
    auto day = dateFormatterFor("yyyy-MM-dd", "en_US_POSIX", "America/Sao_Paulo");
    // 01:00 in Sao Paulo is then two hours behind UTC, hence 03:00 UTC.
    EXPECT_EQ(day->dateFromString("2018-11-04"), utc(2018, 11, 4, 3));
}

TEST_F(NSDateFormatterTest, TextsOfOtherParts) {
    // A moment read in UTC written in Shanghai.
    auto formatter = dateFormatterFor("yyyy-MM-dd'T'HH:mm:ss.SSSZ", "en_US_POSIX", "Asia/Shanghai");
    auto date = formatter->dateFromString("2023-05-06T01:02:03.000+0000");
    ASSERT_TRUE(date.has_value());
    // The same formatter reads with one pattern and writes with the next; changing the pattern
    // keeps its zone, so 01:02:03 UTC comes out as 09:02:03.
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(formatter->stringFromDate(*date), "2023-05-06 09:02:03");
    // A build time, as a compiler writes it.
    EXPECT_EQ(dateFormatterFor("MMM dd yyyy HH:mm:ss", "en_US", "UTC")->dateFromString("Dec 15 2025 18:30:00"),
              utc(2025, 12, 15, 18, 30));
}

// While styles are in force the pattern is derived from styles and locale together, and changing
// either one derives it anew. `setDateFormat` ends that.
TEST_F(NSDateFormatterTest, StylesFollowTheLocale) {
    const NSDate date = utc(2024, 12, 30, 7, 4, 5);
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    formatter->setDateStyle(NSDateFormatterShortStyle);
    formatter->setTimeStyle(NSDateFormatterShortStyle);
    EXPECT_EQ(formatter->dateFormat(), "y/M/d HH:mm");
    EXPECT_EQ(formatter->stringFromDate(date), "2024/12/30 15:04");
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    formatter->setTimeStyle(NSDateFormatterNoStyle);
    formatter->setDateStyle(NSDateFormatterMediumStyle);
    EXPECT_EQ(formatter->stringFromDate(date), "Dec 30, 2024");
    formatter->setDateStyle(NSDateFormatterNoStyle);
    // With both styles off there is nothing to write, so the text is empty and not some default
    // form.
    EXPECT_EQ(formatter->stringFromDate(date), "");
    formatter->setDateFormat("yyyy");
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    EXPECT_EQ(formatter->dateFormat(), "yyyy");  // an explicit pattern stays
}

TEST_F(NSDateFormatterTest, PatternsFromTemplates) {
    auto zh = NSLocale::localeWithLocaleIdentifier("zh_CN");
    // A template only names the wanted fields. The locale decides their order and the text between
    // them, so the same "MMMd" has "月" and "日" in Chinese but a space in English.
    EXPECT_EQ(NSDateFormatter::dateFormatFromTemplate("MMMdEEE", 0, zh), "M月d日EEE");
    EXPECT_EQ(NSDateFormatter::dateFormatFromTemplate("MMMd", 0, NSLocale::localeWithLocaleIdentifier("en_US")), "MMM d");
    auto formatter = dateFormatterFor("", "zh_CN");
    // Uses the formatter's own locale and replaces the empty pattern it was made with.
    formatter->setLocalizedDateFormatFromTemplate("MMMdEEE");
    EXPECT_EQ(formatter->stringFromDate(utc(2024, 12, 31, 6)), "12月31日周二");
}

TEST_F(NSDateFormatterTest, TwoDigitYears) {
    auto formatter = dateFormatterFor("yy-MM-dd", "en_US_POSIX", "UTC");
    // Two-digit years fall in the hundred years from this date, 1950 to 2049: 30 becomes 2030 and
    // 60 becomes 1960. Writing ignores the window and just takes the last two digits.
    formatter->setTwoDigitStartDate(utc(1950, 1, 1));
    EXPECT_EQ(formatter->dateFromString("30-01-02"), utc(2030, 1, 2));
    EXPECT_EQ(formatter->dateFromString("60-01-02"), utc(1960, 1, 2));
    EXPECT_EQ(formatter->stringFromDate(utc(1960, 1, 2)), "60-01-02");
}

TEST_F(NSDateFormatterTest, CalendarWeekRulesAndDefaultDate) {
    auto formatter = dateFormatterFor("YYYY ww", "en_US_POSIX", "UTC");
    // 1 January 2021 is a Friday. Under the locale's rule the week holding 1 January is week 1;
    // under ISO 8601 a week belongs to the year of its Thursday, here 31 December, so the same day
    // is in week 53 of 2020.
    EXPECT_EQ(formatter->stringFromDate(utc(2021, 1, 1)), "2021 01");
    formatter->setCalendar(NSCalendar::calendarWithIdentifier(NSCalendarIdentifierISO8601));
    EXPECT_EQ(formatter->stringFromDate(utc(2021, 1, 1)), "2020 53");
    EXPECT_EQ(formatter->calendar()->calendarIdentifier(), NSCalendarIdentifierISO8601);

    auto time = dateFormatterFor("HH:mm", "en_US_POSIX", "UTC");
    // The default date replaces 2000-01-01 as the source of missing fields. It gives the day,
    // while hour and minute come from the text, so nothing of 23:59 remains.
    time->setDefaultDate(utc(2024, 5, 6, 23, 59));
    EXPECT_EQ(time->dateFromString("10:30"), utc(2024, 5, 6, 10, 30));
}

TEST_F(NSDateFormatterTest, UnusablePatternsGiveEmptyResults) {
    auto formatter = dateFormatterFor("yyyy 'unterminated");
    // ICU reads the open quote as running to the end; the year before it is still formatted.
    EXPECT_EQ(formatter->stringFromDate(utc(2024, 1, 1)).rfind("2024 ", 0), 0u);
    EXPECT_FALSE(formatter->dateFromString("2024 x").has_value());
    // An empty pattern writes nothing and reads nothing, even from a text that looks like a year.
    auto none = dateFormatterFor("");
    EXPECT_EQ(none->stringFromDate(utc(2024, 1, 1)), "");
    EXPECT_FALSE(none->dateFromString("2024").has_value());
}

}  // namespace
