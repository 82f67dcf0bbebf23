/*
 * Builds a bar holding one button and hands both back without a layout: neither gets its final
 * frame here, so the caller places them.
 */
#include "playback/SAPlaybackBackToLiveBar.h"

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"

UIView::Ptr SAMakeBackToLiveBar(UIButton::Ptr& button, const std::string& identifier, std::function<void()> action) {
    auto bar = UIView::viewWithFrame(CGRectZero);
    bar->setBackgroundColor(UIColor::whiteColor());
    bar->layer()->setShadowColor(UIColor::colorWithRed(0, 0, 0, 0.03)->CGColor());
    // A negative height throws the shadow upwards, onto what lies above the bar.
    bar->layer()->setShadowOffset(CGSizeMake(0, -1));
    // Full opacity, since the colour's alpha of 0.03 already sets the strength and the two
    // multiply.
    bar->layer()->setShadowOpacity(1);
    bar->layer()->setShadowRadius(4);
    button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundColor(UIColor::whiteColor());
    button->setTitle(NSLocalizedString("tvm_go_real_video", ""), UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    button->setAccessibilityIdentifier(identifier);
    // An empty action is allowed; the tap then does nothing.
    button->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (action) action();
    }, UIControlEventTouchUpInside);
    bar->addSubview(button);
    return bar;
}
