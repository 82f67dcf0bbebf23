/*
 * Draws a small picture into a bitmap context, encodes it in memory, opens the bytes again as an
 * image source and compares type, properties and pixels. GIF input comes from the giflib writer
 * instead, where each frame's place, delay and disposal can be set exactly. Further tests hand in
 * truncated, corrupted and oversized data and expect no image or a count of zero, and the last one
 * covers what a destination refuses to create or finish. Pixel values are written alpha, red,
 * green, blue, with colour premultiplied by alpha.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CoreGraphics/CGBitmapContext.h"
#include "GIFTestWriter.h"
#include "ImageIO/CGImageDestination.h"
#include "ImageIO/CGImageSource.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAt;

::testing::AssertionResult near(Pixel p, Pixel q, int tolerance = 2) {
    // Used inside EXPECT_TRUE, so the failure text carries both pixels; a plain bool would only
    // report "false".
    if (p.near(q, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.a << " " << p.r << " " << p.g << " " << p.b << ") vs (" << q.a
                                         << " " << q.r << " " << q.g << " " << q.b << ")";
}

// A w x h picture: red left half, half-transparent blue right half (premultiplied), a clear corner.
CGImageRef picture(size_t w, size_t h, bool opaque = false) {
    // Null data and a row length of 0 leave the buffer and its stride to the context. With opaque
    // set the alpha byte is skipped, and the half-transparent blue ends up as dark blue over the
    // black the context starts with.
    auto c = CGBitmapContextCreate(nullptr, w, h, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                   (opaque ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Host);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, CGFloat(w) / 2, CGFloat(h)));
    // Alpha 0.5 becomes 128 of 255, and premultiplying brings full blue down to 128 as well: {128,
    // 0, 0, 128}.
    CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
    CGContextFillRect(c, CGRectMake(CGFloat(w) / 2, 0, CGFloat(w) / 2, CGFloat(h)));
    // Has to follow the fills, as the blue one covers this pixel too. In an 8 x 4 picture it
    // clears (7, 3) counted from the bottom, which pixelAt, counting rows from the top, reads as
    // (7, 0).
    CGContextClearRect(c, CGRectMake(CGFloat(w) - 1, CGFloat(h) - 1, 1, 1));  // y up: the top-right pixel
    return CGBitmapContextCreateImage(c);
}

// The destination writes through the pointer to the local data, which is complete only after a
// successful finalize. A failure is recorded with EXPECT rather than ASSERT, because ASSERT cannot
// be used in a function that returns a value; the caller then goes on with whatever data holds.
NSData encode(const CGImageRef& image, const char* type, NSDictionary properties = {}) {
    NSData data;
    auto destination = CGImageDestinationCreateWithData(&data, type, 1);
    CGImageDestinationAddImage(destination, image, properties);
    EXPECT_TRUE(CGImageDestinationFinalize(destination));
    return data;
}

TEST(CGImageSource, PNGRoundTripKeepsPixelsAndAlpha) {
    auto image = picture(8, 4);
    NSData png = encode(image, kUTTypePNG);
    auto source = CGImageSourceCreateWithData(png);
    ASSERT_TRUE(source);
    EXPECT_EQ(CGImageSourceGetType(source), kUTTypePNG);
    EXPECT_EQ(CGImageSourceGetCount(source), 1u);
    auto properties = CGImageSourceCopyPropertiesAtIndex(source, 0);
    ASSERT_TRUE(properties);
    PlistValue p(*properties);
    EXPECT_EQ(p[kCGImagePropertyPixelWidth].intValue(), 8);
    EXPECT_EQ(p[kCGImagePropertyPixelHeight].intValue(), 4);
    EXPECT_TRUE(p[kCGImagePropertyHasAlpha].boolValue());
    EXPECT_EQ(p[kCGImagePropertyColorModel].stringValue(), "RGB");
    // One image means index 0 alone is valid; the index equal to the count already gives nothing.
    EXPECT_FALSE(CGImageSourceCopyPropertiesAtIndex(source, 1));

    auto decoded = CGImageSourceCreateImageAtIndex(source, 0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(CGImageGetAlphaInfo(decoded), kCGImageAlphaPremultipliedFirst);
    // One sample from each region: x = 0 lies in the red half, x = 5 in the blue half that starts
    // at 4, and (7, 0) is the cleared corner. PNG stores colour unpremultiplied, so the blue goes
    // from 128 up to 255 and back to 128 on decoding; the tolerance takes up the rounding.
    EXPECT_TRUE(near(pixelAt(decoded, 0, 0), {255, 255, 0, 0}));
    EXPECT_TRUE(near(pixelAt(decoded, 5, 2), {128, 0, 0, 128}));
    EXPECT_TRUE(near(pixelAt(decoded, 7, 0), {0, 0, 0, 0}));
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source, 1));

    // Opaque and grey images keep their kind.
    auto opaque = CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithData(encode(picture(4, 4, true), kUTTypePNG)), 0);
    EXPECT_EQ(CGImageGetAlphaInfo(opaque), kCGImageAlphaNoneSkipFirst);
    std::vector<uint8_t> levels = {0, 85, 170, 255};
    // 8 bits a component and 8 a pixel make one byte a pixel, hence the row length of 4 for 4
    // pixels.
    auto gray = CGImageCreate(4, 1, 8, 8, 4, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone,
                              CGDataProviderCreateWithData(levels.data(), 4), nullptr, true, kCGRenderingIntentDefault);
    auto graySource = CGImageSourceCreateWithData(encode(gray, kUTTypePNG));
    EXPECT_EQ(PlistValue(*CGImageSourceCopyPropertiesAtIndex(graySource, 0))[kCGImagePropertyColorModel].stringValue(), "Gray");
    auto grayBack = CGImageSourceCreateImageAtIndex(graySource, 0);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(grayBack)), CGColorSpaceModelMonochrome);
    // Compared exactly: PNG is lossless, and without alpha there is no premultiplying to round.
    EXPECT_EQ(pixelAt(grayBack, 2, 0).r, 170);
}

TEST(CGImageSource, JPEGRoundTripQualityAndOrientation) {
    auto image = picture(64, 32, true);
    NSData best = encode(image, kUTTypeJPEG, {{kCGImageDestinationLossyCompressionQuality, 0.95}});
    NSData worst = encode(image, kUTTypeJPEG, {{kCGImageDestinationLossyCompressionQuality, 0.05}});
    // Only the order of the sizes is checked, since the exact lengths depend on the encoder.
    EXPECT_LT(worst.length(), best.length());
    auto source = CGImageSourceCreateWithData(best);
    EXPECT_EQ(CGImageSourceGetType(source), kUTTypeJPEG);
    auto decoded = CGImageSourceCreateImageAtIndex(source, 0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(CGImageGetWidth(decoded), 64u);
    EXPECT_EQ(CGImageGetAlphaInfo(decoded), kCGImageAlphaNoneSkipFirst);
    // Both samples lie well inside their halves, 24 and 16 pixels from the colour change at x =
    // 32, where lossy coding would blur most. The tolerance of 12 covers what loss remains.
    EXPECT_TRUE(near(pixelAt(decoded, 8, 16), {255, 255, 0, 0}, 12));
    // The half-transparent blue went in premultiplied: JPEG has no alpha, so it shows over black.
    EXPECT_TRUE(near(pixelAt(decoded, 48, 16), {255, 0, 0, 128}, 12));
    // No orientation was passed to the encoder, so the key has to be absent, not present with a
    // default value.
    EXPECT_FALSE(PlistValue(*CGImageSourceCopyPropertiesAtIndex(source, 0)).contains(kCGImagePropertyOrientation));

    // Orientation 6 asks a viewer for a quarter turn, which would swap 64 x 32 into 32 x 64. The
    // properties repeat the value at the top level and in the TIFF dictionary, while the width
    // keeps the stored 64.
    NSData rotated = encode(image, kUTTypeJPEG, {{kCGImagePropertyOrientation, 6}});
    auto properties = PlistValue(*CGImageSourceCopyPropertiesAtIndex(CGImageSourceCreateWithData(rotated), 0));
    EXPECT_EQ(properties[kCGImagePropertyOrientation].intValue(), 6);
    EXPECT_EQ(properties[kCGImagePropertyTIFFDictionary][kCGImagePropertyTIFFOrientation].intValue(), 6);
    EXPECT_EQ(properties[kCGImagePropertyPixelWidth].intValue(), 64);  // as stored, before turning
}

TEST(CGImageSource, GIFFramesAreComposedWithTheirDelays) {
    using GIFTest::Frame;
    std::vector<Frame> frames(3);
    // Red over the whole 4 x 4 screen, left in place for the frames that follow.
    frames[0] = {0, 0, 4, 4, std::vector<uint8_t>(16, 1), 0, NO_TRANSPARENT_COLOR, DISPOSE_DO_NOT};
    // A 2 x 2 patch at (2, 2): three green pixels, then index 0, which this frame declares
    // transparent, so its last pixel at screen (3, 3) paints nothing. Its area is cleared before
    // the third frame is drawn.
    frames[1] = {2, 2, 2, 2, {2, 2, 2, 0}, 2, 0, DISPOSE_BACKGROUND};
    // One blue pixel at the top left; whatever else the third image shows is left over from the
    // earlier frames.
    frames[2] = {0, 0, 1, 1, {3}, 1, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED};
    NSData gif = GIFTest::write(4, 4, frames, 0);
    auto source = CGImageSourceCreateWithData(gif);
    ASSERT_TRUE(source);
    EXPECT_EQ(CGImageSourceGetType(source), kUTTypeGIF);
    ASSERT_EQ(CGImageSourceGetCount(source), 3u);
    // The writer was given loop 0, which is written out and must be reported as a count of 0,
    // unlike the missing key further down.
    EXPECT_EQ(PlistValue(CGImageSourceCopyProperties(source))[kCGImagePropertyGIFDictionary][kCGImagePropertyGIFLoopCount].intValue(), 0);

    struct Delay { double unclamped, clamped; };
    // The frames hold 0, 2 and 1 hundredths of a second, so the unclamped values are 0, 0.02 and
    // 0.01 seconds. All three are too short to be used as they are and come back as 0.1.
    Delay delays[] = {{0, 0.1}, {0.02, 0.1}, {0.01, 0.1}};
    for (size_t i = 0; i < 3; ++i) {
        PlistValue p(*CGImageSourceCopyPropertiesAtIndex(source, i));
        // The width is that of the screen for each frame, even though the second and third are
        // stored only 2 and 1 pixels wide.
        EXPECT_EQ(p[kCGImagePropertyPixelWidth].intValue(), 4);
        const PlistValue& g = p[kCGImagePropertyGIFDictionary];
        EXPECT_DOUBLE_EQ(g[kCGImagePropertyGIFUnclampedDelayTime].doubleValue(), delays[i].unclamped) << i;
        EXPECT_DOUBLE_EQ(g[kCGImagePropertyGIFDelayTime].doubleValue(), delays[i].clamped) << i;
    }

    const Pixel red{255, 255, 0, 0}, green{255, 0, 255, 0}, blue{255, 0, 0, 255}, clear{0, 0, 0, 0};
    auto first = CGImageSourceCreateImageAtIndex(source, 0);
    auto second = CGImageSourceCreateImageAtIndex(source, 1);
    auto third = CGImageSourceCreateImageAtIndex(source, 2);
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(near(pixelAt(first, 3, 3), red));
    EXPECT_TRUE(near(pixelAt(second, 2, 2), green));
    EXPECT_TRUE(near(pixelAt(second, 3, 3), red));  // transparent index: the frame below shows
    EXPECT_TRUE(near(pixelAt(second, 0, 0), red));
    EXPECT_TRUE(near(pixelAt(third, 0, 0), blue));
    EXPECT_TRUE(near(pixelAt(third, 2, 2), clear));  // the second frame was disposed to the background
    // Outside the second frame's patch, so its disposal leaves the first frame's red standing.
    EXPECT_TRUE(near(pixelAt(third, 1, 1), red));
    // Going back starts over.
    EXPECT_TRUE(near(pixelAt(CGImageSourceCreateImageAtIndex(source, 1), 2, 2), green));

    // Without a control block a frame has no delay keys; without the loop extension no loop count.
    std::vector<Frame> plain(1);
    // The fields left out keep their defaults.
    plain[0] = {0, 0, 2, 2, {1, 2, 3, 0}};
    plain[0].withControlBlock = false;
    auto still = CGImageSourceCreateWithData(GIFTest::write(2, 2, plain, -1));
    ASSERT_EQ(CGImageSourceGetCount(still), 1u);
    PlistValue p(*CGImageSourceCopyPropertiesAtIndex(still, 0));
    EXPECT_FALSE(p[kCGImagePropertyGIFDictionary].contains(kCGImagePropertyGIFDelayTime));
    EXPECT_FALSE(PlistValue(CGImageSourceCopyProperties(still))[kCGImagePropertyGIFDictionary].contains(kCGImagePropertyGIFLoopCount));
}

TEST(CGImageSource, BrokenDataGivesNothing) {
    NSData png = encode(picture(32, 32), kUTTypePNG);
    NSData jpeg = encode(picture(32, 32, true), kUTTypeJPEG);
    std::vector<GIFTest::Frame> frames(2);
    // The index values given here only set the size; the loop below overwrites them, with the same
    // pattern for both frames.
    frames[0] = {0, 0, 32, 32, std::vector<uint8_t>(32 * 32, 1), 5};
    frames[1] = {0, 0, 32, 32, std::vector<uint8_t>(32 * 32, 2), 5};
    for (auto& f : frames)
        for (size_t i = 0; i < f.indices.size(); ++i) f.indices[i] = uint8_t((i * 7 + i / 5) % 4);  // poorly compressible
    NSData gif = GIFTest::write(32, 32, frames);
    for (const NSData* data : {&png, &jpeg, &gif}) {
        // The two GIF frames encode to the same length, so half the file ends inside the first and
        // 0.85 inside the second. The latter shows that a GIF cut in a later frame does not give
        // up its first frame either.
        for (double keep : {0.5, 0.85}) {
            NSData cut = data->subdataWithRange(0, NSUInteger(double(data->length()) * keep));
            auto source = CGImageSourceCreateWithData(cut);
            ASSERT_TRUE(source);  // the first bytes still name the format
            EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source, 0)) << CGImageSourceGetType(source) << " " << keep;
        }
    }
    // Headers cut short, unknown formats and nothing at all.
    EXPECT_EQ(CGImageSourceGetCount(CGImageSourceCreateWithData(png.subdataWithRange(0, 20))), 0u);
    EXPECT_FALSE(CGImageSourceCreateWithData(NSData::dataWithString("not an image at all")));
    EXPECT_FALSE(CGImageSourceCreateWithData(NSData()));
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(nullptr, 0));
    // Corrupt bytes in the middle: garbage or nothing, never a crash.
    NSData corrupt = jpeg;
    // Flips bits in 40 bytes starting a third of the way in. The result is not checked, since a
    // decoder may accept damaged JPEG data; the call only has to return.
    for (size_t i = corrupt.length() / 3; i < corrupt.length() / 3 + 40; ++i) corrupt.mutableVector()[i] ^= 0x5A;
    CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithData(corrupt), 0);
    NSData corruptPNG = png;
    // The signature takes 8 bytes and the header chunk 25, so the second chunk starts at 33 and
    // byte 40 is the last letter of its name. The name no longer fits the chunk's checksum.
    corruptPNG.mutableVector()[40] ^= 0xFF;
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithData(corruptPNG), 0));
}

TEST(CGImageSource, AbsurdSizesAreRefused) {
    // A GIF whose screen claims 65535 x 65535 pixels.
    std::vector<GIFTest::Frame> frames(1);
    frames[0] = {0, 0, 1, 1, {1}};
    NSData gif = GIFTest::write(1, 1, frames);
    // Width and height follow the 6-byte signature as two little-endian 16-bit numbers, bytes 6 to
    // 9. GIF has no checksum, so patching them leaves the rest readable.
    gif.mutableVector()[6] = gif.mutableVector()[7] = gif.mutableVector()[8] = gif.mutableVector()[9] = 0xFF;
    EXPECT_EQ(CGImageSourceGetCount(CGImageSourceCreateWithData(gif)), 0u);
    // A frame larger than the limit, inside a normal screen.
    NSData big = GIFTest::write(1, 1, frames);
    // Image descriptor: ',' left top width height; patch width and height to 60000.
    auto& bytes = big.mutableVector();
    // Starts behind the 13 bytes of signature and screen descriptor. The palette of 0 and 255 and
    // the extension blocks contain no ',' byte, so the first one found opens the image descriptor;
    // the bound keeps all its patched bytes inside the data.
    for (size_t i = 13; i + 9 < bytes.size(); ++i)
        if (bytes[i] == ',') {
            // 60000 is 0xEA60, low byte first: 0x60, 0xEA. Offsets 1 to 4 hold left and top, 5 to
            // 8 width and height.
            bytes[i + 5] = 0x60, bytes[i + 6] = 0xEA, bytes[i + 7] = 0x60, bytes[i + 8] = 0xEA;
            break;
        }
    EXPECT_FALSE(CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithData(big), 0));
}

// A few bytes may claim a large screen and many frames; every frame shown is an image of the screen's size.
TEST(CGImageSource, AGIFWhoseFramesWouldTakeTooMuchMemoryIsRefused) {
    // At 4 bytes a pixel, a 1000 x 1000 frame takes 4 MB: 60 frames come to 240 MB and 67 to 268
    // MB, before the canvas. One 5000 x 5000 frame is 100 MB, and 5000 frames of 64 x 64 stay near
    // 82 MB, so neither size nor frame count alone decides.
    struct Case {
        int width, height;
        size_t frames;
        bool accepted;
    } cases[] = {
        {7000, 6990, 1, false},    // one frame, but with its canvas about 391 MB
        {4096, 4096, 20, false},
        {1000, 1000, 67, false},   // just past the budget
        {1000, 1000, 60, true},    // just inside
        {5000, 5000, 1, true},     // a single large frame still shows
        {64, 64, 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " x" + std::to_string(c.frames));
        // Each frame stores a single pixel whatever the screen size, so the verdict has to come
        // from the screen's dimensions and not from the frames' own.
        std::vector<GIFTest::Frame> frames(c.frames, GIFTest::Frame{0, 0, 1, 1, {1}});
        NSData gif = GIFTest::write(c.width, c.height, frames);
        // 100 bytes allow for header, palette and loop block, and 24 for each frame.
        EXPECT_LT(gif.length(), 100 + c.frames * 24);  // tiny files all
        auto source = CGImageSourceCreateWithData(gif);
        // A refused GIF still opens as a source; the refusal shows as a count of zero, not as a
        // null source.
        ASSERT_TRUE(source);
        EXPECT_EQ(CGImageSourceGetCount(source), c.accepted ? c.frames : 0u);
        if (!c.accepted) {
            EXPECT_FALSE(CGImageSourceCreateImageAtIndex(source, 0));
        }
    }
}

TEST(CGImageDestination, WritesFilesAndRefusesWhatItCannotWrite) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string path = home.path() + "/picture.png";
    // The location is given here as a file URL and below as a bare path; both are accepted.
    auto destination = CGImageDestinationCreateWithURL("file://" + path, kUTTypePNG, 1);
    ASSERT_TRUE(destination);
    EXPECT_FALSE(CGImageDestinationFinalize(destination));  // nothing added yet
    auto other = CGImageDestinationCreateWithURL(path, kUTTypePNG, 1);
    CGImageDestinationAddImage(other, picture(6, 6));
    EXPECT_TRUE(CGImageDestinationFinalize(other));
    // Reading the file back shows that finalize wrote a complete picture to disk.
    auto back = CGImageSourceCreateImageAtIndex(CGImageSourceCreateWithURL(path), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(CGImageGetWidth(back), 6u);
    NSData data;
    EXPECT_FALSE(CGImageDestinationCreateWithData(&data, "com.microsoft.bmp", 1));
    // A PNG destination takes one image, so asking for two fails at creation and not at finalize.
    EXPECT_FALSE(CGImageDestinationCreateWithData(&data, kUTTypePNG, 2));
    EXPECT_FALSE(CGImageDestinationCreateWithData(nullptr, kUTTypePNG, 1));
    EXPECT_FALSE(CGImageSourceCreateWithURL(home.path() + "/missing.png"));
}

}  // namespace
