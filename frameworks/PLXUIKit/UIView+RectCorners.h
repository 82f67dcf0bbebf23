#pragma once
// Rounding a chosen set of a view's corners: the view's layer gets a mask shaped as a rounded rectangle
// of the bounds (optionally inset by a padding), and the same outline can be stroked as a border.
//
// The mask is built from the bounds at the moment of the call and does not follow size changes: a view
// that changes size rounds itself again (remaskIfNecessary, or setRectCorners from its layout pass).
// Every rounding builds a new mask layer. The border is a shape layer stroked at twice the visible width
// along the outline; the mask clips its outer half, so `width` points stay visible inside the shape.
//
// State lives on the view as associated values (corners, radius, padding, masked flag, border colour,
// border width, border layer, prototype flag), owned by the view. The property setters store their value
// and redraw at once when corners, radius and padding are all stored. Main thread only.
//
// In the application, the view border accessors (borderColor / setBorderColor / borderWidth /
// setBorderWidth) are replaced by the application's own, which set the layer's border; there the border
// of this category is set through setBorderColor(view, color, width) or applyShapeLayerPrototype.

#include <memory>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace RectCorners {

// Rounding. Each call stores the values and draws anew, whether or not they changed.
void setRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius);
// Note the order of the four values: top, bottom, left, right.
void setRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius, CGFloat top, CGFloat bottom,
                    CGFloat left, CGFloat right);
void setRectCorners(const UIView::Ptr& view, UIRectCorner corners, CGFloat radius, UIEdgeInsets padding);
// YES: every corner, radius half the bounds width, no padding. NO: removes the mask and takes the
// border layer off the view (stored values and the border layer are kept for the next rounding).
void setCircular(const UIView::Ptr& view, bool circular);
bool hasBeenMasked(const UIView::Ptr& view);
// Rounds again with the stored corners, radius and padding, for the current bounds.
void remaskIfNecessary(const UIView::Ptr& view);

// Stored properties; absent values read as 0, zero insets and nil.
UIRectCorner rectCorners(const UIView::Ptr& view);
void setRectCorners(const UIView::Ptr& view, UIRectCorner corners);
// Kept at single precision, as stored by the design.
CGFloat radius(const UIView::Ptr& view);
void setRadius(const UIView::Ptr& view, CGFloat radius);
UIEdgeInsets padding(const UIView::Ptr& view);
void setPadding(const UIView::Ptr& view, UIEdgeInsets padding);
UIColor::Ptr borderColor(const UIView::Ptr& view);
void setBorderColor(const UIView::Ptr& view, UIColor::Ptr color);
// The visible width in points, single precision.
CGFloat borderWidth(const UIView::Ptr& view);
void setBorderWidth(const UIView::Ptr& view, CGFloat width);

// Border set-up; neither redraws: the border shows at the next rounding. While a prototype is in use,
// setBorderColor(view, color, width) logs a warning and changes nothing.
void setBorderColor(const UIView::Ptr& view, UIColor::Ptr color, CGFloat width);
// The layer, with its own fill and styling, becomes the border layer; its stroke colour and line width
// become the stored border. A second prototype (or nil) is ignored.
void applyShapeLayerPrototype(const UIView::Ptr& view, const CAShapeLayer::Ptr& shapeLayer);

}  // namespace RectCorners
