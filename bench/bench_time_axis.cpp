// The time axis of the time-axis playback pages (NBVTimeAxisView) and its control, at 1441 lines with 500
// record blocks, in a window that renders a frame after each rebuild.
//
// Pairs:
// - FullRebuild: one display pass (the old strip away, a new one with 1441 line layers, 145 labels and 500 block
//   layers) and one rendered frame, beside a bare loop that makes the same shape layers and labels on one strip
//   view in a scroll view of the same size and renders one frame.
// - PinchWindow: a rebuild while pinching (only the hours around the centre) and a frame, beside our full rebuild
//   as "bare": its goal is 0.3 of it.
// - DragStep: one offset change of a drag (the time under the centre, the label, the report), beside our full
//   rebuild as "bare": its goal is under 0.05 of it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGoal.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "timeline/NBVPlayBackTimeControllView.h"

namespace {

NIMBRAVA_BENCH_GOAL(FullRebuild, 1.5);
NIMBRAVA_BENCH_GOAL(PinchWindow, 0.3);
NIMBRAVA_BENCH_GOAL(DragStep, 0.05);

constexpr int kBlocks = 500;

UIColor::Ptr rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// 500 records of 2 minutes, one every 172 seconds.
NBVTimeAxisView::Records records() {
    NBVTimeAxisView::Records made;
    for (int i = 0; i < kBlocks; ++i) {
        auto record = NSNew<SANimbravaPlaybackFile_Records_Model>();
        const int begin = i * 172, end = begin + 120;
        char a[8], b[8];
        std::snprintf(a, sizeof a, "%02d%02d%02d", begin / 3600, begin / 60 % 60, begin % 60);
        std::snprintf(b, sizeof b, "%02d%02d%02d", end / 3600, end / 60 % 60, end % 60);
        record->begintimeStr = a;
        record->endTimeStr = b;
        record->type = i % 3 ? "normal" : "motion";
        made.push_back(record);
    }
    return made;
}

struct Stage {
    UIWindow::Ptr window = UIWindow::windowWithScreenBounds();
    NBVPlayBackTimeControllView::Ptr control = NSNew<NBVPlayBackTimeControllView>();
    Stage() {
        window->makeKeyAndVisible();
        window->addSubview(control);
        control->setFrame(CGRectMake(0, 300, 375, 10));
        control->setFrame(CGRectMake(0, 300, 375, control->selfH()));
        auto list = records();
        auto first = NSDate::dateWithTimeIntervalSince1970(1715875200);
        list.front()->beginDate = first;
        control->axisLoadData("12:00:00", list);
        window->render();
        // Up to 1441 lines.
        auto& axis = *control->axisView();
        for (double s : {1.5, 2.5}) axis.scaleTime(s, UIGestureRecognizerStateChanged);
        axis.scaleTime(3.2, UIGestureRecognizerStateEnded);
        window->render();
    }
    ~Stage() { window->setHidden(true); }
};

void Bare_FullRebuild(benchmark::State& state) {
    Stage stage;
    auto scroll = NSAlloc<UIScrollView>();
    scroll->initWithFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(88)));
    stage.control->addSubview(scroll);  // over the control's own ruler, at the same place
    scroll->setFrame(stage.control->axisView()->frame());
    stage.control->axisView()->setHidden(true);
    const double s = 375, space = 6, range = space * 1440 + 0.5 * 1441, height = scroll->bounds().size.height;
    const auto tick = rgb(158, 163, 181), strip = rgb(246, 247, 250), normal = rgb(70, 178, 255),
               other = LVColor::lv_colorWithHexString("#FF733D");
    const auto font = UIFont::systemFontOfSize(9);
    const auto list = records();
    UIView::Ptr view;
    for (auto _ : state) {
        if (view) view->removeFromSuperview();
        view = UIView::viewWithFrame(CGRectMake(0, 0, s / 2 + range, height));
        view->setBackgroundColor(strip);
        scroll->addSubview(view);
        scroll->setContentSize(CGSizeMake(range + s, height));
        for (const auto& record : list) {
            const int b = std::stoi(record->begintimeStr), e = std::stoi(record->endTimeStr);
            const double from = b / 10000 * 3600 + b / 100 % 100 * 60 + b % 100, to = e / 10000 * 3600 + e / 100 % 100 * 60 + e % 100;
            CGPath path;
            path.addRect(CGRectMake(from / 86400 * range + s / 2, height - 40, (to - from) / 86400 * range, 40));
            auto layer = CAShapeLayer::layer();
            layer->setFillColor((record->type == "normal" ? normal : other)->CGColor());
            layer->setPath(std::move(path));
            view->layer()->addSublayer(layer);
        }
        scroll->setContentOffset(CGPointMake(range / 2, 0));
        for (int e = 0; e < 1441; ++e) {
            const double x = s / 2 + e * (space + 0.5);
            if (e % 10 == 0) {
                auto label = NSNew<UILabel>();
                label->setFrame(CGRectMake(x - 14, 17, 28, 10));
                label->setBackgroundColor(UIColor::clearColor());
                label->setFont(font);
                label->setTextColor(tick);
                label->setTextAlignment(NSTextAlignmentCenter);
                char text[8];
                std::snprintf(text, sizeof text, "%02d:%02d", e / 60 % 24, e % 60);
                label->setText(text);
                view->addSubview(label);
            }
            CGPath path;
            path.moveToPoint(CGPointMake(x, 0));
            path.addLineToPoint(CGPointMake(x, e % 5 ? 10 : 15));
            auto layer = CAShapeLayer::layer();
            layer->setLineWidth(0.5);
            layer->setStrokeColor(tick->CGColor());
            layer->setFillColor(std::nullopt);
            layer->setPath(std::move(path));
            view->layer()->addSublayer(layer);
        }
        stage.window->render();
    }
}
BENCHMARK(Bare_FullRebuild)->Unit(benchmark::kMillisecond);

void Ours_FullRebuild(benchmark::State& state) {
    Stage stage;
    auto& axis = *stage.control->axisView();
    if (axis.lineCount() != 1441) return state.SkipWithError("not at 1441 lines");
    for (auto _ : state) {
        axis.setNeedsDisplay();
        stage.window->render();
    }
    if (axis.builtLines() != 1441 || axis.builtBlocks() != kBlocks) state.SkipWithError("not a full rebuild");
}
BENCHMARK(Ours_FullRebuild)->Unit(benchmark::kMillisecond);

void Bare_PinchWindow(benchmark::State& state) { Ours_FullRebuild(state); }
BENCHMARK(Bare_PinchWindow)->Unit(benchmark::kMillisecond);

void Ours_PinchWindow(benchmark::State& state) {
    Stage stage;
    auto& axis = *stage.control->axisView();
    // A pinch under way at 1441 lines: each event rebuilds the window around 12:00.
    axis.scaleTime(1.05, UIGestureRecognizerStateChanged);
    for (auto _ : state) {
        axis.setNeedsDisplay();
        stage.window->render();
    }
    if (!axis.isScaling() || axis.builtLines() >= 1441) state.SkipWithError("not a window rebuild");
}
BENCHMARK(Ours_PinchWindow)->Unit(benchmark::kMillisecond);

void Bare_DragStep(benchmark::State& state) { Ours_FullRebuild(state); }
BENCHMARK(Bare_DragStep)->Unit(benchmark::kMillisecond);

// The host's delegate: takes each reported time.
class Host : public PlayBackTimeControllDelegate {
public:
    void axisScrollViewDidScroll(UIScrollView&, const std::string& timeStr) override { last = timeStr; }
    std::string last;
};

void Ours_DragStep(benchmark::State& state) {
    Stage stage;
    auto host = std::make_shared<Host>();
    stage.control->setDelegate(host);
    auto& axis = *stage.control->axisView();
    stage.control->scrollViewWillBeginDragging(axis);
    const double range = axis.scrollRange();
    double offset = range / 2;
    for (auto _ : state) {
        offset = offset > range * 0.6 ? range * 0.4 : offset + 3;
        axis.setContentOffset(CGPointMake(offset, 0));
    }
    if (host->last.empty()) state.SkipWithError("nothing reported");
}
BENCHMARK(Ours_DragStep)->Unit(benchmark::kMillisecond);

}  // namespace
