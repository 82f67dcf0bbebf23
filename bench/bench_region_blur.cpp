// The cloud drawing pages' background: the stored scene picture blurred once per visit, on the main thread.
//
// Pair:
// - SceneBlur: ours runs "CIGaussianBlur" at radius 5 through the Core Image stand-in on a 1280 x 720 picture
//   (CIImage of the bitmap, the filter's output, CIContext's createCGImage of the input's extent), as the pages
//   do. The bare side copies the same bitmap into a buffer padded by three box widths, as the filter's output
//   grows, and runs three separable box passes of the same width on it with a plain sliding sum, then copies the
//   input's extent out: the same work, written directly.

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "CoreGraphics/CGBlur.h"
#include "CoreGraphics/CGImage.h"
#include "CoreImage/CoreImage.h"

namespace {

NIMBRAVA_BENCH_GOAL(SceneBlur, 1.3);

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kRadius = 5;

// A scene-like picture: a gradient with blocks, drawn once.
cairo_surface_t* scenePicture() {
    static cairo_surface_t* surface = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(s);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.2, 0.3, 0.35);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.65, 0.6, 0.5);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        for (int i = 0; i < 24; ++i) {
            cairo_set_source_rgb(cr, 0.1 + 0.03 * i, 0.5, 0.8 - 0.02 * i);
            cairo_rectangle(cr, 30 + 50 * i, 80 + (i % 5) * 120, 40, 90);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(s);
        return s;
    }();
    return surface;
}

// One box pass of half width r along a line of n pixels, `step` bytes apart; 0 beyond the ends.
void boxLine(uint8_t* line, size_t n, size_t step, int r, std::vector<uint32_t>& scratch) {
    scratch.resize(n * 4);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) scratch[i * 4 + size_t(c)] = line[i * step + size_t(c)];
    const uint32_t window = uint32_t(2 * r + 1);
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < r && size_t(i) < n; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += scratch[size_t(i) * 4 + size_t(c)];
    for (size_t i = 0; i < n; ++i) {
        const size_t in = i + size_t(r);
        if (in < n)
            for (int c = 0; c < 4; ++c) sum[c] += scratch[in * 4 + size_t(c)];
        for (int c = 0; c < 4; ++c) line[i * step + size_t(c)] = uint8_t((sum[c] + window / 2) / window);
        if (i >= size_t(r))
            for (int c = 0; c < 4; ++c) sum[c] -= scratch[(i - size_t(r)) * 4 + size_t(c)];
    }
}

void Bare_SceneBlur(benchmark::State& state) {
    cairo_surface_t* picture = scenePicture();
    const int pad = int(std::ceil(3 * kRadius));
    const int box = CGBoxBlurRadiusForSigma(kRadius, 3);
    const size_t w = size_t(kWidth + 2 * pad), h = size_t(kHeight + 2 * pad), stride = w * 4;
    const uint8_t* source = cairo_image_surface_get_data(picture);
    const size_t sourceStride = size_t(cairo_image_surface_get_stride(picture));
    std::vector<uint32_t> scratch;
    for (auto _ : state) {
        std::vector<uint8_t> canvas(stride * h, 0);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&canvas[(size_t(y + pad)) * stride + size_t(pad) * 4], source + size_t(y) * sourceStride,
                        size_t(kWidth) * 4);
        for (int pass = 0; pass < 3; ++pass) {
            for (size_t y = 0; y < h; ++y) boxLine(&canvas[y * stride], w, 4, box, scratch);
            for (size_t x = 0; x < w; ++x) boxLine(&canvas[x * 4], h, stride, box, scratch);
        }
        std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&out[size_t(y) * kWidth * 4], &canvas[size_t(y + pad) * stride + size_t(pad) * 4],
                        size_t(kWidth) * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Bare_SceneBlur)->Unit(benchmark::kMillisecond);

void Ours_SceneBlur(benchmark::State& state) {
    auto bitmap = CGImage::makeWithSurface(scenePicture(), CGImage::Storage::ARGB);
    auto context = CIContext::context();
    for (auto _ : state) {
        auto input = CIImage::imageWithCGImage(bitmap);
        auto filter = CIFilter::filterWithName("CIGaussianBlur");
        filter->setValue(input, kCIInputImageKey);
        filter->setValue(kRadius, kCIInputRadiusKey);
        auto output = filter->outputImage();
        CGImageRef blurred = output ? context->createCGImage(output, input->extent()) : nullptr;
        if (!blurred || CGImageGetWidth(blurred) != size_t(kWidth)) {
            state.SkipWithError("no blurred picture of the input's size");
            break;
        }
        benchmark::DoNotOptimize(blurred);
    }
}
BENCHMARK(Ours_SceneBlur)->Unit(benchmark::kMillisecond);

}  // namespace
