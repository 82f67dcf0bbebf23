/*
 * Gives the delegate's window a newly made tab bar controller as its root, so a switch starts with
 * fresh tabs even when the type is unchanged; without a delegate or a window the call does
 * nothing.
 */
#include "shell/SASwitchAccountTypeManager.h"

#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "contractor/SAContractorsBabBarController.h"
#include "shell/SATabBarController.h"

SASwitchAccountTypeManager::Ptr SASwitchAccountTypeManager::sharedInstance() {
    static Ptr instance = NSNew<SASwitchAccountTypeManager>();
    return instance;
}

void SASwitchAccountTypeManager::changeRootViewController(NSInteger type) {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return;
    if (type == 2) window->setRootViewController(NSNew<SAContractorsBabBarController>());
    else window->setRootViewController(NSNew<SATabBarController>());
}
