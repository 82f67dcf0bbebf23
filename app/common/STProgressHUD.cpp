#include "common/STProgressHUD.h"

#include <algorithm>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"

namespace {

// The one HUD of the class; the screen holds it while it shows.
std::weak_ptr<STProgressHUD>& current() {
    static std::weak_ptr<STProgressHUD> hud;
    return hud;
}

// The 30-second safety dismissal of the spinner, when one is pending (0: none).
NSRunLoop::TaskID& pendingDismissal() {
    static NSRunLoop::TaskID task = 0;
    return task;
}

UIView::Ptr mainWindow() {
    auto delegate = lvAppDelegateInstance();
    if (auto window = delegate ? delegate->window() : nullptr) return window;
    return lvKeyWindow();
}

// The class's look: white content on black at 65 % over a clear background that takes the touches.
void applyLook(const STProgressHUD::Ptr& hud) {
    hud->setContentColor(UIColor::whiteColor());
    hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->bezelView()->setColor(UIColor::colorWithWhite(0, 0.65));
    hud->backgroundView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->backgroundView()->setColor(UIColor::clearColor());
    hud->setUserInteractionEnabled(true);
}

}  // namespace

NSTimeInterval STProgressHUD::displayDurationForString(const std::string& text) {
    return std::max(minimumDismissTime, 0.5 + 0.06 * double(NSString::length(text)));
}

STProgressHUD::Ptr STProgressHUD::currentHUD() {
    auto hud = current().lock();
    return hud && !hud->hasFinished() && hud->superview() ? hud : nullptr;
}

void STProgressHUD::cancelAfterDismiss() {
    if (pendingDismissal() != 0) NSRunLoop::mainRunLoop()->cancelScheduledBlock(pendingDismissal());
    pendingDismissal() = 0;
}

void STProgressHUD::replaceCurrentHUD(const Ptr& hud) {
    if (auto old = current().lock(); old && old != hud) {
        old->setCompletionBlock(nullptr);
        old->removeFromSuperview();  // at once: the new HUD takes its place
    }
    current() = hud;
}

void STProgressHUD::saas_otherShowErrorWithStatus(const std::string& status) {
    cancelAfterDismiss();
    auto window = mainWindow();
    if (!window) return;
    auto hud = NSAlloc<STProgressHUD>();
    hud->initWithView(window);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setMode(MBProgressHUDModeText);
    applyLook(hud);
    hud->label()->setText(status);
    hud->label()->setFont(UIFont::systemFontOfSize(15));
    hud->label()->setNumberOfLines(0);
    replaceCurrentHUD(hud);
    window->addSubview(hud);
    hud->showAnimated(true);
    hud->hideAnimated(true, displayDurationForString(status));
}
