/*
 * Sets the starting state of a progress view and makes its centred label on demand; initWithFrame
 * already asks for the label, so it exists from then on.
 */
#include "common/SYProgressView.h"

#include <algorithm>

#include "UIKit/UIScreen.h"

void SYProgressView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // This call creates the label, so it has to follow the base call that sets the bounds it
    // copies.
    label()->setHidden(true);
    setClipsToBounds(true);
    _progressColor = UIColor::blueColor();
    _defaultColor = UIColor::lightGrayColor();
    _lineColor = UIColor::blackColor();
    _lineWidth = 1;
}

const UILabel::Ptr& SYProgressView::label() {
    if (_label) return _label;
    _label = NSNew<UILabel>();
    _label->setFrame(bounds());
    _label->setClipsToBounds(true);
    _label->setBackgroundColor(UIColor::clearColor());
    _label->setTextColor(UIColor::blackColor());
    _label->setTextAlignment(NSTextAlignmentCenter);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat shorter = std::min(screen.width, screen.height);
    // The font grows with the screen: 18 points at a shorter side of 375, about 19.9 at 414.
    _label->setFont(UIFont::systemFontOfSize(shorter / 375 * 18, UIFontWeightMedium));
    addSubview(_label);
    return _label;
}
