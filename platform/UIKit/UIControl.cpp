/*
 * Turns touches on a view into control events and runs the actions registered for them. The
 * touches methods follow one touch at a time from began to ended or cancelled, keep the highlight
 * and inside flags current, call the tracking methods and pass event masks to sendEvents. That
 * picks the matching entries of _actions and gives each to sendAction, where a hook shared by all
 * controls may stop it. Setters report a changed state through stateDidChange.
 */
#include "UIKit/UIControl.h"

#include <algorithm>

#include "UIKit/UIEvent.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"

namespace {
// A static inside a function is built on first use, so a hook can be installed even while other
// globals are being initialised. Assigning an empty function removes the hook.
UIControl::SendActionHook& installedSendActionHook() {
    static UIControl::SendActionHook hook;
    return hook;
}
}  // namespace

void UIControl::setSendActionHook(SendActionHook hook) { installedSendActionHook() = std::move(hook); }
const UIControl::SendActionHook& UIControl::sendActionHook() { return installedSendActionHook(); }

void UIControl::initWithFrame(CGRect frame) { UIView::initWithFrame(frame); }

UIControl::Ptr UIControl::controlWithFrame(CGRect frame) {
    auto control = NSAlloc<UIControl>();
    control->initWithFrame(frame);
    return control;
}

UIControl::~UIControl() = default;

// State.

void UIControl::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Cleared directly and not through setHighlighted, so that both changes are reported by a
    // single stateDidChange.
    if (!enabled && _highlighted) _highlighted = false;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (_selected == selected) return;
    _selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted) return;
    _highlighted = highlighted;
    stateDidChange();
}

// The flags combine: a control both disabled and selected answers both bits.
UIControlState UIControl::state() const {
    UIControlState s = UIControlStateNormal;
    if (_highlighted) s |= UIControlStateHighlighted;
    if (!_enabled) s |= UIControlStateDisabled;
    if (_selected) s |= UIControlStateSelected;
    return s;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) {
    if (_horizontalAlignment == alignment) return;
    _horizontalAlignment = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

UIControlContentHorizontalAlignment UIControl::effectiveContentHorizontalAlignment() const {
    switch (_horizontalAlignment) {
        case UIControlContentHorizontalAlignmentLeading: return UIControlContentHorizontalAlignmentLeft;
        case UIControlContentHorizontalAlignmentTrailing: return UIControlContentHorizontalAlignmentRight;
        default: return _horizontalAlignment;
    }
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment alignment) {
    if (_verticalAlignment == alignment) return;
    _verticalAlignment = alignment;
    setNeedsLayout();
    setNeedsDisplay();
}

// Targets and actions.

void UIControl::addTarget(const std::shared_ptr<NSObject>& target, ActionBlock action, UIControlEvents events,
                          const std::string& name) {
    if (!action || events == 0) return;
    // The platform keeps one entry per target and selector: adding again widens its events.
    if (!name.empty())
        for (auto& a : _actions)
            if (a.hasTarget == bool(target) && a.target.lock() == target && a.name == name) {
                // Adding "tap" for touch down and later for touch up inside leaves one entry with
                // both events and the later block. Unnamed actions skip this search, so adding one
                // twice makes it run twice.
                a.events |= events;
                a.block = std::move(action);
                return;
            }
    Action a;
    // The target is held weakly, so the control doesn't keep it alive. hasTarget records that
    // there was one, because an absent target and a dead one both lock to nullptr.
    a.target = target;
    a.hasTarget = bool(target);
    a.name = name;
    a.block = std::move(action);
    a.events = events;
    _actions.push_back(std::move(a));
}

// A nullptr target or an empty name matches any entry. A match loses only the given events and is
// erased once none are left: taking touch down from an entry for touch down and touch up inside
// keeps the latter. Entries whose target has died are erased whatever the arguments.
void UIControl::removeTarget(const NSObject* target, UIControlEvents events, const std::string& name) {
    for (auto it = _actions.begin(); it != _actions.end();) {
        auto living = it->target.lock();
        bool gone = it->hasTarget && !living;
        bool matches = !target || living.get() == target || gone;
        if (matches && !name.empty() && it->name != name) matches = gone;
        if (matches) it->events &= ~events;
        if (it->events == 0 || gone)
            it = _actions.erase(it);
        else
            ++it;
    }
}

std::vector<std::shared_ptr<NSObject>> UIControl::allTargets() const {
    std::vector<std::shared_ptr<NSObject>> targets;
    for (auto& a : _actions)
        if (auto t = a.target.lock(); t && std::find(targets.begin(), targets.end(), t) == targets.end())
            targets.push_back(t);
    // In the order added, each living target once; actions without a target contribute nothing.
    return targets;
}

UIControlEvents UIControl::allControlEvents() const {
    // Entries with a dead target are left out because sendAction would not run them.
    UIControlEvents events = 0;
    for (auto& a : _actions)
        if (!a.hasTarget || !a.target.expired()) events |= a.events;
    return events;
}

std::vector<std::string> UIControl::actionsForTarget(const NSObject* target, UIControlEvents event) const {
    std::vector<std::string> names;
    for (auto& a : _actions) {
        if (!(a.events & event)) continue;
        // Here nullptr asks for the actions added without a target, whereas in removeTarget it
        // matches any.
        if (target ? a.target.lock().get() == target : !a.hasTarget) names.push_back(a.name);
    }
    return names;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) { sendEvents(events, nullptr); }

void UIControl::sendEvents(UIControlEvents events, UIEvent* event) {
    if (events == 0 || _actions.empty()) return;
    // An action may drop the last outside reference to the control; this one keeps it alive until
    // the loop ends.
    auto keep = self<UIControl>();
    // A snapshot: actions may add or remove actions (or the control) while they run.
    std::vector<Action> due;
    // One shared bit is enough, and an entry runs once per call however many bits match. Since
    // these are copies, an action removed by an earlier one in the same round still gets its turn.
    for (auto& a : _actions)
        if (a.events & events) due.push_back(a);
    for (auto& a : due) sendAction(a, event);
}

void UIControl::sendAction(const Action& action, UIEvent* event) {
    if (!action.block) return;
    auto keep = self<UIControl>();
    // The locked pointer keeps the target alive until the block returns. An entry whose target has
    // died is passed over before the hook hears of it.
    std::shared_ptr<NSObject> target = action.target.lock();
    if (action.hasTarget && !target) return;
    if (const auto& hook = installedSendActionHook(); hook && !hook(*this, action, event)) return;
    action.block(keep, event);
}

// Tracking.

bool UIControl::beginTrackingWithTouch(UITouch&, UIEvent*) { return true; }
bool UIControl::continueTrackingWithTouch(UITouch&, UIEvent*) { return true; }
void UIControl::endTrackingWithTouch(UITouch*, UIEvent*) {}
void UIControl::cancelTrackingWithEvent(UIEvent*) {}

// The point is in the control's own coordinates. pointInside is asked first so that a custom hit
// area counts even beyond the bounds; the negative inset then widens the bounds on each side, so a
// finger that slips slightly off stays inside.
bool UIControl::isInsideForTracking(CGPoint point, UIEvent* event) const {
    if (pointInside(point, event)) return true;
    return CGRectContainsPoint(CGRectInset(bounds(), -touchInsideTolerance, -touchInsideTolerance), point);
}

bool UIControl::isTrackedTouch(const UITouchSet& touches, std::shared_ptr<UITouch>* touch) const {
    auto tracked = _trackingTouch.lock();
    if (!_touchActive || !tracked || !touches.count(tracked)) return false;
    *touch = tracked;
    return true;
}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (!_enabled) return UIView::touchesBegan(touches, event);
    if (_touchActive) {
        // One touch at a time, unless the tracked one ended without telling (the control left its window).
        auto tracked = _trackingTouch.lock();
        bool over = !tracked || tracked->phase() == UITouchPhaseEnded || tracked->phase() == UITouchPhaseCancelled;
        if (!over) return;
        // The stale touch is dropped without a cancel event, and the new touch is then taken as
        // usual.
        _touchActive = _tracking = _touchInside = false;
        setHighlighted(false);
    }
    auto touch = UITouchSetAnyObject(touches);
    if (!touch) return;
    auto keep = self<UIControl>();
    // The fields are set before anything is called, so beginTrackingWithTouch and the actions
    // already find the touch active and inside.
    _trackingTouch = touch;
    _touchActive = true;
    _touchInside = true;
    setHighlighted(true);
    _tracking = beginTrackingWithTouch(*touch, event);
    UIControlEvents events = UIControlEventTouchDown;
    // A second tap sends both events in one mask, so an action registered for both runs once.
    if (touch->tapCount() > 1) events |= UIControlEventTouchDownRepeat;
    sendEvents(events, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    std::shared_ptr<UITouch> touch;
    if (!isTrackedTouch(touches, &touch)) {
        if (!_enabled) UIView::touchesMoved(touches, event);
        return;
    }
    auto keep = self<UIControl>();
    // Saved before the update, because enter and exit are the differences between the two. Sliding
    // out sends exit and then drag outside; the next move out there sends drag outside alone.
    bool wasInside = _touchInside;
    _touchInside = isInsideForTracking(touch->locationInView(keep), event);
    setHighlighted(_touchInside);
    if (_tracking) _tracking = continueTrackingWithTouch(*touch, event);
    UIControlEvents events = 0;
    if (_touchInside && !wasInside) events |= UIControlEventTouchDragEnter;
    if (!_touchInside && wasInside) events |= UIControlEventTouchDragExit;
    events |= _touchInside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Enter and exit come before the drag itself.
    sendEvents(events & (UIControlEventTouchDragEnter | UIControlEventTouchDragExit), event);
    sendEvents(events & (UIControlEventTouchDragInside | UIControlEventTouchDragOutside), event);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    std::shared_ptr<UITouch> touch;
    if (!isTrackedTouch(touches, &touch)) {
        if (!_enabled) UIView::touchesEnded(touches, event);
        return;
    }
    auto keep = self<UIControl>();
    _touchInside = isInsideForTracking(touch->locationInView(keep), event);
    // Kept in a local because the fields are reset before the actions run, which lets them find
    // the control idle and no longer highlighted.
    bool inside = _touchInside;
    setHighlighted(false);
    if (_tracking) endTrackingWithTouch(touch.get(), event);
    _tracking = false;
    _touchActive = false;
    _trackingTouch.reset();
    _touchInside = false;
    sendEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
    // A second round after touch up inside, so an action registered for events in both rounds runs
    // twice. A mask of 0 sends nothing.
    if (inside) sendEvents(eventsWithTouchUpInside(), event);
}

void UIControl::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    std::shared_ptr<UITouch> touch;
    if (!isTrackedTouch(touches, &touch)) {
        if (!_enabled) UIView::touchesCancelled(touches, event);
        return;
    }
    auto keep = self<UIControl>();
    // No inside test and no touch up event: a cancelled touch must not count as a press.
    setHighlighted(false);
    if (_tracking) cancelTrackingWithEvent(event);
    _tracking = false;
    _touchActive = false;
    _trackingTouch.reset();
    _touchInside = false;
    sendEvents(UIControlEventTouchCancel, event);
}

// When the control claims single taps, a one-finger single tap recognizer on another view is
// refused, so it can't take the tap from the control. Recognizers on the control itself, and those
// needing more taps or fingers, get the view's usual answer.
bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    if (claimsSingleTaps() && recognizer.view().get() != this)
        if (auto* tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer))
            if (tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1) return false;
    return UIView::gestureRecognizerShouldBegin(recognizer);
}
