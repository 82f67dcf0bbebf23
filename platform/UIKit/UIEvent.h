#pragma once
// An event: for touches, the set of fingers on the screen at one moment and which of them changed.
//
// Delivery of touch events (UIWindow::sendEvent), by the platform's rules:
// - each touch goes first to the gesture recognizers of its view and the view's ancestors (enabled, and
//   whose delegate lets them receive it), then to its view;
// - a recognizer that recognizes with cancelsTouchesInView (default on) makes the view get
//   touchesCancelled for its touches, which then no longer reach the view;
// - delaysTouchesBegan (default off) holds touchesBegan back from the view while a recognizer may still
//   recognize; the view gets it when they all fail, never when one recognizes;
// - delaysTouchesEnded (default on) holds touchesEnded back while a recognizer may still recognize.
// One event object serves a whole touch sequence, as on the platform.

#include <memory>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIResponder.h"

#include "UIKit/Forward.h"

enum UIEventType : NSInteger {
    UIEventTypeTouches,
    UIEventTypeMotion,
    UIEventTypeRemoteControl,
    UIEventTypePresses,
};

enum UIEventSubtype : NSInteger {
    UIEventSubtypeNone = 0,
    UIEventSubtypeMotionShake = 1,
};

class UIEvent : public NSObject {
public:
    using Ptr = std::shared_ptr<UIEvent>;

    UIEventType type() const { return _type; }
    void setType(UIEventType type) { _type = type; }
    UIEventSubtype subtype() const { return _subtype; }
    void setSubtype(UIEventSubtype subtype) { _subtype = subtype; }
    // Uptime seconds of the latest change.
    NSTimeInterval timestamp() const { return _timestamp; }
    void setTimestamp(NSTimeInterval timestamp) { _timestamp = timestamp; }

    // Every touch of the event (those on the screen, and those ending or cancelled in this change).
    UITouchSet allTouches() const;
    UITouchSet touchesForView(const std::shared_ptr<UIView>& view) const;
    UITouchSet touchesForWindow(const std::shared_ptr<UIWindow>& window) const;
    UITouchSet touchesForGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) const;

    // The event injection keeps the touch list.
    void addTouch(const std::shared_ptr<UITouch>& touch);
    void removeTouch(const std::shared_ptr<UITouch>& touch);
    const std::vector<std::shared_ptr<UITouch>>& touches() const { return _touches; }

private:
    UIEventType _type = UIEventTypeTouches;
    UIEventSubtype _subtype = UIEventSubtypeNone;
    NSTimeInterval _timestamp = 0;
    std::vector<std::shared_ptr<UITouch>> _touches;
};
