// First-generation settings through the data channel of connected windows, against the local cloud service's
// simulated devices: what a packet sets, the next packet reads back, per channel, and after the service starts
// again in the same folder.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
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
        // 2: no device there (one away after a restart).
        if (!loop->runUntil([&] { return receiver->hasState(ch, 14) || receiver->hasState(ch, 11) || receiver->hasState(ch, 2); },
                            kDeviceWait))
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

// Holds the window's thread inside a reply until the main thread lets it go, so what the test does meanwhile
// comes before the next reply whatever the threads do.
class Holder : public NimbravaSendDataDelegate {
public:
    void nimbravaSendDataCallBackChannel(int, int, const NSDictionary&) override {
        std::unique_lock lock(_mutex);
        _held = true;
        dispatch_async(dispatch_get_main_queue(), [] {});
        _released.wait_for(lock, std::chrono::seconds(30), [this] { return _free; });
    }
    bool held() const {
        std::lock_guard lock(_mutex);
        return _held;
    }
    void release() {
        {
            std::lock_guard lock(_mutex);
            _free = true;
        }
        _released.notify_all();
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _held = false, _free = false;
};

// The receiver set last gets the replies; the one it replaced gets nothing more.
TEST_F(FirstGenerationChannelTest, AReplacedReceiverGetsNoMoreReplies) {
    ASSERT_TRUE(connect(11, 1));
    ASSERT_TRUE(basicInfo(11));
    auto second = std::make_shared<Receiver>();
    sdk->setNimbravaSendDataDelegate(second);
    SAOneSendData::sendRemoteGetBasicInfo(11);
    ASSERT_TRUE(loop->runUntil([&] { return second->count(11) >= 1; }, kDeviceWait));
    EXPECT_EQ(receiver->count(11), 0u);
    // Cleared, then set again: the one set again gets what follows.
    sdk->setNimbravaSendDataDelegate({});
    sdk->setNimbravaSendDataDelegate(receiver);
    EXPECT_TRUE(basicInfo(11));
    EXPECT_EQ(second->take(11).size(), 1u);
}

// Each reply is one call with the members the pages read, of their types.
TEST_F(FirstGenerationChannelTest, AReplyHasEveryMemberThePagesRead) {
    ASSERT_TRUE(connect(12, 1));
    for (const auto& [kind, send] : std::vector<std::pair<int64_t, std::function<void()>>>{
             {SAOneRecevieData::kBasicInfo, [] { SAOneSendData::sendRemoteGetBasicInfo(12); }},
             {SAOneRecevieData::kSdInfo, [] { SAOneSendData::getSdInfoWithchannel(12); }},
             {SAOneRecevieData::kMotionSensitivity, [] { SAOneSendData::RemoteReadSensitivity(12); }}}) {
        const auto reply = ask(12, kind, send);
        ASSERT_TRUE(reply) << kind;
        const PlistValue& members = reply->dataDict();
        for (const char* name : {"packet_type", "packet_count", "packet_id", "extend_type", "extend_arg1", "extend_arg2",
                                 "extend_arg3"})
            EXPECT_TRUE(members[name].isInteger()) << kind << " " << name;
        EXPECT_TRUE(members["msg"].isString()) << kind;
        EXPECT_EQ(members["extend_arg2"].longLongValue(), 0);
        EXPECT_EQ(members["extend_arg3"].longLongValue(), 0);
    }
}

// Channel 0 is no window: nothing is sent or recorded, so no reply can come; a window without a connection
// records what it was handed, unsent.
TEST_F(FirstGenerationChannelTest, ChannelZeroSendsNothing) {
    sdk->clearDataSendRecord();
    const std::vector<uint8_t> bytes{0x05, 0x40, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(sdk->QZSNimbravaSendData(0, SAOneSendData::kSetting, bytes.data(), int(bytes.size())), -1);
    EXPECT_EQ(SAOneSendData::sendRemoteGetBasicInfo(0), -1);
    EXPECT_EQ(SAOneSendData::DeviceRestartWithChannel(0), -1);
    EXPECT_TRUE(sdk->dataSendRecord().empty());
    EXPECT_EQ(SAOneSendData::sendRemoteGetBasicInfo(13), -1);
    const auto record = sdk->dataSendRecord();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].channel, 13);
    EXPECT_FALSE(record[0].sent);
}

// A page that asked and left before the answer came: the answer goes to the page that set itself last.
TEST_F(FirstGenerationChannelTest, AReplyAfterLeavingGoesToTheLastReceiver) {
    ASSERT_TRUE(connect(14, 1));
    auto holder = std::make_shared<Holder>();
    sdk->setNimbravaSendDataDelegate(holder);
    SAOneSendData::sendRemoteGetBasicInfo(14);
    ASSERT_TRUE(loop->runUntil([&] { return holder->held(); }, kDeviceWait));
    // The window's thread waits in the holder: the next answer cannot be handed on yet.
    auto leaving = std::make_shared<Receiver>(), next = std::make_shared<Receiver>();
    sdk->setNimbravaSendDataDelegate(leaving);
    SAOneSendData::RemoteReadSensitivity(14);
    sdk->setNimbravaSendDataDelegate(next);
    leaving.reset();
    holder->release();
    ASSERT_TRUE(loop->runUntil([&] { return next->count(14) >= 1; }, kDeviceWait));
    const auto replies = next->take(14);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->chatType(), SAOneRecevieData::kMotionSensitivity);
}

TEST_F(FirstGenerationChannelTest, DisconnectEndsTheWindowsDataChannel) {
    ASSERT_TRUE(connect(15, 1));
    ASSERT_TRUE(connect(16, 1));
    sdk->clearConnectionRecord();
    sdk->disconnect(15);
    EXPECT_EQ(SAOneSendData::sendRemoteGetBasicInfo(15), -1);
    EXPECT_EQ(sdk->connectionRecord(), std::vector<std::string>{"disconnect:15"});
    // The other window goes on.
    EXPECT_TRUE(basicInfo(16));
}

// A restart is answered with an empty text; then the stream ends and the device takes no connection until its
// scripted time is over.
TEST_F(FirstGenerationChannelTest, ARestartAnswersThenEndsTheStreamAndTheDeviceIsAwayForAWhile) {
    cloud->setDeviceSetting(serial, -1, "restartMilliseconds", PlistValue("5000"));
    ASSERT_TRUE(connect(2, 1));
    const auto reply = ask(2, 0, [] { SAOneSendData::DeviceRestartWithChannel(2); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->dataDict()["packet_count"].longLongValue(), 1);
    EXPECT_EQ(reply->dataDict()["extend_type"].longLongValue(), 0xA0);
    EXPECT_EQ(reply->dataDict()["msg"].stringValue(), "");
    ASSERT_TRUE(loop->runUntil([&] { return receiver->hasState(2, 12) || receiver->hasState(2, 2) || receiver->hasState(2, 6); },
                               kDeviceWait))
        << "the stream goes on";
    // Away: a new connection finds no device.
    sdk->disconnect(2);
    receiver->forget(3);
    auto view = std::make_shared<UIView>();
    view->initWithFrame(CGRectMake(0, 0, 160, 90));
    views.push_back(view);
    ASSERT_EQ(sdk->deviceConnect(info(), 3, view, 0, 1, 0), 0);
    ASSERT_TRUE(loop->runUntil([&] { return receiver->hasState(3, 2) || receiver->hasState(3, 14); }, kDeviceWait));
    EXPECT_TRUE(receiver->hasState(3, 2));
    EXPECT_FALSE(receiver->hasState(3, 14));
    // Back after its time.
    // Back after its time (the service's own clock): tried again until it takes the connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool back = false;
    while (!back && std::chrono::steady_clock::now() < deadline) {
        sdk->disconnect(3);
        back = connect(3, 1);
    }
    EXPECT_TRUE(back);
    EXPECT_TRUE(basicInfo(3));
}

}  // namespace
