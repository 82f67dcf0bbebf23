#pragma once
// What every video, playback, alarm and settings page shares: the page the user sees, the signed-in
// user's media folders and file names, video thumbnails, the microphone, contacts and local-network
// permissions, the texts of device and service error codes, and the phone's talk settings for the
// player SDK. Class operations only, main thread.
//
// Media folders live under <Documents>/<user>/, <user> being mediaUserName() (the profile's id, else the user
// default "SA_USERID_KEY", else "usrId"):
//   SASS_Video/<yyyyMMdd>/<yyyyMMddHHmmssSSSS>.mp4         recordings made on the phone
//   SASS_Video/<yyyyMMdd>/<sn>_<start>_<end>_<channel>.mp4 clips downloaded from a device (today's folder)
//   SASS_Capture/<%04d%02d%02d>/<seconds %f>.bmp            snapshots
//   SASS_Scene/<sn>__<channelId>.bmp                        each channel's last picture
// Folders are made when asked for; files never (the player SDK or the caller writes them). A user id,
// serial, channel or time text that holds "/", "\", "..", a NUL or nothing at all is refused: the
// operation answers its empty result, so nothing lands outside the user's folder.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

#include "UIKit/Forward.h"

class SAFileImagePreviewViewController;
class SAFileVideoPlayerViewController;

class SAVideoTool : public NSObject {
public:
    // ---- Pages ----

    // The page the user sees: the first view controller of the key window (or of the first normal-level
    // window with content when the key window is above the normal level), through navigation and tab
    // bar controllers; nil when there is no window content.
    static std::shared_ptr<UIViewController> getCurrentViewController();
    // Rounds the view's top-left and top-right corners with a mask of its current bounds.
    static void cutCircleView(const std::shared_ptr<UIView>& view, double withCornerNumber);

    // ---- Media paths ----

    // The signed-in user's folder name below Documents, the same for every writer and reader of the album:
    // the profile's userId, else the user default "SA_USERID_KEY", else "usrId". Not checked here; callers
    // refuse it with isSafePathComponent before joining it to a path.
    static std::string mediaUserName();

    // [today's recording folder ending in "/", the new recording's name without extension]; [] when the
    // user id is refused.
    static NSArray getSaveRecordPath();
    // The path with ".mp4" appended unless it already ends so.
    static std::string getChangedRecordPath(const std::string& path);
    // [today's recording folder ending in "/", "<sn>_<start>_<end>_<channel>"]; [] when a text is refused.
    static NSArray getSaveDownPathStartTime(const std::string& startTime, const std::string& withEndTime,
                                            const std::string& withDeviceSn, const std::string& withChannel);
    // [YES, full path] when the clip lies in any folder below SASS_Video, else [NO]. Creates nothing.
    static NSArray judgeDownPathExistStartTime(const std::string& startTime, const std::string& withEndTime,
                                               const std::string& withDeviceSn, const std::string& withChannel);
    // The full path of a new snapshot (a file already there is removed); "" when the user id is refused.
    static std::string getCapturePath();
    // The channel's scene picture: with isSet the path to write; without, the path only when the file
    // exists. The folder is made either way. nullopt when absent or refused.
    static std::optional<std::string> getScenePathDeviceSn(const std::string& deviceSn, const std::string& withChannelId,
                                                           bool withIsSet);
    // The frame at 0.1 s of the video file; nil when none can be made.
    static std::shared_ptr<UIImage> getRecordVideoThumImagePath(const std::string& path);
    // YES when less than 1 GiB is free where the documents folder lies, or when that cannot be read.
    static bool availableMemory();

    // ---- Time texts ----
    // Each reads "yyyy-MM-dd'T'HH:mm:ss.SSSZ" and writes in the device's time zone; "" for another text.

    static std::string getTZtimeBeforeTen(const std::string& time);      // 10 s earlier, "yyyy-MM-dd'T'HH:mm:ssXXX"
    static std::string getTZSimpletime(const std::string& time);         // 10 s earlier, "yyyyMMddHHmmss"
    static std::string getTZCurrentTime(const std::string& time);        // "yyyy-MM-dd HH:mm:ss"
    static std::string getTZSimpleCurrentTime(const std::string& time);  // "yyyyMMddHHmmss"

    // ---- Permissions ----
    // Each call's blocks: exactly one of them runs, once. Answers to a system prompt and the local-network
    // answer arrive on the main queue.

    // Authorised: success, on the main queue. Restricted or denied: fail, at once. Not determined: the
    // prompt, then success or fail on the main queue.
    static void getMicrophonePermisionSuccess(std::function<void()> success, std::function<void()> withFail);
    // Authorised: YES at once. Not determined: the prompt; its answer on the main queue (NO when the
    // request fails). Otherwise an alert offering the Settings page, and NO at once.
    static void CheckAddressBookAuthorization(std::function<void(bool granted)> block);
    // Browses for the cameras' service so that the system asks for local-network access. Below system
    // version 14: YES at once. Otherwise every block waiting gets NO (with an alert offering Settings)
    // when the browse is refused by policy, YES for any other reply, and YES when no reply came within
    // localNetworkWaitLimit seconds.
    static void requestLocalNetworkAuthorization(std::function<void(bool granted)> block);
    static constexpr double localNetworkWaitLimit = 30;

    // ---- Share sheets ----

    // Posts "searchText", then a share sheet over the image, else over the file; not presented. nil when
    // there is neither.
    static std::shared_ptr<UIActivityViewController> shareMethodPath(const std::string& path,
                                                                     const std::shared_ptr<UIImage>& withImage);
    // Presents a share sheet over the item on the controller, animated; NO without a controller.
    static bool shareURL(const std::any& item, const std::shared_ptr<UIViewController>& withViewController);

    // ---- Error texts ----

    // The text of "connect_code_<code>", else of "connect_code_1001".
    static std::string getConnectDetailCode(const PlistValue& code);
    // The text of "servece_code_<code>", else of "connect_code_1002".
    static std::string getServeceDetailCode(const PlistValue& code);

    // ---- Talk and phone facts ----

    // Hands the player SDK {"agc_value", "mobile_version", "mobile_type"}: the gain is the given multiple
    // when forced, else the user default "agcMultiple" while "agcSwitch" is on, else 1.
    static void talkSetAgcU3CE(bool force, float withAGCMutiple);
    // The phone model's generation: 14 for "iPhone14,2", 12 for any other kind of device, 0 when the
    // machine identifier cannot be read.
    static float getDeviceVersion();
    // The major system version ("17" of "17.2.1").
    static std::string phoneVersion();

    // ---- Album pages ----

    static std::shared_ptr<SAFileImagePreviewViewController> checkPicture(const std::shared_ptr<UIImage>& image,
                                                                          const std::string& localPath);
    static std::shared_ptr<SAFileVideoPlayerViewController> checkVideoPlayerLocalPath(const std::string& localPath,
                                                                                      NSInteger withSelectChannel);

    // Whether the text may stand as one component of a media path (see the top).
    static bool isSafePathComponent(const std::string& component);
};
