/*
 * Moves a view between its own parent and a full-screen place in the key window. Going to
 * landscape saves parent, frame and index on the view, reparents it and turns it; going back
 * animates it to its old place on screen while it is still in the window, and only then reparents
 * it. Both directions share run() for the animated and the immediate case, and the stored status
 * decides which request is accepted.
 */
#include "common/categories/UIView+BLLandscape.h"

#include <algorithm>
#include <cmath>

#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

namespace BLLandscape {

namespace {

const std::string kStatusKey = "BLLandscape.viewStatus";
const std::string kFrameKey = "BLLandscape.frame_beforeFullScreen";
const std::string kIndexKey = "BLLandscape.indexBeforeAnimation";
const std::string kParentKey = "BLLandscape.parentViewBeforeFullScreenSubstitute";
constexpr NSTimeInterval kDuration = 0.35;

// Null when the parent has been freed or there was none. The view itself must not be null, since
// the holder is then null too.
UIView::Ptr oldParent(const UIView::Ptr& view) {
    return std::dynamic_pointer_cast<UIView>(parentViewBeforeFullScreenSubstitute(view)->anyObject());
}

// Runs the geometry step and the extra animations, in an animation block or at once, then the end step.
void run(bool animated, const std::function<void()>& geometry, const Animations& animations,
         const std::function<void()>& finished) {
    auto steps = [geometry, animations] {
        geometry();
        if (animations) animations();
    };
    if (animated) {
        // The finished flag is dropped, so the end step also runs for an animation that was cut
        // short.
        UIView::animateWithDuration(kDuration, steps, [finished](bool) { finished(); });
    } else {
        steps();
        finished();
    }
}

}  // namespace

void bl_landscapeAnimated(const UIView::Ptr& view, bool animated, Animations animations, Completion complete) {
    if (!view || viewStatus(view) != 0) return;
    // Checked before anything is stored or moved, so without a key window the view stays as it
    // was, with status 0.
    auto window = lvKeyWindow();
    if (!window) return;
    setViewStatus(view, 2);
    auto parent = view->superview();
    // Read before removeFromSuperview, which clears the superview. A null parent is stored too and
    // so replaces one left from an earlier trip.
    parentViewBeforeFullScreenSubstitute(view)->setAnyObject(parent);
    CGRect frame = view->frame();
    setFrame_beforeFullScreen(view, frame);
    NSInteger index = 0;
    // Among siblings [a, view, b] this gives 1, the position at which portraitFinishedComplete
    // inserts the view again.
    if (parent) {
        const auto& siblings = parent->subviews();
        index = std::find(siblings.begin(), siblings.end(), view) - siblings.begin();
    }
    setIndexBeforeAnimation(view, index);
    // Converting to a null view means window coordinates, which keeps the view from jumping when
    // it changes parent. With a parent at (0, 100) in the window, an origin of (10, 20) becomes
    // (10, 120).
    CGRect inWindow = parent ? parent->convertRectToView(frame, nullptr) : frame;
    view->removeFromSuperview();
    view->setFrame(inWindow);
    window->addSubview(view);
    run(animated, [view] { landscapeExecute(view); }, animations,
        [view, complete] { landscpeFinishedComplete(view, complete); });
    setViewStatus(view, 1);
    refreshStatusBarOrientation(view, UIInterfaceOrientationLandscapeRight);
}

void bl_protraitAnimated(const UIView::Ptr& view, bool animated, Animations animations, Completion complete) {
    if (!view || viewStatus(view) != 1) return;
    setViewStatus(view, 2);
    run(animated, [view] { portraitExecute(view); }, animations,
        [view, complete] { portraitFinishedComplete(view, complete); });
    setViewStatus(view, 0);
    refreshStatusBarOrientation(view, UIInterfaceOrientationPortrait);
}

void landscapeExecute(const UIView::Ptr& view) {
    if (!view) return;
    auto parent = view->superview();
    if (!parent) return;
    // Size and position are set through bounds and centre because a view's frame is not meaningful
    // under a rotation. In a 375 x 667 parent the bounds become 667 x 375, which covers 375 x 667
    // after the quarter turn.
    view->setTransform(CGAffineTransformMakeRotation(M_PI_2));
    CGRect b = parent->bounds();
    view->setBounds(CGRectMake(0, 0, b.size.height, b.size.width));
    view->setCenter(parent->center());
}

void portraitExecute(const UIView::Ptr& view) {
    if (!view) return;
    // Has to come before setFrame, which is only defined for the identity transform.
    view->setTransform(CGAffineTransformIdentity);
    CGRect frame = frame_beforeFullScreen(view);
    // The saved frame is in the old parent's coordinates, but the view is still a child of the
    // window here.
    if (auto parent = oldParent(view)) frame = parent->convertRectToView(frame, nullptr);
    view->setFrame(frame);
}

void landscpeFinishedComplete(const UIView::Ptr&, const Completion& complete) {
    if (complete) complete();
}

void portraitFinishedComplete(const UIView::Ptr& view, const Completion& complete) {
    if (view) {
        view->removeFromSuperview();
        // Replaces the window coordinates that portraitExecute used with the saved frame, which is
        // right again inside the old parent. If that parent is gone, the view ends up without a
        // superview.
        view->setFrame(frame_beforeFullScreen(view));
        if (auto parent = oldParent(view)) parent->insertSubview(view, indexBeforeAnimation(view));
    }
    if (complete) complete();
}

void refreshStatusBarOrientation(const UIView::Ptr&, UIInterfaceOrientation interfaceOrientation) {
    UIApplication::sharedApplication()->setStatusBarOrientation(interfaceOrientation, true);
}

NSInteger viewStatus(const UIView::Ptr& view) {
    const NSInteger* status = view ? view->associatedValueAs<NSInteger>(kStatusKey) : nullptr;
    // A view that was never moved reads as 0, so its first landscape request is accepted.
    return status ? *status : 0;
}

void setViewStatus(const UIView::Ptr& view, NSInteger status) {
    if (view) view->setAssociatedValue(kStatusKey, status);
}

CGRect frame_beforeFullScreen(const UIView::Ptr& view) {
    const CGRect* frame = view ? view->associatedValueAs<CGRect>(kFrameKey) : nullptr;
    return frame ? *frame : CGRectZero;
}

void setFrame_beforeFullScreen(const UIView::Ptr& view, CGRect frame) {
    if (view) view->setAssociatedValue(kFrameKey, frame);
}

NSInteger indexBeforeAnimation(const UIView::Ptr& view) {
    const NSInteger* index = view ? view->associatedValueAs<NSInteger>(kIndexKey) : nullptr;
    return index ? *index : 0;
}

void setIndexBeforeAnimation(const UIView::Ptr& view, NSInteger index) {
    if (view) view->setAssociatedValue(kIndexKey, index);
}

BLSubstituteObject::Ptr parentViewBeforeFullScreenSubstitute(const UIView::Ptr& view) {
    if (!view) return nullptr;
    // One holder per view is reused for later trips; only the object in it changes.
    if (auto* holder = view->associatedValueAs<BLSubstituteObject::Ptr>(kParentKey)) return *holder;
    auto holder = NSNew<BLSubstituteObject>();
    view->setAssociatedValue(kParentKey, holder);
    return holder;
}

}  // namespace BLLandscape

namespace UIDeviceBLLandscape {

void deviceMandatoryLandscapeWithNewOrientation(UIDeviceOrientation orientation) {
    auto device = UIDevice::currentDevice();
    // Going through unknown makes the next call a real change even when the device already reports
    // the wanted orientation.
    device->setOrientation(UIDeviceOrientationUnknown);
    device->setOrientation(orientation);
}

}  // namespace UIDeviceBLLandscape
