// The per-device alarm list of first- and second-generation devices: 100 pages of 20 records (made from their
// reply items), each page grouped into the day sections as it arrives, beside a bare group-by-day and stable
// sort of the same records by their days.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSString.h"
#include "messages/legacy/QZCAlarmModel.h"
#include "messages/legacy/QZCSecondAlarmViewController.h"

namespace {

constexpr int kPages = 100, kPageSize = 20;

// Newest first as the service sends them, three to four days a page, some days spread over two pages.
const std::vector<std::vector<QZCAlarmModel::Ptr>>& pages() {
    static const auto made = [] {
        std::vector<std::vector<QZCAlarmModel::Ptr>> all;
        long long id = kPages * kPageSize;
        for (int page = 0; page < kPages; ++page) {
            std::vector<QZCAlarmModel::Ptr> records;
            for (int i = 0; i < kPageSize; ++i, --id) {
                const int day = 28 - int((page * kPageSize + i) / 70);
                const std::string time = NSString::stringWithFormat("2024-%02d-%02d %02d:%02d:00", 1 + (day < 1 ? 1 : 0),
                                                                    day < 1 ? day + 28 : day, 23 - i % 24, i);
                records.push_back(QZCAlarmModel::initAlarmModelWithDictionary(NSDictionary{
                    {"alarmUuid", "u" + std::to_string(id)}, {"alarmTime", time}, {"id", id}, {"deviceSn", "NBV1"}}));
            }
            all.push_back(std::move(records));
        }
        return all;
    }();
    return made;
}

void Bare_GroupPages(benchmark::State& state) {
    for (auto _ : state) {
        std::map<std::string, std::vector<QZCAlarmModel::Ptr>> byDay;
        for (const auto& page : pages())
            for (const auto& record : page) byDay[record->atss.substr(0, 10)].push_back(record);
        std::vector<std::vector<QZCAlarmModel::Ptr>> sections;
        for (auto& [day, records] : byDay) sections.push_back(std::move(records));
        std::stable_sort(sections.begin(), sections.end(),
                         [](const auto& a, const auto& b) { return a.front()->atss.substr(0, 10) > b.front()->atss.substr(0, 10); });
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(Bare_GroupPages)->Unit(benchmark::kMicrosecond);

void Ours_GroupPages(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<QZCSecondAlarmViewController::Section> sections;
        for (const auto& page : pages()) {
            std::vector<QZCAlarmModel::Ptr> staged = page;
            QZCSecondAlarmViewController::handleAlarmInfo(sections, staged);
        }
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(Ours_GroupPages)->Unit(benchmark::kMicrosecond);

}  // namespace

NIMBRAVA_BENCH_GOAL(GroupPages, 2.0);
