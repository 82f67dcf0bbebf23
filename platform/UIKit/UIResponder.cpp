/*
 * Keeps the process's first responder in one weak pointer and passes touches up the responder
 * chain. becomeFirstResponder moves the focus after the current holder has agreed to give it up,
 * and resignFirstResponder clears it. Since the pointer is weak, a destroyed responder reads as
 * none.
 */
#include "UIKit/UIResponder.h"

namespace {
std::weak_ptr<UIResponder>& firstResponder() {
    static std::weak_ptr<UIResponder> responder;
    return responder;
}
}  // namespace

UIResponder::~UIResponder() = default;

UIResponder::Ptr UIResponder::currentFirstResponder() { return firstResponder().lock(); }

bool UIResponder::isFirstResponder() const { return firstResponder().lock().get() == this; }

bool UIResponder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // Checked before the current responder is asked, so a refusal here leaves the focus where it
    // was.
    if (!canBecomeFirstResponder() || !canBecomeFirstResponderNow()) return false;
    if (auto current = firstResponder().lock()) {
        if (!current->canResignFirstResponder() || !current->resignFirstResponderWithoutAsking()) return false;
        // Resigning may run an override that has already changed the focus, so only the old holder
        // is cleared.
        if (firstResponder().lock() == current) firstResponder().reset();
    }
    firstResponder() = std::static_pointer_cast<UIResponder>(shared_from_this());
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (isFirstResponder()) firstResponder().reset();
    // Also true for a responder that was not first; canResignFirstResponder is not consulted here.
    return true;
}

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}
