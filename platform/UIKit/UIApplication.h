#pragma once
// The application object: its delegate, windows, state, status bar, URL opening and events.
//
// Life cycle: tests and the host drive the transitions (finishLaunching, resignActive, enterBackground,
// enterForeground, becomeActive, terminate). Each one tells the delegate and then posts the platform's
// notification ("UIApplicationDidEnterBackgroundNotification" ...) on the default centre, in the
// platform's order; a transition that does not apply to the current state does nothing.
//
// URLs: nothing is launched. openURL records the URLs it opened (openedURLs), canOpenURL the URLs it was
// asked about; a URL can be opened when its scheme is one the system has (http, https, tel, telprompt,
// sms, mailto, itms-apps, itms-appss, app-settings) or one registered by a test.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIOrientation.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"
#include "CoreGraphics/CGGeometry.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

class NSUserActivity;

enum UIApplicationState : NSInteger {
    UIApplicationStateActive,
    UIApplicationStateInactive,
    UIApplicationStateBackground,
};

enum UIUserInterfaceLayoutDirection : NSInteger {
    UIUserInterfaceLayoutDirectionLeftToRight = 0,
    UIUserInterfaceLayoutDirectionRightToLeft = 1,
};

enum UIStatusBarStyle : NSInteger {
    UIStatusBarStyleDefault = 0,
    UIStatusBarStyleLightContent = 1,
    UIStatusBarStyleDarkContent = 3,
};

enum UIStatusBarAnimation : NSInteger {
    UIStatusBarAnimationNone,
    UIStatusBarAnimationFade,
    UIStatusBarAnimationSlide,
};

using UIBackgroundTaskIdentifier = NSUInteger;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

using UIApplicationLaunchOptionsKey = std::string;
inline const UIApplicationLaunchOptionsKey UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline const UIApplicationLaunchOptionsKey UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline const UIApplicationLaunchOptionsKey UIApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
using UIApplicationOpenURLOptionsKey = std::string;
inline const UIApplicationOpenURLOptionsKey UIApplicationOpenURLOptionsSourceApplicationKey =
    "UIApplicationOpenURLOptionsSourceApplicationKey";
inline const UIApplicationOpenURLOptionsKey UIApplicationOpenURLOptionUniversalLinksOnly =
    "UIApplicationOpenURLOptionUniversalLinksOnly";
inline const std::string UIApplicationOpenSettingsURLString = "app-settings:";

inline const std::string UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline const std::string UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline const std::string UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline const std::string UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline const std::string UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline const std::string UIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline const std::string UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline const std::string UIApplicationDidChangeStatusBarFrameNotification =
    "UIApplicationDidChangeStatusBarFrameNotification";
inline const std::string UIApplicationStatusBarOrientationUserInfoKey = "UIApplicationStatusBarOrientationUserInfoKey";

// The ways a notification may show itself, as the person allows them in Settings.
enum UIUserNotificationType : NSUInteger {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1 << 0,
    UIUserNotificationTypeSound = 1 << 1,
    UIUserNotificationTypeAlert = 1 << 2,
};

struct UIUserNotificationSettings {
    NSUInteger types = UIUserNotificationTypeNone;  // UIUserNotificationType bits
    static UIUserNotificationSettings settingsForTypes(NSUInteger types) { return {types}; }
};

// What the application tells its delegate. Every method is optional (empty defaults).
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    // The delegate's main window (the platform's window property); nil when it has none.
    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }

    virtual bool willFinishLaunchingWithOptions(UIApplication&, const NSDictionary& /*launchOptions*/) { return true; }
    virtual bool didFinishLaunchingWithOptions(UIApplication&, const NSDictionary& /*launchOptions*/) { return true; }
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    // A URL handed to the application (application:openURL:options:); true when it was handled.
    virtual bool openURL(UIApplication&, const std::shared_ptr<NSURL>& /*url*/, const NSDictionary& /*options*/) {
        return false;
    }
    // An activity handed over (a universal link); true when the application continued it. The handler
    // takes the objects to restore, when the application calls it.
    virtual bool continueUserActivity(UIApplication&, const std::shared_ptr<NSUserActivity>& /*activity*/,
                                      std::function<void(const std::vector<std::shared_ptr<NSObject>>&)>
                                      /*restorationHandler*/) {
        return false;
    }
    virtual UIInterfaceOrientationMask supportedInterfaceOrientationsForWindow(UIApplication&,
                                                                                const std::shared_ptr<UIWindow>&) {
        return UIInterfaceOrientationMaskAllButUpsideDown;
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const std::string& /*reason*/) {}
};

class UIApplication : public UIResponder {
public:
    using Ptr = std::shared_ptr<UIApplication>;
    using KeyWindowHook = std::function<std::shared_ptr<UIWindow>(std::shared_ptr<UIWindow> systemKeyWindow)>;

    static Ptr sharedApplication();
    UIApplication();
    ~UIApplication() override;

    // Held strongly, as the platform's UIApplicationMain held the delegate it made.
    std::shared_ptr<UIApplicationDelegate> delegate() const { return _delegate; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { _delegate = std::move(delegate); }

    // Every living window, back to front: by window level, then in the order they were made.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    // The key window; when none is key, what the installed hook answers (the application installs one
    // that falls back to its delegate's window), else nil.
    std::shared_ptr<UIWindow> keyWindow() const;
    static void setKeyWindowHook(KeyWindowHook hook);

    // State.
    UIApplicationState applicationState() const { return _state; }
    void finishLaunching(const NSDictionary& launchOptions = {});
    void resignActive();
    void enterBackground();  // resigns active first when active
    void enterForeground();  // and becomes active
    void becomeActive();
    void terminate();
    void receiveMemoryWarning();

    // Status bar: its frame is the screen's top strip of the status bar's height, zero while hidden.
    CGRect statusBarFrame() const;
    // The interface orientation of the main screen; setting it turns the screen. Inline and without a
    // call: layout scaling asks on every call.
    UIInterfaceOrientation statusBarOrientation() const { return _mainScreen->interfaceOrientation(); }
    void setStatusBarOrientation(UIInterfaceOrientation orientation, bool animated = false);
    UIStatusBarStyle statusBarStyle() const { return _statusBarStyle; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return _statusBarHidden; }
    void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation = UIStatusBarAnimationNone);
    // What the delegate allows for a window (all but upside down without a delegate).
    UIInterfaceOrientationMask supportedInterfaceOrientationsForWindow(const std::shared_ptr<UIWindow>& window);
    // The device turned (UIDevice::setOrientation): the interface follows when the delegate and the key
    // window's controller allow the matching interface orientation (UIWindowScene::rotateInterfaceIfAllowed);
    // flat and unknown orientations turn nothing.
    void deviceOrientationDidChange(UIDeviceOrientation orientation);

    // URLs.
    void openURL(const std::shared_ptr<NSURL>& url, const NSDictionary& options,
                 std::function<void(bool success)> completion);
    bool openURL(const std::shared_ptr<NSURL>& url);  // the older synchronous form
    bool canOpenURL(const std::shared_ptr<NSURL>& url);
    const std::vector<std::shared_ptr<NSURL>>& openedURLs() const { return _openedURLs; }
    // A URL or universal link another program hands to this one (the host, tests): told to the delegate
    // (an https or http URL as a web-browsing activity, anything else as an open URL); its answer, false
    // without a delegate or for nil.
    bool handleIncomingURL(const std::shared_ptr<NSURL>& url, const NSDictionary& options = {});
    const std::vector<std::shared_ptr<NSURL>>& queriedURLs() const { return _queriedURLs; }
    void registerOpenableURLScheme(const std::string& scheme);

    // The direction of the interface's language: left to right unless a test (or the host) sets it.
    UIUserInterfaceLayoutDirection userInterfaceLayoutDirection() const { return _layoutDirection; }
    void setUserInterfaceLayoutDirection(UIUserInterfaceLayoutDirection direction) { _layoutDirection = direction; }

    // Settings kept for tests.
    bool isIdleTimerDisabled() const { return _idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { _idleTimerDisabled = disabled; }
    NSInteger applicationIconBadgeNumber() const { return _badgeNumber; }
    void setApplicationIconBadgeNumber(NSInteger number) { _badgeNumber = number; }
    bool isNetworkActivityIndicatorVisible() const { return _networkActivityIndicatorVisible; }
    void setNetworkActivityIndicatorVisible(bool visible) { _networkActivityIndicatorVisible = visible; }

    // Events are dropped while ignoring is on; the calls nest.
    void beginIgnoringInteractionEvents() { ++_ignoringEvents; }
    void endIgnoringInteractionEvents() {
        if (_ignoringEvents > 0) --_ignoringEvents;
    }
    bool isIgnoringInteractionEvents() const { return _ignoringEvents > 0; }

    // Remote notifications: registering is recorded; a test answers through the delegate.
    void registerForRemoteNotifications() { ++_remoteNotificationRegistrations; }
    void unregisterForRemoteNotifications() { _remoteNotificationRegistrations = 0; }
    bool isRegisteredForRemoteNotifications() const { return _remoteNotificationRegistrations > 0; }
    NSInteger remoteNotificationRegistrationCount() const { return _remoteNotificationRegistrations; }
    // What the person allows: no type until a test (or the host) sets what was chosen in Settings.
    UIUserNotificationSettings currentUserNotificationSettings() const { return _userNotificationSettings; }
    void setCurrentUserNotificationSettings(UIUserNotificationSettings settings) { _userNotificationSettings = settings; }

    // Background tasks: kept until ended; expireBackgroundTasks runs the expiration handlers (tests).
    UIBackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(UIBackgroundTaskIdentifier task);
    size_t activeBackgroundTaskCount() const { return _backgroundTasks.size(); }
    void expireBackgroundTasks();

    // Dispatches an event to its window (UIWindow::sendEvent); nothing while ignoring events.
    virtual void sendEvent(const std::shared_ptr<UIEvent>& event);

    // The end of the responder chain; the delegate would follow on the platform.
    UIResponder::Ptr nextResponder() const override { return nullptr; }

    // Back to a fresh application: no delegate, state inactive, status bar and settings as at launch,
    // records cleared. Windows stay with their owners. For tests.
    void resetForTesting();

private:
    friend class UIWindow;
    void registerWindow(const std::shared_ptr<UIWindow>& window);
    bool isOpenable(const std::shared_ptr<NSURL>& url) const;
    void setKeyWindow(const std::shared_ptr<UIWindow>& window);
    void post(const std::string& name, const NSDictionary& userInfo = {});

    const UIScreen* _mainScreen;  // the one screen, which outlives every application object
    std::shared_ptr<UIApplicationDelegate> _delegate;
    std::vector<std::weak_ptr<UIWindow>> _windows;
    std::weak_ptr<UIWindow> _keyWindow;
    UIApplicationState _state = UIApplicationStateInactive;
    bool _launched = false;
    UIStatusBarStyle _statusBarStyle = UIStatusBarStyleDefault;
    bool _statusBarHidden = false;
    std::vector<std::shared_ptr<NSURL>> _openedURLs;
    std::vector<std::shared_ptr<NSURL>> _queriedURLs;
    std::vector<std::string> _extraSchemes;
    bool _idleTimerDisabled = false;
    NSInteger _badgeNumber = 0;
    UIUserInterfaceLayoutDirection _layoutDirection = UIUserInterfaceLayoutDirectionLeftToRight;
    bool _networkActivityIndicatorVisible = false;
    int _ignoringEvents = 0;
    NSInteger _remoteNotificationRegistrations = 0;
    UIUserNotificationSettings _userNotificationSettings;
    struct BackgroundTask {
        UIBackgroundTaskIdentifier identifier;
        std::function<void()> expiration;
    };
    std::vector<BackgroundTask> _backgroundTasks;
    UIBackgroundTaskIdentifier _nextBackgroundTask = 1;
};
