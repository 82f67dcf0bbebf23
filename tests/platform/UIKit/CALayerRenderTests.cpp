/*
 * Builds small layer trees, renders them off screen and checks single pixels of the result, and in
 * places the renderer's counts of work done. All tests but one start from a Screen, add layers to
 * its white root, call render() and then read pixels, which show the state at the last render.
 * Later changes are made on the same tree and need another render() before they can be checked.
 * Layers that count their own drawing show when a backing store is filled again, apart from when
 * it is merely composited.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>

#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "QuartzCore/CATextLayer.h"
#include "support/TestSupport.h"
#include "platform/UIKit/LayerTestSupport.h"
#include "support/Pixels.h"

using namespace LayerTest;
using namespace NimbravaTest;

namespace {


CALayer::Ptr plainLayer(CGRect frame, const CGColor& color) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

// A renderer with an opaque white root that fills it, so a place where nothing is drawn reads as
// white. Layers are laid out in points but probed in pixels: at scale 2 the point (50, 80) is the
// pixel (100, 160).
struct Screen {
    CALayer::Ptr root;
    CARenderer::Ptr renderer;
    explicit Screen(CGSize size, CGFloat scale = 1) {
        root = plainLayer({{0, 0}, size}, CGColor::white(1));
        renderer = CARenderer::rendererWithSize(size, scale);
        renderer->setLayer(root);
    }
};

// Counts its drawing, so the tests see when the backing store is redrawn.
class CountingLayer : public CALayer {
public:
    int draws = 0;
    // Fills the whole bounds with blue, so a blue probe proves that the stored drawing is shown
    // and not the layer's background colour.
    void drawInContext(CGContextRef context) override {
        ++draws;
        cairo_t* cr = context->cairo();
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, 0, 0, bounds().size.width, bounds().size.height);
        cairo_fill(cr);
    }
};

TEST(CALayerRender, CornersBorderShadowAndGradient) {
    Screen s({200, 140});
    // The card spans 20 to 120 across and 20 to 80 down, and its border lies inside that, so pixel
    // 21 is border and pixel 20, 20 falls outside the corner's arc.
    auto card = plainLayer(CGRectMake(20, 20, 100, 60), CGColor::rgb(1, 0, 0));
    card->setCornerRadius(12);
    card->setBorderWidth(3);
    card->setBorderColor(CGColor::rgb(0, 0, 1));
    card->setShadowOpacity(1);
    card->setShadowOffset({6, 8});
    card->setShadowRadius(4);
    s.root->addSublayer(card);
    auto gradient = CAGradientLayer::layer();
    // The odd height puts the centre of row 70 exactly halfway: (70.5 - 20) / 101 = 0.5, hence a
    // middle grey of about 128.
    gradient->setFrame(CGRectMake(150, 20, 30, 101));
    gradient->setColors({CGColor::rgb(0, 0, 0), CGColor::rgb(1, 1, 1)});
    s.root->addSublayer(gradient);
    s.renderer->render();
    s.renderer->writeToPNG(NimbravaTest::artifactPath("layer-corners-border-shadow-gradient.png"));

    EXPECT_TRUE(pixelAt(*s.renderer, 70, 50).near(kRed, 8)) << "inside";
    EXPECT_TRUE(pixelAt(*s.renderer, 21, 50).near(kBlue, 8)) << "border, inside the bounds";
    EXPECT_TRUE(pixelAt(*s.renderer, 70, 21).near(kBlue, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 20, 20).near(kWhite, 8)) << "outside the rounded corner";
    // The shadow falls below and to the right by its offset, with a blurred edge.
    EXPECT_TRUE(pixelAt(*s.renderer, 70, 16).near(kWhite, 8)) << "no shadow above";
    EXPECT_TRUE(pixelAt(*s.renderer, 16, 50).near(kWhite, 8)) << "no shadow to the left";
    // Offset by 6 and 8, the shadow's box ends at x = 126 and y = 88. Row 83 and column 123 are
    // still well inside it, row 88 sits on the blurred edge, and row 95 is past the blur.
    Pixel below = pixelAt(*s.renderer, 70, 83), right = pixelAt(*s.renderer, 123, 50);
    EXPECT_LT(below.r, 80);
    EXPECT_LT(right.r, 80);
    Pixel edge = pixelAt(*s.renderer, 70, 88), outside = pixelAt(*s.renderer, 70, 95);
    EXPECT_GT(edge.r, below.r + 40) << "the edge is soft";
    EXPECT_LT(edge.r, 230);
    EXPECT_TRUE(outside.near(kWhite, 12));
    // The gradient runs from black at the top to white at the bottom.
    EXPECT_LT(pixelAt(*s.renderer, 165, 21).r, 12);
    EXPECT_NEAR(pixelAt(*s.renderer, 165, 70).r, 128, 6);
    EXPECT_GT(pixelAt(*s.renderer, 165, 119).r, 243);
}

// An image of w x h pixels: red on the left half, blue on the right, with a green frame of `frame` pixels.
std::shared_ptr<const CGImage> picture(int w, int h, int frame = 0) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    // The halves are painted over a green ground and leave `frame` pixels of it at the rim. For 24
    // x 24 with a frame of 4, red spans 4 to 12 and blue 12 to 20; with a frame of 0 no green is
    // left.
    cairo_rectangle(cr, frame, frame, w / 2.0 - frame, h - 2 * frame);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
    cairo_rectangle(cr, w / 2.0, frame, w / 2.0 - frame, h - 2 * frame);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = CGImage::makeWithSurface(surface, CGImage::Storage::ARGB);
    cairo_surface_destroy(surface);
    return image;
}

TEST(CALayerRender, ContentsImageByGravityRectAndCenter) {
    struct Case {
        const char* gravity;
        CGRect contentsRect;
        CGPoint probe;  // in the 80 x 40 layer at (10, 10)
        Pixel expected;
    } cases[] = {
        {kCAGravityResize, {0, 0, 1, 1}, {15, 20}, kRed},              // stretched over the bounds
        {kCAGravityResize, {0, 0, 1, 1}, {65, 20}, kBlue},
        {kCAGravityResizeAspect, {0, 0, 1, 1}, {5, 20}, kWhite},       // 40 x 40 in the middle
        {kCAGravityResizeAspect, {0, 0, 1, 1}, {25, 20}, kRed},
        {kCAGravityCenter, {0, 0, 1, 1}, {35, 20}, kRed},              // natural 20 x 20 points
        {kCAGravityCenter, {0, 0, 1, 1}, {25, 20}, kWhite},
        {kCAGravityTopLeft, {0, 0, 1, 1}, {5, 5}, kRed},
        {kCAGravityTopLeft, {0, 0, 1, 1}, {5, 30}, kWhite},
        {kCAGravityResize, {0.5, 0, 0.5, 1}, {15, 20}, kBlue},          // the right half only
    };
    // A fresh screen for each case, so nothing drawn for one gravity can satisfy the probe of the
    // next.
    for (const auto& c : cases) {
        Screen s({100, 60});
        auto layer = CALayer::layer();
        layer->setFrame(CGRectMake(10, 10, 80, 40));
        layer->setContents(picture(40, 40));
        // At this scale the 40 x 40 pixels measure 20 x 20 points. Centred in 80 x 40 they span 30
        // to 50 across, so probe 35 hits red and probe 25 misses. Fitting by aspect ignores the
        // natural size and gives 40 x 40 points, from 20 to 60.
        layer->setContentsScale(2);
        layer->setContentsGravity(c.gravity);
        layer->setContentsRect(c.contentsRect);
        s.root->addSublayer(layer);
        s.renderer->render();
        EXPECT_TRUE(pixelAt(*s.renderer, size_t(10 + c.probe.x), size_t(10 + c.probe.y)).near(c.expected, 8))
            << c.gravity << " at " << c.probe.x << ", " << c.probe.y;
    }

    // Nine parts: the 4-pixel green frame keeps its width while the middle stretches.
    Screen s({200, 100});
    auto button = CALayer::layer();
    button->setFrame(CGRectMake(0, 0, 200, 100));
    button->setContents(picture(24, 24, 4));
    // The centre covers source pixels 6 to 18, so margins of 6 stay unstretched: 4 green and 2 of
    // the inner colour. Stretched as a whole, the green at the left would be 200 * 4 / 24 = 33
    // points wide and the probe at x = 10 would read green.
    button->setContentsCenter(CGRectMake(0.25, 0.25, 0.5, 0.5));
    s.root->addSublayer(button);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 2, 50).near(kGreen, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 10, 50).near(kRed, 8)) << "the frame stays 4 points wide";
    EXPECT_TRUE(pixelAt(*s.renderer, 197, 50).near(kGreen, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 190, 50).near(kBlue, 8));
}

TEST(CALayerRender, PatternColourTilesTheBackground) {
    Screen s({40, 20});
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(0, 0, 40, 20));
    // The tile repeats every 10 points, so x = 32 falls on tile column 2, which is red, and y = 15
    // lies in the second row of tiles.
    layer->setBackgroundColor(CGColor::patternOf(picture(10, 10)));
    s.root->addSublayer(layer);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 2, 5).near(kRed, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 7, 5).near(kBlue, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 32, 15).near(kRed, 8)) << "tiled";
}

TEST(CALayerRender, MasksToBoundsClipsSublayers) {
    Screen s({100, 100});
    auto box = plainLayer(CGRectMake(10, 10, 50, 50), CGColor::rgb(1, 0, 0));
    box->setMasksToBounds(true);
    box->setCornerRadius(10);
    // In the root's coordinates this spans 30 to 90, while the box ends at 60. The probe at 70 is
    // therefore inside the sublayer but outside the clip.
    box->addSublayer(plainLayer(CGRectMake(20, 20, 60, 60), CGColor::rgb(0, 1, 0)));
    s.root->addSublayer(box);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 40, 40).near(kGreen, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 70, 70).near(kWhite, 8)) << "outside the bounds";
    // The corner's arc has its centre at (50, 50) and a radius of 10; this pixel lies about 13
    // away, so the clip must follow the rounded outline and not just the rectangle.
    EXPECT_TRUE(pixelAt(*s.renderer, 59, 59).near(kWhite, 8)) << "outside the rounded corner";
    EXPECT_TRUE(pixelAt(*s.renderer, 15, 35).near(kRed, 8));
}

TEST(CALayerRender, MaskLayerAlphaMasksTheLayer) {
    Screen s({100, 100});
    auto box = plainLayer(CGRectMake(20, 20, 60, 60), CGColor::rgb(1, 0, 0));
    box->addSublayer(plainLayer(CGRectMake(0, 0, 60, 30), CGColor::rgb(0, 0, 1)));
    auto circle = CAShapeLayer::layer();
    CGPath path;
    // The mask's path is in the coordinates of the box, so on screen the circle is centred on (50,
    // 50) with radius 30. The pixel at 22, 22 is about 39 away and is cut off.
    path.addEllipseInRect(CGRectMake(0, 0, 60, 60));
    circle->setPath(path);
    // The mask counts by its alpha, not its colour: the shape's default fill is opaque black, yet
    // the box must keep its red and blue inside the circle.
    box->setMask(circle);
    s.root->addSublayer(box);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 50, 65).near(kRed, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 50, 35).near(kBlue, 8)) << "sublayers are masked along";
    EXPECT_TRUE(pixelAt(*s.renderer, 22, 22).near(kWhite, 8)) << "outside the circle";
    EXPECT_TRUE(pixelAt(*s.renderer, 78, 78).near(kWhite, 8));
}

TEST(CALayerRender, OpacityComposesTheSubtreeAsOneGroup) {
    Screen s({100, 100});
    auto group = CALayer::layer();
    group->setFrame(CGRectMake(0, 0, 100, 100));
    group->addSublayer(plainLayer(CGRectMake(10, 10, 50, 50), CGColor::rgb(1, 0, 0)));
    group->addSublayer(plainLayer(CGRectMake(30, 30, 50, 50), CGColor::rgb(0, 0, 1)));
    // The opacity goes on the parent, so its two children must first be composed at full strength
    // and then blended once. Blending each child at half strength would give about (128, 64, 192)
    // in red, green and blue where they overlap, instead of (128, 128, 255).
    group->setOpacity(0.5);
    s.root->addSublayer(group);
    s.renderer->render();
    // Where blue covers red, only blue shows through at half strength: no red from below.
    EXPECT_TRUE(pixelAt(*s.renderer, 45, 45).near(Pixel{255, 128, 128, 255}, 3));
    EXPECT_TRUE(pixelAt(*s.renderer, 15, 15).near(Pixel{255, 255, 128, 128}, 3));
}

TEST(CALayerRender, ZPositionOrdersSiblingsStably) {
    Screen s({100, 100});
    auto a = plainLayer(CGRectMake(10, 10, 50, 50), CGColor::rgb(1, 0, 0));
    auto b = plainLayer(CGRectMake(30, 30, 50, 50), CGColor::rgb(0, 1, 0));
    auto c = plainLayer(CGRectMake(40, 40, 50, 50), CGColor::rgb(0, 0, 1));
    for (auto& l : {a, b, c}) s.root->addSublayer(l);
    // All three layers cover pixel 45, 45, where the last one added would win without this. At 70,
    // 70 only b and c overlap; their z positions are equal, so the order of adding decides and c
    // is on top.
    a->setZPosition(1);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 45, 45).near(kRed, 8)) << "a is raised above b and c";
    EXPECT_TRUE(pixelAt(*s.renderer, 70, 70).near(kBlue, 8)) << "b and c keep their order";
}

TEST(CALayerRender, BackingStoreIsKeptUntilSetNeedsDisplay) {
    Screen s({100, 100});
    auto layer = std::make_shared<CountingLayer>();
    layer->setFrame(CGRectMake(10, 10, 40, 40));
    s.root->addSublayer(layer);
    // This layer has never been asked to display, so rendering it must not call drawInContext,
    // even though it is on screen.
    s.renderer->render();
    EXPECT_EQ(layer->draws, 0) << "a layer draws only once asked to";
    layer->setNeedsDisplay();
    s.renderer->render();
    // The second render finds the request already served and composites the same store again.
    s.renderer->render();
    EXPECT_EQ(layer->draws, 1);
    EXPECT_TRUE(pixelAt(*s.renderer, 30, 30).near(kBlue, 8));
    // The next render is expected to show the final values, not a step of an implicit animation.
    // The stored drawing is opaque and covers the bounds, so the new red background stays hidden
    // behind it.
    withoutActions([&] {
        layer->setPosition({60, 60});
        layer->setBackgroundColor(CGColor::rgb(1, 0, 0));
    });
    s.renderer->render();
    EXPECT_EQ(layer->draws, 1) << "moving and recolouring reuse the store";
    EXPECT_TRUE(pixelAt(*s.renderer, 60, 60).near(kBlue, 8));
    // The layer stays centred on (60, 60) and shrinks from 40 to 30 points, so it now spans 45 to
    // 75. Pixel 78 was covered before and must be painted over with the root's white.
    withoutActions([&] { layer->setBounds(CGRectMake(0, 0, 30, 30)); });
    s.renderer->render();
    EXPECT_EQ(layer->draws, 1) << "no redraw on resize unless asked";
    EXPECT_TRUE(pixelAt(*s.renderer, 46, 46).near(kBlue, 8)) << "the kept drawing stretches over the new bounds";
    EXPECT_TRUE(pixelAt(*s.renderer, 78, 78).near(kWhite, 8));
    // With this set, a change of bounds counts as a request to display, so the same kind of resize
    // that reused the store above now draws it afresh.
    layer->setNeedsDisplayOnBoundsChange(true);
    withoutActions([&] { layer->setBounds(CGRectMake(0, 0, 20, 20)); });
    s.renderer->render();
    EXPECT_EQ(layer->draws, 2);
    layer->setNeedsDisplay();
    s.renderer->render();
    EXPECT_EQ(layer->draws, 3);
}

TEST(CALayerRender, OneChangedLayerRecomposesOnlyItsRect) {
    Screen s({375, 667}, 2);
    std::vector<std::shared_ptr<CountingLayer>> cells;
    for (int i = 0; i < 10; ++i) {
        auto cell = std::make_shared<CountingLayer>();
        // The cells end at x = 210 and the target starts at 250. They never overlap, so a change
        // to the target gives no reason to composite a cell.
        cell->setFrame(CGRectMake(10, 10 + i * 60, 200, 50));
        cell->setNeedsDisplay();
        s.root->addSublayer(cell);
        cells.push_back(cell);
    }
    auto target = plainLayer(CGRectMake(250, 100, 40, 30), CGColor::rgb(1, 0, 0));
    s.root->addSublayer(target);
    s.renderer->render();
    EXPECT_EQ(s.renderer->stats().layersDisplayed, 10u);
    // The first render paints the whole surface: 375 x 667 points at scale 2.
    EXPECT_EQ(s.renderer->stats().pixelsRecomposed, 750u * 1334u);

    // The target has only a background colour, so its change needs compositing but no backing
    // store.
    withoutActions([&] { target->setBackgroundColor(CGColor::rgb(0, 1, 0)); });
    s.renderer->render();
    const auto& stats = s.renderer->stats();
    EXPECT_EQ(stats.layersDisplayed, 0u) << "no backing store is drawn again";
    EXPECT_EQ(stats.damageRects, 1u);
    // The layer's own pixels (80 x 60 at scale 2) and a pixel of margin around them.
    EXPECT_GE(stats.pixelsRecomposed, 80u * 60u);
    // The upper bound leaves room for up to two pixels on each side: 80 + 4 by 60 + 4.
    EXPECT_LE(stats.pixelsRecomposed, 84u * 64u);
    EXPECT_LE(stats.layersComposited, 2u) << "the root and the changed layer";
    EXPECT_TRUE(pixelAt(*s.renderer, 540, 230).near(kGreen, 8));
    for (auto& cell : cells) EXPECT_EQ(cell->draws, 1);

    // A render without any change since the last must find no damage and touch no pixels.
    s.renderer->render();
    EXPECT_EQ(s.renderer->stats().pixelsRecomposed, 0u) << "nothing changed";
}

TEST(CALayerRender, MovedLayerDamagesOldAndNewPlaces) {
    Screen s({200, 200});
    auto layer = plainLayer(CGRectMake(10, 10, 20, 20), CGColor::rgb(1, 0, 0));
    s.root->addSublayer(layer);
    s.renderer->render();
    // The layer spanned 10 to 30 and now spans 140 to 160. One rect around both places would also
    // repaint everything between them, so two are required.
    withoutActions([&] { layer->setPosition({150, 150}); });
    s.renderer->render();
    const auto& damage = s.renderer->lastDamage();
    ASSERT_EQ(damage.size(), 2u);
    auto covers = [&](CGPoint p) {
        for (auto& r : damage)
            if (CGRectContainsPoint(r, p)) return true;
        return false;
    };
    EXPECT_TRUE(covers({20, 20}));
    EXPECT_TRUE(covers({150, 150}));
    // This point lies between the places and would be covered if the rects had been merged.
    EXPECT_FALSE(covers({90, 90}));
    EXPECT_TRUE(pixelAt(*s.renderer, 20, 20).near(kWhite, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 150, 150).near(kRed, 8));
    // Removing a layer damages where it was.
    layer->removeFromSuperlayer();
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 150, 150).near(kWhite, 8));
    // Only the 20 x 20 points left behind need repainting, with at most two pixels of margin on
    // each side.
    EXPECT_LE(s.renderer->stats().pixelsRecomposed, 24u * 24u);
}

TEST(CALayerRender, ChangeDeepInATreeWalksOnlyItsPath) {
    Screen s({375, 667});
    CALayer::Ptr deep;
    for (int i = 0; i < 20; ++i) {
        auto row = plainLayer(CGRectMake(0, i * 30, 375, 30), CGColor::white(0.9));
        for (int j = 0; j < 10; ++j) {
            auto cell = plainLayer(CGRectMake(j * 37, 2, 35, 26), CGColor::rgb(0, 0, 1));
            row->addSublayer(cell);
            // Ends up as the last cell of the last row, the one that is changed below.
            deep = cell;
        }
        s.root->addSublayer(row);
    }
    s.renderer->render();
    // The first render visits the whole tree: the root, 20 rows and 20 * 10 cells.
    EXPECT_EQ(s.renderer->stats().layersVisited, 221u);
    withoutActions([&] { deep->setOpacity(0.5); });
    s.renderer->render();
    // The change must be found by following its ancestors. Going through the root's other 19 rows
    // or the row's other 9 cells would raise this count.
    EXPECT_EQ(s.renderer->stats().layersVisited, 3u) << "root, row, cell";
}

TEST(CALayerRender, ShapeLayerStrokeEndDrawsHalfARing) {
    Screen s({100, 100}, 2);
    auto ring = CAShapeLayer::layer();
    CGPath path;
    // The ring runs from 26 to 34 points around (50, 50), so its lowest part is at point (50, 80)
    // and its highest at (50, 20). The path starts at angle 0, on the right.
    path.addArc({50, 50}, 30, 0, 2 * M_PI, true);
    ring->setPath(path);
    // A shape layer fills with opaque black by default, which would cover the middle that is
    // checked to be white.
    ring->setFillColor(std::nullopt);
    ring->setStrokeColor(CGColor::rgb(0, 0, 1));
    ring->setLineWidth(8);
    // Keeps the first half of the path's length. For a full circle that is the half turn from the
    // right through the bottom, so the top stays white until the end goes back to 1.
    ring->setStrokeEnd(0.5);
    s.root->addSublayer(ring);
    s.renderer->render();
    s.renderer->writeToPNG(NimbravaTest::artifactPath("shape-layer-ring.png"));
    // From the right, clockwise on screen: through the bottom to the left.
    EXPECT_TRUE(pixelAt(*s.renderer, 100, 160).near(kBlue, 8)) << "bottom";
    EXPECT_TRUE(pixelAt(*s.renderer, 100, 40).near(kWhite, 8)) << "top";
    EXPECT_TRUE(pixelAt(*s.renderer, 100, 100).near(kWhite, 8)) << "no fill";
    withoutActions([&] { ring->setStrokeEnd(1); });
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 100, 40).near(kBlue, 8));
}

TEST(CALayerRender, ShapeLayerDrawsOutsideEmptyBounds) {
    Screen s({60, 60});
    // The bounds are empty, so the layer can't be skipped or its damage measured by its bounds
    // alone: the path reaches outside them and must still be drawn.
    auto tick = CAShapeLayer::layer();  // no frame, as a check mark drawn straight onto a view
    CGPath path;
    path.addRect(CGRectMake(10, 10, 20, 20));
    tick->setPath(path);
    tick->setFillColor(CGColor::rgb(1, 0, 0));
    s.root->addSublayer(tick);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 20, 20).near(kRed, 8));
}

TEST(CALayerRender, GradientKinds) {
    Screen s({100, 100});
    auto radial = CAGradientLayer::layer();
    radial->setFrame(CGRectMake(0, 0, 100, 100));
    radial->setType(kCAGradientLayerRadial);
    radial->setColors({CGColor::rgb(1, 0, 0), CGColor::rgb(0, 0, 1)});
    radial->setStartPoint({0.5, 0.5});
    // The distance from start to end gives the radius on each axis, here half of 100 points. Pixel
    // 75 is then halfway from red to blue and pixel 99 almost at the end.
    radial->setEndPoint({1, 1});
    s.root->addSublayer(radial);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 50, 50).near(kRed, 12));
    EXPECT_NEAR(pixelAt(*s.renderer, 75, 50).r, 128, 12);
    EXPECT_TRUE(pixelAt(*s.renderer, 99, 50).near(kBlue, 12));

    withoutActions([&] {
        radial->setType(kCAGradientLayerAxial);
        // With stops at 25 and 75 points the colours are flat outside them, and x = 50 is the
        // middle of the blend.
        radial->setLocations({0.25, 0.75});
        radial->setStartPoint({0, 0.5});
        radial->setEndPoint({1, 0.5});
    });
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 10, 50).near(kRed, 4)) << "before the first location";
    EXPECT_NEAR(pixelAt(*s.renderer, 50, 50).r, 128, 6);
    EXPECT_TRUE(pixelAt(*s.renderer, 90, 50).near(kBlue, 4));

    withoutActions([&] {
        radial->setType(kCAGradientLayerConic);
        // The empty list drops the stops set for the axial kind, so the two colours again spread
        // over the full range. The end point stays at (1, 0.5), which makes the sweep begin
        // towards the right.
        radial->setLocations({});
        radial->setStartPoint({0.5, 0.5});
    });
    s.renderer->render();
    // The first probe lies just below the starting ray, where the clockwise sweep has hardly begun
    // and is still red; just above the ray it would be nearly blue. The second is half a turn on.
    Pixel startSide = pixelAt(*s.renderer, 95, 52), halfway = pixelAt(*s.renderer, 5, 50);
    EXPECT_GT(startSide.r, 200);
    EXPECT_NEAR(halfway.r, 128, 16);
}

TEST(CALayerRender, TextLayerDrawsChineseText) {
    Screen s({160, 40}, 2);
    auto text = CATextLayer::layer();
    text->setFrame(CGRectMake(0, 0, 160, 40));
    text->setString("网络摄像机");
    text->setFont("PingFangSC-Regular");
    text->setFontSize(24);
    text->setForegroundColor(CGColor::rgb(0, 0, 0));
    s.root->addSublayer(text);
    s.renderer->render();
    s.renderer->writeToPNG(NimbravaTest::artifactPath("text-layer-cjk.png"));
    // Counts dark pixels instead of comparing glyph shapes, which depend on the font in use. The
    // lower limit fails when little or no text is drawn, the upper one when a solid block covers
    // the layer.
    size_t ink = 0;
    for (size_t y = 0; y < 80; ++y)
        for (size_t x = 0; x < 320; ++x) ink += pixelAt(*s.renderer, x, y).r < 128;
    EXPECT_GT(ink, 1500u);
    EXPECT_LT(ink, 320u * 80 / 2);
    // Five glyphs of 24 points take 120 of the 160 points, so the last corner stays clear.
    EXPECT_TRUE(pixelAt(*s.renderer, 319, 79).near(kWhite, 8)) << "five glyphs of 24 points end before the edge";
}

TEST(CALayerRender, RenderInContextMatchesTheRenderer) {
    // The root's own position must have no effect: both ways of drawing put its bounds at the
    // origin of an 80 x 60 point surface, although its frame starts at 30, 30.
    auto root = plainLayer(CGRectMake(30, 30, 80, 60), CGColor::white(1));
    auto child = plainLayer(CGRectMake(10, 10, 40, 20), CGColor::rgb(0, 0, 1));
    child->setCornerRadius(5);
    // The rotation gives slanted, antialiased edges, where two different drawing paths would be
    // most likely to disagree.
    child->setTransform(CATransform3DMakeRotation(0.3, 0, 0, 1));
    root->addSublayer(child);
    // The size is in pixels: 160 x 120 at scale 2 is the same 80 x 60 points the renderer gets
    // below.
    auto snapshot = CGContext::makeBitmap(160, 120, 2);
    root->renderInContext(snapshot.get());
    auto renderer = CARenderer::rendererWithSize({80, 60}, 2);
    renderer->setLayer(root);
    renderer->render();
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(snapshot->data());
    size_t differing = 0;
    // Rows are stepped by bytesPerRow, as a row may be longer than its visible pixels; dividing by
    // 4 turns bytes into 32-bit pixels. The comparison is exact, with no tolerance for rounding.
    for (size_t y = 0; y < 120; ++y)
        for (size_t x = 0; x < 160; ++x) differing += pixels[y * snapshot->bytesPerRow() / 4 + x] != renderer->pixelAt(x, y);
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(pixelAt(*renderer, 60, 40).near(kBlue, 8));
}

TEST(CALayerRender, PerspectiveFlipNarrowsTheLayer) {
    Screen s({200, 100});
    auto card = plainLayer(CGRectMake(50, 20, 100, 60), CGColor::rgb(1, 0, 0));
    CATransform3D t = CATransform3DIdentity;
    // The perspective term is set before the rotation is put in front of it, so points are turned
    // first and then divided by their depth. In the other order the turn would not be seen in
    // perspective.
    t.m34 = -1.0 / 500;
    card->setTransform(CATransform3DRotate(t, M_PI / 3, 0, 1, 0));
    s.root->addSublayer(card);
    s.renderer->render();
    // Turned 60 degrees about the vertical axis the card is about half as wide, still centred.
    EXPECT_TRUE(pixelAt(*s.renderer, 100, 50).near(kRed, 8));
    // The half width of 50 shrinks to 50 * cos 60 = 25, changed a little by the perspective. The
    // card thus ends well short of 60 and 140, both of which it covered when flat.
    EXPECT_TRUE(pixelAt(*s.renderer, 60, 50).near(kWhite, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 140, 50).near(kWhite, 8));
    withoutActions([&] {
        card->setDoubleSided(false);
        // At 162 degrees the card is turned past its edge and still about 95 percent as wide, so
        // it can only vanish because its back is hidden.
        card->setTransform(CATransform3DRotate(t, M_PI * 0.9, 0, 1, 0));
    });
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 100, 50).near(kWhite, 8)) << "its back does not show";
}

// A layer whose drawing cannot show (off the target, or outside an ancestor that masks to its bounds)
// is drawn only once it comes where it shows.
TEST(CALayerRender, LayersThatCannotShowAreDrawnWhenTheyComeIntoView) {
    Screen s({100, 100});
    auto clip = plainLayer(CGRectMake(0, 0, 100, 50), CGColor::white(1));
    clip->setMasksToBounds(true);
    auto below = std::make_shared<CountingLayer>();  // under the clip's lower edge
    auto beside = std::make_shared<CountingLayer>();  // right of the target
    auto edge = std::make_shared<CountingLayer>();   // half on the target
    auto replicated = std::make_shared<CountingLayer>();  // off the target, its copy on it
    // The copy is moved 60 points to the right, from -40 to 20, so it spans 20 to 40 on the target
    // while the original stays outside. A test of the layer's own place alone would wrongly skip
    // its drawing.
    auto replicator = CAReplicatorLayer::layer();
    withoutActions([&] {
        below->setFrame(CGRectMake(10, 60, 20, 20));
        beside->setFrame(CGRectMake(120, 60, 20, 20));
        edge->setFrame(CGRectMake(90, 60, 20, 20));
        replicated->setFrame(CGRectMake(-40, 60, 20, 20));
        replicator->setFrame(CGRectMake(0, 0, 100, 100));
        replicator->setInstanceCount(2);
        // The instance count includes the original, so there is one shifted copy. Both use the
        // same store, hence one draw.
        replicator->setInstanceTransform(CATransform3DMakeTranslation(60, 0, 0));
        for (auto& layer : {below, beside, edge, replicated}) layer->setNeedsDisplay();
        clip->addSublayer(below);
        s.root->addSublayer(clip);
        s.root->addSublayer(beside);
        s.root->addSublayer(edge);
        replicator->addSublayer(replicated);
        s.root->addSublayer(replicator);
    });
    s.renderer->render();
    // The skipped layers must keep their request to display: setNeedsDisplay is not called again
    // before they come into view below.
    EXPECT_EQ(below->draws, 0);
    EXPECT_EQ(beside->draws, 0);
    EXPECT_EQ(edge->draws, 1);
    EXPECT_EQ(replicated->draws, 1);
    EXPECT_TRUE(pixelAt(*s.renderer, 30, 70).near(kBlue, 8)) << "the replica";

    // Scrolled into the clip, and moved onto the target: drawn now, and shown.
    withoutActions([&] { clip->setBounds(CGRectMake(0, 40, 100, 50)); });
    s.renderer->render();
    EXPECT_EQ(below->draws, 1);
    EXPECT_TRUE(pixelAt(*s.renderer, 20, 25).near(kBlue, 8));
    withoutActions([&] { beside->setPosition({70, 80}); });
    s.renderer->render();
    EXPECT_EQ(beside->draws, 1);
    EXPECT_TRUE(pixelAt(*s.renderer, 70, 80).near(kBlue, 8));
    EXPECT_EQ(edge->draws, 1) << "nothing else drawn again";
}

// Draws a white band with one black line a point wide at the given x.
class LineLayer : public CALayer {
public:
    CGFloat lineX = 0;
    // Paints in the layer's own points; the store's resolution decides how many pixels the
    // one-point line gets.
    void drawInContext(CGContextRef context) override {
        cairo_t* cr = context->cairo();
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, lineX, 0, 1, bounds().size.height);
        cairo_fill(cr);
    }
};

TEST(CALayerRender, ALongLowLayerKeepsItsResolutionAndAHugeOneIsBounded) {
    // 14460 x 40 points at scale 2 is 28920 pixels long: within a side and the area a store may have.
    Screen s({400, 40}, 2);
    auto ruler = std::make_shared<LineLayer>();
    ruler->lineX = 14000;
    // The layer's left edge is at -13800, so the line at 14000 shows at point 200, which is pixels
    // 400 and 401 at scale 2.
    ruler->setFrame(CGRectMake(-13800, 0, 14460, 40));
    ruler->setNeedsDisplay();
    s.root->addSublayer(ruler);
    s.renderer->render();
    EXPECT_TRUE(pixelAt(*s.renderer, 400, 40).near(kBlack, 8)) << "the line's two pixels stay sharp";
    EXPECT_TRUE(pixelAt(*s.renderer, 401, 40).near(kBlack, 8));
    // A store of lower resolution would be stretched when shown and smear the line towards its
    // neighbours, so white is checked close by on both sides.
    EXPECT_TRUE(pixelAt(*s.renderer, 398, 40).near(kWhite, 8));
    EXPECT_TRUE(pixelAt(*s.renderer, 403, 40).near(kWhite, 8));
    // Past Cairo's 32767 pixels a side the store draws at a lower resolution, but draws.
    ruler->setFrame(CGRectMake(-13800, 0, 20000, 40));
    ruler->setNeedsDisplay();
    s.renderer->render();
    EXPECT_LT(pixelAt(*s.renderer, 400, 40).r, 128) << "the line still shows";
}

}  // namespace
