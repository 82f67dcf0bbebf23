/*
 * Drives the application's life cycle and keeps its windows, status bar, URL records, background
 * tasks and event routing. The state moves between active, inactive and background; a transition
 * method first checks that it starts from the right state, then tells the delegate and posts a
 * notification to observers. Bigger moves are built from smaller ones: launching and entering the
 * foreground finish through becomeActive, and entering the background goes through resignActive.
 * Windows are held weakly, so their owners decide how long they live. Delegate calls go through a
 * local copy of the shared pointer, so the delegate survives being replaced during its own
 * callback.
 */
#include "UIKit/UIApplication.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSUserActivity.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {
// One hook for the whole process, not one per application object: keyWindow reads it,
// setKeyWindowHook replaces it and resetForTesting empties it.
UIApplication::KeyWindowHook& keyWindowHook() {
    static UIApplication::KeyWindowHook hook;
    return hook;
}

// Entries must be lower case, because isOpenable lowers a URL's scheme before comparing.
const char* const systemSchemes[] = {"http", "https", "tel", "telprompt", "sms", "mailto",
                                     "itms-apps", "itms-appss", "app-settings"};
}  // namespace

UIApplication::UIApplication() : _mainScreen(UIScreen::mainScreen().get()) {}
UIApplication::~UIApplication() = default;

UIApplication::Ptr UIApplication::sharedApplication() {
    static const auto application = NSNew<UIApplication>();
    return application;
}

// Passes the application as the notification's sender. shared_from_this needs an object already
// owned by a shared pointer, so this cannot be called from the constructor.
void UIApplication::post(const std::string& name, const NSDictionary& userInfo) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, shared_from_this(), userInfo);
}

// Windows.

void UIApplication::registerWindow(const std::shared_ptr<UIWindow>& window) {
    // Entries of destroyed windows are dropped only here; in between, windows() skips them when
    // the lock fails.
    std::erase_if(_windows, [](const std::weak_ptr<UIWindow>& w) { return w.expired(); });
    _windows.push_back(window);
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> result;
    for (auto& weak : _windows)
        if (auto window = weak.lock()) result.push_back(window);
    // The sort must be stable to keep registration order within a level: A at level 0, B at 1 and
    // C at 0 come out as A, C, B.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return result;
}

// The old window resigns while it is still recorded as key, and the new one is recorded before it
// is told, so a callback that asks for the key window sees a matching answer. Setting the current
// key window again does nothing, and nil just leaves no key window.
void UIApplication::setKeyWindow(const std::shared_ptr<UIWindow>& window) {
    auto old = _keyWindow.lock();
    if (old == window) return;
    if (old) old->resignKeyWindow();
    _keyWindow = window;
    if (window) window->becomeKeyWindow();
}

// An installed hook has the last word: it is handed the recorded key window, or nil if that is
// gone, and its answer is returned as it is.
std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    auto window = _keyWindow.lock();
    if (auto& hook = keyWindowHook()) return hook(window);
    return window;
}

void UIApplication::setKeyWindowHook(KeyWindowHook hook) { keyWindowHook() = std::move(hook); }

// State.

void UIApplication::finishLaunching(const NSDictionary& launchOptions) {
    if (_launched) return;
    _launched = true;
    _state = UIApplicationStateInactive;
    auto keep = self<UIApplication>();
    // The launch's own synchronize calls do not hold up its first frame (NSUserDefaults.h).
    NSUserDefaults::HeldBackSynchronize heldBack;
    if (auto d = _delegate) {
        d->willFinishLaunchingWithOptions(*this, launchOptions);
        d->didFinishLaunchingWithOptions(*this, launchOptions);
    }
    post(UIApplicationDidFinishLaunchingNotification, launchOptions);
    becomeActive();
}

// The delegate is told while the state is still active; observers of the notification already see
// inactive.
void UIApplication::resignActive() {
    if (_state != UIApplicationStateActive) return;
    if (auto d = _delegate) d->applicationWillResignActive(*this);
    _state = UIApplicationStateInactive;
    post(UIApplicationWillResignActiveNotification);
}

void UIApplication::enterBackground() {
    resignActive();
    // From active, resignActive has just made the state inactive, so the path is active, inactive,
    // background. A call when already in the background stops here.
    if (_state != UIApplicationStateInactive) return;
    _state = UIApplicationStateBackground;
    if (auto d = _delegate) d->applicationDidEnterBackground(*this);
    post(UIApplicationDidEnterBackgroundNotification);
    // What the delegate and observers set is on disk before the process may be stopped.
    NSUserDefaults::saveStandardUserDefaults();
}

// The delegate still sees the background state, while observers see inactive; becomeActive then
// completes the move.
void UIApplication::enterForeground() {
    if (_state != UIApplicationStateBackground) return;
    if (auto d = _delegate) d->applicationWillEnterForeground(*this);
    _state = UIApplicationStateInactive;
    post(UIApplicationWillEnterForegroundNotification);
    becomeActive();
}

void UIApplication::becomeActive() {
    if (_state != UIApplicationStateInactive) return;
    _state = UIApplicationStateActive;
    if (auto d = _delegate) d->applicationDidBecomeActive(*this);
    post(UIApplicationDidBecomeActiveNotification);
}

// Has no state check and leaves the state as it is, so each call tells the delegate, posts and
// saves again.
void UIApplication::terminate() {
    if (auto d = _delegate) d->applicationWillTerminate(*this);
    post(UIApplicationWillTerminateNotification);
    NSUserDefaults::saveStandardUserDefaults();
}

void UIApplication::receiveMemoryWarning() {
    if (auto d = _delegate) d->applicationDidReceiveMemoryWarning(*this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

// Status bar.

CGRect UIApplication::statusBarFrame() const {
    if (_statusBarHidden) return CGRectZero;
    auto screen = UIScreen::mainScreen();
    CGFloat height = screen->statusBarHeight();
    if (height <= 0) return CGRectZero;
    return CGRectMake(0, 0, screen->bounds().size.width, height);
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation, bool) {
    if (orientation == statusBarOrientation()) return;
    // The notification before the turn carries the new orientation and the one after it carries
    // the old. Going from portrait to landscape left, the first holds landscape left and the
    // second portrait, so the old value must be read before the screen turns.
    NSDictionary info{{UIApplicationStatusBarOrientationUserInfoKey, PlistValue(long(orientation))}};
    post(UIApplicationWillChangeStatusBarOrientationNotification, info);
    UIInterfaceOrientation old = statusBarOrientation();
    UIScreen::mainScreen()->setInterfaceOrientation(orientation);
    post(UIApplicationDidChangeStatusBarOrientationNotification,
         {{UIApplicationStatusBarOrientationUserInfoKey, PlistValue(long(old))}});
    post(UIApplicationDidChangeStatusBarFrameNotification);
}

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool) { _statusBarStyle = style; }

void UIApplication::setStatusBarHidden(bool hidden, UIStatusBarAnimation) {
    if (hidden == _statusBarHidden) return;
    _statusBarHidden = hidden;
    UIWindow::setNeedsUpdatePass();
    post(UIApplicationDidChangeStatusBarFrameNotification);
}

UIInterfaceOrientationMask UIApplication::supportedInterfaceOrientationsForWindow(const std::shared_ptr<UIWindow>& window) {
    if (auto d = _delegate) return d->supportedInterfaceOrientationsForWindow(*this, window);
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

void UIApplication::deviceOrientationDidChange(UIDeviceOrientation orientation) {
    UIInterfaceOrientation interface;
    switch (orientation) {
        case UIDeviceOrientationPortrait: interface = UIInterfaceOrientationPortrait; break;
        case UIDeviceOrientationPortraitUpsideDown: interface = UIInterfaceOrientationPortraitUpsideDown; break;
        // The device turned left puts the interface's top on the right, and the other way round.
        case UIDeviceOrientationLandscapeLeft: interface = UIInterfaceOrientationLandscapeRight; break;
        case UIDeviceOrientationLandscapeRight: interface = UIInterfaceOrientationLandscapeLeft; break;
        // Other orientations, such as flat or unknown, have no matching interface orientation, so
        // the interface stays as it is.
        default: return;
    }
    // The key window's controller (its root or the one presented over it) and the delegate decide.
    UIWindowScene::rotateInterfaceIfAllowed(interface);
}

// URLs.

bool UIApplication::handleIncomingURL(const std::shared_ptr<NSURL>& url, const NSDictionary& options) {
    auto delegate = _delegate;
    if (!delegate || !url) return false;
    std::string scheme = url->scheme();
    if (scheme == "https" || scheme == "http") {
        auto activity = NSAlloc<NSUserActivity>();
        activity->initWithActivityType(NSUserActivityTypeBrowsingWeb);
        activity->setWebpageURL(url);
        // The restoration handler given to the delegate ignores the objects it receives; only the
        // delegate's answer is passed back.
        return delegate->continueUserActivity(*this, activity, [](const std::vector<std::shared_ptr<NSObject>>&) {});
    }
    return delegate->openURL(*this, url, options);
}

// Ignores case, so "HTTPS" matches "https". The URL must not be nil; both callers check that
// first. The cast to unsigned char matters because tolower is undefined for negative values.
bool UIApplication::isOpenable(const std::shared_ptr<NSURL>& url) const {
    std::string scheme = url->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme.empty()) return false;
    for (const char* known : systemSchemes)
        if (scheme == known) return true;
    return std::find(_extraSchemes.begin(), _extraSchemes.end(), scheme) != _extraSchemes.end();
}

bool UIApplication::canOpenURL(const std::shared_ptr<NSURL>& url) {
    if (!url) return false;
    // Recorded before the answer is known, so refused URLs are listed too, whereas openURL records
    // only those it accepts.
    _queriedURLs.push_back(url);
    return isOpenable(url);
}

void UIApplication::registerOpenableURLScheme(const std::string& scheme) {
    std::string lower = scheme;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (!lower.empty()) _extraSchemes.push_back(lower);
}

bool UIApplication::openURL(const std::shared_ptr<NSURL>& url) {
    if (!url || !isOpenable(url)) return false;
    _openedURLs.push_back(url);
    return true;
}

void UIApplication::openURL(const std::shared_ptr<NSURL>& url, const NSDictionary&, std::function<void(bool)> completion) {
    // The work is done at once and only the answer is deferred; the completion also runs, with
    // false, for a nil or unopenable URL.
    bool success = openURL(url);
    // The platform answers on the main queue, after the call has returned.
    if (completion) NSRunLoop::mainRunLoop()->performBlock([completion, success] { completion(success); });
}

// Background tasks.

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    // Counting starts at 1, which keeps 0 free for UIBackgroundTaskInvalid.
    UIBackgroundTaskIdentifier identifier = _nextBackgroundTask++;
    _backgroundTasks.push_back({identifier, std::move(handler)});
    return identifier;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier task) {
    std::erase_if(_backgroundTasks, [&](const BackgroundTask& t) { return t.identifier == task; });
}

void UIApplication::expireBackgroundTasks() {
    // Iterates over a copy, because a handler will usually call endBackgroundTask, which erases
    // from the list. Running a handler does not end its task: it stays counted until it is ended.
    auto tasks = _backgroundTasks;
    for (auto& task : tasks)
        if (task.expiration) task.expiration();
}

// Events.

void UIApplication::sendEvent(const std::shared_ptr<UIEvent>& event) {
    if (!event || isIgnoringInteractionEvents()) return;
    auto keep = self<UIApplication>();
    // Collects the distinct windows first, so each gets the event once however many of its touches
    // changed. With two moving touches in A and a stationary one in B, A gets the event once and B
    // not at all. The strong references keep the windows alive while handlers run.
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (auto& touch : event->touches()) {
        if (touch->phase() == UITouchPhaseStationary) continue;
        auto window = touch->window();
        if (window && std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
    }
    for (auto& window : windows) window->sendEvent(event);
}

// The key window is forgotten without being told to resign. The background task counter is not
// rewound, so an identifier kept from before the reset cannot match a later task.
void UIApplication::resetForTesting() {
    _delegate.reset();
    _keyWindow.reset();
    _state = UIApplicationStateInactive;
    _launched = false;
    _statusBarStyle = UIStatusBarStyleDefault;
    _statusBarHidden = false;
    _openedURLs.clear();
    _queriedURLs.clear();
    _extraSchemes.clear();
    _idleTimerDisabled = false;
    _badgeNumber = 0;
    _layoutDirection = UIUserInterfaceLayoutDirectionLeftToRight;
    _networkActivityIndicatorVisible = false;
    _ignoringEvents = 0;
    _remoteNotificationRegistrations = 0;
    _userNotificationSettings = {};
    _backgroundTasks.clear();
    keyWindowHook() = nullptr;
}
