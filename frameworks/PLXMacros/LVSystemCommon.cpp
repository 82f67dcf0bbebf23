/*
 * Answers platform queries and performs small platform actions through functions that fetch the
 * shared object they need on each call and keep nothing themselves. Version tests all go through
 * lvFSystemVersion, the screen tests through screenMeasuresPixels and the folder lookups through
 * firstUserFolder, so a change in one of these reaches all its callers. Missing results come back
 * as an empty text or nullptr.
 */
#include "PLXMacros/LVSystemCommon.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIPasteboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

// Gives an empty text when the system names no folder; lvFilePath relies on that to stop early.
std::string firstUserFolder(NSSearchPathDirectory directory) {
    auto paths = NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true);
    return paths.empty() ? std::string() : paths.front();
}

// Compares exactly, in pixels rather than points. The native bounds stay portrait however the
// device is turned, so width is the short side, and any other model with the same pixel count
// matches too.
bool screenMeasuresPixels(CGFloat width, CGFloat height) {
    CGSize pixels = UIScreen::mainScreen()->nativeBounds().size;
    return pixels.width == width && pixels.height == height;
}

}  // namespace

extern "C" {

std::string lvAppVersion(void) {
    return NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
}

// Parsing stops at the second dot, so the patch number is lost: "10.3.1" reads as 10.3.
float lvFSystemVersion(void) { return NSString::floatValue(UIDevice::currentDevice()->systemVersion()); }

double lvDSystemVersion(void) { return NSString::doubleValue(UIDevice::currentDevice()->systemVersion()); }

std::string lvSSystemVersion(void) { return UIDevice::currentDevice()->systemVersion(); }

BOOL isIOS6(void) { return lvFSystemVersion() < 7.0f; }
// The tests from here on are cumulative: at 10.3, isIOS7 to isIOS10 all hold and isIOS11 does not.
// A caller choosing one branch must test the highest version first.
BOOL isIOS7(void) { return lvFSystemVersion() >= 7.0f; }
BOOL isIOS8(void) { return lvFSystemVersion() >= 8.0f; }
BOOL isIOS9(void) { return lvFSystemVersion() >= 9.0f; }
BOOL isIOS10(void) { return lvFSystemVersion() >= 10.0f; }
BOOL isIOS11(void) { return lvFSystemVersion() >= 11.0f; }

BOOL isIPhoneX(void) { return screenMeasuresPixels(1125, 2436); }

BOOL isiPhoneXMax(void) { return screenMeasuresPixels(1242, 2688); }

BOOL isIPad(void) { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

std::shared_ptr<UIApplication> lvApplication(void) { return UIApplication::sharedApplication(); }

std::shared_ptr<UIApplicationDelegate> lvAppDelegateInstance(void) {
    return UIApplication::sharedApplication()->delegate();
}

std::shared_ptr<UIWindow> lvKeyWindow(void) { return UIApplication::sharedApplication()->keyWindow(); }

std::shared_ptr<NSNotificationCenter> lvNotificationCenter(void) { return NSNotificationCenter::defaultCenter(); }

std::shared_ptr<NSUserDefaults> lvNSUserDefaults(void) { return NSUserDefaults::standardUserDefaults(); }

std::string lvCurrentLanguage(void) {
    auto languages = NSLocale::preferredLanguages();
    // Calling front() on an empty list would be undefined, hence the test.
    return languages.empty() ? std::string() : languages.front();
}

std::string lvPathHome(void) { return NSHomeDirectory(); }

std::string lvPathTemp(void) { return NSTemporaryDirectory(); }

std::string lvPathDocument(void) { return firstUserFolder(NSDocumentDirectory); }

std::string lvPathCache(void) { return firstUserFolder(NSCachesDirectory); }

std::shared_ptr<NSURL> lvFilePath(void) {
    std::string path = firstUserFolder(NSCachesDirectory);
    if (path.empty()) return nullptr;
    auto manager = NSFileManager::defaultManager();
    // The call's result is not used; the check below decides, so a folder that already exists
    // counts as success.
    manager->createDirectoryAtPath(path, true);
    bool isDirectory = false;
    // A plain file at the path passes the existence test but is no folder, so isDirectory is
    // tested as well.
    if (!manager->fileExistsAtPath(path, &isDirectory) || !isDirectory) return nullptr;
    return NSURL::fileURLWithPath(path, true);
}

void lvOpenURL(const std::string& url) {
    auto application = UIApplication::sharedApplication();
    auto target = NSURL::URLWithString(url);
    // The form with options and a completion exists from system version 10 on; its empty handler
    // drops the outcome, so both branches report nothing.
    if (NSProcessInfo::systemVersionAtLeast("10.0.0"))
        application->openURL(target, NSDictionary{}, [](bool) {});
    else
        application->openURL(target);
}

void lvCopyContent(const std::string& text) { UIPasteboard::generalPasteboard()->setString(text); }

std::shared_ptr<UIFont> lvSystemFont(CGFloat size) { return UIFont::systemFontOfSize(size); }

std::shared_ptr<UIFont> lvBoldSystemFont(CGFloat size) { return UIFont::boldSystemFontOfSize(size); }

std::shared_ptr<UIFont> lvItalicSystemFont(CGFloat size) { return UIFont::italicSystemFontOfSize(size); }

std::shared_ptr<UIFont> lvFont(const std::string& name, CGFloat size) { return UIFont::fontWithName(name, size); }

std::shared_ptr<UIFont> lvCHINESE_SYSTEM(CGFloat size) { return UIFont::fontWithName("Heiti SC", size); }

std::shared_ptr<UIImage> lvImageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    return UIImage::imageNamed(name);
}

std::shared_ptr<UIImage> lvImageNamedAndRenderingMode(const std::string& name, UIImageRenderingMode mode) {
    auto image = lvImageNamed(name);
    // Makes a separate image with the mode, so the one lvImageNamed hands to others keeps its own.
    return image ? image->imageWithRenderingMode(mode) : nullptr;
}

// The arguments swap places on the way: lvIndexPath(2, 5) is row 5 of section 2.
NSIndexPath lvIndexPath(NSInteger section, NSInteger row) { return NSIndexPath::indexPathForRow(row, section); }

}  // extern "C"
