#pragma once
// What a second-generation device answers to the commands of its alarm page: motion detection, region intrusion
// and trip-wire, cover, face and e-bike detection, the audio output and the automatic tracking of the head.
// Each kind is one parameter object per channel. A read answers it whole; a change keeps exactly the object given
// ("md"'s content for motion detection, "audioAttr"'s for the audio output, else the command's "param" without
// "channelid"), since the page always sends back the whole object it read with its changes. A schedule ("task")
// with a slot the device cannot arm on (an hour outside 0-24, a minute outside 0-59, a "week" that is neither a
// weekday code nor "EveryDay") is refused and changes nothing.

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"

namespace LocalCloud {

class AlarmCommands {
public:
    struct Invalid {
        std::string message;
    };

    explicit AlarmCommands(DeviceServiceStore& tables) : _tables(tables) {}

    // Whether the device takes the method here (the alarm page's commands of a second-generation device).
    static bool handles(const DeviceRow& device, const std::string& method);
    // Whether the method only asks the device.
    static bool onlyReads(const std::string& method);
    // The "result" of the command for the channel of the device; throws Invalid for parameters it cannot take.
    nlohmann::json answer(const DeviceRow& device, int channel, const std::string& method, const nlohmann::json& param);

    // A "task" the device can arm on: throws Invalid otherwise.
    static void checkTask(const nlohmann::json& task);
    // What is wrong with the "WhiteLight" a detection set gives ({"bEnable" true or false, "Strength" 0, 50 or
    // 100}), empty when it is right or none is given. Every detection set of either protocol asks it.
    static std::string lightProblem(const nlohmann::json& given);

private:
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
