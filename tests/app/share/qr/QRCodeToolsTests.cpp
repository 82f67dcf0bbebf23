// The QR pictures' shared steps: the symbol at a correction level, the scaling without smoothing, and the
// recolouring's threshold.

#include "QRShareTestSupport.h"

#include "CoreImage/CoreImage.h"
#include "common/tools/SAQRCodeTools.h"

namespace QRShareTest {
namespace {

// Builds small pictures and QR symbols in memory and checks SAQRCodeTools on them pixel by pixel.
// A text becomes a CIImage symbol, the symbol is scaled to a side in pixels, and the scaled
// picture has its light pixels cleared and the rest recoloured. Two tests compare roads that must
// agree: grey storage against colour storage, and the steps run singly against the single call for
// both. Input that cannot give a picture must come back as null.
UIImage::Ptr solid(int red, int green, int blue, size_t width = 3, size_t height = 2) {
    auto context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                         kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host);
    // The divisor has to be a double: 152 / 255.0 is stored as 152 again, while integer division
    // would turn each value below 255 into 0 and spoil the threshold cases.
    CGContextSetRGBFillColor(context, red / 255.0, green / 255.0, blue / 255.0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

TEST(QRCodeTools, TheSymbolIsMadeAtTheLevelAskedForMByDefault) {
    // Encoded as bytes, these 36 characters need a symbol of 29 modules a side at M and 37 at H,
    // so the two levels can be told apart by size.
    const std::string text = "DEVICESHARE:0123456789abcdefABCDEF01";
    auto byDefault = SAQRCodeTools::createQRForString(text);
    auto m = SAQRCodeTools::createQRForString(text, "M");
    auto h = SAQRCodeTools::createQRForString(text, "H");
    ASSERT_TRUE(byDefault && m && h);
    EXPECT_TRUE(CGRectEqualToRect(byDefault->extent(), m->extent()));
    // Equal extents alone would not prove the default, since this text also fits 29 modules at
    // level L; the modules themselves have to match.
    EXPECT_EQ(byDefault->bitmap()->copyBytes(), m->bitmap()->copyBytes());
    EXPECT_GT(h->extent().size.width, m->extent().size.width);  // more correction, a larger symbol
    EXPECT_FALSE(SAQRCodeTools::createQRForString(""));
    EXPECT_FALSE(SAQRCodeTools::createQRForString(text, "X"));
    // Even the largest QR symbol holds fewer than 3000 bytes at its weakest correction, so 8000
    // fit at no level.
    EXPECT_FALSE(SAQRCodeTools::createQRForString(std::string(8000, 'a')));
}

TEST(QRCodeTools, ScalingKeepsEveryModuleAHardBlockOfPixels) {
    auto symbol = SAQRCodeTools::createQRForString("DEVICESHARE:sharp");
    ASSERT_TRUE(symbol);
    const size_t modules = size_t(symbol->extent().size.width);
    // One side is an exact multiple of the symbol, while modules * 3 + 2 forces a fractional
    // scale, where blocks cannot all be equally wide and smoothing would be tempting.
    for (CGFloat side : {CGFloat(163), CGFloat(modules * 5), CGFloat(modules * 3 + 2)}) {
        auto image = SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(symbol, side);
        ASSERT_TRUE(image) << side;
        EXPECT_EQ(image->scale(), 1);
        const size_t width = NimbravaTest::pixelWidth(image);
        // The expected width repeats the division and multiplication instead of using the side,
        // because the rounded product can fall just under a whole number and the cast then drops a
        // pixel.
        EXPECT_EQ(width, size_t(modules * (side / modules))) << side;
        EXPECT_EQ(NimbravaTest::pixelHeight(image), width);
        for (size_t y = 0; y < width; y += 3)
            for (size_t x = 0; x < width; ++x) {
                const auto p = NimbravaTest::pixelAt(image, x, y);
                // Smoothing would leave greys between 0 and 255 at the module edges. The assertion
                // ends the test at the first one instead of reporting each pixel.
                ASSERT_TRUE(p.r == 0 || p.r == 255) << side << " at " << x << "," << y << ": " << p;
            }
        EXPECT_EQ(readCodes(image), std::vector<std::string>{"DEVICESHARE:sharp"}) << side;
    }
    EXPECT_FALSE(SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(nullptr, 100));
    EXPECT_FALSE(SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(symbol, 0));
    EXPECT_FALSE(SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(symbol, -5));
}

TEST(QRCodeTools, LightPixelsTurnClearAndTheRestTakeTheColour) {
    struct Case {
        int r, g, b;
        bool clear;
    };
    // The cases fit a comparison of the channels as one number 0xRRGGBB with 0x999999. 0xA00000
    // lies above it and turns clear though it is dark; 0x98FFFF lies below it and stays though it
    // is bright.
    const std::vector<Case> cases{
        {0, 0, 0, false},          {152, 152, 152, false}, {153, 153, 153, true}, {255, 255, 255, true},
        {0x99, 0x99, 0x98, false}, {0x99, 0x99, 0x99, true}, {0xA0, 0, 0, true},  // red weighs most
        {0x98, 0xFF, 0xFF, false},
    };
    for (const auto& c : cases) {
        auto out = SAQRCodeTools::imageBlackToTransparent(solid(c.r, c.g, c.b), 10, 20, 30);
        ASSERT_TRUE(out);
        const auto p = NimbravaTest::pixelAt(out, 1, 1);
        if (c.clear) {
            EXPECT_EQ(p.a, 0) << c.r << "," << c.g << "," << c.b;
        } else {
            // Pixel lists alpha first, so this is an opaque pixel in the colour 10, 20, 30 passed
            // in, whatever shade the source had.
            EXPECT_EQ(p, (NimbravaTest::Pixel{255, 10, 20, 30})) << c.r << "," << c.g << "," << c.b;
        }
    }
    EXPECT_EQ(NimbravaTest::pixelWidth(SAQRCodeTools::imageBlackToTransparent(solid(0, 0, 0, 7, 5), 0, 0, 0)), 7u);
    EXPECT_FALSE(SAQRCodeTools::imageBlackToTransparent(nullptr, 0, 0, 0));
}

// The same picture as a colour image, which takes the drawing road of both steps.
UIImage::Ptr inColour(const CGImageRef& grey) {
    const size_t width = CGImageGetWidth(grey), height = CGImageGetHeight(grey);
    auto context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                         kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host);
    // The target has the size of the source, so each pixel is copied one to one and only the
    // storage changes.
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), grey);
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(context));
}

TEST(QRCodeTools, GreySymbolsComeOutAsTheDrawingRoadDrawsThem) {
    auto symbol = SAQRCodeTools::createQRForString("DEVICESHARE:Zq3vK8mW2pLx9TbR4nYc7HdE");
    ASSERT_TRUE(symbol);
    // Without grey storage here both pictures would take the same road and the comparison below
    // would prove nothing.
    ASSERT_EQ(symbol->bitmap()->storage(), CGImage::Storage::Gray);
    // The colour copy keeps the symbol's extent, so both roads work out the same scale from a
    // given side.
    auto colourSymbol = CIImage::imageWithBitmap(inColour(symbol->bitmap())->CGImage(), symbol->extent());
    for (CGFloat side : {CGFloat(163), CGFloat(180), CGFloat(255), CGFloat(97.5)}) {
        auto grey = SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(symbol, side);
        auto drawn = SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(colourSymbol, side);
        ASSERT_TRUE(grey && drawn) << side;
        ASSERT_EQ(NimbravaTest::pixelWidth(grey), NimbravaTest::pixelWidth(drawn)) << side;
        // Differences are counted and checked once, which gives one message per side rather than
        // one per pixel.
        size_t differing = 0;
        for (size_t y = 0; y < NimbravaTest::pixelHeight(grey); ++y)
            for (size_t x = 0; x < NimbravaTest::pixelWidth(grey); ++x)
                if (NimbravaTest::pixelAt(grey, x, y) != NimbravaTest::pixelAt(drawn, x, y)) ++differing;
        EXPECT_EQ(differing, 0u) << side;

        auto clearGrey = SAQRCodeTools::imageBlackToTransparent(grey, 0, 0, 0);
        // The input is the grey result redrawn in colour, not the drawn picture, so this compares
        // the recolouring alone.
        auto clearDrawn = SAQRCodeTools::imageBlackToTransparent(inColour(grey->CGImage()), 0, 0, 0);
        differing = 0;
        for (size_t y = 0; y < NimbravaTest::pixelHeight(clearGrey); ++y)
            for (size_t x = 0; x < NimbravaTest::pixelWidth(clearGrey); ++x)
                if (NimbravaTest::pixelAt(clearGrey, x, y) != NimbravaTest::pixelAt(clearDrawn, x, y)) ++differing;
        EXPECT_EQ(differing, 0u) << side;
    }
}

TEST(QRCodeTools, TheStepsAtOnceGiveTheSamePictureAsOneAfterTheOther) {
    auto symbol = SAQRCodeTools::createQRForString("DEVICESHARE:Zq3vK8mW2pLx9TbR4nYc7HdE");
    for (CGFloat side : {CGFloat(163), CGFloat(180), CGFloat(97.5), CGFloat(400)}) {
        auto apart = SAQRCodeTools::imageBlackToTransparent(SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(symbol, side), 0, 0, 0);
        auto together = SAQRCodeTools::transparentCodeImage(symbol, side, 0, 0, 0);
        ASSERT_TRUE(apart && together) << side;
        ASSERT_EQ(NimbravaTest::pixelWidth(apart), NimbravaTest::pixelWidth(together)) << side;
        ASSERT_EQ(NimbravaTest::pixelHeight(apart), NimbravaTest::pixelHeight(together)) << side;
        // The raw bytes are compared, so the clear pixels must agree in their hidden colour values
        // too, not only in alpha.
        EXPECT_EQ(apart->CGImage()->copyBytes(), together->CGImage()->copyBytes()) << side;
    }
    EXPECT_FALSE(SAQRCodeTools::transparentCodeImage(nullptr, 163, 0, 0, 0));
    EXPECT_FALSE(SAQRCodeTools::transparentCodeImage(symbol, 0, 0, 0, 0));
}

}  // namespace
}  // namespace QRShareTest
