/*
 * Keeps a gradient underline and the title font in step with the button's selected state. The line
 * is created hidden with a fixed size; setSelected only shows or hides it, and layoutSubviews
 * places it again whenever the button's size changes.
 */
#include "home/SAHomeButton.h"

#include <algorithm>
#include <cmath>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "common/categories/UIView+Extension.h"

void SAHomeButton::initWithFrame(CGRect frame) {
    UIButton::initWithFrame(frame);
    const CGFloat width = std::ceil(20 * UIScreen::mainScreen()->bounds().size.width / 375);
    _lineView = UIView::viewWithFrame(CGRectMake(0, 0, width, 3));
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    UIViewExtension::setGradientBackgroundWithColors(
        _lineView, {LVColor::lv_colorWithHexString("#46B2FF"), LVColor::lv_colorWithHexString("#0095FF")}, {0.3, 0.5},
        CGPointMake(0, 0), CGPointMake(width, 3));
    _lineView->setHidden(true);
    addSubview(_lineView);
}

void SAHomeButton::setSelected(bool selected) {
    UIButton::setSelected(selected);
    // The line exists only after initWithFrame; an earlier selection changes just the font.
    if (_lineView) _lineView->setHidden(!selected);
    // The shorter side sets the selected font's size, so turning the screen does not change it.
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    if (selected)
        titleLabel()->setFont(UIFont::systemFontOfSize(19 * std::min(screen.width, screen.height) / 375, UIFontWeightMedium));
    else
        titleLabel()->setFont(UIFont::fontWithName("PingFangSC-Regular", 16));
}

void SAHomeButton::layoutSubviews() {
    UIButton::layoutSubviews();
    if (!_lineView) return;
    CGSize size = bounds().size;
    CGSize line = _lineView->frame().size;
    // In a button of 100 by 44 with a 20-point line this gives x 40 and y 38.
    _lineView->setFrame(CGRectMake((size.width - line.width) / 2, size.height - 6, line.width, line.height));
}
