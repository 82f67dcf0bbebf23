/*
 * Drives the captive-network store and the replaceable interface list through their public calls
 * and checks what comes back. Both keep process-wide state, so a test that sets something has to
 * undo it before the next one runs. The interface tests turn the returned linked list into plain
 * strings with describe() before comparing, and release it afterwards.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "SystemConfiguration/CaptiveNetwork.h"
#include "SystemConfiguration/InterfaceAddresses.h"

namespace {

TEST(CaptiveNetwork, NothingIsReportedUntilSetAndResetForgetsIt) {
    CNResetForTesting();
    EXPECT_EQ(CNCopySupportedInterfaces(), std::nullopt);
    EXPECT_EQ(CNCopyCurrentNetworkInfo("en0"), std::nullopt);

    CNSetSupportedInterfaces(NSArray{"en0"});
    // Both the interface list and the per-interface info have to be set, as they are separate
    // stores with separate getters.
    CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, "Home"}, {kCNNetworkInfoKeyBSSID, "0:1:2:3:4:5"}});
    ASSERT_TRUE(CNCopySupportedInterfaces());
    EXPECT_EQ(CNCopySupportedInterfaces()->size(), 1u);
    auto info = CNCopyCurrentNetworkInfo("en0");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at(kCNNetworkInfoKeySSID).stringValue(), "Home");
    EXPECT_EQ(CNCopyCurrentNetworkInfo("en1"), std::nullopt);

    CNSetCurrentNetworkInfo("en0", std::nullopt);  // left the network
    EXPECT_EQ(CNCopyCurrentNetworkInfo("en0"), std::nullopt);
    CNResetForTesting();
    EXPECT_EQ(CNCopySupportedInterfaces(), std::nullopt);
}

// Gives one "name address" line per entry, in list order. An entry whose address is null or of
// another family keeps an empty text, so its line ends in the space.
std::vector<std::string> describe(ifaddrs* list) {
    std::vector<std::string> lines;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        std::string line = entry->ifa_name ? entry->ifa_name : "?";
        // Zero-filled because inet_ntop may not run or may fail. INET6_ADDRSTRLEN has room for the
        // longer of the two families.
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        else if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr, text, sizeof text);
        lines.push_back(line + " " + text);
    }
    return lines;
}

TEST(InterfaceAddresses, AReplacementListIsAnsweredInOrderAndFreed) {
    // The fourth entry's text cannot be parsed. It still takes its place in the list, but without
    // a printable address, hence the expected "en0 ".
    NimbravaSetInterfaceAddresses(std::vector<NimbravaInterfaceAddress>{
        {"lo0", AF_INET, "127.0.0.1"}, {"en0", AF_INET6, "fe80::1"}, {"en0", AF_INET, "192.168.1.4"},
        {"en0", AF_INET, "not an address"}});
    ifaddrs* list = nullptr;
    ASSERT_EQ(NimbravaGetifaddrs(&list), 0);
    EXPECT_EQ(describe(list),
              (std::vector<std::string>{"lo0 127.0.0.1", "en0 fe80::1", "en0 192.168.1.4", "en0 "}));
    NimbravaFreeifaddrs(list);

    // An empty vector is a replacement with no entries, unlike nullopt below. The call has to
    // overwrite list, which still holds the freed pointer.
    NimbravaSetInterfaceAddresses(std::vector<NimbravaInterfaceAddress>{});
    ASSERT_EQ(NimbravaGetifaddrs(&list), 0);
    EXPECT_EQ(list, nullptr);
    // Back to the host's own list, which the next test reads.
    NimbravaSetInterfaceAddresses(std::nullopt);
}

TEST(InterfaceAddresses, TheHostListHasItsLoopbackAndFreesThroughTheSameCall) {
    ifaddrs* list = nullptr;
    ASSERT_EQ(NimbravaGetifaddrs(&list), 0);
    auto lines = describe(list);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "lo 127.0.0.1"), lines.end());
    NimbravaFreeifaddrs(list);
    EXPECT_EQ(NimbravaGetifaddrs(nullptr), -1);
}

}  // namespace
