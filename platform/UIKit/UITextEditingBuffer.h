#pragma once
// The editable text of a text field or text view: the attributed text, the selection and the marked
// (composing) range, all in UTF-16 units, kept on composed-character boundaries. A value; the inputs
// ask their delegates and send their events around its edits.

#include <optional>
#include <string>

#include "Foundation/NSRange.h"
#include "UIKit/NSAttributedString.h"

class UITextEditingBuffer {
public:
    const NSAttributedString& attributedText() const { return _text; }
    const std::string& text() const { return _text.string(); }
    NSUInteger length() const { return _text.length(); }

    // Replaces everything; the caret goes to the end, nothing stays marked.
    void setText(const std::string& text, const NSAttributes& attributes);
    void setAttributedText(const NSAttributedString& text);
    // Sets one attribute over the whole text (a font or colour set on the input).
    void addAttribute(const NSAttributedStringKey& key, const NSAttributeValue& value);

    NSRange selectedRange() const { return _selected; }
    // Clamped to the text and widened to whole composed characters.
    void setSelectedRange(NSRange range);
    const std::optional<NSRange>& markedRange() const { return _marked; }
    void unmark() { _marked.reset(); }

    // What a key replaces: the marked text, else the selection.
    NSRange replacementRange() const { return _marked ? *_marked : _selected; }
    // What deleting backward removes: the selection when it is not empty, else the composed character
    // before the caret (inside the marked text while composing); empty at the start.
    NSRange deletionRange() const;

    // Replaces the range with the text in the typing attributes (those before the range, else the
    // defaults); the caret goes after it. marked: the new text becomes the marked range (and the
    // selection inside it is markedSelection); otherwise an edit inside the marked text keeps the rest
    // marked and any other edit ends the composition.
    void replace(NSRange range, const std::string& text, const NSAttributes& defaults, bool marked = false,
                 NSRange markedSelection = {~NSUInteger(0), 0});

private:
    NSMutableAttributedString _text;
    NSRange _selected{0, 0};
    std::optional<NSRange> _marked;
};
