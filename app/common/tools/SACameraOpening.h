#pragma once
// The camera page a picture comes from: asked for access first; granted, a camera picker with the page as its
// delegate, presented animated; refused, the page's own alert (showDeniedAlert below is the usual one). The page
// is held weakly until the answer.

#include <memory>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UINavigationController.h"
#include "common/tools/ToolBox.h"

namespace SACameraOpening {

// Page: a view controller and an image picker delegate with showCameraDeniedAlert().
template <class Page> void presentCameraIfAllowed(const std::shared_ptr<Page>& presenter) {
    std::weak_ptr<Page> weak = presenter;
    ToolBox::instance()->checkCameraAuth([weak](bool granted) {
        auto page = weak.lock();
        if (!page) return;
        if (!granted) return page->showCameraDeniedAlert();
        auto camera = NSAlloc<UIImagePickerController>();
        camera->init();
        camera->setSourceType(UIImagePickerControllerSourceTypeCamera);
        camera->setDelegate(std::weak_ptr<UIImagePickerControllerDelegate>(page));
        page->presentViewController(camera, true);
    });
}

// The camera refused: an alert over the page's navigation controller, naming the application, whose second
// button opens the system settings.
inline void showDeniedAlert(UIViewController& page) {
    std::string name;
    for (const char* key : {"CFBundleDisplayName", "CFBundleName", "CFBundleExecutable"}) {
        const PlistValue value = NSBundle::mainBundle()->objectForInfoDictionaryKey(key);
        if (value.isString() && !value.stringValue().empty()) {
            name = value.stringValue();
            break;
        }
    }
    const auto text = [](const char* key) { return NSLocalizedString(key, ""); };
    auto alert = UIAlertController::alertControllerWithTitle(
        text("Can not use camera"), NSString::stringWithFormat(text("mine_cameraDenied_message"), name),
        UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle(text("Cancel"), UIAlertActionStyleCancel, nullptr));
    alert->addAction(UIAlertAction::actionWithTitle(text("Setting"), UIAlertActionStyleDefault,
                                                    [](UIAlertAction&) { lvOpenURL(UIApplicationOpenSettingsURLString); }));
    if (auto navigation = page.navigationController()) navigation->presentViewController(alert, true);
}

}  // namespace SACameraOpening
