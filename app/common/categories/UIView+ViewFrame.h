#pragma once
// Frame accessors of any view by edge, centre, corner, origin and size, and small geometry changes.
//
// The application's categories UIView(Extension) and UIView(HBExtension) offer the same names with the
// same results (they name these); the in-house library's accessors of the same names agree too. Points
// in the superview's coordinates. Each setter writes the frame (or the centre) once. Calls on nil do
// nothing and answer zero. Main thread only.

#include "UIKit/UIView.h"

namespace ViewFrame {

CGFloat x(const UIView::Ptr& view);
void setX(const UIView::Ptr& view, CGFloat x);
CGFloat left(const UIView::Ptr& view);
void setLeft(const UIView::Ptr& view, CGFloat left);
CGFloat y(const UIView::Ptr& view);
void setY(const UIView::Ptr& view, CGFloat y);
CGFloat top(const UIView::Ptr& view);
void setTop(const UIView::Ptr& view, CGFloat top);
CGFloat width(const UIView::Ptr& view);
void setWidth(const UIView::Ptr& view, CGFloat width);
CGFloat height(const UIView::Ptr& view);
void setHeight(const UIView::Ptr& view, CGFloat height);
CGSize size(const UIView::Ptr& view);
void setSize(const UIView::Ptr& view, CGSize size);
CGPoint origin(const UIView::Ptr& view);
void setOrigin(const UIView::Ptr& view, CGPoint origin);
// x + width; the setter moves the view so that its right edge is there (the width kept).
CGFloat right(const UIView::Ptr& view);
void setRight(const UIView::Ptr& view, CGFloat right);
// y + height; the setter moves the view (the height kept).
CGFloat bottom(const UIView::Ptr& view);
void setBottom(const UIView::Ptr& view, CGFloat bottom);
CGFloat centerX(const UIView::Ptr& view);
void setCenterX(const UIView::Ptr& view, CGFloat centerX);
CGFloat centerY(const UIView::Ptr& view);
void setCenterY(const UIView::Ptr& view, CGFloat centerY);
CGPoint bottomRight(const UIView::Ptr& view);
CGPoint bottomLeft(const UIView::Ptr& view);
CGPoint topRight(const UIView::Ptr& view);

// Adds the offset to the centre.
void moveBy(const UIView::Ptr& view, CGPoint delta);
// Multiplies width and height by the factor; the origin stays.
void scaleBy(const UIView::Ptr& view, CGFloat scaleFactor);
// Shrinks proportionally to fit, never enlarges; the origin stays. A view taller than the target is
// scaled to its height first; then a view (still) at least as wide as the target, and not 0 wide, is
// scaled to its width.
void fitInSize(const UIView::Ptr& view, CGSize size);

}  // namespace ViewFrame
