#pragma once
// What the two wheel date-time pickers (SAHDateTimePickerView, HcdDateTimePickerView) share: calendar
// facts, the row views of their columns and reading a column's selected row. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "UIKit/UILabel.h"

class CycleScrollColumn;

namespace DateTimePickerSupport {

// Divisible by 400, or by 4 and not by 100.
bool isLeapYear(int64_t year);
// 31, 30, or February's 28 / 29; a month outside 1 to 12 counts as 30.
int64_t daysInMonth(int64_t year, int64_t month);
// "0%ld" below 10, else "%ld".
std::string twoDigits(int64_t value);

// Component 0 to 5 (year, month, day, hour, minute, second) of the date written "yyyyMMddHHmmss" in the
// default time zone; any other index gives 0.
int64_t component(const NSDate& date, int64_t index);

// The weekday of the text's first eight characters (4 + 2 + 2 digits of a Gregorian date): 0 Sunday to
// 6 Saturday; -1 when they are not digits of a real date.
int64_t weekdayOfText(const std::string& text);
// The localised name of that weekday from the keys, Monday first; the empty text for a bad date.
std::string weekdayName(const std::string& text, const std::array<const char*, 7>& keysFromMonday);

// A row of a column: a centred label with a clear background, the row's index + 1 as its tag, system
// font 12 until the column restyles it.
UILabel::Ptr rowLabel(CGFloat width, CGFloat height, int64_t index, const std::string& text);
// The tag of the column's middle row, nil when the column has no rows.
std::optional<int64_t> middleTag(const CycleScrollColumn* column);

}  // namespace DateTimePickerSupport
