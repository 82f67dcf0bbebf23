#pragma once
// Borders and corners of any view, read and written on its layer (as interface files set them).
//
// These are the view border accessors in force in the application: the in-house library's accessors of
// the same names (RectCorners::borderColor ..., a stored border drawn along a corner mask) are reached
// only by their own namespace. Calls on nil do nothing and answer nil or 0. Main thread only.

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace IBBorder {

// The layer's border colour; nil sets a clear border colour. Read back as a colour made from the
// layer's core colour.
UIColor::Ptr borderColor(const UIView::Ptr& view);
void setBorderColor(const UIView::Ptr& view, const UIColor::Ptr& borderColor);
CGFloat borderWidth(const UIView::Ptr& view);
void setBorderWidth(const UIView::Ptr& view, CGFloat borderWidth);
// Setting the corner radius also rasterizes the layer at the main screen's scale and clips to bounds.
CGFloat cornerRadius(const UIView::Ptr& view);
void setCornerRadius(const UIView::Ptr& view, CGFloat cornerRadius);

}  // namespace IBBorder
