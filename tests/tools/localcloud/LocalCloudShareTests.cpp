// The sharing paths of the device service and what a share's receiver may do with the device: the permission
// set as the application reads and sends it, each device operation checked against its right, settings
// changes left to the owner, and the rows an older service stored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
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

namespace {

const std::vector<std::string> kRights = {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"};

// A permission set with all six rights, the named ones granted.
json rights(const std::vector<std::string>& granted) {
    json set = json::object();
    for (const auto& right : kRights) set[right] = std::find(granted.begin(), granted.end(), right) != granted.end();
    return set;
}

json allRightsBut(const std::string& withheld) {
    std::vector<std::string> granted;
    for (const auto& right : kRights)
        if (right != withheld) granted.push_back(right);
    return rights(granted);
}

constexpr const char* kCameraPassword = "campass1";

// An owner, a receiver and the owner's online cloud camera, made anew for each test on the given instance.
struct Parties {
    explicit Parties(NimbravaTest::LocalCloud& cloud, const std::string& protocol = "PUBLICCLOUD") : cloud(cloud) {
        static int serial = 0;
        const std::string suffix = std::to_string(++serial) + std::to_string(getpid() % 10000);
        owner = "owner" + suffix + "@example.test";
        receiver = "receiver" + suffix + "@example.test";
        camera = "SHRCAM" + suffix;
        // Shares are offered by the receiver's bound phone number.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08d", serial * 10000 + int(getpid() % 10000));
        ownerPhone = std::string("137") + digits;
        receiverPhone = std::string("139") + digits;
        cloud.setPhoneAccount(owner, "Owner-Pass-1", ownerPhone);
        cloud.setPhoneAccount(receiver, "Receiver-Pass-1", receiverPhone);
        cloud.addDevice({camera, kCameraPassword, "Porch", "IPC", protocol, "admin", 1, true, owner});
        ownerToken = client.signIn(owner, "Owner-Pass-1");
        receiverToken = client.signIn(receiver, "Receiver-Pass-1");
    }
    CloudReply asOwner(const std::string& path, const json& body) { return client.call("POST", path, body, ownerToken); }
    CloudReply asReceiver(const std::string& path, const json& body) {
        return client.call("POST", path, body, receiverToken);
    }
    // Offers the camera to the receiver's phone and has the receiver accept it; the share's number.
    std::string share(const json& permission) {
        const CloudReply reply = asOwner("/v1/udms/device/share/add",
                                         {{"deviceSn", camera}, {"account", receiverPhone}, {"permission", permission}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        number = reply.code() == 1000 ? reply.data()["shareNumber"].get<std::string>() : std::string();
        if (number.empty()) return number;
        const CloudReply accepted =
            asReceiver("/v1/udms/device/share/updateShareStatus", {{"shareNumber", number}, {"shareStatus", "ACCEPT"}});
        EXPECT_EQ(accepted.code(), 1000) << accepted.body;
        return number;
    }
    void grant(const json& permission) {
        const CloudReply reply =
            asOwner("/v1/udms/device/share/updatePermission", {{"shareNumber", number}, {"permission", permission}});
        ASSERT_EQ(reply.code(), 1000) << reply.body;
    }
    json detail() { return asOwner("/v1/udms/device/share/detail", {{"shareNumber", number}}).data(); }
    // The camera's channel as a request names it, with the extra members.
    json channel(const json& extra = json::object()) const {
        json body = {{"deviceSn", camera}, {"channelId", 0}};
        body.update(extra);
        return body;
    }

    NimbravaTest::LocalCloud& cloud;
    CloudClient client{cloud};
    std::string owner, receiver, camera, ownerPhone, receiverPhone, ownerToken, receiverToken, number;
};

class LocalCloudShareTest : public SharedCloudTest {
protected:
    Parties parties{cloud()};
};


TEST_F(LocalCloudShareTest, ThePermissionTravelsAsADictionaryOfTruthValues) {
    ASSERT_FALSE(parties.share({{"view", true}, {"ptz", 1}, {"voice", 0}}).empty());
    const json given = rights({"view", "ptz"});
    const auto& camera = parties.camera;
    // The owner's device items count the share; the device's list carries its set.
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/myShare", json::object()).data()[0]["shareCount"], 1);
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/myShare", {{"deviceSn", camera}}).data()[0]["shareCount"], 1);
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/list", {{"deviceSn", camera}}).data()["sharedList"][0]["permission"],
              given);
    EXPECT_EQ(parties.detail()["permission"], given);
    EXPECT_EQ(parties.asReceiver("/v1/udms/device/share/shareToMe", json::object()).data()[0]["permission"], given);
    EXPECT_EQ(parties.asReceiver("/v1/udms/device/share/shareToMe", {{"deviceSn", camera}}).data()[0]["permission"],
              given);

    parties.grant({{"view", true}, {"alarmMsg", true}});
    EXPECT_EQ(parties.detail()["permission"], rights({"view", "alarmMsg"}));

    // A share code carries its set to whoever receives it.
    const CloudReply code = parties.asOwner("/v1/udms/device/share/create_qrcode",
                                            {{"deviceSn", camera}, {"permission", rights({"view", "cloudRecord"})}});
    ASSERT_EQ(code.code(), 1000) << code.body;
    const json token = {{"shareToken", code.data()["shareToken"]}};
    const std::string third = "third" + camera + "@example.test";
    cloud().setAccount(third, "Third-Pass-1");
    const std::string thirdToken = parties.client.signIn(third, "Third-Pass-1");
    const CloudReply detail = parties.client.call("POST", "/v1/udms/device/share/qrcode_detail", token, thirdToken);
    EXPECT_EQ(detail.data()["permission"], rights({"view", "cloudRecord"}));
    ASSERT_EQ(parties.client.call("POST", "/v1/udms/device/share/receive_qrcode", token, thirdToken).code(), 1000);
    EXPECT_EQ(parties.client.call("POST", "/v1/udms/device/share/shareToMe", json::object(), thirdToken)
                  .data()[0]["permission"],
              rights({"view", "cloudRecord"}));
}

TEST_F(LocalCloudShareTest, ANewShareWithoutASetGrantsLiveViewOnly) {
    const CloudReply added = parties.asOwner("/v1/udms/device/share/add",
                                             {{"deviceSn", parties.camera}, {"account", parties.receiverPhone}});
    ASSERT_EQ(added.code(), 1000) << added.body;
    parties.number = added.data()["shareNumber"].get<std::string>();
    EXPECT_EQ(parties.detail()["permission"], rights({"view"}));
}

TEST_F(LocalCloudShareTest, SetsThatAreNotDictionariesOfTruthValuesAnswer1001AndChangeNothing) {
    ASSERT_FALSE(parties.share(rights({"view"})).empty());
    const std::vector<json> bad = {"LIVE,PLAYBACK", json::array({"view"}), 7, {{"admin", true}},
                                   {{"view", "yes"}}, {{"view", nullptr}}, {{"ptz", json::object()}}};
    const std::string other = "138" + parties.receiverPhone.substr(3);
    cloud().setPhoneAccount("other" + parties.camera + "@example.test", "Other-Pass-1", other);
    for (const auto& permission : bad) {
        SCOPED_TRACE(permission.dump());
        EXPECT_EQ(parties.asOwner("/v1/udms/device/share/updatePermission",
                                  {{"shareNumber", parties.number}, {"permission", permission}})
                      .code(),
                  1001);
        EXPECT_EQ(parties.asOwner("/v1/udms/device/share/add",
                                  {{"deviceSn", parties.camera}, {"account", other}, {"permission", permission}})
                      .code(),
                  1001);
        EXPECT_EQ(parties.asOwner("/v1/udms/device/share/create_qrcode",
                                  {{"deviceSn", parties.camera}, {"permission", permission}})
                      .code(),
                  1001);
    }
    EXPECT_EQ(parties.detail()["permission"], rights({"view"}));
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/list", {{"deviceSn", parties.camera}}).data()["sharedList"].size(), 1u);
}

// Each operation on the device is refused to a receiver whose share withholds its right (3007, as for an account
// that may not ask) and answered once the share grants that right alone; the owner needs no share.
TEST_F(LocalCloudShareTest, AReceiverGetsEachOperationOnlyWithItsRight) {
    ASSERT_FALSE(parties.share(rights({})).empty());
    const std::string camera = parties.camera;
    const json channel = parties.channel();
    const auto with = [&](const json& extra) { return parties.channel(extra); };
    struct Case {
        std::string right, path;
        json body;
        long long granted = 1000;  // the answer once the right is granted
        long long withheld = 3007;  // the answer while it is withheld
    };
    const std::vector<Case> cases = {
        {"view", "/v1/udms/device/media/get_realtime_url", {{"deviceChannels", json::array({channel})}}},
        {"view", "/v1/udms/device/media/get_qmv_realtime_url", {{"deviceChannels", json::array({channel})}}},
        {"view", "/v1/udms/device/control_stream_snapshot", channel},
        {"voice", "/v1/udms/device/media/get_voice_url", channel},
        // The move before the token: the owner's token then keeps the head from the receiver (3040).
        {"ptz", "/v1/udms/trans_cmd", with({{"data", R"({"method":"ptz_move_start","param":{"panLeft":1}})"}})},
        {"ptz", "/v1/udms/ptz/get_control_token", channel},
        {"localRecord", "/v1/udms/device/media/get_record_mask", with({{"year", 2026}, {"month", 12}})},
        {"localRecord", "/v1/udms/device/media/get_record_list",
         with({{"startTime", "20261201000000"}, {"endTime", "20261201235959"}})},
        {"localRecord", "/v1/udms/device/media/get_playback_url_bytime",
         with({{"startTime", "20261201000000"}, {"endTime", "20261201010000"}})},
        {"cloudRecord", "/v1/udms/device/cloudstorage/get_record_mask", with({{"year", 2026}, {"month", 12}})},
        {"cloudRecord", "/v1/udms/device/cloudstorage/get_record_list",
         with({{"startTime", "20261201000000"}, {"endTime", "20261201235959"}})},
        // The camera has no cloud storage in use: its cloud addresses are answered 3049, to the owner too.
        {"cloudRecord", "/v1/udms/device/cloudstorage/get_playback_url_byfile", with({{"fileName", "clip.mp4"}}), 3049},
        {"cloudRecord", "/v1/udms/cloud_storage_package/get_enabled", channel},
        {"alarmMsg", "/v1/uac/alarm_msg/badges", channel},
        {"alarmMsg", "/v1/uac/alarm_msg/date_mask", {{"deviceSn", camera}, {"yearMonth", "202612"}}},
        // The alarm filter names every device of the list, so a share without alarms lists nothing of its device.
        {"alarmMsg", "/v1/uac/alarm_msg/list", {{"devices", json::array({{{"deviceSn", camera}}})}, {"pageSize", 20}},
         1000, 1000},
    };
    // The live paths answer each channel in its own entry.
    const auto codeOf = [](const Case& item, const CloudReply& reply) {
        return item.path.find("realtime") != std::string::npos && reply.code() == 1000 ? reply.data()[0]["code"].get<long long>()
                                                                                      : reply.code();
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path + " " + item.right);
        parties.grant(allRightsBut(item.right));
        EXPECT_EQ(codeOf(item, parties.asReceiver(item.path, item.body)), item.withheld);
        parties.grant(rights({item.right}));
        EXPECT_EQ(codeOf(item, parties.asReceiver(item.path, item.body)), item.granted);
        EXPECT_EQ(codeOf(item, parties.asOwner(item.path, item.body)), item.granted);
    }
}

// A pan-tilt token taken while the share granted "ptz" moves nothing once the owner withdrew it.
TEST_F(LocalCloudShareTest, AWithdrawnPanTiltRightStopsTheTokenTakenBefore) {
    ASSERT_FALSE(parties.share(rights({"view", "ptz"})).empty());
    const json channel = parties.channel();
    const CloudReply token = parties.asReceiver("/v1/udms/ptz/get_control_token", channel);
    ASSERT_EQ(token.code(), 1000);
    json move = channel;
    move["controlToken"] = token.data()["controlToken"];
    move["panLeft"] = 1;
    EXPECT_EQ(parties.asReceiver("/v1/udms/ptz/control_move_start", move).code(), 1000);
    parties.grant(rights({"view"}));
    for (const char* path : {"/v1/udms/ptz/control_move_start", "/v1/udms/ptz/control_move_stop",
                             "/v1/udms/send_ptz_cmd", "/v1/udms/ptz/release_control_token"})
        EXPECT_EQ(parties.asReceiver(path, move).code(), 3007) << path;
}

// Whatever the share grants, the receiver reads the device's settings and changes none of them.
TEST_F(LocalCloudShareTest, SettingsChangesAreTheOwnersAlone) {
    ASSERT_FALSE(parties.share(rights(kRights)).empty());
    const std::string camera = parties.camera;
    const json channel = parties.channel();
    const auto with = [&](const json& extra) { return parties.channel(extra); };
    const auto command = [&](const std::string& method, const json& param) {
        return with({{"data", json{{"method", method}, {"param", param}}.dump()}});
    };
    struct Case {
        std::string setPath;
        json change;
        std::string getPath;
        json read;
        std::function<json(const CloudReply&)> value;
    };
    const auto data = [](const char* member) {
        return [member](const CloudReply& reply) { return reply.data()[member]; };
    };
    const auto result = [](const char* member) {
        return [member](const CloudReply& reply) {
            return json::parse(reply.data().get<std::string>())["result"][member];
        };
    };
    const std::vector<Case> cases = {
        {"/v1/udms/device/privacy_hide_set_param", with({{"enable", true}}), "/v1/udms/device/privacy_hide_get_param",
         channel, data("enable")},
        {"/v1/udms/device/set_audio_param", with({{"enable", false}}), "/v1/udms/device/get_audio_param", channel,
         data("enable")},
        {"/v1/udms/device/media/set_record_model", with({{"type", "NONE"}, {"time", "0"}}),
         "/v1/udms/device/media/get_record_model", channel, data("type")},
        {"/v1/udms/device/control_screen_overturn", with({{"overTurn", true}, {"rotation", 180}}),
         "/v1/udms/device/get_screen_overturn", channel, data("overTurn")},
        {"/v1/udms/device/set_led_status", with({{"status", "2"}}), "/v1/udms/trans_cmd",
         command("dev_get_indicatorled", json::object()), result("mode")},
        {"/v1/udms/device/encrypt_set_params", with({{"enable", true}}), "/v1/udms/device/encrypt_get_params", channel,
         data("enable")},
        {"/v1/udms/trans_cmd", command("mdetect_set_param", {{"enable", true}}), "/v1/udms/trans_cmd",
         command("mdetect_get_param", json::object()), result("enable")},
        {"/v1/udms/trans_cmd", command("storage_format", json::object()), "/v1/udms/trans_cmd",
         command("storage_format_get_progress", json::object()), result("progress")},
        {"/v1/udms/trans_cmd", command("account_modify_user", {{"name", "admin"}, {"passwd", "Taken-Over-9"}}),
         "/v1/udms/trans_cmd", command("account_get_users", json::object()), result("users")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.change.dump());
        const CloudReply before = parties.asReceiver(item.getPath, item.read);
        ASSERT_EQ(before.code(), 1000) << before.body;
        EXPECT_EQ(parties.asReceiver(item.setPath, item.change).code(), 3007);
        EXPECT_EQ(item.value(parties.asOwner(item.getPath, item.read)), item.value(before));
    }
    // The owner's own change goes through the same path.
    ASSERT_EQ(parties.asOwner("/v1/udms/device/privacy_hide_set_param", with({{"enable", true}})).code(), 1000);
    EXPECT_EQ(parties.asReceiver("/v1/udms/device/privacy_hide_get_param", channel).data()["enable"], true);
}

// The stream login a connect info carries ("password"): the owner's own password for the owner, a login of the
// share for a receiver, one for live view and one for playback.
struct Logins {
    std::string live, playback;
};
Logins loginsOf(Parties& parties, bool receiver) {
    const auto post = [&](const std::string& path, const json& body) {
        return receiver ? parties.asReceiver(path, body) : parties.asOwner(path, body);
    };
    const CloudReply live = post("/v1/udms/device/media/get_realtime_url",
                                 {{"deviceChannels", json::array({parties.channel()})}});
    const CloudReply playback = post("/v1/udms/device/media/get_playback_url_bytime",
                                     parties.channel({{"startTime", "20261201000000"}, {"endTime", "20261201010000"}}));
    EXPECT_EQ(live.code(), 1000) << live.body;
    EXPECT_EQ(playback.code(), 1000) << playback.body;
    if (live.code() != 1000 || playback.code() != 1000) return {};
    return {live.data()[0]["password"].get<std::string>(), playback.data()["password"].get<std::string>()};
}

// The handshake's result of a login on the camera's device port.
int connect(Parties& parties, const std::string& password) {
    DeviceClient client(parties.cloud.devicePort());
    client.hello(parties.camera, 1, "sub");
    client.auth("admin", password);
    return client.result();
}

// The next frame on the connection that is not video; nothing when none comes within a bounded count.
std::optional<::DeviceStream::StreamFrame> nextOther(DeviceClient& client) {
    for (int i = 0; i < 200; ++i) {
        auto frame = client.next();
        if (!frame) return std::nullopt;
        if (frame->kind != ::DeviceStream::StreamFrameKind::Video) return frame;
    }
    return std::nullopt;
}

json payloadOf(const ::DeviceStream::StreamFrame& frame) {
    return json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
}

// A receiver never sees the owner's password: its connect info and device list carry its share's logins, which
// the device port takes for what the share grants, live and playback each by its own right, and no longer once
// the share ends.
TEST_F(LocalCloudShareTest, AReceiverLogsInWithItsSharesOwnLoginForWhatTheShareGrants) {
    ASSERT_FALSE(parties.share(rights({"view", "localRecord"})).empty());
    const Logins owner = loginsOf(parties, false);
    EXPECT_EQ(owner.live, kCameraPassword);
    EXPECT_EQ(owner.playback, kCameraPassword);
    const Logins receiver = loginsOf(parties, true);
    ASSERT_FALSE(receiver.live.empty());
    EXPECT_NE(receiver.live, kCameraPassword);
    EXPECT_NE(receiver.playback, receiver.live);
    EXPECT_NE(receiver.playback, kCameraPassword);
    json listed;
    const CloudReply list = parties.asReceiver("/v1/udms/device/list", json::object());
    for (const auto& device : list.data()["deviceList"])
        if (device["deviceSn"] == parties.camera) listed = device;
    EXPECT_EQ(listed["devicePwd"], receiver.live) << listed;

    EXPECT_EQ(connect(parties, receiver.live), 0);
    EXPECT_EQ(connect(parties, receiver.playback), 0);
    // The same login again after a while: the login stays the share's until the share ends.
    EXPECT_EQ(loginsOf(parties, true).live, receiver.live);

    parties.grant(rights({"localRecord"}));
    EXPECT_EQ(connect(parties, receiver.live), 11);
    EXPECT_EQ(connect(parties, receiver.playback), 0);
    parties.grant(rights({"view"}));
    EXPECT_EQ(connect(parties, receiver.live), 0);
    EXPECT_EQ(connect(parties, receiver.playback), 11);

    // A live stream running when the right goes is closed.
    DeviceClient running(cloud().devicePort());
    running.hello(parties.camera, 1, "sub");
    running.auth("admin", receiver.live);
    ASSERT_EQ(running.result(), 0);
    parties.grant(rights({"localRecord"}));
    bool closed = false;
    for (int i = 0; i < 250 && !closed; ++i) closed = !running.next() && !running.timedOut;
    EXPECT_TRUE(closed);

    parties.grant(rights({"view", "localRecord"}));
    ASSERT_EQ(parties.asOwner("/v1/udms/device/share/cancel", {{"deviceList", json::array({parties.camera})}}).code(),
              1000);
    EXPECT_EQ(connect(parties, receiver.live), 11);
    EXPECT_EQ(connect(parties, receiver.playback), 11);
    EXPECT_EQ(connect(parties, owner.live), 0);
}

// The cloud playback page downloads a card's record with the live address of stream 1: the receiver's live
// login downloads the file by the name the service's list gives it while the share grants "localRecord", and
// not once it is withdrawn; a card without a card's right is never downloaded.
TEST_F(LocalCloudShareTest, AReceiversLiveLoginDownloadsTheCardsFilesOnlyWithTheCardsRight) {
    ASSERT_FALSE(parties.share(rights({"view", "localRecord"})).empty());
    // Yesterday in the service's local time (this process's).
    const std::time_t yesterday = std::time(nullptr) - 86400;
    std::tm parts{};
    localtime_r(&yesterday, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &parts);
    const std::string day = text;
    const CloudReply list = parties.asReceiver("/v1/udms/device/media/get_record_list",
                                               parties.channel({{"pageStart", 1}, {"pageSize", 5},
                                                                {"startTime", day + "000000"}, {"endTime", day + "235959"}}));
    ASSERT_EQ(list.code(), 1000) << list.body;
    ASSERT_FALSE(list.data()["items"].empty());
    const std::string fileName = list.data()["items"][0]["fileName"];
    const CloudReply live = parties.asReceiver("/v1/udms/device/media/get_realtime_url",
                                               {{"deviceChannels", json::array({parties.channel({{"streamId", 1}})})}});
    ASSERT_EQ(live.code(), 1000) << live.body;
    const std::string login = live.data()[0]["password"];
    const auto download = [&](const std::string& path) {
        DeviceClient client(parties.cloud.devicePort());
        client.helloWith({{"sn", parties.camera}, {"channel", 1}, {"stream", "sub"}, {"mode", "download"}, {"path", path}});
        client.auth("admin", login);
        return client.result();
    };
    EXPECT_EQ(download(fileName), 0);
    EXPECT_NE(download("../" + fileName), 0) << "only a listed name";
    parties.grant(rights({"view"}));
    EXPECT_EQ(download(fileName), 11);
}

// The demo data's cloud camera shared for its card: listed as shared, its card's paths answer, its cloud's
// refuse; the card check answers a list of cards, [] without one.
TEST_F(LocalCloudShareTest, TheDemoPorchCameraIsSharedForItsCardOnlyAndTheCardCheckIsAList) {
    CloudClient demo{cloud()};
    const std::string token = demo.signIn(cloud().demoAccount(), cloud().demoPassword());
    const auto post = [&](const std::string& path, const json& body) { return demo.call("POST", path, body, token); };
    json porch;
    const CloudReply list = post("/v1/udms/device/list", json::object());
    for (const auto& device : list.data()["deviceList"])
        if (device["deviceSn"] == "NBV700000007") porch = device;
    ASSERT_FALSE(porch.is_null()) << list.body;
    EXPECT_EQ(porch["shareType"], "SHARED");
    EXPECT_EQ(porch["accessProtocol"], "PUBLICCLOUD");
    const json channel = {{"deviceSn", "NBV700000007"}, {"channelId", 0}};
    json span = channel;
    span["startTime"] = "20261201000000";
    span["endTime"] = "20261201235959";
    EXPECT_EQ(post("/v1/udms/device/media/get_record_list", span).code(), 1000);
    EXPECT_EQ(post("/v1/udms/device/media/get_playback_url_bytime", span).code(), 1000);
    EXPECT_EQ(post("/v1/udms/device/cloudstorage/get_record_list", span).code(), 3007);
    EXPECT_EQ(post("/v1/udms/device/cloudstorage/get_playback_url_bytime", span).code(), 3007);
    const CloudReply cards = post("/v1/udms/device/get_storage", {{"deviceSn", "NBV300000003"}});
    ASSERT_EQ(cards.code(), 1000) << cards.body;
    ASSERT_TRUE(cards.data().is_array());
    ASSERT_EQ(cards.data().size(), 1u);
    EXPECT_EQ(cards.data()[0]["status"], "NORMAL");
    cloud().setDeviceSetting("NBV300000003", 0, "storage", PlistValue::array());
    EXPECT_EQ(post("/v1/udms/device/get_storage", {{"deviceSn", "NBV300000003"}}).data(), json::array());
    cloud().setDeviceSetting("NBV300000003", 0, "storage", PlistValue());
}

// On the device port a receiver talks only with "voice", turns the head only with "ptz" and reads the device's
// settings but changes none of them, whatever its share; the owner does all.
TEST_F(LocalCloudShareTest, OnTheDevicePortAReceiverTalksAndTurnsOnlyWithItsRightAndChangesNothing) {
    using ::DeviceStream::StreamFrameKind;
    const std::vector<uint8_t> basic = {0x05, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    std::vector<uint8_t> flip(20, 0);  // image flip on: 6/8 ext 2 "effect_flag=1;"
    flip[0] = 0x06;
    flip[1] = 0x01;
    flip[4] = 0x02;
    for (const char c : std::string("effect_flag=1;")) flip.push_back(uint8_t(c));
    ::DeviceStream::StreamFrame turn;
    turn.kind = StreamFrameKind::Data;
    turn.channel = 1;
    turn.dataType = 96;
    turn.payload = {3, 0, 0, 120};  // left
    const auto turnFrame = ::DeviceStream::encodeStreamFrame(turn);
    const auto talkFrame = ::DeviceStream::encodeStreamFrame(
        {StreamFrameKind::Talk, 1, ::DeviceStream::StreamKind::Sub, 0, 0, {1, 2, 3, 4}});

    // What comes back for the frames sent: "echo" for talk played back, "refused" for a refusal, "answered" for a
    // setting packet's answer, "silent" when a pan-tilt word is taken (nothing answered; the read after it is).
    const auto outcome = [&](const std::string& password, const std::vector<uint8_t>& frame) -> std::string {
        DeviceClient client(cloud().devicePort());
        client.hello(parties.camera, 1, "sub");
        client.auth("admin", password);
        if (client.result() != 0) return "no login";
        std::vector<uint8_t> bytes = frame;
        const auto read = dataFrame(basic);
        bytes.insert(bytes.end(), read.begin(), read.end());
        client.sendBytes(bytes);
        const auto first = nextOther(client);
        if (!first) return "nothing";
        if (first->kind == StreamFrameKind::Talk) return first->payload == std::vector<uint8_t>{1, 2, 3, 4} ? "echo" : "?";
        const json answer = payloadOf(*first);
        if (answer.value("talk", "") == "refused" || answer.value("error", "") == "refused") return "refused";
        if (answer.value("packet_type", 0) == 6) return "answered";
        if (answer.value("packet_type", 0) == 5) return "silent";
        return answer.dump();
    };
    // Whether the device's basic information, as the owner reads it, tells the picture flipped.
    const auto flipped = [&] {
        DeviceClient client(cloud().devicePort());
        client.hello(parties.camera, 1, "sub");
        client.auth("admin", kCameraPassword);
        EXPECT_EQ(client.result(), 0);
        client.sendBytes(dataFrame(basic));
        const auto answer = nextOther(client);
        return answer && payloadOf(*answer).value("msg", "").find("effect_flag=1;") != std::string::npos;
    };
    ASSERT_FALSE(parties.share(rights(kRights)).empty());
    const std::string receiver = loginsOf(parties, true).live;
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        std::string right;
        const char* granted;  // the outcome with the right, and the owner's
    };
    for (const Case& item : {Case{"talk", talkFrame, "voice", "echo"}, Case{"turn", turnFrame, "ptz", "silent"}}) {
        SCOPED_TRACE(item.name);
        parties.grant(rights({"view", item.right}));
        EXPECT_EQ(outcome(receiver, item.frame), item.granted);
        parties.grant(allRightsBut(item.right));
        EXPECT_EQ(outcome(receiver, item.frame), "refused");
        EXPECT_EQ(outcome(kCameraPassword, item.frame), item.granted);
    }
    // Settings: read by both, changed by the owner alone.
    parties.grant(rights(kRights));
    EXPECT_EQ(outcome(receiver, dataFrame(basic)), "silent");
    EXPECT_EQ(outcome(receiver, dataFrame(flip)), "refused");
    EXPECT_EQ(flipped(), false);
    EXPECT_EQ(outcome(kCameraPassword, dataFrame(flip)), "answered");
    EXPECT_EQ(flipped(), true);
}

// Through the command relay a receiver asks the device and, with "ptz", steers it; it changes no setting and
// not the device's password, whatever its share. Its right logins do not clear the count of wrong ones.
TEST_F(LocalCloudShareTest, ThroughTheRelayAReceiverAsksAndSteersButChangesNothing) {
    Parties second(cloud(), "ROROZEDA2");
    ASSERT_FALSE(second.share(rights(kRights)).empty());
    const std::string receiver = loginsOf(second, true).live;
    ASSERT_FALSE(receiver.empty());
    const auto relay = [&](const std::string& password, const std::string& method, const json& param) {
        const CloudReply reply = second.client.call(
            "POST", "/relay",
            {{"sn", second.camera}, {"user", "admin"}, {"password", password}, {"protocol", "ROROZEDA2"},
             {"data", json{{"method", method}, {"param", param}}.dump()}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        const json answer = reply.code() == 1000 ? json::parse(reply.data().get<std::string>(), nullptr, false) : json();
        return answer.is_object() ? answer : json::object();
    };
    const auto errorOf = [&](const std::string& password, const std::string& method, const json& param) {
        return relay(password, method, param)["error"].value("errorcode", -1LL);
    };
    EXPECT_EQ(errorOf(receiver, "dev_get_hwinfo", json::object()), 0);
    EXPECT_EQ(errorOf(receiver, "ptz_move_start", {{"panLeft", 1}}), 0);
    second.grant(allRightsBut("ptz"));
    EXPECT_EQ(errorOf(receiver, "ptz_move_start", {{"panLeft", 1}}), 3007);
    EXPECT_EQ(errorOf(kCameraPassword, "ptz_move_start", {{"panLeft", 1}}), 0);

    const json motion = relay(kCameraPassword, "mdetect_get_param", json::object())["result"];
    EXPECT_EQ(errorOf(receiver, "mdetect_set_param", {{"enable", true}, {"sensitivity", 4}}), 3007);
    EXPECT_EQ(errorOf(receiver, "account_modify_user", {{"name", "admin"}, {"passwd", "Taken-Over-9"}}), 3007);
    EXPECT_EQ(relay(kCameraPassword, "mdetect_get_param", json::object())["result"], motion);
    EXPECT_EQ(errorOf(kCameraPassword, "dev_get_hwinfo", json::object()), 0);
    EXPECT_EQ(errorOf("Taken-Over-9", "dev_get_hwinfo", json::object()), 1004);
    EXPECT_EQ(errorOf(kCameraPassword, "mdetect_set_param", {{"enable", true}}), 0);
    EXPECT_EQ(relay(kCameraPassword, "mdetect_get_param", json::object())["result"]["enable"], true);

    // Four guesses, the receiver's right login, one more guess: the device backs off, the owner's login too.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(errorOf("guess-" + std::to_string(i), "dev_get_hwinfo", json::object()), 1004);
    EXPECT_EQ(errorOf(receiver, "dev_get_hwinfo", json::object()), 0);
    EXPECT_EQ(errorOf("guess-4", "dev_get_hwinfo", json::object()), 1004);
    EXPECT_EQ(errorOf(kCameraPassword, "dev_get_hwinfo", json::object()), 1004);
}

// An older service kept a share's rights as words and knew no alarm right: start-up rewrites the words as the
// set they meant, and the receiver's alarm messages of the device show only while the share grants "alarmMsg".
TEST(LocalCloudShareStoreTest, OlderWordsAreRewrittenAndAlarmMessagesFollowTheAlarmRight) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string camera, receiver, owner;
    {
        NimbravaTest::LocalCloud first(true, home);
        Parties parties(first);
        ASSERT_FALSE(parties.share(rights({"view"})).empty());
        camera = parties.camera;
        receiver = parties.receiver;
        owner = parties.owner;
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/cloud.sqlite").c_str(), &database), SQLITE_OK);
    const std::string older =
        "UPDATE shares SET permission = 'LIVE,PLAYBACK' WHERE serial = '" + camera +
        "'; INSERT INTO alarm_messages (account_id, uuid, serial, channel, category, type, alarm_time) SELECT id, "
        "'SHARED-ALARM-1', '" + camera + "', 0, 'MOTION_DETECTION', 'MOTION_DETECTION', '2026-12-01 10:00:00' FROM "
        "accounts WHERE account = '" + receiver + "';";
    ASSERT_EQ(sqlite3_exec(database, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);

    NimbravaTest::LocalCloud cloud(true, home);
    CloudClient client(cloud);
    const std::string token = client.signIn(receiver, "Receiver-Pass-1");
    const auto post = [&](const std::string& path, const json& body) { return client.call("POST", path, body, token); };
    const CloudReply shares = post("/v1/udms/device/share/shareToMe", {{"deviceSn", camera}});
    ASSERT_EQ(shares.code(), 1000) << shares.body;
    ASSERT_EQ(shares.data().size(), 1u) << shares.body;
    const json share = shares.data()[0];
    EXPECT_EQ(share["permission"], rights({"view", "localRecord", "cloudRecord"}));

    const auto shown = [&] {
        bool listed = false;
        const CloudReply list = post("/v1/uac/alarm_msg/list", {{"pageSize", 20}});
        for (const auto& item : list.data()["items"]) listed = listed || item["alarmUuid"] == "SHARED-ALARM-1";
        const bool categorised = !post("/v1/uac/alarm_msg/category_list", json::object()).data()["items"].empty();
        const long long unread = post("/v1/uac/msg/badges", json::object()).data()["alarmCount"].get<long long>();
        const long long info = post("/v1/uac/alarm_msg/get_alarm_info", {{"alarmUuid", "SHARED-ALARM-1"}}).code();
        EXPECT_EQ(listed, categorised);
        EXPECT_EQ(listed, unread == 1);
        EXPECT_EQ(listed, info == 1000);
        return listed;
    };
    EXPECT_FALSE(shown());
    const std::string ownerToken = client.signIn(owner, "Owner-Pass-1");
    ASSERT_EQ(client
                  .call("POST", "/v1/udms/device/share/updatePermission",
                        {{"shareNumber", share["shareNumber"]}, {"permission", rights({"view", "alarmMsg"})}}, ownerToken)
                  .code(),
              1000);
    EXPECT_TRUE(shown());
    std::filesystem::remove_all(home);
}

}  // namespace
