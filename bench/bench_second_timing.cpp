// The second-generation date-and-time page's start-up: its three device reads to the relay until the table is
// redrawn with what they answered.
//
// Pair:
// - StartUp: ours is the page (QZCSecondTimingViewController) of an online camera, loaded once without being drawn;
//   one iteration is loadDeviceSettings, from the three sends ("dev_ntp_get", "dev_gtime", "chnosd_get_param") to
//   the last of their answers applied on the main run loop and the table reloaded. The bare side posts the same
//   three envelopes to the same relay with libcurl, each on a worker thread of its own and all three in flight at
//   once; each completion comes on the main run loop, where the reply and the device answer in its "data" are
//   parsed and the "result" stored. Both against one local cloud service started in test mode, both reusing their
//   connections.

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
#include "settings/image/QZCSecondTimingViewController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

const std::string kPassword = "Bench-Time-2";
const std::string kCamera = "BENCHTIME2GN";

NimbravaTest::LocalCloud& cloud() { return SecondRelayBench::cloud(kCamera, kPassword); }

std::shared_ptr<SAChannelModel> cameraModel() { return SecondRelayBench::cameraModel(kCamera, kPassword, "Bench time"); }

const NSDictionary kReads[] = {
    {{"method", "dev_ntp_get"}, {"param", ""}},
    {{"method", "dev_gtime"}, {"param", ""}},
    {{"method", "chnosd_get_param"}, {"param", NSDictionary{{"channelid", 0LL}}}},
};

void Ours_StartUp(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<QZCSecondTimingViewController>();
    page->setDeviceModel(cameraModel());
    page->view();  // loads: the table, and the first three reads, which are not timed
    if (!loop->runUntil([&] { return page->appliedReads() == 3; }, 10) || page->manualTime().empty() ||
        page->timeFormat().empty())
        return state.SkipWithError("the first start-up did not finish");
    for (auto _ : state) {
        const int target = page->appliedReads() + 3;
        page->loadDeviceSettings();
        if (!loop->runUntil([&] { return page->appliedReads() == target; }, 10)) state.SkipWithError("the start-up did not finish");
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
    BenchSupport::BareCurlWorker ntp(service.baseURL() + "/relay", service.caFile(), fields, body(kReads[0]));
    BenchSupport::BareCurlWorker time(service.baseURL() + "/relay", service.caFile(), fields, body(kReads[1]));
    BenchSupport::BareCurlWorker osd(service.baseURL() + "/relay", service.caFile(), fields, body(kReads[2]));
    auto loop = NSRunLoop::mainRunLoop();
    std::map<std::string, nlohmann::json> stored;
    for (auto _ : state) {
        auto left = std::make_shared<int>(3);
        const auto store = [&stored, left](const char* key) { return SecondRelayBench::storeResult(stored, left, key); };
        stored.clear();
        ntp.post(store("ntp"));
        time.post(store("time"));
        osd.post(store("osd"));
        if (!loop->runUntil([&] { return *left == 0; }, 10) || stored.size() != 3 || !stored["time"].contains("tminfo"))
            state.SkipWithError("bare requests failed");
        benchmark::DoNotOptimize(stored);
    }
}

}  // namespace

BENCHMARK(Bare_StartUp)->UseRealTime();
BENCHMARK(Ours_StartUp)->UseRealTime();

NIMBRAVA_BENCH_GOAL(StartUp, 1.5);
