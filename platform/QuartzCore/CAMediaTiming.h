#pragma once
// Timing of animations, in the platform's terms. Times are seconds on CACurrentMediaTime (the uptime of
// NSClock, so the manual clock of tests drives animations too).
//
// An animation's local time is (parent time - beginTime) * speed + timeOffset, where the parent time is
// CACurrentMediaTime for an animation added to a layer and the group's local time for an animation in
// a group. One cycle lasts duration (0 means 0.25 s, as on the platform), twice that with autoreverses;
// the animation is active for repeatDuration when set, else repeatCount cycles (0 counts as 1,
// fractions allowed, HUGE_VALF for ever). Outside its active time the fill mode decides whether it
// still shows its first (backwards) or last (forwards) value.

#include <string>

#include "CoreGraphics/CGGeometry.h"

using CFTimeInterval = double;

// CACurrentMediaTime() = NSClock::uptime().
CFTimeInterval CACurrentMediaTime();

using CAMediaTimingFillMode = std::string;
inline const CAMediaTimingFillMode kCAFillModeRemoved = "removed";
inline const CAMediaTimingFillMode kCAFillModeForwards = "forwards";
inline const CAMediaTimingFillMode kCAFillModeBackwards = "backwards";
inline const CAMediaTimingFillMode kCAFillModeBoth = "both";

class CAMediaTiming {
public:
    virtual ~CAMediaTiming() = default;

    CFTimeInterval beginTime() const { return _beginTime; }
    void setBeginTime(CFTimeInterval time) { _beginTime = time; }
    CFTimeInterval duration() const { return _duration; }
    void setDuration(CFTimeInterval duration) { _duration = duration; }
    float speed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    CFTimeInterval timeOffset() const { return _timeOffset; }
    void setTimeOffset(CFTimeInterval offset) { _timeOffset = offset; }
    float repeatCount() const { return _repeatCount; }
    void setRepeatCount(float count) { _repeatCount = count; }
    CFTimeInterval repeatDuration() const { return _repeatDuration; }
    void setRepeatDuration(CFTimeInterval duration) { _repeatDuration = duration; }
    bool autoreverses() const { return _autoreverses; }
    void setAutoreverses(bool autoreverses) { _autoreverses = autoreverses; }
    const CAMediaTimingFillMode& fillMode() const { return _fillMode; }
    void setFillMode(const CAMediaTimingFillMode& mode) { _fillMode = mode; }

protected:
    CFTimeInterval _beginTime = 0;
    CFTimeInterval _duration = 0;
    float _speed = 1;
    CFTimeInterval _timeOffset = 0;
    float _repeatCount = 0;
    CFTimeInterval _repeatDuration = 0;
    bool _autoreverses = false;
    CAMediaTimingFillMode _fillMode = kCAFillModeRemoved;
};
