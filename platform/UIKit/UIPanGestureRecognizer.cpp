/*
 * Follows the centroid of the tracked touches and derives the translation as _lastCentroid minus
 * _start. When the set of fingers changes, rebase moves both points together, so the translation
 * carries on from its old value. Samples store translations rather than positions, so such a
 * change does not show up as speed either. The first touch resets all of this; moves and lifts
 * then add samples and drive the state.
 */
#include "UIKit/UIPanGestureRecognizer.h"

#include <cmath>

#include "Foundation/NSClock.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

namespace {
constexpr NSTimeInterval velocityWindow = 0.1;

CGPoint centroidWithout(const std::vector<std::shared_ptr<UITouch>>& touches, const UITouchSet& without, size_t* count) {
    CGPoint sum{};
    size_t n = 0;
    for (auto& t : touches) {
        if (without.count(t)) continue;
        CGPoint p = t->locationInWindow();
        sum.x += p.x, sum.y += p.y;
        ++n;
    }
    *count = n;
    return n ? CGPoint{sum.x / double(n), sum.y / double(n)} : CGPoint{};
}
}  // namespace

CGPoint UIPanGestureRecognizer::windowTranslation() const {
    return {_lastCentroid.x - _start.x, _lastCentroid.y - _start.y};
}

void UIPanGestureRecognizer::rebase(CGPoint translationBefore, CGPoint centroidAfter) {
    _lastCentroid = centroidAfter;
    _start = {centroidAfter.x - translationBefore.x, centroidAfter.y - translationBefore.y};
}

void UIPanGestureRecognizer::addSample() {
    NSTimeInterval now = NSClock::uptime();
    // Old samples are dropped until just one at most lies before the window. With times 0, 0.05,
    // 0.12 and now 0.18 the limit is 0.08, so 0 goes and 0.05 stays.
    _samples.push_back({now, windowTranslation()});
    while (_samples.size() > 2 && _samples[1].time < now - velocityWindow) _samples.pop_front();
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    // Taken before surplus touches are dropped: two fingers landing at once with a maximum of 1
    // still count as a first touch, though one remains.
    bool first = numberOfTouches() == touches.size();
    // Touches past the maximum are given back.
    while (numberOfTouches() > _maximumTouches) ignoreTouch(trackedTouches().back(), event);
    if (first) {
        _lastCentroid = centroidInWindow();
        _start = _lastCentroid;
        _firstLocation = _lastCentroid;
        _samples.clear();
        addSample();
        return;
    }
    // A finger that went from 80 to 100 has moved 20; a second one at 200 puts the centroid at
    // 150, and _start becomes 130.
    rebase(windowTranslation(), centroidInWindow());
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {
    _lastCentroid = centroidInWindow();
    addSample();
    CGPoint t = windowTranslation();
    if (state() == UIGestureRecognizerStatePossible) {
        // The distance must exceed 10: a move of (6, 8) is exactly 10 and does not begin the drag.
        if (numberOfTouches() >= _minimumTouches && std::hypot(t.x, t.y) > hysteresis) {
            if (!shouldBeginDragWithTranslation(t)) {
                setState(UIGestureRecognizerStateFailed);
                return;
            }
            setState(UIGestureRecognizerStateBegan);
        }
        // The move that begins the drag reports Began alone; Changed starts with the next one.
        return;
    }
    setState(UIGestureRecognizerStateChanged);
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    size_t remaining = 0;
    CGPoint after = centroidWithout(trackedTouches(), touches, &remaining);
    // Repeats the last translation at the time of the lift, so a finger that rested longer than
    // the window before lifting gives a velocity of 0.
    addSample();
    bool began = state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged;
    if (remaining == 0 || (began && remaining < _minimumTouches)) {
        // Returns without a rebase, so translation and location stay readable as the last move
        // left them.
        setState(began ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateFailed);
        return;
    }
    rebase(windowTranslation(), after);
}

void UIPanGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesCancelled(touches, event);
}

CGPoint UIPanGestureRecognizer::translationInView(const std::shared_ptr<UIView>& view) const {
    return convertVectorFromWindow(windowTranslation(), view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view) {
    // The vector given in the view's coordinates, back in the window's.
    CGPoint inWindow = translation;
    if (view) {
        // Converting both ends and subtracting cancels the view's position and leaves its turn and
        // scale.
        CGPoint origin = view->convertPointToView({0, 0}, nullptr);
        CGPoint end = view->convertPointToView(translation, nullptr);
        inWindow = {end.x - origin.x, end.y - origin.y};
    }
    CGPoint old = windowTranslation();
    _start = {_lastCentroid.x - inWindow.x, _lastCentroid.y - inWindow.y};
    // Shifts the samples by the same amount, so the velocity does not jump: 10 and 30, reset to 0,
    // become -20 and 0, still 20 apart.
    for (auto& s : _samples) s.translation = {s.translation.x + inWindow.x - old.x, s.translation.y + inWindow.y - old.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const std::shared_ptr<UIView>& view) const {
    if (_samples.size() < 2) return {};
    const Sample& last = _samples.back();
    // The oldest sample inside the window, or the one just before it when the window holds only the last.
    size_t ref = 0;
    while (ref + 1 < _samples.size() - 1 && _samples[ref].time < last.time - velocityWindow) ++ref;
    NSTimeInterval dt = last.time - _samples[ref].time;
    // Samples with the same time would divide by zero.
    if (dt <= 0) return {};
    CGPoint v{(last.translation.x - _samples[ref].translation.x) / dt, (last.translation.y - _samples[ref].translation.y) / dt};
    return convertVectorFromWindow(v, view);
}

CGPoint UIPanGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromView(_lastCentroid, nullptr) : _lastCentroid;
}

void UIPanGestureRecognizer::reset() {
    UIGestureRecognizer::reset();
    _samples.clear();
}
