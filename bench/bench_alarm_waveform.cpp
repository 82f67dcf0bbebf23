// One frame of the second-generation recorder's moving waves, on the main thread.
//
// Pair:
// - WaveFrame: ours is QZCSecondWaveformView, 335 x 150 points on a 375 x 667 window at scale 2, fed one level
//   (the phase moves), its drawRect of five waves at a step of 5 points into its backing store, and the window's
//   frame composing that store. The bare side computes the same five polylines (the same parabola, the sine in
//   single precision), strokes them with Cairo into a view-sized surface cleared first, and paints that surface
//   once onto a window-sized one over the window's white.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIColor.h"
#include "alarm/sounds/QZCSecondWaveformView.h"

namespace {

NIMBRAVA_BENCH_GOAL(WaveFrame, 2);

const CGRect kFrame = CGRectMake(20, 200, 335, 150);
constexpr double kScale = 2;
constexpr int kWaves = 5;
// Levels the way a voice moves them, one per frame.
constexpr double kLevels[] = {0.12, 0.48, 0.83, 0.31, 0.66, 0.05, 0.92, 0.4};

void Bare_WaveFrame(benchmark::State& state) {
    const int viewWidth = int(kFrame.size.width * kScale), viewHeight = int(kFrame.size.height * kScale);
    cairo_surface_t* view = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, viewWidth, viewHeight);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(375 * kScale), int(667 * kScale));
    cairo_t* onWindow = cairo_create(window);
    cairo_set_source_rgb(onWindow, 1, 1, 1);
    cairo_paint(onWindow);
    cairo_t* cr = cairo_create(view);
    cairo_scale(cr, kScale, kScale);
    const double width = kFrame.size.width, mid = kFrame.size.height / 2, maxAmplitude = mid - 4, density = 5;
    const double alphas[kWaves] = {1, 0.5, 0.42, 0.34, 0.26};
    double phase = 0;
    size_t frame = 0;
    for (auto _ : state) {
        phase += -0.26;
        const double amplitude = std::fmax(kLevels[frame++ % std::size(kLevels)], 0.01);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        for (int i = 0; i < kWaves; ++i) {
            const double normed = (1.5 * (1 - double(i) / kWaves) - 0.5) * amplitude;
            for (double x = 0; x < width + density; x += density) {
                const double fromMiddle = (x - width / 2) / (width / 2);
                const double y = mid + (1 - fromMiddle * fromMiddle) * maxAmplitude * normed *
                                           double(std::sin(float(2 * M_PI * (x / width) * 1.5 + phase)));
                if (x == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_set_line_width(cr, i == 0 ? 2 : 1);
            cairo_set_source_rgba(cr, 80 / 255.0, 173 / 255.0, 252 / 255.0, alphas[i]);
            cairo_stroke(cr);
        }
        cairo_surface_flush(view);
        cairo_save(onWindow);
        cairo_rectangle(onWindow, kFrame.origin.x * kScale, kFrame.origin.y * kScale, viewWidth, viewHeight);
        cairo_clip(onWindow);
        cairo_set_source_rgb(onWindow, 1, 1, 1);
        cairo_paint(onWindow);
        cairo_set_source_surface(onWindow, view, kFrame.origin.x * kScale, kFrame.origin.y * kScale);
        cairo_paint(onWindow);
        cairo_restore(onWindow);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    cairo_destroy(cr);
    cairo_destroy(onWindow);
    cairo_surface_destroy(view);
    cairo_surface_destroy(window);
}
BENCHMARK(Bare_WaveFrame)->Unit(benchmark::kMicrosecond);

void Ours_WaveFrame(benchmark::State& state) {
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    window->setBackgroundColor(UIColor::whiteColor());
    auto wave = QZCSecondWaveformView::viewWithFrame(kFrame);
    wave->setBackgroundColor(UIColor::clearColor());
    window->addSubview(wave);
    window->render();
    size_t frame = 0, drawn = 0;
    for (auto _ : state) {
        wave->setPhaseShift(-0.26);
        wave->updateWithLevel(kLevels[frame++ % std::size(kLevels)]);
        window->render();
        drawn += window->renderer()->stats().layersDisplayed;
    }
    if (wave->wavePoints(kWaves - 1).size() != 68) state.SkipWithError("not five waves of 68 points");
    if (drawn < frame) state.SkipWithError("a frame did not draw the waves again");
    wave->removeFromSuperview();
}
BENCHMARK(Ours_WaveFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
