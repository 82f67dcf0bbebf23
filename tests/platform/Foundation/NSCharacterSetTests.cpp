/*
 * Checks which code points character sets contain and how sets are built and changed. The standard
 * sets are tested with sample members and non-members, while the URL sets are compared in full
 * over printable ASCII. The last test follows one mutable set through a chain of edits in which
 * each result depends on the steps before it, and confirms that a copy taken earlier does not
 * change.
 */
#include <gtest/gtest.h>

#include "Foundation/NSCharacterSet.h"

namespace {

// The samples are UTF-32 strings, so each element is one whole code point, even an emoji, and a
// plain loop can test them one by one.
struct MembershipCase {
    const char* name;
    NSCharacterSet set;
    std::u32string members;
    std::u32string others;
};

TEST(NSCharacterSet, StandardSetsHoldThePlatformsMembers) {
    // Several samples mark borders that are easy to get wrong. Plain whitespace leaves out line
    // ends, ½ is alphanumeric but not a decimal digit, a combining accent is both a letter and a
    // non-base character, the titlecase ǅ counts as uppercase, and $, + and ^ are symbols, not
    // punctuation.
    const MembershipCase cases[] = {
        {"whitespace", NSCharacterSet::whitespaceCharacterSet(), U" \t\u3000\u00A0", U"\n\rax"},
        {"whitespaceAndNewline", NSCharacterSet::whitespaceAndNewlineCharacterSet(), U" \t\n\r\v\f\u0085\u2028\u3000",
         U"ax_"},
        {"newline", NSCharacterSet::newlineCharacterSet(), U"\n\r\u2029", U" \t"},
        {"decimalDigit", NSCharacterSet::decimalDigitCharacterSet(), U"09\u0663\uFF15", U"a½一"},
        {"letter", NSCharacterSet::letterCharacterSet(), U"aZé中\u0301", U"1 _!"},
        {"alphanumeric", NSCharacterSet::alphanumericCharacterSet(), U"a9中½", U" _-"},
        {"punctuation", NSCharacterSet::punctuationCharacterSet(), U"!,.-_@，。、", U"a1+$"},
        {"symbol", NSCharacterSet::symbolCharacterSet(), U"+$^`\U0001F600", U"a,"},
        {"uppercase", NSCharacterSet::uppercaseLetterCharacterSet(), U"AZÉǅ", U"az1"},
        {"lowercase", NSCharacterSet::lowercaseLetterCharacterSet(), U"azé", U"AZ1中"},
        {"control", NSCharacterSet::controlCharacterSet(), U"\u0001\u007F\u200D", U"a "},
        {"nonBase", NSCharacterSet::nonBaseCharacterSet(), U"\u0301\u20E3", U"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.set.isEmpty());
        // Failures print the code point in hex, since many of these characters are invisible.
        for (char32_t m : c.members) EXPECT_TRUE(c.set.characterIsMember(m)) << std::hex << uint32_t(m);
        for (char32_t o : c.others) EXPECT_FALSE(c.set.characterIsMember(o)) << std::hex << uint32_t(o);
    }
}

// Exactly the printable ASCII each URL set lets through unencoded.
TEST(NSCharacterSet, URLSetsHoldExactlyThePlatformsMembers) {
    // The strings are in ASCII order because the scan below collects members in that order.
    const std::pair<NSCharacterSet, std::string> cases[] = {
        {NSCharacterSet::URLQueryAllowedCharacterSet(), "!$&'()*+,-./:;=?@_~"},
        {NSCharacterSet::URLFragmentAllowedCharacterSet(), "!$&'()*+,-./:;=?@_~"},
        {NSCharacterSet::URLPathAllowedCharacterSet(), "!$&'()*+,-./:=@_~"},
        {NSCharacterSet::URLHostAllowedCharacterSet(), "!$&'()*+,-.:;=[]_~"},
        {NSCharacterSet::URLUserAllowedCharacterSet(), "!$&'()*+,-.;=_~"},
        {NSCharacterSet::URLPasswordAllowedCharacterSet(), "!$&'()*+,-.;=_~"},
    };
    for (const auto& [set, punctuation] : cases) {
        SCOPED_TRACE(punctuation);
        std::string members;
        // Scans 0x20 to 0x7E and leaves letters and digits out. A missing or an extra character
        // both break the comparison, so the space, % and # are shown to be excluded too.
        for (char c = 0x20; c < 0x7F; ++c)
            if (set.characterIsMember(static_cast<char32_t>(c)) && !std::isalnum(static_cast<unsigned char>(c)))
                members += c;
        EXPECT_EQ(members, punctuation);
        for (char c : std::string("azAZ09")) EXPECT_TRUE(set.characterIsMember(static_cast<char32_t>(c)));
        // Letters outside ASCII must be percent-encoded in URLs, so they are not members.
        EXPECT_FALSE(set.characterIsMember(U'中'));
        EXPECT_FALSE(set.characterIsMember(U'é'));
    }
}

TEST(NSCharacterSet, BuildsInvertsAndChangesSets) {
    // The text has to be read as code points, not bytes, for the last two characters to become
    // members.
    auto vowels = NSCharacterSet::characterSetWithCharactersInString("aeiou中\U0001F600");
    EXPECT_TRUE(vowels.characterIsMember(U'e'));
    EXPECT_TRUE(vowels.characterIsMember(U'中'));
    EXPECT_TRUE(vowels.longCharacterIsMember(0x1F600));
    EXPECT_FALSE(vowels.characterIsMember(U'b'));
    // One past the last code point, 0x10FFFF; the answer must be false, not a read out of range.
    EXPECT_FALSE(vowels.characterIsMember(0x110000));

    auto others = vowels.invertedSet();
    EXPECT_TRUE(others.characterIsMember(U'b'));
    EXPECT_FALSE(others.characterIsMember(U'a'));
    EXPECT_TRUE(vowels.characterIsMember(U'a'));  // the original is unchanged

    // A range takes a start and a length, so the + 1 is what includes 0x9FA5.
    auto cjk = NSCharacterSet::characterSetWithRange(NSMakeRange(0x4E00, 0x9FA5 - 0x4E00 + 1));
    EXPECT_TRUE(cjk.characterIsMember(0x4E00));
    EXPECT_TRUE(cjk.characterIsMember(0x9FA5));
    EXPECT_FALSE(cjk.characterIsMember(0x9FA6));
    EXPECT_TRUE(NSCharacterSet::characterSetWithRange(NSMakeRange(0, 0)).isEmpty());
    // A range running past the last code point is cut there and keeps its valid part.
    EXPECT_TRUE(NSCharacterSet::characterSetWithRange(NSMakeRange(0x10FFFF, 100)).characterIsMember(0x10FFFF));

    NSMutableCharacterSet set = NSCharacterSet::URLQueryAllowedCharacterSet();
    // Taken before the edits below, so it must still hold what they remove.
    NSCharacterSet shared = set;
    set.removeCharactersInString("&=+");
    set.addCharactersInRange(NSMakeRange(0x4E00, 1));
    EXPECT_FALSE(set.characterIsMember(U'&'));
    EXPECT_TRUE(set.characterIsMember(0x4E00));
    EXPECT_TRUE(shared.characterIsMember(U'&'));  // copies are independent
    EXPECT_TRUE(shared.isSupersetOfSet(NSCharacterSet::characterSetWithCharactersInString("&=")));
    EXPECT_FALSE(set == shared);

    // The digit set also holds digits of other scripts, but this set has just the ASCII ones, so
    // '0' to '9' remain.
    set.formIntersectionWithCharacterSet(NSCharacterSet::decimalDigitCharacterSet());
    EXPECT_EQ(set, NSCharacterSet::characterSetWithRange(NSMakeRange('0', 10)));
    // Uniting a set with itself must leave it unchanged, even though it is read and written at
    // once.
    set.formUnionWithCharacterSet(set);
    set.invert();
    EXPECT_FALSE(set.characterIsMember(U'5'));
    EXPECT_TRUE(set.characterIsMember(U'a'));
}

}  // namespace
