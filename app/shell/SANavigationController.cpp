/*
 * Sets the look of the navigation bars, prepares pages as they are pushed and decides where the
 * back button leads. pushViewController gives a page above the root its button before the
 * platform's push runs. A touch ends in backAction, which turns to the page the button was made
 * for; when that page is gone, currentVC finds the visible one and isModal chooses between
 * dismissing and popping.
 */
#include "shell/SANavigationController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarAppearance.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "shell/SABaseViewController.h"

void SANavigationController::load() {
    auto bar = UINavigationBar::appearance();
    // From system 15 a bar without a scroll-edge appearance turns transparent while the content is
    // at its top edge, so the same opaque appearance is given for both states.
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({15, 0, 0})) {
        auto appearance = NSNew<UINavigationBarAppearance>();
        appearance->configureWithOpaqueBackground();
        appearance->setBackgroundColor(UIColor::whiteColor());
        appearance->setShadowColor(UIColor::clearColor());
        bar->setStandardAppearance(appearance);
        bar->setScrollEdgeAppearance(appearance);
    }
    // These are set on every version; below 15 they are all that load() sets.
    bar->setShadowImage(NSNew<UIImage>());
    bar->setTintColor(LVColor::lv_colorWithHexString("#333333"));
    bar->setTranslucent(false);
}

void SANavigationController::pushViewController(const UIViewController::Ptr& controller, bool animated) {
    // Counted before the push: with 0 pages the controller becomes the root and gets no button,
    // with 1 it is the first push onto the root, with more it is only prepared. A null controller
    // goes on to the platform's method untouched.
    if (!viewControllers().empty() && controller) {
        if (viewControllers().size() == 1) NSNotificationCenter::defaultCenter()->postNotificationName("pushvc");
        // The platform reads this while pushing, so it must be set before the call below.
        controller->setHidesBottomBarWhenPushed(true);
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(SANavigationBackButton::backBtnWithViewController(controller));
        controller->navigationItem()->setLeftBarButtonItems({item});
    }
    UINavigationController::pushViewController(controller, animated);
}

UIStatusBarStyle SANavigationController::preferredStatusBarStyle() const {
    auto top = topViewController();
    if (top && top->preferredStatusBarStyle() != UIStatusBarStyleDefault) return top->preferredStatusBarStyle();
    return UIStatusBarStyleDefault;
}

SANavigationBackButton::Ptr SANavigationBackButton::backBtnWithViewController(const UIViewController::Ptr& page) {
    auto button = NSAlloc<SANavigationBackButton>();
    button->initWithFrame(CGRectMake(0, 0, 44, 44));
    // The page owns its navigation item and through it this button, so a strong pointer back would
    // close a ring and keep all of them alive.
    button->setVc(page);
    auto picture = UIImage::imageNamed("back");
    button->setImage(picture, UIControlStateNormal);
    button->setImage(picture, UIControlStateHighlighted);
    button->setContentMode(UIViewContentModeScaleAspectFit);
    button->setAdjustsImageWhenHighlighted(false);
    // A picture only: scripted steps and accessibility find it by this name.
    button->setAccessibilityIdentifier("navigationBack");
    // The block takes the button from the sender instead of capturing it, so it adds no reference
    // from the button to itself.
    button->addTarget(
        button, [](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto self = std::dynamic_pointer_cast<SANavigationBackButton>(sender)) self->backAction();
        },
        UIControlEventTouchUpInside, "backAction");
    return button;
}

void SANavigationBackButton::backAction() {
    // Popping or dismissing can release the page and this button with it; the pointer keeps the
    // button alive until the method returns.
    auto keep = self<SANavigationBackButton>();
    if (auto page = vc()) {
        // back() is virtual, so a page that overrides it decides for the button too.
        if (auto base = std::dynamic_pointer_cast<SABaseViewController>(page)) {
            base->back();
        } else if (auto navigation = page->navigationController()) {
            navigation->popViewControllerAnimated(true);
        } else {
            page->dismissViewControllerAnimated(true);
        }
        return;
    }
    auto visible = currentVC();
    if (!visible) return;
    // Asked before the navigation controller, because a presented page can sit in one as well.
    if (isModal(visible)) visible->dismissViewControllerAnimated(true);
    else if (auto navigation = visible->navigationController()) navigation->popViewControllerAnimated(true);
}

UIViewController::Ptr SANavigationBackButton::currentVC() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    UIViewController::Ptr controller = window ? window->rootViewController() : nullptr;
    // A presented page covers what lies below, so it is followed first, then the top of a stack,
    // then the selected tab. Tabs holding a stack A, B, where B presents a stack with C, lead to
    // C. An empty stack or a tab bar without a selection ends the walk at that container.
    while (controller) {
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            if (navigation->viewControllers().empty()) break;
            controller = navigation->viewControllers().back();
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            if (!tabs->selectedViewController()) break;
            controller = tabs->selectedViewController();
        } else {
            break;
        }
    }
    // A page with children of its own yields the last child, one level down only.
    if (controller && !controller->childViewControllers().empty()) return controller->childViewControllers().back();
    return controller;
}

bool SANavigationBackButton::isModal(const UIViewController::Ptr& page) {
    if (!page) return false;
    auto navigation = page->navigationController();
    auto tabs = page->tabBarController();
    auto parent = page->parentViewController();
    // The platform also reports a presenter for pages inside a presented container, so each test
    // checks that the presenter's presented page is this very one.
    if (parent && parent->presentedViewController() == page) return true;
    if (navigation && navigation->parentViewController() &&
        navigation->parentViewController()->presentedViewController() == navigation)
        return true;
    if (tabs && std::dynamic_pointer_cast<UITabBarController>(tabs->parentViewController())) return true;
    if (auto presenting = page->presentingViewController(); presenting && presenting->presentedViewController() == page)
        return true;
    // Here the stack was presented, not the page, so the test before fails and this one holds. It
    // holds for a page at any depth of that stack, and backAction then dismisses instead of
    // popping.
    if (navigation && navigation->presentingViewController() &&
        navigation->presentingViewController()->presentedViewController() == navigation)
        return true;
    return tabs && std::dynamic_pointer_cast<UITabBarController>(tabs->presentingViewController()) != nullptr;
}
