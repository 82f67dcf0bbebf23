/*
 * Keeps one record plan per channel as a JSON setting and hands it back in a fixed shape. Both
 * directions first ask refuseWhenScripted, so a scripted code wins over any check of the
 * parameters. A write validates and rebuilds the whole plan before its single store call, so a
 * refused plan leaves the earlier one in place; a read repairs whatever it finds instead of
 * refusing.
 */
#include "RecordModelSettings.h"

#include <algorithm>
#include <array>
#include <string>

#include "DeviceServiceMembers.h"

namespace LocalCloud {

namespace {

const char* const kPlanSettingKey = "record";
const std::array<const char*, 3> kPlanTypes = {"ALL_DAY", "DAY_PARTING", "STOP"};
const std::array<const char*, 7> kPlanWeekCodes = {"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"};

json planFallback() { return {{"type", "ALL_DAY"}, {"time", json::array()}}; }

// Seconds into the day of a six-digit HHMMSS text; refused otherwise.
int planSecondsOf(const json& entry, const char* name) {
    // The digit test guards std::stoi, which would throw on other text; -1 then fails the range
    // check, so all bad input ends in one refusal. "073015" gives 7 * 3600 + 30 * 60 + 15 = 27015.
    const std::string value = text(entry, name, true, 16);
    const bool digits = value.size() == 6 && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int hour = digits ? std::stoi(value.substr(0, 2)) : -1;
    const int minute = digits ? std::stoi(value.substr(2, 2)) : -1;
    const int second = digits ? std::stoi(value.substr(4, 2)) : -1;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw Refusal(kBadParameter, std::string("\"") + name + "\" must be six digits HHMMSS");
    return hour * 3600 + minute * 60 + second;
}

json planDayEntryOf(const json& item) {
    const json entry = objectAt(item, "time");
    const std::string week = text(entry, "week", true, 8);
    if (std::find(kPlanWeekCodes.begin(), kPlanWeekCodes.end(), week) == kPlanWeekCodes.end())
        throw Refusal(kBadParameter, "\"week\" must be one of MON, TUE, WEN, THU, FRI, SAT, SUN");
    // Equal times are refused too, so an entry covers at least a second and cannot run across
    // midnight.
    if (planSecondsOf(entry, "startTime") >= planSecondsOf(entry, "endTime"))
        throw Refusal(kBadParameter, "a day's \"startTime\" must come before its \"endTime\"");
    // Rebuilt from the three checked members, which drops any others the request carried.
    return {{"week", week}, {"startTime", entry["startTime"]}, {"endTime", entry["endTime"]}};
}

}  // namespace

// Scripts are looked up under channel -1, so one applies to the device's every channel. A script
// without an integer "errorcode", or with 0 or kSuccess, lets the request go on.
void RecordModelSettings::refuseWhenScripted(const DeviceRow& device, const char* method) {
    const json scripted = _tables.setting(device.serial, -1, std::string("script:") + method, json());
    if (!scripted.is_object() || !scripted.contains("errorcode") || !scripted["errorcode"].is_number_integer()) return;
    const long long code = scripted["errorcode"].get<long long>();
    if (code != 0 && code != kSuccess) throw Refusal(code, "scripted refusal");
}

json RecordModelSettings::read(const DeviceRow& device, int channel) {
    refuseWhenScripted(device, "get_record_model");
    json plan = _tables.setting(device.serial, channel, kPlanSettingKey, planFallback());
    if (!plan.is_object()) plan = planFallback();
    // Each member is repaired separately: a plan with a good "type" and a broken "time" keeps its
    // type.
    if (!plan.contains("type") || !plan["type"].is_string()) plan["type"] = "ALL_DAY";
    if (!plan.contains("time") || !plan["time"].is_array()) plan["time"] = json::array();
    return {{"type", plan["type"]}, {"time", plan["time"]}};
}

void RecordModelSettings::write(const DeviceRow& device, int channel, const json& params) {
    refuseWhenScripted(device, "set_record_model");
    const std::string type = text(params, "type", true, 16);
    if (std::find(kPlanTypes.begin(), kPlanTypes.end(), type) == kPlanTypes.end())
        throw Refusal(kBadParameter, "\"type\" must be ALL_DAY, DAY_PARTING or STOP");
    json days = json::array();
    // Entries keep the order of the request, and a weekday may occur more than once. They are kept
    // for whichever type is given, ALL_DAY and STOP included.
    for (const auto& item : listOf(params, "time", true)) days.push_back(planDayEntryOf(item));
    if (!_tables.setSetting(device.serial, channel, kPlanSettingKey, {{"type", type}, {"time", days}}))
        throw Refusal(500, "cannot store the record plan");
}

}  // namespace LocalCloud
