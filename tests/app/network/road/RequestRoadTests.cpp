/*
 * Sends requests through the account and device clients over loopback and checks what the caller
 * hears, what the service receives, who is signed out and which text is shown. A test typically
 * scripts the service, starts a request with an Answers record that counts its callbacks, turns
 * the loop with waitFor or advance, then compares. SARequestManager, SAUserInfo and the
 * reachability manager are shared, so network status, session and monitor have to be set before
 * the request that depends on them. TrickleServer takes the service's place where a reply must
 * arrive slowly and never complete.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "RoadTestSupport.h"
#include "UIKit/UINavigationController.h"
#include "account/SALoginViewController.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ScriptedReply;

using NimbravaTest::Client;
using NimbravaTest::sendRequest;


// A service that answers one request a byte at a time on loopback, headers or body, until the client lets
// the connection go (bounded: at most kMostBytes, a byte every few milliseconds).
class TrickleServer {
public:
    // With the 4 ms pause after each byte in serve(), 6000 bytes last at least 24 seconds of real
    // time, so a client that never lets go still cannot hold the thread forever.
    static constexpr int kMostBytes = 6000;
    // The port is left at zero, so the system picks a free one and getsockname reads it back for
    // baseURL(). Listening starts before the thread does, so a client may connect before serve()
    // reaches accept. The thread comes last because it uses the listener set up here.
    explicit TrickleServer(bool inHeaders) : _inHeaders(inHeaders) {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { serve(); });
    }
    // The order matters: _stop is set first so that serve(), once woken by the shutdown, sees it
    // and returns instead of accepting. The listener is closed only after the join, since the
    // thread may still be using the descriptor until then.
    ~TrickleServer() {
        _stop = true;
        ::shutdown(_listener, SHUT_RDWR);
        if (_thread.joinable()) _thread.join();
        ::close(_listener);
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Counts bytes of the whole reply, status line and header fields included, not just the body.
    int sent() const { return _sent; }
    bool closedByClient() const { return _closed; }

private:
    // Runs on _thread and handles a single connection: it waits for a client, reads the request's
    // header, then sends the reply until the cap, the client's departure or the destructor ends
    // it.
    void serve() {
        pollfd waiting{_listener, POLLIN, 0};
        // The ten-second limit lets the thread finish even if no client ever connects, and the
        // check of _stop covers a wake-up caused by the destructor's shutdown.
        if (::poll(&waiting, 1, 10000) <= 0 || _stop) return;
        const int connection = ::accept(_listener, nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char buffer[4096];
        // Reads up to the blank line that ends the request's header, which may arrive in several
        // pieces. A request body may be left unread; the probe below then takes it a byte at a
        // time.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (_inHeaders) {
            // Each field is 6 bytes with its line end, so 1000 of them make 6000 bytes on top of
            // the 49 already there. The cap falls before the end, and no blank line ever closes
            // the header.
            for (int i = 0; i < kMostBytes / 6; ++i) reply += "X: a\r\n";
        } else {
            // The status line and fields take 73 bytes, so when the cap of 6000 is reached only
            // 5927 of the promised 6000 body bytes have gone out. The client therefore never sees
            // a complete reply. Spaces are legal JSON whitespace, so nothing in them is malformed
            // by itself.
            reply += "Content-Length: " + std::to_string(kMostBytes) + "\r\n\r\n" + std::string(kMostBytes, ' ');
        }
        for (size_t i = 0; i < reply.size() && _sent < kMostBytes && !_stop; ++i) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE could end the whole test process.
            if (::send(connection, &reply[i], 1, MSG_NOSIGNAL) != 1) break;
            ++_sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            char probe;
            // Without blocking, recv gives 0 when the client has closed its side and -1 when there
            // is simply nothing to read. Only the 0 ends the loop here; a reset connection shows
            // up as a failed send instead.
            if (::recv(connection, &probe, 1, MSG_DONTWAIT) == 0) break;
        }
        // Both replies are longer than the cap (6049 and 6073 bytes), so the loop cannot run off
        // the end. Stopping below the cap without _stop therefore means the client let go.
        _closed = _sent < kMostBytes && !_stop;
        ::close(connection);
    }

    bool _inHeaders;
    int _listener = -1;
    int _port = 0;
    // The three atomics are shared between the serving thread and the test's thread: _sent and
    // _closed are written by serve() and polled by the test, while _stop goes the other way.
    std::atomic<int> _sent{0};
    std::atomic<bool> _closed{false};
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// Adds to the shared fixture a reader for the tip on the window and a helper that brings the
// monitor to a reachable network.
class RequestRoadTest : public NimbravaTest::RoadTest {
protected:
    // Looks through the window's direct subviews and gives the text of the first MBProgressHUD, or
    // an empty string if there is none. An empty result thus stands for no tip in the comparisons
    // below.
    std::string tipText() const {
        for (auto& subview : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<MBProgressHUD>(subview)) return hud->label()->text();
        return "";
    }
    // Setting the status is not enough: the monitor has to be started and the loop turned for its
    // report to arrive. The device client's PUT consults that report, so tests that send one call
    // this first.
    void reachable() {
        AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
        SARequestManager::sharedManager()->startNetWorkMonitor();
        loop->runUntilIdle();
    }
};

// Covers both statuses that count as offline, 0 and -1, for eight requests each. Every one must be
// refused before a task exists.
TEST_F(RequestRoadTest, OfflineRequestsFailAtOnceWithTheNotFoundErrorAndSendNothing) {
    struct Case {
        Client client;
        std::string method;
        std::string apiName;
        // Says whether the refusal shows the network text; the QR code path is the one row that
        // stays silent.
        bool hud;
    };
    const std::vector<Case> cases{{Client::Account, "GET", "/user/info", true},
                                  {Client::Account, "POST", "/user/login", true},
                                  {Client::Account, "PUT", "/user/nickname", true},
                                  {Client::Account, "DELETE", "/user/terminal", true},
                                  {Client::Device, "GET", "/v1/udms/device/list", true},
                                  {Client::Device, "POST", "/v1/udms/device/list", true},
                                  {Client::Device, "PUT", "/v1/udms/device/name", true},
                                  {Client::Device, "POST", "/v1/udms/device/share/create_qrcode", false}};
    signIn();
    for (NSInteger status : {0, -1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(status) + " " + c.method + " " + c.apiName);
            // Clears the text left by the previous row, which would otherwise satisfy the HUD
            // check for this one, or spoil the silent row.
            SVProgressHUD::resetForTesting();
            SARequestManager::sharedManager()->setStatus(status);
            Answers answers;
            sendRequest(c.client, c.method, c.apiName, NSDictionary{{"a", 1}}, answers);
            // At once, before the run loop turns.
            EXPECT_EQ(answers.failures, 1);
            EXPECT_EQ(answers.successes, 0);
            // No task means the refusal came before the session was asked to send anything, unlike
            // the broken replies further down, which do carry one.
            EXPECT_FALSE(answers.hadTask);
            EXPECT_EQ(answers.error, NSError::errorWithDomain(NSCocoaErrorDomain, 404));
            EXPECT_EQ(hudText(), c.hud ? NSLocalizedString("network_error", "") : "");
            // Turning the loop gives a second, delayed answer the chance to appear; the count must
            // still be 1 afterwards.
            loop->runUntilIdle();
            EXPECT_EQ(answers.answered(), 1);
        }
    }
    // Checked once after all 16 refusals, so a single request that slipped through in any round
    // would show here. Nor may a refused request be left queued with the token renewal.
    EXPECT_EQ(service.count(), 0u);
    EXPECT_TRUE(SAReNewTokenTools::sharedManager()->requests().empty());
}

TEST_F(RequestRoadTest, ARequestMadeOnAnotherQueueTakesTheRoadOnTheMainThread) {
    signIn();
    // Offline, the road answers at once: made on a global queue, nothing happens before the main loop turns.
    SARequestManager::sharedManager()->setStatus(-1);
    Answers offline;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        SARequestManager::POST("/user/logout", NSDictionary{}, offline.success(), offline.fail());
    });
    // Once this returns the block on the global queue has run, so the zero answers below mean that
    // the call is waiting for the main loop and not that it has yet to be made. The block captures
    // locals by reference, which is another reason to wait for it.
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(offline.answered(), 0);
    EXPECT_EQ(hudText(), "");
    loop->runUntilIdle();
    EXPECT_EQ(offline.failures, 1);
    EXPECT_EQ(hudText(), NSLocalizedString("network_error", ""));

    // Online, it is sent and answered once, and leaves no time-out behind.
    SARequestManager::sharedManager()->setStatus(2);
    Answers online;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        SARequestManager::POST("/user/logout", NSDictionary{}, online.success(), online.fail());
    });
    // waitFor has to be used here, not a single turn of the loop, because the reply comes over a
    // real socket.
    ASSERT_TRUE(waitFor([&] { return online.answered() == 1; }));
    EXPECT_EQ(online.successes, 1);
    EXPECT_EQ(service.receivedFor("/user/logout").size(), 1u);
}

TEST_F(RequestRoadTest, AfterDestoryTheFirstRequestIsSentBeforeTheMonitorReports) {
    // Starts from offline so that the 2 read after destory() must come from the reset and not from
    // an earlier test.
    SARequestManager::sharedManager()->setStatus(0);
    SARequestManager::sharedManager()->destory();
    EXPECT_EQ(SARequestManager::sharedManager()->status(), 2);
    signIn();
    Answers answers;
    SARequestManager::POST("/user/logout", NSDictionary{}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
    EXPECT_EQ(answers.successes, 1);
}

// The reply-code table of both clients: what reaches the caller, who is signed out and what is shown.
TEST_F(RequestRoadTest, ReplyCodesSignOutOrHandOnAsEachClientAndMethodSays) {
    enum Shown { Nothing, Tip, RequestError };
    // One row of the table: the code the service replies with, whether the success block gets it,
    // whether the session ends, and what the user sees. A row with delivered false expects no
    // callback at all, neither success nor failure.
    struct Case {
        Client client;
        std::string method;
        long code;
        bool delivered;
        bool signedOut;
        Shown shown;
    };
    std::vector<Case> cases;
    // Six codes for each of four methods give 24 account rows, and the device loop below adds 15.
    // For the account client 2237 is the code that does both things: the reply is handed on and
    // the session ends.
    for (std::string method : {"GET", "POST", "PUT", "DELETE"}) {
        cases.push_back({Client::Account, method, 1000, true, false, Nothing});
        cases.push_back({Client::Account, method, 2205, false, true, Tip});
        cases.push_back({Client::Account, method, 2206, false, true, Tip});
        cases.push_back({Client::Account, method, 2237, true, true, Nothing});
        cases.push_back({Client::Account, method, 2029, true, false, Nothing});
        cases.push_back({Client::Account, method, 1001, true, false, Nothing});
    }
    for (std::string method : {"GET", "POST", "PUT"}) {
        // The device PUT differs from GET and POST for 2029: it hands the reply on and keeps the
        // session, while the other two sign out and show the request error.
        bool put = method == "PUT";
        cases.push_back({Client::Device, method, 1000, true, false, Nothing});
        cases.push_back({Client::Device, method, 2206, false, true, Tip});
        // The device client treats 2205 and 2237 as ordinary replies, though both end the session
        // when the account client receives them.
        cases.push_back({Client::Device, method, 2205, true, false, Nothing});
        cases.push_back({Client::Device, method, 2237, true, false, Nothing});
        cases.push_back({Client::Device, method, 2029, put, !put, put ? Nothing : RequestError});
    }
    reachable();
    for (const auto& c : cases) {
        SCOPED_TRACE((c.client == Client::Account ? "account " : "device ") + c.method + " " +
                     std::to_string(c.code));
        SVProgressHUD::resetForTesting();
        // An earlier row may have ended the session, so each row signs in again. The plain root
        // controller set next makes sure that a login screen found later was put there by this
        // row.
        signIn();
        window->setRootViewController(NSNew<UIViewController>());
        // Only the path under test gets the row's code. Other requests, such as the push stop sent
        // on sign-out, get 1000, so they cannot trigger a sign-out of their own.
        service.setResponder([&](const NimbravaTest::ReceivedRequest& request) {
            return request.path.find("/v1/udms/some/path") != std::string::npos ||
                           request.path.find("/user/some") != std::string::npos
                       ? ScriptedReply::code(c.code)
                       : ScriptedReply::code(1000);
        });
        Answers answers;
        sendRequest(c.client, c.method, c.client == Client::Account ? "/user/some" : "/v1/udms/some/path",
                    NSDictionary{{"k", "v"}}, answers);
        // The forced sign-out sends the push stop only for the application's own delegate; nothing
        // else is out once the caller has been answered or the session has gone.
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1 || !SAUserInfo::exitsToken(); }));
        // Lets the work still queued after the answer or the sign-out finish, such as swapping the
        // root controller, before the window is inspected.
        loop->runUntilIdle();
        EXPECT_EQ(answers.successes, c.delivered ? 1 : 0);
        EXPECT_EQ(answers.failures, 0);
        if (c.delivered) {
            EXPECT_EQ(answers.reply["code"].integerValue(), c.code);
        }
        EXPECT_EQ(!SAUserInfo::exitsToken(), c.signedOut);
        // A signed-out row must have replaced the plain root with a navigation controller whose
        // first screen is the login screen. In the other rows the cast gives null, and the
        // expression is false as expected.
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(window->rootViewController());
        EXPECT_EQ(navigation && std::dynamic_pointer_cast<SALoginViewController>(navigation->viewControllers().front()),
                  c.signedOut);
        EXPECT_EQ(tipText(), c.shown == Tip ? NSLocalizedString("login_isValid", "") : "");
        if (c.shown == RequestError) {
            EXPECT_EQ(hudText(), NSLocalizedString("request_error", ""));
        }
        loop->advance(3);  // the tip and HUD go
    }
}

// The first request is answered before the second is made, so the order of arrival at the service
// is fixed and the two headers can be compared by index.
TEST_F(RequestRoadTest, TheBearerHeaderFollowsTheTokenAndGoesWithTheSession) {
    signIn("T1");
    Answers first;
    SARequestManager::POST("/user/logout", NSDictionary{}, first.success(), first.fail());
    ASSERT_TRUE(waitFor([&] { return first.answered() == 1; }));
    SAUserInfo::clearUserToken();
    // Signed out: only the paths that never wait are sent, and without the last account's token.
    Answers second;
    SARequestManager::POST("/user/login", NSDictionary{}, second.success(), second.fail());
    ASSERT_TRUE(waitFor([&] { return second.answered() == 1; }));
    auto received = service.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].authorization, "Bearer T1");
    EXPECT_EQ(received[1].authorization, "");
}

TEST_F(RequestRoadTest, TheTimeOutMemberSetsOnlyItsOwnRequestsTimeOutAndIsNotSent) {
    signIn();
    Answers ignored;
    // Calls the preparing step directly, so its result can be read without any traffic: the path
    // under the realm, the time-out taken out of the parameters, and the parameters that remain.
    auto prepared = SARequestManager::netDataApiName("/user/modify_pwd", NSDictionary{{"satimeoutInterval", 60}, {"a", 1}},
                                                     "POST", ignored.success(), ignored.fail());
    ASSERT_TRUE(prepared);
    EXPECT_EQ((*prepared)["apiNameString"].stringValue(), realmPath("/user/modify_pwd"));
    EXPECT_EQ((*prepared)["timeoutInterval"].doubleValue(), 60);
    EXPECT_EQ((*prepared)["parameters"], PlistValue(NSDictionary{{"a", 1}}));
    EXPECT_EQ(service.count(), 0u);  // prepared, not sent

    service.setResponder([](const NimbravaTest::ReceivedRequest&) {
        ScriptedReply reply;
        // The held reply never arrives, which leaves the time-out as the only thing that can end
        // the request.
        reply.hold = true;
        return reply;
    });
    Answers post;
    SARequestManager::POST("/user/modify_pwd", NSDictionary{{"satimeoutInterval", 60}, {"a", 1}}, post.success(),
                           post.fail());
    ASSERT_TRUE(waitFor([&] { return service.count() == 1; }));
    // Steps to either side of the limit: at 59 seconds the 60-second request is still open, and at
    // 61 it must have failed.
    loop->advance(59);
    EXPECT_EQ(post.answered(), 0);
    loop->advance(2);
    EXPECT_EQ(post.failures, 1);
    EXPECT_EQ(post.error.code, NSURLErrorTimedOut);
    // The builder keeps the default for the next requests.
    EXPECT_EQ(SARequestManager::sharedManager()->sessionManager()->requestSerializer()->timeoutInterval(), 20);
    auto posts = service.receivedFor("/user/modify_pwd");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, PlistValue(NSDictionary{{"a", 1}}));
}

// Each request is answered before the next is made, so received[i] belongs to cases[i]. The device
// PUT is not among the rows; it would need reachable() first.
TEST_F(RequestRoadTest, ParametersGoIntoTheQueryOrTheBodyByClientAndMethod) {
    signIn();
    struct Case {
        Client client;
        std::string method;
        bool inQuery;
    };
    const std::vector<Case> cases{{Client::Account, "GET", true},     {Client::Account, "POST", false},
                                  {Client::Account, "PUT", false},    {Client::Account, "DELETE", false},
                                  {Client::Device, "GET", true},      {Client::Device, "POST", false}};
    for (const auto& c : cases) {
        Answers answers;
        sendRequest(c.client, c.method, "/p", NSDictionary{{"name", "a b"}}, answers);
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
    }
    auto received = service.received();
    ASSERT_EQ(received.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(received[i].method, cases[i].method);
        EXPECT_EQ(received[i].path, cases[i].client == Client::Account ? realmPath("/p") : "/p");
        if (cases[i].inQuery) {
            EXPECT_EQ(received[i].query.count("name"), 1u);
            // A query parameter must not be sent a second time in the body, and the other branch
            // checks the reverse.
            EXPECT_TRUE(received[i].rawBody.empty());
        } else {
            EXPECT_TRUE(received[i].query.empty());
            EXPECT_EQ(received[i].body, PlistValue(NSDictionary{{"name", "a b"}}));
        }
    }
}

TEST_F(RequestRoadTest, PathsWithoutALeadingSlashAndOtherRealmsResolveAsWritten) {
    signIn();
    Answers device;
    Answers realm;
    // Without its leading slash the path must still arrive as /v1/ums/get_user_info. The account
    // call beside it passes a realm of its own, which has to replace the default one in the path.
    SADeviceRequestManager::POST("v1/ums/get_user_info", NSDictionary{}, device.success(), device.fail());
    SARequestManager::POST("/user/x", SARequestManager::v2RealmId(), NSDictionary{}, realm.success(), realm.fail());
    ASSERT_TRUE(waitFor([&] { return device.answered() + realm.answered() == 2; }));
    EXPECT_EQ(service.receivedFor("/v1/ums/get_user_info").size(), 1u);
    EXPECT_EQ(service.receivedFor("/v2/whale/api/realm/202612160000000000000001/user/x").size(), 1u);
}

// Replies that are not service replies take the failure path, with the HUD, once.
TEST_F(RequestRoadTest, BrokenRepliesFailOnceAndNeverReachTheSuccessBlock) {
    struct Case {
        std::string name;
        ScriptedReply reply;
    };
    // Builds a reply that differs from a normal one in a single respect; type and status default
    // to a good JSON answer, so a row names just what is broken.
    auto body = [](std::string text, std::string type = "application/json", int status = 200) {
        ScriptedReply reply;
        reply.body = std::move(text);
        reply.contentType = std::move(type);
        reply.status = status;
        return reply;
    };
    const std::vector<Case> cases{{"not JSON", body("<html>hello</html>", "text/html")},
                                  {"truncated", body(R"({"code":1000,"data":{"a")")},
                                  {"an array", body("[1,2,3]")},
                                  {"a code object", body(R"({"code":{"x":1}})")},
                                  {"a code text", body(R"({"code":"fine"})")},
                                  {"a code list", body(R"({"code":[1000]})")},
                                  {"server error", body("", "application/json", 500)},
                                  {"not found", body(R"({"code":1000})", "application/json", 404)}};
    signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SVProgressHUD::resetForTesting();
        // The responder refers to the row by reference and is replaced on each round, before any
        // request of that round is made.
        service.setResponder([&](const NimbravaTest::ReceivedRequest&) { return c.reply; });
        for (Client client : {Client::Account, Client::Device}) {
            Answers answers;
            sendRequest(client, "POST", "/user/feedback", NSDictionary{}, answers);
            ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
            loop->runUntilIdle();
            EXPECT_EQ(answers.failures, 1);
            EXPECT_EQ(answers.successes, 0);
            EXPECT_TRUE(answers.hadTask);
            // The device client keeps quiet when the error's text names a 404.
            bool quiet = client == Client::Device && answers.error.localizedDescription().find("404") != std::string::npos;
            EXPECT_EQ(hudText(), quiet ? "" : NSLocalizedString("network_error_again", ""));
        }
    }
    // The session was opened once before the loop, so this shows that none of the broken replies
    // ended it.
    EXPECT_TRUE(SAUserInfo::exitsToken());
}

TEST_F(RequestRoadTest, ANumericCodeTextIsReadAsTheCode) {
    signIn();
    service.setResponder([](const NimbravaTest::ReceivedRequest&) {
        ScriptedReply reply;
        // The code is a JSON string here, and must act as the number 2237 does in the table above:
        // the reply is handed on and the session ends.
        reply.body = R"({"code":"2237"})";
        return reply;
    });
    Answers answers;
    SARequestManager::POST("/user/x", NSDictionary{}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
    EXPECT_EQ(answers.successes, 1);
    EXPECT_FALSE(SAUserInfo::exitsToken());
}

TEST_F(RequestRoadTest, ACancelledPostFailsWithoutAHudAndAGetShowsIt) {
    signIn();
    service.setResponder([](const NimbravaTest::ReceivedRequest&) {
        ScriptedReply reply;
        reply.hold = true;
        return reply;
    });
    Answers post;
    SARequestManager::POST("/user/x", NSDictionary{}, post.success(), post.fail());
    // Waits until the service has the request, so that the cancel hits one already in flight and
    // not one still being prepared.
    ASSERT_TRUE(waitFor([&] { return service.count() == 1; }));
    SARequestManager::cancelRequest();
    ASSERT_TRUE(waitFor([&] { return post.answered() == 1; }));
    EXPECT_EQ(post.error.code, NSURLErrorCancelled);
    EXPECT_EQ(hudText(), "");

    Answers get;
    SARequestManager::GET("/user/info", NSDictionary{}, get.success(), get.fail());
    // The count is cumulative: the cancelled POST was the first request, so 2 means the GET has
    // arrived.
    ASSERT_TRUE(waitFor([&] { return service.count() == 2; }));
    SARequestManager::cancelRequest();
    ASSERT_TRUE(waitFor([&] { return get.answered() == 1; }));
    EXPECT_EQ(get.error.code, NSURLErrorCancelled);
    EXPECT_EQ(hudText(), NSLocalizedString("network_error_again", ""));
}

// A reply that trickles in, a byte at a time in its header fields or its body, never falls silent for the
// idle time, yet the request's time-out still ends it: the transfer stops at once and the caller hears a
// time-out, with the network text.
TEST_F(RequestRoadTest, ATricklingReplyEndsAtTheRequestsTimeOut) {
    signIn();
    reachable();
    for (const bool inHeaders : {true, false}) {
        SCOPED_TRACE(inHeaders ? "in the header fields" : "in the body");
        SVProgressHUD::resetForTesting();
        // Lives for one round. Its destructor stops and joins the thread, so the second variant
        // starts with a fresh server and port.
        TrickleServer server(inHeaders);
        pointAt(server.baseURL(), "", "202612160000000000000001", "5a4e1c9b", "");
        reachable();
        Answers post;
        const double start = elapsed();
        SARequestManager::POST("/user/x", NSDictionary{{"satimeoutInterval", 4}}, post.success(), post.fail());
        ASSERT_TRUE(waitFor([&] { return server.sent() > 0; }));
        // A second of the clock at a time, each with a few more lines or bytes come in.
        for (int step = 0; step < 8 && post.answered() == 0; ++step) {
            const int before = server.sent();
            // Makes sure that data really flows between two steps of the clock: 24 bytes are four
            // header lines of 6 bytes, about a tenth of a second at 4 ms each. Without it the
            // connection could look idle.
            waitFor([&] { return server.sent() >= before + 24 || server.closedByClient(); }, 5);
            loop->advance(1);
        }
        ASSERT_EQ(post.failures, 1);
        EXPECT_EQ(post.error.code, NSURLErrorTimedOut);
        // The small margin allows for rounding in the floating-point clock.
        EXPECT_LE(elapsed() - start, 4.0 + 1e-6) << "at the request's time-out";
        EXPECT_TRUE(waitFor([&] { return server.closedByClient(); }, 3)) << "the connection let go at once";
        EXPECT_EQ(hudText(), NSLocalizedString("network_error_again", ""));
        loop->advance(1);
        EXPECT_EQ(post.answered(), 1) << "answered once";
    }
}

TEST_F(RequestRoadTest, TheDeviceClientKeepsQuietForTheQrCodeAndThePanTiltPaths) {
    signIn();
    service.setResponder([](const NimbravaTest::ReceivedRequest&) {
        ScriptedReply reply;
        reply.status = 500;
        return reply;
    });
    // All six paths get a plain 500, a status for which the device client otherwise shows the
    // network text, so the silence must come from the path.
    for (std::string path : {"/v1/udms/device/share/create_qrcode", "/v1/udms/ptz/get_control_token",
                             "/v1/udms/ptz/release_control_token", "/v1/udms/send_ptz_cmd",
                             "/v1/udms/ptz/control_move_start", "/v1/udms/ptz/control_move_stop"}) {
        SCOPED_TRACE(path);
        SVProgressHUD::resetForTesting();
        Answers answers;
        SADeviceRequestManager::POST(path, NSDictionary{}, answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        EXPECT_EQ(answers.failures, 1);
        EXPECT_EQ(hudText(), "");
    }
}

TEST_F(RequestRoadTest, TheDevicePutNeedsTheMonitorToReportTheNetwork) {
    signIn();
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusNotReachable);
    SARequestManager::sharedManager()->startNetWorkMonitor();
    loop->runUntilIdle();
    // Sets the two sources against each other: were the PUT to look at the status alone, it would
    // be sent. It is refused at once, before the loop turns.
    SARequestManager::sharedManager()->setStatus(2);  // the status says yes, the monitor no
    Answers refused;
    SADeviceRequestManager::PUT("/v1/udms/device/name", NSDictionary{}, refused.success(), refused.fail());
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error.code, 404);
    EXPECT_EQ(hudText(), NSLocalizedString("network_error", ""));
    reachable();
    Answers sent;
    SADeviceRequestManager::PUT("/v1/udms/device/name", NSDictionary{{"name", "Door"}}, sent.success(), sent.fail());
    ASSERT_TRUE(waitFor([&] { return sent.answered() == 1; }));
    EXPECT_EQ(sent.successes, 1) << sent.error.description();
    // Counts both attempts, so 1 proves that the refused PUT never reached the service.
    EXPECT_EQ(service.count(), 1u);
}

TEST_F(RequestRoadTest, TheDevicePutCarriesTheSessionsTokenNotTheBuildersLastOne) {
    reachable();
    signIn("T1");
    Answers post;
    // Leaves T1 in the device client's request builder, the stale value that the later PUT must
    // not pick up.
    SADeviceRequestManager::POST("/v1/udms/device/list", NSDictionary{}, post.success(), post.fail());
    ASSERT_TRUE(waitFor([&] { return post.answered() == 1; }));
    signIn("T2");
    Answers renewed;
    SADeviceRequestManager::PUT("/v1/udms/device/name", NSDictionary{{"name", "A"}}, renewed.success(), renewed.fail());
    ASSERT_TRUE(waitFor([&] { return renewed.answered() == 1; }));
    // With the session gone the PUT is still sent and answered, but its header has to be empty and
    // not fall back to T1 or T2.
    SAUserInfo::clearUserToken();
    Answers signedOut;
    SADeviceRequestManager::PUT("/v1/udms/device/name", NSDictionary{{"name", "B"}}, signedOut.success(),
                                signedOut.fail());
    ASSERT_TRUE(waitFor([&] { return signedOut.answered() == 1; }));
    auto puts = service.receivedFor("/v1/udms/device/name");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].authorization, "Bearer T2");
    EXPECT_EQ(puts[1].authorization, "");
}

TEST_F(RequestRoadTest, TheMonitorStoresEachChangeAndPostsIt) {
    int posted = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        "SANotificationNetworkWWAN", nullptr, nullptr, [&](const NSNotification&) { ++posted; });
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWWAN);
    SARequestManager::sharedManager()->startNetWorkMonitor();
    loop->runUntilIdle();
    EXPECT_EQ(SARequestManager::sharedManager()->status(), 1);
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusNotReachable);
    loop->runUntilIdle();
    EXPECT_EQ(SARequestManager::sharedManager()->status(), 0);
    // At least one post for each of the two changes; further posts are allowed, so the test does
    // not depend on how often the monitor repeats itself.
    EXPECT_GE(posted, 2);
    // The observer counts into a local variable by reference, so it has to go before the test
    // returns. The monitor is shared as well and would otherwise keep running into the next test.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    AFNetworkReachabilityManager::sharedManager()->stopMonitoring();
}

TEST_F(RequestRoadTest, OrdinaryPostGoesStraightThroughWithoutChecks) {
    // Status 0 makes the ordinary requests fail at once, as the offline test shows, so being
    // answered by the service proves that the check is skipped.
    SARequestManager::sharedManager()->setStatus(0);  // no network check
    service.setResponder([](const NimbravaTest::ReceivedRequest&) { return ScriptedReply::code(2206); });
    Answers answers;
    // The parameters come before the path here, the other way round from POST.
    SADeviceRequestManager::ordinaryPost(NSDictionary{{"a", 1}}, "/v1/ad/list", answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
    EXPECT_EQ(answers.successes, 1);  // no code reading: 2206 handed on, nobody signed out
    EXPECT_EQ(answers.reply["code"].integerValue(), 2206);
    EXPECT_EQ(service.receivedFor("/v1/ad/list").size(), 1u);
}

}  // namespace
