// The polygon shape view of the second-generation polygon editors, driven by taps and drags on the manual
// clock: the outline by vertex count, the two styles, the handles, taps up to the limit, clamped drags, the
// clean-up, and its model; pictures under artifacts/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "QuartzCore/CAShapeLayer.h"
#include "alarm/regions/MoreShapeView.h"
#include "alarm/regions/QZCSecondShapeModel.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace MoreShapeViewTesting {

// Gives "nil" for an absent colour, so a layer without one shows up as a readable mismatch.
// Components are rounded, not cut, so a value stored slightly under n/255 still prints as n. Alpha
// is left out, which is why the tests compare it separately.
std::string hexColour(const std::optional<CGColor>& c) {
    if (!c) return "nil";
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", int(std::lround(c->red * 255)), int(std::lround(c->green * 255)),
                  int(std::lround(c->blue * 255)));
    return text;
}

// The test screen is 375 points wide: S × v / 750 is v / 2.
constexpr CGFloat kUnit = 0.5;
// Not zero on purpose of the checks: a tap stored in window points instead of view points would be
// off by (20, 40) and fail the comparisons.
const CGPoint kOrigin{20, 40};  // the view in the window

class MoreShapeViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void TearDown() override {
        // The list is copied because removeFromSuperview changes the window's own list while the
        // loop runs.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        KeyWindowTest::TearDown();
    }
    // The 300 by 200 size sets the limits that the clamping cases expect. With no points the
    // setter is not called at all, so a test that wants an empty polygon has to call setPointArray
    // itself.
    MoreShapeView::Ptr make(std::vector<CGPoint> points = {}) {
        auto view = MoreShapeView::viewWithFrame(CGRectMake(kOrigin.x, kOrigin.y, 300, 200));
        window->addSubview(view);
        if (!points.empty()) view->setPointArray(std::make_shared<std::vector<CGPoint>>(std::move(points)));
        return view;
    }
    CGPoint inWindow(CGPoint p) const { return CGPointMake(p.x + kOrigin.x, p.y + kOrigin.y); }
    // Takes a point of the view, sends the tap in window points, then moves the manual clock so
    // that the touch has been handled before the caller looks at the result.
    void tap(CGPoint inView) {
        input->tap(inWindow(inView));
        loop->advance(0.05);
    }
    // Drags the handle of a vertex through the finger offsets (from where it came down), then lifts.
    void drag(CGPoint vertex, const std::vector<CGPoint>& offsets) {
        // The offsets are measured from this fixed point and do not add up: {15, 0} then {40, -20}
        // leaves the finger 40 right and 20 up, not 55 right.
        const CGPoint from = inWindow(vertex);
        input->touchDown(from);
        loop->advance(0.02);
        for (const CGPoint& offset : offsets) {
            input->touchMove(CGPointMake(from.x + offset.x, from.y + offset.y));
            loop->advance(0.02);
        }
        input->touchUp();
        loop->advance(0.02);
    }
    // Picks the handles out of the direct subviews by tag alone, in subview order. A subview of
    // another kind with a tag of kHandleTag or above would be counted too.
    static std::vector<UIView::Ptr> handles(const MoreShapeView::Ptr& view) {
        std::vector<UIView::Ptr> found;
        for (const auto& child : view->subviews())
            if (child->tag() >= MoreShapeView::kHandleTag) found.push_back(child);
        return found;
    }
};

TEST_F(MoreShapeViewTest, OutlineByVertexCount) {
    struct Case {
        const char* name;
        std::vector<CGPoint> points;
        bool layer;
        size_t elements;
        bool closed;
    };
    // The element count is one move, then a line for each further vertex, plus a close from three
    // vertices up: 1 + 2 + 1 = 4 for the triangle, 1 + 4 + 1 = 6 for five. No vertices still gives
    // a layer with an empty path, while a single vertex gives no layer.
    const Case cases[] = {
        {"none", {}, true, 0, false},
        {"one", {{50, 60}}, false, 0, false},
        {"two", {{50, 60}, {150, 60}}, true, 2, false},
        {"three", {{50, 60}, {150, 60}, {100, 150}}, true, 4, true},
        {"five", {{10, 10}, {290, 10}, {290, 190}, {150, 100}, {10, 190}}, true, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = make();
        // Set here and not through make, which skips an empty list; the "none" case has to go
        // through the setter as well.
        view->setPointArray(std::make_shared<std::vector<CGPoint>>(c.points));
        EXPECT_EQ(handles(view).size(), c.points.size()) << "one handle a vertex";
        for (size_t i = 0; i < c.points.size(); ++i) {
            auto handle = view->viewWithTag(530 + NSInteger(i));
            ASSERT_TRUE(handle);
            EXPECT_EQ(handle->center(), c.points[i]);
            EXPECT_FALSE(handle->isHidden()) << "the selected style";
        }
        ASSERT_EQ(bool(view->shapelayer()), c.layer);
        if (!c.layer) continue;
        // The last sublayer is drawn on top, so the outline covers the handles' dots.
        EXPECT_EQ(view->layer()->sublayers().back(), view->shapelayer()) << "above the handles";
        const auto& path = view->shapelayer()->path();
        ASSERT_TRUE(path);
        // The size is asserted first because the loop below indexes the elements by vertex number.
        ASSERT_EQ(path->elements().size(), c.elements);
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(path->elements()[i].type, i == 0 ? kCGPathElementMoveToPoint : kCGPathElementAddLineToPoint);
            EXPECT_EQ(path->elements()[i].points[0], c.points[i]);
        }
        if (c.closed) {
            EXPECT_EQ(path->elements().back().type, kCGPathElementCloseSubpath);
        }
        view->removeFromSuperview();
    }
}

TEST_F(MoreShapeViewTest, HandleGeometry) {
    auto view = make({{50, 60}, {150, 60}, {100, 150}});
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto handle = view->viewWithTag(530 + NSInteger(i));
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->superview(), view);
        EXPECT_EQ(handle->bounds().size, CGSizeMake(60, 60)) << "fixed, not scaled";
        // The 60-point square is clear, so only the small dot in its middle is seen while the
        // larger square carries the pan recogniser.
        EXPECT_EQ(handle->backgroundColor()->CGColor().alpha, 0);
        ASSERT_EQ(handle->gestureRecognizers().size(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<UIPanGestureRecognizer>(handle->gestureRecognizers()[0]));
        ASSERT_EQ(handle->subviews().size(), 1u);
        const auto& dot = handle->subviews()[0];
        // 30 × 0.5 gives a dot 15 points across, and the radius of 7.5 is half of that, so it is a
        // full circle. Its centre, (30, 30), is in the handle's own coordinates.
        EXPECT_EQ(dot->bounds().size, CGSizeMake(30 * kUnit, 30 * kUnit));
        EXPECT_EQ(dot->layer()->cornerRadius(), 15 * kUnit);
        EXPECT_EQ(dot->center(), CGPointMake(30, 30));
        EXPECT_EQ(hexColour(dot->backgroundColor()->CGColor()), "#FF454A");
        EXPECT_EQ(dot->backgroundColor()->CGColor().alpha, 1);
    }
    // Redraws move the handles they have: none is made twice.
    const auto first = view->viewWithTag(530);
    // Two style changes force two redraws. The same object under tag 530 shows that the handle was
    // reused, and the count of three shows that none was added beside it.
    view->changeShapeAllColor(true);
    view->changeShapeAllColor(false);
    EXPECT_EQ(view->viewWithTag(530), first);
    EXPECT_EQ(handles(view).size(), 3u);
}

TEST_F(MoreShapeViewTest, StylesSelectedAndNot) {
    struct Case {
        bool changeColor;
        const char* colour;
        CGFloat width;
        std::vector<CGFloat> dash;
        bool handlesHidden;
    };
    // On this screen the widths come to 1 and 2 points and the dash to 4 on, 4 off. A new view
    // starts in the selected style, so the rows alternate to make each call a real switch, and the
    // third proves the way back.
    const Case cases[] = {
        {true, "#0744FF", 2 * kUnit, {}, true},
        {false, "#FF454A", 4 * kUnit, {8 * kUnit, 8 * kUnit}, false},
        {true, "#0744FF", 2 * kUnit, {}, true},
    };
    auto view = make({{50, 60}, {150, 60}, {100, 150}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        // A copy of the pointer keeps the old layer alive after the redraw, so the test can still
        // ask whether it has left the layer tree.
        const auto before = view->shapelayer();
        view->changeShapeAllColor(c.changeColor);
        const auto& shape = view->shapelayer();
        ASSERT_TRUE(shape);
        EXPECT_NE(shape, before) << "switching style redraws at once";
        EXPECT_FALSE(before->superlayer());
        EXPECT_EQ(view->isChangeColor(), c.changeColor);
        EXPECT_EQ(hexColour(shape->strokeColor()), c.colour);
        EXPECT_EQ(shape->strokeColor()->alpha, 1);
        EXPECT_EQ(hexColour(shape->fillColor()), c.colour);
        // 0.1 has no exact binary form, so the alpha is compared with a tolerance.
        EXPECT_NEAR(shape->fillColor()->alpha, 0.1, 1e-6);
        EXPECT_EQ(shape->lineWidth(), c.width);
        EXPECT_EQ(shape->lineDashPattern(), c.dash);
        for (const auto& handle : handles(view)) EXPECT_EQ(handle->isHidden(), c.handlesHidden);
    }
    // One vertex: only its handle, hidden in the not-selected style.
    auto single = make({{40, 40}});
    single->changeShapeAllColor(true);
    EXPECT_TRUE(single->viewWithTag(530)->isHidden());
    EXPECT_FALSE(single->shapelayer());
}

TEST_F(MoreShapeViewTest, TapsAppendWhileEditingUpToTheLimit) {
    struct Case {
        const char* name;
        bool edit;
        int maxPointShape;
        size_t taps, kept;
    };
    // The limit applies only while editing, and 0 selects the default of ten: twelve taps then
    // keep ten. The last row taps exactly as often as its limit, so the final permitted tap is
    // shown to count.
    const Case cases[] = {
        {"not editing", false, 0, 3, 0},
        {"0 means 10", true, 0, 12, 10},
        {"a limit of 6", true, 6, 8, 6},
        {"a limit of 3", true, 3, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = make();
        auto points = std::make_shared<std::vector<CGPoint>>();
        view->setPointArray(points);
        view->setIsEdit(c.edit);
        view->setMaxPointShape(c.maxPointShape);
        // Neighbouring taps are 25 points apart across, so the second, at (35, 33), lands on the
        // 60-point handle around (10, 20). It must still append a vertex: handles do not swallow
        // taps. The twelfth, at (285, 33), is still inside the view.
        for (size_t i = 0; i < c.taps; ++i) tap(CGPointMake(10 + 25 * CGFloat(i), 20 + 13 * CGFloat(i % 5)));
        EXPECT_EQ(view->pointArray(), points) << "the very array given";
        ASSERT_EQ(points->size(), c.kept);
        for (size_t i = 0; i < c.kept; ++i)
            EXPECT_EQ((*points)[i], CGPointMake(10 + 25 * CGFloat(i), 20 + 13 * CGFloat(i % 5))) << "in the view's points";
        EXPECT_EQ(handles(view).size(), c.kept);
        view->removeFromSuperview();
    }
}

TEST_F(MoreShapeViewTest, SettersAloneDoNotRedraw) {
    auto view = make({{50, 60}, {150, 60}, {100, 150}});
    // Layer identity stands for "was it redrawn". Holding the old layer also keeps its address
    // from being reused by a new one, which would hide a redraw.
    const auto shape = view->shapelayer();
    view->setIsEdit(true);
    view->setMaxPointShape(6);
    EXPECT_EQ(view->shapelayer(), shape);
    // Passing the same array again is enough to redraw, which is how a caller shows changes it
    // made to the shared points.
    view->setPointArray(view->pointArray());
    EXPECT_NE(view->shapelayer(), shape) << "setting the points redraws";
}

TEST_F(MoreShapeViewTest, DragsAreClampedToTheView) {
    struct Case {
        const char* name;
        CGPoint vertex;
        std::vector<CGPoint> offsets;
        CGPoint want;
    };
    // Moves are applied step by step to the clamped vertex. In the last row 280 + 15 is 295, the
    // next 25 would give 320 and stops at 300, and the finger's 10 back then gives 290, although
    // the finger itself is at 310.
    const Case cases[] = {
        {"inside", {100, 100}, {{15, 0}, {40, -20}}, {140, 80}},
        {"past the right edge", {280, 100}, {{15, 0}, {60, 0}}, {300, 100}},
        {"past the bottom", {100, 180}, {{0, 15}, {0, 50}}, {100, 200}},
        {"past the left and top", {30, 30}, {{-15, -15}, {-50, -60}}, {0, 0}},
        {"back from the right edge, offset by the overshoot", {280, 100}, {{15, 0}, {40, 0}, {30, 0}}, {290, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two other vertices stay at least 50 points from the dragged one on one axis, so
        // their handles, reaching 30 points from the centre, do not cover the touch.
        auto view = make({c.vertex, {150, 20}, {150, 150}});
        drag(c.vertex, c.offsets);
        // The array, the handle and the outline are checked in turn, because a drag has to keep
        // all three in step.
        EXPECT_EQ((*view->pointArray())[0], c.want);
        EXPECT_EQ(view->viewWithTag(530)->center(), c.want);
        EXPECT_EQ(view->shapelayer()->path()->elements()[0].points[0], c.want);
        EXPECT_EQ((*view->pointArray())[1], CGPointMake(150, 20)) << "other vertices stay";
        view->removeFromSuperview();
    }
}

TEST_F(MoreShapeViewTest, HiddenHandlesTakeNoDragsAndTapsNeedEditing) {
    auto view = make({{100, 100}, {200, 100}, {150, 150}});
    view->changeShapeAllColor(true);
    // The handles are hidden in the not-selected style, so the same drag that moves the vertex
    // further down leaves it in place here.
    drag({100, 100}, {{15, 0}, {40, 0}});
    EXPECT_EQ((*view->pointArray())[0], CGPointMake(100, 100));
    tap({50, 50});
    EXPECT_EQ(view->pointArray()->size(), 3u);
    // Selected again, not editing: the handle drags, taps do nothing.
    view->changeShapeAllColor(false);
    drag({100, 100}, {{15, 0}, {40, 0}});
    EXPECT_EQ((*view->pointArray())[0], CGPointMake(140, 100));
    tap({50, 50});
    EXPECT_EQ(view->pointArray()->size(), 3u);
}

TEST_F(MoreShapeViewTest, MovesByItemNumberCountedFromOne) {
    auto view = make({{100, 100}, {200, 100}, {150, 150}});
    // The point is a distance to move by, not a destination, and item 2 is index 1 with tag 531:
    // (200 + 10, 100 - 5) is (210, 95).
    view->reloadViewWithPoint({10, -5}, 2);
    EXPECT_EQ((*view->pointArray())[1], CGPointMake(210, 95));
    EXPECT_EQ(view->viewWithTag(531)->center(), CGPointMake(210, 95));
    // The same clamping as in a drag: (650, 650) stops at the corner (300, 200).
    view->reloadViewWithPoint({500, 500}, 3);
    EXPECT_EQ((*view->pointArray())[2], CGPointMake(300, 200));
    // Edges may cross, vertices may meet.
    view->reloadViewWithPoint({100, 100}, 1);
    EXPECT_EQ((*view->pointArray())[0], CGPointMake(200, 200));
    // An item the polygon does not have changes nothing.
    view->reloadViewWithPoint({1, 1}, 4);
    // 4 and 0 lie just outside the items 1 to 3 on either side.
    view->reloadViewWithPoint({1, 1}, 0);
    EXPECT_EQ(view->pointArray()->size(), 3u);
}

TEST_F(MoreShapeViewTest, RemoveAllPointViewClearsEverything) {
    auto model = QZCSecondShapeModel::model();
    model->pointsMuArray->assign({{100, 100}, {200, 100}, {150, 150}});
    auto view = make();
    // View and model now hold one array, so clearing it must happen in place; replacing the view's
    // pointer would leave the model's points behind.
    view->setPointArray(model->pointsMuArray);
    view->removeAllPointView();
    EXPECT_TRUE(handles(view).empty());
    EXPECT_TRUE(model->pointsMuArray->empty()) << "the shared array is emptied";
    EXPECT_FALSE(view->shapelayer());
    // Points tapped afterwards start again at handle 530.
    view->setIsEdit(true);
    // The clear-up must not turn editing off for good or leave the numbering where it was: the
    // first new vertex gets tag 530 again.
    tap({10, 10});
    EXPECT_EQ(model->pointsMuArray->size(), 1u);
    EXPECT_EQ(view->viewWithTag(530)->center(), CGPointMake(10, 10));
}

TEST_F(MoreShapeViewTest, ModelDefaultsAndSharedPoints) {
    auto model = QZCSecondShapeModel::model();
    ASSERT_TRUE(model->pointsMuArray);
    EXPECT_TRUE(model->pointsMuArray->empty());
    EXPECT_EQ(model->type, 0);
    EXPECT_EQ(model->nIvpCheckMode, 0);
    EXPECT_FALSE(model->isEdit);
    EXPECT_NE(QZCSecondShapeModel::model()->pointsMuArray, model->pointsMuArray) << "each model its own array";

    auto view = make();
    view->setPointArray(model->pointsMuArray);
    view->setIsEdit(true);
    tap({30, 40});
    tap({130, 40});
    // The two taps are 100 points apart, so this touch reaches the first handle only. The final
    // offset counts from the touch: (30 + 20, 40 + 10) is (50, 50).
    drag({30, 40}, {{15, 0}, {20, 10}});
    ASSERT_EQ(model->pointsMuArray->size(), 2u);
    EXPECT_EQ((*model->pointsMuArray)[0], CGPointMake(50, 50)) << "the editor reads the edits from its model";
}

TEST_F(MoreShapeViewTest, PicturesSelectedAndNot) {
    window->setBackgroundColor(UIColor::darkGrayColor());
    for (bool changeColor : {false, true}) {
        auto view = make({{30, 30}, {260, 20}, {280, 170}, {140, 110}, {40, 180}});
        view->changeShapeAllColor(changeColor);
        const std::string name = std::string("alarm_regions_MoreShapeView_") + (changeColor ? "unselected" : "selected") + ".png";
        ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name)));
        // (150, 60) lies between the top edge, near y = 25, and the lower edge, near y = 114, so
        // it reads fill and not outline. (350, 400) is beyond the view's frame and reads the bare
        // window.
        const auto inside = windowPixel(kOrigin.x + 150, kOrigin.y + 60), outside = windowPixel(350, 400);
        EXPECT_FALSE(inside.near(outside, 2)) << "the light fill: " << name;
        // At an alpha of 0.1 no channel can move by more than 25.5, so a difference up to 40
        // passes for the light fill but not for a strong one.
        EXPECT_TRUE(inside.near(outside, 40)) << "only lightly: " << name;
        view->removeFromSuperview();
    }
}

}  // namespace MoreShapeViewTesting
