/*
 * Keeps settable answers to the Wi-Fi queries in one shared record: the CNSet functions write it,
 * the CNCopy functions return copies, and a lock on the record's mutex covers each access.
 */
#include "SystemConfiguration/CaptiveNetwork.h"

#include <map>
#include <mutex>

namespace {

struct WifiFacts {
    std::mutex mutex;
    std::optional<NSArray> interfaces;
    std::map<std::string, NSDictionary> networks;
};

WifiFacts& facts() {
    static WifiFacts shared;
    return shared;
}

}  // namespace

std::optional<NSArray> CNCopySupportedInterfaces() {
    std::lock_guard lock(facts().mutex);
    return facts().interfaces;
}

std::optional<NSDictionary> CNCopyCurrentNetworkInfo(const std::string& interfaceName) {
    std::lock_guard lock(facts().mutex);
    auto it = facts().networks.find(interfaceName);
    if (it == facts().networks.end()) return std::nullopt;
    return it->second;
}

void CNSetSupportedInterfaces(std::optional<NSArray> interfaces) {
    std::lock_guard lock(facts().mutex);
    facts().interfaces = std::move(interfaces);
}

// Info without a value takes the interface's entry out, so that a later query finds none; an empty
// dictionary would still count as a network.
void CNSetCurrentNetworkInfo(const std::string& interfaceName, std::optional<NSDictionary> info) {
    std::lock_guard lock(facts().mutex);
    if (info)
        facts().networks[interfaceName] = std::move(*info);
    else
        facts().networks.erase(interfaceName);
}

void CNResetForTesting() {
    std::lock_guard lock(facts().mutex);
    facts().interfaces.reset();
    facts().networks.clear();
}
