/*
 * Installs one appearance hook inside the initialiser of a function-local static, so repeated
 * calls of sharedInstance() cannot add it twice. The hook compares the page's class name and
 * leaves the keyboard manager untouched for other pages.
 */
#include "shell/SAViewControllerInterceptor.h"

#include "IQKeyboardManager/IQKeyboardManager.h"
#include "UIKit/UIViewController.h"

SAViewControllerInterceptor::Ptr SAViewControllerInterceptor::sharedInstance() {
    static Ptr instance = [] {
        auto interceptor = NSNew<SAViewControllerInterceptor>();
        // By class name: both pages belong to later subsystems.
        UIViewController::addAppearanceHook([](UIViewController& controller, bool appearing) {
            std::string name = controller.className();
            if (name != "SAGetSmsCodeViewController" && name != "SADeviceTransferCodeViewController") return;
            IQKeyboardManager::sharedManager()->setEnable(!appearing);
        });
        return interceptor;
    }();
    return instance;
}
