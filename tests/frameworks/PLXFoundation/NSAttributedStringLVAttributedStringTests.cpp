/*
 * Exercises the helpers that colour, style, join and measure attributed strings and that embed
 * images in them. Most tests call a helper and read the attributes back at chosen indexes, counted
 * in UTF-16 units, just inside and just outside the expected range. One test goes further and
 * draws the text into a bitmap, then looks for the two colours among its pixels. The height test
 * compares the helper's result with a layout built directly from the same text. The tests share
 * two small builders and checkers but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "PLXFoundation/NSAttributedString+LVAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIImage.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

using namespace LVAttributedString;

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAt;

// Scale 1 makes one point one pixel, so the bitmap has exactly the point size asked for whatever
// the default scale is. The attachment test compares this size with the attachment's bounds.
UIImage::Ptr solidImage(CGSize size) {
    auto format = UIGraphicsImageRendererFormat::defaultFormat();
    format->setScale(1);
    return UIGraphicsImageRenderer::rendererWithSize(size, format)->imageWithActions([size](UIGraphicsImageRendererContext& c) {
        CGContextSetRGBFillColor(c.CGContext(), 0, 0, 1, 1);
        CGContextFillRect(c.CGContext(), CGRectMake(0, 0, size.width, size.height));
    });
}

// Channels come back as fractions, so they are multiplied by 255 and rounded before comparison:
// 0x78 is 120, stored as about 0.4706, and could return as slightly less than 120. An ASSERT in
// this helper leaves the helper but not the calling test, which records the failure and goes on.
void expectColor(const NSAttributeValue& value, int hex) {
    auto color = value.objectAs<UIColor>();
    ASSERT_TRUE(color);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(color->getRed(&r, &g, &b, &a));
    EXPECT_EQ(std::lround(r * 255), hex >> 16 & 0xFF);
    EXPECT_EQ(std::lround(g * 255), hex >> 8 & 0xFF);
    EXPECT_EQ(std::lround(b * 255), hex & 0xFF);
    EXPECT_EQ(a, 1);
}

TEST(LVAttributedString, ColorWithHex) {
    expectColor(NSAttributeValue(colorWithHex(0xFF786E)), 0xFF786E);
    expectColor(NSAttributeValue(colorWithHex(0x123456)), 0x123456);
    expectColor(NSAttributeValue(colorWithHex(0x7F000000FF)), 0x0000FF);  // only the low 24 bits
}

TEST(LVAttributedString, ColourAndFontOverARangeClipToTheText) {
    auto red = colorWithHex(0xFF0000);
    auto font = UIFont::systemFontOfSize(20);
    // Units 0 to 2 are the two characters and the space, the ¥ sign is unit 3 and the final 0 of
    // the price is unit 8. The range (3, 6) therefore covers "¥12.50", and the checks at 2, 3, 8
    // and 9 stand on both sides of each end.
    NSMutableAttributedString text = lv_attributeStringWithString("价格 ¥12.50/月", red, NSMakeRange(3, 6));
    EXPECT_EQ(text.string(), "价格 ¥12.50/月");
    EXPECT_TRUE(text.attribute(NSForegroundColorAttributeName, 2).isNil());
    expectColor(text.attribute(NSForegroundColorAttributeName, 3), 0xFF0000);
    expectColor(text.attribute(NSForegroundColorAttributeName, 8), 0xFF0000);
    EXPECT_TRUE(text.attribute(NSForegroundColorAttributeName, 9).isNil());

    // The second helper starts from text that is already coloured, so it has to add the font
    // beside the existing attributes instead of replacing them.
    NSMutableAttributedString withFont = lv_attributeStringWithAttributedString(text, font, NSMakeRange(0, 2));
    EXPECT_EQ(withFont.attribute(NSFontAttributeName, 1).objectAs<UIFont>(), font);
    expectColor(withFont.attribute(NSForegroundColorAttributeName, 3), 0xFF0000);  // kept
    EXPECT_EQ(lv_attributeStringWithString("ab", font, NSMakeRange(0, 1)).attribute(NSFontAttributeName, 0).objectAs<UIFont>(),
              font);

    // Ranges past the end are cut to the text; a location past the end changes nothing.
    NSMutableAttributedString cut = lv_attributeStringWithString("abc", red, NSMakeRange(1, 99));
    // The lookup writes the whole stretch that carries the value. For "abc" from location 1 there
    // are 3 - 1 = 2 units left, so a length of 99 must shrink to 2.
    NSRange effective{};
    cut.attribute(NSForegroundColorAttributeName, 1, &effective);
    EXPECT_EQ(effective.location, 1u);
    EXPECT_EQ(effective.length, 2u);
    NSMutableAttributedString untouched = lv_attributeStringWithString("abc", red, NSMakeRange(7, 2));
    EXPECT_EQ(untouched, NSMutableAttributedString("abc"));
    // With the largest location, location + length wraps round: adding 5 gives 4, which looks like
    // a normal end. The location must therefore be compared with the text length by itself.
    EXPECT_EQ(lv_attributeStringWithString("abc", red, NSMakeRange(~NSUInteger(0), 5)), NSMutableAttributedString("abc"));
    // The typed empty pointer selects the colour form of the helper instead of the font form. A
    // null colour leaves the text without attributes.
    EXPECT_EQ(lv_attributeStringWithString("abc", std::shared_ptr<UIColor>(), NSMakeRange(0, 3)),
              NSMutableAttributedString("abc"));
}

TEST(LVAttributedString, PrefixAndSuffixDefaults) {
    NSMutableAttributedString text = lv_attributeStringWithPrefixString("😀原价", nullptr, nullptr, "¥99", nullptr, nullptr);
    EXPECT_EQ(text.string(), "😀原价¥99");
    const NSUInteger suffixStart = 4;  // the emoji counts two units
    auto prefixFont = text.attribute(NSFontAttributeName, 0).objectAs<UIFont>();
    auto suffixFont = text.attribute(NSFontAttributeName, suffixStart).objectAs<UIFont>();
    ASSERT_TRUE(prefixFont && suffixFont);
    EXPECT_EQ(prefixFont->pointSize(), 10);
    EXPECT_EQ(suffixFont->pointSize(), 10);
    // Unit 3 is the last of the prefix and unit 4 the first of the suffix, so this pair shows that
    // the colours meet exactly at the join.
    expectColor(text.attribute(NSForegroundColorAttributeName, 3), 0x999999);
    expectColor(text.attribute(NSForegroundColorAttributeName, suffixStart), 0xFF786E);
    expectColor(text.attribute(NSForegroundColorAttributeName, text.length() - 1), 0xFF786E);

    // Given attributes win; a side with only one takes the side's default for the other.
    auto big = UIFont::boldSystemFontOfSize(18);
    NSMutableAttributedString given = lv_attributeStringWithPrefixString("a", big, colorWithHex(0x00FF00), "b", nullptr,
                                                                         colorWithHex(0x0000FF));
    EXPECT_EQ(given.attribute(NSFontAttributeName, 0).objectAs<UIFont>(), big);
    expectColor(given.attribute(NSForegroundColorAttributeName, 0), 0x00FF00);
    EXPECT_EQ(given.attribute(NSFontAttributeName, 1).objectAs<UIFont>()->pointSize(), 10);
    expectColor(given.attribute(NSForegroundColorAttributeName, 1), 0x0000FF);

    // This form takes fonts alone, so both colours must come from the defaults, which differ
    // between the two sides.
    NSMutableAttributedString fontsOnly = lv_attributeStringWithPrefixString("a", big, "b", big);
    expectColor(fontsOnly.attribute(NSForegroundColorAttributeName, 0), 0x999999);
    expectColor(fontsOnly.attribute(NSForegroundColorAttributeName, 1), 0xFF786E);
    // Two empty sides must give an empty result; there is no unit here on which a default could be
    // set.
    EXPECT_EQ(lv_attributeStringWithPrefixString("", nullptr, nullptr, "", nullptr, nullptr).length(), 0u);
}

// Solid squares have wide interiors, where pixels hold the pure text colour without blending at
// the edges. Both sides use the same glyphs and font, so the join falls near the middle of the
// picture.
TEST(LVAttributedString, PrefixAndSuffixAreDrawnInTheirColours) {
    auto font = UIFont::boldSystemFontOfSize(30);
    NSMutableAttributedString text = lv_attributeStringWithPrefixString("■■", font, nullptr, "■■", font, nullptr);
    const CGSize size = NSStringDrawing::size(text);
    auto format = UIGraphicsImageRendererFormat::defaultFormat();
    format->setScale(1);
    format->setOpaque(true);
    auto image = UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(std::ceil(size.width), std::ceil(size.height)), format)
                     ->imageWithActions([&](UIGraphicsImageRendererContext& c) {
                         // White is painted first because the image is opaque and glyph edges
                         // blend with what lies beneath. The fill is one point larger than the
                         // measured size so that it also covers the column and row added by
                         // rounding up: a width of 40.3 gives 41 pixels and a fill of 41.3.
                         CGContextSetRGBFillColor(c.CGContext(), 1, 1, 1, 1);
                         CGContextFillRect(c.CGContext(), CGRectMake(0, 0, size.width + 1, size.height + 1));
                         NSStringDrawing::drawAtPoint(text, CGPointZero);
                     });
    ASSERT_TRUE(image);
    auto png = UIImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    // The picture is kept as an artifact for a person to look at; the checks below read the image
    // in memory.
    png->writeToFile(NimbravaTest::artifactPath("lv_prefix_suffix.png"), true);

    // Some pixel of the left half is the grey prefix colour, some of the right half the suffix colour.
    const size_t width = CGImageGetWidth(image->CGImage()), height = CGImageGetHeight(image->CGImage());
    bool grey = false, coral = false;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const Pixel p = pixelAt(image, x, y);
            // Each channel may differ by 4 from its target, so for 0x99, which is 153, values from
            // 149 to 157 count as grey.
            if (x < width / 2 && std::abs(p.r - 0x99) <= 4 && std::abs(p.g - 0x99) <= 4 && std::abs(p.b - 0x99) <= 4) grey = true;
            if (x >= width / 2 && std::abs(p.r - 0xFF) <= 4 && std::abs(p.g - 0x78) <= 4 && std::abs(p.b - 0x6E) <= 4) coral = true;
        }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(coral);
}

TEST(LVAttributedString, ImageAttachmentsSitTwoPointsBelowTheBaseline) {
    auto a = solidImage(CGSizeMake(12, 10));
    auto b = solidImage(CGSizeMake(20, 16));

    auto attachmentAt = [](const NSAttributedString& text, NSUInteger index) {
        return text.attribute(NSAttachmentAttributeName, index).objectAs<NSTextAttachment>();
    };

    // An image takes one unit of the text, so two characters and one image make a length of 3,
    // with the attachment at index 2.
    NSMutableAttributedString prefix = lv_attributeStringWithPrefixString("套餐", a);
    ASSERT_EQ(prefix.length(), 3u);
    auto first = attachmentAt(prefix, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->image(), a);
    // Bounds start on the baseline with y growing upwards, so -2 lowers the image by two points
    // while its size stays that of the picture.
    EXPECT_EQ(first->bounds(), CGRectMake(0, -2, 12, 10));

    NSMutableAttributedString many = lv_attributeStringWithPrefixString("x", {a, nullptr, b});
    ASSERT_EQ(many.length(), 3u);  // a missing image adds nothing
    EXPECT_EQ(attachmentAt(many, 1)->image(), a);
    EXPECT_EQ(attachmentAt(many, 2)->image(), b);
    EXPECT_EQ(attachmentAt(many, 2)->bounds(), CGRectMake(0, -2, 20, 16));

    // Here the images come before the text and keep the order of the vector: b at 0, a at 1, then
    // the three letters from index 2.
    NSMutableAttributedString suffix = lv_attributeStringWithSubffixString("VIP", std::vector<UIImage::Ptr>{b, a});
    ASSERT_EQ(suffix.length(), 5u);
    EXPECT_EQ(attachmentAt(suffix, 0)->image(), b);
    EXPECT_EQ(attachmentAt(suffix, 1)->image(), a);
    EXPECT_EQ(suffix.attributedSubstringFromRange(NSMakeRange(2, 3)).string(), "VIP");
    EXPECT_EQ(lv_attributeStringWithSubffixString("VIP", UIImage::Ptr()).string(), "VIP");
}

TEST(LVAttributedString, HeightAtAWidth) {
    auto font = UIFont::systemFontOfSize(14);
    const NSAttributedString line("一行", {{NSFontAttributeName, NSAttributeValue(font)}});
    // The run of forty letters has no space to break at, and the Chinese part can break between
    // characters, so a narrow width exercises both kinds of wrapping.
    const NSAttributedString paragraph(std::string(40, 'w') + " 一段会换行的很长很长的中文文字 😀 emoji 文字",
                                       {{NSFontAttributeName, NSAttributeValue(font)}});

    EXPECT_EQ(lv_attributedStringHeightWithContainWidth(NSAttributedString(), 100), 0);

    const CGFloat one = lv_attributedStringHeightWithContainWidth(line, 200);
    EXPECT_EQ(one, std::floor(one));
    // The last line's bottom, cut to whole points, plus one.
    NSTextLayout::Container container;
    // The container is far taller than the text, so height never limits the layout and the last
    // line is really the last one.
    container.size = CGSizeMake(200, 100000);
    const NSTextLayout layout(line, container);
    const auto& last = layout.lines().back();
    // The bounds leave room for small metric differences. If the last line ends at 16.4, the
    // helper's rule gives 17 and the accepted range is 16 to 18.4.
    EXPECT_GE(one, std::floor(last.baseline + last.descent));
    EXPECT_LE(one, last.baseline + last.descent + 2);

    const CGFloat narrow = lv_attributedStringHeightWithContainWidth(paragraph, 80);
    const CGFloat wide = lv_attributedStringHeightWithContainWidth(paragraph, 2000);
    // Heights are compared with the single line's height because exact values depend on the
    // installed fonts. The wide case allows up to two lines' height, since the emoji's font may
    // make its line taller.
    EXPECT_GT(narrow, 3 * one);
    EXPECT_LT(wide, 2 * one);
}

}  // namespace
