/*
 * Draws inset edge shadows as gradient layers on an overlay view. The two shorter overloads only
 * fill in colour and edges and end in the one taking directions, which has
 * createShadowViewWithRadius build the overlay, then tags and adds it. The geometry is plain
 * frames computed from the bounds at that moment, so nothing here adjusts it when the view is
 * resized.
 */
#include "PLXUIKit/UIView+Shadow.h"

#include <set>

#include "QuartzCore/CAGradientLayer.h"

namespace Shadow {

namespace {

const std::vector<std::string> kAllDirections{"top", "bottom", "left", "right"};

}  // namespace

void makeInsetShadow(const UIView::Ptr& view) {
    makeInsetShadowWithRadius(view, 3, UIColor::colorWithWhite(0, 0.5), kAllDirections);
}

void makeInsetShadowWithRadius(const UIView::Ptr& view, float radius, float alpha) {
    makeInsetShadowWithRadius(view, radius, UIColor::colorWithWhite(0, alpha), kAllDirections);
}

void makeInsetShadowWithRadius(const UIView::Ptr& view, float radius, const UIColor::Ptr& color,
                               const std::vector<std::string>& directions) {
    if (!view) return;
    auto overlay = createShadowViewWithRadius(view, radius, color, directions);
    overlay->setTag(kInsetShadowViewTag);
    view->addSubview(overlay);
}

UIView::Ptr createShadowViewWithRadius(const UIView::Ptr& view, float radius, const UIColor::Ptr& color,
                                       const std::vector<std::string>& directions) {
    // Without a view the result is still an overlay, of zero size.
    const CGSize size = view ? view->bounds().size : CGSizeZero;
    const CGFloat w = size.width, h = size.height, r = radius;
    auto overlay = UIView::viewWithFrame(CGRectMake(0, 0, w, h));
    overlay->setBackgroundColor(UIColor::clearColor());
    // A decoration only: touches go to what lies beneath.
    overlay->setUserInteractionEnabled(false);

    const CGColor edge = color ? color->CGColor() : UIColor::clearColor()->CGColor();
    const CGColor clear = UIColor::clearColor()->CGColor();
    struct Band {
        CGRect frame;
        CGPoint start, end;
    };
    // The set drops repeats and fixes the order to bottom, left, right, top, whatever order the
    // caller gave.
    for (const std::string& direction : std::set<std::string>(directions.begin(), directions.end())) {
        // Start is the point on the view's edge and end the inner side, in the layer's unit
        // coordinates. For a 100 by 50 view and radius 3, bottom is the frame (0, 47, 100, 3),
        // running from its lower side upward.
        Band band;
        if (direction == "top") band = {CGRectMake(0, 0, w, r), {0.5, 0}, {0.5, 1}};
        else if (direction == "bottom") band = {CGRectMake(0, h - r, w, r), {0.5, 1}, {0.5, 0}};
        else if (direction == "left") band = {CGRectMake(0, 0, r, h), {0, 0.5}, {1, 0.5}};
        else if (direction == "right") band = {CGRectMake(w - r, 0, r, h), {1, 0.5}, {0, 0.5}};
        else continue;
        auto gradient = CAGradientLayer::layer();
        gradient->setColors({edge, clear});
        gradient->setFrame(band.frame);
        gradient->setStartPoint(band.start);
        gradient->setEndPoint(band.end);
        overlay->layer()->insertSublayer(gradient, 0);
    }
    return overlay;
}

}  // namespace Shadow
