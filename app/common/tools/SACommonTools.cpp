/*
 * A collection of helpers for checking and masking text, drawing gradients, measuring and clearing
 * the caches folder, formatting times, and turning codes or JSON into usable values. The text
 * checks meet in matches(), whose predicate map is the state kept here between calls. Cache
 * methods resolve names through cachesFolder before touching the disk, and clock texts come from
 * clockOf. Bad or missing input mostly yields an empty or zero result, so callers have to treat
 * such a result as a possible failure.
 */
#include "common/tools/SACommonTools.h"

#include <cinttypes>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "AVFoundation/AVAsset.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSPredicate.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSDictionary+LVDictionary.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QuartzCore/CAGradientLayer.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "common/tools/SAPathComponent.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/XQFastMethod.h"
#include "messages/model/SAMessageModel.h"
#include "network/SABaseModel.h"
#include "network/SARequestManager.h"

namespace {

// Eleven characters in all: 1, a digit from 3 to 9, any digit, then eight more. The phone masking
// relies on this length.
const char* const kMobilePattern = R"(^(13[0-9]|14[0-9]|15[0-9]|16[0-9]|17[0-9]|18[0-9]|19[0-9])\d{8}$)";
const char* const kMailPattern = R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)";
// 8 to 24 ASCII letters and digits, with the two lookaheads refusing all digits and all letters.
// "abcd1234" passes; "12345678" and "abcd123!" do not.
const char* const kPasswordPattern = R"(^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{8,24}$)";
// The strength classes: upper case, lower case, digit, special character.
const char* const kStrengthPatterns[] = {
    R"(^(?=.*[A-Z]).*$)",
    R"(^(?=.*[a-z]).*$)",
    R"(^(?=.*\d).*$)",
    R"(^(?=.*[`~!@#$%^&*()\-_=+\|[{}];:'",<.>/? ]).*$)",
};
// The name groups: a name qualifies when all of it comes from one group.
const char* const kNamePatterns[] = {
    R"(^[A-Z]+$)",
    R"(^[a-z]+$)",
    R"(^[0-9]*$)",
    "^[\u4e00-\u9fa5]{0,}$",
    R"([`~!@#$%^&*()\-_=+\|[{}];:'",<.>/?]+$)",
};

// "SELF MATCHES pattern"; each pattern's predicate is compiled once.
bool matches(const std::string& text, const char* pattern) {
    static std::mutex lock;
    // Keyed by the pointer, not by the text, so pass only pattern constants that live as long as
    // the process. A temporary buffer could be reused at the same address and find another
    // pattern's predicate.
    static std::map<const char*, std::shared_ptr<NSPredicate>> predicates;
    std::shared_ptr<NSPredicate> predicate;
    {
        // The lock covers only the lookup and the first compile; the evaluation runs outside it,
        // so a long match does not hold up other threads.
        std::lock_guard guard(lock);
        auto& slot = predicates[pattern];
        if (!slot) slot = NSPredicate::predicateWithFormat("SELF MATCHES %@", std::string(pattern));
        predicate = slot;
    }
    return predicate->evaluateWithObject(text);
}

// The folder of the name below the caches folder; nothing for a name that would leave it.
std::optional<std::string> cachesFolder(const std::string& name) {
    const std::string caches = lvPathCache();
    // Without a caches path, the name "x" would otherwise turn into "/x" at the root of the disk.
    if (caches.empty()) return std::nullopt;
    // An empty name stands for the whole caches folder, which makes clearCache("") empty all of
    // it.
    if (name.empty()) return caches;
    if (name.front() == '/' || !SAIsSafeRelativePath(name)) return std::nullopt;
    return caches + "/" + name;
}

bool isInside(const std::string& path, const std::string& folder) {
    // The added slash keeps siblings apart: "/a/bc" begins with "/a/b" but is not inside it.
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Two is the least width, not a limit: 7 gives "07" and 123 stays "123".
std::string commonTwoDigits(int64_t value) { return NSString::stringWithFormat("%02" PRId64, value); }

}  // namespace

// ---- Rules ----

bool SACommonTools::isValidMobilePhone(const std::string& mobile) { return matches(mobile, kMobilePattern); }

// The masking methods test addresses with LVString's check instead, so a change to this pattern
// does not reach them.
bool SACommonTools::isValidMail(const std::string& mail) { return matches(mail, kMailPattern); }

bool SACommonTools::checkStrongPassword(const std::string& password, NSInteger briefest, NSInteger longest,
                                        NSInteger max) {
    // Counted as NSString characters rather than bytes, and both limits are included.
    const auto length = NSInteger(NSString::length(password));
    if (length < briefest || length > longest) return false;
    NSInteger classes = 0;
    for (const char* pattern : kStrengthPatterns)
        if (matches(password, pattern)) ++classes;
    // Here max is the least number of classes needed, out of four. With 3, "Abcdef12" passes on
    // upper case, lower case and digit, while "abcdef12" has only two and fails. A value above 4
    // can never be met.
    return classes >= max;
}

bool SACommonTools::checkStrongPassword(const std::string& password, NSInteger briefest, NSInteger longest) {
    return checkStrongPassword(password, briefest, longest, 3);
}

bool SACommonTools::checkUserNameFormatWithString(const std::string& text) {
    // One group must cover the whole text: "ABC" passes, "Abc" does not. Empty text passes too,
    // since the digit pattern allows zero characters.
    for (const char* pattern : kNamePatterns)
        if (matches(text, pattern)) return true;
    return false;
}

bool SACommonTools::isValidPassWord(const std::string& text) { return matches(text, kPasswordPattern); }

// ---- Masking ----

std::string SACommonTools::lv_getSecrectStringWithPhoneNumber(const std::string& phone) {
    if (!isValidMobilePhone(phone)) return {};
    // Keeps the first three and last four digits: 13800000000 becomes 138****0000. The check above
    // guarantees that the range lies within the text.
    return NSString::stringByReplacingCharactersInRange(phone, NSMakeRange(3, 4), "****");
}

std::string SACommonTools::lv_getSecrectStringWithMail(const std::string& mail) {
    if (!LVString::lv_checkEmailAddress(mail)) return mail;
    auto pieces = NSString::componentsSeparatedByString(mail, "@");
    const std::string& local = pieces.front();
    const std::string& domain = pieces.back();
    const NSUInteger localLength = NSString::length(local);
    // A single character before the at sign is returned unmasked.
    if (localLength < 2) return mail;
    // With two characters there is nothing to replace, so the stars are inserted after them.
    if (localLength == 2) return NSString::stringWithFormat("%@****@%@", local, domain);
    const NSRange lastAt = NSString::rangeOfString(mail, "@", NSBackwardsSearch);
    // Covers everything from the third character up to the last at sign. For "abcdef" before it,
    // the sign is at 6 and the range is 2 with length 4, leaving "ab****". The number of stars is
    // fixed, so it does not show the real length.
    return NSString::stringByReplacingCharactersInRange(mail, NSMakeRange(2, lastAt.location - 2), "****");
}

std::string SACommonTools::lv_getSecrectString(const std::string& text) {
    // Text that is neither a phone number nor an address comes back unchanged, whereas
    // lv_getSecrectStringWithPhoneNumber gives an empty string for a text that is no phone number.
    if (isValidMobilePhone(text)) return lv_getSecrectStringWithPhoneNumber(text);
    if (LVString::lv_checkEmailAddress(text)) return lv_getSecrectStringWithMail(text);
    return text;
}

// ---- Gradients and images ----

std::shared_ptr<CAGradientLayer> SACommonTools::colorGradient(const std::shared_ptr<UIView>& view,
                                                             const Colors& colors, CGPoint startPoint,
                                                             CGPoint endPoint, const std::vector<double>& locations) {
    return XQFastMethod::colorGradient(view, colors, startPoint, endPoint, locations, 0);
}

std::shared_ptr<UIView> SACommonTools::getGradientViewWithFrame(CGRect frame, const Colors& colors) {
    auto view = NSAlloc<UIView>();
    view->initWithFrame(frame);
    // A copy, so that the two blues can stand in when the caller passes no colours. With them, a
    // view 200 wide is solid in the first blue up to 60 (0.3) and blends into the second by the
    // right edge.
    Colors used = colors;
    if (used.empty())
        used = {UIColor::colorWithRed(0 / 255.0, 72 / 255.0, 182 / 255.0, 1),
                UIColor::colorWithRed(1 / 255.0, 28 / 255.0, 143 / 255.0, 1)};
    // Over the bounds: the view's own coordinates, whatever its origin.
    view->layer()->addSublayer(colorGradient(view, used, CGPointMake(0, 0), CGPointMake(1, 0), {0.3, 1.0}));
    return view;
}

std::shared_ptr<UIImage> SACommonTools::getGridientImageWithColors(const Colors& colors, CGRect frame) {
    return convertViewToImage(getGradientViewWithFrame(frame, colors));
}

std::shared_ptr<UIImage> SACommonTools::convertViewToImage(const std::shared_ptr<UIView>& view) {
    if (!view) return nullptr;
    // Drawn at the screen's scale to stay sharp: 100 by 50 points at scale 3 gives 300 by 150
    // pixels.
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, UIScreen::mainScreen()->scale());
    std::shared_ptr<UIImage> image;
    // There may be no context, for instance for an empty size; the image then stays null and
    // callers must expect that.
    if (CGContextRef context = UIGraphicsGetCurrentContext()) {
        view->layer()->renderInContext(context);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

// ---- The caches folder ----

std::string SACommonTools::transformatFileSizeWithPath(const std::string& path) {
    // The size helper takes its number as text, so 2048 bytes go in as "2048.000000". The "B" is
    // put after whatever it returns.
    const std::string size = NSString::stringWithFormat("%f", double(folderSizeAtPath(path)));
    return LVString::lv_transformedFileSizeValue(PlistValue(size)) + "B";
}

float SACommonTools::folderSizeAtPath(const std::string& path) {
    auto folder = cachesFolder(path);
    auto files = NSFileManager::defaultManager();
    bool isDirectory = false;
    // A refused name, a missing folder or a plain file gives 0 at once, without the image cache
    // being added.
    if (!folder || !files->fileExistsAtPath(*folder, &isDirectory) || !isDirectory) return 0;
    float total = 0;
    // The listing goes down through all levels, so files in nested folders count as well.
    for (auto& name : files->subpathsOfDirectoryAtPath(*folder)) {
        // Files only: a folder's own entry size says nothing of what it holds.
        NSDictionary attributes = files->attributesOfItemAtPath(*folder + "/" + name);
        if (attributes[NSFileType].stringValue() == NSFileTypeRegular)
            total += float(attributes[NSFileSize].longLongValue());
    }
    auto imageCache = SDImageCache::sharedImageCache();
    // Added only when its disk folder lies outside the one just walked; otherwise its files would
    // count twice.
    if (!isInside(imageCache->diskCachePath(), *folder)) total += float(imageCache->totalDiskSize());
    return total;
}

long long SACommonTools::fileSizeAtPath(const std::string& path) {
    auto files = NSFileManager::defaultManager();
    if (path.empty() || !files->fileExistsAtPath(path)) return 0;
    return files->attributesOfItemAtPath(path)[NSFileSize].longLongValue();
}

void SACommonTools::clearCache(const std::string& path, std::function<void()> completion) {
    auto files = NSFileManager::defaultManager();
    auto folder = cachesFolder(path);
    bool isDirectory = false;
    // Removes what the folder holds, each entry with everything below it, but leaves the folder
    // itself in place for later writes.
    if (folder && files->fileExistsAtPath(*folder, &isDirectory) && isDirectory)
        for (auto& name : files->contentsOfDirectoryAtPath(*folder)) files->removeItemAtPath(*folder + "/" + name);
    // The image cache is cleared whatever the path was, even when the folder was refused or does
    // not exist.
    auto imageCache = SDImageCache::sharedImageCache();
    imageCache->clearMemory();
    // The completion is handed on to the disk clearing, so it runs when that has ended and not
    // when this method returns. It may be empty.
    imageCache->clearDiskOnCompletion([completion = std::move(completion)] {
        if (completion) completion();
    });
}

// ---- Times ----

namespace {

// Whole hours, minutes and seconds of a positive count of seconds.
struct Clock {
    int64_t h, m, s;
};
// Callers must rule out NaN and values of zero or less first. 3725.9 is cut to 3725: 1 hour, a
// rest of 125, so 2 minutes and 5 seconds.
Clock clockOf(double seconds) {
    // Casting a double beyond the int64_t range is undefined, so huge or infinite values are
    // capped well below the limit first.
    const double capped = std::min(seconds, double(std::numeric_limits<int64_t>::max() / 2));
    const auto whole = int64_t(capped);
    const int64_t rest = whole % 3600;
    return {int64_t(capped / 3600), rest / 60, rest % 60};
}

}  // namespace

std::string SACommonTools::convertTimeToString(double seconds) {
    // The negated test catches NaN together with zero and negative values.
    if (!(seconds > 0)) return "00:00";
    Clock c = clockOf(seconds);
    // Hours appear only when there are any: 65 gives "01:05" and 3725 gives "01:02:05".
    if (c.h != 0) return commonTwoDigits(c.h) + ":" + commonTwoDigits(c.m) + ":" + commonTwoDigits(c.s);
    return commonTwoDigits(c.m) + ":" + commonTwoDigits(c.s);
}

std::string SACommonTools::convertTTimeToString(double seconds) {
    // This form keeps the hours at all times, so 65 gives "00:01:05".
    if (!(seconds > 0)) return "00:00:00";
    Clock c = clockOf(seconds);
    return commonTwoDigits(c.h) + ":" + commonTwoDigits(c.m) + ":" + commonTwoDigits(c.s);
}

NSInteger SACommonTools::getVideoDurationWithPath(const std::string& path) {
    if (LVString::lv_checkEmptyWithString(path)) return 0;
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(path));
    if (!asset) return 0;
    const CMTime duration = asset->duration();
    // A timescale of zero would make the division below fail.
    if (!CMTIME_IS_VALID(duration) || duration.timescale == 0) return 0;
    // Whole-number division drops the fraction: 1799 at a timescale of 600 gives 2 seconds, not 3.
    return NSInteger(duration.value / duration.timescale);
}

std::string SACommonTools::compareDate(const NSDate& date) {
    const std::string day = LVDate::lv_getDateStringWithDate(date, "yyyy-MM-dd");
    // Compares calendar days, not a span of 24 hours: a moment just before midnight is no longer
    // today a minute later. Both sides use the same format, so their texts can be compared
    // directly.
    if (day == LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy-MM-dd"))
        return NSLocalizedString("tvm_today", "");
    return day;
}

std::string SACommonTools::getStopTimeWithModelModel(const std::shared_ptr<SAMessageModel>& model) {
    if (!model) return {};
    // A stop time already in the model wins; the rest only estimates one from the alarm time. An
    // alarm time that cannot be read gives an empty string.
    if (!LVString::lv_checkEmptyWithString(model->stopTime)) return model->stopTime;
    auto alarm = SATimeSliderTools::dateformString(model->alarmTime);
    if (!alarm) return {};
    const NSDate start = alarm->dateByAddingTimeInterval(-5);
    const NSDate now = NSDate::date();
    // The span starts 5 seconds before the alarm and lasts at most 300 seconds. For an alarm at
    // 12:00:00 it starts at 11:59:55: asked at 12:02:00 the end is that moment, asked at 12:30:00
    // it is 12:04:55.
    const NSDate end = now.timeIntervalSinceDate(start) / 60 > 5 ? start.dateByAddingTimeInterval(300) : now;
    return LVDate::lv_getDateStringWithDate(end, "yyyy-MM-dd HH:mm:ss");
}

// ---- The application and the network ----

void SACommonTools::getCurrentNetworkState(const std::function<void(NSInteger)>& block) {
    // The block runs before this method returns and gets the status of the moment; later changes
    // are not reported to it.
    if (block) block(SARequestManager::sharedManager()->status());
}

bool SACommonTools::isUserNotificationEnable() {
    auto application = UIApplication::sharedApplication();
    // The settings query exists from system 8 on, where any permitted type counts as enabled.
    // Older systems can only tell whether the application is registered for remote notifications.
    if (NSProcessInfo::systemVersionAtLeast("8.0"))
        return application->currentUserNotificationSettings().types != UIUserNotificationTypeNone;
    return application->isRegisteredForRemoteNotifications();
}

void SACommonTools::goToAppSystemSetting() {
    auto application = UIApplication::sharedApplication();
    auto url = NSURL::URLWithString(UIApplicationOpenSettingsURLString);
    if (!url || !application->canOpenURL(url)) return;
    // The call with options and a completion handler exists only from system 10 on.
    if (NSProcessInfo::systemVersionAtLeast("10.0"))
        application->openURL(url, {}, nullptr);
    else
        application->openURL(url);
}

bool SACommonTools::checkUrlAvailab() {
    const std::string link = NSUserDefaults::standardUserDefaults()->objectForKey("agreementLink").stringValue();
    if (link.empty()) return false;
    const NSInteger expires = LVDictionary::lv_dictionaryWithURLString(link)["Expires"].integerValue();
    // The link carries its own end time, and the comparison is strict: a link whose time equals
    // the present stamp already counts as expired.
    return expires > NSString::integerValue(LVDate::lv_getCurrentTimeStamp());
}

std::string SACommonTools::accountMessageForCode(int64_t code) {
    // Code 42 looks up "account_code_42", so a new code needs only an entry of that form in the
    // string tables.
    const std::string key = NSString::stringWithFormat("account_code_%ld", long(code));
    auto bundle = NSBundle::mainBundle();
    std::string text = bundle->localizedStringForKey(key, "", "");
    // A code the tables do not know would show its bare key.
    if (text == key) text = bundle->localizedStringForKey("connect_code_1002", "", "");
    return text;
}

void SACommonTools::showAccountWithMessage(const std::shared_ptr<SABaseModel>& model) {
    if (!model) return;
    STProgressHUD::saas_otherShowErrorWithStatus(accountMessageForCode(model->code()));
}

// ---- Conversions ----

NSInteger SACommonTools::charactorNumberWithString(const std::string& text) {
    // In GB18030 an ASCII character takes one byte and a common Chinese character two, so "ab"
    // followed by one such character counts 4.
    return charactorNumberWithEncoding(NSGB18030StringEncoding, text);
}

NSInteger SACommonTools::charactorNumberWithEncoding(NSStringEncoding encoding, const std::string& text) {
    // Text the encoding cannot express counts 0, the same as empty text.
    if (text.empty() || !NSString::canBeConvertedToEncoding(text, encoding)) return 0;
    const NSData bytes = NSString::dataUsingEncoding(text, encoding);
    // Zero bytes are padding in wide encodings and are left out: in little-endian UTF-16 "A" is 41
    // 00 and counts 1.
    NSInteger count = 0;
    for (NSUInteger i = 0; i < bytes.length(); ++i)
        if (bytes.bytes()[i] != 0) ++count;
    return count;
}

NSInteger SACommonTools::compareVersion(const std::optional<std::string>& version, const std::optional<std::string>& to) {
    // A missing version ranks below any given one, and two missing versions are equal.
    if (!version && !to) return 0;
    if (!version) return -1;
    if (!to) return 1;
    auto first = NSString::componentsSeparatedByString(*version, ".");
    auto second = NSString::componentsSeparatedByString(*to, ".");
    const size_t count = std::max(first.size(), second.size());
    for (size_t i = 0; i < count; ++i) {
        // Parts are compared as numbers, so "1.10" is above "1.9". The shorter version is filled
        // up with zeros, which makes "1.2" equal to "1.2.0".
        const NSInteger a = i < first.size() ? NSString::integerValue(first[i]) : 0;
        const NSInteger b = i < second.size() ? NSString::integerValue(second[i]) : 0;
        if (a > b) return 1;
        if (a < b) return -1;
    }
    return 0;
}

PlistValue SACommonTools::strToDict(const PlistValue& value) {
    // A dictionary passes straight through and a string is parsed as JSON; any other kind gives
    // the null value. JSON text may also hold an array, so callers should check the kind of the
    // result.
    if (value.isDictionary()) return value;
    if (!value.isString()) return PlistValue();
    // Malformed JSON reads as the null value.
    return NSJSONSerialization::JSONObjectWithData(NSData::dataWithString(value.stringValue()),
                                                   NSJSONReadingMutableContainers);
}
