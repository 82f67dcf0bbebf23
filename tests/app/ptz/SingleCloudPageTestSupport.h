#pragma once
// What the tests of the PTZ page share: the page of one of the suite's channels pushed with the player SDK on
// the simulated devices, each channel's pan-tilt head back at its first-start state, the commands the page sent
// by either road (the relay, "/v1/udms/send_ptz_cmd") and the alert on show.

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSJSONSerialization.h"
#include "app/ptz/PTZPagesTestSupport.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationBar.h"
#include "common/alerts/SAAlertView.h"
#include "network/SABaseModel.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SASingleCloudControlController.h"

namespace PTZPages {

class SingleCloudPageTest : public PTZPageTest {
protected:
    void SetUp() override {
        PTZPageTest::SetUp();
        // The application's bars are opaque: its pages start under the bar.
        navigation->navigationBar()->setTranslucent(false);
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", cloud().devicePort()));
        sdk->setConnectTimeout(20);
        for (const auto& serial : {kCloudCamera, kSecondCamera, kFirstCamera}) {
            cloud().setDeviceSetting(serial, 0, "cmd:ptz", PlistValue());
            cloud().setDeviceSetting(serial, 0, "ptz_fault", PlistValue());
        }
        UIApplication::sharedApplication()->setIdleTimerDisabled(false);
        signIn();
    }
    void TearDown() override {
        if (page) {
            page->setIsTrailRecording(false);
            if (!page->isLeft()) page->back();
            loop->advance(1);
        }
        sdk->disconnect(1);
        settle([] { return true; });
        std::weak_ptr<SASingleCloudControlController> left = page;
        page.reset();
        navigation->popToRootViewControllerAnimated(false);
        loop->advance(5);
        EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return left.expired(); })) << "nothing keeps a left page";
        loop->advance(sdk->connectTimeout() + 1);
        UIApplication::sharedApplication()->setIdleTimerDisabled(false);
        PTZPageTest::TearDown();
    }

    static std::shared_ptr<SAChannelModel> pageChannel(const std::string& serial, const std::string& protocol) {
        auto model = channel(serial, protocol);
        model->deviceName = "Gate camera";
        model->deviceType = "IPC";
        model->shareType = "INIT";
        return model;
    }
    // The control token of the channel, as the page's opener takes it for a cloud-protocol channel.
    void takeToken(const std::string& serial) {
        // A page left before gave its token up on its way out; that release reaches the service first, or it
        // would void the token asked for here.
        NSDispatchWaitForBackgroundWork();
        ASSERT_TRUE(settle(NimbravaTest::serviceClientsIdle));
        Answers answers;
        SAVideoRequest::getControlTokenWithParame({{"deviceSn", PlistValue(serial)}, {"channelId", PlistValue(0LL)}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(settle([&] { return answers.answered() == 1; }));
        const PlistValue token = answers.reply["data"]["controlToken"];
        ASSERT_TRUE(token.isString());
        SADevicePTZSendCmdRequest::setPtzToken(token.stringValue());
        cloud().reset();
    }
    // Pushes the page of the channel and lets its load requests come home. `atLoad` looks at the page right after
    // it loaded, before the run loop runs: no reply or player event has reached it yet.
    void open(const std::string& serial = kSecondCamera, const std::string& protocol = "ROROZEDA2",
              const std::function<void()>& atLoad = {}) {
        if (protocol == "PUBLICCLOUD") takeToken(serial);
        page = NSNew<SASingleCloudControlController>();
        page->setDeviceChannelModel(pageChannel(serial, protocol));
        navigation->pushViewController(page, false);
        if (atLoad) atLoad();
        window->layoutIfNeeded();
        loop->runUntilIdle();
        loadedAtNanoseconds = NSClock::uptimeNanoseconds();
        // Until the connect starts or the realtime reply shows its status.
        settle([&] {
            const auto& video = page->containerView();
            return !video || video->videoStatus() != 1 || page->connectCount() > 0 || !video->statusLabel()->isHidden();
        });
    }
    bool playing() {
        return settle([&] { return page->containerView()->videoStatus() == 3; });
    }
    // The commands {"method", "param"} the page's channel received by its road, oldest first.
    std::vector<PlistValue> commands() const {
        std::vector<PlistValue> found = relayed();
        for (const auto& body : bodiesFor("/v1/udms/send_ptz_cmd"))
            found.push_back(NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue())));
        return found;
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> names;
        for (const auto& command : commands()) names.push_back(command["method"].stringValue());
        return names;
    }
    // The last command of that method; null when none.
    PlistValue lastCommand(const std::string& method) const {
        PlistValue found;
        for (const auto& command : commands())
            if (command["method"].stringValue() == method) found = command;
        return found;
    }
    bool sentCount(const std::string& method, size_t count) {
        return settle([&] {
            size_t n = 0;
            for (const auto& name : methods()) n += name == method;
            return n >= count;
        });
    }
    // The device's next answer by either road: a whole relay or service body.
    void nextReply(const std::string& protocol, const std::string& body) {
        NimbravaTest::ForcedReply reply;
        reply.path = protocol == "PUBLICCLOUD" ? "/v1/udms/send_ptz_cmd" : "/relay";
        if (body.empty())
            reply.httpStatus = 500;
        else
            reply.body = body;
        cloud().force(reply);
    }
    // One of unsuccessfulReplies() for the next command by the protocol's road.
    void scriptFor(const std::string& protocol, const Outcome& outcome) {
        if (outcome.deviceAnswer.empty()) return nextReply(protocol, outcome.body);
        nextReply(protocol, NSJSONSerialization::dataWithJSONObject(
                                PlistValue(NSDictionary{{"code", PlistValue(1000LL)}, {"data", PlistValue(outcome.deviceAnswer)}}))
                                ->string());
    }
    // A user's tap: the clock first passes the repeat-tap guard's half second, as a user's next tap would; the
    // query the tap started then comes home and its loading mask goes (a message stays), so the next tap
    // reaches the page.
    void tapAndSettle(const UIView::Ptr& view) {
        // A message on show takes the touches (its clear mask) until it goes.
        for (int i = 0; i < 100 && SVProgressHUD::isVisible(); ++i) loop->advance(0.1);
        loop->advance(0.6);
        input->tap(view);
        loop->runUntilIdle();
        settle([] { return !SVProgressHUD::isVisible() || !SVProgressHUD::sharedView()->statusLabel()->text().empty(); });
        loop->advance(0.3);
    }
    void tapTab(NSInteger index) { tapAndSettle(page->categoryView()->items()[size_t(index)]); }
    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    // The roads of the two generations that take device commands.
    static const std::vector<std::pair<std::string, std::string>>& commandRoads() {
        static const std::vector<std::pair<std::string, std::string>> roads{{kSecondCamera, "ROROZEDA2"},
                                                                            {kCloudCamera, "PUBLICCLOUD"}};
        return roads;
    }

    SASingleCloudControlController::Ptr page;
    int64_t loadedAtNanoseconds = 0;
};

}  // namespace PTZPages
