// The cloud camera's advanced settings page at start-up: its four reads to the end of their group.
//
// Pair:
// - StartUp: ours is the page (SADeviceAdvancedSetVC) of an online cloud camera, loaded once without being drawn;
//   one iteration is asyncRequest, from the spinner and the group through the audio, encryption and flip reads and
//   the relayed status-light command to the group's end, with "audioEnable", "ledEnable" and "mediaEnable" in the
//   shared dictionary and the flip state kept. The bare side posts the same four bodies to the same paths with
//   libcurl, each on a worker thread of its own and all four in flight at once; each completion comes on the main
//   run loop, where the reply (and the device's answer in the relayed one's "data") is parsed and the value kept.
//   Both against one local cloud service started in test mode, both reusing their connections.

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
#include "common/hud/STProgressHUD.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/cloud/SADeviceAdvancedSetVC.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

const std::string kCamera = "BENCHADVCAM1";

// The service with a cloud camera of the demo account, signed in; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    return LocalCloudBench::sharedSignedInCloud([](NimbravaTest::LocalCloud& made) {
        LocalCloudBench::addBenchCamera(made, kCamera, "bench-adv-1", "PUBLICCLOUD");
    });
}

const NSDictionary kWhere{{"deviceSn", kCamera}, {"channelId", "0"}};

SADeviceSetModel::Ptr cameraRow() {
    auto row = NSNew<SADeviceSetModel>();
    row->setDict({{"deviceSn", kCamera},
                  {"channelId", "0"},
                  {"deviceName", "Bench camera"},
                  {"deviceType", "IPC"},
                  {"ability", PlistValue::array({"statuslight", "mediaencryption"})}});
    return row;
}

void Ours_StartUp(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SADeviceAdvancedSetVC>();
    page->setSetModel(cameraRow());
    NSDictionary& dict = *page->setModel()->dict;
    const auto filled = [&] {
        return !page->isLoading() && page->turnModel() && dict.count("audioEnable") && dict.count("ledEnable") &&
               dict.count("mediaEnable");
    };
    page->view();  // loads: rows, and the first start-up, which is not timed
    if (!loop->runUntil(filled, 10)) return state.SkipWithError("the first start-up did not finish");
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* key : {"audioEnable", "ledEnable", "mediaEnable"}) dict.erase(key);
        state.ResumeTiming();
        page->asyncRequest();
        if (!loop->runUntil(filled, 10)) state.SkipWithError("the start-up did not finish");
    }
    STProgressHUD::dismiss();
}

void Bare_StartUp(benchmark::State& state) {
    auto& service = cloud();
    const auto text = [](const NSDictionary& body) { return NSJSONSerialization::stringWithJSONObject(PlistValue(body)).value_or("{}"); };
    NSDictionary light = kWhere;
    light["data"] = SADeviceSendCmdRequest::jsonStringDic(NSDictionary{{"method", "dev_get_indicatorled"}, {"param", NSDictionary{}}});
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    const std::string base = service.baseURL();
    BenchSupport::BareCurlWorker audio(base + "/v1/udms/device/get_audio_param", service.caFile(), fields, text(kWhere));
    BenchSupport::BareCurlWorker led(base + "/v1/udms/trans_cmd", service.caFile(), fields, text(light));
    BenchSupport::BareCurlWorker encrypt(base + "/v1/udms/device/encrypt_get_params", service.caFile(), fields,
                                         text({{"deviceSn", kCamera}}));
    BenchSupport::BareCurlWorker flip(base + "/v1/udms/device/get_screen_overturn", service.caFile(), fields, text(kWhere));
    auto loop = NSRunLoop::mainRunLoop();
    std::map<std::string, nlohmann::json> kept;
    for (auto _ : state) {
        auto left = std::make_shared<int>(4);
        // Each reply parsed on the main run loop and its value kept; the relayed one's device answer too.
        const auto keep = [&kept, left](const char* key, const char* member, bool relayed) {
            return [&kept, left, key, member, relayed](std::string reply) {
                --*left;
                const auto memberOf = [](const nlohmann::json& object, const char* name) {
                    return object.is_object() && object.contains(name) ? object[name] : nlohmann::json();
                };
                nlohmann::json data = memberOf(nlohmann::json::parse(reply, nullptr, false), "data");
                if (relayed)
                    data = data.is_string() ? memberOf(nlohmann::json::parse(data.get<std::string>(), nullptr, false), "result")
                                            : nlohmann::json();
                if (data.is_object() && data.contains(member)) kept[key] = data[member];
            };
        };
        kept.clear();
        audio.post(keep("audio", "enable", false));
        led.post(keep("led", "mode", true));
        encrypt.post(keep("encrypt", "enable", false));
        flip.post(keep("flip", "overTurn", false));
        if (!loop->runUntil([&] { return *left == 0; }, 10) || kept.size() != 4) state.SkipWithError("bare requests failed");
        benchmark::DoNotOptimize(kept);
    }
}

}  // namespace

BENCHMARK(Bare_StartUp)->UseRealTime();
BENCHMARK(Ours_StartUp)->UseRealTime();

NIMBRAVA_BENCH_GOAL(StartUp, 1.5);
