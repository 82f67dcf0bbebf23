/*
 * Carries push events to the application delegate and tells the caller what became of them. The
 * token and failure calls need a delegate and an earlier registration, and return false otherwise;
 * a notification needs neither to reach the notification centre, and then goes to a delegate that
 * has the fetch call. The functions named for testing forward to the same code.
 */
#include "UserNotifications/UNRemotePush.h"

#include "Foundation/NSDispatch.h"
#include "UserNotifications/UNUserNotificationCenter.h"

void UIApplicationRegisterUserNotificationSettings(UIApplication& application, UIUserNotificationSettings settings) {
    // Stored before the delegate is told, so the application already reports the new settings when
    // the callback runs.
    application.setCurrentUserNotificationSettings(settings);
    // The platform has one application object; the delegate is looked up when the answer comes.
    dispatch_async(dispatch_get_main_queue(), [settings] {
        auto app = UIApplication::sharedApplication();
        if (auto delegate = std::dynamic_pointer_cast<UIApplicationRemoteNotificationDelegate>(app->delegate()))
            delegate->didRegisterUserNotificationSettings(*app, settings);
    });
}

bool UNRemotePush::deliverDeviceToken(const NSData& token) {
    auto app = UIApplication::sharedApplication();
    auto delegate = app->delegate();
    // The push service relies on this false: it keeps the token untold and offers it again at a
    // later poll.
    if (!delegate || !app->isRegisteredForRemoteNotifications()) return false;
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(*app, token.string());
    return true;
}

bool UNRemotePush::failRegistration(const std::string& reason) {
    auto app = UIApplication::sharedApplication();
    auto delegate = app->delegate();
    if (!delegate || !app->isRegisteredForRemoteNotifications()) return false;
    delegate->didFailToRegisterForRemoteNotificationsWithError(*app, reason);
    return true;
}

std::shared_ptr<UNRemotePush::Fetch> UNRemotePush::deliverRemoteNotification(const NSDictionary& userInfo) {
    // The handler shares ownership of this record, so the delegate may answer after this function
    // has returned. If it answers three times, the first result stays and ignoredCalls ends at 2.
    auto record = std::make_shared<Fetch>();
    // One with an alert also goes to the notification centre, which may show its banner.
    UNUserNotificationCenter::currentNotificationCenter()->presentRemoteNotification(userInfo);
    auto app = UIApplication::sharedApplication();
    auto delegate = std::dynamic_pointer_cast<UIApplicationRemoteNotificationDelegate>(app->delegate());
    if (!delegate) return record;
    delegate->didReceiveRemoteNotification(*app, userInfo, [record](UIBackgroundFetchResult result) {
        if (record->completed.exchange(true)) {
            ++record->ignoredCalls;
            return;
        }
        record->result = result;
    });
    return record;
}

bool UNRemotePush::deliverDeviceTokenForTesting(const NSData& token) { return deliverDeviceToken(token); }

bool UNRemotePush::failRegistrationForTesting(const std::string& reason) { return failRegistration(reason); }

std::shared_ptr<UNRemotePush::Fetch> UNRemotePush::deliverRemoteNotificationForTesting(const NSDictionary& userInfo) {
    return deliverRemoteNotification(userInfo);
}
