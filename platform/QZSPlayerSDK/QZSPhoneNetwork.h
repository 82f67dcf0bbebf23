#pragma once
// The Wi-Fi network the phone is joined to, as the SDK names it to the simulated world in place of reaching a
// network itself: in the LAN exchanges, in the hello to the hotspot address and in the relay address while the
// phone is on a camera's hotspot ("ZUD-A-" + serial). Internal to the SDK.

#include <string>

#include "SystemConfiguration/CaptiveNetwork.h"

namespace QZSPhoneNetwork {

inline constexpr const char* kHotspotPrefix = "ZUD-A-";

// Empty when the phone is on no network.
inline std::string joined() {
    const auto info = CNCopyCurrentNetworkInfo("en0");
    if (!info) return {};
    const auto found = info->find(kCNNetworkInfoKeySSID);
    return found != info->end() && found->second.isString() ? found->second.stringValue() : std::string();
}

inline bool onHotspot(const std::string& network) { return network.rfind(kHotspotPrefix, 0) == 0; }

// The name as a query value: unreserved characters as they are, every other byte as %XX.
inline std::string queryValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

}  // namespace QZSPhoneNetwork
