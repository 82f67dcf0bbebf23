// The day clipping of the time-axis pages on 5000 record files as the player SDK lists them (some begun the day
// before, some ending the day after), beside a bare loop that parses and formats the same texts with the same
// formatter cache into plain structs. Fresh records each round: the clipping rewrites the ones it keeps.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "Foundation/NSTimeZone.h"
#include "common/tools/QZCDateFormatter.h"
#include "playback/SANimbravaPlackFileManger.h"

namespace {

constexpr int kRecords = 5000;

struct Texts {
    std::string begin, end, name;
};

const std::vector<Texts>& texts() {
    static const std::vector<Texts> made = [] {
        std::vector<Texts> all;
        for (int i = 0; i < kRecords; ++i) {
            // Spread over the 16th to the 18th of May, the 17th shown: about a third each side.
            const int start = i * 47 % (3 * 86400), length = 60 + i % 1200;
            const auto text = [](int seconds) {
                const int day = 16 + seconds / 86400, s = seconds % 86400;
                char out[40];
                std::snprintf(out, sizeof out, "2024-05-%02dT%02d:%02d:%02d.000+0800", day, s / 3600, s / 60 % 60, s % 60);
                return std::string(out);
            };
            all.push_back({text(start), text(std::min(start + length, 3 * 86400 - 1)), "rec" + std::to_string(i) + ".mp4"});
        }
        return all;
    }();
    return made;
}

NSDate shownDay() {
    return *SANimbravaPlackFileManger::dateFromString("2024-05-17T12:00:00.000+0800");
}

void setZone() { NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai")); }

void Bare_DayClipping(benchmark::State& state) {
    setZone();
    auto cache = QZCDateFormatter::sharedInstance();
    struct Plain {
        std::string name, begin, end, hms, listTime, blockStart, blockEnd;
    };
    const NSDate day = shownDay();
    for (auto _ : state) {
        std::vector<Plain> kept;
        const std::string key = cache->formatterWithString("yyyyMMdd")->stringFromDate(day);
        for (const auto& t : texts()) {
            const auto begin = cache->formatterWithString("yyyy-MM-dd'T'HH:mm:ss.SSSZ")->dateFromString(t.begin);
            const auto end = cache->formatterWithString("yyyy-MM-dd'T'HH:mm:ss.SSSZ")->dateFromString(t.end);
            if (!begin || !end) continue;
            const std::string b = cache->formatterWithString("yyyyMMdd")->stringFromDate(*begin);
            const std::string e = cache->formatterWithString("yyyyMMdd")->stringFromDate(*end);
            if (b != key && e != key) continue;
            Plain p{t.name, t.begin, t.end};
            p.hms = cache->formatterWithString("HHmmss")->stringFromDate(*begin);
            p.listTime = p.hms.substr(0, 2) + ":" + p.hms.substr(2, 2) + ":" + p.hms.substr(4, 2);
            p.blockStart = cache->formatterWithString("yyyyMMddHHmmss")->stringFromDate(*begin);
            p.blockEnd = cache->formatterWithString("yyyyMMddHHmmss")->stringFromDate(*end);
            kept.push_back(std::move(p));
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(Bare_DayClipping);

void Ours_DayClipping(benchmark::State& state) {
    setZone();
    const NSDate day = shownDay();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> records;
        records.reserve(kRecords);
        for (const auto& t : texts()) {
            auto record = NSNew<SANimbravaPlaybackFile_Records_Model>();
            record->begin_time = t.begin;
            record->end_time = t.end;
            record->file_name = t.name;
            record->type = "normal";
            records.push_back(std::move(record));
        }
        state.ResumeTiming();
        auto list = SANimbravaPlackFileManger::getTimeListWithList(records, day);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(Ours_DayClipping);

}  // namespace

NIMBRAVA_BENCH_GOAL(DayClipping, 2.0);
