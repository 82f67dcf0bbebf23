/*
 * Counts taps through the touch callbacks: began records where fingers land, moved checks their
 * drift, and ended closes a tap once the last finger is up. Between taps a timer runs that fails
 * the recognizer unless the next touch cancels it. The per-tap sums are cleared after a tap that
 * counts, while _tapsDone and _firstTap carry over to the next.
 */
#include "UIKit/UITapGestureRecognizer.h"

#include <cmath>

#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

namespace {
CGFloat distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    cancelTimer();
    for (auto& touch : touches) _starts[touch.get()] = touch->locationInWindow();
    // Keeps the peak, since fingers may land and lift one after another.
    _mostTouches = std::max<NSUInteger>(_mostTouches, numberOfTouches());
    if (numberOfTouches() > _touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    if (_tapsDone > 0 && distance(centroidInWindow(), _firstTap) > multipleTapDistance)
        setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    for (auto& touch : touches) {
        auto start = _starts.find(touch.get());
        // Measured from where that finger landed, so slow drift adds up; exactly 10 points still
        // passes.
        if (start != _starts.end() && distance(start->second, touch->locationInWindow()) > allowableMovement) {
            setState(UIGestureRecognizerStateFailed);
            return;
        }
    }
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    for (auto& touch : touches) {
        CGPoint p = touch->locationInWindow();
        _liftSum.x += p.x, _liftSum.y += p.y;
        ++_lifted;
    }
    NSUInteger remaining = 0;
    // The lifting touches may still be tracked here, so they are left out of the count.
    for (auto& t : trackedTouches())
        if (!touches.count(t)) ++remaining;
    if (remaining > 0) return;

    if (_mostTouches != _touchesRequired) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    // Lifts at (10, 20) and (30, 40) give (20, 30).
    _location = {_liftSum.x / double(_lifted), _liftSum.y / double(_lifted)};
    _hasLocation = true;
    if (_tapsDone == 0) _firstTap = _location;
    ++_tapsDone;
    _mostTouches = 0;
    _liftSum = {};
    _lifted = 0;
    _starts.clear();
    if (_tapsDone >= _tapsRequired) {
        setState(UIGestureRecognizerStateRecognized);
        return;
    }
    startTimer(multipleTapInterval, [this] { setState(UIGestureRecognizerStateFailed); });
}

CGPoint UITapGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    // With no finger down the stored centroid answers, as no touch is left to measure.
    if (!_hasLocation || numberOfTouches() > 0) return UIGestureRecognizer::locationInView(view);
    return view ? view->convertPointFromView(_location, nullptr) : _location;
}

// _location and _hasLocation stay, so the last tap can still be located after a reset.
void UITapGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    _tapsDone = 0;
    _mostTouches = 0;
    _starts.clear();
    _liftSum = {};
    _lifted = 0;
}
