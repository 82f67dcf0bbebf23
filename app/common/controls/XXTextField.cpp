/*
 * Polices the text in two stages around each edit. Before it, shouldChangeCharactersInRange judges
 * the whole text that would result and can refuse it; after it, textFieldDidChange filters and
 * cuts what was let in and reports the result. Both stages choose their rule by the input type,
 * and the first leaves the edit's location for the second.
 */
#include "common/controls/XXTextField.h"

#include "Foundation/NSString.h"
#include "common/categories/NSString+XXTextField.h"

void XXTextField::init() {
    initWithFrame(CGRectZero);
    // Has to follow initWithFrame, whose setUp has just made the type plain.
    setInputType(InputTypeMask);
}

void XXTextField::initWithFrame(CGRect frame) {
    UITextField::initWithFrame(frame);
    setUp(InputTypePlain);
}

// Needs the field to be owned by a shared_ptr already, for shared_from_this. It also clears both
// limits, so set them afterwards. The delegate and the action hold the field weakly, which keeps
// it from owning itself.
void XXTextField::setUp(uint64_t inputType) {
    _maxLength = SDTextLimitNone;
    _maxBytesLength = SDTextLimitNone;
    setInputType(inputType);
    auto self = std::static_pointer_cast<XXTextField>(shared_from_this());
    setDelegate(std::weak_ptr<UITextFieldDelegate>(self));
    std::weak_ptr<XXTextField> weakSelf = self;
    addTarget(
        self,
        [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto field = weakSelf.lock()) field->textFieldDidChange(*field);
        },
        UIControlEventEditingChanged, "textFieldDidChange:");
}

void XXTextField::setInputType(uint64_t type) {
    _inputType = type;
    const bool numbers = type == InputTypeInt || type == InputTypeUnsignedInt;
    setKeyboardType(numbers ? UIKeyboardTypeNumberPad : UIKeyboardTypeDefault);
}

bool XXTextField::validateInputString(const std::string& text, UITextField&) const {
    switch (_inputType) {
    case InputTypeUnsignedInt: return NSStringXXTextField::isTextFieldUnsignedIntValue(text);
    case InputTypeInt: return NSStringXXTextField::isTextFieldIntValue(text);
    default: return true;
    }
}

bool XXTextField::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    _preLocation = int64_t(range.location);
    const std::string after = NSString::stringByReplacingCharactersInRange(field.text(), range, replacement);
    // An empty result skips validation, so the last character can be deleted whatever the type.
    if (!after.empty() && !validateInputString(after, field)) return false;
    if (_inputCharacter) _inputCharacter(*this, replacement);
    return true;
}

void XXTextField::textFieldDidChange(UITextField&) {
    const bool bytes = _maxBytesLength != SDTextLimitNone;
    const int64_t limit = bytes ? _maxBytesLength : _maxLength;
    switch (_inputType) {
    case InputTypePlain: SDTextLimitTool::restrictionInputTextField(*this, limit, bytes); break;
    case InputTypeForbidEmoji:
        SDTextLimitTool::restrictionInputTextFieldForbidEmoj(*this, limit, bytes, _preLocation);
        break;
    // The two integer types come here as well as the mask type.
    default: SDTextLimitTool::restrictionInputTextFieldMaskSpecialCharacter(*this, limit, bytes); break;
    }
    if (_textFieldChange) _textFieldChange(*this, text());
}

void XXTextField::textFieldDidBeginEditing(UITextField&) {
    if (_notifyEvent) _notifyEvent(*this, EditingBegan);
}

void XXTextField::textFieldDidEndEditing(UITextField&) {
    if (_notifyEvent) _notifyEvent(*this, EditingEnded);
}

bool XXTextField::textFieldShouldReturn(UITextField&) {
    if (_isResignKeyboardWhenTapReturn) resignFirstResponder();
    return true;
}
