/*
 * Checks that a button built from two colour pairs gets a left-to-right gradient image for each
 * state, by sampling pixels of those images.
 */
#include <gtest/gtest.h>

#include "common/controls/ColorButton.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

TEST(ColorButton, GradientBackgroundsForNormalAndHighlighted) {
    auto button = NSAlloc<ColorButton>();
    button->initWithFrame(CGRectMake(10, 10, 120, 40), {UIColor::redColor(), UIColor::blueColor()},
                          {UIColor::greenColor(), UIColor::greenColor()}, 1, 8);
    auto normal = button->backgroundImageForState(UIControlStateNormal);
    auto highlighted = button->backgroundImageForState(UIControlStateHighlighted);
    ASSERT_TRUE(normal && highlighted);
    EXPECT_EQ(normal->size(), CGSizeMake(120, 40));
    // Columns 0 and 119 are the two ends of the 120-wide image, where the blend is close to the
    // pure colours. The highlighted pair is green twice, so its middle can be held to a tighter
    // tolerance.
    EXPECT_TRUE(pixelAt(normal, 0, 20).near(kRed, 8));
    EXPECT_TRUE(pixelAt(normal, 119, 20).near(kBlue, 8));
    EXPECT_TRUE(pixelAt(highlighted, 60, 20).near(kGreen, 1));
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 8);
    EXPECT_TRUE(button->layer()->masksToBounds());
    EXPECT_EQ(button->frame(), CGRectMake(10, 10, 120, 40));
}

}  // namespace
