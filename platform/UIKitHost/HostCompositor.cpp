/*
 * Keeps one screen-sized picture up to date from the windows' own renderers. An update first picks
 * the surface, the borrowed target or an own one, then renders the changed windows while gathering
 * their damage in picture pixels, and finally repaints only those rectangles, back to front. The
 * list of windows and frames from the last update decides whether partial damage is enough. A
 * separate path draws everything from the layers and touches none of this state.
 */
#include "UIKitHost/HostCompositor.h"

#include <cairo.h>

#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

// A window destroyed since the last update locks to null and so differs from a living one in its
// place, which forces a full repaint.
bool HostCompositor::Shown::operator==(const Shown& other) const {
    return window.lock() == other.window.lock() && CGRectEqualToRect(frame, other.frame);
}

HostCompositor::HostCompositor() = default;

HostCompositor::~HostCompositor() {
    // Only the own surface is released; the target is borrowed and belongs to the caller.
    if (_own) cairo_surface_destroy(_own);
}

void HostCompositor::setTarget(cairo_surface_t* target) {
    if (target == _target) return;
    // With no surface left, surface() returns null until the next update, which then also reports
    // a changed size.
    if (_surface == _target) _surface = nullptr;  // the old target may go away now
    _target = target;
    _retarget = true;
}

bool HostCompositor::update() {
    auto screen = UIScreen::mainScreen();
    const CGFloat scale = screen->scale();
    const CGSize points = screen->bounds().size;
    const size_t width = size_t(std::lround(points.width * scale)), height = size_t(std::lround(points.height * scale));
    _damage.clear();
    // Compared before the new size is stored below; the other way round a change would go
    // unnoticed.
    _sizeChanged = !_surface || width != _width || height != _height;
    _width = width;
    _height = height;
    // The target while it has the picture's size, else a surface of its own.
    cairo_surface_t* into = _target && size_t(cairo_image_surface_get_width(_target)) == width &&
                                    size_t(cairo_image_surface_get_height(_target)) == height
                                ? _target
                                : nullptr;
    if (!into) {
        // The own surface is kept while a target is in use and remade only when its size no longer
        // fits.
        if (_own && (size_t(cairo_image_surface_get_width(_own)) != width ||
                     size_t(cairo_image_surface_get_height(_own)) != height)) {
            cairo_surface_destroy(_own);
            _own = nullptr;
        }
        if (!_own) _own = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width), int(height));
        into = _own;
    }
    // In each of these cases the surface does not hold the previous frame, so repainting only the
    // damage would leave wrong pixels around it. The last test catches a switch between target and
    // own surface, as when the target stops matching the size.
    const bool whole = _sizeChanged || _retarget || into != _surface;
    _retarget = false;
    _surface = into;

    // Render what changed, and see which windows show where.
    std::vector<Shown> shown;
    std::vector<CGRect> damage;
    // These strong references keep the windows alive until the painting below is done, since Shown
    // holds them weakly. Both lists are filled together, so index i means the same window in each.
    std::vector<std::shared_ptr<UIWindow>> windows;
    eachShown([&](const std::shared_ptr<UIWindow>& window, CGRect pixels) {
        auto& renderer = window->renderer();
        // Remembered from before the render, so that an unchanged window does not add its old
        // lastDamage again.
        bool changed = renderer->needsRender();
        if (changed) window->render();
        pixels.size = CGSizeMake(CGFloat(renderer->pixelWidth()), CGFloat(renderer->pixelHeight()));
        shown.push_back({window, pixels});
        windows.push_back(window);
        if (changed)
            for (const CGRect& r : renderer->lastDamage())
                damage.push_back(CGRectOffset(r, pixels.origin.x, pixels.origin.y));
    });
    const CGRect all = CGRectMake(0, 0, CGFloat(width), CGFloat(height));
    // A window that only moved may have no damage of its own, yet both its old and its new place
    // need paint; the same goes for one shown, hidden or reordered.
    if (whole || shown != _shown) damage = {all};
    _shown = std::move(shown);
    for (const CGRect& r : damage) {
        // Widened to whole pixels so that the clip has no soft edges: a span from 10.25 to 15.75
        // becomes 10 to 16.
        CGRect clipped = CGRectIntegral(CGRectIntersection(r, all));
        if (!CGRectIsEmpty(clipped)) _damage.push_back(clipped);
    }
    if (_damage.empty()) return false;

    cairo_t* cr = cairo_create(_surface);
    for (const CGRect& r : _damage) {
        cairo_save(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(cr);
        // The backmost window over black: copied where it covers the rectangle (its premultiplied colours
        // are those over black, and the picture keeps no alpha), the others blended over it.
        const bool copies = !windows.empty() && CGRectContainsRect(_shown[0].frame, r) && windows[0]->renderer()->surface();
        if (!copies) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        for (size_t i = 0; i < windows.size(); ++i) {
            cairo_surface_t* picture = windows[i]->renderer()->surface();
            if (!picture) continue;
            cairo_set_operator(cr, copies && i == 0 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
            cairo_set_source_surface(cr, picture, _shown[i].frame.origin.x, _shown[i].frame.origin.y);
            cairo_paint(cr);
        }
        // Drops the clip; without this the next rectangle would be cut down to its overlap with
        // this one.
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(_surface);
    return true;
}

void HostCompositor::eachShown(const std::function<void(const std::shared_ptr<UIWindow>&, CGRect)>& body) {
    const CGFloat scale = UIScreen::mainScreen()->scale();
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        if (window->isHidden() || window->alpha() <= 0) continue;
        const CGRect frame = window->frame();
        // The origin snaps to the nearest pixel and the size rounds up: at scale 1.5, x = 3 gives
        // 4.5 and so 5, and a width of 101 gives 151.5 and so 152.
        body(window, CGRectMake(std::round(frame.origin.x * scale), std::round(frame.origin.y * scale),
                                std::ceil(frame.size.width * scale), std::ceil(frame.size.height * scale)));
    }
}

std::shared_ptr<cairo_surface_t> HostCompositor::composeAfresh() {
    auto screen = UIScreen::mainScreen();
    const CGFloat scale = screen->scale();
    const CGSize points = screen->bounds().size;
    const int width = int(std::lround(points.width * scale)), height = int(std::lround(points.height * scale));
    std::shared_ptr<cairo_surface_t> picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                                             cairo_surface_destroy);
    cairo_t* cr = cairo_create(picture.get());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    eachShown([&](const std::shared_ptr<UIWindow>& window, CGRect pixels) {
        // Each window gets a bitmap of its own, laid over the picture at its pixel origin; one for
        // which no bitmap can be made is left out.
        auto bitmap = CGContext::makeBitmap(size_t(pixels.size.width), size_t(pixels.size.height), scale);
        if (!bitmap) return;
        window->renderInContext(bitmap.get());
        cairo_surface_flush(bitmap->surface());
        cairo_set_source_surface(cr, bitmap->surface(), pixels.origin.x, pixels.origin.y);
        cairo_paint(cr);
    });
    cairo_destroy(cr);
    cairo_surface_flush(picture.get());
    return picture;
}
