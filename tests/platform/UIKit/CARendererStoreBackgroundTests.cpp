#include <gtest/gtest.h>

#include <cairo.h>

#include "CoreGraphics/CGContext.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "platform/UIKit/LayerTestSupport.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

// A drawing layer whose opaque background fills its store exactly carries the background in the store.
// The picture must stay what a background under a transparent store gives.

namespace {

using namespace NimbravaTest;
using LayerTest::solid;
using LayerTest::withoutActions;

const Pixel kYellow{255, 255, 255, 0};

// Antialiased translucent ink on part of the layer; optionally a hole cleared in its middle.
class TranslucentInk : public CALayer {
public:
    int draws = 0;
    bool clears = false;
    void drawInContext(CGContextRef context) override {
        ++draws;
        CGContextSetRGBFillColor(context, 0, 0, 1, 0.6);
        CGContextFillEllipseInRect(context, CGRectMake(3.3, 4.1, 25.5, 17.2));
        CGContextSetRGBFillColor(context, 0.2, 0.4, 0.9, 1);
        CGContextFillRect(context, CGRectMake(30.25, 2.5, 6.5, 20));
        if (clears) CGContextClearRect(context, CGRectMake(10, 10, 4, 4));
    }
};

struct StoreScene {
    CALayer::Ptr root = solid(CGRectMake(0, 0, 60, 40), CGColor::rgb(0, 1, 0));
    CARenderer::Ptr renderer = CARenderer::rendererWithSize({60, 40}, 2);
    std::shared_ptr<TranslucentInk> ink = std::make_shared<TranslucentInk>();
    StoreScene() {
        renderer->setLayer(root);
        withoutActions([&] {
            ink->setFrame(CGRectMake(10, 5, 40, 25));
            ink->setBackgroundColor(CGColor::rgb(1, 0, 0));
            ink->setNeedsDisplay();
            root->addSublayer(ink);
        });
    }
};

// The same picture made the old way: the background a layer of its own under a transparent store.
CARenderer::Ptr reference(const CGColor& background) {
    auto root = solid(CGRectMake(0, 0, 60, 40), CGColor::rgb(0, 1, 0));
    auto renderer = CARenderer::rendererWithSize({60, 40}, 2);
    renderer->setLayer(root);
    auto under = solid(CGRectMake(10, 5, 40, 25), background);
    auto ink = std::make_shared<TranslucentInk>();
    withoutActions([&] {
        ink->setFrame(CGRectMake(10, 5, 40, 25));
        ink->setNeedsDisplay();
        root->addSublayer(under);
        root->addSublayer(ink);
    });
    renderer->render();
    return renderer;
}

void expectReferencePicture(const CARenderer& ours, const CARenderer& expected) {
    int worst = 0;
    for (size_t y = 0; y < ours.pixelHeight(); ++y)
        for (size_t x = 0; x < ours.pixelWidth(); ++x) {
            Pixel a = pixelAt(ours, x, y), b = pixelAt(expected, x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
    EXPECT_LE(worst, 1) << "largest difference of a component";
}

TEST(CARendererStoreBackground, TheStoreWithItsBackgroundLooksAsTheBackgroundUnderIt) {
    StoreScene s;
    s.renderer->render();
    s.renderer->writeToPNG(NimbravaTest::artifactPath("store-background.png"));
    expectReferencePicture(*s.renderer, *reference(CGColor::rgb(1, 0, 0)));
    EXPECT_EQ(pixelAt(*s.renderer, 60, 57), kRed) << "background where nothing is drawn";
    EXPECT_EQ(pixelAt(*s.renderer, 10, 5), kGreen) << "outside the layer";

    // renderInContext paints the same store the same way.
    auto bitmap = CGContext::makeBitmap(120, 80, 2);
    s.root->renderInContext(bitmap.get());
    auto renderer = CARenderer::rendererWithSize({60, 40}, 2);
    cairo_t* cr = cairo_create(renderer->surface());
    cairo_set_source_surface(cr, bitmap->surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    expectReferencePicture(*renderer, *s.renderer);
}

TEST(CARendererStoreBackground, ANewBackgroundOrRoundedCornersDrawTheStoreAgain) {
    StoreScene s;
    s.renderer->render();
    ASSERT_EQ(s.ink->draws, 1);

    withoutActions([&] { s.ink->setBackgroundColor(CGColor::rgb(1, 1, 0)); });
    s.renderer->render();
    EXPECT_EQ(s.ink->draws, 2);
    EXPECT_EQ(pixelAt(*s.renderer, 60, 57), kYellow);
    expectReferencePicture(*s.renderer, *reference(CGColor::rgb(1, 1, 0)));

    // Rounded corners leave the root showing in the corners: the background is no longer in the store.
    withoutActions([&] { s.ink->setCornerRadius(6); });
    s.renderer->render();
    EXPECT_EQ(s.ink->draws, 3);
    EXPECT_EQ(pixelAt(*s.renderer, 20, 10), kGreen) << "the top left corner, rounded off";
    EXPECT_EQ(pixelAt(*s.renderer, 60, 57), kYellow);

    // A translucent background is never in the store: the root shows through it.
    withoutActions([&] {
        s.ink->setCornerRadius(0);
        s.ink->setBackgroundColor(CGColor::rgb(1, 0, 0, 0.5));
    });
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 60, 57).near(Pixel{255, 128, 127, 0}, 2)) << testing::PrintToString(pixelAt(*s.renderer, 60, 57));
}

TEST(CARendererStoreBackground, DrawingThatClearsKeepsTheBackgroundUnderIt) {
    StoreScene s;
    s.ink->clears = true;
    s.renderer->render();
    // The cleared hole shows the layer's background, as with the background under the store; the
    // first drawing, made on the filled store, was made again on a clear one.
    EXPECT_EQ(pixelAt(*s.renderer, 2 * (10 + 12), 2 * (5 + 12)), kRed);
    EXPECT_EQ(s.ink->draws, 2);
    s.ink->setNeedsDisplay();
    s.renderer->render();
    EXPECT_EQ(s.ink->draws, 3) << "from then on drawn once, on a clear store";
    EXPECT_EQ(pixelAt(*s.renderer, 2 * (10 + 12), 2 * (5 + 12)), kRed);
}

TEST(CARendererStoreBackground, AnAnimatedBackgroundShowsItsPresentedColour) {
    StoreScene s;
    s.renderer->render();
    auto fade = CABasicAnimation::animationWithKeyPath("backgroundColor");
    fade->setFromValue(CGColor::rgb(1, 0, 0));
    fade->setToValue(CGColor::rgb(0, 0, 1));
    fade->setDuration(1);
    withoutActions([&] { s.ink->setBackgroundColor(CGColor::rgb(0, 0, 1)); });
    s.ink->addAnimation(fade, "fade");
    LayerTest::advance(0.5);
    s.renderer->render();
    Pixel half = pixelAt(*s.renderer, 60, 57);
    EXPECT_GT(half.r, 60) << testing::PrintToString(half);
    EXPECT_GT(half.b, 60) << testing::PrintToString(half);
    const int drawsDuring = s.ink->draws;
    LayerTest::advance(0.1);
    s.renderer->render();
    EXPECT_EQ(s.ink->draws, drawsDuring) << "the animation's frames draw no store";
    LayerTest::advance(1);
    s.renderer->render();
    EXPECT_EQ(pixelAt(*s.renderer, 60, 57), (Pixel{255, 0, 0, 255}));
}

}  // namespace
