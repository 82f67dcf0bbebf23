/*
 * Measures and draws attributed text and checks that the reported sizes and the pixels agree.
 * Measuring tests compare heights with multiples of the font's line height. Drawing tests create a
 * Canvas, draw through NSStringDrawing, which uses the current context, or through an NSTextLayout
 * given the context directly, and then count coloured pixels. Layouts use points from their own
 * origin while pixels are at scale 2 from the bitmap's corner, so a check has to allow for the
 * drawing point and the factor 2. Canvases share one context stack and must leave it balanced.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>

#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSShadow.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIImage.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "TextTestSupport.h"

namespace {

const char* kFox = "The quick brown fox jumps over the lazy dog";

NSAttributes font17() { return {{NSFontAttributeName, UIFont::systemFontOfSize(17)}}; }

using NimbravaTest::Pixel;

// A white bitmap in points at scale 2, pushed as the current context while it lives.
class Canvas {
public:
    // The bitmap is sized in pixels, twice the points each way: Canvas(240, 80) is 480 by 160
    // pixels. The white ground matters because inked() takes anything darker for drawing.
    Canvas(int width, int height, bool white = true) : _context(CGContext::makeBitmap(width * 2, height * 2, 2)) {
        if (white) {
            cairo_set_source_rgb(_context->cairo(), 1, 1, 1);
            cairo_paint(_context->cairo());
        }
        UIGraphicsPushContext(_context.get());
    }
    // Pops whatever is on top, so canvases have to be destroyed in the reverse order of their
    // creation, as locals are, and a test that changes the stack has to restore it first.
    ~Canvas() { UIGraphicsPopContext(); }
    CGContextRef context() const { return _context.get(); }

    Pixel at(size_t px, size_t py) const { return NimbravaTest::pixelAt(_context, px, py); }
    // One dark channel is enough, so pure red counts through its green and blue, and a yellow
    // background through its blue. Faint antialiased edges with all three channels at 200 or more
    // count as blank, which gives the zero-outside checks a little tolerance.
    static bool inked(Pixel p) { return p.r < 200 || p.g < 200 || p.b < 200; }
    // Inked pixels inside and outside a rectangle in points.
    std::pair<int, int> inkInside(CGRect rect) const {
        int inside = 0, outside = 0;
        for (size_t y = 0; y < _context->pixelHeight(); ++y)
            for (size_t x = 0; x < _context->pixelWidth(); ++x) {
                if (!inked(at(x, y))) continue;
                // Tests the pixel's centre: for a rectangle starting at x = 20, pixel 40 maps to
                // 20.25 and is inside, pixel 39 maps to 19.75 and is outside.
                CGPoint point{(x + 0.5) / 2, (y + 0.5) / 2};
                (CGRectContainsPoint(rect, point) ? inside : outside) += 1;
            }
        return {inside, outside};
    }
    void save(const std::string& name) const {
        _context->data();
        cairo_surface_write_to_png(_context->surface(), NimbravaTest::artifactPath(name).c_str());
    }

private:
    std::shared_ptr<CGContext> _context;
};

}  // namespace

TEST(NSStringDrawing, BoundingRectWithAndWithoutLineFragmentOrigin) {
    const CGFloat lh = UIFont::systemFontOfSize(17)->lineHeight();
    CGRect wrapped = NSStringDrawing::boundingRectWithSize(kFox, {100, 1000}, NSStringDrawingUsesLineFragmentOrigin, font17());
    EXPECT_EQ(wrapped.origin, CGPointZero);
    EXPECT_LE(wrapped.size.width, 100);
    EXPECT_NEAR(wrapped.size.height, 4 * lh, 1e-9);

    // Without a line-fragment origin the text is one line, whatever the size, from the baseline.
    CGRect line = NSStringDrawing::boundingRectWithSize(kFox, {100, 1000}, NSStringDrawingUsesFontLeading, font17());
    EXPECT_GT(line.size.width, 300);
    EXPECT_NEAR(line.size.height, lh, 1e-9);
    // The rectangle is relative to a baseline at y = 0, so its top lies one ascender above, at a
    // negative y.
    EXPECT_NEAR(line.origin.y, -UIFont::systemFontOfSize(17)->ascender(), 1e-9);
    EXPECT_NEAR(NSStringDrawing::boundingRectWithSize("a\nb", CGSizeZero, 0, font17()).size.height, lh, 1e-9);

    // Zero, huge and the largest single-precision float mean no limit.
    CGSize free = NSStringDrawing::boundingRectWithSize(kFox, CGSizeZero, NSStringDrawingUsesLineFragmentOrigin, font17()).size;
    EXPECT_EQ(free, NSStringDrawing::sizeWithAttributes(kFox, font17()));
    EXPECT_EQ(free, NSStringDrawing::boundingRectWithSize(kFox, {3.4028235e38, 36}, NSStringDrawingUsesLineFragmentOrigin, font17()).size);
    EXPECT_NEAR(free.height, lh, 1e-9);
    EXPECT_NEAR(NSStringDrawing::sizeWithAttributes("a\nb", font17()).height, 2 * lh, 1e-9);
    EXPECT_EQ(NSStringDrawing::sizeWithAttributes("", font17()), CGSizeZero);
    // Sizes are fractions; callers round.
    EXPECT_NE(free.width, std::ceil(free.width));
}

TEST(NSStringDrawing, TruncatesTheLastVisibleLineOnlyWhenAsked) {
    const CGFloat lh = UIFont::systemFontOfSize(17)->lineHeight();
    // Room for two lines and one spare point, so a rounding error can't push the second line out
    // and a third can't fit.
    CGSize box{100, 2 * lh + 1};
    NSStringDrawingOptions options = NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingTruncatesLastVisibleLine;
    CGRect cut = NSStringDrawing::boundingRectWithSize(kFox, box, options, font17());
    EXPECT_NEAR(cut.size.height, 2 * lh, 1e-9);

    // A measured rectangle doesn't tell whether the last line was shortened, so the same box is
    // laid out directly and its lines are inspected.
    NSTextLayout::Container container;
    container.size = box;
    container.truncatesLastVisibleLine = true;
    NSTextLayout truncated(NSAttributedString(kFox, font17()), container);
    EXPECT_TRUE(truncated.lines().back().truncated);
    container.truncatesLastVisibleLine = false;
    NSTextLayout plain(NSAttributedString(kFox, font17()), container);
    EXPECT_FALSE(plain.lines().back().truncated);
    // The two flags differ: a line's truncated says that it shows the cut, the layout's
    // isTruncated says that some text didn't get in. Without the option only the second is set.
    EXPECT_TRUE(plain.isTruncated());  // still left over

    // A truncating paragraph style keeps its paragraph on one line.
    auto style = NSAlloc<NSMutableParagraphStyle>();
    style->setLineBreakMode(NSLineBreakByTruncatingTail);
    NSAttributes attributes = font17();
    attributes[NSParagraphStyleAttributeName] = style;
    CGRect single = NSStringDrawing::boundingRectWithSize(kFox, {100, 1000}, NSStringDrawingUsesLineFragmentOrigin, attributes);
    EXPECT_NEAR(single.size.height, lh, 1e-9);
    EXPECT_LE(single.size.width, 100);

    // The older measure wraps every line whatever the mode.
    CGSize old = NSStringDrawing::sizeWithFont(kFox, UIFont::systemFontOfSize(17), {100, 1000}, NSLineBreakByTruncatingTail);
    EXPECT_NEAR(old.height, 4 * lh, 1e-9);
}

// The context carries values both ways: the minimum scale goes in before measuring, and the scale
// used and the total bounds are read back afterwards.
TEST(NSStringDrawing, ContextShrinksTheText) {
    auto context = NSAlloc<NSStringDrawingContext>();
    context->setMinimumScaleFactor(0.5);
    // Unwrapped, the sentence is more than 300 wide at 17 points, so a width of 200 takes at least
    // two lines, too many for a height of 30. The minimum of 0.5 stops the shrinking at 8.5
    // points.
    CGRect box{{0, 0}, {200, 30}};
    CGRect fitted = NSStringDrawing::boundingRectWithSize(kFox, box.size, NSStringDrawingUsesLineFragmentOrigin, font17(), context.get());
    EXPECT_LT(context->actualScaleFactor(), 1);
    EXPECT_GE(context->actualScaleFactor(), 0.5);
    EXPECT_LE(fitted.size.height, 30);
    EXPECT_EQ(context->totalBounds(), fitted);
}

TEST(NSStringDrawing, DrawsInsideTheMeasuredRectOnly) {
    Canvas canvas(240, 80);
    NSAttributes attributes = font17();
    CGSize size = NSStringDrawing::sizeWithAttributes("Hello, 世界", attributes);
    NSStringDrawing::drawAtPoint("Hello, 世界", {20, 10}, attributes);
    auto [inside, outside] = canvas.inkInside({{20, 10}, size});
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);

    // drawInRect wraps at the rect and stops at its height.
    Canvas wrapped(240, 120);
    CGRect rect{{10, 10}, {100, 50}};
    NSStringDrawing::drawInRect(kFox, rect, attributes);
    auto [in2, out2] = wrapped.inkInside(rect);
    EXPECT_GT(in2, 500);
    EXPECT_EQ(out2, 0);
    wrapped.save("text-draw-in-rect.png");

    // No current context (both canvases taken off the stack): nothing happens.
    UIGraphicsPopContext();
    UIGraphicsPopContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    NSStringDrawing::drawAtPoint("x", {0, 0}, attributes);
    // Restored in the original order, because wrapped is destroyed first and its destructor has to
    // find its own context on top.
    UIGraphicsPushContext(canvas.context());
    UIGraphicsPushContext(wrapped.context());
    // An x drawn at the origin would leave ink outside both rectangles, so a count that is still
    // zero shows that neither bitmap received it.
    EXPECT_EQ(canvas.inkInside({{20, 10}, size}).second, 0);
    EXPECT_EQ(wrapped.inkInside(rect).second, 0);
}

TEST(NSStringDrawing, ColoursUnderlinesAndColourEmoji) {
    Canvas canvas(200, 60);
    NSMutableAttributedString text("Red 😀", {{NSFontAttributeName, UIFont::systemFontOfSize(30)},
                                            {NSForegroundColorAttributeName, UIColor::redColor()},
                                            {NSUnderlineStyleAttributeName, NSUnderlineStyleSingle},
                                            {NSUnderlineColorAttributeName, UIColor::blueColor()}});
    NSTextLayout layout(text, {});
    layout.drawAtPoint(canvas.context(), {10, 5});
    int red = 0, blue = 0, colourful = 0;
    // Indices count UTF-16 units: R, e, d and the space are 0 to 3, and the emoji starts at 4.
    CGRect emoji = layout.rectForCharacterAtIndex(4);
    for (size_t y = 0; y < 120; ++y)
        for (size_t x = 0; x < 400; ++x) {
            Pixel p = canvas.at(x, y);
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
            if (p.b > 200 && p.r < 60 && p.g < 60) ++blue;
            // The emoji is a colour bitmap: yellow face pixels, neither grey nor red.
            CGPoint point{x / 2.0 - 10, y / 2.0 - 5};
            if (CGRectContainsPoint(emoji, point) && p.r > 180 && p.g > 120 && p.b < 80) ++colourful;
        }
    EXPECT_GT(red, 300);
    EXPECT_GT(blue, 50);  // the underline, under the baseline
    EXPECT_GT(colourful, 100);
    // Pixels 40 to 119 are points 20 to 59.5, clear of the text's left end at 10. Each column
    // needs a blue pixel between the baseline and the bottom of the text, so a gap in the line
    // fails.
    for (size_t x = 40; x < 120; ++x) {  // the underline runs under "Red" below the baseline
        bool found = false;
        for (size_t y = size_t((5 + layout.firstBaseline()) * 2); y < size_t((5 + layout.usedSize().height) * 2); ++y)
            if (canvas.at(x, y).b > 150 && canvas.at(x, y).r < 100) found = true;
        EXPECT_TRUE(found) << x;
    }
}

TEST(NSStringDrawing, AttachmentsTakeTheImagesRoomOnTheBaseline) {
    auto image = UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(24, 16))->imageWithActions([](UIGraphicsImageRendererContext&) {
        UIRectFill(CGRectMake(0, 0, 24, 16));
    });
    NSMutableAttributedString text("a", font17());
    text.appendAttributedString(NSAttributedString::attributedStringWithAttachment(NSTextAttachment::textAttachmentWithImage(image)));
    NSTextLayout layout(text, {});
    CGFloat widthOfA = NSTextLayout(NSAttributedString("a", font17()), {}).usedSize().width;
    EXPECT_NEAR(layout.usedSize().width, widthOfA + 24, 1e-3);
    Canvas canvas(100, 40);
    layout.drawAtPoint(canvas.context(), {5, 5});
    // The image stands on the baseline: inked just above it, blank just below.
    CGFloat baseline = 5 + layout.firstBaseline();
    // The column through the middle of the image: drawing offset 5, the letter, then half of 24,
    // doubled into pixels. The rows probe 8 above the baseline, half of the image's 16, and 3
    // below it.
    size_t x = size_t((5 + widthOfA + 12) * 2);
    EXPECT_TRUE(Canvas::inked(canvas.at(x, size_t((baseline - 8) * 2))));
    EXPECT_FALSE(Canvas::inked(canvas.at(x, size_t((baseline + 3) * 2))));
}

TEST(NSStringDrawing, ArtifactCJKEmojiAndLatin) {
    Canvas canvas(360, 170);
    auto pingFang = UIFont::fontWithName("PingFangSC-Regular", 18);
    auto medium = UIFont::fontWithName("PingFangSC-Medium", 18);
    NSMutableAttributedString text("设备在线 Online 😀🎉\n", {{NSFontAttributeName, pingFang}});
    // The four ideographs are units 0 to 3. After the space at 4, "Online" is 5 to 10, the range
    // for the underline and kern below.
    text.addAttribute(NSForegroundColorAttributeName, UIColor::colorWithRed(0, 0.58, 1, 1), NSMakeRange(0, 4));
    text.addAttribute(NSFontAttributeName, medium, NSMakeRange(0, 4));
    text.addAttribute(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle, NSMakeRange(5, 6));
    text.addAttribute(NSKernAttributeName, 3, NSMakeRange(5, 6));
    NSMutableAttributedString second("背景色 Background ", {{NSFontAttributeName, UIFont::boldSystemFontOfSize(16)},
                                                     {NSBackgroundColorAttributeName, UIColor::yellowColor()}});
    second.appendAttributedString(NSAttributedString("删除线 strike", {{NSFontAttributeName, UIFont::systemFontOfSize(16)},
                                                                     {NSStrikethroughStyleAttributeName, NSUnderlineStyleSingle},
                                                                     {NSForegroundColorAttributeName, UIColor::redColor()}}));
    text.appendAttributedString(second);
    // The leading line feed ends the second paragraph. The first two paragraphs take a line each,
    // which leaves two of the four lines for this one and forces the cut into the fourth.
    text.appendAttributedString(NSAttributedString(
        "\n这是一段很长的中文文字，会在第四行被截断 with a long Latin tail that never fits in the lines that are left",
        {{NSFontAttributeName, UIFont::systemFontOfSize(15)}, {NSForegroundColorAttributeName, UIColor::darkGrayColor()}}));

    NSTextLayout::Container container;
    container.size = {340, 150};
    container.maximumNumberOfLines = 4;
    container.lineBreakMode = NSLineBreakByTruncatingTail;
    NSTextLayout layout(text, container);
    layout.drawAtPoint(canvas.context(), {10, 10});
    canvas.save("text-cjk-emoji.png");
    EXPECT_EQ(layout.lines().size(), 4u);
    EXPECT_TRUE(layout.lines().back().truncated);
    // usedRect is in layout coordinates and has to be moved by the drawing point first. The yellow
    // background counts as ink too, so it may not spill over either.
    auto [inside, outside] = canvas.inkInside(CGRectOffset(layout.usedRect(), 10, 10));
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(outside, 0);
}

TEST(NSStringDrawing, ArtifactTruncationModesAndAlignment) {
    Canvas canvas(300, 230);
    struct Row {
        NSLineBreakMode mode;
        NSTextAlignment alignment;
        NSInteger lines;
    } rows[] = {
        {NSLineBreakByTruncatingTail, NSTextAlignmentLeft, 1},   {NSLineBreakByTruncatingHead, NSTextAlignmentLeft, 1},
        {NSLineBreakByTruncatingMiddle, NSTextAlignmentLeft, 1}, {NSLineBreakByClipping, NSTextAlignmentLeft, 1},
        {NSLineBreakByWordWrapping, NSTextAlignmentCenter, 2},   {NSLineBreakByTruncatingTail, NSTextAlignmentRight, 2},
    };
    CGFloat y = 5;
    for (const auto& row : rows) {
        auto style = NSAlloc<NSMutableParagraphStyle>();
        style->setAlignment(row.alignment);
        std::string words = "Tail 尾部 of a label that is far too long 😀 to fit";
        // Rows with two lines need longer text, because every row is expected to overflow.
        if (row.lines > 1) words += " on two lines, even when it wraps onto the third";
        NSAttributedString text(words,
                                {{NSFontAttributeName, UIFont::systemFontOfSize(14)}, {NSParagraphStyleAttributeName, style}});
        NSTextLayout::Container container;
        container.size = {280, 0};
        container.maximumNumberOfLines = row.lines;
        container.lineBreakMode = row.mode;
        NSTextLayout layout(text, container);
        CGContextRef cg = canvas.context();
        // The pale band is painted before the text, or it would cover it. It has the container's
        // width and the used height, so both can be judged in the saved image.
        cairo_set_source_rgb(cg->cairo(), 0.9, 0.95, 1);
        cairo_rectangle(cg->cairo(), 10, y, 280, layout.usedSize().height);
        cairo_fill(cg->cairo());
        layout.drawAtPoint(cg, {10, y});
        EXPECT_TRUE(layout.isTruncated());
        for (const auto& line : layout.lines()) {
            // A clipped line isn't shortened, so its own rectangle may run past the container. The
            // used width checked below must stay within 280 in that mode too.
            if (row.mode != NSLineBreakByClipping) {
                EXPECT_LE(CGRectGetMaxX(line.rect), 280 + 1e-6);
            }
        }
        EXPECT_LE(layout.usedSize().width, 280);
        y += layout.usedSize().height + 6;
    }
    canvas.save("text-truncation.png");
}

TEST(NSStringDrawing, StrokesAndShadows) {
    auto count = [](const Canvas& canvas, auto&& test) {
        int n = 0;
        for (size_t y = 0; y < 120; ++y)
            for (size_t x = 0; x < 400; ++x) n += test(canvas.at(x, y)) ? 1 : 0;
        return n;
    };
    auto black = [](Pixel p) { return p.r < 60 && p.g < 60 && p.b < 60; };
    auto blue = [](Pixel p) { return p.b > 180 && p.r < 80 && p.g < 80; };
    auto red = [](Pixel p) { return p.r > 180 && p.g < 80 && p.b < 80; };

    // A positive stroke width draws the outline only, in the stroke colour.
    Canvas hollow(200, 60);
    // No foreground colour is given. The second drawing shows that the fill is then black, so a
    // count of zero black pixels here means that the letters weren't filled.
    NSStringDrawing::drawAtPoint("HOLLOW", {10, 5}, {{NSFontAttributeName, UIFont::boldSystemFontOfSize(30)},
                                                     {NSStrokeWidthAttributeName, 4},
                                                     {NSStrokeColorAttributeName, UIColor::blueColor()}});
    EXPECT_GT(count(hollow, blue), 200);
    EXPECT_EQ(count(hollow, black), 0);

    // A negative width fills and strokes; a shadow falls under the text at its offset.
    Canvas both(200, 60);
    auto shadow = NSNew<NSShadow>();
    shadow->setShadowOffset({3, 3});
    shadow->setShadowColor(UIColor::redColor());
    // Each layer has its own colour to be counted by: black fill, blue stroke and red shadow. The
    // shadow is offset by 3 points, 6 pixels, so part of it shows beside the letters.
    NSStringDrawing::drawAtPoint("FILL", {10, 5}, {{NSFontAttributeName, UIFont::boldSystemFontOfSize(30)},
                                                   {NSStrokeWidthAttributeName, -2},
                                                   {NSStrokeColorAttributeName, UIColor::blueColor()},
                                                   {NSShadowAttributeName, shadow}});
    EXPECT_GT(count(both, black), 100);
    EXPECT_GT(count(both, blue), 100);
    EXPECT_GT(count(both, red), 50);
    both.save("text-stroke-shadow.png");
}
