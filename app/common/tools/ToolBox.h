#pragma once
// Small utility operations for texts, type checks, dates, views, user defaults, files, images, sounds
// and permissions, reached through one shared instance (a few are class operations).
//
// "Any object" arguments are property-list values: the null value stands for nil, and where nil and
// the platform's null object differ (convertNull) an absent optional is nil and the null value is the
// null object. Missing or bad input gives nil, NO, 0 or the empty text; nothing throws.
//
// Threads: main thread only, except instance (any thread). The permission checks call their block on
// the main thread: before they return when the status is known, through the main queue after a prompt.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioToolbox/AudioServices.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"
#include "Foundation/PlistValue.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIBezierPath.h"

#include "UIKit/Forward.h"

class ToolBox : public NSObject {
public:
    using Ptr = std::shared_ptr<ToolBox>;
    using AuthBlock = std::function<void(bool granted)>;

    // Made on the first call (from any thread) and kept for the whole process.
    static Ptr instance();

    // Nothing reads it.
    int32_t netStatus() const { return _netStatus; }
    void setNetStatus(int32_t netStatus) { _netStatus = netStatus; }

    // ---- Type and text checks ----

    // YES for a text other than the empty text.
    bool checkIsString(const PlistValue& object);
    // YES for an array with at least one element.
    bool checkIsNSArray(const PlistValue& object);
    // YES for a present value: neither nil nor the null object.
    static bool isNull(const PlistValue& value);
    // The same test; the kind is not looked at.
    bool checkIsNSNumber(const PlistValue& value);
    // The null object becomes " ", nil the empty text; anything else comes back as it is.
    static PlistValue convertNull(const std::optional<PlistValue>& value);

    // ---- Texts ----

    // A non-empty text without white space and line breaks at both ends; anything else unchanged.
    PlistValue filterBlankSpace(const PlistValue& object);
    std::string filterBlankSpace(const std::string& text);
    std::string filterBlankSpace(const char* text) { return filterBlankSpace(std::string(text ? text : "")); }
    // Every U+0020 removed; tabs and line breaks stay.
    std::string stringByReplacing(const std::string& text);
    // YES for the empty text or one made only of the nine-key keyboard's composing digits ➋ to ➒.
    bool isNineKeyBoard(const std::string& text);
    // The bounding size in the font within the maximum (line-fragment origins, font leading), not
    // rounded; the zero size for nil, a non-text, the empty text or no font.
    CGSize setTextboundingRectWithSize(const PlistValue& text, CGSize rectWithSize, const std::shared_ptr<UIFont>& withFont);
    // The parsed JSON value of the text (any top-level kind); nil for nil and for text that is no JSON.
    PlistValue dictionaryWithJsonString(const std::optional<std::string>& text);

    static std::string md5Hash(const std::string& text);  // 32 lowercase hex digits
    std::string replacingWithString(const std::string& text);  // "<br/>" to line feeds
    // Characters 3 to 6 as "****"; shorter than 7 characters: unchanged.
    std::string getBindMobile(const std::string& text);
    std::string deleteStringSpecialCharacter(const std::string& text);
    static std::string getUnitNumber(NSInteger number);  // "999", "1.2万", "1.235亿"
    std::string getMMSSFromSS(const PlistValue& seconds);  // minutes and seconds within the hour
    // Pretty-printed JSON; the empty text for a value that is no JSON.
    std::string dictionaryToJson(const PlistValue& object);
    std::string getGroupNullJson();
    // The query of a URL text as a dictionary; nil without exactly one "?" followed by something.
    std::optional<NSDictionary> dictionaryWithUrlString(const std::string& urlString);
    std::string isVerify() { return "true"; }

    // ---- Emoji ----

    bool stringContainsEmoji(const std::string& text);
    bool hasEmoji(const std::string& text);
    bool textContainsEmoji(const std::string& text);
    std::string disable_emoji(const std::string& text);
    bool stringIsContainsEmoji(const std::string& text);
    // Whether a text field accepts the text about to be typed (YES: accept).
    bool isEmoji(const std::string& text, NSRange range, const std::shared_ptr<UITextField>& textField);

    // ---- Dates (texts of whole seconds since 1970) ----

    std::string getDateWithDateFromString(const std::string& seconds);  // "yyyy-MM-dd"
    std::string getCurrentDataWithFormatter(const std::string& format);
    // "刚刚", "%ld分前" ... "%ld年前"; the empty text for a start that is no non-empty text.
    std::string getCurrentDateStringWithStartDate(const PlistValue& startTime);
    std::string weekdayStringFromDate(const std::string& seconds);  // "星期日" ... "星期六"
    std::string getDateFormatterChangeDate(const std::string& seconds, const std::string& format);
    std::string getStringNow();
    std::string currentDateStr();
    std::string getCurrentDate(const std::string& format);  // in GMT+8
    // "yyyy-MM" to the month's first and last day, "yyyy-MM-dd"; the empty text for a month that
    // cannot be read.
    std::string getMonthBegin(const PlistValue& month);
    std::string getMonthEnd(const PlistValue& month);
    std::string getTimeZone();

    // ---- User defaults (every write synchronised) ----

    // nil (the null value) is ignored.
    void setUserDefaults(const PlistValue& value, const std::string& forKey);
    void setUserDefaultObject(const PlistValue& object, const std::string& forKey);
    // The stored value when it is a non-empty text, else the empty text.
    std::string getUserDefaultsWithForKey(const std::string& key);
    bool isBoolUserDefaultsWithForKey(const std::string& key);
    // nil unless the key is a non-empty text.
    PlistValue getUserDefaultObject(const PlistValue& key);
    void removeUserDefaultsWithForKey(const std::string& key);
    void setUserDefaultsBOOL(bool value, const std::string& forKey);
    bool getUserDefaultsBoolForKey(const std::string& key);

    // ---- Files ----

    static std::string getDocumentPath();
    // Names are joined under the documents folder; a name holding NUL, a backslash or a ".." component
    // is refused: the empty text, nothing created.
    static std::string getDirectoryForDocuments(const std::string& dir);  // created when missing
    static std::string getPathForDocuments(const std::string& filename);
    static std::string getPathForDocuments(const std::string& filename, const std::string& inDir);
    static bool isFileExists(const std::string& filepath);
    static bool deleteWithFilepath(const std::string& filepath);
    static std::optional<std::vector<std::string>> getFilenamesWithDir(const std::string& dir);
    std::string getCachesDirectory();
    // <home>/Documents/mobile.plist, written atomically (as JSON, like the other stored dictionaries);
    // nil removes it.
    void setMobileInfo(const std::optional<NSDictionary>& info);
    std::optional<NSDictionary> getMobileInfo();
    float fileSizeAtPath(const std::string& path);  // MiB, 0 when missing
    // MiB of everything below the folder plus the image cache's disk store; 0 when it is missing.
    float folderSizeAtPath(const std::string& path);
    // Removes everything below the folder (errors ignored), then empties the image cache's memory.
    void clearCache(const std::string& path);
    NSInteger cachePhotoSize() { return 0; }

    // ---- Views and texts on screen ----

    std::shared_ptr<UILabel> labelWithFrame(CGRect frame, const std::string& withText, NSTextAlignment withTextAignment,
                                            const std::shared_ptr<UIColor>& withColor, CGFloat withTextFont);
    std::shared_ptr<UILabel> labelWithFrame(CGRect frame, const std::string& withText,
                                            const std::shared_ptr<UIColor>& withColor, CGFloat withTextFont,
                                            const std::shared_ptr<UIColor>& withValue, const std::string& rangeOfString);
    std::shared_ptr<UILabel> creatLabelframe(CGRect frame, const std::string& title, const std::shared_ptr<UIFont>& font,
                                             const std::shared_ptr<UIColor>& textcolor, NSTextAlignment textAlignment);
    std::shared_ptr<UIButton> buttonWithFrame(CGRect frame, const std::string& title,
                                              const std::shared_ptr<UIColor>& textColor,
                                              const std::shared_ptr<UIFont>& textFont);
    std::shared_ptr<UIView> creatView(CGRect frame, const std::shared_ptr<UIColor>& bgColor);
    std::shared_ptr<UITableView> tableViewWithFrame(CGRect frame);
    std::shared_ptr<UITableView> tableViewWithFrameOfGroup(CGRect frame);
    static void setExtraCellLineHidden(const std::shared_ptr<UITableView>& tableView);
    std::shared_ptr<UIImageView> imageViewWithFrame(CGRect frame, const std::string& withImageName);
    std::shared_ptr<UIImageView> imageViewWithFrame(CGRect frame, const std::string& withImageName,
                                                    CGFloat withCornerRadius,
                                                    const std::shared_ptr<UIColor>& withBorderColor,
                                                    CGFloat withBorderWidth);
    std::shared_ptr<UIScrollView> scrollViewFrame(CGRect frame, CGSize contentSize, bool pageAble,
                                                  const std::shared_ptr<UIColor>& bgColor);
    std::shared_ptr<UIVisualEffectView> effectViewWithFrame(CGRect frame);
    void setCellFrame(const std::shared_ptr<UIView>& view, CGFloat rowHeight);
    void setTextField(const std::shared_ptr<UITextField>& textField, const std::shared_ptr<UIColor>& placehoderColor,
                      const std::shared_ptr<UIFont>& placehoderFont);
    void setBezierPathView(const std::shared_ptr<UIView>& view, UIRectCorner byRoundingCorners, CGSize cornerRadii);
    static void shakeAnimationForView(const std::shared_ptr<UIView>& view);
    // The first occurrence of the part in the label's text gets the colour; the rest keeps the label's
    // font and colour. A part that does not occur leaves the text uncoloured.
    void setAttributedString(const std::shared_ptr<UILabel>& label, const std::string& withRangeOfString,
                             const std::shared_ptr<UIColor>& withValue);
    void setAttributedLabel(const std::shared_ptr<UILabel>& label, const std::string& withRangeOfString,
                            const std::shared_ptr<UIFont>& value);
    void setAttributedCenterLineLabel(const std::shared_ptr<UILabel>& label);
    void setAttributedCenterLineLabel(const std::shared_ptr<UILabel>& label, const std::string& text);
    void setLineSpaceWithString(const std::shared_ptr<UILabel>& label);
    CGFloat heightForString(const std::string& text, CGFloat width, CGFloat fontSize);
    void showAlertWithMes(const std::string& message);
    // The top view controller from the application delegate's window: presented controllers, then
    // navigation tops, then selected tabs; nil without a window or root.
    std::shared_ptr<UIViewController> findCurrentViewController();
    // The status bar's current height in points, 0 while hidden.
    CGFloat getStatusBarHeight();

    // ---- Navigation bar ----

    void removeNavigationBarLine(const std::shared_ptr<UINavigationController>& navigationController);
    void changeNavTransparency(const std::shared_ptr<UINavigationController>& navigationController);
    void hiddenNavgationBarBottomLine(const std::shared_ptr<UINavigationController>& navigationController);

    // ---- Images ----

    // The rectangle's size (origin ignored), not opaque, scale 1, all of the colour; nil for no colour
    // or an empty size.
    static std::shared_ptr<UIImage> buttonImageFromColor(const std::shared_ptr<UIColor>& color, CGRect withFrame);
    static std::shared_ptr<UIImage> imageFromView(const std::shared_ptr<UIView>& view);
    // Reads file URLs only (there is no synchronous network read); nil otherwise.
    static std::shared_ptr<UIImage> getImageFromURL(const std::string& url);
    // The named Core Image filter ("CIGaussianBlur", "CIBoxBlur", "CIMedianFilter") over the image, at
    // scale 1 and over the output's whole extent (blurs grow past the picture); the radius is not given
    // to the median. nil for an empty or unknown name or no image.
    std::shared_ptr<UIImage> blurWithOriginalImage(const std::shared_ptr<UIImage>& image, const std::string& blurName,
                                                   CGFloat radius);
    std::shared_ptr<UIImage> imageRedrawWithColor(const std::shared_ptr<UIColor>& color,
                                                  const std::shared_ptr<UIImage>& image);
    std::shared_ptr<UIImage> clipImage(const std::shared_ptr<UIImage>& image, CGSize scaleToSize);
    std::shared_ptr<UIImage> getCurrentScreenShot();
    std::shared_ptr<UIImage> getCurrentViewShot(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIImage> getCurrentScrollviewShot(const std::shared_ptr<UIScrollView>& scrollView);
    std::shared_ptr<UIImage> getCurrentInnerViewShot(const std::shared_ptr<UIView>& view, CGRect atFrame);
    std::shared_ptr<UIImage> combine(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& otherImage,
                                     CGFloat otherRectY);
    // "gif", "tiff", "png", "jpeg" or "webp" by the data's first bytes; nil otherwise.
    std::optional<std::string> contentTypeForImageData(const NSData& data);

    // ---- Device, application, sounds and permissions ----

    NSInteger getCurrentiPhoneVersion();  // 14 for "iPhone14,2"; 0 elsewhere
    std::string getAppName();
    std::string getAppVersion();
    CGFloat getScreenScale();
    CGFloat largeTitleHeight();
    void getRandomColor() {}
    void contactServiceWithPhoneNumber(const PlistValue& phoneNumber);
    void checkNetStatus() {}
    // A new sound of the bundle's "sound.caf" per call; 0 when the bundle has none.
    static SystemSoundID creatSoundId();
    static void removeSystemSound();
    static void phoneVibrate();
    void checkCameraAuth(AuthBlock block);
    void checkAudioAuth(AuthBlock block);
    void checkAddressBookAuth(AuthBlock block);
    void audioAuthAlertView();
    void addressBookAuthAlertView();
    // Reads every contact's names and phone numbers; the count (0 without access).
    NSInteger loadContact();

private:
    int32_t _netStatus = 0;
};
