#pragma once
// A drawing context over a Cairo surface. Contexts are made for bitmaps (ARGB, premultiplied, 32 bits a
// pixel, rows top first), for windows and layers by the view layer, and for images by UIGraphics.
// Coordinates are points with the origin at the top left; the context's base transform maps points to
// pixels by the scale. The drawing operations are the platform's C functions over CGContextRef.

#include <cstdint>
#include <memory>

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGColor.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class CGContext {
public:
    // A bitmap of width x height pixels, cleared to transparent; scale = pixels per point.
    static std::shared_ptr<CGContext> makeBitmap(size_t pixelWidth, size_t pixelHeight, CGFloat scale = 1);
    // A context drawing on an existing surface (referenced, not copied).
    static std::shared_ptr<CGContext> makeWithSurface(cairo_surface_t* surface, CGFloat scale = 1);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return _cairo; }
    cairo_surface_t* surface() const { return _surface; }
    CGFloat scale() const { return _scale; }
    size_t pixelWidth() const;
    size_t pixelHeight() const;
    size_t bytesPerRow() const;
    // The pixels (premultiplied ARGB in native byte order, one uint32_t a pixel), after pending drawing.
    uint8_t* data();

private:
    CGContext(cairo_surface_t* surface, CGFloat scale);
    cairo_surface_t* _surface = nullptr;
    cairo_t* _cairo = nullptr;
    CGFloat _scale = 1;
};

using CGContextRef = CGContext*;
