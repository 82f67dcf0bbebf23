/*
 * Pins the exact text NSNumberFormatter writes for numbers in the en_US, zh_CN and de_DE locales,
 * and the numbers it reads back from text. Apart from the last test, formatters come from one
 * helper that fixes locale and style; a test then changes single properties and compares whole
 * strings. Setting a style discards earlier property changes, so the style has to come first and
 * the property setters after it. The last test skips the helper, because it checks the locale a
 * formatter picks up when it is made.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/DateTestSupport.h"
#include "Foundation/NSNumberFormatter.h"

namespace {

// Names the locale explicitly, so the expected texts don't depend on the locale of the machine
// running the tests. Callers set further properties on the result, after the style is in place.
std::shared_ptr<NSNumberFormatter> numberFormatterFor(NSNumberFormatterStyle style, const char* locale = "en_US") {
    auto formatter = NSNew<NSNumberFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(locale));
    formatter->setNumberStyle(style);
    return formatter;
}

TEST(NSNumberFormatter, StylesOfTheLocale) {
    struct Case {
        NSNumberFormatterStyle style;
        const char* locale;
        double value;
        const char* text;
    };
    // The first two rows are exact ties: 1234567.5 goes up to the even 8, 1234566.5 stays at the
    // even 6. Decimal style stops at three fraction digits, so 0.12345 gives 0.123. Percent
    // multiplies by 100 before rounding: 0.256 becomes 25.6, then 26%.
    const Case cases[] = {
        {NSNumberFormatterNoStyle, "en_US", 1234567.5, "1234568"},  // half to even
        {NSNumberFormatterNoStyle, "en_US", 1234566.5, "1234566"},
        {NSNumberFormatterDecimalStyle, "en_US", 1234567.891, "1,234,567.891"},
        {NSNumberFormatterDecimalStyle, "en_US", 0.12345, "0.123"},
        {NSNumberFormatterDecimalStyle, "en_US", -42, "-42"},
        {NSNumberFormatterDecimalStyle, "de_DE", 1234.5, "1.234,5"},
        {NSNumberFormatterDecimalStyle, "zh_CN", 1234.5, "1,234.5"},
        {NSNumberFormatterPercentStyle, "en_US", 0.256, "26%"},
        {NSNumberFormatterCurrencyStyle, "en_US", 1.5, "$1.50"},
        {NSNumberFormatterCurrencyStyle, "zh_CN", 1234.5, "¥1,234.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        EXPECT_EQ(numberFormatterFor(c.style, c.locale)->stringFromNumber(c.value), c.text);
    }
    // This integer is 2^53 + 1, which a double can't hold: it would turn into 9007199254740992.
    // The text comes out right only if the integer stays an integer on its way through the
    // formatter.
    EXPECT_EQ(numberFormatterFor(NSNumberFormatterNoStyle)->stringFromNumber(9007199254740993LL), "9007199254740993");
    EXPECT_EQ(numberFormatterFor(NSNumberFormatterDecimalStyle)->stringFromNumber(1234567), "1,234,567");
}

TEST(NSNumberFormatter, DefaultsPerStyle) {
    auto none = numberFormatterFor(NSNumberFormatterNoStyle);
    EXPECT_EQ(none->maximumFractionDigits(), 0u);
    EXPECT_FALSE(none->usesGroupingSeparator());
    auto decimal = numberFormatterFor(NSNumberFormatterDecimalStyle);
    // At most three and at least zero fraction digits: long fractions are cut to three places and
    // short ones get no padding, so 1234.5 is written as 1,234.5.
    EXPECT_EQ(decimal->maximumFractionDigits(), 3u);
    EXPECT_EQ(decimal->minimumFractionDigits(), 0u);
    EXPECT_TRUE(decimal->usesGroupingSeparator());
    EXPECT_EQ(decimal->groupingSeparator(), ",");
    EXPECT_EQ(decimal->decimalSeparator(), ".");
    EXPECT_EQ(decimal->roundingMode(), NSNumberFormatterRoundHalfEven);
    // No code was set on either formatter, so USD and CNY follow from the locale.
    EXPECT_EQ(numberFormatterFor(NSNumberFormatterCurrencyStyle)->currencyCode(), "USD");
    EXPECT_EQ(numberFormatterFor(NSNumberFormatterCurrencyStyle, "zh_CN")->currencyCode(), "CNY");
}

TEST(NSNumberFormatter, ExactlyNDecimalsWithGrouping) {
    // A decimal-style formatter with exactly two decimals, as amounts are shown.
    auto formatter = numberFormatterFor(NSNumberFormatterDecimalStyle);
    // The minimum goes up to 2 while the style's maximum is still 3, so the minimum doesn't exceed
    // the maximum at any point between the two calls.
    formatter->setMinimumFractionDigits(2);
    formatter->setMaximumFractionDigits(2);
    EXPECT_EQ(formatter->stringFromNumber(1234.5), "1,234.50");
    EXPECT_EQ(formatter->stringFromNumber(static_cast<double>(3.14159f)), "3.14");
    EXPECT_EQ(formatter->stringFromNumber(0.0), "0.00");
    // Grouping is independent of the digit limits: the comma goes, the two decimals stay.
    formatter->setUsesGroupingSeparator(false);
    EXPECT_EQ(formatter->stringFromNumber(1234.5), "1234.50");
    // A new style resets what was set.
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    // Both changes are gone: the comma is back and the padding zero has disappeared.
    EXPECT_EQ(formatter->stringFromNumber(1234.5), "1,234.5");
}

TEST(NSNumberFormatter, RoundingModes) {
    struct Case {
        NSNumberFormatterRoundingMode mode;
        // Texts in the order of the values array below; the loop pairs the two by index, so both
        // must change together.
        const char* results[4];  // 2.5, -2.5, 2.4, 3.5
    };
    // Each value separates some modes. -2.5 tells floor (-3) from down (-2), 2.4 tells up (3) from
    // half up (2), and 3.5 tells half even (4) from half down (3). Half up sends the tie -2.5 to
    // -3, away from zero.
    const Case cases[] = {
        {NSNumberFormatterRoundHalfEven, {"2", "-2", "2", "4"}},
        {NSNumberFormatterRoundHalfUp, {"3", "-3", "2", "4"}},
        {NSNumberFormatterRoundHalfDown, {"2", "-2", "2", "3"}},
        {NSNumberFormatterRoundDown, {"2", "-2", "2", "3"}},
        {NSNumberFormatterRoundUp, {"3", "-3", "3", "4"}},
        {NSNumberFormatterRoundFloor, {"2", "-3", "2", "3"}},
        {NSNumberFormatterRoundCeiling, {"3", "-2", "3", "4"}},
    };
    // The values ending in .5 are exact in binary, so they are true ties and the mode alone
    // decides them.
    const double values[] = {2.5, -2.5, 2.4, 3.5};
    for (const auto& c : cases) {
        auto formatter = numberFormatterFor(NSNumberFormatterNoStyle);
        formatter->setRoundingMode(c.mode);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(values[i]));
            EXPECT_EQ(formatter->stringFromNumber(values[i]), c.results[i]);
        }
    }
}

TEST(NSNumberFormatter, DigitsSeparatorsAndAffixes) {
    auto formatter = numberFormatterFor(NSNumberFormatterNoStyle);
    formatter->setMinimumIntegerDigits(3);
    EXPECT_EQ(formatter->stringFromNumber(7), "007");
    EXPECT_EQ(formatter->minimumIntegerDigits(), 3u);

    auto custom = numberFormatterFor(NSNumberFormatterDecimalStyle);
    custom->setGroupingSeparator(" ");
    custom->setDecimalSeparator(",");
    EXPECT_EQ(custom->stringFromNumber(1234567.25), "1 234 567,25");
    // Prefix and suffix are held separately for each sign. The negative prefix isn't touched here,
    // so -12.5 keeps its minus sign while both signs get the unit.
    custom->setPositivePrefix("+");
    custom->setPositiveSuffix(" m");
    custom->setNegativeSuffix(" m");
    EXPECT_EQ(custom->stringFromNumber(12.5), "+12,5 m");
    EXPECT_EQ(custom->stringFromNumber(-12.5), "-12,5 m");
    EXPECT_EQ(custom->positivePrefix(), "+");
    EXPECT_EQ(custom->negativePrefix(), "-");

    auto yuan = numberFormatterFor(NSNumberFormatterCurrencyStyle);
    // The symbol depends on the locale as well as the code: the en_US formatter writes CN¥ for
    // yuan, where the zh_CN one above writes a bare ¥.
    yuan->setCurrencyCode("CNY");
    EXPECT_EQ(yuan->stringFromNumber(3.0), "CN¥3.00");
}

TEST(NSNumberFormatter, ReadsWholeTextsOnly) {
    struct Case {
        NSNumberFormatterStyle style;
        const char* text;
        // Empty when the text is refused, which keeps a refusal apart from a number that happens
        // to be zero.
        std::optional<double> value;
    };
    // A number at the start isn't enough: "12abc" and "1.5 " are refused for what follows it.
    // Grouping commas may be present or absent. A percent text is divided by 100, so 25% reads as
    // 0.25.
    const Case cases[] = {
        {NSNumberFormatterDecimalStyle, "1,234.5", 1234.5},
        {NSNumberFormatterDecimalStyle, "1234.5", 1234.5},
        {NSNumberFormatterDecimalStyle, "-0.25", -0.25},
        {NSNumberFormatterNoStyle, "42", 42},
        {NSNumberFormatterPercentStyle, "25%", 0.25},
        {NSNumberFormatterCurrencyStyle, "$1.50", 1.5},
        {NSNumberFormatterDecimalStyle, "12abc", std::nullopt},
        {NSNumberFormatterDecimalStyle, "abc", std::nullopt},
        {NSNumberFormatterDecimalStyle, "", std::nullopt},
        {NSNumberFormatterDecimalStyle, "1.5 ", std::nullopt},
        {NSNumberFormatterPercentStyle, "25", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberFormatterFor(c.style)->numberFromString(c.text), c.value);
    }
    auto lenient = numberFormatterFor(NSNumberFormatterPercentStyle);
    lenient->setLenient(true);
    // Leniency forgives the missing sign but keeps the style's scale: the result is 0.25, not 25.
    EXPECT_EQ(lenient->numberFromString("25"), 0.25);  // the percent sign may be left out
}

TEST(NSNumberFormatter, UsesTheCurrentLocaleWhenMade) {
    // Has to come before the formatter is made. No locale is set on the formatter itself, so the
    // German separators below can come only from the current locale.
    DateTest::ScopedCurrentLocale locale("de_DE");
    auto formatter = NSNew<NSNumberFormatter>();
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    EXPECT_EQ(formatter->stringFromNumber(1234.5), "1.234,5");
    // A no-break space stands between number and sign in the German text; an ordinary space would
    // not compare equal.
    EXPECT_EQ(NSNumberFormatter::localizedStringFromNumber(0.5, NSNumberFormatterPercentStyle), "50\u00a0%");
    EXPECT_EQ(formatter->stringFromNumber(std::nan("")), "NaN");
}

}  // namespace
