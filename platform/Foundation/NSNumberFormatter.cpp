/*
 * Wraps an ICU DecimalFormat that is built lazily from the style, the locale and the values set on
 * top of them. Setters only record a value and call changed(), which discards the built format;
 * the next getter, formatting or parsing call rebuilds it through formatter(). Getters read from
 * the built format, so they report what ICU will really use, including the locale's defaults. When
 * ICU gives no usable format, getters return zero, false or empty text and conversions return an
 * empty result.
 */
#include "Foundation/NSNumberFormatter.h"

#include <unicode/curramt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/numfmt.h>

#include "DateICU.h"

// The wrapper separates two states: a null _data means not built yet, while a null format inside
// it means building was tried and failed.
struct NSNumberFormatter::Data {
    std::unique_ptr<icu::DecimalFormat> format;  // null when ICU has no formatter for the style
};

namespace {

UNumberFormatStyle icuNumberStyle(NSNumberFormatterStyle style) {
    switch (style) {
    case NSNumberFormatterCurrencyStyle: return UNUM_CURRENCY;
    case NSNumberFormatterPercentStyle: return UNUM_PERCENT;
    case NSNumberFormatterScientificStyle: return UNUM_SCIENTIFIC;
    // NoStyle also starts from the decimal format; formatter() then strips its grouping and
    // fraction digits.
    default: return UNUM_DECIMAL;
    }
}

}  // namespace

// Both are defined here because destroying the unique_ptr needs the complete Data, which the
// header only declares.
NSNumberFormatter::NSNumberFormatter() = default;
NSNumberFormatter::~NSNumberFormatter() = default;

void NSNumberFormatter::init() {
    _locale = NSLocale::currentLocale();
    changed();
}

// Const because it touches just the mutable cache. It also ends the life of any reference obtained
// from formatter().
void NSNumberFormatter::changed() const { _data.reset(); }

// The currency code, rounding mode, leniency and locale are left alone, so they survive a change
// of style.
void NSNumberFormatter::clearOverrides() {
    _minimumFractionDigits.reset();
    _maximumFractionDigits.reset();
    _minimumIntegerDigits.reset();
    _maximumIntegerDigits.reset();
    _usesGroupingSeparator.reset();
    _groupingSeparator.reset();
    _decimalSeparator.reset();
    _positivePrefix.reset();
    _positiveSuffix.reset();
    _negativePrefix.reset();
    _negativeSuffix.reset();
}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
    _style = style;
    // Overrides belong to the style they were set under, so callers must choose the style first
    // and adjust digits or separators afterwards.
    clearOverrides();
    changed();
}

void NSNumberFormatter::setLocale(std::shared_ptr<NSLocale> locale) {
    _locale = locale ? std::move(locale) : NSLocale::currentLocale();
    changed();
}

// Returns the cached format or builds it, applying the style first and the overrides after it. The
// reference holds only until the next setter call.
NSNumberFormatter::Data& NSNumberFormatter::formatter() const {
    if (_data) return *_data;
    _data = std::make_unique<Data>();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = DateICU::locale(_locale);
    std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(locale, icuNumberStyle(_style), status));
    // ICU may return a NumberFormat of another class for some locales, and the settings below need
    // a DecimalFormat.
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(made.get());
    // On failure the empty Data stays cached, so ICU is not asked again until a setter calls
    // changed(); made still owns and frees whatever was created.
    if (U_FAILURE(status) || !decimal) return *_data;
    // Ownership passes from made to format; without the release both would delete the same object.
    made.release();
    std::unique_ptr<icu::DecimalFormat> format(decimal);
    // With en_US, 1234.5 is "1,234.5" in decimal style but "1234" here: no grouping, no fraction,
    // and the half rounds to the even neighbour.
    if (_style == NSNumberFormatterNoStyle) {
        format->setGroupingUsed(false);
        format->setMaximumFractionDigits(0);
        format->setMinimumFractionDigits(0);
    }
    // A code of another length is stored but not applied, so the format keeps its own currency.
    // This comes before the digit settings so that digits set explicitly have the last word over
    // those a currency brings, such as none for JPY.
    if (_currencyCode && _currencyCode->size() == 3) {
        status = U_ZERO_ERROR;
        format->setCurrency(DateICU::unicode(*_currencyCode).getTerminatedBuffer(), status);
    }
    // When just one limit of a pair is set, ICU moves the style's other limit if they would cross:
    // a minimum of 5 fraction digits raises a default maximum of 3 to 5.
    if (_maximumIntegerDigits) format->setMaximumIntegerDigits(static_cast<int32_t>(*_maximumIntegerDigits));
    if (_minimumIntegerDigits) format->setMinimumIntegerDigits(static_cast<int32_t>(*_minimumIntegerDigits));
    if (_maximumFractionDigits) format->setMaximumFractionDigits(static_cast<int32_t>(*_maximumFractionDigits));
    if (_minimumFractionDigits) format->setMinimumFractionDigits(static_cast<int32_t>(*_minimumFractionDigits));
    if (_usesGroupingSeparator) format->setGroupingUsed(*_usesGroupingSeparator);
    // Both numbering symbols and currency symbols, so that every style uses the separators set.
    if (_groupingSeparator || _decimalSeparator) {
        // The format exposes its symbols read-only, so a copy is changed and set back; a separator
        // that was not overridden keeps the locale's value.
        icu::DecimalFormatSymbols symbols(*format->getDecimalFormatSymbols());
        using S = icu::DecimalFormatSymbols;
        if (_groupingSeparator) {
            symbols.setSymbol(S::kGroupingSeparatorSymbol, DateICU::unicode(*_groupingSeparator));
            symbols.setSymbol(S::kMonetaryGroupingSeparatorSymbol, DateICU::unicode(*_groupingSeparator));
        }
        if (_decimalSeparator) {
            symbols.setSymbol(S::kDecimalSeparatorSymbol, DateICU::unicode(*_decimalSeparator));
            symbols.setSymbol(S::kMonetarySeparatorSymbol, DateICU::unicode(*_decimalSeparator));
        }
        format->setDecimalFormatSymbols(symbols);
    }
    if (_positivePrefix) format->setPositivePrefix(DateICU::unicode(*_positivePrefix));
    if (_positiveSuffix) format->setPositiveSuffix(DateICU::unicode(*_positiveSuffix));
    if (_negativePrefix) format->setNegativePrefix(DateICU::unicode(*_negativePrefix));
    if (_negativeSuffix) format->setNegativeSuffix(DateICU::unicode(*_negativeSuffix));
    // The platform's modes are numbered as ICU's.
    format->setRoundingMode(static_cast<icu::DecimalFormat::ERoundingMode>(_roundingMode));
    format->setLenient(_lenient);
    _data->format = std::move(format);
    return *_data;
}

NSUInteger NSNumberFormatter::minimumFractionDigits() const {
    auto& format = formatter().format;
    return format ? format->getMinimumFractionDigits() : 0;
}
void NSNumberFormatter::setMinimumFractionDigits(NSUInteger digits) {
    _minimumFractionDigits = digits;
    // The last call wins and the pair never crosses: with a maximum of 2 set, a minimum of 4
    // raises it to 4. An unset maximum is left for ICU to adjust when the format is built.
    if (_maximumFractionDigits && *_maximumFractionDigits < digits) _maximumFractionDigits = digits;
    changed();
}
NSUInteger NSNumberFormatter::maximumFractionDigits() const {
    auto& format = formatter().format;
    return format ? format->getMaximumFractionDigits() : 0;
}
void NSNumberFormatter::setMaximumFractionDigits(NSUInteger digits) {
    _maximumFractionDigits = digits;
    // The mirror case: with a minimum of 2 set, a maximum of 1 lowers the minimum to 1.
    if (_minimumFractionDigits && *_minimumFractionDigits > digits) _minimumFractionDigits = digits;
    changed();
}
NSUInteger NSNumberFormatter::minimumIntegerDigits() const {
    auto& format = formatter().format;
    return format ? format->getMinimumIntegerDigits() : 0;
}
void NSNumberFormatter::setMinimumIntegerDigits(NSUInteger digits) {
    _minimumIntegerDigits = digits;
    // Integer digits follow the same rule as fraction digits, here raising a maximum that was set
    // too low.
    if (_maximumIntegerDigits && *_maximumIntegerDigits < digits) _maximumIntegerDigits = digits;
    changed();
}
NSUInteger NSNumberFormatter::maximumIntegerDigits() const {
    auto& format = formatter().format;
    return format ? format->getMaximumIntegerDigits() : 0;
}
void NSNumberFormatter::setMaximumIntegerDigits(NSUInteger digits) {
    _maximumIntegerDigits = digits;
    if (_minimumIntegerDigits && *_minimumIntegerDigits > digits) _minimumIntegerDigits = digits;
    changed();
}

void NSNumberFormatter::setRoundingMode(NSNumberFormatterRoundingMode mode) {
    // Values above the last mode fall back to half-even, which keeps the cast to ICU's enum in
    // formatter() within range.
    _roundingMode = mode <= NSNumberFormatterRoundHalfUp ? mode : NSNumberFormatterRoundHalfEven;
    changed();
}

bool NSNumberFormatter::usesGroupingSeparator() const {
    auto& format = formatter().format;
    return format && format->isGroupingUsed();
}
void NSNumberFormatter::setUsesGroupingSeparator(bool uses) {
    _usesGroupingSeparator = uses;
    changed();
}

std::string NSNumberFormatter::groupingSeparator() const {
    auto& format = formatter().format;
    if (!format) return {};
    // Currency formats use their own monetary symbols, which differ from the plain ones in some
    // locales, so the getter asks for the one this style prints.
    return DateICU::utf8(format->getDecimalFormatSymbols()->getConstSymbol(
        _style == NSNumberFormatterCurrencyStyle ? icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol
                                                 : icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
}
void NSNumberFormatter::setGroupingSeparator(const std::string& separator) {
    _groupingSeparator = separator;
    changed();
}

std::string NSNumberFormatter::decimalSeparator() const {
    auto& format = formatter().format;
    if (!format) return {};
    // The same choice between monetary and plain symbol as for grouping.
    return DateICU::utf8(format->getDecimalFormatSymbols()->getConstSymbol(
        _style == NSNumberFormatterCurrencyStyle ? icu::DecimalFormatSymbols::kMonetarySeparatorSymbol
                                                 : icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}
void NSNumberFormatter::setDecimalSeparator(const std::string& separator) {
    _decimalSeparator = separator;
    changed();
}

std::string NSNumberFormatter::positivePrefix() const {
    icu::UnicodeString text;
    // The affix getters leave text empty when there is no format; otherwise they give the affix in
    // effect, such as "$" for en_US currency.
    if (auto& format = formatter().format) format->getPositivePrefix(text);
    return DateICU::utf8(text);
}
void NSNumberFormatter::setPositivePrefix(const std::string& prefix) {
    _positivePrefix = prefix;
    changed();
}
std::string NSNumberFormatter::positiveSuffix() const {
    icu::UnicodeString text;
    // For the percent style in en_US this yields "%", although nothing was set.
    if (auto& format = formatter().format) format->getPositiveSuffix(text);
    return DateICU::utf8(text);
}
void NSNumberFormatter::setPositiveSuffix(const std::string& suffix) {
    _positiveSuffix = suffix;
    changed();
}
std::string NSNumberFormatter::negativePrefix() const {
    icu::UnicodeString text;
    if (auto& format = formatter().format) format->getNegativePrefix(text);
    return DateICU::utf8(text);
}
void NSNumberFormatter::setNegativePrefix(const std::string& prefix) {
    _negativePrefix = prefix;
    changed();
}
std::string NSNumberFormatter::negativeSuffix() const {
    icu::UnicodeString text;
    if (auto& format = formatter().format) format->getNegativeSuffix(text);
    return DateICU::utf8(text);
}
void NSNumberFormatter::setNegativeSuffix(const std::string& suffix) {
    _negativeSuffix = suffix;
    changed();
}

std::string NSNumberFormatter::currencyCode() const {
    auto& format = formatter().format;
    if (!format) return {};
    // Reads the code back from ICU, so it can differ from the one passed to setCurrencyCode when
    // that did not have three characters.
    return DateICU::utf8(icu::UnicodeString(format->getCurrency()));
}
void NSNumberFormatter::setCurrencyCode(const std::string& code) {
    _currencyCode = code;
    changed();
}

void NSNumberFormatter::setLenient(bool lenient) {
    _lenient = lenient;
    changed();
}

std::string NSNumberFormatter::stringFromNumber(double value) const {
    auto& format = formatter().format;
    if (!format) return {};
    icu::UnicodeString text;
    format->format(value, text);
    return DateICU::utf8(text);
}

// Kept apart from the double overload because a double cannot hold every 64-bit integer:
// 9007199254740993 would come out ending in 992.
std::string NSNumberFormatter::stringFromNumber(long long value) const {
    auto& format = formatter().format;
    if (!format) return {};
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(value), text);
    return DateICU::utf8(text);
}

std::optional<double> NSNumberFormatter::numberFromString(const std::string& text) const {
    auto& format = formatter().format;
    if (!format || text.empty()) return std::nullopt;
    icu::UnicodeString input = DateICU::unicode(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    format->parse(input, result, position);
    // ICU stops quietly at the first character it cannot use, so the end position must be checked:
    // "12abc" parses as 12 but stops at 2 of 5 and is refused. Both numbers count UTF-16 units.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The parsed value may be held as an integer, which getDouble converts. In percent style the
    // scaling is undone, so "12%" gives 0.12.
    double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return value;
}

std::string NSNumberFormatter::localizedStringFromNumber(double value, NSNumberFormatterStyle style) {
    // A new formatter for each call picks up the current locale of that moment and shares no state
    // between threads, at the cost of building the ICU format every time.
    auto formatter = NSNew<NSNumberFormatter>();
    formatter->setNumberStyle(style);
    return formatter->stringFromNumber(value);
}
