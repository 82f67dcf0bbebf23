#include "shell/UIWindow+Extension.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXProgressHUD/LVProgressHUD.h"
#include "UIKit/UIWindow.h"
#include "account/SALoginViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "network/SAUserInfo.h"
#include "shell/SANavigationController.h"
#include "shell/SATabBarController.h"

namespace UIWindowExtension {

void logout(const std::shared_ptr<UIWindow>& window) {
    auto center = NSNotificationCenter::defaultCenter();
    center->postNotificationName("loginStatusChange");
    STProgressHUD::dismiss();
    LVProgressHUD::hideHUD();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(true, "SA_AppLoginWithPWD");
    defaults->synchronize();
    SAUserDefaultsTools::updateNeedMessagePushTipsStatus(false);
    if (!window) return;
    if (auto navigation = std::dynamic_pointer_cast<SANavigationController>(window->rootViewController())) {
        const auto& pages = navigation->viewControllers();
        if (!pages.empty() && std::dynamic_pointer_cast<SALoginViewController>(pages.front())) return;
    }
    center->postNotificationName("releasePTZTokenTimer");
    auto navigation = NSAlloc<SANavigationController>();
    navigation->initWithRootViewController(NSNew<SALoginViewController>());
    window->setRootViewController(navigation);
}

void switchRootViewController(const std::shared_ptr<UIWindow>& window) {
    if (!window) return;
    if (!SAUserInfo::exitsToken()) {
        logout(window);
        return;
    }
    if (SAUserInfo::userInfo()->token().empty()) SAUserInfo::loadUserToken();
    window->setRootViewController(NSNew<SATabBarController>());
}

}  // namespace UIWindowExtension
