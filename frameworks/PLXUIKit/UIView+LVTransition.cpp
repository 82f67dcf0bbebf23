/*
 * Turns small integer codes into a configured layer transition, or runs a view animation with a
 * curve and a style. For the layer form, lv_transitionWithType creates the transition,
 * lv_selectTransitionType fills in the coded settings from lookup tables, and the result goes to
 * the layer of forView.
 */
#include "PLXUIKit/UIView+LVTransition.h"

#include <iterator>

#include "QuartzCore/CAMediaTimingFunction.h"

namespace LVTransition {

void lv_transitionWithType(const UIView::Ptr& view, LVTransitionType type, LVTransitionSubType subType,
                           NSTimeInterval duration, LVTransitionTimingFunction timingFunction, bool removedOnCompletion,
                           const UIView::Ptr& forView) {
    if (!forView) return;
    auto transition = CATransition::animation();
    // Only exactly 0 stands for the default; other values, negative ones included, are passed on.
    transition->setDuration(duration == 0 ? 0.8 : duration);
    lv_selectTransitionType(view, type, subType, timingFunction, transition);
    transition->setRemovedOnCompletion(removedOnCompletion);
    forView->layer()->addAnimation(transition);
}

void lv_selectTransitionType(const UIView::Ptr&, LVTransitionType type, LVTransitionSubType subType,
                             LVTransitionTimingFunction timingFunction, const CATransition::Ptr& transition) {
    if (!transition) return;
    // The published types first, then the names the platform takes without publishing them.
    static const CATransitionType kTypes[] = {
        kCATransitionFade, kCATransitionPush, kCATransitionReveal, kCATransitionMoveIn,
        "cube", "suckEffect", "oglFlip", "rippleEffect",
        "pageCurl", "pageUnCurl", "cameraIrisHollowOpen", "cameraIrisHollowClose",
    };
    // The position in each table is the code, so the order has to match the enum values in the
    // header; an entry put in the middle would shift those after it.
    static const CATransitionSubtype kSubtypes[] = {kCATransitionFromRight, kCATransitionFromLeft,
                                                    kCATransitionFromTop, kCATransitionFromBottom};
    static const CAMediaTimingFunctionName kTimings[] = {
        kCAMediaTimingFunctionDefault, kCAMediaTimingFunctionLinear, kCAMediaTimingFunctionEaseIn,
        kCAMediaTimingFunctionEaseOut, kCAMediaTimingFunctionEaseInEaseOut};
    // The codes are unsigned, so the upper bound alone keeps the index inside the table: 11 picks
    // the last type, 12 leaves the type alone.
    if (type < std::size(kTypes)) transition->setType(kTypes[type]);
    if (subType < std::size(kSubtypes)) transition->setSubtype(kSubtypes[subType]);
    if (timingFunction < std::size(kTimings))
        transition->setTimingFunction(CAMediaTimingFunction::functionWithName(kTimings[timingFunction]));
}

void lv_transitionViewWithDuration(const UIView::Ptr&, NSTimeInterval duration, UIViewAnimationCurve animationCurve,
                                   UIViewAnimationTransition transition, const UIView::Ptr& forView) {
    UIView::animateWithDuration(duration == 0 ? 0.8 : duration, [animationCurve, transition, forView] {
        // Curve and style belong to the animation being set up, so both calls stand inside the
        // block.
        UIView::setAnimationCurve(animationCurve);
        UIView::setAnimationTransition(transition, forView, true);
    });
}

}  // namespace LVTransition
