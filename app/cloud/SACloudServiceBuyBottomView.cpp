/*
 * Builds a bar with a caption and a price on the left and a buy button on the right, over a dark
 * horizontal gradient. The price label is created without text; its owner fills it through the
 * getter, and layoutSubviews sizes it from whatever it holds then, so a changed price needs a new
 * layout pass. A tap goes from the button through submitAction to the block set by the owner, and
 * does nothing when no block is set.
 */
#include "cloud/SACloudServiceBuyBottomView.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAGradientLayer.h"
#include "cloud/SACloudServiceComboBoxCell.h"
#include "common/tools/SACommonTools.h"

void SACloudServiceBuyBottomView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // shared_from_this needs an owner, so the bar must already be held by a shared_ptr when it is
    // initialised.
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    _gradient = SACommonTools::colorGradient(self, {LVColor::lv_colorWithWholeRed(37, 37, 37), LVColor::lv_colorWithWholeRed(18, 18, 18)}, CGPointMake(0, 0.5),
                                             CGPointMake(1, 0.5), {0, 1});
    // Index 0 keeps the gradient behind the labels and the button. It is a plain layer that does
    // not resize with the view, so layoutSubviews gives it the bounds each time.
    if (_gradient) layer()->insertSublayer(_gradient, 0);

    _titleLab = NSNew<UILabel>();
    _titleLab->setText(NSLocalizedString("cloud_summation", ""));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _titleLab->setFont(cloudScaledFont(13, UIFontWeightMedium));
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    addSubview(_titleLab);

    _priceLab = NSNew<UILabel>();
    _priceLab->setTextColor(LVColor::lv_colorWithHexString("#CFA863"));
    _priceLab->setFont(cloudScaledFont(24, UIFontWeightMedium));
    _priceLab->setTextAlignment(NSTextAlignmentCenter);
    _priceLab->setAccessibilityIdentifier("cloudBuyPrice");
    addSubview(_priceLab);

    _submitBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _submitBtn->setTitle(NSLocalizedString("cloud_buy_btn", ""), UIControlStateNormal);
    _submitBtn->setTitleColor(LVColor::lv_colorWithHexString("#3B2905"), UIControlStateNormal);
    _submitBtn->setBackgroundImage(SACommonTools::getGridientImageWithColors({LVColor::lv_colorWithWholeRed(244, 221, 179), LVColor::lv_colorWithWholeRed(234, 186, 110)},
                                                                             CGRectMake(0, 0, 156, 44)),
                                   UIControlStateNormal);
    _submitBtn->layer()->setCornerRadius(lvAdaptedWidth(22));
    _submitBtn->setClipsToBounds(true);
    _submitBtn->setAccessibilityIdentifier("cloudBuySubmit");
    // The bar owns the button and the button keeps this handler, so a strong pointer here would
    // form a cycle and the bar would never be freed.
    auto weak = NSWeak<SACloudServiceBuyBottomView>(this);
    _submitBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto bar = weak.lock()) bar->submitAction();
    }, UIControlEventTouchUpInside, "submitAction:");
    addSubview(_submitBtn);
}

void SACloudServiceBuyBottomView::submitAction() {
    // Kept: the page's purchase may drop the bar's block while it runs.
    if (auto block = _serviceBuyBlock) block();
}

void SACloudServiceBuyBottomView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    if (_gradient) _gradient->setFrame(b);
    // Rounded up to whole points so that a fractional text width does not cut off the last
    // character.
    const auto fit = [](const UILabel::Ptr& label) {
        const CGSize size = label->sizeThatFits(CGSizeMake(1000, 1000));
        return CGSizeMake(std::ceil(size.width), std::ceil(size.height));
    };
    const CGSize title = fit(_titleLab);
    _titleLab->setFrame(CGRectMake(lvAdaptedWidth(28), (b.size.height - title.height) / 2, title.width, title.height));
    // The price starts 10 after the measured caption, so the caption has to be placed first and a
    // longer translation pushes the price to the right.
    const CGFloat priceX = CGRectGetMaxX(_titleLab->frame()) + lvAdaptedWidth(10);
    const CGSize price = fit(_priceLab);
    _priceLab->setFrame(CGRectMake(priceX, (b.size.height - price.height) / 2, price.width, price.height));
    const CGFloat w = lvAdaptedWidth(156), h = lvAdaptedWidth(44);
    // Flush with the right margin: with lvAdaptedWidth taken as 1:1 and a bar 375 wide, x is 375 -
    // 28 - 156 = 191.
    _submitBtn->setFrame(CGRectMake(b.size.width - lvAdaptedWidth(28) - w, (b.size.height - h) / 2, w, h));
}
