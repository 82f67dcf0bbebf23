// The polygon drawing view of the cloud perimeter page, driven by taps and drags on the manual clock: the grid,
// the 30-point and ten-corner rules, selection, corner drags and whole-polygon moves at the edges, the point and
// crossing tests (written cases and random polygons against simple references), finishing, and the drawing by
// pixels; pictures under artifacts/.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "alarm/regions/PointsSpreadView.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

// Named as a whole: sources compile sixteen to a file.
namespace PointsSpreadViewTests {

namespace {

using NimbravaTest::Pixel;
using Corners = PointsSpreadView::PointArray;

// Makes new point objects on each call. The view hands out corners as shared objects, so tests can
// compare movePoint with a list entry by identity.
Corners cornersOf(std::initializer_list<CGPoint> points) {
    Corners corners;
    for (CGPoint p : points) corners.push_back(MNPoint::initWithX(p.x, p.y));
    return corners;
}

std::vector<CGPoint> pointsOf(const Corners& corners) {
    std::vector<CGPoint> points;
    for (const auto& c : corners) points.push_back(c->getPoint());
    return points;
}

// Builds the list of x and y dictionaries that drawMaskAreaWith and setDefaultPoint read, the same
// form in which finished areas are reported.
NSArray dictsOf(std::initializer_list<CGPoint> points) {
    NSArray array;
    for (CGPoint p : points) array.push_back(PlistValue::dictionary({{"x", p.x}, {"y", p.y}}));
    return array;
}

// Stands in for the page: it keeps what each report carried, and its responds flag lets a test act
// as a delegate that lacks the optional method.
class RecordingDelegate : public PointSpreadViewProtocol {
public:
    void spreadView(PointsSpreadView& view, const NSArray& points, NSInteger errorState) override {
        // The list and the tag are stored by value at the time of the call, so later edits of the
        // view do not alter a report already taken.
        reports.push_back({points, errorState, view.tag()});
    }
    bool respondsToSpreadViewSelect() const override { return responds; }
    struct Report {
        NSArray points;
        NSInteger errorState;
        NSInteger tag;
    };
    std::vector<Report> reports;
    bool responds = true;
};

// Reference: the segments cross properly (general position, so no touching cases arise).
double orient(CGPoint a, CGPoint b, CGPoint c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
// Each segment's ends must lie on opposite sides of the other. For (0, 0)-(10, 10) and (0,
// 10)-(10, 0) the signs are 100 against -100 and -100 against 100, so they cross. A zero counts as
// not positive, hence the need for general position.
bool properCross(CGPoint a, CGPoint b, CGPoint c, CGPoint d) {
    return (orient(a, b, c) > 0) != (orient(a, b, d) > 0) && (orient(c, d, a) > 0) != (orient(c, d, b) > 0);
}
bool referenceCrosses(const std::vector<CGPoint>& p) {
    const size_t n = p.size();
    // With three corners or fewer, no two edges are free of a common corner, so there is no pair
    // to test.
    if (n < 4) return false;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            // Edge a runs from corner a to the next, so edge 0 and edge n - 1 meet at corner 0.
            // With four corners this leaves the pairs 0 with 2 and 1 with 3.
            if (b == a + 1 || (a == 0 && b == n - 1)) continue;  // edges sharing a corner
            if (properCross(p[a], p[(a + 1) % n], p[b], p[(b + 1) % n])) return true;
        }
    return false;
}

// Reference: inside a polygon that is star-shaped about `centre` when inside one triangle of its fan.
bool insideTriangle(CGPoint p, CGPoint a, CGPoint b, CGPoint c) {
    // Each value tells on which side of one edge the point lies. Mixed signs mean outside; equal
    // signs mean inside for either winding, and a zero, on an edge line, does not by itself
    // exclude the point.
    double d1 = orient(a, b, p), d2 = orient(b, c, p), d3 = orient(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

class PointsSpreadViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void TearDown() override {
        // Toasts are added to the window as well, so this loop takes them down together with the
        // view. It walks a copy because removal changes the window's list.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        KeyWindowTest::TearDown();
    }
    // A view at the window's origin, so its points are window points.
    PointsSpreadView::Ptr make(CGSize size = {345, 400}) {
        auto view = PointsSpreadView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
        view->setDelegate(delegate);
        view->setTag(104);
        window->addSubview(view);
        // Layout runs at once so that touches and direct calls made straight after this find the
        // view laid out.
        window->layoutIfNeeded();
        return view;
    }
    void tap(CGPoint point) {
        input->tap(point);
        loop->advance(0.5);  // past the double-tap window
    }
    // The path holds window points, not offsets from the touch. The wait after the lift is the
    // same as after a tap, so the next touch is not taken as part of a double tap.
    void drag(CGPoint from, const std::vector<CGPoint>& path) {
        input->touchDown(from);
        loop->advance(0.02);
        for (CGPoint p : path) {
            input->touchMove(p);
            loop->advance(0.02);
        }
        input->touchUp();
        loop->advance(0.5);
    }
    std::vector<MBProgressHUD::Ptr> toasts() const {
        std::vector<MBProgressHUD::Ptr> found;
        for (auto& subview : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<MBProgressHUD>(subview)) found.push_back(hud);
        return found;
    }
    // The fixture holds this reference for the whole test, so the delegate stays alive whatever
    // kind of reference the view keeps.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace

TEST(PointsSpreadGrid, SnapsToTheNearestTenAndKeepsValuesOnTheGrid) {
    struct Case {
        double in, out;
    };
    // A value whose whole part is a multiple of ten is left alone, fraction included, as with
    // 120.7, 0.4 and -20.5. Otherwise the whole part decides: 14.99 counts as 14 and goes down to
    // 10, 15 goes up to 20. The negative cases move towards zero, so -16 gives -10.
    const Case cases[] = {{144.6, 140}, {126.2, 130}, {120.7, 120.7}, {5, 10},    {4.9, 0},       {14.99, 10},
                          {15, 20},     {0.4, 0.4},   {-3.5, 0},      {-16, -10}, {-20.5, -20.5}, {99999.9, 100000}};
    for (const auto& c : cases) {
        // One class is checked on x and the other on y, so the table holds both functions and both
        // axes to the same rule; the second coordinate is only a filler.
        EXPECT_DOUBLE_EQ(PointsSpreadView::gridPointAdjust(CGPointMake(c.in, 0.0)).x, c.out) << c.in;
        EXPECT_DOUBLE_EQ(LineCorverageView::gridPointAdjust(CGPointMake(7, c.in)).y, c.out) << c.in;
    }
}

TEST_F(PointsSpreadViewTest, TapsAddSnappedCornersAwayFromOthersUpToTen) {
    auto view = make();
    // A reference to the live list, so it shows the corners added by later taps without being
    // fetched again.
    const auto& corners = view->coverageView()->pointsArray();
    tap(CGPointMake(144.6, 126.2));
    tap(CGPointMake(120.7, 50));
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0]->getPoint(), CGPointMake(140, 130));
    EXPECT_EQ(corners[1]->getPoint(), CGPointMake(120.7, 50)) << "120.7 is on the grid already";
    EXPECT_EQ(view->coverageView()->movePoint(), corners[1]) << "the corner added last";

    auto fresh = make();
    fresh->coverageView()->addPointWithCGPoint(CGPointMake(100, 100));
    const auto& some = fresh->coverageView()->pointsArray();
    // Both views cover the same part of the window, so the first leaves before more taps are sent.
    view->removeFromSuperview();
    tap(CGPointMake(121, 119));  // snaps to (120, 120): 28.3 points away
    EXPECT_EQ(some.size(), 1u);
    // The distance is measured to existing corners, and exactly 30 is far enough; only less than
    // 30 is refused.
    tap(CGPointMake(131, 101));  // snaps to (130, 100): 30 points away
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[1]->getPoint(), CGPointMake(130, 100));

    fresh->removeFromSuperview();
    auto ten = make();
    // Five to a row, 40 points apart, with rows 60 apart: the tenth tap is (180, 100) and the
    // eleventh (20, 160). That one is 60 points from its nearest corner, so only the limit can
    // refuse it.
    for (int i = 0; i < 11; ++i) tap(CGPointMake(20 + 40 * (i % 5), 40 + 60 * (i / 5)));
    EXPECT_EQ(ten->coverageView()->pointsArray().size(), 10u) << "the tenth is accepted, the eleventh not";
    EXPECT_EQ(ten->coverageView()->pointsArray().back()->getPoint(), CGPointMake(180, 100));
}

// Walks through the values of pointState: 3 after loading a finished area, 0 while editing, 2
// while the whole polygon moves. Corners are added only in state 0.
TEST_F(PointsSpreadViewTest, NoCornersWhileFinishedOrMovingTheWholePolygon) {
    auto view = make();
    const auto& corners = view->coverageView()->pointsArray();
    view->drawMaskAreaWith(dictsOf({{100, 100}, {200, 100}, {200, 200}, {100, 200}}));
    EXPECT_EQ(view->pointState(), 3);
    EXPECT_TRUE(delegate->reports.empty()) << "loading reports nothing";
    tap(CGPointMake(300, 300));
    EXPECT_EQ(corners.size(), 4u) << "finished";

    view->startEdit();
    EXPECT_EQ(view->pointState(), 0);
    // The centre of the square is about 70.7 points from the corners, well beyond the 30 that
    // selects one, so the touch takes the whole polygon.
    tap(CGPointMake(150, 150));  // inside, on no corner: the whole-polygon move begins and lasts
    EXPECT_EQ(view->pointState(), 2);
    tap(CGPointMake(300, 300));
    EXPECT_EQ(corners.size(), 4u) << "moving: taps outside add nothing either";

    // (104, 98) is about 4.5 points from the first corner. The finger does not travel, so it is
    // touching the corner that ends the move state, not dragging it.
    drag(CGPointMake(104, 98), {CGPointMake(104, 98)});  // a touch on a corner returns to editing
    EXPECT_EQ(view->pointState(), 0);
    tap(CGPointMake(300, 300));
    EXPECT_EQ(corners.size(), 5u);
}

TEST_F(PointsSpreadViewTest, SelectionTakesTheNearestCornerUnderThirtyAndTheFirstOnATie) {
    auto view = make();
    auto coverage = view->coverageView();
    // Assigning the list directly bypasses the spacing rule, which allows two corners 20 points
    // apart; taps could not produce this tie.
    coverage->pointsArray() = cornersOf({{100, 100}, {120, 100}, {200, 200}});
    EXPECT_TRUE(coverage->selectPoint(CGPointMake(110, 100)));
    EXPECT_EQ(coverage->movePoint(), coverage->pointsArray()[0]) << "a tie: the first in the list";
    // The offset is corner minus touch: 100 - 110 is -10. A drag adds it to the finger position so
    // that the corner does not jump under the finger.
    EXPECT_EQ(coverage->offset(), CGPointMake(-10, 0));
    EXPECT_TRUE(coverage->selectPoint(CGPointMake(119, 104)));
    EXPECT_EQ(coverage->movePoint(), coverage->pointsArray()[1]);
    EXPECT_EQ(coverage->offset(), CGPointMake(1, -4));
    // A miss has to leave both the chosen corner and the offset as they were, so a caller must go
    // by the returned value and not by movePoint.
    EXPECT_FALSE(coverage->selectPoint(CGPointMake(200, 230))) << "30 points is not under 30";
    EXPECT_EQ(coverage->movePoint(), coverage->pointsArray()[1]) << "a miss changes nothing";
    EXPECT_EQ(coverage->offset(), CGPointMake(1, -4));
    EXPECT_TRUE(coverage->selectPoint(CGPointMake(200, 229.5)));
    EXPECT_DOUBLE_EQ(LineCorverageView::distanceFromPoint({0, 0}, {3, 4}), 5);
}

TEST_F(PointsSpreadViewTest, ACornerDragKeepsTheGrabOffsetStopsAtTheEdgesThenSnaps) {
    auto view = make({345, 400});  // a width that is not a multiple of 10
    view->coverageView()->pointsArray() = cornersOf({{100, 100}, {200, 100}, {150, 200}});
    const auto& corners = view->coverageView()->pointsArray();
    // Touching at (105, 103) gives the offset (-5, -3), which the final finger position (207, 160)
    // carries along. Snapping comes after the lift, on the last position only.
    drag(CGPointMake(105, 103), {CGPointMake(150, 130), CGPointMake(207, 160)});
    EXPECT_EQ(corners[0]->getPoint(), CGPointMake(200, 160)) << "(202, 157) snapped";
    EXPECT_FALSE(view->isMove());

    drag(CGPointMake(200, 100), {CGPointMake(600, -50)});
    // The order matters: the clamp gives 345, and the snap then rounds it up to 350. Snapping
    // first and clamping afterwards would leave the corner at 345, off the grid.
    EXPECT_EQ(corners[1]->getPoint(), CGPointMake(350, 0)) << "clamped to 345, then snapped 5 beyond the edge";
    drag(CGPointMake(150, 200), {CGPointMake(-40, 900)});
    EXPECT_EQ(corners[2]->getPoint(), CGPointMake(0, 400));

    // Loading puts the view in the finished state, where taps add nothing. A corner can still be
    // grabbed there, and doing so sets the state back to 0.
    view->drawMaskAreaWith(dictsOf({{100, 100}, {200, 100}, {150, 200}}));
    drag(CGPointMake(150, 200), {CGPointMake(160, 260)});
    EXPECT_EQ(view->pointState(), 0) << "dragging a corner of a finished area reopens editing";
    EXPECT_EQ(corners[2]->getPoint(), CGPointMake(160, 260));
}

TEST_F(PointsSpreadViewTest, AWholePolygonMoveStopsOneStepPastAnEdgeOnThatAxisOnly) {
    auto view = make();
    view->coverageView()->pointsArray() = cornersOf({{20, 100}, {80, 100}, {80, 160}, {20, 160}});
    const auto& corners = view->coverageView()->pointsArray();
    // The touch is sent by hand, not through drag, because the state and the corners are checked
    // between the moves. It is about 42 points from each corner, so none is grabbed.
    input->touchDown(CGPointMake(50, 130));
    loop->advance(0.02);
    EXPECT_EQ(view->pointState(), 2);
    EXPECT_TRUE(view->isInPloygon());
    struct Step {
        CGPoint to;
        CGPoint firstCorner;
    };
    // Each move applies the distance from the previous finger position. From 5, another 15 left
    // gives -10, past the edge, and further left is dropped; going back by 15 gives 5 at once.
    // Dropped movement is not made up for, so the polygon no longer sits under the finger as it
    // did at first.
    const Step steps[] = {
        {{35, 130}, {5, 100}},         // left, nothing past the edge yet
        {{20, 130}, {-10, 100}},       // passes x = 0 by one step
        {{5, 130}, {-10, 100}},        // further left: ignored
        {{-10, 145}, {-10, 115}},      // left and down: only the vertical part applies
        {{5, 145}, {5, 115}},          // back right: applies
        {{5.7, 144.2}, {5.7, 114.2}},  // not snapped
    };
    for (const auto& step : steps) {
        input->touchMove(step.to);
        loop->advance(0.02);
        EXPECT_NEAR(corners[0]->x, step.firstCorner.x, 1e-4) << NSStringFromCGPoint(step.to);
        EXPECT_NEAR(corners[0]->y, step.firstCorner.y, 1e-4) << NSStringFromCGPoint(step.to);
        // The opposite corner must keep its distance of 60, which fails if only some of the
        // corners take a move at the edge.
        EXPECT_NEAR(corners[2]->x - corners[0]->x, 60, 1e-4) << "the shape moves as one";
    }
    input->touchUp();
    loop->advance(0.5);
    EXPECT_EQ(view->pointState(), 2) << "the move state lasts after the finger lifts";

    // At the bottom edge, the same on the y axis.
    view->coverageView()->pointsArray() = cornersOf({{100, 380}, {160, 380}, {160, 395}, {100, 395}});
    // The shape is only 15 points high, so the touch is placed midway across: the nearest corner
    // is about 30.8 points away, just outside the range that would start a corner drag.
    input->touchDown(CGPointMake(130, 388));
    loop->advance(0.02);
    // The lower corners go from 395 to 405, past the height of 400, and the next two steps down
    // are dropped. The last step also goes 10 right, which is kept and takes x from 160 to 170.
    for (CGPoint p : {CGPointMake(130, 398), CGPointMake(130, 408), CGPointMake(140, 418)}) {
        input->touchMove(p);
        loop->advance(0.02);
    }
    EXPECT_NEAR(corners[2]->y, 405, 1e-4) << "one step past the bottom, then held";
    EXPECT_NEAR(corners[2]->x, 170, 1e-4) << "sideways still moves";
    input->touchUp();
    loop->advance(0.5);
}

TEST(PointsSpreadTests, PointInPolygonByTheEvenOddRule) {
    const auto square = cornersOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const auto concave = cornersOf({{0, 0}, {100, 0}, {100, 100}, {50, 40}, {0, 100}});
    const auto bow = cornersOf({{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    struct Case {
        const Corners* polygon;
        CGPoint point;
        bool inside;
    };
    // (50, 60) lies in the notch of the concave shape and (10, 80) in its left leg, where the
    // slanted edge is at y = 88. The bow's halves lie left and right of its crossing, so (20, 50)
    // is inside and (50, 20), above the crossing, is not.
    const Case cases[] = {
        {&square, {50, 50}, true},   {&square, {150, 50}, false}, {&square, {-1, 50}, false},
        {&square, {50, 101}, false}, {&concave, {50, 60}, false}, {&concave, {50, 20}, true},
        {&concave, {10, 80}, true},  {&bow, {50, 20}, false},     {&bow, {20, 50}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointsSpreadView::inPolygon(*c.polygon, c.point), c.inside) << NSStringFromCGPoint(c.point);
    EXPECT_FALSE(PointsSpreadView::inPolygon({}, {0, 0}));
    // Two corners enclose nothing, so even a point lying on the line between them is not inside.
    EXPECT_FALSE(PointsSpreadView::inPolygon(cornersOf({{0, 0}, {100, 0}}), {50, 0}));
}

TEST(PointsSpreadTests, PointInPolygonAgreesWithAFanOfTrianglesOnRandomStarPolygons) {
    // The fixed seed repeats the same polygons from run to run, so a failing round can be looked
    // at again by its number.
    std::mt19937 random(1805);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 300; ++round) {
        const CGPoint centre = CGPointMake(150, 150);
        const int n = 3 + int(random() % 8);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(unit(random) * 2 * M_PI);
        // Sorted angles make the outline go round the centre once, which the fan of triangles
        // needs; in random order the edges could cross.
        std::sort(angles.begin(), angles.end());
        Corners polygon;
        std::vector<CGPoint> points;
        for (double a : angles) {
            // Radii run from 20 to 140, so the polygons stay within 10 to 290 and the test points,
            // drawn from 0 to 300, fall on both sides of the outline.
            double r = 20 + unit(random) * 120;
            points.push_back(CGPointMake(centre.x + r * std::cos(a), centre.y + r * std::sin(a)));
            polygon.push_back(MNPoint::initWithX(points.back().x, points.back().y));
        }
        // A fan about the centre describes the polygon when no angular gap reaches a half turn.
        double gap = 0;
        // Adding a full turn before fmod keeps the step from the last angle back to the first
        // positive: from 6.0 to 0.5 it is about 0.78, not -5.5.
        for (int i = 0; i < n; ++i)
            gap = std::max(gap, std::fmod(angles[(i + 1) % n] - angles[i] + 2 * M_PI, 2 * M_PI));
        if (gap >= M_PI) continue;  // the centre is outside the polygon
        for (int k = 0; k < 40; ++k) {
            CGPoint test = CGPointMake(unit(random) * 300, unit(random) * 300);
            bool expected = false;
            // The point is expected inside when at least one triangle of centre, corner and next
            // corner holds it; the last triangle wraps back to the first corner.
            for (int i = 0; i < n; ++i)
                expected = expected || insideTriangle(test, centre, points[i], points[(i + 1) % n]);
            ASSERT_EQ(PointsSpreadView::inPolygon(polygon, test), expected)
                << "round " << round << " at " << NSStringFromCGPoint(test);
        }
    }
}

TEST(PointsSpreadTests, CrossingTestOverEdgesThatShareNoCorner) {
    struct Case {
        const char* what;
        std::vector<CGPoint> corners;
        bool crosses;
    };
    // In the first row the closing edge from (150, 50) to (0, 0) passes x = 100 at y = 33.3 and
    // cuts the second edge. A corner that merely touches another edge, such as (50, 0) on the
    // first one, counts as crossing too.
    const Case cases[] = {
        {"the written crossing case", {{0, 0}, {100, 0}, {100, 100}, {150, 50}}, true},
        {"a square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, false},
        {"three corners", {{0, 0}, {100, 100}, {100, 0}}, false},
        {"a bow tie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, true},
        {"a corner on another edge", {{0, 0}, {100, 0}, {100, 100}, {50, 0}, {0, 100}}, true},
        {"a five-point star", {{50, 0}, {80, 100}, {0, 35}, {100, 35}, {20, 100}}, true},
        {"a convex pentagon", {{50, 0}, {100, 35}, {80, 100}, {20, 100}, {0, 35}}, false},
        {"a concave outline", {{0, 0}, {100, 0}, {100, 100}, {50, 40}, {0, 100}}, false},
        {"the closing edge crosses", {{0, 0}, {100, 0}, {0, 100}, {100, 100}}, true},
    };
    for (const auto& c : cases) {
        Corners corners;
        for (CGPoint p : c.corners) corners.push_back(MNPoint::initWithX(p.x, p.y));
        EXPECT_EQ(PointsSpreadView::checkCrossArea(corners), c.crosses) << c.what;
    }
}

TEST(PointsSpreadTests, SegmentTestWithItsTolerances) {
    struct Case {
        const char* what;
        CGPoint p1, p2, p3, p4;
        bool crosses;
    };
    // Segments of the same slope give false even where they overlap, as between (5, 5) and (10,
    // 10), while touching at an end or in a T gives true. The tolerance depends on the order of
    // the ends: 0.9e-6 past x = 10 still counts when that end is given second, not when it is
    // given first.
    const Case cases[] = {
        {"X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"apart", {0, 0}, {10, 10}, {20, 0}, {30, 10}, false},
        {"two vertical on one line", {5, 0}, {5, 10}, {5, 5}, {5, 20}, false},
        {"two vertical apart", {5, 0}, {5, 10}, {6, 0}, {6, 10}, false},
        {"overlapping collinear", {0, 0}, {10, 10}, {5, 5}, {20, 20}, false},
        {"parallel", {0, 0}, {10, 10}, {0, 1}, {10, 11}, false},
        {"vertical through a sloped one", {5, -5}, {5, 5}, {0, 0}, {10, 2}, true},
        {"vertical short of a sloped one", {5, 2}, {5, 5}, {0, 0}, {10, 2}, false},
        {"sloped through a vertical", {0, 0}, {10, 2}, {5, -5}, {5, 5}, true},
        {"touching at an end", {0, 0}, {10, 0}, {10, 0}, {20, 5}, true},
        {"a T", {0, 0}, {10, 0}, {5, 0}, {7, 10}, true},
        {"within 1e-9 of an end", {0, 0}, {10, 0}, {10 + 1e-9, -5}, {10 + 1e-9, 5}, true},
        {"under 1e-6 past the upper end", {0, 0}, {10, 0}, {10 + 1e-6 * 0.9, 5}, {10 + 1e-6 * 0.9, -5}, true},
        {"the same past an upper end given first", {10, 0}, {0, 0}, {10 + 1e-6 * 0.9, 5}, {10 + 1e-6 * 0.9, -5}, false},
        {"1e-3 past an end", {0, 0}, {10, 0}, {10.001, -5}, {10.001, 5}, false},
        {"nearly vertical counts as vertical", {5, 0}, {5 + 1e-7, 10}, {5, 2}, {5, 20}, false},
    };
    for (const auto& c : cases) {
        // The two functions are held to one table, so a change in either that makes them differ is
        // caught here.
        EXPECT_EQ(PointsSpreadView::detectIntersect(c.p1, c.p2, c.p3, c.p4), c.crosses) << c.what;
        EXPECT_EQ(PointsSpreadView::checkCross(c.p1, c.p2, c.p3, c.p4), c.crosses) << c.what;
    }
}

TEST(PointsSpreadTests, CrossingTestAgreesWithOrientationSignsOnRandomOutlines) {
    std::mt19937 random(67);
    std::uniform_real_distribution<double> coordinate(0, 300);
    int crossing = 0, simple = 0;
    for (int round = 0; round < 3000; ++round) {
        // Outlines have 3 to 10 corners. Their edges cross freely because the corners are not
        // sorted, and touching cases, where the reference and the tolerances could differ,
        // practically do not come up in random coordinates.
        const int n = 3 + int(random() % 8);
        Corners corners;
        std::vector<CGPoint> points;
        for (int i = 0; i < n; ++i) {
            points.push_back(CGPointMake(coordinate(random), coordinate(random)));
            corners.push_back(MNPoint::initWithX(points.back().x, points.back().y));
        }
        const bool expected = referenceCrosses(points);
        (expected ? crossing : simple)++;
        ASSERT_EQ(PointsSpreadView::checkCrossArea(corners), expected) << "round " << round << ", " << n << " corners";
    }
    // Guards the test itself: if nearly all outlines fell on one side, a function that gave a
    // constant answer could pass almost unnoticed.
    EXPECT_GT(crossing, 100);
    EXPECT_GT(simple, 100);
}

TEST_F(PointsSpreadViewTest, MovesEndingInACrossingMarkTheOutlineInvalid) {
    auto view = make();
    view->coverageView()->pointsArray() = cornersOf({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    // With the third corner at (100, 40), the edge from there to (100, 200) runs down x = 100
    // through the first corner, the end of the first edge. Touching counts as crossing, so the
    // state becomes 1.
    drag(CGPointMake(200, 200), {CGPointMake(250, 150), CGPointMake(100, 40)});
    EXPECT_EQ(view->areaState(), 1) << "the third corner now lies beyond the first edge";
    // The moved corner is now picked up at its new place, 60 points from the first one. Putting it
    // back shows that the state is worked out again after a move and does not stay at 1.
    drag(CGPointMake(100, 40), {CGPointMake(200, 200)});
    EXPECT_EQ(view->areaState(), 0);
}

TEST_F(PointsSpreadViewTest, FinishingNeedsThreeCornersAndShowsTheToast) {
    auto view = make();
    view->coverageView()->pointsArray() = cornersOf({{100, 100}, {200, 100}});
    // A refusal has to leave everything editable: the state stays 0, the two corners remain and
    // the delegate hears nothing, so the user can go on adding corners.
    EXPECT_FALSE(view->createMaskArea());
    EXPECT_EQ(view->areaState(), 1);
    EXPECT_EQ(view->pointState(), 0);
    EXPECT_EQ(view->coverageView()->pointsArray().size(), 2u) << "the corners stay";
    EXPECT_TRUE(delegate->reports.empty());
    auto shown = toasts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->detailsLabel()->text(), NSLocalizedString("langue_Draw_Area_At_Least_Three_Points", ""));
    // NSLocalizedString returns the key itself when a table has no entry, so the comparison above
    // would also pass for a missing text. This line rules that out.
    EXPECT_NE(shown[0]->detailsLabel()->text(), "langue_Draw_Area_At_Least_Three_Points") << "a text in the tables";
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-area-too-few-points.png")));
    loop->advance(2);

    // The half point in 200.5 is there to show that finishing reports the corners as they are,
    // without snapping or rounding them to whole numbers.
    view->coverageView()->pointsArray() = cornersOf({{100, 100}, {200.5, 100}, {150, 200}});
    EXPECT_TRUE(view->createMaskArea());
    EXPECT_EQ(view->areaState(), 0);
    EXPECT_EQ(view->pointState(), 3);
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0].errorState, 0);
    EXPECT_EQ(delegate->reports[0].tag, 104);
    ASSERT_EQ(delegate->reports[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(delegate->reports[0].points[1]["x"].doubleValue(), 200.5);
    // The number must stay a real in the dictionary; the value check alone would not tell which
    // type was stored.
    EXPECT_TRUE(delegate->reports[0].points[1]["x"].isReal());
    EXPECT_DOUBLE_EQ(delegate->reports[0].points[2]["y"].doubleValue(), 200);

    delegate->responds = false;
    // The view was finished above, so editing is reopened first. The return value tells whether
    // the area was finished, not whether a delegate was told about it.
    view->startEdit();
    EXPECT_TRUE(view->createMaskArea()) << "a delegate without the method: finished, nothing sent";
    EXPECT_EQ(delegate->reports.size(), 1u);
}

// The device cannot use an outline whose edges cross, and its invalid colour is easy to miss: finishing (and
// so the page's save) refuses it.
TEST_F(PointsSpreadViewTest, ACrossingOutlineIsNotFinished) {
    auto view = make();
    view->coverageView()->setLineColor(UIColor::redColor());
    // Five corners pass the count, so only the crossing can refuse this outline: the first edge
    // meets the level one at y = 85 near x = 160.
    view->coverageView()->pointsArray() =
        cornersOf({{150, 50}, {180, 150}, {100, 85}, {200, 85}, {120, 150}});  // a five-point star
    EXPECT_FALSE(view->canFinish());
    EXPECT_FALSE(view->createMaskArea());
    EXPECT_EQ(view->areaState(), 1);
    EXPECT_NE(view->pointState(), 3);
    EXPECT_TRUE(delegate->reports.empty());
    EXPECT_TRUE(toasts().empty()) << "the too-few toast is not the message for this";
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-area-crossing.png")));

    // Only the fifth corner moves, so the first and third edges, which do not use it, keep
    // crossing.
    drag(CGPointMake(120, 150), {CGPointMake(130, 160)});  // still crossing after a move
    EXPECT_FALSE(view->createMaskArea());
    // The same five places in order around the outline. Assigning them does not touch areaState,
    // so finishing has to test the corners afresh and not rely on the stored 1.
    view->coverageView()->pointsArray() = cornersOf({{150, 50}, {200, 85}, {180, 150}, {120, 150}, {100, 85}});
    EXPECT_TRUE(view->canFinish());
    EXPECT_TRUE(view->createMaskArea()) << "untangled, it finishes although areaState was 1";
    EXPECT_EQ(view->areaState(), 0);
    EXPECT_EQ(delegate->reports.size(), 1u);
}

TEST_F(PointsSpreadViewTest, LoadingAndStartingPointsSetTheState) {
    auto view = make();
    view->setDefaultPoint(dictsOf({{172.5, 200.25}}));
    EXPECT_EQ(view->pointState(), 0);
    ASSERT_EQ(view->coverageView()->pointsArray().size(), 1u);
    // Both coordinates have an exact single-precision form, so the comparison can be exact; the
    // 0.1 below does not and shows the loss.
    EXPECT_EQ(view->coverageView()->pointsArray()[0]->getPoint(), CGPointMake(172.5, 200.25)) << "not snapped";
    view->drawMaskAreaWith(dictsOf({{0.1, 0.2}, {100, 0}, {50, 50}}));
    EXPECT_EQ(view->pointState(), 3);
    EXPECT_DOUBLE_EQ(view->coverageView()->pointsArray()[0]->x, double(0.1f)) << "read as single precision";
    // The empty list still changes the state from 3 back to 0, but the three loaded corners
    // remain: this call does not clear an area.
    view->setDefaultPoint({});
    EXPECT_EQ(view->pointState(), 0);
    EXPECT_EQ(view->coverageView()->pointsArray().size(), 3u) << "an empty list keeps the corners";
    EXPECT_EQ(view->coverageView()->frame(), view->bounds());
    EXPECT_EQ(view->subviews().size(), 1u);
    ASSERT_TRUE(view->tapGestureRecognizer());
}

TEST_F(PointsSpreadViewTest, DrawingByState) {
    auto view = make();
    auto coverage = view->coverageView();
    coverage->setFillColor(UIColor::colorWithRed(1, 0, 0, 1));
    coverage->setEditColor(UIColor::colorWithRed(0, 0.5, 0, 1));
    coverage->setAreaTag(std::string("A1"));
    view->setDefaultPoint(dictsOf({{100, 100}, {250, 100}, {250, 250}, {100, 250}}));
    window->layoutIfNeeded();

    // Editing: dashed edit-colour outline, red handles, red fill at 0.28.
    const Pixel handle = windowPixel(100 + 5, 100 + 5);
    EXPECT_TRUE(handle.near(Pixel{255, 255, 0, 0}, 30)) << handle;
    const Pixel fill = windowPixel(175, 175);
    // Pixel values are in the order alpha, red, green, blue. Red at 0.28 over white leaves 255 ×
    // 0.72, about 184, in green and blue.
    EXPECT_TRUE(fill.near(Pixel{255, 255, 184, 184}, 6)) << fill;
    int on = 0, off = 0;
    // Takes 220 samples along the top edge, from 20 points after one corner to 20 before the
    // other, which keeps the handles out of the count. The gaps show the red fill or white, so
    // they fail the test for green.
    for (double x = 120; x < 230; x += 0.5) {
        Pixel p = windowPixel(x, 100);
        (p.g > 60 && p.r < 150 ? on : off)++;
    }
    EXPECT_GT(on, 20) << "dashes";
    EXPECT_GT(off, 20) << "gaps";
    EXPECT_TRUE(windowPixel(80, 80).near(NimbravaTest::kWhite, 3)) << "nothing outside";

    // Finished: solid #0095FF, fill #0095FF at 0.28, no handles.
    EXPECT_TRUE(view->createMaskArea());
    window->layoutIfNeeded();
    const Pixel finishedFill = windowPixel(175, 175);
    // The same mix for the finished colour: red 255 × 0.72 is about 184, green 149 × 0.28 + 183.6
    // about 225, and blue stays 255.
    EXPECT_TRUE(finishedFill.near(Pixel{255, 184, 225, 255}, 6)) << finishedFill;
    on = 0;
    for (double x = 120; x < 230; x += 0.5)
        if (windowPixel(x, 100).near(Pixel{255, 0, 149, 255}, 60)) ++on;
    // All 220 samples must match, so a single gap in the line fails the test.
    EXPECT_EQ(on, 220) << "solid";
    EXPECT_TRUE(windowPixel(100 - 6, 100 - 6).near(NimbravaTest::kWhite, 3)) << "no handle around the corner";
    // The searched box starts 3 points inside the first corner, clear of the outline. The pale
    // fill has 184 in red against a limit of 60, so only the caption's own pixels are counted.
    int caption = 0;
    for (double y = 103; y < 116; y += 0.5)
        for (double x = 103; x < 120; x += 0.5)
            if (windowPixel(x, y).near(Pixel{255, 0, 149, 255}, 60)) ++caption;
    EXPECT_GT(caption, 10) << "the caption at the first corner, in the outline colour";
    EXPECT_EQ(coverage->color()->CGColor().blue, 1.0);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-area-finished.png")));

    coverage->setAreaTag(std::nullopt);
    // A redraw is requested before the layout pass so that the pixels read next are drawn without
    // the caption. The same box then gives zero, which also proves that the earlier count came
    // from the text.
    coverage->setNeedsDisplay();
    window->layoutIfNeeded();
    caption = 0;
    for (double y = 103; y < 116; y += 0.5)
        for (double x = 103; x < 120; x += 0.5)
            if (windowPixel(x, y).near(Pixel{255, 0, 149, 255}, 60)) ++caption;
    EXPECT_EQ(caption, 0) << "no caption";

    // Invalid: the line colour, whatever the state.
    coverage->setLineColor(UIColor::colorWithRed(1, 0, 1, 1));
    // The view is still finished at this point, so the magenta line shows that the invalid state
    // takes precedence over the finished colour.
    coverage->setAreaState(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(windowPixel(175, 100).near(Pixel{255, 255, 0, 255}, 60)) << windowPixel(175, 100);
}

}  // namespace PointsSpreadViewTests
