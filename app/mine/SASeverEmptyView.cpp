/*
 * Builds a picture, a message and a retry button once and places them around the middle of the
 * view on each layout pass. A tap on the button runs whatever handler is set at that moment, and
 * does nothing when none is set.
 */
#include "mine/SASeverEmptyView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "common/tools/QZCCreatImage.h"

void SASeverEmptyView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    tipLabel = NSNew<UILabel>();
    tipLabel->setText(NSLocalizedString("load_fail_try_again", ""));
    tipLabel->setFont(UIFont::systemFontOfSize(14));
    tipLabel->setTextColor(LVColor::lv_colorWithHexString("333333"));
    tipLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(tipLabel);

    imageView = NSNew<UIImageView>();
    imageView->setImage(lvImageNamed("sever_empty"));
    addSubview(imageView);

    retryButton = UIButton::buttonWithType(UIButtonTypeCustom);
    retryButton->setTitle(NSLocalizedString("load_fail", ""), UIControlStateNormal);
    retryButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    retryButton->titleLabel()->setFont(
        UIFont::systemFontOfSize(std::min(lvScreenWidth(), lvScreenHeight()) / 375 * 16, UIFontWeightRegular));
    // Half of the 44 point height set in layoutSubviews, which makes the ends fully round; the two
    // numbers have to change together.
    retryButton->layer()->setCornerRadius(22);
    retryButton->setClipsToBounds(true);
    retryButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({UIColor::colorWithRed(0, 149 / 255.0, 1, 1),
                                             UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)},
                                            1, CGRectMake(0, 0, lvAdaptedWidth(160), 22)),
        UIControlStateNormal);
    // The view owns the button and the button owns this closure, so a strong capture would form a
    // cycle.
    std::weak_ptr<SASeverEmptyView> weak = self<SASeverEmptyView>();
    retryButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        auto view = weak.lock();
        if (view && view->_handler) view->_handler();
    }, UIControlEventTouchUpInside);
    retryButton->setAccessibilityIdentifier("serviceRetry");
    addSubview(retryButton);
}

void SASeverEmptyView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // Everything hangs on the label's top, 40 above the centre. At a height of 600 the label runs
    // from 260 to 280, the picture ends at 252, and the button starts an adapted 40 below 280.
    const CGFloat labelTop = size.height / 2 - 30 - 10;
    tipLabel->setFrame(CGRectMake(0, labelTop, size.width, 20));
    const CGFloat imageWidth = lvAdaptedWidth(216), imageHeight = lvAdaptedWidth(120);
    imageView->setFrame(CGRectMake((size.width - imageWidth) / 2, labelTop - 8 - imageHeight, imageWidth, imageHeight));
    const CGFloat buttonWidth = lvAdaptedWidth(160);
    retryButton->setFrame(CGRectMake((size.width - buttonWidth) / 2, labelTop + 20 + lvAdaptedWidth(40), buttonWidth, 44));
}
