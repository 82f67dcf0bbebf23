/*
 * Pins down how date formatters are cached and how the time-line helpers turn texts into dates and
 * back. One shared cache hands out a dedicated formatter for certain patterns and a single general
 * one for the others, and SATimeSliderTools parses and writes through it. Results depend on
 * process-wide state, namely the default time zone, the current locale, the system version and the
 * formatter hook, so the tests set that state first and scope or restore it. Expected instants are
 * written in UTC.
 */
#include <gtest/gtest.h>

#include "Foundation/NSProcessInfo.h"
#include "common/categories/NSDateFormatter+SADateFormatter.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SATimeSliderTools.h"
#include "support/DateTestSupport.h"

namespace {

using DateTest::utc;

TEST(QZCDateFormatter, OwnPatternsKeepTheirFormatterOthersShareOne) {
    auto cache = QZCDateFormatter::sharedInstance();
    ASSERT_TRUE(cache);
    EXPECT_EQ(QZCDateFormatter::sharedInstance(), cache);
    // Allocating and copying give the same cache.
    EXPECT_EQ(NSAlloc<QZCDateFormatter>(), cache);
    EXPECT_EQ(NSNew<QZCDateFormatter>(), cache);
    EXPECT_EQ(cache->copy(), cache);
    auto day = cache->formatterWithString("yyyy-MM-dd");
    EXPECT_EQ(cache->formatterWithString("yyyy-MM-dd"), day);
    EXPECT_EQ(day, cache->dateFormatter8());
    EXPECT_EQ(cache->formatterWithString("yyyy-MM-dd'T'HH:mm:ss.sssXXX"), cache->dateFormatter9());
    // Only the case of the year letters differs from the pattern above, yet that is enough to lose
    // the dedicated formatter and get the general one.
    EXPECT_EQ(cache->formatterWithString("YYYY-MM-dd"), cache->dateFormatter());  // compared exactly

    auto slashed = cache->formatterWithString("yyyy/MM/dd");
    auto dotted = cache->formatterWithString("dd.MM");
    // Both variables hold the same object, and the later call has replaced its pattern. A caller
    // must finish with one such formatter before asking for another, or its text comes out in the
    // wrong pattern.
    EXPECT_EQ(slashed, dotted);
    EXPECT_EQ(slashed, cache->dateFormatter());
    EXPECT_EQ(dotted->dateFormat(), "dd.MM");
}

TEST(QZCDateFormatter, EachCallTakesTheDefaultTimeZoneOfTheMoment) {
    auto cache = QZCDateFormatter::sharedInstance();
    NSDate noon = utc(2024, 2, 29, 12, 0, 0);
    {
        DateTest::ScopedDefaultTimeZone zone("Asia/Shanghai");
        // Shanghai is eight hours ahead of UTC and New York five behind in February, so noon reads
        // 20:00 and then 07:00. A zone fixed when the cache was built would fail at least one of
        // the two.
        EXPECT_EQ(cache->formatterWithString("HH:mm")->stringFromDate(noon), "20:00");
    }
    {
        DateTest::ScopedDefaultTimeZone zone("America/New_York");
        EXPECT_EQ(cache->formatterWithString("HH:mm")->stringFromDate(noon), "07:00");
    }
}

class FixedLocaleTest : public testing::Test {
protected:
    void TearDown() override {
        // The hook and the system version are shared by the whole process; left in place they
        // would change the formatters of later tests.
        NSDateFormatter::setInitializationHook(nullptr);
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
    }
};

TEST_F(FixedLocaleTest, FormattersAreBornChineseFrom15Point4) {
    DateTest::ScopedCurrentLocale english("en_US");
    SADateFormatter::install();
    struct Case {
        const char* version;
        const char* locale;
    } cases[] = {{"15.3.1", "en_US"}, {"15.4", "zh_CN"}, {"16.0", "zh_CN"}, {"14.8", "en_US"}};
    for (const auto& c : cases) {
        // The version has to be set before the formatter is made, since the locale is chosen at
        // its creation. The table brackets the limit: 15.3.1 lies just below 15.4, and 14.8 stays
        // below it despite the larger second number.
        NSProcessInfo::processInfo()->setSystemVersion(c.version);
        auto formatter = NSNew<NSDateFormatter>();
        EXPECT_EQ(formatter->locale()->localeIdentifier(), c.locale) << c.version;
    }
    NSProcessInfo::processInfo()->setSystemVersion("16.0");
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("MMM");
    formatter->setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
    EXPECT_EQ(formatter->stringFromDate(utc(2023, 5, 6, 13, 5, 0)), "5月");
    // A locale the caller sets afterwards is kept.
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    EXPECT_EQ(formatter->stringFromDate(utc(2023, 5, 6, 13, 5, 0)), "May");
}

TEST(SATimeSliderTools, ParsesAndRewritesThroughTheCache) {
    DateTest::ScopedDefaultTimeZone zone("Asia/Shanghai");
    auto date = SATimeSliderTools::dateformString("2023-05-06 09:02:03");
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, utc(2023, 5, 6, 1, 2, 3));
    // The pattern wants a time as well, so a bare day gives no date instead of midnight.
    EXPECT_FALSE(SATimeSliderTools::dateformString("2023-05-06"));
    EXPECT_FALSE(SATimeSliderTools::dateformString(""));
    EXPECT_EQ(SATimeSliderTools::dateTZformString("2023-05-06T09:02:03+08:00"), utc(2023, 5, 6, 1, 2, 3));
    // Both patterns outside the table share the general formatter: the parse must finish first.
    EXPECT_EQ(SATimeSliderTools::formatTime("06.05.2023 09:02", "dd.MM.yyyy HH:mm", "yyyy/MM/dd HH-mm"),
              "2023/05/06 09-02");
    EXPECT_EQ(SATimeSliderTools::formatTime("garbage", "yyyyMMdd", "yyyy-MM-dd"), "");
    auto parts = SATimeSliderTools::timeForDate(utc(2023, 5, 6, 1, 2, 3));
    EXPECT_EQ(parts[0], "09");
    EXPECT_EQ(parts[1], "02");
    EXPECT_EQ(parts[2], "03");
}

TEST(SATimeSliderTools, SecondDifferencesCutTowardZero) {
    NSDate base = utc(2024, 1, 1, 0, 0, 0);
    EXPECT_EQ(SATimeSliderTools::timeSpaceForDate(base.dateByAddingTimeInterval(10.9), base), 10);
    // With the earlier date first, timeSpaceForDate stops at 0, while
    // calculateSecondsWithStartDate keeps the sign: -5.5 becomes -5, not -6.
    EXPECT_EQ(SATimeSliderTools::timeSpaceForDate(base, base.dateByAddingTimeInterval(10.9)), 0);
    EXPECT_EQ(SATimeSliderTools::calculateSecondsWithStartDate(base, base.dateByAddingTimeInterval(-5.5)), -5);
    EXPECT_EQ(SATimeSliderTools::calculateSecondsWithStartDate(base, base.dateByAddingTimeInterval(86400.7)), 86400);
}

TEST(SATimeSliderTools, DayBoundariesInThePhonesZone) {
    DateTest::ScopedDefaultTimeZone zone("Asia/Shanghai");
    NSDate afternoon = utc(2024, 2, 29, 7, 30, 15, 0.75);  // 15:30:15.75 in Shanghai
    // Midnight of 29 February in Shanghai is 16:00 UTC on the 28th. The extra 3725 seconds are 1 h
    // 2 min 5 s, hence 17:02:05, and the day ends on the whole second 23:59:59, with the fraction
    // of the input dropped.
    EXPECT_EQ(SATimeSliderTools::zeroOfDate(afternoon), utc(2024, 2, 28, 16, 0, 0));
    EXPECT_EQ(SATimeSliderTools::zeroOfDate(afternoon, 3725), utc(2024, 2, 28, 17, 2, 5));
    EXPECT_EQ(SATimeSliderTools::endOfDate(afternoon), utc(2024, 2, 29, 15, 59, 59));
    // Seconds past a day carry into the next one.
    EXPECT_EQ(SATimeSliderTools::zeroOfDate(afternoon, 86400 + 1), utc(2024, 2, 29, 16, 0, 1));
    // Called without a date it returns whole seconds since 1970 as a number, which must agree with
    // the form that returns a date.
    int64_t today = SATimeSliderTools::zeroOfDate();
    EXPECT_EQ(today, static_cast<int64_t>(SATimeSliderTools::zeroOfDate(NSDate::date()).timeIntervalSince1970()));
}

TEST(SATimeSliderTools, UTCTextsComeOutInShanghaiTimeWhateverThePhonesZone) {
    DateTest::ScopedDefaultTimeZone zone("America/Los_Angeles");
    // 01:02:03 at offset +0000 plus eight hours is 09:02:03; the Los Angeles default must have no
    // influence. A text without the T, milliseconds and offset does not match and gives the empty
    // text.
    EXPECT_EQ(SATimeSliderTools::getDateFormateUTCDate("2023-05-06T01:02:03.000+0000"), "2023-05-06 09:02:03");
    EXPECT_EQ(SATimeSliderTools::getDateFormateUTCDate("2023-05-06 01:02:03"), "");
}

}  // namespace
