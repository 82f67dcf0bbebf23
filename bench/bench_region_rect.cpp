// One corner-drag step of the second-generation detection rectangle over the scene picture, on the main thread.
//
// Pair:
// - RectangleDragStep: ours is an AreaAlarmViewC in the active look (red dashed outline, red fill at 10 %, four
//   dots) over a UIImageView of the scene picture "drawn_back_image", on the editor's canvas (375 x 281.25 points
//   near the top of a 375 x 667 window, scale 2); one step of the bottom-right corner's drag (the translation set
//   on that handle's own pan recogniser, the action run: the relayout of fill, handle area, handles and dots and
//   a new outline layer) and the window composes the next frame. The bare side paints the same picture onto a
//   window-sized surface within the canvas, fills the same rectangle at 10 %, strokes its dashed outline and
//   draws the four dots with Cairo, resizing the rectangle the same way; like the window it paints again only
//   the part that changed (the old and the new rectangle with their dots).

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "alarm/regions/AreaAlarmView.h"

namespace {

NIMBRAVA_BENCH_GOAL(RectangleDragStep, 2);

constexpr double kRectScale = 2;
const CGRect kCanvas = CGRectMake(0, 64, 375, 281.25);
// On the 375-point screen S × v / 750 is v / 2.
constexpr double kRectUnit = 0.5;
const CGRect kRect = CGRectMake(60, 50, 200, 150);

// The translation of step n, since the drag began: out and back.
CGPoint translationAt(size_t n) { return n % 2 ? CGPointMake(-6, -3) : CGPointMake(6, 3); }

UIImage::Ptr scene() { return UIImage::imageNamed("drawn_back_image"); }

// The picture as a Cairo surface of its pixels (the image holds premultiplied ARGB rows as Cairo does).
cairo_surface_t* sceneSurface(const UIImage::Ptr& image, NSData& bytes) {
    const auto& cg = image->CGImage();
    bytes = cg->copyBytes();
    return cairo_image_surface_create_for_data(const_cast<unsigned char*>(bytes.bytes()), CAIRO_FORMAT_ARGB32,
                                               int(cg->width()), int(cg->height()), int(cg->bytesPerRow()));
}

void Bare_RectangleDragStep(benchmark::State& state) {
    const auto image = scene();
    if (!image || image->CGImage()->storage() != CGImage::Storage::ARGB) {
        state.SkipWithError("no ARGB scene picture");
        return;
    }
    NSData bytes;
    cairo_surface_t* picture = sceneSurface(image, bytes);
    const double pictureScaleX = kCanvas.size.width / double(image->CGImage()->width());
    const double pictureScaleY = kCanvas.size.height / double(image->CGImage()->height());
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(375 * kRectScale), int(667 * kRectScale));
    cairo_t* cr = cairo_create(window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, kRectScale, kRectScale);
    const double dash[] = {8 * kRectUnit, 8 * kRectUnit};
    const double red[] = {1, 0x45 / 255.0, 0x4A / 255.0};
    // The rectangle view's frame inside the canvas.
    const double inset = 2 * kRectUnit;
    size_t n = 0;
    double previousW = kRect.size.width, previousH = kRect.size.height;
    for (auto _ : state) {
        const CGPoint t = translationAt(n++);
        const double x = kRect.origin.x, y = kRect.origin.y, w = kRect.size.width + t.x, h = kRect.size.height + t.y;
        // Only what changed is painted again, as the window recomposes only what changed: the old and the new
        // rectangle with their dots.
        const double reach = 12 * kRectUnit + 1;
        const double damageW = std::fmax(w, previousW) + 2 * reach, damageH = std::fmax(h, previousH) + 2 * reach;
        previousW = w;
        previousH = h;
        cairo_save(cr);
        cairo_rectangle(cr, kCanvas.origin.x, kCanvas.origin.y, kCanvas.size.width, kCanvas.size.height);
        cairo_clip(cr);
        cairo_translate(cr, kCanvas.origin.x, kCanvas.origin.y);
        cairo_rectangle(cr, inset + x - reach, inset + y - reach, damageW, damageH);
        cairo_clip(cr);
        cairo_save(cr);
        cairo_scale(cr, pictureScaleX, pictureScaleY);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_translate(cr, inset, inset);
        cairo_rectangle(cr, x, y, w, h);
        cairo_set_source_rgba(cr, red[0], red[1], red[2], 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, red[0], red[1], red[2]);
        cairo_set_line_width(cr, 4 * kRectUnit);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        for (const CGPoint corner : {CGPointMake(x, y), CGPointMake(x + w, y), CGPointMake(x, y + h), CGPointMake(x + w, y + h)}) {
            cairo_arc(cr, corner.x, corner.y, 12 * kRectUnit, 0, 2 * M_PI);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(window);
    cairo_surface_destroy(picture);
}
BENCHMARK(Bare_RectangleDragStep)->Unit(benchmark::kMicrosecond);

void Ours_RectangleDragStep(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != 375) {
        state.SkipWithError("not the 375-point screen");
        return;
    }
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    window->setBackgroundColor(UIColor::whiteColor());
    auto picture = UIImageView::imageViewWithImage(scene());
    if (!picture->image()) {
        state.SkipWithError("no scene picture");
        return;
    }
    picture->setFrame(kCanvas);
    window->addSubview(picture);
    const CGFloat inset = AreaAlarmViewC::s(2);
    auto view = AreaAlarmViewC::viewWithFrame(CGRectMake(kCanvas.origin.x + inset, kCanvas.origin.y + inset,
                                                         kCanvas.size.width - 2 * inset, kCanvas.size.height - 2 * inset),
                                              kRect);
    view->changeAlarmArea(true);
    window->addSubview(view);
    window->render();
    const auto handle = view->cornerView4();
    const auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(handle->gestureRecognizers().front());
    size_t n = 0, pixels = 0;
    CAShapeLayer::Ptr outline = view->zoomView()->border();
    bool everyStepNewOutline = true;
    for (auto _ : state) {
        pan->setTranslation(translationAt(n++), handle);
        view->btnPanGesture(pan);
        window->render();
        pixels = window->renderer()->stats().pixelsRecomposed;
        everyStepNewOutline = everyStepNewOutline && view->zoomView()->border() != outline;
        outline = view->zoomView()->border();
    }
    state.counters["pixels"] = double(pixels);
    if (!everyStepNewOutline) state.SkipWithError("a step kept the old outline");
    if (view->isOnlyG() != 4) state.SkipWithError("the corner does not own the drag");
    view->removeFromSuperview();
    picture->removeFromSuperview();
    NSRunLoop::mainRunLoop()->runUntilIdle();
}
BENCHMARK(Ours_RectangleDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
