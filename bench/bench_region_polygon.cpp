// One corner-drag step of a ten-corner perimeter area on the cloud perimeter page, on the main thread.
//
// Pair:
// - AreaCornerDragStep: ours is a PointsSpreadView in the editing state (dashed outline, fill at 0.28, ten
//   handles) over the canvas of a 375 x 667 window at scale 2; one step moves the held finger a few points (the
//   move step: edge flags, the clamped target snapped to the grid, the crossing test over the 35 pairs of edges
//   that share no corner) and the window composes the next frame. The bare side moves the same corner the same
//   way with plain arithmetic, runs the same 35 segment tests in a bare loop, then clears the canvas on a
//   window-sized Cairo surface, fills and strokes (dashed) the same outline and draws the ten handles.

#include <cairo.h>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIEventInjector.h"
#include "alarm/regions/PointsSpreadView.h"

namespace {

NIMBRAVA_BENCH_GOAL(AreaCornerDragStep, 2);

constexpr double kScale = 2;
const CGRect kCanvas = CGRectMake(0, 64, 375, 281);

std::vector<CGPoint> tenCorners() {
    std::vector<CGPoint> points;
    for (int i = 0; i < 10; ++i) {
        const double angle = 2 * M_PI * i / 10;
        points.push_back(
            CGPointMake(std::round(187.5 + 120 * std::cos(angle)), std::round(140 + 110 * std::sin(angle))));
    }
    return points;
}

// The finger's position at step n, in canvas points: around corner 0, there and back.
CGPoint fingerAt(size_t n, CGPoint corner) {
    const double d = double(n % 8) * 3 - 12;
    return CGPointMake(corner.x + d, corner.y + d / 2);
}

double snap(double v) {
    const int a = int(v), r = a % 10;
    return r == 0 ? v : r < 5 ? a - r : a - r + 10;
}

bool between(double v, double a, double b) {
    return (v - a < 1e-8 && v - b > -1e-8) || (v - b < 1e-6 && v - a > -1e-8);
}

bool segmentsCross(CGPoint p1, CGPoint p2, CGPoint p3, CGPoint p4) {
    const bool av = std::fabs(p2.x - p1.x) < 1e-6, bv = std::fabs(p4.x - p3.x) < 1e-6;
    if (av && bv) return false;
    if (av)
        return between(p1.x, p3.x, p4.x) && between(p3.y + (p4.y - p3.y) / (p4.x - p3.x) * (p1.x - p3.x), p1.y, p2.y);
    if (bv)
        return between(p3.x, p1.x, p2.x) && between(p1.y + (p2.y - p1.y) / (p2.x - p1.x) * (p3.x - p1.x), p3.y, p4.y);
    const double k1 = (p2.y - p1.y) / (p2.x - p1.x), k2 = (p4.y - p3.y) / (p4.x - p3.x);
    if (std::fabs(k1 - k2) < 1e-6) return false;
    const double x = ((p3.y - p1.y) - (k2 * p3.x - k1 * p1.x)) / (k1 - k2);
    return between(x, p1.x, p2.x) && between(x, p3.x, p4.x);
}

void Bare_AreaCornerDragStep(benchmark::State& state) {
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(375 * kScale), int(667 * kScale));
    cairo_t* cr = cairo_create(window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, kScale, kScale);
    std::vector<CGPoint> p = tenCorners();
    const CGPoint start = p[0];
    const double dash[] = {5, 5};
    size_t n = 0;
    int crossings = 0;
    for (auto _ : state) {
        const CGPoint finger = fingerAt(n++, start);
        p[0] = CGPointMake(snap(std::fmin(std::fmax(finger.x, 0), kCanvas.size.width)),
                           snap(std::fmin(std::fmax(finger.y, 0), kCanvas.size.height)));
        const size_t c = p.size();
        bool crossing = false;
        for (size_t i = 0; i + 4 <= c; ++i)
            for (size_t j = i + 2; j + 2 <= c; ++j) crossing |= segmentsCross(p[i], p[i + 1], p[j], p[j + 1]);
        for (size_t k = 1; k + 3 <= c; ++k) crossing |= segmentsCross(p[c - 1], p[0], p[k], p[k + 1]);
        crossings += crossing;

        cairo_save(cr);
        cairo_rectangle(cr, kCanvas.origin.x, kCanvas.origin.y, kCanvas.size.width, kCanvas.size.height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_translate(cr, kCanvas.origin.x, kCanvas.origin.y);
        cairo_move_to(cr, p[0].x, p[0].y);
        for (size_t i = 1; i < c; ++i) cairo_line_to(cr, p[i].x, p[i].y);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0x64 / 255.0, 0xB0 / 255.0, 0xE1 / 255.0, 0.28);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0x64 / 255.0, 0xB0 / 255.0, 0xE1 / 255.0);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        for (const CGPoint& corner : p) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, corner.x, corner.y, 10, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 0x46 / 255.0, 0xB2 / 255.0, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0x64 / 255.0, 0xB0 / 255.0, 0xE1 / 255.0);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    benchmark::DoNotOptimize(crossings);
    cairo_destroy(cr);
    cairo_surface_destroy(window);
}
BENCHMARK(Bare_AreaCornerDragStep)->Unit(benchmark::kMicrosecond);

void Ours_AreaCornerDragStep(benchmark::State& state) {
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    window->setBackgroundColor(UIColor::whiteColor());
    auto area = PointsSpreadView::viewWithFrame(kCanvas);
    area->coverageView()->setFillColor(UIColor::colorWithRed(0x46 / 255.0, 0xB2 / 255.0, 1, 1));
    NSArray points;
    for (CGPoint p : tenCorners()) points.push_back(PlistValue::dictionary({{"x", p.x}, {"y", p.y}}));
    area->setDefaultPoint(points);
    window->addSubview(area);
    window->render();
    UIEventInjector input(window);
    const CGPoint start = tenCorners()[0];
    input.touchDown(CGPointMake(kCanvas.origin.x + start.x, kCanvas.origin.y + start.y));
    size_t n = 0;
    for (auto _ : state) {
        const CGPoint finger = fingerAt(n++, start);
        input.touchMove(CGPointMake(kCanvas.origin.x + finger.x, kCanvas.origin.y + finger.y));
        window->render();
    }
    const bool held = area->isMove();
    input.touchUp();
    if (area->coverageView()->pointsArray().size() != 10 || !held)
        state.SkipWithError("the drag did not hold a corner");
    area->removeFromSuperview();
    NSRunLoop::mainRunLoop()->runUntilIdle();
}
BENCHMARK(Ours_AreaCornerDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
