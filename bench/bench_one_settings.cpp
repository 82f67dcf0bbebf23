// The first-generation settings page's basic information from a simulated camera of a local cloud instance
// (started in test mode by the tests' launcher), over loopback.
//
// Pair:
// - BasicInfo: the page's getDeviceInfo to its deviceInfoDict on the main thread (the packet sent from a global
//   queue on the player SDK's window playing the camera, the device's answer read on the SDK's thread, handed
//   to the main queue and read into its items there), beside a bare client on its own thread over the same
//   kind of connection (the same hello and login once, the same 8-byte packet in a data frame each time; the
//   answer read and parsed, handed to the main run loop waiting for it and its items split there). Both connections stream
//   the camera's video beside, which each side reads; only the SDK decodes it.
// - SdRead: the SD card page's getSdInfo to its refreshed rows (no drawing: the page's view is in no window),
//   the 20-byte SD-card packet sent from the main queue under the shared 15 s counter, the answer read into the
//   card's model on the main queue and the rows reloaded there, beside the bare client writing the same packet,
//   reading and parsing the answer and handing it to the main run loop waiting for it, which splits its items.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "FirstGenerationBenchCamera.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "settings/SANimbravaOneSdInfoController.h"
#include "settings/SANimbravaOneSetController.h"

namespace {

NIMBRAVA_BENCH_GOAL(BasicInfo, 1.5);
NIMBRAVA_BENCH_GOAL(SdRead, 1.5);

const std::string kSerial = "BENCHONE0001", kPassword = "benchpass1";
const std::vector<uint8_t> kBasicInfoPacket{0x05, 0x40, 0, 0, 1, 0, 0, 0};
// 0x66, sub-command 1, then the three arguments.
const std::vector<uint8_t> kSdReadPacket{0x66, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int kWindow = BenchSupport::FirstGenerationBenchCamera::kWindow;

struct Bench : BenchSupport::FirstGenerationBenchCamera {
    Bench() : FirstGenerationBenchCamera(kSerial, kPassword) {
        page = NSNew<SANimbravaOneSetController>();
        page->setChannelModel(model);
        page->selectLocalChannel = kWindow;
    }
    SANimbravaOneSetController::Ptr page;
};

Bench& bench() {
    static Bench* shared = new Bench();
    return *shared;
}

// The bare client's packet answered each time, the answer holding the item.
void runBare(benchmark::State& state, const std::vector<uint8_t>& packet, const char* item) {
    auto& b = bench();
    if (!b.bareStarted) return state.SkipWithError("the bare client was not accepted");
    std::map<std::string, std::string> items;
    for (auto _ : state) {
        if (!b.bare.exchange(packet)) return state.SkipWithError("no answer");
        items = BenchSupport::answerItems(b.bare.answer);
        benchmark::DoNotOptimize(items.size());
    }
    if (items.count(item) == 0) state.SkipWithError("the answer lacks its item");
}

void Bare_BasicInfo(benchmark::State& state) { runBare(state, kBasicInfoPacket, "SerialNumber"); }
BENCHMARK(Bare_BasicInfo)->UseRealTime()->MinTime(2);

void Ours_BasicInfo(benchmark::State& state) {
    auto& b = bench();
    if (!b.state->accepted) return state.SkipWithError("the window was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        b.page->deviceInfoDict.clear();
        b.page->getDeviceInfo();
        if (!loop->runUntil([&] { return !b.page->deviceInfoDict.empty(); }, 20)) return state.SkipWithError("no answer");
        benchmark::DoNotOptimize(b.page->deviceInfoDict.size());
    }
    if (b.page->deviceInfoDict.count("SerialNumber") == 0) state.SkipWithError("no serial among the items");
}
BENCHMARK(Ours_BasicInfo)->UseRealTime()->MinTime(2);

void Bare_SdRead(benchmark::State& state) { runBare(state, kSdReadPacket, "nStatus"); }
BENCHMARK(Bare_SdRead)->UseRealTime()->MinTime(2);

void Ours_SdRead(benchmark::State& state) {
    auto& b = bench();
    if (!b.state->accepted) return state.SkipWithError("the window was not accepted");
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SANimbravaOneSdInfoController>();
    page->setChannelModel(b.model);
    page->selectLocalChannel = kWindow;
    // Loads the page: its first reads answered before the cases.
    page->view();
    if (!loop->runUntil([&] { return page->deviceInfoDict() && page->storageModel() && !page->isReadCounting(); }, 20))
        return state.SkipWithError("no first answers");
    for (auto _ : state) {
        const auto before = page->storageModel();
        page->getSdInfo();
        if (!loop->runUntil([&] { return page->storageModel() != before; }, 20)) return state.SkipWithError("no answer");
        // The rows reload in a block the answer queued: the marker behind it runs after it.
        bool reloaded = false;
        dispatch_async(dispatch_get_main_queue(), [&] { reloaded = true; });
        loop->runUntil([&] { return reloaded; }, 20);
        benchmark::DoNotOptimize(page->numberOfSectionsInTableView(*page->tableView()));
    }
    if (!page->storageModel()->hasSd()) state.SkipWithError("no card");
    page->viewWillDisappear(false);
}
BENCHMARK(Ours_SdRead)->UseRealTime()->MinTime(2);

}  // namespace
