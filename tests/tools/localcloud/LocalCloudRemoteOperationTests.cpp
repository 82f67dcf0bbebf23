// Remote operation on the device service: an owner's one-time code for its own devices, an installer's accept
// of it (once), the installer's list with a login of the grant's own, what that grant lets the installer do
// on the paths of its preview, and how a grant ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/DeviceClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

// A named namespace: the test files are built together, and others have helpers of the same names.
namespace remote_operation_tests {

constexpr const char* kDevicePassword = "Remote-Cam-1";
constexpr const char* kOwnerPassword = "Owner-Pass-1";
constexpr const char* kInstallerPassword = "Installer-Pass-1";

const std::string kRequest = "/v1/udms/enterprise/request_remote_operations";
const std::string kAccept = "/v1/udms/enterprise/accept_remote_operations";
const std::string kList = "/v1/udms/enterprise/remote_operations_list";
const std::string kSupport = "/v1/udms/enterprise/support_remote_list";

// An owner with a camera of each generation and a four-channel recorder, an installer and a third account,
// made anew for each test on the given instance.
struct Parties {
    explicit Parties(NimbravaTest::LocalCloud& cloud) : cloud(cloud) {
        static int made = 0;
        const std::string suffix = std::to_string(++made) + std::to_string(getpid() % 10000);
        owner = "rowner" + suffix + "@example.test";
        installer = "rinstaller" + suffix + "@example.test";
        third = "rthird" + suffix + "@example.test";
        first = "RMTONE" + suffix;
        second = "RMTTWO" + suffix;
        cloudCamera = "RMTCLD" + suffix;
        recorder = "RMTNVR" + suffix;
        cloud.setAccount(owner, kOwnerPassword);
        cloud.setAccount(installer, kInstallerPassword);
        cloud.setAccount(third, kInstallerPassword);
        cloud.addDevice({first, kDevicePassword, "Gate", "IPC", "REDERIRE1", "admin", 1, true, owner, ""});
        cloud.addDevice({second, kDevicePassword, "Hall", "IPC", "ROROZEDA2", "admin", 1, true, owner, ""});
        cloud.addDevice({cloudCamera, kDevicePassword, "Yard", "IPC", "PUBLICCLOUD", "admin", 1, true, owner, ""});
        cloud.addDevice({recorder, kDevicePassword, "Depot", "NVR", "REDERIRE1", "admin", 4, true, owner, ""});
        for (const auto& serial : {first, second, cloudCamera, recorder}) cloud.setDeviceFaults(serial, {});
        ownerToken = client.signIn(owner, kOwnerPassword);
        installerToken = client.signIn(installer, kInstallerPassword);
        thirdToken = client.signIn(third, kInstallerPassword);
    }
    CloudReply asOwner(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, ownerToken);
    }
    CloudReply asInstaller(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, installerToken);
    }
    CloudReply asThird(const std::string& path, const json& body = json::object()) {
        return client.call("POST", path, body, thirdToken);
    }
    static json deviceList(const std::vector<std::string>& serials) {
        json list = json::array();
        for (const auto& serial : serials) list.push_back({{"deviceId", serial}});
        return {{"deviceList", list}};
    }
    // The owner's code for the devices, through the route.
    std::string request(const std::vector<std::string>& serials) {
        const CloudReply reply = asOwner(kRequest, deviceList(serials));
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.code() == 1000 ? reply.data()["operationCode"].get<std::string>() : std::string();
    }
    // The installer's list entry of the device; null when not listed.
    json listed(const std::string& serial) {
        const CloudReply reply = asInstaller(kList);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        if (reply.code() != 1000) return {};
        for (const auto& device : reply.data()["deviceList"])
            if (device["deviceSn"] == serial) return device;
        return {};
    }

    NimbravaTest::LocalCloud& cloud;
    CloudClient client{cloud};
    std::string owner, installer, third, first, second, cloudCamera, recorder, ownerToken, installerToken, thirdToken;
};

class LocalCloudRemoteOperationTest : public SharedCloudTest {
protected:
    Parties parties{cloud()};
};

// The handshake's result of a login on a device's port (0: in; 11: a wrong login).
int connect(NimbravaTest::LocalCloud& cloud, const std::string& serial, const std::string& password, int channel = 1) {
    DeviceClient client(cloud.devicePort());
    client.hello(serial, channel, "sub");
    client.auth("admin", password);
    return client.result();
}

bool isLocalTime(const json& value) {
    return value.is_string() && std::regex_match(value.get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"));
}

TEST_F(LocalCloudRemoteOperationTest, TheOwnersCodeIsSixDigitsWithItsExpiryAndAnInstallerAcceptsItOnce) {
    const CloudReply reply = parties.asOwner(kRequest, Parties::deviceList({parties.first, parties.recorder}));
    ASSERT_EQ(reply.code(), 1000) << reply.body;
    const json data = reply.data();
    ASSERT_TRUE(data["operationCode"].is_string()) << data;
    const std::string code = data["operationCode"].get<std::string>();
    EXPECT_TRUE(std::regex_match(code, std::regex(R"(\d{6})"))) << code;
    EXPECT_TRUE(isLocalTime(data["expiredTime"])) << data;
    // A day ahead, as the service writes times.
    const std::time_t ahead = std::time(nullptr) + 24 * 3600;
    std::tm parts{};
    localtime_r(&ahead, &parts);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &parts);
    EXPECT_EQ(data["expiredTime"].get<std::string>().substr(0, 10), day);

    EXPECT_TRUE(parties.listed(parties.first).is_null());
    const CloudReply accepted = parties.asInstaller(kAccept, {{"operationCode", code}});
    ASSERT_EQ(accepted.code(), 1000) << accepted.body;
    EXPECT_FALSE(parties.listed(parties.first).is_null());
    EXPECT_FALSE(parties.listed(parties.recorder).is_null());
    EXPECT_TRUE(parties.listed(parties.second).is_null());

    // Once: not again, and not by anyone else.
    EXPECT_EQ(parties.asInstaller(kAccept, {{"operationCode", code}}).code(), 3059);
    EXPECT_EQ(parties.asThird(kAccept, {{"operationCode", code}}).code(), 3059);
    EXPECT_EQ(parties.asThird(kList).data()["deviceList"], json::array());
}


TEST_F(LocalCloudRemoteOperationTest, AnOwnerOffersOnlyItsOwnDevicesAndMalformedRequestsAnswer1001) {
    // Its own four, none of another account's, none shared to it.
    const std::string shared = parties.cloud.addShare(parties.recorder, parties.third, "ACCEPT");
    ASSERT_FALSE(shared.empty());
    const CloudReply support = parties.asOwner(kSupport);
    ASSERT_EQ(support.code(), 1000) << support.body;
    std::vector<std::string> offered;
    for (const auto& device : support.data()["deviceList"]) {
        ASSERT_TRUE(device["deviceId"].is_string()) << device;
        ASSERT_TRUE(device["deviceName"].is_string()) << device;
        offered.push_back(device["deviceId"].get<std::string>());
    }
    std::sort(offered.begin(), offered.end());
    std::vector<std::string> own{parties.first, parties.second, parties.cloudCamera, parties.recorder};
    std::sort(own.begin(), own.end());
    EXPECT_EQ(offered, own);
    EXPECT_EQ(parties.asThird(kSupport).data()["deviceList"], json::array());

    const struct {
        const char* what;
        json body;
        long long code;
    } cases[] = {
        {"no list", json::object(), 1001},
        {"not a list", {{"deviceList", "all"}}, 1001},
        {"an empty list", {{"deviceList", json::array()}}, 1001},
        {"an entry that is no object", {{"deviceList", json::array({parties.first})}}, 1001},
        {"an entry without deviceId", {{"deviceList", json::array({{{"deviceSn", parties.first}}})}}, 1001},
        {"a device of no one", Parties::deviceList({"NOSUCHDEVICE1"}), 3007},
        {"another account's device", Parties::deviceList({parties.first, "NBV300000003"}), 3007},
    };
    for (const auto& each : cases) EXPECT_EQ(parties.asOwner(kRequest, each.body).code(), each.code) << each.what;
    // A device shared to the account is not its to offer.
    EXPECT_EQ(parties.asThird(kRequest, Parties::deviceList({parties.recorder})).code(), 3007);
    const CloudReply notJSON = parties.client.send("POST", kRequest, "{deviceList:", {"Authorization: Bearer " + parties.ownerToken});
    EXPECT_EQ(notJSON.code(), 1001) << notJSON.body;
    // Without a session nothing is answered but the session's refusal.
    EXPECT_NE(parties.client.call("POST", kRequest, Parties::deviceList({parties.first})).code(), 1000);
}

TEST_F(LocalCloudRemoteOperationTest, AcceptRefusesUnknownSpentOwnAndMalformedCodes) {
    const std::string code = parties.request({parties.first});
    ASSERT_FALSE(code.empty());
    std::string unknown = code == "000000" ? "000001" : "000000";
    const struct {
        const char* what;
        json body;
        long long code;
    } cases[] = {
        {"no code", json::object(), 1001},
        {"five digits", {{"operationCode", code.substr(0, 5)}}, 1001},
        {"letters", {{"operationCode", "12a456"}}, 1001},
        {"seven digits", {{"operationCode", code + "1"}}, 1001},
        {"a list", {{"operationCode", json::array({code})}}, 1001},
        {"a code never given", {{"operationCode", unknown}}, 3058},
        // The owner reaches its devices already: its own code is not for it, and stays the installer's to take.
        {"the owner's own code", {{"operationCode", code}}, 3038},
    };
    for (const auto& each : cases) EXPECT_EQ(parties.asOwner(kAccept, each.body).code(), each.code) << each.what;
    EXPECT_EQ(parties.asInstaller(kAccept, {{"operationCode", code}}).code(), 1000);

    // A code whose time is up is refused like a spent one; the installer's grant from it ends with it.
    const std::string later = parties.request({parties.second});
    parties.cloud.expireRemoteCode(later);
    EXPECT_EQ(parties.asThird(kAccept, {{"operationCode", later}}).code(), 3059);
    // Sent as a number, as a lenient client might, it is the same code.
    const std::string third = parties.request({parties.cloudCamera});
    EXPECT_EQ(parties.asThird(kAccept, {{"operationCode", std::stoll(third)}}).code(),
              third[0] == '0' ? 1001 : 1000);
}

TEST_F(LocalCloudRemoteOperationTest, EveryPathAnswersItsScriptedRefusalAndDoesNothing) {
    // Each accept case has a fresh code: refused by the script, the same code is accepted right after.
    std::string code;
    const auto fresh = [&] { code = parties.request({parties.first}); };
    const struct {
        std::string path;
        long long code;
        std::function<CloudReply()> send;
        std::function<void()> before;
    } cases[] = {
        {"request_remote_operations", 1001, [&] { return parties.asOwner(kRequest, Parties::deviceList({parties.first})); }, nullptr},
        {"request_remote_operations", 1004, [&] { return parties.asOwner(kRequest, Parties::deviceList({parties.first})); }, nullptr},
        {"request_remote_operations", 3007, [&] { return parties.asOwner(kRequest, Parties::deviceList({parties.first})); }, nullptr},
        {"accept_remote_operations", 1001, [&] { return parties.asInstaller(kAccept, {{"operationCode", code}}); }, fresh},
        {"accept_remote_operations", 1004, [&] { return parties.asInstaller(kAccept, {{"operationCode", code}}); }, fresh},
        {"accept_remote_operations", 3058, [&] { return parties.asInstaller(kAccept, {{"operationCode", code}}); }, fresh},
        {"accept_remote_operations", 3059, [&] { return parties.asInstaller(kAccept, {{"operationCode", code}}); }, fresh},
        {"remote_operations_list", 1004, [&] { return parties.asInstaller(kList); }, nullptr},
        {"support_remote_list", 1004, [&] { return parties.asOwner(kSupport); }, nullptr},
    };
    for (const auto& each : cases) {
        if (each.before) each.before();
        parties.cloud.scriptRemoteRefusal(each.path, each.code);
        const CloudReply refused = each.send();
        EXPECT_EQ(refused.code(), each.code) << each.path;
        EXPECT_EQ(refused.json.value("data", json()), json()) << each.path;
        // Only the next request, and it took nothing: the same request now succeeds.
        EXPECT_EQ(each.send().code(), 1000) << each.path << " " << each.code;
    }
    // The four accepted codes each granted the same camera once.
    EXPECT_EQ(parties.cloud.remoteGrants(parties.installer).count(), 1u);
    // Until ended, and ended by code 0.
    parties.cloud.scriptRemoteRefusal("remote_operations_list", 1004, -1);
    EXPECT_EQ(parties.asInstaller(kList).code(), 1004);
    EXPECT_EQ(parties.asInstaller(kList).code(), 1004);
    parties.cloud.scriptRemoteRefusal("remote_operations_list", 0);
    EXPECT_EQ(parties.asInstaller(kList).code(), 1000);
    EXPECT_THROW(parties.cloud.scriptRemoteRefusal("device/list", 1004), std::runtime_error);
}

TEST_F(LocalCloudRemoteOperationTest, GuessedCodesLockTheAccountForAWhile) {
    const std::string code = parties.request({parties.first});
    ASSERT_FALSE(code.empty());
    const std::string wrong = code == "999999" ? "999998" : "999999";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(parties.asThird(kAccept, {{"operationCode", wrong}}).code(), 3058) << i;
    // Locked: the right code too, for this account only.
    EXPECT_EQ(parties.asThird(kAccept, {{"operationCode", code}}).code(), 2230);
    EXPECT_EQ(parties.asInstaller(kAccept, {{"operationCode", code}}).code(), 1000);
}

TEST_F(LocalCloudRemoteOperationTest, TheInstallersListCarriesEachMemberWithItsTypeAndTheGrantsOwnLogin) {
    parties.cloud.grantRemoteOperation(parties.owner, parties.installer,
                                       {parties.first, parties.second, parties.cloudCamera, parties.recorder});
    const CloudReply reply = parties.asInstaller(kList);
    ASSERT_EQ(reply.code(), 1000) << reply.body;
    ASSERT_TRUE(reply.data().is_object());
    const json list = reply.data()["deviceList"];
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 4u) << list;
    const struct {
        std::string serial, protocol, type;
        size_t channels;
    } expected[] = {{parties.first, "REDERIRE1", "IPC", 1},
                    {parties.second, "ROROZEDA2", "IPC", 1},
                    {parties.cloudCamera, "PUBLICCLOUD", "IPC", 1},
                    {parties.recorder, "REDERIRE1", "NVR", 4}};
    for (const auto& each : expected) {
        const json device = parties.listed(each.serial);
        ASSERT_TRUE(device.is_object()) << each.serial;
        for (const char* member : {"deviceSn", "deviceName", "accessProtocol", "deviceUser", "devicePwd", "deviceType"})
            EXPECT_TRUE(device[member].is_string()) << each.serial << " " << member;
        EXPECT_TRUE(device["ability"].is_array()) << each.serial;
        EXPECT_EQ(device["accessProtocol"], each.protocol);
        EXPECT_EQ(device["deviceType"], each.type);
        EXPECT_EQ(device["deviceUser"], "admin");
        // Never the owner's password: a login of the grant's own.
        EXPECT_NE(device["devicePwd"], kDevicePassword);
        EXPECT_GE(device["devicePwd"].get<std::string>().size(), 16u);
        ASSERT_TRUE(device["channelList"].is_array());
        ASSERT_EQ(device["channelList"].size(), each.channels);
        for (size_t i = 0; i < each.channels; ++i) {
            const json& channel = device["channelList"][i];
            EXPECT_EQ(channel["channelId"], std::to_string(i));
            EXPECT_TRUE(channel["channelName"].is_string());
            EXPECT_TRUE(channel["channelAbility"].is_array());
        }
        // The login is the same each time the list is read, while the grant lasts.
        EXPECT_EQ(parties.listed(each.serial)["devicePwd"], device["devicePwd"]);
    }
    // Logins differ from device to device.
    EXPECT_NE(parties.listed(parties.first)["devicePwd"], parties.listed(parties.recorder)["devicePwd"]);
    const PlistValue grants = parties.cloud.remoteGrants(parties.installer);
    ASSERT_EQ(grants.count(), 4u);
    EXPECT_EQ(grants[0]["ownerAccount"].stringValue(), parties.owner);
}

// Every path of the installer's preview answers the grantee as it answers the owner, and no one else.
TEST_F(LocalCloudRemoteOperationTest, TheGrantOpensEveryPathOfThePreviewToTheInstallerAndNoOneElse) {
    parties.cloud.grantRemoteOperation(parties.owner, parties.installer, {parties.cloudCamera, parties.recorder});
    const json camera = {{"deviceSn", parties.cloudCamera}, {"channelId", 0}};
    const json channel = {{"deviceSn", parties.recorder}, {"channelId", 2}};
    const auto with = [](json body, const json& more) {
        body.update(more);
        return body;
    };
    const struct {
        std::string path;
        json body;
    } paths[] = {
        {"/v1/udms/device/media/get_realtime_url", {{"deviceChannels", json::array({with(camera, {{"streamId", 1}})})}}},
        {"/v1/udms/device/media/get_qmv_realtime_url", {{"deviceChannels", json::array({channel})}}},
        {"/v1/udms/device/media/get_voice_url", camera},
        {"/v1/udms/device/media/get_voice_strength", {{"deviceId", parties.cloudCamera}}},
        {"/v1/udms/device/get_screen_overturn", camera},
        {"/v1/udms/device/control_screen_overturn", with(camera, {{"overTurn", true}, {"rotation", true}})},
        {"/v1/udms/trans_cmd", with(camera, {{"data", json{{"method", "dev_get_hwinfo"}, {"param", json::object()}}.dump()}})},
        {"/v1/udms/trans_cmd", with(channel, {{"data", json{{"method", "channels_features_get"}, {"param", json::object()}}.dump()}})},
    };
    const auto entryCode = [](const CloudReply& reply) {
        // The realtime paths answer each channel in its own entry.
        if (reply.code() == 1000 && reply.data().is_array() && !reply.data().empty()) return reply.data()[0].value("code", -1LL);
        return reply.code();
    };
    for (const auto& each : paths) {
        EXPECT_EQ(entryCode(parties.asOwner(each.path, each.body)), 1000) << "owner " << each.path;
        EXPECT_EQ(entryCode(parties.asInstaller(each.path, each.body)), 1000) << "installer " << each.path;
        EXPECT_EQ(entryCode(parties.asThird(each.path, each.body)), 3007) << "third " << each.path;
    }
    // The realtime address carries the grant's login, as the list does.
    const CloudReply live = parties.asInstaller(paths[0].path, paths[0].body);
    EXPECT_EQ(live.data()[0]["password"], parties.listed(parties.cloudCamera)["devicePwd"]);
    EXPECT_EQ(live.data()[0]["user"], "admin");

    // The head: a token, a move and a stop with it, a command, the release.
    for (const json& head : {camera, channel}) {
        const CloudReply token = parties.asInstaller("/v1/udms/ptz/get_control_token", head);
        ASSERT_EQ(token.code(), 1000) << token.body;
        const json controlled = with(head, {{"controlToken", token.data()["controlToken"]}});
        EXPECT_EQ(parties.asInstaller("/v1/udms/ptz/control_move_start", with(controlled, {{"panLeft", 1}, {"tiltUp", 0}})).code(), 1000);
        EXPECT_EQ(parties.asInstaller("/v1/udms/ptz/control_move_stop", controlled).code(), 1000);
        EXPECT_EQ(parties.asInstaller("/v1/udms/ptz/release_control_token", head).code(), 1000);
        EXPECT_EQ(parties.asThird("/v1/udms/ptz/get_control_token", head).code(), 3007);
    }
    // What the grant does not open: the owner's own paths.
    EXPECT_EQ(parties.asInstaller("/v1/udms/device/control_reboot", camera).code(), 3007);
    EXPECT_EQ(parties.asInstaller("/v1/udms/device/share/list", {{"deviceSn", parties.cloudCamera}}).code(), 3007);
    EXPECT_EQ(parties.asInstaller(kRequest, Parties::deviceList({parties.cloudCamera})).code(), 3007);
    // Nor a device of the owner's it does not name.
    EXPECT_EQ(entryCode(parties.asInstaller(paths[0].path, {{"deviceChannels", json::array({{{"deviceSn", parties.first}, {"channelId", 0}}})}})), 3007);
}

TEST_F(LocalCloudRemoteOperationTest, TheFlipIsTwoBooleansWhoeverWritesIt) {
    parties.cloud.grantRemoteOperation(parties.owner, parties.installer, {parties.cloudCamera});
    const json camera = {{"deviceSn", parties.cloudCamera}, {"channelId", 0}};
    const json fresh = parties.asInstaller("/v1/udms/device/get_screen_overturn", camera).data();
    EXPECT_EQ(fresh, json({{"overTurn", false}, {"rotation", false}}));
    json write = camera;
    write.update({{"overTurn", 1}, {"rotation", "true"}});
    ASSERT_EQ(parties.asInstaller("/v1/udms/device/control_screen_overturn", write).code(), 1000);
    const json flipped = parties.asOwner("/v1/udms/device/get_screen_overturn", camera).data();
    ASSERT_TRUE(flipped["overTurn"].is_boolean() && flipped["rotation"].is_boolean()) << flipped;
    EXPECT_EQ(flipped, json({{"overTurn", true}, {"rotation", true}}));
    write.update({{"overTurn", "sideways"}});
    EXPECT_EQ(parties.asInstaller("/v1/udms/device/control_screen_overturn", write).code(), 1001);
    EXPECT_EQ(parties.asThird("/v1/udms/device/control_screen_overturn", write).code(), 3007);
}

// The grant's login is taken on the device port and by the relay while the grant lasts, and not after: a
// running stream ends with it.
TEST_F(LocalCloudRemoteOperationTest, TheGrantsLoginWorksOnTheDevicePortAndTheRelayUntilTheGrantEnds) {
    const std::string code =
        parties.cloud.grantRemoteOperation(parties.owner, parties.installer, {parties.first, parties.second, parties.recorder});
    const std::string first = parties.listed(parties.first)["devicePwd"].get<std::string>();
    const std::string second = parties.listed(parties.second)["devicePwd"].get<std::string>();
    const std::string recorder = parties.listed(parties.recorder)["devicePwd"].get<std::string>();
    EXPECT_EQ(connect(parties.cloud, parties.first, first), 0);
    EXPECT_EQ(connect(parties.cloud, parties.recorder, recorder, 4), 0);
    // Each login is its device's only.
    EXPECT_EQ(connect(parties.cloud, parties.recorder, first), 11);
    const auto relay = [&](const std::string& password) {
        const CloudReply reply = parties.client.call(
            "POST", "/relay",
            {{"sn", parties.second}, {"user", "admin"}, {"password", password}, {"protocol", "ROROZEDA2"},
             {"data", json{{"method", "dev_get_hwinfo"}, {"param", json::object()}}.dump()}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        const json answer = reply.code() == 1000 ? json::parse(reply.data().get<std::string>(), nullptr, false) : json();
        return answer.is_object() ? answer["error"].value("errorcode", -1LL) : -1LL;
    };
    EXPECT_EQ(relay(second), 0);

    DeviceClient running(parties.cloud.devicePort());
    running.hello(parties.first, 1, "sub");
    running.auth("admin", first);
    ASSERT_EQ(running.result(), 0);
    parties.cloud.expireRemoteCode(code);
    bool closed = false;
    for (int i = 0; i < 250 && !closed; ++i) closed = !running.next() && !running.timedOut;
    EXPECT_TRUE(closed);
    EXPECT_EQ(connect(parties.cloud, parties.first, first), 11);
    EXPECT_EQ(relay(second), 1004);
    EXPECT_EQ(parties.asInstaller(kList).data()["deviceList"], json::array());
    EXPECT_EQ(parties.asInstaller("/v1/udms/device/get_screen_overturn", {{"deviceSn", parties.first}, {"channelId", 0}}).code(),
              3007);
    // The owner's own login never changed.
    EXPECT_EQ(connect(parties.cloud, parties.first, kDevicePassword), 0);
}

TEST_F(LocalCloudRemoteOperationTest, AGrantEndsWhenTheOwnerRemovesTheDevice) {
    parties.cloud.grantRemoteOperation(parties.owner, parties.installer, {parties.first, parties.recorder});
    const std::string login = parties.listed(parties.first)["devicePwd"].get<std::string>();
    ASSERT_EQ(connect(parties.cloud, parties.first, login), 0);
    ASSERT_EQ(parties.asOwner("/v1/udms/device/del_devices", {{"devices", json::array({{{"deviceSn", parties.first}}})}}).code(),
              1000);
    EXPECT_TRUE(parties.listed(parties.first).is_null());
    EXPECT_FALSE(parties.listed(parties.recorder).is_null());
    // Added again, to the same owner or another, the device owes the installer nothing.
    parties.cloud.addDevice({parties.first, kDevicePassword, "Gate", "IPC", "REDERIRE1", "admin", 1, true, parties.owner, ""});
    EXPECT_TRUE(parties.listed(parties.first).is_null());
    EXPECT_EQ(connect(parties.cloud, parties.first, login), 11);
    EXPECT_EQ(parties.asInstaller("/v1/udms/device/get_screen_overturn", {{"deviceSn", parties.first}, {"channelId", 0}}).code(),
              3007);
    // A device that went to another account after the code was given is not granted with it.
    const std::string code = parties.request({parties.second, parties.cloudCamera});
    parties.cloud.addDevice({parties.cloudCamera, kDevicePassword, "Yard", "IPC", "PUBLICCLOUD", "admin", 1, true, parties.third, ""});
    ASSERT_EQ(parties.asInstaller(kAccept, {{"operationCode", code}}).code(), 1000);
    EXPECT_FALSE(parties.listed(parties.second).is_null());
    EXPECT_TRUE(parties.listed(parties.cloudCamera).is_null());
}

// The walk's set-up: the seeded second account offers the demo account a camera of each generation and its
// recorder, and the demo account switches to contractor mode.
TEST_F(LocalCloudRemoteOperationTest, TheSeededSecondAccountOffersACameraOfEachGenerationAndARecorder) {
    const std::string owner = NimbravaTest::LocalCloud::remoteOwnerAccount();
    const std::vector<std::string> serials{"NBV720000072", "NBV500000005", "NBV550000055", "NBV730000073"};
    const std::string code = parties.cloud.requestRemoteCode(owner, serials);
    ASSERT_EQ(code.size(), 6u);
    const std::string demo = parties.client.signIn(parties.cloud.demoAccount(), parties.cloud.demoPassword());
    ASSERT_EQ(parties.client.call("POST", kAccept, {{"operationCode", code}}, demo).code(), 1000);
    const CloudReply list = parties.client.call("POST", kList, json::object(), demo);
    ASSERT_EQ(list.code(), 1000) << list.body;
    std::map<std::string, json> bySerial;
    for (const auto& device : list.data()["deviceList"]) bySerial[device["deviceSn"].get<std::string>()] = device;
    ASSERT_EQ(bySerial.size(), 4u) << list.body;
    EXPECT_EQ(bySerial["NBV720000072"]["accessProtocol"], "REDERIRE1");
    EXPECT_EQ(bySerial["NBV500000005"]["accessProtocol"], "ROROZEDA2");
    EXPECT_EQ(bySerial["NBV550000055"]["accessProtocol"], "PUBLICCLOUD");
    EXPECT_EQ(bySerial["NBV730000073"]["deviceType"], "NVR");
    EXPECT_EQ(bySerial["NBV730000073"]["channelList"].size(), 4u);
    // The second-generation camera is shared to the demo account too: the grant's login, not the share's, which
    // lets it steer (the share does not).
    const std::string login = bySerial["NBV500000005"]["devicePwd"].get<std::string>();
    EXPECT_EQ(connect(parties.cloud, "NBV500000005", login), 0);
    EXPECT_EQ(connect(parties.cloud, "NBV730000073", bySerial["NBV730000073"]["devicePwd"].get<std::string>(), 3), 0);
    EXPECT_EQ(parties.cloud.remoteGrants().count(), 4u);

    EXPECT_FALSE(parties.client.call("POST", "/v1/ums/get_user_info", json::object(), demo).data()["isSwitchEngineer"].get<bool>());
    parties.cloud.setContractorMode(true);
    EXPECT_TRUE(parties.client.call("POST", "/v1/ums/get_user_info", json::object(), demo).data()["isSwitchEngineer"].get<bool>());
    parties.cloud.setContractorMode(false);
    EXPECT_FALSE(parties.client.call("POST", "/v1/ums/get_user_info", json::object(), demo).data()["isSwitchEngineer"].get<bool>());
    parties.cloud.expireRemoteCode(code);
    EXPECT_EQ(parties.cloud.remoteGrants().count(), 0u);
}

// Neither the code nor a grant's login is kept in the clear: the store holds their hashes only.
TEST(LocalCloudRemoteOperationStoreTest, TheStoreKeepsNoCodeAndNoLoginInTheClear) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string code, login;
    {
        NimbravaTest::LocalCloud cloud(true, home);
        Parties parties(cloud);
        code = parties.request({parties.first});
        ASSERT_EQ(parties.asInstaller(kAccept, {{"operationCode", code}}).code(), 1000);
        login = parties.listed(parties.first)["devicePwd"].get<std::string>();
        ASSERT_EQ(connect(cloud, parties.first, login), 0);
    }
    ASSERT_FALSE(login.empty());
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ++files;
        EXPECT_EQ(bytes.find(login), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0u);
    // Six digits may turn up inside other text by chance; no cell of the store is the code itself.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    std::vector<std::string> tables;
    sqlite3_exec(database, "SELECT name FROM sqlite_master WHERE type = 'table'",
                 +[](void* target, int, char** values, char**) {
                     static_cast<std::vector<std::string>*>(target)->push_back(values[0]);
                     return 0;
                 },
                 &tables, nullptr);
    size_t cells = 0;
    for (const auto& table : tables) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(database, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const unsigned char* value = sqlite3_column_text(statement, column);
                ++cells;
                EXPECT_NE(value ? std::string(reinterpret_cast<const char*>(value)) : std::string(), code) << table;
            }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    EXPECT_GT(cells, 0u);
}

}  // namespace remote_operation_tests
