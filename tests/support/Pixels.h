#pragma once
// Pixels for the drawing tests: one pixel type, read from a context, an image, a renderer's target or a
// window's picture, and saving pictures for people to look at. Header only: a binary uses the readers of
// the libraries it links.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "support/TestSupport.h"

namespace NimbravaTest {

// Premultiplied components 0...255, as Cairo stores them.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
    bool operator==(const Pixel&) const = default;
    // As a 0xAARRGGBB word, for tests that compare whole pixels with hexadecimal colours.
    uint32_t word() const { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
    // Every component within the tolerance; tests say how much anti-aliasing or blending may move them.
    bool near(const Pixel& o, int tolerance = 3) const {
        return std::abs(a - o.a) <= tolerance && std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

inline const Pixel kClear{0, 0, 0, 0};
inline const Pixel kRed{255, 255, 0, 0};
inline const Pixel kGreen{255, 0, 255, 0};
inline const Pixel kBlue{255, 0, 0, 255};
inline const Pixel kBlack{255, 0, 0, 0};
inline const Pixel kWhite{255, 255, 255, 255};

// A 0xAARRGGBB word; an opaque format's unused byte reads as full alpha.
inline Pixel pixelFromWord(uint32_t w, bool opaque = false) {
    return {opaque ? 255 : int(w >> 24), int((w >> 16) & 0xFF), int((w >> 8) & 0xFF), int(w & 0xFF)};
}

// A read outside the picture is the test's own fault: it fails the test instead of reading past the pixels.
inline bool insidePicture(size_t x, size_t y, size_t width, size_t height) {
    if (x < width && y < height) return true;
    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the " << width << " x " << height << " picture";
    return false;
}

// Column x, row y (rows top first) of an image surface; an A8 surface reads as black with that alpha.
inline Pixel pixelAt(cairo_surface_t* s, size_t x, size_t y) {
    if (!s || !insidePicture(x, y, size_t(cairo_image_surface_get_width(s)), size_t(cairo_image_surface_get_height(s))))
        return kClear;
    cairo_surface_flush(s);
    const uint8_t* row = cairo_image_surface_get_data(s) + y * size_t(cairo_image_surface_get_stride(s));
    const cairo_format_t format = cairo_image_surface_get_format(s);
    if (format == CAIRO_FORMAT_A8) return {row[x], 0, 0, 0};
    uint32_t w;
    std::memcpy(&w, row + x * 4, 4);
    return pixelFromWord(w, format == CAIRO_FORMAT_RGB24);
}
inline Pixel pixelAt(CGContextRef c, size_t x, size_t y) { return pixelAt(c->surface(), x, y); }
inline Pixel pixelAt(const std::shared_ptr<CGContext>& c, size_t x, size_t y) { return pixelAt(c->surface(), x, y); }

// A bitmap of a view or window (snapshotBitmap) at a point, in points at the bitmap's scale.
inline Pixel pixelAtPoint(const std::shared_ptr<CGContext>& bitmap, CGFloat x, CGFloat y) {
    return pixelAt(bitmap, size_t(x * bitmap->scale()), size_t(y * bitmap->scale()));
}

// The share of a rectangle's pixels (rect in points) that differ by more than the tolerance between two bitmaps
// of one size: 0 when a view drew nothing of its own there.
inline double differingShare(const std::shared_ptr<CGContext>& a, const std::shared_ptr<CGContext>& b, CGRect rect,
                             int tolerance = 8) {
    const CGFloat scale = a->scale();
    const size_t x0 = size_t(std::max<CGFloat>(0, rect.origin.x * scale)), y0 = size_t(std::max<CGFloat>(0, rect.origin.y * scale));
    const size_t x1 = size_t((rect.origin.x + rect.size.width) * scale), y1 = size_t((rect.origin.y + rect.size.height) * scale);
    size_t differing = 0, all = 0;
    for (size_t y = y0; y < y1; ++y)
        for (size_t x = x0; x < x1; ++x, ++all)
            if (!pixelAt(a, x, y).near(pixelAt(b, x, y), tolerance)) ++differing;
    return all ? double(differing) / double(all) : 0;
}

// An image's pixel as held: colour images as stored, grey levels and mask samples as opaque grey, alpha-only
// images as black with that alpha.
inline Pixel pixelAt(const CGImageRef& image, size_t x, size_t y) {
    if (!image || !insidePicture(x, y, image->width(), image->height())) return kClear;
    NSData bytes = image->copyBytes();
    const uint8_t* row = bytes.bytes() + y * image->bytesPerRow();
    switch (image->storage()) {
    case CGImage::Storage::Alpha: return {row[x], 0, 0, 0};
    case CGImage::Storage::Gray:
    case CGImage::Storage::Mask: return {255, row[x], row[x], row[x]};
    default: break;
    }
    uint32_t w;
    std::memcpy(&w, row + x * 4, 4);
    return pixelFromWord(w, image->storage() == CGImage::Storage::RGB);
}
inline Pixel pixelAt(const UIImage::Ptr& image, size_t x, size_t y) {
    if (!image) {
        ADD_FAILURE() << "no image to read a pixel of";
        return kClear;
    }
    return pixelAt(image->CGImage(), x, y);
}
inline size_t pixelWidth(const UIImage::Ptr& image) { return CGImageGetWidth(image->CGImage()); }
inline size_t pixelHeight(const UIImage::Ptr& image) { return CGImageGetHeight(image->CGImage()); }

// A pixel of the renderer's target, in its pixels.
inline Pixel pixelAt(const CARenderer& renderer, size_t x, size_t y) {
    return pixelFromWord(renderer.pixelAt(x, y));
}

// The window's picture after a frame, at a point in window coordinates.
inline Pixel windowPixelAt(const UIWindow::Ptr& window, CGFloat x, CGFloat y) {
    window->render();
    const auto& renderer = window->renderer();
    return pixelAt(*renderer, size_t(x * renderer->scale()), size_t(y * renderer->scale()));
}

// Saves the picture as <build>/artifacts/<name>.
inline void savePNG(CGContextRef c, const std::string& name) {
    cairo_surface_flush(c->surface());
    cairo_surface_write_to_png(c->surface(), artifactPath(name).c_str());
}
inline void savePNG(const UIImage::Ptr& image, const std::string& name) {
    if (!image) return;
    if (auto png = UIImagePNGRepresentation(image))
        writeFile(artifactPath(name), std::string(png->bytes(), png->bytes() + png->length()));
}

// A colour as "#RRGGBB", as the pages name theirs; a missing colour reads as black.
inline std::string hex(const UIColor::Ptr& colour) {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (colour) colour->getRed(&r, &g, &b, &a);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", int(std::lround(r * 255)), int(std::lround(g * 255)),
                  int(std::lround(b * 255)));
    return text;
}

}  // namespace NimbravaTest
