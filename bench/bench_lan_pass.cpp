// A LAN pass over one search reply of 1000 records, to the rows shown: the SDK's reading of the reply, the search
// page's filter and models, its two POSTs (the batch protocol query and the account's device list) to a local
// cloud that knows the 1000 devices, the rows ordered and the table laid out; beside a bare nlohmann-json parse
// and map of the reply and the same two POSTs through bare curl handles on a worker thread, each reply posted to
// the main queue and parsed there. Each pass is a search of its own, and the page starts its pass once the
// replies pause (SALanSearchController::kReplyPause), a wait the bare side has no counterpart of.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "LocalCloudBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSLanExchange.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "adddevice/SALanSearchController.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

constexpr int kRecords = 1000;

std::string serialOf(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "NBVL%08d", i);
    return text;
}

// The service with the 1000 devices in its world, signed in once with the demo account; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud* shared = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        auto* made = new NimbravaTest::LocalCloud();
        for (int i = 0; i < kRecords; ++i) {
            NimbravaTest::WorldDevice device;
            device.serial = serialOf(i);
            device.accessProtocol = i % 3 ? "ROROZEDA2" : "PUBLICCLOUD";
            device.password = "own-pass-" + std::to_string(i);
            made->addWorldDevice(device);
        }
        LocalCloudBench::signInDemo(*made);
        return made;
    }();
    return *shared;
}

// One search reply of the device port with the 1000 records, as its text.
const std::string& replyText() {
    static const std::string text = [] {
        nlohmann::json devices = nlohmann::json::array();
        for (int i = 0; i < kRecords; ++i)
            devices.push_back({{"sn", serialOf(i)}, {"ip", "192.168.3." + std::to_string(i % 250 + 2)}, {"port", 34567},
                               {"active_status", i % 10 ? 1 : 2}, {"protocol", i % 3 ? "ROROZEDA2" : "PUBLICCLOUD"},
                               {"device_name", "Camera " + std::to_string(i)}, {"channel_count", 1},
                               {"deviceType", "IPC"}});
        return nlohmann::json{{"method", "search_device"}, {"devices", devices}}.dump();
    }();
    return text;
}

struct BareRecord {
    std::string sn, ip, protocol, name, type;
    int port = 0, status = 0, channels = 0;
};

void Bare_LanPass(benchmark::State& state) {
    auto& service = cloud();
    const std::vector<std::string> fields = {"Content-Type: application/json",
                                             "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    nlohmann::json serials = nlohmann::json::array();
    for (int i = 0; i < kRecords; ++i) serials.push_back(serialOf(i));
    BenchSupport::BareCurlWorker batch(service.baseURL() + "/v1/udms/device/batch_query_device_protocol",
                                       service.caFile(), fields, nlohmann::json{{"deviceSns", serials}}.dump());
    BenchSupport::BareCurlWorker list(service.baseURL() + "/v1/udms/device/list", service.caFile(), fields, "{}");
    auto loop = NSRunLoop::mainRunLoop();
    size_t rows = 0;
    for (auto _ : state) {
        const nlohmann::json reply = nlohmann::json::parse(replyText());
        std::vector<BareRecord> records;
        for (const auto& device : reply["devices"])
            records.push_back({device.value("sn", ""), device.value("ip", ""), device.value("protocol", ""),
                               device.value("device_name", ""), device.value("deviceType", ""), device.value("port", 0),
                               device.value("active_status", 0), device.value("channel_count", 0)});
        std::string batchReply, listReply;
        bool arrived = false;
        batch.post([&](std::string text) {
            batchReply = std::move(text);
            arrived = true;
        });
        loop->runUntil([&] { return arrived; }, 10);
        const nlohmann::json known = nlohmann::json::parse(batchReply, nullptr, false);
        arrived = false;
        list.post([&](std::string text) {
            listReply = std::move(text);
            arrived = true;
        });
        loop->runUntil([&] { return arrived; }, 10);
        const nlohmann::json own = nlohmann::json::parse(listReply, nullptr, false);
        rows = known.is_object() && known["data"].is_array() && own.is_object() ? records.size() : 0;
    }
    if (rows != size_t(kRecords)) state.SkipWithError("the bare pass lost its rows");
}

void Ours_LanPass(benchmark::State& state) {
    cloud();
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SALanSearchController>();
    page->view()->setFrame(CGRectMake(0, 0, 375, 667));
    // The page's own search at load ends (no Wi-Fi here); its answers are not this pass's.
    loop->runUntil([] { return false; }, 1);
    QZSPlayerSDK::shareInstanceSDK()->setDeviceSearchDelegate(std::weak_ptr<DeviceSearchCallBackDelegate>());
    size_t rows = 0;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (auto _ : state) {
        // A search of its own each time: the page asks only about serials its search has not settled yet.
        state.PauseTiming();
        page->net_beginToSearch();
        sdk->setDeviceSearchDelegate(std::weak_ptr<DeviceSearchCallBackDelegate>());
        state.ResumeTiming();
        const auto reply = QZSReadLanReply(reinterpret_cast<const uint8_t*>(replyText().data()), replyText().size());
        if (!reply) {
            state.SkipWithError("the SDK refused the reply");
            return;
        }
        page->deviceSearchCallBackData(PlistValue(*reply));
        loop->runUntil([&] { return !page->passUnderWay() && !page->deviceArr.empty(); }, 10);
        page->view()->layoutIfNeeded();
        page->tableView->layoutIfNeeded();
        rows = page->deviceArr.size();
    }
    if (rows != size_t(kRecords)) state.SkipWithError("the page lost rows");
}

}  // namespace

BENCHMARK(Bare_LanPass)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_LanPass)->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(LanPass, 2.0);
