/*
 * Checks text operations whose positions count UTF-16 units, as on the platform, although the text
 * itself is held as UTF-8. The tests start with counts, clusters and cuts, and go on to offsets
 * between the two forms, case, splitting, searching, replacing, comparing and transforms. The
 * emoji, flag and combining-mark constants are shared by many of them, because there bytes, units
 * and visible characters differ in number. Positions out of range are clamped or find nothing, and
 * matches respect whole visible characters unless a literal search is asked for.
 */
#include <gtest/gtest.h>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"

namespace {

// NSNotFound is cast once here so that it compares with the unsigned location of a range without
// mixing signs.
constexpr NSUInteger kNotFoundLocation = static_cast<NSUInteger>(NSNotFound);

// Texts the application meets: ASCII, CJK, emoji with modifiers and joiners, flags, combining marks.
const std::string kThumbsUpMedium = "\U0001F44D\U0001F3FD";                                      // 👍🏽
// Four emoji of two units each and three joiners of one make 11 units, yet they show as one
// character.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 👨‍👩‍👧‍👦
// Two regional indicators of two units each; a flag exists only as a pair, so their order and
// count in a run matter.
const std::string kFlagChina = "\U0001F1E8\U0001F1F3";                                         // 🇨🇳
// Canonically equal to the single code point é but different in bytes, which separates literal
// from non-literal comparison later on.
const std::string kDecomposedE = "e\u0301";                                                     // é as e + ◌́

// A text with its length in UTF-16 units and in visible characters, which callers must not mix up.
struct CountCase {
    std::string text;
    NSUInteger utf16;
    NSUInteger graphemes;
};

TEST(NSString, CountsUTF16UnitsAndComposedCharacters) {
    // In the last row two ideographs, a four-unit emoji and two letters make 2+4+2 = 8 units but
    // 2+1+2 = 5 characters. A carriage return and its line feed count as one character, so a, the
    // line break and b make three.
    const CountCase cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"中国人", 3, 3},
        {"\U0001F600", 2, 1},
        {kThumbsUpMedium, 4, 1},
        {kFamily, 11, 1},
        {kFlagChina, 4, 1},
        {kFlagChina + kFlagChina, 8, 2},
        {kDecomposedE, 2, 1},
        {"caf" + kDecomposedE + "s", 6, 5},
        {"a\r\nb", 4, 3},
        {"1\uFE0F\u20E3", 3, 1},  // keycap
        {"设备" + kThumbsUpMedium + "ok", 8, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSString::length(c.text), c.utf16);
        EXPECT_EQ(NSString::composedCharacterCount(c.text), c.graphemes);
        EXPECT_EQ(NSString::utf16(c.text).size(), c.utf16);
        // The way through UTF-16 and back is lossless for well-formed text; ill-formed bytes are
        // covered by a test of their own.
        EXPECT_EQ(NSString::fromUtf16(NSString::utf16(c.text)), c.text);
    }
}

TEST(NSString, ComposedCharacterRangesCoverWholeClusters) {
    std::string text = "a" + kThumbsUpMedium + kFamily + kFlagChina + kDecomposedE;
    // a | 👍🏽 (1..5) | family (5..16) | flag (16..20) | é (20..22)
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 0), NSMakeRange(0, 1));
    // Index 3 lies inside the thumbs-up, so the range goes back to its start at 1 and covers all 4
    // units.
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 3), NSMakeRange(1, 4));
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 10), NSMakeRange(5, 11));
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 17), NSMakeRange(16, 4));
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 21), NSMakeRange(20, 2));
    // The text has 1+4+11+4+2 = 22 units. At the end or beyond it the answer is an empty range at
    // 22, not a failure.
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 22), NSMakeRange(22, 0));
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, 999), NSMakeRange(22, 0));
    // The units 2 to 6 touch the thumbs-up and the family, so the range grows at both ends to 1 to
    // 16, a length of 15.
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequencesForRange(text, NSMakeRange(2, 4)), NSMakeRange(1, 15));
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequencesForRange(text, NSMakeRange(0, 1)), NSMakeRange(0, 1));
    // The end is first cut back to 22, then the start moves from 19 to the beginning of the flag
    // at 16, which leaves 6 units.
    EXPECT_EQ(NSString::rangeOfComposedCharacterSequencesForRange(text, NSMakeRange(19, 100)), NSMakeRange(16, 6));

    std::vector<std::string> pieces;
    std::vector<NSRange> ranges;
    NSString::enumerateComposedCharacters(text, [&](const std::string& piece, NSRange range, bool*) {
        pieces.push_back(piece);
        ranges.push_back(range);
    });
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", kThumbsUpMedium, kFamily, kFlagChina, kDecomposedE}));
    EXPECT_EQ(ranges.back(), NSMakeRange(20, 2));

    int seen = 0;
    // Sets the flag during the second call. The walk has to read it after each call, or the count
    // would run on to five.
    NSString::enumerateComposedCharacters(text, [&](const std::string&, NSRange, bool* stop) { *stop = ++seen == 2; });
    EXPECT_EQ(seen, 2);
}

// The cluster at each index, looked up alone, agrees with the clusters of a walk from the start
// (runs of flags pair up from the start, so this needs more than a local look).
TEST(NSString, ComposedCharacterAtEveryIndexAgreesWithTheWalk) {
    // Five regional indicators in a row form two flags and one left over, so the pairing depends
    // on where the run starts. The e with two combining marks checks that a cluster may hold more
    // than one mark.
    std::string text = kFlagChina + kFlagChina + "\U0001F1E8" + kFamily + "x" + kDecomposedE + "\u0308" + kThumbsUpMedium +
                       kFlagChina;
    std::vector<NSRange> walk;
    NSString::enumerateComposedCharacters(text, [&](const std::string&, NSRange range, bool*) { walk.push_back(range); });
    for (NSRange cluster : walk)
        for (NSUInteger i = cluster.location; i < NSMaxRange(cluster); ++i)
            EXPECT_EQ(NSString::rangeOfComposedCharacterSequenceAtIndex(text, i), cluster) << "index " << i;
    // The counter and the walk must share the same idea of a cluster, or lengths shown to users
    // would not match the cuts.
    EXPECT_EQ(walk.size(), NSString::composedCharacterCount(text));
}

// A boundary inside a surrogate pair leaves the code point out: a cut never holds half a pair.
TEST(NSString, CutsNeverSplitASurrogatePair) {
    std::string text = "ab\U0001F600cd";  // a b 😀(2..4) c d
    struct Cut {
        std::string result;
        std::string expected;
    };
    // The range 3 to 5 starts inside the emoji, so its start moves on to 4 and only c remains; the
    // range 1 to 3 ends inside it, so its end moves back to 2 and only b remains. Replacing one
    // half removes the whole emoji, because neither the kept front nor the kept back may hold the
    // other half.
    const Cut cuts[] = {
        {NSString::substringToIndex(text, 3), "ab"},
        {NSString::substringToIndex(text, 4), "ab\U0001F600"},
        {NSString::substringFromIndex(text, 3), "cd"},
        {NSString::substringFromIndex(text, 2), "\U0001F600cd"},
        {NSString::substringWithRange(text, NSMakeRange(3, 2)), "c"},
        {NSString::substringWithRange(text, NSMakeRange(1, 2)), "b"},
        {NSString::substringWithRange(text, NSMakeRange(3, 0)), ""},
        {NSString::substringWithRange(text, NSMakeRange(2, 2)), "\U0001F600"},
        {NSString::stringByReplacingCharactersInRange(text, NSMakeRange(3, 1), "X"), "abXcd"},
        {NSString::stringByReplacingCharactersInRange(text, NSMakeRange(1, 0), "X"), "aXb\U0001F600cd"},
    };
    for (const auto& cut : cuts) {
        EXPECT_EQ(cut.result, cut.expected);
        EXPECT_TRUE(NSString::isValidUTF8(cut.result));
    }
    // The halves still read one by one, as the platform's unichar.
    EXPECT_EQ(NSString::characterAtIndex(text, 2), 0xD83D);
    EXPECT_EQ(NSString::characterAtIndex(text, 3), 0xDE00);
    EXPECT_EQ(NSString::characterAtIndex(text, 4), u'c');
    // Past the end the result is 0, which a loop over units can't tell from a real null character.
    EXPECT_EQ(NSString::characterAtIndex(text, 99), 0);
}

TEST(NSString, RangesClampInsteadOfFailing) {
    EXPECT_EQ(NSString::substringFromIndex("abc", 10), "");
    EXPECT_EQ(NSString::substringToIndex("abc", 10), "abc");
    EXPECT_EQ(NSString::substringWithRange("abc", NSMakeRange(1, 100)), "bc");
    EXPECT_EQ(NSString::substringWithRange("abc", NSMakeRange(5, 1)), "");
    // The range of a failed search can be passed straight on: its location lies past any end, so
    // the cut is empty.
    EXPECT_EQ(NSString::substringWithRange("abc", NSMakeRange(kNotFoundLocation, 0)), "");
    // Adding location and length would wrap round to 0 here, so the length must be limited to what
    // is left after the location.
    EXPECT_EQ(NSString::substringWithRange("abc", NSMakeRange(1, ~NSUInteger(0))), "bc");
    EXPECT_EQ(NSString::stringByReplacingCharactersInRange("abc", NSMakeRange(2, 50), "Z"), "abZ");
    // A search range wholly past the end is not an error; the search just finds nothing.
    EXPECT_EQ(NSString::rangeOfString("abc", "c", 0, NSMakeRange(9, 9)).location, kNotFoundLocation);
}

TEST(NSString, ConvertsBetweenUTF16AndByteOffsets) {
    std::string text = "a中\U0001F600b";  // bytes: a(0) 中(1..4) 😀(4..8) b(8); units: a0 中1 😀2,3 b4
    EXPECT_EQ(NSString::utf8OffsetFromUtf16Offset(text, 0), 0u);
    EXPECT_EQ(NSString::utf8OffsetFromUtf16Offset(text, 2), 4u);
    EXPECT_EQ(NSString::utf8OffsetFromUtf16Offset(text, 3), 4u);  // inside the pair: its start
    EXPECT_EQ(NSString::utf8OffsetFromUtf16Offset(text, 4), 8u);
    // An offset past the end becomes the byte length of the text, so the result still works as an
    // end position.
    EXPECT_EQ(NSString::utf8OffsetFromUtf16Offset(text, 50), text.size());
    EXPECT_EQ(NSString::utf16OffsetFromUtf8Offset(text, 4), 2u);
    EXPECT_EQ(NSString::utf16OffsetFromUtf8Offset(text, 2), 1u);  // inside 中: its start
    EXPECT_EQ(NSString::utf16OffsetFromUtf8Offset(text, 9), 5u);
    // The two byte arguments are a start and an end, while the result holds a start and a length:
    // bytes 1 to 8 are units 1 to 4, hence length 3.
    EXPECT_EQ(NSString::utf16RangeFromUtf8Range(text, 1, 8), NSMakeRange(1, 3));
    // The way back gives start and end again; read as a length, the 8 would be one too many.
    EXPECT_EQ(NSString::utf8RangeFromUtf16Range(text, NSMakeRange(1, 3)), std::make_pair(size_t(1), size_t(8)));
}

TEST(NSString, IllFormedBytesCountOnceAndSurvive) {
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one
    // of them.
    std::string bad = "a\xFF" "b\xE4\xB8";  // a, stray byte, b, truncated 中
    // The two bytes left of the truncated character count as one unit together, so the sum is 4,
    // not 5.
    EXPECT_EQ(NSString::length(bad), 4u);
    // A cut copies the original bytes, ill-formed or not, so damaged text is not altered by it.
    EXPECT_EQ(NSString::substringFromIndex(bad, 1), "\xFF" "b\xE4\xB8");
    // UTF-16 cannot carry the stray bytes, so each ill-formed piece turns into U+FFFD and the
    // original is lost on this way.
    EXPECT_EQ(NSString::fromUtf16(NSString::utf16(bad)), "a\uFFFDb\uFFFD");
    EXPECT_FALSE(NSString::isValidUTF8(bad));
    EXPECT_EQ(NSString::fromUtf16(u"x\xD800y"), "x\uFFFDy");  // lone surrogate
}

TEST(NSString, MapsCase) {
    // The ß grows into SS, so ranges measured before a change of case may not fit the result.
    EXPECT_EQ(NSString::uppercaseString("abc straße ǆ"), "ABC STRASSE Ǆ");
    EXPECT_EQ(NSString::lowercaseString("ÀÉÎ ABC"), "àéî abc");
    EXPECT_EQ(NSString::lowercaseString("I"), "i");  // no Turkish dotless i: locale-independent
    // Whitespace starts a new word but a hyphen does not, and the remaining letters of a word are
    // lowered.
    EXPECT_EQ(NSString::capitalizedString("hello wORLD-wide\tnew\nline"), "Hello World-wide\tNew\nLine");
    EXPECT_EQ(NSString::capitalizedString("  élan  中文 abc"), "  Élan  中文 Abc");
    EXPECT_EQ(NSString::uppercaseString("设备" + kThumbsUpMedium), "设备" + kThumbsUpMedium);
}

TEST(NSString, TrimsAndSplits) {
    auto whitespace = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    // The ideographic space U+3000 is trimmed like the ASCII one; the space between the words
    // stays, since trimming works from the ends only.
    EXPECT_EQ(NSString::stringByTrimmingCharactersInSet(" \t\n 你好 世界\u3000\r\n", whitespace), "你好 世界");
    EXPECT_EQ(NSString::stringByTrimmingCharactersInSet(" \n ", whitespace), "");
    // This set holds no newline, so trimming stops at it on the right while the space on the left
    // goes.
    EXPECT_EQ(NSString::stringByTrimmingCharactersInSet(" a\n", NSCharacterSet::whitespaceCharacterSet()), "a\n");

    using Pieces = std::vector<std::string>;
    // Each separator adds a piece, so three commas give four pieces, one of them empty. Callers
    // that want no empty pieces must filter them.
    EXPECT_EQ(NSString::componentsSeparatedByString("a,b,,c", ","), (Pieces{"a", "b", "", "c"}));
    // Even an empty text gives one piece, so the result has a first element here too.
    EXPECT_EQ(NSString::componentsSeparatedByString("", ","), (Pieces{""}));
    EXPECT_EQ(NSString::componentsSeparatedByString(",", ","), (Pieces{"", ""}));
    EXPECT_EQ(NSString::componentsSeparatedByString("a@^@b", "@^@"), (Pieces{"a", "b"}));
    // An empty separator matches nowhere, so the text comes back whole instead of being split into
    // characters.
    EXPECT_EQ(NSString::componentsSeparatedByString("abc", ""), (Pieces{"abc"}));
    EXPECT_EQ(NSString::componentsSeparatedByCharactersInSet("a b\tc", NSCharacterSet::whitespaceCharacterSet()),
              (Pieces{"a", "b", "c"}));
    EXPECT_EQ(NSString::componentsSeparatedByCharactersInSet("1，2、3", NSCharacterSet::characterSetWithCharactersInString("，、")),
              (Pieces{"1", "2", "3"}));
    EXPECT_EQ(NSString::componentsJoinedByString({"a", "b", "c"}, "&"), "a&b&c");
    EXPECT_EQ(NSString::componentsJoinedByString({}, "&"), "");
}

TEST(NSString, PrefixSuffixAndContainsFollowThePlatformOnEmptyParts) {
    EXPECT_TRUE(NSString::hasPrefix("zh-Hans-CN", "zh-Hans"));
    EXPECT_FALSE(NSString::hasPrefix("zh", "zh-Hans"));
    EXPECT_TRUE(NSString::hasSuffix("video.mp4", ".mp4"));
    EXPECT_TRUE(NSString::containsString("Wi-Fi 5G", "5G"));
    EXPECT_FALSE(NSString::containsString("Wi-Fi 5g", "5G"));
    EXPECT_TRUE(NSString::localizedCaseInsensitiveContainsString("Wi-Fi 5g", "5G"));
    // As on the platform, the empty text is never a prefix, suffix or part.
    EXPECT_FALSE(NSString::hasPrefix("abc", ""));
    EXPECT_FALSE(NSString::hasSuffix("abc", ""));
    EXPECT_FALSE(NSString::containsString("abc", ""));
    EXPECT_TRUE(NSString::isEqualToString("中", "中"));
    EXPECT_FALSE(NSString::isEqualToString("é", kDecomposedE));  // literal
}

// The expected range is given in UTF-16 units of the text searched, not of the text sought.
struct SearchCase {
    std::string text, find;
    NSStringCompareOptions options;
    NSRange expected;
};

TEST(NSString, FindsRangesWithCompareOptions) {
    const NSRange none{kNotFoundLocation, 0};
    // The match may differ in length from what was sought: STRASSE has seven units but covers only
    // the six of Straße. Anchored ties a match to the start, or together with backwards to the
    // end, here 11-5 = 6. A plain search rejects a hit that would end inside a visible character,
    // so e is not found in a decomposed é unless diacritics are ignored. A broken regular
    // expression finds nothing instead of throwing.
    const SearchCase cases[] = {
        {"hello world", "o", 0, {4, 1}},
        {"hello world", "o", NSBackwardsSearch, {7, 1}},
        {"hello world", "WORLD", 0, none},
        {"hello world", "WORLD", NSCaseInsensitiveSearch, {6, 5}},
        {"hello world", "hello", NSAnchoredSearch, {0, 5}},
        {"hello world", "world", NSAnchoredSearch, none},
        {"hello world", "world", NSAnchoredSearch | NSBackwardsSearch, {6, 5}},
        {"hello", "", 0, none},
        {"", "a", 0, none},
        {"设备" + kThumbsUpMedium + "名称", "名称", 0, {6, 2}},
        {"a" + kThumbsUpMedium + "b", "\U0001F44D", 0, none},                 // would end inside the emoji
        {"a" + kThumbsUpMedium + "b", "\U0001F44D", NSLiteralSearch, {1, 2}},  // literal units
        {"caf" + kDecomposedE, "café", 0, {0, 5}},                              // canonical equivalence
        {"café", "caf" + kDecomposedE, 0, {0, 4}},
        {"caf" + kDecomposedE, "café", NSLiteralSearch, none},
        {"caf" + kDecomposedE, "cafe", 0, none},  // e is only part of é
        {"CAFÉ au lait", "cafe", NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch, {0, 4}},
        {"caf" + kDecomposedE + "!", "cafe", NSDiacriticInsensitiveSearch, {0, 5}},
        {"ＡＢＣ１２３", "abc123", NSWidthInsensitiveSearch | NSCaseInsensitiveSearch, {0, 6}},
        {"ＡＢＣ", "ABC", 0, none},
        {"Straße", "STRASSE", NSCaseInsensitiveSearch, {0, 6}},
        {"tel 13812345678 end", "1[3-9]\\d{9}", NSRegularExpressionSearch, {4, 11}},
        {"ABC", "b", NSRegularExpressionSearch | NSCaseInsensitiveSearch, {1, 1}},
        {"aXbXc", "X", NSRegularExpressionSearch | NSBackwardsSearch, {3, 1}},
        {"abc", "([", NSRegularExpressionSearch, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.find + " / " + std::to_string(c.options));
        EXPECT_EQ(NSString::rangeOfString(c.text, c.find, c.options), c.expected);
    }
    // Searching inside a range.
    EXPECT_EQ(NSString::rangeOfString("abcabc", "a", 0, NSMakeRange(1, 5)), NSMakeRange(3, 1));
    // With a range, anchored means the start of that range, here index 2.
    EXPECT_EQ(NSString::rangeOfString("abcabc", "c", NSAnchoredSearch, NSMakeRange(2, 2)), NSMakeRange(2, 1));
    EXPECT_EQ(NSString::rangeOfString("中文中文", "中", NSBackwardsSearch, NSMakeRange(0, 3)), NSMakeRange(2, 1));
}

TEST(NSString, FindsCharactersFromSets) {
    auto digits = NSCharacterSet::decimalDigitCharacterSet();
    EXPECT_EQ(NSString::rangeOfCharacterFromSet("ab12", digits), NSMakeRange(2, 1));
    EXPECT_EQ(NSString::rangeOfCharacterFromSet("ab12", digits, NSBackwardsSearch), NSMakeRange(3, 1));
    // The first character is a letter, and an anchored search doesn't look further.
    EXPECT_EQ(NSString::rangeOfCharacterFromSet("ab12", digits, NSAnchoredSearch).location, kNotFoundLocation);
    // The range is one of code points, not units, and covers U+1F600 up to U+1F64F.
    auto emoji = NSCharacterSet::characterSetWithRange(NSMakeRange(0x1F600, 0x50));
    // One character is found, yet the length is 2 because it takes a surrogate pair.
    EXPECT_EQ(NSString::rangeOfCharacterFromSet("中\U0001F600", emoji), NSMakeRange(1, 2));
}

TEST(NSString, ReplacesOccurrences) {
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a b  c", " ", ""), "abc");
    // Matches are taken from the left and do not overlap: the first two letters become b and the
    // third is left over.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("abc", "", "x"), "abc");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("设备A设备", "设备", "dev"), "devAdev");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("Hello HELLO", "hello", "bye", NSCaseInsensitiveSearch),
              "bye bye");
    // The range 1 to 5 leaves out the first letter, but the result is still the whole text, with
    // the part outside the range unchanged.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a-a-a", "a", "b", 0, NSMakeRange(1, 4)), "a-b-b");
    // Anchored replaces one match at the start; the search isn't anchored anew after it.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a-a-a", "a", "b", NSAnchoredSearch), "b-a-a");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a-a-a", "a", "b", NSAnchoredSearch | NSBackwardsSearch),
              "a-a-b");
    // In a regular expression replacement $1 to $3 insert the captured groups, which turns year,
    // month, day round.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("2024-01-05", "(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1",
                                                             NSRegularExpressionSearch),
              "05/01/2024");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a" + kThumbsUpMedium + "b", kThumbsUpMedium, ""), "ab");
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("Ärger, ärger, ÄRGER", "ärger", "Ä", NSCaseInsensitiveSearch),
              "Ä, Ä, Ä");
    // The first match would start at 0, before the range 1 to 6, so it stays; those at 2 and 4 lie
    // wholly inside and are replaced.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("设备设备设备", "设备", "-", 0, NSMakeRange(1, 5)), "设备--");
    // Composed and decomposed forms both match, and the combining mark goes with its letter
    // instead of being left behind after the new text.
    EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("caf" + kDecomposedE + " café", "café", "tea"), "tea tea");
}

// The expected value is the order of a relative to b, so swapping the two texts would reverse it.
struct CompareCase {
    std::string a, b;
    NSStringCompareOptions options;
    NSComparisonResult expected;
};

TEST(NSString, ComparesWithOptions) {
    // Without options file2 sorts after file10, because the unit 2 is greater than 1; the numeric
    // option compares 2 with 10 and reverses that. It also ignores leading zeros, so 007 equals 7.
    // The two forms of é are equal by default, but a literal comparison sees U+00E9 against a
    // plain e and puts the composed form later.
    const CompareCase cases[] = {
        {"abc", "abd", 0, NSOrderedAscending},
        {"abc", "abc", 0, NSOrderedSame},
        {"b", "a", 0, NSOrderedDescending},
        {"Z", "a", 0, NSOrderedAscending},  // by unit values
        {"abc", "ABC", NSCaseInsensitiveSearch, NSOrderedSame},
        {"abc", "ab", 0, NSOrderedDescending},
        {"file2", "file10", 0, NSOrderedDescending},
        {"file2", "file10", NSNumericSearch, NSOrderedAscending},
        {"v1.10.0", "v1.9.9", NSNumericSearch, NSOrderedDescending},
        {"007", "7", NSNumericSearch, NSOrderedSame},
        {"café", "caf" + kDecomposedE, 0, NSOrderedSame},
        {"café", "caf" + kDecomposedE, NSLiteralSearch, NSOrderedDescending},
        {"resume", "résumé", NSDiacriticInsensitiveSearch, NSOrderedSame},
        {"ＡＢＣ", "ABC", NSWidthInsensitiveSearch, NSOrderedSame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(NSString::compare(c.a, c.b, c.options), c.expected);
    }
    EXPECT_EQ(NSString::caseInsensitiveCompare("Apple", "apple"), NSOrderedSame);
    // The range applies to the first text only: units 2 to 5 of it are compared with all of the
    // second.
    EXPECT_EQ(NSString::compare("xxabc", "abc", 0, NSMakeRange(2, 3)), NSOrderedSame);
    EXPECT_EQ(NSString::localizedCaseInsensitiveCompare("Apple", "apple"), NSOrderedSame);
    EXPECT_EQ(NSString::localizedCompare("a", "B"), NSOrderedAscending);  // collation, not unit values
    // Case does not decide here, and the digits compare as numbers, so 10 comes after 9.
    EXPECT_EQ(NSString::localizedStandardCompare("Camera 10", "camera 9"), NSOrderedDescending);
}

TEST(NSString, AppliesTransforms) {
    auto pinyin = NSString::stringByApplyingTransform("中国", NSStringTransformMandarinToLatin);
    // Must stop the test on failure, since the lines below read the value through the pointer
    // syntax.
    ASSERT_TRUE(pinyin);
    EXPECT_EQ(*pinyin, "zhōng guó");
    EXPECT_EQ(NSString::stringByApplyingTransform(*pinyin, NSStringTransformStripDiacritics), "zhong guo");
    // An unknown transform name gives no value, which differs from handing the text back
    // unchanged.
    EXPECT_FALSE(NSString::stringByApplyingTransform("x", "No-Such-Transform"));
    // The two mappings undo each other for this letter, so either form can be chosen before texts
    // are compared byte by byte.
    EXPECT_EQ(NSString::precomposedStringWithCanonicalMapping(kDecomposedE), "é");
    EXPECT_EQ(NSString::decomposedStringWithCanonicalMapping("é"), kDecomposedE);
}

}  // namespace
