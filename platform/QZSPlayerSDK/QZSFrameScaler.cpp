#include "QZSFrameScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

QZSFrameScaler::~QZSFrameScaler() {
    sws_freeContext(_context);
    if (_bitmap) cairo_surface_destroy(_bitmap);
}

CGRect QZSFrameScaler::fittedRect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return CGRectZero;
    const double factor = std::min(double(targetWidth) / sourceWidth, double(targetHeight) / sourceHeight);
    int width = std::clamp(int(std::lround(sourceWidth * factor)), 1, targetWidth);
    // libswscale writes packed pictures of an odd width without its vector code, at two to three times the
    // cost: an odd width gives its last column to the bars.
    if (width > 1 && width % 2) --width;
    const int height = std::clamp(int(std::lround(sourceHeight * factor)), 1, targetHeight);
    return CGRectMake((targetWidth - width) / 2, (targetHeight - height) / 2, width, height);
}

CGImageRef QZSFrameScaler::scale(const AVFrame& frame, int targetWidth, int targetHeight) {
    if (frame.width <= 0 || frame.height <= 0 || targetWidth <= 0 || targetHeight <= 0) return nullptr;
    if (targetWidth > kLargestSide || targetHeight > kLargestSide) return nullptr;
    const bool sameSource = frame.width == _sourceWidth && frame.height == _sourceHeight && frame.format == _sourceFormat;
    const bool sameTarget = targetWidth == _targetWidth && targetHeight == _targetHeight;
    if (!sameTarget || !_bitmap) {
        if (_bitmap) cairo_surface_destroy(_bitmap);
        _bitmap = cairo_image_surface_create(CAIRO_FORMAT_RGB24, targetWidth, targetHeight);
        if (cairo_surface_status(_bitmap) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(_bitmap);
            _bitmap = nullptr;
            _targetWidth = _targetHeight = 0;
            return nullptr;
        }
        ++_bitmapsMade;
        // The bars stay black; only the picture's part is written from here on.
        cairo_surface_flush(_bitmap);
        std::memset(cairo_image_surface_get_data(_bitmap), 0,
                    size_t(cairo_image_surface_get_stride(_bitmap)) * size_t(targetHeight));
        cairo_surface_mark_dirty(_bitmap);
    }
    if (!sameSource || !sameTarget || !_context) {
        _picture = fittedRect(frame.width, frame.height, targetWidth, targetHeight);
        sws_freeContext(_context);
        // Area averaging: windows show the picture shrunk, which it does as well as the bilinear filter
        // at about half the work; enlarging is bilinear either way.
        _context = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), int(_picture.size.width),
                                  int(_picture.size.height), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
        if (_context) ++_contextsMade;
        _sourceWidth = frame.width;
        _sourceHeight = frame.height;
        _sourceFormat = frame.format;
        _targetWidth = targetWidth;
        _targetHeight = targetHeight;
        if (!_context) {
            // Ask again next time instead of keeping a broken context.
            _sourceFormat = -1;
            return nullptr;
        }
    }
    cairo_surface_flush(_bitmap);
    const int stride = cairo_image_surface_get_stride(_bitmap);
    uint8_t* destination = cairo_image_surface_get_data(_bitmap) + size_t(_picture.origin.y) * size_t(stride) +
                           size_t(_picture.origin.x) * 4;
    uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(_context, frame.data, frame.linesize, 0, frame.height, planes, strides);
    cairo_surface_mark_dirty(_bitmap);
    // The window keeps its own copy, so this bitmap serves the next frame.
    return CGImage::makeWithCopyOfSurface(_bitmap, CGImage::Storage::RGB);
}
