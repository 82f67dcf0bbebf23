// ColorButton, YLButton, HSLightButton, SABackButtonView and the image-and-title arrangements.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>

#include "CoreGraphics/CGImage.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "common/controls/ColorButton.h"
#include "common/tools/QZCCreatImage.h"
#include "common/controls/HSLightButton.h"
#include "common/controls/SABackButtonView.h"
#include "common/categories/UIButton+ImageTitleSpacing.h"
#include "common/categories/UIButton+ImageTitleStyle.h"
#include "common/controls/YLButton.h"
#include "support/GeometryPrinters.h"
#include "support/Pixels.h"

namespace {

// Draws a solid red image at scale 1, so its side in points is also its side in pixels. The image
// has to be fetched before the context is ended, and each begin needs its matching end.
UIImage::Ptr square(CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), false, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, side, side));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The colour of a pixel of an opaque image at scale 1, as 0xffRRGGBB.
uint32_t pixel(const UIImage::Ptr& image, size_t x, size_t y) {
    // Forcing the top byte to 0xff leaves only the colour to decide when two pixels are compared.
    return NimbravaTest::pixelAt(image, x, y).word() | 0xff000000u;
}

// Shifts red down from bits 16 to 23: 0xffff0000 gives 255, while blueLevel gives 0 for the same
// value.
int redLevel(uint32_t pixel) { return int((pixel >> 16) & 0xff); }
int blueLevel(uint32_t pixel) { return int(pixel & 0xff); }

TEST(ColorButton, GradientBackgroundsOfTheFrameSize) {
    auto button = NSAlloc<ColorButton>();
    // The first colour list is for the normal state and the second for the highlighted one; 1 is
    // the left-to-right direction and 8 the corner radius.
    button->initWithFrame(CGRectMake(0, 0, 100, 40), {UIColor::redColor(), UIColor::blueColor()},
                          {UIColor::greenColor(), UIColor::blackColor()}, 1, 8);
    auto normal = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->size(), CGSizeMake(100, 40));
    EXPECT_EQ(normal->scale(), 1);
    // Left to right: red at the left, blue at the right, the same down each column.
    EXPECT_GT(redLevel(pixel(normal, 0, 20)), 250);
    EXPECT_LT(blueLevel(pixel(normal, 0, 20)), 5);
    EXPECT_GT(blueLevel(pixel(normal, 99, 20)), 250);
    EXPECT_LT(redLevel(pixel(normal, 99, 20)), 5);
    // Halfway along the 100 points red has dropped to about half of 255, so 128 with a small
    // tolerance.
    EXPECT_NEAR(redLevel(pixel(normal, 50, 20)), 128, 4);
    EXPECT_EQ(pixel(normal, 50, 0), pixel(normal, 50, 39));
    ASSERT_TRUE(button->backgroundImageForState(UIControlStateHighlighted));
    EXPECT_EQ(button->layer()->cornerRadius(), 8);
    EXPECT_TRUE(button->layer()->masksToBounds());

    // Top to bottom for type 0; nothing without colours.
    auto vertical = QZCCreatImage::creatImageFromColors({UIColor::redColor(), UIColor::blueColor()}, 0,
                                                        CGRectMake(0, 0, 100, 40));
    // The bound is looser than for the horizontal gradient because 40 rows share the same range:
    // each row changes by about 6.4 levels, against about 2.6 for each of 100 columns.
    EXPECT_GT(redLevel(pixel(vertical, 50, 0)), 245);
    EXPECT_GT(blueLevel(pixel(vertical, 50, 39)), 245);
    EXPECT_EQ(pixel(vertical, 0, 20), pixel(vertical, 99, 20));
    // An empty colour list gives a null image rather than a blank one.
    EXPECT_FALSE(QZCCreatImage::creatImageFromColors({}, 1, CGRectMake(0, 0, 100, 40)));
}

TEST(YLButton, FixedRectanglesWhenSet) {
    auto button = NSAlloc<YLButton>();
    button->initWithFrame(CGRectMake(0, 0, 100, 100));
    button->setTitle("Album", UIControlStateNormal);
    button->setImage(square(20), UIControlStateNormal);
    button->layoutIfNeeded();
    // Copied before any rectangle is set, as the reference for the button's ordinary layout.
    const CGRect platformTitle = button->titleLabel()->frame();
    // A zero rectangle counts as not set, so the title must stay where the ordinary layout put it.
    button->setTitleRect(CGRectZero);
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), platformTitle);
    button->setTitleRect(CGRectMake(0, 70, 100, 20));
    button->setImageRect(CGRectMake(40, 10, 20, 20));
    // layoutIfNeeded does work only when a layout is pending, so the new frames also show that
    // setting the rectangles asked for one.
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(0, 70, 100, 20));
    EXPECT_EQ(button->imageView()->frame(), CGRectMake(40, 10, 20, 20));
}

TEST(HSLightButton, ImageAboveTheTitle) {
    auto button = NSAlloc<HSLightButton>();
    button->initWithFrame(CGRectMake(0, 0, 80, 80));
    button->setTitle("Torch", UIControlStateNormal);
    button->setImage(square(30), UIControlStateNormal);
    button->layoutIfNeeded();
    // The 30-point image is centred in the 80-point width, (80 - 30) / 2 = 25. The title starts at
    // 40, which is 10 below the image, and takes the full width so that its centred text lines up.
    EXPECT_EQ(button->imageView()->frame().origin, CGPointMake(25, 0));
    CGRect title = button->titleLabel()->frame();
    EXPECT_EQ(title.origin, CGPointMake(0, 40));
    EXPECT_EQ(title.size.width, 80);
    EXPECT_EQ(button->titleLabel()->textAlignment(), NSTextAlignmentCenter);
}

// A plain UIView rejects points outside its bounds before it asks its subviews. This container has
// to offer such points to its direct subviews, yet still return itself for its own empty area and
// null where nothing lies.
TEST(SABackButtonView, SubviewsTakeTouchesOutsideItsBounds) {
    auto container = NSAlloc<SABackButtonView>();
    container->initWithFrame(CGRectMake(0, 0, 40, 40));
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(20, 0, 60, 40));  // reaches 40 points past the right edge
    container->addSubview(button);
    auto inner = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    button->addSubview(inner);
    // x = 70 is past the container's 40 points but inside the button, which spans 20 to 80.
    EXPECT_EQ(container->hitTest(CGPointMake(70, 20), nullptr), button);
    EXPECT_EQ(container->hitTest(CGPointMake(25, 5), nullptr), button);  // the subview, not the deeper view
    EXPECT_EQ(container->hitTest(CGPointMake(10, 20), nullptr), container);
    // x = 90 is beyond both the container and the button.
    EXPECT_EQ(container->hitTest(CGPointMake(90, 20), nullptr), nullptr);
    container->setAlpha(0.01);
    // The same point found the button above; a container this faint takes no touches, and its
    // subviews go with it.
    EXPECT_EQ(container->hitTest(CGPointMake(70, 20), nullptr), nullptr);
}

// The 200 by 120 frame puts the centre at (100, 60), which the stacked arrangement is measured
// against.
UIButton::Ptr imageAndTitleButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 200, 120));
    button->setImage(square(20), UIControlStateNormal);
    button->setTitle("Record", UIControlStateNormal);
    return button;
}

TEST(ImageTitleStyle, ArrangementsByStyle) {
    auto plain = imageAndTitleButton();
    plain->layoutIfNeeded();
    // Frames without any insets, the baseline for the gap in the side-by-side style.
    const CGRect image0 = plain->imageView()->frame(), title0 = plain->titleLabel()->frame();

    auto side = imageAndTitleButton();
    ImageTitleStyle::setButtonImageTitleStyle(side, 0, 10);
    // Half of the spacing of 10 goes to each part. Opposite left and right insets shift a part
    // without resizing it, so the title moves 5 right and the image 5 left.
    EXPECT_EQ(side->titleEdgeInsets(), UIEdgeInsetsMake(0, 5, 0, -5));
    EXPECT_EQ(side->imageEdgeInsets(), UIEdgeInsetsMake(0, -5, 0, 5));
    side->layoutIfNeeded();
    // The gap is compared with the baseline gap plus 10, since the spacing is added to whatever
    // the ordinary layout leaves.
    EXPECT_NEAR(CGRectGetMinX(side->titleLabel()->frame()) - CGRectGetMaxX(side->imageView()->frame()),
                CGRectGetMinX(title0) - CGRectGetMaxX(image0) + 10, 0.5);

    // Image above the title, the pair centred vertically, both centred horizontally.
    auto stacked = imageAndTitleButton();
    ImageTitleStyle::setButtonImageTitleStyle(stacked, 3, 8);
    stacked->layoutIfNeeded();
    const CGRect image = stacked->imageView()->frame(), title = stacked->titleLabel()->frame();
    EXPECT_NEAR(CGRectGetMinY(title) - CGRectGetMaxY(image), 8, 0.5);
    EXPECT_NEAR(CGRectGetMidX(image), 100, 0.5);
    EXPECT_NEAR(CGRectGetMidX(title), 100, 0.5);
    // The midpoint from the image's top to the title's bottom has to be 60, half of the button's
    // height, so the pair is centred as one block.
    EXPECT_NEAR(CGRectGetMinY(image) + (CGRectGetMaxY(title) - CGRectGetMinY(image)) / 2, 60, 0.5);

    // Without a title, and for unknown styles: zero insets.
    auto untitled = UIButton::buttonWithType(UIButtonTypeCustom);
    untitled->setImage(square(20), UIControlStateNormal);
    // Starts from insets other than zero, so the expectation shows that the call resets them
    // rather than leaving them alone.
    untitled->setTitleEdgeInsets(UIEdgeInsetsMake(1, 1, 1, 1));
    ImageTitleStyle::setButtonImageTitleStyle(untitled, 3, 8);
    EXPECT_EQ(untitled->titleEdgeInsets(), UIEdgeInsetsZero);
    auto unknown = imageAndTitleButton();
    ImageTitleStyle::setButtonImageTitleStyle(unknown, 11, 8);
    EXPECT_EQ(unknown->imageEdgeInsets(), UIEdgeInsetsZero);
}

TEST(ImageTitleSpacing, InsetsByStyle) {
    auto button = imageAndTitleButton();
    button->layoutIfNeeded();
    // The image insets depend on the title's size, which varies with the font, so it is measured
    // instead of written as a number.
    const CGSize label = button->titleLabel()->intrinsicContentSize();
    ImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, ImageTitleSpacing::ButtonEdgeInsetsStyleRight, 10);
    // With the image on the right the two parts swap places: the title moves left by the image's
    // 20 plus half the spacing, 25, and the image moves right by the title's width plus 5.
    EXPECT_EQ(button->titleEdgeInsets(), UIEdgeInsetsMake(0, -25, 0, 25));
    EXPECT_EQ(button->imageEdgeInsets(), UIEdgeInsetsMake(0, label.width + 5, 0, -label.width - 5));
    ImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, ImageTitleSpacing::ButtonEdgeInsetsStyleTop, 10);
    // With the image on top, the left inset of -20 cancels the image's width, and the bottom inset
    // is its height plus half the spacing: -(20 + 5) = -25.
    EXPECT_EQ(button->titleEdgeInsets(), UIEdgeInsetsMake(0, -20, -25, 0));
    EXPECT_EQ(button->imageEdgeInsets(), UIEdgeInsetsMake(-label.height - 5, 0, 0, -label.width));
    ImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, 7, 10);
    // The Top style left insets behind, so an unknown style has to clear them actively.
    EXPECT_EQ(button->titleEdgeInsets(), UIEdgeInsetsZero);
}

}  // namespace
