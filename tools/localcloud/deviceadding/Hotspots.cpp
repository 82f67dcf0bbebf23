/*
 * Decides which camera, if any, answers a phone joined to a camera's hotspot, and what that camera
 * lists and accepts as a login. World devices and store devices are both brought to a DeviceRow,
 * so callers handle one shape, with inStore telling whose login applies. Nothing is cached here:
 * each call asks the world or the store again.
 */
#include "Hotspots.h"

#include "Secrets.h"
#include "Store.h"
#include "WorldDevices.h"
#include "deviceservice/SettingsCommands.h"

namespace LocalCloud {

using json = nlohmann::json;

namespace {

DeviceRow rowOf(const WorldDevice& device) {
    DeviceRow row;
    row.serial = device.serial;
    row.name = device.name;
    row.deviceType = device.deviceType;
    // Over its hotspot every camera speaks the second generation's commands.
    row.accessProtocol = "ROROZEDA2";
    row.user = "admin";
    row.channels = device.channels;
    row.online = true;
    row.ip = kHotspotAddress;
    return row;
}

}  // namespace

bool offersHotspot(WorldDevices& world, const std::string& serial) {
    const auto device = world.find(serial);
    return device && device->wifi.empty() && device->state == "OFFLINE";
}

std::optional<HotspotCamera> hotspotCamera(Store& store, WorldDevices& world, const std::string& network) {
    // The bare prefix is refused too, since it leaves no serial to look up; "ZUD-A-X1" gives the
    // serial X1.
    if (network.rfind(kHotspotPrefix, 0) != 0 || network.size() == std::string(kHotspotPrefix).size()) return std::nullopt;
    // Whatever a test placed on this network answers there first, whatever its serial.
    for (const WorldDevice& placed : world.onNetwork(network))
        if (placed.ip == kHotspotAddress) return HotspotCamera{rowOf(placed), false};
    const std::string serial = network.substr(std::string(kHotspotPrefix).size());
    DeviceServiceStore tables(store);
    // A store device is matched before a world device in set-up mode, so it wins when both carry
    // the serial.
    if (const auto stored = tables.device(serial); stored && stored->ip == kHotspotAddress)
        return HotspotCamera{*stored, true};
    if (offersHotspot(world, serial)) return HotspotCamera{rowOf(*world.find(serial)), false};
    return std::nullopt;
}

json hotspotNetworksInReach(Store& store) {
    json list = json::array();
    // Each entry is a copy, so removing its password leaves the source list as it was.
    for (json network : SettingsCommands::networksInReach()) {
        network.erase("passwd");
        list.push_back(std::move(network));
    }
    // The condition repeats offersHotspot in SQL. The two must change together, or the list would
    // name hotspots that do not answer.
    for (const auto& row : store.query("SELECT serial FROM world_devices WHERE wifi = '' AND state = 'OFFLINE' "
                                       "ORDER BY serial LIMIT 16",
                                       {}))
        list.push_back({{"name", kHotspotPrefix + Store::text(row, 0)}, {"quality", 90}, {"iestat", "NONE"}});
    return list;
}

bool hotspotLoginMatches(WorldDevices& world, const std::string& serial, const std::string& user,
                         const std::string& password) {
    const std::string hash = world.passwordHash(serial);
    if (hash.empty()) return user == "admin" && password.empty();
    const bool right = verifyPassword(password, hash);
    return right && user == "admin";
}

}  // namespace LocalCloud
