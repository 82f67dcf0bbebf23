/*
 * Tests helpers that turn numeric codes for type, direction and timing into a CATransition on a
 * view's layer. The fixture reads the running transition back from the layer by its key, moves
 * time forward through the run loop and samples the window's pixels. A transition is checked by
 * its settings, by its progress at a known time and by whether it is still on the layer after its
 * duration.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXUIKit/UIView+LVTransition.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

using namespace LVTransition;

namespace {

// Shows a red view of 100 by 100 points in the window's corner, drawn once before the test begins,
// so view and window coordinates agree.
class ViewTransitions : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        view = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
        view->setBackgroundColor(UIColor::redColor());
        window->addSubview(view);
        window->render();
    }
    void TearDown() override {
        // Ends transitions a test left behind, such as one kept after completion, and gives the
        // loop time to settle before the base takes the window down.
        view->layer()->removeAllAnimations();
        loop->advance(5);
        KeyWindowTest::TearDown();
    }

    // Gives the transition on the view's layer, or null once it has been removed or if none was
    // added.
    CATransition::Ptr running() const {
        return std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
    }
    // Red, green, blue of the window's pixel at a point.
    std::vector<int> rgbAt(CGFloat x, CGFloat y) {
        // Points are turned into pixels by the renderer's scale: at scale 2 the point (20, 50)
        // reads pixel (40, 100).
        auto& renderer = window->renderer();
        auto p = NimbravaTest::pixelAt(*renderer, size_t(x * renderer->scale()), size_t(y * renderer->scale()));
        return {p.r, p.g, p.b};
    }

    UIView::Ptr view;
    UIView::Ptr receiver = UIView::viewWithFrame(CGRectZero);  // plays no part
};

// Compares two curves by their inner control points, 1 and 2, as the outer ones are fixed at (0,
// 0) and (1, 1). A missing function equals only another missing one.
bool sameFunction(const CAMediaTimingFunction::Ptr& a, const CAMediaTimingFunction::Ptr& b) {
    if (!a || !b) return a == b;
    for (size_t i = 1; i <= 2; ++i) {
        float p[2], q[2];
        a->getControlPointAtIndex(i, p);
        b->getControlPointAtIndex(i, q);
        if (p[0] != q[0] || p[1] != q[1]) return false;
    }
    return true;
}

TEST_F(ViewTransitions, PageCurlFromTopEasingInAndOutForTheDefaultTime) {
    // A duration of 0 asks for the default, 0.8 s.
    lv_transitionWithType(receiver, LVTransitionTypePageCurl, LVTransitionSubTypeFromTop, 0,
                          LVTransitionTimingFunctionEaseInEaseOut, true, view);
    auto t = running();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type(), "pageCurl");
    EXPECT_EQ(t->subtype(), kCATransitionFromTop);
    EXPECT_DOUBLE_EQ(t->duration(), 0.8);
    EXPECT_TRUE(t->isRemovedOnCompletion());
    EXPECT_TRUE(sameFunction(t->timingFunction(), CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut)));
    // Half of 0.8 s. The ease-in-out curve is symmetric, so half the time is also half the
    // progress.
    loop->advance(0.4);
    CGFloat progress = -1;
    ASSERT_TRUE(t->progressAtTime(CACurrentMediaTime(), &progress));
    EXPECT_NEAR(progress, 0.5, 0.01);
    // 0.75 s have passed, just short of the end; the next step reaches 0.85 s and the transition
    // must be gone.
    loop->advance(0.35);
    EXPECT_TRUE(running());
    loop->advance(0.1);
    EXPECT_FALSE(running());  // completed and removed
}

TEST_F(ViewTransitions, TypeCodesNameThePublishedAndUnpublishedTypes) {
    struct Case {
        LVTransitionType code;
        // The name set on the transition, which can differ from the effect drawn: "cube" keeps its
        // name but is drawn as a push.
        const char* type;
        const char* drawnAs;  // how the stand-in plays it
    };
    const Case cases[] = {
        {0, "fade", "fade"},
        {1, "push", "push"},
        {2, "reveal", "reveal"},
        {3, "moveIn", "moveIn"},
        {4, "cube", "push"},
        {5, "suckEffect", "fade"},
        {6, "oglFlip", "flip"},
        {7, "rippleEffect", "fade"},
        {8, "pageCurl", "reveal"},
        {9, "pageUnCurl", "moveIn"},
        {10, "cameraIrisHollowOpen", "fade"},
        {11, "cameraIrisHollowClose", "fade"},
        {12, "fade", "fade"},  // out of range: the type stays the default
        {1000, "fade", "fade"},
    };
    // Every round adds under the same key, so the transition read back is the newest, not one from
    // the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        lv_transitionWithType(receiver, c.code, 0, 0.5, 1, true, view);
        auto t = running();
        ASSERT_TRUE(t);
        EXPECT_EQ(t->type(), c.type);
        EXPECT_EQ(t->drawnType(), c.drawnAs);
    }
}

TEST_F(ViewTransitions, DirectionAndTimingCodesOutOfRangeSetNothing) {
    // Indexed by direction code; the last entry, code 4, is out of range and leaves the subtype
    // empty.
    const std::vector<std::string> subtypes{"fromRight", "fromLeft", "fromTop", "fromBottom", ""};
    for (size_t code = 0; code < subtypes.size(); ++code) {
        auto t = CATransition::animation();
        lv_selectTransitionType(receiver, 0, code, 9, t);
        EXPECT_EQ(t->subtype(), subtypes[code]) << code;
    }
    // Indexed by timing code; code 5 is out of range and leaves the function unset.
    const std::vector<CAMediaTimingFunction::Ptr> timings{
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut),
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut),
        nullptr,
    };
    for (size_t code = 0; code < timings.size(); ++code) {
        auto t = CATransition::animation();
        // Type 99 and direction 9 are out of range too, which shows that an invalid code does not
        // keep a valid timing from being set.
        lv_selectTransitionType(receiver, 99, 9, code, t);
        EXPECT_EQ(t->type(), kCATransitionFade) << code;
        EXPECT_TRUE(sameFunction(t->timingFunction(), timings[code])) << code;
    }
    lv_selectTransitionType(receiver, 1, 1, 1, nullptr);  // nothing to set
}

TEST_F(ViewTransitions, KeptAfterTheEndWhenNotRemovedOnCompletion) {
    // The null receiver has no effect; the transition goes to the view passed last.
    lv_transitionWithType(nullptr, LVTransitionTypePush, LVTransitionSubTypeFromLeft, 0.3, 1, false, view);
    // More than three times the duration, so only the request to keep it explains why the
    // transition is still there.
    loop->advance(1);
    auto t = running();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isRemovedOnCompletion());
    EXPECT_EQ(t->subtype(), kCATransitionFromLeft);

    lv_transitionWithType(receiver, 1, 1, 0.3, 1, true, nullptr);  // no view: nothing happens
    // The receiver is not used as a substitute for the missing view.
    EXPECT_TRUE(receiver->layer()->animationKeys().empty());
    EXPECT_EQ(running(), t) << "the kept transition stays";
}

// The unpublished types play as their nearest published effect: a fade for "suckEffect", a push for "cube".
TEST_F(ViewTransitions, UnpublishedTypesPlayASensibleEffect) {
    struct Case {
        LVTransitionType code;
        const char* picture;
        CGPoint left, right;
        // Tells the two ways of playing apart at half time: a fade mixes old and new at both
        // points, a push shows one of them unmixed at each.
        bool mixedLeft, mixedRight;  // half red, half blue at the point; else pure old/new
    };
    const Case cases[] = {
        {LVTransitionTypeSuckEffect, "lv_transition_suckEffect_half.png", {20, 50}, {80, 50}, true, true},
        {LVTransitionTypeCube, "lv_transition_cube_half.png", {20, 50}, {80, 50}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        view->setBackgroundColor(UIColor::redColor());
        // Draws the red state before the colour changes to blue, so that the transition has red to
        // start from in every round.
        window->render();
        view->setBackgroundColor(UIColor::blueColor());
        // One second at a linear pace, so half a second later exactly half of the effect has
        // played.
        lv_transitionWithType(receiver, c.code, LVTransitionSubTypeFromRight, 1, LVTransitionTimingFunctionLinear, true,
                              view);
        loop->advance(0.5);
        window->render();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(c.picture)));
        auto left = rgbAt(c.left.x, c.left.y), right = rgbAt(c.right.x, c.right.y);
        if (c.mixedLeft) {
            // An even mix of red and blue gives about 255 / 2 in each channel, with some room for
            // blending.
            EXPECT_NEAR(left[0], 128, 30);
            EXPECT_NEAR(left[2], 128, 30);
            EXPECT_NEAR(right[0], 128, 30);
        } else {
            // A push from the right, half-way: the old red still on the left, the new blue on the right.
            EXPECT_EQ(left, (std::vector<int>{255, 0, 0}));
            // The new picture has come in by 50 of 100 points, so x 20 still shows the old one and
            // x 80 the new.
            EXPECT_EQ(right, (std::vector<int>{0, 0, 255}));
        }
        // Takes the total to 1.1 s, past the end: the new colour everywhere and no transition
        // left.
        loop->advance(0.6);
        window->render();
        EXPECT_EQ(rgbAt(20, 50), (std::vector<int>{0, 0, 255}));
        EXPECT_FALSE(running());
    }
}

// The older form takes an animation curve and a view transition style instead of codes; a style
// can also fix the direction, as the flip from the left does.
TEST_F(ViewTransitions, OlderViewTransitionUsesTheCurveAndStyle) {
    lv_transitionViewWithDuration(receiver, 0, UIViewAnimationCurveEaseIn, UIViewAnimationTransitionCurlUp, view);
    auto t = running();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type(), "pageCurl");
    EXPECT_DOUBLE_EQ(t->duration(), 0.8);
    EXPECT_TRUE(sameFunction(t->timingFunction(), CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn)));
    loop->advance(0.85);
    EXPECT_FALSE(running());

    lv_transitionViewWithDuration(receiver, 0.3, UIViewAnimationCurveLinear, UIViewAnimationTransitionFlipFromLeft, view);
    ASSERT_TRUE(running());
    EXPECT_EQ(running()->type(), "oglFlip");
    EXPECT_EQ(running()->subtype(), kCATransitionFromLeft);
    EXPECT_DOUBLE_EQ(running()->duration(), 0.3);
    // Lets the 0.3 s flip run out first, so that finding nothing after the next call means that
    // the style for no transition added nothing.
    loop->advance(0.4);

    lv_transitionViewWithDuration(receiver, 0.3, UIViewAnimationCurveLinear, UIViewAnimationTransitionNone, view);
    EXPECT_FALSE(running());
}

}  // namespace
