/*
 * Runs regular expressions with ICU over UTF-8 texts. initWithPattern compiles the pattern once;
 * each search converts its text to UTF-16, so that ranges count UTF-16 units, and hands it to
 * runMatches, which walks the matches and passes each to a callback. The enumerating, collecting,
 * counting, first-match and replacing methods differ mainly in that callback. Replacement then
 * fills the template through appendTemplate and converts back to UTF-8. Without a compiled
 * pattern, searches find nothing.
 */
#include "Foundation/NSRegularExpression.h"

#include <unicode/regex.h>
#include <unicode/utf16.h>

#include "Foundation/NSError.h"
#include "Foundation/NSStringPrivate.h"

using namespace NSStringPrivate;

// Holds only the pattern, which does not change once compiled. The state of a search lives in a
// matcher, so each call makes its own.
struct NSRegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Marks a group that took no part in a match. resultOf writes it and appendTemplate tests for it.
constexpr NSUInteger kNoMatchLocation = static_cast<NSUInteger>(NSNotFound);

// A search that runs away (catastrophic backtracking, or ICU's slow loops over quantified anchors
// such as "^*?") stops after this many engine steps, about two seconds, instead of hanging the caller.
constexpr int32_t kTimeLimit = 16000;

uint32_t icuFlags(NSRegularExpressionOptions options) {
    uint32_t flags = 0;
    if (options & NSRegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & NSRegularExpressionAllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & NSRegularExpressionIgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & NSRegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & NSRegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & NSRegularExpressionUseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & NSRegularExpressionUseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

// Range 0 is the whole match and range g is group g. Groups that took no part keep their place, so
// indexes stay aligned: (a)|(b) on "b" gives {0, 1}, not found, {0, 1}.
NSTextCheckingResult resultOf(icu::RegexMatcher& m) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t groups = m.groupCount();
    std::vector<NSRange> ranges;
    ranges.reserve(static_cast<size_t>(groups) + 1);
    for (int32_t g = 0; g <= groups; ++g) {
        int32_t s = m.start(g, status), e = m.end(g, status);
        if (U_FAILURE(status) || s < 0) {
            ranges.push_back({kNoMatchLocation, 0});
            // ICU calls return at once when handed a failed status, so it is cleared before the
            // next group.
            status = U_ZERO_ERROR;
        } else {
            ranges.push_back({static_cast<NSUInteger>(s), static_cast<NSUInteger>(e - s)});
        }
    }
    return NSTextCheckingResult(std::move(ranges));
}

// The template filled from a result over the UTF-16 text.
void appendTemplate(std::u16string& out, const std::u16string& templ, const NSTextCheckingResult& result,
                    const icu::UnicodeString& text, NSInteger offset) {
    // Range 0 is not a capture group, so it is not counted.
    NSUInteger groups = result.numberOfRanges() ? result.numberOfRanges() - 1 : 0;
    for (size_t i = 0; i < templ.size();) {
        char16_t c = templ[i];
        if (c == u'\\' && i + 1 < templ.size()) {
            // An escaped character is copied literally, both halves if it is a surrogate pair. A
            // lone backslash at the template's end fails the test above and is copied as it is.
            size_t width = U16_IS_LEAD(templ[i + 1]) && i + 2 < templ.size() ? 2 : 1;
            out.append(templ, i + 1, width);
            i += 1 + width;
            continue;
        }
        if (c == u'$' && i + 1 < templ.size() && templ[i + 1] >= u'0' && templ[i + 1] <= u'9') {
            NSUInteger group = templ[i + 1] - u'0';
            i += 2;
            // Takes another digit only while the number still names an existing group. With one
            // group, "$12" is group 1 followed by the text "2"; with twelve groups it is group 12.
            while (i < templ.size() && templ[i] >= u'0' && templ[i] <= u'9' && group * 10 + (templ[i] - u'0') <= groups) {
                group = group * 10 + (templ[i] - u'0');
                ++i;
            }
            // A reference to a group that does not exist, or that took no part, adds nothing. Its
            // "$" and digits are already consumed.
            if (group > groups) continue;
            NSRange r = result.rangeAtIndex(group);
            if (r.location == kNoMatchLocation) continue;
            NSInteger start = static_cast<NSInteger>(r.location) + offset;
            // The shifted range may fall outside the text, since the caller chooses the offset.
            // Testing the sign first keeps a negative start from becoming a huge unsigned one.
            if (start < 0 || static_cast<NSUInteger>(start) + r.length > static_cast<NSUInteger>(text.length())) continue;
            out.append(reinterpret_cast<const char16_t*>(text.getBuffer()) + start, r.length);
            continue;
        }
        out += c;
        ++i;
    }
}

}  // namespace

std::shared_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(const std::string& pattern,
                                                                                       NSRegularExpressionOptions options,
                                                                                       NSError* error) {
    auto regex = NSAlloc<NSRegularExpression>();
    if (!regex->initWithPattern(pattern, options, error)) return nullptr;
    return regex;
}

bool NSRegularExpression::initWithPattern(const std::string& pattern, NSRegularExpressionOptions options, NSError* error) {
    _pattern = pattern;
    _options = options;
    // Dropping the old pattern first means that a failed call leaves the object without one, not
    // with a pattern that disagrees with _pattern.
    _compiled.reset();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toUnicode(pattern), icuFlags(options), parseError, status));
    if (U_FAILURE(status) || !compiled) {
        NSDictionary info;
        info["NSInvalidValue"] = pattern;
        info[NSLocalizedDescriptionKey] = "The value \xE2\x80\x9C" + pattern + "\xE2\x80\x9D is invalid.";
        NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, 2048, std::move(info)));
        return false;
    }
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    _compiled = std::move(holder);
    return true;
}

NSRegularExpression::~NSRegularExpression() = default;

NSUInteger NSRegularExpression::numberOfCaptureGroups() const {
    if (!_compiled) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // A matcher without text is enough here, as the group count depends on the pattern alone.
    std::unique_ptr<icu::RegexMatcher> m(_compiled->pattern->matcher(status));
    return U_FAILURE(status) || !m ? 0 : static_cast<NSUInteger>(m->groupCount());
}

std::string NSRegularExpression::escapedPatternForString(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Working byte by byte is sound for UTF-8: the listed characters are ASCII, and bytes of
        // longer sequences are never in that range. "a.b" becomes "a\.b".
        if (std::string_view("\\*?+[(){}^$|./").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string NSRegularExpression::escapedTemplateForString(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Escapes the two characters that appendTemplate treats specially, so "$1" becomes "\$1"
        // and comes out as the text "$1".
        if (c == '\\' || c == '$') out += '\\';
        out += c;
    }
    return out;
}

namespace {

// Runs the matcher over the range, calling found for each match until it returns false.
template <class Found>
void runMatches(const icu::RegexPattern& pattern, const icu::UnicodeString& u, NSMatchingOptions options, NSRange range,
                NSMatchingFlags& flags, Found&& found) {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to u instead of copying it, so u must outlive this call; callers hold it
    // in a local variable.
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(u, status));
    if (U_FAILURE(status) || !m) {
        flags |= NSMatchingInternalError;
        return;
    }
    m->setTimeLimit(kTimeLimit, status);
    NSRange r = innerRange(u, range);
    m->region(static_cast<int64_t>(r.location), static_cast<int64_t>(r.location + r.length), status);
    // Transparent bounds let lookarounds see text outside the region. Anchoring bounds, on unless
    // the option turns them off, let ^ and $ match at the region's ends.
    m->useTransparentBounds(options & NSMatchingWithTransparentBounds);
    m->useAnchoringBounds(!(options & NSMatchingWithoutAnchoringBounds));
    bool anchored = options & NSMatchingAnchored;
    int64_t expectedStart = static_cast<int64_t>(r.location);
    bool first = true;
    for (;;) {
        // lookingAt pins the first anchored match to the region's start; find then continues from
        // the previous match. Anchored "a" over "aab a" reports 0 and 1, then finds 4 where 2 was
        // expected and stops.
        bool hit = anchored && first ? m->lookingAt(status) : m->find(status);
        first = false;
        if (U_FAILURE(status)) {
            // Reaching the time limit also ends here. Matches already passed to found stand, so a
            // caller may hold a partial list.
            flags |= NSMatchingInternalError;
            return;
        }
        if (!hit) break;
        // Anchored: each match must follow the previous one directly.
        if (anchored && m->start64(status) != expectedStart) break;
        expectedStart = m->end64(status);
        // When found returns false, the run ends without setting the end flags below.
        if (!found(resultOf(*m))) return;
        if (anchored && m->start64(status) == m->end64(status)) break;  // an empty anchored match ends the run
    }
    // These describe the last attempt, the one that ended the loop.
    if (m->hitEnd()) flags |= NSMatchingHitEnd;
    if (m->requireEnd()) flags |= NSMatchingRequiredEnd;
}

}  // namespace

// The result pointer is valid only during the block's call, since it points to a temporary.
// Setting stop ends the run and also suppresses the completion call, which passes a null result
// and is the only one to carry flags.
void NSRegularExpression::enumerateMatchesInString(std::string_view text, NSMatchingOptions options, NSRange range,
                                                   const EnumerationBlock& block) const {
    if (!_compiled || !block) return;
    icu::UnicodeString u = toUnicode(text);
    NSMatchingFlags flags = 0;
    bool stop = false;
    runMatches(*_compiled->pattern, u, options, range, flags, [&](const NSTextCheckingResult& result) {
        block(&result, 0, &stop);
        return !stop;
    });
    if (!stop && (options & NSMatchingReportCompletion)) block(nullptr, flags | NSMatchingCompleted, &stop);
}

std::vector<NSTextCheckingResult> NSRegularExpression::matchesInString(std::string_view text, NSMatchingOptions options,
                                                                       NSRange range) const {
    std::vector<NSTextCheckingResult> results;
    if (!_compiled) return results;
    icu::UnicodeString u = toUnicode(text);
    NSMatchingFlags flags = 0;
    runMatches(*_compiled->pattern, u, options, range, flags, [&](const NSTextCheckingResult& result) {
        results.push_back(result);
        return true;
    });
    return results;
}

NSUInteger NSRegularExpression::numberOfMatchesInString(std::string_view text, NSMatchingOptions options,
                                                        NSRange range) const {
    NSUInteger count = 0;
    if (!_compiled) return 0;
    icu::UnicodeString u = toUnicode(text);
    NSMatchingFlags flags = 0;
    runMatches(*_compiled->pattern, u, options, range, flags, [&](const NSTextCheckingResult&) {
        ++count;
        return true;
    });
    return count;
}

std::optional<NSTextCheckingResult> NSRegularExpression::firstMatchInString(std::string_view text,
                                                                            NSMatchingOptions options,
                                                                            NSRange range) const {
    std::optional<NSTextCheckingResult> first;
    if (!_compiled) return first;
    icu::UnicodeString u = toUnicode(text);
    NSMatchingFlags flags = 0;
    runMatches(*_compiled->pattern, u, options, range, flags, [&](const NSTextCheckingResult& result) {
        first = result;
        // Returning false stops the search after one match, so the rest of the text is not
        // scanned.
        return false;
    });
    return first;
}

NSRange NSRegularExpression::rangeOfFirstMatchInString(std::string_view text, NSMatchingOptions options,
                                                       NSRange range) const {
    auto first = firstMatchInString(text, options, range);
    // No match gives the not-found location with length 0, which differs from an empty match at 0.
    return first ? first->range() : NSRange{kNoMatchLocation, 0};
}

std::string NSRegularExpression::stringByReplacingMatchesInString(std::string_view text, NSMatchingOptions options,
                                                                  NSRange range, std::string_view templ) const {
    std::string out(text);
    replaceMatchesInString(out, options, range, templ);
    return out;
}

NSUInteger NSRegularExpression::replaceMatchesInString(std::string& text, NSMatchingOptions options, NSRange range,
                                                       std::string_view templ) const {
    if (!_compiled) return 0;
    icu::UnicodeString u = toUnicode(text);
    // All matches are collected before anything is rewritten, so inserted text is never searched
    // and the ranges stay valid for u.
    std::vector<NSTextCheckingResult> results;
    NSMatchingFlags flags = 0;
    runMatches(*_compiled->pattern, u, options, range, flags, [&](const NSTextCheckingResult& result) {
        results.push_back(result);
        return true;
    });
    if (results.empty()) return 0;
    std::u16string t = NSString::utf16(templ);
    const char16_t* units = reinterpret_cast<const char16_t*>(u.getBuffer());
    std::u16string out;
    NSUInteger copied = 0;
    for (const auto& result : results) {
        NSRange r = result.range();
        // Copies the text between matches. For "a1b22" with \d+ and "<$0>", the matches {1, 1} and
        // {3, 2} give "a<1>", then "b<22>", and copied ends at 5. Text outside the searched range
        // passes through unchanged.
        out.append(units + copied, r.location - copied);
        appendTemplate(out, t, result, u, 0);
        copied = r.location + r.length;
    }
    out.append(units + copied, static_cast<size_t>(u.length()) - copied);
    text = NSString::fromUtf16(out);
    return results.size();
}

// Needs no compiled pattern, only the result. The offset shifts its ranges when the text has moved
// since the match: range {0, 2} with offset 2 over "xxab" makes "$0" give "ab".
std::string NSRegularExpression::replacementStringForResult(const NSTextCheckingResult& result, std::string_view text,
                                                            NSInteger offset, std::string_view templ) const {
    icu::UnicodeString u = toUnicode(text);
    std::u16string out;
    appendTemplate(out, NSString::utf16(templ), result, u, offset);
    return NSString::fromUtf16(out);
}

bool NSRegularExpression::matchesEntireString(std::string_view text) const {
    if (!_compiled) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString u = toUnicode(text);
    std::unique_ptr<icu::RegexMatcher> m(_compiled->pattern->matcher(u, status));
    if (U_FAILURE(status) || !m) return false;
    m->setTimeLimit(kTimeLimit, status);
    // Unlike find, matches tries alternatives until one covers the whole text: "a|ab" accepts
    // "ab", where find would stop at "a". A search cut off by the time limit answers false.
    bool whole = m->matches(status);
    return U_SUCCESS(status) && whole;
}
