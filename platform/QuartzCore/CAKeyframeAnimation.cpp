/*
 * Turns the time of a running animation into a value and writes it to a presentation layer.
 * applyAt divides the time by the effective duration, paces it and passes the fraction to
 * valueAtFraction, which picks a point on the path, a held value, a straight blend or a spline.
 * Anything unusable in the key times falls back to even spacing.
 */
#include "QuartzCore/CAKeyframeAnimation.h"

#include <algorithm>
#include <cmath>

#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAPathMeasure.h"

CAKeyframeAnimation::Ptr CAKeyframeAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto animation = NSNew<CAKeyframeAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

// The lists are copied, so later setter calls on the original do not reach the copy; the timing
// function objects themselves stay shared.
CAAnimation::Ptr CAKeyframeAnimation::copy() const {
    auto animation = NSAlloc<CAKeyframeAnimation>();
    animation->copyPropertyAnimationFrom(*this);
    animation->_values = _values;
    animation->_keyTimes = _keyTimes;
    animation->_timingFunctions = _timingFunctions;
    animation->_calculationMode = _calculationMode;
    animation->_path = _path;
    return animation;
}

namespace {

// Equal neighbours pass, an empty list does not: {0, 0.5, 0.5, 1} is accepted.
bool rising(const std::vector<CGFloat>& times) {
    for (size_t i = 1; i < times.size(); ++i)
        if (times[i] < times[i - 1]) return false;
    return !times.empty();
}

// Catmull-Rom through p1 and p2 with neighbours p0 and p3, for values that add and scale.
CAValue catmullRom(const CAValue& p0, const CAValue& p1, const CAValue& p2, const CAValue& p3, CGFloat t) {
    using V = CAValue;
    // The terms reduce to p1 at t = 0 and to p2 at t = 1, so neighbouring segments meet exactly.
    V a = V::multiply(p1, 2);
    V b = V::multiply(V::subtract(p2, p0), t);
    V c = V::multiply(V::add(V::subtract(V::multiply(p0, 2), V::multiply(p1, 5)), V::subtract(V::multiply(p2, 4), p3)), t * t);
    V d = V::multiply(V::add(V::subtract(V::multiply(p1, 3), p0), V::subtract(p3, V::multiply(p2, 3))), t * t * t);
    return V::multiply(V::add(V::add(a, b), V::add(c, d)), 0.5);
}

bool splines(const CAValue& v) {
    return v.get<CGFloat>() || v.get<CGPoint>() || v.get<CGSize>() || v.get<CGRect>() || v.get<CGColor>();
}

}  // namespace

CAValue CAKeyframeAnimation::valueAtFraction(CGFloat f) const {
    if (_path) {
        // The clamp keeps a fraction outside 0 to 1 at the path's ends.
        auto lines = CAPathMeasure::flatten(*_path);
        return CAPathMeasure::pointAtLength(lines, std::clamp<CGFloat>(f, 0, 1) * CAPathMeasure::length(lines));
    }
    const size_t n = _values.size();
    if (n == 0) return {};
    if (n == 1) return _values[0];

    if (_calculationMode == kCAAnimationDiscrete) {
        std::vector<CGFloat> times = _keyTimes;
        if (!rising(times) || (times.size() != n && times.size() != n + 1)) {
            times.clear();
            // Each value holds for an equal share, so four values start at 0, 0.25, 0.5 and 0.75.
            for (size_t i = 0; i < n; ++i) times.push_back(CGFloat(i) / CGFloat(n));
        }
        size_t index = 0;
        // The bound leaves out the extra closing time when there are n + 1.
        for (size_t i = 0; i < std::min(n, times.size()); ++i)
            if (f >= times[i]) index = i;
        return _values[index];
    }

    const bool paced = _calculationMode == kCAAnimationPaced || _calculationMode == kCAAnimationCubicPaced;
    std::vector<CGFloat> times;
    if (paced) {
        std::vector<CGFloat> at{0};
        for (size_t i = 1; i < n; ++i) at.push_back(at.back() + CAValue::distance(_values[i - 1], _values[i]));
        // Distances 1 and 3 give times 0, 0.25 and 1. If all values are equal the total is zero,
        // and even spacing below takes over.
        if (at.back() > 0)
            for (CGFloat d : at) times.push_back(d / at.back());
    } else if (_keyTimes.size() == n && rising(_keyTimes)) {
        times = _keyTimes;
    }
    if (times.size() != n) {
        times.clear();
        for (size_t i = 0; i < n; ++i) times.push_back(CGFloat(i) / CGFloat(n - 1));
    }
    if (f <= times.front()) return _values.front();
    if (f >= times.back()) return _values.back();
    size_t i = 0;
    while (i + 2 < n && f > times[i + 1]) ++i;
    // With times 0, 0.25 and 1, f = 0.4 picks i = 1 and local = 0.15 / 0.75 = 0.2.
    CGFloat span = times[i + 1] - times[i];
    CGFloat local = span > 0 ? (f - times[i]) / span : 1;
    // There may be fewer functions than segments, or null ones; those segments run linearly.
    if (!paced && i < _timingFunctions.size() && _timingFunctions[i]) local = _timingFunctions[i]->evaluate(local);
    const bool cubic = _calculationMode == kCAAnimationCubic || _calculationMode == kCAAnimationCubicPaced;
    // At either end the missing neighbour is replaced by the end value itself.
    if (cubic && splines(_values[i]) && _values[i].storage().index() == _values[i + 1].storage().index())
        return catmullRom(_values[i > 0 ? i - 1 : i], _values[i], _values[i + 1], _values[i + 2 < n ? i + 2 : i + 1], local);
    return CAValue::interpolate(_values[i], _values[i + 1], local);
}

void CAKeyframeAnimation::applyAt(CALayer& presentation, CGFloat time, CGFloat iteration) const {
    CAValue value = valueAtFraction(pace(time / effectiveDuration()));
    if (value.isNil()) return;
    CAValue first = _path ? valueAtFraction(0) : (_values.empty() ? CAValue() : _values.front());
    CAValue last = _path ? valueAtFraction(1) : (_values.empty() ? CAValue() : _values.back());
    write(presentation, value, first, last, iteration);
}
