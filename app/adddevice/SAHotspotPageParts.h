#pragma once
// The pieces the adding pages build alike: captioned labels, the blue gradient button, a button's tap into a
// member of its page (held weakly), the gradient of the design's buttons, and the navigation bar's text button.

#include <algorithm>
#include <cmath>
#include <string>

#include "Foundation/NSObject.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "common/tools/QZCCreatImage.h"

namespace SAHotspotPageParts {

inline UILabel::Ptr label(const std::string& text, const UIFont::Ptr& font, const std::string& hexColour,
                          NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setText(text);
    made->setFont(font);
    made->setTextColor(LVColor::lv_colorWithHexString(hexColour));
    made->setTextAlignment(alignment);
    return made;
}

// The bar's blue text button (system 14 on the 375-point canvas): 32 x 30 points hold two ideographs; a longer
// title widens it rather than lose its middle.
inline UIButton::Ptr navigationTextButton(const std::string& title) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 32, 30));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 14));
    const CGSize fitting = button->sizeThatFits(CGSizeMake(1000, 30));
    if (fitting.width > 32) button->setFrame(CGRectMake(0, 0, std::ceil(fitting.width), 30));
    return button;
}

template <class Owner> void onTap(const UIButton::Ptr& button, Owner* owner, void (Owner::*action)(), const char* name) {
    button->addTarget(
        nullptr,
        [weak = NSWeak(owner), action](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto held = weak.lock()) ((*held).*action)();
        },
        UIControlEventTouchUpInside, name);
}

// White system 16 title; the gradient is set with its frame (gradientButtonFrame).
inline UIButton::Ptr gradientButton(const std::string& title, const char* identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->layer()->setCornerRadius(22);
    button->setClipsToBounds(true);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

// Places the button and gives it the left-to-right gradient of its size (from `from` to `to`).
inline void gradientButtonFrame(const UIButton::Ptr& button, CGRect frame, const char* from = "#0095FF",
                                const char* to = "#46B2FF") {
    button->setFrame(frame);
    button->setBackgroundImage(QZCCreatImage::creatImageFromColors({LVColor::lv_colorWithHexString(from), LVColor::lv_colorWithHexString(to)},
                                                                   1, CGRectMake(0, 0, frame.size.width, frame.size.height)),
                               UIControlStateNormal);
}

}  // namespace SAHotspotPageParts
