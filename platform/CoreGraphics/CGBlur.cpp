/*
 * Blurs pixels in place with repeated box averages, which come close to a Gaussian after a few
 * passes. The surface and image functions both end in CGBoxBlurBytes, which runs boxLine along
 * rows and then columns, one channel at a time. CGBoxBlurRadiusForSigma turns a Gaussian's sigma
 * into the radius to pass in.
 */
#include "CoreGraphics/CGBlur.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

namespace {
// One box pass over `count` samples `step` bytes apart, through a scratch line.
void boxLine(uint8_t* start, size_t count, size_t step, int radius, CGBlurEdge edge, std::vector<uint32_t>& line) {
    // The samples are copied first because results overwrite them in place, and the window still
    // needs the old values behind it.
    line.resize(count);
    for (size_t i = 0; i < count; ++i) line[i] = start[i * step];
    const long n = long(count), r = radius, width = 2 * r + 1;
    auto at = [&](long i) -> uint32_t {
        if (i < 0) return edge == CGBlurEdge::Extend ? line[0] : 0;
        if (i >= n) return edge == CGBlurEdge::Extend ? line[size_t(n - 1)] : 0;
        return line[size_t(i)];
    };
    // A running sum makes the cost per sample independent of the radius. With radius 1 and samples
    // 0, 90, 0 the sum stays 90, and each result is (90 + 1) / 3 = 30. The incoming sample is
    // added before the outgoing one is subtracted, so the unsigned sum never wraps.
    uint32_t sum = 0;
    for (long i = -r; i <= r; ++i) sum += at(i);
    for (long i = 0; i < n; ++i) {
        start[size_t(i) * step] = uint8_t((sum + uint32_t(width / 2)) / uint32_t(width));
        sum += at(i + r + 1);
        sum -= at(i - r);
    }
}
}  // namespace

void CGBoxBlurBytes(uint8_t* bytes, size_t width, size_t height, size_t bytesPerRow, int channels, int radius,
                    int passes, CGBlurEdge edge) {
    if (!bytes || radius <= 0 || passes <= 0 || width == 0 || height == 0) return;
    // Caps the window at 8193 samples, whose sum of bytes fits easily in 32 bits.
    radius = std::min<int>(radius, 4096);
    std::vector<uint32_t> line;
    for (int pass = 0; pass < passes; ++pass) {
        for (int c = 0; c < channels; ++c) {
            for (size_t y = 0; y < height; ++y) boxLine(bytes + y * bytesPerRow + c, width, size_t(channels), radius, edge, line);
            for (size_t x = 0; x < width; ++x) boxLine(bytes + x * size_t(channels) + c, height, bytesPerRow, radius, edge, line);
        }
    }
}

void CGBoxBlurSurface(cairo_surface_t* surface, int radius, int passes, CGBlurEdge edge) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_A8 && format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    // Cairo must finish its drawing before the bytes are changed directly, and must be told
    // afterwards through mark_dirty.
    cairo_surface_flush(surface);
    CGBoxBlurBytes(cairo_image_surface_get_data(surface), size_t(cairo_image_surface_get_width(surface)),
                   size_t(cairo_image_surface_get_height(surface)), size_t(cairo_image_surface_get_stride(surface)),
                   format == CAIRO_FORMAT_A8 ? 1 : 4, radius, passes, edge);
    cairo_surface_mark_dirty(surface);
}

// Returns the same image when there is nothing to blur, else a blurred copy, leaving the original
// untouched; null if the copy fails.
CGImageRef CGImageCreateByBoxBlurring(const CGImageRef& image, int radius, int passes, CGBlurEdge edge) {
    if (!image || radius <= 0 || passes <= 0) return image;
    auto copy = CGImage::makeWithCopyOfSurface(image->surface(), image->storage(), image->shouldInterpolate());
    if (copy) CGBoxBlurSurface(copy->surface(), radius, passes, edge);
    return copy;
}

int CGBoxBlurRadiusForSigma(double sigma, int passes) {
    // The negated test also catches NaN.
    if (!(sigma > 0) || passes <= 0) return 0;
    // n boxes of width w have variance n (w^2 - 1) / 12.
    double w = std::sqrt(12 * sigma * sigma / passes + 1);
    // For sigma 2 and 3 passes, w = sqrt(17), about 4.12, and (w - 1) / 2 = 1.56 rounds to radius
    // 2. A small sigma can round to 0, which means no blur.
    return std::max(0, int(std::lround((w - 1) / 2)));
}
