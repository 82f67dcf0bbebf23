#pragma once
// What a simulated second-generation device answers about its timed snapshot tasks, one list per channel:
//   "timing_snap_get" {"channelid"}: {"snap_task": [{"bEnable", "time_start": {"hour", "min", "sec"},
//       "time_end": {...}, "interval" (seconds)}]}, four tasks until a set changes them;
//   "timing_snap_set" {"channelid", "snap_task", and whatever else the last read gave}: the whole list, as many tasks
//       as the device keeps. A task that is not set (both times -1, or both 00:00) is kept as given; every other
//       needs times of the day, its start before its end, and an interval of 60 to 3600 s. A task's other members
//       are kept and read back.
// The list lives in the channel's "cmd:timing_snap".

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "SettingsCommands.h"

namespace LocalCloud {

class TimingSnapCommands {
public:
    using Invalid = SettingsCommands::Invalid;

    explicit TimingSnapCommands(DeviceServiceStore& tables) : _tables(tables) {}

    static bool handles(const std::string& method);
    static bool onlyReads(const std::string& method);
    // The "result" of the command for the channel; throws Invalid for parameters the device cannot take.
    nlohmann::json answer(const DeviceRow& device, int channel, const std::string& method, const nlohmann::json& param);

    // The tasks of a channel never set.
    static nlohmann::json defaultTasks();

private:
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
