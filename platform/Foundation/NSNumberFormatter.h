#pragma once
// Number texts by the locale's styles (decimal "1,234.5", percent "12%", currency "$1.50"), both ways.
//
// A formatter is not thread-safe: use each from one thread at a time. Make it with NSNew<NSNumberFormatter>():
// the current locale and NoStyle (whole numbers, no grouping). Setting a style resets the digits,
// grouping, separators and affixes to that style's; what is set afterwards overrides them.

#include <concepts>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSLocale.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum NSNumberFormatterStyle : NSUInteger {
    NSNumberFormatterNoStyle = 0,
    NSNumberFormatterDecimalStyle = 1,
    NSNumberFormatterCurrencyStyle = 2,
    NSNumberFormatterPercentStyle = 3,
    NSNumberFormatterScientificStyle = 4,
};

enum NSNumberFormatterRoundingMode : NSUInteger {
    NSNumberFormatterRoundCeiling = 0,
    NSNumberFormatterRoundFloor = 1,
    NSNumberFormatterRoundDown = 2,
    NSNumberFormatterRoundUp = 3,
    NSNumberFormatterRoundHalfEven = 4,
    NSNumberFormatterRoundHalfDown = 5,
    NSNumberFormatterRoundHalfUp = 6,
};

class NSNumberFormatter : public NSObject {
public:
    NSNumberFormatter();
    ~NSNumberFormatter() override;
    void init();

    NSNumberFormatterStyle numberStyle() const { return _style; }
    void setNumberStyle(NSNumberFormatterStyle style);
    const std::shared_ptr<NSLocale>& locale() const { return _locale; }
    void setLocale(std::shared_ptr<NSLocale> locale);  // null: the current locale, as it is now

    // Getters give the value in effect: the one set, else the style's for the locale.
    NSUInteger minimumFractionDigits() const;
    void setMinimumFractionDigits(NSUInteger digits);
    NSUInteger maximumFractionDigits() const;
    void setMaximumFractionDigits(NSUInteger digits);
    NSUInteger minimumIntegerDigits() const;
    void setMinimumIntegerDigits(NSUInteger digits);
    NSUInteger maximumIntegerDigits() const;
    void setMaximumIntegerDigits(NSUInteger digits);
    NSNumberFormatterRoundingMode roundingMode() const { return _roundingMode; }  // HalfEven unless set
    void setRoundingMode(NSNumberFormatterRoundingMode mode);
    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    std::string groupingSeparator() const;
    void setGroupingSeparator(const std::string& separator);
    std::string decimalSeparator() const;
    void setDecimalSeparator(const std::string& separator);
    std::string positivePrefix() const;
    void setPositivePrefix(const std::string& prefix);
    std::string positiveSuffix() const;
    void setPositiveSuffix(const std::string& suffix);
    std::string negativePrefix() const;
    void setNegativePrefix(const std::string& prefix);
    std::string negativeSuffix() const;
    void setNegativeSuffix(const std::string& suffix);
    // ISO 4217 code of the currency style ("USD", "CNY"); the locale's unless set.
    std::string currencyCode() const;
    void setCurrencyCode(const std::string& code);
    // Lenient parsing also accepts misplaced grouping separators and missing affixes.
    bool isLenient() const { return _lenient; }
    void setLenient(bool lenient);

    std::string stringFromNumber(double value) const;
    std::string stringFromNumber(long long value) const;
    template <std::integral T> std::string stringFromNumber(T value) const {
        return stringFromNumber(static_cast<long long>(value));
    }
    // The whole text must be a number of the style; empty otherwise.
    std::optional<double> numberFromString(const std::string& text) const;
    static std::string localizedStringFromNumber(double value, NSNumberFormatterStyle style);

private:
    struct Data;  // the ICU formatter, built on first use after a change
    Data& formatter() const;
    void changed() const;
    void clearOverrides();

    NSNumberFormatterStyle _style = NSNumberFormatterNoStyle;
    std::shared_ptr<NSLocale> _locale;
    NSNumberFormatterRoundingMode _roundingMode = NSNumberFormatterRoundHalfEven;
    bool _lenient = false;
    std::optional<NSUInteger> _minimumFractionDigits;
    std::optional<NSUInteger> _maximumFractionDigits;
    std::optional<NSUInteger> _minimumIntegerDigits;
    std::optional<NSUInteger> _maximumIntegerDigits;
    std::optional<bool> _usesGroupingSeparator;
    std::optional<std::string> _groupingSeparator;
    std::optional<std::string> _decimalSeparator;
    std::optional<std::string> _positivePrefix;
    std::optional<std::string> _positiveSuffix;
    std::optional<std::string> _negativePrefix;
    std::optional<std::string> _negativeSuffix;
    std::optional<std::string> _currencyCode;
    mutable std::unique_ptr<Data> _data;
};
