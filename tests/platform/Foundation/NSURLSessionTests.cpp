/*
 * Checks what an NSURLSession task reports (response, body, error code, number and thread of
 * callbacks) by loading from a loopback HTTPS server. The fixture sets up the server's routes,
 * makes one session from a configuration that a test may change first, and collects each
 * completion in an Outcome while the run loop turns. Time limits are tested by moving the loop's
 * clock by hand, but the network runs in real time, so those tests wait for arrivals or bytes
 * where the order matters. Connections are counted by the client ports the server sees. For
 * replies that must get lost, a small plain-socket server takes the HTTPS server's place.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLSession.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/RunLoopTest.h"

namespace {

// What one task's completion handler delivered. The counter tells no delivery from one and from
// two; onMainThread starts true and is only ever narrowed, so a single delivery on another thread
// leaves it false.
struct Outcome {
    int calls = 0;
    bool onMainThread = true;
    std::string body;
    std::shared_ptr<NSURLResponse> response;
    std::optional<NSError> error;

    // Gives 0 when there is no HTTP response, so a failed load cannot pass for a 200.
    long status() const {
        auto http = NSDynamicCast<NSHTTPURLResponse>(response);
        return http ? long(http->statusCode()) : 0;
    }
    // 0 means no error, which lets the case tables hold success and failure in the same column.
    long errorCode() const { return error ? error->code : 0; }
};

class NSURLSessionTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        auto& http = server.server();
        // A kept connection must not end because of its number of requests: that would bring in
        // new client ports and upset the tests that count them.
        http.set_keep_alive_max_count(100000);
        // Mirrors a request: its body comes back as the body and chosen fields come back under X-
        // names, so a test reads from the response what really went over the wire. A field the
        // request lacked comes back empty.
        auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            {
                // Handlers run on the server's threads while the test's thread reads the set.
                std::lock_guard lock(portsMutex);
                // Requests on one kept connection come from the same client port, so the size of
                // the set is the number of connections used.
                ports.insert(request.remote_port);
            }
            response.set_header("X-Method", request.method);
            response.set_header("X-Query", request.get_param_value("q"));
            response.set_header("X-Type", request.get_header_value("Content-Type"));
            response.set_header("X-Token", request.get_header_value("X-Token"));
            response.set_header("X-Agent", request.get_header_value("X-Agent"));
            response.set_header("X-User-Agent", request.get_header_value("User-Agent"));
            response.set_header("X-Expect", request.get_header_value("Expect"));
            response.set_content(request.body, "text/plain");
        };
        http.Get("/echo", echo);
        http.Post("/echo", echo);
        http.Put("/echo", echo);
        http.Patch("/echo", echo);
        http.Delete("/echo", echo);
        // The shared session outlives the server: its connections must not hold the server's threads.
        http.Put("/close", [echo](const httplib::Request& request, httplib::Response& response) {
            echo(request, response);
            response.set_header("Connection", "close");
        });
        http.Get("/close", [echo](const httplib::Request& request, httplib::Response& response) {
            echo(request, response);
            response.set_header("Connection", "close");
        });
        // Reads the feed member when a request arrives, not when the route is set up, so a test
        // can put in a new feed between two requests.
        http.Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
            NimbravaTest::BodyFeed::serve(feed, response);
        });
        // Holds the reply back until the gate opens. Tests use the gate's count of arrivals to
        // know that the request has got this far.
        http.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content("late", "text/plain");
        });
        // Half of the announced body, then the connection goes.
        http.Get("/dropped", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                // The first call has offset 0 and writes 500 bytes; the next has offset 500 and
                // returns false, which makes the server give up the reply with the other 500
                // announced bytes unsent.
                if (offset > 0) return false;
                const std::string half(500, 'h');
                return sink.write(half.data(), half.size());
            });
        });
        http.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(4096, 'b'), "application/octet-stream");
        });
        http.Post("/see-other", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/echo", 303);
        });
        http.Get("/to-plain", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://127.0.0.1:1/echo");
        });
        // The server's certificate comes from a CA of its own, so a session without this file
        // refuses it.
        configuration->trustedCertificatesFile = server.caFile();
    }
    // The gate and the feed are released first, so that handlers still blocked on them can return
    // before the server is stopped. The session goes while the base class's run loop is still set
    // up.
    void TearDown() override {
        gate.open();
        feed->end();
        session.reset();
        RunLoopTest::TearDown();
    }

    // Made on first use and then kept, so a change to the configuration counts only before the
    // first load. A test that needs another configuration resets the session member first.
    std::shared_ptr<NSURLSession> makeSession() {
        if (!session) session = NSURLSession::sessionWithConfiguration(configuration);
        return session;
    }
    // An empty body leaves the request's body unset instead of setting empty data, so a POST with
    // "" is a POST without a body.
    std::shared_ptr<NSMutableURLRequest> request(const std::string& url, const std::string& method = "GET",
                                                 const std::string& body = "") {
        auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url));
        request->setHTTPMethod(method);
        if (!body.empty()) request->setHTTPBody(NSData::dataWithString(body));
        return request;
    }
    // Resumes the task and returns at once; the result comes later through the run loop. The
    // handler keeps a reference to the outcome, which must therefore outlive the completion.
    // Without a session argument the fixture's own is used.
    std::shared_ptr<NSURLSessionDataTask> start(const std::shared_ptr<NSMutableURLRequest>& request, Outcome& outcome,
                                                std::shared_ptr<NSURLSession> on = nullptr) {
        auto task = (on ? on : makeSession())->dataTaskWithRequest(
            request, [&outcome](const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                                const std::optional<NSError>& error) {
                ++outcome.calls;
                outcome.onMainThread = outcome.onMainThread && NSThread::isMainThread();
                outcome.body = data.string();
                outcome.response = response;
                outcome.error = error;
            });
        task->resume();
        return task;
    }
    // Turns the loop until the first completion, for 10 s at most, then drains it so that a second
    // completion would be counted too. A failed ASSERT leaves only this helper: the caller goes on
    // with an outcome that was not filled.
    void wait(const Outcome& outcome) {
        ASSERT_TRUE(loop->runUntil([&] { return outcome.calls > 0; }, 10));
        // Nothing more comes for it.
        loop->runUntilIdle();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMainThread);
    }
    // Runs one request to its end before returning, so loads in a row never overlap and a later
    // one can take the connection the earlier one left.
    Outcome load(const std::shared_ptr<NSMutableURLRequest>& request) {
        Outcome outcome;
        start(request, outcome);
        wait(outcome);
        return outcome;
    }

    NimbravaTest::Gate gate;
    std::shared_ptr<NimbravaTest::BodyFeed> feed = std::make_shared<NimbravaTest::BodyFeed>();
    std::mutex portsMutex;
    // Filled by the echo handler, so by /echo and /close but not by the other routes. Guarded by
    // portsMutex.
    std::set<int> ports;
    std::shared_ptr<NSURLSessionConfiguration> configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
    std::shared_ptr<NSURLSession> session;
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::HTTPSLoopbackServer server;
};

TEST_F(NSURLSessionTest, EveryMethodSendsItsBodyAndFields) {
    struct Case {
        std::string method, body;
    };
    // Method and body vary independently: DELETE comes with and without a body, and POST, PUT and
    // PATCH also come with none.
    const std::vector<Case> cases{
        {"GET", ""}, {"POST", "{\"a\":1}"}, {"PUT", "{\"b\":2}"}, {"PATCH", "{\"c\":3}"}, {"DELETE", ""},
        {"DELETE", "{\"d\":4}"}, {"POST", ""}, {"PUT", ""}, {"PATCH", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.body);
        // The escaped space must be decoded once, by the server: "x%20y" comes back as "x y".
        // Escaping it a second time on the way would bring back "x%20y".
        auto r = request(server.url("/echo?q=x%20y"), c.method, c.body);
        r->setValueForHTTPHeaderField("application/json", "Content-Type");
        r->setValueForHTTPHeaderField("t1", "X-Token");
        const Outcome outcome = load(r);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.status(), 200);
        auto http = NSDynamicCast<NSHTTPURLResponse>(outcome.response);
        // Ends the test here when there is no HTTP response, because the checks below dereference
        // it.
        ASSERT_TRUE(http);
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Method"), c.method);
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Query"), "x y");
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Token"), "t1");
        EXPECT_EQ(outcome.body, c.body);
    }
    // HEAD: the fields, no body.
    const Outcome head = load(request(server.url("/echo"), "HEAD"));
    EXPECT_FALSE(head.error);
    EXPECT_EQ(head.status(), 200);
    EXPECT_EQ(head.body, "");
}

TEST_F(NSURLSessionTest, NothingOfATaskReachesTheNextOnTheSameSession) {
    // The worker hands a finished task's transfer handle to the next task: each pair is one task, then the next.
    struct Case {
        std::string method, body, token, type;
    };
    // Neighbours differ in what they carry, so a leftover shows. After the POST with token "t1"
    // comes a bare GET: a token kept on the handle would come back as "t1" where "" is expected.
    const std::vector<Case> cases{
        {"POST", "{\"a\":1}", "t1", "application/json"},
        {"GET", "", "", ""},
        {"PUT", "{\"b\":2}", "t2", ""},
        {"HEAD", "", "", ""},
        {"PATCH", "{\"c\":3}", "", "text/plain"},
        {"DELETE", "", "t3", ""},
        {"POST", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.body);
        auto r = request(server.url("/echo"), c.method, c.body);
        if (!c.token.empty()) r->setValueForHTTPHeaderField(c.token, "X-Token");
        if (!c.type.empty()) r->setValueForHTTPHeaderField(c.type, "Content-Type");
        const Outcome outcome = load(r);
        auto http = NSDynamicCast<NSHTTPURLResponse>(outcome.response);
        ASSERT_TRUE(http);
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Method"), c.method);
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Token"), c.token);
        // Where the test set no type, it makes no claim about what the server saw.
        if (!c.type.empty()) EXPECT_EQ(http->valueForHTTPHeaderField("X-Type"), c.type);
        EXPECT_EQ(outcome.body, c.method == "HEAD" ? "" : c.body);
    }
    // Still one connection for all of them.
    std::lock_guard lock(portsMutex);
    // The seven loads ran one after another, so one port means that each later task took over the
    // first one's connection.
    EXPECT_EQ(ports.size(), 1u);
}

TEST_F(NSURLSessionTest, RequestFieldsReplaceByNameAndAnEmptyValueRemoves) {
    auto r = request(server.url("/echo"));
    r->setValueForHTTPHeaderField("one", "X-Token");
    // Field names compare without regard to case, so this replaces "one" and the request still has
    // a single field.
    r->setValueForHTTPHeaderField("two", "x-token");
    EXPECT_EQ(r->allHTTPHeaderFields().size(), 1u);
    EXPECT_EQ(r->valueForHTTPHeaderField("X-TOKEN"), "two");
    // The copy has fields of its own: removing the token from the first request below leaves "two"
    // here.
    auto copy = r->copy();
    r->setValueForHTTPHeaderField("", "X-Token");
    EXPECT_TRUE(r->allHTTPHeaderFields().empty());
    EXPECT_EQ(copy->valueForHTTPHeaderField("X-Token"), "two");

    // The configuration's fields go on requests that do not set them; a field that would break a line does not go.
    configuration->HTTPAdditionalHeaders = {{"X-Agent", "session"}, {"X-Token", "session"}};
    copy->setValueForHTTPHeaderField("bad\r\nX-Agent: injected", "X-Method");
    const Outcome outcome = load(copy);
    auto http = NSDynamicCast<NSHTTPURLResponse>(outcome.response);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->valueForHTTPHeaderField("X-Token"), "two");
    EXPECT_EQ(http->valueForHTTPHeaderField("X-Agent"), "session");
}

TEST_F(NSURLSessionTest, TheAppsAgentGoesUnlessTheRequestOrSessionNamesOne) {
    struct Case {
        std::string requestAgent, sessionAgent, sent;
    };
    // The request's agent comes first, then the session's, then the default. The last row's value
    // holds a line break: it is dropped, and the default goes in its place.
    const std::vector<Case> cases{
        {"", "", "NimbravaPro"},
        {"Tester/1", "", "Tester/1"},
        {"", "Session/2", "Session/2"},
        {"Tester/1", "Session/2", "Tester/1"},
        {"bad\r\nX-Token: injected", "", "NimbravaPro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requestAgent + " " + c.sessionAgent);
        session.reset();  // a session keeps the configuration it was made with
        configuration->HTTPAdditionalHeaders.clear();
        // Written in lower case on purpose to differ from the request's "User-Agent": in the
        // fourth row both are set, and the request's must still win.
        if (!c.sessionAgent.empty()) configuration->HTTPAdditionalHeaders = {{"user-agent", c.sessionAgent}};
        auto r = request(server.url("/echo"), "POST", "{}");
        if (!c.requestAgent.empty()) r->setValueForHTTPHeaderField(c.requestAgent, "User-Agent");
        const Outcome outcome = load(r);
        auto http = NSDynamicCast<NSHTTPURLResponse>(outcome.response);
        ASSERT_TRUE(http);
        EXPECT_EQ(http->valueForHTTPHeaderField("X-User-Agent"), c.sent);
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Token"), "");
    }
}

TEST_F(NSURLSessionTest, NoBodyWaitsForAHundredContinue) {
    // Small bodies go with the request's head, larger ones without asking the server first.
    for (size_t length : {size_t(10), size_t(1025), size_t(2 * 1024 * 1024)}) {
        SCOPED_TRACE(length);
        const std::string body(length, 'x');
        auto r = request(server.url("/echo"), "POST", body);
        r->setValueForHTTPHeaderField("application/octet-stream", "Content-Type");
        const Outcome outcome = load(r);
        EXPECT_EQ(outcome.errorCode(), 0);
        auto http = NSDynamicCast<NSHTTPURLResponse>(outcome.response);
        ASSERT_TRUE(http);
        EXPECT_EQ(outcome.status(), 200);
        // The echo handler returns the Expect field it received, so an empty value shows that the
        // client did not ask for permission before sending the body.
        EXPECT_EQ(http->valueForHTTPHeaderField("X-Expect"), "");
        EXPECT_EQ(outcome.body.size(), length);
    }
}

TEST_F(NSURLSessionTest, ARequestWithoutProgressTimesOutOnTheRunLoopClock) {
    auto r = request(server.url("/held"));
    r->setTimeoutInterval(5);
    Outcome outcome;
    auto task = start(r, outcome);
    // The clock is moved only once the request is held in its handler, so the time that passes is
    // time spent waiting for an answer.
    ASSERT_TRUE(gate.waitForArrivals(1));
    // The limit is tested from both sides: at 4.9 s nothing has been delivered, and at 4.9 + 0.1 =
    // 5 s the task fails.
    loop->advance(4.9);
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(task->state(), NSURLSessionTaskStateRunning);
    loop->advance(0.1);
    loop->runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.errorCode(), NSURLErrorTimedOut);
    EXPECT_EQ(task->state(), NSURLSessionTaskStateCompleted);
    // A finished task no longer appears in its session's list.
    EXPECT_TRUE(makeSession()->tasks().empty());
    // The late reply changes nothing.
    gate.open();
    // The condition is never true, so the loop turns for the whole 0.2 s and a second completion
    // would have time to show.
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(NSURLSessionTest, EachByteStartsTheIdleSpanAgain) {
    auto r = request(server.url("/stream"));
    r->setTimeoutInterval(5);
    Outcome outcome;
    auto task = start(r, outcome);
    // Bytes at 0 s and 4 s: still waiting at 8.9 s, timed out at 9 s.
    for (int64_t expected : {3, 6}) {
        feed->feed("abc");
        ASSERT_TRUE(loop->runUntil([&] { return task->countOfBytesReceived() == expected; }, 10));
        // Only the first chunk is followed by a step, which puts the second at 4 s. The span then
        // ends at 4 + 5 = 9 s, where without a new start it would have ended at 5 s.
        if (expected == 3) loop->advance(4);
    }
    loop->advance(4.9);
    EXPECT_EQ(outcome.calls, 0);
    loop->advance(0.1);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.errorCode(), NSURLErrorTimedOut);
    // The six bytes that did arrive are not handed over together with the error.
    EXPECT_EQ(outcome.body, "");

    // A body that ends in time is the answer.
    feed->end();
    auto feedAgain = feed = std::make_shared<NimbravaTest::BodyFeed>();
    Outcome whole;
    task = start(r, whole);
    EXPECT_FALSE(task->response());
    feedAgain->feed("abc");
    ASSERT_TRUE(loop->runUntil([&] { return task->countOfBytesReceived() == 3; }, 10));
    // The response is there while the body still comes.
    ASSERT_TRUE(loop->runUntil([&] { return task->response() != nullptr; }, 10));
    EXPECT_EQ(NSDynamicCast<NSHTTPURLResponse>(task->response())->statusCode(), 200);
    // Still inside the 5 s span, so the second chunk comes in time and the body can end normally.
    loop->advance(4);
    feedAgain->feed("def");
    feedAgain->end();
    wait(whole);
    EXPECT_FALSE(whole.error);
    EXPECT_EQ(whole.body, "abcdef");
}

TEST_F(NSURLSessionTest, TheWholeTaskHasItsOwnLimit) {
    configuration->timeoutIntervalForResource = 30;
    auto r = request(server.url("/held"));
    // Far above the 30 s for the whole task, so the failure at 29 + 1 = 30 s can only come from
    // that limit and not from the request's own.
    r->setTimeoutInterval(100);
    Outcome outcome;
    start(r, outcome);
    loop->advance(29);
    EXPECT_EQ(outcome.calls, 0);
    loop->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.errorCode(), NSURLErrorTimedOut);
}

TEST_F(NSURLSessionTest, CancelCompletesOnceWithCancelled) {
    Outcome outcome;
    auto task = start(request(server.url("/held")), outcome);
    ASSERT_TRUE(gate.waitForArrivals(1));
    // Cancelling twice must still give one completion.
    task->cancel();
    task->cancel();
    EXPECT_EQ(outcome.calls, 0);  // on the main queue, not inside cancel
    wait(outcome);
    EXPECT_EQ(outcome.errorCode(), NSURLErrorCancelled);
    EXPECT_EQ(task->error()->code, NSURLErrorCancelled);
    gate.open();
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(outcome.calls, 1);

    // A task cancelled before it starts never reaches the server.
    Outcome early;
    // Made by hand because start() would resume it at once, and this task has to be cancelled
    // while it is still suspended.
    auto suspended = makeSession()->dataTaskWithRequest(request(server.url("/echo")),
                                                        [&](const NSData&, const std::shared_ptr<NSURLResponse>&,
                                                            const std::optional<NSError>& error) {
                                                            ++early.calls;
                                                            early.error = error;
                                                        });
    // A task is listed before it is resumed. The cancelled one from above is already gone, so the
    // count is 1.
    EXPECT_EQ(makeSession()->tasks().size(), 1u);
    suspended->cancel();
    suspended->resume();
    loop->runUntilIdle();
    EXPECT_EQ(early.calls, 1);
    EXPECT_EQ(early.errorCode(), NSURLErrorCancelled);
}

TEST_F(NSURLSessionTest, AThousandTasksShareTheSessionsConnections) {
    configuration->HTTPMaximumConnectionsPerHost = 4;
    constexpr int count = 1000;
    // Given its full size up front: each handler holds a reference to its element, and growing the
    // vector would move the elements away.
    std::vector<Outcome> outcomes(count);
    // Each body is the task's own index, so an answer that reached the wrong task would be
    // noticed.
    for (int i = 0; i < count; ++i) start(request(server.url("/echo"), "POST", std::to_string(i)), outcomes[size_t(i)]);
    int completed = 0;
    ASSERT_TRUE(loop->runUntil(
        [&] {
            completed = int(std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.calls > 0; }));
            return completed == count;
        },
        60))
        << completed << " completed";
    loop->runUntilIdle();
    for (int i = 0; i < count; ++i) {
        const Outcome& outcome = outcomes[size_t(i)];
        ASSERT_EQ(outcome.calls, 1) << i;
        ASSERT_FALSE(outcome.error) << i << " " << outcome.errorCode();
        ASSERT_EQ(outcome.body, std::to_string(i));
    }
    std::lock_guard lock(portsMutex);
    // At most four ports over the whole run shows more than a limit on open connections: if they
    // were closed and replaced instead of reused, each new one would add a port.
    EXPECT_GE(ports.size(), 1u);
    EXPECT_LE(ports.size(), 4u);
}

TEST_F(NSURLSessionTest, CertificatesAreAlwaysChecked) {
    // Issued for the same name, so in the row that uses it only the issuer can be the reason for
    // the refusal.
    NimbravaTest::TestCertificates stranger({"localhost"}, "Stranger CA");
    struct Case {
        std::string name, caFile, url;
        long code;
    };
    // Each failing row differs from the trusted one in a single point, the CA file or the host
    // name. A CA file that cannot be found fails with a code of its own instead of falling back to
    // other roots.
    const std::vector<Case> cases{
        {"trusted", server.caFile(), server.url("/echo"), 0},
        {"another CA", stranger.caFile(), server.url("/echo"), NSURLErrorServerCertificateUntrusted},
        {"a name the certificate lacks", server.caFile(), server.url("/echo", "127.0.0.1"),
         NSURLErrorServerCertificateUntrusted},
        {"the system's store", "", server.url("/echo"), NSURLErrorServerCertificateUntrusted},
        {"a CA file that is missing", "/nonexistent/none.pem", server.url("/echo"), NSURLErrorSecureConnectionFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own configuration and session, so none can lean on the trust settings
        // of the row before.
        auto settings = NSURLSessionConfiguration::defaultSessionConfiguration();
        settings->trustedCertificatesFile = c.caFile;
        auto own = NSURLSession::sessionWithConfiguration(settings);
        Outcome outcome;
        start(request(c.url), outcome, own);
        wait(outcome);
        EXPECT_EQ(outcome.errorCode(), c.code);
        // The refusal comes during the TLS handshake, before any HTTP is spoken, so there can be
        // no response.
        if (c.code) EXPECT_FALSE(outcome.response);
    }
}

TEST_F(NSURLSessionTest, TheSharedSessionTrustsTheProcessDefault) {
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(server.caFile());
    Outcome trusted;
    start(request(server.url("/close"), "PUT", "upload"), trusted, NSURLSession::sharedSession());
    wait(trusted);
    EXPECT_FALSE(trusted.error);
    EXPECT_EQ(trusted.body, "upload");

    // Same session and same address, with only the default changed: the failure shows that the
    // default is read for each task and not once when the session is made.
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile("");
    Outcome refused;
    start(request(server.url("/close")), refused, NSURLSession::sharedSession());
    wait(refused);
    EXPECT_TRUE(refused.error);
    // invalidateAndCancel does not end the shared session.
    NSURLSession::sharedSession()->invalidateAndCancel();
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(server.caFile());
    Outcome after;
    start(request(server.url("/close")), after, NSURLSession::sharedSession());
    wait(after);
    EXPECT_FALSE(after.error);
    // The setting belongs to the process and outlives the fixture, so a later test would otherwise
    // start with this server's CA file.
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile("");
}

// A finished task's handle keeps the common options it was given for the next task only while they are the
// same: a changed process default reaches the next task on the same handle, kept connection or not.
TEST_F(NSURLSessionTest, AReusedHandleTakesTheProcessDefaultAsItIsNow) {
    NimbravaTest::TestCertificates stranger({"localhost"}, "Stranger CA");
    // Its configuration names no CA file of its own, so the process default decides.
    auto own = NSURLSession::sessionWithConfiguration(NSURLSessionConfiguration::defaultSessionConfiguration());
    struct Step {
        std::string caFile;
        long code;
    };
    // The second step repeats the first one's file, so the handle is reused unchanged. The third
    // changes the file and must be refused although the server was accepted just before; the
    // fourth shows that the refusal does not stick.
    const Step steps[] = {{server.caFile(), 0},
                          {server.caFile(), 0},
                          {stranger.caFile(), NSURLErrorServerCertificateUntrusted},
                          {server.caFile(), 0}};
    for (const auto& step : steps) {
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(step.caFile);
        Outcome outcome;
        start(request(server.url("/echo"), "POST", "body"), outcome, own);
        wait(outcome);
        EXPECT_EQ(outcome.errorCode(), step.code);
        if (!step.code) EXPECT_EQ(outcome.body, "body");
    }
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile("");
}

TEST_F(NSURLSessionTest, TransportFailuresComeOnceAndWithoutHalfABody) {
    // Below the 4096 bytes of /big but above the 1000 that /dropped announces, so the one fails
    // for its size and the other for the lost connection.
    configuration->maximumContentLength = 1024;
    struct Case {
        std::string path;
        long code;
    };
    const std::vector<Case> cases{
        {"/dropped", NSURLErrorNetworkConnectionLost},
        {"/big", NSURLErrorDataLengthExceedsMaximum},
        {"/to-plain", NSURLErrorAppTransportSecurityRequiresSecureConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome outcome = load(request(server.url(c.path)));
        EXPECT_EQ(outcome.errorCode(), c.code);
        // The 500 bytes that /dropped did send must not pass for a short but complete body.
        EXPECT_EQ(outcome.body, "");
        EXPECT_FALSE(outcome.response);
    }
    // Before the transfer: an address that may not be loaded, and a host nobody listens on.
    EXPECT_EQ(load(request("ftp://127.0.0.1/file")).errorCode(), NSURLErrorUnsupportedURL);
    // Plain http is refused for this host, while the DroppingServer test below loads over it from
    // 127.0.0.1. That exception does not cover /to-plain above, where an https address redirects
    // to plain http.
    EXPECT_EQ(load(request("http://cloud.example/x")).errorCode(), NSURLErrorAppTransportSecurityRequiresSecureConnection);
    EXPECT_EQ(load(request("https://127.0.0.1:1/x")).errorCode(), NSURLErrorCannotConnectToHost);
}

TEST_F(NSURLSessionTest, ASeeOtherRedirectTurnsAPostIntoAGet) {
    const Outcome outcome = load(request(server.url("/see-other"), "POST", "form"));
    EXPECT_FALSE(outcome.error);
    auto http = NSDynamicCast<NSHTTPURLResponse>(outcome.response);
    ASSERT_TRUE(http);
    // The handler saw the request made after the redirect: its method is GET and the body "form"
    // was not carried over.
    EXPECT_EQ(http->valueForHTTPHeaderField("X-Method"), "GET");
    EXPECT_EQ(outcome.body, "");
    // The response carries the address that finally answered, not the one first asked for.
    EXPECT_EQ(http->URL()->absoluteString(), server.url("/echo"));
}

TEST_F(NSURLSessionTest, ARedirectGoesOnlyToTheHostsTheConfigurationAllows) {
    std::vector<std::string> asked;
    // Notes each host it is asked about, then refuses the server's own name, the one the redirect
    // leads to.
    configuration->allowsRedirectToHost = [&asked](const std::string& host) {
        asked.push_back(host);
        return host != "localhost";
    };
    const Outcome refused = load(request(server.url("/see-other"), "POST", "form"));
    // A refused redirect ends as an error; the 303 itself is not handed over as the answer.
    EXPECT_EQ(refused.errorCode(), NSURLErrorCannotFindHost);
    EXPECT_EQ(asked, std::vector<std::string>{"localhost"}) << "asked for the redirect, not the first address";
    // The same host loads when asked for directly, so the rule applies to redirects alone.
    const Outcome plain = load(request(server.url("/echo")));
    EXPECT_FALSE(plain.error);
}

TEST_F(NSURLSessionTest, InvalidatingCancelsRunningTasksAndRefusesNewOnes) {
    Outcome running;
    start(request(server.url("/held")), running);
    ASSERT_TRUE(gate.waitForArrivals(1));
    makeSession()->invalidateAndCancel();
    wait(running);
    EXPECT_EQ(running.errorCode(), NSURLErrorCancelled);
    Outcome later;
    // The session member was not reset, so this goes to the invalidated session. The new task
    // completes with the cancelled code instead of staying silent.
    start(request(server.url("/echo")), later);
    wait(later);
    EXPECT_EQ(later.errorCode(), NSURLErrorCancelled);

    // Dropping a session with a task in flight completes the task too.
    Outcome dropped;
    auto own = NSURLSession::sessionWithConfiguration(configuration);
    start(request(server.url("/held")), dropped, own);
    // The first /held request counts too, so this one is the second arrival.
    ASSERT_TRUE(gate.waitForArrivals(2));
    // Gives up the test's only reference to the session while the request is still held by the
    // server.
    own.reset();
    wait(dropped);
    EXPECT_EQ(dropped.errorCode(), NSURLErrorCancelled);
}

// A plain HTTP server on 127.0.0.1 that keeps connections alive and closes the one a request to "/drop"
// came on without answering, once per arming: the service got the request, its reply is lost.
class DroppingServer {
public:
    // Binds to port 0, so the system picks a free one, and getsockname then reads it back for
    // url(). The accepting thread starts last, when the listener and the port are set.
    DroppingServer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 8);
        socklen_t size = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &size);
        _port = ntohs(address.sin_port);
        // Each connection gets a worker of its own. The loop ends when accept fails, which the
        // destructor brings about by shutting the listener down.
        _acceptor = std::thread([this] {
            for (;;) {
                int connection = ::accept(_listener, nullptr, nullptr);
                if (connection < 0) return;
                std::lock_guard lock(_mutex);
                _connections.push_back(connection);
                _workers.emplace_back([this, connection] { serve(connection); });
            }
        });
    }
    // The order matters. The acceptor is joined first, so the lists stop growing; shutting the
    // connections down then wakes workers blocked in recv. The descriptors are closed only after
    // the workers are joined, because the system could otherwise give a number to another socket
    // while a worker still uses it.
    ~DroppingServer() {
        ::shutdown(_listener, SHUT_RDWR);
        ::close(_listener);
        _acceptor.join();
        // Only this thread touches the lists now; the workers still take the lock for the record.
        for (int connection : _connections) ::shutdown(connection, SHUT_RDWR);
        for (auto& worker : _workers) worker.join();
        for (int connection : _connections) ::close(connection);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    // Lasts for one request to /drop: serve() clears the flag when it acts on it.
    void arm() { _armed = true; }
    // "METHOD /path" of every complete request, in arrival order.
    std::vector<std::string> requests() {
        std::lock_guard lock(_mutex);
        return _requests;
    }

private:
    // Answers the requests of one connection in turn until either side ends it. The buffer lives
    // across requests, because a recv may already bring the start of the next one.
    void serve(int connection) {
        std::string buffer;
        char chunk[4096];
        for (;;) {
            size_t end;
            // The head ends at the first blank line. TCP may deliver it in pieces, so the whole
            // buffer is searched again after each recv.
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
                if (got <= 0) return;
                buffer.append(chunk, size_t(got));
            }
            const std::string head = buffer.substr(0, end);
            size_t length = 0;
            // 16 is the length of "Content-Length: ", and stoul stops at the end of the digits.
            // Without the field the length stays 0 and the request ends with its head.
            if (auto at = head.find("Content-Length: "); at != std::string::npos) length = std::stoul(head.substr(at + 16));
            // The body starts 4 bytes after end, behind the blank line. With a head of 100 bytes
            // and the 11 of {"token":1}, the request is complete at 100 + 4 + 11 = 115 bytes.
            while (buffer.size() < end + 4 + length) {
                ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
                if (got <= 0) return;
                buffer.append(chunk, size_t(got));
            }
            buffer.erase(0, end + 4 + length);
            // Cuts "POST /drop HTTP/1.1" and the fields after it down to "POST /drop".
            const std::string line = head.substr(0, head.find(" HTTP/"));
            {
                std::lock_guard lock(_mutex);
                _requests.push_back(line);
            }
            // The request is already recorded, so one that gets no reply still counts as received.
            // The path is tested first, so /warm does not use up the arming, and the exchange lets
            // only one request take it.
            if (line.find(" /drop") != std::string::npos && _armed.exchange(false)) {
                ::shutdown(connection, SHUT_RDWR);
                // The descriptor is only shut down here; it stays in _connections for the
                // destructor to close.
                return;
            }
            // The length matches "ok", so the client knows where the answer ends while the
            // connection stays open for reuse. MSG_NOSIGNAL turns a write to a closed connection
            // into an error instead of a signal that would end the test process.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    int _listener = -1;
    int _port = 0;
    // Atomic because the test's thread sets it and a worker takes it back.
    std::atomic<bool> _armed{false};
    // Guards the three lists below while the acceptor and the workers run.
    std::mutex _mutex;
    std::vector<std::string> _requests;
    std::vector<int> _connections;
    std::vector<std::thread> _workers;
    std::thread _acceptor;
};

// Whether a connection to the port was closed by its server and still waits for our side to close it.
bool closedByServer(int port) {
    // Linux lists IPv4 and IPv6 sockets separately. A table that cannot be opened yields no lines
    // and so counts as no match.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // Skips the row of column titles.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = remote.rfind(':');
            if (colon == std::string::npos || state != "08") continue;  // CLOSE_WAIT
            // The port follows the last colon in hexadecimal: 8443 appears as 20FB. Matching the
            // remote address picks out the client's socket, since the server's own socket, in this
            // same process, has the port on its local side.
            if (std::stoi(remote.substr(colon + 1), nullptr, 16) == port) return true;
        }
    }
    return false;
}

// A POST is never sent twice, so it must not take a kept connection the server has closed meanwhile: over TLS
// such a connection still looks alive until the request is written, and the request would be lost.
TEST_F(NSURLSessionTest, APostAfterTheServerClosedAnIdleConnectionGoesOnAFreshOne) {
    // In seconds: the server gives up a connection that has been idle this long.
    server.server().set_keep_alive_timeout(1);
    configuration->unrepeatableRequestConnectionAge = 0;  // reused only while idle under a second
    const std::string url = server.url("/echo");
    // The last colon stands before the port, and stoi stops at the slash of the path.
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    const Outcome first = load(request(url, "POST", "{\"n\":1}"));
    ASSERT_FALSE(first.error);
    const auto finished = std::chrono::steady_clock::now();
    // The server's idle close is its own, in real time: looked for every 10 ms, for 10 s at most. It counts
    // its second from its send, the client from a little later, when the answer was in: the connection may be
    // closed while the client still counts it idle under a second, and then its rule lets it take it. So the
    // second is waited out from when the answer was here too.
    bool closed = false;
    for (int look = 0; look < 1000; ++look) {
        // Once seen, it stays true, even if the client closes its side later and the entry leaves
        // the table.
        closed = closed || closedByServer(port);
        if (closed && std::chrono::steady_clock::now() - finished > std::chrono::milliseconds(1100)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(closed) << "the server kept the connection";
    // PATCH is not idempotent either, so a connection that turned out dead could not be made good
    // by sending again. Success here means that the request went out on a live one.
    const Outcome second = load(request(url, "PATCH", "{\"n\":2}"));
    EXPECT_FALSE(second.error) << second.errorCode();
    EXPECT_NE(second.body.find("{\"n\":2}"), std::string::npos) << second.body;
}

// A request that is not idempotent and whose connection died after it went out is reported lost, never
// sent again by the transport: the service may have acted on it. One that is idempotent may be tried again.
TEST_F(NSURLSessionTest, ALostPostIsNotSentAgainOnAFreshConnection) {
    DroppingServer dropping;
    for (const char* method : {"POST", "PATCH"}) {
        SCOPED_TRACE(method);
        const size_t before = dropping.requests().size();
        const Outcome warm = load(request(dropping.url("/warm")));  // leaves a connection to reuse
        EXPECT_EQ(warm.body, "ok");
        dropping.arm();
        const Outcome lost = load(request(dropping.url("/drop"), method, "{\"token\":1}"));
        EXPECT_EQ(lost.errorCode(), NSURLErrorNetworkConnectionLost);
        const auto seen = dropping.requests();
        // One for /warm and one for /drop. A request sent again would make it three.
        ASSERT_EQ(seen.size(), before + 2);
        EXPECT_EQ(seen.back(), std::string(method) + " /drop") << "once";
    }
    const Outcome warm = load(request(dropping.url("/warm")));
    EXPECT_EQ(warm.body, "ok");
    dropping.arm();
    // GET may be repeated. The first try uses up the arming and loses its reply, and the next
    // finds the server unarmed and gets "ok", so this answer can only come from a second try.
    const Outcome again = load(request(dropping.url("/drop")));
    EXPECT_FALSE(again.error);
    EXPECT_EQ(again.body, "ok");
}

}  // namespace
