// The command table against the simulated heads: every pan-tilt command through SADevicePTZSendCmdRequest on
// both roads (the relay for the second generation, "/v1/udms/send_ptz_cmd" with the token for the cloud
// protocol), read with the table's own readers in the types the pages read; the five pan-tilt paths through
// SAVideoRequest; and a channel that takes no such command hears of it at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSThread.h"
#include "home/SAChannelModel.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "app/live/panels/LivePanelsTestSupport.h"

namespace {

using namespace LivePanels;
using R = SADevicePTZSendCmdRequest;
using Send = void (*)(const NSDictionary&, const R::Model&, SARequestSuccess, SARequestFail);

// Each test wraps a request in a closure taking a success and a fail block and hands it to
// answer(), which runs the loop until one of them has been called and gives back the reply. The
// control token lives statically in the command table, not in the fixture, so takeToken() has to
// run before a command goes down the cloud road, and the token would outlast the test if it were
// not cleared.
class SADevicePTZSendCmdRequestRoadTest : public LivePanelsTest {
protected:
    void SetUp() override {
        LivePanelsTest::SetUp();
        // The token is cleared here as well as in TearDown, so a test starts without one even if
        // other tests in the same program left theirs behind.
        R::setPtzToken(std::nullopt);
        signIn();
    }
    void TearDown() override {
        LivePanelsTest::TearDown();
        R::setPtzToken(std::nullopt);
    }
    static R::Model channel(const std::string& serial, const std::string& protocol) { return channelModel(serial, protocol); }
    // One request through the application's table; its reply, or null when it failed.
    PlistValue answer(const std::function<void(SARequestSuccess, SARequestFail)>& send) {
        Answers answers;
        send(answers.success(), answers.fail());
        // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
        // returns a value. After a timeout the code goes on and returns null.
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        // A refusal by the head or the service is not a failure here: it arrives through the
        // success block with its own code. Tests that expect the fail block to run must therefore
        // use Answers directly.
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        return answers.successes == 1 ? answers.reply : PlistValue();
    }
    void takeToken() {
        const PlistValue reply = answer([](SARequestSuccess success, SARequestFail fail) {
            SAVideoRequest::getControlTokenWithParame({{"deviceSn", kCloudCamera}, {"channelId", 0LL}}, success, fail);
        });
        // A fatal check leaves only this function, not the calling test. The caller then carries
        // on with no token set, and its later checks fail too.
        ASSERT_TRUE(reply["data"]["controlToken"].isString());
        R::setPtzToken(reply["data"]["controlToken"].stringValue());
    }
};

// Each entry pairs a key with a PlistValue type predicate, called through a member pointer, so
// {"speed", &P::isInteger} checks object["speed"].isInteger(). The checks are not fatal, so one
// run reports every key of the wrong type.
void expectKinds(const PlistValue& object, const std::vector<std::pair<const char*, bool (PlistValue::*)() const>>& kinds) {
    for (const auto& [key, is] : kinds) EXPECT_TRUE((object[key].*is)()) << key << " in " << object.description();
}

// Each road uses a head of its own and runs the same sequence: read the lists and check their
// types, make the changes, read them back, then undo some of them and provoke refusals. Later
// steps rely on what earlier ones stored, so the order matters.
TEST_F(SADevicePTZSendCmdRequestRoadTest, EveryCommandReachesTheHeadOnBothRoadsAndReadsInItsTypes) {
    for (const auto& [serial, protocol] : {std::pair{kCloudCamera, "PUBLICCLOUD"}, std::pair{kSecondCamera, "ROROZEDA2"}}) {
        SCOPED_TRACE(protocol);
        const R::Model model = channel(serial, protocol);
        // protocol is a const char* here, so it is wrapped in std::string to compare the text and
        // not the pointers. Only the cloud road needs the token.
        if (std::string(protocol) == "PUBLICCLOUD") takeToken();
        // The channel is named twice under different spellings: channelId beside the serial, and
        // channelid inside the param that goes to the head.
        const auto send = [&](Send command, NSDictionary param) {
            param["channelid"] = 0LL;
            const NSDictionary parame{{"deviceSn", serial}, {"channelId", 0LL}, {"param", param}};
            return answer([&](SARequestSuccess success, SARequestFail fail) { command(parame, model, success, fail); });
        };
        // query unwraps the head's result from the reply, while change reduces the reply to one
        // status number: 1000 when taken, or the head's error code when refused.
        const auto query = [&](Send command, NSDictionary param = {}) { return PlistValue(R::queryResult(send(command, param))); };
        const auto change = [&](Send command, NSDictionary param) { return R::changeStatus(send(command, param)); };
        using P = PlistValue;

        EXPECT_TRUE(query(R::devicePTZAbilityGetWithParame)["max_preset"].isInteger());
        const PlistValue presets = query(R::devicePTZPresetsGetWithParame)["presetsList"];
        ASSERT_TRUE(presets.isArray());
        // Fatal, because the next line reads element 0.
        ASSERT_GT(presets.count(), 0u);
        expectKinds(presets[0], {{"presetno", &P::isInteger}, {"name", &P::isString}});
        // An id of -1 asks for the list as a whole; the later queries name one patrol or trail and
        // read entry 0 of what comes back.
        const PlistValue patrols = query(R::devicePTZPatrolsGetWithParame, {{"patrolid", -1LL}})["patrolsList"];
        ASSERT_TRUE(patrols.isArray());
        ASSERT_EQ(patrols.count(), 2u);
        expectKinds(patrols[0], {{"patrolid", &P::isInteger}, {"bStart", &P::isBool}, {"speed", &P::isInteger},
                                 {"preset", &P::isArray}});
        expectKinds(patrols[0]["preset"][0], {{"presetno", &P::isInteger}, {"name", &P::isString}, {"staySeconds", &P::isInteger}});
        const PlistValue trails = query(R::devicePTZTrailGetWithParame, {{"trailid", -1LL}})["trailList"];
        ASSERT_TRUE(trails.isArray());
        expectKinds(trails[0], {{"trailid", &P::isInteger}, {"bStart", &P::isBool}, {"node_cnt", &P::isInteger}});
        expectKinds(query(R::devicePTZGuardGetWithParame),
                    {{"preset", &P::isInteger}, {"stayseconds", &P::isInteger}, {"bstart", &P::isBool}});
        const PlistValue kinds = query(R::devicePTZTimeTaskListGetWithParame)["list"];
        ASSERT_TRUE(kinds.isArray());
        expectKinds(kinds[0], {{"id", &P::isInteger}, {"name", &P::isString}});
        // The tasks are kept because the last change below writes the same array back to the head.
        const PlistValue tasks = query(R::devicePTZTimeTaskGetWithParame, {{"taskid", -1LL}})["task"];
        ASSERT_TRUE(tasks.isArray());
        expectKinds(tasks[0], {{"taskid", &P::isInteger}, {"bEnable", &P::isBool}, {"begin_hour", &P::isInteger},
                               {"begin_min", &P::isInteger}, {"end_hour", &P::isInteger}, {"end_min", &P::isInteger},
                               {"list_id", &P::isInteger}});

        // Every change is taken, and what it changed reads back.
        struct Change {
            Send command;
            NSDictionary param;
        };
        // The order counts. Preset 20 must be stored before it is located, added to patrol 1 or
        // made the guard's preset. Trail 2 is started and stopped with no move between, which
        // leaves it with no nodes for the checks below.
        const Change changes[] = {
            {R::devicePTZPresetsSetWithParame, {{"presetno", 20LL}, {"name", "Road"}}},
            {R::devicePTZPresetLocateWithParame, {{"presetno", 20LL}, {"movespeed", 254LL}}},
            {R::devicePTZPatrolAddNodeWithParame, {{"patrolid", 1LL}, {"presetno", 20LL}, {"staySeconds", 30LL}}},
            {R::devicePTZPatrolSetSpeedWithParame, {{"patrolid", 1LL}, {"speed", 5LL}}},
            {R::devicePTZPatrolLocateWithParame, {{"patrolid", 1LL}, {"speed", 5LL}}},
            {R::devicePTZPatrolStopWithParame, {{"patrolid", 1LL}}},
            {R::devicePTZTrailRecWithParame, {{"trailid", 2LL}, {"bstart", true}}},
            {R::devicePTZTrailRecWithParame, {{"trailid", 2LL}, {"bstart", false}}},
            {R::devicePTZTrailActionWithParame, {{"trailid", 1LL}, {"bstart", true}}},
            {R::devicePTZGuardSetWithParame, {{"preset", 20LL}, {"stayseconds", 90LL}}},
            {R::devicePTZGuardActionWithParame, {{"bstart", false}}},
            {R::devicePTZTimeTaskSetWithParame, {{"task", tasks}}},
        };
        for (const auto& item : changes) EXPECT_EQ(change(item.command, item.param), 1000) << PlistValue(item.param).description();
        const PlistValue patrol = query(R::devicePTZPatrolsGetWithParame, {{"patrolid", 1LL}})["patrolsList"][0];
        EXPECT_EQ(patrol["speed"].integerValue(), 5);
        // The added node is expected at the end: with three nodes after the change, it is index 2.
        // Its name was never sent with it; "Road" comes from preset 20.
        const PlistValue node = patrol["preset"][patrol["preset"].count() - 1];
        EXPECT_EQ(node["name"].stringValue(), "Road");
        EXPECT_EQ(node["staySeconds"].integerValue(), 30);
        EXPECT_EQ(query(R::devicePTZGuardGetWithParame)["stayseconds"].integerValue(), 90);
        EXPECT_EQ(query(R::devicePTZTrailGetWithParame, {{"trailid", 1LL}})["trailList"][0]["bStart"], PlistValue(true));
        EXPECT_EQ(query(R::devicePTZTrailGetWithParame, {{"trailid", 2LL}})["trailList"][0]["node_cnt"].integerValue(), 0)
            << "recorded without a move";
        // presetindex is the zero-based place in the patrol, not the preset's number. The earlier
        // snapshot still gives the right index because only queries ran since it was read.
        EXPECT_EQ(change(R::devicePTZPatrolDelNodeWithParame, {{"patrolid", 1LL}, {"presetindex", (long long)patrol["preset"].count() - 1}}), 1000);
        EXPECT_EQ(change(R::devicePTZPresetDeleteWithParame, {{"presetno", 20LL}}), 1000);
        // What a head cannot take is its refusal, read as the status.
        EXPECT_EQ(change(R::devicePTZPresetDeleteWithParame, {{"presetno", 20LL}}), 32602);
        // The guard still points at preset 20, which was just deleted, and the head is expected to
        // accept the start all the same.
        EXPECT_EQ(change(R::devicePTZGuardActionWithParame, {{"bstart", true}}), 1000);
        EXPECT_EQ(change(R::devicePTZTrailActionWithParame, {{"trailid", 2LL}, {"bstart", true}}), 32602) << "no nodes to run";
        // Stops the trail that the change list set running.
        EXPECT_EQ(change(R::devicePTZTrailActionWithParame, {{"trailid", 1LL}, {"bstart", false}}), 1000);
    }
    // The three commands without a channel go to the cloud head.
    const NSDictionary base{{"deviceSn", kCloudCamera}, {"channelId", 0LL}};
    // Builds the same two-level dictionary as send above, for commands whose signature has no
    // channel model.
    const auto withParam = [&](NSDictionary param) {
        NSDictionary parame = base;
        param["channelid"] = 0LL;
        parame["param"] = param;
        return parame;
    };
    using NoChannel = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
    // These rely on the token taken in the loop's first pass, which the second pass leaves in
    // place.
    const std::pair<NoChannel, NSDictionary> plain[] = {
        {R::devicePTZAutoWithParame, {{"speed", 4LL}}},
        {R::devicePTZFiStartWithParame, {{"focusFar", 4LL}, {"irisOpen", 0LL}}},
        {R::devicePTZFiStopWithParame, {}},
    };
    for (const auto& [command, param] : plain)
        EXPECT_EQ(R::changeStatus(answer([&](SARequestSuccess s, SARequestFail f) { command(withParam(param), s, f); })), 1000);
}

TEST_F(SADevicePTZSendCmdRequestRoadTest, TheFivePanTiltPathsAnswerThroughTheVideoRequests) {
    const NSDictionary channelOf{{"deviceSn", kCloudCamera}, {"channelId", 0LL}};
    // Taking the token is itself the first of the five paths; the other four are in the table
    // below.
    takeToken();
    NSDictionary held = channelOf;
    // value_or avoids reading an unset optional if takeToken() has failed.
    held["controlToken"] = R::ptzToken().value_or("");
    NSDictionary move = held;
    move["panLeft"] = 1LL;
    NSDictionary command = held;
    // On this path the caller packs the method and param into JSON text under "data", work that
    // the command table does for its own callers.
    command["data"] = R::jsonStringDic({{"method", "ptz_guard_get"}, {"param", NSDictionary{{"channelid", 0LL}}}});
    using Path = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
    // Releasing the token has to come last, because the three requests before it carry that token.
    const std::pair<Path, NSDictionary> paths[] = {
        {SAVideoRequest::getStartControlMoveWithParame, move},
        {SAVideoRequest::getStopControlMoveWithParame, held},
        {SAVideoRequest::devicePTZSendCmdWithParame, command},
        {SAVideoRequest::getReleaseControlTokenWithParame, channelOf},
    };
    PlistValue commandReply;
    for (const auto& [path, body] : paths) {
        const PlistValue reply = answer([&](SARequestSuccess s, SARequestFail f) { path(body, s, f); });
        EXPECT_EQ(reply["code"].integerValue(), 1000) << reply.description();
        // The paths are plain function pointers, so comparing them picks out the one reply whose
        // contents are checked after the loop.
        if (path == SAVideoRequest::devicePTZSendCmdWithParame) commandReply = reply;
    }
    EXPECT_TRUE(R::queryResult(commandReply)["bstart"].isBool());
    // Released: the token is no longer the channel's.
    const PlistValue refused = answer([&](SARequestSuccess s, SARequestFail f) { SAVideoRequest::getStartControlMoveWithParame(move, s, f); });
    // The request repeats the move that was accepted before the release, with the same token, so
    // only the release accounts for the new code. It comes as a reply, not through the fail block.
    EXPECT_EQ(refused["code"].integerValue(), 3013);
}

// A head whose answer does not read (not JSON, JSON of no object, no text at all) fails the command on both
// roads alike, so no screen reads it as an empty answer on one road and a failure on the other.
TEST_F(SADevicePTZSendCmdRequestRoadTest, AnAnswerThatDoesNotReadFailsOnBothRoads) {
    takeToken();
    // One value for each way of not reading: JSON cut short, valid JSON that is an array, and a
    // number where text belongs.
    const PlistValue unreadable[] = {PlistValue("{\"result\": {"), PlistValue("[1]"), PlistValue(5LL)};
    for (const auto& [serial, protocol] : {std::pair{kCloudCamera, "PUBLICCLOUD"}, std::pair{kSecondCamera, "ROROZEDA2"}}) {
        const R::Model model = channel(serial, protocol);
        const NSDictionary parame{{"deviceSn", serial}, {"channelId", 0LL}, {"param", NSDictionary{{"channelid", 0LL}}}};
        for (const auto& data : unreadable) {
            SCOPED_TRACE(std::string(protocol) + " " + data.description());
            // The fault replaces the data in the head's answers and stays until it is set to null,
            // so both commands below meet it.
            cloud().setDeviceSetting(serial, 0, "ptz_fault", PlistValue(NSDictionary{{"data", data}}));
            // One query and one change, since callers read the two through different readers and
            // both must already fail as requests.
            for (Send command : {R::devicePTZPresetsGetWithParame, R::devicePTZPresetLocateWithParame}) {
                Answers answers;
                command(parame, model, answers.success(), answers.fail());
                ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
                EXPECT_EQ(answers.failures, 1);
                EXPECT_EQ(answers.successes, 0);
            }
        }
        cloud().setDeviceSetting(serial, 0, "ptz_fault", PlistValue());
    }
    // The commands without a channel take the service's road too.
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_fault", PlistValue(NSDictionary{{"data", PlistValue("<html>")}}));
    Answers answers;
    R::devicePTZAutoWithParame({{"deviceSn", kCloudCamera}, {"channelId", 0LL}, {"param", NSDictionary{{"channelid", 0LL}, {"speed", 4LL}}}},
                               answers.success(), answers.fail());
    EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    // Cleared before the last check, which needs the same head to answer normally again.
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_fault", PlistValue());
    EXPECT_EQ(answers.failures, 1);
    EXPECT_EQ(answers.error.domain, SADevicePTZSendCmdErrorDomain);
    // The code tells an answer that could not be read from a command that had no road to take,
    // which shares the same error domain.
    EXPECT_EQ(answers.error.code, SADevicePTZSendCmdErrorUnreadable);
    // A readable answer still comes through.
    EXPECT_TRUE(R::queryResult(answer([&](SARequestSuccess s, SARequestFail f) {
                    R::devicePTZPresetsGetWithParame({{"deviceSn", kCloudCamera}, {"channelId", 0LL}, {"param", NSDictionary{{"channelid", 0LL}}}},
                                                     channel(kCloudCamera, "PUBLICCLOUD"), s, f);
                }))["presetsList"].isArray());
}

TEST_F(SADevicePTZSendCmdRequestRoadTest, AChannelWithoutTheCommandsFailsAtOnceOnTheMainQueueAndSendsNothing) {
    const NSDictionary parame{{"deviceSn", kFirstCamera}, {"channelId", 0LL}, {"param", NSDictionary{{"channelid", 0LL}}}};
    // A known protocol without these commands, an unknown protocol and a default-constructed model
    // must all end the same way.
    for (const R::Model& model : {channel(kFirstCamera, "REDERIRE1"), channel(kFirstCamera, "ANOTHER"), R::Model()}) {
        int successes = 0, failures = 0;
        bool onMain = false;
        NSError error;
        // The blocks capture this pass's locals by reference, so the loop has to be drained before
        // the pass ends.
        R::devicePTZPresetsGetWithParame(parame, model, [&](const auto&, const auto&) { ++successes; },
                                         [&](const auto&, const NSError& failure) {
                                             ++failures;
                                             onMain = NSThread::isMainThread();
                                             error = failure;
                                         });
        // Still zero here: a caller can finish its own setup before its fail block runs.
        EXPECT_EQ(failures, 0) << "after the call returns, on the main queue";
        loop->runUntilIdle();
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(onMain);
        EXPECT_EQ(error.domain, SADevicePTZSendCmdErrorDomain);
        EXPECT_EQ(error.code, SADevicePTZSendCmdErrorNoRoute);
    }
    // Without a fail block nothing runs and nothing breaks.
    R::devicePTZPresetsGetWithParame(parame, channel(kFirstCamera, "REDERIRE1"), nullptr, nullptr);
    // Runs whatever the call may have queued, so a missing block would show up here and not in a
    // later test.
    loop->runUntilIdle();
    // The count covers the whole test, all three models included, and it also relies on signIn()
    // in SetUp leaving no request behind.
    EXPECT_EQ(cloud().requests().count(), 0u) << "nothing was sent";
}

}  // namespace
