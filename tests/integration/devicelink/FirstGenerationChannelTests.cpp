// First-generation settings through the data channel of connected windows, against the local cloud service's
// simulated devices: what a packet sets, the next packet reads back, per channel, and after the service starts
// again in the same folder.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "support/LocalCloud.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

constexpr double kDeviceWait = 20;  // real seconds a device may take on a loaded machine
constexpr const char* kDevicePassword = "first;gen=pw";

// Keeps what arrives on the SDK's threads, read as the pages read it, and wakes the main run loop.
class Receiver : public ConnectDelegate, public NimbravaSendDataDelegate {
public:
    void VideoEventCallBackChannel(int channel, int state, const NSDictionary&) override {
        {
            std::lock_guard lock(_mutex);
            _states.emplace_back(channel, state);
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    void nimbravaSendDataCallBackChannel(int channel, int state, const NSDictionary& reply) override {
        auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, state, PlistValue(reply));
        {
            std::lock_guard lock(_mutex);
            _replies.emplace_back(channel, data);
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    void forget(int channel) {
        std::lock_guard lock(_mutex);
        std::erase_if(_states, [channel](const auto& item) { return item.first == channel; });
    }
    bool hasState(int channel, int state) const {
        std::lock_guard lock(_mutex);
        for (const auto& [ch, s] : _states)
            if (ch == channel && s == state) return true;
        return false;
    }
    // The replies of a window since the last take.
    std::vector<SAOneRecevieData::Ptr> take(int channel) {
        std::lock_guard lock(_mutex);
        std::vector<SAOneRecevieData::Ptr> found;
        for (auto it = _replies.begin(); it != _replies.end();)
            if (it->first == channel) {
                found.push_back(it->second);
                it = _replies.erase(it);
            } else {
                ++it;
            }
        return found;
    }
    size_t count(int channel) const {
        std::lock_guard lock(_mutex);
        size_t n = 0;
        for (const auto& reply : _replies) n += reply.first == channel;
        return n;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<int, int>> _states;
    std::vector<std::pair<int, SAOneRecevieData::Ptr>> _replies;
};

class FirstGenerationChannelTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        _folder = NimbravaTest::makeTemporaryDirectory("nimbrava-firstgen-");
        startCloud();
        sdk->setConnectDelegate(receiver);
        sdk->setNimbravaSendDataDelegate(receiver);
        serial = std::string("FG") + testing::UnitTest::GetInstance()->current_test_info()->name();
        serial = serial.substr(0, 40);
        NimbravaTest::SimulatedDevice device;
        device.serial = serial;
        device.password = kDevicePassword;
        device.name = "Porch recorder";
        device.deviceType = "NVR";
        device.channels = 2;
        cloud->addDevice(device);
    }
    void TearDown() override {
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        loop->runUntilIdle();
        cloud.reset();
        std::filesystem::remove_all(_folder);
        RunLoopTest::TearDown();
    }
    void startCloud() { cloud = std::make_unique<NimbravaTest::LocalCloud>(true, _folder + "/cloud"); }
    void restartCloud() {
        for (int ch = 1; ch <= 16; ++ch) sdk->disconnect(ch);
        cloud.reset();
        startCloud();
    }
    std::string info(const std::string& password = kDevicePassword) const {
        return nlohmann::json{{"ip", "127.0.0.1"},       {"port", std::to_string(cloud->devicePort())},
                              {"user", "admin"},         {"password", password},
                              {"protocol", "REDERIRE1"}, {"sn", serial}}
            .dump(4);
    }
    // Window ch on the device's channel, accepted by the device.
    ::testing::AssertionResult connect(int ch, int deviceChannel, const std::string& password = kDevicePassword) {
        auto view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, 160, 90));
        views.push_back(view);
        receiver->forget(ch);
        // Remote channels count from 0.
        if (sdk->deviceConnect(info(password), ch, view, deviceChannel - 1, 1, 0) != 0)
            return ::testing::AssertionFailure() << "not started";
        if (!loop->runUntil([&] { return receiver->hasState(ch, 14) || receiver->hasState(ch, 11); }, kDeviceWait))
            return ::testing::AssertionFailure() << "no answer to the handshake";
        if (!receiver->hasState(ch, 14)) return ::testing::AssertionFailure() << "refused";
        return ::testing::AssertionSuccess();
    }
    // Sends, then waits for the answer of this kind on the window, whatever else arrives meanwhile.
    SAOneRecevieData::Ptr ask(int ch, int64_t kind, const std::function<void()>& send) {
        receiver->take(ch);
        send();
        SAOneRecevieData::Ptr found;
        loop->runUntil(
            [&] {
                for (auto& reply : receiver->take(ch))
                    if (reply->chatType() == kind) found = reply;
                return found != nullptr;
            },
            kDeviceWait);
        return found;
    }
    static std::string value(const SAOneRecevieData::Ptr& reply, const std::string& key) {
        if (!reply || !reply->afterDict()) return "(none)";
        const auto found = reply->afterDict()->find(key);
        return found == reply->afterDict()->end() ? "(absent)" : found->second;
    }
    SAOneRecevieData::Ptr basicInfo(int ch) {
        return ask(ch, SAOneRecevieData::kBasicInfo, [ch] { SAOneSendData::sendRemoteGetBasicInfo(ch); });
    }

    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::unique_ptr<NimbravaTest::LocalCloud> cloud;
    std::vector<UIView::Ptr> views;
    std::string serial;

private:
    std::string _folder;
};

TEST_F(FirstGenerationChannelTest, SettingsAreReadBackAndOutliveARestart) {
    ASSERT_TRUE(connect(1, 1));
    auto reply = basicInfo(1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(value(reply, "SerialNumber"), serial);
    EXPECT_EQ(value(reply, "bMDEnable"), "0");
    EXPECT_EQ(value(reply, "MobileQuality"), "1");

    reply = ask(1, SAOneRecevieData::kMotionSetting, [] { SAOneSendData::RemoteSetMotionDetectingStatus(1, 1); });
    EXPECT_EQ(value(reply, "bMDEnable"), "1");
    reply =
        ask(1, SAOneRecevieData::kMotionSetting, [] { SAOneSendData::remoteSetSensitivity(1, "nMDSensitivity=5;"); });
    EXPECT_EQ(value(reply, "nMDSensitivity"), "5");
    reply = ask(1, SAOneRecevieData::kMotionSensitivity, [] { SAOneSendData::RemoteReadSensitivity(1); });
    EXPECT_EQ(value(reply, "bMDEnable"), "1");
    EXPECT_EQ(value(reply, "nMDSensitivity"), "5");

    // The short forms are read back through the basic information.
    SAOneSendData::RemoteSetDeviceWithTimezone(1, -5);
    SAOneSendData::RemoteWithDeviceSetFrameParamLocalChannel(1, 2);
    SAOneSendData::RemoteSetAlarmTime(1, "08:00:00", "18:30:00");
    SAOneSendData::RemoteAlarmVedio(1);
    SAOneSendData::flipScreeWithChannel(1, 6);
    reply = basicInfo(1);
    EXPECT_EQ(value(reply, "timezone"), "-5");
    EXPECT_EQ(value(reply, "bSntp"), "1");
    EXPECT_EQ(value(reply, "MobileQuality"), "2");
    EXPECT_EQ(value(reply, "alarmTime0"), "08:00:00-18:30:00");
    EXPECT_EQ(value(reply, "storageMode"), "2");
    EXPECT_EQ(value(reply, "bRecAlarmEnable"), "1");
    EXPECT_EQ(value(reply, "effect_flag"), "6");

    restartCloud();
    ASSERT_TRUE(connect(1, 1));
    reply = basicInfo(1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(value(reply, "timezone"), "-5");
    EXPECT_EQ(value(reply, "MobileQuality"), "2");
    EXPECT_EQ(value(reply, "effect_flag"), "6");
    EXPECT_EQ(value(reply, "bMDEnable"), "1");
    EXPECT_EQ(value(reply, "nMDSensitivity"), "5");
}

// A channel's settings are its own; the device's clock settings are the whole device's.
TEST_F(FirstGenerationChannelTest, ChannelsKeepTheirOwnSettings) {
    ASSERT_TRUE(connect(3, 1));
    ASSERT_TRUE(connect(4, 2));
    auto reply = ask(4, SAOneRecevieData::kMotionSetting, [] { SAOneSendData::RemoteSetMotionDetectingStatus(4, 1); });
    EXPECT_EQ(value(reply, "bMDEnable"), "1");
    SAOneSendData::RemoteSetDeviceWithTimezone(4, 9);
    EXPECT_EQ(value(basicInfo(4), "timezone"), "9");
    reply = basicInfo(3);
    EXPECT_EQ(value(reply, "ChannelNumber"), "1");
    EXPECT_EQ(value(reply, "bMDEnable"), "0");
    EXPECT_EQ(value(reply, "timezone"), "9");
}

TEST_F(FirstGenerationChannelTest, TheSdCardAndItsFormatting) {
    ASSERT_TRUE(connect(2, 1));
    auto reply = ask(2, SAOneRecevieData::kSdInfo, [] { SAOneSendData::getSdInfoWithchannel(2); });
    EXPECT_EQ(value(reply, "nStorage"), "1");
    EXPECT_NE(value(reply, "nUsedSize"), "0");
    reply = ask(2, SAOneRecevieData::kSdFormatted, [] { SAOneSendData::formatSdInfoWithchannel(2); });
    ASSERT_TRUE(reply);
    reply = ask(2, SAOneRecevieData::kSdInfo, [] { SAOneSendData::getSdInfoWithchannel(2); });
    EXPECT_EQ(value(reply, "nUsedSize"), "0");
}

// The device takes the new password; the next connection needs it, the old one is refused.
TEST_F(FirstGenerationChannelTest, APasswordChangeTakesEffect) {
    ASSERT_TRUE(connect(5, 1));
    auto reply = ask(5, SAOneRecevieData::kPasswordChanged,
                     [] { SAOneSendData::sendChangePwdChannel(5, "admin", "n3w-pass", "\xE5\xAE\xA2\xE5\x8E\x85"); });
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->afterDict());
    sdk->disconnect(5);
    EXPECT_FALSE(connect(6, 1));
    EXPECT_TRUE(connect(7, 1, "n3w-pass"));
}

// A change for another user is refused, which no reader takes for acceptance.
TEST_F(FirstGenerationChannelTest, APasswordChangeForAnotherUserIsRefused) {
    ASSERT_TRUE(connect(8, 1));
    SAOneSendData::sendChangePwdChannel(8, "guest", "n3w-pass", "");
    SAOneSendData::sendRemoteGetBasicInfo(8);
    ASSERT_TRUE(loop->runUntil([&] { return receiver->count(8) >= 2; }, kDeviceWait));
    const auto replies = receiver->take(8);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]->chatType(), 0);
    EXPECT_EQ(replies[0]->dataDict()["error"].stringValue(), "refused");
    EXPECT_EQ(replies[1]->chatType(), SAOneRecevieData::kBasicInfo);
    sdk->disconnect(8);
    EXPECT_TRUE(connect(9, 1));
}

// Pan-tilt words go out without an answer; the channel goes on answering what follows them.
TEST_F(FirstGenerationChannelTest, PanTiltIsNotAnswered) {
    ASSERT_TRUE(connect(10, 1));
    sdk->clearDataSendRecord();
    SAOneSendData::sendCloudOperationChannel(10, 3, 200);
    const auto reply = basicInfo(10);
    ASSERT_TRUE(reply);
    const auto record = sdk->dataSendRecord();
    ASSERT_GE(record.size(), 1u);
    EXPECT_TRUE(record[0].sent);
    EXPECT_EQ(record[0].dataType, SAOneSendData::kPanTilt);
    EXPECT_EQ(receiver->take(10).size(), 0u);
}

}  // namespace
