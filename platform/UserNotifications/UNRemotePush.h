#pragma once
// Remote push as tests drive it: the push service's answer to the application's registration (a device
// token or a failure), and a remote notification delivered while the application runs.
//
// The application registers through UIApplication::registerForRemoteNotifications, which UIKit records.
// A test then answers here, on the main thread, through the application's delegate, or a running program's
// push service does (UNRemotePushService.h). UIKit's delegate has the token and failure calls; the two older
// calls it lacks (the settings the person chose, a notification with a fetch handler) are
// UIApplicationRemoteNotificationDelegate, which an application delegate derives from as well.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIApplication.h"

enum UIBackgroundFetchResult : NSUInteger {
    UIBackgroundFetchResultNewData = 0,
    UIBackgroundFetchResultNoData = 1,
    UIBackgroundFetchResultFailed = 2,
};

class UIApplicationRemoteNotificationDelegate {
public:
    virtual ~UIApplicationRemoteNotificationDelegate() = default;
    virtual void didRegisterUserNotificationSettings(UIApplication&, const UIUserNotificationSettings&) {}
    virtual void didReceiveRemoteNotification(UIApplication&, const NSDictionary& /*userInfo*/,
                                              std::function<void(UIBackgroundFetchResult)> completionHandler) {
        completionHandler(UIBackgroundFetchResultNoData);
    }
};

// The older registration of the kinds a notification may show: kept as the application's current
// settings, then told to the delegate on the main queue.
void UIApplicationRegisterUserNotificationSettings(UIApplication& application, UIUserNotificationSettings settings);

class UNRemotePush {
public:
    // The delegate gets the token's bytes as they are (NSData::string()), the form the platform handed
    // over; turning them into text is the application's. False, and nothing told, when the application has
    // not registered or has no delegate.
    static bool deliverDeviceTokenForTesting(const NSData& token);
    static bool failRegistrationForTesting(const std::string& reason);

    // What became of the fetch handler: whether it ran, the first result, further calls ignored.
    struct Fetch {
        std::atomic<bool> completed = false;
        std::atomic<UIBackgroundFetchResult> result = UIBackgroundFetchResultNoData;
        std::atomic<int> ignoredCalls = 0;
    };
    // Nothing is told (the record stays uncompleted) when the delegate does not take remote notifications.
    static std::shared_ptr<Fetch> deliverRemoteNotificationForTesting(const NSDictionary& userInfo);

    // The same answers from the program's push service (UNRemotePushService.h).
    static bool deliverDeviceToken(const NSData& token);
    static bool failRegistration(const std::string& reason);
    static std::shared_ptr<Fetch> deliverRemoteNotification(const NSDictionary& userInfo);
};
