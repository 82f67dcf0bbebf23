// The paths the application shell fetches at start-up: the advertising list and the push service (a phone's
// token and long poll, a signed-in account's push to its own phone).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include "CloudClient.h"

using namespace NimbravaTest;
using json = nlohmann::json;

namespace {

// Fixture whose tests share one LocalCloud for the whole suite, while gtest builds a new fixture
// object, and so a new client, for each test. Accounts and device tokens made by one test may
// still exist in the next, so tests make their own instead of counting on an empty cloud.
class LocalCloudShellTest : public testing::Test {
protected:
    static void SetUpTestSuite() { _shared = new NimbravaTest::LocalCloud(); }
    static void TearDownTestSuite() {
        delete _shared;
        _shared = nullptr;
    }
    static NimbravaTest::LocalCloud& cloud() { return *_shared; }

    // A new account, signed in (on a phone of its own unless `terminal` names one): its access token.
    std::string signedInAccount(const std::string& terminal = {}) {
        static int serial = 0;
        const std::string name = "push" + std::to_string(++serial) + "-" + std::to_string(getpid()) + "@example.test";
        cloud().setAccount(name, "Secret-Pass-1");
        const std::string token =
            client.signIn(name, "Secret-Pass-1", terminal.empty() ? "phone-" + std::to_string(serial) : terminal);
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed sign-in is
        // recorded here and the test goes on with an empty token.
        EXPECT_FALSE(token.empty());
        return token;
    }
    std::string registerPhone() {
        const CloudReply reply = client.call("POST", "/push/register");
        EXPECT_EQ(reply.code(), 1000) << reply.body;
        // A refused registration gives an empty string, without reading a deviceToken that may not
        // be in the reply.
        return reply.code() == 1000 ? reply.data()["deviceToken"].get<std::string>() : std::string();
    }
    // Ties the phone's token to the account behind the session. A send names no phone, so this has
    // to come before it.
    CloudReply upload(const std::string& session, const std::string& deviceToken) {
        return client.call("POST", "/v1/ums/upload_userInfo",
                           {{"thirdToken", deviceToken}, {"tokenType", "IOS"}, {"appType", "IOS"}, {"language", "en"}},
                           session);
    }
    // Takes any JSON value, so that tests can also send payloads of the wrong shape.
    CloudReply send(const std::string& session, const json& payload) {
        return client.call("POST", "/push/send", {{"payload", payload}}, session);
    }
    // Passes no session: the device token alone says whose pushes to fetch. The wait is in
    // seconds, as text, and "0" asks for an answer at once.
    CloudReply poll(const std::string& deviceToken, const std::string& wait = "0") {
        return client.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", wait}});
    }

    static NimbravaTest::LocalCloud* _shared;
    // Dereferences _shared, which works because gtest runs SetUpTestSuite before it constructs the
    // first fixture.
    CloudClient client{cloud()};
};

NimbravaTest::LocalCloud* LocalCloudShellTest::_shared = nullptr;

const json kAlarm = {{"message_type", "device_alarm_message"},
                     {"message_body", {{"alarmTime", "2026-12-16 08:00:00"},
                                       {"messageData", {{"deviceSn", "NBV300000003"}, {"channelId", "1"},
                                                        {"alarmCategory", "DEVICE_ALARM"}}}}}};

}  // namespace

TEST_F(LocalCloudShellTest, TheAdvertisingListNeedsNoSessionAndCarriesItsOrdersAsJSONText) {
    const CloudReply reply = client.call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}});
    ASSERT_EQ(reply.code(), 1000) << reply.body;
    EXPECT_EQ(reply.data()["openAdSwitch"], 0);
    EXPECT_EQ(reply.data()["videoAdSwitch"], 0);
    // adInfo is a string holding JSON, so it needs a second parse. The false argument turns bad
    // text into a discarded value instead of an exception, and the is_object check then fails the
    // test.
    const json info = json::parse(reply.data()["adInfo"].get<std::string>(), nullptr, false);
    ASSERT_TRUE(info.is_object());
    for (const char* order : {"screenOnAd", "bottomBannerAd"}) {
        EXPECT_EQ(info[order]["chuanshanjia"], 1) << order;
        EXPECT_EQ(info[order]["guangdiantong"], 2) << order;
    }
    EXPECT_EQ(client.call("POST", "/v1/ums/get_adList", {{"appType", 7}}).code(), 1001);
}

TEST_F(LocalCloudShellTest, APushReachesThePhoneWhoseTokenTheAccountUploaded) {
    const std::string deviceToken = registerPhone();
    // regex_match must cover the whole string, so this demands exactly 64 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(deviceToken, std::regex("[0-9a-f]{64}"))) << deviceToken;
    EXPECT_NE(registerPhone(), deviceToken);

    const CloudReply idle = poll(deviceToken);
    ASSERT_EQ(idle.code(), 1000) << idle.body;
    EXPECT_EQ(idle.data(), json::array());

    const std::string session = signedInAccount();
    ASSERT_EQ(upload(session, deviceToken).code(), 1000);
    ASSERT_EQ(send(session, kAlarm).code(), 1000);
    // Differs from kAlarm in its type only, which lets the comparison below tell the two apart and
    // so prove they arrive in sending order.
    json second = kAlarm;
    second["message_type"] = "device_share_message";
    ASSERT_EQ(send(session, second).code(), 1000);

    const CloudReply got = poll(deviceToken);
    ASSERT_EQ(got.code(), 1000) << got.body;
    EXPECT_EQ(got.data(), json::array({kAlarm, second}));
    EXPECT_EQ(poll(deviceToken).data(), json::array());  // each push is fetched once
}

TEST_F(LocalCloudShellTest, ALongPollReturnsAsSoonAsAPushArrives) {
    const std::string deviceToken = registerPhone();
    const std::string session = signedInAccount();
    ASSERT_EQ(upload(session, deviceToken).code(), 1000);
    // The async policy forces a real thread; a deferred call would start polling only at get().
    // The thread has its own client, so the fixture's client is not used from two threads at once.
    auto waiting = std::async(std::launch::async, [&] {
        CloudClient phone(cloud());
        return phone.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "15"}});
    });
    // The poll may start before or after the push; either way it ends holding it, long before its 15 s.
    ASSERT_EQ(send(session, kAlarm).code(), 1000);
    const CloudReply got = waiting.get();
    ASSERT_EQ(got.code(), 1000) << got.body;
    EXPECT_EQ(got.data(), json::array({kAlarm}));
}

TEST_F(LocalCloudShellTest, SendingIsRefusedWithoutASessionAPhoneOrAPayload) {
    const std::string session = signedInAccount();
    EXPECT_EQ(send(session, kAlarm).code(), 1002);        // no phone uploaded a token
    EXPECT_EQ(send("", kAlarm).code(), 2302);             // no session
    EXPECT_EQ(send("not-a-token", kAlarm).code(), 2302);  // an unknown session
    // With a phone in place, the refusals below can only come from the payload, not from the
    // missing phone that gave 1002 above.
    ASSERT_EQ(upload(session, registerPhone()).code(), 1000);
    const json bad[] = {json("text"), json::array(), json::object(), json{{"message_type", 5}}};
    for (const json& payload : bad) EXPECT_EQ(send(session, payload).code(), 1001) << payload;
    EXPECT_EQ(client.call("POST", "/push/send", {{"other", 1}}, session).code(), 1001);
}

TEST_F(LocalCloudShellTest, ATokenTheServiceNeverMadeGetsNothing) {
    // The right shape but never registered gives 1002, while an empty token counts as a bad
    // argument, 1001.
    EXPECT_EQ(poll(std::string(64, 'a')).code(), 1002);
    EXPECT_EQ(poll("").code(), 1001);
    const std::string session = signedInAccount();
    ASSERT_EQ(upload(session, "made-up-token").code(), 1000);  // the upload itself still counts
    EXPECT_EQ(send(session, kAlarm).code(), 1002);
}

TEST_F(LocalCloudShellTest, SignOutAndAnotherAccountOnThePhoneStopTheFirstAccountsPushes) {
    const std::string deviceToken = registerPhone();
    const std::string first = signedInAccount("one-phone"), second = signedInAccount("one-phone");
    ASSERT_EQ(upload(first, deviceToken).code(), 1000);
    ASSERT_EQ(upload(second, deviceToken).code(), 1000);
    // The second upload moved the token to the other account. The answer is 1002 and not 2302, so
    // the first session is still accepted and has merely lost its phone.
    EXPECT_EQ(send(first, kAlarm).code(), 1002);
    EXPECT_EQ(send(second, kAlarm).code(), 1000);
    ASSERT_EQ(client.call("POST", "/v1/mns/stop_push_msg", {{"appType", "IOS"}}, second).code(), 1000);
    EXPECT_EQ(send(second, kAlarm).code(), 1002);
    EXPECT_EQ(poll(deviceToken).data(), json::array({kAlarm}));  // what was sent before the sign-out stays
}

TEST_F(LocalCloudShellTest, WeChatsCodeExchangeGivesOneOpenIdACodeAndRefusesInItsOwnShape) {
    const auto exchange = [&](const json& query) { return client.call("GET", "/sns/oauth2/access_token", query); };
    const json good = {{"appid", cloud().wechatAppId()}, {"secret", cloud().wechatAppSecret()}, {"code", "code-1"},
                       {"grant_type", "authorization_code"}};
    const CloudReply first = exchange(good), again = exchange(good);
    // This endpoint answers without the code and data envelope of the other calls, so the test
    // reads the HTTP status and the top-level JSON members.
    ASSERT_EQ(first.status, 200);
    ASSERT_TRUE(first.json.contains("openid")) << first.body;
    EXPECT_EQ(first.json["openid"], again.json["openid"]);
    EXPECT_NE(first.json["access_token"], again.json["access_token"]);
    EXPECT_EQ(first.body.find(cloud().wechatAppSecret()), std::string::npos) << "the secret does not come back";
    json other = good;
    other["code"] = "code-2";
    EXPECT_NE(exchange(other).json["openid"], first.json["openid"]);

    struct Case {
        const char* member;
        const char* value;
        int errcode;
    } cases[] = {{"appid", "", 40013},     {"appid", "wx0000000000000000", 40013}, {"secret", "", 40125},
                 {"secret", "wrong", 40125}, {"grant_type", "password", 40002},       {"code", "", 40029}};
    // Each case spoils one member of a good query, so the errcode can be traced to it: a secret of
    // "wrong" must give 40125.
    for (const auto& c : cases) {
        json query = good;
        query[c.member] = c.value;
        const CloudReply refused = exchange(query);
        // A missing errcode reads as 0, which matches no case, so an accepted query fails here
        // without throwing.
        EXPECT_EQ(refused.json.value("errcode", 0), c.errcode) << c.member << ": " << refused.body;
        EXPECT_FALSE(refused.json.contains("openid"));
    }
}

// Nothing can arrive for a token no signed-in account uploaded: its poll is not held.
TEST_F(LocalCloudShellTest, APollOfATokenNoAccountUploadedIsAnsweredAtOnce) {
    const std::string deviceToken = registerPhone();
    const CloudReply unbound = poll(deviceToken, "25");
    ASSERT_EQ(unbound.code(), 1000) << unbound.body;
    EXPECT_EQ(unbound.data(), json::array());

    const std::string session = signedInAccount();
    ASSERT_EQ(upload(session, deviceToken).code(), 1000);
    // Stopping pushes undoes the upload, so the token is again one that no account holds.
    ASSERT_EQ(client.call("POST", "/v1/mns/stop_push_msg", {{"appType", "IOS"}}, session).code(), 1000);
    EXPECT_EQ(poll(deviceToken, "25").code(), 1000) << "signed out: not held either";
}

// A phone polls once at a time: a new poll of the same token ends the one still waiting.
TEST_F(LocalCloudShellTest, ANewPollOfTheSameTokenEndsTheWaitingOne) {
    const std::string deviceToken = registerPhone();
    const std::string session = signedInAccount();
    ASSERT_EQ(upload(session, deviceToken).code(), 1000);
    // Empties the request log after the set-up calls, so the next entry is the first poll. The
    // account and its uploaded token must survive this, as the send below needs them.
    cloud().reset();
    auto first = std::async(std::launch::async, [&] {
        CloudClient phone(cloud());
        return phone.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "25"}});
    });
    // Waits up to 100 x 20 ms = 2 s for the first poll to reach the cloud, so that the second is
    // the newer one.
    for (int i = 0; i < 100 && cloud().requests().arrayValue().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto second = std::async(std::launch::async, [&] {
        CloudClient phone(cloud());
        return phone.call("GET", "/push/poll", {{"deviceToken", deviceToken}, {"wait", "25"}});
    });
    // One of the two ends at once with nothing; the other still waits and gets the push.
    for (int i = 0; i < 1500 && first.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
                    second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready;
         ++i) {
    }
    // The loop above ends once either poll is ready, or after about 1500 x 20 ms = 30 s, longer
    // than the 25 s wait. Sending earlier could hand the push to the first poll before the second
    // replaced it.
    ASSERT_EQ(send(session, kAlarm).code(), 1000);
    // Both elements are arrays of at most one entry, so the braces build an array of two answers;
    // pairs starting with a string would have become an object.
    const json answers = {first.get().data(), second.get().data()};
    EXPECT_TRUE(answers == json::array({json::array(), json::array({kAlarm})}) ||
                answers == json::array({json::array({kAlarm}), json::array()}))
        << answers;
}
