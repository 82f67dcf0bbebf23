/*
 * Keeps a touch's current and previous position in window coordinates and converts them only when
 * a view asks. Creation numbers give touches a stable order, and recognizers are held weakly, so a
 * touch never keeps one alive.
 */
#include "UIKit/UITouch.h"

#include <algorithm>

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

namespace {
uint64_t nextSequence = 0;
}

bool UITouchOrder::operator()(const std::shared_ptr<UITouch>& a, const std::shared_ptr<UITouch>& b) const {
    // Null has no number, so a pair containing one falls back to comparing addresses.
    if (!a || !b) return a.get() < b.get();
    return a->sequence() < b->sequence();
}

UITouch::UITouch() : _sequence(++nextSequence) {}

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> result;
    for (auto& weak : _gestureRecognizers)
        if (auto g = weak.lock()) result.push_back(g);
    return result;
}

void UITouch::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    for (auto& weak : _gestureRecognizers)
        if (weak.lock() == recognizer) return;
    _gestureRecognizers.push_back(recognizer);
}

void UITouch::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
    std::erase_if(_gestureRecognizers, [&](const std::weak_ptr<UIGestureRecognizer>& weak) {
        auto g = weak.lock();
        // Expired entries are dropped on the same pass.
        return !g || g.get() == recognizer;
    });
}

void UITouch::setLocationInWindow(CGPoint location, bool resetPrevious) {
    // Moving from (10, 10) to (14, 10) leaves (10, 10) as previous; with resetPrevious both become
    // (14, 10), so no movement shows.
    _previousLocation = resetPrevious ? location : _location;
    _location = location;
}

CGPoint UITouch::convert(CGPoint inWindow, const std::shared_ptr<UIView>& view) const {
    if (!view) return inWindow;
    auto window = _window.lock();
    if (!window) return view->convertPointFromView(inWindow, nullptr);
    return view->convertPointFromView(inWindow, window);
}

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const { return convert(_location, view); }

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
    return convert(_previousLocation, view);
}
