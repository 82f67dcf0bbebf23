// Connections that say nothing: bare TCP that never starts TLS, a finished handshake with no request, a kept
// connection between requests. They wait in the service's poller, not on its workers; those that have not begun
// a request are closed at their deadline and capped for all clients together, the heaviest client losing its own.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "tools/localcloud/TLSClient.h"

using namespace NimbravaTest;

namespace {

// A TCP connection from a loopback address that never sends a byte.
class BareConnection {
public:
    BareConnection(const LocalCloud& cloud, const std::string& source) : _socket(connectFrom(cloud, source)) {}
    ~BareConnection() {
        if (_socket >= 0) ::close(_socket);
    }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    bool connected() const { return _socket >= 0; }
    // Whether the service has closed it (it never sends anything else).
    bool closed() const {
        pollfd poller{_socket, POLLIN, 0};
        if (::poll(&poller, 1, 0) <= 0) return false;
        char byte;
        return ::recv(_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

private:
    int _socket = -1;
};

size_t stillOpen(const std::vector<std::unique_ptr<BareConnection>>& connections) {
    return size_t(std::count_if(connections.begin(), connections.end(), [](const auto& held) { return !held->closed(); }));
}

// Bounded: about ten seconds of looking at most.
template <typename Condition>
bool within10s(Condition condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

class LocalCloudSilentConnectionTest : public testing::Test {
protected:
    void setSilentLimits(int limit, int silenceMs) {
        const CloudReply set = client.call("POST", "/__control/silent_connections", {{"limit", limit}, {"silenceMs", silenceMs}});
        ASSERT_EQ(set.code(), 1000) << set.body;
    }
    // `count` bare connections from each address, held once the service has taken them all.
    std::vector<std::unique_ptr<BareConnection>> openBare(const std::vector<std::string>& sources, int count) {
        std::vector<std::unique_ptr<BareConnection>> held;
        const int before = cloud.connectionsOpened();
        for (const auto& source : sources)
            for (int i = 0; i < count; ++i) {
                held.push_back(std::make_unique<BareConnection>(cloud, source));
                EXPECT_TRUE(held.back()->connected()) << source << " " << i;
            }
        EXPECT_TRUE(within10s([&] { return cloud.connectionsOpened() - before >= int(held.size()); }));
        return held;
    }

    NimbravaTest::LocalCloud cloud;
    CloudClient client{cloud};
};

// The review's flood: three addresses of 128 bare connections each, more than there are workers. A proper
// client is served while they are still open, and the service keeps no more of them than its cap.
TEST_F(LocalCloudSilentConnectionTest, BareConnectionsPastTheWorkersLeaveAProperClientServed) {
    setSilentLimits(256, 60'000);  // none idles out during the test: whatever closes, the cap closed
    const auto bare = openBare({"127.0.0.2", "127.0.0.3", "127.0.0.4"}, 128);
    CloudClient proper(cloud, "127.0.0.5");
    for (int i = 0; i < 10; ++i) {
        const CloudReply answer = proper.call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}});
        EXPECT_EQ(answer.code(), 1000) << i << ": " << answer.body;
    }
    EXPECT_TRUE(within10s([&] { return stillOpen(bare) <= 256; })) << stillOpen(bare) << " kept";
    EXPECT_GE(stillOpen(bare), 200u) << "the client was served while the silent connections were held";
}

// Past the cap the client holding the most silent connections loses them, not another client.
TEST_F(LocalCloudSilentConnectionTest, PastTheCapTheHeaviestClientLosesItsOwn) {
    setSilentLimits(8, 60'000);
    const auto flood = openBare({"127.0.0.2"}, 20);
    const auto other = openBare({"127.0.0.3"}, 1);
    EXPECT_TRUE(within10s([&] { return stillOpen(flood) <= 7; })) << stillOpen(flood) << " kept";
    EXPECT_FALSE(other.front()->closed());

    TLSClient proper(cloud, "127.0.0.4");
    ASSERT_TRUE(proper.connected());
    ASSERT_TRUE(proper.send("POST /v1/ums/get_adList HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                            "Content-Length: 2\r\nConnection: close\r\n\r\n{}"));
    EXPECT_EQ(proper.read(std::chrono::seconds(10)).substr(0, 12), "HTTP/1.1 200");
    EXPECT_FALSE(other.front()->closed());
}

// Until its first request begins a connection has its silence deadline, with or without a TLS session; once it
// has been answered it is kept alive between requests for the keep-alive time instead.
TEST_F(LocalCloudSilentConnectionTest, ASilentConnectionIsClosedAtItsDeadlineAndAnAnsweredOneIsKept) {
    setSilentLimits(256, 2'000);
    TLSClient answered(cloud, "127.0.0.3");
    ASSERT_TRUE(answered.connected());
    ASSERT_TRUE(answered.send("POST /v1/ums/get_adList HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                              "Content-Length: 2\r\n\r\n{}"));
    BareConnection bare(cloud, "127.0.0.2");
    ASSERT_TRUE(bare.connected());
    TLSClient handshaken(cloud, "127.0.0.2");
    ASSERT_TRUE(handshaken.connected());
    EXPECT_EQ(answered.read(std::chrono::milliseconds(500)).substr(0, 12), "HTTP/1.1 200");

    EXPECT_TRUE(within10s([&] { return bare.closed(); })) << "bare TCP";
    EXPECT_TRUE(handshaken.closes(std::chrono::seconds(10))) << "a TLS session without a request";
    EXPECT_FALSE(answered.closes(std::chrono::milliseconds(0))) << "kept alive: 15 s from its answer";
    ASSERT_TRUE(answered.send("POST /v1/ums/get_adList HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                              "Content-Length: 2\r\nConnection: close\r\n\r\n{}"));
    EXPECT_EQ(answered.read(std::chrono::seconds(10)).substr(0, 12), "HTTP/1.1 200");
}

// Kept connections idle between requests: more of them than there are workers, and a new client is still
// served, each of them then asking again over its own connection.
TEST_F(LocalCloudSilentConnectionTest, KeptConnectionsPastTheWorkersHoldNoWorker) {
    std::vector<std::unique_ptr<CloudClient>> kept;
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 100; ++i) {
            kept.push_back(std::make_unique<CloudClient>(cloud, source));
            ASSERT_EQ(kept.back()->call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}}).code(), 1000) << source << " " << i;
        }
    const int before = cloud.connectionsOpened();
    CloudClient other(cloud, "127.0.0.5");
    EXPECT_EQ(other.call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}}).code(), 1000);
    for (auto& idle : kept) ASSERT_EQ(idle->call("POST", "/v1/ums/get_adList", {{"appType", "IOS"}}).code(), 1000);
    EXPECT_EQ(cloud.connectionsOpened() - before, 1) << "every kept connection was still there";
}

}  // namespace
