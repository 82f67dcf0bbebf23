// What the simulated cameras answer to the light alarm page's commands, read through the application's own request
// clients (the relay's SASecondVideoTRequest and the cloud's SADeviceSendCmdRequest): the light mode with its
// member and type, and every detection set's check of a given "WhiteLight" ({"bEnable" true or false, "Strength"
// 0, 50 or 100}, else 32602 and nothing kept).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "home/scene/SASceneReply.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace LightAlarmDeviceCommandsTesting {

using namespace SecondTest;

// Sends the same kinds of commands to two simulated cameras, one reached through the relay with
// askMethod() and one through the cloud with askCloud(), and compares their answers. The detection
// tests read a camera's state, put one "WhiteLight" value into it, send it back and read again, so
// both the error code and what was kept are checked. The cases come from one shared table, so both
// roads are held to the same rules. Settings and scripts are written to each camera separately,
// because the two share no state.
class LightAlarmDeviceCommandsTest : public SecondSettingsTest {
protected:
    void SetUp() override {
        SecondSettingsTest::SetUp();
        // The count gives each test in this process its own serial number and the process id keeps
        // parallel runs apart, for example LDCAM2P4711. No test then finds settings that an
        // earlier one left on its cloud camera.
        static int count = 0;
        cloudCamera = "LDCAM" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudCamera, "campass1", "Garden", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
        cloud().reset();
    }

    using CloudCall = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
    struct CloudAnswer {
        // Stays -1 when the request fails or its envelope cannot be read, a value that none of the
        // tests expects.
        long long code = -1;  // the service's code once read as the pages read it
        PlistValue device;    // the camera's answer
    };
    // One cloud command through the application's client, read as the pages read it.
    CloudAnswer askCloud(CloudCall call, NSDictionary param) {
        NimbravaTest::Answers answers;
        call({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", "0"}, {"param", PlistValue(std::move(param))}},
             answers.success(), answers.fail());
        // Exactly one callback must have come, success or failure. The loop then runs until idle
        // before the reply is read.
        EXPECT_TRUE(waitFor([&] { return answers.successes + answers.failures == 1; }, 20));
        loop->runUntilIdle();
        CloudAnswer answer;
        if (answers.successes != 1) return answer;
        // The reply is nested: its "data" member is text that holds the camera's own JSON, so it
        // is parsed a second time. The service's code comes from the envelope around it and is
        // read separately.
        answer.device = NSJSONSerialization::JSONObjectWithData(std::string_view(answers.reply["data"].stringValue()));
        if (auto model = SASceneReply::envelope(answers.reply)) answer.code = SADeviceSendCmdRequest::changeBaseModel(model)->code();
        return answer;
    }

    std::string cloudCamera;
};

TEST_F(LightAlarmDeviceCommandsTest, TheLightModeIsATextOnBothRoadsAutoIRUntilSet) {
    // The answers are checked inside the two lambdas, with EXPECT because they return the mode.
    // Both cameras must say AutoIR before anything is set.
    const auto relayMode = [&] {
        const PlistValue answer = askMethod("image_get_dncut_param", {{"channelid", 0}});
        EXPECT_EQ(answer["method"], PlistValue("image_get_dncut_param"));
        EXPECT_EQ(answer["error"]["errorcode"], PlistValue(0));
        EXPECT_TRUE(answer["result"]["LightMode"].isString());
        return answer["result"]["LightMode"].stringValue();
    };
    const auto cloudMode = [&] {
        const CloudAnswer answer = askCloud(SADeviceSendCmdRequest::deviceGetDoubleLightContentWithParame, {{"channelid", 0}});
        EXPECT_EQ(answer.code, 1000);
        EXPECT_EQ(answer.device["method"], PlistValue("image_get_dncut_param"));
        EXPECT_TRUE(answer.device["result"]["LightMode"].isString());
        return answer.device["result"]["LightMode"].stringValue();
    };
    EXPECT_EQ(relayMode(), "AutoIR");
    EXPECT_EQ(cloudMode(), "AutoIR");
    for (const char* mode : {"AutoWhite", "SmartLight", "AlwaysClose"}) {
        // Each road reads its own camera, so the mode is written to both. Writing one alone would
        // leave the other at its previous mode.
        cloud().setDeviceSetting(camera, 0, "cmd:dncut", PlistValue::dictionary({{"LightMode", mode}}));
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:dncut", PlistValue::dictionary({{"LightMode", mode}}));
        EXPECT_EQ(relayMode(), mode);
        EXPECT_EQ(cloudMode(), mode);
    }
}

// The "WhiteLight" values each set is tried with, and whether the camera takes them.
struct LightCase {
    const char* name;
    PlistValue light;
    bool taken;
};

// A null argument leaves its key out: light(PlistValue(), PlistValue(50)) gives {"Strength": 50}.
// Starting from an empty dictionary keeps the value an object in that case too.
std::vector<LightCase> lightCases() {
    const auto light = [](PlistValue on, PlistValue strength) {
        PlistValue made = PlistValue(NSDictionary{});
        if (!on.isNull()) made["bEnable"] = std::move(on);
        if (!strength.isNull()) made["Strength"] = std::move(strength);
        return made;
    };
    // An additional member does not make the light invalid, and it is kept: the tests compare the
    // light read back with this whole value.
    PlistValue longer = light(PlistValue(true), PlistValue(100));
    longer["nDuration"] = PlistValue(10);
    // The accepted cases come first, so the refused ones meet a camera that already holds a light,
    // the one with the duration. Numbers and text are no substitute for the boolean, and a
    // strength of 30 is refused although it lies between 0 and 100.
    return {
        {"on low", light(PlistValue(true), PlistValue(0)), true},
        {"off middle", light(PlistValue(false), PlistValue(50)), true},
        {"with a duration", longer, true},
        {"enable as a number", light(PlistValue(1), PlistValue(50)), false},
        {"enable as text", light(PlistValue("true"), PlistValue(50)), false},
        {"no enable", light(PlistValue(), PlistValue(50)), false},
        {"strength 30", light(PlistValue(true), PlistValue(30)), false},
        {"strength as text", light(PlistValue(true), PlistValue("50")), false},
        {"strength 50.5", light(PlistValue(true), PlistValue(50.5)), false},
        {"no strength", light(PlistValue(true), PlistValue()), false},
        {"not an object", PlistValue("on"), false},
        {"a list", PlistValue::array({true, 50}), false},
    };
}

TEST_F(LightAlarmDeviceCommandsTest, EveryRelayedDetectionSetChecksTheWhiteLight) {
    struct Set {
        const char* method;
        const char* read;
        bool wrapped;  // inside "md"
    } sets[] = {
        {"mdetect_set_param", "mdetect_get_param", true},
        {"ivp_hide_set_param", "ivp_hide_get_param", false},
        {"ivp_facercg_set_param", "ivp_facercg_get_param", false},
        {"ivp_rl_set_param", "ivp_rl_get_param", false},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.method);
        for (const LightCase& c : lightCases()) {
            SCOPED_TRACE(c.name);
            // Read anew for each case, because an accepted light changes the state that the next
            // refused set must leave alone.
            const PlistValue before = askMethod(set.read, {{"channelid", 0}})["result"];
            NSDictionary mode = before.dictionaryValue();
            mode["WhiteLight"] = c.light;
            // The motion set takes its fields inside "md" with the channel beside it. The other
            // three take the channel among the fields, so it is added to a copy of the mode.
            const NSDictionary param = set.wrapped ? NSDictionary{{"channelid", 0}, {"md", PlistValue(mode)}} : [&] {
                NSDictionary inside = mode;
                inside["channelid"] = PlistValue(0);
                return inside;
            }();
            const PlistValue answer = askMethod(set.method, param);
            EXPECT_EQ(answer["method"], PlistValue(set.method));
            ASSERT_TRUE(answer["error"]["errorcode"].isInteger());
            EXPECT_EQ(answer["error"]["errorcode"].longLongValue(), c.taken ? 0 : 32602);
            const PlistValue after = askMethod(set.read, {{"channelid", 0}})["result"];
            if (c.taken) {
                EXPECT_EQ(after["WhiteLight"], c.light);
            } else {
                // The whole result is compared and not just the light, so a set that was refused
                // but partly stored would be noticed.
                EXPECT_EQ(after, before) << "a refused set changes nothing";
            }
        }
        // A set without a light is no concern of the check.
        NSDictionary bare = askMethod(set.read, {{"channelid", 0}})["result"].dictionaryValue();
        bare.erase("WhiteLight");
        const NSDictionary param = set.wrapped ? NSDictionary{{"channelid", 0}, {"md", PlistValue(bare)}} : bare;
        EXPECT_EQ(askMethod(set.method, param)["error"]["errorcode"], PlistValue(0));
    }
}

TEST_F(LightAlarmDeviceCommandsTest, BothCloudDetectionSetsCheckTheWhiteLight) {
    struct Set {
        const char* name;
        CloudCall set, read;
        bool wrapped;
    } sets[] = {
        {"motion", SADeviceSendCmdRequest::deviceSetDeployWithParame, SADeviceSendCmdRequest::deviceGetDeployWithParame, true},
        {"perimeter", SADeviceSendCmdRequest::deviceSetPerimeterWithParame, SADeviceSendCmdRequest::deviceGetPerimeterWithParame,
         false},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.name);
        for (const LightCase& c : lightCases()) {
            SCOPED_TRACE(c.name);
            const CloudAnswer before = askCloud(set.read, {{"channelid", 0}});
            ASSERT_EQ(before.code, 1000);
            // Stops early if the camera reports no light at all, since the comparisons below would
            // then say nothing about the check.
            ASSERT_TRUE(before.device["result"]["WhiteLight"].isDictionary());
            NSDictionary mode = before.device["result"].dictionaryValue();
            mode["WhiteLight"] = c.light;
            NSDictionary param = set.wrapped ? NSDictionary{{"channelid", 0}, {"md", PlistValue(mode)}} : mode;
            if (!set.wrapped) param["channelid"] = PlistValue(0);
            const CloudAnswer answer = askCloud(set.set, param);
            EXPECT_EQ(answer.device["error"]["errorcode"].longLongValue(), c.taken ? 0 : 32602);
            // The outcome shows at two levels: a refusal is 32602 in the camera's own answer and
            // 1001 once the client has translated the service's code; an accepted set is 0 and
            // 1000.
            EXPECT_EQ(answer.code, c.taken ? 1000 : 1001) << "as the pages read it";
            const CloudAnswer after = askCloud(set.read, {{"channelid", 0}});
            if (c.taken) {
                EXPECT_EQ(after.device["result"]["WhiteLight"], c.light);
            } else {
                EXPECT_EQ(after.device["result"], before.device["result"]);
            }
        }
    }
}

// Replaces the camera's reply to one set with a scripted one and follows it over both roads. The
// error codes 32602 and 3208 have codes of their own for the pages, 1001 and 3004, while 5 and an
// unreadable answer both end as 1004.
TEST_F(LightAlarmDeviceCommandsTest, ScriptedRepliesOfTheSetsReachTheClientsAsThePagesSeeThem) {
    struct Case {
        const char* name;
        NSDictionary script;
        bool answer;       // the camera's answer reads
        long long code;    // the relayed answer's error code
        long long cloud;   // the cloud reply's code as the pages read it
    } cases[] = {
        {"refused", {{"errorcode", 32602}}, true, 32602, 1001},
        {"offline", {{"errorcode", 3208}}, true, 3208, 3004},
        {"other error", {{"errorcode", 5}}, true, 5, 1004},
        {"unreadable", {{"unreadable", true}}, false, 0, 1004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().setDeviceSetting(camera, -1, "script:ivp_rl_set_param", PlistValue(c.script));
        cloud().setDeviceSetting(cloudCamera, -1, "script:ivp_rl_set_param", PlistValue(c.script));
        // Without a "WhiteLight" the check has nothing to refuse, so the result comes from the
        // script alone.
        const NSDictionary param{{"channelid", 0}, {"bEnable", false}};
        const PlistValue relayed = askMethod("ivp_rl_set_param", param);
        // An unreadable answer arrives over the relay as something other than a dictionary, so its
        // error code is looked at only in the other cases.
        EXPECT_EQ(relayed.isDictionary(), c.answer);
        if (c.answer) {
            EXPECT_EQ(relayed["error"]["errorcode"].longLongValue(), c.code);
        }
        const CloudAnswer answer = askCloud(SADeviceSendCmdRequest::deviceSetPerimeterWithParame, param);
        EXPECT_EQ(answer.code, c.cloud);
        // A null value takes the script away again, so that it does not reach beyond its own case.
        cloud().setDeviceSetting(camera, -1, "script:ivp_rl_set_param", PlistValue());
        cloud().setDeviceSetting(cloudCamera, -1, "script:ivp_rl_set_param", PlistValue());
    }
}

}  // namespace LightAlarmDeviceCommandsTesting
