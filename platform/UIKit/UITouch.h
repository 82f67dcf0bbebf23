#pragma once
// One finger on the screen, from touch-down to lift-off (or cancellation). The view is the one hit
// tested at touch-down and stays the same for the touch's life. Locations are kept in window
// coordinates and converted on request. Made by the event injection (UIEventInjector).

#include <memory>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

enum UITouchPhase : NSInteger {
    UITouchPhaseBegan,
    UITouchPhaseMoved,
    UITouchPhaseStationary,
    UITouchPhaseEnded,
    UITouchPhaseCancelled,
};

enum UITouchType : NSInteger {
    UITouchTypeDirect,
    UITouchTypeIndirect,
    UITouchTypePencil,
};

class UITouch : public NSObject {
public:
    using Ptr = std::shared_ptr<UITouch>;

    UITouch();

    UITouchPhase phase() const { return _phase; }
    UITouchType type() const { return UITouchTypeDirect; }
    // Seconds of the uptime clock at the touch's last change.
    NSTimeInterval timestamp() const { return _timestamp; }
    // The number of quick taps at one place this touch ends (1 for a single tap).
    NSUInteger tapCount() const { return _tapCount; }
    std::shared_ptr<UIView> view() const { return _view.lock(); }
    std::shared_ptr<UIWindow> window() const { return _window.lock(); }
    // The recognizers that receive this touch (of its view and the view's ancestors).
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // In the view's coordinates; nil = the window's.
    CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
    CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;
    CGFloat majorRadius() const { return 20; }
    CGFloat force() const { return 0; }

    // The finger identifier given by the injection.
    int identifier() const { return _identifier; }
    // Increases with every touch made; orders touch sets.
    uint64_t sequence() const { return _sequence; }

    // Set by the event injection and delivery only.
    void setPhase(UITouchPhase phase) { _phase = phase; }
    void setTimestamp(NSTimeInterval timestamp) { _timestamp = timestamp; }
    void setTapCount(NSUInteger count) { _tapCount = count; }
    void setView(const std::shared_ptr<UIView>& view) { _view = view; }
    void setWindow(const std::shared_ptr<UIWindow>& window) { _window = window; }
    void setIdentifier(int identifier) { _identifier = identifier; }
    // Moves the touch: the current location becomes the previous one.
    void setLocationInWindow(CGPoint location, bool resetPrevious = false);
    CGPoint locationInWindow() const { return _location; }
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    void setGestureRecognizers(std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers) {
        _gestureRecognizers = std::move(recognizers);
    }
    // Whether the view still gets this touch's phases (false once a recognizer cancelled it there).
    bool isDeliveredToView() const { return _deliveredToView; }
    void setDeliveredToView(bool delivered) { _deliveredToView = delivered; }
    // Whether touchesBegan has reached the view (it may be held back by delaysTouchesBegan).
    bool viewHasBegun() const { return _viewHasBegun; }
    void setViewHasBegun(bool begun) { _viewHasBegun = begun; }

private:
    CGPoint convert(CGPoint inWindow, const std::shared_ptr<UIView>& view) const;

    UITouchPhase _phase = UITouchPhaseBegan;
    NSTimeInterval _timestamp = 0;
    NSUInteger _tapCount = 1;
    std::weak_ptr<UIView> _view;
    std::weak_ptr<UIWindow> _window;
    CGPoint _location{};
    CGPoint _previousLocation{};
    int _identifier = 0;
    uint64_t _sequence = 0;
    std::vector<std::weak_ptr<UIGestureRecognizer>> _gestureRecognizers;
    bool _deliveredToView = true;
    bool _viewHasBegun = false;
};
