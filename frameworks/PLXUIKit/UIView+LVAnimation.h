#pragma once
// Ready-made view animations: two-step scale, alpha, frame, bounds, centre, transition and spring
// animations ending in an optional finish block; entry and exit from a screen edge; a flip, a shake,
// a pulse and a heartbeat; a back-and-forth slide; a gradient layer; a tilt parallax.
//
// Each call builds its animations from its arguments and the view's geometry at the time of the call
// and keeps no state. An argument that has a default (named per operation) takes it when it is exactly
// 0. Positions are in the superview's coordinates; "the screen" is the main screen's bounds. Finish and
// start blocks may be empty. The two-step operations start their second step from the first one's
// completion and call the finish block from the second one's, finished or not.
// Main thread only; completions run on the main run loop's animation clock.

#include <functional>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

// Edges for the edge entry and exit; other values leave the view where it is.
using LVAnimationPositionType = NSUInteger;
enum : NSUInteger {
    LVAnimationPositionTypeTop = 0,
    LVAnimationPositionTypeLeft = 1,
    LVAnimationPositionTypeBottom = 2,
    LVAnimationPositionTypeRight = 3,
};

// Flip directions; 3 and above flip from the right.
using LVAnimationFlipDirection = NSUInteger;
enum : NSUInteger {
    LVAnimationFlipDirectionFromTop = 0,
    LVAnimationFlipDirectionFromLeft = 1,
    LVAnimationFlipDirectionFromBottom = 2,
    LVAnimationFlipDirectionFromRight = 3,
};

// Where the back-and-forth slide starts: 0 at the left edge, any other value at the right edge.
using LVAnimationTranslateDirection = NSInteger;
enum : NSInteger {
    LVAnimationTranslateDirectionFromLeft = 0,
    LVAnimationTranslateDirectionFromRight = 1,
};

// Which way the gradient's colours run; out of range (negative included) leaves the layer's points.
using LVAnimationGradientDirection = NSInteger;
enum : NSInteger {
    LVAnimationGradientDirectionTopToBottom = 0,
    LVAnimationGradientDirectionLeftToRight = 1,
    LVAnimationGradientDirectionTopLeftToBottomRight = 2,
    LVAnimationGradientDirectionBottomLeftToTopRight = 3,
    LVAnimationGradientDirectionTopRightToBottomLeft = 4,
    LVAnimationGradientDirectionBottomRightToTopLeft = 5,
};

namespace LVAnimation {

using FinishBlock = std::function<void()>;

// Layer animation keys; a second animation under the same key replaces the running one.
inline constexpr const char* kShakeAnimationKey = "plxAnimationKey_shake";
inline constexpr const char* kFlipAnimationKey = "flip";
inline constexpr const char* kHeartbeatAnimationKey = "heartbeat";

// Defaults: duration 1.0, ratio 1.6. Shrinks the current transform to 1 % at once, grows to the ratio,
// then back to the identity.
void lv_animation_scaleShowWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGFloat ratio,
                                        FinishBlock finishBlock);
// Defaults: duration 1.0, ratio 1.6. Grows to the ratio, then shrinks to 0.0001 (the view stays so).
void lv_animation_scaleDismissWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGFloat ratio,
                                           FinishBlock finishBlock);
// Default duration 1.5. Two view transitions of the view itself that change nothing: the start
// options' effect, then the finish options'.
void lv_animation_transitionWithDuration(const UIView::Ptr& view, NSTimeInterval duration,
                                         UIViewAnimationOptions startOptions, UIViewAnimationOptions finishOptions,
                                         FinishBlock finishBlock);
// Default duration 1.5 each. From wherever the view is to the new value, then to the original one.
void lv_animation_changFrameWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGRect originalFrame,
                                         CGRect newFrame, FinishBlock finishBlock);
void lv_animation_changBoundsWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGRect originalBounds,
                                          CGRect newBounds, FinishBlock finishBlock);
void lv_animation_changCenterWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGPoint originalCenter,
                                          CGPoint newCenter, FinishBlock finishBlock);
// Defaults: duration 1.5, damping 1.0, velocity 1.0 (the delay has none). A spring animation whose
// block calls startBlock (the caller changes animatable values there), then one with no delay and the
// finish options that changes nothing.
void lv_animation_springWithDuration(const UIView::Ptr& view, NSTimeInterval duration, NSTimeInterval delay,
                                     CGFloat damping, CGFloat initialSpringVelocity, UIViewAnimationOptions startOptions,
                                     UIViewAnimationOptions finishOptions, FinishBlock startBlock,
                                     FinishBlock finishBlock);

// Defaults: duration 1.5, start alpha 0.2, finish alpha 1.0 (so a finish alpha of 0 ends at 1).
void lv_animation_alphaWithDuration(const UIView::Ptr& view, NSTimeInterval duration, CGFloat startAlpha,
                                    CGFloat finishAlpha);
// Default duration 1.5. Puts the view off the screen's edge at once and animates it back; the finish
// block then runs inside an animation block of duration 0.
void lv_animation_showFromPositionType(const UIView::Ptr& view, LVAnimationPositionType positionType,
                                       NSTimeInterval duration, FinishBlock finishBlock);
// Default duration 1.5. An empty animation, then the move off the edge; the view stays there, in its
// superview.
void lv_animation_dismissFromPositionType(const UIView::Ptr& view, LVAnimationPositionType positionType,
                                          NSTimeInterval duration, FinishBlock finishBlock);
// Puts the view just below the screen and slides it up by its height in 0.25 s, easing out.
void lv_view_showFromScreenBottom(const UIView::Ptr& view);
// Default duration 1.5. A "flip" layer transition there and back (repeat 1, autoreverses) under "flip".
void lv_animation_flipWithDuration(const UIView::Ptr& view, NSTimeInterval duration, LVAnimationFlipDirection direction);
// Slides the view between the left and right edges of a box as wide as topView (from x = 0): half the
// duration each way, each leg after 0.5 s. With repeat it goes on until a leg is interrupted or the view
// is gone. The duration has no default.
void lv_animation_translateAroundTheView(const UIView::Ptr& view, const UIView::Ptr& topView, NSTimeInterval duration,
                                         LVAnimationTranslateDirection direction, bool repeat, bool startFromEdge);
// Inserts a new gradient layer with the frame beneath all the view's sublayers; fewer than two colours
// log a message and add nothing.
void lv_animation_createGradientWithColorArray(const UIView::Ptr& view, const std::vector<UIColor::Ptr>& colorArray,
                                               CGRect frame, LVAnimationGradientDirection direction);
// The shake below on the view's own layer, 6 points, 5 times.
void lv_animation_viewAnimationShake(const UIView::Ptr& view);
// Defaults: value 5, repeat count 4. Shakes the layer sideways by value points, 0.08 s a pass, there and
// back; under kShakeAnimationKey. The view plays no part.
void lv_layer_animationShakeWithValue(const UIView::Ptr& view, CGFloat value, float repeatCount,
                                      const CALayer::Ptr& withLayer);
// Six scale steps of duration / 6 (no default): 1.1, 0.96, 1.03, 0.985, 1.007, 1.0; an interrupted step
// ends the chain.
void lv_animation_pulseViewWithDuration(const UIView::Ptr& view, NSTimeInterval duration);
// A 0.5 s beat repeated 2 × duration times under kHeartbeatAnimationKey.
void lv_animation_heartbeatViewWithDuration(const UIView::Ptr& view, CGFloat duration);
// Adds a group of two tilt effects (centre x and y, -10...10 points); each call adds another.
void lv_animation_applyMotionEffects(const UIView::Ptr& view);
// Animated: the alpha clamped to 0...1 over the duration (no default). Not animated: set at once.
void lv_animationWithAlpha(const UIView::Ptr& view, CGFloat alpha, NSTimeInterval duration, bool animated);

}  // namespace LVAnimation
