#pragma once
// Controls: views that turn touches into control events and send actions to targets.
//
// Targets and actions: an action is a block run for the control events it was added for, in the order
// the actions were added. A target is held weakly: an action whose target has gone is skipped (the
// block may capture the target without owning it, since it runs only while the target lives). An
// action added without a target always runs. Every action goes through sendAction, and from there
// through the process-wide send-action hook when one is installed.
//
// Touch tracking (one touch at a time, the first one down): touch-down highlights the control, asks
// beginTrackingWithTouch and sends TouchDown (and TouchDownRepeat for a second quick tap). Moves ask
// continueTrackingWithTouch and send TouchDragEnter / TouchDragExit when the touch crosses the edge,
// then TouchDragInside / TouchDragOutside. The touch counts as inside while pointInside says so or it
// is within 70 points of the bounds, as on the platform. Lift-off asks endTrackingWithTouch and sends
// TouchUpInside or TouchUpOutside; a cancelled touch asks cancelTrackingWithEvent and sends
// TouchCancel. The highlight follows the touch being inside. A disabled control tracks nothing: its
// touches go up the responder chain as a plain view's do.
//
// While an action runs the control holds a strong reference to itself, so an action that removes the
// control from its window (or drops the last outside reference) does not free it mid-call.
//
// Controls that act on a single tap (buttons, switches, segmented and page controls) keep single-tap
// recognizers of other views from taking their taps, as the platform does. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIView.h"

using UIControlEvents = NSUInteger;
enum : NSUInteger {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventPrimaryActionTriggered = 1 << 13,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventApplicationReserved = 0x0F000000,
    UIControlEventSystemReserved = 0xF0000000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

using UIControlState = NSUInteger;
enum : NSUInteger {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
    UIControlStateFocused = 1 << 3,
    UIControlStateApplication = 0x00FF0000,
    UIControlStateReserved = 0xFF000000,
};

enum UIControlContentHorizontalAlignment : NSInteger {
    UIControlContentHorizontalAlignmentCenter = 0,
    UIControlContentHorizontalAlignmentLeft = 1,
    UIControlContentHorizontalAlignmentRight = 2,
    UIControlContentHorizontalAlignmentFill = 3,
    UIControlContentHorizontalAlignmentLeading = 4,   // left: the interface is left to right
    UIControlContentHorizontalAlignmentTrailing = 5,  // right
};

enum UIControlContentVerticalAlignment : NSInteger {
    UIControlContentVerticalAlignmentCenter = 0,
    UIControlContentVerticalAlignmentTop = 1,
    UIControlContentVerticalAlignmentBottom = 2,
    UIControlContentVerticalAlignmentFill = 3,
};

class UIControl : public UIView {
public:
    using Ptr = std::shared_ptr<UIControl>;
    using ActionBlock = std::function<void(const std::shared_ptr<UIControl>& sender, UIEvent* event)>;

    // One target-action pair. The name stands for the platform's selector: it lets removeTarget and
    // actionsForTarget tell the actions of one target apart (empty names match only "any action").
    struct Action {
        std::weak_ptr<NSObject> target;
        bool hasTarget = false;  // false: added with a nil target, always runs
        std::string name;
        ActionBlock block;
        UIControlEvents events = 0;
    };

    // The process-wide send-action hook (the application installs its repeat-tap guard here once, at
    // start-up): asked by sendAction before every action of every control, with the event that caused
    // it (nil for sendActionsForControlEvents); answering false swallows that one action. The hook may
    // test the control's exact class (isMemberOfClass) and keep state on it (associated values).
    using SendActionHook = std::function<bool(UIControl& control, const Action& action, UIEvent* event)>;
    static void setSendActionHook(SendActionHook hook);
    static const SendActionHook& sendActionHook();

    void initWithFrame(CGRect frame) override;
    static Ptr controlWithFrame(CGRect frame);
    ~UIControl() override;

    // State.
    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return _selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    virtual void setHighlighted(bool highlighted);
    // Highlighted, disabled and selected bits from the flags above (focus is never set: no focus engine).
    UIControlState state() const;
    bool isTracking() const { return _tracking; }
    bool isTouchInside() const { return _touchInside; }

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return _horizontalAlignment; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment);
    // Leading and trailing resolved to left and right.
    UIControlContentHorizontalAlignment effectiveContentHorizontalAlignment() const;
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return _verticalAlignment; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment alignment);

    // Targets and actions. A nil target (the platform's nil target) runs the block whatever happens.
    void addTarget(const std::shared_ptr<NSObject>& target, ActionBlock action, UIControlEvents events,
                   const std::string& name = "");
    // Removes the target's actions for any of the events (the events are taken off each action; an
    // action left with none goes). A nil target removes every action; an empty name every action of it.
    void removeTarget(const NSObject* target, UIControlEvents events, const std::string& name = "");
    void removeTarget(const std::shared_ptr<NSObject>& target, UIControlEvents events, const std::string& name = "") {
        removeTarget(target.get(), events, name);
    }
    // The living targets, each once, in the order they were added.
    std::vector<std::shared_ptr<NSObject>> allTargets() const;
    // The events some action is added for.
    UIControlEvents allControlEvents() const;
    // The names of the target's actions for the event (nil target: the target-less actions).
    std::vector<std::string> actionsForTarget(const NSObject* target, UIControlEvents event) const;
    const std::vector<Action>& actions() const { return _actions; }

    // Runs every action added for any of the events, through sendAction.
    void sendActionsForControlEvents(UIControlEvents events);
    // Sends one action: asks the hook, then runs the block with the control as sender (its target
    // still alive). Overrides may filter or log and call the base to send.
    virtual void sendAction(const Action& action, UIEvent* event);

    // Tracking, for subclasses. Points via touch->locationInView(self).
    virtual bool beginTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual bool continueTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void cancelTrackingWithEvent(UIEvent* event);

    // The distance beyond the bounds within which a dragged touch still counts as inside.
    static constexpr CGFloat touchInsideTolerance = 70;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    // Called after enabled, selected or highlighted changed (subclasses update their looks).
    virtual void stateDidChange() {}
    // Whether single-finger single taps belong to the control rather than to tap recognizers of
    // other views (buttons, switches, segmented and page controls answer true).
    virtual bool claimsSingleTaps() const { return false; }
    // Events sent with TouchUpInside (buttons: PrimaryActionTriggered).
    virtual UIControlEvents eventsWithTouchUpInside() const { return 0; }
    // Whether the point (bounds coordinates) counts as inside for tracking.
    bool isInsideForTracking(CGPoint point, UIEvent* event) const;

private:
    void sendEvents(UIControlEvents events, UIEvent* event);
    bool isTrackedTouch(const UITouchSet& touches, std::shared_ptr<UITouch>* touch) const;

    std::vector<Action> _actions;
    std::weak_ptr<UITouch> _trackingTouch;
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    bool _tracking = false;
    bool _touchInside = false;
    bool _touchActive = false;
    UIControlContentHorizontalAlignment _horizontalAlignment = UIControlContentHorizontalAlignmentCenter;
    UIControlContentVerticalAlignment _verticalAlignment = UIControlContentVerticalAlignmentCenter;
};
