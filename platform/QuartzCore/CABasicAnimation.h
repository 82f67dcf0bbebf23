#pragma once
// A property animation between two values. Of fromValue, toValue and byValue: from and to go from one to
// the other; from and by go from `from` to from + by; by and to from to - by to `to`; from alone goes to
// the current value, to alone from the current value, by alone from the current value by `by`. The
// current value is what the presentation holds before this animation (the model value, or what earlier
// animations made of it).

#include "QuartzCore/CAPropertyAnimation.h"

class CABasicAnimation : public CAPropertyAnimation {
public:
    using Ptr = std::shared_ptr<CABasicAnimation>;

    static Ptr animationWithKeyPath(const std::string& keyPath);

    const CAValue& fromValue() const { return _fromValue; }
    void setFromValue(CAValue value) { _fromValue = std::move(value); }
    const CAValue& toValue() const { return _toValue; }
    void setToValue(CAValue value) { _toValue = std::move(value); }
    const CAValue& byValue() const { return _byValue; }
    void setByValue(CAValue value) { _byValue = std::move(value); }

    CAAnimation::Ptr copy() const override;

protected:
    void copyBasicAnimationFrom(const CABasicAnimation& other);
    void applyAt(CALayer& presentation, CGFloat time, CGFloat iteration) const override;
    // The fraction of the change at `time` seconds into the cycle: the timing function over the duration.
    virtual CGFloat progressAt(CGFloat time) const;

private:
    CAValue _fromValue, _toValue, _byValue;
};
