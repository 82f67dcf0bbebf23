// One tick of the cloud-storage order detail's countdown to the order's cancellation, on the main thread.
//
// Pair:
// - CountdownTick: ours is the order detail of a waiting order shown in a 375 x 667 window at scale 2 (header
//   picture, cards, pay bar); one tick of its countdown (countDownMethod: the seconds left less one, the label's
//   text "... 71:59:58" set) and the window composes the next frame, which redraws the label's store and
//   recomposes its rectangle over the header picture. The bare side lays out the same text with Pango in the
//   label's font (Noto Sans 12, white), draws it into a surface of the label's rectangle and copies that onto a
//   window-sized surface at the label's place.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIScreen.h"
#include "cloud/SAOrderDetailVC.h"
#include "cloud/SAOrderModel.h"

namespace {

NIMBRAVA_BENCH_GOAL(CountdownTick, 2);

constexpr double kScale = 2;
constexpr int kWidth = 375, kHeight = 667;
// Where the page's countdown label starts (measured on the page; the ours side checks it).
constexpr double kLabelX = 198.5;

// A waiting order made now: its countdown starts at 72 hours.
SAOrderModel::Ptr waitingOrder() {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    auto model = NSNew<SAOrderModel>();
    model->orderNumber = "CS2026122000001";
    model->orderStatus = "WAIT_PAY";
    model->storageName = "30-day alarm recording";
    model->storageType = "DYNAMIC";
    model->deviceSn = "NBV100000001";
    model->amount = 1999;
    model->createTime = formatter->stringFromDate(NSDate::date());
    return model;
}

SAOrderDetailVC::Ptr shownPage(const UIWindow::Ptr& window) {
    auto page = NSNew<SAOrderDetailVC>();
    page->setType(0);
    page->setOrderModel(waitingOrder());
    window->setRootViewController(page);
    window->layoutIfNeeded();
    // The first tick, which comes at once.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    window->render();
    return page;
}

std::string tickText(int seconds) {
    return NSString::stringWithFormat(NSLocalizedString("tvm_auto_cancel", ""), SAOrderDetailVC::getResidueTime(seconds));
}

void Bare_CountdownTick(benchmark::State& state) {
    // The label's place as the page puts it under the English texts: 15 du after the status text "Awaiting payment",
    // the view's width wide (most of it past the window's edge), 44 du high.
    const CGRect frame = CGRectMake(kLabelX, 26, kWidth, 22);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    cairo_surface_t* store = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(frame.size.width * kScale),
                                                        int(frame.size.height * kScale));
    cairo_t* windowContext = cairo_create(window);
    cairo_t* cr = cairo_create(store);
    cairo_scale(cr, kScale, kScale);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int seconds = 259200;
    for (auto _ : state) {
        const std::string text = tickText(--seconds);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, 0, (frame.size.height - h / double(PANGO_SCALE)) / 2);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(store);
        cairo_set_source_surface(windowContext, store, frame.origin.x * kScale, frame.origin.y * kScale);
        cairo_rectangle(windowContext, frame.origin.x * kScale, frame.origin.y * kScale, frame.size.width * kScale,
                        frame.size.height * kScale);
        cairo_fill(windowContext);
        cairo_surface_flush(window);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(window));
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_destroy(windowContext);
    cairo_surface_destroy(store);
    cairo_surface_destroy(window);
}
BENCHMARK(Bare_CountdownTick)->Unit(benchmark::kMicrosecond);

void Ours_CountdownTick(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != kWidth) {
        state.SkipWithError("not the 375-point screen");
        return;
    }
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    auto page = shownPage(window);
    if (!page->timer() || page->residueTimes() < 259190) {
        state.SkipWithError("the countdown did not start at 72 hours");
        return;
    }
    if (std::fabs(page->timeChangeLabel()->frame().origin.x - kLabelX) > 1) {
        state.SkipWithError("the label is not where the bare side draws it");
        return;
    }
    size_t pixels = 0;
    for (auto _ : state) {
        // A countdown that nears its end is started again, off the clock, so every tick measured is a plain one.
        if (page->residueTimes() <= 2) {
            state.PauseTiming();
            page = shownPage(window);
            state.ResumeTiming();
        }
        page->countDownMethod();
        window->render();
        pixels = window->renderer()->stats().pixelsRecomposed;
    }
    state.counters["pixels"] = double(pixels);
    if (page->timeChangeLabel()->text() != tickText(page->residueTimes())) state.SkipWithError("the label missed a tick");
    window->setRootViewController(nullptr);
    page.reset();
    NSRunLoop::mainRunLoop()->runUntilIdle();
}
BENCHMARK(Ours_CountdownTick)->Unit(benchmark::kMicrosecond);

}  // namespace
