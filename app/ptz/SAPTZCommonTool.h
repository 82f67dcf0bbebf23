#pragma once
// What the pan-tilt screens share: the number proposed for a new preset, the overlap check of timed tasks
// and the two-digit form of hours and minutes.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "ptz/SAPresetModel.h"

class SAPTZCommonTool {
public:
    SAPTZCommonTool() = delete;

    // The first number after the smallest one that is free, or one past the largest; 1 for no presets.
    static int sortPersetNumber(const std::vector<SAPresetModel::Ptr>& presets);
    // YES when the task at the index clashes with no other enabled task ("begin_hour", "begin_min",
    // "end_hour", "end_min", "bEnable" of each dictionary). An index outside the list clashes with nothing.
    static bool judgeIndex(long index, const NSArray& timeTaskDicArray);
    // An hour or minute with at least two digits; nil for a value that is neither number nor text.
    static std::optional<std::string> changeLowTen(const PlistValue& value);
};
