/*
 * Text is held as UTF-8 bytes, while positions and lengths are counted in UTF-16 code units, and
 * the code here translates between the two. The offset and slicing functions step through the
 * bytes with decodeUtf8, which reads malformed bytes as U+FFFD, so they agree on how many units a
 * text has. Grapheme, case, normalisation and transform work goes through ICU: toUnicode builds a
 * UTF-16 copy and fromUnicode turns the result back into UTF-8. The grapheme iterator and the
 * transliterators are kept per thread, so no lock is taken for them. Out-of-range positions are
 * clamped to the text.
 */
#include "Foundation/NSString.h"

#include <memory>
#include <unordered_map>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "Foundation/NSStringPrivate.h"

// ---- Shared helpers ----

namespace NSStringPrivate {

// Decodes the code point starting at byte i, which must be below s.size(). Returns the code point,
// the bytes it took and whether they were well formed. The size is at least 1 even for malformed
// input, and the loops that advance by it rely on that to end. Example: E2 82 41 gives U+FFFD with
// size 2, and the 41 is then read as "A" by the next call.
Decoded decodeUtf8(std::string_view s, size_t i) {
    unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    size_t need;
    char32_t cp;
    // Bounds for the next continuation byte. Some lead bytes narrow them for the first
    // continuation byte only; the loop then resets them to 80..BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        // 80..C1 and F5..FF cannot start a sequence, so one byte is consumed and decoding resumes
        // at the next.
        return {0xFFFD, 1, false};
    }
    size_t j = i + 1;
    for (size_t k = 0; k < need; ++k, ++j) {
        // The text ends inside the sequence: the bytes that are left become one U+FFFD.
        if (j >= s.size()) return {0xFFFD, j - i, false};
        unsigned char b = static_cast<unsigned char>(s[j]);
        // The offending byte is not counted in the size, because it may start a valid character of
        // its own.
        if (b < lo || b > hi) return {0xFFFD, j - i, false};
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

// Surrogates and values past U+10FFFF are replaced by U+FFFD first, so what is appended is
// well-formed UTF-8 for whatever cp is passed in.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Finds the byte offset of a UTF-16 offset by walking from the start, so the cost grows with the
// target. A target past the end gives text.size(). When it falls between the two halves of a
// surrogate pair, roundUp picks the byte after the character, otherwise its first byte. Example:
// in "a😀b", target 2 gives 5 rounded up and 1 rounded down.
size_t byteOffset(std::string_view text, NSUInteger target, bool roundUp) {
    NSUInteger units = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (units >= target) return i;
        auto d = decodeUtf8(text, i);
        unsigned width = utf16Width(d.codePoint);
        if (units + width > target) return roundUp ? i + d.size : i;  // inside a surrogate pair
        units += width;
        i += d.size;
    }
    return text.size();
}

// The length is compared with what is left after the location instead of adding the two, since
// location + length could wrap for a huge length. In the result that sum is at most `length`.
NSRange clampRange(NSRange range, NSUInteger length) {
    NSUInteger location = range.location > length ? length : range.location;
    NSUInteger rest = length - location;
    return {location, range.length > rest ? rest : range.length};
}

// Shrinks a range so that neither end splits a surrogate pair: the start moves forward past a
// trailing half, the end moves back before a leading one. With a pair at units 1 and 2, the range
// {1, 1} becomes {1, 0}.
NSRange innerRange(const icu::UnicodeString& u, NSRange range) {
    NSRange r = clampRange(range, static_cast<NSUInteger>(u.length()));
    int32_t begin = static_cast<int32_t>(r.location), end = static_cast<int32_t>(r.location + r.length);
    if (begin > 0 && begin < u.length() && U16_IS_TRAIL(u[begin]) && U16_IS_LEAD(u[begin - 1])) ++begin;
    if (end > 0 && end < u.length() && U16_IS_TRAIL(u[end]) && U16_IS_LEAD(u[end - 1])) --end;
    // For an empty range in the middle of a pair both ends move and cross over, so the end is
    // pulled back to the start.
    if (end < begin) end = begin;
    return {static_cast<NSUInteger>(begin), static_cast<NSUInteger>(end - begin)};
}

// Malformed bytes become U+FFFD exactly as in the byte walks, so an index into the result is also
// a valid UTF-16 offset for the other functions here.
icu::UnicodeString toUnicode(std::string_view text) {
    icu::UnicodeString out;
    if (isASCII(text)) {
        out = icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()), icu::UnicodeString::kInvariant);
        return out;
    }
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        out.append(static_cast<UChar32>(d.codePoint));
        i += d.size;
    }
    return out;
}

std::string fromUnicode(const char16_t* units, size_t count) {
    std::string out;
    // A lower bound: each UTF-16 unit needs at least one UTF-8 byte, and non-ASCII text makes the
    // string grow further.
    out.reserve(count);
    for (size_t i = 0; i < count;) {
        char32_t c = units[i++];
        // i has already moved past c, so units[i] is the candidate for the trailing half; the
        // bounds check covers a lead surrogate at the very end.
        if (U16_IS_LEAD(c) && i < count && U16_IS_TRAIL(units[i]))
            c = U16_GET_SUPPLEMENTARY(c, units[i++]);
        appendUtf8(out, c);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

std::string fromUnicode(const icu::UnicodeString& text) {
    return fromUnicode(text.getBuffer(), static_cast<size_t>(text.length()));
}

}  // namespace NSStringPrivate

using namespace NSStringPrivate;

namespace {

// One grapheme iterator per thread: making one is costly and an iterator is not shareable.
icu::BreakIterator* characterIterator() {
    // The initialiser runs once per thread. A failure is kept as null and not tried again, so
    // callers must handle a null iterator. The iterator is shared by all users on the thread, each
    // of which sets its own text before reading positions.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return iterator.get();
}

// Grapheme boundaries of a UTF-16 text, from 0 to its length.
std::vector<int32_t> graphemeBoundaries(const icu::UnicodeString& text) {
    std::vector<int32_t> bounds;
    icu::BreakIterator* it = characterIterator();
    if (!it) {  // no ICU data: code points
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) bounds.push_back(i);
        // The loop stops before the length, so the end is added here to give the list the same
        // shape as the iterator's: for "ab" it is 0, 1, 2.
        bounds.push_back(text.length());
        return bounds;
    }
    it->setText(text);
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) bounds.push_back(b);
    it->setText(icu::UnicodeString());  // drop the reference to the caller's text
    // The list is never empty, so composedCharacterCount can subtract 1 from its size without
    // wrapping.
    if (bounds.empty()) bounds.push_back(0);
    return bounds;
}

}  // namespace

namespace NSString {

// ---- UTF-16 view ----

NSUInteger length(std::string_view text) {
    // Counts UTF-16 units: one for a code point below U+10000, two above. A malformed sequence
    // counts as one, for its U+FFFD.
    NSUInteger units = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++units;
            ++i;
            continue;
        }
        auto d = decodeUtf8(text, i);
        units += utf16Width(d.codePoint);
        i += d.size;
    }
    return units;
}

// Returns one half of a surrogate pair when the index falls on it, and 0 past the end, which
// cannot be told from a U+0000 in the text. Each call walks from the start, so reading a whole
// text by index takes quadratic time; utf16() gives all units in one walk.
unichar characterAtIndex(std::string_view text, NSUInteger index) {
    NSUInteger units = 0;
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        if (d.codePoint >= 0x10000) {
            if (index == units) return static_cast<unichar>(U16_LEAD(d.codePoint));
            if (index == units + 1) return static_cast<unichar>(U16_TRAIL(d.codePoint));
            units += 2;
        } else {
            if (index == units) return static_cast<unichar>(d.codePoint);
            ++units;
        }
        i += d.size;
    }
    return 0;
}

// Rounds inwards: the start goes up and the end goes down, so a character only half covered is
// left out. In "a😀b" the range {2, 2} gives bytes 5 to 6, which is just "b".
std::pair<size_t, size_t> utf8RangeFromUtf16Range(std::string_view text, NSRange range) {
    // The limit is the largest NSUInteger, so this only keeps location + length from wrapping;
    // byteOffset deals with positions past the end.
    NSRange r = clampRange(range, ~NSUInteger(0));
    size_t begin = byteOffset(text, r.location, true);
    NSUInteger endUnits = r.location + r.length;
    size_t end = byteOffset(text, endUnits, false);
    if (end < begin) end = begin;  // a range inside one surrogate pair selects nothing
    return {begin, end};
}

NSRange utf16RangeFromUtf8Range(std::string_view text, size_t begin, size_t end) {
    // Reversed bounds become an empty range at begin, which also keeps the subtraction below from
    // wrapping.
    if (end < begin) end = begin;
    NSUInteger location = utf16OffsetFromUtf8Offset(text, begin);
    NSUInteger last = utf16OffsetFromUtf8Offset(text, end);
    return {location, last - location};
}

size_t utf8OffsetFromUtf16Offset(std::string_view text, NSUInteger utf16Offset) {
    return byteOffset(text, utf16Offset, false);
}

// Counts the units of the characters that end at or before the byte offset. An offset inside a
// sequence therefore gives the position of that character: for the two-byte "é", offset 1 gives 0
// and offset 2 gives 1. An offset past the end gives the full length.
NSUInteger utf16OffsetFromUtf8Offset(std::string_view text, size_t utf8Offset) {
    NSUInteger units = 0;
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        if (i + d.size > utf8Offset) return units;
        units += utf16Width(d.codePoint);
        i += d.size;
    }
    return units;
}

std::string substringWithRange(std::string_view text, NSRange range) {
    auto [begin, end] = utf8RangeFromUtf16Range(text, range);
    return std::string(text.substr(begin, end - begin));
}

// Rounds up, while substringToIndex rounds down. An index inside a surrogate pair thus drops the
// character from both parts, and joining them does not give back the text.
std::string substringFromIndex(std::string_view text, NSUInteger index) {
    return std::string(text.substr(byteOffset(text, index, true)));
}

std::string substringToIndex(std::string_view text, NSUInteger index) {
    return std::string(text.substr(0, byteOffset(text, index, false)));
}

// Rounds outwards, the opposite of utf8RangeFromUtf16Range. In "a😀b", replacing {2, 1} with "X"
// gives "aXb". Even an empty range inside the pair replaces the whole character. A location past
// the end appends.
std::string stringByReplacingCharactersInRange(std::string_view text, NSRange range, std::string_view replacement) {
    NSRange r = clampRange(range, ~NSUInteger(0));
    // Both sides round outwards, so a surrogate pair cut by the range goes with it.
    size_t begin = byteOffset(text, r.location, false);
    size_t end = byteOffset(text, r.location + r.length, true);
    std::string out(text.substr(0, begin));
    out += replacement;
    out += text.substr(end);
    return out;
}

std::u16string utf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        if (d.codePoint >= 0x10000) {
            out += static_cast<char16_t>(U16_LEAD(d.codePoint));
            out += static_cast<char16_t>(U16_TRAIL(d.codePoint));
        } else {
            out += static_cast<char16_t>(d.codePoint);
        }
        i += d.size;
    }
    return out;
}

std::string fromUtf16(std::u16string_view text) { return fromUnicode(text.data(), text.size()); }

// ---- Composed characters ----

NSRange rangeOfComposedCharacterSequenceAtIndex(std::string_view text, NSUInteger index) {
    icu::UnicodeString u = toUnicode(text);
    NSUInteger len = static_cast<NSUInteger>(u.length());
    if (index >= len) return {len, 0};
    icu::BreakIterator* it = characterIterator();
    int32_t i = static_cast<int32_t>(index), start, end;
    if (it) {
        // Only the neighbourhood of the index is looked at.
        it->setText(u);
        i = u.getChar32Start(i);  // the iterator reads a trailing surrogate as its own position
        // Inside a cluster the start is the boundary before i, and the end is the next boundary
        // after that start. For "e" followed by U+0301, index 1 gives start 0 and end 2.
        start = it->isBoundary(i) ? i : it->preceding(i);
        end = it->following(start);
        it->setText(icu::UnicodeString());
    } else {
        start = u.getChar32Start(i);
        end = u.moveIndex32(start, 1);
    }
    // The iterator reports DONE, which is negative, when it finds no boundary; the answer is then
    // the single unit at the index.
    if (start < 0 || end <= start) return {index, 1};
    return {static_cast<NSUInteger>(start), static_cast<NSUInteger>(end - start)};
}

NSRange rangeOfComposedCharacterSequencesForRange(std::string_view text, NSRange range) {
    icu::UnicodeString u = toUnicode(text);
    NSUInteger len = static_cast<NSUInteger>(u.length());
    NSRange r = clampRange(range, len);
    // Widens the range to whole clusters. With "a", "e", U+0301, "b" the boundaries are 0, 1, 3,
    // 4, so {2, 1} becomes {1, 2}.
    auto bounds = graphemeBoundaries(u);
    NSUInteger start = r.location, end = r.location + r.length;
    // Start: the boundary at or before the location; end: the boundary at or after the range's end.
    for (int32_t b : bounds)
        if (static_cast<NSUInteger>(b) <= r.location) start = static_cast<NSUInteger>(b);
    // An empty range stays empty but moves to the start of the cluster it lies in.
    if (r.length > 0) {
        // The last boundary is the text's length and the range was clamped to it, so a match is
        // found.
        for (int32_t b : bounds)
            if (static_cast<NSUInteger>(b) >= end) {
                end = static_cast<NSUInteger>(b);
                break;
            }
    } else {
        end = start;
    }
    return {start, end - start};
}

NSUInteger composedCharacterCount(std::string_view text) {
    if (text.empty()) return 0;
    // Boundaries include both 0 and the end, one more than there are clusters.
    return graphemeBoundaries(toUnicode(text)).size() - 1;
}

void enumerateComposedCharacters(std::string_view text,
                                 const std::function<void(const std::string&, NSRange, bool*)>& block) {
    if (!block || text.empty()) return;
    icu::UnicodeString u = toUnicode(text);
    // The boundaries are copied out before any block runs, so a block may call functions that set
    // another text on the shared iterator.
    auto bounds = graphemeBoundaries(u);
    // Walk the bytes alongside the UTF-16 boundaries, so the pieces keep the text's own bytes.
    size_t byte = 0;
    NSUInteger units = 0;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        NSUInteger end = static_cast<NSUInteger>(bounds[k + 1]);
        size_t startByte = byte;
        // Advances by the same unit count as the boundaries, one for each U+FFFD, so malformed
        // bytes reach the block unchanged in their piece.
        while (byte < text.size() && units < end) {
            auto d = decodeUtf8(text, byte);
            units += utf16Width(d.codePoint);
            byte += d.size;
        }
        bool stop = false;
        block(std::string(text.substr(startByte, byte - startByte)),
              {static_cast<NSUInteger>(bounds[k]), end - static_cast<NSUInteger>(bounds[k])}, &stop);
        if (stop) return;
    }
}

// ---- Case, normalisation, transforms ----

std::string uppercaseString(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    icu::UnicodeString u = toUnicode(text);
    // The root locale keeps the result independent of the user's language, such as Turkish with
    // its dotted capital I. Full case mapping can change the length: "ß" becomes "SS", so offsets
    // into the input may not fit the result.
    u.toUpper(icu::Locale::getRoot());
    return fromUnicode(u);
}

std::string lowercaseString(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u = toUnicode(text);
    u.toLower(icu::Locale::getRoot());
    return fromUnicode(u);
}

// Splits the text into alternating runs of separators and words. Separators are copied as they
// are; each word gets a capital at its start and lower case after it, so "hello wORLD" becomes
// "Hello World" and "jean-luc" becomes "Jean-luc".
std::string capitalizedString(std::string_view text) {
    const NSCharacterSet separators = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        // The first character decides the kind of the run. The inner loop therefore accepts at
        // least that character, and the outer loop makes progress.
        bool separator = separators.characterIsMember(decodeUtf8(text, i).codePoint);
        while (i < text.size()) {
            auto d = decodeUtf8(text, i);
            if (separators.characterIsMember(d.codePoint) != separator) break;
            i += d.size;
        }
        std::string_view run = text.substr(start, i - start);
        if (separator) {
            out += run;
            continue;
        }
        icu::UnicodeString word = toUnicode(run);
        // The whole run is one word: no inner breaks after "-" or "'".
        word.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_WHOLE_STRING);
        out += fromUnicode(word);
    }
    return out;
}

namespace {
std::string normalized(std::string_view text, bool compose) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns these shared instances; they must not be deleted.
    const icu::Normalizer2* normalizer =
        compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    // On an ICU failure the text comes back unchanged, with nothing to tell the caller.
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString out = normalizer->normalize(toUnicode(text), status);
    return U_FAILURE(status) ? std::string(text) : fromUnicode(out);
}
}  // namespace

std::string decomposedStringWithCanonicalMapping(std::string_view text) { return normalized(text, false); }
std::string precomposedStringWithCanonicalMapping(std::string_view text) { return normalized(text, true); }

std::optional<std::string> stringByApplyingTransform(std::string_view text, std::string_view transform, bool reverse) {
    // Making a transliterator takes long (tens of milliseconds for Han-Latin): one per thread and
    // identifier, kept. Unknown identifiers are remembered as such.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Transliterator>> cache;
    // The sign keeps the forward and reverse forms of one identifier as separate entries.
    std::string key = std::string(reverse ? "-" : "+") + std::string(transform);
    auto found = cache.find(key);
    if (found == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            toUnicode(transform), reverse ? UTRANS_REVERSE : UTRANS_FORWARD, parseError, status));
        // The null is stored in the cache too, so later calls return nullopt without asking ICU
        // again.
        if (U_FAILURE(status)) made.reset();
        found = cache.emplace(key, std::move(made)).first;
    }
    if (!found->second) return std::nullopt;
    icu::UnicodeString u = toUnicode(text);
    found->second->transliterate(u);
    return fromUnicode(u);
}

// ---- Pieces ----

std::string stringByTrimmingCharactersInSet(std::string_view text, const NSCharacterSet& set) {
    // Trims whole code points. For "  a b " and a set holding the space, begin becomes 2, end is
    // moved to 3 after "a" and to 5 after "b", and the result is "a b". When every character is in
    // the set, end stays at begin and the result is empty.
    size_t begin = 0;
    while (begin < text.size()) {
        auto d = decodeUtf8(text, begin);
        if (!set.characterIsMember(d.codePoint)) break;
        begin += d.size;
    }
    // From the end: find the last code point outside the set by walking forward once.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        auto d = decodeUtf8(text, i);
        i += d.size;
        if (!set.characterIsMember(d.codePoint)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at every start without advancing, and the loop below would
    // not end.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t found = text.find(separator, start);
        if (found == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The rest is added even when empty, so n separators give n + 1 pieces: "a,,b" gives "a", "",
    // "b", and an empty text gives one empty piece.
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> componentsSeparatedByCharactersInSet(std::string_view text, const NSCharacterSet& set) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        auto d = decodeUtf8(text, i);
        // Each member of the set separates by itself, so two in a row leave an empty piece between
        // them.
        if (set.characterIsMember(d.codePoint)) {
            pieces.emplace_back(text.substr(start, i - start));
            start = i + d.size;
        }
        i += d.size;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::string componentsJoinedByString(const std::vector<std::string>& components, std::string_view separator) {
    std::string out;
    for (size_t k = 0; k < components.size(); ++k) {
        if (k) out += separator;
        out += components[k];
    }
    return out;
}

// An empty prefix counts as no match, and hasSuffix and containsString treat an empty argument the
// same way. substr stops at the end of the text, so a longer prefix simply compares unequal.
bool hasPrefix(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
    // The size check must come before the subtraction, which would wrap for a suffix longer than
    // the text.
    return !suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Compares bytes, so a precomposed "é" does not match "e" followed by U+0301; normalise both sides
// first where that matters.
bool containsString(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

bool localizedCaseInsensitiveContainsString(std::string_view text, std::string_view part) {
    return rangeOfString(text, part, NSCaseInsensitiveSearch).location != NSUInteger(NSNotFound);
}

}  // namespace NSString
