// The simulated second-generation camera's commands of the advanced, upgrade, address and vehicle-mode pages,
// each read through the application's relay client: every member the pages read, by name and type; the sets
// kept and read back; the scripted upgrade's course to the new firmware; refusals and the silent device.
#include "SecondSettingsTestSupport.h"

namespace {

using namespace SecondTest;

enum class Kind { Text, Flag, Number, List, Object };

bool isKind(const PlistValue& value, Kind kind) {
    switch (kind) {
    case Kind::Text: return value.isString();
    case Kind::Flag: return value.isBool();
    case Kind::Number: return value.isInteger() || value.isReal();
    case Kind::List: return value.isArray();
    case Kind::Object: return value.isDictionary();
    }
    return false;
}

const NSDictionary kUpgradeChannel{{"method", "http"}, {"url", "wt"}, {"port", 1001LL}, {"type", "sctrl"}};

class SecondDeviceCommandsTest : public SecondSettingsTest {};

TEST_F(SecondDeviceCommandsTest, EveryReadAnswersTheMembersThePagesReadInTheirTypes) {
    const NSDictionary channelZero{{"channelid", 0LL}};
    const struct {
        const char* method;
        NSDictionary param;
        std::vector<std::pair<const char*, Kind>> members;
    } reads[] = {
        {"dev_get_hwinfo", {}, {{"firmware", Kind::Text}, {"bWifiSupport", Kind::Flag}, {"bSnapTimingSupport", Kind::Flag},
                                {"bDualLightSupport", Kind::Flag}, {"bAlarmLightSupport", Kind::Flag},
                                // What the live pages read stays.
                                {"RemoteChatAudioMode", Kind::Text}, {"bPtzSupport", Kind::Flag}}},
        {"dev_update_check", kUpgradeChannel, {{"version", Kind::Text}, {"bNeedUpdate", Kind::Flag}}},
        {"dev_update_get_progress", {{"type", "sctrl"}}, {{"finished", Kind::Flag}, {"progress", Kind::Number}, {"phase", Kind::Text}}},
        {"chnosd_get_param", channelZero, {{"channelName", Kind::Text}}},
        {"image_get_ability", channelZero, {{"bSTSup", Kind::Flag}, {"bCPModeSup", Kind::Flag}, {"LightModeList", Kind::List}}},
        {"image_get_adjust_param", channelZero, {{"bEnableST", Kind::Flag}, {"bEnableMI", Kind::Flag}}},
        {"ifconfig_get_inet", {}, {{"eth", Kind::Object}}},
        {"image_get_expertsetting_param", channelZero, {{"bEnableCPMode", Kind::Flag}}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.method);
        const PlistValue answer = askMethod(read.method, read.param);
        ASSERT_TRUE(answer.isDictionary());
        EXPECT_EQ(answer["method"].stringValue(), read.method);
        EXPECT_EQ(answer["error"]["errorcode"].integerValue(), 0);
        for (const auto& [name, kind] : read.members)
            EXPECT_TRUE(isKind(answer["result"][name], kind)) << name << ": " << answer["result"][name].description();
    }
    const PlistValue eth = askMethod("ifconfig_get_inet")["result"]["eth"];
    EXPECT_TRUE(eth["bDHCP"].isBool());
    for (const char* name : {"addr", "mask", "gateway", "dns", "mac"}) EXPECT_TRUE(eth[name].isString()) << name;
    // The camera draws its service name as its display name.
    EXPECT_EQ(askMethod("chnosd_get_param", channelZero)["result"]["channelName"].stringValue(), "Door Cam");
}

TEST_F(SecondDeviceCommandsTest, SetsAreKeptAndTheOtherMembersStay) {
    const NSDictionary channelZero{{"channelid", 0LL}};
    // Flip and mirror together, the adjustment's other members kept.
    NSDictionary adjust = askMethod("image_get_adjust_param", channelZero)["result"].dictionaryValue();
    adjust["bEnableST"] = true;
    adjust["bEnableMI"] = true;
    adjust["channelid"] = 0LL;
    EXPECT_EQ(askMethod("image_set_adjust_param", adjust)["error"]["errorcode"].integerValue(), 0);
    const PlistValue after = askMethod("image_get_adjust_param", channelZero)["result"];
    EXPECT_TRUE(after["bEnableST"].boolValue());
    EXPECT_TRUE(after["bEnableMI"].boolValue());
    EXPECT_EQ(after["brightness"].integerValue(), 50);

    // The display name under "attr".
    NSDictionary osd = askMethod("chnosd_get_param", channelZero)["result"].dictionaryValue();
    osd["channelName"] = "Hall 2";
    EXPECT_EQ(askMethod("chnosd_set_param", {{"channelid", 0LL}, {"attr", PlistValue(osd)}})["error"]["errorcode"].integerValue(), 0);
    const PlistValue shown = askMethod("chnosd_get_param", channelZero)["result"];
    EXPECT_EQ(shown["channelName"].stringValue(), "Hall 2");
    EXPECT_TRUE(shown["bShowTime"].boolValue());
    // Without "attr" the device cannot take it.
    EXPECT_NE(askMethod("chnosd_set_param", {{"channelid", 0LL}, {"channelName", "x"}})["error"]["errorcode"].integerValue(), 0);

    // Vehicle mode among the expert settings, which stay.
    NSDictionary expert = askMethod("image_get_expertsetting_param", channelZero)["result"].dictionaryValue();
    expert["bEnableCPMode"] = true;
    expert["channelid"] = 0LL;
    EXPECT_EQ(askMethod("image_set_expertsetting_param", expert)["error"]["errorcode"].integerValue(), 0);
    const PlistValue kept = askMethod("image_get_expertsetting_param", channelZero)["result"];
    EXPECT_TRUE(kept["bEnableCPMode"].boolValue());
    EXPECT_EQ(kept["antiFlicker"].stringValue(), "50HZ");

    // A fixed address: kept without the spaces the page removes, the MAC address the device's own.
    NSDictionary eth = askMethod("ifconfig_get_inet")["result"]["eth"].dictionaryValue();
    eth.erase("mac");
    eth["bDHCP"] = false;
    eth["addr"] = "192.168.1.80";
    EXPECT_EQ(askMethod("ifconfig_eth_set", eth)["error"]["errorcode"].integerValue(), 0);
    const PlistValue moved = askMethod("ifconfig_get_inet")["result"]["eth"];
    EXPECT_EQ(moved["addr"].stringValue(), "192.168.1.80");
    EXPECT_FALSE(moved["bDHCP"].boolValue());
    EXPECT_EQ(moved["mac"].stringValue(), "02:4e:42:56:00:02");
    EXPECT_EQ(moved["mtu"].integerValue(), 1500);
    // An address that is none is refused and changes nothing.
    eth["addr"] = "192.168.1.300";
    EXPECT_NE(askMethod("ifconfig_eth_set", eth)["error"]["errorcode"].integerValue(), 0);
    EXPECT_EQ(askMethod("ifconfig_get_inet")["result"]["eth"]["addr"].stringValue(), "192.168.1.80");

    // A restart is counted; its delay must be a number.
    EXPECT_EQ(askMethod("dev_reboot", {{"channelid", "0"}, {"delaymSec", 1000LL}})["error"]["errorcode"].integerValue(), 0);
    EXPECT_NE(askMethod("dev_reboot", {{"channelid", "0"}, {"delaymSec", "soon"}})["error"]["errorcode"].integerValue(), 0);
    EXPECT_EQ(cloud().deviceSetting(camera, -1, "cmd:reboots")["count"].integerValue(), 1);

    // The factory settings bring all of them back. The device then has no password: it takes no login until it
    // is activated again, so the settings are read in the store (the relay's login is refused, 1004).
    EXPECT_EQ(askMethod("dev_factory_default", {{"bHard", true}})["error"]["errorcode"].integerValue(), 0);
    EXPECT_TRUE(cloud().deviceSetting(camera, 0, "cmd:adjust").isNull());
    EXPECT_TRUE(cloud().deviceSetting(camera, 0, "cmd:osd").isNull());
    EXPECT_TRUE(cloud().deviceSetting(camera, -1, "cmd:eth").isNull());
    EXPECT_EQ(askMethod("image_get_adjust_param", channelZero)["error"]["errorcode"].integerValue(), 1004);
}

TEST_F(SecondDeviceCommandsTest, AnUpgradeRunsItsPhasesAndTheDeviceRestartsIntoTheNewFirmware) {
    EXPECT_EQ(askMethod("dev_get_hwinfo")["result"]["firmware"].stringValue(), "V2.4.1");
    const PlistValue check = askMethod("dev_update_check", kUpgradeChannel)["result"];
    EXPECT_EQ(check["version"].stringValue(), "V2.5.0");
    EXPECT_TRUE(check["bNeedUpdate"].boolValue());
    // Before a start nothing runs.
    EXPECT_FALSE(askMethod("dev_update_get_progress", {{"type", "sctrl"}})["result"]["finished"].boolValue());
    EXPECT_EQ(askMethod("dev_update", kUpgradeChannel)["error"]["errorcode"].integerValue(), 0);
    std::vector<std::string> phases;
    for (int step = 0; step < 7; ++step) {
        const PlistValue progress = askMethod("dev_update_get_progress", {{"type", "sctrl"}})["result"];
        EXPECT_FALSE(progress["finished"].boolValue());
        phases.push_back(progress["phase"].stringValue() + ":" + progress["progress"].stringValue());
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"download:0", "download:46", "download:100", "write:0", "write:58",
                                                 "write:100", "backwrite:100"}));
    // After the write-back the device runs the new firmware and reports the upgrade finished.
    EXPECT_EQ(askMethod("dev_get_hwinfo")["result"]["firmware"].stringValue(), "V2.5.0");
    EXPECT_TRUE(askMethod("dev_update_get_progress", {{"type", "sctrl"}})["result"]["finished"].boolValue());
    EXPECT_FALSE(askMethod("dev_update_check", kUpgradeChannel)["result"]["bNeedUpdate"].boolValue());
    // Nothing newer to take.
    EXPECT_NE(askMethod("dev_update", kUpgradeChannel)["error"]["errorcode"].integerValue(), 0);
}

TEST_F(SecondDeviceCommandsTest, AScriptedErrorCodeStaysAndTheFirmwareWithIt) {
    cloud().setDeviceSetting(camera, -1, "secondUpgradeScript",
                             PlistValue(PlistValue::Array{PlistValue::dictionary({{"phase", "download"}, {"progress", 20}}),
                                                          PlistValue::dictionary({{"phase", "download"}, {"progress", -3}})}));
    EXPECT_EQ(askMethod("dev_update", kUpgradeChannel)["error"]["errorcode"].integerValue(), 0);
    EXPECT_EQ(askMethod("dev_update_get_progress", {{"type", "sctrl"}})["result"]["progress"].integerValue(), 20);
    for (int again = 0; again < 2; ++again)
        EXPECT_EQ(askMethod("dev_update_get_progress", {{"type", "sctrl"}})["result"]["progress"].integerValue(), -3);
    EXPECT_EQ(askMethod("dev_get_hwinfo")["result"]["firmware"].stringValue(), "V2.4.1");
    // The update channel's type is the device's own word.
    EXPECT_NE(askMethod("dev_update_get_progress", {{"type", "ftp"}})["error"]["errorcode"].integerValue(), 0);
}

TEST_F(SecondDeviceCommandsTest, ScriptedRefusalsAndASilentDevice) {
    cloud().setDeviceSetting(camera, -1, "script:image_set_expertsetting_param", PlistValue::dictionary({{"errorcode", 32602}}));
    EXPECT_EQ(askMethod("image_set_expertsetting_param", {{"channelid", 0LL}, {"bEnableCPMode", true}})["error"]["errorcode"].integerValue(),
              32602);
    EXPECT_FALSE(askMethod("image_get_expertsetting_param", {{"channelid", 0LL}})["result"]["bEnableCPMode"].boolValue());

    // A device that takes its new address and never answers at the old one: the relay reports it silent.
    cloud().setDeviceSetting(camera, -1, "script:ifconfig_eth_set", PlistValue::dictionary({{"silent", true}}));
    NSDictionary eth = askMethod("ifconfig_get_inet")["result"]["eth"].dictionaryValue();
    eth["bDHCP"] = false;
    eth["addr"] = "192.168.1.90";
    bool done = false;
    PlistValue reply;
    SASecondVideoTRequest::secondSendDataWithModel(channel, {{"method", "ifconfig_eth_set"}, {"param", PlistValue(eth)}},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& got) {
            reply = got;
            done = true;
        },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 20));
    EXPECT_TRUE(SASecondTransmission::deviceAnswer(reply).isNull()) << reply.description();
    EXPECT_EQ(askMethod("ifconfig_get_inet")["result"]["eth"]["addr"].stringValue(), "192.168.1.90");
}

}  // namespace
