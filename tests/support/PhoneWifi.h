#pragma once
// The phone's Wi-Fi network as one fact for tests: the name the application reads (SystemConfiguration's SSID of
// "en0") is the network the player SDK names to the simulated devices, so setting it moves both. Empty: on no
// Wi-Fi. For tests that link SystemConfiguration (the application does).

#include <string>

#include "SystemConfiguration/CaptiveNetwork.h"

namespace NimbravaTest {

inline void setPhoneWifi(const std::string& name) {
    if (name.empty()) {
        CNResetForTesting();
        return;
    }
    CNSetSupportedInterfaces(NSArray{"en0"});
    CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, name}});
}

}  // namespace NimbravaTest
