// What one client may try against accounts it does not hold: verification codes sent and guessed, passwords
// guessed, social identities named without proof. Clients are told apart by their loopback address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/TLSClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

class LocalCloudLimitTest : public testing::Test {
protected:
    void SetUp() override { cloud.setAccount(account, "Secret-Pass-1"); }

    CloudReply sendCode(CloudClient& from, const std::string& receiver) {
        return from.account("POST", "/send_verify_code", {{"receiver", receiver}, {"sendBy", "PHONE"}, {"type", "RESET"}});
    }
    CloudReply checkCode(const std::string& code) {
        return client.account("POST", "/check_verify_code", {{"receiver", account}, {"verifyValue", code}, {"type", "RESET"}});
    }
    CloudReply socialLogin(const std::string& type, const std::string& openId) {
        return client.account("POST", "/user/login",
                              {{"authValue", openId}, {"socialType", type}, {"grantType", "SOCIAL"}, {"clientID", cloud.clientId()},
                               {"attributes", {{"tenantId", cloud.tenantId()}}}});
    }
    CloudReply checkBinding(const std::string& openId, const std::string& token = {}) {
        return client.account("POST", "/user/check_social_type", {{"socialType", "WX"}, {"openID", openId}}, token);
    }
    CloudReply exchange(const std::string& code, const std::string& secret) {
        return client.call("GET", "/sns/oauth2/access_token",
                           {{"appid", cloud.wechatAppId()}, {"secret", secret}, {"code", code}, {"grant_type", "authorization_code"}});
    }

    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
    CloudClient stranger{cloud, "127.0.0.2"};
    const std::string account = "limits@example.test";
};

// A new code starts its own five tries, but the receiver's wrong codes add up over every code it was sent:
// past ten its checks stop for a while, the right code too.
TEST_F(LocalCloudLimitTest, WrongCodesAddUpOverResentCodesAndLockTheReceiversChecks) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(sendCode(client, account).code(), 1000);
        const std::string wrong = cloud.verifyCode(account) == "000000" ? "111111" : "000000";
        for (int i = 0; i < 5; ++i) EXPECT_EQ(checkCode(wrong).code(), 2204) << "round " << round << ", try " << i;
    }
    ASSERT_EQ(sendCode(client, account).code(), 1000);
    const std::string right = cloud.verifyCode(account);
    EXPECT_EQ(checkCode(right).code(), 2230);
    const CloudReply login = client.account("POST", "/user/login",
                                            {{"account", account}, {"authValue", right}, {"grantType", "VERIFY_CODE"},
                                             {"clientID", cloud.clientId()}, {"attributes", {{"tenantId", cloud.tenantId()}}}});
    EXPECT_EQ(login.code(), 2230) << "a code login is the same check";
    EXPECT_EQ(client.account("POST", "/user/reset_pwd", {{"account", account}, {"newPassword", "Other-Pass-2"}, {"verifyValue", right}})
                  .code(),
              2230);
    EXPECT_EQ(client.login(account, "Secret-Pass-1").code(), 1000) << "the password is untouched";
}

TEST_F(LocalCloudLimitTest, CodesAreSentSoOftenToAReceiverAndFromAClient) {
    for (int i = 0; i < 6; ++i) ASSERT_EQ(sendCode(client, account).code(), 1000) << i;
    EXPECT_EQ(sendCode(client, account).code(), 2230);
    EXPECT_EQ(sendCode(stranger, account).code(), 2230) << "the receiver's limit holds for every client";
    EXPECT_EQ(sendCode(client, "other@example.test").code(), 1000);

    // One client asking for codes to many receivers.
    int sent = 0;
    CloudReply last;
    for (int i = 0; i < 100; ++i) {
        last = sendCode(stranger, "receiver" + std::to_string(i) + "@example.test");
        if (last.code() != 1000) break;
        ++sent;
    }
    EXPECT_EQ(last.code(), 2230);
    EXPECT_EQ(sent, 60);
    EXPECT_EQ(sendCode(client, "another@example.test").code(), 1000) << "another client still gets its codes";
}

// The lock of five wrong passwords holds for the client that gave them: the owner's own device signs in.
TEST_F(LocalCloudLimitTest, AStrangersWrongPasswordsLockTheStrangerOutNotTheOwner) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stranger.login(account, "Wrong-Pass-1").code(), 2231);
    const CloudReply locked = stranger.login(account, "Wrong-Pass-1");
    ASSERT_EQ(locked.code(), 2227) << locked.body;
    EXPECT_EQ(locked.data()["lockExpire"], 1800);
    EXPECT_EQ(stranger.login(account, "Secret-Pass-1").code(), 2227) << "locked even with the right password";

    const CloudReply owner = client.login(account, "Secret-Pass-1");
    EXPECT_EQ(owner.code(), 1000) << owner.body;
    const CloudReply wrong = client.login(account, "Wrong-Pass-1");
    EXPECT_EQ(wrong.data()["remainAttemptCount"], 4) << "the owner's count is its own";
}

// An open identity alone signs nobody in and tells nobody whether it is bound: WeChat's exchange (with the
// application's secret) or a binding proven by the account's code vouches for it, once.
TEST_F(LocalCloudLimitTest, ABareOpenIdNeverSignsInAndBindingsAreToldOnlyWithProof) {
    EXPECT_EQ(exchange("code-1", "not-the-secret").json.value("errcode", 0), 40125);
    const CloudReply exchanged = exchange("code-1", cloud.wechatAppSecret());
    ASSERT_TRUE(exchanged.json.contains("openid")) << exchanged.body;
    const std::string openId = exchanged.json["openid"];
    EXPECT_EQ(checkBinding(openId).data()["bind"], false) << "told for an identity just exchanged";
    EXPECT_EQ(socialLogin("WX", openId).code(), 2240);

    ASSERT_EQ(sendCode(client, account).code(), 1000);
    ASSERT_EQ(client.account("POST", "/user/bind_social_type",
                             {{"socialType", "WX"}, {"openID", openId}, {"account", account}, {"verifyValue", cloud.verifyCode(account)}})
                  .code(),
              1000);
    const CloudReply first = socialLogin("WX", openId);
    ASSERT_EQ(first.code(), 1000) << first.body;
    EXPECT_EQ(socialLogin("WX", openId).code(), 2240) << "the bare identity again";
    EXPECT_EQ(checkBinding(openId).code(), 2302) << "not told without a session or an exchange";
    EXPECT_EQ(checkBinding(openId, first.data()["accessToken"]).data()["bind"], true);

    ASSERT_TRUE(exchange("code-1", cloud.wechatAppSecret()).json.contains("openid"));
    EXPECT_EQ(socialLogin("WX", openId).code(), 1000) << "a fresh exchange signs in again";
    EXPECT_EQ(socialLogin("QQ", "qq-" + openId).code(), 2240);
}

// A length that is not plain digits, two lengths that differ, a length beside a transfer coding, or a head holding
// a NUL byte, is refused with 400 and its connection closed.
TEST_F(LocalCloudLimitTest, LenientLengthsAndNulBytesInAHeadAreRefused) {
    struct Case {
        const char* name;
        std::string extraHeader;
        int status;
        std::string body = "{}";
    };
    const Case cases[] = {
        {"a plain length", "Content-Length: 2\r\nConnection: close\r\n", 200},
        {"a length in exponent form", "Content-Length: 1e9\r\n", 400},
        {"a hexadecimal length", "Content-Length: 0x10\r\n", 400},
        {"a signed length", "Content-Length: +2\r\n", 400},
        {"a NUL inside a value", std::string("Content-Length: 2\r\nX-Note: a\0b\r\n", 32), 400},
        {"two lengths that agree", "Content-Length: 2\r\nContent-Length: 2\r\nConnection: close\r\n", 200},
        {"two lengths that differ", "Content-Length: 2\r\nContent-Length: 12\r\n", 400},
        {"a chunked body", "Transfer-Encoding: chunked\r\nConnection: close\r\n", 200, "2\r\n{}\r\n0\r\n\r\n"},
        // Both readings of this body are whole requests: 12 bytes, or one chunk of "{}".
        {"a length beside a chunked body", "Content-Length: 12\r\nTransfer-Encoding: chunked\r\n", 400,
         "2\r\n{}\r\n0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        TLSClient raw(cloud);
        ASSERT_TRUE(raw.connected()) << c.name;
        ASSERT_TRUE(raw.send("POST /v1/ums/get_adList HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" +
                             c.extraHeader + "\r\n" + c.body))
            << c.name;
        const std::string answer = raw.read(std::chrono::seconds(5));
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.name << ": " << answer;
        if (c.status == 400) {
            EXPECT_TRUE(raw.closes(std::chrono::seconds(5))) << c.name;
        }
    }
}

}  // namespace
