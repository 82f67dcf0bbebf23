// Colours from hex texts, the application's most frequent colour call, beside a bare parse of the same
// digits (strtoul) that makes the view layer's colour directly.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "PLXUIKit/UIColor+LVColor.h"

namespace {

const std::string texts[] = {"#333333", "#46B2FF", "#F1F2F5", "#999999", "#4A4B5B", "#FFFFFF", "#e6e6e9", "#0095FF"};
constexpr size_t textCount = sizeof texts / sizeof texts[0];

void Bare_ColorWithHexString(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ % textCount];
        unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
        benchmark::DoNotOptimize(UIColor::colorWithRed(((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                                                       (value & 0xFF) / 255.0f, 1));
    }
}

void Ours_ColorWithHexString(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(LVColor::lv_colorWithHexString(texts[i++ % textCount]));
}

}  // namespace

BENCHMARK(Bare_ColorWithHexString);
BENCHMARK(Ours_ColorWithHexString);
