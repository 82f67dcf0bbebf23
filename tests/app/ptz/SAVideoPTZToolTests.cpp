// The motion tool and the command table against the local cloud service: what each generation's channel is
// sent for starts and stops (service bodies, relay commands, data-channel words), the control token's life
// (fetched, renewed after 3012/3013, released), the refusal 3040 and a refused token.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "home/SAChannelModel.h"
#include "network/SADeviceRequestManager.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SAVideoView.h"
#include "live/SALivePTZPanels.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SAVideoPTZTool.h"
#include "app/live/panels/LivePanelsTestSupport.h"

namespace {

using namespace LivePanels;

const char* const kToken = "/v1/udms/ptz/get_control_token";
const char* const kToolRelease = "/v1/udms/ptz/release_control_token";
const char* const kMoveStart = "/v1/udms/ptz/control_move_start";
const char* const kMoveStop = "/v1/udms/ptz/control_move_stop";
const char* const kCommand = "/v1/udms/send_ptz_cmd";

class SAVideoPTZToolTest : public LivePanelsTest {
protected:
    void SetUp() override {
        LivePanelsTest::SetUp();
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        tool->setUpDirection(0);
        signIn();
    }
    void TearDown() override {
        SASecondTransmission::cancelRequest();
        LivePanelsTest::TearDown();
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        tool->setUpDirection(0);
    }
    // A window on player window 3 of the channel.
    SAVideoView::Ptr channelWindow(const std::string& serial, const std::string& protocol, bool recorder = false) {
        auto view = videoView(serial, protocol, 3);
        view->channelModel()->isBelongtoNVR = recorder;
        return view;
    }
    std::vector<PlistValue> bodies(const std::string& path) const { return bodiesFor(path); }
    // Every path in the order the service received them.
    std::vector<std::string> paths() const {
        std::vector<std::string> found;
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) found.push_back(all[i]["path"].stringValue());
        return found;
    }
    // The relay's commands: their "method" and "param".
    std::vector<PlistValue> relayed() const {
        std::vector<PlistValue> commands;
        for (const auto& body : bodies("/relay"))
            commands.push_back(NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue())));
        return commands;
    }
    // Waits until the service has seen `count` requests and their replies came home.
    bool settle(size_t count) {
        return LivePanelsTest::settle([&] { return cloud().requests().count() >= count; });
    }

    std::shared_ptr<SAVideoPTZTool> tool = SAVideoPTZTool::shareInstance();
};

// ---- Cloud protocol ----

TEST_F(SAVideoPTZToolTest, TheFirstCloudPressFetchesATokenThenMovesWithIt) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    tool->controlYZT(4, view, 0, nullptr);
    EXPECT_EQ(tool->upDirection(), 4);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(paths(), (std::vector<std::string>{kToken, kMoveStart}));
    const PlistValue tokenBody = bodies(kToken)[0];
    EXPECT_EQ(tokenBody["deviceSn"].stringValue(), kCloudCamera);
    EXPECT_EQ(tokenBody["channelId"].integerValue(), 0);
    const PlistValue move = bodies(kMoveStart)[0];
    EXPECT_FALSE(move["controlToken"].stringValue().empty());
    EXPECT_EQ(move["controlToken"].stringValue(), tool->controlToken());
    EXPECT_EQ(move["panLeft"].integerValue(), -4) << "speed 0 moves at 4";
    EXPECT_EQ(move["tiltUp"].integerValue(), 0);
    EXPECT_EQ(move["zoomIn"].integerValue(), 0);
    tool->stopControlVideoView(view, 0, 4);
    ASSERT_TRUE(settle(3));
    const PlistValue stop = bodies(kMoveStop)[0];
    EXPECT_EQ(stop["controlToken"].stringValue(), tool->controlToken());
    EXPECT_FALSE(stop.contains("panLeft"));
    EXPECT_EQ(tool->upDirection(), 0);

    // With the token held a press is one start, its release one stop.
    cloud().reset();
    // One step at a time: two requests in flight may reach the service in either order.
    tool->controlYZT(1, view, 120, nullptr);
    ASSERT_TRUE(settle(1));
    tool->stopControlVideoView(view, 120, 1);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(paths(), (std::vector<std::string>{kMoveStart, kMoveStop}));
    EXPECT_EQ(bodies(kMoveStart)[0]["tiltUp"].integerValue(), 120);
}

TEST_F(SAVideoPTZToolTest, APressReleasedBeforeTheTokenCameMovesNothing) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    tool->controlYZT(2, view, 50, nullptr);
    tool->stopControlVideoView(view, 50, 2);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(paths(), (std::vector<std::string>{kToken})) << "no stop without a token, so no start after it";
    EXPECT_FALSE(tool->controlToken().empty()) << "the token is kept for the next press";
}

TEST_F(SAVideoPTZToolTest, EachCloudActionSendsItsMotion) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    SADevicePTZSendCmdRequest::setPtzToken("stale-but-held");
    struct Case {
        int action;
        const char* path;
        NSDictionary motion;  // in the body, or in the command's "param" for the two commands
        const char* method;   // the command's, for send_ptz_cmd
    };
    const Case cases[] = {
        {1, kMoveStart, {{"panLeft", 0LL}, {"tiltUp", 9LL}, {"zoomIn", 0LL}}, ""},
        {2, kMoveStart, {{"panLeft", 9LL}, {"tiltUp", 0LL}, {"zoomIn", 0LL}}, ""},
        {3, kMoveStart, {{"panLeft", 0LL}, {"tiltUp", -9LL}, {"zoomIn", 0LL}}, ""},
        {4, kMoveStart, {{"panLeft", -9LL}, {"tiltUp", 0LL}, {"zoomIn", 0LL}}, ""},
        {10, kMoveStart, {{"panLeft", 0LL}, {"tiltUp", 0LL}, {"zoomIn", 9LL}}, ""},
        {11, kMoveStart, {{"panLeft", 0LL}, {"tiltUp", 0LL}, {"zoomIn", -9LL}}, ""},
        {8, kCommand, {{"channelid", 0LL}, {"focusFar", 9LL}, {"irisOpen", 0LL}}, "ptz_fi_start"},
        {9, kCommand, {{"channelid", 0LL}, {"focusFar", -9LL}, {"irisOpen", 0LL}}, "ptz_fi_start"},
        {5, kCommand, {{"channelid", 0LL}, {"speed", 9LL}}, "ptz_auto"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.action);
        cloud().reset();
        // The service renews a token it does not know (3013), so each case starts with the one it holds.
        SADevicePTZSendCmdRequest::setPtzToken("stale-but-held");
        tool->controlYZT(item.action, view, 9, nullptr);
        ASSERT_TRUE(settle(1));
        const auto sent = bodies(item.path);
        ASSERT_EQ(sent.size(), 1u);
        const PlistValue& body = sent[0];
        EXPECT_EQ(body["controlToken"].stringValue(), "stale-but-held");
        if (std::string(item.path) == kMoveStart) {
            for (const auto& [key, value] : item.motion) EXPECT_EQ(body[key], value) << key;
            continue;
        }
        EXPECT_FALSE(body.contains("param"));
        EXPECT_EQ(body.contains("comments"), item.action == 5);
        const std::string data = body["data"].stringValue();
        EXPECT_EQ(data.find('\n'), std::string::npos);
        const PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(data));
        EXPECT_EQ(command["method"].stringValue(), item.method);
        EXPECT_EQ(command["param"], PlistValue(item.motion));
    }
    // A focus stop is the command "ptz_fi_stop"; a zoom stop the move stop. One at a time, in the order sent.
    cloud().reset();
    tool->controlYZT(8, view, 9, nullptr);
    tool->stopControlVideoView(view, 9, 8);
    ASSERT_TRUE(settle(2));
    tool->controlYZT(10, view, 9, nullptr);
    tool->stopControlVideoView(view, 9, 10);
    ASSERT_TRUE(settle(4));
    std::vector<std::string> methods;
    for (const auto& body : bodies(kCommand))
        methods.push_back(
            NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()))["method"].stringValue());
    EXPECT_EQ(methods, (std::vector<std::string>{"ptz_fi_start", "ptz_fi_stop"}));
    EXPECT_EQ(paths(), (std::vector<std::string>{kCommand, kCommand, kMoveStart, kMoveStop}));
}

TEST_F(SAVideoPTZToolTest, StaleTokensAreRenewedOnceAndTheMoveIsNotRepeated) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    for (long long code : {3012LL, 3013LL}) {
        SCOPED_TRACE(code);
        SADevicePTZSendCmdRequest::setPtzToken("old-token");
        cloud().reset();
        NimbravaTest::ForcedReply refused;
        refused.path = kMoveStart;
        refused.code = code;
        cloud().force(refused);
        tool->controlYZT(2, view, 30, nullptr);
        ASSERT_TRUE(settle(2));
        EXPECT_EQ(paths(), (std::vector<std::string>{kMoveStart, kToken}));
        EXPECT_NE(tool->controlToken(), "old-token");
        EXPECT_FALSE(tool->controlToken().empty());
        EXPECT_EQ(hudText(), "") << "renewed silently";
        tool->stopControlVideoView(view, 30, 2);
        ASSERT_TRUE(settle(3));
    }
}

TEST_F(SAVideoPTZToolTest, ControlTakenByAnotherUserRunsTheBlockThenTellsIt) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    tool->controlYZT(3, view, 50, nullptr);
    tool->stopControlVideoView(view, 50, 3);
    ASSERT_TRUE(settle(1));
    // The head itself refuses from now on, for each way a start reaches it.
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(3040LL));
    for (int action : {3, 8, 5}) {
        SCOPED_TRACE(action);
        cloud().reset();
        std::vector<std::string> order;
        tool->controlYZT(action, view, 50, [&] {
            order.push_back("block");
            order.push_back("hud " + hudText());
        });
        ASSERT_TRUE(settle(1));
        EXPECT_EQ(order, (std::vector<std::string>{"block", "hud "})) << "the block runs before the text";
        EXPECT_EQ(hudText(), NSLocalizedString("servece_code_3040", ""));
        EXPECT_EQ(paths().size(), 1u) << "no token is fetched for 3040";
        SVProgressHUD::resetForTesting();
    }
}

// The start sent as soon as the first token came is read too: a head another user holds says so at once.
TEST_F(SAVideoPTZToolTest, TheStartRightAfterTheFirstTokenHasItsRefusalRead) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(3040LL));
    int lost = 0;
    tool->controlYZT(2, view, 50, [&] { ++lost; });
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(paths(), (std::vector<std::string>{kToken, kMoveStart}));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(hudText(), NSLocalizedString("servece_code_3040", ""));
    tool->stopControlVideoView(view, 50, 2);
    ASSERT_TRUE(settle(3));
}

TEST_F(SAVideoPTZToolTest, ARefusedTokenShowsTheServiceTextAndMovesNothing) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    struct Case {
        const char* name;
        std::optional<long> code;
        std::optional<std::string> body;
        std::string text;
    };
    const Case cases[] = {
        {"a code with its own text", 3007, std::nullopt, NSLocalizedString("servece_code_3007", "")},
        {"a code without one", 3999, std::nullopt, NSLocalizedString("connect_code_1002", "")},
        {"1000 without a token", std::nullopt, std::string(R"({"code": 1000, "data": {"expireTime": 60}})"), ""},
        {"1000 with data of another kind", std::nullopt, std::string(R"({"code": 1000, "data": "token"})"), ""},
        {"not JSON", std::nullopt, std::string("<html>"), ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        SVProgressHUD::resetForTesting();
        NimbravaTest::ForcedReply reply;
        reply.path = kToken;
        reply.code = item.code;
        reply.body = item.body;
        cloud().force(reply);
        tool->controlYZT(1, view, 0, nullptr);
        ASSERT_TRUE(settle(1));
        EXPECT_EQ(paths(), (std::vector<std::string>{kToken}));
        EXPECT_TRUE(tool->controlToken().empty());
        EXPECT_EQ(hudText(), item.text);
    }
}

TEST_F(SAVideoPTZToolTest, ReleasingEmptiesTheTokenSoTheNextPressFetchesOne) {
    auto view = channelWindow(kCloudCamera, "PUBLICCLOUD");
    tool->controlYZT(1, view, 0, nullptr);
    tool->stopControlVideoView(view, 0, 1);
    ASSERT_TRUE(settle(1));
    ASSERT_FALSE(tool->controlToken().empty());
    cloud().reset();
    tool->releaseTokenVideoView(view);
    EXPECT_EQ(SADevicePTZSendCmdRequest::ptzToken(), std::optional<std::string>(""));
    ASSERT_TRUE(settle(1));
    tool->controlYZT(1, view, 0, nullptr);
    ASSERT_TRUE(settle(3));
    EXPECT_EQ(paths(), (std::vector<std::string>{kToolRelease, kToken, kMoveStart}));
    EXPECT_EQ(bodies(kToolRelease)[0]["deviceSn"].stringValue(), kCloudCamera);
}

// ---- Second generation ----

// Letting go of control right after a release keeps the stop just sent: the head must not keep turning.
TEST_F(SAVideoPTZToolTest, ReleasingASecondGenerationChannelLetsTheStopArrive) {
    auto view = channelWindow(kSecondCamera, "ROROZEDA2");
    tool->controlYZT(1, view, 0, nullptr);
    ASSERT_TRUE(settle(1));
    tool->stopControlVideoView(view, 0, 1);
    tool->releaseTokenVideoView(view);
    ASSERT_TRUE(settle(2));
    std::vector<std::string> methods;
    for (const auto& command : relayed()) methods.push_back(command["method"].stringValue());
    EXPECT_EQ(methods, (std::vector<std::string>{"ptz_move_start", "ptz_move_stop"}));
}

TEST_F(SAVideoPTZToolTest, SecondGenerationMovesGoThroughTheRelayAndStopFirst) {
    auto view = channelWindow(kSecondCamera, "ROROZEDA2");
    SADevicePTZSendCmdRequest::setPtzToken("not-for-the-relay");
    // One command on its way at a time, so the relay gets them in the order sent.
    const std::vector<std::function<void()>> steps = {
        [&] { tool->controlYZT(1, view, 0, nullptr); },
        [&] { tool->controlYZT(2, view, 0, nullptr); },  // dragged from up to left without a release
        [&] { tool->stopControlVideoView(view, 0, 2); },
        [&] { tool->controlYZT(8, view, 77, nullptr); },
        [&] { tool->stopControlVideoView(view, 77, 8); },
        [&] { tool->controlYZT(5, view, 77, nullptr); },
    };
    const size_t sentAfter[] = {1, 3, 4, 5, 6, 7};
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        ASSERT_TRUE(settle(sentAfter[i])) << i;
    }
    const std::vector<PlistValue> commands = relayed();
    ASSERT_EQ(commands.size(), 7u);
    const std::vector<std::pair<std::string, NSDictionary>> expected = {
        {"ptz_move_start", {{"panLeft", 0LL}, {"tiltUp", 4LL}, {"zoomIn", 0LL}, {"channelid", 0LL}}},
        {"ptz_move_stop", {{"channelid", 0LL}}},
        {"ptz_move_start", {{"panLeft", 4LL}, {"tiltUp", 0LL}, {"zoomIn", 0LL}, {"channelid", 0LL}}},
        {"ptz_move_stop", {{"channelid", 0LL}}},
        {"ptz_fi_start", {{"focusFar", 77LL}, {"irisOpen", 0LL}, {"channelid", 0LL}}},
        {"ptz_fi_stop", {{"channelid", 0LL}}},
        {"ptz_auto", {{"speed", 77LL}, {"comments", "Speed ranges from 0 to 254."}, {"channelid", 0LL}}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(commands[i]["method"].stringValue(), expected[i].first);
        EXPECT_EQ(commands[i]["param"], PlistValue(expected[i].second));
    }
    for (const auto& body : bodies("/relay")) EXPECT_FALSE(body.contains("controlToken"));
    EXPECT_TRUE(bodies(kMoveStart).empty());
    EXPECT_EQ(tool->upDirection(), 5);
}

// ---- One command on its way per channel ----

TEST_F(SAVideoPTZToolTest, EachChannelHasOneCommandOnItsWayAndAPressThatEndsWhileItsStartWaitsSendsNeither) {
    for (const auto& [serial, protocol] : {std::pair{kCloudCamera, "PUBLICCLOUD"}, std::pair{kSecondCamera, "ROROZEDA2"}}) {
        SCOPED_TRACE(protocol);
        auto view = channelWindow(serial, protocol);
        const bool cloudRoad = std::string(protocol) == "PUBLICCLOUD";
        // A first press takes the token where one is needed (released at once, it moves nothing there).
        tool->controlYZT(1, view, 0, nullptr);
        tool->stopControlVideoView(view, 0, 1);
        ASSERT_TRUE(settle(cloudRoad ? 1 : 2));
        cloud().reset();
        const auto onTheirWay = [] {
            return SADeviceRequestManager::sharedManager()->sessionManager()->tasks().size() +
                   SASecondTransmission::sharedManager()->sessionManager()->tasks().size();
        };
        tool->controlYZT(2, view, 0, nullptr);
        tool->stopControlVideoView(view, 0, 2);
        tool->controlYZT(4, view, 0, nullptr);  // pressed again before the first start was answered
        tool->stopControlVideoView(view, 0, 4);
        EXPECT_EQ(onTheirWay(), 1u) << "the stop waits for its start's reply";
        ASSERT_TRUE(settle(2));
        loop->runUntilIdle();
        std::vector<std::string> sent;
        if (cloudRoad) {
            sent = paths();
        } else {
            for (const auto& command : relayed())
                sent.push_back(command["method"].stringValue() + " " + command["param"]["panLeft"].description());
        }
        const std::vector<std::string> expected =
            cloudRoad ? std::vector<std::string>{kMoveStart, kMoveStop}
                      : std::vector<std::string>{"ptz_move_start " + PlistValue(4LL).description(),
                                                 "ptz_move_stop " + PlistValue().description()};
        EXPECT_EQ(sent, expected) << "in order; the second press sent nothing";
        if (cloudRoad) {
            EXPECT_EQ(bodies(kMoveStart)[0]["panLeft"].integerValue(), 4);
        }
    }
}

TEST_F(SAVideoPTZToolTest, ReleasingDropsTheStartsStillWaitingAndKeepsTheStop) {
    auto view = channelWindow(kSecondCamera, "ROROZEDA2");
    tool->controlYZT(1, view, 0, nullptr);
    tool->controlYZT(2, view, 0, nullptr);  // dragged on: the stop of 1 and the start of 2 wait
    tool->releaseTokenVideoView(view);
    ASSERT_TRUE(settle(2));
    loop->runUntilIdle();
    std::vector<std::string> methods;
    for (const auto& command : relayed()) methods.push_back(command["method"].stringValue());
    EXPECT_EQ(methods, (std::vector<std::string>{"ptz_move_start", "ptz_move_stop"}));
}

// ---- A person's presses on the manual clock ----

// Presses timed by the run loop's clock (held, let go, pressed again a few tenths later) on the live page's
// portrait panel and its host, against the service's own replies over loopback. Where a reply must be in before
// the next touch the test lets it in first, the clock standing still meanwhile; where it must come after, the
// service is told to answer late.
class SAVideoPTZToolClockTest : public SAVideoPTZToolTest {
protected:
    using Moves = std::vector<std::string>;
    void SetUp() override {
        SAVideoPTZToolTest::SetUp();
        panels = NSNew<SALivePTZPanels>();
        panels->setDelegate(page);
    }
    // The channel's window on the live page and its portrait panel, popped in.
    SARTVideoDirectionControlView::Ptr open(const std::string& serial, const std::string& protocol) {
        view = channelWindow(serial, protocol);
        page->views = {view};
        panels->creatVideoDirectionControlView();
        loop->advance(0.3);
        return panels->videoDirectionControlView();
    }
    // The finger put on the knob and moved by `to` in a few 20 ms steps; it stays down.
    void pressKnob(const SARTVideoDirectionControlView::Ptr& panel, CGPoint to) {
        knobStart = centre(panel->circleImgView());
        input->touchDown(knobStart);
        loop->advance(0.02);
        moveKnob(to);
    }
    void moveKnob(CGPoint to) {
        for (double part : {0.25, 0.5, 0.75, 1.0}) {
            input->touchMove(CGPointMake(knobStart.x + to.x * part, knobStart.y + to.y * part));
            loop->advance(0.02);
        }
    }
    // Lifted; the knob springs back.
    void lift() {
        input->touchUp();
        loop->advance(0.3);
    }
    // A first press that takes the channel's token (and turns the head once), every reply let in.
    void takeToken(const SARTVideoDirectionControlView::Ptr& panel) {
        pressKnob(panel, {60, 0});
        ASSERT_TRUE(settle(2));
        lift();
        ASSERT_TRUE(settle(3));
        ASSERT_FALSE(tool->controlToken().empty());
        cloud().reset();
    }
    // Where the channel's head points: steps from home (PanTilt.h), 0 when it never moved.
    int head(const std::string& serial, const char* axis) const {
        const PlistValue steps = cloud().deviceSetting(serial, 0, axis);
        return steps.isNull() ? 0 : std::stoi(steps.stringValue());
    }
    // The moves the service got, as "start" with the action's motion ("right", "up", "zoom in") or "stop".
    std::vector<std::string> moves() const {
        std::vector<std::string> found;
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            const PlistValue& body = all[i]["body"];
            if (path == kToken) found.push_back("token");
            if (path == kToolRelease) found.push_back("release");
            if (path == kMoveStop) found.push_back("stop");
            if (path == kMoveStart)
                found.push_back(body["panLeft"].integerValue() < 0 ? "right"
                                : body["tiltUp"].integerValue() > 0 ? "up"
                                : body["zoomIn"].integerValue() > 0 ? "zoom in"
                                                                      : "start");
        }
        return found;
    }
    std::vector<std::string> relayedMethods() const {
        std::vector<std::string> methods;
        for (const auto& command : relayed()) methods.push_back(command["method"].stringValue());
        return methods;
    }

    std::shared_ptr<LivePanels::Page> page = std::make_shared<LivePanels::Page>();
    SALivePTZPanels::Ptr panels;
    SAVideoView::Ptr view;
    CGPoint knobStart{};
};

// The first press fetches the token; whether it moves the head is decided by when the finger lifts: before the
// token came (the service answers late) nothing moves, held until it came the head turns once and stops.
TEST_F(SAVideoPTZToolClockTest, TheFirstPressMovesOnlyWhenTheTokenCameWhileItWasHeld) {
    auto panel = open(kCloudCamera, "PUBLICCLOUD");
    ASSERT_TRUE(panel);
    for (bool lateToken : {true, false}) {
        SCOPED_TRACE(lateToken ? "lifted before the token came" : "held until it came");
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        cloud().reset();
        const int before = head(kCloudCamera, "ptz_pan");
        if (lateToken) {
            NimbravaTest::ForcedReply late;
            late.path = kToken;
            late.delayMs = 600;
            cloud().force(late);
        }
        pressKnob(panel, {60, 0});
        if (!lateToken) {
            ASSERT_TRUE(settle(2)) << "the token and the start while the finger is down";
        }
        loop->advance(0.5);
        lift();
        ASSERT_TRUE(LivePanelsTest::settle([&] { return !tool->controlToken().empty(); }));
        ASSERT_TRUE(settle(lateToken ? 1 : 3));
        EXPECT_EQ(moves(), (lateToken ? Moves{"token"} : Moves{"token", "right", "stop"}));
        EXPECT_EQ(head(kCloudCamera, "ptz_pan"), lateToken ? before : before - 1);
        if (!lateToken) {
            EXPECT_EQ(bodies(kMoveStart)[0]["controlToken"].stringValue(), tool->controlToken());
        }
        EXPECT_EQ(hudText(), "");
    }
}

// A start the head refuses: 3012 and 3013 take a new token silently and the next press, 0.3 s after the lift,
// moves with it; 3040 tells the person, gives control up and closes the panel under the finger, which steers
// nothing more however it moves on, whether the refusal came home during the drag or after it.
TEST_F(SAVideoPTZToolClockTest, RefusedStartsRenewTheTokenOrGiveControlUp) {
    for (long long code : {3012LL, 3013LL, 3040LL}) {
        SCOPED_TRACE(code);
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        SVProgressHUD::resetForTesting();
        auto panel = open(kCloudCamera, "PUBLICCLOUD");
        ASSERT_TRUE(panel);
        takeToken(panel);
        page->calls.clear();
        const std::string first = tool->controlToken();
        const int before = head(kCloudCamera, "ptz_pan"), tiltBefore = head(kCloudCamera, "ptz_tilt");
        cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(code));

        pressKnob(panel, {60, 0});
        ASSERT_TRUE(settle(2)) << "the refused start and what follows it, the finger still down";
        loop->advance(0.3);
        if (code == 3040) {
            EXPECT_EQ(moves(), (Moves{"right", "release"}));
            EXPECT_EQ(hudText(), NSLocalizedString("servece_code_3040", ""));
            EXPECT_FALSE(panel->superview());
            EXPECT_EQ(page->calls, (std::vector<std::string>{"landscape off", "button off"}));
            EXPECT_TRUE(tool->controlToken().empty());
            // The finger goes on in the zone, leaves it for another and lifts there: no token, no start, no stop.
            for (CGPoint at : {CGPointMake(70, 0), CGPointMake(75, 3), CGPointMake(0, -60), CGPointMake(2, -70)}) {
                input->touchMove(CGPointMake(knobStart.x + at.x, knobStart.y + at.y));
                loop->advance(0.02);
            }
            lift();
            cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(0LL));
            LivePanelsTest::settle([] { return true; });
            EXPECT_EQ(moves(), (Moves{"right", "release"}));
            EXPECT_EQ(head(kCloudCamera, "ptz_pan"), before);
            EXPECT_EQ(head(kCloudCamera, "ptz_tilt"), tiltBefore);
            continue;
        }
        lift();
        cloud().setDeviceSetting(kCloudCamera, 0, "ptz_refusal", PlistValue(0LL));
        ASSERT_TRUE(settle(3));
        EXPECT_EQ(moves(), (Moves{"right", "token", "stop"}));
        EXPECT_EQ(hudText(), "") << "renewed silently";
        const std::string renewed = tool->controlToken();
        EXPECT_FALSE(renewed.empty());
        EXPECT_NE(renewed, first);
        EXPECT_EQ(bodies(kMoveStop)[0]["controlToken"].stringValue(), renewed);
        EXPECT_EQ(head(kCloudCamera, "ptz_pan"), before) << "the refused start moved nothing";

        loop->advance(0.3);
        cloud().reset();
        pressKnob(panel, {60, 0});
        ASSERT_TRUE(settle(1));
        lift();
        ASSERT_TRUE(settle(2));
        EXPECT_EQ(moves(), (Moves{"right", "stop"})) << "not sent again: moved by the next press";
        EXPECT_EQ(bodies(kMoveStart)[0]["controlToken"].stringValue(), renewed);
        EXPECT_EQ(head(kCloudCamera, "ptz_pan"), before - 1);
        panel->hideAlertview();
    }
}

// Zoom in pressed twice 0.3 s apart, inside the repeat-tap guard's 0.5 s: answered before each next touch, both
// presses reach the head in order; with the first start answered late, the second press waits behind the first
// one's stop and, ended before it could go, sends neither.
TEST_F(SAVideoPTZToolClockTest, ZoomPressesAFewTenthsApartKeepTheirOrder) {
    for (bool lateStart : {false, true}) {
        SCOPED_TRACE(lateStart ? "the first start answered late" : "each answered at once");
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        auto panel = open(kCloudCamera, "PUBLICCLOUD");
        ASSERT_TRUE(panel);
        takeToken(panel);
        if (lateStart) {
            NimbravaTest::ForcedReply late;
            late.path = kMoveStart;
            late.delayMs = 600;
            cloud().force(late);
        }
        const CGPoint zoomIn = centre(panel->changeButtonWithTag(10));
        size_t sent = 0;
        const auto answered = [&] { return lateStart || settle(++sent); };
        input->touchDown(zoomIn);
        ASSERT_TRUE(answered());
        loop->advance(0.1);
        input->touchUp();
        ASSERT_TRUE(answered());
        loop->advance(0.2);
        input->touchDown(zoomIn);  // 0.3 s after the first press
        ASSERT_TRUE(answered());
        loop->advance(0.1);
        input->touchUp();
        ASSERT_TRUE(settle(lateStart ? 2 : 4));
        EXPECT_EQ(moves(), (lateStart ? Moves{"zoom in", "stop"} : Moves{"zoom in", "stop", "zoom in", "stop"}));
        panel->hideAlertview();
    }
}

// A drag that turns from right to up without lifting, on a second-generation channel: the relay gets each start
// after the stop of the one before, in the order sent; with the first start answered late the turn up waits, and
// the lift takes it back before it went.
TEST_F(SAVideoPTZToolClockTest, ADragThatTurnsSendsOneCommandAtATimeInOrder) {
    for (bool lateStart : {false, true}) {
        SCOPED_TRACE(lateStart ? "the first start answered late" : "each answered at once");
        auto panel = open(kSecondCamera, "ROROZEDA2");
        ASSERT_TRUE(panel);
        cloud().reset();
        const int pan = head(kSecondCamera, "ptz_pan"), tilt = head(kSecondCamera, "ptz_tilt");
        if (lateStart) {
            NimbravaTest::ForcedReply late;
            late.path = "/relay";
            late.delayMs = 600;
            cloud().force(late);
        }
        pressKnob(panel, {60, 0});
        if (!lateStart) {
            ASSERT_TRUE(settle(1));
        }
        loop->advance(0.1);
        moveKnob({0, -60});  // from the right zone to the up zone
        if (!lateStart) {
            ASSERT_TRUE(settle(3));
        }
        loop->advance(0.1);
        lift();
        ASSERT_TRUE(settle(lateStart ? 2 : 4));
        EXPECT_EQ(relayedMethods(), (lateStart ? Moves{"ptz_move_start", "ptz_move_stop"}
                                               : Moves{"ptz_move_start", "ptz_move_stop", "ptz_move_start", "ptz_move_stop"}));
        EXPECT_EQ(head(kSecondCamera, "ptz_pan"), pan - 1);
        EXPECT_EQ(head(kSecondCamera, "ptz_tilt"), lateStart ? tilt : tilt + 1);
        panel->hideAlertview();
    }
}

// ---- First generation ----

TEST_F(SAVideoPTZToolTest, FirstGenerationWordsSwapDownAndLeftAndStopTwentyOn) {
    struct Case {
        const char* name;
        bool recorder;
        int speed;
        std::vector<std::pair<int, int>> presses;  // action, then its stop
        std::vector<std::vector<uint8_t>> words;
    };
    const Case cases[] = {
        {"left", false, 200, {{2, 2}}, {{3, 0, 0, 200}, {23, 0, 0, 200}}},
        {"down", false, 200, {{3, 3}}, {{2, 0, 0, 200}, {22, 0, 0, 200}}},
        {"speed 0 on a camera", false, 0, {{1, 1}}, {{1, 0, 0, 4}, {21, 0, 0, 4}}},
        {"a recorder's channel", true, 200, {{4, 4}, {10, 10}}, {{4, 0, 0, 0}, {24, 0, 0, 0}, {10, 0, 0, 0}, {30, 0, 0, 0}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        sdk->clearDataSendRecord();
        auto view = channelWindow(kFirstCamera, "REDERIRE1", item.recorder);
        for (const auto& [action, stop] : item.presses) {
            tool->controlYZT(action, view, item.speed, nullptr);
            tool->stopControlVideoView(view, item.speed, stop);
        }
        const auto record = sdk->dataSendRecord();
        ASSERT_EQ(record.size(), item.words.size());
        for (size_t i = 0; i < record.size(); ++i) {
            EXPECT_EQ(record[i].bytes, item.words[i]) << i;
            EXPECT_EQ(record[i].dataType, 96);
            EXPECT_EQ(record[i].channel, 3);
        }
    }
    // Up, then left without a release: the running action is stopped first.
    sdk->clearDataSendRecord();
    auto view = channelWindow(kFirstCamera, "REDERIRE1");
    tool->controlYZT(1, view, 9, nullptr);
    tool->controlYZT(2, view, 9, nullptr);
    std::vector<int> codes;
    for (const auto& packet : sdk->dataSendRecord()) codes.push_back(packet.bytes[0]);
    EXPECT_EQ(codes, (std::vector<int>{1, 21, 3}));
    EXPECT_TRUE(cloud().requests().count() == 0) << "nothing goes to the service";
}

// ---- The command table ----

TEST_F(SAVideoPTZToolTest, TheCommandTableChoosesItsRoadByProtocol) {
    const auto channel = [](const std::string& serial, const std::string& protocol) { return channelModel(serial, protocol); };
    const NSDictionary parame{{"deviceSn", kCloudCamera}, {"channelId", 0LL},
                              {"controlToken", "the caller's"}, {"param", NSDictionary{{"channelid", 0LL}}}};
    Answers cloudAnswers, relayAnswers, firstAnswers;
    SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
    SADevicePTZSendCmdRequest::devicePTZPresetsGetWithParame(parame, channel(kCloudCamera, "PUBLICCLOUD"),
                                                             cloudAnswers.success(), cloudAnswers.fail());
    SADevicePTZSendCmdRequest::setPtzToken("held");
    SADevicePTZSendCmdRequest::devicePTZPresetsGetWithParame(parame, channel(kSecondCamera, "ROROZEDA2"),
                                                             relayAnswers.success(), relayAnswers.fail());
    SADevicePTZSendCmdRequest::devicePTZPresetsGetWithParame(parame, channel(kFirstCamera, "REDERIRE1"),
                                                             firstAnswers.success(), firstAnswers.fail());
    ASSERT_TRUE(waitFor([&] { return cloudAnswers.answered() == 1 && relayAnswers.answered() == 1; }, 20));
    loop->runUntilIdle();
    EXPECT_EQ(firstAnswers.failures, 1) << "the first generation takes no such command, and says so";
    EXPECT_EQ(firstAnswers.successes, 0);
    EXPECT_EQ(cloudAnswers.successes, 1);
    EXPECT_EQ(relayAnswers.successes, 1) << relayAnswers.error.localizedDescription();

    const auto sent = bodies(kCommand);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["controlToken"].stringValue(), "") << "the token held when sent, not the caller's";
    EXPECT_FALSE(sent[0].contains("param"));
    EXPECT_EQ(sent[0]["data"].stringValue(),
              SADevicePTZSendCmdRequest::jsonStringDic({{"method", "ptz_presets_get"}, {"param", parame.at("param")}}));
    const auto commands = relayed();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0]["method"].stringValue(), "ptz_presets_get");
    EXPECT_FALSE(bodies("/relay")[0].contains("controlToken"));
    // What the relay's device answered reads as a query result.
    EXPECT_TRUE(SADevicePTZSendCmdRequest::queryResult(relayAnswers.reply)["presetsList"].isArray());
    EXPECT_EQ(SADevicePTZSendCmdRequest::changeStatus(relayAnswers.reply), 1000);
}

TEST(SADevicePTZSendCmdRequestTest, OneLineJSONKeepsThePrettyBlanks) {
    const std::string text =
        SADevicePTZSendCmdRequest::jsonStringDic({{"method", "ptz_presets_get"}, {"param", NSDictionary{{"channelid", 0LL}}}});
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("\"method\" : \"ptz_presets_get\""), std::string::npos) << text;
    EXPECT_NE(text.find("  "), std::string::npos) << "indentation stays";
}

TEST(SADevicePTZSendCmdRequestTest, RepliesReadAsResultsAndStatuses) {
    auto reply = [](PlistValue code, std::optional<std::string> data) {
        NSDictionary value{{"code", code}, {"msg", "m"}};
        if (data) value["data"] = *data;
        return PlistValue(value);
    };
    struct Case {
        const char* name;
        PlistValue reply;
        NSDictionary result;
        long long status;
    };
    const Case cases[] = {
        {"success with a result", reply(1000LL, R"({"error": {"errorcode": 0}, "result": {"max_preset": 8}})"),
         {{"max_preset", 8LL}}, 1000},
        {"success without a result", reply(1000LL, R"({"error": {"errorcode": 0}})"), {}, 1000},
        {"the device refused", reply(1000LL, R"({"error": {"errorcode": 32602}, "result": {"x": 1}})"), {}, 32602},
        {"data that does not parse", reply(1000LL, std::string("{not json")), {}, -6},
        {"data that is JSON of no object", reply(1000LL, std::string("[1]")), {}, -6},
        {"no data", reply(1000LL, std::nullopt), {}, -6},
        {"the service refused", reply(3007LL, R"({"result": {"x": 1}})"), {}, 3007},
        {"data of another kind", PlistValue(NSDictionary{{"code", 1000LL}, {"data", NSDictionary{{"result", 1LL}}}}), {},
         -6},
        {"not a dictionary", PlistValue("garbage"), {}, -1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(SADevicePTZSendCmdRequest::queryResult(item.reply), item.result);
        EXPECT_EQ(SADevicePTZSendCmdRequest::changeStatus(item.reply), item.status);
    }
}

}  // namespace
