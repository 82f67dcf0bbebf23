/*
 * Passes shadow properties through to the view's layer, which holds all of the state. The setters
 * are not independent: the colour setter also touches the offset, and the radius setter also
 * touches clipping.
 */
#include "common/categories/UIView+Shadow.h"

namespace UIViewShadow {

void setShadowColor(const UIView::Ptr& view, const UIColor::Ptr& color) {
    if (!view) return;
    view->layer()->setShadowColor(color ? color->CGColor() : CGColor());
    // Offset (0, 2) followed by a colour ends as (0, 0); the colour followed by the offset keeps
    // (0, 2). A zero offset is not written again.
    if (!CGSizeEqualToSize(view->layer()->shadowOffset(), CGSizeZero)) view->layer()->setShadowOffset(CGSizeZero);
}

UIColor::Ptr shadowColor(const UIView::Ptr& view) {
    return view ? UIColor::colorWithCGColor(view->layer()->shadowColor()) : nullptr;
}

void setShadowRadius(const UIView::Ptr& view, CGFloat radius) {
    if (!view) return;
    view->layer()->setShadowRadius(radius);
    view->layer()->setMasksToBounds(true);
    // In UIKit this writes the same setting as the layer's masksToBounds, so the later call wins.
    // In the other order the view would clip, and its shadow would be cut off.
    view->setClipsToBounds(false);
}

CGFloat shadowRadius(const UIView::Ptr& view) { return view ? view->layer()->shadowRadius() : 0; }

void setShadowOpacity(const UIView::Ptr& view, float opacity) {
    if (view) view->layer()->setShadowOpacity(opacity);
}

float shadowOpacity(const UIView::Ptr& view) { return view ? view->layer()->shadowOpacity() : 0; }

void setShadowOffset(const UIView::Ptr& view, CGSize offset) {
    if (view) view->layer()->setShadowOffset(offset);
}

CGSize shadowOffset(const UIView::Ptr& view) { return view ? view->layer()->shadowOffset() : CGSizeZero; }

}  // namespace UIViewShadow
