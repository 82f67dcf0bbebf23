#pragma once
// Input for tests and the desktop host, sent the way real input goes: a touch-down is hit-tested in the
// window (UIWindow::hitTest), and every change becomes a touch event sent through
// UIApplication::sendEvent, so recognizers and views see what they would see on the phone. Timestamps
// come from the uptime clock.
//
// The low-level operations (touchDown / touchMove / touchUp, one finger or several at once) change the
// touches at the current time. The gestures (tap, longPress, pan, swipe, pinch, rotate) move the manual
// clock between their steps by advancing the main run loop, so timers fire as they would, and run the
// loop until idle at the end; they are meant for the manual clock.
//
// Points are in the window's coordinates for an injector made for one window. Without one they are
// screen coordinates and a touch-down goes, as on the phone, to the frontmost visible window (by
// level, the later made first among equals) whose hit test answers a view.
// Main thread only.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UISwipeGestureRecognizer.h"

#include "UIKit/Forward.h"

class UIEventInjector {
public:
    // Into the given window; nil: the frontmost window that takes the touch, at each touch-down.
    explicit UIEventInjector(std::shared_ptr<UIWindow> window = nullptr);
    ~UIEventInjector();

    void touchDown(CGPoint point, int finger = 0);
    void touchMove(CGPoint point, int finger = 0);
    void touchUp(int finger = 0);  // at the finger's last location
    void touchCancel(int finger = 0);
    // Several fingers changing in one event.
    void touchesDown(const std::vector<std::pair<int, CGPoint>>& fingers);
    void touchesMove(const std::vector<std::pair<int, CGPoint>>& fingers);
    void touchesUp(const std::vector<int>& fingers);
    // Fingers currently down.
    size_t activeTouchCount() const { return _touches.size(); }

    // Taps count quick taps at one place as the platform does (tapCount).
    void tap(CGPoint point, NSUInteger count = 1);
    // At the centre of the view.
    void tap(const std::shared_ptr<UIView>& view, NSUInteger count = 1);
    void longPress(CGPoint point, NSTimeInterval duration = 1.0);
    void pan(CGPoint from, CGPoint to, NSUInteger steps = 10, NSTimeInterval duration = 0.3);
    void swipe(CGPoint from, UISwipeGestureRecognizerDirection direction, CGFloat distance = 150,
               NSTimeInterval duration = 0.15);
    // Two fingers on a horizontal line through the centre, startDistance apart, to scale × that.
    void pinch(CGPoint center, CGFloat scale, NSUInteger steps = 10, NSTimeInterval duration = 0.3,
               CGFloat startDistance = 100);
    // Two fingers radius from the centre, turned by the angle (radians, clockwise on screen positive).
    void rotate(CGPoint center, CGFloat angle, NSUInteger steps = 10, NSTimeInterval duration = 0.3,
                CGFloat radius = 50);

    // Advances the main run loop's manual clock.
    static void advance(NSTimeInterval seconds);

private:
    enum class Change { Down, Move, Up, Cancel };
    void change(Change kind, const std::vector<std::pair<int, CGPoint>>& fingers);
    // The window for a touch-down at the point, the point turned into its coordinates, and the view hit.
    std::shared_ptr<UIWindow> targetWindow(CGPoint& point, std::shared_ptr<UIView>& hit) const;

    std::shared_ptr<UIWindow> _window;
    std::shared_ptr<UIEvent> _event;
    std::map<int, std::shared_ptr<UITouch>> _touches;
    std::map<int, CGPoint> _lastPoints;  // in the injector's coordinates
    // For tap counts.
    NSTimeInterval _lastTapTime = -1;
    CGPoint _lastTapPoint{};
    NSUInteger _lastTapCount = 0;
};
