#pragma once
// The limited text field: validates typed input by its input type, keeps its text under a character or
// byte limit and strips emoji or special characters (SDTextLimitTool) after every edit, then tells
// textFieldChange. It is its own delegate (a delegate set from outside takes its place and the rules
// stop) and its own editing-changed listener. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "UIKit/UITextField.h"
#include "common/tools/SDTextLimitTool.h"

class XXTextField : public UITextField, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<XXTextField>;
    // Input types: 0 plain, 1 signed integer, 2 unsigned integer, 4 emoji forbidden; any other value
    // (3, the plain initialiser's) masks special characters.
    enum : uint64_t { InputTypePlain = 0, InputTypeInt = 1, InputTypeUnsignedInt = 2, InputTypeMask = 3,
                      InputTypeForbidEmoji = 4 };
    // notifyEvent's events.
    enum : int64_t { EditingBegan = 0, EditingEnded = 2 };

    using ChangeBlock = std::function<void(XXTextField& field, const std::string& text)>;
    using EventBlock = std::function<void(XXTextField& field, int64_t event)>;

    // Input type 3.
    void init();
    // Input type 0.
    void initWithFrame(CGRect frame) override;

    uint64_t inputType() const { return _inputType; }
    // Types 1 and 2 bring the number pad, the others the default keyboard.
    void setInputType(uint64_t type);
    // Character limit (UTF-16 units); SDTextLimitNone: none.
    int64_t maxLength() const { return _maxLength; }
    void setMaxLength(int64_t length) { _maxLength = length; }
    // Byte limit; when not SDTextLimitNone it takes the character limit's place.
    int64_t maxBytesLength() const { return _maxBytesLength; }
    void setMaxBytesLength(int64_t length) { _maxBytesLength = length; }
    bool isResignKeyboardWhenTapReturn() const { return _isResignKeyboardWhenTapReturn; }
    void setIsResignKeyboardWhenTapReturn(bool resign) { _isResignKeyboardWhenTapReturn = resign; }
    // Where the last change began, in UTF-16 units.
    int64_t preLocation() const { return _preLocation; }

    // After every edit, with the text once filtered and limited.
    const ChangeBlock& textFieldChange() const { return _textFieldChange; }
    void setTextFieldChange(ChangeBlock block) { _textFieldChange = std::move(block); }
    // For every accepted change, with its replacement text.
    const ChangeBlock& inputCharacter() const { return _inputCharacter; }
    void setInputCharacter(ChangeBlock block) { _inputCharacter = std::move(block); }
    // EditingBegan and EditingEnded.
    const EventBlock& notifyEvent() const { return _notifyEvent; }
    void setNotifyEvent(EventBlock block) { _notifyEvent = std::move(block); }

    // Whether the text the change would give suits the input type.
    bool validateInputString(const std::string& text, UITextField& textField) const;
    // The editing-changed action: limits, then tells textFieldChange.
    void textFieldDidChange(UITextField& textField);

    // UITextFieldDelegate.
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    void textFieldDidBeginEditing(UITextField& field) override;
    void textFieldDidEndEditing(UITextField& field) override;
    bool textFieldShouldReturn(UITextField& field) override;

private:
    void setUp(uint64_t inputType);

    uint64_t _inputType = InputTypePlain;
    int64_t _maxLength = SDTextLimitNone;
    int64_t _maxBytesLength = SDTextLimitNone;
    bool _isResignKeyboardWhenTapReturn = false;
    int64_t _preLocation = 0;
    ChangeBlock _textFieldChange;
    ChangeBlock _inputCharacter;
    EventBlock _notifyEvent;
};
