// The local album's picture tab loading 60 days of 20 snapshots of 1280 x 720.
//
// Pair:
// - PictureTabLoad: ours is the album's day list on its picture tab (SAFileListViewController, curIndex 0) loading
//   the user's SASS_Capture folder: the day folders listed and sorted, each day's names sorted, each item's path
//   and its cell-sized picture. The bare side lists the same folders with std::filesystem, sorts by the same keys,
//   decodes each PNG with libpng and scales it with Cairo to the same cell size, on the same thread. Both measure
//   the main thread's whole load (real time: nothing else runs).

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AlbumBench.h"
#include "BenchGoal.h"

namespace {

NIMBRAVA_BENCH_GOAL(PictureTabLoad, 1.3);

constexpr int kDays = 60, kPerDay = 20;

bool pictures() {
    static const bool filled = AlbumBench::fillPictures(kDays, kPerDay);
    return filled;
}

void Ours_PictureTabLoad(benchmark::State& state) {
    if (!pictures()) return state.SkipWithError("the snapshots could not be written");
    for (auto _ : state) {
        const auto [items, drawn] = AlbumBench::loadTab(0, [](const SAFileMediaModel& item) { return item.image() != nullptr; });
        benchmark::DoNotOptimize(drawn);
        if (items != size_t(kDays * kPerDay) || drawn != items) state.SkipWithError("not every picture was loaded");
    }
}

// --- Bare -----------------------------------------------------------------------------------------

// The picture fitted into the cell's square, as the cell's image shows it.
cairo_surface_t* bareCellPicture(const std::string& path, int side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    image.format = PNG_FORMAT_BGRA;
    const int width = int(image.width), height = int(image.height);
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(full);
    if (!png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(full), cairo_image_surface_get_stride(full),
                               nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(full);
        return nullptr;
    }
    cairo_surface_mark_dirty(full);
    const double scale = std::min(double(side) / width, double(side) / height);
    const int cellWidth = std::max(1, int(width * scale)), cellHeight = std::max(1, int(height * scale));
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cellWidth, cellHeight);
    cairo_t* cr = cairo_create(cell);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, full, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(full);
    return cell;
}

void Bare_PictureTabLoad(benchmark::State& state) {
    if (!pictures()) return state.SkipWithError("the snapshots could not be written");
    const std::string root = AlbumBench::albumFolder("SASS_Capture");
    const int side = AlbumBench::cellPixels();
    for (auto _ : state) {
        // Each item's path and its cell-sized picture, kept as the list keeps them.
        std::vector<std::pair<std::string, cairo_surface_t*>> items;
        for (const auto& [day, names] : AlbumBench::bareListing(root))
            for (const auto& name : names) {
                std::string path = root + "/" + day + "/" + name;
                cairo_surface_t* cell = bareCellPicture(path, side);
                items.emplace_back(std::move(path), cell);
            }
        size_t drawn = 0;
        for (const auto& item : items) drawn += item.second != nullptr;
        benchmark::DoNotOptimize(drawn);
        for (const auto& item : items)
            if (item.second) cairo_surface_destroy(item.second);
        if (items.size() != size_t(kDays * kPerDay) || drawn != items.size()) state.SkipWithError("not every picture was decoded");
    }
}

}  // namespace

BENCHMARK(Bare_PictureTabLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Ours_PictureTabLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
