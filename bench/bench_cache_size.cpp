// The settings page's cache size over a Caches folder of 5,000 files on the main thread.
//
// Pair:
// - CacheSize: ours is SACommonTools::transformatFileSizeWithPath("") (the bytes of every file below the
//   Caches folder through the file manager, plus the image cache's disk size where it lies outside, as a size
//   text). The bare side sums the same files' sizes with a std::filesystem recursive walk, adds the image
//   cache's own disk size where it lies outside the folder, and formats the same text with snprintf. The
//   folder: 4,900 files of 1 to 64 KiB in 70 folders two deep and 100 pictures in the image cache's disk store
//   (inside the folder, so counted once by both).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchGoal.h"
#include "Foundation/NSData.h"
#include "Foundation/NSFileManager.h"
#include "SDWebImage/SDImageCache.h"
#include "common/tools/SACommonTools.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(CacheSize, 1.5);

constexpr int kFolders = 70;
constexpr int kFilesPerFolder = 70;
constexpr int kPictures = 100;

// The fresh home with its filled Caches folder; made once for the process.
const std::string& caches() {
    static const std::string folder = [] {
        static NimbravaTest::ScopedTemporaryHome home;
        const std::string made = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true).front();
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string name = made + "/group" + std::to_string(f % 7) + "/folder" + std::to_string(f) +
                                         "/file" + std::to_string(i) + ".bin";
                NimbravaTest::writeFile(name, std::string(size_t(1024 + (f * 131 + i * 977) % (63 * 1024)), 'x'));
            }
        auto images = SDImageCache::sharedImageCache();
        for (int i = 0; i < kPictures; ++i)
            images->storeImageDataToDisk(NSData::dataWithString(std::string(size_t(2048 + i * 37), 'p')),
                                         "picture" + std::to_string(i));
        return made;
    }();
    return folder;
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

std::string bareSizeText(double bytes) {
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", bytes, units[unit]);
    return text;
}

void Bare_CacheSize(benchmark::State& state) {
    const std::filesystem::path folder = caches();
    const std::filesystem::path imageCache = SDImageCache::sharedImageCache()->diskCachePath();
    size_t files = 0;
    for (auto _ : state) {
        double total = 0;
        files = 0;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file(error)) continue;
            total += double(it->file_size(error));
            ++files;
        }
        if (!inside(imageCache, folder)) total += double(SDImageCache::sharedImageCache()->totalDiskSize());
        benchmark::DoNotOptimize(bareSizeText(total));
    }
    state.counters["files"] = double(files);
}
BENCHMARK(Bare_CacheSize)->Unit(benchmark::kMillisecond);

void Ours_CacheSize(benchmark::State& state) {
    caches();
    std::string text;
    for (auto _ : state) {
        text = SACommonTools::transformatFileSizeWithPath("");
        benchmark::DoNotOptimize(text);
    }
    if (text.empty() || text == "0.00 KB") state.SkipWithError("the Caches folder measured nothing");
}
BENCHMARK(Ours_CacheSize)->Unit(benchmark::kMillisecond);

}  // namespace
