/*
 * Tests the reachability probe against a real TCP listener on loopback. The fixture points a probe
 * at the listener and appends the status to heard at each change notification. Tests move the
 * loop's time with advance(), then call settle() so the background check and its main-thread
 * answer are done before they look at the status, heard or the number of connections. The last
 * test calls canConnect() directly, with no probe.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "RealReachability/RealReachability.h"
#include "support/RunLoopTest.h"

namespace {

// A TCP listener on 127.0.0.1 that the test opens and closes; it counts the connections made to it.
class Listener {
public:
    Listener() {
        // Non-blocking, so accepted() can drain the queue and return instead of waiting for
        // another client.
        _fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        // The system completes connections into this backlog by itself, so a check succeeds before
        // accepted() is ever called.
        listen(_fd, 16);
    }
    ~Listener() { close(); }
    void close() {
        if (_fd >= 0) ::close(_fd);
        // Makes a second close harmless: a test may close the listener and the destructor then
        // closes it again.
        _fd = -1;
    }
    // Connections taken since the last call.
    int accepted() {
        int count = 0;
        // Ends when accept4 fails, which is how an empty queue shows; a closed listener gives 0.
        for (int client; _fd >= 0 && (client = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++count)
            ::close(client);
        return count;
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(_port); }

private:
    int _fd = -1;
    int _port = 0;
};

class RealReachabilityTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        probe = NSAlloc<RealReachability>();
        probe->setHostForPing(listener.host());
        // The tests' time steps are built on this interval of 10 seconds.
        probe->setCheckInterval(10);
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            kRealReachabilityChangedNotification, nullptr, nullptr, [this](const NSNotification& notification) {
                EXPECT_TRUE(NSThread::isMainThread());
                EXPECT_EQ(notification.object(), probe);
                heard.push_back(probe->currentReachabilityStatus());
            });
    }
    void TearDown() override {
        // Stopped first, because clearing the test status makes a running probe check again at
        // once. That status is static and would otherwise carry over into the next test.
        probe->stopNotifier();
        RealReachability::setStatusForTesting(std::nullopt);
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        RunLoopTest::TearDown();
    }
    // The probe's answer, once its check off the main thread is back.
    void settle() {
        // The order matters: the background check must finish before the loop can run the answer
        // it hands to the main thread.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
    }

    Listener listener;
    std::shared_ptr<RealReachability> probe;
    std::shared_ptr<NSObject> observer;
    std::vector<ReachabilityStatus> heard;
};

TEST_F(RealReachabilityTest, StatusFollowsTheListenerOnTheCheckInterval) {
    EXPECT_EQ(probe->currentReachabilityStatus(), RealStatusUnknown);
    probe->startNotifier();
    settle();
    EXPECT_EQ(listener.accepted(), 1);
    EXPECT_EQ(probe->currentReachabilityStatus(), RealStatusViaWiFi);
    EXPECT_EQ(heard, std::vector<ReachabilityStatus>{RealStatusViaWiFi});

    // The same answer again is no change.
    loop->advance(9.9);
    settle();
    EXPECT_EQ(listener.accepted(), 0);
    // 9.9 and 0.1 add up to the 10 second interval, so the second check falls due here and not
    // before.
    loop->advance(0.1);
    settle();
    EXPECT_EQ(listener.accepted(), 1);
    EXPECT_EQ(heard.size(), 1u);

    listener.close();
    loop->advance(10);
    settle();
    EXPECT_EQ(probe->currentReachabilityStatus(), RealStatusNotReachable);
    EXPECT_EQ(heard, (std::vector<ReachabilityStatus>{RealStatusViaWiFi, RealStatusNotReachable}));

    // Stopped: no more checks.
    probe->stopNotifier();
    loop->advance(30);
    settle();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(RealReachabilityTest, TheTestStatusReplacesTheChecks) {
    RealReachability::setStatusForTesting(RealStatusViaWWAN);
    probe->startNotifier();
    settle();
    EXPECT_EQ(listener.accepted(), 0);
    EXPECT_EQ(probe->currentReachabilityStatus(), RealStatusViaWWAN);
    RealReachability::setStatusForTesting(RealStatusNotReachable);
    // Read without settle(): a changed test status is announced before setStatusForTesting()
    // returns.
    EXPECT_EQ(heard, (std::vector<ReachabilityStatus>{RealStatusViaWWAN, RealStatusNotReachable}));
    // Back to real checks, at once.
    RealReachability::setStatusForTesting(std::nullopt);
    settle();
    EXPECT_EQ(listener.accepted(), 1);
    EXPECT_EQ(probe->currentReachabilityStatus(), RealStatusViaWiFi);
}

TEST_F(RealReachabilityTest, AProbeGoneBeforeItsAnswerLeavesNothing) {
    probe->startNotifier();
    // Drops the fixture's pointer while the check may still be under way. Settling and then
    // advancing 30 seconds, three intervals, gives a late answer or a leftover timer the chance to
    // show in heard.
    probe.reset();
    settle();
    loop->advance(30);
    EXPECT_TRUE(heard.empty());
    // TearDown() calls stopNotifier() through this pointer, so it must not stay null.
    probe = NSAlloc<RealReachability>();
}

TEST(RealReachabilityConnect, HostsAndPorts) {
    Listener listener;
    struct Case {
        std::string host;
        bool reachable;
    };
    const std::vector<Case> cases{
        {listener.host(), true},
        {"localhost:" + listener.host().substr(listener.host().find(':') + 1), true},
        {"127.0.0.1:1", false},
        {"", false},
        {"127.0.0.1:", false},
        {"[::1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(RealReachability::canConnect(c.host, 1), c.reachable);
    }
}

}  // namespace
