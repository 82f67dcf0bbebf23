#include "CoreGraphics/CGContext.h"

#include <cairo.h>

std::shared_ptr<CGContext> CGContext::makeBitmap(size_t pixelWidth, size_t pixelHeight, CGFloat scale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pixelWidth), int(pixelHeight));
    auto context = std::shared_ptr<CGContext>(new CGContext(surface, scale));
    cairo_surface_destroy(surface);  // the context holds its own reference
    return context;
}

std::shared_ptr<CGContext> CGContext::makeWithSurface(cairo_surface_t* surface, CGFloat scale) {
    return std::shared_ptr<CGContext>(new CGContext(surface, scale));
}

CGContext::CGContext(cairo_surface_t* surface, CGFloat scale)
    : _surface(cairo_surface_reference(surface)), _cairo(cairo_create(surface)), _scale(scale) {
    cairo_scale(_cairo, scale, scale);
}

CGContext::~CGContext() {
    cairo_destroy(_cairo);
    cairo_surface_destroy(_surface);
}

size_t CGContext::pixelWidth() const { return size_t(cairo_image_surface_get_width(_surface)); }
size_t CGContext::pixelHeight() const { return size_t(cairo_image_surface_get_height(_surface)); }
size_t CGContext::bytesPerRow() const { return size_t(cairo_image_surface_get_stride(_surface)); }

uint8_t* CGContext::data() {
    cairo_surface_flush(_surface);
    return cairo_image_surface_get_data(_surface);
}
