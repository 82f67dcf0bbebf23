/*
 * Runs small striped bitmaps through the blur and median filters and checks both the extents and
 * the pixels that come out. A CGImage is wrapped as a CIImage, run sets it on a named filter and
 * returns the output image, and a CIContext renders a rectangle of that output back to a CGImage,
 * which pixel then samples. Extents may start at negative coordinates, while rendered pictures
 * count columns and rows from 0, so the sampled positions are shifted by the margin a filter adds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreImage/CoreImage.h"

namespace {

// A w x h bitmap, opaque white with a black vertical stripe in the middle column.
CGImageRef stripe(size_t w, size_t h) {
    auto context = CGBitmapContextCreate(nullptr, w, h, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, double(w), double(h)));
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    // The integer division picks the middle column of an odd width: 20 for 41, 4 for 9.
    CGContextFillRect(context, CGRectMake(double(w / 2), 0, 1, double(h)));
    return CGBitmapContextCreateImage(context);
}

// RGBA of a pixel, rows from the top.
std::vector<int> pixel(const CGImageRef& image, size_t x, size_t y) {
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    std::vector<uint8_t> bytes(w * h * 4);
    // The context draws straight into bytes, which start at zero, so places the image leaves
    // transparent read as 0 in all four components.
    auto context = CGBitmapContextCreate(bytes.data(), w, h, 8, w * 4, CGColorSpaceCreateDeviceRGB(),
                                         kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(context, CGRectMake(0, 0, double(w), double(h)), image);
    const uint8_t* p = &bytes[(y * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The radius is set only when given, because the median filter refuses that key. An unknown filter
// name records a failure and gives null.
CIImage::Ptr run(const std::string& name, const CIImage::Ptr& input, std::optional<double> radius = std::nullopt) {
    auto filter = CIFilter::filterWithName(name);
    EXPECT_TRUE(filter) << name;
    if (!filter) return nullptr;
    EXPECT_TRUE(filter->setValue(input, kCIInputImageKey));
    if (radius) filter->setValue(*radius, kCIInputRadiusKey);
    return filter->outputImage();
}

TEST(CoreImage, OnlyTheKnownFiltersAndKeys) {
    EXPECT_FALSE(CIFilter::filterWithName("CISepiaTone"));
    EXPECT_FALSE(CIFilter::filterWithName(""));
    auto median = CIFilter::filterWithName("CIMedianFilter");
    EXPECT_FALSE(median->setValue(3, kCIInputRadiusKey));
    EXPECT_FALSE(median->setValue(3, "inputIntensity"));
    EXPECT_FALSE(median->outputImage());  // no input yet
    EXPECT_FALSE(CIImage::imageWithCGImage(nullptr));
}

TEST(CoreImage, GaussianBlurGrowsByThreeDeviationsAndSpreadsTheStripe) {
    auto input = CIImage::imageWithCGImage(stripe(41, 30));
    EXPECT_EQ(input->extent(), CGRectMake(0, 0, 41, 30));
    auto output = run("CIGaussianBlur", input, 2.0);
    ASSERT_TRUE(output);
    // Three deviations of 2 add 6 on each side: 41 + 12 = 53 and 30 + 12 = 42, with the origin at
    // -6.
    EXPECT_EQ(output->extent(), CGRectMake(-6, -6, 53, 42));
    CGImageRef picture = CIContext::context()->createCGImage(output, output->extent());
    ASSERT_TRUE(picture);
    EXPECT_EQ(CGImageGetWidth(picture), 53u);
    EXPECT_EQ(CGImageGetHeight(picture), 42u);
    // The margin moves input column 20, the stripe, to picture column 26. Column 16 is ten away
    // from it, beyond the blur's reach of 6, and row 21 is far enough from the top and bottom for
    // the margin not to lighten anything.
    auto centre = pixel(picture, 26, 21), beside = pixel(picture, 28, 21), far = pixel(picture, 16, 21);
    EXPECT_LT(centre[0], 230);                 // the stripe, softened
    EXPECT_GT(beside[0], centre[0]);           // lighter away from it
    EXPECT_EQ(far, (std::vector<int>{255, 255, 255, 255}));
    // Column 0 is the outermost column of the margin, where only the tail of the blur arrives.
    EXPECT_LT(pixel(picture, 0, 21)[3], 40);   // the margin fades out
    EXPECT_EQ(run("CIGaussianBlur", input, 0.0)->extent(), input->extent());
}

TEST(CoreImage, BoxBlurAndMedian) {
    auto input = CIImage::imageWithCGImage(stripe(9, 5));
    auto box = run("CIBoxBlur", input, 1.0);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->extent(), CGRectMake(-1, -1, 11, 7));
    CGImageRef boxed = CIContext::context()->createCGImage(box, box->extent());
    // Column 5 is input column 4, the stripe, after the margin of 1. Its box spans one black and
    // two white columns, so 255 * 2 / 3 = 170.
    EXPECT_NEAR(pixel(boxed, 5, 3)[0], 170, 2);  // a third of the box is black

    // A one-pixel stripe is no median of its neighbourhood: it goes.
    auto median = run("CIMedianFilter", input);
    EXPECT_EQ(median->extent(), input->extent());
    CGImageRef cleaned = CIContext::context()->createCGImage(median, median->extent());
    EXPECT_EQ(pixel(cleaned, 4, 2), (std::vector<int>{255, 255, 255, 255}));
}

TEST(CoreImage, ContextRendersAPartInCoreImageCoordinates) {
    auto context = CIContext::context();
    // Left half white, right half black: a crop of x 5...9 is all black whatever y counts from.
    auto bitmap = CGBitmapContextCreate(nullptr, 10, 4, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(bitmap, 1, 1, 1, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 5, 4));
    CGContextSetRGBFillColor(bitmap, 0, 0, 0, 1);
    CGContextFillRect(bitmap, CGRectMake(5, 0, 5, 4));
    // The extent starts at x = -5, so bitmap columns 5 to 9, the black half, lie at x 0 to 4. The
    // crop below therefore takes exactly that half; ignoring the origin would give the white one.
    auto image = CIImage::imageWithBitmap(CGBitmapContextCreateImage(bitmap), CGRectMake(-5, 2, 10, 4));
    CGImageRef right = context->createCGImage(image, CGRectMake(0, 2, 5, 4));
    ASSERT_TRUE(right);
    EXPECT_EQ(CGImageGetWidth(right), 5u);
    EXPECT_EQ(pixel(right, 0, 0), (std::vector<int>{0, 0, 0, 255}));
    // A rectangle wholly outside the extent yields no image rather than an empty one.
    EXPECT_FALSE(context->createCGImage(image, CGRectMake(100, 100, 5, 5)));
    EXPECT_FALSE(context->createCGImage(nullptr, CGRectMake(0, 0, 5, 5)));
}

}  // namespace
