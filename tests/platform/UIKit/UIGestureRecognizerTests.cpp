/*
 * Feeds injected touches to gesture recognizers and checks the states, values and touch deliveries
 * that result. The fixture lays a touch-logging view over the window, and its add helper attaches
 * a recognizer whose action appends the current state to a vector owned by the test. Tests move
 * time on with UIEventInjector::advance, which decides when a tap sequence runs out or a press
 * begins. Recognizers, logs and state vectors live on from one gesture to the next within a test,
 * so the order of steps matters and the vectors are cleared between gestures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIRotationGestureRecognizer.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UISwipeGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"

namespace {

// A view that records the touches it gets.
class TouchView : public UIView {
public:
    // One entry per callback, in order of arrival. A callback with one touch logs the bare phase,
    // such as "began"; one with two touches logs "beganx2".
    std::vector<std::string> log;
    void touchesBegan(const UITouchSet& t, UIEvent*) override { log.push_back("began" + count(t)); }
    void touchesMoved(const UITouchSet& t, UIEvent*) override { log.push_back("moved" + count(t)); }
    void touchesEnded(const UITouchSet& t, UIEvent*) override { log.push_back("ended" + count(t)); }
    void touchesCancelled(const UITouchSet& t, UIEvent*) override { log.push_back("cancelled" + count(t)); }

private:
    static std::string count(const UITouchSet& t) { return t.size() == 1 ? "" : "x" + std::to_string(t.size()); }
};

// Fixture with a 375 x 667 view that receives the injected touches and carries the recognizers
// under test.
class Gestures : public NimbravaTest::KeyWindowTest<> {
protected:
    Gestures() {
        // Set in the constructor because GoogleTest runs it before SetUp, so both flags have their
        // values by the time the base's SetUp runs.
        whiteWindow = false;
        frontmostInput = true;
    }
    void SetUp() override {
        // Must come first: the lines below already add a view to the window.
        KeyWindowTest::SetUp();
        view = NSAlloc<TouchView>();
        view->initWithFrame(CGRectMake(0, 0, 375, 667));
        window->addSubview(view);
    }

    // Creates a recognizer, attaches it to the view and records its state at each action. The
    // handler keeps the bare pointer, so the vector must outlive the recognizer's last action;
    // with a null pointer nothing is recorded. Recognizers from earlier calls stay attached and
    // take part in later gestures until they are removed.
    template <class T> std::shared_ptr<T> add(std::vector<UIGestureRecognizerState>* states = nullptr) {
        auto g = NSNew<T>();
        // A null target ties the handler to no object's lifetime, so it keeps firing without an
        // owner, unlike the handlers in TargetsAreWeakAndRemovable.
        g->addTarget(nullptr, [states](UIGestureRecognizer& r) {
            if (states) states->push_back(r.state());
        });
        view->addGestureRecognizer(g);
        return g;
    }

    std::shared_ptr<TouchView> view;
};

using States = std::vector<UIGestureRecognizerState>;

TEST_F(Gestures, SingleTapWaitsForTheDoubleTapWindow) {
    States single, twice;
    auto one = add<UITapGestureRecognizer>(&single);
    auto two = add<UITapGestureRecognizer>(&twice);
    two->setNumberOfTapsRequired(2);
    // Makes the single tap wait: it may be recognized once the double tap has failed, not at the
    // moment the finger lifts.
    one->requireGestureRecognizerToFail(two);

    input->tap({100, 100});
    EXPECT_TRUE(single.empty());
    UIEventInjector::advance(0.3);
    EXPECT_TRUE(single.empty());  // the double tap may still come
    // Brings the wait to 0.4 s in total. The double tap gives up somewhere between 0.3 and 0.4 s,
    // and the held single tap is then reported once.
    UIEventInjector::advance(0.1);
    EXPECT_EQ(single, States{UIGestureRecognizerStateRecognized});
    EXPECT_TRUE(twice.empty());

    single.clear();
    input->tap({100, 100}, 2);
    EXPECT_EQ(twice, States{UIGestureRecognizerStateRecognized});
    // A second is well past the double-tap window, so a late single tap would have shown up by
    // now.
    UIEventInjector::advance(1);
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(one->state(), UIGestureRecognizerStatePossible);  // reset after the gesture
}

// A tap tolerates a small drift but not a large one: 5 points still count, 15 do not.
TEST_F(Gestures, TapFailsWhenTheFingerWanders) {
    States states;
    auto tap = add<UITapGestureRecognizer>(&states);
    input->touchDown({100, 100});
    input->touchMove({105, 100});
    input->touchUp();
    EXPECT_EQ(states, States{UIGestureRecognizerStateRecognized});
    // The location follows the finger to its last position rather than staying at the touch-down.
    EXPECT_EQ(tap->locationInView(view), CGPointMake(105, 100));
    states.clear();
    input->touchDown({100, 100});
    input->touchMove({115, 100});
    input->touchUp();
    EXPECT_TRUE(states.empty());

    // Two fingers asked for, one given.
    tap->setNumberOfTouchesRequired(2);
    input->tap({50, 50});
    EXPECT_TRUE(states.empty());
    input->touchesDown({{0, {50, 50}}, {1, {70, 50}}});
    input->touchesUp({0, 1});
    EXPECT_EQ(states, States{UIGestureRecognizerStateRecognized});
    // With two fingers the location is their midpoint: (50 + 70) / 2 = 60 across and 50 down.
    EXPECT_EQ(tap->locationInView(nullptr), CGPointMake(60, 50));
}

// The recognizer keeps its default settings, so 0.4 s is too short and 0.4 + 0.1 = 0.5 s is just
// enough.
TEST_F(Gestures, LongPressBeginsAtHalfASecond) {
    States states;
    add<UILongPressGestureRecognizer>(&states);
    input->touchDown({100, 100});
    UIEventInjector::advance(0.4);
    EXPECT_TRUE(states.empty());
    UIEventInjector::advance(0.1);
    EXPECT_EQ(states, States{UIGestureRecognizerStateBegan});
    // Once the press has begun, movement is reported as a change. The same kind of movement before
    // the time is up makes the press fail, as the last part of the test shows with 15 points.
    input->touchMove({130, 100});
    input->touchUp();
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(states, (States{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                              UIGestureRecognizerStateEnded}));

    states.clear();
    input->longPress({100, 100}, 0.4);  // lifted too early
    // Waits past the half second to show that no timer from the lifted press still fires.
    UIEventInjector::advance(1);
    EXPECT_TRUE(states.empty());
    input->touchDown({100, 100});
    input->touchMove({100, 115});  // moved too far before the time
    UIEventInjector::advance(1);
    input->touchUp();
    EXPECT_TRUE(states.empty());
}

// Ten steps of (10, 5) points, each 0.05 s long, give 10 / 0.05 = 200 and 5 / 0.05 = 100 points
// per second. The first step is about 11.2 points long, which already passes the threshold of 10,
// so the pan begins with the translation (10, 5).
TEST_F(Gestures, PanTranslationAndVelocity) {
    States states;
    auto pan = add<UIPanGestureRecognizer>(&states);
    std::vector<CGPoint> translations;
    CGPoint endVelocity{};
    // A second handler on the same recognizer; the one from add goes on recording states. The
    // velocity is read inside the action, while the recognizer is in its ended state.
    pan->addTarget(nullptr, [&](UIGestureRecognizer&) {
        translations.push_back(pan->translationInView(view));
        if (pan->state() == UIGestureRecognizerStateEnded) endVelocity = pan->velocityInView(view);
    });
    input->pan({100, 100}, {200, 150}, 10, 0.5);  // 200 pt/s right, 100 pt/s down
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), UIGestureRecognizerStateBegan);
    EXPECT_EQ(states.back(), UIGestureRecognizerStateEnded);
    EXPECT_EQ(translations.front(), CGPointMake(10, 5));  // counted from the touch-down, once past 10 points
    EXPECT_EQ(translations.back(), CGPointMake(100, 50));
    EXPECT_NEAR(endVelocity.x, 200, 1e-6);
    EXPECT_NEAR(endVelocity.y, 100, 1e-6);

    // In a view turned a quarter, the translation turns with it; setTranslation rebases.
    auto turned = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    turned->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    window->addSubview(turned);
    CGPoint inTurned{};
    pan->removeTarget(nullptr);
    pan->addTarget(nullptr, [&](UIGestureRecognizer&) {
        // Steps here are exactly 10 points, which does not yet pass the threshold, so the pan
        // begins at the second step, 20 points in. Resetting there leaves 50 - 20 = 30 points to
        // count.
        if (pan->state() == UIGestureRecognizerStateBegan) pan->setTranslation({0, 0}, nullptr);
        // Read after the reset in the same action, so the value at the beginning is already the
        // rebased one.
        inTurned = pan->translationInView(turned);
    });
    input->pan({100, 300}, {150, 300}, 5, 0.25);
    EXPECT_NEAR(inTurned.x, 0, 1e-9);
    // A quarter turn maps the view's (x, y) to (-y, x) on screen. A screen movement of (30, 0)
    // therefore reads as x = 0 and y = -30 in the view.
    EXPECT_NEAR(inTurned.y, -30, 1e-9);  // 30 right on screen after the reset is up in the turned view
}

// The allowed directions form a bit mask, so left | up accepts an upward stroke, while a stroke
// outside the mask leaves the recognizer silent.
TEST_F(Gestures, SwipeDirections) {
    struct Case {
        UISwipeGestureRecognizerDirection allowed, stroke;
        bool recognized;
    };
    const Case cases[] = {
        {UISwipeGestureRecognizerDirectionRight, UISwipeGestureRecognizerDirectionRight, true},
        {UISwipeGestureRecognizerDirectionRight, UISwipeGestureRecognizerDirectionLeft, false},
        {UISwipeGestureRecognizerDirectionLeft | UISwipeGestureRecognizerDirectionUp, UISwipeGestureRecognizerDirectionUp, true},
        {UISwipeGestureRecognizerDirectionDown, UISwipeGestureRecognizerDirectionUp, false},
        {UISwipeGestureRecognizerDirectionDown, UISwipeGestureRecognizerDirectionDown, true},
    };
    for (const auto& c : cases) {
        States states;
        auto swipe = add<UISwipeGestureRecognizer>(&states);
        swipe->setDirection(c.allowed);
        input->swipe({187, 333}, c.stroke);
        EXPECT_EQ(!states.empty(), c.recognized) << c.allowed << " " << c.stroke;
        if (c.recognized) {
            EXPECT_EQ(swipe->locationInView(nullptr), CGPointMake(187, 333));
        }
        // The handler points at the states vector of this pass, which dies at the closing brace.
        // Removing the recognizer keeps it from writing there, and from competing with the next
        // case.
        view->removeGestureRecognizer(swipe);
        UIEventInjector::advance(1);
    }
    // Too slow: the same distance over two seconds.
    States states;
    auto swipe = add<UISwipeGestureRecognizer>(&states);
    // 150 points in 2 s is 75 points per second, too slow for a swipe although the direction fits.
    input->pan({100, 300}, {250, 300}, 10, 2);
    EXPECT_TRUE(states.empty());
}

TEST_F(Gestures, PinchScaleAndRotation) {
    States pinchStates;
    auto pinch = add<UIPinchGestureRecognizer>(&pinchStates);
    CGFloat lastScale = 0, velocity = 0;
    pinch->addTarget(nullptr, [&](UIGestureRecognizer&) {
        lastScale = pinch->scale();
        // Taken from changes alone, so that the action at the end of the gesture cannot replace
        // the speed measured while the fingers moved.
        if (pinch->state() == UIGestureRecognizerStateChanged) velocity = pinch->velocity();
    });
    input->pinch({187, 333}, 2, 10, 0.5);
    EXPECT_EQ(pinchStates.front(), UIGestureRecognizerStateBegan);
    EXPECT_EQ(pinchStates.back(), UIGestureRecognizerStateEnded);
    EXPECT_NEAR(lastScale, 2, 1e-9);
    EXPECT_NEAR(velocity, 2, 1e-6);  // 1 → 2 in half a second
    // Removed so that the pinch cannot compete with the rotation, which would refuse one of them
    // without a delegate's consent.
    view->removeGestureRecognizer(pinch);

    auto rotation = add<UIRotationGestureRecognizer>();
    CGFloat angle = 0;
    rotation->addTarget(nullptr, [&](UIGestureRecognizer&) { angle = rotation->rotation(); });
    input->rotate({187, 333}, M_PI / 4);
    EXPECT_NEAR(angle, M_PI / 4, 1e-9);
}

// A pinch and a rotation see the same two fingers. Without consent the one that begins first shuts
// the other out; the delegate, or the hook above it, decides whether both may run.
TEST_F(Gestures, DelegateDecidesSimultaneity) {
    struct Delegate : UIGestureRecognizerDelegate {
        bool together = false;
        bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&, UIGestureRecognizer&) override {
            return together;
        }
    };
    // The local pointer keeps the delegate alive for the whole test, and its flag can be flipped
    // between gestures without setting it again.
    auto delegate = std::make_shared<Delegate>();
    States pinchStates, rotationStates;
    auto pinch = add<UIPinchGestureRecognizer>(&pinchStates);
    auto rotation = add<UIRotationGestureRecognizer>(&rotationStates);
    // One delegate is enough: the rotation recognizer has none, yet the pinch's consent lets both
    // run.
    pinch->setDelegate(delegate);
    // Both scale and turn.
    auto gesture = [&] {
        input->touchesDown({{0, {137, 333}}, {1, {237, 333}}});
        for (int i = 1; i <= 10; ++i) {
            UIEventInjector::advance(0.03);
            // The fingers stay opposite each other around (187, 333). Over ten steps the angle
            // grows to 0.5 radians and the radius from 50 to 100, so the gesture doubles the scale
            // while it turns.
            CGFloat a = 0.05 * i, r = 50 + 5 * i;
            input->touchesMove({{0, {187 - r * std::cos(a), 333 - r * std::sin(a)}},
                               {1, {187 + r * std::cos(a), 333 + r * std::sin(a)}}});
        }
        input->touchesUp({0, 1});
        UIEventInjector::advance(1);
    };
    gesture();
    EXPECT_FALSE(pinchStates.empty());
    EXPECT_TRUE(rotationStates.empty());  // refused while the pinch runs

    pinchStates.clear();
    delegate->together = true;
    gesture();
    EXPECT_FALSE(pinchStates.empty());
    EXPECT_FALSE(rotationStates.empty());

    // The process-wide hook overrides the delegates.
    pinchStates.clear();
    rotationStates.clear();
    // The delegate still says yes at this point, so the refusal that follows comes from the hook.
    UIGestureRecognizer::setSimultaneousRecognitionHook([](UIGestureRecognizer&, UIGestureRecognizer&) { return false; });
    gesture();
    // The hook applies to the whole process and would otherwise reach the tests that run later.
    UIGestureRecognizer::setSimultaneousRecognitionHook(nullptr);
    EXPECT_FALSE(pinchStates.empty());
    EXPECT_TRUE(rotationStates.empty());
}

TEST_F(Gestures, RecognitionCancelsTheViewsTouches) {
    auto pan = add<UIPanGestureRecognizer>();
    // Each step is 20 points, so the pan begins with the first move. The view gets "cancelled" in
    // place of that move and nothing after it.
    input->pan({100, 100}, {200, 100}, 5, 0.25);
    // The recognizer sees the move first: the view never gets it.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));

    view->log.clear();
    // The pan is still recognized, but the view now keeps its touch to the end. The number of
    // moves in between is left open; the first and last entries are what counts.
    pan->setCancelsTouchesInView(false);
    input->pan({100, 100}, {200, 100}, 5, 0.25);
    EXPECT_EQ(view->log.front(), "began");
    EXPECT_EQ(view->log.back(), "ended");

    // Without recognition the view sees everything.
    view->log.clear();
    pan->setCancelsTouchesInView(true);
    input->tap({100, 100});
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));
}

// A recognizer can hold touches back from the view. If it fails, the view gets them late but in
// order; if it succeeds, the held phases are dropped.
TEST_F(Gestures, DelayedTouchesReachTheViewOnlyWhenTheRecognizerFails) {
    States states;
    auto two = add<UITapGestureRecognizer>(&states);
    two->setNumberOfTapsRequired(2);
    two->setDelaysTouchesBegan(true);
    input->touchDown({100, 100});
    EXPECT_TRUE(view->log.empty());  // held back
    input->touchUp();
    EXPECT_TRUE(view->log.empty());
    UIEventInjector::advance(0.4);  // the double tap fails
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));

    view->log.clear();
    // The double tap succeeds, so neither of the two taps reaches the view.
    input->tap({100, 100}, 2);
    EXPECT_EQ(states, States{UIGestureRecognizerStateRecognized});
    EXPECT_TRUE(view->log.empty());

    // delaysTouchesEnded (the default) alone: the view sees the touch begin but not end until the fail.
    view->log.clear();
    // The beginning now passes straight through, while the end is still held until the double tap
    // has failed.
    two->setDelaysTouchesBegan(false);
    input->tap({100, 100});
    EXPECT_EQ(view->log, std::vector<std::string>{"began"});
    UIEventInjector::advance(0.4);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Gestures, DisabledAndRefusedRecognizers) {
    States states;
    auto pan = add<UIPanGestureRecognizer>(&states);
    input->touchDown({100, 100});
    input->touchMove({150, 100});
    ASSERT_EQ(states, States{UIGestureRecognizerStateBegan});
    // The cancelled state reaches the handler during this call: the next line checks it without
    // moving time on.
    pan->setEnabled(false);  // cancels the drag in progress
    EXPECT_EQ(states.back(), UIGestureRecognizerStateCancelled);
    input->touchMove({160, 100});
    input->touchUp();
    // The rest of the touch is ignored, which leaves the two states began and cancelled.
    EXPECT_EQ(states.size(), 2u);

    struct Refuse : UIGestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
    };
    auto refuse = std::make_shared<Refuse>();
    states.clear();
    pan->setEnabled(true);
    pan->setDelegate(refuse);
    // A refusal from gestureRecognizerShouldBegin keeps the recognizer from firing at all, and so
    // the view's touch is not cancelled either.
    input->pan({100, 100}, {200, 100});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view->log.back(), "ended");  // the view keeps its touches
}

// Handlers are tied to their target: they stop when it is destroyed, and can be removed singly by
// target and action name.
TEST_F(Gestures, TargetsAreWeakAndRemovable) {
    auto tap = NSNew<UITapGestureRecognizer>();
    int fired = 0;
    {
        // Lives just for this block. The recognizer must not keep it alive, or the tap after the
        // block would count again.
        auto target = NSNew<NSObject>();
        tap->initWithTarget(target, [&](UIGestureRecognizer&) { ++fired; }, "tapped:");
        view->addGestureRecognizer(tap);
        input->tap({10, 10});
        EXPECT_EQ(fired, 1);
    }
    input->tap({10, 10});  // the target has gone
    EXPECT_EQ(fired, 1);

    auto target = NSNew<NSObject>();
    tap->addTarget(target, [&](UIGestureRecognizer&) { fired += 10; }, "a:");
    tap->addTarget(target, [&](UIGestureRecognizer&) { fired += 100; }, "b:");
    tap->removeTarget(target, "a:");
    input->tap({10, 10});
    // The handler "a:" is gone and "b:" remains, so the tap adds 100 to the earlier 1.
    EXPECT_EQ(fired, 101);
    EXPECT_EQ(tap->view(), view);

    auto other = UIView::viewWithFrame(CGRectMake(0, 0, 50, 50));
    window->addSubview(other);
    // A recognizer belongs to one view at a time, so adding it here takes it off the first view.
    other->addGestureRecognizer(tap);  // moves
    EXPECT_TRUE(view->gestureRecognizers().empty());
    EXPECT_EQ(tap->view(), other);
}

// A pan that starts 100 points in is ignored, although it moves just as far as the one starting 5
// points from the left edge.
TEST_F(Gestures, ScreenEdgePanStartsAtItsEdge) {
    States states;
    auto edge = add<UIScreenEdgePanGestureRecognizer>(&states);
    edge->setEdges(UIRectEdgeLeft);
    input->pan({100, 300}, {200, 300});
    EXPECT_TRUE(states.empty());
    input->pan({5, 300}, {105, 300});
    EXPECT_EQ(states.front(), UIGestureRecognizerStateBegan);
}

TEST_F(Gestures, TouchesCarryTapCountsAndLocations) {
    // Records tap counts and, for moves, both positions in its own coordinates. The expectations
    // inside the callback check that the event carries one touch, in total and for this view.
    struct Probe : UIView {
        std::vector<NSUInteger> taps;
        CGPoint previous{}, current{};
        void touchesBegan(const UITouchSet& t, UIEvent*) override { taps.push_back(UITouchSetAnyObject(t)->tapCount()); }
        void touchesMoved(const UITouchSet& t, UIEvent* e) override {
            auto touch = UITouchSetAnyObject(t);
            previous = touch->previousLocationInView(self<UIView>());
            current = touch->locationInView(self<UIView>());
            EXPECT_EQ(e->allTouches().size(), 1u);
            EXPECT_EQ(e->touchesForView(self<UIView>()).size(), 1u);
        }
    };
    auto probe = NSAlloc<Probe>();
    probe->initWithFrame(CGRectMake(100, 100, 100, 100));
    window->addSubview(probe);
    input->tap({150, 150}, 3);
    // Taps in quick succession at one place count up. After the pause of a second below, the count
    // starts again at 1.
    EXPECT_EQ(probe->taps, (std::vector<NSUInteger>{1, 2, 3}));
    UIEventInjector::advance(1);
    input->tap({150, 150});
    EXPECT_EQ(probe->taps.back(), 1u);
    input->touchDown({150, 150});
    input->touchMove({160, 155});
    input->touchUp();
    // The view starts at (100, 100) in the window, so the touch at (150, 150) is (50, 50) in it
    // and the move to (160, 155) is (60, 55).
    EXPECT_EQ(probe->previous, CGPointMake(50, 50));
    EXPECT_EQ(probe->current, CGPointMake(60, 55));
}

}  // namespace
