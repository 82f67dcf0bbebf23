/*
 * Builds a two-button alert and returns it without presenting it, so showing it is left to the
 * caller; neither button handler captures anything, so the alert keeps no page alive.
 */
#include "common/alerts/SALocationSettingsAlert.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"

std::shared_ptr<UIAlertController> SAMakeLocationSettingsAlert() {
    // The title is empty and the localized text goes in as the message.
    auto alert = UIAlertController::alertControllerWithTitle(
        "", NSLocalizedString("Login_Please_Turn_On_Targeting_In_Settings", ""), UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("tvm_cancel", ""), UIAlertActionStyleCancel,
                                                    [](UIAlertAction&) {}));
    alert->addAction(UIAlertAction::actionWithTitle(
        NSLocalizedString("Login_Open_Targeting", ""), UIAlertActionStyleDefault, [](UIAlertAction&) {
            lvOpenURL(UIApplicationOpenSettingsURLString);
        }));
    return alert;
}
