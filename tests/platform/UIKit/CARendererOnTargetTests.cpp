#include <gtest/gtest.h>

#include <cairo.h>

#include "CoreGraphics/CGContext.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "platform/UIKit/LayerTestSupport.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

// A leaf that displays in a frame and whose store carries its opaque background is drawn straight onto
// the renderer's target; its store takes those pixels in the next frame. The pictures must be exactly
// those of leaves drawn into their stores and copied (made here by giving each leaf an empty sublayer,
// which keeps it from being drawn onto the target and changes no pixel).

namespace {

using namespace NimbravaTest;
using LayerTest::solid;
using LayerTest::withoutActions;

// Antialiased shapes and a text; optionally a hole cleared in the middle.
class TextInk : public CALayer {
public:
    int draws = 0;
    bool clears = false;
    std::string text = "Ink 墨";
    void drawInContext(CGContextRef context) override {
        ++draws;
        CGContextSetRGBFillColor(context, 0, 0, 1, 0.6);
        CGContextFillEllipseInRect(context, CGRectMake(3.3, 4.1, 25.5, 17.2));
        CGContextSetRGBFillColor(context, 0.2, 0.4, 0.9, 1);
        CGContextFillRect(context, CGRectMake(30.25, 2.5, 6.5, 20));
        UIGraphicsPushContext(context);
        NSStringDrawing::drawAtPoint(text, {4.5, 3}, {{NSFontAttributeName, UIFont::systemFontOfSize(13)},
                                                      {NSForegroundColorAttributeName, UIColor::blackColor()}});
        UIGraphicsPopContext();
        if (clears) CGContextClearRect(context, CGRectMake(10, 10, 4, 4));
    }
};

// A root, a scrolling parent (bounds origin moves) masking to its bounds, and inks in it.
struct ScrollScene {
    CALayer::Ptr root = solid(CGRectMake(0, 0, 80, 90), CGColor::rgb(0, 1, 0));
    CALayer::Ptr scroller = solid(CGRectMake(0, 10, 80, 70), CGColor::rgb(0.9, 0.9, 0.9));
    CARenderer::Ptr renderer = CARenderer::rendererWithSize({80, 90}, 2);
    std::vector<std::shared_ptr<TextInk>> inks;
    explicit ScrollScene(bool onTarget) {
        renderer->setLayer(root);
        withoutActions([&] {
            scroller->setMasksToBounds(true);
            root->addSublayer(scroller);
            for (int i = 0; i < 4; ++i) {
                auto ink = std::make_shared<TextInk>();
                ink->setFrame(CGRectMake(5, 5 + 20 * i, 60, 18));  // the last one half shown
                ink->setBackgroundColor(CGColor::rgb(1, 1, 1));
                ink->setNeedsDisplay();
                if (!onTarget) ink->addSublayer(CALayer::layer());
                scroller->addSublayer(ink);
                inks.push_back(ink);
            }
        });
    }
    template <class F> void change(F&& f) { withoutActions(std::forward<F>(f)); }
    int draws() const {
        int n = 0;
        for (auto& ink : inks) n += ink->draws;
        return n;
    }
};

// Both scenes get the same changes and frames.
struct Pair {
    ScrollScene ours{true}, reference{false};
    template <class F> void change(F&& f) {
        ours.change([&] { f(ours); });
        reference.change([&] { f(reference); });
    }
    void render() {
        ours.renderer->render();
        reference.renderer->render();
    }
};

void expectSamePicture(const CARenderer& ours, const CARenderer& expected, const char* what) {
    ASSERT_EQ(ours.pixelWidth(), expected.pixelWidth());
    size_t differing = 0;
    for (size_t y = 0; y < ours.pixelHeight(); ++y)
        for (size_t x = 0; x < ours.pixelWidth(); ++x)
            if (ours.pixelAt(x, y) != expected.pixelAt(x, y)) ++differing;
    EXPECT_EQ(differing, 0u) << what;
}

void expectSame(Pair& p, const char* what) { expectSamePicture(*p.ours.renderer, *p.reference.renderer, what); }

TEST(CARendererOnTarget, PicturesMatchTheStoresThroughScrollingAndRedrawing) {
    Pair p;
    p.render();
    p.ours.renderer->writeToPNG(NimbravaTest::artifactPath("on-target.png"));
    expectSame(p, "first frame");
    EXPECT_EQ(p.ours.draws(), 4);
    // Scrolling by a few points: the stores take the pixels drawn on the target; nothing draws again.
    for (CGFloat y : {3.0, 7.5, 21.0, 0.0}) {
        p.change([&](ScrollScene& s) { s.scroller->setBounds(CGRectMake(0, y, 80, 70)); });
        p.render();
        EXPECT_EQ(p.ours.renderer->stats().layersDisplayed, 0u);
        expectSame(p, "scrolled");
    }
    EXPECT_EQ(p.ours.draws(), 4) << "scrolling redraws nothing";
    // Redrawn with a new text, then scrolled before and after the next frame.
    p.change([&](ScrollScene& s) {
        s.inks[1]->text = "Other 其他";
        s.inks[1]->setNeedsDisplay();
        s.inks[2]->text = "Third";
        s.inks[2]->setNeedsDisplay();
        s.scroller->setBounds(CGRectMake(0, 12, 80, 70));
    });
    p.render();
    expectSame(p, "redrawn while scrolling");
    p.change([&](ScrollScene& s) { s.scroller->setBounds(CGRectMake(0, 2, 80, 70)); });
    p.render();
    expectSame(p, "scrolled after the redraw");
    EXPECT_EQ(p.ours.draws(), 6);
    // A whole redraw and a new background colour.
    p.change([&](ScrollScene& s) { s.inks[0]->setBackgroundColor(CGColor::rgb(1, 0.8, 0.8)); });
    p.ours.renderer->renderFull();
    p.reference.renderer->renderFull();
    expectSame(p, "full frame");
    p.change([&](ScrollScene& s) { s.scroller->setBounds(CGRectMake(0, 9, 80, 70)); });
    p.render();
    expectSame(p, "scrolled after the full frame");
}

TEST(CARendererOnTarget, CutOrOverlappedLeavesGoThroughTheirStores) {
    Pair p;
    // The last ink half outside the scroller, another under a later sibling, one on half points.
    p.change([&](ScrollScene& s) {
        s.inks[1]->setPosition(CGPointMake(s.inks[1]->position().x + 0.25, s.inks[1]->position().y));
        auto cover = solid(CGRectMake(40, 60, 30, 8), CGColor::rgb(1, 0, 0, 0.5));
        s.scroller->addSublayer(cover);
    });
    p.render();
    expectSame(p, "cut, overlapped, off the pixel grid");
    // Scrolling brings the cut one in whole: its store was drawn whole.
    p.change([&](ScrollScene& s) { s.scroller->setBounds(CGRectMake(0, 30, 80, 70)); });
    p.render();
    expectSame(p, "scrolled into view");
    EXPECT_EQ(p.ours.draws(), 4);
}

// Where what is above the leaves changes their pixels or their place, they are composed from stores.
TEST(CARendererOnTarget, ClippedFadedBorderedOrScaledParentsKeepThePicture) {
    struct Case {
        const char* name;
        void (*change)(ScrollScene&);
    };
    const Case cases[] = {
        {"rounded clip", [](ScrollScene& s) { s.scroller->setCornerRadius(9); }},
        {"border over the leaves", [](ScrollScene& s) {
             s.scroller->setBorderWidth(6);
             s.scroller->setBorderColor(CGColor::rgb(0, 0, 0, 0.7));
         }},
        {"faded", [](ScrollScene& s) { s.scroller->setOpacity(0.6); }},
        {"scaled", [](ScrollScene& s) { s.scroller->setAffineTransform(CGAffineTransformMakeScale(1.5, 1.5)); }},
        {"moved by half a pixel", [](ScrollScene& s) { s.scroller->setPosition(CGPointMake(40.25, 45)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        p.change(c.change);
        p.render();
        expectSame(p, "first frame");
        p.change([](ScrollScene& s) {
            s.scroller->setBounds(CGRectMake(0, 4, 80, 70));
            s.inks[0]->setNeedsDisplay();
        });
        p.render();
        expectSame(p, "scrolled and drawn again");
    }
}

TEST(CARendererOnTarget, DrawingThatClearsIsComposedFromAClearStore) {
    Pair p;
    p.change([&](ScrollScene& s) { s.inks[0]->clears = true; });
    p.render();
    expectSame(p, "cleared hole");
    EXPECT_EQ(p.ours.inks[0]->draws, 2) << "drawn on the target, then once more on a clear store";
    EXPECT_EQ(p.reference.inks[0]->draws, 2);
    p.change([&](ScrollScene& s) { s.inks[0]->setNeedsDisplay(); });
    p.render();
    expectSame(p, "drawn again");
    EXPECT_EQ(p.ours.inks[0]->draws, 3);
}

TEST(CARendererOnTarget, TheStoreServesRenderInContextANewTargetAndAnotherRenderer) {
    Pair p;
    p.render();
    // renderInContext right after the frame paints the stores (their pixels come from the target).
    auto picture = [](CALayer& root) {
        auto bitmap = CGContext::makeBitmap(160, 180, 2);
        root.renderInContext(bitmap.get());
        auto renderer = CARenderer::rendererWithSize({80, 90}, 2);
        cairo_t* cr = cairo_create(renderer->surface());
        cairo_set_source_surface(cr, bitmap->surface(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        return renderer;
    };
    expectSamePicture(*picture(*p.ours.root), *picture(*p.reference.root), "renderInContext");
    EXPECT_EQ(p.ours.draws(), 4);

    // A new target: the next frame composes everything from the stores.
    p.render();
    p.change([&](ScrollScene& s) { s.inks[3]->setNeedsDisplay(); });
    p.render();
    p.ours.renderer->setSize({80, 90}, 2);
    p.reference.renderer->setSize({80, 90}, 2);
    p.render();
    expectSame(p, "a new target");
    EXPECT_EQ(p.ours.draws(), 5);

    // The renderer goes away right after drawing onto its target; another shows the same tree.
    p.change([&](ScrollScene& s) { s.inks[2]->setNeedsDisplay(); });
    p.render();
    auto other = CARenderer::rendererWithSize({80, 90}, 2);
    p.ours.renderer->setLayer(nullptr);
    p.ours.renderer.reset();
    other->setLayer(p.ours.root);
    other->render();
    expectSamePicture(*other, *p.reference.renderer, "another renderer");
    EXPECT_EQ(p.ours.draws(), 6);
}

TEST(CARendererOnTarget, ALeafHiddenUnderAnOpaqueLayerStillGetsItsStore) {
    Pair p;
    p.change([&](ScrollScene& s) { s.root->addSublayer(solid(CGRectMake(0, 0, 80, 90), CGColor::rgb(0, 0, 1))); });
    p.render();
    EXPECT_EQ(p.ours.draws(), 4);
    p.change([&](ScrollScene& s) { s.root->sublayers().back()->removeFromSuperlayer(); });
    p.render();
    expectSame(p, "uncovered");
    EXPECT_EQ(p.ours.draws(), 4);
}

// A layer the frame displays after its walk (while composing it into a faded group, or at the end because an
// opaque layer hid it) must leave no flag behind that keeps the renderer from hearing of the next change: the
// desktop window drew the first frame of an alert's fade-in and then nothing more.
TEST(CARendererOnTarget, AChangeAfterAFrameThatDisplayedLateIsHeard) {
    struct Case {
        const char* what;
        bool faded;   // the ink's parent fades it: composed in a group, never onto the target
        bool hidden;  // an opaque layer over the ink: displayed at the frame's end
    };
    for (const Case& c : {Case{"displayed while composing", true, false}, Case{"displayed at the end", false, true}}) {
        auto root = solid(CGRectMake(0, 0, 80, 90), CGColor::rgb(0, 1, 0));
        auto renderer = CARenderer::rendererWithSize({80, 90}, 2);
        renderer->setLayer(root);
        auto parent = solid(CGRectMake(0, 0, 80, 40), CGColor::rgb(1, 1, 1));
        auto ink = std::make_shared<TextInk>();
        auto other = solid(CGRectMake(0, 60, 80, 30), CGColor::rgb(0, 0, 1));
        withoutActions([&] {
            if (c.faded) parent->setOpacity(0.5);
            root->addSublayer(parent);
            ink->setFrame(CGRectMake(5, 5, 60, 18));
            ink->setBackgroundColor(CGColor::rgb(1, 1, 1));
            ink->setNeedsDisplay();
            parent->addSublayer(ink);
            if (c.hidden) parent->addSublayer(solid(CGRectMake(0, 0, 80, 40), CGColor::rgb(1, 0, 0)));
            root->addSublayer(other);
        });
        renderer->render();
        EXPECT_EQ(ink->draws, 1) << c.what;
        EXPECT_FALSE(renderer->needsRender()) << c.what;

        withoutActions([&] { other->setBackgroundColor(CGColor::rgb(1, 1, 0)); });
        EXPECT_TRUE(renderer->needsRender()) << c.what;
        renderer->render();
        EXPECT_EQ(renderer->pixelAt(10, 150), 0xffffff00u) << c.what;
        // A change under the ink's parent too.
        withoutActions([&] { parent->setBackgroundColor(CGColor::rgb(0, 0, 0)); });
        EXPECT_TRUE(renderer->needsRender()) << c.what;
    }
}

}  // namespace
