/*
 * Decides rotation for view controllers through two hooks that install() hands to
 * UIViewController. Each answer first asks whether the controller is a container; if so, the
 * question goes to the controller it shows, whose own answer may pass it further down. A
 * controller that is no container rotates on a flag stored with it as an associated value, or on a
 * class name matched against the running system version.
 */
#include "shell/UIViewController+Landscape.h"

#include <set>
#include <string>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"

namespace Landscape {

namespace {

constexpr const char* kAutoLandscapeKey = "bl_shouldAutoLandscape";

// The controller that answers for a container: a wrapper's first child, a tab bar's selected page, a
// navigation controller's top page; the controller itself when it is none of these; nil for an empty one.
UIViewController::Ptr answeringChild(const UIViewController& controller, bool& isContainer) {
    isContainer = true;
    std::string name = controller.className();
    // Both wrappers are known by class name alone, so renaming either class means changing the
    // string here.
    if (name == "BLRootViewController" || name == "JPWarpViewController")
        return controller.childViewControllers().empty() ? nullptr : controller.childViewControllers().front();
    if (auto tabs = dynamic_cast<const UITabBarController*>(&controller)) return tabs->selectedViewController();
    if (auto navigation = dynamic_cast<const UINavigationController*>(&controller))
        return navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().back();
    // Tells the null of an empty container apart from a controller that is no container and
    // answers for itself.
    isContainer = false;
    return nullptr;
}

bool landscapeAllowed(const UIViewController& controller) {
    return checkSelfNeedLandscape(controller) || bl_shouldAutoLandscape(controller);
}

}  // namespace

void install() {
    UIViewController::RotationHooks hooks;
    hooks.shouldAutorotate = [](const UIViewController& controller) { return bl_shouldAutorotate(controller); };
    hooks.supportedInterfaceOrientations = [](const UIViewController& controller) {
        return bl_supportedInterfaceOrientations(controller);
    };
    UIViewController::setRotationHooks(std::move(hooks));
}

bool bl_shouldAutorotate(const UIViewController& controller) {
    bool container = false;
    auto child = answeringChild(controller, container);
    // An empty container does not rotate, and the orientation mask below falls back to portrait
    // for it, so the two answers agree.
    if (container) return child && child->shouldAutorotate();
    return landscapeAllowed(controller);
}

UIInterfaceOrientationMask bl_supportedInterfaceOrientations(const UIViewController& controller) {
    bool container = false;
    auto child = answeringChild(controller, container);
    if (container) return child ? child->supportedInterfaceOrientations() : UIInterfaceOrientationMaskPortrait;
    return landscapeAllowed(controller) ? UIInterfaceOrientationMaskAllButUpsideDown : UIInterfaceOrientationMaskPortrait;
}

bool bl_shouldAutoLandscape(const UIViewController& controller) {
    auto value = const_cast<UIViewController&>(controller).associatedValueAs<bool>(kAutoLandscapeKey);
    return value && *value;
}

void setBl_shouldAutoLandscape(UIViewController& controller, bool value) {
    controller.setAssociatedValue(kAutoLandscapeKey, value);
}

bool checkSelfNeedLandscape(const UIViewController& controller) {
    std::string name = controller.className();
    // The first child counts too, so on 8 and 9 a controller that wraps the player may also
    // rotate.
    std::string firstChild =
        controller.childViewControllers().empty() ? "" : controller.childViewControllers().front()->className();
    // Versions from 11 on, like those before 8, fall to the default and leave the flag as the way
    // to landscape: AVFullScreenViewController gets all but upside down on 10, but portrait on 11
    // unless flagged.
    switch (NSProcessInfo::processInfo()->operatingSystemVersion().majorVersion) {
        case 10: return name == "AVFullScreenViewController";
        case 9:
            return name == "WebFullScreenVideoRootViewController" || name == "AVPlayerViewController" ||
                   name == "AVFullScreenViewController" || firstChild == "AVPlayerViewController";
        case 8:
            return name == "AVPlayerViewController" || name == "AVFullScreenViewController" ||
                   name == "AVFullScreenPlaybackControlsViewController" || firstChild == "AVPlayerViewController";
        default: return false;
    }
}

}  // namespace Landscape
