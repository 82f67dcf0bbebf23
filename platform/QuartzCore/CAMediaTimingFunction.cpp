/*
 * Builds cubic Bezier pacing curves, by name or from two control points, and evaluates them. A
 * named curve is a fixed pair of control points sent through the same initialiser. Both
 * coordinates depend on a parameter t, so evaluation first searches for the t whose x matches the
 * elapsed fraction, then reads y at that t.
 */
#include "QuartzCore/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

CAMediaTimingFunction::Ptr CAMediaTimingFunction::functionWithName(const CAMediaTimingFunctionName& name) {
    if (name == kCAMediaTimingFunctionEaseIn) return functionWithControlPoints(0.42f, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseOut) return functionWithControlPoints(0, 0, 0.58f, 1);
    if (name == kCAMediaTimingFunctionEaseInEaseOut) return functionWithControlPoints(0.42f, 0, 0.58f, 1);
    if (name == kCAMediaTimingFunctionDefault) return functionWithControlPoints(0.25f, 0.1f, 0.25f, 1);
    return functionWithControlPoints(0, 0, 1, 1);
}

CAMediaTimingFunction::Ptr CAMediaTimingFunction::functionWithControlPoints(float c1x, float c1y, float c2x, float c2y) {
    auto function = NSAlloc<CAMediaTimingFunction>();
    function->initWithControlPoints(c1x, c1y, c2x, c2y);
    return function;
}

void CAMediaTimingFunction::initWithControlPoints(float c1x, float c1y, float c2x, float c2y) {
    // x must stay a function of t: control x values outside 0...1 are clamped, as the platform does.
    _c1x = std::clamp<CGFloat>(c1x, 0, 1), _c1y = c1y, _c2x = std::clamp<CGFloat>(c2x, 0, 1), _c2y = c2y;
}

void CAMediaTimingFunction::getControlPointAtIndex(size_t index, float point[2]) const {
    const CGFloat xs[4] = {0, _c1x, _c2x, 1}, ys[4] = {0, _c1y, _c2y, 1};
    if (index > 3) return;
    point[0] = float(xs[index]), point[1] = float(ys[index]);
}

namespace {
// One coordinate of the Bezier with end points 0 and 1.
CGFloat bezier(CGFloat t, CGFloat p1, CGFloat p2) {
    CGFloat u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
CGFloat bezierSlope(CGFloat t, CGFloat p1, CGFloat p2) {
    CGFloat u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}
}  // namespace

CGFloat CAMediaTimingFunction::evaluate(CGFloat x) const {
    x = std::clamp<CGFloat>(x, 0, 1);
    // With both control points on the diagonal, x(t) and y(t) are the same polynomial, so the
    // input is the answer.
    if (_c1x == _c1y && _c2x == _c2y) return x;  // linear
    // Solve x(t) = x: Newton from a good guess, bisection where the slope is too flat.
    CGFloat t = x;
    for (int i = 0; i < 8; ++i) {
        CGFloat error = bezier(t, _c1x, _c2x) - x;
        if (std::fabs(error) < 1e-7) return bezier(t, _c1y, _c2y);
        CGFloat slope = bezierSlope(t, _c1x, _c2x);
        // Dividing by a near-zero slope would throw t far off; ease-in is flat at t = 1, as its
        // second control x is 1.
        if (std::fabs(slope) < 1e-6) break;
        t -= error / slope;
    }
    // Clamped control x values keep x(t) from falling as t grows, so halving the bracket closes in
    // on the root. It restarts from x because Newton may have left t outside 0...1.
    CGFloat lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 60; ++i) {
        CGFloat value = bezier(t, _c1x, _c2x);
        if (std::fabs(value - x) < 1e-7) break;
        (value < x ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    // The y controls are not clamped, so the result can overshoot 0...1.
    return bezier(t, _c1y, _c2y);
}
