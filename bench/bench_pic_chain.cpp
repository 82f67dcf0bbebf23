// The download chain of picture playback (SCPlayBackPicViewController) over a day of 2,000 pictures that are all
// in the picture cache already.
//
// Pair:
// - CachedChain: one chain run from the first picture to its rest (one listing of the cache folder on a
//   background queue, then every picture passed over as cached), beside a bare loop of 2,000 existence checks of
//   the same files, each posted to a background queue in turn, the last telling the main run loop.
//   The design lists the folder at every step; the chain here lists it once a run and keeps the names.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "BenchGoal.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSRunLoop.h"
#include "network/SAUserInfo.h"
#include "timeline/SAPicPlayBackCache.h"
#include "timeline/SCPlayBackPicViewController.h"

namespace {

NIMBRAVA_BENCH_GOAL(CachedChain, 2);

constexpr int kPictures = 2000;

struct Day {
    SCPlayBackPicViewController::Ptr page = NSNew<SCPlayBackPicViewController>();
    std::vector<std::string> paths;
    Day() {
        static const std::string home = [] {
            char pattern[] = "/tmp/nimbrava-bench-pics-XXXXXX";
            const char* made = mkdtemp(pattern);
            setenv("NIMBRAVA_HOME", made ? made : "/tmp", 1);
            return std::string(made ? made : "/tmp");
        }();
        SAUserInfo::saveAccount("bench@example.test");
        auto channel = NSNew<SAChannelModel>();
        channel->deviceSn = "NBV200000002";
        channel->channelId = "0";
        page->setDeviceModel(channel);
        auto& list = *page->playBackPicModelArray();
        for (int i = 0; i < kPictures; ++i) {
            auto picture = NSNew<SAPicPlayBackModel_Result_Imge>();
            char name[40];
            std::snprintf(name, sizeof name, "snap_ch01_20240517%02d%02d%02d.jpg", i / 120, i / 2 % 60, i % 2 * 30);
            picture->name = name;
            picture->path = std::string("/mnt/mmc01/snapshot/20240517/") + name;
            picture->time = NSNew<SAPicPlayBackModel_Result_Time>();
            picture->time->year = "2024";
            picture->time->month = "5";
            picture->time->day = "17";
            list.push_back(picture);
            const std::string path = SAPicPlayBackCache::pathForName(SAPicPlayBackCache::cacheName("NBV200000002", *picture));
            if (!std::filesystem::exists(path)) NSFileManager::defaultManager()->createFileAtPath(path, NSData::dataWithString("jpeg"));
            paths.push_back(path);
        }
    }
};

void Bare_CachedChain(benchmark::State& state) {
    Day day;
    auto loop = NSRunLoop::mainRunLoop();
    auto queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    for (auto _ : state) {
        std::atomic<bool> done = false;
        std::atomic<int> found = 0;
        std::function<void(int)> step = [&](int i) {
            if (i == kPictures) {
                dispatch_async(dispatch_get_main_queue(), [&] { done = true; });
                return;
            }
            if (NSFileManager::defaultManager()->fileExistsAtPath(day.paths[size_t(i)])) ++found;
            dispatch_async(queue, [&step, i] { step(i + 1); });
        };
        dispatch_async(queue, [&step] { step(0); });
        loop->runUntil([&] { return done.load(); }, 30);
        if (found != kPictures) state.SkipWithError("files missing");
    }
}
BENCHMARK(Bare_CachedChain)->Unit(benchmark::kMillisecond);

void Ours_CachedChain(benchmark::State& state) {
    Day day;
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        day.page->setDownloadIndex(0);
        day.page->openTimerToDownload();
        loop->runUntil([&] { return !day.page->isListing() && day.page->downloadIndex() >= kPictures; }, 30);
    }
    if (day.page->transfersStarted() != 0) state.SkipWithError("a transfer started");
}
BENCHMARK(Ours_CachedChain)->Unit(benchmark::kMillisecond);

}  // namespace
