#pragma once
// A quick stroke: numberOfTouchesRequired fingers travel at least 50 points in one of the permitted
// directions, straight enough (across at most half of along), within 0.5 s of coming down. Discrete:
// Recognized during the stroke; the location is where the fingers came down. A stroke that first
// leaves 10 points in a direction not permitted, is too slow, or lifts early fails.

#include "UIKit/UIGestureRecognizer.h"

using UISwipeGestureRecognizerDirection = NSUInteger;
enum : NSUInteger {
    UISwipeGestureRecognizerDirectionRight = 1 << 0,
    UISwipeGestureRecognizerDirectionLeft = 1 << 1,
    UISwipeGestureRecognizerDirectionUp = 1 << 2,
    UISwipeGestureRecognizerDirectionDown = 1 << 3,
};

class UISwipeGestureRecognizer : public UIGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UISwipeGestureRecognizer>;
    static constexpr CGFloat minimumDistance = 50;
    static constexpr NSTimeInterval maximumDuration = 0.5;

    UISwipeGestureRecognizerDirection direction() const { return _direction; }
    void setDirection(UISwipeGestureRecognizerDirection direction) { _direction = direction; }
    NSUInteger numberOfTouchesRequired() const { return _touchesRequired; }
    void setNumberOfTouchesRequired(NSUInteger touches) { _touchesRequired = touches < 1 ? 1 : touches; }

    CGPoint locationInView(const std::shared_ptr<UIView>& view) const override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override {
        UIGestureRecognizer::reset();
        _started = false;
    }

private:
    UISwipeGestureRecognizerDirection _direction = UISwipeGestureRecognizerDirectionRight;
    NSUInteger _touchesRequired = 1;
    CGPoint _start{};
    bool _started = false;
};
