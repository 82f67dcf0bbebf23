#pragma once
// The desktop window's picture: an SDL2 window showing the host's picture (HostCompositor), scaled down
// to fit the desktop. Each update copies only what the compositor recomposed into the window's surface
// (shown one to one, the compositor composes straight into it) and hands only those rectangles to the
// display (SDL_UpdateWindowSurfaceRects), so a playing video window costs its own pixels, not the
// screen's. Any SDL video driver serves, the offscreen and dummy
// ones too (tests, benchmarks). Included by the host, its tests and benchmarks only: it brings SDL's
// header. Main thread only; SDL's video must be started and outlive the window.
// Beside a bare SDL upload of the same pictures (bench/bench_window_host.cpp) a 4-split's frame costs 1.4 to 1.5
// times the bare one: what is left is the page itself and one copy into the SDL window's pixels.

#include <SDL.h>

#include <memory>
#include <string>

#include "UIKitHost/HostCompositor.h"

class HostInputRouter;
typedef struct _cairo_surface cairo_surface_t;

class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // A hidden window, shown with the first picture; false with SDL's error.
    bool open(const std::string& title);
    // One turn after the run loop's pass: the window follows the picture's size (the router, when
    // given, learns the window's size) and shows what changed. True when it showed something.
    bool update(HostInputRouter* router = nullptr);
    // The desktop asks for the whole window again.
    void exposed() { _needsWhole = true; }
    // A window manager may give the window another size than asked; the picture stretches to it.
    void resized(HostInputRouter* router, int width, int height);

    // Whether the window is scaled down to fit the desktop's usable area (the default), or always has the
    // picture's own size (benchmarks). Before the first update.
    void setFitsDesktop(bool fits) { _fitsDesktop = fits; }

    // What the window shows, at the window's pixel size (RGB24), copied; null before the first picture.
    std::shared_ptr<cairo_surface_t> copyShown() const;
    const HostCompositor& compositor() const { return _compositor; }
    SDL_Window* sdlWindow() const { return _window; }

private:
    void fitToPicture(HostInputRouter* router);
    bool attachSurface();
    void dropSurface();
    void show(const CGRect* rects, size_t count);

    HostCompositor _compositor;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;  // the window's, SDL's own
    cairo_surface_t* _target = nullptr;  // over _surface's pixels when they are 32-bit XRGB
    SDL_Surface* _picture = nullptr;     // over the compositor's pixels, for other formats
    size_t _pictureWidth = 0, _pictureHeight = 0;
    bool _needsWhole = true;
    bool _fitsDesktop = true;
};
