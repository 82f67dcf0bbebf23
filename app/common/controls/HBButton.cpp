/*
 * Turns a touch-up into one call of the stored block and blocks further taps for a short while by
 * disabling the button.
 */
#include "common/controls/HBButton.h"

#include "Foundation/NSDispatch.h"

void HBButton::initWithFrame(CGRect frame) {
    UIButton::initWithFrame(frame);
    addTarget(
        shared_from_this(),
        [](const UIControl::Ptr& sender, UIEvent*) {
            if (auto button = std::dynamic_pointer_cast<HBButton>(sender)) button->btnClick(button);
        },
        UIControlEventTouchUpInside | UIControlEventTouchUpOutside, "btnClick:");
}

void HBButton::btnClick(const Ptr& sender) {
    if (!_action) return;
    setEnabled(false);
    auto weak = NSWeak(this);
    // The timer is set before the block runs, so the half second counts from the tap. The weak
    // reference lets the button be released in the meantime.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        if (auto button = weak.lock()) button->setEnabled(true);
    });
    auto action = _action;  // the block may replace itself
    action(sender ? sender : self<HBButton>());
}
