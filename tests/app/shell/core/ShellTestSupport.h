#pragma once
// What the shell's tests share: the application delegate made the application's, its window shown and key,
// the process hooks of the program installed, and every record the shell touches put back afterwards.
// Reached as "app/shell/core/ShellTestSupport.h".

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppTrackingTransparency/ATTrackingManager.h"
#include "BUAdSDK/BUAdSDK.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSUserDefaults.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "MSAdSDK/MSAdSDK.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UserNotifications/UNUserNotificationCenter.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "home/SAHomeAlertManager.h"
#include "network/SAAppSettings.h"
#include "network/SAUserInfo.h"
#include "shell/AppDelegate.h"
#include "shell/NimbravaLoadHooks.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace ShellTest {

// Records the names of the notifications posted while it lives, in order.
class PostedNames {
public:
    explicit PostedNames(std::vector<std::string> names) {
        for (const auto& name : names) {
            auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, nullptr, [this](const NSNotification& note) { posted.push_back(note.name()); });
            _tokens.push_back(token);
        }
    }
    ~PostedNames() {
        for (const auto& token : _tokens) NSNotificationCenter::defaultCenter()->removeObserver(token);
    }
    size_t count(const std::string& name) const { return size_t(std::count(posted.begin(), posted.end(), name)); }
    std::vector<std::string> posted;

private:
    std::vector<std::shared_ptr<NSObject>> _tokens;
};

class ShellTest : public NimbravaTest::RunLoopTest {
protected:
    // The home page asks the service for what it shows, and nobody answers in these tests: lets those answers
    // come, and what they start run out, within bounds (ten rounds of up to 1 s, the clock a second each).
    void settleServiceReplies() {
        for (int round = 0; round < 10 && pending() > _pendingAtStart; ++round) {
            NSDispatchWaitForBackgroundWork();
            if (loop->runUntil([&] { return pending() <= _pendingAtStart; }, 1)) break;
            loop->advance(1);
        }
    }
    void SetUp() override {
        RunLoopTest::SetUp();
        NimbravaRunLoadHooks();
        NSUserDefaults::resetStandardUserDefaults();
        // The one-time add-device guide counts as seen: a home page opened here shows no prompt of its own.
        NSUserDefaults::standardUserDefaults()->setBool(true, SAHomeAlertManager::guideShownKey);
        application->resetForTesting();
        UNUserNotificationCenter::resetForTesting();
        ATTrackingManager::resetForTesting();
        BUAdSDKManager::resetForTesting();
        GDTSDKConfig::resetForTesting();
        MSAdSDK::resetForTesting();
        SAUserInfo::clearUserToken();
        uprightScreen();
        delegate = NSNew<AppDelegate>();
        application->setDelegate(delegate);
        window = UIWindow::windowWithScreenBounds();
        delegate->setWindow(window);
        window->makeKeyAndVisible();
        input = std::make_unique<UIEventInjector>(window);
    }
    void TearDown() override {
        settleRequests();
        if (_savedSettings) SAAppSettings::setShared(*_savedSettings);
        input.reset();
        window->setRootViewController(nullptr);
        window->setHidden(true);
        // Long enough for the longest error notice a late failure shows.
        loop->advance(5);
        SAUserInfo::clearUserToken();
        loop->advance(1);
        application->resetForTesting();
        UNUserNotificationCenter::resetForTesting();
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
        uprightScreen();
        NSUserDefaults::resetStandardUserDefaults();
        RunLoopTest::TearDown();
    }
    // A stored session for the demo account, as a sign-in leaves it.
    static void storeSession(const std::string& accessToken = "access-1") {
        SAUserInfo::saveToken({{"accessToken", accessToken},
                               {"accessTokenExpire", 7200},
                               {"refreshToken", "refresh-1"},
                               {"refreshTokenExpire", 86400},
                               {"dateStr", "20261216 09:00:00"}});
    }
    // Every service at the address (its CA too, when given) and the push service off, until the test ends.
    void pointServicesAt(const std::string& baseURL, const std::string& caFile = {}) {
        if (!_savedSettings) _savedSettings = SAAppSettings::shared();
        SAAppSettings settings = *_savedSettings;
        settings.accountBaseURL = settings.deviceBaseURL = settings.webBaseURL = baseURL;
        if (!caFile.empty()) settings.caFile = caFile;
        settings.pushBaseURL.clear();
        SAAppSettings::setShared(settings);
    }
    // A loopback port nobody serves: every request fails at once.
    void pointServicesAtNobody() { pointServicesAt("https://127.0.0.1:9"); }
    // Under load a failed request's reply can come after the test's last step; its error notice and timer
    // must come in while the clock still moves.
    void settleRequests() {
        loop->runUntil(NimbravaTest::serviceClientsIdle, 10);
    }
    // The phone held upright, the interface in portrait.
    void uprightScreen() {
        UIDevice::currentDevice()->resetForTesting();
        application->setStatusBarOrientation(UIInterfaceOrientationPortrait);
        loop->advance(1);
    }
    static void markInstalled() {
        NSUserDefaults::standardUserDefaults()->setBool(true, "SA_AppIsInstalled");
    }

    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<UIWindow> window;
    std::unique_ptr<UIEventInjector> input;

private:
    std::optional<SAAppSettings> _savedSettings;
};

}  // namespace ShellTest
