/*
 * Reads and replaces a channel's list of timed snapshot tasks, kept as one JSON setting. A read
 * returns the kept list or the defaults; a set must bring the whole list, which answer() checks
 * task by task before storing it in one write. The checks throw Invalid with the path of the
 * faulty member, such as "snap_task[1].time_start", so a refused set leaves the kept list as it
 * was.
 */
#include "TimingSnapCommands.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr const char* kTasksKey = "cmd:timing_snap";
constexpr size_t kTaskParamLimit = 16384;
constexpr long long kShortestInterval = 60, kLongestInterval = 3600;

// A negative hour marks the unset time, whose seconds are then -1 as well.
json time(int hour, int minute) { return {{"hour", hour}, {"min", minute}, {"sec", hour < 0 ? -1 : 0}}; }

json task(bool enabled, json start, json end, long long interval) {
    return {{"bEnable", enabled}, {"time_start", std::move(start)}, {"time_end", std::move(end)}, {"interval", interval}};
}

long long timeMember(const json& time, const char* name, const std::string& where) {
    const auto found = time.find(name);
    if (found == time.end() || !found->is_number_integer())
        throw TimingSnapCommands::Invalid{"\"" + where + "\" needs a number \"" + name + "\""};
    return found->get<long long>();
}

// Seconds of the day of a time object, or -1 for the unset time (hour and minute -1).
long long secondsOfDay(const json& task, const char* name, const std::string& where) {
    const auto found = task.find(name);
    if (found == task.end() || !found->is_object()) throw TimingSnapCommands::Invalid{"\"" + where + "\" needs \"" + name + "\""};
    const std::string at = where + "." + name;
    const long long hour = timeMember(*found, "hour", at), minute = timeMember(*found, "min", at);
    // Seconds may be left out and count as 0, but if present they must be an integer, even for an
    // unset time.
    const long long second = found->contains("sec") ? timeMember(*found, "sec", at) : 0;
    // This comes before the range check, which would refuse -1. Only hour and minute together mean
    // unset: hour -1 with minute 0 is refused below.
    if (hour == -1 && minute == -1) return -1;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw TimingSnapCommands::Invalid{"\"" + at + "\" is no time of the day"};
    // 08:30:00 gives 8 * 3600 + 30 * 60 = 30600.
    return hour * 3600 + minute * 60 + second;
}

void checkTask(const json& task, const std::string& where) {
    if (!task.is_object()) throw TimingSnapCommands::Invalid{"\"" + where + "\" must be an object"};
    if (!task.contains("bEnable") || !task["bEnable"].is_boolean())
        throw TimingSnapCommands::Invalid{"\"" + where + ".bEnable\" must be true or false"};
    const long long start = secondsOfDay(task, "time_start", where), end = secondsOfDay(task, "time_end", where);
    // Two times within the first minute of the day also count as unset, whatever their seconds.
    // Such a task skips the order and interval checks.
    const bool unset = (start == -1 && end == -1) || (start >= 0 && start < 60 && end >= 0 && end < 60);
    if (unset) return;
    if (start < 0 || end < 0) throw TimingSnapCommands::Invalid{"\"" + where + "\" has one time only"};
    // Equal times are refused too, and a span cannot cross midnight: 22:00 to 06:00 is 79200
    // against 21600.
    if (start >= end) throw TimingSnapCommands::Invalid{"\"" + where + "\" starts after it ends"};
    const auto interval = task.find("interval");
    if (interval == task.end() || !interval->is_number_integer() || interval->get<long long>() < kShortestInterval ||
        interval->get<long long>() > kLongestInterval)
        throw TimingSnapCommands::Invalid{"\"" + where + ".interval\" must be 60 to 3600"};
}

}  // namespace

// answer() treats each method other than "timing_snap_get" as a set, so a name added here needs
// its own branch there.
bool TimingSnapCommands::handles(const std::string& method) { return method == "timing_snap_get" || method == "timing_snap_set"; }

bool TimingSnapCommands::onlyReads(const std::string& method) { return method == "timing_snap_get"; }

json TimingSnapCommands::defaultTasks() {
    // The length of this list is also the number of slots a set must fill.
    return json::array({task(true, time(8, 30), time(18, 0), 600), task(false, time(-1, -1), time(-1, -1), 60),
                        task(false, time(-1, -1), time(-1, -1), 60), task(false, time(0, 0), time(0, 0), 300)});
}

json TimingSnapCommands::answer(const DeviceRow& device, int channel, const std::string& method, const json& param) {
    if (!param.is_null() && !param.is_object()) throw Invalid{"\"param\" must be an object"};
    json kept = _tables.setting(device.serial, channel, kTasksKey, defaultTasks());
    if (!kept.is_array()) kept = defaultTasks();
    if (method == "timing_snap_get") return {{"snap_task", kept}};

    // A read may come without parameters, a set may not. The limit applies to the serialized text
    // of all parameters, not just the tasks.
    if (param.is_null() || param.dump().size() > kTaskParamLimit) throw Invalid{"\"param\" must be an object"};
    const auto given = param.find("snap_task");
    if (given == param.end() || !given->is_array()) throw Invalid{"\"snap_task\" must be a list"};
    // The device has its slots: a list of another length is no list of its tasks.
    if (given->size() != kept.size()) throw Invalid{"\"snap_task\" must hold " + std::to_string(kept.size()) + " tasks"};
    for (size_t i = 0; i < given->size(); ++i) checkTask((*given)[i], "snap_task[" + std::to_string(i) + "]");
    if (!_tables.setSetting(device.serial, channel, kTasksKey, *given)) throw Invalid{"the tasks could not be kept"};
    return json::object();
}

}  // namespace LocalCloud
