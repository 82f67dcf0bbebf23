// Searching and comparing texts with the platform's compare options.
//
// Both texts are turned into "folded" UTF-16 by the options (canonical decomposition unless literal,
// case folding, diacritics removed, full/half width forms narrowed). Each code point of the original
// becomes one segment of the folded text; a match must start and end on segment boundaries, so every
// match maps back to a whole range of original code points.

#include <algorithm>
#include <unordered_map>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "Foundation/NSLocale.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringPrivate.h"

using namespace NSStringPrivate;

namespace {

// NSNotFound in the type of NSRange::location, so that results can be compared with it directly.
constexpr NSUInteger kSearchNotFound = static_cast<NSUInteger>(NSNotFound);

// Links one original code point to its folded units, both as half-open ranges. Origin offsets
// count from the start of the whole text even when only a part was folded. foldStart equals
// foldEnd when folding removed the code point, as with a combining accent in a search that ignores
// diacritics.
struct Segment {
    uint32_t originStart, originEnd;  // UTF-16 units of the original
    uint32_t foldStart, foldEnd;      // units of the folded text
    bool extends;                     // continues the composed character before it
};

// The segments lie in text order and without gaps, each foldStart being the previous foldEnd. The
// binary searches below depend on that order.
struct Folded {
    std::u16string units;
    std::vector<Segment> segments;
};

// Ignoring diacritics overrides the literal option, because the accent of a precomposed "é" can be
// removed only after decomposition.
bool literal(NSStringCompareOptions options) {
    return (options & NSLiteralSearch) && !(options & NSDiacriticInsensitiveSearch);
}

bool continuesCluster(UChar32 c) {
    auto gcb = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return gcb == U_GCB_EXTEND || gcb == U_GCB_ZWJ || gcb == U_GCB_SPACING_MARK;
}

// The folded form of one code point.
icu::UnicodeString foldCodePoint(UChar32 c, NSStringCompareOptions options) {
    icu::UnicodeString s(c);
    UErrorCode status = U_ZERO_ERROR;
    if (options & NSWidthInsensitiveSearch) {
        auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        // Only wide and narrow forms are replaced; NFKD on everything would also split other
        // compatibility characters, such as the "fi" ligature.
        if (type == U_DT_WIDE || type == U_DT_NARROW) {
            const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
            if (U_SUCCESS(status)) s = nfkd->normalize(s, status);
        }
    }
    if (!literal(options)) {
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) s = nfd->normalize(s, status);
    }
    // Case folding can lengthen the text: "ß" becomes "ss", two folded units that belong to one
    // segment.
    if (options & NSCaseInsensitiveSearch) s.foldCase();
    if (options & NSDiacriticInsensitiveSearch) {
        icu::UnicodeString kept;
        for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
            UChar32 d = s.char32At(i);
            if (u_charType(d) != U_NON_SPACING_MARK) kept.append(d);
        }
        s = kept;
    }
    return s;
}

bool plainASCII(std::string_view a, std::string_view b) { return isASCII(a) && isASCII(b); }

// Folds the UTF-16 range from begin to end, one segment per code point. The range should not split
// a surrogate pair, which rangeIn ensures through innerRange.
Folded fold(const icu::UnicodeString& text, int32_t begin, int32_t end, NSStringCompareOptions options) {
    Folded f;
    f.units.reserve(static_cast<size_t>(end - begin));
    for (int32_t i = begin; i < end;) {
        UChar32 c = text.char32At(i);
        int32_t next = std::min(end, text.moveIndex32(i, 1));
        Segment seg{static_cast<uint32_t>(i), static_cast<uint32_t>(next), static_cast<uint32_t>(f.units.size()), 0,
                    continuesCluster(c)};
        // ASCII characters have no decomposition and are not combining marks, so case is the only
        // option that can change them and the ICU calls are skipped.
        if (c < 0x80 && !(options & NSCaseInsensitiveSearch)) {
            f.units += static_cast<char16_t>(c);
        } else if (c < 0x80) {
            f.units += static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else {
            icu::UnicodeString s = foldCodePoint(c, options);
            f.units.append(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
        }
        seg.foldEnd = static_cast<uint32_t>(f.units.size());
        f.segments.push_back(seg);
        i = next;
    }
    return f;
}

// The needle must be folded with the same options as the text it is sought in. Its segments are
// not needed, since matches are mapped back through those of the text.
std::u16string foldNeedle(std::string_view find, NSStringCompareOptions options) {
    icu::UnicodeString u = toUnicode(find);
    return fold(u, 0, u.length(), options).units;
}

// Index of the segment whose folded text starts at position p and is not empty, or -1.
long segmentStartingAt(const Folded& f, uint32_t p) {
    auto it = std::lower_bound(f.segments.begin(), f.segments.end(), p,
                               [](const Segment& s, uint32_t v) { return s.foldStart < v; });
    // Passes over removed code points at this position, because they belong to the character
    // before them. In "e", combining accent, "x" with diacritics ignored, position 1 is shared by
    // the accent and the "x", and the "x" is chosen.
    for (; it != f.segments.end() && it->foldStart == p; ++it)
        if (it->foldEnd > it->foldStart) return it - f.segments.begin();
    return -1;
}

// Index of the last segment whose folded text ends at position p (the empty ones after a
// non-empty one included: removed diacritics belong to the match), or -1.
long segmentEndingAt(const Folded& f, uint32_t p) {
    auto it = std::lower_bound(f.segments.begin(), f.segments.end(), p,
                               [](const Segment& s, uint32_t v) { return s.foldEnd < v; });
    long found = -1;
    // Running on to the last segment takes in the removed accent: a search for "e" in "e" plus a
    // combining accent returns a range of length 2.
    for (; it != f.segments.end() && it->foldEnd == p; ++it) found = it - f.segments.begin();
    return found;
}

// Whether the folded needle matches at folded position p on whole segments; the match in original
// UTF-16 units.
bool matchAt(const Folded& hay, const std::u16string& needle, size_t p, bool wholeCharacters, NSRange& out) {
    // The position must not exceed the folded length, or compare throws; both callers stop at the
    // last place where the needle fits.
    if (hay.units.compare(p, needle.size(), needle) != 0) return false;
    long first = segmentStartingAt(hay, static_cast<uint32_t>(p));
    long final = segmentEndingAt(hay, static_cast<uint32_t>(p + needle.size()));
    // Rejects a match that begins or ends inside a segment: "s" equals the first unit of the "ss"
    // folded from "ß", but no segment ends there.
    if (first < 0 || final < 0 || final < first) return false;
    // Keeps composed characters whole. A match may not begin with a mark that continues the
    // character before it, nor stop just before such a mark, so a plain "e" is not found in "e"
    // plus a combining accent unless diacritics are ignored.
    if (wholeCharacters) {
        if (hay.segments[first].extends && first > 0) return false;
        if (static_cast<size_t>(final + 1) < hay.segments.size() && hay.segments[final + 1].extends) return false;
    }
    out = {hay.segments[first].originStart, hay.segments[final].originEnd - hay.segments[first].originStart};
    return true;
}

// Every occurrence, left to right, not overlapping.
std::vector<NSRange> allFolded(const Folded& hay, const std::u16string& needle, NSStringCompareOptions options) {
    std::vector<NSRange> found;
    if (needle.empty()) return found;
    bool wholeCharacters = !literal(options);
    for (size_t p = 0; p + needle.size() <= hay.units.size();) {
        NSRange hit;
        if (matchAt(hay, needle, p, wholeCharacters, hit)) {
            found.push_back(hit);
            // Jumping over the whole needle prevents overlaps: "aa" in "aaaa" is found at 0 and 2,
            // not at 1.
            p += needle.size();
        } else {
            ++p;
        }
    }
    return found;
}

// Searches the folded needle in the folded range; the result in original UTF-16 units.
NSRange searchFolded(const Folded& hay, const std::u16string& needle, NSStringCompareOptions options) {
    // The length test also keeps the unsigned subtraction for the last position from wrapping.
    if (needle.empty() || hay.units.size() < needle.size()) return {kSearchNotFound, 0};
    bool backwards = options & NSBackwardsSearch, anchored = options & NSAnchoredSearch;
    bool wholeCharacters = !literal(options);
    size_t last = hay.units.size() - needle.size();
    auto tryAt = [&](size_t p, NSRange& out) { return matchAt(hay, needle, p, wholeCharacters, out); };
    NSRange found{kSearchNotFound, 0};
    if (!backwards) {
        for (size_t p = 0; p <= last; ++p) {
            if (tryAt(p, found)) return found;
            if (anchored) break;
        }
    } else {
        // Tests p before decrementing it, so the unsigned counter covers last down to 0 and ends
        // without wrapping. When anchored, only the last position is tried.
        for (size_t p = last + 1; p-- > 0;) {
            if (tryAt(p, found)) {
                // Anchored backwards: the match must end at the range's end.
                if (anchored && found.location + found.length != hay.segments.back().originEnd) return {kSearchNotFound, 0};
                return found;
            }
            if (anchored) break;
        }
    }
    return {kSearchNotFound, 0};
}

// ASCII texts with no folding beyond ASCII case: bytes are UTF-16 units.
NSRange searchASCII(std::string_view text, std::string_view find, NSStringCompareOptions options, NSRange r) {
    if (find.empty() || r.length < find.size()) return {kSearchNotFound, 0};
    bool caseless = options & NSCaseInsensitiveSearch;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto equalAt = [&](size_t p) {
        for (size_t k = 0; k < find.size(); ++k) {
            char a = text[p + k], b = find[k];
            if (caseless ? lower(a) != lower(b) : a != b) return false;
        }
        return true;
    };
    // Both ends are included in the scans. The length check above guarantees that last is not
    // below first.
    size_t first = r.location, last = r.location + r.length - find.size();
    if (options & NSBackwardsSearch) {
        if (options & NSAnchoredSearch) return equalAt(last) ? NSRange{last, find.size()} : NSRange{kSearchNotFound, 0};
        // Yields last first and then lower positions; the comparison comes before the decrement,
        // so it also stops correctly when first is 0.
        for (size_t p = last + 1; p-- > first;)
            if (equalAt(p)) return {p, find.size()};
    } else {
        if (options & NSAnchoredSearch) return equalAt(first) ? NSRange{first, find.size()} : NSRange{kSearchNotFound, 0};
        for (size_t p = first; p <= last; ++p)
            if (equalAt(p)) return {p, find.size()};
    }
    return {kSearchNotFound, 0};
}

NSRange regexSearch(std::string_view text, std::string_view pattern, NSStringCompareOptions options, NSRange r) {
    NSRegularExpressionOptions regexOptions = 0;
    if (options & NSCaseInsensitiveSearch) regexOptions |= NSRegularExpressionCaseInsensitive;
    auto regex = NSRegularExpression::regularExpressionWithPattern(std::string(pattern), regexOptions);
    // A pattern that does not compile is reported as not found.
    if (!regex) return {kSearchNotFound, 0};
    NSMatchingOptions matching = 0;
    if ((options & NSAnchoredSearch) && !(options & NSBackwardsSearch)) matching |= NSMatchingAnchored;
    // A forward search can stop at the first match. Backwards, the matches are collected from the
    // front and the last one is taken, so the result is the last of the non-overlapping matches.
    if (!(options & NSBackwardsSearch)) return regex->rangeOfFirstMatchInString(text, matching, r);
    auto matches = regex->matchesInString(text, 0, r);
    if (matches.empty()) return {kSearchNotFound, 0};
    NSRange lastMatch = matches.back().range();
    if ((options & NSAnchoredSearch) && lastMatch.location + lastMatch.length != r.location + r.length)
        return {kSearchNotFound, 0};
    return lastMatch;
}

// Chooses the cheapest method that gives the right answer. Regular expressions go first, since an
// empty pattern or text is left for them to judge; pure ASCII is compared bytewise; the rest is
// folded.
NSRange rangeIn(std::string_view text, std::string_view find, NSStringCompareOptions options, NSRange range) {
    if (options & NSRegularExpressionSearch) return regexSearch(text, find, options, range);
    if (find.empty() || text.empty()) return {kSearchNotFound, 0};
    if (plainASCII(text, find)) return searchASCII(text, find, options, clampRange(range, text.size()));
    icu::UnicodeString u = toUnicode(text);
    // Moves the ends of the range off the middle of surrogate pairs before folding. The result
    // needs no shift afterwards, because segments hold offsets into the whole text.
    NSRange r = innerRange(u, range);
    Folded hay = fold(u, static_cast<int32_t>(r.location), static_cast<int32_t>(r.location + r.length), options);
    NSRange found = searchFolded(hay, foldNeedle(find, options), options);
    return found;
}

}  // namespace

namespace NSString {

NSRange rangeOfString(std::string_view text, std::string_view find, NSStringCompareOptions options, NSRange range) {
    return rangeIn(text, find, options, range);
}

// Only the backwards and anchored options have an effect here. The result covers one code point,
// so its length is 2 for characters beyond U+FFFF.
NSRange rangeOfCharacterFromSet(std::string_view text, const NSCharacterSet& set, NSStringCompareOptions options,
                                NSRange range) {
    icu::UnicodeString u = toUnicode(text);
    NSRange r = innerRange(u, range);
    int32_t begin = static_cast<int32_t>(r.location), end = static_cast<int32_t>(r.location + r.length);
    bool anchored = options & NSAnchoredSearch;
    if (!(options & NSBackwardsSearch)) {
        for (int32_t i = begin; i < end; i = u.moveIndex32(i, 1)) {
            UChar32 c = u.char32At(i);
            if (set.characterIsMember(static_cast<char32_t>(c)))
                return {static_cast<NSUInteger>(i), static_cast<NSUInteger>(U16_LENGTH(c))};
            // When anchored, only the first character of the range may match; the backwards loop
            // does the same with the last one.
            if (anchored) break;
        }
    } else {
        for (int32_t i = end; i > begin;) {
            // Steps back before reading, because end lies one past the last character.
            i = u.moveIndex32(i, -1);
            UChar32 c = u.char32At(i);
            if (set.characterIsMember(static_cast<char32_t>(c)))
                return {static_cast<NSUInteger>(i), static_cast<NSUInteger>(U16_LENGTH(c))};
            if (anchored) break;
        }
    }
    return {kSearchNotFound, 0};
}

// Finds the occurrences as UTF-16 ranges by one of three ways, then builds the result in a single
// pass over the UTF-8 text. A regular expression takes its own path and returns directly.
std::string stringByReplacingOccurrencesOfString(std::string_view text, std::string_view target,
                                                 std::string_view replacement, NSStringCompareOptions options,
                                                 NSRange range) {
    if (options & NSRegularExpressionSearch) {
        NSRegularExpressionOptions regexOptions = 0;
        if (options & NSCaseInsensitiveSearch) regexOptions |= NSRegularExpressionCaseInsensitive;
        auto regex = NSRegularExpression::regularExpressionWithPattern(std::string(target), regexOptions);
        // A pattern that does not compile leaves the text unchanged.
        if (!regex) return std::string(text);
        NSMatchingOptions matching = 0;
        if (options & NSAnchoredSearch) matching |= NSMatchingAnchored;
        return regex->stringByReplacingMatchesInString(text, matching, range, replacement);
    }
    if (target.empty() || text.empty()) return std::string(text);
    // Occurrences in UTF-16 units, in text order.
    std::vector<NSRange> found;
    // An anchored search has at most one place to match, so a single hit is enough.
    if (options & NSAnchoredSearch) {
        NSRange hit = rangeIn(text, target, options, range);  // at the start, or with backwards at the end
        if (hit.location != kSearchNotFound) found.push_back(hit);
    } else if (plainASCII(text, target)) {
        NSRange r = clampRange(range, text.size());
        // The loop below moves forwards through the text; with the backwards option the first hit
        // would be the last occurrence and the earlier ones would be missed.
        NSStringCompareOptions forwards = options & ~NSStringCompareOptions(NSBackwardsSearch);
        for (NSRange rest = r;;) {
            NSRange hit = searchASCII(text, target, forwards, rest);
            if (hit.location == kSearchNotFound) break;
            found.push_back(hit);
            NSUInteger next = hit.location + hit.length, end = r.location + r.length;
            // Continues behind the hit up to the same end. The target is not empty here, so the
            // rest shrinks each time and the loop ends.
            rest = {next, end - next};
        }
    } else {
        // Folded once; the occurrences found in one pass.
        icu::UnicodeString u = toUnicode(text);
        NSRange r = innerRange(u, range);
        Folded hay = fold(u, static_cast<int32_t>(r.location), static_cast<int32_t>(r.location + r.length), options);
        found = allFolded(hay, foldNeedle(target, options), options);
    }
    if (found.empty()) return std::string(text);
    std::string out;
    size_t copied = 0;
    // Depends on hits in ascending order without overlap. Replacing "-" by "+" in "a-b-c" copies
    // "a", adds "+", copies "b", adds "+", and the tail "c" follows after the loop.
    for (NSRange hit : found) {
        // Hits count UTF-16 units while the text is UTF-8, so each is turned into byte offsets
        // before cutting.
        auto [begin, end] = utf8RangeFromUtf16Range(text, hit);
        out += text.substr(copied, begin - copied);
        out += replacement;
        copied = end;
    }
    out += text.substr(copied);
    return out;
}

namespace {

// Accepts ASCII digits only. Fullwidth digits take part in numeric comparison when the width
// option has already narrowed them.
bool isDigitUnit(char16_t c) { return c >= '0' && c <= '9'; }

// Compares unit by unit, a proper prefix coming first. With numeric set, two digit runs that meet
// are compared by value as a whole.
NSComparisonResult compareUnits(const std::u16string& a, const std::u16string& b, bool numeric) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && isDigitUnit(a[i]) && isDigitUnit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigitUnit(a[ei])) ++ei;
            while (ej < b.size() && isDigitUnit(b[ej])) ++ej;
            size_t si = i, sj = j;  // skip leading zeros
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            size_t li = ei - si, lj = ej - sj;
            // Without leading zeros the longer run is the larger number, so "file10" follows
            // "file9". Nothing is converted to an integer, and runs of any length cannot overflow.
            if (li != lj) return li < lj ? NSOrderedAscending : NSOrderedDescending;
            for (; si < ei; ++si, ++sj)
                if (a[si] != b[sj]) return a[si] < b[sj] ? NSOrderedAscending : NSOrderedDescending;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? NSOrderedAscending : NSOrderedDescending;
        ++i;
        ++j;
    }
    if (i < a.size()) return NSOrderedDescending;
    if (j < b.size()) return NSOrderedAscending;
    return NSOrderedSame;
}

NSComparisonResult fromCollation(UCollationResult result) {
    return result == UCOL_LESS ? NSOrderedAscending : result == UCOL_GREATER ? NSOrderedDescending : NSOrderedSame;
}

// The value is part of the cache key in collate, because each kind configures its collator
// differently.
enum class Collation { Plain, CaseInsensitive, Standard };

// One collator per thread and language: collators are costly to make and not shared across threads.
NSComparisonResult collate(std::string_view a, std::string_view b, Collation kind) {
    // Asked on each call, so a change of the preferred language takes effect at once by selecting
    // another key.
    auto languages = NSLocale::preferredLanguages();
    std::string tag = languages.empty() ? "en" : languages.front();
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Collator>> collators;
    std::string key = tag + "#" + std::to_string(static_cast<int>(kind));
    // A reference to the slot in the map. When creation fails it stays empty, so the next call
    // tries again.
    auto& collator = collators[key];
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
        // A tag that ICU cannot read falls back to the root locale rather than failing the
        // comparison.
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            locale = icu::Locale::getRoot();
        }
        collator.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            // Without a collator the texts are still ordered, by the comparison that uses no
            // locale.
            return NSString::compare(a, b);
        }
        // Secondary strength ignores case but still tells accents apart: "a" equals "A", not "á".
        if (kind != Collation::Plain) collator->setStrength(icu::Collator::SECONDARY);
        // Orders digit runs by value, so "file 9" comes before "file 10".
        if (kind == Collation::Standard) collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    return U_FAILURE(status) ? NSString::compare(a, b) : fromCollation(result);
}

}  // namespace

// The range applies to the first text only; the other is compared in full.
NSComparisonResult compare(std::string_view text, std::string_view other, NSStringCompareOptions options, NSRange range) {
    std::string_view part = text;
    std::string piece;
    // The part is a view into piece, which therefore has to live until the end of the function. A
    // whole-text range skips the copy.
    if (range != NSWholeTextRange) {
        piece = substringWithRange(text, range);
        part = piece;
    }
    bool numeric = options & NSNumericSearch;
    // For ASCII without case or number handling, folding would change nothing, so comparing bytes
    // gives the same order as comparing folded units.
    if (plainASCII(part, other) && !(options & NSCaseInsensitiveSearch) && !numeric) {
        int c = part.compare(other);
        return c < 0 ? NSOrderedAscending : c > 0 ? NSOrderedDescending : NSOrderedSame;
    }
    icu::UnicodeString a = toUnicode(part), b = toUnicode(other);
    // Passes on only the options that affect folding. With none set, both texts are still
    // decomposed, so a precomposed "é" equals "e" plus a combining accent; with the literal option
    // they differ.
    NSStringCompareOptions folding = options & (NSCaseInsensitiveSearch | NSLiteralSearch |
                                                NSDiacriticInsensitiveSearch | NSWidthInsensitiveSearch);
    return compareUnits(fold(a, 0, a.length(), folding).units, fold(b, 0, b.length(), folding).units, numeric);
}

NSComparisonResult localizedCompare(std::string_view text, std::string_view other) {
    return collate(text, other, Collation::Plain);
}

NSComparisonResult localizedCaseInsensitiveCompare(std::string_view text, std::string_view other) {
    return collate(text, other, Collation::CaseInsensitive);
}

NSComparisonResult localizedStandardCompare(std::string_view text, std::string_view other) {
    return collate(text, other, Collation::Standard);
}

}  // namespace NSString
