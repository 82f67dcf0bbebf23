/*
 * Cleans and shortens the text of input fields and text views. The string functions find emoji or
 * special characters, remove them, and cut at whole composed characters; the restriction functions
 * apply them to a control. A restriction function leaves the control alone while it has marked
 * text, and replaces its text at most once per call. The masking ones try emoji, then special
 * characters, then the length limit, and return after the first step that changes the text, so a
 * later step waits for another call. Lengths are UTF-16 units unless bytes are asked for.
 */
#include "common/tools/SDTextLimitTool.h"

#include <algorithm>

#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"

namespace {

const std::string kZhHans = "zh-Hans";
const std::string kJoinerText = "\u200D";

std::shared_ptr<NSRegularExpression> compiled(const std::string& pattern) {
    return NSRegularExpression::regularExpressionWithPattern(pattern);
}

const std::shared_ptr<NSRegularExpression>& emojiRegex() {
    static const auto regex = compiled(SDTextLimitTool::emojiPattern());
    return regex;
}

const std::shared_ptr<NSRegularExpression>& specialRegex() {
    static const auto regex = compiled(SDTextLimitTool::specialCharacterPattern());
    return regex;
}

// Without an expression the text comes back unchanged. The range is in UTF-16 units, so it is
// built from NSString::length and not from the byte size.
std::string removingMatches(const std::string& text, const std::shared_ptr<NSRegularExpression>& regex) {
    if (!regex) return text;
    return regex->stringByReplacingMatchesInString(text, 0, NSMakeRange(0, NSString::length(text)), "");
}

// Expects the UTF-16 units of one composed character and decides by the first unit, or by the
// first two for surrogate pairs and keycaps.
bool isEmojiSequence(const std::u16string& units) {
    if (units.empty()) return false;
    const char16_t u0 = units[0];
    if (u0 >= 0xD800 && u0 <= 0xDBFF) {
        if (units.size() < 2) return false;
        // Joins a surrogate pair into its code point: D83D DE00 gives 0x3D * 0x400 + 0x200 +
        // 0x10000 = 0x1F600, which lies in the range below.
        const uint32_t codePoint = (uint32_t(u0) - 0xD800) * 0x400 + (uint32_t(units[1]) - 0xDC00) + 0x10000;
        return codePoint >= 0x1D000 && codePoint <= 0x1F77F;
    }
    // The whole block 0x2100 to 0x27FF counts as emoji except 0x263B and the circled numbers
    // 0x2460 to 0x246F.
    if (u0 >= 0x2100 && u0 <= 0x27FF && u0 != 0x263B && !(u0 >= 0x2460 && u0 <= 0x246F)) return true;
    if ((u0 >= 0x2B05 && u0 <= 0x2B07) || (u0 >= 0x2934 && u0 <= 0x2935) || (u0 >= 0x3297 && u0 <= 0x3299)) return true;
    switch (u0) {
    case 0x00A9: case 0x00AE: case 0x303D: case 0x3030: case 0x2B55: case 0x2B1C: case 0x2B1B: case 0x2B50:
        return true;
    default:
        break;
    }
    // A keycap starts with an ordinary character such as "1", so only the U+20E3 after it gives it
    // away.
    return units.size() >= 2 && units[1] == 0x20E3;
}

bool isZhHans(const UITextInputMode::Ptr& mode) { return mode && mode->primaryLanguage() == kZhHans; }

// Fits a range into a text of the given length: with length 5, {3, 4} becomes {3, 2} and {8, 3}
// becomes {5, 0}. Limiting the location first keeps the unsigned subtraction from wrapping.
NSRange clamped(NSRange range, NSUInteger length) {
    const NSUInteger location = std::min(range.location, length);
    return NSMakeRange(location, std::min(range.length, length - location));
}

bool isSurrogate(unichar unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

// A negated set: a match is any character outside the listed ranges, so these ranges decide what
// survives disableEmoji.
const std::string& SDTextLimitTool::emojiPattern() {
    // The escapes are ICU's; a real carriage return and line feed close the set.
    static const std::string pattern = std::string(
        R"([^\u0020-\u007E\u00A0-\u00BE\u2E80-\uA4CF\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFFEF\u0080-\u009F\u2000-\u201f)")
        + "\r\n]";
    return pattern;
}

// Also a negated set, listing what is kept: ASCII letters, digits and punctuation, white space and
// the ideographs from 一 to 龥. A full-width comma (U+FF0C) therefore counts as special.
const std::string& SDTextLimitTool::specialCharacterPattern() {
    static const std::string pattern = R"([^`~!@#$%^&*()\-_=+\|\[{}\];:'",<.>/?a-zA-Z0-9\s一-龥])";
    return pattern;
}

// Walks composed characters rather than units, so that a surrogate pair or a keycap reaches
// isEmojiSequence in one piece.
bool SDTextLimitTool::isContainsEmoji(const std::string& text) {
    bool found = false;
    NSString::enumerateComposedCharacters(text, [&](const std::string& character, NSRange, bool*) {
        if (!found && isEmojiSequence(NSString::utf16(character))) found = true;
    });
    return found;
}

std::string SDTextLimitTool::disableEmoji(const std::string& text) {
    // Byte for byte: a text search would skip the joiner as an ignorable character.
    std::string cleaned = removingMatches(text, emojiRegex());
    // The search resumes at the same offset because erasing moves the following bytes there;
    // adjacent joiners are caught this way.
    for (size_t at = cleaned.find(kJoinerText); at != std::string::npos; at = cleaned.find(kJoinerText, at)) {
        cleaned.erase(at, kJoinerText.size());
    }
    return cleaned;
}

// True only when one match covers the whole text. The pattern matches a single character, so "😀"
// (match length 2 of 2) passes and "😀a" (2 of 3) does not.
bool SDTextLimitTool::hasEmoji(const std::string& text) {
    const auto& regex = emojiRegex();
    if (!regex || text.empty()) return false;
    const NSRange whole = NSMakeRange(0, NSString::length(text));
    const NSRange match = regex->rangeOfFirstMatchInString(text, NSMatchingAnchored, whole);
    return match.location == 0 && match.length == whole.length;
}

bool SDTextLimitTool::isContainsSpecialCharacters(const std::string& text) {
    const auto& regex = specialRegex();
    return regex && regex->numberOfMatchesInString(text, 0, NSMakeRange(0, NSString::length(text))) > 0;
}

std::string SDTextLimitTool::filterCharactors(const std::string& text) {
    return filterCharactor(text, specialCharacterPattern());
}

// The pattern describes what is removed, not what stays. It is compiled on each call, unlike the
// two cached expressions.
std::string SDTextLimitTool::filterCharactor(const std::string& text, const std::string& regex) {
    return removingMatches(text, compiled(regex));
}

// The index counts UTF-16 units. When it falls inside a composed character, the cut moves back to
// that character's start: "ab😀" at index 3 gives "ab".
std::string SDTextLimitTool::subStringWith(const std::string& text, uint64_t index) {
    if (index >= NSString::length(text)) return text;
    const NSRange sequence = NSString::rangeOfComposedCharacterSequenceAtIndex(text, NSUInteger(index));
    return NSString::substringToIndex(text, sequence.location);
}

// The two encodings differ in size: a common Chinese character takes 3 bytes in UTF-8 and 2 in
// GB18030.
uint64_t SDTextLimitTool::byteLength(const std::string& text, bool gb18030) {
    return gb18030 ? NSString::lengthOfBytesUsingEncoding(text, NSGB18030StringEncoding) : text.size();
}

// Adds up whole characters until the next one would pass the limit. With 7 bytes, "中文字" in UTF-8
// sums to 3, 6, 9 and is cut to "中文"; in GB18030 it sums to 2, 4, 6 and stays whole. A negative
// limit acts as 0.
std::string SDTextLimitTool::prefixWithinLimit(const std::string& text, int64_t limit, bool bytes, bool gb18030) {
    if (limit < 0) limit = 0;
    uint64_t sum = 0;
    size_t keep = 0;  // UTF-8 bytes of the whole characters that fit
    bool done = false;
    NSString::enumerateComposedCharacters(text, [&](const std::string& character, NSRange range, bool* stop) {
        sum += bytes ? byteLength(character, gb18030) : range.length;
        if (sum > uint64_t(limit)) {
            done = true;
            *stop = true;
            return;
        }
        // Advances in UTF-8 bytes whatever unit sum uses, because substr below cuts the string by
        // bytes.
        keep += character.size();
    });
    return done ? text.substr(0, keep) : text;
}

void SDTextLimitTool::restrictionInputTextField(UITextField& field, int64_t maxNumber, bool isBytes) {
    // Cutting under an input method would break its composition; the commit is an edit of its own.
    if (field.markedTextRange()) return;
    const std::string text = field.text();
    // The field's tag selects the encoding. The length check and the cut must both use this value,
    // or they would disagree about what fits.
    const bool gb18030 = isBytes && field.tag() == SADeviceNameTextFieldTag;
    if (isBytes) {
        // Counted in bytes whatever the keyboard: the limit stands for a byte buffer on the device.
        if (byteLength(text, gb18030) <= uint64_t(std::max<int64_t>(maxNumber, 0))) return;
        field.setText(prefixWithinLimit(text, maxNumber, true, gb18030));
        return;
    }
    if (NSString::length(text) <= uint64_t(std::max<int64_t>(maxNumber, 0))) return;
    // Read before setText, which can move the caret, and then fitted to the shorter text: a caret
    // at 12 lands at 10 after a cut to 10 units.
    const NSRange selection = field.selectedRange();
    const std::string cut = isZhHans(field.textInputMode()) ? prefixWithinLimit(text, maxNumber, false, false)
                                                            : subStringWith(text, uint64_t(maxNumber));
    field.setText(cut);
    field.setSelectedRange(clamped(selection, NSString::length(cut)));
}

void SDTextLimitTool::restrictionInputTextFieldMaskSpecialCharacter(UITextField& field, int64_t maxNumber,
                                                                    bool isBytes) {
    if (field.markedTextRange()) return;
    const std::string text = field.text();
    // A step that removes nothing (a sign such as U+00A9 counts as emoji yet lies in the kept set) gives
    // way to the next one, so such a text is still filtered and cut.
    if (isContainsEmoji(text) || hasEmoji(text)) {
        const std::string cleaned = disableEmoji(text);
        if (cleaned != text) return field.setText(cleaned);
    }
    if (isContainsSpecialCharacters(text)) {
        const std::string cleaned = filterCharactors(text);
        if (cleaned != text) return field.setText(cleaned);
    }
    restrictionInputTextField(field, maxNumber, isBytes);
}

void SDTextLimitTool::restrictionInputTextFieldForbidEmoj(UITextField& field, int64_t maxNumber, bool isBytes,
                                                          int64_t preLocation) {
    if (field.markedTextRange()) return;
    const std::string text = field.text();
    // An empty text gives caret 0, which also keeps the lookup below from asking for the unit
    // before the start.
    const int64_t caret = text.empty() ? 0 : int64_t(field.selectedRange().location);
    // When preLocation lies before the caret, caret + shift equals preLocation: with 5 and 7 the
    // shift is -2 and the caret returns to 5. Otherwise the shift is 0 and the caret keeps its
    // place.
    const int64_t shift = preLocation < caret ? preLocation - caret : 0;
    // A unit before the caret with no UTF-8 form of its own: none at all, or half a surrogate pair.
    const bool halfBeforeCaret = caret == 0 || isSurrogate(NSString::characterAtIndex(text, NSUInteger(caret - 1)));
    // The surrogate test catches pairs the other two miss: in "a🤔" the code point 0x1F914 is above
    // isEmojiSequence's range and the "a" makes hasEmoji false, yet the unit before a caret at the
    // end is half a pair.
    if (isContainsEmoji(text) || hasEmoji(text) || halfBeforeCaret) {
        const std::string cleaned = disableEmoji(text);
        // Nothing removed: the caret stays where the user put it and the limit applies.
        if (cleaned != text) {
            field.setText(cleaned);
            // Removal may shorten the text by more than the shift, so the caret is held within the
            // cleaned length.
            const int64_t location = std::clamp<int64_t>(caret + shift, 0, int64_t(NSString::length(cleaned)));
            field.setSelectedRange(NSMakeRange(NSUInteger(location), 0));
            return;
        }
    }
    restrictionInputTextField(field, maxNumber, isBytes);
}

void SDTextLimitTool::restrictionInputTextViewMaskSpecialCharacter(UITextView& view, int64_t maxNumber,
                                                                   bool isBytes) {
    if (view.markedTextRange()) return;
    const std::string text = view.text();
    if (isContainsEmoji(text)) {
        const std::string cleaned = disableEmoji(text);
        if (cleaned != text) return view.setText(cleaned);
    }
    if (isContainsSpecialCharacters(text)) {
        const std::string cleaned = filterCharactors(text);
        if (cleaned != text) return view.setText(cleaned);
    }
    restrictionInputTextView(view, maxNumber, isBytes);
}

// The byte flag is not used here: maxNumber counts UTF-16 units for text views.
void SDTextLimitTool::restrictionInputTextView(UITextView& view, int64_t maxNumber, bool /*isBytes*/) {
    if (view.markedTextRange()) return;
    const std::string text = view.text();
    // A negative maximum is raised to 0 before the unsigned conversion, which would otherwise turn
    // it into a huge limit.
    if (NSString::length(text) <= uint64_t(std::max<int64_t>(maxNumber, 0))) return;
    // Whole composed characters with every keyboard: a cut at a bare UTF-16 offset could split a pair.
    view.setText(prefixWithinLimit(text, maxNumber, false, false));
}
