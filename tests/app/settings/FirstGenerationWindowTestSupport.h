#pragma once
// What the tests of first-generation settings pages share: a camera "Front door" of the test's account
// ("REDERIRE1", user "admin", password "fgpass1"), a live window linked to it over loopback as the live page
// links one, its data channel's packets as the player SDK got them, and the device's answers scripted per kind.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "network/devicelink/SAOneSendData.h"

namespace FirstGenerationTest {

using Bytes = std::vector<uint8_t>;

constexpr double kDeviceWait = 20;  // real seconds a device may take on a loaded machine

// Tells the main run loop of each window event, so that waits wake.
class WindowEvents : public ConnectDelegate {
public:
    void VideoEventCallBackChannel(int channel, int state, const NSDictionary&) override {
        {
            std::lock_guard lock(_mutex);
            _states.insert({channel, state});
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    bool has(int channel, int state) const {
        std::lock_guard lock(_mutex);
        return _states.count({channel, state}) > 0;
    }
    void forget(int channel) {
        std::lock_guard lock(_mutex);
        std::erase_if(_states, [channel](const auto& item) { return item.first == channel; });
    }

private:
    mutable std::mutex _mutex;
    std::set<std::pair<int, int>> _states;
};

class FirstGenerationWindowTest : public SettingsTest::SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        static int count = 0;
        firstCamera = "FGWIN" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({firstCamera, "fgpass1", "Front door", "IPC", "REDERIRE1", "admin", 1, true, account, ""});
        sdk->setConnectDelegate(events);
        sdk->clearDataSendRecord();
        STProgressHUD::dismiss();
        cameraModel = NSNew<SAChannelModel>();
        cameraModel->deviceSn = firstCamera;
        cameraModel->deviceName = "Front door";
        cameraModel->channelId = "0";
        cameraModel->accessProtocol = "REDERIRE1";
        cameraModel->deviceType = "IPC";
        cameraModel->onlineState = "ONLINE";
        cameraModel->devicePwd = "fgpass1";
    }
    void TearDown() override {
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        sdk->setNimbravaSendDataDelegate({});
        sdk->setConnectDelegate({});
        STProgressHUD::dismiss();
        loop->advance(3);
        SettingsPageTest::TearDown();
    }

    // Window ch playing the camera, accepted by the device; the packet record starts empty.
    ::testing::AssertionResult link(int ch) {
        auto view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, 160, 90));
        views.push_back(view);
        events->forget(ch);
        const std::string info = nlohmann::json{{"ip", "127.0.0.1"},       {"port", std::to_string(cloud().devicePort())},
                                                {"user", "admin"},         {"password", "fgpass1"},
                                                {"protocol", "REDERIRE1"}, {"sn", firstCamera}}
                                     .dump();
        if (sdk->deviceConnect(info, ch, view, 0, 1, 0) != 0) return ::testing::AssertionFailure() << "not started";
        if (!waitFor([&] { return events->has(ch, 14) || events->has(ch, 11); }, kDeviceWait))
            return ::testing::AssertionFailure() << "no answer to the handshake";
        if (!events->has(ch, 14)) return ::testing::AssertionFailure() << "refused";
        sdk->clearDataSendRecord();
        return ::testing::AssertionSuccess();
    }
    // How the device answers one kind of setting packet ("settings", "clock", "basic_info" ...): "refused",
    // "silent", "empty_msg", or "" as it should.
    void script(const std::string& kind, const std::string& how) {
        cloud().setDeviceSetting(firstCamera, -1, "dataReply." + kind, PlistValue(how));
    }
    // A setting the whole device keeps, "" when none.
    std::string deviceKeeps(const std::string& key) const { return cloud().deviceSetting(firstCamera, -1, key).stringValue(); }
    // What was handed to the SDK for the window, oldest first, with whether it went out.
    std::vector<QZSPlayerSDK::DataSend> sends(int ch) const {
        std::vector<QZSPlayerSDK::DataSend> found;
        for (const auto& each : sdk->dataSendRecord())
            if (each.channel == ch) found.push_back(each);
        return found;
    }
    // The bytes of the setting packets handed to the SDK for the window, oldest first.
    std::vector<Bytes> packets(int ch) const {
        std::vector<Bytes> found;
        for (const auto& each : sends(ch)) {
            EXPECT_EQ(each.dataType, SAOneSendData::kSetting);
            found.push_back(each.bytes);
        }
        return found;
    }

    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<WindowEvents> events = std::make_shared<WindowEvents>();
    std::vector<UIView::Ptr> views;
    std::string firstCamera;
    SAChannelModel::Ptr cameraModel;
};

}  // namespace FirstGenerationTest
