// One format progress query of the second-generation SD card page.
//
// Pair:
// - FormatPoll: ours is the page (SANimbravaSecondSdInfoController) of a camera whose format never finishes,
//   loaded once without being drawn and its format started; one iteration is getFormatProgress, from the
//   spinner and the relay command to its answer read on the main run loop (the envelope, the device's "data"
//   through strToDict, the status test). The bare side posts the same envelope to the same relay with libcurl on
//   a worker thread; its completion comes on the main run loop, where the reply and the device answer in its
//   "data" are parsed and "status" and "finished" tested. Both against one local cloud service started in test
//   mode, both reusing their connections.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/SANimbravaSecondSdInfoController.h"
#include "SecondRelayBench.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

const std::string kPassword = "Bench-Card-2";
const std::string kCamera = "BENCHSDPOLL2";

// The service with one second-generation camera whose format never ends, the relay at its "/relay".
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& shared = []() -> NimbravaTest::LocalCloud& {
        auto& made = SecondRelayBench::cloud(kCamera, kPassword);
        made.setDeviceSetting(kCamera, -1, "storageFormatScript", PlistValue::dictionary({{"unfinished", -1LL}}));
        return made;
    }();
    return shared;
}

std::shared_ptr<SAChannelModel> cameraModel() { return SecondRelayBench::cameraModel(kCamera, kPassword, "Bench card"); }

void Ours_FormatPoll(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SANimbravaSecondSdInfoController>();
    page->setChannelModel(cameraModel());
    page->setPollLimit(1 << 30);
    page->view();
    const auto ready = [&] { return page->formatButton() && page->formatButton()->isEnabled(); };
    if (!loop->runUntil(ready, 10)) return state.SkipWithError("the page's reads did not finish");
    page->toFormatSdk();
    if (!loop->runUntil([&] { return page->isPolling(); }, 10)) return state.SkipWithError("the format did not start");
    for (auto _ : state) {
        const int before = page->progressAnswers();
        page->getFormatProgress();
        if (!loop->runUntil([&] { return page->progressAnswers() > before; }, 10) || !page->isPolling())
            state.SkipWithError("the query was not answered");
    }
    page->viewWillDisappear(false);
    STProgressHUD::dismiss();
}

void Bare_FormatPoll(benchmark::State& state) {
    auto& service = cloud();
    const auto model = cameraModel();
    const NSDictionary progress{{"method", "storage_format_get_progress"},
                                {"param", NSDictionary{{"diskNum", 0LL}, {"diskName", "SD"}, {"channelid", 0LL}}}};
    const std::string body =
        NSJSONSerialization::stringWithJSONObject(SASecondVideoTRequest::envelopeWithModel(*model, progress)).value_or("{}");
    BenchSupport::BareCurlWorker worker(service.baseURL() + "/relay", service.caFile(), {"Content-Type: application/json"}, body);
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        bool done = false, going = false;
        worker.post([&](std::string reply) {
            done = true;
            const nlohmann::json envelope = nlohmann::json::parse(reply, nullptr, false);
            if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_string()) return;
            const nlohmann::json answer = nlohmann::json::parse(envelope["data"].get<std::string>(), nullptr, false);
            const nlohmann::json result = answer.is_object() ? answer.value("result", nlohmann::json()) : nlohmann::json();
            going = result.is_object() && result.value("status", std::string()) == "normal" &&
                    result.contains("finished") && !result.value("finished", true);
        });
        if (!loop->runUntil([&] { return done; }, 10) || !going) state.SkipWithError("bare request failed");
    }
}

}  // namespace

BENCHMARK(Bare_FormatPoll)->UseRealTime();
BENCHMARK(Ours_FormatPoll)->UseRealTime();

NIMBRAVA_BENCH_GOAL(FormatPoll, 1.5);
