#pragma once
// Two fingers turning about each other. Began once they have turned more than 0.1 radians; the
// rotation is in radians, clockwise on screen positive (as the platform's, y down), counted from where
// both came down (or as set); the velocity is radians a second. Ended when a finger lifts after Began.

#include "UIKit/UIGestureRecognizer.h"

class UIRotationGestureRecognizer : public UIGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UIRotationGestureRecognizer>;
    static constexpr CGFloat hysteresis = 0.1;

    CGFloat rotation() const { return _rotation; }
    void setRotation(CGFloat rotation) { _rotation = rotation; }
    CGFloat velocity() const { return _velocity; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat currentAngle() const;
    CGFloat _rotation = 0;
    CGFloat _turned = 0;  // since both fingers came down, for the threshold
    CGFloat _velocity = 0;
    CGFloat _lastAngle = 0;
    NSTimeInterval _lastTime = 0;
    bool _tracking = false;
};
