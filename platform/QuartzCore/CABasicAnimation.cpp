/*
 * Finds the two ends of a property animation and writes the value between them. applyAt() settles
 * start and end from the values that are set, progressAt() gives the paced fraction, and the
 * inherited write() receives the result with both ends and the cycle number.
 */
#include "QuartzCore/CABasicAnimation.h"

#include "QuartzCore/CALayer.h"

CABasicAnimation::Ptr CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto animation = NSNew<CABasicAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

CAAnimation::Ptr CABasicAnimation::copy() const {
    auto animation = NSAlloc<CABasicAnimation>();
    animation->copyBasicAnimationFrom(*this);
    return animation;
}

void CABasicAnimation::copyBasicAnimationFrom(const CABasicAnimation& other) {
    copyPropertyAnimationFrom(other);
    _fromValue = other._fromValue;
    _toValue = other._toValue;
    _byValue = other._byValue;
}

// effectiveDuration() is never 0, so the division holds; 0.5 s into a 2 s cycle paces the fraction
// 0.25.
CGFloat CABasicAnimation::progressAt(CGFloat time) const { return pace(time / effectiveDuration()); }

void CABasicAnimation::applyAt(CALayer& presentation, CGFloat time, CGFloat iteration) const {
    const bool from = !_fromValue.isNil(), to = !_toValue.isNil(), by = !_byValue.isNil();
    CAValue start, end;
    // With all three set, byValue is ignored. A by of 5 and a to of 20 run from 15 to 20.
    if (from && to) start = _fromValue, end = _toValue;
    else if (from && by) start = _fromValue, end = CAValue::add(_fromValue, _byValue);
    else if (by && to) start = CAValue::subtract(_toValue, _byValue), end = _toValue;
    else {
        CAValue current = isAdditive() ? CAValue() : presentation.valueForKeyPath(keyPath());
        if (from) start = _fromValue, end = current;
        else if (to) start = current, end = _toValue;
        else if (by) start = current, end = CAValue::add(current, _byValue);
        else start = end = current;
    }
    write(presentation, CAValue::interpolate(start, end, progressAt(time)), start, end, iteration);
}
