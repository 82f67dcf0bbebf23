#pragma once
// The root of layer animations. An animation changes only what a layer presents (its presentation
// layer), never the model values; it is added to a layer with CALayer::addAnimation, which takes a copy
// (changing the animation afterwards changes nothing on screen), and runs on the animation clock
// (CAAnimationTicker), which the main run loop drives at 60 frames a second while anything animates.
//
// The delegate is held strongly, as on the platform; the layer's copy lets go of it once it has heard
// animationDidStop. animationDidStart comes on the first frame at or after the animation's begin time;
// animationDidStop comes once: finished when its active time ended, not finished when it was removed
// (removeAnimationForKey, removeAllAnimations, replaced under its key) before that. Both come from the
// animation clock's frame, on the main thread, never from inside addAnimation or removeAnimation.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "QuartzCore/CAMediaTiming.h"
#include "QuartzCore/CAMediaTimingFunction.h"

#include "QuartzCore/Forward.h"

class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation&) {}
    virtual void animationDidStop(CAAnimation&, bool /*finished*/) {}
};

class CAAnimation : public NSObject, public CAMediaTiming {
public:
    using Ptr = std::shared_ptr<CAAnimation>;

    static Ptr animation() { return NSNew<CAAnimation>(); }

    const CAMediaTimingFunction::Ptr& timingFunction() const { return _timingFunction; }
    void setTimingFunction(CAMediaTimingFunction::Ptr function) { _timingFunction = std::move(function); }
    const std::shared_ptr<CAAnimationDelegate>& delegate() const { return _delegate; }
    void setDelegate(std::shared_ptr<CAAnimationDelegate> delegate) { _delegate = std::move(delegate); }
    // Default YES: the layer drops the animation when its active time ends.
    bool isRemovedOnCompletion() const { return _removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { _removedOnCompletion = removed; }

    // A copy of the same kind with every property (the delegate is shared).
    virtual Ptr copy() const;

    // The timing model, for the layer and groups.
    enum class Phase { Before, Active, After };
    struct TimeState {
        Phase phase = Phase::Before;
        bool applies = false;     // whether the animation shows a value now (active, or held by its fill mode)
        CGFloat time = 0;         // seconds into the current cycle, 0...effectiveDuration()
        CGFloat iteration = 0;    // whole cycles completed before the current one
    };
    CFTimeInterval effectiveDuration() const { return _duration > 0 ? _duration : 0.25; }
    // Seconds of active time in the parent's time; infinite for endless repetition.
    CFTimeInterval activeDuration() const;
    TimeState timeState(CFTimeInterval parentTime) const;
    // Writes the animation's value at the parent time into the presentation copy of a layer, on top of
    // what it holds (model values and the animations applied before this one).
    void applyAtTime(CALayer& presentation, CFTimeInterval parentTime) const;
    // The key paths the animation writes; a transition names "transition".
    virtual void collectKeyPaths(std::vector<std::string>& keyPaths) const;

protected:
    void copyAnimationFrom(const CAAnimation& other);
    // The value at `time` seconds into cycle `iteration` (a fraction for cumulative animations).
    virtual void applyAt(CALayer& presentation, CGFloat time, CGFloat iteration) const;
    // The timing function applied to a fraction of the cycle.
    CGFloat pace(CGFloat fraction) const;

private:
    CAMediaTimingFunction::Ptr _timingFunction;
    std::shared_ptr<CAAnimationDelegate> _delegate;
    bool _removedOnCompletion = true;
};
