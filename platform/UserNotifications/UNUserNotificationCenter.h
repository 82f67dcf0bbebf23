#pragma once
// The user-notification centre, as far as the application uses it: asking the person for permission, the
// settings they chose, and the two delegate calls for a notification that arrives while the application is
// in front and for a tap on one.
//
// Nothing reaches a real notification service. Permission works as the other prompts of the platform: the
// status is not determined until a test sets it or a prompt is answered; a prompt answers what a test set
// (granted until set, or an error, which leaves the status undecided), on a global queue, never on the
// caller's thread; once decided, asking again shows no prompt and answers with the status. A test may keep
// the prompt up (setPromptWaitsForTesting) and answer it later. The settings follow the status: when
// authorised, the kinds granted are enabled, the others disabled.
//
// Notifications arrive only when a test delivers them (presentNotificationForTesting,
// tapNotificationForTesting), on the main thread, to the delegate, which the centre holds weakly. Each call
// hands the delegate a completion handler; the record the test gets back says whether it ran, with what,
// and how many further calls were ignored: the platform takes the first answer only.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

using UNAuthorizationOptions = NSUInteger;
inline constexpr UNAuthorizationOptions UNAuthorizationOptionNone = 0;
inline constexpr UNAuthorizationOptions UNAuthorizationOptionBadge = 1 << 0;
inline constexpr UNAuthorizationOptions UNAuthorizationOptionSound = 1 << 1;
inline constexpr UNAuthorizationOptions UNAuthorizationOptionAlert = 1 << 2;

enum UNAuthorizationStatus : NSInteger {
    UNAuthorizationStatusNotDetermined = 0,
    UNAuthorizationStatusDenied = 1,
    UNAuthorizationStatusAuthorized = 2,
    UNAuthorizationStatusProvisional = 3,
};

enum UNNotificationSetting : NSInteger {
    UNNotificationSettingNotSupported = 0,
    UNNotificationSettingDisabled = 1,
    UNNotificationSettingEnabled = 2,
};

using UNNotificationPresentationOptions = NSUInteger;
inline constexpr UNNotificationPresentationOptions UNNotificationPresentationOptionNone = 0;
inline constexpr UNNotificationPresentationOptions UNNotificationPresentationOptionBadge = 1 << 0;
inline constexpr UNNotificationPresentationOptions UNNotificationPresentationOptionSound = 1 << 1;
inline constexpr UNNotificationPresentationOptions UNNotificationPresentationOptionAlert = 1 << 2;

inline const std::string UNNotificationDefaultActionIdentifier = "com.apple.UNNotificationDefaultActionIdentifier";
inline const std::string UNNotificationDismissActionIdentifier = "com.apple.UNNotificationDismissActionIdentifier";

struct UNNotificationSettings {
    UNAuthorizationStatus authorizationStatus = UNAuthorizationStatusNotDetermined;
    UNNotificationSetting badgeSetting = UNNotificationSettingNotSupported;
    UNNotificationSetting soundSetting = UNNotificationSettingNotSupported;
    UNNotificationSetting alertSetting = UNNotificationSettingNotSupported;
};

// What a notification carries; a remote one's payload is its userInfo.
class UNNotificationContent : public NSObject {
public:
    using Ptr = std::shared_ptr<UNNotificationContent>;
    std::string title;
    std::string body;
    std::optional<NSInteger> badge;
    NSDictionary userInfo;
};

class UNNotificationRequest : public NSObject {
public:
    using Ptr = std::shared_ptr<UNNotificationRequest>;
    static Ptr requestWithIdentifier(std::string identifier, UNNotificationContent::Ptr content);
    const std::string& identifier() const { return _identifier; }
    const UNNotificationContent::Ptr& content() const { return _content; }

private:
    std::string _identifier;
    UNNotificationContent::Ptr _content;
};

class UNNotification : public NSObject {
public:
    using Ptr = std::shared_ptr<UNNotification>;
    static Ptr notificationWithRequest(UNNotificationRequest::Ptr request, NSDate date);
    const UNNotificationRequest::Ptr& request() const { return _request; }
    NSDate date() const { return _date; }

private:
    UNNotificationRequest::Ptr _request;
    NSDate _date;
};

class UNNotificationResponse : public NSObject {
public:
    using Ptr = std::shared_ptr<UNNotificationResponse>;
    static Ptr responseWithNotification(UNNotification::Ptr notification, std::string actionIdentifier);
    const UNNotification::Ptr& notification() const { return _notification; }
    const std::string& actionIdentifier() const { return _actionIdentifier; }

private:
    UNNotification::Ptr _notification;
    std::string _actionIdentifier;
};

class UNUserNotificationCenter;

// Both calls are optional. Left out, a notification in front shows nothing and a tap just completes.
class UNUserNotificationCenterDelegate {
public:
    virtual ~UNUserNotificationCenterDelegate() = default;
    virtual void willPresentNotification(UNUserNotificationCenter&, const UNNotification::Ptr&,
                                         std::function<void(UNNotificationPresentationOptions)> completionHandler) {
        completionHandler(UNNotificationPresentationOptionNone);
    }
    virtual void didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse::Ptr&,
                                                std::function<void()> completionHandler) {
        completionHandler();
    }
};

class UNUserNotificationCenter : public NSObject {
public:
    using Ptr = std::shared_ptr<UNUserNotificationCenter>;
    // The error is null when the request completed.
    using AuthorizationHandler = std::function<void(bool granted, const NSError* error)>;

    static Ptr currentNotificationCenter();

    std::shared_ptr<UNUserNotificationCenterDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<UNUserNotificationCenterDelegate> delegate) { _delegate = std::move(delegate); }

    void requestAuthorizationWithOptions(UNAuthorizationOptions options, AuthorizationHandler completionHandler);
    // On a global queue, as the platform answers.
    void getNotificationSettingsWithCompletionHandler(std::function<void(const UNNotificationSettings&)> completionHandler);

    // Tests: permission. The status (and, when authorised, the kinds granted: all three unless given); the
    // next prompts' answer; how many prompts were shown and the options the last one asked for.
    static void setAuthorizationStatusForTesting(UNAuthorizationStatus status,
                                                 UNAuthorizationOptions granted = UNAuthorizationOptionBadge |
                                                                                  UNAuthorizationOptionSound |
                                                                                  UNAuthorizationOptionAlert);
    static void setPromptAnswerForTesting(bool granted, std::optional<NSError> error = std::nullopt);
    static int promptCountForTesting();
    static UNAuthorizationOptions lastRequestedOptionsForTesting();
    // Tests: with waits, a prompt stays up until answered; requests made meanwhile wait on it.
    static void setPromptWaitsForTesting(bool waits);
    static void answerPromptForTesting(bool granted);
    static int waitingRequestCountForTesting();

    // What became of one completion handler handed to the delegate: whether it ran (and with what), and
    // how many calls after the first were ignored.
    // The delegate may call from any thread.
    struct Presentation {
        std::atomic<bool> completed = false;
        std::atomic<UNNotificationPresentationOptions> options = UNNotificationPresentationOptionNone;
        std::atomic<int> ignoredCalls = 0;
    };
    struct Tap {
        std::atomic<bool> completed = false;
        std::atomic<int> ignoredCalls = 0;
    };

    // Tests, main thread: a notification with this payload arrives while the application is in front, or
    // the person taps one. Nothing reaches a delegate that has gone; the record then stays uncompleted.
    std::shared_ptr<Presentation> presentNotificationForTesting(const NSDictionary& userInfo);
    std::shared_ptr<Tap> tapNotificationForTesting(const NSDictionary& userInfo,
                                                   const std::string& actionIdentifier = UNNotificationDefaultActionIdentifier);

    // A remote notification that arrived while the application is in front (the program's push service):
    // when its payload carries an alert ("aps" {"alert": text or {"title", "body"}}), the delegate decides
    // how it shows, and with the alert option its banner shows (UNNotificationBanner.h). Main thread.
    void presentRemoteNotification(const NSDictionary& userInfo);
    // A response to a shown notification (its banner tapped), told to the delegate. Main thread.
    void respondToNotification(const UNNotification::Ptr& notification, const std::string& actionIdentifier);
    // The notification a payload makes: its userInfo, and the title and body of its alert.
    static UNNotification::Ptr notificationWithPayload(const NSDictionary& userInfo);

    // Tests: permission undecided, prompts granted at once, nothing counted, no delegate.
    static void resetForTesting();

private:
    std::weak_ptr<UNUserNotificationCenterDelegate> _delegate;
};
