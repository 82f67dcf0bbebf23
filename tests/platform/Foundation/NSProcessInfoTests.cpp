/*
 * Checks version comparison, overriding the system version, and the facts reported about the
 * running process. The version belongs to the state behind NSProcessInfo::processInfo(), so a
 * value set in one test would still be there in the next. ScopedSystemVersion puts 16.0 back when
 * it goes out of scope, and the test that calls the setters directly does so by hand at its end.
 * The test of the default depends on that, since it reads 16.0 before setting anything.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <unistd.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSProcessInfo.h"

namespace {

// Sets the system version for one test; the default comes back afterwards.
class ScopedSystemVersion {
public:
    // A refused version is recorded as a failure, but the test goes on with the version that was
    // set before.
    explicit ScopedSystemVersion(const std::string& version) {
        EXPECT_TRUE(NSProcessInfo::processInfo()->setSystemVersionForTesting(version));
    }
    // Restores the fixed text 16.0, not the earlier value, so an inner scope would not bring back
    // the version of an outer one.
    ~ScopedSystemVersion() { NSProcessInfo::processInfo()->setSystemVersionForTesting("16.0"); }
};

TEST(NSProcessInfo, VersionsCompareAsNumbersPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        NSComparisonResult expected;
    };
    // Parts are compared as numbers: 15.10 is above 15.4 because 10 > 4, although text order would
    // say otherwise. Absent parts count as 0, so 16 equals 16.0 and 16.0.1 is above both.
    const Case cases[] = {
        {"15.4", "15.4", NSOrderedSame},
        {"15.10", "15.4", NSOrderedDescending},
        {"15.3", "15.4", NSOrderedAscending},
        {"16", "16.0", NSOrderedSame},
        {"16.0.1", "16", NSOrderedDescending},
        {"9.9", "10", NSOrderedAscending},
        {"15.4.1", "15.4", NSOrderedDescending},
        {"17.2.1", "17.10", NSOrderedAscending},
        {"15.4beta", "15.4", NSOrderedSame},
        {"", "0", NSOrderedSame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(NSProcessInfo::compareVersions(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, which works because ascending is -1, same is
        // 0 and descending is 1.
        EXPECT_EQ(NSProcessInfo::compareVersions(c.b, c.a), static_cast<NSComparisonResult>(-c.expected));
    }
}

TEST(NSProcessInfo, TheSystemVersionIs16UnlessSet) {
    auto info = NSProcessInfo::processInfo();
    EXPECT_EQ(info->systemVersion(), "16.0");
    EXPECT_EQ(info->operatingSystemVersionString(), "Version 16.0");
    EXPECT_TRUE(NSProcessInfo::systemVersionAtLeast("15.4"));
    EXPECT_TRUE(NSProcessInfo::systemVersionAtLeast("16"));
    EXPECT_FALSE(NSProcessInfo::systemVersionAtLeast("16.1"));

    struct Case {
        const char* version;
        bool atLeast154;
        bool atLeast16;
    };
    const Case cases[] = {{"15.3", false, false}, {"15.4", true, false}, {"15.10", true, false},
                          {"16", true, true},     {"17.2.1", true, true}, {"11.0", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ScopedSystemVersion version(c.version);
        EXPECT_EQ(NSProcessInfo::systemVersionAtLeast("15.4"), c.atLeast154);
        EXPECT_EQ(NSProcessInfo::systemVersionAtLeast("16"), c.atLeast16);
        EXPECT_EQ(info->isOperatingSystemAtLeastVersion({15, 4, 0}), c.atLeast154);
        EXPECT_EQ(info->isOperatingSystemAtLeastVersion({16, 0, 0}), c.atLeast16);
    }
}

TEST(NSProcessInfo, SetsTheVersionFromPartsOrWellFormedText) {
    auto info = NSProcessInfo::processInfo();
    {
        ScopedSystemVersion version("17.2.1");
        auto parts = info->operatingSystemVersion();
        EXPECT_EQ(parts.majorVersion, 17);
        EXPECT_EQ(parts.minorVersion, 2);
        EXPECT_EQ(parts.patchVersion, 1);
        // The setter is stricter than compareVersions, which takes an empty string as 0. A refused
        // text must leave 17.2.1 in place.
        for (const char* bad : {"", "abc", "15.", ".4", "15..4", "15.4 ", "-1"}) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(info->setSystemVersion(bad));
            EXPECT_EQ(info->systemVersion(), "17.2.1");
        }
    }
    // A patch of 0 is left out of the text, so {15, 3, 0} reads 15.3 while {16, 4, 1} keeps all
    // three parts.
    info->setOperatingSystemVersion({15, 3, 0});
    EXPECT_EQ(info->systemVersion(), "15.3");
    info->setOperatingSystemVersion({16, 4, 1});
    EXPECT_EQ(info->systemVersion(), "16.4.1");
    info->setSystemVersion("16.0");
}

TEST(NSProcessInfo, DescribesThisProcess) {
    auto info = NSProcessInfo::processInfo();
    EXPECT_EQ(info->processIdentifier(), static_cast<int>(::getpid()));
    EXPECT_EQ(info->processName(), "test_platform_Foundation");
    auto arguments = info->arguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(arguments[0].find("test_platform_Foundation"), std::string::npos);

    auto environment = info->environment();
    // Stops here if the variable is unset, because the next line would compare a string with a
    // null pointer.
    ASSERT_TRUE(std::getenv("NIMBRAVA_HOME"));
    EXPECT_EQ(environment["NIMBRAVA_HOME"].stringValue(), std::getenv("NIMBRAVA_HOME"));

    std::set<std::string> unique;
    for (int i = 0; i < 100; ++i) unique.insert(info->globallyUniqueString());
    EXPECT_EQ(unique.size(), 100u);
    EXPECT_NE(unique.begin()->find("-" + std::to_string(::getpid()) + "-"), std::string::npos);

    // Exact equality of two separate readings needs a clock that stands still between them.
    EXPECT_EQ(info->systemUptime(), NSClock::uptime());
    EXPECT_GT(info->physicalMemory(), 0u);
    EXPECT_GE(info->processorCount(), 1u);
    EXPECT_GE(info->processorCount(), info->activeProcessorCount());
    EXPECT_FALSE(info->hostName().empty());
}

}  // namespace
