/*
 * Keeps one keyboard state for the process, turns changes of first responder into show and hide
 * notifications, and passes simulated keys to the first responder. A resigning input hides the
 * keyboard at once, unless a Transfer is alive: the hide is then only noted, and the last Transfer
 * to end carries it out if no other input became first meanwhile. The typing functions look up the
 * active input and return false without one.
 */
#include "UIKit/UIKeyboard.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"

namespace {
struct KeyboardState {
    bool visible = false;
    // A count rather than a flag, because transfers may nest.
    int transfers = 0;
    bool hideWhenTransferEnds = false;
    UITextInputMode::Ptr mode;
};

KeyboardState& keyboard() {
    static KeyboardState state;
    return state;
}

UITextInputMode::Ptr makeMode(const std::string& language) {
    auto mode = NSAlloc<UITextInputMode>();
    mode->initWithPrimaryLanguage(language);
    return mode;
}

// The shown frame moved down by its own height, so its top edge lies on the screen's bottom edge.
CGRect hiddenFrame() {
    CGRect shown = UIKeyboard::frame();
    return CGRectOffset(shown, 0, shown.size.height);
}

void post(const std::string& name, CGRect begin, CGRect end) {
    NSDictionary info{
        {UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect(begin)},
        {UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(end)},
        {UIKeyboardAnimationDurationUserInfoKey, UIKeyboard::animationDuration},
        {UIKeyboardAnimationCurveUserInfoKey, 7},
        {UIKeyboardIsLocalUserInfoKey, true},
    };
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}

void show() {
    KeyboardState& k = keyboard();
    CGRect end = UIKeyboard::frame();
    // When focus moves between inputs the keyboard is already up, so begin equals end and
    // observers see no movement.
    CGRect begin = k.visible ? end : hiddenFrame();
    // Set before posting, so observers that ask isVisible during will-show already get true.
    k.visible = true;
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    post(UIKeyboardWillShowNotification, begin, end);
    post(UIKeyboardDidChangeFrameNotification, begin, end);
    post(UIKeyboardDidShowNotification, begin, end);
}

void hide() {
    KeyboardState& k = keyboard();
    // A second resign must not announce another hide.
    if (!k.visible) return;
    k.visible = false;
    CGRect begin = UIKeyboard::frame(), end = hiddenFrame();
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    post(UIKeyboardWillHideNotification, begin, end);
    post(UIKeyboardDidChangeFrameNotification, begin, end);
    post(UIKeyboardDidHideNotification, begin, end);
}
}  // namespace

bool UIKeyboard::isVisible() { return keyboard().visible; }

CGRect UIKeyboard::frame() {
    auto screen = UIScreen::mainScreen();
    CGRect b = screen->bounds();
    bool landscape = b.size.width > b.size.height;
    // A screen of 390 by 844 with a bottom inset of 34 gives 260 + 34 = 294, so the frame starts
    // at y = 550. A square screen counts as portrait.
    CGFloat height = (landscape ? 200 : 260) + screen->safeAreaInsets().bottom;
    return CGRectMake(0, b.size.height - height, b.size.width, height);
}

void UIKeyboard::inputDidBecomeFirstResponder() {
    // Cancels the hide noted when the old input resigned inside a Transfer; otherwise the keyboard
    // would go down under the new input.
    keyboard().hideWhenTransferEnds = false;
    show();
}

void UIKeyboard::inputDidResignFirstResponder() {
    KeyboardState& k = keyboard();
    if (k.transfers > 0)
        k.hideWhenTransferEnds = true;  // unless the next input takes over
    else
        hide();
}

UIKeyboard::Transfer::Transfer() { ++keyboard().transfers; }

UIKeyboard::Transfer::~Transfer() {
    KeyboardState& k = keyboard();
    // Only the outermost transfer decides; inner ones just lower the count.
    if (--k.transfers > 0) return;
    if (k.hideWhenTransferEnds) {
        // Cleared before hide posts, so an observer that starts a Transfer of its own finds no
        // stale request.
        k.hideWhenTransferEnds = false;
        hide();
    }
}

UITextInputMode::Ptr UIKeyboard::currentInputMode() {
    KeyboardState& k = keyboard();
    if (!k.mode) k.mode = makeMode("en-US");
    return k.mode;
}

void UIKeyboard::setCurrentInputModeLanguage(const std::string& language) {
    // Replaced before the notification, so observers reading currentInputMode get the new
    // language.
    keyboard().mode = makeMode(language);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextInputCurrentInputModeDidChangeNotification);
}

UIKeyInput* UIKeyboard::activeInput() {
    // Held by the caller's scope through the first responder itself.
    return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder().get());
}

bool UIKeyboard::typeText(const std::string& text) {
    if (!activeInput()) return false;
    // Keeps the starting responder alive should a key handler drop its last other reference.
    auto keep = UIResponder::currentFirstResponder();
    NSString::enumerateComposedCharacters(text, [&](const std::string& character, NSRange, bool* stop) {
        // A key may end editing (return) or move the focus: keys go to whoever is first now.
        UIKeyInput* input = activeInput();
        if (!input) {
            *stop = true;
            return;
        }
        // All three line endings become a single return key, so a "\r\n" that arrives as one
        // composed character is not pressed twice.
        if (character == "\n" || character == "\r\n" || character == "\r")
            input->insertText("\n");
        else
            input->insertText(character);
    });
    // Also true when the focus was lost midway and the remaining characters were dropped.
    return true;
}

bool UIKeyboard::pressReturn() {
    UIKeyInput* input = activeInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder();
    input->insertText("\n");
    return true;
}

bool UIKeyboard::pressDelete(int count) {
    if (!activeInput()) return false;
    auto keep = UIResponder::currentFirstResponder();
    // The input is looked up for every press, as a deletion may move the focus. A count of zero or
    // less deletes nothing and still returns true.
    for (int i = 0; i < count; ++i)
        if (UIKeyInput* input = activeInput()) input->deleteBackward();
    return true;
}

bool UIKeyboard::compose(const std::string& markedText) {
    UIKeyInput* input = activeInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder();
    input->setMarkedText(markedText, NSMakeRange(NSString::length(markedText), 0));
    return true;
}

bool UIKeyboard::commit(const std::string& text) {
    UIKeyInput* input = activeInput();
    if (!input) return false;
    auto keep = UIResponder::currentFirstResponder();
    // The whole text goes in with one call, unlike typeText, which sends each composed character
    // separately.
    input->insertText(text);
    return true;
}

// Posts nothing, so observers are not told of the change. The next show starts from the hidden
// frame again.
void UIKeyboard::resetForTesting() {
    KeyboardState& k = keyboard();
    k.visible = false;
    k.transfers = 0;
    k.hideWhenTransferEnds = false;
    k.mode.reset();
}
