#include <gtest/gtest.h>

#include <cairo.h>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "support/Pixels.h"

namespace {

// Alpha of the pixel at column x, row y.
int alphaAt(const UIImage::Ptr& image, int x, int y) { return NimbravaTest::pixelAt(image, size_t(x), size_t(y)).a; }

UIImage::Ptr leftHalfOpaque() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::blackColor()->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 2, 2));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}  // namespace

// An image's shape for the blend modes is its whole rectangle: destination-in keeps the destination
// only where the image has alpha, and clears it where the image is transparent.
TEST(UIImageBlendShape, DestinationInReachesTheTransparentPartOfTheImage) {
    auto shape = leftHalfOpaque();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(6, 2), false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::greenColor()->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 6, 2));
    shape->drawInRect(CGRectMake(0, 0, 4, 2), kCGBlendModeDestinationIn, 1);
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(alphaAt(result, 0, 1), 255);  // under the opaque half
    EXPECT_EQ(alphaAt(result, 3, 1), 0);    // under the transparent half
    EXPECT_EQ(alphaAt(result, 5, 1), 255);  // outside the image: untouched
}

TEST(UIImageBlendShape, NormalDrawingStillLeavesTheTransparentPartAlone) {
    auto shape = leftHalfOpaque();
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::greenColor()->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 4, 2));
    shape->drawInRect(CGRectMake(0, 0, 4, 2));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(alphaAt(result, 3, 1), 255);
}
