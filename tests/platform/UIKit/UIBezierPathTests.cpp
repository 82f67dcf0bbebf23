/*
 * Checks bezier paths in two ways: by asking a path for its bounds, elements and contained points,
 * and by drawing it into an image and reading pixels back. Each test builds its own paths and
 * shares no state with the others. For drawing, a test hands a closure to a helper that makes an
 * image context current around it, because fill, stroke and clip act on whichever context is
 * current. Coordinates are in points with y growing downwards, so pixel positions are points times
 * the image's scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "support/TestSupport.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

// The image has to be taken before the context ends, since ending it pops the bitmap being read.
// Passing false for opaque leaves untouched pixels clear, which the corner checks rely on.
template <class F> UIImage::Ptr imageDrawnBy(CGSize size, CGFloat scale, F actions) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    actions();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(UIBezierPath, RoundedRectsRoundTheAskedCorners) {
    auto all = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 20), 8);
    CGRect bounds = all->bounds();
    EXPECT_NEAR(bounds.origin.x, 0, 1e-9);
    EXPECT_NEAR(bounds.origin.y, 0, 1e-9);
    EXPECT_NEAR(bounds.size.width, 40, 1e-9);
    EXPECT_NEAR(bounds.size.height, 20, 1e-9);
    // The corner's arc is centred on (8, 8). (1, 1) is 7 * sqrt(2), about 9.9, away from it and so
    // beyond the radius of 8, while (8, 1) is only 7 away.
    EXPECT_FALSE(all->containsPoint(CGPointMake(1, 1)));
    EXPECT_TRUE(all->containsPoint(CGPointMake(8, 1)));
    EXPECT_TRUE(all->containsPoint(CGPointMake(20, 10)));
    // The radius is limited to half the shorter side.
    auto pill = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 20), 50);
    // With the radius cut from 50 to 10, the arc's centre is (10, 10), and (2, 2) lies about 11.3
    // from it.
    EXPECT_FALSE(pill->containsPoint(CGPointMake(2, 2)));
    EXPECT_TRUE(pill->containsPoint(CGPointMake(10, 10)));

    auto topLeft = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 20), UIRectCornerTopLeft, CGSizeMake(8, 2));
    // Outside even for an ellipse of 8 by 2 around (8, 2): (7/8)^2 + (1/2)^2 is about 1.016, just
    // over 1.
    EXPECT_FALSE(topLeft->containsPoint(CGPointMake(1, 1)));
    EXPECT_TRUE(topLeft->containsPoint(CGPointMake(39, 1)));
    EXPECT_TRUE(topLeft->containsPoint(CGPointMake(1, 19)));
    auto bottoms = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, 40, 20),
                                                           UIRectCornerBottomLeft | UIRectCornerBottomRight, CGSizeMake(8, 8));
    EXPECT_TRUE(bottoms->containsPoint(CGPointMake(1, 1)));
    // The arc here is centred on (32, 12), again about 9.9 away against a radius of 8.
    EXPECT_FALSE(bottoms->containsPoint(CGPointMake(39, 19)));

    // At scale 1 a pixel is a point, so the positions below can be compared directly with the
    // path's rectangle.
    auto image = imageDrawnBy(CGSizeMake(40, 20), 1, [&] {
        UIColor::blueColor()->setFill();
        topLeft->fill();
    });
    EXPECT_TRUE(pixelAt(image, 0, 0).near(kClear));
    EXPECT_TRUE(pixelAt(image, 39, 0).near(kBlue));
    EXPECT_TRUE(pixelAt(image, 20, 10).near(kBlue));
}

TEST(UIBezierPath, ArcsUseUIKitsClockwise) {
    // Clockwise from 0 to pi/2 on screen (y down) is the lower right quarter.
    auto quarter = UIBezierPath::bezierPathWithArcCenter(CGPointMake(20, 20), 15, 0, M_PI / 2, true);
    // The line to the centre turns the bare arc into a pie slice. Closed straight away, it would
    // hold only the sliver between arc and chord.
    quarter->addLineToPoint(CGPointMake(20, 20));
    quarter->closePath();
    EXPECT_TRUE(quarter->containsPoint(CGPointMake(27, 27)));
    EXPECT_FALSE(quarter->containsPoint(CGPointMake(27, 13)));
    // Closing moves the current point back to where the subpath began, the arc's point at angle 0:
    // 20 + 15 = 35.
    EXPECT_NEAR(quarter->currentPoint().x, 35, 1e-9);  // after closing: the start
    // The same angles the other way round sweep the remaining three quarters, over the top and the
    // left side. Closing adds the chord from (20, 35) to (35, 20), which leaves the upper left
    // inside.
    auto rest = UIBezierPath::bezierPathWithArcCenter(CGPointMake(20, 20), 15, 0, M_PI / 2, false);
    rest->closePath();
    EXPECT_TRUE(rest->containsPoint(CGPointMake(13, 13)));
}

TEST(UIBezierPath, EditingReversingAndFillRules) {
    auto path = UIBezierPath::bezierPath();
    EXPECT_TRUE(path->isEmpty());
    EXPECT_EQ(path->bounds(), CGRectZero);
    path->moveToPoint(CGPointMake(0, 0));
    path->addLineToPoint(CGPointMake(10, 0));
    path->addQuadCurveToPoint(CGPointMake(10, 10), CGPointMake(15, 5));
    path->addCurveToPoint(CGPointMake(0, 10), CGPointMake(8, 14), CGPointMake(2, 14));
    path->closePath();
    // Reversing starts at the last drawn point, (0, 10), and walks the segments backwards. Each
    // curve keeps its control points, but the cubic's two swap places: (8, 14), (2, 14) becomes
    // (2, 14), (8, 14). An element lists its control points first and its end point last.
    auto reversed = path->bezierPathByReversingPath();
    const auto& e = reversed->CGPath().elements();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].type, kCGPathElementMoveToPoint);
    EXPECT_EQ(e[0].points[0], CGPointMake(0, 10));
    EXPECT_EQ(e[1].type, kCGPathElementAddCurveToPoint);
    EXPECT_EQ(e[1].points[0], CGPointMake(2, 14));
    EXPECT_EQ(e[1].points[2], CGPointMake(10, 10));
    EXPECT_EQ(e[2].type, kCGPathElementAddQuadCurveToPoint);
    EXPECT_EQ(e[2].points[1], CGPointMake(10, 0));
    EXPECT_EQ(e[3].points[0], CGPointMake(0, 0));
    EXPECT_EQ(e[4].type, kCGPathElementCloseSubpath);
    // Three points are inside and one is outside. (12, 5) is inside because the quadratic curve
    // bulges to x = 12.5 at its middle, and (5, 12) because the cubic reaches y = 13 there.
    for (CGPoint p : {CGPointMake(5, 5), CGPointMake(12, 5), CGPointMake(5, 12), CGPointMake(-1, 5)})
        EXPECT_EQ(reversed->containsPoint(p), path->containsPoint(p)) << p.x << "," << p.y;

    // A ring: the inner square is a hole under the even-odd rule only.
    auto ring = UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 30, 30));
    ring->appendPath(UIBezierPath::bezierPathWithRect(CGRectMake(10, 10, 10, 10)));
    // Both squares run the same way round, so the inner one has a winding number of 2, which the
    // default non-zero rule counts as inside.
    EXPECT_TRUE(ring->containsPoint(CGPointMake(15, 15)));
    ring->setUsesEvenOddFillRule(true);
    EXPECT_FALSE(ring->containsPoint(CGPointMake(15, 15)));
    EXPECT_TRUE(ring->containsPoint(CGPointMake(5, 5)));

    ring->applyTransform(CGAffineTransformMakeTranslation(100, 0));
    EXPECT_EQ(ring->bounds(), CGRectMake(100, 0, 30, 30));
    // The copy is taken before the points are removed, to show that it has its own points and
    // carries the fill rule along.
    auto copy = ring->copy();
    ring->removeAllPoints();
    EXPECT_TRUE(ring->isEmpty());
    EXPECT_FALSE(copy->isEmpty());
    EXPECT_TRUE(copy->usesEvenOddFillRule());

    CGFloat dash[] = {4, 2};
    copy->setLineDash(dash, 2, 1);
    NSInteger count = 0;
    CGFloat phase = 0, back[2] = {};
    // The buffer must have room for the whole pattern, here two lengths; the count and the phase
    // come back through the pointers.
    copy->getLineDash(back, &count, &phase);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(back[1], 2);
    EXPECT_EQ(phase, 1);
}

TEST(UIBezierPath, StrokesFillsAndClipsTheCurrentContext) {
    // At scale 2 the 120 x 80 points become 240 x 160 pixels, hence the factors of 2 in the checks
    // below.
    auto image = imageDrawnBy(CGSizeMake(120, 80), 2, [] {
        CGContextRef c = UIGraphicsGetCurrentContext();
        UIColor::colorWithRed(0.96, 0.97, 1, 1)->setFill();
        UIRectFill(CGRectMake(0, 0, 120, 80));

        auto wave = UIBezierPath::bezierPath();
        wave->moveToPoint(CGPointMake(10, 60));
        wave->addCurveToPoint(CGPointMake(110, 60), CGPointMake(40, 0), CGPointMake(80, 100));
        wave->setLineWidth(4);
        wave->setLineCapStyle(kCGLineCapRound);
        UIColor::colorWithRed(0.27, 0.70, 1, 1)->setStroke();
        wave->stroke();

        auto dots = UIBezierPath::bezierPathWithOvalInRect(CGRectMake(10, 10, 30, 30));
        CGFloat pattern[] = {6, 4};
        dots->setLineDash(pattern, 2, 0);
        dots->setLineWidth(3);
        UIColor::orangeColor()->setStroke();
        dots->stroke();

        // A clip can only be narrowed, so restoring the saved state is the way to be rid of it.
        // Without that, the star, which spans about x = 47 to 73, would be cut off at the clip's
        // left edge, x = 70.
        CGContextSaveGState(c);
        UIBezierPath::bezierPathWithRoundedRect(CGRectMake(70, 10, 40, 30), UIRectCornerTopRight | UIRectCornerBottomLeft,
                                                CGSizeMake(12, 12))->addClip();
        UIColor::purpleColor()->setFill();
        UIRectFill(CGRectMake(0, 0, 120, 80));
        CGContextRestoreGState(c);

        auto star = UIBezierPath::bezierPath();
        for (int i = 0; i < 5; ++i) {
            // Starting at the top, each step turns by 144 degrees and so skips a point. The lines
            // cross and go round the middle twice, which the even-odd rule leaves empty.
            double angle = -M_PI / 2 + i * 4 * M_PI / 5;
            CGPoint p = CGPointMake(60 + 14 * std::cos(angle), 25 + 14 * std::sin(angle));
            i == 0 ? star->moveToPoint(p) : star->addLineToPoint(p);
        }
        star->closePath();
        star->setUsesEvenOddFillRule(true);
        UIColor::redColor()->setFill();
        star->fillWithBlendMode(kCGBlendModeNormal, 0.8);
    });
    // The picture is written before the pixel checks, so it is there to look at when one of them
    // fails.
    auto data = UIImagePNGRepresentation(image);
    ASSERT_TRUE(data);
    data->writeToFile(NimbravaTest::artifactPath("uikit-bezier-paths.png"), true);
    // Pixels are written alpha first. (90, 25) is the middle of the clip rectangle, 70 + 20 and 10
    // + 15.
    EXPECT_TRUE(pixelAt(image, 90 * 2, 25 * 2).near({255, 128, 0, 128}));  // clipped purple
    EXPECT_TRUE(pixelAt(image, 71 * 2, 11 * 2).near({255, 128, 0, 128}));  // an unrounded corner of the clip
    // The arc's centre is (98, 22), so (109, 11) is about 15.6 away, beyond the radius of 12.
    EXPECT_FALSE(pixelAt(image, 109 * 2, 11 * 2).near({255, 128, 0, 128}));  // a rounded one
    EXPECT_GT(pixelAt(image, 10 * 2, 60 * 2).b, 200);                        // the wave's round cap
    // Compared with a pixel of plain background at tolerance 0, so that the rounding of the
    // background's colour does not matter.
    EXPECT_TRUE(pixelAt(image, 60 * 2, 25 * 2).near(pixelAt(image, 2, 150), 0));  // the star's middle is a hole
    EXPECT_GT(pixelAt(image, 60 * 2, 14 * 2).r, 200);                          // its points are red
}

}  // namespace
