/*
 * Evaluates the exact motion of a damped spring, released at distance 1 from rest, and turns it
 * into the fraction of an animation's change. The progressAt override hands each time to
 * springValue, which picks a formula by damping ratio. settlingDuration samples that same
 * function, and nothing is cached, so both follow the current parameters.
 */
#include "QuartzCore/CASpringAnimation.h"

#include <cmath>

CASpringAnimation::Ptr CASpringAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto animation = NSNew<CASpringAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

CAAnimation::Ptr CASpringAnimation::copy() const {
    auto animation = NSAlloc<CASpringAnimation>();
    animation->copyBasicAnimationFrom(*this);
    // Each spring parameter has to be copied here; one left out would silently return to its
    // default in the copy.
    animation->_mass = _mass, animation->_stiffness = _stiffness, animation->_damping = _damping;
    animation->_initialVelocity = _initialVelocity;
    return animation;
}

CGFloat CASpringAnimation::springValue(CGFloat t) const {
    // The displacement from rest starts at 1; its velocity is the negated initial velocity.
    const CGFloat w0 = std::sqrt(_stiffness / _mass), zeta = _damping / (2 * std::sqrt(_stiffness * _mass));
    const CGFloat x0 = 1, v0 = -_initialVelocity;
    CGFloat x;
    if (zeta < 1 - 1e-9) {
        CGFloat wd = w0 * std::sqrt(1 - zeta * zeta);
        // With the defaults w0 is 10 and zeta 0.5, so wd is about 8.66 and the swing decays as
        // exp(-5t).
        x = std::exp(-zeta * w0 * t) * (x0 * std::cos(wd * t) + (zeta * w0 * x0 + v0) / wd * std::sin(wd * t));
    } else if (zeta <= 1 + 1e-9) {
        // Near critical damping wd and r2 - r1 approach zero, and the other two formulas would
        // divide by them.
        x = std::exp(-w0 * t) * (x0 + (v0 + w0 * x0) * t);
    } else {
        CGFloat root = std::sqrt(zeta * zeta - 1), r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
        // Solves c1 + c2 = x0 and c1 * r1 + c2 * r2 = v0.
        CGFloat c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    return 1 - x;
}

CFTimeInterval CASpringAnimation::settlingDuration() const {
    // Scan at a fine step; the motion is bounded by a decaying envelope, so stop once it is well below.
    const CGFloat step = 1.0 / 1000, limit = 0.001;
    CGFloat lastOutside = 0, quietFor = 0;
    for (CGFloat t = 0; t < 120; t += step) {
        // An oscillating spring crosses the rest value quickly, so any sample outside the limit
        // restarts the quiet count.
        if (std::fabs(1 - springValue(t)) > limit) {
            lastOutside = t, quietFor = 0;
        } else if ((quietFor += step) > 2.0) {
            break;
        }
    }
    return lastOutside + step;
}
