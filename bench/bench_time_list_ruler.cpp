// The 24-hour time list of the hotspot file page (SATimeListRulerView) at its five-minute resolution.
//
// Pairs:
// - FullBuild: one whole build of the ruler (289 labels with their ticks), beside the same views created bare:
//   a content view and the band, and for each unit a label with its font, colour, alignment and text, its two
//   ticks and four small ticks, added to a scroll view of the same size.
// - PinchEvent: one pinch event within the ten-minute level after a previous one (so a partial build of the 11
//   units around the centre), beside the ruler's own full five-minute build as "bare": its goal is a tenth.
// - FullBuildFrame: the whole build followed by one rendered frame of the scroll view (its layer drawn into an
//   image of its size), beside the same bare views built and rendered the same way.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGoal.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "playback/SATimeListRulerView.h"

namespace {

NIMBRAVA_BENCH_GOAL(FullBuild, 1.5);
NIMBRAVA_BENCH_GOAL(PinchEvent, 0.1);
NIMBRAVA_BENCH_GOAL(FullBuildFrame, 1.5);

constexpr CGFloat kHeight = 200;

CGFloat width() { return UIScreen::mainScreen()->bounds().size.width; }

// A ruler pinched up to five minutes and left there.
SATimeListRulerView::Ptr fiveMinuteRuler() {
    auto ruler = NSAlloc<SATimeListRulerView>();
    ruler->initWithFrame(CGRectMake(0, 0, width(), kHeight));
    ruler->updateTimeViewDate("2024-05-01", "13:25:00", true);
    for (CGFloat scale : {1.5, 2.5, 3.5}) ruler->scaleTime(scale, UIGestureRecognizerStateChanged);
    ruler->scaleTime(4.5, UIGestureRecognizerStateEnded);
    return ruler;
}

UIColor::Ptr rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// One frame of a view as the screen would take it: its layer drawn into an image of its size.
void renderFrame(const UIView::Ptr& view) {
    auto renderer = NSAlloc<UIGraphicsImageRenderer>();
    renderer->initWithSize(view->bounds().size);
    auto image = renderer->imageWithActions([&](UIGraphicsImageRendererContext& context) {
        view->layer()->renderInContext(context.CGContext());
    });
    benchmark::DoNotOptimize(image);
}

void bareFullBuild(benchmark::State& state, bool frame) {
    auto scroll = NSAlloc<UIScrollView>();
    scroll->initWithFrame(CGRectMake(0, 0, width(), kHeight));
    const CGFloat unit = 50, little = 10, inset = width() / 2;
    const auto labelColour = rgb(112, 112, 130), shortColour = rgb(216, 216, 222), longColour = rgb(164, 164, 177),
               littleColour = rgb(185, 185, 195), band = LVColor::lv_colorWithHexString("#F6F7FA");
    const auto font = UIFont::systemFontOfSize(14);
    const auto tick = [](CGRect frame, const UIColor::Ptr& colour) {
        auto view = UIView::viewWithFrame(frame);
        view->setBackgroundColor(colour);
        view->setUserInteractionEnabled(false);
        return view;
    };
    for (auto _ : state) {
        for (const auto& view : std::vector(scroll->subviews())) view->removeFromSuperview();
        const CGFloat contentWidth = width() + unit * 288;
        auto content = UIView::viewWithFrame(CGRectMake(0, 0, contentWidth, 130));
        scroll->addSubview(tick(CGRectMake(0, 40, contentWidth, 90), band));
        for (int i = 0; i <= 288; ++i) {
            const CGFloat x = unit * i + inset;
            auto label = NSNew<UILabel>();
            label->setFrame(CGRectMake(x - unit / 2, 10, unit, 20));
            label->setFont(font);
            label->setTextAlignment(NSTextAlignmentCenter);
            label->setTextColor(labelColour);
            char text[8];
            std::snprintf(text, sizeof text, "%02d:%02d", i / 12, i % 12 * 5);
            label->setText(i == 288 ? "24:00" : text);
            content->addSubview(label);
            content->addSubview(tick(CGRectMake(x, 30, 1, 10), shortColour));
            content->addSubview(tick(CGRectMake(x, 64, 1, 40), longColour));
            if (i < 288)
                for (int k = 1; k <= 4; ++k) content->addSubview(tick(CGRectMake(x + k * little, 77, 1, 15), littleColour));
        }
        scroll->addSubview(content);
        scroll->setContentSize(content->frame().size);
        if (frame) renderFrame(scroll);
        benchmark::DoNotOptimize(content);
    }
}

void oursFullBuild(benchmark::State& state, bool frame) {
    auto ruler = fiveMinuteRuler();
    if (ruler->currentTimeState() != 3) return state.SkipWithError("not at five minutes");
    for (auto _ : state) {
        ruler->creatTimeListView(3, SATimeListRulerView::kAllUnits, false);
        if (frame) renderFrame(ruler->timeScrollView());
    }
}

void Bare_FullBuild(benchmark::State& state) { bareFullBuild(state, false); }
BENCHMARK(Bare_FullBuild);

void Ours_FullBuild(benchmark::State& state) { oursFullBuild(state, false); }
BENCHMARK(Ours_FullBuild);

void Bare_FullBuildFrame(benchmark::State& state) { bareFullBuild(state, true); }
BENCHMARK(Bare_FullBuildFrame);

void Ours_FullBuildFrame(benchmark::State& state) { oursFullBuild(state, true); }
BENCHMARK(Ours_FullBuildFrame);

void Bare_PinchEvent(benchmark::State& state) { Ours_FullBuild(state); }
BENCHMARK(Bare_PinchEvent);

void Ours_PinchEvent(benchmark::State& state) {
    auto ruler = NSAlloc<SATimeListRulerView>();
    ruler->initWithFrame(CGRectMake(0, 0, width(), kHeight));
    ruler->updateTimeViewDate("2024-05-01", "13:25:00", true);
    for (CGFloat scale : {1.5, 2.5}) ruler->scaleTime(scale, UIGestureRecognizerStateChanged);
    ruler->scaleTime(3.2, UIGestureRecognizerStateEnded);
    // Within ten minutes (level 3.2 + 0.3 .. 0.5): each event a partial build, the one before it partial too.
    ruler->scaleTime(1.3, UIGestureRecognizerStateChanged);
    bool wider = false;
    for (auto _ : state) {
        ruler->scaleTime(wider ? 1.5 : 1.3, UIGestureRecognizerStateChanged);
        wider = !wider;
    }
    if (ruler->builtUnits() != 11) state.SkipWithError("not a partial build");
}
BENCHMARK(Ours_PinchEvent);

}  // namespace
