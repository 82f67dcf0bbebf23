/*
 * Checks how a worn-out access token is renewed while requests go on. The tests sign in with a
 * token of some lifetime, move the loop's clock, script the service's replies, and send requests
 * through SARequestManager or SADeviceRequestManager. Requests that need a new token wait in the
 * queue of SAReNewTokenTools until the renewal ends; they are then sent with the new token or
 * failed. Afterwards the tests compare what reached the service with what the Answers objects
 * counted. The session, clock and responder are shared state, so they are set before the requests
 * that depend on them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "RoadTestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ReceivedRequest;
using NimbravaTest::ScriptedReply;

const std::string renewal = "/user/renewal";

// The refresh token in this reply differs from the "R1" of the signed-in session, so a test can
// tell whether a renewal replaced the stored one.
ScriptedReply renewed(const std::string& token, long lifetime = 3600) {
    return ScriptedReply::json(NSDictionary{
        {"code", 1000},
        {"msg", "ok"},
        {"data", NSDictionary{{"accessToken", token}, {"accessTokenExpire", lifetime}, {"refreshToken", "R-new"}}}});
}

// Matches the end of the path, because a renewal arrives with the realm's prefix in front. The
// length is compared first: for a path of 2 characters, 2 - 13 would wrap to a huge position and
// compare would throw.
bool isRenewal(const ReceivedRequest& request) {
    return request.path.size() >= renewal.size() &&
           request.path.compare(request.path.size() - renewal.size(), renewal.size(), renewal) == 0;
}

class RenewalTest : public NimbravaTest::RoadTest {
protected:
    // Counts over the whole test, so a test that runs several rounds has to compare with the count
    // taken before the round.
    size_t renewals() const { return service.receivedFor(renewal).size(); }
    static std::shared_ptr<SAReNewTokenTools> tools() { return SAReNewTokenTools::sharedManager(); }
    // The service renews to T2 and accepts only the token it names.
    void acceptOnly(const std::string& token, ScriptedReply renewalReply = renewed("T2")) {
        // The responder runs after this method has returned, so it holds its own copies of the
        // token and the reply.
        service.setResponder([token, renewalReply](const ReceivedRequest& request) {
            if (isRenewal(request)) return renewalReply;
            // With "T2" as the accepted token, a request carrying "Bearer T1" gets 2301, which
            // sets off a renewal, and its replay with "Bearer T2" gets 1000. A token that no
            // renewal hands out makes the replay fail too.
            return ScriptedReply::code(request.authorization == "Bearer " + token ? 1000 : 2301);
        });
    }
};

TEST_F(RenewalTest, TheTokenCountsAsExpiredFifteenSecondsBeforeItsLifetimeEnds) {
    struct Case {
        NSTimeInterval age;
        bool waits;
    };
    // A lifetime of 100 s less the 15 s margin gives 85 s. The limit itself still counts as valid:
    // age 85 does not wait, 85.1 does.
    for (const auto& c : std::vector<Case>{{0, false}, {84.9, false}, {85, false}, {85.1, true}, {4000, true}}) {
        SCOPED_TRACE(c.age);
        // The clock only moves forward, so each round signs in again to start the token's age at
        // 0.
        signIn("T1", 100);
        loop->advance(c.age);
        EXPECT_EQ(tools()->checkToken("/user/info"), c.waits);
    }
    // A lifetime given as text is read as its number.
    SAUserInfo::saveToken({{"accessToken", "T1"}, {"accessTokenExpire", "100"}, {"refreshToken", "R1"},
                           {"dateStamp", NSDate::date().timeIntervalSince1970()}});
    // Age 80 is below 100 - 15 = 85. Had the text been read as 0, the token would already count as
    // expired here.
    loop->advance(80);
    EXPECT_FALSE(tools()->checkToken("/user/info"));
    // No session: every path but the exempt ones waits.
    SAUserInfo::clearUserToken();
    EXPECT_TRUE(tools()->checkToken("/user/info"));
}

TEST_F(RenewalTest, TheNineExemptPathsAreSentWithALongExpiredToken) {
    // The renewal path has to be in this list: otherwise a post to it would itself wait for a
    // renewal.
    const std::vector<std::string> exempt{"/client/token",     "/user/renewal",     "/send_verify_code",
                                          "/check_verify_code", "/user/login",       "/user/register",
                                          "/user/reset_pwd",    "/user/check_social_type",
                                          "/user/bind_social_type"};
    // With a lifetime of 60 s the token stops counting as valid after 45 s, so at 3600 s a path
    // that is not exempt has to wait.
    signIn("T1", 60);
    loop->advance(3600);
    for (const auto& path : exempt) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(tools()->checkToken(path));
        // Written differently, a path is not exempt.
        EXPECT_TRUE(tools()->checkToken(path.substr(1)));
    }
    // The vector gets its full size before the callbacks are made, since growing it later would
    // move the elements they write to.
    std::vector<Answers> answers(exempt.size());
    for (size_t i = 0; i < exempt.size(); ++i)
        SARequestManager::POST(exempt[i], NSDictionary{}, answers[i].success(), answers[i].fail());
    // The count must be exactly the nine posts. A post held back would leave it short, and a
    // renewal set off by one of them would push it past nine.
    ASSERT_TRUE(waitFor([&] { return service.count() == exempt.size(); }));
    // Not asserted, as the replies do not matter here; it lets the callbacks run while answers
    // still exists.
    waitFor([&] { return NimbravaTest::allAnswered(answers); });
    // For the renewal path, one request means just the post made above and no renewal beside it.
    for (size_t i = 0; i < exempt.size(); ++i) EXPECT_EQ(service.receivedFor(exempt[i]).size(), 1u) << exempt[i];
}

TEST_F(RenewalTest, RequestsNearTheLifetimesEndWaitForOneRenewalAndGoAgainInOrderWithTheNewToken) {
    signIn("T1", 100);
    loop->advance(90);  // 10 s from the end
    service.setResponder([](const ReceivedRequest& request) {
        if (isRenewal(request)) {
            ScriptedReply reply = renewed("T2");
            // The held reply keeps the renewal under way until release is called, so the queue and
            // the flag can be examined in between.
            reply.hold = true;
            return reply;
        }
        return ScriptedReply::code(request.authorization == "Bearer T2" ? 1000 : 2301);
    });
    // Gains one name for each answered request, so its size tells when all ten are done.
    std::vector<std::string> order;
    std::vector<Answers> answers(10);
    for (int i = 0; i < 10; ++i) {
        answers[i].order = &order;
        answers[i].name = "/r/" + std::to_string(i);
        SARequestManager::POST(answers[i].name, NSDictionary{{"i", i}}, answers[i].success(), answers[i].fail());
    }
    ASSERT_TRUE(waitFor([&] { return renewals() == 1; }));
    // Has to be read before the release below, because the queue is emptied once the renewal has
    // served it.
    auto queued = tools()->requests();
    ASSERT_EQ(queued.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // The queued name is the path as the caller gave it, without the realm's prefix; the realm
        // is kept beside it in realmId.
        EXPECT_EQ(queued[i]->apiName, "/r/" + std::to_string(i));
        EXPECT_EQ(queued[i]->realmId, SARequestManager::defaultRealmId());
        EXPECT_EQ(queued[i]->netType, "POST");
        EXPECT_FALSE(queued[i]->isDeviceServer);
    }
    EXPECT_TRUE(tools()->isReNewing());
    auto renewalRequest = service.receivedFor(renewal).front();
    // The refresh token in the body comes from the stored session, not from the caller. The whole
    // body is compared, so an added member would fail the check as well.
    EXPECT_EQ(renewalRequest.body, PlistValue(NSDictionary{{"refreshToken", "R1"},
                                                           {"attributes", NSDictionary{{"tenantId", "5a4e1c9b"}}}}));
    EXPECT_EQ(renewalRequest.path, realmPath(renewal));
    service.release();
    ASSERT_TRUE(waitFor([&] { return order.size() == 10; }));
    // Lets the work still due run, so that a second renewal or a repeated answer would show in the
    // counts below.
    loop->runUntilIdle();
    EXPECT_EQ(renewals(), 1u);
    EXPECT_FALSE(tools()->isReNewing());
    EXPECT_TRUE(tools()->requests().empty());
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "T2");
    EXPECT_EQ(SAUserInfo::userInfo()->tiken(), "R1");  // the refresh token stays
    for (int i = 0; i < 10; ++i) {
        auto sent = service.receivedFor("/r/" + std::to_string(i));
        // One arrival for each path means the request was held back before its first sending: it
        // never went out with "Bearer T1", unlike a request the service refuses.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].authorization, "Bearer T2");
        EXPECT_EQ(answers[i].successes, 1);
        EXPECT_EQ(answers[i].failures, 0);
    }
}

TEST_F(RenewalTest, ARenewalUnderWayServesLaterRequestsAndOneThatTimedOutNoLongerBlocks) {
    // A lifetime of 10 s is shorter than the 15 s margin, so the limit lies at -5 s and even age 0
    // is past it.
    signIn("T1", 10);  // expired at once
    service.setResponder([](const ReceivedRequest& request) {
        ScriptedReply reply = isRenewal(request) ? renewed("T2") : ScriptedReply::code(1000);
        // Only the renewal is held; other requests are answered at once, so an early "/a" or "/b"
        // would show up as answered.
        reply.hold = isRenewal(request);
        return reply;
    });
    Answers first;
    SARequestManager::POST("/a", NSDictionary{}, first.success(), first.fail());
    ASSERT_TRUE(waitFor([&] { return renewals() == 1; }));
    loop->advance(5);
    Answers second;
    SARequestManager::POST("/b", NSDictionary{}, second.success(), second.fail());
    loop->runUntilIdle();
    // The second request finds a renewal 5 s old and joins the queue instead of starting another.
    EXPECT_EQ(renewals(), 1u);
    EXPECT_EQ(tools()->requests().size(), 2u);
    // The renewal times out after 20 s on the clock: both waiting requests fail once with an empty error.
    loop->advance(16);
    // 5 s and 16 s put the clock 21 s after the renewal began, past its 20 s limit.
    EXPECT_EQ(first.failures, 1);
    EXPECT_EQ(second.failures, 1);
    EXPECT_EQ(first.error, NSError{});
    EXPECT_FALSE(tools()->isReNewing());
    EXPECT_TRUE(tools()->requests().empty());
    EXPECT_TRUE(SAUserInfo::exitsToken());  // the session stays
    loop->advance(10);  // 31 s after the first renewal began
    Answers third;
    SARequestManager::POST("/c", NSDictionary{}, third.success(), third.fail());
    // The time-out left the old token in place, still expired, so "/c" cannot go out directly and
    // starts a second renewal.
    ASSERT_TRUE(waitFor([&] { return renewals() == 2; }));
    service.release();
    ASSERT_TRUE(waitFor([&] { return third.answered() == 1; }));
    EXPECT_EQ(third.successes, 1);
    // Still one answer each: neither the second renewal nor its reply reaches the two requests
    // that already failed.
    EXPECT_EQ(first.answered() + second.answered(), 2);
}

// A renewal whose reply keeps trickling in does not time out; from 30 s after it began it no longer blocks
// the next one, and whichever reply comes first serves the queue.
TEST_F(RenewalTest, ARenewalStillOutAfterThirtySecondsNoLongerBlocksTheNext) {
    signIn("T1", 10);
    // The test supplies the body of the first renewal byte by byte through this feed, so the reply
    // stays open until end is called.
    auto slow = std::make_shared<NimbravaTest::BodyFeed>();
    std::atomic<int> renewalsSeen{0};
    service.setResponder([&](const ReceivedRequest& request) {
        // The counter is raised only for renewals, as the right side is skipped for other paths.
        // The first renewal sees 0 and gets the slow body; the second sees 1 and gets "T2".
        if (isRenewal(request) && renewalsSeen++ == 0) {
            ScriptedReply reply;
            reply.feed = slow;
            return reply;
        }
        return isRenewal(request) ? renewed("T2") : ScriptedReply::code(1000);
    });
    Answers first;
    SARequestManager::POST("/a", NSDictionary{}, first.success(), first.fail());
    ASSERT_TRUE(waitFor([&] { return renewals() == 1; }));
    auto tasks = SARequestManager::sharedManager()->sessionManager()->tasks();
    // "/a" is waiting in the queue and has no task yet, so the single task must be the renewal.
    ASSERT_EQ(tasks.size(), 1u);
    auto renewalTask = tasks.front();
    // Feeds a byte and waits until the client has it, so that it counts as progress at this moment.
    int64_t fed = 0;
    // The wait compares totals: after the third call fed is 3 and the task must have received at
    // least 3 bytes. A failed ASSERT_TRUE leaves only this lambda, while the test itself goes on.
    auto trickle = [&] {
        slow->feed(" ");
        ++fed;
        ASSERT_TRUE(waitFor([&] { return renewalTask->countOfBytesReceived() >= fed; }));
    };
    trickle();
    Answers early;  // outlives the loop: its request waits in the queue until a renewal serves it
    // Bytes arrive at 0, 10 and 20 s, so the longest quiet spell up to 31 s is 11 s, under the 20
    // s time-out. Moving the clock by single seconds puts each byte at its own moment.
    for (int second = 1; second <= 29; ++second) {
        loop->advance(1);
        if (second == 5) {
            SARequestManager::POST("/b", NSDictionary{}, early.success(), early.fail());
            loop->runUntilIdle();
            EXPECT_EQ(renewals(), 1u);  // the renewal under way serves it
            EXPECT_EQ(tools()->requests().size(), 2u);
        }
        if (second % 10 == 0) trickle();  // progress: no time-out
    }
    // At 29 s the first renewal still blocks; the next step takes the clock over the 30 s limit.
    EXPECT_TRUE(tools()->isReNewing());
    loop->advance(2);  // 31 s
    Answers late;
    SARequestManager::POST("/c", NSDictionary{}, late.success(), late.fail());
    ASSERT_TRUE(waitFor([&] { return late.answered() == 1; }));
    // "/c" started the second renewal although the first is still open. Its reply serves the whole
    // queue, including "/a" and "/b", which had been waiting for the first.
    EXPECT_EQ(renewals(), 2u);
    EXPECT_EQ(late.successes, 1);
    ASSERT_TRUE(waitFor([&] { return first.answered() == 1 && early.answered() == 1; }));
    EXPECT_EQ(first.successes, 1);  // served by the second renewal's reply
    EXPECT_EQ(early.successes, 1);
    // The first renewal now ends with nothing but blanks in its body. Waiting for the task list to
    // empty keeps its completion inside the test.
    slow->end();
    ASSERT_TRUE(waitFor([&] { return SARequestManager::sharedManager()->sessionManager()->tasks().empty(); }));
}

// The token is young enough to be sent, so here the service's 2301 sets off the renewal, not the
// clock. The caller does not see that 2301: its blocks get only the reply to the replay.
TEST_F(RenewalTest, ARejectedTokenIsRenewedAndTheRequestReplayedToTheSameBlocks) {
    signIn("T1");
    acceptOnly("T2");
    Answers answers;
    SARequestManager::GET("/user/info", NSDictionary{{"q", "1"}}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
    EXPECT_EQ(answers.successes, 1);
    EXPECT_EQ(answers.reply["code"].integerValue(), 1000);
    EXPECT_EQ(renewals(), 1u);
    auto sent = service.receivedFor("/user/info");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].authorization, "Bearer T1");
    EXPECT_EQ(sent[1].authorization, "Bearer T2");
    // The replay has to carry the caller's parameters again, not just the path.
    EXPECT_EQ(sent[1].query.count("q"), 1u);
}

TEST_F(RenewalTest, AReplayRefusedAgainFailsInsteadOfLooping) {
    signIn("T1");
    acceptOnly("nobody");
    // Both codes refuse a token, and each must end the same way when it comes back for the replay.
    for (long refusal : {2301L, 2302L}) {
        SCOPED_TRACE(refusal);
        service.setResponder([refusal](const ReceivedRequest& request) {
            return isRenewal(request) ? renewed("T2") : ScriptedReply::code(refusal);
        });
        size_t before = renewals();
        Answers answers;
        SADeviceRequestManager::POST("/v1/udms/device/list", NSDictionary{}, answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        loop->runUntilIdle();
        EXPECT_EQ(answers.failures, 1);
        EXPECT_EQ(answers.error.domain, SARequestErrorDomain);
        // The caller gets an error with its own domain and code here, whereas a renewal that
        // itself fails hands the waiting requests an empty error.
        EXPECT_EQ(answers.error.code, SARequestErrorTokenRefused);
        // Exactly one more renewal: the first refusal starts it, the second must not start
        // another.
        EXPECT_EQ(renewals(), before + 1);
        EXPECT_TRUE(tools()->requests().empty());
        // The renewal replaced the stored token, so the next round needs a fresh "T1" session.
        signIn("T1");
    }
}

// The renewal gets the same code that makes other requests wait for a renewal. Were it queued like
// them, it would wait for itself and "/user/x" would never be answered.
TEST_F(RenewalTest, ARenewalAnswered2301GoesToItsOwnBlocksAndIsNeverQueued) {
    signIn("T1", 10);
    service.setResponder([](const ReceivedRequest&) { return ScriptedReply::code(2301); });
    Answers answers;
    SARequestManager::POST("/user/x", NSDictionary{}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
    loop->runUntilIdle();
    EXPECT_EQ(renewals(), 1u);
    EXPECT_EQ(answers.failures, 1);
    EXPECT_EQ(answers.error, NSError{});
    EXPECT_FALSE(SAUserInfo::exitsToken());  // the refresh token was refused: signed out
    EXPECT_TRUE(tools()->requests().empty());
    EXPECT_FALSE(tools()->isReNewing());
}

// However the renewal ends without a token, every waiting request is answered once with a failure and
// the renewal flag is cleared; only a sign-out code or a refused refresh token ends the session.
TEST_F(RenewalTest, AFailedRenewalFailsEveryWaitingRequestOnceAndClearsTheFlag) {
    // The flag signedOut tells whether the session must be gone after the round; the answers to
    // the waiting requests are the same in all cases.
    struct Case {
        std::string name;
        ScriptedReply reply;
        bool signedOut;
    };
    ScriptedReply serverError;
    serverError.status = 500;
    ScriptedReply notJSON;
    notJSON.body = "oops";
    notJSON.contentType = "text/plain";
    // The last case has the success code but no data, so there is no token to store: the waiting
    // requests fail, yet the session stays. Code 404 in the body also leaves the session alone.
    const std::vector<Case> cases{{"transport", serverError, false},
                                  {"not JSON", notJSON, false},
                                  {"2205", ScriptedReply::code(2205), true},
                                  {"2206", ScriptedReply::code(2206), true},
                                  {"404", ScriptedReply::code(404), false},
                                  {"2302", ScriptedReply::code(2302), true},
                                  {"3000", ScriptedReply::code(3000), true},
                                  {"1000 without a token", ScriptedReply::code(1000), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some rounds end signed out, so each begins with a new session, whose 10 s lifetime makes
        // all three requests wait at once.
        signIn("T1", 10);
        service.setResponder([&](const ReceivedRequest& request) {
            return isRenewal(request) ? c.reply : ScriptedReply::code(1000);
        });
        // Two methods of one client and a post of the other share the one queue, so one failed
        // renewal has to answer all three.
        std::vector<Answers> answers(3);
        SARequestManager::POST("/a", NSDictionary{}, answers[0].success(), answers[0].fail());
        SARequestManager::GET("/b", NSDictionary{}, answers[1].success(), answers[1].fail());
        SADeviceRequestManager::POST("/c", NSDictionary{}, answers[2].success(), answers[2].fail());
        ASSERT_TRUE(waitFor([&] {
            return answers[0].answered() == 1 && answers[1].answered() == 1 && answers[2].answered() == 1;
        }));
        loop->runUntilIdle();
        for (auto& a : answers) {
            EXPECT_EQ(a.failures, 1);
            EXPECT_EQ(a.successes, 0);
            EXPECT_EQ(a.error, NSError{});
        }
        EXPECT_FALSE(tools()->isReNewing());
        EXPECT_TRUE(tools()->requests().empty());
        EXPECT_EQ(!SAUserInfo::exitsToken(), c.signedOut);
        // None of the waiting requests was sent (the login page a sign-out shows may fetch its links).
        for (const char* path : {"/a", "/b", "/c"}) EXPECT_TRUE(service.receivedFor(path).empty()) << path;
        // Both sides add up over all rounds so far. Anything received beyond renewals and link
        // fetches breaks the equality.
        EXPECT_EQ(service.count(), renewals() + service.receivedFor("/v1/ums/agreement/get_enable_link").size());
        loop->advance(3);
    }
}

TEST_F(RenewalTest, QueuedRequestsReplayThroughTheClientAndMethodThatTookThem) {
    signIn("T1");
    acceptOnly("T2");
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
    // The status is set before monitoring starts, and the loop then runs so that the report is
    // dealt with before the first request.
    SARequestManager::sharedManager()->startNetWorkMonitor();
    loop->runUntilIdle();
    std::vector<Answers> answers(7);
    SARequestManager::GET("/a/get", NSDictionary{}, answers[0].success(), answers[0].fail());
    SARequestManager::PUT("/a/put", NSDictionary{{"n", 1}}, answers[1].success(), answers[1].fail());
    SARequestManager::DELETE("/a/delete", NSDictionary{{"id", 1}}, answers[2].success(), answers[2].fail());
    SARequestManager::POST("/a/post", SARequestManager::beetleRealmId(), NSDictionary{}, answers[3].success(),
                           answers[3].fail());
    SADeviceRequestManager::GET("/d/get", NSDictionary{}, answers[4].success(), answers[4].fail());
    SADeviceRequestManager::PUT("/d/put", NSDictionary{{"n", 1}}, answers[5].success(), answers[5].fail());
    SADeviceRequestManager::POST("/d/post", NSDictionary{}, answers[6].success(), answers[6].fail());
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::allAnswered(answers); }));
    for (auto& a : answers) EXPECT_EQ(a.successes, 1);
    EXPECT_EQ(renewals(), 1u);
    struct Expected {
        std::string path;
        std::string method;
    };
    // The post made with beetleRealmId must use this prefix both times; a replay under the default
    // realm would not match it.
    const std::string beetle = "/v1/beetle/api/realm/202612160000000000000001";
    // Paths sent through SARequestManager get a realm prefix, while those of
    // SADeviceRequestManager stay as given, so the path shows which client did the replay.
    for (const auto& e : std::vector<Expected>{{realmPath("/a/get"), "GET"},
                                               {realmPath("/a/put"), "PUT"},
                                               {realmPath("/a/delete"), "DELETE"},
                                               {beetle + "/a/post", "POST"},
                                               {"/d/get", "GET"},
                                               {"/d/put", "PUT"},
                                               {"/d/post", "POST"}}) {
        SCOPED_TRACE(e.path);
        // Gathers by whole path, so a replay sent under another prefix leaves the count at 1
        // instead of 2.
        std::vector<NimbravaTest::ReceivedRequest> sent;
        for (auto& request : service.received())
            if (request.path == e.path) sent.push_back(request);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].method, e.method);
        EXPECT_EQ(sent[1].authorization, "Bearer T2");
    }
    // The shared manager outlives this test, so the monitoring started above has to be ended here.
    AFNetworkReachabilityManager::sharedManager()->stopMonitoring();
}

// A hundred requests out when the service stops taking the token: one renewal, each answered once, each
// sent again once with the new token.
TEST_F(RenewalTest, AHundredRequestsInFlightShareOneRenewal) {
    signIn("T1");
    acceptOnly("T2");
    constexpr int count = 100;
    std::vector<Answers> answers(count);
    for (int i = 0; i < count; ++i) {
        // Odd numbers go through one client and even ones through the other, 50 each. The number
        // keeps every path distinct, which the map below relies on.
        if (i % 2)
            SARequestManager::POST("/r/" + std::to_string(i), NSDictionary{}, answers[i].success(), answers[i].fail());
        else
            SADeviceRequestManager::POST("/d/" + std::to_string(i), NSDictionary{}, answers[i].success(),
                                         answers[i].fail());
    }
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::allAnswered(answers); }));
    loop->runUntilIdle();
    EXPECT_EQ(renewals(), 1u);
    // Holds the Authorization values of each path in order of arrival. The expected pair of T1 and
    // T2 therefore proves one refused sending and one replay, in that order.
    std::map<std::string, std::vector<std::string>> tokensByPath;
    for (auto& request : service.received())
        if (!isRenewal(request)) tokensByPath[request.path].push_back(request.authorization);
    EXPECT_EQ(tokensByPath.size(), size_t(count));
    for (auto& [path, tokens] : tokensByPath)
        EXPECT_EQ(tokens, (std::vector<std::string>{"Bearer T1", "Bearer T2"})) << path;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(answers[i].successes, 1) << i;
        EXPECT_EQ(answers[i].failures, 0) << i;
    }
    EXPECT_TRUE(tools()->requests().empty());
}

TEST_F(RenewalTest, AHundredRequestsMadeWithAnAgedTokenWaitForOneRenewal) {
    signIn("T1", 100);
    // Age 95 is past the limit of 85, so the requests wait before their first sending.
    loop->advance(95);
    acceptOnly("T2");
    constexpr int count = 100;
    std::vector<Answers> answers(count);
    for (int i = 0; i < count; ++i)
        SARequestManager::GET("/g/" + std::to_string(i), NSDictionary{}, answers[i].success(), answers[i].fail());
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::allAnswered(answers); }));
    loop->runUntilIdle();
    EXPECT_EQ(renewals(), 1u);
    // 100 requests and one renewal make 101. Had they gone out first and been refused, as young
    // tokens are, the count would be 201.
    EXPECT_EQ(service.count(), size_t(count) + 1);
    for (auto& a : answers) EXPECT_EQ(a.successes, 1);
}

}  // namespace
