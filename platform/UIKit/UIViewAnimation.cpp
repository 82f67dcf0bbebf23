// UIView's animation blocks. (Placeholder until the layer animations land: blocks apply at once.)
#include "UIKit/UIView.h"

#include "Foundation/NSRunLoop.h"

namespace {
bool animationsEnabled = true;
}

void UIView::animateWithDuration(NSTimeInterval duration, Animations animations) {
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDuration(NSTimeInterval duration, Animations animations, Completion completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(NSTimeInterval, NSTimeInterval, UIViewAnimationOptions, Animations animations,
                                 Completion completion) {
    if (animations) animations();
    if (completion) NSRunLoop::mainRunLoop()->performBlock([completion] { completion(true); });
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, CGFloat, CGFloat,
                                 UIViewAnimationOptions options, Animations animations, Completion completion) {
    animateWithDuration(duration, delay, options, std::move(animations), std::move(completion));
}

void UIView::transitionWithView(const Ptr&, NSTimeInterval duration, UIViewAnimationOptions options,
                                Animations animations, Completion completion) {
    animateWithDuration(duration, 0, options, std::move(animations), std::move(completion));
}

void UIView::transitionFromView(const Ptr& fromView, const Ptr& toView, NSTimeInterval duration,
                                UIViewAnimationOptions options, Completion completion) {
    animateWithDuration(duration, 0, options, [fromView, toView, options] {
        if (options & UIViewAnimationOptionShowHideTransitionViews) {
            if (fromView) fromView->setHidden(true);
            if (toView) toView->setHidden(false);
            return;
        }
        if (!fromView || !toView) return;
        if (auto super = fromView->superview()) {
            super->insertSubviewAbove(toView, fromView);
            fromView->removeFromSuperview();
        }
    }, std::move(completion));
}

void UIView::performWithoutAnimation(const Animations& actions) {
    if (actions) actions();
}

void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }
bool UIView::areAnimationsEnabled() { return animationsEnabled; }
void UIView::setAnimationCurve(UIViewAnimationCurve) {}
void UIView::setAnimationTransition(UIViewAnimationTransition, const Ptr&, bool) {}
NSTimeInterval UIView::inheritedAnimationDuration() { return 0; }

std::shared_ptr<CAAnimation> UIView::actionForLayer(CALayer&, const std::string&) { return nullptr; }
