#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "platform/UIKit/LayerTestSupport.h"
#include "support/Pixels.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"

namespace {

using namespace NimbravaTest;
using LayerTest::solid;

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
    EXPECT_EQ(pixelAt(*renderer, 20, 20), kRed);
    EXPECT_EQ(pixelAt(*renderer, 90, 10), kRed);
    EXPECT_TRUE(pixelAt(*renderer, 70, 70).near(Pixel{255, 128, 0, 127}, 8)) << testing::PrintToString(pixelAt(*renderer, 70, 70));

    // A cover that is not opaque hides nothing.
    LayerTest::withoutActions([&] { top->setOpacity(0.5); });
    renderer->render();
    EXPECT_TRUE(pixelAt(*renderer, 20, 20).near(Pixel{255, 128, 0, 127}, 8)) << testing::PrintToString(pixelAt(*renderer, 20, 20));
    EXPECT_TRUE(pixelAt(*renderer, 90, 10).near(Pixel{255, 128, 127, 0}, 8)) << testing::PrintToString(pixelAt(*renderer, 90, 10));

    // Strips that leave a gap (a rounded corner, a turned layer) hide nothing there.
    LayerTest::withoutActions([&] {
        top->setOpacity(1);
        bottom->setCornerRadius(10);
    });
    renderer->render();
    EXPECT_EQ(pixelAt(*renderer, 0, 99), kGreen);
    LayerTest::withoutActions([&] {
        bottom->setCornerRadius(0);
        top->setAffineTransform(CGAffineTransformMakeRotation(0.1));
    });
    renderer->render();
    EXPECT_EQ(pixelAt(*renderer, 1, 1), kGreen);
    EXPECT_EQ(pixelAt(*renderer, 50, 75), kRed);

    // A fading root over what the last frame showed: cleared first, so nothing old shows through.
    LayerTest::withoutActions([&] {
        top->setAffineTransform(CGAffineTransformIdentity);
        root->setOpacity(0.5);
    });
    renderer->render();
    Pixel faded = pixelAt(*renderer, 20, 20);
    EXPECT_TRUE(faded.near(Pixel{128, 128, 0, 0}, 8)) << testing::PrintToString(faded);
}

// The largest difference of a component between the renderer's target and the same tree drawn by
// renderInContext (which skips nothing).
int differenceFromUnculled(CALayer& root, const CARenderer& renderer) {
    auto bitmap = CGContext::makeBitmap(renderer.pixelWidth(), renderer.pixelHeight(), renderer.scale());
    root.renderInContext(bitmap.get());
    const uint8_t* data = bitmap->data();
    int worst = 0;
    for (size_t y = 0; y < renderer.pixelHeight(); ++y)
        for (size_t x = 0; x < renderer.pixelWidth(); ++x) {
            uint32_t a = reinterpret_cast<const uint32_t*>(data + y * bitmap->bytesPerRow())[x], b = renderer.pixelAt(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        }
    return worst;
}

// A layer's own drawing is skipped where opaque layers inside a sublayer that lends them (a cell's
// content view) cover it, and only there: each case leaves some of it showing.
TEST(CARendererOcclusion, OpaqueLayersInsideASublayerHideOnlyWhatTheySurelyCover) {
    struct Case {
        std::string name;
        std::function<void(CALayer& content, CALayer& inner, CALayer& opaque)> change;
    };
    const std::vector<Case> cases = {
        {"plain", [](CALayer&, CALayer&, CALayer&) {}},
        {"fading content", [](CALayer& content, CALayer&, CALayer&) { content.setOpacity(0.5); }},
        {"rounded cover", [](CALayer&, CALayer&, CALayer& opaque) { opaque.setCornerRadius(8); }},
        {"translucent cover", [](CALayer&, CALayer&, CALayer& opaque) { opaque.setBackgroundColor(CGColor::rgb(0, 0, 1, 0.5)); }},
        {"cover clipped by the content",
         [](CALayer& content, CALayer&, CALayer& opaque) {
             content.setMasksToBounds(true);
             opaque.setFrame(CGRectMake(-30, -20, 200, 100));
         }},
        {"content clipped round",
         [](CALayer& content, CALayer&, CALayer& opaque) {
             content.setMasksToBounds(true);
             content.setCornerRadius(10);
             opaque.setFrame(CGRectMake(-30, -20, 200, 100));
         }},
        {"turned content", [](CALayer& content, CALayer&, CALayer&) { content.setAffineTransform(CGAffineTransformMakeRotation(0.2)); }},
        {"masked content",
         [](CALayer& content, CALayer&, CALayer&) {
             auto mask = solid(CGRectMake(0, 0, 40, 40), CGColor::rgb(0, 0, 0));
             content.setMask(mask);
         }},
        {"fading inner layer", [](CALayer&, CALayer& inner, CALayer&) { inner.setOpacity(0.5); }},
        {"hidden cover", [](CALayer&, CALayer&, CALayer& opaque) { opaque.setHidden(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = solid(CGRectMake(0, 0, 120, 80), CGColor::rgb(0, 1, 0));
        auto renderer = CARenderer::rendererWithSize({120, 80}, 2);
        renderer->setLayer(root);
        // parent (red, opaque) > content (no background) > inner (no background) > opaque (blue)
        auto parent = solid(CGRectMake(5, 5, 110, 70), CGColor::rgb(1, 0, 0));
        auto content = CALayer::layer();
        auto inner = CALayer::layer();
        auto opaque = solid(CGRectMake(10, 5, 60, 30), CGColor::rgb(0, 0, 1));
        LayerTest::withoutActions([&] {
            content->setFrame(CGRectMake(10, 10, 90, 50));
            inner->setFrame(CGRectMake(0, 0, 90, 50));
            inner->addSublayer(opaque);
            content->addSublayer(inner);
            parent->addSublayer(content);
            root->addSublayer(parent);
            c.change(*content, *inner, *opaque);
        });
        renderer->render();
        EXPECT_LE(differenceFromUnculled(*root, *renderer), 1);
        // A frame that damages part of the cover and of the parent around it.
        LayerTest::withoutActions([&] { opaque->setPosition({opaque->position().x + 7, opaque->position().y + 3}); });
        renderer->render();
        EXPECT_LE(differenceFromUnculled(*root, *renderer), 1);
    }
}

// A picture without alpha stretched over its layer (a video window's) hides what lies under it like an opaque
// background; one with alpha, or placed by another gravity, hides nothing. The picture stays the unculled one.
TEST(CARendererOcclusion, AnOpaquePictureStretchedOverItsLayerHidesWhatIsUnder) {
    const struct {
        const char* what;
        bool alpha;
        const char* gravity;
        bool hides;
    } cases[] = {{"opaque, stretched", false, kCAGravityResize, true},
                 {"with alpha", true, kCAGravityResize, false},
                 {"aspect fit", false, kCAGravityResizeAspect, false}};
    for (const auto& c : cases) {
        auto root = solid(CGRectMake(0, 0, 100, 60), CGColor::rgb(0, 1, 0));
        auto renderer = CARenderer::rendererWithSize({100, 60}, 2);
        renderer->setLayer(root);
        cairo_surface_t* surface = cairo_image_surface_create(c.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, 50, 27);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.9);
        cairo_paint(cr);
        cairo_destroy(cr);
        auto picture = CALayer::layer();
        LayerTest::withoutActions([&] {
            for (int i = 0; i < 3; ++i) root->addSublayer(solid(CGRectMake(10 * i, 5, 30, 30), CGColor::rgb(1, 0, 0)));
            picture->setFrame(CGRectMake(0, 0, 100, 60));  // the picture stretched 2.2 times from 50 x 27
            picture->setContents(CGImage::makeWithSurface(surface, c.alpha ? CGImage::Storage::ARGB : CGImage::Storage::RGB));
            picture->setContentsGravity(c.gravity);
            root->addSublayer(picture);
        });
        cairo_surface_destroy(surface);
        renderer->renderFull();
        EXPECT_EQ(renderer->stats().layersComposited, c.hides ? 2u : 5u) << c.what;
        EXPECT_LE(differenceFromUnculled(*root, *renderer), 1) << c.what;
    }
}

}  // namespace
