// Picture playback's chain fetching 500 missing timed snapshots of a second-generation camera of a local cloud
// instance (started in test mode by the tests' launcher), over loopback.
//
// Pair:
// - MissingChain: the page's chain from the first of 500 missing pictures to its rest, one transfer at a time
//   through the player SDK into the picture cache, the 0.5 s gaps after each finished transfer passed on the
//   manual clock, beside a bare client fetching the same 500 pictures from the same device one at a time
//   (connect, hello, auth, the picture's data frames into a temporary file renamed when complete).
//   The device draws and encodes every picture as it sends it, which bounds both sides alike.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "LocalCloudBench.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"
#include "timeline/SAPicPlayBackCache.h"
#include "timeline/SCPlayBackPicViewController.h"

namespace {

NIMBRAVA_BENCH_GOAL(MissingChain, 1.5);

using json = nlohmann::json;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

constexpr int kPictures = 500;
const std::string kSerial = "BENCHPIC0001", kPassword = "benchpass1";

using LocalCloudBench::localText;

struct Bench {
    Bench() {
        LocalCloudBench::addBenchCamera(cloud, kSerial, kPassword);
        cloud.setDeviceSetting(kSerial, -1, "snapshotInterval", PlistValue(60LL));
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        local.tm_mday -= 1;
        local.tm_isdst = -1;
        const int64_t yesterday = int64_t(std::mktime(&local));
        for (int i = 0; i < kPictures; ++i) {
            const int64_t moment = yesterday + i * 60;
            auto picture = NSNew<SAPicPlayBackModel_Result_Imge>();
            picture->name = "snap_ch01_" + localText(moment, "%Y%m%d%H%M%S") + ".jpg";
            picture->path = "/mnt/mmc01/snapshot/" + localText(moment, "%Y%m%d") + "/" + picture->name;
            picture->time = NSNew<SAPicPlayBackModel_Result_Time>();
            const std::tm t = [&] {
                std::tm at{};
                const std::time_t when = std::time_t(moment);
                localtime_r(&when, &at);
                return at;
            }();
            picture->time->year = std::to_string(t.tm_year + 1900);
            picture->time->month = std::to_string(t.tm_mon + 1);
            picture->time->day = std::to_string(t.tm_mday);
            pictures.push_back(picture);
        }
        QZSPlayerSDK::shareInstanceSDK()->setDeviceEndpoint("127.0.0.1", cloud.devicePort());
        SAUserInfo::saveAccount("bench@example.test");
        folder = NimbravaTest::makeTemporaryDirectory("nimbrava-bench-pictures-");
    }
    ~Bench() { std::filesystem::remove_all(folder); }
    std::string connectInfo() const { return LocalCloudBench::connectInfo(cloud, kSerial, kPassword); }
    NimbravaTest::ScopedTemporaryHome home;
    NimbravaTest::LocalCloud cloud;
    std::vector<SAPicPlayBackModel_Result_Imge::Ptr> pictures;
    std::string folder;
};

Bench& bench() {
    static Bench* shared = new Bench();
    return *shared;
}

// One picture from the device into the file, as a bare client; false when it did not come whole.
bool fetchBare(const std::string& path, const std::string& file) {
    const int socket = LocalCloudBench::askDevice(bench().cloud, kSerial, kPassword, {{"mode", "picture"}, {"path", path}});
    if (socket < 0) return false;
    const std::string part = file + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    DeviceStream::StreamParser parser;
    bool whole = false;
    LocalCloudBench::readFrames(socket, parser, [&](StreamFrame& frame) {
        if (frame.kind == StreamFrameKind::Data) {
            out.write(reinterpret_cast<const char*>(frame.payload.data()), std::streamsize(frame.payload.size()));
        } else if (frame.kind == StreamFrameKind::Control) {
            const json control = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
            if (control.is_object() && control.contains("event")) {
                whole = control["event"] == "end";
                return true;
            }
        }
        return false;
    });
    out.close();
    if (whole) std::filesystem::rename(part, file);
    else std::filesystem::remove(part);
    ::close(socket);
    return whole;
}

void Bare_MissingChain(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i)
            if (!fetchBare(bench().pictures[size_t(i)]->path, bench().folder + "/" + std::to_string(i) + ".jpg"))
                return state.SkipWithError("a picture did not come");
        state.PauseTiming();
        for (const auto& entry : std::filesystem::directory_iterator(bench().folder)) std::filesystem::remove(entry.path());
        state.ResumeTiming();
    }
}
// Three runs of one chain each: a chain is 500 transfers, whose pictures the device draws and encodes.
BENCHMARK(Bare_MissingChain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void Ours_MissingChain(benchmark::State& state) {
    NSClock::useManualClock();
    auto loop = NSRunLoop::mainRunLoop();
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = kSerial;
    channel->channelId = "0";
    auto page = NSNew<SCPlayBackPicViewController>();
    page->setDeviceModel(channel);
    page->setConnectJsonString(bench().connectInfo());
    *page->playBackPicModelArray() = bench().pictures;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(SAPicPlayBackCache::folder());
        state.ResumeTiming();
        page->setDownloadIndex(0);
        page->openTimerToDownload();
        for (int step = 0; step < kPictures * 4; ++step) {
            loop->runUntil([&] { return !page->isListing() && !page->isDownLoad(); }, 20);
            if (page->downloadIndex() >= kPictures && !page->isDownLoad()) break;
            loop->advance(0.5);  // the gap after a finished picture
        }
    }
    if (SAPicPlayBackCache::names().size() != size_t(kPictures)) state.SkipWithError("not every picture came");
}
BENCHMARK(Ours_MissingChain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
