#pragma once
// The picture the desktop window shows: every visible window of the application, back to front (by
// level, then as made), each at its place on the main screen, over black, at the screen's scale.
//
// update() renders the windows whose renderer has changes (UIWindow::render) and recomposes only the
// damaged part: each window's damage moved to its place. A change of the screen's pixel size, or of
// which windows show and where, recomposes everything. The host copies damage() of the surface to
// its texture. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "CoreGraphics/CGGeometry.h"

#include "UIKit/Forward.h"

typedef struct _cairo_surface cairo_surface_t;

class HostCompositor {
public:
    HostCompositor();
    ~HostCompositor();

    // True when the picture changed; damage() then tells where.
    bool update();
    // Composes into the given RGB24 surface (borrowed; its size the picture's, e.g. a window's pixels
    // shown one to one) instead of a surface of its own; null goes back to its own. A new target gets
    // the whole picture at the next update. Ignored while the sizes differ.
    void setTarget(cairo_surface_t* target);
    // The whole picture composed afresh from the windows' layers, as a first frame shows them, without
    // their renderers' kept pictures (what a window's frames must equal). Leaves update()'s state alone.
    static std::shared_ptr<cairo_surface_t> composeAfresh();
    // Pixels of the picture (the screen's bounds at its scale); 0 before the first update.
    size_t pixelWidth() const { return _width; }
    size_t pixelHeight() const { return _height; }
    // The picture: RGB24 (opaque).
    cairo_surface_t* surface() const { return _surface; }
    // Pixel rectangles recomposed by the last update; the whole picture when sizeChanged().
    const std::vector<CGRect>& damage() const { return _damage; }
    bool sizeChanged() const { return _sizeChanged; }

private:
    // The visible windows back to front, with their pixel rectangles on the picture.
    static void eachShown(const std::function<void(const std::shared_ptr<UIWindow>&, CGRect)>& body);
    struct Shown {
        std::weak_ptr<UIWindow> window;
        CGRect frame;  // pixels on the picture
        bool operator==(const Shown& other) const;
    };
    cairo_surface_t* _surface = nullptr;  // the own one, or _target
    cairo_surface_t* _own = nullptr;
    cairo_surface_t* _target = nullptr;
    bool _retarget = false;
    size_t _width = 0;
    size_t _height = 0;
    std::vector<Shown> _shown;
    std::vector<CGRect> _damage;
    bool _sizeChanged = false;
};
