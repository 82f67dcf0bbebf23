/*
 * Checks the shadow drawn inside a view's edges: an overlay subview carrying one gradient band per
 * named edge, dark at the edge and clear further in. The early tests inspect the overlay's layers
 * and frames, and the last one renders the window and reads grey levels. Both making functions add
 * the overlay on top, while the creating function only returns it. Reading a grey level depends on
 * an earlier render of the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXUIKit/UIView+Shadow.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

using namespace Shadow;

namespace {

class InsetShadows : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
    }
    // White behind the bands makes every bit of darkening readable as a lower grey level.
    UIView::Ptr whiteView(CGRect frame) {
        auto v = UIView::viewWithFrame(frame);
        v->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(v);
        return v;
    }
    // The bands of the view's last overlay, keyed by what they are for.
    static std::vector<CAGradientLayer::Ptr> bands(const UIView::Ptr& overlay) {
        // Keeps only gradient layers, so any other sublayer would not be counted as a band.
        std::vector<CAGradientLayer::Ptr> out;
        for (auto& layer : overlay->layer()->sublayers())
            if (auto g = std::dynamic_pointer_cast<CAGradientLayer>(layer)) out.push_back(g);
        return out;
    }
    // Looks a band up by its frame, so the tests do not depend on the order in which bands are
    // added. Null when no band has exactly that frame.
    static CAGradientLayer::Ptr bandWithFrame(const UIView::Ptr& overlay, CGRect frame) {
        for (auto& g : bands(overlay))
            if (CGRectEqualToRect(g->frame(), frame)) return g;
        return nullptr;
    }
    // The grey level (red channel) of the window's pixel at a point.
    int greyAt(CGFloat x, CGFloat y) {
        auto& renderer = window->renderer();
        // Reads what the renderer last drew. One channel is enough because black over white keeps
        // red, green and blue equal.
        return NimbravaTest::pixelAt(*renderer, size_t(x * renderer->scale()), size_t(y * renderer->scale())).r;
    }

};

TEST_F(InsetShadows, MakeInsetShadowPutsFourBandsOnTop) {
    auto view = whiteView(CGRectMake(20, 20, 100, 40));
    // An existing subview, so that being last among the subviews proves the overlay went on top.
    auto below = UIView::viewWithFrame(CGRectMake(0, 0, 100, 40));
    view->addSubview(below);
    makeInsetShadow(view);
    ASSERT_EQ(view->subviews().size(), 2u);
    auto overlay = view->subviews().back();  // topmost
    EXPECT_EQ(overlay->tag(), kInsetShadowViewTag);
    // The literal pins the tag's value, which the constant alone would not.
    EXPECT_EQ(view->viewWithTag(2132), overlay);
    EXPECT_EQ(overlay->frame(), CGRectMake(0, 0, 100, 40));
    ASSERT_TRUE(overlay->backgroundColor());
    EXPECT_EQ(overlay->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());

    // Start and end are in the layer's unit coordinates: (0.5, 0) is the middle of the top side,
    // (0.5, 1) of the bottom. The start lies on the view's edge.
    struct Band {
        CGRect frame;
        CGPoint start, end;
    };
    // The default depth is 3 points, so the far bands begin at 40 - 3 = 37 and 100 - 3 = 97.
    const Band expected[] = {
        {CGRectMake(0, 0, 100, 3), {0.5, 0}, {0.5, 1}},
        {CGRectMake(0, 37, 100, 3), {0.5, 1}, {0.5, 0}},
        {CGRectMake(0, 0, 3, 40), {0, 0.5}, {1, 0.5}},
        {CGRectMake(97, 0, 3, 40), {1, 0.5}, {0, 0.5}},
    };
    ASSERT_EQ(bands(overlay).size(), 4u);
    for (const Band& b : expected) {
        SCOPED_TRACE(testing::Message() << b.frame.origin.x << "," << b.frame.origin.y);
        auto g = bandWithFrame(overlay, b.frame);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->startPoint(), b.start);
        EXPECT_EQ(g->endPoint(), b.end);
        ASSERT_EQ(g->colors().size(), 2u);
        EXPECT_EQ(g->colors()[0], UIColor::colorWithWhite(0, 0.5)->CGColor());  // at the edge
        EXPECT_EQ(g->colors()[1], UIColor::clearColor()->CGColor());
    }
}

TEST_F(InsetShadows, OnlyTheNamedEdgesOnceEach) {
    struct Case {
        std::vector<std::string> directions;
        std::vector<CGRect> frames;
    };
    // A repeated name gives one band, and an unknown one such as "middle" gives none. Names are
    // case-sensitive, so "Left" is ignored. With depth 4 the far bands start at 88 - 4 = 84 and
    // 375 - 4 = 371.
    const Case cases[] = {
        {{"top"}, {CGRectMake(0, 0, 375, 4)}},
        {{"top", "top", "middle"}, {CGRectMake(0, 0, 375, 4)}},
        {{"bottom", "right", "Left"}, {CGRectMake(0, 84, 375, 4), CGRectMake(371, 0, 4, 88)}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directions.size());
        auto bar = whiteView(CGRectMake(0, 579, 375, 88));
        makeInsetShadowWithRadius(bar, 4, UIColor::colorWithWhite(0, 0.05), c.directions);
        // The overlay is added even when the list of edges is empty.
        ASSERT_EQ(bar->subviews().size(), 1u);
        auto overlay = bar->subviews().front();
        EXPECT_EQ(bands(overlay).size(), c.frames.size());
        for (CGRect frame : c.frames) {
            auto g = bandWithFrame(overlay, frame);
            ASSERT_TRUE(g) << frame.origin.x << "," << frame.origin.y;
            EXPECT_EQ(g->colors()[0], UIColor::colorWithWhite(0, 0.05)->CGColor());
        }
        bar->removeFromSuperview();
    }
}

TEST_F(InsetShadows, RadiusAndAlphaFormAndRepeatedCalls) {
    auto view = whiteView(CGRectMake(0, 0, 60, 60));
    // A number in place of a colour is the alpha of black.
    makeInsetShadowWithRadius(view, 6, 0.25);
    makeInsetShadowWithRadius(view, 6, 0.25);
    ASSERT_EQ(view->subviews().size(), 2u);  // a second overlay over the first
    for (auto& overlay : view->subviews()) {
        EXPECT_EQ(overlay->tag(), kInsetShadowViewTag);
        ASSERT_EQ(bands(overlay).size(), 4u);
        auto top = bandWithFrame(overlay, CGRectMake(0, 0, 60, 6));
        ASSERT_TRUE(top);
        EXPECT_EQ(top->colors()[0], UIColor::colorWithWhite(0, 0.25)->CGColor());
    }

    // Sized once: later size changes leave it.
    view->setFrame(CGRectMake(0, 0, 120, 120));
    EXPECT_EQ(view->subviews().front()->frame(), CGRectMake(0, 0, 60, 60));
}

TEST_F(InsetShadows, CreateShadowViewAddsItToNothing) {
    auto view = whiteView(CGRectMake(0, 0, 80, 30));
    auto overlay = createShadowViewWithRadius(view, 2, UIColor::redColor(), {"left"});
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->superview());
    // The tag is given only by the functions that add the overlay, so a detached one keeps the
    // default 0.
    EXPECT_EQ(overlay->tag(), 0);
    EXPECT_TRUE(view->subviews().empty());
    ASSERT_EQ(bands(overlay).size(), 1u);
    EXPECT_EQ(bands(overlay)[0]->frame(), CGRectMake(0, 0, 2, 30));

    makeInsetShadow(nullptr);  // nothing to shade
}

TEST_F(InsetShadows, TheOverlayTakesNoTouches) {
    auto bar = whiteView(CGRectMake(0, 579, 375, 88));
    auto button = UIView::viewWithFrame(CGRectMake(0, 0, 375, 44));
    bar->addSubview(button);
    makeInsetShadowWithRadius(bar, 4, UIColor::colorWithWhite(0, 0.05), {"top"});
    // This is 11 points down the bar, within the 44-point button; the overlay lies above the
    // button and has to let the touch through.
    EXPECT_EQ(window->hitTest(CGPointMake(100, 590), nullptr), button);
    // At 71 points down there is no button, so the bar itself must be hit, not its overlay.
    EXPECT_EQ(window->hitTest(CGPointMake(100, 650), nullptr), bar);
}

TEST_F(InsetShadows, DrawnDarkAtTheEdgesFadingInward) {
    auto view = whiteView(CGRectMake(20, 20, 100, 40));
    makeInsetShadow(view);
    auto bar = whiteView(CGRectMake(0, 579, 375, 88));
    makeInsetShadowWithRadius(bar, 4, UIColor::colorWithWhite(0, 0.05), {"top"});
    // Has to come before the first grey level is read.
    window->render();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("lv_inset_shadow.png")));

    // Black at half alpha over white at the very edge, clear 3 points in.
    const int edge = greyAt(70, 20.25);
    EXPECT_GE(edge, 125);
    EXPECT_LE(edge, 145);
    EXPECT_GT(greyAt(70, 21.5), edge);
    EXPECT_GE(greyAt(70, 22.75), 240);
    EXPECT_EQ(greyAt(70, 40), 255);
    // The other three edges the same way; both bands darken the corner.
    EXPECT_NEAR(greyAt(70, 59.75), edge, 3);
    EXPECT_NEAR(greyAt(20.25, 40), edge, 3);
    EXPECT_NEAR(greyAt(119.75, 40), edge, 3);
    // Two bands multiply: about 0.54 × 0.54 of white is near 75, well below a single edge.
    EXPECT_LT(greyAt(20.25, 20.25), edge - 40);
    // Outside the view: the window's white.
    EXPECT_EQ(greyAt(70, 19.5), 255);

    // The share bar's faint top edge: about 5 % darker at the edge, gone 4 points down, no other edge.
    const int faint = greyAt(200, 579.25);
    EXPECT_GE(faint, 238);
    EXPECT_LE(faint, 248);
    // Five points down, just past the 4-point band.
    EXPECT_EQ(greyAt(200, 584), 255);
    EXPECT_EQ(greyAt(0.25, 620), 255);
    EXPECT_EQ(greyAt(200, 666.75), 255);
}

}  // namespace
