/*
 * Checks how reachability is worked out from route tables and how managers report it. The rule is
 * tested as a plain function of a domain, the interfaces that are up and the text of the IPv4 and
 * IPv6 tables. The other tests use managers: a started one posts its reading to the main queue, so
 * nothing is heard until the loop runs. A status set for testing is shared by the managers and
 * hides the machine's own state until it is set to nullopt, so the fixture clears it after each
 * test.
 */
#include <gtest/gtest.h>

#include "Network/AFNetworkReachabilityManager.h"
#include "support/RunLoopTest.h"

namespace {

// Same layout as Linux's /proc/net/route: a heading, then one tab-separated line for each route.
// Keeping the heading apart lets a table have no route or several under it.
const std::string ipv4Heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one line in the heading's column order. Destination, flags and mask are hexadecimal text,
// while the metric is decimal.
std::string ipv4Route(const std::string& interface, const std::string& destination, const std::string& flags,
                      int metric, const std::string& mask) {
    return interface + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t" + std::to_string(metric) + "\t" + mask +
           "\t0\t0\t0\n";
}

std::string ipv6Default(const std::string& interface, const std::string& flags, const std::string& metric = "00000400") {
    // As in Linux's /proc/net/ipv6_route, there is no heading and the interface comes last. A zero
    // destination with prefix length 00 makes it a default route. The metric is hexadecimal here,
    // unlike the IPv4 one.
    return std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 fd000000000000000000000000000001 " + metric +
           " 00000003 00000000 " + flags + "     " + interface + "\n";
}

// A route counts when its destination and mask are zero, its up flag is set and its interface is
// among those that are up. Flags 0003 include the up bit, 0002 do not. Among several routes the
// lowest metric decides: wlan0 with 100 beats ppp0 with 600 although ppp0 comes first. The
// interface name then tells mobile from the rest, as with wwan0 and rmnet_data0.
TEST(AFNetworkReachabilityRule, ADefaultRouteOverAnInterfaceThatIsUp) {
    struct Case {
        std::string name, domain;
        std::vector<std::string> up;
        std::string ipv4, ipv6;
        AFNetworkReachabilityStatus status;
    };
    const std::string wired = ipv4Heading + ipv4Route("eth0", "00000000", "0003", 0, "00000000");
    // The reject route has the up bit set and still must not count; its interface, lo, is not
    // listed as up either. Malformed text has to be read as no route. Loopback hosts are reachable
    // even with no interface listed, and their name is matched in upper case too.
    const std::vector<Case> cases{
        {"wired default route", "", {"eth0"}, wired, "", AFNetworkReachabilityStatusReachableViaWiFi},
        {"route over an interface that is down", "", {}, wired, "", AFNetworkReachabilityStatusNotReachable},
        {"only a local network route", "", {"eth0"}, ipv4Heading + ipv4Route("eth0", "000200C0", "0001", 0, "00FFFFFF"),
         "", AFNetworkReachabilityStatusNotReachable},
        {"a default route that is not up", "", {"eth0"}, ipv4Heading + ipv4Route("eth0", "00000000", "0002", 0, "00000000"),
         "", AFNetworkReachabilityStatusNotReachable},
        {"mobile default route", "", {"wwan0", "eth0"}, ipv4Heading + ipv4Route("wwan0", "00000000", "0003", 0, "00000000"),
         "", AFNetworkReachabilityStatusReachableViaWWAN},
        {"the lower metric wins", "", {"ppp0", "wlan0"},
         ipv4Heading + ipv4Route("ppp0", "00000000", "0003", 600, "00000000") +
             ipv4Route("wlan0", "00000000", "0003", 100, "00000000"),
         "", AFNetworkReachabilityStatusReachableViaWiFi},
        {"an IPv6 default route", "", {"rmnet_data0"}, ipv4Heading, ipv6Default("rmnet_data0", "00000003"),
         AFNetworkReachabilityStatusReachableViaWWAN},
        {"an IPv6 reject route over loopback", "", {"eth0"}, ipv4Heading, ipv6Default("lo", "00200201"),
         AFNetworkReachabilityStatusNotReachable},
        {"malformed tables", "", {"eth0"}, "garbage\n\t\t\nlo 00000000 zz", "00 11\n" + std::string(500, 'f'),
         AFNetworkReachabilityStatusNotReachable},
        {"loopback by name", "LOCALHOST", {}, "", "", AFNetworkReachabilityStatusReachableViaWiFi},
        {"loopback by address", "127.3.2.1", {}, "", "", AFNetworkReachabilityStatusReachableViaWiFi},
        {"IPv6 loopback", "::1", {}, "", "", AFNetworkReachabilityStatusReachableViaWiFi},
        {"another host with no route", "cloud.example", {}, "", "", AFNetworkReachabilityStatusNotReachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AFNetworkReachabilityManager::statusForState(c.domain, c.up, c.ipv4, c.ipv6), c.status);
    }
}

class AFNetworkReachabilityManagerTest : public NimbravaTest::RunLoopTest {
protected:
    void TearDown() override {
        // The test status is static and would carry over into the next test of the same process if
        // it were left set.
        AFNetworkReachabilityManager::setStatusForTesting(std::nullopt);
        RunLoopTest::TearDown();
    }
};

TEST_F(AFNetworkReachabilityManagerTest, TheMachinesOwnStateIsAValidStatus) {
    const auto status = AFNetworkReachabilityManager::currentStatusForDomain("");
    // The machine running the test may be online or not, so any status in this range will do;
    // loopback is the one with a known answer.
    EXPECT_GE(status, AFNetworkReachabilityStatusNotReachable);
    EXPECT_LE(status, AFNetworkReachabilityStatusReachableViaWiFi);
    EXPECT_EQ(AFNetworkReachabilityManager::currentStatusForDomain("127.0.0.1"),
              AFNetworkReachabilityStatusReachableViaWiFi);

    auto manager = AFNetworkReachabilityManager::managerForDomain("localhost");
    std::vector<AFNetworkReachabilityStatus> heard;
    manager->setReachabilityStatusChangeBlock([&](AFNetworkReachabilityStatus s) { heard.push_back(s); });
    // Without a test status, a manager knows nothing until it is started.
    EXPECT_EQ(manager->networkReachabilityStatus(), AFNetworkReachabilityStatusUnknown);
    manager->startMonitoring();
    EXPECT_TRUE(heard.empty());  // told on the main queue
    loop->runUntilIdle();
    EXPECT_EQ(heard, std::vector<AFNetworkReachabilityStatus>{AFNetworkReachabilityStatusReachableViaWiFi});
    EXPECT_TRUE(manager->isReachable());
    EXPECT_TRUE(manager->isReachableViaWiFi());
    manager->stopMonitoring();
    manager->startMonitoring();  // a new start tells the state again
    loop->runUntilIdle();
    // The status is the same as before the stop, so a restart must not be silenced as no change.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AFNetworkReachabilityManagerTest, TheTestStateReachesEveryManagerAndChangesAreHeardOnce) {
    auto monitoring = AFNetworkReachabilityManager::managerForDomain("cloud.example");
    auto idle = AFNetworkReachabilityManager::managerForDomain("other.example");
    std::vector<AFNetworkReachabilityStatus> heard;
    monitoring->setReachabilityStatusChangeBlock([&](AFNetworkReachabilityStatus s) { heard.push_back(s); });
    // Set before monitoring starts, so the first reading is already the test status and the
    // machine's own state is not heard.
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusNotReachable);
    monitoring->startMonitoring();
    loop->runUntilIdle();
    // This manager was never started, yet it reports the test status instead of Unknown.
    EXPECT_EQ(idle->networkReachabilityStatus(), AFNetworkReachabilityStatusNotReachable);
    EXPECT_FALSE(monitoring->isReachable());

    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWWAN);
    // The loop has not run since the change, so just the first reading has been heard.
    EXPECT_EQ(heard.size(), 1u);
    loop->runUntilIdle();
    // Setting the same status again must add nothing: the list stays at two entries.
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWWAN);
    loop->runUntilIdle();
    EXPECT_EQ(heard, (std::vector<AFNetworkReachabilityStatus>{AFNetworkReachabilityStatusNotReachable,
                                                                AFNetworkReachabilityStatusReachableViaWWAN}));
    EXPECT_TRUE(monitoring->isReachableViaWWAN());
    EXPECT_EQ(AFNetworkReachabilityManager::sharedManager()->networkReachabilityStatus(),
              AFNetworkReachabilityStatusReachableViaWWAN);
    // A manager created after the status was set sees it too.
    EXPECT_EQ(AFNetworkReachabilityManager::managerForDomain("new.example")->networkReachabilityStatus(),
              AFNetworkReachabilityStatusReachableViaWWAN);

    // Stopped: nothing more is heard.
    monitoring->stopMonitoring();
    // This change would be a third entry if the stopped manager were still listening.
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
    loop->runUntilIdle();
    EXPECT_EQ(heard.size(), 2u);

    // Back to the machine's state, which the monitoring managers read again.
    monitoring->startMonitoring();
    loop->runUntilIdle();
    AFNetworkReachabilityManager::setStatusForTesting(std::nullopt);
    loop->runUntilIdle();
    // The machine's state is not known in advance, so the manager is compared with a fresh reading
    // for the same domain.
    EXPECT_EQ(monitoring->networkReachabilityStatus(), AFNetworkReachabilityManager::currentStatusForDomain("cloud.example"));
}

TEST_F(AFNetworkReachabilityManagerTest, AManagerGoneWhileMonitoringStopsItsWatcher) {
    std::vector<AFNetworkReachabilityStatus> heard;
    for (int i = 0; i < 20; ++i) {
        // The manager is destroyed at the end of each pass, before the loop has run, so its first
        // reading can outlive it. The block must then not be called, although heard itself is
        // still there to be written.
        auto manager = AFNetworkReachabilityManager::managerForDomain("cloud.example");
        manager->setReachabilityStatusChangeBlock([&](AFNetworkReachabilityStatus s) { heard.push_back(s); });
        manager->startMonitoring();
    }
    // Their first readings were posted; nobody is left to hear them.
    loop->runUntilIdle();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
