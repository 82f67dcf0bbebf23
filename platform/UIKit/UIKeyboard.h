#pragma once
// The on-screen keyboard, simulated: it has no view of its own, but it comes and goes as the platform's
// does and announces it with the platform's notifications, and tests (and the desktop host) type
// through it.
//
// Showing: when a text input becomes first responder the keyboard posts
// "UIKeyboardWillShowNotification" then "UIKeyboardDidShowNotification" (each preceded by the
// will/did change-frame notification) on the default centre, at once: no animation runs, the duration
// entry only tells observers what to animate over. Focus moving from one text input to another keeps
// the keyboard up and announces will-show / did-show again, as the platform does; the hide
// notifications come when the last input resigns. User info: "UIKeyboardFrameBeginUserInfoKey" and
// "UIKeyboardFrameEndUserInfoKey" (the platform's rectangle text, NSStringFromCGRect, in screen
// coordinates), "UIKeyboardAnimationDurationUserInfoKey" (0.25), "UIKeyboardAnimationCurveUserInfoKey" (7),
// "UIKeyboardIsLocalUserInfoKey" (YES).
//
// Typing: the keys go to the first responder when it is a key input (UIKeyInput), one composed
// character at a time, so its delegate checks every key as a user's typing would.
// Main thread only.

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UITextInput.h"

inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline const std::string UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
inline const std::string UIKeyboardIsLocalUserInfoKey = "UIKeyboardIsLocalUserInfoKey";
inline const std::string UITextInputCurrentInputModeDidChangeNotification =
    "UITextInputCurrentInputModeDidChangeNotification";

class UIKeyboard {
public:
    static constexpr double animationDuration = 0.25;

    static bool isVisible();
    // Where the keyboard stands (or would stand) on the main screen: across its width at the bottom,
    // 260 points high in portrait (216 of keys and 44 of suggestions), 200 in landscape, plus the
    // screen's bottom unsafe edge.
    static CGRect frame();

    // For text inputs: the input became first responder / resigned it. Around the switch of the first
    // responder to a text input, a transfer keeps the keyboard up while the old input resigns.
    static void inputDidBecomeFirstResponder();
    static void inputDidResignFirstResponder();
    class Transfer {
    public:
        Transfer();
        ~Transfer();
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;
    };

    // The keyboard's language ("en-US" unless set); setting one posts the input-mode notification.
    static UITextInputMode::Ptr currentInputMode();
    static void setCurrentInputModeLanguage(const std::string& language);

    // The first responder as a key input; nil when it is none.
    static UIKeyInput* activeInput();
    // Types the text into the active input key by key (one composed character a key); "\n" presses
    // return. False when there is no active input.
    static bool typeText(const std::string& text);
    static bool pressReturn();
    static bool pressDelete(int count = 1);
    // An input method composing: the marked text so far (caret at its end), then the chosen text.
    static bool compose(const std::string& markedText);
    static bool commit(const std::string& text);

    // Hidden, English, nothing pending. For tests.
    static void resetForTesting();
};
