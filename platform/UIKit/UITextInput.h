#pragma once
// What text inputs (text fields, text views) share with the keyboard: the input traits, the key input
// interface the keyboard types through, marked text while an input method composes, and the input mode.
//
// Positions and ranges are UTF-16 offsets into the text (NSRange), a simplification of the platform's
// UITextPosition / UITextRange objects: selectedRange stands for selectedTextRange, markedTextRange
// answers nullopt where the platform answered nil.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"

enum UIKeyboardType : NSInteger {
    UIKeyboardTypeDefault,
    UIKeyboardTypeASCIICapable,
    UIKeyboardTypeNumbersAndPunctuation,
    UIKeyboardTypeURL,
    UIKeyboardTypeNumberPad,
    UIKeyboardTypePhonePad,
    UIKeyboardTypeNamePhonePad,
    UIKeyboardTypeEmailAddress,
    UIKeyboardTypeDecimalPad,
    UIKeyboardTypeTwitter,
    UIKeyboardTypeWebSearch,
    UIKeyboardTypeASCIICapableNumberPad,
    UIKeyboardTypeAlphabet = UIKeyboardTypeASCIICapable,
};

enum UIKeyboardAppearance : NSInteger {
    UIKeyboardAppearanceDefault,
    UIKeyboardAppearanceDark,
    UIKeyboardAppearanceLight,
    UIKeyboardAppearanceAlert = UIKeyboardAppearanceDark,
};

enum UIReturnKeyType : NSInteger {
    UIReturnKeyDefault,
    UIReturnKeyGo,
    UIReturnKeyGoogle,
    UIReturnKeyJoin,
    UIReturnKeyNext,
    UIReturnKeyRoute,
    UIReturnKeySearch,
    UIReturnKeySend,
    UIReturnKeyYahoo,
    UIReturnKeyDone,
    UIReturnKeyEmergencyCall,
    UIReturnKeyContinue,
};

enum UITextAutocorrectionType : NSInteger {
    UITextAutocorrectionTypeDefault,
    UITextAutocorrectionTypeNo,
    UITextAutocorrectionTypeYes,
};

enum UITextAutocapitalizationType : NSInteger {
    UITextAutocapitalizationTypeNone,
    UITextAutocapitalizationTypeWords,
    UITextAutocapitalizationTypeSentences,
    UITextAutocapitalizationTypeAllCharacters,
};

enum UITextSpellCheckingType : NSInteger {
    UITextSpellCheckingTypeDefault,
    UITextSpellCheckingTypeNo,
    UITextSpellCheckingTypeYes,
};

// The traits a text input shows the keyboard; stored only (there is one keyboard).
class UITextInputTraits {
public:
    virtual ~UITextInputTraits() = default;
    UIKeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(UIKeyboardType type) { _keyboardType = type; }
    UIKeyboardAppearance keyboardAppearance() const { return _keyboardAppearance; }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { _keyboardAppearance = appearance; }
    UIReturnKeyType returnKeyType() const { return _returnKeyType; }
    void setReturnKeyType(UIReturnKeyType type) { _returnKeyType = type; }
    bool enablesReturnKeyAutomatically() const { return _enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool value) { _enablesReturnKeyAutomatically = value; }
    UITextAutocorrectionType autocorrectionType() const { return _autocorrectionType; }
    void setAutocorrectionType(UITextAutocorrectionType type) { _autocorrectionType = type; }
    UITextAutocapitalizationType autocapitalizationType() const { return _autocapitalizationType; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { _autocapitalizationType = type; }
    UITextSpellCheckingType spellCheckingType() const { return _spellCheckingType; }
    void setSpellCheckingType(UITextSpellCheckingType type) { _spellCheckingType = type; }
    // The platform's text content type names ("username", "password", "oneTimeCode" ...); empty: none.
    const std::string& textContentType() const { return _textContentType; }
    void setTextContentType(const std::string& type) { _textContentType = type; }
    virtual bool isSecureTextEntry() const { return _secureTextEntry; }
    virtual void setSecureTextEntry(bool secure) { _secureTextEntry = secure; }

private:
    UIKeyboardType _keyboardType = UIKeyboardTypeDefault;
    UIKeyboardAppearance _keyboardAppearance = UIKeyboardAppearanceDefault;
    UIReturnKeyType _returnKeyType = UIReturnKeyDefault;
    bool _enablesReturnKeyAutomatically = false;
    UITextAutocorrectionType _autocorrectionType = UITextAutocorrectionTypeDefault;
    UITextAutocapitalizationType _autocapitalizationType = UITextAutocapitalizationTypeSentences;
    UITextSpellCheckingType _spellCheckingType = UITextSpellCheckingTypeDefault;
    std::string _textContentType;
    bool _secureTextEntry = false;
};

// What the keyboard types through (the platform's UIKeyInput with the marked-text part of UITextInput).
// The input applies its own rules: a text field asks its delegate, refuses line breaks and treats "\n"
// as the return key; a text view asks its delegate and takes them.
class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    // Replaces the marked text, else the selection, with the text (a key, a committed candidate).
    virtual void insertText(const std::string& text) = 0;
    // Deletes the selection, else the composed character before the caret.
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;

    // Composition: the marked text replaces the current marked text (else the selection) and stays
    // marked; selectedRange is the caret or selection inside it. unmarkText commits it as it is.
    virtual void setMarkedText(const std::string& markedText, NSRange selectedRange) = 0;
    virtual void unmarkText() = 0;
    virtual std::optional<NSRange> markedTextRange() const = 0;

    virtual NSRange selectedRange() const = 0;
    virtual void setSelectedRange(NSRange range) = 0;
};

// The keyboard's input mode (language). Shared: UIKeyboard::currentInputMode.
class UITextInputMode : public NSObject {
public:
    using Ptr = std::shared_ptr<UITextInputMode>;
    // A BCP 47 tag ("en-US", "zh-Hans", "emoji"); empty for a mode without a primary language.
    const std::string& primaryLanguage() const { return _primaryLanguage; }
    void initWithPrimaryLanguage(const std::string& language) { _primaryLanguage = language; }

private:
    std::string _primaryLanguage;
};
