/*
 * Translates between a row's content key and the dictionaries behind it. contentOf reads them and
 * fills in just the parts of the cell the key decides, leaving the rest unset so that the table's
 * entry stands; writeSwitch stores a changed switch and returns the index the page knows it by.
 * Both branch on the same keys, so a switch must be read from the place it is written to, or it
 * will show the wrong state when drawn again. The text helpers serve contentOf, while
 * orderSchedule rearranges a settings dictionary in place.
 */
#include "settings/general/SADeviceSetSummary.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

namespace {

std::string summaryLocalized(const std::string& key) { return key.empty() ? key : NSLocalizedString(key, ""); }

// Returns a reference into the dictionary, or to one shared null value when the key is absent, and
// unlike operator[] never adds the key. The reference must not be used after its entry is replaced
// or removed.
const PlistValue& summaryMember(const NSDictionary& dict, const std::string& key) {
    static const PlistValue none;
    auto found = dict.find(key);
    return found == dict.end() ? none : found->second;
}

bool summaryTruth(const PlistValue& value) { return value.boolValue(); }

// Texts and integers become text; other kinds, a missing fact among them, give an empty string.
std::string summaryText(const PlistValue& value) {
    if (value.isString()) return value.stringValue();
    if (value.isInteger()) return std::to_string(value.longLongValue());
    return {};
}

// The days of the week as the devices name them, Monday first, with their texts.
constexpr std::array<std::pair<const char*, const char*>, 7> kDays = {{{"Mon", "device_Monday"},
                                                                       {"Tues", "device_Tuesday"},
                                                                       {"Wed", "device_Wednesday"},
                                                                       {"Thur", "device_Thursday"},
                                                                       {"Fri", "device_Friday"},
                                                                       {"Sat", "device_Saturday"},
                                                                       {"Sun", "device_Sunday"}}};

// A status that is not in the table reads as normal, and "idle" shares its text with "using".
std::string storageStatusText(const std::string& status) {
    static const std::map<std::string, std::string> texts = {
        {"normal", "device_normal"},  {"unformated", "device_unformatter"}, {"formating", "device_formattering"},
        {"using", "device_using"},    {"none", "device_noexists"},          {"full", "device_storageFull"},
        {"idle", "device_using"}};
    auto found = texts.find(status);
    return summaryLocalized(found == texts.end() ? "device_normal" : found->second);
}

bool isRecorder(const NSDictionary& dict) {
    const std::string type = summaryText(summaryMember(dict, "deviceType"));
    return type == "NVR" || type == "DVR";
}

}  // namespace

// Sums all disks in MB. The used part stays in M up to and including 100 and turns to G above it:
// 100 of 32768 gives "100.0M/32.0G", 512 gives "0.5G/32.0G". Without a list of disks the result is
// "0.0M/0.0G".
std::string SADeviceSetSummary::storageText(const PlistValue& disks) {
    double used = 0, size = 0;
    if (disks.isArray())
        for (const auto& disk : disks.arrayValue()) {
            used += disk["usedMB"].doubleValue();
            size += disk["sizeMB"].doubleValue();
        }
    const std::string usedText = used <= 100 ? NSString::stringWithFormat("%.1fM", used)
                                             : NSString::stringWithFormat("%.1fG", used / 1024);
    return NSString::stringWithFormat("%@/%.1fG", usedText, size / 1024);
}

// Sums up a week plan. No time list at all means every day; exactly one entry gives the text of
// the key passed as single, whatever its hours; otherwise the days that have a real time span are
// named. An empty list therefore gives an empty text.
std::string SADeviceSetSummary::scheduleText(const PlistValue& schedule, const std::string& single) {
    const PlistValue& time = schedule.isDictionary() ? schedule["time"] : PlistValue::null();
    if (!time.isArray()) return summaryLocalized("device_every");
    if (time.count() == 1) return summaryLocalized(single);
    // A set, because a day with several spans has several entries but is to be named once.
    std::set<std::string> days;
    for (const auto& entry : time.arrayValue()) {
        // An entry whose begin equals its end covers no time: Mon 8:00 to 18:00 with Tues 0:00 to
        // 0:00 names Monday alone. Hours and minutes are compared apart, so 8:00 to 8:30 counts.
        const bool hours = entry["begin_hour"].longLongValue() != entry["end_hour"].longLongValue();
        const bool minutes = entry["begin_min"].longLongValue() != entry["end_min"].longLongValue();
        if (hours || minutes) days.insert(entry["week"].stringValue());
    }
    std::string joined;
    size_t known = 0;
    // Walking kDays rather than the set puts the names in week order, however the entries were
    // ordered, and drops week names the table does not have.
    for (const auto& [week, key] : kDays)
        if (days.count(week)) {
            joined += summaryLocalized(key);
            ++known;
        }
    // Counts the days found in kDays, not the size of the set, which may also hold unknown names.
    // Seven known days read as every day even when their hours differ.
    return known == kDays.size() ? summaryLocalized("device_every") : joined;
}

// A missing Strength is caught before it is compared as a number, so it reads as closed rather
// than as a level. The levels match exactly: 50 is middle, while 30 falls through to closed.
std::string SADeviceSetSummary::lightAlarmText(const PlistValue& light) {
    if (!light.isDictionary() || !light["bEnable"].boolValue() || light["Strength"].isNull())
        return summaryLocalized("Light_effect_alarm_close");
    const double strength = light["Strength"].doubleValue();
    if (strength == 0) return summaryLocalized("Light_effect_alarm_low");
    if (strength == 50) return summaryLocalized("Light_effect_alarm_middle");
    if (strength == 100) return summaryLocalized("Light_effect_alarm_Height");
    return summaryLocalized("Light_effect_alarm_close");
}

// Turns a plan that runs Sun, Mon to Sat into Mon to Sat, Sun, the order of kDays. Plans with
// fewer than seven entries or another first day are left alone, so a second run on the result
// changes nothing.
void SADeviceSetSummary::orderSchedule(NSDictionary& settings) {
    auto task = settings.find("task");
    if (task == settings.end() || !task->second.isDictionary()) return;
    const PlistValue& time = task->second["time"];
    if (!time.isArray() || time.count() < 7 || time[size_t(0)]["week"].stringValue() != "Sun") return;
    // The change is made on copies of the list and the task, which keeps the task's other keys.
    PlistValue::Array days = time.arrayValue();
    std::rotate(days.begin(), days.begin() + 1, days.end());
    NSDictionary copy = task->second.dictionaryValue();
    copy["time"] = PlistValue(std::move(days));
    // Replaces the value that time refers into, so time must not be read after this.
    task->second = PlistValue(std::move(copy));
}

// Each branch sets what its key decides; a key without a branch returns empty content, and the
// cell then shows the table's entry unchanged.
SADeviceSetSummary::Content SADeviceSetSummary::contentOf(const SADeviceSetModel& row) {
    Content content;
    const NSDictionary& dict = *row.dict;
    const NSDictionary& md = *row.mdetectDict;
    const NSDictionary& perimeter = *row.perimeterDict;
    const std::string& key = row.contentKey;
    // Keys shared by both alarms differ by prefix: "m_light" picks the motion settings, "p_light"
    // the perimeter's. The spelled-out reference type avoids copying the whole dictionary on each
    // call.
    const auto pick = [&](const NSDictionary& motion, const NSDictionary& other) -> const NSDictionary& {
        return key.rfind("m_", 0) == 0 ? motion : other;
    };
    if (key == "currentVersion") {
        content.rightText = summaryText(summaryMember(dict, "currentVersion"));
        content.tipsShown = summaryTruth(summaryMember(dict, "isNeedUpgrade"));
    } else if (key == "storage") {
        // The flag is accepted as a truth value or as "1"; the sizes themselves come from
        // storageArray.
        if (summaryTruth(summaryMember(dict, "storage")) || summaryText(summaryMember(dict, "storage")) == "1") {
            content.rightText = storageText(summaryMember(dict, "storageArray"));
        } else {
            content.rightText = summaryLocalized(row.rightTitle);
            content.arrowShown = false;
            content.rightLabRightCons = -10;
        }
    } else if (key == "recordType") {
        // A missing or unknown type, like "STOP", shows the table's own right-hand text.
        const std::string type = summaryText(summaryMember(dict, "recordType"));
        content.rightText = type == "ALL_DAY"       ? summaryLocalized("device_allDays_record_sub")
                            : type == "DAY_PARTING" ? summaryLocalized("device_record_selectTime")
                                                    : summaryLocalized(row.rightTitle);
        // Anything but "STOP" counts as recording, so a missing type shows the switch on.
        content.switchOn = type != "STOP";
    } else if (key == "privateEnable" || key == "mediaEnable" || key == "audioEnable" || key == "ledEnable") {
        content.switchOn = summaryTruth(summaryMember(dict, key));
    } else if (key == "deviceName" || key == "everyDay" || key == "workDay" || key == "weekend") {
        content.nameText = summaryText(summaryMember(dict, key));
    } else if (key == "storageType") {
        content.rightText = summaryLocalized(row.rightTitle);
        content.rightLabRightCons = -10;
    } else if (key == "status") {
        content.rightLabRightCons = -10;
        const PlistValue& disks = summaryMember(dict, "storageArray");
        // An index that is negative or past the end gives a null value instead of reaching outside
        // the list. Both branches build a PlistValue, so the disk is a value of its own.
        const PlistValue disk = disks.isArray() && size_t(row.index) < disks.count() && row.index >= 0
                                    ? PlistValue(disks[size_t(row.index)])
                                    : PlistValue();
        content.rightText = storageStatusText(disk["status"].stringValue());
        // On recorders the name line numbers the disks from 1: index 0 is shown as disk 1,
        // followed by its devName.
        if (isRecorder(dict))
            content.nameText = NSString::stringWithFormat("%@%lld：%@", summaryLocalized("device_hard_disk"),
                                                          (long long)row.index + 1, disk["devName"].stringValue());
    } else if (key == "ivp_hide") {
        content.switchOn = summaryTruth(summaryMember(*row.hideDict, "bEnable"));
    } else if (key == "object_bEnable") {
        // One text stands for both alarms, and motion wins: with motion and perimeter both on, the
        // perimeter is not mentioned. bEnableSMD counts only while motion itself is on.
        const bool motion = summaryTruth(summaryMember(md, "bEnable"));
        content.rightText =
            motion && summaryTruth(summaryMember(md, "bEnableSMD")) ? summaryLocalized("device_body_check")
            : motion                                                ? summaryLocalized("device_deploy_move")
            : summaryTruth(summaryMember(perimeter, "bEnable"))     ? summaryLocalized("device_round_set")
                                                                    : summaryLocalized("device_notSet_deploy");
    } else if (key == "objectEnable") {
        content.switchOn = summaryTruth(summaryMember(md, "bEnable"));
    } else if (key == "bodyEnable") {
        content.switchOn = summaryTruth(summaryMember(md, "bEnableSMD"));
    } else if (key == "perimeterEnable") {
        content.switchOn = summaryTruth(summaryMember(perimeter, "bEnable"));
    } else if (key == "autoTraceObject") {
        content.switchOn = summaryTruth(summaryMember(*row.traceDict, "autoEnable"));
        // In a cell 375 wide that shows its arrow, this ends the right-hand text at 375 - 31 - 40
        // = 304, just before the switch, which starts at 309.
        content.rightLabRightCons = 40;
    } else if (key == "rects" || key == "stRegion") {
        // The key also tells where to look: "rects" lies in the motion settings, "stRegion" in the
        // perimeter's. A missing or empty list counts as not set.
        const PlistValue& list = summaryMember(key == "rects" ? md : perimeter, key);
        content.rightText =
            summaryLocalized(list.isArray() && list.count() > 0 ? "device_already_set" : "device_not_set");
    } else if (key == "task" || key == "pTask") {
        // The row's right title is the text key used when the plan has a single entry.
        content.rightText = scheduleText(summaryMember(key == "task" ? md : perimeter, key), row.rightTitle);
    } else if (key == "sensitivity" || key == "nSen") {
        content.rightText = std::to_string(summaryMember(key == "sensitivity" ? md : perimeter, key).longLongValue());
    } else if (key == "m_bAlarmSoundEnable" || key == "p_bAlarmSoundEnable") {
        content.switchOn = summaryTruth(summaryMember(pick(md, perimeter), "bAlarmSoundEnable"));
    } else if (key == "m_light" || key == "p_light") {
        const NSDictionary& settings = pick(md, perimeter);
        // On only when both lights are on, which matches writeSwitch setting the two together; if
        // one was turned off elsewhere, the row shows off.
        content.switchOn = summaryMember(settings, "WhiteLight")["bEnable"].boolValue() &&
                           summaryMember(settings, "AlarmLight")["bEnable"].boolValue();
    } else if (key == "alarmSound") {
        content.switchOn = summaryTruth(summaryMember(*row.soundDict, "bEnable"));
    } else if (key == "alarmVolume") {
        content.rightText = std::to_string(summaryMember(*row.soundDict, "aoGain").longLongValue()) + "%";
    } else if (key == "m_send_client" || key == "p_send_client") {
        content.switchOn = summaryTruth(summaryMember(pick(md, perimeter), "bOutClient"));
    } else if (key == "m_lightAlarm" || key == "p_lightAlarm") {
        content.rightText = lightAlarmText(summaryMember(pick(md, perimeter), "WhiteLight"));
    }
    return content;
}

// Stores the state through the row's shared dictionaries, so other rows holding them see it too.
// The number returned is what deviceSetClick receives, so renumbering here means changing the
// pages that act on it.
std::optional<NSInteger> SADeviceSetSummary::writeSwitch(SADeviceSetModel& row, bool on) {
    const std::string& key = row.contentKey;
    NSDictionary& dict = *row.dict;
    NSDictionary& md = *row.mdetectDict;
    NSDictionary& perimeter = *row.perimeterDict;
    const PlistValue state(on);
    const auto lights = [&](NSDictionary& settings) {
        for (const char* name : {"WhiteLight", "AlarmLight"}) {
            // Works on a copy of the light's settings so that its other values, such as Strength,
            // survive; a light that is missing or not a dictionary starts as a new one holding
            // just bEnable.
            NSDictionary copy = summaryMember(settings, name).isDictionary()
                                    ? summaryMember(settings, name).dictionaryValue()
                                    : NSDictionary();
            copy["bEnable"] = state;
            settings[name] = PlistValue(std::move(copy));
        }
    };
    static const std::map<std::string, NSInteger> deviceKeys = {
        {"privateEnable", 0}, {"mediaEnable", 1}, {"audioEnable", 2}, {"ledEnable", 3}};
    // These four are stored in dict under the content key itself.
    if (auto found = deviceKeys.find(key); found != deviceKeys.end()) {
        dict[key] = state;
        return found->second;
    }
    if (key == "recordType") {
        // On always means the whole day: a row on "DAY_PARTING" that is switched off and on again
        // ends as "ALL_DAY".
        dict[key] = PlistValue(on ? "ALL_DAY" : "STOP");
        return 4;
    }
    // The comma operator stores the state first and then yields the number, which is what gets
    // returned; the single-line cases below work the same way.
    if (key == "ivp_hide") return (*row.hideDict)["bEnable"] = state, 5;
    if (key == "objectEnable") return md["bEnable"] = state, 6;
    if (key == "autoTraceObject") return (*row.traceDict)["autoEnable"] = state, 7;
    // Body detection is read as part of motion detection, so the two flags move together, also
    // when switched off. "objectEnable" leaves bEnableSMD as it was, so turning motion back on can
    // bring body detection back with it.
    if (key == "bodyEnable") {
        md["bEnable"] = state;
        md["bEnableSMD"] = state;
        return 8;
    }
    if (key == "perimeterEnable") return perimeter["bEnable"] = state, 9;
    if (key == "alarmSound") return (*row.soundDict)["bEnable"] = state, 10;
    if (key == "m_bAlarmSoundEnable") return md["bAlarmSoundEnable"] = state, 11;
    if (key == "p_bAlarmSoundEnable") return perimeter["bAlarmSoundEnable"] = state, 12;
    if (key == "m_light") return lights(md), 13;
    if (key == "p_light") return lights(perimeter), 14;
    if (key == "m_send_client") return md["bOutClient"] = state, 15;
    if (key == "p_send_client") return perimeter["bOutClient"] = state, 16;
    // Any other key keeps its state under its own name, but names no switch of the table.
    if (!key.empty()) dict[key] = state;
    return std::nullopt;
}
