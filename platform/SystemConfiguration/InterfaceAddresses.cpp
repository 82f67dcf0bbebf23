/*
 * Answers address-list requests either from the host's getifaddrs or from a replacement that tests
 * set. A host list has its first wireless interface renamed; a replacement list is built afresh
 * for each request and kept in handedOut until it is freed. Freeing tells the two kinds apart by
 * looking up the list's first entry there. One mutex covers the replacement and the lists handed
 * out.
 */
#include "SystemConfiguration/InterfaceAddresses.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <netinet/in.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

// One entry of a replacement list with the storage its pointers point into.
struct OwnedEntry {
    ifaddrs entry{};
    sockaddr_storage address{};
    std::string name;
};

struct Replacement {
    std::mutex mutex;
    // No value means the host's list; an empty vector is an answer of its own, giving success with
    // a null list.
    std::optional<std::vector<NimbravaInterfaceAddress>> addresses;
    // Replacement lists handed out and not yet freed, by their first entry.
    std::map<ifaddrs*, std::unique_ptr<std::vector<OwnedEntry>>> handedOut;
};

Replacement& replacement() {
    static Replacement shared;
    return shared;
}

bool isWireless(const char* name) {
    struct stat info {};
    return name && ::stat((std::string("/sys/class/net/") + name + "/wireless").c_str(), &info) == 0;
}

void renameWifiInterface(ifaddrs* list) {
    for (auto* entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_name && std::strcmp(entry->ifa_name, "en0") == 0) return;
    const char* wifi = nullptr;
    for (auto* entry = list; entry; entry = entry->ifa_next)
        if (isWireless(entry->ifa_name)) {
            wifi = entry->ifa_name;
            break;
        }
    if (!wifi) return;
    const std::string hostName = wifi;
    static char phoneName[] = "en0";
    // An interface can have several entries, one for each address, so every entry with that name
    // is renamed, not just the one found.
    for (auto* entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_name && hostName == entry->ifa_name) entry->ifa_name = phoneName;
}

std::unique_ptr<std::vector<OwnedEntry>> buildList(const std::vector<NimbravaInterfaceAddress>& addresses) {
    auto entries = std::make_unique<std::vector<OwnedEntry>>(addresses.size());  // never grows: pointers stay
    for (size_t i = 0; i < addresses.size(); ++i) {
        const auto& item = addresses[i];
        auto& owned = (*entries)[i];
        owned.name = item.name;
        owned.entry.ifa_name = owned.name.data();
        if (item.family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&owned.address);
            in->sin_family = AF_INET;
            // An address that does not parse leaves ifa_addr null; the entry stays in the list.
            if (inet_pton(AF_INET, item.address.c_str(), &in->sin_addr) == 1)
                owned.entry.ifa_addr = reinterpret_cast<sockaddr*>(in);
        } else if (item.family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&owned.address);
            in6->sin6_family = AF_INET6;
            if (inet_pton(AF_INET6, item.address.c_str(), &in6->sin6_addr) == 1)
                owned.entry.ifa_addr = reinterpret_cast<sockaddr*>(in6);
        }
        if (i > 0) (*entries)[i - 1].entry.ifa_next = &owned.entry;
    }
    return entries;
}

}  // namespace

int NimbravaGetifaddrs(struct ifaddrs** list) {
    if (!list) {
        errno = EINVAL;
        return -1;
    }
    {
        auto& shared = replacement();
        std::lock_guard lock(shared.mutex);
        if (shared.addresses) {
            auto entries = buildList(*shared.addresses);
            *list = entries->empty() ? nullptr : &entries->front().entry;
            // Moving the pointer leaves the vector where it is, so *list stays valid. An empty
            // list is null and needs no record, since freeing null does nothing.
            if (*list) shared.handedOut[*list] = std::move(entries);
            return 0;
        }
    }
    if (::getifaddrs(list) != 0) return -1;
    renameWifiInterface(*list);
    return 0;
}

void NimbravaFreeifaddrs(struct ifaddrs* list) {
    if (!list) return;
    {
        auto& shared = replacement();
        std::lock_guard lock(shared.mutex);
        // Goes by the pointer, not by the current setting: a replacement list is still released
        // here after the host's list is back in use.
        if (shared.handedOut.erase(list)) return;
    }
    ::freeifaddrs(list);
}

void NimbravaSetInterfaceAddresses(std::optional<std::vector<NimbravaInterfaceAddress>> addresses) {
    auto& shared = replacement();
    std::lock_guard lock(shared.mutex);
    shared.addresses = std::move(addresses);
}
