#pragma once
// The application's view category: frame accessors (ViewFrame's, under this category's name too),
// corners, borders and shadows of the layer, the view's controller and the visible controller, and
// gradient backgrounds.
//
// Gradient backgrounds: once install() has run (at start-up, from NimbravaRunLoadHooks), every plain
// view, and every view subclass that does not choose its own layer class, is backed by a gradient
// layer, so any such view can show a gradient; views made before keep a plain layer. The gradient
// values are stored on the view (associated values) and passed to its layer when that is a gradient
// layer. Main thread only; calls on nil do nothing and answer nil or zero.

#include <memory>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "common/categories/UIView+ViewFrame.h"

// Named after class and category: several classes of the application have a category "Extension".
namespace UIViewExtension {

using ViewFrame::bottom, ViewFrame::bottomLeft, ViewFrame::bottomRight, ViewFrame::centerX, ViewFrame::centerY,
    ViewFrame::fitInSize, ViewFrame::height, ViewFrame::left, ViewFrame::moveBy, ViewFrame::origin, ViewFrame::right,
    ViewFrame::scaleBy, ViewFrame::setBottom, ViewFrame::setCenterX, ViewFrame::setCenterY, ViewFrame::setHeight,
    ViewFrame::setLeft, ViewFrame::setOrigin, ViewFrame::setRight, ViewFrame::setSize, ViewFrame::setTop,
    ViewFrame::setWidth, ViewFrame::setX, ViewFrame::setY, ViewFrame::size, ViewFrame::top, ViewFrame::topRight,
    ViewFrame::width, ViewFrame::x, ViewFrame::y;

// Makes the gradient layer the layer class of plain views, for views made from now on (once).
void install();

// Corner radius only (no border).
void rounded(const UIView::Ptr& view, CGFloat cornerRadius);
// Border only (corner radius 0).
void border(const UIView::Ptr& view, CGFloat borderWidth, const UIColor::Ptr& color);
// Lays the view out first, then sets the layer's corner radius, border width and colour (nil: a clear
// border colour) and clips to bounds.
void rounded(const UIView::Ptr& view, CGFloat cornerRadius, CGFloat borderWidth, const UIColor::Ptr& color);
// Lays the view out first, then masks the layer with a shape layer of the bounds rounded at the corners.
void round(const UIView::Ptr& view, CGFloat cornerRadius, UIRectCorner rectCorners);
// Stops clipping to bounds, then sets the layer's shadow (nil colour: black).
void shadow(const UIView::Ptr& view, const UIColor::Ptr& shadowColor, CGFloat opacity, CGFloat radius,
            CGSize offset);

// The first view controller on the responder chain after the view; nil when none.
UIViewController::Ptr viewController(const UIView::Ptr& view);
// The visible controller under the application delegate's window: from its root, a presented controller
// wins, a navigation controller leads to its last controller, a tab bar controller to its selected one;
// the controller reached answers its last child controller when it has children, else itself. nil
// without a window or root.
UIViewController::Ptr currentVC(const UIView::Ptr& view = nullptr);

// Gradient values: stored on the view (absent reads as empty or the zero point) and passed to a
// gradient layer.
std::vector<CGColor> colors(const UIView::Ptr& view);
void setColors(const UIView::Ptr& view, const std::vector<CGColor>& colors);
std::vector<CGFloat> locations(const UIView::Ptr& view);
void setLocations(const UIView::Ptr& view, const std::vector<CGFloat>& locations);
CGPoint startPoint(const UIView::Ptr& view);
void setStartPoint(const UIView::Ptr& view, CGPoint startPoint);
CGPoint endPoint(const UIView::Ptr& view);
void setEndPoint(const UIView::Ptr& view, CGPoint endPoint);
// The colours (in order; nil entries are skipped) become the layer's colours, then the rest is set.
void setGradientBackgroundWithColors(const UIView::Ptr& view, const std::vector<UIColor::Ptr>& colors,
                                     const std::vector<CGFloat>& locations, CGPoint startPoint, CGPoint endPoint);

// A new view of the class (made with init) with that gradient.
template <class T = UIView>
std::shared_ptr<T> gradientViewWithColors(const std::vector<UIColor::Ptr>& colors, const std::vector<CGFloat>& locations,
                                          CGPoint startPoint, CGPoint endPoint) {
    auto view = NSAlloc<T>();
    view->init();
    setGradientBackgroundWithColors(view, colors, locations, startPoint, endPoint);
    return view;
}

}  // namespace UIViewExtension
