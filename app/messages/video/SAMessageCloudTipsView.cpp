/*
 * Builds the hint's icon, its title and a button covering both, and places them by the view's
 * current size. initWithFrame must run before the first layout, since layoutSubviews uses the
 * three views it creates. A touch on the button goes through tabAction to cloudTipsBlock.
 */
#include "messages/video/SAMessageCloudTipsView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

void SAMessageCloudTipsView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _icomImgView = UIImageView::imageViewWithImage(UIImage::imageNamed("message_cloud_tip_icon"));
    _icomImgView->setUserInteractionEnabled(true);
    _titleLab = UILabel::labelWithFrame(CGRectZero);
    _titleLab->setFont(UIFont::systemFontOfSize(16));
    _titleLab->setNumberOfLines(2);
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _titleLab->setText(NSLocalizedString("msg_open_cloud_tips", ""));
    _tapButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _tapButton->setAccessibilityIdentifier("alarmVideoCloudTips");
    // The button belongs to this view, so a strong pointer in its handler would keep both alive
    // for good.
    std::weak_ptr<SAMessageCloudTipsView> weak = self<SAMessageCloudTipsView>();
    _tapButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto tips = weak.lock()) tips->tabAction();
    }, UIControlEventTouchUpInside);
    addSubview(_icomImgView);
    addSubview(_titleLab);
    // Added last, so that it lies above the icon and title and receives their touches.
    addSubview(_tapButton);
}

void SAMessageCloudTipsView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat icon = lvAdaptedWidth(28);
    _icomImgView->setFrame(CGRectMake((size.width - icon) / 2, lvAdaptedWidth(12), icon, icon));
    // The title takes its natural width, at most the view's and at least lvAdaptedWidth(120). If
    // that is 120 in a view 300 wide, a text of 80 gets 120 and starts at 90, and one of 250
    // starts at 25. The minimum wins even in a narrower view.
    const CGFloat width = std::max<CGFloat>(lvAdaptedWidth(120), std::min<CGFloat>(size.width, _titleLab->sizeThatFits(CGSizeMake(size.width, 200)).width));
    // Measured again at the final width, because the wrapping, and with it the height, depends on
    // it.
    const CGFloat height = _titleLab->sizeThatFits(CGSizeMake(width, 200)).height;
    _titleLab->setFrame(CGRectMake((size.width - width) / 2, CGRectGetMaxY(_icomImgView->frame()) + lvAdaptedWidth(10), width, height));
    _tapButton->setFrame(bounds());
}
