/*
 * Runs the app's account and device request clients over real HTTPS against a local service, and
 * checks both what callers are told and what the service received. One service instance is shared
 * by the suite, so a test signs in first, then resets the service's record, then sets forced
 * replies, so that the login is not counted. Answers counts the success and failure calls of a
 * request; the tests pump the run loop until that count is reached, then let the loop go idle so
 * that a late extra call or request would still show. Tests that point the clients at another
 * address point them back before they end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/AFHTTPSessionManager.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "Security/SAMKeychain.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "account/SALoginViewController.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAReNewTokenTools.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/LocalCloud.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;

using NimbravaTest::Answers;
using NimbravaTest::Client;
using NimbravaTest::sendRequest;

// Reads in binary mode, so the bytes searched are those on disk. A file that can't be opened gives
// an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The service is static and outlives a single test, while the home folder and the token list
// belong to one test. SetUp points the clients at the shared service each time, whatever address
// the previous test ended on.
class ServiceRoadTest : public NimbravaTest::ServiceClientTest {
protected:
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile());
    }
    // Started once for the suite, so accounts, recorded requests and forced replies carry over
    // from test to test until something resets them.
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // Realm, tenant and client ids are the shared service's even when the URL is another
    // instance's, as in the test that kills its own service.
    void pointAt(const std::string& baseURL, const std::string& caFile) {
        ServiceClientTest::pointAt(baseURL, caFile, cloud->realm(), cloud->tenantId(), cloud->clientId());
    }
    // The limit is in seconds and the result tells whether the condition came true, so callers
    // assert on it before they read the answers.
    bool waitFor(const std::function<bool()>& condition, NSTimeInterval limit = 20) {
        return ServiceClientTest::waitFor(condition, limit);
    }
    // Signs the demo account in as the account pages do: the login reply's data with "dateStr".
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud->demoAccount()},
                                                   {"password", cloud->demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        // A fatal assertion in this helper returns from signIn only; the calling test goes on to
        // its next line.
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        // Both strings are remembered so that the last test can search the files on disk for them.
        tokens.push_back(SAUserInfo::userInfo()->token());
        tokens.push_back(SAUserInfo::userInfo()->tiken());
    }
    // The requests the service received since the last reset whose path ends with the text.
    static std::vector<PlistValue> received(const std::string& pathEnd) {
        // Matches by ending because account requests arrive with a realm prefix: "/user/renewal"
        // finds "/v1/whale/api/realm/<realm>/user/renewal". The size check comes first, since
        // subtracting a longer ending from a shorter path would wrap around as an unsigned number.
        std::vector<PlistValue> found;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            std::string path = all[i]["path"].stringValue();
            if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                found.push_back(all[i]);
        }
        return found;
    }
    // The path as the service sees it for the account client. Device paths arrive unchanged, which
    // the reply code table checks side by side.
    static std::string realmPath(const std::string& apiName) { return "/v1/whale/api/realm/" + cloud->realm() + apiName; }

    static LocalCloud* cloud;
    NimbravaTest::ScopedTemporaryHome home;
    std::vector<std::string> tokens;
};

LocalCloud* ServiceRoadTest::cloud = nullptr;

// The code table of both clients and every method against the service, with a code it is told to answer.
TEST_F(ServiceRoadTest, ReplyCodesByClientAndMethod) {
    // "delivered" means the success handler runs once, "signedOut" that the stored token is gone
    // afterwards. The two are independent: 2237 does both, while 2206 signs out and calls neither
    // handler.
    struct Case {
        Client client;
        std::string method;
        long code;
        bool delivered;
        bool signedOut;
    };
    std::vector<Case> cases;
    // Five codes for four methods make 20 account cases; the device loop below adds four codes for
    // three methods, 12 more, so 32 run in all.
    for (std::string method : {"GET", "POST", "PUT", "DELETE"}) {
        cases.push_back({Client::Account, method, 1000, true, false});
        cases.push_back({Client::Account, method, 2205, false, true});
        cases.push_back({Client::Account, method, 2206, false, true});
        cases.push_back({Client::Account, method, 2237, true, true});
        cases.push_back({Client::Account, method, 2301, true, false});  // renewed and replayed
    }
    for (std::string method : {"GET", "POST", "PUT"}) {
        cases.push_back({Client::Device, method, 1000, true, false});
        cases.push_back({Client::Device, method, 2206, false, true});
        // The one code here whose outcome depends on the method: a PUT gets the reply and keeps
        // the session, a GET or POST is signed out without an answer.
        cases.push_back({Client::Device, method, 2029, method == "PUT", method != "PUT"});
        cases.push_back({Client::Device, method, 2302, true, false});
    }
    // Requests go out only while the manager holds a reachable status; the offline test shows 0
    // and -1 failing them on the spot. Going idle lets what the monitor has queued run before the
    // first case.
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
    SARequestManager::sharedManager()->startNetWorkMonitor();
    loop->runUntilIdle();
    for (const auto& c : cases) {
        SCOPED_TRACE((c.client == Client::Account ? "account " : "device ") + c.method + " " + std::to_string(c.code));
        // A case that signed out leaves no token for the next one. Signing in before the reset
        // keeps the login out of the counts below.
        if (!SAUserInfo::exitsToken()) signIn();
        cloud->reset();
        const std::string path = c.client == Client::Account ? "/user/table_probe" : "/v1/udms/table_probe";
        // Two replies are queued for the same path, the case's code and then 1000. A case without
        // a replay uses up only the first, so the next case depends on reset to drop the second.
        ForcedReply forced;
        forced.path = path;
        forced.code = c.code;
        cloud->force(forced);
        forced.code = 1000;  // what the replay hears
        cloud->force(forced);
        Answers answers;
        sendRequest(c.client, c.method, path, NSDictionary{{"k", "v"}}, answers);
        // Codes such as 2205 and 2206 call no handler, so waiting for an answer alone would time
        // out; the lost token ends the wait for them.
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1 || !SAUserInfo::exitsToken(); }));
        loop->runUntilIdle();
        EXPECT_EQ(answers.successes, c.delivered ? 1 : 0);
        EXPECT_EQ(answers.failures, 0);
        EXPECT_EQ(!SAUserInfo::exitsToken(), c.signedOut);
        auto sent = received(path);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0]["method"].stringValue(), c.method);
        EXPECT_EQ(sent[0]["path"].stringValue(), c.client == Client::Account ? realmPath(path) : path);
        // With 2301 or 2302 the service sees the refused request, one renewal and the same request
        // again: two entries for the path and one for the renewal. The other codes leave one entry
        // and no renewal.
        bool replayed = c.code == 2301 || c.code == 2302;
        EXPECT_EQ(sent.size(), replayed ? 2u : 1u);
        EXPECT_EQ(received("/user/renewal").size(), replayed ? 1u : 0u);
        loop->advance(3);
    }
    // The monitor is a shared object, so it is stopped here rather than left running into the next
    // test.
    AFNetworkReachabilityManager::sharedManager()->stopMonitoring();
}

TEST_F(ServiceRoadTest, OfflineNothingReachesTheService) {
    signIn();
    cloud->reset();
    // Both statuses count as offline, and one request goes through each client for each of them.
    for (NSInteger status : {0, -1}) {
        SARequestManager::sharedManager()->setStatus(status);
        Answers account;
        Answers device;
        SAMineModuleRequest::getUserInfoWithParame({}, account.success(), account.fail());
        SAMineModuleRequest::getFeedbackListWithParame({{"pageStart", 1}, {"pageSize", 10}}, device.success(),
                                                       device.fail());
        // Checked with no wait in between, so the failures have to arrive before the calls return.
        // The 404 is made on the phone, as no request reached the service.
        EXPECT_EQ(account.failures, 1);
        EXPECT_EQ(device.failures, 1);
        EXPECT_EQ(account.error.code, 404);
        EXPECT_EQ(device.error.code, 404);
    }
    // Gives a request that was merely postponed the chance to go out before the count is read.
    loop->runUntilIdle();
    EXPECT_EQ(cloud->requests().count(), 0u);
}

TEST_F(ServiceRoadTest, TheDemoAccountsRequestsWorkEndToEnd) {
    signIn();
    cloud->reset();  // the record of earlier tests on the shared service
    Answers info;
    SAMineModuleRequest::getUserInfoWithParame({}, info.success(), info.fail());
    Answers rename;
    SAMineModuleRequest::changeUsernameWithParame({{"nickname", "Road"}}, rename.success(), rename.fail());
    ASSERT_TRUE(waitFor([&] { return info.answered() == 1 && rename.answered() == 1; }));
    EXPECT_EQ(info.reply["code"].integerValue(), 1000);
    EXPECT_EQ(rename.reply["code"].integerValue(), 1000);
    auto sent = received("/user/info");
    ASSERT_EQ(sent.size(), 1u);
    // Ties the header to the stored record: the token sent is the one signIn saved.
    EXPECT_EQ(sent[0]["headers"]["Authorization"].stringValue(), "Bearer " + SAUserInfo::userInfo()->token());
}

// The service stops taking the issued tokens while a hundred requests are out: one renewal, every caller
// answered once, every request sent again once with the new token.
TEST_F(ServiceRoadTest, AHundredRequestsShareOneRenewalWhenTheTokenExpires) {
    signIn();
    cloud->reset();
    // The phone's clock has not moved, so the stored token still looks valid to it. The requests
    // are therefore sent and refused first, unlike in the failed renewal test, where they wait
    // before sending.
    cloud->expireTokens();
    constexpr int count = 100;
    std::vector<Answers> answers(count);
    for (int i = 0; i < count; ++i) {
        // Odd numbers ask for terminals through the account client, even ones for has_device on
        // the device service, 50 each, so one renewal has to serve both kinds.
        if (i % 2)
            SAMineModuleRequest::getTerminalListWithParame({}, answers[i].success(), answers[i].fail());
        else
            SAMineModuleRequest::accountHasDeviceWithParame({}, answers[i].success(), answers[i].fail());
    }
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::allAnswered(answers); }, 60));
    // A second renewal or a repeated replay still under way would be missed if the counts were
    // read at once.
    loop->runUntilIdle();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(answers[i].successes, 1) << i;
        EXPECT_EQ(answers[i].reply["code"].integerValue(), 1000) << i;
    }
    EXPECT_EQ(received("/user/renewal").size(), 1u);
    EXPECT_EQ(received("/user/terminals").size(), size_t(count));          // 50 refused, 50 replayed
    EXPECT_EQ(received("/v1/udms/device/has_device").size(), size_t(count));
}

// A renewal answered with 2206 or 2205 ends the session; a 404 or a dropped connection fails the
// waiting requests but keeps the token.
TEST_F(ServiceRoadTest, ARenewalThatFailsAnswersEveryWaitingRequestAndClearsTheFlag) {
    struct Case {
        std::string name;
        ForcedReply forced;
        bool signedOut;
    };
    ForcedReply dropped;
    dropped.drop = true;
    // The transport may send a request again when a reused connection closes before any reply: every
    // attempt is dropped.
    dropped.times = -1;
    ForcedReply refused;
    refused.code = 2206;
    ForcedReply gone;
    gone.code = 2205;
    ForcedReply missing;
    missing.code = 404;
    for (const auto& c : std::vector<Case>{{"2206", refused, true}, {"2205", gone, true},
                                           {"404", missing, false}, {"dropped", dropped, false}}) {
        SCOPED_TRACE(c.name);
        if (!SAUserInfo::exitsToken()) signIn();
        cloud->reset();
        // Copied because the table's entry is const and each case needs the renewal path added.
        ForcedReply forced = c.forced;
        forced.path = "/user/renewal";
        cloud->force(forced);
        // Past the token's lifetime on the clock: all five wait for the one renewal before anything is sent.
        loop->advance(7200);
        std::vector<Answers> answers(5);
        for (auto& a : answers) SAMineModuleRequest::getTerminalListWithParame({}, a.success(), a.fail());
        ASSERT_TRUE(waitFor([&] { return NimbravaTest::allAnswered(answers); }));
        loop->runUntilIdle();
        for (auto& a : answers) EXPECT_EQ(a.failures, 1);
        // The renewal object is shared by the cases, so a flag left set or a request left in its
        // list would leak into the next one.
        EXPECT_FALSE(SAReNewTokenTools::sharedManager()->isReNewing());
        EXPECT_TRUE(SAReNewTokenTools::sharedManager()->requests().empty());
        EXPECT_EQ(!SAUserInfo::exitsToken(), c.signedOut);
        if (c.forced.drop) {
            EXPECT_GE(received("/user/renewal").size(), 1u);
        } else {
            EXPECT_EQ(received("/user/renewal").size(), 1u);
        }
        // The clock now stands past this token's lifetime. Clearing it makes the next case sign in
        // afresh instead of starting with an expired token.
        if (!c.signedOut) SAUserInfo::clearUserToken();
        loop->advance(3);
    }
}

// Four replies without a usable code: no JSON, JSON cut off inside a key, a code that is an object
// instead of a number, and HTTP status 503. Each gives one failure and leaves the user signed in.
TEST_F(ServiceRoadTest, BrokenRepliesTakeTheFailurePath) {
    signIn();
    struct Case {
        std::string name;
        ForcedReply forced;
    };
    ForcedReply text;
    text.body = "<html>not json</html>";
    ForcedReply truncated;
    truncated.body = R"({"code":1000,"data":{"terminal)";
    ForcedReply wrongType;
    wrongType.body = R"({"code":{"value":1000},"data":[]})";
    ForcedReply status;
    status.httpStatus = 503;
    for (const auto& c : std::vector<Case>{{"text", text}, {"truncated", truncated}, {"wrong type", wrongType},
                                           {"503", status}}) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        ForcedReply forced = c.forced;
        forced.path = "/user/terminals";
        cloud->force(forced);
        Answers answers;
        SAMineModuleRequest::getTerminalListWithParame({}, answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        loop->runUntilIdle();
        EXPECT_EQ(answers.failures, 1);
        EXPECT_EQ(answers.successes, 0);
        EXPECT_TRUE(SAUserInfo::exitsToken());
    }
}

// Both cases lead to the shared service's own port, so its record shows whether a request got
// through. The first uses an address the certificate does not name, the second the right URL with
// the wrong CA.
TEST_F(ServiceRoadTest, AWrongHostNameAndAnUntrustedAuthorityAreRefused) {
    signIn();
    std::string keychainBefore = SAMKeychain::passwordForService("SA_TOKEN_KEY", "SA_TOKEN_KEY").value_or("");
    cloud->reset();
    struct Case {
        std::string name;
        std::string baseURL;
        std::string caFile;
    };
    std::string address = "https://127.0.0.1:" + std::to_string(cloud->port());
    // Another instance's CA signed nothing of this one.
    LocalCloud other;
    for (const auto& c : std::vector<Case>{{"address not named", address, cloud->caFile()},
                                           {"other authority", cloud->baseURL(), other.caFile()}}) {
        SCOPED_TRACE(c.name);
        pointAt(c.baseURL, c.caFile);
        Answers answers;
        SAMineModuleRequest::getTerminalListWithParame({}, answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        EXPECT_EQ(answers.failures, 1);
        EXPECT_NE(answers.error.code, 0);
    }
    // The handshake fails before the HTTP request is sent, so not even the path or the token
    // reaches the service.
    EXPECT_EQ(received("/user/terminals").size(), 0u);
    EXPECT_EQ(SAMKeychain::passwordForService("SA_TOKEN_KEY", "SA_TOKEN_KEY").value_or(""), keychainBefore);
    pointAt(cloud->baseURL(), cloud->caFile());
}

TEST_F(ServiceRoadTest, AThousandRequestsAtOnceStayWithinTheSessionsConnections) {
    signIn();
    dropClients();  // a fresh session, no connection yet
    // The service's counter runs on across tests, so only the difference belongs to this one.
    int before = cloud->connectionsOpened();
    constexpr int count = 1000;
    std::vector<Answers> answers(count);
    for (auto& a : answers) SADeviceRequestManager::POST("/v1/udms/device/has_device", NSDictionary{}, a.success(), a.fail());
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::allAnswered(answers); }, 120));
    int opened = cloud->connectionsOpened() - before;
    // Read from the live session instead of written as a number, so the bound follows the client's
    // configuration.
    int limit = int(SADeviceRequestManager::sharedManager()->sessionManager()->session()->configuration()
                        ->HTTPMaximumConnectionsPerHost);
    for (auto& a : answers) EXPECT_EQ(a.successes, 1);
    // At least one new connection proves that the old ones were really dropped and the difference
    // measures this burst.
    EXPECT_GE(opened, 1);
    EXPECT_LE(opened, limit);
}

// Killing the service while a request waits for its reply: one transport failure, nothing stored.
TEST_F(ServiceRoadTest, KillingTheServiceMidRequestFailsOnceAndStoresNothing) {
    // A separate instance, because killing the shared one would fail the tests that follow. signIn
    // talks to the shared one's account, so the login is written out here.
    LocalCloud doomed;
    pointAt(doomed.baseURL(), doomed.caFile());
    Answers login;
    SALoginModuleRequest::userLoginWithParame({{"account", doomed.demoAccount()},
                                               {"password", doomed.demoPassword()},
                                               {"grantType", "PASSWORD"},
                                               {"clientID", doomed.clientId()},
                                               {"attributes", NSDictionary{{"tenantId", doomed.tenantId()}}}},
                                              login.success(), login.fail());
    ASSERT_TRUE(waitFor([&] { return login.answered() == 1; }));
    NSDictionary record = login.reply["data"].dictionaryValue();
    record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
    SAUserInfo::saveToken(record);
    std::string keychainBefore = SAMKeychain::passwordForService("SA_TOKEN_KEY", "SA_TOKEN_KEY").value_or("");

    // A request the service holds when it dies.
    ForcedReply slow;
    slow.path = "/user/nickname";
    // Five seconds leave time to see the request arrive and kill the service before it could
    // reply.
    slow.delayMs = 5000;
    doomed.force(slow);
    Answers waiting;
    SAMineModuleRequest::changeUsernameWithParame({{"nickname", "Half"}}, waiting.success(), waiting.fail());
    // Waits until the service has recorded the request; killing it earlier would test a refused
    // connection instead of a lost reply.
    ASSERT_TRUE(waitFor([&] {
        PlistValue all = doomed.requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue().find("/user/nickname") != std::string::npos) return true;
        return false;
    }));
    doomed.kill();
    ASSERT_TRUE(waitFor([&] { return waiting.answered() == 1; }));
    loop->runUntilIdle();
    EXPECT_EQ(waiting.failures, 1);
    EXPECT_EQ(waiting.successes, 0);
    EXPECT_TRUE(SAUserInfo::exitsToken());
    // "Half" was sent but not confirmed, so it must not show up as the stored nickname.
    EXPECT_FALSE(SAUserInfo::getNickname());
    EXPECT_EQ(SAMKeychain::passwordForService("SA_TOKEN_KEY", "SA_TOKEN_KEY").value_or(""), keychainBefore);
    // Moves the clock on to catch a second answer from a timer that outlived the failure.
    loop->advance(5);
    EXPECT_EQ(waiting.answered(), 1);
    pointAt(cloud->baseURL(), cloud->caFile());
}

// A whole run with the request log on; the log folder and user defaults never hold the demo password or a
// token the service issued.
TEST_F(ServiceRoadTest, AFullRunLeavesNoSecretInTheLogOrTheUserDefaults) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    signIn();
    cloud->reset();
    Answers info;
    SAMineModuleRequest::getUserInfoWithParame({}, info.success(), info.fail());
    Answers check;
    // Old and new password are the same, so the demo password passes through the logged client
    // twice while the shared account keeps working for other tests.
    SAMineModuleRequest::changePasswordWithParame({{"password", cloud->demoPassword()},
                                                   {"newPassword", cloud->demoPassword()}},
                                                  check.success(), check.fail());
    ASSERT_TRUE(waitFor([&] { return info.answered() == 1 && check.answered() == 1; }));
    cloud->expireTokens();
    Answers renewed;
    SAMineModuleRequest::getFeedbackListWithParame({{"pageStart", 1}, {"pageSize", 10}}, renewed.success(),
                                                   renewed.fail());
    ASSERT_TRUE(waitFor([&] { return renewed.answered() == 1; }));
    EXPECT_EQ(received("/user/renewal").size(), 1u);
    // The renewal replaced the token signIn remembered, so the new one joins the search.
    tokens.push_back(SAUserInfo::userInfo()->token());
    // Ends the run with a sign-out, so the files are searched after that path has run too. No
    // handler is called for 2206, hence the wait for the token to go.
    ForcedReply end;
    end.path = "/user/terminals";
    end.code = 2206;
    cloud->force(end);
    Answers last;
    SAMineModuleRequest::getTerminalListWithParame({}, last.success(), last.fail());
    ASSERT_TRUE(waitFor([] { return !SAUserInfo::exitsToken(); }));
    loop->runUntilIdle();

    std::vector<std::filesystem::path> files;
    for (std::string folder : {"Documents", "Library/Preferences"}) {
        std::filesystem::path root = std::filesystem::path(NSHomeDirectory()) / folder;
        // The iterator throws on a folder that doesn't exist, so a folder not created in this run
        // is skipped.
        if (!std::filesystem::exists(root)) continue;
        for (auto& file : std::filesystem::recursive_directory_iterator(root))
            if (file.is_regular_file()) files.push_back(file.path());
    }
    size_t logs = 0;
    for (auto& path : files) {
        std::string text = readFile(path);
        if (path.string().find("RequestManageLOG") != std::string::npos) ++logs;
        EXPECT_EQ(text.find(cloud->demoPassword()), std::string::npos) << path;
        for (const auto& token : tokens) {
            // An empty string is found at position 0 of any text, so an empty token would be
            // reported as a leak in each file.
            ASSERT_FALSE(token.empty());
            EXPECT_EQ(text.find(token), std::string::npos) << path;
        }
    }
    // Without log files the search above would pass having looked at nothing that matters.
    EXPECT_GE(logs, 2u);  // both clients wrote
}

}  // namespace
