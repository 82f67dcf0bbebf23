/*
 * Checks how images are made, cropped, masked and drawn, how bitmap contexts work on memory in
 * several layouts, and how the box blur spreads bytes. Images are built from raw bytes by small
 * helpers, then read back directly or drawn into a context whose pixels are sampled. Two
 * conventions run through the tests: colour pixels are compared in premultiplied form even when
 * the source bytes had straight alpha, and an image's top row lands at the top of memory in a y-up
 * context but at the bottom in a y-down one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGBlur.h"
#include "CoreGraphics/CGImage.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

// A w x h RGBA (bytes R, G, B, A, straight alpha) image from a function of the pixel.
template <class F> CGImageRef rgbaImage(size_t w, size_t h, F colorAt) {
    std::vector<uint8_t> bytes(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // The colour is a number of the form 0xRRGGBBAA, taken apart from the high byte down
            // so that the bytes lie in memory as R, G, B, A on any host.
            uint32_t rgba = colorAt(x, y);
            uint8_t* p = &bytes[(y * w + x) * 4];
            p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8), p[3] = uint8_t(rgba);
        }
    // The local byte buffer is gone once this returns, while the tests go on reading the image, so
    // the pixels must have been taken over by then.
    return CGImageCreate(w, h, 8, 32, w * 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaLast | kCGBitmapByteOrder32Big,
                         CGDataProviderCreateWithData(bytes.data(), bytes.size()), nullptr, true, kCGRenderingIntentDefault);
}

// One byte a pixel with rows packed at w bytes, so levels must hold w x h entries.
CGImageRef grayImage(size_t w, size_t h, const std::vector<uint8_t>& levels) {
    return CGImageCreate(w, h, 8, 8, w, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone,
                         CGDataProviderCreateWithData(levels.data(), levels.size()), nullptr, true, kCGRenderingIntentDefault);
}

// Top row red, bottom row blue.
CGImageRef redOverBlue() { return rgbaImage(2, 2, [](size_t, size_t y) { return y == 0 ? 0xFF0000FFu : 0x0000FFFFu; }); }

TEST(CGImage, ReportsItsLayout) {
    auto image = redOverBlue();
    ASSERT_TRUE(image);
    EXPECT_EQ(CGImageGetWidth(image), 2u);
    EXPECT_EQ(CGImageGetHeight(image), 2u);
    EXPECT_EQ(CGImageGetBitsPerComponent(image), 8u);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
    EXPECT_GE(CGImageGetBytesPerRow(image), 8u);
    // The source was RGBA with straight alpha last. The image reports the layout it holds after
    // conversion, not the one it was made from.
    EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaPremultipliedFirst);
    EXPECT_EQ(CGImageGetBitmapInfo(image) & kCGBitmapByteOrderMask, kCGBitmapByteOrder32Host);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(image)), CGColorSpaceModelRGB);
    EXPECT_TRUE(pixelAt(image, 0, 0).near(kRed, 2));
    EXPECT_TRUE(pixelAt(image, 1, 1).near(kBlue, 2));

    auto gray = grayImage(2, 1, {0, 200});
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(gray)), CGColorSpaceModelMonochrome);
    EXPECT_EQ(CGImageGetBitsPerPixel(gray), 8u);
    EXPECT_EQ(CGImageGetAlphaInfo(gray), kCGImageAlphaNone);
    EXPECT_EQ(pixelAt(gray, 1, 0).r, 200);  // the grey level

    // Straight alpha comes in premultiplied.
    auto halfRed = rgbaImage(1, 1, [](size_t, size_t) { return 0xFF000080u; });
    // The alpha byte 0x80 is 128, and full red multiplied by 128 / 255 is 128 as well.
    EXPECT_TRUE(pixelAt(halfRed, 0, 0).near({128, 128, 0, 0}, 2));
}

TEST(CGImage, RefusesLayoutsAndSizesItCannotHold) {
    // Exactly enough for 4 x 4 pixels of 4 bytes, so each refusal below comes from the argument
    // that was changed.
    std::vector<uint8_t> bytes(64, 0);
    auto provider = CGDataProviderCreateWithData(bytes.data(), bytes.size());
    auto rgb = CGColorSpaceCreateDeviceRGB();
    EXPECT_FALSE(CGImageCreate(4, 4, 16, 64, 32, rgb, kCGImageAlphaLast, provider, nullptr, true, kCGRenderingIntentDefault));
    // A 16-bit byte order does not go with 8-bit components in 32-bit pixels.
    EXPECT_FALSE(CGImageCreate(4, 4, 8, 32, 16, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder16Little, provider,
                               nullptr, true, kCGRenderingIntentDefault));
    // Rows of 8 bytes cannot hold four pixels, which need 16.
    EXPECT_FALSE(CGImageCreate(4, 4, 8, 32, 8, rgb, kCGImageAlphaLast, provider, nullptr, true, kCGRenderingIntentDefault));
    // Eight rows of 32 bytes are 256, more than the 64 the provider has.
    EXPECT_FALSE(CGImageCreate(8, 8, 8, 32, 32, rgb, kCGImageAlphaLast, provider, nullptr, true, kCGRenderingIntentDefault));
    EXPECT_FALSE(CGImageCreate(100000, 1, 8, 32, 400000, rgb, kCGImageAlphaLast, provider, nullptr, true, kCGRenderingIntentDefault));
    EXPECT_FALSE(CGImageCreate(4, 4, 8, 32, 16, rgb, kCGImageAlphaLast, nullptr, nullptr, true, kCGRenderingIntentDefault));
    // The side of 40000 is past the 32767 pixels a Cairo image surface can have.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 40000, 40000, 8, 0, rgb, kCGImageAlphaPremultipliedFirst));
}

TEST(CGImage, ImageInRectIsClampedToTheImage) {
    // Red and green encode the column and row in steps of 20, so a pixel tells where it came from.
    // The largest value, 9 x 20 = 180, still fits a byte.
    auto image = rgbaImage(10, 10, [](size_t x, size_t y) { return uint32_t(x * 20) << 24 | uint32_t(y * 20) << 16 | 0xFF; });
    auto part = CGImageCreateWithImageInRect(image, CGRectMake(5.5, 6, 10, 10));
    ASSERT_TRUE(part);
    EXPECT_EQ(CGImageGetWidth(part), 5u);  // integral: 5...15, clamped to 10
    EXPECT_EQ(CGImageGetHeight(part), 4u);
    // The crop's first pixel is column 5, row 6 of the source: 5 x 20 = 100 and 6 x 20 = 120.
    EXPECT_EQ(pixelAt(part, 0, 0).r, 100);
    EXPECT_EQ(pixelAt(part, 0, 0).g, 120);
    // With nothing left after clamping there is no image at all, not one of zero size.
    EXPECT_FALSE(CGImageCreateWithImageInRect(image, CGRectMake(20, 20, 5, 5)));
    EXPECT_FALSE(CGImageCreateWithImageInRect(image, CGRectNull));
    EXPECT_FALSE(CGImageCreateWithImageInRect(nullptr, CGRectMake(0, 0, 1, 1)));
}

TEST(CGImage, MasksLetTheImageThrough) {
    auto red = rgbaImage(4, 1, [](size_t, size_t) { return 0xFF0000FFu; });
    // An image mask: 0 paints, 1 (all bits) does not. One bit a sample, high bit first: 0, 1, 0, 1.
    std::vector<uint8_t> bits = {0b01010000};
    // Four samples of one bit share a single byte, so the row is 1 byte long and its low four bits
    // go unused.
    auto mask = CGImageMaskCreate(4, 1, 1, 1, 1, CGDataProviderCreateWithData(bits.data(), 1), nullptr, true);
    ASSERT_TRUE(mask);
    EXPECT_TRUE(CGImageIsMask(mask));
    auto masked = CGImageCreateWithMask(red, mask);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(pixelAt(masked, 0, 0).near(kRed, 2));
    EXPECT_TRUE(pixelAt(masked, 1, 0).near(kClear, 2));
    EXPECT_TRUE(pixelAt(masked, 2, 0).near(kRed, 2));

    // A grey image serves as alpha: white paints, black does not.
    auto alpha = CGImageCreateWithMask(red, grayImage(4, 1, {255, 0, 128, 255}));
    ASSERT_TRUE(alpha);
    EXPECT_TRUE(pixelAt(alpha, 0, 0).near(kRed, 2));
    EXPECT_TRUE(pixelAt(alpha, 1, 0).near(kClear, 2));
    // A level of 128 becomes the alpha, and the red is premultiplied by it.
    EXPECT_TRUE(pixelAt(alpha, 2, 0).near({128, 128, 0, 0}, 2));

    // The decode array {1, 0} swaps the mask's meaning; a colour image is no mask.
    CGFloat decode[] = {1, 0};
    auto swapped = CGImageMaskCreate(4, 1, 1, 1, 1, CGDataProviderCreateWithData(bits.data(), 1), decode, true);
    // Sample 0 let the red through before; with the decode array reversed it blocks it.
    EXPECT_TRUE(pixelAt(CGImageCreateWithMask(red, swapped), 0, 0).near(kClear, 2));
    EXPECT_FALSE(CGImageCreateWithMask(red, red));
    EXPECT_FALSE(CGImageCreateWithMask(mask, mask));

    // Drawing an image mask paints the fill colour through it.
    auto c = CGContext::makeBitmap(4, 1);
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    // A mask has no colours of its own, so the fill colour set above is what appears, at the
    // samples that are 0.
    CGContextDrawImage(c, CGRectMake(0, 0, 4, 1), mask);
    EXPECT_TRUE(pixelAt(c, 0, 0).near(kGreen, 2));
    EXPECT_TRUE(pixelAt(c, 1, 0).near(kClear, 2));
}

TEST(CGImage, ClipToMaskUsesTheMasksCoverage) {
    auto c = CGContext::makeBitmap(4, 2);
    // Without this the neighbouring mask columns would blend into each other when the mask is
    // stretched, and the blocked column 1 would let some blue through.
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    // A grey mask 4 x 1 stretched over the whole 4 x 2 context.
    CGContextClipToMask(c, CGRectMake(0, 0, 4, 2), grayImage(4, 1, {255, 0, 255, 128}));
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 2));
    // The single mask row is stretched over both rows of the context, so the samples are taken
    // from either row.
    EXPECT_TRUE(pixelAt(c, 0, 1).near(kBlue, 30));
    EXPECT_LT(pixelAt(c, 1, 1).a, 40);
    EXPECT_GT(pixelAt(c, 2, 0).a, 200);
}

TEST(CGImage, DrawImageIsUprightInBitmapContextsAndFlippedInUIKitOnes) {
    auto image = redOverBlue();
    // The platform's bitmap context: y up, so the image lands upright in memory.
    auto up = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextDrawImage(up, CGRectMake(0, 0, 2, 2), image);
    EXPECT_TRUE(pixelAt(up, 0, 0).near(kRed, 2));
    EXPECT_TRUE(pixelAt(up, 0, 1).near(kBlue, 2));
    // A UIKit-style context (y down): the same call shows it upside down.
    auto down = CGContext::makeBitmap(2, 2);
    CGContextDrawImage(down, CGRectMake(0, 0, 2, 2), image);
    EXPECT_TRUE(pixelAt(down, 0, 0).near(kBlue, 2));
    EXPECT_TRUE(pixelAt(down, 0, 1).near(kRed, 2));
    // Flipping the CTM first draws it upright, as UIImage does.
    auto flipped = CGContext::makeBitmap(2, 2);
    // Together the two calls map y to 2 - y, so the target rectangle lands on itself with its rows
    // reversed. The translation must come first; after the flip it would move the image off the
    // canvas.
    CGContextTranslateCTM(flipped, 0, 2);
    CGContextScaleCTM(flipped, 1, -1);
    CGContextDrawImage(flipped, CGRectMake(0, 0, 2, 2), image);
    EXPECT_TRUE(pixelAt(flipped, 0, 0).near(kRed, 2));

    // Tiles repeat the image from the rectangle's origin, each placed the same way.
    auto tiled = CGContext::makeBitmap(6, 4);
    CGContextSetInterpolationQuality(tiled, kCGInterpolationNone);
    CGContextDrawTiledImage(tiled, CGRectMake(0, 0, 2, 2), image);
    // In this y-down context each tile is upside down, so the tile that starts at (4, 2) has blue
    // in its first row and red in the next.
    EXPECT_TRUE(pixelAt(tiled, 4, 2).near(kBlue, 2));
    EXPECT_TRUE(pixelAt(tiled, 5, 3).near(kRed, 2));
}

TEST(CGImage, PatternColoursTile) {
    // A 2 x 2 pixel checker; at pattern scale 1 each of its pixels covers one point.
    auto checker = rgbaImage(2, 2, [](size_t x, size_t y) { return (x + y) % 2 ? 0x000000FFu : 0xFFFFFFFFu; });
    auto c = CGContext::makeBitmap(8, 8);
    CGContextSetFillColorWithColor(c, CGColor::patternOf(checker));
    // Keeps the checker's edges sharp; smoothing would turn the black and white into greys.
    CGContextSetInterpolationQuality(c, kCGInterpolationNone);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_TRUE(pixelAt(c, x, y).near((x + y) % 2 ? kBlack : kWhite, 2)) << x << "," << y;
    // At scale 2 one image pixel covers 0.5 points: an 8 x 8 point fill at scale 2 shows the same picture.
    auto big = CGContext::makeBitmap(16, 16, 2);
    CGContextSetFillColorWithColor(big, CGColor::patternOf(checker, 2));
    CGContextSetInterpolationQuality(big, kCGInterpolationNone);
    CGContextFillRect(big, CGRectMake(0, 0, 8, 8));
    EXPECT_TRUE(pixelAt(big, 0, 0).near(kWhite, 2));
    EXPECT_TRUE(pixelAt(big, 1, 0).near(kBlack, 2));
    EXPECT_TRUE(pixelAt(big, 15, 14).near(kBlack, 2));
}

TEST(CGBitmapContext, CallerBuffersInTheirOwnLayout) {
    // RGBA bytes (premultiplied last, big endian), as a 1 x 1 colour-mixing bitmap uses them.
    uint8_t rgba[4] = {0, 0, 0, 0};
    auto c = CGBitmapContextCreate(rgba, 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(),
                                   kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    ASSERT_TRUE(c);
    // The caller's own pointer comes back, although this byte order differs from Cairo's native
    // one. The checks below read the array directly, so finished drawing has to be in it after
    // each call.
    EXPECT_EQ(CGBitmapContextGetData(c), rgba);
    CGContextSetRGBFillColor(c, 1, 0.5, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 128);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
    // Multiplying needs the pixel already there: 255 x 0.5 gives 128 and 128 x 0.5 gives 64.
    CGContextSetBlendMode(c, kCGBlendModeMultiply);
    CGContextSetRGBFillColor(c, 0.5, 0.5, 0.5, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    EXPECT_NEAR(rgba[0], 128, 1);
    EXPECT_NEAR(rgba[1], 64, 1);
    // What the caller writes between calls counts.
    rgba[2] = 200;
    // With full alpha the premultiplied blue of 200 reads back unchanged. Seeing it in the image
    // shows that the buffer is read again and not an older copy of the pixels.
    rgba[3] = 255;
    auto image = CGBitmapContextCreateImage(c);
    Pixel p = pixelAt(image, 0, 0);
    EXPECT_NEAR(p.b, 200, 1);

    // Cairo's own layout: the buffer is the surface's memory.
    std::vector<uint32_t> native(4 * 2, 0);
    auto n = CGBitmapContextCreate(native.data(), 4, 2, 8, 16, CGColorSpaceCreateDeviceRGB(),
                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextSetRGBFillColor(n, 0, 0, 1, 1);
    CGContextFillRect(n, CGRectMake(0, 0, 1, 1));  // y up: the bottom-left pixel, the second row
    // Index 4 is the start of the second row of four pixels; the word reads alpha, red, green,
    // blue from the high byte down.
    EXPECT_EQ(native[4], 0xFF0000FFu);
    EXPECT_EQ(native[0], 0u);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(n), 16u);
    EXPECT_EQ(CGBitmapContextGetAlphaInfo(n), kCGImageAlphaPremultipliedFirst);
}

TEST(CGBitmapContext, GreyAndAlphaOnlyContexts) {
    auto gray = CGBitmapContextCreate(nullptr, 3, 1, 8, 0, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone);
    ASSERT_TRUE(gray);
    // Three pixels of one byte are padded to a row of 4.
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(gray), 4u);
    EXPECT_EQ(CGBitmapContextGetBitsPerPixel(gray), 8u);
    CGContextSetGrayFillColor(gray, 0.5, 1);
    CGContextFillRect(gray, CGRectMake(0, 0, 1, 1));
    CGContextSetRGBFillColor(gray, 1, 0, 0, 1);
    CGContextFillRect(gray, CGRectMake(1, 0, 1, 1));
    auto* levels = static_cast<uint8_t*>(CGBitmapContextGetData(gray));
    EXPECT_NEAR(levels[0], 128, 1);
    // Pure red turns into grey by its weight of about 0.3: 0.3 x 255 is roughly 77.
    EXPECT_NEAR(levels[1], 77, 1);
    EXPECT_EQ(levels[2], 0);
    auto image = CGBitmapContextCreateImage(gray);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(image)), CGColorSpaceModelMonochrome);
    EXPECT_NEAR(pixelAt(image, 0, 0).r, 128, 1);

    // Only coverage is stored, so no colour space is needed, and the 0.5 of the white fill below
    // is kept as 128.
    auto alpha = CGBitmapContextCreate(nullptr, 4, 1, 8, 0, nullptr, kCGImageAlphaOnly);
    ASSERT_TRUE(alpha);
    CGContextSetRGBFillColor(alpha, 1, 1, 1, 0.5);
    CGContextFillRect(alpha, CGRectMake(0, 0, 2, 1));
    EXPECT_NEAR(static_cast<uint8_t*>(CGBitmapContextGetData(alpha))[1], 128, 1);

    // Layouts the platform refuses for contexts.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaLast));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNone));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 16, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 4, 4, 8, 8, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast));
}

TEST(CGBitmapContext, OpaqueContextsSkipTheAlphaByte) {
    auto c = CGBitmapContextCreate(nullptr, 2, 2, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                   kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little);
    ASSERT_TRUE(c);
    CGContextSetRGBFillColor(c, 0, 1, 0, 0.5);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    auto image = CGBitmapContextCreateImage(c);
    EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaNoneSkipFirst);
    // The half-transparent green lies on opaque black: the colour is halved to 128 while the
    // skipped byte reads as full alpha.
    EXPECT_TRUE(pixelAt(image, 0, 0).near({255, 0, 128, 0}, 2));
}

TEST(CGBlur, BoxPassesSpreadAndKeepTheSum) {
    std::vector<uint8_t> line(41, 0);
    line[20] = 255;
    // The arguments are the bytes, width, height, bytes a row, bytes a pixel, radius and number of
    // passes.
    CGBoxBlurBytes(line.data(), 41, 1, 41, 1, 0, 3);  // radius 0: nothing
    EXPECT_EQ(line[20], 255);
    std::vector<uint8_t> field(41 * 41, 0);
    // A solid 11 x 11 block at 15...25, centred on 20 and far enough from the border that the blur
    // loses nothing over it.
    for (int y = 15; y < 26; ++y)
        for (int x = 15; x < 26; ++x) field[y * 41 + x] = 255;
    long before = std::accumulate(field.begin(), field.end(), 0L);
    CGBoxBlurBytes(field.data(), 41, 41, 41, 1, 2, 3);
    long after = std::accumulate(field.begin(), field.end(), 0L);
    // Each pass rounds to whole bytes, so the sum may drift a little; 2 percent is allowed.
    EXPECT_NEAR(double(after), double(before), before * 0.02);
    EXPECT_GE(field[20 * 41 + 20], 245);               // the middle stays nearly solid
    EXPECT_EQ(field[20 * 41 + 14], field[20 * 41 + 26]);  // symmetric
    EXPECT_GT(field[20 * 41 + 12], 0);                  // spread 3 passes x radius 2
    // Three passes of radius 2 reach 6 pixels, from column 15 down to 9, so column 8 must stay
    // untouched.
    EXPECT_EQ(field[20 * 41 + 8], 0);
    EXPECT_EQ(CGBoxBlurRadiusForSigma(0), 0);
    // Three boxes of radius r have variance r (r + 1).
    EXPECT_EQ(CGBoxBlurRadiusForSigma(std::sqrt(12.0)), 3);
    EXPECT_EQ(CGBoxBlurRadiusForSigma(std::sqrt(2.0)), 1);

    // Pictures keep their edges with edge extension.
    std::vector<uint32_t> pixels(5, 0xFF0000FFu);
    // A window of radius 2 at the first pixel hangs two pixels over the end. If those counted as 0
    // the end would fade; repeating the edge pixel leaves an even row as it was.
    CGBoxBlurBytes(reinterpret_cast<uint8_t*>(pixels.data()), 5, 1, 20, 4, 2, 3, CGBlurEdge::Extend);
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
}

}  // namespace
