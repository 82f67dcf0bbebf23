/*
 * Gives generic access to calendar fields by unit, and builds comparison and description on top of
 * it. One table lists the numeric fields; equality and description walk it and fetch each value
 * through valueForComponent. Turning the fields into a date is left to the calendar they carry.
 */
#include "Foundation/NSDateComponents.h"

#include "Foundation/NSCalendar.h"

namespace {
// The fields in the order description() lists them.
struct Field {
    NSCalendarUnit unit;
    const char* name;
};
// A new numeric field needs an entry here and a case in both switches below; without the entry,
// equality and description would ignore it. The calendar and time zone are objects, not numbers,
// and so are absent.
constexpr Field fields[] = {
    {NSCalendarUnitEra, "era"},
    {NSCalendarUnitYear, "year"},
    {NSCalendarUnitMonth, "month"},
    {NSCalendarUnitDay, "day"},
    {NSCalendarUnitHour, "hour"},
    {NSCalendarUnitMinute, "minute"},
    {NSCalendarUnitSecond, "second"},
    {NSCalendarUnitNanosecond, "nanosecond"},
    {NSCalendarUnitWeekday, "weekday"},
    {NSCalendarUnitWeekdayOrdinal, "weekdayOrdinal"},
    {NSCalendarUnitQuarter, "quarter"},
    {NSCalendarUnitWeekOfMonth, "weekOfMonth"},
    {NSCalendarUnitWeekOfYear, "weekOfYear"},
    {NSCalendarUnitYearForWeekOfYear, "yearForWeekOfYear"},
};
}  // namespace

// Units are bit flags, but only a single one matches a case. Year | Month is 12, matches none and
// reads as undefined, just like a field that is unset.
NSInteger NSDateComponents::valueForComponent(NSCalendarUnit unit) const {
    switch (unit) {
    case NSCalendarUnitEra: return _era;
    case NSCalendarUnitYear: return _year;
    case NSCalendarUnitMonth: return _month;
    case NSCalendarUnitDay: return _day;
    case NSCalendarUnitHour: return _hour;
    case NSCalendarUnitMinute: return _minute;
    case NSCalendarUnitSecond: return _second;
    case NSCalendarUnitNanosecond: return _nanosecond;
    case NSCalendarUnitWeekday: return _weekday;
    case NSCalendarUnitWeekdayOrdinal: return _weekdayOrdinal;
    case NSCalendarUnitQuarter: return _quarter;
    case NSCalendarUnitWeekOfMonth: return _weekOfMonth;
    case NSCalendarUnitWeekOfYear: return _weekOfYear;
    case NSCalendarUnitYearForWeekOfYear: return _yearForWeekOfYear;
    default: return NSDateComponentUndefined;
    }
}

void NSDateComponents::setValue(NSInteger value, NSCalendarUnit unit) {
    switch (unit) {
    case NSCalendarUnitEra: _era = value; break;
    case NSCalendarUnitYear: _year = value; break;
    case NSCalendarUnitMonth: _month = value; break;
    case NSCalendarUnitDay: _day = value; break;
    case NSCalendarUnitHour: _hour = value; break;
    case NSCalendarUnitMinute: _minute = value; break;
    case NSCalendarUnitSecond: _second = value; break;
    case NSCalendarUnitNanosecond: _nanosecond = value; break;
    case NSCalendarUnitWeekday: _weekday = value; break;
    case NSCalendarUnitWeekdayOrdinal: _weekdayOrdinal = value; break;
    case NSCalendarUnitQuarter: _quarter = value; break;
    case NSCalendarUnitWeekOfMonth: _weekOfMonth = value; break;
    case NSCalendarUnitWeekOfYear: _weekOfYear = value; break;
    case NSCalendarUnitYearForWeekOfYear: _yearForWeekOfYear = value; break;
    default: break;
    }
}

std::optional<NSDate> NSDateComponents::date() const {
    if (!_calendar) return std::nullopt;
    return _calendar->dateFromComponents(*this);
}

// Unset fields compare as equal to each other. The calendar and time zone are compared as
// pointers, so two separate objects with the same settings make the components differ.
bool NSDateComponents::operator==(const NSDateComponents& other) const {
    for (const auto& field : fields)
        if (valueForComponent(field.unit) != other.valueForComponent(field.unit)) return false;
    return _leapMonth == other._leapMonth && _calendar == other._calendar && _timeZone == other._timeZone;
}

std::string NSDateComponents::description() const {
    std::string text = "{";
    for (const auto& field : fields) {
        NSInteger value = valueForComponent(field.unit);
        if (value == NSDateComponentUndefined) continue;
        // A size above 1 means a field already follows the brace. With only year 2024 and day 29
        // set, the text is "{year 2024; day 29}".
        if (text.size() > 1) text += "; ";
        text += std::string(field.name) + " " + std::to_string(value);
    }
    return text + "}";
}
