/*
 * Recognizes a fast, straight stroke by comparing the fingers' centroid with where it was when the
 * required number came down. That moment stores the start and sets the timer; moves before it are
 * ignored.
 */
#include "UIKit/UISwipeGestureRecognizer.h"

#include <cmath>

#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {
    if (numberOfTouches() > _touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    if (numberOfTouches() == _touchesRequired) {
        _start = centroidInWindow();
        _started = true;
        startTimer(maximumDuration, [this] { setState(UIGestureRecognizerStateFailed); });
    }
}

void UISwipeGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    if (!_started || numberOfTouches() != _touchesRequired) return;
    CGPoint c = centroidInWindow();
    CGFloat dx = c.x - _start.x, dy = c.y - _start.y;
    // The larger component decides the heading, and a tie counts as horizontal.
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    CGFloat along = horizontal ? std::fabs(dx) : std::fabs(dy);
    CGFloat across = horizontal ? std::fabs(dy) : std::fabs(dx);
    UISwipeGestureRecognizerDirection heading =
        horizontal ? (dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft)
                   : (dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp);
    // Drift of up to 10 points in a direction not permitted is tolerated.
    if (!(_direction & heading)) {
        if (along > 10) setState(UIGestureRecognizerStateFailed);
        return;
    }
    // Moving 60 along and 20 across passes, as 20 is within 30. With 35 across nothing is decided
    // yet, and a later move may still pass.
    if (along >= minimumDistance && across <= along / 2) {
        cancelTimer();
        setState(UIGestureRecognizerStateRecognized);
    }
}

void UISwipeGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {
    if (state() == UIGestureRecognizerStatePossible) setState(UIGestureRecognizerStateFailed);
}

CGPoint UISwipeGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromView(_start, nullptr) : _start;
}
