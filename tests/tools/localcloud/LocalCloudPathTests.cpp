// Every path of the account and device request tables, with the members the screens read from its reply.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Builds the headers for requests that go through `client.send` with a full path. An empty token
// leaves the Authorization header out altogether, which is how a test makes a request without a
// session.
std::vector<std::string> jsonHeaders(const std::string& token) {
    std::vector<std::string> headers = {"Content-Type: application/json"};
    if (!token.empty()) headers.push_back("Authorization: Bearer " + token);
    return headers;
}

// Each test runs on a new fixture, so the accounts, devices and codes one test sets up belong to
// its own cloud instance, and tests may close accounts or publish versions freely.
class LocalCloudPathTest : public testing::Test {
protected:
    void SetUp() override {
        // The account is set before the sign-in that uses its password. The terminal name
        // "phone-1" matters too: the path table renames the terminal with that identifier.
        cloud.setAccount(account, "Secret-Pass-1");
        token = client.signIn(account, "Secret-Pass-1", "phone-1");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty token and mistakes a missing session for its own result.
        ASSERT_FALSE(token.empty());
    }
    // A verification code sent to the receiver, read back through the control interface.
    std::string codeFor(const std::string& receiver) {
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile
        // only in void functions. Each call sends another code, and callers use it for binding,
        // sign-in and closing alike, though the type sent is always CHANGE.
        EXPECT_EQ(client.account("POST", "/send_verify_code", {{"receiver", receiver}, {"sendBy", "PHONE"}, {"type", "CHANGE"}}).code(),
                  1000);
        return cloud.verifyCode(receiver);
    }

    NimbravaTest::LocalCloud cloud;
    // Must stay below `cloud`: members are constructed in the order of their declaration and
    // destroyed in reverse, so the cloud exists before the client takes it and outlives it.
    CloudClient client{cloud};
    const std::string account = "paths@example.test";
    std::string token;
};

TEST_F(LocalCloudPathTest, SignedInPathsAnswerWithTheMembersTheScreensRead) {
    // Remote operation offers the account's own device, and takes another owner's code.
    cloud.addDevice({"PATHCAM00001", "path-cam-1", "Path", "IPC", "REDERIRE1", "admin", 1, true, account, ""});
    // Requested before the table, because the row bodies are built when `rows` is initialised and
    // the accept row copies this code. It comes from the demo account, as the existing rule needs
    // another owner than the signed-in account.
    const std::string remoteCode = cloud.requestRemoteCode(cloud.demoAccount(), {"NBV300000003"});
    // One request of the table. `accountService` chooses between `client.account` and
    // `client.call`. The members are checked for presence, not for their values, and an empty list
    // means that only the status, code and message are checked.
    struct Row {
        const char* method;
        bool accountService;
        const char* path;
        json body;
        std::vector<const char*> members;  // in "data"
    };
    // The rows run in order on one account and leave their changes behind; the nickname and
    // terminal name set here are read back after the loop. In the bodies, nlohmann::json makes an
    // object of a braced list whose elements are all pairs led by a string, so a list meant as an
    // array is spelled `json::array`.
    const std::vector<Row> rows = {
        {"GET", true, "/user/info", json::object(),
         {"userID", "nickname", "account", "phone", "mail", "icon", "agreementVersion", "privacyVersion", "pwdSet", "wxBind",
          "qqBind", "iosBind", "isEngineer", "isSwitchEngineer", "realmID"}},
        {"GET", true, "/user/terminals", json::object(), {"terminals"}},
        {"GET", true, "/user/icon", {{"fileName", "avatar_1.png"}}, {"url"}},
        {"PUT", true, "/user/icon", {{"fileName", ""}}, {}},
        {"PUT", true, "/user/nickname", {{"nickname", "Paths"}}, {}},
        {"PUT", true, "/user/terminal", {{"terminalID", "phone-1"}, {"terminalName", "Kitchen"}}, {}},
        {"POST", true, "/v1/ums/get_bind_status", json::object(), {"wxBind", "qqBind", "iosBind"}},
        {"POST", true, "/user/social_type", {{"socialType", "QQ"}, {"type", "BIND"}, {"openID", "qq-1"}}, {}},
        {"POST", true, "/v1/ums/unbind_openid", json::object(), {}},
        {"POST", false, "/v1/ums/upload_userInfo",
         {{"thirdToken", "push-token"}, {"tokenType", "IOS"}, {"appType", "IOS"}, {"appName", "NIMBRAVA"}, {"language", "en"},
          {"phoneModel", "Test Phone"}, {"longitude", "0.000000"}, {"latitude", "0.000000"}},
         {}},
        {"POST", false, "/v1/mns/stop_push_msg", {{"appType", "APP"}}, {}},
        {"POST", false, "/v1/ums/get_user_info", json::object(), {"agreementVersion", "privacyVersion", "userID"}},
        {"POST", false, "/v1/udms/device/has_device", json::object(), {"hasDevice"}},
        {"POST", false, "/v1/udms/safe/check_multi_bind", json::object(), {"isMultiUserBind", "frequency"}},
        {"POST", false, "/v1/udms/safe/clear_multi_bind", json::object(), {}},
        {"POST", false, "/v1/ums/feedback/add",
         {{"type", "EXCEPTION"}, {"problem", "It froze"}, {"appType", "IOS"}, {"appName", "NIMBRAVA"}, {"appVersion", "1.0"}},
         {}},
        {"POST", false, "/v1/ums/feedback/list", {{"pageStart", 1}, {"pageSize", 10}}, {"items"}},
        {"POST", false, "/v1/ums/get_upload_file_url", {{"businessType", 0}, {"fileSuffix", "png"}}, {"url", "fileName"}},
        {"POST", false, "/v1/ums/get_upload_enterprise_file_url", {{"fileSuffix", "png"}}, {"url", "fileName"}},
        {"POST", false, "/v1/ums/enterprise/get", {{"phone", "paths@example.test"}}, {}},
        {"POST", false, "/v1/ums/enterprise/add",
         {{"enterpriseName", "Acme"}, {"contacts", "Ann"}, {"phone", "paths@example.test"}, {"city", "Lyon"},
          {"enterpriseSite", "1 Road"}, {"korContacts", ""}, {"fileName", "enterprise_1.png"}},
         {}},
        {"POST", false, "/v1/ums/engineer/switch", {{"switchType", "USER"}}, {}},
        {"POST", false, "/v1/udms/enterprise/support_remote_list", json::object(), {}},
        {"POST", false, "/v1/udms/enterprise/request_remote_operations",
         {{"deviceList", json::array({{{"deviceId", "PATHCAM00001"}}})}}, {"operationCode", "expiredTime"}},
        {"POST", false, "/v1/udms/enterprise/accept_remote_operations", {{"operationCode", remoteCode}}, {}},
        {"POST", false, "/v1/udms/enterprise/remote_operations_list", json::object(), {}},
    };
    for (const auto& row : rows) {
        const CloudReply reply =
            row.accountService ? client.account(row.method, row.path, row.body, token) : client.call(row.method, row.path, row.body, token);
        // The HTTP status and the service's own code are separate: a request can be answered with
        // 200 and still carry an error code. A wrong status ends the whole table, while a wrong
        // code is reported and the next row still runs.
        ASSERT_EQ(reply.status, 200) << row.path;
        EXPECT_EQ(reply.code(), 1000) << row.method << " " << row.path << ": " << reply.body;
        // The default "" turns a missing message into a failed comparison instead of an exception.
        EXPECT_EQ(reply.json.value("msg", ""), "success") << row.path;
        for (const char* member : row.members) EXPECT_TRUE(reply.data().contains(member)) << row.path << " " << member;
        // Without a session each of them is refused.
        const CloudReply refused =
            row.accountService ? client.account(row.method, row.path, row.body) : client.call(row.method, row.path, row.body);
        // The same method, path and body as the accepted request, with only the token left out, so
        // the missing session is the one difference that can explain 2302.
        EXPECT_EQ(refused.code(), 2302) << row.path;
    }
    // Reads back what two PUT rows stored. One terminal is expected since the account has signed
    // in once, as "phone-1", and renaming it must not add a second entry.
    const json terminals = client.account("GET", "/user/terminals", json::object(), token).data()["terminals"];
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0]["terminalName"], "Kitchen");
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["nickname"], "Paths");
}

// The two refusals come first: 2231 for a wrong old password, 2219 for a new password of "abc".
// The change that follows still gives the original old password, so it succeeds only if neither
// refusal altered it.
TEST_F(LocalCloudPathTest, PasswordChangesCheckTheOldPassword) {
    EXPECT_EQ(client.account("POST", "/user/modify_pwd", {{"password", "wrong"}, {"newPassword", "New-Pass-22"}}, token).code(), 2231);
    EXPECT_EQ(client.account("POST", "/user/modify_pwd", {{"password", "Secret-Pass-1"}, {"newPassword", "abc"}}, token).code(), 2219);
    ASSERT_EQ(client.account("POST", "/user/modify_pwd", {{"password", "Secret-Pass-1"}, {"newPassword", "New-Pass-22"}}, token).code(),
              1000);
    // Both sides are checked: the old password now gets the same 2231 as any wrong one, and the
    // new one opens a session.
    EXPECT_EQ(client.login(account, "Secret-Pass-1").code(), 2231);
    EXPECT_FALSE(client.signIn(account, "New-Pass-22").empty());
    EXPECT_EQ(client.account("POST", "/user/set_pwd", {{"password", "Other-Pass-3"}}, token).code(), 1001)
        << "an account with a password changes it, it does not set one";
}

TEST_F(LocalCloudPathTest, CodesBindAndChangeThePhoneAndTransferAndCancel) {
    const std::string phone = "13800000001";
    // `codeFor` runs while the arguments are evaluated, so the code has been sent and read back
    // before the bind request leaves.
    ASSERT_EQ(client.account("POST", "/user/bind/auth_info", {{"account", phone}, {"verifyValue", codeFor(phone)}}, token).code(), 1000);
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["phone"], phone);

    // This step proves control of the phone bound at the moment, so its code goes to the old
    // number; the change below takes a code sent to the new number.
    const CloudReply auth = client.account("POST", "/v1/ums/get_modify_phone_auth_code",
                                           {{"account", phone}, {"verificationCode", codeFor(phone)}}, token);
    ASSERT_EQ(auth.code(), 1000);
    EXPECT_TRUE(auth.data().contains("authCode"));

    const std::string newPhone = "13800000002";
    const std::string newCode = codeFor(newPhone);
    // The wrong value is chosen against the real code: normally "000000", but "111111" if the real
    // code happens to be "000000". The request after it shows that one wrong try does not spend
    // the code.
    EXPECT_EQ(client.account("PUT", "/user/change/auth_info",
                             {{"type", "PHONE"}, {"newAccount", newPhone}, {"newVerifyValue", "000000" == newCode ? "111111" : "000000"}},
                             token)
                  .code(),
              2204);
    ASSERT_EQ(client.account("PUT", "/user/change/auth_info", {{"type", "PHONE"}, {"newAccount", newPhone}, {"newVerifyValue", newCode}},
                             token)
                  .code(),
              1000);
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["phone"], newPhone);

    // Only the owner of a device may give it away (the moves themselves: tests/integration/settings).
    EXPECT_EQ(client.account("POST", "/v1/udms/device/transfer_device",
                             {{"receiver", "someone"}, {"deviceSn", "SN1"}, {"verificationCode", codeFor(account)}, {"isTrans", true}}, token)
                  .code(),
              3007);

    EXPECT_EQ(client.call("POST", "/v1/ums/cancel", {{"verificationCode", "000000"}}, token).code(), 2204);
    // Closing comes last, because it ends the session that the earlier requests rely on.
    // Afterwards the old token gets 2302, and a login gets 2202 rather than the 2231 of a wrong
    // password.
    ASSERT_EQ(client.call("POST", "/v1/ums/cancel", {{"verificationCode", codeFor(account)}}, token).code(), 1000);
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).code(), 2302) << "the account and its sessions are gone";
    EXPECT_EQ(client.login(account, "Secret-Pass-1").code(), 2202);
}

TEST_F(LocalCloudPathTest, SocialIdentitiesSignInOnceBound) {
    // Sends no token, since this is itself a way to sign in. It is called before binding, after
    // binding and after unbinding, and the answer goes from 2240 to 1000 and back to 2240.
    const auto socialLogin = [&] {
        return client.account("POST", "/user/login",
                              {{"authValue", "wx-open-1"}, {"socialType", "WX"}, {"grantType", "SOCIAL"}, {"clientID", cloud.clientId()},
                               {"attributes", {{"tenantId", cloud.tenantId()}}}});
    };
    const auto bound = [&] {
        return client.account("POST", "/user/check_social_type", {{"socialType", "WX"}, {"openID", "wx-open-1"}}, token).data()["bind"];
    };
    EXPECT_EQ(socialLogin().code(), 2240);
    EXPECT_EQ(bound(), false);
    // No token is sent here either: the verification code for the named account is what authorises
    // the binding.
    ASSERT_EQ(client.account("POST", "/user/bind_social_type",
                             {{"socialType", "WX"}, {"openID", "wx-open-1"}, {"account", account}, {"verifyValue", codeFor(account)}})
                  .code(),
              1000);
    EXPECT_EQ(bound(), true);
    // Bound to this account already: binding again with the account's code is done at once.
    EXPECT_EQ(client.account("POST", "/user/bind_social_type",
                             {{"socialType", "WX"}, {"openID", "wx-open-1"}, {"account", account}, {"verifyValue", codeFor(account)}})
                  .code(),
              1000);
    const std::string other = "paths-other@example.test";
    cloud.setAccount(other, "Secret-Pass-1");
    // The other account exists and its code is right, so 2222 comes from the identity already
    // belonging to the first account. The sign-in below then shows that the binding still stands.
    EXPECT_EQ(client.account("POST", "/user/bind_social_type",
                             {{"socialType", "WX"}, {"openID", "wx-open-1"}, {"account", other}, {"verifyValue", codeFor(other)}})
                  .code(),
              2222);
    EXPECT_EQ(socialLogin().code(), 1000);
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["wxBind"], true);
    ASSERT_EQ(client.account("POST", "/v1/ums/unbind_openid", json::object(), token).code(), 1000);
    EXPECT_EQ(socialLogin().code(), 2240);
}

TEST_F(LocalCloudPathTest, AVerificationCodeSignsInOnceAndFailsAfterFiveWrongTries) {
    const auto codeLogin = [&](const std::string& code) {
        return client.account("POST", "/user/login",
                              {{"account", account}, {"authValue", code}, {"grantType", "VERIFY_CODE"}, {"clientID", cloud.clientId()},
                               {"attributes", {{"tenantId", cloud.tenantId()}}}});
    };
    // A successful sign-in uses the code up, so the same value fails straight after with the
    // answer a wrong code gets.
    const std::string code = codeFor(account);
    EXPECT_EQ(codeLogin(code).code(), 1000);
    EXPECT_EQ(codeLogin(code).code(), 2204) << "used";

    const std::string next = codeFor(account);
    const std::string wrong = next == "000000" ? "111111" : "000000";
    // The loop makes exactly five wrong tries, i from 0 to 4. The sixth try carries the right code
    // and is refused all the same, which tells a spent code from a mistyped one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(codeLogin(wrong).code(), 2204);
    EXPECT_EQ(codeLogin(next).code(), 2204) << "five wrong tries spend the code";
}

TEST_F(LocalCloudPathTest, ANewNumberSigningInByCodeIsRegisteredWithoutPassword) {
    // The remainder lies between 0 and 89999998, so the sum always has eight digits and the number
    // eleven. Process 1234, for example, gives 13910001234.
    const std::string number = "139" + std::to_string(10000000 + getpid() % 89999999);
    const json login = {{"account", number}, {"authValue", codeFor(number)}, {"grantType", "VERIFY_CODE"},
                        {"clientID", cloud.clientId()}, {"attributes", {{"tenantId", cloud.tenantId()}}}};
    const CloudReply first = client.account("POST", "/user/login", login);
    ASSERT_EQ(first.code(), 1000);
    // Hides the fixture's `token` on purpose of this scope: the requests below must read the new
    // account, not the one signed in by SetUp.
    const std::string token = first.data().value("accessToken", "");
    const CloudReply info = client.account("GET", "/user/info", json::object(), token);
    EXPECT_EQ(info.data()["account"], number);
    EXPECT_EQ(info.data()["phone"], number);
    EXPECT_NE(info.data()["pwdSet"], "YES");
    json again = login;
    // The first sign-in spent its code, so the copied request needs a fresh one.
    again["authValue"] = codeFor(number);
    EXPECT_EQ(client.account("POST", "/user/login", again).code(), 1000) << "signs in again, the same account";
    json wrong = login;
    // One step further in the same range, so process 1234 gives 13910001235. The number differs
    // from the registered one, and the test asks for no code for it.
    wrong["account"] = "139" + std::to_string(10000000 + (getpid() + 1) % 89999999);
    wrong["authValue"] = "000000";
    EXPECT_EQ(client.account("POST", "/user/login", wrong).code(), 2204) << "no account without a right code";
}

TEST_F(LocalCloudPathTest, ALoginCodeIsScannedOnceThenConfirmedOrRefusedByTheSameAccount) {
    const std::string v2 = "/v2/whale/api/realm/" + cloud.realm();
    // These paths carry the realm and are sent whole through `client.send`, so the body is
    // serialised and the headers are built here. An empty bearer makes a request without a
    // session.
    const auto post = [&](const std::string& path, const json& body, const std::string& bearer) {
        return client.send("POST", v2 + path, body.dump(), jsonHeaders(bearer));
    };
    const std::string code = cloud.makeLoginCode();
    ASSERT_EQ(code.rfind("QRCODELOGIN_", 0), 0u);
    EXPECT_EQ(cloud.loginCodeState(code), "waiting");
    // Being refused too early does not spoil the code: it can still be scanned on the next line.
    EXPECT_EQ(post("/user/qr_confirm", {{"qrCode", code}, {"confirmed", true}}, token).code(), 2241) << "not scanned yet";
    ASSERT_EQ(post("/user/qr_login", {{"qrCode", code}}, token).code(), 1000);
    EXPECT_EQ(cloud.loginCodeState(code), "scanned");
    EXPECT_EQ(post("/user/qr_login", {{"qrCode", code}}, token).code(), 2241) << "a code is scanned once";

    cloud.setAccount("other@example.test", "Secret-Pass-1");
    const std::string other = client.signIn("other@example.test", "Secret-Pass-1", "phone-2");
    EXPECT_EQ(post("/user/qr_confirm", {{"qrCode", code}, {"confirmed", true}}, other).code(), 2241)
        << "only the account that scanned it answers";
    // The flag must be a JSON boolean; the string "yes" is a bad parameter, 1001. The code stays
    // scanned after this and after the other account's attempt, which is why the confirmation
    // below still succeeds.
    EXPECT_EQ(post("/user/qr_confirm", {{"qrCode", code}, {"confirmed", "yes"}}, token).code(), 1001);
    ASSERT_EQ(post("/user/qr_confirm", {{"qrCode", code}, {"confirmed", true}}, token).code(), 1000);
    EXPECT_EQ(cloud.loginCodeState(code), "confirmed");
    // An answer is final: a confirmed code cannot be turned into a refused one.
    EXPECT_EQ(post("/user/qr_confirm", {{"qrCode", code}, {"confirmed", false}}, token).code(), 2241);

    const std::string refused = cloud.makeLoginCode();
    ASSERT_EQ(post("/user/qr_login", {{"qrCode", refused}}, token).code(), 1000);
    // Refusing is a valid answer, so the request itself succeeds with 1000 and the outcome shows
    // only in the state of the code.
    ASSERT_EQ(post("/user/qr_confirm", {{"qrCode", refused}, {"confirmed", false}}, token).code(), 1000);
    EXPECT_EQ(cloud.loginCodeState(refused), "refused");

    EXPECT_EQ(post("/user/qr_login", {{"qrCode", cloud.makeLoginCode(0)}}, token).code(), 2241) << "expired";
    EXPECT_EQ(post("/user/qr_login", {{"qrCode", "QRCODELOGIN_unknown"}}, token).code(), 2241);
    // This code was never issued and would get 2241 with a session, as the line above shows.
    // Getting 2302 instead means that the session is checked before the code.
    EXPECT_EQ(post("/user/qr_login", {{"qrCode", "QRCODELOGIN_x"}}, "").code(), 2302);
}

TEST_F(LocalCloudPathTest, MultiBindingDevicesAgreementAndVersionComeFromTheStoredState) {
    EXPECT_EQ(client.call("POST", "/v1/udms/device/has_device", json::object(), token).data()["hasDevice"], false);
    SimulatedDevice device;
    device.serial = "NBVPATHS0001";
    device.password = "Device-Pass-1";
    // Ties the device to the signed-in account, which is what turns `hasDevice` from false to
    // true.
    device.account = account;
    cloud.addDevice(device);
    EXPECT_EQ(client.call("POST", "/v1/udms/device/has_device", json::object(), token).data()["hasDevice"], true);

    cloud.setAccountState(PlistValue::dictionary({{"multiBind", true}, {"frequency", 3}}), account);
    json bind = client.call("POST", "/v1/udms/safe/check_multi_bind", json::object(), token).data();
    EXPECT_EQ(bind["isMultiUserBind"], true);
    EXPECT_EQ(bind["frequency"], 3);
    ASSERT_EQ(client.call("POST", "/v1/udms/safe/clear_multi_bind", json::object(), token).code(), 1000);
    EXPECT_EQ(client.call("POST", "/v1/udms/safe/check_multi_bind", json::object(), token).data()["isMultiUserBind"], false);

    // Publishes a newer agreement but no privacy version, so the links below are expected to show
    // "2.0" beside an unchanged "1.0".
    cloud.setPublished(PlistValue::dictionary({{"agreementVersion", "2.0"}, {"appVersion", "V2.3.4"}, {"appForced", "YES"},
                                               {"appLink", "https://localhost/app"}}));
    const json links = client.call("POST", "/v1/ums/agreement/get_enable_link", {{"tenantId", cloud.tenantId()}}).data();
    EXPECT_EQ(links["agreementVersion"], "2.0");
    EXPECT_EQ(links["privacyVersion"], "1.0");
    // The published version and the one the account has accepted are kept apart: the account stays
    // at "1.0" until it agrees, and only then reads "2.0".
    EXPECT_EQ(client.call("POST", "/v1/ums/get_user_info", json::object(), token).data()["agreementVersion"], "1.0");
    ASSERT_EQ(client.call("POST", "/v1/ums/agreement/agree", {{"type", "1"}}, token).code(), 1000);
    EXPECT_EQ(client.call("POST", "/v1/ums/get_user_info", json::object(), token).data()["agreementVersion"], "2.0");

    const CloudReply version =
        client.send("POST", "/v1/beetle/api/realm/" + cloud.realm() + "/app/aa", json({{"aa", "1.0"}, {"ff", "15.0"}}).dump(),
                    jsonHeaders(token));
    ASSERT_EQ(version.code(), 1000);
    EXPECT_EQ(version.data()["aa"], "V2.3.4");
    EXPECT_EQ(version.data()["bb"], "https://localhost/app");
    EXPECT_EQ(version.data()["dd"], "YES");
}

TEST_F(LocalCloudPathTest, ClosingTakesACodeSentToTheBoundPhoneOnly) {
    const std::string phone = "13800000009";
    ASSERT_EQ(client.account("POST", "/user/bind/auth_info", {{"account", phone}, {"verifyValue", codeFor(phone)}}, token).code(), 1000);
    const std::string stranger = "13900000009";
    // The code is the right one for the stranger's number, but that number is not bound to the
    // signed-in account. The answer is the same 2204 as for a wrong code.
    EXPECT_EQ(client.call("POST", "/v1/ums/cancel", {{"verifyCode", codeFor(stranger)}, {"account", stranger}}, token).code(), 2204)
        << "a code sent to a number of no account of its own closes nothing";
    EXPECT_EQ(client.call("POST", "/v1/ums/cancel", {{"verifyCode", "000000"}, {"account", phone}}, token).code(), 2204);
    ASSERT_EQ(client.call("POST", "/v1/ums/cancel", {{"verifyCode", codeFor(phone)}, {"account", phone}}, token).code(), 1000);
    // The code went to the phone, yet the login by mail address is gone as well: closing removes
    // the account under both of its names.
    EXPECT_EQ(client.login(account, "Secret-Pass-1").code(), 2202);
}

}  // namespace
