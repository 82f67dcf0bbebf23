#include <gtest/gtest.h>

#include <cmath>

#include "QuartzCore/CALayer.h"
#include "support/GeometryPrinters.h"

namespace {

TEST(CALayer, FrameFollowsPositionAnchorAndTransform) {
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(10, 20, 100, 50));
    EXPECT_EQ(layer->position(), CGPointMake(60, 45));
    EXPECT_EQ(layer->bounds(), CGRectMake(0, 0, 100, 50));
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), CGRectMake(60, 45, 100, 50));
    layer->setAnchorPoint({0.5, 0.5});
    layer->setTransform(CATransform3DMakeScale(2, 2, 1));
    EXPECT_EQ(layer->frame(), CGRectMake(-40, -5, 200, 100));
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

    EXPECT_EQ(root->hitTest({115, 115}), grandchild);
    EXPECT_EQ(root->hitTest({105, 105}), child);
    EXPECT_EQ(root->hitTest({5, 5}), root);
    EXPECT_FALSE(root->hitTest({400, 5}));
    child->setHidden(true);
    EXPECT_EQ(root->hitTest({115, 115}), root);
    child->setHidden(false);

    EXPECT_EQ(grandchild->convertPointToLayer({0, 0}, root.get()), CGPointMake(110, 110));
    child->setTransform(CATransform3DMakeScale(2, 2, 1));  // about its centre (125, 125)
    CGPoint p = grandchild->convertPointToLayer({0, 0}, root.get());
    EXPECT_NEAR(p.x, 95, 1e-9);
    EXPECT_NEAR(p.y, 95, 1e-9);
    CGPoint back = grandchild->convertPointFromLayer(p, root.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_EQ(root->hitTest({96, 96}), grandchild);
}

TEST(CATransform3D, InvertAndAffineRoundTrip) {
    auto t = CATransform3DRotate(CATransform3DMakeTranslation(5, 6, 0), 0.3, 0, 0, 1);
    auto id = CATransform3DConcat(t, CATransform3DInvert(t));
    EXPECT_NEAR(id.m11, 1, 1e-12);
    EXPECT_NEAR(id.m41, 0, 1e-12);
    EXPECT_TRUE(CATransform3DIsAffine(t));
    auto affine = CGAffineTransformMakeScale(2, 3);
    EXPECT_EQ(CATransform3DGetAffineTransform(CATransform3DMakeAffineTransform(affine)), affine);
    CATransform3D perspective = CATransform3DIdentity;
    perspective.m34 = -1.0 / 500;
    EXPECT_FALSE(CATransform3DIsAffine(perspective));
}

}  // namespace
