#pragma once
// Taps: numberOfTapsRequired taps of numberOfTouchesRequired fingers. Each tap fails when a finger
// moves more than 10 points; the next tap must come down within 0.35 s of the last lift-off and within
// 45 points of the first tap, else the recognizer fails. Recognized on the last lift-off; the location
// is the centroid of the fingers of the last tap there.

#include <map>

#include "UIKit/UIGestureRecognizer.h"

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UITapGestureRecognizer>;
    static constexpr NSTimeInterval multipleTapInterval = 0.35;
    static constexpr CGFloat allowableMovement = 10;
    static constexpr CGFloat multipleTapDistance = 45;

    NSUInteger numberOfTapsRequired() const { return _tapsRequired; }
    void setNumberOfTapsRequired(NSUInteger taps) { _tapsRequired = taps < 1 ? 1 : taps; }
    NSUInteger numberOfTouchesRequired() const { return _touchesRequired; }
    void setNumberOfTouchesRequired(NSUInteger touches) { _touchesRequired = touches < 1 ? 1 : touches; }

    CGPoint locationInView(const std::shared_ptr<UIView>& view) const override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    NSUInteger _tapsRequired = 1;
    NSUInteger _touchesRequired = 1;
    NSUInteger _tapsDone = 0;
    NSUInteger _mostTouches = 0;
    std::map<const UITouch*, CGPoint> _starts;
    CGPoint _liftSum{};
    NSUInteger _lifted = 0;
    CGPoint _firstTap{};
    CGPoint _location{};
    bool _hasLocation = false;
};
