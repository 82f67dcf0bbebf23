#include "UIKitHost/HostWindow.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "UIKitHost/HostInput.h"

HostWindow::HostWindow() = default;

HostWindow::~HostWindow() {
    dropSurface();
    if (_picture) SDL_FreeSurface(_picture);
    if (_window) SDL_DestroyWindow(_window);
}

bool HostWindow::open(const std::string& title) {
    // The display's own surface (shared memory on X11) takes the changed rectangles alone; SDL's default
    // there, a GL texture, draws the whole window again for each update (on the processor, without a GPU).
    // An environment's SDL_FRAMEBUFFER_ACCELERATION still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 375, 667, SDL_WINDOW_HIDDEN);
    return _window != nullptr;
}

void HostWindow::dropSurface() {
    _compositor.setTarget(nullptr);
    if (_target) cairo_surface_destroy(_target);
    _target = nullptr;
    _surface = nullptr;
}

bool HostWindow::update(HostInputRouter* router) {
    // Shown one to one, the picture is composed straight into the window's pixels.
    const bool oneToOne = _surface && size_t(_surface->w) == _pictureWidth && size_t(_surface->h) == _pictureHeight;
    _compositor.setTarget(oneToOne ? _target : nullptr);
    const bool changed = _compositor.update();
    cairo_surface_t* picture = _compositor.surface();
    if (!picture || !_window) return false;
    if (_compositor.pixelWidth() != _pictureWidth || _compositor.pixelHeight() != _pictureHeight) fitToPicture(router);
    if (!_surface && !attachSurface()) return false;
    if (_needsWhole) {
        const CGRect all = CGRectMake(0, 0, CGFloat(_pictureWidth), CGFloat(_pictureHeight));
        show(&all, 1);
        _needsWhole = false;
        return true;
    }
    if (!changed || _compositor.damage().empty()) return false;
    show(_compositor.damage().data(), _compositor.damage().size());
    return true;
}

void HostWindow::resized(HostInputRouter* router, int width, int height) {
    if (router) router->setViewSize(CGSize{CGFloat(width), CGFloat(height)});
    dropSurface();  // SDL makes the window's surface again at its new size
    _needsWhole = true;
}

// The screen's pixels, scaled down to fit the desktop's usable area.
void HostWindow::fitToPicture(HostInputRouter* router) {
    _pictureWidth = _compositor.pixelWidth();
    _pictureHeight = _compositor.pixelHeight();
    if (_picture) SDL_FreeSurface(_picture);
    _picture = nullptr;
    double fit = 1;
    SDL_Rect usable;
    if (_fitsDesktop && SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &usable) == 0 && usable.w > 0 &&
        usable.h > 0)
        fit = std::min({1.0, 0.95 * usable.w / double(_pictureWidth), 0.9 * usable.h / double(_pictureHeight)});
    int w = std::max(1, int(std::lround(double(_pictureWidth) * fit)));
    int h = std::max(1, int(std::lround(double(_pictureHeight) * fit)));
    SDL_SetWindowSize(_window, w, h);
    SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(_window);
    if (router) router->setViewSize(CGSize{CGFloat(w), CGFloat(h)});
    dropSurface();
    _needsWhole = true;
}

bool HostWindow::attachSurface() {
    dropSurface();
    _surface = SDL_GetWindowSurface(_window);
    if (!_surface) return false;
    // Cairo draws straight into a 32-bit surface whose unused byte is the top one (as RGB24 is).
    const Uint32 format = _surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        _target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(_surface->pixels), CAIRO_FORMAT_RGB24,
                                                      _surface->w, _surface->h, _surface->pitch);
        if (cairo_surface_status(_target) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(_target);
            _target = nullptr;
        }
    }
    return true;
}

// Copies the picture's rectangles (picture pixels) into the window's surface, scaled as the window is,
// and hands the window's rectangles they cover to the display.
void HostWindow::show(const CGRect* rects, size_t count) {
    cairo_surface_t* picture = _compositor.surface();
    const int sw = _surface->w, sh = _surface->h;
    const bool oneToOne = size_t(sw) == _pictureWidth && size_t(sh) == _pictureHeight;
    const double fx = sw / double(_pictureWidth), fy = sh / double(_pictureHeight);
    std::vector<SDL_Rect> shown;
    shown.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const CGRect& r = rects[i];
        int x0 = int(r.origin.x), y0 = int(r.origin.y), x1 = int(r.origin.x + r.size.width), y1 = int(r.origin.y + r.size.height);
        if (!oneToOne) {
            // A scaled pixel mixes its neighbours: the window's pixels that any changed one reaches.
            x0 = int(std::floor(x0 * fx)) - 1, y0 = int(std::floor(y0 * fy)) - 1;
            x1 = int(std::ceil(x1 * fx)) + 1, y1 = int(std::ceil(y1 * fy)) + 1;
        }
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, sw), y1 = std::min(y1, sh);
        if (x1 > x0 && y1 > y0) shown.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    if (shown.empty()) return;
    cairo_surface_flush(picture);
    if (picture == _target) {
        // Composed in place already.
    } else if (_target) {
        cairo_t* cr = cairo_create(_target);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        for (const SDL_Rect& d : shown) {
            cairo_save(cr);
            cairo_rectangle(cr, d.x, d.y, d.w, d.h);
            cairo_clip(cr);
            if (!oneToOne) cairo_scale(cr, fx, fy);
            cairo_set_source_surface(cr, picture, 0, 0);
            if (!oneToOne) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(_target);
    } else {
        // Another pixel format: SDL converts (and, scaled, picks the nearest pixels).
        if (!_picture)
            _picture = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(picture), int(_pictureWidth),
                                                          int(_pictureHeight), 32, cairo_image_surface_get_stride(picture),
                                                          SDL_PIXELFORMAT_RGB888);
        if (!_picture) return;
        SDL_SetSurfaceBlendMode(_picture, SDL_BLENDMODE_NONE);
        for (SDL_Rect d : shown) {
            SDL_Rect s{int(d.x / fx), int(d.y / fy), std::max(1, int(std::ceil(d.w / fx))), std::max(1, int(std::ceil(d.h / fy)))};
            if (oneToOne) SDL_BlitSurface(_picture, &s, _surface, &d);
            else SDL_BlitScaled(_picture, &s, _surface, &d);
        }
    }
    SDL_UpdateWindowSurfaceRects(_window, shown.data(), int(shown.size()));
}

std::shared_ptr<cairo_surface_t> HostWindow::copyShown() const {
    if (!_surface || _pictureWidth == 0) return nullptr;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, _surface->w, _surface->h);
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(_surface, SDL_PIXELFORMAT_RGB888, 0);
    if (pixels) {
        cairo_surface_flush(copy);
        unsigned char* out = cairo_image_surface_get_data(copy);
        const int stride = cairo_image_surface_get_stride(copy);
        for (int y = 0; y < pixels->h; ++y)
            std::copy_n(static_cast<const unsigned char*>(pixels->pixels) + size_t(y) * size_t(pixels->pitch),
                        size_t(pixels->w) * 4, out + size_t(y) * size_t(stride));
        SDL_FreeSurface(pixels);
        cairo_surface_mark_dirty(copy);
    }
    return std::shared_ptr<cairo_surface_t>(copy, cairo_surface_destroy);
}
