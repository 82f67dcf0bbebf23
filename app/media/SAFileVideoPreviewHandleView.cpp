/*
 * Builds a bar of three buttons above a time strip and places them by frames worked out from its
 * own bounds. A tap runs through one of the click methods into a shared toggle, which flips the
 * button's selected state and hands the kind and new state to the block. Playback state travels
 * the other way: the owner pushes the slider position and the time texts in through setters. The
 * subviews are created in initWithFrame, and the layout and the setters use them without a check,
 * so that must run first.
 */
#include "media/SAFileVideoPreviewHandleView.h"

#include <cfloat>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/ToolBox.h"

void SAFileVideoPreviewHandleView::initWithFrame(CGRect frame) {
    UIImageView::initWithFrame(frame);
    // An image view ignores touches by default; without this the buttons and the slider inside it
    // would get none.
    setUserInteractionEnabled(true);
    setImage(UIImage::imageNamed("video_toolbar_bg"));
    _playBtn = makeButton("rt_video_play", "rt_video_pause", "playerPlay", 0);
    _volBtn = makeButton("open_voice_icon", "close_voice_icon", "playerVolume", 1);
    _fullBtn = makeButton("screen_full_icon", nullptr, "playerFullScreen", 2);
    // Has to exist before the labels are made, because makeLabel adds them to it.
    _timeBox = NSNew<UIView>();
    addSubview(_timeBox);
    _curtimeLab = makeLabel(NSTextAlignmentLeft);
    _toltimeLab = makeLabel(NSTextAlignmentRight);
    _slider = NSNew<SAVideoSlider>();
    _slider->setAccessibilityIdentifier("playerSlider");
    _slider->setMinimumValue(0);
    _slider->setMaximumValue(1);
    _slider->setValue(0);
    _slider->setMinimumTrackTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _slider->setMaximumTrackTintColor(LVColor::lv_colorWithHexString("#979797"));
    _slider->setThumbImage(UIImage::imageNamed("slider_dot_icon"), UIControlStateNormal);
    _slider->setThumbImage(UIImage::imageNamed("slider_dot_icon"), UIControlStateHighlighted);
    _timeBox->addSubview(_slider);
}

UIButton::Ptr SAFileVideoPreviewHandleView::makeButton(const char* normal, const char* selected, const char* identifier,
                                                       NSInteger kind) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
    if (selected) button->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
    button->setAccessibilityIdentifier(identifier);
    // The bar holds the button and the button holds this handler, so a strong capture would keep
    // the bar alive in a cycle.
    const std::weak_ptr<SAFileVideoPreviewHandleView> weak = self<SAFileVideoPreviewHandleView>();
    button->addTarget(nullptr, [weak, kind](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto bar = weak.lock();
        auto tapped = std::dynamic_pointer_cast<UIButton>(sender);
        if (!bar || !tapped) return;
        if (kind == 0) bar->clickPlayBtn(tapped);
        else if (kind == 1) bar->clickVolBtn(tapped);
        else bar->clickBtn(tapped);
    }, UIControlEventTouchUpInside);
    addSubview(button);
    return button;
}

UILabel::Ptr SAFileVideoPreviewHandleView::makeLabel(NSTextAlignment alignment) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setFont(UIFont::boldSystemFontOfSize(12));
    label->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    label->setTextAlignment(alignment);
    label->setText("00:00");
    _timeBox->addSubview(label);
    return label;
}

// Measured for the hour form even while the labels show "00:00", so a longer text does not shift
// the slider. The font must match the one in makeLabel.
CGFloat SAFileVideoPreviewHandleView::timeLabelWidth() {
    const CGSize size = ToolBox::instance()->setTextboundingRectWithSize(
        PlistValue(std::string("00:00:00")), CGSizeMake(FLT_MAX, FLT_MAX), UIFont::boldSystemFontOfSize(12));
    return size.width + 4;
}

void SAFileVideoPreviewHandleView::layoutSubviews() {
    UIImageView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat button = lvAdaptedWidth(32), top = lvAdaptedWidth(2);
    _playBtn->setFrame(CGRectMake(lvAdaptedWidth(12), top, button, button));
    _volBtn->setFrame(CGRectMake(CGRectGetMaxX(_playBtn->frame()) + lvAdaptedWidth(15), top, button, button));
    _fullBtn->setFrame(CGRectMake(size.width - lvAdaptedWidth(12) - button, top, button, button));
    const CGFloat strip = lvAdaptedWidth(34);
    _timeBox->setFrame(CGRectMake(0, size.height - strip, size.width, strip));
    const CGFloat label = timeLabelWidth(), margin = lvAdaptedWidth(12);
    const CGFloat lineHeight = _curtimeLab->font()->lineHeight();
    _curtimeLab->setFrame(CGRectMake(margin, (strip - lineHeight) / 2, label, lineHeight));
    _toltimeLab->setFrame(CGRectMake(size.width - margin - label, (strip - lineHeight) / 2, label, lineHeight));
    const CGFloat sliderHeight = lvAdaptedWidth(20), inset = margin + label;
    // The slider takes what is left between the two labels: with a width of 375, a margin of 12
    // and a label of 54, the inset is 66 and the slider 243 wide. Below twice the inset the width
    // stops at 0 instead of going negative.
    _slider->setFrame(CGRectMake(inset, (strip - sliderHeight) / 2, std::max<CGFloat>(0, size.width - 2 * inset), sliderHeight));
}

// Compares with the last percent given here, not with the slider's own value. Both start at 0, so
// a first call with 0 does nothing.
void SAFileVideoPreviewHandleView::setSliderPercent(double percent) {
    if (percent == _sliderPercent) return;
    _sliderPercent = percent;
    _slider->setValue(float(percent));
}

void SAFileVideoPreviewHandleView::loadTotalTime(const std::string& totalTime, const std::string& currentTime) {
    if (!totalTime.empty()) _toltimeLab->setText(totalTime);
    _curtimeLab->setText(currentTime);
}

// The frames follow the bounds in either orientation, so asking for a new layout pass is enough.
void SAFileVideoPreviewHandleView::remakeVideoPreviewHandleViewConstraintsWithLan(bool) {
    _fullBtn->setHidden(false);
    setNeedsLayout();
}

// The state flips before the block runs, so a first tap on play reports kind 0 with true and the
// next one false. Full screen alternates the same way, though it has no selected image.
void SAFileVideoPreviewHandleView::toggle(const UIButton::Ptr& button, NSInteger kind) {
    if (!button) return;
    button->setSelected(!button->isSelected());
    if (_clickPreviewHandleBlock) _clickPreviewHandleBlock(kind, button->isSelected());
}

void SAFileVideoPreviewHandleView::clickPlayBtn(const UIButton::Ptr& button) { toggle(button, 0); }
void SAFileVideoPreviewHandleView::clickVolBtn(const UIButton::Ptr& button) { toggle(button, 1); }
void SAFileVideoPreviewHandleView::clickBtn(const UIButton::Ptr& button) { toggle(button, 2); }
