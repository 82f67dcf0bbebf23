/*
 * Styles view layers, finds view controllers and gives views gradient backgrounds. The styling
 * calls write straight to the layer and overwrite each other's shared settings, so their order
 * matters. Gradient values take two paths at once: each setter stores the value on the view, from
 * where the getter reads it, and also hands it to the layer if that is a gradient layer. install()
 * has to run before the views are made for plain views to have such a layer.
 */
#include "common/categories/UIView+Extension.h"

#include <mutex>

#include "PLXMacros/LVSystemCommon.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"

namespace UIViewExtension {

namespace {

const std::string kColorsKey = "UIViewExtension.colors";
const std::string kLocationsKey = "UIViewExtension.locations";
const std::string kStartPointKey = "UIViewExtension.startPoint";
const std::string kEndPointKey = "UIViewExtension.endPoint";

// Null when the view is backed by another kind of layer; the setters then only store the value.
// The view must not be null.
CAGradientLayer* gradientLayer(const UIView::Ptr& view) { return dynamic_cast<CAGradientLayer*>(view->layer().get()); }

// A null view or a missing value gives T{}, which is an empty vector or the point (0, 0).
template <class T> T stored(const UIView::Ptr& view, const std::string& key) {
    if (!view) return T{};
    const T* value = view->associatedValueAs<T>(key);
    return value ? *value : T{};
}

}  // namespace

void install() {
    static std::once_flag once;
    // The hook makes a new layer on each call, so no two views share one.
    std::call_once(once, [] { UIView::setBaseLayerClassHook([] { return CAGradientLayer::layer(); }); });
}

// Also resets the border to width 0 and a clear colour. rounded(view, 8) followed by border(view,
// 1, red) leaves a radius of 0; use the four-argument form to have both.
void rounded(const UIView::Ptr& view, CGFloat cornerRadius) { rounded(view, cornerRadius, 0, nullptr); }

void border(const UIView::Ptr& view, CGFloat borderWidth, const UIColor::Ptr& color) {
    rounded(view, 0, borderWidth, color);
}

void rounded(const UIView::Ptr& view, CGFloat cornerRadius, CGFloat borderWidth, const UIColor::Ptr& color) {
    if (!view) return;
    view->layoutIfNeeded();
    const auto& layer = view->layer();
    layer->setCornerRadius(cornerRadius);
    layer->setBorderWidth(borderWidth);
    layer->setBorderColor(color ? color->CGColor() : CGColor::rgb(0, 0, 0, 0));
    view->setClipsToBounds(true);
}

void round(const UIView::Ptr& view, CGFloat cornerRadius, UIRectCorner rectCorners) {
    if (!view) return;
    // Pending layout is applied first because the path is built from the bounds. The mask is a
    // snapshot of that size, so call this again after the view is resized.
    view->layoutIfNeeded();
    auto path = UIBezierPath::bezierPathWithRoundedRect(view->bounds(), rectCorners, CGSizeMake(cornerRadius, cornerRadius));
    auto mask = CAShapeLayer::layer();
    mask->setFrame(view->bounds());
    mask->setPath(path->CGPath());
    view->layer()->setMask(mask);
}

void shadow(const UIView::Ptr& view, const UIColor::Ptr& shadowColor, CGFloat opacity, CGFloat radius, CGSize offset) {
    if (!view) return;
    // A shadow falls outside the bounds and clipping would cut it off. Calling rounded or border
    // afterwards turns clipping on again.
    view->setClipsToBounds(false);
    const auto& layer = view->layer();
    layer->setShadowColor(shadowColor ? shadowColor->CGColor() : CGColor::rgb(0, 0, 0, 1));
    layer->setShadowOpacity(float(opacity));
    layer->setShadowRadius(radius);
    layer->setShadowOffset(offset);
}

UIViewController::Ptr viewController(const UIView::Ptr& view) {
    // Starts at the next responder, so the nearest controller above the view is found first.
    for (auto next = view ? view->nextResponder() : nullptr; next; next = next->nextResponder())
        if (auto controller = std::dynamic_pointer_cast<UIViewController>(next)) return controller;
    return nullptr;
}

// The view argument is not used; the walk starts at the delegate's window.
UIViewController::Ptr currentVC(const UIView::Ptr&) {
    auto delegate = lvAppDelegateInstance();
    auto window = delegate ? delegate->window() : nullptr;
    UIViewController::Ptr controller = window ? window->rootViewController() : nullptr;
    while (controller) {
        UIViewController::Ptr next;
        // Tested before the container types, so a controller presented over a navigation
        // controller wins over its stack. With tabs whose selected navigation controller ends in
        // A, and A presenting B, the walk goes tabs, navigation, A, B.
        if (auto presented = controller->presentedViewController()) next = presented;
        else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller))
            next = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().back();
        else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller))
            next = tabs->selectedViewController();
        // A container with nothing inside stops the walk where it is.
        if (!next) break;
        controller = next;
    }
    // Looks one level down only; the child found is not searched for presented controllers or
    // children of its own.
    if (controller && !controller->childViewControllers().empty()) return controller->childViewControllers().back();
    return controller;
}

std::vector<CGColor> colors(const UIView::Ptr& view) { return stored<std::vector<CGColor>>(view, kColorsKey); }

void setColors(const UIView::Ptr& view, const std::vector<CGColor>& colors) {
    if (!view) return;
    // Stored whatever the layer is, so colors() returns these values even for a view that cannot
    // draw them.
    view->setAssociatedValue(kColorsKey, colors);
    if (auto* layer = gradientLayer(view)) layer->setColors(colors);
}

std::vector<CGFloat> locations(const UIView::Ptr& view) { return stored<std::vector<CGFloat>>(view, kLocationsKey); }

void setLocations(const UIView::Ptr& view, const std::vector<CGFloat>& locations) {
    if (!view) return;
    view->setAssociatedValue(kLocationsKey, locations);
    if (auto* layer = gradientLayer(view)) layer->setLocations(locations);
}

CGPoint startPoint(const UIView::Ptr& view) { return stored<CGPoint>(view, kStartPointKey); }

void setStartPoint(const UIView::Ptr& view, CGPoint startPoint) {
    if (!view) return;
    view->setAssociatedValue(kStartPointKey, startPoint);
    if (auto* layer = gradientLayer(view)) layer->setStartPoint(startPoint);
}

CGPoint endPoint(const UIView::Ptr& view) { return stored<CGPoint>(view, kEndPointKey); }

void setEndPoint(const UIView::Ptr& view, CGPoint endPoint) {
    if (!view) return;
    view->setAssociatedValue(kEndPointKey, endPoint);
    if (auto* layer = gradientLayer(view)) layer->setEndPoint(endPoint);
}

void setGradientBackgroundWithColors(const UIView::Ptr& view, const std::vector<UIColor::Ptr>& colors,
                                     const std::vector<CGFloat>& locations, CGPoint startPoint, CGPoint endPoint) {
    if (!view) return;
    // Null entries are left out here, so setColors gets plain colour values in the order given.
    std::vector<CGColor> values;
    for (const auto& color : colors)
        if (color) values.push_back(color->CGColor());
    // Goes through the four setters so that the values are both stored and passed to the layer;
    // earlier gradient settings are all replaced.
    setColors(view, values);
    setLocations(view, locations);
    setStartPoint(view, startPoint);
    setEndPoint(view, endPoint);
}

}  // namespace UIViewExtension
