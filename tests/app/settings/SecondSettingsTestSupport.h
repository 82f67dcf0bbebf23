#pragma once
// What the tests of the second-generation setting pages share: the scene pages' fixture (a local cloud per
// binary, an account with a second-generation camera "Door Cam" of its own) with the relay pointed at that
// cloud, the camera's channel record as the home list gives it, the commands the camera received (the relay
// bodies' "data", parsed), and answers from the relay waited for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "shell/SABaseViewController.h"
#include "support/Pixels.h"

namespace SecondTest {

using namespace SceneTest;
using NimbravaTest::serviceClientsIdle;

class SecondSettingsTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        _savedRelay = sdk->QZSPlayerGetUrl().value_or("");
        sdk->initPlayerSDK(1, "");
        sdk->setRelayURL(cloud().baseURL() + "/relay");
        SASecondTransmission::sharedManager()->destory();
        channel = NSNew<SAChannelModel>();
        channel->deviceSn = camera;
        channel->deviceName = "Door Cam";
        channel->channelId = "0";
        channel->accessProtocol = "ROROZEDA2";
        channel->deviceType = "IPC";
        channel->onlineState = "ONLINE";
        channel->channelState = "ONLINE";
        channel->devicePwd = "campass1";
        cloud().reset();
    }
    void TearDown() override {
        SASecondVideoTRequest::cancelRequest();
        loop->runUntil([] { return SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 10);
        SASecondTransmission::sharedManager()->destory();
        sdk->setRelayURL(_savedRelay.empty() ? "https://localhost:47443/relay" : _savedRelay);
        ScenePageTest::TearDown();
    }

    // Every command the device got since the last reset, oldest first.
    static std::vector<PlistValue> commands(const std::string& method = {}) {
        std::vector<PlistValue> found;
        for (const PlistValue& body : sent("/relay")) {
            PlistValue command = NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
            if (method.empty() || command["method"].stringValue() == method) found.push_back(command);
        }
        return found;
    }
    // The relay's answers all in and handled; commands a page sends from a queue of its own are out first.
    void answered() {
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        ASSERT_TRUE(waitFor([] { return serviceClientsIdle() && SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 20));
        loop->runUntilIdle();
        ASSERT_TRUE(waitFor([] { return serviceClientsIdle() && SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 20));
        loop->runUntilIdle();
    }
    // Answers of commands sent from another queue come in a little later.
    void answeredAfter(const std::function<bool()>& done) {
        ASSERT_TRUE(waitFor([&] {
            loop->runUntilIdle();
            return done();
        }, 20));
        answered();
    }
    // The device's own answer to one command through the application's relay client.
    PlistValue ask(const NSDictionary& command) {
        PlistValue got;
        bool done = false;
        SASecondVideoTRequest::secondSendDataWithModel(
            channel, command,
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                got = SASecondTransmission::deviceAnswer(reply);
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        loop->runUntilIdle();
        return got;
    }
    PlistValue askMethod(const std::string& method, NSDictionary param = {}) {
        return ask({{"method", PlistValue(method)}, {"param", PlistValue(std::move(param))}});
    }
    // The page pushed on a plain root, loaded, its first answers in.
    template <class Page> std::shared_ptr<Page> open(std::shared_ptr<Page> page) {
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        settle();
        return page;
    }
    // The window's picture under artifacts/.
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "settings-second-" + name + ".png");
    }

    std::shared_ptr<QZSPlayerSDK> sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<SAChannelModel> channel;

private:
    std::string _savedRelay;
};

}  // namespace SecondTest
