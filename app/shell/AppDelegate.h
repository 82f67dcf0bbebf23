#pragma once
// The application's delegate: the launch sequence (outside SDKs, reachability, window, first root, player
// SDK, orientation, push registration, agreement links), the server-side switches and web links it stores,
// the routing of open URLs and universal links to the WeChat, QQ and payment glue, the foreground and
// background steps, push registration and the routing of a tapped notification, and the window's
// orientation mask. One instance per process, made by the host; main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSUserActivity.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIResponder.h"
#include "UserNotifications/UNRemotePush.h"
#include "UserNotifications/UNUserNotificationCenter.h"

#include "UIKit/Forward.h"

class UINavigationController;

class AppDelegate : public UIResponder,
                    public UIApplicationDelegate,
                    public UIApplicationRemoteNotificationDelegate,
                    public UNUserNotificationCenterDelegate {
public:
    using Ptr = std::shared_ptr<AppDelegate>;
    // How long after launch (or the return to the foreground) a tap counts as the one that brought the
    // application up.
    static constexpr NSInteger kTapWindowSeconds = 3;
    // The pause before the first root on a launch without splash advertising (a timer, not a sleep).
    static constexpr NSTimeInterval kPlainLaunchDelay = 1;
    static constexpr NSTimeInterval kNetworkMonitorDelay = 0.5;

    // The application's delegate, when it is one of these.
    static Ptr shared();

    // The main window, made at launch before the first root is chosen.
    std::shared_ptr<UIWindow> window() const override { return _window; }
    void setWindow(std::shared_ptr<UIWindow> window) { _window = std::move(window); }
    bool isIphoneXType() const { return _isIphoneXType; }
    // Launch, reset on every return to the foreground; nothing before the launch finished.
    const std::optional<NSDate>& comeAppDate() const { return _comeAppDate; }
    void setComeAppDate(std::optional<NSDate> date) { _comeAppDate = date; }
    const std::optional<NSDate>& backgroundDate() const { return _backgroundDate; }
    // The orientation the video pages hold on system version 16 and later: 0 none, 1 landscape left,
    // 2 landscape right, 3 portrait (the live page only).
    NSInteger lockType() const { return _lockType; }
    void setLockType(NSInteger lockType) { _lockType = lockType; }
    // Lets the pages outside the rotating groups take landscape right instead of portrait.
    bool allowRotation() const { return _allowRotation; }
    void setAllowRotation(bool allowRotation) { _allowRotation = allowRotation; }
    bool badiSdkCuccess() const { return _badiSdkCuccess; }

    // Platform callbacks.
    bool didFinishLaunchingWithOptions(UIApplication& application, const NSDictionary& launchOptions) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;
    // The three open-URL callbacks share one rule: host "oauth" to WeChat, else QQ when it takes the URL,
    // else the payment glue (YES).
    bool openURL(UIApplication& application, const std::shared_ptr<NSURL>& url, const NSDictionary& options) override;
    bool handleOpenURL(UIApplication& application, const std::shared_ptr<NSURL>& url);
    bool openURL(UIApplication& application, const std::shared_ptr<NSURL>& url, const std::string& sourceApplication,
                 const PlistValue& annotation);
    // Universal links: WeChat's, else QQ's; the restoration handler is not called.
    bool continueUserActivity(UIApplication& application, const std::shared_ptr<NSUserActivity>& activity,
                              std::function<void(const std::vector<std::shared_ptr<NSObject>>&)> restorationHandler)
        override;
    // Decided by the visible page (SAVideoTool::getCurrentViewController) and lockType.
    UIInterfaceOrientationMask supportedInterfaceOrientationsForWindow(UIApplication& application,
                                                                        const std::shared_ptr<UIWindow>& window) override;

    // Push registration and delivery.
    void resignNotificationWithApplication(UIApplication& application);
    void didRegisterUserNotificationSettings(UIApplication& application, const UIUserNotificationSettings&) override;
    // The token's bytes as the platform hands them over; their hex text is kept in the keychain (SAPushToken).
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application, const std::string& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const std::string&) override {}
    void didReceiveRemoteNotification(UIApplication&, const NSDictionary&,
                                      std::function<void(UIBackgroundFetchResult)> completionHandler) override;
    void willPresentNotification(UNUserNotificationCenter& center, const UNNotification::Ptr& notification,
                                 std::function<void(UNNotificationPresentationOptions)> completionHandler) override;
    void didReceiveNotificationResponse(UNUserNotificationCenter& center, const UNNotificationResponse::Ptr& response,
                                        std::function<void()> completionHandler) override;
    // Uploads the user information with the push token unless this token was uploaded for the current
    // access token already; only an accepted upload counts as done.
    void uploadDeviceToken(const std::string& token);
    // Stops live and playback video in the stack before an alarm clip opens.
    void changePreViewBackNav(const std::shared_ptr<UINavigationController>& navigation);
    // Whole seconds from comeAppDate to now.
    NSInteger judgeTimeBetweenStartTime() const;
    // Asks the device service to stop push messages to this phone (the session is ending); the reply and a
    // failure are ignored.
    void stopPush();
    // The token's bytes as lowercase hex, two digits a byte.
    static std::string tokenText(const std::string& tokenBytes);

    // The mask of the current status-bar orientation, so that an alert keeps the orientation it came in.
    UIInterfaceOrientationMask getCurrentScreen() const;

    // Launch steps, each also run on its own by tests.
    void initThirdSDk();
    void getADlist();
    void getWeb();
    void getAgreementUrl();
    void initShopSDK();
    void initSAASSdk();
    void getPhoneLanguage();
    void firstSetOrientation();
    // A map SDK's permission report: the first success (0) posts "SANotificationBaiDuSdkSuccess".
    void onGetPermissionState(int code);
    void onGetNetworkState(int) {}

private:
    bool routeOpenURL(const std::shared_ptr<NSURL>& url);
    // The tapped notification once the clean-up ran: opens its page in the selected tab.
    void routeTappedNotification(const NSDictionary& userInfo, std::function<void()> done);
    void openPushPage(const std::shared_ptr<UINavigationController>& navigation, const std::string& type,
                      const NSDictionary& userInfo);

    std::shared_ptr<UIWindow> _window;
    bool _isIphoneXType = false;
    std::optional<NSDate> _comeAppDate;
    std::optional<NSDate> _backgroundDate;
    NSInteger _lockType = 0;
    bool _allowRotation = false;
    bool _badiSdkCuccess = false;
};
