/*
 * Runs layer animations against a clock that the tests move by hand, and compares the values shown
 * at chosen moments with values worked out from the timing. The model layer holds what was set,
 * the presentation layer what is shown at the current time, and a shared ticker delivers frames
 * while something moves. Later tests render layers into a bitmap to check pixels and how much was
 * redrawn. Clock, ticker and transactions are shared by the process, so tests remove endless
 * animations before they end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "QuartzCore/CAAnimationGroup.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAAnimationTicker.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAKeyframeAnimation.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "QuartzCore/CASpringAnimation.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransition.h"
#include "platform/UIKit/LayerTestSupport.h"
#include "support/Pixels.h"
#include "support/GeometryPrinters.h"
#include "support/TestSupport.h"

using namespace LayerTest;
using namespace NimbravaTest;

namespace {

// Keeps start and stop in order of arrival, with the finished flag spelt out, so that a missing,
// doubled or early call shows in the comparison.
class AnimationRecorder : public CAAnimationDelegate {
public:
    std::vector<std::string> events;
    void animationDidStart(CAAnimation&) override { events.push_back("start"); }
    void animationDidStop(CAAnimation&, bool finished) override { events.push_back(finished ? "stop finished" : "stop cancelled"); }
};

// Reads the position as shown at the current time, not the one set on the model.
CGPoint presentedPosition(const CALayer::Ptr& layer) { return layer->presentationLayer()->position(); }

// No timing function is set, so the movement is even: half the duration gives half the way.
CABasicAnimation::Ptr move(CGPoint from, CGPoint to, CFTimeInterval duration) {
    auto animation = CABasicAnimation::animationWithKeyPath("position");
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(duration);
    return animation;
}

TEST(CAAnimation, BasicPositionAtStartHalfAndEnd) {
    auto layer = CALayer::layer();
    layer->setPosition({0, 0});
    layer->addAnimation(move({0, 0}, {100, 50}, 1), "move");
    EXPECT_EQ(presentedPosition(layer), CGPointMake(0, 0));
    advance(0.5);
    EXPECT_EQ(presentedPosition(layer), CGPointMake(50, 25));
    EXPECT_EQ(layer->position(), CGPointMake(0, 0)) << "the model does not move";
    // Completion is noticed in a frame, so one frame more than the remaining half second is
    // needed.
    advance(0.5 + CAAnimationTicker::kFrameInterval);  // the first frame at or after the end
    EXPECT_FALSE(layer->animationForKey("move")) << "removed on completion";
    EXPECT_EQ(presentedPosition(layer), CGPointMake(0, 0)) << "back to the model";
    // With no animation left the ticker stops itself.
    EXPECT_FALSE(CAAnimationTicker::isRunning());
}

TEST(CAAnimation, AddingCopiesAndKeysReplace) {
    auto layer = CALayer::layer();
    auto animation = move({0, 0}, {10, 0}, 1);
    layer->addAnimation(animation, "a");
    // If the layer shared this object, x would be 500 at half time instead of 5.
    animation->setToValue(CGPointMake(1000, 0));
    advance(0.5);
    // Halfway by the clock, which earlier tests may have left at a time that does not halve exactly.
    EXPECT_NEAR(presentedPosition(layer).x, 5, 1e-6) << "the layer runs its own copy";
    EXPECT_EQ(presentedPosition(layer).y, 0);
    EXPECT_NE(layer->animationForKey("a"), animation);
    EXPECT_GT(layer->animationForKey("a")->beginTime(), 0) << "begins at the media time of adding";
    // The same key takes the place of the running animation, so "a" is listed once. The animation
    // added without a key further down runs but is not among the keys.
    layer->addAnimation(move({0, 0}, {0, 10}, 1), "a");
    layer->addAnimation(move({0, 0}, {0, 0}, 1), "b");
    layer->addAnimation(move({0, 0}, {0, 0}, 1));
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"a", "b"}));
    layer->removeAllAnimations();
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST(CAAnimation, FillForwardsHoldsTheEndWhenNotRemoved) {
    auto layer = CAShapeLayer::layer();
    layer->setStrokeEnd(0);
    auto draw = CABasicAnimation::animationWithKeyPath("strokeEnd");
    draw->setFromValue(0.0);
    draw->setToValue(1.0);
    draw->setDuration(0.45);
    // Both settings are needed: the fill mode says what to show after the end, and staying on the
    // layer keeps the animation there to show it.
    draw->setRemovedOnCompletion(false);
    draw->setFillMode(kCAFillModeForwards);
    layer->addAnimation(draw, "strokeEnd");
    // Well past the 0.45 seconds of the animation, so what is read below is the held end value.
    advance(1);
    ASSERT_TRUE(layer->animationForKey("strokeEnd"));
    EXPECT_DOUBLE_EQ(layer->presentationLayer()->valueForKeyPath("strokeEnd").floatValue(), 1);
    EXPECT_DOUBLE_EQ(layer->strokeEnd(), 0);
    EXPECT_FALSE(CAAnimationTicker::isRunning()) << "a held animation needs no frames";
}

TEST(CAAnimation, DelegateHearsStartAndStop) {
    auto layer = CALayer::layer();
    auto recorder = std::make_shared<AnimationRecorder>();
    auto animation = move({0, 0}, {10, 0}, 0.3);
    animation->setDelegate(recorder);
    layer->addAnimation(animation, "m");
    EXPECT_TRUE(recorder->events.empty()) << "nothing from inside addAnimation";
    advance(0.02);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));
    // 0.32 seconds in total, beyond the duration of 0.3.
    advance(0.3);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop finished"}));

    recorder->events.clear();
    // The same object can be added again, because the earlier run used a copy.
    layer->addAnimation(animation, "m");
    advance(0.1);
    layer->removeAnimationForKey("m");
    // The removal itself tells nothing; the stop comes with the next frame, as the start did.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start"}));
    advance(0.02);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop cancelled"}));
    advance(1);
    EXPECT_EQ(recorder->events.size(), 2u) << "stop comes once";

    recorder->events.clear();
    layer->addAnimation(animation, "m");
    layer->addAnimation(move({0, 0}, {1, 0}, 1), "m");  // replaced before its first frame
    advance(0.02);
    // The replaced animation had no frame, so it reports a cancelled stop without a start before
    // it. Its successor has no delegate.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"stop cancelled"}));
}

TEST(CAAnimation, RepeatCountAndAutoreverses) {
    // The model sits at x = -1, so a sample of -1 means that the animation is over. An
    // autoreversing cycle lasts two seconds: with a count of 1.5 the run takes 3 seconds and ends
    // after a forward leg, which is why 2.9 gives 90 and 3.1 gives -1.
    struct Case {
        float repeatCount;
        bool autoreverses;
        std::vector<std::pair<double, double>> samples;  // seconds after adding, presented x
    };
    const Case cases[] = {
        {2, false, {{0.5, 50}, {1.25, 25}, {1.75, 75}, {2.5, -1}}},
        {1, true, {{0.5, 50}, {1.0, 100}, {1.5, 50}, {1.9, 10}, {2.5, -1}}},
        {1.5, true, {{2.5, 50}, {2.9, 90}, {3.1, -1}}},
        {HUGE_VALF, false, {{10.25, 25}, {100.5, 50}}},
    };
    for (const auto& c : cases) {
        auto layer = CALayer::layer();
        layer->setPosition({-1, 0});
        auto animation = move({0, 0}, {100, 0}, 1);
        animation->setRepeatCount(c.repeatCount);
        animation->setAutoreverses(c.autoreverses);
        layer->addAnimation(animation, "m");
        double at = 0;
        for (auto [time, x] : c.samples) {
            // Sample times count from the adding, so the clock moves by the difference to the
            // previous one.
            advance(time - at);
            at = time;
            EXPECT_NEAR(presentedPosition(layer).x, x, 1e-6) << "repeat " << c.repeatCount << " at " << time;
        }
        layer->removeAllAnimations();
    }
}

TEST(CAAnimation, BeginTimeFillSpeedAndOffset) {
    // The progress is the time since the begin, times the speed, plus the offset. At double speed
    // 0.25 s gives 0.5 and x = 50; with an offset of 0.25, 0.5 s gives 0.75 and x = 75. At speed 0
    // the elapsed time drops out and the offset of 0.4 stays at x = 40.
    struct Case {
        const char* name;
        double beginDelay;
        CAMediaTimingFillMode fill;
        float speed;
        double offset;
        double at;        // seconds after adding
        double expected;  // presented x (the model is at -1)
    } cases[] = {
        {"before its begin, not filled", 1, kCAFillModeRemoved, 1, 0, 0.5, -1},
        {"before its begin, filled backwards", 1, kCAFillModeBackwards, 1, 0, 0.5, 0},
        {"after its begin", 1, kCAFillModeBackwards, 1, 0, 1.5, 50},
        {"twice the speed", 0, kCAFillModeRemoved, 2, 0, 0.25, 50},
        {"offset into the cycle", 0, kCAFillModeRemoved, 1, 0.25, 0.5, 75},
        {"frozen at its offset", 0, kCAFillModeRemoved, 0, 0.4, 5, 40},
        {"ended, filled forwards", 0, kCAFillModeForwards, 1, 0, 2, 100},
        {"ended, filled both ways", 0, kCAFillModeBoth, 1, 0, 2, 100},
    };
    for (const auto& c : cases) {
        auto layer = CALayer::layer();
        layer->setPosition({-1, 0});
        auto animation = move({0, 0}, {100, 0}, 1);
        // The begin time is a point on the media clock, not a delay, so the current time has to be
        // added. Without it the layer fills in the time of adding.
        if (c.beginDelay > 0) animation->setBeginTime(CACurrentMediaTime() + c.beginDelay);
        animation->setFillMode(c.fill);
        animation->setSpeed(c.speed);
        animation->setTimeOffset(c.offset);
        // Kept on the layer after its end, so that the fill mode can be seen in the last cases.
        animation->setRemovedOnCompletion(false);
        layer->addAnimation(animation, "m");
        advance(c.at);
        EXPECT_NEAR(presentedPosition(layer).x, c.expected, 1e-6) << c.name;
        layer->removeAllAnimations();
    }
}

TEST(CAAnimation, CumulativeRotationKeepsTurning) {
    auto ring = CALayer::layer();
    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // Just a target is given, so the turn starts from the layer's own angle of zero.
    turn->setToValue(float(M_PI / 6));
    turn->setDuration(0.1);
    turn->setCumulative(true);
    turn->setRepeatCount(HUGE_VALF);
    turn->setRemovedOnCompletion(false);
    turn->setFillMode(kCAFillModeForwards);
    ring->addAnimation(turn, "ss");
    advance(0.25);
    // After 0.25 s two cycles of 0.1 s are complete and the third is half done. Cumulative adds
    // them up to 2.5 steps; otherwise the angle would fall back to half a step.
    EXPECT_NEAR(ring->presentationLayer()->valueForKeyPath("transform.rotation.z").floatValue(), 2.5 * M_PI / 6, 1e-5);
    EXPECT_TRUE(CATransform3DIsIdentity(ring->transform()));
    EXPECT_TRUE(CAAnimationTicker::isRunning());
    // An endless animation keeps the shared ticker running, and other tests expect it to have
    // stopped.
    ring->removeAllAnimations();
}

TEST(CAAnimation, KeyframeKeyTimesAndModes) {
    auto layer = CALayer::layer();
    auto beat = CAKeyframeAnimation::animationWithKeyPath("transform.scale");
    beat->setValues({0.8, 1.4, 1.1, 1.0});
    // The first key time is not zero, so the first value holds until 0.05. Between key times the
    // values are mixed evenly: 0.125 lies halfway from 0.05 to 0.2, which gives 1.1, halfway from
    // 0.8 to 1.4.
    beat->setKeyTimes({0.05, 0.2, 0.6, 1.0});
    beat->setDuration(0.5);
    struct Sample {
        double fraction, scale;
    } samples[] = {{0.0, 0.8}, {0.05, 0.8}, {0.125, 1.1}, {0.2, 1.4}, {0.4, 1.25}, {0.8, 1.05}, {1.0, 1.0}};
    for (auto s : samples) EXPECT_NEAR(beat->valueAtFraction(s.fraction).floatValue(), s.scale, 1e-9) << s.fraction;

    beat->setCalculationMode(kCAAnimationDiscrete);
    // Discrete mode does not mix. At 0.5 the last key time reached is 0.2, so its value 1.4 stands
    // until 0.6.
    EXPECT_DOUBLE_EQ(beat->valueAtFraction(0.5).floatValue(), 1.4);
    beat->setCalculationMode(kCAAnimationPaced);  // distances 0.6, 0.3, 0.1
    // Pacing shares out the time by distance and leaves the key times aside. The whole distance is
    // 1.0, so 0.3 is half of the first stretch of 0.6: 0.8 + 0.3 = 1.1.
    EXPECT_NEAR(beat->valueAtFraction(0.3).floatValue(), 1.1, 1e-9);

    auto shake = CAKeyframeAnimation::animationWithKeyPath("transform");
    shake->setValues({CATransform3DMakeTranslation(-5, 0, 0), CATransform3DIdentity, CATransform3DMakeTranslation(5, 0, 0)});
    shake->setDuration(0.08);
    shake->setAutoreverses(true);
    shake->setRepeatCount(4);
    layer->addAnimation(shake, "plxAnimationKey_shake");
    // Without key times the three values sit at 0, 0.04 and 0.08 s. At 0.06 the shift is halfway
    // between none and 5.
    advance(0.06);
    EXPECT_NEAR(layer->presentationLayer()->transform().m41, 2.5, 1e-6);
    // Now 0.1 s have passed, 0.02 into the way back, which is the same place as 0.06 on the way
    // out.
    advance(0.04);
    EXPECT_NEAR(layer->presentationLayer()->transform().m41, 2.5, 1e-6) << "on its way back";

    auto along = CAKeyframeAnimation::animationWithKeyPath("position");
    CGPath path;
    path.moveToPoint({0, 0});
    path.addLineToPoint({30, 0});
    path.addLineToPoint({30, 10});
    along->setPath(path);
    // Falls back to a zero point if the value is of another kind, so the checks below fail instead
    // of reading through an empty result.
    CGPoint p = along->valueAtFraction(0.5).get<CGPoint>() ? *along->valueAtFraction(0.5).get<CGPoint>() : CGPoint{};
    // Progress along a path goes by length. The path is 30 + 10 = 40 long, so half is 20 along the
    // first line; counting by segments would give the corner at x = 30.
    EXPECT_NEAR(p.x, 20, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
}

TEST(CAAnimation, SpringSettlesOnTheTarget) {
    auto spring = CASpringAnimation::animationWithKeyPath("position.y");
    spring->setFromValue(0.0);
    spring->setToValue(100.0);
    spring->setDamping(8);
    CFTimeInterval settling = spring->settlingDuration();
    EXPECT_GT(settling, 0.5);
    EXPECT_LT(settling, 3);
    CGFloat peak = 0;
    // springValue is the share of the way covered, with 1 as the target, so a peak above 1 is an
    // overshoot.
    for (CGFloat t = 0; t < settling; t += 0.01) peak = std::max(peak, spring->springValue(t));
    EXPECT_GT(peak, 1.1) << "underdamped: it overshoots";
    EXPECT_NEAR(spring->springValue(settling), 1, 1e-3);
    // The critical value is 2 * sqrt(stiffness * mass) = 2 * sqrt(100) = 20, where the spring
    // comes to rest without passing the target.
    spring->setDamping(20);  // critically damped for mass 1, stiffness 100
    for (CGFloat t = 0; t < 3; t += 0.01) EXPECT_LE(spring->springValue(t), 1 + 1e-9);

    auto layer = CALayer::layer();
    spring->setDamping(8);
    // The duration has to be set to the settling time, so that the movement is not cut off before
    // the spring is at rest.
    spring->setDuration(settling);
    layer->addAnimation(spring, "spring");
    // Just short of the end, because a completed animation is removed and the model's own position
    // would show.
    advance(settling * 0.999);
    EXPECT_NEAR(presentedPosition(layer).y, 100, 0.2);
}

TEST(CAAnimation, GroupRunsChildrenOnItsTime) {
    auto layer = CALayer::layer();
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(1);
    auto slide = move({0, 0}, {100, 0}, 1);
    // Inside a group the begin time counts from the start of the group, not on the media clock.
    slide->setBeginTime(1);  // one second into the group
    auto group = CAAnimationGroup::animation();
    group->setAnimations({fade, slide});
    // Shorter than the slide needs, which would run until second 2, so the group cuts it off.
    group->setDuration(1.5);
    layer->addAnimation(group, "both");
    advance(0.5);
    auto p = layer->presentationLayer();
    EXPECT_NEAR(p->opacity(), 0.5, 1e-6);
    EXPECT_EQ(p->position(), CGPointMake(0, 0)) << "the slide has not begun";
    advance(0.75);
    // Fetched again after the clock moved, so that it tells the state at 1.25 s: the slide is a
    // quarter through.
    p = layer->presentationLayer();
    EXPECT_FLOAT_EQ(p->opacity(), 1) << "the fade ended and is not filled";
    EXPECT_NEAR(p->position().x, 25, 1e-6);
    advance(0.5);
    EXPECT_FALSE(layer->animationForKey("both")) << "the group's duration ends it";
}

TEST(CAAnimation, TransactionCompletionAfterTheLongestAnimation) {
    auto layer = CALayer::layer();
    int completions = 0;
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    // Both are added between begin and commit, which ties them to this completion block.
    layer->addAnimation(move({0, 0}, {1, 0}, 0.3), "short");
    layer->addAnimation(move({0, 0}, {1, 0}, 0.6), "long");
    CATransaction::commit();
    // At 0.4 s the short animation is over but the long one still runs, so the block has to wait.
    advance(0.4);
    EXPECT_EQ(completions, 0);
    advance(0.3);
    EXPECT_EQ(completions, 1);
    advance(1);
    EXPECT_EQ(completions, 1);

    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    // Nothing was added, yet the block is not called from inside commit; it waits for a frame.
    CATransaction::commit();
    EXPECT_EQ(completions, 1) << "without animations, in the next frame";
    advance(0.02);
    EXPECT_EQ(completions, 2);
}

TEST(CAAnimation, ImplicitActionsOfALayerOnScreen) {
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 100, 100));
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(10, 10, 20, 20));
    layer->setOpacity(1);
    root->addSublayer(layer);
    layer->setOpacity(0.5);
    EXPECT_FALSE(layer->animationForKey("opacity")) << "not rendered yet: changes at once";
    auto renderer = CARenderer::rendererWithSize({100, 100}, 1);
    renderer->setLayer(root);
    // Rendering is what puts the layer on screen. From here on a change of a property brings its
    // implicit animation.
    renderer->render();

    layer->setOpacity(0);
    auto action = layer->animationForKey("opacity");
    ASSERT_TRUE(action);
    EXPECT_DOUBLE_EQ(action->duration(), 0.25);
    // The model takes the new value at once, while the presentation moves there over the 0.25
    // seconds.
    EXPECT_FLOAT_EQ(layer->opacity(), 0);
    EXPECT_FLOAT_EQ(layer->presentationLayer()->opacity(), 0.5) << "starts from what was shown";
    advance(0.125);
    float midway = layer->presentationLayer()->opacity();
    // A wide range, since the default pacing is eased and half the time need not mean half the
    // way.
    EXPECT_GT(midway, 0.05);
    EXPECT_LT(midway, 0.45);
    advance(0.2);
    EXPECT_FALSE(layer->animationForKey("opacity"));
    EXPECT_FLOAT_EQ(layer->presentationLayer()->opacity(), 0);

    withoutActions([&] { layer->setOpacity(1); });
    EXPECT_FALSE(layer->animationForKey("opacity"));
    layer->setActions({{"opacity", nullptr}});
    layer->setOpacity(0.3);
    EXPECT_FALSE(layer->animationForKey("opacity")) << "a null action means none";
    CATransaction::begin();
    CATransaction::setAnimationDuration(1);
    // The null action covers opacity alone, so position still animates, and it takes the duration
    // of the surrounding transaction.
    layer->setPosition({50, 50});
    CATransaction::commit();
    ASSERT_TRUE(layer->animationForKey("position"));
    EXPECT_DOUBLE_EQ(layer->animationForKey("position")->duration(), 1);
    layer->removeAllAnimations();
}

TEST(CAAnimation, DelegateDecidesActionsOfItsLayer) {
    // A delegate that is asked for an action at each property change. It animates position and
    // answers null for other keys, which here means no animation.
    struct View : CALayerDelegate {
        std::vector<std::string> asked;
        bool providesActions() const override { return true; }
        std::shared_ptr<CAAnimation> actionForLayer(CALayer& layer, const std::string& key) override {
            asked.push_back(key);
            if (key != "position") return nullptr;
            auto a = CABasicAnimation::animationWithKeyPath(key);
            // No target is set, so the animation runs from this value to the model's new one: (0,
            // 0) to (10, 10), and (5, 5) after half a second.
            a->setFromValue(layer.valueForKeyPath(key));  // still the old value here
            a->setDuration(1);
            return a;
        }
    };
    auto view = std::make_shared<View>();
    auto layer = CALayer::layer();
    layer->setDelegate(view);
    layer->setPosition({10, 10});
    // The layer has not been rendered, yet the delegate is still asked. Being on screen matters
    // for the default actions, not for these.
    layer->setOpacity(0.5);
    EXPECT_EQ(view->asked, (std::vector<std::string>{"position", "opacity"}));
    ASSERT_TRUE(layer->animationForKey("position"));
    EXPECT_FALSE(layer->animationForKey("opacity"));
    EXPECT_EQ(presentedPosition(layer), CGPointMake(0, 0));
    advance(0.5);
    EXPECT_EQ(presentedPosition(layer), CGPointMake(5, 5));
    layer->removeAllAnimations();
}

TEST(CAAnimation, StrokeAnimationRedrawsTheShapeEachFrame) {
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 40, 40));
    auto mark = CAShapeLayer::layer();
    CGPath path;
    path.moveToPoint({5, 20});
    path.addLineToPoint({35, 20});
    mark->setPath(path);
    mark->setStrokeColor(CGColor::rgb(0, 0, 0));
    mark->setFillColor(CGColor::clear());
    mark->setLineWidth(4);
    // Nothing of the line is drawn in the first render, so the pixels found later come from the
    // animation.
    mark->setStrokeEnd(0);
    root->addSublayer(mark);
    auto renderer = CARenderer::rendererWithSize({40, 40}, 1);
    renderer->setLayer(root);
    renderer->render();
    auto draw = CABasicAnimation::animationWithKeyPath("strokeEnd");
    draw->setFromValue(0.0);
    draw->setToValue(1.0);
    draw->setDuration(0.45);
    draw->setRemovedOnCompletion(false);
    draw->setFillMode(kCAFillModeForwards);
    mark->addAnimation(draw, "strokeEnd");
    // Half of 0.45 s. The line is 30 long from x = 5, so it now ends at x = 20, between the two
    // pixels checked below.
    advance(0.225);
    renderer->render();
    // The shape alone is drawn anew; the root keeps its content.
    EXPECT_EQ(renderer->stats().layersDisplayed, 1u);
    EXPECT_EQ(pixelAt(*renderer, 10, 20).a, 255);
    EXPECT_EQ(pixelAt(*renderer, 30, 20).a, 0) << "half drawn";
    // 0.725 s in total, past the end, where the fill mode keeps the line whole.
    advance(0.5);
    renderer->render();
    EXPECT_EQ(pixelAt(*renderer, 30, 20).a, 255) << "held at the end";
    // A second render without any change in between, which has nothing to recompose.
    renderer->render();
    EXPECT_EQ(renderer->stats().pixelsRecomposed, 0u) << "no frames once held";
}

TEST(CAAnimation, TransitionOfAnUnpublishedTypeIsDrawnAsItsNearestType) {
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 100, 50));
    root->setBackgroundColor(CGColor::rgb(1, 0, 0));
    auto renderer = CARenderer::rendererWithSize({100, 50}, 1);
    renderer->setLayer(root);
    renderer->render();
    auto cube = CATransition::animation();
    // This name has no drawing of its own, so drawnType tells which known type takes its place.
    cube->setType("cube");
    cube->setSubtype(kCATransitionFromRight);
    cube->setDuration(1);
    EXPECT_EQ(cube->drawnType(), kCATransitionPush);
    // Without actions, so that the colour does not fade by itself while the transition runs.
    withoutActions([&] { root->setBackgroundColor(CGColor::rgb(0, 0, 1)); });
    root->addAnimation(cube, "ignored");
    // A transition is filed under its own fixed key, whatever key the caller passes.
    EXPECT_EQ(root->animationKeys(), std::vector<std::string>{kCATransition});
    advance(0.5);
    renderer->render();
    // Halfway through a push from the right: the old red on the left half, the new blue on the right.
    EXPECT_TRUE(pixelAt(*renderer, 20, 25).near(Pixel{255, 255, 0, 0}, 8));
    EXPECT_TRUE(pixelAt(*renderer, 80, 25).near(Pixel{255, 0, 0, 255}, 8));
    // 1.1 s in total: the push is over and the new blue fills the left half too.
    advance(0.6);
    renderer->render();
    EXPECT_TRUE(pixelAt(*renderer, 20, 25).near(Pixel{255, 0, 0, 255}, 8));

    // On a layer never shown before, a fade brings the new picture in over nothing.
    auto fresh = CALayer::layer();
    fresh->setFrame(CGRectMake(0, 0, 50, 50));
    fresh->setBackgroundColor(CGColor::rgb(0, 1, 0));
    auto fade = CATransition::animation();
    fade->setDuration(1);
    // Added before the layer joins the tree, so the transition is waiting when the layer is first
    // rendered.
    fresh->addAnimation(fade);
    withoutActions([&] { root->addSublayer(fresh); });
    renderer->render();
    advance(0.5);
    renderer->render();
    // Halfway the green is at about half strength over the blue root, somewhere near 128.
    Pixel mixed = pixelAt(*renderer, 25, 25);
    EXPECT_GT(mixed.g, 90);
    EXPECT_LT(mixed.g, 170);

    for (const char* type : {"oglFlip", "flip"}) {
        auto t = CATransition::animation();
        t->setType(type);
        EXPECT_EQ(t->drawnType(), "flip");
    }
    for (const char* type : {"suckEffect", "rippleEffect", "cameraIrisHollowOpen", "cameraIrisHollowClose"}) {
        auto t = CATransition::animation();
        t->setType(type);
        EXPECT_EQ(t->drawnType(), kCATransitionFade);
    }
    auto curl = CATransition::animation();
    curl->setType("pageCurl");
    EXPECT_EQ(curl->drawnType(), kCATransitionReveal);
    curl->setType("pageUnCurl");
    EXPECT_EQ(curl->drawnType(), kCATransitionMoveIn);
}

TEST(CAAnimation, SpinningMaskedRingRecomposesOnlyItself) {
    // A loading ring: four gradient quarters under a stroked circle as mask, turning for ever.
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 200, 200));
    root->setBackgroundColor(CGColor::rgb(0, 0, 0));
    auto ring = CALayer::layer();
    ring->setBounds(CGRectMake(0, 0, 20, 20));
    ring->setPosition({100, 100});
    for (int i = 0; i < 4; ++i) {
        auto quarter = CAGradientLayer::layer();
        quarter->setBounds(CGRectMake(0, 0, 10, 10));
        // Goes round from the top right: (15, 5), (15, 15), (5, 15), (5, 5).
        quarter->setPosition({i == 0 || i == 1 ? 15.0 : 5.0, i == 1 || i == 2 ? 15.0 : 5.0});
        // Each quarter starts at the alpha where the one before it ended: 0.3 to 0.475 first,
        // 0.825 to 1 last. The ring therefore brightens without steps up to the seam.
        quarter->setColors({CGColor::white(1, 0.3 + 0.175 * i), CGColor::white(1, 0.475 + 0.175 * i)});
        ring->addSublayer(quarter);
    }
    auto mask = CAShapeLayer::layer();
    mask->setBounds(CGRectMake(0, 0, 16, 16));
    mask->setPosition({10, 10});
    CGPath circle;
    // A corner radius of half the side turns the square into a circle of radius 8.
    circle.addRoundedRect(CGRectMake(0, 0, 16, 16), 8, 8);
    mask->setPath(circle);
    // The fill must be clear, or the mask would let the whole disc through instead of a ring.
    mask->setFillColor(CGColor::clear());
    mask->setStrokeColor(CGColor::rgb(0, 0, 1));
    mask->setLineWidth(2);
    mask->setStrokeStart(0.015);
    mask->setStrokeEnd(0.985);
    ring->setMask(mask);
    root->addSublayer(ring);
    // At scale 2 the point (100, 100) is the pixel (200, 200), and the stroke at radius 8 crosses
    // the column at pixel row 216.
    auto renderer = CARenderer::rendererWithSize({200, 200}, 2);
    renderer->setLayer(root);
    renderer->render();
    renderer->writeToPNG(NimbravaTest::artifactPath("layer-masked-ring.png"));
    // The four gradients and the mask. The root has just a background colour and the ring has no
    // content of its own.
    EXPECT_EQ(renderer->stats().layersDisplayed, 5u);
    EXPECT_GT(pixelAt(*renderer, 200, 216).r, 60) << "the ring's bottom edge shows";
    EXPECT_EQ(pixelAt(*renderer, 200, 200).r, 0) << "its middle is masked away";

    auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    turn->setToValue(float(M_PI / 6));
    turn->setDuration(0.1);
    turn->setCumulative(true);
    turn->setRepeatCount(HUGE_VALF);
    turn->setRemovedOnCompletion(false);
    turn->setFillMode(kCAFillModeForwards);
    ring->addAnimation(turn, "ss");
    for (int frame = 0; frame < 5; ++frame) {
        advance(CAAnimationTicker::kFrameInterval);
        renderer->render();
        EXPECT_EQ(renderer->stats().layersDisplayed, 0u) << "turning redraws no store";
        // The 20-point square turned by 45 degrees spans about 28.3 points, or 57 pixels, which
        // fits within 64.
        EXPECT_LE(renderer->stats().pixelsRecomposed, 64u * 64u) << "only around the ring";
        EXPECT_GT(renderer->stats().pixelsRecomposed, 0u);
    }
    ring->removeFromSuperlayer();
}

TEST(CATransaction, ImplicitTransactionEndsWithThePass) {
    // Set outside any begin, so this goes into the implicit transaction, which stays open until
    // the run loop's pass.
    CATransaction::setDisableActions(true);
    CATransaction::setAnimationDuration(2);
    EXPECT_TRUE(CATransaction::disableActions());
    CATransaction::begin();
    EXPECT_TRUE(CATransaction::disableActions()) << "nested transactions start with the outer settings";
    EXPECT_DOUBLE_EQ(CATransaction::animationDuration(), 2);
    // Ends the nested transaction; the implicit one is still open.
    CATransaction::commit();
    // The pass closes the implicit transaction, and the settings return to their defaults.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_FALSE(CATransaction::disableActions());
    EXPECT_DOUBLE_EQ(CATransaction::animationDuration(), 0.25);
}

TEST(CAAnimation, GradientColoursRunThroughKeyFrames) {
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(CGRectMake(0, 0, 10, 10));
    auto rainbow = CAKeyframeAnimation::animationWithKeyPath("colors");
    // Each key frame is a whole list of colours, and lists are mixed place by place. Halfway, the
    // first place lies between red and blue.
    rainbow->setValues({std::vector<CGColor>{CGColor::rgb(1, 0, 0), CGColor::rgb(0, 1, 0)},
                        std::vector<CGColor>{CGColor::rgb(0, 0, 1), CGColor::rgb(1, 0, 0)}});
    rainbow->setDuration(6);
    rainbow->setRemovedOnCompletion(false);
    rainbow->setRepeatCount(FLT_MAX);
    gradient->addAnimation(rainbow, "chromateAnimate");
    // Half of the 6 seconds, so both end colours count equally.
    advance(3);
    auto colors = std::static_pointer_cast<CAGradientLayer>(gradient->presentationLayer())->colors();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_NEAR(colors[0].red, 0.5, 1e-6);
    EXPECT_NEAR(colors[0].blue, 0.5, 1e-6);
    EXPECT_TRUE(gradient->colors().empty()) << "the model keeps its own";
    gradient->removeAllAnimations();
}

TEST(CAMediaTimingFunction, NamedCurves) {
    // Ease-in and ease-out mirror each other, so their values at 0.5 add up to 1: 0.3153 + 0.6847.
    struct Case {
        CAMediaTimingFunctionName name;
        double x, y;
    } cases[] = {{kCAMediaTimingFunctionLinear, 0.3, 0.3},
                 {kCAMediaTimingFunctionEaseInEaseOut, 0.5, 0.5},
                 {kCAMediaTimingFunctionEaseIn, 0.5, 0.3153},
                 {kCAMediaTimingFunctionEaseOut, 0.5, 0.6847},
                 {kCAMediaTimingFunctionDefault, 0.5, 0.8024}};
    for (auto& c : cases) {
        auto f = CAMediaTimingFunction::functionWithName(c.name);
        EXPECT_NEAR(f->evaluate(c.x), c.y, 2e-3) << c.name;
        EXPECT_DOUBLE_EQ(f->evaluate(0), 0);
        EXPECT_DOUBLE_EQ(f->evaluate(1), 1);
    }
    float point[2];
    // Index 0 is the fixed start of the curve, so 1 is the first point that shapes it.
    CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn)->getControlPointAtIndex(1, point);
    EXPECT_FLOAT_EQ(point[0], 0.42f);
}

TEST(CALayerKeyPaths, ReadAndWriteThroughKeyPaths) {
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 10, 20));
    EXPECT_TRUE(layer->setValue(CGFloat(40), "bounds.size.width"));
    // Writing one part leaves the others alone: the height is still 20.
    EXPECT_EQ(layer->bounds().size, CGSizeMake(40, 20));
    EXPECT_TRUE(layer->setValue(CGFloat(7), "position.y"));
    EXPECT_EQ(layer->position(), CGPointMake(0, 7));
    // The three writes build up one transform, each keeping the parts set before it. That is why
    // scale, angle and shift can all be read back below.
    EXPECT_TRUE(layer->setValue(CGFloat(2), "transform.scale"));
    EXPECT_TRUE(layer->setValue(CGFloat(M_PI / 2), "transform.rotation"));
    EXPECT_TRUE(layer->setValue(CGFloat(5), "transform.translation.x"));
    EXPECT_NEAR(layer->valueForKeyPath("transform.scale.x").floatValue(), 2, 1e-9);
    EXPECT_NEAR(layer->valueForKeyPath("transform.rotation.z").floatValue(), M_PI / 2, 1e-9);
    EXPECT_NEAR(layer->transform().m41, 5, 1e-9);
    EXPECT_NEAR(layer->transform().m12, 2, 1e-9) << "scale 2 turned a quarter";
    // A refused write reports false: a point cannot go into a number, and an unknown key has no
    // place to go.
    EXPECT_FALSE(layer->setValue(CGPointMake(1, 1), "opacity")) << "wrong kind";
    EXPECT_FALSE(layer->setValue(CGFloat(1), "noSuchKey"));
    EXPECT_TRUE(layer->valueForKeyPath("noSuchKey").isNil());
    EXPECT_EQ(*layer->valueForKeyPath("backgroundColor").get<CGColor>(), CGColor::clear());
}

TEST(CATransform3D, DecomposesAndInterpolatesByParts) {
    CATransform3D perspective = CATransform3DIdentity;
    // The usual perspective entry. The last case mixes it with a rotation, so m34 is among the
    // values that must survive.
    perspective.m34 = -1.0 / 500;
    const CATransform3D cases[] = {
        CATransform3DMakeRotation(0.7, 0, 0, 1),
        CATransform3DRotate(CATransform3DMakeTranslation(10, -4, 2), 1.1, 0, 1, 0),
        CATransform3DScale(CATransform3DMakeRotation(-0.4, 1, 0, 0), 2, 0.5, 1),
        CATransform3DRotate(perspective, M_PI / 3, 0, 1, 0),
    };
    for (const auto& t : cases) {
        CATransform3DComponents c;
        ASSERT_TRUE(CATransform3DDecompose(t, &c));
        // Taking a matrix apart and putting it together again must give the same matrix.
        CATransform3D back = CATransform3DCompose(c);
        EXPECT_NEAR(back.m11, t.m11, 1e-9);
        EXPECT_NEAR(back.m34, t.m34, 1e-12);
        EXPECT_NEAR(back.m41, t.m41, 1e-9);
    }
    // Half a turn about z by parts turns, where element-wise mixing would shrink it to nothing.
    CATransform3D half = CATransform3DInterpolate(CATransform3DIdentity, CATransform3DMakeRotation(M_PI * 0.9, 0, 0, 1), 0.5);
    // The length of the turned x axis. Mixing the elements would leave it at cos(81 degrees),
    // about 0.16.
    EXPECT_NEAR(std::hypot(half.m11, half.m12), 1, 1e-9);
    CATransform3D shear = CATransform3DIdentity;
    shear.m21 = 0.5;
    // A sheared matrix is refused, and with a null result pointer the call just answers whether
    // the parts can be found.
    EXPECT_FALSE(CATransform3DDecompose(shear, nullptr));
}

}  // namespace
