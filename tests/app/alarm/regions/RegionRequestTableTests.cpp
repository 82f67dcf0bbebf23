// Every device command of the region pages, and the realtime request of the cloud pages' video, read through the
// application's own request tables against the local cloud's simulated cameras: the members the pages read, by
// name and wire type; each set as the pages send it, taken and read back as the device keeps it (every other
// member as sent), and a set the device cannot take refused as the pages meet the refusal; the realtime entry
// connecting local window 1 to the channel's stream, and its scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "app/alarm/CloudAlarmTestSupport.h"
#include "app/settings/FirstGenerationWindowTestSupport.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "live/SAAllConnectViewController.h"
#include "network/requests/SAVideoRequest.h"

namespace RegionRequestTableCases {

// Checks that the region settings survive the trip between the application's request code and the
// simulated cameras, by reading, by setting and reading again, and by having a set refused and
// reading again. The tests of both fixtures judge JSON types through hasWire and expectEntries.
// The second-generation fixture sends commands through the relay and sees the device's own error
// code, while the cloud fixture calls the pages' request functions and sees the mapped codes 1000
// and 1001. A set is judged by a later read as well as by its answer. The last two tests follow
// the realtime video entry.
enum class Wire { Integer, Number, List, Object, Absent };

// A JSON text as the value the request tables take and give.
PlistValue P(std::string_view text) { return NSJSONSerialization::JSONObjectWithData(text); }

::testing::AssertionResult hasWire(const PlistValue& object, const std::string& member, Wire wire) {
    // The lookup also runs for members expected to be missing, so Absent means that it gave a null
    // value; an explicit null would pass as Absent too.
    const PlistValue value = object[member];
    // Number is the loose kind, taking whole and fractional values alike, because converted
    // coordinates such as 998.4000244140625 sit beside plain zeros. Integer does not accept a
    // real, so use it where a fraction would be wrong.
    const bool right = wire == Wire::Integer  ? value.isInteger()
                       : wire == Wire::Number ? value.isInteger() || value.isReal()
                       : wire == Wire::List   ? value.isArray()
                       : wire == Wire::Object ? value.isDictionary()
                                              : value.isNull();
    if (right) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << member << "\" is " << value.description();
}

// Each member of each entry of a list, with its wire type.
void expectEntries(const PlistValue& list, const std::vector<std::pair<const char*, Wire>>& members) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on
    // with its next checks.
    ASSERT_TRUE(list.isArray()) << list.description();
    // An empty list passes without a single member being looked at; a test that needs entries has
    // to make sure of them itself, as the set tests do by storing some first.
    for (size_t i = 0; i < list.count(); ++i)
        for (const auto& [member, wire] : members) EXPECT_TRUE(hasWire(list[i], member, wire)) << "entry " << i;
}

// ---- Second-generation cameras, through the command relay (SASecondVideoTRequest).

class SecondRegionRequestTableTest : public SecondTest::SecondSettingsTest {
protected:
    // The device's answer to the command as the editors send it.
    PlistValue command(const char* method, const PlistValue& param) {
        // The method name and "param" are the whole command, so the caller must put "channelid"
        // into "param" itself.
        return ask({{"method", PlistValue(method)}, {"param", param}});
    }
    // The code sits inside the "error" object of the answer. The tests take 0 as accepted and
    // 32602 as refused.
    static long long errorcode(const PlistValue& answer) { return answer["error"]["errorcode"].longLongValue(); }
    PlistValue read(const char* method) {
        const PlistValue answer = command(method, P(R"({"channelid": 0})"));
        // These are EXPECTs so that the result is still returned after a failure; the caller's own
        // checks then fail as well, and the method name in the message tells which read went
        // wrong.
        EXPECT_EQ(errorcode(answer), 0) << method;
        EXPECT_TRUE(answer["result"].isDictionary()) << method;
        return answer["result"];
    }
};

// Reads the four kinds of region settings without setting anything first, so it sees the camera's
// starting state. The member names differ by kind: the maxima are "maxRectW" and "maxRectH" for
// motion and lines, but "maxW" and "maxH" for faces.
TEST_F(SecondRegionRequestTableTest, EveryReadAnswersTheMembersTheEditorsReadInTheirTypes) {
    const PlistValue motion = read("mdetect_get_param");
    EXPECT_TRUE(hasWire(motion, "maxRectW", Wire::Integer));
    EXPECT_TRUE(hasWire(motion, "maxRectH", Wire::Integer));
    EXPECT_GT(motion["maxRectW"].longLongValue(), 0);
    EXPECT_TRUE(hasWire(motion, "rects", Wire::List));
    expectEntries(motion["rects"], {{"x", Wire::Number}, {"y", Wire::Number}, {"w", Wire::Number}, {"h", Wire::Number}});

    const PlistValue face = read("ivp_facercg_get_param");
    EXPECT_TRUE(hasWire(face, "maxW", Wire::Integer));
    EXPECT_TRUE(hasWire(face, "maxH", Wire::Integer));
    EXPECT_TRUE(hasWire(face, "stRect", Wire::List));

    const PlistValue region = read("ivp_rl_get_param");
    EXPECT_TRUE(hasWire(region, "maxRectW", Wire::Integer));
    EXPECT_TRUE(hasWire(region, "maxRectH", Wire::Integer));
    EXPECT_TRUE(hasWire(region, "stRegion", Wire::List));
    // The number of stored regions may vary, but it must not pass four.
    EXPECT_LE(region["stRegion"].count(), 4u);

    const PlistValue ebike = read("intelligence_ebike_detection_get_param");
    EXPECT_TRUE(hasWire(ebike, "max_region_cnt", Wire::Integer));
    EXPECT_TRUE(hasWire(ebike, "everyregion_max_point_cnt", Wire::Integer));
    // This holds only while no regions have been stored. The next test stores two and then reads
    // "regions" back as a list, so a set must not be added before this line.
    EXPECT_TRUE(hasWire(ebike, "regions", Wire::Absent)) << "the editor writes the full frame when there are none";
}

// Sends one set for each kind, reads the settings back and compares them member by member, then
// looks at the command as the device received it. The motion case is the odd one: its settings
// travel inside "md", with "channelid" outside, while the other three carry "channelid" among the
// settings.
TEST_F(SecondRegionRequestTableTest, EverySetAsTheEditorsSendItIsKeptAndReadBack) {
    // Single-precision products with fractions, as the conversions give them.
    const struct {
        const char* get;
        const char* set;
        const char* param;
        const char* list;  // the member that holds the regions, in the object the device keeps
        const char* wrapper;  // the member of "param" that holds the object, or none: "param" itself
    } cases[] = {
        {"mdetect_get_param", "mdetect_set_param",
         R"({"channelid": 0, "md": {"bEnable": true, "sensitivity": 50, "own": "kept", "maxRectW": 8192, "maxRectH": 8192,
             "rects": [{"x": 998.4000244140625, "y": 499.20001220703125, "w": 2048.0, "h": 1024.5},
                       {"x": 0.0, "y": 0.0, "w": 8192.0, "h": 8192.0}]}})",
         "rects", "md"},
        {"ivp_facercg_get_param", "ivp_facercg_set_param",
         R"({"channelid": 0, "bIVPFaceRCGEn": true, "maxW": 8192, "maxH": 8192,
             "stRect": [{"x": 21.845333099365234, "y": 29.127111434936523, "w": 4096.0, "h": 4096.0}]})",
         "stRect", nullptr},
        {"ivp_rl_get_param", "ivp_rl_set_param",
         R"({"channelid": 0, "bEnable": true, "maxRectW": 8192, "maxRectH": 8192,
             "stRegion": [{"type": 0, "nIvpCheckMode": 0, "stPoints": [{"x": 10.0, "y": 10.0}, {"x": 800.5, "y": 10.0}, {"x": 400.0, "y": 900.25}]},
                          {"type": 1, "nIvpCheckMode": 2, "stPoints": [{"x": 998.4000244140625, "y": 499.20001220703125}, {"x": 8192.0, "y": 4096.0}]}]})",
         "stRegion", nullptr},
        {"intelligence_ebike_detection_get_param", "intelligence_ebike_detection_set_param",
         R"({"channelid": 0, "enable": true, "sensitivity": 50, "max_region_cnt": 4, "everyregion_max_point_cnt": 6,
             "regions": [{"points": [{"x": 0, "y": 0}, {"x": 65535, "y": 0}, {"x": 65535, "y": 65535}, {"x": 0, "y": 65535}]},
                         {"points": [{"x": 17633, "y": 11743}, {"x": 30000, "y": 11743}, {"x": 20000, "y": 40000}]}]})",
         "regions", nullptr},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.set);
        const PlistValue param = P(item.param);
        const PlistValue answer = command(item.set, param);
        EXPECT_EQ(errorcode(answer), 0) << answer.description();
        const PlistValue kept = read(item.get);
        // For motion the object to compare is the content of "md"; for the others it is "param"
        // itself, which is why "channelid" has to be skipped below.
        const PlistValue sent = item.wrapper ? param[item.wrapper] : param;
        // The loop runs over what was sent, so a member the device has in addition does not fail
        // the test, but one it loses does. The made-up member "own" in the motion case shows that
        // unknown members are kept as well.
        for (const auto& [member, value] : sent.dictionaryValue()) {
            if (member == "channelid") continue;
            // The comparison is exact: 998.4000244140625 must come back as that value, not as 998
            // or 998.4.
            EXPECT_EQ(kept[member], value) << member;
        }
        EXPECT_TRUE(hasWire(kept, "channelid", Wire::Absent)) << "\"channelid\" only names the channel";
        // The wrapper belongs to the command and not to the settings, so a read shows "rects" at
        // the top level and no "md" around it.
        if (item.wrapper) {
            EXPECT_TRUE(hasWire(kept, item.wrapper, Wire::Absent));
        }
        // The command as the device got it through the relay: "channelid" beside "md", or inside the object.
        const auto got = commands(item.set);
        // Guards the back() calls below, which need at least one recorded command.
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(hasWire(got.back()["param"], "channelid", Wire::Integer));
        const PlistValue object = item.wrapper ? got.back()["param"][item.wrapper] : got.back()["param"];
        EXPECT_TRUE(hasWire(object, item.list, Wire::List));
        if (item.wrapper) {
            EXPECT_TRUE(hasWire(object, "channelid", Wire::Absent)) << "beside \"md\", not inside it";
        }
    }
    // Uses what the loop above left in the camera. Entry 1 is the line of two points, with type 1
    // and mode 2, and its first point has fractions, hence Number for the coordinates.
    const PlistValue lines = read("ivp_rl_get_param")["stRegion"];
    expectEntries(lines, {{"type", Wire::Integer}, {"nIvpCheckMode", Wire::Integer}, {"stPoints", Wire::List}});
    expectEntries(lines[1]["stPoints"], {{"x", Wire::Number}, {"y", Wire::Number}});
    // Unlike the other kinds, these points must stay integers, as in 17633 and 11743 of the second
    // region sent above.
    expectEntries(read("intelligence_ebike_detection_get_param")["regions"][1]["points"], {{"x", Wire::Integer}, {"y", Wire::Integer}});
}

// Each case breaks one rule: a fifth motion rectangle; a face rectangle reaching 8000 + 500 =
// 8500, past the 8192 sent as "maxW" in the test above; a line point at x = -3; and an e-bike
// point at 65536, one more than the 65535 accepted above.
TEST_F(SecondRegionRequestTableTest, ASetTheDeviceCannotTakeIsRefusedAndChangesNothing) {
    const struct {
        const char* get;
        const char* set;
        const char* param;
    } cases[] = {
        {"mdetect_get_param", "mdetect_set_param",
         R"({"channelid": 0, "md": {"rects": [{"x": 0, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1},
             {"x": 0, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1}]}})"},
        {"ivp_facercg_get_param", "ivp_facercg_set_param", R"({"channelid": 0, "stRect": [{"x": 8000, "y": 0, "w": 500, "h": 10}]})"},
        {"ivp_rl_get_param", "ivp_rl_set_param",
         R"({"channelid": 0, "stRegion": [{"type": 1, "nIvpCheckMode": 0, "stPoints": [{"x": -3, "y": 0}, {"x": 10, "y": 10}]}]})"},
        {"intelligence_ebike_detection_get_param", "intelligence_ebike_detection_set_param",
         R"({"channelid": 0, "regions": [{"points": [{"x": 0, "y": 0}, {"x": 65536, "y": 0}, {"x": 0, "y": 10}]}]})"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.set);
        // Read anew for each case, so the comparison does not depend on what the camera starts
        // with.
        const PlistValue before = read(item.get);
        const PlistValue answer = command(item.set, P(item.param));
        EXPECT_EQ(errorcode(answer), 32602) << answer.description();
        // The refusal must still name the method it answers.
        EXPECT_EQ(answer["method"].stringValue(), item.set);
        // Comparing the whole object catches a set that was partly stored before it was refused.
        EXPECT_EQ(read(item.get), before);
    }
}

// ---- Cloud cameras, through the device service (SADeviceSendCmdRequest, SAVideoRequest).

class CloudRegionRequestTableTest : public CloudAlarmTest::CloudAlarmPageTest {
protected:
    // The player object is obtained through a shared instance and can outlive the test, so window
    // 1 is disconnected and the delegate removed here; otherwise a stream or a listener could
    // carry over into the next test. Both happen before the base fixture takes down its own part.
    void TearDown() override {
        sdk->disconnect(1);
        sdk->setConnectDelegate({});
        CloudAlarmPageTest::TearDown();
    }
    // The realtime request as the drawing pages send it, its reply as the success block gets it.
    PlistValue realtime() {
        NimbravaTest::Answers answers;
        SAVideoRequest::getDeviceRealtimeWithParame(
            {{"deviceChannels", PlistValue::array({PlistValue::dictionary(
                                    {{"deviceSn", PlistValue(cloudCamera)}, {"channelId", PlistValue(0LL)}, {"streamId", PlistValue(1LL)}})})}},
            answers.success(), answers.fail());
        // The request answers through blocks, so the test waits for one answer of either kind,
        // success or failure, and a failure does not have to run out the wait.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        // Failure here is an EXPECT, so the reply is returned regardless and callers check its
        // "code" themselves.
        EXPECT_EQ(answers.successes, 1) << answers.error.description();
        return answers.reply;
    }

    std::shared_ptr<QZSPlayerSDK> sdk = QZSPlayerSDK::shareInstanceSDK();
};

// Here the rectangle members must be integers, where the second-generation motion read also allows
// fractions. The motion maxima must be above zero as well as of the right type; for the perimeter
// only the types are checked.
TEST_F(CloudRegionRequestTableTest, BothReadsAnswerTheMembersThePagesReadInTheirTypes) {
    const PlistValue motion = read(SADeviceSendCmdRequest::deviceGetDeployWithParame, P(R"({"channelid": 0})"));
    for (const char* member : {"maxRectW", "maxRectH", "maxRect"}) {
        EXPECT_TRUE(hasWire(motion, member, Wire::Integer));
        EXPECT_GT(motion[member].longLongValue(), 0) << member;
    }
    EXPECT_TRUE(hasWire(motion, "rects", Wire::List));
    expectEntries(motion["rects"], {{"x", Wire::Integer}, {"y", Wire::Integer}, {"w", Wire::Integer}, {"h", Wire::Integer}});
    const PlistValue perimeter = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame, P(R"({"channelid": 0})"));
    for (const char* member : {"maxRegion", "maxRectW", "maxRectH"}) EXPECT_TRUE(hasWire(perimeter, member, Wire::Integer));
    EXPECT_TRUE(hasWire(perimeter, "stRegion", Wire::List));
}

// Works as the pages do: reads the settings, replaces the region list and sends the whole object
// back. The two rectangles meet at one corner, and the second ends at 11 + 11 = 22 across and 9 +
// 9 = 18 down.
TEST_F(CloudRegionRequestTableTest, BothSetsAsThePagesSendThemAreKeptAndReadBack) {
    const PlistValue md = read(SADeviceSendCmdRequest::deviceGetDeployWithParame, P(R"({"channelid": 0})"));
    // Starting from the device's own answer keeps the members the test does not name, so the
    // comparison below covers them too.
    NSDictionary changed = md.dictionaryValue();
    changed["rects"] = P(R"([{"x": 0, "y": 0, "w": 11, "h": 9}, {"x": 11, "y": 9, "w": 11, "h": 9}])");
    EXPECT_EQ(ask(SADeviceSendCmdRequest::deviceSetDeployWithParame, PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"md", PlistValue(changed)}})).first, 1000);
    EXPECT_EQ(read(SADeviceSendCmdRequest::deviceGetDeployWithParame, P(R"({"channelid": 0})")), PlistValue(changed))
        << "the whole object as sent";
    const auto deploy = commands("mdetect_set_param");
    // Exactly one set must have reached the device, and the check also guards the index 0 used
    // below.
    ASSERT_EQ(deploy.size(), 1u);
    EXPECT_TRUE(hasWire(deploy[0]["param"], "channelid", Wire::Integer));
    EXPECT_TRUE(hasWire(deploy[0]["param"], "md", Wire::Object));

    NSDictionary perimeter = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame, P(R"({"channelid": 0})")).dictionaryValue();
    perimeter["stRegion"] = P(R"([{"type": 0, "nIvpCheckMode": 0, "stPoints": [{"x": 1, "y": 1}, {"x": 20, "y": 1}, {"x": 10, "y": 17}]},
                                  {"type": 1, "nIvpCheckMode": 1, "stPoints": [{"x": 0, "y": 9}, {"x": 22, "y": 9}]}])");
    // "channelid" goes into a copy, leaving the first dictionary as the expected result of the
    // read, which must not contain it.
    NSDictionary sent = perimeter;
    sent["channelid"] = PlistValue(0LL);
    EXPECT_EQ(ask(SADeviceSendCmdRequest::deviceSetPerimeterWithParame, PlistValue(sent)).first, 1000);
    const PlistValue kept = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame, P(R"({"channelid": 0})"));
    EXPECT_EQ(kept, PlistValue(perimeter)) << "every member as sent, without \"channelid\"";
    expectEntries(kept["stRegion"], {{"type", Wire::Integer}, {"nIvpCheckMode", Wire::Integer}, {"stPoints", Wire::List}});
    // Entry 1 is the line of two points, from (0, 9) to (22, 9).
    expectEntries(kept["stRegion"][1]["stPoints"], {{"x", Wire::Integer}, {"y", Wire::Integer}});
    // at() throws when no set has arrived, which fails the test instead of reading past the end.
    EXPECT_TRUE(hasWire(commands("ivp_rl_set_param").at(0)["param"], "channelid", Wire::Integer));
}

// The second case reaches 20 + 5 = 25 across, where the rectangles accepted above end at 22. The
// last sends as an area (type 0) the same two points that the test above stores as a line (type
// 1), so it is the type that makes two points too few.
TEST_F(CloudRegionRequestTableTest, SetsTheDeviceCannotTakeAreRefusedAsInvalidParamsAndChangeNothing) {
    const struct {
        const char* what;
        CloudAlarmTest::Operation set;
        CloudAlarmTest::Operation get;
        const char* param;
    } cases[] = {
        {"five rectangles", SADeviceSendCmdRequest::deviceSetDeployWithParame, SADeviceSendCmdRequest::deviceGetDeployWithParame,
         R"({"channelid": 0, "md": {"rects": [{"x": 0, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1},
             {"x": 0, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1}, {"x": 0, "y": 0, "w": 1, "h": 1}]}})"},
        {"a rectangle past the space", SADeviceSendCmdRequest::deviceSetDeployWithParame,
         SADeviceSendCmdRequest::deviceGetDeployWithParame, R"({"channelid": 0, "md": {"rects": [{"x": 20, "y": 0, "w": 5, "h": 5}]}})"},
        {"a line without a direction", SADeviceSendCmdRequest::deviceSetPerimeterWithParame,
         SADeviceSendCmdRequest::deviceGetPerimeterWithParame,
         R"({"channelid": 0, "stRegion": [{"type": 1, "nIvpCheckMode": 5, "stPoints": [{"x": 0, "y": 9}, {"x": 22, "y": 9}]}]})"},
        {"an area of two corners", SADeviceSendCmdRequest::deviceSetPerimeterWithParame,
         SADeviceSendCmdRequest::deviceGetPerimeterWithParame,
         R"({"channelid": 0, "stRegion": [{"type": 0, "nIvpCheckMode": 0, "stPoints": [{"x": 0, "y": 9}, {"x": 22, "y": 9}]}]})"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const PlistValue before = read(item.get, P(R"({"channelid": 0})"));
        // The request functions turn the device's 32602 into 1001, so the raw code is not what a
        // cloud page sees.
        EXPECT_EQ(ask(item.set, P(item.param)).first, 1001) << "32602 as the pages map it";
        EXPECT_EQ(read(item.get, P(R"({"channelid": 0})")), before);
    }
}

// Takes the entry from the realtime reply and uses it to connect, which shows that the reply is
// usable and not just well formed. There are two codes to pass: that of the reply and that of the
// entry inside it, both 1000.
TEST_F(CloudRegionRequestTableTest, TheRealtimeEntryConnectsLocalWindowOneToTheChannel) {
    const PlistValue reply = realtime();
    ASSERT_EQ(reply["code"].longLongValue(), 1000) << reply.description();
    ASSERT_TRUE(reply["data"].isArray());
    // One channel was asked for, so one entry must come back; the index below relies on it.
    ASSERT_EQ(reply["data"].count(), 1u);
    const PlistValue entry = reply["data"][0];
    EXPECT_TRUE(hasWire(entry, "code", Wire::Integer));
    EXPECT_EQ(entry["code"].longLongValue(), 1000);
    EXPECT_EQ(entry["streamId"].longLongValue(), 1);
    // As the pages connect: local window 1, the channel, stream 1.
    auto events = std::make_shared<FirstGenerationTest::WindowEvents>();
    // The delegate is in place before the connect, so that an early event is not missed.
    sdk->setConnectDelegate(events);
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, 320, 180));
    // A return of 0 says only that the connect was taken; whether the channel plays is learned
    // from the events that follow.
    ASSERT_EQ(sdk->deviceConnect(SAAllConnectViewController::connectTextOf(entry), 1, view, 0, 1, 0), 0);
    // Waits for either event, so that a connect ending in event 0 stops the wait at once instead
    // of using all of it.
    EXPECT_TRUE(waitFor([&] { return events->has(1, 9) || events->has(1, 0); }, 20));
    EXPECT_TRUE(events->has(1, 9)) << "the channel plays in window 1";
    EXPECT_FALSE(events->has(1, 0));
}

// A scripted "code" lands in the entry while the reply around it still says 1000, so a caller must
// look at both. A scripted "data" replaces the whole list.
TEST_F(CloudRegionRequestTableTest, TheRealtimeRequestAnswersAsScripted) {
    cloud().setDeviceSetting(cloudCamera, -1, "script:realtime", P(R"({"code": 3208})"));
    const PlistValue refused = realtime();
    EXPECT_EQ(refused["code"].longLongValue(), 1000);
    EXPECT_EQ(refused["data"][0]["code"].longLongValue(), 3208);
    // A null and an empty list are scripted separately, since the reply must pass on whichever was
    // given, still with code 1000 and through the success block.
    for (const char* data : {R"({"data": null})", R"({"data": []})"}) {
        SCOPED_TRACE(data);
        cloud().setDeviceSetting(cloudCamera, -1, "script:realtime", P(data));
        const PlistValue scripted = realtime();
        EXPECT_EQ(scripted["code"].longLongValue(), 1000);
        EXPECT_EQ(scripted["data"], P(data)["data"]);
    }
}

}  // namespace RegionRequestTableCases
