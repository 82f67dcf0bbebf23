/*
 * Checks how NSPredicate parses and evaluates format strings, and how its MATCHES differs from
 * searching with NSRegularExpression. Two small helpers run a pattern each way, and most tests are
 * tables of pattern or format, text and expected answer. Anything that can't be evaluated, such as
 * a broken pattern or format, has to end in a plain false, so callers see no separate failure
 * path. The last test leaves strings for key paths into dictionaries, values supplied by a
 * callback, and filtering of arrays.
 */
#include <gtest/gtest.h>

#include "Foundation/NSPredicate.h"
#include "Foundation/NSRegularExpression.h"

namespace {

// The pattern goes in as an argument and not as part of the format, so quotes and backslashes in
// it need no escaping for the predicate parser. A false answer may mean no match, a bad pattern or
// a match that was given up.
bool matches(const std::string& pattern, const std::string& text) {
    return NSPredicate::predicateWithFormat("SELF MATCHES %@", pattern)->evaluateWithObject(text);
}

// A pattern that doesn't compile gives a null regex and so answers false. An empty match counts as
// found, as with "^[0-9]*$" on an empty text.
bool finds(const std::string& pattern, const std::string& text) {
    auto regex = NSRegularExpression::regularExpressionWithPattern(pattern);
    return regex && regex->firstMatchInString(text).has_value();
}

// No row may have whole without found: a match of the entire text is also a match somewhere in it.
struct MatchCase {
    std::string pattern, text;
    bool whole;  // MATCHES: the entire text
    bool found;  // NSRegularExpression: anywhere
};

// The same pattern, whole-text against searching.
TEST(NSPredicate, MatchesTakesTheWholeTextWhereSearchingFinds) {
    // The first pattern takes 1 + 1 + 9 = 11 characters. With an "x" after them the search still
    // finds those 11, but the whole text is 12 long and MATCHES refuses it. In "12a34" the digits
    // take "12", the dot takes "a" and the last group "34". In "1-" the optional hyphen can stand
    // only in front, so a search finds just the "1".
    const MatchCase cases[] = {
        {"1[3456789]([0-9]){9}", "13812345678", true, true},
        {"1[3456789]([0-9]){9}", "13812345678x", false, true},
        {"1[3456789]([0-9]){9}", "+8613812345678", false, true},
        {"[1-9][0-9]{4}", "12345a", false, true},  // QQ number: a 5-digit run followed by a letter
        {"^[0-9]*$", "", true, true},
        {"^[一-龥]{0,}$", "中文名", true, true},
        {"^[一-龥]{0,}$", "中文名a", false, false},
        {"^[一-龥a-zA-Z0-9_]{1,20}$", "设备_01", true, true},
        {"^[一-龥a-zA-Z0-9_]{1,20}$", "设备 01", false, false},
        {"^(?=.*[0-9])(?=.*[a-zA-Z]).{8,16}$", "abc12345", true, true},
        {"^(?=.*[0-9])(?=.*[a-zA-Z]).{8,16}$", "12345678", false, false},
        {"^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,20}$", "abc123", true, true},
        {"^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,20}$", "abcdef", false, false},
        {"^(13[0-9]|14[0-9]|15[0-9]|16[0-9]|17[0-9]|18[0-9]|19[0-9])\\d{8}$", "19912345678", true, true},
        {"^(13[0-9]|14[0-9]|15[0-9]|16[0-9]|17[0-9]|18[0-9]|19[0-9])\\d{8}$", "12912345678", false, false},
        {"^\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*$", "first.last@mail.example.com", true, true},
        {"^\\w+([-+.]\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*$", "first@@example.com", false, false},
        {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", "a@b.cn", true, true},
        {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", "mail: a@b.cn", false, true},
        {"^(\\d{14}|\\d{17})(\\d|[xX])$", "11010519491231002X", true, true},
        {"^[0-9]+(.[0-9]{1,2})?$", "12a34", true, true},  // the unescaped dot admits any character
        {"^1+[3456789]+\\d{9}", "13812345678", true, true},
        {"^1+[3456789]+\\d{9}", "13812345678 ", false, true},  // anchored at the end too
        {"[-]{0,1}[0-9]*", "-", true, true},
        {"[-]{0,1}[0-9]*", "1-", false, true},
        {"[0-9]+", "", false, false},
        {"(^\\s*)|(\\s*$)", "   ", true, true},
        {"(^\\s*)|(\\s*$)", " a ", false, true},
        {"[一-龥]", "中", true, true},
        {"[一-龥]", "中文", false, true},
        {"[^\\x00-\\xff]", "中", true, true},
        {"^[A-Za-z]{1,4}([1-9][0-9]{0,9})$", "ABCD2147483647", true, true},
        {"\\n\\s*\\r", "\n \r", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " on \"" + c.text + "\"");
        EXPECT_EQ(matches(c.pattern, c.text), c.whole);
        EXPECT_EQ(finds(c.pattern, c.text), c.found);
    }
}

// MATCHES with a catastrophic pattern answers no within the engine's step limit instead of hanging.
TEST(NSPredicate, ARunawayMatchesAnswersNoInsteadOfHanging) {
    // A run of 40 letters can be split into groups in 2^39 ways, and a backtracking engine tries
    // them one after another, since no "b" ever follows.
    EXPECT_FALSE(matches("(a+)+b", std::string(40, 'a')));
    // The same pattern still says yes where a match exists, so the no above comes from the long
    // text and not from the pattern being refused.
    EXPECT_TRUE(matches("(a+)+b", "aab"));
}

TEST(NSPredicate, SpecialCharacterClassesHoldNestedSets) {
    // "[{}]" inside the class is a nested set: the braces are members, the brackets and backslash not.
    const std::string special = "[`~!@#$%^&*()\\-_=+\\|[{}];:'\",<.>/?]+$";
    // The lookahead asks for one special character anywhere, and this class also holds a blank.
    const std::string strength = "^(?=.*[`~!@#$%^&*()\\-_=+\\|[{}];:'\",<.>/? ]).*$";
    EXPECT_TRUE(matches(special, "{}~!@#"));
    EXPECT_TRUE(matches(special, "|"));
    EXPECT_FALSE(matches(special, "["));
    EXPECT_FALSE(matches(special, "]"));
    EXPECT_FALSE(matches(special, "\\"));
    // A search would find the "!" at the end, but the whole text includes an "a" the class doesn't
    // hold.
    EXPECT_FALSE(matches(special, "a!"));
    // The blank is the one special character here; without it the next text fails.
    EXPECT_TRUE(matches(strength, "Abc def"));
    EXPECT_FALSE(matches(strength, "Abcdef"));
    // The case-insensitive free-text rule: letters, digits, blanks, CJK and punctuation, no emoji.
    const std::string freeText = "^[A-Za-z0-9\\s一-龥`~!@#$%^&*()-_=+|\\[\\]{};:'’\",<.>/?]+$";
    // The hyphen between ")" and "_" in the class forms a range, and that range is what admits the
    // hyphen in "Camera-1".
    auto rule = NSRegularExpression::regularExpressionWithPattern(freeText, NSRegularExpressionCaseInsensitive);
    ASSERT_TRUE(rule);
    EXPECT_TRUE(rule->firstMatchInString("客厅 Camera-1 [备用]"));
    EXPECT_FALSE(rule->firstMatchInString("客厅\U0001F600"));
    // The + needs at least one character, so an empty text is refused.
    EXPECT_FALSE(rule->firstMatchInString(""));

    // One character outside the allowed set, the whole text: a supplementary emoji is one character.
    const std::string emoji = "[^\\u0020-\\u007E\\u00A0-\\u00BE\\u2E80-\\uA4CF\\uF900-\\uFAFF\\uFE30-\\uFE4F"
                              "\\uFF00-\\uFFEF\\u0080-\\u009F\\u2000-\\u201f\r\n]";
    // The emoji takes two UTF-16 units. The class matches a single character, so the whole text
    // can match only if the pair is counted as one.
    EXPECT_TRUE(matches(emoji, "\U0001F600"));
    // Two characters against a class for one: MATCHES says no, while the search further down skips
    // the "a" and finds the emoji.
    EXPECT_FALSE(matches(emoji, "a\U0001F600"));
    EXPECT_FALSE(matches(emoji, "\r"));
    EXPECT_TRUE(finds(emoji, "a\U0001F600"));
}

TEST(NSPredicate, BadPatternsAndFormatsAnswerNo) {
    // The format is fine here and only the pattern is broken, with an unclosed group and then an
    // unclosed set.
    EXPECT_FALSE(matches("([a-z]", "a"));
    EXPECT_FALSE(matches("[", "["));
    // A format that doesn't parse still yields an object that can be called; isWellFormed is how a
    // caller tells it from a predicate that is merely false.
    auto broken = NSPredicate::predicateWithFormat("SELF MATCHES");
    EXPECT_FALSE(broken->isWellFormed());
    EXPECT_FALSE(broken->evaluateWithObject("anything"));
    // In order: a missing operand, an open parenthesis, an open quote, a connective without
    // operands, an unknown modifier and an unknown placeholder.
    for (const char* format : {"SELF ==", "(SELF == 'a'", "SELF MATCHES 'unterminated", "AND", "SELF LIKE[x] 'a'", "%Q"}) {
        SCOPED_TRACE(format);
        auto predicate = NSPredicate::predicateWithFormat(format);
        EXPECT_FALSE(predicate->isWellFormed());
        EXPECT_FALSE(predicate->evaluateWithObject("a"));
    }
    // A missing argument reads as nil.
    EXPECT_FALSE(NSPredicate::predicateWithFormat("SELF MATCHES %@")->evaluateWithObject("a"));
    // Here the evaluated object is the missing side: an empty value matches no pattern, not even
    // one given properly.
    EXPECT_FALSE(NSPredicate::predicateWithFormat("SELF MATCHES %@", "a")->evaluateWithObject(PlistValue()));
}

// The argument is passed for every row, so a format without a placeholder has to ignore it.
struct StringOperatorCase {
    std::string format;
    std::string argument;
    std::string text;
    bool expected;
};

TEST(NSPredicate, EvaluatesStringOperatorsWithModifiers) {
    // Modifier c ignores case and d ignores accents: "CAFE" is found in "un café" only with both.
    // In LIKE, ? stands for exactly one character and * for any run, so "cam?" fails on the six
    // letters of "camera", while "c?m*a" reads it as c, a, m, "er", a. IN turns the roles round:
    // the text "cd" is looked for inside the argument.
    const StringOperatorCase cases[] = {
        {"SELF MATCHES%@", "[a-z]+", "abc", true},  // no blank before the placeholder
        {"SELF MATCHES[c] %@", "[a-z]+", "ABC", true},
        {"SELF MATCHES %@", "[a-z]+", "ABC", false},
        {"SELF CONTAINS %@", "5G", "Wi-Fi 5G", true},
        {"SELF CONTAINS %@", "5g", "Wi-Fi 5G", false},
        {"SELF CONTAINS[c] %@", "5g", "Wi-Fi 5G", true},
        {"SELF CONTAINS[cd] %@", "CAFE", "un café", true},
        {"SELF BEGINSWITH %@", "zh-Hans", "zh-Hans-CN", true},
        {"SELF BEGINSWITH[c] %@", "ZH", "zh-Hant", true},
        {"SELF ENDSWITH %@", ".mp4", "clip.mp4", true},
        {"SELF ENDSWITH %@", ".mp4", "clip.MP4", false},
        {"SELF LIKE %@", "cam*", "camera", true},
        {"SELF LIKE %@", "cam?", "camera", false},
        {"SELF LIKE %@", "c?m*a", "camera", true},
        {"SELF LIKE[c] %@", "*DOOR*", "front door", true},
        {"SELF LIKE %@", "设备*", "设备一", true},
        {"SELF == %@", "abc", "abc", true},
        {"SELF ==[c] %@", "ABC", "abc", true},
        {"SELF != %@", "abc", "abd", true},
        {"SELF IN %@", "abcdef", "cd", true},
        {"NOT SELF BEGINSWITH %@", "a", "abc", false},
        {"SELF BEGINSWITH 'a' AND SELF ENDSWITH \"c\"", "", "abc", true},
        {"SELF BEGINSWITH 'x' OR (SELF CONTAINS 'b' && SELF LIKE '*c')", "", "abc", true},
        {"TRUEPREDICATE", "", "x", true},
        {"FALSEPREDICATE OR SELF == 'x'", "", "x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format + " [" + c.argument + "] on " + c.text);
        EXPECT_EQ(NSPredicate::predicateWithFormat(c.format, c.argument)->evaluateWithObject(c.text), c.expected);
    }
}

TEST(NSPredicate, ComparesKeyPathsOfValuesAndObjects) {
    // The nested dictionary is there for the dotted path device.sn, which is followed one key at a
    // time.
    PlistValue window = PlistValue::dictionary({{"nLocalChannelNumber", 3}, {"name", "Door"},
                                                {"device", PlistValue::dictionary({{"sn", "QZ123"}})}});
    EXPECT_TRUE(NSPredicate::predicateWithFormat("nLocalChannelNumber = %d", 3)->evaluateWithObject(window));
    EXPECT_FALSE(NSPredicate::predicateWithFormat("nLocalChannelNumber = %d", 4)->evaluateWithObject(window));
    EXPECT_TRUE(NSPredicate::predicateWithFormat("nLocalChannelNumber >= 2 AND nLocalChannelNumber < 4")
                    ->evaluateWithObject(window));
    EXPECT_TRUE(NSPredicate::predicateWithFormat("device.sn BEGINSWITH 'QZ'")->evaluateWithObject(window));
    // %K inserts a key path and %@ a value. With %@ in both places the word "name" itself would be
    // compared with "door".
    EXPECT_TRUE(NSPredicate::predicateWithFormat("%K ==[c] %@", "name", "door")->evaluateWithObject(window));
    // A key that isn't there reads as nil, so comparing it with nil is true and not an error.
    EXPECT_TRUE(NSPredicate::predicateWithFormat("missing == nil")->evaluateWithObject(window));
    EXPECT_TRUE(NSPredicate::predicateWithFormat("nLocalChannelNumber IN {1, 3, 5}")->evaluateWithObject(window));
    // The stored number 3 equals the quoted text '3': the comparison bridges the two types.
    EXPECT_TRUE(NSPredicate::predicateWithFormat("nLocalChannelNumber == '3'")->evaluateWithObject(window));

    // Objects that are not property-list values answer through a reader.
    int channel = 7;
    // Captures channel by reference, so the later change to 8 reaches the reader without building
    // a new one. Other keys get an empty value, as a missing key would.
    auto reader = [&](const std::string& key) { return key == "nLocalChannelNumber" ? PlistValue(channel) : PlistValue(); };
    // One predicate serves both evaluations. It asks the reader again each time, which is why the
    // answer flips when channel changes.
    auto sameChannel = NSPredicate::predicateWithFormat("nLocalChannelNumber = %d", 7);
    EXPECT_TRUE(sameChannel->evaluateWithKeyValues(reader));
    channel = 8;
    EXPECT_FALSE(sameChannel->evaluateWithKeyValues(reader));

    NSArray windows = {PlistValue::dictionary({{"n", 1}}), PlistValue::dictionary({{"n", 2}}),
                       PlistValue::dictionary({{"n", 1}})};
    // Two of the three dictionaries hold n = 1, and both are kept: filtering doesn't merge equal
    // elements.
    EXPECT_EQ(filteredArrayUsingPredicate(windows, *NSPredicate::predicateWithFormat("n == 1")).size(), 2u);
    // The block receives the whole element and looks up the key itself. Only n = 2 is even, so one
    // element remains.
    auto even = NSPredicate::predicateWithBlock([](const PlistValue& v) { return v["n"].intValue() % 2 == 0; });
    EXPECT_EQ(filteredArrayUsingPredicate(windows, *even).size(), 1u);
    // A constant predicate doesn't look at its object, so even an empty value gets true.
    EXPECT_TRUE(NSPredicate::predicateWithValue(true)->evaluateWithObject(PlistValue()));
}

}  // namespace
