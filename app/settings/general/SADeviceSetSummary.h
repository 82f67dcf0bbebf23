#pragma once
// What a settings row shows of its dictionaries by its content key (the summary text, the switch state, the
// title), and what its switch writes there with the index it reports. Shared by every settings table that
// draws its rows with SADeviceSetDetailCell; texts are localised.

#include <optional>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIGeometry.h"
#include "settings/general/SADeviceSetModel.h"

class SADeviceSetSummary {
public:
    // Only what the content key decides; the rest stays as the common part of the row drew it.
    struct Content {
        std::optional<bool> switchOn;
        std::optional<std::string> rightText;
        std::optional<std::string> nameText;
        std::optional<bool> tipsShown;
        std::optional<bool> arrowShown;
        std::optional<CGFloat> rightLabRightCons;
    };
    static Content contentOf(const SADeviceSetModel& row);

    // Writes the new state by the row's content key; the index of the switch, none for a key outside the table.
    static std::optional<NSInteger> writeSwitch(SADeviceSetModel& row, bool on);

    // "%@/%.1fG" of the disks' used and whole size (entries with "usedMB", "sizeMB").
    static std::string storageText(const PlistValue& disks);
    // The days a week schedule {"time": [...]} covers, Monday first; `single` for a schedule of one entry.
    static std::string scheduleText(const PlistValue& schedule, const std::string& single);
    // A light alarm {"bEnable", "Strength"} as its strength's text, "Light_effect_alarm_close" when off.
    static std::string lightAlarmText(const PlistValue& light);
    // Sunday moved from the front of a seven-day "task" → "time" to its end (the devices start with Sunday).
    static void orderSchedule(NSDictionary& settings);
};
