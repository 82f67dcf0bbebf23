/*
 * Shows a short text centred over a vertical blue gradient; setText keeps the string and passes it
 * to the label, which initWithFrame must have made before.
 */
#include "timeline/SATimeShowLabelView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIFont.h"

void SATimeShowLabelView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    auto gradient = NSNew<CAGradientLayer>();
    // Sized once from the adapted width and not from the frame; layoutSubviews resizes only the
    // label, so the gradient does not follow a later change of size.
    gradient->setFrame(CGRectMake(0, 0, lvAdaptedWidth(93), lvAdaptedWidth(30)));
    gradient->setColors({LVColor::lv_colorWithHexString("#0095FF")->CGColor(), LVColor::lv_colorWithHexString("#46B2FF")->CGColor()});
    // y 1 is the bottom edge, so the first colour lies at the bottom.
    gradient->setStartPoint(CGPointMake(0.5, 1));
    gradient->setEndPoint(CGPointMake(0.5, 0));
    gradient->setLocations({0, 1});
    layer()->addSublayer(gradient);
    _currentDateLab = NSNew<UILabel>();
    _currentDateLab->setFont(UIFont::systemFontOfSize(12));
    _currentDateLab->setTextAlignment(NSTextAlignmentCenter);
    _currentDateLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    addSubview(_currentDateLab);
}

void SATimeShowLabelView::setText(const std::string& text) {
    _text = text;
    _currentDateLab->setText(text);
}

void SATimeShowLabelView::layoutSubviews() {
    UIView::layoutSubviews();
    _currentDateLab->setFrame(bounds());
}
