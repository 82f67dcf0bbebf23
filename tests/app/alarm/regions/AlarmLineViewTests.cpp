// The trip-wire line views of both variants, driven by touches on the manual clock: the handles, the styles of
// the redraw, the end and centre drags with their edge cases, the delegate, the direction mark and its turn;
// pictures under artifacts/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIImage.h"
#include "alarm/regions/AlarmLineView.h"
#include "RegionViewTestSupport.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace AlarmLineViewTesting {

using RegionViewTesting::hexOf;

// The tolerance of 1e-9 absorbs rounding in midpoints and rotated coordinates, yet still fails a
// point that is off by any visible amount.
bool samePoint(CGPoint a, CGPoint b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }
// EXPECT_PRED2 prints both points when the check fails, which a plain EXPECT_TRUE on samePoint
// would not. The x and y arguments are separate, so a CGPoint has to be passed as its two
// coordinates.
#define EXPECT_LINE_POINT(actual, x, y) EXPECT_PRED2(samePoint, actual, CGPointMake(x, y))

// The degrees a view is turned by (positive: clockwise on screen).
double degreesOf(const UIView::Ptr& view) {
    // A rotation matrix holds cos in a and sin in b, so atan2(b, a) gives the signed angle between
    // -180 and 180. With a = 0.707 and b = -0.707 the result is -45, a turn to the left on screen.
    const CGAffineTransform t = view->transform();
    return std::atan2(t.b, t.a) * 180 / M_PI;
}

// One delegate call, with the points copied at the moment of the call, so a later redraw of the
// line cannot change what a test compares.
struct Report {
    CGPoint first, center, other;
    NSInteger tag;
};

// Keeps the delegate calls in the order they arrive. The tests read the number of reports as well
// as their content, because a drag has to report once on lift and not at all on cancel.
class RecordingDelegate : public AlarmLineViewMovePanDelegate {
public:
    void alarmLineMovePanGes(const std::shared_ptr<AlarmLineView>& lineView, CGPoint firstPoint, CGPoint centerPoint,
                             CGPoint otherPoint) override {
        // A null line view is recorded as tag -1 instead of being dereferenced, so such a call
        // shows up as a failed tag check and not as a crash.
        reports.push_back({firstPoint, centerPoint, otherPoint, lineView ? lineView->tag() : -1});
    }
    std::vector<Report> reports;
};

// What a test expects of each variant.
struct VariantCase {
    const char* name;
    // Selects the class to build and the cast to use in the tests. It also decides whether reports
    // are expected, since make() gives a delegate to the cloud variant alone.
    bool cloud;
    // Side lengths in points: the square handle, the dot inside each end handle and the dot inside
    // the centre handle. In the first variant the centre dot (28) is larger than its handle (20),
    // so the handle's clipping sets the visible size.
    CGFloat handleSide, endDot, centerDot;
    const char* dotColor;
    // Line widths for the two states, with the dash length between them. The dash length serves as
    // both the drawn part and the gap, and applies to a selected line without a direction.
    CGFloat selectedWidth, dash, unselectedWidth;
    const char* selectedColor;
    const char* unselectedColor;
};
// On the 375-point test screen s(v) is v / 2.
const VariantCase kVariants[] = {
    {"AlarmLineView", true, 20, 20, 28, "#46B2FF", 2, 4, 2, "#46B2FF", "#0095FF"},
    {"AlarmLineViewC", false, 30, 15, 18, "#FF454A", 2, 4, 1.5, "#FF454A", "#0074FF"},
};

// Gives each test a window, a manually advanced run loop and touch input. Touches have an effect
// in the tests when the loop is advanced after them, so a test that sends a touch itself must also
// call loop->advance before it checks the line.
class AlarmLineViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Clears views left behind by a test, including one that a failed ASSERT ended before its own
    // removeFromSuperview. The base teardown runs last because the window is still needed here.
    void TearDown() override {
        // The list is copied because removeFromSuperview changes the window's own list while the
        // loop is running.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        KeyWindowTest::TearDown();
    }
    // A line view on the window at its origin, so its points are window points; laid out once.
    AlarmLineBaseView::Ptr make(const VariantCase& variant, CGPoint first, CGPoint other, CGSize size = {375, 400}) {
        const CGRect frame = CGRectMake(0, 0, size.width, size.height);
        // The centre handed to the factory is the exact midpoint, so every line starts in the
        // state that a finished drag also leaves. Ends (100, 100) and (300, 200) give (200, 150).
        const CGPoint center = CGPointMake((first.x + other.x) / 2, (first.y + other.y) / 2);
        AlarmLineBaseView::Ptr view;
        if (variant.cloud) {
            auto cloud = AlarmLineView::viewWithFrame(frame, first, center, other);
            // Delegate and tag are set on the cloud variant alone. For the other variant the
            // report list therefore stays empty whatever the drag does, which is why the report
            // checks sit behind variant.cloud.
            cloud->setDelegate(delegate);
            cloud->setTag(7);
            view = cloud;
        } else {
            view = AlarmLineViewC::viewWithFrame(frame, first, center, other);
        }
        window->addSubview(view);
        // The layout pass triggers the first redraw: it creates the carrier with the line segments
        // and hides the handles. Without it the view would still have its three handles showing
        // and no subView.
        window->layoutIfNeeded();
        return view;
    }
    // Drags from a point through the offsets (from where the finger came down), then lifts or cancels.
    enum class End { Lift, Cancel, Hold };
    // Each offset counts from the touch-down point and not from the previous step, so {15, 0},
    // {30, 0} ends 30 points to the right, not 45. With End::Hold the finger stays down, and the
    // caller must send the lift before starting another drag.
    void drag(CGPoint from, std::vector<CGPoint> offsets, End end = End::Lift) {
        input->touchDown(from);
        loop->advance(0.02);
        for (const CGPoint& offset : offsets) {
            input->touchMove(CGPointMake(from.x + offset.x, from.y + offset.y));
            loop->advance(0.02);
        }
        // Hold matches neither condition, so no ending event is sent and the drag is still in
        // progress on return.
        if (end == End::Lift) input->touchUp();
        if (end == End::Cancel) input->touchCancel();
        loop->advance(0.02);
    }
    // Collects the shape layers of the current carrier in layer order: index 0 runs from the
    // centre to the first end, index 1 from the centre to the other end. The carrier is replaced
    // on every redraw, so the result has to be fetched again after each change.
    static std::vector<CAShapeLayer::Ptr> segments(const AlarmLineBaseView::Ptr& view) {
        std::vector<CAShapeLayer::Ptr> found;
        for (const auto& layer : view->subView()->layer()->sublayers())
            if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer)) found.push_back(shape);
        return found;
    }
    // The fixture owns the delegate, and the views of one test share it. Loops that count reports
    // per case must clear the list first, or reports from earlier cases would be counted too.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Checks the state straight after construction. The views are built directly rather than through
// make(), because adding them to the window and laying them out would already hide the handles and
// add the lines.
TEST_F(AlarmLineViewTest, HandlesAndDotsOfEachVariant) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        const CGPoint first{100, 100}, other{300, 100};
        const CGRect frame = CGRectMake(0, 0, 375, 400);
        // The two factories return different pointer types, so one branch is converted to the base
        // pointer to give the conditional expression a common type.
        AlarmLineBaseView::Ptr view = variant.cloud
                                          ? AlarmLineBaseView::Ptr(AlarmLineView::viewWithFrame(frame, first, {200, 100}, other))
                                          : AlarmLineViewC::viewWithFrame(frame, first, {200, 100}, other);
        ASSERT_EQ(view->subviews().size(), 3u) << "the three handles, no lines before the first redraw";
        EXPECT_EQ(view->subviews()[0], view->firstView());
        EXPECT_EQ(view->subviews()[1], view->secondView());
        EXPECT_EQ(view->subviews()[2], view->threeView());
        EXPECT_FALSE(view->isSelect());
        EXPECT_FALSE(view->isHasOrientation());
        EXPECT_EQ(hexOf(view->backgroundColor()), "#000000");
        // The hex text carries no alpha, so opaque black would pass the colour check before this
        // one. Alpha 0 is what shows that the background is clear.
        EXPECT_EQ(view->backgroundColor()->CGColor().alpha, 0);
        const CGPoint centres[] = {first, {200, 100}, other};
        const UIView::Ptr handles[] = {view->firstView(), view->secondView(), view->threeView()};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& handle = handles[i];
            EXPECT_FALSE(handle->isHidden()) << "shown until the first redraw";
            EXPECT_EQ(handle->bounds().size, CGSizeMake(variant.handleSide, variant.handleSide));
            // Handles are placed by their centres on the line's points, so a 20-point handle for
            // (100, 100) covers 90 to 110 on both axes.
            EXPECT_LINE_POINT(handle->center(), centres[i].x, centres[i].y);
            EXPECT_EQ(handle->layer()->cornerRadius(), variant.handleSide / 2);
            // Clipping together with a radius of half the side makes the handle a circle. It also
            // cuts the first variant's 28-point centre dot down to the 20-point handle.
            EXPECT_TRUE(handle->clipsToBounds());
            ASSERT_EQ(handle->subviews().size(), 1u);
            const auto& dot = handle->subviews()[0];
            // Index 1 is the centre handle, which has its own dot size; indexes 0 and 2 are the
            // two ends.
            const CGFloat side = i == 1 ? variant.centerDot : variant.endDot;
            EXPECT_EQ(dot->bounds().size, CGSizeMake(side, side));
            EXPECT_EQ(dot->layer()->cornerRadius(), side / 2);
            // The dot's centre is in the handle's own coordinates, so the middle is half the
            // handle's side, whatever the size of the dot: (10, 10) or (15, 15).
            EXPECT_LINE_POINT(dot->center(), variant.handleSide / 2, variant.handleSide / 2);
            EXPECT_EQ(hexOf(dot->backgroundColor()), variant.dotColor);
            EXPECT_EQ(handle->gestureRecognizers().size(), 1u);
        }
    }
}

// Walks one view per variant through the selection states and checks the whole look after each
// redraw: carrier, segment geometry, width, colour, dashes and handles.
TEST_F(AlarmLineViewTest, RedrawStylesByStateForBothVariants) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant, {100, 100}, {300, 200});
        // The update pass gave the first redraw: not selected, handles hidden, solid thin line.
        ASSERT_TRUE(view->subView());
        EXPECT_EQ(view->subviews().front(), view->subView()) << "the lines lie behind the handles";
        EXPECT_EQ(view->subView()->frame(), CGRectMake(0, 0, 375, 400));
        EXPECT_TRUE(view->subView()->isUserInteractionEnabled());
        // The same handles are visible right after construction; the first redraw in the
        // unselected state is what hides them.
        for (const auto& handle : {view->firstView(), view->secondView(), view->threeView()}) EXPECT_TRUE(handle->isHidden());

        // The states are applied one after another to the same view, so their order is part of the
        // test: selecting twice must change nothing in the look, and deselecting must undo the
        // dashes and hide the handles again.
        struct State {
            const char* name;
            std::function<void()> apply;
            bool selected, dashed, handlesShown;
        };
        const State states[] = {
            {"not selected", [&] { view->changeLineColor(false); }, false, false, false},
            {"selected", [&] { view->changeLineColor(true); }, true, true, true},
            {"selected again", [&] { view->changeLineColor(true); }, true, true, true},
            {"not selected after selected", [&] { view->changeLineColor(false); }, false, false, false},
        };
        for (const auto& state : states) {
            SCOPED_TRACE(state.name);
            // Holding the old carrier keeps it alive past the redraw. Its address cannot be reused
            // by the new one, so the inequality check is reliable, and its superview can still be
            // read.
            const auto before = view->subView();
            state.apply();
            EXPECT_NE(view->subView(), before) << "a new carrier on every redraw";
            EXPECT_FALSE(before->superview());
            EXPECT_EQ(view->subviews().front(), view->subView());
            const auto lines = segments(view);
            ASSERT_EQ(lines.size(), 2u);
            // In the order of the segments: the first end, then the other end. Both paths start at
            // the centre (200, 150) and run outwards.
            const CGPoint ends[] = {{100, 100}, {300, 200}};
            for (int i = 0; i < 2; ++i) {
                const auto& path = lines[i]->path();
                ASSERT_TRUE(path);
                ASSERT_EQ(path->elements().size(), 2u);
                EXPECT_LINE_POINT(path->elements()[0].points[0], 200, 150);
                EXPECT_LINE_POINT(path->elements()[1].points[0], ends[i].x, ends[i].y);
                EXPECT_EQ(lines[i]->lineWidth(), state.selected ? variant.selectedWidth : variant.unselectedWidth);
                ASSERT_TRUE(lines[i]->strokeColor());
                EXPECT_EQ(hexOf(*lines[i]->strokeColor()), state.selected ? variant.selectedColor : variant.unselectedColor);
                // The inner braces make a list of two values, {4, 4}: four points drawn, four left
                // out. An empty list stands for a solid line.
                const std::vector<CGFloat> dash = state.dashed ? std::vector<CGFloat>{variant.dash, variant.dash}
                                                               : std::vector<CGFloat>{};
                EXPECT_EQ(lines[i]->lineDashPattern(), dash);
            }
            for (const auto& handle : {view->firstView(), view->secondView(), view->threeView()})
                EXPECT_EQ(handle->isHidden(), !state.handlesShown);
        }
    }
}

// The end drags with their clamps, for both variants (the geometry is the same).
TEST_F(AlarmLineViewTest, EndDragMirrorsTheOtherEndAndClampsInOrder) {
    // One end drag: the starting ends, the view size that sets the clamping limits, the handle to
    // take, the finger's offsets and the line expected after the lift.
    struct Case {
        const char* name;
        CGPoint first, other;
        CGSize size;
        bool dragFirst;
        std::vector<CGPoint> offsets;
        CGPoint wantFirst, wantCenter, wantOther;
    };
    // The opposite end is mirrored through the centre before clamping, and the centre is then the
    // midpoint of the clamped ends. Moving the first end from 100 by -150 gives -50, mirrored
    // through 200 to 450; clamping gives 0, and the centre becomes 225. A further -50 mirrors
    // through 225 to 500, so the centre moves to 250. In the 375-wide view an other end at 400 is
    // cut to 375, with the first at 0 and the centre at 187.5.
    const Case cases[] = {
        {"first end by (10, 20)", {100, 100}, {300, 100}, {375, 400}, true, {{10, 20}}, {110, 120}, {200, 100}, {290, 80}},
        {"other end by (10, 20)", {100, 100}, {300, 100}, {375, 400}, false, {{10, 20}}, {90, 80}, {200, 100}, {310, 120}},
        {"two steps add up", {100, 100}, {300, 100}, {375, 400}, true, {{15, 0}, {30, 0}}, {130, 100}, {200, 100}, {270, 100}},
        {"first end past the left edge", {100, 100}, {300, 100}, {600, 400}, true, {{-150, 0}}, {0, 100}, {225, 100}, {450, 100}},
        {"held at the edge, the mirrored end moves on", {100, 100}, {300, 100}, {600, 400}, true, {{-150, 0}, {-200, 0}},
         {0, 100}, {250, 100}, {500, 100}},
        {"the other end past the right edge", {100, 100}, {300, 100}, {375, 400}, false, {{100, 0}}, {0, 100}, {187.5, 100},
         {375, 100}},
        {"both ends clamped, first the first", {100, 100}, {300, 300}, {600, 400}, false, {{0, 150}}, {100, 0}, {200, 200},
         {300, 400}},
        {"first end past the bottom", {100, 300}, {300, 300}, {375, 400}, true, {{0, 150}}, {100, 400}, {200, 275},
         {300, 150}},
    };
    for (const auto& variant : kVariants) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            delegate->reports.clear();
            auto view = make(variant, c.first, c.other, c.size);
            // The line has to be selected first, since the handles of an unselected line are
            // hidden and take no touches.
            view->changeLineColor(true);
            // An end drag applies its first move at once, so a single offset is enough here. The
            // centre drag differs: its first move merely begins the drag.
            drag(c.dragFirst ? c.first : c.other, c.offsets);
            EXPECT_LINE_POINT(view->firstPoint(), c.wantFirst.x, c.wantFirst.y);
            EXPECT_LINE_POINT(view->centerPoint(), c.wantCenter.x, c.wantCenter.y);
            EXPECT_LINE_POINT(view->otherPoint(), c.wantOther.x, c.wantOther.y);
            // The stored points, the handles and the drawn segments are checked separately,
            // because a drag has to keep all three in step.
            EXPECT_LINE_POINT(view->firstView()->center(), c.wantFirst.x, c.wantFirst.y);
            EXPECT_LINE_POINT(view->secondView()->center(), c.wantCenter.x, c.wantCenter.y);
            EXPECT_LINE_POINT(view->threeView()->center(), c.wantOther.x, c.wantOther.y);
            const auto lines = segments(view);
            ASSERT_EQ(lines.size(), 2u);
            // Element 0 of a path is the move to the centre, and element 1 is the line's far end.
            EXPECT_LINE_POINT(lines[0]->path()->elements()[1].points[0], c.wantFirst.x, c.wantFirst.y);
            EXPECT_LINE_POINT(lines[1]->path()->elements()[1].points[0], c.wantOther.x, c.wantOther.y);
            if (variant.cloud) {
                ASSERT_EQ(delegate->reports.size(), 1u) << "one report when the finger lifts";
                const auto& report = delegate->reports[0];
                EXPECT_LINE_POINT(report.first, c.wantFirst.x, c.wantFirst.y);
                EXPECT_LINE_POINT(report.center, c.wantCenter.x, c.wantCenter.y);
                EXPECT_LINE_POINT(report.other, c.wantOther.x, c.wantOther.y);
                EXPECT_EQ(report.tag, 7);
            }
            // Removes the view before the next case, so that its handles cannot take touches meant
            // for the next one.
            view->removeFromSuperview();
        }
    }
}

// The centre drag's eight edge cases in a 400 x 300 view: the step before the finger lifts and the line after.
TEST_F(AlarmLineViewTest, CentreDragStopsEachBlockedEndOnItsEdge) {
    // One centre drag: the starting ends, a single offset for the finger and the line expected
    // while the finger is still down. The state after the lift is computed from these points in
    // the loop.
    struct Case {
        const char* name;
        CGPoint first, other;
        CGPoint offset;
        CGPoint wantFirst, wantCenter, wantOther;  // before the lift
    };
    // On an axis where an end would leave the view, that end stops on the edge while the centre
    // and the opposite end stay where they were. First end 100 - 150 = -50 becomes 0, with centre
    // 200 and other end 300 unchanged. The axes are handled separately: in the diagonal case x is
    // blocked at 0, yet all three points still move down by 30.
    const Case cases[] = {
        {"first end left of 0", {100, 150}, {300, 150}, {-150, 0}, {0, 150}, {200, 150}, {300, 150}},
        {"first end right of W", {300, 150}, {100, 150}, {150, 0}, {400, 150}, {200, 150}, {100, 150}},
        {"first end below H", {200, 250}, {200, 50}, {0, 100}, {200, 300}, {200, 150}, {200, 50}},
        {"first end above 0", {200, 50}, {200, 250}, {0, -100}, {200, 0}, {200, 150}, {200, 250}},
        {"other end left of 0", {300, 150}, {100, 150}, {-150, 0}, {300, 150}, {200, 150}, {0, 150}},
        {"other end right of W", {100, 150}, {300, 150}, {150, 0}, {100, 150}, {200, 150}, {400, 150}},
        {"other end below H", {200, 50}, {200, 250}, {0, 100}, {200, 50}, {200, 150}, {200, 300}},
        {"other end above 0", {200, 250}, {200, 50}, {0, -100}, {200, 250}, {200, 150}, {200, 0}},
        {"a diagonal line blocked at the left keeps its height", {50, 100}, {250, 200}, {-80, 30}, {0, 130}, {150, 180},
         {250, 230}},
        {"free movement", {100, 150}, {300, 150}, {40, -30}, {140, 120}, {240, 120}, {340, 120}},
    };
    for (const auto& variant : kVariants) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            delegate->reports.clear();
            auto view = make(variant, c.first, c.other, {400, 300});
            view->changeLineColor(true);
            // Kept from the view before the drag, since the finger's later position is counted
            // from this touch-down point and centerPoint() itself changes.
            const CGPoint centre = view->centerPoint();
            // A first small move begins the drag (nothing moves), the second carries the whole offset.
            const CGPoint start{c.offset.x == 0 ? 0 : std::copysign(11.0, c.offset.x),
                                c.offset.y == 0 ? 0 : std::copysign(11.0, c.offset.y)};
            // The finger stays down so that the state before the lift can be checked; the second
            // move and the lift are sent by hand below.
            drag(centre, {start}, End::Hold);
            EXPECT_LINE_POINT(view->firstPoint(), c.first.x, c.first.y) << "nothing moves when the drag begins";
            // The position holds the whole offset, and the points spent on beginning the drag are
            // not lost: in the free case the first end goes from 100 to 140, not to 129.
            input->touchMove(CGPointMake(centre.x + c.offset.x, centre.y + c.offset.y));
            loop->advance(0.02);
            EXPECT_LINE_POINT(view->firstPoint(), c.wantFirst.x, c.wantFirst.y);
            EXPECT_LINE_POINT(view->centerPoint(), c.wantCenter.x, c.wantCenter.y);
            EXPECT_LINE_POINT(view->otherPoint(), c.wantOther.x, c.wantOther.y);
            EXPECT_LINE_POINT(view->secondView()->center(), c.wantCenter.x, c.wantCenter.y);
            EXPECT_TRUE(delegate->reports.empty()) << "nothing is reported before the finger lifts";
            input->touchUp();
            loop->advance(0.02);
            // While the finger is down a blocked line can have its centre away from the middle;
            // the lift puts it back. With ends at 0 and 300 the centre goes from 200 to 150, while
            // the ends stay.
            const CGPoint mid{(c.wantFirst.x + c.wantOther.x) / 2, (c.wantFirst.y + c.wantOther.y) / 2};
            EXPECT_LINE_POINT(view->centerPoint(), mid.x, mid.y) << "the centre is the midpoint again";
            EXPECT_LINE_POINT(view->secondView()->center(), mid.x, mid.y);
            EXPECT_LINE_POINT(view->firstPoint(), c.wantFirst.x, c.wantFirst.y);
            if (variant.cloud) {
                ASSERT_EQ(delegate->reports.size(), 1u);
                // The report carries the recomputed midpoint, not the centre from the last move,
                // so the recomputation has to come before the delegate call.
                EXPECT_LINE_POINT(delegate->reports[0].center, mid.x, mid.y);
                EXPECT_LINE_POINT(delegate->reports[0].other, c.wantOther.x, c.wantOther.y);
            }
            view->removeFromSuperview();
        }
    }
}

// The blocked centre drag once more in a view as wide as the screen, using the variant that has a
// delegate. The first end would be at 20 - 50 = -30 and stops at 0; centre 120 and other end 220
// stay until the lift, which sets the centre to (0 + 220) / 2 = 110.
TEST_F(AlarmLineViewTest, CentreDragPastTheLeftEdgeReportsTheMidpointOnLift) {
    auto view = make(kVariants[0], {20, 100}, {220, 100});
    view->changeLineColor(true);
    drag({120, 100}, {{-11, 0}, {-50, 0}}, End::Hold);
    EXPECT_LINE_POINT(view->firstPoint(), 0, 100);
    EXPECT_LINE_POINT(view->centerPoint(), 120, 100);
    EXPECT_LINE_POINT(view->otherPoint(), 220, 100);
    input->touchUp();
    loop->advance(0.02);
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_LINE_POINT(delegate->reports[0].first, 0, 100);
    EXPECT_LINE_POINT(delegate->reports[0].center, 110, 100);
    EXPECT_LINE_POINT(delegate->reports[0].other, 220, 100);
}

TEST_F(AlarmLineViewTest, CentreDragOverSeveralStepsMovesTheLineWithTheFinger) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant, {100, 150}, {300, 150});
        view->changeLineColor(true);
        // The first offset begins the drag and the later ones are totals, so the line ends at (60,
        // 20) from its start and not at the sum of the steps. The other end reaches 360, inside
        // the 375-point width, so no clamping takes part.
        drag({200, 150}, {{15, 0}, {40, 10}, {60, 20}});
        EXPECT_LINE_POINT(view->firstPoint(), 160, 170);
        EXPECT_LINE_POINT(view->centerPoint(), 260, 170);
        EXPECT_LINE_POINT(view->otherPoint(), 360, 170);
        view->removeFromSuperview();
    }
}

// A cancel ends the drag without a report but does not restore the line: whatever the last move
// set stays.
TEST_F(AlarmLineViewTest, CancelledDragsReportNothingAndKeepTheLastChange) {
    auto view = make(kVariants[0], {100, 100}, {300, 100});
    view->changeLineColor(true);
    drag({100, 100}, {{20, 0}}, End::Cancel);
    EXPECT_LINE_POINT(view->firstPoint(), 120, 100);
    EXPECT_LINE_POINT(view->otherPoint(), 280, 100);
    // The end drag before it mirrored around an unchanged centre, so the centre handle is still at
    // (200, 100) for this touch. The first offset begins the drag and the second moves the line by
    // 30: centre 230, other end 280 + 30 = 310.
    drag({200, 100}, {{15, 0}, {30, 0}}, End::Cancel);
    EXPECT_LINE_POINT(view->centerPoint(), 230, 100);
    EXPECT_LINE_POINT(view->otherPoint(), 310, 100);
    EXPECT_TRUE(delegate->reports.empty());

    // Without a delegate the drag still works.
    auto alone = AlarmLineView::viewWithFrame(CGRectMake(0, 0, 375, 400), {100, 300}, {200, 300}, {300, 300});
    // This view covers the first one, and its line lies at y = 300, away from the other line's
    // handles at y = 100, so the touch below reaches its own first handle.
    window->addSubview(alone);
    alone->changeLineColor(true);
    drag({100, 300}, {{0, 20}});
    EXPECT_LINE_POINT(alone->firstPoint(), 100, 320);
    EXPECT_TRUE(delegate->reports.empty());
}

TEST_F(AlarmLineViewTest, UnselectedLinesTakeNoDrags) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant, {100, 100}, {300, 100});
        // One drag starts on an end and one on the centre, at the spots where the hidden handles
        // lie. Hidden views receive no touches, so neither point may move.
        drag({100, 100}, {{20, 20}});
        drag({200, 100}, {{20, 20}});
        EXPECT_LINE_POINT(view->firstPoint(), 100, 100);
        EXPECT_LINE_POINT(view->centerPoint(), 200, 100);
        EXPECT_TRUE(delegate->reports.empty());
        view->removeFromSuperview();
    }
}

// Checks the cloud variant's text label for the three directions. The line is vertical, for which
// the mark is not turned, and its centre is (200, 200).
TEST_F(AlarmLineViewTest, CloudMarkTextsAndLook) {
    const char* const texts[] = {"A > B", "A < B", "A >< B"};
    for (int d = 0; d < 3; ++d) {
        for (bool selected : {true, false}) {
            SCOPED_TRACE(std::to_string(d) + (selected ? " selected" : " not selected"));
            auto view = std::static_pointer_cast<AlarmLineView>(make(kVariants[0], {200, 100}, {200, 300}));
            // The selection is set before the mark is added, so the label is created in each of
            // the two states; the expectations below are the same for both.
            view->changeLineColor(selected);
            view->addOrientationViewOrientation(d);
            auto mark = view->orientationView();
            ASSERT_TRUE(mark);
            EXPECT_EQ(mark->superview(), view);
            EXPECT_EQ(mark->text(), texts[d]);
            EXPECT_EQ(mark->bounds().size, CGSizeMake(80, 30)) << "the same look selected or not";
            EXPECT_LINE_POINT(mark->center(), 200, 200);
            EXPECT_EQ(hexOf(mark->backgroundColor()), "#0095FF");
            // Alpha is compared with a tolerance because 0.48 has no exact binary form and may
            // pass through a narrower type.
            EXPECT_NEAR(mark->backgroundColor()->CGColor().alpha, 0.48, 1e-6);
            EXPECT_EQ(hexOf(mark->textColor()), "#FFFFFF");
            EXPECT_EQ(mark->font()->pointSize(), 16);
            EXPECT_EQ(mark->textAlignment(), NSTextAlignmentCenter);
            EXPECT_EQ(mark->layer()->cornerRadius(), 8);
            EXPECT_TRUE(mark->clipsToBounds());
            view->removeFromSuperview();
        }
    }
}

// Checks the second variant's badge, which shows a picture for the direction and, unlike the cloud
// label, changes its width, colour and letters with the selection.
TEST_F(AlarmLineViewTest, SecondGenerationBadgeByDirectionAndSelection) {
    const char* const pictures[] = {"A_B_orientation", "B_A_orientation", "AB_orientation"};
    for (int d = 0; d < 3; ++d) {
        for (bool selected : {true, false}) {
            SCOPED_TRACE(std::to_string(d) + (selected ? " selected" : " not selected"));
            auto view = std::static_pointer_cast<AlarmLineViewC>(make(kVariants[1], {200, 100}, {200, 300}));
            view->changeLineColor(selected);
            view->addOrientationViewOrientation(d);
            const auto& badge = view->orientationView();
            ASSERT_TRUE(badge);
            const auto picture = UIImage::imageNamed(pictures[d]);
            ASSERT_TRUE(picture) << pictures[d] << " is a resource";
            // This compares image objects and not pixels, so it relies on imageNamed returning the
            // same object for the same name.
            EXPECT_EQ(view->centerImageView()->image(), picture) << pictures[d];
            // Rules out that two names lead to the same image, in which case the equality check
            // above would pass for the wrong direction.
            for (int other = 0; other < 3; ++other) {
                if (other == d) continue;
                EXPECT_NE(view->centerImageView()->image(), UIImage::imageNamed(pictures[other]));
            }
            const CGSize size = picture->size();
            EXPECT_EQ(view->centerImageView()->bounds().size, size) << "the picture at its own size";
            // s(110) and s(60) wide, s(34) high on the 375-point screen.
            EXPECT_EQ(badge->bounds().size, CGSizeMake(selected ? 55 : 30, 17));
            EXPECT_LINE_POINT(badge->center(), 200, 200);
            EXPECT_EQ(hexOf(badge->backgroundColor()), selected ? "#FF454A" : "#0074FF");
            EXPECT_EQ(badge->layer()->cornerRadius(), 2);
            EXPECT_TRUE(badge->clipsToBounds());
            // The picture sits in the middle of the badge in the badge's own coordinates: 55 / 2 =
            // 27.5 or 30 / 2 = 15 across, and 17 / 2 = 8.5 down.
            EXPECT_LINE_POINT(view->centerImageView()->center(), selected ? 27.5 : 15, 8.5);
            EXPECT_EQ(view->firstLabel()->isHidden(), !selected);
            EXPECT_EQ(view->otherLabel()->isHidden(), !selected);
            EXPECT_EQ(view->firstLabel()->text(), "A");
            EXPECT_EQ(view->otherLabel()->text(), "B");
            EXPECT_EQ(view->firstLabel()->textAlignment(), NSTextAlignmentRight);
            EXPECT_EQ(view->otherLabel()->textAlignment(), NSTextAlignmentLeft);
            EXPECT_EQ(view->firstLabel()->font()->pointSize(), 13);
            EXPECT_EQ(hexOf(view->otherLabel()->textColor()), "#FFFFFF");
            if (selected) {
                // Each letter gets half of the width left beside the picture, less a gap of 6. For
                // a picture 15 points wide that would be (55 - 15) / 2 - 6 = 14. Right alignment
                // for A and left alignment for B place both letters next to the picture.
                const CGFloat w = (55 - size.width) / 2 - 6;
                EXPECT_EQ(view->firstLabel()->frame(), CGRectMake(0, 0, w, 17));
                EXPECT_EQ(view->otherLabel()->frame(),
                          CGRectMake(CGRectGetMaxX(view->centerImageView()->frame()) + 6, 0, w, 17));
            }
            view->removeFromSuperview();
        }
    }
}

// θ = 90° − the line's slope, turned −θ or +θ by each variant's sign rule (dx, dy: first end − other end).
TEST_F(AlarmLineViewTest, MarkTurnsAcrossTheLineByEachVariantsRule) {
    // Holds the two ends and the expected turn for each variant, since the sign rules agree on
    // sloping and vertical lines but give opposite signs for a horizontal one.
    struct Case {
        const char* name;
        CGPoint first, other;
        double cloud, second;  // degrees
    };
    // Swapping the ends must not change the turn, so each direction of line appears in both
    // orders, apart from the steep one. There dy / dx is 173.205 / 100 in size, a slope of 60
    // degrees, which leaves a turn of 30 and shows that the angle is computed and not just picked
    // from multiples of 45.
    const Case cases[] = {
        {"horizontal, first end left", {100, 200}, {300, 200}, -90, 90},
        {"horizontal, first end right", {300, 200}, {100, 200}, -90, 90},
        {"vertical, first end above", {200, 100}, {200, 300}, 0, 0},
        {"vertical, first end below", {200, 300}, {200, 100}, 0, 0},
        {"falling diagonal", {100, 100}, {300, 300}, -45, -45},
        {"falling diagonal reversed", {300, 300}, {100, 100}, -45, -45},
        {"rising diagonal", {100, 300}, {300, 100}, 45, 45},
        {"rising diagonal reversed", {300, 100}, {100, 300}, 45, 45},
        {"steep rising", {150, 373.2050807568877}, {250, 200}, 30, 30},
    };
    for (const auto& c : cases) {
        for (const auto& variant : kVariants) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            auto view = make(variant, c.first, c.other);
            if (variant.cloud) std::static_pointer_cast<AlarmLineView>(view)->addOrientationViewOrientation(0);
            else std::static_pointer_cast<AlarmLineViewC>(view)->addOrientationViewOrientation(0);
            // The marks have different types, a label and a badge, so one side is converted to the
            // common view pointer.
            const auto mark = variant.cloud ? UIView::Ptr(std::static_pointer_cast<AlarmLineView>(view)->orientationView())
                                            : std::static_pointer_cast<AlarmLineViewC>(view)->orientationView();
            ASSERT_TRUE(mark);
            EXPECT_NEAR(degreesOf(mark), variant.cloud ? c.cloud : c.second, 1e-6);
            // The centre is the right thing to compare here, because a rotation about the middle
            // leaves it in place while the frame of a turned view changes.
            EXPECT_LINE_POINT(mark->center(), view->centerPoint().x, view->centerPoint().y);
            view->removeFromSuperview();
        }
    }
}

TEST_F(AlarmLineViewTest, DirectionOutsideTheRangeIsIgnored) {
    for (const auto& variant : kVariants) {
        // The valid directions are 0 to 2. The values 3 and -1 lie directly outside both ends of
        // that range, and 5 lies further out.
        for (NSInteger d : {NSInteger(5), NSInteger(-1), NSInteger(3)}) {
            SCOPED_TRACE(std::string(variant.name) + " " + std::to_string(d));
            auto view = make(variant, {100, 100}, {300, 100});
            view->changeLineColor(true);
            // Counted after selecting, so the carrier and the handles are already included and an
            // added mark would be the one thing to raise the number.
            const size_t children = view->subviews().size();
            if (variant.cloud) std::static_pointer_cast<AlarmLineView>(view)->addOrientationViewOrientation(d);
            else std::static_pointer_cast<AlarmLineViewC>(view)->addOrientationViewOrientation(int(d));
            EXPECT_FALSE(view->isHasOrientation());
            EXPECT_EQ(view->subviews().size(), children) << "no mark";
            EXPECT_FALSE(view->firstView()->isHidden());
            EXPECT_EQ(segments(view)[0]->lineDashPattern().size(), 2u) << "still dashed";
            // A valid direction would have hidden the handles and blocked this drag, so the
            // movement shows that the call left the line's state alone.
            drag({100, 100}, {{0, 20}});
            EXPECT_LINE_POINT(view->firstPoint(), 100, 120) << "still movable";
            view->removeFromSuperview();
        }
    }
}

// Follows one line after a direction is set: the handles stay hidden and the line stays solid
// through later selections, and only the mark itself can still be replaced.
TEST_F(AlarmLineViewTest, ADirectionHidesTheHandlesForGood) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        delegate->reports.clear();
        auto view = make(variant, {100, 100}, {300, 100});
        // Selecting first shows the handles and the dashes, so their absence after set(1) comes
        // from the direction and not from the unselected state.
        view->changeLineColor(true);
        // Setting a direction is not part of the base view, and the two variants take different
        // integer types, so the helper casts to the right class and narrows the value for the
        // second one.
        auto set = [&](NSInteger d) {
            if (variant.cloud) std::static_pointer_cast<AlarmLineView>(view)->addOrientationViewOrientation(d);
            else std::static_pointer_cast<AlarmLineViewC>(view)->addOrientationViewOrientation(int(d));
        };
        set(1);
        EXPECT_TRUE(view->isHasOrientation());
        for (const auto& handle : {view->firstView(), view->secondView(), view->threeView()}) EXPECT_TRUE(handle->isHidden());
        EXPECT_TRUE(segments(view)[0]->lineDashPattern().empty()) << "solid once a direction is set";
        // A direction removes the dashes but not the selection, so the width is still that of a
        // selected line.
        EXPECT_EQ(segments(view)[0]->lineWidth(), variant.selectedWidth);

        view->changeLineColor(true);
        EXPECT_TRUE(view->firstView()->isHidden()) << "selecting again does not bring the handles back";
        EXPECT_TRUE(segments(view)[0]->lineDashPattern().empty());
        view->changeLineColor(false);
        EXPECT_EQ(segments(view)[0]->lineWidth(), variant.unselectedWidth);
        EXPECT_TRUE(view->isHasOrientation()) << "never cleared";

        drag({100, 100}, {{0, 30}});
        drag({200, 100}, {{0, 30}});
        EXPECT_LINE_POINT(view->firstPoint(), 100, 100) << "no handle takes the touch";
        EXPECT_TRUE(delegate->reports.empty());

        // Setting another direction replaces the mark; an invalid one later keeps it.
        const auto first = variant.cloud ? UIView::Ptr(std::static_pointer_cast<AlarmLineView>(view)->orientationView())
                                         : std::static_pointer_cast<AlarmLineViewC>(view)->orientationView();
        set(2);
        // The earlier mark is held in its own pointer, so it outlives its replacement. That keeps
        // the comparison meaningful and lets the test see that the old mark has left the view.
        const auto second = variant.cloud ? UIView::Ptr(std::static_pointer_cast<AlarmLineView>(view)->orientationView())
                                          : std::static_pointer_cast<AlarmLineViewC>(view)->orientationView();
        EXPECT_NE(first, second);
        EXPECT_FALSE(first->superview());
        EXPECT_EQ(second->superview(), view);
        set(7);
        // An invalid direction must return before the existing mark is removed, or the line would
        // be left with a direction but no mark.
        EXPECT_EQ(second->superview(), view);
        view->removeFromSuperview();
    }
}

// Draws every combination of variant, selection and direction to a file for viewing, and checks
// one pixel of the line so that an empty picture cannot pass.
TEST_F(AlarmLineViewTest, PicturesOfBothVariantsWithEachMark) {
    for (const auto& variant : kVariants) {
        for (bool selected : {true, false}) {
            // The value -1 stands for a line without a mark: the setter is skipped, and the file
            // name gets _nodirection in place of a number.
            for (int d = -1; d < 3; ++d) {
                auto view = make(variant, {60, 120}, {300, 260});
                view->changeLineColor(selected);
                if (d >= 0) {
                    if (variant.cloud) std::static_pointer_cast<AlarmLineView>(view)->addOrientationViewOrientation(d);
                    else std::static_pointer_cast<AlarmLineViewC>(view)->addOrientationViewOrientation(d);
                }
                const std::string name = std::string("alarm_regions_") + variant.name + (selected ? "_selected" : "_unselected") +
                                         (d < 0 ? "_nodirection" : "_direction" + std::to_string(d)) + ".png";
                window->setBackgroundColor(UIColor::darkGrayColor());
                ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name))) << name;
                // The first segment shows on the picture, 66 points from the centre (inside a dash).
                const NimbravaTest::Pixel background = windowPixel(350, 30);
                const CGFloat length = std::hypot(120.0, 70.0);
                // The dashes are counted from the centre, where the path starts, and repeat every
                // 8 points. 66 = 8 * 8 + 2 falls in the middle of a 4-point dash. From the centre
                // (180, 190) towards (60, 120) that is about (123, 156.7), beyond the mark, whose
                // corners reach some 43 points, and well short of the end handle.
                EXPECT_FALSE(windowPixel(180 - 120 * 66 / length, 190 - 70 * 66 / length).near(background, 30)) << name;
                view->removeFromSuperview();
            }
        }
    }
}

// A picture at another scale than the screen's (as the pages' pictures are taken) draws the line views in the
// middle of composing them; so do the pictures between the redraws of a drag.
TEST_F(AlarmLineViewTest, PicturesAtScaleOneWhileIdleAndDragging) {
    const CGFloat length = std::hypot(120.0, 70.0);
    // Checks that the first segment is visible at the sample point, moved by the distance the line
    // has been dragged. The ASSERT inside leaves just this lambda, so after a failure the test
    // itself goes on.
    auto onLine = [&](const std::shared_ptr<CGContext>& bitmap, CGPoint shift, const std::string& name) {
        ASSERT_TRUE(bitmap) << name;
        const NimbravaTest::Pixel background = NimbravaTest::pixelAtPoint(bitmap, 350, 30);
        const CGPoint p = CGPointMake(180 - 120 * 66 / length + shift.x, 190 - 70 * 66 / length + shift.y);
        EXPECT_FALSE(NimbravaTest::pixelAtPoint(bitmap, p.x, p.y).near(background, 30)) << name;
    };
    for (const auto& variant : kVariants) {
        window->setBackgroundColor(UIColor::darkGrayColor());
        auto view = make(variant, {60, 120}, {300, 260});
        // Selecting shows the centre handle that the drag below takes hold of, and makes the line
        // dashed, which the sample point allows for.
        view->changeLineColor(true);
        const std::string name = std::string("alarm_regions_") + variant.name + "_scale1.png";
        ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 1)) << name;
        // Two pictures with no change between them: the second must show the line just as the
        // first does.
        for (int i = 0; i < 2; ++i) onLine(window->snapshotBitmap(1), CGPointZero, name);
        // The centre carried 20 points right and 10 down, a picture after each step.
        input->touchDown(view->centerPoint());
        loop->advance(0.02);
        for (int step = 1; step <= 4; ++step) {
            // Positions count from the touch-down at (180, 190), so the fourth step is at (200,
            // 200). The ends finish at (80, 130) and (320, 270), inside the view, so nothing is
            // clamped and the lift leaves the centre where it is.
            input->touchMove(CGPointMake(180 + 5 * step, 190 + 2.5 * step));
            loop->advance(0.02);
            ASSERT_TRUE(window->snapshotBitmap(1)) << name << " step " << step;
        }
        input->touchUp();
        loop->advance(0.02);
        EXPECT_LINE_POINT(view->centerPoint(), 200, 200);
        onLine(window->snapshotBitmap(1), CGPointMake(20, 10), name + " after the drag");
        // Taking pictures between the redraws must not leave extra or missing segments in the
        // current carrier.
        EXPECT_EQ(segments(view).size(), 2u) << name;
        view->removeFromSuperview();
    }
}

}  // namespace AlarmLineViewTesting

#undef EXPECT_LINE_POINT
