// The first-generation alarm page's switch from a simulated camera of a local cloud instance (started in test
// mode by the tests' launcher), over loopback.
//
// Pair:
// - MotionSwitch: a tap on the page's motion detection switch until its rows are laid out again from the device's
//   report: the switch packet and the basic-information request sent on the player SDK's window playing the camera,
//   the two answers read on the SDK's thread, handed to the main queue, parsed and the table reloaded there; beside
//   a bare client on its own thread over the same kind of connection (the same hello and login once) writing the
//   same two packets, reading both answers and handing each to the main run loop waiting for them, which splits
//   the items of the second.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "FirstGenerationBenchCamera.h"
#include "Foundation/NSRunLoop.h"
#include "alarm/settings/QZCAlarmSettingCell.h"
#include "alarm/settings/QZCAlarmSettingViewController.h"

namespace {

NIMBRAVA_BENCH_GOAL(MotionSwitch, 2);

const std::string kSerial = "BENCHALARM01", kPassword = "benchpass2";
const std::vector<uint8_t> kBasicInfoPacket{0x05, 0x40, 0, 0, 1, 0, 0, 0};
constexpr int kWindow = BenchSupport::FirstGenerationBenchCamera::kWindow;

// The motion group's set (0xC6, sub-command 2, three zero arguments) with its text, as the page sends it.
std::vector<uint8_t> motionPacket(bool on) {
    std::vector<uint8_t> packet{0xC6, 0, 0, 0, 2, 0, 0, 0};
    packet.resize(20, 0);
    const std::string text = on ? "bMDEnable=1;" : "bMDEnable=0;";
    packet.insert(packet.end(), text.begin(), text.end());
    return packet;
}

struct Bench : BenchSupport::FirstGenerationBenchCamera {
    Bench() : FirstGenerationBenchCamera(kSerial, kPassword) {
        // The alarm on, so that the motion switch takes taps.
        cloud.setDeviceSetting(kSerial, 0, "bAlarmEnable", PlistValue("1"));
    }
};

Bench& bench() {
    static Bench* shared = new Bench();
    return *shared;
}

void Bare_MotionSwitch(benchmark::State& state) {
    auto& b = bench();
    if (!b.bareStarted) return state.SkipWithError("the bare client was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    bool on = false;
    std::map<std::string, std::string> items;
    for (auto _ : state) {
        on = !on;
        const size_t before = b.bare.answers;
        b.bare.ask(motionPacket(on));
        b.bare.ask(kBasicInfoPacket);
        if (!loop->runUntil([&] { return b.bare.answers >= before + 2; }, 20)) return state.SkipWithError("no answer");
        items = BenchSupport::answerItems(b.bare.answer);
        benchmark::DoNotOptimize(items.size());
    }
    if (items.count("bMDEnable") == 0) state.SkipWithError("the answer lacks its item");
}
BENCHMARK(Bare_MotionSwitch)->UseRealTime()->MinTime(2);

void Ours_MotionSwitch(benchmark::State& state) {
    auto& b = bench();
    if (!b.state->accepted) return state.SkipWithError("the window was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<QZCAlarmSettingViewController>();
    page->setDeviceModel(b.model);
    page->selectChannel = kWindow;
    page->view()->setFrame(CGRectMake(0, 0, 375, 667));
    page->viewWillAppear(false);
    if (!loop->runUntil([&] { return page->reportCount() >= 2; }, 20)) return state.SkipWithError("no first answers");
    page->viewDidLayoutSubviews();
    page->tableView()->layoutIfNeeded();
    const auto motionCell = [&] {
        return std::dynamic_pointer_cast<QZCAlarmSettingCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(QZCAlarmSettingViewController::kMotion, 0)));
    };
    for (auto _ : state) {
        auto cell = motionCell();
        if (!cell || !cell->checkBtn()) return state.SkipWithError("no motion switch");
        const bool wasOn = cell->checkBtn()->isSelected();
        const size_t before = page->reportCount();
        cell->checkBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        if (!loop->runUntil([&] { return page->reportCount() >= before + 2; }, 20)) return state.SkipWithError("no answer");
        page->tableView()->layoutIfNeeded();
        cell = motionCell();
        if (!cell || cell->checkBtn()->isSelected() == wasOn) return state.SkipWithError("the switch did not turn");
    }
    page->viewWillDisappear(false);
}
BENCHMARK(Ours_MotionSwitch)->UseRealTime()->MinTime(2);

}  // namespace
