/*
 * Checks where NSTextLayout breaks lines, how large it makes them and how it maps points to
 * characters, without drawing anything. The helpers build the input: text() makes a string with a
 * font and perhaps a paragraph style, style() fills in that style, and width() gives a container
 * limited in width and, on request, in lines. A test builds a layout and reads its lines, used
 * size, baseline or index mapping. Many expected values come from the font's metrics or from a
 * second, unlimited layout, and character positions count UTF-16 units.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "TextTestSupport.h"

namespace {

const char* kLayoutFox = "The quick brown fox jumps over the lazy dog";

UIFont::Ptr system17() { return UIFont::systemFontOfSize(17); }

// A null style leaves the paragraph attribute out altogether, so the layout's defaults apply.
NSAttributedString text(const std::string& s, UIFont::Ptr font = system17(), NSParagraphStyle::Ptr style = nullptr) {
    NSAttributes attributes{{NSFontAttributeName, font}};
    if (style) attributes[NSParagraphStyleAttributeName] = style;
    return NSAttributedString(s, attributes);
}

// The height of 0 sets no limit, and neither does a line count of 0.
NSTextLayout::Container width(CGFloat w, NSInteger lines = 0) {
    NSTextLayout::Container c;
    c.size = {w, 0};
    c.maximumNumberOfLines = lines;
    return c;
}

NSMutableParagraphStyle::Ptr style(const std::function<void(NSMutableParagraphStyle&)>& set) {
    auto s = NSAlloc<NSMutableParagraphStyle>();
    set(*s);
    return s;
}

}  // namespace

TEST(NSTextLayout, OneLineOfLatinCJKAndEmoji) {
    const CGFloat lineHeight = system17()->lineHeight();
    struct Case {
        const char* text;
        CGFloat minWidth, maxWidth;
    } cases[] = {
        {"Hello world", 80, 100},
        {"中文测试", 4 * 17, 4 * 17},  // ideographs are one em wide
        {"😀😀", 30, 50},
        {"Hi 你好 👋", 50, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NSTextLayout layout(text(c.text), {});
        ASSERT_EQ(layout.lines().size(), 1u);
        EXPECT_GE(layout.usedSize().width, c.minWidth - 1e-6);
        EXPECT_LE(layout.usedSize().width, c.maxWidth + 1e-6);
        // The line is as high as the attribute's font, whatever fallback font draws the glyphs.
        EXPECT_DOUBLE_EQ(layout.usedSize().height, lineHeight);
        EXPECT_DOUBLE_EQ(layout.firstBaseline(), system17()->ascender());
        // Lengths count UTF-16 units: the two emoji make 4, and "Hi 你好 👋" makes 8.
        EXPECT_EQ(layout.lines()[0].range, NSMakeRange(0, NSAttributedString(c.text).length()));
        EXPECT_FALSE(layout.isTruncated());
    }
    // Empty text makes no lines, so lines() has to be checked before its first or last element is
    // used.
    NSTextLayout empty(text(""), {});
    EXPECT_EQ(empty.usedSize(), CGSizeZero);
    EXPECT_TRUE(empty.lines().empty());
}

TEST(NSTextLayout, WrapsToTheWidth) {
    NSTextLayout layout(text(kLayoutFox), width(100));
    ASSERT_EQ(layout.lines().size(), 4u);
    // Follows the ranges to show that they join without gap or overlap from 0 to 43. The space at
    // a break therefore belongs to the line it ends, though it adds no width.
    NSUInteger next = 0;
    for (const auto& line : layout.lines()) {
        EXPECT_LE(line.rect.size.width, 100);
        EXPECT_EQ(line.range.location, next);
        next = NSMaxRange(line.range);
    }
    EXPECT_EQ(next, NSAttributedString(kLayoutFox).length());
    EXPECT_DOUBLE_EQ(layout.usedSize().height, 4 * system17()->lineHeight());
    EXPECT_LE(layout.usedSize().width, 100);
    // The space at a soft break hangs: the first line "The quick " measures as "The quick".
    EXPECT_NEAR(layout.lines()[0].rect.size.width, NSTextLayout(text("The quick"), {}).usedSize().width, 1e-6);

    // CJK breaks between any two characters; a long word breaks inside itself.
    NSTextLayout cjk(text("中文中文中文中文中文"), width(17 * 3.5));
    // The width is 59.5: three ideographs take 51 and a fourth would need 68, so the ten split
    // into 3, 3, 3 and 1.
    EXPECT_EQ(cjk.lines().size(), 4u);
    EXPECT_EQ(cjk.lines()[0].range, NSMakeRange(0, 3));
    NSTextLayout word(text("Supercalifragilisticexpialidocious"), width(100));
    EXPECT_GT(word.lines().size(), 1u);
    for (const auto& line : word.lines()) EXPECT_LE(line.rect.size.width, 100 + 1e-6);

    // Paragraph breaks start lines; a break at the very end starts none.
    EXPECT_EQ(NSTextLayout(text("a\nb\r\nc"), {}).lines().size(), 3u);
    EXPECT_EQ(NSTextLayout(text("abc\n"), {}).lines().size(), 1u);
    EXPECT_EQ(NSTextLayout(text("a\n\nb"), {}).lines().size(), 3u);
    NSTextLayout::Container oneLine;
    // In this mode a line feed no longer starts a line.
    oneLine.singleLine = true;
    EXPECT_EQ(NSTextLayout(text("a\nb"), oneLine).lines().size(), 1u);
}

TEST(NSTextLayout, LineLimitTruncatesTheLastLine) {
    struct Case {
        NSLineBreakMode mode;
        bool truncated;  // the last line shows "…"
    } cases[] = {
        {NSLineBreakByTruncatingTail, true},  {NSLineBreakByTruncatingHead, true},
        {NSLineBreakByTruncatingMiddle, true}, {NSLineBreakByWordWrapping, false},
        {NSLineBreakByCharWrapping, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto container = width(100, 2);
        container.lineBreakMode = c.mode;
        NSTextLayout layout(text(kLayoutFox), container);
        ASSERT_EQ(layout.lines().size(), 2u);
        EXPECT_TRUE(layout.isTruncated());
        const auto& last = layout.lines()[1];
        EXPECT_EQ(last.truncated, c.truncated);
        EXPECT_LE(last.rect.size.width, 100 + 1e-6);
        if (c.truncated) {
            // A truncated line's range runs to the end of the text, including the characters that
            // "…" stands for, so it can't be used to find which characters are visible.
            EXPECT_EQ(NSMaxRange(last.range), NSAttributedString(kLayoutFox).length());
        }
        EXPECT_DOUBLE_EQ(layout.usedSize().height, 2 * system17()->lineHeight());
    }
    // One line with a truncating mode, and text that fits: nothing is cut.
    auto single = width(300, 1);
    single.lineBreakMode = NSLineBreakByTruncatingTail;
    EXPECT_FALSE(NSTextLayout(text("Short"), single).isTruncated());
    NSTextLayout cut(text(kLayoutFox), [] { auto c = width(120, 1); c.lineBreakMode = NSLineBreakByTruncatingTail; return c; }());
    EXPECT_TRUE(cut.lines()[0].truncated);
    // More paragraphs than lines: the last shown one ends with "…" even though it fits.
    auto two = width(300, 1);
    two.lineBreakMode = NSLineBreakByTruncatingTail;
    NSTextLayout paragraphs(text("First\nSecond"), two);
    ASSERT_EQ(paragraphs.lines().size(), 1u);
    EXPECT_TRUE(paragraphs.lines()[0].truncated);
    EXPECT_GT(paragraphs.lines()[0].rect.size.width, NSTextLayout(text("First"), {}).usedSize().width);

    // The container's height also stops lines.
    NSTextLayout::Container box;
    // Two and a half lines of height hold two whole lines; the half is not used for a third.
    box.size = {100, 2.5 * system17()->lineHeight()};
    box.lineBreakMode = NSLineBreakByTruncatingTail;
    NSTextLayout boxed(text(kLayoutFox), box);
    EXPECT_EQ(boxed.lines().size(), 2u);
    EXPECT_TRUE(boxed.lines()[1].truncated);
    box.size.height = 1;  // the first line is always laid out
    EXPECT_EQ(NSTextLayout(text(kLayoutFox), box).lines().size(), 1u);
}

TEST(NSTextLayout, ParagraphStyleSpacingAndLineHeights) {
    const CGFloat lh = system17()->lineHeight();
    // descender() is negative, so this is the positive distance from the baseline to the line's
    // bottom.
    const CGFloat descent = -system17()->descender();
    // secondTop is where the second line starts. In the paragraph spacing row the gap is 5 after
    // plus 2 before = 7, and the height 2 * lh + 7 shows that nothing is added above the first
    // paragraph or below the last. Minimum and maximum replace the font's line height: 2 * 40 = 80
    // and 2 * 15 = 30.
    struct Case {
        const char* what;
        const char* string;
        NSParagraphStyle::Ptr style;
        size_t lines;
        CGFloat height;
        CGFloat secondTop;
    } cases[] = {
        {"line spacing is added between lines only", "one\ntwo\nthree", style([](auto& s) { s.setLineSpacing(7); }), 3, 3 * lh + 2 * 7, lh + 7},
        {"paragraph spacing after, and before", "one\ntwo", style([](auto& s) { s.setParagraphSpacing(5); s.setParagraphSpacingBefore(2); }), 2, 2 * lh + 7, lh + 7},
        {"minimum line height", "one\ntwo", style([](auto& s) { s.setMinimumLineHeight(40); }), 2, 80, 40},
        {"maximum line height", "one\ntwo", style([](auto& s) { s.setMaximumLineHeight(15); }), 2, 30, 15},
        {"line height multiple", "one\ntwo", style([](auto& s) { s.setLineHeightMultiple(1.5); }), 2, 3 * lh, 1.5 * lh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NSTextLayout layout(text(c.string, system17(), c.style), {});
        ASSERT_EQ(layout.lines().size(), c.lines);
        EXPECT_NEAR(layout.usedSize().height, c.height, 1e-9);
        EXPECT_NEAR(layout.lines()[1].rect.origin.y, c.secondTop, 1e-9);
        // Extra height goes above the text: the baseline keeps the descent above the line's bottom.
        const auto& line = layout.lines()[1];
        // The line's rectangle leaves out the spacing, so this also holds for the middle line of
        // the first case. With the maximum of 15 the height is taken off at the top.
        EXPECT_NEAR(line.rect.origin.y + line.rect.size.height - line.baseline, descent, 1e-9);
    }
    // Line spacing inside a wrapped paragraph too.
    NSTextLayout wrapped(text(kLayoutFox, system17(), style([](auto& s) { s.setLineSpacing(3); })), width(100));
    EXPECT_NEAR(wrapped.usedSize().height, 4 * lh + 3 * 3, 1e-9);
}

TEST(NSTextLayout, AlignmentAndIndents) {
    // Measured without a width, then used to derive each x: if it were 40, centred text would
    // start at 80 and right-aligned text at 160 of the 200.
    auto measure = NSTextLayout(text("Hello"), {}).usedSize().width;
    struct Case {
        NSTextAlignment alignment;
        CGFloat x;
    } cases[] = {
        {NSTextAlignmentLeft, 0},
        {NSTextAlignmentNatural, 0},
        {NSTextAlignmentCenter, (200 - measure) / 2},
        {NSTextAlignmentRight, 200 - measure},
    };
    for (const auto& c : cases) {
        NSTextLayout layout(text("Hello", system17(), style([&](auto& s) { s.setAlignment(c.alignment); })), width(200));
        EXPECT_NEAR(layout.lines()[0].rect.origin.x, c.x, 1e-6) << c.alignment;
        EXPECT_NEAR(layout.usedSize().width, measure, 1e-6) << c.alignment;
    }
    // Justified lines fill the width, except the paragraph's last one.
    NSTextLayout justified(text(kLayoutFox, system17(), style([](auto& s) { s.setAlignment(NSTextAlignmentJustified); })), width(150));
    ASSERT_GT(justified.lines().size(), 2u);
    EXPECT_NEAR(justified.lines()[0].rect.size.width, 150, 0.5);
    EXPECT_LT(justified.lines().back().rect.size.width, 140);

    NSTextLayout indented(text(kLayoutFox, system17(), style([](auto& s) {
                              s.setFirstLineHeadIndent(20);
                              s.setHeadIndent(10);
                              // A negative tail indent counts back from the container's right
                              // edge, 150 - 10 = 140, which leaves 120 for the first line and 130
                              // for the others.
                              s.setTailIndent(-10);
                          })),
                          width(150));
    EXPECT_EQ(indented.lines()[0].rect.origin.x, 20);
    for (size_t i = 1; i < indented.lines().size(); ++i) {
        EXPECT_EQ(indented.lines()[i].rect.origin.x, 10);
        EXPECT_LE(CGRectGetMaxX(indented.lines()[i].rect), 140 + 1e-6);
    }
}

TEST(NSTextLayout, KernBaselineOffsetAndAttachmentsCount) {
    auto plain = NSTextLayout(text("abc"), {}).usedSize();
    NSAttributedString kerned("abc", {{NSFontAttributeName, system17()}, {NSKernAttributeName, 2}});
    // The kern follows every character, the last one too.
    EXPECT_NEAR(NSTextLayout(kerned, {}).usedSize().width, plain.width + 3 * 2, 1e-3);

    NSMutableAttributedString raised(text("x2"));
    // Raises only the 2. The line grows by 5 at the top, so the height and the first baseline both
    // increase by 5 and the descent stays.
    raised.addAttribute(NSBaselineOffsetAttributeName, 5, NSMakeRange(1, 1));
    NSTextLayout up(raised, {});
    EXPECT_NEAR(up.usedSize().height, plain.height + 5, 1e-9);
    EXPECT_NEAR(up.firstBaseline(), system17()->ascender() + 5, 1e-9);

    auto attachment = NSAlloc<NSTextAttachment>();
    // The bounds are placed from the baseline with y upwards: from -2 the 40 of height reach up to
    // 38.
    attachment->setBounds(CGRectMake(0, -2, 30, 40));
    NSMutableAttributedString withImage(text("ab"));
    withImage.insertAttributedString(NSAttributedString::attributedStringWithAttachment(attachment), 1);
    NSTextLayout image(withImage, {});
    EXPECT_NEAR(image.usedSize().width, plain.width - NSTextLayout(text("c"), {}).usedSize().width + 30, 1e-3);
    EXPECT_NEAR(image.firstBaseline(), 38, 1e-9);  // the attachment stands 38 above the baseline
    // Below the baseline the font's descent decides, as it is deeper than the attachment's 2.
    EXPECT_NEAR(image.usedSize().height, 38 - system17()->descender(), 1e-9);
}

TEST(NSTextLayout, IndexAtPointAndRectOfCharacterRoundTrip) {
    NSAttributedString s = text("Tap 中文 😀 and wrap around here");
    NSTextLayout layout(s, width(120));
    ASSERT_GT(layout.lines().size(), 1u);
    for (NSUInteger i = 0; i < s.length(); ++i) {
        if (i == 8) continue;  // the second half of the emoji's surrogate pair
        SCOPED_TRACE(i);
        CGRect box = layout.rectForCharacterAtIndex(i);
        ASSERT_FALSE(CGRectIsNull(box));
        // The emoji is units 7 and 8, so the insertion point after it is 9, not 8.
        NSUInteger width = i == 7 ? 2 : 1;
        if (box.size.width < 0.5) continue;  // a hanging space at a soft break
        CGPoint middle{CGRectGetMidX(box), CGRectGetMidY(box)};
        EXPECT_EQ(layout.characterIndexAtPoint(middle), i);
        // A point in the left part of a character gives the insertion point before it, one in the
        // right part the point after it, while characterIndexAtPoint names the character itself.
        EXPECT_EQ(layout.closestIndexToPoint({box.origin.x + box.size.width * 0.2, middle.y}), i);
        EXPECT_EQ(layout.closestIndexToPoint({box.origin.x + box.size.width * 0.8, middle.y}), i + width);
        // At a wrapped line's first character, the caret stands at the start of that line and not
        // at the end of the one before.
        CGRect caret = layout.caretRectForIndex(i);
        EXPECT_NEAR(caret.origin.x, box.origin.x, 1e-6);
        EXPECT_EQ(caret.size.width, 0);
    }
    // The length is a valid caret index but has no character, hence the null rectangle here and
    // the caret at the last line's end below.
    EXPECT_TRUE(CGRectIsNull(layout.rectForCharacterAtIndex(s.length())));
    // Past the ends: the first and last insertion points.
    EXPECT_EQ(layout.closestIndexToPoint({-50, -50}), 0u);
    EXPECT_EQ(layout.closestIndexToPoint({500, 500}), s.length());
    CGRect end = layout.caretRectForIndex(s.length());
    EXPECT_NEAR(end.origin.x, CGRectGetMaxX(layout.lines().back().rect), 1e-6);
}

TEST(NSTextLayout, ShrinksToFit) {
    auto container = width(150, 1);
    container.lineBreakMode = NSLineBreakByTruncatingTail;
    NSAttributedString long_ = text(kLayoutFox);
    CGFloat scale = NSTextLayout::fittingScale(long_, container, 0.3);
    EXPECT_LT(scale, 0.8);
    EXPECT_GT(scale, 0.3);
    // The scale found has to be the largest that fits, to within 0.002: text at that scale fits,
    // and text slightly larger is cut again.
    EXPECT_FALSE(NSTextLayout(NSTextLayout::textScaledBy(long_, scale), container).isTruncated());
    EXPECT_TRUE(NSTextLayout(NSTextLayout::textScaledBy(long_, scale + 0.002), container).isTruncated());
    // The minimum comes back even when it isn't enough, so a caller still has to deal with
    // truncation.
    EXPECT_EQ(NSTextLayout::fittingScale(long_, container, 0.9), 0.9);  // does not fit even at the minimum
    EXPECT_EQ(NSTextLayout::fittingScale(text("Fits"), container, 0.5), 1);
    EXPECT_EQ(NSTextLayout::fittingScale(long_, container, 0), 1);  // 0: no shrinking

    // Text without a font shrinks from the default font.
    auto scaled = NSTextLayout::textScaledBy(NSAttributedString("plain"), 0.5);
    auto font = scaled.attribute(NSFontAttributeName, 0).objectAs<UIFont>();
    ASSERT_NE(font, nullptr);
    // Half of the default font's 12 points.
    EXPECT_EQ(font->pointSize(), 6);
}
