#pragma once
// What a simulated second-generation device answers about recording to its card:
//   "record_get" {"channelid"}: {"record_params": [one object for the asked channel: "channelid", "normal_record",
//       "disconnect_record", "time_record" (flags), "task" {"time": [the schedule's entries]}, "streamid" (0 main,
//       1 sub stream), "packettimelen" (minutes of a file), "packettimelen_list" (the lengths it offers)]};
//   "record_set" {"record_params": [objects, each naming its "channelid"]}: each named channel keeps its object's
//       members (checked: flags, a stream of 0 or 1, a length the device offers); members it does not know are kept.
// The kept members of a channel live in its setting "cmd:record" and override the defaults; a null member is one
// the device does not tell. A test may keep a list there instead: "record_params" is then that list as it is.

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "SettingsCommands.h"

namespace LocalCloud {

class RecordCommands {
public:
    using Invalid = SettingsCommands::Invalid;

    explicit RecordCommands(DeviceServiceStore& tables) : _tables(tables) {}

    static bool handles(const std::string& method);
    static bool onlyReads(const std::string& method) { return method == "record_get"; }
    // The "result" of the command; throws Invalid for parameters the device does not take.
    nlohmann::json answer(const DeviceRow& device, const std::string& method, const nlohmann::json& param);

private:
    nlohmann::json paramsOf(const DeviceRow& device, int channel);
    void keep(const DeviceRow& device, const nlohmann::json& element);

    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
