// One handle-drag step of a ten-point intrusion polygon over the scene picture, on the main thread.
//
// Pair:
// - PolygonDragStep: ours is a MoreShapeView in the selected style (red dashed outline, light fill, ten handles
//   with their dots) over a UIImageView of the scene picture, on the editor's canvas (375 x 281.25 points at the
//   top of a 375 x 667 window, scale 2); one step moves one vertex by a few points (reloadViewWithPoint: the new
//   shape layer, the handle moved) and the window composes the next frame. The bare side paints the same picture
//   onto a window-sized surface within the canvas, fills and strokes (dashed) the same polygon with Cairo and draws
//   the ten dots, moving the same vertex the same way.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <vector>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "alarm/regions/MoreShapeView.h"

namespace {

NIMBRAVA_BENCH_GOAL(PolygonDragStep, 2);

constexpr double kShapeScale = 2;
const CGRect kCanvas = CGRectMake(0, 64, 375, 281.25);
// On the 375-point screen S × v / 750 is v / 2.
constexpr double kShapeUnit = 0.5;

std::vector<CGPoint> tenPoints() {
    std::vector<CGPoint> points;
    for (int i = 0; i < 10; ++i) {
        const double angle = 2 * M_PI * i / 10, radius = i % 2 ? 70 : 120;
        points.push_back(CGPointMake(187.5 + radius * std::cos(angle), 140 + radius * 0.9 * std::sin(angle)));
    }
    return points;
}

// The scene picture at the canvas's pixel size: a gradient with a few shapes, drawn once.
cairo_surface_t* scenePicture() {
    static cairo_surface_t* surface = [] {
        const int w = int(kCanvas.size.width * kShapeScale), h = int(kCanvas.size.height * kShapeScale);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.25, 0.35, 0.3);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.55, 0.45);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        for (int i = 0; i < 12; ++i) {
            cairo_set_source_rgb(cr, 0.1 + 0.06 * i, 0.4, 0.7 - 0.04 * i);
            cairo_rectangle(cr, 40 + 55 * i, 60 + (i % 4) * 100, 50, 80);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        return s;
    }();
    return surface;
}

// The step of iteration n: which vertex moves and by how much (there and back).
struct Step {
    size_t vertex;
    CGPoint offset;
};
Step stepAt(size_t n) {
    const double d = (n / 10) % 2 ? -3 : 3;
    return {n % 10, CGPointMake(d, d / 2)};
}

void Bare_PolygonDragStep(benchmark::State& state) {
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(375 * kShapeScale), int(667 * kShapeScale));
    cairo_t* cr = cairo_create(window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, kShapeScale, kShapeScale);
    std::vector<CGPoint> points = tenPoints();
    const double dash[] = {8 * kShapeUnit, 8 * kShapeUnit};
    size_t n = 0;
    for (auto _ : state) {
        const Step step = stepAt(n++);
        CGPoint& p = points[step.vertex];
        p.x = std::fmin(std::fmax(p.x + step.offset.x, 0), kCanvas.size.width);
        p.y = std::fmin(std::fmax(p.y + step.offset.y, 0), kCanvas.size.height);
        cairo_save(cr);
        cairo_rectangle(cr, kCanvas.origin.x, kCanvas.origin.y, kCanvas.size.width, kCanvas.size.height);
        cairo_clip(cr);
        cairo_translate(cr, kCanvas.origin.x, kCanvas.origin.y);
        cairo_save(cr);
        cairo_scale(cr, 1 / kShapeScale, 1 / kShapeScale);
        cairo_set_source_surface(cr, scenePicture(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        for (const CGPoint& dot : points) {
            cairo_arc(cr, dot.x, dot.y, 15 * kShapeUnit, 0, 2 * M_PI);
            cairo_close_path(cr);
        }
        cairo_set_source_rgb(cr, 1, 0x45 / 255.0, 0x4A / 255.0);
        cairo_fill(cr);
        cairo_move_to(cr, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0x45 / 255.0, 0x4A / 255.0, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 0x45 / 255.0, 0x4A / 255.0);
        cairo_set_line_width(cr, 4 * kShapeUnit);
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_restore(cr);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(window);
}
BENCHMARK(Bare_PolygonDragStep)->Unit(benchmark::kMicrosecond);

void Ours_PolygonDragStep(benchmark::State& state) {
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    window->setBackgroundColor(UIColor::whiteColor());
    auto picture = UIImageView::imageViewWithImage(
        UIImage::imageWithCGImage(CGImage::makeWithSurface(scenePicture(), CGImage::Storage::ARGB), kShapeScale));
    picture->setFrame(kCanvas);
    window->addSubview(picture);
    auto shape = MoreShapeView::viewWithFrame(kCanvas);
    auto points = std::make_shared<std::vector<CGPoint>>(tenPoints());
    shape->setPointArray(points);
    window->addSubview(shape);
    window->render();
    size_t n = 0, pixels = 0;
    for (auto _ : state) {
        const Step step = stepAt(n++);
        shape->reloadViewWithPoint(step.offset, NSInteger(step.vertex) + 1);
        window->render();
        pixels = window->renderer()->stats().pixelsRecomposed;
    }
    state.counters["pixels"] = double(pixels);
    if (points->size() != 10 || !shape->viewWithTag(MoreShapeView::kHandleTag + 9)) state.SkipWithError("not ten handles");
    shape->removeFromSuperview();
    picture->removeFromSuperview();
    NSRunLoop::mainRunLoop()->runUntilIdle();
}
BENCHMARK(Ours_PolygonDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
