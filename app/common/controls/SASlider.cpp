/*
 * Draws a thin track and enlarges the thumb's touch area, using the thumb rectangle that
 * thumbRectForBounds last recorded.
 */
#include "common/controls/SASlider.h"

CGRect SASlider::trackRectForBounds(CGRect bounds) const {
    layer()->setCornerRadius(0.1);
    return CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width, 2);
}

CGRect SASlider::thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const {
    _lastBounds = UISlider::thumbRectForBounds(bounds, trackRect, value);
    return _lastBounds;
}

bool SASlider::pointInside(CGPoint point, UIEvent* event) const {
    if (UISlider::pointInside(point, event)) return true;
    if (point.y <= -10) return false;
    const CGRect thumb = _lastBounds;
    // A thumb at x = 40, 30 wide and 30 high, takes x from 30 to 80 and y below 50.
    return point.x >= thumb.origin.x - 10 && point.x <= thumb.origin.x + thumb.size.width + 10 &&
           point.y < thumb.size.height + 20;
}
