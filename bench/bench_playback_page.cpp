// The cloud playback page's day list: ten record-list replies of 500 records (the text the service answers
// "get_record_list" with) read as the page reads them (JSON, the reply model, the record files) and cleaned to
// the day by cleanDayList, beside a bare nlohmann parse of the same texts into plain structs and the same
// cleaning loop.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "Foundation/NSJSONSerialization.h"
#include "network/SABaseModel.h"
#include "playback/SAVideoRecordFileModel.h"

namespace {

constexpr int kPages = 10, kPerPage = 500;
const std::string kDay = "20261216";

std::string clock(int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", second / 3600 % 24, second / 60 % 60, second % 60);
    return text;
}

// One record every 17 s from the evening before, each 12 s long; the first page reaches into the day before
// and the last past its end, so the cleaning clips and drops.
const std::vector<std::string>& replies() {
    static const std::vector<std::string> made = [] {
        std::vector<std::string> all;
        int n = 0;
        for (int p = 0; p < kPages; ++p) {
            nlohmann::json items = nlohmann::json::array();
            for (int i = 0; i < kPerPage; ++i, ++n) {
                const int second = n * 17 - 600;
                const std::string startDay = second < 0 ? "20261215" : kDay;
                const int at = (second + 86400) % 86400;
                const std::string endDay = second + 12 >= 86400 ? "20261217" : startDay;
                items.push_back({{"fileName", "clip" + std::to_string(n) + ".mp4"},
                                 {"startTime", startDay + clock(at)},
                                 {"endTime", endDay + clock(at + 12)},
                                 {"recordType", "TIMING"}});
            }
            all.push_back(nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"items", items}, {"total", 5000}}}}.dump());
        }
        return all;
    }();
    return made;
}

long long digits(const std::string& text) {
    if (text.size() != 14) return -1;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct Plain {
    std::string name, start, end, type;
};

void Bare_PlaybackDayList(benchmark::State& state) {
    const std::string startText = kDay + "000000", endText = kDay + "235959";
    const long long dayStart = digits(startText), dayEnd = digits(endText);
    for (auto _ : state) {
        std::vector<Plain> list;
        for (const auto& text : replies()) {
            const auto reply = nlohmann::json::parse(text);
            if (reply.value("code", 0) != 1000) continue;
            for (const auto& item : reply["data"]["items"])
                list.push_back({item.value("fileName", ""), item.value("startTime", ""), item.value("endTime", ""),
                                item.value("recordType", "")});
        }
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            Plain& r = list[i];
            const long long s = digits(r.start);
            long long e = digits(r.end);
            if (s < 0 || e < 0 || r.start == r.end) continue;
            if (e > dayEnd) {
                r.end = endText;
                e = dayEnd;
            }
            if (e < dayStart || s > dayEnd) continue;
            if (s < dayStart && e > dayStart) r.start = startText;
            if (kept != i) list[kept] = std::move(r);
            ++kept;
        }
        list.resize(kept);
        if (list.size() >= 2 && list.back().start == list[list.size() - 2].start) list.pop_back();
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(Bare_PlaybackDayList)->Unit(benchmark::kMillisecond);

void Ours_PlaybackDayList(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<SAVideoRecordFileModel::Ptr> list;
        for (const auto& text : replies()) {
            const auto base = mj_objectWithKeyValues<SABaseModel>(NSJSONSerialization::JSONObjectWithData(text));
            if (!base || base->code() != 1000 || !base->data().isDictionary()) continue;
            auto records = mj_objectArrayWithKeyValuesArray<SAVideoRecordFileModel>(base->data()["items"]);
            list.insert(list.end(), records.begin(), records.end());
        }
        SAVideoRecordFileModel::cleanDayList(list, kDay);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(Ours_PlaybackDayList)->Unit(benchmark::kMillisecond);

}  // namespace

NIMBRAVA_BENCH_GOAL(PlaybackDayList, 2.0);
