/*
 * Pins down layer geometry, the order of sublayers, point conversion and hit testing, mostly with
 * small trees whose numbers can be worked out by hand. The hit test is also compared with a plain
 * recursive search over a grid of points, while one tree goes through a chain of changes. That
 * recursion uses the layers' own conversion and containment calls, so it checks which layers are
 * searched, not the conversion arithmetic. The last test covers the transform functions alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "QuartzCore/CALayer.h"
#include "support/GeometryPrinters.h"

namespace {

TEST(CALayer, FrameFollowsPositionAnchorAndTransform) {
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(10, 20, 100, 50));
    // The default anchor is the middle: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(layer->position(), CGPointMake(60, 45));
    EXPECT_EQ(layer->bounds(), CGRectMake(0, 0, 100, 50));
    // Moving the anchor leaves the position at (60, 45), so the frame moves instead: its origin
    // now lies on the position.
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), CGRectMake(60, 45, 100, 50));
    layer->setAnchorPoint({0.5, 0.5});
    layer->setTransform(CATransform3DMakeScale(2, 2, 1));
    // Scaling works about the anchor: 60 - 200 / 2 = -40 and 45 - 100 / 2 = -5.
    EXPECT_EQ(layer->frame(), CGRectMake(-40, -5, 200, 100));
    // A quarter turn swaps width and height. The cosine of the rounded angle is not exactly zero,
    // hence the tolerances below.
    layer->setTransform(CATransform3DMakeRotation(M_PI / 2, 0, 0, 1));
    auto f = layer->frame();
    EXPECT_NEAR(f.size.width, 50, 1e-9);
    EXPECT_NEAR(f.size.height, 100, 1e-9);
    EXPECT_NEAR(CGRectGetMidX(f), 60, 1e-9);
}

TEST(CALayer, SublayerOrderAndReparenting) {
    auto root = CALayer::layer(), a = CALayer::layer(), b = CALayer::layer(), c = CALayer::layer();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerBelow(c, a);
    ASSERT_EQ(root->sublayers().size(), 3u);
    EXPECT_EQ(root->sublayers()[0], c);
    root->addSublayer(c);  // to the top again
    EXPECT_EQ(root->sublayers().back(), c);
    EXPECT_EQ(root->sublayers().size(), 3u);
    auto other = CALayer::layer();
    // Adding to a second parent takes the layer out of the first, leaving b and c in root.
    other->addSublayer(a);
    EXPECT_EQ(root->sublayers().size(), 2u);
    EXPECT_EQ(a->superlayer(), other);
    a->removeFromSuperlayer();
    EXPECT_FALSE(a->superlayer());
    root->insertSublayer(root, 0);  // a layer is never its own child
    EXPECT_EQ(root->sublayers().size(), 2u);
}

TEST(CALayer, HitTestAndConversionsGoThroughTransforms) {
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 300, 300));
    auto child = CALayer::layer();
    child->setFrame(CGRectMake(100, 100, 50, 50));
    root->addSublayer(child);
    auto grandchild = CALayer::layer();
    grandchild->setFrame(CGRectMake(10, 10, 10, 10));
    child->addSublayer(grandchild);

    // 115 in root is 15 in child and 5 in grandchild; 105 is only 5 in child, short of
    // grandchild's start at 10.
    EXPECT_EQ(root->hitTest({115, 115}), grandchild);
    EXPECT_EQ(root->hitTest({105, 105}), child);
    EXPECT_EQ(root->hitTest({5, 5}), root);
    EXPECT_FALSE(root->hitTest({400, 5}));
    child->setHidden(true);
    // Hiding child takes grandchild out of the search too, so the point falls through to root.
    EXPECT_EQ(root->hitTest({115, 115}), root);
    child->setHidden(false);

    EXPECT_EQ(grandchild->convertPointToLayer({0, 0}, root.get()), CGPointMake(110, 110));
    child->setTransform(CATransform3DMakeScale(2, 2, 1));  // about its centre (125, 125)
    // Grandchild's origin was at 110, 15 before the centre; doubled, that is 125 - 30 = 95.
    CGPoint p = grandchild->convertPointToLayer({0, 0}, root.get());
    EXPECT_NEAR(p.x, 95, 1e-9);
    EXPECT_NEAR(p.y, 95, 1e-9);
    CGPoint back = grandchild->convertPointFromLayer(p, root.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    // (96, 96) lies outside child's unscaled frame, so this hit depends on the transform being
    // applied.
    EXPECT_EQ(root->hitTest({96, 96}), grandchild);
}

// The deepest layer under the point by a visit of every layer, as the platform describes the hit test.
CALayer::Ptr hitByVisitingAll(const CALayer::Ptr& layer, CGPoint point) {
    if (layer->isHidden() || layer->opacity() <= 0) return nullptr;
    const CGPoint local = layer->convertPointFromSuperlayer(point);
    const bool inside = layer->containsPoint(local);
    // Without masking the search goes on even when the point is outside, because sublayers may
    // stick out of their parent.
    if (layer->masksToBounds() && !inside) return nullptr;
    const auto sublayers = layer->sublayers();
    // Goes from last to first, so a later sibling wins over an earlier one.
    for (auto it = sublayers.rbegin(); it != sublayers.rend(); ++it)
        if (auto hit = hitByVisitingAll(*it, local)) return hit;
    return inside ? layer : nullptr;
}

// The hit test passes over subtrees whose layers all miss the point; after every kind of change below a
// layer it still finds what a visit of every layer finds.
TEST(CALayer, HitTestFindsWhatAVisitOfEveryLayerFindsAfterEachChange) {
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 200, 200));
    auto content = CALayer::layer();
    content->setFrame(CGRectMake(0, -30, 200, 400));
    root->addSublayer(content);
    // Cells are stored row by row, four to a row: cells[5] is the second cell of rows[1],
    // cells[22] the third of rows[5].
    std::vector<CALayer::Ptr> rows, cells;
    for (int row = 0; row < 6; ++row) {
        auto r = CALayer::layer();
        r->setFrame(CGRectMake(0, row * 40, 200, 40));
        content->addSublayer(r);
        rows.push_back(r);
        for (int cell = 0; cell < 4; ++cell) {
            auto c = CALayer::layer();
            c->setFrame(CGRectMake(5 + cell * 48, 4, 40, 32));
            r->addSublayer(c);
            cells.push_back(c);
        }
    }
    auto stray = CALayer::layer();
    stray->setFrame(CGRectMake(0, 0, 10, 10));
    CATransform3D perspective = CATransform3DIdentity;
    perspective.m34 = -1.0 / 300;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The changes accumulate, each acting on the tree the previous ones left, so reordering or
    // removing one alters what the later ones test.
    const Step steps[] = {
        {"as built", [] {}},
        {"a cell moved far out of its row", [&] { cells[5]->setPosition({260, 300}); }},
        {"a cell grown out of its row", [&] { cells[9]->setBounds(CGRectMake(0, 0, 300, 90)); }},
        {"a bounds origin shifted", [&] { rows[2]->setBounds(CGRectMake(-50, 20, 200, 40)); }},
        {"a negative size", [&] { cells[13]->setBounds(CGRectMake(0, 0, -60, -40)); }},
        {"an anchor moved", [&] { cells[1]->setAnchorPoint({1.5, -0.5}); }},
        {"a row rotated", [&] { rows[3]->setTransform(CATransform3DMakeRotation(0.6, 0, 0, 1)); }},
        {"a cell scaled", [&] { cells[20]->setTransform(CATransform3DMakeScale(3, 2, 1)); }},
        {"a row in perspective", [&] { rows[4]->setTransform(CATransform3DRotate(perspective, 0.8, 0, 1, 0)); }},
        {"a sublayer transform", [&] { content->setSublayerTransform(CATransform3DMakeTranslation(40, -25, 0)); }},
        {"a z position", [&] { rows[1]->setZPosition(5); }},
        {"a layer added far below", [&] {
             stray->setPosition({150, 420});
             cells[2]->addSublayer(stray);
         }},
        {"it moved to another row", [&] { cells[22]->addSublayer(stray); }},
        {"its parent moved", [&] { cells[22]->setPosition({-40, 10}); }},
        {"it removed", [&] { stray->removeFromSuperlayer(); }},
        {"moved while out of the tree, added back", [&] {
             // Resized while it has no superlayer, so the add that follows has to bring the larger
             // extent into the row.
             stray->setBounds(CGRectMake(0, 0, 120, 120));
             rows[0]->addSublayer(stray);
         }},
        {"a row hidden", [&] { rows[0]->setHidden(true); }},
        {"a row clipping", [&] {
             // Shown again first, since a hidden row would never be searched and its clipping
             // would go untested.
             rows[0]->setHidden(false);
             rows[0]->setMasksToBounds(true);
         }},
        {"the transforms undone", [&] {
             rows[3]->setTransform(CATransform3DIdentity);
             rows[4]->setTransform(CATransform3DIdentity);
             content->setSublayerTransform(CATransform3DIdentity);
         }},
        {"a row replaced", [&] {
             auto fresh = CALayer::layer();
             // Lies wholly outside content's bounds, to the left and below, yet within the sampled
             // grid.
             fresh->setFrame(CGRectMake(-80, 500, 40, 40));
             content->replaceSublayer(rows[5], fresh);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        int hits = 0;
        // The grid reaches well beyond root on every side, to sample layers that stick out. A step
        // of 3.5 is exact in binary, so the coordinates don't drift.
        for (CGFloat x = -100; x <= 320; x += 3.5)
            for (CGFloat y = -100; y <= 560; y += 3.5) {
                const auto expected = hitByVisitingAll(root, {x, y});
                hits += expected != nullptr;
                ASSERT_EQ(root->hitTest({x, y}), expected) << x << "," << y;
            }
        // Guards against a comparison that passes because both searches find nothing; root alone
        // covers 57 x 57 = 3249 grid points.
        EXPECT_GT(hits, 1000);
    }
}

TEST(CATransform3D, InvertAndAffineRoundTrip) {
    auto t = CATransform3DRotate(CATransform3DMakeTranslation(5, 6, 0), 0.3, 0, 0, 1);
    // A transform times its inverse must give the identity: m11 returns to 1 and m41, the x
    // translation, to 0.
    auto id = CATransform3DConcat(t, CATransform3DInvert(t));
    EXPECT_NEAR(id.m11, 1, 1e-12);
    EXPECT_NEAR(id.m41, 0, 1e-12);
    EXPECT_TRUE(CATransform3DIsAffine(t));
    auto affine = CGAffineTransformMakeScale(2, 3);
    EXPECT_EQ(CATransform3DGetAffineTransform(CATransform3DMakeAffineTransform(affine)), affine);
    CATransform3D perspective = CATransform3DIdentity;
    // A nonzero m34 makes the divisor depend on depth, which a 2D affine transform cannot express.
    perspective.m34 = -1.0 / 500;
    EXPECT_FALSE(CATransform3DIsAffine(perspective));
}

}  // namespace
