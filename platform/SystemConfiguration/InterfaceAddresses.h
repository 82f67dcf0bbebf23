#pragma once
// The phone's list of interface addresses, in the shape of getifaddrs(3).
//
// It is the host's own list (the real getifaddrs), with the names a phone gives: the host's first
// wireless interface (one that /sys/class/net/<name>/wireless marks) is "en0", the phone's Wi-Fi,
// unless the host already has an "en0". Tests may replace the whole list. Free every list with
// NimbravaFreeifaddrs. Thread-safe.

#include <optional>
#include <string>
#include <vector>

struct ifaddrs;

// 0 and *list on success; -1 (errno set) on failure, as getifaddrs.
int NimbravaGetifaddrs(struct ifaddrs** list);
void NimbravaFreeifaddrs(struct ifaddrs* list);

// One entry of a replacement list: an interface name, AF_INET or AF_INET6, and the address as text.
struct NimbravaInterfaceAddress {
    std::string name;
    int family = 0;
    std::string address;
};
// Tests: answer these entries instead of the host's (nothing: back to the host's list).
void NimbravaSetInterfaceAddresses(std::optional<std::vector<NimbravaInterfaceAddress>> addresses);
