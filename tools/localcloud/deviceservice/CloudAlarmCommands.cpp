/*
 * Reads and changes a cloud camera's audio output settings and checks the arming schedules of its
 * detections. The gain and the switch are kept per channel, while the sample rate comes from a
 * device setting and is merged in at each read. A change is laid over a copy of the current
 * settings and stored only after every given member has been checked. The schedule check stores
 * nothing; it returns quietly or throws SettingsCommands::Invalid, as the other refusals here do.
 */
#include "CloudAlarmCommands.h"

#include <set>
#include <string>

#include "SettingsCommands.h"

namespace LocalCloud::CloudAlarmCommands {

namespace {

using json = nlohmann::json;

constexpr long long kAudioDefaultGain = 60;
constexpr long long kAudioDefaultRate = 8000;
// Counts the slots of the whole list, not those of one weekday.
constexpr size_t kScheduleSlotLimit = 56;

// Marked noreturn because the checks below rely on it: after a refusal the code goes on to use the
// value as valid.
[[noreturn]] void refuse(const std::string& why) { throw SettingsCommands::Invalid{why}; }

long long audioRate(DeviceServiceStore& tables, const DeviceRow& device) {
    // Channel -1 keeps the rate apart from the numbered channels' settings.
    const json rate = tables.setting(device.serial, -1, "aoSampleRate", json(kAudioDefaultRate));
    // Only the number 16000 changes the rate; another kept value, such as 44100 or the text
    // "16000", gives 8000.
    return rate == json(16000) ? 16000 : kAudioDefaultRate;
}

bool wholeIn(const json& value, long long low, long long high) {
    // The type is tested before the value is read, so 60.0 is refused even though it equals a
    // whole number.
    return value.is_number_integer() && value.get<long long>() >= low && value.get<long long>() <= high;
}

void checkSlot(const json& slot) {
    // There is no "EveryDay" here, unlike in AlarmCommands::checkTask.
    static const std::set<std::string> days = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    if (!slot.is_object()) refuse("a slot must be an object");
    const auto week = slot.find("week");
    if (week == slot.end() || !week->is_string() || !days.count(week->get<std::string>())) refuse("a slot's \"week\" must be a weekday");
    // Checks one member of the slot and returns its value; an optional member left out counts as
    // 0.
    const auto part = [&](const char* name, long long high, bool needed) {
        const auto found = slot.find(name);
        if (found == slot.end()) {
            if (needed) refuse(std::string("a slot needs \"") + name + "\"");
            return 0LL;
        }
        if (!wholeIn(*found, 0, high)) refuse(std::string("\"") + name + "\" is out of range");
        return found->get<long long>();
    };
    // The begin values are not needed afterwards; these calls are made for their refusals.
    part("begin_hour", 23, true);
    part("begin_min", 59, true);
    part("begin_sec", 59, false);
    const long long endHour = part("end_hour", 24, true);
    const long long endMinute = part("end_min", 59, true);
    const long long endSecond = part("end_sec", 59, false);
    // 24:00:00 passes as the end of the day, while 24:00:01 and 24:30:00 are refused.
    if (endHour == 24 && (endMinute != 0 || endSecond != 0)) refuse("an end past 24:00:00");
}

}  // namespace

json audioOut(DeviceServiceStore& tables, const DeviceRow& device, int channel) {
    // The same key as the "ao" kind of AlarmCommands, so both work on one stored object for a
    // serial and channel.
    json kept = tables.setting(device.serial, channel, "cmd:ao", json::object());
    if (!kept.is_object()) kept = json::object();
    return {{"aoGain", kept.value("aoGain", kAudioDefaultGain)},
            {"bEnable", kept.value("bEnable", false)},
            {"sampleRate", audioRate(tables, device)}};
}

void setAudioOut(DeviceServiceStore& tables, const DeviceRow& device, int channel, const json& param) {
    if (!param.is_object()) refuse("\"param\" must be an object");
    const auto given = param.find("audioAttr");
    if (given == param.end() || !given->is_object()) refuse("\"audioAttr\" must be an object");
    // Starting from the current settings keeps the members the caller leaves out: a change of
    // "aoGain" alone does not touch "bEnable".
    json kept = audioOut(tables, device, channel);
    for (const auto& [member, value] : given->items()) {
        if (member == "aoGain") {
            if (!wholeIn(value, 0, 100)) refuse("\"aoGain\" must be a whole number 0-100");
            kept[member] = value;
        } else if (member == "bEnable") {
            if (!value.is_boolean()) refuse("\"bEnable\" must be true or false");
            kept[member] = value;
        } else if (member == "sampleRate") {
            // A caller may send back the rate it read, but cannot change it here.
            if (value != kept["sampleRate"]) refuse("\"sampleRate\" is not the device's");
        }
    }
    // The rate belongs to the device setting, so no second copy is stored with the channel.
    kept.erase("sampleRate");
    if (!tables.setSetting(device.serial, channel, "cmd:ao", kept)) refuse("the setting could not be kept");
}

void checkSchedule(const json& settings, const char* key) {
    if (!settings.is_object() || !settings.contains(key)) return;
    const json& task = settings[key];
    if (!task.is_object()) refuse(std::string("\"") + key + "\" must be an object");
    if (task.contains("maxTime") && !wholeIn(task["maxTime"], 1, 8)) refuse("\"maxTime\" must be a whole number 1-8");
    if (task.contains("bAllTime") && !task["bAllTime"].is_boolean()) refuse("\"bAllTime\" must be true or false");
    if (!task.contains("time")) return;
    const json& time = task["time"];
    // The size is tested before the slots, so an overlong list is refused without looking at any
    // of them.
    if (!time.is_array() || time.size() > kScheduleSlotLimit) refuse("\"time\" must be a list of slots");
    for (const auto& slot : time) checkSlot(slot);
}

}  // namespace LocalCloud::CloudAlarmCommands
