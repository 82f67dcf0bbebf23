/*
 * Answers the two recording commands from one stored setting per channel, laid over built-in
 * defaults. A read merges the two in paramsOf; a write passes each object through keep, which
 * validates it against that same merged view and then stores the members it was given. Storing
 * only what was set lets a member that was never written follow the defaults. Refusals leave as
 * Invalid exceptions.
 */
#include "RecordCommands.h"

#include <algorithm>

namespace LocalCloud {

namespace {

using json = nlohmann::json;

const char* const kRecordSetting = "cmd:record";

// A whole week recorded by the schedule, as a camera leaves the factory.
json recordDefaultSchedule() {
    json time = json::array();
    for (const char* day : {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"})
        time.push_back({{"week", day}, {"begin_hour", 0}, {"begin_min", 0}, {"end_hour", 23}, {"end_min", 59}});
    return {{"time", time}};
}

// The base that kept members are laid over. Its "packettimelen_list" is also what a new length is
// checked against until a channel keeps a list of its own.
json recordDefaults(int channel) {
    return {{"channelid", channel},
            {"normal_record", true},
            {"disconnect_record", false},
            {"time_record", false},
            {"task", recordDefaultSchedule()},
            {"streamid", 0},
            {"packettimelen", 10},
            {"packettimelen_list", json::array({5, 10, 20, 30})}};
}

// The upper bound is exclusive: a device with 4 channels takes 0 to 3. An absent "channelid"
// arrives here as null and is refused as not being a number.
int recordChannelOf(const DeviceRow& device, const json& value) {
    if (!value.is_number_integer()) throw SettingsCommands::Invalid{"\"channelid\" must be a number"};
    const long long channel = value.get<long long>();
    if (channel < 0 || channel >= device.channels) throw SettingsCommands::Invalid{"no such channel"};
    return int(channel);
}

}  // namespace

bool RecordCommands::handles(const std::string& method) { return method == "record_get" || method == "record_set"; }

json RecordCommands::paramsOf(const DeviceRow& device, int channel) {
    const json kept = _tables.setting(device.serial, channel, kRecordSetting, json::object());
    if (kept.is_array()) return kept;
    json params = recordDefaults(channel);
    // A null has to erase the default rather than be copied, or the answer would carry the member
    // with a null value.
    if (kept.is_object())
        for (const auto& [member, item] : kept.items()) {
            if (item.is_null()) params.erase(member);
            else params[member] = item;
        }
    // Set after the overlay, so a "channelid" in the kept setting cannot make the answer name
    // another channel.
    params["channelid"] = channel;
    return json::array({params});
}

void RecordCommands::keep(const DeviceRow& device, const json& element) {
    if (!element.is_object()) throw Invalid{"\"record_params\" must hold objects"};
    const int channel = recordChannelOf(device, element.value("channelid", json()));
    for (const char* flag : {"normal_record", "disconnect_record", "time_record"})
        if (element.contains(flag) && !element[flag].is_boolean()) throw Invalid{std::string("\"") + flag + "\" must be true or false"};
    // Compared as JSON values, so the text "1" and the flag true are refused.
    if (element.contains("streamid") && element["streamid"] != json(0) && element["streamid"] != json(1))
        throw Invalid{"\"streamid\" must be 0 or 1"};
    json current = paramsOf(device, channel);
    // A kept list may be empty or start with something other than an object; the defaults then
    // supply the offered lengths.
    const json now = current.is_array() && !current.empty() && current[0].is_object() ? current[0] : recordDefaults(channel);
    if (element.contains("packettimelen")) {
        const json& length = element["packettimelen"];
        // A list sent along with the length wins over the current one: 15 is refused under the
        // default 5, 10, 20, 30, but taken when the same object offers [15, 30].
        const json offered = element.value("packettimelen_list", now.value("packettimelen_list", json::array()));
        if (!length.is_number_integer() || !offered.is_array() || std::find(offered.begin(), offered.end(), length) == offered.end())
            throw Invalid{"\"packettimelen\" must be one of the offered lengths"};
    }
    // Starts from the kept members, not the merged ones, so defaults are not frozen into the
    // setting. A kept list is replaced by an object here.
    json kept = _tables.setting(device.serial, channel, kRecordSetting, json::object());
    if (!kept.is_object()) kept = json::object();
    for (const auto& [member, item] : element.items())
        if (member != "channelid") kept[member] = item;
    if (!_tables.setSetting(device.serial, channel, kRecordSetting, kept)) throw Invalid{"the record settings could not be kept"};
}

json RecordCommands::answer(const DeviceRow& device, const std::string& method, const json& param) {
    const json given = param.is_object() ? param : json::object();
    if (method == "record_get") {
        // A read that names no channel is answered for channel 0, while a write must name one in
        // each object.
        const int channel = given.contains("channelid") ? recordChannelOf(device, given["channelid"]) : 0;
        return {{"record_params", paramsOf(device, channel)}};
    }
    const json list = given.value("record_params", json());
    if (!list.is_array() || list.empty()) throw Invalid{"\"record_params\" must be a list of objects"};
    // All are checked before any is kept.
    for (const auto& element : list) {
        if (!element.is_object()) throw Invalid{"\"record_params\" must hold objects"};
        recordChannelOf(device, element.value("channelid", json()));
    }
    for (const auto& element : list) keep(device, element);
    return json::object();
}

}  // namespace LocalCloud
