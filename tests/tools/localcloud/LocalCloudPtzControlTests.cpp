// Who steers a shared pan-tilt head: the owner's hold of the control token against a share's receiver with
// "ptz", releases that name their token, and what a receiver may send on each way a command reaches the head
// (the service's "send_ptz_cmd", "trans_cmd", the relay of second-generation devices).
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

constexpr const char* kHeadPassword = "headpass1";
const json kReceiverRights = {{"view", true},  {"voice", false},       {"localRecord", false},
                              {"ptz", true},   {"cloudRecord", false}, {"alarmMsg", false}};

// An owner, a receiver with "view" and "ptz", a second receiver and a shared camera of the given protocol,
// made anew for each test.
struct SharedHead {
    SharedHead(NimbravaTest::LocalCloud& cloud, const std::string& protocol) : client(cloud) {
        static int made = 0;
        const std::string suffix = std::to_string(++made) + std::to_string(getpid() % 10000);
        const std::string owner = "headowner" + suffix + "@example.test";
        camera = "PTZSHR" + suffix;
        cloud.setAccount(owner, "Owner-Pass-1");
        cloud.addDevice({camera, kHeadPassword, "Drive", "IPC", protocol, "admin", 1, true, owner});
        ownerSession = client.signIn(owner, "Owner-Pass-1");
        ownerSecondSession = client.signIn(owner, "Owner-Pass-1", "terminal-2");
        for (std::string* session : {&receiverSession, &otherReceiverSession}) {
            const std::string receiver = "headreceiver" + std::to_string(session == &receiverSession) + suffix + "@example.test";
            // Offered to the receiver's phone, which accepts it.
            char phone[16];
            std::snprintf(phone, sizeof phone, "135%d%03d%04d", int(session == &receiverSession), made % 1000,
                          int(getpid() % 10000));
            cloud.setPhoneAccount(receiver, "Receiver-Pass-1", phone);
            const CloudReply shared = client.call(
                "POST", "/v1/udms/device/share/add",
                {{"deviceSn", camera}, {"account", phone}, {"permission", kReceiverRights}}, ownerSession);
            EXPECT_EQ(shared.code(), 1000) << shared.body;
            *session = client.signIn(receiver, "Receiver-Pass-1");
            EXPECT_EQ(client
                          .call("POST", "/v1/udms/device/share/updateShareStatus",
                                {{"shareNumber", shared.data()["shareNumber"]}, {"shareStatus", "ACCEPT"}}, *session)
                          .code(),
                      1000);
        }
    }
    json channel(const json& extra = json::object()) const {
        json body = {{"deviceSn", camera}, {"channelId", 0}};
        body.update(extra);
        return body;
    }
    CloudReply post(const std::string& session, const std::string& path, const json& body) {
        return client.call("POST", path, body, session);
    }
    // A token for the session, or the code that refused it.
    std::string take(const std::string& session, long long* code = nullptr) {
        const CloudReply reply = post(session, "/v1/udms/ptz/get_control_token", channel());
        if (code) *code = reply.code();
        return reply.code() == 1000 ? reply.data()["controlToken"].get<std::string>() : std::string();
    }
    long long takeCode(const std::string& session) {
        long long code = 0;
        take(session, &code);
        return code;
    }
    long long move(const std::string& session, const std::string& token) {
        return post(session, "/v1/udms/ptz/control_move_start",
                    channel({{"controlToken", token}, {"panLeft", 4}, {"tiltUp", 0}, {"zoomIn", 0}}))
            .code();
    }
    long long release(const std::string& session, const json& named = json()) {
        return post(session, "/v1/udms/ptz/release_control_token",
                    named.is_null() ? channel() : channel({{"controlToken", named}}))
            .code();
    }

    CloudClient client;
    std::string camera, ownerSession, ownerSecondSession, receiverSession, otherReceiverSession;
};

class LocalCloudPtzControlTest : public SharedCloudTest {
protected:
    SharedHead& head(const std::string& protocol = "PUBLICCLOUD") {
        _head = std::make_unique<SharedHead>(cloud(), protocol);
        return *_head;
    }

private:
    std::unique_ptr<SharedHead> _head;
};

}  // namespace

// While the owner holds the token a receiver neither takes it nor releases it nor steers past it, so the
// owner's moves all go through; the owner takes it back from a receiver, and a hold left unused lapses.
TEST_F(LocalCloudPtzControlTest, TheOwnersHoldKeepsTheHeadFromAReceiver) {
    SharedHead& shared = head();
    const std::string ownerToken = shared.take(shared.ownerSession);
    ASSERT_FALSE(ownerToken.empty());
    int moved = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(shared.takeCode(shared.receiverSession), 3040) << "try " << i;
        EXPECT_EQ(shared.release(shared.receiverSession), 3013);
        EXPECT_EQ(shared.release(shared.receiverSession, "a-guess-" + std::to_string(i)), 3013);
        const CloudReply around = shared.post(
            shared.receiverSession, "/v1/udms/trans_cmd",
            shared.channel({{"data", R"({"method":"ptz_move_start","param":{"channelid":0,"panLeft":-4,"tiltUp":0}})"}}));
        EXPECT_EQ(around.code(), 3040);
        if (shared.move(shared.ownerSession, ownerToken) == 1000) ++moved;
    }
    EXPECT_EQ(moved, 10) << "the owner's moves while a receiver tried to take the head";

    // Released, the head is the receiver's until the owner takes it back; then the receiver's token is void.
    ASSERT_EQ(shared.release(shared.ownerSession), 1000);
    const std::string receiverToken = shared.take(shared.receiverSession);
    ASSERT_FALSE(receiverToken.empty());
    EXPECT_EQ(shared.move(shared.ownerSession, ownerToken), 3013);
    EXPECT_EQ(shared.takeCode(shared.otherReceiverSession), 3040) << "a receiver's hold counts against the others";
    EXPECT_EQ(shared.move(shared.receiverSession, receiverToken), 1000);
    const std::string again = shared.take(shared.ownerSession);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(shared.move(shared.receiverSession, receiverToken), 3013);
    EXPECT_EQ(shared.takeCode(shared.receiverSession), 3040);
    EXPECT_EQ(shared.move(shared.ownerSession, again), 1000);

    // A hold unused for its time lets the others take the head; its token then moves nothing.
    cloud().setDeviceSetting(shared.camera, 0, "ptzTokenHold", PlistValue(0LL));
    const std::string taken = shared.take(shared.receiverSession);
    EXPECT_FALSE(taken.empty());
    EXPECT_EQ(shared.move(shared.ownerSession, again), 3013);
    cloud().setDeviceSetting(shared.camera, 0, "ptzTokenHold", PlistValue(60LL));
    EXPECT_EQ(shared.move(shared.receiverSession, taken), 1000);
    EXPECT_EQ(shared.takeCode(shared.otherReceiverSession), 3040);
}

// A release names its token: in "controlToken", or as the application sends it (the channel alone) as the one
// its own session took. Another session of the same account names it or releases nothing.
TEST_F(LocalCloudPtzControlTest, AReleaseNamesTheTokenItReleases) {
    SharedHead& shared = head();
    const std::string first = shared.take(shared.ownerSession);
    ASSERT_FALSE(first.empty());
    struct Case {
        const char* what;
        json named;
        long long code;
    };
    for (const Case& item : {Case{"the channel alone", json(), 3013}, Case{"an empty text", "", 3013},
                             Case{"a number", 12, 3013}, Case{"a guess", "not-the-token", 3013},
                             Case{"an overlong text", std::string(300, 'x'), 3013}}) {
        EXPECT_EQ(shared.release(shared.ownerSecondSession, item.named), item.code) << item.what;
        EXPECT_EQ(shared.move(shared.ownerSession, first), 1000) << "still held after " << item.what;
    }
    EXPECT_EQ(shared.release(shared.ownerSecondSession, first), 1000);
    EXPECT_EQ(shared.move(shared.ownerSession, first), 3013);
    EXPECT_EQ(shared.release(shared.ownerSecondSession, first), 3013) << "a released token names nothing";

    const std::string second = shared.take(shared.ownerSession);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(shared.release(shared.ownerSession), 1000) << "the session's own token";
    EXPECT_EQ(shared.move(shared.ownerSession, second), 3013);
    EXPECT_EQ(shared.release(shared.ownerSession), 1000) << "nothing held";
    EXPECT_EQ(shared.release(shared.receiverSession), 1000) << "nothing held";
}

// On each way a command reaches the head a receiver asks it and steers it (moves, focus, presets called up,
// tours run) but changes nothing it keeps; the owner changes them on the same way.
TEST_F(LocalCloudPtzControlTest, AReceiverSteersButChangesNothingTheHeadKeeps) {
    struct Command {
        const char* method;
        json param;
        bool receiverMay;
    };
    const json everyTask = json::array({{{"taskid", 0}, {"bEnable", false}, {"begin_hour", 1}, {"begin_min", 0},
                                          {"end_hour", 2}, {"end_min", 0}, {"list_id", 1}}});
    const std::vector<Command> commands = {
        {"ptz_move_start", {{"panLeft", 4}, {"tiltUp", 0}, {"zoomIn", 0}}, true},
        {"ptz_move_stop", json::object(), true},
        {"ptz_fi_start", {{"focusFar", 4}, {"irisOpen", 0}}, true},
        {"ptz_fi_stop", json::object(), true},
        {"ptz_auto", {{"speed", 4}}, true},
        {"ptz_presets_get", json::object(), true},
        {"ptz_time_task_get", {{"taskid", -1}}, true},
        {"ptz_preset_locate", {{"presetno", 2}, {"movespeed", 254}}, true},
        {"ptz_patrol_locate", {{"patrolid", 0}, {"speed", 2}}, true},
        {"ptz_patrol_stop", {{"patrolid", 0}}, true},
        {"ptz_trail_action", {{"trailid", 0}, {"bstart", false}}, true},
        {"ptz_preset_set", {{"presetno", 9}, {"name", "Taken"}}, false},
        {"ptz_preset_delete", {{"presetno", 1}}, false},
        {"ptz_patrol_add_node", {{"patrolid", 1}, {"presetno", 1}, {"staySeconds", 5}}, false},
        {"ptz_patrol_del_node", {{"patrolid", 0}, {"presetindex", 0}}, false},
        {"ptz_patrol_set_speed", {{"patrolid", 0}, {"speed", 9}}, false},
        {"ptz_trail_rec", {{"trailid", 2}, {"bstart", true}}, false},
        {"ptz_guard_set", {{"preset", 2}, {"stayseconds", 30}}, false},
        {"ptz_guard_action", {{"bstart", false}}, false},
        {"ptz_time_task_set", {{"task", everyTask}}, false},
        {"ptz_trace_set_param", {{"enable", true}}, false},
        {"ptz_reset_everything", json::object(), false},
    };
    enum class Way { SendPtzCmd, TransCmd, Relay };
    for (const Way way : {Way::SendPtzCmd, Way::TransCmd, Way::Relay}) {
        SCOPED_TRACE(way == Way::SendPtzCmd ? "send_ptz_cmd" : way == Way::TransCmd ? "trans_cmd" : "relay");
        SharedHead& shared = head(way == Way::Relay ? "ROROZEDA2" : "PUBLICCLOUD");
        std::string relayLogin;
        if (way == Way::Relay) {
            const CloudReply live = shared.post(shared.receiverSession, "/v1/udms/device/media/get_realtime_url",
                                                {{"deviceChannels", json::array({shared.channel()})}});
            ASSERT_EQ(live.code(), 1000) << live.body;
            relayLogin = live.data()[0]["password"].get<std::string>();
            ASSERT_NE(relayLogin, kHeadPassword);
        }
        // On "send_ptz_cmd" the receiver takes the token once; the owner takes it for each command and lets go.
        std::string token;
        // The service's code, or the device's errorcode in a code-1000 reply; the answer's "result" beside.
        const auto send = [&](bool receiver, const std::string& method, json param, json* result = nullptr) {
            param["channelid"] = 0;
            const std::string text = json{{"method", method}, {"param", param}}.dump();
            const std::string session = receiver ? shared.receiverSession : shared.ownerSession;
            CloudReply reply;
            if (way == Way::Relay)
                reply = shared.client.call("POST", "/relay",
                                           {{"sn", shared.camera}, {"user", "admin"}, {"password", receiver ? relayLogin : kHeadPassword},
                                            {"protocol", "ROROZEDA2"}, {"data", text}});
            else if (way == Way::TransCmd)
                reply = shared.post(session, "/v1/udms/trans_cmd", shared.channel({{"data", text}}));
            else if (receiver) {
                if (token.empty()) token = shared.take(session);
                reply = shared.post(session, "/v1/udms/send_ptz_cmd", shared.channel({{"controlToken", token}, {"data", text}}));
            } else {
                reply = shared.post(session, "/v1/udms/send_ptz_cmd",
                                    shared.channel({{"controlToken", shared.take(session)}, {"data", text}}));
                EXPECT_EQ(shared.release(session), 1000);
            }
            if (reply.code() != 1000 || !reply.data().is_string()) return reply.code();
            const json answer = json::parse(reply.data().get<std::string>(), nullptr, false);
            if (result && answer.is_object()) *result = answer.value("result", json());
            return answer.is_object() ? answer["error"].value("errorcode", -1LL) : -1LL;
        };
        // What the head keeps, as the owner reads it; whether a tour runs is not kept.
        const auto kept = [&] {
            json presets, patrols, trails, guard, tasks, trace;
            send(false, "ptz_presets_get", json::object(), &presets);
            send(false, "ptz_patrols_get", {{"patrolid", -1}}, &patrols);
            send(false, "ptz_trail_get", {{"trailid", -1}}, &trails);
            send(false, "ptz_guard_get", json::object(), &guard);
            send(false, "ptz_time_task_get", {{"taskid", -1}}, &tasks);
            send(false, "ptz_trace_get_param", json::object(), &trace);
            for (auto& patrol : patrols["patrolsList"]) patrol.erase("bStart");
            for (auto& trail : trails["trailList"]) trail.erase("bStart");
            return json{presets, patrols, trails, guard, tasks, trace};
        };
        const json before = kept();
        ASSERT_FALSE(before[0]["presetsList"].empty());
        for (const Command& command : commands) {
            SCOPED_TRACE(command.method);
            EXPECT_EQ(send(true, command.method, command.param), command.receiverMay ? 0 : 3007);
        }
        EXPECT_EQ(kept(), before);
        EXPECT_EQ(send(false, "ptz_preset_delete", {{"presetno", 1}}), 0);
        EXPECT_EQ(send(false, "ptz_trace_set_param", {{"enable", true}}), 0);
        EXPECT_NE(kept(), before);
    }
}
