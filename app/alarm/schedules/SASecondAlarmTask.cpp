/*
 * Translates a weekly alarm schedule between the device's "task" parameters and the state a page
 * edits. readParamObject sorts the received slots into openMuDic, one slot per weekday, or
 * closeMuDic, a list of slots per weekday, and isSelect says which of the two is in force.
 * taskForSave reads the same flag to flatten the chosen map back into "time" and to work out
 * "bAllTime", so flag and maps must be changed together. Saving works on copies and sends nothing
 * itself.
 */
#include "alarm/schedules/SASecondAlarmTask.h"

#include <array>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

namespace {

// Monday first, in step with weekCodes: the functions below use one index for both lists.
constexpr std::array<const char*, 7> kTaskDayKeys = {"second_Monday",   "second_Tuesday", "second_Wednesday",
                                                  "second_Thursday", "second_Friday",  "second_Saturday",
                                                  "second_Sunday"};

std::string taskDayName(size_t index) { return NSLocalizedString(kTaskDayKeys[index], ""); }

// Returns a reference, either into the map or to the null value, so the result must not outlive
// the map.
const PlistValue& taskMember(const NSDictionary& map, const std::string& key) {
    auto found = map.find(key);
    return found == map.end() ? PlistValue::null() : found->second;
}

}  // namespace

const std::vector<std::string>& SASecondAlarmTask::weekCodes() {
    static const std::vector<std::string> codes = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    return codes;
}

std::vector<std::string> SASecondAlarmTask::weekNames() {
    std::vector<std::string> names;
    names.reserve(kTaskDayKeys.size());
    for (size_t i = 0; i < kTaskDayKeys.size(); ++i) names.push_back(taskDayName(i));
    return names;
}

// 7 and "7" give "07", and "07" stays as it is. A value that is neither number nor string gives an
// empty text, so timeText of two missing parts is just ":".
std::string SASecondAlarmTask::changeLowTen(const PlistValue& value) {
    if (value.isNumber()) {
        int number = value.intValue();
        return number > 9 ? std::to_string(number) : "0" + std::to_string(number);
    }
    if (value.isString()) {
        const std::string& text = value.stringValue();
        if (value.intValue() > 9 || NSString::utf16(text).size() > 1) return text;
        return "0" + text;
    }
    return {};
}

std::string SASecondAlarmTask::timeText(const PlistValue& hour, const PlistValue& minute) {
    return changeLowTen(hour) + ":" + changeLowTen(minute);
}

std::string SASecondAlarmTask::beginTimeText(const NSDictionary& slot) {
    return timeText(taskMember(slot, "begin_hour"), taskMember(slot, "begin_min"));
}

std::string SASecondAlarmTask::endTimeText(const NSDictionary& slot) {
    return timeText(taskMember(slot, "end_hour"), taskMember(slot, "end_min"));
}

std::string SASecondAlarmTask::shownEndText(const std::string& endText) {
    return endText == "24:00" || endText == "00:00" ? "23:59" : endText;
}

// Joins the padded parts into one number, 08:05 to 805 and 18:30 to 1830. It serves for ordering
// times, not for durations: 09:00 minus 08:59 gives 41.
int32_t SASecondAlarmTask::clockValue(const PlistValue& hour, const PlistValue& minute) {
    return PlistValue(changeLowTen(hour) + changeLowTen(minute)).intValue();
}

// The end must be exactly 23:59; 24:00 does not count, and seconds are not looked at.
bool SASecondAlarmTask::isFullDay(const NSDictionary& slot) {
    return taskMember(slot, "begin_hour").intValue() == 0 && taskMember(slot, "begin_min").intValue() == 0 &&
           taskMember(slot, "end_hour").intValue() == 23 && taskMember(slot, "end_min").intValue() == 59;
}

NSDictionary SASecondAlarmTask::makeSlot(const std::string& week, int32_t beginHour, int32_t beginMin,
                                         int32_t endHour, int32_t endMin) {
    return {{"begin_hour", beginHour}, {"begin_min", beginMin}, {"end_hour", endHour},
            {"end_min", endMin},       {"week", week}};
}

// Works in both directions, code to local name and name to code. Codes are tried first, so a text
// that is both is taken as a code.
std::string SASecondAlarmTask::getWeekString(const std::string& text) {
    const auto& codes = weekCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (text == codes[i]) return taskDayName(i);
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        if (text == taskDayName(i)) return codes[i];
    }
    return "周几";
}

std::string SASecondAlarmTask::geHanString(int32_t row) {
    if (row < 1 || row > 7) return "几";
    return taskDayName(size_t(row - 1));
}

// Takes codes but returns local names, Monday first. Repeated codes give one name and unknown ones
// are dropped: Sun, Mon, Sun becomes the names of Monday and Sunday.
std::vector<std::string> SASecondAlarmTask::weekSortWeekMuArray(const std::vector<std::string>& codes) {
    std::vector<std::string> names;
    const auto& all = weekCodes();
    for (size_t i = 0; i < all.size(); ++i) {
        for (const auto& code : codes) {
            if (code == all[i]) {
                names.push_back(taskDayName(i));
                break;
            }
        }
    }
    return names;
}

std::vector<std::string> SASecondAlarmTask::keysOf(const NSDictionary& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

NSDictionary SASecondAlarmTask::defaultOpenMuDic() {
    NSDictionary map;
    for (const auto& code : weekCodes()) map[code] = makeSlot(code, 0, 0, 23, 59);
    return map;
}

// Only weekMuDic and filledDefaultOpen are reset at the start. openMuDic and closeMuDic keep their
// content from an earlier read unless a branch below replaces them.
void SASecondAlarmTask::readParamObject(const NSDictionary& paramObject) {
    weekMuDic.clear();
    filledDefaultOpen = false;
    const PlistValue& task = taskMember(paramObject, "task");
    isSelect = task["bAllTime"].boolValue();
    // Only objects are slots: anything else in the list is no time at all.
    std::vector<const PlistValue*> slots;
    for (const auto& entry : task["time"].arrayValue()) {
        if (entry.isDictionary()) slots.push_back(&entry);
    }

    const size_t count = slots.size();
    // An "EveryDay" slot in first place is copied to all seven weekdays, and the slots after it
    // are ignored.
    if (count >= 1 && count <= 6 && (*slots[0])["week"].stringValue() == "EveryDay") {
        for (const auto& code : weekCodes()) {
            NSDictionary slot = slots[0]->dictionaryValue();
            slot["week"] = code;
            weekMuDic[code] = NSArray{PlistValue(std::move(slot))};
        }
        isSelect = true;
    } else if (count >= 1) {
        for (const PlistValue* slot : slots) weekMuDic[(*slot)["week"].stringValue()].mutableArray().push_back(*slot);
        // Up to seven slots with equal begin and end texts switch to the common time even when
        // "bAllTime" was false. Mon and Tues, both 08:00 to 18:00, do so, and a single slot always
        // does. Comparing padded texts makes 8 and "08" equal.
        if (count <= 7) {
            const std::string begin = beginTimeText(slots[0]->dictionaryValue());
            const std::string end = endTimeText(slots[0]->dictionaryValue());
            bool same = true;
            for (size_t i = 1; i < count && same; ++i) {
                same = beginTimeText(slots[i]->dictionaryValue()) == begin &&
                       endTimeText(slots[i]->dictionaryValue()) == end;
            }
            if (same) isSelect = true;
        }
    }

    if (isSelect) {
        if (!weekMuDic.empty()) {
            NSDictionary map;
            // Each list holds at least one slot, as its key was created by adding one, so back()
            // is valid. Of several slots on a day the last one wins.
            for (const auto& [week, list] : weekMuDic) map[week] = list.arrayValue().back();
            openMuDic = std::move(map);
            weekMuArray = weekSortWeekMuArray(keysOf(weekMuDic));
        } else {
            openMuDic = defaultOpenMuDic();
            weekMuArray = weekNames();
        }
        return;
    }
    // The common-time map is filled even though it is not in force, so that it has content if
    // isSelect is switched on later; filledDefaultOpen marks these as defaults, not received
    // times.
    if (openMuDic.empty()) {
        openMuDic = defaultOpenMuDic();
        weekMuArray = weekNames();
        filledDefaultOpen = true;
    }
    if (!weekMuDic.empty()) closeMuDic = weekMuDic;
}

NSDictionary SASecondAlarmTask::taskForSave(const NSDictionary& receivedTask) const {
    NSDictionary task = receivedTask;
    NSArray time;
    bool allTime = false;
    if (isSelect) {
        for (const auto& entry : openMuDic) time.push_back(entry.second);
        auto monday = openMuDic.find("Mon");
        // Monday's slot stands for the whole week here; fewer than seven days can never be
        // all-time.
        allTime = openMuDic.size() == 7 && monday != openMuDic.end() &&
                  isFullDay(monday->second.dictionaryValue());
    } else {
        size_t fullDay = 0;
        for (const auto& entry : closeMuDic) {
            for (const auto& slot : entry.second.arrayValue()) {
                time.push_back(slot);
                if (isFullDay(slot.dictionaryValue())) ++fullDay;
            }
        }
        // The three counts together demand exactly one full-day slot on each day: a second slot on
        // Monday raises the total to 8 and gives false.
        allTime = closeMuDic.size() == 7 && fullDay == 7 && time.size() == 7;
    }
    task["time"] = std::move(time);
    task["bAllTime"] = allTime;
    return task;
}

// Replaces only "task" in a copy; the other parameters pass through unchanged, and a missing
// "task" starts out empty.
NSDictionary SASecondAlarmTask::paramObjectForSave(const NSDictionary& paramObject) const {
    NSDictionary param = paramObject;
    auto received = param.find("task");
    param["task"] = taskForSave(received == param.end() ? NSDictionary{} : received->second.dictionaryValue());
    return param;
}
