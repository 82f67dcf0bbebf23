/*
 * Splits dates into calendar fields and builds them back, measures and adds in calendar units, and
 * finds where a unit begins and how units nest, on one ICU Gregorian calendar per object. Public
 * methods hand their work to withCalendar, which takes the lock, brings the ICU calendar into line
 * with the zone, locale and week settings, and runs the work on it. The helpers leave that
 * calendar at whatever moment they last computed, so work that depends on its time sets the time
 * first. ICU is given whole milliseconds; the finer part travels beside it as a fraction.
 */
#include "Foundation/NSCalendar.h"

#include <unicode/gregocal.h>

#include <climits>
#include <cmath>
#include <mutex>

#include "DateICU.h"

// The ICU calendar and what it was last set up with, kept between calls so that withCalendar makes
// a new one just when the locale identifier changes. The mutex also guards the owner's zone,
// locale and week settings, which the setters write under it.
struct NSCalendar::Data {
    std::mutex mutex;
    std::unique_ptr<icu::Calendar> calendar;
    std::string localeIdentifier;                // the locale the ICU calendar was made for
    // Held as well as compared: while this pointer lives, another zone cannot turn up at the same
    // address, so withCalendar can detect a change by comparing pointers.
    std::shared_ptr<const NSTimeZone::Data> zone;  // the zone last given to it
    // The week rules before any override. withCalendar writes the overrides into the ICU calendar
    // itself, so the locale's values could not be read back from there once an override is
    // dropped.
    int32_t localeFirstWeekday = UCAL_SUNDAY;
    int32_t localeMinimumDays = 1;
};

namespace {

// The ICU calendar at a date: its time is the date cut to a whole millisecond; the cut-off part is
// returned so that results can carry it on.
double setDate(icu::Calendar& calendar, const NSDate& date) {
    UDate milliseconds = DateICU::udate(date);
    // Floor rather than truncation keeps the cut-off part in 0 up to 1 for times before 1970 too:
    // -0.25 becomes -1 with 0.75 left over.
    UDate whole = std::floor(milliseconds);
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(whole, status);
    return milliseconds - whole;
}

// ICU computes pending fields on this read, so a get placed between two sets settles the date
// halfway. An error is dropped and reads as 0.
int32_t get(icu::Calendar& calendar, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    return calendar.get(field, status);
}

// Makes ICU work out the moment from the fields set so far; empty when it cannot.
std::optional<UDate> timeOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    UDate time = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return time;
}

// ICU takes 32-bit field values. Callers test this before the cast and give no date for a value
// that the cast would cut.
bool fitsField(NSInteger value) { return value >= INT32_MIN && value <= INT32_MAX; }
// A component that was not given differs from one given as zero: dateFrom sets a zero but leaves
// out an undefined one.
bool defined(NSInteger value) { return value != NSDateComponentUndefined; }

// Position of a weekday in a week that starts on firstWeekday, from 1 to 7. With Monday (2) first,
// Sunday (1) gives (1 - 2 + 7) % 7 + 1 = 7. Adding 7 keeps the remainder from being negative.
NSInteger localWeekday(int32_t weekday, int32_t firstWeekday) { return (weekday - firstWeekday + 7) % 7 + 1; }

// Fills in just the units asked for; the others stay as a new NSDateComponents has them. Calendar
// and time zone are not handled here but added by NSCalendar::components.
NSDateComponents componentsAt(icu::Calendar& calendar, NSCalendarUnit units, const NSDate& date) {
    NSDateComponents components;
    double fraction = setDate(calendar, date);
    auto wants = [&](NSCalendarUnit unit) { return (units & unit) != 0; };
    if (wants(NSCalendarUnitEra)) components.setEra(get(calendar, UCAL_ERA));
    if (wants(NSCalendarUnitYear)) components.setYear(get(calendar, UCAL_YEAR));
    // ICU counts months from 0 and components count from 1, hence the shift here and the opposite
    // one in dateFrom.
    if (wants(NSCalendarUnitMonth)) components.setMonth(get(calendar, UCAL_MONTH) + 1);
    if (wants(NSCalendarUnitDay)) components.setDay(get(calendar, UCAL_DATE));
    if (wants(NSCalendarUnitHour)) components.setHour(get(calendar, UCAL_HOUR_OF_DAY));
    if (wants(NSCalendarUnitMinute)) components.setMinute(get(calendar, UCAL_MINUTE));
    if (wants(NSCalendarUnitSecond)) components.setSecond(get(calendar, UCAL_SECOND));
    if (wants(NSCalendarUnitWeekday)) components.setWeekday(get(calendar, UCAL_DAY_OF_WEEK));
    if (wants(NSCalendarUnitWeekdayOrdinal)) components.setWeekdayOrdinal(get(calendar, UCAL_DAY_OF_WEEK_IN_MONTH));
    // From the 0-based month: August is 7, and 7 / 3 + 1 gives quarter 3.
    if (wants(NSCalendarUnitQuarter)) components.setQuarter(get(calendar, UCAL_MONTH) / 3 + 1);
    if (wants(NSCalendarUnitWeekOfMonth)) components.setWeekOfMonth(get(calendar, UCAL_WEEK_OF_MONTH));
    if (wants(NSCalendarUnitWeekOfYear)) components.setWeekOfYear(get(calendar, UCAL_WEEK_OF_YEAR));
    if (wants(NSCalendarUnitYearForWeekOfYear)) components.setYearForWeekOfYear(get(calendar, UCAL_YEAR_WOY));
    if (wants(NSCalendarUnitNanosecond)) {
        // Milliseconds plus the fraction, in nanoseconds: 250 ms and 0.5 left over give 250500000.
        // Rounding can reach a full second, as 999.9999999 ms does, so the next line caps the
        // result below it.
        long long nanoseconds = std::llround((get(calendar, UCAL_MILLISECOND) + fraction) * 1e6);
        components.setNanosecond(std::min(nanoseconds, 999999999LL));
    }
    return components;
}

// Splits the span between two dates into the units asked for, from large to small. ICU's
// fieldDifference moves the calendar forward by the amount it returns, so each unit measures just
// what the larger ones left. From 15 January 10:00 to 20 March 12:00 in months, days and hours: 2
// months lead to 15 March, 5 days to 20 March, then 2 hours remain. When the second date is the
// earlier one, the amounts are negative.
NSDateComponents differenceOf(icu::Calendar& calendar, NSCalendarUnit units, const NSDate& from, const NSDate& to) {
    NSDateComponents components;
    double fraction = setDate(calendar, from);
    // Measured from the whole millisecond the calendar holds.
    UDate target = DateICU::udate(to) - fraction;
    struct Step {
        NSCalendarUnit unit;
        UCalendarDateFields field;
    };
    // The order matters: a smaller unit placed before a larger one would take up the whole span
    // and leave nothing for it. Quarter shares the month field and comes before month.
    static const Step steps[] = {
        {NSCalendarUnitEra, UCAL_ERA},
        {NSCalendarUnitYear, UCAL_YEAR},
        {NSCalendarUnitYearForWeekOfYear, UCAL_YEAR_WOY},
        {NSCalendarUnitQuarter, UCAL_MONTH},
        {NSCalendarUnitMonth, UCAL_MONTH},
        {NSCalendarUnitWeekOfYear, UCAL_WEEK_OF_YEAR},
        {NSCalendarUnitWeekOfMonth, UCAL_WEEK_OF_MONTH},
        {NSCalendarUnitWeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH},
        {NSCalendarUnitDay, UCAL_DATE},
        {NSCalendarUnitWeekday, UCAL_DAY_OF_WEEK},
        {NSCalendarUnitHour, UCAL_HOUR_OF_DAY},
        {NSCalendarUnitMinute, UCAL_MINUTE},
        {NSCalendarUnitSecond, UCAL_SECOND},
    };
    for (const auto& step : steps) {
        if (!(units & step.unit)) continue;
        UErrorCode status = U_ZERO_ERROR;
        // Kept for the quarter case, which has to undo the move that fieldDifference makes.
        UDate before = calendar.getTime(status);
        int32_t difference = calendar.fieldDifference(target, step.field, status);
        if (U_FAILURE(status)) difference = 0;
        // Eight months give 8 / 3 = 2 quarters. ICU has already moved on by all 8, so the calendar
        // goes back to the time before and forward by 6, which leaves 2 months to measure.
        // Division cuts toward zero, so -8 months give -2 quarters.
        if (step.unit == NSCalendarUnitQuarter) {
            // Whole quarters only; the months left over stay for the smaller units.
            difference /= 3;
            status = U_ZERO_ERROR;
            calendar.setTime(before, status);
            calendar.add(UCAL_MONTH, difference * 3, status);
        }
        components.setValue(difference, step.unit);
    }
    // Whatever the units above did not take up. When nanoseconds are the one unit asked for, this
    // is the whole span: 1.5 seconds give 1500000000.
    if (units & NSCalendarUnitNanosecond) {
        auto now = timeOf(calendar);
        components.setNanosecond(now ? std::llround((target - *now) * 1e6) : 0);
    }
    return components;
}

// Builds a date from whichever components are defined, laid over the default start. Gives no date
// when a value does not fit an ICU field or ICU cannot compute a time. The calendar's zone decides
// which moment the fields mean, so a caller with another zone sets it beforehand.
std::optional<NSDate> dateFrom(icu::Calendar& calendar, const NSDateComponents& c) {
    // The calendar is reused between calls; without clearing, fields left from earlier work would
    // take part in the result.
    calendar.clear();
    // The platform's starting point: 0001-01-01 00:00:00. ICU prefers the fields set last, so they
    // are set from large to small, with a day of the month winning over week fields and a year over
    // a week-based year.
    calendar.set(UCAL_YEAR, 1);
    calendar.set(UCAL_MONTH, 0);
    calendar.set(UCAL_DATE, 1);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    struct Field {
        NSInteger value;
        UCalendarDateFields field;
        int32_t offset;
    };
    // The order carries meaning. The week-based year is set after the default year 1, so it counts
    // when no year is given, yet before the given year, so that one wins when both are there.
    // Likewise the day comes after the week fields.
    const Field fields[] = {
        {c.yearForWeekOfYear(), UCAL_YEAR_WOY, 0},
        {c.era(), UCAL_ERA, 0},
        {c.year(), UCAL_YEAR, 0},
        {c.month(), UCAL_MONTH, -1},
        {c.weekOfYear(), UCAL_WEEK_OF_YEAR, 0},
        {c.weekOfMonth(), UCAL_WEEK_OF_MONTH, 0},
        {c.weekdayOrdinal(), UCAL_DAY_OF_WEEK_IN_MONTH, 0},
        {c.weekday(), UCAL_DAY_OF_WEEK, 0},
        {c.day(), UCAL_DATE, 0},
        {c.hour(), UCAL_HOUR_OF_DAY, 0},
        {c.minute(), UCAL_MINUTE, 0},
        {c.second(), UCAL_SECOND, 0},
    };
    for (const auto& field : fields) {
        if (!defined(field.value)) continue;
        if (!fitsField(field.value)) return std::nullopt;
        // Values outside a field's usual range roll over, since the calendar is lenient: year 2024
        // with month 14 sets month 13 counted from 0, which is February 2025.
        calendar.set(field.field, static_cast<int32_t>(field.value) + field.offset);
    }
    auto time = timeOf(calendar);
    if (!time || !std::isfinite(*time)) return std::nullopt;
    // ICU time is in milliseconds, so 500000000 nanoseconds add 500. They are added to the
    // finished time because ICU has no field that fine.
    if (defined(c.nanosecond())) *time += c.nanosecond() / 1e6;
    return DateICU::date(*time);
}

// Adds the defined components to a date one field at a time. With wrap, each field turns within
// its own range and larger fields are not carried: 31 December plus one day gives 1 December.
// Without it, the result is 1 January of the next year. One failing step gives no date at all.
std::optional<NSDate> adding(icu::Calendar& calendar, const NSDateComponents& c, const NSDate& date, bool wrap) {
    double fraction = setDate(calendar, date);
    struct Field {
        NSInteger value;
        UCalendarDateFields field;
        int32_t factor;
    };
    // Applied from large to small, and the order changes results because ICU pins a day the month
    // lacks. 30 January 2023 plus a month and a day goes to 28 February, then 1 March; day first
    // would go to 31 January, then 28 February. A quarter is added as 3 months.
    const Field fields[] = {
        {c.era(), UCAL_ERA, 1},
        {c.year(), UCAL_YEAR, 1},
        {c.yearForWeekOfYear(), UCAL_YEAR_WOY, 1},
        {c.quarter(), UCAL_MONTH, 3},
        {c.month(), UCAL_MONTH, 1},
        {c.weekOfYear(), UCAL_WEEK_OF_YEAR, 1},
        {c.weekOfMonth(), UCAL_WEEK_OF_MONTH, 1},
        {c.weekdayOrdinal(), UCAL_DAY_OF_WEEK_IN_MONTH, 1},
        {c.day(), UCAL_DATE, 1},
        {c.weekday(), UCAL_DAY_OF_WEEK, 1},
        {c.hour(), UCAL_HOUR_OF_DAY, 1},
        {c.minute(), UCAL_MINUTE, 1},
        {c.second(), UCAL_SECOND, 1},
    };
    for (const auto& field : fields) {
        if (!defined(field.value) || field.value == 0) continue;
        NSInteger amount = field.value * field.factor;
        // The multiplied amount needs its own test: 1000000000 quarters fit a field, but the
        // 3000000000 months they stand for do not.
        if (!fitsField(field.value) || !fitsField(amount)) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        if (wrap)
            calendar.roll(field.field, static_cast<int32_t>(amount), status);
        else
            calendar.add(field.field, static_cast<int32_t>(amount), status);
        if (U_FAILURE(status)) return std::nullopt;
    }
    auto time = timeOf(calendar);
    if (!time) return std::nullopt;
    *time += fraction;
    // Nanoseconds are plain elapsed time, added the same way with and without wrap.
    if (defined(c.nanosecond())) *time += c.nanosecond() / 1e6;
    return DateICU::date(*time);
}

// Sets the wall clock to midnight, which ICU turns into a moment at the next read. Where daylight
// saving skips midnight, that moment is later than 00:00.
void setStartOfDay(icu::Calendar& calendar) {
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

bool isWeekUnit(NSCalendarUnit unit) { return unit == NSCalendarUnitWeekOfYear || unit == NSCalendarUnitWeekOfMonth; }

// The first moment of the unit that holds the date, in milliseconds.
std::optional<UDate> startOf(icu::Calendar& calendar, NSCalendarUnit unit, const NSDate& date) {
    double fraction = setDate(calendar, date);
    // Read before the switch changes any field, because the units up to an hour are worked out
    // from this moment.
    auto whole = timeOf(calendar);
    if (!whole) return std::nullopt;
    int32_t milliseconds = get(calendar, UCAL_MILLISECOND);
    switch (unit) {
    case NSCalendarUnitNanosecond: return *whole + fraction;
    case NSCalendarUnitSecond: return *whole - milliseconds;
    // Minutes and hours are found by taking off the elapsed part, not by setting fields. When
    // clocks go back, one wall time names two moments, and setting fields could land on the other
    // one.
    case NSCalendarUnitMinute: return *whole - (get(calendar, UCAL_SECOND) * 1000.0 + milliseconds);
    case NSCalendarUnitHour:
        return *whole - ((get(calendar, UCAL_MINUTE) * 60.0 + get(calendar, UCAL_SECOND)) * 1000.0 + milliseconds);
    case NSCalendarUnitDay:
    case NSCalendarUnitWeekday: setStartOfDay(calendar); break;
    case NSCalendarUnitWeekOfYear:
    case NSCalendarUnitWeekOfMonth: {
        // Days since the week began. With Monday (2) first, a Wednesday (4) goes back 2 days and a
        // Sunday (1) goes back (1 - 2 + 7) % 7 = 6.
        int32_t back = (get(calendar, UCAL_DAY_OF_WEEK) - calendar.getFirstDayOfWeek() + 7) % 7;
        UErrorCode status = U_ZERO_ERROR;
        calendar.add(UCAL_DATE, -back, status);
        setStartOfDay(calendar);
        break;
    }
    case NSCalendarUnitMonth:
        // Day and clock are set with no read in between, so ICU resolves them together.
        calendar.set(UCAL_DATE, 1);
        setStartOfDay(calendar);
        break;
    case NSCalendarUnitQuarter:
        // Rounds the 0-based month down to its quarter: August, 7, becomes 6, which is July. The
        // day must be set to 1 before the next read, or 31 May would become 31 April and roll over
        // into 1 May.
        calendar.set(UCAL_MONTH, get(calendar, UCAL_MONTH) / 3 * 3);
        calendar.set(UCAL_DATE, 1);
        setStartOfDay(calendar);
        break;
    case NSCalendarUnitYear:
        calendar.set(UCAL_MONTH, 0);
        calendar.set(UCAL_DATE, 1);
        setStartOfDay(calendar);
        break;
    case NSCalendarUnitEra:
        calendar.set(UCAL_YEAR, 1);
        calendar.set(UCAL_MONTH, 0);
        calendar.set(UCAL_DATE, 1);
        setStartOfDay(calendar);
        break;
    case NSCalendarUnitYearForWeekOfYear: {
        int32_t weekYear = get(calendar, UCAL_YEAR_WOY);
        // Setting the week-based year to its own value marks it as newly set, so ICU resolves the
        // date from the week fields that follow rather than from the month and day. In ISO weeks,
        // 1 January 2021 belongs to week-based year 2020, which starts on 30 December 2019.
        calendar.set(UCAL_YEAR_WOY, weekYear);
        calendar.set(UCAL_WEEK_OF_YEAR, 1);
        calendar.set(UCAL_DAY_OF_WEEK, calendar.getFirstDayOfWeek());
        setStartOfDay(calendar);
        break;
    }
    // Units without a start here, such as the weekday ordinal. compareDate then falls back to the
    // exact times.
    default: return std::nullopt;
    }
    return timeOf(calendar);
}

// The unit's field for stepping from one unit to the next.
std::optional<std::pair<UCalendarDateFields, int32_t>> stepOf(NSCalendarUnit unit) {
    // Covers the units whose length varies. The fixed ones are answered by intervalOf before it
    // asks, and for a unit missing here, such as the era, intervalOf finds no interval.
    switch (unit) {
    case NSCalendarUnitDay:
    case NSCalendarUnitWeekday: return std::pair{UCAL_DATE, 1};
    case NSCalendarUnitWeekOfYear:
    case NSCalendarUnitWeekOfMonth: return std::pair{UCAL_WEEK_OF_YEAR, 1};
    case NSCalendarUnitMonth: return std::pair{UCAL_MONTH, 1};
    case NSCalendarUnitQuarter: return std::pair{UCAL_MONTH, 3};
    case NSCalendarUnitYear: return std::pair{UCAL_YEAR, 1};
    case NSCalendarUnitYearForWeekOfYear: return std::pair{UCAL_YEAR_WOY, 1};
    default: return std::nullopt;
    }
}

// Finds the start of the unit around a date and its length in seconds. Days and longer units are
// measured from this start to the next one, so a day on which clocks go forward an hour gives
// 82800 rather than 86400. On false, start may already have been written.
bool intervalOf(icu::Calendar& calendar, NSCalendarUnit unit, const NSDate& date, UDate& start, double& seconds) {
    auto first = startOf(calendar, unit, date);
    if (!first) return false;
    start = *first;
    switch (unit) {
    case NSCalendarUnitNanosecond: seconds = 1e-9; return true;
    case NSCalendarUnitSecond: seconds = 1; return true;
    case NSCalendarUnitMinute: seconds = 60; return true;
    case NSCalendarUnitHour: seconds = 3600; return true;
    default: break;
    }
    auto step = stepOf(unit);
    if (!step) return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(start, status);
    calendar.add(step->first, step->second, status);
    auto stepped = timeOf(calendar);
    if (U_FAILURE(status) || !stepped) return false;
    // A start moved by a skipped midnight comes back to the unit's real start.
    auto next = startOf(calendar, unit, DateICU::date(*stepped));
    if (!next) return false;
    // Both starts are in milliseconds; the length is wanted in seconds.
    seconds = (*next - start) / 1000.0;
    return true;
}

}  // namespace

NSCalendar::NSCalendar() : _data(std::make_unique<Data>()) {}
NSCalendar::~NSCalendar() = default;

// Accepts two identifiers and changes nothing for any other. The default zone and current locale
// are taken now and kept, so later changes to those settings do not reach this calendar unless a
// setter clears the field to null.
bool NSCalendar::initWithCalendarIdentifier(const std::string& identifier) {
    if (identifier != NSCalendarIdentifierGregorian && identifier != NSCalendarIdentifierISO8601) return false;
    _identifier = identifier;
    _timeZone = NSTimeZone::defaultTimeZone();
    _locale = NSLocale::currentLocale();
    return true;
}

std::shared_ptr<NSCalendar> NSCalendar::currentCalendar() { return calendarWithIdentifier(NSCalendarIdentifierGregorian); }

// One shared object whose zone and locale stay null, so effectiveZone and effectiveLocale look up
// the current ones at each use. It skips initWithCalendarIdentifier, which would fix them. As it
// is shared, a setter called on it acts for all who hold it.
std::shared_ptr<NSCalendar> NSCalendar::autoupdatingCurrentCalendar() {
    static const std::shared_ptr<NSCalendar> calendar = [] {
        auto made = NSAlloc<NSCalendar>();
        made->_identifier = NSCalendarIdentifierGregorian;
        made->_autoupdating = true;
        return made;
    }();
    return calendar;
}

std::shared_ptr<NSCalendar> NSCalendar::calendarWithIdentifier(const std::string& identifier) {
    auto calendar = NSAlloc<NSCalendar>();
    return calendar->initWithCalendarIdentifier(identifier) ? calendar : nullptr;
}

// Takes no lock itself; the methods here call it with the mutex held. The same goes for
// effectiveLocale.
std::shared_ptr<NSTimeZone> NSCalendar::effectiveZone() const {
    return _timeZone ? _timeZone : NSTimeZone::defaultTimeZone();
}

std::shared_ptr<NSLocale> NSCalendar::effectiveLocale() const {
    return _locale ? _locale : NSLocale::currentLocale();
}

// Runs the work on the ICU calendar brought up to date with this calendar's settings, under the lock.
template <class F> auto NSCalendar::withCalendar(F&& work) const {
    // Held for the whole of the work, as the ICU calendar is changed even by methods that only
    // read. The mutex is not recursive, so the work must not call methods of this object that
    // lock, such as timeZone() or firstWeekday(); it would deadlock.
    std::lock_guard lock(_data->mutex);
    Data& data = *_data;
    auto zone = DateICU::data(effectiveZone());
    auto locale = effectiveLocale();
    std::string identifier = locale->localeIdentifier();
    // Compared by identifier rather than by object, so a different locale object with the same
    // identifier keeps the calendar.
    if (!data.calendar || identifier != data.localeIdentifier) {
        icu::Locale icuLocale = DateICU::locale(locale);
        UErrorCode status = U_ZERO_ERROR;
        // A locale may name another calendar, as th_TH@calendar=buddhist does; this puts Gregorian
        // in its place. The status is reset afterwards because ICU functions do nothing when
        // handed one that already holds a failure.
        icuLocale.setKeywordValue("calendar", "gregorian", status);
        status = U_ZERO_ERROR;
        // The ICU calendar takes ownership of the zone passed here, so it gets a clone and the
        // shared zone stays intact.
        auto made = std::make_unique<icu::GregorianCalendar>(zone->zone->clone(), icuLocale, status);
        if (U_FAILURE(status)) {
            // Falls back to the en_US rules. The wanted identifier is still recorded below, so
            // later calls use this calendar instead of trying the same locale again.
            status = U_ZERO_ERROR;
            made = std::make_unique<icu::GregorianCalendar>(zone->zone->clone(), icu::Locale("en_US"), status);
        }
        data.localeFirstWeekday = made->getFirstDayOfWeek();
        data.localeMinimumDays = made->getMinimalDaysInFirstWeek();
        // ISO 8601 weeks do not depend on the locale: they start on Monday, and week 1 needs at
        // least 4 days in the year. Explicit settings still win further down.
        if (_identifier == NSCalendarIdentifierISO8601) {
            data.localeFirstWeekday = UCAL_MONDAY;
            data.localeMinimumDays = 4;
        }
        data.calendar = std::move(made);
        data.localeIdentifier = identifier;
        data.zone = zone;
    }
    icu::Calendar& calendar = *data.calendar;
    if (zone != data.zone) {
        // Unlike the constructor, this takes the zone by reference and copies it, so no clone is
        // needed.
        calendar.setTimeZone(*zone->zone);
        data.zone = zone;
    }
    // Zero means not set and falls back to the locale's rule. Applied on each run, because the
    // setters change just the fields of this object and leave the ICU calendar alone.
    calendar.setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(_firstWeekday ? _firstWeekday : data.localeFirstWeekday));
    calendar.setMinimalDaysInFirstWeek(static_cast<uint8_t>(_minimumDays ? _minimumDays : data.localeMinimumDays));
    // dateFrom relies on this to roll values over: 32 January becomes 1 February instead of an
    // error.
    calendar.setLenient(true);
    return work(calendar);
}

std::shared_ptr<NSTimeZone> NSCalendar::timeZone() const {
    std::lock_guard lock(_data->mutex);
    return effectiveZone();
}

// Null is allowed and makes the calendar follow the default zone again. The ICU calendar picks the
// change up at the next withCalendar.
void NSCalendar::setTimeZone(std::shared_ptr<NSTimeZone> zone) {
    std::lock_guard lock(_data->mutex);
    _timeZone = std::move(zone);
}

std::shared_ptr<NSLocale> NSCalendar::locale() const {
    std::lock_guard lock(_data->mutex);
    return effectiveLocale();
}

void NSCalendar::setLocale(std::shared_ptr<NSLocale> locale) {
    std::lock_guard lock(_data->mutex);
    _locale = std::move(locale);
}

// Goes through withCalendar so that the answer is the rule in force, be it the override, the ISO
// one or the locale's.
NSUInteger NSCalendar::firstWeekday() const {
    return withCalendar([](icu::Calendar& calendar) { return static_cast<NSUInteger>(calendar.getFirstDayOfWeek()); });
}

void NSCalendar::setFirstWeekday(NSUInteger weekday) {
    std::lock_guard lock(_data->mutex);
    // Weekdays run from 1, Sunday, to 7; anything else drops the override.
    _firstWeekday = weekday >= 1 && weekday <= 7 ? weekday : 0;
}

NSUInteger NSCalendar::minimumDaysInFirstWeek() const {
    return withCalendar(
        [](icu::Calendar& calendar) { return static_cast<NSUInteger>(calendar.getMinimalDaysInFirstWeek()); });
}

void NSCalendar::setMinimumDaysInFirstWeek(NSUInteger days) {
    std::lock_guard lock(_data->mutex);
    _minimumDays = days >= 1 && days <= 7 ? days : 0;
}

NSDateComponents NSCalendar::components(NSCalendarUnit units, const NSDate& date) const {
    auto components = withCalendar([&](icu::Calendar& calendar) { return componentsAt(calendar, units, date); });
    // The components refer to this same object, not to a copy. When no shared_ptr owns it, lock()
    // gives null and no calendar is passed on.
    if (units & NSCalendarUnitCalendar)
        components.setCalendar(std::const_pointer_cast<NSCalendar>(
            std::static_pointer_cast<const NSCalendar>(weak_from_this().lock())));
    // timeZone() takes the mutex, so this has to stay outside the work above.
    if (units & NSCalendarUnitTimeZone) components.setTimeZone(timeZone());
    return components;
}

NSDateComponents NSCalendar::components(NSCalendarUnit units, const NSDate& fromDate, const NSDate& toDate) const {
    return withCalendar([&](icu::Calendar& calendar) { return differenceOf(calendar, units, fromDate, toDate); });
}

NSInteger NSCalendar::component(NSCalendarUnit unit, const NSDate& date) const {
    return components(unit, date).valueForComponent(unit);
}

std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& components) const {
    return withCalendar([&](icu::Calendar& calendar) -> std::optional<NSDate> {
        if (!components.timeZone()) return dateFrom(calendar, components);
        // The components' own zone, for this one build.
        std::unique_ptr<icu::TimeZone> own(calendar.getTimeZone().clone());
        // ICU drops its old zone here, which is why that zone was cloned beforehand.
        calendar.setTimeZone(*DateICU::data(components.timeZone())->zone);
        auto date = dateFrom(calendar, components);
        // Must be put back: withCalendar compares against the recorded zone, which has not
        // changed, and would not notice that the ICU calendar still held another one.
        calendar.setTimeZone(*own);
        return date;
    });
}

std::optional<NSDate> NSCalendar::dateByAddingComponents(const NSDateComponents& components, const NSDate& date,
                                                         NSCalendarOptions options) const {
    return withCalendar([&](icu::Calendar& calendar) {
        return adding(calendar, components, date, (options & NSCalendarWrapComponents) != 0);
    });
}

std::optional<NSDate> NSCalendar::dateByAddingUnit(NSCalendarUnit unit, NSInteger value, const NSDate& date,
                                                   NSCalendarOptions options) const {
    NSDateComponents components;
    components.setValue(value, unit);
    return dateByAddingComponents(components, date, options);
}

std::optional<NSDate> NSCalendar::dateBySettingHour(NSInteger hour, NSInteger minute, NSInteger second,
                                                    const NSDate& date, NSCalendarOptions) const {
    // Checked here because the lenient calendar would otherwise turn hour 24 into midnight of the
    // next day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    return withCalendar([&](icu::Calendar& calendar) -> std::optional<NSDate> {
        // The returned fraction is dropped on purpose of the result: with milliseconds set to 0 as
        // well, the date falls on a whole second.
        setDate(calendar, date);
        setStartOfDay(calendar);
        calendar.set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(hour));
        calendar.set(UCAL_MINUTE, static_cast<int32_t>(minute));
        calendar.set(UCAL_SECOND, static_cast<int32_t>(second));
        auto time = timeOf(calendar);
        if (!time) return std::nullopt;
        return DateICU::date(*time);
    });
}

// The values the smaller unit can take within the larger one, as first value and count. Days in
// the month of a February 2024 date give {1, 29}. Pairs with no answer give NSNotFound in both
// parts. Clock ranges are fixed, so a day shortened by daylight saving still has {0, 24} hours.
NSRange NSCalendar::rangeOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, const NSDate& date) const {
    const NSRange none{static_cast<NSUInteger>(NSNotFound), static_cast<NSUInteger>(NSNotFound)};
    return withCalendar([&](icu::Calendar& calendar) -> NSRange {
        setDate(calendar, date);
        auto actual = [&](UCalendarDateFields field) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t low = calendar.getActualMinimum(field, status);
            int32_t high = calendar.getActualMaximum(field, status);
            if (U_FAILURE(status)) return none;
            return NSRange{static_cast<NSUInteger>(low), static_cast<NSUInteger>(high - low + 1)};
        };
        bool inWeek = isWeekUnit(larger);
        bool dayOrLarger = larger == NSCalendarUnitDay || larger == NSCalendarUnitWeekday || inWeek ||
                           larger == NSCalendarUnitMonth || larger == NSCalendarUnitQuarter ||
                           larger == NSCalendarUnitYear || larger == NSCalendarUnitYearForWeekOfYear ||
                           larger == NSCalendarUnitEra;
        switch (smaller) {
        case NSCalendarUnitNanosecond:
            return larger == NSCalendarUnitNanosecond ? none : NSRange{0, 1000000000};
        case NSCalendarUnitSecond:
            return larger == NSCalendarUnitSecond || larger == NSCalendarUnitNanosecond ? none : NSRange{0, 60};
        case NSCalendarUnitMinute:
            return larger == NSCalendarUnitHour || dayOrLarger ? NSRange{0, 60} : none;
        case NSCalendarUnitHour: return dayOrLarger ? NSRange{0, 24} : none;
        case NSCalendarUnitDay:
            if (larger == NSCalendarUnitMonth) return actual(UCAL_DATE);
            if (larger == NSCalendarUnitYear) return actual(UCAL_DAY_OF_YEAR);
            if (inWeek) {
                auto start = startOf(calendar, NSCalendarUnitWeekOfYear, date);
                if (!start) return none;
                UErrorCode status = U_ZERO_ERROR;
                calendar.setTime(*start, status);
                // The location is the day of the month on which the week starts, so a week
                // beginning on 29 April gives {29, 7} although it runs into May.
                return NSRange{static_cast<NSUInteger>(get(calendar, UCAL_DATE)), 7};
            }
            return none;
        case NSCalendarUnitWeekday:
            return inWeek || larger == NSCalendarUnitMonth || larger == NSCalendarUnitYear ? NSRange{1, 7} : none;
        case NSCalendarUnitWeekdayOrdinal:
            if (larger != NSCalendarUnitMonth) return none;
            {
                UErrorCode status = U_ZERO_ERROR;
                int32_t days = calendar.getActualMaximum(UCAL_DATE, status);
                // Rounds up, counting a started week: 28 days give 4, 29 to 31 give 5.
                return NSRange{1, static_cast<NSUInteger>((days + 6) / 7)};
            }
        case NSCalendarUnitWeekOfMonth: return larger == NSCalendarUnitMonth ? actual(UCAL_WEEK_OF_MONTH) : none;
        case NSCalendarUnitWeekOfYear:
            if (larger == NSCalendarUnitYearForWeekOfYear) return actual(UCAL_WEEK_OF_YEAR);
            if (larger == NSCalendarUnitYear) {
                // Weeks that touch the calendar year, counted from the one holding 1 January.
                calendar.set(UCAL_DAY_OF_YEAR, 1);
                // Days of the first week that fall before 1 January. In 2000, a leap year starting
                // on a Saturday, weeks from Sunday give an offset of 6, and (366 - 1 + 6) / 7 + 1
                // = 54 weeks.
                NSInteger offset = localWeekday(get(calendar, UCAL_DAY_OF_WEEK), calendar.getFirstDayOfWeek()) - 1;
                UErrorCode status = U_ZERO_ERROR;
                int32_t days = calendar.getActualMaximum(UCAL_DAY_OF_YEAR, status);
                return NSRange{1, static_cast<NSUInteger>((days - 1 + offset) / 7 + 1)};
            }
            return none;
        case NSCalendarUnitMonth:
            return larger == NSCalendarUnitYear ? NSRange{1, 12} : none;
        case NSCalendarUnitQuarter: return larger == NSCalendarUnitYear ? NSRange{1, 4} : none;
        default: return none;
        }
    });
}

// Either output pointer may be null. Both are written after the search has succeeded, so on false
// the caller's values stay as they were.
bool NSCalendar::rangeOfUnit(NSCalendarUnit unit, NSDate* startDate, NSTimeInterval* interval, const NSDate& date) const {
    UDate start = 0;
    double seconds = 0;
    bool found = withCalendar([&](icu::Calendar& calendar) { return intervalOf(calendar, unit, date, start, seconds); });
    if (!found) return false;
    if (startDate) *startDate = DateICU::date(start);
    if (interval) *interval = seconds;
    return true;
}

// Which one of the smaller units the date lies in, counted from 1 within the larger unit. The
// clock cases count wall time from the fields: 01:01:01 is second (1 * 60 + 1) * 60 + 1 + 1 = 3662
// of its day. Pairs without an answer give NSNotFound.
NSUInteger NSCalendar::ordinalityOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, const NSDate& date) const {
    const NSUInteger none = static_cast<NSUInteger>(NSNotFound);
    return withCalendar([&](icu::Calendar& calendar) -> NSUInteger {
        setDate(calendar, date);
        auto value = [&](UCalendarDateFields field) { return static_cast<NSUInteger>(get(calendar, field)); };
        int32_t first = calendar.getFirstDayOfWeek();
        bool inWeek = isWeekUnit(larger);
        NSUInteger hour = value(UCAL_HOUR_OF_DAY), minute = value(UCAL_MINUTE), second = value(UCAL_SECOND);
        switch (smaller) {
        case NSCalendarUnitDay:
        case NSCalendarUnitWeekday:
            if (inWeek) return localWeekday(get(calendar, UCAL_DAY_OF_WEEK), first);
            // Counts how often this weekday has come up in the month: the 15th is the third of its
            // kind.
            if (smaller == NSCalendarUnitWeekday && larger == NSCalendarUnitMonth) return value(UCAL_DAY_OF_WEEK_IN_MONTH);
            if (larger == NSCalendarUnitMonth) return value(UCAL_DATE);
            if (larger == NSCalendarUnitYear) return value(UCAL_DAY_OF_YEAR);
            return none;
        case NSCalendarUnitWeekdayOrdinal:
            return larger == NSCalendarUnitMonth ? value(UCAL_DAY_OF_WEEK_IN_MONTH) : none;
        case NSCalendarUnitHour:
            return larger == NSCalendarUnitDay ? hour + 1 : none;
        case NSCalendarUnitMinute:
            if (larger == NSCalendarUnitHour) return minute + 1;
            if (larger == NSCalendarUnitDay) return hour * 60 + minute + 1;
            return none;
        case NSCalendarUnitSecond:
            if (larger == NSCalendarUnitMinute) return second + 1;
            if (larger == NSCalendarUnitHour) return minute * 60 + second + 1;
            if (larger == NSCalendarUnitDay) return (hour * 60 + minute) * 60 + second + 1;
            return none;
        case NSCalendarUnitMonth:
            if (larger == NSCalendarUnitYear) return value(UCAL_MONTH) + 1;
            if (larger == NSCalendarUnitQuarter) return value(UCAL_MONTH) % 3 + 1;
            return none;
        case NSCalendarUnitQuarter: return larger == NSCalendarUnitYear ? value(UCAL_MONTH) / 3 + 1 : none;
        case NSCalendarUnitWeekOfMonth: return larger == NSCalendarUnitMonth ? value(UCAL_WEEK_OF_MONTH) : none;
        case NSCalendarUnitWeekOfYear:
            if (larger == NSCalendarUnitYearForWeekOfYear) return value(UCAL_WEEK_OF_YEAR);
            if (larger == NSCalendarUnitYear) {
                // Read before the calendar moves to 1 January, which is needed for the offset. In
                // 2024, starting on a Monday, with weeks from Sunday the offset is 1: 6 January
                // gives (5 + 1) / 7 + 1 = 1 and 7 January gives 2.
                int32_t dayOfYear = get(calendar, UCAL_DAY_OF_YEAR);
                calendar.set(UCAL_DAY_OF_YEAR, 1);
                NSInteger offset = localWeekday(get(calendar, UCAL_DAY_OF_WEEK), first) - 1;
                return static_cast<NSUInteger>((dayOfYear - 1 + offset) / 7 + 1);
            }
            return none;
        case NSCalendarUnitYear: return larger == NSCalendarUnitEra ? value(UCAL_YEAR) : none;
        default: return none;
        }
    });
}

NSDate NSCalendar::startOfDayForDate(const NSDate& date) const {
    // Starts out as the date itself, which is what comes back when no start of day is found.
    NSDate start = date;
    rangeOfUnit(NSCalendarUnitDay, &start, nullptr, date);
    return start;
}

bool NSCalendar::isDateInToday(const NSDate& date) const { return isDate(date, NSDate::date()); }

bool NSCalendar::isDateInYesterday(const NSDate& date) const {
    // Steps by a calendar day, not by 24 hours, so it holds on days that daylight saving makes
    // shorter or longer.
    auto yesterday = dateByAddingUnit(NSCalendarUnitDay, -1, NSDate::date());
    return yesterday && isDate(date, *yesterday);
}

bool NSCalendar::isDateInTomorrow(const NSDate& date) const {
    auto tomorrow = dateByAddingUnit(NSCalendarUnitDay, 1, NSDate::date());
    return tomorrow && isDate(date, *tomorrow);
}

bool NSCalendar::isDateInWeekend(const NSDate& date) const {
    return withCalendar([&](icu::Calendar& calendar) {
        UErrorCode status = U_ZERO_ERROR;
        // Which days are the weekend comes from ICU's data for the locale, so it need not be
        // Saturday and Sunday. A failure counts as not in the weekend.
        return static_cast<bool>(calendar.isWeekend(DateICU::udate(date), status)) && U_SUCCESS(status);
    });
}

bool NSCalendar::isDate(const NSDate& date1, const NSDate& date2) const {
    return compareDate(date1, date2, NSCalendarUnitDay) == NSOrderedSame;
}

bool NSCalendar::isDate(const NSDate& date1, const NSDate& date2, NSCalendarUnit unit) const {
    return compareDate(date1, date2, unit) == NSOrderedSame;
}

// Compares the starts of the units holding the two dates, so dates within one unit are equal:
// 09:00 and 17:00 of one day are the same by day. Weekday acts like day here, so two different
// Mondays differ.
NSComparisonResult NSCalendar::compareDate(const NSDate& date1, const NSDate& date2, NSCalendarUnit unit) const {
    // Both starts are found in one run, so a setter on another thread cannot change the zone or
    // week rules between them.
    auto starts = withCalendar([&](icu::Calendar& calendar) {
        return std::pair{startOf(calendar, unit, date1), startOf(calendar, unit, date2)};
    });
    // With no start for the unit, the exact time stands in.
    double first = starts.first ? *starts.first : DateICU::udate(date1);
    double second = starts.second ? *starts.second : DateICU::udate(date2);
    if (first < second) return NSOrderedAscending;
    if (first > second) return NSOrderedDescending;
    return NSOrderedSame;
}
