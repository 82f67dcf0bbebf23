/*
 * Draws a translucent badge with a caption on the left and an icon on the right. The subviews are
 * built once, and each layout places them from the right edge inwards and rounds the left corners.
 */
#include "live/SAVideoPrivacyShowView.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

#include <algorithm>

void SAVideoPrivacyShowView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    build();
}

void SAVideoPrivacyShowView::build() {
    // The label doubles as the sign that the subviews exist, so a second call adds nothing.
    if (_titleLabel) return;
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    _icomImgView = NSNew<UIImageView>();
    _icomImgView->setImage(UIImage::imageNamed("video_pricacy_icon"));
    _icomImgView->setUserInteractionEnabled(true);
    addSubview(_icomImgView);
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setFont(UIFont::systemFontOfSize(10));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _titleLabel->setText(NSLocalizedString("tvm_video_encryption", ""));
    addSubview(_titleLabel);
}

void SAVideoPrivacyShowView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat side = lvAdaptedWidth(16);
    const CGFloat imageX = size.width - lvAdaptedWidth(2) - side;
    _icomImgView->setFrame(CGRectMake(imageX, (size.height - side) / 2, side, side));
    // The caption takes what the icon leaves. If adapted widths equal their arguments, a badge 80
    // wide puts the icon at 62 and gives the caption 62 - 2 - 6 = 54; the lower bound of 0 keeps a
    // very narrow badge from a negative width.
    const CGFloat labelX = lvAdaptedWidth(6);
    const CGFloat labelHeight = std::min<CGFloat>(size.height, 14);
    _titleLabel->setFrame(CGRectMake(labelX, (size.height - labelHeight) / 2,
                                     std::max<CGFloat>(0, imageX - lvAdaptedWidth(2) - labelX), labelHeight));
    RectCorners::setRectCorners(self<UIView>(), UIRectCornerTopLeft | UIRectCornerBottomLeft, lvAdaptedWidth(9));
}
