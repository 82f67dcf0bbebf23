/*
 * Runs its children by handing each the group's time within the current cycle as parent time, so
 * they start over with every repetition; the cycle number is ignored and null children are
 * skipped.
 */
#include "QuartzCore/CAAnimationGroup.h"

CAAnimation::Ptr CAAnimationGroup::copy() const {
    auto group = NSAlloc<CAAnimationGroup>();
    group->copyAnimationFrom(*this);
    for (auto& animation : _animations)
        if (animation) group->_animations.push_back(animation->copy());
    return group;
}

void CAAnimationGroup::collectKeyPaths(std::vector<std::string>& keyPaths) const {
    for (auto& animation : _animations)
        if (animation) animation->collectKeyPaths(keyPaths);
}

void CAAnimationGroup::applyAt(CALayer& presentation, CGFloat time, CGFloat) const {
    for (auto& animation : _animations)
        if (animation) animation->applyAtTime(presentation, time);
}
