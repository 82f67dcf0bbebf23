/*
 * Holds images as Cairo image surfaces and creates them from raw bytes, sample masks, other
 * surfaces, a masked image or a cut-out of one. The creators check sizes first, fill a new
 * surface, pass it to makeWithSurface, which takes its own reference, and then drop theirs. The
 * storage kind of an image says how its surface is to be read. Drawing code asks for a colour or a
 * coverage surface, and where the stored pixels do not serve directly, a converted one is made on
 * first use and kept under a mutex.
 */
#include "CoreGraphics/CGImage.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

#include "CoreGraphics/CGPixelLayout.h"

bool CGImageSizeIsAcceptable(size_t width, size_t height) {
    // The sides are tested before the product, so it is formed just for sides within the limit.
    return width > 0 && height > 0 && width <= kCGImageMaximumDimension && height <= kCGImageMaximumDimension &&
           width * height <= kCGImageMaximumPixels;
}

CGDataProviderRef CGDataProviderCreateWithCFData(const NSData& data) { return std::make_shared<const CGDataProvider>(data); }
CGDataProviderRef CGDataProviderCreateWithData(const void* bytes, size_t length) {
    return std::make_shared<const CGDataProvider>(NSData::dataWithBytes(bytes, length));
}
NSData CGDataProviderCopyData(const CGDataProviderRef& provider) { return provider ? provider->data() : NSData(); }

namespace {
cairo_format_t formatOf(CGImage::Storage storage) {
    switch (storage) {
    case CGImage::Storage::ARGB: return CAIRO_FORMAT_ARGB32;
    case CGImage::Storage::RGB: return CAIRO_FORMAT_RGB24;
    // Single-channel kinds share one byte per pixel, so the format alone cannot tell a mask from a
    // gray image; the storage kind has to travel with the surface.
    default: return CAIRO_FORMAT_A8;
    }
}

// Gives a surface the caller must destroy, or nullptr when Cairo cannot make one. The source is
// flushed first so that pending drawing is in its memory before the bytes are read.
cairo_surface_t* copySurface(cairo_surface_t* source) {
    cairo_surface_flush(source);
    int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(source), w, h);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    int from = cairo_image_surface_get_stride(source), to = cairo_image_surface_get_stride(copy);
    const uint8_t* in = cairo_image_surface_get_data(source);
    uint8_t* out = cairo_image_surface_get_data(copy);
    // The two strides may differ, so rows are copied one at a time and no further than the shorter
    // stride.
    for (int y = 0; y < h; ++y) std::memcpy(out + size_t(y) * to, in + size_t(y) * from, size_t(std::min(from, to)));
    // Cairo has to be told that pixels were written directly, or it may go on using what it had
    // cached.
    cairo_surface_mark_dirty(copy);
    return copy;
}

// A new image surface, or nullptr when Cairo cannot make it.
cairo_surface_t* newSurface(cairo_format_t format, size_t w, size_t h) {
    cairo_surface_t* s = cairo_image_surface_create(format, int(w), int(h));
    // On failure Cairo returns a surface in an error state, not a null pointer, so the status must
    // be asked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}
}  // namespace

// Takes over the reference it is given and releases it in the destructor. The surface must already
// have been checked.
CGImage::CGImage(cairo_surface_t* surface, Storage storage, bool interpolate)
    : _surface(surface), _storage(storage), _interpolate(interpolate) {
    _width = size_t(cairo_image_surface_get_width(surface));
    _height = size_t(cairo_image_surface_get_height(surface));
}

CGImage::~CGImage() {
    if (_color) cairo_surface_destroy(_color);
    if (_coverage) cairo_surface_destroy(_coverage);
    cairo_surface_destroy(_surface);
}

// Shares the surface without copying its pixels: the image adds its own reference, the caller
// keeps and must still drop theirs, and later writes to the surface would show in the image. The
// format must match the storage, because other methods work out byte positions from the storage;
// an ARGB32 surface offered as RGB is refused.
std::shared_ptr<CGImage> CGImage::makeWithSurface(cairo_surface_t* surface, Storage storage, bool shouldInterpolate) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != formatOf(storage) || cairo_image_surface_get_width(surface) <= 0 ||
        cairo_image_surface_get_height(surface) <= 0)
        return nullptr;
    cairo_surface_flush(surface);
    return std::shared_ptr<CGImage>(new CGImage(cairo_surface_reference(surface), storage, shouldInterpolate));
}

// For a surface that will be drawn on again, since the image gets pixels of its own. A format that
// does not suit the storage is caught by makeWithSurface, and the copy is then freed by the
// destroy below.
std::shared_ptr<CGImage> CGImage::makeWithCopyOfSurface(cairo_surface_t* surface, Storage storage, bool shouldInterpolate) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    cairo_surface_t* copy = copySurface(surface);
    if (!copy) return nullptr;
    auto image = makeWithSurface(copy, storage, shouldInterpolate);
    cairo_surface_destroy(copy);
    return image;
}

// RGB counts as 32 bits too, because Cairo's RGB24 keeps each pixel in four bytes.
size_t CGImage::bitsPerPixel() const { return formatOf(_storage) == CAIRO_FORMAT_A8 ? 8 : 32; }
size_t CGImage::bytesPerRow() const { return size_t(cairo_image_surface_get_stride(_surface)); }

CGImageAlphaInfo CGImage::alphaInfo() const { return CGImageAlphaInfo(bitmapInfo() & kCGBitmapAlphaInfoMask); }

// Gray and mask images carry no alpha, so they answer directly; the other kinds take their flags
// from the pixel layout.
CGBitmapInfo CGImage::bitmapInfo() const {
    switch (_storage) {
    case Storage::Mask:
    case Storage::Gray: return kCGImageAlphaNone;
    default: return CGPixelLayoutBitmapInfo(CGPixelLayoutOfStorage(_storage));
    }
}

CGColorSpaceRef CGImage::colorSpace() const {
    switch (_storage) {
    case Storage::ARGB:
    case Storage::RGB: return CGColorSpaceCreateDeviceRGB();
    case Storage::Gray: return CGColorSpaceCreateDeviceGray();
    // Masks and alpha-only images hold coverage, not colour, and so have no colour space.
    default: return nullptr;
    }
}

// The surface returned belongs to the image and must not be destroyed by the caller. Gray is
// expanded to RGB24 once, since Cairo would treat its A8 surface as alpha. A mask gives nullptr,
// as does a failed allocation, which the next call tries again.
cairo_surface_t* CGImage::colorSurface() const {
    switch (_storage) {
    case Storage::ARGB:
    case Storage::RGB:
    case Storage::Alpha: return _surface;
    case Storage::Mask: return nullptr;
    case Storage::Gray: break;
    }
    // The method is const but fills a cached member, so threads sharing the image must not build
    // it at the same time.
    std::lock_guard lock(_derivedMutex);
    if (!_color) {
        _color = newSurface(CAIRO_FORMAT_RGB24, _width, _height);
        if (!_color) return nullptr;
        CGPixelLayoutRead(CGPixelLayoutOfStorage(Storage::Gray), cairo_image_surface_get_data(_surface), bytesPerRow(), _color);
    }
    return _color;
}

// Coverage to paint through, also owned by the image. Mask samples have the opposite sense, so 0
// becomes 255 and paints fully while 255 becomes 0 and blocks. Other kinds return their own
// surface, so in a gray image used as a mask 255 lets everything through.
cairo_surface_t* CGImage::alphaSurface() const {
    if (_storage != Storage::Mask) return _surface;
    std::lock_guard lock(_derivedMutex);
    if (!_coverage) {
        _coverage = newSurface(CAIRO_FORMAT_A8, _width, _height);
        if (!_coverage) return nullptr;
        int from = cairo_image_surface_get_stride(_surface), to = cairo_image_surface_get_stride(_coverage);
        const uint8_t* in = cairo_image_surface_get_data(_surface);
        uint8_t* out = cairo_image_surface_get_data(_coverage);
        for (size_t y = 0; y < _height; ++y)
            for (size_t x = 0; x < _width; ++x) out[y * to + x] = uint8_t(255 - in[y * from + x]);
        cairo_surface_mark_dirty(_coverage);
    }
    return _coverage;
}

NSData CGImage::copyBytes() const {
    cairo_surface_flush(_surface);
    // Whole rows including any padding of the stride, so a reader has to step by bytesPerRow and
    // not by width times pixel size.
    return NSData::dataWithBytes(cairo_image_surface_get_data(_surface), bytesPerRow() * _height);
}

// Converts the provider's bytes into a surface of the image's own. The decode array and rendering
// intent are accepted but have no effect. An unsupported pixel layout, too short a row or too
// little data gives nullptr.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bpc, size_t bpp, size_t bytesPerRow,
                         const CGColorSpaceRef& space, CGBitmapInfo info, const CGDataProviderRef& provider,
                         const CGFloat*, bool shouldInterpolate, CGColorRenderingIntent) {
    if (!provider || !CGImageSizeIsAcceptable(width, height)) return nullptr;
    auto layout = CGPixelLayoutMake(CGColorSpaceGetModel(space), bpc, bpp, info, false);
    if (!layout || bytesPerRow < width * layout->bytesPerPixel) return nullptr;
    const NSData& data = provider->data();
    // The last row needs its pixels but not its padding: 10 pixels of 4 bytes, 64 bytes per row
    // and 3 rows need 64 * 2 + 40 = 168 bytes.
    if (data.length() < bytesPerRow * (height - 1) + width * layout->bytesPerPixel) return nullptr;
    auto storage = layout->imageStorage();
    cairo_surface_t* surface = newSurface(formatOf(storage), width, height);
    if (!surface) return nullptr;
    CGPixelLayoutRead(*layout, data.bytes(), bytesPerRow, surface);
    auto image = CGImage::makeWithSurface(surface, storage, shouldInterpolate);
    cairo_surface_destroy(surface);
    return image;
}

CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bpc, size_t bpp, size_t bytesPerRow,
                             const CGDataProviderRef& provider, const CGFloat* decode, bool shouldInterpolate) {
    if (!provider || !CGImageSizeIsAcceptable(width, height)) return nullptr;
    if ((bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8) || bpp < bpc || bpp > 64) return nullptr;
    // Rows of packed samples are rounded up to whole bytes, so 10 one-bit pixels need 2.
    if (bytesPerRow < (width * bpp + 7) / 8) return nullptr;
    const NSData& data = provider->data();
    if (data.length() < bytesPerRow * (height - 1) + (width * bpp + 7) / 8) return nullptr;
    cairo_surface_t* surface = newSurface(CAIRO_FORMAT_A8, width, height);
    if (!surface) return nullptr;
    // A decode array of 1, 0 swaps the meaning of the samples; without an array they are taken as
    // they are.
    bool inverted = decode && decode[0] > decode[1];
    const unsigned maxSample = (1u << bpc) - 1;
    int stride = cairo_image_surface_get_stride(surface);
    uint8_t* out = cairo_image_surface_get_data(surface);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = data.bytes() + y * bytesPerRow;
        for (size_t x = 0; x < width; ++x) {
            size_t bit = x * bpp;
            unsigned sample;
            if (bpc == 8) sample = row[bit / 8];
            else sample = (row[bit / 8] >> (8 - bpc - bit % 8)) & maxSample;  // samples run from the high bit
            // Spreads the sample range over 0 to 255 with the largest sample reaching exactly 255.
            // A two-bit sample of 2 gives 2 * 255 / 3 = 170, or 85 when inverted.
            unsigned level = sample * 255 / maxSample;
            out[y * stride + x] = uint8_t(inverted ? 255 - level : level);
        }
    }
    cairo_surface_mark_dirty(surface);
    auto image = CGImage::makeWithSurface(surface, CGImage::Storage::Mask, shouldInterpolate);
    cairo_surface_destroy(surface);
    return image;
}

// Gives a new ARGB image of the first image's size, with the mask stretched to fit. The mask must
// be a mask, gray or alpha-only image, and the image itself must not be a mask.
CGImageRef CGImageCreateWithMask(const CGImageRef& image, const CGImageRef& mask) {
    if (!image || !mask || image->isMask()) return nullptr;
    auto kind = mask->storage();
    if (kind != CGImage::Storage::Mask && kind != CGImage::Storage::Gray && kind != CGImage::Storage::Alpha) return nullptr;
    cairo_surface_t* out = newSurface(CAIRO_FORMAT_ARGB32, image->width(), image->height());
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, image->colorSurface(), 0, 0);
    // SOURCE puts the image's pixels down as they are, alpha included, before the mask is applied.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // Keep the image where the mask's coverage, stretched over it, lets it through.
    cairo_pattern_t* coverage = cairo_pattern_create_for_surface(mask->alphaSurface());
    cairo_matrix_t m;
    // A pattern matrix maps from the target to the pattern, hence mask size over image size: with
    // a mask 50 wide on an image 200 wide the factor is 0.25, and x 100 reads mask column 25.
    cairo_matrix_init_scale(&m, double(mask->width()) / image->width(), double(mask->height()) / image->height());
    cairo_pattern_set_matrix(coverage, &m);
    // Repeats the edge pixels outwards, so smoothing at the border does not mix in transparency
    // from outside the mask.
    cairo_pattern_set_extend(coverage, CAIRO_EXTEND_PAD);
    // DEST_IN multiplies what is already drawn by the coverage. The source colour therefore has no
    // influence, but its alpha must be 1.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_mask(cr, coverage);
    cairo_pattern_destroy(coverage);
    cairo_destroy(cr);
    auto result = CGImage::makeWithSurface(out, CGImage::Storage::ARGB, image->shouldInterpolate());
    cairo_surface_destroy(out);
    return result;
}

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    // Infinite or NaN values are refused here because the conversions to size_t below need finite
    // numbers.
    if (!image || CGRectIsNull(rect) || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return nullptr;
    CGRect bounds = CGRectMake(0, 0, CGFloat(image->width()), CGFloat(image->height()));
    // Widened to whole pixels, then limited to the image: x 1.5 with width 2 takes columns 1 to 3.
    // After this the casts are exact and not negative, and the row copies stay inside the source.
    CGRect cut = CGRectIntersection(CGRectIntegral(rect), bounds);
    if (CGRectIsNull(cut) || CGRectIsEmpty(cut)) return nullptr;
    size_t x = size_t(cut.origin.x), y = size_t(cut.origin.y), w = size_t(cut.size.width), h = size_t(cut.size.height);
    cairo_surface_t* source = image->surface();
    cairo_surface_t* out = newSurface(cairo_image_surface_get_format(source), w, h);
    if (!out) return nullptr;
    size_t bytesPerPixel = image->bitsPerPixel() / 8;
    int from = cairo_image_surface_get_stride(source), to = cairo_image_surface_get_stride(out);
    const uint8_t* in = cairo_image_surface_get_data(source);
    uint8_t* dst = cairo_image_surface_get_data(out);
    // Source and target have different strides, so each row is found through its own. The storage
    // kind is carried over, which means a cut from a mask is still a mask.
    for (size_t row = 0; row < h; ++row)
        std::memcpy(dst + row * to, in + (y + row) * from + x * bytesPerPixel, w * bytesPerPixel);
    cairo_surface_mark_dirty(out);
    auto result = CGImage::makeWithSurface(out, image->storage(), image->shouldInterpolate());
    cairo_surface_destroy(out);
    return result;
}

// These accessors accept a null image and answer with zero, false, nullptr or no alpha.
size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }
size_t CGImageGetBitsPerComponent(const CGImageRef& image) { return image ? image->bitsPerComponent() : 0; }
size_t CGImageGetBitsPerPixel(const CGImageRef& image) { return image ? image->bitsPerPixel() : 0; }
size_t CGImageGetBytesPerRow(const CGImageRef& image) { return image ? image->bytesPerRow() : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image) { return image ? image->alphaInfo() : kCGImageAlphaNone; }
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image) { return image ? image->bitmapInfo() : 0; }
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image) { return image ? image->colorSpace() : nullptr; }
bool CGImageIsMask(const CGImageRef& image) { return image && image->isMask(); }
bool CGImageGetShouldInterpolate(const CGImageRef& image) { return image && image->shouldInterpolate(); }
CGDataProviderRef CGImageGetDataProvider(const CGImageRef& image) {
    // The provider holds a copy of the pixels, made anew on each call, so it does not depend on
    // the image staying alive.
    return image ? CGDataProviderCreateWithCFData(image->copyBytes()) : nullptr;
}
