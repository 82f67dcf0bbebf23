// Reading a service reply into property-list values, beside nlohmann-json's own parse of the same text.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "Foundation/PlistJSON.h"

namespace {

std::string deviceListReply() {
    nlohmann::json list = nlohmann::json::array();
    // Every fifth entry, from i = 0, is an "NVR", so the 200 devices hold 40 of them and 160
    // "IPC"; i % 3 cycles onlineState through 0, 1 and 2.
    for (int i = 0; i < 200; ++i)
        list.push_back({{"deviceSn", "SN" + std::to_string(100000 + i)},
                        {"deviceName", "Camera " + std::to_string(i)},
                        {"deviceType", i % 5 ? "IPC" : "NVR"},
                        {"onlineState", i % 3},
                        {"accessProtocol", "ROROZEDA2"},
                        {"channelList", nlohmann::json::array({{{"channelId", 1}, {"remoteChannel", 0}}})}});
    // nlohmann turns a braced list of pairs that each start with a string into an object, so data
    // becomes {"list": [...]}, not an array.
    return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"list", list}}}}.dump();
}

// The text is built on the first call and then shared by reference, so both benchmarks parse
// identical bytes.
const std::string& reply() {
    static const std::string text = deviceListReply();
    return text;
}

void Bare_ParseDeviceList(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(reply()));
}

// Runs the same nlohmann parse as the bare case and then the conversion, so the gap between the
// two timings is the cost of PlistValueFromJSON.
void Ours_ParseDeviceList(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PlistValueFromJSON(nlohmann::json::parse(reply())));
}

}  // namespace

BENCHMARK(Bare_ParseDeviceList);
BENCHMARK(Ours_ParseDeviceList);
