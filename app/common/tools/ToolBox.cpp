/*
 * Checks loosely typed values, reshapes texts, tests for emoji, formats dates, and reads and
 * writes user defaults and files under the documents folder. Date methods turn a text of seconds
 * into a date through one helper and print it with a formatter made for that call. The
 * pattern-based emoji tests and the emoji removal share one negated character class, so a change
 * to that class shifts them together. Path builders check a name before joining it, and the folder
 * form also creates what is missing. None of these methods keeps anything in the object; what
 * lasts sits in the defaults, on disk or in the image cache.
 */
#include "common/tools/ToolBox.h"

#include <algorithm>

#include "Foundation/NSCalendar.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimeZone.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PlistJSON.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITextField.h"
#include "common/tools/Base64Helper.h"
#include "common/categories/NSString+Replace.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/XQFastMethod.h"

namespace {

// The characters the platform's text and emoji fields accept as plain text.
constexpr const char* kAllowedClass =
    "\\u0020-\\u007E\\u00A0-\\u00BE\\u2E80-\\uA4CF\\uF900-\\uFAFF\\uFE30-\\uFE4F\\uFF00-\\uFFEF\\u0080-\\u009F"
    "\\u2000-\\u201F\\r\\n";
// The joiner lies inside the allowed range U+2000 to U+201F, so the pattern never matches it. Code
// that must find or drop it has to look for it separately, as disable_emoji and
// stringIsContainsEmoji do.
constexpr const char* kJoinerCharacter = "\u200D";

// Matches one character that is not in the allowed class. The class is a list of what is accepted,
// not of emoji, so a letter outside its ranges, such as U+00E9, matches too.
const std::string& outsideAllowedPattern() {
    static const std::string pattern = std::string("[^") + kAllowedClass + "]";
    return pattern;
}

// Each call makes a new formatter, so a caller may set a locale or time zone on it without
// changing the output of any other method.
std::shared_ptr<NSDateFormatter> formatter(const std::string& format) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(format);
    return formatter;
}

// The text counts whole seconds, not milliseconds. A text that does not start with a number reads
// as 0, which gives the start of 1970.
NSDate dateOfSecondsText(const std::string& seconds) {
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(NSString::longLongValue(seconds)));
}

// setMobileInfo and getMobileInfo both take the path from here, so the writer and the reader
// cannot drift apart.
std::string mobileInfoPath() {
    return NSString::stringByAppendingPathComponent(NSString::stringByAppendingPathComponent(NSHomeDirectory(), "Documents"),
                                                    "mobile.plist");
}

// The month's start and length in the current calendar with Monday first; nothing for a month text
// that cannot be read.
std::optional<std::pair<NSDate, NSTimeInterval>> monthSpan(ToolBox& box, const PlistValue& month) {
    if (!box.checkIsString(month)) return std::nullopt;
    auto date = formatter("yyyy-MM")->dateFromString(month.stringValue());
    if (!date) return std::nullopt;
    auto calendar = NSCalendar::currentCalendar();
    calendar->setFirstWeekday(2);
    NSDate start;
    NSTimeInterval length = 0;
    // Fills both outputs: the first instant of the month holding the date, and the month's length
    // in seconds. For "2024-02" the length is 29 * 86400 = 2505600.
    if (!calendar->rangeOfUnit(NSCalendarUnitMonth, &start, &length, *date)) return std::nullopt;
    return std::make_pair(start, length);
}

}  // namespace

ToolBox::Ptr ToolBox::instance() {
    static dispatch_once_t once;
    static Ptr shared;
    // Threads that race for the first call wait until the object is made, so none of them sees an
    // empty pointer.
    dispatch_once(once, [] { shared = NSNew<ToolBox>(); });
    return shared;
}

// ---- Type and text checks ----

bool ToolBox::checkIsString(const PlistValue& object) { return object.isString() && !object.stringValue().empty(); }

bool ToolBox::checkIsNSArray(const PlistValue& object) { return object.isArray() && object.count() > 0; }

bool ToolBox::isNull(const PlistValue& value) { return !value.isNull(); }

bool ToolBox::checkIsNSNumber(const PlistValue& value) { return !value.isNull(); }

PlistValue ToolBox::convertNull(const std::optional<PlistValue>& value) {
    if (!value) return PlistValue("");
    if (value->isNull()) return PlistValue(" ");
    return *value;
}

// ---- Texts ----

PlistValue ToolBox::filterBlankSpace(const PlistValue& object) {
    if (!checkIsString(object)) return object;
    return PlistValue(LVString::trim(object.stringValue()));
}

std::string ToolBox::filterBlankSpace(const std::string& text) {
    return text.empty() ? text : LVString::trim(text);
}

std::string ToolBox::stringByReplacing(const std::string& text) {
    return NSString::stringByReplacingOccurrencesOfString(text, " ", "");
}

bool ToolBox::isNineKeyBoard(const std::string& text) {
    // ➋ ... ➒: the composing digits of keys 2 to 9.
    auto units = NSString::utf16(text);
    // all_of is true for an empty range, so the empty text counts as nine-key input. isEmoji
    // depends on this to accept an empty replacement, which is what a deletion sends.
    return std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit >= 0x278B && unit <= 0x2792; });
}

CGSize ToolBox::setTextboundingRectWithSize(const PlistValue& text, CGSize rectWithSize,
                                            const std::shared_ptr<UIFont>& withFont) {
    if (!checkIsString(text) || !withFont) return CGSizeZero;
    // The line-fragment option makes the text wrap within the given width; without it the text
    // would be measured as a single line.
    CGRect rect = NSStringDrawing::boundingRectWithSize(text.stringValue(), rectWithSize,
                                                        NSStringDrawingUsesLineFragmentOrigin |
                                                            NSStringDrawingUsesFontLeading,
                                                        NSAttributes{{NSFontAttributeName, withFont}});
    return rect.size;
}

PlistValue ToolBox::dictionaryWithJsonString(const std::optional<std::string>& text) {
    if (!text) return {};
    return XQFastMethod::dictionaryWithJsonString(*text);
}

std::string ToolBox::md5Hash(const std::string& text) { return Base64Helper::md5HexDigest(text); }

std::string ToolBox::replacingWithString(const std::string& text) {
    return NSString::stringByReplacingOccurrencesOfString(text, "<br/>", "\n");
}

// With the range starting at 3 and 4 long, "12345678901" becomes "123****8901".
std::string ToolBox::getBindMobile(const std::string& text) { return Replace::replacestr(text, NSMakeRange(3, 4)); }

std::string ToolBox::deleteStringSpecialCharacter(const std::string& text) {
    static const NSCharacterSet special =
        NSCharacterSet::characterSetWithCharactersInString("@／：；（）¥「」＂、[]{}#%-*+=_\\|~＜＞$€^•'&()\"");
    // Trims both ends only and stops at the first character not in the set, so "#a-b#" becomes
    // "a-b" with its inner hyphen kept. The space is not in the set, so "# a" becomes " a".
    return NSString::stringByTrimmingCharactersInSet(text, special);
}

std::string ToolBox::getUnitNumber(NSInteger number) {
    if (number < 1000) return NSString::stringWithFormat("%d", static_cast<int>(number));
    // Exactly 100000000 still belongs here and gives "10000万". One decimal is printed and a zero
    // decimal is then dropped: 12345 gives "1.2万" and 20000 gives "2万".
    if (number <= 100000000) {
        std::string text = NSString::stringWithFormat("%.1f万", static_cast<double>(number) / 10000.0);
        return NSString::stringByReplacingOccurrencesOfString(text, ".0", "");
    }
    // Three decimals are kept even when they are zeros, so 200000000 gives "2.000亿".
    return NSString::stringWithFormat("%.3f亿", static_cast<double>(number) / 100000000.0);
}

// Whole hours are dropped: 3725 seconds leave 125 after the hour, which is 2 minutes, and 3725 %
// 60 is 5, so the text is "02:05".
std::string ToolBox::getMMSSFromSS(const PlistValue& seconds) {
    long total = static_cast<long>(seconds.integerValue());
    return NSString::stringWithFormat("%02ld:%02ld", (total % 3600) / 60, total % 60);
}

std::string ToolBox::dictionaryToJson(const PlistValue& object) {
    return NSJSONSerialization::stringWithJSONObject(object, NSJSONWritingPrettyPrinted).value_or("");
}

std::string ToolBox::getGroupNullJson() {
    PlistValue item = PlistValue::dictionary({{"type", 0}, {"content", ""}});
    return dictionaryToJson(PlistValue::dictionary({{"result", PlistValue::array({item})}}));
}

std::optional<NSDictionary> ToolBox::dictionaryWithUrlString(const std::string& urlString) {
    if (!NSString::containsString(urlString, "?")) return std::nullopt;
    auto parts = NSString::componentsSeparatedByString(urlString, "?");
    if (parts.size() != 2 || parts[1].empty()) return std::nullopt;
    NSDictionary query;
    for (auto& field : NSString::componentsSeparatedByString(parts[1], "&")) {
        auto pair = NSString::componentsSeparatedByString(field, "=");
        // Only a field with exactly one "=" is kept: "x=" stores an empty text, while "x" and
        // "x=1=2" are skipped. A repeated name keeps its last value, and percent escapes are not
        // decoded.
        if (pair.size() == 2) query[pair[0]] = PlistValue(pair[1]);
    }
    return query;
}

// ---- Emoji ----

bool ToolBox::stringContainsEmoji(const std::string& text) {
    // Walks the text by composed character and judges each by its first one or two UTF-16 units,
    // in three cases: a surrogate pair, a sequence that starts with an ordinary unit, and a single
    // unit.
    bool found = false;
    NSString::enumerateComposedCharacters(text, [&](const std::string& character, NSRange, bool* stop) {
        auto units = NSString::utf16(character);
        if (units.empty()) return;
        char16_t high = units[0];
        if (high >= 0xD800 && high <= 0xDBFF) {
            if (units.size() > 1) {
                // Joins the two surrogates into one code point. For D83D DE00 this is 0x3D * 0x400
                // + 0x200 + 0x10000 = 0x1F600, which falls in the range below.
                char32_t code = ((high - 0xD800) * 0x400) + (units[1] - 0xDC00) + 0x10000;
                if (code >= 0x1D000 && code <= 0x1F77F) found = true;
            }
        } else if (units.size() > 1) {
            // U+20E3 is the combining keycap, so a digit directly followed by it counts as an
            // emoji although the digit alone does not.
            if (units[1] == 0x20E3) found = true;
        } else if ((high >= 0x2100 && high <= 0x27FF) || (high >= 0x2B05 && high <= 0x2B07) ||
                   (high >= 0x2934 && high <= 0x2935) || (high >= 0x3297 && high <= 0x3299) || high == 0x00A9 ||
                   high == 0x00AE || high == 0x303D || high == 0x3030 || high == 0x2B55 || high == 0x2B1C ||
                   high == 0x2B1B || high == 0x2B50) {
            found = true;
        }
        // One hit settles the answer, so the rest of the text is not walked.
        if (found) *stop = true;
    });
    return found;
}

bool ToolBox::hasEmoji(const std::string& text) { return LVString::lv_regularWithRule(text, outsideAllowedPattern()); }

bool ToolBox::textContainsEmoji(const std::string& text) {
    // The expression is compiled once, on the first call, and reused. Should it fail to compile,
    // the answer is false for every text.
    static const auto expression =
        NSRegularExpression::regularExpressionWithPattern(outsideAllowedPattern(), NSRegularExpressionCaseInsensitive);
    return expression && expression->numberOfMatchesInString(text) > 0;
}

std::string ToolBox::disable_emoji(const std::string& text) {
    static const auto expression =
        NSRegularExpression::regularExpressionWithPattern(outsideAllowedPattern(), NSRegularExpressionCaseInsensitive);
    // The first pass takes out the pictures but leaves joiners behind: U+1F469 U+200D U+1F4BB is
    // reduced to a lone U+200D, which the loop below erases.
    std::string kept = expression ? expression->stringByReplacingMatchesInString(text, 0, NSWholeTextRange, "") : text;
    // Byte by byte: a text search may treat the joiner as ignorable.
    const std::string joiner = kJoinerCharacter;
    // The search resumes at the same position because erasing moves the following bytes there;
    // stepping forward would miss a second joiner right after the first.
    for (size_t at = kept.find(joiner); at != std::string::npos; at = kept.find(joiner, at)) kept.erase(at, joiner.size());
    return kept;
}

bool ToolBox::stringIsContainsEmoji(const std::string& text) {
    return textContainsEmoji(text) || text.find(kJoinerCharacter) != std::string::npos;
}

bool ToolBox::isEmoji(const std::string& text, NSRange, const std::shared_ptr<UITextField>& textField) {
    auto mode = textField ? textField->textInputMode() : nullptr;
    // The keyboard is judged before the text: with no field, no input mode, no language or the
    // emoji keyboard, the text is refused whatever it holds.
    if (!mode || mode->primaryLanguage().empty() || mode->primaryLanguage() == "emoji") return false;
    // Must come before the emoji tests. The composing digits start at U+278B, inside the range
    // 0x2100 to 0x27FF that stringContainsEmoji reports, so nine-key typing would otherwise be
    // refused.
    if (isNineKeyBoard(text)) return true;
    if (hasEmoji(text)) return false;
    return !stringContainsEmoji(text);
}

// ---- Dates ----

std::string ToolBox::getDateWithDateFromString(const std::string& seconds) {
    return formatter("yyyy-MM-dd")->stringFromDate(dateOfSecondsText(seconds));
}

std::string ToolBox::getCurrentDataWithFormatter(const std::string& format) {
    return formatter(format)->stringFromDate(NSDate::date());
}

std::string ToolBox::getCurrentDateStringWithStartDate(const PlistValue& startTime) {
    if (!checkIsString(startTime)) return "";
    double age = NSDate::date().timeIntervalSince1970() - dateOfSecondsText(startTime.stringValue()).timeIntervalSince1970();
    // A start in the future gives a negative age and also lands here. Past this line there is at
    // least one full minute, so the texts below never show 0.
    if (age < 60) return "刚刚";
    long minutes = static_cast<long>(age / 60);
    if (minutes <= 59) return NSString::stringWithFormat("%ld分前", minutes);
    if (minutes <= 1439) return NSString::stringWithFormat("%ld小时前", minutes / 60);
    // A month counts as 30 days (43200 minutes) and a year as 12 such months (518400 minutes, 360
    // days). An age of 90000 seconds is 1500 minutes, and 1500 / 1440 gives "1天前".
    if (minutes <= 43199) return NSString::stringWithFormat("%ld天前", minutes / 1440);
    if (minutes < 518400) return NSString::stringWithFormat("%ld月前", minutes / 43200);
    return NSString::stringWithFormat("%ld年前", minutes / 518400);
}

std::string ToolBox::weekdayStringFromDate(const std::string& seconds) {
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    NSInteger weekday = calendar ? calendar->component(NSCalendarUnitWeekday, dateOfSecondsText(seconds)) : 0;
    // The calendar numbers weekdays from 1 for Sunday, hence the shift by one. The 0 used when no
    // calendar was made falls outside the range and gives the empty text.
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : "";
}

std::string ToolBox::getDateFormatterChangeDate(const std::string& seconds, const std::string& format) {
    auto dateFormatter = formatter(format);
    // Fixes the language of month and weekday names in the output, so they do not follow the
    // device's settings.
    dateFormatter->setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    return dateFormatter->stringFromDate(dateOfSecondsText(seconds));
}

std::string ToolBox::getStringNow() {
    return NSString::stringWithFormat("%ld", static_cast<long>(NSDate::date().timeIntervalSince1970()));
}

std::string ToolBox::currentDateStr() { return formatter("YYYY-MM-dd HH:mm:ss")->stringFromDate(NSDate::date()); }

std::string ToolBox::getCurrentDate(const std::string& format) {
    auto dateFormatter = formatter(format);
    auto zone = NSTimeZone::timeZoneWithName("GMT+8");
    // If the named zone cannot be found, a fixed offset of 28800 seconds takes its place, so the
    // text does not slip into the device's own zone.
    dateFormatter->setTimeZone(zone ? zone : NSTimeZone::timeZoneForSecondsFromGMT(8 * 3600));
    return dateFormatter->stringFromDate(NSDate::date());
}

std::string ToolBox::getMonthBegin(const PlistValue& month) {
    auto span = monthSpan(*this, month);
    return span ? formatter("yyyy-MM-dd")->stringFromDate(span->first) : "";
}

std::string ToolBox::getMonthEnd(const PlistValue& month) {
    auto span = monthSpan(*this, month);
    // Start plus length is already midnight of the next month, so one second is taken off. For
    // "2024-02" that lands on 2024-02-29 at 23:59:59, which prints as the last day.
    return span ? formatter("yyyy-MM-dd")->stringFromDate(span->first.dateByAddingTimeInterval(span->second - 1)) : "";
}

std::string ToolBox::getTimeZone() { return NSTimeZone::localTimeZone()->name(); }

// ---- User defaults ----

void ToolBox::setUserDefaults(const PlistValue& value, const std::string& forKey) { setUserDefaultObject(value, forKey); }

void ToolBox::setUserDefaultObject(const PlistValue& object, const std::string& forKey) {
    // A null value leaves the stored one untouched; to clear a key, call
    // removeUserDefaultsWithForKey.
    if (object.isNull()) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(forKey);
    defaults->setObject(object, forKey);
    defaults->synchronize();
}

std::string ToolBox::getUserDefaultsWithForKey(const std::string& key) {
    PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey(key);
    // Another stored kind, such as a number or an array, reads as the empty text here;
    // getUserDefaultObject returns it as it is.
    return checkIsString(value) ? value.stringValue() : "";
}

// Tells whether a non-empty text is stored, not whether a flag is set. Flags written with
// setUserDefaultsBOOL are read with getUserDefaultsBoolForKey.
bool ToolBox::isBoolUserDefaultsWithForKey(const std::string& key) {
    return checkIsString(NSUserDefaults::standardUserDefaults()->objectForKey(key));
}

PlistValue ToolBox::getUserDefaultObject(const PlistValue& key) {
    if (!checkIsString(key)) return {};
    return NSUserDefaults::standardUserDefaults()->objectForKey(key.stringValue());
}

void ToolBox::removeUserDefaultsWithForKey(const std::string& key) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(key);
    defaults->synchronize();
}

void ToolBox::setUserDefaultsBOOL(bool value, const std::string& forKey) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(value, forKey);
    defaults->synchronize();
}

bool ToolBox::getUserDefaultsBoolForKey(const std::string& key) {
    // A key that was never stored also reads as false, so the two cases cannot be told apart here.
    return NSUserDefaults::standardUserDefaults()->boolForKey(key);
}

// ---- Files ----

std::string ToolBox::getDocumentPath() { return lvPathDocument(); }

std::string ToolBox::getDirectoryForDocuments(const std::string& dir) {
    if (!SAIsSafeRelativePath(dir)) return "";
    std::string path = NSString::stringByAppendingPathComponent(getDocumentPath(), dir);
    bool isDirectory = false;
    auto files = NSFileManager::defaultManager();
    // Missing parent folders are created too. The path is returned whether or not the creation
    // succeeded.
    if (!files->fileExistsAtPath(path, &isDirectory) || !isDirectory) files->createDirectoryAtPath(path, true);
    return path;
}

std::string ToolBox::getPathForDocuments(const std::string& filename) {
    if (!SAIsSafeRelativePath(filename)) return "";
    return NSString::stringByAppendingPathComponent(getDocumentPath(), filename);
}

std::string ToolBox::getPathForDocuments(const std::string& filename, const std::string& inDir) {
    // The file name is checked before the folder is requested, so a refused name does not leave a
    // new folder behind.
    if (!SAIsSafeRelativePath(filename)) return "";
    std::string folder = getDirectoryForDocuments(inDir);
    return folder.empty() ? "" : NSString::stringByAppendingPathComponent(folder, filename);
}

bool ToolBox::isFileExists(const std::string& filepath) {
    // True for a folder as well as for a file.
    return NSFileManager::defaultManager()->fileExistsAtPath(filepath);
}

bool ToolBox::deleteWithFilepath(const std::string& filepath) {
    // Given a folder, this removes it together with its contents.
    return NSFileManager::defaultManager()->removeItemAtPath(filepath);
}

std::optional<std::vector<std::string>> ToolBox::getFilenamesWithDir(const std::string& dir) {
    NSError error;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(dir, &error);
    // The error, not the list, decides the result: an empty folder gives an empty list, a folder
    // that cannot be read gives nothing.
    if (!error.domain.empty()) return std::nullopt;
    return names;
}

std::string ToolBox::getCachesDirectory() { return lvPathCache(); }

void ToolBox::setMobileInfo(const std::optional<NSDictionary>& info) {
    std::string path = mobileInfoPath();
    auto files = NSFileManager::defaultManager();
    if (!info) {
        if (files->fileExistsAtPath(path)) files->removeItemAtPath(path);
        return;
    }
    auto text = PlistValueToJSONText(PlistValue(*info), {.prettyPrinted = true, .keepRealKind = true});
    // A dictionary that cannot be turned into JSON leaves the earlier file in place.
    if (!text) return;
    files->createDirectoryAtPath(NSString::stringByDeletingLastPathComponent(path), true);
    NSString::writeToFile(*text, path, true, NSUTF8StringEncoding);
}

std::optional<NSDictionary> ToolBox::getMobileInfo() {
    auto text = NSString::stringWithContentsOfFile(mobileInfoPath(), NSUTF8StringEncoding);
    if (!text) return std::nullopt;
    auto value = PlistValueFromJSONText(*text);
    // A missing file, a text that is not JSON and a top level other than a dictionary all give the
    // same empty result.
    if (!value || !value->isDictionary()) return std::nullopt;
    return value->dictionaryValue();
}

float ToolBox::fileSizeAtPath(const std::string& path) { return XQFastMethod::fileSizeAtPath(path); }

float ToolBox::folderSizeAtPath(const std::string& path) {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path)) return 0;
    // Converts bytes to MiB, the unit folderSizeAtPath reports: 5242880 bytes become 5.
    double imageCache = static_cast<double>(SDImageCache::sharedImageCache()->totalDiskSize()) / 1024.0 / 1024.0;
    return static_cast<float>(XQFastMethod::folderSizeAtPath(path) + imageCache);
}

void ToolBox::clearCache(const std::string& path) {
    auto files = NSFileManager::defaultManager();
    if (files->fileExistsAtPath(path))
        for (auto& item : files->contentsOfDirectoryAtPath(path))
            files->removeItemAtPath(NSString::stringByAppendingPathComponent(path, item));
    // Outside the if, so the memory cache is emptied even when the folder does not exist. The
    // folder itself stays; only its items are removed.
    SDImageCache::sharedImageCache()->clearMemory();
}
