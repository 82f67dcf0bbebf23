/*
 * Drives the view animation helpers through a run loop moved forward by hand and checks what they
 * leave on a view and its layer. The usual path is to start an animation, read the presentation
 * layer at chosen moments, then check the model values and the finish count. The model jumps to a
 * step's target as soon as that step begins, while the presentation layer shows the value on its
 * way there, so the two are checked separately. Times are measured from the start of the test, so
 * a test that loops over cases records its own start and adds to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PLXUIKit/UIView+LVAnimation.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAKeyframeAnimation.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIMotionEffect.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/LogCapture.h"
#include "support/RunLoopTest.h"

using namespace LVAnimation;

namespace {

// Fixture for the animation tests: one 100 × 100 view in the window, centred on (50, 150), and a
// counter of finish calls. The expected positions below are worked out from that frame unless a
// test sets another.
class ViewAnimations : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that the choice is already in place when SetUp runs.
    ViewAnimations() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        view = UIView::viewWithFrame(CGRectMake(0, 100, 100, 100));
        window->addSubview(view);
        // Renders once before the test body, so an animation starts from a window that has already
        // been drawn.
        window->render();
    }
    // The order matters. Removing the animations may set off completions, and the finish block
    // writes to this fixture, so the loop runs on for 10 s while the view, the window and the
    // counter still exist. Base teardown comes last.
    void TearDown() override {
        view->layer()->removeAllAnimations();
        loop->advance(10);
        KeyWindowTest::TearDown();
    }

    void advance(double seconds) { loop->advance(seconds); }
    // Advances to `seconds` after the test began.
    void advanceTo(double seconds) { loop->advance(seconds - elapsed()); }
    // Asks for the presentation layer again at each call, so a reading belongs to the current loop
    // time. Keep the call inside the expectation instead of storing its result across an advance.
    CALayer::Ptr presented() const { return view->layer()->presentationLayer(); }
    // The m11 entry is the horizontal scale as long as the transform holds no rotation, which is
    // so for the scaling tests that use this.
    CGFloat presentedScale() const { return presented()->transform().m11; }

    UIView::Ptr view;
    int finished = 0;
    // Captures the fixture itself, so it must not be called after the fixture is gone. Tests that
    // loop over cases set the counter back to 0 before handing it out again.
    FinishBlock finish = [this] { ++finished; };
};

// Uses non-fatal checks so that one failure still reports the other three numbers; the text says
// which stage of the animation was being read.
void expectRectNear(CGRect actual, CGRect expected, CGFloat tolerance, const std::string& what) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << what;
}

TEST_F(ViewAnimations, ScaleShowGrowsFromOnePercentToTheRatioAndSettles) {
    struct Case {
        NSTimeInterval duration;
        CGFloat ratio;
        NSTimeInterval stepDuration;  // after defaults
        CGFloat expectedRatio;
    };
    // Zero stands for the default of both arguments: 1 s per step and a ratio of 1.6. The duration
    // is that of one step, so the whole run takes twice as long: 2 s in the first case, 1 s in the
    // second.
    for (const Case& c : {Case{0, 0, 1.0, 1.6}, Case{0.5, 2, 0.5, 2}}) {
        SCOPED_TRACE(c.duration);
        finished = 0;
        const double start = elapsed();
        lv_animation_scaleShowWithDuration(view, c.duration, c.ratio, finish);
        const double d = c.stepDuration;
        EXPECT_NEAR(presentedScale(), 0.01, 1e-6);
        advanceTo(start + d / 2);
        // Half the time gives half the distance. With the defaults this is 0.01 + 1.59 / 2 = 0.805
        // after 0.5 s.
        EXPECT_NEAR(presentedScale(), 0.01 + (c.expectedRatio - 0.01) / 2, 0.01);
        advanceTo(start + d + 0.01);
        EXPECT_NEAR(presentedScale(), c.expectedRatio, 0.02);
        advanceTo(start + d * 1.5);
        // Middle of the second step, which goes from the ratio down to 1: (1.6 + 1) / 2 = 1.3 in
        // the first case, 1.5 in the second.
        EXPECT_NEAR(presentedScale(), (c.expectedRatio + 1) / 2, 0.04);
        advanceTo(start + d * 2 - 0.05);
        // Together with the check 0.1 s later this pins the finish call to the end of the second
        // step, not the first.
        EXPECT_EQ(finished, 0);
        advanceTo(start + d * 2 + 0.05);
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(CGAffineTransformIsIdentity(view->transform()));
        EXPECT_NEAR(presentedScale(), 1, 1e-6);
    }
    // Runs well past the end to show that the finish block is not called a second time.
    advance(2);
    EXPECT_EQ(finished, 1);
}

TEST_F(ViewAnimations, ScaleDismissEndsAlmostInvisible) {
    lv_animation_scaleDismissWithDuration(view, 0, 0, finish);
    advanceTo(1.0 + 0.01);
    EXPECT_NEAR(presentedScale(), 1.6, 0.02);
    advanceTo(2.05);
    EXPECT_EQ(finished, 1);
    // The view keeps a scale of 0.0001 instead of going to zero or back to identity. The tolerance
    // of 1e-9 is tight enough to tell 0.0001 from 0. A caller that shows the same view again has
    // to deal with this leftover transform.
    EXPECT_NEAR(view->transform().a, 0.0001, 1e-9);
    EXPECT_NEAR(presentedScale(), 0.0001, 1e-9);
}

TEST_F(ViewAnimations, AlphaGoesToTheStartThenTheFinishWithZeroAsDefault) {
    struct Case {
        CGFloat startAlpha, finishAlpha;
        CGFloat expectedStart, expectedFinish;
    };
    // A zero alpha means "use the default", so the first case goes to 0.2 and then 1.0. It follows
    // that a caller cannot ask for a fully transparent finish by passing 0.
    for (const Case& c : {Case{0, 0, 0.2, 1.0}, Case{0.5, 0.3, 0.5, 0.3}}) {
        SCOPED_TRACE(c.startAlpha);
        view->setAlpha(1);
        const double start = elapsed();
        lv_animation_alphaWithDuration(view, 0, c.startAlpha, c.finishAlpha);
        EXPECT_NEAR(presented()->opacity(), 1, 1e-6);
        advanceTo(start + 0.75);
        // The first step starts from the alpha the view has now, not from the start alpha: (1 +
        // 0.2) / 2 = 0.6 in the first case and (1 + 0.5) / 2 = 0.75 in the second. A zero duration
        // gives 1.5 s per step.
        EXPECT_NEAR(presented()->opacity(), (1 + c.expectedStart) / 2, 0.01);
        advanceTo(start + 1.51);
        EXPECT_NEAR(presented()->opacity(), c.expectedStart, 0.01);
        advanceTo(start + 3.1);
        EXPECT_NEAR(presented()->opacity(), c.expectedFinish, 1e-6);
        EXPECT_NEAR(view->alpha(), c.expectedFinish, 1e-6);
    }
}

// Frame, bounds and centre: from where the view is to the new value, then to the original one.
TEST_F(ViewAnimations, FrameBoundsAndCenterGoThereAndBack) {
    struct Case {
        const char* name;
        std::function<void(const UIView::Ptr&, FinishBlock)> run;
        CGRect there, back;  // frames at the end of each step
    };
    // The helpers take the original value before the new one, yet the view visits the new one
    // first. For bounds the centre (50, 150) stays put, so a size of 200 gives the origin (50 -
    // 100, 150 - 100) = (-50, 50), and a size of 50 gives (25, 125). For centre the size stays
    // 100, so (200, 400) gives the origin (150, 350).
    const Case cases[] = {
        {"frame",
         [](const UIView::Ptr& v, FinishBlock f) {
             lv_animation_changFrameWithDuration(v, 0, CGRectMake(10, 10, 50, 50), CGRectMake(200, 300, 100, 100), f);
         },
         CGRectMake(200, 300, 100, 100), CGRectMake(10, 10, 50, 50)},
        {"bounds",
         [](const UIView::Ptr& v, FinishBlock f) {
             lv_animation_changBoundsWithDuration(v, 0, CGRectMake(0, 0, 50, 50), CGRectMake(0, 0, 200, 200), f);
         },
         CGRectMake(-50, 50, 200, 200), CGRectMake(25, 125, 50, 50)},
        {"center",
         [](const UIView::Ptr& v, FinishBlock f) {
             lv_animation_changCenterWithDuration(v, 0, CGPointMake(60, 60), CGPointMake(200, 400), f);
         },
         CGRectMake(150, 350, 100, 100), CGRectMake(10, 10, 100, 100)},
    };
    const CGRect from = CGRectMake(0, 100, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores position and size, since the previous case ends at its own original value; the
        // bounds case, for one, leaves the view 50 × 50.
        view->setFrame(from);
        finished = 0;
        const double start = elapsed();
        c.run(view, finish);
        expectRectNear(presented()->frame(), from, 1e-6, "start");
        advanceTo(start + 0.75);
        // The first step leaves from the view's present frame, which differs from the original
        // value passed in. For the frame case half-way is (100, 200) with the size still 100 ×
        // 100.
        CGRect half = CGRectMake((from.origin.x + c.there.origin.x) / 2, (from.origin.y + c.there.origin.y) / 2,
                                 (from.size.width + c.there.size.width) / 2, (from.size.height + c.there.size.height) / 2);
        expectRectNear(presented()->frame(), half, 0.5, "half-way there");
        advanceTo(start + 1.5);
        expectRectNear(presented()->frame(), c.there, 0.5, "there");
        advanceTo(start + 2.95);
        EXPECT_EQ(finished, 0);
        advanceTo(start + 3.05);
        EXPECT_EQ(finished, 1);
        // The end is the original value that was passed, not the frame the view had before the
        // call. Model and presentation must agree once nothing is animating.
        expectRectNear(view->frame(), c.back, 1e-6, "model back");
        expectRectNear(presented()->frame(), c.back, 1e-6, "presented back");
    }
}

TEST_F(ViewAnimations, SpringRunsTheStartBlockAfterTheDelayThenFinishes) {
    int started = 0;
    // The first zero selects the default duration of 1.5 s and the 0.5 after it is the delay.
    lv_animation_springWithDuration(view, 0, 0.5, 0, 0, 0, 0, [&] {
        ++started;
        view->setCenter(CGPointMake(250, 150));
    }, finish);
    EXPECT_EQ(started, 1);  // the animation block runs at once; the delay holds the presentation
    advanceTo(0.4);
    EXPECT_NEAR(presented()->position().x, 50, 1e-6);
    advanceTo(1.25);
    CGFloat x = presented()->position().x;
    // Half of the 1.5 s has passed by now. The bounds are wide on purpose: they show that the view
    // is under way and not yet there, without tying the test to the exact shape of the curve.
    EXPECT_GT(x, 60);
    EXPECT_LT(x, 250);
    advanceTo(1.9);
    EXPECT_EQ(finished, 0);
    advanceTo(2.1);  // delay 0.5 + default 1.5, then the empty second step
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(presented()->position().x, 250, 1e-6);

    // Empty blocks are fine.
    lv_animation_springWithDuration(view, 0.2, 0, 0.5, 0.5, 0, 0, nullptr, nullptr);
    advance(1);
}

TEST_F(ViewAnimations, TransitionRunsTheStartThenTheFinishEffect) {
    // The zero duration gives each of the two transitions 1.5 s, so the second begins at 1.5 s and
    // the finish block runs at 3 s.
    lv_animation_transitionWithDuration(view, 0, UIViewAnimationOptionTransitionFlipFromLeft,
                                        UIViewAnimationOptionTransitionCrossDissolve, finish);
    auto first = std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type(), "oglFlip");
    EXPECT_EQ(first->subtype(), kCATransitionFromLeft);
    EXPECT_DOUBLE_EQ(first->duration(), 1.5);
    advanceTo(1.55);
    // Both transitions live under the same key, so looking it up again after 1.55 s yields the
    // second one. The pointer fetched earlier still refers to the first.
    auto second = std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type(), kCATransitionFade);
    EXPECT_EQ(finished, 0);
    advanceTo(3.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->layer()->animationForKey(kCATransition), nullptr);
}

TEST_F(ViewAnimations, ShowFromAnEdgeStartsOffScreenAndComesBack) {
    struct Case {
        LVAnimationPositionType type;
        CGPoint start;
    };
    // View centre (50, 150), 100 × 100; screen 375 × 667.
    const Case cases[] = {
        {LVAnimationPositionTypeTop, {50, -100}},   {LVAnimationPositionTypeLeft, {-237.5, 150}},
        {LVAnimationPositionTypeBottom, {50, 767}}, {LVAnimationPositionTypeRight, {475, 150}},
        {5, {50, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        view->setFrame(CGRectMake(0, 100, 100, 100));
        finished = 0;
        const double start = elapsed();
        // Starts as true so that the later check fails if the finish block never ran.
        bool animatedInFinish = true;
        lv_animation_showFromPositionType(view, c.type, 0, [&] {
            ++finished;
            // Runs inside an animation block of duration 0: changes there do not animate.
            view->setAlpha(0.5);
            animatedInFinish = view->layer()->animationForKey("opacity") != nullptr;
        });
        // The model centre is already back at its place while the presentation still stands at the
        // edge, so code that reads the centre during the animation gets the final position.
        EXPECT_EQ(view->center(), CGPointMake(50, 150));
        EXPECT_NEAR(presented()->position().x, c.start.x, 1e-6);
        EXPECT_NEAR(presented()->position().y, c.start.y, 1e-6);
        advanceTo(start + 0.75);
        // For top this is (-100 + 150) / 2 = 25. For left and right the vertical position stays
        // 150 throughout.
        EXPECT_NEAR(presented()->position().y, (c.start.y + 150) / 2, 0.5);
        advanceTo(start + 1.6);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(animatedInFinish);
        EXPECT_EQ(presented()->position(), CGPointMake(50, 150));
        // Puts back the alpha that the finish block changed. Otherwise the next case would set 0.5
        // on a view already at 0.5, and the absence of an animation would prove nothing.
        view->setAlpha(1);
    }
}

TEST_F(ViewAnimations, DismissToAnEdgeLeavesTheViewThere) {
    struct Case {
        LVAnimationPositionType type;
        CGPoint end;
    };
    // Top and bottom differ from the showing case: the view stops just outside the screen, at -50
    // and at 667 + 50 = 717, half a view height beyond the edge. Left and right use the same
    // points as when showing. Type 9 is unknown and moves nothing, but the finish block still
    // runs.
    const Case cases[] = {
        {LVAnimationPositionTypeTop, {50, -50}},   {LVAnimationPositionTypeLeft, {-237.5, 150}},
        {LVAnimationPositionTypeBottom, {50, 717}}, {LVAnimationPositionTypeRight, {475, 150}},
        {9, {50, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        view->setFrame(CGRectMake(0, 100, 100, 100));
        finished = 0;
        const double start = elapsed();
        lv_animation_dismissFromPositionType(view, c.type, 0, finish);
        // The first step changes nothing, so it completes at once; the move takes the default 1.5 s.
        advanceTo(start + 0.75);
        // For right the half-way point is (50 + 475) / 2 = 262.5, for left (50 - 237.5) / 2 =
        // -93.75.
        EXPECT_NEAR(presented()->position().x, (50 + c.end.x) / 2, 1);
        EXPECT_NEAR(presented()->position().y, (150 + c.end.y) / 2, 1);
        advanceTo(start + 1.6);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(view->center(), c.end);
        // Dismissing moves the view but does not take it out of its superview; removal is left to
        // the caller, for example in the finish block.
        EXPECT_EQ(view->superview(), window);
    }
}

TEST_F(ViewAnimations, ShowFromScreenBottomSlidesUpByItsHeight) {
    view->setFrame(CGRectMake(10, 100, 100, 80));
    lv_view_showFromScreenBottom(view);
    // The final top edge is the screen height less the view's height, 667 - 80 = 587. The earlier
    // y of 100 is dropped, while x and the size are kept.
    EXPECT_EQ(view->frame(), CGRectMake(10, 587, 100, 80));
    EXPECT_NEAR(presented()->frame().origin.y, 667, 1e-6);
    advanceTo(0.125);
    EXPECT_LT(presented()->frame().origin.y, 627);  // easing out: more than half-way at half the time
    EXPECT_GT(presented()->frame().origin.y, 587);
    advanceTo(0.3);
    EXPECT_NEAR(presented()->frame().origin.y, 587, 1e-6);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST_F(ViewAnimations, FlipIsAFlipTransitionThereAndBack) {
    struct Case {
        LVAnimationFlipDirection direction;
        const char* subtype;
    };
    // The directions 0 to 3 map to four subtypes, and the out-of-range 7 gives the same one as 3.
    // The cases follow each other without moving the clock, each new flip taking the place of the
    // one before under the shared key.
    for (const Case& c : {Case{0, "fromTop"}, Case{1, "fromLeft"}, Case{2, "fromBottom"}, Case{3, "fromRight"},
                          Case{7, "fromRight"}}) {
        SCOPED_TRACE(c.direction);
        lv_animation_flipWithDuration(view, 0, c.direction);
        // The platform files every transition under "transition", whatever key it was added with.
        auto flip = std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
        ASSERT_TRUE(flip);
        EXPECT_EQ(flip->type(), "flip");
        EXPECT_EQ(flip->drawnType(), "flip");
        EXPECT_EQ(flip->subtype(), c.subtype);
        EXPECT_DOUBLE_EQ(flip->duration(), 1.5);
        EXPECT_FLOAT_EQ(flip->repeatCount(), 1);
        EXPECT_TRUE(flip->autoreverses());
        EXPECT_FLOAT_EQ(flip->startProgress(), 0);
        EXPECT_FLOAT_EQ(flip->endProgress(), 1);
    }
    // No time passed inside the loop, so this is also the moment at which the last flip was added.
    const double start = elapsed();
    advanceTo(start + 2.9);  // there and back: twice the duration
    EXPECT_TRUE(view->layer()->animationForKey(kCATransition));
    advanceTo(start + 3.1);
    EXPECT_EQ(view->layer()->animationForKey(kCATransition), nullptr);
}

TEST_F(ViewAnimations, TranslateAroundSlidesAcrossAndBackOnce) {
    struct Case {
        LVAnimationTranslateDirection direction;
        CGFloat from, to;
    };
    auto track = UIView::viewWithFrame(CGRectMake(0, 0, 300, 40));
    // A 40-wide view in a 300-wide track has its centre between 20 and 300 - 20 = 280. Direction 0
    // starts at the left end and 1 at the right; the negative value -3 acts like 1.
    for (const Case& c : {Case{0, 20, 280}, Case{1, 280, 20}, Case{-3, 280, 20}}) {
        SCOPED_TRACE(c.direction);
        view->setFrame(CGRectMake(100, 100, 40, 40));
        const double start = elapsed();
        // A duration of 2 gives legs of 1 s, each after a wait of 0.5 s: out from 0.5 to 1.5 s,
        // back from 2 to 3 s. The last two arguments are repeat and start-from-edge. The latter
        // makes the view jump from its centre at 120 to the end of the track first.
        lv_animation_translateAroundTheView(view, track, 2, c.direction, false, true);
        EXPECT_NEAR(presented()->position().x, c.from, 1e-6);  // at once
        advanceTo(start + 0.45);
        EXPECT_NEAR(presented()->position().x, c.from, 1e-6);  // the leg waits 0.5 s
        advanceTo(start + 1.0);
        // Half-way through the outward leg, (20 + 280) / 2 = 150, in either direction.
        EXPECT_NEAR(presented()->position().x, 150, 0.5);
        advanceTo(start + 1.5);
        EXPECT_NEAR(presented()->position().x, c.to, 0.5);
        advanceTo(start + 1.95);
        // Still waiting at the far end, just before the way back begins at 2 s.
        EXPECT_NEAR(presented()->position().x, c.to, 1e-6);
        advanceTo(start + 3.05);
        EXPECT_NEAR(presented()->position().x, c.from, 1e-6);
        // The movement is horizontal: the vertical centre keeps its 100 + 20 from the frame.
        EXPECT_EQ(view->center().y, 120);
        advanceTo(start + 5);
        EXPECT_TRUE(view->layer()->animationKeys().empty());  // no repeat
    }
}

TEST_F(ViewAnimations, TranslateAroundRepeatsUntilInterrupted) {
    auto track = UIView::viewWithFrame(CGRectMake(0, 0, 300, 40));
    view->setFrame(CGRectMake(0, 100, 40, 40));
    // The legs shrink to 0.5 s with a duration of 1, but the wait stays 0.5 s. So the view is
    // across at 1 s, back at 2 s and across again at 3 s.
    lv_animation_translateAroundTheView(view, track, 1, 0, true, false);
    // Without start-from-edge the first leg starts where the view is (x 20 here as well).
    advanceTo(1.0 + 0.02);
    EXPECT_NEAR(presented()->position().x, 280, 1e-6);
    advanceTo(2.0 + 0.04);
    EXPECT_NEAR(presented()->position().x, 20, 1e-6);
    advanceTo(3.1);  // the second round went across again and waits to come back
    EXPECT_NEAR(presented()->position().x, 280, 1e-6);
    // The model already holds the target of the leg that is waiting, while the screen still shows
    // 280. That is why the view appears at 20 as soon as the animations are removed.
    EXPECT_NEAR(view->center().x, 20, 1e-6);
    view->layer()->removeAllAnimations();
    // Long enough for several more rounds, had the interrupted leg started another one.
    advance(5);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    EXPECT_NEAR(presented()->position().x, 20, 1e-6);
}

TEST_F(ViewAnimations, TranslateAroundEndsWithTheViews) {
    // Across its own superview, the usual case; then dropped with it mid-loop.
    auto track = UIView::viewWithFrame(CGRectMake(0, 300, 300, 40));
    auto slider = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    // Weak references let the test see when the views die without keeping them alive itself.
    std::weak_ptr<UIView> weakTrack = track, weakSlider = slider;
    window->addSubview(track);
    track->addSubview(slider);
    lv_animation_translateAroundTheView(slider, track, 1, 0, true, true);
    advance(2.5);
    EXPECT_TRUE(slider->layer()->animationForKey("position"));  // the second round runs
    // The window holds the track and the track holds the slider, so the track must leave the
    // window, and both local references must go, before either view can be freed.
    track->removeFromSuperview();
    track.reset();
    slider.reset();
    advance(3);
    EXPECT_TRUE(weakTrack.expired());  // the loop keeps neither view
    EXPECT_TRUE(weakSlider.expired());
    // Nothing may stay scheduled either: a callback left in the loop would mean that the
    // repetition outlived its views.
    EXPECT_EQ(loop->pendingCount(), 0u);
}

TEST_F(ViewAnimations, GradientLayerGoesBeneathEverything) {
    struct Case {
        LVAnimationGradientDirection direction;
        CGPoint start, end;
    };
    const Case cases[] = {
        {0, {0.5, 0}, {0.5, 1}}, {1, {0, 0.5}, {1, 0.5}}, {2, {0, 0}, {1, 1}}, {3, {0, 1}, {1, 0}},
        {4, {1, 0}, {0, 1}},     {5, {1, 1}, {0, 0}},
        // Out of range, negative included: the layer's own points.
        {6, {0.5, 0}, {0.5, 1}}, {-1, {0.5, 0}, {0.5, 1}},
    };
    auto child = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    view->addSubview(child);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        lv_animation_createGradientWithColorArray(view, {UIColor::redColor(), UIColor::blueColor(), UIColor::greenColor()},
                                                  CGRectMake(0, 0, 100, 50), c.direction);
        // A new gradient goes to the bottom of the stack, so the front of the list is the one just
        // made, even though those of earlier cases are still there.
        auto gradient = std::dynamic_pointer_cast<CAGradientLayer>(view->layer()->sublayers().front());
        ASSERT_TRUE(gradient);
        EXPECT_EQ(gradient->frame(), CGRectMake(0, 0, 100, 50));
        ASSERT_EQ(gradient->colors().size(), 3u);
        EXPECT_EQ(gradient->colors()[0], UIColor::redColor()->CGColor());
        EXPECT_EQ(gradient->colors()[2], UIColor::greenColor()->CGColor());
        EXPECT_EQ(gradient->startPoint(), c.start);
        EXPECT_EQ(gradient->endPoint(), c.end);
    }
    EXPECT_EQ(view->layer()->sublayers().size(), std::size(cases) + 1);  // each call adds one
    // The child was added before any gradient and must still be drawn above all of them.
    EXPECT_EQ(view->layer()->sublayers().back(), child->layer());
}

TEST_F(ViewAnimations, GradientWithFewerThanTwoColoursLogsAndAddsNothing) {
    // One colour and none are refused alike. The log capture is created inside the loop, so each
    // case must produce exactly one line of its own.
    for (const std::vector<UIColor::Ptr>& colors : {std::vector<UIColor::Ptr>{UIColor::redColor()}, std::vector<UIColor::Ptr>{}}) {
        NimbravaTest::ScopedLogCapture log;
        lv_animation_createGradientWithColorArray(view, colors, CGRectMake(0, 0, 10, 10), 0);
        EXPECT_TRUE(view->layer()->sublayers().empty());
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "-[UIView(LVAnimation) lv_animation_createGradientWithColorArray:frame:direction:]，"
                                   "渐变颜色必须要有两个及两个以上颜色，否则设置无效！"});
    }
}

TEST_F(ViewAnimations, ShakeMovesTheLayerSidewaysThereAndBack) {
    lv_animation_viewAnimationShake(view);
    auto shake = std::dynamic_pointer_cast<CAKeyframeAnimation>(view->layer()->animationForKey(kShakeAnimationKey));
    ASSERT_TRUE(shake);
    EXPECT_EQ(shake->keyPath(), "transform");
    ASSERT_EQ(shake->values().size(), 3u);
    // The sweep starts at 6 to the left and ends at 6 to the right, so the layer jumps to -6 as
    // soon as the shake begins instead of easing out from 0.
    EXPECT_EQ(*shake->values()[0].get<CATransform3D>(), CATransform3DMakeTranslation(-6, 0, 0));
    EXPECT_EQ(*shake->values()[2].get<CATransform3D>(), CATransform3DMakeTranslation(6, 0, 0));
    EXPECT_FLOAT_EQ(shake->repeatCount(), 5);
    EXPECT_TRUE(shake->autoreverses());
    EXPECT_DOUBLE_EQ(shake->duration(), 0.08);
    const double start = elapsed();
    EXPECT_NEAR(presented()->transform().m41, -6, 1e-6);
    advanceTo(start + 0.04);
    EXPECT_NEAR(presented()->transform().m41, 0, 0.01);
    advanceTo(start + 0.08);
    EXPECT_NEAR(presented()->transform().m41, 6, 0.01);
    advanceTo(start + 0.12);  // on the way back
    EXPECT_NEAR(presented()->transform().m41, 0, 0.01);
    advanceTo(start + 0.79);
    EXPECT_TRUE(view->layer()->animationForKey(kShakeAnimationKey));
    advanceTo(start + 0.82);  // 5 × 2 × 0.08 s
    EXPECT_EQ(view->layer()->animationForKey(kShakeAnimationKey), nullptr);
    EXPECT_NEAR(presented()->transform().m41, 0, 1e-9);

    // Defaults for 0, on any layer; a second shake replaces the first.
    auto other = CALayer::layer();
    lv_layer_animationShakeWithValue(view, 0, 0, other);
    lv_layer_animationShakeWithValue(view, 0, 0, other);
    EXPECT_EQ(other->animationKeys(), std::vector<std::string>{kShakeAnimationKey});
    auto defaults = std::dynamic_pointer_cast<CAKeyframeAnimation>(other->animationForKey(kShakeAnimationKey));
    ASSERT_TRUE(defaults);
    // The defaults are a shift of 5 and 4 repeats, against the 6 and 5 used by the view form
    // above.
    EXPECT_EQ(*defaults->values()[2].get<CATransform3D>(), CATransform3DMakeTranslation(5, 0, 0));
    EXPECT_FLOAT_EQ(defaults->repeatCount(), 4);
    other->removeAllAnimations();
}

TEST_F(ViewAnimations, PulseRunsSixStepsAndEndsAtNormalSize) {
    lv_animation_pulseViewWithDuration(view, 0.6);
    auto step = view->layer()->animationForKey("transform");
    ASSERT_TRUE(step);
    // The duration covers the whole pulse, so each of the six steps gets 0.6 / 6 = 0.1 s.
    EXPECT_NEAR(step->duration(), 0.1, 1e-9);
    std::vector<CGFloat> targets;
    // Samples the model scale once per frame for up to 1 s and notes it when it changes. The model
    // takes a step's target at once, so the list holds the six targets in order and none of the
    // values in between.
    for (int frame = 0; frame < 60 && elapsed() < 1.0; ++frame) {
        CGFloat scale = view->transform().a;
        if (targets.empty() || std::abs(targets.back() - scale) > 1e-9) targets.push_back(scale);
        advance(1.0 / 60);
    }
    const std::vector<CGFloat> expected{1.1, 0.96, 1.03, 0.985, 1.007, 1.0};
    ASSERT_EQ(targets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(targets[i], expected[i], 1e-9) << i;
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    EXPECT_NEAR(presentedScale(), 1.0, 1e-9);
}

TEST_F(ViewAnimations, PulseStopsWhenAStepIsInterrupted) {
    lv_animation_pulseViewWithDuration(view, 0.6);
    advanceTo(0.15);  // in the second step
    view->layer()->removeAllAnimations();
    advance(1);
    // The view stays at the target of the step that was cut off, 0.96. It neither goes on to 1.03
    // nor returns to 1, so whoever interrupts a pulse must reset the transform.
    EXPECT_NEAR(view->transform().a, 0.96, 1e-9);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST_F(ViewAnimations, HeartbeatBeatsTwiceASecond) {
    lv_animation_heartbeatViewWithDuration(view, 3);
    auto beat = std::dynamic_pointer_cast<CAKeyframeAnimation>(view->layer()->animationForKey(kHeartbeatAnimationKey));
    ASSERT_TRUE(beat);
    // A beat lasts 0.5 s, so the 3 s asked for become 3 / 0.5 = 6 repeats.
    EXPECT_FLOAT_EQ(beat->repeatCount(), 6);
    EXPECT_DOUBLE_EQ(beat->duration(), 0.5);
    EXPECT_EQ(beat->keyTimes(), (std::vector<CGFloat>{0.05, 0.2, 0.6, 1.0}));
    EXPECT_EQ(beat->fillMode(), kCAFillModeForwards);
    // Key times 0.05, 0.2, 0.6, 1 of 0.5 s: 0.8 until 0.025 s, 1.4 at 0.1 s, 1.1 at 0.3 s, 1 at the end.
    const double start = elapsed();
    EXPECT_NEAR(presentedScale(), 0.8, 1e-6);
    advanceTo(start + 0.1);
    EXPECT_NEAR(presentedScale(), 1.4, 1e-3);
    // 0.2 s is 0.4 of the beat, midway between the key times 0.2 and 0.6.
    advanceTo(start + 0.2);  // half-way from 1.4 to 1.1
    EXPECT_NEAR(presentedScale(), 1.25, 1e-3);
    // Five beats end at 2.5 s, so this is 0.1 s into the next one, at its peak.
    advanceTo(start + 2.6);  // the sixth beat
    EXPECT_NEAR(presentedScale(), 1.4, 1e-3);
    advanceTo(start + 2.95);
    EXPECT_TRUE(view->layer()->animationForKey(kHeartbeatAnimationKey));
    advanceTo(start + 3.05);
    EXPECT_EQ(view->layer()->animationForKey(kHeartbeatAnimationKey), nullptr);
    // Despite the forwards fill mode the last value is not held: the animation is removed when it
    // ends, and the layer shows its own scale of 1 again.
    EXPECT_NEAR(presentedScale(), 1, 1e-9);
}

TEST_F(ViewAnimations, MotionEffectsAddOneTiltGroupPerCall) {
    lv_animation_applyMotionEffects(view);
    // Called twice on purpose: the second call adds another group instead of replacing the first,
    // so repeated calls pile up on the view.
    lv_animation_applyMotionEffects(view);
    ASSERT_EQ(view->motionEffects().size(), 2u);
    auto group = std::dynamic_pointer_cast<UIMotionEffectGroup>(view->motionEffects()[0]);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->motionEffects().size(), 2u);
    struct Expected {
        const char* keyPath;
        UIInterpolatingMotionEffectType type;
    };
    const Expected expected[] = {{"center.x", UIInterpolatingMotionEffectTypeTiltAlongHorizontalAxis},
                                 {"center.y", UIInterpolatingMotionEffectTypeTiltAlongVerticalAxis}};
    for (size_t i = 0; i < 2; ++i) {
        auto effect = std::dynamic_pointer_cast<UIInterpolatingMotionEffect>(group->motionEffects()[i]);
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->keyPath(), expected[i].keyPath);
        EXPECT_EQ(effect->type(), expected[i].type);
        EXPECT_EQ(effect->minimumRelativeValue().doubleValue(), -10);
        EXPECT_EQ(effect->maximumRelativeValue().doubleValue(), 10);
    }
}

TEST_F(ViewAnimations, AlphaChangeClampsOnlyWhenAnimated) {
    struct Case {
        CGFloat alpha;
        bool animated;
        CGFloat expected;
    };
    // Animated values outside 0 to 1 are brought to the nearest limit: 1.5 becomes 1 and -0.5
    // becomes 0.
    for (const Case& c : {Case{1.5, true, 1.0}, Case{-0.5, true, 0.0}, Case{0.3, true, 0.3}, Case{0.3, false, 0.3}}) {
        SCOPED_TRACE(testing::Message() << c.alpha << (c.animated ? " animated" : ""));
        view->setAlpha(0.6);
        const double start = elapsed();
        lv_animationWithAlpha(view, c.alpha, 1, c.animated);
        EXPECT_NEAR(view->alpha(), c.expected, 1e-6);
        // The new alpha is in the model at once either way; what the flag decides is whether an
        // opacity animation is attached to the layer.
        EXPECT_EQ(view->layer()->animationForKey("opacity") != nullptr, c.animated);
        if (c.animated) {
            advanceTo(start + 0.5);
            // For the 1.5 case this is (0.6 + 1) / 2 = 0.8, half-way to the clamped value and not
            // to the one passed in.
            EXPECT_NEAR(presented()->opacity(), (0.6 + c.expected) / 2, 0.01);
        }
        advanceTo(start + 1.1);
        EXPECT_NEAR(presented()->opacity(), c.expected, 1e-6);
    }
}

TEST_F(ViewAnimations, NilViewsDoNothing) {
    lv_animation_scaleShowWithDuration(nullptr, 0.1, 0, finish);
    lv_animation_changCenterWithDuration(nullptr, 0.1, {}, {}, finish);
    lv_animation_showFromPositionType(nullptr, 0, 0.1, finish);
    lv_animation_dismissFromPositionType(nullptr, 0, 0.1, finish);
    lv_animation_translateAroundTheView(nullptr, view, 1, 0, true, true);
    lv_layer_animationShakeWithValue(view, 1, 1, nullptr);
    // Far longer than the 0.1 s steps asked for above, so a finish call that was merely late would
    // show up. With a nil view the block is dropped, so callers must not depend on it for cleanup.
    advance(1);
    EXPECT_EQ(finished, 0);
}

}  // namespace
