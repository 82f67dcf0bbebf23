/*
 * Reads and writes a view's border and corners directly on its layer. Nothing is stored here, so
 * the getters also show changes made to the layer by other code.
 */
#include "common/categories/UIView+IBBorder.h"

#include "UIKit/UIScreen.h"

namespace IBBorder {

UIColor::Ptr borderColor(const UIView::Ptr& view) {
    return view ? UIColor::colorWithCGColor(view->layer()->borderColor()) : nullptr;
}

void setBorderColor(const UIView::Ptr& view, const UIColor::Ptr& borderColor) {
    // Without a colour the border becomes fully transparent, while its width stays as it was.
    if (view) view->layer()->setBorderColor(borderColor ? borderColor->CGColor() : CGColor::rgb(0, 0, 0, 0));
}

CGFloat borderWidth(const UIView::Ptr& view) { return view ? view->layer()->borderWidth() : 0; }

void setBorderWidth(const UIView::Ptr& view, CGFloat borderWidth) {
    if (view) view->layer()->setBorderWidth(borderWidth);
}

CGFloat cornerRadius(const UIView::Ptr& view) { return view ? view->layer()->cornerRadius() : 0; }

void setCornerRadius(const UIView::Ptr& view, CGFloat cornerRadius) {
    if (!view) return;
    const auto& layer = view->layer();
    layer->setCornerRadius(cornerRadius);
    // The scale has to match the screen: a layer rasterized at scale 1 looks blurred on a 2x or 3x
    // display.
    layer->setRasterizationScale(UIScreen::mainScreen()->scale());
    layer->setShouldRasterize(true);
    view->setClipsToBounds(true);
}

}  // namespace IBBorder
