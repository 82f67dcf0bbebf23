#include <gtest/gtest.h>

#include <algorithm>

#include "support/DateTestSupport.h"
#include "Foundation/NSTimeZone.h"

using DateTest::utc;

namespace {

struct NameCase {
    const char* given;
    const char* name;  // nullptr: no such zone
    NSInteger winterOffset;
    NSInteger summerOffset;
};

TEST(NSTimeZone, FindsZonesByNameOffsetOrAbbreviation) {
    const NameCase cases[] = {
        {"Asia/Shanghai", "Asia/Shanghai", 28800, 28800},
        {"America/New_York", "America/New_York", -18000, -14400},
        {"Europe/Berlin", "Europe/Berlin", 3600, 7200},
        {"UTC", "UTC", 0, 0},
        {"GMT", "GMT", 0, 0},
        {"GMT+8", "GMT+0800", 28800, 28800},
        {"GMT+08:00", "GMT+0800", 28800, 28800},
        {"UTC+8", "GMT+0800", 28800, 28800},
        {"GMT-0530", "GMT-0530", -19800, -19800},
        {"CST", "America/Chicago", -21600, -18000},
        {"asia/shanghai", nullptr, 0, 0},
        {"Mars/Olympus", nullptr, 0, 0},
        {"GMT+25", nullptr, 0, 0},
        {"GMT+8:75", nullptr, 0, 0},
        {"", nullptr, 0, 0},
    };
    const NSDate winter = utc(2024, 1, 15, 12);
    const NSDate summer = utc(2024, 7, 15, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto zone = NSTimeZone::timeZoneWithName(c.given);
        if (!c.name) {
            EXPECT_EQ(zone, nullptr);
            continue;
        }
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->name(), c.name);
        EXPECT_EQ(zone->secondsFromGMTForDate(winter), c.winterOffset);
        EXPECT_EQ(zone->secondsFromGMTForDate(summer), c.summerOffset);
    }
}

TEST(NSTimeZone, FixedOffsetsAreNamedAsThePlatformNamesThem) {
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(28800)->name(), "GMT+0800");
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-18000)->name(), "GMT-0500");
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(0)->name(), "GMT");
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(20700)->secondsFromGMT(), 20700);
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(19 * 3600), nullptr);
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(28800)->abbreviation(), "GMT+8");
}

TEST(NSTimeZone, AbbreviationsBothWays) {
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation("UTC")->name(), "UTC");
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation("GMT")->name(), "GMT");
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation("CST")->name(), "America/Chicago");
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation("GMT+8")->secondsFromGMT(), 28800);
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation("XYZ"), nullptr);

    auto newYork = NSTimeZone::timeZoneWithName("America/New_York");
    EXPECT_EQ(newYork->abbreviation(utc(2024, 1, 15)), "EST");
    EXPECT_EQ(newYork->abbreviation(utc(2024, 7, 15)), "EDT");
    EXPECT_EQ(NSTimeZone::timeZoneWithName("Asia/Shanghai")->abbreviation(utc(2024, 7, 15)), "GMT+8");
    EXPECT_EQ(NSTimeZone::timeZoneWithName("UTC")->abbreviation(utc(2024, 7, 15)), "UTC");
}

TEST(NSTimeZone, DaylightSavingTime) {
    auto berlin = NSTimeZone::timeZoneWithName("Europe/Berlin");
    EXPECT_FALSE(berlin->isDaylightSavingTimeForDate(utc(2024, 1, 15)));
    EXPECT_TRUE(berlin->isDaylightSavingTimeForDate(utc(2024, 7, 15)));
    EXPECT_EQ(berlin->daylightSavingTimeOffsetForDate(utc(2024, 7, 15)), 3600);
    EXPECT_EQ(berlin->daylightSavingTimeOffsetForDate(utc(2024, 1, 15)), 0);

    // Spring forward in New York: 2024-03-10 02:00 EST is 07:00 UTC.
    auto next = NSTimeZone::timeZoneWithName("America/New_York")->nextDaylightSavingTimeTransitionAfterDate(utc(2024, 1, 1));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, utc(2024, 3, 10, 7));
    EXPECT_FALSE(NSTimeZone::timeZoneForSecondsFromGMT(3600)->nextDaylightSavingTimeTransitionAfterDate(utc(2024, 1, 1)));
}

TEST(NSTimeZone, DefaultZoneIsSetAndPutBack) {
    auto system = NSTimeZone::systemTimeZone();
    {
        DateTest::ScopedDefaultTimeZone berlin("Europe/Berlin");
        EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), "Europe/Berlin");
        auto local = NSTimeZone::localTimeZone();
        EXPECT_EQ(local->name(), "Europe/Berlin");
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Tokyo"));
        EXPECT_EQ(local->name(), "Asia/Tokyo");  // the local zone follows the default
        EXPECT_EQ(local->secondsFromGMT(), 32400);
        // The local zone as the default is pinned to its meaning at that moment.
        NSTimeZone::setDefaultTimeZone(local);
        EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), "Asia/Tokyo");
    }
    EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), system->name());
}

TEST(NSTimeZone, SystemZoneComesFromTZ) {
    struct Case {
        const char* tz;
        const char* name;
    };
    const Case cases[] = {
        {"Asia/Tokyo", "Asia/Tokyo"},
        {":Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
        {"", "UTC"},
        {"Not/AZone", "GMT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        DateTest::ScopedEnvironment tz("TZ", std::string(c.tz));
        NSTimeZone::resetSystemTimeZone();
        EXPECT_EQ(NSTimeZone::systemTimeZone()->name(), c.name);
    }
    NSTimeZone::resetSystemTimeZone();
}

TEST(NSTimeZone, KnownNamesAreTheLocationZones) {
    auto names = NSTimeZone::knownTimeZoneNames();
    EXPECT_GT(names.size(), 300u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* name : {"Asia/Shanghai", "America/New_York", "Europe/Berlin"})
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name;
    for (const auto& name : names) ASSERT_NE(NSTimeZone::timeZoneWithName(name), nullptr) << name;
}

TEST(NSTimeZone, EqualityIsByName) {
    auto a = NSTimeZone::timeZoneWithName("Asia/Shanghai");
    auto b = NSTimeZone::timeZoneWithName("Asia/Shanghai");
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(NSTimeZone::timeZoneForSecondsFromGMT(28800)));
}

}  // namespace
