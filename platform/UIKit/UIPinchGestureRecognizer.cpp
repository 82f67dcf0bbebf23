/*
 * Turns the distance between two tracked touches into a scale and its rate of change. The second
 * touch sets the reference distance, later moves divide the current distance by it, and
 * touchesEnded ends or fails the gesture. reset puts the values back before another gesture.
 */
#include "UIKit/UIPinchGestureRecognizer.h"

#include <cmath>

#include "Foundation/NSClock.h"
#include "UIKit/UITouch.h"

CGFloat UIPinchGestureRecognizer::currentDistance() const {
    const auto& touches = trackedTouches();
    if (touches.size() < 2) return 0;
    CGPoint a = touches[0]->locationInWindow(), b = touches[1]->locationInWindow();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent* event) {
    while (numberOfTouches() > 2) ignoreTouch(trackedTouches().back(), event);
    if (numberOfTouches() == 2 && state() == UIGestureRecognizerStatePossible) {
        _initialDistance = _startDistance = currentDistance();
        _lastTime = NSClock::uptime();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (numberOfTouches() < 2 || _startDistance <= 0) return;
    CGFloat d = currentDistance();
    NSTimeInterval now = NSClock::uptime();
    CGFloat scale = d / _startDistance;
    // Two moves at the same clock reading keep the old velocity, which avoids a division by zero.
    if (now > _lastTime) _velocity = (scale - _scale) / (now - _lastTime);
    _lastTime = now;
    if (state() == UIGestureRecognizerStatePossible) {
        _scale = scale;
        // Measured from _initialDistance, which setScale leaves alone, so setting the scale does
        // not shift the threshold: from 100 points, 108 stays Possible and 109 begins.
        if (std::fabs(d - _initialDistance) > hysteresis) setState(UIGestureRecognizerStateBegan);
        return;
    }
    _scale = scale;
    setState(UIGestureRecognizerStateChanged);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateEnded);
    else
        setState(UIGestureRecognizerStateFailed);
}

void UIPinchGestureRecognizer::setScale(CGFloat scale) {
    if (scale <= 0) return;
    CGFloat d = currentDistance();
    // Moves the reference so that the present distance yields the new scale: at 150 points a scale
    // of 2 makes it 75, and 180 points then gives 2.4.
    if (d > 0) _startDistance = d / scale;
    _scale = scale;
}

void UIPinchGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    _scale = 1;
    _velocity = 0;
    _startDistance = _initialDistance = 0;
}
