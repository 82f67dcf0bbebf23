#pragma once
// Gesture recognizers: objects attached to a view that turn its touches into gestures.
//
// State machine, as on the platform: Possible → Recognized (discrete gestures: tap, swipe) or Possible
// → Began → Changed* → Ended / Cancelled (continuous ones: pan, pinch, long press), or Possible →
// Failed. Actions run on Began, Changed, Ended (= Recognized) and Cancelled. After an end state the
// recognizer is reset to Possible once the event in progress has been delivered; until then it gets no
// more of the touches it had.
//
// Between recognizers that share touches:
// - a recognizer that must wait for another's failure (requireGestureRecognizerToFail, or either side's
//   shouldRequireFailureOf / shouldBeRequiredToFailBy) holds its recognition until the other fails; if
//   the other recognizes, it fails;
// - when one recognizes, the others that may not recognize simultaneously fail (or are refused while
//   one is in progress). Whether two may is decided in one place, shouldRecognizeSimultaneously: the
//   process-wide hook when installed and answering, else either recognizer's delegate.
//
// Targets are held weakly: an action whose target has gone is skipped. An action added without a
// target always runs. Timers (multi-tap window, press duration) run on the main run loop's clock.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIResponder.h"

#include "UIKit/Forward.h"

enum UIGestureRecognizerState : NSInteger {
    UIGestureRecognizerStatePossible,
    UIGestureRecognizerStateBegan,
    UIGestureRecognizerStateChanged,
    UIGestureRecognizerStateEnded,
    UIGestureRecognizerStateCancelled,
    UIGestureRecognizerStateFailed,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

// What a recognizer asks its delegate. Optional: the defaults are the platform's.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(UIGestureRecognizer&, UITouch&) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) {
        return false;
    }
    virtual bool shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) { return false; }
    virtual bool shouldBeRequiredToFailByGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) { return false; }
};

class UIGestureRecognizer : public NSObject {
public:
    using Ptr = std::shared_ptr<UIGestureRecognizer>;
    using Action = std::function<void(UIGestureRecognizer&)>;
    // Answers whether a and b may recognize together; nullopt leaves it to the delegates.
    using SimultaneityHook = std::function<std::optional<bool>(UIGestureRecognizer& a, UIGestureRecognizer& b)>;

    UIGestureRecognizer();
    ~UIGestureRecognizer() override;
    // target may be nil: the action then always runs.
    void initWithTarget(const std::shared_ptr<NSObject>& target, Action action, std::string selector = {});

    // Target-action pairs; the selector names the action for removal (empty: unnamed).
    void addTarget(const std::shared_ptr<NSObject>& target, Action action, std::string selector = {});
    // nil target: every action; empty selector: every action of the target.
    void removeTarget(const std::shared_ptr<NSObject>& target, const std::string& selector = {});

    UIGestureRecognizerState state() const { return _state; }
    std::shared_ptr<UIView> view() const { return _view.lock(); }
    std::weak_ptr<UIGestureRecognizerDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) { _delegate = std::move(delegate); }
    // Disabling cancels a gesture in progress and fails a possible one.
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return _cancelsTouchesInView; }
    void setCancelsTouchesInView(bool value) { _cancelsTouchesInView = value; }
    bool delaysTouchesBegan() const { return _delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool value) { _delaysTouchesBegan = value; }
    bool delaysTouchesEnded() const { return _delaysTouchesEnded; }
    void setDelaysTouchesEnded(bool value) { _delaysTouchesEnded = value; }
    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // This recognizer recognizes only after the other has failed.
    void requireGestureRecognizerToFail(const Ptr& other);

    // The centroid of the touches (for discrete gestures: where the gesture was recognized), in the
    // view's coordinates; nil = the window's.
    virtual CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    NSUInteger numberOfTouches() const { return _touches.size(); }
    CGPoint locationOfTouch(NSUInteger index, const std::shared_ptr<UIView>& view) const;

    // The one place that decides simultaneity (the hook, else the delegates); overridable.
    virtual bool shouldRecognizeSimultaneously(UIGestureRecognizer& other);
    static void setSimultaneousRecognitionHook(SimultaneityHook hook);

    // Subclass hooks, as the platform's subclass interface.
    virtual bool canPreventGestureRecognizer(UIGestureRecognizer&) { return true; }
    virtual bool canBePreventedByGestureRecognizer(UIGestureRecognizer&) { return true; }
    virtual bool shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer&) { return false; }
    virtual bool shouldBeRequiredToFailByGestureRecognizer(UIGestureRecognizer&) { return false; }

    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // Back to the start, after an end state; subclasses clear their own tracking (and call the base).
    virtual void reset();
    // The touch is no longer given to this recognizer.
    void ignoreTouch(const std::shared_ptr<UITouch>& touch, UIEvent* event);

    // Called by UIView when the recognizer is added or removed.
    void setView(const std::shared_ptr<UIView>& view);

protected:
    // Moves the state machine (subclasses only): the environment applies failure requirements,
    // exclusivity, cancellation of the view's touches and the actions.
    void setState(UIGestureRecognizerState state);
    // The touches the recognizer currently tracks, in the order they began.
    const std::vector<std::shared_ptr<UITouch>>& trackedTouches() const { return _touches; }
    // The centroid of the tracked touches in window coordinates.
    CGPoint centroidInWindow() const;
    // Converts a vector given in window coordinates into the view's (nil: unchanged).
    static CGPoint convertVectorFromWindow(CGPoint vector, const std::shared_ptr<UIView>& view);
    // One timer per recognizer on the main run loop; starting replaces the running one.
    void startTimer(NSTimeInterval seconds, std::function<void()> fired);
    void cancelTimer();
    bool hasTimer() const { return _timer != 0; }

private:
    friend class UIGestureEnvironment;
    struct Target {
        std::weak_ptr<NSObject> target;
        bool hasTarget = false;
        std::string selector;
        Action action;
    };
    void sendActions();
    void trackTouches(const UITouchSet& touches);
    void untrackTouches(const UITouchSet& touches);

    std::vector<Target> _targets;
    UIGestureRecognizerState _state = UIGestureRecognizerStatePossible;
    // A recognition held back by failure requirements: the state to enter, and whether it ends at once.
    std::optional<UIGestureRecognizerState> _pendingState;
    bool _pendingEnd = false;
    std::weak_ptr<UIView> _view;
    std::weak_ptr<UIGestureRecognizerDelegate> _delegate;
    bool _enabled = true;
    bool _cancelsTouchesInView = true;
    bool _delaysTouchesBegan = false;
    bool _delaysTouchesEnded = true;
    std::string _name;
    std::vector<std::weak_ptr<UIGestureRecognizer>> _requiredToFail;
    std::vector<std::shared_ptr<UITouch>> _touches;
    // Every touch received since the last reset, for cancelling them in their views.
    std::vector<std::weak_ptr<UITouch>> _sequenceTouches;
    NSRunLoop::TaskID _timer = 0;
    uint64_t _timerGeneration = 0;
};
