/*
 * Turns scripted finger positions into touch events and hands them to the application. The finger
 * operations and the gestures go through change(), which creates or updates one UITouch per
 * finger, sends the shared event and then drops the touches that ended or were cancelled. The
 * touch map and the last points are filled and emptied together, so moves and lifts of a finger
 * that is not down are ignored. One event object lasts from the first finger down to the last one
 * up. Gestures advance the clock between those calls.
 */
#include "UIKit/UIEventInjector.h"

#include <cmath>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"

UIEventInjector::UIEventInjector(std::shared_ptr<UIWindow> window) : _window(std::move(window)) {}

UIEventInjector::~UIEventInjector() {
    // Fingers left down are cancelled, so nothing waits for them.
    std::vector<std::pair<int, CGPoint>> left;
    // Copied first, because change() erases entries of _lastPoints while it works through the
    // list.
    for (auto& [finger, point] : _lastPoints) left.push_back({finger, point});
    if (!left.empty()) change(Change::Cancel, left);
}

// With a fixed window the window is returned even when nothing was hit, so a touch can begin with
// a null view. Otherwise the windows are tried from the last to the first, and the point is
// rewritten only when one of them takes the touch.
std::shared_ptr<UIWindow> UIEventInjector::targetWindow(CGPoint& point, std::shared_ptr<UIView>& hit) const {
    if (_window) {
        hit = _window->hitTest(point, _event.get());
        return _window;
    }
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto& window = *it;
        if (window->isHidden()) continue;
        CGPoint local = window->convertPointFromWindow(point, nullptr);
        if (auto view = window->hitTest(local, _event.get())) {
            point = local;
            hit = view;
            return window;
        }
    }
    return nullptr;
}

void UIEventInjector::advance(NSTimeInterval seconds) { NSRunLoop::mainRunLoop()->advance(seconds); }

// Fingers that do not fit the kind of change are skipped: a down for a finger already down, or a
// move, lift or cancel for one that is not. All the others go out together in one event.
void UIEventInjector::change(Change kind, const std::vector<std::pair<int, CGPoint>>& fingers) {
    NSTimeInterval now = NSClock::uptime();
    if (!_event) _event = NSNew<UIEvent>();
    // Fingers that stay still must not keep the phase of the previous event; those that change get
    // their new phase below.
    for (auto& touch : _event->touches()) touch->setPhase(UITouchPhaseStationary);
    std::vector<std::shared_ptr<UITouch>> changed;
    for (auto& [finger, point] : fingers) {
        if (kind == Change::Down) {
            if (_touches.count(finger)) continue;
            std::shared_ptr<UIView> hit;
            CGPoint local = point;
            auto window = targetWindow(local, hit);
            if (!window) continue;
            auto touch = NSNew<UITouch>();
            touch->setIdentifier(finger);
            touch->setWindow(window);
            touch->setLocationInWindow(local, true);
            touch->setTimestamp(now);
            touch->setPhase(UITouchPhaseBegan);
            // Quick taps at one place count up.
            bool again = _lastTapTime >= 0 && now - _lastTapTime <= UITapGestureRecognizer::multipleTapInterval &&
                         std::hypot(point.x - _lastTapPoint.x, point.y - _lastTapPoint.y) <=
                             UITapGestureRecognizer::multipleTapDistance;
            // The distance is measured in the injector's coordinates: a tap 3 right of and 4 below
            // the last lift is 5 away. A negative _lastTapTime means that no finger was lifted
            // yet, so the count starts at 1.
            touch->setTapCount(again ? _lastTapCount + 1 : 1);
            touch->setView(hit);
            _touches[finger] = touch;
            _lastPoints[finger] = point;
            _event->addTouch(touch);
            changed.push_back(touch);
            continue;
        }
        auto it = _touches.find(finger);
        if (it == _touches.end()) continue;
        auto& touch = it->second;
        touch->setTimestamp(now);
        _lastPoints[finger] = point;
        // The touch stays with the window it began in, so without a fixed window the screen point
        // is turned into that window's coordinates, wherever the finger is now.
        CGPoint local = point;
        if (!_window)
            if (auto window = touch->window()) local = window->convertPointFromWindow(point, nullptr);
        if (kind == Change::Move) {
            touch->setLocationInWindow(local);
            touch->setPhase(UITouchPhaseMoved);
        } else {
            touch->setLocationInWindow(local);
            touch->setPhase(kind == Change::Up ? UITouchPhaseEnded : UITouchPhaseCancelled);
            if (kind == Change::Up) {
                _lastTapTime = now;
                _lastTapPoint = point;
                _lastTapCount = touch->tapCount();
            }
        }
        changed.push_back(touch);
    }
    if (changed.empty()) return;
    _event->setTimestamp(now);
    auto event = _event;  // delivery may run code that injects again
    UIApplication::sharedApplication()->sendEvent(event);
    // Finished touches are removed only after delivery, so handlers still find them in the event.
    // The map is searched by touch object, as the changed list holds no finger numbers.
    for (auto& touch : changed) {
        if (touch->phase() != UITouchPhaseEnded && touch->phase() != UITouchPhaseCancelled) continue;
        event->removeTouch(touch);
        for (auto it = _touches.begin(); it != _touches.end();) {
            if (it->second == touch) {
                _lastPoints.erase(it->first);
                it = _touches.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The next finger down then starts a new sequence with a new event.
    if (_touches.empty()) _event.reset();
}

void UIEventInjector::touchDown(CGPoint point, int finger) { change(Change::Down, {{finger, point}}); }
void UIEventInjector::touchMove(CGPoint point, int finger) { change(Change::Move, {{finger, point}}); }

void UIEventInjector::touchUp(int finger) {
    auto it = _lastPoints.find(finger);
    if (it != _lastPoints.end()) change(Change::Up, {{finger, it->second}});
}

void UIEventInjector::touchCancel(int finger) {
    auto it = _lastPoints.find(finger);
    if (it != _lastPoints.end()) change(Change::Cancel, {{finger, it->second}});
}

void UIEventInjector::touchesDown(const std::vector<std::pair<int, CGPoint>>& fingers) { change(Change::Down, fingers); }
void UIEventInjector::touchesMove(const std::vector<std::pair<int, CGPoint>>& fingers) { change(Change::Move, fingers); }

// Fingers that are not down are left out; if none remains, no event is sent.
void UIEventInjector::touchesUp(const std::vector<int>& fingers) {
    std::vector<std::pair<int, CGPoint>> list;
    for (int finger : fingers)
        if (auto it = _lastPoints.find(finger); it != _lastPoints.end()) list.push_back({finger, it->second});
    change(Change::Up, list);
}

// Gestures.

void UIEventInjector::tap(CGPoint point, NSUInteger count) {
    // For two taps the finger goes down at 0, up at 0.05, down at 0.15 and up at 0.20 seconds. A
    // count of 0 only runs the loop until idle.
    for (NSUInteger i = 0; i < count; ++i) {
        if (i > 0) advance(0.1);
        touchDown(point);
        advance(0.05);
        touchUp();
    }
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

void UIEventInjector::tap(const std::shared_ptr<UIView>& view, NSUInteger count) {
    if (!view) return;
    CGRect b = view->bounds();
    // The middle of the bounds takes a shifted bounds origin into account. The touch is still
    // hit-tested at this point, so a view lying in front receives it.
    CGPoint center = view->convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, nullptr);
    // In the injector's space: the screen's when it serves every window.
    if (!_window)
        if (auto window = view->window()) center = window->convertPointToWindow(center, nullptr);
    tap(center, count);
}

void UIEventInjector::longPress(CGPoint point, NSTimeInterval duration) {
    touchDown(point);
    advance(duration);
    touchUp();
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

void UIEventInjector::pan(CGPoint from, CGPoint to, NSUInteger steps, NSTimeInterval duration) {
    // Zero steps would divide by zero below.
    if (steps < 1) steps = 1;
    touchDown(from);
    for (NSUInteger i = 1; i <= steps; ++i) {
        advance(duration / double(steps));
        // From x 0 to 100 in 10 steps over 0.3 seconds, each move adds 10 points after 0.03
        // seconds, and the last one, with f = 1, reaches the end point.
        double f = double(i) / double(steps);
        touchMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    touchUp();
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

void UIEventInjector::swipe(CGPoint from, UISwipeGestureRecognizerDirection direction, CGFloat distance,
                            NSTimeInterval duration) {
    // Directions are bits: two of them give a diagonal, and opposite ones cancel out. The default
    // 150 points in 0.15 seconds make five moves of 30 points.
    CGPoint to = from;
    if (direction & UISwipeGestureRecognizerDirectionRight) to.x += distance;
    if (direction & UISwipeGestureRecognizerDirectionLeft) to.x -= distance;
    if (direction & UISwipeGestureRecognizerDirectionDown) to.y += distance;
    if (direction & UISwipeGestureRecognizerDirectionUp) to.y -= distance;
    pan(from, to, 5, duration);
}

void UIEventInjector::pinch(CGPoint center, CGFloat scale, NSUInteger steps, NSTimeInterval duration,
                            CGFloat startDistance) {
    if (steps < 1) steps = 1;
    auto fingers = [&](CGFloat d) {
        return std::vector<std::pair<int, CGPoint>>{{0, {center.x - d / 2, center.y}}, {1, {center.x + d / 2, center.y}}};
    };
    touchesDown(fingers(startDistance));
    for (NSUInteger i = 1; i <= steps; ++i) {
        advance(duration / double(steps));
        double f = double(i) / double(steps);
        // The distance grows linearly: from 100 with scale 2 it is 150 halfway and 200 at the end.
        touchesMove(fingers(startDistance * (1 + (scale - 1) * f)));
    }
    touchesUp({0, 1});
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

void UIEventInjector::rotate(CGPoint center, CGFloat angle, NSUInteger steps, NSTimeInterval duration, CGFloat radius) {
    if (steps < 1) steps = 1;
    auto fingers = [&](CGFloat a) {
        // The fingers stay opposite each other. As y grows downwards, a quarter turn with radius
        // 50 takes finger 1 from 50 right of the centre to 50 below it, which is clockwise.
        CGFloat dx = radius * std::cos(a), dy = radius * std::sin(a);
        return std::vector<std::pair<int, CGPoint>>{{0, {center.x - dx, center.y - dy}}, {1, {center.x + dx, center.y + dy}}};
    };
    touchesDown(fingers(0));
    for (NSUInteger i = 1; i <= steps; ++i) {
        advance(duration / double(steps));
        touchesMove(fingers(angle * double(i) / double(steps)));
    }
    touchesUp({0, 1});
    NSRunLoop::mainRunLoop()->runUntilIdle();
}
