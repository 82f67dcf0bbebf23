// A first-generation device's clock: the phone's clock text in each date format, texts the device does not take,
// and what basic information tells after the text, after network time and after a text it does not take.
#include "DeviceClock.h"
#include "DataChannel.h"
#include "DataPacketTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

using namespace LocalCloud;

namespace {

using DataPacketTest::MemorySettings;
using DataPacketTest::words;

// std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11. timegm
// reads the parts as UTC, whereas mktime would bring in the time zone of the machine running the
// tests.
long long utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return (long long)timegm(&parts);
}

TEST(DeviceClockTest, TheTextIsReadInTheFormatOfItsIndex) {
    // readClockText is given the present moment and returns a distance from it, so a fixed "now"
    // makes the results exact. From 20 December 02:00:00 back to 14 December 08:18:00 is six days
    // less 6 h 18 min, an offset of -495720 seconds.
    const long long now = utc(2026, 12, 20, 2, 0, 0);
    struct Case {
        const char* text;
        const char* format;
    };
    // 16:18:00 at UTC+8 on 14 December is 08:18:00 UTC.
    const long long expected = utc(2026, 12, 14, 8, 18, 0) - now;
    // The three texts name one moment, so the offset must be the same for each; only the format
    // picked by the leading index differs.
    for (const Case& each : {Case{"0:12/14/2026 16:18:00", "MM/DD/YYYY hh:mm:ss"},
                             Case{"1:2026-12-14 16:18:00", "YYYY-MM-DD hh:mm:ss"},
                             Case{"2:14/12/2026 16:18:00", "DD/MM/YYYY hh:mm:ss"}}) {
        SCOPED_TRACE(each.text);
        const auto clock = readClockText(each.text, 8, now);
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->timeFormat, each.format);
        EXPECT_EQ(clock->offsetSeconds, expected);
    }
    // The device's zone counts: the same words west of UTC are a later moment.
    EXPECT_EQ(readClockText("1:2026-12-14 16:18:00", -5, now)->offsetSeconds, utc(2026, 12, 14, 21, 18, 0) - now);
    // 2028 is a leap year, so 29 February is taken. The 2027 date in the next test is its
    // counterpart and is refused.
    EXPECT_EQ(readClockText("2:29/02/2028 23:59:59", 0, now)->offsetSeconds, utc(2028, 2, 29, 23, 59, 59) - now);
}

TEST(DeviceClockTest, TextsThatAreNoClockAreNotTaken) {
    // Each text breaks one of the rules: a known index and colon, the layout that belongs to that
    // index, two-digit fields, a single space, nothing after the seconds, a date that exists, a
    // time below 24:00 and a year from 1970 on. "+026" is there because a lenient number parser
    // would accept the sign, so the places must hold digits and nothing else.
    for (const char* text :
         {"", "0:", "3:2026-12-14 16:18:00", "x:2026-12-14 16:18:00", "12/14/2026 16:18:00", "0:2026-12-14 16:18:00",
          "1:14/12/2026 16:18:00", "1:2026-12-14", "1:2026-12-14 16:18", "1:2026-12-14  16:18:00",
          "1:2026-12-14 16:18:00 x", "1:2026-2-14 16:18:00", "1:2026-02-30 10:00:00", "1:2027-02-29 10:00:00",
          "1:2026-13-01 10:00:00", "1:2026-12-14 24:00:00", "1:2026-12-14 10:60:00", "1:1969-12-31 23:59:59",
          "1:2026-12-1a 10:00:00", "1:+026-12-14 10:00:00", "2:14/12/2026 16:18:00;"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readClockText(text, 8, utc(2026, 12, 20, 2, 0, 0)));
    }
}

TEST(DeviceClockTest, TheDevicesTimeIsTheWallClockInItsZonePlusItsOffset) {
    const long long now = utc(2026, 12, 20, 2, 0, 0);
    EXPECT_EQ(deviceClockText(now, 0, 0), "2026-12-20 02:00:00");
    EXPECT_EQ(deviceClockText(now, 8, 0), "2026-12-20 10:00:00");
    EXPECT_EQ(deviceClockText(now, -12, 0), "2026-12-19 14:00:00");
    // Zone and offset add up: 02:00:00 UTC is 10:00:00 at UTC+8, a day back gives 10:00:00 on the
    // 19th, and 61 seconds more give 09:58:59. The date has to follow whenever the sum crosses
    // midnight.
    EXPECT_EQ(deviceClockText(now, 8, -86400 - 61), "2026-12-19 09:58:59");
}

// Answers of one device that keeps its settings between packets.
class DeviceClockPacketTest : public testing::Test {
protected:
    // The text ends where the packet ends, with no zero byte after it, so the reader must stop at
    // the packet's length. settingsPacket below covers the other case, a text followed by 16 zero
    // bytes.
    static std::vector<uint8_t> clockPacket(const std::string& text) {
        std::vector<uint8_t> packet = words({10});
        packet.insert(packet.end(), text.begin(), text.end());
        return packet;
    }
    static std::vector<uint8_t> settingsPacket(const std::string& text) {
        std::vector<uint8_t> packet = words({3});
        packet.insert(packet.end(), text.begin(), text.end());
        packet.resize(packet.size() + 16, 0);
        return packet;
    }
    // Sends a fresh basic-information request each time, so the values show the device as it is
    // now, including its running clock. A name that came twice would keep its last value.
    std::map<std::string, std::string> basic() {
        const auto reply = answerDataPacket(words({0x4005, 1}), facts, settings);
        std::map<std::string, std::string> found;
        const std::string text = reply.at("msg");
        for (size_t at = 0; at < text.size();) {
            // For "timezone=8;bSntp=1;" the first round finds '=' at 8 and ';' at 10, stores "8"
            // under "timezone" and goes on at 11. A last item without its semicolon ends the loop
            // and is dropped.
            const size_t equals = text.find('=', at), end = text.find(';', at);
            if (equals == std::string::npos || end == std::string::npos) break;
            found[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
            at = end + 1;
        }
        return found;
    }
    // Seconds the device's told time is ahead of `expected` (its local time read as UTC).
    static long long aheadOf(const std::string& told, long long expected) {
        // The parts start at zero because strptime fills just the fields its format names. A text
        // that does not fit is reported by the EXPECT, but the function still returns a number, so
        // a second failure may follow from it.
        std::tm parts{};
        EXPECT_TRUE(strptime(told.c_str(), "%Y-%m-%d %H:%M:%S", &parts)) << told;
        return (long long)timegm(&parts) - expected;
    }

    // The last value is the zone in hours. It holds until a settings packet stores a "timezone",
    // which then takes its place.
    DeviceFacts facts{"NBV100000001", "Front door", "IPC", 1, 1, "Channel 1", true, 8};
    // Kept across the packets of one test, so a clock text sent earlier shapes later answers.
    // GoogleTest builds a new fixture for each test, so nothing passes between tests.
    MemorySettings settings;
};

TEST_F(DeviceClockPacketTest, BasicInformationTellsTheFormatAndTheClockTheTextSet) {
    auto values = basic();
    EXPECT_EQ(values.at("timeFormat"), "YYYY-MM-DD hh:mm:ss");
    // The device tells local time as plain text and aheadOf reads it as UTC, so the true time has
    // to be moved by the same 8 hours before the two can be compared. The two seconds allow for
    // the moments between both readings.
    const long long trueLocal = clockNowUtc() + 8 * 3600;
    EXPECT_LE(std::llabs(aheadOf(values.at("deviceTime"), trueLocal)), 2) << "a device left alone has the true time";

    const auto answer = answerDataPacket(clockPacket("2:14/12/2030 16:18:00"), facts, settings);
    EXPECT_EQ(answer.at("packet_type"), 10);
    EXPECT_FALSE(answer.contains("msg"));
    EXPECT_FALSE(answer.contains("error"));
    values = basic();
    EXPECT_EQ(values.at("timeFormat"), "DD/MM/YYYY hh:mm:ss");
    const long long ahead = aheadOf(values.at("deviceTime"), utc(2030, 12, 14, 16, 18, 0));
    // Running on means the told time can be at or past the set one, never before it. The same set
    // time is used in the checks below, so the two seconds cover everything from the clock packet
    // up to the one sent after network time is turned off.
    EXPECT_GE(ahead, 0);
    EXPECT_LE(ahead, 2) << "the set time goes on running";
    EXPECT_EQ(settings.values.at({0, "timeSetting"}), "2:14/12/2030 16:18:00");

    // A text the device does not take is kept as it came and changes neither.
    answerDataPacket(clockPacket("0:2031-01-01 00:00:00"), facts, settings);
    // Index 0 calls for month first, so the text is refused as a clock although it is stored.
    // Stored text and running clock may therefore disagree: "timeSetting" says 2031 while the
    // device goes on from 2030.
    values = basic();
    EXPECT_EQ(values.at("timeFormat"), "DD/MM/YYYY hh:mm:ss");
    EXPECT_LE(aheadOf(values.at("deviceTime"), utc(2030, 12, 14, 16, 18, 0)), 2);
    EXPECT_EQ(settings.values.at({0, "timeSetting"}), "0:2031-01-01 00:00:00");

    // Network time off keeps the set clock; on brings the true time back, the format stays.
    answerDataPacket(settingsPacket("bSntp=0;"), facts, settings);
    EXPECT_LE(aheadOf(basic().at("deviceTime"), utc(2030, 12, 14, 16, 18, 0)), 2);
    // One packet changes the zone and turns network time on. The offset set by the phone must be
    // gone and the new zone in force, hence the true time less 3 hours below.
    answerDataPacket(settingsPacket("timezone=-3;bSntp=1;"), facts, settings);
    values = basic();
    EXPECT_EQ(values.at("timezone"), "-3");
    EXPECT_EQ(values.at("bSntp"), "1");
    EXPECT_EQ(values.at("timeFormat"), "DD/MM/YYYY hh:mm:ss");
    EXPECT_LE(std::llabs(aheadOf(values.at("deviceTime"), clockNowUtc() - 3 * 3600)), 2);
}

}  // namespace
