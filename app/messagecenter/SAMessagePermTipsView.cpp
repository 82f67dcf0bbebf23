/*
 * Builds and lays out a bar with a close button, a hint and an open button. initWithFrame runs
 * setUI, which makes the three subviews through their accessors, adds them and lays them out;
 * layoutSubviews then uses the fields directly, so it relies on setUI having made them. Both
 * buttons take the bar off the screen: closing also stores a setting, while opening hands over to
 * the block its owner has set.
 */
#include "messagecenter/SAMessagePermTipsView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SACommonTools.h"

void SAMessagePermTipsView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

const UIButton::Ptr& SAMessagePermTipsView::closeBtn() {
    if (!_closeBtn) {
        _closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _closeBtn->setImage(UIImage::imageNamed("msg_delete_icon"), UIControlStateNormal);
        LVButton::setLv_touchAreaInsets(_closeBtn, UIEdgeInsetsMake(8, 8, 8, 8));
        _closeBtn->setAccessibilityIdentifier("messagePermTipsClose");
        // The bar owns the button and the button owns this handler, so a strong capture would form
        // a cycle and the bar would never be freed.
        auto weak = NSWeak<SAMessagePermTipsView>(this);
        _closeBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto bar = weak.lock()) bar->closeAction();
        }, UIControlEventTouchUpInside, "closeAction");
    }
    return _closeBtn;
}

const UILabel::Ptr& SAMessagePermTipsView::tipsLab() {
    if (!_tipsLab) {
        _tipsLab = NSAlloc<UILabel>();
        _tipsLab->initWithFrame(CGRectZero);
        _tipsLab->setText(NSLocalizedString("msg_open_push_tips", ""));
        _tipsLab->setFont(UIFont::boldSystemFontOfSize(12));
        _tipsLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
        // A long translation wraps rather than running under the open button.
        _tipsLab->setNumberOfLines(2);
    }
    return _tipsLab;
}

const UIButton::Ptr& SAMessagePermTipsView::openBtn() {
    if (!_openBtn) {
        _openBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _openBtn->setTitle(NSLocalizedString("msg_open_push_btn", ""), UIControlStateNormal);
        _openBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        _openBtn->titleLabel()->setFont(UIFont::systemFontOfSize(12));
        const auto blue = LVColor::lv_colorWithHexString("#46B2FF");
        // Both ends of the gradient are the same blue, which makes the image a plain fill.
        _openBtn->setBackgroundImage(
            SACommonTools::getGridientImageWithColors({blue, blue}, CGRectMake(0, 0, lvAdaptedWidth(51), lvAdaptedWidth(22))),
            UIControlStateNormal);
        // Half the 22 point height, which rounds the ends fully; the clipping below is what cuts
        // the background image to that shape.
        _openBtn->layer()->setCornerRadius(lvAdaptedWidth(11));
        _openBtn->setClipsToBounds(true);
        _openBtn->setAccessibilityIdentifier("messagePermTipsOpen");
        auto weak = NSWeak<SAMessagePermTipsView>(this);
        _openBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto bar = weak.lock()) bar->openAction();
        }, UIControlEventTouchUpInside, "openAction");
    }
    return _openBtn;
}

void SAMessagePermTipsView::setUI() {
    setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    addSubview(closeBtn());
    addSubview(tipsLab());
    addSubview(openBtn());
    layoutSubviews();
}

void SAMessagePermTipsView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat close = lvAdaptedWidth(18);
    _closeBtn->setFrame(CGRectMake(lvAdaptedWidth(15), (size.height - close) / 2, close, close));
    const CGFloat openWidth = lvAdaptedWidth(52), openHeight = lvAdaptedWidth(22);
    _openBtn->setFrame(CGRectMake(size.width - lvAdaptedWidth(15) - openWidth, (size.height - openHeight) / 2, openWidth,
                                  openHeight));
    const CGFloat left = CGRectGetMaxX(_closeBtn->frame()) + lvAdaptedWidth(10);
    // If lvAdaptedWidth returned its argument, a bar 375 wide would have the open button at 308
    // and the text from 43, leaving 308 - 10 - 43 = 255. A bar with no width yet would give a
    // negative room, hence the floor of 0.
    const CGFloat room = std::max<CGFloat>(0, CGRectGetMinX(_openBtn->frame()) - lvAdaptedWidth(10) - left);
    const CGSize text = _tipsLab->sizeThatFits(CGSizeMake(room, size.height));
    const CGFloat height = std::min(text.height, size.height);
    // Centred on the close button: in a bar 40 high, text 15 high starts at 20 - 7.5 = 12.5. Width
    // and height are capped so that long text stays inside the bar and clear of the open button.
    _tipsLab->setFrame(CGRectMake(left, CGRectGetMidY(_closeBtn->frame()) - height / 2, std::min(text.width, room), height));
}

void SAMessagePermTipsView::closeAction() {
    SAUserDefaultsTools::updateNeedMessagePushTipsStatus(true);
    removeFromSuperview();
}

void SAMessagePermTipsView::openAction() {
    // Leaving the superview may drop the last owner of the bar, and the block is still read from
    // it afterwards.
    auto keep = self<SAMessagePermTipsView>();
    removeFromSuperview();
    if (_messagePermTipsBlock) _messagePermTipsBlock();
}
