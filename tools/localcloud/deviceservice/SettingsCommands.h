#pragma once
// What a cloud camera answers to the commands of its settings page: storage (StorageCommands), motion detection
// and perimeter settings with their week schedules, the cover alarm, its network and the networks in reach of
// it, and the change to another router. The networks in reach are the simulated world's (below); a join with
// a network's right password is reported by the device from its scripted number of network queries on (the
// device setting "cmd:wifi_join" {"after": n}, 3 by default), a wrong one leaves it on its own network.
// A test scripts the network the device reports ("cmd:wifi" {"name", "quality"}) and the networks it lists
// ("cmd:wifi_list": the "apList" array, or the whole result object).
// The passwords given are compared and dropped: neither kept nor logged.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"

namespace LocalCloud {

class SettingsCommands {
public:
    struct Invalid {
        std::string message;
    };

    explicit SettingsCommands(DeviceServiceStore& tables) : _tables(tables) {}

    // Whether the method is one of these.
    static bool handles(const std::string& method);
    // The "result" of the command for the channel of the device; throws Invalid for parameters it cannot take.
    nlohmann::json answer(const DeviceRow& device, int channel, const std::string& method, const nlohmann::json& param);

    // The networks of the simulated world a camera reaches: {"name", "quality", "iestat", "passwd": ""}.
    static nlohmann::json networksInReach();
    // Whether the name is a network of the simulated world and the password its own (an open network: empty).
    static bool networkAccepts(const std::string& name, const std::string& password);

private:
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
