/*
 * Works out which picture a transition is drawn as and how far it has run at a given time, from
 * its own settings and the timing and pacing inherited from CAAnimation.
 */
#include "QuartzCore/CATransition.h"

#include <algorithm>

CAAnimation::Ptr CATransition::copy() const {
    // The base class copies its own part; a field added to this class needs its own line below.
    auto transition = NSAlloc<CATransition>();
    transition->copyAnimationFrom(*this);
    transition->_type = _type;
    transition->_subtype = _subtype;
    transition->_startProgress = _startProgress;
    transition->_endProgress = _endProgress;
    return transition;
}

void CATransition::collectKeyPaths(std::vector<std::string>& keyPaths) const { keyPaths.push_back(kCATransition); }

CATransitionType CATransition::drawnType() const {
    if (_type == kCATransitionFade || _type == kCATransitionMoveIn || _type == kCATransitionPush ||
        _type == kCATransitionReveal)
        return _type;
    if (_type == "cube") return kCATransitionPush;
    if (_type == "oglFlip" || _type == "flip") return "flip";
    if (_type == "pageCurl") return kCATransitionReveal;
    if (_type == "pageUnCurl") return kCATransitionMoveIn;
    return kCATransitionFade;
}

// Returns false with progress untouched when the timing does not apply. Start 0.25, end 0.75 and a
// paced fraction of 0.5 give 0.25 + 0.5 * 0.5 = 0.5; the clamp catches pacing that overshoots.
bool CATransition::progressAtTime(CFTimeInterval parentTime, CGFloat* progress) const {
    TimeState state = timeState(parentTime);
    if (!state.applies) return false;
    CGFloat f = pace(state.time / effectiveDuration());
    if (progress) *progress = std::clamp<CGFloat>(_startProgress + (_endProgress - _startProgress) * f, 0, 1);
    return true;
}
