#pragma once
// A property animation through a list of values, or for points along a path. keyTimes (fractions of
// the duration, rising from 0 to 1, one per value) say when each value is reached; without them the
// values are evenly spaced. timingFunctions (one per segment) pace each segment. calculationMode:
// linear interpolates, discrete jumps (keyTimes then may hold one more entry than values), paced
// spaces the values by distance and ignores keyTimes and timing functions, cubic runs a Catmull-Rom
// spline through the values (cubicPaced: the same, paced). A path replaces the values: the point
// moves along it at even speed (by its flattened length).

#include <optional>

#include "CoreGraphics/CGPath.h"
#include "QuartzCore/CAPropertyAnimation.h"

using CAAnimationCalculationMode = std::string;
inline const CAAnimationCalculationMode kCAAnimationLinear = "linear";
inline const CAAnimationCalculationMode kCAAnimationDiscrete = "discrete";
inline const CAAnimationCalculationMode kCAAnimationPaced = "paced";
inline const CAAnimationCalculationMode kCAAnimationCubic = "cubic";
inline const CAAnimationCalculationMode kCAAnimationCubicPaced = "cubicPaced";

class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    using Ptr = std::shared_ptr<CAKeyframeAnimation>;

    static Ptr animationWithKeyPath(const std::string& keyPath);

    const std::vector<CAValue>& values() const { return _values; }
    void setValues(std::vector<CAValue> values) { _values = std::move(values); }
    const std::vector<CGFloat>& keyTimes() const { return _keyTimes; }
    void setKeyTimes(std::vector<CGFloat> keyTimes) { _keyTimes = std::move(keyTimes); }
    const std::vector<CAMediaTimingFunction::Ptr>& timingFunctions() const { return _timingFunctions; }
    void setTimingFunctions(std::vector<CAMediaTimingFunction::Ptr> functions) { _timingFunctions = std::move(functions); }
    const CAAnimationCalculationMode& calculationMode() const { return _calculationMode; }
    void setCalculationMode(const CAAnimationCalculationMode& mode) { _calculationMode = mode; }
    const std::optional<CGPath>& path() const { return _path; }
    void setPath(std::optional<CGPath> path) { _path = std::move(path); }

    // The value at a fraction of the cycle (after the animation's own timing function).
    CAValue valueAtFraction(CGFloat fraction) const;

    CAAnimation::Ptr copy() const override;

protected:
    void applyAt(CALayer& presentation, CGFloat time, CGFloat iteration) const override;

private:
    std::vector<CAValue> _values;
    std::vector<CGFloat> _keyTimes;
    std::vector<CAMediaTimingFunction::Ptr> _timingFunctions;
    CAAnimationCalculationMode _calculationMode = kCAAnimationLinear;
    std::optional<CGPath> _path;
};
