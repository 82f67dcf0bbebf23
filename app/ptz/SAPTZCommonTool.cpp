/*
 * Stateless helpers for preset numbers and daily time spans. judgeIndex compares times as plain
 * numbers, which taskClock forms by joining the two-digit texts from changeLowTen, so the
 * comparison depends on that padding.
 */
#include "ptz/SAPTZCommonTool.h"

#include <algorithm>

#include "Foundation/NSString.h"

int SAPTZCommonTool::sortPersetNumber(const std::vector<SAPresetModel::Ptr>& presets) {
    std::vector<long long> numbers;
    for (const auto& preset : presets)
        if (preset) numbers.push_back(preset->presetno);
    if (numbers.empty()) return 1;
    std::sort(numbers.begin(), numbers.end());
    // {1, 2, 4} gives 3, from the first gap; {3, 4} gives 5, as numbers below the smallest are not
    // tried.
    long long answer = numbers.back() + 1;
    for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] != numbers[i - 1] + 1) {
            answer = numbers[i - 1] + 1;
            break;
        }
    // Wider arithmetic so a device's INT_MAX does not wrap.
    if (answer == 0) return 1;
    return static_cast<int>(std::clamp<long long>(answer, INT32_MIN, INT32_MAX));
}

std::optional<std::string> SAPTZCommonTool::changeLowTen(const PlistValue& value) {
    if (value.isString()) {
        const std::string text = value.stringValue();
        // "7" becomes "07", while "07" and "12" stay as they are.
        if (NSString::integerValue(text) > 9 || NSString::length(text) > 1) return text;
        return "0" + text;
    }
    if (value.isInteger() || value.isReal() || value.isBool()) {
        const long long number = value.integerValue();
        return (number > 9 ? "" : "0") + std::to_string(number);
    }
    return std::nullopt;
}

namespace {

// Hour times 100 plus minute, read from the two two-digit texts as the devices' apps read them.
long long taskClock(const PlistValue& task, const char* hourKey, const char* minuteKey) {
    // Hour 9 and minute 5 join to "0905", read as 905; unpadded they would read as 95.
    const std::string text = SAPTZCommonTool::changeLowTen(task[hourKey]).value_or("") +
                             SAPTZCommonTool::changeLowTen(task[minuteKey]).value_or("");
    return NSString::longLongValue(text);
}

}  // namespace

bool SAPTZCommonTool::judgeIndex(long index, const NSArray& timeTaskDicArray) {
    if (index < 0 || static_cast<size_t>(index) >= timeTaskDicArray.size()) return true;
    const PlistValue& edited = timeTaskDicArray[static_cast<size_t>(index)];
    // The edited task's own "bEnable" is not consulted; it is checked even while switched off.
    const long long S = taskClock(edited, "begin_hour", "begin_min"), E = taskClock(edited, "end_hour", "end_min");
    for (size_t i = 0; i < timeTaskDicArray.size(); ++i) {
        if (i == static_cast<size_t>(index)) continue;
        const PlistValue& other = timeTaskDicArray[i];
        if (!other["bEnable"].boolValue()) continue;
        const long long s = taskClock(other, "begin_hour", "begin_min"), e = taskClock(other, "end_hour", "end_min");
        // A span whose end is not after its start runs past midnight. Touching ends are free:
        // 800-1000 and 1000-1200 do not clash. 2200-600 clashes with 500-700, since 500 < 600, but
        // not with 700-2100. Two overnight spans both hold midnight, so they clash.
        bool clash;
        if (s < e && S < E)
            clash = s < E && S < e;
        else if (s >= e && S < E)
            clash = s < E || S < e;
        else if (S >= E && s < e)
            clash = e > S || s < E;
        else
            clash = true;
        if (clash) return false;
    }
    return true;
}
