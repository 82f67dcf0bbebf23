#pragma once
// The view of a container controller (navigation, tab bar): it lays its bars and the shown child's view
// out through the controller, asks it whether the container's own gestures may begin, and tells it of a
// touch coming down inside it before the touch finds its view.

#include <functional>

#include "UIKit/UIView.h"

class UILayoutContainerView : public UIView {
public:
    using Ptr = std::shared_ptr<UILayoutContainerView>;
    void setLayoutHandler(std::function<void()> handler) { _layout = std::move(handler); }
    void setGestureFilter(std::function<bool(UIGestureRecognizer&)> filter) { _filter = std::move(filter); }
    void setTouchHandler(std::function<void()> handler) { _touch = std::move(handler); }
    void layoutSubviews() override {
        if (_layout) _layout();
    }
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override {
        return _filter ? _filter(recognizer) : true;
    }
    // Only a touch's own hit test (one with an event) is told; a bare probe changes nothing.
    UIView::Ptr hitTest(CGPoint point, UIEvent* event) override {
        if (event && _touch && pointInside(point, event)) _touch();
        return UIView::hitTest(point, event);
    }

private:
    std::function<void()> _layout;
    std::function<bool(UIGestureRecognizer&)> _filter;
    std::function<void()> _touch;
};
