/*
 * Builds a white bottom bar with one full-width text button, returning the bar and handing the
 * button back through the reference so the caller can attach its action.
 */
#include "ptz/SAPTZPatrolBar.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace {

// Dividing by 255.0 keeps the fraction: 149 gives about 0.584, where integer division would give
// 0.
UIColor::Ptr patrolBarRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

}  // namespace

namespace SAPTZPatrolBar {

bool tallBottom() { return lvTabbarSafeBottomMargin() > 0; }

UIView::Ptr make(CGFloat y, CGFloat width, const std::string& title, UIButton::Ptr& button) {
    // With a bottom safe area the bar gains 30 points under the button, which stays in the top 44.
    auto bar = UIView::viewWithFrame(CGRectMake(0, y, width, tallBottom() ? 74 : 44));
    bar->setBackgroundColor(UIColor::whiteColor());
    bar->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    // The negative height throws the shadow upwards, over the content above the bar.
    bar->layer()->setShadowOffset(CGSizeMake(0, -0.3));
    bar->layer()->setShadowOpacity(0.1);
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, width, 44));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(patrolBarRgb(0, 149, 255), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    bar->addSubview(button);
    return bar;
}

}  // namespace SAPTZPatrolBar
