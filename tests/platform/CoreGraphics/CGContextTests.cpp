/*
 * Draws small pictures into bitmap contexts and reads single pixels back to check fills, strokes,
 * clips, blend modes, gradients, shadows, layers and the state stack. Each test starts from a
 * fresh canvas, because colours, blend mode, alpha and clip stay in force from one call to the
 * next. Expected pixels are premultiplied and written alpha, red, green, blue; the number passed
 * with them to near is the tolerance. Pixel positions count device pixels from the first row in
 * memory, while drawing calls take user space points, so the two differ under a scale or in a y-up
 * context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGContext.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

// The width and height are pixels, not points: 40 x 40 at scale 2 gives a drawing area of 20 x 20
// points.
std::shared_ptr<CGContext> canvas(size_t w, size_t h, CGFloat scale = 1) { return CGContext::makeBitmap(w, h, scale); }

TEST(CGContext, FillRectHonoursTheScaleOfTheBaseTransform) {
    auto c = canvas(40, 40, 2);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(5, 5, 10, 10));  // pixels 10...29
    EXPECT_EQ(CGContextGetCTM(c), CGAffineTransformMakeScale(2, 2));
    EXPECT_TRUE(pixelAt(c, 10, 10).near(kRed, 2));
    EXPECT_TRUE(pixelAt(c, 29, 29).near(kRed, 2));
    EXPECT_TRUE(pixelAt(c, 9, 10).near(kClear, 2));
    EXPECT_TRUE(pixelAt(c, 30, 20).near(kClear, 2));
    // Half-transparent colours are premultiplied.
    CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
    // Two points at scale 2 cover pixels 0...3. Alpha 0.5 gives 0.5 x 255, about 128, and the blue
    // is stored multiplied by it, so it is 128 too and not 255.
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    EXPECT_TRUE(pixelAt(c, 1, 1).near({128, 0, 0, 128}, 2));
}

TEST(CGContext, StrokesWithDashesAndCaps) {
    auto c = canvas(100, 60);
    CGContextSetRGBStrokeColor(c, 0, 0, 0, 1);
    CGContextSetLineWidth(c, 4);
    // Ten on, ten off from phase 0: x 0...10 and 20...30 are painted and 10...20 is a gap, which
    // is why 5 and 25 are black and 15 is clear.
    CGFloat dash[] = {10, 10};
    CGContextSetLineDash(c, 0, dash, 2);
    CGContextMoveToPoint(c, 0, 10);
    CGContextAddLineToPoint(c, 100, 10);
    CGContextStrokePath(c);
    // Stroking uses up the current path, so the next line starts from an empty one.
    EXPECT_TRUE(CGContextIsPathEmpty(c));
    EXPECT_TRUE(pixelAt(c, 5, 10).near(kBlack, 2));
    EXPECT_TRUE(pixelAt(c, 15, 10).near(kClear, 2));
    EXPECT_TRUE(pixelAt(c, 25, 10).near(kBlack, 2));
    EXPECT_TRUE(pixelAt(c, 5, 13).near(kClear, 2));  // width 4 covers rows 8...11

    // A zero or empty dash draws solid; caps reach past the end by half the width, or not at all.
    CGContextSetLineDash(c, 0, nullptr, 0);
    // Each line ends at x = 60 and is 6 wide, so a square or round cap reaches x = 63: pixel 61 is
    // painted, pixel 64 is not. A butt cap stops at 60 and leaves both clear.
    struct Case { CGLineCap cap; int y; bool paintedPastEnd; };
    for (Case k : {Case{kCGLineCapButt, 30, false}, Case{kCGLineCapSquare, 40, true}, Case{kCGLineCapRound, 50, true}}) {
        CGContextSetLineCap(c, k.cap);
        CGContextSetLineWidth(c, 6);
        CGContextMoveToPoint(c, 20, k.y);
        CGContextAddLineToPoint(c, 60, k.y);
        CGContextStrokePath(c);
        EXPECT_TRUE(pixelAt(c, 40, k.y).near(kBlack, 2)) << k.cap;
        EXPECT_EQ(pixelAt(c, 61, k.y).a > 200, k.paintedPastEnd) << k.cap;
        EXPECT_TRUE(pixelAt(c, 64, k.y).near(kClear, 2)) << k.cap;
    }
    savePNG(c, "cg-dashes-and-caps.png");
}

TEST(CGContext, ClipsByRectPathAndEvenOddRule) {
    auto c = canvas(60, 60);
    CGContextSaveGState(c);
    CGContextAddRect(c, CGRectMake(0, 0, 60, 60));
    // Both rectangles run in the same direction, so the non-zero rule would fill the inner one as
    // well. By the even-odd rule a point in it lies inside two outlines, an even number, and is
    // outside the clip.
    CGContextAddRect(c, CGRectMake(20, 20, 20, 20));
    CGContextEOClip(c);  // a frame with a hole
    CGContextSetGrayFillColor(c, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 60, 60));
    // Drops the frame clip. The next clip lies wholly in its hole, and since clips intersect,
    // nothing could be painted if the frame were still in force.
    CGContextRestoreGState(c);
    EXPECT_TRUE(pixelAt(c, 10, 10).near(kBlack, 2));
    EXPECT_TRUE(pixelAt(c, 30, 30).near(kClear, 2));

    CGContextClipToRect(c, CGRectMake(25, 25, 10, 10));
    EXPECT_EQ(CGContextGetClipBoundingBox(c), CGRectMake(25, 25, 10, 10));
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 60, 60));
    EXPECT_TRUE(pixelAt(c, 30, 30).near(kGreen, 2));
    EXPECT_TRUE(pixelAt(c, 10, 10).near(kBlack, 2));
    // This pixel lies in the unpainted hole but left of the clip's edge at x = 25, so the
    // full-size green fill must not reach it.
    EXPECT_TRUE(pixelAt(c, 22, 30).near(kClear, 2));
}

TEST(CGContext, BlendModesActOnlyWhereTheShapePaints) {
    // Destination: opaque blue on the left half (x < 10) of a 20 x 4 bitmap; the source fills x 5...15.
    struct Case {
        CGBlendMode mode;
        CGColor source;
        // Sampled at x = 7, where the source covers blue, at x = 12, where it covers nothing, and
        // at x = 2, where blue lies outside the source.
        Pixel insideLeft, insideRight, outsideLeft;
    };
    // Opaque blue scaled by the source's alpha of 0.5.
    const Pixel half{128, 0, 0, 128};
    // Source-in, for example, keeps the source in proportion to the destination's alpha: green at
    // x = 7 where that is 1, nothing at x = 12 where it is 0. Cairo's own operators of this kind
    // also clear what lies outside the shape, so the blue expected at x = 2 is what shows that the
    // effect is confined to the fill.
    Case cases[] = {
        {kCGBlendModeNormal, CGColor::rgb(0, 1, 0), kGreen, kGreen, kBlue},
        {kCGBlendModeSourceIn, CGColor::rgb(0, 1, 0), kGreen, kClear, kBlue},
        {kCGBlendModeSourceOut, CGColor::rgb(0, 1, 0), kClear, kGreen, kBlue},
        {kCGBlendModeDestinationIn, CGColor::rgb(0, 1, 0, 0.5), half, kClear, kBlue},
        {kCGBlendModeDestinationOut, CGColor::rgb(0, 1, 0), kClear, kClear, kBlue},
        {kCGBlendModeClear, CGColor::rgb(0, 1, 0), kClear, kClear, kBlue},
        {kCGBlendModeCopy, CGColor::rgb(0, 1, 0, 0.5), {128, 0, 128, 0}, {128, 0, 128, 0}, kBlue},
        {kCGBlendModeSourceAtop, CGColor::rgb(0, 1, 0), kGreen, kClear, kBlue},
        {kCGBlendModeDestinationOver, CGColor::rgb(0, 1, 0), kBlue, kGreen, kBlue},
        {kCGBlendModeXOR, CGColor::rgb(0, 1, 0), kClear, kGreen, kBlue},
    };
    for (const auto& k : cases) {
        auto c = canvas(20, 4);
        CGContextSetRGBFillColor(c, 0, 0, 1, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 10, 4));
        // Set after the blue is laid down; with the mode already in force, source-in onto the
        // empty canvas would leave no destination to test against.
        CGContextSetBlendMode(c, k.mode);
        CGContextSetFillColorWithColor(c, k.source);
        CGContextFillRect(c, CGRectMake(5, 0, 10, 4));
        EXPECT_TRUE(pixelAt(c, 7, 2).near(k.insideLeft, 2)) << k.mode << " " << pixelAt(c, 7, 2);
        EXPECT_TRUE(pixelAt(c, 12, 2).near(k.insideRight, 2)) << k.mode << " " << pixelAt(c, 12, 2);
        EXPECT_TRUE(pixelAt(c, 2, 2).near(k.outsideLeft, 2)) << k.mode << " " << pixelAt(c, 2, 2);
        EXPECT_TRUE(pixelAt(c, 18, 2).near(kClear, 2)) << k.mode;
    }

    // Separable modes on opaque colours.
    struct Mix { CGBlendMode mode; CGColor dst, src; Pixel expected; };
    // Worked per channel from 0 to 1, then times 255. Multiply: 1 x 0.5 gives 128, 0.5 x 0.5 gives
    // 64, 0.25 x 0.5 gives 32. Screen: 0.5 + 0.5 - 0.25 = 0.75 gives 191. Plus-lighter: 0.2 + 0.9
    // passes 1 and is held at 255.
    Mix mixes[] = {
        {kCGBlendModeMultiply, CGColor::rgb(1, 0.5, 0.25), CGColor::rgb(0.5, 0.5, 0.5), {255, 128, 64, 32}},
        {kCGBlendModeScreen, CGColor::rgb(0.5, 0, 1), CGColor::rgb(0.5, 0.5, 0), {255, 191, 128, 255}},
        {kCGBlendModeDarken, CGColor::rgb(0.2, 0.8, 0.5), CGColor::rgb(0.6, 0.4, 0.5), {255, 51, 102, 128}},
        {kCGBlendModeLighten, CGColor::rgb(0.2, 0.8, 0.5), CGColor::rgb(0.6, 0.4, 0.5), {255, 153, 204, 128}},
        {kCGBlendModeDifference, CGColor::rgb(1, 0.5, 0), CGColor::rgb(0.25, 0.5, 1), {255, 191, 0, 255}},
        {kCGBlendModePlusLighter, CGColor::rgb(0.5, 0.2, 0), CGColor::rgb(0.25, 0.9, 0), {255, 191, 255, 0}},
    };
    for (const auto& k : mixes) {
        auto c = canvas(2, 2);
        CGContextSetFillColorWithColor(c, k.dst);
        CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
        CGContextSetBlendMode(c, k.mode);
        CGContextSetFillColorWithColor(c, k.src);
        CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
        EXPECT_TRUE(pixelAt(c, 1, 1).near(k.expected, 2)) << k.mode << " " << pixelAt(c, 1, 1);
    }
}

// The non-separable modes take the context's alpha like the others: an image drawn at alpha 0.2 in
// the luminosity mode onto nothing leaves the image at 0.2, onto white a light grey.
TEST(CGContext, NonSeparableModesTakeTheAlpha) {
    auto blue = canvas(2, 2);
    CGContextSetRGBFillColor(blue, 0, 0, 1, 1);
    CGContextFillRect(blue, CGRectMake(0, 0, 2, 2));
    auto image = CGImage::makeWithCopyOfSurface(blue->surface(), CGImage::Storage::ARGB);
    // Blue has a luminosity of 0.11, so on white the mode yields a grey of that level. Mixed in at
    // 0.2 over the remaining 0.8 of white this is 204 + 5.6, rounded to 210.
    const int grey = int(std::lround(255 * 0.8 + 0.2 * 0.11 * 255));
    struct Case {
        CGBlendMode mode;
        bool onWhite;
        Pixel expected;
    } cases[] = {
        {kCGBlendModeLuminosity, false, {51, 0, 0, 51}},
        {kCGBlendModeColor, false, {51, 0, 0, 51}},
        {kCGBlendModeHue, false, {51, 0, 0, 51}},
        {kCGBlendModeSaturation, false, {51, 0, 0, 51}},
        {kCGBlendModeLuminosity, true, {255, grey, grey, grey}},
    };
    for (const auto& k : cases) {
        auto c = canvas(2, 2);
        // The white goes down before the alpha and mode are set, otherwise the backdrop itself
        // would be drawn at 0.2.
        if (k.onWhite) {
            CGContextSetRGBFillColor(c, 1, 1, 1, 1);
            CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
        }
        CGContextSetBlendMode(c, k.mode);
        CGContextSetAlpha(c, 0.2);
        CGContextDrawImage(c, CGRectMake(0, 0, 2, 2), image);
        EXPECT_TRUE(pixelAt(c, 1, 1).near(k.expected, 2)) << k.mode << " " << pixelAt(c, 1, 1);
    }
}

TEST(CGContext, ClearRectClearsWhateverTheState) {
    auto c = canvas(10, 10);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    CGContextSetAlpha(c, 0.3);
    CGContextSetBlendMode(c, kCGBlendModeMultiply);
    CGContextSetShadow(c, CGSizeMake(2, 2), 0);
    // With the state obeyed, a multiply at alpha 0.3 would leave red behind. Clearing has to
    // bypass alpha, blend mode and shadow, and still stop at x = 5.
    CGContextClearRect(c, CGRectMake(0, 0, 5, 10));
    EXPECT_TRUE(pixelAt(c, 2, 5).near(kClear, 2));
    EXPECT_TRUE(pixelAt(c, 7, 5).near(kRed, 2));
}

TEST(CGContext, LinearGradientValuesAndExtension) {
    // Two RGBA stops, opaque black and opaque white. No locations are passed below, which puts
    // them at 0 and 1.
    CGFloat components[] = {0, 0, 0, 1, 1, 1, 1, 1};
    auto gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, nullptr, 2);
    ASSERT_TRUE(gradient);
    struct Case { CGGradientDrawingOptions options; Pixel before, after; };
    Case cases[] = {
        {0, kClear, kClear},
        {kCGGradientDrawsBeforeStartLocation, kBlack, kClear},
        {kCGGradientDrawsAfterEndLocation, kClear, kWhite},
        {kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation, kBlack, kWhite},
    };
    // The axis runs from x = 25 to 75, so x = 10 lies before the start and x = 90 after the end;
    // they take the end colours only with the matching option.
    for (const auto& k : cases) {
        auto c = canvas(100, 2);
        CGContextDrawLinearGradient(c, gradient, CGPointMake(25, 0), CGPointMake(75, 0), k.options);
        EXPECT_TRUE(pixelAt(c, 10, 0).near(k.before, 2)) << k.options << " " << pixelAt(c, 10, 0);
        EXPECT_TRUE(pixelAt(c, 90, 0).near(k.after, 2)) << k.options << " " << pixelAt(c, 90, 0);
        Pixel middle = pixelAt(c, 50, 0);
        EXPECT_EQ(middle.a, 255);
        EXPECT_NEAR(middle.r, 128, 4);
        // The centre of pixel 30 is at 30.5, which is 5.5 / 50 = 0.11 of the way, and 0.11 x 255
        // is about 28.
        EXPECT_NEAR(pixelAt(c, 30, 0).r, 28, 6);
    }
}

TEST(CGContext, RadialGradientValues) {
    CGColor colors[] = {CGColor::rgb(1, 0, 0), CGColor::rgb(0, 0, 1)};
    auto gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), {colors[0], colors[1]}, nullptr);
    for (bool after : {false, true}) {
        auto c = canvas(100, 100);
        CGContextDrawRadialGradient(c, gradient, CGPointMake(50, 50), 0, CGPointMake(50, 50), 40,
                                    after ? kCGGradientDrawsAfterEndLocation : 0);
        // The pixel's centre lies about 0.7 from the gradient's, or 0.018 of the radius, so the
        // red has already dropped to about 250. The tolerance of 8 allows for that.
        EXPECT_TRUE(pixelAt(c, 50, 50).near(kRed, 8)) << pixelAt(c, 50, 50);
        Pixel mid = pixelAt(c, 70, 50);  // 20 of 40 out
        EXPECT_NEAR(mid.r, 128, 8);
        EXPECT_NEAR(mid.b, 128, 8);
        // This pixel is 45 out, past the end radius of 40, so it shows the last colour only when
        // the gradient is extended.
        EXPECT_TRUE(pixelAt(c, 95, 50).near(after ? kBlue : kClear, 2)) << pixelAt(c, 95, 50);
        if (after) savePNG(c, "cg-radial-gradient.png");
    }
}

TEST(CGContext, ShadowIsOffsetAndSpreadByTheBlur) {
    // Sharp shadow: offset only.
    auto c = canvas(80, 80);
    CGContextSetShadowWithColor(c, CGSizeMake(10, 10), 0, CGColor::rgb(0, 0, 0, 0.5));
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    // The shape covers 20...40 and its shadow 30...50. At 30 the shape hides the shadow, at 45 the
    // shadow shows alone at half alpha, and 52 is past both.
    CGContextFillRect(c, CGRectMake(20, 20, 20, 20));
    EXPECT_TRUE(pixelAt(c, 30, 30).near(kRed, 2));
    EXPECT_TRUE(pixelAt(c, 45, 45).near({128, 0, 0, 0}, 2)) << pixelAt(c, 45, 45);
    EXPECT_TRUE(pixelAt(c, 52, 52).near(kClear, 2));

    // Blurred: half strength at the shadow's edge, fading outwards, full well inside.
    auto b = canvas(100, 100);
    CGContextSetShadowWithColor(b, CGSizeMake(0, 0), 8, CGColor::rgb(0, 0, 0, 1));
    CGContextSetRGBFillColor(b, 0, 0, 1, 1);
    CGContextFillRect(b, CGRectMake(30, 30, 40, 40));
    EXPECT_TRUE(pixelAt(b, 50, 50).near(kBlue, 2));
    // The shape starts at x = 30, so these three pixels hold nothing but shadow, at growing
    // distance from its edge.
    int atEdge = pixelAt(b, 29, 50).a, out4 = pixelAt(b, 25, 50).a, out10 = pixelAt(b, 18, 50).a;
    EXPECT_NEAR(atEdge, 128, 30);
    EXPECT_GT(out4, 5);
    EXPECT_LT(out4, atEdge);
    EXPECT_LT(out10, out4);
    // The blur has a finite reach: 28 pixels from the edge the alpha must be exactly 0, not merely
    // small.
    EXPECT_EQ(pixelAt(b, 2, 50).a, 0);

    // In a y-up bitmap context the offset's y points up in memory, as the platform's base space.
    auto up = CGBitmapContextCreate(nullptr, 40, 40, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextSetShadowWithColor(up, CGSizeMake(0, 10), 0, CGColor::rgb(0, 0, 0, 1));
    // No fill colour was set, so this draws in the default black. In user space the shadow covers
    // y 20...30, which is rows 10...19 of 40. If the offset went down in memory instead, row 32
    // would be black.
    CGContextFillRect(up, CGRectMake(10, 10, 10, 10));  // rows 20...29 in memory
    EXPECT_TRUE(pixelAt(up, 15, 25).near(kBlack, 2));
    EXPECT_TRUE(pixelAt(up, 15, 15).near(kBlack, 2));  // the shadow, 10 rows higher
    EXPECT_TRUE(pixelAt(up, 15, 32).near(kClear, 2));
}

TEST(CGContext, PictureOfGradientShadowAndRoundedRect) {
    auto c = canvas(240, 160, 2);
    CGContextSetRGBFillColor(c, 0.95, 0.95, 0.97, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 120, 80));
    CGPath card;
    card.addRoundedRect(CGRectMake(15, 12, 90, 52), 10, 10);
    // Shadow under the card.
    CGContextSaveGState(c);
    // Set inside a saved state so that the gradient drawn later casts no shadow of its own.
    CGContextSetShadowWithColor(c, CGSizeMake(0, 4), 8, CGColor::rgb(0, 0, 0, 0.45));
    CGContextAddPath(c, card);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillPath(c);
    CGContextRestoreGState(c);
    // Gradient clipped to the card.
    CGContextSaveGState(c);
    CGContextAddPath(c, card);
    CGContextClip(c);
    CGFloat comps[] = {0.27, 0.70, 1.0, 1, 0.55, 0.30, 0.95, 1};
    CGFloat locations[] = {0, 1};
    auto gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), comps, locations, 2);
    // A gradient has no outline and would spread over the canvas, so the clip gives it the card's
    // shape. The axis joins opposite corners of the card's bounds, so the whole card falls between
    // its ends and needs no extension.
    CGContextDrawLinearGradient(c, gradient, CGPointMake(15, 12), CGPointMake(105, 64), 0);
    CGContextRestoreGState(c);
    savePNG(c, "cg-gradient-shadow-rounded-rect.png");
    // The scale is 2, so this is the point (60, 38), the middle of the card.
    Pixel centre = pixelAt(c, 120, 76);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.b, 200);
    // Below the card the shadow darkens the background; far from it the background is untouched.
    EXPECT_LT(pixelAt(c, 120, 132).r, 225);
    // The background's 0.95 and 0.97 become 242 and 247. The limit of 225 above asks for visible
    // darkening at the point (60, 66), just 2 below the card's edge at 64.
    EXPECT_TRUE(pixelAt(c, 4, 4).near({255, 242, 242, 247}, 2));
}

TEST(CGContext, StateStackRestoresColoursCTMAndClip) {
    auto c = canvas(20, 20);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextSaveGState(c);
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextTranslateCTM(c, 10, 0);
    CGContextClipToRect(c, CGRectMake(0, 0, 5, 5));
    CGContextSetAlpha(c, 0.5);
    CGContextRestoreGState(c);
    CGContextRestoreGState(c);  // unbalanced: ignored
    EXPECT_EQ(CGContextGetFillColor(c), CGColor::rgb(1, 0, 0));
    EXPECT_EQ(CGContextGetCTM(c), CGAffineTransformIdentity);
    CGContextFillRect(c, CGRectMake(0, 0, 20, 20));
    // The inner clip covered x 10...15 and y 0...5 on the surface. A full red at (18, 18) shows
    // that the clip and the alpha of 0.5 are gone along with the translation.
    EXPECT_TRUE(pixelAt(c, 18, 18).near(kRed, 2));
}

TEST(CGContext, PathIsKeptInDeviceSpaceAndReportedInUserSpace) {
    auto c = canvas(50, 50);
    CGContextTranslateCTM(c, 10, 10);
    CGContextAddRect(c, CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(CGContextGetPathBoundingBox(c), CGRectMake(0, 0, 10, 10));
    // The rectangle stays at x 10...20 on the surface while the user origin moves to x = 15, so it
    // now starts at -5.
    CGContextTranslateCTM(c, 5, 0);
    // Points placed before the move stay where they were on the surface.
    EXPECT_EQ(CGContextGetPathBoundingBox(c), CGRectMake(-5, 0, 10, 10));
    CGContextMoveToPoint(c, 1, 2);
    EXPECT_EQ(CGContextGetPathCurrentPoint(c), CGPointMake(1, 2));
    // The user point (0, 5) is (15, 15) on the surface, inside the rectangle; (8, 5) is (23, 15),
    // outside it.
    EXPECT_TRUE(CGContextPathContainsPoint(c, CGPointMake(0, 5), kCGPathFill));
    EXPECT_FALSE(CGContextPathContainsPoint(c, CGPointMake(8, 5), kCGPathFill));
    CGPath copy = CGContextCopyPath(c);
    // A rectangle adds five elements, a move, three lines and a close; the later move is the
    // sixth.
    EXPECT_EQ(copy.elements().size(), 6u);
    CGContextFillPath(c);
    EXPECT_TRUE(CGContextIsPathEmpty(c));
    EXPECT_TRUE(pixelAt(c, 15, 15).near(kBlack, 2));
    // Had the path moved with the CTM it would cover x 15...25, and this pixel would be black.
    EXPECT_TRUE(pixelAt(c, 22, 15).near(kClear, 2));
}

TEST(CGContext, ArcsFollowThePlatformsFlag) {
    // In a y-down context, clockwise 0 from 0 to pi/2 sweeps the quarter towards +y (the lower right).
    auto c = canvas(40, 40);
    // Starting at the centre makes the arc join on with a straight line, so closing the path gives
    // a pie slice and not a segment.
    CGContextMoveToPoint(c, 20, 20);
    CGContextAddArc(c, 20, 20, 15, 0, M_PI / 2, 0);
    CGContextClosePath(c);
    CGContextFillPath(c);
    EXPECT_TRUE(pixelAt(c, 27, 27).near(kBlack, 2));
    EXPECT_TRUE(pixelAt(c, 27, 13).near(kClear, 2));
    auto d = canvas(40, 40);
    CGContextMoveToPoint(d, 20, 20);
    CGContextAddArc(d, 20, 20, 15, 0, M_PI / 2, 1);  // the long way round
    CGContextClosePath(d);
    CGContextFillPath(d);
    EXPECT_TRUE(pixelAt(d, 27, 27).near(kClear, 2));
    EXPECT_TRUE(pixelAt(d, 27, 13).near(kBlack, 2));
}

TEST(CGContext, BadInputDrawsNothingAndTheContextLivesOn) {
    auto c = canvas(10, 10);
    CGContextSaveGState(c);
    // A zero scale cannot be inverted. The CTM must still report it, and restoring must bring back
    // a usable one.
    CGContextScaleCTM(c, 0, 0);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(CGContextGetCTM(c).a, 0);
    CGContextRestoreGState(c);
    // Cairo rejects a dash that is all zeros or has a negative length, and an error, once set on a
    // Cairo context, stops all later drawing on it. The green fill at the end therefore also
    // proves that none of the values from here on got that far.
    CGFloat zeros[] = {0, 0};
    CGContextSetLineDash(c, 0, zeros, 2);
    CGFloat negative[] = {-1, 2};
    CGContextSetLineDash(c, 0, negative, 2);
    CGContextSetLineWidth(c, -3);
    CGContextSetMiterLimit(c, -1);
    CGContextStrokeRect(c, CGRectMake(1, 1, 5, 5));
    CGContextFillRect(c, CGRectMake(NAN, 0, 5, 5));
    CGContextMoveToPoint(c, INFINITY, 0);
    CGContextAddLineToPoint(c, 5, 5);
    CGContextFillPath(c);
    CGContextDrawRadialGradient(c, nullptr, CGPointZero, -1, CGPointZero, -2, 0);
    CGContextDrawImage(c, CGRectMake(0, 0, 5, 5), nullptr);
    EXPECT_TRUE(pixelAt(c, 5, 5).near(kClear, 2));
    // A null context must be accepted by the calls: drawing does nothing and the CTM reads as the
    // identity.
    CGContextRef none = NULL;
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(none);
    CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(CGContextGetCTM(none), CGAffineTransformIdentity);
    // Still drawing.
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(pixelAt(c, 5, 5).near(kGreen, 2));
}

TEST(CGContext, TransparencyLayerCompositesOnce) {
    auto c = canvas(30, 10);
    // Set before the layer begins, so it applies to the finished group. Inside the layer both
    // fills are opaque and their overlap at x 10...20 is simply red.
    CGContextSetAlpha(c, 0.5);
    CGContextBeginTransparencyLayer(c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 20, 10));
    CGContextFillRect(c, CGRectMake(10, 0, 20, 10));
    CGContextEndTransparencyLayer(c);
    // The overlap is no darker than the rest.
    EXPECT_TRUE(pixelAt(c, 15, 5).near({128, 128, 0, 0}, 2));
    EXPECT_TRUE(pixelAt(c, 5, 5).near({128, 128, 0, 0}, 2));
    // Without the layer the overlap doubles up.
    CGContextClearRect(c, CGRectMake(0, 0, 30, 10));
    CGContextFillRect(c, CGRectMake(0, 0, 20, 10));
    CGContextFillRect(c, CGRectMake(10, 0, 20, 10));
    // Two fills at 0.5 add up to 0.5 + 0.5 x 0.5 = 0.75, about 191, against 128 inside the layer.
    EXPECT_GT(pixelAt(c, 15, 5).a, 180);
}

TEST(CGContext, DrawWithStateAppliesAlphaToForeignDrawing) {
    auto c = canvas(10, 10);
    CGContextSetAlpha(c, 0.5);
    // The callback paints opaque blue straight through Cairo and knows nothing of the context's
    // alpha, so the halving must come from the wrapper around it.
    c->drawWithState([](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 0, 0, 5, 10);
        cairo_fill(cr);
    });
    EXPECT_TRUE(pixelAt(c, 2, 5).near({128, 0, 0, 128}, 2));
    EXPECT_TRUE(pixelAt(c, 7, 5).near(kClear, 2));
}

}  // namespace
