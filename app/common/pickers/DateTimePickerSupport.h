#pragma once
// What the two wheel date-time pickers (SAHDateTimePickerView, HcdDateTimePickerView) share: calendar
// facts, the row views of their columns and reading a column's selected row. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "UIKit/UIGestureRecognizer.h"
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
// Moves the column to the page, asks its rows again and restyles them.
void recentre(CycleScrollColumn& column, int64_t page);

// The selected components and the day last picked on the day column (or the initial day).
struct Selection {
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int64_t wantedDay = 0;
};
// The components of the date (see component); the picker then clamps day to its day column.
Selection selectionOf(const NSDate& date);
// A picker's columns, year to second; nil where the mode has none.
using Columns = std::array<CycleScrollColumn*, 6>;
// The row count of the column, one of the picker's: yearRows, 12, dayRows, 24, 60, 60; 0 for another column.
int64_t rowCount(const CycleScrollColumn& column, const Columns& columns, int64_t yearRows, int64_t dayRows);
// Reads the middle rows of the columns into the selection; a component without a column keeps its value.
// The year column's tag t is the year t + firstYear - 1. A new month, then a new year, each recentre the
// day column on the day last picked, clamped to dayCount() of the month then selected.
void follow(Selection& selection, const Columns& columns, int64_t firstYear, const std::function<int64_t()>& dayCount);

// A unit label of the band behind the middle row: the localisation key and its x.
struct Unit {
    const char* key;
    CGFloat x;
};
// Adds a 30 x 38 label with each unit's localised text to the band, at the unit's x and the given y.
void addUnitLabels(UIView& band, CGFloat y, const std::vector<Unit>& units);

// Adds to the picker a tap recognizer (target the picker, action "dismiss:", delegate the given one) that
// hands each tap to onTap while the picker lives.
std::shared_ptr<UIGestureRecognizer> addTapRecognizer(const UIView::Ptr& picker,
                                                      std::weak_ptr<UIGestureRecognizerDelegate> delegate,
                                                      std::function<void(UIGestureRecognizer&)> onTap);
// Whether the tap fell outside the card's bounds.
bool isOutside(UIGestureRecognizer& tap, const UIView::Ptr& card);
// The closing animation: the picker takes no more touches, a 0.4 s spring clears its background and moves
// the card to away; then the block runs and the picker leaves its superview.
void slideAway(const UIView::Ptr& picker, const UIView::Ptr& card, CGRect away, std::function<void(bool)> block);

}  // namespace DateTimePickerSupport
