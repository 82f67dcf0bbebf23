#include "SettingsCommands.h"
#include "AlarmCommands.h"
#include "CloudAlarmCommands.h"
#include "RegionCommands.h"
#include "StorageCommands.h"

#include <cctype>
#include <map>
#include <set>

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr size_t kSettingsParamLimit = 16384;
constexpr long long kSettingsJoinAfterQueries = 3;
constexpr const char* kHomeNetwork = "Garden-Home";

struct Network {
    const char* name;
    const char* password;
    int quality;
    const char* iestat;
};

// The networks around the simulated cameras; the first is the one they are on at first.
constexpr Network kWorld[] = {
    {kHomeNetwork, "garden-home-24", 78, "WPA2"},
    {"Office-Net", "office-pass-9", 61, "WPA2"},
    {"Cafe-Guest", "", 34, "NONE"},
    {"Neighbour-2.4G", "neighbour-77", 18, "WPA/WPA2"},
};

const Network* networkNamed(const std::string& name) {
    for (const auto& network : kWorld)
        if (name == network.name) return &network;
    return nullptr;
}

json settingsObjectParam(const json& param) {
    if (param.is_null()) return json::object();
    if (!param.is_object()) throw SettingsCommands::Invalid{"\"param\" must be an object"};
    if (param.dump().size() > kSettingsParamLimit) throw SettingsCommands::Invalid{"\"param\" is too large"};
    return param;
}

std::string settingsTextMember(const json& param, const char* name, bool mayBeEmpty, size_t limit) {
    const auto found = param.find(name);
    if (found == param.end() || !found->is_string() || found->get<std::string>().size() > limit ||
        (!mayBeEmpty && found->get<std::string>().empty()))
        throw SettingsCommands::Invalid{std::string("\"") + name + "\" must be a text"};
    return found->get<std::string>();
}

// A week as the devices keep it: Sunday first, the given hours every day.
json week(int beginHour, int endHour) {
    json time = json::array();
    for (const char* day : {"Sun", "Mon", "Tues", "Wed", "Thur", "Fri", "Sat"})
        time.push_back({{"week", day}, {"begin_hour", beginHour}, {"begin_min", 0}, {"end_hour", endHour}, {"end_min", 0}});
    return time;
}

json light(bool on, int strength) { return {{"bEnable", on}, {"Strength", strength}, {"nDuration", 10}}; }

json motionDetection() {
    return {{"bEnable", true},
            {"bEnableSMD", false},
            {"bUseGrids", false},
            {"sensitivity", 3},
            // The whole picture, in the 22 x 18 grid the camera detects on, as its perimeter regions.
            {"maxRectW", 22},
            {"maxRectH", 18},
            {"maxRect", 4},
            {"rects", json::array({{{"x", 0}, {"y", 0}, {"w", 22}, {"h", 18}}})},
            {"task", {{"time", week(0, 23)}}},
            {"bAlarmSoundEnable", false},
            {"WhiteLight", light(false, 50)},
            {"AlarmLight", light(false, 0)},
            {"bOutClient", true}};
}

json perimeter() {
    return {{"bEnable", false},
            {"stRegion", json::array()},
            {"pTask", {{"time", week(20, 6)}}},
            {"nSen", 50},
            {"bAlarmSoundEnable", false},
            {"WhiteLight", light(false, 100)},
            {"AlarmLight", light(false, 0)},
            {"bOutClient", true},
            {"maxRegion", 4},
            {"maxRectW", 22},
            {"maxRectH", 18}};
}

// The kept members with the given ones over them ("channelid" and "channelId" only address the command).
json merged(json kept, const json& given) {
    if (!kept.is_object()) kept = json::object();
    for (const auto& [member, item] : given.items())
        if (member != "channelid" && member != "channelId") kept[member] = item;
    return kept;
}

// What a set command changes: motion detection's settings may come whole as "md", whose members are kept
// (its schedule "task" with them), beside the members given directly.
json settingsGiven(const std::string& prefix, const json& param) {
    const auto md = param.find("md");
    if (prefix != "mdetect" || md == param.end()) return param;
    if (!md->is_object()) throw SettingsCommands::Invalid{"\"md\" must be an object"};
    json given = *md;
    for (const auto& [member, item] : param.items())
        if (member != "md") given[member] = item;
    return given;
}

const std::map<std::string, std::pair<std::string, json (*)()>>& settings() {
    static const std::map<std::string, std::pair<std::string, json (*)()>> table = {
        {"mdetect", {"cmd:mdetect", motionDetection}},
        {"ivp_rl", {"cmd:ivp_rl", perimeter}},
        {"ivp_hide", {"cmd:ivp_hide", [] { return json{{"bEnable", false}}; }}},
    };
    return table;
}

}  // namespace

bool SettingsCommands::handles(const std::string& method) {
    static const std::set<std::string> methods = {
        "storage_get_info",   "storage_format",    "storage_format_get_progress",
        "mdetect_get_param",  "mdetect_set_param", "ivp_rl_get_param",
        "ivp_rl_set_param",   "ivp_hide_get_param", "ivp_hide_set_param",    "ifconfig_get_inet",
        "ifconfig_wifi_list_ap", "ifconfig_wifi_connect"};
    return methods.count(method) != 0;
}

json SettingsCommands::networksInReach() {
    json list = json::array();
    for (const auto& network : kWorld)
        list.push_back({{"name", network.name}, {"quality", network.quality}, {"iestat", network.iestat}, {"passwd", ""}});
    return list;
}

bool SettingsCommands::networkAccepts(const std::string& name, const std::string& password) {
    const Network* network = networkNamed(name);
    return network && password == network->password;
}

json SettingsCommands::answer(const DeviceRow& device, int channel, const std::string& method, const json& param) {
    if (StorageCommands::handles(method)) return StorageCommands(_tables).answer(device, channel, method, param);
    for (const auto& [prefix, kept] : settings()) {
        const auto& [key, fallback] = kept;
        if (method != prefix + "_get_param" && method != prefix + "_set_param") continue;
        const json stored = merged(_tables.setting(device.serial, channel, key, fallback()), json::object());
        const json told = RegionCommands::told(_tables, device.serial, prefix, stored);
        if (method == prefix + "_get_param") return told;
        if (method == prefix + "_set_param") {
            const json given = settingsGiven(prefix, settingsObjectParam(param));
            if (const std::string problem = AlarmCommands::lightProblem(given); !problem.empty()) throw Invalid{problem};
            CloudAlarmCommands::checkSchedule(given, prefix == "ivp_rl" ? "pTask" : "task");
            if (const std::string problem = RegionCommands::cloudProblem(prefix, told, given); !problem.empty()) throw Invalid{problem};
            const json value = RegionCommands::withDeviceSpace(prefix, stored, merged(stored, given));
            if (!_tables.setSetting(device.serial, channel, key, value)) throw Invalid{"the setting could not be kept"};
            return json::object();
        }
    }
    json wifi = _tables.setting(device.serial, -1, "cmd:wifi", json::object());
    if (!wifi.is_object()) wifi = json::object();
    if (method == "ifconfig_get_inet") {
        // A pending join is taken once the device has been asked the scripted number of times.
        if (wifi.contains("pending") && wifi["pending"].is_string()) {
            const long long left = wifi.value("queriesLeft", 0LL) - 1;
            if (left <= 0) {
                wifi["name"] = wifi["pending"];
                wifi.erase("pending");
                wifi.erase("queriesLeft");
            } else {
                wifi["queriesLeft"] = left;
            }
            _tables.setSetting(device.serial, -1, "cmd:wifi", wifi);
        }
        // A test may script what the device says of its network: a "name" of any kind (the text "null" for
        // none) and a "quality" (null too); otherwise the world's quality of that network.
        const json named = wifi.contains("name") ? wifi["name"] : wifi.contains("ssid") ? wifi["ssid"] : json(kHomeNetwork);
        const std::string name = named.is_string() ? named.get<std::string>() : std::string();
        const Network* network = networkNamed(name);
        const json quality = wifi.contains("quality") ? wifi["quality"] : json(network ? network->quality : 50);
        return {{"ip", "192.168.1.64"}, {"mask", "255.255.255.0"}, {"gateway", "192.168.1.1"},
                {"mac", "02:4e:42:56:00:01"}, {"dhcp", true}, {"ssid", name},
                {"wifi", {{"name", named}, {"quality", quality}}}};
    }
    if (method == "ifconfig_wifi_list_ap") {
        settingsObjectParam(param);
        // A test may script the list ("cmd:wifi_list"): an array is the "apList" as it stands (names twice,
        // empty names, entries that are no objects, the network the device is on), an object the whole result.
        const json scripted = _tables.setting(device.serial, -1, "cmd:wifi_list", json());
        if (scripted.is_array()) return {{"apList", scripted}};
        if (scripted.is_object()) return scripted;
        return {{"apList", networksInReach()}};
    }
    // "ifconfig_wifi_connect": {"name", "passwd", "bDHCP", "mode"}.
    const json given = settingsObjectParam(param);
    const std::string name = settingsTextMember(given, "name", false, 64);
    const std::string password = settingsTextMember(given, "passwd", true, 64);
    if (!given.contains("bDHCP") || !given["bDHCP"].is_boolean()) throw Invalid{"\"bDHCP\" must be true or false"};
    if (settingsTextMember(given, "mode", false, 8) != "sta") throw Invalid{"\"mode\" must be \"sta\""};
    const Network* network = networkNamed(name);
    if (network && password == network->password) {
        const json after = _tables.setting(device.serial, -1, "cmd:wifi_join", json::object());
        wifi["pending"] = name;
        wifi["queriesLeft"] = after.is_object() ? after.value("after", kSettingsJoinAfterQueries) : kSettingsJoinAfterQueries;
    } else {
        // Out of reach or the wrong password: the device tries and stays where it was.
        wifi.erase("pending");
        wifi.erase("queriesLeft");
    }
    _tables.setSetting(device.serial, -1, "cmd:wifi", wifi);
    return json::object();
}

}  // namespace LocalCloud
