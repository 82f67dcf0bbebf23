// The developer page's export of a "ProjectLOG" folder of 200 log files and 40 MiB of text.
//
// Pair:
// - LogExport: ours is SAMeHandleViewC::getFilePathFileName("ProjectLOG") on the page shown in the main window:
//   the HUD, the archive Documents/ProjectLOG.zip written by SAZipArchive on a background queue, the hop back to
//   the main queue and the share sheet presented (closed again after each run). The bare side writes the same
//   entries ("ProjectLOG/<file>", by name, deflate at the default level, 256 KiB reads) with minizip on a thread
//   of its own and posts once to the main run loop at the end; both wait for that on the main run loop.

#include <benchmark/benchmark.h>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoal.h"
#include "BenchWindow.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "mine/SAMeHandleViewC.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(LogExport, 1.2);

namespace fs = std::filesystem;

constexpr int kLogFiles = 200;
constexpr size_t kLogBytes = 40u << 20;

// The fresh home with its filled Documents/ProjectLOG; made once for the process.
const std::string& documents() {
    static const std::string folder = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        const std::string made = home.path() + "/Documents";
        fs::create_directories(made + "/ProjectLOG");
        // Log lines that differ as real ones do, so deflate has work of the usual kind.
        uint32_t seed = 12345;
        const size_t perFile = kLogBytes / kLogFiles;
        for (int f = 0; f < kLogFiles; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/ProjectLOG/QZSPlayerSDK-%03d.log", f);
            std::string text;
            text.reserve(perFile + 200);
            while (text.size() < perFile) {
                seed = seed * 1103515245u + 12345u;
                char line[160];
                std::snprintf(line, sizeof line, "2026-12-20 12:%02u:%02u.%03u window %u: frame %u bytes %u state %s\n",
                              (seed >> 8) % 60, (seed >> 14) % 60, (seed >> 4) % 1000, (seed >> 20) % 16,
                              seed % 100000, (seed >> 3) % 65536, (seed & 1) ? "playing" : "buffering");
                text += line;
            }
            text.resize(perFile);
            std::ofstream(made + name, std::ios::binary) << text;
        }
        return made;
    }();
    return folder;
}

void bareZip(const std::string& archive, const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    std::vector<char> buffer(256 * 1024);
    for (const auto& file : files) {
        zip_fileinfo info{};
        const std::string name = "ProjectLOG/" + file.filename().string();
        zipOpenNewFileInZip3_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0);
        std::ifstream in(file, std::ios::binary);
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            if (in.gcount() > 0) zipWriteInFileInZip(zip, buffer.data(), unsigned(in.gcount()));
        }
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

void Bare_LogExport(benchmark::State& state) {
    const std::string folder = documents();
    const std::string archive = folder + "/bare.zip";
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        bool done = false;
        std::thread worker([&] {
            fs::remove(archive);
            bareZip(archive, folder + "/ProjectLOG");
            dispatch_async(dispatch_get_main_queue(), [&] { done = true; });
        });
        loop->runUntil([&] { return done; }, 60);
        worker.join();
    }
    state.counters["MiB"] = double(fs::file_size(archive)) / (1 << 20);
}
BENCHMARK(Bare_LogExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void Ours_LogExport(benchmark::State& state) {
    const std::string folder = documents();
    BenchSupport::ShownMainWindow shown;
    auto page = NSNew<SAMeHandleViewC>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(page);
    shown.window()->setRootViewController(navigation);
    shown.window()->layoutIfNeeded();
    auto loop = NSRunLoop::mainRunLoop();
    loop->runUntilIdle();
    for (auto _ : state) {
        page->getFilePathFileName("ProjectLOG");
        loop->runUntil([&] { return !page->isExporting(); }, 60);
        if (!page->presentedViewController()) {
            state.SkipWithError("no share sheet");
            break;
        }
        state.PauseTiming();
        page->dismissViewControllerAnimated(false, nullptr);
        loop->runUntilIdle();
        state.ResumeTiming();
    }
    if (fs::exists(folder + "/ProjectLOG.zip"))
        state.counters["MiB"] = double(fs::file_size(folder + "/ProjectLOG.zip")) / (1 << 20);
    shown.window()->setRootViewController(nullptr);
}
BENCHMARK(Ours_LogExport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
