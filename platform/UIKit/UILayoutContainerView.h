#pragma once
// The view of a container controller (navigation, tab bar): it lays its bars and the shown child's view
// out through the controller, and asks it whether the container's own gestures may begin.

#include <functional>

#include "UIKit/UIView.h"

class UILayoutContainerView : public UIView {
public:
    using Ptr = std::shared_ptr<UILayoutContainerView>;
    void setLayoutHandler(std::function<void()> handler) { _layout = std::move(handler); }
    void setGestureFilter(std::function<bool(UIGestureRecognizer&)> filter) { _filter = std::move(filter); }
    void layoutSubviews() override {
        if (_layout) _layout();
    }
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override {
        return _filter ? _filter(recognizer) : true;
    }

private:
    std::function<void()> _layout;
    std::function<bool(UIGestureRecognizer&)> _filter;
};
