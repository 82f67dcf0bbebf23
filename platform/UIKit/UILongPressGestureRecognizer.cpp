/*
 * Recognises a held press with a timer started once enough fingers are down and the earlier taps
 * are done. Touch callbacks and the timer move the state on: too many fingers, too much movement
 * or an early final lift fails it, and the timer firing begins it. Points are kept in window
 * coordinates until locationInView converts them.
 */
#include "UIKit/UILongPressGestureRecognizer.h"

#include <cmath>

#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (auto& touch : touches) _starts[touch.get()] = touch->locationInWindow();
    _location = centroidInWindow();
    if (state() != UIGestureRecognizerStatePossible) return;
    // This also stops the between-taps timer, which would otherwise fail the gesture during the
    // next press.
    cancelTimer();
    if (numberOfTouches() > _touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    if (numberOfTouches() == _touchesRequired && _tapsDone >= _tapsRequired)
        startTimer(_minimumPressDuration, [this] {
            _location = centroidInWindow();
            setState(UIGestureRecognizerStateBegan);
        });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    _location = centroidInWindow();
    if (state() == UIGestureRecognizerStatePossible) {
        for (auto& touch : touches) {
            auto start = _starts.find(touch.get());
            if (start == _starts.end()) continue;
            CGPoint p = touch->locationInWindow();
            // The distance is measured from where the finger came down, not from its last
            // position: with 10 allowed, a move of (6, 8) passes and (7, 8) fails.
            if (std::hypot(p.x - start->second.x, p.y - start->second.y) > _allowableMovement) {
                setState(UIGestureRecognizerStateFailed);
                return;
            }
        }
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // The tracked touches can still hold those now lifting, so only the others count as remaining.
    NSUInteger remaining = 0;
    for (auto& t : trackedTouches())
        if (!touches.count(t)) ++remaining;
    if (state() != UIGestureRecognizerStatePossible) {
        if (remaining < _touchesRequired) setState(UIGestureRecognizerStateEnded);
        return;
    }
    cancelTimer();
    if (remaining > 0) return;
    // A lift-off before the time is up ends one of the taps asked for, or fails.
    if (_tapsDone < _tapsRequired) {
        // With one tap required, the first lift makes this 1 and the next touch down starts the
        // press timer. The starting points go, and the new timer limits the wait for that touch.
        ++_tapsDone;
        _starts.clear();
        startTimer(UITapGestureRecognizer::multipleTapInterval, [this] { setState(UIGestureRecognizerStateFailed); });
        return;
    }
    setState(UIGestureRecognizerStateFailed);
}

CGPoint UILongPressGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromView(_location, nullptr) : _location;
}

void UILongPressGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    _tapsDone = 0;
    _starts.clear();
}
