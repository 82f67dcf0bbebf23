/*
 * Builds a list header from a title label and a button, and passes taps on the button to a block
 * the owner sets. The subviews are made once at initialisation and placed again on each layout
 * pass; without a block a tap does nothing.
 */
#include "messages/list/SAMessageSectionView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

void SAMessageSectionView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setFont(UIFont::boldSystemFontOfSize(16));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    addSubview(_titleLab);
    _moreBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _moreBtn->setImage(UIImage::imageNamed("message_more"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(_moreBtn, UIEdgeInsetsMake(-8, -8, -8, -8));
    _moreBtn->setAccessibilityIdentifier("messageSectionMore");
    auto weak = NSWeak<SAMessageSectionView>(this);
    // The button belongs to this view, so a strong capture here would keep the view alive through
    // its own button.
    _moreBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) view->moreAction();
    }, UIControlEventTouchUpInside);
    addSubview(_moreBtn);
}

void SAMessageSectionView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat button = lvAdaptedWidth(32);
    _moreBtn->setFrame(CGRectMake(size.width - 11 - button, (size.height - button) / 2, button, button));
    const CGFloat left = lvAdaptedWidth(15);
    // The title ends where the button starts; a header too narrow for both gets width 0, not a
    // negative one.
    _titleLab->setFrame(CGRectMake(left, 0, std::max<CGFloat>(0, _moreBtn->frame().origin.x - left), size.height));
}
