/*
 * Checks the view that draws an animated tick or cross. Setting its type builds a shape layer with
 * a path and a stroke animation, and the tests read that layer back: its points, its look, and how
 * far it is drawn as time is moved on by hand. Nothing here compares pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PLXProgressHUD/LVHUDSuccessView.h"
#include "QuartzCore/CABasicAnimation.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/TestSupport.h"

namespace {

// The end points of a path's moves and lines.
std::vector<CGPoint> pointsOf(const CGPath& path) {
    // Moves and lines carry one point each, so the first is the end point. For a curve it would be
    // a control point.
    std::vector<CGPoint> points;
    for (const auto& element : path.elements()) points.push_back(element.points[0]);
    return points;
}

// Picks shape layers out of all sublayers, so a mark left over from an earlier type shows up in
// the count.
std::vector<CAShapeLayer::Ptr> marksOf(const LVHUDSuccessView::Ptr& view) {
    std::vector<CAShapeLayer::Ptr> marks;
    for (const auto& layer : view->layer()->sublayers())
        if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer)) marks.push_back(shape);
    return marks;
}

LVHUDSuccessView::Ptr makeView(CGRect frame) {
    auto view = NSAlloc<LVHUDSuccessView>();
    view->initWithFrame(frame);
    return view;
}

// The tick is one line through three points; the cross is two separate strokes, hence four points.
// Any other type is stored as given but draws nothing.
TEST(LVHUDSuccessViewTest, DrawsATickACrossOrNothing) {
    struct Case {
        NSInteger type;
        std::vector<CGPoint> points;
    } cases[] = {
        {1, {{5, 20}, {17, 30}, {35, 10}}},
        {2, {{10, 10}, {30, 30}, {10, 30}, {30, 10}}},
        {0, {}},
        {3, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto view = makeView(CGRectMake(0, 0, 40, 40));
        view->setLv_animationType(c.type);
        EXPECT_EQ(view->lv_animationType(), c.type);
        auto shape = view->shapeLayer();
        ASSERT_TRUE(shape);
        // A path is present even for types that draw nothing; it is then empty, not null.
        ASSERT_TRUE(shape->path());
        EXPECT_EQ(pointsOf(*shape->path()), c.points);
        EXPECT_EQ(*shape->strokeColor(), CGColor::rgb(1, 1, 1, 1));
        // A visible fill would close the open tick into a triangle.
        EXPECT_EQ(shape->fillColor()->alpha, 0);
        EXPECT_EQ(shape->lineWidth(), 5);
        EXPECT_EQ(shape->lineCap(), kCALineCapRound);
        EXPECT_EQ(shape->strokeEnd(), 0);  // drawn in by the animation only
        EXPECT_EQ(view->layer()->sublayers().back(), shape);
    }
}

TEST(LVHUDSuccessViewTest, TheMarkStrokesInOverAlmostHalfASecondAndStays) {
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    auto view = makeView(CGRectMake(0, 0, 40, 40));
    window->addSubview(view);
    view->setRt_animationType(1);  // the older setter draws too
    auto stroke = std::dynamic_pointer_cast<CABasicAnimation>(view->shapeLayer()->animationForKey("strokeEnd"));
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->keyPath(), "strokeEnd");
    EXPECT_DOUBLE_EQ(stroke->duration(), 0.45);
    // The layer's own strokeEnd stays 0, so the mark would vanish after 0.45 seconds if the
    // animation were removed or did not hold its last value. This flag and the forwards fill mode
    // are needed together.
    EXPECT_FALSE(stroke->isRemovedOnCompletion());
    EXPECT_EQ(stroke->fillMode(), kCAFillModeForwards);
    // Asks for the presentation layer on every call, since it shows the values of one moment only.
    auto presented = [&] { return view->shapeLayer()->presentationLayer()->valueForKeyPath("strokeEnd").floatValue(); };
    // 0.2 of 0.45 seconds is about 44 percent; the wide bounds leave room for an easing curve.
    UIEventInjector::advance(0.2);
    EXPECT_GT(presented(), 0.1);
    EXPECT_LT(presented(), 0.9);
    UIEventInjector::advance(0.3);
    EXPECT_DOUBLE_EQ(presented(), 1);
    UIEventInjector::advance(5);
    EXPECT_DOUBLE_EQ(presented(), 1);  // stays drawn
    view->removeFromSuperview();
}

TEST(LVHUDSuccessViewTest, ANewTypeReplacesTheEarlierMark) {
    auto view = makeView(CGRectMake(0, 0, 40, 40));
    view->setLv_animationType(1);
    view->setLv_animationType(2);
    // One layer with four points means that the tick went away and only the cross is left.
    auto marks = marksOf(view);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], view->shapeLayer());
    EXPECT_EQ(pointsOf(*marks[0]->path()).size(), 4u);
    view->setLv_animationType(0);  // nothing drawn: no tick or cross left behind
    marks = marksOf(view);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(marks[0]->path()->isEmpty());
}

TEST(LVHUDSuccessViewTest, TheTickStaysInsideAViewAwayFromTheOrigin) {
    auto view = makeView(CGRectMake(100, 200, 40, 40));
    view->setLv_animationType(1);
    // The points are in the view's own coordinates: the tick starts at (5, 20), not at (105, 220).
    EXPECT_EQ(pointsOf(*view->shapeLayer()->path()), (std::vector<CGPoint>{{5, 20}, {17, 30}, {35, 10}}));
}

}  // namespace
