/*
 * Shows a message in a system alert with a single button and hands the tap to the caller's block.
 */
#include "adddevice/SAAddDeviceTipsAlert.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

void SAAddDeviceTipsAlert::showAlertWithContent(const std::string& content, Block block) {
    auto alert = UIAlertController::alertControllerWithTitle("", content, UIAlertControllerStyleAlert);
    auto action = UIAlertAction::actionWithTitle(NSLocalizedString("cloud_service_alert_sub", ""),
                                                 UIAlertActionStyleCancel, [block](UIAlertAction&) {
                                                     if (block) block("", 0);
                                                 });
    // UIAlertAction has no public property for its title colour, so it is set by key.
    action->setValueForKey(UIColor::colorWithRed(255 / 255.0, 125 / 255.0, 65 / 255.0, 1), "titleTextColor");
    alert->addAction(action);
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Without a key window or a root page nothing is presented, and the block is never called.
    if (auto root = window ? window->rootViewController() : nullptr) root->presentViewController(alert, true);
}
