// A first-generation device's basic-information answer, as the player SDK hands it over, read into its kind
// and items by SAOneRecevieTools, beside a bare copy of the same fields: the header numbers and the items split
// at ";" and "=" into a map with no checks.

#include <map>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "network/devicelink/SAOneRecevieTools.h"

namespace {

const PlistValue& answer() {
    static const PlistValue reply = PlistValue::dictionary(
        {{"packet_type", 5},
         {"packet_count", 0},
         {"packet_id", 2},
         {"extend_type", 1},
         {"extend_arg1", 0},
         {"msg",
          "DeviceName=Porch recorder;SerialNumber=NBV200000002;DeviceType=NVR;ChannelCount=4;"
          "ChannelNumber=3;ChannelName=Channel 3;ChannelOnline=1;timezone=8;timeFormat=YYYY-MM-DD hh:mm:ss;"
          "bSntp=1;effect_flag=0;MobileQuality=1;bRecEnable=1;bRecAlarmEnable=0;storageMode=1;bMDEnable=0;"
          "nMDSensitivity=3;bAlarmEnable=0;bAlarmSound=0;alarmTime0=00:00:00-23:59:59;"}});
    return reply;
}

void Bare_BasicInfoReply(benchmark::State& state) {
    for (auto _ : state) {
        const PlistValue& reply = answer();
        long long fields = reply["packet_type"].longLongValue() + reply["packet_count"].longLongValue() +
                           reply["packet_id"].longLongValue() + reply["extend_type"].longLongValue();
        const std::string text = reply["msg"].stringValue();
        std::map<std::string, std::string> items;
        const std::string_view view(text);
        size_t at = 0;
        while (true) {
            const size_t end = view.find(';', at);
            if (end == std::string_view::npos) break;
            const size_t equals = view.find('=', at);
            items[std::string(view.substr(at, equals - at))] = std::string(view.substr(equals + 1, end - equals - 1));
            at = end + 1;
        }
        benchmark::DoNotOptimize(fields);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(Bare_BasicInfoReply);

void Ours_BasicInfoReply(benchmark::State& state) {
    for (auto _ : state) {
        auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(1, 1, answer());
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(Ours_BasicInfoReply);

}  // namespace

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(BasicInfoReply, 2.0);
