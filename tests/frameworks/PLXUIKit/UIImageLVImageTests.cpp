/*
 * Exercises the LVImage helpers by making small pictures with known pixels, running one helper on
 * them and reading single pixels, sizes, scales or decoded barcode text back. Helpers that deliver
 * later are given a completion from a Results object, and the test turns the main run loop with
 * wait() before it looks at the image. Expected values are worked out from screen size and scale,
 * which are shared state: the fixture puts them back after each test. Pixel literals are written
 * alpha, red, green, blue with colours multiplied by alpha, and are compared with a tolerance
 * where JPEG or blending may shift them. Several tests also save their result as a PNG to be
 * looked at.
 */
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "PLXUIKit/UIImage+LVImage.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "platform/ImageIO/GIFTestWriter.h"
#include "support/RunLoopTest.h"
#include "UIImageLVImageTestSupport.h"

using namespace LVImageTest;
using namespace NimbravaTest;

namespace {

// The screen is one shared object, and several tests change its scale or portrait size. Tests that
// expect scale 2 or a 375-point width without setting them rely on the previous test having put
// those values back.
class UIImageLVImageTests : public NimbravaTest::RunLoopTest {
protected:
    void TearDown() override {
        // Runs even when an ASSERT left the test early, so a failed case cannot pass its screen on
        // to the next test.
        UIScreen::mainScreen()->setPortraitSize({375, 667});
        UIScreen::mainScreen()->setScale(2);
        RunLoopTest::TearDown();
    }
};

// Reads a barcode straight from the image's cairo surface. The view only borrows the pixel memory,
// so the image must stay alive until ReadBarcode returns, which the caller's reference ensures.
ZXing::Result decode(const UIImage::Ptr& image, ZXing::BarcodeFormat format) {
    cairo_surface_t* s = image->CGImage()->colorSurface();
    // Cairo may still hold pending drawing; the flush is needed before the pixel memory is read
    // directly.
    cairo_surface_flush(s);
    // The stride is passed as well as the width because cairo may pad its rows. BGRX makes the
    // reader skip the fourth byte, so transparency plays no part in decoding.
    ZXing::ImageView view(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                          cairo_image_surface_get_height(s), ZXing::ImageFormat::BGRX, cairo_image_surface_get_stride(s));
    // Limiting the hints to one format makes a symbol of another kind count as a failure.
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(format));
}

// An opaque image from 32-bit pixels given as (b, g, r, x) bytes in memory order.
UIImage::Ptr fromBytes(std::vector<uint8_t> bytes, size_t width, size_t height, CGBitmapInfo info) {
    // Rows are packed with no padding, so the vector must hold width * 4 * height bytes: 8 for a 2
    // x 1 image, 12 for a 3 x 1 image. The info argument decides which of the four bytes is alpha
    // or skipped.
    auto image = CGImageCreate(width, height, 8, 32, width * 4, CGColorSpaceCreateDeviceRGB(), info,
                               CGDataProviderCreateWithData(bytes.data(), bytes.size()), nullptr, true,
                               kCGRenderingIntentDefault);
    return UIImage::imageWithCGImage(image, 1);
}

// Returns the raw bytes in memory order with no conversion, so callers can check the exact result
// of integer arithmetic instead of a tolerance.
std::vector<uint8_t> bytesOf(const UIImage::Ptr& image) {
    NSData data = CGDataProviderCopyData(CGImageGetDataProvider(image->CGImage()));
    return {data.bytes(), data.bytes() + data.length()};
}

}  // namespace

// Colour images go through JPEG: opaque whatever the colour's alpha, and black outside the filled rect.
TEST_F(UIImageLVImageTests, ColourImagesAreOpaqueAndFillOnlyTheRect) {
    // Each completion keeps a pointer to its Results, so these objects must outlive the
    // operations. One object per call also keeps the counts and images apart.
    Results one, rect, empty;
    LVImage::lv_asyncGetImageWithColor(UIColor::colorWithRed(1, 0, 0, 0.5), one.completion());
    LVImage::lv_asyncGetImageWithColor(UIColor::blueColor(), CGRectMake(10, 10, 20, 20), rect.completion());
    LVImage::lv_asyncGetImageWithColor(UIColor::blueColor(), CGRectZero, empty.completion());
    // Completions arrive through the main run loop, which has not been turned since the calls, so
    // a count above zero here would mean that a helper called back directly.
    EXPECT_EQ(one.calls + rect.calls + empty.calls, 0) << "the operations return before the work is done";
    ASSERT_TRUE(one.wait() && rect.wait() && empty.wait());

    ASSERT_TRUE(one.image);
    EXPECT_EQ(one.image->size(), CGSizeMake(1, 1));
    EXPECT_EQ(one.image->scale(), 1);
    // Half-transparent red over black: 0.5 * 255 gives red 128 with alpha 255. The tolerance of 4
    // allows for JPEG loss.
    EXPECT_TRUE(pixelAt(one.image, 0, 0).near({255, 128, 0, 0}, 4)) << pixelAt(one.image, 0, 0);

    ASSERT_TRUE(rect.image);
    // The image takes only the rect's size, while the fill keeps the rect's origin. Blue therefore
    // covers pixels 10 to 19 both ways: (15, 15) is inside it, (5, 5) and (15, 5) are not.
    EXPECT_EQ(rect.image->size(), CGSizeMake(20, 20));
    EXPECT_TRUE(pixelAt(rect.image, 15, 15).near(kBlue, 6)) << pixelAt(rect.image, 15, 15);
    EXPECT_TRUE(pixelAt(rect.image, 5, 5).near(kBlack, 6)) << pixelAt(rect.image, 5, 5);
    EXPECT_TRUE(pixelAt(rect.image, 15, 5).near(kBlack, 6)) << pixelAt(rect.image, 15, 5);
    savePNG(rect.image, "LVImage_colourRect.png");

    EXPECT_EQ(empty.calls, 1);
    EXPECT_FALSE(empty.image) << "a rect of no size makes no image";
}

TEST_F(UIImageLVImageTests, CompletionsRunOnTheMainThreadAndNilCompletionsAreAllowed) {
    auto image = solid({8, 8}, CGColor::rgb(1, 0, 0));
    // Nothing is asserted on these eight calls: they pass by not crashing. The wait further down
    // turns the run loop, which gives their work a chance to come back to the main thread. The two
    // GIF calls take the failing path, where there is no image to deliver either.
    LVImage::lv_asyncGetImageWithColor(UIColor::redColor(), nullptr);
    LVImage::lv_asyncDrawImageToSize({4, 4}, image, nullptr);
    LVImage::lv_asyncBlurImageWithBlur(0.5, image, nullptr);
    LVImage::lv_asyncCornerImageWithRadius(2, image, nullptr);
    LVImage::lv_asyncCreateQRCodeImageWithString("x", nullptr);
    LVImage::lv_asyncCreate128BarcodeImageWithString("x", nullptr);
    LVImage::lv_asyncLoadGIFImageWithData(NSData::dataWithString("no image"), nullptr);
    LVImage::lv_asyncLoadGIFImageForName("missing", nullptr);

    bool onMain = false;
    Results results;
    LVImage::lv_asyncDrawImageToSize({4, 4}, image, [&](UIImage::Ptr result) {
        // Set before the count goes up, so the flag is already valid when wait() sees the call.
        onMain = NSThread::isMainThread();
        results.completion()(result);
    });
    ASSERT_TRUE(results.wait());
    EXPECT_TRUE(onMain);
}

TEST_F(UIImageLVImageTests, MergeDrawsTheSecondImageAtOneFifthAlpha) {
    auto red = solid({10, 10}, CGColor::rgb(1, 0, 0));
    auto blue = solid({10, 10}, CGColor::rgb(0, 0, 1));
    // The two rects lie side by side and do not overlap, so each half of the result shows one
    // image alone over a clear background.
    auto merged = LVImage::mergeWithImage1(red, blue, CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 10, 10), {20, 10});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->scale(), 1);
    EXPECT_EQ(merged->size(), CGSizeMake(20, 10));
    EXPECT_TRUE(pixelAt(merged, 5, 5).near(kRed)) << pixelAt(merged, 5, 5);
    // Blue at one fifth alpha over nothing: 0.2 * 255 = 51 for alpha, and also 51 for blue because
    // the colour is multiplied by alpha.
    EXPECT_TRUE(pixelAt(merged, 15, 5).near({51, 0, 0, 51})) << pixelAt(merged, 15, 5);
    savePNG(merged, "LVImage_merge.png");
}

TEST_F(UIImageLVImageTests, MaskPaintsWhereTheMaskIsDark) {
    auto image = solid({4, 4}, CGColor::rgb(1, 0, 0));
    // White is laid over the whole mask first and black then covers columns 0 and 1. Column 0 must
    // therefore keep the image's red and column 3 must come out clear.
    auto mask = drawn({4, 4}, 1, [](CGContextRef c) {
        CGContextSetFillColorWithColor(c, CGColor::white(1));
        CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
        CGContextSetFillColorWithColor(c, CGColor::white(0));
        CGContextFillRect(c, CGRectMake(0, 0, 2, 4));
    });
    auto masked = LVImage::maskImage(image, mask);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->scale(), 1);
    EXPECT_TRUE(pixelAt(masked, 0, 1).near(kRed)) << pixelAt(masked, 0, 1);
    EXPECT_TRUE(pixelAt(masked, 3, 1).near(kClear)) << pixelAt(masked, 3, 1);
    // Either picture missing gives nil, whichever of the two it is.
    EXPECT_FALSE(LVImage::maskImage(image, nullptr));
    EXPECT_FALSE(LVImage::maskImage(nullptr, mask));
}

TEST_F(UIImageLVImageTests, LogoWaterMarkSitsAtOneFifthSizeInTheLowerRight) {
    auto bg = solid({200, 100}, CGColor::white(1));
    auto logo = solid({50, 50}, CGColor::rgb(1, 0, 0));
    // The 50-point logo shrinks to 10 points and ends 5 points from the right and bottom edges:
    // 200 - 5 - 10 = 185 across and 100 - 5 - 10 = 85 down.
    auto marked = LVImage::waterImageWithBg(bg, logo);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->size(), CGSizeMake(200, 100));
    EXPECT_EQ(marked->scale(), 2) << "screen scale";
    // The logo covers (185, 85)...(195, 95) points.
    EXPECT_TRUE(pixelAt(marked, 2 * 185 + 1, 2 * 85 + 1).near(kRed));
    // Points are doubled to get pixels at scale 2. Pixel 389 is the last column of the logo and
    // 369 the last one before it, so the samples pin the edges to within a pixel or two.
    EXPECT_TRUE(pixelAt(marked, 2 * 195 - 1, 2 * 95 - 1).near(kRed));
    EXPECT_TRUE(pixelAt(marked, 2 * 185 - 1, 2 * 90).near(kWhite));
    EXPECT_TRUE(pixelAt(marked, 2 * 190, 2 * 95 + 1).near(kWhite));
    savePNG(marked, "LVImage_logoWaterMark.png");
    EXPECT_FALSE(LVImage::waterImageWithBg(nullptr, logo));
}

// Every water-mark form: the mark image at its alpha, the text drawn over it.
TEST_F(UIImageLVImageTests, WaterMarksDrawTheMarkAtItsAlphaAndTheTextOverIt) {
    auto base = solid({60, 40}, CGColor::white(1));
    auto mark = solid({20, 20}, CGColor::rgb(1, 0, 0));
    NSAttributes attributes{{NSFontAttributeName, UIFont::boldSystemFontOfSize(30)},
                            {NSForegroundColorAttributeName, UIColor::blueColor()}};
    NSAttributedString text("\u2588\u2588", attributes);  // full blocks: ink over the whole line
    // The six images are rendered while this array is built, before the loop runs. They share one
    // geometry, mark at the top left and text from x = 30, so the same sample points serve each
    // form and only hasMark changes the expectation.
    struct Case {
        const char* name;
        UIImage::Ptr image;
        bool hasMark;
    } cases[] = {
        {"options", LVImage::imageWaterMarkOptionsWithString(base, "\u2588\u2588", CGRectMake(30, 0, 30, 40), attributes,
                                                             mark, CGRectMake(0, 0, 20, 20), 0.5),
         true},
        {"rect", LVImage::imageWaterMarkWithString(base, "\u2588\u2588", CGRectMake(30, 0, 30, 40), attributes), false},
        {"point", LVImage::imageWaterMarkWithString(base, "\u2588\u2588", CGPointMake(30, 0), attributes, mark,
                                                    CGPointMake(0, 0), 0.5),
         true},
        {"point short", LVImage::imageWaterMarkWithString(base, "\u2588\u2588", CGPointMake(30, 0), attributes), false},
        {"attributed", LVImage::imageWaterMarkWithAttributedString(base, text, CGPointMake(30, 0), mark, CGPointMake(0, 0), 0.5),
         true},
        {"attributed short", LVImage::imageWaterMarkWithAttributedString(base, text, CGPointMake(30, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.image);
        EXPECT_EQ(c.image->size(), CGSizeMake(60, 40));
        EXPECT_EQ(c.image->scale(), 2);
        // Pixel (20, 20) is the middle of the 20-point mark. Red at half alpha over white keeps
        // red at 255 and leaves green and blue at about 128; without a mark the white base shows.
        Pixel markPixel = pixelAt(c.image, 10 * 2, 10 * 2);
        EXPECT_TRUE(markPixel.near(c.hasMark ? Pixel{255, 255, 128, 128} : kWhite)) << markPixel;
        EXPECT_TRUE(pixelAt(c.image, 25 * 2, 35 * 2).near(kWhite)) << "outside mark and text";
        int bluePixels = 0;
        // Scans the right half of the picture, 60 x 80 pixels, because the exact place of the ink
        // depends on the font's metrics. The limit of 200 out of 4800 pixels asks only for clearly
        // visible text in the right colour.
        for (int y = 0; y < 80; ++y)
            for (int x = 60; x < 120; ++x) bluePixels += pixelAt(c.image, x, y).near(kBlue, 10);
        EXPECT_GT(bluePixels, 200) << "the text is drawn in its colour";
    }
    savePNG(cases[0].image, "LVImage_waterMarks.png");
    EXPECT_FALSE(LVImage::imageWaterMarkWithString(nullptr, "x", CGPointZero, attributes));
}

TEST_F(UIImageLVImageTests, ViewImageRendersTheLayerFromAnyThread) {
    // The frame's origin is (50, 50) on purpose: the rendered image must start at the view's own
    // corner and not be shifted by its place in a parent. The child covers the right half, pixels
    // 20 to 39 at scale 2.
    auto view = NSAlloc<UIView>();
    view->initWithFrame(CGRectMake(50, 50, 20, 10));
    view->setBackgroundColor(UIColor::redColor());
    auto child = NSAlloc<UIView>();
    child->initWithFrame(CGRectMake(10, 0, 10, 10));
    child->setBackgroundColor(UIColor::blueColor());
    view->addSubview(child);

    auto image = LVImage::lv_getImageForView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(20, 10));
    EXPECT_EQ(image->scale(), 2);
    EXPECT_TRUE(pixelAt(image, 5, 10).near(kRed));
    EXPECT_TRUE(pixelAt(image, 30, 10).near(kBlue));
    savePNG(image, "LVImage_viewImage.png");

    UIImage::Ptr fromPool;
    bool done = false;
    // The blocks refer to this test's locals, so the test has to wait for them before it returns.
    // The image is rendered on the pool thread but handed over on the main queue, where done is
    // also read, so the flag needs no lock. The inner block copies rendered because the outer
    // block's variable ends first.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        auto rendered = LVImage::lv_getImageForView(view);
        dispatch_async(dispatch_get_main_queue(), [&, rendered] {
            fromPool = rendered;
            done = true;
        });
    });
    ASSERT_TRUE(loop->runUntil([&] { return done; }, 30));
    ASSERT_TRUE(fromPool);
    EXPECT_TRUE(pixelAt(fromPool, 30, 10).near(kBlue));
    EXPECT_FALSE(LVImage::lv_getImageForView(nullptr));
}

TEST_F(UIImageLVImageTests, RedrawStretchesToTheSizeAtScaleOne) {
    // The source is 20 x 20 pixels, red on the left and blue on the right. Neither its scale nor
    // its square shape may carry over to the result.
    auto image = drawn({10, 10}, 2, [](CGContextRef c) {
        CGContextSetFillColorWithColor(c, CGColor::rgb(1, 0, 0));
        CGContextFillRect(c, CGRectMake(0, 0, 5, 10));
        CGContextSetFillColorWithColor(c, CGColor::rgb(0, 0, 1));
        CGContextFillRect(c, CGRectMake(5, 0, 5, 10));
    });
    Results results;
    LVImage::lv_asyncDrawImageToSize({150, 30}, image, results.completion());
    ASSERT_TRUE(results.wait());
    ASSERT_TRUE(results.image);
    EXPECT_EQ(results.image->size(), CGSizeMake(150, 30));
    EXPECT_EQ(results.image->scale(), 1);
    // The colours meet at column 75 of 150. Columns 70 and 80 stay clear of the blended pixels
    // that stretching leaves around that edge.
    EXPECT_TRUE(pixelAt(results.image, 70, 15).near(kRed));
    EXPECT_TRUE(pixelAt(results.image, 80, 15).near(kBlue));
    EXPECT_TRUE(pixelAt(results.image, 149, 29).near(kBlue));
    savePNG(results.image, "LVImage_redraw.png");
}

// A white 8 x 8 block (which JPEG keeps exactly) on black: three box passes of the size spread it by
// three radii on each side, no further; blur 0 leaves it as it was, out-of-range levels mean 0.5.
TEST_F(UIImageLVImageTests, BlurSpreadsABrightBlockByThreeBoxRadii) {
    auto image = drawn({96, 96}, 2, [](CGContextRef c) {  // 192 x 192 pixels
        CGContextSetFillColorWithColor(c, CGColor::white(0));
        CGContextFillRect(c, CGRectMake(0, 0, 96, 96));
        // At scale 2 the rect starts at pixel 88, which is 11 * 8, so the white fills exactly one
        // 8 x 8 JPEG block and shares it with no black pixel.
        CGContextSetFillColorWithColor(c, CGColor::white(1));
        CGContextFillRect(c, CGRectMake(44, 44, 4, 4));  // pixels 88...95
    });
    // Worked radii: 0.1 gives 4, made odd 5, radius 2; 0.5 gives 20, then 21, radius 10; 1 gives
    // 40, then 41, radius 20; 0 gives 1, radius 0. The levels 2, -1 and NAN lie outside the range
    // and get the radius of 0.5.
    struct Case {
        CGFloat blur;
        int radius;  // of the box: (blur x 40 made odd - 1) / 2
    } cases[] = {{0, 0}, {0.1, 2}, {0.5, 10}, {2, 10}, {-1, 10}, {1, 20}, {NAN, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "blur " << c.blur);
        Results results;
        LVImage::lv_asyncBlurImageWithBlur(c.blur, image, results.completion());
        ASSERT_TRUE(results.wait());
        ASSERT_TRUE(results.image);
        EXPECT_EQ(results.image->scale(), 1);
        EXPECT_EQ(pixelWidth(results.image), 192u);
        // The result has been through JPEG, which has no alpha channel.
        EXPECT_FALSE(results.image->CGImage()->hasAlpha());
        // Each pass widens by one radius; the rounded tail of the third pass may end a little short.
        const int reach = 3 * c.radius, sure = 2 * c.radius;
        const int y = 91;
        // With radius 10, pixel 95 + 20 = 115 must have some light and pixel 95 + 31 = 126 must
        // have none. With radius 0 the same two checks demand the sharp edge between pixels 95 and
        // 96.
        EXPECT_GT(pixelAt(results.image, 95 + sure, y).r, 0) << "reaches past two radii: " << sure;
        EXPECT_EQ(pixelAt(results.image, 95 + reach + 1, y).r, 0) << "but not past three: " << reach;
        // The same test upwards from the block's first row, 88, so a blur that ran along rows only
        // would fail here.
        EXPECT_GT(pixelAt(results.image, 91, 88 - sure).g, 0) << "columns too";
        EXPECT_EQ(pixelAt(results.image, 91, 88 - reach - 1).g, 0);
        // Radius 0 must leave the middle white. A wider box mixes black into it, so the middle has
        // to drop below 250.
        if (c.radius == 0) EXPECT_TRUE(pixelAt(results.image, 91, 91).near(kWhite, 2));
        else EXPECT_LT(pixelAt(results.image, 91, 91).r, 250);
        if (c.blur == CGFloat(0.5)) savePNG(results.image, "LVImage_blur.png");
    }
}

TEST_F(UIImageLVImageTests, BlurKeepsUniformEdgesAndAnswersNilForNoImage) {
    Results uniform, none;
    // Blur 1 means a box of 41 pixels, wider than this 30 x 20 image, so the box hangs over the
    // edges at each pixel. Averaging in black there would darken the picture.
    LVImage::lv_asyncBlurImageWithBlur(1, solid({30, 20}, CGColor::rgb(0, 0, 1)), uniform.completion());
    // A missing image still calls the completion, with nil; otherwise the wait below would run
    // into its time limit.
    LVImage::lv_asyncBlurImageWithBlur(1, nullptr, none.completion());
    ASSERT_TRUE(uniform.wait() && none.wait());
    ASSERT_TRUE(uniform.image);
    EXPECT_TRUE(pixelAt(uniform.image, 0, 0).near(kBlue, 6)) << "edges extend: no dark fringe";
    EXPECT_TRUE(pixelAt(uniform.image, 29, 19).near(kBlue, 6));
    EXPECT_FALSE(none.image);
}

TEST_F(UIImageLVImageTests, RoundedCornersClipAndStrokeTheBorder) {
    auto red = solid({40, 40}, CGColor::rgb(1, 0, 0));
    // The single-corner rows tell whether the right corner is picked; bottom left in particular
    // would fail if the path were upside down. The two border rows differ only in the colour,
    // which shows that the inset is applied even when nothing is stroked.
    struct Case {
        const char* name;
        UIRectCorner corners;
        CGFloat border;
        bool hasColor;
        bool topLeftClear, topRightClear, bottomLeftClear;
        Pixel topMiddle;
    } cases[] = {
        {"all corners", UIRectCornerAllCorners, 0, false, true, true, true, kRed},
        {"top left only", UIRectCornerTopLeft, 0, false, true, false, false, kRed},
        {"bottom left only", UIRectCornerBottomLeft, 0, false, false, false, true, kRed},
        {"border", UIRectCornerAllCorners, 4, true, true, true, true, kClear},
        {"border without colour", UIRectCornerAllCorners, 4, false, true, true, true, kClear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Results results;
        LVImage::lv_asyncCornerImageWithRadius(10, red, c.corners, c.border, c.hasColor ? UIColor::blueColor() : nullptr,
                                               kCGLineJoinMiter, results.completion());
        ASSERT_TRUE(results.wait());
        ASSERT_TRUE(results.image);
        EXPECT_EQ(results.image->size(), CGSizeMake(40, 40));
        // Comparing two booleans checks both directions: a rounded corner must be fully clear, and
        // a corner left square must have some alpha.
        EXPECT_EQ(pixelAt(results.image, 0, 0).a == 0, c.topLeftClear);
        EXPECT_EQ(pixelAt(results.image, 39, 0).a == 0, c.topRightClear);
        EXPECT_EQ(pixelAt(results.image, 0, 39).a == 0, c.bottomLeftClear);
        // Row 1 lies outside the inset once there is a border of 4, so it is clear there and red
        // without a border.
        EXPECT_TRUE(pixelAt(results.image, 20, 1).near(c.topMiddle)) << pixelAt(results.image, 20, 1);
        EXPECT_TRUE(pixelAt(results.image, 20, 20).near(kRed)) << "upright, inside";
        // The stroke lies 4.5 pt in, 4 pt wide: over the image's own inset edge.
        Pixel border = pixelAt(results.image, 20, 4);
        EXPECT_TRUE(border.near(c.hasColor ? kBlue : kRed)) << border;
        if (c.hasColor) savePNG(results.image, "LVImage_corners.png");
    }
}

TEST_F(UIImageLVImageTests, RoundedCornerShortFormsAndOversizedBorders) {
    // At scale 2 this is 80 x 40 pixels, so x = 40 is the middle of the top edge, far from the
    // rounded corners.
    auto image = solid({40, 20}, CGColor::rgb(1, 0, 0), 2);
    Results plain, bordered, oversized;
    LVImage::lv_asyncCornerImageWithRadius(5, image, plain.completion());
    LVImage::lv_asyncCornerImageWithRadius(5, image, 2, UIColor::blueColor(), bordered.completion());
    LVImage::lv_asyncCornerImageWithRadius(5, image, 10, UIColor::blueColor(), oversized.completion());
    ASSERT_TRUE(plain.wait() && bordered.wait() && oversized.wait());
    ASSERT_TRUE(plain.image && bordered.image && oversized.image);
    EXPECT_EQ(plain.image->scale(), 2) << "the image's own scale";
    EXPECT_EQ(pixelAt(plain.image, 0, 0).a, 0);
    EXPECT_TRUE(pixelAt(plain.image, 40, 1).near(kRed));
    // With a border of 2 points, pixel row 1 lies between 0.5 and 1 point, outside the inset,
    // while row 4 starts at 2 points and falls on the blue stroke.
    EXPECT_EQ(pixelAt(bordered.image, 40, 1).a, 0) << "outside the border's inset";
    EXPECT_TRUE(pixelAt(bordered.image, 40, 4).near(kBlue)) << pixelAt(bordered.image, 40, 4);
    // A border of 10 taken from both sides of the 20-point height leaves 0. The scan folds the
    // pixels into one flag so that a failure is reported once and not per pixel.
    bool allClear = true;
    for (size_t y = 0; y < pixelHeight(oversized.image); ++y)
        for (size_t x = 0; x < pixelWidth(oversized.image); ++x) allClear &= pixelAt(oversized.image, int(x), int(y)).a == 0;
    EXPECT_TRUE(allClear) << "a border of half the shorter side leaves nothing";
}

// Bytes in memory order: c0, c1, c2, then the fourth byte, which is never touched.
TEST_F(UIImageLVImageTests, GrayscaleRecoloursTheFirstThreeBytes) {
    // In host order on a little-endian machine the skipped first component is the last byte in
    // memory, which gives the b, g, r, x order used by the data below.
    const CGBitmapInfo opaque = kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host;
    auto image = fromBytes({10, 100, 200, 255, 0, 255, 50, 255}, 2, 1, opaque);
    // Type 1 weighs the bytes by 77, 28 and 151, which add up to 256, and shifts by 8: (770 + 2800
    // + 30200) >> 8 = 131. Type 2 keeps the first byte and takes 0.7 of the second and 0.4 of the
    // third, cut down to whole numbers: 255 becomes 178. Type 3 is 255 minus the byte. Types 4 and
    // 0 change nothing.
    struct Case {
        int type;
        std::vector<uint8_t> expected;
    } cases[] = {
        {1, {uint8_t((77 * 10 + 28 * 100 + 151 * 200) >> 8), uint8_t((77 * 10 + 28 * 100 + 151 * 200) >> 8),
             uint8_t((77 * 10 + 28 * 100 + 151 * 200) >> 8), 255, uint8_t((28 * 255 + 151 * 50) >> 8),
             uint8_t((28 * 255 + 151 * 50) >> 8), uint8_t((28 * 255 + 151 * 50) >> 8), 255}},
        {2, {10, 70, 80, 255, 0, 178, 20, 255}},
        {3, {245, 155, 55, 255, 255, 0, 205, 255}},
        {4, {10, 100, 200, 255, 0, 255, 50, 255}},
        {0, {10, 100, 200, 255, 0, 255, 50, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        auto result = LVImage::grayscale(image, c.type);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->scale(), 1);
        auto bytes = bytesOf(result);
        bytes[3] = bytes[7] = 255;  // the skipped byte reads as it is held
        EXPECT_EQ(bytes, c.expected);
    }
    EXPECT_FALSE(LVImage::grayscale(nullptr, 1));
}

TEST_F(UIImageLVImageTests, NegativeTwiceGivesThePixelsBackAndStaysValidUnderAlpha) {
    const CGBitmapInfo premultiplied = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;
    // Three pixels: opaque, about half transparent and fully clear. No colour byte exceeds its
    // alpha, as premultiplied data requires.
    std::vector<uint8_t> original{10, 100, 200, 255, 0, 40, 80, 128, 0, 0, 0, 0};
    auto image = fromBytes(original, 3, 1, premultiplied);
    auto once = LVImage::grayscale(image, 3);
    auto twice = LVImage::grayscale(once, 3);
    ASSERT_TRUE(once && twice);
    // Inversion is alpha minus the byte, not 255 minus it. At alpha 128 the bytes 0, 40, 80 become
    // 128, 88, 48, whereas 255 - 0 would exceed the alpha. Clear pixels stay 0.
    auto inverted = bytesOf(once);
    EXPECT_EQ(inverted, (std::vector<uint8_t>{245, 155, 55, 255, 128, 88, 48, 128, 0, 0, 0, 0}))
        << "colours inverted under their alpha";
    // Holds exactly, without tolerance, because a - (a - v) is v again.
    EXPECT_EQ(bytesOf(twice), original);

    auto greyImage = drawn({4, 4}, 1, [](CGContextRef c) {
        CGContextSetFillColorWithColor(c, CGColor::rgb(1, 0, 0));
        CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    });
    auto grey = LVImage::grayscale(greyImage, 1);
    ASSERT_TRUE(grey);
    savePNG(grey, "LVImage_grayscale.png");
}

// GIF frames and durations: a delay of 0 and of 0.01 s last 0.1 s, 0.02 s stays, no delay is 0.1 s.
TEST_F(UIImageLVImageTests, GIFFramesCarryTheirDurations) {
    std::vector<GIFTest::Frame> frames;
    // Hundredths of a second. The -1 stands for a frame written without a control block, so such a
    // frame has no delay at all; the loop stores 0 for it and clears withControlBlock.
    const int delays[] = {0, 2, 1, -1, 50};
    for (int i = 0; i < 5; ++i) {
        GIFTest::Frame frame;
        frame.width = 4;
        frame.height = 4;
        // Sixteen indices fill the 4 x 4 frame. The colours repeat as 1, 2, 3, 1, 2, so frame 0
        // and frame 2 can be told apart below.
        frame.indices.assign(16, uint8_t(1 + i % 3));
        frame.delayCentiseconds = std::max(0, delays[i]);
        frame.withControlBlock = delays[i] >= 0;
        frames.push_back(frame);
    }
    NSData gif = GIFTest::write(4, 4, frames);

    auto source = CGImageSourceCreateWithData(gif);
    // In the order of delays: 0 becomes 0.1, 2 is 0.02, 1 becomes 0.1, the frame without a delay
    // gets 0.1, and 50 is 0.5. Their sum is the 0.82 expected of the animated image.
    const double expected[] = {0.1, 0.02, 0.1, 0.1, 0.5};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(LVImage::lv_frameDurationAtIndex(i, source), expected[i], 1e-6) << i;
    // Index 9 is past the five frames, and the answer is the default and not an error.
    EXPECT_DOUBLE_EQ(LVImage::lv_frameDurationAtIndex(9, source), 0.1) << "no properties";

    Results results;
    LVImage::lv_asyncLoadGIFImageWithData(gif, results.completion());
    ASSERT_TRUE(results.wait());
    ASSERT_TRUE(results.image);
    ASSERT_EQ(results.image->images().size(), 5u);
    EXPECT_NEAR(results.image->duration(), 0.82, 1e-6);
    EXPECT_EQ(results.image->images()[0]->scale(), 2) << "screen scale";
    // Four pixels at screen scale 2 make 2 points.
    EXPECT_EQ(results.image->images()[0]->size(), CGSizeMake(2, 2));
    EXPECT_TRUE(pixelAt(results.image->images()[0], 0, 0).near(kRed));
    EXPECT_TRUE(pixelAt(results.image->images()[2], 0, 0).near(kBlue));
}

TEST_F(UIImageLVImageTests, GIFDataOfOneFrameOrNoImage) {
    GIFTest::Frame frame;
    frame.width = frame.height = 2;
    frame.indices.assign(4, 2);
    Results still, junk, png;
    LVImage::lv_asyncLoadGIFImageWithData(GIFTest::write(2, 2, {frame}), still.completion());
    // The data begins with the GIF signature but holds no frame, so recognising the type is not
    // enough to produce an image.
    LVImage::lv_asyncLoadGIFImageWithData(NSData::dataWithString("GIF89a broken"), junk.completion());
    // The loader goes by what the data holds: a PNG passes through it as a still image.
    LVImage::lv_asyncLoadGIFImageWithData(*UIImagePNGRepresentation(solid({3, 3}, CGColor::rgb(0, 0, 1))),
                                          png.completion());
    ASSERT_TRUE(still.wait() && junk.wait() && png.wait());
    ASSERT_TRUE(still.image);
    EXPECT_TRUE(still.image->images().empty()) << "a still image";
    EXPECT_EQ(still.image->scale(), 1);
    EXPECT_FALSE(junk.image);
    ASSERT_TRUE(png.image);
    EXPECT_EQ(png.image->size(), CGSizeMake(3, 3));

    bool called = false;
    LVImage::lv_asyncLoadGIFImageWithData(std::nullopt, [&](UIImage::Ptr) { called = true; });
    // A completion that must not come cannot be waited for, so the loop is run until nothing is
    // left and the flag is checked afterwards.
    loop->runUntilIdle();
    EXPECT_FALSE(called) << "nil data: no completion";
}

TEST_F(UIImageLVImageTests, GIFResourcePrefersTheDoubleScaleFileOnceAndFallsBackToNamedImages) {
    ScopedResources resources;
    // The number of frames works as a label: 3, 2 or 4 frames tell which of the files was loaded.
    auto gifOf = [](int count) {
        std::vector<GIFTest::Frame> frames(static_cast<size_t>(count));
        for (auto& f : frames) {
            f.width = f.height = 2;
            f.indices.assign(4, 1);
            f.delayCentiseconds = 10;
        }
        return GIFTest::write(2, 2, frames);
    };
    resources.addFile("spin@2x.gif", gifOf(3));
    resources.addFile("spin.gif", gifOf(2));
    resources.addFile("only.gif", gifOf(4));
    resources.addPNG("still.png", solid({5, 5}, CGColor::rgb(1, 0, 0)));

    // At scale 2 spin takes the @2x file, at scale 1 the plain one. The name only has no @2x file
    // and falls back to the plain GIF even at scale 2; still has no GIF and is found as a named
    // image; missing still calls back, with nil.
    struct Case {
        const char* name;
        CGFloat scale;
        size_t frames;  // 0: a still image
        bool found;
    } cases[] = {
        {"spin", 2, 3, true}, {"spin", 1, 2, true}, {"only", 2, 4, true}, {"still", 2, 0, true}, {"missing", 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at scale " << c.scale);
        UIScreen::mainScreen()->setScale(c.scale);
        Results results;
        LVImage::lv_asyncLoadGIFImageForName(c.name, results.completion());
        ASSERT_TRUE(results.wait());
        // wait() stops at the first call. Running the loop until idle lets a second completion
        // arrive, so the count of 1 proves that there was none.
        loop->runUntilIdle();
        EXPECT_EQ(results.calls, 1);
        EXPECT_EQ(bool(results.image), c.found);
        if (results.image) {
            EXPECT_EQ(results.image->images().size(), c.frames);
        }
    }
}

TEST_F(UIImageLVImageTests, QRCodeDecodesBackAtErrorCorrectionH) {
    // A short address, text with multi-byte characters and a run long enough to need a larger
    // symbol, so the module count is not the same throughout.
    const std::string texts[] = {"https://example.com/device?id=QZ-123456", "设备 ID: 摄像机 Nimbrava", std::string(200, 'A')};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        Results results;
        LVImage::lv_asyncCreateQRCodeImageWithString(text, results.completion());
        ASSERT_TRUE(results.wait());
        ASSERT_TRUE(results.image);
        EXPECT_EQ(results.image->scale(), 1);
        const size_t side = pixelWidth(results.image);
        EXPECT_EQ(side, pixelHeight(results.image));
        // Each module is 20 pixels wide. The smallest symbol has 21 modules, 23 with the quiet
        // ones, which makes 460 pixels; each larger size adds 4 modules.
        ASSERT_EQ(side % 20, 0u);
        EXPECT_EQ((side / 20 - 2 - 21) % 4, 0u) << "21 + 4k modules and one quiet module on each side";
        // Pixel 10 is the middle of module 0, in the quiet zone, and pixel 30 the middle of module
        // 1, the outer corner of the finder pattern.
        EXPECT_TRUE(pixelAt(results.image, 10, 10).near(kWhite)) << "quiet zone";
        EXPECT_TRUE(pixelAt(results.image, 30, 30).near(kBlack)) << "finder pattern";
        auto decoded = decode(results.image, ZXing::BarcodeFormat::QRCode);
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.text(), text);
        EXPECT_EQ(decoded.ecLevel(), "H");
    }
    Results tooLong, empty;
    // The largest QR code holds 1273 bytes at level H, so 4000 cannot be encoded. The completion
    // still comes, with nil, and the same goes for the empty string.
    LVImage::lv_asyncCreateQRCodeImageWithString(std::string(4000, 'x'), tooLong.completion());
    LVImage::lv_asyncCreateQRCodeImageWithString("", empty.completion());
    ASSERT_TRUE(tooLong.wait() && empty.wait());
    EXPECT_FALSE(tooLong.image);
    EXPECT_FALSE(empty.image);
}

// The immediate form: any side (nearest-module scaling) and any two colours, read back as drawn.
TEST_F(UIImageLVImageTests, QRCodeAtOnceTakesSideAndColours) {
    const CGColor navy = CGColor::rgb(0, 0, 0.5), paper = CGColor::rgb(1, 1, 0.8);
    // These sides need not be a multiple of the module count, so modules may differ by a pixel in
    // width and the code must still decode. The side is rounded to whole pixels: 77.4 gives 77.
    for (CGFloat side : {250.0, 100.0, 77.4}) {
        SCOPED_TRACE(side);
        auto image = LVImage::lv_QRCodeImageWithString("https://example.com/qr?sn=NB-42", side, navy, paper);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), 1);
        EXPECT_EQ(pixelWidth(image), size_t(std::lround(side)));
        EXPECT_EQ(pixelHeight(image), size_t(std::lround(side)));
        // The blue part of the paper colour is 0.8 * 255 = 204.
        EXPECT_TRUE(pixelAt(image, 0, 0).near(Pixel{255, 255, 255, 204})) << "quiet zone in the background colour";
        auto decoded = decode(image, ZXing::BarcodeFormat::QRCode);
        ASSERT_TRUE(decoded.isValid());
        EXPECT_EQ(decoded.text(), "https://example.com/qr?sn=NB-42");
    }
    // A side of 0.4 rounds to 0 pixels, so there is nothing to draw and the result is nil.
    EXPECT_FALSE(LVImage::lv_QRCodeImageWithString("x", 0.4, navy, paper));
    EXPECT_FALSE(LVImage::lv_QRCodeImageWithString("", 100, navy, paper));
}

TEST_F(UIImageLVImageTests, QRCodeWithLogoCoversTheCentralSquare) {
    auto logo = solid({30, 30}, CGColor::rgb(1, 0, 0), 2);
    Results plain, withLogo;
    LVImage::lv_asyncCreateQRCodeImageWithString("logo test", plain.completion());
    LVImage::lv_asyncCreateQRCodeImageWithString("logo test", logo, withLogo.completion());
    ASSERT_TRUE(plain.wait() && withLogo.wait());
    ASSERT_TRUE(plain.image && withLogo.image);
    EXPECT_EQ(withLogo.image->size(), plain.image->size());
    EXPECT_EQ(withLogo.image->scale(), 1);
    // The logo fills a 150-pixel square whatever its own size, here 60 pixels. With a side of 540
    // the square runs from 195 to 345, under 8 percent of the area, which level H can make up for.
    const int side = int(pixelWidth(withLogo.image)), low = (side - 150) / 2, high = low + 150;
    EXPECT_TRUE(pixelAt(withLogo.image, low + 1, low + 1).near(kRed));
    EXPECT_TRUE(pixelAt(withLogo.image, high - 1, high - 1).near(kRed));
    EXPECT_TRUE(pixelAt(withLogo.image, 30, 30).near(kBlack));
    // Two pixels outside the square the picture must still match the code without a logo.
    EXPECT_TRUE(pixelAt(withLogo.image, low - 2, low - 2) .near(pixelAt(plain.image, low - 2, low - 2)));
    savePNG(withLogo.image, "LVImage_qrLogo.png");
    auto decoded = decode(withLogo.image, ZXing::BarcodeFormat::QRCode);
    EXPECT_TRUE(decoded.isValid() && decoded.text() == "logo test") << "error correction H reads through the logo";
}

TEST_F(UIImageLVImageTests, Code128BarcodeDecodesBackWithItsQuietSpace) {
    Results seven, zero, fromScreen, nonAscii, empty;
    // The same text at different quiet spaces keeps the bars identical, so differences in width
    // come from the quiet space alone.
    LVImage::lv_asyncCreate128BarcodeImageWithString("NIMBRAVA-128", 7, seven.completion());
    LVImage::lv_asyncCreate128BarcodeImageWithString("NIMBRAVA-128", 0, zero.completion());
    LVImage::lv_asyncCreate128BarcodeImageWithString("NIMBRAVA-128", fromScreen.completion());
    LVImage::lv_asyncCreate128BarcodeImageWithString("条码", 7, nonAscii.completion());
    LVImage::lv_asyncCreate128BarcodeImageWithString("", 7, empty.completion());
    ASSERT_TRUE(seven.wait() && zero.wait() && fromScreen.wait() && nonAscii.wait() && empty.wait());
    ASSERT_TRUE(seven.image && zero.image && fromScreen.image);
    EXPECT_EQ(pixelHeight(seven.image), 32u * 20);
    // 2 sides * 7 * 20 = 280 pixels more than the barcode without quiet space.
    EXPECT_EQ(pixelWidth(seven.image), pixelWidth(zero.image) + 2 * 7 * 20) << "7 quiet pixels a side, scaled";
    EXPECT_EQ(pixelWidth(fromScreen.image), pixelWidth(seven.image)) << "375-pt screen: quiet space 7";
    // The quiet space ends at pixel 139 and the first bar begins at 140. Without quiet space that
    // bar begins at pixel 0.
    EXPECT_TRUE(pixelAt(seven.image, 7 * 20 - 1, 10).near(kWhite));
    EXPECT_TRUE(pixelAt(seven.image, 7 * 20, 10).near(kBlack)) << "the start character begins with a bar";
    EXPECT_TRUE(pixelAt(zero.image, 0, 10).near(kBlack));
    savePNG(seven.image, "LVImage_code128.png");
    auto decoded = decode(seven.image, ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.text(), "NIMBRAVA-128");
    // Characters outside ASCII and an empty string both deliver nil, and the completion is still
    // called.
    EXPECT_FALSE(nonAscii.image);
    EXPECT_FALSE(empty.image);

    // The form without a quiet space argument depends on the screen width, so a wider screen must
    // add one quiet pixel a side: 2 * 8 * 20 = 320 in place of 280.
    UIScreen::mainScreen()->setPortraitSize({414, 896});
    Results wide;
    LVImage::lv_asyncCreate128BarcodeImageWithString("NIMBRAVA-128", wide.completion());
    ASSERT_TRUE(wide.wait());
    ASSERT_TRUE(wide.image);
    EXPECT_EQ(pixelWidth(wide.image), pixelWidth(zero.image) + 2 * 8 * 20) << "414-pt screen: quiet space 8";
}

TEST_F(UIImageLVImageTests, FitScreenHalvesAndRoundsUp) {
    // The numbers follow value / 2 * width / 375, brought to a whole number: 14 at 414 is 7.73 and
    // becomes 8, 14 at 320 is 5.97 and becomes 6, 3 at 375 is 1.5 and becomes 2. The height stays
    // at 700 so that only the width varies.
    struct Case {
        CGFloat width;
        double value, expected;
    } cases[] = {{375, 14, 7}, {414, 14, 8}, {320, 14, 6}, {375, 0, 0}, {375, 3, 2}};
    for (const auto& c : cases) {
        UIScreen::mainScreen()->setPortraitSize({c.width, 700});
        EXPECT_EQ(LVImage::lv_fitScreen(c.value), c.expected) << c.width << " " << c.value;
    }
}

TEST_F(UIImageLVImageTests, BundleImagesComeFromTheResourceBundleOrTheMainBundle) {
    ScopedResources resources;
    // Both folders hold a play.png, 6 points wide in the bundle and 4 in the main folder, so the
    // size of the result tells which one was read.
    resources.addPNG("Icons.bundle/play.png", solid({6, 6}, CGColor::rgb(1, 0, 0)));
    resources.addPNG("play.png", solid({4, 4}, CGColor::rgb(0, 0, 1)));
    auto inBundle = LVImage::lv_getImageWithBundleName("Icons", "play");
    ASSERT_TRUE(inBundle);
    EXPECT_EQ(inBundle->size(), CGSizeMake(6, 6));
    // A bundle that does not exist is not an error: the name is looked up in the main bundle.
    auto inMain = LVImage::lv_getImageWithBundleName("NoSuchBundle", "play");
    ASSERT_TRUE(inMain);
    EXPECT_EQ(inMain->size(), CGSizeMake(4, 4));
    // This name is in neither folder, so no lookup can succeed. An empty name also gives nil,
    // although the bundle itself exists.
    EXPECT_FALSE(LVImage::lv_getImageWithBundleName("Icons", "missing"));
    EXPECT_FALSE(LVImage::lv_getImageWithBundleName("Icons", ""));
}
