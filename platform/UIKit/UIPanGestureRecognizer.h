#pragma once
// Dragging: Began once the fingers' centroid has moved more than 10 points (with at least
// minimumNumberOfTouches down), Changed on every move, Ended when the fingers lift. The translation
// counts from where the fingers came down; fingers added or lifted during the drag do not make it
// jump. Touches beyond maximumNumberOfTouches are ignored. The velocity is measured over the last
// 0.1 s of movement.

#include <deque>
#include <limits>

#include "UIKit/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using Ptr = std::shared_ptr<UIPanGestureRecognizer>;
    static constexpr CGFloat hysteresis = 10;

    NSUInteger minimumNumberOfTouches() const { return _minimumTouches; }
    void setMinimumNumberOfTouches(NSUInteger touches) { _minimumTouches = touches < 1 ? 1 : touches; }
    NSUInteger maximumNumberOfTouches() const { return _maximumTouches; }
    void setMaximumNumberOfTouches(NSUInteger touches) { _maximumTouches = touches < 1 ? 1 : touches; }

    // In the view's coordinates (nil: the window's), so a turned view gets a turned translation.
    CGPoint translationInView(const std::shared_ptr<UIView>& view) const;
    void setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view);
    // Points a second.
    CGPoint velocityInView(const std::shared_ptr<UIView>& view) const;

    CGPoint locationInView(const std::shared_ptr<UIView>& view) const override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // The screen-edge recognizer refuses a drag that does not start at its edge.
    virtual bool shouldBeginDragWithTranslation(CGPoint) { return true; }
    CGPoint startLocationInWindow() const { return _firstLocation; }

private:
    struct Sample {
        NSTimeInterval time;
        CGPoint translation;
    };
    CGPoint windowTranslation() const;
    void rebase(CGPoint translationBefore, CGPoint centroidAfter);
    void addSample();

    NSUInteger _minimumTouches = 1;
    NSUInteger _maximumTouches = std::numeric_limits<NSUInteger>::max();
    CGPoint _start{};          // centroid minus translation, window coordinates
    CGPoint _firstLocation{};  // where the first finger came down
    CGPoint _lastCentroid{};
    std::deque<Sample> _samples;
};
