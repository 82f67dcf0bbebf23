#pragma once
// A basic animation paced by a damped spring instead of a timing function: a mass on a spring of the
// given stiffness with the given damping, starting at the from value with initialVelocity (in units of
// the whole change per second, positive toward the to value) and settling on the to value. The spring's
// own time runs in seconds; duration still ends the animation, so set it to settlingDuration to see the
// whole motion.

#include "QuartzCore/CABasicAnimation.h"

class CASpringAnimation : public CABasicAnimation {
public:
    using Ptr = std::shared_ptr<CASpringAnimation>;

    static Ptr animationWithKeyPath(const std::string& keyPath);

    CGFloat mass() const { return _mass; }
    void setMass(CGFloat mass) { _mass = mass > 0 ? mass : _mass; }
    CGFloat stiffness() const { return _stiffness; }
    void setStiffness(CGFloat stiffness) { _stiffness = stiffness > 0 ? stiffness : _stiffness; }
    CGFloat damping() const { return _damping; }
    void setDamping(CGFloat damping) { _damping = damping >= 0 ? damping : _damping; }
    CGFloat initialVelocity() const { return _initialVelocity; }
    void setInitialVelocity(CGFloat velocity) { _initialVelocity = velocity; }
    // Seconds until the spring stays within 0.1 % of its rest position.
    CFTimeInterval settlingDuration() const;

    // The fraction of the change after `seconds` (1 at rest; overshoots above 1 when underdamped).
    CGFloat springValue(CGFloat seconds) const;

    CAAnimation::Ptr copy() const override;

protected:
    CGFloat progressAt(CGFloat time) const override { return springValue(time); }

private:
    CGFloat _mass = 1, _stiffness = 100, _damping = 10, _initialVelocity = 0;
};
