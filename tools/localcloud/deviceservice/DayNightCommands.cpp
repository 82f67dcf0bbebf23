/*
 * Answers the day/night read and write commands from one JSON setting per channel. A read lays the
 * kept members over the defaults, while a write checks the members it knows and merges them into
 * the kept object. Refusals of a bad parameter are thrown as Invalid before anything is stored, so
 * a refused write changes nothing.
 */
#include "DayNightCommands.h"

#include <algorithm>

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr const char* kDayNightRead = "image_get_dncut_param";
constexpr const char* kDayNightWrite = "image_set_dncut_param";
constexpr const char* kDayNightKey = "cmd:dncut";

// An absent member passes, since a write may name only some of them. The comparison is exact:
// "timer" is taken, "Timer" refused.
void dayNightOneOf(const json& param, const char* name, std::initializer_list<const char*> values) {
    const auto found = param.find(name);
    if (found == param.end()) return;
    if (found->is_string() &&
        std::any_of(values.begin(), values.end(), [&](const char* value) { return found->get<std::string>() == value; }))
        return;
    throw DayNightCommands::Invalid{std::string("\"") + name + "\" is not a mode of the device"};
}

// The type is tested first because get would throw the library's own error on a text. A fraction
// such as 5.0 is refused too.
void dayNightIntegerIn(const json& value, const std::string& name, long long low, long long high) {
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
        throw DayNightCommands::Invalid{"\"" + name + "\" must be a number from " + std::to_string(low) + " to " +
                                        std::to_string(high)};
}

// Hour and minute must come together: the write replaces the whole object, so {"hour": 7} alone
// would lose the kept minute.
void dayNightTimeOfDay(const json& param, const char* name) {
    const auto found = param.find(name);
    if (found == param.end()) return;
    if (!found->is_object() || !found->contains("hour") || !found->contains("minute"))
        throw DayNightCommands::Invalid{std::string("\"") + name + "\" must be {\"hour\", \"minute\"}"};
    dayNightIntegerIn((*found)["hour"], std::string(name) + ".hour", 0, 23);
    dayNightIntegerIn((*found)["minute"], std::string(name) + ".minute", 0, 59);
}

}  // namespace

bool DayNightCommands::handles(const std::string& method) { return method == kDayNightRead || method == kDayNightWrite; }

bool DayNightCommands::onlyReads(const std::string& method) { return method == kDayNightRead; }

json DayNightCommands::defaults() {
    return {{"daynightMode", "auto"},
            {"light", 5},
            {"LightMode", "AutoIR"},
            {"dayStart", {{"hour", 6}, {"minute", 0}}},
            {"dayEnd", {{"hour", 18}, {"minute", 0}}},
            {"bLightLinked", false}};
}

// Any method but the read is handled as the write, so callers ask handles() first.
json DayNightCommands::answer(const DeviceRow& device, int channel, const std::string& method, const json& param) {
    json state = defaults();
    const json kept = _tables.setting(device.serial, channel, kDayNightKey, json::object());
    if (kept.is_object())
        for (const auto& [member, item] : kept.items()) state[member] = item;
    if (method == kDayNightRead) {
        if (!param.is_null() && !param.is_object()) throw Invalid{"\"param\" must be an object"};
        return state;
    }
    if (!param.is_object()) throw Invalid{"\"param\" must be an object"};
    if (param.dump().size() > 4096) throw Invalid{"\"param\" is too large"};
    dayNightOneOf(param, "daynightMode", {"auto", "alwaysDay", "alwaysNight", "timer"});
    dayNightOneOf(param, "LightMode", {"AutoWhite", "AutoIR", "AlwaysClose", "SmartLight"});
    if (param.contains("light")) dayNightIntegerIn(param["light"], "light", 0, 10);
    dayNightTimeOfDay(param, "dayStart");
    dayNightTimeOfDay(param, "dayEnd");
    if (param.contains("bLightLinked") && !param["bLightLinked"].is_boolean())
        throw Invalid{"\"bLightLinked\" must be true or false"};
    // Starts from what was kept, not from the filled-in state, so defaults are not stored. With
    // {"light": 7} kept, a write of {"LightMode": "AutoWhite"} stores both members.
    json stored = kept.is_object() ? kept : json::object();
    for (const auto& [member, item] : param.items())
        if (member != "channelid") stored[member] = item;
    if (!_tables.setSetting(device.serial, channel, kDayNightKey, stored)) throw Invalid{"the setting could not be kept"};
    return json::object();
}

}  // namespace LocalCloud
