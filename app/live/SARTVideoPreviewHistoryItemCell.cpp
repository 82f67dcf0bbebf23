/*
 * Draws one recording as a cover, a shaded band, a time label and a play mark, stacked in the
 * order initWithFrame adds them. setFileModel changes just the label, while layoutSubviews derives
 * the frames from the content view's size and rebuilds the gradient when the band changes.
 */
#include "live/SARTVideoPreviewHistoryItemCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"

void SARTVideoPreviewHistoryItemCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    _coverImgView = NSNew<UIImageView>();
    _coverImgView->setImage(UIImage::imageNamed("video_placholder_img"));
    _coverImgView->setContentMode(UIViewContentModeScaleAspectFill);
    _coverImgView->setClipsToBounds(true);
    contentView()->addSubview(_coverImgView);
    _shadeView = NSNew<UIView>();
    _shadeView->setUserInteractionEnabled(false);
    contentView()->addSubview(_shadeView);
    _dateLab = NSNew<UILabel>();
    _dateLab->setFont(UIFont::boldSystemFontOfSize(12));
    _dateLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _dateLab->setTextAlignment(NSTextAlignmentRight);
    _dateLab->setText("00:00:00");
    contentView()->addSubview(_dateLab);
    _playBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _playBtn->setImage(UIImage::imageNamed("video_play_icon"), UIControlStateNormal);
    _playBtn->setUserInteractionEnabled(false);
    contentView()->addSubview(_playBtn);
}

// A null model puts the label back to its starting text, so a reused cell does not keep an old
// time. A startTime of 20240131083000 is shown as 08:30.
void SARTVideoPreviewHistoryItemCell::setFileModel(SAVideoRecordFileModel::Ptr model) {
    _fileModel = std::move(model);
    _dateLab->setText(_fileModel ? SATimeSliderTools::formatTime(_fileModel->startTime, "yyyyMMddHHmmss", "HH:mm")
                                 : "00:00:00");
}

void SARTVideoPreviewHistoryItemCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _coverImgView->setFrame(CGRectMake(0, 0, size.width, size.height));
    const CGFloat band = lvAdaptedWidth(26);
    const CGRect shade = CGRectMake(0, size.height - band, size.width, band);
    // Layout can run many times at one size, so the gradient is replaced only when the band's
    // frame differs or no layer has been added yet.
    if (!CGRectEqualToRect(_shadeView->frame(), shade) || !_shadeView->layer()->sublayers().size()) {
        _shadeView->setFrame(shade);
        // Iterates over a copy, because removeFromSuperlayer changes the list being walked.
        for (const auto& layer : std::vector(_shadeView->layer()->sublayers())) layer->removeFromSuperlayer();
        _shadeView->layer()->addSublayer(SACommonTools::colorGradient(
            _shadeView, {UIColor::colorWithRed(0, 0, 0, 0), UIColor::colorWithRed(0, 0, 0, 0.5)}, CGPointMake(0.5, 0),
            CGPointMake(0.5, 1), {0, 1}));
    }
    // The label spans the cell less 6 adapted points on either side, which puts its x at 6.
    const CGFloat labelWidth = size.width - lvAdaptedWidth(12);
    _dateLab->setFrame(CGRectMake(size.width - lvAdaptedWidth(6) - labelWidth, size.height - lvAdaptedWidth(4) - 17,
                                  labelWidth, 17));
    const CGFloat play = lvAdaptedWidth(25);
    _playBtn->setFrame(CGRectMake((size.width - play) / 2, (size.height - play) / 2, play, play));
}
