#pragma once
// The desktop's input turned into the phone's, free of SDL so tests feed it a list of events.
//
// Mouse: the left button is one finger. Down, moves while down and up go through UIEventInjector
// (screen coordinates), so they are hit-tested and delivered exactly as a test's touches.
// Wheel: unless a wheel hook takes it, the wheel is a short pan of a second finger under the pointer:
// the first notch puts the finger down, every notch moves it wheelStep points (wheel away from the user
// moves the content down, as dragging it down would), and wheelLiftDelay after the last notch (on the
// main run loop) the touch is cancelled rather than ended: a scroll view's pan ends its drag without a
// flick, and a button under the pointer outside a scroll view is not pressed by scrolling over it. A
// press of the button cancels the wheel finger first.
// Keyboard: while a text input is first responder the host starts the desktop's text input (so an input
// method composes): the composing text becomes marked text, the chosen text is committed in its place
// (other text is inserted), Backspace deletes backward and Return inserts "\n" (a text field turns that
// into its return key). Without a text input typing goes nowhere.
// The screen key turns the phone between portrait and landscape (UIDevice::setOrientation; the interface
// follows where the application allows). Minimizing the window sends the application to the background,
// restoring it brings it back (as leaving and reopening the application on the phone); a finger down is
// cancelled first. Quit (Escape, closing the window) is only recorded.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIEventInjector.h"

struct HostInputEvent {
    enum Kind {
        MouseDown, MouseMove, MouseUp, Wheel, TextEditing, TextInput, Backspace, Return, TurnScreen,
        Minimized, Restored, Quit
    };
    Kind kind = MouseMove;
    CGPoint location{};  // mouse and wheel: window units, origin top-left
    CGVector wheel{};    // notches; y > 0: away from the user, x > 0: to the right
    std::string text;    // text input and editing (UTF-8)

    static HostInputEvent mouse(Kind kind, CGPoint location) { return {kind, location, {}, {}}; }
    static HostInputEvent wheelAt(CGPoint location, CGVector notches) { return {Wheel, location, notches, {}}; }
    static HostInputEvent typed(Kind kind, std::string text = {}) { return {kind, {}, {}, std::move(text)}; }
};

// Where typing goes. Every hook is optional; isTextInputActive decides whether typing goes anywhere.
struct HostKeyboard {
    std::function<bool()> isTextInputActive;
    std::function<void(const std::string& text)> insertText;
    std::function<void()> deleteBackward;
    std::function<void(const std::string& text)> setMarkedText;  // empty: no marked text
    // The input method's chosen text, replacing the marked text; without it, insertText.
    std::function<void(const std::string& text)> commitText;
    // The text input's frame in screen points, near which the input method shows its candidates.
    std::function<CGRect()> inputRect;

    // The simulated keyboard (UIKit/UIKeyboard.h): active while the first responder is a key input
    // (a text field or text view), typing key by key so the input's delegate checks every key.
    static HostKeyboard firstResponder();
};

class HostInputRouter {
public:
    // Points a wheel notch moves the wheel finger, and the quiet time after which it lifts.
    static constexpr CGFloat wheelStep = 40;
    static constexpr NSTimeInterval wheelLiftDelay = 0.15;
    static constexpr int mouseFinger = 0;
    static constexpr int wheelFinger = 1;

    HostInputRouter();
    ~HostInputRouter();  // cancels the wheel finger's lift, lifts nothing (the injector cancels)

    // The size, in window units, of the area showing the screen; points are that area scaled to the
    // main screen's bounds. Set again after the window or the screen changes.
    void setViewSize(CGSize windowUnits) { _viewSize = windowUnits; }
    CGPoint pointFromWindow(CGPoint windowUnits) const;

    void setKeyboard(HostKeyboard keyboard) { _keyboard = std::move(keyboard); }
    bool wantsTextInput() const { return _keyboard.isTextInputActive && _keyboard.isTextInputActive(); }
    // The text input's frame in window units; null without one or without the hook.
    CGRect textInputRectInWindow() const;
    // Takes the wheel before the pan (point under the pointer, notches); true when it handled it.
    using WheelHook = std::function<bool(CGPoint point, CGVector notches)>;
    void setWheelHook(WheelHook hook) { _wheelHook = std::move(hook); }

    void handle(const HostInputEvent& event);
    // Portrait to landscape (held with the home button on the right) or back, as the screen key does.
    static void turnScreen();
    bool quitRequested() const { return _quit; }
    // How many times the screen key turned the phone.
    int turns() const { return _turns; }

private:
    void wheel(CGPoint point, CGVector notches);
    void liftWheelFinger();
    UIEventInjector _injector;
    CGSize _viewSize{};
    HostKeyboard _keyboard;
    WheelHook _wheelHook;
    bool _mouseDown = false;
    bool _wheelDown = false;
    bool _marked = false;  // the input method is composing
    CGPoint _wheelPoint{};
    NSRunLoop::TaskID _wheelLift = 0;
    bool _quit = false;
    int _turns = 0;
};
