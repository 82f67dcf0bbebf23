/*
 * Covers a label with text insets and the helpers that build, style and measure ordinary labels.
 * Sizes are compared with a plain label or a direct text measurement using the same font, so no
 * font metrics are written into the tests. Where the text is really drawn is checked by searching
 * a window snapshot for dark pixels. Styling is read back from the attributed text at chosen
 * character positions.
 */
#include <gtest/gtest.h>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"
#include "support/KeyWindowTest.h"
#include "common/controls/SAInsetLabel.h"
#include "common/categories/UILabel+HBExtension.h"
#include "common/categories/UILabel+StringFrame.h"

namespace {

class SAInsetLabelTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // The leftmost column with a dark pixel in the window's picture between the rows (scale 1).
    int leftmostInk(int top, int bottom) {
        auto bitmap = window->snapshotBitmap(1);
        // Columns are the outer loop, so the first dark pixel found is also the leftmost. A blue
        // value below 128 counts as dark, the bottom row is not included, and -1 means that
        // nothing dark was found.
        for (int x = 0; x < int(bitmap->pixelWidth()); ++x) {
            for (int y = top; y < bottom; ++y) {
                if (NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y)).b < 128) return x;
            }
        }
        return -1;
    }
};

TEST_F(SAInsetLabelTest, NaturalSizeIncludesTheInsetsAndTheTextDrawsInside) {
    auto plain = NSNew<UILabel>();
    plain->setFont(UIFont::systemFontOfSize(17));
    plain->setText("Inset text");
    // The plain label with the same font and text gives the reference size.
    const CGSize natural = plain->intrinsicContentSize();

    auto label = NSNew<SAInsetLabel>();
    EXPECT_EQ(label->textInsets(), (UIEdgeInsets{0, 0, 0, 0}));
    label->setTextInsets({5, 10, 5, 10});
    label->setFont(UIFont::systemFontOfSize(17));
    label->setText("Inset text");
    // Both sides count: 10 + 10 in width and 5 + 5 in height.
    EXPECT_EQ(label->intrinsicContentSize(), CGSizeMake(natural.width + 20, natural.height + 10));
    // The text rectangle grows outwards from the given bounds, so its origin moves to -10, -5
    // while its size gains 20 and 10.
    EXPECT_EQ(label->textRectForBounds(CGRectMake(0, 0, 300, 100), 1),
              CGRectMake(-10, -5, natural.width + 20, natural.height + 10));

    plain->setFrame(CGRectMake(0, 100, 200, 40));
    label->setFrame(CGRectMake(0, 200, 200, 40));
    window->addSubview(plain);
    window->addSubview(label);
    // The row ranges match the two frames, so each search sees one label.
    const int plainInk = leftmostInk(100, 140), insetInk = leftmostInk(200, 240);
    // A result of -1 would mean that the plain label drew nothing, leaving no position to compare
    // with.
    ASSERT_GE(plainInk, 0);
    EXPECT_EQ(insetInk, plainInk + 10);
    window->renderToPNG(NimbravaTest::artifactPath("inset-label.png"));
}

TEST_F(SAInsetLabelTest, ParagraphStyleIndentsCountInFontSizes) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(15));
    // The 2 is a number of font sizes, giving a head indent of 2 × 15 = 30 points. The 4 for the
    // first line and the 6 for the line spacing are used as points.
    StringFrame::setParagraphStyleWithText(*label, "first line and the lines after it", NSTextAlignmentLeft, 2, 4, 6);
    auto style = label->attributedText().attribute(NSParagraphStyleAttributeName, 0).objectAs<NSParagraphStyle>();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headIndent(), 30);
    EXPECT_EQ(style->firstLineHeadIndent(), 4);
    EXPECT_EQ(style->tailIndent(), 0);
    EXPECT_EQ(style->lineSpacing(), 6);
    EXPECT_EQ(label->text(), "first line and the lines after it");
}

TEST_F(SAInsetLabelTest, BoundingSizeMeasuresWithTheLabelsFont) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setText("a text long enough to wrap over more than one line of a narrow box");
    const CGSize size = StringFrame::boundingRectWithSize(*label, CGSizeMake(100, 1000));
    // The expected size is measured directly with the label's own font and these drawing options,
    // so the helper has to use equivalent ones to match.
    const CGRect expected = NSStringDrawing::boundingRectWithSize(
        label->text(), CGSizeMake(100, 1000),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine,
        {{NSFontAttributeName, label->font()}});
    EXPECT_EQ(size, expected.size);
    EXPECT_LE(size.width, 100);
    // A height above 28 rules out a single line of 14-point text, so the text did wrap.
    EXPECT_GT(size.height, 2 * 14);
}

TEST_F(SAInsetLabelTest, Factories) {
    auto plain = UILabelHBExtension::hb_labelWithFrame(CGRectMake(1, 2, 100, 20), "Title", UIColor::redColor(),
                                                       NSTextAlignmentRight, UIFont::systemFontOfSize(13));
    EXPECT_EQ(plain->frame(), CGRectMake(1, 2, 100, 20));
    EXPECT_EQ(plain->text(), "Title");
    EXPECT_EQ(plain->textAlignment(), NSTextAlignmentRight);
    EXPECT_TRUE(plain->backgroundColor()->isEqual(UIColor::clearColor()));

    auto coloured = UILabelHBExtension::hb_labelWithFrame(CGRectMake(0, 0, 200, 20), "Total 42 GB", UIColor::blackColor(),
                                                          UIFont::systemFontOfSize(13), NSTextAlignmentLeft,
                                                          UIColor::blueColor(), "42");
    auto colourAt = [&](NSUInteger i) {
        return coloured->attributedText().attribute(NSForegroundColorAttributeName, i).objectAs<UIColor>();
    };
    // In "Total 42 GB" the digits are characters 6 and 7. Position 0 and the space at 8 check that
    // the colour does not spread to either side.
    EXPECT_TRUE(colourAt(6)->isEqual(UIColor::blueColor()));
    EXPECT_TRUE(colourAt(7)->isEqual(UIColor::blueColor()));
    EXPECT_TRUE(colourAt(0)->isEqual(UIColor::blackColor()));
    EXPECT_TRUE(colourAt(8)->isEqual(UIColor::blackColor()));
    // A part that is not in the text leaves it plain instead of failing.
    auto missing = UILabelHBExtension::hb_labelWithFrame(CGRectMake(0, 0, 200, 20), "Total", UIColor::blackColor(),
                                                         UIFont::systemFontOfSize(13), NSTextAlignmentLeft,
                                                         UIColor::blueColor(), "42");
    EXPECT_EQ(missing->text(), "Total");

    auto rounded = UILabelHBExtension::hb_labelWithFrame(CGRectMake(0, 0, 80, 30), "Tag", UIColor::whiteColor(),
                                                         UIColor::redColor(), UIRectCornerTopLeft | UIRectCornerBottomRight,
                                                         CGSizeMake(8, 8), NSTextAlignmentCenter,
                                                         UIFont::systemFontOfSize(12));
    EXPECT_TRUE(rounded->clipsToBounds());
    EXPECT_TRUE(rounded->backgroundColor()->isEqual(UIColor::redColor()));
    // The cast gives null for a missing mask or another layer class, so it has to be asserted
    // before the path is read.
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(rounded->layer()->mask());
    ASSERT_TRUE(mask);
    ASSERT_TRUE(mask->path());
    // Rounding two opposite corners still leaves the path touching all four edges, so its bounding
    // box must equal the label's 80 × 30 bounds.
    const CGRect box = mask->path()->boundingBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-9);
    EXPECT_NEAR(box.origin.y, 0, 1e-9);
    EXPECT_NEAR(box.size.width, 80, 1e-9);
    EXPECT_NEAR(box.size.height, 30, 1e-9);

    auto spaced = UILabelHBExtension::hb_labelWithFrame(CGRectMake(0, 0, 80, 30), "two\nlines", UIColor::blackColor(),
                                                        NSTextAlignmentCenter, UIFont::systemFontOfSize(12));
    UILabelHBExtension::hb_lineSpaceWithSpacing(*spaced, 7);
    // Character 5 is the "i" of "lines", after the line break, so the spacing is shown to reach
    // the second line as well.
    auto style = spaced->attributedText().attribute(NSParagraphStyleAttributeName, 5).objectAs<NSParagraphStyle>();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->lineSpacing(), 7);
    EXPECT_EQ(spaced->text(), "two\nlines");
}

}  // namespace
