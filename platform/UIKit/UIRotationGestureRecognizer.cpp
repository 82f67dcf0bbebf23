/*
 * Adds up the small turns of the line between two tracked touches into a rotation. touchesBegan
 * records the first angle and starts tracking, touchesMoved adds the change since the last angle,
 * and touchesEnded or reset stops tracking.
 */
#include "UIKit/UIRotationGestureRecognizer.h"

#include <cmath>

#include "Foundation/NSClock.h"
#include "UIKit/UITouch.h"

// Needs two tracked touches, which both callers check first. With y pointing down, a growing angle
// is a clockwise turn on screen.
CGFloat UIRotationGestureRecognizer::currentAngle() const {
    const auto& touches = trackedTouches();
    CGPoint a = touches[0]->locationInWindow(), b = touches[1]->locationInWindow();
    return std::atan2(b.y - a.y, b.x - a.x);
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent* event) {
    while (numberOfTouches() > 2) ignoreTouch(trackedTouches().back(), event);
    if (numberOfTouches() == 2 && !_tracking) {
        _lastAngle = currentAngle();
        _lastTime = NSClock::uptime();
        _tracking = true;
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (numberOfTouches() < 2 || !_tracking) return;
    CGFloat angle = currentAngle();
    // atan2 jumps by a full turn at pi, so the difference is brought into -pi to pi: from 3.1 to
    // -3.1 is -6.2, which becomes about 0.083.
    CGFloat delta = std::remainder(angle - _lastAngle, 2 * M_PI);
    _lastAngle = angle;
    NSTimeInterval now = NSClock::uptime();
    if (now > _lastTime) _velocity = delta / (now - _lastTime);
    _lastTime = now;
    _rotation += delta;
    // Kept apart from _rotation because setRotation may change that one, and the threshold must
    // still measure the real turn.
    _turned += delta;
    if (state() == UIGestureRecognizerStatePossible) {
        if (std::fabs(_turned) > hysteresis) setState(UIGestureRecognizerStateBegan);
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    _tracking = false;
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else
        setState(UIGestureRecognizerStateFailed);
}

void UIRotationGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    _rotation = _turned = _velocity = 0;
    _tracking = false;
}
