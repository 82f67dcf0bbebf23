#pragma once
// The application's input rules for text fields and text views: which texts hold emoji or characters
// outside the allowed set, and how a field's text is cleaned of them or cut to a character or byte limit
// after an edit. Lengths and indices count UTF-16 units; cuts fall between composed characters (ICU
// grapheme clusters), never inside a surrogate pair or a composed sequence. Main thread only.

#include <cstdint>
#include <string>

#include "UIKit/Forward.h"

// The view tag the device-name page gives its name field: its byte limit counts GB18030 bytes.
inline constexpr int64_t SADeviceNameTextFieldTag = 0x5A4E;

// The no-limit value of the character and byte limits (the largest 32-bit signed integer).
inline constexpr int64_t SDTextLimitNone = 2147483647;

class SDTextLimitTool {
public:
    // One character outside the emoji set / outside the special-character set, as ICU patterns.
    static const std::string& emojiPattern();
    static const std::string& specialCharacterPattern();

    // Whether some composed character of the text is an emoji (the whole text is scanned).
    static bool isContainsEmoji(const std::string& text);
    // The text without the characters outside the emoji set, then without zero-width joiners.
    static std::string disableEmoji(const std::string& text);
    // Whether the whole text is exactly one character outside the emoji set.
    static bool hasEmoji(const std::string& text);
    static bool isContainsSpecialCharacters(const std::string& text);
    static std::string filterCharactors(const std::string& text);
    // The text without every match of the pattern; the text unchanged when the pattern is bad.
    static std::string filterCharactor(const std::string& text, const std::string& regex);
    // The text up to the start of the composed character holding the index (UTF-16); the text itself
    // when the index is not below its length.
    static std::string subStringWith(const std::string& text, uint64_t index);

    // Cuts the field's text to the limit: in UTF-8 bytes (GB18030 bytes for the device-name field) when
    // isBytes, else in UTF-16 units, at the last whole composed character that fits. Nothing happens
    // while the field holds marked text (an input method composing): the commit is the edit that cuts.
    // A character cut keeps the selection (clamped to the new text).
    static void restrictionInputTextField(UITextField& field, int64_t maxNumber, bool isBytes);
    // Cleans first (emoji, else special characters); an edit that needed cleaning is not cut as well.
    static void restrictionInputTextFieldMaskSpecialCharacter(UITextField& field, int64_t maxNumber, bool isBytes);
    // Removes emoji (and a supplementary character just typed) with the caret put back where the change
    // began (preLocation); else cuts.
    static void restrictionInputTextFieldForbidEmoj(UITextField& field, int64_t maxNumber, bool isBytes,
                                                    int64_t preLocation);

    // The text-view forms: emoji (by isContainsEmoji alone), else special characters, else the cut;
    // the cut counts UTF-16 units and keeps whole composed characters; no selection is restored.
    static void restrictionInputTextViewMaskSpecialCharacter(UITextView& view, int64_t maxNumber, bool isBytes);
    static void restrictionInputTextView(UITextView& view, int64_t maxNumber, bool isBytes);

    // The measure of a byte limit: UTF-8 bytes, or GB18030 bytes for the device-name field.
    static uint64_t byteLength(const std::string& text, bool gb18030);
    // The longest prefix of whole composed characters whose measure stays within the limit.
    static std::string prefixWithinLimit(const std::string& text, int64_t limit, bool bytes, bool gb18030);
};
