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

namespace {

template <class T> std::shared_ptr<T> framed(CGRect frame) {
    auto view = NSAlloc<T>();
    view->initWithFrame(frame);
    return view;
}

constexpr int kDeadZone = 24;     // plain points, not scaled
constexpr int kZoneEdge = 26;
constexpr NSTimeInterval kSpringBack = 0.2;

UIImage::Ptr templateImage(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    return image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr;
}

}  // namespace

int SADirectionZone(int x, int y) {
    const int ax = std::abs(x), ay = std::abs(y);
    if (ax <= kDeadZone && y >= kZoneEdge) return 3;
    if (ax <= kDeadZone && y <= -kZoneEdge) return 1;
    if (ay <= kDeadZone && x <= -kZoneEdge) return 2;
    if (ay <= kDeadZone && x >= kZoneEdge) return 4;
    return 0;
}

CGFloat SADirectionPadView::s(CGFloat value) { return lvAdaptedWidth(value); }

void SADirectionPadView::initWithFrame(CGRect frame, bool needFixSize, bool ptzSet) {
    UIView::initWithFrame(frame);
    _isSupportPTZSet = ptzSet;
    _needFixUI = needFixSize;
    createUI();
}

UIImageView::Ptr SADirectionPadView::highlightImage(const std::string& name, CGRect frame) {
    auto view = framed<UIImageView>(frame);
    view->setImage(templateImage(name));
    view->setTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    view->setHidden(true);
    view->setUserInteractionEnabled(true);
    _cView->addSubview(view);
    return view;
}

UIButton::Ptr SADirectionPadView::arrowButton(const std::string& normal, const std::string& highlighted, CGRect frame,
                                              CGFloat grow) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(highlighted), UIControlStateHighlighted);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-grow, -grow, -grow, -grow));
    auto weak = NSWeak<SADirectionPadView>(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto panel = weak.lock()) panel->controlButtonAction();
    }, UIControlEventTouchUpInside, "controlButtonAction:");
    _cView->addSubview(button);
    return button;
}

void SADirectionPadView::createUI() {
    const CGRect bounds = this->bounds();
    _quadNum = 0;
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
    CGFloat d = s(210);
    if (_needFixUI) d = bounds.size.height - s(30) - s(26) - s(2) - s(33);
    d = std::max<CGFloat>(d, s(90));
    _cView->setFrame(CGRectMake(s(20), padTopGap(), d, d));
    _cView->layer()->setCornerRadius(d / 2);
    _cView->layer()->setMasksToBounds(true);
    _cViewW = d;

    _upImgView = highlightImage("rt_pzt_control_bg_t", CGRectMake(0, 0, d, d / 2));
    _leftImgView = highlightImage("rt_pzt_control_bg_l", CGRectMake(0, 0, d / 2, d));
    _downImgView = highlightImage("rt_pzt_control_bg_b", CGRectMake(0, d / 2, d, d / 2));
    _rightImgView = highlightImage("rt_pzt_control_bg_r", CGRectMake(d / 2, 0, d / 2, d));

    const CGFloat arrow = s(70);
    _upBtn = arrowButton("rt_pzt_arrow_u", "rt_pzt_arrow_up", CGRectMake(0, 0, d, arrow), 12);
    _leftBtn = arrowButton("rt_pzt_arrow_l", "rt_pzt_arrow_left", CGRectMake(0, 0, arrow, d), 8);
    _downBtn = arrowButton("rt_pzt_arrow_d", "rt_pzt_arrow_down", CGRectMake(0, d - arrow, d, arrow), 12);
    _rightBtn = arrowButton("rt_pzt_arrow_r", "rt_pzt_arrow_right", CGRectMake(d - arrow, 0, arrow, d), 12);

    const CGFloat knob = d * 90 / 210;
    _circleImgView = framed<UIImageView>(CGRectMake((d - knob) / 2, (d - knob) / 2, knob, knob));
    _circleImgView->setImage(UIImage::imageNamed("rt_pzt_circle"));
    _circleImgView->setUserInteractionEnabled(true);
    _cView->addSubview(_circleImgView);
    auto weak = NSWeak<SADirectionPadView>(this);
    LVGesture::addPanGestureRecognizer(_circleImgView, [weak](const UIPanGestureRecognizer::Ptr& pan, const std::string&) {
        if (auto panel = weak.lock()) panel->panAction2(pan);
    });

    _slider = framed<SASlider>(CGRectZero);
    _slider->setMinimumValue(4);
    _slider->setMaximumValue(254);
    _slider->setValue(kDefaultSpeed);
    _slider->setMinimumTrackTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _slider->setMaximumTrackTintColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _slider->setThumbImage(UIImage::imageNamed("rt_pzt_slider_icon"), UIControlStateNormal);
    _slider->setThumbImage(UIImage::imageNamed("rt_pzt_slider_icon"), UIControlStateHighlighted);
    const CGRect pad = _cView->frame();
    _slider->setFrame(CGRectMake(s(55), CGRectGetMaxY(pad) + u, bounds.size.width - 2 * s(55), s(1.5)));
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
    const CGFloat rightGap = (side - s(110) - d) / 2;
    const CGFloat width = s(90), height = s(128);
    _changBackView = UIView::viewWithFrame(CGRectMake(_containerView->bounds().size.width - rightGap - width,
                                              CGRectGetMidY(pad) - height / 2, width, height));
    _changBackView->setBackgroundColor(UIColor::whiteColor());
    _containerView->addSubview(_changBackView);

    auto weak = NSWeak<SADirectionPadView>(this);
    for (int i = 0; i < 2; ++i) {
        const CGFloat x = s(60) * i;
        auto upper = UIButton::buttonWithType(UIButtonTypeCustom);
        upper->setFrame(CGRectMake(x, 0, s(30), s(30)));
        upper->setImage(UIImage::imageNamed("bbig_n"), UIControlStateNormal);
        upper->setImage(UIImage::imageNamed("bbig_s"), UIControlStateHighlighted);
        upper->setTag(i == 0 ? 10 : 8);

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
    const int stored = NSUserDefaults::standardUserDefaults()->objectForKey(key).intValue();
    _slider->setValue(stored == 0 ? kDefaultSpeed : float(stored));
    _controlRate = _slider->value();
}

void SADirectionPadView::report(NSInteger code) {
    if (_videoDirectionControlBlock) _videoDirectionControlBlock(code, _controlRate);
}

void SADirectionPadView::panAction2(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    const CGFloat d = _cViewW;
    const CGFloat knob = _circleImgView->frame().size.width;
    const CGFloat limit = s(d / 2 - knob / 2 - s(35) + 15);
    CGPoint offset = pan->translationInView(_cView);
    offset.x = std::clamp<CGFloat>(offset.x, -limit, limit);
    offset.y = std::clamp<CGFloat>(offset.y, -limit, limit);
    sendCommandX(int(std::trunc(offset.x)), int(std::trunc(offset.y)));
    switch (pan->state()) {
    case UIGestureRecognizerStateChanged:
        _circleImgView->setCenter(CGPointMake(offset.x + d / 2, offset.y + d / 2));
        break;
    // A drag the system cancels ends like a lifted finger, so the head never keeps moving.
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        springBack();
        break;
    default: break;
    }
}

void SADirectionPadView::springBack() {
    const CGFloat d = _cViewW;
    auto weak = NSWeak<SADirectionPadView>(this);
    UIView::animateWithDuration(
        kSpringBack,
        [weak, d] {
            auto panel = weak.lock();
            if (!panel) return;
            panel->_circleImgView->setCenter(CGPointMake(d / 2, d / 2));
            for (const auto& arrow : {panel->_upBtn, panel->_leftBtn, panel->_downBtn, panel->_rightBtn})
                arrow->setHighlighted(false);
        },
        [weak](bool) {
            auto panel = weak.lock();
            if (!panel) return;
            const int zone = int(panel->_quadNum);
            const UIImageView::Ptr images[] = {nullptr, panel->_upImgView, panel->_leftImgView, panel->_downImgView,
                                               panel->_rightImgView};
            if (zone >= 1 && zone <= 4) images[zone]->setHidden(true);
            panel->_quadNum = 0;
        });
    report(12);
}

void SADirectionPadView::hiddenAllDirectionImg() {
    for (const auto& image : {_upImgView, _leftImgView, _downImgView, _rightImgView}) image->setHidden(true);
}

void SADirectionPadView::highlightZone(int zone) {
    hiddenAllDirectionImg();
    _quadNum = float(zone);
    const UIImageView::Ptr images[] = {_upImgView, _leftImgView, _downImgView, _rightImgView};
    const UIButton::Ptr arrows[] = {_upBtn, _leftBtn, _downBtn, _rightBtn};
    images[zone - 1]->setHidden(false);
    for (int i = 0; i < 4; ++i) arrows[i]->setHighlighted(i == zone - 1);
}

void SADirectionPadView::sendCommandX(int x, int Y) {
    const int zone = SADirectionZone(x, Y);
    if (zone == 0) return;
    highlightZone(zone);
    // The zone numbers are the direction codes.
    report(zone);
}

void SADirectionPadView::sliderValueDidChanged() {
    _controlRate = _slider->value();
    if (_deviceSN_Channel.empty()) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setFloat(_controlRate, _deviceSN_Channel);
    defaults->synchronize();
}

void SADirectionPadView::controlButtonAction() {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_control_tip", ""));
}

void SADirectionPadView::changButtonBigClick(const UIButton::Ptr& sender) {
    if (!sender) return;
    LVFixMultiClick::setIsIgnoreEvent(sender, false);
    report(sender->tag());
}

void SADirectionPadView::changButtonStop(const UIButton::Ptr& sender) {
    if (sender) LVFixMultiClick::setIsIgnoreEvent(sender, false);
    report(12);
}
