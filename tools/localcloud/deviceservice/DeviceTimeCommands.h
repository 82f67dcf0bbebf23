#pragma once
// What a simulated second-generation device answers about its clock:
//   "dev_gtime" ("" or {}): {"tminfo": {"year", "month", "day", "hour", "min", "sec"} (integers, the device's local
//       time), "tz" (its offset from UTC as it was set, e.g. "+8:00"), and whatever else a set left with it};
//   "dev_stime": "tminfo" (when given: six integers of a real moment, read in the zone the same command sets, else in
//       the kept one) and "tz" (when given: a sign, hours up to 14, ":" and minutes below 60) are checked, every
//       other member is kept and answered back by "dev_gtime";
//   "dev_ntp_get" ("" or {}): {"bEnableNtp", "ntpServer"}; "dev_ntp_set": "bEnableNtp" true or false, the rest kept;
//       turning network time on brings the clock back to the true time.
// The device runs on the service's wall clock plus an offset in seconds, a device setting ("cmd:clockOffset"), so
// a set time goes on running; the other members live in "cmd:time" and "cmd:ntp".

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "SettingsCommands.h"

namespace LocalCloud {

class DeviceTimeCommands {
public:
    using Invalid = SettingsCommands::Invalid;

    explicit DeviceTimeCommands(DeviceServiceStore& tables) : _tables(tables) {}

    static bool handles(const std::string& method);
    static bool onlyReads(const std::string& method);
    // The "result" of the command for the device; throws Invalid for parameters it cannot take.
    nlohmann::json answer(const DeviceRow& device, const std::string& method, const nlohmann::json& param);

    // Minutes east of UTC of a "tz" text; throws Invalid for one the device does not take.
    static int zoneMinutes(const std::string& tz);

private:
    nlohmann::json clock(const DeviceRow& device);
    nlohmann::json setClock(const DeviceRow& device, const nlohmann::json& param);

    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
