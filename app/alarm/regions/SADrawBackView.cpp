/*
 * Creates the canvas view and picks the view that receives a touch, trying direct button and
 * collection view children before UIView's own search.
 */
#include "alarm/regions/SADrawBackView.h"

#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"

SADrawBackView::Ptr SADrawBackView::view(CGRect frame) {
    auto view = NSAlloc<SADrawBackView>();
    view->initWithFrame(frame);
    return view;
}

UIView::Ptr SADrawBackView::hitTest(CGPoint point, UIEvent* event) {
    if (!isUserInteractionEnabled() || isHidden() || alpha() <= 0.01 || !pointInside(point, event)) return nullptr;
    const auto views = subviews();
    // Reverse order starts with the frontmost child, so of two overlapping buttons the upper one
    // wins.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        const auto& subview = *it;
        if (!subview) continue;
        if (!std::dynamic_pointer_cast<UIButton>(subview) && !std::dynamic_pointer_cast<UICollectionView>(subview))
            continue;
        if (auto hit = subview->hitTest(convertPointToView(point, subview), event)) return hit;
    }
    return UIView::hitTest(point, event);
}
