/*
 * Shows one text toast at a time, keeping its HUD in _hud so that the next message can take it
 * down before adding its own. Callers share the toast through shareInstance; a second instance
 * would have its own _hud and could not replace the first one's toast.
 */
#include "common/hud/SAToastHud.h"

#include <mutex>

#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"

namespace {

UIView::Ptr toastWindow() {
    auto delegate = lvAppDelegateInstance();
    if (auto window = delegate ? delegate->window() : nullptr) return window;
    return lvKeyWindow();
}

}  // namespace

SAToastHud::Ptr SAToastHud::shareInstance() {
    static std::once_flag once;
    static Ptr instance;
    std::call_once(once, [] { instance = NSNew<SAToastHud>(); });
    return instance;
}

void SAToastHud::showMessageWithHud(const std::string& message) {
    // Runs before the window check, so a message that finds no window still removes the old toast
    // and leaves hud() null.
    if (_hud) {
        _hud->hideAnimated(false);
        _hud = nullptr;
    }
    auto window = toastWindow();
    if (!window) return;
    auto hud = MBProgressHUD::showHUDAddedTo(window, true);
    _hud = hud;
    hud->setMode(MBProgressHUDModeText);
    hud->label()->setText(message);
    hud->label()->setFont(UIFont::systemFontOfSize(15));
    hud->label()->setTextColor(UIColor::whiteColor());
    hud->label()->setNumberOfLines(0);
    // The HUD leaves the window once hidden, while _hud keeps the object until the next message or
    // setHud.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->bezelView()->setBackgroundColor(UIColor::colorWithWhite(0, 0.65));
    hud->bezelView()->layer()->setCornerRadius(10);
    hud->bezelView()->setClipsToBounds(true);
    hud->setOffset(CGPointMake(0, -40));
    hud->hideAnimated(true, displayDuration);
}
