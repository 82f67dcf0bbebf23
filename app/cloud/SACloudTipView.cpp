/*
 * Lays out a centred message with a rounded button below it and passes a tap on the button to the
 * block set by the host. All positions are computed once during initWithFrame, so the frame given
 * there must already have its final height.
 */
#include "cloud/SACloudTipView.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "common/tools/QZCCreatImage.h"

namespace {

}  // namespace

void SACloudTipView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    creatUI();
}

void SACloudTipView::creatUI() {
    // Both views are placed from the middle of the height. The label runs from 90 to 18 units
    // above it and the button from 18 to 90 below it, which leaves a gap of 36.
    const CGFloat h = frame().size.height;
    _tipLabel = NSAlloc<UILabel>();
    _tipLabel->initWithFrame(CGRectMake(cloudDesignUnit(148), h / 2 - cloudDesignUnit(90), cloudDesignUnit(456), cloudDesignUnit(72)));
    _tipLabel->setText(NSLocalizedString("tvm_cloud_tip", ""));
    _tipLabel->setFont(UIFont::systemFontOfSize(13));
    _tipLabel->setNumberOfLines(0);
    _tipLabel->setTextAlignment(NSTextAlignmentCenter);
    _tipLabel->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    addSubview(_tipLabel);

    _openButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _openButton->setFrame(CGRectMake(cloudDesignUnit(252), h / 2 + cloudDesignUnit(18), cloudDesignUnit(248), cloudDesignUnit(72)));
    // Half the button's height of 72, which makes its ends semicircles; the clipping below cuts
    // the background image to that shape.
    _openButton->layer()->setCornerRadius(cloudDesignUnit(36));
    _openButton->setClipsToBounds(true);
    // The image is drawn to the button's bounds, so the frame has to be set first.
    _openButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({LVColor::lv_colorWithHexString("#46B2FF"), LVColor::lv_colorWithHexString("#0095FF")},
                                            1, _openButton->bounds()),
        UIControlStateNormal);
    _openButton->setTitle(NSLocalizedString("tvm_immediately_open", ""), UIControlStateNormal);
    _openButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _openButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    // The view owns the button and the button keeps this closure, so a strong reference would keep
    // both alive for good.
    std::weak_ptr<SACloudTipView> weak = self<SACloudTipView>();
    _openButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto tip = weak.lock()) tip->sureButtonClickMethod();
    }, UIControlEventTouchUpInside);
    addSubview(_openButton);
}

void SACloudTipView::sureButtonClickMethod() {
    // Calling an empty std::function throws, so a tap before a block is set does nothing.
    if (_openBlock) _openBlock();
}
