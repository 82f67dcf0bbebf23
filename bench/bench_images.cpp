// The image category beside the bare loops it stands on: the blur of a phone-sized picture against one
// pass of a plain box filter over the same pixels, and drawing a QR code against zxing's encoder and a
// plain pixel fill.

#include <benchmark/benchmark.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "PLXUIKit/UIImage+LVImage.h"
#include "UIKit/UIGraphics.h"

namespace {

constexpr int kWidth = 750, kHeight = 1334;
// Must be odd: boxPass sums 2 * (box / 2) + 1 samples and divides by box. 21 gives 10 on each side
// plus the centre; 20 would also sum 21 samples, and a white run, 255 * 21 / 20 = 267, would wrap
// in a byte.
constexpr int kBox = 21;  // blur 0.5

// A picture with detail everywhere: bands of colour and a diagonal pattern.
UIImage::Ptr picture() {
    // Drawn once and kept, so a benchmark that fetches it before its loop times no drawing. Scale
    // 1 makes points equal pixels, which the bare loop's 750 x 1334 indexing relies on.
    static UIImage::Ptr image = [] {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(kWidth, kHeight), true, 1);
        CGContextRef c = UIGraphicsGetCurrentContext();
        for (int y = 0; y < kHeight; y += 23)
            for (int x = 0; x < kWidth; x += 17) {
                CGContextSetRGBFillColor(c, (x % 255) / 255.0, (y % 255) / 255.0, ((x + y) % 255) / 255.0, 1);
                CGContextFillRect(c, CGRectMake(x, y, 17, 23));
            }
        auto result = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return result;
    }();
    return image;
}

// Runs an asynchronous operation and the main run loop until its completion ran.
template <class Start> UIImage::Ptr await(const Start& start) {
    // The flag is separate from the result so that a completion bringing a null image still ends
    // the wait.
    UIImage::Ptr result;
    bool done = false;
    start([&](UIImage::Ptr image) {
        result = std::move(image);
        done = true;
    });
    NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 60);
    return result;
}

// One pass of a box along the rows and then the columns of 4-byte pixels, edges extended.
void boxPass(std::vector<uint8_t>& pixels, std::vector<uint8_t>& scratch, int width, int height, int box) {
    const int r = box / 2;
    // Running sum over one row or column, so the cost per pixel doesn't grow with the box. Input
    // and output must be different buffers: the sample leaving the window, i - r, is read after
    // its output was written.
    auto run = [&](const uint8_t* in, uint8_t* out, int count, int step) {
        for (int c = 0; c < 4; ++c) {
            auto at = [&](int i) { return in[std::min(std::max(i, 0), count - 1) * step + c]; };
            uint32_t sum = 0;
            // With r = 10 the first window counts the edge pixel 11 times, for i from -10 to 0,
            // then pixels 1 to 10 once each.
            for (int i = -r; i <= r; ++i) sum += at(i);
            for (int i = 0; i < count; ++i) {
                out[i * step + c] = uint8_t(sum / uint32_t(box));
                sum += at(i + r + 1);
                sum -= at(i - r);
            }
        }
    };
    const int stride = width * 4;
    for (int y = 0; y < height; ++y) run(&pixels[size_t(y * stride)], &scratch[size_t(y * stride)], width, 4);
    // The column pass reads scratch and leaves the result in pixels; its step is a whole row, 3000
    // bytes at width 750, so rows must be packed without padding.
    for (int x = 0; x < width; ++x) run(&scratch[size_t(x * 4)], &pixels[size_t(x * 4)], height, stride);
}

void Bare_Blur750x1334(benchmark::State& state) {
    NSData bytes = CGImageGetDataProvider(picture()->CGImage())->data();
    std::vector<uint8_t> pixels(bytes.bytes(), bytes.bytes() + bytes.length()), scratch(pixels.size());
    for (auto _ : state) {
        // Each iteration blurs the last one's output; the work depends on the size alone, not on
        // the pixel values.
        boxPass(pixels, scratch, kWidth, kHeight, kBox);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void Ours_Blur750x1334(benchmark::State& state) {
    auto image = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(await([&](auto done) { LVImage::lv_asyncBlurImageWithBlur(0.5, image, done); }));
}

std::string qrText() {
    std::string text;
    // Each piece has 16 characters, so 13 pieces make 208 and the cut to 200 ends the text in
    // "device=Q".
    for (int i = 0; text.size() < 200; ++i) text += "device=QZ" + std::to_string(100000 + i) + ";";
    return text.substr(0, 200);
}

void Bare_QRCode200(benchmark::State& state) {
    const std::string text = qrText();
    for (auto _ : state) {
        ZXing::BitMatrix modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                       .setEncoding(ZXing::CharacterSet::UTF8)
                                       .setEccLevel(8)
                                       .setMargin(0)
                                       .encode(text, 0, 0);
        // One white module on each side at 20 pixels a module: 77 modules would give (77 + 2) * 20
        // = 1580.
        const int side = (modules.width() + 2) * 20;
        std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0xFFFFFFFFu);
        for (int y = 0; y < side; ++y) {
            // Pixel rows 0 to 19 give -1, the top border, and 20 to 39 give module row 0.
            const int row = y / 20 - 1;
            if (row < 0 || row >= modules.height()) continue;
            for (int x = 20; x < side - 20; ++x)
                if (modules.get(x / 20 - 1, row)) pixels[size_t(y) * size_t(side) + size_t(x)] = 0xFF000000u;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

void Ours_QRCode200(benchmark::State& state) {
    const std::string text = qrText();
    for (auto _ : state)
        benchmark::DoNotOptimize(await([&](auto done) { LVImage::lv_asyncCreateQRCodeImageWithString(text, done); }));
}

}  // namespace

// Without UseRealTime the iteration count follows the main thread's CPU time; work done on other
// threads shows only in the wall time.
BENCHMARK(Bare_Blur750x1334)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Blur750x1334)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_QRCode200)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_QRCode200)->Unit(benchmark::kMillisecond);
