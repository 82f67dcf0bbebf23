/*
 * Paints a blurred copy of what lies behind the view and then a tint over it. drawRect() follows
 * the layers from this view up to the topmost one, renders the backgrounds and lower siblings
 * along that path into a reduced bitmap, blurs it and stretches it over the bounds. setEffect()
 * swaps the effect and asks for a redraw. initWithFrame() creates the content view, so it has to
 * run before layoutSubviews(), which uses that view unchecked.
 */
#include "UIKit/UIVisualEffectView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CoreGraphics/CGBlur.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {
// The affine part of a layer's transform into its superlayer (bounds coordinates to the superlayer's).
cairo_matrix_t toSuperlayer(const CALayer& layer) {
    // Both libraries compute x' = a*x + c*y + tx, so the six fields pass over in the same order.
    CGAffineTransform t = CATransform3DGetAffineTransform(layer.transformToSuperlayer());
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Draws the layer's own background (not its contents or sublayers) in its bounds coordinates.
void drawBackground(cairo_t* cr, const CALayer& layer) {
    const auto& color = layer.backgroundColor();
    if (!color || color->alpha <= 0 || layer.isHidden()) return;
    CGRect b = layer.bounds();
    // Limits the radius to half the shorter side so that corners cannot overlap: 100 by 20 with
    // radius 30 gives 10, a pill shape.
    CGFloat r = std::min({layer.cornerRadius(), b.size.width / 2, b.size.height / 2});
    cairo_new_path(cr);
    if (r > 0) {
        cairo_new_sub_path(cr);
        // Only the corners are drawn; cairo joins each arc to the end of the previous one with a
        // straight line, which makes the edges.
        cairo_arc(cr, CGRectGetMaxX(b) - r, b.origin.y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, CGRectGetMaxX(b) - r, CGRectGetMaxY(b) - r, r, 0, M_PI / 2);
        cairo_arc(cr, b.origin.x + r, CGRectGetMaxY(b) - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, b.origin.x + r, b.origin.y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    }
    cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->alpha * layer.opacity());
    cairo_fill(cr);
}
}  // namespace

void UIVisualEffectView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setOpaque(false);
    // A new size redraws the view instead of stretching the old picture.
    setContentMode(UIViewContentModeRedraw);
    _contentView = UIView::viewWithFrame(bounds());
    _contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(_contentView);
}

void UIVisualEffectView::initWithEffect(UIVisualEffect::Ptr effect) {
    initWithFrame(CGRectZero);
    _effect = std::move(effect);
}

UIVisualEffectView::Ptr UIVisualEffectView::viewWithEffect(UIVisualEffect::Ptr effect) {
    auto view = NSAlloc<UIVisualEffectView>();
    view->initWithEffect(std::move(effect));
    return view;
}

UIVisualEffectView::~UIVisualEffectView() = default;

void UIVisualEffectView::setEffect(UIVisualEffect::Ptr effect) {
    _effect = std::move(effect);
    setNeedsDisplay();
}

void UIVisualEffectView::layoutSubviews() {
    // A content view that has been moved to another superview keeps its own frame.
    if (_contentView->superview().get() == this) _contentView->setFrame(bounds());
}

void UIVisualEffectView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    // A missing effect, or one of another kind, leaves the view without even a tint.
    auto blur = std::dynamic_pointer_cast<UIBlurEffect>(_effect);
    if (!context || !blur) return;
    CGRect b = bounds();
    auto window = this->window();
    auto screen = window && window->screen() ? window->screen() : UIScreen::mainScreen();
    // Half the screen's resolution is enough for a blurred picture and leaves fewer pixels to
    // process: screen scale 3 gives 1.5, scale 1 gives 0.5.
    const CGFloat scale = std::max<CGFloat>(0.5, screen->scale() / 2);
    size_t pw = size_t(std::ceil(b.size.width * scale)), ph = size_t(std::ceil(b.size.height * scale));
    // Outside a window there is nothing to sample, so only the tint is painted.
    if (window && pw > 0 && ph > 0) {
        cairo_surface_t* backdrop = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pw), int(ph));
        auto bitmap = CGContext::makeWithSurface(backdrop, scale);
        cairo_t* cr = bitmap->cairo();
        // The chain of layers from the window down to this view.
        std::vector<CALayer*> chain;
        for (CALayer* l = layer().get(); l; l = l->superlayer().get()) chain.push_back(l);
        std::reverse(chain.begin(), chain.end());
        // Window coordinates to the backdrop: the inverse of this view's placement in the window.
        std::vector<cairo_matrix_t> down;  // each chain layer's coordinates to the window's
        cairo_matrix_t m;
        cairo_matrix_init_identity(&m);
        down.push_back(m);
        for (size_t i = 1; i < chain.size(); ++i) {
            cairo_matrix_t step = toSuperlayer(*chain[i]), next;
            // cairo applies the first operand first: layer to superlayer, then superlayer to
            // window. Entry 0 stays the identity because the topmost layer's coordinates serve as
            // the window's.
            cairo_matrix_multiply(&next, &step, &down.back());
            down.push_back(next);
        }
        cairo_matrix_t windowToSelf = down.back();
        // A placement that cannot be inverted, such as a scale of zero, skips the backdrop but
        // still gets the tint.
        if (cairo_matrix_invert(&windowToSelf) == CAIRO_STATUS_SUCCESS) {
            // Stops before the last entry, this view's own layer, so the blur never includes the
            // view itself.
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                CALayer* level = chain[i];
                cairo_save(cr);
                // cairo applies the latest transform first, so a point goes from the level to the
                // window, then to this view, and last shifts so that the bounds' origin lands on
                // the bitmap's corner.
                cairo_translate(cr, -b.origin.x, -b.origin.y);
                cairo_transform(cr, &windowToSelf);
                cairo_transform(cr, &down[i]);
                drawBackground(cr, *level);
                // The siblings drawn before the next layer on the way down.
                for (auto& sub : level->sublayers()) {
                    // Siblings from here on are drawn above the path to this view and do not
                    // belong in its backdrop.
                    if (sub.get() == chain[i + 1]) break;
                    if (sub->isHidden()) continue;
                    cairo_save(cr);
                    cairo_matrix_t s = toSuperlayer(*sub);
                    cairo_transform(cr, &s);
                    cairo_translate(cr, sub->bounds().origin.x, sub->bounds().origin.y);
                    sub->renderInContext(bitmap.get());
                    cairo_restore(cr);
                }
                cairo_restore(cr);
            }
            // The blur radius is in points and the bitmap in pixels: 20 points at scale 1.5 become
            // a sigma of 30.
            int radius = CGBoxBlurRadiusForSigma(blur->blurRadius() * scale);
            cairo_surface_flush(backdrop);
            CGBoxBlurSurface(backdrop, radius, 3, CGBlurEdge::Extend);
            cairo_t* target = context->cairo();
            cairo_save(target);
            cairo_rectangle(target, b.origin.x, b.origin.y, b.size.width, b.size.height);
            cairo_clip(target);
            cairo_translate(target, b.origin.x, b.origin.y);
            // Undoes the bitmap's scale: at 1.5, each of its pixels covers two thirds of a point.
            cairo_scale(target, 1 / scale, 1 / scale);
            cairo_set_source_surface(target, backdrop, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(target), CAIRO_FILTER_GOOD);
            // Repeats the border pixels, so smoothing at the edges does not mix in transparency.
            cairo_pattern_set_extend(cairo_get_source(target), CAIRO_EXTEND_PAD);
            cairo_paint(target);
            cairo_restore(target);
        }
        bitmap.reset();
        cairo_surface_destroy(backdrop);
    }
    CGContextSetFillColorWithColor(context, blur->tintColor());
    CGContextFillRect(context, b);
}
