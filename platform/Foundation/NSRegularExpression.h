#pragma once
// Regular expressions over ICU's engine, which is the platform's: the same syntax (nested sets such
// as "[a-z[{}]]", "\u4e00", "\p{Han}", look-ahead, back references) and the same results. Texts are
// searched as UTF-16, so every range counts UTF-16 units.
//
// An expression is immutable once made and may be used from any thread at once; each search makes
// its own matcher. A search that runs away (catastrophic backtracking) is stopped after about two
// seconds: it reports the matches found so far and NSMatchingInternalError, where the platform hung. Searches *find* a match anywhere in the range; NSPredicate's MATCHES is the
// whole-text test.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTextCheckingResult.h"

#include "Foundation/Forward.h"

using NSRegularExpressionOptions = NSUInteger;
enum : NSRegularExpressionOptions {
    NSRegularExpressionCaseInsensitive = 1 << 0,
    NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    NSRegularExpressionIgnoreMetacharacters = 1 << 2,  // the pattern is a literal text
    NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
    NSRegularExpressionAnchorsMatchLines = 1 << 4,  // ^ and $ at every line
    NSRegularExpressionUseUnixLineSeparators = 1 << 5,
    NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6,
};

using NSMatchingOptions = NSUInteger;
enum : NSMatchingOptions {
    NSMatchingReportProgress = 1 << 0,  // accepted; no progress calls are made
    NSMatchingReportCompletion = 1 << 1,  // one last call with no result and NSMatchingCompleted
    NSMatchingAnchored = 1 << 2,  // a match must start at the range's start
    NSMatchingWithTransparentBounds = 1 << 3,  // look-around sees past the range
    NSMatchingWithoutAnchoringBounds = 1 << 4,  // ^ and $ do not match at the range's ends
};

using NSMatchingFlags = NSUInteger;
enum : NSMatchingFlags {
    NSMatchingProgress = 1 << 0,
    NSMatchingCompleted = 1 << 1,
    NSMatchingHitEnd = 1 << 2,
    NSMatchingRequiredEnd = 1 << 3,
    NSMatchingInternalError = 1 << 4,  // the engine gave up (stack or time limit); no further matches
};

class NSRegularExpression : public NSObject {
public:
    // nullptr and *error (NSCocoaErrorDomain, code 2048, user info "NSInvalidValue" = the pattern)
    // when the pattern does not compile.
    static std::shared_ptr<NSRegularExpression> regularExpressionWithPattern(const std::string& pattern,
                                                                             NSRegularExpressionOptions options = 0,
                                                                             NSError* error = nullptr);
    // The two-step form: false (and *error) when the pattern does not compile; the object stays unusable.
    bool initWithPattern(const std::string& pattern, NSRegularExpressionOptions options, NSError* error = nullptr);
    ~NSRegularExpression() override;

    const std::string& pattern() const { return _pattern; }
    NSRegularExpressionOptions options() const { return _options; }
    NSUInteger numberOfCaptureGroups() const;

    // Backslash before every character that means something in a pattern or in a template.
    static std::string escapedPatternForString(std::string_view text);
    static std::string escapedTemplateForString(std::string_view text);

    // The block gets each match (nullptr on the final completion call), flags and a stop flag.
    using EnumerationBlock = std::function<void(const NSTextCheckingResult* result, NSMatchingFlags flags, bool* stop)>;
    void enumerateMatchesInString(std::string_view text, NSMatchingOptions options, NSRange range,
                                  const EnumerationBlock& block) const;
    std::vector<NSTextCheckingResult> matchesInString(std::string_view text, NSMatchingOptions options = 0,
                                                      NSRange range = NSWholeTextRange) const;
    NSUInteger numberOfMatchesInString(std::string_view text, NSMatchingOptions options = 0,
                                       NSRange range = NSWholeTextRange) const;
    std::optional<NSTextCheckingResult> firstMatchInString(std::string_view text, NSMatchingOptions options = 0,
                                                           NSRange range = NSWholeTextRange) const;
    // {NSNotFound, 0} when there is no match.
    NSRange rangeOfFirstMatchInString(std::string_view text, NSMatchingOptions options = 0,
                                      NSRange range = NSWholeTextRange) const;

    // Templates: "$0" the match, "$1".."$n" groups (digits are taken while they name a group; a
    // group past the count gives nothing), "\" makes the next character literal.
    std::string stringByReplacingMatchesInString(std::string_view text, NSMatchingOptions options, NSRange range,
                                                 std::string_view templ) const;
    // Replaces in place; the number of matches replaced.
    NSUInteger replaceMatchesInString(std::string& text, NSMatchingOptions options, NSRange range,
                                      std::string_view templ) const;
    // The template filled from one result of a search of text. offset moves the result's ranges.
    std::string replacementStringForResult(const NSTextCheckingResult& result, std::string_view text, NSInteger offset,
                                           std::string_view templ) const;

    // Whole-text test: the pattern must match the entire text (as NSPredicate MATCHES).
    bool matchesEntireString(std::string_view text) const;

    struct Compiled;  // the ICU pattern, private to the library

private:
    std::string _pattern;
    NSRegularExpressionOptions _options = 0;
    std::shared_ptr<const Compiled> _compiled;
};
