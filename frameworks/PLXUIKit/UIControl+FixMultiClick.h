#pragma once
// The repeat-tap guard of plain buttons: a control of exactly the button class (not a subclass, not
// another control) sends at most one action per interval (0.5 s unless set).
//
// Every action of every control passes through mySendAction once load() has installed it as the
// process-wide send-action hook. For a plain button it reads the interval (0 becomes 0.5 and is
// stored back), drops the action while isIgnoreEvent is YES, and otherwise schedules resetState
// after the interval (a negative interval schedules none). Every control it lets through gets
// isIgnoreEvent YES before its action runs, so a handler may clear the flag to let the next action
// of the same gesture through (the press-and-hold pads do). Main thread only; the reset runs on the
// main run loop.

#include <memory>

#include "Foundation/NSDate.h"
#include "UIKit/UIControl.h"

namespace LVFixMultiClick {

// Installs the guard for the whole process, once (later calls do nothing). The application calls it
// at start-up, before any screen exists.
void load();

// Seconds; 0 until set (a plain button holds 0.5 after its first action).
NSTimeInterval timeInterval(const std::shared_ptr<UIControl>& control);
void setTimeInterval(const std::shared_ptr<UIControl>& control, NSTimeInterval timeInterval);
bool isIgnoreEvent(const std::shared_ptr<UIControl>& control);
void setIsIgnoreEvent(const std::shared_ptr<UIControl>& control, bool isIgnoreEvent);
// Clears isIgnoreEvent.
void resetState(const std::shared_ptr<UIControl>& control);

// The guard itself (the send-action hook): whether the action goes on to the control's own dispatch.
bool mySendAction(UIControl& control, const UIControl::Action& action, UIEvent* event);

}  // namespace LVFixMultiClick
