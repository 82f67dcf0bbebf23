/*
 * Checks that line spacing is applied as one paragraph style over the whole text, that attributes
 * already present survive, and that empty text stays empty.
 */
#include <gtest/gtest.h>

#include "PLXFoundation/NSMutableAttributedString+LVMutableAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"

using namespace LVMutableAttributedString;

namespace {

TEST(LVMutableAttributedString, LineSpacingOverTheWholeText) {
    NSMutableAttributedString text = lv_attributedStringWithString("第一行\n第二行😀", 6);
    NSRange effective{};
    auto style = text.attribute(NSParagraphStyleAttributeName, 0, &effective).objectAs<NSParagraphStyle>();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->lineSpacing(), 6);
    EXPECT_EQ(effective.location, 0u);
    EXPECT_EQ(effective.length, text.length());

    auto font = UIFont::systemFontOfSize(14);
    const NSAttributedString source("a\nb", {{NSFontAttributeName, NSAttributeValue(font)}});
    NSMutableAttributedString spaced = lv_attributedStringWithAttributedString(source, 10);
    EXPECT_EQ(spaced.attribute(NSFontAttributeName, 2).objectAs<UIFont>(), font);  // other attributes stay
    // Two lines have one gap between them, so a spacing of 10 adds 10 to the height once. The
    // tolerance absorbs floating-point rounding in the two measurements.
    EXPECT_NEAR(NSStringDrawing::size(spaced).height - NSStringDrawing::size(source).height, 10, 0.01);
    EXPECT_EQ(lv_attributedStringWithString("", 4).length(), 0u);
}

}  // namespace
