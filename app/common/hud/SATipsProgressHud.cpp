/*
 * Puts two kinds of MBProgressHUD on a view: a text tip that hides itself and a spinner that stays
 * until it is hidden. No HUD is stored between calls; each hide looks one up through the view it
 * was added to. A spinner from showHUD therefore ends with dismissHUD or with the next tip, since
 * all three work on the same window.
 */
#include "common/hud/SATipsProgressHud.h"

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

namespace {

UIView::Ptr applicationWindow() {
    auto delegate = UIApplication::sharedApplication()->delegate();
    return delegate ? delegate->window() : nullptr;
}

}  // namespace

void SATipsProgressHud::showHUDWithTips(const std::string& tips) {
    // Must run before the new HUD is added: the lookup takes the topmost HUD of the window and
    // would otherwise hide the new tip.
    dismissHUD();
    auto hud = MBProgressHUD::showHUDAddedTo(applicationWindow(), true);
    if (!hud) return;
    hud->setMode(MBProgressHUDModeText);
    auto bezel = hud->bezelView();
    bezel->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    bezel->setColor(UIColor::colorWithWhite(0, 0.65));
    bezel->layer()->setCornerRadius(13);
    auto label = hud->label();
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::whiteColor());
    label->setNumberOfLines(0);
    label->setText(tips);
    mas_makeConstraints(bezel, [](MASConstraintMaker& make) { make.height().equalTo(44); });
    mas_makeConstraints(label, [&](MASConstraintMaker& make) {
        // Tying both edges to the box makes the label as tall as its 44 points, and a label
        // centres its text vertically.
        make.top().equalTo(mas_top(bezel));
        make.bottom().equalTo(mas_bottom(bezel));
    });
    hud->setOffset(CGPointMake(0, -40));
    hud->layer()->setZPosition(100);
    hud->hideAnimated(true, tipsTime);
}

void SATipsProgressHud::dismissHUD() {
    if (auto window = applicationWindow()) MBProgressHUD::hideHUDForView(window, true);
}

void SATipsProgressHud::showOnView(const UIView::Ptr& view) {
    // Adds a HUD without hiding an earlier one, so two calls on one view need two removals.
    auto hud = MBProgressHUD::showHUDAddedTo(view, true);
    if (!hud) return;
    hud->setMode(MBProgressHUDModeIndeterminate);
    auto bezel = hud->bezelView();
    bezel->setStyle(MBProgressHUDBackgroundStyleSolidColor);
    bezel->setColor(UIColor::colorWithWhite(0, 0.65));
    bezel->layer()->setCornerRadius(15);
    hud->setContentColor(UIColor::whiteColor());
    mas_makeConstraints(bezel, [](MASConstraintMaker& make) { make.size().equalTo(CGSizeMake(61, 61)); });
}

void SATipsProgressHud::showHUD() { showOnView(applicationWindow()); }

void SATipsProgressHud::removeHUDOnView(const UIView::Ptr& view) {
    if (view) MBProgressHUD::hideHUDForView(view, true);
}
