/*
 * Draws a capsule switch from two full-size coloured faces and a round knob inside a clipping
 * container, and turns taps and drags into state changes. Both initialisers clamp the frame and
 * then build the parts; layout passes size the container, place faces and knob for the current
 * state and fit the labels. Gestures toggle through setOn, which updates the state, moves the
 * parts and then notifies listeners. The tint setters write straight to the parts, so an
 * initialiser must have run before them.
 */
#include "common/controls/LQXSwitch.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"

// The minimum height also serves layoutSubviews: with H at least 20, r * r - 100 under the square
// root cannot be negative. A 30 by 100 request becomes 40 by 80; the origin is untouched.
CGRect LQXSwitch::clampedFrame(CGRect frame) {
    frame.size.width = std::max<CGFloat>(frame.size.width, 40);
    frame.size.height = std::clamp<CGFloat>(frame.size.height, 20, 80);
    return frame;
}

void LQXSwitch::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(clampedFrame(frame));
    setUpParts();
}

void LQXSwitch::initWithFrame(CGRect frame, UIColor::Ptr onColor, UIColor::Ptr offColor, UIFont::Ptr font,
                              int64_t ballSize) {
    UIControl::initWithFrame(clampedFrame(frame));
    // setUpParts reads the knob size, font and colours while building, so they are stored before
    // it runs.
    _ballSize = ballSize;
    _font = std::move(font);
    _onColor = std::move(onColor);
    _offColor = std::move(offColor);
    setUpParts();
}

void LQXSwitch::setUpParts() {
    setBackgroundColor(UIColor::clearColor());
    _onTintColor = _onColor;
    _tintColor = _offColor;
    _thumbTintColor = UIColor::colorWithWhite(1, 1);
    _textFont = _font;
    _textColor = UIColor::whiteColor();

    _containerView = UIView::viewWithFrame(bounds());
    _containerView->setBackgroundColor(UIColor::clearColor());
    addSubview(_containerView);

    // Subview order matters: the off face covers the on face where they overlap, and the knob,
    // added last, stays above both.
    _onContentView = UIView::viewWithFrame(bounds());
    _onContentView->setBackgroundColor(_onTintColor);
    _containerView->addSubview(_onContentView);
    _offContentView = UIView::viewWithFrame(bounds());
    _offContentView->setBackgroundColor(_tintColor);
    _containerView->addSubview(_offContentView);

    const CGFloat ball = CGFloat(_ballSize);
    _knobView = UIView::viewWithFrame(CGRectMake(0, 0, ball, ball));
    _knobView->setBackgroundColor(_thumbTintColor);
    _knobView->layer()->setCornerRadius(ball / 2);
    _containerView->addSubview(_knobView);

    auto makeLabel = [this](const std::string& text) {
        auto label = NSNew<UILabel>();
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setTextColor(_textColor);
        label->setFont(_font);
        label->setText(text);
        return label;
    };
    _onLabel = makeLabel(_onText);
    _onContentView->addSubview(_onLabel);
    _offLabel = makeLabel(_offText);
    _offContentView->addSubview(_offLabel);

    // The view owns its recognizers, so their handlers hold it weakly; a strong capture would keep
    // the switch alive for good.
    auto weakSelf = NSWeak(this);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weakSelf](UIGestureRecognizer& recognizer) {
        if (auto me = weakSelf.lock()) me->handleTap(static_cast<UITapGestureRecognizer&>(recognizer));
    }, "handleTapTapGestureRecognizerEvent:");
    addGestureRecognizer(tap);
    auto pan = NSNew<UIPanGestureRecognizer>();
    pan->addTarget(nullptr, [weakSelf](UIGestureRecognizer& recognizer) {
        if (auto me = weakSelf.lock()) me->handlePan(static_cast<UIPanGestureRecognizer&>(recognizer));
    }, "handlePanGestureRecognizerEvent:");
    addGestureRecognizer(pan);
}

void LQXSwitch::setFrame(CGRect frame) {
    UIControl::setFrame(clampedFrame(frame));
    setNeedsLayout();
}

void LQXSwitch::setBounds(CGRect bounds) {
    UIControl::setBounds(clampedFrame(bounds));
    setNeedsLayout();
}

// The gap above and below the knob, reused as its side gap: height 40 with a knob of 30 gives 5.
CGFloat LQXSwitch::knobMargin() const { return (bounds().size.height - CGFloat(_ballSize)) / 2; }

CGRect LQXSwitch::knobFrame(bool on) const {
    const CGFloat W = _containerView->bounds().size.width, m = knobMargin(), ball = CGFloat(_ballSize);
    return on ? CGRectMake(W - m - ball, m, ball, ball) : CGRectMake(m, m, ball, ball);
}

void LQXSwitch::placeParts(bool on) {
    const CGSize size = _containerView->bounds().size;
    const CGFloat W = size.width, H = size.height;
    if (on) {
        _onContentView->setFrame(CGRectMake(0, 0, W, H));
        _offContentView->setFrame(CGRectMake(0, W, W, H));
    } else {
        _onContentView->setFrame(CGRectMake(-W, 0, W, H));
        _offContentView->setFrame(CGRectMake(0, 0, W, H));
    }
    _knobView->setFrame(knobFrame(on));
}

void LQXSwitch::layoutSubviews() {
    UIControl::layoutSubviews();
    if (!_containerView) return;
    // placeParts and knobFrame measure the container, so it takes the new bounds first.
    _containerView->setFrame(bounds());
    const CGFloat W = bounds().size.width, H = bounds().size.height, r = H / 2;
    _containerView->layer()->setCornerRadius(r);
    _containerView->setClipsToBounds(true);
    placeParts(_on);

    const CGFloat m = knobMargin(), ball = CGFloat(_ballSize);
    // Where a band 20 high meets the capsule's round end, plus the knob's margin (single precision).
    const CGFloat c = r - CGFloat(std::sqrt(float(r * r - 100))) + m;
    // With W 80, H 40 and a knob of 30: r = 20, m = 5, c = 20 - 17.32 + 5 = 7.68 and width =
    // 32.32. The on label ends at 40, one margin before the knob at 45; the off label starts at 40
    // and ends c short of the right edge.
    const CGFloat width = W - c - ball - 2 * m;
    _onLabel->setFrame(CGRectMake(c, r - 10, width, 20));
    _offLabel->setFrame(CGRectMake(2 * m + ball, r - 10, width, 20));
}

void LQXSwitch::setOn(bool on, bool /*animated*/) {
    if (on == _on) return;
    // Held until return, since a value-changed action may drop the last outside reference to the
    // switch.
    auto keep = self<LQXSwitch>();
    // State and parts change before the actions go out, so a listener calling isOn sees the new
    // value.
    _on = on;
    placeParts(on);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void LQXSwitch::setOnTintColor(UIColor::Ptr color) {
    _onTintColor = std::move(color);
    _onContentView->setBackgroundColor(_onTintColor);
}

void LQXSwitch::setTintColor(UIColor::Ptr color) {
    _tintColor = std::move(color);
    _offContentView->setBackgroundColor(_tintColor);
}

void LQXSwitch::setThumbTintColor(UIColor::Ptr color) {
    _thumbTintColor = std::move(color);
    _knobView->setBackgroundColor(_thumbTintColor);
}

void LQXSwitch::setOnText(const std::string& text) {
    if (text == _onText) return;
    _onText = text;
    _onLabel->setText(text);
}

void LQXSwitch::setOffText(const std::string& text) {
    if (text == _offText) return;
    _offText = text;
    _offLabel->setText(text);
}

void LQXSwitch::handleTap(UITapGestureRecognizer& tap) {
    if (tap.state() == UIGestureRecognizerStateEnded) setOn(!_on);
}

void LQXSwitch::handlePan(UIPanGestureRecognizer& pan) {
    auto keep = self<LQXSwitch>();
    const CGFloat W = _containerView->bounds().size.width, m = knobMargin(), ball = CGFloat(_ballSize);
    switch (pan.state()) {
    case UIGestureRecognizerStateBegan:
        // While on, the origin moves left by the 6 added points, so the knob's outer edge stays
        // put and it grows towards the middle.
        UIView::animateWithDuration(stretchDuration, [this, W, m, ball] {
            _knobView->setFrame(_on ? CGRectMake(W - m - ball - stretch, m, ball + stretch, ball)
                                    : CGRectMake(m, m, ball + stretch, ball));
        });
        break;
    // The new state always differs from the current one, so setOn goes on to placeParts, which
    // also removes the stretch.
    case UIGestureRecognizerStateEnded: setOn(!_on, true); break;
    case UIGestureRecognizerStateCancelled:
    case UIGestureRecognizerStateFailed:
        // No toggle happens here, so the knob must be given its unstretched frame explicitly.
        UIView::animateWithDuration(stretchDuration, [this] { _knobView->setFrame(knobFrame(_on)); });
        break;
    default: break;
    }
}
