#pragma once
// Scroll views let an edge swipe (such as the navigation back swipe) run together with their panning.
//
// install() (once, from NimbravaRunLoadHooks) puts the rule into the process-wide simultaneity hook:
// a scroll view's own pan recognizer recognizes together with any screen-edge pan recognizer. For
// every other pair the rule says nothing, and the recognizers' delegates decide as usual.

#include <optional>

#include "UIKit/UIGestureRecognizer.h"

namespace UIScrollViewGesture {

void install();
// The scroll view's answer for its recognizer and another: YES exactly when the first is a pan
// recognizer (of any pan kind) and the second a screen-edge pan recognizer.
bool gestureRecognizer(UIGestureRecognizer& gestureRecognizer, UIGestureRecognizer& otherGestureRecognizer);
// The hook's answer: the rule when the first is a scroll view's own pan recognizer and the rule says
// YES; nullopt otherwise.
std::optional<bool> simultaneity(UIGestureRecognizer& a, UIGestureRecognizer& b);

}  // namespace UIScrollViewGesture
