/*
 * Implements text with attributes as one UTF-8 string plus a list of runs, each run giving a
 * length in UTF-16 units and the attributes that hold over it. Lookups walk the runs from the
 * start, adding up lengths to find positions. Attribute edits clamp the range, split the runs at
 * its ends, change the runs between and merge equal neighbours again. Text edits all pass through
 * replaceRange, which changes the string, the length and the runs together. The run lengths must
 * add up to the stored length, or every later position is off.
 */
#include "UIKit/NSAttributedString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UIKit/NSTextAttachment.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/TextUnits.h"

namespace {

// The byte offset where a range ending at the UTF-16 offset ends: past the whole pair when the offset
// falls inside a surrogate pair.
size_t endOffset(const std::string& text, NSUInteger units) {
    size_t end = TextUnits::utf8Offset(text, units);
    // An offset inside a pair maps to the byte where the pair starts, which converts back to fewer
    // units than asked for. With a letter followed by an emoji, offset 2 gives byte 1, or 1 unit,
    // so the end is taken from offset 3, byte 5.
    if (TextUnits::utf16Offset(text, end) < units) end = TextUnits::utf8Offset(text, units + 1);
    return end;
}

}  // namespace

// ---- NSAttributeValue ----

double NSAttributeValue::doubleValue() const {
    const double* number = std::get_if<double>(&_value);
    return number ? *number : 0;
}

NSInteger NSAttributeValue::integerValue() const {
    double number = doubleValue();
    // Converting NaN or an infinity to an integer is undefined in C++, so both give 0.
    if (!std::isfinite(number)) return 0;
    // The bounds lie just inside the 64-bit range (about 9.223e18), so the conversion cannot
    // overflow. It cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return NSInteger(std::clamp(number, -9.2e18, 9.2e18));
}

std::shared_ptr<NSObject> NSAttributeValue::object() const {
    const auto* object = std::get_if<std::shared_ptr<NSObject>>(&_value);
    return object ? *object : nullptr;
}

bool NSAttributeValue::operator==(const NSAttributeValue& other) const {
    if (_value.index() != other._value.index()) return false;
    // The same object counts as equal without asking isEqual. This comparison decides which runs
    // merge, so two separate but equal fonts do not keep runs apart.
    if (auto object = this->object()) {
        auto otherObject = other.object();
        return object == otherObject || object->isEqual(otherObject);
    }
    return _value == other._value;
}

std::string NSAttributeValue::description() const {
    if (isNil()) return "(null)";
    if (const auto* t = text()) return *t;
    if (isNumber()) {
        char number[40];
        // Six significant digits, without trailing zeros: 17 prints as "17" and 0.5 as "0.5".
        std::snprintf(number, sizeof number, "%g", doubleValue());
        return number;
    }
    // Only an object is left here, and it is not null, because the constructor turns a null
    // pointer into nil.
    return object()->description();
}

// ---- NSAttributedString ----

NSAttributedString::NSAttributedString(std::string_view text) : NSAttributedString(text, {}) {}

// The length is counted on the cleaned string, not on the argument, since replacing ill-formed
// bytes can change the count. This relies on _string being declared before _length.
NSAttributedString::NSAttributedString(std::string_view text, NSAttributes attributes)
    : _string(TextUnits::sanitizedUtf8(text)), _length(TextUnits::utf16Length(_string)) {
    // An empty text gets no run, so its attributes are dropped; a run of length 0 would break the
    // rule that runs are never empty.
    if (_length) _runs.push_back({_length, std::move(attributes)});
}

NSAttributedString NSAttributedString::attributedStringWithAttachment(const std::shared_ptr<NSTextAttachment>& attachment) {
    NSAttributes attributes;
    if (attachment) attributes[NSAttachmentAttributeName] = attachment;
    // The three bytes are U+FFFC, the object replacement character, which takes one UTF-16 unit. A
    // null attachment still gives this character, but without the attribute.
    return NSAttributedString("\xEF\xBF\xBC", attributes);
}

// Returns the number of runs, with the text's length as start, for an index at or past the end.
// With runs of 3 and 2 units, index 3 gives run 1 starting at 3, and index 5 gives 2 starting at
// 5.
size_t NSAttributedString::runIndexAt(NSUInteger index, NSUInteger* runStart) const {
    NSUInteger start = 0;
    for (size_t i = 0; i < _runs.size(); ++i) {
        if (index < start + _runs[i].length) {
            if (runStart) *runStart = start;
            return i;
        }
        start += _runs[i].length;
    }
    if (runStart) *runStart = _length;
    return _runs.size();
}

NSAttributes NSAttributedString::attributesAtIndex(NSUInteger index, NSRange* effectiveRange) const {
    NSUInteger start = 0;
    size_t i = runIndexAt(index, &start);
    if (i == _runs.size()) {
        if (effectiveRange) *effectiveRange = {_length, 0};
        return {};
    }
    if (effectiveRange) *effectiveRange = {start, _runs[i].length};
    return _runs[i].attributes;
}

NSAttributes NSAttributedString::attributesAtIndex(NSUInteger index, NSRange* longest, NSRange limit) const {
    NSRange effective;
    NSAttributes attributes = attributesAtIndex(index, &effective);
    if (longest) {
        // When the index lies outside the limit, the range comes back empty at the index, although
        // the attributes there are still returned.
        NSRange cut = NSIntersectionRange(effective, TextUnits::clampedRange(limit, _length));
        *longest = NSLocationInRange(index, cut) ? cut : NSRange{std::min(index, _length), 0};
    }
    return attributes;
}

NSAttributeValue NSAttributedString::attribute(std::string_view name, NSUInteger index, NSRange* effectiveRange) const {
    NSUInteger start = 0;
    size_t i = runIndexAt(index, &start);
    if (i == _runs.size()) {
        if (effectiveRange) *effectiveRange = {_length, 0};
        return {};
    }
    auto valueOf = [&](size_t run) {
        auto found = _runs[run].attributes.find(name);
        return found == _runs[run].attributes.end() ? NSAttributeValue() : found->second;
    };
    // A run without the attribute reads as nil, so neighbouring runs that both lack it also count
    // as agreeing.
    NSAttributeValue value = valueOf(i);
    if (effectiveRange) {
        // Runs differ in some attribute; for one attribute the range reaches over neighbours that agree.
        size_t first = i, last = i;
        // If runs of 3 and 2 units share a font but differ in colour, asking for the font at index
        // 4 starts with {3, 2} and widens to {0, 5}.
        NSUInteger begin = start, end = start + _runs[i].length;
        while (first > 0 && valueOf(first - 1) == value) begin -= _runs[--first].length;
        while (last + 1 < _runs.size() && valueOf(last + 1) == value) end += _runs[++last].length;
        *effectiveRange = {begin, end - begin};
    }
    return value;
}

NSAttributeValue NSAttributedString::attribute(std::string_view name, NSUInteger index, NSRange* longest,
                                               NSRange limit) const {
    NSRange effective;
    NSAttributeValue value = attribute(name, index, &effective);
    if (longest) {
        NSRange cut = NSIntersectionRange(effective, TextUnits::clampedRange(limit, _length));
        *longest = NSLocationInRange(index, cut) ? cut : NSRange{std::min(index, _length), 0};
    }
    return value;
}

void NSAttributedString::enumerateAttributesInRange(NSRange range, NSAttributedStringEnumerationOptions options,
                                                    const AttributesBlock& block) const {
    range = TextUnits::clampedRange(range, _length);
    if (!range.length || !block) return;
    struct Piece {
        NSRange range;
        NSAttributes attributes;
    };
    std::vector<Piece> pieces;  // a snapshot, so the block may edit the text it came from
    NSUInteger start = 0;
    for (const auto& run : _runs) {
        // The first and last runs may reach beyond the range, so each is cut to it. Runs outside
        // give an empty cut and are left out.
        NSRange cut = NSIntersectionRange({start, run.length}, range);
        if (cut.length) pieces.push_back({cut, run.attributes});
        start += run.length;
    }
    // Only the order of the calls is reversed; each range still counts from the start of the text.
    if (options & NSAttributedStringEnumerationReverse) std::reverse(pieces.begin(), pieces.end());
    bool stop = false;
    for (const auto& piece : pieces) {
        block(piece.attributes, piece.range, &stop);
        if (stop) break;
    }
}

void NSAttributedString::enumerateAttribute(std::string_view name, NSRange range,
                                            NSAttributedStringEnumerationOptions options,
                                            const AttributeBlock& block) const {
    range = TextUnits::clampedRange(range, _length);
    if (!range.length || !block) return;
    struct Piece {
        NSRange range;
        NSAttributeValue value;
    };
    std::vector<Piece> pieces;
    NSUInteger start = 0;
    for (const auto& run : _runs) {
        NSRange cut = NSIntersectionRange({start, run.length}, range);
        // Must come before the skip below, or the runs after a skipped one would be placed too
        // early.
        start += run.length;
        if (!cut.length) continue;
        auto found = run.attributes.find(name);
        NSAttributeValue value = found == run.attributes.end() ? NSAttributeValue() : found->second;
        // Cuts follow each other without gaps, so lengthening the last piece is enough to join
        // runs that differ only in other attributes. Stretches without the attribute are kept as
        // pieces with a nil value.
        if (!pieces.empty() && pieces.back().value == value)
            pieces.back().range.length += cut.length;
        else
            pieces.push_back({cut, value});
    }
    if (options & NSAttributedStringEnumerationReverse) std::reverse(pieces.begin(), pieces.end());
    bool stop = false;
    for (const auto& piece : pieces) {
        block(piece.value, piece.range, &stop);
        if (stop) break;
    }
}

NSAttributedString NSAttributedString::attributedSubstringFromRange(NSRange range) const {
    range = TextUnits::clampedRange(range, _length);
    NSAttributedString result;
    size_t begin = TextUnits::utf8Offset(_string, range.location);
    size_t end = endOffset(_string, range.max());
    result._string = _string.substr(begin, end - begin);
    result._length = TextUnits::utf16Length(result._string);
    // Measured back from the bytes, as the start may have moved to the front of a pair. For a
    // letter, an emoji and a letter, {2, 1} takes the whole emoji, so the runs are cut to {1, 2}.
    NSRange covered{TextUnits::utf16Offset(_string, begin), result._length};
    NSUInteger start = 0;
    for (const auto& run : _runs) {
        NSRange cut = NSIntersectionRange({start, run.length}, covered);
        if (cut.length) result._runs.push_back({cut.length, run.attributes});
        start += run.length;
    }
    result.mergeRuns();
    return result;
}

bool NSAttributedString::isEqualToAttributedString(const NSAttributedString& other) const {
    // Comparing run by run works because equal neighbours are merged: the same text with the same
    // attributes has the same run list however it was edited.
    if (_string != other._string || _runs.size() != other._runs.size()) return false;
    for (size_t i = 0; i < _runs.size(); ++i)
        if (_runs[i].length != other._runs[i].length || _runs[i].attributes != other._runs[i].attributes) return false;
    return true;
}

std::string NSAttributedString::description() const {
    std::string out;
    NSUInteger start = 0;
    for (const auto& run : _runs) {
        size_t begin = TextUnits::utf8Offset(_string, start), end = TextUnits::utf8Offset(_string, start + run.length);
        out += _string.substr(begin, end - begin);
        out += "{";
        for (const auto& [key, value] : run.attributes) out += "\n    " + key + " = " + value.description() + ";";
        out += "\n}";
        start += run.length;
    }
    return out;
}

// Leaves neighbours with equal attributes behind, so callers finish with mergeRuns. One run of 5
// units split for {1, 3} becomes 1, 3 and 1, and the result is {1, 2}.
std::pair<size_t, size_t> NSAttributedString::splitRuns(NSRange range) {
    auto splitAt = [&](NSUInteger index) -> size_t {
        NSUInteger start = 0;
        for (size_t i = 0; i < _runs.size(); ++i) {
            if (index == start) return i;
            if (index < start + _runs[i].length) {
                // Built before the run is shortened, as its length comes from the old one: a run
                // of 5 split at 2 leaves 2 and a tail of 3.
                Run tail{start + _runs[i].length - index, _runs[i].attributes};
                _runs[i].length = index - start;
                _runs.insert(_runs.begin() + long(i) + 1, std::move(tail));
                return i + 1;
            }
            start += _runs[i].length;
        }
        return _runs.size();
    };
    size_t first = splitAt(range.location);
    // Splitting the end second keeps first valid, because a new tail is inserted after that index.
    size_t last = splitAt(range.max());
    return {first, last};
}

void NSAttributedString::mergeRuns() {
    std::vector<Run> merged;
    merged.reserve(_runs.size());
    for (auto& run : _runs) {
        // Edits can leave neighbours that became equal, and dropping empty runs here keeps them
        // from separating two equal ones.
        if (!run.length) continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    _runs = std::move(merged);
}

// The given runs must cover exactly the UTF-16 length of the text, which must already be
// well-formed UTF-8; neither is checked here.
void NSAttributedString::replaceRange(NSRange range, std::string_view text, const std::vector<Run>& runs) {
    range = TextUnits::clampedRange(range, _length);
    // Never split a character: a range end inside a surrogate pair takes the whole pair.
    size_t begin = TextUnits::utf8Offset(_string, range.location);
    // An empty range stays an insertion point; rounding its end up inside a pair would delete the
    // pair.
    size_t end = range.length ? std::max(begin, endOffset(_string, range.max())) : begin;
    NSRange whole{TextUnits::utf16Offset(_string, begin), 0};
    whole.length = TextUnits::utf16Offset(_string, end) - whole.location;

    auto [first, last] = splitRuns(whole);
    _runs.erase(_runs.begin() + long(first), _runs.begin() + long(last));
    _runs.insert(_runs.begin() + long(first), runs.begin(), runs.end());
    _string.replace(begin, end - begin, text);
    // Uses the widened range, so removing half of an emoji takes off 2 units, the same as the runs
    // lost.
    _length = _length - whole.length + TextUnits::utf16Length(text);
    mergeRuns();
}

// ---- NSMutableAttributedString ----

void NSMutableAttributedString::addAttribute(const NSAttributedStringKey& name, NSAttributeValue value, NSRange range) {
    // Unlike a text edit, an attribute range is clamped but not widened to whole surrogate pairs.
    range = TextUnits::clampedRange(range, _length);
    if (!range.length) return;
    auto [first, last] = splitRuns(range);
    for (size_t i = first; i < last; ++i) {
        // Setting nil removes the attribute, so the run can merge with neighbours that never had
        // it.
        if (value.isNil())
            _runs[i].attributes.erase(name);
        else
            _runs[i].attributes[name] = value;
    }
    mergeRuns();
}

void NSMutableAttributedString::addAttributes(const NSAttributes& attributes, NSRange range) {
    range = TextUnits::clampedRange(range, _length);
    if (!range.length || attributes.empty()) return;
    auto [first, last] = splitRuns(range);
    for (size_t i = first; i < last; ++i)
        for (const auto& [name, value] : attributes) {
            if (value.isNil())
                _runs[i].attributes.erase(name);
            else
                _runs[i].attributes[name] = value;
        }
    mergeRuns();
}

void NSMutableAttributedString::setAttributes(const NSAttributes& attributes, NSRange range) {
    range = TextUnits::clampedRange(range, _length);
    if (!range.length) return;
    auto [first, last] = splitRuns(range);
    // Replaces the whole set, so attributes not named in the new one are lost, unlike in
    // addAttributes.
    for (size_t i = first; i < last; ++i) _runs[i].attributes = attributes;
    mergeRuns();
}

void NSMutableAttributedString::removeAttribute(std::string_view name, NSRange range) {
    range = TextUnits::clampedRange(range, _length);
    if (!range.length) return;
    auto [first, last] = splitRuns(range);
    for (size_t i = first; i < last; ++i) {
        // The map can be searched with a string_view without building a key string; erasing
        // through the iterator keeps it so.
        auto found = _runs[i].attributes.find(name);
        if (found != _runs[i].attributes.end()) _runs[i].attributes.erase(found);
    }
    mergeRuns();
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, std::string_view text) {
    range = TextUnits::clampedRange(range, _length);
    std::string clean = TextUnits::sanitizedUtf8(text);
    NSUInteger units = TextUnits::utf16Length(clean);
    // Read before replaceRange, which may erase the run they come from. They stay empty when the
    // whole text is empty.
    NSAttributes inherited;
    if (range.length)
        inherited = attributesAtIndex(range.location);
    else if (range.location > 0)
        inherited = attributesAtIndex(range.location - 1);
    else if (_length)
        inherited = attributesAtIndex(0);
    std::vector<Run> runs;
    if (units) runs.push_back({units, std::move(inherited)});
    replaceRange(range, clean, runs);
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const NSAttributedString& text) {
    replaceRange(range, text._string, text._runs);
}

void NSMutableAttributedString::insertAttributedString(const NSAttributedString& text, NSUInteger location) {
    replaceRange(NSMakeRange(std::min(location, _length), 0), text._string, text._runs);
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& text) {
    replaceRange(NSMakeRange(_length, 0), text._string, text._runs);
}

// The parts on either side may become one run: deleting a plain letter between two bold ones
// leaves a single bold run of 2 units.
void NSMutableAttributedString::deleteCharactersInRange(NSRange range) { replaceRange(range, {}, {}); }

NSAttributes NSPlainTextAttributes(std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color, NSTextAlignment alignment) {
    NSAttributes attributes{{NSFontAttributeName, std::move(font)}, {NSForegroundColorAttributeName, std::move(color)}};
    if (alignment != NSTextAlignmentNatural) {
        // Changes a copy, because the default style object is shared.
        auto style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
        style->setAlignment(alignment);
        attributes[NSParagraphStyleAttributeName] = NSAttributeValue(std::shared_ptr<NSParagraphStyle>(style));
    }
    return attributes;
}
