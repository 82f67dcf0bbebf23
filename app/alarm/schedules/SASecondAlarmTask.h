#pragma once
// The weekly arming schedule of a second-generation channel: the "task" object inside a detection kind's
// parameter object, its slots, the weekday codes and names, and the two editing models the schedule
// editors read it into and write it back from.
//
// A slot is a dictionary {"week", "begin_hour", "begin_min", "end_hour", "end_min"}; received slots may hold
// their numbers as texts of digits and carry further keys. Slots made here hold 32-bit integer numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"

class SASecondAlarmTask {
public:
    // The week runs Monday to Sunday; row n (1-7) is weekCodes()[n - 1].
    static const std::vector<std::string>& weekCodes();
    // The localised day names, Monday first.
    static std::vector<std::string> weekNames();

    // Two-digit rule for an hour or minute: 8 gives "08", "8" gives "08", 12 and "12" and "008" stay;
    // a value that is neither a number nor a text gives an empty text.
    static std::string changeLowTen(const PlistValue& value);
    // "HH:mm" of a bound, each part after the two-digit rule.
    static std::string timeText(const PlistValue& hour, const PlistValue& minute);
    static std::string beginTimeText(const NSDictionary& slot);
    static std::string endTimeText(const NSDictionary& slot);
    // An end of "24:00" or "00:00" is shown as "23:59"; any other text is shown as it is.
    static std::string shownEndText(const std::string& endText);
    static std::string shownEndTimeText(const NSDictionary& slot) { return shownEndText(endTimeText(slot)); }
    // hour x 100 + minute of a bound, through the two-digit rule (08:05 is 805, 24:00 is 2400).
    static int32_t clockValue(const PlistValue& hour, const PlistValue& minute);
    // Begin 00:00 and end 23:59; an end of 24:00 is not full-day.
    static bool isFullDay(const NSDictionary& slot);
    static NSDictionary makeSlot(const std::string& week, int32_t beginHour, int32_t beginMin, int32_t endHour,
                                 int32_t endMin);

    // A code gives its day name, a day name its code, anything else "周几".
    static std::string getWeekString(const std::string& text);
    // Rows 1-7 give the day names Monday to Sunday, any other number "几".
    static std::string geHanString(int32_t row);
    // The day names of the codes given, Monday first, each once; texts that are not codes are dropped.
    static std::vector<std::string> weekSortWeekMuArray(const std::vector<std::string>& codes);
    // The keys of a map of codes (the same-time or per-day map), for weekSortWeekMuArray.
    static std::vector<std::string> keysOf(const NSDictionary& map);

    // Every day 00:00-23:59, each slot's "week" its own code.
    static NSDictionary defaultOpenMuDic();

    // The models. The editor fills them from its cache before reading; reading leaves in place what the
    // device did not say.
    bool isSelect = false;          // same-time mode (one slot shared by the chosen days); off: per-day
    NSDictionary openMuDic;         // code -> slot
    NSDictionary closeMuDic;        // code -> array of slots; a day without slots has no entry
    NSDictionary weekMuDic;         // "week" text -> received slots in received order (reading only)
    std::vector<std::string> weekMuArray;  // chosen day names, Monday first

    // Set by readParamObject: openMuDic had to be filled with the default map in per-day mode.
    bool filledDefaultOpen = false;

    // Reads the "task" of a received parameter object into the models.
    void readParamObject(const NSDictionary& paramObject);
    // The "task" to send: a copy of the received one (other keys kept) with "time" and "bAllTime" from the
    // model of the current mode.
    NSDictionary taskForSave(const NSDictionary& receivedTask) const;
    // A copy of the parameter object with its "task" replaced by taskForSave of the one it holds.
    NSDictionary paramObjectForSave(const NSDictionary& paramObject) const;
};
