// The live page's compositing of a 16-window split beside a bare Cairo paint of the same 16 pictures, and the
// memory that opening and leaving the page leaves behind.
//
// Pairs:
// - Compose16Split: every window of the page's 4x4 split gets a new 320x180 picture (as a decoded frame sets it)
//   and the window's renderer draws the screen (375 x 667 points at scale 2: the pictures, the panels, the control
//   row and the bottom area over them); the bare side paints the same 16 pictures scaled into the same grid of a
//   surface of the screen's pixels with Cairo. The decoding itself is bench_player's pair.
// Ours only:
// - OpenAndLeave50: resident memory (VmRSS) added by opening the page on a 16-channel recorder and leaving it 50
//   times, in MB (no service answers here, so the windows show their failure texts: the page's own objects are
//   what is measured).

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <fstream>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "LivePageBench.h"
#include "live/SARTVideoPreviewViewController.h"

namespace {

constexpr int kPictureWidth = 320, kPictureHeight = 180;
constexpr double kScale = 2;

std::vector<std::shared_ptr<CGImage>> pictures(int shade) {
    std::vector<std::shared_ptr<CGImage>> made;
    for (int i = 0; i < kWindows; ++i) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, (i * 16 + shade) % 256 / 255.0, 0.4, 0.6);
        cairo_paint(cr);
        cairo_destroy(cr);
        made.push_back(CGImage::makeWithSurface(surface, CGImage::Storage::RGB));
        cairo_surface_destroy(surface);
    }
    return made;
}

double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

void Ours_Compose16Split(benchmark::State& state) {
    Screen screen;
    screen.open();
    const auto frames = std::vector{pictures(0), pictures(1)};
    const auto& windows = SAAllConnectViewController::shareAllVideoManageVC()->videosArray;
    size_t round = 0;
    for (auto _ : state) {
        const auto& set = frames[round++ % 2];
        for (size_t i = 0; i < windows.size() && i < set.size(); ++i) windows[i]->videoView()->layer()->setContents(set[i]);
        screen.window->render();
    }
    screen.leave();
}

void Bare_Compose16Split(benchmark::State& state) {
    const auto frames = std::vector{pictures(0), pictures(1)};
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kScreenWidth * kScale), int(kScreenHeight * kScale));
    const double cellWidth = kScreenWidth * kScale / 4, cellHeight = kScreenWidth * 9 / 16 * kScale / 4;
    size_t round = 0;
    for (auto _ : state) {
        const auto& set = frames[round++ % 2];
        cairo_t* cr = cairo_create(target);
        for (int i = 0; i < kWindows; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cellWidth * (i % 4), cellHeight * (i / 4));
            cairo_scale(cr, cellWidth / kPictureWidth, cellHeight / kPictureHeight);
            cairo_set_source_surface(cr, set[size_t(i)]->surface(), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    cairo_surface_destroy(target);
}

void Ours_OpenAndLeave50(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        // One opening first, so that what the first page of a process starts for good is not counted.
        screen.open();
        screen.leave();
        const double before = residentMB();
        for (int i = 0; i < 50; ++i) {
            screen.open();
            screen.leave();
        }
        state.counters["addedMB"] = residentMB() - before;
    }
}

}  // namespace

BENCHMARK(Bare_Compose16Split)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Compose16Split)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_OpenAndLeave50)->Unit(benchmark::kMillisecond)->Iterations(1);
