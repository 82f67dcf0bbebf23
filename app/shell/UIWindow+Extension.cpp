/*
 * Picks the window's root page and carries out the steps tied to that change. Both root switches
 * spend the same first-run flag. After that, the splash variant starts the ad SDK setup, shows the
 * splash page and leaves it to hand over to the plain switch, which shows the tabs or, when
 * exitsToken() is false, goes through logout to the login page. Logout is therefore also the route
 * to login at launch, not just the end of a session.
 */
#include "shell/UIWindow+Extension.h"

#include "AppTrackingTransparency/ATTrackingManager.h"
#include "BUAdSDK/BUAdSDK.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "MSAdSDK/MSAdSDK.h"
#include "PLXProgressHUD/LVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "account/SALoginViewController.h"
#include "account/SATouchIDLoginViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "mine/SANewFeatureViewController.h"
#include "network/SAUserInfo.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "shell/SAADViewController.h"
#include "shell/SANavigationController.h"
#include "shell/SATabBarController.h"
#include "shell/SAThridSdkConfig.h"

namespace UIWindowExtension {

namespace {

// The first root decision of an installation takes the new-feature pages; the flag is set before they show.
bool takeFirstRun() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey("SA_AppIsInstalled")) return false;
    defaults->setBool(true, "SA_AppIsInstalled");
    defaults->synchronize();
    return true;
}

}  // namespace

void loadStoredSessionIfNeeded() {
    // Skips loading once a token is in memory, so both root switches can call it in turn.
    if (SAUserInfo::exitsToken() && SAUserInfo::userInfo()->token().empty()) SAUserInfo::loadUserToken();
}

void switchRootViewController(const std::shared_ptr<UIWindow>& window) {
    if (!window) return;
    if (takeFirstRun()) {
        window->setRootViewController(NSNew<SANewFeatureViewController>());
        return;
    }
    if (!SAUserInfo::exitsToken()) {
        logout(window);
        return;
    }
    loadStoredSessionIfNeeded();
    window->setRootViewController(NSNew<SATabBarController>());
}

void switchADRootViewController(const std::shared_ptr<UIWindow>& window) {
    if (!window) return;
    if (takeFirstRun()) {
        window->setRootViewController(NSNew<SANewFeatureViewController>());
        initializeAd(window);
        return;
    }
    loadStoredSessionIfNeeded();
    // Started before the splash page is created; on system 14 and later the ids may still be set
    // only after the tracking request is answered.
    initializeAd(window);
    // The splash page ends on the normal root of the window it was shown in.
    SAADViewController::handOver() = [](const std::shared_ptr<UIWindow>& shown) { switchRootViewController(shown); };
    window->setRootViewController(NSNew<SAADViewController>());
}

void logout(const std::shared_ptr<UIWindow>& window) {
    // The pan-tilt token was the account's: the next one fetches its own.
    SADevicePTZSendCmdRequest::setPtzToken(std::nullopt);
    auto center = NSNotificationCenter::defaultCenter();
    center->postNotificationName("loginStatusChange");
    STProgressHUD::dismiss();
    LVProgressHUD::hideHUD();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(true, "SA_AppLoginWithPWD");
    defaults->synchronize();
    SAUserDefaultsTools::updateNeedMessagePushTipsStatus(false);
    // The clean-up above runs even without a window; the page change is what needs one.
    if (!window) return;
    // With the login page already at the bottom of the root navigation, a repeated logout keeps
    // that navigation as it is and does not post the timer release.
    if (auto navigation = std::dynamic_pointer_cast<SANavigationController>(window->rootViewController())) {
        const auto& pages = navigation->viewControllers();
        if (!pages.empty() && std::dynamic_pointer_cast<SALoginViewController>(pages.front())) return;
    }
    center->postNotificationName("releasePTZTokenTimer");
    auto navigation = NSAlloc<SANavigationController>();
    navigation->initWithRootViewController(NSNew<SALoginViewController>());
    window->setRootViewController(navigation);
}

void initializeAd(const std::shared_ptr<UIWindow>& window) {
    // The tracking request is made from system 14 on; older systems set the ids at once.
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({14, 0, 0})) {
        initADSDK(window);
        return;
    }
    // Held weakly so a pending request does not keep the window alive; the setup still runs if the
    // window is gone, as it reads nothing from it.
    std::weak_ptr<UIWindow> weakWindow = window;
    ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler([weakWindow](ATTrackingManagerAuthorizationStatus) {
        // The answer may arrive on another thread, so the setup is then moved to the main queue.
        if (NSThread::isMainThread()) {
            initADSDK(weakWindow.lock());
            return;
        }
        dispatch_async(dispatch_get_main_queue(), [weakWindow] { initADSDK(weakWindow.lock()); });
    });
}

void initADSDK(const std::shared_ptr<UIWindow>&) {
    BUAdSDKManager::setAppID(SAThridSdkConfig::csjAppId());
    BUAdSDKManager::setLoglevel(BUAdSDKLogLevelDebug);
    GDTSDKConfig::registerAppId(SAThridSdkConfig::gdtAppId());
    MSAdSDK::setAppId(SAThridSdkConfig::meiShuAppId());
}

void gotoTouchIDLoginVC(const std::shared_ptr<UIWindow>&) {
    // The page is presented over the current root, which stays the root beneath it; with no key
    // window or no root, nothing is shown.
    auto key = UIApplication::sharedApplication()->keyWindow();
    auto root = key ? key->rootViewController() : nullptr;
    if (!root) return;
    auto page = NSNew<SATouchIDLoginViewController>();
    page->setModalPresentationStyle(UIModalPresentationFullScreen);
    root->presentViewController(page, true);
}

}  // namespace UIWindowExtension
