/*
 * Takes the application delegate through launch, background, foreground and termination, and
 * checks what each leaves in the windows, the preferences, the keychain and the outside SDKs. The
 * fixture clears the SDKs' recorded state and the delegate's window, and its launch helper runs
 * the launch and drains the work it queued. Delays are stepped on the manual clock, so a test can
 * look just before and just after a moment. Switches, sessions and system versions are set before
 * the launch, because it reads them while it runs. Much of this state is shared by the process, so
 * it has to be reset between tests and between the rounds of a loop.
 */
#include <gtest/gtest.h>

#include <map>

#include "Bugly/Bugly.h"
#include "Foundation/NSLocale.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "RealReachability/RealReachability.h"
#include "SDKRecorder/SDKCallLog.h"
#include "TencentOpenAPI/TencentOAuth.h"
#include "UMCommon/UMConfigure.h"
#include "UIKit/UIDevice.h"
#include "WechatOpenSDK/WXApi.h"
#include "YZBaseSDK/YZBaseSDK.h"
#include "account/SALoginViewController.h"
#include "app/shell/core/ShellTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/SALanguageTools.h"
#include "mine/SANewFeatureViewController.h"
#include "network/SAAppSettings.h"
#include "network/SAPushToken.h"
#include "network/SAReNewTokenTools.h"
#include "network/SARequestManager.h"
#include "shell/SAADViewController.h"
#include "shell/SANavigationController.h"
#include "shell/SAQQApiManager.h"
#include "shell/SATabBarController.h"
#include "shell/SAThridSdkConfig.h"

namespace {

using ShellTest::PostedNames;

// The whole launch on the manual clock, with the services pointed at a loopback port nobody serves: every
// start-up request fails, which start-up ignores.
class LaunchTest : public ShellTest::ShellTest {
protected:
    // The base fixture goes first, since the delegate and the window used below come from it. The
    // resets drop what an earlier launch in this process left, so a check such as "registerApp was
    // called once" counts this launch alone.
    void SetUp() override {
        ShellTest::SetUp();
        pointServicesAtNobody();
        UMConfigure::resetForTesting();
        Bugly::resetForTesting();
        WXApi::resetForTesting();
        SAQQApiManager::resetForTesting();
        YZSDK::shared()->resetForTesting();
        // The fixture's window stands aside: launch makes the application's own.
        delegate->setWindow(nullptr);
        window->setHidden(true);
    }
    // Undoes a launch in order: the window lets go of its controllers, the probe stops, and
    // leftover work runs out. The base fixture is torn down last because the loop is needed until
    // then.
    void TearDown() override {
        if (auto own = delegate->window()) {
            own->setRootViewController(nullptr);
            own->setHidden(true);
        }
        // The reachability probe a launch starts runs for the process; its timer is not the next test's.
        RealReachability::sharedInstance()->stopNotifier();
        NSDispatchWaitForBackgroundWork();
        // Ten seconds on the manual clock let timers still pending from the test fire now, while
        // the fixture's objects exist, and not in the next test.
        loop->advance(10);
        NSLocale::setPreferredLanguages({});
        SAQQApiManager::resetForTesting();
        ShellTest::TearDown();
    }
    // Background work is waited for first, because it may queue more for the main loop, which is
    // drained after it. The clock does not move, so anything the launch delays stays pending until
    // a test advances the loop.
    void launch() {
        application->finishLaunching();
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
    }
    // Null both before the launch has made a window and while the window has no root yet; the
    // tests of the delayed root rely on the second case.
    UIViewController::Ptr root() const { return delegate->window() ? delegate->window()->rootViewController() : nullptr; }
    // Login counts as the root only as the first page of a navigation controller. A root of
    // another kind, or none, makes the cast null and ends the check before the pages are read.
    bool loginIsRoot() const {
        auto navigation = std::dynamic_pointer_cast<SANavigationController>(root());
        return navigation && std::dynamic_pointer_cast<SALoginViewController>(navigation->viewControllers().front());
    }
};

TEST_F(LaunchTest, AFirstLaunchRunsEveryStepAndShowsTheGuide) {
    NSLocale::setPreferredLanguages({"zh-Hant-TW"});
    NSProcessInfo::processInfo()->setSystemVersion("16.0");
    launch();
    auto own = delegate->window();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isKeyWindow());
    EXPECT_FALSE(own->isHidden());
    EXPECT_TRUE(own->backgroundColor()->isEqual(UIColor::whiteColor()));
    // The region is dropped from the system's preference: zh-Hant-TW is kept as zh-Hant.
    EXPECT_EQ(SALanguageTools::language(), "zh-Hant");
    // The splash switch is absent: the splash path, which on a first run shows the guide.
    EXPECT_TRUE(std::dynamic_pointer_cast<SANewFeatureViewController>(root()));
    EXPECT_TRUE(UMConfigure::isInitialized());
    EXPECT_EQ(UMConfigure::channel(), "App Store");
    EXPECT_EQ(WXApi::callsForTesting().countOf("registerApp"), 1u);
    EXPECT_TRUE(SAQQApiManager::shareInstance()->oauth());
    EXPECT_TRUE(YZSDK::shared()->isInitialized());
    EXPECT_EQ(YZSDK::shared()->config()->clientId(), SAThridSdkConfig::shopUserAgent());
    EXPECT_TRUE(Bugly::isStarted());
    EXPECT_TRUE(UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications());
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    EXPECT_EQ(sdk->akskPort(), 7999);
    EXPECT_TRUE(sdk->hasAkskKeys());
    // The stored value is an optional, so a preference that was never written fails here even if
    // the SDK has no address and the right side is empty.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("secondSeverceUrl"), sdk->QZSPlayerGetUrl().value_or(""));
    EXPECT_EQ(UNUserNotificationCenter::promptCountForTesting(), 1);
    EXPECT_EQ(UNUserNotificationCenter::lastRequestedOptionsForTesting(),
              UNAuthorizationOptionBadge | UNAuthorizationOptionSound | UNAuthorizationOptionAlert);
    EXPECT_EQ(UNUserNotificationCenter::currentNotificationCenter()->delegate(), delegate);
    EXPECT_EQ(application->remoteNotificationRegistrationCount(), 1) << "granted: registered on the main queue";
    EXPECT_FALSE(BUAdSDKManager::appID().empty()) << "the first run starts the advertising networks";
    ASSERT_TRUE(delegate->comeAppDate());
    EXPECT_EQ(delegate->judgeTimeBetweenStartTime(), 0);
    // The time since the start is given in whole seconds without rounding up: 2.5 seconds read as
    // 2.
    loop->advance(2.5);
    EXPECT_EQ(delegate->judgeTimeBetweenStartTime(), 2);
}

// The launch steps in their order, seen from the outside SDKs' calls: what had happened by each of them.
TEST_F(LaunchTest, TheLaunchStepsRunInTheirOrder) {
    // One snapshot of the launch: each flag says whether that step had already left its mark when
    // a given SDK call was recorded.
    struct Moment {
        bool language, analytics, wechat, shop, window, orientation, keyWindow, playerSDK, prompted, started;
    };
    std::map<std::string, Moment> seen;
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Before system version 14 the advertising networks start without the tracking prompt, inside the launch.
    NSProcessInfo::processInfo()->setSystemVersion("13.7");
    SDKCallLog::setCallObserverForTesting([&](const std::string& name) {
        auto own = delegate->window();
        // emplace keeps the first snapshot under a name, so an SDK call repeated later in the
        // launch does not overwrite the moment it was first made.
        seen.emplace(name, Moment{!defaults->objectForKey("languages").isNull(), UMConfigure::isInitialized(),
                                  WXApi::callsForTesting().countOf("registerApp") > 0, YZSDK::shared()->isInitialized(),
                                  own != nullptr, UIDevice::currentDevice()->isGeneratingDeviceOrientationNotifications(),
                                  own && own->isKeyWindow(), !defaults->objectForKey("secondSeverceUrl").isNull(),
                                  UNUserNotificationCenter::promptCountForTesting() > 0, delegate->comeAppDate().has_value()});
    });
    launch();
    // The observer refers to local variables of this test, so it must be taken off before they go
    // out of scope.
    SDKCallLog::setCallObserverForTesting({});

    // Checked before the lookups, because seen[...] would add an all-false snapshot for a call
    // that was not made, and the checks for false below would then pass without proof.
    ASSERT_TRUE(seen.count("initWithAppkey") && seen.count("registerApp") && seen.count("initializeSDKWithConfig") &&
                seen.count("startWithAppId") && seen.count("setAppID"));
    const Moment analytics = seen["initWithAppkey"], wechat = seen["registerApp"], shop = seen["initializeSDKWithConfig"],
                 crashes = seen["startWithAppId"], advertising = seen["setAppID"];
    EXPECT_TRUE(analytics.language) << "the language first";
    EXPECT_FALSE(analytics.wechat || analytics.window);
    // The order is proved link by link: WeChat finds analytics done and the shop not, the shop
    // finds WeChat done, and crash reporting finds the shop done.
    EXPECT_TRUE(wechat.analytics && !wechat.shop) << "analytics, WeChat, QQ, shop, crash reports";
    EXPECT_TRUE(shop.wechat && !shop.window);
    EXPECT_TRUE(crashes.shop);
    EXPECT_FALSE(crashes.orientation || crashes.window) << "the outside SDKs before the device and the window";
    // The first run's splash path starts the advertising networks while the root is chosen.
    EXPECT_TRUE(advertising.orientation && advertising.window);
    // At this point the window exists but is not yet key, so choosing the root comes between
    // making the window and showing it.
    EXPECT_FALSE(advertising.keyWindow || advertising.playerSDK || advertising.prompted || advertising.started)
        << "the window is made key, then the player SDK, push and the launch time follow";
    // The steps that were still open in the advertising snapshot are done once the launch returns:
    // they came later and were not skipped.
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_FALSE(defaults->objectForKey("secondSeverceUrl").isNull());
    EXPECT_EQ(UNUserNotificationCenter::promptCountForTesting(), 1);
    EXPECT_TRUE(delegate->comeAppDate());
    EXPECT_EQ(delegate->window()->overrideUserInterfaceStyle(), UIUserInterfaceStyleLight);
}

TEST_F(LaunchTest, WithTheSplashSwitchOffTheRootFollowsOneSecondLaterWithoutBlocking) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Only a stored 0 turns the splash off here; a missing value counts as on, as the first launch
    // above and the later splash test show.
    defaults->setInteger(0, "SA_OPENAD_SWITCH");
    markInstalled();
    // The permission prompt stays unanswered during the launch, so the test can show that the
    // launch neither waits for it nor registers for push before the answer.
    UNUserNotificationCenter::setPromptWaitsForTesting(true);
    double start = elapsed();
    launch();
    EXPECT_DOUBLE_EQ(elapsed(), start) << "no time passed inside the launch";
    EXPECT_FALSE(root());
    EXPECT_TRUE(delegate->comeAppDate()) << "the steps after the root ran at once";
    EXPECT_EQ(UNUserNotificationCenter::waitingRequestCountForTesting(), 1);
    // The advertising networks wait for the root as well; they have no app ID until the second is
    // over.
    EXPECT_TRUE(BUAdSDKManager::appID().empty());
    // Stops at 0.9 seconds to show that the root is still missing; the further 0.1 completes the
    // second and brings it.
    loop->advance(0.9);
    EXPECT_FALSE(root());
    loop->advance(0.1);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_TRUE(loginIsRoot());
    EXPECT_FALSE(BUAdSDKManager::appID().empty()) << "then the advertising networks start";
    // The refusal comes only now, after the root is up, and the work it sets off is drained before
    // the count, so a late registration would be noticed.
    UNUserNotificationCenter::answerPromptForTesting(false);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(application->remoteNotificationRegistrationCount(), 0) << "refused: no registration";
}

TEST_F(LaunchTest, WithTheSplashSwitchOffTheStoredSessionServesTheStepsBeforeTheRoot) {
    NSUserDefaults::standardUserDefaults()->setInteger(0, "SA_OPENAD_SWITCH");
    markInstalled();
    // The date is the present moment, so the stored tokens are fresh and the launch has no cause
    // to renew them.
    SAUserInfo::saveToken({{"accessToken", "access-kept"},
                           {"accessTokenExpire", 7200},
                           {"refreshToken", "refresh-kept"},
                           {"refreshTokenExpire", 86400},
                           {"dateStr", NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss")}});
    SAUserInfo::resetDefaultValue();  // a new process: the session is only in the keychain
    launch();
    EXPECT_FALSE(root());
    // Read while there is still no root: the session must have been loaded from the keychain by
    // the launch itself, not by the code that chooses the root a second later.
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "access-kept");
    EXPECT_EQ(SAUserInfo::userInfo()->tiken(), "refresh-kept");
    // The push token reported during the pause uploads with the session: no renewal, nothing queued for one.
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(*application, std::string(32, '\x5a'));
    EXPECT_FALSE(SAReNewTokenTools::sharedManager()->isReNewing());
    EXPECT_TRUE(SAReNewTokenTools::sharedManager()->requests().empty());
    loop->advance(1);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(root()));
    EXPECT_TRUE(SAUserInfo::exitsToken());
    settleRequests();
}

TEST_F(LaunchTest, APushTokenLeftInThePreferencesMovesIntoTheKeychainAtLaunch) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject("cafe01", "UserToken");
    // Writes the token to the file before the launch. Otherwise the search of the file at the end
    // would find nothing, whatever the launch did.
    ASSERT_TRUE(defaults->synchronize());
    launch();
    EXPECT_EQ(SAPushToken::token(), "cafe01");
    // Two separate places are checked: the value must be gone from the preferences in memory, and
    // the launch must also have written the file again without it.
    EXPECT_TRUE(defaults->objectForKey("UserToken").isNull());
    EXPECT_EQ(NimbravaTest::readFile(defaults->path()).find("cafe01"), std::string::npos) << "still in the file";
}

TEST_F(LaunchTest, WithTheSplashSwitchOnALaterLaunchShowsTheSplashUntilItsLimit) {
    // Null leaves the switch unset and 1 sets it; both must take the splash path. Each round is a
    // launch of its own, so the preferences, the session and the application are set up afresh
    // every time.
    for (PlistValue value : {PlistValue(), PlistValue(1)}) {
        SCOPED_TRACE(value.description());
        NSUserDefaults::resetStandardUserDefaults();
        markInstalled();
        storeSession();
        // Drops the session from memory after it was stored, so that the tab bar at the end
        // depends on the launch reading it back.
        SAUserInfo::resetDefaultValue();
        if (!value.isNull()) NSUserDefaults::standardUserDefaults()->setObject(value, "SA_OPENAD_SWITCH");
        // A configuration of no known source: the page waits for its limit.
        NSUserDefaults::standardUserDefaults()->setObject("none", "adShowLevelNimbrava");
        // The application is reset so that it can finish launching a second time, and it is given
        // its delegate again afterwards.
        application->resetForTesting();
        application->setDelegate(delegate);
        launch();
        ASSERT_TRUE(std::dynamic_pointer_cast<SAADViewController>(root()));
        // Stops a tenth of a second before the limit, where the splash must still be up; the next
        // tenth reaches the limit exactly.
        loop->advance(SAADViewController::timeOutDelay - 0.1);
        EXPECT_TRUE(std::dynamic_pointer_cast<SAADViewController>(root()));
        loop->advance(0.1);
        EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(root())) << "signed in: the tab bar";
        // The root is let go and another second passes, so that what the old page left on the
        // clock runs out before the next round.
        delegate->window()->setRootViewController(nullptr);
        loop->advance(1);
    }
}

TEST_F(LaunchTest, TheBackgroundLetsEveryWindowGoAndTheForegroundStartsAgain) {
    launch();
    // Moves the start time well into the past, so the 0 read at the end can only come from the
    // return to the foreground starting the count again.
    loop->advance(5);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->clearConnectionRecord();
    PostedNames posted({"didEnterBackGround", "WillEnterForeground", "applicationDidBecomeActive"});
    // The player SDK's steps, and where the notices came among them.
    const auto steps = [&] {
        std::vector<std::string> seen;
        // Keeps only the calls this test is about, in the order they were made; a start position
        // of 0 makes rfind match prefixes, so "disconnect:7" is taken whatever its channel.
        for (const auto& entry : sdk->connectionRecord())
            if (entry.rfind("disconnect:", 0) == 0 || entry.rfind("playerPreconnection", 0) == 0 ||
                entry == "deviceDiscoveryReset" || entry == "resetPlayerForEnterForgroud")
                seen.push_back(entry);
        return seen;
    };
    auto center = NSNotificationCenter::defaultCenter();
    // The observer stores how many steps had been recorded when the notice arrived, which places
    // the notice among them: 16 means after the last disconnect and before the 17th entry, the end
    // of the pre-connections.
    size_t before = 0;
    auto backgroundNotice =
        center->addObserverForName("didEnterBackGround", nullptr, nullptr, [&](const NSNotification&) { before = steps().size(); });
    application->enterBackground();
    std::vector<std::string> expected;
    for (int ch = 1; ch <= 16; ++ch) expected.push_back("disconnect:" + std::to_string(ch));
    expected.push_back("playerPreconnectionDeinit");
    EXPECT_EQ(steps(), expected) << "all 16 in order, even with no video open, then the pre-connections stop";
    EXPECT_EQ(before, 16u) << "the notice after the windows, before the pre-connections";
    ASSERT_TRUE(delegate->backgroundDate());
    // A badge other than zero, so that the 0 expected after the return shows it was cleared.
    application->setApplicationIconBadgeNumber(4);
    loop->advance(3);
    // Emptied again, so the return to the foreground is counted from zero and its notice must find
    // exactly three steps.
    sdk->clearConnectionRecord();
    auto oldClient = SARequestManager::sharedManager();
    size_t beforeForeground = 0;
    auto foregroundNotice = center->addObserverForName("WillEnterForeground", nullptr, nullptr,
                                                       [&](const NSNotification&) { beforeForeground = steps().size(); });
    application->enterForeground();
    loop->runUntilIdle();
    EXPECT_EQ(steps(), (std::vector<std::string>{"deviceDiscoveryReset", "resetPlayerForEnterForgroud", "playerPreconnectionInit"}));
    EXPECT_EQ(beforeForeground, 3u) << "the notice comes last";
    // A fresh account client whose network monitor runs again: a change of the network reaches it.
    auto client = SARequestManager::sharedManager();
    EXPECT_NE(client, oldClient);
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusNotReachable);
    loop->runUntilIdle();
    EXPECT_EQ(client->status(), 0);
    // Takes the forced network state away again; it is set for the whole process and would
    // otherwise leave later tests offline.
    AFNetworkReachabilityManager::setStatusForTesting(std::nullopt);
    loop->runUntilIdle();
    // Both observers write to local variables of this test, so they are removed before those go
    // out of scope.
    center->removeObserver(backgroundNotice);
    center->removeObserver(foregroundNotice);
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
    EXPECT_EQ(delegate->judgeTimeBetweenStartTime(), 0) << "the tap window starts again";
    EXPECT_EQ(posted.posted,
              (std::vector<std::string>{"didEnterBackGround", "WillEnterForeground", "applicationDidBecomeActive"}));
}

TEST_F(LaunchTest, TerminationForgetsTheAccountOnlyWhenSignedOut) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        // Each round begins signed out, whatever the one before left behind, and only the second
        // then stores a session.
        SAUserInfo::clearUserToken();
        if (signedIn) storeSession();
        NSUserDefaults::standardUserDefaults()->setObject("demo@example.com", "usrId");
        delegate->applicationWillTerminate(*application);
        // The stored account must survive exactly when someone is signed in: gone in the first
        // round, kept in the second.
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("usrId").has_value(), signedIn);
    }
}

TEST_F(LaunchTest, TheMapPermissionReportPostsItsFirstSuccessOnly) {
    PostedNames posted({"SANotificationBaiDuSdkSuccess"});
    // 3 is not a success, so it neither sets the flag nor posts. Of the two zeros that follow, the
    // first does both and the second adds nothing, which leaves one notice in all.
    delegate->onGetPermissionState(3);
    EXPECT_FALSE(delegate->badiSdkCuccess());
    delegate->onGetPermissionState(0);
    delegate->onGetPermissionState(0);
    EXPECT_TRUE(delegate->badiSdkCuccess());
    EXPECT_EQ(posted.count("SANotificationBaiDuSdkSuccess"), 1u);
}

}  // namespace
