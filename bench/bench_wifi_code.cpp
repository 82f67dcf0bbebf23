// The Wi-Fi code page's QR image: the one-line JSON text encoded at level M and scaled without interpolation
// into a grey bitmap at the view's width (SAWifiCodeVC::creatQRcodeWithUrlstring), beside a bare zxing-cpp
// encode of the same text and a bare nearest-neighbour fill of a bitmap of the same size, on the same thread.
#include <benchmark/benchmark.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "adddevice/SAWifiCodeVC.h"

namespace {

// The code of a 20-character network name and a scrambled 16-character password, as the page writes it.
const std::string kText = R"({  "s" : "Garden-Home-Network1",  "p" : "U1dXR0FCUkxXU1FYRkJVQQ=="})";
constexpr int kWidth = 255;  // the view's width in points on a 375-point phone

void Bare_WifiCode(benchmark::State& state) {
    for (auto _ : state) {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(4).setMargin(0);
        const ZXing::BitMatrix modules = writer.encode(kText, 0, 0);
        const int side = modules.width() + 2;
        const int scale = kWidth / side, pixels = side * scale;
        std::vector<uint8_t> bitmap(size_t(pixels) * size_t(pixels));
        for (int y = 0; y < pixels; ++y) {
            const int row = y / scale - 1;
            for (int x = 0; x < pixels; ++x) {
                const int column = x / scale - 1;
                const bool dark = row >= 0 && column >= 0 && row < modules.height() && column < modules.width() &&
                                  modules.get(column, row);
                bitmap[size_t(y) * size_t(pixels) + size_t(x)] = dark ? 0 : 255;
            }
        }
        benchmark::DoNotOptimize(bitmap.data());
    }
}

void Ours_WifiCode(benchmark::State& state) {
    for (auto _ : state) {
        auto image = SAWifiCodeVC::creatQRcodeWithUrlstring(kText, kWidth);
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image.get());
    }
}

}  // namespace

BENCHMARK(Bare_WifiCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_WifiCode)->Unit(benchmark::kMicrosecond);
NIMBRAVA_BENCH_GOAL(WifiCode, 1.3);
