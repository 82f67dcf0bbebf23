#pragma once
// What the tests of the pan-tilt page's trail, keep-watch and timed-task tabs share: a page opened on a head
// of its own (a fresh simulated device a test, so each starts from the factory state), on either road a
// command takes (true: a second-generation channel over the relay; false: a cloud channel through
// "/v1/udms/send_ptz_cmd" with its control token), the commands the head received there, scripted replies on
// that road, and taps on the page's tabs and alerts.

#include <string>
#include <vector>

#include "Foundation/NSJSONSerialization.h"
#include "UIKit/UIButton.h"
#include "app/ptz/PTZPagesTestSupport.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SASingleCloudControlController.h"

namespace PTZTabs {

using namespace PTZPages;

class PTZTabsTest : public PTZPageTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PTZPageTest::SetUp();
        signIn();
        static int made = 0;
        char serial[16];
        std::snprintf(serial, sizeof serial, "TAB%s%07d", relayRoad() ? "R" : "C", ++made);
        _serial = serial;
        NimbravaTest::SimulatedDevice head;
        head.serial = _serial;
        head.password = kPassword;
        head.name = "Tabs " + _serial;
        head.accessProtocol = protocol();
        cloud().addDevice(head);
        if (!relayRoad()) takeToken();
    }
    bool relayRoad() const { return GetParam(); }
    const char* protocol() const { return relayRoad() ? "ROROZEDA2" : "PUBLICCLOUD"; }
    const char* commandPath() const { return relayRoad() ? "/relay" : "/v1/udms/send_ptz_cmd"; }
    const std::string& serial() const { return _serial; }

    void takeToken() {
        Answers answers;
        SAVideoRequest::getControlTokenWithParame({{"deviceSn", _serial}, {"channelId", 0LL}}, answers.success(),
                                                  answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        ASSERT_TRUE(answers.reply["data"]["controlToken"].isString()) << answers.reply.description();
        SADevicePTZSendCmdRequest::setPtzToken(answers.reply["data"]["controlToken"].stringValue());
    }
    // The page on this test's head, loaded, with its first three queries answered. Its video is not asked
    // for (the realtime address fails, which the page only shows), so no player event can close the page
    // under a test of its tabs.
    void open() {
        for (const char* path : {"/v1/udms/device/media/get_realtime_url", "/v1/udms/device/media/get_qmv_realtime_url"}) {
            NimbravaTest::ForcedReply noVideo;
            noVideo.path = path;
            noVideo.httpStatus = 500;
            cloud().force(noVideo);
        }
        page = NSNew<SASingleCloudControlController>();
        page->setDeviceChannelModel(channelModel(_serial, protocol()));
        push(page);
        ASSERT_TRUE(commandCount(3));
    }
    // The head's commands {"method", "param"} on this test's road, oldest first.
    std::vector<PlistValue> commands() const {
        std::vector<PlistValue> found;
        for (const auto& body : bodiesFor(commandPath()))
            found.push_back(NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue())));
        return found;
    }
    std::vector<PlistValue> commandsOf(const std::string& method) const {
        std::vector<PlistValue> found;
        for (const auto& command : commands())
            if (command["method"].stringValue() == method) found.push_back(command);
        return found;
    }
    // Runs until `count` commands went to the head and their replies came home.
    bool commandCount(size_t count) { return settle([&] { return commands().size() >= count; }); }
    // Runs until one more command of the method than `before` went out and came back.
    bool sent(const std::string& method, size_t before = 0) {
        return settle([&] { return commandsOf(method).size() > before; });
    }
    // The next reply on this test's road: the device's answer inside a 1000 reply, a whole body, or a failure.
    void scriptRoad(const Outcome& outcome) {
        NimbravaTest::ForcedReply reply;
        reply.path = commandPath();
        if (!outcome.deviceAnswer.empty())
            reply.body = NSJSONSerialization::dataWithJSONObject(
                             PlistValue(NSDictionary{{"code", PlistValue(1000LL)}, {"data", PlistValue(outcome.deviceAnswer)}}))
                             ->string();
        else if (outcome.body.empty())
            reply.httpStatus = 500;
        else
            reply.body = outcome.body;
        cloud().force(reply);
    }
    // The head's answer to one query, asked straight through the command table (not through the page).
    template <class Send> PlistValue ask(Send send, NSDictionary param = {}) {
        param["channelid"] = 0LL;
        const NSDictionary parame{{"deviceSn", _serial}, {"channelId", 0LL}, {"param", param}};
        Answers answers;
        send(parame, channelModel(_serial, protocol()), answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return PlistValue(SADevicePTZSendCmdRequest::queryResult(answers.reply));
    }
    void showTab(NSInteger index) {
        page->categoryView()->selectItemAtIndex(index);
        page->showItemViewWithIndex(index);
        window->layoutIfNeeded();
    }
    // Taps a button as a finger does, once the last text HUD (which takes the touches while shown) is gone;
    // the plain buttons' repeat guard wants half a second between taps.
    void press(const UIView::Ptr& view) {
        ASSERT_TRUE(view);
        for (int i = 0; i < 6 && SVProgressHUD::isVisible(); ++i) UIEventInjector::advance(1);
        window->layoutIfNeeded();
        input->tap(view);
        loop->advance(0.6);
    }
    // Answers the page's alert with its button (0 the first).
    void answerAlert(NSInteger index) {
        ASSERT_TRUE(page->timeAlertView());
        UIEventInjector::advance(0.5);  // its pop-in
        press(page->timeAlertView()->viewWithTag(SAAlertView::firstButtonTag + index));
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 2));
    }
    // Whether the page reads the outcome as the head's answer (a refusal) rather than as a failed request. An
    // answer that does not read is a failed request on both roads.
    static bool answered(const Outcome& outcome) {
        if (!outcome.deviceAnswer.empty())
            return NSJSONSerialization::JSONObjectWithData(std::string_view(outcome.deviceAnswer)).isDictionary();
        return outcome.body.find('{') == 0;
    }

    SASingleCloudControlController::Ptr page;

private:
    std::string _serial;
};

inline std::string roadName(const testing::TestParamInfo<bool>& info) { return info.param ? "Relay" : "SendPtzCmd"; }

}  // namespace PTZTabs
