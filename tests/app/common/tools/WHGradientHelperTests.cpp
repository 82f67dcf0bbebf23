/*
 * Checks the gradient helper in two ways: by sampling pixels of the images it draws, and by
 * inspecting the layers and the animation it attaches to views. Image tests compare colours near
 * the two ends of a gradient with wide limits, not exact values. Layer tests rely on the order of
 * sublayers, where the front of the list is the lowest layer and the back the topmost.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "QuartzCore/CAGradientLayer.h"
#include "common/tools/WHGradientHelper.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

TEST(WHGradientHelper, LinearImagesRunByTheirDirection) {
    // The points lie one or two pixels from the ends of a 100-point image, where about 98 % of the
    // end colour remains: roughly 250 of 255, above the limit of 230. Type 9 stands for a value
    // with no direction of its own.
    struct Case {
        NSInteger type;
        CGPoint red, blue;
    } cases[] = {
        {0, {1, 50}, {98, 50}},  // left to right
        {1, {50, 1}, {50, 98}},  // top to bottom
        {2, {1, 1}, {98, 98}},   // top-left to bottom-right
        {3, {1, 98}, {98, 1}},   // bottom-left to top-right
        {9, {50, 1}, {50, 98}},  // the layer's own: top to bottom
    };
    for (const auto& c : cases) {
        auto image = WHGradientHelper::getLinearGradientImage(UIColor::redColor(), UIColor::blueColor(), c.type,
                                                              CGSizeMake(100, 100));
        ASSERT_TRUE(image) << c.type;
        EXPECT_EQ(image->size(), CGSizeMake(100, 100));
        // Sample points are in points, so they are multiplied by whatever scale the image reports.
        CGFloat s = image->scale();
        Pixel red = pixelAt(image, int(c.red.x * s), int(c.red.y * s));
        Pixel blue = pixelAt(image, int(c.blue.x * s), int(c.blue.y * s));
        EXPECT_GT(red.r, 230) << c.type << " " << red;
        EXPECT_GT(blue.b, 230) << c.type << " " << blue;
    }
    // Without a size the image is 200 by 200.
    EXPECT_EQ(WHGradientHelper::getLinearGradientImage(UIColor::redColor(), UIColor::blueColor(), 0)->size(),
              CGSizeMake(200, 200));
    // A missing colour gives no image.
    EXPECT_FALSE(WHGradientHelper::getLinearGradientImage(nullptr, UIColor::blueColor(), 0));
}

TEST(WHGradientHelper, RadialImageFromTheCentreOutwards) {
    auto image = WHGradientHelper::getRadialGradientImage(UIColor::whiteColor(), UIColor::blackColor(),
                                                          CGSizeMake(100, 100));
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->scale(), 1);
    Pixel centre = pixelAt(image, 50, 50), edge = pixelAt(image, 99, 50);
    EXPECT_GT(centre.r, 245) << centre;
    // Asks just for a clear darkening towards the edge, so the exact fall-off may change without
    // breaking the test.
    EXPECT_LT(edge.r, centre.r - 100) << edge;
    EXPECT_EQ(WHGradientHelper::getRadialGradientImage(UIColor::whiteColor(), UIColor::blackColor())->size(),
              CGSizeMake(200, 200));
}

TEST(WHGradientHelper, RainbowAnimationAndLayers) {
    auto animation = WHGradientHelper::createGradientChromatoKeyAnimation();
    EXPECT_EQ(animation->keyPath(), "colors");
    EXPECT_DOUBLE_EQ(animation->duration(), 6);
    EXPECT_FALSE(animation->isRemovedOnCompletion());
    EXPECT_FLOAT_EQ(animation->repeatCount(), FLT_MAX);
    // Thirteen values make twelve equal steps, so the key time at index 3 is 3 / 12 = 0.25.
    ASSERT_EQ(animation->values().size(), 13u);
    ASSERT_EQ(animation->keyTimes().size(), 13u);
    EXPECT_DOUBLE_EQ(animation->keyTimes()[3], 0.25);
    const auto* first = animation->values()[0].get<std::vector<CGColor>>();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[0], UIColor::colorWithHue(0.63, 0.69, 0.88, 1)->CGColor());
    EXPECT_EQ((*first)[1], UIColor::colorWithHue(0.75, 0.69, 0.88, 1)->CGColor());

    auto view = NSNew<UIView>();
    view->setFrame(CGRectMake(10, 10, 120, 40));
    auto child = NSNew<UIView>();
    // Added before the gradient, so the checks can show that the gradient layer goes in below
    // existing content: it is first in the list and the child's layer last.
    view->addSubview(child);
    WHGradientHelper::addGradientChromatoAnimation(view);
    auto layer = std::dynamic_pointer_cast<CAGradientLayer>(view->layer()->sublayers().front());
    ASSERT_TRUE(layer);
    // The frame starts at zero, not at the view's own offset of 10, because a sublayer is placed
    // in its parent's coordinates.
    EXPECT_EQ(layer->frame(), CGRectMake(0, 0, 120, 40));
    EXPECT_TRUE(layer->animationForKey("chromateAnimate"));
    EXPECT_EQ(view->layer()->sublayers().back(), child->layer());
    // The animation repeats practically without end and is not removed on completion, so it is
    // taken off by hand.
    layer->removeAllAnimations();
    WHGradientHelper::addGradientChromatoAnimation(nullptr);

    auto label = NSNew<UILabel>();
    label->setText("Feedback");
    WHGradientHelper::addLinearGradientForLableText(view, label, UIColor::redColor(), UIColor::blueColor());
    EXPECT_EQ(label->superview(), view);
    // Unlike the animated background, the text gradient goes on top, so it is the last sublayer.
    auto text = std::dynamic_pointer_cast<CAGradientLayer>(view->layer()->sublayers().back());
    ASSERT_TRUE(text);
    // As the mask, the label's layer lets the gradient show only where the label draws something,
    // which is its glyphs.
    EXPECT_EQ(text->mask(), label->layer());
    EXPECT_EQ(text->frame(), CGRectMake(0, 0, 120, 40));
    EXPECT_EQ(text->endPoint(), CGPointMake(1, 0));
}

}  // namespace
