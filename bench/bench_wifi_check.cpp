// The Wi-Fi check's download meter over a fast 256 MiB file, per MiB received.
//
// Pair:
// - WifiCheckDownload: ours is MeasurNetTools measuring the local cloud instance's test file (started in test mode
//   by the tests' launcher, the file set to 256 MiB without pace) over https on loopback: the connection's thread
//   reads, its events reach the meter on the main run loop, which counts them; one iteration runs until the
//   meter's finish (the download done, or its fourth tick). The bare side reads the same file with one libcurl easy
//   handle on a thread of its own whose write callback posts each chunk's length to the main run loop, which adds
//   it, until the end is posted. Both measure the CPU time of the whole process (the service runs in a process of
//   its own) divided by the MiB received, and report the resident memory's growth over the iteration and the peak
//   above its start.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "BenchGoal.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "LocalCloudBench.h"
#include "common/tools/MeasurNetTools.h"
#include "support/LocalCloud.h"

namespace {

NIMBRAVA_BENCH_GOAL(WifiCheckDownload, 1.3);

constexpr long long kFileBytes = 256ll << 20;
constexpr double kMiB = 1024.0 * 1024.0;

using NimbravaBench::processCPUSeconds;

NimbravaTest::LocalCloud& cloud() { return LocalCloudBench::sharedSignedInCloud(); }

// The file is set once, before either side reads it.
std::string fileURL() {
    static const std::string url = cloud().setSpeedTestFile(kFileBytes, 0);
    return url;
}

long long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
    return -1;
}

// Resident memory over the iterations: the most any grew from its start to its end (the first ones also grow the
// allocator's pools), the last one's growth, and the most the peak rose above an iteration's start.
struct Resident {
    long long start = 0, growth = 0, peak = 0, last = 0;
    void begin() {
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        start = statusKiB("VmRSS:");
    }
    void end() {
        last = statusKiB("VmRSS:") - start;
        growth = std::max(growth, last);
        peak = std::max(peak, statusKiB("VmHWM:") - start);
    }
    void report(benchmark::State& state) const {
        state.counters["rssGrowthKiB"] = double(growth);
        state.counters["rssGrowthLastKiB"] = double(last);
        state.counters["rssPeakAboveStartKiB"] = double(peak);
    }
};

void Ours_WifiCheckDownload(benchmark::State& state) {
    const std::string url = fileURL();
    auto loop = NSRunLoop::mainRunLoop();
    Resident resident;
    double mib = 0;
    for (auto _ : state) {
        auto meter = NSAlloc<MeasurNetTools>();
        bool finished = false;
        meter->initWithblock([](float) {}, [&](float) { finished = true; }, [](const NSError&) {});
        resident.begin();
        const double before = processCPUSeconds();
        meter->startMeasur(url);
        loop->runUntil([&] { return finished; }, 30);
        const double spent = processCPUSeconds() - before;
        resident.end();
        mib = double(meter->receivedBytes()) / kMiB;
        if (!finished || mib < 1) {
            state.SkipWithError("the meter did not finish with the file");
            break;
        }
        state.SetIterationTime(spent / mib);
        loop->runUntilIdle();
    }
    state.counters["MiB"] = mib;
    resident.report(state);
}

struct BareDownload {
    uint64_t bytes = 0;  // main thread only
    bool done = false;   // main thread only
};

size_t postLength(char*, size_t size, size_t count, void* context) {
    auto* download = static_cast<BareDownload*>(context);
    const size_t length = size * count;
    dispatch_async(dispatch_get_main_queue(), [download, length] { download->bytes += length; });
    return length;
}

void Bare_WifiCheckDownload(benchmark::State& state) {
    const std::string url = fileURL(), ca = cloud().caFile();
    auto loop = NSRunLoop::mainRunLoop();
    Resident resident;
    double mib = 0;
    for (auto _ : state) {
        auto download = std::make_shared<BareDownload>();
        resident.begin();
        const double before = processCPUSeconds();
        std::thread reader([download, url, ca] {
            CURL* curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, postLength);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, download.get());
            curl_easy_perform(curl);
            curl_easy_cleanup(curl);
            dispatch_async(dispatch_get_main_queue(), [download] { download->done = true; });
        });
        loop->runUntil([&] { return download->done; }, 30);
        reader.join();
        loop->runUntilIdle();
        const double spent = processCPUSeconds() - before;
        resident.end();
        mib = double(download->bytes) / kMiB;
        if (!download->done || download->bytes != uint64_t(kFileBytes)) {
            state.SkipWithError("the bare download did not bring the whole file");
            break;
        }
        state.SetIterationTime(spent / mib);
    }
    state.counters["MiB"] = mib;
    resident.report(state);
}

}  // namespace

BENCHMARK(Bare_WifiCheckDownload)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_WifiCheckDownload)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);
