/*
 * Checks the round progress view in steps, from the defaults of its base class to the pixels of
 * the arc. The ring makes its frame square, initializeProgress sets up the outline and the label
 * from the colours and width given before it, and setProgress then clamps the value, writes the
 * percentage and draws the arc. The layout and text tests need no window; the drawing test makes
 * its own and samples four points on the ring.
 */
#include <gtest/gtest.h>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"
#include "common/hud/SYRingProgressView.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

class SYRingProgressViewTest : public NimbravaTest::RunLoopTest {};

TEST_F(SYRingProgressViewTest, TheBaseViewsDefaults) {
    auto view = NSAlloc<SYProgressView>();
    view->initWithFrame(CGRectMake(0, 0, 100, 80));
    EXPECT_EQ(view->progressColor()->CGColor(), UIColor::blueColor()->CGColor());
    EXPECT_EQ(view->defaultColor()->CGColor(), UIColor::lightGrayColor()->CGColor());
    EXPECT_EQ(view->lineColor()->CGColor(), UIColor::blackColor()->CGColor());
    EXPECT_DOUBLE_EQ(view->lineWidth(), 1);
    EXPECT_TRUE(view->layer()->masksToBounds());
    auto label = view->label();
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(label->superview(), view);
    EXPECT_EQ(label->frame(), CGRectMake(0, 0, 100, 80));
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 18);  // the 375-point screen
    // Asking again returns the same label, so changes made to it through this call last.
    EXPECT_EQ(view->label(), label);
}

TEST_F(SYRingProgressViewTest, TheViewIsMadeSquareAtItsOrigin) {
    auto ring = NSAlloc<SYRingProgressView>();
    ring->initWithFrame(CGRectMake(10, 20, 200, 120));
    // The shorter side, 120, is used for both, and the origin stays, so a wide frame loses space
    // on its right instead of being centred.
    EXPECT_EQ(ring->frame(), CGRectMake(10, 20, 120, 120));
    EXPECT_EQ(ring->lineView()->frame(), CGRectMake(0, 0, 120, 120));
    EXPECT_EQ(ring->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());
}

TEST_F(SYRingProgressViewTest, ProgressIsClampedAndShownAsAWholePercentage) {
    auto ring = NSAlloc<SYRingProgressView>();
    ring->initWithFrame(CGRectMake(0, 0, 100, 100));
    ring->initializeProgress();
    EXPECT_EQ(ring->label()->text(), "0%");
    // The stored value is limited to 0...1 but not rounded; only the text is. So 0.995 stays 0.995
    // and reads "100%", and 0.004 reads "0%". NaN needs its own case because it compares false
    // with both limits; it is stored as 0.
    struct Case {
        double set, stored;
        const char* text;
    } cases[] = {{-0.2, 0, "0%"}, {1.7, 1, "100%"}, {0.004, 0.004, "0%"}, {0.43, 0.43, "43%"},
                 {1, 1, "100%"},  {0, 0, "0%"},     {0.995, 0.995, "100%"}, {NAN, 0, "0%"}};
    for (const auto& c : cases) {
        ring->setProgress(c.set);
        EXPECT_DOUBLE_EQ(ring->progress(), c.stored) << c.set;
        EXPECT_EQ(ring->label()->text(), c.text) << c.set;
    }
}

TEST_F(SYRingProgressViewTest, InitializeProgressDrawsTheOutlineBehindTheLabel) {
    auto ring = NSAlloc<SYRingProgressView>();
    ring->initWithFrame(CGRectMake(0, 0, 100, 100));
    ring->setLineColor(UIColor::redColor());
    ring->setLineWidth(4);
    ring->initializeProgress();
    auto circle = ring->lineView();
    // Subviews are drawn in order, so the outline must come first for the label to lie on top.
    EXPECT_EQ(ring->subviews().front(), circle);
    EXPECT_EQ(ring->subviews().back(), ring->label());
    // Half of the 100-point side, which turns the square's border into a circle.
    EXPECT_DOUBLE_EQ(circle->layer()->cornerRadius(), 50);
    EXPECT_DOUBLE_EQ(circle->layer()->borderWidth(), 4);
    EXPECT_EQ(circle->layer()->borderColor(), UIColor::redColor()->CGColor());
}

// The add-progress page's ring: clear outline, width 10, arc "#0095FF".
TEST_F(SYRingProgressViewTest, TheArcRunsClockwiseFromTheTop) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto ring = NSAlloc<SYRingProgressView>();
    ring->initWithFrame(CGRectMake(100, 100, 100, 100));
    // A clear outline leaves the white window showing where there is no arc, so an unfilled part
    // can be told from a filled one.
    ring->setLineColor(UIColor::clearColor());
    ring->setLineWidth(10);
    ring->setProgressColor(LVColor::lv_colorWithHexString("#0095FF"));
    ring->initializeProgress();
    // The label starts hidden, so it has to be shown to appear in the saved picture.
    ring->label()->setHidden(false);
    window->addSubview(ring);

    auto snapshot = [&] { return window->snapshotBitmap(1); };
    // Points on the ring's middle circle (radius 45): top, right, bottom, left.
    auto at = [](const std::shared_ptr<CGContext>& bitmap, int dx, int dy) { return pixelAt(bitmap, 150 + dx, 150 + dy); };
    const Pixel arc{255, 0, 0x95, 0xFF}, ground = kWhite;

    // Clockwise from the top, the arc passes right at 0.25, bottom at 0.5 and left at 0.75. Hence
    // 0.3 colours only the right point, 0.6 the right and bottom, and 1 all three.
    struct Case {
        double progress;
        bool right, bottom, left;
    } cases[] = {{0, false, false, false}, {0.3, true, false, false}, {0.6, true, true, false}, {1, true, true, true}};
    for (const auto& c : cases) {
        ring->setProgress(c.progress);
        auto bitmap = snapshot();
        EXPECT_TRUE(at(bitmap, 45, 0).near(c.right ? arc : ground, 6)) << c.progress << " right " << at(bitmap, 45, 0);
        EXPECT_TRUE(at(bitmap, 0, 45).near(c.bottom ? arc : ground, 6)) << c.progress << " bottom " << at(bitmap, 0, 45);
        EXPECT_TRUE(at(bitmap, -45, 0).near(c.left ? arc : ground, 6)) << c.progress << " left " << at(bitmap, -45, 0);
        // Taken 3 pixels to the right of the top, just inside the start of the arc, because the
        // exact top is the edge where it begins.
        EXPECT_TRUE(at(bitmap, 3, -45).near(c.progress > 0 ? arc : ground, 6)) << c.progress << " top";
    }
    EXPECT_EQ(ring->label()->text(), "100%");
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SYRingProgressView.png")));
    // The window belongs to this test and not to the fixture, so the test puts it away itself.
    window->setHidden(true);
}

}  // namespace
