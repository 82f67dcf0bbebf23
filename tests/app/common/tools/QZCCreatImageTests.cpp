/*
 * Renders the gradients of QZCCreatImage into bitmaps and reads single pixels back to prove
 * direction and colour spread. The type number picks the line the colours run along, and the same
 * number is given to the image, the pattern colour and the layer. Missing colours or an empty size
 * must end in an empty result. The layer is not rendered; its properties are compared instead.
 */
#include <gtest/gtest.h>

#include "PLXUIKit/UIColor+LVColor.h"
#include "common/tools/QZCCreatImage.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"
#include "support/TestSupport.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

// A red-to-blue image of 100 × 60: which corner is red, which blue, per type.
TEST(QZCCreatImage, GradientTypesRunAlongTheirLines) {
    struct Case {
        NSInteger type;
        CGPoint red, blue;       // the pure ends
        CGPoint mixed;           // halfway: half of each
    } cases[] = {
        {0, {50, 0}, {50, 59}, {50, 30}},  // top to bottom
        {1, {0, 30}, {99, 30}, {50, 30}},  // left to right
        {2, {0, 0}, {99, 59}, {50, 30}},   // top-left to bottom-right
        {3, {99, 0}, {0, 59}, {50, 30}},   // top-right to bottom-left
        {7, {50, 0}, {50, 59}, {50, 30}},  // any other: top to bottom
    };
    for (const auto& c : cases) {
        // The origin (5, 5) must not reach the result: only the 100 × 60 size counts, and at scale
        // 1 the points in the table are pixel positions too.
        auto image = QZCCreatImage::creatImageFromColors({UIColor::redColor(), UIColor::blueColor()}, c.type,
                                                          CGRectMake(5, 5, 100, 60));
        ASSERT_TRUE(image) << c.type;
        EXPECT_EQ(pixelWidth(image), 100u);
        EXPECT_EQ(pixelHeight(image), 60u);
        EXPECT_DOUBLE_EQ(image->scale(), 1);
        Pixel red = pixelAt(image, int(c.red.x), int(c.red.y)), blue = pixelAt(image, int(c.blue.x), int(c.blue.y));
        EXPECT_TRUE(red.near(kRed, 8)) << c.type << " " << red;
        EXPECT_TRUE(blue.near(kBlue, 8)) << c.type << " " << blue;
        Pixel mid = pixelAt(image, int(c.mixed.x), int(c.mixed.y));
        // Pixel 50 lies half a pixel past the middle of 100, so about 126 of 255 is expected for
        // red; the margin of 12 covers this and rounding.
        EXPECT_NEAR(mid.r, 128, 12) << c.type << " " << mid;
        EXPECT_NEAR(mid.b, 128, 12) << c.type << " " << mid;
        EXPECT_EQ(mid.a, 255);
    }
}

TEST(QZCCreatImage, OneColourTwiceIsSolidAndThreeColoursSpreadEvenly) {
    auto line = QZCCreatImage::creatImageFromColors({UIColor::greenColor(), UIColor::greenColor()}, 1,
                                                     CGRectMake(0, 0, 40, 1));
    ASSERT_TRUE(line);
    for (int x : {0, 20, 39}) EXPECT_TRUE(pixelAt(line, x, 0).near(kGreen, 1)) << x;

    // A width of 101 gives a true middle column: pixel 50 has its centre at 50.5, exactly half,
    // where the second of three evenly spread colours is pure.
    auto three = QZCCreatImage::creatImageFromColors({UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()},
                                                      1, CGRectMake(0, 0, 101, 4));
    EXPECT_TRUE(pixelAt(three, 50, 2).near(kGreen, 8)) << pixelAt(three, 50, 2);
}

TEST(QZCCreatImage, NoColoursOrNoSizeGiveNoImage) {
    EXPECT_FALSE(QZCCreatImage::creatImageFromColors({}, 0, CGRectMake(0, 0, 10, 10)));
    // A list that holds nothing but a null colour counts as having no colours.
    EXPECT_FALSE(QZCCreatImage::creatImageFromColors({nullptr}, 0, CGRectMake(0, 0, 10, 10)));
    EXPECT_FALSE(QZCCreatImage::creatImageFromColors({UIColor::redColor()}, 0, CGRectMake(0, 0, 0, 10)));
    EXPECT_FALSE(QZCCreatImage::creatColorFromColors({}, 0, CGRectMake(0, 0, 10, 10)));
    EXPECT_TRUE(QZCCreatImage::creatColorFromColors({UIColor::redColor(), UIColor::blueColor()}, 1,
                                                    CGRectMake(0, 0, 10, 10)));
}

TEST(QZCCreatImage, GradientLayerFillsItsFirstHalfWithTheFirstColour) {
    std::vector<CGColor> colors{UIColor::redColor()->CGColor(), UIColor::blueColor()->CGColor()};
    auto across = QZCCreatImage::creatLayerFromColors(colors, 1, CGRectMake(0, 0, 80, 20));
    EXPECT_EQ(across->colors(), colors);
    // Before its first stop a gradient keeps the first colour, so of 80 points the left 40 stay
    // red and the blend to blue fills the rest.
    EXPECT_EQ(across->locations(), (std::vector<CGFloat>{0.5, 1}));
    EXPECT_EQ(across->startPoint(), CGPointMake(0, 0));
    EXPECT_EQ(across->endPoint(), CGPointMake(1, 0));
    EXPECT_EQ(across->frame(), CGRectMake(0, 0, 80, 20));
    // Unlike the images, layers know no diagonals: types 2 and 3 run top to bottom here.
    for (NSInteger type : {0, 2, 3, 9})
        EXPECT_EQ(QZCCreatImage::creatLayerFromColors(colors, type, CGRectZero)->endPoint(), CGPointMake(0, 1)) << type;
}

}  // namespace
