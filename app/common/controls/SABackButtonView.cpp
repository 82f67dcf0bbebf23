/*
 * Lets subviews answer for a touch before the platform's own hit test, which rejects points
 * outside the view's bounds.
 */
#include "common/controls/SABackButtonView.h"

UIView::Ptr SABackButtonView::hitTest(CGPoint point, UIEvent* event) {
    if (!isUserInteractionEnabled() || isHidden() || alpha() <= 0.01) return nullptr;
    auto me = self<UIView>();
    const auto subviews = this->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        // A hit test expects the point in the receiver's own coordinates.
        CGPoint inSubview = (*it)->convertPointFromView(point, me);
        if ((*it)->hitTest(inSubview, event)) return *it;
    }
    return UIView::hitTest(point, event);
}
