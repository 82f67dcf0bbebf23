#pragma once
// Two fingers moving apart or together. Began once their distance has changed by more than 8 points;
// the scale is the distance over the distance when both came down (or as set), the velocity its change
// a second. Ended when a finger lifts after Began.

#include <deque>

#include "UIKit/UIGestureRecognizer.h"

class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UIPinchGestureRecognizer>;
    static constexpr CGFloat hysteresis = 8;

    CGFloat scale() const { return _scale; }
    // Later moves scale relative to this value.
    void setScale(CGFloat scale);
    CGFloat velocity() const { return _velocity; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat currentDistance() const;
    CGFloat _scale = 1;
    CGFloat _velocity = 0;
    CGFloat _startDistance = 0;
    CGFloat _initialDistance = 0;
    NSTimeInterval _lastTime = 0;
};
