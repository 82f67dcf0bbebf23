/*
 * Checks the stack of drawing contexts and the image renderer by reading back pixels and sizes.
 * Beginning an image context makes it current, drawing calls go to whichever context is current,
 * and each begin or push needs its matching end or pop. The renderer does this pairing itself
 * around a callback. The main screen's scale is shared by the whole process, so the test that
 * changes it also sets it back.
 */
#include <gtest/gtest.h>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIImage.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

TEST(UIGraphics, ImageContextsAreYDownWithTheScale) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5.2), false, 2);
    CGContextRef c = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(c);
    EXPECT_EQ(CGBitmapContextGetWidth(c), 20u);
    // At scale 2 the 5.2 points become 10.4 pixels. The image reports the rounded size in points,
    // 11 / 2 = 5.5, and not the height that was asked for.
    EXPECT_EQ(CGBitmapContextGetHeight(c), 11u);  // 10.4 rounds up
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 10, 1));  // the top point row
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(10, 5.5));
    // One point is two pixels high here, so pixel rows 0 and 1 are red and row 2 is still clear.
    EXPECT_TRUE(pixelAt(image, 3, 1).near(kRed));
    EXPECT_TRUE(pixelAt(image, 3, 2).near(kClear));

    // Scale 0 takes the main screen's; opaque contexts start black and have no alpha.
    UIGraphicsSetMainScreenScale(3);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), true, 0);
    auto opaque = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Puts the shared scale back to 2 for the tests that follow. The image already made keeps its
    // scale of 3, and 2 points give 6 pixels.
    UIGraphicsSetMainScreenScale(2);
    EXPECT_EQ(opaque->scale(), 3);
    EXPECT_EQ(CGImageGetWidth(opaque->CGImage()), 6u);
    EXPECT_EQ(CGImageGetAlphaInfo(opaque->CGImage()), kCGImageAlphaNoneSkipFirst);
    EXPECT_TRUE(pixelAt(opaque, 1, 1).near(kBlack));
    // The plain form has scale 1.
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext()->scale(), 1);
    UIGraphicsEndImageContext();
}

TEST(UIGraphics, ContextsNestAndFailedOnesKeepTheStackBalanced) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    // The failed begin still takes a place on the stack, so the matching end removes that place
    // and not the outer context.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 4), false, 1);  // no pixels: no context
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    UIRectFill(CGRectMake(0, 0, 4, 4));  // harmless
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext().get(), outer.get());
    // A pushed plain context is not an image context.
    auto bitmap = CGContext::makeBitmap(2, 2);
    UIGraphicsPushContext(bitmap);
    // An image can be taken only while an image context is on top; after the pop below, the outer
    // one is on top again.
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsPopContext();
    EXPECT_TRUE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    UIGraphicsEndImageContext();  // unbalanced: ignored
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
}

// The frame is one point wide and lies inside its rectangle. It covers columns 2 and 7 of the
// rectangle from 2 to 8, and the middle stays clear.
TEST(UIGraphics, FramesAndClips) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 10), false, 1);
    UIColor::blueColor()->setFill();
    UIRectFrame(CGRectMake(2, 2, 6, 6));
    // Set after the frame is drawn, or the frame's right side at column 7 would be cut off. The
    // green row is then limited to columns 0 to 4.
    UIRectClip(CGRectMake(0, 0, 5, 10));
    UIColor::greenColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 10, 1));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_TRUE(pixelAt(image, 2, 5).near(kBlue));
    EXPECT_TRUE(pixelAt(image, 7, 5).near(kBlue));
    EXPECT_TRUE(pixelAt(image, 4, 4).near(kClear));
    EXPECT_TRUE(pixelAt(image, 3, 0).near(kGreen));
    EXPECT_TRUE(pixelAt(image, 7, 0).near(kClear));
}

TEST(UIGraphicsImageRenderer, DrawsWithActionsIntoImagesAndData) {
    auto format = UIGraphicsImageRendererFormat::defaultFormat();
    EXPECT_EQ(format->scale(), 2);
    format->setScale(1);
    auto renderer = NSAlloc<UIGraphicsImageRenderer>();
    renderer->initWithBounds(CGRectMake(10, 10, 8, 4), format);
    bool ran = false;
    auto image = renderer->imageWithActions([&](UIGraphicsImageRendererContext& context) {
        ran = true;
        // Makes the renderer's context the current one too, so functions that draw without a
        // context argument reach the same picture.
        EXPECT_EQ(UIGraphicsGetCurrentContext().get(), context.CGContext().get());
        UIColor::redColor()->setFill();
        context.fillRect(CGRectMake(10, 10, 4, 4));  // the bounds' origin is the top left
        EXPECT_TRUE(context.currentImage());
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(8, 4));
    EXPECT_TRUE(pixelAt(image, 1, 1).near(kRed));
    EXPECT_TRUE(pixelAt(image, 6, 1).near(kClear));

    // No format is passed, so the default scale of 2 applies and 40 x 20 points become 80 x 40
    // pixels.
    auto wide = UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(40, 20));
    auto png = wide->PNGDataWithActions([](UIGraphicsImageRendererContext& c) {
        UIColor::blueColor()->setFill();
        c.fillRect(CGRectMake(0, 0, 40, 20));
    });
    ASSERT_TRUE(png);
    auto back = UIImage::imageWithData(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), CGSizeMake(80, 40));  // pixels of a scale-2 picture, read at scale 1
    auto jpeg = wide->JPEGDataWithCompressionQuality(0.8, [](UIGraphicsImageRendererContext&) {});
    ASSERT_TRUE(jpeg);
    // A JPEG stream starts with the marker FF D8, so the first byte is enough to tell that the
    // data was encoded as one.
    EXPECT_EQ(jpeg->bytes()[0], 0xFF);
    // A width of zero leaves no pixels to draw, so the result is null.
    EXPECT_FALSE(UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(0, 10))->imageWithActions(nullptr));
}

}  // namespace
