#pragma once
// Bitmaps: immutable and shared (CGImageRef). Pixels live in a Cairo image surface so drawing needs no
// conversion: colour images as premultiplied ARGB in native-endian words (alpha info
// kCGImageAlphaPremultipliedFirst with kCGBitmapByteOrder32Host) or, when opaque, with the first byte
// skipped (kCGImageAlphaNoneSkipFirst); grey images, alpha-only images and image masks one byte a
// pixel. Images made from other layouts are converted into these and report the layout they hold.
// Safe to read from any thread.

#include <cstdint>
#include <memory>
#include <mutex>

#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSData.h"

typedef struct _cairo_surface cairo_surface_t;

enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone,
    kCGImageAlphaPremultipliedLast,
    kCGImageAlphaPremultipliedFirst,
    kCGImageAlphaLast,
    kCGImageAlphaFirst,
    kCGImageAlphaNoneSkipLast,
    kCGImageAlphaNoneSkipFirst,
    kCGImageAlphaOnly,
};

using CGBitmapInfo = uint32_t;
inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapFloatComponents = 1u << 8;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Little = 1u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Big = 3u << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4u << 12;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Host = kCGBitmapByteOrder32Little;
#else
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Host = kCGBitmapByteOrder32Big;
#endif

enum CGColorRenderingIntent {
    kCGRenderingIntentDefault,
    kCGRenderingIntentAbsoluteColorimetric,
    kCGRenderingIntentRelativeColorimetric,
    kCGRenderingIntentPerceptual,
    kCGRenderingIntentSaturation,
};

// Images and bitmap contexts larger than this are refused (nullptr), so hostile data cannot make the
// process allocate without bound.
inline constexpr size_t kCGImageMaximumDimension = 16384;
inline constexpr size_t kCGImageMaximumPixels = 50'000'000;
bool CGImageSizeIsAcceptable(size_t width, size_t height);

// The bytes behind an image (here always a copy).
class CGDataProvider {
public:
    explicit CGDataProvider(NSData data) : _data(std::move(data)) {}
    const NSData& data() const { return _data; }

private:
    NSData _data;
};
using CGDataProviderRef = std::shared_ptr<const CGDataProvider>;
CGDataProviderRef CGDataProviderCreateWithCFData(const NSData& data);
CGDataProviderRef CGDataProviderCreateWithData(const void* bytes, size_t length);  // copies the bytes
// Empty for nullptr.
NSData CGDataProviderCopyData(const CGDataProviderRef& provider);

class CGImage {
public:
    // How the pixels are held. Grey keeps grey levels and Mask the samples of an image mask (1 = not
    // painted), both one byte a pixel like Alpha.
    enum class Storage { ARGB, RGB, Gray, Alpha, Mask };

    // An image over the surface (an ARGB32, RGB24 or A8 image surface), which it references; nobody
    // may draw into the surface afterwards. nullptr for a surface in error or of another format.
    static std::shared_ptr<CGImage> makeWithSurface(cairo_surface_t* surface, Storage storage,
                                                    bool shouldInterpolate = true);
    // The same over a copy of the surface's pixels.
    static std::shared_ptr<CGImage> makeWithCopyOfSurface(cairo_surface_t* surface, Storage storage,
                                                          bool shouldInterpolate = true);
    ~CGImage();
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

    size_t width() const { return _width; }
    size_t height() const { return _height; }
    Storage storage() const { return _storage; }
    size_t bitsPerComponent() const { return 8; }
    size_t bitsPerPixel() const;
    size_t bytesPerRow() const;
    CGImageAlphaInfo alphaInfo() const;
    CGBitmapInfo bitmapInfo() const;
    CGColorSpaceRef colorSpace() const;  // nullptr for masks and alpha-only images
    bool isMask() const { return _storage == Storage::Mask; }
    bool shouldInterpolate() const { return _interpolate; }
    bool hasAlpha() const { return _storage == Storage::ARGB || _storage == Storage::Alpha || _storage == Storage::Mask; }

    // The pixels as held.
    cairo_surface_t* surface() const { return _surface; }
    // The pixels to paint: ARGB32 or RGB24 (grey converted, made once); for alpha-only images the A8
    // surface (black with that alpha); for masks nullptr (they paint the fill colour, see alphaSurface).
    cairo_surface_t* colorSurface() const;
    // Coverage when the image serves as a mask or clip: the alpha of colour images, the levels of grey
    // and alpha-only images, 1 - sample for image masks. The surface's own channel where it can.
    cairo_surface_t* alphaSurface() const;
    // Row after row, bytesPerRow() each.
    NSData copyBytes() const;

private:
    CGImage(cairo_surface_t* surface, Storage storage, bool interpolate);
    cairo_surface_t* _surface = nullptr;
    Storage _storage;
    size_t _width = 0, _height = 0;
    bool _interpolate = true;
    mutable std::mutex _derivedMutex;
    mutable cairo_surface_t* _color = nullptr;  // made from grey
    mutable cairo_surface_t* _coverage = nullptr;  // made from a mask
};

using CGImageRef = std::shared_ptr<CGImage>;

// The platform's functions; every getter answers 0 / nullptr for a nullptr image.
// Layouts taken: 8 bits a component; RGB in 32 bits (any alpha info but none and only, byte order
// default, 32 big or 32 little) or 24 bits (no alpha); grey in 8 bits without alpha; alpha only in 8
// bits with a nullptr space. Others, short data or refused sizes give nullptr. The decode array and
// the rendering intent are not used.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo, const CGDataProviderRef& provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent);
// An image mask: 1, 2, 4 or 8 bits a sample, one sample a pixel, or more bits a pixel of which the
// first sample counts. A sample of 1 (all bits set) is not painted, 0 is painted fully; the decode
// array {1, 0} swaps that. Held as 8-bit samples.
CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                             size_t bytesPerRow, const CGDataProviderRef& provider, const CGFloat* decode,
                             bool shouldInterpolate);
// The image masked: by an image mask (1 - sample as alpha) or by a grey or alpha-only image (its
// levels as alpha), scaled to the image's size. nullptr when the image is itself a mask or the mask is
// a colour image.
CGImageRef CGImageCreateWithMask(const CGImageRef& image, const CGImageRef& mask);
// The pixels of the rectangle (in pixels, made integral, clamped to the image); nullptr when nothing is left.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);
inline CGImageRef CGImageCreateCopy(const CGImageRef& image) { return image; }

size_t CGImageGetWidth(const CGImageRef& image);
size_t CGImageGetHeight(const CGImageRef& image);
size_t CGImageGetBitsPerComponent(const CGImageRef& image);
size_t CGImageGetBitsPerPixel(const CGImageRef& image);
size_t CGImageGetBytesPerRow(const CGImageRef& image);
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image);
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image);
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image);
bool CGImageIsMask(const CGImageRef& image);
bool CGImageGetShouldInterpolate(const CGImageRef& image);
// A copy of the pixel bytes as held.
CGDataProviderRef CGImageGetDataProvider(const CGImageRef& image);
