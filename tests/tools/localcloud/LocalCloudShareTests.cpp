// The sharing paths of the device service and what a share's receiver may do with the device: the permission
// set as the application reads and sends it, each device operation checked against its right, settings
// changes left to the owner, and the rows an older service stored.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"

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

// An owner, a receiver and the owner's online cloud camera, made anew for each test on the given instance.
struct Parties {
    explicit Parties(LocalCloud& cloud) : cloud(cloud) {
        static int serial = 0;
        const std::string suffix = std::to_string(++serial) + std::to_string(getpid() % 10000);
        owner = "owner" + suffix + "@example.test";
        receiver = "receiver" + suffix + "@example.test";
        camera = "SHRCAM" + suffix;
        cloud.setAccount(owner, "Owner-Pass-1");
        cloud.setAccount(receiver, "Receiver-Pass-1");
        cloud.addDevice({camera, "campass1", "Porch", "IPC", "PUBLICCLOUD", "admin", 1, true, owner});
        ownerToken = client.signIn(owner, "Owner-Pass-1");
        receiverToken = client.signIn(receiver, "Receiver-Pass-1");
    }
    CloudReply asOwner(const std::string& path, const json& body) { return client.call("POST", path, body, ownerToken); }
    CloudReply asReceiver(const std::string& path, const json& body) {
        return client.call("POST", path, body, receiverToken);
    }
    // Shares the camera with the receiver; the share's number.
    std::string share(const json& permission) {
        const CloudReply reply = asOwner("/v1/udms/device/share/add",
                                         {{"deviceSn", camera}, {"account", receiver}, {"permission", permission}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        number = reply.code() == 1000 ? reply.data()["shareNumber"].get<std::string>() : std::string();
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

    LocalCloud& cloud;
    CloudClient client{cloud};
    std::string owner, receiver, camera, ownerToken, receiverToken, number;
};

class LocalCloudShareTest : public testing::Test {
protected:
    static void SetUpTestSuite() { _shared = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete _shared;
        _shared = nullptr;
    }
    void SetUp() override { cloud().reset(); }

    static LocalCloud& cloud() { return *_shared; }
    static LocalCloud* _shared;
    Parties parties{cloud()};
};

LocalCloud* LocalCloudShareTest::_shared = nullptr;

TEST_F(LocalCloudShareTest, ThePermissionTravelsAsADictionaryOfTruthValues) {
    ASSERT_FALSE(parties.share({{"view", true}, {"ptz", 1}, {"voice", 0}}).empty());
    const json given = rights({"view", "ptz"});
    const auto& camera = parties.camera;
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/myShare", json::object()).data()[0]["permission"], given);
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/myShare", {{"deviceSn", camera}}).data()[0]["permission"], given);
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/list", {{"deviceSn", camera}}).data()[0]["permission"], given);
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
                                             {{"deviceSn", parties.camera}, {"account", parties.receiver}});
    ASSERT_EQ(added.code(), 1000) << added.body;
    parties.number = added.data()["shareNumber"].get<std::string>();
    EXPECT_EQ(parties.detail()["permission"], rights({"view"}));
}

TEST_F(LocalCloudShareTest, SetsThatAreNotDictionariesOfTruthValuesAnswer1001AndChangeNothing) {
    ASSERT_FALSE(parties.share(rights({"view"})).empty());
    const std::vector<json> bad = {"LIVE,PLAYBACK", json::array({"view"}), 7, {{"admin", true}},
                                   {{"view", "yes"}}, {{"view", nullptr}}, {{"ptz", json::object()}}};
    const std::string other = "other" + parties.camera + "@example.test";
    cloud().setAccount(other, "Other-Pass-1");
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
    EXPECT_EQ(parties.asOwner("/v1/udms/device/share/list", {{"deviceSn", parties.camera}}).data().size(), 1u);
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
    };
    const std::vector<Case> cases = {
        {"view", "/v1/udms/device/media/get_realtime_url", {{"deviceChannels", json::array({channel})}}},
        {"view", "/v1/udms/device/media/get_qmv_realtime_url", {{"deviceChannels", json::array({channel})}}},
        {"view", "/v1/udms/device/control_stream_snapshot", channel},
        {"voice", "/v1/udms/device/media/get_voice_url", channel},
        {"ptz", "/v1/udms/ptz/get_control_token", channel},
        {"ptz", "/v1/udms/trans_cmd", with({{"data", R"({"method":"ptz_move_start","param":{"panLeft":1}})"}})},
        {"localRecord", "/v1/udms/device/media/get_record_mask", with({{"year", 2026}, {"month", 12}})},
        {"localRecord", "/v1/udms/device/media/get_record_list",
         with({{"startTime", "20261201000000"}, {"endTime", "20261201235959"}})},
        {"localRecord", "/v1/udms/device/media/get_playback_url_bytime",
         with({{"startTime", "20261201000000"}, {"endTime", "20261201010000"}})},
        {"cloudRecord", "/v1/udms/device/cloudstorage/get_record_mask", with({{"year", 2026}, {"month", 12}})},
        {"cloudRecord", "/v1/udms/device/cloudstorage/get_record_list",
         with({{"startTime", "20261201000000"}, {"endTime", "20261201235959"}})},
        {"cloudRecord", "/v1/udms/device/cloudstorage/get_playback_url_byfile", with({{"fileName", "clip.mp4"}})},
        {"alarmMsg", "/v1/uac/alarm_msg/badges", channel},
        {"alarmMsg", "/v1/uac/alarm_msg/date_mask", {{"deviceSn", camera}, {"yearMonth", "202612"}}},
        {"alarmMsg", "/v1/uac/alarm_msg/list", {{"devices", json::array({{{"deviceSn", camera}}})}, {"pageSize", 20}}},
    };
    // The live paths answer each channel in its own entry.
    const auto codeOf = [](const Case& item, const CloudReply& reply) {
        return item.path.find("realtime") != std::string::npos && reply.code() == 1000 ? reply.data()[0]["code"].get<long long>()
                                                                                      : reply.code();
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.path + " " + item.right);
        parties.grant(allRightsBut(item.right));
        EXPECT_EQ(codeOf(item, parties.asReceiver(item.path, item.body)), 3007);
        parties.grant(rights({item.right}));
        EXPECT_EQ(codeOf(item, parties.asReceiver(item.path, item.body)), 1000);
        EXPECT_EQ(codeOf(item, parties.asOwner(item.path, item.body)), 1000);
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
        {"/v1/udms/device/set_led_status", with({{"status", "0"}}), "/v1/udms/trans_cmd",
         command("dev_get_indicatorled", json::object()), result("status")},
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

// An older service kept a share's rights as words and knew no alarm right: start-up rewrites the words as the
// set they meant, and the receiver's alarm messages of the device show only while the share grants "alarmMsg".
TEST(LocalCloudShareStoreTest, OlderWordsAreRewrittenAndAlarmMessagesFollowTheAlarmRight) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string camera, receiver;
    {
        LocalCloud first(true, home);
        Parties parties(first);
        ASSERT_FALSE(parties.share(rights({"view"})).empty());
        camera = parties.camera;
        receiver = parties.receiver;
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

    LocalCloud cloud(true, home);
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
    const std::string ownerToken = client.signIn(share["shareAccount"].get<std::string>(), "Owner-Pass-1");
    ASSERT_EQ(client
                  .call("POST", "/v1/udms/device/share/updatePermission",
                        {{"shareNumber", share["shareNumber"]}, {"permission", rights({"view", "alarmMsg"})}}, ownerToken)
                  .code(),
              1000);
    EXPECT_TRUE(shown());
    std::filesystem::remove_all(home);
}

}  // namespace
