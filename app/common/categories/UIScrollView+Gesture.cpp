/*
 * Decides whether a scroll view's panning may run together with a screen-edge pan, and registers
 * that decision as a hook once.
 */
#include "common/categories/UIScrollView+Gesture.h"

#include <mutex>

#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UIScrollView.h"

namespace UIScrollViewGesture {

bool gestureRecognizer(UIGestureRecognizer& gestureRecognizer, UIGestureRecognizer& otherGestureRecognizer) {
    // The order matters: a plain pan followed by an edge pan gives true, the reverse gives false.
    return gestureRecognizer.isKindOfClass<UIPanGestureRecognizer>() &&
           otherGestureRecognizer.isKindOfClass<UIScreenEdgePanGestureRecognizer>();
}

std::optional<bool> simultaneity(UIGestureRecognizer& a, UIGestureRecognizer& b) {
    auto scrollView = std::dynamic_pointer_cast<UIScrollView>(a.view());
    // Compares identity, not type, so another pan recognizer attached to the same scroll view is
    // left to its delegate.
    if (!scrollView || scrollView->panGestureRecognizer().get() != &a) return std::nullopt;
    if (gestureRecognizer(a, b)) return true;
    return std::nullopt;
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] { UIGestureRecognizer::setSimultaneousRecognitionHook(simultaneity); });
}

}  // namespace UIScrollViewGesture
