/*
 * Translates between the platform's bitmap descriptions and the pixel memory of Cairo image
 * surfaces. CGPixelLayoutMake turns a colour model, bit counts and info flags into byte offsets or
 * refuses them, and CGPixelLayoutBitmapInfo goes back from offsets to flags. CGPixelLayoutRead and
 * CGPixelLayoutWrite use the offsets to move pixels row by row, through 32-bit words with alpha in
 * the top byte or as plain bytes for A8. CGPixelLayoutIsCairoNative tells when the bytes could
 * serve as surface memory without that conversion. No state is kept between calls.
 */
#include "CoreGraphics/CGPixelLayout.h"

#include <cairo.h>
#include <algorithm>
#include <cstring>

int CGPixelLayout::cairoFormat() const {
    if (kind == AlphaOnly) return CAIRO_FORMAT_A8;
    // Cairo has no grey format, so grey is widened to equal components in an opaque 32-bit
    // surface.
    if (kind == Gray) return CAIRO_FORMAT_RGB24;
    return hasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
}

CGImage::Storage CGPixelLayout::imageStorage() const {
    if (kind == AlphaOnly) return CGImage::Storage::Alpha;
    if (kind == Gray) return CGImage::Storage::Gray;
    return hasAlpha() ? CGImage::Storage::ARGB : CGImage::Storage::RGB;
}

std::optional<CGPixelLayout> CGPixelLayoutMake(CGColorSpaceModel model, size_t bpc, size_t bpp, CGBitmapInfo info,
                                               bool forContext) {
    // Integer components of 8 bits are the one size the byte offsets can describe; everything
    // after this line relies on it.
    if (bpc != 8 || (info & kCGBitmapFloatComponents)) return std::nullopt;
    auto alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
    CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    CGPixelLayout layout;
    // Alpha-only is settled before the colour models because it comes with an unknown model, which
    // the RGB check further down would refuse.
    if (alpha == kCGImageAlphaOnly) {
        if (bpp != 8 || model != CGColorSpaceModelUnknown) return std::nullopt;
        layout.kind = CGPixelLayout::AlphaOnly;
        layout.bytesPerPixel = 1;
        layout.a = 0, layout.r = layout.g = layout.b = -1;
        return layout;
    }
    if (model == CGColorSpaceModelMonochrome) {
        if (bpp != 8 || alpha != kCGImageAlphaNone) return std::nullopt;
        layout.kind = CGPixelLayout::Gray;
        layout.bytesPerPixel = 1;
        // The three offsets share the single byte, so code that reads r, g and b gets the level
        // three times.
        layout.r = layout.g = layout.b = 0;
        layout.a = -1;
        return layout;
    }
    if (model != CGColorSpaceModelRGB) return std::nullopt;
    if (bpp == 24) {
        // Three-byte pixels are not words, so a little-endian 32-bit order has no meaning for them
        // and is refused.
        if (forContext || alpha != kCGImageAlphaNone || (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big))
            return std::nullopt;
        layout.bytesPerPixel = 3;
        layout.a = -1, layout.r = 0, layout.g = 1, layout.b = 2;
        return layout;
    }
    if (bpp != 32 || alpha == kCGImageAlphaNone) return std::nullopt;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big && order != kCGBitmapByteOrder32Little)
        return std::nullopt;
    if (forContext && (alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaLast)) return std::nullopt;
    bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaNoneSkipFirst;
    bool skip = alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast;
    // Logical order: first = [A R G B], last = [R G B A]; little-endian words store it reversed.
    int logicalA = first ? 0 : 3, logicalR = first ? 1 : 0;
    // Reversing a four-byte word maps offset n to 3 - n. For alpha first in little-endian order, A
    // goes 0 to 3, R 1 to 2, G 2 to 1 and B 3 to 0, which is B, G, R, A in memory.
    auto place = [&](int logical) { return order == kCGBitmapByteOrder32Little ? 3 - logical : logical; };
    layout.bytesPerPixel = 4;
    layout.a = skip ? -1 : place(logicalA);
    layout.r = place(logicalR), layout.g = place(logicalR + 1), layout.b = place(logicalR + 2);
    // Layouts with a skipped byte count as premultiplied too; CGPixelLayoutIsCairoNative depends
    // on that to accept them.
    layout.premultiplied = alpha != kCGImageAlphaFirst && alpha != kCGImageAlphaLast;
    return layout;
}

// The results are dereferenced unchecked, so each combination here has to stay one that
// CGPixelLayoutMake accepts for contexts. Tightening its rules means checking these calls again.
CGPixelLayout CGPixelLayoutOfStorage(CGImage::Storage storage) {
    switch (storage) {
    case CGImage::Storage::ARGB:
        return *CGPixelLayoutMake(CGColorSpaceModelRGB, 8, 32, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true);
    case CGImage::Storage::RGB:
        return *CGPixelLayoutMake(CGColorSpaceModelRGB, 8, 32, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host, true);
    case CGImage::Storage::Gray: return *CGPixelLayoutMake(CGColorSpaceModelMonochrome, 8, 8, kCGImageAlphaNone, true);
    case CGImage::Storage::Alpha:
    case CGImage::Storage::Mask: return *CGPixelLayoutMake(CGColorSpaceModelUnknown, 8, 8, kCGImageAlphaOnly, true);
    }
    return {};
}

// The inverse of CGPixelLayoutMake for 32-bit layouts, worked out from the offsets alone. With r =
// 2 and g = 1 the order is little, the logical red is 3 - 2 = 1, and so alpha or the skipped byte
// comes first. A default byte order comes back as the explicit big one.
CGBitmapInfo CGPixelLayoutBitmapInfo(const CGPixelLayout& layout) {
    if (layout.kind == CGPixelLayout::AlphaOnly) return kCGImageAlphaOnly;
    if (layout.kind == CGPixelLayout::Gray) return kCGImageAlphaNone;
    if (layout.bytesPerPixel == 3) return kCGImageAlphaNone;
    // Which logical order gives these offsets, big or little.
    bool little = layout.r > layout.g;
    int logicalR = little ? 3 - layout.r : layout.r;
    bool first = logicalR == 1;
    CGImageAlphaInfo alpha = !layout.hasAlpha() ? (first ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaNoneSkipLast)
                           : layout.premultiplied ? (first ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaPremultipliedLast)
                                                  : (first ? kCGImageAlphaFirst : kCGImageAlphaLast);
    return alpha | (little ? kCGBitmapByteOrder32Little : kCGBitmapByteOrder32Big);
}

bool CGPixelLayoutIsCairoNative(const CGPixelLayout& layout, size_t bytesPerRow) {
    // Cairo wants the stride of an image surface to be a multiple of four, for A8 as well.
    if (bytesPerRow % 4 != 0) return false;
    if (layout.kind == CGPixelLayout::AlphaOnly) return true;
    if (layout.kind != CGPixelLayout::RGB || layout.bytesPerPixel != 4 || !layout.premultiplied) return false;
    auto native = CGPixelLayoutOfStorage(CGImage::Storage::ARGB);
    // A skipped byte may stand in for alpha, since an RGB24 surface ignores it; the colour offsets
    // must match exactly.
    return layout.r == native.r && layout.g == native.g && layout.b == native.b &&
           (layout.a == native.a || layout.a == -1);
}

namespace {
// Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Going
// back gives (25500 + 64) / 128 = 199, so a round trip can lose a step. The cap at 255 covers a
// colour above its alpha, and alpha 0 gives 0 instead of a division by zero.
uint8_t premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }
uint8_t unpremultiply(uint8_t c, uint8_t a) { return a == 0 ? 0 : uint8_t(std::min(255, (c * 255 + a / 2) / a)); }
}  // namespace

void CGPixelLayoutRead(const CGPixelLayout& layout, const uint8_t* bytes, size_t bytesPerRow, cairo_surface_t* surface) {
    // Pending Cairo drawing has to land in memory before the pixels are touched directly.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint8_t* out = cairo_image_surface_get_data(surface);
    bool oneByte = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = bytes + size_t(y) * bytesPerRow;
        uint8_t* row = out + size_t(y) * stride;
        // The row is copied without looking at the layout, so an A8 surface must be paired with a
        // one-byte layout.
        if (oneByte) {
            std::memcpy(row, src, size_t(width));
            continue;
        }
        auto* words = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < width; ++x, src += layout.bytesPerPixel) {
            if (layout.kind != CGPixelLayout::RGB) {
                uint8_t v = src[0];
                // Grey 0x80 becomes 0xFF808080, opaque; alpha-only 0x80 becomes 0x80000000, black
                // at that alpha.
                words[x] = layout.kind == CGPixelLayout::Gray ? 0xFF000000u | v << 16 | v << 8 | v : uint32_t(v) << 24;
                continue;
            }
            uint8_t a = layout.hasAlpha() ? src[layout.a] : 255;
            uint8_t r = src[layout.r], g = src[layout.g], b = src[layout.b];
            if (layout.hasAlpha() && !layout.premultiplied) r = premultiply(r, a), g = premultiply(g, a), b = premultiply(b, a);
            // Premultiplied input may carry colour above its alpha; keep Cairo's invariant.
            if (r > a) r = a;
            if (g > a) g = a;
            if (b > a) b = a;
            words[x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    }
    // Cairo may hold cached copies of the surface, and this tells it that the memory changed
    // behind its back.
    cairo_surface_mark_dirty(surface);
}

void CGPixelLayoutWrite(const CGPixelLayout& layout, cairo_surface_t* surface, uint8_t* bytes, size_t bytesPerRow) {
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* in = cairo_image_surface_get_data(surface);
    bool oneByte = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = bytes + size_t(y) * bytesPerRow;
        const uint8_t* row = in + size_t(y) * stride;
        if (oneByte) {
            std::memcpy(dst, row, size_t(width));
            continue;
        }
        auto* words = reinterpret_cast<const uint32_t*>(row);
        for (int x = 0; x < width; ++x, dst += layout.bytesPerPixel) {
            uint32_t w = words[x];
            // The top byte of an RGB24 word is undefined in Cairo, so it must not be taken as
            // alpha.
            uint8_t a = opaque ? 255 : uint8_t(w >> 24), r = uint8_t(w >> 16), g = uint8_t(w >> 8), b = uint8_t(w);
            if (layout.kind == CGPixelLayout::Gray) {
                // The weights add up to 256, so the shift divides exactly and white stays 255; 128
                // rounds to nearest.
                dst[0] = uint8_t((r * 77 + g * 151 + b * 28 + 128) >> 8);
                continue;
            }
            if (layout.kind == CGPixelLayout::AlphaOnly) {
                dst[0] = a;
                continue;
            }
            if (layout.hasAlpha() && !layout.premultiplied) r = unpremultiply(r, a), g = unpremultiply(g, a), b = unpremultiply(b, a);
            // The four offsets 0 to 3 sum to 6, so subtracting the three colours leaves the unused
            // one: for B, G, R, X that is 6 - 2 - 1 - 0 = 3.
            if (layout.hasAlpha()) dst[layout.a] = a;
            else if (layout.bytesPerPixel == 4) dst[6 - layout.r - layout.g - layout.b] = 0xFF;  // the skipped byte
            dst[layout.r] = r, dst[layout.g] = g, dst[layout.b] = b;
        }
    }
}
