#pragma once
// Facts about the phone and the installation that the service requests carry (language code, device
// identifier, version, model, time texts), and a set of general helpers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/PlistValue.h"

#include "QuartzCore/Forward.h"
#include "UIKit/Forward.h"

class XQFastMethod {
public:
    // "zh-CN", "zh-TW" or "en" from the first preferred language.
    static std::string getCurrentLanguage();
    // The device identifier, kept in the keychain so it survives reinstallation; nothing only when no
    // identifier can be stored or made.
    static std::optional<std::string> generateUUID();
    static std::string currentVersion();
    // The marketing name of the phone model; an unknown machine identifier as it is.
    static std::string deviceVersion();
    static std::string deviceVersion(const std::string& machine);
    static std::string getCurrentTime();        // "yyyy-MM-dd HH:mm:ss"
    static std::string getCurrentTimeWithYMD();  // "yyyy-MM-dd"

    static std::shared_ptr<UIViewController> getCurrentVC();
    static std::shared_ptr<UIViewController> getPushedVC();
    static std::shared_ptr<UIViewController> rootNav();  // always nil
    static std::string imageToBase64(const std::shared_ptr<UIImage>& image);
    static float fileSizeAtPath(const std::string& path);     // MiB
    static double folderSizeAtPath(const std::string& path);  // MiB
    // On a global queue; the block runs there.
    static void getCachesSize(std::function<void(double megabytes)> block);
    static void clearCaches(std::function<void(bool done)> block);
    static std::string getAPPCaches();
    static void cleanCaches(const std::string& path);
    // "Clear cache": empties Library/ and tmp/ but keeps the preferences and the keychain's folder.
    static void clearAPPCaches();
    // The store's lookup address and the application's identifier are settings (user defaults
    // "appStoreLookupURL" and "appStoreIdentifier"); without a network client it answers nothing.
    static std::optional<std::string> appStoreVersion();
    static void operaAccountInfo(const std::string& account, const std::string& password, bool isSave);
    static std::vector<std::string> loadAccountInfor();
    static std::optional<std::string> loadPasswordInfor(const std::string& account);
    static void saveAccessToken(const std::string& token);
    static std::optional<std::string> loadAccessToken();
    static std::string getNowTimeTimestamp();
    static std::string currentdateInterval();
    static std::optional<NSDate> getCurrentTimeFromString(const std::string& text);
    static std::string getCurrentTimeFromDate(const NSDate& date);
    static double getTimeIntervalBetweenTimeToNow(const std::string& text);
    // Year, month, day, hour, minute, second and weekday of now.
    static std::vector<int64_t> getDateComponents();
    static NSDate getCustomDateWithHour(int64_t hour);
    static std::string getTimeBucket();
    static std::string dictionaryToJson(const NSDictionary& dictionary);
    static PlistValue dictionaryWithJsonString(const std::string& json);
    static void CustomPopView(const std::shared_ptr<CALayer>& layer, const std::string& type, const std::string& subType,
                              double time);
    static void CustomPushview(const std::shared_ptr<CALayer>& layer, const std::string& type,
                               const std::string& subType, double time);
    // The mobile-data kind of the status bar's network item; this status bar shows none: 0.
    static int64_t getCurrentNetworkStatus();
    static NSData resetSizeOfImageData(const std::shared_ptr<UIImage>& image, NSUInteger maxSize);
    static std::shared_ptr<UIImage> newSizeImage(CGSize size, const std::shared_ptr<UIImage>& image);
    static NSData halfFuntion(const std::vector<double>& qualities, const std::shared_ptr<UIImage>& image,
                              const NSData& sourceData, NSUInteger maxSize);
    static std::shared_ptr<CAGradientLayer> colorGradient(const std::shared_ptr<UIView>& view,
                                                         const std::vector<std::shared_ptr<UIColor>>& colors,
                                                         CGPoint startPoint, CGPoint endPoint,
                                                         const std::vector<double>& locations, NSInteger gradualType);
    static std::string systemVersion();  // "iOS16.00"
    static bool isEmptyString(const PlistValue& value);
    static std::string replacesPhone(const std::string& phone);
    static NSDictionary getParamsWithUrlStr(const std::string& url);
    // The frame of the video at time / 60 seconds; nil when none can be made.
    static std::shared_ptr<UIImage> thumbnailImageForVideo(const std::string& videoURL, double atTime);
    // A QR image of the text, side x side, grey on white without smoothing; nil for an empty text.
    static std::shared_ptr<UIImage> creatQRcodeWithUrlstring(const std::string& text, CGFloat size);
    // The text on the general pasteboard, and the HUD text "复制成功".
    static void copyString(const std::string& text);
    // A light haptic tap.
    static void shock();
};
