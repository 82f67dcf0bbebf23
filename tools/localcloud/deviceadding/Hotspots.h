#pragma once
// The cameras' own hotspots. A camera in set-up mode (a world device on no network and offline at the service)
// offers the hotspot "ZUD-A-" + its serial; so does a device of the store that holds the hotspot address
// 10.10.0.1 (how a test lists one for the hotspot pages). A phone on such a network reaches at 10.10.0.1
// (port 18320) and by discovery only the camera answering on that network, nothing on any other:
//  - a world device a test placed on that very network (its "wifi" is the hotspot's name): a rogue camera
//    under a look-alike name, which answers in place of the camera the name promises;
//  - else the camera of the name's serial, while it offers its hotspot.
// The phone names its network in each discovery, in the stream hello and in the relay address (QZSPlayerSDK).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"

namespace LocalCloud {

class Store;
class WorldDevices;

inline constexpr const char* kHotspotPrefix = "ZUD-A-";
inline constexpr const char* kHotspotAddress = "10.10.0.1";

struct HotspotCamera {
    DeviceRow row;        // as the commands read it; a world device's with user "admin"
    bool inStore = false; // a device of the store (its login and commands are the store's)
};

// The camera answering at the hotspot address on the phone's network; nothing off a hotspot.
std::optional<HotspotCamera> hotspotCamera(Store& store, WorldDevices& world, const std::string& network);
// Whether the world device offers its hotspot.
bool offersHotspot(WorldDevices& world, const std::string& serial);
// What a camera over its hotspot lists: the world's networks in reach, then the hotspots of the cameras in set-up
// mode (its own among them), each {"name", "quality", "iestat"}.
nlohmann::json hotspotNetworksInReach(Store& store);
// The login of a world device over its hotspot: "admin" with its password, or the empty one while it has none.
bool hotspotLoginMatches(WorldDevices& world, const std::string& serial, const std::string& user,
                         const std::string& password);

}  // namespace LocalCloud
