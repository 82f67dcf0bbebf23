/*
 * Carries the application through launch, foreground and background changes, opened links,
 * rotation and push. Launch starts the SDKs, picks the window's first page and requests settings,
 * whose replies go to the user defaults; the ad switch kept there steers the root choice. A tapped
 * notification passes from didReceiveNotificationResponse, which clears what covers the window, to
 * routeTappedNotification, which decides whether it may open anything, and on to openPushPage,
 * which picks the page. The time of the last launch or return, _comeAppDate, decides whether a tap
 * may reset the page stack.
 */
#include "shell/AppDelegate.h"

#include <cmath>
#include <set>
#include <string>

#include "AudioToolbox/AudioServices.h"
#include "Bugly/Bugly.h"
#include "Foundation/NSClassHierarchy.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "TencentOpenAPI/TencentOAuth.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "UMCommon/UMConfigure.h"
#include "UserNotifications/UNRemotePushService.h"
#include "WechatOpenSDK/WXApi.h"
#include "YZBaseSDK/YZBaseSDK.h"
#include "account/SALoginHelper.h"
#include "cloud/SACloudViewController.h"
#include "common/tools/SALanguageTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "home/SAHomeDeviceSetVC.h"
#include "home/SAHomeViewContrller.h"
#include "live/SAAllConnectViewController.h"
#include "live/SARTVideoPreviewViewController.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messagecenter/SAMessagePushModel.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "messages/list/SAMessageWarnListController.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/SANetRealReachTool.h"
#include "network/SANoCerRequest.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAMyShareViewController.h"
#include "shell/DevicePreviewController.h"
#include "shell/PaymentSDK+GYAdd.h"
#include "shell/SAAppleLoginManager.h"
#include "shell/SAPushUploadMarker.h"
#include "shell/SAQQApiManager.h"
#include "shell/SATabBarController.h"
#include "shell/SAThridSdkConfig.h"
#include "shell/UIWindow+Extension.h"
#include "shell/WXApiManager.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

// The player's windows are numbered from 1, so disconnectAllWindows runs from 1 to 16 inclusive.
constexpr int kVideoWindows = 16;

// The page groups of the window mask, by class name (some pages come with later subsystems): a page
// belongs to a group when it is an instance of one of the classes or of a subclass.
const std::set<std::string>& liveAndDrawingPages() {
    static const std::set<std::string> names = {"SARTVideoPreviewViewController", "SADrawAreaGroupViewC",
                                                "SADrawRectangleViewC"};
    return names;
}

const std::set<std::string>& playbackAndVideoPages() {
    static const std::set<std::string> names = {
        "SAVideoPlayBackViewController",   "SAFileVideoPlayerViewController", "SAMessageVideoViewController",
        "QZCSecondAlarmVideoViewController", "SAFirstPlayBackController",     "SAAPFirstPlayBackController",
        "SAVideoPlayBackControllerForTwo", "SAApPlayBackController",          "SAApVideoPreviewController",
        "SAContractorVideoPreviewController"};
    return names;
}

const std::set<std::string>& portraitListPages() {
    static const std::set<std::string> names = {"SAMessagePersonalViewController", "SAMessageWarnListController",
                                                "SALoginViewController", "SAMyShareViewController"};
    return names;
}

bool isInGroup(const UIViewController& page, const std::set<std::string>& group) {
    // Each name is asked in turn, since looking up the page's own class name in the set would miss
    // subclasses.
    for (const auto& name : group)
        if (NSObjectIsKindOfClassNamed(page, name)) return true;
    return false;
}

void synchronize() { NSUserDefaults::standardUserDefaults()->synchronize(); }

void disconnectAllWindows() {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (int ch = 1; ch <= kVideoWindows; ++ch) sdk->disconnect(ch);
}

// A text of the dictionary, or the empty text when absent or not a text or number.
std::string delegateTextOf(const PlistValue& data, const std::string& key) {
    const PlistValue& value = data[key];
    // Numbers are accepted too, so an identifier sent as a number still compares equal to the same
    // one sent as text.
    return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

// A pushed share's details are JSON text from outside: only one the JSON reader reads as an object opens the
// detail page.
bool readableShare(const PlistValue& detail) {
    return detail.isString() && NSJSONSerialization::JSONObjectWithData(detail.stringValue()).isDictionary();
}

// Runs the block exactly once, however many paths reach it.
std::function<void()> once(std::function<void()> block) {
    // Copies of a std::function copy its captures, so the block sits behind a shared pointer: all
    // copies of the wrapper see the same spent state. There is no lock, so copies must not run at
    // the same moment on two threads.
    auto held = std::make_shared<std::function<void()>>(std::move(block));
    return [held] {
        // Empty after the first run, and also when the caller handed in no block at all, so nobody
        // has to test for null.
        if (!*held) return;
        // The block is moved out and the holder emptied before it runs, so a call made from inside
        // the block finds nothing left to run.
        auto run = std::move(*held);
        *held = nullptr;
        run();
    };
}

// Whether the account's device list holds the device and, when one is named, its channel. A failure or
// an unreadable reply counts as no.
void checkAccountDevice(const std::string& serial, const std::optional<long long>& channel,
                        std::function<void(bool)> answer) {
    // The success and the failure callback both need the answer, so they share one copy of it.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(answer));
    SAHomeModuleRequest::getDeviceListWithParame(
        NSDictionary{},
        [serial, channel, shared](const auto&, const PlistValue& reply) {
            bool found = false;
            // Any other code, or a reply without a list, leaves found false, and the answer is
            // still given.
            if (reply["code"].integerValue() == 1000 && reply["data"]["deviceList"].isArray()) {
                for (const auto& device : reply["data"]["deviceList"].arrayValue()) {
                    if (delegateTextOf(device, "deviceSn") != serial) continue;
                    // With no channel named, the serial alone is enough and the search can stop.
                    if (!channel) {
                        found = true;
                        break;
                    }
                    // Ids are compared as numbers, so "3" matches 3, and an entry without an id is
                    // skipped. A match is or-ed in, so later entries cannot undo it.
                    if (device["channelList"].isArray())
                        for (const auto& item : device["channelList"].arrayValue())
                            if (item["channelId"].isNumber() || item["channelId"].isString())
                                found = found || item["channelId"].longLongValue() == *channel;
                }
            }
            (*shared)(found);
        },
        [shared](const auto&, const NSError&) { (*shared)(false); });
}

// The cloud-storage web application's link opens its page on the shown tab's stack (signed in only); a page
// already on top loads the application again rather than stacking a second one.
bool openCloudPage(const std::shared_ptr<UIWindow>& window) {
    auto tabs = std::dynamic_pointer_cast<SATabBarController>(window ? window->rootViewController() : nullptr);
    // Any step that does not fit, such as no window, a root that is not the tab bar or a tab
    // without a navigation stack, ends in null and the link is reported as not handled.
    auto navigation = tabs ? std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController()) : nullptr;
    if (!navigation) return false;
    if (auto shown = std::dynamic_pointer_cast<SACloudViewController>(navigation->topViewController())) {
        shown->loadData();
        return true;
    }
    navigation->pushViewController(NSNew<SACloudViewController>(), true);
    return true;
}

}  // namespace

AppDelegate::Ptr AppDelegate::shared() {
    // Gives null when the application's delegate is of another class, so callers should check the
    // result.
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
}

// ---- Launch ----

bool AppDelegate::didFinishLaunchingWithOptions(UIApplication& application, const NSDictionary&) {
    auto keep = self<AppDelegate>();
    SAPushToken::moveFromUserDefaults();
    // The classic status bar is 20 points high and gives false; the taller one of phones with a
    // screen cutout, 44 points for example, gives true.
    _isIphoneXType = application.statusBarFrame().size.height > 20;
    getPhoneLanguage();
    initThirdSDk();
    UIDevice::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    // A page left in landscape at the last quit does not leave the next start turned.
    NSUserDefaults::standardUserDefaults()->setBool(false, "GYLand");
    synchronize();
    SANetRealReachTool::shareNetTool()->startReachabilityMonitoring();
    // Started by a timer, so launch goes on without waiting for the delay to pass.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kNetworkMonitorDelay * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [] { SARequestManager::sharedManager()->startNetWorkMonitor(); });
    _window = UIWindow::windowWithScreenBounds();
    if (auto device = DevicePreviewController::deviceFromEnvironment()) {
        // The preview run shows one simulated channel instead of the application's roots.
        auto preview = NSAlloc<DevicePreviewController>();
        preview->setDevice(*device);
        preview->init();
        _window->setRootViewController(preview);
    } else {
        // This reads what the defaults hold now, normally the switch an earlier launch stored,
        // since getADlist has only just sent its request. A switch never stored counts as on, so a
        // first launch takes the ad route; a stored 0 takes the plain one.
        const PlistValue& adSwitch = NSUserDefaults::standardUserDefaults()->objectForKey("SA_OPENAD_SWITCH");
        if (adSwitch.isNull() || adSwitch.integerValue() != 0) {
            UIWindowExtension::switchADRootViewController(_window);
        } else {
            // The main thread keeps running meanwhile: the pause is a timer. The session is loaded now, as the
            // root choice would have by the end of a blocking pause: the steps below send requests with it
            // (the push token's upload), and without it they would renew with no refresh token and sign out.
            UIWindowExtension::loadStoredSessionIfNeeded();
            // The timer holds the window weakly, so it does not keep it alive; if the window is
            // gone by then, neither the root nor the ad is set up.
            std::weak_ptr<UIWindow> weakWindow = _window;
            dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kPlainLaunchDelay * NSEC_PER_SEC)),
                           dispatch_get_main_queue(), [weakWindow] {
                               auto window = weakWindow.lock();
                               if (!window) return;
                               UIWindowExtension::switchRootViewController(window);
                               UIWindowExtension::initializeAd(window);
                           });
        }
    }
    _window->setBackgroundColor(UIColor::whiteColor());
    // On the plain route this shows the window before the timer above has chosen its root, so the
    // white background set just before is what the user sees meanwhile.
    _window->makeKeyAndVisible();
    initSAASSdk();
    firstSetOrientation();
    SAAppleLoginManager::checkUserId();
    resignNotificationWithApplication(application);
    getAgreementUrl();
    // The style override exists from iOS 13 on, hence the check. Light is forced so that dark mode
    // does not change the system colours under the pages.
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({13, 0, 0}))
        _window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleLight);
    // Starts the time window in which a tapped notification may reset the page stack;
    // applicationWillEnterForeground starts it anew.
    _comeAppDate = NSDate::date();
    return true;
}

// Runs before _window is created, so nothing started here may rely on the window.
void AppDelegate::initThirdSDk() {
    getADlist();
    UMConfigure::initWithAppkey(SAThridSdkConfig::analyticsKey(), "App Store");
    WXApi::registerApp(SAThridSdkConfig::wxAppId(), SAThridSdkConfig::UNIVERSAL_LINK());
    SAQQApiManager::shareInstance()->initQQApiManger();
    initShopSDK();
    getWeb();
    Bugly::startWithAppId(SAThridSdkConfig::crashReportKey());
}

void AppDelegate::getADlist() {
    const PlistValue& userId = NSUserDefaults::standardUserDefaults()->objectForKey("SA_USERID_KEY");
    NSDictionary params{{"appType", "IOS"}};
    // Without a stored id the parameter is left out altogether rather than sent as null.
    if (!userId.isNull()) params["userId"] = userId;
    SAShareRequest::getAdListUrlWithParame(
        params,
        [](const auto&, const PlistValue& reply) {
            auto envelope = mj_objectWithKeyValues<SABaseModel>(reply);
            // A failed or malformed reply returns before anything is written, so the switches of
            // an earlier launch stay in force.
            if (!envelope || envelope->code() != 1000 || !envelope->data().isDictionary()) return;
            const PlistValue& data = envelope->data();
            // Every launch fetches these again: the held-back save keeps them, the main thread waits for no disk.
            NSUserDefaults::HeldBackSynchronize heldBack;
            auto defaults = NSUserDefaults::standardUserDefaults();
            // A switch missing from a good reply is stored as 0, which is not the same as never
            // stored: for "SA_OPENAD_SWITCH" a missing entry counts as on at launch, while this 0
            // sends the next launch down the plain route.
            defaults->setObject(data.contains("videoAdSwitch") ? data["videoAdSwitch"] : PlistValue(0),
                                "SA_VIDEOAD_SWITCH");
            defaults->synchronize();
            defaults->setObject(data.contains("openAdSwitch") ? data["openAdSwitch"] : PlistValue(0),
                                "SA_OPENAD_SWITCH");
            defaults->synchronize();
            if (!data.contains("adInfo") || !data["adInfo"].isString()) return;
            // "adInfo" is JSON text inside the JSON reply, so it has to be parsed a second time.
            // The two switches are already stored by now and survive if this text cannot be read.
            PlistValue info = ToolBox::instance()->dictionaryWithJsonString(data["adInfo"].stringValue());
            if (!info.isDictionary()) return;
            // Unlike the switches, these two entries are written only when present; a missing one
            // leaves the earlier value in place.
            if (info.contains("screenOnAd")) {
                defaults->setObject(info["screenOnAd"], "adShowLevelNimbrava");
                defaults->synchronize();
            }
            if (info.contains("bottomBannerAd")) {
                defaults->setObject(info["bottomBannerAd"], "bottomBannerAd");
                defaults->synchronize();
            }
        },
        nullptr);
}

void AppDelegate::getWeb() {
    const std::string& base = SAAppSettings::shared().webBaseURL;
    // Without a configured web host there is nothing to ask, and the links stored earlier stay as
    // they are.
    if (base.empty()) return;
    SANoCerRequest::sharedManager()->GET(
        base + "/publicService/otherManage/getwzList.do", NSDictionary{{"version", "new"}},
        [](const auto&, const PlistValue& reply) {
            const PlistValue& items = reply["root"]["data"];
            // A reply without a list writes nothing. Inside a list, an unusable item is skipped by
            // itself and the others are still stored.
            if (!items.isArray()) return;
            NSUserDefaults::HeldBackSynchronize heldBack;  // fetched again at every launch, as the ad switches
            auto defaults = NSUserDefaults::standardUserDefaults();
            for (const auto& item : items.arrayValue()) {
                if (!item.isDictionary()) continue;
                const PlistValue& kind = item["webKind"];
                const PlistValue& link = item["wz"];
                // The kind names a key of the user defaults: only a plain text names one.
                if (kind.isNull() || link.isNull() || !kind.isString() || kind.stringValue().empty()) continue;
                defaults->setObject(link, kind.stringValue());
            }
            defaults->synchronize();
        },
        nullptr);
}

void AppDelegate::getAgreementUrl() {
    SAShareRequest::getAgreementUrlWithParame(
        NSDictionary{},
        [](const auto&, const PlistValue& reply) {
            if (reply["code"].integerValue() != 1000) return;
            const PlistValue& data = reply["data"];
            NSUserDefaults::HeldBackSynchronize heldBack;  // fetched again at every launch, as the ad switches
            auto defaults = NSUserDefaults::standardUserDefaults();
            // All four keys are rewritten on each good reply. One that is absent or of another
            // type is stored as an empty text, so an old link or version does not linger beside
            // new ones.
            for (const char* key : {"agreementLink", "privacyLink", "agreementVersion", "privacyVersion"}) {
                const PlistValue& value = data[key];
                defaults->setObject(value.isString() || value.isNumber() ? value.stringValue() : std::string(), key);
            }
            defaults->synchronize();
        },
        nullptr);
}

void AppDelegate::initShopSDK() {
    auto config = NSAlloc<YZConfig>();
    config->initWithClientId(SAThridSdkConfig::shopUserAgent());
    const PlistValue& types = NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleURLTypes");
    // Takes the first scheme of the first URL type in Info.plist, so the order of the entries
    // there matters: putting another type first would hand the shop SDK a different scheme.
    config->setScheme(types[0]["CFBundleURLSchemes"][0].isString() ? types[0]["CFBundleURLSchemes"][0].stringValue()
                                                                   : std::string());
    YZSDK::shared()->initializeSDKWithConfig(config);
    const std::string& base = SAAppSettings::shared().webBaseURL;
    // Only the token request needs the web host; the SDK itself has been initialised by this point
    // either way.
    if (base.empty()) return;
    // The secret goes to the web host only, in the query of this one request; it is never logged.
    SANoCerRequest::sharedManager()->GET(
        base + "/youzan/initToken",
        NSDictionary{{"client_id", SAThridSdkConfig::shopAppID()}, {"client_secret", SAThridSdkConfig::shopAppSecret()}},
        nullptr, nullptr);
}

void AppDelegate::initSAASSdk() {
    const auto& settings = SAAppSettings::shared();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Host and port count only as a pair. If either is missing, the SDK is left with the endpoint
    // it already has.
    if (!settings.deviceStreamHost.empty() && settings.deviceStreamPort > 0)
        sdk->setDeviceEndpoint(settings.deviceStreamHost, settings.deviceStreamPort);
    if (!settings.relayURL.empty()) sdk->setRelayURL(settings.relayURL);
    // Cloud recordings play from the addresses the device service mints on its own host.
    if (settings.deviceBaseURL.rfind("https://", 0) == 0) {
        // Drops the 8 characters of the scheme and cuts at the first slash: a rest of
        // "host:8443/api" gives "host:8443", port included. With no slash, find returns npos and
        // substr keeps the whole rest.
        const std::string rest = settings.deviceBaseURL.substr(8);
        const std::string host = rest.substr(0, rest.find('/'));
        if (!host.empty()) sdk->setCloudRecordHost(host);
    }
    std::string documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    std::string logPath = documents + "/ProjectLOG";
    // The folder is created first because initPlayerSDK is handed its path for the logs. The true
    // asks for missing parent folders as well.
    NSFileManager::defaultManager()->createDirectoryAtPath(logPath, true);
    sdk->initPlayerSDK(1, logPath);
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Asked for after initPlayerSDK and written over the stored value at every launch, so the
    // defaults do not keep an address from an earlier run.
    defaults->setObject(sdk->QZSPlayerGetUrl().value_or(""), "secondSeverceUrl");
    defaults->synchronize();
    sdk->playerSetAkskHost(settings.playerAuthHost, 7999, settings.playerAccessKey, settings.playerSecretKey);
    sdk->playerAecSetStatus(SAUserDefaultsTools::isEchoSuppressio());
}

void AppDelegate::getPhoneLanguage() { SALanguageTools::getPhoneLanguage(); }

// From iOS 16 on, rotation is requested from the window scene; earlier systems take it through the
// device's orientation. Both ways ask for portrait, and a refused scene request is ignored.
void AppDelegate::firstSetOrientation() {
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({16, 0, 0})) {
        auto scenes = UIWindowScene::connectedScenes();
        // Without a connected scene there is nobody to ask, and the orientation stays as it is.
        if (scenes.empty() || !scenes.front()) return;
        auto preferences = NSAlloc<UIWindowSceneGeometryPreferencesIOS>();
        preferences->initWithInterfaceOrientations(UIInterfaceOrientationMaskPortrait);
        scenes.front()->requestGeometryUpdateWithPreferences(preferences, [](const NSError&) {});
        return;
    }
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
}

void AppDelegate::onGetPermissionState(int code) {
    // Only the first code 0 is announced. Any other code leaves the flag down, so a later 0 can
    // still get through.
    if (_badiSdkCuccess || code != 0) return;
    // Raised before the post, so an observer that leads back into this method cannot cause a
    // second notification.
    _badiSdkCuccess = true;
    NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationBaiDuSdkSuccess");
}

// ---- Foreground and background ----

void AppDelegate::applicationWillEnterForeground(UIApplication& application) {
    // Coming back counts as a fresh start: a tap on a notification that brings the application
    // forward falls inside the same time window as one that launched it.
    _comeAppDate = NSDate::date();
    SARequestManager::sharedManager()->destory();
    // Queued rather than called, so the monitor starts again only after this method has finished
    // and the player SDK below has been reset.
    dispatch_async(dispatch_get_main_queue(), [] { SARequestManager::sharedManager()->startNetWorkMonitor(); });
    application.setApplicationIconBadgeNumber(0);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->deviceDiscoveryReset();
    sdk->resetPlayerForEnterForgroud();
    SAPreConnect::playerPreconnectionInit();
    // Posted last, so observers that start playing again find the player reset and the
    // preconnection set up.
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
}

void AppDelegate::applicationDidEnterBackground(UIApplication&) {
    _backgroundDate = NSDate::date();
    // The windows are disconnected before the pages hear of the change, and the preconnection is
    // taken down after both. Foreground runs the other way round: the preconnection is set up
    // first and the pages are told last.
    disconnectAllWindows();
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround");
    SAPreConnect::playerPreconnectionDeinit();
}

void AppDelegate::applicationDidBecomeActive(UIApplication&) {
    NSNotificationCenter::defaultCenter()->postNotificationName("applicationDidBecomeActive");
}

void AppDelegate::applicationWillTerminate(UIApplication&) {
    UNRemotePushService::stop();
    // With a token still stored the user id has to survive for the next launch; it is removed only
    // when nobody is signed in.
    if (SAUserInfo::exitsToken()) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey("usrId");
    defaults->synchronize();
}

// ---- URLs ----

bool AppDelegate::routeOpenURL(const std::shared_ptr<NSURL>& url) {
    // The three URL entry points of the delegate all end here, so a new scheme needs adding only
    // once.
    if (!url) return false;
    // The order decides who gets a link: host "oauth" goes to WeChat, then Tencent is asked
    // whether the link is its own, and everything else reaches the payment SDK. That last step
    // reports true for whatever arrives, so a new handler has to come before it.
    if (url->host() == "oauth") return WXApi::handleOpenURL(url, WXApiManager::sharedManager());
    if (TencentOAuth::CanHandleOpenURL(url)) return TencentOAuth::HandleOpenURL(url);
    PaymentSDKGYAdd::gyAdd_handleOpenURL(url);
    return true;
}

bool AppDelegate::openURL(UIApplication&, const std::shared_ptr<NSURL>& url, const NSDictionary&) {
    return routeOpenURL(url);
}

bool AppDelegate::handleOpenURL(UIApplication&, const std::shared_ptr<NSURL>& url) { return routeOpenURL(url); }

bool AppDelegate::openURL(UIApplication&, const std::shared_ptr<NSURL>& url, const std::string&, const PlistValue&) {
    return routeOpenURL(url);
}

bool AppDelegate::continueUserActivity(UIApplication&, const std::shared_ptr<NSUserActivity>& activity,
                                       std::function<void(const std::vector<std::shared_ptr<NSObject>>&)>) {
    if (!activity || !activity->webpageURL()) return false;
    const auto& link = activity->webpageURL();
    // Trying a link and recognising it are one call for WeChat, so a false result lets the next
    // handler look. Tencent has a separate test, and once that passes, its own result is final. A
    // link nobody claims returns false.
    if (WXApi::handleOpenUniversalLink(link, WXApiManager::sharedManager())) return true;
    if (TencentOAuth::CanHandleUniversalLink(link)) return TencentOAuth::HandleUniversalLink(link);
    if (SACloudViewController::isCloudPageLink(link)) return openCloudPage(_window);
    return false;
}

// ---- Orientation ----

UIInterfaceOrientationMask AppDelegate::supportedInterfaceOrientationsForWindow(UIApplication&,
                                                                               const std::shared_ptr<UIWindow>&) {
    constexpr UIInterfaceOrientationMask portrait = UIInterfaceOrientationMaskPortrait;
    constexpr UIInterfaceOrientationMask left = UIInterfaceOrientationMaskLandscapeLeft;
    constexpr UIInterfaceOrientationMask right = UIInterfaceOrientationMaskLandscapeRight;
    // The lock type takes effect from iOS 16 on; on earlier systems the groups below answer with
    // their unlocked masks.
    const bool locks = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({16, 0, 0});

    auto page = SAVideoTool::getCurrentViewController();
    // The groups are tried in order and the first match decides, so a page named in two of them
    // would follow the earlier one.
    if (page && isInGroup(*page, liveAndDrawingPages())) {
        // Lock type 1 holds landscape left and 2 landscape right. Type 3 holds portrait for the
        // live preview and its subclasses only; the drawing pages of this group still turn freely
        // with it.
        if (locks && _lockType == 1) return left;
        if (locks && _lockType == 2) return right;
        if (locks && _lockType == 3 && NSObjectIsKindOfClassNamed(*page, "SARTVideoPreviewViewController")) return portrait;
        return UIInterfaceOrientationMaskAll;
    }
    if (page && isInGroup(*page, playbackAndVideoPages())) {
        if (locks && _lockType == 1) return left;
        if (locks && _lockType == 2) return right;
        // Only lock types 1 and 2 act in this group; with any other value the page may turn to all
        // sides but upside down.
        return UIInterfaceOrientationMaskAllButUpsideDown;
    }
    if (page && isInGroup(*page, portraitListPages())) return portrait;
    // An alert keeps the orientation the screen has now. Otherwise an alert over a landscape video
    // would fall through to the last line and could turn the screen under the user.
    if (NSDynamicCast<UIAlertController>(page)) return getCurrentScreen();
    return _allowRotation ? right : portrait;
}

UIInterfaceOrientationMask AppDelegate::getCurrentScreen() const {
    switch (UIApplication::sharedApplication()->statusBarOrientation()) {
        case UIInterfaceOrientationLandscapeLeft: return UIInterfaceOrientationMaskLandscapeLeft;
        case UIInterfaceOrientationLandscapeRight: return UIInterfaceOrientationMaskLandscapeRight;
        // Upside down and unknown both count as portrait, so the result is one of three single
        // orientations.
        default: return UIInterfaceOrientationMaskPortrait;
    }
}

// ---- Push ----

void AppDelegate::resignNotificationWithApplication(UIApplication&) {
    auto center = UNUserNotificationCenter::currentNotificationCenter();
    // Set while launch is still running, because the system delivers the tap that started the
    // application only to a delegate that is in place before launch ends.
    center->setDelegate(std::static_pointer_cast<AppDelegate>(shared_from_this()));
    center->requestAuthorizationWithOptions(
        UNAuthorizationOptionBadge | UNAuthorizationOptionSound | UNAuthorizationOptionAlert,
        [](bool granted, const NSError*) {
            // A refusal ends here without registering. The answer may come on a background thread,
            // while registering has to be done on the main one, hence the dispatch.
            if (!granted) return;
            dispatch_async(dispatch_get_main_queue(),
                           [] { UIApplication::sharedApplication()->registerForRemoteNotifications(); });
        });
    // The program's push service stands in for the platform's; it hands over the token once registered.
    const auto& settings = SAAppSettings::shared();
    if (!settings.pushBaseURL.empty()) UNRemotePushService::start(settings.pushBaseURL, settings.caFile);
}

void AppDelegate::didRegisterUserNotificationSettings(UIApplication& application, const UIUserNotificationSettings&) {
    application.registerForRemoteNotifications();
}

void AppDelegate::didReceiveRemoteNotification(UIApplication&, const NSDictionary&,
                                               std::function<void(UIBackgroundFetchResult)> completionHandler) {
    // The system waits for this call after a background delivery, so it is made at once; no data
    // is fetched here.
    if (completionHandler) completionHandler(UIBackgroundFetchResultNewData);
}

// Writes each byte as two lower-case hex digits, high half first: byte 0x0f gives "0f" and 0xa3
// gives "a3", so the text is twice as long as the token.
std::string AppDelegate::tokenText(const std::string& tokenBytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(tokenBytes.size() * 2);
    // Read as unsigned, since a plain char may be negative from 0x80 up, and its shifted value
    // would then index before the digits.
    for (unsigned char byte : tokenBytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& token) {
    std::string text = tokenText(token);
    // Saved whether or not somebody is signed in; uploadDeviceToken returns early without a
    // session, and the token would otherwise be lost to a later one.
    SAPushToken::saveToken(text);
    uploadDeviceToken(text);
}

void AppDelegate::uploadDeviceToken(const std::string& token) {
    if (!SAUserInfo::exitsToken()) return;
    std::string accessToken = SAUserInfo::userInfo()->token();
    // The marker belongs to the pair of push token and access token. The same phone reporting the
    // same push token is skipped, but after a new sign-in with another access token it is uploaded
    // again.
    if (SAPushUploadMarker::isUploaded(token, accessToken)) return;
    // The access token is captured before the request, so the reply can tell whether the session
    // has changed meanwhile; if it has, no mark is set.
    SALoginHelper::shareHelper()->uploadUserInfoComplete([token, accessToken](bool ok, const PlistValue&) {
        // Only an upload the service accepted is done; a failed one is tried again with the next report.
        if (ok && SAUserInfo::userInfo()->token() == accessToken) SAPushUploadMarker::markUploaded(token, accessToken);
    });
}

// Sent without handlers, so a failure goes unnoticed by the caller and is not repeated here.
void AppDelegate::stopPush() { SALoginModuleRequest::stopPushMsgWithParame({{"appType", "APP"}}, nullptr, nullptr); }

void AppDelegate::willPresentNotification(UNUserNotificationCenter&, const UNNotification::Ptr& notification,
                                          std::function<void(UNNotificationPresentationOptions)> completionHandler) {
    // Decides how a notification shows while the application is open: badge and alert are fixed,
    // and the sound is added unless the user has switched it off.
    UNNotificationPresentationOptions options = UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionAlert;
    if (!SAUserDefaultsTools::isCloseMessagePushVoice()) options |= UNNotificationPresentationOptionSound;
    if (completionHandler) completionHandler(options);
    auto center = NSNotificationCenter::defaultCenter();
    center->postNotificationName("SANotificationMessageNewReceive");
    // A missing notification becomes a null value, so the type test below fails and only the
    // general notification has been posted.
    const PlistValue userInfo = notification ? PlistValue(notification->request()->content()->userInfo) : PlistValue();
    if (userInfo["message_type"].isString() && userInfo["message_type"].stringValue() == "device_share_message")
        center->postNotificationName("SANotificationSerMessageNewReceive");
    // Vibration has its own setting and is played here directly, so it can come with the sound
    // switched off and the other way round.
    if (!SAUserDefaultsTools::isCloseMessagePushShake()) AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}

// Whole seconds since the last launch or return, rounded down: 4.9 gives 4. With no time stored it
// gives 0, the same as right after a start, and a clock set back gives a negative number.
NSInteger AppDelegate::judgeTimeBetweenStartTime() const {
    if (!_comeAppDate) return 0;
    return NSInteger(std::floor(NSDate::date().timeIntervalSinceDate(*_comeAppDate)));
}

// Makes the pages already in the stack let go of the player's windows, so that an alarm video can
// be opened on top of them. The stack itself is not changed.
void AppDelegate::changePreViewBackNav(const std::shared_ptr<UINavigationController>& navigation) {
    if (!navigation) return;
    bool live = false;
    SAVideoPlayBackViewController::Ptr playback;
    // Goes through the whole stack, not just the visible page, since a covered page can still hold
    // windows. Of several playback pages the one nearest the top is remembered.
    for (const auto& page : navigation->viewControllers()) {
        if (NSStringFromClass(page) == "SARTVideoPreviewViewController" ||
            std::dynamic_pointer_cast<SARTVideoPreviewViewController>(page))
            live = true;
        if (auto found = std::dynamic_pointer_cast<SAVideoPlayBackViewController>(page)) playback = found;
    }
    // With neither kind of page in the stack the windows are left alone.
    if (!live && !playback) return;
    disconnectAllWindows();
    // This list is shared, so its entries are put back to status 0 and hidden to match the windows
    // just disconnected, rather than still describing a running picture.
    if (live)
        for (const auto& video : SAAllConnectViewController::shareAllVideoManageVC()->videosArray) {
            if (!video) continue;
            video->setVideoStatus(0);
            video->setIsShowVideoView(0);
        }
    // Told only after the windows are really disconnected.
    if (playback) playback->windowDisconnected();
}

void AppDelegate::didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse::Ptr& response,
                                                 std::function<void()> completionHandler) {
    // The routing below has many exits and one that waits for a reply. With the wrapper each of
    // them can simply call done, and a null handler needs no test.
    auto done = once(std::move(completionHandler));
    NSDictionary userInfo;
    // Each link of the chain is tested before the next is used. If one is missing, the dictionary
    // stays empty and is routed all the same, so the completion handler still runs.
    if (response && response->notification() && response->notification()->request() &&
        response->notification()->request()->content())
        userInfo = response->notification()->request()->content()->userInfo;
    // The block may run later on the main queue, so it holds the delegate itself rather than a
    // bare pointer.
    auto self = this->self<AppDelegate>();
    auto handle = [self, userInfo, done] {
        if (auto key = UIApplication::sharedApplication()->keyWindow()) {
            // Works on its own copy of the list, because removeFromSuperview changes the window's
            // list while the loop runs.
            auto subviews = key->subviews();
            for (const auto& subview : subviews)
                if (subview->tag() == 100001 || subview->tag() == 100002) subview->removeFromSuperview();
            // A presented page would lie over whatever is pushed next. It goes without animation,
            // so that no transition is running when the push begins.
            if (auto root = key->rootViewController())
                if (std::dynamic_pointer_cast<SAHomeDeviceSetVC>(root->presentedViewController()))
                    root->dismissViewControllerAnimated(false);
        }
        self->routeTappedNotification(userInfo, done);
    };
    // On the main thread the block runs at once; from another thread it is queued, because it
    // touches views.
    if (NSThread::isMainThread()) handle();
    else dispatch_async(dispatch_get_main_queue(), handle);
}

void AppDelegate::routeTappedNotification(const NSDictionary& info, std::function<void()> done) {
    auto tabs = std::dynamic_pointer_cast<SATabBarController>(_window ? _window->rootViewController() : nullptr);
    // Without the tab bar as root, for example while the plain launch still waits for its timer,
    // there is no stack to push on. The tap is dropped, but done still runs.
    if (!tabs) return done();
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController());
    if (!navigation) return done();
    // The alert in question belongs to the home page, which is looked for at the bottom of the
    // first tab's stack even when another tab is selected. If it is not there, no alert can hold
    // the tap back.
    if (!tabs->viewControllers().empty())
        if (auto first = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().front());
            first && !first->viewControllers().empty())
            if (auto home = std::dynamic_pointer_cast<SAHomeViewContrller>(first->viewControllers().front())) {
                const auto& item = home->homeAlertManager()->currentItem();
                NSInteger type = item ? item->type : 0;
                // An alert that is showing, other than one of type 8, wins over the notification:
                // the tap opens nothing.
                if (type != 0 && type != 8) return done();
            }
    // Shortly after a launch or return the stack is cleared for the notification. Later it is
    // respected: a tap opens something only if the user is on a tab's root page.
    if (judgeTimeBetweenStartTime() < kTapWindowSeconds) {
        for (const auto& page : navigation->viewControllers())
            if (std::dynamic_pointer_cast<SARTVideoPreviewViewController>(page)) {
                // Done before the pop takes the live page away. One call covers all 16 windows, so
                // the first live page found ends the loop.
                disconnectAllWindows();
                break;
            }
        navigation->popToRootViewControllerAnimated(false);
    } else if (navigation->viewControllers().size() > 1) {
        return done();
    }
    const PlistValue userInfo(info);
    std::string type = userInfo["message_type"].isString() ? userInfo["message_type"].stringValue() : std::string();
    auto model = userInfo.contains("message_body") ? mj_objectWithKeyValues<SAMessagePushModel>(userInfo["message_body"])
                                                   : nullptr;
    // An alarm clip opens a device's recording: only a device (and channel) of this account's list.
    bool clip = model && (type == "device_alarm_message" || type == "qmv_device_alarm_message") &&
                delegateTextOf(PlistValue(model->messageData), "alarmCategory") != "DEVICE_ALARM";
    // All but alarm clips open directly. A clip message without an "alarmCategory" counts as a
    // clip too, because its empty text differs from "DEVICE_ALARM", and so goes through the device
    // check below.
    if (!clip) {
        openPushPage(navigation, type, info);
        return done();
    }
    const PlistValue data(model->messageData);
    // Stays empty when the message names no channel; the check then asks for the serial alone
    // instead of a made-up channel 0.
    std::optional<long long> channel;
    if (data["channelId"].isNumber() || data["channelId"].isString()) channel = data["channelId"].longLongValue();
    // The stack may be replaced while the device list is on its way. The weak pointer lets it go,
    // and the reply then opens nothing but still calls done.
    std::weak_ptr<UINavigationController> weakNavigation = navigation;
    auto self = this->self<AppDelegate>();
    checkAccountDevice(delegateTextOf(data, "deviceSn"), channel, [self, weakNavigation, type, info, done](bool known) {
        auto navigation = weakNavigation.lock();
        if (known && navigation) self->openPushPage(navigation, type, info);
        done();
    });
}

void AppDelegate::openPushPage(const std::shared_ptr<UINavigationController>& navigation, const std::string& type,
                               const NSDictionary& info) {
    const PlistValue userInfo(info);
    // Read once, before anything is pushed: if the page a message calls for is already on screen
    // it is refreshed, otherwise a new one goes on the stack.
    auto visible = navigation->visibleViewController();
    auto center = NSNotificationCenter::defaultCenter();
    // Shared by the login and logout messages and by both alarm types when their category is
    // "DEVICE_ALARM". The category is set before the list is refreshed or pushed, so it is there
    // when the list loads.
    auto alarmList = [&] {
        if (auto list = std::dynamic_pointer_cast<SAMessageWarnListController>(visible)) {
            list->setAlarmCategory("DEVICE_ALARM");
            list->receivePushMessage();
            return;
        }
        auto list = NSNew<SAMessageWarnListController>();
        list->setAlarmCategory("DEVICE_ALARM");
        navigation->pushViewController(list, true);
    };
    // Comes before the body is read, so these two types open the list even when the message has no
    // body.
    if (type == "device_logout_message" || type == "device_login_message") return alarmList();
    auto model = userInfo.contains("message_body") ? mj_objectWithKeyValues<SAMessagePushModel>(userInfo["message_body"])
                                                   : nullptr;
    // A share notification whose body is missing or unreadable has nothing to look up: it opens the list.
    if (!model && type != "device_share_message") return;
    if (!model) model = NSNew<SAMessagePushModel>();
    const PlistValue data(model->messageData);
    if (type == "device_alarm_message") {
        // This case reaches the method without the account check, which routeTappedNotification
        // makes for clips only; it leads to the list and not to a recording.
        if (delegateTextOf(data, "alarmCategory") == "DEVICE_ALARM") return alarmList();
        // Live and playback pages further down the stack give up their windows before the alarm
        // video page is refreshed or pushed.
        changePreViewBackNav(navigation);
        // The page gets a message put together from the push itself: the alarm's id and time come
        // from the body, the device and channel from its inner data.
        auto message = NSNew<SAMessageModel>();
        message->deviceSn = delegateTextOf(data, "deviceSn");
        message->deviceName = delegateTextOf(data, "deviceName");
        message->channelName = delegateTextOf(data, "channelName");
        message->channelId = NSInteger(data["channelId"].integerValue());
        message->alarmUuid = model->alarmUuid;
        message->alarmTime = model->alarmTime;
        // A page opened from a device card lists its channel's day and plays that day's first alarm, whatever
        // message it is given: a push opens a page of its own there, even one of the same channel.
        if (auto page = std::dynamic_pointer_cast<SAMessageVideoViewController>(visible); page && !page->isFromDevice) {
            page->setMsgModel(message);
            page->receivePushMessage();
            return;
        }
        auto page = NSNew<SAMessageVideoViewController>();
        page->setMsgModel(message);
        navigation->pushViewController(page, true);
    } else if (type == "device_share_message") {
        if (data["msgType"].integerValue() == 2) {
            // The visible list reloads in place; a second copy on the stack would leave the user
            // two identical pages to go back through.
            if (auto page = std::dynamic_pointer_cast<SAMyShareViewController>(visible)) return page->receivePushMessage();
            auto page = NSNew<SAMyShareViewController>();
            // Set before the push, so the page already knows how it was opened when its view
            // loads.
            page->setIsPush(true);
            navigation->pushViewController(page, true);
        } else if (data.contains("msgId") && data.contains("shareDetail") && readableShare(data["shareDetail"])) {
            // The push names things differently from the message list: its alarm time becomes the
            // creation time and its "msgId" the message's uuid.
            auto message = NSNew<SAMessagePersonalModel>();
            message->createTime = model->alarmTime;
            message->shareDetail = delegateTextOf(data, "shareDetail");
            message->msgUuid = delegateTextOf(data, "msgId");
            // Refreshing the visible page returns here, so the notification below is posted only
            // when a new page has been pushed.
            if (auto page = std::dynamic_pointer_cast<SAMessagePersonalContentController>(visible))
                return page->refreshData(message);
            auto page = NSNew<SAMessagePersonalContentController>();
            page->setModel(message);
            navigation->pushViewController(page, true);
            center->postNotificationName("SANotificationAddDeviceComplete");
        } else {
            // Reached when the message has no id or no readable share details, so the whole list
            // is shown instead of one message. As above, a refresh returns before the
            // notification.
            if (auto page = std::dynamic_pointer_cast<SAMessagePersonalViewController>(visible))
                return page->receivePushMessage();
            auto page = NSNew<SAMessagePersonalViewController>();
            page->setTitle(NSLocalizedString("msg_personl_section_title", ""));
            navigation->pushViewController(page, true);
            center->postNotificationName("SANotificationAddDeviceComplete");
        }
    } else if (type == "qmv_device_alarm_message") {
        if (delegateTextOf(data, "alarmCategory") == "DEVICE_ALARM") return alarmList();
        // Builds a new page for each tap, even if one of this kind is already visible. The fields
        // are filled before the push because the page is given no message object to read them
        // from. A type not named in this chain opens nothing.
        auto page = NSNew<QZCSecondAlarmVideoViewController>();
        page->alarmTime = model->alarmTime;
        page->deviceSn = delegateTextOf(data, "deviceSn");
        page->fileName = delegateTextOf(data, "alarmVideoPath");
        page->channelId = NSInteger(data["channelId"].integerValue());
        page->jsonString = "";
        page->deviceType = delegateTextOf(data, "deviceType");
        navigation->pushViewController(page, true);
    }
}
