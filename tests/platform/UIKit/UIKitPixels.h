/*
 * Copies an image's bytes and unpacks one pixel into separate components, which tests compare
 * within a tolerance and print on failure.
 */
#pragma once
// Pixels of UIKit test pictures.

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "CoreGraphics/CGImage.h"
#include "UIKit/UIImage.h"

namespace UIKitPixels {

struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
    // Each component is judged alone: at the default tolerance 252 matches 255, but 251 does not.
    bool near(const Pixel& o, int tolerance = 3) const {
        return std::abs(a - o.a) <= tolerance && std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

// Premultiplied components of the pixel at column x, row y (rows top first).
inline Pixel at(const CGImageRef& image, size_t x, size_t y) {
    // The row pointer points into this copy, which must outlive it; x and y must lie inside the
    // image.
    NSData bytes = CGDataProviderCopyData(CGImageGetDataProvider(image));
    const uint8_t* row = bytes.bytes() + y * CGImageGetBytesPerRow(image);
    // One byte per pixel is read as an opaque grey.
    if (CGImageGetBitsPerPixel(image) == 8) return {255, row[x], row[x], row[x]};
    uint32_t w;
    std::memcpy(&w, row + x * 4, 4);
    // With alpha skipped the top byte carries no opacity, so 255 is reported instead.
    bool opaque = CGImageGetAlphaInfo(image) == kCGImageAlphaNoneSkipFirst;
    return {opaque ? 255 : int(w >> 24), int(w >> 16 & 0xFF), int(w >> 8 & 0xFF), int(w & 0xFF)};
}
inline Pixel at(const UIImage::Ptr& image, size_t x, size_t y) { return at(image->CGImage(), x, y); }

inline const Pixel kClear{0, 0, 0, 0};
inline const Pixel kRed{255, 255, 0, 0};
inline const Pixel kGreen{255, 0, 255, 0};
inline const Pixel kBlue{255, 0, 0, 255};
inline const Pixel kBlack{255, 0, 0, 0};
inline const Pixel kWhite{255, 255, 255, 255};

}  // namespace UIKitPixels
