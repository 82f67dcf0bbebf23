/*
 * Converts dates to text and back through an ICU SimpleDateFormat that is built on demand from the
 * formatter's settings and then cached. Most setters store a value and drop the cache, so the next
 * format or parse call rebuilds it. The pattern is either given explicitly or derived from two
 * styles and the locale; a flag records which, because a locale change must recompute a derived
 * pattern and leave an explicit one alone. Patterns and symbol names come from the locale with its
 * calendar forced to Gregorian. Formatters share one piece of state, the mutex-guarded
 * initialisation hook.
 */
#include "Foundation/NSDateFormatter.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <mutex>

#include "DateICU.h"

struct NSDateFormatter::Data {
    std::unique_ptr<icu::SimpleDateFormat> format;  // null when the pattern cannot be used
};

namespace {

std::mutex formatterHookMutex;
std::function<void(NSDateFormatter&)> initializationHook;  // guarded by formatterHookMutex

icu::DateFormat::EStyle icuDateStyle(NSDateFormatterStyle style) {
    switch (style) {
    case NSDateFormatterShortStyle: return icu::DateFormat::kShort;
    case NSDateFormatterMediumStyle: return icu::DateFormat::kMedium;
    case NSDateFormatterLongStyle: return icu::DateFormat::kLong;
    case NSDateFormatterFullStyle: return icu::DateFormat::kFull;
    default: return icu::DateFormat::kNone;
    }
}

// The locale with the Gregorian calendar's names, whatever calendar the locale would choose.
icu::Locale gregorianLocale(const std::shared_ptr<NSLocale>& locale) {
    icu::Locale icuLocale = DateICU::locale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // ICU gives th_TH the Buddhist calendar, where 2024 is 2567; the keyword overrides such
    // defaults, so styles, templates and names agree with the Gregorian calendar that formatter()
    // installs.
    icuLocale.setKeywordValue("calendar", "gregorian", status);
    return icuLocale;
}

// Passed to symbols() as a plain int, since this enum is local to the source file and the header
// cannot name it.
enum SymbolKind { Weekdays, ShortWeekdays, VeryShortWeekdays, Months, ShortMonths, AmPm };

}  // namespace

// Both are defined here because the unique_ptr member needs the complete Data type to destroy it.
NSDateFormatter::NSDateFormatter() = default;
NSDateFormatter::~NSDateFormatter() = default;

void NSDateFormatter::init() {
    _locale = NSLocale::currentLocale();
    _timeZone = NSTimeZone::defaultTimeZone();
    changed();
    // The hook is copied under the lock but called after its release, so a hook may itself install
    // another one without deadlocking on the mutex.
    std::function<void(NSDateFormatter&)> hook;
    {
        std::lock_guard lock(formatterHookMutex);
        hook = initializationHook;
    }
    if (hook) hook(*this);
}

void NSDateFormatter::setInitializationHook(std::function<void(NSDateFormatter&)> hook) {
    std::lock_guard lock(formatterHookMutex);
    initializationHook = std::move(hook);
}

void NSDateFormatter::changed() const { _data.reset(); }

// The early return also requires that styles are off: with styles on, an equal pattern must still
// clear the flag, or a later setLocale would recompute it.
void NSDateFormatter::setDateFormat(const std::string& format) {
    // Setting the pattern it already has keeps the compiled formatter: caches of formatters set it on every use.
    if (!_usesStyles && format == _dateFormat) return;
    _dateFormat = format;
    _usesStyles = false;
    changed();
}

// Derives the pattern from both styles and the locale and stores it as text, so formatter()
// compiles it just like an explicit one. With both styles at none the pattern stays empty.
void NSDateFormatter::applyStyles() {
    _usesStyles = true;
    _dateFormat.clear();
    if (_dateStyle != NSDateFormatterNoStyle || _timeStyle != NSDateFormatterNoStyle) {
        std::unique_ptr<icu::DateFormat> styled(
            icu::DateFormat::createDateTimeInstance(icuDateStyle(_dateStyle), icuDateStyle(_timeStyle), gregorianLocale(_locale)));
        // Only SimpleDateFormat can report its pattern. The cast gives null for another type or
        // for a failed creation, and the pattern then stays empty.
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
            icu::UnicodeString pattern;
            _dateFormat = DateICU::utf8(simple->toPattern(pattern));
        }
    }
    changed();
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
    _dateStyle = style;
    applyStyles();
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
    _timeStyle = style;
    applyStyles();
}

std::string NSDateFormatter::dateFormatFromTemplate(const std::string& dateTemplate, NSUInteger,
                                                    const std::shared_ptr<NSLocale>& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(gregorianLocale(locale), status));
    if (U_FAILURE(status)) return {};
    icu::UnicodeString pattern = generator->getBestPattern(DateICU::unicode(dateTemplate), status);
    if (U_FAILURE(status)) return {};
    return DateICU::utf8(pattern);
}

// The result is stored as an explicit pattern, so a later setLocale does not apply the template
// again.
void NSDateFormatter::setLocalizedDateFormatFromTemplate(const std::string& dateTemplate) {
    setDateFormat(dateFormatFromTemplate(dateTemplate, 0, _locale));
}

void NSDateFormatter::setLocale(std::shared_ptr<NSLocale> locale) {
    _locale = locale ? std::move(locale) : NSLocale::currentLocale();
    // An explicit pattern keeps its text, but the compiled formatter holds the old locale's month
    // and day names and must still be dropped.
    if (_usesStyles)
        applyStyles();
    else
        changed();
}

void NSDateFormatter::setTimeZone(std::shared_ptr<NSTimeZone> zone) {
    if (!zone) zone = NSTimeZone::defaultTimeZone();
    // A zone equal by pointer or by value keeps the compiled formatter, which is costly to
    // rebuild.
    if (zone == _timeZone || (zone && _timeZone && zone->isEqualToTimeZone(*_timeZone))) return;
    _timeZone = std::move(zone);
    changed();
}

std::shared_ptr<NSCalendar> NSDateFormatter::calendar() const {
    if (_calendar) return _calendar;
    // A new object is built on each such call and not stored, so changing it has no effect on this
    // formatter until it is passed to setCalendar.
    auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setLocale(_locale);
    calendar->setTimeZone(_timeZone);
    return calendar;
}

void NSDateFormatter::setCalendar(std::shared_ptr<NSCalendar> calendar) {
    _calendar = std::move(calendar);
    changed();
}

void NSDateFormatter::setLenient(bool lenient) {
    _lenient = lenient;
    changed();
}

void NSDateFormatter::setTwoDigitStartDate(std::optional<NSDate> date) {
    _twoDigitStartDate = date;
    changed();
}

// The cache stays valid here: dateFromString reads the default date on each parse, and it is not
// built into the ICU object.
void NSDateFormatter::setDefaultDate(std::optional<NSDate> date) { _defaultDate = date; }

// Data is stored before the build starts, so a pattern that ICU rejects leaves a cached null
// format and is not compiled again until changed() runs. Callers must test the format for null.
NSDateFormatter::Data& NSDateFormatter::formatter() const {
    if (_data) return *_data;
    _data = std::make_unique<Data>();
    icu::Locale locale = gregorianLocale(_locale);
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(DateICU::unicode(_dateFormat), locale, status);
    if (U_FAILURE(status)) return *_data;
    // The calendar's constructor adopts the zone, hence the release().
    auto calendar = std::make_unique<icu::GregorianCalendar>(DateICU::zone(_timeZone).release(), locale, status);
    if (U_FAILURE(status)) return *_data;
    if (_calendar) {
        // The cast relies on both sides numbering the weekdays alike; in ICU Sunday is 1.
        calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(_calendar->firstWeekday()));
        calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(_calendar->minimumDaysInFirstWeek()));
    }
    // The calendar must be adopted before leniency is set, because ICU's setLenient acts on the
    // calendar the format holds at that moment.
    format->adoptCalendar(calendar.release());
    format->setLenient(_lenient);
    if (_twoDigitStartDate) {
        // With a start of 1 January 1950, "51" is read as 1951 and "49" as 2049. A failure here
        // does not stop the format from being stored.
        format->set2DigitYearStart(DateICU::udate(*_twoDigitStartDate), status);
        status = U_ZERO_ERROR;
    }
    _data->format = std::move(format);
    return *_data;
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
    auto& format = formatter().format;
    if (!format) return {};
    icu::UnicodeString text;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    format->format(DateICU::udate(date), text, position, status);
    return U_SUCCESS(status) ? DateICU::utf8(text) : std::string();
}

std::optional<NSDate> NSDateFormatter::dateFromString(const std::string& text) const {
    auto& format = formatter().format;
    if (!format || text.empty()) return std::nullopt;
    icu::UnicodeString input = DateICU::unicode(text);
    // One parse on a calendar holding the default date, in the given zone and leniency.
    auto parse = [&](const icu::TimeZone* zone, bool lenient) -> std::optional<UDate> {
        // Parsing writes fields, zone and leniency into the calendar, so each attempt works on a
        // clone and leaves the cached format's calendar untouched.
        std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
        if (zone) calendar->setTimeZone(*zone);
        UErrorCode status = U_ZERO_ERROR;
        if (_defaultDate) {
            calendar->setTime(DateICU::udate(*_defaultDate), status);
        } else {
            calendar->clear();
            // 2000 is a leap year, so "02-29" under the pattern "MM-dd" passes the strict check.
            // Setting the computed instant back turns these values into derived fields, which
            // fields read from the text then outrank.
            calendar->set(2000, UCAL_JANUARY, 1, 0, 0, 0);
            calendar->setTime(calendar->getTime(status), status);
        }
        calendar->setLenient(lenient);
        icu::ParsePosition position(0);
        format->parse(input, *calendar, position);
        // ICU stops quietly at trailing text: "2024-01-05x" under "yyyy-MM-dd" ends at index 10 of
        // 11, so the index is compared with the length. This holds in lenient mode too.
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
        status = U_ZERO_ERROR;
        // A strict calendar checks its fields when the time is computed, so 30 February can get
        // through the parse and fail here.
        UDate time = calendar->getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        return time;
    };
    if (auto time = parse(nullptr, _lenient)) return DateICU::date(*time);
    if (_lenient) return std::nullopt;
    // A strict failure may only be the zone skipping that local time: when the same fields are
    // valid in GMT, which skips nothing, take the zone's reading of them, moved past the gap.
    std::unique_ptr<icu::TimeZone> gmt(icu::TimeZone::getGMT()->clone());
    // Fields that are really out of range, such as 30 February, fail in GMT as well and are
    // rejected before the lenient attempt could roll them over.
    if (!parse(gmt.get(), false)) return std::nullopt;
    // In New York, 2024-03-10 02:30 does not exist: it fails strictly, passes in GMT, and is read
    // leniently as 03:30 daylight time.
    if (auto time = parse(nullptr, true)) return DateICU::date(*time);
    return std::nullopt;
}

std::string NSDateFormatter::localizedStringFromDate(const NSDate& date, NSDateFormatterStyle dateStyle,
                                                     NSDateFormatterStyle timeStyle) {
    // init() runs the hook on this formatter first; the style setters follow, so they replace a
    // pattern the hook may have set.
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateStyle(dateStyle);
    formatter->setTimeStyle(timeStyle);
    return formatter->stringFromDate(date);
}

std::string NSDateFormatter::AMSymbol() const {
    auto names = symbols(AmPm);
    return names.size() > 0 ? names[0] : "AM";
}

std::string NSDateFormatter::PMSymbol() const {
    auto names = symbols(AmPm);
    return names.size() > 1 ? names[1] : "PM";
}

std::vector<std::string> NSDateFormatter::symbols(int kind) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols names(gregorianLocale(_locale), status);
    std::vector<std::string> list;
    if (U_FAILURE(status)) return list;
    int32_t count = 0;
    // Points into names, so the entries are converted to UTF-8 before that object goes away. It
    // stays null for an unknown kind, which gives an empty list.
    const icu::UnicodeString* strings = nullptr;
    int32_t first = 0;
    using Symbols = icu::DateFormatSymbols;
    switch (kind) {
    case Weekdays: strings = names.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE); first = 1; break;
    case ShortWeekdays: strings = names.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED); first = 1; break;
    case VeryShortWeekdays: strings = names.getWeekdays(count, Symbols::STANDALONE, Symbols::NARROW); first = 1; break;
    case Months: strings = names.getMonths(count, Symbols::FORMAT, Symbols::WIDE); break;
    case ShortMonths: strings = names.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED); break;
    case AmPm: strings = names.getAmPmStrings(count); break;
    default: break;
    }
    // ICU's weekday lists keep an empty entry 0 so that Sunday is 1.
    for (int32_t i = first; strings && i < count; ++i) list.push_back(DateICU::utf8(strings[i]));
    return list;
}

std::vector<std::string> NSDateFormatter::weekdaySymbols() const { return symbols(Weekdays); }
std::vector<std::string> NSDateFormatter::shortWeekdaySymbols() const { return symbols(ShortWeekdays); }
std::vector<std::string> NSDateFormatter::veryShortWeekdaySymbols() const { return symbols(VeryShortWeekdays); }
std::vector<std::string> NSDateFormatter::monthSymbols() const { return symbols(Months); }
std::vector<std::string> NSDateFormatter::shortMonthSymbols() const { return symbols(ShortMonths); }
