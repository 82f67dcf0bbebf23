#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UILabel.h"

namespace {

class UILabelTest : public ControlTest::Fixture {};

CGFloat pixelCeil(CGFloat v) { return std::ceil(v * 2 - 1e-6) / 2; }

UILabel::Ptr label(const std::string& text, CGRect frame = CGRectZero) {
    auto l = UILabel::labelWithFrame(frame);
    l->setText(text);
    return l;
}

TEST_F(UILabelTest, TextAndAttributedTextStayInStep) {
    auto l = label("Hello");
    EXPECT_EQ(l->attributedText().string(), "Hello");
    EXPECT_TRUE(l->font()->isEqual(UIFont::systemFontOfSize(17)));
    EXPECT_EQ(l->numberOfLines(), 1);
    EXPECT_EQ(l->lineBreakMode(), NSLineBreakByTruncatingTail);

    auto big = UIFont::boldSystemFontOfSize(30);
    l->setAttributedText(NSAttributedString("Big", {{NSFontAttributeName, big},
                                                    {NSForegroundColorAttributeName, UIColor::redColor()}}));
    EXPECT_EQ(l->text(), "Big");
    EXPECT_TRUE(l->font()->isEqual(big));
    EXPECT_TRUE(l->textColor()->isEqual(UIColor::redColor()));

    // Setting the font afterwards reaches the whole attributed text.
    l->setFont(UIFont::systemFontOfSize(12));
    auto font = l->attributedText().attribute(NSFontAttributeName, 2).objectAs<UIFont>();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 12);
    // Setting text makes a plain attributed text in the label's attributes.
    l->setText("Plain");
    EXPECT_TRUE(l->attributedText().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>()->isEqual(UIColor::redColor()));
    EXPECT_EQ(l->textForFinding(), "Plain");
}

TEST_F(UILabelTest, SizesFollowLinesWidthAndShrinking) {
    auto font = UIFont::systemFontOfSize(17);
    const CGFloat line = font->lineHeight();
    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    auto l = label(text);
    CGSize natural = NSStringDrawing::sizeWithAttributes(text, {{NSFontAttributeName, font}});

    // One line: the text's size, rounded up to whole pixels.
    EXPECT_EQ(l->sizeThatFits(CGSizeZero), CGSizeMake(pixelCeil(natural.width), pixelCeil(line)));
    EXPECT_EQ(l->intrinsicContentSize(), l->sizeThatFits(CGSizeZero));
    // One line in a narrow width stays one line, cut to the width.
    EXPECT_EQ(l->sizeThatFits({100, 0}).height, pixelCeil(line));
    EXPECT_LE(l->sizeThatFits({100, 0}).width, 100);

    // Wrapping.
    l->setNumberOfLines(0);
    CGSize wrapped = l->sizeThatFits({120, 0});
    int lines = int(std::lround(wrapped.height / line));
    EXPECT_GE(lines, 4);
    EXPECT_NEAR(wrapped.height, pixelCeil(lines * line), 0.5);
    EXPECT_LE(wrapped.width, 120);
    l->setNumberOfLines(2);
    EXPECT_EQ(l->sizeThatFits({120, 0}).height, pixelCeil(2 * line));
    // A multi-line label's intrinsic size wraps at preferredMaxLayoutWidth.
    l->setPreferredMaxLayoutWidth(120);
    EXPECT_EQ(l->intrinsicContentSize(), l->sizeThatFits({120, 0}));

    // Shrinking: the text fits the width at a smaller font, never below the minimum scale.
    auto shrink = label(text, CGRectMake(0, 0, 200, 30));
    shrink->setAdjustsFontSizeToFitWidth(true);
    CGFloat scale = 1;
    shrink->layoutForRect(shrink->bounds(), &scale);
    EXPECT_EQ(scale, 1);  // no minimum scale factor: no shrinking, as on the platform
    shrink->setMinimumScaleFactor(0.3);
    NSTextLayout layout = shrink->layoutForRect(shrink->bounds(), &scale);
    EXPECT_LT(scale, 0.6);
    EXPECT_GE(scale, 0.3);
    EXPECT_FALSE(layout.isTruncated());
    shrink->setMinimumScaleFactor(0.9);
    layout = shrink->layoutForRect(shrink->bounds(), &scale);
    EXPECT_NEAR(scale, 0.9, 1e-9);
    EXPECT_TRUE(layout.isTruncated());

    EXPECT_EQ(label("")->sizeThatFits(CGSizeZero), CGSizeZero);
}

// Labels of one text share its measurement: each label must still get the size of its own font, lines,
// width and attributes, as a text laid out on its own has.
TEST_F(UILabelTest, LabelsOfTheSameTextMeasureAsTheirOwnSettingsSay) {
    const std::string text = "Front door camera offline since morning";
    auto measured = [](const NSAttributedString& string, NSInteger lines, CGFloat width) {
        NSTextLayout::Container container;
        container.size = {width > 0 ? width : 1e6, 1e6};
        container.maximumNumberOfLines = lines;
        container.lineBreakMode = NSLineBreakByTruncatingTail;
        CGSize used = NSTextLayout(string, container).usedSize();
        return CGSizeMake(pixelCeil(used.width), pixelCeil(used.height));
    };
    auto alone = [&](UIFont::Ptr font, NSInteger lines, CGFloat width) {
        return measured(NSAttributedString(text, {{NSFontAttributeName, font}}), lines, width);
    };
    auto small = UIFont::systemFontOfSize(15), big = UIFont::boldSystemFontOfSize(24);
    struct Case {
        const char* name;
        UIFont::Ptr font;
        NSInteger lines;
        CGFloat width;
    };
    const Case cases[] = {
        {"one line", small, 1, 0},       {"the same again", small, 1, 0}, {"another font", big, 1, 0},
        {"wrapped", small, 0, 90},       {"wrapped wider", small, 0, 140}, {"two lines", small, 2, 90},
        {"another font wrapped", big, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = label(text);
        l->setFont(c.font);
        l->setNumberOfLines(c.lines);
        EXPECT_EQ(l->sizeThatFits({c.width, 0}), alone(c.font, c.lines, c.width));
    }
    // The same string with attributes of its own measures by them, not by a plain label's size.
    auto plain = label(text);
    plain->setFont(small);
    CGSize plainSize = plain->sizeThatFits(CGSizeZero);
    // Its first font is the label's, as the plain label's is; the rest is bigger.
    NSMutableAttributedString mixed(text, {{NSFontAttributeName, small}});
    mixed.addAttribute(NSFontAttributeName, big, NSMakeRange(5, mixed.length() - 5));
    auto attributed = UILabel::labelWithFrame(CGRectZero);
    attributed->setAttributedText(mixed);
    EXPECT_EQ(attributed->sizeThatFits(CGSizeZero), measured(mixed, 1, 0));
    EXPECT_NE(attributed->sizeThatFits(CGSizeZero), plainSize);
}

// The rows (points) where the label's picture has dark ink, in the window's bitmap.
std::pair<CGFloat, CGFloat> inkRows(const std::shared_ptr<CGContext>& bitmap, CGRect frame) {
    CGFloat top = -1, bottom = -1;
    for (size_t py = size_t(frame.origin.y * 2); py < size_t(CGRectGetMaxY(frame) * 2); ++py) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(bitmap->data() + py * bitmap->bytesPerRow());
        for (size_t px = size_t(frame.origin.x * 2); px < size_t(CGRectGetMaxX(frame) * 2); ++px) {
            if (((row[px] >> 8) & 0xFF) < 128) {
                if (top < 0) top = py / 2.0;
                bottom = py / 2.0;
                break;
            }
        }
    }
    return {top, bottom};
}

TEST_F(UILabelTest, TextIsCentredVerticallyAndColoured) {
    auto l = label("Hg", CGRectMake(20, 100, 100, 80));
    l->setTextColor(UIColor::blackColor());
    window->addSubview(l);
    auto [top, bottom] = inkRows(window->snapshotBitmap(), l->frame());
    const CGFloat line = l->font()->lineHeight();
    // The line box (its top at (80 - line) / 2) holds the ink.
    EXPECT_GE(top, 100 + (80 - line) / 2 - 1);
    EXPECT_LE(bottom, 100 + (80 + line) / 2 + 1);
    EXPECT_NEAR((top + bottom) / 2, 140, line / 2);

    // Two lines are centred as a block.
    l->setNumberOfLines(0);
    l->setText("Hg\nHg");
    auto [top2, bottom2] = inkRows(window->snapshotBitmap(), l->frame());
    EXPECT_GE(top2, 100 + (80 - 2 * line) / 2 - 1);
    EXPECT_LE(bottom2, 100 + (80 + 2 * line) / 2 + 1);

    // Highlighted and disabled colours.
    l->setHighlightedTextColor(UIColor::redColor());
    l->setHighlighted(true);
    EXPECT_TRUE(l->textForDrawing().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>()->isEqual(UIColor::redColor()));
    l->setEnabled(false);
    auto grey = l->textForDrawing().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>();
    CGFloat w = 0, a = 0;
    ASSERT_TRUE(grey->getWhite(&w, &a));
    EXPECT_GT(w, 0.4);
}

// The pixel of the frame furthest from the background: the ink at the middle of a stroke.
NimbravaTest::Pixel inkOf(const std::shared_ptr<CGContext>& bitmap, CGRect frame, NimbravaTest::Pixel background) {
    NimbravaTest::Pixel ink = background;
    int furthest = 0;
    for (CGFloat y = frame.origin.y; y < CGRectGetMaxY(frame); y += 0.5)
        for (CGFloat x = frame.origin.x; x < CGRectGetMaxX(frame); x += 0.5) {
            auto p = NimbravaTest::pixelAtPoint(bitmap, x, y);
            int d = std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b);
            if (d > furthest) furthest = d, ink = p;
        }
    return ink;
}

// Labels of one text, font and size may share how it is laid out, never the colour it is drawn in.
TEST_F(UILabelTest, LabelsOfTheSameTextDrawInTheirOwnColours) {
    struct Case {
        const char* name;
        UIUserInterfaceStyle style;
        UIColor::Ptr color;  // none: the label colour
        bool enabled;
        NimbravaTest::Pixel background, ink;
    };
    const Case cases[] = {
        {"light", UIUserInterfaceStyleLight, nullptr, true, NimbravaTest::kWhite, NimbravaTest::kBlack},
        {"dark", UIUserInterfaceStyleDark, nullptr, true, NimbravaTest::kBlack, NimbravaTest::kWhite},
        {"red", UIUserInterfaceStyleLight, UIColor::redColor(), true, NimbravaTest::kWhite, NimbravaTest::kRed},
        {"light again", UIUserInterfaceStyleLight, nullptr, true, NimbravaTest::kWhite, NimbravaTest::kBlack},
        {"disabled", UIUserInterfaceStyleLight, UIColor::blackColor(), false, NimbravaTest::kWhite, {255, 143, 143, 143}},
    };
    std::vector<UILabel::Ptr> labels;
    CGFloat y = 60;
    for (const Case& c : cases) {
        auto box = UIView::viewWithFrame(CGRectMake(10, y, 200, 60));
        box->setOverrideUserInterfaceStyle(c.style);
        box->setBackgroundColor(c.background == NimbravaTest::kWhite ? UIColor::whiteColor() : UIColor::blackColor());
        auto l = label("HH", CGRectMake(10, 5, 120, 50));
        l->setFont(UIFont::boldSystemFontOfSize(40));
        if (c.color) l->setTextColor(c.color);
        l->setEnabled(c.enabled);
        box->addSubview(l);
        window->addSubview(box);
        labels.push_back(l);
        y += 70;
    }
    for (int pass = 0; pass < 2; ++pass) {  // drawn once, then again from what the first pass laid out
        auto bitmap = window->snapshotBitmap();
        for (size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + (pass ? " (again)" : ""));
            CGRect frame = labels[i]->convertRectToView(labels[i]->bounds(), nullptr);
            auto ink = inkOf(bitmap, frame, cases[i].background);
            EXPECT_TRUE(ink.near(cases[i].ink, 12)) << ink;
        }
        for (auto& l : labels) l->setNeedsDisplay();
    }
}

TEST_F(UILabelTest, RedrawsOnlyWhenItsContentChanges) {
    auto l = label("客厅摄像机", CGRectMake(20, 100, 200, 30));
    window->addSubview(l);
    window->render();
    auto renderer = window->renderer();
    window->render();
    EXPECT_EQ(renderer->stats().layersDisplayed, 0u);

    l->setText("客厅摄像机");  // the same text
    l->setFrame(CGRectMake(30, 100, 200, 30));  // moved, not resized
    window->render();
    EXPECT_EQ(renderer->stats().layersDisplayed, 0u);

    l->setText("前门");
    window->render();
    EXPECT_EQ(renderer->stats().layersDisplayed, 1u);
    l->setTextColor(UIColor::blueColor());
    window->render();
    EXPECT_EQ(renderer->stats().layersDisplayed, 1u);
    l->setFrame(CGRectMake(30, 100, 220, 30));  // resized: redrawn
    window->render();
    EXPECT_EQ(renderer->stats().layersDisplayed, 1u);
}

}  // namespace
