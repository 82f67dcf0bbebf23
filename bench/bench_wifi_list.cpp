// The Wi-Fi change page's list of networks: the relayed reply of "ifconfig_wifi_list_ap" with 200 entries
// (every fifth name seen before, every seventh empty, the current network among them) from its text to
// wifiListArray as the page takes it (the reply read, the device's answer unwrapped, each name once, the
// current one left out), beside a bare nlohmann-json parse of the same text and the same filter over an
// unordered_set, on the same thread.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_set>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/PlistJSON.h"
#include "home/scene/SASceneReply.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/wifi/SAWIFIConfigViewModel.h"

namespace {

constexpr const char* kCurrent = "Garden-Home";
constexpr size_t kEntries = 200;

std::string listReply() {
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < kEntries; ++i) {
        std::string name = "Network-" + std::to_string(i);
        if (i % 5 == 4) name = "Network-" + std::to_string(i / 2);
        if (i % 7 == 6) name.clear();
        if (i == 100) name = kCurrent;
        list.push_back({{"name", name}, {"quality", int(i % 101)}, {"iestat", "WPA2"}, {"passwd", ""}});
    }
    const nlohmann::json answer = {{"method", "ifconfig_wifi_list_ap"},
                                   {"result", {{"apList", list}}},
                                   {"error", {{"errorcode", 0}, {"message", "Success"}}}};
    return nlohmann::json{{"code", 1000}, {"msg", "Success"}, {"data", answer.dump()}}.dump();
}

const std::string& reply() {
    static const std::string text = listReply();
    return text;
}

void Bare_WifiList(benchmark::State& state) {
    reply();
    size_t kept = 0;
    for (auto _ : state) {
        const nlohmann::json envelope = nlohmann::json::parse(reply());
        const nlohmann::json answer = nlohmann::json::parse(envelope["data"].get_ref<const std::string&>());
        std::vector<nlohmann::json> networks;
        std::unordered_set<std::string> seen;
        const auto& list = answer["result"]["apList"];
        for (const auto& entry : list) {
            if (!entry.is_object()) continue;
            const auto name = entry.find("name");
            if (name == entry.end() || !name->is_string()) continue;
            const std::string& text = name->get_ref<const std::string&>();
            if (text == kCurrent || !seen.insert(text).second) continue;
            networks.push_back(entry);
        }
        kept = networks.size();
        benchmark::DoNotOptimize(networks);
    }
    state.counters["kept"] = double(kept);
}

// The page's road: the reply text as the HTTP client reads it, the envelope, the device's answer, the list.
void Ours_WifiList(benchmark::State& state) {
    reply();
    size_t kept = 0;
    for (auto _ : state) {
        auto value = PlistValueFromJSONText(reply(), nullptr);
        auto model = SASceneReply::envelope(*value);
        if (model) model = SADeviceSendCmdRequest::changeBaseModel(model);
        auto viewModel = NSNew<SAWIFIConfigViewModel>();
        viewModel->wifiName = kCurrent;
        if (model && model->code() == 1000) viewModel->takeWifiList(model->data()["apList"]);
        kept = viewModel->wifiListArray.size();
        benchmark::DoNotOptimize(viewModel);
    }
    state.counters["kept"] = double(kept);
}

}  // namespace

BENCHMARK(Bare_WifiList)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_WifiList)->Unit(benchmark::kMicrosecond);

NIMBRAVA_BENCH_GOAL(WifiList, 2.0);
