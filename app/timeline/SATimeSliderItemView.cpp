/*
 * Builds the picture box once, in initWithFrame, and afterwards only moves or refills what is
 * there. The cover, shade, label and play mark are stacked in the order they are added, so the
 * white time is drawn over the shade. setFileModel writes straight into the label and needs
 * initWithFrame to have run; layoutSubviews then places everything but the shade.
 */
#include "timeline/SATimeSliderItemView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"

namespace {
// The shade, label, mark and corner sizes go through here; the 12 pt font and the 8 pt touch
// insets do not.
CGFloat sliderItemScaled(CGFloat value) { return lvAdaptedWidth(value); }
}  // namespace

void SATimeSliderItemView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    const CGFloat width = frame.size.width, height = frame.size.height;
    _coverImgView = NSAlloc<UIImageView>();
    _coverImgView->initWithFrame(CGRectMake(0, 0, width, height));
    _coverImgView->setImage(UIImage::imageNamed("video_placholder_img"));
    addSubview(_coverImgView);

    _shadeView = NSAlloc<UIView>();
    // Placed from the init frame alone, so the box should be created at its final size.
    _shadeView->initWithFrame(CGRectMake(0, height - sliderItemScaled(26), width, sliderItemScaled(26)));
    _shadeView->setUserInteractionEnabled(false);
    // Runs straight down from clear to half black, which keeps white digits readable on a bright
    // picture.
    _shadeView->layer()->addSublayer(SACommonTools::colorGradient(
        _shadeView, {UIColor::colorWithRed(0, 0, 0, 0), UIColor::colorWithRed(0, 0, 0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1}));
    addSubview(_shadeView);

    _timeLab = NSNew<UILabel>();
    _timeLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    _timeLab->setFont(UIFont::systemFontOfSize(12));
    _timeLab->setTextAlignment(NSTextAlignmentRight);
    _timeLab->setText("00:00");
    addSubview(_timeLab);

    _playBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _playBtn->setBackgroundColor(UIColor::clearColor());
    _playBtn->setImage(UIImage::imageNamed("video_play_icon"), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(_playBtn, UIEdgeInsetsMake(8, 8, 8, 8));
    _playBtn->setUserInteractionEnabled(false);
    // The view owns the button, so a strong pointer in the button's handler would keep the view
    // alive through its own child.
    std::weak_ptr<SATimeSliderItemView> weak = self<SATimeSliderItemView>();
    _playBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto view = weak.lock()) view->playButtonAction(std::static_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside);
    addSubview(_playBtn);
}

// A start of "20240305081500" shows as "08:15". A null model is stored too, but the label keeps
// its last text.
void SATimeSliderItemView::setFileModel(SAVideoRecordFileModel::Ptr model) {
    _fileModel = std::move(model);
    if (_fileModel) _timeLab->setText(SATimeSliderTools::formatTime(_fileModel->startTime, "yyyyMMddHHmmss", "HH:mm"));
}

void SATimeSliderItemView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    _coverImgView->setFrame(CGRectMake(0, 0, size.width, size.height));
    // A margin of 4 at each side: at a scaling of 1 and a width of 120 the label is 112 wide and
    // starts at 120 - 4 - 112 = 4.
    const CGFloat labelWidth = size.width - 2 * sliderItemScaled(4);
    _timeLab->setFrame(CGRectMake(size.width - sliderItemScaled(4) - labelWidth,
                                  size.height - sliderItemScaled(4) - sliderItemScaled(16), labelWidth,
                                  sliderItemScaled(16)));
    _playBtn->setFrame(CGRectMake((size.width - sliderItemScaled(30)) / 2, (size.height - sliderItemScaled(30)) / 2,
                                  sliderItemScaled(30), sliderItemScaled(30)));
    RectCorners::setRectCorners(self<UIView>(), UIRectCornerAllCorners, sliderItemScaled(4));
}
