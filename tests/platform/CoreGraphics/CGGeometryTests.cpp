/*
 * Checks the arithmetic on rectangles, edge insets and affine transforms: edges, null and empty
 * results, negative sizes, rounding, text forms and the order in which transforms combine. The
 * tests are plain value checks without shared state, apart from a last one that looks at the
 * memory of a new bitmap context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGContext.h"
#include "support/GeometryPrinters.h"

namespace {

TEST(CGGeometry, IntersectionUnionAndContainment) {
    CGRect a = CGRectMake(0, 0, 100, 50), b = CGRectMake(50, 25, 100, 100);
    EXPECT_EQ(CGRectIntersection(a, b), CGRectMake(50, 25, 50, 25));
    EXPECT_EQ(CGRectUnion(a, b), CGRectMake(0, 0, 150, 125));
    // Rectangles that lie apart give the null rectangle, which is distinct from an empty one.
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectMake(200, 0, 10, 10))));
    // Touching edges meet in an empty rectangle, which does not count as intersecting.
    EXPECT_FALSE(CGRectIntersectsRect(a, CGRectMake(100, 0, 10, 10)));
    // The null rectangle adds nothing to a union, so it can serve as the start value when
    // rectangles are gathered up.
    EXPECT_EQ(CGRectUnion(CGRectNull, b), b);
    EXPECT_TRUE(CGRectContainsPoint(a, {0, 0}));
    EXPECT_FALSE(CGRectContainsPoint(a, {100, 10}));  // the max edge is outside
    EXPECT_TRUE(CGRectContainsRect(a, CGRectMake(10, 10, 20, 20)));
    EXPECT_FALSE(CGRectContainsRect(a, b));
}

TEST(CGGeometry, NegativeSizesAreStandardised) {
    CGRect r = CGRectMake(10, 10, -10, -20);
    EXPECT_EQ(CGRectStandardize(r), CGRectMake(0, -10, 10, 20));
    // The accessors work on the standardised form: the height of -20 from y = 10 spans -10...10,
    // so the least y is -10 and not the origin's 10.
    EXPECT_EQ(CGRectGetMinY(r), -10);
    EXPECT_EQ(CGRectGetMaxX(r), 10);
    EXPECT_EQ(CGRectGetWidth(r), 10);
}

TEST(CGGeometry, InsetOffsetIntegralAndDivide) {
    EXPECT_EQ(CGRectInset(CGRectMake(0, 0, 100, 100), 10, 20), CGRectMake(10, 20, 80, 60));
    // Taking 6 from both sides of a width of 10 would leave -2, and the result is null instead of
    // a negative width.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 10, 10), 6, 0)));
    // The edges are rounded outwards, not the size: 0.5...10.7 becomes 0...11 and 1.2...4.5
    // becomes 1...5, hence a height of 4.
    EXPECT_EQ(CGRectIntegral(CGRectMake(0.5, 1.2, 10.2, 3.3)), CGRectMake(0, 1, 11, 4));
    CGRect slice, rest;
    CGRectDivide(CGRectMake(0, 0, 100, 40), &slice, &rest, 30, CGRectMaxXEdge);
    EXPECT_EQ(slice, CGRectMake(70, 0, 30, 40));
    EXPECT_EQ(rest, CGRectMake(0, 0, 70, 40));
    // The insets are given as top, left, bottom, right: the width is 100 - 2 - 4 and the height
    // 100 - 1 - 3.
    EXPECT_EQ(UIEdgeInsetsInsetRect(CGRectMake(0, 0, 100, 100), UIEdgeInsetsMake(1, 2, 3, 4)), CGRectMake(2, 1, 94, 96));
}

TEST(CGGeometry, TextFormsRoundTrip) {
    CGRect r = CGRectMake(1.5, -2, 30, 40);
    EXPECT_EQ(NSStringFromCGRect(r), "{{1.5, -2}, {30, 40}}");
    EXPECT_EQ(CGRectFromString(NSStringFromCGRect(r)), r);
    EXPECT_EQ(UIEdgeInsetsFromString("{10, 15, 10, 15}"), UIEdgeInsetsMake(10, 15, 10, 15));
    EXPECT_EQ(CGRectFromString("garbage"), CGRectZero);
}

TEST(CGAffineTransform, ComposesInThePlatformsOrder) {
    // Scale then translate: the translation is not scaled.
    auto t = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3), CGAffineTransformMakeTranslation(10, 20));
    // (1, 1) is scaled to (2, 3), then moved to (12, 23).
    EXPECT_EQ(CGPointApplyAffineTransform({1, 1}, t), CGPointMake(12, 23));
    // CGAffineTransformTranslate applies the translation first.
    auto u = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 10, 20);
    // (1, 1) is moved to (11, 21), then scaled to (22, 63).
    EXPECT_EQ(CGPointApplyAffineTransform({1, 1}, u), CGPointMake(22, 63));
    auto back = CGPointApplyAffineTransform(CGPointApplyAffineTransform({5, 7}, u), CGAffineTransformInvert(u));
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 7, 1e-9);
    // A quarter turn sends (x, y) to (-y, x), so the result is the box x -20...0, y 0...10, with
    // width and height exchanged.
    auto rotated = CGRectApplyAffineTransform(CGRectMake(0, 0, 10, 20), CGAffineTransformMakeRotation(M_PI / 2));
    EXPECT_NEAR(rotated.origin.x, -20, 1e-9);
    EXPECT_NEAR(rotated.size.width, 20, 1e-9);
    EXPECT_NEAR(rotated.size.height, 10, 1e-9);
    // A scale of 0 has no inverse, and the transform comes back unchanged.
    auto singular = CGAffineTransformMakeScale(0, 1);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
}

TEST(CGContext, BitmapContextsExposeTheirPixels) {
    auto context = CGContext::makeBitmap(4, 2, 2);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->pixelWidth(), 4u);
    // Four pixels of 4 bytes need 16; a longer row is allowed for padding.
    EXPECT_GE(context->bytesPerRow(), 16u);
    EXPECT_EQ(context->data()[0], 0);
}

}  // namespace
