#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "UIKit/UIWindow.h"
#include "common/hud/LSGraintCircleLayer.h"
#include "support/GeometryPrinters.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

CGFloat alphaOf(const UIColor::Ptr& color) {
    CGFloat r, g, b, a;
    color->getRed(&r, &g, &b, &a);
    return a;
}

TEST(LSGraintCircleLayer, RampOfFiveColours) {
    auto ramp = LSGraintCircleLayer::graintFromColor(UIColor::colorWithWhite(1, 0.3), UIColor::whiteColor(), 4);
    ASSERT_EQ(ramp.size(), 5u);
    const CGFloat expected[] = {0.3, 0.475, 0.65, 0.825, 1.0};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(alphaOf(ramp[i]), expected[i], 1e-9) << i;
    auto mid = LSGraintCircleLayer::midColorWithFromColor(UIColor::blackColor(), UIColor::whiteColor(), 0.25);
    CGFloat r, g, b, a;
    mid->getRed(&r, &g, &b, &a);
    EXPECT_NEAR(r, 0.25, 1e-9);
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(LSGraintCircleLayer::graintFromColor(UIColor::redColor(), UIColor::blueColor(), -1).empty());
}

TEST(LSGraintCircleLayer, QuadrantsAndMask) {
    auto ring = LSGraintCircleLayer::layerWithWithBounds(CGRectMake(0, 0, 20, 20), CGPointMake(50, 60),
                                                         UIColor::colorWithWhite(1, 0.3), UIColor::whiteColor(), 2);
    EXPECT_EQ(ring->bounds(), CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(ring->position(), CGPointMake(50, 60));
    ASSERT_EQ(ring->sublayers().size(), 4u);
    const CGPoint centres[] = {{15, 5}, {15, 15}, {5, 15}, {5, 5}};
    const CGPoint starts[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ends[] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        auto quadrant = std::dynamic_pointer_cast<CAGradientLayer>(ring->sublayers()[i]);
        ASSERT_TRUE(quadrant);
        EXPECT_EQ(quadrant->bounds().size, CGSizeMake(10, 10)) << i;
        EXPECT_EQ(quadrant->position(), centres[i]) << i;
        EXPECT_EQ(quadrant->startPoint(), starts[i]) << i;
        EXPECT_EQ(quadrant->endPoint(), ends[i]) << i;
        EXPECT_EQ(quadrant->locations(), (std::vector<CGFloat>{0, 1}));
        ASSERT_EQ(quadrant->colors().size(), 2u);
    }
    EXPECT_EQ(ring->graint(), ring->sublayers()[3]);
    auto mask = ring->shapelayer();
    ASSERT_TRUE(mask);
    EXPECT_EQ(ring->mask(), mask);
    EXPECT_EQ(mask->bounds(), CGRectMake(0, 0, 16, 16));
    EXPECT_EQ(mask->position(), CGPointMake(10, 10));
    EXPECT_EQ(mask->lineWidth(), 2);
    EXPECT_EQ(mask->lineCap(), kCALineCapRound);
    EXPECT_EQ(mask->strokeStart(), 0.015);
    EXPECT_EQ(mask->strokeEnd(), 0.985);
    EXPECT_FALSE(mask->fillColor());
    ASSERT_TRUE(mask->path());
    EXPECT_EQ(mask->path()->pathBoundingBox(), CGRectMake(0, 0, 16, 16));
    EXPECT_EQ(LSGraintCircleLayer::positionArrayWithMainBounds(CGRectMake(0, 0, 20, 20))[0], CGPointMake(15, 5));

    ring->changeBounds(CGRectMake(0, 0, 40, 40), 4);
    EXPECT_EQ(ring->graint()->bounds().size, CGSizeMake(20, 20));
    EXPECT_EQ(mask->bounds().size, CGSizeMake(32, 32));
}

TEST(LSGraintCircleLayer, DrawnRingRunsClockwiseFromTheGap) {
    // A large, thin ring so that the gap shows past the round caps: white at 30 % to white, on black.
    const CGFloat W = 200, L = 4, inset = 10;
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, W + 2 * inset, W + 2 * inset));
    window->setBackgroundColor(UIColor::blackColor());
    window->makeKeyAndVisible();
    auto ring = LSGraintCircleLayer::layerWithWithBounds(CGRectMake(0, 0, W, W), CGPointMake(inset + W / 2, inset + W / 2),
                                                         UIColor::colorWithWhite(1, 0.3), UIColor::whiteColor(), L);
    window->layer()->addSublayer(ring);
    auto bitmap = window->snapshotBitmap(2);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("LSGraintCircleLayer-ring.png"), 2));
    // The grey level on the stroke's middle circle at an angle clockwise from the top.
    const CGFloat radius = (W - 2 * L) / 2;
    auto grey = [&](double degrees) {
        double a = degrees * M_PI / 180;
        CGFloat x = inset + W / 2 + radius * std::sin(a), y = inset + W / 2 - radius * std::cos(a);
        return NimbravaTest::pixelAt(bitmap, size_t(x * 2), size_t(y * 2)).g;
    };
    EXPECT_LT(grey(0), 8) << "the gap at the top";
    EXPECT_GT(grey(6), 60) << "the ring starts just after the gap";
    // The quarters: ramp colours 1, 2 and 3 (alphas 0.475, 0.65, 0.825).
    EXPECT_NEAR(grey(90), 0.475 * 255, 10);
    EXPECT_NEAR(grey(180), 0.65 * 255, 10);
    EXPECT_NEAR(grey(270), 0.825 * 255, 10);
    EXPECT_GT(grey(354), 235) << "full white just before the gap";
    int previous = 0;
    for (double degrees = 10; degrees <= 350; degrees += 20) {
        int level = grey(degrees);
        EXPECT_GE(level, previous - 2) << degrees;
        previous = level;
    }
    window->setHidden(true);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

TEST(LSGraintCircleLayer, OneColourRing) {
    auto ring = LSGraintCircleLayer::layerWithWithBounds(CGRectMake(0, 0, 20, 20), CGPointZero, UIColor::redColor(),
                                                         UIColor::redColor(), 2);
    for (const auto& sublayer : ring->sublayers()) {
        auto quadrant = std::dynamic_pointer_cast<CAGradientLayer>(sublayer);
        EXPECT_EQ(quadrant->colors()[0], UIColor::redColor()->CGColor());
        EXPECT_EQ(quadrant->colors()[1], UIColor::redColor()->CGColor());
    }
}

}  // namespace
