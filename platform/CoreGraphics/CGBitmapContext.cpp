/*
 * Creates drawing contexts over a pixel buffer in memory and answers questions about them.
 * Creation checks the layout, then either wraps the buffer in a Cairo surface or, for a layout
 * Cairo cannot draw into, sets up a separate surface that mirrors it. CGContextBeginPainting and
 * CGContextEndPainting must bracket drawing so that buffer and surface agree. The getters read the
 * facts stored at creation, and fall back to the surface itself for a context without them.
 */
#include "CoreGraphics/CGBitmapContext.h"

#include <cstring>

#include "CoreGraphics/CGContextPrivate.h"

std::shared_ptr<CGContext> CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                                 size_t bytesPerRow, const CGColorSpaceRef& space, uint32_t bitmapInfo) {
    // Refuses unacceptable sizes before the row and buffer sizes are multiplied out and before the
    // narrowing to int for Cairo.
    if (!CGImageSizeIsAcceptable(width, height)) return nullptr;
    // The bits per pixel are not a parameter, so they are derived from the space: 8 for grey, 32
    // for other spaces, and 8 for no space, which stands for alpha only.
    auto layout = CGPixelLayoutMake(CGColorSpaceGetModel(space), bitsPerComponent,
                                    space ? (CGColorSpaceGetModel(space) == CGColorSpaceModelMonochrome ? 8 : 32) : 8,
                                    bitmapInfo, true);
    if (!layout) return nullptr;
    size_t minimumRow = width * layout->bytesPerPixel;
    // Rounds up to a multiple of 4: a grey row 5 pixels wide needs 5 bytes and gets 8, while one
    // of 8 stays 8.
    if (bytesPerRow == 0) bytesPerRow = (minimumRow + 3) / 4 * 4;
    if (bytesPerRow < minimumRow) return nullptr;

    CGBitmapFacts facts;
    facts.layout = *layout;
    facts.width = width, facts.height = height, facts.bytesPerRow = bytesPerRow;
    facts.bitsPerPixel = layout->bytesPerPixel * 8;
    facts.info = bitmapInfo;
    facts.space = space;
    // A caller's buffer is taken with its contents as they are; only an owned one starts zeroed.
    if (data) {
        facts.data = static_cast<uint8_t*>(data);
    } else {
        facts.owned.assign(bytesPerRow * height, 0);
        facts.data = facts.owned.data();
    }
    // Depends on the row size as well as the pixel layout, so it has to be worked out after
    // bytesPerRow is final.
    facts.mirrored = !CGPixelLayoutIsCairoNative(*layout, bytesPerRow);

    cairo_surface_t* surface;
    auto format = cairo_format_t(layout->cairoFormat());
    if (facts.mirrored) {
        surface = cairo_image_surface_create(format, int(width), int(height));
    } else {
        surface = cairo_image_surface_create_for_data(facts.data, format, int(width), int(height), int(bytesPerRow));
    }
    // Cairo reports failure through an error surface rather than a null pointer, so the status is
    // checked, and the surface is still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Y up: user (0, 0) is the bottom-left pixel corner.
    auto context = CGContext::makeWithSurface(surface, CGAffineTransformMake(1, 0, 0, -1, 0, CGFloat(height)), 1);
    // Gives up this function's reference on success and failure alike; the context draws through
    // its own.
    cairo_surface_destroy(surface);
    if (!context) return nullptr;
    // An owned buffer moves with the facts; keep the pointer on the moved storage.
    auto& stored = context->internals().bitmap;
    stored = std::move(facts);
    if (!data) stored->data = stored->owned.data();
    return context;
}

// Run before drawing, so that what the caller wrote into the buffer since the last call counts. A
// mirrored buffer is copied into the surface; a shared one needs only mark_dirty, which tells
// Cairo its memory changed from outside.
void CGContextBeginPainting(CGContext& context) {
    auto& bitmap = context.internals().bitmap;
    if (!bitmap) return;
    if (bitmap->mirrored) CGPixelLayoutRead(bitmap->layout, bitmap->data, bitmap->bytesPerRow, context.surface());
    else cairo_surface_mark_dirty(context.surface());
}

// The flush comes first so that pending drawing has reached the surface's memory before it is
// copied to a mirrored buffer. For a shared buffer the flush alone is enough.
void CGContextEndPainting(CGContext& context) {
    auto& bitmap = context.internals().bitmap;
    if (!bitmap) return;
    cairo_surface_flush(context.surface());
    if (bitmap->mirrored) CGPixelLayoutWrite(bitmap->layout, context.surface(), bitmap->data, bitmap->bytesPerRow);
}

namespace {
// False for a null context too, so callers that test with it need no null check of their own.
bool isImageSurface(CGContextRef c) { return c && cairo_surface_get_type(c->surface()) == CAIRO_SURFACE_TYPE_IMAGE; }
}  // namespace

// Flushes so the caller sees finished drawing. For a mirrored context the pointer is to the
// buffer, not to the surface's pixels.
void* CGBitmapContextGetData(CGContextRef c) {
    if (!c) return nullptr;
    if (auto& bitmap = c->internals().bitmap) {
        cairo_surface_flush(c->surface());
        return bitmap->data;
    }
    return isImageSurface(c) ? c->data() : nullptr;
}

size_t CGBitmapContextGetWidth(CGContextRef c) {
    if (!c) return 0;
    if (auto& bitmap = c->internals().bitmap) return bitmap->width;
    return isImageSurface(c) ? c->pixelWidth() : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef c) {
    if (!c) return 0;
    if (auto& bitmap = c->internals().bitmap) return bitmap->height;
    return isImageSurface(c) ? c->pixelHeight() : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
    if (!c) return 0;
    if (auto& bitmap = c->internals().bitmap) return bitmap->bytesPerRow;
    return isImageSurface(c) ? c->bytesPerRow() : 0;
}

// Contexts made by CGBitmapContextCreate also draw into an image surface, so one test covers both
// kinds.
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) { return isImageSurface(c) ? 8 : 0; }

size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) {
    if (!c) return 0;
    if (auto& bitmap = c->internals().bitmap) return bitmap->bitsPerPixel;
    if (!isImageSurface(c)) return 0;
    return cairo_image_surface_get_format(c->surface()) == CAIRO_FORMAT_A8 ? 8 : 32;
}

// Without stored facts the answer comes from the surface format: RGB24 has a skipped first byte,
// A8 is alpha only, and the rest count as premultiplied alpha first in host order.
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) {
    if (!c) return 0;
    if (auto& bitmap = c->internals().bitmap) return bitmap->info;
    if (!isImageSurface(c)) return 0;
    switch (cairo_image_surface_get_format(c->surface())) {
    case CAIRO_FORMAT_RGB24: return kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host;
    case CAIRO_FORMAT_A8: return kCGImageAlphaOnly;
    default: return kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;
    }
}

CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c) {
    return CGImageAlphaInfo(CGBitmapContextGetBitmapInfo(c) & kCGBitmapAlphaInfoMask);
}

// An alpha-only surface carries no colour, so it has no space to report.
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c) {
    if (!c) return nullptr;
    if (auto& bitmap = c->internals().bitmap) return bitmap->space;
    return isImageSurface(c) && cairo_image_surface_get_format(c->surface()) != CAIRO_FORMAT_A8
               ? CGColorSpaceCreateDeviceRGB() : nullptr;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
    if (!isImageSurface(c)) return nullptr;
    if (auto& bitmap = c->internals().bitmap) {
        if (bitmap->mirrored) {
            // The buffer is what was drawn (and what the caller changed since).
            return CGImageCreate(bitmap->width, bitmap->height, 8, bitmap->bitsPerPixel, bitmap->bytesPerRow, bitmap->space,
                                 bitmap->info, CGDataProviderCreateWithData(bitmap->data, bitmap->bytesPerRow * bitmap->height),
                                 nullptr, true, kCGRenderingIntentDefault);
        }
        // The caller may have written straight into the shared memory, so Cairo is told before the
        // surface is copied.
        cairo_surface_mark_dirty(c->surface());
        return CGImage::makeWithCopyOfSurface(c->surface(), bitmap->layout.imageStorage());
    }
    cairo_surface_flush(c->surface());
    // The storage kind follows the surface format, and a format not listed gives no image.
    switch (cairo_image_surface_get_format(c->surface())) {
    case CAIRO_FORMAT_RGB24: return CGImage::makeWithCopyOfSurface(c->surface(), CGImage::Storage::RGB);
    case CAIRO_FORMAT_A8: return CGImage::makeWithCopyOfSurface(c->surface(), CGImage::Storage::Alpha);
    case CAIRO_FORMAT_ARGB32: return CGImage::makeWithCopyOfSurface(c->surface(), CGImage::Storage::ARGB);
    default: return nullptr;
    }
}
