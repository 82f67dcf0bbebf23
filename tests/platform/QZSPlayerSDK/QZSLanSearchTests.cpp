// The SDK's LAN services against the local cloud's world devices: the search of the phone's network (each
// network named by the test, so scripts stay apart), the device port's scripted answers, activation, and the
// reader of the replies the SDK hands on. The time-outs run on the main run loop's manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSThread.h"
#include "QZSPlayerSDK/QZSLanExchange.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "support/LocalCloud.h"
#include "support/RunLoopTest.h"

namespace {

using Cloud = NimbravaTest::LocalCloud;

// Real seconds, unlike the time-outs of the SDK, which move only with loop->advance. waitFor casts
// the value to int, so a fraction would be lost.
constexpr double kSearchWait = 20;

// The SDK calls this receiver on its own threads while the test reads it on the main one, so every
// access to the members goes through the mutex and readers get copies.
class SearchReceiver : public DeviceSearchCallBackDelegate {
public:
    void deviceSearchCallBackData(const PlistValue& data) override {
        std::lock_guard lock(_mutex);
        _replies.push_back(data);
        // Once one call has come on the main thread the flag stays false. Without any call it is
        // still true, so it says something only next to a check of the count.
        _offMain = _offMain && !NSThread::isMainThread();
    }
    std::vector<PlistValue> replies() {
        std::lock_guard lock(_mutex);
        return _replies;
    }
    // This goes through replies(), which takes the mutex itself. Calling it with the mutex held
    // would lock it twice.
    size_t count() { return replies().size(); }
    bool allOffMain() {
        std::lock_guard lock(_mutex);
        return _offMain;
    }

private:
    std::mutex _mutex;
    std::vector<PlistValue> _replies;
    bool _offMain = true;
};

// The serials of every "search_device" reply, in order.
std::vector<std::string> serialsOf(const std::vector<PlistValue>& replies) {
    // The borders between replies are lost here: one reply with two devices and two replies with
    // one each give the same list. Tests that care compare the number of replies as well.
    std::vector<std::string> serials;
    for (const auto& reply : replies)
        for (const auto& record : reply["devices"].arrayValue()) serials.push_back(record["sn"].stringValue());
    return serials;
}

// One cloud serves the whole suite, so devices and scripts of earlier tests are still in it. A
// test sees only its own because place() and script() tie them to a network named after the
// running test.
class QZSLanSearchTest : public NimbravaTest::RunLoopTest {
protected:
    static void SetUpTestSuite() { _cloud = new Cloud(); }
    static void TearDownTestSuite() {
        delete _cloud;
        _cloud = nullptr;
    }
    void SetUp() override {
        RunLoopTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs against another
        // endpoint.
        ASSERT_TRUE(sdk->setDeviceEndpoint("127.0.0.1", _cloud->devicePort()));
        sdk->setConnectTimeout(10);
        // The SDK is one shared instance. Its record would otherwise still hold the requests of
        // the test before, and the counts below would be wrong.
        sdk->clearLanRequestRecord();
        sdk->setDeviceSearchDelegate(receiver);
        network = std::string("Lan") + testing::UnitTest::GetInstance()->current_test_info()->name();
        CNSetSupportedInterfaces(NSArray{"en0"});
        join(network);
    }
    void TearDown() override {
        // The receiver goes first, so what the advance below brings to an end is no longer
        // reported to it.
        sdk->setDeviceSearchDelegate({});
        // The time-outs used here are 2, 8 and 10 seconds, so 30 seconds pass them all and
        // whatever is still under way can end before the next test starts.
        loop->advance(30);
        waitForEnd();
        CNResetForTesting();
        RunLoopTest::TearDown();
    }
    static void join(const std::string& name) {
        CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, name}});
    }
    // A world device on this test's network.
    void place(const std::string& serial, const std::string& protocol, bool activated, const std::string& code = "",
               const std::string& ip = "192.168.7.10") {
        // The device is put on the test's network, not on the one the phone is on at the moment.
        // After join() to another name it therefore stays out of reach.
        NimbravaTest::WorldDevice device;
        device.serial = serial;
        device.accessProtocol = protocol;
        device.activated = activated;
        device.password = activated ? "own-pass-01" : "";
        device.verificationCode = code;
        device.ip = ip;
        device.wifi = network;
        device.name = "Lan " + serial;
        _cloud->addWorldDevice(device);
    }
    // The script comes by value because its network is overwritten here. script({}) puts plain
    // answering back for this test's network.
    void script(NimbravaTest::LanScript lan) {
        lan.wifi = network;
        _cloud->setLanScript(lan);
    }
    // The SDK's threads post nothing to the main run loop: the wait looks again every few milliseconds.
    bool waitFor(const std::function<bool()>& condition) {
        // The deadline is taken from the steady clock because the loop's own clock is manual and
        // stands still while the SDK's threads work.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(kSearchWait));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each turn lasts a hundredth of a second at most, and then the condition is looked at
            // again even if nothing woke the loop.
            loop->runUntil(condition, 0.01);
        }
        return true;
    }
    // This returns as soon as enough replies are there, and more may follow. A test that wants an
    // exact number also calls waitForEnd() before it counts.
    bool waitForReplies(size_t count) { return waitFor([&] { return receiver->count() >= count; }); }
    bool waitForEnd() { return waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }); }

    static Cloud* _cloud;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
    std::shared_ptr<SearchReceiver> receiver = std::make_shared<SearchReceiver>();
    std::string network;
};

Cloud* QZSLanSearchTest::_cloud = nullptr;

TEST_F(QZSLanSearchTest, SearchReportsTheDevicesOfThePhonesNetworkOnly) {
    place("LANCLOUD01", "PUBLICCLOUD", true, "CODE42");
    place("LANFRESH01", "ROROZEDA2", false, "", "192.168.7.11");
    // Built by hand, because place() would put the device on the test's own network.
    NimbravaTest::WorldDevice elsewhere;
    elsewhere.serial = "LANELSEWHERE1";
    elsewhere.password = "own-pass-01";
    elsewhere.wifi = "Neighbour";
    _cloud->addWorldDevice(elsewhere);
    sdk->deviceNoIpPortSearchTimeout(8000);
    // The clock is not advanced, so this reply comes from the devices' answers and not from the 8
    // second time-out.
    ASSERT_TRUE(waitForReplies(1));
    ASSERT_TRUE(waitForEnd());
    const auto replies = receiver->replies();
    // With no exchange left under way, a second reply would already be in the list.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(receiver->allOffMain());
    EXPECT_EQ(replies[0]["method"].stringValue(), "search_device");
    EXPECT_EQ(serialsOf(replies), (std::vector<std::string>{"LANCLOUD01", "LANFRESH01"}));
    const PlistValue& cloud = replies[0]["devices"][0];
    EXPECT_EQ(cloud["ip"].stringValue(), "192.168.7.10");
    // The port is a text in the record, while active_status and channel_count must be numbers.
    EXPECT_EQ(cloud["port"].stringValue(), std::to_string(_cloud->devicePort()));
    EXPECT_TRUE(cloud["active_status"].isInteger());
    EXPECT_EQ(cloud["active_status"].intValue(), 1);
    EXPECT_EQ(cloud["protocol"].stringValue(), "PUBLICCLOUD");
    EXPECT_EQ(cloud["verification_code"].stringValue(), "CODE42");
    EXPECT_EQ(cloud["device_name"].stringValue(), "Lan LANCLOUD01");
    EXPECT_TRUE(cloud["channel_count"].isInteger());
    EXPECT_EQ(cloud["deviceType"].stringValue(), "IPC");
    const PlistValue& fresh = replies[0]["devices"][1];
    // The status is 1 for an activated device and 2 for one that is not, so neither is zero.
    EXPECT_EQ(fresh["active_status"].intValue(), 2);
    EXPECT_FALSE(fresh.contains("verification_code"));
    // The request named the network; nothing else was asked.
    const auto sent = sdk->lanRequestRecord();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("wifi").stringValue(), network);
}

TEST_F(QZSLanSearchTest, ScriptedAnswersReachTheReceiverAsTheyCame) {
    place("LANDUP01", "REDERIRE1", true);
    place("LANDUP02", "REDERIRE1", true, "", "192.168.7.12");
    // The field replies counts the callbacks and serials lists the records of all of them
    // together. The duplicates case gives one callback with four records from two devices, which
    // shows that the SDK leaves repeated records in.
    struct Case {
        const char* what;
        NimbravaTest::LanScript lan;
        size_t replies;
        std::vector<std::string> serials;
    };
    const std::vector<Case> cases = {
        {"duplicates", {.duplicates = true}, 1, {"LANDUP01", "LANDUP01", "LANDUP02", "LANDUP02"}},
        {"two replies", {.replies = 2}, 2, {"LANDUP01", "LANDUP02"}},
        // The reply that is not JSON is dropped, the record without "sn" and the text record too.
        {"malformed first", {.malformed = true}, 2, {"LANDUP01", "LANDUP02"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A new receiver starts each round at zero. The round before has fully ended by then, so
        // none of its replies can land here.
        receiver = std::make_shared<SearchReceiver>();
        sdk->setDeviceSearchDelegate(receiver);
        script(each.lan);
        sdk->deviceNoIpPortSearchTimeout(8000);
        // Waiting for the end instead of for a count lets one reply too many show up in the
        // comparison.
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(receiver->count(), each.replies);
        EXPECT_EQ(serialsOf(receiver->replies()), each.serials);
    }
}

TEST_F(QZSLanSearchTest, ASilentNetworkEndsWithOneEmptyReplyAtTheTimeOut) {
    place("LANQUIET01", "REDERIRE1", true);
    script({.silent = true});
    sdk->deviceNoIpPortSearchTimeout(8000);
    // The search was given 8000 milliseconds. 7.9 seconds stay just below that and the next 0.2
    // bring the clock to 8.1, so the reply is pinned to the time-out from both sides.
    loop->advance(7.9);
    EXPECT_EQ(receiver->count(), 0u);
    loop->advance(0.2);
    ASSERT_TRUE(waitForReplies(1));
    ASSERT_TRUE(waitForEnd());
    const auto replies = receiver->replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["method"].stringValue(), "search_device");
    // The list must be there and be an array even when nobody answered, so a receiver can walk it
    // without first asking whether it exists.
    EXPECT_TRUE(replies[0]["devices"].isArray());
    EXPECT_EQ(replies[0]["devices"].count(), 0u);
}

TEST_F(QZSLanSearchTest, OffWifiTheSearchAsksNothingAndEndsEmpty) {
    CNSetCurrentNetworkInfo("en0", std::nullopt);
    sdk->deviceNoIpPortSearchTimeout(8000);
    // No clock is advanced here either: without a network the empty reply comes at once instead of
    // after 8 seconds.
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(receiver->replies()[0]["devices"].count(), 0u);
}

TEST_F(QZSLanSearchTest, TheReceiverIsOneSlotThatANewOneReplacesAndNilClears) {
    place("LANSLOT01", "REDERIRE1", true);
    auto second = std::make_shared<SearchReceiver>();
    // This takes the place of the receiver that SetUp had set, which must then stay at zero.
    sdk->setDeviceSearchDelegate(second);
    sdk->deviceNoIpPortSearchTimeout(8000);
    ASSERT_TRUE(waitFor([&] { return second->count() == 1; }));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(receiver->count(), 0u);
    sdk->setDeviceSearchDelegate({});
    sdk->deviceNoIpPortSearchTimeout(8000);
    ASSERT_TRUE(waitForEnd());
    // The one reply is from the first search. The second search ran to its end with no receiver
    // set.
    EXPECT_EQ(second->count(), 1u);
}

TEST_F(QZSLanSearchTest, ActivationGivesTheFreshDeviceItsPasswordOnce) {
    place("LANACT01", "ROROZEDA2", false);
    sdk->activeDeviceInfoDic({{"method", "activate_device_req"}, {"device_id", "LANACT01"}, {"name", "admin"},
                              {"passwd", "Secret-123"}});
    // The receiver gathers the replies of the whole test, so the waits count 1, 2, 3 and the
    // checks read the indexes 0, 1, 2.
    ASSERT_TRUE(waitForReplies(1));
    auto reply = receiver->replies()[0];
    EXPECT_EQ(reply["method"].stringValue(), "activate_device_resp");
    EXPECT_TRUE(reply["errorcode"].isInteger());
    EXPECT_EQ(reply["errorcode"].intValue(), 0);
    EXPECT_EQ(reply["device_id"].stringValue(), "LANACT01");
    // The password is never kept in the clear by the SDK's record.
    EXPECT_EQ(sdk->lanRequestRecord().back().at("passwd").stringValue(), "***");
    // Now activated: a second activation is refused and the search reports it activated.
    sdk->activeDeviceInfoDic({{"method", "activate_device_req"}, {"device_id", "LANACT01"}, {"name", "admin"},
                              {"passwd", "Other-123"}});
    ASSERT_TRUE(waitForReplies(2));
    // The device had taken the first password, so it refuses this one with error code 1.
    EXPECT_EQ(receiver->replies()[1]["errorcode"].intValue(), 1);
    sdk->deviceNoIpPortSearchTimeout(8000);
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(receiver->replies()[2]["devices"][0]["active_status"].intValue(), 1);
}

TEST_F(QZSLanSearchTest, ActivationAnswersAsScripted) {
    // The field named is the device_id the answer must carry. In the foreign case it is another
    // device's and is still handed on unchanged, so the receiver itself has to compare it with the
    // device it asked.
    struct Case {
        const char* activation;
        const char* password;
        bool answered;
        long long errorcode;
        const char* named;
    };
    const Case cases[] = {
        {"refuse", "Secret-123", true, 1, "LANSCRIPT01"},
        {"foreign", "Secret-123", true, 0, "FOREIGN000001"},
        {"", "short1", true, 2, "LANSCRIPT01"},
        {"silent", "Secret-123", false, 0, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.activation);
        // Each round places the device anew as not activated, so it does not depend on how the
        // round before ended.
        place("LANSCRIPT01", "REDERIRE1", false);
        receiver = std::make_shared<SearchReceiver>();
        sdk->setDeviceSearchDelegate(receiver);
        script({.activation = each.activation});
        sdk->activeDeviceInfoDic({{"method", "activate_device_req"}, {"device_id", "LANSCRIPT01"}, {"name", "admin"},
                                  {"passwd", each.password}});
        // SetUp gave the exchange a limit of 10 seconds. Past it an activation ends without a
        // callback, unlike a search, which reports an empty list.
        if (!each.answered) loop->advance(10.1);
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(receiver->count(), each.answered ? 1u : 0u);
        if (!each.answered) continue;
        const auto reply = receiver->replies()[0];
        EXPECT_EQ(reply["errorcode"].longLongValue(), each.errorcode);
        EXPECT_EQ(reply["device_id"].stringValue(), each.named);
    }
    // A device of another network is not reached at all.
    receiver = std::make_shared<SearchReceiver>();
    sdk->setDeviceSearchDelegate(receiver);
    script({});
    // The phone changes its network while the device stays on the test's own one, so the request
    // finds nobody and again ends in silence.
    join("SomewhereElse");
    sdk->activeDeviceInfoDic({{"method", "activate_device_req"}, {"device_id", "LANSCRIPT01"}, {"passwd", "Secret-123"}});
    loop->advance(10.1);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(receiver->count(), 0u);
}

TEST_F(QZSLanSearchTest, DiscoveryResetEndsTheDiscoveryUnderWay) {
    place("LANDISC01", "ROROZEDA2", false);
    script({.silent = true});
    sdk->deviceDiscoveryStartAutoFast(2000);
    // The exchange counts as under way as soon as the call returns, so this needs no wait.
    EXPECT_EQ(sdk->lanExchangesUnderWay(), 1u);
    sdk->deviceDiscoveryReset();
    ASSERT_TRUE(waitForEnd());
    // A search that runs out gives one empty reply, but one that is reset gives none. The clock
    // was not moved, so the reset alone ended it.
    EXPECT_EQ(receiver->count(), 0u);
    script({});
    // The reset must end only the discovery that was running: a new one works as before.
    sdk->deviceDiscoveryStartAutoFast(2000);
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(serialsOf(receiver->replies()), std::vector<std::string>{"LANDISC01"});
}

// The reader of the port's replies: what it keeps of outside bytes.
TEST(QZSLanReplyTest, KeepsOnlyWellFormedRecordsAndMembers) {
    // The cast is needed because the reader takes raw bytes with a length, as they come off a
    // socket.
    const auto read = [](const std::string& text) {
        return QZSReadLanReply(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    // These are refused as a whole: a reply must be a JSON object with a method, and the method
    // must be a text.
    EXPECT_FALSE(read(""));
    EXPECT_FALSE(read("not json"));
    EXPECT_FALSE(read("[1, 2]"));
    EXPECT_FALSE(read("{\"devices\": []}"));
    EXPECT_FALSE(read("{\"method\": 7}"));
    // Six records go in and two come out, A1 and B2. Among the four that are dropped are the bare
    // number 5, the record without a serial and the one whose serial has 300 characters.
    const auto reply = read(
        "{\"method\": \"search_device\", \"devices\": [{\"sn\": \"A1\", \"ip\": \"1.2.3.4\", \"active_status\": 2, "
        "\"channel_count\": \"4\", \"port\": 80, \"extra\": true}, {\"ip\": \"no serial\"}, {\"sn\": \"\"}, 5, "
        "{\"sn\": \"" + std::string(300, 'X') + "\"}, {\"sn\": \"B2\", \"device_name\": \"" + std::string(300, 'n') + "\"}]}");
    ASSERT_TRUE(reply);
    const PlistValue devices = reply->at("devices");
    ASSERT_EQ(devices.count(), 2u);
    EXPECT_EQ(devices[0]["sn"].stringValue(), "A1");
    EXPECT_EQ(devices[0]["active_status"].intValue(), 2);
    EXPECT_FALSE(devices[0].contains("channel_count"));  // a text where a number belongs
    EXPECT_FALSE(devices[0].contains("port"));           // a number where a text belongs
    EXPECT_FALSE(devices[0].contains("extra"));
    EXPECT_EQ(devices[1]["sn"].stringValue(), "B2");
    // An overlong name costs only that member, while an overlong serial costs the whole record,
    // since a record is nothing without it.
    EXPECT_FALSE(devices[1].contains("device_name"));
    const auto activation = read("{\"method\": \"activate_device_resp\", \"errorcode\": \"0\", \"device_id\": \"A1\"}");
    ASSERT_TRUE(activation);
    // The member of the wrong type is left out and the reply is kept, so whoever reads an
    // activation reply must expect errorcode to be missing.
    EXPECT_FALSE(activation->count("errorcode"));
    EXPECT_EQ(activation->at("device_id").stringValue(), "A1");
    std::string many = "{\"method\": \"search_device\", \"devices\": [";
    // The loop runs up to and including the limit, which makes one record more than allowed. The
    // whole reply is then refused rather than cut to the limit.
    for (size_t index = 0; index <= kLanReplyDevicesLimit; ++index) many += std::string(index ? "," : "") + "{\"sn\": \"S\"}";
    EXPECT_FALSE(read(many + "]}"));
}

}  // namespace
