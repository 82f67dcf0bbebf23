#pragma once
// The responder chain: objects that take touches and the keyboard's focus.
//
// A responder passes what it does not handle to its next responder: a view to its view controller (when
// it is a controller's view) else its superview, a window to the application. The touch methods forward
// to the next responder by default, as on the platform, so a subclass that handles some touches and
// calls the base for the rest keeps the chain working.
//
// First responder: one for the process (the platform kept one per window, and only the key window's
// counted). becomeFirstResponder asks the current one to resign first; a view must be in a window to
// become first responder. Main thread only.

#include <memory>
#include <set>

#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

// Touches in the order they began (deterministic, unlike addresses).
struct UITouchOrder {
    bool operator()(const std::shared_ptr<UITouch>& a, const std::shared_ptr<UITouch>& b) const;
};
using UITouchSet = std::set<std::shared_ptr<UITouch>, UITouchOrder>;

class UIResponder : public NSObject {
public:
    using Ptr = std::shared_ptr<UIResponder>;

    ~UIResponder() override;

    // Next in the chain; nil at its end (the application).
    virtual Ptr nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Overrides call the base, which does the switch; false when refused (and nothing changes).
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    // Resigns without asking canResignFirstResponder again: the caller has asked already (focus moving on) or
    // forces the resign (UIView::endEditing(true)). The base runs resignFirstResponder; a text input ends its
    // editing here, so its delegate is asked once a resign.
    virtual bool resignFirstResponderWithoutAsking() { return resignFirstResponder(); }
    bool isFirstResponder() const;
    // The process's first responder; nil when none.
    static Ptr currentFirstResponder();

    // Touches: the set holds the touches that changed in this phase; event may be nil.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

    // The views the keyboard area shows while this responder is first; stored only here, text inputs
    // show them.
    std::shared_ptr<UIView> inputView() const { return _inputView; }
    void setInputView(std::shared_ptr<UIView> view) { _inputView = std::move(view); }
    std::shared_ptr<UIView> inputAccessoryView() const { return _inputAccessoryView; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { _inputAccessoryView = std::move(view); }
    // Asks the responder to show its input views again (a text input re-reads them).
    virtual void reloadInputViews() {}

protected:
    // Whether the responder may become first responder now, beyond canBecomeFirstResponder (views: in a window).
    virtual bool canBecomeFirstResponderNow() const { return true; }

private:
    std::shared_ptr<UIView> _inputView;
    std::shared_ptr<UIView> _inputAccessoryView;
};

// The first touch of a set, as the platform's anyObject; nil for an empty set.
inline std::shared_ptr<UITouch> UITouchSetAnyObject(const UITouchSet& touches) {
    return touches.empty() ? nullptr : *touches.begin();
}
