/*
 * Checks view animations against a run loop whose clock the tests move by hand, so values partway
 * through can be compared closely. Changes inside an animation block reach the view at once, while
 * the layer's presentation copy moves towards them as time passes. Tests therefore read the view
 * for the target, the presentation layer for the current state and the layer's animation keys for
 * what is running. Completion flags are optionals: empty means not called yet, which differs from
 * called with false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"

namespace {

void advanceMainLoop(NSTimeInterval seconds) { NSRunLoop::mainRunLoop()->advance(seconds); }

class ViewAnimations : public NimbravaTest::KeyWindowTest<> {
protected:
    ViewAnimations() {
        whiteWindow = false;
        settleTime = 5;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
        view = UIView::viewWithFrame(CGRectMake(0, 100, 100, 100));
        window->addSubview(view);
        window->render();  // on screen, as animations usually are
    }

    UIView::Ptr view;
};

TEST_F(ViewAnimations, ModelAtOncePresentationOnTheClock) {
    std::optional<bool> finished;
    // A linear curve makes the value at half the time half the change, which the checks below rely
    // on.
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] {
        view->setAlpha(0);
        view->setFrame(CGRectMake(100, 100, 100, 100));
    }, [&](bool f) { finished = f; });
    EXPECT_EQ(view->alpha(), 0);  // the model value at once
    EXPECT_EQ(view->center(), CGPointMake(150, 150));
    auto presented = view->layer()->presentationLayer();
    EXPECT_NEAR(presented->opacity(), 1, 1e-6);

    advanceMainLoop(0.5);
    // Fetched again because a presentation layer is a snapshot and does not move on with the
    // clock.
    presented = view->layer()->presentationLayer();
    EXPECT_NEAR(presented->opacity(), 0.5, 1e-3);
    // The centre goes from x 50 to x 150, so it is at 100 halfway.
    EXPECT_NEAR(presented->position().x, 100, 0.1);
    EXPECT_FALSE(finished);

    // 1.1 s in all, just past the end, so the completion has run and the layer has dropped its
    // animations.
    advanceMainLoop(0.6);
    EXPECT_EQ(finished, true);
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0, 1e-6);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST_F(ViewAnimations, ReplacedAnimationsFinishEarly) {
    std::optional<bool> first, second;
    UIView::animateWithDuration(1, [&] { view->setAlpha(0); }, [&](bool f) { first = f; });
    advanceMainLoop(0.3);
    UIView::animateWithDuration(1, [&] { view->setAlpha(1); }, [&](bool f) { second = f; });
    advanceMainLoop(0.1);
    // The flag must hold false, not merely be empty: replacing an animation completes the old one
    // early, as not finished.
    EXPECT_EQ(first, false);
    EXPECT_FALSE(second);
    // The second starts where the first was, not from the first's target.
    CGFloat now = view->layer()->presentationLayer()->opacity();
    // Had the second begun at the first's target of 0, opacity would still be near 0 after 0.1 s
    // of its 1 s.
    EXPECT_GT(now, 0.5);
    EXPECT_LT(now, 1);
    advanceMainLoop(1);
    EXPECT_EQ(second, true);

    // Changing one property twice in one block is one animation.
    std::optional<bool> twice;
    UIView::animateWithDuration(0.5, [&] {
        view->setAlpha(0.5);
        view->setAlpha(0.2);
    }, [&](bool f) { twice = f; });
    advanceMainLoop(1);
    // The second change in the block must not count as replacing the first, or this would be
    // false.
    EXPECT_EQ(twice, true);
    EXPECT_NEAR(view->alpha(), 0.2, 1e-6);
}

TEST_F(ViewAnimations, NothingAnimatesOutsideBlocks) {
    view->setAlpha(0.5);
    view->setFrame(CGRectMake(10, 120, 50, 50));
    view->setBackgroundColor(UIColor::redColor());
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-6);

    UIView::animateWithDuration(1, [&] {
        UIView::performWithoutAnimation([&] { view->setAlpha(1); });
        view->setBackgroundColor(UIColor::blueColor());
    });
    // Only the background colour is left animating, since the inner block switches animation off
    // for the alpha alone.
    EXPECT_EQ(view->layer()->animationKeys(), std::vector<std::string>{"backgroundColor"});

    UIView::setAnimationsEnabled(false);
    std::optional<bool> finished;
    UIView::animateWithDuration(1, [&] { view->setCenter({0, 0}); }, [&](bool f) { finished = f; });
    // The switch is global, so it goes back on straight after the call; the block has already run
    // with it off.
    UIView::setAnimationsEnabled(true);
    EXPECT_EQ(view->layer()->animationForKey("position"), nullptr);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(finished, true);  // on the next turn
}

TEST_F(ViewAnimations, ViewsMadeInsideABlockStartWhereTheyArePut) {
    UIView::Ptr made;
    UIView::animateWithDuration(1, [&] {
        made = UIView::viewWithFrame(CGRectMake(10, 10, 50, 50));
        window->addSubview(made);
        made->setAlpha(0.5);  // a change after it is made animates
    });
    // No position or bounds key: setting up a new view in the block is not animated.
    EXPECT_EQ(made->layer()->animationKeys(), std::vector<std::string>{"opacity"});
}

TEST_F(ViewAnimations, CompletionComesNextTurnWhenNothingAnimated) {
    std::optional<bool> finished;
    // The duration of 2 s does not matter: with nothing to animate, the completion needs only a
    // turn of the loop, not the clock.
    UIView::animateWithDuration(2, [] {}, [&](bool f) { finished = f; });
    EXPECT_FALSE(finished);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(finished, true);
}

TEST_F(ViewAnimations, DelayOptionsAndSprings) {
    UIView::animateWithDuration(1, 0.5, UIViewAnimationOptionCurveLinear | UIViewAnimationOptionRepeat |
                                            UIViewAnimationOptionAutoreverse,
                                [&] { view->setAlpha(0); }, nullptr);
    advanceMainLoop(0.25);
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 1, 1e-6);  // still waiting
    auto running = view->layer()->animationForKey("opacity");
    ASSERT_TRUE(running);
    EXPECT_TRUE(running->autoreverses());
    EXPECT_TRUE(std::isinf(running->repeatCount()));
    // 2 s in all: 0.5 of delay, 1 to fade out and 0.5 of the way back, so opacity is at half
    // again.
    advanceMainLoop(1.75);  // half a second into the way back
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-3);
    // A repeat without end does not finish by itself, so it is removed before the next part.
    view->layer()->removeAllAnimations();

    std::optional<bool> finished;
    // The spring form takes damping and initial velocity after the duration and delay. The centre
    // moves from x 50 to x 300, so the later check for more than 150 asks for over 40 % of the way
    // at half time.
    UIView::animateWithDuration(0.5, 0, 0.5, 0, 0, [&] { view->setCenter({300, 300}); }, [&](bool f) { finished = f; });
    advanceMainLoop(0.25);
    EXPECT_GT(view->layer()->presentationLayer()->position().x, 150);  // under way
    advanceMainLoop(0.3);
    EXPECT_EQ(finished, true);
    EXPECT_NEAR(view->layer()->presentationLayer()->position().x, 300, 1e-6);
}

TEST_F(ViewAnimations, AnimatingViewsIgnoreTouchesUnlessAllowed) {
    UIView::animateWithDuration(1, [&] { view->setAlpha(0.9); });
    // The point lies inside the view, which covers y 100 to 200, but the touch falls through to
    // the window while the view animates. Alpha goes only to 0.9, so the view does not drop out of
    // hit testing for being transparent.
    EXPECT_EQ(window->hitTest({50, 150}, nullptr), window);
    advanceMainLoop(1.1);
    EXPECT_EQ(window->hitTest({50, 150}, nullptr), view);
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(1); }, nullptr);
    EXPECT_EQ(window->hitTest({50, 150}, nullptr), view);
}

TEST_F(ViewAnimations, TransitionsAnimateTheChange) {
    std::optional<bool> finished;
    UIView::transitionWithView(view, 0.5, UIViewAnimationOptionTransitionCrossDissolve,
                               [&] { view->setBackgroundColor(UIColor::greenColor()); },
                               [&](bool f) { finished = f; });
    auto transition = std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type(), kCATransitionFade);
    EXPECT_EQ(view->layer()->animationForKey("backgroundColor"), nullptr);  // the content changed at once
    advanceMainLoop(0.6);
    EXPECT_EQ(finished, true);

    // Flips and curls, and the older transition call inside a block.
    UIView::transitionWithView(view, 0.5, UIViewAnimationOptionTransitionFlipFromLeft, [] {}, nullptr);
    transition = std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type(), "oglFlip");
    EXPECT_EQ(transition->subtype(), kCATransitionFromLeft);
    advanceMainLoop(1);
    UIView::animateWithDuration(0.8, [&] {
        UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
        UIView::setAnimationTransition(UIViewAnimationTransitionCurlUp, view, true);
        EXPECT_EQ(UIView::inheritedAnimationDuration(), 0.8);
    });
    transition = std::dynamic_pointer_cast<CATransition>(view->layer()->animationForKey(kCATransition));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type(), "pageCurl");
    EXPECT_EQ(transition->duration(), 0.8);
    EXPECT_EQ(UIView::inheritedAnimationDuration(), 0);
    advanceMainLoop(1);

    // From one view to another: the second takes the first's place.
    auto next = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    auto container = UIView::viewWithFrame(CGRectMake(0, 300, 100, 100));
    window->addSubview(container);
    container->addSubview(view);
    // Still true from the first transition; cleared so that the check below needs a new call.
    finished.reset();
    UIView::transitionFromView(view, next, 0.3, UIViewAnimationOptionTransitionFlipFromRight, [&](bool f) { finished = f; });
    EXPECT_EQ(container->subviews(), std::vector<UIView::Ptr>{next});
    EXPECT_FALSE(view->superview());
    advanceMainLoop(0.5);
    EXPECT_EQ(finished, true);
}

TEST_F(ViewAnimations, BeginAndCommitAnimations) {
    std::vector<std::string> stops;
    UIView::beginAnimations("fade");
    UIView::setAnimationDuration(0.4);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    // Receives the id given to beginAnimations. Removing the view here makes the moment visible:
    // it still has a superview at 0.2 s and has none after 0.5 s.
    UIView::setAnimationDidStopSelector([&](const std::string& id, bool finished, void*) {
        stops.push_back(id + (finished ? " finished" : " stopped"));
        view->removeFromSuperview();
    });
    view->setAlpha(0);
    UIView::commitAnimations();
    EXPECT_EQ(view->alpha(), 0);
    advanceMainLoop(0.2);
    EXPECT_NEAR(view->layer()->presentationLayer()->opacity(), 0.5, 1e-3);
    EXPECT_TRUE(view->superview());
    advanceMainLoop(0.3);
    EXPECT_EQ(stops, std::vector<std::string>{"fade finished"});
    EXPECT_FALSE(view->superview());

    // The default duration is 0.2 s; a transition set in the block runs on the view.
    window->addSubview(view);
    UIView::beginAnimations();
    UIView::setAnimationTransition(UIViewAnimationTransitionFlipFromRight, window, true);
    view->setCenter({10, 10});
    UIView::commitAnimations();
    EXPECT_EQ(view->layer()->animationForKey("position")->duration(), 0.2);
    ASSERT_TRUE(window->layer()->animationForKey(kCATransition));
    EXPECT_EQ(window->layer()->animationForKey(kCATransition)->duration(), 0.2);
    UIView::commitAnimations();  // unbalanced: nothing
}

TEST_F(ViewAnimations, LayoutSubviewsOptionLaysOutInsideTheBlock) {
    // Ties the child's size to the parent's, so the child changes only when layout runs.
    class Stretching : public UIView {
    public:
        UIView::Ptr child;
        void layoutSubviews() override { child->setFrame(bounds()); }
    };
    auto parent = NSAlloc<Stretching>();
    parent->initWithFrame(CGRectMake(0, 0, 100, 100));
    // layoutSubviews uses child directly, so child must be set before the first layout.
    parent->child = UIView::viewWithFrame(CGRectZero);
    parent->addSubview(parent->child);
    window->addSubview(parent);
    // Settles the first layout outside the block, so that the child starts at 100 by 100 and has a
    // change to animate.
    parent->layoutIfNeeded();
    UIView::animateWithDuration(1, 0, UIViewAnimationOptionLayoutSubviews, [&] { parent->setFrame(CGRectMake(0, 0, 200, 200)); },
                                nullptr);
    // No layout call follows the block, so the new child frame shows that the option ran layout
    // inside it.
    EXPECT_EQ(parent->child->frame(), CGRectMake(0, 0, 200, 200));
    EXPECT_TRUE(parent->child->layer()->animationForKey("bounds"));  // the child's change animates too
}

}  // namespace
