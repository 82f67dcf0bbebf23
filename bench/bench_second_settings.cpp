// The second-generation settings page's start-up: its two device commands to the relay until the firmware row
// shows what they answered.
//
// Pair:
// - StartUp: ours is the page (SANimbravaSecondSetController) of an online camera, loaded once without being drawn;
//   one iteration is getSourceData, from the spinner and the dispatch group on "dataQueue" to the version row
//   holding the firmware and the update hint (the two relay replies read and stored on the main run loop,
//   handleDeviceVersion run). The bare side posts the same two envelopes to the same relay with libcurl, each on a
//   worker thread of its own and both in flight at once; each completion comes on the main run loop, where the
//   reply and the device answer in its "data" are parsed and the "result" stored. Both against one local cloud
//   service started in test mode, both reusing their connections.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "SecondRelayBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/SANimbravaSecondSetController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

const std::string kPassword = "Bench-Hub-2";
const std::string kCamera = "BENCHHUB2GEN";

NimbravaTest::LocalCloud& cloud() { return SecondRelayBench::cloud(kCamera, kPassword); }

std::shared_ptr<SAChannelModel> cameraModel() { return SecondRelayBench::cameraModel(kCamera, kPassword, "Bench hub"); }

const NSDictionary kHardwareInfo{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}};
const NSDictionary kUpdateCheck{
    {"method", "dev_update_check"},
    {"param", NSDictionary{{"method", "http"}, {"url", "wt"}, {"port", 1001LL}, {"type", "sctrl"}}}};

void Ours_StartUp(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SANimbravaSecondSetController>();
    page->setChannelModel(cameraModel());
    page->view();  // loads: rows, and the first start-up, which is not timed
    const auto shown = [&] {
        if (page->isLoading() || page->dataArr().empty()) return false;
        const auto& row = page->dataArr().front()->itemArr->front();
        return row->rightTitle == "V2.4.1" && !row->subTitle.empty();
    };
    if (!loop->runUntil(shown, 10)) return state.SkipWithError("the first start-up did not finish");
    const auto& row = page->dataArr().front()->itemArr->front();
    for (auto _ : state) {
        state.PauseTiming();
        row->rightTitle.clear();
        row->subTitle.clear();
        state.ResumeTiming();
        page->getSourceData();
        if (!loop->runUntil(shown, 10)) state.SkipWithError("the start-up did not finish");
    }
    STProgressHUD::dismiss();
}

void Bare_StartUp(benchmark::State& state) {
    auto& service = cloud();
    const auto model = cameraModel();
    const auto body = [&](const NSDictionary& command) {
        return NSJSONSerialization::stringWithJSONObject(SASecondVideoTRequest::envelopeWithModel(*model, command)).value_or("{}");
    };
    const std::vector<std::string> fields{"Content-Type: application/json"};
    BenchSupport::BareCurlWorker info(service.baseURL() + "/relay", service.caFile(), fields, body(kHardwareInfo));
    BenchSupport::BareCurlWorker check(service.baseURL() + "/relay", service.caFile(), fields, body(kUpdateCheck));
    auto loop = NSRunLoop::mainRunLoop();
    std::map<std::string, nlohmann::json> stored;
    for (auto _ : state) {
        auto left = std::make_shared<int>(2);
        const auto store = [&stored, left](const char* key) { return SecondRelayBench::storeResult(stored, left, key); };
        stored.clear();
        info.post(store("info"));
        check.post(store("check"));
        if (!loop->runUntil([&] { return *left == 0; }, 10) || stored.size() != 2 ||
            stored["info"].value("firmware", std::string()) != "V2.4.1")
            state.SkipWithError("bare requests failed");
        benchmark::DoNotOptimize(stored);
    }
}

}  // namespace

BENCHMARK(Bare_StartUp)->UseRealTime();
BENCHMARK(Ours_StartUp)->UseRealTime();

NIMBRAVA_BENCH_GOAL(StartUp, 1.5);
