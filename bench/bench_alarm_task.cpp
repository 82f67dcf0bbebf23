// A weekly alarm schedule of 56 slots (8 a day, as a recorder's channel may hold) read into the schedule editor's
// two models and its per-day model written back as the parameter object to send.
//
// Pair:
// - TaskRoundTrip: ours reads the received parameter object (SASecondAlarmTask::readParamObject: the slots grouped
//   by day, the same-time model filled with its default) and writes the per-day model back into a copy of the
//   object (paramObjectForSave: a new "task" with "time" and "bAllTime"). The bare side, on nlohmann-json values of
//   the same object, groups the slots by "week" and writes them into one array of a new "task", with the same
//   "bAllTime" test, leaving the rest of the object alone. Same thread, both from values already parsed.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "Foundation/PlistJSON.h"
#include "alarm/schedules/SASecondAlarmTask.h"

namespace {

const char* const kCodes[] = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};

// Eight slots a day of 90 minutes each, days interleaved as devices list them.
nlohmann::json received() {
    nlohmann::json time = nlohmann::json::array();
    for (int slot = 0; slot < 8; ++slot) {
        for (const char* code : kCodes) {
            time.push_back({{"week", code},
                            {"begin_hour", slot * 3},
                            {"begin_min", 0},
                            {"end_hour", slot * 3 + 1},
                            {"end_min", 30}});
        }
    }
    return {{"bEnable", true},
            {"bEnableRecord", true},
            {"bSnapshot", false},
            {"sensitivity", 55},
            {"maxRectW", 8192},
            {"maxRectH", 8192},
            {"task", {{"bAllTime", false}, {"time", time}}}};
}

const nlohmann::json& receivedJSON() {
    static const nlohmann::json value = received();
    return value;
}

const NSDictionary& receivedObject() {
    static const NSDictionary value = PlistValueFromJSONText(receivedJSON().dump(), nullptr)->dictionaryValue();
    return value;
}

bool fullDay(const nlohmann::json& slot) {
    return slot["begin_hour"] == 0 && slot["begin_min"] == 0 && slot["end_hour"] == 23 && slot["end_min"] == 59;
}

void Bare_TaskRoundTrip(benchmark::State& state) {
    const nlohmann::json& object = receivedJSON();
    size_t written = 0;
    for (auto _ : state) {
        std::map<std::string, std::vector<const nlohmann::json*>> days;
        for (const auto& slot : object["task"]["time"]) days[slot["week"].get<std::string>()].push_back(&slot);
        nlohmann::json time = nlohmann::json::array();
        size_t full = 0;
        for (const auto& [week, slots] : days) {
            for (const nlohmann::json* slot : slots) {
                time.push_back(*slot);
                full += fullDay(*slot);
            }
        }
        written = time.size();
        nlohmann::json task = {{"bAllTime", days.size() == 7 && full == 7 && time.size() == 7}};
        task["time"] = std::move(time);
        benchmark::DoNotOptimize(task);
    }
    if (written != 56) state.SkipWithError("the bare pass lost slots");
}

void Ours_TaskRoundTrip(benchmark::State& state) {
    const NSDictionary& object = receivedObject();
    size_t written = 0;
    for (auto _ : state) {
        SASecondAlarmTask task;
        task.readParamObject(object);
        NSDictionary sent = task.paramObjectForSave(object);
        written = sent["task"]["time"].count();
        benchmark::DoNotOptimize(sent);
        if (task.isSelect || task.closeMuDic.size() != 7 || task.openMuDic.size() != 7) {
            state.SkipWithError("the schedule was not read per day");
            break;
        }
    }
    if (written != 56) state.SkipWithError("the schedule lost slots");
}

}  // namespace

BENCHMARK(Bare_TaskRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_TaskRoundTrip)->Unit(benchmark::kMicrosecond);

NIMBRAVA_BENCH_GOAL(TaskRoundTrip, 3.0);
