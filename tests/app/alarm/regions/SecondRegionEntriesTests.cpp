// The region entries of the second-generation line and polygon editors: which entries are lines and which
// polygons, the conversions both ways with their precision, the e-bike space and the limits of the opener.

#include <climits>

#include <gtest/gtest.h>

#include "alarm/regions/SASecondRegionEntries.h"

namespace SecondRegionEntriesTests {

using namespace SASecondRegionEntries;

PlistValue point(double x, double y) { return PlistValue::dictionary({{"x", x}, {"y", y}}); }
// The members carry the names the entry functions look up. The mode defaults to 0 because no check
// here depends on it.
PlistValue entry(int type, std::initializer_list<PlistValue> points, int mode = 0) {
    return PlistValue::dictionary({{"type", type}, {"stPoints", PlistValue(NSArray(points))}, {"nIvpCheckMode", mode}});
}

// The point count decides, not the type: two points make a line, three a polygon. One point, a
// missing or non-list stPoints, or an entry that is no dictionary is neither, so isPolygon is not
// simply the negation of isLine.
TEST(SecondRegionEntries, LinesHaveExactlyTwoPointsWhateverTheirType) {
    const PlistValue line0 = entry(0, {point(1, 2), point(3, 4)});
    const PlistValue triangle = entry(1, {point(1, 2), point(3, 4), point(5, 6)});
    const PlistValue single = entry(1, {point(1, 2)});
    const PlistValue noPoints = PlistValue::dictionary({{"type", 1}});
    const PlistValue notAList = PlistValue::dictionary({{"stPoints", "1,2"}});
    EXPECT_TRUE(isLine(line0));
    EXPECT_FALSE(isPolygon(line0));
    EXPECT_TRUE(isPolygon(triangle));
    EXPECT_FALSE(isLine(triangle));
    for (const PlistValue& other : {single, noPoints, notAList, PlistValue("text")}) {
        EXPECT_FALSE(isLine(other));
        EXPECT_FALSE(isPolygon(other));
    }
    const PlistValue list = PlistValue(NSArray{triangle, line0, single, line0});
    // Order and duplicates survive the filter. With false it returns whatever fails the predicate,
    // so the single point stays beside the triangle instead of being lost.
    EXPECT_EQ(entriesWhere(list, isLine, true), (NSArray{line0, line0}));
    EXPECT_EQ(entriesWhere(list, isLine, false), (NSArray{triangle, single}));
    // A value that is no list gives an empty result even when non-matching entries are asked for.
    EXPECT_TRUE(entriesWhere(PlistValue("no list"), isLine, false).empty());
}

TEST(SecondRegionEntries, ConversionsTruncateInSinglePrecision) {
    // W 375, 1920 x 1080: a device end (1000, 500) shows at (195.3125, 130.20833) and goes back as 998.4, 499.2.
    const float kx = scale(375, 1920), ky = scale(375 * 0.75, 1080);
    // 375 / 1920 is 25 / 128, which a float holds exactly, so strict equality is fair here.
    EXPECT_EQ(kx, 0.1953125f);
    const CGPoint shown = toCanvas(point(1000, 500), kx, ky);
    EXPECT_DOUBLE_EQ(shown.x, 195.3125);
    EXPECT_NEAR(shown.y, 130.20833, 1e-4);
    // Strict equality pins the product to single precision; a product taken in double could differ
    // in the last bits.
    EXPECT_EQ(shown.y, double(float(ky * 500.0f)));
    const PlistValue sent = toDevice(shown, scale(1920, 375), scale(1080, 375 * 0.75));
    // The canvas coordinate loses its fraction before scaling: 195.3125 becomes 195, and 195 *
    // 5.12 gives 998.4 rather than the original 1000.
    EXPECT_EQ(sent["x"].doubleValue(), double(scale(1920, 375) * 195.0f));
    EXPECT_NEAR(sent["x"].doubleValue(), 998.4, 1e-3);
    EXPECT_NEAR(sent["y"].doubleValue(), 499.2, 1e-3);
    EXPECT_TRUE(sent["x"].isReal());
    // Fractions on the device are dropped when read: 82.5 reads as 82.
    EXPECT_DOUBLE_EQ(toCanvas(point(82.5, 0), scale(400, 1000), 1).x, double(0.4f * 82.0f));
    // W 400, 800 x 600: (100.6, 75.9) goes out as (200, 150).
    const PlistValue even = toDevice({100.6, 75.9}, scale(800, 400), scale(600, 300));
    EXPECT_EQ(even["x"].doubleValue(), 200);
    EXPECT_EQ(even["y"].doubleValue(), 150);
}

TEST(SecondRegionEntries, EbikePointsAreWholeAndWithinTheSpace) {
    // The factors are rounded to single precision first and only then widened, which decides the
    // results at the canvas edge below.
    const double fx = double(scale(65535, 375)), fy = double(scale(65535, 375 * 0.75));
    struct Case {
        CGPoint canvas;
        long long x, y;
    };
    // Here the fraction is dropped after scaling, unlike in toDevice: 100.9 * 174.76 is about
    // 17633.3 and gives 17633, where 100 * 174.76 would give 17476. At x = 375 the rounded factor
    // lands just under 65535, hence 65534, while y reaches the full 65535. Negative coordinates
    // stop at 0.
    const Case cases[] = {
        {{100.9, 50.4}, 17633, 11743},
        {{375, 281.25}, 65534, 65535},
        {{0, 0}, 0, 0},
        {{400, 300}, 65535, 65535},  // beyond the canvas: never above the space
        {{-3, -0.5}, 0, 0},
    };
    for (const Case& c : cases) {
        const PlistValue sent = toEbikeDevice(c.canvas, fx, fy);
        EXPECT_TRUE(sent["x"].isInteger());
        EXPECT_EQ(sent["x"].longLongValue(), c.x) << c.canvas.x;
        EXPECT_EQ(sent["y"].longLongValue(), c.y) << c.canvas.y;
    }
    // A device point (10000, 20000) shows at (57.22, 85.83) and goes back unmoved as (9999, 20000).
    const float sx = scale(375, 65535), sy = scale(375 * 0.75, 65535);
    const CGPoint shown = toCanvas(point(10000, 20000), sx, sy);
    EXPECT_NEAR(shown.x, 57.22, 0.01);
    EXPECT_NEAR(shown.y, 85.83, 0.01);
    // Only the final truncation costs a unit. Cutting 57.22 to 57 before scaling would send about
    // 9961 instead.
    EXPECT_EQ(toEbikeDevice(shown, fx, fy)["x"].longLongValue(), 9999);
    EXPECT_EQ(toEbikeDevice(shown, fx, fy)["y"].longLongValue(), 20000);

    const NSArray full = ebikeFullFrame();
    ASSERT_EQ(full.size(), 1u);
    // The points are the entry's sole member, with no type or check mode beside them.
    EXPECT_EQ(full[0].count(), 1u);
    EXPECT_EQ(full[0]["points"], PlistValue(NSArray{PlistValue::dictionary({{"x", 0}, {"y", 0}}),
                                                    PlistValue::dictionary({{"x", 65535}, {"y", 0}}),
                                                    PlistValue::dictionary({{"x", 65535}, {"y", 65535}}),
                                                    PlistValue::dictionary({{"x", 0}, {"y", 65535}})}));
}

TEST(SecondRegionEntries, TheOpenersLimitsAreKeptWithinTheLayout) {
    struct Case {
        int64_t given;
        int regions, points;
    };
    // Zero selects the defaults, 4 regions and 10 points; other values are clamped to 1..8 and
    // 3..20, so 9 gives 8 regions but 9 points. INT64_MIN shows that clamping must precede
    // narrowing: its low 32 bits are zero and would pick the defaults.
    const Case cases[] = {
        {0, 4, 10}, {-1, 1, 3}, {INT32_MAX, 8, 20}, {INT64_MIN, 1, 3}, {1, 1, 3},   {2, 2, 3},
        {6, 6, 6},  {8, 8, 8},  {9, 8, 9},          {20, 8, 20},       {21, 8, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampRegionCount(c.given), c.regions) << c.given;
        EXPECT_EQ(clampPointCount(c.given), c.points) << c.given;
    }
}

TEST(SecondRegionEntries, PointsFlattenXThenY) {
    // Coordinates are interleaved point by point, not all x values followed by all y values.
    EXPECT_EQ(flatten({{0.5, 1}, {1.5, 2}}), (std::vector<double>{0.5, 1, 1.5, 2}));
    EXPECT_TRUE(flatten({}).empty());
}

}  // namespace SecondRegionEntriesTests
