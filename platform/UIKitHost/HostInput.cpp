/*
 * Turns the desktop's mouse, wheel, text and window events into touches, keyboard calls and
 * application state changes. Mouse and wheel each drive a finger of their own, and the router
 * keeps the two from being down together. Locations arrive in the host window's units and are
 * scaled to screen points first; the text rectangle goes the opposite way. Text events pass only
 * while a text input is wanted, and a flag remembers whether a composition is open.
 */
#include "UIKitHost/HostInput.h"

#include <utility>

#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

HostKeyboard HostKeyboard::firstResponder() {
    HostKeyboard keyboard;
    keyboard.isTextInputActive = [] { return UIKeyboard::activeInput() != nullptr; };
    keyboard.insertText = [](const std::string& text) { UIKeyboard::typeText(text); };
    keyboard.deleteBackward = [] { UIKeyboard::pressDelete(); };
    keyboard.setMarkedText = [](const std::string& text) { UIKeyboard::compose(text); };
    keyboard.commitText = [](const std::string& text) { UIKeyboard::commit(text); };
    keyboard.inputRect = []() -> CGRect {
        auto view = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
        auto window = view ? view->window() : nullptr;
        if (!window) return CGRectNull;
        // Two steps: from the view to its window, then from the window to the screen. A responder
        // that is no view, or a view outside a window, has given the null rectangle above.
        return window->convertRectToWindow(view->convertRectToView(view->bounds(), nullptr), nullptr);
    };
    return keyboard;
}

HostInputRouter::HostInputRouter() = default;

void HostInputRouter::turnScreen() {
    auto device = UIDevice::currentDevice();
    // Either landscape orientation turns to portrait; everything else turns to landscape left.
    device->setOrientation(UIDeviceOrientationIsLandscape(device->orientation()) ? UIDeviceOrientationPortrait
                                                                                : UIDeviceOrientationLandscapeLeft);
}

HostInputRouter::~HostInputRouter() {
    // The scheduled block captures this router, so it must not outlive it.
    if (_wheelLift) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_wheelLift);
}

CGPoint HostInputRouter::pointFromWindow(CGPoint p) const {
    CGRect bounds = UIScreen::mainScreen()->bounds();
    // Before the view size is known the point passes through unscaled. Otherwise, with a view 750
    // wide over a screen of 375 points, x = 300 becomes 150.
    if (_viewSize.width <= 0 || _viewSize.height <= 0) return p;
    return CGPoint{p.x * bounds.size.width / _viewSize.width, p.y * bounds.size.height / _viewSize.height};
}

CGRect HostInputRouter::textInputRectInWindow() const {
    CGRect bounds = UIScreen::mainScreen()->bounds();
    if (!wantsTextInput() || !_keyboard.inputRect || _viewSize.width <= 0 || bounds.size.width <= 0) return CGRectNull;
    CGRect r = _keyboard.inputRect();
    // The null rectangle is returned as it is, since scaling its infinite origin and zero size
    // would make no valid rectangle.
    if (CGRectIsNull(r)) return r;
    CGFloat sx = _viewSize.width / bounds.size.width, sy = _viewSize.height / bounds.size.height;
    return CGRectMake(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
}

void HostInputRouter::handle(const HostInputEvent& event) {
    switch (event.kind) {
        case HostInputEvent::MouseDown:
            if (_mouseDown) break;
            // The wheel's finger goes first, so that the press does not become a second touch
            // beside it.
            liftWheelFinger();
            _mouseDown = true;
            _injector.touchDown(pointFromWindow(event.location), mouseFinger);
            break;
        case HostInputEvent::MouseMove:
            if (_mouseDown) _injector.touchMove(pointFromWindow(event.location), mouseFinger);
            break;
        case HostInputEvent::MouseUp:
            if (!_mouseDown) break;
            _mouseDown = false;
            // Moves to the release point before lifting, because touchUp takes no location.
            _injector.touchMove(pointFromWindow(event.location), mouseFinger);
            _injector.touchUp(mouseFinger);
            break;
        case HostInputEvent::Wheel:
            if (!_mouseDown) wheel(pointFromWindow(event.location), event.wheel);
            break;
        case HostInputEvent::TextEditing:
            // An empty text matters only when a composition is open, where it clears the marked
            // text; otherwise it is dropped.
            if (!wantsTextInput() || (event.text.empty() && !_marked)) break;
            _marked = !event.text.empty();
            if (_keyboard.setMarkedText) _keyboard.setMarkedText(event.text);
            break;
        case HostInputEvent::TextInput:
            if (!wantsTextInput() || event.text.empty()) break;
            // The flag is cleared in either case. Text that ends a composition is committed in
            // place of the marked text; without an open composition, or without a commit callback,
            // it is inserted.
            if (std::exchange(_marked, false) && _keyboard.commitText) _keyboard.commitText(event.text);
            else if (_keyboard.insertText) _keyboard.insertText(event.text);
            break;
        case HostInputEvent::Backspace:
            if (wantsTextInput() && _keyboard.deleteBackward) _keyboard.deleteBackward();
            break;
        case HostInputEvent::Return:
            if (wantsTextInput() && _keyboard.insertText) _keyboard.insertText("\n");
            break;
        case HostInputEvent::TurnScreen:
            turnScreen();
            ++_turns;
            break;
        case HostInputEvent::Minimized:
            // Both fingers are cancelled before the application goes to the background, so no
            // touch stays down there. A mouse release that comes later is ignored, as _mouseDown
            // is already false.
            if (_mouseDown) {
                _mouseDown = false;
                _injector.touchCancel(mouseFinger);
            }
            liftWheelFinger();
            UIApplication::sharedApplication()->enterBackground();
            break;
        case HostInputEvent::Restored: UIApplication::sharedApplication()->enterForeground(); break;
        case HostInputEvent::Quit: _quit = true; break;
    }
}

void HostInputRouter::wheel(CGPoint point, CGVector notches) {
    if (notches.dx == 0 && notches.dy == 0) return;
    // The hook sees the notches first; returning true consumes them, and no finger is put down.
    if (_wheelHook && _wheelHook(point, notches)) return;
    auto loop = NSRunLoop::mainRunLoop();
    // Only the first notch of a series puts the finger down at the pointer. Later ones move it on
    // from _wheelPoint, wherever the pointer is by then, so the series forms one drag.
    if (!_wheelDown) {
        _wheelDown = true;
        _wheelPoint = point;
        _injector.touchDown(point, wheelFinger);
    }
    // Away from the user shows what is above: the finger moves down; to the right: the finger moves left.
    _wheelPoint.x -= notches.dx * wheelStep;
    _wheelPoint.y += notches.dy * wheelStep;
    _injector.touchMove(_wheelPoint, wheelFinger);
    // Each notch restarts the delay, so the finger stays down until no notch has come for
    // wheelLiftDelay.
    if (_wheelLift) loop->cancelScheduledBlock(_wheelLift);
    _wheelLift = loop->scheduleBlockAfterDelay(wheelLiftDelay, [this] {
        // The block is already running, so its id is forgotten first; liftWheelFinger would
        // otherwise try to cancel it.
        _wheelLift = 0;
        liftWheelFinger();
    });
}

void HostInputRouter::liftWheelFinger() {
    if (_wheelLift) {
        NSRunLoop::mainRunLoop()->cancelScheduledBlock(_wheelLift);
        _wheelLift = 0;
    }
    // Does nothing more when no wheel finger is down, so callers need not check.
    if (!_wheelDown) return;
    _wheelDown = false;
    _injector.touchCancel(wheelFinger);
}
