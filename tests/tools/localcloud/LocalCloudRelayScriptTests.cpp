// The relay's scripted answers as any client meets them: a device answer that is a text of the test's own,
// for any second-generation command, beside the scripted refusal and silence, an empty result and data that
// does not read.
#include <gtest/gtest.h>

#include <string>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Puts scripted answers on a simulated camera through device settings, then sends commands for it
// to the relay and checks what comes back. One cloud with one camera serves the whole suite, so
// settings and device state carry over from test to test. A script lies under "script:" plus the
// method's name and holds until another value replaces it; an empty PlistValue takes it off.
const std::string kScriptCamera = "SCRIPTCAM001";
const std::string kScriptPassword = "Script-Pass-4";

class LocalCloudRelayScriptTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        cloud = new NimbravaTest::LocalCloud();
        SimulatedDevice camera;
        camera.serial = kScriptCamera;
        camera.password = kScriptPassword;
        camera.accessProtocol = "ROROZEDA2";
        cloud->addDevice(camera);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // Runs after a test that stopped at a failed ASSERT too, so no script for the listed methods
    // reaches the next test on the shared cloud.
    void TearDown() override {
        for (const char* method : kScriptMethods) cloud->setDeviceSetting(kScriptCamera, -1, std::string("script:") + method, PlistValue());
    }
    // The command travels as a text inside the envelope, not as a nested object, hence the dump.
    // The reply is the relay's; the device's own answer is in its data.
    CloudReply ask(const std::string& method, json param = json::object()) {
        const json command{{"method", method}, {"param", std::move(param)}};
        return client.call("POST", "/relay", {{"sn", kScriptCamera}, {"user", "admin"}, {"password", kScriptPassword},
                                              {"protocol", "ROROZEDA2"}, {"data", command.dump(2)}});
    }

    // Drives the first test and the clean-up in TearDown. A method scripted but not listed here,
    // such as ao_set_param, has to be cleared by its own test.
    static constexpr const char* kScriptMethods[] = {"dev_get_hwinfo", "dev_update_check", "chnosd_get_param", "image_get_ability",
                                               "snap_file_list_get"};
    static NimbravaTest::LocalCloud* cloud;
    CloudClient client{*cloud};
};

NimbravaTest::LocalCloud* LocalCloudRelayScriptTest::cloud = nullptr;

TEST_F(LocalCloudRelayScriptTest, AScriptedDataTextIsTheAnswerOfThatCommandAlone) {
    for (const char* method : kScriptMethods) {
        SCOPED_TRACE(method);
        cloud->setDeviceSetting(kScriptCamera, -1, std::string("script:") + method,
                                PlistValue::dictionary({{"data", "<html>busy</html>"}}));
        const CloudReply scripted = ask(method, {{"channelid", 0}});
        ASSERT_EQ(scripted.code(), 1000) << scripted.body;
        // The text is no JSON, so equality shows that it comes through as written, with no device
        // envelope around it.
        EXPECT_EQ(scripted.data(), "<html>busy</html>");
        // The other commands answer as ever.
        const CloudReply other = ask(std::string(method) == "dev_get_hwinfo" ? "dev_update_check" : "dev_get_hwinfo");
        // The method asked here is never the scripted one: dev_update_check when dev_get_hwinfo is
        // scripted, dev_get_hwinfo otherwise.
        ASSERT_TRUE(other.data().is_string()) << other.body;
        // With exceptions off, text that does not parse gives a discarded value, which is no
        // object: the check fails instead of throwing.
        EXPECT_TRUE(json::parse(other.data().get<std::string>(), nullptr, false).is_object()) << other.body;
        cloud->setDeviceSetting(kScriptCamera, -1, std::string("script:") + method, PlistValue());
        const CloudReply again = ask(method, {{"channelid", 0}});
        ASSERT_TRUE(again.data().is_string()) << again.body;
        EXPECT_TRUE(json::parse(again.data().get<std::string>(), nullptr, false).is_object()) << again.body;
    }
}

TEST_F(LocalCloudRelayScriptTest, ARefusalAndSilenceStillComeFirst) {
    // Both members are set on purpose: the errorcode has to win over the data.
    cloud->setDeviceSetting(kScriptCamera, -1, "script:dev_update_check",
                            PlistValue::dictionary({{"errorcode", 32602}, {"data", "ignored"}}));
    const CloudReply refused = ask("dev_update_check");
    ASSERT_TRUE(refused.data().is_string()) << refused.body;
    EXPECT_EQ(json::parse(refused.data().get<std::string>())["error"]["errorcode"], 32602);
    cloud->setDeviceSetting(kScriptCamera, -1, "script:dev_update_check", PlistValue::dictionary({{"silent", true}}));
    // The param has a method member of its own, "http"; the script still goes by the outer
    // dev_update_check.
    const CloudReply silent = ask("dev_update_check", {{"method", "http"}, {"url", "wt"}, {"port", 1001}, {"type", "sctrl"}});
    // Silence shows in the relay's own code, while a refusal by the device arrives as text in
    // data.
    EXPECT_EQ(silent.code(), 1003) << silent.body;
    EXPECT_FALSE(silent.json.contains("data"));
}

TEST_F(LocalCloudRelayScriptTest, AnEmptyResultAndUnreadableDataLeaveTheDeviceAsItWas) {
    const json louder = {{"channelid", 0}, {"audioAttr", {{"aoGain", 85}}}};
    const auto text = [&](const CloudReply& reply) {
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.data().is_string() ? reply.data().get<std::string>() : std::string();
    };
    // Reads the gain back through the relay. A missing or unreadable answer gives -1, which cannot
    // pass for 60 or 85.
    const auto gain = [&] {
        const json answer = json::parse(text(ask("ao_get_param", {{"channelid", 0}})), nullptr, false);
        return answer.is_object() ? answer["result"].value("aoGain", -1LL) : -1LL;
    };
    // The starting point: louder asks for 85, so a gain still at 60 later means the command was
    // not carried out.
    ASSERT_EQ(gain(), 60);

    cloud->setDeviceSetting(kScriptCamera, -1, "script:ao_set_param", PlistValue::dictionary({{"emptyResult", true}}));
    const json empty = json::parse(text(ask("ao_set_param", louder)), nullptr, false);
    ASSERT_TRUE(empty.is_object());
    EXPECT_EQ(empty["method"], "ao_set_param");
    // The answer looks like a success with errorcode 0, so only the gain read next tells that
    // nothing was set.
    EXPECT_EQ(empty["result"], json::object());
    EXPECT_EQ(empty["error"]["errorcode"], 0);
    EXPECT_EQ(gain(), 60);

    cloud->setDeviceSetting(kScriptCamera, -1, "script:ao_set_param", PlistValue::dictionary({{"unreadable", true}}));
    const std::string unread = text(ask("ao_set_param", louder));
    EXPECT_FALSE(unread.empty());
    EXPECT_TRUE(json::parse(unread, nullptr, false).is_discarded()) << unread;
    EXPECT_EQ(gain(), 60);

    // Scripted off again: the command is taken.
    cloud->setDeviceSetting(kScriptCamera, -1, "script:ao_set_param", PlistValue());
    EXPECT_EQ(json::parse(text(ask("ao_set_param", louder)))["error"]["errorcode"], 0);
    EXPECT_EQ(gain(), 85);
}

}  // namespace
