/*
 * Binds a new touch to the recognizers of its view and superviews, shows touch changes to those
 * recognizers first, and then gives the views what is neither held back nor taken over by a
 * gesture. Recognizers answer with state requests, which pass through shouldBegin, waiting and
 * prevention before commit makes them real and sends actions. The lists of active recognizers,
 * live touches and held deliveries outlast a single event. Cleanup is left to flush, which runs
 * when the outermost Scope closes, so callbacks may re-enter while work is under way.
 */
#include "UIKit/UIGestureEnvironment.h"

#include <algorithm>

#include "UIKit/UIEvent.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

// Work that changes recognizers runs inside a scope; leaving the outermost one resets the recognizers
// that reached an end state and hands held-back touches to their views.
struct UIGestureEnvironment::Scope {
    explicit Scope(UIGestureEnvironment& e) : env(e) { ++env._depth; }
    ~Scope() {
        if (--env._depth == 0) {
            // Depth is raised again during the flush, so a scope opened by a callback goes from 1
            // to 2 and back to 1 and does not start a flush inside this one.
            ++env._depth;
            env.flush();
            --env._depth;
        }
    }
    UIGestureEnvironment& env;
};

UIGestureEnvironment& UIGestureEnvironment::shared() {
    static UIGestureEnvironment environment;
    return environment;
}

namespace {
bool inProgress(UIGestureRecognizerState s) {
    return s == UIGestureRecognizerStateBegan || s == UIGestureRecognizerStateChanged;
}

// Possible belongs neither here nor to inProgress, so callers test for it separately.
bool finished(UIGestureRecognizerState s) {
    return s == UIGestureRecognizerStateEnded || s == UIGestureRecognizerStateCancelled ||
           s == UIGestureRecognizerStateFailed;
}

// Touches grouped by their views, in the order the views first appear.
using ViewTouches = std::vector<std::pair<std::shared_ptr<UIView>, UITouchSet>>;
void addTo(ViewTouches& groups, const std::shared_ptr<UITouch>& touch) {
    auto view = touch->view();
    // A touch without a view has nobody to deliver to and is left out.
    if (!view) return;
    for (auto& [v, set] : groups)
        if (v == view) {
            set.insert(touch);
            return;
        }
    groups.push_back({view, UITouchSet{touch}});
}
}  // namespace

bool UIGestureEnvironment::isActive(const UIGestureRecognizer& recognizer) const {
    return std::any_of(_active.begin(), _active.end(), [&](auto& g) { return g.get() == &recognizer; });
}

void UIGestureEnvironment::activate(UIGestureRecognizer& recognizer) {
    // The list holds a strong reference, which keeps an engaged recognizer alive until
    // resetRecognizer takes it out. Activating twice adds no second entry.
    if (!isActive(recognizer)) _active.push_back(recognizer.self<UIGestureRecognizer>());
}

// Delivery.

void UIGestureEnvironment::associate(const std::shared_ptr<UITouch>& touch) {
    std::vector<std::weak_ptr<UIGestureRecognizer>> list;
    std::shared_ptr<UIView> hold;
    // Climbs from the touched view to the root, so recognizers on an ancestor also follow a touch
    // that lands in a descendant.
    for (auto view = touch->view(); view; view = view->superview()) {
        // Iterates over a copy, because the delegate asked below may change the view's
        // recognizers.
        for (auto& g : std::vector<std::shared_ptr<UIGestureRecognizer>>(view->gestureRecognizers())) {
            // A recognizer that waits with a pending state, or has finished and is not yet reset,
            // takes no new touch; one in Began or Changed still does.
            if (!g->isEnabled() || g->_pendingState || finished(g->_state)) continue;
            if (auto delegate = g->delegate().lock(); delegate && !delegate->shouldReceiveTouch(*g, *touch)) continue;
            list.push_back(g);
            activate(*g);
        }
    }
    // The list is stored before the view rules below, so a touch that its view is refused still
    // reaches the recognizers.
    touch->setGestureRecognizers(std::move(list));

    // A view that takes one touch at a time gets no second one; while an exclusive-touch view is
    // touched no other view gets a touch, and it gets none while others are touched.
    auto view = touch->view();
    if (!view) return;
    for (auto& other : _touches) {
        // Only touches that are still down and still going to their view count as occupying it. A
        // second finger on a single-touch view is refused while the first is down, but accepted
        // once the first has ended or a gesture has taken it from the view.
        if (other == touch || !other->isDeliveredToView() || other->phase() == UITouchPhaseEnded ||
            other->phase() == UITouchPhaseCancelled)
            continue;
        auto otherView = other->view();
        bool sameView = otherView == view;
        if ((sameView && !view->isMultipleTouchEnabled()) ||
            (!sameView && (view->isExclusiveTouch() || (otherView && otherView->isExclusiveTouch())))) {
            touch->setDeliveredToView(false);
            break;
        }
    }
}

void UIGestureEnvironment::deliverTouches(const std::shared_ptr<UIEvent>& event) {
    Scope scope(*this);
    // Kept beyond this call, since held touches and cancellations may be delivered later and need
    // an event to pass along.
    _event = event;
    UITouchSet began, moved, ended, cancelled;
    for (auto& touch : event->touches()) {
        switch (touch->phase()) {
            case UITouchPhaseBegan: began.insert(touch); break;
            case UITouchPhaseMoved: moved.insert(touch); break;
            case UITouchPhaseEnded: ended.insert(touch); break;
            case UITouchPhaseCancelled: cancelled.insert(touch); break;
            case UITouchPhaseStationary: break;
        }
    }
    for (auto& touch : began) {
        if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) _touches.push_back(touch);
        // All new touches must be bound before the recognizer loop, which finds its touches
        // through these lists.
        associate(touch);
    }

    // Recognizers first.
    auto receives = [](UIGestureRecognizer& g) {
        // Asked again before each callback, because a recognizer earlier in the loop, or the
        // previous callback, may have failed, finished or disabled this one.
        return g.isEnabled() && !g._pendingState && !finished(g._state);
    };
    auto subset = [](const UITouchSet& touches, UIGestureRecognizer& g) {
        UITouchSet result;
        for (auto& touch : touches) {
            auto list = touch->gestureRecognizers();
            if (std::any_of(list.begin(), list.end(), [&](auto& r) { return r.get() == &g; })) result.insert(touch);
        }
        return result;
    };
    // Callbacks can activate or reset recognizers, so the loop runs over a copy of the active
    // list.
    for (auto& g : std::vector<std::shared_ptr<UIGestureRecognizer>>(_active)) {
        if (auto set = subset(began, *g); !set.empty() && receives(*g)) {
            // Tracking comes first, so that locations read inside touchesBegan already include the
            // new touches.
            g->trackTouches(set);
            g->touchesBegan(set, event.get());
        }
        if (auto set = subset(moved, *g); !set.empty() && receives(*g)) g->touchesMoved(set, event.get());
        if (auto set = subset(ended, *g); !set.empty()) {
            if (receives(*g)) g->touchesEnded(set, event.get());
            // Untracking follows the callback, so touchesEnded can still compute a location from
            // the lifted touch. It happens even when the recognizer was not called, or the touch
            // would stay in its list and keep it from going idle.
            g->untrackTouches(set);
        }
        if (auto set = subset(cancelled, *g); !set.empty()) {
            if (receives(*g)) g->touchesCancelled(set, event.get());
            g->untrackTouches(set);
        }
    }

    // Then the views.
    ViewTouches toBegin, toMove, toEnd, toCancel;
    for (auto& touch : began) {
        if (!touch->isDeliveredToView()) continue;
        // Checked after the recognizers have run, so one that has just failed or recognized no
        // longer delays the view.
        if (delaysBegan(*touch)) {
            _held[touch.get()].began = true;
            continue;
        }
        touch->setViewHasBegun(true);
        addTo(toBegin, touch);
    }
    // Moves made while the begin is held back are dropped, not queued; the view later begins with
    // the touch as it then is.
    for (auto& touch : moved)
        if (touch->isDeliveredToView() && touch->viewHasBegun()) addTo(toMove, touch);
    for (auto& touch : ended) {
        if (!touch->isDeliveredToView()) continue;
        auto held = _held.find(touch.get());
        // If the begin is still held, the end must wait too, or the view would get an end without
        // a begin. Otherwise the end waits only while a recognizer that delays ends is still
        // undecided.
        if ((held != _held.end() && held->second.began) || (touch->viewHasBegun() && delaysEnded(*touch))) {
            _held[touch.get()].ended = true;
            continue;
        }
        if (touch->viewHasBegun()) addTo(toEnd, touch);
    }
    for (auto& touch : cancelled) {
        // A held begin is discarded with the cancellation, so a view that never saw the touch
        // hears nothing of it.
        _held.erase(touch.get());
        if (touch->isDeliveredToView() && touch->viewHasBegun()) addTo(toCancel, touch);
    }
    for (auto& [view, set] : toBegin) view->touchesBegan(set, event.get());
    for (auto& [view, set] : toMove) view->touchesMoved(set, event.get());
    for (auto& [view, set] : toEnd) view->touchesEnded(set, event.get());
    for (auto& [view, set] : toCancel) view->touchesCancelled(set, event.get());
}

bool UIGestureEnvironment::delaysBegan(const UITouch& touch) const {
    for (auto& g : touch.gestureRecognizers())
        if (g->delaysTouchesBegan() && g->state() == UIGestureRecognizerStatePossible) return true;
    return false;
}

bool UIGestureEnvironment::delaysEnded(const UITouch& touch) const {
    for (auto& g : touch.gestureRecognizers())
        if (g->delaysTouchesEnded() && g->state() == UIGestureRecognizerStatePossible) return true;
    return false;
}

void UIGestureEnvironment::cancelTouchesInViews(UIGestureRecognizer& recognizer) {
    ViewTouches toCancel;
    // Uses the touches of the whole gesture, not just those still tracked: a recognizer that had
    // to wait may succeed after the finger has lifted, when its tracked list is already empty.
    for (auto& weak : recognizer._sequenceTouches) {
        auto touch = weak.lock();
        if (!touch || !touch->isDeliveredToView()) continue;
        // Clearing this flag stops later deliveries to the view and makes a second cancelling
        // recognizer skip the touch, so the view is cancelled at most once.
        touch->setDeliveredToView(false);
        _held.erase(touch.get());
        // Only a view that has seen the begin is told of the cancellation; for a touch still held
        // back, dropping the entry is enough.
        if (touch->viewHasBegun()) addTo(toCancel, touch);
    }
    for (auto& [view, set] : toCancel) {
        for (auto& touch : set) touch->setViewHasBegun(false);
        view->touchesCancelled(set, _event.get());
    }
}

// The state machine.

void UIGestureEnvironment::requestState(UIGestureRecognizer& g, UIGestureRecognizerState state) {
    Scope scope(*this);
    auto keep = g.self<UIGestureRecognizer>();
    activate(g);
    // While waiting, an end is remembered only behind a pending Began, so that both can be
    // replayed in order. Changed requests are dropped, and cancelling or failing gives up the
    // wait.
    if (g._pendingState) {
        switch (state) {
            case UIGestureRecognizerStateEnded:
                if (*g._pendingState == UIGestureRecognizerStateBegan) g._pendingEnd = true;
                break;
            case UIGestureRecognizerStateCancelled:
            case UIGestureRecognizerStateFailed:
                fail(g);
                break;
            default: break;
        }
        return;
    }
    UIGestureRecognizerState current = g._state;
    // Requests that do not fit the current state are ignored; a finished recognizer accepts none
    // until its reset. Ended from Possible is a one-step recognition and must pass the same checks
    // as Began, while Ended from Began or Changed commits directly.
    switch (state) {
        case UIGestureRecognizerStateBegan:
            if (current == UIGestureRecognizerStatePossible) tryRecognize(g, state, true);
            break;
        case UIGestureRecognizerStateEnded:
            if (current == UIGestureRecognizerStatePossible)
                tryRecognize(g, state, true);
            else if (inProgress(current))
                commit(g, state);
            break;
        case UIGestureRecognizerStateChanged:
            if (inProgress(current)) commit(g, state);
            break;
        case UIGestureRecognizerStateCancelled:
        case UIGestureRecognizerStateFailed:
            // A gesture that has begun can no longer fail, so a request for Failed becomes
            // Cancelled and its targets are told.
            if (inProgress(current))
                commit(g, UIGestureRecognizerStateCancelled);
            else if (current == UIGestureRecognizerStatePossible)
                fail(g);
            break;
        case UIGestureRecognizerStatePossible: break;
    }
}

bool UIGestureEnvironment::shouldBegin(UIGestureRecognizer& g) {
    if (auto delegate = g.delegate().lock(); delegate && !delegate->gestureRecognizerShouldBegin(g)) return false;
    // The views under the gesture's touches, then the recognizer's own view, may refuse it.
    std::vector<std::shared_ptr<UIView>> asked;
    auto ask = [&](const std::shared_ptr<UIView>& view) {
        // Each view is asked once even if several touches lie in it; a missing view counts as
        // consent.
        if (!view || std::find(asked.begin(), asked.end(), view) != asked.end()) return true;
        asked.push_back(view);
        return view->gestureRecognizerShouldBegin(g);
    };
    for (auto& weak : g._sequenceTouches)
        if (auto touch = weak.lock(); touch && !ask(touch->view())) return false;
    return ask(g.view());
}

// One yes from the explicit requirements, either recognizer or either delegate is enough. The
// relation has a direction: waiter waits for other, not the reverse. An expired requirement locks
// to null and matches nothing.
bool UIGestureEnvironment::mustWaitFor(UIGestureRecognizer& waiter, UIGestureRecognizer& other) {
    for (auto& weak : waiter._requiredToFail)
        if (weak.lock().get() == &other) return true;
    if (waiter.shouldRequireFailureOfGestureRecognizer(other) || other.shouldBeRequiredToFailByGestureRecognizer(waiter))
        return true;
    if (auto d = waiter.delegate().lock(); d && d->shouldRequireFailureOfGestureRecognizer(waiter, other)) return true;
    if (auto d = other.delegate().lock(); d && d->shouldBeRequiredToFailByGestureRecognizer(other, waiter)) return true;
    return false;
}

bool UIGestureEnvironment::hasBlockers(UIGestureRecognizer& g) {
    for (auto& other : _active)
        if (other.get() != &g && other->_state == UIGestureRecognizerStatePossible && mustWaitFor(g, *other)) return true;
    return false;
}

bool UIGestureEnvironment::simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) {
    // Consent from either side is enough.
    return a.shouldRecognizeSimultaneously(b) || b.shouldRecognizeSimultaneously(a);
}

// The refusal check comes before waiting, so a refused gesture never becomes pending. A retry from
// resolvePending passes false for askShouldBegin, as that question was already answered.
void UIGestureEnvironment::tryRecognize(UIGestureRecognizer& g, UIGestureRecognizerState state, bool askShouldBegin) {
    if (askShouldBegin && !shouldBegin(g)) {
        fail(g);
        return;
    }
    if (hasBlockers(g)) {
        // The state itself stays Possible during the wait, so targets hear nothing yet and others
        // may still fail this recognizer.
        g._pendingState = state;
        return;
    }
    for (auto& other : std::vector<std::shared_ptr<UIGestureRecognizer>>(_active)) {
        // Only gestures in Began or Changed can prevent a newcomer here.
        if (other.get() == &g || !inProgress(other->_state)) continue;
        if (!simultaneous(g, *other) && other->canPreventGestureRecognizer(g) && g.canBePreventedByGestureRecognizer(*other)) {
            fail(g);
            return;
        }
    }
    commit(g, state);
}

void UIGestureEnvironment::commit(UIGestureRecognizer& g, UIGestureRecognizerState state) {
    auto keep = g.self<UIGestureRecognizer>();
    // Must be worked out before the state is overwritten: only the step out of Possible makes
    // rivals fail and cancels touches in views, not a later Changed or Ended.
    bool recognizing = g._state == UIGestureRecognizerStatePossible &&
                       (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateEnded);
    g._state = state;
    if (recognizing) {
        // Every loser fails before any waiting recognizer is reconsidered.
        std::vector<std::shared_ptr<UIGestureRecognizer>> losers;
        for (auto& other : _active) {
            if (other.get() == &g || other->_state != UIGestureRecognizerStatePossible) continue;
            // A recognizer waiting for g loses because g succeeded, even if the two may run
            // together. Others lose only when simultaneity is denied and both prevention questions
            // are answered yes.
            if (mustWaitFor(*other, g) ||
                (!simultaneous(g, *other) && g.canPreventGestureRecognizer(*other) && other->canBePreventedByGestureRecognizer(g)))
                losers.push_back(other);
        }
        // Resolving is put off until all losers have failed. If B and C both lose to g and C was
        // waiting for B, resolving right after B failed could let C recognize before its own turn
        // to fail.
        for (auto& loser : losers) fail(*loser, false);
        if (!losers.empty()) resolvePending();
        if (g.cancelsTouchesInView()) cancelTouchesInViews(g);
    }
    // Actions go out after the rivals are settled and the views cancelled, so a target sees the
    // final outcome.
    if (state != UIGestureRecognizerStateFailed && state != UIGestureRecognizerStatePossible) g.sendActions();
}

void UIGestureEnvironment::fail(UIGestureRecognizer& g, bool resolve) {
    g._pendingState.reset();
    g._pendingEnd = false;
    if (g._state != UIGestureRecognizerStatePossible) return;
    g._state = UIGestureRecognizerStateFailed;
    // Without this a timer started for the attempt could still fire after the failure.
    g.cancelTimer();
    if (resolve) resolvePending();
}

void UIGestureEnvironment::resolvePending() {
    // Repeats until a pass changes nothing, since settling one recognizer can release another that
    // comes earlier in the list.
    for (bool progress = true; progress;) {
        progress = false;
        for (auto& g : std::vector<std::shared_ptr<UIGestureRecognizer>>(_active)) {
            if (!g->_pendingState || g->_state != UIGestureRecognizerStatePossible || hasBlockers(*g)) continue;
            auto state = *g->_pendingState;
            bool end = g->_pendingEnd;
            // The request is taken out before the retry, because the retry can re-enter this
            // method and would otherwise process it twice.
            g->_pendingState.reset();
            g->_pendingEnd = false;
            tryRecognize(*g, state, false);
            // Replays an end that arrived during the wait: a pending Began with a noted end sends
            // actions for Began and then for Ended. If the retry failed, the end is dropped.
            if (end && g->_state == UIGestureRecognizerStateBegan) commit(*g, UIGestureRecognizerStateEnded);
            progress = true;
        }
    }
}

void UIGestureEnvironment::recognizerWithdrawn(UIGestureRecognizer& g) {
    if (!isActive(g)) return;
    Scope scope(*this);
    auto keep = g.self<UIGestureRecognizer>();
    if (inProgress(g._state))
        commit(g, UIGestureRecognizerStateCancelled);
    else if (g._state == UIGestureRecognizerStatePossible)
        fail(g);
    // Resets at once instead of leaving it to flush, so the recognizer is out of the active list
    // and off its touches when the caller goes on to change its view or enabled flag.
    resetRecognizer(keep);
}

// After each piece of work.

void UIGestureEnvironment::resetRecognizer(const std::shared_ptr<UIGestureRecognizer>& g) {
    std::erase(_active, g);
    // Taken off touches that may still be down, a finished recognizer does not pick up the rest of
    // the same touch; it joins again with a new one.
    for (auto& touch : _touches) touch->removeGestureRecognizer(g.get());
    g->_state = UIGestureRecognizerStatePossible;
    g->_pendingState.reset();
    g->_pendingEnd = false;
    g->cancelTimer();
    g->_touches.clear();
    g->_sequenceTouches.clear();
    // Called last, so an override finds the state back at Possible and the touch lists empty.
    g->reset();
}

void UIGestureEnvironment::flush() {
    for (bool again = true; again;) {
        again = false;
        for (auto& g : std::vector<std::shared_ptr<UIGestureRecognizer>>(_active)) {
            // Engaged means that a touch which is not over still lists this recognizer, whether or
            // not it has reacted to it.
            bool engaged = std::any_of(_touches.begin(), _touches.end(), [&](auto& touch) {
                auto list = touch->gestureRecognizers();
                return touch->phase() != UITouchPhaseEnded && touch->phase() != UITouchPhaseCancelled &&
                       std::any_of(list.begin(), list.end(), [&](auto& r) { return r == g; });
            });
            // Ended, and also possible with nothing left to wait for (no touch, no timer, nothing held).
            bool idle = g->_state == UIGestureRecognizerStatePossible && !g->_pendingState && !engaged &&
                        !g->hasTimer() && g->_touches.empty();
            if (finished(g->_state) || idle) {
                resetRecognizer(g);
                again = true;
            }
        }
        // A reset removes a blocker from the active list even if it never failed, so recognizers
        // waiting for it can now proceed.
        if (again) resolvePending();

        // Held-back touches whose recognizers no longer hold them.
        ViewTouches toBegin, toEnd;
        std::vector<std::shared_ptr<UITouch>> delivered;
        for (auto& touch : _touches) {
            auto it = _held.find(touch.get());
            if (it == _held.end() || !touch->isDeliveredToView()) continue;
            Held& held = it->second;
            if (held.began && !delaysBegan(*touch)) {
                held.began = false;
                touch->setViewHasBegun(true);
                addTo(toBegin, touch);
            }
            // Tested after the begin is released, so a touch that was held for both gets its begin
            // and its end in the same pass.
            if (!held.began && held.ended && !delaysEnded(*touch)) {
                held.ended = false;
                addTo(toEnd, touch);
            }
            if (!held.began && !held.ended) delivered.push_back(touch);
        }
        // Entries go before the views are called, so a callback that re-enters finds these
        // deliveries already settled.
        for (auto& touch : delivered) _held.erase(touch.get());
        for (auto& [view, set] : toBegin) view->touchesBegan(set, _event.get());
        for (auto& [view, set] : toEnd) view->touchesEnded(set, _event.get());
        // View callbacks may have changed recognizers, so another pass looks for new work.
        if (!toBegin.empty() || !toEnd.empty()) again = true;
    }
    // Touches that are over and hold nothing back are forgotten.
    std::erase_if(_touches, [&](const std::shared_ptr<UITouch>& touch) {
        bool over = touch->phase() == UITouchPhaseEnded || touch->phase() == UITouchPhaseCancelled;
        // A touch that is over stays listed while its end is held, since the loop above finds held
        // deliveries only through this list.
        return over && _held.find(touch.get()) == _held.end();
    });
    if (_touches.empty() && _active.empty()) _event.reset();
}
