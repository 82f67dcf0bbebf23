#include "ptz/SARTVideoLanDirectionControlView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIImage.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADirectionPadView.h"

namespace {

template <class T> std::shared_ptr<T> framed(CGRect frame) {
    auto view = NSAlloc<T>();
    view->initWithFrame(frame);
    return view;
}

CGFloat s(CGFloat value) { return lvAdaptedWidth(value); }

}  // namespace

void SARTVideoLanDirectionControlView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

void SARTVideoLanDirectionControlView::setUI() {
    _quadNum = 0;
    _controlRate = 0.5;
    const CGFloat side = s(180), half = s(90);
    _cView = UIView::viewWithFrame(bounds());
    _cView->setBackgroundColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 0.3));
    _cView->layer()->setCornerRadius(half);
    _cView->layer()->setMasksToBounds(true);
    addSubview(_cView);

    auto highlight = [this](const char* name, CGRect frame) {
        auto view = framed<UIImageView>(frame);
        auto image = UIImage::imageNamed(name);
        view->setImage(image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr);
        view->setTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
        view->setHidden(true);
        view->setUserInteractionEnabled(true);
        _cView->addSubview(view);
        return view;
    };
    _upImgView = highlight("rt_pzt_control_bg_t", CGRectMake(0, 0, side, half));
    _downImgView = highlight("rt_pzt_control_bg_b", CGRectMake(0, side - half, side, half));
    _leftImgView = highlight("rt_pzt_control_bg_l", CGRectMake(0, 0, half, side));
    _rightImgView = highlight("rt_pzt_control_bg_r", CGRectMake(side - half, 0, half, side));

    auto weak = NSWeak<SARTVideoLanDirectionControlView>(this);
    auto arrow = [this, weak](const char* normal, const char* highlighted, CGRect frame, CGFloat grow) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(frame);
        button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(highlighted), UIControlStateHighlighted);
        LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-grow, -grow, -grow, -grow));
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto pad = weak.lock()) pad->controlButtonAction();
        }, UIControlEventTouchUpInside, "controlButtonAction:");
        _cView->addSubview(button);
        return button;
    };
    const CGFloat mark = s(60);
    _upBtn = arrow("rt_pzt_arrow_u_w", "rt_pzt_arrow_up", CGRectMake(0, 0, side, mark), 12);
    _downBtn = arrow("rt_pzt_arrow_d_w", "rt_pzt_arrow_down", CGRectMake(0, side - mark, side, mark), 12);
    _leftBtn = arrow("rt_pzt_arrow_l_w", "rt_pzt_arrow_left", CGRectMake(0, 0, mark, side), 8);
    _rightBtn = arrow("rt_pzt_arrow_r_w", "rt_pzt_arrow_right", CGRectMake(side - mark, 0, mark, side), 12);

    const CGFloat knob = s(77);
    _circleImgView = framed<UIImageView>(CGRectMake(half - knob / 2, half - knob / 2, knob, knob));
    _circleImgView->setImage(UIImage::imageNamed("rt_pzt_circle"));
    _circleImgView->setUserInteractionEnabled(true);
    _cView->addSubview(_circleImgView);
    LVGesture::addPanGestureRecognizer(_circleImgView, [weak](const UIPanGestureRecognizer::Ptr& pan, const std::string&) {
        if (auto pad = weak.lock()) pad->panAction2(pan);
    });
}

void SARTVideoLanDirectionControlView::report(NSInteger code) {
    if (_VideoLanDirectionControlBlock) _VideoLanDirectionControlBlock(code, _controlRate);
}

void SARTVideoLanDirectionControlView::panAction2(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    const CGFloat limit = s(40), half = s(90);
    CGPoint offset = pan->translationInView(_cView);
    offset.x = std::clamp<CGFloat>(offset.x, -limit, limit);
    offset.y = std::clamp<CGFloat>(offset.y, -limit, limit);
    sendCommandX(int(std::trunc(offset.x)), int(std::trunc(offset.y)));
    switch (pan->state()) {
    case UIGestureRecognizerStateChanged:
        _circleImgView->setCenter(CGPointMake(offset.x + half, offset.y + half));
        break;
    // A cancelled drag ends like a lifted finger, so the head never keeps moving.
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        springBack();
        break;
    default: break;
    }
}

void SARTVideoLanDirectionControlView::springBack() {
    const CGFloat half = s(90);
    auto weak = NSWeak<SARTVideoLanDirectionControlView>(this);
    UIView::animateWithDuration(
        0.2,
        [weak, half] {
            if (auto pad = weak.lock()) pad->_circleImgView->setCenter(CGPointMake(half, half));
        },
        [weak](bool) {
            auto pad = weak.lock();
            if (!pad) return;
            const UIImageView::Ptr images[] = {nullptr, pad->_upImgView, pad->_leftImgView, pad->_downImgView,
                                               pad->_rightImgView};
            const int zone = int(pad->_quadNum);
            if (zone >= 1 && zone <= 4) images[zone]->setHidden(true);
            pad->_quadNum = 0;
        });
    report(12);
}

void SARTVideoLanDirectionControlView::hiddenAllDirectionImg() {
    for (const auto& image : {_upImgView, _leftImgView, _downImgView, _rightImgView}) image->setHidden(true);
}

void SARTVideoLanDirectionControlView::sendCommandX(int x, int Y) {
    const int zone = SADirectionZone(x, Y);
    if (zone == 0) return;
    hiddenAllDirectionImg();
    _quadNum = float(zone);
    const UIImageView::Ptr images[] = {_upImgView, _leftImgView, _downImgView, _rightImgView};
    images[zone - 1]->setHidden(false);
    report(zone);
}

void SARTVideoLanDirectionControlView::controlButtonAction() {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_control_tip", ""));
}
