#include <gtest/gtest.h>

#include "platform/UIKit/LayerTestSupport.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"

namespace {

using LayerTest::Pixel;
using LayerTest::pixel;

const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};

CALayer::Ptr solid(CGRect frame, const CGColor& color) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

// What opaque layers hide is skipped, and the picture stays what it would be without the skipping.
TEST(CARendererOcclusion, HiddenDrawingIsSkippedWithoutChangingThePicture) {
    auto root = solid(CGRectMake(0, 0, 100, 100), CGColor::rgb(0, 1, 0));
    auto renderer = CARenderer::rendererWithSize({100, 100}, 1);
    renderer->setLayer(root);
    // Under: a green root and a blue layer; over them two opaque red strips covering everything
    // together, and a translucent layer on top.
    auto under = solid(CGRectMake(10, 10, 30, 30), CGColor::rgb(0, 0, 1));
    auto top = solid(CGRectMake(0, 0, 100, 50), CGColor::rgb(1, 0, 0));
    auto bottom = solid(CGRectMake(0, 50, 100, 50), CGColor::rgb(1, 0, 0));
    auto glass = solid(CGRectMake(60, 60, 20, 20), CGColor::rgb(0, 0, 1, 0.5));
    LayerTest::withoutActions([&] {
        root->addSublayer(under);
        root->addSublayer(top);
        root->addSublayer(bottom);
        root->addSublayer(glass);
    });
    renderer->render();
    EXPECT_EQ(pixel(*renderer, 20, 20), kRed);
    EXPECT_EQ(pixel(*renderer, 90, 10), kRed);
    EXPECT_TRUE(LayerTest::near(pixel(*renderer, 70, 70), {128, 0, 127, 255})) << testing::PrintToString(pixel(*renderer, 70, 70));

    // A cover that is not opaque hides nothing.
    LayerTest::withoutActions([&] { top->setOpacity(0.5); });
    renderer->render();
    EXPECT_TRUE(LayerTest::near(pixel(*renderer, 20, 20), {128, 0, 127, 255})) << testing::PrintToString(pixel(*renderer, 20, 20));
    EXPECT_TRUE(LayerTest::near(pixel(*renderer, 90, 10), {128, 127, 0, 255})) << testing::PrintToString(pixel(*renderer, 90, 10));

    // Strips that leave a gap (a rounded corner, a turned layer) hide nothing there.
    LayerTest::withoutActions([&] {
        top->setOpacity(1);
        bottom->setCornerRadius(10);
    });
    renderer->render();
    EXPECT_EQ(pixel(*renderer, 0, 99), kGreen);
    LayerTest::withoutActions([&] {
        bottom->setCornerRadius(0);
        top->setAffineTransform(CGAffineTransformMakeRotation(0.1));
    });
    renderer->render();
    EXPECT_EQ(pixel(*renderer, 1, 1), kGreen);
    EXPECT_EQ(pixel(*renderer, 50, 75), kRed);

    // A fading root over what the last frame showed: cleared first, so nothing old shows through.
    LayerTest::withoutActions([&] {
        top->setAffineTransform(CGAffineTransformIdentity);
        root->setOpacity(0.5);
    });
    renderer->render();
    Pixel faded = pixel(*renderer, 20, 20);
    EXPECT_TRUE(LayerTest::near(faded, {128, 0, 0, 128})) << testing::PrintToString(faded);
}

}  // namespace
