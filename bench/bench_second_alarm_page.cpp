// Opening the second-generation alarm page: from viewDidLoad to the rows of the armed mode.
//
// Pair:
// - PageOpen: ours is a new SASecondAlarmSetVC for a camera, its view loaded (title, table, the empty state's row,
//   the first read from a global queue), the motion-detection read answered, then the eight loading reads in
//   flight at once from "dataQueue", each reply read and stored on the main run loop, and the one rebuild of the
//   rows with the table reloaded and laid out. The bare side posts the same nine envelopes to the same relay with
//   libcurl in the same order and grouping: one, then the eight, at most six at a time (the URL session's
//   connections a host), each on a worker thread with a connection of its own and each completion handed to the
//   main run loop, where the reply and the device answer in its "data" are parsed and the "result" kept. Both
//   against one local cloud service started in test mode, both reusing their connections.

#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "SecondRelayBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SASecondVideoTRequest.h"

namespace {

const std::string kPassword = "Bench-Alarm-2";
const std::string kCamera = "BENCHALARM2G";
constexpr size_t kConnections = 6;

NimbravaTest::LocalCloud& cloud() { return SecondRelayBench::cloud(kCamera, kPassword); }

std::shared_ptr<SAChannelModel> cameraModel() { return SecondRelayBench::cameraModel(kCamera, kPassword, "Bench alarm"); }

NSDictionary command(const char* method, bool withChannel = true) {
    return {{"method", method}, {"param", withChannel ? NSDictionary{{"channelid", 0LL}} : NSDictionary{}}};
}

void Ours_PageOpen(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    const auto model = cameraModel();
    for (auto _ : state) {
        auto page = NSNew<SASecondAlarmSetVC>();
        page->setChannelModel(model);
        page->view();
        page->view()->setFrame(mainWindow.window()->bounds());
        if (!loop->runUntil([&] { return page->rebuildCount() >= 2 && !page->isGroupInFlight(); }, 10) ||
            page->currentAlarmMode() != SASecondAlarmModeMotion)
            state.SkipWithError("the page did not show its rows");
        page->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(page->sourceArray());
    }
    STProgressHUD::dismiss();
}

void Bare_PageOpen(benchmark::State& state) {
    auto& service = cloud();
    const auto model = cameraModel();
    const auto body = [&](const NSDictionary& sent) {
        return NSJSONSerialization::stringWithJSONObject(SASecondVideoTRequest::envelopeWithModel(*model, sent)).value_or("{}");
    };
    const std::vector<std::string> fields{"Content-Type: application/json"};
    const std::string relay = service.baseURL() + "/relay";
    BenchSupport::BareCurlWorker first(relay, service.caFile(), fields, body(command("mdetect_get_param")));
    const std::vector<NSDictionary> loading = {
        command("dev_get_hwinfo", false), command("ivp_hide_get_param"), command("ivp_rl_get_param"),
        command("ivp_support_get"), command("intelligence_ebike_detection_get_param"), command("aduio_get_ability"),
        command("ao_get_param"), command("ivp_facercg_get_param")};
    std::vector<std::unique_ptr<BenchSupport::BareCurlWorker>> workers;
    for (const NSDictionary& sent : loading)
        workers.push_back(std::make_unique<BenchSupport::BareCurlWorker>(relay, service.caFile(), fields, body(sent)));
    auto loop = NSRunLoop::mainRunLoop();
    std::map<std::string, nlohmann::json> stored;
    for (auto _ : state) {
        stored.clear();
        auto firstLeft = std::make_shared<int>(1);
        first.post(SecondRelayBench::storeResult(stored, firstLeft, "mdetect"));
        if (!loop->runUntil([&] { return *firstLeft == 0; }, 10) || !stored.count("mdetect"))
            state.SkipWithError("the first bare request failed");
        // The eight at most six at a time, the next started as one completes.
        auto left = std::make_shared<int>(int(loading.size()));
        auto waiting = std::make_shared<std::deque<size_t>>();
        for (size_t i = 0; i < loading.size(); ++i) waiting->push_back(i);
        auto start = std::make_shared<std::function<void()>>();
        *start = [&, left, waiting, weakStart = std::weak_ptr<std::function<void()>>(start)] {
            if (waiting->empty()) return;
            const size_t index = waiting->front();
            waiting->pop_front();
            static const char* const keys[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
            auto store = SecondRelayBench::storeResult(stored, left, keys[index]);
            workers[index]->post([store, weakStart](std::string reply) {
                store(std::move(reply));
                if (auto next = weakStart.lock()) (*next)();
            });
        };
        for (size_t i = 0; i < kConnections; ++i) (*start)();
        if (!loop->runUntil([&] { return *left == 0; }, 10) || stored.size() != loading.size() + 1)
            state.SkipWithError("bare requests failed");
        benchmark::DoNotOptimize(stored);
    }
}

}  // namespace

BENCHMARK(Bare_PageOpen)->UseRealTime();
BENCHMARK(Ours_PageOpen)->UseRealTime();

NIMBRAVA_BENCH_GOAL(PageOpen, 2.0);
