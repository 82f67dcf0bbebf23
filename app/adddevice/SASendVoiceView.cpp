/*
 * Draws a row of volume bars between two icons and turns touches into system volume changes. Input
 * and display are separate: hasTap and touchesMoved only ask QZCSystemSoundHelper for a new
 * volume, while changeVolume repaints the bars from the value it is given. The inner edges of the
 * two icons, set in initWithFrame, are the scale that both touch paths measure against, so that
 * method must run before any touch is handled.
 */
#include "adddevice/SASendVoiceView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "common/tools/QZCSystemSoundHelper.h"

void SASendVoiceView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    setClipsToBounds(true);
    setUserInteractionEnabled(true);
    const CGFloat W = lvScreenWidth() - 30;
    const CGFloat a = lvAdaptedWidth(16), c = lvAdaptedWidth(6), d = lvAdaptedWidth(2.4), f = lvAdaptedWidth(7);
    for (int t = 0; t < kBars; ++t) {
        // Bar 10 is centred on W / 2 and the others step away by d + f: bar 0 lies ten steps to
        // the left, bar 20 ten to the right. The tag is the index that changeVolume compares.
        auto bar = UIView::viewWithFrame(CGRectMake(W / 2 - d / 2 + (t - 10) * (d + f), (a - c) / 2, d, c));
        bar->setTag(t);
        bar->layer()->setCornerRadius(d / 2);
        bar->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
        addSubview(bar);
        _voiceViewArr.push_back(bar);
    }
    _leftImgView = UIImageView::imageViewWithImage(UIImage::imageNamed("voice_left"));
    _leftImgView->setFrame(CGRectMake(_voiceViewArr.front()->frame().origin.x - a, 0, a, a));
    _rightImgView = UIImageView::imageViewWithImage(UIImage::imageNamed("voice_right"));
    _rightImgView->setFrame(CGRectMake(CGRectGetMaxX(_voiceViewArr.back()->frame()) + f, 0, a, a));
    addSubview(_leftImgView);
    addSubview(_rightImgView);
    _tipLabel = NSNew<UILabel>();
    _tipLabel->setText(NSLocalizedString("langue_Turn_Up_Volume_Config_Network", ""));
    _tipLabel->setTextAlignment(NSTextAlignmentCenter);
    _tipLabel->setFont(UIFont::systemFontOfSize(14));
    _tipLabel->setTextColor(UIColor::colorWithRed(51 / 255.0, 51 / 255.0, 51 / 255.0, 1));
    _tipLabel->setNumberOfLines(0);
    const CGFloat labelWidth = std::max<CGFloat>(0, W - 30);
    const CGFloat labelHeight = std::ceil(_tipLabel->sizeThatFits(CGSizeMake(labelWidth, 1000)).height);
    _tipLabel->setFrame(CGRectMake(15, CGRectGetMaxY(_leftImgView->frame()) + lvAdaptedWidth(5), labelWidth, labelHeight));
    addSubview(_tipLabel);
    // Of the frame passed in, only the origin is kept; the width comes from the screen and the
    // height from the measured hint.
    setFrame(CGRectMake(frame.origin.x, frame.origin.y, W, CGRectGetMaxY(_tipLabel->frame())));
    auto weak = NSWeak<SASendVoiceView>(this);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer& gesture) {
        if (auto view = weak.lock()) view->hasTap(gesture.locationInView(view).x);
    }, "hasTap:");
    addGestureRecognizer(tap);
}

int SASendVoiceView::litBars(double volume) {
    // Rounding down alone would light the last bar at exactly 1 and no earlier: 0.995 x 21 is
    // 20.9. In the middle, 0.5 gives 10.5 and so 10 bars.
    if (volume > 0.99) return kBars;
    return std::clamp(int(std::floor(volume * kBars)), 0, kBars);
}

void SASendVoiceView::changeVolume(double volume) {
    _lit = litBars(volume);
    for (const auto& bar : _voiceViewArr)
        bar->setBackgroundColor(bar->tag() < _lit ? LVColor::lv_colorWithHexString("#46B2FF")
                                                  : UIColor::colorWithRed(210 / 255.0, 210 / 255.0, 213 / 255.0, 1));
}

double SASendVoiceView::volumeAt(CGFloat x) const {
    const CGFloat L = CGRectGetMaxX(_leftImgView->frame()), R = _rightImgView->frame().origin.x;
    if (x < L) return 0;
    if (x > R) return 1;
    // With L = 20 and R = 227 the divisor is 200, so x = 120 gives 0.5.
    return (x - L) / (R - L - 7);
}

void SASendVoiceView::hasTap(CGFloat x) { QZCSystemSoundHelper::shareQZCSystemSoundHelper().changeVolumeWithValue(float(volumeAt(x))); }

void SASendVoiceView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIView::touchesBegan(touches, event);
    if (touches.empty()) return;
    // The start point and start volume stay fixed for the whole drag.
    _currentX = (*touches.begin())->locationInView(self<UIView>()).x;
    _oVolume = QZCSystemSoundHelper::shareQZCSystemSoundHelper().getVolume();
}

void SASendVoiceView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    UIView::touchesMoved(touches, event);
    if (touches.empty()) return;
    const CGFloat L = CGRectGetMaxX(_leftImgView->frame()), R = _rightImgView->frame().origin.x;
    const CGFloat x = (*touches.begin())->locationInView(self<UIView>()).x;
    // Counted from the drag's start, not from the last move, so returning the finger restores the
    // old volume. From 0.3, 40 points to the right on a 200-point scale ask for 0.5.
    QZCSystemSoundHelper::shareQZCSystemSoundHelper().changeVolumeWithValue(float(_oVolume + (x - _currentX) / (R - L - 7)));
}
