/*
 * Finds the view controller in front by choosing a normal-level window, taking the controller
 * behind its first subview and looking inside a navigation or tab controller.
 */
#include "common/SAVideoTool.h"

#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "shell/SANavigationController.h"

std::shared_ptr<UIViewController> SAVideoTool::getCurrentViewController() {
    auto application = UIApplication::sharedApplication();
    auto window = application->keyWindow();
    // An alert or similar window may be key at the moment. If no normal window with content is
    // found, the key window stays the choice.
    if (window && window->windowLevel() != UIWindowLevelNormal) {
        for (auto& candidate : application->windows())
            if (candidate->windowLevel() == UIWindowLevelNormal && !candidate->subviews().empty()) {
                window = candidate;
                break;
            }
    }
    if (!window || window->subviews().empty()) return nullptr;

    // The next responder of a controller's root view is that controller; the window's root
    // controller serves when the first subview belongs to none.
    auto controller = NSDynamicCast<UIViewController>(window->subviews().front()->nextResponder());
    if (!controller) controller = window->rootViewController();
    if (auto navigation = NSDynamicCast<UINavigationController>(controller)) return navigation->visibleViewController();
    if (auto tabs = NSDynamicCast<UITabBarController>(controller)) {
        auto selected = tabs->selectedViewController();
        if (auto navigation = NSDynamicCast<SANavigationController>(selected)) {
            auto visible = navigation->visibleViewController();
            // An alert on top is returned itself; any other presented controller is passed over
            // for the top page of the stack.
            return NSDynamicCast<UIAlertController>(visible) ? visible : navigation->topViewController();
        }
        return selected;
    }
    return controller;
}
