#pragma once
// The application's shadow properties of a view, kept in its layer. Set the colour before the offset:
// setting the colour resets a non-zero offset to zero. Setting the radius leaves the view unclipped.
// The namespace carries the class's name: the in-house library has a Shadow category of its own.

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace UIViewShadow {

void setShadowColor(const UIView::Ptr& view, const UIColor::Ptr& color);
UIColor::Ptr shadowColor(const UIView::Ptr& view);
void setShadowRadius(const UIView::Ptr& view, CGFloat radius);
CGFloat shadowRadius(const UIView::Ptr& view);
void setShadowOpacity(const UIView::Ptr& view, float opacity);
float shadowOpacity(const UIView::Ptr& view);
void setShadowOffset(const UIView::Ptr& view, CGSize offset);
CGSize shadowOffset(const UIView::Ptr& view);

}  // namespace UIViewShadow
