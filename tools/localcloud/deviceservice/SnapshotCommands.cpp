/*
 * Answers the two snapshot queries of a simulated device: the days of a span that hold pictures,
 * or one page of the pictures themselves. A reply scripted in the device's settings goes first;
 * otherwise the parameters are checked, the local start and end times become moments, and the span
 * is read through a RecordStore made for the call. Parameter faults travel from the helpers as an
 * exception that ends as a refusal in answer. The script's count of empty pages is written back as
 * it is used up.
 */
#include "SnapshotCommands.h"

#include <ctime>

#include "DeviceCommands.h"
#include "RecordStore.h"
#include "RecordingSchedule.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// Thrown by the parameter helpers and by answer, which catches it and makes the message the text
// of the refusal.
struct InvalidSnapshotCommand {
    std::string message;
};

constexpr long long kMaxPageSize = 1000;

// A missing member, a text and a number written as 5.0 are refused alike, since is_number_integer
// asks how the value is stored, not whether it is whole.
long long integerMember(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number_integer()) throw InvalidSnapshotCommand{std::string("\"") + name + "\" must be a number"};
    return found->get<long long>();
}

// A time object {"year", "month", "day", "hour", "min", "sec"} of local time as a moment.
int64_t paramMomentOf(const json& param, const char* name) {
    const auto found = param.find(name);
    if (found == param.end() || !found->is_object()) throw InvalidSnapshotCommand{std::string("\"") + name + "\" must be a time"};
    const json& time = *found;
    std::tm local{};
    const long long year = integerMember(time, "year"), month = integerMember(time, "month"), day = integerMember(time, "day"),
                    hour = integerMember(time, "hour"), minute = integerMember(time, "min"), second = integerMember(time, "sec");
    // Checked as long long, before the casts to int, so a huge value cannot be cut down to a
    // plausible one. Just the ranges are looked at: 31 April passes, and mktime carries it over to
    // 1 May.
    if (year < 1970 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        throw InvalidSnapshotCommand{std::string("\"") + name + "\" is no time"};
    local.tm_year = int(year - 1900);
    local.tm_mon = int(month - 1);
    local.tm_mday = int(day);
    local.tm_hour = int(hour);
    local.tm_min = int(minute);
    local.tm_sec = int(second);
    // -1 lets mktime work out whether summer time applies at that date; 0 would put summer times
    // an hour off.
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

json timeObject(int64_t moment, bool dayOnly) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    return {{"year", local.tm_year + 1900}, {"month", local.tm_mon + 1}, {"day", local.tm_mday},
            {"hour", dayOnly ? 0 : local.tm_hour}, {"min", dayOnly ? 0 : local.tm_min}, {"sec", dayOnly ? 0 : local.tm_sec}};
}

// A JPEG of the test picture at 640 x 360 is some 30 to 60 kB; the size is told without drawing every picture.
long long sizeOf(int64_t moment) { return 30000 + (moment * 2654435761LL) % 30000; }

// A success carries "error" too, with kCommandOK, so the code and not the member's presence tells
// it from a refusal.
json success(const std::string& method, json result) {
    return {{"method", method}, {"result", std::move(result)}, {"error", {{"errorcode", kCommandOK}, {"message", "Success"}}}};
}

}  // namespace

// answer treats whatever is not "snap_file_data_list_get" as the picture list, so a method added
// here needs its own branch there.
bool SnapshotCommands::handles(const std::string& method) {
    return method == "snap_file_data_list_get" || method == "snap_file_list_get";
}

json SnapshotCommands::answer(const DeviceRow& device, int channel, const json& command) {
    const std::string method = command.value("method", std::string());
    const json scripted = _tables.setting(device.serial, -1, "script:" + method, json());
    // Read before the parameters are checked, so a scripted reply comes even for a bad request.
    // When several are set, "data" wins over "errorcodeText", and that over "silent"; "emptyPages"
    // waits for the paging below.
    if (scripted.is_object()) {
        if (scripted.contains("data") && scripted["data"].is_string()) return {{"method", method}, {kScriptedData, scripted["data"]}};
        if (scripted.contains("errorcodeText") && scripted["errorcodeText"].is_string())
            return {{"method", method}, {"error", {{"errorcode", scripted["errorcodeText"]}, {"message", "scripted refusal"}}}};
        if (scripted.value("silent", false)) return {{"method", method}, {kSilentAnswer, true}};
    }
    const json param = command.value("param", json());
    try {
        if (!param.is_object()) throw InvalidSnapshotCommand{"\"param\" must be an object"};
        // The end second belongs to the span: equal start and end times give a span of one second,
        // and an end before the start is refused below.
        const int64_t from = paramMomentOf(param, "start_time"), to = paramMomentOf(param, "end_time") + 1;
        if (to <= from) throw InvalidSnapshotCommand{"the span is empty"};
        RecordStore records(_store);
        const auto moments = records.snapshots(device.serial, channel, from, to);
        if (method == "snap_file_data_list_get") {
            json days = json::array();
            int64_t lastDay = -1;
            for (const int64_t moment : moments) {
                const int64_t day = localDayStart(moment);
                // Comparing with the previous day is enough because the moments come oldest first:
                // pictures at 09:00 and 15:00 on the 3rd and 08:00 on the 4th give two entries.
                if (day == lastDay) continue;
                lastDay = day;
                days.push_back(timeObject(moment, true));
            }
            return success(method, {{"data_list", days}});
        }
        const long long page = integerMember(param, "page"), size = integerMember(param, "page_size");
        if (page < 0 || size < 1 || size > kMaxPageSize) throw InvalidSnapshotCommand{"\"page\" or \"page_size\" out of range"};
        json list = json::array();
        // Scripted empty pages (after the first) are used up one answer at a time.
        bool empty = false;
        // Page 0 never uses up the count. With "emptyPages" 2, the next two valid requests for
        // later pages come back empty and the third gets its pictures. The whole script is copied,
        // so its other keys survive the write.
        if (page > 0 && scripted.is_object() && scripted.value("emptyPages", 0LL) > 0) {
            json left = scripted;
            left["emptyPages"] = scripted.value("emptyPages", 0LL) - 1;
            _tables.setSetting(device.serial, -1, "script:" + method, left);
            empty = true;
        }
        // Page 2 of size 20 covers indexes 40 to 59. A page past the last picture is no fault: its
        // list is empty and "total_cnt" still tells the full number.
        for (long long i = page * size; !empty && i < (long long)moments.size() && i < (page + 1) * size; ++i) {
            const int64_t moment = moments[size_t(i)];
            const RecordingNames names = snapshotNames(channel, moment);
            // sizeOf depends on the moment alone, so a picture has the same size in every answer;
            // moment 1 gives 30000 + 5761 = 35761.
            list.push_back({{"name", names.fileName}, {"path", names.filePath}, {"file_size", sizeOf(moment)},
                            {"snap_type", 1}, {"time", timeObject(moment, false)}});
        }
        return success(method, {{"total_cnt", (long long)moments.size()}, {"snap_list", list}});
    } catch (const InvalidSnapshotCommand& invalid) {
        return DeviceCommands::refusal(command, kCommandInvalidParams, invalid.message);
    }
}

}  // namespace LocalCloud
