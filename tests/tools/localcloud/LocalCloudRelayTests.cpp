// The command relay of the local cloud as any client meets it: which envelopes it refuses itself, and what the
// simulated second-generation device answers to what reaches it.
#include <gtest/gtest.h>

#include <string>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Posts envelopes to the relay of one shared cloud, which holds a camera and a four-channel
// recorder. Two levels of answer are kept apart: the relay's own code in the reply, and the
// device's errorcode inside the JSON text that the reply carries as data. The first test covers
// what the relay turns away before a device is reached, and the second what the device says once
// it is.
const std::string kCamera = "RELAYCAM0001";
const std::string kRecorder = "RELAYNVR0001";
const std::string kRelayPassword = "Relay-Pass-3";
const std::string kHotspot = "10.10.0.88";

class LocalCloudRelayTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        cloud = new NimbravaTest::LocalCloud();
        SimulatedDevice camera;
        camera.serial = kCamera;
        camera.password = kRelayPassword;
        camera.accessProtocol = "ROROZEDA2";
        camera.ip = kHotspot;
        cloud->addDevice(camera);
        // A copy of the camera, so password and access protocol are the same and one envelope
        // helper serves both.
        SimulatedDevice recorder = camera;
        recorder.serial = kRecorder;
        recorder.deviceType = "NVR";
        recorder.channels = 4;
        // Clears the copied address; otherwise two devices would share the hotspot's address and
        // it would no longer name the camera alone.
        recorder.ip = "";
        cloud->addDevice(recorder);
        // Counted from one here but from zero in a command: channel 3 is the channelid 2 that the
        // second test expects to be offline.
        cloud->setChannelOnline(kRecorder, 3, false);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // Builds an envelope with a login that fits both devices. The command is dumped to text
    // because the relay refuses one sent as an object.
    static json envelope(json command, const std::string& serial = kCamera) {
        return {{"sn", serial}, {"user", "admin"}, {"password", kRelayPassword}, {"protocol", "ROROZEDA2"},
                {"data", command.dump(2)}};
    }

    static NimbravaTest::LocalCloud* cloud;
    CloudClient client{*cloud};
};

NimbravaTest::LocalCloud* LocalCloudRelayTest::cloud = nullptr;

TEST_F(LocalCloudRelayTest, EnvelopesThatNameNoDeviceOrCarryTheWrongKindsAreRefused) {
    const json good = envelope({{"method", "dev_get_hwinfo"}, {"param", json::object()}});
    // This and the next helper change a copy, so each envelope made with them is one member away
    // from the good one and the refusal can be laid to that member.
    const auto without = [&](const char* member) {
        json changed = good;
        changed.erase(member);
        return changed;
    };
    const auto with = [&](const char* member, json value) {
        json changed = good;
        changed[member] = std::move(value);
        return changed;
    };
    struct Case {
        const char* name;
        // Kept as text rather than json so that a body which does not parse, such as "{oops", can
        // be sent as it is.
        std::string body;
        long long code;
    };
    const Case cases[] = {
        {"a list", "[1]", 1001},
        {"not JSON", "{oops", 1001},
        {"no protocol", without("protocol").dump(), 1001},
        {"another protocol", with("protocol", "REDERIRE1").dump(), 1001},
        {"no command", without("data").dump(), 1001},
        {"the command as an object", with("data", json{{"method", "dev_get_hwinfo"}}).dump(), 1001},
        {"a password that is a number", with("password", 1234).dump(), 1001},
        {"a port that is an object", with("port", json::object()).dump(), 1001},
        {"neither serial nor address", without("sn").dump(), 1001},
        {"an unknown serial", with("sn", "RELAYNONE001").dump(), 3004},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const CloudReply reply = client.send("POST", "/relay", item.body, {"Content-Type: application/json"});
        // A refusal is still HTTP status 200; only the code in the body tells it from success.
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.code(), item.code) << reply.body;
        if (item.code == 3004) {
            EXPECT_FALSE(reply.json.contains("data")) << "no device answered: " << reply.body;
        }
    }
    // Over the hotspot the address alone names the device; an address nobody answers to reaches no one.
    json hotspot = without("sn");
    // The envelope has no sn from here on, so the address has to find the device.
    hotspot["ip"] = kHotspot;
    hotspot["port"] = 18320;
    CloudReply reply = client.call("POST", "/relay", hotspot);
    ASSERT_EQ(reply.code(), 1000) << reply.body;
    // The serial in the device's answer proves which one was reached; the code 1000 alone would
    // not.
    EXPECT_EQ(json::parse(reply.data().get<std::string>())["result"]["SerialNumber"], kCamera);
    hotspot["ip"] = "10.10.0.99";
    EXPECT_EQ(client.call("POST", "/relay", hotspot).code(), 3004);
}

TEST_F(LocalCloudRelayTest, TheDeviceAnswersWhatReachesItInItsOwnWords) {
    struct Case {
        const char* name;
        json envelope;
        long long errorcode;
    };
    json unreadable = envelope(json::object());
    // Only the inner command is cut short. The envelope around it stays valid JSON with a text as
    // data, so the relay passes it on and the device is the one to refuse.
    unreadable["data"] = "{\"method\": ";
    json wrongUser = envelope({{"method", "ao_get_param"}});
    wrongUser["user"] = "guest";
    // The codes are the device's, not the relay's. The two recorder rows differ only in channelid,
    // 2 being offline and 1 online, and the last row sends a text where the channel belongs.
    const Case cases[] = {
        {"a known command", envelope({{"method", "ao_get_param"}, {"param", json::object()}}), 0},
        {"a command that does not parse", unreadable, 32602},
        {"a command without a method", envelope({{"param", json::object()}}), 32602},
        {"an unknown command", envelope({{"method", "dev_teleport"}}), -32601},
        {"a pan-tilt move", envelope({{"method", "ptz_move_start"}, {"param", {{"direction", "up"}}}}), 0},
        {"a wrong user", wrongUser, 1004},
        {"an offline channel of a recorder",
         envelope({{"method", "ao_get_param"}, {"param", {{"channelid", 2}}}}, kRecorder), 3208},
        {"an online channel of the recorder",
         envelope({{"method", "ao_get_param"}, {"param", {{"channelid", 1}}}}, kRecorder), 0},
        {"a channel out of range", envelope({{"method", "ao_get_param"}, {"param", {{"channelid", "x"}}}}), 32602},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // No session: the envelope's login is the device's.
        const CloudReply reply = client.call("POST", "/relay", item.envelope);
        // The relay reports 1000 for every row, the device's refusals included, since the envelope
        // reached a device that answered.
        ASSERT_EQ(reply.code(), 1000) << reply.body;
        ASSERT_TRUE(reply.data().is_string()) << reply.body;
        const json answer = json::parse(reply.data().get<std::string>(), nullptr, false);
        ASSERT_TRUE(answer.is_object()) << reply.body;
        EXPECT_EQ(answer["error"]["errorcode"], item.errorcode) << reply.body;
        // A result is there exactly when the errorcode is 0: a refusal such as 3208 must come
        // without one.
        EXPECT_EQ(answer.contains("result"), item.errorcode == 0) << reply.body;
    }
}

}  // namespace
