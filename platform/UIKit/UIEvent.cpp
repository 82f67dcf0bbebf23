/*
 * Keeps the list of one event's touches, each at most once and in the order they were added, and
 * answers filtered copies of it by view, window or gesture recognizer.
 */
#include "UIKit/UIEvent.h"

#include <algorithm>

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

UITouchSet UIEvent::allTouches() const { return UITouchSet(_touches.begin(), _touches.end()); }

// Compares the touch's own view for identity, so touches on a subview are not included.
UITouchSet UIEvent::touchesForView(const std::shared_ptr<UIView>& view) const {
    UITouchSet result;
    for (auto& touch : _touches)
        if (touch->view() == view) result.insert(touch);
    return result;
}

UITouchSet UIEvent::touchesForWindow(const std::shared_ptr<UIWindow>& window) const {
    UITouchSet result;
    for (auto& touch : _touches)
        if (touch->window() == window) result.insert(touch);
    return result;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) const {
    UITouchSet result;
    for (auto& touch : _touches) {
        auto list = touch->gestureRecognizers();
        if (std::find(list.begin(), list.end(), recognizer) != list.end()) result.insert(touch);
    }
    return result;
}

// Null and a touch already listed are ignored. An addition can invalidate iterators taken from
// touches().
void UIEvent::addTouch(const std::shared_ptr<UITouch>& touch) {
    if (touch && std::find(_touches.begin(), _touches.end(), touch) == _touches.end()) _touches.push_back(touch);
}

void UIEvent::removeTouch(const std::shared_ptr<UITouch>& touch) { std::erase(_touches, touch); }
