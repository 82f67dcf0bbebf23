/*
 * Animates views through UIKit's block animations, and flips, shakes and beats their layers
 * through explicit Core Animation objects. Several two-stage effects share one helper that starts
 * the second animation from the first one's completion; the pulse and the slide go further and
 * call themselves again from a completion. Progress travels in captured arguments, not in shared
 * variables, so two effects on one view know nothing of each other and may compete for the same
 * property. Blocks that touch the view own it until their chain ends, except in the slide, which
 * may repeat without end and holds it weakly. A nil view makes an entry point return without
 * calling its finish block.
 */
#include "PLXUIKit/UIView+LVAnimation.h"

#include <algorithm>

#include "Foundation/NSLog.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAKeyframeAnimation.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIMotionEffect.h"
#include "UIKit/UIScreen.h"

namespace LVAnimation {

namespace {

// A value of exactly 0 stands for the default.
template <class T> T orDefault(T value, T fallback) { return value == 0 ? fallback : value; }

// Calling an empty std::function throws std::bad_function_call, so this test is what makes the
// start and finish blocks optional.
void callFinish(const FinishBlock& block) {
    if (block) block();
}

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// Animates one property to `first`, then to `second`, then calls the finish block.
template <class Set>
void twoSteps(const UIView::Ptr& view, NSTimeInterval duration, Set set, FinishBlock finishBlock) {
    // set is copied into both steps, and its flag tells them apart: true for the first target,
    // false for the last. The captured view pointer keeps the view alive until the second
    // completion has run.
    UIView::animateWithDuration(
        duration, [view, set] { set(*view, true); },
        [view, duration, set, finishBlock = std::move(finishBlock)](bool) {
            // The first step's finished flag is ignored, so an interrupted first step still leads
            // to the second and the view reaches its final value. The duration applies to each
            // step: 1.0 makes the effect last 2 seconds in all.
            UIView::animateWithDuration(
                duration, [view, set] { set(*view, false); }, [finishBlock](bool) { callFinish(finishBlock); });
        });
}

// One leg of the back-and-forth slide, to toX; the first leg (back = false) is followed by the way
// back to backX. Both views are held weakly, so that the endless loop ends with them instead of
// keeping them (the other view is often the sliding view's superview) alive.
void translateLeg(const std::weak_ptr<UIView>& weakView, const std::weak_ptr<UIView>& weakTopView, bool hasTopView,
                  NSTimeInterval duration, LVAnimationTranslateDirection direction, bool repeat, bool startFromEdge,
                  CGFloat toX, CGFloat backX, bool back) {
    // Ends the loop without scheduling another animation once the view has been released.
    if (weakView.expired()) return;
    // Half the duration goes to each leg, after a wait of 0.5 s that is not part of it: a duration
    // of 2 gives legs of 1 s and a round trip of 3 s.
    UIView::animateWithDuration(
        duration / 2, 0.5, 0,
        [weakView, toX] {
            // The y is read when the block runs, so a vertical move made between two legs is kept.
            if (auto v = weakView.lock()) v->setCenter(CGPointMake(toX, v->center().y));
        },
        [=](bool finished) {
            // An interrupted leg must end the chain here; going on would start a new leg right
            // after something else cancelled the slide.
            if (!finished) return;
            auto v = weakView.lock();
            if (!v) return;
            if (!back) {
                // The way back runs to backX with back set to true, so its own completion goes on
                // to the repeat test below instead of starting a third leg.
                translateLeg(weakView, weakTopView, hasTopView, duration, direction, repeat, startFromEdge, backX,
                             backX, true);
                return;
            }
            auto topView = weakTopView.lock();
            // An empty topView can mean that none was given or that it has since been released.
            // hasTopView separates the two: the first case goes on, the second stops. Starting
            // again through the public function measures both widths anew, so a resize takes
            // effect from the next round.
            if (repeat && (topView || !hasTopView))
                lv_animation_translateAroundTheView(v, topView, duration, direction, true, startFromEdge);
        });
}

// Plays one scale and lets the completion start the next. The caller starts at step 0; step must
// stay below the number of scales, as it indexes the array unchecked.
void pulseStep(const UIView::Ptr& view, NSTimeInterval stepDuration, size_t step) {
    static constexpr CGFloat kScales[] = {1.1, 0.96, 1.03, 0.985, 1.007, 1.0};
    constexpr size_t kSteps = sizeof(kScales) / sizeof(kScales[0]);
    CGFloat scale = kScales[step];
    // Stays empty for the last scale, which ends the chain.
    UIView::Completion next;
    if (step + 1 < kSteps)
        next = [view, stepDuration, step](bool finished) {
            if (finished) pulseStep(view, stepDuration, step + 1);
        };
    // Each scale is absolute, not multiplied onto the last one. It replaces any rotation or
    // translation the view had, and the closing 1.0 leaves the identity.
    UIView::animateWithDuration(
        stepDuration, [view, scale] { view->setTransform(CGAffineTransformMakeScale(scale, scale)); }, std::move(next));
}

}  // namespace

void lv_animation_scaleShowWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGFloat ratio,
                                        FinishBlock finishBlock) {
    if (!view) return;
    duration = orDefault(duration, 1.0);
    ratio = orDefault<CGFloat>(ratio, 1.6);
    // Set outside an animation block, so that the growth starts from the tiny size. It multiplies
    // the existing transform, while the two steps below assign absolute ones, so an earlier
    // rotation is animated away.
    view->setTransform(CGAffineTransformScale(view->transform(), 0.01, 0.01));
    twoSteps(
        view, duration,
        [ratio](UIView& v, bool first) {
            v.setTransform(first ? CGAffineTransformMakeScale(ratio, ratio) : CGAffineTransformIdentity);
        },
        std::move(finishBlock));
}

void lv_animation_scaleDismissWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGFloat ratio,
                                           FinishBlock finishBlock) {
    if (!view) return;
    duration = orDefault(duration, 1.0);
    ratio = orDefault<CGFloat>(ratio, 1.6);
    twoSteps(
        view, duration,
        [ratio](UIView& v, bool first) {
            // The end scale stays just above 0, because a scale of 0 gives a matrix that has no
            // inverse.
            CGFloat scale = first ? ratio : 0.0001;
            v.setTransform(CGAffineTransformMakeScale(scale, scale));
        },
        std::move(finishBlock));
}

void lv_animation_transitionWithDuration(const UIView::Ptr& view, NSTimeInterval duration,
                                         UIViewAnimationOptions startOptions, UIViewAnimationOptions finishOptions,
                                         FinishBlock finishBlock) {
    if (!view) return;
    duration = orDefault(duration, 1.5);
    // The change blocks are empty, so what is seen comes from the options alone. The second
    // transition starts whether or not the first one finished.
    UIView::transitionWithView(view, duration, startOptions, [] {},
                               [view, duration, finishOptions, finishBlock = std::move(finishBlock)](bool) {
                                   UIView::transitionWithView(view, duration, finishOptions, [] {},
                                                              [finishBlock](bool) { callFinish(finishBlock); });
                               });
}

void lv_animation_changFrameWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGRect originalFrame,
                                         CGRect newFrame, FinishBlock finishBlock) {
    if (!view) return;
    // The new frame is the first stop and the original one the last, the reverse of their order in
    // the argument list. The original frame is not applied beforehand, so it decides where the
    // view ends, not where it starts.
    twoSteps(
        view, orDefault(duration, 1.5),
        [originalFrame, newFrame](UIView& v, bool first) { v.setFrame(first ? newFrame : originalFrame); },
        std::move(finishBlock));
}

void lv_animation_changBoundsWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGRect originalBounds,
                                          CGRect newBounds, FinishBlock finishBlock) {
    if (!view) return;
    // Changing the bounds resizes the view about its layer's anchor point, by default the centre,
    // whereas a new frame also moves it. A changed bounds origin shifts the subviews.
    twoSteps(
        view, orDefault(duration, 1.5),
        [originalBounds, newBounds](UIView& v, bool first) { v.setBounds(first ? newBounds : originalBounds); },
        std::move(finishBlock));
}

void lv_animation_changCenterWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGPoint originalCenter,
                                          CGPoint newCenter, FinishBlock finishBlock) {
    if (!view) return;
    // Only the position is animated here; size and transform stay as they are.
    twoSteps(
        view, orDefault(duration, 1.5),
        [originalCenter, newCenter](UIView& v, bool first) { v.setCenter(first ? newCenter : originalCenter); },
        std::move(finishBlock));
}

void lv_animation_springWithDuration(const UIView::Ptr& view, NSTimeInterval duration, NSTimeInterval delay,
                                     CGFloat damping, CGFloat initialSpringVelocity, UIViewAnimationOptions startOptions,
                                     UIViewAnimationOptions finishOptions, FinishBlock startBlock,
                                     FinishBlock finishBlock) {
    if (!view) return;
    duration = orDefault(duration, 1.5);
    damping = orDefault<CGFloat>(damping, 1.0);
    // Because 0 selects the default, a spring without initial velocity cannot be requested with
    // exactly 0; a very small value comes close. The same holds for damping.
    CGFloat velocity = orDefault<CGFloat>(initialSpringVelocity, 1.0);
    // The view is not passed on: what moves is whatever startBlock changes, be it this view or
    // others. With an empty startBlock nothing is animated.
    UIView::animateWithDuration(
        duration, delay, damping, velocity, startOptions, [startBlock = std::move(startBlock)] { callFinish(startBlock); },
        [duration, damping, velocity, finishOptions, finishBlock = std::move(finishBlock)](bool) {
            UIView::animateWithDuration(duration, 0, damping, velocity, finishOptions, [] {},
                                        [finishBlock](bool) { callFinish(finishBlock); });
        });
}

void lv_animation_alphaWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGFloat startAlpha,
                                    CGFloat finishAlpha) {
    if (!view) return;
    duration = orDefault(duration, 1.5);
    startAlpha = orDefault<CGFloat>(startAlpha, 0.2);
    finishAlpha = orDefault<CGFloat>(finishAlpha, 1.0);
    // The start alpha is itself reached by animation, not set at once. An opaque view with the
    // defaults fades from 1 to 0.2 in 1.5 s, then back to 1 in another 1.5 s.
    UIView::animateWithDuration(
        duration, [view, startAlpha] { view->setAlpha(startAlpha); },
        [view, duration, finishAlpha](bool) {
            UIView::animateWithDuration(duration, [view, finishAlpha] { view->setAlpha(finishAlpha); });
        });
}

void lv_animation_showFromPositionType(const UIView::Ptr& view, LVAnimationPositionType positionType,
                                       NSTimeInterval duration, FinishBlock finishBlock) {
    if (!view) return;
    // Saved before the view is moved away, since it is the place the animation returns to.
    const CGPoint center = view->center();
    const CGSize size = view->frame().size;
    const CGSize screen = screenSize();
    switch (positionType) {
        // The centre goes a full height above 0, which leaves a gap of half the height: a view 100
        // high gets centre y -100 and its lower edge at -50.
        case LVAnimationPositionTypeTop: view->setCenter(CGPointMake(center.x, -size.height)); break;
        // The distance grows with the view's own x: on a screen 400 wide, a centre x of 200
        // becomes -400.
        case LVAnimationPositionTypeLeft: view->setCenter(CGPointMake(-screen.width / 2 - center.x, center.y)); break;
        // For a height of 100 on a screen 800 high the centre goes to 900, so the upper edge
        // starts at 850.
        case LVAnimationPositionTypeBottom: view->setCenter(CGPointMake(center.x, size.height + screen.height)); break;
        case LVAnimationPositionTypeRight: view->setCenter(CGPointMake(size.width + screen.width, center.y)); break;
        // For other values the centre is unchanged and nothing moves, but the finish block still
        // runs.
        default: break;
    }
    UIView::animateWithDuration(
        orDefault(duration, 1.5), [view, center] { view->setCenter(center); },
        [finishBlock = std::move(finishBlock)](bool) {
            UIView::animateWithDuration(0, [finishBlock] { callFinish(finishBlock); });
        });
}

void lv_animation_dismissFromPositionType(const UIView::Ptr& view, LVAnimationPositionType positionType,
                                          NSTimeInterval duration, FinishBlock finishBlock) {
    if (!view) return;
    const CGPoint center = view->center();
    const CGSize size = view->frame().size;
    const CGSize screen = screenSize();
    CGPoint end = center;
    switch (positionType) {
        // Here the view stops just out of sight, unlike the entry's start a full height away: a
        // height of 100 gives centre y -50 and a lower edge at exactly 0.
        case LVAnimationPositionTypeTop: end = CGPointMake(center.x, -size.height / 2); break;
        case LVAnimationPositionTypeLeft: end = CGPointMake(-screen.width / 2 - center.x, center.y); break;
        // With a height of 100 and a screen of 800 the centre ends at 850, which puts the upper
        // edge at 800.
        case LVAnimationPositionTypeBottom: end = CGPointMake(center.x, screen.height + size.height / 2); break;
        case LVAnimationPositionTypeRight: end = CGPointMake(size.width + screen.width, center.y); break;
        default: break;
    }
    duration = orDefault(duration, 1.5);
    // The target was worked out at the time of the call, so moving the view during the empty first
    // animation does not change where it ends.
    UIView::animateWithDuration(duration, [] {}, [view, duration, end, finishBlock = std::move(finishBlock)](bool) {
        UIView::animateWithDuration(
            duration, [view, end] { view->setCenter(end); }, [finishBlock](bool) { callFinish(finishBlock); });
    });
}

void lv_view_showFromScreenBottom(const UIView::Ptr& view) {
    if (!view) return;
    CGRect frame = view->frame();
    const CGFloat screenHeight = screenSize().height;
    // The view's own y is dropped and only x and the size are kept. A view 300 high on a screen of
    // 800 starts at y 800 and comes to rest at 500, against the bottom edge.
    view->setFrame(CGRectMake(frame.origin.x, screenHeight, frame.size.width, frame.size.height));
    UIView::animateWithDuration(
        0.25, 0, UIViewAnimationOptionCurveEaseOut,
        [view, frame, screenHeight] {
            view->setFrame(
                CGRectMake(frame.origin.x, screenHeight - frame.size.height, frame.size.width, frame.size.height));
        },
        nullptr);
}

void lv_animation_flipWithDuration(const UIView::Ptr& view, NSTimeInterval duration, LVAnimationFlipDirection direction) {
    if (!view) return;
    auto transition = CATransition::animation();
    transition->setType("flip");
    switch (direction) {
        case LVAnimationFlipDirectionFromTop: transition->setSubtype(kCATransitionFromTop); break;
        case LVAnimationFlipDirectionFromLeft: transition->setSubtype(kCATransitionFromLeft); break;
        case LVAnimationFlipDirectionFromBottom: transition->setSubtype(kCATransitionFromBottom); break;
        default: transition->setSubtype(kCATransitionFromRight); break;
    }
    transition->setStartProgress(0);
    transition->setEndProgress(1);
    transition->setDuration(orDefault(duration, 1.5));
    transition->setRepeatCount(1);
    // Reversing doubles the running time: the default 1.5 s there is followed by 1.5 s back.
    transition->setAutoreverses(true);
    view->layer()->addAnimation(transition, kFlipAnimationKey);
}

void lv_animation_translateAroundTheView(const UIView::Ptr& view, const UIView::Ptr& topView, NSTimeInterval duration,
                                         LVAnimationTranslateDirection direction, bool repeat, bool startFromEdge) {
    if (!view) return;
    const CGFloat w = view->frame().size.width;
    const CGFloat tw = topView ? topView->frame().size.width : 0;
    // These are centre positions that keep the view's edges inside the box: a width of 50 in a box
    // of 300 gives 25 and 275. Without topView the box width is 0, so the same view swings between
    // 25 and -25.
    const CGFloat left = w / 2, right = tw - w / 2;
    const bool fromLeft = direction == LVAnimationTranslateDirectionFromLeft;
    const CGFloat start = fromLeft ? left : right, end = fromLeft ? right : left;
    // Without this jump the first leg sets out from wherever the view is, yet the way back still
    // goes to the starting edge.
    if (startFromEdge) view->setCenter(CGPointMake(start, view->center().y));
    // Whether a topView was given is recorded now, because the weak pointer cannot tell that
    // later.
    translateLeg(view, topView, topView != nullptr, duration, direction, repeat, startFromEdge, end, start, false);
}

void lv_animation_createGradientWithColorArray(const UIView::Ptr& view, const std::vector<UIColor::Ptr>& colorArray,
                                               CGRect frame, LVAnimationGradientDirection direction) {
    if (!view) return;
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(frame);
    // Checked before the layer is inserted, so a rejected call leaves the view's layers untouched.
    if (colorArray.size() < 2) {
        NSLog("%s，渐变颜色必须要有两个及两个以上颜色，否则设置无效！",
              "-[UIView(LVAnimation) lv_animation_createGradientWithColorArray:frame:direction:]");
        return;
    }
    std::vector<CGColor> colors;
    colors.reserve(colorArray.size());
    // A nil colour becomes clear instead of being skipped, so the other colours keep their places
    // along the gradient.
    for (const auto& color : colorArray) colors.push_back(color ? color->CGColor() : UIColor::clearColor()->CGColor());
    gradient->setColors(std::move(colors));
    struct Points {
        CGPoint start, end;
    };
    // Indexed by the direction value, so the rows must stay in the order of the enum. Points are
    // in unit coordinates with y growing downwards: row 3 runs from (0, 1), bottom left, to (1,
    // 0), top right.
    static constexpr Points kPoints[] = {
        {{0.5, 0}, {0.5, 1}}, {{0, 0.5}, {1, 0.5}}, {{0, 0}, {1, 1}},
        {{0, 1}, {1, 0}},     {{1, 0}, {0, 1}},     {{1, 1}, {0, 0}},
    };
    // Compared unsigned: negative directions are out of range too.
    if (NSUInteger(direction) < sizeof(kPoints) / sizeof(kPoints[0])) {
        gradient->setStartPoint(kPoints[direction].start);
        gradient->setEndPoint(kPoints[direction].end);
    }
    // Index 0 is the very back, so a second call puts its gradient behind the first one's. The
    // layer keeps the given frame when the view is resized later.
    view->layer()->insertSublayer(gradient, 0);
}

void lv_animation_viewAnimationShake(const UIView::Ptr& view) {
    if (!view) return;
    lv_layer_animationShakeWithValue(view, 6, 5, view->layer());
}

void lv_layer_animationShakeWithValue(const UIView::Ptr& view, CGFloat value, float repeatCount,
                                      const CALayer::Ptr& withLayer) {
    // The view is tested for nil and not used after that; the animation goes to withLayer.
    if (!view || !withLayer) return;
    value = orDefault<CGFloat>(value, 5);
    repeatCount = orDefault(repeatCount, 4.0f);
    auto shake = CAKeyframeAnimation::animationWithKeyPath("transform");
    // The translations are absolute and stand in for the layer's own transform while the shake
    // runs. The stored transform is never changed, so the layer shows it again afterwards.
    shake->setValues({CATransform3DMakeTranslation(-value, 0, 0), CATransform3DMakeTranslation(0, 0, 0),
                      CATransform3DMakeTranslation(value, 0, 0)});
    shake->setAutoreverses(true);
    // One repeat is a pass there and back, 0.16 s, so the default of 4 takes 0.64 s and the 5 of
    // the plain shake 0.8 s.
    shake->setRepeatCount(repeatCount);
    shake->setDuration(0.08);
    withLayer->addAnimation(shake, kShakeAnimationKey);
}

void lv_animation_pulseViewWithDuration(const UIView::Ptr& view, NSTimeInterval duration) {
    if (!view) return;
    // The total is shared equally by the six steps: 0.6 s gives 0.1 s each. The divisor must
    // follow the number of scales in pulseStep.
    pulseStep(view, duration / 6, 0);
}

void lv_animation_heartbeatViewWithDuration(const UIView::Ptr& view, CGFloat duration) {
    if (!view) return;
    auto beat = CAKeyframeAnimation::animationWithKeyPath("transform");
    beat->setValues({CATransform3DMakeScale(0.8, 0.8, 1), CATransform3DMakeScale(1.4, 1.4, 1),
                     CATransform3DMakeScale(1.1, 1.1, 1), CATransform3DMakeScale(1, 1, 1)});
    // One time per value, as fractions of a beat: the peak of 1.4 comes at 0.2, which is 0.1 s
    // into the 0.5 s.
    beat->setKeyTimes({0.05, 0.2, 0.6, 1.0});
    beat->setFillMode(kCAFillModeForwards);
    beat->setDuration(0.5);
    // The factor 2 matches the beat of 0.5 s: a duration of 3 gives 6 beats, or 3 s. Change the
    // two together.
    beat->setRepeatCount(float(duration * 2));
    view->layer()->addAnimation(beat, kHeartbeatAnimationKey);
}

void lv_animation_applyMotionEffects(const UIView::Ptr& view) {
    if (!view) return;
    // Builds one effect that shifts the key path by up to 10 points either way as the device tilts
    // along the given axis.
    auto effect = [](const char* keyPath, UIInterpolatingMotionEffectType type) {
        auto e = NSAlloc<UIInterpolatingMotionEffect>();
        e->initWithKeyPath(keyPath, type);
        e->setMinimumRelativeValue(-10);
        e->setMaximumRelativeValue(10);
        return e;
    };
    auto group = NSNew<UIMotionEffectGroup>();
    group->setMotionEffects({effect("center.x", UIInterpolatingMotionEffectTypeTiltAlongHorizontalAxis),
                             effect("center.y", UIInterpolatingMotionEffectTypeTiltAlongVerticalAxis)});
    view->addMotionEffect(group);
}

void lv_animationWithAlpha(const UIView::Ptr& view, CGFloat alpha, NSTimeInterval duration, bool animated) {
    if (!view) return;
    if (!animated) {
        // Passed on as given; the clamping applies to the animated path.
        view->setAlpha(alpha);
        return;
    }
    // Limits the target before the animation, so an alpha of 1.3 fades to 1.
    CGFloat clamped = std::clamp<CGFloat>(alpha, 0, 1);
    UIView::animateWithDuration(duration, [view, clamped] { view->setAlpha(clamped); });
}

}  // namespace LVAnimation
