/*
 * Pins down how attributed strings store text and attributes, with indexes, lengths and ranges all
 * counted in UTF-16 units while the text goes in and out as UTF-8. Most edits are checked by
 * flattening the attributes into one letter per unit with mask(), so an expected result reads as a
 * string lined up with the text. The rest covers effective ranges, clamping of ranges past the
 * end, enumeration with edits on the way, and equality of values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "TextTestSupport.h"

namespace {

// One letter per UTF-16 unit: 'B' where the unit is bold, 'r' where it is red, '.' otherwise ('R' both).
std::string mask(const NSAttributedString& text) {
    std::string out;
    for (NSUInteger i = 0; i < text.length(); ++i) {
        auto attributes = text.attributesAtIndex(i);
        // Only the presence of the key counts, not its value: a regular font would also give B.
        bool bold = attributes.count(NSFontAttributeName) > 0;
        bool red = attributes.count(NSForegroundColorAttributeName) > 0;
        out += bold && red ? 'R' : bold ? 'B' : red ? 'r' : '.';
    }
    return out;
}

const NSAttributeValue bold() { return UIFont::boldSystemFontOfSize(15); }
const NSAttributeValue red() { return UIColor::redColor(); }

}  // namespace

// One unit for a, two for the emoji's surrogate pair, one each for 中 and b make 5, though the
// UTF-8 text has 9 bytes.
TEST(NSAttributedString, LengthsAreUTF16Units) {
    NSAttributedString text("a😀中b");
    EXPECT_EQ(text.length(), 5u);
    EXPECT_EQ(text.string(), "a😀中b");
    EXPECT_EQ(NSAttributedString("").length(), 0u);
    // Ill-formed UTF-8 is kept as U+FFFD, one unit each.
    NSAttributedString bad(std::string("x\xFF\xC3y", 4));
    // The lead byte before y lacks its continuation and is replaced alone; y itself survives.
    EXPECT_EQ(bad.string(), "x\xEF\xBF\xBD\xEF\xBF\xBDy");
    EXPECT_EQ(bad.length(), 4u);
}

// The effective range is the stretch around the index with the same attributes. Red on units 6 to
// 10 gives two runs, (0, 6) and (6, 5); bold on 3 to 7 then overlaps both, so units 6 and 7 carry
// the two attributes.
TEST(NSAttributedString, AttributesSplitAndMergeAcrossRanges) {
    NSMutableAttributedString text("Hello world");
    text.addAttribute(NSForegroundColorAttributeName, red(), NSMakeRange(6, 5));
    NSRange effective;
    EXPECT_TRUE(text.attributesAtIndex(0, &effective).empty());
    EXPECT_EQ(effective, NSMakeRange(0, 6));
    EXPECT_EQ(text.attributesAtIndex(8, &effective).size(), 1u);
    EXPECT_EQ(effective, NSMakeRange(6, 5));

    text.addAttribute(NSFontAttributeName, bold(), NSMakeRange(3, 5));
    EXPECT_EQ(mask(text), "...BBBRRrrr");
    // One attribute's range reaches over runs that differ only in others.
    EXPECT_TRUE(text.attribute(NSForegroundColorAttributeName, 9, &effective) == red());
    EXPECT_EQ(effective, NSMakeRange(6, 5));
    // An absent attribute has a range too: the units before the first bold one.
    EXPECT_TRUE(text.attribute(NSFontAttributeName, 0, &effective).isNil());
    EXPECT_EQ(effective, NSMakeRange(0, 3));
    // The last argument limits the search: bold covers units 3 to 7, and within 5 to 10 that
    // leaves 5 to 7.
    text.attribute(NSFontAttributeName, 6, &effective, NSMakeRange(5, 6));
    EXPECT_EQ(effective, NSMakeRange(5, 3));

    // An equal colour object over the rest merges everything back into one run.
    text.addAttribute(NSForegroundColorAttributeName, UIColor::colorWithRed(1, 0, 0, 1), NSMakeRange(0, 6));
    text.removeAttribute(NSFontAttributeName, NSMakeRange(0, 11));
    text.attributesAtIndex(0, &effective);
    EXPECT_EQ(effective, NSMakeRange(0, 11));

    // Setting replaces the whole set of attributes, so units 2 and 3 lose their red, where adding
    // would have given R.
    text.setAttributes({{NSFontAttributeName, bold()}}, NSMakeRange(2, 2));
    EXPECT_EQ(mask(text), "rrBBrrrrrrr");
    text.addAttribute(NSForegroundColorAttributeName, nullptr, NSMakeRange(0, 1));  // nil removes
    EXPECT_EQ(mask(text), ".rBBrrrrrrr");
}

TEST(NSAttributedString, EditsKeepAttributesOnTheRightCharacters) {
    struct Case {
        const char* what;
        std::function<void(NSMutableAttributedString&)> edit;
        const char* text;
        const char* mask;
    };
    NSAttributedString redX("X", {{NSForegroundColorAttributeName, red()}});
    // Each edit starts from abcdef with c and d bold, the mask ..BB... Plain text inserted at 4
    // follows the bold d and becomes bold; at 0 there is no unit before it, so it takes after a.
    const Case cases[] = {
        {"insert text inside a run takes the run's attributes", [](auto& t) { t.replaceCharactersInRange(NSMakeRange(3, 0), "xy"); }, "abcxydef", "..BBBB.."},
        {"insert text after a run takes the character before", [](auto& t) { t.replaceCharactersInRange(NSMakeRange(4, 0), "x"); }, "abcdxef", "..BBB.."},
        {"insert text at the start takes the first character", [](auto& t) { t.replaceCharactersInRange(NSMakeRange(0, 0), "x"); }, "xabcdef", "...BB.."},
        {"replace takes the first replaced character", [](auto& t) { t.replaceCharactersInRange(NSMakeRange(3, 2), "ZZZ"); }, "abcZZZf", "..BBBB."},
        {"replace with attributed text keeps its own", [&](auto& t) { t.replaceCharactersInRange(NSMakeRange(2, 2), redX); }, "abXef", "..r.."},
        {"insert attributed", [&](auto& t) { t.insertAttributedString(redX, 3); }, "abcXdef", "..BrB.."},
        {"append attributed", [&](auto& t) { t.appendAttributedString(redX); }, "abcdefX", "..BB..r"},
        {"append plain text", [](auto& t) { t.appendString("gh"); }, "abcdefgh", "..BB...."},
        {"delete across a run's end", [](auto& t) { t.deleteCharactersInRange(NSMakeRange(3, 2)); }, "abcf", "..B."},
        {"delete a whole run", [](auto& t) { t.deleteCharactersInRange(NSMakeRange(2, 2)); }, "abef", "...."},
        {"delete everything", [](auto& t) { t.deleteCharactersInRange(NSMakeRange(0, 6)); }, "", ""},
        {"set replaces the whole text", [&](auto& t) { t.setAttributedString(redX); }, "X", "r"},
        {"replace past the end appends", [](auto& t) { t.replaceCharactersInRange(NSMakeRange(100, 5), "!"); }, "abcdef!", "..BB..."},
        {"delete past the end is clamped", [](auto& t) { t.deleteCharactersInRange(NSMakeRange(4, 100)); }, "abcd", "..BB"},
        {"attributes past the end are clamped", [](auto& t) { t.addAttribute(NSForegroundColorAttributeName, red(), NSMakeRange(5, 100)); }, "abcdef", "..BB.r"},
        {"attributes starting past the end do nothing", [](auto& t) { t.addAttribute(NSForegroundColorAttributeName, red(), NSMakeRange(6, 1)); }, "abcdef", "..BB.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh text for each case, so no edit sees the result of another.
        NSMutableAttributedString text("abcdef");
        text.addAttribute(NSFontAttributeName, bold(), NSMakeRange(2, 2));
        c.edit(text);
        EXPECT_EQ(text.string(), c.text);
        // Byte count equals unit count here only because the expected texts are ASCII; a case with
        // other characters would need its own length.
        EXPECT_EQ(text.length(), std::string(c.text).size());
        EXPECT_EQ(mask(text), c.mask);
    }
}

TEST(NSAttributedString, RangesCountEmojiAndCJKInUTF16) {
    NSMutableAttributedString text("a😀中b");  // units: a 0, 😀 1-2, 中 3, b 4
    text.addAttribute(NSFontAttributeName, bold(), NSMakeRange(1, 2));
    EXPECT_EQ(mask(text), ".BB..");
    EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(1, 2)).string(), "😀");
    EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(3, 2)).string(), "中b");
    // A range that cuts the pair takes the whole emoji.
    EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(0, 2)).string(), "a😀");
    // Attributes travel with the substring and are indexed from its start: units 1 to 3 become 0
    // to 2.
    auto sub = text.attributedSubstringFromRange(NSMakeRange(1, 3));
    EXPECT_EQ(sub.string(), "😀中");
    EXPECT_EQ(mask(sub), "BB.");

    NSMutableAttributedString edited(text);
    // Unit 2 is the second half of the emoji. The deletion widens to the whole pair, so no lone
    // surrogate stays behind, and the bold goes with it.
    edited.deleteCharactersInRange(NSMakeRange(2, 1));  // half of the pair
    EXPECT_EQ(edited.string(), "a中b");
    EXPECT_EQ(mask(edited), "...");
    edited.replaceCharactersInRange(NSMakeRange(1, 1), "👍🏽");  // two code points, four units
    EXPECT_EQ(edited.string(), "a👍🏽b");
    EXPECT_EQ(edited.length(), 6u);
    // The edited text has a at 0, the thumb at 1 to 4 and b at 5, so the insertion lands just
    // before b.
    edited.insertAttributedString(NSAttributedString("中", {{NSFontAttributeName, bold()}}), 5);
    EXPECT_EQ(mask(edited), ".....B.");
}

TEST(NSAttributedString, OutOfRangeReadsAreEmpty) {
    NSAttributedString text("abc", {{NSFontAttributeName, bold()}});
    // Starts with a range no call should return, so the checks below prove that it was written. An
    // index at or past the end gives an empty range at the length, (3, 0), for 3 and 99 alike.
    NSRange effective{7, 7};
    EXPECT_TRUE(text.attributesAtIndex(3, &effective).empty());
    EXPECT_EQ(effective, NSMakeRange(3, 0));
    EXPECT_TRUE(text.attribute(NSFontAttributeName, 99, &effective).isNil());
    EXPECT_EQ(effective, NSMakeRange(3, 0));
    EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(2, 99)).string(), "c");
    EXPECT_EQ(text.attributedSubstringFromRange(NSMakeRange(99, 1)).length(), 0u);
    int calls = 0;
    text.enumerateAttributesInRange(NSMakeRange(5, 3), 0, [&](const NSAttributes&, NSRange, bool*) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(NSAttributedString, EnumeratesLongestRangesAndMayEdit) {
    NSMutableAttributedString text("aaabbbccc");
    text.addAttribute(NSFontAttributeName, bold(), NSMakeRange(3, 6));
    text.addAttribute(NSForegroundColorAttributeName, red(), NSMakeRange(6, 3));

    std::vector<NSRange> ranges;
    std::vector<bool> nils;
    // The range starts inside the first run, so that run is reported cut to (1, 2). Bold comes as
    // one range of six, although red begins at 6, because only the font is compared.
    text.enumerateAttribute(NSFontAttributeName, NSMakeRange(1, 8), 0, [&](const NSAttributeValue& v, NSRange r, bool*) {
        ranges.push_back(r);
        nils.push_back(v.isNil());
    });
    EXPECT_EQ(ranges, (std::vector<NSRange>{{1, 2}, {3, 6}}));
    EXPECT_EQ(nils, (std::vector<bool>{true, false}));

    ranges.clear();
    // Here all attributes count, so red splits the bold stretch. Reverse order visits (6, 3)
    // first, then (3, 3), where stop is set and (0, 3) is not reached.
    text.enumerateAttributesInRange(NSMakeRange(0, 9), NSAttributedStringEnumerationReverse,
                                    [&](const NSAttributes&, NSRange r, bool* stop) {
                                        ranges.push_back(r);
                                        *stop = ranges.size() == 2;
                                    });
    EXPECT_EQ(ranges, (std::vector<NSRange>{{6, 3}, {3, 3}}));

    // The platform's pattern: change attributes while enumerating them.
    text.enumerateAttribute(NSFontAttributeName, NSMakeRange(0, 9), 0, [&](const NSAttributeValue& v, NSRange r, bool*) {
        // The edit stays within the range just handed over and replaces the font there; the
        // stretch without a font is left alone.
        if (!v.isNil()) text.addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(30), r);
    });
    EXPECT_TRUE(text.attribute(NSFontAttributeName, 4, nullptr) == UIFont::systemFontOfSize(30));
}

TEST(NSAttributedString, EqualityAndValues) {
    auto style = NSAlloc<NSMutableParagraphStyle>();
    style->setLineSpacing(4);
    // A separate object with equal content, so the first comparison holds only if styles are
    // compared by value. 1.5 is exact in float and double, so the two kerns are equal as well.
    auto same = style->mutableCopy();
    NSAttributedString a("text", {{NSParagraphStyleAttributeName, style}, {NSKernAttributeName, 1.5}});
    NSAttributedString b("text", {{NSParagraphStyleAttributeName, same}, {NSKernAttributeName, 1.5f}});
    EXPECT_TRUE(a.isEqualToAttributedString(b));
    // The string holds the style object itself, not a snapshot, so changing it afterwards changes
    // what b compares as.
    same->setLineSpacing(5);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == NSAttributedString("text"));

    NSAttributeValue underline = NSUnderlineStyleSingle;
    EXPECT_EQ(underline.integerValue(), 1);
    NSAttributeValue link = "https://example.com";
    // Stops the test on null, as the next line dereferences the pointer.
    ASSERT_NE(link.text(), nullptr);
    EXPECT_EQ(*link.text(), "https://example.com");
    EXPECT_FALSE(link == NSAttributeValue(1));

    auto attachment = NSAlloc<NSTextAttachment>();
    attachment->setBounds(CGRectMake(0, -2, 20, 20));
    auto withImage = NSAttributedString::attributedStringWithAttachment(attachment);
    EXPECT_EQ(withImage.length(), 1u);
    // An attachment stands in the text as the object replacement character U+FFFC: three bytes of
    // UTF-8 but one unit.
    EXPECT_EQ(withImage.string(), "\xEF\xBF\xBC");
    EXPECT_EQ(withImage.attribute(NSAttachmentAttributeName, 0).objectAs<NSTextAttachment>(), attachment);
}
