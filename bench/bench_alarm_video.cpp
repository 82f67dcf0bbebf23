// The alarm video page while it plays an alarm's clip, beside the bare libraries and loops it stands on.
//
// AlarmPositions: the page's play positions, ten a second: each position report's main-thread work (the page's
// handlePosition: "time_pos" read with the page's formatter, the back-ten text and date, the elapsed time of the
// clip on the panel's label and slider), beside a bare loop reading the same "time_pos" texts with the same
// formatter and setting a plain label and slider. The page is pushed on an alarm of the demo account's garden
// camera raised on a local cloud instance (loopback only) and plays its clip through the player SDK while the
// reports run; the mapper's read of the report runs off the main thread in the page and is left out of both.
// PagePanel_AlarmPositions (ours only) is the bare parse setting the page's own label and slider: where the time
// goes.
//
// AlarmClipAt25: one iteration is one frame of a 25 fps clip in the page's video window: the player pipeline as
// the SDK wires it (decoder thread, scaler, render target setting the window's layer on the main queue) and the
// page drawn, beside a bare libavcodec decode of the same unit, libswscale to the window's pixels and one Cairo
// paint (as the live split measures it). Times are the CPU time of the whole process, every thread; the SDK's
// own playback of the clip is stopped first so that only the measured frames are decoded.
// AlarmClipAt8x: one iteration is one frame shown at 8x, eight units of the clip: ours hands all eight to the
// same pipeline and draws the page once; the bare side decodes all eight (the stream needs them all) and scales
// and paints only the last. ScaleEach_AlarmClipAt8x (bare, for the why) also scales every unit to the window,
// as the pipeline does; counters "scaledPerShown" and "drawnPerShown" of ours count the pictures the pipeline
// scaled and the main queue drew into the layer for each frame shown.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "LocalCloudBench.h"
#include "PlayerBench.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURLSession.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UISlider.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/requests/SAMessageRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

constexpr int kReports = 10 * 60;  // a minute of positions
const char* kPositionFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

struct World {
    NimbravaTest::LocalCloud* cloud = nullptr;
    SAMessageModel::Ptr message;
    std::vector<std::string> positions;  // "time_pos" texts across the clip, 0.1 s apart
    NSDate clipStart;
    UIWindow::Ptr window;
    SAMessageVideoViewController::Ptr page;
    bool playing = false;
};

// The service signed in with the demo account, a fresh motion alarm of the garden camera and the page playing
// its clip; for the process.
World& world() {
    static World made = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        World w;
        w.cloud = new NimbravaTest::LocalCloud();
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(w.cloud->caFile());
        LocalCloudBench::signInDemo(*w.cloud);
        auto cloud = w.cloud;

        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->initPlayerSDK(1, "");
        sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
        sdk->setCloudRecordHost("localhost:" + std::to_string(cloud->port()));
        sdk->setConnectTimeout(20);

        const PlistValue raised = cloud->raiseAlarm({"NBV300000003", 0, "MOTION_DETECTION", {}, 60, "base64", {}, 0});
        const PlistValue detail = LocalCloudBench::ask([&](auto success, auto fail) {
            SAMessageRequest::getMsgWarnDetailWithParame({{"alarmUuid", raised["alarmUuid"].stringValue()}}, success, fail);
        });
        w.message = NSNew<SAMessageModel>();
        w.message->deviceSn = "NBV300000003";
        w.message->channelId = 0;
        w.message->alarmUuid = raised["alarmUuid"].stringValue();
        w.message->alarmTime = detail["data"]["alarmTime"].stringValue();
        if (const auto clip = SAMessageVideoViewController::clipWindowOf(w.message)) {
            w.clipStart = clip->first;
            for (int i = 0; i < kReports; ++i)
                w.positions.push_back(
                    LVDate::lv_getDateStringWithDate(clip->first.dateByAddingTimeInterval(i * 0.1), kPositionFormat));
        }

        w.window = NSAlloc<UIWindow>();
        w.window->initWithFrame(CGRectMake(0, 0, 375, 667));
        auto navigation = NSNew<UINavigationController>();
        navigation->pushViewController(NSNew<UIViewController>(), false);
        w.window->setRootViewController(navigation);
        w.window->makeKeyAndVisible();
        w.window->layoutIfNeeded();
        w.page = NSNew<SAMessageVideoViewController>();
        w.page->setMsgModel(w.message);
        navigation->pushViewController(w.page, false);
        w.window->layoutIfNeeded();
        auto page = w.page;
        w.playing = NSRunLoop::mainRunLoop()->runUntil([&] { return page->videoView()->videoStatus() == 3; }, 30);
        return w;
    }();
    return made;
}

std::string clockText(double seconds) {
    const long total = std::max(0L, long(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// The bare reading of every position, shown on the label and the slider given.
void readPositions(benchmark::State& state, const UILabel::Ptr& label, const UISlider::Ptr& slider) {
    World& w = world();
    for (auto _ : state) {
        for (const auto& position : w.positions) {
            const auto at = SATimeSliderTools::dateformString(position, kPositionFormat);
            if (!at) continue;
            const double elapsed = at->timeIntervalSinceDate(w.clipStart);
            label->setText(clockText(elapsed));
            slider->setValue(float(elapsed));
        }
        benchmark::DoNotOptimize(label->text());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.positions.size()));
    state.counters["reports"] = double(w.positions.size());
}

void Bare_AlarmPositions(benchmark::State& state) {
    World& w = world();
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(10, 300, 70, 20));
    auto slider = NSNew<UISlider>();
    slider->setFrame(CGRectMake(80, 300, 200, 20));
    slider->setMaximumValue(float(std::max(w.page->times, 1.0)));
    window->addSubview(label);
    window->addSubview(slider);
    readPositions(state, label, slider);
}
BENCHMARK(Bare_AlarmPositions)->Unit(benchmark::kMillisecond);

// Where the time goes: the bare reading setting the page's own panel label and slider instead of plain ones.
void PagePanel_AlarmPositions(benchmark::State& state) {
    World& w = world();
    readPositions(state, w.page->videoPanlView()->curtimeLab(), w.page->videoPanlView()->slider());
}
BENCHMARK(PagePanel_AlarmPositions)->Unit(benchmark::kMillisecond);

void Ours_AlarmPositions(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        for (const auto& position : w.positions) w.page->handlePosition(position);
        benchmark::DoNotOptimize(w.page->videoPanlView()->curtimeLab()->text());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w.positions.size()));
    state.counters["reports"] = double(w.positions.size());
    // The clip played from the local cloud while the reports ran, and the panel followed the last one.
    state.counters["playing"] = w.playing ? 1 : 0;
    state.counters["shownSlider"] = w.page->videoPanlView()->slider()->value();
}
BENCHMARK(Ours_AlarmPositions)->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(AlarmPositions, 2.0);

// The pipeline on the page's video window, the SDK's own playback of the clip stopped first.
std::unique_ptr<PlayerBench::Window> pagePipeline(World& w) {
    QZSPlayerSDK::shareInstanceSDK()->disconnect(1);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    return std::make_unique<PlayerBench::Window>(w.page->videoView()->videoView());
}

// The bare window of the same pixels as the page's video window: its layer's size at the screen's scale.
std::unique_ptr<PlayerBench::BareWindow> pageSizedBareWindow(World& w) {
    PlayerBench::Window sized(w.page->videoView()->videoView());
    return std::make_unique<PlayerBench::BareWindow>(std::max(1, sized.target->targetWidth()),
                                                     std::max(1, sized.target->targetHeight()));
}

// Frames shown on the page, one an iteration: `units` units handed to the pipeline, the main queue run until
// the decoder is idle and enough(drawn now, drawn after handing over, frames shown) says the frame is drawn,
// and the window drawn; the process's CPU time.
template <typename Enough>
void showFrames(benchmark::State& state, World& w, PlayerBench::Window& player, int units, Enough enough) {
    const auto& frames = PlayerBench::units();
    size_t index = 0;
    uint64_t shown = 0;
    for (auto _ : state) {
        const double start = PlayerBench::processCPUSeconds();
        for (int i = 0; i < units; ++i) {
            const auto& unit = frames[index];
            player.decoder->submit(unit.bytes, unit.keyframe);
            index = (index + 1) % frames.size();
        }
        ++shown;
        const uint64_t before = player.target->drawnCount();
        const bool drawn = NSRunLoop::mainRunLoop()->runUntil(
            [&] { return player.decoder->idle() && enough(player.target->drawnCount(), before, shown); }, 10);
        w.window->render();
        state.SetIterationTime(PlayerBench::processCPUSeconds() - start);
        if (!drawn) {
            state.SkipWithError("the window drew nothing");
            break;
        }
    }
}

void Ours_AlarmClipAt25(benchmark::State& state) {
    World& w = world();
    const auto pipeline = pagePipeline(w);
    PlayerBench::Window& player = *pipeline;
    showFrames(state, w, player, 1, [](uint64_t drawn, uint64_t, uint64_t shown) { return drawn >= shown; });
    state.counters["pixels"] = double(player.target->targetWidth()) * player.target->targetHeight();
}
BENCHMARK(Ours_AlarmClipAt25)->UseManualTime()->Unit(benchmark::kMillisecond);

void Bare_AlarmClipAt25(benchmark::State& state) {
    const auto window = pageSizedBareWindow(world());
    PlayerBench::BareWindow& bare = *window;
    const auto& frames = PlayerBench::units();
    size_t index = 0;
    for (auto _ : state) {
        const double start = PlayerBench::processCPUSeconds();
        bare.decode(frames[index]);
        state.SetIterationTime(PlayerBench::processCPUSeconds() - start);
        index = (index + 1) % frames.size();
    }
    state.counters["pixels"] = double(bare.width) * bare.height;
}
BENCHMARK(Bare_AlarmClipAt25)->UseManualTime()->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(AlarmClipAt25, 1.4);

constexpr int kUnitsPerShownAt8x = 8;

void Ours_AlarmClipAt8x(benchmark::State& state) {
    World& w = world();
    const auto pipeline = pagePipeline(w);
    PlayerBench::Window& player = *pipeline;
    showFrames(state, w, player, kUnitsPerShownAt8x,
               [](uint64_t drawn, uint64_t before, uint64_t) { return drawn > before; });
    // Per frame shown: the pictures the pipeline scaled and the ones the main queue drew into the layer.
    const double shown = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["scaledPerShown"] = double(player.target->drawnCount() + player.target->replacedCount()) / shown;
    state.counters["drawnPerShown"] = double(player.target->drawnCount()) / shown;
}
BENCHMARK(Ours_AlarmClipAt8x)->UseManualTime()->Unit(benchmark::kMillisecond);

void Bare_AlarmClipAt8x(benchmark::State& state) {
    const auto window = pageSizedBareWindow(world());
    PlayerBench::BareWindow& bare = *window;
    const auto& frames = PlayerBench::units();
    size_t index = 0;
    for (auto _ : state) {
        const double start = PlayerBench::processCPUSeconds();
        // Decoded only: the frames the screen never shows.
        for (int i = 0; i + 1 < kUnitsPerShownAt8x; ++i) {
            const auto& unit = frames[index];
            av_new_packet(bare.packet, int(unit.bytes.size()));
            std::memcpy(bare.packet->data, unit.bytes.data(), unit.bytes.size());
            avcodec_send_packet(bare.context, bare.packet);
            av_packet_unref(bare.packet);
            while (avcodec_receive_frame(bare.context, bare.frame) == 0) av_frame_unref(bare.frame);
            index = (index + 1) % frames.size();
        }
        bare.decode(frames[index]);
        index = (index + 1) % frames.size();
        state.SetIterationTime(PlayerBench::processCPUSeconds() - start);
    }
}
BENCHMARK(Bare_AlarmClipAt8x)->UseManualTime()->Unit(benchmark::kMillisecond);

void ScaleEach_AlarmClipAt8x(benchmark::State& state) {
    const auto window = pageSizedBareWindow(world());
    PlayerBench::BareWindow& bare = *window;
    const auto& frames = PlayerBench::units();
    size_t index = 0;
    for (auto _ : state) {
        const double start = PlayerBench::processCPUSeconds();
        for (int i = 0; i < kUnitsPerShownAt8x; ++i) {
            bare.paintOwn = i + 1 == kUnitsPerShownAt8x;
            bare.decode(frames[index]);
            index = (index + 1) % frames.size();
        }
        state.SetIterationTime(PlayerBench::processCPUSeconds() - start);
    }
}
BENCHMARK(ScaleEach_AlarmClipAt8x)->UseManualTime()->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(AlarmClipAt8x, 1.2);

}  // namespace
