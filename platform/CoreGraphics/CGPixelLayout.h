#pragma once
// Internal to CoreGraphics (and ImageIO): byte layouts of the platform's bitmaps and their
// conversion to and from the Cairo surfaces that images and contexts hold.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "CoreGraphics/CGImage.h"

struct CGPixelLayout {
    enum Kind { RGB, Gray, AlphaOnly };
    Kind kind = RGB;
    size_t bytesPerPixel = 4;
    // Byte offsets in a pixel, -1 when the component is absent (grey and alpha-only use r for the level).
    int a = -1, r = 0, g = 1, b = 2;
    bool premultiplied = true;
    bool hasAlpha() const { return a >= 0; }
    // The Cairo format that holds it: ARGB32, RGB24 or A8 (as cairo_format_t values).
    int cairoFormat() const;
    CGImage::Storage imageStorage() const;
};

// The description of (space, bits, info); nothing when the layout is not one we take. For
// contexts, non-premultiplied alpha and RGB without alpha in 24 bits are refused, as the platform does.
std::optional<CGPixelLayout> CGPixelLayoutMake(CGColorSpaceModel model, size_t bitsPerComponent, size_t bitsPerPixel,
                                               CGBitmapInfo info, bool forContext);
// The layout an image surface of the storage has (Cairo's native one).
CGPixelLayout CGPixelLayoutOfStorage(CGImage::Storage storage);
CGBitmapInfo CGPixelLayoutBitmapInfo(const CGPixelLayout& layout);
// True when bytes of this layout and row size can be a Cairo surface's memory as they are.
bool CGPixelLayoutIsCairoNative(const CGPixelLayout& layout, size_t bytesPerRow);

// Copies the surface's width x height pixels from bytes of the layout into an image surface (flushed
// and marked dirty here). One-byte layouts copy into an A8 surface as they are; into a 32-bit surface
// grey becomes equal components. Alpha is premultiplied on the way when the layout is not.
void CGPixelLayoutRead(const CGPixelLayout& layout, const uint8_t* bytes, size_t bytesPerRow, cairo_surface_t* surface);
// The other way: the surface's pixels written in the layout (grey from RGB as 0.3 R + 0.59 G + 0.11 B).
void CGPixelLayoutWrite(const CGPixelLayout& layout, cairo_surface_t* surface, uint8_t* bytes, size_t bytesPerRow);
