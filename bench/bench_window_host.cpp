// The desktop window's frame path beside a bare SDL upload of the same frames, on SDL's dummy video driver
// (no display and no GL: its window surface is plain memory; SDL_VIDEODRIVER may name another).
//
// Pairs, on the live page of a four-channel recorder in its 4-split (375 x 667 points at scale 2), each window's
// picture of its view's size in points, as the player's scaler makes them:
// - Split4AllWindows: every window gets a new picture and the host's window shows the frame: the page's
//   renderer (the pictures stretched to the screen's pixels, the page's views over them), the host's
//   composition and the copy into the SDL window with its update; the bare side uploads the same four pictures
//   into a streaming texture each and stretches them to the windows' places in the SDL window (SDL's software
//   renderer, linear scaling), then presents.
// - Split4OneWindow: one window (in turn) gets a new picture, as streams that are not in step deliver them; the
//   bare side uploads and stretches that one picture.
// The host's window has the screen's pixels, as the bare one (on a desktop tall enough for it); Ours only:
// - Split4OneWindowFitted: the same in a window scaled down to fit the driver's 1024 x 768 desktop.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "BenchGoal.h"
#include "CoreGraphics/CGImage.h"
#include "LivePageBench.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIScreen.h"
#include "UIKitHost/HostWindow.h"
#include "live/SAAllConnectViewController.h"
#include "shell/NimbravaLoadHooks.h"

namespace {

constexpr int kSplit = 4;
constexpr double kScale = 2;

struct Video {
    SDL_Rect place;  // device pixels on the screen
    std::vector<std::shared_ptr<CGImage>> pictures;  // two shades, in turn
};

bool startVideo() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return SDL_WasInit(SDL_INIT_VIDEO) || SDL_Init(SDL_INIT_VIDEO) == 0;
}

std::shared_ptr<CGImage> picture(int width, int height, int shade) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, shade % 256 / 255.0, 0.4, 0.6);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, width / 4.0 + shade % 7, height / 4.0, width / 8.0, height / 8.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto made = CGImage::makeWithSurface(surface, CGImage::Storage::RGB);
    cairo_surface_destroy(surface);
    return made;
}

// The live page open on four channels; each window's place and pictures.
struct Page {
    Screen screen;
    std::vector<Video> videos;
    std::vector<UIView::Ptr> views;
    Page() {
        NimbravaRunLoadHooks();  // the program's views as it makes them (every layer a gradient layer)
        UIScreen::mainScreen()->setScale(kScale);
        screen.page = NSNew<SARTVideoPreviewViewController>();
        auto channels = recorder();
        channels.resize(kSplit);
        screen.page->channelModel = channels.front();
        screen.page->channelModelArray = channels;
        screen.page->firstConnectType = 1;
        screen.navigation->pushViewController(screen.page, false);
        screen.window->layoutIfNeeded();
        NSRunLoop::mainRunLoop()->runUntilIdle();
        for (const auto& window : SAAllConnectViewController::shareAllVideoManageVC()->videosArray) {
            const auto& view = window->videoView();
            const CGRect r = view->convertRectToView(view->bounds(), screen.window);
            if (CGRectIsEmpty(r) || r.origin.y >= kScreenHeight || int(views.size()) == kSplit) continue;
            // The player's scaler makes pictures of the view's size in points (QZSRenderTarget).
            const int x0 = int(std::lround(r.origin.x * kScale)), y0 = int(std::lround(r.origin.y * kScale));
            Video video{{x0, y0, int(std::lround(CGRectGetMaxX(r) * kScale)) - x0, int(std::lround(CGRectGetMaxY(r) * kScale)) - y0}, {}};
            const int w = int(std::lround(view->bounds().size.width)), h = int(std::lround(view->bounds().size.height));
            for (int shade = 0; shade < 2; ++shade)
                video.pictures.push_back(picture(w, h, int(views.size()) * 40 + shade * 9));
            videos.push_back(video);
            views.push_back(view);
        }
    }
    ~Page() {
        screen.leave();
        UIScreen::mainScreen()->resetToDefaults();
    }
};

// Our frames: new pictures on the windows `first` to `first + count`, then the host's window shows them.
void runOurs(benchmark::State& state, bool all, bool fits = false) {
    if (!startVideo()) return state.SkipWithError(SDL_GetError());
    Page page;
    if (page.videos.size() != size_t(kSplit)) return state.SkipWithError("the page shows no 4-split");
    HostWindow window;
    if (!window.open("bench")) return state.SkipWithError(SDL_GetError());
    window.setFitsDesktop(fits);
    window.update();
    window.update();
    size_t round = 0;
    for (auto _ : state) {
        const size_t shade = (round / kSplit) % 2;
        for (size_t i = 0; i < page.videos.size(); ++i)
            if (all || i == round % kSplit) page.views[i]->layer()->setContents(page.videos[i].pictures[all ? round % 2 : shade]);
        NSRunLoop::mainRunLoop()->runUntilIdle();
        window.update();
        ++round;
    }
    // What the last frame redrew: the page's pixels recomposed and the window's pixels shown.
    const auto& stats = page.screen.window->renderer()->stats();
    double shown = 0;
    for (const CGRect& r : window.compositor().damage()) shown += r.size.width * r.size.height;
    state.counters["recomposedPx"] = double(stats.pixelsRecomposed);
    state.counters["layersComposited"] = double(stats.layersComposited);
    state.counters["shownPx"] = shown;
}

void runBare(benchmark::State& state, bool all) {
    if (!startVideo()) return state.SkipWithError(SDL_GetError());
    std::vector<Video> videos;
    {
        Page page;  // the same places and pictures
        videos = page.videos;
    }
    if (videos.size() != size_t(kSplit)) return state.SkipWithError("the page shows no 4-split");
    const int width = int(kScreenWidth * kScale), height = int(kScreenHeight * kScale);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) return state.SkipWithError(SDL_GetError());
    // A texture a window, of its pictures' size, stretched to the window's place.
    std::vector<SDL_Texture*> textures;
    for (const auto& video : videos) {
        cairo_surface_t* s = video.pictures[0]->surface();
        textures.push_back(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)));
        if (!textures.back()) return state.SkipWithError(SDL_GetError());
        SDL_SetTextureBlendMode(textures.back(), SDL_BLENDMODE_NONE);
    }
    size_t round = 0;
    for (auto _ : state) {
        const size_t shade = (round / kSplit) % 2;
        for (size_t i = 0; i < videos.size(); ++i) {
            if (!all && i != round % kSplit) continue;
            cairo_surface_t* s = videos[i].pictures[all ? round % 2 : shade]->surface();
            SDL_UpdateTexture(textures[i], nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s));
            SDL_RenderCopy(renderer, textures[i], nullptr, &videos[i].place);
        }
        SDL_RenderPresent(renderer);
        ++round;
    }
    for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

void Ours_Split4AllWindows(benchmark::State& state) { runOurs(state, true); }
void Bare_Split4AllWindows(benchmark::State& state) { runBare(state, true); }
void Ours_Split4OneWindow(benchmark::State& state) { runOurs(state, false); }
// The window scaled down to fit the driver's 1024 x 768 desktop, as on a desktop smaller than the screen.
void Ours_Split4OneWindowFitted(benchmark::State& state) { runOurs(state, false, true); }
void Bare_Split4OneWindow(benchmark::State& state) { runBare(state, false); }

}  // namespace

BENCHMARK(Bare_Split4AllWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Split4AllWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_Split4OneWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Split4OneWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Split4OneWindowFitted)->Unit(benchmark::kMicrosecond);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(Split4AllWindows, 1.5);
NIMBRAVA_BENCH_GOAL(Split4OneWindow, 1.5);
