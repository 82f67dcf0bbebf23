#pragma once
// Layer transitions on a view, chosen by small integer codes, and the older block-based view
// transition with a curve and a style. The receiver plays no part: the view to animate is an argument.
// Main thread only; nothing is kept.
//
// Type codes: 0 fade, 1 push, 2 reveal, 3 move-in (the published types), 4 "cube", 5 "suckEffect",
// 6 "oglFlip", 7 "rippleEffect", 8 "pageCurl", 9 "pageUnCurl", 10 "cameraIrisHollowOpen",
// 11 "cameraIrisHollowClose"; above 11 the type stays unset (a fade). Direction codes: 0 from right,
// 1 from left, 2 from top, 3 from bottom; above 3 no subtype. Timing codes: 0 default, 1 linear, 2 ease
// in, 3 ease out, 4 ease in and out; above 4 no timing function.

#include "Foundation/NSObjCRuntime.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIView.h"

using LVTransitionType = NSUInteger;
enum : NSUInteger {
    LVTransitionTypeFade = 0,
    LVTransitionTypePush = 1,
    LVTransitionTypeReveal = 2,
    LVTransitionTypeMoveIn = 3,
    LVTransitionTypeCube = 4,
    LVTransitionTypeSuckEffect = 5,
    LVTransitionTypeOglFlip = 6,
    LVTransitionTypeRippleEffect = 7,
    LVTransitionTypePageCurl = 8,
    LVTransitionTypePageUnCurl = 9,
    LVTransitionTypeCameraIrisHollowOpen = 10,
    LVTransitionTypeCameraIrisHollowClose = 11,
};

using LVTransitionSubType = NSUInteger;
enum : NSUInteger {
    LVTransitionSubTypeFromRight = 0,
    LVTransitionSubTypeFromLeft = 1,
    LVTransitionSubTypeFromTop = 2,
    LVTransitionSubTypeFromBottom = 3,
};

using LVTransitionTimingFunction = NSUInteger;
enum : NSUInteger {
    LVTransitionTimingFunctionDefault = 0,
    LVTransitionTimingFunctionLinear = 1,
    LVTransitionTimingFunctionEaseIn = 2,
    LVTransitionTimingFunctionEaseOut = 3,
    LVTransitionTimingFunctionEaseInEaseOut = 4,
};

namespace LVTransition {

// Adds (with no key of its own) a transition of the duration (0.8 s when 0) to forView's layer.
void lv_transitionWithType(const UIView::Ptr& view, LVTransitionType type, LVTransitionSubType subType,
                           NSTimeInterval duration, LVTransitionTimingFunction timingFunction, bool removedOnCompletion,
                           const UIView::Ptr& forView);
// Sets the transition's type, subtype and timing function, each only when its code is in range.
void lv_selectTransitionType(const UIView::Ptr& view, LVTransitionType type, LVTransitionSubType subType,
                             LVTransitionTimingFunction timingFunction, const CATransition::Ptr& transition);
// A view animation of the duration (0.8 s when 0) that sets the curve and, for forView, the style
// (with caching on).
void lv_transitionViewWithDuration(const UIView::Ptr& view, NSTimeInterval duration, UIViewAnimationCurve animationCurve,
                                   UIViewAnimationTransition transition, const UIView::Ptr& forView);

}  // namespace LVTransition
