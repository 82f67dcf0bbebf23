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

// The service with one second-generation camera, the relay at its "/relay"; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        LocalCloudBench::addBenchCamera(*made, kCamera, kPassword);
        LocalCloudBench::useService(*made);
        SARequestManager::sharedManager()->setStatus(2);
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->initPlayerSDK(1, "");
        sdk->setRelayURL(made->baseURL() + "/relay");
        SASecondTransmission::sharedManager()->destory();
        return made;
    }();
    return *shared;
}

std::shared_ptr<SAChannelModel> cameraModel() {
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = kCamera;
    model->devicePwd = kPassword;
    model->deviceName = "Bench hub";
    model->channelId = "0";
    model->accessProtocol = "ROROZEDA2";
    model->deviceType = "IPC";
    model->channelState = "ONLINE";
    model->onlineState = "ONLINE";
    return model;
}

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
        const auto store = [&stored, left](const char* key) {
            return [&stored, left, key](std::string reply) {
                --*left;
                const nlohmann::json envelope = nlohmann::json::parse(reply, nullptr, false);
                if (!envelope.is_object() || !envelope.contains("data") || !envelope["data"].is_string()) return;
                const nlohmann::json answer = nlohmann::json::parse(envelope["data"].get<std::string>(), nullptr, false);
                if (answer.is_object() && answer.contains("result")) stored[key] = answer["result"];
            };
        };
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
