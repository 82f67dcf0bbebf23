// Whose phone a push token is: the account signed in on the phone keeps it against another account's upload of
// the same token, until that account's session ends or the same phone signs in to the other account.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using namespace NimbravaTest;
using json = nlohmann::json;

namespace {

const json kLogout = {{"message_type", "logout"}, {"message_body", {{"reason", "signed in elsewhere"}}}};
const json kAlarm = {{"message_type", "device_alarm_message"},
                     {"message_body", {{"alarmTime", "2026-12-16 08:00:00"},
                                       {"messageData", {{"deviceSn", "NBV300000003"}, {"channelId", "1"}}}}}};

class LocalCloudPushTokenTest : public SharedCloudTest {
protected:
    // A new account signed in on the phone `terminal`: its access token.
    std::string signedIn(const std::string& terminal) {
        static int serial = 0;
        const std::string name = "token-owner" + std::to_string(++serial) + "@example.test";
        cloud().setAccount(name, "Secret-Pass-1");
        const std::string token = client.signIn(name, "Secret-Pass-1", terminal);
        EXPECT_FALSE(token.empty());
        names[token] = name;
        return token;
    }
    std::string registerPhone() {
        const CloudReply reply = client.call("POST", "/push/register");
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.code() == 1000 ? reply.data()["deviceToken"].get<std::string>() : std::string();
    }
    long long upload(const std::string& session, const std::string& deviceToken) {
        return client.call("POST", "/v1/ums/upload_userInfo",
                           {{"thirdToken", deviceToken}, {"tokenType", "IOS"}, {"appType", "IOS"}, {"language", "en"}}, session)
            .code();
    }
    long long send(const std::string& session, const json& payload) {
        return client.call("POST", "/push/send", {{"payload", payload}}, session).code();
    }
    json poll(const std::string& deviceToken) {
        const CloudReply reply = client.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "0"}});
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        return reply.code() == 1000 ? reply.data() : json();
    }

    CloudClient client{cloud()};
    std::map<std::string, std::string> names;  // account name by access token
};

// The review's road: another account uploads the demo phone's token. The answer is the same as for any upload,
// the phone keeps its account's pushes, and the other account's forged "logout" reaches nobody.
TEST_F(LocalCloudPushTokenTest, AnotherAccountsUploadLeavesTheTokenWithThePhonesAccount) {
    const std::string deviceToken = registerPhone();
    const std::string owner = signedIn("owners-phone"), stranger = signedIn("strangers-phone");
    ASSERT_EQ(upload(owner, deviceToken), 1000);

    EXPECT_EQ(upload(stranger, deviceToken), 1000) << "the same answer: it tells nobody whose token it is";
    EXPECT_EQ(send(stranger, kLogout), 1002) << "no phone takes the stranger's pushes";
    EXPECT_EQ(send(owner, kAlarm), 1000);
    EXPECT_EQ(poll(deviceToken), json::array({kAlarm}));

    const std::string ownerAgain = client.signIn(names[owner], "Secret-Pass-1", "owners-phone");
    EXPECT_EQ(upload(ownerAgain, deviceToken), 1000) << "its own account takes it again from a new session";
    EXPECT_EQ(upload(stranger, deviceToken), 1000);
    EXPECT_EQ(send(stranger, kLogout), 1002);
    EXPECT_EQ(send(ownerAgain, kAlarm), 1000);
    EXPECT_EQ(poll(deviceToken), json::array({kAlarm}));
}

// Once the holder's hold ends, or the same phone signs in to the other account, the other account's upload takes
// the token: the phone gets that account's pushes and no longer the first one's.
TEST_F(LocalCloudPushTokenTest, TheTokenMovesOnceItsAccountLetsGoOrThePhoneSignsInAgain) {
    struct Case {
        const char* name;
        const char* takerPhone;
        std::function<void(CloudClient&, const std::string& holder)> end;
    };
    const Case cases[] = {
        {"the holder stopped its pushes", "other-phone",
         [](CloudClient& client, const std::string& holder) {
             ASSERT_EQ(client.call("POST", "/v1/mns/stop_push_msg", {{"appType", "IOS"}}, holder).code(), 1000);
         }},
        {"the holder signed out", "other-phone",
         [](CloudClient& client, const std::string& holder) {
             ASSERT_EQ(client.account("POST", "/user/logout", json::object(), holder).code(), 1000);
         }},
        {"the holder removed the phone's terminal", "other-phone",
         [](CloudClient& client, const std::string& holder) {
             ASSERT_EQ(client.account("POST", "/user/terminal", {{"terminalIDs", json::array({{{"terminalID", "the-phone"}}})}}, holder)
                           .code(),
                       1000);
         }},
        {"the same phone signed in to the other account", "the-phone", [](CloudClient&, const std::string&) {}},
    };
    for (const auto& c : cases) {
        const std::string deviceToken = registerPhone();
        const std::string holder = signedIn("the-phone"), taker = signedIn(c.takerPhone);
        ASSERT_EQ(upload(holder, deviceToken), 1000) << c.name;
        c.end(client, holder);
        ASSERT_EQ(upload(taker, deviceToken), 1000) << c.name;
        EXPECT_EQ(send(taker, kAlarm), 1000) << c.name;
        EXPECT_NE(send(holder, kAlarm), 1000) << c.name << ": the first account's pushes stopped";
        EXPECT_EQ(poll(deviceToken), json::array({kAlarm})) << c.name;
    }
}

}  // namespace
