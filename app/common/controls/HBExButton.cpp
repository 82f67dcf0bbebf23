/*
 * Passes each touch-up straight to the stored block, with no pause between taps; without a block a
 * tap does nothing.
 */
#include "common/controls/HBExButton.h"

void HBExButton::initWithFrame(CGRect frame) {
    UIButton::initWithFrame(frame);
    addTarget(
        shared_from_this(),
        [](const UIControl::Ptr& sender, UIEvent*) {
            if (auto button = std::dynamic_pointer_cast<HBExButton>(sender)) button->btnClick(button);
        },
        UIControlEventTouchUpInside | UIControlEventTouchUpOutside, "btnClick:");
}

void HBExButton::btnClick(const Ptr&) {
    if (!_action) return;
    // The call runs on a copy, so a block that calls setAction does not destroy itself while
    // running.
    auto action = _action;
    action();
}
