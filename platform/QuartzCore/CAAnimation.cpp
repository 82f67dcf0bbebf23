/*
 * Maps a parent time to a place in an animation's cycle and applies the animation there.
 * timeState() works out the phase, the cycle number and the seconds within the cycle, and
 * applyAtTime() passes them to the virtual applyAt(), which does nothing in this base class.
 */
#include "QuartzCore/CAAnimation.h"

#include <cmath>

#include "Foundation/NSClock.h"

CFTimeInterval CACurrentMediaTime() { return NSClock::uptime(); }

CAAnimation::Ptr CAAnimation::copy() const {
    auto animation = NSAlloc<CAAnimation>();
    animation->copyAnimationFrom(*this);
    return animation;
}

void CAAnimation::copyAnimationFrom(const CAAnimation& other) {
    static_cast<CAMediaTiming&>(*this) = other;
    _timingFunction = other._timingFunction;
    _delegate = other._delegate;
    _removedOnCompletion = other._removedOnCompletion;
}

// A repeat duration wins over a repeat count. A duration of 2 with autoreverses makes a cycle of
// 4, so a repeat count of 3 gives 12.
CFTimeInterval CAAnimation::activeDuration() const {
    CFTimeInterval cycle = effectiveDuration() * (_autoreverses ? 2 : 1);
    if (_repeatDuration > 0) return _repeatDuration;
    if (_repeatCount > 0) return std::isinf(_repeatCount) ? HUGE_VAL : CFTimeInterval(_repeatCount) * cycle;
    return cycle;
}

CAAnimation::TimeState CAAnimation::timeState(CFTimeInterval parentTime) const {
    const CFTimeInterval d = effectiveDuration(), cycle = d * (_autoreverses ? 2 : 1), active = activeDuration();
    // Speed 0 pins the animation in its active phase at the time offset, whatever the parent time.
    CFTimeInterval elapsed = _speed == 0 ? 0 : (parentTime - _beginTime) * _speed;
    TimeState state;
    auto place = [&](CFTimeInterval p, bool atEnd) {
        if (std::isfinite(active) && _timeOffset != 0 && !atEnd) p = std::fmod(p, active);
        CGFloat iteration = std::floor(p / cycle);
        CFTimeInterval within = p - iteration * cycle;
        // An end on a cycle boundary belongs to the cycle just finished. Duration 2 repeated 3
        // times ends at p = 6, which is iteration 3 at 0 and becomes iteration 2 at 2, so a
        // forward fill holds the last value and not the first.
        if (atEnd && within < 1e-12 && iteration > 0) iteration -= 1, within = cycle;
        state.iteration = iteration;
        state.time = _autoreverses && within > d ? 2 * d - within : std::min(within, d);
    };
    if (elapsed < 0) {
        state.phase = Phase::Before;
        state.applies = _fillMode == kCAFillModeBackwards || _fillMode == kCAFillModeBoth;
        place(std::max<CFTimeInterval>(_timeOffset, 0), false);
    } else if (elapsed >= active) {
        state.phase = Phase::After;
        state.applies = _fillMode == kCAFillModeForwards || _fillMode == kCAFillModeBoth;
        place(active, true);
    } else {
        state.phase = Phase::Active;
        state.applies = true;
        place(elapsed + _timeOffset, false);
    }
    return state;
}

void CAAnimation::applyAtTime(CALayer& presentation, CFTimeInterval parentTime) const {
    TimeState state = timeState(parentTime);
    if (state.applies) applyAt(presentation, state.time, state.iteration);
}

void CAAnimation::applyAt(CALayer&, CGFloat, CGFloat) const {}

void CAAnimation::collectKeyPaths(std::vector<std::string>&) const {}

CGFloat CAAnimation::pace(CGFloat fraction) const {
    return _timingFunction ? _timingFunction->evaluate(fraction) : fraction;
}
