/*
 * Reads single pixels back from images and bitmap contexts, compares them within a tolerance, and
 * draws small pictures to feed the code under test. Both pixelAt overloads end in surfacePixel,
 * which decodes the cairo surface by its format. Components stay premultiplied, so red at half
 * opacity reads as about (a 128, r 128, g 0, b 0), not r 255.
 */
#pragma once
// Pixels of images and window snapshots for the tests of the shared UI components.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace ImagePixels {

// Components as stored (premultiplied), 0...255.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
    // The tolerance is inclusive and applies to each component by itself: with the default 3, 252
    // matches 255 and 251 does not.
    bool near(const Pixel& o, int tolerance = 3) const {
        return std::abs(a - o.a) <= tolerance && std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

// The caller keeps x and y inside the surface, as they are not checked here. A word of 0x80400000
// comes back as a 128, r 64, g 0, b 0.
inline Pixel surfacePixel(cairo_surface_t* s, int x, int y) {
    // Cairo may hold back drawing, so it is flushed before the memory is read directly.
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // A8 has one byte per pixel and no colour, so x is not scaled by 4.
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8) return {data[y * stride + x], 0, 0, 0};
    uint32_t w = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    // Cairo leaves the top byte of RGB24 undefined, so alpha is given as 255 instead of being
    // read.
    bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
    return {opaque ? 255 : int(w >> 24), int((w >> 16) & 0xFF), int((w >> 8) & 0xFF), int(w & 0xFF)};
}
// Column x, row y of the image's bitmap.
inline Pixel pixelAt(const UIImage::Ptr& image, int x, int y) {
    return surfacePixel(image->CGImage()->colorSurface(), x, y);
}
inline Pixel pixelAt(const std::shared_ptr<CGContext>& bitmap, int x, int y) {
    return surfacePixel(bitmap->surface(), x, y);
}
inline size_t pixelWidth(const UIImage::Ptr& image) { return CGImageGetWidth(image->CGImage()); }
inline size_t pixelHeight(const UIImage::Ptr& image) { return CGImageGetHeight(image->CGImage()); }

// An opaque picture of the size at scale 1, filled by the block.
template <class Draw> UIImage::Ptr drawn(CGSize size, Draw draw) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    draw(UIGraphicsGetCurrentContext());
    // The image is taken before the context ends, because ending it pops the context that holds
    // the drawing.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
inline void fill(CGContextRef c, CGRect rect, const UIColor::Ptr& color) {
    CGContextSetFillColorWithColor(c, color->CGColor());
    CGContextFillRect(c, rect);
}

inline const Pixel kRed{255, 255, 0, 0}, kGreen{255, 0, 255, 0}, kBlue{255, 0, 0, 255}, kWhite{255, 255, 255, 255},
    kBlack{255, 0, 0, 0}, kClear{0, 0, 0, 0};

}  // namespace ImagePixels
