/*
 * Limits how often a plain button sends its action, using two values attached to the control: an
 * interval and an ignore flag. The hook raises the flag as it lets an action through, and a
 * delayed call to resetState lowers it again. Until then the hook answers false for that button.
 */
#include "PLXUIKit/UIControl+FixMultiClick.h"

#include <mutex>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIButton.h"

namespace {

const std::string kTimeIntervalKey = "timeInterval";
const std::string kIgnoreEventKey = "isIgnoreEvent";
constexpr NSTimeInterval kDefaultInterval = 0.5;

NSTimeInterval intervalOf(UIControl& control) {
    auto* value = control.associatedValueAs<NSTimeInterval>(kTimeIntervalKey);
    return value ? *value : 0;
}

bool ignoresEvents(UIControl& control) {
    auto* value = control.associatedValueAs<bool>(kIgnoreEventKey);
    return value && *value;
}

}  // namespace

namespace LVFixMultiClick {

void load() {
    static std::once_flag once;
    std::call_once(once, [] { UIControl::setSendActionHook(mySendAction); });
}

NSTimeInterval timeInterval(const std::shared_ptr<UIControl>& control) { return control ? intervalOf(*control) : 0; }

void setTimeInterval(const std::shared_ptr<UIControl>& control, NSTimeInterval timeInterval) {
    if (control) control->setAssociatedValue(kTimeIntervalKey, timeInterval);
}

bool isIgnoreEvent(const std::shared_ptr<UIControl>& control) { return control && ignoresEvents(*control); }

void setIsIgnoreEvent(const std::shared_ptr<UIControl>& control, bool isIgnoreEvent) {
    if (control) control->setAssociatedValue(kIgnoreEventKey, isIgnoreEvent);
}

void resetState(const std::shared_ptr<UIControl>& control) { setIsIgnoreEvent(control, false); }

bool mySendAction(UIControl& control, const UIControl::Action&, UIEvent*) {
    if (control.isMemberOfClass<UIButton>()) {
        NSTimeInterval interval = intervalOf(control);
        if (interval == 0) interval = kDefaultInterval;
        control.setAssociatedValue(kTimeIntervalKey, interval);
        // A dropped action leaves before the scheduling below, so it does not prolong the wait.
        // With 0.5 s, taps at 0, 0.3 and 0.6 s give sent, dropped, sent.
        if (ignoresEvents(control)) return false;
        if (interval > 0) {
            auto self = control.self<UIControl>();
            // The block holds the control weakly; if the control is gone by then, lock gives null
            // and setIsIgnoreEvent does nothing.
            std::weak_ptr<UIControl> weak = self;
            NSPerformSelectorAfterDelay(self, "resetState", [weak] { resetState(weak.lock()); }, interval);
        }
    }
    control.setAssociatedValue(kIgnoreEventKey, true);
    return true;
}

}  // namespace LVFixMultiClick
