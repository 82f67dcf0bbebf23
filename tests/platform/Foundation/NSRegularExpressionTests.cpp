/*
 * Checks how regular expressions are compiled, matched, enumerated and used for replacement. Tests
 * with valid patterns build them through regex(), while the bad-pattern test calls the factory and
 * the initializer directly to see the failure. Text is passed as std::string, but ranges count
 * UTF-16 units, so a character outside the basic plane takes two positions. Two tests near the end
 * use a pattern with exponential backtracking and expect the search to give up by itself.
 */
#include <gtest/gtest.h>

#include "Foundation/NSError.h"
#include "Foundation/NSRegularExpression.h"

namespace {

// NSNotFound is cast so that it compares with range locations as the same unsigned type.
constexpr NSUInteger kUnmatchedLocation = static_cast<NSUInteger>(NSNotFound);

// Meant for patterns that must compile: a failure is recorded with its message, yet the empty
// pointer is still returned and callers use it at once.
std::shared_ptr<NSRegularExpression> regex(const std::string& pattern, NSRegularExpressionOptions options = 0) {
    NSError error;
    auto made = NSRegularExpression::regularExpressionWithPattern(pattern, options, &error);
    EXPECT_TRUE(made) << pattern << ": " << error.localizedDescription();
    return made;
}

TEST(NSRegularExpression, ABadPatternGivesAnErrorNotACrash) {
    // Each pattern breaks a different rule: an unclosed group, an unclosed set, bounds in the
    // wrong order, a quantifier with nothing before it, an unfinished group name and a lone
    // backslash.
    for (const char* pattern : {"([a-z]", "[", "a{2,1}", "*a", "(?<name", "\\"}) {
        SCOPED_TRACE(pattern);
        NSError error;
        EXPECT_FALSE(NSRegularExpression::regularExpressionWithPattern(pattern, 0, &error));
        EXPECT_EQ(error.domain, NSCocoaErrorDomain);
        EXPECT_EQ(error.code, 2048);
        EXPECT_EQ(error.userInfo["NSInvalidValue"].stringValue(), pattern);
        EXPECT_FALSE(NSRegularExpression::regularExpressionWithPattern(pattern));  // no error asked for
    }
    // A failed initializer leaves an object that can still be called. It finds nothing, even in
    // text containing its own pattern, and replacement hands the text back unchanged.
    auto unusable = NSAlloc<NSRegularExpression>();
    EXPECT_FALSE(unusable->initWithPattern("(", 0));
    EXPECT_EQ(unusable->numberOfMatchesInString("((("), 0u);
    EXPECT_FALSE(unusable->firstMatchInString("((("));
    EXPECT_EQ(unusable->stringByReplacingMatchesInString("(", 0, NSWholeTextRange, "x"), "(");
}

TEST(NSRegularExpression, FindsMatchesWithGroupsInUTF16Units) {
    auto digits = regex("(\\d+)([a-z])?");
    std::string text = "设备\U0001F600 12a 345";  // 设(0) 备(1) 😀(2,3) space(4) 1(5)...
    auto matches = digits->matchesInString(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range(), NSMakeRange(5, 3));
    // The whole match is range 0, so two groups give three ranges, while numberOfCaptureGroups()
    // counts only the two.
    EXPECT_EQ(matches[0].numberOfRanges(), 3u);
    EXPECT_EQ(matches[0].rangeAtIndex(1), NSMakeRange(5, 2));
    EXPECT_EQ(matches[0].rangeAtIndex(2), NSMakeRange(7, 1));
    EXPECT_EQ(matches[1].range(), NSMakeRange(9, 3));
    EXPECT_EQ(matches[1].rangeAtIndex(2), NSMakeRange(kUnmatchedLocation, 0));  // group took no part
    // An index beyond the last group gets the same answer as a group that took no part.
    EXPECT_EQ(matches[1].rangeAtIndex(9), NSMakeRange(kUnmatchedLocation, 0));
    EXPECT_EQ(NSString::substringWithRange(text, matches[1].rangeAtIndex(1)), "345");
    EXPECT_EQ(digits->numberOfMatchesInString(text), 2u);
    EXPECT_EQ(digits->numberOfCaptureGroups(), 2u);
    EXPECT_EQ(digits->rangeOfFirstMatchInString(text), NSMakeRange(5, 3));
    // The range runs far past the 12 units of the text and is cut to fit. The result still counts
    // from the start of the text, not from 8.
    EXPECT_EQ(digits->rangeOfFirstMatchInString(text, 0, NSMakeRange(8, 100)), NSMakeRange(9, 3));
    EXPECT_EQ(digits->rangeOfFirstMatchInString("none").location, kUnmatchedLocation);
    // An anchored match has to begin where the search begins, and that position holds "a".
    EXPECT_EQ(regex("\\d")->rangeOfFirstMatchInString("a1", NSMatchingAnchored).location, kUnmatchedLocation);
    EXPECT_EQ(regex("\\d")->numberOfMatchesInString("12a3", NSMatchingAnchored), 2u);  // contiguous from the start
    EXPECT_EQ(regex("^b")->numberOfMatchesInString("ab", 0, NSMakeRange(1, 1)), 1u);  // anchoring bounds
    // Without anchoring bounds, ^ refers to the real start of the text, so position 1 no longer
    // qualifies.
    EXPECT_EQ(regex("^b")->numberOfMatchesInString("ab", NSMatchingWithoutAnchoringBounds, NSMakeRange(1, 1)), 0u);
}

TEST(NSRegularExpression, AppliesOptions) {
    EXPECT_EQ(regex("abc", NSRegularExpressionCaseInsensitive)->numberOfMatchesInString("ABC aBc"), 2u);
    EXPECT_EQ(regex("a.c")->numberOfMatchesInString("a\nc"), 0u);
    EXPECT_EQ(regex("a.c", NSRegularExpressionDotMatchesLineSeparators)->numberOfMatchesInString("a\nc"), 1u);
    EXPECT_EQ(regex("^x$")->numberOfMatchesInString("x\nx"), 0u);
    // With line anchors each of the two lines matches by itself; without them ^ and $ would have
    // to enclose the whole text.
    EXPECT_EQ(regex("^x$", NSRegularExpressionAnchorsMatchLines)->numberOfMatchesInString("x\nx"), 2u);
    EXPECT_EQ(regex("a.b", NSRegularExpressionIgnoreMetacharacters)->numberOfMatchesInString("a.b axb"), 1u);
    // Unescaped spaces and the part after # are dropped from the pattern, which leaves "ab".
    EXPECT_EQ(regex(" a  b # letters", NSRegularExpressionAllowCommentsAndWhitespace)->numberOfMatchesInString("ab"), 1u);
    // Unicode word rules keep the apostrophe inside "can't", so only the separate "can" has a
    // boundary on both sides.
    EXPECT_EQ(regex("\\bcan\\b", NSRegularExpressionUseUnicodeWordBoundaries)->numberOfMatchesInString("can't can"), 1u);
}

struct FindCase {
    std::string pattern, text;
    bool found;
};

// Patterns the application uses; searching finds a match anywhere.
TEST(NSRegularExpression, SearchesTheApplicationsPatterns) {
    // A negated set: a match means the text holds a character outside the listed punctuation,
    // ASCII letters, digits, whitespace and the range 一-龥. That is why "é" is found.
    const std::string special = "[^`~!@#$%^&*()\\-_=+\\|\\[{}\\];:'\",<.>/?a-zA-Z0-9\\s一-龥]";
    const std::string emoji = "[^\\u0020-\\u007E\\u00A0-\\u00BE\\u2E80-\\uA4CF\\uF900-\\uFAFF\\uFE30-\\uFE4F"
                              "\\uFF00-\\uFFEF\\u0080-\\u009F\\u2000-\\u201f\r\n]";
    // In the tag pattern, \\1 must repeat what the first group captured, so <b> closed by </i> is
    // not found.
    const FindCase cases[] = {
        {"[\\u4e00-\\u9fa5]", "abc中", true},
        {"[\\u4e00-\\u9fa5]", "abc", false},
        {"1[3-9]\\d{9}", "call 13812345678 now", true},
        {special, "名字_01 (ok)!", false},
        {special, "name\U0001F600", true},
        {special, "é", true},
        {emoji, "hello, 世界\r\n", false},
        {emoji, "hi\U0001F600", true},
        {"[^\\x00-\\xff]", "abc", false},
        {"[^\\x00-\\xff]", "ab中", true},
        {"<(\\S*?)[^>]*>.*?</\\1>|<.*? />", "x <b>bold</b> y", true},
        {"<(\\S*?)[^>]*>.*?</\\1>|<.*? />", "<b>bold</i>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " on " + c.text);
        EXPECT_EQ(regex(c.pattern)->firstMatchInString(c.text).has_value(), c.found);
    }
    // The special-character filter removes every character outside the set, emoji pairs whole.
    EXPECT_EQ(regex(special)->stringByReplacingMatchesInString("a\U0001F600b€c中", 0, NSWholeTextRange, ""), "abc中");
    // The emoji here is two code points, four UTF-16 units in all, and no half of a pair may
    // remain.
    EXPECT_EQ(regex(emoji)->stringByReplacingMatchesInString("ok\U0001F44D\U0001F3FD!", 0, NSWholeTextRange, ""), "ok!");
}

TEST(NSRegularExpression, ReplacesWithTemplates) {
    auto date = regex("(\\d{4})-(\\d{2})-(\\d{2})");
    EXPECT_EQ(date->stringByReplacingMatchesInString("on 2024-03-09 and 2025-12-31", 0, NSWholeTextRange, "$3.$2.$1"),
              "on 09.03.2024 and 31.12.2025");
    // $0 inserts the whole match, and a backslash before $ keeps the dollar sign as plain text.
    EXPECT_EQ(date->stringByReplacingMatchesInString("2024-03-09", 0, NSWholeTextRange, "[$0] \\$1 $12 $9"),
              "[2024-03-09] $1 20242 ");  // $12 is group 1 then "2"; $9 names no group
    // The first date and the space take 11 units, so the range covers just the second date. Text
    // outside the range is kept.
    EXPECT_EQ(date->stringByReplacingMatchesInString("2024-03-09 2024-03-10", 0, NSMakeRange(11, 10), "x"),
              "2024-03-09 x");
    std::string text = "a1b22c333";
    // This form edits the string in place and returns the number of replacements.
    EXPECT_EQ(regex("\\d+")->replaceMatchesInString(text, 0, NSWholeTextRange, "#"), 3u);
    EXPECT_EQ(text, "a#b#c#");
    EXPECT_EQ(regex("(中)")->stringByReplacingMatchesInString("\U0001F600中\U0001F600", 0, NSWholeTextRange, "<$1>"),
              "\U0001F600<中>\U0001F600");

    auto match = date->firstMatchInString("x 2024-03-09");
    ASSERT_TRUE(match);
    EXPECT_EQ(date->replacementStringForResult(*match, "x 2024-03-09", 0, "$1"), "2024");
    // The match was found behind the prefix "x ". Shifting by -2 moves group 2 from position 7 to
    // 5, where "03" stands in the text without the prefix.
    EXPECT_EQ(date->replacementStringForResult(match->resultByAdjustingRangesWithOffset(-2), "2024-03-09", 0, "$2"), "03");

    std::string odd = "a.b*c(1)$^|/";
    // All 12 characters must match literally, starting right after the "x" at position 1.
    EXPECT_EQ(regex(NSRegularExpression::escapedPatternForString(odd))->rangeOfFirstMatchInString("x" + odd),
              NSMakeRange(1, 12));
    // In a template, $ and backslash are the special characters, and each gets a backslash in
    // front.
    EXPECT_EQ(NSRegularExpression::escapedTemplateForString("$1\\"), "\\$1\\\\");
}

TEST(NSRegularExpression, EnumeratesAndStops) {
    auto word = regex("\\w+");
    std::vector<NSRange> seen;
    NSMatchingFlags last = 0;
    bool sawCompletion = false;
    // The completion flag asks for one more call with a null result at the end, so the handler has
    // to test the pointer before using it.
    word->enumerateMatchesInString("one two three", NSMatchingReportCompletion, NSWholeTextRange,
                                   [&](const NSTextCheckingResult* result, NSMatchingFlags flags, bool* stop) {
                                       if (!result) {
                                           sawCompletion = true;
                                           last = flags;
                                           return;
                                       }
                                       seen.push_back(result->range());
                                       *stop = seen.size() == 2;
                                   });
    EXPECT_EQ(seen, (std::vector<NSRange>{{0, 3}, {4, 3}}));
    EXPECT_FALSE(sawCompletion);  // stopping ends the walk before the completion call

    seen.clear();
    // Nothing stops this walk, so the final call arrives. The first walk never wrote to last, so
    // the flag checked below comes from this one.
    word->enumerateMatchesInString("a b", NSMatchingReportCompletion, NSWholeTextRange,
                                   [&](const NSTextCheckingResult* result, NSMatchingFlags flags, bool*) {
                                       if (result) seen.push_back(result->range());
                                       else last = flags;
                                   });
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(last & NSMatchingCompleted);

    // Empty matches advance instead of looping.
    EXPECT_EQ(regex("x*")->numberOfMatchesInString("abc"), 4u);
}

// A runaway search is stopped and reported instead of hanging the caller.
TEST(NSRegularExpression, StopsARunawaySearch) {
    // Forty letters can be split into runs in 2^39 ways, and since no "b" follows, plain
    // backtracking would try them all.
    auto runaway = regex("(a+)+b");
    std::string text(40, 'a');
    NSMatchingFlags flags = 0;
    runaway->enumerateMatchesInString(text, NSMatchingReportCompletion, NSWholeTextRange,
                                      [&](const NSTextCheckingResult* result, NSMatchingFlags f, bool*) {
                                          // The handler must be called with a null result only. If
                                          // it were not called at all, flags would stay 0 and the
                                          // checks below would fail.
                                          EXPECT_FALSE(result);
                                          flags = f;
                                      });
    EXPECT_TRUE(flags & NSMatchingInternalError);
    EXPECT_TRUE(flags & NSMatchingCompleted);
}

// The whole-text test runs under the same step limit: a runaway answers no instead of hanging.
TEST(NSRegularExpression, StopsARunawayWholeTextMatch) {
    // False can therefore mean that the search was given up, not only that the text does not
    // match. The next line shows that the pattern itself can succeed.
    EXPECT_FALSE(regex("(a+)+b")->matchesEntireString(std::string(40, 'a')));
    EXPECT_TRUE(regex("(a+)+b")->matchesEntireString("aab"));
}

}  // namespace
