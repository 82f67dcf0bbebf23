/*
 * Turns a drag of the knob into direction codes and lights the matching part of the pad. Each pan
 * event goes through panAction2, which limits the offset and hands it to sendCommandX; that finds
 * the zone, changes the lights if needed and calls the subclass's report. When the drag ends,
 * springBack reports 12 and returns knob and lights to rest. _quadNum holds the zone lit last, 0
 * for none, and ties these steps together. The subclass must have made _cView before it calls
 * buildPad, and buildPad must have run before any of the others.
 */
#include "ptz/SADirectionKnobView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIImage.h"
#include "common/hud/STProgressHUD.h"

namespace {

// An offset of exactly 25 belongs to neither limit, so (0, 25) gives no zone while (0, 26) gives
// 3.
constexpr int kDeadZone = 24;  // plain points, not scaled
constexpr int kZoneEdge = 26;
constexpr NSTimeInterval kSpringBack = 0.2;

UIImageView::Ptr imageView(CGRect frame) {
    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(frame);
    return view;
}

}  // namespace

// y grows downwards, so a positive y means down. One axis must stay within 24 while the other
// reaches 26, so no two tests can both hold and their order is free. (10, 30) gives 3, (-40, 5)
// gives 2, and the diagonal (30, 30) gives 0.
int SADirectionZone(int x, int y) {
    const int ax = std::abs(x), ay = std::abs(y);
    if (ax <= kDeadZone && y >= kZoneEdge) return 3;
    if (ax <= kDeadZone && y <= -kZoneEdge) return 1;
    if (ay <= kDeadZone && x <= -kZoneEdge) return 2;
    if (ay <= kDeadZone && x >= kZoneEdge) return 4;
    return 0;
}

CGFloat SADirectionKnobView::s(CGFloat value) { return lvAdaptedWidth(value); }

void SADirectionKnobView::buildPad(CGFloat d, CGFloat arrowDepth, const std::string& arrowSuffix, CGFloat knob) {
    // Kept because panAction2 and springBack take the knob's rest point, half the diameter on both
    // axes, from it.
    _diameter = d;
    _quadNum = 0;
    auto highlight = [this](const char* name, CGRect frame) {
        auto view = imageView(frame);
        auto image = UIImage::imageNamed(name);
        // As a template the image serves only as a shape, and the tint colour below fills it.
        view->setImage(image ? image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate) : nullptr);
        view->setTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
        view->setHidden(true);
        view->setUserInteractionEnabled(true);
        _cView->addSubview(view);
        return view;
    };
    _upImgView = highlight("rt_pzt_control_bg_t", CGRectMake(0, 0, d, d / 2));
    _leftImgView = highlight("rt_pzt_control_bg_l", CGRectMake(0, 0, d / 2, d));
    _downImgView = highlight("rt_pzt_control_bg_b", CGRectMake(0, d / 2, d, d / 2));
    _rightImgView = highlight("rt_pzt_control_bg_r", CGRectMake(d / 2, 0, d / 2, d));

    // The pad owns these subviews and they own their blocks, so the blocks hold the pad weakly to
    // avoid a cycle.
    auto weak = NSWeak<SADirectionKnobView>(this);
    auto arrow = [&](const char* mark, const char* pressed, CGRect frame, CGFloat grow) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(frame);
        // The normal image depends on the subclass's suffix, while the pressed image is the same
        // for every pad.
        button->setImage(UIImage::imageNamed(std::string("rt_pzt_arrow_") + mark + arrowSuffix), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(pressed), UIControlStateHighlighted);
        LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-grow, -grow, -grow, -grow));
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto pad = weak.lock()) pad->controlButtonAction();
        }, UIControlEventTouchUpInside, "controlButtonAction:");
        _cView->addSubview(button);
        return button;
    };
    _upBtn = arrow("u", "rt_pzt_arrow_up", CGRectMake(0, 0, d, arrowDepth), 12);
    _leftBtn = arrow("l", "rt_pzt_arrow_left", CGRectMake(0, 0, arrowDepth, d), 8);
    _downBtn = arrow("d", "rt_pzt_arrow_down", CGRectMake(0, d - arrowDepth, d, arrowDepth), 12);
    _rightBtn = arrow("r", "rt_pzt_arrow_right", CGRectMake(d - arrowDepth, 0, arrowDepth, d), 12);

    // Added last, so the knob lies above highlights and arrows and gets the touch first. With d =
    // 200 and a knob of 60 its origin is 70 and its centre 100, which is d / 2.
    _circleImgView = imageView(CGRectMake((d - knob) / 2, (d - knob) / 2, knob, knob));
    _circleImgView->setImage(UIImage::imageNamed("rt_pzt_circle"));
    _circleImgView->setUserInteractionEnabled(true);
    // Named for the steps scripts, which have no picture to find it by.
    _circleImgView->setAccessibilityIdentifier("ptzKnob");
    _cView->addSubview(_circleImgView);
    LVGesture::addPanGestureRecognizer(_circleImgView, [weak](const UIPanGestureRecognizer::Ptr& pan, const std::string&) {
        if (auto pad = weak.lock()) pad->panAction2(pan);
    });
}

CGPoint SADirectionKnobView::padTranslation(const UIPanGestureRecognizer& pan) const {
    // An offset is a vector: only the scaling and turning of the views above the pad change it. While none is
    // scaled or turned (all the time but the panel's pop-in) it is the window's offset as it is, which spares
    // two conversions through the whole tree on every movement of a drag.
    for (auto view = _cView; view; view = view->superview()) {
        // Either matrix can scale or turn the pad: a layer's own transform acts on itself and its
        // contents, its sublayerTransform on its children.
        const auto& layer = view->layer();
        if (!CATransform3DIsIdentity(layer->transform()) || !CATransform3DIsIdentity(layer->sublayerTransform()))
            return pan.translationInView(_cView);
    }
    return pan.translationInView(nullptr);
}

void SADirectionKnobView::panAction2(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    // knobLimit must not be negative, as std::clamp needs its bounds in order, and must be at
    // least 26, or no zone can be reached.
    const CGFloat limit = knobLimit(), rest = _diameter / 2;
    CGPoint offset = padTranslation(*pan);
    // Each axis is limited on its own, so the knob moves within a square. With a limit of 50 and a
    // diameter of 200, a drag of (80, -10) becomes (50, -10): zone 4, with the knob's centre at
    // (150, 90).
    offset.x = std::clamp<CGFloat>(offset.x, -limit, limit);
    offset.y = std::clamp<CGFloat>(offset.y, -limit, limit);
    // Truncation treats both signs alike: 25.9 and -25.9 become 25 and -25, both without a zone,
    // where rounding down would make the second one -26. This comes before the switch, so at the
    // end of a drag a last direction may still be reported, but 12 follows it.
    sendCommandX(int(std::trunc(offset.x)), int(std::trunc(offset.y)));
    switch (pan->state()) {
    case UIGestureRecognizerStateChanged:
        _circleImgView->setCenter(CGPointMake(offset.x + rest, offset.y + rest));
        break;
    // A drag the system cancels ends like a lifted finger, so the head never keeps moving.
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        springBack();
        break;
    default: break;
    }
}

void SADirectionKnobView::springBack() {
    const CGFloat rest = _diameter / 2;
    auto weak = NSWeak<SADirectionKnobView>(this);
    UIView::animateWithDuration(
        kSpringBack,
        [weak, rest] {
            auto pad = weak.lock();
            if (!pad) return;
            pad->_circleImgView->setCenter(CGPointMake(rest, rest));
            if (!pad->highlightsArrows()) return;
            for (const auto& arrow : {pad->_upBtn, pad->_leftBtn, pad->_downBtn, pad->_rightBtn}) arrow->setHighlighted(false);
        },
        [weak](bool) {
            auto pad = weak.lock();
            if (!pad) return;
            // Indexed by zone; the null at 0 stands for no zone and is kept out by the range check
            // below.
            const UIImageView::Ptr images[] = {nullptr, pad->_upImgView, pad->_leftImgView, pad->_downImgView,
                                               pad->_rightImgView};
            const int zone = int(pad->_quadNum);
            if (zone >= 1 && zone <= 4) images[zone]->setHidden(true);
            // If a new drag has lit a zone within the 0.2 s, that light goes out here too; with
            // _quadNum at 0 the next movement in a zone lights it again.
            pad->_quadNum = 0;
        });
    // Sent at once, without waiting for the animation to finish.
    report(12);
}

void SADirectionKnobView::hiddenAllDirectionImg() {
    for (const auto& image : {_upImgView, _leftImgView, _downImgView, _rightImgView}) image->setHidden(true);
}

void SADirectionKnobView::sendCommandX(int x, int Y) {
    const int zone = SADirectionZone(x, Y);
    // Back in the dead zone or on a diagonal nothing is reported and the last light stays on,
    // until another zone is reached or the drag ends.
    if (zone == 0) return;
    const UIImageView::Ptr& image = zone == 1 ? _upImgView : zone == 2 ? _leftImgView : zone == 3 ? _downImgView : _rightImgView;
    const UIButton::Ptr& arrow = zone == 1 ? _upBtn : zone == 2 ? _leftBtn : zone == 3 ? _downBtn : _rightBtn;
    // A drag tells its zone on every movement: while the zone's light is on already, only the report is new.
    const bool lit = int(_quadNum) == zone && !image->isHidden() && (!highlightsArrows() || arrow->isHighlighted());
    if (!lit) {
        // The zone can change without passing rest, for instance from 1 to 4, so the old highlight
        // is cleared before the new one shows.
        hiddenAllDirectionImg();
        _quadNum = float(zone);
        image->setHidden(false);
        if (highlightsArrows())
            for (const auto& each : {_upBtn, _leftBtn, _downBtn, _rightBtn}) each->setHighlighted(each == arrow);
    }
    // The zone numbers are the direction codes.
    report(zone);
}

void SADirectionKnobView::controlButtonAction() {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_control_tip", ""));
}
