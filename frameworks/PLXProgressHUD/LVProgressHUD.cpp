/*
 * Shows messages, icons, spinners and progress in a HUD over a given view or, without one, over
 * the application delegate's window. The show methods all start from createHUD, which finds the
 * host through getMainView and sets the common look; without a host they show nothing, and those
 * that return a HUD return null. Each then adds its own mode, colours or icon. Text and icon calls
 * that return nothing schedule their own hiding, while spinners and returned HUDs, apart from
 * createHud's, stay until the caller hides them.
 */
#include "PLXProgressHUD/LVProgressHUD.h"

#include "Foundation/NSBundle.h"
#include "PLXProgressHUD/LVHUDSuccessView.h"
#include "UIKit/NSLayoutConstraint.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIWindow.h"

namespace {

// Template rendering draws the image's shape in the tint colour instead of its own colours. A null
// image is passed on as null.
UIView::Ptr templateImageView(const UIImage::Ptr& image) {
    return UIImageView::imageViewWithImage(image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate)
                                                 : nullptr);
}

// The frame comes before the type, because setting the type draws the mark from the current
// bounds. The two constraints then hold the view at 40 by 40 when the HUD lays it out; with the
// autoresizing mask still translated, they could conflict with the constraints made from it.
UIView::Ptr successView(NSInteger type) {
    auto view = NSAlloc<LVHUDSuccessView>();
    view->initWithFrame(CGRectMake(0, 0, 40, 40));
    view->setLv_animationType(type);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::map<std::string, NSLayoutConstraint::Item> views{{"suc", view}};
    view->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:[suc(==40)]", 0, {}, views));
    view->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:[suc(==40)]", 0, {}, views));
    return view;
}

// Progress styles 0, 1, 2 (compared unsigned, so negative values count as large) to the HUD's modes.
void applyProgressStyle(const MBProgressHUD::Ptr& hud, NSInteger progressStyle) {
    // Style 0 gives mode 1 (determinate) and style 2 gives mode 3 (annular). Any other style, such
    // as 3 or -1, leaves the mode as createHUD left it.
    if (NSUInteger(progressStyle) <= 2) hud->setMode(MBProgressHUDMode(progressStyle + 1));
}

}  // namespace

// Falls back to the delegate's window, not the key window, and answers null without a delegate.
// Showing and hiding both resolve their host here, so a HUD shown with a null view is also found
// with a null view.
UIView::Ptr LVProgressHUD::getMainView(const UIView::Ptr& view) {
    if (view) return view;
    auto delegate = UIApplication::sharedApplication()->delegate();
    return delegate ? delegate->window() : nullptr;
}

// Common start of every HUD here. It schedules no hiding and sets no mode, so a caller that
// changes neither gets a spinner that stays up.
LVProgressHUD::Ptr LVProgressHUD::createHUD(const std::string& message, const UIView::Ptr& view) {
    auto host = getMainView(view);
    if (!host) return nullptr;
    auto hud = showHUDAddedTo(host, true);
    hud->label()->setText(message);
    // 0 lifts the line limit, so long messages wrap.
    hud->label()->setNumberOfLines(0);
    // A hidden HUD leaves its host; otherwise hidden ones would pile up there.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setAnimationType(MBProgressHUDAnimationZoom);
    hud->detailsLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    // Dark is only the starting style; callers with a style of their own apply it afterwards.
    LVExtension::hudContentStyle(hud)(LVExtension::LVProgressHUDContentStyleDark);
    hud->setTintColor(UIColor::whiteColor());
    return hud;
}

// Texts.

void LVProgressHUD::showText(const std::string& message, const std::string& detail, NSInteger postion,
                             bool positioned, const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return;
    if (!detail.empty()) hud->detailsLabel()->setText(detail);
    // The flag tells "no position given" from position 0, which a caller may ask for; without it
    // the HUD keeps its default place.
    if (positioned) LVExtension::hudPostion(hud)(postion);
    // This only starts a timer, so the mode set next is in place long before the HUD goes.
    hud->hideAnimated(true, hideDelay);
    hud->setMode(MBProgressHUDModeText);
}

void LVProgressHUD::showMessage(const std::string& message) { showMessage(message, UIView::Ptr()); }

void LVProgressHUD::showMessage(const std::string& message, const UIView::Ptr& view) {
    showText(message, {}, 0, false, view);
}

void LVProgressHUD::showMessagePostion(const std::string& message, NSInteger postion, const UIView::Ptr& view) {
    showText(message, {}, postion, true, view);
}

// Replaces hideDelay by the caller's delay in seconds and lays contentStyle over the dark style
// from createHUD, so the style must come last.
void LVProgressHUD::showMessage(const std::string& message, NSInteger contentStyle, NSTimeInterval afterDelay,
                                const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return;
    hud->hideAnimated(true, afterDelay);
    hud->setMode(MBProgressHUDModeText);
    LVExtension::hudContentStyle(hud)(contentStyle);
}

// No hiding is scheduled, so the caller has to hide the returned HUD.
LVProgressHUD::Ptr LVProgressHUD::showMessageContentStyle(const std::string& message, NSInteger contentStyle,
                                                          const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    hud->setMode(MBProgressHUDModeText);
    LVExtension::hudContentStyle(hud)(contentStyle);
    return hud;
}

void LVProgressHUD::showDetailMessage(const std::string& message, const std::string& detail) {
    showDetailMessage(message, detail, nullptr);
}

void LVProgressHUD::showDetailMessage(const std::string& message, const std::string& detail, const UIView::Ptr& view) {
    showText(message, detail, 0, false, view);
}

// Takes the position before the detail, the reverse of showText's order.
void LVProgressHUD::showDetailMessage(const std::string& message, NSInteger postion, const std::string& detail,
                                      const UIView::Ptr& view) {
    showText(message, detail, postion, true, view);
}

// Icons.

void LVProgressHUD::showCustom(const std::string& message, const UIView::Ptr& customView, bool square,
                               const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return;
    hud->hideAnimated(true, hideDelay);
    // MBProgressHUD shows the custom view only in this mode, so mode and view belong together.
    hud->setMode(MBProgressHUDModeCustomView);
    hud->setCustomView(customView);
    if (square) hud->setSquare(true);
}

void LVProgressHUD::showInfoMsg(const std::string& message) { showInfoMsg(message, nullptr); }

void LVProgressHUD::showInfoMsg(const std::string& message, const UIView::Ptr& view) {
    showCustom(message, templateImageView(UIImage::imageNamed("LV_hud_info@2x.png")), false, view);
}

void LVProgressHUD::showWarningMsg(const std::string& message) { showWarningMsg(message, nullptr); }

void LVProgressHUD::showWarningMsg(const std::string& message, const UIView::Ptr& view) {
    showCustom(message, templateImageView(UIImage::imageNamed("LV_hud_warning.png")), true, view);
}

void LVProgressHUD::showSuccess(const std::string& message) { showSuccess(message, nullptr); }

void LVProgressHUD::showSuccess(const std::string& message, const UIView::Ptr& view) {
    // Tested before successView runs, so that no mark is built and animated without a host;
    // createHUD would notice only after its argument had been made.
    if (!getMainView(view)) return;
    showCustom(message, successView(LVHUDSuccessView::LVHUDSuccessTick), false, view);
}

void LVProgressHUD::showFailure(const std::string& message) { showFailure(message, nullptr); }

void LVProgressHUD::showFailure(const std::string& message, const UIView::Ptr& view) {
    // Same early test as in showSuccess; unlike the tick, the cross asks for a square HUD.
    if (!getMainView(view)) return;
    showCustom(message, successView(LVHUDSuccessView::LVHUDSuccessCross), true, view);
}

// The caller's image takes the same template path and delay as the built-in icons, so only its
// shape counts, not its colours.
void LVProgressHUD::showCustomView(const UIImage::Ptr& image, const std::string& text, const UIView::Ptr& view) {
    showCustom(text, templateImageView(image), true, view);
}

// Spinners.

void LVProgressHUD::showLoading() {
    // Setting no mode keeps the default spinner. Nothing ends it by itself: hideHUD must follow.
    if (auto hud = createHUD({}, nullptr)) hud->setSquare(true);
}

void LVProgressHUD::showLoading(const std::string& message) { showLoading(message, nullptr); }

void LVProgressHUD::showLoading(const std::string& message, const UIView::Ptr& view) {
    // A spinner over a particular view must be hidden through hideHUDForView with that same view,
    // as hideHUD looks only at the delegate's window.
    if (auto hud = createHUD(message, view)) hud->setSquare(true);
}

// Progress.

LVProgressHUD::Ptr LVProgressHUD::showDown(const std::string& message, NSInteger progressStyle,
                                           const ConfigBlock& progress, const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    applyProgressStyle(hud, progressStyle);
    // Runs once, before the return and after the mode is set, so the block can override the style;
    // later progress goes through the HUD it receives or the returned one.
    if (progress) progress(hud);
    return hud;
}

LVProgressHUD::Ptr LVProgressHUD::showDown(const std::string& message, const std::string& cancelText,
                                           NSInteger progressStyle, const ConfigBlock& progress,
                                           const UIView::Ptr& view, const LVExtension::Cancelation& cancelation) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    applyProgressStyle(hud, progressStyle);
    std::string title = cancelText.empty() ? NSBundle::mainBundle()->localizedStringForKey("Cancel", "", "") : cancelText;
    hud->button()->setTitle(title, UIControlStateNormal);
    // The HUD owns the button and the button keeps the handler, so a strong capture would keep the
    // HUD alive through its own button.
    std::weak_ptr<LVProgressHUD> weak = hud;
    hud->button()->addTarget(
        hud,
        [weak](const UIControl::Ptr&, UIEvent*) {
            if (auto target = weak.lock()) target->didClickCancelButton();
        },
        UIControlEventTouchUpInside, "didClickCancelButton");
    // Stored before the progress block runs, so that block may still replace it.
    // didClickCancelButton reads it at the moment of the click.
    LVExtension::setCancelation(hud, cancelation);
    if (progress) progress(hud);
    return hud;
}

LVProgressHUD::Ptr LVProgressHUD::showDownNSProgress(const std::string& message, const std::shared_ptr<NSObject>&,
                                                     const UIView::Ptr& view, const ConfigBlock& configHud) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    if (configHud) configHud(hud);
    return hud;
}

// Coloured spinners.

LVProgressHUD::Ptr LVProgressHUD::showMessageBackgroundColor(const std::string& message,
                                                             const UIColor::Ptr& backgroundColor,
                                                             const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    // With the solid style the colour itself fills the area behind the bezel; a blur style would
    // only tint its effect.
    hud->backgroundView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->backgroundView()->setColor(backgroundColor);
    return hud;
}

LVProgressHUD::Ptr LVProgressHUD::showMessageContentColor(const std::string& message, const UIColor::Ptr& contentColor,
                                                          const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    // Comes after createHUD so that the dark style applied there cannot override it.
    hud->setContentColor(contentColor);
    return hud;
}

LVProgressHUD::Ptr LVProgressHUD::showMessage(const std::string& message, const UIColor::Ptr& contentColor,
                                              const UIColor::Ptr& backgroundColor, const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    hud->setContentColor(contentColor);
    hud->backgroundView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->backgroundView()->setColor(backgroundColor);
    return hud;
}

LVProgressHUD::Ptr LVProgressHUD::showMessage(const std::string& message, const UIColor::Ptr& textColor,
                                              const UIColor::Ptr& bezelViewColor, const UIColor::Ptr& backgroundColor,
                                              const UIView::Ptr& view) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    // Colours the message label alone, whereas the content colour of the overload above also
    // reaches the spinner and the detail text.
    hud->label()->setTextColor(textColor);
    hud->bezelView()->setColor(bezelViewColor);
    hud->backgroundView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    hud->backgroundView()->setColor(backgroundColor);
    return hud;
}

// Unlike createHUD, it schedules hiding after hideDelay, even though the HUD is returned.
// configHud runs last and can override whatever was set before.
LVProgressHUD::Ptr LVProgressHUD::createHud(const std::string& message, const UIView::Ptr& view,
                                            const ConfigBlock& configHud) {
    auto hud = createHUD(message, view);
    if (!hud) return nullptr;
    hud->hideAnimated(true, hideDelay);
    if (configHud) configHud(hud);
    return hud;
}

// Hiding.

void LVProgressHUD::hideHUDForView(const UIView::Ptr& view) {
    MBProgressHUD::hideHUDForView(getMainView(view), true);
}

void LVProgressHUD::hideHUD() { hideHUDForView(nullptr); }

void LVProgressHUD::didClickCancelButton() {
    // The strong reference keeps the HUD alive while the block runs, even if the block hides it
    // and drops the last other reference. Without a stored block the click does nothing, and
    // hiding is left to the block.
    auto self = this->self<LVProgressHUD>();
    if (auto block = LVExtension::cancelation(self)) block(self);
}
