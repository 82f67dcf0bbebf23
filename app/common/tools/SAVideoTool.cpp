/*
 * Gathers helpers that pages share: finding the visible page, naming media files, rewriting
 * service times, asking for permissions, building share sheets and album pages, and choosing error
 * texts. Media paths start at mediaRoot, which gives each user a folder under Documents, and an
 * empty root or a refused name part makes the path methods return an empty result. The local
 * network request keeps state between calls: a list of waiting blocks and one timer, both used on
 * the main thread only. The browse itself runs on a background queue and brings its result back to
 * that thread.
 */
#include "common/tools/SAVideoTool.h"

#include <poll.h>

#include <cstdio>
#include <vector>

#include "AVFoundation/AVAssetImageGenerator.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "Contacts/CNContactStore.h"
#include "DNSServiceDiscovery/dns_sd.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVFunctionCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/SAPathComponent.h"
#include "media/SAFileImagePreviewViewController.h"
#include "media/SAFileVideoPlayerViewController.h"
#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"
#include "shell/SANavigationController.h"

namespace {

// These names are part of paths already on the phone; under a changed name, earlier recordings,
// captures and scene pictures would no longer be found.
const char* const kVideoFolder = "SASS_Video";
const char* const kCaptureFolder = "SASS_Capture";
const char* const kSceneFolder = "SASS_Scene";
const char* const kServiceTimePattern = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

// <Documents>/<user>/, or "" when the user id is refused.
std::string mediaRoot() {
    // The id becomes a folder name, so it is checked before it is joined to the path. Callers must
    // test for the empty result, or they would build a path from the file system's root.
    std::string user = SAVideoTool::mediaUserName();
    if (!SAVideoTool::isSafePathComponent(user)) return "";
    return lvPathDocument() + "/" + user + "/";
}

void createFolder(const std::string& folder) {
    bool isFolder = false;
    auto manager = NSFileManager::defaultManager();
    // A plain file at this path does not count as the folder. The flag in the create call also
    // makes missing parent folders, such as the user's own on first use.
    if (manager->fileExistsAtPath(folder, &isFolder) && isFolder) return;
    manager->createDirectoryAtPath(folder, true);  // a failure shows when the writer fails
}

std::string videoToolTodayText(const std::string& pattern) {
    return QZCDateFormatter::sharedInstance()->formatterWithString(pattern)->stringFromDate(NSDate::date());
}

// Today's recording folder, made when missing; "" when the user id is refused.
std::string todayVideoFolder() {
    std::string root = mediaRoot();
    if (root.empty()) return "";
    // For 1 May 2024 this ends in "SASS_Video/20240501/". The closing slash matters, since a file
    // name is joined straight on.
    std::string folder = root + kVideoFolder + "/" + videoToolTodayText("yyyyMMdd") + "/";
    createFolder(folder);
    return folder;
}

// "<sn>_<start>_<end>_<channel>", or "" when a part is refused.
std::string downloadName(const std::string& start, const std::string& end, const std::string& sn,
                         const std::string& channel) {
    // Each part goes into one file name, so a single refused part refuses the whole name. Accepted
    // parts "A1", "1000", "2000" and "0" give "A1_1000_2000_0".
    for (const auto* part : {&start, &end, &sn, &channel})
        if (!SAVideoTool::isSafePathComponent(*part)) return "";
    return sn + "_" + start + "_" + end + "_" + channel;
}

// Parses with the service pattern, moves the date by shift seconds and writes it with the other
// pattern. With a shift of -10, 08:00:05 becomes 07:59:55. The result is in the output formatter's
// zone, and a text that does not parse gives "".
std::string reformatServiceTime(const std::string& time, double shift, const std::string& outPattern) {
    auto date = QZCDateFormatter::sharedInstance()->formatterWithString(kServiceTimePattern)->dateFromString(time);
    if (!date) return "";
    // The output pattern has its own cached formatter: turning the service pattern's one into it made both
    // compile again on every call (ten times a second while a clip plays).
    return QZCDateFormatter::sharedInstance()->formatterWithString(outPattern)->stringFromDate(
        date->dateByAddingTimeInterval(shift));
}

// A null code still makes a key, "connect_code_(null)", which then takes the fallback for unknown
// codes.
std::string codeText(const PlistValue& code) { return code.isNull() ? "(null)" : code.stringValue(); }

void openSettings() { lvOpenURL(UIApplicationOpenSettingsURLString); }

// ---- Local network ----

// The blocks waiting for a browse's answer and the bound on the wait; main thread.
std::vector<std::function<void(bool)>>& waitingLocalNetworkBlocks() {
    static std::vector<std::function<void(bool)>> blocks;
    return blocks;
}

std::shared_ptr<NSTimer>& localNetworkTimer() {
    static std::shared_ptr<NSTimer> timer;
    return timer;
}

// Reached from both the timer and the browse. Whichever comes first answers every waiting block
// and stops the timer; a later call that finds no blocks does nothing, so no block is answered
// twice.
void answerLocalNetwork(DNSServiceErrorType code) {
    if (auto& timer = localNetworkTimer()) {
        timer->invalidate();
        timer.reset();
    }
    // The list is emptied before any block runs, so a block that asks again joins a new list
    // instead of changing the one being walked.
    auto blocks = std::move(waitingLocalNetworkBlocks());
    waitingLocalNetworkBlocks().clear();
    if (blocks.empty()) return;
    // Only the explicit policy refusal counts as denied. A timeout or another error counts as
    // granted, since a network with no matching device stays silent too.
    bool granted = code != kDNSServiceErr_PolicyDenied;
    for (auto& block : blocks)
        if (block) block(granted);
    // One alert for the whole group, however many blocks were waiting.
    if (!granted) {
        SAAlertView::showWithTitle(NSLocalizedString("The_local_network_cannot_be_accessed_please_add_permission", ""),
                                   "", {NSLocalizedString("tvm_go_set", "")}, [](NSInteger) { openSettings(); });
    }
}

// Starts as a timeout, so a pass that delivers no reply is not taken for an answer.
struct BrowseReply {
    DNSServiceErrorType code = kDNSServiceErr_Timeout;
};

// The context points to the reply on browseOnce's stack. That holds because the callback runs
// inside DNSServiceProcessResult, while browseOnce is still active.
void browseReplied(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode, const char*, const char*,
                   const char*, void* context) {
    static_cast<BrowseReply*>(context)->code = errorCode;
}

// On a background queue: one browse, its first reply within the bound, the browse released.
DNSServiceErrorType browseOnce() {
    BrowseReply reply;
    DNSServiceRef browse = nullptr;
    DNSServiceErrorType code = DNSServiceBrowse(&browse, 0, kDNSServiceInterfaceIndexAny, "_IPC-T._tcp", nullptr,
                                                browseReplied, &reply);
    // A browse that could not start has no reference to wait on or to release.
    if (code != kDNSServiceErr_NoError) return code;
    // DNSServiceProcessResult blocks until data arrives, so the socket is polled first to put a
    // bound on the wait.
    pollfd wait{DNSServiceRefSockFD(browse), POLLIN, 0};
    int ready = 0;
    // A signal can interrupt the poll with no result; only that case is tried again. The limit is
    // in seconds and poll takes milliseconds, hence the 1000.
    do {
        ready = poll(&wait, 1, static_cast<int>(SAVideoTool::localNetworkWaitLimit * 1000));
    } while (ready < 0 && errno == EINTR);
    code = kDNSServiceErr_Timeout;
    // The reply's code counts only when the socket was readable and the pass succeeded; otherwise
    // the timeout set above stands. A refusal of the permission can arrive here as the callback's
    // error code.
    if (ready > 0 && (wait.revents & POLLIN) && DNSServiceProcessResult(browse) == kDNSServiceErr_NoError)
        code = reply.code;
    // Ends the browse and closes its socket, so it must come after the last use of either.
    DNSServiceRefDeallocate(browse);
    return code;
}

}  // namespace

bool SAVideoTool::isSafePathComponent(const std::string& component) { return SAIsSafePathComponent(component); }

// ---- Pages ----

std::shared_ptr<UIViewController> SAVideoTool::getCurrentViewController() {
    auto application = UIApplication::sharedApplication();
    UIWindow::Ptr window = lvKeyWindow();
    // An alert or similar window can be the key window. The first window at normal level that has
    // content is taken instead; if there is none, the key window stays.
    if (window && window->windowLevel() != UIWindowLevelNormal) {
        for (const auto& candidate : application->windows()) {
            if (candidate->windowLevel() == UIWindowLevelNormal && !candidate->subviews().empty()) {
                window = candidate;
                break;
            }
        }
    }
    if (!window || window->subviews().empty()) return nullptr;

    // A controller's view has that controller as its next responder, so the bottom view of the
    // window leads to the page's controller. When another kind of responder is found, the window's
    // root controller is used.
    UIViewController::Ptr controller =
        std::dynamic_pointer_cast<UIViewController>(window->subviews().front()->nextResponder());
    if (!controller) controller = window->rootViewController();
    if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller))
        return navigation->visibleViewController();
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
        auto selected = tabs->selectedViewController();
        if (auto navigation = std::dynamic_pointer_cast<SANavigationController>(selected)) {
            auto visible = navigation->visibleViewController();
            // An alert over the tab's page is returned itself. For anything else shown over it,
            // the answer is the top page of the stack, not the presented one.
            if (std::dynamic_pointer_cast<UIAlertController>(visible)) return visible;
            return navigation->topViewController();
        }
        // A tab whose controller is not an SANavigationController is returned as it is, without
        // looking inside it.
        return selected;
    }
    return controller;
}

// Rounds the two top corners only. The mask is made from the bounds at the time of the call and
// does not follow later size changes, so call this after layout and again when the size changes.
void SAVideoTool::cutCircleView(const std::shared_ptr<UIView>& view, double withCornerNumber) {
    if (!view) return;
    CGRect bounds = view->bounds();
    auto path = UIBezierPath::bezierPathWithRoundedRect(bounds, UIRectCornerTopLeft | UIRectCornerTopRight,
                                                        CGSizeMake(withCornerNumber, withCornerNumber));
    auto mask = NSNew<CAShapeLayer>();
    mask->setFrame(bounds);
    mask->setPath(path->CGPath());
    view->layer()->setMask(mask);
}

// ---- Media paths ----

NSArray SAVideoTool::getSaveRecordPath() {
    // Returns the folder and a file name without extension, to which getChangedRecordPath adds
    // ".mp4". The name is the time down to four digits of the second's fraction, which keeps
    // recordings started close together apart. A refused user id gives an empty array, so check
    // the size before reading.
    std::string folder = todayVideoFolder();
    if (folder.empty()) return {};
    return NSArray{PlistValue(folder), PlistValue(videoToolTodayText("yyyyMMddHHmmssSSSS"))};
}

std::string SAVideoTool::getChangedRecordPath(const std::string& path) {
    // Leaves a path that already ends in ".mp4" alone, so it may be applied twice.
    return NSString::hasSuffix(path, ".mp4") ? path : path + ".mp4";
}

NSArray SAVideoTool::getSaveDownPathStartTime(const std::string& startTime, const std::string& withEndTime,
                                              const std::string& withDeviceSn, const std::string& withChannel) {
    std::string name = downloadName(startTime, withEndTime, withDeviceSn, withChannel);
    // Tested before the folder is asked for, so a refused name leaves no new folder behind.
    if (name.empty()) return {};
    std::string folder = todayVideoFolder();
    if (folder.empty()) return {};
    return NSArray{PlistValue(folder), PlistValue(name)};
}

NSArray SAVideoTool::judgeDownPathExistStartTime(const std::string& startTime, const std::string& withEndTime,
                                                 const std::string& withDeviceSn, const std::string& withChannel) {
    std::string name = downloadName(startTime, withEndTime, withDeviceSn, withChannel);
    std::string root = mediaRoot();
    // The first element tells whether the clip exists; the path follows only when it does. Read
    // the second element only after a true.
    if (name.empty() || root.empty()) return NSArray{PlistValue(false)};
    std::string videos = root + kVideoFolder + "/";
    auto manager = NSFileManager::defaultManager();
    // Looks in every day's folder, because the clip may have been downloaded on an earlier day
    // than today. Subpaths that are files simply give candidates that do not exist. The first
    // match wins.
    for (const auto& subpath : manager->subpathsAtPath(videos)) {
        std::string candidate = videos + subpath + "/" + name + ".mp4";
        if (manager->fileExistsAtPath(candidate)) return NSArray{PlistValue(true), PlistValue(candidate)};
    }
    return NSArray{PlistValue(false)};
}

std::string SAVideoTool::getCapturePath() {
    std::string root = mediaRoot();
    if (root.empty()) return "";
    // The Gregorian calendar is fixed here because the phone may be set to another one: in the
    // Buddhist calendar 2024 would be written 2567. With it, 1 May 2024 is always "20240501".
    auto calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setTimeZone(NSTimeZone::defaultTimeZone());
    NSDate now = NSDate::date();
    auto day = calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, now);
    char dayName[32];
    std::snprintf(dayName, sizeof dayName, "%04d%02d%02d", static_cast<int>(day.year()), static_cast<int>(day.month()),
                  static_cast<int>(day.day()));
    std::string folder = root + kCaptureFolder + "/" + dayName;
    createFolder(folder);
    char seconds[64];
    // Six decimals of the time in seconds make the name, such as "1714521600.250000.bmp", so two
    // captures within one second normally differ.
    std::snprintf(seconds, sizeof seconds, "%f", now.timeIntervalSince1970());
    std::string path = folder + "/" + seconds + ".bmp";
    auto manager = NSFileManager::defaultManager();
    // Clears a file already at this path, so the writer starts with a free name.
    if (manager->fileExistsAtPath(path)) manager->removeItemAtPath(path);
    return path;
}

std::optional<std::string> SAVideoTool::getScenePathDeviceSn(const std::string& deviceSn,
                                                             const std::string& withChannelId, bool withIsSet) {
    std::string root = mediaRoot();
    // Both parts end up in the file name and are checked like the user id. For "A1" and "0" the
    // file is "A1__0.bmp".
    if (root.empty() || !isSafePathComponent(deviceSn) || !isSafePathComponent(withChannelId)) return std::nullopt;
    std::string folder = root + kSceneFolder + "/";
    createFolder(folder);
    std::string path = folder + deviceSn + "__" + withChannelId + ".bmp";
    // A caller about to write passes true and gets the path in any case. A caller that reads gets
    // it only if the picture is there, so no value means there is no picture to show.
    if (withIsSet || NSFileManager::defaultManager()->fileExistsAtPath(path)) return path;
    return std::nullopt;
}

std::string SAVideoTool::mediaUserName() {
    // The signed-in user's id comes first, then the id kept in the defaults, then the fixed name
    // "usrId". The result is therefore never empty, and media can be saved with no user known. A
    // change of id changes the folder that all media paths use.
    if (auto model = SAUserInfo::userInfo()->userInfoModel(); model && !model->userId.empty()) return model->userId;
    PlistValue stored = NSUserDefaults::standardUserDefaults()->objectForKey("SA_USERID_KEY");
    std::string user = stored.isNull() ? std::string() : stored.stringValue();
    return user.empty() ? "usrId" : user;
}

std::shared_ptr<UIImage> SAVideoTool::getRecordVideoThumImagePath(const std::string& path) {
    if (path.empty()) return nullptr;
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(path));
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
    // The time is counted in the asset's own timescale: at 600 units a second, 0.1 seconds is 60
    // units. The picture is asked for slightly after the start, and null is returned when no frame
    // can be made.
    CMTime time = CMTimeMakeWithSeconds(0.1, asset->duration().timescale);
    CMTime actual;
    NSError error;
    CGImageRef frame = generator->copyCGImageAtTime(time, &actual, &error);
    return frame ? UIImage::imageWithCGImage(frame) : nullptr;
}

bool SAVideoTool::availableMemory() {
    NSDictionary attributes = NSFileManager::defaultManager()->attributesOfFileSystemForPath(lvPathDocument());
    auto found = attributes.find(NSFileSystemFreeSize);
    if (found == attributes.end()) return true;  // unreadable: too little to be safe
    // True means that space is short, not that it is available: 0.5 GiB free gives true and 1.5
    // GiB gives false.
    float freeGiB = static_cast<float>(found->second.doubleValue()) / 1024.0f / 1024.0f / 1024.0f;
    return freeGiB < 1;
}

// ---- Time texts ----

std::string SAVideoTool::getTZtimeBeforeTen(const std::string& time) {
    // The three methods below share reformatServiceTime with this one and differ only in shift and
    // pattern. This one and getTZSimpletime go back ten seconds; the two with "Current" in the
    // name keep the moment.
    return reformatServiceTime(time, -10, "yyyy-MM-dd'T'HH:mm:ssXXX");
}

std::string SAVideoTool::getTZSimpletime(const std::string& time) {
    return reformatServiceTime(time, -10, "yyyyMMddHHmmss");
}

std::string SAVideoTool::getTZCurrentTime(const std::string& time) {
    return reformatServiceTime(time, 0, "yyyy-MM-dd HH:mm:ss");
}

std::string SAVideoTool::getTZSimpleCurrentTime(const std::string& time) {
    return reformatServiceTime(time, 0, "yyyyMMddHHmmss");
}

// ---- Permissions ----

void SAVideoTool::getMicrophonePermisionSuccess(std::function<void()> success, std::function<void()> withFail) {
    auto run = [](const std::function<void()>& block) {
        if (block) block();
    };
    switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio)) {
    case AVAuthorizationStatusAuthorized:
        // Success comes later on the main queue even when access was granted long ago, so the
        // caller's next lines run first.
        dispatch_async(dispatch_get_main_queue(), [success, run] { run(success); });
        break;
    case AVAuthorizationStatusRestricted:
    case AVAuthorizationStatusDenied:
        // A known refusal answers at once, on the caller's thread and before this method returns.
        run(withFail);
        break;
    case AVAuthorizationStatusNotDetermined:
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, [success, withFail, run](bool granted) {
            // The system may answer on any queue, so the blocks are moved to the main one, where
            // they can touch the interface.
            dispatch_async(dispatch_get_main_queue(), [=] { run(granted ? success : withFail); });
        });
        break;
    }
}

void SAVideoTool::CheckAddressBookAuthorization(std::function<void(bool granted)> block) {
    auto answer = [block](bool granted) {
        if (block) block(granted);
    };
    switch (CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts)) {
    case CNAuthorizationStatusAuthorized:
        // With access already given, the block runs before this method returns; after a first
        // request it runs later on the main queue.
        answer(true);
        break;
    case CNAuthorizationStatusNotDetermined: {
        auto store = NSNew<CNContactStore>();
        // The store is kept until its answer comes.
        store->requestAccessForEntityType(CNEntityTypeContacts, [answer, store](bool granted, const NSError* error) {
            (void)store;
            bool allowed = granted && !error;  // a failed request is a refusal, not silence
            dispatch_async(dispatch_get_main_queue(), [answer, allowed] { answer(allowed); });
        });
        break;
    }
    default:
        // Covers the states where the system will not ask again, so the user is sent to the
        // settings. The block gets false right away and does not wait for the alert; index 1 is
        // the second button.
        SAAlertView::showWithTitle(NSLocalizedString("tvm_cannot_use_mail", ""), "",
                                   {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_go_set", "")},
                                   [](NSInteger index) {
                                       if (index == 1) openSettings();
                                   });
        answer(false);
        break;
    }
}

void SAVideoTool::requestLocalNetworkAuthorization(std::function<void(bool granted)> block) {
    // The local network permission exists from iOS 14 on; earlier systems have nothing to ask for
    // and answer at once.
    if (!NSProcessInfo::systemVersionAtLeast("14")) {
        if (block) block(true);
        return;
    }
    // Call this on the main thread: the list has no lock. Requests made while others wait share
    // the next answer.
    waitingLocalNetworkBlocks().push_back(std::move(block));
    // The timer starts over with each request, so the limit counts from the latest one. It answers
    // the blocks even if the browse brings no result in time.
    if (auto& timer = localNetworkTimer()) timer->invalidate();
    localNetworkTimer() = NSTimer::scheduledTimerWithTimeInterval(
        localNetworkWaitLimit, false, [](NSTimer&) { answerLocalNetwork(kDNSServiceErr_Timeout); });
    // The browse blocks its thread while it polls, so it must stay off the main queue. Its code
    // returns there, where the waiting list may be touched.
    dispatch_async(dispatch_get_global_queue(0, 0), [] {
        DNSServiceErrorType code = browseOnce();
        dispatch_async(dispatch_get_main_queue(), [code] { answerLocalNetwork(code); });
    });
}

// ---- Share sheets ----

std::shared_ptr<UIActivityViewController> SAVideoTool::shareMethodPath(const std::string& path,
                                                                       const std::shared_ptr<UIImage>& withImage) {
    // Posted on every call, also when there turns out to be nothing to share and null is returned.
    NSNotificationCenter::defaultCenter()->postNotificationName("searchText");
    std::any item;
    // An image wins over a path. With no image and an empty path there is no sheet, so the caller
    // must test for null before presenting.
    if (withImage) {
        item = withImage;
    } else if (auto url = path.empty() ? nullptr : NSURL::fileURLWithPath(path)) {
        item = url;
    } else {
        return nullptr;
    }
    auto activity = NSAlloc<UIActivityViewController>();
    activity->initWithActivityItems({item});
    std::vector<UIActivityType> excluded = {UIActivityTypeMessage, UIActivityTypeMail, UIActivityTypeOpenInIBooks};
    // This activity type exists only from iOS 11 on.
    if (NSProcessInfo::systemVersionAtLeast("11")) excluded.push_back(UIActivityTypeMarkupAsPDF);
    activity->setExcludedActivityTypes(excluded);
    activity->setCompletionWithItemsHandler([](const UIActivityType&, bool, const std::vector<std::any>&,
                                               const NSError*) {});
    return activity;
}

bool SAVideoTool::shareURL(const std::any& item, const std::shared_ptr<UIViewController>& withViewController) {
    // The only case that returns false. True means the sheet was put up, not that the user shared
    // anything.
    if (!withViewController) return false;
    auto activity = NSAlloc<UIActivityViewController>();
    activity->initWithActivityItems({item});
    activity->setCompletionWithItemsHandler([](const UIActivityType&, bool, const std::vector<std::any>&,
                                               const NSError*) {});
    withViewController->presentViewController(activity, true);
    return true;
}

// ---- Error texts ----

std::string SAVideoTool::getConnectDetailCode(const PlistValue& code) {
    std::string key = "connect_code_" + codeText(code);
    // A missing text comes back as its own key, so a result that still has the prefix means the
    // code is unknown. For a code 7 without a text, the key becomes "connect_code_1001".
    std::string text = NSLocalizedString(key, "");
    if (NSString::hasPrefix(text, "connect_code_") || NSString::hasPrefix(text, "servece_code_"))
        key = "connect_code_1001";
    return NSLocalizedString(key, "");
}

std::string SAVideoTool::getServeceDetailCode(const PlistValue& code) {
    std::string key = "servece_code_" + codeText(code);
    std::string text = NSLocalizedString(key, "");
    // Same test as above, but the fallback is the general text under a "connect_code_" key, not
    // one with this method's own prefix.
    if (NSString::hasPrefix(text, "servece_code_")) key = "connect_code_1002";
    return NSLocalizedString(key, "");
}

// ---- Talk and phone facts ----

void SAVideoTool::talkSetAgcU3CE(bool force, float withAGCMutiple) {
    float multiple = withAGCMutiple;
    // With force the given multiple is sent as it is. Without it the argument is ignored: the
    // stored multiple is used when "agcSwitch" is on, and 1 when it is off or was never written.
    if (!force) {
        auto defaults = NSUserDefaults::standardUserDefaults();
        multiple = defaults->boolForKey("agcSwitch") ? defaults->objectForKey("agcMultiple").floatValue() : 1.0f;
    }
    NSDictionary info{
        {"agc_value", PlistValue(multiple)},
        {"mobile_version", PlistValue(PlistValue(phoneVersion()).floatValue())},
        {"mobile_type", PlistValue(getDeviceVersion())},
    };
    QZSPlayerSDK::shareInstanceSDK()->playerDeviceTalkDeviceInfo(info);
}

float SAVideoTool::getDeviceVersion() {
    std::string machine = NSProcessInfo::processInfo()->machineIdentifier();
    if (machine.empty()) return 0;
    // "iPhone14,2" is cut at the comma to "iPhone14", then loses its prefix and gives 14. A name
    // without "iPhone", such as an iPad's, counts as 12, and an empty one has already returned 0.
    std::string generation = machine.substr(0, machine.find(','));
    if (NSString::containsString(machine, "iPhone"))
        generation = NSString::stringByReplacingOccurrencesOfString(generation, "iPhone", "");
    else
        generation = "12";
    return PlistValue(generation).floatValue();
}

std::string SAVideoTool::phoneVersion() {
    auto parts = NSString::componentsSeparatedByString(UIDevice::currentDevice()->systemVersion(), ".");
    // Keeps the major version only, "17" from "17.4.1". The fallback keeps the result a number
    // that talkSetAgcU3CE can convert.
    if (parts.empty() || parts.front().empty()) return "15";
    return parts.front();
}

// ---- Album pages ----

std::shared_ptr<SAFileImagePreviewViewController> SAVideoTool::checkPicture(const std::shared_ptr<UIImage>& image,
                                                                            const std::string& localPath) {
    // The pager works on sections of media, so the single picture is wrapped in one section with
    // one entry, and row 0 of section 0 is the only valid index. The caller presents the page.
    auto model = NSNew<SAFileMediaModel>();
    model->setImage(image);
    model->setLocalPath(localPath);
    auto day = NSNew<SAFileMediaSectionModel>();
    day->data().push_back(model);
    auto pager = NSNew<SAFileImagePreviewViewController>();
    pager->setDataSource({day});
    pager->setCurrentIndex(NSIndexPath::indexPathForRow(0, 0));
    return pager;
}

std::shared_ptr<SAFileVideoPlayerViewController> SAVideoTool::checkVideoPlayerLocalPath(const std::string& localPath,
                                                                                        NSInteger withSelectChannel) {
    // Only the path and the channel are set here; the caller gets the player page back and
    // presents it.
    auto model = NSNew<SAFileMediaModel>();
    model->setLocalPath(localPath);
    auto player = NSNew<SAFileVideoPlayerViewController>();
    player->setFileMediaModel(model);
    player->setSelectChannel(withSelectChannel);
    return player;
}
