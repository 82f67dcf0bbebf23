// The rectangle handle views of both variants, driven by touches on the manual clock: the view tree and the
// looks, the corner and edge resizes against the minimum and the canvas edges, the move, the drag owner,
// inactive views and cancelled drags; pictures under artifacts/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "alarm/regions/AreaAlarmView.h"
#include "RegionViewTestSupport.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

// Named: the test files of this folder share one translation unit.
namespace AreaAlarmViewTesting {

using RegionViewTesting::hexOf;

// Rectangles match when each of the four numbers differs by less than 1e-9, so rounding in frame
// and centre arithmetic does not fail a test. A NaN in either rectangle makes its comparison false
// and therefore shows up as a mismatch.
bool sameRect(CGRect a, CGRect b) {
    return std::fabs(a.origin.x - b.origin.x) < 1e-9 && std::fabs(a.origin.y - b.origin.y) < 1e-9 &&
           std::fabs(a.size.width - b.size.width) < 1e-9 && std::fabs(a.size.height - b.size.height) < 1e-9;
}
// EXPECT_PRED2 prints both rectangles when they differ, which a plain EXPECT_TRUE would not. The
// macro is undefined at the end of the file, since macros ignore the namespace and the folder's
// tests share one translation unit.
#define EXPECT_SAME_RECT(actual, expected) EXPECT_PRED2(sameRect, actual, expected)

// What a test expects of each variant. On the 375-point test screen s(v) is v / 2.
struct VariantCase {
    const char* name;
    // Picks the class that make() builds and the inner view class the tree test expects.
    bool cloud;
    // The margin is how far centerView reaches beyond the rectangle on each side; handle is the
    // side of a corner square and the thickness of an edge strip. In both variants the handle is
    // twice the margin (40 and 20, 30 and 15), which puts the centre of each corner handle exactly
    // on a corner of the rectangle.
    CGFloat margin, handle, minimum;
    // A dot starts dotInset outside its corner. With 12 and 20 it spans -12 to 8, so it sits off
    // centre; with 6 and 12 it spans -6 to 6, centred on the corner. The radius is half the side,
    // which makes the dot round.
    CGFloat dotInset, dotSide, dotRadius;
    const char* dotColor;
    // The dash length serves for both the drawn part and the gap, so the pattern repeats every 2 x
    // dash points.
    CGFloat activeWidth, dash, inactiveWidth;
    const char* activeFill;
    CGFloat activeFillAlpha;
    const char* inactiveFill;
    CGFloat inactiveFillAlpha;
};
// The fills differ in kind: the first variant keeps one colour at half alpha in both states, while
// the second changes from red to blue at full alpha.
const VariantCase kVariants[] = {
    {"AreaAlarmView", true, 20, 40, 88, 12, 20, 10, "#46B2FF", 2, 4, 2, "#46B2FF", 0.5, "#46B2FF", 0.5},
    {"AreaAlarmViewC", false, 15, 30, 44, 6, 12, 6, "#FF454A", 2, 4, 1, "#FF454A", 1, "#46B2FF", 1},
};

// The expected values below follow from these two constants: kRect has its right edge at 250 and
// its bottom edge at 220, leaving 125 points to the canvas's right edge and 180 to its bottom.
const CGSize kCanvas{375, 400};
const CGRect kRect{{100, 100}, {150, 120}};

// Adds to the key-window fixture what a drag test needs: building a view, finding the point to
// touch, playing a drag on the manual clock, or calling an action directly. The touch helpers rely
// on the view lying at the window's origin, as make() places it.
class AreaAlarmViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void TearDown() override {
        // Iterates over a copy, because removing a view changes the window's own list of subviews.
        // The views go before the base class takes the window down.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        KeyWindowTest::TearDown();
    }
    // A view on the window at its origin, so its coordinates are window points.
    AreaAlarmBaseView::Ptr make(const VariantCase& variant, CGRect rect = kRect, CGSize canvas = kCanvas) {
        const CGRect frame = CGRectMake(0, 0, canvas.width, canvas.height);
        AreaAlarmBaseView::Ptr view;
        if (variant.cloud)
            view = AreaAlarmView::viewWithFrame(frame, rect);
        else
            view = AreaAlarmViewC::viewWithFrame(frame, rect);
        window->addSubview(view);
        // The handles' frames must be settled before a test reads their centres to aim a touch.
        window->layoutIfNeeded();
        return view;
    }
    // The order is the contract of the helpers: the handle with tag n is at index n - 1. Tags 1 to
    // 4 are the corners top-left, top-right, bottom-left and bottom-right; 5 to 8 are the top,
    // left, bottom and right edges.
    static std::vector<UIView::Ptr> handles(const AreaAlarmBaseView::Ptr& view) {
        return {view->cornerView1(), view->cornerView2(), view->cornerView3(), view->cornerView4(),
                view->borderView1(), view->borderView2(), view->borderView3(), view->borderView4()};
    }
    // The centre of handle 1 to 8, or of the rectangle for 9, in window points.
    static CGPoint touchPoint(const AreaAlarmBaseView::Ptr& view, int tag) {
        if (tag == 9) return view->zoomBaseView()->center();
        // Handle centres are in centerView's coordinates, so its origin is added. For kRect in the
        // first variant centerView starts at (80, 80) and handle 1 is centred at (20, 20), which
        // gives (100, 100), the corner of the rectangle.
        const CGRect area = view->centerView()->frame();
        const CGPoint c = handles(view)[size_t(tag - 1)]->center();
        return CGPointMake(area.origin.x + c.x, area.origin.y + c.y);
    }
    // Hold leaves the finger down so that a test can look at the view in the middle of a drag;
    // that test must then send touchUp itself.
    enum class End { Lift, Cancel, Hold };
    // Drags from a point through half the offset to the offset, then lifts, cancels or holds the finger.
    void drag(CGPoint from, CGPoint offset, End end = End::Lift, int finger = 0) {
        // The clock advances after each touch event so that it is handled before the next. An
        // offset of (20, 10) arrives as moves of (10, 5) and (20, 10), both measured from the
        // touch-down point, so an action runs on an intermediate position as well as on the final
        // one.
        input->touchDown(from, finger);
        loop->advance(0.02);
        for (CGFloat share : {0.5, 1.0}) {
            input->touchMove(CGPointMake(from.x + offset.x * share, from.y + offset.y * share), finger);
            loop->advance(0.02);
        }
        if (end == End::Lift) input->touchUp(finger);
        if (end == End::Cancel) input->touchCancel(finger);
        loop->advance(0.02);
    }
    // The touch point is worked out from the layout at the time of the call, so successive drags
    // follow the rectangle wherever the last one left it.
    void dragHandle(const AreaAlarmBaseView::Ptr& view, int tag, CGPoint offset, End end = End::Lift, int finger = 0) {
        drag(touchPoint(view, tag), offset, end, finger);
    }
    // Runs the action of handle 1 to 8, or of the move for 9, once, with its recogniser's translation set.
    static void step(const AreaAlarmBaseView::Ptr& view, int tag, CGPoint translation) {
        // The move's recogniser sits on centerView, the others each on their own handle. Taking
        // the first is enough, as every one of these views carries a single recogniser.
        const UIView::Ptr owner = tag == 9 ? view->centerView() : handles(view)[size_t(tag - 1)];
        auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(owner->gestureRecognizers().front());
        // A failed ASSERT here returns from step() only; the calling test goes on.
        ASSERT_TRUE(pan);
        // No touch is involved, so the recogniser never reaches its end and the view stays owned
        // by this tag unless another drag already owns it.
        pan->setTranslation(translation, owner);
        if (tag <= 4)
            view->btnPanGesture(pan);
        else if (tag <= 8)
            view->viewPanGesture(pan);
        else
            view->contentViewPanGestureAction(pan);
    }
    // The inner view's frame is the alarm rectangle; the other views are laid out from it.
    static CGRect rectOf(const AreaAlarmBaseView::Ptr& view) { return view->zoomBaseView()->frame(); }
    // The cast keeps the shape layers and drops the layers of the dots, so the size of the result
    // tells whether an old outline was left behind when a new one was made.
    static std::vector<CAShapeLayer::Ptr> outlines(const AreaAlarmBaseView::Ptr& view) {
        std::vector<CAShapeLayer::Ptr> found;
        for (const auto& layer : view->zoomBaseView()->layer()->sublayers())
            if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer)) found.push_back(shape);
        return found;
    }
    // Everything the layout keeps in step with the rectangle.
    static void expectLaidOut(const VariantCase& variant, const AreaAlarmBaseView::Ptr& view) {
        // Everything is derived from the rectangle as it is now, so the check works after any drag
        // and also while one is still held.
        const CGRect r = rectOf(view);
        const CGFloat m = variant.margin, c = variant.handle;
        EXPECT_SAME_RECT(view->backView()->frame(), r);
        EXPECT_SAME_RECT(view->centerView()->frame(),
                    CGRectMake(r.origin.x - m, r.origin.y - m, r.size.width + 2 * m, r.size.height + 2 * m));
        // These are the size of centerView, in whose coordinates the handles lie. The edge strips
        // fill what the corner squares leave: for kRect in the first variant W is 190 and the top
        // strip is 190 - 80 = 110 wide. A rectangle 35 wide gives W = 75 and a strip of -5 from x
        // = 40, which in standard form starts at 35 and is 5 wide.
        const CGFloat W = r.size.width + 2 * m, H = r.size.height + 2 * m;
        const CGRect expected[] = {CGRectMake(0, 0, c, c),          CGRectMake(W - c, 0, c, c),
                                   CGRectMake(0, H - c, c, c),      CGRectMake(W - c, H - c, c, c),
                                   CGRectMake(c, 0, W - 2 * c, c),  CGRectMake(0, c, c, H - 2 * c),
                                   CGRectMake(c, H - c, W - 2 * c, c), CGRectMake(W - c, c, c, H - 2 * c)};
        const auto all = handles(view);
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE("handle " + std::to_string(i + 1));
            // The tag is also the value isOnlyG takes while that handle is being dragged.
            EXPECT_EQ(all[i]->tag(), NSInteger(i + 1));
            EXPECT_EQ(all[i]->superview(), view->centerView());
            // A frame keeps a negative size as its standard form.
            EXPECT_SAME_RECT(all[i]->frame(), CGRectStandardize(expected[i]));
        }
        const auto zoom = view->zoomBaseView();
        // From here on the coordinates are those of the inner view, whose origin is the top-left
        // corner of the rectangle.
        const CGFloat w = r.size.width, h = r.size.height, i = variant.dotInset, d = variant.dotSide;
        EXPECT_SAME_RECT(zoom->cirleView1()->frame(), CGRectMake(-i, -i, d, d));
        EXPECT_SAME_RECT(zoom->cirleView2()->frame(), CGRectMake(w - i, -i, d, d));
        EXPECT_SAME_RECT(zoom->cirleView3()->frame(), CGRectMake(-i, h - i, d, d));
        EXPECT_SAME_RECT(zoom->cirleView4()->frame(), CGRectMake(w - i, h - i, d, d));
        ASSERT_TRUE(zoom->border());
        EXPECT_SAME_RECT(zoom->border()->frame(), zoom->bounds());
        ASSERT_TRUE(zoom->border()->path());
        // Checking the path as well as the frame catches an outline layer that was resized while
        // still drawing a path of the old size.
        EXPECT_SAME_RECT(zoom->border()->path()->boundingBox(), zoom->bounds());
        // preCenter follows every step, held drags included, unlike preFrame, which keeps the
        // drag-start rectangle until the drag ends.
        EXPECT_EQ(view->preCenter(), zoom->center());
    }
};

TEST_F(AreaAlarmViewTest, ViewTreeHandlesAndDotsOfEachVariant) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant);
        EXPECT_EQ(view->frame(), CGRectMake(0, 0, kCanvas.width, kCanvas.height));
        // ASSERT, because the next lines index the list. The order matters too: centerView is last
        // and so on top, where its handles get the touches before the picture under them.
        ASSERT_EQ(view->subviews().size(), 3u);
        EXPECT_EQ(view->subviews()[0], view->backView());
        EXPECT_EQ(view->subviews()[1], UIView::Ptr(view->zoomBaseView()));
        EXPECT_EQ(view->subviews()[2], view->centerView());
        EXPECT_SAME_RECT(rectOf(view), kRect);
        EXPECT_SAME_RECT(view->preFrame(), kRect);
        EXPECT_EQ(view->isOnlyG(), 0);
        EXPECT_NEAR(view->backView()->alpha(), 0.1, 1e-6);
        EXPECT_EQ(hexOf(view->backView()->backgroundColor()), "#FF454A") << "red until changeAlarmArea";
        // centerView and the handles are transparent; they only catch touches, and what the user
        // sees is drawn by the two views beneath.
        EXPECT_EQ(view->centerView()->backgroundColor()->CGColor().alpha, 0);
        EXPECT_EQ(view->centerView()->subviews().size(), 8u);
        EXPECT_EQ(view->centerView()->gestureRecognizers().size(), 1u) << "the move";
        for (const auto& handle : handles(view)) {
            EXPECT_TRUE(handle->isUserInteractionEnabled());
            EXPECT_EQ(handle->gestureRecognizers().size(), 1u);
            EXPECT_EQ(handle->backgroundColor()->CGColor().alpha, 0);
        }
        expectLaidOut(variant, view);
        const auto zoom = view->zoomBaseView();
        // The inner view refers to its outer view through a weak pointer, so the pair does not
        // keep itself alive in a cycle.
        EXPECT_EQ(zoom->changeFrameDelegate().lock(), std::static_pointer_cast<ChangeFrameDelegate>(view));
        // Together the two casts check that the inner class matches the variant and is not the
        // other one.
        EXPECT_EQ(variant.cloud, bool(std::dynamic_pointer_cast<ZoomView>(zoom)));
        EXPECT_EQ(!variant.cloud, bool(std::dynamic_pointer_cast<ZoomViewC>(zoom)));
        ASSERT_EQ(zoom->subviews().size(), 4u);
        for (const auto& dot : {zoom->cirleView1(), zoom->cirleView2(), zoom->cirleView3(), zoom->cirleView4()}) {
            EXPECT_EQ(hexOf(dot->backgroundColor()), variant.dotColor);
            EXPECT_EQ(dot->layer()->cornerRadius(), variant.dotRadius);
            EXPECT_TRUE(dot->clipsToBounds());
            EXPECT_FALSE(dot->isHidden());
        }
        EXPECT_EQ(zoom->subviews()[0], zoom->cirleView1());
        EXPECT_EQ(zoom->subviews()[3], zoom->cirleView4());
    }
}

TEST_F(AreaAlarmViewTest, LooksAndTouchesOfActiveAndInactive) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant);
        const auto zoom = view->zoomBaseView();
        // Reads the border afresh on every call, since each look change replaces the layer. The
        // check is used both for a new view and after a return to active, so the two must look the
        // same.
        const auto expectActive = [&] {
            auto border = zoom->border();
            ASSERT_EQ(outlines(view).size(), 1u) << "one outline at a time";
            EXPECT_EQ(hexOf(border->strokeColor()), variant.dotColor);
            EXPECT_EQ(border->lineWidth(), variant.activeWidth);
            EXPECT_EQ(border->lineDashPattern(), (std::vector<CGFloat>{variant.dash, variant.dash}));
            EXPECT_FALSE(border->fillColor());
            EXPECT_EQ(border->lineCap(), kCALineCapSquare);
            const auto& layers = zoom->layer()->sublayers();
            EXPECT_EQ(layers.front(), CALayer::Ptr(border)) << "under the dots";
            for (const auto& dot : {zoom->cirleView1(), zoom->cirleView2(), zoom->cirleView3(), zoom->cirleView4()})
                EXPECT_FALSE(dot->isHidden());
        };
        expectActive();

        // A new view already has the active look, so this order covers the change to inactive,
        // back to active, and to inactive once more.
        for (bool active : {false, true, false}) {
            SCOPED_TRACE(active ? "active" : "inactive");
            // Holding the old layer keeps its address from being reused, which makes the
            // comparison below meaningful, and lets the test see that it has left the layer tree.
            const auto before = zoom->border();
            view->changeAlarmArea(active);
            EXPECT_NE(zoom->border(), before) << "a new layer at every look change";
            EXPECT_FALSE(before->superlayer());
            // Both views must follow the flag, because centerView carries the handles and the
            // move.
            EXPECT_EQ(view->centerView()->isUserInteractionEnabled(), active);
            EXPECT_EQ(zoom->isUserInteractionEnabled(), active);
            // The view's alpha stays apart from the alpha of the fill colour and the two multiply:
            // a fill of 0.5 in a view of 0.1 shows at 0.05.
            EXPECT_NEAR(view->backView()->alpha(), 0.1, 1e-6);
            const auto fill = view->backView()->backgroundColor()->CGColor();
            EXPECT_EQ(hexOf(fill), active ? variant.activeFill : variant.inactiveFill);
            EXPECT_NEAR(fill.alpha, active ? variant.activeFillAlpha : variant.inactiveFillAlpha, 1e-9);
            if (active) {
                expectActive();
                continue;
            }
            auto border = zoom->border();
            ASSERT_EQ(outlines(view).size(), 1u);
            EXPECT_EQ(hexOf(border->strokeColor()), "#0095FF");
            EXPECT_EQ(border->lineWidth(), variant.inactiveWidth);
            EXPECT_TRUE(border->lineDashPattern().empty()) << "solid";
            EXPECT_FALSE(border->fillColor());
            EXPECT_EQ(border->lineCap(), kCALineCapSquare);
            // The inactive outline goes above the dots' layers, the active one below them; that is
            // invisible here because the dots are hidden, but the layer order differs all the
            // same.
            EXPECT_EQ(zoom->layer()->sublayers().back(), CALayer::Ptr(border)) << "on top";
            for (const auto& dot : {zoom->cirleView1(), zoom->cirleView2(), zoom->cirleView3(), zoom->cirleView4()})
                EXPECT_TRUE(dot->isHidden());
        }
    }
}

// One resize or move: from the rectangle kRect on the 375 x 400 canvas, a drag of a handle (9: the middle) by an
// offset; the expected rectangle, given the variant's minimum.
struct DragCase {
    const char* name;
    int tag;
    CGPoint offset;
    // A function of the minimum, because one case serves both variants, whose minimums are 88 and
    // 44.
    std::function<CGRect(CGFloat min)> expected;
    // A start of zero size is a marker: the test replaces it with a square 10 below the variant's
    // minimum.
    CGRect start = kRect;
};
// A resize holds the opposite side still. For the top-left corner dragged by (200, 200) that is
// (250, 220), so the result is (162, 132, 88, 88) or (206, 176, 44, 44). A move keeps the size and
// stops at 375 - 150 = 225 and 400 - 120 = 280. At the right edge, x = 340 leaves only 375 - 340 =
// 35 for the width. A resize brings both sides of a small rectangle up to the minimum, even the
// one its edge does not control; a move does not.
const DragCase kDrags[] = {
    {"top-left in", 1, {20, 10}, [](CGFloat) { return CGRectMake(120, 110, 130, 110); }},
    {"top-left beyond the minimum keeps the bottom-right corner", 1, {200, 200},
     [](CGFloat min) { return CGRectMake(250 - min, 220 - min, min, min); }},
    {"top-left past the canvas keeps the bottom-right corner", 1, {-150, -150},
     [](CGFloat) { return CGRectMake(0, 0, 250, 220); }},
    {"top-right past the right edge", 2, {300, -20}, [](CGFloat) { return CGRectMake(100, 80, 275, 140); }},
    {"top-right beyond the minimum", 2, {-200, 200},
     [](CGFloat min) { return CGRectMake(100, 220 - min, min, min); }},
    {"bottom-left past the bottom edge", 3, {-20, 400}, [](CGFloat) { return CGRectMake(80, 100, 170, 300); }},
    {"bottom-left past the left edge", 3, {-200, 20}, [](CGFloat) { return CGRectMake(0, 100, 250, 140); }},
    {"bottom-right out", 4, {10, 20}, [](CGFloat) { return CGRectMake(100, 100, 160, 140); }},
    {"bottom-right over the top-left corner keeps that corner", 4, {-300, -300},
     [](CGFloat min) { return CGRectMake(100, 100, min, min); }},
    {"bottom-right past both far edges", 4, {400, 400}, [](CGFloat) { return CGRectMake(100, 100, 275, 300); }},
    {"top edge up, sideways ignored", 5, {15, -30}, [](CGFloat) { return CGRectMake(100, 70, 150, 150); }},
    {"top edge past the canvas keeps the bottom edge", 5, {0, -150},
     [](CGFloat) { return CGRectMake(100, 0, 150, 220); }},
    {"top edge beyond the minimum keeps the bottom edge", 5, {0, 200},
     [](CGFloat min) { return CGRectMake(100, 220 - min, 150, min); }},
    {"left edge past the canvas keeps the right edge", 6, {-150, 0},
     [](CGFloat) { return CGRectMake(0, 100, 250, 120); }},
    {"left edge beyond the minimum keeps the right edge", 6, {200, 0},
     [](CGFloat min) { return CGRectMake(250 - min, 100, min, 120); }},
    {"bottom edge past the canvas", 7, {0, 400}, [](CGFloat) { return CGRectMake(100, 100, 150, 300); }},
    {"bottom edge beyond the minimum", 7, {0, -200}, [](CGFloat min) { return CGRectMake(100, 100, 150, min); }},
    {"right edge past the canvas", 8, {300, 0}, [](CGFloat) { return CGRectMake(100, 100, 275, 120); }},
    {"right edge beyond the minimum", 8, {-200, 0}, [](CGFloat min) { return CGRectMake(100, 100, min, 120); }},
    {"move", 9, {30, 40}, [](CGFloat) { return CGRectMake(130, 140, 150, 120); }},
    {"move past the left edge slides along it", 9, {-200, 30}, [](CGFloat) { return CGRectMake(0, 130, 150, 120); }},
    {"move past the top edge", 9, {20, -200}, [](CGFloat) { return CGRectMake(120, 0, 150, 120); }},
    {"move past the bottom-right corner", 9, {400, 400}, [](CGFloat) { return CGRectMake(225, 280, 150, 120); }},
    // Made narrower than the minimum against the right edge: widened, then cut back by the edge.
    {"narrow at the right edge stays narrow", 4, {12, 12}, [](CGFloat) { return CGRectMake(340, 100, 35, 132); },
     CGRectMake(340, 100, 30, 120)},
    {"narrow at the right edge, top edge", 5, {0, -12}, [](CGFloat) { return CGRectMake(340, 88, 35, 132); },
     CGRectMake(340, 100, 30, 120)},
    // Made 10 below the minimum each way, far from the edges: the first step gives the minimum.
    {"small, bottom-left keeps the right edge", 3, {12, -12},
     [](CGFloat min) { return CGRectMake(140, 150, min, min); }, CGRectMake(150, 150, 0, 0)},
    {"small, right edge keeps the left and top edges", 8, {-12, 0},
     [](CGFloat min) { return CGRectMake(150, 150, min, min); }, CGRectMake(150, 150, 0, 0)},
    {"small, top edge keeps the bottom edge", 5, {0, 12},
     [](CGFloat min) { return CGRectMake(150, 140, min, min); }, CGRectMake(150, 150, 0, 0)},
    {"small, move keeps the size", 9, {20, 20}, [](CGFloat min) { return CGRectMake(170, 170, min - 10, min - 10); },
     CGRectMake(150, 150, 0, 0)},
};

TEST_F(AreaAlarmViewTest, DragsAgainstTheMinimumAndTheCanvasEdges) {
    for (const auto& variant : kVariants) {
        for (const auto& c : kDrags) {
            SCOPED_TRACE(std::string(variant.name) + ": " + c.name);
            // A copy, because the table is constant and the marker size depends on the variant.
            CGRect start = c.start;
            // The small cases: 10 below the variant's minimum, still wider than two handles.
            if (start.size.width == 0) start.size = CGSizeMake(variant.minimum - 10, variant.minimum - 10);
            auto view = make(variant, start);
            view->changeAlarmArea(true);
            // Kept to show that the drag replaced the outline layer.
            const auto firstOutline = view->zoomBaseView()->border();
            dragHandle(view, c.tag, c.offset);
            const CGRect expected = c.expected(variant.minimum);
            EXPECT_SAME_RECT(rectOf(view), expected);
            EXPECT_EQ(view->isOnlyG(), 0);
            // The next drag measures from preFrame, so it has to match what is on screen once this
            // one is over.
            EXPECT_SAME_RECT(view->preFrame(), expected) << "committed on the end";
            EXPECT_NE(view->zoomBaseView()->border(), firstOutline);
            EXPECT_EQ(outlines(view).size(), 1u);
            expectLaidOut(variant, view);
            // A stop left over from this drag would pin the next one to positions that belong to
            // an older rectangle.
            for (CGFloat stop : {view->cornerX(), view->cornerY(), view->cornerTop(), view->cornerLeft(),
                                 view->borderX(), view->borderY(), view->borderTop(), view->borderLeft()})
                EXPECT_EQ(stop, 0) << "released";
            view->removeFromSuperview();
        }
    }
}

TEST_F(AreaAlarmViewTest, StopPositionsHoldDuringTheDragAndEveryStepRelaysOut) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        const CGFloat min = variant.minimum;
        auto view = make(variant);
        view->changeAlarmArea(true);
        // A corner beyond the minimum and past nothing: only cornerX and cornerY are fixed.
        dragHandle(view, 1, {200, 200}, End::Hold);
        EXPECT_EQ(view->isOnlyG(), 1);
        // The stop is where the moving corner must halt for the opposite corner (250, 220) to stay
        // put: (162, 132) with a minimum of 88, (206, 176) with 44.
        EXPECT_EQ(view->cornerX(), 250 - min);
        EXPECT_EQ(view->cornerY(), 220 - min);
        EXPECT_EQ(view->cornerTop(), 0);
        EXPECT_EQ(view->cornerLeft(), 0);
        EXPECT_SAME_RECT(view->preFrame(), kRect) << "not before the end";
        EXPECT_SAME_RECT(rectOf(view), CGRectMake(250 - min, 220 - min, min, min));
        expectLaidOut(variant, view);
        // Back over the top-left of the canvas in the same drag: the stops of the first step stay.
        const auto outline = view->zoomBaseView()->border();
        // The drag began at (100, 100), the centre of handle 1, so this point means a translation
        // of (-150, -150) from the start of the drag, not from the last position.
        input->touchMove(CGPointMake(100 - 150, 100 - 150));
        loop->advance(0.02);
        EXPECT_NE(view->zoomBaseView()->border(), outline) << "a new outline every step";
        EXPECT_EQ(outlines(view).size(), 1u);
        // These two hold the bottom and right edges of the drag-start rectangle. With the origin
        // held at 0 they become the height and the width, hence the 250 x 220 result.
        EXPECT_EQ(view->cornerTop(), 220);
        EXPECT_EQ(view->cornerLeft(), 250);
        EXPECT_SAME_RECT(rectOf(view), CGRectMake(0, 0, 250, 220));
        expectLaidOut(variant, view);
        input->touchUp();
        loop->advance(0.02);
        EXPECT_EQ(view->cornerX(), 0);
        EXPECT_EQ(view->isOnlyG(), 0);

        // An edge fixes its own four.
        dragHandle(view, 6, {300, 0}, End::Hold);
        EXPECT_EQ(view->isOnlyG(), 6);
        // The earlier drag left the rectangle at (0, 0, 250, 220), so its right edge is again at
        // 250 and the left edge may go no further than 250 - min.
        EXPECT_EQ(view->borderX(), 250 - min);
        EXPECT_EQ(view->cornerX(), 0);
        input->touchUp();
        loop->advance(0.02);
        EXPECT_EQ(view->borderX(), 0);
        view->removeFromSuperview();
    }
}

// Narrower than the minimum with the right edge less than the minimum from the canvas's left edge: the left
// handle's stop lies below 0, and the left-edge step keeps the drag-start right edge.
TEST_F(AreaAlarmViewTest, NarrowRectangleNearTheLeftEdgeKeepsItsRightEdge) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        // Wider than two handles, so that each handle can be touched.
        const CGFloat width = (variant.minimum + 2 * variant.margin) / 2;
        // The width lies midway between two margins and the minimum: 64 in the first variant and
        // 37 in the second. The right edges are then at 69 and 42, so the stops come out at 69 -
        // 88 = -19 and 42 - 44 = -2.
        const CGRect start = CGRectMake(5, 100, width, 150);
        ASSERT_LT(5 + width, variant.minimum);
        // The three handles that move the left edge: top-left, bottom-left and left.
        for (int tag : {1, 3, 6}) {
            SCOPED_TRACE(tag);
            auto view = make(variant, start);
            view->changeAlarmArea(true);
            // The drag points inwards, yet the rectangle grows to the left: the minimum asks for
            // more width, and the canvas edge ends that at x = 0.
            dragHandle(view, tag, {12, 0});
            const CGRect r = rectOf(view);
            EXPECT_EQ(r.origin.x, 0);
            EXPECT_EQ(r.size.width, 5 + width) << "the drag-start right edge";
            view->removeFromSuperview();
        }
    }
}

// A rectangle made wider than the canvas and partly left of it: a corner takes the left canvas edge before the
// right one (the width is cut to the canvas), an edge the right one before the left one (the width stays).
TEST_F(AreaAlarmViewTest, CornersAndEdgesTakeTheCanvasEdgesInTheirOrder) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        // The right edge is at 330, 30 beyond a canvas of 300, and the left edge is 30 before it,
        // so both canvas edges apply in one step and their order decides the result.
        const CGRect start = CGRectMake(-30, 100, 360, 100);
        auto corner = make(variant, start, CGSizeMake(300, 400));
        // Called directly so that the action runs exactly once and the result shows a single pass
        // over the canvas edges.
        step(corner, 4, {0, 12});
        EXPECT_SAME_RECT(rectOf(corner), CGRectMake(0, 100, 300, 112));
        corner->removeFromSuperview();
        auto edge = make(variant, start, CGSizeMake(300, 400));
        step(edge, 7, {0, 12});
        EXPECT_SAME_RECT(rectOf(edge), CGRectMake(0, 100, 360, 112));
        EXPECT_EQ(edge->isOnlyG(), 7) << "not ended";
        edge->removeFromSuperview();
    }
}

TEST_F(AreaAlarmViewTest, OneDragOwnsTheViewUntilItEnds) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant);
        view->changeAlarmArea(true);
        dragHandle(view, 4, {20, 20}, End::Hold, 0);
        // kRect enlarged by the held drag's (20, 20). Each attempt in the loop must leave exactly
        // this rectangle.
        const CGRect owned = CGRectMake(100, 100, 170, 140);
        EXPECT_EQ(view->isOnlyG(), 4);
        EXPECT_SAME_RECT(rectOf(view), owned);
        // A second finger on every other handle and in the middle changes nothing, and neither does a step that
        // reaches another handle's action (the window lets only one pan run at a time, so it is sent directly).
        for (int tag = 1; tag <= 9; ++tag) {
            if (tag == 4) continue;
            SCOPED_TRACE(tag);
            // Finger 1 goes down and lifts while finger 0 still holds handle 4, so this also
            // checks that the end of a foreign touch does not release the owner.
            dragHandle(view, tag, {-30, 25}, End::Lift, 1);
            EXPECT_EQ(view->isOnlyG(), 4);
            EXPECT_SAME_RECT(rectOf(view), owned);
            step(view, tag, {-30, 25});
            EXPECT_EQ(view->isOnlyG(), 4);
            EXPECT_SAME_RECT(rectOf(view), owned);
        }
        input->touchUp(0);
        loop->advance(0.02);
        EXPECT_EQ(view->isOnlyG(), 0);
        // Afterwards every handle works again.
        dragHandle(view, 1, {10, 10});
        // Exactly 10 points each way, although step() left a translation of (-30, 25) on this
        // recogniser: a new drag starts counting from zero.
        EXPECT_SAME_RECT(rectOf(view), CGRectMake(110, 110, 160, 130));
        dragHandle(view, 9, {5, -15});
        EXPECT_SAME_RECT(rectOf(view), CGRectMake(115, 95, 160, 130));

        // A move owns the view the same way.
        dragHandle(view, 9, {20, 0}, End::Hold, 0);
        const CGRect moved = CGRectMake(135, 95, 160, 130);
        EXPECT_EQ(view->isOnlyG(), 9);
        // Tag 9 is left out because it is the owner here, and its own step would rightly move the
        // rectangle.
        for (int tag = 1; tag <= 8; ++tag) {
            SCOPED_TRACE(tag);
            step(view, tag, {40, 40});
            EXPECT_EQ(view->isOnlyG(), 9);
            EXPECT_SAME_RECT(rectOf(view), moved);
        }
        input->touchUp(0);
        loop->advance(0.02);
        EXPECT_EQ(view->isOnlyG(), 0);
        view->removeFromSuperview();
    }
}

TEST_F(AreaAlarmViewTest, InactiveViewTakesNoDrag) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant);
        view->changeAlarmArea(false);
        for (int tag = 1; tag <= 9; ++tag) {
            SCOPED_TRACE(tag);
            dragHandle(view, tag, {30, 30});
            EXPECT_SAME_RECT(rectOf(view), kRect);
            EXPECT_EQ(view->isOnlyG(), 0);
        }
        // The same view is made active again, to show that the ignored touches left nothing behind
        // that blocks a later drag.
        view->changeAlarmArea(true);
        dragHandle(view, 9, {30, 30});
        EXPECT_SAME_RECT(rectOf(view), CGRectMake(130, 130, 150, 120));
        view->removeFromSuperview();
    }
}

// A drag the system cancels is wound up like an ended one: the view is free again, the drag-start frame and the
// stops move on, and every handle works.
TEST_F(AreaAlarmViewTest, CancelledDragFreesTheView) {
    for (const auto& variant : kVariants) {
        // One tag for each of the three pan actions: a corner, an edge and the move.
        for (int tag : {1, 7, 9}) {
            SCOPED_TRACE(std::string(variant.name) + " handle " + std::to_string(tag));
            auto view = make(variant);
            view->changeAlarmArea(true);
            dragHandle(view, tag, {200, 200}, End::Cancel);
            EXPECT_EQ(view->isOnlyG(), 0);
            // Read from the view because it depends on the tag: the minimum square at (250 - min,
            // 220 - min) for 1, a height of 300 for 7, and the origin (225, 280) for 9.
            const CGRect left = rectOf(view);
            EXPECT_SAME_RECT(view->preFrame(), left);
            EXPECT_EQ(view->preCenter(), view->zoomBaseView()->center());
            EXPECT_EQ(view->cornerX(), 0);
            EXPECT_EQ(view->borderY(), 0);
            // Another handle now drags from where the cancelled drag left the rectangle.
            const int other = tag == 9 ? 5 : 9;
            dragHandle(view, other, {-10, -10});
            const CGRect after = rectOf(view);
            if (other == 9)
                EXPECT_SAME_RECT(after, CGRectMake(left.origin.x - 10, left.origin.y - 10, left.size.width, left.size.height));
            else
                EXPECT_SAME_RECT(after, CGRectMake(left.origin.x, left.origin.y - 10, left.size.width, left.size.height + 10));
            view->removeFromSuperview();
        }
    }
}

TEST_F(AreaAlarmViewTest, InnerViewReportsItsLayoutToTheOuterView) {
    for (const auto& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        auto view = make(variant);
        const auto zoom = view->zoomBaseView();
        // Bypasses the drag actions: the frame is set on the inner view, and the call after it has
        // to pass the change on to the outer view.
        zoom->setFrame(CGRectMake(40, 50, 60, 70));
        zoom->changeCornerBorderFrame();
        EXPECT_SAME_RECT(view->backView()->frame(), CGRectMake(40, 50, 60, 70));
        EXPECT_SAME_RECT(zoom->cirleView4()->frame(),
                    CGRectMake(60 - variant.dotInset, 70 - variant.dotInset, variant.dotSide, variant.dotSide));
        // A null view must be ignored, leaving the last layout in place.
        view->changeFrameView(nullptr);
        EXPECT_SAME_RECT(view->backView()->frame(), CGRectMake(40, 50, 60, 70));
        view->removeFromSuperview();
    }
}

TEST_F(AreaAlarmViewTest, PicturesOfBothVariants) {
    const auto scene = UIImage::imageNamed("drawn_back_image");
    for (const auto& variant : kVariants) {
        for (const char* state : {"active", "inactive", "middrag"}) {
            const std::string name = std::string("alarm_regions_") + variant.name + "_" + state + ".png";
            auto back = UIImageView::imageViewWithImage(scene);
            back->setFrame(CGRectMake(0, 0, kCanvas.width, kCanvas.height));
            window->addSubview(back);
            window->setBackgroundColor(UIColor::darkGrayColor());
            // Added before the view under test, so it lies beneath it; both cover the whole
            // canvas, and the finger of the mid-drag picture reaches the upper one.
            auto other = make(variant, CGRectMake(30, 260, 120, 100));
            other->changeAlarmArea(false);
            auto view = make(variant);
            view->changeAlarmArea(std::string(state) != "inactive");
            // Held, so that the picture is taken with the drag still running.
            if (std::string(state) == "middrag") dragHandle(view, 4, {60, 40}, End::Hold);
            ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name))) << name;
            // The outline shows on the top edge (on a dash when active), the fill inside.
            const CGRect r = rectOf(view);
            // The dashes repeat every 8 points from the corner, and 17.5 is 2 x 8 + 1.5, inside
            // the third dash. It is also clear of the corner dot, which ends at 8 or 6.
            const NimbravaTest::Pixel onEdge = windowPixel(r.origin.x + 17.5, r.origin.y);
            const auto outline = *view->zoomBaseView()->border()->strokeColor();
            EXPECT_NEAR(onEdge.r, outline.red * 255, 40) << name;
            EXPECT_NEAR(onEdge.b, outline.blue * 255, 40) << name;
            if (std::string(state) == "middrag") {
                // Ends the drag before its view is taken off the window, so the next picture
                // starts without a finger down.
                input->touchUp();
                loop->advance(0.02);
            }
            // Clears the window for the next picture, again over a copy because the removal
            // changes the list.
            for (const auto& shown : std::vector<UIView::Ptr>(window->subviews())) shown->removeFromSuperview();
        }
    }
}

#undef EXPECT_SAME_RECT

}  // namespace AreaAlarmViewTesting
