// Who a proof of identity serves: a social identity WeChat's exchange vouched for serves the client that asked
// for the exchange, once; the locks of wrong codes and wrong device logins hold for the client that gave them,
// so a stranger's guesses never lock the owner's phone out. Clients are told apart by their loopback address.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/DeviceClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

constexpr const char* kStrangerAddress = "127.0.0.2";

class LocalCloudSignInTest : public testing::Test {
protected:
    void SetUp() override { cloud.setAccount(account, "Secret-Pass-1"); }

    // WeChat's exchange of a sign-in code, as the application's glue asks for it; the open id, empty on refusal.
    std::string exchange(CloudClient& from, const std::string& code) {
        const CloudReply reply = from.call("GET", "/sns/oauth2/access_token",
                                           {{"appid", cloud.wechatAppId()}, {"secret", cloud.wechatAppSecret()},
                                            {"code", code}, {"grant_type", "authorization_code"}});
        return reply.json.is_object() && reply.json.contains("openid") ? reply.json["openid"].get<std::string>() : "";
    }
    CloudReply socialLogin(CloudClient& from, const std::string& type, const std::string& openId) {
        return from.account("POST", "/user/login",
                            {{"authValue", openId}, {"socialType", type}, {"grantType", "SOCIAL"}, {"clientID", cloud.clientId()},
                             {"attributes", {{"tenantId", cloud.tenantId()}}}, {"terminalID", "terminal-1"}});
    }
    CloudReply sendCode(CloudClient& from, const std::string& receiver, const std::string& purpose) {
        return from.account("POST", "/send_verify_code", {{"receiver", receiver}, {"sendBy", "MAIL"}, {"type", purpose}});
    }
    CloudReply checkCode(CloudClient& from, const std::string& receiver, const std::string& code) {
        return from.account("POST", "/check_verify_code", {{"receiver", receiver}, {"verifyValue", code}});
    }
    // The confirmation a right code is exchanged for, as the registration and the reset take it.
    std::string confirmation(CloudClient& from, const std::string& receiver, const std::string& purpose) {
        if (sendCode(from, receiver, purpose).code() != 1000) return {};
        const CloudReply checked = checkCode(from, receiver, cloud.verifyCode(receiver));
        return checked.code() == 1000 ? checked.data().value("verifyValue", "") : "";
    }
    CloudReply registration(CloudClient& from, const std::string& receiver, const std::string& verifyValue,
                            const json& social) {
        return from.account("POST", "/user/register",
                            {{"account", receiver}, {"password", "First-Pass-1"}, {"verifyValue", verifyValue},
                             {"social", social}, {"terminalID", "terminal-1"}, {"phoneModel", "Test Phone"}});
    }
    CloudReply bindByCode(CloudClient& from, const std::string& type, const std::string& openId) {
        if (sendCode(from, account, "SOCIAL").code() != 1000) return {};
        return from.account("POST", "/user/bind_social_type",
                            {{"socialType", type}, {"openID", openId}, {"account", account},
                             {"verifyValue", cloud.verifyCode(account)}});
    }

    LocalCloud cloud;
    CloudClient phone{cloud};
    CloudClient stranger{cloud, kStrangerAddress};
    const std::string account = "sign-in@example.test";
};

// The owner's identity, bound and just exchanged on the owner's phone, signs nobody in from another address and
// is not told there; on the phone it signs in once per exchange.
TEST_F(LocalCloudSignInTest, AnExchangedIdentitySignsInOnlyFromTheClientThatExchangedIt) {
    const std::string openId = exchange(phone, "owner-code");
    ASSERT_FALSE(openId.empty());
    ASSERT_EQ(bindByCode(phone, "WX", openId).code(), 1000);
    EXPECT_EQ(socialLogin(stranger, "WX", openId).code(), 2240) << "the binding's ticket is the phone's";
    ASSERT_EQ(socialLogin(phone, "WX", openId).code(), 1000);

    ASSERT_EQ(exchange(phone, "owner-code"), openId);
    const CloudReply foreign = socialLogin(stranger, "WX", openId);
    EXPECT_EQ(foreign.code(), 2240) << foreign.body;
    EXPECT_EQ(stranger.account("POST", "/user/check_social_type", {{"socialType", "WX"}, {"openID", openId}}).code(), 2302)
        << "whether it is bound is not told to the stranger either";
    EXPECT_EQ(phone.account("POST", "/user/check_social_type", {{"socialType", "WX"}, {"openID", openId}}).data()["bind"], true);

    const CloudReply own = socialLogin(phone, "WX", openId);
    ASSERT_EQ(own.code(), 1000) << own.body;
    EXPECT_EQ(phone.account("GET", "/user/info", json::object(), own.data()["accessToken"]).data()["account"], account);
    EXPECT_EQ(socialLogin(phone, "WX", openId).code(), 2240) << "the exchange's ticket is spent";
}

// A registration binds a listed identity only with the ticket of an exchange this client made; without one
// nothing is stored and the confirmation is not spent, so the user registers again without the identity.
TEST_F(LocalCloudSignInTest, ARegistrationBindsOnlyIdentitiesThisClientJustExchanged) {
    struct Case {
        const char* name;
        const char* type;
        CloudClient* exchangedBy;  // nothing: never exchanged (QQ and Apple identities never are here)
        long long code;
    };
    const Case cases[] = {
        {"exchanged on this phone", "WX", &phone, 1000},
        {"exchanged by another client", "WX", &stranger, 2234},
        {"never exchanged", "QQ", nullptr, 2234},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string receiver = "new-" + std::to_string(++number) + "@example.test";
        const std::string openId = c.exchangedBy ? exchange(*c.exchangedBy, receiver) : "qq-" + receiver;
        ASSERT_FALSE(openId.empty());
        const json social = json::array({{{"type", c.type}, {"openID", openId}}});
        const std::string verifyValue = confirmation(phone, receiver, "REGISTER");
        ASSERT_FALSE(verifyValue.empty());

        const CloudReply registered = registration(phone, receiver, verifyValue, social);
        EXPECT_EQ(registered.code(), c.code) << registered.body;
        if (c.code == 1000) {
            ASSERT_EQ(exchange(phone, receiver), openId);
            const CloudReply login = socialLogin(phone, c.type, openId);
            ASSERT_EQ(login.code(), 1000) << login.body;
            EXPECT_EQ(phone.account("GET", "/user/info", json::object(), login.data()["accessToken"]).data()["account"], receiver);
            continue;
        }
        EXPECT_EQ(phone.login(receiver, "First-Pass-1").code(), 2202) << "no account was made";
        ASSERT_EQ(registration(phone, receiver, verifyValue, json::array()).code(), 1000) << "the confirmation still serves";
        if (c.exchangedBy) {
            ASSERT_EQ(exchange(*c.exchangedBy, receiver), openId);
            EXPECT_EQ(socialLogin(*c.exchangedBy, c.type, openId).code(), 2240) << "the identity stayed unbound";
        }
    }
}

// The ticket a registration binds with is spent by it: a second account cannot take the identity with it.
TEST_F(LocalCloudSignInTest, ARegistrationSpendsTheTicketItBindsWith) {
    const std::string openId = exchange(phone, "once");
    ASSERT_FALSE(openId.empty());
    const json social = json::array({{{"type", "WX"}, {"openID", openId}}});
    ASSERT_EQ(registration(phone, "first@example.test", confirmation(phone, "first@example.test", "REGISTER"), social).code(), 1000);
    EXPECT_EQ(registration(phone, "second@example.test", confirmation(phone, "second@example.test", "REGISTER"), social).code(), 2234);
}

// Ten wrong codes from a stranger, over two codes it asked for, lock the stranger's checks of that receiver, the
// right code too and by every path that takes a code; the owner's phone checks its code and resets the password.
TEST_F(LocalCloudSignInTest, AStrangersWrongCodesLockTheStrangerNotTheOwner) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(sendCode(stranger, account, "RESET").code(), 1000);
        const std::string wrong = cloud.verifyCode(account) == "000000" ? "111111" : "000000";
        for (int i = 0; i < 5; ++i) EXPECT_EQ(checkCode(stranger, account, wrong).code(), 2204) << round << ", " << i;
    }
    ASSERT_EQ(sendCode(phone, account, "RESET").code(), 1000);
    const std::string right = cloud.verifyCode(account);
    EXPECT_EQ(checkCode(stranger, account, right).code(), 2230) << "the stranger is told it is locked";
    EXPECT_EQ(stranger.account("POST", "/user/login",
                               {{"account", account}, {"authValue", right}, {"grantType", "VERIFY_CODE"},
                                {"clientID", cloud.clientId()}, {"attributes", {{"tenantId", cloud.tenantId()}}}})
                  .code(),
              2230);

    const CloudReply checked = checkCode(phone, account, right);
    ASSERT_EQ(checked.code(), 1000) << checked.body;
    EXPECT_EQ(phone.account("POST", "/user/reset_pwd",
                            {{"account", account}, {"newPassword", "Other-Pass-2"}, {"verifyValue", checked.data()["verifyValue"]}})
                  .code(),
              1000);
    EXPECT_FALSE(phone.signIn(account, "Other-Pass-2").empty());
}

// Five wrong logins of a device from a stranger back the stranger off, on the stream port and at the relay, and
// tell it for how long; the owner's phone logs in with the right password all the while.
TEST_F(LocalCloudSignInTest, AStrangersWrongDeviceLoginsBackOffTheStrangerNotTheOwner) {
    SimulatedDevice device;
    device.serial = "SIMSTRANGER";
    device.password = "owner-device-pass";
    device.accessProtocol = "ROROZEDA2";
    cloud.addDevice(device);
    const auto streamLogin = [&](const std::string& source, const std::string& password) {
        DeviceClient client(cloud.devicePort(), source);
        client.hello(device.serial);
        client.auth("admin", password);
        const auto frame = client.next();
        return frame ? DeviceClient::controlObject(*frame) : json();
    };
    const auto relayed = [&](CloudClient& from) {
        const CloudReply reply = from.call("POST", "/relay",
                                           {{"sn", device.serial}, {"user", "admin"}, {"password", device.password},
                                            {"protocol", "ROROZEDA2"},
                                            {"data", json{{"method", "dev_get_hwinfo"}, {"param", json::object()}}.dump()}});
        if (reply.code() != 1000 || !reply.data().is_string()) return json();
        const json answer = json::parse(reply.data().get<std::string>(), nullptr, false);
        return answer.is_object() && answer.contains("error") ? answer["error"].value("errorcode", json()) : json();
    };

    // The first back-off lasts 5 s: each step below takes milliseconds.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(streamLogin(kStrangerAddress, "guess-" + std::to_string(i))["result"], 11) << i;
    const json owner = streamLogin("127.0.0.1", device.password);
    EXPECT_EQ(owner["result"], 0) << owner;
    EXPECT_FALSE(owner.contains("lockExpire"));
    EXPECT_EQ(relayed(phone), 0);

    const json locked = streamLogin(kStrangerAddress, device.password);
    EXPECT_EQ(locked["result"], 11) << locked;
    ASSERT_TRUE(locked.contains("lockExpire")) << locked;
    EXPECT_GE(locked["lockExpire"].get<long long>(), 1);
    EXPECT_LE(locked["lockExpire"].get<long long>(), 5);
    EXPECT_EQ(relayed(stranger), 1004) << "the relay backs the same client off";
}

}  // namespace
