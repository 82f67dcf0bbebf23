// The playback time sliders' rulers beside drawing the same with Cairo and Pango straight.
//
// Both rulers (landscape SATimeView, portrait SAStandTimeView) at each scale code with 500 records of one day,
// drawn into their backing stores at scale 2. The bare side draws the same into an image surface of the same
// pixels: the background, the band or column, one fill per record (its place computed from seconds of the
// day), one stroked path for all ticks, and every label laid out, measured and shown with one Pango layout.
//
// Pairs, per ruler and scale code (the argument):
// - FullDraw: one drawing of the whole ruler.
// - PinchRedraw: one pinch of a single changed event (spreading and pinching by turns, so the step spacing
//   goes 0.25 pt up and down), the slider's zoom step and the ruler drawn again at its new length; the bare
//   side draws at the same lengths by turns. At code 3 spreading cannot go further, so that pinch steps down
//   to code 2 and back.
// - Scrub: one step of a finger scrubbing the slider: a new offset, the time under the line read and shown in
//   the host's label (as the landscape panel and the record box do), no drawing of the ruler; beside the bare
//   full drawing, whose tenth is its goal.
// And one case of its own, HandOverLongDay: a day of 5,000 records handed to both sliders and the record box.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimeZone.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/tools/QZCDateFormatter.h"
#include "playback/SAVideoRecordFileModel.h"
#include "timeline/SATimeSliderBoxVoew.h"
#include "timeline/SATimeSliderStandView.h"
#include "timeline/SATimeSliderView.h"

namespace {

constexpr int kRecords = 500;
constexpr double kScale = 2;

struct DayRecord {
    double start, end;  // seconds of the day
    bool alarm;
};

// Ten pages of 500 records: the cloud playback page's longest day.
constexpr int kLongDay = 5000;

std::vector<DayRecord> madeRecords(int count) {
    std::vector<DayRecord> made;
    const double slot = 86400.0 / count;
    for (int i = 0; i < count; ++i) made.push_back({i * slot, i * slot + slot * 0.7, i % 4 == 3});
    return made;
}

const std::vector<DayRecord>& dayRecords(int count = kRecords) {
    static const std::vector<DayRecord> day = madeRecords(kRecords), longDay = madeRecords(kLongDay);
    return count == kLongDay ? longDay : day;
}

std::vector<SAVideoRecordFileModel::Ptr> models(int count = kRecords) {
    std::vector<SAVideoRecordFileModel::Ptr> out;
    char text[32];
    for (const DayRecord& r : dayRecords(count)) {
        auto model = NSNew<SAVideoRecordFileModel>();
        const int s = int(r.start), e = int(r.end);
        std::snprintf(text, sizeof text, "20240517%02d%02d%02d", s / 3600, s / 60 % 60, s % 60);
        model->startTime = text;
        std::snprintf(text, sizeof text, "20240517%02d%02d%02d", e / 3600, e / 60 % 60, e % 60);
        model->endTime = text;
        model->recordType = r.alarm ? "alarm" : "normal";
        out.push_back(std::move(model));
    }
    return out;
}

int32_t scaleOf(int code) { return SATimeSliderZoom::scaleForCode(code); }

// --- Bare -----------------------------------------------------------------------------------------

struct BareRuler {
    cairo_surface_t* surface = nullptr;
    PangoFontDescription* font = nullptr;
    ~BareRuler() {
        if (surface) cairo_surface_destroy(surface);
        if (font) pango_font_description_free(font);
    }
};

BareRuler& bareRuler() {
    static BareRuler bare;
    if (!bare.font) {
        bare.font = pango_font_description_from_string("Noto Sans");
        pango_font_description_set_absolute_size(bare.font, 10 * PANGO_SCALE);
    }
    return bare;
}

cairo_t* bareContext(double width, double height) {
    BareRuler& bare = bareRuler();
    const int w = int(std::ceil(width * kScale)), h = int(std::ceil(height * kScale));
    if (!bare.surface || cairo_image_surface_get_width(bare.surface) != w || cairo_image_surface_get_height(bare.surface) != h) {
        if (bare.surface) cairo_surface_destroy(bare.surface);
        bare.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    cairo_t* cr = cairo_create(bare.surface);
    cairo_scale(cr, kScale, kScale);
    return cr;
}

void bareLabel(cairo_t* cr, PangoLayout* layout, int minutes, double x, double y, bool centreX) {
    char text[8];
    std::snprintf(text, sizeof text, "%.2d:%.2d", minutes / 60, minutes % 60);
    pango_layout_set_text(layout, text, -1);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    cairo_move_to(cr, centreX ? x - w / 2.0 / PANGO_SCALE : x, centreX ? y : y - h / 2.0 / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
}

void bareLandscape(int a, double s, int count = kRecords) {
    const double length = s * a * 240;
    cairo_t* cr = bareContext(length + 60, 40);
    cairo_set_source_rgb(cr, 74 / 255.0, 75 / 255.0, 91 / 255.0);
    cairo_paint(cr);
    cairo_rectangle(cr, 30, 0, length, 40);
    cairo_fill(cr);
    for (const DayRecord& r : dayRecords(count)) {
        if (r.alarm) cairo_set_source_rgba(cr, 1, 115 / 255.0, 61 / 255.0, 0.49);
        else cairo_set_source_rgb(cr, 70 / 255.0, 178 / 255.0, 1);
        const double x0 = 30 + length * r.start / 86400, x1 = 30 + length * r.end / 86400;
        cairo_rectangle(cr, x0, 0, x1 - x0, 40);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i <= 240 * a; i += 2) {
        cairo_move_to(cr, 30 + i * s, i % 10 == 0 ? 24 : 32);
        cairo_line_to(cr, 30 + i * s, 40);
    }
    cairo_stroke(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, bareRuler().font);
    for (int k = 0; k <= 24 * a; ++k) bareLabel(cr, layout, 60 * k / a, 30 + 10 * k * s, 10, true);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(bareRuler().surface);
}

void barePortrait(int a, double s, int count = kRecords) {
    const double length = s * a * 240;
    cairo_t* cr = bareContext(72, length + 60);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 74 / 255.0, 75 / 255.0, 91 / 255.0, 0.1);
    cairo_rectangle(cr, 62, 30, 10, length);
    cairo_fill(cr);
    for (const DayRecord& r : dayRecords(count)) {
        if (r.alarm) cairo_set_source_rgb(cr, 1, 115 / 255.0, 61 / 255.0);
        else cairo_set_source_rgb(cr, 70 / 255.0, 178 / 255.0, 1);
        const double ys = length + 30 - length * r.start / 86400, ye = length + 30 - length * r.end / 86400;
        cairo_rectangle(cr, 62, ye, 10, ys - ye);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 158 / 255.0, 163 / 255.0, 181 / 255.0);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i <= 240 * a; i += 2) {
        cairo_move_to(cr, i % 10 == 0 ? 50 : 56, 30 + i * s);
        cairo_line_to(cr, 62, 30 + i * s);
    }
    cairo_stroke(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, bareRuler().font);
    for (int k = 0; k <= 24 * a; ++k) {
        const int n = 60 * k / a, rest = n % 60;
        bareLabel(cr, layout, ((rest ? 23 : 24) - n / 60) * 60 + (rest ? 60 - rest : 0), 18, 30 + 10 * k * s, false);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(bareRuler().surface);
}

// --- Ours -----------------------------------------------------------------------------------------

struct Scene {
    UIWindow::Ptr window;
    SATimeSliderView::Ptr slider;
    SATimeSliderStandView::Ptr stand;
    SATimeSliderBoxVoew::Ptr box;
    UILabel::Ptr label;
    std::unique_ptr<UIEventInjector> input;
};

Scene& scene() {
    static Scene made = [] {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
        UIScreen::mainScreen()->setScale(kScale);
        Scene s;
        s.window = UIWindow::windowWithScreenBounds();
        s.window->makeKeyAndVisible();
        s.slider = NSAlloc<SATimeSliderView>();
        s.slider->initWithFrame(CGRectMake(0, 100, 375, 90), false);
        s.window->addSubview(s.slider);
        s.stand = NSAlloc<SATimeSliderStandView>();
        s.stand->initWithFrame(CGRectMake(0, 250, 107, 300));
        s.window->addSubview(s.stand);
        s.slider->setHisBlockArray(models());
        s.stand->setHisBlockArray(models());
        s.box = NSAlloc<SATimeSliderBoxVoew>();
        s.box->initWithFrame(CGRectMake(0, 560, 375, SATimeSliderBoxVoew::designHeight()));
        s.window->addSubview(s.box);
        s.label = NSNew<UILabel>();
        s.label->setFrame(CGRectMake(150, 40, 72, 24));
        s.window->addSubview(s.label);
        s.input = std::make_unique<UIEventInjector>(s.window);
        s.window->render();
        return s;
    }();
    return made;
}

SATimeSliderBaseView& sliderOf(bool portrait) {
    return portrait ? static_cast<SATimeSliderBaseView&>(*scene().stand) : static_cast<SATimeSliderBaseView&>(*scene().slider);
}
UIView& rulerOf(bool portrait) {
    return portrait ? static_cast<UIView&>(*scene().stand->timeView()) : static_cast<UIView&>(*scene().slider->timeView());
}

void zoomTo(bool portrait, int code) {
    auto& slider = sliderOf(portrait);
    slider.setStepSpace(5);
    slider.setScaleMinute(code);
    slider.setCurrentTime(NSDate::dateWithTimeIntervalSince1970(1715900000));
    scene().window->layoutIfNeeded();
}

void drawRuler(bool portrait) {
    UIView& ruler = rulerOf(portrait);
    ruler.setNeedsDisplay();
    ruler.layer()->displayIfNeeded();
}

// One pinch over the slider: two fingers down, a move past the recognizer's hysteresis, one changed event, up.
void pinchOnce(bool portrait, bool spread) {
    Scene& s = scene();
    auto& slider = sliderOf(portrait);
    const CGRect frame = slider.frame();
    const CGPoint centre = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    auto place = [&](double distance) {
        return std::vector<std::pair<int, CGPoint>>{{0, CGPointMake(centre.x - distance / 2, centre.y)},
                                                    {1, CGPointMake(centre.x + distance / 2, centre.y)}};
    };
    s.input->touchesDown(place(60));
    s.input->touchesMove(place(spread ? 70 : 50));
    s.input->touchesMove(place(spread ? 72 : 48));
    s.input->touchesUp({0, 1});
}

void installPinch(bool portrait) {
    static bool installed[2] = {false, false};
    if (installed[portrait]) return;
    installed[portrait] = true;
    auto pinch = NSNew<UIPinchGestureRecognizer>();
    pinch->addTarget(nullptr, [portrait](UIGestureRecognizer& r) {
        sliderOf(portrait).setGesture(std::static_pointer_cast<UIPinchGestureRecognizer>(r.shared_from_this()));
    });
    (portrait ? static_cast<UIView&>(*scene().stand) : static_cast<UIView&>(*scene().slider)).addGestureRecognizer(pinch);
}

void Ours_FullDraw(benchmark::State& state, bool portrait) {
    const int code = int(state.range(0));
    zoomTo(portrait, code);
    for (auto _ : state) drawRuler(portrait);
}

void Bare_FullDraw(benchmark::State& state, bool portrait) {
    const int code = int(state.range(0));
    for (auto _ : state) portrait ? barePortrait(scaleOf(code), 5) : bareLandscape(scaleOf(code), 5);
}

void Ours_PinchRedraw(benchmark::State& state, bool portrait) {
    const int code = int(state.range(0));
    zoomTo(portrait, code);
    installPinch(portrait);
    bool spread = code != 3;
    int steps = 0;
    for (auto _ : state) {
        pinchOnce(portrait, spread);
        rulerOf(portrait).layer()->displayIfNeeded();
        spread = !spread;
        ++steps;
    }
    const SATimeSliderZoom& zoom = portrait ? SATimeSliderZoom::portrait() : SATimeSliderZoom::landscape();
    state.counters["code"] = double(zoom.scaleCode());
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

void Bare_PinchRedraw(benchmark::State& state, bool portrait) {
    const int code = int(state.range(0));
    bool spread = code != 3;
    for (auto _ : state) {
        // The lengths the zoom steps between: s + 0.25 and s at the code, or code 2 at 9.75 and code 3 at 5.
        const int a = code == 3 && !spread ? 6 : scaleOf(code);
        const double s = code == 3 ? (spread ? 5 : 9.75) : (spread ? 5.25 : 5);
        portrait ? barePortrait(a, s) : bareLandscape(a, s);
        spread = !spread;
    }
}

void Ours_Scrub(benchmark::State& state, bool portrait) {
    const int code = int(state.range(0));
    zoomTo(portrait, code);
    auto& slider = sliderOf(portrait);
    const double length = (portrait ? SATimeSliderZoom::portrait() : SATimeSliderZoom::landscape()).length;
    auto formatter = QZCDateFormatter::sharedInstance();
    double offset = length / 3;
    for (auto _ : state) {
        offset += 1;
        if (offset > length) offset = 0;
        slider.setContentOffset(portrait ? CGPointMake(0, offset) : CGPointMake(offset, 0));
        if (auto date = slider.as_getDateForOffset())
            scene().label->setText(formatter->formatterWithString("HH:mm:ss")->stringFromDate(*date));
        scene().label->layer()->displayIfNeeded();
    }
}

void Bare_Scrub(benchmark::State& state, bool portrait) { Bare_FullDraw(state, portrait); }

// The day's 5,000 records handed to the landscape slider, the portrait slider and the record box, each drawn
// once (the window rendered); beside drawing the same blocks and labels bare: both rulers, the box's own
// ruler, and the rows the box shows (two times of a record each).
void Ours_HandOverLongDay(benchmark::State& state) {
    Scene& s = scene();
    zoomTo(false, 0);
    zoomTo(true, 0);
    const auto list = models(kLongDay);
    for (auto _ : state) {
        s.slider->setHisBlockArray(list);
        s.stand->setHisBlockArray(list);
        s.box->setHisBlockArray(list);
        s.window->layoutIfNeeded();
        s.window->render();
    }
    // The next hand-over changes the lists again.
    s.slider->setHisBlockArray(models());
    s.stand->setHisBlockArray(models());
    s.box->setHisBlockArray({});
}

void Bare_HandOverLongDay(benchmark::State& state) {
    const int a = scaleOf(0);
    const int rows = int(std::ceil(SATimeSliderBoxVoew::designHeight() / SATimeSliderBoxVoew::rowHeight()));
    for (auto _ : state) {
        bareLandscape(a, 5, kLongDay);
        barePortrait(a, 5, kLongDay);
        barePortrait(a, 5, kLongDay);
        cairo_t* cr = bareContext(375, SATimeSliderBoxVoew::designHeight());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, bareRuler().font);
        cairo_set_source_rgb(cr, 74 / 255.0, 75 / 255.0, 91 / 255.0);
        for (int row = 0; row < rows; ++row) {
            const DayRecord& r = dayRecords(kLongDay)[size_t(kLongDay - 1 - row)];
            bareLabel(cr, layout, int(r.start / 60), 100, row * SATimeSliderBoxVoew::rowHeight() + 20, false);
            bareLabel(cr, layout, int(r.end / 60), 200, row * SATimeSliderBoxVoew::rowHeight() + 20, false);
        }
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_flush(bareRuler().surface);
    }
}
BENCHMARK(Bare_HandOverLongDay)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_HandOverLongDay)->Unit(benchmark::kMillisecond);

void Ours_LandscapeFullDraw(benchmark::State& s) { Ours_FullDraw(s, false); }
void Bare_LandscapeFullDraw(benchmark::State& s) { Bare_FullDraw(s, false); }
void Ours_PortraitFullDraw(benchmark::State& s) { Ours_FullDraw(s, true); }
void Bare_PortraitFullDraw(benchmark::State& s) { Bare_FullDraw(s, true); }
void Ours_LandscapePinchRedraw(benchmark::State& s) { Ours_PinchRedraw(s, false); }
void Bare_LandscapePinchRedraw(benchmark::State& s) { Bare_PinchRedraw(s, false); }
void Ours_PortraitPinchRedraw(benchmark::State& s) { Ours_PinchRedraw(s, true); }
void Bare_PortraitPinchRedraw(benchmark::State& s) { Bare_PinchRedraw(s, true); }
void Ours_LandscapeScrub(benchmark::State& s) { Ours_Scrub(s, false); }
void Bare_LandscapeScrub(benchmark::State& s) { Bare_Scrub(s, false); }
void Ours_PortraitScrub(benchmark::State& s) { Ours_Scrub(s, true); }
void Bare_PortraitScrub(benchmark::State& s) { Bare_Scrub(s, true); }

}  // namespace

#define TIME_SLIDER_BENCH(name) \
    BENCHMARK(Bare_##name)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond); \
    BENCHMARK(Ours_##name)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)

TIME_SLIDER_BENCH(LandscapeFullDraw);
TIME_SLIDER_BENCH(PortraitFullDraw);
TIME_SLIDER_BENCH(LandscapePinchRedraw);
TIME_SLIDER_BENCH(PortraitPinchRedraw);
TIME_SLIDER_BENCH(LandscapeScrub);
TIME_SLIDER_BENCH(PortraitScrub);

NIMBRAVA_BENCH_GOAL(LandscapeFullDraw, 1.5);
NIMBRAVA_BENCH_GOAL(PortraitFullDraw, 1.5);
NIMBRAVA_BENCH_GOAL(LandscapePinchRedraw, 1.5);
NIMBRAVA_BENCH_GOAL(PortraitPinchRedraw, 1.5);
NIMBRAVA_BENCH_GOAL(LandscapeScrub, 0.1);
NIMBRAVA_BENCH_GOAL(PortraitScrub, 0.1);
NIMBRAVA_BENCH_GOAL(HandOverLongDay, 1.5);
