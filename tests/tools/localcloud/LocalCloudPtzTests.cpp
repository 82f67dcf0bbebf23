// The pan-tilt heads of the simulated devices through both ways a command reaches them (the relay, the device
// service's "send_ptz_cmd" with its control token): the state they leave the factory with, in the types the
// application reads, changes read back, refusals of what a head cannot take, and the faults a test scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Two heads, one for each route, so a change made over the relay does not show on the head steered
// through the service.
const std::string kCloudHead = "PTZCLOUD0001";
const std::string kRelayHead = "PTZRELAY0001";
const std::string kPtzPassword = "Head-Pass-7";
const char* const kSendCommand = "/v1/udms/send_ptz_cmd";

// The parameter picks the route: true is the relay, false the service's command call. One cloud
// serves the whole suite, so a head's state carries over from test to test. Client, session and
// control token are made anew for each test.
class LocalCloudPtzTest : public testing::TestWithParam<bool> {
protected:
    // The same description is added twice. The second head keeps the first one's password and
    // account, as only serial and access protocol are changed in between.
    static void SetUpTestSuite() {
        cloud = new NimbravaTest::LocalCloud();
        SimulatedDevice head;
        head.serial = kCloudHead;
        head.password = kPtzPassword;
        head.accessProtocol = "PUBLICCLOUD";
        head.account = cloud->demoAccount();
        cloud->addDevice(head);
        head.serial = kRelayHead;
        head.accessProtocol = "ROROZEDA2";
        cloud->addDevice(head);
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // A failed assertion here makes the test framework skip the test's body, so tests can rely on
    // a session being there.
    void SetUp() override {
        session = client.signIn(cloud->demoAccount(), cloud->demoPassword());
        ASSERT_FALSE(session.empty());
    }
    bool relayed() const { return GetParam(); }
    const std::string& serial() const { return relayed() ? kRelayHead : kCloudHead; }
    // Gives an empty string when the service does not answer 1000. Callers fetch a token whenever
    // theirs is empty, so a failed attempt is made again on the next command. This always asks for
    // the cloud head, as the relay route uses no token.
    std::string controlToken() {
        const CloudReply reply =
            client.call("POST", "/v1/udms/ptz/get_control_token", {{"deviceSn", kCloudHead}, {"channelId", 0}}, session);
        return reply.code() == 1000 ? reply.data()["controlToken"].get<std::string>() : std::string();
    }
    // The service's reply to one command on this test's route.
    CloudReply send(const std::string& method, json param) {
        // The parameters are taken by value, so adding the channel leaves the caller's object
        // alone. The key is "channelid" inside a device command but "channelId" in the service's
        // own bodies.
        param["channelid"] = 0;
        const json command = {{"method", method}, {"param", param}};
        // The relay is given the device's own user and password rather than the session. On both
        // routes the command travels as text inside "data": indented here, compact on the
        // service's route.
        if (relayed())
            return client.call("POST", "/relay", {{"sn", kRelayHead}, {"user", "admin"}, {"password", kPtzPassword},
                                                  {"protocol", "ROROZEDA2"}, {"data", command.dump(2)}});
        // The token is fetched on the first command that needs one and then kept for the rest of
        // the test.
        if (token.empty()) token = controlToken();
        return client.call("POST", kSendCommand,
                           {{"deviceSn", kCloudHead}, {"channelId", 0}, {"controlToken", token}, {"data", command.dump()}},
                           session);
    }
    // The device's answer, read from the reply's "data" text.
    json ask(const std::string& method, const json& param = json::object()) {
        // The code checked here belongs to the carrier, the relay or the service. A head that
        // refuses a command still comes back under 1000, with its own errorcode inside the text.
        const CloudReply reply = send(method, param);
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        // A failed call or an answer that is not text gives a null value. Text that does not parse
        // gives a discarded value instead of an exception. Neither is an object, which errorcode()
        // relies on.
        if (reply.code() != 1000 || !reply.data().is_string()) return json();
        return json::parse(reply.data().get<std::string>(), nullptr, false);
    }
    // One move start of the head the way this test's route steers it: "ptz_move_start" over the relay, the
    // service's move path with the control token for the cloud head.
    bool move(long long panLeft, long long tiltUp, long long zoomIn = 0) {
        // Positive values mean left, up and zoom in, so move(1, 0) is a step left and move(0, -1)
        // a step down.
        const json motion = {{"panLeft", panLeft}, {"tiltUp", tiltUp}, {"zoomIn", zoomIn}};
        if (relayed()) return errorcode("ptz_move_start", motion) == 0;
        if (token.empty()) token = controlToken();
        json body = {{"deviceSn", kCloudHead}, {"channelId", 0}, {"controlToken", token}};
        // Adds the three motion values beside the device, channel and token, as the move path
        // takes them in the body itself and not as command text.
        body.update(motion);
        return client.call("POST", "/v1/udms/ptz/control_move_start", body, session).code() == 1000;
    }
    // The head's own code: 0 for a command it took. An answer that is no object gives -1, so a
    // broken reply cannot pass for success or for one of the refusals the tests expect.
    long long errorcode(const std::string& method, const json& param = json::object()) {
        const json answer = ask(method, param);
        return answer.is_object() ? answer["error"]["errorcode"].get<long long>() : -1;
    }
    // For commands that must succeed. An answer that carries no "result" gives a null value.
    json result(const std::string& method, const json& param = json::object()) {
        const json answer = ask(method, param);
        EXPECT_EQ(answer["error"]["errorcode"], 0) << method << " " << answer.dump();
        return answer.value("result", json());
    }

    static NimbravaTest::LocalCloud* cloud;
    // Bound when the fixture object is made for a test. That happens after SetUpTestSuite, so the
    // pointer is already set.
    CloudClient client{*cloud};
    std::string session, token;
};

// Null until SetUpTestSuite makes the cloud and again after TearDownTestSuite, so nothing may use
// it at static initialisation.
NimbravaTest::LocalCloud* LocalCloudPtzTest::cloud = nullptr;

// Both heads start alike and are changed by the tests in turn, so each test puts back what it changed.
TEST_P(LocalCloudPtzTest, EveryQueryAnswersTheHeadsStateInTheTypesTheApplicationReads) {
    EXPECT_TRUE(result("ptz_ability_get")["max_preset"].is_number_integer());
    const json presets = result("ptz_presets_get")["presetsList"];
    ASSERT_TRUE(presets.is_array());
    // Other tests call up presets 1, 2 and 3 without making them first.
    ASSERT_GE(presets.size(), 3u);
    for (const auto& preset : presets) {
        EXPECT_TRUE(preset["presetno"].is_number_integer());
        EXPECT_TRUE(preset["name"].is_string());
    }
    // An id of -1 asks for all entries; the trail and task queries below take it the same way. A
    // real id gives a list with that one entry.
    const json patrols = result("ptz_patrols_get", {{"patrolid", -1}})["patrolsList"];
    ASSERT_EQ(patrols.size(), 2u);
    for (const auto& patrol : patrols) {
        EXPECT_TRUE(patrol["patrolid"].is_number_integer());
        EXPECT_TRUE(patrol["bStart"].is_boolean());
        EXPECT_TRUE(patrol["speed"].is_number_integer());
        ASSERT_TRUE(patrol["preset"].is_array());
        ASSERT_FALSE(patrol["preset"].empty());
        for (const auto& node : patrol["preset"]) {
            EXPECT_TRUE(node["presetno"].is_number_integer());
            EXPECT_TRUE(node["name"].is_string());
            EXPECT_TRUE(node["staySeconds"].is_number_integer());
        }
    }
    const json trails = result("ptz_trail_get", {{"trailid", -1}})["trailList"];
    ASSERT_FALSE(trails.empty());
    EXPECT_TRUE(trails[0]["bStart"].is_boolean());
    EXPECT_GT(trails[0]["node_cnt"].get<long long>(), 0) << "a recorded trail";
    const json guard = result("ptz_guard_get");
    EXPECT_TRUE(guard["preset"].is_number_integer());
    EXPECT_TRUE(guard["stayseconds"].is_number_integer());
    EXPECT_TRUE(guard["bstart"].is_boolean());
    const json tasks = result("ptz_time_task_get", {{"taskid", -1}})["task"];
    ASSERT_FALSE(tasks.empty());
    for (const auto& task : tasks) {
        EXPECT_TRUE(task["bEnable"].is_boolean());
        for (const char* key : {"taskid", "begin_hour", "begin_min", "end_hour", "end_min", "list_id"})
            EXPECT_TRUE(task[key].is_number_integer()) << key;
    }
    const json kinds = result("ptz_time_task_list_get")["list"];
    ASSERT_FALSE(kinds.empty());
    EXPECT_TRUE(kinds[0]["id"].is_number_integer());
    EXPECT_TRUE(kinds[0]["name"].is_string());
    // Moves and the other commands without a result are taken as before.
    for (const char* method : {"ptz_move_start", "ptz_move_stop"}) EXPECT_EQ(errorcode(method), 0) << method;
}

TEST_P(LocalCloudPtzTest, ChangesAreKeptAndReadBack) {
    // Asks the head again on every call, so each check sees what the head holds now and not what
    // the test sent.
    const auto presetNames = [&] {
        std::map<long long, std::string> names;
        const json presets = result("ptz_presets_get")["presetsList"];
        for (const auto& preset : presets) names[preset["presetno"].get<long long>()] = preset["name"].get<std::string>();
        return names;
    };
    ASSERT_EQ(errorcode("ptz_preset_set", {{"presetno", 9}, {"name", "Porch"}}), 0);
    // The index operator adds an empty name for a number that is not there, so a lost preset fails
    // the comparison instead of crashing.
    EXPECT_EQ(presetNames()[9], "Porch");
    // Preset 9 has to exist by now: a node that names a preset the head does not hold is refused.
    ASSERT_EQ(errorcode("ptz_patrol_add_node", {{"patrolid", 1}, {"presetno", 9}, {"staySeconds", 40}}), 0);
    ASSERT_EQ(errorcode("ptz_patrol_set_speed", {{"patrolid", 1}, {"speed", 5}}), 0);
    json patrol = result("ptz_patrols_get", {{"patrolid", 1}})["patrolsList"][0];
    EXPECT_EQ(patrol["speed"], 5);
    // The new node is appended at the end. The command gave only number and stay, so the name was
    // filled in from the head's preset.
    EXPECT_EQ(patrol["preset"].back(), (json{{"presetno", 9}, {"name", "Porch"}, {"staySeconds", 40}}));
    const size_t nodes = patrol["preset"].size();
    // The index counts from 0, so the last of the nodes is at nodes - 1. With 4 nodes, index 3
    // goes and 3 remain. This takes out the node added above before its preset is deleted.
    ASSERT_EQ(errorcode("ptz_patrol_del_node", {{"patrolid", 1}, {"presetindex", nodes - 1}}), 0);
    EXPECT_EQ(result("ptz_patrols_get", {{"patrolid", 1}})["patrolsList"][0]["preset"].size(), nodes - 1);
    // Locating a patrol starts it, which its bStart shows. The stop clears the flag again for the
    // tests that follow.
    ASSERT_EQ(errorcode("ptz_patrol_locate", {{"patrolid", 0}, {"speed", 3}}), 0);
    EXPECT_EQ(result("ptz_patrols_get", {{"patrolid", 0}})["patrolsList"][0]["bStart"], true);
    ASSERT_EQ(errorcode("ptz_patrol_stop", {{"patrolid", 0}}), 0);
    EXPECT_EQ(result("ptz_patrols_get", {{"patrolid", 0}})["patrolsList"][0]["bStart"], false);
    ASSERT_EQ(errorcode("ptz_preset_delete", {{"presetno", 9}}), 0);
    EXPECT_FALSE(presetNames().count(9));

    // Kept to put the guard back at the end of this block.
    const json guard = result("ptz_guard_get");
    ASSERT_EQ(errorcode("ptz_guard_set", {{"preset", 2}, {"stayseconds", 120}}), 0);
    ASSERT_EQ(errorcode("ptz_guard_action", {{"bstart", false}}), 0);
    // Comparing the whole object shows that the action changed the flag alone and left preset and
    // stay as they were set just before.
    EXPECT_EQ(result("ptz_guard_get"), (json{{"preset", 2}, {"stayseconds", 120}, {"bstart", false}}));
    ASSERT_EQ(errorcode("ptz_guard_set", {{"preset", guard["preset"]}, {"stayseconds", guard["stayseconds"]}}), 0);
    ASSERT_EQ(errorcode("ptz_guard_action", {{"bstart", guard["bstart"]}}), 0);

    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", true}}), 0);
    // One move between start and stop gives the single node counted below. Without it the trail
    // would be empty, and an empty trail is refused when it is told to run.
    ASSERT_TRUE(move(1, 0));
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", false}}), 0);
    ASSERT_EQ(errorcode("ptz_trail_action", {{"trailid", 2}, {"bstart", true}}), 0);
    const json trail = result("ptz_trail_get", {{"trailid", 2}})["trailList"][0];
    EXPECT_EQ(trail["node_cnt"].get<long long>(), 1);
    EXPECT_EQ(trail["bStart"], true);
    ASSERT_EQ(errorcode("ptz_trail_action", {{"trailid", 2}, {"bstart", false}}), 0);

    json tasks = result("ptz_time_task_get", {{"taskid", -1}})["task"];
    const json before = tasks;
    // The whole list is edited and sent back, since setting takes all tasks at once. The kind must
    // be one the head lists, so it is read from there instead of being written as a fixed number.
    tasks[2]["bEnable"] = true;
    tasks[2]["begin_hour"] = 1;
    tasks[2]["end_min"] = 30;
    tasks[2]["list_id"] = result("ptz_time_task_list_get")["list"][0]["id"];
    ASSERT_EQ(errorcode("ptz_time_task_set", {{"task", tasks}}), 0);
    EXPECT_EQ(result("ptz_time_task_get", {{"taskid", -1}})["task"], tasks);
    ASSERT_EQ(errorcode("ptz_time_task_set", {{"task", before}}), 0);
}

// A preset keeps where the head pointed when it was set (a factory preset where it was made); calling one up
// turns the head there, which the channel's picture shows. Where a preset points is the head's own: the list
// names number and name only.
TEST_P(LocalCloudPtzTest, APresetKeepsWhereTheHeadPointsAndCallingItUpTurnsTheHeadThere) {
    // Reads the position from the device's stored settings and not through a command, so the check
    // does not rest on the replies under test. The values are kept as text.
    const auto head = [&] {
        return std::pair{cloud->deviceSetting(serial(), 0, "ptz_pan").stringValue(),
                         cloud->deviceSetting(serial(), 0, "ptz_tilt").stringValue()};
    };
    // Earlier tests leave the head where their last move took it, so it is first brought to a
    // known place.
    ASSERT_EQ(errorcode("ptz_preset_locate", {{"presetno", 1}, {"movespeed", 254}}), 0);
    EXPECT_EQ(head(), (std::pair<std::string, std::string>{"0", "0"})) << "Gate is at home";
    // From home at 0, 0: two steps left make pan 2 and one step down makes tilt -1. That is the
    // position preset 9 keeps.
    ASSERT_TRUE(move(1, 0));
    ASSERT_TRUE(move(1, 0));
    ASSERT_TRUE(move(0, -1));
    ASSERT_EQ(errorcode("ptz_preset_set", {{"presetno", 9}, {"name", "Porch"}}), 0);
    // The head is turned away first. Otherwise calling up preset 9 would pass even if it did
    // nothing.
    ASSERT_EQ(errorcode("ptz_preset_locate", {{"presetno", 2}, {"movespeed", 254}}), 0);
    EXPECT_EQ(head(), (std::pair<std::string, std::string>{"-6", "0"})) << "Driveway, as it left the factory";
    ASSERT_EQ(errorcode("ptz_preset_locate", {{"presetno", 9}, {"movespeed", 254}}), 0);
    EXPECT_EQ(head(), (std::pair<std::string, std::string>{"2", "-1"})) << "where Porch was set";
    // Set again elsewhere, the preset follows.
    ASSERT_TRUE(move(-1, 0));
    // One step right has taken pan from 2 to 1 with tilt still at -1. Setting a number already
    // held replaces its position.
    ASSERT_EQ(errorcode("ptz_preset_set", {{"presetno", 9}, {"name", "Porch"}}), 0);
    // Turned away again before the check. These calls leave out movespeed, which a head accepts.
    ASSERT_EQ(errorcode("ptz_preset_locate", {{"presetno", 3}}), 0);
    ASSERT_EQ(errorcode("ptz_preset_locate", {{"presetno", 9}}), 0);
    EXPECT_EQ(head(), (std::pair<std::string, std::string>{"1", "-1"}));
    const json presets = result("ptz_presets_get")["presetsList"];
    ASSERT_FALSE(presets.empty());
    for (const auto& preset : presets) EXPECT_EQ(preset.size(), 2u) << preset.dump();
    // A preset it does not hold moves nothing.
    EXPECT_EQ(errorcode("ptz_preset_locate", {{"presetno", 77}}), 32602);
    EXPECT_EQ(head(), (std::pair<std::string, std::string>{"1", "-1"}));
    ASSERT_EQ(errorcode("ptz_preset_delete", {{"presetno", 9}}), 0);
    // Leaves the head at home, as deleting a preset does not turn it.
    ASSERT_EQ(errorcode("ptz_preset_locate", {{"presetno", 1}}), 0);
}

// The timed tasks' kinds name the patrols and trails they run as the application titles those: the patrols and
// trails are numbered from 0 and shown from 1.
TEST_P(LocalCloudPtzTest, TaskKindsNameTheToursAsTheirListsShowThem) {
    const json patrols = result("ptz_patrols_get", {{"patrolid", -1}})["patrolsList"];
    const json trails = result("ptz_trail_get", {{"trailid", -1}})["trailList"];
    // The names below are only right if numbering starts at 0: patrol 0 is then "Cruise line-1"
    // and trail 0 is "Trail-1".
    ASSERT_EQ(patrols[0]["patrolid"], 0);
    ASSERT_EQ(trails[0]["trailid"], 0);
    const json listed = result("ptz_time_task_list_get")["list"];
    std::vector<std::string> kinds;
    for (const auto& kind : listed) kinds.push_back(kind["name"]);
    // Comparing the whole vector also fixes the order and shows that nothing else is listed.
    EXPECT_EQ(kinds, (std::vector<std::string>{"Cruise line-1", "Cruise line-2", "Trail-1", "Auto scan"}));
}

// A trail that records keeps the pan and tilt moves started meanwhile, however they reached the head, as its
// nodes; what the head did before the start or after the stop is not part of it.
TEST_P(LocalCloudPtzTest, ARecordedTrailKeepsTheMovesStartedMeanwhile) {
    // Gives the count by value, so it is copied out before the temporary reply it was read from is
    // gone.
    const auto nodes = [&](int trail) { return result("ptz_trail_get", {{"trailid", trail}})["trailList"][0]["node_cnt"]; };
    // Made before the recording starts, so it must not be counted.
    ASSERT_TRUE(move(1, 0));
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", true}}), 0);
    // Trail 2 may hold a node from another test. Starting a recording empties it at once, not only
    // when the recording stops.
    EXPECT_EQ(nodes(2), 0) << "recorded anew";
    ASSERT_TRUE(move(1, 0));
    ASSERT_TRUE(move(0, -1));
    ASSERT_TRUE(move(0, 0, 1)) << "zoom alone is no node";
    // On the service's route this goes through the command call while move() uses the move path,
    // so both ways into the head are recorded. Over the relay they are the same.
    ASSERT_EQ(errorcode("ptz_move_start", {{"panLeft", -1}, {"tiltUp", 1}}), 0) << "a move sent as a command";
    ASSERT_EQ(errorcode("ptz_move_stop", json::object()), 0);
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", false}}), 0);
    // The left step, the down step and the diagonal command make 3. The zoom and the stop add
    // nothing.
    EXPECT_EQ(nodes(2), 3);
    ASSERT_TRUE(move(-1, 0));
    // A stop with no recording running is still answered with 0. The move just made is not added,
    // and the nodes are not lost.
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", false}}), 0) << "a second stop";
    EXPECT_EQ(nodes(2), 3);
    ASSERT_EQ(errorcode("ptz_trail_action", {{"trailid", 2}, {"bstart", true}}), 0);
    ASSERT_EQ(errorcode("ptz_trail_action", {{"trailid", 2}, {"bstart", false}}), 0);

    // The head records one trail at a time: a second start ends the first without keeping its moves.
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 3}, {"bstart", true}}), 0);
    // Belongs to trail 3, whose recording is cut off by the next start, so it is dropped. The move
    // after that start goes to trail 2. A diagonal move is one node, not one for each axis.
    ASSERT_TRUE(move(1, 1));
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", true}}), 0);
    ASSERT_TRUE(move(1, 1));
    // Trail 3 is no longer recording, yet its stop is accepted and trail 2 still ends up with its
    // one move.
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 3}, {"bstart", false}}), 0);
    ASSERT_EQ(errorcode("ptz_trail_rec", {{"trailid", 2}, {"bstart", false}}), 0);
    EXPECT_EQ(nodes(3), 0);
    EXPECT_EQ(nodes(2), 1);
    EXPECT_EQ(errorcode("ptz_trail_action", {{"trailid", 3}, {"bstart", true}}), 32602) << "nothing to run";
}

TEST_P(LocalCloudPtzTest, ParametersAHeadCannotTakeAreRefusedWithInvalidParams) {
    json tasks = result("ptz_time_task_get", {{"taskid", -1}})["task"];
    // Changes one field of the first task in an otherwise valid list, so a refusal can only come
    // from that field.
    const auto withTask = [&](const char* key, json value) {
        json changed = tasks;
        changed[0][key] = std::move(value);
        return json{{"task", changed}};
    };
    // Two entries with the same taskid, to show that a list naming a task twice is refused.
    json twice = tasks;
    twice[1] = twice[0];
    struct Case {
        const char* method;
        json param;
    };
    // Each entry is wrong in one way: a number out of range or of the wrong type, a missing or
    // overlong name, a preset or tour the head does not hold, or a flag that is not a boolean.
    // Presets 77 and patrol 9 must stay unused by the other tests.
    const Case cases[] = {
        {"ptz_preset_set", {{"presetno", 0}, {"name", "Zero"}}},
        {"ptz_preset_set", {{"presetno", 4}}},
        {"ptz_preset_set", {{"presetno", "4"}, {"name", "Four"}}},
        {"ptz_preset_set", {{"presetno", 4}, {"name", std::string(65, 'n')}}},
        {"ptz_preset_delete", {{"presetno", 77}}},
        {"ptz_preset_locate", {{"presetno", 77}, {"movespeed", 254}}},
        {"ptz_patrols_get", {{"patrolid", 9}}},
        {"ptz_patrol_locate", {{"patrolid", 9}, {"speed", 1}}},
        {"ptz_patrol_set_speed", {{"patrolid", 1}, {"speed", -1}}},
        {"ptz_patrol_add_node", {{"patrolid", 1}, {"presetno", 77}, {"staySeconds", 10}}},
        {"ptz_patrol_add_node", {{"patrolid", 1}, {"presetno", 1}, {"staySeconds", 0}}},
        {"ptz_patrol_del_node", {{"patrolid", 1}, {"presetindex", 99}}},
        {"ptz_trail_action", {{"trailid", 1}, {"bstart", "yes"}}},
        {"ptz_guard_set", {{"preset", 77}, {"stayseconds", 60}}},
        {"ptz_guard_action", json::object()},
        {"ptz_time_task_set", {{"task", json::array()}}},
        {"ptz_time_task_set", {{"task", twice}}},
        {"ptz_time_task_set", withTask("begin_hour", 25)},
        {"ptz_time_task_set", withTask("end_min", 70)},
        {"ptz_time_task_set", withTask("list_id", 999)},
        {"ptz_time_task_set", withTask("taskid", 99)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.method) + " " + item.param.dump());
        // errorcode() also expects the carrier to answer 1000, so this shows that the head refused
        // the parameters and not the service or relay.
        EXPECT_EQ(errorcode(item.method, item.param), 32602);
    }
    EXPECT_EQ(result("ptz_time_task_get", {{"taskid", -1}})["task"], tasks) << "nothing was changed";
}

TEST_P(LocalCloudPtzTest, ScriptedFaultsReachTheReply) {
    // With a method named, only that command gets the scripted code. The faults set further down
    // name none and so meet whichever command is sent next.
    cloud->setDeviceSetting(serial(), 0, "ptz_fault",
                            PlistValue::dictionary({{"method", "ptz_presets_get"}, {"errorcode", 7LL}}));
    EXPECT_EQ(errorcode("ptz_presets_get"), 7);
    EXPECT_EQ(errorcode("ptz_guard_get"), 0) << "only the named method";
    cloud->setDeviceSetting(serial(), 0, "ptz_fault", PlistValue::dictionary({{"data", "{not json"}}));
    // Uses send() and not ask(), because the raw reply is what matters: code 1000 with text that
    // is no JSON.
    CloudReply reply = send("ptz_guard_get", json::object());
    EXPECT_EQ(reply.code(), 1000);
    EXPECT_EQ(reply.data(), "{not json");
    // Replaces the previous fault. Here "data" is a number, so a reader that expects text meets
    // another type.
    cloud->setDeviceSetting(serial(), 0, "ptz_fault", PlistValue::dictionary({{"data", 5LL}}));
    EXPECT_EQ(send("ptz_trail_get", json::object()).data(), 5);
    // A null value takes the fault away. The cloud is shared, so a fault left in place would break
    // the tests that follow on this head.
    cloud->setDeviceSetting(serial(), 0, "ptz_fault", PlistValue());
    EXPECT_EQ(errorcode("ptz_presets_get"), 0);
}

// Runs every test of the fixture once for each route and ends its name in "SendPtzCmd" or "Relay",
// so a failure shows which route it came by.
INSTANTIATE_TEST_SUITE_P(BothRoutes, LocalCloudPtzTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Relay" : "SendPtzCmd"; });

// The control token: a missing, foreign or released one is 3013 on every path that takes it; it does not expire.
TEST(LocalCloudPtzTokenTest, OnlyTheChannelsCurrentTokenIsTaken) {
    // A cloud of its own, so releasing the token cannot disturb other tests. The camera used here
    // is there without being added.
    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    const std::string session = client.signIn(cloud.demoAccount(), cloud.demoPassword());
    ASSERT_FALSE(session.empty());
    const std::string camera = "NBV300000003";
    const json channel = {{"deviceSn", camera}, {"channelId", 0}};
    const CloudReply taken = client.call("POST", "/v1/udms/ptz/get_control_token", channel, session);
    ASSERT_EQ(taken.code(), 1000);
    const std::string token = taken.data()["controlToken"];
    // Builds a body from the channel and the extra fields, with a valid preset query as "data"
    // unless the caller gives its own. It adds no token itself, so the first call below goes out
    // without one.
    const auto with = [&](json extra) {
        json body = channel;
        for (const auto& [key, value] : extra.items()) body[key] = value;
        if (!body.contains("data")) body["data"] = R"({"method":"ptz_presets_get","param":{"channelid":0}})";
        return body;
    };
    for (const char* path : {kSendCommand, "/v1/udms/ptz/control_move_start", "/v1/udms/ptz/control_move_stop"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(client.call("POST", path, with(json::object()), session).code(), 3013) << "no token";
        EXPECT_EQ(client.call("POST", path, with({{"controlToken", ""}}), session).code(), 3013);
        EXPECT_EQ(client.call("POST", path, with({{"controlToken", 12}}), session).code(), 3013);
        EXPECT_EQ(client.call("POST", path, with({{"controlToken", "someone-elses"}}), session).code(), 3013);
        // The same body with the right token passes, so the refusals above were due to the token
        // alone. It also shows that failed tries do not use up the current token.
        EXPECT_EQ(client.call("POST", path, with({{"controlToken", token}}), session).code(), 1000);
    }
    const CloudReply answered = client.call("POST", kSendCommand, with({{"controlToken", token}}), session);
    ASSERT_TRUE(answered.data().is_string());
    EXPECT_TRUE(json::parse(answered.data().get<std::string>())["result"]["presetsList"].is_array());
    // Text that does not parse, a method that is no PTZ command and JSON that is no object. The
    // token is good in each, so the code is 1001 and not 3013.
    for (const char* data : {"{oops", R"({"method":"dev_reboot","param":{}})", R"([1])"})
        EXPECT_EQ(client.call("POST", kSendCommand, with({{"controlToken", token}, {"data", data}}), session).code(), 1001)
            << data;
    // The release names the channel and not the token. After it, the token that worked a moment
    // ago is refused.
    ASSERT_EQ(client.call("POST", "/v1/udms/ptz/release_control_token", channel, session).code(), 1000);
    EXPECT_EQ(client.call("POST", kSendCommand, with({{"controlToken", token}}), session).code(), 3013);
}

// A start through the service turns the head one step its way, read back as the device keeps it; stops and zooms
// leave it where it points, and the control call names what it cannot read.
TEST(LocalCloudPtzTokenTest, AServiceMoveTurnsTheHeadOneStepAndStopsAndZoomsDoNot) {
    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    const std::string session = client.signIn(cloud.demoAccount(), cloud.demoPassword());
    ASSERT_FALSE(session.empty());
    const std::string camera = "NBV300000003";
    EXPECT_TRUE(cloud.deviceSetting(camera, 0, "ptz_pan").isNull()) << "at home before any move";
    json body = {{"deviceSn", camera}, {"channelId", 0}};
    const CloudReply taken = client.call("POST", "/v1/udms/ptz/get_control_token", body, session);
    ASSERT_EQ(taken.code(), 1000);
    // Kept in the shared body, so every move below carries the token.
    body["controlToken"] = taken.data()["controlToken"];
    const auto move = [&](const char* path, long long pan, long long tilt, long long zoom) {
        json moved = body;
        moved["panLeft"] = pan;
        moved["tiltUp"] = tilt;
        moved["zoomIn"] = zoom;
        EXPECT_EQ(client.call("POST", path, moved, session).code(), 1000) << path;
    };
    const auto head = [&](const char* key) { return cloud.deviceSetting(camera, 0, key).stringValue(); };
    // The size of the value does not matter, only its sign: -120 turns the head one step to -1,
    // and the 4 used further down also counts as one step.
    move("/v1/udms/ptz/control_move_start", -120, 0, 0);  // right
    EXPECT_EQ(head("ptz_pan"), "-1");
    EXPECT_EQ(head("ptz_tilt"), "0");
    move("/v1/udms/ptz/control_move_stop", 0, 0, 0);
    move("/v1/udms/ptz/control_move_start", 0, 0, 120);  // zoom in
    move("/v1/udms/ptz/control_move_stop", 0, 0, 0);
    // Still -1 after two stops and a zoom, so none of them counted as a pan step.
    EXPECT_EQ(head("ptz_pan"), "-1");
    move("/v1/udms/ptz/control_move_start", 0, 4, 0);  // up
    EXPECT_EQ(head("ptz_pan"), "-1");
    EXPECT_EQ(head("ptz_tilt"), "1");
    // An unknown device or channel throws. A null value therefore means that a setting was not
    // made on a channel that exists.
    EXPECT_THROW(cloud.deviceSetting("NOSUCHDEVICE", 0, "ptz_pan"), std::runtime_error);
    EXPECT_THROW(cloud.deviceSetting(camera, 7, "ptz_pan"), std::runtime_error);
}

// What a head was told stays after the service starts again in the same folder.
TEST(LocalCloudPtzStoreTest, AHeadKeepsItsChangesAcrossARestart) {
    std::string folder = (std::filesystem::temp_directory_path() / "ptz-restart-XXXXXX").string();
    // Replaces the six X's in the string itself, so from here on folder holds the name of the new
    // directory.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string camera = "NBV300000003";
    // Signs in and takes a new token on every call, so it works on either cloud with nothing
    // carried over. A refused call gives a null value, whose "errorcode" then reads as null and
    // fails the comparison with 0.
    const auto command = [&](NimbravaTest::LocalCloud& cloud, const json& deviceCommand) {
        CloudClient client{cloud};
        const std::string session = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        const json channel = {{"deviceSn", camera}, {"channelId", 0}};
        const CloudReply taken = client.call("POST", "/v1/udms/ptz/get_control_token", channel, session);
        if (taken.code() != 1000) return json();
        json body = channel;
        body["controlToken"] = taken.data()["controlToken"];
        body["data"] = deviceCommand.dump();
        const CloudReply reply = client.call("POST", kSendCommand, body, session);
        return reply.code() == 1000 ? json::parse(reply.data().get<std::string>(), nullptr, false) : json();
    };
    const auto trail = [&](NimbravaTest::LocalCloud& cloud, bool start) {
        return command(cloud, {{"method", "ptz_trail_rec"}, {"param", {{"channelid", 0}, {"trailid", 3}, {"bstart", start}}}});
    };
    const json moveStart = {{"method", "ptz_move_start"}, {"param", {{"channelid", 0}, {"panLeft", 1}, {"tiltUp", 0}}}};
    {
        // The braces end this cloud's life before the next one opens the same folder, which is
        // what makes it a restart.
        NimbravaTest::LocalCloud cloud(true, folder);
        const json set = command(cloud, {{"method", "ptz_preset_set"}, {"param", {{"channelid", 0}, {"presetno", 42}, {"name", "Kept"}}}});
        EXPECT_EQ(set["error"]["errorcode"], 0);
        // The recording is started here and not stopped before the cloud goes, so that it has to
        // survive the restart.
        EXPECT_EQ(trail(cloud, true)["error"]["errorcode"], 0);
        EXPECT_EQ(command(cloud, moveStart)["error"]["errorcode"], 0);
    }
    {
        NimbravaTest::LocalCloud cloud(true, folder);
        const json presets = command(cloud, {{"method", "ptz_presets_get"}, {"param", {{"channelid", 0}}}})["result"]["presetsList"];
        EXPECT_NE(presets.dump().find("\"Kept\""), std::string::npos) << presets.dump();
        // The recording goes on across the restart, with the move made before it.
        EXPECT_EQ(command(cloud, moveStart)["error"]["errorcode"], 0);
        EXPECT_EQ(trail(cloud, false)["error"]["errorcode"], 0);
        const json trails = command(cloud, {{"method", "ptz_trail_get"}, {"param", {{"channelid", 0}, {"trailid", 3}}}});
        // One move before the restart and one after it make 2. A recording lost or begun anew
        // would not reach that count.
        EXPECT_EQ(trails["result"]["trailList"][0]["node_cnt"], 2) << trails.dump();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
