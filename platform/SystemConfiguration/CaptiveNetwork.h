#pragma once
// The phone's Wi-Fi facts: the network interfaces that can report a Wi-Fi network, and the network
// each is joined to. The host has no phone Wi-Fi to ask, so both answers are settable and nothing is
// reported by default (no interfaces): a phone on no Wi-Fi. Thread-safe.

#include <optional>
#include <string>

#include "Foundation/PlistValue.h"

inline constexpr const char* kCNNetworkInfoKeySSID = "SSID";
inline constexpr const char* kCNNetworkInfoKeyBSSID = "BSSID";
inline constexpr const char* kCNNetworkInfoKeySSIDData = "SSIDDATA";

// The names of the interfaces ("en0"); nothing when the system reports none.
std::optional<NSArray> CNCopySupportedInterfaces();
// The interface's network: SSID (text), BSSID (text), SSIDDATA (data); nothing when the interface
// is joined to no network or its network may not be read.
std::optional<NSDictionary> CNCopyCurrentNetworkInfo(const std::string& interfaceName);

// Tests and the host: what the system answers.
void CNSetSupportedInterfaces(std::optional<NSArray> interfaces);
void CNSetCurrentNetworkInfo(const std::string& interfaceName, std::optional<NSDictionary> info);
// Back to no interfaces and no networks.
void CNResetForTesting();
