// The program's push service against a push server of the test's own on loopback (HTTPS, its own CA): the
// token told as bytes once the application registered, payloads told as remote notifications, failures tried
// again on the manual clock, a stop that ends every later step.
#include <gtest/gtest.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "PushDelegate.h"
#include "UserNotifications/UNRemotePush.h"
#include "UserNotifications/UNRemotePushService.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/RunLoopTest.h"

namespace {

using json = nlohmann::json;

// 8 and 56 characters make 64 hex digits, which is 32 bytes. The first byte is zero, so code that
// treated the decoded token as a C string would lose all of it.
const std::string kToken = "00ab10ff" + std::string(56, 'e');

// A push server: each register answer and each poll answer is taken from the test's lists, in order; past
// their end a register gives kToken and a poll code 1001.
class PushServer : public NimbravaTest::HTTPSLoopbackServer {
public:
    // The handlers run on the server's threads while the test runs on its own, so both sides reach
    // the lists and counters through the mutex.
    PushServer() {
        server().Post("/push/register", [this](const httplib::Request&, httplib::Response& response) {
            answer(registers, registered, response, R"({"code": 1000, "data": {"deviceToken": ")" + kToken + "\"}}");
        });
        server().Get("/push/poll", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The block ends the lock before answer() takes the same mutex; std::mutex is not
                // recursive, so holding it across that call would hang the request.
                std::lock_guard lock(mutex);
                pollQueries.push_back(request.get_param_value("deviceToken") + " " + request.get_param_value("wait"));
            }
            answer(polls, polled, response, R"({"code": 1001})");
        });
    }
    ~PushServer() { stop(); }  // a request arriving during teardown still finds the lists
    // Both routes share this; the caller passes its own list and counter. The counter rises with
    // every request, past the list's end too. With registers {"500", X} the first request gets
    // HTTP 500, the second gets X and the third the fallback.
    void answer(std::vector<std::string>& list, int& count, httplib::Response& response, const std::string& fallback) {
        std::lock_guard lock(mutex);
        const int index = count++;
        if (index < int(list.size()) && list[index] == "500") {
            response.status = 500;
            return;
        }
        response.set_content(index < int(list.size()) ? list[index] : fallback, "application/json");
    }
    // Takes a reference so that the counter is read after the lock is held; passed by value it
    // would be read by the caller, before the lock.
    int count(const int& counter) {
        std::lock_guard lock(mutex);
        return counter;
    }

    // Guards everything below. The tests fill the lists without it because they do so before
    // start(), when no request is on its way.
    std::mutex mutex;
    std::vector<std::string> registers;  // "500" answers HTTP 500
    std::vector<std::string> polls;
    std::vector<std::string> pollQueries;
    int registered = 0;
    int polled = 0;
};

class UNRemotePushServiceTest : public NimbravaTest::PushTest {
protected:
    void TearDown() override {
        // The service stops before the application is reset and before the push member is
        // destroyed, so no step of it reaches either afterwards.
        UNRemotePushService::stop();
        PushTest::TearDown();
    }
    // Passes the test server's own CA file, without which its certificate would be refused.
    void start() { UNRemotePushService::start(push.url(""), push.caFile()); }
    PushServer push;
};

}  // namespace

TEST_F(UNRemotePushServiceTest, TheTokenReachesTheApplicationAsBytesAndPollsCarryItsPayloads) {
    const json alarm = {{"message_type", "device_alarm_message"}, {"message_body", {{"alarmTime", "2026-12-16"}}}};
    // Three items, of which the middle one is a string. It must be skipped without losing the
    // alarm after it, which makes two payloads.
    push.polls = {json{{"code", 1000}, {"data", json::array({alarm, "not an object", alarm})}}.dump()};
    app->registerForRemoteNotifications();
    start();
    ASSERT_TRUE(loop->runUntil([&] { return delegate->payloads.size() == 2; }, 10));
    UNRemotePushService::stop();

    ASSERT_EQ(delegate->tokens.size(), 1u);
    EXPECT_EQ(delegate->tokens[0].size(), 32u);
    // The explicit length is needed because the literal starts with a zero byte; without it the
    // expected string would be empty.
    EXPECT_EQ(delegate->tokens[0].substr(0, 4), std::string("\x00\xab\x10\xff", 4));
    EXPECT_EQ(UNRemotePushService::deviceToken(), "");  // forgotten at the stop
    EXPECT_EQ(delegate->payloads[0]["message_type"].stringValue(), "device_alarm_message");
    EXPECT_EQ(delegate->payloads[1]["message_body"]["alarmTime"].stringValue(), "2026-12-16");
    // The service has stopped, but the server is still up and its threads write this list under
    // the same lock.
    std::lock_guard lock(push.mutex);
    ASSERT_FALSE(push.pollQueries.empty());
    EXPECT_EQ(push.pollQueries[0], kToken + " 25");
}

TEST_F(UNRemotePushServiceTest, ATokenWaitsUntilTheApplicationRegistered) {
    // Every poll answers 1001, so each next one waits for the delay on the manual clock.
    start();
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.polled) == 1; }, 10));
    // The condition never holds, so the loop runs for the full 0.2 while the manual clock stands
    // still. A token told too early would arrive in that time.
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(delegate->tokens.empty());
    EXPECT_EQ(UNRemotePushService::deviceToken(), kToken);

    app->registerForRemoteNotifications();
    // Registering alone does not bring the token: the service tells it with a poll answer, and the
    // next poll comes only after the delay.
    loop->advance(UNRemotePushService::kRetryDelay);
    ASSERT_TRUE(loop->runUntil([&] { return !delegate->tokens.empty(); }, 10)) << "told at the next poll answer";
    loop->advance(UNRemotePushService::kRetryDelay);
    // The token came with the second poll, so a third one is let through to catch it being told
    // again.
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.polled) == 3; }, 10));
    loop->runUntil([] { return false; }, 0.2);
    UNRemotePushService::stop();
    EXPECT_EQ(delegate->tokens.size(), 1u) << "told once";
}

TEST_F(UNRemotePushServiceTest, AFailedRegistrationIsToldAndTriedAgainAfterTheDelay) {
    // The first request fails with HTTP 500, the second gets a good reply with a token that is too
    // short, and the third is past the list's end and gets kToken. That makes two failures and
    // three registrations.
    push.registers = {"500", R"({"code": 1000, "data": {"deviceToken": "short"}})"};
    app->registerForRemoteNotifications();
    start();
    ASSERT_TRUE(loop->runUntil([&] { return delegate->failures.size() == 1; }, 10));
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(push.count(push.registered), 1) << "nothing again before the delay";

    loop->advance(UNRemotePushService::kRetryDelay);
    ASSERT_TRUE(loop->runUntil([&] { return delegate->failures.size() == 2; }, 10)) << "a malformed token fails too";
    loop->advance(UNRemotePushService::kRetryDelay);
    ASSERT_TRUE(loop->runUntil([&] { return !delegate->tokens.empty(); }, 10));
    EXPECT_EQ(push.count(push.registered), 3);
    UNRemotePushService::stop();
}

TEST_F(UNRemotePushServiceTest, AFailedPollWaitsAndAForgottenTokenRegistersAgain) {
    // Poll 1 fails and waits for the delay. Poll 2 answers 1002, which leads straight to a new
    // registration and poll 3, whose reply waits again. One advance of the clock therefore takes
    // the counts to two registrations and three polls.
    push.polls = {"500", R"({"code": 1002})", "not json"};
    app->registerForRemoteNotifications();
    start();
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.polled) == 1; }, 10));
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(push.count(push.polled), 1) << "a failed poll waits";
    loop->advance(UNRemotePushService::kRetryDelay);
    // 1002: the service forgot the token, so it registers again and polls with the new one.
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.registered) == 2; }, 10));
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.polled) == 3; }, 10));
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(push.count(push.polled), 3) << "a reply that is not JSON waits as well";
    UNRemotePushService::stop();
    // The third poll left a retry waiting for this delay; moving the clock past it shows that the
    // stop cancelled it.
    loop->advance(UNRemotePushService::kRetryDelay);
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(push.count(push.polled), 3) << "nothing after the stop";
    EXPECT_FALSE(UNRemotePushService::isRunning());
}

TEST_F(UNRemotePushServiceTest, AnEmptyAnswerThatCameAtOnceWaitsBeforeTheNextPoll) {
    // Two empty answers, so that both polls this test waits for take their reply from the list and
    // not the fallback code.
    push.polls = {R"({"code": 1000, "data": []})", R"({"code": 1000, "data": []})"};
    app->registerForRemoteNotifications();
    start();
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.polled) == 1; }, 10));
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(push.count(push.polled), 1) << "the manual clock has not moved, so the answer came at once";
    loop->advance(UNRemotePushService::kRetryDelay);
    ASSERT_TRUE(loop->runUntil([&] { return push.count(push.polled) == 2; }, 10));
    UNRemotePushService::stop();
}

TEST_F(UNRemotePushServiceTest, AServerWithAnotherCertificateAuthorityIsRefused) {
    app->registerForRemoteNotifications();
    UNRemotePushService::start(push.url(""), "");  // the system's store does not know the test CA
    ASSERT_TRUE(loop->runUntil([&] { return delegate->failures.size() == 1; }, 10));
    // The TLS handshake fails before any HTTP request is sent, so the register handler never runs,
    // although the application is told of a failure.
    EXPECT_EQ(push.count(push.registered), 0);
    EXPECT_TRUE(delegate->tokens.empty());
}
