// The local cloud service through a plain HTTPS client: sign-in, the bearer check, renewal, the control
// interface, and how it stores what it is sent.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <string>

#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/SharedCloudTest.h"

using nlohmann::json;
using namespace NimbravaTest;

namespace {

// Checks the local cloud service from the outside: requests go through a CloudClient, and the
// tests compare the HTTP status, the code inside the JSON reply and what the service stored. The
// LocalCloudTest cases take their service from SharedCloudTest, work mostly with accounts made by
// newAccount, and steer it with control calls such as force, hold, expireTokens and reset. The
// cases at the end start instances of their own because they read the service's files, choose its
// mode or stop its process. A refusal usually comes as HTTP 200 with a code, so both values
// matter.
class LocalCloudTest : public SharedCloudTest {
protected:
    // A new account of this test with a known password.
    std::string newAccount(const std::string& password = "Secret-Pass-1") {
        static int serial = 0;
        const std::string name = "user" + std::to_string(++serial) + "-" + std::to_string(getpid()) + "@example.test";
        cloud().setAccount(name, password);
        return name;
    }

};


TEST_F(LocalCloudTest, DemoAccountSignsInAndReadsItsProfileAndTerminal) {
    CloudClient client(cloud());
    const CloudReply login = client.login(cloud().demoAccount(), cloud().demoPassword(), "phone-a");
    ASSERT_EQ(login.code(), 1000) << login.body;
    EXPECT_EQ(login.status, 200);
    for (const char* member : {"accessToken", "accessTokenExpire", "refreshToken", "refreshTokenExpire"})
        EXPECT_TRUE(login.data().contains(member)) << member;
    // TokenLifetimesSetByControlApplyToNewTokens puts these two default lifetimes back by their
    // numbers, so a change of the defaults has to be made there as well.
    EXPECT_EQ(login.data()["accessTokenExpire"], 7200);
    EXPECT_EQ(login.data()["refreshTokenExpire"], 2592000);
    const std::string token = login.data()["accessToken"];

    const CloudReply info = client.account("GET", "/user/info", json::object(), token);
    ASSERT_EQ(info.code(), 1000) << info.body;
    EXPECT_EQ(info.data()["account"], cloud().demoAccount());
    EXPECT_EQ(info.data()["pwdSet"], "YES");
    EXPECT_FALSE(info.data()["userID"].get<std::string>().empty());

    const CloudReply terminals = client.account("GET", "/user/terminals", json::object(), token);
    ASSERT_EQ(terminals.code(), 1000);
    // Other tests sign in to the demo account too, so this looks for the terminal of the login
    // above instead of expecting it to be the sole entry.
    bool found = false;
    for (const auto& terminal : terminals.data()["terminals"])
        found = found || (terminal["terminalID"] == "phone-a" && terminal["terminalName"] == "Test Phone");
    EXPECT_TRUE(found) << terminals.body;
}

TEST_F(LocalCloudTest, TheIdentifiersAreTheApplicationsDefaults) {
    EXPECT_EQ(cloud().realm(), "202612160000000000000001");
    EXPECT_EQ(cloud().tenantId(), "5a4e1c9b");
    EXPECT_EQ(cloud().clientId(), "100000000000000000000007");
    EXPECT_EQ(cloud().demoAccount(), "demo@nimbrava.local");
    // Instances have different demo passwords, as EachInstanceHasItsOwnFolderAndDemoPassword
    // checks, so no fixed value can be compared here, only a minimum length.
    EXPECT_GE(cloud().demoPassword().size(), 16u);
}

TEST_F(LocalCloudTest, RefusedSignInsAnswerTheirCodes) {
    const std::string account = newAccount();
    CloudClient client(cloud());
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        long long code;
    };
    // Each row spoils one member of a body that would otherwise sign in, so the code can be put
    // down to that member. Wrong credentials, an unknown account, a foreign client or tenant and a
    // malformed request have separate codes.
    const Case cases[] = {
        {"wrong password", [](json& body) { body["password"] = "not-the-password"; }, 2231},
        {"unknown account", [](json& body) { body["account"] = "nobody@example.test"; }, 2202},
        {"wrong client", [](json& body) { body["clientID"] = "100000000000000000000008"; }, 2001},
        {"wrong tenant", [](json& body) { body["attributes"]["tenantId"] = "00000000"; }, 2001},
        {"unknown grant", [](json& body) { body["grantType"] = "MAGIC"; }, 1001},
        {"password of the wrong kind", [](json& body) { body["password"] = 12345678; }, 1001},
        {"attributes of the wrong kind", [](json& body) { body["attributes"] = "5a4e1c9b"; }, 1001},
        {"no account", [](json& body) { body.erase("account"); }, 1001},
    };
    for (const auto& c : cases) {
        // The body is built anew in each round; reusing one would carry the earlier rows' changes
        // along and hide which of them caused the refusal.
        json body = client.loginBody(account, "Secret-Pass-1");
        c.change(body);
        const CloudReply reply = client.account("POST", "/user/login", body);
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(reply.code(), c.code) << c.what << ": " << reply.body;
        EXPECT_FALSE(reply.json["data"].contains("accessToken")) << c.what;
    }
    // The one wrong password above left four attempts; the right one still signs in and starts over.
    const CloudReply wrong = client.login(account, "still-wrong");
    EXPECT_EQ(wrong.code(), 2231);
    // Five attempts are allowed: the wrong password in the table used the first and this is the
    // second, which leaves three. The malformed rows answered 1001 and cost no attempt, or the
    // number would be lower.
    EXPECT_EQ(wrong.data()["remainAttemptCount"], 3);
    EXPECT_FALSE(client.signIn(account, "Secret-Pass-1").empty());
}

TEST_F(LocalCloudTest, FiveWrongPasswordsLockTheAccount) {
    const std::string account = newAccount();
    CloudClient client(cloud());
    // Attempts one to four are plain refusals with 2231; the fifth, made after the loop, is the
    // one that locks and answers 2227.
    for (int attempt = 1; attempt < 5; ++attempt) EXPECT_EQ(client.login(account, "wrong").code(), 2231) << attempt;
    const CloudReply locked = client.login(account, "wrong");
    ASSERT_EQ(locked.code(), 2227) << locked.body;
    EXPECT_EQ(locked.data()["lockExpire"], 1800);
    // Locked means locked, even with the right password.
    EXPECT_EQ(client.login(account, "Secret-Pass-1").code(), 2227);
}

TEST_F(LocalCloudTest, TheBearerCheckAnswers2302ForUnknownAnd2301ForExpiredTokens) {
    CloudClient client(cloud());
    const std::string token = client.signIn(newAccount(), "Secret-Pass-1");
    ASSERT_FALSE(token.empty());
    // send takes a path as it is, unlike account, so the account prefix is put in front here. The
    // loop needs send because it writes the Authorization header itself.
    const std::string info = client.accountPath("/user/info");
    struct Case {
        const char* what;
        std::vector<std::string> headers;
        long long code;
    };
    // The "another scheme" row carries the valid token, so the scheme alone can be what gets it
    // refused. The last row proves that the same request passes when the header is right.
    const Case cases[] = {
        {"no header", {}, 2302},
        {"unknown token", {"Authorization: Bearer 0123456789abcdef"}, 2302},
        {"empty token", {"Authorization: Bearer "}, 2302},
        {"another scheme", {"Authorization: Basic " + token}, 2302},
        {"valid token", {"Authorization: Bearer " + token}, 1000},
    };
    for (const auto& c : cases) {
        const CloudReply reply = client.send("GET", info, {}, c.headers);
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(reply.code(), c.code) << c.what << ": " << reply.body;
    }
    // Device-service paths check it the same way.
    EXPECT_EQ(client.call("POST", "/v1/udms/device/has_device").code(), 2302);
    EXPECT_EQ(client.call("POST", "/v1/udms/device/has_device", json::object(), token).code(), 1000);

    // This is the token that answered 1000 just above. It now answers 2301 and not 2302, so the
    // service still knows an expired token and tells it apart from one it never issued.
    cloud().expireTokens();
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).code(), 2301);
    EXPECT_EQ(client.call("POST", "/v1/udms/device/has_device", json::object(), token).code(), 2301);
}

TEST_F(LocalCloudTest, TheNinePathsWithoutSessionNeverAskForAToken) {
    CloudClient client(cloud());
    // Each path is called with no token and an empty object. A path that wrongly required a
    // session would answer 2302 for the missing token, which is the code the loop looks for.
    for (const char* path : {"/client/token", "/user/renewal", "/send_verify_code", "/check_verify_code", "/user/login",
                             "/user/register", "/user/reset_pwd", "/user/check_social_type", "/user/bind_social_type"}) {
        const CloudReply reply = client.account("POST", path, json::object());
        EXPECT_EQ(reply.status, 200) << path;
        // Empty bodies are refused for what they lack (or, for the renewal, its missing token), not for a session.
        if (std::string(path) != "/user/renewal") {
            EXPECT_NE(reply.code(), 2302) << path << ": " << reply.body;
        }
        // The renewal path is checked here as well: 2302 is its proper answer to a missing refresh
        // token, but 2301 would mean that it looked at a session.
        EXPECT_NE(reply.code(), 2301) << path;
    }
}

TEST_F(LocalCloudTest, RenewalIssuesANewAccessTokenForAValidRefreshToken) {
    CloudClient client(cloud());
    const CloudReply login = client.login(newAccount(), "Secret-Pass-1");
    ASSERT_EQ(login.code(), 1000);
    const std::string refresh = login.data()["refreshToken"];
    // Expiring the tokens before the renewal shows that this ends access tokens only: the refresh
    // token issued by the same login still works below.
    cloud().expireTokens();
    const json body = {{"refreshToken", refresh}, {"attributes", {{"tenantId", cloud().tenantId()}}}};
    const CloudReply renewed = client.account("POST", "/user/renewal", body);
    ASSERT_EQ(renewed.code(), 1000) << renewed.body;
    EXPECT_EQ(renewed.data()["accessTokenExpire"], 7200);
    const std::string token = renewed.data()["accessToken"];
    // A renewal has to issue another token, not revive the expired one; the request after this
    // proves that the new one is accepted.
    EXPECT_NE(token, login.data()["accessToken"].get<std::string>());
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).code(), 1000);

    // Unknown, missing and wrong-tenant renewals.
    EXPECT_EQ(client.account("POST", "/user/renewal", {{"refreshToken", "feed"}, {"attributes", {{"tenantId", cloud().tenantId()}}}}).code(),
              2302);
    EXPECT_EQ(client.account("POST", "/user/renewal", {{"attributes", {{"tenantId", cloud().tenantId()}}}}).code(), 2302);
    // The refresh token is the one that has just worked, so the foreign tenant is the sole reason
    // for the refusal.
    EXPECT_EQ(client.account("POST", "/user/renewal", {{"refreshToken", refresh}, {"attributes", {{"tenantId", "00000000"}}}}).code(),
              2001);
    // An access token is no refresh token.
    EXPECT_EQ(client.account("POST", "/user/renewal", {{"refreshToken", token}, {"attributes", {{"tenantId", cloud().tenantId()}}}}).code(),
              2302);
}

TEST_F(LocalCloudTest, TokenLifetimesSetByControlApplyToNewTokens) {
    CloudClient client(cloud());
    cloud().setTokenLifetimes(30, 0);
    const CloudReply login = client.login(newAccount(), "Secret-Pass-1");
    // The defaults go back before the first assertion. Were the login asserted first, a failure
    // would leave the test early with lifetimes of 30 and 0 still set on the service.
    cloud().setTokenLifetimes(7200, 2592000);
    ASSERT_EQ(login.code(), 1000);
    EXPECT_EQ(login.data()["accessTokenExpire"], 30);
    EXPECT_EQ(login.data()["refreshTokenExpire"], 0);
    // A refresh token of no lifetime has expired: its renewal is refused like an unknown one.
    const json body = {{"refreshToken", login.data()["refreshToken"]}, {"attributes", {{"tenantId", cloud().tenantId()}}}};
    EXPECT_EQ(client.account("POST", "/user/renewal", body).code(), 2302);
}

TEST_F(LocalCloudTest, ForcedRepliesOfEveryKind) {
    CloudClient client(cloud());
    const std::string token = client.signIn(newAccount(), "Secret-Pass-1");
    // The forced replies below are observed through this one request, whose normal answer is code
    // 1000 with the profile in data, so a difference comes from what was forced.
    const auto info = [&] { return client.account("GET", "/user/info", json::object(), token); };

    ForcedReply code;
    code.path = "/user/info";
    code.code = 2237;
    cloud().force(code);
    const CloudReply forcedCode = info();
    EXPECT_EQ(forcedCode.code(), 2237);
    EXPECT_EQ(forcedCode.data()["pwdSet"], "YES") << "the rest of the normal reply stays";
    EXPECT_EQ(info().code(), 1000) << "once by default";

    // Here the "code" member is removed and not changed, while the rest of the object stays. It
    // gives clients a well-formed reply without the member they judge by.
    ForcedReply noCode;
    noCode.path = "/user/info";
    noCode.noCode = true;
    cloud().force(noCode);
    const CloudReply withoutCode = info();
    EXPECT_TRUE(withoutCode.json.is_object());
    EXPECT_FALSE(withoutCode.json.contains("code"));
    EXPECT_TRUE(withoutCode.json.contains("data"));

    // A forced HTTP status replaces the whole reply: the body is empty, so there is no JSON code
    // to read beside the 503.
    ForcedReply status;
    status.path = "/user/info";
    status.httpStatus = 503;
    cloud().force(status);
    const CloudReply failed = info();
    EXPECT_EQ(failed.status, 503);
    EXPECT_TRUE(failed.body.empty());

    // The forced text goes out unchanged with status 200 and as text/plain, which stands for a
    // server that answers successfully with something that isn't JSON.
    ForcedReply text;
    text.path = "/user/info";
    text.body = "<html>not json";
    cloud().force(text);
    const CloudReply notJSON = info();
    EXPECT_EQ(notJSON.status, 200);
    EXPECT_EQ(notJSON.body, "<html>not json");
    EXPECT_EQ(notJSON.contentType.rfind("text/plain", 0), 0u) << notJSON.contentType;

    ForcedReply drop;
    drop.path = "/user/info";
    drop.drop = true;
    cloud().force(drop);
    // On a new connection: libcurl sends a request again, once, when a kept connection closes unanswered.
    CloudClient fresh(cloud());
    const CloudReply dropped = fresh.account("GET", "/user/info", json::object(), token);
    EXPECT_NE(dropped.result, CURLE_OK);
    // No response line arrived before the connection closed, so there is no HTTP status to report
    // and the field is 0.
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(info().code(), 1000) << "the next request is answered on a new connection";

    ForcedReply delay;
    delay.path = "/user/info";
    delay.delayMs = 300;
    cloud().force(delay);
    // The steady clock doesn't jump when the system time is set. Only a lower bound is checked,
    // because a loaded machine may take longer than the forced 300 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(info().code(), 1000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(LocalCloudTest, ForcedRepliesMatchThePathsEndAndCountTheirTimes) {
    CloudClient client(cloud());
    ForcedReply twice;
    twice.path = "send_verify_code";  // the end of the path, whatever the prefix
    twice.code = 2206;
    twice.times = 2;
    cloud().force(twice);
    const json body = {{"receiver", "times@example.test"}, {"sendBy", "MAIL"}, {"type", "LOGIN"}};
    EXPECT_EQ(client.account("POST", "/send_verify_code", body).code(), 2206);
    // The same forced reply is used up here through another prefix, which makes this its second
    // and last time; the third request gets the normal answer.
    EXPECT_EQ(client.call("POST", "/v2/whale/api/realm/" + cloud().realm() + "/send_verify_code", body).code(), 2206);
    EXPECT_EQ(client.account("POST", "/send_verify_code", body).code(), 1000);

    ForcedReply always;
    always.path = "/check_verify_code";
    always.code = 404;
    // A count of -1 keeps the reply in force without limit. Three requests in a row still get it,
    // and the reset further down is what ends it.
    always.times = -1;
    cloud().force(always);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.account("POST", "/check_verify_code", body).code(), 404) << i;
    EXPECT_EQ(client.account("POST", "/send_verify_code", body).code(), 1000) << "other paths untouched";
    cloud().reset();
    // The normal answer to this body, which has no verifyValue, is 1001, so getting it in place of
    // 404 shows that the forced reply is gone.
    EXPECT_EQ(client.account("POST", "/check_verify_code", body).code(), 1001) << "reset forgets the forced reply";

    // A control request of the wrong kinds is refused, not half applied.
    CloudClient control(cloud());
    // The path is valid but "drop" is a string where a boolean belongs. Had the service kept the
    // good half, the sign-in on the next line would be the request to suffer from it.
    const CloudReply refused = control.send("POST", "/__control/force", R"({"path": "/user/login", "drop": "yes"})");
    EXPECT_EQ(refused.code(), 1001) << refused.body;
    EXPECT_EQ(client.login(cloud().demoAccount(), cloud().demoPassword()).code(), 1000);
}

TEST_F(LocalCloudTest, AHeldPathIsAnsweredOnlyOnceReleasedOrReset) {
    CloudClient client(cloud());
    const std::string token = client.signIn(newAccount(), "Secret-Pass-1");
    const auto infos = [&] {
        size_t found = 0;
        // Counts the recorded requests by the end of their path, so the account prefix doesn't
        // matter. Callers compare it with a count taken earlier, which makes requests from before
        // harmless.
        const PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) found += all[i]["path"].stringValue().ends_with("/user/info");
        return found;
    };
    // Until the service recorded the held request: asked again, within a bound.
    const auto recorded = [&](size_t count) {
        // The 15 s bound turns a request that never arrives into a failed assertion instead of an
        // endless loop, and it is shorter than the client's own 20 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (infos() < count)
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    };
    const auto infoElsewhere = [&] {
        // A held request blocks its caller, so it runs on another thread with a client of its own.
        // std::launch::async is needed: a deferred task would not start until get, and the wait
        // for its record would time out.
        return std::async(std::launch::async, [&] {
            CloudClient other(cloud());
            return other.account("GET", "/user/info", json::object(), token);
        });
    };

    cloud().hold("/user/info");  // the end of the path, as a forced reply's
    // The count is taken before the request is sent; taken afterwards, it might already include
    // that request and the wait for one more would fail.
    const size_t before = infos();
    auto held = infoElsewhere();
    // Releasing is meaningful only once the request has arrived, since a release before that would
    // find nothing held and return 0. If this assertion fails, the future's destructor still waits
    // for the request to finish before the test returns.
    ASSERT_TRUE(recorded(before + 1));
    EXPECT_EQ(client.call("POST", "/v1/udms/device/has_device").code(), 2302) << "other paths are answered meanwhile";
    // A wait of zero seconds only asks for the state; "timeout" means that the thread is running
    // and has no reply yet.
    EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the held one still waits";
    // The return value is the number of requests let go, one here. The release also ends the hold
    // itself, as the next request shows by being answered at once.
    EXPECT_EQ(cloud().release("/user/info"), 1);
    const CloudReply answered = held.get();
    EXPECT_EQ(answered.code(), 1000) << answered.body;
    EXPECT_EQ(answered.data()["pwdSet"], "YES") << "the normal reply";
    // A held request would outlast the client's 20 s.
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).code(), 1000) << "the next one at once";
    EXPECT_EQ(cloud().release("/user/info"), 0) << "nothing was left held";

    cloud().hold("/user/info");
    const size_t answeredSoFar = infos();
    auto second = infoElsewhere();
    ASSERT_TRUE(recorded(answeredSoFar + 1));
    // The same token is accepted after this, so reset releases requests and forgets holds but
    // leaves accounts and their sessions as they are.
    cloud().reset();
    EXPECT_EQ(second.get().code(), 1000) << "reset releases it";
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).code(), 1000) << "and forgets the hold";
}

TEST_F(LocalCloudTest, TheRecordKeepsRequestsAsReceivedWithTheirConnection) {
    CloudClient client(cloud());
    client.account("POST", "/send_verify_code", {{"receiver", "record@example.test"}, {"sendBy", "MAIL"}, {"type", "LOGIN"}});
    client.account("GET", "/user/icon", {{"fileName", "avatar 1.png"}}, "some-token");
    client.send("POST", "/nowhere", "plain text", {"Content-Type: text/plain", "X-Probe: 1"});
    const PlistValue requests = cloud().requests();
    // An exact count is possible because the control calls that set up and read the record don't
    // appear in it. It is an assertion because the lines below index up to entry 2.
    ASSERT_EQ(requests.count(), 3u);
    EXPECT_EQ(requests[0]["method"].stringValue(), "POST");
    EXPECT_EQ(requests[0]["path"].stringValue(), client.accountPath("/send_verify_code"));
    // A JSON body is recorded as a structure whose members can be looked up, while the plain text
    // of the third request is kept as one string.
    EXPECT_EQ(requests[0]["body"]["receiver"].stringValue(), "record@example.test");
    EXPECT_EQ(requests[1]["method"].stringValue(), "GET");
    // The parameters of a GET travel in the query, and the record holds them decoded: the space in
    // the file name is back as a space.
    EXPECT_EQ(requests[1]["query"]["fileName"].stringValue(), "avatar 1.png");
    EXPECT_EQ(requests[1]["headers"]["Authorization"].stringValue(), "Bearer some-token");
    EXPECT_EQ(requests[2]["body"].stringValue(), "plain text");
    EXPECT_EQ(requests[2]["headers"]["X-Probe"].stringValue(), "1");
    // REMOTE_ADDR is a name that servers use for connection data, and this client sent no such
    // header. The record must hold what was received, without the server's own entries.
    EXPECT_FALSE(requests[2]["headers"].contains("REMOTE_ADDR"));
    // One kept connection for all three.
    EXPECT_EQ(requests[0]["connection"].intValue(), requests[2]["connection"].intValue());
    CloudClient other(cloud());
    other.call("POST", "/v1/udms/device/has_device");
    // Index 3 is the other client's request, the fourth in the record, although the record itself
    // was read in between. A client of its own means a connection of its own, so the numbers
    // differ.
    EXPECT_NE(cloud().requests()[3]["connection"].intValue(), requests[0]["connection"].intValue());
}

TEST_F(LocalCloudTest, KeptConnectionsAreCountedOnce) {
    CloudClient client(cloud());
    // This first call opens the client's connection before the baseline is read, so the fifty
    // calls that follow must add nothing to the count.
    client.call("POST", "/v1/udms/device/has_device");
    const int before = cloud().connectionsOpened();
    // The calls carry no token and are refused with 2302. That makes the test stricter: a refusal
    // must not close the kept connection either.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(client.call("POST", "/v1/udms/device/has_device").code(), 2302);
    EXPECT_EQ(cloud().connectionsOpened(), before);
    CloudClient second(cloud());
    second.call("POST", "/v1/udms/device/has_device");
    // The control calls keep their own connection, opened before.
    EXPECT_EQ(cloud().connectionsOpened(), before + 1);
}

TEST_F(LocalCloudTest, TextsThatLookLikeSQLAreStoredAndReadBackVerbatim) {
    CloudClient client(cloud());
    const std::string account = newAccount();
    const std::string token = client.signIn(account, "Secret-Pass-1", "term'; DROP TABLE terminals;--");
    ASSERT_FALSE(token.empty());
    // The text mixes what could break out of an SQL string or a pattern: both kinds of quotes, a
    // semicolon, comment dashes, a backslash and the wildcards % and _. It has to come back
    // character for character.
    const std::string nickname = "Robert'); DROP TABLE accounts;-- \"x\" \\ %_";
    ASSERT_EQ(client.account("PUT", "/user/nickname", {{"nickname", nickname}}, token).code(), 1000);
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["nickname"], nickname);

    const std::string name = "x' OR '1'='1";
    ASSERT_EQ(client.account("PUT", "/user/terminal", {{"terminalID", "term'; DROP TABLE terminals;--"}, {"terminalName", name}}, token)
                  .code(),
              1000);
    const json terminals = client.account("GET", "/user/terminals", json::object(), token).data()["terminals"];
    // Still one terminal: the rename found the row by the id with the quote in it and changed that
    // row, without adding a second one or touching none.
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0]["terminalName"], name);
    EXPECT_EQ(terminals[0]["terminalID"], "term'; DROP TABLE terminals;--");

    const std::string problem = "'; DELETE FROM feedback; SELECT '";
    ASSERT_EQ(client.call("POST", "/v1/ums/feedback/add", {{"type", "OTHER"}, {"problem", problem}}, token).code(), 1000);
    const json items = client.call("POST", "/v1/ums/feedback/list", {{"pageStart", 1}, {"pageSize", 10}}, token).data()["items"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["problem"], problem);

    // A quote in the account name does not open every account.
    EXPECT_EQ(client.login("' OR '1'='1", "' OR '1'='1").code(), 2202);
    EXPECT_FALSE(client.signIn(cloud().demoAccount(), cloud().demoPassword()).empty()) << "the tables are all there";
}

TEST_F(LocalCloudTest, BodiesThatAreNotJSONObjectsGetAClearCode) {
    CloudClient client(cloud());
    const std::string login = client.accountPath("/user/login");
    // Valid JSON, but an array nested 100000 deep. A parser that calls itself for each level could
    // run out of stack on it, so this has to be refused with a code like the other bodies while
    // the service keeps running.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& body : {std::string("not json {"), std::string("[1, 2]"), std::string("\"text\""),
                                    std::string("{\"account\": "), deep}) {
        const CloudReply reply = client.send("POST", login, body, {"Content-Type: application/json"});
        EXPECT_EQ(reply.status, 200) << body.substr(0, 20);
        EXPECT_EQ(reply.code(), 1001) << body.substr(0, 20);
        EXPECT_FALSE(reply.json["msg"].get<std::string>().empty());
    }
    // Two mebibytes are too much to be read as a request at all. This is refused by the HTTP
    // status 413, unlike the malformed bodies above, which get status 200 with code 1001.
    const CloudReply large = client.send("POST", login, std::string(2 * 1024 * 1024, ' '), {"Content-Type: application/json"});
    EXPECT_EQ(large.status, 413);
    EXPECT_FALSE(client.signIn(cloud().demoAccount(), cloud().demoPassword()).empty()) << "still serving";
}

TEST_F(LocalCloudTest, UnknownPathsAndRealmsAre404AndEveryPrefixServesTheAccountPaths) {
    CloudClient client(cloud());
    EXPECT_EQ(client.call("POST", "/no/such/path").status, 404);
    // Prefix and action are right and only the realm is foreign. Such a request has no handler, so
    // it gets the HTTP status 404 instead of a JSON code.
    EXPECT_EQ(client.call("POST", "/v1/whale/api/realm/202612169999999999999999/user/login").status, 404);
    EXPECT_EQ(client.call("POST", "/user/login").status, 404) << "account paths need their prefix";
    EXPECT_EQ(client.account("DELETE", "/user/info").status, 404) << "a known path with another method";
    const json body = client.loginBody(cloud().demoAccount(), cloud().demoPassword());
    // call takes the full path, while account would add its own prefix, so the three prefixes have
    // to be written out with the realm here.
    for (const std::string prefix : {"/v1/whale/api/realm/", "/v2/whale/api/realm/", "/v1/beetle/api/realm/"})
        EXPECT_EQ(client.call("POST", prefix + cloud().realm() + "/user/login", body).code(), 1000) << prefix;
}

TEST_F(LocalCloudTest, VerificationCodesRegisterAndResetAccounts) {
    CloudClient client(cloud());
    const std::string receiver = "new-" + std::to_string(getpid()) + "@example.test";
    const json send = {{"receiver", receiver}, {"sendBy", "MAIL"}, {"type", "LOGIN"}};
    ASSERT_EQ(client.account("POST", "/send_verify_code", send).code(), 1000);
    const std::string code = cloud().verifyCode(receiver);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    // The wrong value must differ from the real one, so the one code that equals 000000 is
    // answered with 111111. Without this the test would fail by chance, though rarely.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(client.account("POST", "/check_verify_code", {{"receiver", receiver}, {"verifyValue", wrong}}).code(), 2204);
    // The wrong attempt before this did not use the code up: the right one is still accepted.
    const CloudReply checked = client.account("POST", "/check_verify_code", {{"receiver", receiver}, {"verifyValue", code}});
    ASSERT_EQ(checked.code(), 1000);
    // The check hands out a confirmation in the code's place: the code itself serves no more.
    const std::string confirmation = checked.data().value("verifyValue", "");
    ASSERT_FALSE(confirmation.empty());
    EXPECT_NE(confirmation, code);
    const json withCode = {{"account", receiver}, {"password", "First-Pass-1"}, {"verifyValue", code}, {"social", json::array()}};
    // The raw code is tried before the confirmation on purpose. Its refusal must not spend the
    // confirmation, because the registration below still succeeds with that.
    EXPECT_EQ(client.account("POST", "/user/register", withCode).code(), 2204);

    const json registration = {{"account", receiver}, {"password", "First-Pass-1"}, {"verifyValue", confirmation},
                               {"social", json::array()}};
    ASSERT_EQ(client.account("POST", "/user/register", registration).code(), 1000);
    // The same request again is answered with 2210 for the existing account, not with 2204 for the
    // spent confirmation, so the service reports the account first.
    EXPECT_EQ(client.account("POST", "/user/register", registration).code(), 2210) << "registered once";
    EXPECT_FALSE(client.signIn(receiver, "First-Pass-1").empty());

    ASSERT_EQ(client.account("POST", "/send_verify_code", send).code(), 1000);
    const std::string reset = cloud().verifyCode(receiver);
    // Here the code goes straight into the reset, without check_verify_code in between, so a code
    // that was never exchanged for a confirmation is accepted as it is.
    EXPECT_EQ(client.account("POST", "/user/reset_pwd", {{"account", receiver}, {"newPassword", "Second-Pass-2"}, {"verifyValue", reset}})
                  .code(),
              1000);
    EXPECT_EQ(client.login(receiver, "First-Pass-1").code(), 2231);
    EXPECT_FALSE(client.signIn(receiver, "Second-Pass-2").empty());
    EXPECT_EQ(client.account("POST", "/user/reset_pwd", {{"account", receiver}, {"newPassword", "Third-Pass-3"}, {"verifyValue", reset}})
                  .code(),
              2204)
        << "a code serves once";
}

TEST_F(LocalCloudTest, UploadURLsTakeThePicturesBytesAndTheProfileLinksThem) {
    CloudClient client(cloud());
    const std::string token = client.signIn(newAccount(), "Secret-Pass-1");
    // The name holds +, / and =, which have meanings of their own in a URL. It has to survive the
    // query, the signed address and the later link to the profile.
    const CloudReply address = client.account("GET", "/user/icon", {{"fileName", "avatar_1+2/3=.png"}}, token);
    ASSERT_EQ(address.code(), 1000) << address.body;
    const std::string url = address.data()["url"];
    // rfind with position 0 looks at the start only, so this is a prefix test: the upload address
    // must point at this service.
    EXPECT_EQ(url.rfind(cloud().baseURL() + "/", 0), 0u) << url;

    // The length is given because the text contains a zero byte; without it the string would end
    // after eight of the eleven bytes. The comparison after the download then proves that binary
    // data isn't cut off.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\1\2", 11);
    // One more character at the end of the address spoils the signature, and the upload is refused
    // with 403. The next request uses the unchanged address and no token either, so the address
    // itself grants the upload.
    EXPECT_EQ(client.send("PUT", url + "0", bytes).status, 403) << "a changed signature";
    const CloudReply stored = client.send("PUT", url, bytes, {"Content-Type: image/png"});
    ASSERT_EQ(stored.status, 200) << stored.body;

    ASSERT_EQ(client.account("PUT", "/user/icon", {{"fileName", "avatar_1+2/3=.png"}}, token).code(), 1000);
    const std::string icon = client.account("GET", "/user/info", json::object(), token).data()["icon"];
    // The picture is fetched without a token from the address that the profile gives, as an image
    // view would do it.
    const CloudReply fetched = client.send("GET", icon);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, bytes);

    const CloudReply feedback = client.call("POST", "/v1/ums/get_upload_file_url", {{"businessType", 0}, {"fileSuffix", "png"}}, token);
    ASSERT_EQ(feedback.code(), 1000);
    EXPECT_EQ(client.send("PUT", feedback.data()["url"], "jpeg bytes").status, 200);
    // The suffix becomes part of a file name, so one with a path in it is refused before an
    // address is made.
    EXPECT_EQ(client.call("POST", "/v1/ums/get_upload_file_url", {{"fileSuffix", "../x"}}, token).code(), 1001);
}

TEST_F(LocalCloudTest, RemovingATerminalEndsItsSessionAndLogoutEndsThisOne) {
    CloudClient client(cloud());
    const std::string account = newAccount();
    // Two sign-ins of one account under different terminal ids give two independent sessions,
    // which lets the test end one and keep using the other.
    const std::string first = client.signIn(account, "Secret-Pass-1", "phone-1");
    const std::string second = client.signIn(account, "Secret-Pass-1", "phone-2");
    ASSERT_EQ(client.account("POST", "/user/terminal", {{"terminalIDs", {{{"terminalID", "phone-1"}}}}}, second).code(), 1000);
    // The removed terminal's token answers 2302, as an unknown one does, and not 2301: the session
    // was deleted, not expired.
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), first).code(), 2302);
    const json terminals = client.account("GET", "/user/terminals", json::object(), second).data()["terminals"];
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals[0]["terminalID"], "phone-2");
    // terminalIDs must be a list of objects, so a bare string is refused. It names the terminal in
    // use, and the logout after it still succeeds, so nothing was removed.
    EXPECT_EQ(client.account("POST", "/user/terminal", {{"terminalIDs", "phone-2"}}, second).code(), 1001);

    ASSERT_EQ(client.account("POST", "/user/logout", {{"clientID", cloud().clientId()}}, second).code(), 1000);
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), second).code(), 2302);
}

TEST_F(LocalCloudTest, FeedbackAndCertificationAreKeptPerAccount) {
    CloudClient client(cloud());
    const std::string token = client.signIn(newAccount(), "Secret-Pass-1");
    const CloudReply added =
        client.call("POST", "/v1/ums/feedback/add", {{"type", "SUGGESTION"}, {"problem", "More colours"}, {"pictures", "a.png,b.png"}}, token);
    ASSERT_EQ(added.code(), 1000);
    const json items = client.call("POST", "/v1/ums/feedback/list", {{"pageStart", 1}, {"pageSize", 10}}, token).data()["items"];
    ASSERT_EQ(items.size(), 1u);
    const CloudReply info = client.call("POST", "/v1/ums/feedback/info", {{"feedbackId", items[0]["id"]}}, token);
    ASSERT_EQ(info.code(), 1000) << info.body;
    // The pictures are sent as one text separated by commas and come back as a list: "a.png,b.png"
    // gives two entries.
    EXPECT_EQ(info.data()["pictures"].size(), 2u);
    const std::string other = client.signIn(newAccount(), "Secret-Pass-1");
    // The id is real but belongs to the first account. The lookup has to include the account, or a
    // guessed id would show someone else's feedback.
    EXPECT_EQ(client.call("POST", "/v1/ums/feedback/info", {{"feedbackId", items[0]["id"]}}, other).code(), 1002)
        << "another account's feedback";
    EXPECT_EQ(client.call("POST", "/v1/ums/feedback/list", {{"pageStart", "one"}}, token).code(), 1001);

    // Without a certification on record the call still succeeds in form, with null as its data, so
    // a caller has to check for null before reading members.
    EXPECT_TRUE(client.call("POST", "/v1/ums/enterprise/get", {{"phone", "1"}}, token).data().is_null());
    ASSERT_EQ(client.call("POST", "/v1/ums/enterprise/add",
                          {{"enterpriseName", "Acme"}, {"contacts", "Ann"}, {"phone", "123"}, {"city", "Lyon"}}, token)
                  .code(),
              1000);
    const json record = client.call("POST", "/v1/ums/enterprise/get", {{"phone", "123"}}, token).data();
    EXPECT_EQ(record["enterpriseName"], "Acme");
    EXPECT_EQ(record["status"], 2);

    ASSERT_EQ(client.call("POST", "/v1/ums/engineer/switch", {{"switchType", "ENGINEER"}}, token).code(), 1000);
    // The switch is made through one service and read back through the profile of another, so both
    // have to work on the same stored account.
    EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["isSwitchEngineer"], true);
    EXPECT_EQ(client.call("POST", "/v1/ums/engineer/switch", {{"switchType", "ADMIN"}}, token).code(), 1001);
}

TEST_F(LocalCloudTest, TheWebHostListsItsLinks) {
    CloudClient client(cloud());
    const CloudReply list = client.call("GET", "/publicService/otherManage/getwzList.do", {{"version", "new"}});
    ASSERT_EQ(list.status, 200);
    // This host wraps its replies in "root" and has no code beside the data, unlike the account
    // and device services. The reference points into the reply object, which has to stay alive as
    // long as data is used.
    const json& data = list.json["root"]["data"];
    ASSERT_TRUE(data.is_array());
    for (const auto& item : data) {
        EXPECT_TRUE(item["webKind"].is_string());
        EXPECT_TRUE(item["wz"].is_string());
    }
    const CloudReply page = client.send("GET", data[0]["wz"].get<std::string>());
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType.rfind("text/html", 0), 0u);
    // settings.json is a file in the service's own folder, as SecretsAreHashedAndFilesArePrivate
    // shows. A request to the web host must not get at it, whatever the path looks like.
    EXPECT_EQ(client.send("GET", "/web/../settings.json").status, 404);
    const CloudReply shop = client.call("GET", "/youzan/login", {{"client_id", "c"}, {"open_user_id", "100001"}});
    for (const char* member : {"access_token", "cookie_key", "cookie_value"})
        EXPECT_TRUE(shop.json["root"]["data"].contains(member)) << member;
}

TEST_F(LocalCloudTest, TheCertificateIsForLocalhostOnly) {
    CloudClient client(cloud());
    // The port is right and the service is running, but the address is an IP number where the
    // certificate names localhost. The TLS check fails, so no HTTP request is sent.
    const CloudReply byAddress = client.send("POST", "https://127.0.0.1:" + std::to_string(cloud().port()) + "/client/token");
    EXPECT_EQ(byAddress.result, CURLE_PEER_FAILED_VERIFICATION);
}

// ---- Instances of their own ----

TEST(LocalCloudFilesTest, SecretsAreHashedAndFilesArePrivate) {
    NimbravaTest::LocalCloud cloud;
    CloudClient client(cloud);
    // A long and unusual password, so that finding these bytes in the store could not be a
    // coincidence.
    const std::string password = "Unmistakable-Pass-93217";
    cloud.setAccount("files@example.test", password);
    const CloudReply login = client.login("files@example.test", password);
    ASSERT_EQ(login.code(), 1000);
    const std::string access = login.data()["accessToken"], refresh = login.data()["refreshToken"];
    ASSERT_EQ(client.account("POST", "/send_verify_code", {{"receiver", "files@example.test"}, {"type", "LOGIN"}}).code(), 1000);
    const std::string code = cloud.verifyCode("files@example.test");

    std::string bytes;
    // SQLite in write-ahead mode puts recent changes into the -wal file first and moves them to
    // the database later. Reading the main file alone could miss a secret that was just written.
    for (const char* file : {"/cloud.sqlite", "/cloud.sqlite-wal"}) bytes += readFile(cloud.home() + file);
    // Guards the searches below: in an empty or unreadable file nothing would be found, and the
    // test would pass without having looked at anything.
    ASSERT_GT(bytes.size(), 1000u);
    for (const std::string& secret : {password, cloud.demoPassword(), access, refresh})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << "found in the store in clear";
    // The counterpart to the searches above: the store does contain a password hash, so the clear
    // text is missing because it was hashed and not because nothing was saved.
    EXPECT_NE(bytes.find("scrypt$16384$8$1$"), std::string::npos);
    // Six digits alone might turn up somewhere in the file by chance, so the code is searched
    // together with its receiver.
    EXPECT_EQ(bytes.find("files@example.test\n" + code), std::string::npos);

    struct stat info{};
    ASSERT_EQ(::stat(cloud.home().c_str(), &info), 0);
    // The mask drops the file type from st_mode and leaves the permission bits. 0700 lets the
    // owner alone enter the folder, and the files below get 0600 for the same reason.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* file : {"/ca-key.pem", "/server-key.pem", "/settings.json", "/cloud.sqlite"}) {
        ASSERT_EQ(::stat((cloud.home() + file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

TEST(LocalCloudModeTest, ControlPathsAreRefusedWithoutTestMode) {
    // The argument switches test mode off. The control paths must then look like unknown paths,
    // with 404 and not a code that would admit they exist.
    NimbravaTest::LocalCloud cloud(false);
    CloudClient client(cloud);
    for (const char* path : {"/__control/requests", "/__control/connections", "/__control/verify_code?receiver=x"})
        EXPECT_EQ(client.send("GET", path).status, 404) << path;
    // One body carries the members for several control calls, so a refusal can't be blamed on a
    // missing member.
    for (const char* path : {"/__control/force", "/__control/reset", "/__control/expire_tokens", "/__control/account"})
        EXPECT_EQ(client.send("POST", path, R"({"path": "/user/login", "code": 2206, "account": "a", "password": "b"})").status, 404)
            << path;
    EXPECT_FALSE(client.signIn(cloud.demoAccount(), cloud.demoPassword()).empty()) << "nothing was forced";
    // reset works through a control path, so here it has to fail loudly instead of leaving the
    // caller to believe that the state was cleared.
    EXPECT_THROW(cloud.reset(), std::runtime_error);
}

TEST(LocalCloudModeTest, OutsideTestModeTheDemoAccountHasAPhoneSoItsSignInIsNotStoppedAtBinding) {
    for (const bool testMode : {false, true}) {
        // The mode is fixed when the service starts, so each round has an instance of its own,
        // which is stopped at the end of the round.
        NimbravaTest::LocalCloud cloud(testMode);
        CloudClient client(cloud);
        const std::string token = client.signIn(cloud.demoAccount(), cloud.demoPassword());
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(client.account("GET", "/user/info", json::object(), token).data()["phone"],
                  testMode ? "" : "13800000000")
            << (testMode ? "test mode" : "scripts/run's mode");
    }
}

TEST(LocalCloudModeTest, EachInstanceHasItsOwnFolderAndDemoPassword) {
    NimbravaTest::LocalCloud first, second;
    EXPECT_NE(first.home(), second.home());
    EXPECT_NE(first.port(), second.port());
    EXPECT_NE(first.demoPassword(), second.demoPassword());
    CloudClient client(second);
    // Both instances have the same demo account name. The answer is therefore "wrong password" and
    // not "unknown account", which shows that only the password differs.
    EXPECT_EQ(client.login(first.demoAccount(), first.demoPassword()).code(), 2231);
}

// Whether a process is gone (or only a zombie nobody reaped yet).
bool processGone(int pid) {
    // The kernel removes the process's entry under /proc once it has ended and been reaped, so
    // empty content is taken as gone.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The second field is the program's name in parentheses and may itself contain spaces or
    // parentheses, so the last ')' marks its end, not the first.
    const size_t close = stat.rfind(')');
    // The state letter follows the ')' and one space: in "42 (svc) Z 1" the parenthesis is at
    // index 7 and the letter at 9. Text too short to hold a state counts as not gone.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST(LocalCloudModeTest, TheServiceStopsWhenItsParentGoesAway) {
    // The pipe carries the service's process id from the child to this process, which otherwise
    // couldn't know it.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        auto* cloud = new NimbravaTest::LocalCloud();  // never destroyed: the parent dies with it running
        const int pid = cloud->pid();
        (void)!::write(channel[1], &pid, sizeof pid);
        // _exit ends the child without running destructors or exit handlers. The service therefore
        // gets no orderly stop, and the child doesn't go on running the parent's tests.
        _exit(0);
    }
    ::close(channel[1]);
    int service = 0;
    // Blocks until the child has written the id. This process closed its own write end before,
    // because holding it open would keep the read waiting for good if the child died without
    // writing.
    ASSERT_EQ(::read(channel[0], &service, sizeof service), ssize_t(sizeof service));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_GT(service, 0);
    bool gone = false;
    // The service is this process's grandchild, so waitpid can't watch it and /proc is polled
    // instead, 500 times 10 ms or about 5 s. The assignment inside the condition ends the loop as
    // soon as the process is gone.
    for (int i = 0; i < 500 && !(gone = processGone(service)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone) << "the service outlived its parent";
    // After a failure the service is still running and nobody owns it, so it is killed here to
    // keep it from outliving the test run.
    if (!gone) ::kill(service, SIGKILL);
}

TEST(LocalCloudModeTest, SIGTERMStopsTheServiceThoughAClientKeepsItsConnection) {
    NimbravaTest::LocalCloud cloud;
    CloudClient client(cloud);
    // A request has to be answered first, so that the client really holds an open connection when
    // the signal arrives. A server that waited for its clients to leave would hang at this point.
    ASSERT_EQ(client.account("POST", "/client/token").code(), 1000);
    ::kill(cloud.pid(), SIGTERM);
    bool gone = false;
    // Up to 200 rounds of 10 ms. The service may end before anyone has collected its exit status;
    // processGone accepts that state too, so the test doesn't depend on the reaping.
    for (int i = 0; i < 200 && !(gone = processGone(cloud.pid())); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone) << "still running 2 s after SIGTERM";
}

TEST(LocalCloudModeTest, ASecondStartInTheSameFolderKeepsItsStateAndCertificates) {
    const std::string home = makeTemporaryDirectory("nimbrava-localcloud-");
    std::string password, ca;
    {
        // The inner scope ends the first instance before the second one starts, since both use the
        // same folder. Its password and certificate are copied out because they are compared after
        // it is gone.
        NimbravaTest::LocalCloud first(true, home + "/cloud");
        first.setAccount("kept@example.test", "Kept-Pass-1");
        password = first.demoPassword();
        ca = readFile(first.caFile());
    }
    NimbravaTest::LocalCloud second(true, home + "/cloud");
    // A new instance in a fresh folder would have made a new password, so equality shows that the
    // stored settings were read again. The sign-ins below check the same for the account store.
    EXPECT_EQ(second.demoPassword(), password);
    EXPECT_EQ(readFile(second.caFile()), ca);
    CloudClient client(second);
    EXPECT_FALSE(client.signIn("kept@example.test", "Kept-Pass-1").empty());
    EXPECT_FALSE(client.signIn(second.demoAccount(), second.demoPassword()).empty());
    std::filesystem::remove_all(home);
}

TEST(LocalCloudModeTest, KillStopsTheServiceAtOnce) {
    NimbravaTest::LocalCloud cloud;
    // The id is copied first because pid() returns 0 once kill has run.
    const int pid = cloud.pid();
    cloud.kill();
    EXPECT_EQ(cloud.pid(), 0);
    // No polling here, unlike in the two tests above: when kill returns, the process must already
    // have ended.
    EXPECT_TRUE(processGone(pid));
    CloudClient client(cloud);
    // The connection itself is refused, so nothing listens on the port any more; a service that
    // was merely stuck would let the client connect and then time out.
    EXPECT_EQ(client.call("POST", "/client/token").result, CURLE_COULDNT_CONNECT);
}

}  // namespace
