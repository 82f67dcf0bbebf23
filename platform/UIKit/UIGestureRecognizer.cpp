/*
 * Keeps a recognizer's targets, touches and timer, and turns its state changes into requests to
 * the shared UIGestureEnvironment. The environment tracks touches, calls the touch methods,
 * decides on the states requested with setState, and comes back through sendActions. Nothing here
 * writes the state directly, so a request may be delayed, changed or ignored. Tracked touches
 * serve the location methods, while the separate list of sequence touches also remembers lifted
 * ones until the environment's reset.
 */
#include "UIKit/UIGestureRecognizer.h"

#include <algorithm>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIGestureEnvironment.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

namespace {
UIGestureRecognizer::SimultaneityHook& simultaneityHook() {
    // Created on first use, so the hook can be set from another file's static initialization.
    static UIGestureRecognizer::SimultaneityHook hook;
    return hook;
}
}  // namespace

UIGestureRecognizer::UIGestureRecognizer() = default;

UIGestureRecognizer::~UIGestureRecognizer() {
    if (_timer) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_timer);
}

void UIGestureRecognizer::initWithTarget(const std::shared_ptr<NSObject>& target, Action action, std::string selector) {
    if (action) addTarget(target, std::move(action), std::move(selector));
}

void UIGestureRecognizer::addTarget(const std::shared_ptr<NSObject>& target, Action action, std::string selector) {
    if (!action) return;
    // The flag tells an action added without a target, which always runs, from one whose target
    // has since died, which must be skipped.
    _targets.push_back({target, target != nullptr, std::move(selector), std::move(action)});
}

void UIGestureRecognizer::removeTarget(const std::shared_ptr<NSObject>& target, const std::string& selector) {
    std::erase_if(_targets, [&](const Target& t) {
        // Without a target the selector alone decides, across all targets; with neither, the whole
        // list is cleared.
        if (!target) return selector.empty() || t.selector == selector;
        return t.hasTarget && t.target.lock() == target && (selector.empty() || t.selector == selector);
    });
}

void UIGestureRecognizer::sendActions() {
    auto keep = self<UIGestureRecognizer>();  // an action may drop the last reference
    // The copy lets an action add or remove targets. An added one first runs at the next send, and
    // a removed one still runs in this round.
    for (auto& t : std::vector<Target>(_targets)) {
        std::shared_ptr<NSObject> target;
        if (t.hasTarget && !(target = t.target.lock())) continue;
        t.action(*this);
    }
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    // Withdrawn while still enabled, so a gesture in progress sends its cancellation first.
    // Enabling later does not rejoin touches already down, as recognizers are bound only when a
    // touch begins.
    if (!enabled) UIGestureEnvironment::shared().recognizerWithdrawn(*this);
    _enabled = enabled;
}

void UIGestureRecognizer::setView(const std::shared_ptr<UIView>& view) {
    // Done before the view is cleared, so actions sent for the cancellation can still read it.
    if (!view) UIGestureEnvironment::shared().recognizerWithdrawn(*this);
    _view = view;
}

void UIGestureRecognizer::requireGestureRecognizerToFail(const Ptr& other) {
    if (other && other.get() != this) _requiredToFail.push_back(other);
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    // The state may be unchanged after this returns, for example while another recognizer has yet
    // to fail.
    UIGestureEnvironment::shared().requestState(*this, state);
}

bool UIGestureRecognizer::shouldRecognizeSimultaneously(UIGestureRecognizer& other) {
    if (auto& hook = simultaneityHook()) {
        // An answer from the hook overrides the delegate, even when it is false; an empty answer
        // leaves the decision to the delegate, and without one it is no.
        if (auto answer = hook(*this, other)) return *answer;
    }
    auto delegate = _delegate.lock();
    return delegate && delegate->shouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other);
}

void UIGestureRecognizer::setSimultaneousRecognitionHook(SimultaneityHook hook) { simultaneityHook() = std::move(hook); }

// Touches.

void UIGestureRecognizer::trackTouches(const UITouchSet& touches) {
    for (auto& touch : touches) {
        if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) _touches.push_back(touch);
        _sequenceTouches.push_back(touch);
    }
}

void UIGestureRecognizer::untrackTouches(const UITouchSet& touches) {
    std::erase_if(_touches, [&](const std::shared_ptr<UITouch>& t) { return touches.count(t) > 0; });
}

void UIGestureRecognizer::ignoreTouch(const std::shared_ptr<UITouch>& touch, UIEvent*) {
    if (!touch) return;
    std::erase(_touches, touch);
    touch->removeGestureRecognizer(this);
}

void UIGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {}
// By default a gesture under way is cancelled and an undecided one fails. An override that does
// neither must settle the state itself.
void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (_state == UIGestureRecognizerStateBegan || _state == UIGestureRecognizerStateChanged)
        setState(UIGestureRecognizerStateCancelled);
    else if (_state == UIGestureRecognizerStatePossible)
        setState(UIGestureRecognizerStateFailed);
}

void UIGestureRecognizer::reset() {}

// Locations.

CGPoint UIGestureRecognizer::centroidInWindow() const {
    // Avoids a division by zero when no touch is tracked. Touches at (10, 20) and (30, 40) give
    // (20, 30).
    if (_touches.empty()) return {};
    CGPoint sum{};
    for (auto& t : _touches) {
        CGPoint p = t->locationInWindow();
        sum.x += p.x, sum.y += p.y;
    }
    return {sum.x / double(_touches.size()), sum.y / double(_touches.size())};
}

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    CGPoint p = centroidInWindow();
    // Without a view the point stays in window coordinates.
    return view ? view->convertPointFromView(p, nullptr) : p;
}

CGPoint UIGestureRecognizer::locationOfTouch(NSUInteger index, const std::shared_ptr<UIView>& view) const {
    if (index >= _touches.size()) return {};
    return _touches[index]->locationInView(view);
}

CGPoint UIGestureRecognizer::convertVectorFromWindow(CGPoint vector, const std::shared_ptr<UIView>& view) {
    if (!view) return vector;
    // Subtracting the converted origin removes the view's position and leaves its scale and
    // rotation. For a view at (50, 80) drawn at twice its size, the vector (10, 0) maps to (-20,
    // -40) minus (-25, -40), which is (5, 0).
    CGPoint origin = view->convertPointFromView({0, 0}, nullptr);
    CGPoint end = view->convertPointFromView(vector, nullptr);
    return {end.x - origin.x, end.y - origin.y};
}

// Timer.

void UIGestureRecognizer::startTimer(NSTimeInterval seconds, std::function<void()> fired) {
    // A recognizer has one timer at a time, so starting another replaces it.
    cancelTimer();
    uint64_t generation = ++_timerGeneration;
    auto weak = NSWeak(this);
    _timer = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(seconds, [weak, generation, fired = std::move(fired)] {
        auto recognizer = weak.lock();
        // The block holds the recognizer weakly and does nothing if it is gone. A generation that
        // no longer matches means the timer was cancelled or replaced after this block was
        // scheduled.
        if (!recognizer || recognizer->_timerGeneration != generation) return;
        // Cleared before the callback, so the callback can start a new timer without its number
        // being wiped afterwards.
        recognizer->_timer = 0;
        fired();
    });
}

void UIGestureRecognizer::cancelTimer() {
    if (_timer) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_timer);
    _timer = 0;
    // Advanced even when no timer is set, so a block from before this call can never match again.
    ++_timerGeneration;
}
