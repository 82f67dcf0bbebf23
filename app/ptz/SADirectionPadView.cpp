/*
 * Lays out a pan-tilt panel and turns its touches into numeric codes. createUI works in a fixed
 * order: the subclass's own buttons, the round pad, the slider placed from the pad's frame, the
 * labels placed from the slider, and last the zoom and focus columns, which need the pad's size.
 * Codes leave through report(), paired with _controlRate, which both the slider and the stored
 * channel value update. initWithFrame has to come before setDeviceSN_Channel, since that method
 * writes to the slider.
 */
#include "ptz/SADirectionPadView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/hud/STProgressHUD.h"

void SADirectionPadView::initWithFrame(CGRect frame, bool needFixSize, bool ptzSet) {
    UIView::initWithFrame(frame);
    // Both flags are set before createUI, because the layout and the subclass hooks it calls read
    // them.
    _isSupportPTZSet = ptzSet;
    _needFixUI = needFixSize;
    createUI();
}

void SADirectionPadView::createUI() {
    const CGRect bounds = this->bounds();
    _quadNum = 0;
    // A container that a subclass has already set is kept; the fallback is as wide as the screen
    // but has no height.
    if (!_containerView) {
        _containerView = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenWidth(), 0));
        _containerView->setBackgroundColor(UIColor::whiteColor());
    }
    addSubview(_containerView);
    createOwnButtons();

    _cView = UIView::viewWithFrame(CGRectZero);
    _cView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _containerView->addSubview(_cView);

    const CGFloat u = _needFixUI ? s(26) : s(55);
    // The compact pad takes the height there is (`room`, the slider below it) but never outgrows the full one: a
    // larger pad would push the zoom and focus column off the screen and under the auto button (the hotspot
    // panel on a 667-point phone).
    CGFloat room = s(210);
    // With s() as 1:1, a compact frame 280 high leaves 280 - 91 = 189 for the pad. At 400 the room
    // is 309 but the pad stops at 210, and at 150 the room of 59 is raised to 90.
    if (_needFixUI) room = bounds.size.height - s(30) - s(26) - s(2) - s(33);
    room = std::max<CGFloat>(room, s(90));
    const CGFloat d = std::min<CGFloat>(room, s(210));
    _cView->setFrame(CGRectMake(s(20), padTopGap(), d, d));
    _cView->layer()->setCornerRadius(d / 2);
    _cView->layer()->setMasksToBounds(true);
    _cViewW = d;

    // The last argument keeps the full pad's proportion of 90 to 210: a pad cut to 140 passes 60.
    buildPad(d, s(70), "", d * 90 / 210);

    // The panel owns the slider that stores this handler, so a strong pointer here would keep the
    // panel alive for good.
    auto weak = NSWeak<SADirectionPadView>(this);
    _slider = NSAlloc<SASlider>();
    _slider->initWithFrame(CGRectZero);
    _slider->setMinimumValue(4);
    _slider->setMaximumValue(254);
    _slider->setValue(kDefaultSpeed);
    _slider->setMinimumTrackTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _slider->setMaximumTrackTintColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _slider->setThumbImage(UIImage::imageNamed("rt_pzt_slider_icon"), UIControlStateNormal);
    _slider->setThumbImage(UIImage::imageNamed("rt_pzt_slider_icon"), UIControlStateHighlighted);
    const CGRect pad = _cView->frame();
    // Placed by `room`, not by the pad's diameter, so on a tall compact frame the slider keeps its
    // distance from the bottom while the pad stops growing.
    _slider->setFrame(CGRectMake(s(55), pad.origin.y + room + u, bounds.size.width - 2 * s(55), s(1.5)));
    _slider->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto panel = weak.lock()) panel->sliderValueDidChanged();
    }, UIControlEventValueChanged, "sliderValueDidChanged:");
    addSubview(_slider);

    auto endLabel = [this](const char* key) {
        auto label = UILabel::labelWithFrame(CGRectZero);
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
        label->setText(NSLocalizedString(key, ""));
        label->sizeToFit();
        addSubview(label);
        return label;
    };
    _leftLab = endLabel("tvm_slow");
    _rightLab = endLabel("tvm_fast");
    const CGRect track = _slider->frame();
    const CGSize left = _leftLab->frame().size, right = _rightLab->frame().size;
    // Compact: the words sit beside the track, centred on its height. Full: they hang under it,
    // flush with its two ends.
    if (_needFixUI) {
        _leftLab->setFrame(CGRectMake(track.origin.x - s(18) - left.width, CGRectGetMidY(track) - left.height / 2,
                                      left.width, left.height));
        _rightLab->setFrame(CGRectMake(CGRectGetMaxX(track) + s(18), CGRectGetMidY(track) - right.height / 2,
                                       right.width, right.height));
    } else {
        _leftLab->setFrame(CGRectMake(track.origin.x, CGRectGetMaxY(track) + s(12), left.width, left.height));
        _rightLab->setFrame(CGRectMake(CGRectGetMaxX(track) - right.width, CGRectGetMaxY(track) + s(12), right.width,
                                       right.height));
    }
    // The slider is hidden, not left out: _controlRate and setDeviceSN_Channel still go through
    // its value.
    if (hidesSlider()) {
        _slider->setHidden(true);
        _leftLab->setHidden(true);
        _rightLab->setHidden(true);
    }
    _controlRate = _slider->value();
    creatChangeView();
}

void SADirectionPadView::creatChangeView() {
    const CGFloat d = _cViewW;
    const CGRect pad = _cView->frame();
    const CGFloat side = std::min(lvScreenWidth(), lvScreenHeight());
    // 110 is the pad's left margin of 20 plus this view's width of 90. On a 375-wide screen with a
    // 210 pad and s() as 1:1, the spare 55 halves to 27.5: the pad ends at 230 and this view
    // starts at 257.5, with the same gap on its right.
    const CGFloat rightGap = (side - s(110) - d) / 2;
    const CGFloat width = s(90), height = s(128);
    _changBackView = UIView::viewWithFrame(CGRectMake(_containerView->bounds().size.width - rightGap - width,
                                              CGRectGetMidY(pad) - height / 2, width, height));
    _changBackView->setBackgroundColor(UIColor::whiteColor());
    _containerView->addSubview(_changBackView);

    auto weak = NSWeak<SADirectionPadView>(this);
    // Column 0 is zoom, column 1 focus; the tag doubles as the code reported on press. The labels
    // reach from s(-15) to s(105), past this view's s(90), so it must not clip its subviews.
    for (int i = 0; i < 2; ++i) {
        const CGFloat x = s(60) * i;
        auto upper = UIButton::buttonWithType(UIButtonTypeCustom);
        upper->setFrame(CGRectMake(x, 0, s(30), s(30)));
        upper->setImage(UIImage::imageNamed("bbig_n"), UIControlStateNormal);
        upper->setImage(UIImage::imageNamed("bbig_s"), UIControlStateHighlighted);
        upper->setTag(i == 0 ? 10 : 8);
        upper->setAccessibilityIdentifier(i == 0 ? "ptzZoomIn" : "ptzFocusFar");

        // Wider than its button, centred on it, so a word of the longer languages fits.
        auto label = UILabel::labelWithFrame(CGRectMake(x - s(15), s(54), s(60), s(20)));
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
        label->setText(NSLocalizedString(i == 0 ? "zoom" : focusLabelKey(), ""));
        _changBackView->addSubview(label);

        auto lower = UIButton::buttonWithType(UIButtonTypeCustom);
        lower->setFrame(CGRectMake(x, height - s(30), s(30), s(30)));
        lower->setImage(UIImage::imageNamed("bsmall_n"), UIControlStateNormal);
        lower->setImage(UIImage::imageNamed("bsmall_s"), UIControlStateHighlighted);
        lower->setTag(i == 0 ? 11 : 9);
        lower->setAccessibilityIdentifier(i == 0 ? "ptzZoomOut" : "ptzFocusNear");

        // The stop is tied to lifting both inside and outside the button, so a finger that slid
        // off still sends 12.
        for (const auto& button : {upper, lower}) {
            button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto panel = weak.lock()) panel->changButtonBigClick(std::static_pointer_cast<UIButton>(sender));
            }, UIControlEventTouchDown, "changButtonBigClick:");
            button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto panel = weak.lock()) panel->changButtonStop(std::static_pointer_cast<UIButton>(sender));
            }, UIControlEventTouchUpInside | UIControlEventTouchUpOutside, "changButtonStop:");
            _changBackView->addSubview(button);
            _changeButtons.push_back(button);
        }
    }
}

UIButton::Ptr SADirectionPadView::changeButtonWithTag(NSInteger tag) const {
    for (const auto& button : _changeButtons)
        if (button->tag() == tag) return button;
    return nullptr;
}

void SADirectionPadView::setDeviceSN_Channel(const std::string& key) {
    _deviceSN_Channel = key;
    // Read as an int, so a fraction saved by the slider is not restored. 0 can stand for nothing
    // stored because the slider's minimum is 4.
    const int stored = NSUserDefaults::standardUserDefaults()->objectForKey(key).intValue();
    _slider->setValue(stored == 0 ? kDefaultSpeed : float(stored));
    // Setting a UIKit slider in code does not fire its value-changed action, so the rate is
    // refreshed by hand.
    _controlRate = _slider->value();
}

void SADirectionPadView::report(NSInteger code) {
    if (_videoDirectionControlBlock) _videoDirectionControlBlock(code, _controlRate);
}

CGFloat SADirectionPadView::knobLimit() const {
    return s(CGFloat(_cViewW) / 2 - circleImgView()->frame().size.width / 2 - s(35) + 15);
}

// The rate follows the slider even with no channel key; only the saving needs one.
void SADirectionPadView::sliderValueDidChanged() {
    _controlRate = _slider->value();
    if (_deviceSN_Channel.empty()) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setFloat(_controlRate, _deviceSN_Channel);
    defaults->synchronize();
}

void SADirectionPadView::changButtonBigClick(const UIButton::Ptr& sender) {
    if (!sender) return;
    LVFixMultiClick::setIsIgnoreEvent(sender, false);
    report(sender->tag());
}

// Unlike a press, a null sender still reports, so that a move is not left without its stop.
void SADirectionPadView::changButtonStop(const UIButton::Ptr& sender) {
    if (sender) LVFixMultiClick::setIsIgnoreEvent(sender, false);
    report(12);
}
