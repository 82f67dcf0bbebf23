/*
 * Checks how playback records with zoned timestamps become the list for one day: which are
 * dropped, how the rest are clipped to the day, and how they are rewritten in place as compact
 * local times. Most clipping cases go through expectClips(), which gives getTimeListWithList() one
 * record at a time and compares both returned lists with the changed input. The day's limits
 * follow the default time zone, so each test sets a ScopedDefaultTimeZone before it calls the
 * manager. A kept record loses its original begin_time and end_time, so it cannot serve as input
 * again.
 */
#include <gtest/gtest.h>

#include "Foundation/NSDate.h"
#include "MJExtension/MJExtension.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "support/DateTestSupport.h"

namespace {

using DateTest::utc;
using Record = SANimbravaPlaybackFile_Records_Model;

Record::Ptr record(const std::string& begin, const std::string& end, const std::string& name = "f",
                   const std::string& type = "normal") {
    auto made = NSNew<Record>();
    made->begin_time = begin;
    made->end_time = end;
    made->file_name = name;
    made->type = type;
    return made;
}

// The text defaults let a dropped case end at kept = false, since expectClips() does not read them
// then.
struct Clip {
    const char* begin;
    const char* end;
    bool kept;
    const char* beginStr = "";
    const char* endStr = "";
    const char* listTime = "";
    const char* blockStart = "";
    const char* blockEnd = "";
};

void expectClips(const NSDate& day, const std::vector<Clip>& cases) {
    for (const auto& c : cases) {
        auto input = record(c.begin, c.end);
        auto list = SANimbravaPlackFileManger::getTimeListWithList({input}, day);
        SCOPED_TRACE(std::string(c.begin) + " - " + c.end);
        // ASSERT because element 0 is read below. It leaves the whole helper, so the remaining
        // cases of the table do not run after a wrong size.
        ASSERT_EQ(list.v.size(), c.kept ? 1u : 0u);
        ASSERT_EQ(list.l.size(), list.v.size());
        if (!c.kept) {
            EXPECT_EQ(input->begin_time, c.begin);  // a dropped record is left as it was
            continue;
        }
        EXPECT_EQ(list.v[0], input);  // rewritten in place
        EXPECT_EQ(input->begintimeStr, c.beginStr);
        EXPECT_EQ(input->endTimeStr, c.endStr);
        EXPECT_EQ(input->listTimeStr, c.listTime);
        // begin_time and end_time change form here, from zoned text such as
        // 2024-05-17T08:30:00.000+0800 to 20240517083000.
        EXPECT_EQ(input->begin_time, c.blockStart);
        EXPECT_EQ(input->end_time, c.blockEnd);
        EXPECT_EQ(list.l[0]->startTime, c.blockStart);
        EXPECT_EQ(list.l[0]->endTime, c.blockEnd);
        // startDate() is read from startTime, while beginDate was stored by the call. Their match
        // shows that the stored date is clipped too: a file begun at 23:30 on the 16th has
        // midnight of the 17th in both.
        EXPECT_EQ(list.l[0]->startDate(), input->beginDate);
    }
}

TEST(SANimbravaPlackFileMangerTest, ClipsToTheShownDayInUTCPlus8) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    const NSDate day = utc(2024, 5, 17, 4);  // 17 May, noon in UTC+8
    // The day runs from 00:00:00 to 23:59:59, so an end at 00:10 on the 18th becomes 235959, and a
    // record starting at exactly 00:00:00 on the 18th is dropped. The "Tab" text has the full
    // length of a valid time, so a length check alone would not refuse it.
    expectClips(day, {
        {"2024-05-17T08:30:00.000+0800", "2024-05-17T09:00:00.000+0800", true, "083000", "090000", "08:30:00",
         "20240517083000", "20240517090000"},
        {"2024-05-16T23:30:00.000+0800", "2024-05-17T00:20:00.000+0800", true, "000000", "002000", "00:00:00",
         "20240517000000", "20240517002000"},
        {"2024-05-17T23:50:00.000+0800", "2024-05-18T00:10:00.000+0800", true, "235000", "235959", "23:50:00",
         "20240517235000", "20240517235959"},
        // One file through the whole day stays, clipped at both ends.
        {"2024-05-16T22:00:00.000+0800", "2024-05-18T01:00:00.000+0800", true, "000000", "235959", "00:00:00",
         "20240517000000", "20240517235959"},
        // The day is the phone's: 23:30 on 16 May at +0000 is 07:30 on the 17th here.
        {"2024-05-16T23:30:00.000+0000", "2024-05-16T23:45:00.000+0000", true, "073000", "074500", "07:30:00",
         "20240517073000", "20240517074500"},
        {"2024-05-17T00:00:00.000+0800", "2024-05-17T23:59:59.000+0800", true, "000000", "235959", "00:00:00",
         "20240517000000", "20240517235959"},
        {"2024-05-16T08:00:00.000+0800", "2024-05-16T09:00:00.000+0800", false},
        {"2024-05-18T00:00:00.000+0800", "2024-05-18T00:30:00.000+0800", false},
        {"2024-05-17T08:30", "2024-05-17T09:00:00.000+0800", false},  // short
        {"2024-05-17T08:30:00.000+0800", "", false},
        {"2024-05-17Tab:30:00.000+0800", "2024-05-17T09:00:00.000+0800", false},  // does not parse
        {"20240517083000xxxxxxxxx", "2024-05-17T09:00:00.000+0800", false},
    });
}

TEST(SANimbravaPlackFileMangerTest, ClipsToTheShownDayInUTC) {
    DateTest::ScopedDefaultTimeZone zone{"UTC"};
    const NSDate day = utc(2024, 5, 17, 12);
    // Offsets are converted before the day is compared: 06:00 at +0800 on the 17th is 22:00 on the
    // 16th in UTC and is dropped, while 23:30 at +0800 is 15:30 on the 17th and stays.
    expectClips(day, {
        {"2024-05-17T08:30:00.000+0000", "2024-05-17T09:00:00.000+0000", true, "083000", "090000", "08:30:00",
         "20240517083000", "20240517090000"},
        // The same instants as in UTC+8 land on another day or hour here.
        {"2024-05-16T23:30:00.000+0000", "2024-05-16T23:45:00.000+0000", false},
        {"2024-05-17T06:00:00.000+0800", "2024-05-17T07:00:00.000+0800", false},
        {"2024-05-17T23:30:00.000+0800", "2024-05-18T08:20:00.000+0800", true, "153000", "235959", "15:30:00",
         "20240517153000", "20240517235959"},
        {"2024-05-16T23:30:00.000+0000", "2024-05-17T00:20:00.000+0000", true, "000000", "002000", "00:00:00",
         "20240517000000", "20240517002000"},
        {"2024-05-10T00:00:00.000+0000", "2024-05-20T00:00:00.000+0000", true, "000000", "235959", "00:00:00",
         "20240517000000", "20240517235959"},
    });
}

TEST(SANimbravaPlackFileMangerTest, KeepsInputOrderAndLeavesOutOnlyTheBadRecords) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    auto late = record("2024-05-17T20:00:00.000+0800", "2024-05-17T20:30:00.000+0800", "late", "alarm");
    auto bad = record("garbage", "2024-05-17T20:30:00.000+0800", "bad");
    auto early = record("2024-05-17T01:00:00.000+0800", "2024-05-17T01:30:00.000+0800", "early", "motion");
    // Same values as early but a separate object, so merging equal records would show as a shorter
    // list.
    auto twin = record("2024-05-17T01:00:00.000+0800", "2024-05-17T01:30:00.000+0800", "early", "motion");
    // The null entry is skipped like the unreadable one: five inputs give three results.
    auto list = SANimbravaPlackFileManger::getTimeListWithList({late, bad, nullptr, early, twin}, utc(2024, 5, 17, 4));
    ASSERT_EQ(list.v.size(), 3u);
    EXPECT_EQ(list.v[0], late);
    EXPECT_EQ(list.v[1], early);
    EXPECT_EQ(list.v[2], twin);  // neither sorted nor merged
    ASSERT_EQ(list.l.size(), 3u);
    EXPECT_EQ(list.l[0]->fileName, "late");
    EXPECT_EQ(list.l[0]->recordType, "alarm");
    EXPECT_EQ(list.l[1]->recordType, "motion");
    // 20:00 at +0800 is 12:00 UTC.
    EXPECT_EQ(late->beginDate, utc(2024, 5, 17, 12));
    EXPECT_EQ(bad->begin_time, "garbage");
}

TEST(SANimbravaPlackFileMangerTest, RewrittenRecordsDoNotPassASecondTimeButAFreshReplyDoes) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    const std::string json = R"({"result": {"records": [
        {"begin_time": "2024-05-17T08:30:00.000+0800", "end_time": "2024-05-17T09:00:00.000+0800", "file_name": "a"}]}})";
    auto first = mj_objectWithKeyValues<SANimbravaPlaybackFileModel>(PlistValue(json));
    const NSDate day = utc(2024, 5, 17, 4);
    ASSERT_EQ(SANimbravaPlackFileManger::getTimeListWithList(first->result->records, day).v.size(), 1u);
    EXPECT_EQ(first->result->records[0]->begin_time, "20240517083000");
    // The first call left compact text in begin_time, which is not accepted as input, so the same
    // records now give nothing. Showing the day again takes newly decoded records.
    EXPECT_TRUE(SANimbravaPlackFileManger::getTimeListWithList(first->result->records, day).v.empty());
    auto fresh = mj_objectWithKeyValues<SANimbravaPlaybackFileModel>(PlistValue(json));
    EXPECT_EQ(SANimbravaPlackFileManger::getTimeListWithList(fresh->result->records, day).l.size(), 1u);
}

TEST(SANimbravaPlackFileMangerTest, NoRecordsAndNoDay) {
    DateTest::ScopedDefaultTimeZone zone{"UTC"};
    auto empty = SANimbravaPlackFileManger::getTimeListWithList({}, utc(2024, 5, 17));
    EXPECT_TRUE(empty.v.empty());
    EXPECT_TRUE(empty.l.empty());
    // Without a day the list is checked against today (the manual clock's 15 December 2025).
    auto today = record("2025-12-15T08:00:00.000+0000", "2025-12-15T08:10:00.000+0000");
    // Same hours one day earlier, so only the date can decide which record stays.
    auto other = record("2025-12-14T08:00:00.000+0000", "2025-12-14T08:10:00.000+0000");
    auto list = SANimbravaPlackFileManger::getTimeListWithList({today, other}, std::nullopt);
    ASSERT_EQ(list.v.size(), 1u);
    EXPECT_EQ(list.v[0], today);
}

TEST(SANimbravaPlackFileMangerTest, TimeTexts) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    // The fraction survives as 0.25 s, and 08:30 at +0800 is 00:30 UTC.
    EXPECT_EQ(SANimbravaPlackFileManger::dateFromString("2024-05-17T08:30:00.250+0800"),
              utc(2024, 5, 17, 0, 30, 0, 0.25));
    EXPECT_FALSE(SANimbravaPlackFileManger::dateFromString("2024-05-17 08:30:00"));
    // Both formatters write local time: 00:30:05 UTC comes out as 08:30:05 in Shanghai.
    EXPECT_EQ(SANimbravaPlackFileManger::timeStr(utc(2024, 5, 17, 0, 30, 5)), "083005");
    EXPECT_EQ(SANimbravaPlackFileManger::playTimeStr(utc(2024, 5, 17, 0, 30, 5)), "20240517083005");
    EXPECT_EQ(SANimbravaPlackFileManger::listTimeStr("083005"), "08:30:05");
}

}  // namespace
