/*
 * Tests, rewrites and formats texts. Most tests run through one of two helpers: matches searches
 * for a pattern, ignoring case, with expressions from a shared cache, while selfMatches demands
 * that the whole text fit an NSPredicate. Lengths and ranges count UTF-16 units, but std::string
 * indexes bytes, which is why validateIDCardNumber insists on ASCII before it slices out a date.
 * Rewriting functions return a new text and leave their input as it was.
 */
#include "common/categories/NSString+Replace.h"

#include <map>
#include <mutex>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSPredicate.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"

namespace Replace {

namespace {

// Each pattern is compiled once (expressions are immutable and safe to share between threads).
std::shared_ptr<NSRegularExpression> compiled(const std::string& pattern, NSRegularExpressionOptions options) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, NSRegularExpressionOptions>, std::shared_ptr<NSRegularExpression>> cache;
    // Held while compiling too, so two threads cannot build the same expression or change the map
    // together.
    std::lock_guard lock(mutex);
    // The options belong to the key: the same pattern with other options is a different
    // expression.
    auto key = std::make_pair(pattern, options);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    auto expression = NSRegularExpression::regularExpressionWithPattern(pattern, options);
    // A null result is stored as well, so a bad pattern is not compiled again. Entries are never
    // removed, which suits a fixed set of patterns, not patterns built from input.
    cache.emplace(key, expression);
    return expression;
}

// A case-insensitive search for the first match anywhere in the text; a bad pattern answers no.
bool matches(const std::string& text, const std::string& pattern) {
    auto expression = compiled(pattern, NSRegularExpressionCaseInsensitive);
    if (!expression) return false;
    return expression->firstMatchInString(text, 0, NSMakeRange(0, NSString::length(text))).has_value();
}

// MATCHES compares the whole text, so patterns without ^ and $ are still not satisfied by a part
// of it. A format that gives no predicate answers false.
bool selfMatches(const std::string& text, const std::string& pattern, const char* format = "SELF MATCHES %@") {
    auto predicate = NSPredicate::predicateWithFormat(format, pattern);
    return predicate && predicate->evaluateWithObject(text);
}

// Goes unit by unit, so a character beyond U+FFFF is looked up as its two surrogates. The empty
// text holds nothing outside and gives false.
bool holdsCharacterOutside(const std::string& text, const NSCharacterSet& allowed) {
    for (char16_t unit : NSString::utf16(text))
        if (!allowed.characterIsMember(unit)) return true;
    return false;
}

}  // namespace

// The anchors turn the search in matches into a test from start to end; without them one fitting
// character would be enough. The "+" refuses the empty text.
bool matchAction(const std::string& text) {
    return matches(text, "^[A-Za-z0-9\\s\u4e00-\u9fa5`~!@#$%^&*()-_=+|\\[\\]{};:'\u2019\",<.>/?]+$");
}

bool matchNumCharacterChinese(const std::string& text) { return matches(text, "^[\u4e00-\u9fa5A-Za-z0-9]+$"); }

bool matchChineseAndCharacter(const std::string& text) { return matches(text, "^[\u4e00-\u9fa5A-Za-z]+$"); }

// Surrogates start at U+D800, above the upper bound, so emoji and the rarer characters beyond
// U+FFFF give false.
bool isChinese(const std::string& text) {
    for (char16_t unit : NSString::utf16(text))
        if (unit < 0x4E00 || unit > 0x9FFE) return false;
    return true;
}

bool isEmpty(const std::string& text) {
    if (text == "null" || text.empty()) return true;
    // Trimming works on the ends only, but a text of nothing but blanks and tabs is used up by it.
    return NSString::stringByTrimmingCharactersInSet(text, NSCharacterSet::characterSetWithCharactersInString(" \t"))
        .empty();
}

bool isEmpty(const PlistValue& value) {
    // Null is settled first; other values are judged by their text, so a value whose text is
    // "null" counts as empty too.
    if (value.isNull()) return true;
    return isEmpty(value.stringValue());
}

std::string replacestr(const std::string& text, NSRange range) {
    NSUInteger length = NSString::length(text);
    // Written as a subtraction because location + length could wrap around for a huge range and
    // pass. The first test keeps the subtraction from going below zero. A range outside the text
    // returns it unchanged.
    if (range.location > length || range.length > length - range.location) return text;
    // Four asterisks go in whatever the range's length: "13812345678" with location 3 and length 4
    // gives "138****5678".
    return NSString::stringByReplacingCharactersInRange(text, range, "****");
}

bool isEmail(const std::string& text) { return selfMatches(text, "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"); }

bool isMobileNo(const std::string& text) { return selfMatches(text, "1[3456789]([0-9]){9}"); }

bool isBankCard(const std::string& text) {
    std::u16string units = NSString::utf16(text);
    // An empty text would sum to 0 and pass the test at the end.
    if (units.empty()) return false;
    int sum = 0;
    // From the check digit leftwards: every second digit doubled, 9 taken off above 9.
    for (size_t i = 0; i < units.size(); ++i) {
        int digit = int(units[units.size() - 1 - i]) - '0';
        // i counts from the right, so the check digit itself is not doubled. "59": 9 stays, 5
        // doubles to 10 and becomes 1, the sum is 10 and the text passes.
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9) digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

bool isIdentityCard(const std::string& text) {
    if (text.empty()) return false;
    // Shape only: 14 or 17 digits and then a digit or x. Area, date and check digit are left to
    // validateIDCardNumber.
    return selfMatches(text, "^(\\d{14}|\\d{17})(\\d|[xX])$");
}

bool isWeiXin(const std::string& text) { return selfMatches(text, "^[a-zA-Z][0-9a-zA-Z_-]+$"); }
bool isMoeny(const std::string& text) { return selfMatches(text, "^[0-9]+(.[0-9]{1,2})?$"); }
// The "*" lets the empty text pass, so a caller that needs a digit must test for emptiness as
// well.
bool isNumbers(const std::string& text) { return selfMatches(text, "^[0-9]*$"); }
bool isVerification(const std::string& text) { return selfMatches(text, "^[0-9]{0,20}$"); }

bool issureInput(const std::string& text) {
    static const NSCharacterSet allowed = NSCharacterSet::characterSetWithCharactersInString(
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return holdsCharacterOutside(text, allowed);
}

bool isSpecialCharacter(const std::string& text) {
    static const NSCharacterSet allowed =
        NSCharacterSet::characterSetWithCharactersInString("[]{}\uff08#%-*+=_\uff09\\|~(\uff1c\uff1e$%^&*)_+@ ");
    return holdsCharacterOutside(text, allowed);
}

bool validateIDCardNumber(const std::string& input) {
    // Outer blanks and line breaks are forgiven; all later positions refer to the trimmed text.
    std::string text = NSString::stringByTrimmingCharactersInSet(input, NSCharacterSet::whitespaceAndNewlineCharacterSet());
    size_t length = NSString::length(text);
    if (length != 18 && length != 15) return false;
    static const char* areas[] = {"11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
                                  "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
                                  "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91"};
    std::string area = text.substr(0, 2);
    if (std::none_of(std::begin(areas), std::end(areas), [&](const char* code) { return area == code; })) return false;
    // Texts of 15 or 18 units that pass the area test may still hold anything: only ASCII goes on.
    if (text.size() != length) return false;
    // Runs before the digits are verified. Letters in the year do no harm, as the pattern built
    // from the result refuses them.
    auto yearOf = [&](size_t start, size_t count) { return NSString::integerValue(text.substr(start, count)); };
    const char* leapFebruary = "02(0[1-9]|[1-2][0-9])";
    const char* plainFebruary = "02(0[1-9]|1[0-9]|2[0-8])";
    const std::string months =
        "((01|03|05|07|08|10|12)(0[1-9]|[1-2][0-9]|3[0-1])|(04|06|09|11)(0[1-9]|[1-2][0-9]|30)|";
    // Layout by position: 0-5 area, 6-9 year, 10-13 month and day, 14-16 serial digits, 17 check
    // character.
    if (length == 18) {
        // The year chooses which February the pattern accepts: 1996 leaves no remainder and allows
        // 0229, 1997 stops at 0228.
        bool leap = yearOf(6, 4) % 4 == 0;
        std::string pattern = "^[1-9][0-9]{5}19[0-9]{2}" + months + (leap ? leapFebruary : plainFebruary) + ")[0-9]{3}[0-9Xx]$";
        auto expression = NSRegularExpression::regularExpressionWithPattern(pattern, 0);
        if (!expression || expression->numberOfMatchesInString(text, 0, NSMakeRange(0, length)) == 0) return false;
        static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        // The pattern has proved these 17 characters to be digits, so each difference lies between
        // 0 and 9.
        for (int i = 0; i < 17; ++i) sum += (text[i] - '0') * weights[i];
        // The remainder, 0 to 10, indexes the 11 check characters: 0 calls for '1', 2 for 'X'.
        return text[17] == "10X98765432"[sum % 11];
    }
    // The short form has a two-digit year at 6-7, month and day at 8-11 and three last digits,
    // with no check character to compute.
    bool leap = yearOf(6, 2) % 4 == 0;
    std::string pattern = "^[1-9][0-9]{5}[0-9]{2}" + months + (leap ? leapFebruary : plainFebruary) + ")[0-9]{3}$";
    auto expression = NSRegularExpression::regularExpressionWithPattern(pattern, 0);
    return expression && expression->numberOfMatchesInString(text, 0, NSMakeRange(0, length)) > 0;
}

bool is18IdCard(const std::string& text) {
    size_t length = NSString::length(
        NSString::stringByTrimmingCharactersInSet(text, NSCharacterSet::whitespaceAndNewlineCharacterSet()));
    // Looks at the length alone, and 15 passes as well as 18; what the characters are is not
    // tested.
    return length == 15 || length == 18;
}

std::string urlDictToStringWithWithDict(const std::string& text, const std::optional<NSDictionary>& dict) {
    if (!dict) return text;
    const NSCharacterSet allowed = NSCharacterSet::URLQueryAllowedCharacterSet();
    std::string pairs;
    for (const auto& [key, value] : *dict) {
        if (!pairs.empty()) pairs += "&";
        pairs += NSString::stringByAddingPercentEncodingWithAllowedCharacters(key, allowed) + "=" +
                 NSString::stringByAddingPercentEncodingWithAllowedCharacters(
                     value.isArray() || value.isDictionary() ? value.description() : value.stringValue(), allowed);
    }
    // Joined with "&", so the text should already carry its "?" and a first parameter.
    return text + "&" + pairs;
}

std::string urlWithPage(const std::string& text, NSInteger page) {
    // The text is a template with one integer placeholder; anything else in it is not trusted as format.
    size_t placeholder = text.find("%ld");
    size_t width = 3;
    if (placeholder == std::string::npos) {
        placeholder = text.find("%d");
        width = 2;
    }
    if (placeholder == std::string::npos) return text;
    return text.substr(0, placeholder) + std::to_string(page) + text.substr(placeholder + width);
}

std::string transformHTML(const std::string& input) {
    std::string text = input;
    size_t scan = 0;
    while (true) {
        size_t open = text.find('<', scan);
        if (open == std::string::npos) break;
        size_t close = text.find('>', open);
        // A "<" that is never closed ends the work, and the rest stays as text.
        if (close == std::string::npos) break;
        std::string tag = text.substr(open, close - open + 1);
        // Removes every copy of this tag at once. The search resumes at the cut, not after it,
        // because the following text has moved there.
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at)) text.erase(at, tag.size());
        // The text behind the tag now begins at open: "<b>a</b>" becomes "a</b>", and the next
        // turn finds "</b>" at 1 and leaves "a".
        scan = open;
    }
    return text;
}

// Drops year and seconds: "2021-03-04 05:06:07" gives "03-04 05:06". A text the first pattern
// cannot read gives nullopt, not an empty text.
std::optional<std::string> checkLongForMM_DD_HH_mm(const std::string& text) {
    auto reader = NSNew<NSDateFormatter>();
    reader->setDateFormat("yyyy-MM-dd HH:mm:ss");
    auto date = reader->dateFromString(text);
    if (!date) return std::nullopt;
    auto writer = NSNew<NSDateFormatter>();
    writer->setDateFormat("MM-dd HH:mm");
    return writer->stringFromDate(*date);
}

std::string deleteStringLast0(const std::string& input) {
    std::string text = input;
    while (!text.empty() && text.back() == '0') text.pop_back();
    // Only the run of zeros at the end is gone: "12.50" gives "12.5", and zeros alone give the
    // empty text.
    return text;
}

// The class is negated and unanchored, so true means that at least one character lies outside the
// listed set, an emoji for example. The empty text gives false.
bool matchCertificationCharacter(const std::string& text) {
    return matches(text, "[^`\u3002~!@#$%^&*()\\-_=+\\|\\[{}\\];:'\",<.>/?a-zA-Z0-9\\s\u4e00-\u9fa5]");
}

}  // namespace Replace
