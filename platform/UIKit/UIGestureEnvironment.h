#pragma once
// The engine between touches, gesture recognizers and views; used by UIWindow::sendEvent and by the
// recognizers' state changes. Not for application code. See UIEvent.h and UIGestureRecognizer.h for
// the rules it applies. Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "UIKit/UIGestureRecognizer.h"

#include "UIKit/Forward.h"

class UIGestureEnvironment {
public:
    static UIGestureEnvironment& shared();

    // One change of the event's touches (those not Stationary), delivered to recognizers, then views.
    void deliverTouches(const std::shared_ptr<UIEvent>& event);
    // A recognizer asks for a new state.
    void requestState(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    // A recognizer leaves its view or is disabled: a gesture in progress is cancelled, a possible one fails.
    void recognizerWithdrawn(UIGestureRecognizer& recognizer);
    bool isActive(const UIGestureRecognizer& recognizer) const;

private:
    struct Scope;
    struct Held {
        bool began = false;
        bool ended = false;
    };
    void associate(const std::shared_ptr<UITouch>& touch);
    void tryRecognize(UIGestureRecognizer& recognizer, UIGestureRecognizerState state, bool askShouldBegin);
    void commit(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    void fail(UIGestureRecognizer& recognizer, bool resolve = true);
    void resolvePending();
    bool mustWaitFor(UIGestureRecognizer& waiter, UIGestureRecognizer& other);
    bool hasBlockers(UIGestureRecognizer& recognizer);
    bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b);
    bool shouldBegin(UIGestureRecognizer& recognizer);
    void cancelTouchesInViews(UIGestureRecognizer& recognizer);
    bool delaysBegan(const UITouch& touch) const;
    bool delaysEnded(const UITouch& touch) const;
    void flush();
    void resetRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void activate(UIGestureRecognizer& recognizer);

    std::vector<std::shared_ptr<UIGestureRecognizer>> _active;  // engaged since their last reset
    std::vector<std::shared_ptr<UITouch>> _touches;              // live, or with deliveries held back
    std::map<const UITouch*, Held> _held;
    std::shared_ptr<UIEvent> _event;
    int _depth = 0;
};
