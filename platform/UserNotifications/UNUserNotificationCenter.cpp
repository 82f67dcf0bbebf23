/*
 * Keeps the notification permission and passes notifications to the centre's delegate. The
 * permission is one shared state behind a mutex: a request settles it at once, or waits for a
 * prompt that answerPromptForTesting() answers, and completion handlers run later on a global
 * queue, outside the lock. Notifications take another path: a payload becomes a content, request
 * and notification, the delegate is asked how to present it, and an alert answer puts up a banner
 * whose tap returns through respondToNotification(). The delegate is held weakly, and without one
 * nothing is presented.
 */
#include "UserNotifications/UNUserNotificationCenter.h"

#include <mutex>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSUUID.h"
#include "UIKit/UIApplication.h"
#include "UserNotifications/UNNotificationBanner.h"

namespace {

// The prompt fields decide how the next undecided request ends: promptWaits keeps it open,
// otherwise promptError fails it, otherwise promptAnswer settles it.
struct PermissionState {
    UNAuthorizationStatus status = UNAuthorizationStatusNotDetermined;
    UNAuthorizationOptions granted = UNAuthorizationOptionNone;
    bool promptAnswer = true;
    std::optional<NSError> promptError;
    int prompts = 0;
    // Kept because a waiting prompt is answered later, and a yes then grants exactly these
    // options.
    UNAuthorizationOptions lastRequested = UNAuthorizationOptionNone;
    bool promptWaits = false;
    bool promptShowing = false;
    // Holds the handler that opened the prompt as well as those of requests made while it shows.
    std::vector<UNUserNotificationCenter::AuthorizationHandler> waiting;
};

std::mutex& permissionMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers must hold permissionMutex() for as long as they use the reference.
PermissionState& permission() {
    static PermissionState state;
    return state;
}

// Provisional counts as allowed, so a request made in that status is told it was granted.
bool allows(UNAuthorizationStatus status) {
    return status == UNAuthorizationStatusAuthorized || status == UNAuthorizationStatusProvisional;
}

void answerOnGlobalQueue(UNUserNotificationCenter::AuthorizationHandler handler, bool granted,
                         std::optional<NSError> error) {
    if (!handler) return;
    // The error pointer leads into the queued block's own copy, so it is valid during the call
    // only; a handler that wants to keep the error must copy it. Without an error it is null.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [handler = std::move(handler), granted, error] { handler(granted, error ? &*error : nullptr); });
}

// A prompt's answer is what the application's notification settings report from then on, as the system's do
// (the kinds share their bits); told on the main queue, where the application object lives.
void mirrorIntoApplication(UNAuthorizationOptions granted) {
    // Callers hold the permission lock here, so the change is queued rather than made in place.
    // Bits other than badge, sound and alert are masked out.
    dispatch_async(dispatch_get_main_queue(), [granted] {
        UIApplication::sharedApplication()->setCurrentUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(
            granted & (UNAuthorizationOptionBadge | UNAuthorizationOptionSound | UNAuthorizationOptionAlert)));
    });
}

UNNotificationSetting settingFor(const PermissionState& state, UNAuthorizationOptions kind) {
    // Before the person has decided, no kind is reported as enabled or disabled. After a grant of
    // alert alone, alert is enabled while badge and sound are disabled.
    if (state.status == UNAuthorizationStatusNotDetermined) return UNNotificationSettingNotSupported;
    return allows(state.status) && (state.granted & kind) ? UNNotificationSettingEnabled : UNNotificationSettingDisabled;
}

}  // namespace

UNNotificationRequest::Ptr UNNotificationRequest::requestWithIdentifier(std::string identifier,
                                                                        UNNotificationContent::Ptr content) {
    auto request = NSAlloc<UNNotificationRequest>();
    request->_identifier = std::move(identifier);
    // Missing content is replaced by an empty one, so a request made here has content to read.
    request->_content = content ? std::move(content) : NSAlloc<UNNotificationContent>();
    return request;
}

UNNotification::Ptr UNNotification::notificationWithRequest(UNNotificationRequest::Ptr request, NSDate date) {
    auto notification = NSAlloc<UNNotification>();
    notification->_request = std::move(request);
    notification->_date = date;
    return notification;
}

UNNotificationResponse::Ptr UNNotificationResponse::responseWithNotification(UNNotification::Ptr notification,
                                                                             std::string actionIdentifier) {
    auto response = NSAlloc<UNNotificationResponse>();
    response->_notification = std::move(notification);
    response->_actionIdentifier = std::move(actionIdentifier);
    return response;
}

UNUserNotificationCenter::Ptr UNUserNotificationCenter::currentNotificationCenter() {
    static Ptr center = NSAlloc<UNUserNotificationCenter>();
    return center;
}

// Prompts only while the status is undecided. Afterwards the handler gets the standing decision
// and the options are not looked at: if alert was granted first, a later request for badge is told
// true, yet badge stays disabled.
void UNUserNotificationCenter::requestAuthorizationWithOptions(UNAuthorizationOptions options,
                                                               AuthorizationHandler completionHandler) {
    bool granted = false;
    std::optional<NSError> error;
    {
        std::lock_guard lock(permissionMutex());
        auto& state = permission();
        if (state.status == UNAuthorizationStatusNotDetermined) {
            // A request made while the prompt shows joins it without a second prompt. Its options
            // are not recorded, so the answer grants those of the request that opened the prompt.
            if (state.promptShowing) {
                state.waiting.push_back(std::move(completionHandler));
                return;
            }
            ++state.prompts;
            state.lastRequested = options;
            if (state.promptWaits) {
                state.promptShowing = true;
                state.waiting.push_back(std::move(completionHandler));
                return;
            }
            // An error leaves the status undecided and the application's settings unchanged, so
            // the next request prompts again.
            if (state.promptError) {
                error = state.promptError;
            } else {
                state.status = state.promptAnswer ? UNAuthorizationStatusAuthorized : UNAuthorizationStatusDenied;
                state.granted = state.promptAnswer ? options : UNAuthorizationOptionNone;
                mirrorIntoApplication(state.granted);
            }
        }
        granted = !error && allows(state.status);
    }
    // Reached after the lock is released. A handler that asks the centre something else can take
    // the mutex itself.
    answerOnGlobalQueue(std::move(completionHandler), granted, error);
}

void UNUserNotificationCenter::getNotificationSettingsWithCompletionHandler(
    std::function<void(const UNNotificationSettings&)> completionHandler) {
    // The handler gets a snapshot taken under one lock, so its status and its three kinds belong
    // together even if the permission changes before it runs.
    UNNotificationSettings settings;
    {
        std::lock_guard lock(permissionMutex());
        auto& state = permission();
        settings.authorizationStatus = state.status;
        settings.badgeSetting = settingFor(state, UNAuthorizationOptionBadge);
        settings.soundSetting = settingFor(state, UNAuthorizationOptionSound);
        settings.alertSetting = settingFor(state, UNAuthorizationOptionAlert);
    }
    if (!completionHandler) return;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [handler = std::move(completionHandler), settings] { handler(settings); });
}

void UNUserNotificationCenter::setAuthorizationStatusForTesting(UNAuthorizationStatus status,
                                                                UNAuthorizationOptions granted) {
    std::lock_guard lock(permissionMutex());
    permission().status = status;
    // A status that does not allow notifications drops the given options, so no kind can be left
    // granted under a denial. Unlike a prompt's answer, this is not passed on to the application's
    // settings.
    permission().granted = allows(status) ? granted : UNAuthorizationOptionNone;
}

// Used by the next prompt that does not wait. While an error is set it wins over the answer;
// calling again without one clears it.
void UNUserNotificationCenter::setPromptAnswerForTesting(bool granted, std::optional<NSError> error) {
    std::lock_guard lock(permissionMutex());
    permission().promptAnswer = granted;
    permission().promptError = std::move(error);
}

int UNUserNotificationCenter::promptCountForTesting() {
    std::lock_guard lock(permissionMutex());
    return permission().prompts;
}

UNAuthorizationOptions UNUserNotificationCenter::lastRequestedOptionsForTesting() {
    std::lock_guard lock(permissionMutex());
    return permission().lastRequested;
}

// Affects prompts opened from now on. Turning it off does not answer one that is already showing.
void UNUserNotificationCenter::setPromptWaitsForTesting(bool waits) {
    std::lock_guard lock(permissionMutex());
    permission().promptWaits = waits;
}

void UNUserNotificationCenter::answerPromptForTesting(bool granted) {
    std::vector<AuthorizationHandler> waiting;
    {
        std::lock_guard lock(permissionMutex());
        auto& state = permission();
        // Without a showing prompt the call changes nothing, so answering twice keeps the first
        // decision.
        if (!state.promptShowing) return;
        state.promptShowing = false;
        state.status = granted ? UNAuthorizationStatusAuthorized : UNAuthorizationStatusDenied;
        state.granted = granted ? state.lastRequested : UNAuthorizationOptionNone;
        mirrorIntoApplication(state.granted);
        // The handlers are moved out under the lock and queued after it, which leaves the list
        // empty for any later prompt.
        waiting.swap(state.waiting);
    }
    for (auto& handler : waiting) answerOnGlobalQueue(std::move(handler), granted, std::nullopt);
}

int UNUserNotificationCenter::waitingRequestCountForTesting() {
    std::lock_guard lock(permissionMutex());
    return static_cast<int>(permission().waiting.size());
}

// An alert given as text becomes the body and leaves the title empty: {\"aps\": {\"alert\":
// \"Hi\"}} gives the body \"Hi\". An alert with fields fills title and body separately, skipping
// any that is not text. The whole payload stays in userInfo, and each call makes a new identifier,
// so the same payload sent twice gives two distinct requests.
UNNotification::Ptr UNUserNotificationCenter::notificationWithPayload(const NSDictionary& userInfo) {
    auto content = NSAlloc<UNNotificationContent>();
    content->userInfo = userInfo;
    const PlistValue payload(userInfo);
    const PlistValue alert = payload["aps"]["alert"];
    if (alert.isString()) {
        content->body = alert.stringValue();
    } else if (alert.isDictionary()) {
        if (alert["title"].isString()) content->title = alert["title"].stringValue();
        if (alert["body"].isString()) content->body = alert["body"].stringValue();
    }
    auto request = UNNotificationRequest::requestWithIdentifier(NSUUID::UUID().UUIDString(), content);
    return UNNotification::notificationWithRequest(request, NSDate::date());
}

std::shared_ptr<UNUserNotificationCenter::Presentation> UNUserNotificationCenter::presentNotificationForTesting(
    const NSDictionary& userInfo) {
    // Shared with the completion, so the delegate may answer after the return. Without a delegate
    // it comes back uncompleted. This path records the chosen options and puts up no banner.
    auto record = std::make_shared<Presentation>();
    auto delegate = _delegate.lock();
    if (!delegate) return record;
    delegate->willPresentNotification(*this, notificationWithPayload(userInfo),
                                      [record](UNNotificationPresentationOptions options) {
                                          if (record->completed.exchange(true)) {
                                              ++record->ignoredCalls;
                                              return;
                                          }
                                          record->options = options;
                                      });
    return record;
}

std::shared_ptr<UNUserNotificationCenter::Tap> UNUserNotificationCenter::tapNotificationForTesting(
    const NSDictionary& userInfo, const std::string& actionIdentifier) {
    auto record = std::make_shared<Tap>();
    auto delegate = _delegate.lock();
    if (!delegate) return record;
    auto response = UNNotificationResponse::responseWithNotification(notificationWithPayload(userInfo), actionIdentifier);
    delegate->didReceiveNotificationResponse(*this, response, [record] {
        // The first call completes the record; later ones are just counted.
        if (record->completed.exchange(true)) ++record->ignoredCalls;
    });
    return record;
}

void UNUserNotificationCenter::presentRemoteNotification(const NSDictionary& userInfo) {
    const PlistValue alert = PlistValue(userInfo)["aps"]["alert"];
    // A payload without an alert ends here, and the delegate is not asked about it.
    if (!alert.isString() && !alert.isDictionary()) return;
    auto delegate = _delegate.lock();
    if (!delegate) return;
    auto notification = notificationWithPayload(userInfo);
    // Shared by all copies of the completion and atomic because they may run on different threads.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The platform takes the first answer only, from any thread; the banner goes up on the main queue.
    delegate->willPresentNotification(*this, notification, [notification, answered](UNNotificationPresentationOptions options) {
        // The exchange comes first, so an answer without the alert option is used up too, and a
        // later one that asks for an alert shows nothing.
        if (answered->exchange(true) || !(options & UNNotificationPresentationOptionAlert)) return;
        dispatch_async(dispatch_get_main_queue(), [notification] { UNNotificationBanner::show(notification); });
    });
}

void UNUserNotificationCenter::respondToNotification(const UNNotification::Ptr& notification,
                                                     const std::string& actionIdentifier) {
    auto delegate = _delegate.lock();
    if (!delegate || !notification) return;
    // The delegate must be given a completion to call, but nothing waits for it here.
    delegate->didReceiveNotificationResponse(*this, UNNotificationResponse::responseWithNotification(notification, actionIdentifier),
                                             [] {});
}

void UNUserNotificationCenter::resetForTesting() {
    {
        std::lock_guard lock(permissionMutex());
        // Handlers still waiting on a prompt are dropped without being called, and the prompt
        // counts as closed.
        permission() = PermissionState{};
    }
    currentNotificationCenter()->_delegate.reset();
    // Runs after the inner block, so the permission lock is not held while views are taken down.
    UNNotificationBanner::hide();
}
