// A simulated device's restarts as its video shows them: a reboot, a factory reset and the end of a firmware
// upgrade each break the streams it is sending (no "end" event); after a reboot it streams again with its
// password, after a factory reset it takes no login (14, the player's 1014) until it is activated again on its
// network, where it shows as waiting for activation.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/DeviceClient.h"

using nlohmann::json;
using namespace NimbravaTest;
using ::DeviceStream::StreamFrameKind;

namespace {

const std::string kRestartPassword = "Restart-Pass-7";
const std::string kNetwork = "RestartNet";

class LocalCloudRestartTest : public testing::Test {
protected:
    static void SetUpTestSuite() { cloud = new NimbravaTest::LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }

    // A second-generation camera of its own per case, also known to the world on kNetwork (as one added from it).
    std::string addCamera(const std::string& suffix) {
        SimulatedDevice camera;
        camera.serial = "RESTART" + suffix;
        camera.password = kRestartPassword;
        camera.accessProtocol = "ROROZEDA2";
        cloud->addDevice(camera);
        WorldDevice world;
        world.serial = camera.serial;
        world.accessProtocol = "ROROZEDA2";
        world.password = kRestartPassword;
        world.activated = true;
        world.name = "Restart camera";
        world.ip = "192.168.8.20";
        world.wifi = kNetwork;
        cloud->addWorldDevice(world);
        return camera.serial;
    }

    // The device's answer's error code to one command through the relay, with its login.
    long long command(const std::string& serial, const std::string& method, json param = json::object()) {
        const json envelope = {{"sn", serial},
                               {"user", "admin"},
                               {"password", kRestartPassword},
                               {"protocol", "ROROZEDA2"},
                               {"data", json{{"method", method}, {"param", std::move(param)}}.dump()}};
        const CloudReply reply = client.call("POST", "/relay", envelope);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        const json answer = reply.data().is_string() ? json::parse(reply.data().get<std::string>(), nullptr, false) : json();
        return answer.is_object() ? answer["error"].value("errorcode", -1LL) : -1;
    }

    static int login(const std::string& serial, const std::string& password) {
        DeviceClient device(cloud->devicePort());
        device.hello(serial);
        device.auth("admin", password);
        return device.result();
    }

    // What the device's network answers to one control request.
    static json lan(const json& request) {
        DeviceClient device(cloud->devicePort());
        device.sendFrame(StreamFrameKind::Control, request.dump());
        const auto frame = device.next();
        return frame ? DeviceClient::controlObject(*frame) : json();
    }

    static NimbravaTest::LocalCloud* cloud;
    CloudClient client{*cloud};
};

NimbravaTest::LocalCloud* LocalCloudRestartTest::cloud = nullptr;

TEST_F(LocalCloudRestartTest, ARebootAResetAndANewFirmwareBreakTheStreamsTheDeviceSends) {
    const json upgrade = {{"method", "http"}, {"url", "wt"}, {"port", 1001}, {"type", "sctrl"}};
    // The default upgrade course: three download steps, three write steps, the write-back.
    std::vector<std::pair<std::string, json>> upgrading = {{"dev_update", upgrade}};
    for (int step = 0; step < 7; ++step) upgrading.push_back({"dev_update_get_progress", {{"type", "sctrl"}}});
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, json>> commands;
        int loginAfter;  // with the old password
    };
    const Case cases[] = {
        {"reboot", {{"dev_reboot", json::object()}}, 0},
        {"factory reset", {{"dev_factory_default", {{"bHard", true}}}}, 14},
        {"upgrade", upgrading, 0},
    };
    int number = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string serial = addCamera(std::to_string(++number));
        DeviceClient stream(cloud->devicePort());
        stream.hello(serial);
        stream.auth("admin", kRestartPassword);
        ASSERT_EQ(stream.result(), 0);
        for (int frame = 0; frame < 3; ++frame) {
            const auto got = stream.next();
            ASSERT_TRUE(got.has_value());
        }
        // An unrelated command leaves the stream alone.
        EXPECT_EQ(command(serial, "dev_get_hwinfo"), 0);
        EXPECT_EQ(stream.readFor(std::chrono::milliseconds(1200)) > 0, true);
        // The commands go from another thread while this one keeps reading, so that only the frames sent after
        // the last command's answer count, however long a loaded machine takes over the commands.
        std::atomic<bool> commanded{false};
        std::thread commander([&] {
            for (const auto& [method, param] : item.commands) EXPECT_EQ(command(serial, method, param), 0) << method;
            commanded = true;
        });
        bool ended = false;
        int after = 0;
        while (auto frame = stream.next(5000)) {
            const json control = DeviceClient::controlObject(*frame);
            ended = ended || (control.is_object() && control.value("event", "") == "end");
            if (commanded) ++after;
        }
        commander.join();
        // Broken within the second it reads its restarts, without the "end" of a stream the device ends itself.
        EXPECT_FALSE(stream.timedOut);
        EXPECT_FALSE(ended);
        EXPECT_LE(after, 2 * 25 + 5);
        EXPECT_EQ(login(serial, kRestartPassword), item.loginAfter);
    }
}

TEST_F(LocalCloudRestartTest, AResetDeviceWaitsForItsActivationAndThenTakesItsNewPassword) {
    const std::string serial = addCamera("R");
    const auto searched = [&] {
        const json reply = lan({{"method", "search_device"}, {"wifi", kNetwork}});
        for (const json& record : reply.value("devices", json::array()))
            if (record.value("sn", "") == serial) return record.value("active_status", -1);
        return -1;
    };
    EXPECT_EQ(searched(), 1);
    EXPECT_EQ(command(serial, "dev_factory_default", {{"bHard", true}}), 0);
    // No login at all, the old password neither, on the video port and at the relay.
    EXPECT_EQ(login(serial, kRestartPassword), 14);
    EXPECT_EQ(login(serial, ""), 14);
    EXPECT_EQ(command(serial, "dev_get_hwinfo"), 1004);
    EXPECT_EQ(searched(), 2);
    const json activated =
        lan({{"method", "activate_device_req"}, {"wifi", kNetwork}, {"device_id", serial}, {"name", "admin"},
             {"passwd", "Second-life-8"}});
    EXPECT_EQ(activated.value("errorcode", -1), 0) << activated.dump();
    EXPECT_EQ(activated.value("device_id", ""), serial);
    EXPECT_EQ(searched(), 1);
    EXPECT_EQ(login(serial, "Second-life-8"), 0);
    EXPECT_EQ(login(serial, kRestartPassword), 11);
}

}  // namespace
