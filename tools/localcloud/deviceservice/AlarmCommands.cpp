/*
 * Serves the get and set commands of the alarm page from one JSON object per device channel, kept
 * in the settings table. The method name is split into a prefix and an ending: the prefix picks a
 * row of a fixed table (storage key, wrapper member, default object) and the ending tells a read
 * from a change. Both paths load the kept object, or the default, and pass it through
 * RegionCommands. A read returns that result; a change must then pass the schedule, light and
 * region checks before it replaces the stored object, so a refusal leaves the former one in place.
 */
#include "AlarmCommands.h"
#include "RegionCommands.h"

#include <map>
#include <set>

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// Measured on the dumped "param" in bytes, with the wrapper and "channelid" still in it.
constexpr size_t kAlarmParamLimit = 16384;

// Armed all day on every day: the one slot the devices start with.
json alarmEveryDay() {
    return {{"bAllTime", false},
            {"time", json::array({{{"week", "EveryDay"}, {"begin_hour", 0}, {"begin_min", 0}, {"end_hour", 23}, {"end_min", 59}}})}};
}

// The strengths passed in here, 50 and 100, are among those lightProblem() accepts, so a page that
// sends a default back unchanged is not refused.
json alarmLight(bool on, int strength) { return {{"bEnable", on}, {"Strength", strength}, {"nDuration", 10}}; }

// What a device starts with: every row of the page has something to show.
json alarmMotion() {
    // The single rect fills the space named by maxRectW and maxRectH, so the default area is the
    // full frame.
    return {{"bEnable", true},
            {"bEnableRecord", true},
            {"bSnapshot", true},
            {"sensitivity", 50},
            {"bAlarmSoundEnable", true},
            {"bPtzAutoTraceObject", false},
            {"bOutClient", true},
            {"WhiteLight", alarmLight(true, 50)},
            {"bUseGrids", false},
            {"maxRectW", 8192},
            {"maxRectH", 8192},
            {"rects", json::array({{{"x", 0}, {"y", 0}, {"w", 8192}, {"h", 8192}}})},
            {"task", alarmEveryDay()}};
}

// The base shared by the region, cover and face defaults, all switched off. The switch's own name
// is a parameter because the face object calls it "bIVPFaceRCGEn" and the others "bEnable".
json alarmDetection(const char* enableKey) {
    json kept = {{enableKey, false},
                 {"bAlarmSoundEnable", false},
                 {"bOutClient", true},
                 {"WhiteLight", alarmLight(false, 100)},
                 {"task", alarmEveryDay()}};
    // Made a std::string first, since comparing two const char* would compare addresses. The face
    // object therefore goes without "bEnableRecord".
    if (std::string(enableKey) == "bEnable") kept["bEnableRecord"] = false;
    return kept;
}

// Lines and polygons together, in the same space as motion detection; none drawn yet.
json alarmRegion() {
    json kept = alarmDetection("bEnable");
    kept["maxRectW"] = 8192;
    kept["maxRectH"] = 8192;
    kept["stRegion"] = json::array();
    return kept;
}
json alarmCover() { return alarmDetection("bEnable"); }

json alarmFace() {
    json kept = alarmDetection("bIVPFaceRCGEn");
    kept["alarmType"] = "FaceDet";
    kept["alarmTypeList"] = json::array({"MaskDet", "NoMaskDet", "FaceDet"});
    kept["maxW"] = 8192;
    kept["maxH"] = 8192;
    kept["stRect"] = json::array();
    return kept;
}

// Without "regions": the page gives a full-frame region when it turns the detection on.
json alarmEbike() {
    return {{"enable", false}, {"sensitivity", 50}, {"bOutClient", true}, {"max_region_cnt", 4},
            {"everyregion_max_point_cnt", 6}};
}

json alarmAudio() { return {{"aoGain", 60}}; }
json alarmTracking() { return {{"autoEnable", false}, {"sens", 50}}; }

struct AlarmKind {
    // Must begin with the four characters "cmd:", because answer() cuts exactly those off to get
    // the regions' kind: "cmd:ebike" gives "ebike".
    const char* key;        // where the device keeps the object ("cmd:<kind>", the regions' kind)
    const char* wrapper;    // the member of "param" that holds it, or none: "param" itself
    // A function and not a stored value, so each call builds a fresh object that the caller may
    // change.
    json (*fallback)();
};

// By the commands' common prefix (<prefix>_get_param, <prefix>_set_param).
const std::map<std::string, AlarmKind>& alarmKinds() {
    // Built once at the first call and not changed afterwards, so references into it stay valid.
    // The prefix and the key may differ: "intelligence_ebike_detection" is kept under "cmd:ebike".
    static const std::map<std::string, AlarmKind> table = {
        {"mdetect", {"cmd:mdetect", "md", alarmMotion}},
        {"ivp_rl", {"cmd:ivp_rl", nullptr, alarmRegion}},
        {"ivp_hide", {"cmd:ivp_hide", nullptr, alarmCover}},
        {"ivp_facercg", {"cmd:ivp_facercg", nullptr, alarmFace}},
        {"intelligence_ebike_detection", {"cmd:ebike", nullptr, alarmEbike}},
        {"ao", {"cmd:ao", "audioAttr", alarmAudio}},
        {"ptz_trace", {"cmd:ptz_trace", nullptr, alarmTracking}},
    };
    return table;
}

// The prefix and whether it sets, for a method of the table.
bool alarmKindOf(const std::string& method, std::string* prefix, bool* sets) {
    // "mdetect_set_param" has 17 characters and its ending 10, which leaves the prefix "mdetect"
    // and sets = true.
    for (const char* ending : {"_get_param", "_set_param"}) {
        const std::string end(ending);
        // The length test comes first, as the subtraction after it would wrap around for a shorter
        // method. With "<=" a method that is nothing but the ending is passed over too.
        if (method.size() <= end.size() || method.compare(method.size() - end.size(), end.size(), end) != 0) continue;
        const std::string head = method.substr(0, method.size() - end.size());
        // A method can have only one of the two endings, so an unknown prefix settles the answer
        // without trying the other.
        if (!alarmKinds().count(head)) return false;
        if (prefix) *prefix = head;
        if (sets) *sets = end == "_set_param";
        return true;
    }
    return false;
}

// An hour or minute as a slot holds it: an integer, or a text of digits.
bool alarmSlotNumber(const json& value, long long low, long long high) {
    long long number = -1;
    if (value.is_number_integer()) {
        number = value.get<long long>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Three digits at most keep std::stoll from overflowing, and digits alone rule out signs
        // and spaces: "007" counts as 7, "-1" is refused.
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        number = std::stoll(text);
    } else {
        return false;
    }
    return number >= low && number <= high;
}

}  // namespace

bool AlarmCommands::handles(const DeviceRow& device, const std::string& method) {
    if (device.accessProtocol != "ROROZEDA2") return false;
    return alarmKindOf(method, nullptr, nullptr);
}

bool AlarmCommands::onlyReads(const std::string& method) {
    bool sets = true;
    // An unknown method makes the first half false, so it does not count as a read.
    return alarmKindOf(method, nullptr, &sets) && !sets;
}

void AlarmCommands::checkTask(const json& task) {
    if (!task.is_object()) throw Invalid{"\"task\" must be an object"};
    const auto time = task.find("time");
    // A task without "time" passes; its other members are not looked at here.
    if (time == task.end()) return;
    if (!time->is_array()) throw Invalid{"\"time\" must be a list"};
    // The codes must match exactly: "Tues" and "Thur" are taken, "Tue" and "Thu" are not.
    static const std::set<std::string> weeks{"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun", "EveryDay"};
    for (const json& slot : *time) {
        if (!slot.is_object()) throw Invalid{"a slot must be an object"};
        const auto week = slot.find("week");
        if (week == slot.end() || !week->is_string() || !weeks.count(week->get<std::string>()))
            throw Invalid{"\"week\" must be a weekday or EveryDay"};
        // contains() must come first: operator[] on a const object requires that the key exists.
        for (const char* hour : {"begin_hour", "end_hour"})
            if (!slot.contains(hour) || !alarmSlotNumber(slot[hour], 0, 24)) throw Invalid{std::string("\"") + hour + "\" must be 0-24"};
        for (const char* minute : {"begin_min", "end_min"})
            if (!slot.contains(minute) || !alarmSlotNumber(slot[minute], 0, 59))
                throw Invalid{std::string("\"") + minute + "\" must be 0-59"};
    }
}

// Returns the first problem as text and does not throw, so each caller can wrap it in its own kind
// of refusal.
std::string AlarmCommands::lightProblem(const json& given) {
    if (!given.is_object() || !given.contains("WhiteLight")) return {};
    const json& light = given["WhiteLight"];
    if (!light.is_object()) return "\"WhiteLight\" must be an object";
    if (!light.contains("bEnable") || !light["bEnable"].is_boolean()) return "\"bEnable\" must be true or false";
    const auto strength = light.find("Strength");
    // An integer is required before the value is read, so 50.0 and "50" are both refused.
    if (strength == light.end() || !strength->is_number_integer()) return "\"Strength\" must be 0, 50 or 100";
    const long long value = strength->get<long long>();
    if (value != 0 && value != 50 && value != 100) return "\"Strength\" must be 0, 50 or 100";
    return {};
}

json AlarmCommands::answer(const DeviceRow& device, int channel, const std::string& method, const json& param) {
    std::string prefix;
    bool sets = false;
    if (!alarmKindOf(method, &prefix, &sets)) throw Invalid{"no such command"};
    const AlarmKind& kind = alarmKinds().at(prefix);
    if (!param.is_null() && !param.is_object()) throw Invalid{"\"param\" must be an object"};
    const std::string regionKind = std::string(kind.key).substr(4);
    // The default goes along for a channel that has nothing kept. A kept value that is no object
    // is replaced by the default too, so the code below can rely on an object.
    json kept = _tables.setting(device.serial, channel, kind.key, kind.fallback());
    if (!kept.is_object()) kept = kind.fallback();
    // Made before the branch because a change needs it as well: the region check compares the
    // given object with what the page was told.
    const json told = RegionCommands::told(_tables, device.serial, regionKind, kept);
    if (!sets) return told;
    // A missing "param" is fine for a read, but a change without one has nothing to keep.
    if (param.is_null() || param.dump().size() > kAlarmParamLimit) throw Invalid{"\"param\" must be an object"};
    json given;
    // The wrapper is optional: {"md": {...}} and the bare object are both taken for motion
    // detection.
    if (kind.wrapper && param.contains(kind.wrapper)) {
        given = param[kind.wrapper];
        if (!given.is_object()) throw Invalid{std::string("\"") + kind.wrapper + "\" must be an object"};
    } else {
        given = param;
    }
    // The channel is already part of the storage key; left in, it would come back with the next
    // read. Erasing an absent member does nothing.
    given.erase("channelid");
    if (given.contains("task")) checkTask(given["task"]);
    if (const std::string problem = lightProblem(given); !problem.empty()) throw Invalid{problem};
    if (const std::string problem = RegionCommands::secondGenerationProblem(regionKind, told, given); !problem.empty())
        throw Invalid{problem};
    // Takes the object as stored, not the told one, and gives back what is kept. It runs after the
    // checks because it consumes the given object.
    given = RegionCommands::withDeviceSpace(regionKind, kept, std::move(given));
    if (!_tables.setSetting(device.serial, channel, kind.key, given)) throw Invalid{"the setting could not be kept"};
    return json::object();
}

}  // namespace LocalCloud
