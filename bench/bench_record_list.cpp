// The live page's recording strip: ten pages of 500 records as the service sends them read into record files,
// clamped to the day, filtered and turned to display order by arrangeRecordList, beside a bare loop that reads
// the same two times of every item into plain structs, clamps and filters them the same way and reverses.

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "live/SARTVideoPreviewViewController.h"

namespace {

constexpr int kPages = 10, kPerPage = 500;
const std::string kDay = "20261216";

const std::vector<PlistValue>& pages() {
    static const std::vector<PlistValue> made = [] {
        std::vector<PlistValue> all;
        int n = 0;
        for (int p = 0; p < kPages; ++p) {
            PlistValue::Array items;
            for (int i = 0; i < kPerPage; ++i, ++n) {
                char start[16], end[16];
                const int second = n * 17 % 86400;
                std::snprintf(start, sizeof start, "%02d%02d%02d", second / 3600, second / 60 % 60, second % 60);
                std::snprintf(end, sizeof end, "%02d%02d%02d", second / 3600, second / 60 % 60, (second % 60 + 5) % 60);
                items.push_back(NSDictionary{{"fileName", "clip" + std::to_string(n) + ".mp4"},
                                             {"startTime", (n % 97 ? kDay : std::string("20261215")) + start},
                                             {"endTime", kDay + end},
                                             {"recordType", "TIMING"}});
            }
            all.push_back(NSDictionary{{"items", PlistValue(items)}});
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
    std::string name, start, end;
};

void Bare_TenPagesOfRecords(benchmark::State& state) {
    const long long dayStart = digits(kDay + "000000"), dayEnd = digits(kDay + "235959");
    for (auto _ : state) {
        std::vector<Plain> list;
        for (const auto& page : pages())
            for (const auto& item : page["items"].arrayValue())
                list.push_back({item["fileName"].stringValue(), item["startTime"].stringValue(), item["endTime"].stringValue()});
        std::vector<Plain> kept;
        for (auto& r : list) {
            const long long s = digits(r.start), e = digits(r.end);
            if (s < 0 || e < 0 || r.start == r.end || s > dayEnd) continue;
            if (e > dayEnd) r.end = kDay + "235959";
            if (e < dayStart) continue;
            if (s < dayStart) r.start = kDay + "000000";
            kept.push_back(std::move(r));
        }
        std::reverse(kept.begin(), kept.end());
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(Bare_TenPagesOfRecords);

void Ours_TenPagesOfRecords(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<SAVideoRecordFileModel::Ptr> list;
        for (const auto& page : pages()) {
            auto records = mj_objectArrayWithKeyValuesArray<SAVideoRecordFileModel>(page["items"]);
            list.insert(list.end(), records.begin(), records.end());
        }
        SARTVideoPreviewViewController::arrangeRecordList(list, kDay);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(Ours_TenPagesOfRecords);

}  // namespace

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(TenPagesOfRecords, 2.0);
