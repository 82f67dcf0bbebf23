/*
 * Moves navigation bar items toward the screen edge by the fix value from UINavigationConfig, in
 * two separate ways. The sx_ setters put a fixed space of that width in front of the items before
 * passing them to the platform. install registers a hook that answers a bar's request for its
 * leading margin, after checking which controller is active. Both read the shared settings at each
 * call, so a changed setting counts from the next call or layout.
 */
#include "common/categories/UINavigationItem+SXFixSpace.h"

#include <mutex>

#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UINavigationConfig.h"
#include "shell/SABaseViewController.h"

namespace SXFixSpace {

namespace {

bool fixIsOn() { return !UINavigationConfig::shared()->sx_disableFixSpace(); }

// The items the platform's array setter gets.
std::vector<UIBarButtonItem::Ptr> withSpace(const std::vector<UIBarButtonItem::Ptr>& items) {
    if (!fixIsOn() || items.empty()) return items;
    CGFloat fix = UINavigationConfig::shared()->sx_fixedSpace();
    // Recognizes a list that already starts with the space, so setting the same items again does
    // not pile up spaces. With a fix of -16, {a, b} becomes {space, a, b}, and that list passes
    // through unchanged. The null check guards the width read.
    if (items.front() && items.front()->width() == fix) return items;
    std::vector<UIBarButtonItem::Ptr> spaced{fixedSpaceWithWidth(fix)};
    spaced.insert(spaced.end(), items.begin(), items.end());
    return spaced;
}

}  // namespace

UIBarButtonItem::Ptr fixedSpaceWithWidth(CGFloat width) {
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithBarButtonSystemItem(UIBarButtonSystemItemFixedSpace, nullptr, nullptr);
    item->setWidth(width);
    return item;
}

void sx_setLeftBarButtonItem(const UINavigationItem::Ptr& navigationItem, const UIBarButtonItem::Ptr& item, bool animated) {
    if (!navigationItem) return;
    // The single item is wrapped in a list because the space needs a place beside it. A null item
    // goes to the platform's setter as it is.
    if (fixIsOn() && item) sx_setLeftBarButtonItems(navigationItem, {item}, animated);
    else navigationItem->setLeftBarButtonItem(item, animated);
}

void sx_setLeftBarButtonItems(const UINavigationItem::Ptr& navigationItem, const std::vector<UIBarButtonItem::Ptr>& items,
                              bool animated) {
    if (navigationItem) navigationItem->setLeftBarButtonItems(withSpace(items), animated);
}

void sx_setRightBarButtonItem(const UINavigationItem::Ptr& navigationItem, const UIBarButtonItem::Ptr& item, bool animated) {
    if (!navigationItem) return;
    if (fixIsOn() && item) sx_setRightBarButtonItems(navigationItem, {item}, animated);
    else navigationItem->setRightBarButtonItem(item, animated);
}

void sx_setRightBarButtonItems(const UINavigationItem::Ptr& navigationItem, const std::vector<UIBarButtonItem::Ptr>& items,
                               bool animated) {
    // The space goes to index 0 on this side too, the same as for the left items.
    if (navigationItem) navigationItem->setRightBarButtonItems(withSpace(items), animated);
}

UIViewController::Ptr currentActiveController() {
    auto delegate = lvAppDelegateInstance();
    auto window = delegate ? delegate->window() : nullptr;
    if (window && window->windowLevel() != UIWindowLevelNormal) {
        // Cleared first, so if no normal-level window is found the result is null and not a
        // controller from an alert-like window.
        window = nullptr;
        for (const auto& candidate : UIApplication::sharedApplication()->windows())
            if (candidate->windowLevel() == UIWindowLevelNormal) {
                window = candidate;
                break;
            }
    }
    UIViewController::Ptr controller = window ? window->rootViewController() : nullptr;
    // Each round goes one step deeper. With a tab bar controller at the root whose selected tab is
    // a navigation controller showing page P, the walk goes tabs, navigation, P, and ends at P if
    // it presents nothing.
    while (controller) {
        UIViewController::Ptr next;
        // Containers are tested before the general case, because they lead on to the child they
        // show and not to what they present.
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller))
            next = navigation->visibleViewController();
        else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller))
            next = tabs->selectedViewController();
        else
            next = controller->presentedViewController();
        // Stops before the assignment, so the last controller reached is kept and not overwritten
        // with null.
        if (!next) break;
        controller = next;
    }
    return controller;
}

std::optional<CGFloat> sx_adjustLeadingBarConstraints() {
    if (!fixIsOn()) return std::nullopt;
    auto active = currentActiveController();
    // Other controllers, such as system pages, keep the platform's margin.
    if (!active || !active->isKindOfClass<SABaseViewController>()) return std::nullopt;
    auto config = UINavigationConfig::shared();
    // The system space cancels out, which leaves sx_defaultFixSpace: with the defaults 16 + (-16)
    // = 0, or 20 + (-20) = 0 on larger screens.
    return config->sx_systemSpace() + config->sx_fixedSpace();
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The version test is inside the once block, so on older systems the hook stays unset and
        // later calls do nothing.
        if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0})) return;
        // The bar and its proposed margin are ignored; the answer depends only on the settings and
        // the active controller.
        UINavigationBar::setLeadingMarginHook(
            [](UINavigationBar&, CGFloat) -> std::optional<CGFloat> { return sx_adjustLeadingBarConstraints(); });
    });
}

}  // namespace SXFixSpace
