#pragma once
// One-line shortcuts for frequent platform queries: system version tests, the application's objects,
// the standard folders, opening URLs, copying text, fonts, images and index paths. They keep no state.
//
// C linkage under their plain names (a program may bind them by name); objects are the stand-ins'
// shared pointers, nil as nullptr. Main thread only, as the objects they reach.

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSObjCRuntime.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

extern "C" {

// ---- Versions and device ----

std::string lvAppVersion(void);       // "CFBundleShortVersionString" of the main bundle ("" without one)
float lvFSystemVersion(void);         // the system version's leading number: "16.4.1" gives 16.4
double lvDSystemVersion(void);        // the same in double precision
std::string lvSSystemVersion(void);   // the system version text as it is
// The version tests read the leading number in single precision: isIOS6 is below 7, isIOS7 ... isIOS11
// at least 7 ... 11.
BOOL isIOS6(void);
BOOL isIOS7(void);
BOOL isIOS8(void);
BOOL isIOS9(void);
BOOL isIOS10(void);
BOOL isIOS11(void);
// The main screen measures exactly 1125 x 2436 (isIPhoneX) or 1242 x 2688 (isiPhoneXMax) pixels.
BOOL isIPhoneX(void);
BOOL isiPhoneXMax(void);
BOOL isIPad(void);  // the device's idiom is the pad

// ---- Application objects ----

std::shared_ptr<UIApplication> lvApplication(void);
std::shared_ptr<UIApplicationDelegate> lvAppDelegateInstance(void);
// The key window; when none is key, what the application's key-window hook answers (else nil).
std::shared_ptr<UIWindow> lvKeyWindow(void);
std::shared_ptr<NSNotificationCenter> lvNotificationCenter(void);
std::shared_ptr<NSUserDefaults> lvNSUserDefaults(void);
// The user's first preferred language ("zh-Hans-CN"), "" when there is none.
std::string lvCurrentLanguage(void);

// ---- Paths ----

std::string lvPathHome(void);
std::string lvPathTemp(void);
std::string lvPathDocument(void);  // the user's documents folder, tilde expanded
std::string lvPathCache(void);     // the user's caches folder, tilde expanded
// The caches folder as a file URL, made when missing; nil when it cannot be made.
std::shared_ptr<NSURL> lvFilePath(void);

// ---- Actions ----

// Asks the shared application to open the URL the text makes (with empty options from system version
// 10 on); a text that makes no URL opens nothing. Whether it opened is not reported.
void lvOpenURL(const std::string& url);
// Puts the text on the general pasteboard.
void lvCopyContent(const std::string& text);

// ---- Fonts, images, index paths ----

std::shared_ptr<UIFont> lvSystemFont(CGFloat size);  // not scaled
std::shared_ptr<UIFont> lvBoldSystemFont(CGFloat size);
std::shared_ptr<UIFont> lvItalicSystemFont(CGFloat size);
std::shared_ptr<UIFont> lvFont(const std::string& name, CGFloat size);  // nil when the name is not installed
std::shared_ptr<UIFont> lvCHINESE_SYSTEM(CGFloat size);                 // "Heiti SC"
// The named image of the main bundle (kept by the view layer), nil when missing.
std::shared_ptr<UIImage> lvImageNamed(const std::string& name);
std::shared_ptr<UIImage> lvImageNamedAndRenderingMode(const std::string& name, UIImageRenderingMode mode);
// Row `row` of section `section`; the section comes first.
NSIndexPath lvIndexPath(NSInteger section, NSInteger row);

}  // extern "C"
