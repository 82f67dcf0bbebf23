// The alarm filter's rebuild for 200 recorders of 16 channels, as one keystroke in its search field makes it:
// worked out on the page's serial queue and installed on the main queue, beside a bare copy of the same
// leaves and their marks on a global queue posted to the main queue. Neither side lays the table out.

#include <benchmark/benchmark.h>

#include <atomic>

#include "BenchGoal.h"
#include "BenchRecorders.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "messages/list/SAMessageFilterViewController.h"

namespace {

const std::vector<SADeviceModel::Ptr>& devices() { return BenchSupport::recorders(); }

// The same leaves with the same fields and a mark each, made on a global queue and handed to the main queue.
void Bare_FilterRebuild(benchmark::State& state) {
    for (auto _ : state) {
        std::atomic<bool> landed = false;
        std::shared_ptr<std::vector<SADeviceModel::Ptr>> result;
        dispatch_async(dispatch_get_global_queue(0, 0), [&] {
            auto leaves = std::make_shared<std::vector<SADeviceModel::Ptr>>();
            for (const auto& device : devices()) {
                std::vector<std::shared_ptr<SADeviceBaseModel>> children;
                for (const auto& channel : device->channelList) {
                    auto leaf = NSNew<SADeviceModel>();
                    leaf->onlineState = channel->channelState;
                    leaf->deviceSn = device->deviceSn;
                    leaf->ability = device->ability;
                    leaf->channelCnt = device->channelCnt;
                    leaf->channelAbility = channel->channelAbility;
                    leaf->channelId = channel->channelId;
                    leaf->channelName = channel->channelName;
                    leaf->channelState = channel->channelState;
                    leaf->channelType = channel->channelType;
                    leaf->offlineTime = channel->offlineTime;
                    leaf->shareType = channel->shareType;
                    leaf->isShowSelect = true;
                    children.push_back(leaf);
                    leaves->push_back(leaf);
                }
                benchmark::DoNotOptimize(children);
            }
            dispatch_async(dispatch_get_main_queue(), [&, leaves] {
                result = leaves;
                landed = true;
            });
        });
        NSRunLoop::mainRunLoop()->runUntil([&] { return landed.load(); }, 20);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(Bare_FilterRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void Ours_FilterRebuild(benchmark::State& state) {
    auto page = NSNew<SAMessageFilterViewController>();
    page->handleDeviceDataWithArray(devices());
    NSRunLoop::mainRunLoop()->runUntil([&] { return page->rebuildsInstalled() == page->rebuildsStarted(); }, 20);
    for (auto _ : state) {
        page->handleDeviceDataWithArray(devices());
        NSRunLoop::mainRunLoop()->runUntil([&] { return page->rebuildsInstalled() == page->rebuildsStarted(); }, 20);
        benchmark::DoNotOptimize(page->allDeviceArray().size());
    }
}
BENCHMARK(Ours_FilterRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

NIMBRAVA_BENCH_GOAL(FilterRebuild, 2.0);
