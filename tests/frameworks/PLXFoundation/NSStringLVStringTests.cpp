/*
 * Exercises the text helpers against expected results, from emptiness and trimming through
 * masking, numbers, measuring, encoding and pinyin to pattern checks. Larger groups of inputs sit
 * in local tables, and their loops use non-fatal expectations, so one failing row doesn't hide the
 * next. Two pieces of shared state influence results: the current locale and the installed
 * emptiness rule. Scoped guards set them and clear them on leaving the scope, so later tests start
 * from the defaults. Emoji recur because masking and grouping count UTF-16 units, two for an
 * emoji, while the patterns count whole characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSString+LVString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"

using namespace LVString;

namespace {

// Sets the current locale for one scope. The destructor runs even when a fatal assertion returns
// early, so the setting can't leak into the next test. It clears the locale rather than restoring
// an earlier one, so guards must not be nested.
class ScopedLocale {
public:
    explicit ScopedLocale(const std::string& identifier) {
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(identifier));
    }
    ~ScopedLocale() { NSLocale::setCurrentLocale(nullptr); }
};

// Installs a replacement emptiness rule for one scope. Its end clears the rule instead of bringing
// back a previous one, so an inner guard would also end an outer one.
class ScopedIsEmptyHook {
public:
    explicit ScopedIsEmptyHook(std::function<bool(std::string_view)> hook) { setIsEmptyHook(std::move(hook)); }
    ~ScopedIsEmptyHook() { setIsEmptyHook(nullptr); }
};

// ---- Emptiness and trimming ----

TEST(LVStringEmptiness, CheckEmptyCountsOnlyAbsentNullEmptyAndTheNullText) {
    EXPECT_TRUE(lv_checkEmptyWithString(PlistValue()));
    EXPECT_TRUE(lv_checkEmptyWithString(std::optional<std::string>()));
    // The cast gives the null pointer a type, so the call is made with a C string rather than a
    // bare nullptr.
    EXPECT_TRUE(lv_checkEmptyWithString(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(lv_checkEmptyWithString(""));
    EXPECT_TRUE(lv_checkEmptyWithString(std::string("(null)")));
    EXPECT_TRUE(lv_checkEmptyWithString(PlistValue("(null)")));
    EXPECT_FALSE(lv_checkEmptyWithString("null"));
    EXPECT_FALSE(lv_checkEmptyWithString("   "));
    EXPECT_FALSE(lv_checkEmptyWithString("(NULL)"));
    // Zero and an empty array are values, not absences. Only null and the two special texts count
    // as empty here, which is also why three spaces did not.
    EXPECT_FALSE(lv_checkEmptyWithString(PlistValue(0)));
    EXPECT_FALSE(lv_checkEmptyWithString(PlistValue::array()));
}

TEST(LVStringEmptiness, IsEmptyTrimsWhiteSpaceAndLineBreaks) {
    struct Case {
        const char* text;
        bool empty;
    } cases[] = {
        {"", true}, {"  \t\n\r ", true}, {"\u3000", true}, {"a", false}, {" a ", false}, {"(null)", false}, {"😀", false},
    };
    // The ideographic space U+3000 is trimmed like ASCII blanks, while "(null)" counts as text
    // here, unlike in the check above.
    for (const auto& c : cases) EXPECT_EQ(isEmpty(c.text), c.empty) << c.text;
}

TEST(LVStringEmptiness, AnInstalledRuleAnswersEveryCallDecimalsIncluded) {
    ScopedLocale locale("en_US");
    // Empty text takes a shortcut to "0" and never reaches the formatter, so the two requested
    // decimals don't appear.
    EXPECT_EQ(decimals("", 2), "0");
    {
        // With a rule that calls nothing empty, the shortcut is skipped: "" is read as zero and
        // formatted with two decimals, giving "0.00". The inner block ends the guard before the
        // last expectation, which needs the default rule back.
        ScopedIsEmptyHook hook([](std::string_view) { return false; });
        EXPECT_FALSE(isEmpty(""));
        EXPECT_EQ(decimals("", 2), "0.00");
    }
    EXPECT_TRUE(isEmpty(" "));
}

TEST(LVStringTrimming, TrimAndTrimmedStringDifferOnLineBreaks) {
    EXPECT_EQ(trim(" \t a b \n"), "a b");
    // Only blanks are cut here, and cutting stops at the first character that isn't one. The final
    // space goes, but the line break before it stays, whereas trim above removes both.
    EXPECT_EQ(lv_trimmedString(" \ta b\n "), "a b\n");
    EXPECT_EQ(lv_trimmedString("\u3000中文\u3000"), "中文");
    EXPECT_EQ(lv_removeStringCharacterWithCharacter("1-2-3", "-"), "123");
    EXPECT_EQ(lv_removeStringCharacterWithCharacter("a😀b😀", "😀"), "ab");
    // An empty search text matches nothing and leaves the input whole.
    EXPECT_EQ(lv_removeStringCharacterWithCharacter("abc", ""), "abc");
    EXPECT_TRUE(equals("中文", "中文"));
    EXPECT_FALSE(equals("e\u0301", "\u00e9"));  // literal, not canonical
}

// ---- Masking and grouping ----

TEST(LVStringMasking, Table) {
    struct Case {
        const char* name;
        // Masking helpers return no value for input they refuse, so a row can tell a refusal from
        // an empty text. The card mask keeps the first four units and what follows the twelfth: 16
        // digits leave "7890", while 12 leave nothing and the result ends in a space.
        std::optional<std::string> result;
        // A phone number must be 11 ASCII digits with an accepted prefix; the first three and last
        // four digits stay. So "128…" is refused for its prefix, "1381234567" for its length, and
        // the full-width digits for not being ASCII.
        std::optional<std::string> expected;
    } cases[] = {
        {"phone 138", lv_getSecrectStringWithPhoneNumber("13812345678"), "138****5678"},
        {"phone 1705", lv_getSecrectStringWithPhoneNumber("17051234567"), "170****4567"},
        {"phone 12", lv_getSecrectStringWithPhoneNumber("12812345678"), std::nullopt},
        {"phone short", lv_getSecrectStringWithPhoneNumber("1381234567"), std::nullopt},
        {"phone full-width", lv_getSecrectStringWithPhoneNumber("１３８１２３４５６７８"), std::nullopt},
        {"card 16", lv_getSecrectStringWithCardNumber("6222021234567890"), "6222 **** **** 7890"},
        {"card 12", lv_getSecrectStringWithCardNumber("123456789012"), "1234 **** **** "},
        {"card 11", lv_getSecrectStringWithCardNumber("12345678901"), std::nullopt},
        {"card emoji", lv_getSecrectStringWithCardNumber("😀😀12345678901"), "😀😀 **** **** 901"},
        // The cut falls inside the pair: the pair goes whole, never half of it.
        {"card split pair", lv_getSecrectStringWithCardNumber("abc😀efghijklmn"), "abc **** **** lmn"},
        {"mobile", lv_stringMobileFormat("13812345678"), "138 1234 5678"},
        {"mobile dash", lv_stringMobileFormat("13812345678", "-"), "138-1234-5678"},
        {"mobile bad", lv_stringMobileFormat("23812345678"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
        // Refused rows have no text to inspect, and dereferencing an empty optional would be
        // undefined. For the others, valid UTF-8 shows that no cut left half a surrogate pair
        // behind.
        if (c.result) {
            EXPECT_TRUE(NSString::isValidUTF8(*c.result)) << c.name;
        }
    }
}

// A space follows each completed group, even at the very end, so "1234" becomes "1234 " but "123"
// gets none. Groups are counted in UTF-16 units: two emoji fill one group, and a pair that
// straddles the boundary makes its group five units long.
TEST(LVStringMasking, GroupsOfFourCharacters) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"123", "123"},
        {"1234", "1234 "},
        {"123456", "1234 56"},
        {"1234567890123456", "1234 5678 9012 3456 "},
        {"中文字符串", "中文字符 串"},
        {"😀😀😀", "😀😀 😀"},          // two units each
        {"a😀b😀c", "a😀b 😀c"},        // the pair ending at unit 4 closes the group
        {"abc😀de", "abc😀 de"},        // a pair crossing the group's end stays whole
    };
    for (const auto& c : cases) EXPECT_EQ(lv_dealWithString(c.text), c.expected) << c.text;
}

// ---- Numbers ----

TEST(LVStringNumbers, DigitsDecimalsAndZeros) {
    // Only ASCII digits are collected, so the full-width "４" is dropped along with the letters and
    // the dash.
    EXPECT_EQ(lv_getNumberWithString("a1b2-3 ４"), "123");
    // The grouping comma and the decimal point come from the current locale, so the expected texts
    // below hold only with it fixed.
    ScopedLocale locale("en_US");
    EXPECT_EQ(decimals("1234.5", 2), "1,234.50");
    EXPECT_EQ(decimals("12.345", 1), "12.3");
    // Text that isn't a number is formatted as zero with the requested decimals, while the blank
    // text on the next line takes the shortcut and gives a bare "0".
    EXPECT_EQ(decimals("abc", 2), "0.00");
    EXPECT_EQ(decimals(" \n", 2), "0");

    // Trailing zeros go whether or not there is a decimal point, so "100" becomes "1" and "000"
    // becomes nothing. The removal is limited: "12.500000" loses four of its five zeros and ends
    // as "12.50".
    struct Case {
        const char* text;
        const char* expected;
    } zeros[] = {
        {"12.500000", "12.50"}, {"12.340", "12.34"}, {"12.300", "12.3"}, {"12", "12"},
        {"0", ""},             {"100", "1"},         {"000", ""},        {"", ""},
    };
    for (const auto& c : zeros) EXPECT_EQ(lv_removeUnwantedZero(c.text), c.expected) << c.text;
}

TEST(LVStringNumbers, UnitFormats) {
    // This helper rounds to a whole number of units: 56789 / 10000 is 5.6789, shown as 6. A number
    // smaller than the unit, such as 9999, is printed as it is, without the unit.
    EXPECT_EQ(lv_stringUnitFormat(123456789, "亿"), "1亿");
    EXPECT_EQ(lv_stringUnitFormat(56789, "万"), "6万");
    EXPECT_EQ(lv_stringUnitFormat(9999, "万"), "9999");

    struct Case {
        // Given as text, so rows can also hold input that is no positive number. With a count of
        // 4, "-5", "abc" and "0" all give a plain "0" without a unit.
        const char* number;
        // The power of ten to divide by. With 4, 987654 / 10000 is 98.7654. Zero lets the text's
        // length decide: "12345678" is shown in 万 and the nine-character "123456789" in 亿, while
        // "1234" is too short for a unit.
        NSInteger count;
        // Two decimals are kept by cutting, not rounding: 19999999 / 10^7 is 1.9999999 and gives
        // "1.99". Zeros at the end of the decimals are dropped, so 1000000 gives "100万". A power
        // without a unit of its own, such as 5, yields the bare number "9.87".
        const char* expected;
    } cases[] = {
        {"987654", 4, "98.76万"},  {"987654", 0, "98.76万"},   {"0", 4, "0"},
        {"-5", 4, "0"},            {"abc", 4, "0"},            {"123", 0, "123"},
        {"1234", 0, "1234"},       {"12345678", 0, "1234.56万"}, {"123456789", 0, "1.23亿"},
        {"1000000", 4, "100万"},   {"1500000", 6, "1.5百万"},  {"19999999", 7, "1.99千万"},
        {"250000000", 8, "2.5亿"}, {"3000000000000", 12, "3万亿"}, {"987654", 5, "9.87"},
        {"98765.4321", 0, "0亿"}  /* k counts every character: 9 */, {"5", 4, "0万"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lv_getDealNumwithstring(c.number, c.count), c.expected) << c.number << " " << c.count;
}

TEST(LVStringNumbers, FileSizes) {
    // A double, because 2 * k * k * k is 2^31, one more than a 32-bit int can hold.
    const double k = 1024;
    struct Case {
        // Numbers, numeric text and null all go through the same helper, null counting as zero.
        // The first division always happens, so 500 bytes show as 500 / 1024 = 0.49 K. For 1.5 * k
        // * k the result is 1536, which is above 1024, so a second division gives 1.50 M.
        PlistValue value;
        const char* expected;
    } cases[] = {
        {500, "0.49 K"},
        {1536, "1.50 K"},
        {PlistValue("1048576"), "1024.00 K"},  // divided again only above 1024
        {k * k * 1.5, "1.50 M"},
        {2 * k * k * k, "2.00 G"},
        {PlistValue(), "0.00 K"},
        {std::pow(k, 9) * 3, "3072.00 Y"},  // past the last unit it stays there
        {std::pow(k, 12), "1099511627776.00 Y"},
    };
    for (const auto& c : cases) EXPECT_EQ(lv_transformedFileSizeValue(c.value), c.expected) << c.value.description();
}

// ---- Measuring ----

TEST(LVStringMeasuring, SizesFollowTheFontAndWidth) {
    // Glyph sizes depend on the font in use, so this test checks bounds, ratios and rounding
    // instead of exact sizes.
    auto font = UIFont::systemFontOfSize(14);
    const std::string text = "一段可以换行的中文文字 with some Latin words and 😀 emoji";

    const CGSize size = lv_measureStringSizeWithString(text, font);
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 10);
    // The literal text "(null)" measures as nothing, just like empty text.
    EXPECT_EQ(lv_measureStringSizeWithString("(null)", font), CGSizeZero);
    EXPECT_EQ(lv_measureStringSizeWithString("", font), CGSizeZero);

    const CGFloat single = lv_measureSingleLineStringWidthWithString(text, font);
    // A value equal to its own ceiling is whole. Together with the next check, this shows the
    // width is rounded up, never down, so the line still fits into it.
    EXPECT_EQ(single, std::ceil(single));
    EXPECT_GE(single, NSStringDrawing::sizeWithAttributes(text, {{NSFontAttributeName, NSAttributeValue(font)}}).width);
    EXPECT_EQ(lv_measureSingleLineStringWidthWithString("", font), 0);

    const CGFloat narrow = lv_measureHeightWithMutilineString(text, font, 80);
    const CGFloat wide = lv_measureHeightWithMutilineString(text, font, 2000);
    EXPECT_EQ(narrow, std::ceil(narrow));
    // At width 80 the text wraps onto several lines, while 2000 leaves room for all of it on one.
    // The ratio therefore fails if the width is ignored.
    EXPECT_GT(narrow, 2 * wide);
    // Zero and negative widths leave no room for text and give height 0.
    EXPECT_EQ(lv_measureHeightWithMutilineString(text, font, 0), 0);
    EXPECT_EQ(lv_measureHeightWithMutilineString(text, font, -5), 0);
    EXPECT_EQ(lv_measureHeightWithMutilineString("", font, 100), 0);

    const CGFloat oneLine = lv_heightWithFontSize("abc", 14, 300);
    EXPECT_GT(lv_heightWithFontSize(text, 14, 80), 2 * oneLine);
    // The same short text at twice the font size must be taller, which shows that the size
    // argument reaches the measurement.
    EXPECT_GT(lv_heightWithFontSize("abc", 28, 300), oneLine);
}

// ---- Encoding ----

TEST(LVStringEncoding, QueryStringsEscapeEverythingButUnreservedCharacters) {
    // The values cover reserved characters, a number, multi-byte text and the four unreserved
    // marks "-._~". Non-ASCII text is escaped byte by byte in UTF-8, so "中" becomes %E4%B8%AD. The
    // key "k y" keeps its space, since only values are escaped. Pairs come out in key order, which
    // makes one fixed expected text possible.
    NSDictionary parameters{{"a", "x y"}, {"b", "!*'();:@&=+$,/?%#[]"}, {"c", 5}, {"d", "中-._~😀"}, {"k y", "v"}};
    EXPECT_EQ(lv_urlQueryStringWithDictionary(parameters),
              "a=x%20y&b=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D&c=5&d=%E4%B8%AD-._~%F0%9F%98%80&k y=v");
    EXPECT_EQ(lv_urlQueryStringWithDictionary({}), "");
}

TEST(LVStringEncoding, JSONTexts) {
    PlistValue object = PlistValue::dictionary({{"name", "中文/x"}, {"list", PlistValue::array({1, true, 2.5})}});
    auto json = lv_jsonStringWithObject(object);
    // Fatal on purpose: the next lines dereference the optional.
    ASSERT_TRUE(json);
    EXPECT_NE(json->find('\n'), std::string::npos);  // pretty-printed
    // Parsing the text back compares content only, so indentation and the way the slash is written
    // don't matter.
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(*json), object);

    EXPECT_FALSE(lv_jsonStringWithObject(PlistValue("text")));  // no top-level fragments
    EXPECT_FALSE(lv_jsonStringWithObject(PlistValue()));
    // JSON has no form for a date, nor for the NaN on the next line. Either one makes the whole
    // conversion fail, even nested inside an array.
    EXPECT_FALSE(lv_jsonStringWithObject(PlistValue::array({NSDate()})));
    EXPECT_FALSE(lv_jsonStringWithObject(PlistValue::array({std::nan("")})));
}

TEST(LVStringEncoding, Base64) {
    EXPECT_EQ(lv_base64StringFromData(NSData::dataWithString("hello"), 0), "aGVsbG8=");
    EXPECT_EQ(lv_base64StringFromData(NSData(), 99), "");

    // 49 bytes are 16 full groups of three plus one byte. The full groups fill a 64-character
    // line, then come the two characters of the line break and a final padded group of four.
    const std::string encoded = lv_encodingBase64WithString(std::string(49, 'a'));
    // Fatal, since substr throws when its start lies beyond the end of a shorter result.
    ASSERT_EQ(encoded.size(), 64u + 2 + 4);
    EXPECT_EQ(encoded.substr(64, 2), "\r\n");
    EXPECT_EQ(lv_encodingBase64WithString("中文"), "5Lit5paH");

    // Line breaks inside the encoded text are ignored, so the wrapped output above decodes to its
    // source again.
    EXPECT_EQ(lv_decodedBase64WithString("5Lit\r\n5paH"), "中文");
    EXPECT_EQ(lv_decodedBase64WithString(encoded), std::string(49, 'a'));
    EXPECT_EQ(lv_decodedBase64WithString("/w=="), std::nullopt);  // 0xFF is not UTF-8
    EXPECT_EQ(lv_decodedBase64WithString("abc"), std::nullopt);    // an incomplete group
    EXPECT_EQ(lv_decodedBase64WithString(""), "");
}

TEST(LVStringEncoding, MD5) {
    struct Case {
        // A std::string rather than a C string, because one row carries a zero byte in the middle
        // and needs its explicit length of 4 to reach the helper whole.
        std::string text;
        // Empty text and "(null)" have no digest at all, rather than the digest of zero bytes.
        std::optional<std::string> expected;
    } cases[] = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {std::string("a\0bc", 4), "0cc175b9c0f1b6a831c399e269772661"},  // up to the first zero byte: "a"
        {"", std::nullopt},
        {"(null)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lv_encodingMD5WithString(c.text), c.expected) << c.text;
}

// ---- Pinyin ----

TEST(LVStringPinyin, TransformAndInitials) {
    // Syllables come out without tone marks and separated by a space. Text that is already Latin
    // passes through unchanged.
    EXPECT_EQ(lv_transformPinYinWithString("中文"), "zhong wen");
    EXPECT_EQ(lv_transformPinYinWithString("abc"), "abc");
    struct Case {
        const char* text;
        // The first character of the romanised text in upper case, whatever it is: "É" loses its
        // accent, and the emoji is taken as a whole pair. Empty text and "(null)" give "#".
        const char* charactor;
        // The same initial narrowed to A to Z, with "#" for everything else, such as "1", a space
        // or an emoji.
        const char* pinyin;
    } cases[] = {
        {"中文", "Z", "Z"}, {"北京", "B", "B"}, {"abc", "A", "A"}, {"Éclair", "E", "E"}, {"", "#", "#"},
        {"(null)", "#", "#"}, {"123", "1", "#"}, {"😀abc", "😀", "#"}, {" a", " ", "#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lv_getFirstCharactorWithString(c.text), c.charactor) << c.text;
        EXPECT_EQ(lv_getFirstPinYinWithString(c.text), c.pinyin) << c.text;
    }
}

// ---- Pattern tests ----

TEST(LVStringPatterns, TheMatcherTakesTheWholeText) {
    // A match has to span the whole text, so "a.c" fits "abc" but "b" alone does not.
    EXPECT_TRUE(lv_regularWithRule("abc", "a.c"));
    EXPECT_FALSE(lv_regularWithRule("abc", "b"));   // a part is not enough
    EXPECT_FALSE(lv_regularWithRule("abc", "(")); // a broken pattern answers NO
    EXPECT_TRUE(lv_regularWithRule("", ".*"));
}

TEST(LVStringPatterns, Table) {
    using Test = bool (*)(std::string_view);
    struct Case {
        const char* name;
        // Every helper in the table takes only the text and returns a bool, so a plain function
        // pointer is enough. Helpers with extra arguments need the separate tests below.
        Test test;
        // Rows often come in pairs that differ in one respect, such as "31" and "32" for a day or
        // "abcde" and "abcd" for an account, to mark where a pattern stops matching. Empty text
        // passes where the pattern allows zero repetitions, as in lv_isNumber.
        const char* text;
        // The answer of the pattern as written, which may run against the helper's name:
        // lv_isContainSpecialCharacterString is true for "abc中文" and false for "a%b", so true
        // there means that no listed character occurs.
        bool expected;
    } cases[] = {
        {"realContainDecimal", lv_realContainDecimal, "+1.5", true},
        {"realContainDecimal", lv_realContainDecimal, "1.", false},
        {"isNumber", lv_isNumber, "0123", true},
        {"isNumber", lv_isNumber, "", true},
        {"isNumber", lv_isNumber, "12a", false},
        {"isNumber", lv_isNumber, "１２", false},
        {"isNotZeroStartNumber", lv_isNotZeroStartNumber, "0", true},
        {"isNotZeroStartNumber", lv_isNotZeroStartNumber, "01", false},
        {"isNotZeroPositiveInteger", lv_isNotZeroPositiveInteger, "10", true},
        {"isNotZeroPositiveInteger", lv_isNotZeroPositiveInteger, "0", false},
        {"isNotZeroNegativeInteger", lv_isNotZeroNegativeInteger, "-12", true},
        {"isNotZeroNegativeInteger", lv_isNotZeroNegativeInteger, "-0", false},
        {"isPositiveInteger", lv_isPositiveInteger, "007", true},
        {"isNegativeInteger", lv_isNegativeInteger, "-12", true},
        {"isNegativeInteger", lv_isNegativeInteger, "12", false},
        {"isFloat", lv_isFloat, "-1.5", true},
        {"isFloat", lv_isFloat, "1.5.1", false},
        {"isPositiveFloat", lv_isPositiveFloat, "1.5", true},
        {"isPositiveFloat", lv_isPositiveFloat, "0.05", true},
        {"isPositiveFloat", lv_isPositiveFloat, "0.0", false},
        {"isNagativeFloat", lv_isNagativeFloat, "-0.5", true},
        {"isNagativeFloat", lv_isNagativeFloat, "-1", false},
        {"isNotZeroStartNumberHaveOneOrTwoDecimal", lv_isNotZeroStartNumberHaveOneOrTwoDecimal, "12.34", true},
        // The unescaped "." admits any character before the decimals.
        {"isNotZeroStartNumberHaveOneOrTwoDecimal", lv_isNotZeroStartNumberHaveOneOrTwoDecimal, "12x34", true},
        {"isNotZeroStartNumberHaveOneOrTwoDecimal", lv_isNotZeroStartNumberHaveOneOrTwoDecimal, "012", false},
        {"isHaveOneOrTwoDecimalPositiveOrNegative", lv_isHaveOneOrTwoDecimalPositiveOrNegative, "-1.25", true},
        {"isHaveOneOrTwoDecimalPositiveOrNegative", lv_isHaveOneOrTwoDecimalPositiveOrNegative, "1.255", false},
        {"isPositiveRealHaveTwoDecimal", lv_isPositiveRealHaveTwoDecimal, "1.25", true},
        {"isPositiveRealHaveTwoDecimal", lv_isPositiveRealHaveTwoDecimal, "1.2", false},
        {"isHaveOneOrThreeDecimalPositiveOrNegative", lv_isHaveOneOrThreeDecimalPositiveOrNegative, "1.255", true},
        {"isHaveOneOrThreeDecimalPositiveOrNegative", lv_isHaveOneOrThreeDecimalPositiveOrNegative, "-1.2", false},
        {"isChineseCharacter", lv_isChineseCharacter, "中文", true},
        {"isChineseCharacter", lv_isChineseCharacter, "", true},
        {"isChineseCharacter", lv_isChineseCharacter, "中a", false},
        {"isChineseCharacter", lv_isChineseCharacter, "𠀀", false},  // U+20000 is past U+9FA5
        {"isEnglishOrNumbers", lv_isEnglishOrNumbers, "abc123", true},
        {"isEnglishOrNumbers", lv_isEnglishOrNumbers, "abc_", false},
        {"isLettersString", lv_isLettersString, "abC", true},
        {"isLettersString", lv_isLettersString, "ab1", false},
        {"isCapitalLetters", lv_isCapitalLetters, "ABC", true},
        {"isCapitalLetters", lv_isCapitalLetters, "AbC", false},
        {"isLowercaseLetters", lv_isLowercaseLetters, "abc", true},
        {"isNumbersOrLettersOrLineString", lv_isNumbersOrLettersOrLineString, "a_1", true},
        {"isNumbersOrLettersOrLineString", lv_isNumbersOrLettersOrLineString, "a-1", false},
        {"isChineseCharacterOrEnglishOrNumbersOrLineString", lv_isChineseCharacterOrEnglishOrNumbersOrLineString, "中a_1", true},
        {"isChineseCharacterOrEnglishOrNumbersOrLineString", lv_isChineseCharacterOrEnglishOrNumbersOrLineString, "中 a", false},
        {"isDoesSpecialCharactersString", lv_isDoesSpecialCharactersString, "中a1", true},
        {"isDoesSpecialCharactersString", lv_isDoesSpecialCharactersString, "中_", false},
        {"isContainSpecialCharacterString", lv_isContainSpecialCharacterString, "abc中文", true},
        {"isContainSpecialCharacterString", lv_isContainSpecialCharacterString, "a%b", false},
        {"isContainSpecialCharacterString", lv_isContainSpecialCharacterString, "a$b", false},
        {"isContainSpecialCharacterString", lv_isContainSpecialCharacterString, "a\"b", false},
        {"isContainSpecialCharacterString", lv_isContainSpecialCharacterString, "", false},
        {"isLetterStar", lv_isLetterStar, "a_1", true},
        {"isLetterStar", lv_isLetterStar, "1a", false},
        {"checkStringIsStrong", lv_checkStringIsStrong, "abc123", true},
        {"checkStringIsStrong", lv_checkStringIsStrong, "abcdef", false},
        {"checkChineseCharacter", lv_checkChineseCharacter, "中", true},
        {"checkChineseCharacter", lv_checkChineseCharacter, "中文", false},
        {"checkDoubleByteCharacters", lv_checkDoubleByteCharacters, "中", true},
        {"checkDoubleByteCharacters", lv_checkDoubleByteCharacters, "😀", true},  // one character, two units
        {"checkDoubleByteCharacters", lv_checkDoubleByteCharacters, "é", false},
        {"checkDoubleByteCharacters", lv_checkDoubleByteCharacters, "中中", false},
        {"checkBlankLines", lv_checkBlankLines, "\n \r", true},
        {"checkBlankLines", lv_checkBlankLines, "a\n\r", false},
        {"checkFirstAndLastSpaceCharacters", lv_checkFirstAndLastSpaceCharacters, "", true},
        {"checkFirstAndLastSpaceCharacters", lv_checkFirstAndLastSpaceCharacters, " \t ", true},
        {"checkFirstAndLastSpaceCharacters", lv_checkFirstAndLastSpaceCharacters, " a ", false},
        {"checkPhoneNumber", lv_checkPhoneNumber, "14512345678", true},
        {"checkPhoneNumber", lv_checkPhoneNumber, "17812345678", true},  // through the China Mobile ranges
        {"checkPhoneNumber", lv_checkPhoneNumber, "16612345678", false},
        // "\d" is any decimal digit, full-width ones included, as the platform's patterns are.
        {"checkPhoneNumber", lv_checkPhoneNumber, "1381234567８", true},
        {"checkChinaMobelPhoneNumber", lv_checkChinaMobelPhoneNumber, "13412345678", true},
        {"checkChinaMobelPhoneNumber", lv_checkChinaMobelPhoneNumber, "13312345678", false},
        {"checkChinaUnicomPhoneNumber", lv_checkChinaUnicomPhoneNumber, "17091234567", true},
        {"checkChinaTelecomPhoneNumber", lv_checkChinaTelecomPhoneNumber, "18912345678", true},
        {"checkTelePhoneNumber", lv_checkTelePhoneNumber, "01012345678", true},
        {"checkTelePhoneNumber", lv_checkTelePhoneNumber, "1012345678", false},
        {"checkFormatTelePhoneNumber", lv_checkFormatTelePhoneNumber, "010-12345678", true},
        {"checkFormatTelePhoneNumber", lv_checkFormatTelePhoneNumber, "010 12345678", false},
        {"checkIdentityCard", lv_checkIdentityCard, "110101199001011234", true},
        {"checkIdentityCard", lv_checkIdentityCard, "11010119900101123X", true},
        {"checkIdentityCard", lv_checkIdentityCard, "abc", false},
        {"checkAccount", lv_checkAccount, "abcde", true},
        {"checkAccount", lv_checkAccount, "abcd", false},
        {"checkPassword", lv_checkPassword, "a12345", true},
        {"checkPassword", lv_checkPassword, "123456", false},
        {"checkChinaDateFormat", lv_checkChinaDateFormat, "2025-12-15", true},
        {"checkAbroadDateFormat", lv_checkAbroadDateFormat, "15-12-2025", true},
        {"checkAbroadDateFormat", lv_checkAbroadDateFormat, "2025-12-15", false},
        {"checkMonth", lv_checkMonth, "09", true},
        {"checkMonth", lv_checkMonth, "13", false},
        {"checkDay", lv_checkDay, "31", true},
        {"checkDay", lv_checkDay, "32", false},
        {"checkEmailAddress", lv_checkEmailAddress, "a.b-c@example.com.cn", true},
        {"checkEmailAddress", lv_checkEmailAddress, "a@b", false},
        {"checkEmailAddress", lv_checkEmailAddress, "a b@c.d", false},
        // Labels are separated by "/" and any character, as the pattern is written.
        {"checkDomainName", lv_checkDomainName, "www/.example/", true},
        {"checkDomainName", lv_checkDomainName, "www/.example", false},  // a closing "/" is required
        {"checkDomainName", lv_checkDomainName, "www.example.com", false},
        {"checkURL", lv_checkURL, "https://example.com/a?b", true},
        {"checkURL", lv_checkURL, "ht_p://x", true},  // "A-z" takes the characters between Z and a
        {"checkURL", lv_checkURL, "http:// x", false},
        {"checkXMLFile", lv_checkXMLFile, "my-file.XmL", true},
        {"checkXMLFile", lv_checkXMLFile, "a.txt", false},
        {"checkHTMLSign", lv_checkHTMLSign, "<b>x</b>", true},
        {"checkHTMLSign", lv_checkHTMLSign, "<br />", true},
        {"checkHTMLSign", lv_checkHTMLSign, "<b>x</i>", false},
        {"checkQQNumber", lv_checkQQNumber, "12345", true},
        {"checkQQNumber", lv_checkQQNumber, "12345a", false},
        {"checkQQNumber", lv_checkQQNumber, "123456", false},
        {"checkPostalCode", lv_checkPostalCode, "518000", true},
        {"checkPostalCode", lv_checkPostalCode, "5180001", false},
        {"checkIPv4InternetProtocol", lv_checkIPv4InternetProtocol, "192.168.1.1", true},
        {"checkIPv4InternetProtocol", lv_checkIPv4InternetProtocol, "256.1.1.1", false},
        {"checkIPv4InternetProtocol", lv_checkIPv4InternetProtocol, "1.2.3", false},
    };
    // Several rows share a helper, so the message gives both name and text. The quotes keep empty
    // or blank text visible.
    for (const auto& c : cases) EXPECT_EQ(c.test(c.text), c.expected) << c.name << " \"" << c.text << "\"";
}

TEST(LVStringPatterns, CountedPatterns) {
    // The limits are inclusive: four digits pass both "at most 4" here and the range 4 to 6 below,
    // while five and seven respectively fail.
    EXPECT_TRUE(lv_checkMostNumber("1234", 4));
    EXPECT_FALSE(lv_checkMostNumber("12345", 4));
    EXPECT_TRUE(lv_checkAtLeastNumber("12345", 4));
    EXPECT_FALSE(lv_checkAtLeastNumber("123", 4));
    EXPECT_TRUE(lv_checkLeastNumber("1234", 4, 6));
    EXPECT_FALSE(lv_checkLeastNumber("1234567", 4, 6));
    EXPECT_TRUE(lv_limitinglength("中文字", 2, 3));
    EXPECT_TRUE(lv_limitinglength("😀", 1, 1));  // one character for the pattern, though two units long
    EXPECT_FALSE(lv_limitinglength("😀", 2, 2));
    // The number is an upper limit on the length, and only letters and digits are allowed, so
    // "abc_1" fails although its five characters would fit.
    EXPECT_TRUE(lv_checkString("abc12", 5));
    EXPECT_FALSE(lv_checkString("abc12", 4));
    EXPECT_FALSE(lv_checkString("abc_1", 5));
    EXPECT_TRUE(lv_checkStrongPassword("Abc123", 6, 18));
    // Differs from the accepted "Abc123" only in the capital letter, which shows that one is
    // required. "Ab1" has all three kinds of character but is shorter than 6.
    EXPECT_FALSE(lv_checkStrongPassword("abc123", 6, 18));
    EXPECT_FALSE(lv_checkStrongPassword("Ab1", 6, 18));
}

// True means that none of the given characters occurs in the text. They must lose any special
// meaning they have inside a bracket expression: "x-z" names x, the hyphen and z, so "y" passes
// while "a-b" fails on its hyphen.
TEST(LVStringPatterns, ContainCharacterTakesTheGivenCharactersLiterally) {
    struct Case {
        const char* text;
        // Added to what is refused anyway: with no characters given, a double quote still fails
        // and "abc" passes. Empty text fails too, although it contains nothing forbidden.
        const char* characters;
        bool expected;
    } cases[] = {
        {"abc", "]\\^-", true}, {"a]b", "]", false}, {"a-b", "x-z", false}, {"y", "x-z", true},
        {"a\\b", "\\", false},  {"a^b", "^", false}, {"a\"b", "", false}, {"abc", "", true},
        {"中文", "文", false},   {"", "x", false},   {"a[b", "[", false}, {"a&&b", "&&", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lv_isContainCharacter(c.text, c.characters), c.expected) << c.text << " / " << c.characters;
}

}  // namespace
