/*
 * Exercises the progress indicator that LSProgressHUD lays over a view, from its geometry to the
 * pixels it draws. The fixture puts a 187 by 105 view into the window, each test shows one or more
 * indicators on it through the static calls, and the expected sizes come from measuring the same
 * text with the same font. Indicators pile up on a view and are hidden one per call, so a test may
 * leave some behind and TearDown clears them. The last test renders the window and reads colours
 * back from the bitmap.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"
#include "common/hud/LSProgressHUD.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Measures in two passes because the height depends on the width: first the width with no
// horizontal limit, then the height of the text laid out in exactly that width. The layout checks
// below take text.width and text.height from here, so both must use the font size the indicator is
// expected to pick.
CGSize measured(const std::string& text, CGFloat fontSize) {
    NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(fontSize)}};
    CGFloat w = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(DBL_MAX, 20),
                                                      NSStringDrawingUsesLineFragmentOrigin, attributes)
                    .size.width;
    CGFloat h = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(w, DBL_MAX),
                                                      NSStringDrawingUsesLineFragmentOrigin, attributes)
                    .size.height;
    return CGSizeMake(w, h);
}

class LSProgressHUDTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    LSProgressHUDTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The size matters to the tests: its centre is (93.5, 52.5), which is where the box is
        // expected, and its top at y = 100 leaves window above it for the drawing test to sample.
        video->initWithFrame(CGRectMake(0, 100, 187, 105));
        window->addSubview(video);
    }
    void TearDown() override {
        // One hide call takes away one indicator, so the loop runs until none is left on the view,
        // however many the test showed.
        video->removeFromSuperview();
        while (LSProgressHUD::existFromView(video)) LSProgressHUD::hideForView(video);
        loop->advance(0.1);
        KeyWindowTest::TearDown();
    }
    UIView::Ptr video = NSAlloc<UIView>();
};

TEST_F(LSProgressHUDTest, CoversTheViewWithTheRingAndTextCentred) {
    auto hud = LSProgressHUD::showToView(video, "Connecting", 1);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), video);
    EXPECT_EQ(hud->frame(), video->bounds());
    EXPECT_EQ(hud->bgView(), video);
    auto box = hud->contentView();
    auto label = hud->messageLabel();
    auto ring = hud->circleLayer();
    // Stops the test here if a part is missing, since the lines below dereference all three.
    ASSERT_TRUE(box && label && ring);
    EXPECT_EQ(label->text(), "Connecting");
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 14);
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(ring->superlayer(), box->layer());
    EXPECT_DOUBLE_EQ(box->layer()->cornerRadius(), 5);
    EXPECT_TRUE(box->clipsToBounds());

    // The box is a square ring as wide as the text is high, a gap of 5, then the text. For a text
    // 80 wide and 17 high that gives 17 + 5 + 80 = 102, with the label starting at x = 22, y = (20
    // - 17) / 2 = 1.5 and the ring centred at x = 8.5.
    CGSize text = measured("Connecting", 14);
    CGRect boxFrame = box->frame();
    EXPECT_NEAR(boxFrame.size.width, text.height + 5 + text.width, 1e-6);
    // The height is a fixed 20, not taken from the text, so the ring's centre is at y = 10
    // whatever the font.
    EXPECT_DOUBLE_EQ(boxFrame.size.height, 20);
    EXPECT_NEAR(CGRectGetMidX(boxFrame), 93.5, 1e-6);
    EXPECT_NEAR(CGRectGetMidY(boxFrame), 52.5, 1e-6);
    EXPECT_NEAR(label->frame().origin.x, text.height + 5, 1e-6);
    EXPECT_NEAR(label->frame().origin.y, (20 - text.height) / 2, 1e-6);
    EXPECT_NEAR(ring->position().x, text.height / 2, 1e-6);
    EXPECT_DOUBLE_EQ(ring->position().y, 10);
    // The ring is one line of the font across.
    EXPECT_NEAR(ring->bounds().size.width, float(measured("nihao", 14).height), 1e-6);
}

TEST_F(LSProgressHUDTest, TextSizeFollowsTheSplit) {
    // The number of windows picks the font: 1, 4, 9 and 16 have sizes of their own, while 2 and 0
    // stand for other counts and fall back to the 14 points of a single window.
    struct Case {
        NSInteger windows;
        CGFloat font;
    } cases[] = {{1, 14}, {4, 12}, {9, 10}, {16, 9}, {2, 14}, {0, 14}};
    // Larger than any ring, so the first comparison passes.
    CGFloat previousRing = 1e9;
    for (const auto& c : cases) {
        auto hud = LSProgressHUD::showToView(video, "Loading", c.windows);
        EXPECT_DOUBLE_EQ(hud->messageLabel()->font()->pointSize(), c.font) << c.windows;
        CGFloat ring = hud->circleLayer()->bounds().size.width;
        EXPECT_NEAR(ring, float(measured("nihao", c.font).height), 1e-6) << c.windows;
        CGSize text = measured("Loading", c.font);
        EXPECT_NEAR(hud->contentView()->frame().size.width, text.height + 5 + text.width, 1e-6) << c.windows;
        // Only the four known splits are compared in order. The cases 2 and 0 return to 14 points,
        // so their ring is larger again than the one for 16 and would break the descending order.
        if (c.windows == 1 || c.windows == 4 || c.windows == 9 || c.windows == 16) {
            EXPECT_LT(ring, previousRing) << "a smaller font gives a smaller ring";
            previousRing = ring;
        }
        // Each round removes what it showed, so the check after the loop also proves that one hide
        // undoes one show.
        LSProgressHUD::hideForView(video);
    }
    EXPECT_FALSE(LSProgressHUD::existFromView(video));
}

TEST_F(LSProgressHUDTest, AnEmptyTextGivesTheSmallBoxWithTheWholeRingInside) {
    auto hud = LSProgressHUD::showToView(video, "", 4);
    auto box = hud->contentView();
    // With no text the box has a fixed size of 49 by 20 instead of one built from the measured
    // text, and the label shrinks to zero size at (5, 10).
    EXPECT_EQ(box->frame().size, CGSizeMake(49, 20));
    EXPECT_EQ(hud->messageLabel()->text(), "");
    EXPECT_EQ(hud->messageLabel()->frame(), CGRectMake(5, 10, 0, 0));
    CGRect ring = hud->circleLayer()->frame();
    // The ring's frame and the box's bounds are both in the box's coordinates, so they compare
    // directly. As the box clips, a ring reaching past these bounds would be cut off.
    EXPECT_TRUE(CGRectContainsRect(box->bounds(), ring)) << "ring " << ring.origin.x << "," << ring.origin.y;
}

TEST_F(LSProgressHUDTest, TheRingTurnsThirtyDegreesATenthOfASecond) {
    auto hud = LSProgressHUD::showToView(video, "Connecting", 1);
    auto ring = hud->circleLayer();
    auto rotation = hud->otherRotationAnimation();
    ASSERT_TRUE(rotation);
    EXPECT_EQ(ring->animationForKey("ss") != nullptr, true);
    EXPECT_EQ(rotation->keyPath(), "transform.rotation.z");
    // One step is 30 degrees in 0.1 s, so a full turn takes twelve steps, or 1.2 s.
    EXPECT_NEAR(rotation->toValue().floatValue(), M_PI / 6, 1e-6);
    EXPECT_DOUBLE_EQ(rotation->duration(), 0.1);
    // Cumulative repeats start from the angle the last one reached. Without this the ring would
    // jump back to zero every 0.1 s and seem to twitch instead of turning.
    EXPECT_TRUE(rotation->isCumulative());
    EXPECT_TRUE(std::isinf(rotation->repeatCount()));
    EXPECT_FALSE(rotation->isRemovedOnCompletion());
    EXPECT_EQ(rotation->fillMode(), kCAFillModeForwards);

    // Two and a half steps at an even pace come to about 75 degrees, or 1.31 radians. The check
    // asks for just 0.1, so it proves movement without depending on the exact frame.
    loop->advance(0.25);
    // The animated angle is read from the presentation layer, as an animation does not change the
    // model layer's own value.
    double angle = ring->presentationLayer()->valueForKeyPath("transform.rotation.z").floatValue();
    EXPECT_GT(std::abs(angle), 0.1) << "the ring is turning";
}

TEST_F(LSProgressHUDTest, HideRemovesTheTopmostIndicatorOnly) {
    auto first = LSProgressHUD::showToView(video, "one", 1);
    auto second = LSProgressHUD::showToView(video, "two", 1);
    // The indicator added last goes first, so the second disappears while the first stays on the
    // view.
    LSProgressHUD::hideForView(video);
    EXPECT_FALSE(second->superview());
    EXPECT_EQ(first->superview(), video);
    EXPECT_TRUE(LSProgressHUD::existFromView(video));
    LSProgressHUD::hideFromView(video);
    EXPECT_FALSE(LSProgressHUD::existFromView(video));
    LSProgressHUD::hideForView(video);  // none left: nothing happens
    // A null view is accepted: hiding does nothing, and showing returns null instead of an
    // indicator.
    LSProgressHUD::hideForView(nullptr);
    EXPECT_FALSE(LSProgressHUD::showToView(nullptr, "x", 1));
}

TEST_F(LSProgressHUDTest, ExistLooksAtDirectSubviewsOnly) {
    auto inner = NSNew<UIView>();
    video->addSubview(inner);
    LSProgressHUD::showToView(inner, "deep", 1);
    EXPECT_FALSE(LSProgressHUD::existFromView(video));
    EXPECT_TRUE(LSProgressHUD::existFromView(inner));
    // Hidden by hand because TearDown asks only about direct subviews of the video view and would
    // not find this one.
    LSProgressHUD::hideForView(inner);
}

TEST_F(LSProgressHUDTest, ModifyContentColorRecoloursEveryIndicator) {
    auto first = LSProgressHUD::showToView(video, "one", 1);
    auto second = LSProgressHUD::showToView(video, "two", 1);
    // The first colour goes to the content box and the second to the cover around it. Both
    // indicators on the view must change, not just the topmost.
    LSProgressHUD::modifyContentColor(UIColor::redColor(), UIColor::clearColor(), video);
    for (const auto& hud : {first, second}) {
        EXPECT_EQ(hud->backgroundColor()->CGColor(), UIColor::clearColor()->CGColor());
        EXPECT_EQ(hud->contentView()->backgroundColor()->CGColor(), UIColor::redColor()->CGColor());
    }
}

TEST_F(LSProgressHUDTest, ModifyFrameViewLaysOutAgainWithANewRing) {
    auto hud = LSProgressHUD::showToView(video, "Connecting", 1);
    auto oldRing = hud->circleLayer();
    CGSize text = measured("Device offline", 9);
    // The caller passes the text size, and the layout is built from it: the height gives the
    // ring's side and the label's x, the width the rest of the box.
    LSProgressHUD::modifyFrameView(video, text, 9, "Device offline");
    auto ring = hud->circleLayer();
    ASSERT_TRUE(ring);
    EXPECT_NE(ring, oldRing);
    // The old ring has to leave its layer, or it would stay visible under the new one.
    EXPECT_FALSE(oldRing->superlayer());
    EXPECT_EQ(ring->superlayer(), hud->contentView()->layer());
    size_t rings = 0;
    // Counts the layers recognised as rings, each true adding one, so a leftover ring would give 2
    // even though circleLayer() returns only the newest.
    for (const auto& layer : hud->contentView()->layer()->sublayers()) rings += LSProgressHUD::isCircleLayer(layer);
    EXPECT_EQ(rings, 1u);
    EXPECT_NEAR(ring->bounds().size.width, text.height, 1e-9);
    EXPECT_NEAR(ring->position().x, text.height / 2, 1e-9);
    EXPECT_TRUE(ring->animationForKey("ss"));
    EXPECT_EQ(hud->messageLabel()->text(), "Device offline");
    EXPECT_DOUBLE_EQ(hud->messageLabel()->font()->pointSize(), 9);
    EXPECT_NEAR(hud->contentView()->frame().size.width, text.height + text.width + 5, 1e-9);
    // The new text changes the box's width, so the box must be centred again on the 187-point
    // view.
    EXPECT_NEAR(CGRectGetMidX(hud->contentView()->frame()), 93.5, 1e-9);
    EXPECT_EQ(hud->messageLabel()->frame(),
              CGRectMake(text.height + 5, (20 - text.height) / 2, text.width, text.height));

    LSProgressHUD::changeFrameView(video, text, 9);  // keeps the text, drops the ring
    EXPECT_FALSE(hud->circleLayer());
    EXPECT_FALSE(ring->superlayer());
    EXPECT_EQ(hud->messageLabel()->text(), "Device offline");
}

}  // namespace

namespace {

TEST_F(LSProgressHUDTest, DrawsABlackCoverWithTheRingAndWhiteText) {
    window->setBackgroundColor(UIColor::whiteColor());
    auto hud = LSProgressHUD::showToView(video, "Connecting", 4);
    window->layoutIfNeeded();
    // Rendered at two pixels per point, so the 0.5-point steps used below move one pixel at a
    // time.
    auto bitmap = window->snapshotBitmap(2);
    auto pixel = [&](CGPoint p) {
        return NimbravaTest::pixelAtPoint(bitmap, p.x, p.y).r;  // red: 0 black ... 255 white
    };
    // Pixels are read in window coordinates, while the ring and label frames are relative to the
    // box. The box's origin in the window is therefore added to each sample point.
    CGRect box = hud->contentView()->convertRectToView(hud->contentView()->bounds(), window);
    EXPECT_EQ(pixel(CGPointMake(2, 102)), 0) << "the cover";
    EXPECT_EQ(pixel(CGPointMake(2, 5)), 255) << "outside the video view";
    // The ring's left edge, in the middle of the box's height.
    CGRect ring = hud->circleLayer()->frame();
    // Takes the brightest of six samples across 3 points, because the ring's edge is thin and its
    // exact pixel column is not known. The height is the box's middle, 10 of 20 points.
    int brightest = 0;
    for (CGFloat x = ring.origin.x; x < ring.origin.x + 3; x += 0.5)
        brightest = std::max(brightest, pixel(CGPointMake(box.origin.x + x, box.origin.y + 10)));
    EXPECT_GT(brightest, 100) << "the ring shows";
    bool text = false;
    CGRect label = hud->messageLabel()->frame();
    // Scans along the middle of the label and stops at the first bright pixel, since a single
    // sample could fall between two letters.
    for (CGFloat x = label.origin.x; x < CGRectGetMaxX(label) && !text; x += 0.5)
        text = pixel(CGPointMake(box.origin.x + x, box.origin.y + 10)) > 150;
    EXPECT_TRUE(text) << "the status text shows";
    cairo_surface_write_to_png(bitmap->surface(), NimbravaTest::artifactPath("LSProgressHUD.png").c_str());
}

}  // namespace
