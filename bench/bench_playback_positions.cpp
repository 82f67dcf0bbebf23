// The second-generation playback page's play positions at 25 a second: each position the SDK reports (its
// time-info object) read with the JSON-to-model mapper and shown (the page's hold flags, the day check, the
// axis line and text, the landscape panel's time), beside a bare loop reading the same objects with the same
// mapper and formatting "HH:mm:ss". The main-queue hop between them is the run loop's and is left out. The
// page is loaded without a navigation controller, so its capability question (no device here) takes it
// nowhere, and has a day of 48 records on its axis.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSRunLoop.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIWindow.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "playback/SAVideoTimeInfoModel.h"

namespace {

constexpr int kPositions = 25 * 60;  // a minute of playback

std::string stamp(int second) {
    char text[64];
    std::snprintf(text, sizeof text, "2026-12-17T%02d:%02d:%02d.%03d+0000", second / 3600 % 24, second / 60 % 60,
                  second % 60, second * 40 % 1000);
    return text;
}

const std::vector<NSDictionary>& positions() {
    static const std::vector<NSDictionary> made = [] {
        std::vector<NSDictionary> all;
        for (int i = 0; i < kPositions; ++i)
            all.push_back(NSDictionary{{"method", "time_info"}, {"error", NSDictionary{{"errorcode", 0}}},
                                       {"result", NSDictionary{{"time_pos", stamp(36000 + i / 25)}}}});
        return all;
    }();
    return made;
}

NSDate dayOfPositions() {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    return *formatter->dateFromString(stamp(43200));
}

std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> dayOfRecords() {
    std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> records;
    for (int i = 0; i < 48; ++i) {
        auto record = NSNew<SANimbravaPlaybackFile_Records_Model>();
        record->begin_time = stamp(i * 1800);
        record->end_time = stamp(i * 1800 + 1500);
        record->type = i % 3 ? "normal" : "alarm";
        records.push_back(record);
    }
    return SANimbravaPlackFileManger::getTimeListWithList(records, dayOfPositions()).v;
}

void Bare_PlayPositions(benchmark::State& state) {
    auto reader = NSNew<NSDateFormatter>();
    reader->setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    auto clock = NSNew<NSDateFormatter>();
    clock->setDateFormat("HH:mm:ss");
    std::string shown;
    for (auto _ : state) {
        for (const auto& info : positions()) {
            const auto model = mj_objectWithKeyValues<SAVideoTimeInfoModel>(PlistValue(info));
            if (!model || !model->result) continue;
            const auto date = reader->dateFromString(model->result->time_pos);
            if (date) shown = clock->stringFromDate(*date);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPositions);
}
BENCHMARK(Bare_PlayPositions)->Unit(benchmark::kMillisecond);

void Ours_PlayPositions(benchmark::State& state) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    auto page = NSNew<SAVideoPlayBackControllerForTwo>();
    page->currentDate = dayOfPositions();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    NSRunLoop::mainRunLoop()->runUntilIdle();
    page->axisLoadData("00:00:00", dayOfRecords());
    window->layoutIfNeeded();
    const int loads = page->axisLoads();
    for (auto _ : state) {
        for (const auto& info : positions()) {
            const auto model = mj_objectWithKeyValues<SAVideoTimeInfoModel>(PlistValue(info));
            if (!model || !model->result) continue;
            page->showPlayPosition(model->result->time_pos);
        }
        benchmark::DoNotOptimize(page->axisLineTime());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPositions);
    state.counters["axisLoads"] = page->axisLoads() - loads;  // the whole axis laid out again: never
    // The displays followed: the axis shows the last position's second (10:00:59 of the minute).
    const std::string shown = page->axisLineTime();
    state.counters["shownSecond"] = shown.size() == 8 ? std::stoi(shown.substr(0, 2)) * 3600 + std::stoi(shown.substr(3, 2)) * 60 +
                                                            std::stoi(shown.substr(6, 2))
                                                      : -1;
    window->setRootViewController(nullptr);
}
BENCHMARK(Ours_PlayPositions)->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(PlayPositions, 2.0);

}  // namespace
