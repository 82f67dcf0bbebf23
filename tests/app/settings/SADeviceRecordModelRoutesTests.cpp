// The record plan at the local device service, through the application's own request table: each member the
// page reads, by name and type; what a write keeps and what it refuses (nothing kept then); the scripted codes.
#include <gtest/gtest.h>

#include "SettingsPagesTestSupport.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

using namespace SettingsTest;
using RecordRequest = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

PlistValue routeDay(const char* week, const char* start, const char* end) {
    return PlistValue::dictionary({{"week", week}, {"startTime", start}, {"endTime", end}});
}

class SADeviceRecordModelRoutesTest : public SettingsPageTest {
protected:
    PlistValue call(RecordRequest request, NSDictionary body) {
        Answers answers;
        request(body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.successes, 1) << answers.error.localizedDescription();
        return answers.reply;
    }
    PlistValue read(const PlistValue& channel = PlistValue("0")) {
        return call(SAHomeModuleRequest::deviceGetRecordModelWithParame, {{"deviceSn", PlistValue(cloudCamera)}, {"channelId", channel}});
    }
    PlistValue write(const PlistValue& type, const PlistValue& time, const PlistValue& channel = PlistValue(0LL)) {
        NSDictionary body{{"deviceSn", PlistValue(cloudCamera)}, {"channelId", channel}, {"type", type}};
        if (!time.isNull()) body["time"] = time;
        return call(SAHomeModuleRequest::deviceSetRecordModelWithParame, std::move(body));
    }
};

TEST_F(SADeviceRecordModelRoutesTest, TheReadAnswersEachMemberThePageReads) {
    // A channel never set: all day, an empty list.
    PlistValue reply = read();
    ASSERT_EQ(reply["code"].longLongValue(), 1000) << reply.description();
    ASSERT_TRUE(reply["data"]["type"].isString());
    EXPECT_EQ(reply["data"]["type"].stringValue(), "ALL_DAY");
    ASSERT_TRUE(reply["data"]["time"].isArray());
    EXPECT_EQ(reply["data"]["time"].count(), 0u);
    // A written plan reads back as written, each day entry's members texts.
    const PlistValue time = PlistValue::array({routeDay("WEN", "083000", "120000"), routeDay("MON", "000000", "235900")});
    ASSERT_EQ(write("DAY_PARTING", time)["code"].longLongValue(), 1000);
    reply = read();
    EXPECT_EQ(reply["data"]["type"].stringValue(), "DAY_PARTING");
    ASSERT_EQ(reply["data"]["time"].count(), 2u);
    for (size_t i = 0; i < 2; ++i)
        for (const char* member : {"week", "startTime", "endTime"}) EXPECT_TRUE(reply["data"]["time"][i][member].isString()) << member;
    EXPECT_EQ(reply["data"]["time"], time) << "kept in the order given";
    // The channel as a number reads the same plan.
    EXPECT_EQ(read(PlistValue(0LL))["data"], reply["data"]);
}

TEST_F(SADeviceRecordModelRoutesTest, AKeptTimeThatIsNoListReadsAsAnEmptyOne) {
    cloud().setDeviceSetting(cloudCamera, 0, "record", PlistValue::dictionary({{"type", "ALL_DAY"}, {"time", "60"}}));
    const PlistValue reply = read();
    ASSERT_TRUE(reply["data"]["time"].isArray());
    EXPECT_EQ(reply["data"]["time"].count(), 0u);
}

TEST_F(SADeviceRecordModelRoutesTest, AWriteKeepsEachKindWithItsDays) {
    for (const char* type : {"STOP", "ALL_DAY", "DAY_PARTING"}) {
        SCOPED_TRACE(type);
        const PlistValue time = PlistValue::array({routeDay("SUN", "220000", "235900")});
        ASSERT_EQ(write(type, time, PlistValue("0"))["code"].longLongValue(), 1000) << "a channel as text is taken too";
        EXPECT_EQ(read()["data"]["type"].stringValue(), type);
        EXPECT_EQ(read()["data"]["time"], time);
    }
    ASSERT_EQ(write("STOP", PlistValue::array())["code"].longLongValue(), 1000);
    EXPECT_EQ(read()["data"]["time"].count(), 0u);
}

TEST_F(SADeviceRecordModelRoutesTest, APlanItCannotTakeIsRefusedAndNothingIsKept) {
    const PlistValue kept = PlistValue::array({routeDay("MON", "080000", "220000")});
    ASSERT_EQ(write("DAY_PARTING", kept)["code"].longLongValue(), 1000);
    const struct Case {
        const char* why;
        PlistValue type;
        PlistValue time;
    } cases[] = {
        {"time as a text", PlistValue("ALL_DAY"), PlistValue("60")},
        {"time missing", PlistValue("ALL_DAY"), PlistValue()},
        {"an entry that is no object", PlistValue("ALL_DAY"), PlistValue::array({PlistValue("MON")})},
        {"an unknown kind", PlistValue("ALARM"), kept},
        {"a kind that is no text", PlistValue(1LL), kept},
        {"an unknown weekday", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("WED", "080000", "220000")})},
        {"a weekday missing", PlistValue("DAY_PARTING"), PlistValue::array({PlistValue::dictionary({{"startTime", "080000"}, {"endTime", "220000"}})})},
        {"four digits", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("MON", "0800", "220000")})},
        {"a letter", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("MON", "08a000", "220000")})},
        {"hour 24", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("MON", "080000", "240000")})},
        {"minute 60", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("MON", "086000", "220000")})},
        {"a number", PlistValue("DAY_PARTING"),
         PlistValue::array({PlistValue::dictionary({{"week", "MON"}, {"startTime", PlistValue(80000LL)}, {"endTime", "220000"}})})},
        {"across midnight", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("TUE", "220000", "080000")})},
        {"an empty segment", PlistValue("DAY_PARTING"), PlistValue::array({routeDay("TUE", "103000", "103000")})},
        {"one bad day among good ones", PlistValue("DAY_PARTING"),
         PlistValue::array({routeDay("TUE", "080000", "090000"), routeDay("WEN", "100000", "093000")})},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.why);
        EXPECT_EQ(write(item.type, item.time)["code"].longLongValue(), 1001);
        const PlistValue now = read()["data"];
        EXPECT_EQ(now["type"].stringValue(), "DAY_PARTING");
        EXPECT_EQ(now["time"], kept);
    }
}

TEST_F(SADeviceRecordModelRoutesTest, AScriptedCodeAnswersEitherPathAndChangesNothing) {
    const PlistValue kept = PlistValue::array({routeDay("FRI", "010000", "020000")});
    ASSERT_EQ(write("DAY_PARTING", kept)["code"].longLongValue(), 1000);
    cloud().setDeviceSetting(cloudCamera, -1, "script:get_record_model", PlistValue::dictionary({{"errorcode", 3008}}));
    EXPECT_EQ(read()["code"].longLongValue(), 3008);
    cloud().setDeviceSetting(cloudCamera, -1, "script:set_record_model", PlistValue::dictionary({{"errorcode", 3004}}));
    EXPECT_EQ(write("STOP", kept)["code"].longLongValue(), 3004);
    cloud().setDeviceSetting(cloudCamera, -1, "script:get_record_model", PlistValue());
    EXPECT_EQ(read()["data"]["type"].stringValue(), "DAY_PARTING");
    cloud().setDeviceSetting(cloudCamera, -1, "script:set_record_model", PlistValue());
    EXPECT_EQ(write("STOP", kept)["code"].longLongValue(), 1000);
    EXPECT_EQ(read()["data"]["type"].stringValue(), "STOP");
}

}  // namespace
