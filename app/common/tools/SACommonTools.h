#pragma once
// The application's input rules and small conversions: mobile-number, e-mail, password-strength and
// name rules of the forms and alert inputs; masking of numbers and addresses for display; gradient
// layers and images; the size and clearing of the caches folder; duration texts; the end of an alarm
// clip; account error texts; version comparison and a few conversions.
//
// Class operations, main thread (the cache clearing calls back on the main queue). Missing or bad input
// answers NO, 0, nil or the empty text; nothing throws.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistValue.h"

#include "QuartzCore/Forward.h"
#include "UIKit/Forward.h"

class SABaseModel;
class SAMessageModel;

class SACommonTools : public NSObject {
public:
    using Colors = std::vector<std::shared_ptr<UIColor>>;

    // ---- Rules (the whole text must match) ----

    // 11 digits beginning 13 to 19.
    static bool isValidMobilePhone(const std::string& mobile);
    static bool isValidMail(const std::string& mail);
    // Length (UTF-16 units) within [briefest, longest] and at least `max` of the four classes upper
    // case, lower case, digit and special character (` ~ ! @ # $ % ^ & * ( ) - _ = + | { } ; : ' " , < . > / ?
    // and the space). The short form asks for 3 classes.
    static bool checkStrongPassword(const std::string& password, NSInteger briefest, NSInteger longest, NSInteger max);
    static bool checkStrongPassword(const std::string& password, NSInteger briefest, NSInteger longest);
    // All upper case, all lower case, all digits, all Chinese (U+4E00...U+9FA5) or all special
    // characters (as above, without the space); the empty text qualifies.
    static bool checkUserNameFormatWithString(const std::string& text);
    // Letters and digits only, 8 to 24, not all digits and not all letters.
    static bool isValidPassWord(const std::string& text);

    // ---- Masking ----

    // The fourth to seventh digits as "****"; the empty text when it is no mobile number.
    static std::string lv_getSecrectStringWithPhoneNumber(const std::string& phone);
    // The local part cut to its first two characters followed by "****"; a local part of one
    // character, or a text that is no address, unchanged.
    static std::string lv_getSecrectStringWithMail(const std::string& mail);
    // As a number, else as an address, else unchanged.
    static std::string lv_getSecrectString(const std::string& text);

    // ---- Gradients and images ----

    // A gradient layer over the view's bounds (not added to the view).
    static std::shared_ptr<CAGradientLayer> colorGradient(const std::shared_ptr<UIView>& view, const Colors& colors,
                                                         CGPoint startPoint, CGPoint endPoint,
                                                         const std::vector<double>& locations);
    // A view of the frame holding a left-to-right gradient (locations 0.3 and 1.0) over its bounds; no
    // colours give the default blues RGB (0, 72, 182) and (1, 28, 143).
    static std::shared_ptr<UIView> getGradientViewWithFrame(CGRect frame, const Colors& colors);
    static std::shared_ptr<UIImage> getGridientImageWithColors(const Colors& colors, CGRect frame);
    // The view's layer drawn at its bounds size, not opaque, at the main screen's scale; nil for nil.
    static std::shared_ptr<UIImage> convertViewToImage(const std::shared_ptr<UIView>& view);

    // ---- The caches folder ----
    // Folder names are taken below the caches folder of the home; the empty name is the caches folder
    // itself. A name that is absolute or holds "..", "\" or NUL is refused: it measures 0 and clears
    // nothing.

    // The size as lv_transformedFileSizeValue gives it, with "B": "1.20 MB", "0.00 KB".
    static std::string transformatFileSizeWithPath(const std::string& path);
    // Bytes of the files below the folder at any depth, plus the image cache's disk store when it lies
    // outside the folder (inside, its files are counted once with the rest); 0 for a missing folder.
    static float folderSizeAtPath(const std::string& path);
    // Bytes of the item at the full path; 0 when missing.
    static long long fileSizeAtPath(const std::string& path);
    // Removes everything in the folder (errors ignored), then empties the image cache's memory and disk
    // stores; the block runs on the main queue when the image cache is done, always.
    static void clearCache(const std::string& path, std::function<void()> completion);

    // ---- Times ----

    // "mm:ss", or "HH:mm:ss" from one hour on; "00:00" for 0 or less.
    static std::string convertTimeToString(double seconds);
    // Always "HH:mm:ss"; "00:00:00" for 0 or less.
    static std::string convertTTimeToString(double seconds);
    // Whole seconds of the media file at the local path; 0 for an empty path or what is no media file.
    static NSInteger getVideoDurationWithPath(const std::string& path);
    // The localised "tvm_today" for a date of today, else the date as "yyyy-MM-dd".
    static std::string compareDate(const NSDate& date);
    // The message's stop time when it has one; else, with start = alarm time - 5 s, start + 300 s once
    // more than 5 minutes have passed since the start, now before that ("yyyy-MM-dd HH:mm:ss"). The empty
    // text for no message or an alarm time that does not read.
    static std::string getStopTimeWithModelModel(const std::shared_ptr<SAMessageModel>& model);

    // ---- The application and the network ----

    // The block runs at once with SARequestManager's status: -1 unknown, 0 none, 1 mobile data, 2 Wi-Fi.
    static void getCurrentNetworkState(const std::function<void(NSInteger status)>& block);
    // The person allows at least one kind of notification.
    static bool isUserNotificationEnable();
    // Opens the application's page in Settings when it can be opened.
    static void goToAppSystemSetting();
    // The agreement link kept in user defaults ("agreementLink") has an "Expires" time (Unix seconds)
    // still to come; NO without a link.
    static bool checkUrlAvailab();
    // Shows the text of "account_code_<code>" in the text HUD; a code without a text of its own shows
    // the service fallback "connect_code_1002". Nothing for nil.
    static void showAccountWithMessage(const std::shared_ptr<SABaseModel>& model);
    // The text that showAccountWithMessage shows for the code.
    static std::string accountMessageForCode(int64_t code);

    // ---- Conversions ----

    // Bytes in GB18030 (a Chinese character 2, ASCII 1).
    static NSInteger charactorNumberWithString(const std::string& text);
    // Non-zero bytes of the text in the encoding; 0 when the text cannot be written in it.
    static NSInteger charactorNumberWithEncoding(NSStringEncoding encoding, const std::string& text);
    // 1, 0 or -1 by the dot-separated numbers (a missing part is 0: "1.2" equals "1.2.0"); nil sorts first.
    static NSInteger compareVersion(const std::optional<std::string>& version, const std::optional<std::string>& to);
    // A dictionary as it is; a text parsed as JSON (any top-level value); null for anything else or a
    // parse error.
    static PlistValue strToDict(const PlistValue& value);
};
