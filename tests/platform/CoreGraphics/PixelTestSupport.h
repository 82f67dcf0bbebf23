#pragma once
// Reading pixels of small test bitmaps, and saving them for people to look at.

#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "support/TestSupport.h"

namespace PixelTest {

// Premultiplied components 0...255 as Cairo stores them.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
    bool near(const Pixel& o, int tolerance = 2) const {
        return std::abs(a - o.a) <= tolerance && std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

inline Pixel fromWord(uint32_t w, bool opaque = false) {
    return {opaque ? 255 : int(w >> 24), int((w >> 16) & 0xFF), int((w >> 8) & 0xFF), int(w & 0xFF)};
}

// The device pixel at column x, row y (rows top first) of a context's surface.
inline Pixel pixelAt(CGContextRef c, int x, int y) {
    cairo_surface_t* s = c->surface();
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8) return {data[y * stride + x], 0, 0, 0};
    uint32_t w = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return fromWord(w, cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24);
}

inline void save(CGContextRef c, const std::string& name) {
    cairo_surface_flush(c->surface());
    cairo_surface_write_to_png(c->surface(), NimbravaTest::artifactPath(name).c_str());
}

inline const Pixel kClear{0, 0, 0, 0};
inline const Pixel kRed{255, 255, 0, 0};
inline const Pixel kGreen{255, 0, 255, 0};
inline const Pixel kBlue{255, 0, 0, 255};
inline const Pixel kBlack{255, 0, 0, 0};
inline const Pixel kWhite{255, 255, 255, 255};

}  // namespace PixelTest
