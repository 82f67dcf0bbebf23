// A device-list reply of 10,000 devices (one in ten a sixteen-channel recorder) read into the device and
// channel models as the home list reads it, beside nlohmann-json's bare parse of the same text.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "Foundation/PlistJSON.h"
#include "home/SADeviceModel.h"

namespace {

nlohmann::json channel(const std::string& serial, int id, bool recorder) {
    return {{"deviceSn", serial},
            {"channelId", std::to_string(id)},
            {"channelName", recorder ? "Channel " + std::to_string(id + 1) : ""},
            {"channelType", "IPC"},
            {"deviceType", recorder ? "NVR" : "IPC"},
            {"channelState", id % 7 ? "ONLINE" : "OFFLINE"},
            {"channelAbility", {"ptz", "physicalcover", "cloudstorage"}},
            {"cloudStorageStatus", id % 3 ? "CLOSE" : "OPEN"},
            {"privateEnable", false},
            {"isHidden", false}};
}

std::string deviceListReply() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i) {
        const bool recorder = i % 10 == 0;
        const std::string serial = "NBV" + std::to_string(100000000 + i);
        nlohmann::json channels = nlohmann::json::array();
        for (int c = 0; c < (recorder ? 16 : 1); ++c) channels.push_back(channel(serial, c, recorder));
        list.push_back({{"deviceSn", serial},
                        {"deviceName", "Device " + std::to_string(i)},
                        {"deviceType", recorder ? "NVR" : "IPC"},
                        {"onlineState", i % 5 ? "ONLINE" : "OFFLINE"},
                        {"offlineTime", i % 5 ? "" : "2026-12-01 08:00:00"},
                        {"ability", {"ptz", "talk", "localstorage", "cloudstorage", "physicalcover"}},
                        {"channelCnt", std::to_string(channels.size())},
                        {"accessProtocol", i % 3 == 0 ? "PUBLICCLOUD" : i % 3 == 1 ? "REDERIRE1" : "ROROZEDA2"},
                        {"currentVersion", "V1.2.0"},
                        {"latestVersion", "V1.3.0"},
                        {"shareType", "INIT"},
                        {"ownType", "OWN"},
                        {"deviceUser", "admin"},
                        {"devicePwd", ""},
                        {"weakPwd", "0"},
                        {"channelList", channels}});
    }
    return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"deviceList", list}}}}.dump();
}

const std::string& reply() {
    static const std::string text = deviceListReply();
    return text;
}

void Bare_DeviceList(benchmark::State& state) {
    reply();  // made once, outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(reply()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply().size()));
}

// The road of the home list: the reply text as the HTTP client reads it, then the mapper into the models.
void Ours_DeviceList(benchmark::State& state) {
    reply();
    size_t channels = 0;
    for (auto _ : state) {
        auto value = PlistValueFromJSONText(reply(), nullptr);
        auto devices = mj_objectArrayWithKeyValuesArray<SADeviceModel>((*value)["data"]["deviceList"]);
        channels = 0;
        for (const auto& device : devices) channels += device->channelList.size();
        benchmark::DoNotOptimize(devices);
    }
    if (channels != 9000 + 1000 * 16) state.SkipWithError("the models lost channels");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply().size()));
}

}  // namespace

BENCHMARK(Bare_DeviceList)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_DeviceList)->Unit(benchmark::kMillisecond);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(DeviceList, 2.0);
