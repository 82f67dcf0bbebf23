/*
 * Turns texts into checked, masked, measured, encoded or reformatted ones, mostly by functions
 * that keep nothing between calls. The mutable state is a replaceable emptiness rule and a cache
 * of compiled patterns, each behind its own mutex. The pattern tests all end in
 * lv_regularWithRule, which takes its predicate from that cache; phone masking and grouping run
 * such a test first, so the fixed positions they edit are known to exist. Large-number texts are
 * computed on written digits rather than on a double, so cutting decimals brings in no binary
 * rounding.
 */
#include "PLXFoundation/NSString+LVString.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <mutex>

#include "CommonCrypto/CommonDigest.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNumberFormatter.h"
#include "Foundation/NSPredicate.h"
#include "Foundation/NSString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"

namespace LVString {

namespace {

std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold hookMutex while touching the returned reference, for reading as well as for writing. As a
// function-local static, the hook is built on first use and so does not depend on initialization
// order between source files.
std::function<bool(std::string_view)>& isEmptyHook() {
    static std::function<bool(std::string_view)> hook;
    return hook;
}

// The fixed emptiness rule: it neither trims nor asks the hook, so a text of blanks is not empty
// here although isEmpty may say it is. Measuring with lv_measureStringSizeWithString, MD5 and the
// pinyin initials rely on this one.
bool textIsEmpty(std::string_view text) { return text.empty() || text == "(null)"; }

NSAttributes fontAttributes(const std::shared_ptr<UIFont>& font) {
    NSAttributes attributes;
    // A null font gives an empty attribute set rather than an attribute that holds null.
    if (font) attributes[NSFontAttributeName] = NSAttributeValue(font);
    return attributes;
}

std::string number(NSInteger value) { return std::to_string(value); }

}  // namespace

// ---- Emptiness and trimming ----

bool lv_checkEmptyWithString(const PlistValue& value) {
    if (value.isNull()) return true;
    // Values of other kinds, such as numbers, are not empty, whatever their text would be.
    return value.isString() && textIsEmpty(value.stringValue());
}

bool lv_checkEmptyWithString(const std::string& text) { return textIsEmpty(text); }

bool lv_checkEmptyWithString(const char* text) { return !text || textIsEmpty(text); }

bool lv_checkEmptyWithString(const std::optional<std::string>& text) { return !text || textIsEmpty(*text); }

bool isEmpty(std::string_view text) {
    std::function<bool(std::string_view)> hook;
    {
        // The hook is copied under the lock and called after its release. The mutex is not
        // recursive, so a hook that itself calls isEmpty or setIsEmptyHook would otherwise
        // deadlock.
        std::lock_guard lock(hookMutex());
        hook = isEmptyHook();
    }
    if (hook) return hook(text);
    return trim(text).empty();
}

void setIsEmptyHook(std::function<bool(std::string_view text)> hook) {
    std::lock_guard lock(hookMutex());
    isEmptyHook() = std::move(hook);
}

bool equals(std::string_view text, std::string_view other) { return text == other; }

std::string trim(std::string_view text) {
    return NSString::stringByTrimmingCharactersInSet(text, NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

std::string lv_trimmedString(std::string_view text) {
    return NSString::stringByTrimmingCharactersInSet(text, NSCharacterSet::whitespaceCharacterSet());
}

std::string lv_removeStringCharacterWithCharacter(std::string_view text, std::string_view fragment) {
    return NSString::stringByReplacingOccurrencesOfString(text, fragment, "");
}

// ---- Masking and grouping ----

std::optional<std::string> lv_getSecrectStringWithPhoneNumber(std::string_view text) {
    // An accepted number has eleven digits, so positions 3 to 6 exist: 13812345678 becomes
    // 138****5678.
    if (!lv_checkPhoneNumber(text)) return std::nullopt;
    return NSString::stringByReplacingCharactersInRange(text, NSMakeRange(3, 4), "****");
}

std::optional<std::string> lv_getSecrectStringWithCardNumber(std::string_view text) {
    // The replaced range ends at position 11, hence the minimum of 12. 1234567890123456 becomes
    // "1234 **** **** 3456"; a text of exactly 12 characters ends in the mask's blank.
    if (NSString::length(text) < 12) return std::nullopt;
    return NSString::stringByReplacingCharactersInRange(text, NSMakeRange(4, 8), " **** **** ");
}

std::optional<std::string> lv_stringMobileFormat(std::string_view text) { return lv_stringMobileFormat(text, " "); }

std::optional<std::string> lv_stringMobileFormat(std::string_view text, std::string_view separator) {
    if (!lv_checkPhoneNumber(text)) return std::nullopt;
    std::string grown = NSString::stringByReplacingCharactersInRange(text, NSMakeRange(3, 0), separator);
    // Position 8 is three digits, a separator of one unit and four more digits: 13812345678 grows
    // to "138 12345678", then to "138 1234 5678".
    return NSString::stringByReplacingCharactersInRange(grown, NSMakeRange(8, 0), separator);
}

std::string lv_dealWithString(std::string_view text) {
    // Groups of four UTF-16 units; a surrogate pair that crosses a group's end closes that group.
    std::string out;
    NSUInteger units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The UTF-8 lead byte gives the length of the sequence. A stray continuation byte counts
        // as one byte, so the loop advances on malformed text too.
        size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end of the text must not carry the index past the end.
        width = std::min(width, text.size() - i);
        out.append(text.substr(i, width));
        // Four-byte UTF-8 sequences are the characters that take a surrogate pair in UTF-16, hence
        // two units.
        units += width == 4 ? 2 : 1;
        i += width;
        // A pair can lift the count from 3 straight to 5, so a test for exactly 4 would miss the
        // end of the group.
        if (units >= 4) {
            out += ' ';
            units = 0;
        }
    }
    return out;
}

// ---- Numbers ----

std::string lv_getNumberWithString(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string decimals(std::string_view text, NSInteger count) {
    if (isEmpty(text)) return "0";
    // A negative count becomes 0 before the cast; as an unsigned number it would turn into a huge
    // digit count.
    const auto digits = static_cast<NSUInteger>(std::max<NSInteger>(0, count));
    auto formatter = NSNew<NSNumberFormatter>();
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    formatter->setMinimumFractionDigits(digits);
    formatter->setMaximumFractionDigits(digits);
    // The text is read in single precision, which holds about seven significant digits: 16777217
    // is formatted as 16777216.
    return formatter->stringFromNumber(static_cast<double>(NSString::floatValue(text)));
}

// Tests the longest ending first, because a text ending in "000" also satisfies the two shorter
// tests. With three decimals the fourth dropped character is the decimal point: "3.000" gives "3",
// "3.500" gives "3.5" and "3.250" gives "3.25".
std::string lv_removeUnwantedZero(std::string_view text) {
    // Lengths in UTF-16 units; the endings are ASCII, so a byte cut at the end is the same cut.
    if (text.ends_with("000")) {
        // "000" alone has no fourth character to drop: nothing is left.
        const NSUInteger length = NSString::length(text);
        return length < 4 ? std::string() : NSString::substringToIndex(text, length - 4);
    }
    if (text.ends_with("00")) return std::string(text.substr(0, text.size() - 2));
    if (text.ends_with("0")) return std::string(text.substr(0, text.size() - 1));
    return std::string(text);
}

std::string lv_stringUnitFormat(double value, std::string_view unitString) {
    // The larger unit is tested first, since such values also pass the 10000 test. The quotient is
    // rounded to a whole number, so 26000 gives "3" and the unit text; values below 10000,
    // negative ones included, get no unit text.
    if (value / 100000000 >= 1) return NSString::stringWithFormat("%.0f%@", value / 100000000, unitString);
    if (value / 10000 >= 1) return NSString::stringWithFormat("%.0f%@", value / 10000, unitString);
    return NSString::stringWithFormat("%.0f", value);
}

namespace {

// An exact decimal: digits with the decimal point `point` places from the right.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros except a lone "0"
    // The number is the digits divided by 10^point: "12.50" is held as 1250 with point 2. A
    // negative point stands for zeros not written out: "3e2" is 3 with point -2.
    long long point = 0;
};

// The numeric prefix of a text, as the platform's decimal-number reading: white space, a sign,
// digits, a fraction and an exponent.
std::optional<Decimal> readDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    Decimal value;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) value.negative = text[i++] == '-';
    // Set by a digit on either side of the decimal point, so ".5" and "5." are numbers while "-"
    // or "." alone gives none.
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, any = true) value.digits += text[i];
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, any = true) {
            value.digits += text[i];
            ++value.point;
        }
    }
    if (!any) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with its own index and counts only if a digit follows, so "12e"
        // still reads as 12.
        size_t j = i + 1;
        bool minus = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
        long long exponent = 0;
        bool digits = false;
        // Scanning stops once the exponent reaches 1000, which keeps it at 9999 or less. That
        // prevents overflow and bounds the zeros shiftedText may have to append.
        for (; j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && exponent < 1000; ++j, digits = true)
            exponent = exponent * 10 + (text[j] - '0');
        // A positive exponent moves the point to the right: "1.5e3" has digits 15 and point 1,
        // which becomes -2, that is 1500.
        if (digits) value.point -= minus ? -exponent : exponent;
    }
    return value;
}

// The value divided by 10^power, cut toward zero to two decimals, as plain text without trailing zeros.
std::string shiftedText(Decimal value, long long power) {
    // Dividing by a power of ten just moves the point, so no digit is lost. For 12345 and power 4
    // the point is 4; two digits are dropped, leaving 123 with point 2, and the result is "1.23".
    value.point += power;
    std::string digits = value.digits;
    long long point = value.point;
    if (point < 0) {  // more integer digits than written
        digits.append(static_cast<size_t>(-point), '0');
        point = 0;
    }
    if (point > 2) {  // cut to two decimals
        const auto drop = static_cast<size_t>(point - 2);
        // More digits may have to go than there are: 5 with power 4 drops two of one. The empty
        // remainder is padded below and ends as "0".
        digits = drop >= digits.size() ? std::string() : digits.substr(0, digits.size() - drop);
        point = 2;
    }
    // Pads on the left until at least one integer digit stands before the point: digits 5 with
    // point 2 become 005, read as 0.05. Without it the substr calls below would get a
    // wrapped-around length.
    if (static_cast<long long>(digits.size()) <= point) digits.insert(0, static_cast<size_t>(point) - digits.size() + 1, '0');
    std::string integer = digits.substr(0, digits.size() - static_cast<size_t>(point));
    std::string fraction = digits.substr(digits.size() - static_cast<size_t>(point));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    // Tested after the cut, so a small negative value that shrinks to zero is written "0", not
    // "-0".
    const bool zero = integer == "0" && fraction.empty();
    std::string out = (value.negative && !zero) ? "-" : "";
    out += integer;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string unitWord(NSInteger count) {
    switch (count) {
    case 4: return "万";
    case 6: return "百万";
    case 7: return "千万";
    case 8: return "亿";
    case 12: return "万亿";
    default: return "";
    }
}

}  // namespace

std::string lv_getDealNumwithstring(std::string_view number, NSInteger count) {
    // The whole part decides, so "0.9" gives "0" as does a text that does not start with a number.
    if (NSString::integerValue(number) <= 0) return "0";
    auto value = readDecimal(number);
    if (!value) return "0";
    if (count > 0) return shiftedText(*value, count) + unitWord(count);
    // k is the text's length less one, so a decimal point or a sign counts as well. "1234" (k 3)
    // stays as it is, "12345" (k 4) gives "1.23万", "12345678" (k 7) gives "1234.56万" and
    // "123456789" (k 8) gives "1.23亿".
    const auto k = static_cast<NSInteger>(NSString::length(number)) - 1;
    if (k <= 3) return shiftedText(*value, 0);
    if (k > 7) return shiftedText(*value, 8) + "亿";
    return shiftedText(*value, 4) + "万";
}

std::string lv_transformedFileSizeValue(const PlistValue& value) {
    static const char* const units[] = {"K", "M", "G", "T", "P", "E", "Z", "Y"};
    constexpr int last = static_cast<int>(std::size(units)) - 1;
    // The smallest unit is K, so one division comes before the loop: 512 bytes give "0.50 K".
    double size = value.doubleValue() / 1024;
    int index = 0;
    // The comparison is strict, so 1048576 bytes stay "1024.00 K" instead of becoming "1.00 M".
    // The index test keeps the lookup inside the units array.
    while (size > 1024 && index < last) {
        size /= 1024;
        ++index;
    }
    return NSString::stringWithFormat("%.2f %@", size, units[index]);
}

// ---- Measuring ----

CGFloat lv_heightWithFontSize(std::string_view text, CGFloat fontSize, CGFloat width) {
    const auto options = NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading |
                         NSStringDrawingTruncatesLastVisibleLine;
    // The height of 0 sets no limit; only the width constrains the layout. The result is left
    // unrounded, unlike that of lv_measureHeightWithMutilineString.
    return NSStringDrawing::boundingRectWithSize(text, CGSizeMake(width, 0), options,
                                                 fontAttributes(UIFont::systemFontOfSize(fontSize)))
        .size.height;
}

CGSize lv_measureStringSizeWithString(std::string_view text, const std::shared_ptr<UIFont>& font) {
    // "(null)" measures as zero here, whereas the two functions below measure it as ordinary text.
    if (textIsEmpty(text)) return CGSizeZero;
    return NSStringDrawing::boundingRectWithSize(text, CGSizeZero, NSStringDrawingUsesLineFragmentOrigin,
                                                 fontAttributes(font))
        .size;
}

CGFloat lv_measureSingleLineStringWidthWithString(std::string_view text, const std::shared_ptr<UIFont>& font) {
    if (text.empty()) return 0;
    // Leaving out the line-fragment option lays the text out as a single line. Rounding up keeps a
    // view of this width from being a fraction too narrow for its text.
    return std::ceil(
        NSStringDrawing::boundingRectWithSize(text, CGSizeZero, NSStringDrawingUsesFontLeading, fontAttributes(font))
            .size.width);
}

CGFloat lv_measureHeightWithMutilineString(std::string_view text, const std::shared_ptr<UIFont>& font, CGFloat width) {
    // Written as a negated comparison so that a NaN width is refused too.
    if (text.empty() || !(width > 0)) return 0;
    return std::ceil(NSStringDrawing::boundingRectWithSize(text, CGSizeMake(width, FLT_MAX),
                                                           NSStringDrawingUsesLineFragmentOrigin, fontAttributes(font))
                         .size.height);
}

// ---- Encoding ----

std::string lv_urlQueryStringWithDictionary(const NSDictionary& dictionary) {
    static const NSCharacterSet allowed = NSCharacterSet::characterSetWithCharactersInString(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    std::string out;
    for (const auto& [key, value] : dictionary) {
        // Each pair writes at least its "=", so a non-empty result means a pair came before, even
        // one with an empty key and value.
        if (!out.empty()) out += '&';
        // Values that are not texts go in by their description. Escaping follows, so "a b&c"
        // becomes "a%20b%26c" and cannot break the pair structure.
        const std::string text = value.isString() ? value.stringValue() : value.description();
        out += key + "=" + NSString::stringByAddingPercentEncodingWithAllowedCharacters(text, allowed);
    }
    return out;
}

std::optional<std::string> lv_jsonStringWithObject(const PlistValue& object) {
    return NSJSONSerialization::stringWithJSONObject(object, NSJSONWritingPrettyPrinted);
}

std::string lv_base64StringFromData(const NSData& data, NSUInteger /*length*/) {
    return data.base64EncodedStringWithOptions();
}

std::string lv_encodingBase64WithString(std::string_view text) {
    return NSData::dataWithString(text).base64EncodedStringWithOptions(NSDataBase64Encoding64CharacterLineLength);
}

std::optional<std::string> lv_decodedBase64WithString(std::string_view text) {
    // Ignoring unknown characters lets the decoder accept the line breaks that
    // lv_encodingBase64WithString inserts.
    auto data = NSData::initWithBase64EncodedString(text, NSDataBase64DecodingIgnoreUnknownCharacters);
    if (!data) return std::nullopt;
    return NSString::initWithData(*data, NSUTF8StringEncoding);
}

std::optional<std::string> lv_encodingMD5WithString(std::string_view text) {
    if (textIsEmpty(text)) return std::nullopt;
    // Without a zero byte, find returns npos and the whole text is kept. Texts that differ only
    // after a zero byte share one digest.
    const std::string_view bytes = text.substr(0, text.find('\0'));
    unsigned char digest[CC_MD5_DIGEST_LENGTH];
    CC_MD5(bytes.data(), static_cast<CC_LONG>(bytes.size()), digest);
    return NSData::dataWithBytes(digest, sizeof digest).hexString();
}

// ---- Pinyin ----

std::string lv_transformPinYinWithString(std::string_view text) {
    // The two transforms run in order: the first writes Han characters as Latin with tone marks,
    // the second strips the marks, so 中国 becomes "zhong guo". If the transform fails, the text
    // comes back unchanged.
    auto latin = NSString::stringByApplyingTransform(text, "Han-Latin; Latin-ASCII");
    return latin ? *latin : std::string(text);
}

namespace {

// Shared by both initial functions. An empty text and a failed transform alike give no value,
// which each caller turns into "#"; 中 becomes "zhong", then "ZHONG", then "Z".
std::optional<std::string> firstPinyinCharacter(std::string_view text) {
    if (textIsEmpty(text)) return std::nullopt;
    auto latin = NSString::stringByApplyingTransform(text, "Han-Latin; Latin-ASCII");
    if (!latin || latin->empty()) return std::nullopt;
    const std::string upper = NSString::uppercaseString(*latin);
    // The whole first composed character, never half of a surrogate pair.
    return NSString::substringWithRange(upper, NSString::rangeOfComposedCharacterSequenceAtIndex(upper, 0));
}

}  // namespace

std::string lv_getFirstCharactorWithString(std::string_view text) {
    auto first = firstPinyinCharacter(text);
    return first ? *first : "#";
}

std::string lv_getFirstPinYinWithString(std::string_view text) {
    auto first = firstPinyinCharacter(text);
    // The missing case is tested first, since the comparisons dereference the value. A digit such
    // as "1" sorts before "A" and gives "#", while lv_getFirstCharactorWithString would return the
    // "1".
    if (!first || NSString::compare(*first, "A") == NSOrderedAscending || NSString::compare(*first, "Z") == NSOrderedDescending)
        return "#";
    return *first;
}

// ---- Pattern tests ----

namespace {

// Predicates are immutable and thread-safe, so each pattern is parsed and compiled once. The
// counted patterns can make many; past a bound the cache starts again.
std::shared_ptr<NSPredicate> matchesPredicate(std::string_view rule) {
    static std::mutex mutex;
    // std::less<> allows lookup by string_view without building a string for each call.
    static std::map<std::string, std::shared_ptr<NSPredicate>, std::less<>> cache;
    // The lock spans lookup, clearing and insertion, so two threads cannot alter the map at once.
    // Callers evaluate after its release, and their shared pointer keeps the predicate alive even
    // if the cache is cleared meanwhile.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(rule); it != cache.end()) return it->second;
    if (cache.size() >= 256) cache.clear();
    // The rule goes in as an argument, not as part of the format, so quotes and percent signs
    // inside it need no escaping.
    auto predicate = NSPredicate::predicateWithFormat("SELF MATCHES %@", rule);
    cache.emplace(std::string(rule), predicate);
    return predicate;
}

}  // namespace

bool lv_regularWithRule(std::string_view text, std::string_view rule) {
    // Because the whole text has to match, the ^ and $ in the patterns below add nothing, and a
    // pattern without them is just as strict: a lone character set accepts only a text of one
    // character.
    return matchesPredicate(rule)->evaluateWithObject(text);
}

bool lv_realContainDecimal(std::string_view t) { return lv_regularWithRule(t, R"(^(\-|\+)?\d+(\.\d+)?$)"); }
// The star lets the empty text pass; lv_isPositiveInteger asks for at least one digit.
bool lv_isNumber(std::string_view t) { return lv_regularWithRule(t, "^[0-9]*$"); }
bool lv_checkMostNumber(std::string_view t, NSInteger n) { return lv_regularWithRule(t, R"(^\d{)" + number(n) + "}$"); }
bool lv_checkAtLeastNumber(std::string_view t, NSInteger n) {
    return lv_regularWithRule(t, R"(^\d{)" + number(n) + ",}$");
}
// Bounds 2 and 4 build ^\d{2,4}$. If least exceeds most the pattern does not compile, and the
// answer is NO.
bool lv_checkLeastNumber(std::string_view t, NSInteger least, NSInteger most) {
    return lv_regularWithRule(t, R"(^\d{)" + number(least) + "," + number(most) + "}$");
}
// Accepts "0" and "10" but not "012".
bool lv_isNotZeroStartNumber(std::string_view t) { return lv_regularWithRule(t, "^(0|[1-9][0-9]*)$"); }
bool lv_isNotZeroPositiveInteger(std::string_view t) { return lv_regularWithRule(t, R"(^[1-9]\d*$)"); }
bool lv_isNotZeroNegativeInteger(std::string_view t) { return lv_regularWithRule(t, R"(^-[1-9]\d*$)"); }
bool lv_isPositiveInteger(std::string_view t) { return lv_regularWithRule(t, R"(^\d+$)"); }
bool lv_isNegativeInteger(std::string_view t) { return lv_regularWithRule(t, R"(^-[1-9]\d*)"); }
bool lv_isFloat(std::string_view t) { return lv_regularWithRule(t, R"(^(-?\d+)(\.\d+)?$)"); }
// The decimal point is required, so "12" fails while "12." passes. After a leading 0 some later
// digit must be nonzero, which excludes "0.00".
bool lv_isPositiveFloat(std::string_view t) { return lv_regularWithRule(t, R"(^[1-9]\d*\.\d*|0\.\d*[1-9]\d*$)"); }
bool lv_isNagativeFloat(std::string_view t) { return lv_regularWithRule(t, R"(^-([1-9]\d*\.\d*|0\.\d*[1-9]\d*)$)"); }
bool lv_isNotZeroStartNumberHaveOneOrTwoDecimal(std::string_view t) {
    return lv_regularWithRule(t, "^([1-9][0-9]*)+(.[0-9]{1,2})?$");
}
bool lv_isHaveOneOrTwoDecimalPositiveOrNegative(std::string_view t) {
    return lv_regularWithRule(t, R"(^(\-)?\d+(\.\d{1,2})?$)");
}
bool lv_isPositiveRealHaveTwoDecimal(std::string_view t) { return lv_regularWithRule(t, "^[0-9]+(.[0-9]{2})?$"); }
bool lv_isHaveOneOrThreeDecimalPositiveOrNegative(std::string_view t) {
    return lv_regularWithRule(t, "^[0-9]+(.[0-9]{1,3})?$");
}
bool lv_isChineseCharacter(std::string_view t) { return lv_regularWithRule(t, "^[一-龥]{0,}$"); }
bool lv_isEnglishOrNumbers(std::string_view t) { return lv_regularWithRule(t, "^[A-Za-z0-9]+$"); }
bool lv_limitinglength(std::string_view t, NSInteger least, NSInteger most) {
    // A dot does not match a line break, so a text containing one fails whatever its length.
    return lv_regularWithRule(t, "^.{" + number(least) + "," + number(most) + "}$");
}
bool lv_checkString(std::string_view t, NSUInteger length) {
    // Compares the length before running the pattern. A length of 0 never succeeds, because the
    // pattern needs at least one character.
    if (NSString::length(t) != length) return false;
    return lv_regularWithRule(t, "^[A-Za-z0-9]+$");
}
bool lv_isLettersString(std::string_view t) { return lv_regularWithRule(t, "^[A-Za-z]+$"); }
bool lv_isCapitalLetters(std::string_view t) { return lv_regularWithRule(t, "^[A-Z]+$"); }
bool lv_isLowercaseLetters(std::string_view t) { return lv_regularWithRule(t, "^[a-z]+$"); }
bool lv_isNumbersOrLettersOrLineString(std::string_view t) { return lv_regularWithRule(t, "^[A-Za-z0-9_]+$"); }
bool lv_isChineseCharacterOrEnglishOrNumbersOrLineString(std::string_view t) {
    return lv_regularWithRule(t, "^[一-龥A-Za-z0-9_]+$");
}
bool lv_isDoesSpecialCharactersString(std::string_view t) { return lv_regularWithRule(t, "^[一-龥A-Za-z0-9]+$"); }
bool lv_isContainSpecialCharacterString(std::string_view t) { return lv_regularWithRule(t, "[^%&',;=?$\"]+"); }
bool lv_isContainCharacter(std::string_view t, std::string_view characters) {
    // Inside a set every ASCII character but letters and digits is escaped, so each stands for itself.
    std::string set;
    for (char c : characters) {
        const auto byte = static_cast<unsigned char>(c);
        // Unescaped, characters such as ], ^ or - would change the set. Letters and digits stay
        // bare because a backslash can give them a meaning, as in \d, and bytes of 0x80 and above
        // stay bare so that no multi-byte character is split.
        if (byte < 0x80 && !std::isalnum(byte)) set += '\\';
        set += c;
    }
    // The double quote is part of the set in any case, so the set is never empty, even when no
    // characters are given.
    return lv_regularWithRule(t, "[^" + set + "\"]+");
}
bool lv_isLetterStar(std::string_view t) { return lv_regularWithRule(t, "^[a-zA-Z][a-zA-Z0-9_]*$"); }
// The two lookaheads require a digit and a letter in either order, and the rest may be word
// characters only: "abc1" passes, "abcd" and "1234" do not.
bool lv_checkStringIsStrong(std::string_view t) { return lv_regularWithRule(t, R"(^\w*(?=\w*\d)(?=\w*[a-zA-Z])\w*$)"); }
bool lv_checkChineseCharacter(std::string_view t) { return lv_regularWithRule(t, "[一-龥]"); }
bool lv_checkDoubleByteCharacters(std::string_view t) { return lv_regularWithRule(t, R"([^\x00-\xff])"); }
bool lv_checkBlankLines(std::string_view t) { return lv_regularWithRule(t, R"(\n\s*\r)"); }
bool lv_checkFirstAndLastSpaceCharacters(std::string_view t) { return lv_regularWithRule(t, R"((^\s*)|(\s*$))"); }
bool lv_checkPhoneNumber(std::string_view t) {
    // The carrier tests widen the first pattern: it lacks the 176, 177 and 178 ranges, which the
    // Unicom, Telecom and Mobile tests add in turn.
    return lv_regularWithRule(t, R"(^1(3[0-9]|4[57]|5[0-35-9]|8[0-9]|70)\d{8}$)") || lv_checkChinaMobelPhoneNumber(t) ||
           lv_checkChinaUnicomPhoneNumber(t) || lv_checkChinaTelecomPhoneNumber(t);
}
bool lv_checkChinaMobelPhoneNumber(std::string_view t) {
    // The sets mix ranges and single digits: [0-27-9] is 0 to 2 and 7 to 9, and [2-478] is 2 to 4,
    // 7 and 8.
    return lv_regularWithRule(t, R"((^1(3[4-9]|4[7]|5[0-27-9]|7[8]|8[2-478])\d{8}$)|(^1705\d{7}$))");
}
bool lv_checkChinaUnicomPhoneNumber(std::string_view t) {
    return lv_regularWithRule(t, R"((^1(3[0-2]|4[5]|5[56]|7[6]|8[56])\d{8}$)|(^1709\d{7}$))");
}
bool lv_checkChinaTelecomPhoneNumber(std::string_view t) {
    return lv_regularWithRule(t, R"((^1(33|53|77|8[019])\d{8}$)|(^1700\d{7}$))");
}
bool lv_checkTelePhoneNumber(std::string_view t) { return lv_regularWithRule(t, R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)"); }
bool lv_checkFormatTelePhoneNumber(std::string_view t) {
    return lv_regularWithRule(t, R"(^\d{3}-\d{8}|\d{3}-\d{7}|\d{4}-\d{7}|\d{4}-\d{8})");
}
bool lv_checkIdentityCard(std::string_view t) { return lv_regularWithRule(t, R"(^\d{15}|\d{18}$|^([0-9]){7,18}(x|X)?$)"); }
// The leading letter counts toward the length, so 5 to 16 characters pass; in lv_checkPassword the
// same reckoning gives 6 to 18.
bool lv_checkAccount(std::string_view t) { return lv_regularWithRule(t, "^[a-zA-Z][a-zA-Z0-9_]{4,15}$"); }
bool lv_checkPassword(std::string_view t) { return lv_regularWithRule(t, R"(^[a-zA-Z]\w{5,17}$)"); }
bool lv_checkStrongPassword(std::string_view t, NSInteger shortest, NSInteger longest) {
    // Each lookahead scans from the start for one kind: digit, lowercase, uppercase. Their order
    // in the text is therefore free, and the last part checks the length: with 8 and 16,
    // "Abcdefg1" passes.
    return lv_regularWithRule(t, R"(^(?=.*\d)(?=.*[a-z])(?=.*[A-Z]).{)" + number(shortest) + "," + number(longest) + "}$");
}
// Only the number of digits is tested, not the calendar, so a month of 13 passes.
bool lv_checkChinaDateFormat(std::string_view t) { return lv_regularWithRule(t, R"(^\d{4}-\d{1,2}-\d{1,2})"); }
bool lv_checkAbroadDateFormat(std::string_view t) { return lv_regularWithRule(t, R"(^\d{1,2}-\d{1,2}-\d{4})"); }
// "7" and "07" both pass; "00" and "13" do not.
bool lv_checkMonth(std::string_view t) { return lv_regularWithRule(t, "^(0?[1-9]|1[0-2])$"); }
bool lv_checkDay(std::string_view t) { return lv_regularWithRule(t, "^((0?[1-9])|((1|2)[0-9])|30|31)$"); }
bool lv_checkEmailAddress(std::string_view t) {
    // Dots, hyphens and plus signs must stand between word characters, so two dots in a row fail.
    return lv_regularWithRule(t, R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)");
}
bool lv_checkDomainName(std::string_view t) {
    return lv_regularWithRule(t, "[a-zA-Z0-9][-a-zA-Z0-9]{0,62}(/.[a-zA-Z0-9][-a-zA-Z0-9]{0,62})+/.?");
}
bool lv_checkURL(std::string_view t) { return lv_regularWithRule(t, R"([a-zA-z]+://[^\s]*)"); }
bool lv_checkXMLFile(std::string_view t) { return lv_regularWithRule(t, R"(^([a-zA-Z]+-?)+[a-zA-Z0-9]+\.[x|X][m|M][l|L]$)"); }
// \1 repeats the tag name captured at the start, so the closing tag has to agree with the opening
// one. The second alternative takes a self-closing tag with a blank before its slash.
bool lv_checkHTMLSign(std::string_view t) { return lv_regularWithRule(t, R"(<(\S*?)[^>]*>.*?</\1>|<.*? />)"); }
bool lv_checkQQNumber(std::string_view t) { return lv_regularWithRule(t, "[1-9][0-9]{4}"); }
bool lv_checkPostalCode(std::string_view t) { return lv_regularWithRule(t, R"([1-9]\d{5}(?!\d))"); }
bool lv_checkIPv4InternetProtocol(std::string_view t) {
    // Each part is limited to 0 to 255 by its three alternatives: 250 to 255, 200 to 249, and up
    // to three digits with a first digit of 0 or 1. So 256 fails, while a leading zero as in 01 is
    // accepted.
    return lv_regularWithRule(t, R"(((?:(?:25[0-5]|2[0-4]\d|[01]?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|[01]?\d?\d)))");
}

}  // namespace LVString
