#pragma once
// What the tests of the pan-tilt editor pages share: the live panels' local cloud, a page pushed onto a
// navigation controller at the window's root, the commands the relay received, and scripted relay replies.

#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "UIKit/UINavigationController.h"
#include "app/live/panels/LivePanelsTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPresetModel.h"
#include "shell/SABaseViewController.h"

namespace PTZPages {

using namespace LivePanels;

// The replies every page flow meets besides success.
struct Outcome {
    const char* name;
    std::string deviceAnswer;        // the device's answer inside a 1000 reply; empty: the whole body below
    std::string body;                // a whole relay body; empty with no device answer: an HTTP failure
};
inline const std::vector<Outcome>& unsuccessfulReplies() {
    static const std::vector<Outcome> outcomes{
        {"refused by the device", R"({"error": {"errorcode": 3}, "result": {}})", ""},
        {"refused by the service", "", R"({"code": 3004, "msg": "offline"})"},
        {"malformed", "", "<html>"},
        {"failed", "", ""},
    };
    return outcomes;
}

class PTZPageTest : public LivePanelsTest {
protected:
    void SetUp() override {
        LivePanelsTest::SetUp();
        SVProgressHUD::resetForTesting();
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(NSNew<SABaseViewController>());
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        navigation->setViewControllers({}, false);
        window->setRootViewController(nullptr);
        navigation.reset();
        SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
        LivePanelsTest::TearDown();
        SVProgressHUD::resetForTesting();
    }
    static std::shared_ptr<SAChannelModel> channel(const std::string& serial = kSecondCamera,
                                                   const std::string& protocol = "ROROZEDA2") {
        return channelModel(serial, protocol);
    }
    static std::vector<SAPresetModel::Ptr> presets() {
        std::vector<SAPresetModel::Ptr> list;
        for (auto [number, name] : {std::pair{1, "Door"}, std::pair{2, "Gate"}, std::pair{5, "Yard"}}) {
            auto preset = NSNew<SAPresetModel>();
            preset->presetno = number;
            preset->name = name;
            list.push_back(preset);
        }
        return list;
    }
    void push(const UIViewController::Ptr& page) {
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    // The relay's commands {"method", "param"}, oldest first.
    std::vector<PlistValue> relayed() const {
        std::vector<PlistValue> commands;
        for (const auto& body : bodiesFor("/relay"))
            commands.push_back(NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue())));
        return commands;
    }
    // Runs until the relay has taken `count` commands and their replies came home.
    bool relayedCount(size_t count) { return settle([&] { return relayed().size() >= count; }); }
    // The relay's next reply: the device's answer (JSON text inside a 1000 reply), or a whole body.
    void deviceAnswers(const std::string& answer) {
        NimbravaTest::ForcedReply reply;
        reply.path = "/relay";
        reply.body = NSJSONSerialization::dataWithJSONObject(
                         PlistValue(NSDictionary{{"code", PlistValue(1000LL)}, {"data", PlistValue(answer)}}))
                         ->string();
        cloud().force(reply);
    }
    // One of unsuccessfulReplies() for the next relay request.
    void script(const Outcome& outcome);

    UINavigationController::Ptr navigation;
};

inline void PTZPageTest::script(const Outcome& outcome) {
    if (!outcome.deviceAnswer.empty()) return deviceAnswers(outcome.deviceAnswer);
    NimbravaTest::ForcedReply reply;
    reply.path = "/relay";
    if (outcome.body.empty())
        reply.httpStatus = 500;
    else
        reply.body = outcome.body;
    cloud().force(reply);
}

}  // namespace PTZPages
