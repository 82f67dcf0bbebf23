/*
 * Gathers app-wide helpers: device and version facts, keychain entries, clock and date text, cache
 * sizes and clearing, image shrinking, and JSON and URL parsing. The keychain entries share the
 * bundle identifier as service and differ by account name, so the device identifier, the access
 * token and saved logins lie side by side. Folder methods list their contents through pathsBelow;
 * getCachesSize and clearCaches do so on a background queue and call their block there. Image
 * shrinking searches JPEG qualities first and reduces the pixel size only when no quality fits.
 */
#include "common/tools/XQFastMethod.h"

#include <algorithm>
#include <cmath>

#include "AVFoundation/AVAssetImageGenerator.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUUID.h"
#include "Foundation/NSUserDefaults.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CATransition.h"
#include "Security/SAMKeychain.h"
#include "Security/SecItem.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImpactFeedbackGenerator.h"
#include "UIKit/UIPasteboard.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSString+Judge.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/Utils.h"

namespace {

// Account names of two entries in the app's keychain service. A changed name would no longer find
// what is already stored: generateUUID would then make a new identifier and loadAccessToken would
// find no token.
const char* const kUUIDAccount = "DDKeychainUUIDAccount";
const char* const kAccessTokenAccount = "DDKeychainAccessToken";

std::string fastMethodKeychainService() { return NSBundle::mainBundle()->bundleIdentifier(); }

// The text is in the phone's local time and names no zone, so two phones in different zones give
// different texts for the same moment.
std::string nowWithPattern(const std::string& pattern) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(pattern);
    formatter->setTimeZone(NSTimeZone::localTimeZone());
    return formatter->stringFromDate(NSDate::date());
}

// Same shape as the table in Utils.cpp but with names of its own: "iPhone5,3" is "iPhone 5C" here
// and "iPhone 5c (GSM)" there.
struct FastMethodModelRow {
    std::vector<const char*> machines;
    const char* name;
};

const std::vector<FastMethodModelRow>& fastMethodModelNames() {
    // No identifier stands in two rows, so the order of rows does not affect the result. A model
    // without a row is reported by its raw identifier.
    static const std::vector<FastMethodModelRow> rows = {
        {{"iPhone1,1"}, "iPhone 1G"}, {{"iPhone1,2"}, "iPhone 3G"}, {{"iPhone2,1"}, "iPhone 3GS"},
        {{"iPhone3,1"}, "iPhone 4"}, {{"iPhone3,2"}, "Verizon iPhone 4"}, {{"iPhone4,1"}, "iPhone 4S"},
        {{"iPhone5,1", "iPhone5,2"}, "iPhone 5"}, {{"iPhone5,3", "iPhone5,4"}, "iPhone 5C"},
        {{"iPhone6,1", "iPhone6,2"}, "iPhone 5S"}, {{"iPhone7,1"}, "iPhone 6 Plus"}, {{"iPhone7,2"}, "iPhone 6"},
        {{"iPhone8,1"}, "iPhone 6s"}, {{"iPhone8,2"}, "iPhone 6s Plus"}, {{"iPhone9,1", "iPhone9,3"}, "iPhone 7"},
        {{"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus"}, {{"iPhone10,1", "iPhone10,4"}, "iPhone 8"},
        {{"iPhone10,2", "iPhone10,5"}, "iPhone 8 Plus"}, {{"iPhone10,3", "iPhone10,6"}, "iPhone X"},
        {{"iPhone11,2"}, "iPhone XS"}, {{"iPhone11,4", "iPhone11,6"}, "iPhone XS Max"}, {{"iPhone11,8"}, "iPhone XR"},
        {{"iPhone12,1"}, "iPhone 11"}, {{"iPhone12,3"}, "iPhone 11 Pro"}, {{"iPhone12,5"}, "iPhone 11 Pro Max"},
        {{"iPhone12,8"}, "iPhone SE2"}, {{"iPhone13,1"}, "iPhone 12 mini"}, {{"iPhone13,2"}, "iPhone 12"},
        {{"iPhone13,3"}, "iPhone 12 Pro"}, {{"iPhone13,4"}, "iPhone 12 Pro Max"}, {{"iPhone14,4"}, "iPhone 13 mini"},
        {{"iPhone14,5"}, "iPhone 13"}, {{"iPhone14,2"}, "iPhone 13 Pro"}, {{"iPhone14,3"}, "iPhone 13 Pro Max"},
        {{"iPod1,1"}, "iPod Touch 1G"}, {{"iPod2,1"}, "iPod Touch 2G"}, {{"iPod3,1"}, "iPod Touch 3G"},
        {{"iPod4,1"}, "iPod Touch 4G"}, {{"iPod5,1"}, "iPod Touch 5G"}, {{"iPad1,1"}, "iPad"},
        {{"iPad2,1"}, "iPad 2 (WiFi)"}, {{"iPad2,2"}, "iPad 2 (GSM)"}, {{"iPad2,3"}, "iPad 2 (CDMA)"},
        {{"iPad2,4"}, "iPad 2 (32nm)"}, {{"iPad2,5"}, "iPad mini (WiFi)"}, {{"iPad2,6"}, "iPad mini (GSM)"},
        {{"iPad2,7"}, "iPad mini (CDMA)"}, {{"iPad3,1"}, "iPad 3(WiFi)"}, {{"iPad3,2"}, "iPad 3(CDMA)"},
        {{"iPad3,3"}, "iPad 3(4G)"}, {{"iPad3,4"}, "iPad 4 (WiFi)"}, {{"iPad3,5"}, "iPad 4 (4G)"},
        {{"iPad3,6"}, "iPad 4 (CDMA)"}, {{"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air"},
        {{"iPad5,3", "iPad5,4"}, "iPad Air 2"}, {{"i386", "x86_64"}, "Simulator"},
        {{"iPad4,4", "iPad4,5", "iPad4,6"}, "iPad mini 2"}, {{"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad mini 3"},
    };
    return rows;
}

// Every path below a folder, as full paths.
std::vector<std::string> pathsBelow(const std::string& folder) {
    std::vector<std::string> paths;
    // subpathsAtPath goes down through subfolders and gives paths relative to the folder, hence
    // the prefix. Folders are listed as well as the files in them.
    for (auto& sub : NSFileManager::defaultManager()->subpathsAtPath(folder)) paths.push_back(folder + "/" + sub);
    return paths;
}

std::string searchPath(NSSearchPathDirectory directory) {
    // The last argument expands the tilde, so the result is a full path. An empty string means
    // that no such folder was found.
    auto paths = NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true);
    return paths.empty() ? std::string() : paths.front();
}

}  // namespace

std::string XQFastMethod::getCurrentLanguage() {
    PlistValue languages = NSUserDefaults::standardUserDefaults()->objectForKey("AppleLanguages");
    // A missing, wrongly typed or empty setting counts as Chinese, which is also the answer for
    // languages not matched below.
    if (!languages.isArray() || languages.count() == 0) return "zh-CN";
    std::string first = languages[size_t(0)].stringValue();
    if (first == "zh-Hans") return "zh-CN";
    if (first == "zh-Hant") return "zh-TW";
    if (first.starts_with("de")) return "zh-CN";
    // The prefix test takes in regional forms: "en" and "en-GB" both give "en".
    if (first.starts_with("en")) return "en";
    return "zh-CN";
}

std::optional<std::string> XQFastMethod::generateUUID() {
    // A stored identifier wins, so the value stays the same for as long as its keychain entry
    // exists. An empty one counts as missing and is replaced.
    if (auto stored = SAMKeychain::passwordForService(fastMethodKeychainService(), kUUIDAccount);
        stored && !stored->empty())
        return stored;
    std::string identifier = NSUUID::UUID().UUIDString();
    if (identifier.empty()) return std::nullopt;
    // Must come before the save, because SAMKeychain applies the type to entries it writes
    // afterwards. It is a setting of the whole library, so it stays in force for later saves too.
    // The type chosen keeps the entry unreadable while the phone is locked and out of other
    // devices' backups.
    SAMKeychain::setAccessibilityType(kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    SAMKeychain::setPassword(identifier, fastMethodKeychainService(), kUUIDAccount);
    return identifier;
}

std::string XQFastMethod::currentVersion() {
    return NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
}

std::string XQFastMethod::deviceVersion() { return deviceVersion(NSProcessInfo::processInfo()->machineIdentifier()); }

std::string XQFastMethod::deviceVersion(const std::string& machine) {
    for (const auto& row : fastMethodModelNames())
        for (const char* identifier : row.machines)
            if (machine == identifier) return row.name;
    return machine;
}

std::string XQFastMethod::getCurrentTime() { return nowWithPattern("yyyy-MM-dd HH:mm:ss"); }
std::string XQFastMethod::getCurrentTimeWithYMD() { return nowWithPattern("yyyy-MM-dd"); }

std::shared_ptr<UIViewController> XQFastMethod::getCurrentVC() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // A controller presented by the root covers the pushed pages, so it comes first. Only this one
    // level is looked at; a controller presented on top of that one is not followed.
    if (root && root->presentedViewController()) return root->presentedViewController();
    return getPushedVC();
}

std::shared_ptr<UIViewController> XQFastMethod::getPushedVC() {
    auto application = UIApplication::sharedApplication();
    auto window = application->keyWindow();
    // Alerts and similar overlays can be the key window at a higher level. The app's own pages are
    // then found in the first window of normal level.
    if (window && window->windowLevel() != UIWindowLevelNormal) {
        window = nullptr;
        for (auto& candidate : application->windows())
            if (candidate->windowLevel() == UIWindowLevelNormal) {
                window = candidate;
                break;
            }
    }
    // Callers must accept nil, for instance early in launch when the window has no content yet.
    if (!window || window->subviews().empty()) return nullptr;
    std::shared_ptr<UIViewController> found =
        std::dynamic_pointer_cast<UIViewController>(window->subviews().front()->nextResponder());
    if (!found) found = window->rootViewController();
    if (std::dynamic_pointer_cast<UITabBarController>(found)) return rootNav();
    return found;
}

std::shared_ptr<UIViewController> XQFastMethod::rootNav() { return nullptr; }

std::string XQFastMethod::imageToBase64(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->CGImage()) return {};
    CGImageAlphaInfo alpha = CGImageGetAlphaInfo(image->CGImage());
    // JPEG can't store transparency, so images with an alpha channel become PNG and the others
    // JPEG at full quality. The text returned carries no mark of the format, so a receiver must
    // tell it from the decoded bytes.
    bool hasAlpha = alpha == kCGImageAlphaPremultipliedLast || alpha == kCGImageAlphaPremultipliedFirst ||
                    alpha == kCGImageAlphaLast || alpha == kCGImageAlphaFirst;
    auto data = hasAlpha ? UIImagePNGRepresentation(image) : UIImageJPEGRepresentation(image, 1.0);
    return data ? data->base64EncodedStringWithOptions() : std::string();
}

// Gives units of 1024 × 1024 bytes: a file of 5,242,880 bytes returns 5. A missing file returns 0,
// the same as an empty one.
float XQFastMethod::fileSizeAtPath(const std::string& path) {
    auto files = NSFileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) return 0;
    double bytes = files->attributesOfItemAtPath(path)[NSFileSize].doubleValue();
    return static_cast<float>(bytes / 1024.0 / 1024.0);
}

double XQFastMethod::folderSizeAtPath(const std::string& path) {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path)) return 0;
    double total = 0;
    // pathsBelow already goes through all levels, so no recursion is needed; the entries of
    // subfolders are added along with the files.
    for (auto& file : pathsBelow(path)) total += fileSizeAtPath(file);
    return total;
}

void XQFastMethod::getCachesSize(std::function<void(double)> block) {
    // The block is moved into the task because the call returns before the work starts. It is then
    // called on the background queue, so a caller that updates views must switch to the main queue
    // itself.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [block = std::move(block)] {
        double total = 0;
        for (auto& path : pathsBelow(searchPath(NSCachesDirectory)))
            if (NSFileManager::defaultManager()->fileExistsAtPath(path)) total += fileSizeAtPath(path);
        if (block) block(total);
    });
}

void XQFastMethod::clearCaches(std::function<void(bool)> block) {
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [block = std::move(block)] {
        auto files = NSFileManager::defaultManager();
        // Removing a folder takes its contents along, so later paths in the list may be gone
        // already; the test skips those.
        for (auto& path : pathsBelow(searchPath(NSCachesDirectory)))
            if (files->fileExistsAtPath(path)) files->removeItemAtPath(path);
        // The value says that the pass has ended. The results of single removals are not looked
        // at.
        if (block) block(true);
    });
}

std::string XQFastMethod::getAPPCaches() {
    // Walks three folder trees on the calling thread, so the time it takes grows with the number
    // of files.
    double megabytes = folderSizeAtPath(searchPath(NSLibraryDirectory)) + folderSizeAtPath(NSTemporaryDirectory()) +
                       folderSizeAtPath(searchPath(NSDocumentDirectory));
    // 1.5 gives "1.50MB" and 0.5 gives "512.00KB". Exactly 1 is not above the limit and reads
    // "1024.00KB".
    if (megabytes > 1) return NSString::stringWithFormat("%.2fMB", megabytes);
    double kilobytes = megabytes * 1024;
    // Up to 10 KB is shown as zero: 0.005 MB is 5.12 KB and reads "0.00KB".
    return NSString::stringWithFormat("%.2fKB", kilobytes > 10 ? kilobytes : 0.0);
}

void XQFastMethod::cleanCaches(const std::string& path) {
    auto files = NSFileManager::defaultManager();
    // The keychain lives under Library too here: the session, saved accounts and device identifier stay.
    const std::string keychain = NSString::stringByDeletingLastPathComponent(NimbravaKeychainStorePath());
    for (auto& item : pathsBelow(path)) {
        // User defaults are property lists under Library/Preferences, so this test keeps the app's
        // settings. It looks at the whole path, so a folder with "Preferences" anywhere in its
        // path is skipped too.
        if (item.ends_with(".plist") || item.find("Preferences") != std::string::npos) continue;
        // The folder itself must be skipped as well as its contents, since removing it would take
        // them along. The added "/" keeps a sibling whose name merely starts the same way from
        // matching.
        if (item == keychain || item.starts_with(keychain + "/")) continue;
        if (files->fileExistsAtPath(item)) files->removeItemAtPath(item);
    }
}

void XQFastMethod::clearAPPCaches() {
    // The documents folder holds the user's recordings, snapshots and logs: it is left alone.
    cleanCaches(searchPath(NSLibraryDirectory));
    std::string temporary = NSTemporaryDirectory();
    // pathsBelow joins with "/" of its own, so "/tmp/" would yield "/tmp//a", and the prefix
    // comparison in cleanCaches works on plain text. The empty test comes first because back() on
    // an empty string is undefined.
    if (!temporary.empty() && temporary.back() == '/') temporary.pop_back();
    cleanCaches(temporary);
}

std::optional<std::string> XQFastMethod::appStoreVersion() { return std::nullopt; }

void XQFastMethod::operaAccountInfo(const std::string& account, const std::string& password, bool isSave) {
    // The account name is the key of the entry, so without one there is nothing to save or delete.
    if (account.empty()) return;
    // Saving under an existing account replaces its password. Deleting needs the account alone and
    // ignores the password given.
    if (isSave)
        SAMKeychain::setPassword(password, fastMethodKeychainService(), account);
    else
        SAMKeychain::deletePasswordForService(fastMethodKeychainService(), account);
}

std::vector<std::string> XQFastMethod::loadAccountInfor() {
    std::vector<std::string> accounts;
    for (auto& item : SAMKeychain::allAccountsForService(fastMethodKeychainService())) {
        std::string account = item[kSAMKeychainAccountKey].stringValue();
        // The same service also holds the device identifier and the access token. Their account
        // names are not phone numbers, so this test keeps them out of the login list.
        if (Judge::isPhoneFormat(account)) accounts.push_back(account);
    }
    return accounts;
}

std::optional<std::string> XQFastMethod::loadPasswordInfor(const std::string& account) {
    // An account without an entry gives an empty optional, which differs from a stored empty
    // password.
    return SAMKeychain::passwordForService(fastMethodKeychainService(), account);
}

void XQFastMethod::saveAccessToken(const std::string& token) {
    // Set again on each save, since the token may be stored before generateUUID has ever chosen
    // the type.
    SAMKeychain::setAccessibilityType(kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    SAMKeychain::setPassword(token, fastMethodKeychainService(), kAccessTokenAccount);
}

std::optional<std::string> XQFastMethod::loadAccessToken() {
    return SAMKeychain::passwordForService(fastMethodKeychainService(), kAccessTokenAccount);
}

std::string XQFastMethod::getNowTimeTimestamp() {
    // The cast drops the fraction, so this is in whole seconds; currentdateInterval gives
    // milliseconds.
    return std::to_string(static_cast<long>(NSDate::date().timeIntervalSince1970()));
}

std::string XQFastMethod::currentdateInterval() {
    // Multiplying before the cast keeps the milliseconds: 12.3456 s gives 12345. The present value
    // is above 10^12, so long has to be 64 bits wide.
    return std::to_string(static_cast<long>(NSDate::date().timeIntervalSince1970() * 1000));
}

std::optional<NSDate> XQFastMethod::getCurrentTimeFromString(const std::string& text) {
    auto formatter = NSNew<NSDateFormatter>();
    // The pattern is the one getCurrentTimeFromDate uses, and neither sets a time zone, so each
    // reads what the other writes, to the second. Text that does not fit the pattern gives an
    // empty optional.
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter->dateFromString(text);
}

std::string XQFastMethod::getCurrentTimeFromDate(const NSDate& date) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter->stringFromDate(date);
}

double XQFastMethod::getTimeIntervalBetweenTimeToNow(const std::string& text) {
    auto date = getCurrentTimeFromString(text);
    // Positive for a past time and negative for a future one. Text that can't be read gives 0,
    // which a caller can't tell from the present moment.
    return date ? NSDate::date().timeIntervalSinceDate(*date) : 0;
}

std::vector<int64_t> XQFastMethod::getDateComponents() {
    // The calendar is named outright, so the year stays Gregorian even on a phone set to another
    // calendar.
    auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    NSDateComponents parts = calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                                      NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond |
                                                      NSCalendarUnitWeekday,
                                                  NSDate::date());
    // Callers find the parts by position, so the order must stay. Weekday runs from 1 for Sunday
    // to 7 for Saturday.
    return {parts.year(), parts.month(), parts.day(), parts.hour(), parts.minute(), parts.second(), parts.weekday()};
}

NSDate XQFastMethod::getCustomDateWithHour(int64_t hour) {
    auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    // Only the day is taken from the clock; the time of day is then filled in, so 9 gives today at
    // 09:00:00 local time.
    NSDateComponents parts =
        calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, NSDate::date());
    parts.setHour(hour);
    parts.setMinute(0);
    parts.setSecond(0);
    return calendar->dateFromComponents(parts).value_or(NSDate::date());
}

std::string XQFastMethod::getTimeBucket() {
    // Read once, so that all the tests below judge the same moment.
    NSDate now = NSDate::date();
    auto after = [&](int64_t hour) { return now > getCustomDateWithHour(hour); };
    auto before = [&](int64_t hour) { return now < getCustomDateWithHour(hour); };
    // Tried in order from midnight on. At 10:30 the first test fails because 9:00 has passed, and
    // the second one answers. In the evening, after 18:00, no test holds and the last line gives
    // the greeting.
    if (after(0) && before(9)) return "~早上好~";
    if (after(9) && before(11)) return "~上午好~";
    if (after(11) && before(13)) return "~中午好~";
    if (after(13) && before(18)) return "~下午好~";
    return "~晚上好~";
}

std::string XQFastMethod::dictionaryToJson(const NSDictionary& dictionary) {
    return NSJSONSerialization::stringWithJSONObject(PlistValue(dictionary), NSJSONWritingPrettyPrinted).value_or("");
}

PlistValue XQFastMethod::dictionaryWithJsonString(const std::string& json) {
    // Empty text gives a null value without going through the parser.
    if (json.empty()) return {};
    // The top level of the text may be an array as well as an object, so callers should check the
    // type of the value before using it.
    return NSJSONSerialization::JSONObjectWithData(std::string_view(json), NSJSONReadingMutableContainers);
}

void XQFastMethod::CustomPopView(const std::shared_ptr<CALayer>& layer, const std::string&, const std::string&,
                                 double time) {
    if (!layer) return;
    auto transition = NSNew<CATransition>();
    transition->setDuration(time);
    transition->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault));
    transition->setType(kCATransitionReveal);
    transition->setSubtype(kCATransitionFromBottom);
    // A transition animates the content change made to the layer around this call, so the caller
    // swaps the content in the same pass. A layer runs one transition at a time, and a new one
    // replaces the last.
    layer->addAnimation(transition, kCATransition);
}

void XQFastMethod::CustomPushview(const std::shared_ptr<CALayer>& layer, const std::string&, const std::string&,
                                  double) {
    if (!layer) return;
    auto transition = NSNew<CATransition>();
    transition->setDuration(0.35);
    transition->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault));
    transition->setType(kCATransitionReveal);
    // Same reveal as CustomPopView but from the opposite side, so going forward and back look like
    // each other's reverse.
    transition->setSubtype(kCATransitionFromTop);
    layer->addAnimation(transition, kCATransition);
}

int64_t XQFastMethod::getCurrentNetworkStatus() { return 0; }

std::shared_ptr<UIImage> XQFastMethod::newSizeImage(CGSize size, const std::shared_ptr<UIImage>& image) {
    if (!image || size.width <= 0 || size.height <= 0) return image;
    CGSize newSize = image->size();
    // The larger of the two ratios makes both sides fit and keeps the proportions. 4000 × 3000
    // into 1024 × 1024 gives 3.906, hence 1024 × 768. A ratio of 1 or less means that it fits
    // already, and it is never enlarged.
    CGFloat ratio = std::max(newSize.width / size.width, newSize.height / size.height);
    if (ratio > 1) newSize = CGSizeMake(newSize.width / ratio, newSize.height / ratio);
    // At scale 1 a point is a pixel, so newSize is also the pixel size of the result.
    UIGraphicsBeginImageContextWithOptions(newSize, false, 1);
    image->drawInRect(CGRectMake(0, 0, newSize.width, newSize.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result ? result : image;
}

// Finds by bisection the best quality whose JPEG is within maxSize, counted in whole KB. It needs
// the qualities in falling order and relies on the size falling with them. With 250 entries the
// first try is index 124, and at most 8 encodings are made.
NSData XQFastMethod::halfFuntion(const std::vector<double>& qualities, const std::shared_ptr<UIImage>& image,
                                 const NSData& sourceData, NSUInteger maxSize) {
    NSData best = sourceData;
    bool found = false;
    NSUInteger bestSize = 0;
    // The index is unsigned, so size() - 1 on an empty list would wrap to a huge number.
    size_t low = 0, high = qualities.empty() ? 0 : qualities.size() - 1;
    while (!qualities.empty() && low <= high) {
        size_t middle = (low + high) / 2;
        NSData encoded = UIImageJPEGRepresentation(image, qualities[middle]).value_or(NSData());
        // The division drops the remainder, so a limit of 100 accepts anything below 101 × 1024
        // bytes.
        NSUInteger kilobytes = encoded.length() / 1024;
        // No other quality can come closer to the limit in whole KB, so the search ends here.
        if (kilobytes == maxSize) return encoded;
        if (kilobytes > maxSize) {  // qualities fall as the index grows
            low = middle + 1;
        } else {
            // This one fits. It is kept if it is larger than the earlier fits, and the search goes
            // on towards better quality.
            if (!found || kilobytes > bestSize) {
                best = encoded;
                bestSize = kilobytes;
                found = true;
            }
            // Index 0 is the best quality there is, and 0 - 1 would wrap round in an unsigned
            // type.
            if (middle == 0) break;
            high = middle - 1;
        }
    }
    // Empty data means that no quality fitted; resetSizeOfImageData takes it as the sign to shrink
    // the picture.
    return found ? best : NSData();
}

NSData XQFastMethod::resetSizeOfImageData(const std::shared_ptr<UIImage>& image, NSUInteger maxSize) {
    if (!image) return NSData();
    NSData data = UIImageJPEGRepresentation(image, 1.0).value_or(NSData());
    // An image that is small enough already keeps full quality and its full pixel size.
    if (data.length() / 1024 <= maxSize) return data;
    std::vector<double> qualities;
    // Runs from 1.0 down to 0.004 in steps of 0.004, in the falling order halfFuntion needs.
    for (int i = 0; i < 250; ++i) qualities.push_back(1.0 - 0.004 * i);
    auto current = newSizeImage(CGSizeMake(1024, 1024), image);
    NSData result = halfFuntion(qualities, current, data, maxSize);
    // Tries boxes of 924, 824 and so on down to 24, ten at most, and stops at the first that fits.
    // If none does, the result is empty, so callers must check for that.
    for (CGFloat side = 924; result.isEmpty() && side > 0; side -= 100) {
        auto lowest = UIImageJPEGRepresentation(current, qualities.back());
        if (lowest)
            if (auto reread = UIImage::imageWithData(*lowest)) current = reread;
        current = newSizeImage(CGSizeMake(side, side), current);
        result = halfFuntion(qualities, current, data, maxSize);
    }
    return result;
}

std::shared_ptr<CAGradientLayer> XQFastMethod::colorGradient(const std::shared_ptr<UIView>& view,
                                                            const std::vector<std::shared_ptr<UIColor>>& colors,
                                                            CGPoint startPoint, CGPoint endPoint,
                                                            const std::vector<double>& locations, NSInteger) {
    auto layer = CAGradientLayer::layer();
    // The frame is copied once and the layer is not added to the view; placing and resizing it is
    // up to the caller.
    if (view) layer->setFrame(view->bounds());
    std::vector<CGColor> cgColors;
    // Nil colours are left out, which moves the later ones forward. Locations are matched by
    // position, so their number should equal that of the colours that remain.
    for (auto& color : colors)
        if (color) cgColors.push_back(color->CGColor());
    layer->setColors(std::move(cgColors));
    layer->setStartPoint(startPoint);
    layer->setEndPoint(endPoint);
    layer->setLocations(std::vector<CGFloat>(locations.begin(), locations.end()));
    return layer;
}

std::string XQFastMethod::systemVersion() {
    // Reading the version as a number stops at the second dot, so "14.4.1" becomes 14.4 and prints
    // as "iOS14.40".
    return NSString::stringWithFormat("iOS%.2f", NSString::doubleValue(NSProcessInfo::processInfo()->systemVersion()));
}

bool XQFastMethod::isEmptyString(const PlistValue& value) {
    // Null, numbers and containers count as empty, so values from parsed JSON can be passed in
    // unchecked.
    if (!value.isString()) return true;
    return Judge::isEmptyString(value.stringValue());
}

std::string XQFastMethod::replacesPhone(const std::string& phone) {
    // The range below covers characters 3 to 6, so the text needs at least 7; a shorter one comes
    // back unmasked.
    if (isEmptyString(PlistValue(phone)) || NSString::length(phone) < 7) return phone;
    // "12345678901" becomes "123****8901".
    return NSString::stringByReplacingCharactersInRange(phone, NSMakeRange(3, 4), "****");
}

NSDictionary XQFastMethod::getParamsWithUrlStr(const std::string& url) {
    NSDictionary params;
    if (url.empty()) return params;
    auto parts = NSString::componentsSeparatedByString(url, "?");
    // Only a URL with exactly one "?" is taken apart. Otherwise the whole text is stored under
    // "baseUrl" and no parameters are read.
    if (parts.size() != 2) {
        params["baseUrl"] = PlistValue(url);
        return params;
    }
    params["baseUrl"] = PlistValue(parts[0]);
    for (auto& piece : NSString::componentsSeparatedByString(parts[1], "&")) {
        // Doubled or trailing "&" signs leave empty pieces, which are not parameters.
        if (piece.empty()) continue;
        size_t first = piece.find('='), last = piece.rfind('=');
        // A piece without "=" serves as both name and value: "flag" is stored as "flag" under
        // "flag".
        std::string name = first == std::string::npos ? piece : piece.substr(0, first);
        std::string value = last == std::string::npos ? piece : piece.substr(last + 1);
        // A repeated name keeps its last value, and a parameter called "baseUrl" would replace the
        // address stored above. Values are stored as they stand, without percent decoding.
        params[name] = PlistValue(value);
    }
    return params;
}

std::shared_ptr<UIImage> XQFastMethod::thumbnailImageForVideo(const std::string& videoURL, double atTime) {
    auto url = NSURL::URLWithString(videoURL);
    if (!url || !url->isFileURL()) url = NSURL::fileURLWithPath(videoURL);
    auto asset = AVURLAsset::URLAssetWithURL(url);
    if (!asset) return nullptr;
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
    // Turns the frame the way the video is meant to be shown; without it a clip recorded upright
    // can come out lying on its side.
    generator->setAppliesPreferredTrackTransform(true);
    // The time counts in sixtieths of a second, so 120 means 2 s, and a fraction in atTime is
    // dropped.
    CGImageRef frame = generator->copyCGImageAtTime(CMTimeMake(static_cast<CMTimeValue>(atTime), 60));
    return frame ? UIImage::imageWithCGImage(frame) : nullptr;
}

std::shared_ptr<UIImage> XQFastMethod::creatQRcodeWithUrlstring(const std::string& text, CGFloat size) {
    // One QR core for the application: the symbol of Utils, nearest-module scaling.
    return Utils::generateQRCodeWithData(text, size);
}

void XQFastMethod::copyString(const std::string& text) {
    UIPasteboard::generalPasteboard()->setString(text);
    STProgressHUD::saas_otherShowErrorWithStatus("复制成功");
}

void XQFastMethod::shock() {
    auto generator = NSAlloc<UIImpactFeedbackGenerator>();
    generator->initWithStyle(UIImpactFeedbackStyleLight);
    // Wakes the haptic hardware beforehand, which shortens the delay before the tap.
    generator->prepare();
    generator->impactOccurred();
}
