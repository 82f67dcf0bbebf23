/*
 * Writes an animation's value for the current moment into one property of the presentation layer,
 * found by key path. Cumulation is applied first and addition second, both on top of the value the
 * caller worked out.
 */
#include "QuartzCore/CAPropertyAnimation.h"

#include "QuartzCore/CALayer.h"

CAPropertyAnimation::Ptr CAPropertyAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto animation = NSNew<CAPropertyAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

CAAnimation::Ptr CAPropertyAnimation::copy() const {
    auto animation = NSAlloc<CAPropertyAnimation>();
    animation->copyPropertyAnimationFrom(*this);
    return animation;
}

void CAPropertyAnimation::copyPropertyAnimationFrom(const CAPropertyAnimation& other) {
    copyAnimationFrom(other);
    _keyPath = other._keyPath;
    _additive = other._additive;
    _cumulative = other._cumulative;
}

void CAPropertyAnimation::collectKeyPaths(std::vector<std::string>& keyPaths) const {
    if (!_keyPath.empty()) keyPaths.push_back(_keyPath);
}

void CAPropertyAnimation::write(CALayer& presentation, const CAValue& value, const CAValue& cycleStart,
                                const CAValue& cycleEnd, CGFloat iteration) const {
    // A cumulative turn from 0 to 90, standing at 45 with iteration 2, gives 45 + 2 * 90 = 225.
    CAValue v = value;
    // Each completed cycle adds its whole change (so a repeated turn keeps turning).
    if (_cumulative && iteration > 0)
        v = CAValue::add(v, CAValue::multiply(CAValue::subtract(cycleEnd, cycleStart), iteration));
    // Reads what the presentation holds now, so values written earlier to this key path stay in
    // the sum.
    if (_additive) v = CAValue::add(presentation.valueForKeyPath(_keyPath), v);
    presentation.setValue(v, _keyPath);
}
