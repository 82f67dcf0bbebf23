/*
 * Checks the shared SDK object's records, the reading of a device's JSON description into a
 * connection target, and the mapping of connect answers to states, codes and texts. The SDK object
 * outlives each test, so tests clear its records before relying on them. The other tests run
 * tables of cases, and each target is built with a fallback endpoint to use when the described
 * address cannot be reached directly. The last test collects the codes it has checked and then
 * looks them up in the string tables of both languages, in a folder named by the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "QZSPlayerSDK/QZSDeviceTarget.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "support/TestSupport.h"

namespace {

TEST(QZSPlayerSDK, KeepsTheTalkSettingsItWasGiven) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    EXPECT_EQ(QZSPlayerSDK::shareInstanceSDK(), sdk);
    // Entries left by earlier calls in the same process would shift the indexes checked below.
    sdk->clearTalkDeviceInfoRecord();
    sdk->playerDeviceTalkDeviceInfo({{"agc_value", 1.5f}});
    sdk->playerDeviceTalkDeviceInfo({{"agc_value", 2.0f}});
    auto record = sdk->talkDeviceInfoRecord();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_FLOAT_EQ(record[0].at("agc_value").floatValue(), 1.5f);
    EXPECT_FLOAT_EQ(record[1].at("agc_value").floatValue(), 2.0f);
    sdk->clearTalkDeviceInfoRecord();
    EXPECT_TRUE(sdk->talkDeviceInfoRecord().empty());
}

TEST(QZSPlayerSDK, RecordsTheConnectionOperationsInOrder) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->clearConnectionRecord();
    sdk->disconnect(3);
    sdk->playerPreconnectionClear();
    sdk->disconnect(16);
    EXPECT_EQ(sdk->connectionRecord(),
              (std::vector<std::string>{"disconnect:3", "playerPreconnectionClear", "disconnect:16"}));
    sdk->clearConnectionRecord();
    EXPECT_TRUE(sdk->connectionRecord().empty());
}

}  // namespace

namespace {

TEST(QZSDeviceTarget, OnlyLoopbackAddressesAreReachedAtTheirOwnPort) {
    struct Case {
        const char* info;
        std::string host;
        int port;
        bool relayed;
    } cases[] = {
        {R"({"ip": "127.0.0.1", "port": "5000", "sn": "A"})", "127.0.0.1", 5000, false},
        {R"({"ip": "127.8.9.10", "port": 6000, "sn": "A"})", "127.8.9.10", 6000, false},
        {R"({"ip": "127.0.0.1", "port": 0, "sn": "A"})", "127.0.0.1", 47444, false},       // no port: the endpoint's
        {R"({"ip": "127.0.0.1", "port": "abc", "sn": "A"})", "127.0.0.1", 47444, false},
        {R"({"ip": "127.0.0.1", "port": "99999", "sn": "A"})", "127.0.0.1", 47444, false},
        {R"({"ip": "127.0.0.1", "port": -5, "sn": "A"})", "127.0.0.1", 47444, false},
        {R"({"ip": "10.10.0.1", "port": 18320, "sn": "A"})", "127.0.0.2", 47444, true},  // the hotspot
        {R"({"ip": "8.8.8.8", "port": "53", "sn": "A"})", "127.0.0.2", 47444, true},
        {R"({"ip": "localhost", "port": "53"})", "127.0.0.2", 47444, true},
        {R"({"ip": "127.0.0.1.evil", "port": "53"})", "127.0.0.2", 47444, true},
        {R"({"port": "53"})", "127.0.0.2", 47444, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        const auto target = QZSDeviceTarget::make(c.info, 1, 1, "127.0.0.2", 47444);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->relayed, c.relayed);
    }
    // Only one complete JSON object makes a target; a valid object followed by more text is
    // refused too.
    for (const char* bad : {"", "[]", "\"text\"", "{", "{\"ip\": 1} trailing"})
        EXPECT_FALSE(QZSDeviceTarget::make(bad, 1, 1, "127.0.0.1", 1)) << bad;
}

// Channels count from 0 in the call and from 1 in the hello, so 4 becomes 5, while -2 becomes 0
// and not -1. Stream 0 is "main" and the other values tried, even 7, are "sub".
TEST(QZSDeviceTarget, TheHelloNamesTheDeviceChannelAndStream) {
    struct Case {
        int remoteChannel, stream;
        int channel;
        const char* streamName;
    } cases[] = {{0, 0, 1, "main"}, {1, 1, 2, "sub"}, {4, 1, 5, "sub"}, {15, 1, 16, "sub"},
                 {-2, 7, 0, "sub"}};  // a negative one names none: the device refuses it
    for (const auto& c : cases) {
        const auto target = QZSDeviceTarget::make(R"({"ip": "10.10.0.1", "sn": "", "user": "", "password": "p"})",
                                                  c.remoteChannel, c.stream, "127.0.0.1", 1);
        ASSERT_TRUE(target);
        const auto hello = nlohmann::json::parse(target->hello), auth = nlohmann::json::parse(target->auth);
        EXPECT_EQ(hello["channel"], c.channel);
        EXPECT_EQ(hello["stream"], c.streamName);
        EXPECT_EQ(hello["ip"], "10.10.0.1");  // found by its address, as it has no serial
        EXPECT_EQ(hello["sn"], "");
        // The empty user was replaced by this default; the empty serial above stays empty.
        EXPECT_EQ(auth["user"], "admin");
        EXPECT_EQ(auth["password"], "p");
    }
}

// What a window's failure event says, for every answer a device can give, and that the error page has a title
// and an explanation of each code in both languages.
TEST(QZSConnectFailure, EveryAnswerHasItsEventAndItsTexts) {
    // Results 2 and 5 share state 2 but differ in code, so the code cannot be worked out from the
    // state alone. The unlisted 77 gets the same state and code as -1.
    struct Case {
        int result, state, code;
    } cases[] = {{-1, 2, 1001}, {2, 2, 1001}, {5, 2, 1005}, {3, 4, 1004}, {4, 4, 1007}, {11, 11, 11}, {77, 2, 1001}};
    // A timeout comes from no device answer, so it has no row in the table; it is put in here to
    // have its texts checked as well.
    std::vector<int> codes = {QZSConnectFailureCode(QZSConnectTimedOut())};
    EXPECT_EQ(QZSConnectTimedOut().state, 3);
    EXPECT_EQ(codes[0], 1003);
    for (const auto& c : cases) {
        const auto failure = QZSConnectFailureOf(c.result);
        EXPECT_EQ(failure.state, c.state) << c.result;
        EXPECT_EQ(QZSConnectFailureCode(failure), c.code) << c.result;
        codes.push_back(c.code);
    }
    // A factory-fresh device: the live page asks for its activation itself, so the error page has no text for it.
    EXPECT_EQ(QZSConnectFailureOf(14).state, 2);
    EXPECT_EQ(QZSConnectFailureCode(QZSConnectFailureOf(14)), 1014);
    const char* resources = std::getenv("NIMBRAVA_RESOURCES");
    // Building a string from a null pointer below would be undefined, so the test ends here when
    // the variable is unset.
    ASSERT_TRUE(resources);
    for (const char* language : {"en", "zh-Hans"}) {
        const std::string table =
            NimbravaTest::readFile(std::string(resources) + "/" + language + ".lproj/Localizable.strings");
        for (int code : codes) {
            if (code < 1000) continue;  // the pages have texts of their own for 11
            const std::string number = std::to_string(code);
            // The quotes and the equals sign make this match a whole key. Only the key's presence
            // is checked, not its text.
            EXPECT_NE(table.find("\"connect_code_" + number + "\" = "), std::string::npos) << language << " " << code;
            // 1001 keeps the page's general explanation.
            if (code != 1001) {
                EXPECT_NE(table.find("\"connect_code_detail_" + number + "\" = "), std::string::npos)
                    << language << " " << code;
            }
        }
    }
}

}  // namespace
