/*
 * Checks how a login request body is put together from the shared login helper, how a failed reply
 * turns into a message, and which names and values the secret masking hides. The helper tests fill
 * the fields of the object from SALoginHelper::shareHelper(), then read the body from loginBody or
 * start a request and look at the HUD. That object is handed out again until clearData, so a test
 * has to set the fields it depends on. The masking tests are plain TESTs, as they need neither a
 * page nor the loop.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "common/tools/SASecretMasking.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"

namespace {

using AccountTest::localized;

// Going through the JSON parser lets a case send data as text, an array, an empty object or not at
// all, which a model filled by hand could not show.
std::shared_ptr<SABaseModel> reply(const std::string& json) {
    return mj_objectWithKeyValues<SABaseModel>(NSJSONSerialization::JSONObjectWithData(std::string_view(json)));
}

class LoginHelperTest : public AccountTest::PageTest {};

// What a failed attempt left in the helper must not ride along with the next grant.
TEST_F(LoginHelperTest, EachGrantCarriesOnlyItsOwnSecret) {
    // An empty optional means the key must be missing from the body, which is stricter than an
    // empty value. The password flag checks presence alone.
    struct Case {
        NSInteger kind;
        std::string openid;
        std::string grant;
        std::optional<std::string> authValue;
        bool password;
        std::optional<std::string> socialType;
    };
    // The second row logs in by password while an openid is still set: neither authValue nor
    // socialType may appear because of it.
    const Case cases[] = {
        {SALoginHelper::Password, "", "PASSWORD", std::nullopt, true, std::nullopt},
        {SALoginHelper::Password, "left-open-id", "PASSWORD", std::nullopt, true, std::nullopt},
        {SALoginHelper::VerifyCode, "", "VERIFY_CODE", "123456", false, std::nullopt},
        {SALoginHelper::WeChat, "wx-1", "SOCIAL", "wx-1", false, "WX"},
        {SALoginHelper::QQ, "qq-1", "SOCIAL", "qq-1", false, "QQ"},
        {SALoginHelper::Apple, "apple-1", "SOCIAL", "apple-1", false, "IOS"},
        // A social login without an identity: no social type and no stale code as the value.
        {SALoginHelper::WeChat, "", "SOCIAL", std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto helper = SALoginHelper::shareHelper();
        // Phone, password and code are filled for every kind, so each body has the wrong secrets
        // within reach and fails if it picks one up.
        helper->tellStr = "13800000000";
        helper->pwd = "Typed-Pass-1";
        helper->code = "123456";
        helper->openid = c.openid;
        NSDictionary body = helper->loginBody(c.kind);
        EXPECT_EQ(body["grantType"].stringValue(), c.grant) << c.kind;
        EXPECT_EQ(body["account"].stringValue(), "13800000000");
        EXPECT_EQ(body.count("password") == 1, c.password) << c.kind << " " << c.openid;
        EXPECT_EQ(body.count("authValue") == 1, c.authValue.has_value()) << c.kind << " " << c.openid;
        if (c.authValue) EXPECT_EQ(body["authValue"].stringValue(), *c.authValue);
        EXPECT_EQ(body.count("socialType") == 1, c.socialType.has_value()) << c.kind;
        if (c.socialType) EXPECT_EQ(body["socialType"].stringValue(), *c.socialType);
        // Client and tenant are compared with the settings rather than with literals, so the test
        // holds for any configuration.
        EXPECT_EQ(body["clientID"].stringValue(), SAAppSettings::shared().clientId);
        EXPECT_EQ(body["attributes"]["tenantId"].stringValue(), SAAppSettings::shared().tenantId);
    }
}

// loginBody writes the weak mark as a side effect. The rows fix the edges: 24 characters pass and
// 25 are weak, three are too few, and eight without a capital are weak. Code and social logins
// clear the mark whatever the password field holds.
TEST_F(LoginHelperTest, TheWeakPasswordMark) {
    struct Case {
        NSInteger kind;
        std::string password;
        bool weak;
    };
    const Case cases[] = {
        {SALoginHelper::Password, "abcdef12", true},
        {SALoginHelper::Password, "Abcdef12", false},
        {SALoginHelper::Password, "Abcdef12Abcdef12Abcdef12", false},
        {SALoginHelper::Password, "Abcdef12Abcdef12Abcdef12X", true},
        {SALoginHelper::Password, "Ab1", true},
        {SALoginHelper::VerifyCode, "abc", false},
        {SALoginHelper::QQ, "abc", false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite value proves that loginBody wrote the mark in both
        // directions; a mark left untouched would fail.
        SAUserInfo::userInfo()->setIsWeakPwd(!c.weak);
        auto helper = SALoginHelper::shareHelper();
        helper->pwd = c.password;
        helper->loginBody(c.kind);
        EXPECT_EQ(SAUserInfo::userInfo()->isWeakPwd(), c.weak) << c.password << " kind " << c.kind;
    }
}

// For code 2227 lockExpire counts as seconds, cut down to whole minutes but at least one: 59 and
// 119 both give 1, 600 gives 10. Without a usable value the text says 30. For code 2231 a negative
// count shows as 0, and a missing one asks for the password again, as does an unlisted code.
TEST_F(LoginHelperTest, LockAndAttemptsMessages) {
    const auto locked = [](long minutes) {
        return NSString::stringWithFormat(localized("Login_Account_Is_Locked"), minutes);
    };
    const auto attempts = [](long left) {
        return NSString::stringWithFormat(localized("login_fail_can_login_count"), left);
    };
    const std::string reInput = localized("Login_Account_PWD_Error_Re_Input");
    const std::pair<const char*, std::string> cases[] = {
        {R"({"code": 2227})", locked(30)},
        {R"({"code": 2227, "data": "soon"})", locked(30)},
        {R"({"code": 2227, "data": {}})", locked(30)},
        {R"({"code": 2227, "data": {"lockExpire": 59}})", locked(1)},
        {R"({"code": 2227, "data": {"lockExpire": 0}})", locked(1)},
        {R"({"code": 2227, "data": {"lockExpire": 119}})", locked(1)},
        {R"({"code": 2227, "data": {"lockExpire": 600}})", locked(10)},
        {R"({"code": 2231, "data": {"remainAttemptCount": 3}})", attempts(3)},
        {R"({"code": 2231, "data": {"remainAttemptCount": -2}})", attempts(0)},
        {R"({"code": 2231, "data": {}})", reInput},
        {R"({"code": 2231, "data": [1]})", reInput},
        {R"({"code": 2999})", reInput},
    };
    for (const auto& [json, expected] : cases) EXPECT_EQ(SALoginHelper::pwdErrorText(reply(json)), expected) << json;
    // Both sides of the comparisons use the same format, so a placeholder that took no number
    // would go unnoticed there. A leftover percent sign gives it away.
    EXPECT_EQ(locked(30).find("%"), std::string::npos) << "the table's text takes the minutes";
}

TEST_F(LoginHelperTest, WithoutNetworkNothingIsSentAndNoCompletion) {
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusNotReachable);
    // Runs the loop so that the status change is delivered before the helper asks for it.
    loop->runUntilIdle();
    bool completed = false;
    auto helper = SALoginHelper::shareHelper();
    helper->tellStr = "13800000000";
    helper->pwd = "Typed-Pass-1";
    helper->loginWithRequestWithType(SALoginHelper::Password, [&](NSInteger) { completed = true; });
    // Gives a completion called by mistake the chance to arrive before the check that it did not.
    loop->runUntilIdle();
    EXPECT_EQ(AccountTest::hudText(), localized("network_error"));
    EXPECT_FALSE(completed);
    // The status is set through a static call and would outlast this test, so the override is
    // lifted again.
    AFNetworkReachabilityManager::setStatusForTesting(std::nullopt);
    loop->runUntilIdle();
}

TEST_F(LoginHelperTest, CodeRequestWithoutAnAccountSendsNothing) {
    auto helper = SALoginHelper::shareHelper();
    helper->tellStr.clear();
    // The message is read straight after the call without running the loop, so the refusal has to
    // happen inside getCodeRequest itself.
    helper->getCodeRequest();
    EXPECT_EQ(AccountTest::hudText(), localized("Login_Account_Does_Not_Exist_Register_An_Account"));
}

// clearData gives up the shared object rather than just blanking its fields. Code that keeps an
// old pointer therefore no longer sees what the next login types.
TEST_F(LoginHelperTest, AfterClearDataTheNextHelperIsFresh) {
    auto first = SALoginHelper::shareHelper();
    first->tellStr = "a";
    first->openid = "o";
    EXPECT_EQ(SALoginHelper::shareHelper(), first);
    first->clearData();
    auto second = SALoginHelper::shareHelper();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->tellStr.empty() && second->openid.empty() && second->pwd.empty() && second->code.empty());
}

// "contact" and "connect" both end in "ct", so the short name must match as a whole and not as a
// part.
TEST(SecretMaskingOfAccounts, OpenIdsAndDeviceCodesAreSecret) {
    for (const char* name : {"openid", "openID", "open_id", "ct", "CT"}) EXPECT_TRUE(SASecretMasking::isSecretName(name)) << name;
    for (const char* name : {"account", "contact", "socialType", "connect"})
        EXPECT_FALSE(SASecretMasking::isSecretName(name, false)) << name;
    const std::string masked = SASecretMasking::maskedText(R"({"openID":"wx-secret-id","ct":"VERIFY-7","account":"a"})");
    EXPECT_EQ(masked.find("wx-secret-id"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("VERIFY-7"), std::string::npos) << masked;
    // Masking too much is a failure as well: the account beside the two secrets has to stay
    // readable.
    EXPECT_NE(masked.find("\"account\":\"a\""), std::string::npos) << masked;
}

// A one-time remote-operation code stays secret at the top of a reply too, where plain codes are not.
TEST(SecretMaskingOfAccounts, RemoteOperationCodesAreSecret) {
    for (const char* name : {"operationCode", "operation_code", "OPERATIONCODE"}) {
        EXPECT_TRUE(SASecretMasking::isSecretName(name)) << name;
        EXPECT_TRUE(SASecretMasking::isSecretName(name, false)) << name;
    }
    EXPECT_FALSE(SASecretMasking::isSecretName("operation", false));
    // The reply's own code and the nested operationCode share a word, yet the first must survive
    // and the second must go.
    const std::string masked = SASecretMasking::maskedText(R"({"code":1000,"data":{"operationCode":"482913"}})", false);
    EXPECT_EQ(masked.find("482913"), std::string::npos) << masked;
    EXPECT_NE(masked.find("\"code\":1000"), std::string::npos) << masked;
    // The "name = value;" form has no quotes around the name, so the masking cannot rely on JSON
    // syntax alone.
    const std::string description = SASecretMasking::maskedText("operationCode = 482913;");
    EXPECT_EQ(description.find("482913"), std::string::npos) << description;
}

}  // namespace
