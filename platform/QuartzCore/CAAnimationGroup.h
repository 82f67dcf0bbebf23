#pragma once
// Animations run together: each child's times count from the group's local time (a child's beginTime 0
// starts with the group), and the group's duration cuts them (0 means 0.25 s, as for any animation).
// Children are applied in order; their delegates are not called, the group's is.

#include "QuartzCore/CAAnimation.h"

class CAAnimationGroup : public CAAnimation {
public:
    using Ptr = std::shared_ptr<CAAnimationGroup>;

    static Ptr animation() { return NSNew<CAAnimationGroup>(); }

    const std::vector<CAAnimation::Ptr>& animations() const { return _animations; }
    void setAnimations(std::vector<CAAnimation::Ptr> animations) { _animations = std::move(animations); }

    CAAnimation::Ptr copy() const override;  // copies the children too
    void collectKeyPaths(std::vector<std::string>& keyPaths) const override;

protected:
    void applyAt(CALayer& presentation, CGFloat time, CGFloat iteration) const override;

private:
    std::vector<CAAnimation::Ptr> _animations;
};
