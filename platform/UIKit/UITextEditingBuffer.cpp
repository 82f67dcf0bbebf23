/*
 * Changes the text and moves the selection and marked range in the same call, so their offsets fit
 * the new text. An input takes replacementRange or deletionRange, hands it to replace and reads
 * the new selection back. No delegate is asked and no event sent here.
 */
#include "UIKit/UITextEditingBuffer.h"

#include <algorithm>

#include "Foundation/NSString.h"

void UITextEditingBuffer::setText(const std::string& text, const NSAttributes& attributes) {
    _text = NSMutableAttributedString(text, attributes);
    _selected = NSMakeRange(_text.length(), 0);
    _marked.reset();
}

void UITextEditingBuffer::setAttributedText(const NSAttributedString& text) {
    _text = NSMutableAttributedString(text);
    _selected = NSMakeRange(_text.length(), 0);
    _marked.reset();
}

void UITextEditingBuffer::addAttribute(const NSAttributedStringKey& key, const NSAttributeValue& value) {
    if (_text.length() > 0) _text.addAttribute(key, value, NSMakeRange(0, _text.length()));
}

void UITextEditingBuffer::setSelectedRange(NSRange range) {
    NSUInteger length = _text.length();
    NSUInteger start = std::min(range.location, length);
    // Compares with the room left instead of adding first, so a huge length cannot wrap: in 5
    // units, location 3 with the largest length ends at 5.
    NSUInteger end = std::min(range.length > length - start ? length : start + range.length, length);
    if (start == end) {
        // A caret inside a composed character moves to its start.
        NSRange cluster = NSString::rangeOfComposedCharacterSequenceAtIndex(_text.string(), start);
        if (start < length && cluster.location < start) start = cluster.location;
        _selected = NSMakeRange(start, 0);
        return;
    }
    // In "a" followed by a two-unit emoji, {1, 1} becomes {1, 2}.
    NSRange whole = NSString::rangeOfComposedCharacterSequencesForRange(_text.string(), NSMakeRange(start, end - start));
    _selected = whole;
}

NSRange UITextEditingBuffer::deletionRange() const {
    if (_selected.length > 0) return _selected;
    NSUInteger caret = _selected.location;
    // While composing, deletion stops at the start of the marked text; a caret outside it or at
    // its very start may go back to 0.
    NSUInteger floor = _marked && caret > _marked->location && caret <= NSMaxRange(*_marked) ? _marked->location : 0;
    if (caret <= floor) return NSMakeRange(caret, 0);
    // The caret is above the floor here, so caret - 1 cannot wrap.
    NSRange cluster = NSString::rangeOfComposedCharacterSequenceAtIndex(_text.string(), caret - 1);
    NSUInteger start = std::max(cluster.location, floor);
    return NSMakeRange(start, caret - start);
}

void UITextEditingBuffer::replace(NSRange range, const std::string& text, const NSAttributes& defaults, bool marked,
                                  NSRange markedSelection) {
    NSUInteger length = _text.length();
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    NSAttributes attributes = defaults;
    if (length > 0) {
        // Read before the text changes. At location 0 the first character's attributes serve, so
        // the defaults matter just for an empty text.
        NSUInteger from = range.location > 0 ? range.location - 1 : 0;
        attributes = _text.attributesAtIndex(from);
    }
    NSUInteger inserted = NSString::length(text);
    _text.replaceCharactersInRange(range, NSAttributedString(text, attributes));
    if (marked) {
        // An empty composition ends composing and leaves a plain caret.
        if (inserted == 0) {
            _marked.reset();
            _selected = NSMakeRange(range.location, 0);
            return;
        }
        _marked = NSMakeRange(range.location, inserted);
        // Relative to the new text; the default location, the largest value, clamps to its end.
        NSUInteger at = std::min(markedSelection.location, inserted);
        NSUInteger len = std::min(markedSelection.length, inserted - at);
        _selected = NSMakeRange(range.location + at, len);
        return;
    }
    if (_marked) {
        bool inside = range.location >= _marked->location && NSMaxRange(range) <= NSMaxRange(*_marked);
        // Replacing exactly the marked range commits it. A smaller edit inside resizes it: 4
        // marked units with 1 replaced by 2 become 5.
        if (inside && !(range == *_marked)) {
            _marked->length = _marked->length - range.length + inserted;
            if (_marked->length == 0) _marked.reset();
        } else {
            _marked.reset();
        }
    }
    _selected = NSMakeRange(range.location + inserted, 0);
}
