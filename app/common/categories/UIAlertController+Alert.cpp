/*
 * Builds alert controllers and sets the rotation rules they follow. Both factories pass their
 * arguments to make, which differs for them only in style and colours, and return a controller
 * that is not yet on screen. The rules from install are set on the class, so they also reach
 * controllers made elsewhere.
 */
#include "common/categories/UIAlertController+Alert.h"

namespace Alert {

namespace {

UIAlertController::Ptr make(UIAlertControllerStyle style, const std::string& title, const std::string& message,
                            NSInteger optionStyle, const std::string& OkTitle, const std::string& cancelTitle,
                            const UIColor::Ptr& OkTitleColor, const UIColor::Ptr& cancelTitleColor, Block okBlock,
                            Block cancelBlock) {
    auto controller = UIAlertController::alertControllerWithTitle(title, message, style);
    // The handler owns a copy of the block, since it runs long after make has returned. The test
    // inside matters because calling an empty std::function throws.
    auto ok = UIAlertAction::actionWithTitle(OkTitle, UIAlertActionStyleDefault, [okBlock](UIAlertAction&) {
        if (okBlock) okBlock();
    });
    // Without a colour the key is left alone and the button keeps the system's colour.
    if (OkTitleColor) ok->setValueForKey(OkTitleColor, "titleTextColor");
    // With optionStyle 1 no cancel action exists, so cancelTitle, its colour and cancelBlock go
    // unused.
    if (optionStyle != 1) {
        auto cancel = UIAlertAction::actionWithTitle(cancelTitle, UIAlertActionStyleCancel, [cancelBlock](UIAlertAction&) {
            if (cancelBlock) cancelBlock();
        });
        if (cancelTitleColor) cancel->setValueForKey(cancelTitleColor, "titleTextColor");
        controller->addAction(cancel);
    }
    controller->addAction(ok);
    return controller;
}

}  // namespace

UIAlertController::Ptr hb_alertControllerWithTitle(const std::string& title, const std::string& message,
                                                   NSInteger optionStyle, const std::string& OkTitle,
                                                   const std::string& cancelTitle, const UIColor::Ptr& OkTitleColor,
                                                   const UIColor::Ptr& cancelTitleColor, Block okBlock,
                                                   Block cancelBlock) {
    return make(UIAlertControllerStyleAlert, title, message, optionStyle, OkTitle, cancelTitle, OkTitleColor,
                cancelTitleColor, std::move(okBlock), std::move(cancelBlock));
}

UIAlertController::Ptr hb_sheetAlertControllerWithTitle(const std::string& title, const std::string& message,
                                                        NSInteger optionStyle, const std::string& OkTitle,
                                                        const std::string& cancelTitle, Block okBlock,
                                                        Block cancelBlock) {
    // The null colours make both colour steps in make fall away.
    return make(UIAlertControllerStyleActionSheet, title, message, optionStyle, OkTitle, cancelTitle, nullptr,
                nullptr, std::move(okBlock), std::move(cancelBlock));
}

void install() {
    UIAlertController::RotationHooks hooks;
    hooks.shouldAutorotate = [](const UIAlertController&) { return false; };
    hooks.supportedInterfaceOrientations = [](const UIAlertController& controller) -> UIInterfaceOrientationMask {
        // Evaluated at each query, so the answer changes as soon as another controller is
        // presented or dismissed.
        return controller.presentedViewController() ? UIInterfaceOrientationMaskPortrait
                                                    : UIInterfaceOrientationMaskAllButUpsideDown;
    };
    hooks.preferredInterfaceOrientationForPresentation = [](const UIAlertController&) {
        return UIInterfaceOrientationPortrait;
    };
    // Handed over in one piece once all three rules are filled in.
    UIAlertController::setRotationHooks(std::move(hooks));
}

}  // namespace Alert
