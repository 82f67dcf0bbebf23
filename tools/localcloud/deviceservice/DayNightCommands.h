#pragma once
// What a simulated device answers about its day/night switch and fill light, one state per channel, through the
// relay and "trans_cmd" alike:
//   "image_get_dncut_param" {"channelid"}: {"daynightMode" ("auto", "alwaysDay", "alwaysNight", "timer"),
//       "light" (the light-reaction level, 0-10), "LightMode" ("AutoWhite", "AutoIR", "AlwaysClose",
//       "SmartLight"), "dayStart" and "dayEnd" ({"hour", "minute"} integers), "bLightLinked" (the light follows
//       an alarm), and whatever else a set left with it};
//   "image_set_dncut_param": the members given are checked (a value outside those lists, a level or a time out of
//       range is refused, 32602) and kept over the rest; other members are kept and read back.
// The state lives in the channel's "cmd:dncut" (a test sets "bLightLinked" there).

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "SettingsCommands.h"

namespace LocalCloud {

class DayNightCommands {
public:
    using Invalid = SettingsCommands::Invalid;

    explicit DayNightCommands(DeviceServiceStore& tables) : _tables(tables) {}

    static bool handles(const std::string& method);
    static bool onlyReads(const std::string& method);
    // The "result" of the command for the channel; throws Invalid for parameters the device cannot take.
    nlohmann::json answer(const DeviceRow& device, int channel, const std::string& method, const nlohmann::json& param);

    // The state of a channel never set.
    static nlohmann::json defaults();

private:
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
