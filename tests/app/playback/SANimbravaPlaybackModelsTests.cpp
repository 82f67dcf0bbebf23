/*
 * Checks how the playback models are filled from the device's JSON and what they derive from it.
 * decode() parses the text and maps it onto a model, after which the tests read its fields or call
 * its methods: month bitmaps for the calendar, and start and end dates for a record. A member of
 * the wrong kind is lost on its own, while a reply that is not a JSON object gives no model at
 * all. Compact times carry no zone, so tests that turn them into dates set the default time zone
 * first.
 */
#include <gtest/gtest.h>

#include "common/tools/SATimeSliderTools.h"

#include "Foundation/NSJSONSerialization.h"
#include "MJExtension/MJExtension.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SASANimbravaPlayBackDatesModel.h"
#include "playback/SAVideoRecordFileModel.h"
#include "playback/SAVideoTimeInfoModel.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "support/DateTestSupport.h"

namespace {

using DateTest::utc;

// Returns null when the text does not parse or its top level is an array. Nested models such as
// error and result can be null in a model that did decode, so they need their own check before
// use.
template <class Model> std::shared_ptr<Model> decode(const std::string& json) {
    return mj_objectWithKeyValues<Model>(PlistValue(json));
}

TEST(SANimbravaPlaybackFileModelTest, ReadsTheDayListAsTheDeviceSendsIt) {
    auto model = decode<SANimbravaPlaybackFileModel>(R"({"method": "get_record_list", "error": {"errorcode": "0"},
        "result": {"records": [
          {"begin_time": "2024-05-17T08:30:00.000+0800", "end_time": "2024-05-17T09:00:00.000+0800",
           "file_size": 73400320, "file_name": "rec_0830.mp4", "type": "normal", "file_path": "/sd/rec_0830.mp4"},
          {"begin_time": "2024-05-17T09:10:00.000+0800", "end_time": "2024-05-17T09:12:00.000+0800",
           "file_size": "1024", "file_name": "rec_0910.mp4", "type": "alarm", "file_path": "/sd/rec_0910.mp4"}]}})");
    ASSERT_TRUE(model && model->error && model->result);
    EXPECT_EQ(model->method, "get_record_list");
    EXPECT_EQ(model->error->errorcode, "0");  // the day list keeps the device's code as it is
    ASSERT_EQ(model->result->records.size(), 2u);
    const auto& first = *model->result->records[0];
    EXPECT_EQ(first.begin_time, "2024-05-17T08:30:00.000+0800");
    // The size arrives as a number here and as text in the second record; the field holds text, so
    // a number is converted.
    EXPECT_EQ(first.file_size, "73400320");
    EXPECT_EQ(first.file_name, "rec_0830.mp4");
    EXPECT_EQ(first.file_path, "/sd/rec_0830.mp4");
    EXPECT_EQ(first.type, "normal");
    // The reply has no member for these two. beginDate stays unset until getTimeListWithList()
    // fills it.
    EXPECT_FALSE(first.hasDownload);
    EXPECT_FALSE(first.beginDate);
    EXPECT_EQ(model->result->records[1]->type, "alarm");
}

TEST(SANimbravaPlaybackFileModelTest, MalformedRepliesLoseOnlyWhatIsMalformed) {
    struct Case {
        const char* json;
        size_t records;
    } cases[] = {
        {R"({"result": {"records": [1, "x", null, {"file_name": "a"}, [], {"file_name": "b"}]}})", 2},
        {R"({"result": {"records": {"file_name": "a"}}})", 0},
        {R"({"result": "records"})", 0},
        {R"({"result": []})", 0},
        {R"({})", 0},
    };
    // Only objects become records: of the six entries in the first case, two do. A single object
    // in place of the array gives no records, not one.
    for (const auto& c : cases) {
        auto model = decode<SANimbravaPlaybackFileModel>(c.json);
        ASSERT_TRUE(model) << c.json;
        // A missing result counts as 0, so these cases do not tell a null result from an empty
        // record list.
        EXPECT_EQ(model->result ? model->result->records.size() : 0u, c.records) << c.json;
    }
    // A member of a kind a text cannot hold is left out; the rest of the record stands.
    auto model = decode<SANimbravaPlaybackFileModel>(
        R"({"error": {"errorcode": {"x": 1}}, "result": {"records": [{"begin_time": {"t": 1}, "end_time": [1],
            "file_name": "c", "type": 7}]}})");
    ASSERT_TRUE(model && model->error && model->result);
    EXPECT_EQ(model->error->errorcode, "");
    ASSERT_EQ(model->result->records.size(), 1u);
    EXPECT_EQ(model->result->records[0]->begin_time, "");
    EXPECT_EQ(model->result->records[0]->end_time, "");
    EXPECT_EQ(model->result->records[0]->file_name, "c");
    // A number can be held as text, so 7 becomes "7", while the object and the array above leave
    // their fields empty.
    EXPECT_EQ(model->result->records[0]->type, "7");
    EXPECT_FALSE(decode<SANimbravaPlaybackFileModel>("[1, 2]"));
    EXPECT_FALSE(decode<SANimbravaPlaybackFileModel>("{\"result\": "));
}

// In the month reply errorcode() is a method that turns 0, sent as text or as a number, into
// "1000" and passes other codes through. In the day list errorcode is a plain field, so code
// handling both replies has to compare with different values for success.
TEST(SASANimbravaPlayBackDatesModelTest, ZeroReadsAsSuccessOnlyInTheMonthReply) {
    auto dates = decode<SASANimbravaPlayBackDatesModel>(R"({"method": "m", "error": {"errorcode": "0"}})");
    ASSERT_TRUE(dates && dates->error);
    EXPECT_EQ(dates->error->errorcode(), "1000");
    EXPECT_EQ(decode<SASANimbravaPlayBackDatesModel>(R"({"error": {"errorcode": "-3"}})")->error->errorcode(), "-3");
    EXPECT_EQ(decode<SASANimbravaPlayBackDatesModel>(R"({"error": {"errorcode": 0}})")->error->errorcode(), "1000");
    auto list = decode<SANimbravaPlaybackFileModel>(R"({"error": {"errorcode": "0"}})");
    EXPECT_EQ(list->error->errorcode, "0");
}

// The bitmap has one character per day of the given month, "1" for a day with recordings: 29
// characters for February 2024 and 31 for May. A day the month lacks, such as 30 February, marks
// nothing and does not lengthen the text. Entries that are not text are skipped, and a repeated
// day is marked once.
TEST(SASANimbravaPlayBackDatesModelTest, MonthBitmapCountsOnlyTheDayNumber) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    const NSDate february2024 = utc(2024, 2, 10, 4);
    const NSDate may2024 = utc(2024, 5, 17, 4);
    struct Case {
        const char* dates;  // the "result" member
        NSDate month;
        std::string bitmap;
    } cases[] = {
        {R"({"dates": ["2024-02-01", "2024-02-29"]})", february2024, "1" + std::string(27, '0') + "1"},
        {R"({"dates": ["2024-02-30", "2024-02-0", "99999999999999999999", "2024-02-x"]})", february2024,
         std::string(29, '0')},
        {R"({"dates": ["1999-12-03", "3", "2024-02-03"]})", february2024, "001" + std::string(26, '0')},  // year and month ignored
        {R"({"dates": [5, null, {"d": 6}, "2024-05-07"]})", may2024, std::string(6, '0') + "1" + std::string(24, '0')},
        {R"({})", may2024, std::string(31, '0')},
        {R"({"dates": "2024-05-01"})", may2024, std::string(31, '0')},
        {R"({"dates": ["2024-05-31", "2024-05-31"]})", may2024, std::string(30, '0') + "1"},
    };
    for (const auto& c : cases) {
        auto result = decode<SANimbravaPlaybackDate_Result_Model>(c.dates);
        ASSERT_TRUE(result) << c.dates;
        EXPECT_EQ(result->getTimeMapWithDate(c.month), c.bitmap) << c.dates;
    }
    auto result = decode<SANimbravaPlaybackDate_Result_Model>(R"({"dates": ["2024-05-01"]})");
    // Without a month there is no length to fill, so the text is empty, not a row of zeros.
    EXPECT_EQ(result->getTimeMapWithDate(std::nullopt), "");
}

// Only a reply the device accepted marks days; a refusal, a missing member or no reply leaves the calendar blank.
TEST(SASANimbravaPlayBackDatesModelTest, OnlyAnAcceptedReplyGivesTheMonthsBitmap) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    const NSDate may2024 = utc(2024, 5, 17, 4);
    // One "0", the "1" for day 2, then 29 zeros make May's 31 characters.
    const std::string secondOfMay = "01" + std::string(29, '0');
    struct Case {
        const char* reply;
        std::string bitmap;
    } cases[] = {
        {R"({"error": {"errorcode": "0"}, "result": {"dates": ["2024-05-02"]}})", secondOfMay},
        {R"({"error": {"errorcode": "1000"}, "result": {"dates": ["2024-05-02"]}})", secondOfMay},
        {R"({"error": {"errorcode": "-1"}, "result": {"dates": ["2024-05-02"]}})", ""},
        {R"({"result": {"dates": ["2024-05-02"]}})", ""},
        {R"({"error": {"errorcode": "0"}})", ""},
    };
    // A code of "1000" passes like "0", since errorcode() gives the same text for both. An
    // accepted reply without a result gives an empty text, whereas a result without dates gives a
    // full row of zeros.
    for (const auto& c : cases) {
        auto reply = decode<SASANimbravaPlayBackDatesModel>(c.reply);
        ASSERT_TRUE(reply) << c.reply;
        EXPECT_EQ(SASANimbravaPlayBackDatesModel::bitmapOfReply(reply, may2024), c.bitmap) << c.reply;
    }
    EXPECT_EQ(SASANimbravaPlayBackDatesModel::bitmapOfReply(nullptr, may2024), "");
}

TEST(SAVideoRecordFileModelTest, DatesAreReadInThePhonesTimeZoneOnEveryCall) {
    auto model = decode<SAVideoRecordFileModel>(
        R"({"fileName": "f", "startTime": "20240517083000", "endTime": "20240517090000", "recordType": "alarm"})");
    ASSERT_TRUE(model);
    {
        DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
        EXPECT_EQ(model->startDate(), utc(2024, 5, 17, 0, 30));
        EXPECT_EQ(model->endDate(), utc(2024, 5, 17, 1, 0));
    }
    {
        DateTest::ScopedDefaultTimeZone zone{"UTC"};
        // The same model and text as in the block above, now read as 08:30 UTC, eight hours later
        // than in Shanghai. A date worked out once and kept regardless of the zone would fail
        // here.
        EXPECT_EQ(model->startDate(), utc(2024, 5, 17, 8, 30));
        model->endTime = "20240517235959";
        EXPECT_EQ(model->endDate(), utc(2024, 5, 17, 23, 59, 59));
        // Two of these have the full fourteen characters: one is all digits with month 13, the
        // other all letters. Neither length nor digits alone make a time valid.
        for (const char* bad : {"", "2024", "2024-05-17 08:30", "20241399999999", "abcdefghijklmn"}) {
            model->startTime = bad;
            EXPECT_FALSE(model->startDate()) << bad;
        }
    }
}

// A reading kept for the next call follows the zone back and forth and a text set again, as a fresh read does.
TEST(SAVideoRecordFileModelTest, AKeptReadingFollowsTheZoneAndTheText) {
    auto model = NSNew<SAVideoRecordFileModel>();
    model->startTime = "20240517083000";
    // Each step differs from the one before in zone, in text or in nothing, so a kept reading has
    // to be matched on both. New York is four hours behind UTC in May, hence 12:30. Hour 25 reads
    // as no date, and the step after it checks that this failure is not kept for the valid text.
    const struct {
        const char* zone;
        const char* text;
        std::optional<NSDate> expected;
    } steps[] = {
        {"Asia/Shanghai", "20240517083000", utc(2024, 5, 17, 0, 30)},
        {"Asia/Shanghai", "20240517083000", utc(2024, 5, 17, 0, 30)},
        {"America/New_York", "20240517083000", utc(2024, 5, 17, 12, 30)},
        {"Asia/Shanghai", "20240517083000", utc(2024, 5, 17, 0, 30)},
        {"Asia/Shanghai", "20240517250000", std::nullopt},
        {"Asia/Shanghai", "20240517083000", utc(2024, 5, 17, 0, 30)},
        {"UTC", "20240517083001", utc(2024, 5, 17, 8, 30, 1)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.zone) + " " + step.text);
        DateTest::ScopedDefaultTimeZone zone{step.zone};
        model->startTime = step.text;
        model->endTime = step.text;
        EXPECT_EQ(model->startDate(), step.expected);
        EXPECT_EQ(model->endDate(), step.expected);
        // Read again after endDate(), so that reading the end cannot disturb what is kept for the
        // start.
        EXPECT_EQ(model->startDate(), step.expected);
    }
}

// Fourteen digits are read without the abutting pattern's parse, to the same date as reading them with it:
// a valid time, an impossible day or hour (none), and a local time the zone skips in spring (moved past it).
TEST(SAVideoRecordFileModelTest, FourteenDigitsReadAsTheirPatternReadsThem) {
    for (const char* zone : {"UTC", "Asia/Shanghai", "Europe/Berlin", "America/Los_Angeles"}) {
        DateTest::ScopedDefaultTimeZone phone{zone};
        // 02:30 on 31 March is skipped in Berlin and 02:30 on 10 March in Los Angeles, while 01:30
        // on 3 November occurs twice in Los Angeles. Running each text in each zone also covers
        // the same digits where they are an ordinary time.
        for (const char* text : {"20240517083000", "20240230120000", "20240517250000", "20240331023000",
                                 "20240310023000", "20241103013000", "20241231235959", "00000000000000"}) {
            SCOPED_TRACE(std::string(zone) + " " + text);
            auto model = NSNew<SAVideoRecordFileModel>();
            model->startTime = text;
            // The expected date takes the slower way: the digits are reformatted with separators
            // and that text is parsed. An empty result means the pattern refused the digits, so
            // startDate() has to give no date either. No instants are written out, so for the
            // repeated hour the test asks only that both ways choose the same one.
            const std::string readable = SATimeSliderTools::formatTime(text, "yyyyMMddHHmmss", "yyyy-MM-dd HH:mm:ss");
            const auto expected = readable.empty() ? std::nullopt : SATimeSliderTools::dateformString(readable);
            EXPECT_EQ(model->startDate(), expected);
        }
    }
}

}  // namespace

namespace {

TEST(SAVideoTimeInfoModelTest, ReadsThePlayPositionReport) {
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    auto info = decode<SAVideoTimeInfoModel>(R"({"method": "playback_time", "error": {"errorcode": 0},
        "result": {"time_pos": "2024-05-17T08:30:05.000+0800"}})");
    ASSERT_TRUE(info && info->error && info->result);
    EXPECT_EQ(info->method, "playback_time");
    // This report's errorcode is a number, unlike the text in the day list and the month reply.
    EXPECT_EQ(info->error->errorcode, 0);
    // time_pos stays as the zoned text and is turned into a date by the file manager: 08:30:05 at
    // +0800 is 00:30:05 UTC.
    EXPECT_EQ(SANimbravaPlackFileManger::dateFromString(info->result->time_pos), utc(2024, 5, 17, 0, 30, 5));
    EXPECT_EQ(decode<SAVideoTimeInfoModel>(R"({"error": {"errorcode": -7}})")->error->errorcode, -7);
}

TEST(SAVideoTimeInfoModelTest, MalformedReportsLoseOnlyWhatIsMalformed) {
    struct Case {
        const char* json;
        bool hasResult;
        const char* timePos;
    } cases[] = {
        {R"({"result": {"time_pos": 12}})", true, "12"},  // a number reads as its text
        {R"({"result": {"duration_time": 20, "past_time": 3}})", true, ""},  // file playback's report
        {R"({"result": "2024-05-17T08:30:05.000+0800"})", false, ""},
        {R"({"error": [], "result": {"time_pos": "x"}})", true, "x"},
        {R"({})", false, ""},
    };
    for (const auto& c : cases) {
        auto info = decode<SAVideoTimeInfoModel>(c.json);
        ASSERT_TRUE(info) << c.json;
        // ASSERT on the presence of result comes first because time_pos is read through it; for
        // cases without one, timePos is not compared.
        ASSERT_EQ(bool(info->result), c.hasResult) << c.json;
        if (info->result) EXPECT_EQ(info->result->time_pos, c.timePos) << c.json;
    }
    auto info = decode<SAVideoTimeInfoModel>(R"({"result": {"time_pos": "x"}})");
    // The model keeps any text as the position, so an unreadable one shows only when
    // dateFromString() gives no date. Callers have to handle that case.
    EXPECT_FALSE(SANimbravaPlackFileManger::dateFromString(info->result->time_pos));
    EXPECT_FALSE(decode<SAVideoTimeInfoModel>("[]"));
}

}  // namespace
