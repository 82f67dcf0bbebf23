/*
 * The application, screen and device singletons are tested together because they act on each
 * other: turning the device can turn the interface, which swaps the screen's bounds, resizes
 * full-screen windows and changes the status bar. Lifecycle transitions are followed through a
 * recording delegate and through posted notifications, and also through what they write to the
 * user defaults file. Since the singletons outlive a test, the fixture resets them afterwards.
 * Tests that touch files work in a temporary home, and delayed work runs when a test advances the
 * main run loop or drains its queues.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/TestSupport.h"

namespace {

class Application : public testing::Test {
protected:
    // The singletons are shared by the whole process, so a changed screen size, orientation or
    // delegate would otherwise leak into the next test. The observers must go as well, because
    // their blocks capture this fixture and would be left with a dangling pointer.
    void TearDown() override {
        UIApplication::sharedApplication()->resetForTesting();
        UIScreen::mainScreen()->resetToDefaults();
        UIDevice::currentDevice()->resetForTesting();
        for (auto& token : tokens) NSNotificationCenter::defaultCenter()->removeObserver(token);
    }
    // Adds the name of each matching notification to posted in order of arrival. The token is kept
    // because it is what TearDown needs to remove the observer.
    void observe(const std::string& name) {
        tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, nullptr, [this](const NSNotification& n) { posted.push_back(n.name()); }));
    }
    std::vector<std::shared_ptr<NSObject>> tokens;
    std::vector<std::string> posted;
};

// Logs each lifecycle callback under a short name, so that a test can compare the whole sequence
// at once. mainWindow stays null until a test sets it, and window() then returns null too.
struct RecordingAppDelegate : UIApplicationDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<UIWindow> mainWindow;
    std::shared_ptr<UIWindow> window() const override { return mainWindow; }
    bool didFinishLaunchingWithOptions(UIApplication&, const NSDictionary&) override {
        calls.push_back("didFinishLaunching");
        return true;
    }
    void applicationWillResignActive(UIApplication&) override { calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { calls.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication&) override { calls.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(UIApplication&) override { calls.push_back("didBecomeActive"); }
    void applicationWillTerminate(UIApplication&) override { calls.push_back("willTerminate"); }
};

TEST_F(Application, StateTransitionsTellTheDelegateAndPost) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<RecordingAppDelegate>();
    app->setDelegate(delegate);
    // Observers are registered before launch, or the first notifications would be missed.
    for (auto& name : {UIApplicationDidFinishLaunchingNotification, UIApplicationWillResignActiveNotification,
                       UIApplicationDidEnterBackgroundNotification, UIApplicationWillEnterForegroundNotification,
                       UIApplicationDidBecomeActiveNotification, UIApplicationWillTerminateNotification})
        observe(name);

    EXPECT_EQ(app->applicationState(), UIApplicationStateInactive);
    app->finishLaunching();
    EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
    // Going to the background from the active state takes two steps, resigning active and then
    // entering the background. The repeated call below must add nothing, which is why each step
    // appears once in the lists.
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationStateBackground);
    app->enterBackground();  // already there: nothing
    app->enterForeground();
    EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
    app->terminate();

    // The callbacks and the notifications are kept in separate lists. That fixes the order within
    // each list, but not whether the delegate or the observers hear of a step first.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"didFinishLaunching", "didBecomeActive", "willResignActive", "didEnterBackground",
                                        "willEnterForeground", "didBecomeActive", "willTerminate"}));
    EXPECT_EQ(posted, (std::vector<std::string>{
                          "UIApplicationDidFinishLaunchingNotification", "UIApplicationDidBecomeActiveNotification",
                          "UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                          "UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification",
                          "UIApplicationWillTerminateNotification"}));
}

TEST_F(Application, BackgroundAndTerminationSaveTheHeldBackDefaults) {
    NimbravaTest::ScopedTemporaryHome home;
    // The shared defaults are reset once the temporary home is in place, so that they work against
    // its file and not one from an earlier test. The reset at the end drops them again before the
    // next test.
    NSUserDefaults::resetStandardUserDefaults();
    auto app = UIApplication::sharedApplication();
    // Launching first makes the application active, so the first step is a real transition;
    // entering the background twice would do nothing.
    app->finishLaunching();
    const std::string path = home.path() + "/Library/Preferences/preferences.json";
    struct Step {
        const char* what;
        std::function<void()> transition;
    } steps[] = {
        {"background", [&] { app->enterBackground(); }},
        {"terminate", [&] { app->terminate(); }},
    };
    for (const auto& step : steps) {
        // The step's own name is the stored value and also the text searched for in the file. Both
        // steps write the same key, so finding "terminate" in the second pass proves a new save
        // and not a leftover from the first.
        NSUserDefaults::standardUserDefaults()->setObject(step.what, "last");
        step.transition();
        // Saved before the transition returned: no clock moved, no queue waited for.
        EXPECT_NE(NimbravaTest::readFile(path).find(step.what), std::string::npos) << step.what;
    }
    NSUserDefaults::resetStandardUserDefaults();
}

// What the delegate synchronizes while the application finishes launching reaches the disk with the held-back
// save, off the main thread; once launched, a synchronize waits for the disk again.
TEST_F(Application, TheLaunchsSynchronizeWaitsForTheHoldBackNotTheDisk) {
    NimbravaTest::ScopedTemporaryHome home;
    NSUserDefaults::resetStandardUserDefaults();
    // Synchronizes in both launch callbacks, so the hold-back has to last through didBecomeActive
    // and not just didFinishLaunching. The first result is kept in answered, since a held-back
    // synchronize must still report success.
    struct SynchronizingDelegate : UIApplicationDelegate {
        bool didFinishLaunchingWithOptions(UIApplication&, const NSDictionary&) override {
            auto defaults = NSUserDefaults::standardUserDefaults();
            defaults->setBool(false, "GYLand");
            answered = defaults->synchronize();
            return true;
        }
        void applicationDidBecomeActive(UIApplication&) override {
            NSUserDefaults::standardUserDefaults()->setObject("active", "state");
            NSUserDefaults::standardUserDefaults()->synchronize();
        }
        bool answered = false;
    };
    // Atomic because the write hook may run on a background thread while the test reads the count.
    std::atomic<int> onMainThread{0};
    // The hook is called for file writes and counts those made on the main thread. It returns
    // true, and the writes still reach the disk, as the file contents below show.
    NimbravaSetAtomicWriteInterruption([&](const std::string&) {
        if (NSThread::isMainThread()) ++onMainThread;
        return true;
    });
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<SynchronizingDelegate>();
    app->setDelegate(delegate);
    app->finishLaunching();
    EXPECT_TRUE(delegate->answered);
    EXPECT_EQ(onMainThread, 0);
    const std::string path = home.path() + "/Library/Preferences/preferences.json";
    // Draining the background queue first makes the check meaningful: the file is absent because
    // the save is still held back, not because a write has yet to finish.
    NSDispatchWaitForBackgroundWork();
    EXPECT_FALSE(std::filesystem::exists(path));

    // Two steps are needed: the clock has to pass the delay for the save to be started, and the
    // background work has to finish before the file can be read.
    NSRunLoop::mainRunLoop()->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(onMainThread, 0);
    auto file = NSJSONSerialization::JSONObjectWithData(NimbravaTest::readFile(path));
    // Both values arrive in the one file, the flag set in the first callback and the state set in
    // the second.
    EXPECT_EQ(file, PlistValue::dictionary({{"GYLand", false}, {"state", "active"}}));

    NSUserDefaults::standardUserDefaults()->setObject("later", "state");
    // After launch the synchronize writes on the calling thread before it returns, so the count
    // rises to 1 with no clock or queue involved.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    EXPECT_EQ(onMainThread, 1);
    // The hook refers to the local counter, so it must be removed before the test returns.
    NimbravaSetAtomicWriteInterruption(nullptr);
    NSUserDefaults::resetStandardUserDefaults();
}

TEST_F(Application, KeyWindowAndItsFallback) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<RecordingAppDelegate>();
    delegate->mainWindow = UIWindow::windowWithScreenBounds();
    app->setDelegate(delegate);
    EXPECT_TRUE(delegate->mainWindow->isHidden());  // windows start hidden
    {
        // The block holds the sole reference to this window. keyWindow() is empty after the block
        // ends, so the application must not keep its key window alive.
        auto temporary = UIWindow::windowWithScreenBounds();
        temporary->makeKeyAndVisible();
        EXPECT_EQ(app->keyWindow(), temporary);
        EXPECT_FALSE(temporary->isHidden());
    }
    EXPECT_FALSE(app->keyWindow());  // the key window has gone
    // The hook receives the current key window, or null if there is none, and its result becomes
    // the answer. This one falls back to the delegate's window, which is returned even though it
    // is hidden and was never made key.
    UIApplication::setKeyWindowHook([app](std::shared_ptr<UIWindow> key) {
        if (key) return key;
        return app->delegate() ? app->delegate()->window() : nullptr;
    });
    EXPECT_EQ(app->keyWindow(), delegate->mainWindow);

    // The alert window is never shown, yet it has to be listed. Its higher level puts it last.
    auto alert = UIWindow::windowWithScreenBounds();
    alert->setWindowLevel(UIWindowLevelAlert);
    auto windows = app->windows();
    ASSERT_GE(windows.size(), 2u);
    EXPECT_EQ(windows.back(), alert);  // back to front by level
}

TEST_F(Application, StatusBarFollowsTheScreen) {
    auto app = UIApplication::sharedApplication();
    auto screen = UIScreen::mainScreen();
    EXPECT_EQ(screen->bounds(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(screen->scale(), 2);
    // Native bounds are the bounds in points times the scale: 375 * 2 = 750 and 667 * 2 = 1334.
    EXPECT_EQ(screen->nativeBounds(), CGRectMake(0, 0, 750, 1334));
    EXPECT_EQ(app->statusBarFrame(), CGRectMake(0, 0, 375, 20));
    app->setStatusBarHidden(true);
    EXPECT_EQ(app->statusBarFrame(), CGRectZero);
    app->setStatusBarHidden(false);

    // Each case pairs a portrait size with its status bar height and its insets in the order top,
    // left, bottom, right. The two heights need not agree: at 430 by 932 the bar is 54 while the
    // top inset is 59.
    struct Case {
        CGSize size;
        CGFloat statusBar;
        UIEdgeInsets insets;
    };
    const Case cases[] = {
        {{375, 667}, 20, {}},
        {{320, 568}, 20, {}},
        {{375, 812}, 44, {44, 0, 34, 0}},
        {{896, 414}, 44, {44, 0, 34, 0}},  // given landscape: stored portrait
        {{390, 844}, 47, {47, 0, 34, 0}},
        {{430, 932}, 54, {59, 0, 34, 0}},
    };
    for (const auto& c : cases) {
        screen->setPortraitSize(c.size);
        EXPECT_EQ(app->statusBarFrame().size.height, c.statusBar) << NSStringFromCGSize(c.size);
        EXPECT_EQ(screen->safeAreaInsets(), c.insets) << NSStringFromCGSize(c.size);
    }

    // The last case left the screen at 430 by 932, so the size is put back first. The window is
    // created before the turn to show that an existing one is resized, and a single notification
    // is expected for the turn.
    screen->setPortraitSize({375, 667});
    auto window = UIWindow::windowWithScreenBounds();
    observe(UIApplicationDidChangeStatusBarOrientationNotification);
    app->setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(screen->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(window->frame(), CGRectMake(0, 0, 667, 375));  // full-screen windows follow
    EXPECT_EQ(app->statusBarFrame(), CGRectZero);             // phones hide it in landscape
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(Application, SettingsAndRecords) {
    auto app = UIApplication::sharedApplication();
    // The calls nest by count: two begins and one end leave 1, so events are still ignored. The
    // extra end at zero must be absorbed; a count of -1 would make the next begin reach just 0 and
    // have no effect.
    app->beginIgnoringInteractionEvents();
    app->beginIgnoringInteractionEvents();
    app->endIgnoringInteractionEvents();
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    app->endIgnoringInteractionEvents();
    app->endIgnoringInteractionEvents();  // never below zero
    EXPECT_FALSE(app->isIgnoringInteractionEvents());

    app->registerForRemoteNotifications();
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
    app->setApplicationIconBadgeNumber(3);
    app->setIdleTimerDisabled(true);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
    EXPECT_TRUE(app->isIdleTimerDisabled());

    int expired = 0;
    auto task = app->beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    EXPECT_NE(task, UIBackgroundTaskInvalid);
    // Expiry runs the handler once. The task is then ended by its identifier as usual, and no
    // active task may remain.
    app->expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
    app->endBackgroundTask(task);
    EXPECT_EQ(app->activeBackgroundTaskCount(), 0u);
}

TEST_F(Application, NotificationSettingsAreWhatThePersonChoseUntilReset) {
    auto app = UIApplication::sharedApplication();
    EXPECT_EQ(app->currentUserNotificationSettings().types, NSUInteger(UIUserNotificationTypeNone));
    app->setCurrentUserNotificationSettings(
        UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeAlert | UIUserNotificationTypeSound));
    EXPECT_EQ(app->currentUserNotificationSettings().types,
              NSUInteger(UIUserNotificationTypeAlert | UIUserNotificationTypeSound));
    // The reset is called here directly, not left to TearDown, because the return to no types is
    // itself under test.
    app->resetForTesting();
    EXPECT_EQ(app->currentUserNotificationSettings().types, NSUInteger(UIUserNotificationTypeNone));
}

TEST_F(Application, DeviceOrientationNotificationsAreCounted) {
    auto device = UIDevice::currentDevice();
    EXPECT_EQ(device->systemName(), "iOS");
    EXPECT_EQ(device->model(), "iPhone");
    EXPECT_EQ(device->systemVersion(), "16.0");
    EXPECT_EQ(device->userInterfaceIdiom(), UIUserInterfaceIdiomPhone);
    observe(UIDeviceOrientationDidChangeNotification);

    device->setOrientation(UIDeviceOrientationLandscapeLeft);  // not generating: silent
    EXPECT_TRUE(posted.empty());
    device->beginGeneratingDeviceOrientationNotifications();
    // Begin and end are counted: two begins and one end leave 1, so the turn to portrait posts.
    // The next end brings it to 0, and the following turn is silent although orientation() still
    // changes.
    device->beginGeneratingDeviceOrientationNotifications();
    device->endGeneratingDeviceOrientationNotifications();  // one left
    device->setOrientation(UIDeviceOrientationPortrait);
    EXPECT_EQ(posted.size(), 1u);
    device->endGeneratingDeviceOrientationNotifications();
    device->setOrientation(UIDeviceOrientationLandscapeRight);
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(device->orientation(), UIDeviceOrientationLandscapeRight);
    EXPECT_EQ(device->batteryLevel(), -1.0f);
}

TEST_F(Application, TheInterfaceTurnsWithTheDeviceWhereAllowed) {
    // Allows portrait and one landscape side, so a refused turn can be told apart from an allowed
    // one.
    struct PortraitAndLeft : UIApplicationDelegate {
        UIInterfaceOrientationMask supportedInterfaceOrientationsForWindow(UIApplication&,
                                                                            const std::shared_ptr<UIWindow>&) override {
            return UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeLeft;
        }
    };
    auto app = UIApplication::sharedApplication();
    app->setDelegate(std::make_shared<PortraitAndLeft>());
    auto device = UIDevice::currentDevice();
    // Device and interface landscape names are opposites, since the content turns against the
    // device. Device right therefore asks for interface left, which the mask allows; device left
    // asks for interface right, which it doesn't, so the interface stays as it was. Face up has no
    // interface counterpart and changes nothing either.
    device->setOrientation(UIDeviceOrientationLandscapeRight);  // the interface's landscape left
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, CGSizeMake(667, 375));
    device->setOrientation(UIDeviceOrientationLandscapeLeft);  // not allowed
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationLandscapeLeft);
    device->setOrientation(UIDeviceOrientationFaceUp);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationLandscapeLeft);
    device->setOrientation(UIDeviceOrientationPortrait);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
}

TEST_F(Application, IdentifierForVendorIsKeptPerHome) {
    NimbravaTest::ScopedTemporaryHome home;
    auto device = UIDevice::currentDevice();
    auto first = device->identifierForVendor();
    ASSERT_TRUE(first);
    EXPECT_EQ(device->identifierForVendor(), first);
    // A second home takes over while the first is still in scope. The device object is the same,
    // so the identifier has to follow the current home and not be remembered by the device.
    NimbravaTest::ScopedTemporaryHome other;
    EXPECT_NE(device->identifierForVendor(), first);
}

TEST_F(Application, OpeningURLsIsRecorded) {
    auto app = UIApplication::sharedApplication();
    std::vector<bool> answers;
    app->openURL(NSURL::URLWithString("https://example.com/help"), {}, [&](bool ok) { answers.push_back(ok); });
    // A null completion is accepted. This call adds no answer, which is why three opens give two
    // results.
    app->openURL(NSURL::URLWithString(UIApplicationOpenSettingsURLString), {}, nullptr);
    app->openURL(NSURL::URLWithString("weixin://dl/business"), {}, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());  // the answer comes on the main queue
    // The completions write to the local answers, so the queue has to be run while that vector is
    // still alive.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // Opens that failed are not recorded: the unregistered scheme answered false and is missing
    // from the list.
    ASSERT_EQ(app->openedURLs().size(), 2u);
    EXPECT_EQ(app->openedURLs()[0]->absoluteString(), "https://example.com/help");
    EXPECT_EQ(app->openedURLs()[1]->absoluteString(), "app-settings:");

    EXPECT_FALSE(app->canOpenURL(NSURL::URLWithString("weixin://")));
    // Schemes match without regard to case: registering "WeiXin" makes "weixin" open.
    app->registerOpenableURLScheme("WeiXin");
    EXPECT_TRUE(app->canOpenURL(NSURL::URLWithString("weixin://")));
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("weixin://dl/business")));
    // Both canOpenURL questions count, including the refused one, while the openURL calls add
    // nothing here.
    EXPECT_EQ(app->queriedURLs().size(), 2u);
    EXPECT_FALSE(app->openURL(nullptr));
}

TEST_F(Application, ScreenScaleIsTheImageContextsScale) {
    // The scale is shared with the image contexts, so changing it on the screen shows there at
    // once. In points the size stays the same: 375 * 3 = 1125 and 667 * 3 = 2001.
    UIScreen::mainScreen()->setScale(3);
    EXPECT_EQ(UIGraphicsGetMainScreenScale(), 3);
    EXPECT_EQ(UIScreen::mainScreen()->nativeBounds(), CGRectMake(0, 0, 1125, 2001));
    UIScreen::mainScreen()->resetToDefaults();
    EXPECT_EQ(UIGraphicsGetMainScreenScale(), 2);
}

}  // namespace
