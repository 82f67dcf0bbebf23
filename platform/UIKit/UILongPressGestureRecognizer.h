#pragma once
// A press held for minimumPressDuration (0.5 s) by numberOfTouchesRequired fingers without moving more
// than allowableMovement (10 points), after numberOfTapsRequired quick taps (0). Continuous: Began when
// the time is up, Changed on every move, Ended on lift-off.

#include <map>

#include "UIKit/UIGestureRecognizer.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UILongPressGestureRecognizer>;

    NSTimeInterval minimumPressDuration() const { return _minimumPressDuration; }
    void setMinimumPressDuration(NSTimeInterval duration) { _minimumPressDuration = duration; }
    CGFloat allowableMovement() const { return _allowableMovement; }
    void setAllowableMovement(CGFloat movement) { _allowableMovement = movement; }
    NSUInteger numberOfTouchesRequired() const { return _touchesRequired; }
    void setNumberOfTouchesRequired(NSUInteger touches) { _touchesRequired = touches < 1 ? 1 : touches; }
    NSUInteger numberOfTapsRequired() const { return _tapsRequired; }
    void setNumberOfTapsRequired(NSUInteger taps) { _tapsRequired = taps; }

    CGPoint locationInView(const std::shared_ptr<UIView>& view) const override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    NSTimeInterval _minimumPressDuration = 0.5;
    CGFloat _allowableMovement = 10;
    NSUInteger _touchesRequired = 1;
    NSUInteger _tapsRequired = 0;
    NSUInteger _tapsDone = 0;
    std::map<const UITouch*, CGPoint> _starts;
    CGPoint _location{};
};
