// Rendering a screen of views, beside drawing the same primitives straight with Cairo and Pango.
//
// The screen of BenchCards.h built from views: per card a view with rounded corners, a border and a
// shadow; an image view with rounded corners; two labels (a Chinese title and a subtitle); a badge view
// with a number label; a separator view; a round status view (200 views in a 375 x 667 window at
// scale 2). The bare program is BenchCards' drawing.
//
// Pairs: FullRedraw (the window's renderer recomposes every pixel from the kept stores), OneLabelChanged
// (one title label gets a new text: our frame redraws that label's store and recomposes its rectangle;
// the bare program knows no damage and redraws the screen), FirstFrame (building the views and the
// window's first frame, beside preparing and drawing the bare program once) and HitTest1000 (the
// deepest view under a point in a tree of 1,000 views, beside a loop over their frames).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "BenchCards.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

namespace {

using namespace BenchCards;

// --- Ours -----------------------------------------------------------------------------------------

UIImage::Ptr pictureImage() {
    static auto image = UIImage::imageWithCGImage(CGImage::makeWithSurface(picture(), CGImage::Storage::ARGB), 2);
    return image;
}

UILabel::Ptr label(CGRect frame, const std::string& s, CGFloat size, const UIColor::Ptr& color) {
    auto l = UILabel::labelWithFrame(frame);
    l->setFont(UIFont::fontWithName("PingFangSC-Regular", size));
    l->setTextColor(color);
    l->setText(s);
    return l;
}

struct Scene {
    UIWindow::Ptr window;
    std::vector<UILabel::Ptr> titles;
};

Scene buildScene() {
    Scene scene;
    scene.window = UIWindow::windowWithScreenBounds();
    scene.window->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));
    scene.window->makeKeyAndVisible();
    for (const Card& c : cards()) {
        auto card = UIView::viewWithFrame(c.frame);
        card->setBackgroundColor(UIColor::whiteColor());
        card->layer()->setCornerRadius(10);
        card->layer()->setBorderWidth(1);
        card->layer()->setBorderColor(CGColor::white(0.85));
        card->layer()->setShadowOpacity(0.2);
        card->layer()->setShadowOffset({0, 2});
        card->layer()->setShadowRadius(4);
        auto icon = UIImageView::imageViewWithImage(pictureImage());
        icon->setFrame(iconRect(c));
        icon->layer()->setCornerRadius(6);
        icon->setClipsToBounds(true);
        card->addSubview(icon);
        auto title = label(titleRect(c), c.title, 14, UIColor::colorWithWhite(0.1, 1));
        card->addSubview(title);
        scene.titles.push_back(title);
        card->addSubview(label(subtitleRect(c), c.subtitle, 11, UIColor::colorWithWhite(0.5, 1)));
        auto badge = UIView::viewWithFrame(badgeRect(c));
        badge->setBackgroundColor(UIColor::colorWithRed(0.95, 0.25, 0.2, 1));
        badge->layer()->setCornerRadius(8);
        auto number = label(CGRectMake(0, 1, 16, 14), std::to_string(c.badge), 10, UIColor::whiteColor());
        number->setTextAlignment(NSTextAlignmentCenter);
        badge->addSubview(number);
        card->addSubview(badge);
        auto separator = UIView::viewWithFrame(separatorRect(c));
        separator->setBackgroundColor(UIColor::colorWithWhite(0.88, 1));
        card->addSubview(separator);
        auto dot = UIView::viewWithFrame(dotRect(c));
        dot->setBackgroundColor(UIColor::colorWithRed(0.2, 0.75, 0.3, 1));
        dot->layer()->setCornerRadius(4);
        card->addSubview(dot);
        scene.window->addSubview(card);
    }
    return scene;
}

Scene& steadyScene() {
    static Scene scene = [] {
        Scene s = buildScene();
        s.window->render();
        return s;
    }();
    return scene;
}

// --- Pairs ----------------------------------------------------------------------------------------

void Bare_FullRedraw(benchmark::State& state) {
    Bare& bare = steadyBare();
    for (auto _ : state) drawBare(bare);
}

void Ours_FullRedraw(benchmark::State& state) {
    Scene& scene = steadyScene();
    for (auto _ : state) scene.window->renderer()->renderFull();
}

// The bare program knows no damage: any change redraws the screen.
void Bare_OneLabelChanged(benchmark::State& state) {
    Bare& bare = steadyBare();
    int i = 0;
    for (auto _ : state) {
        BareCard& b = bare.cards[7];
        std::string title = "前门 " + std::to_string(++i % 100);
        pango_layout_set_text(b.title, title.c_str(), int(title.size()));
        drawBare(bare);
    }
}

void Ours_OneLabelChanged(benchmark::State& state) {
    Scene& scene = steadyScene();
    int i = 0;
    size_t pixels = 0, displayed = 0;
    for (auto _ : state) {
        scene.titles[7]->setText("前门 " + std::to_string(++i % 100));
        scene.window->render();
        pixels = scene.window->renderer()->stats().pixelsRecomposed;
        displayed = scene.window->renderer()->stats().layersDisplayed;
    }
    state.counters["pixels"] = double(pixels);
    state.counters["displayed"] = double(displayed);
    NSRunLoop::mainRunLoop()->runUntilIdle();  // the update passes the changes asked for
}

void Bare_FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Bare bare = prepareBare();
        drawBare(bare);
        for (auto& b : bare.cards) {
            g_object_unref(b.title);
            g_object_unref(b.subtitle);
            g_object_unref(b.badge);
            cairo_surface_destroy(b.shadow);
        }
        cairo_surface_destroy(bare.target);
    }
}

void Ours_FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene = buildScene();
        scene.window->render();
        benchmark::DoNotOptimize(scene.window->renderer()->stats().layersDisplayed);
    }
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

// 100 rows of 9 views in a scrolled container: 1,000 views.
struct HitScene {
    UIView::Ptr root;
    std::vector<CGRect> frames;  // the cells' frames in the root, in drawing order
};

HitScene& hitScene() {
    static HitScene scene = [] {
        HitScene s;
        s.root = UIView::viewWithFrame(CGRectMake(0, 0, kWidth, kHeight));
        auto content = UIView::viewWithFrame(CGRectMake(0, -200, kWidth, 100 * 44));
        s.root->addSubview(content);
        for (int row = 0; row < 100; ++row) {
            auto r = UIView::viewWithFrame(CGRectMake(0, row * 44, kWidth, 44));
            content->addSubview(r);
            for (int cell = 0; cell < 8; ++cell) {
                r->addSubview(UIView::viewWithFrame(CGRectMake(4 + cell * 46, 4, 42, 36)));
                s.frames.push_back(CGRectMake(4 + cell * 46, row * 44 + 4 - 200, 42, 36));
            }
        }
        return s;
    }();
    return scene;
}

void Bare_HitTest1000(benchmark::State& state) {
    auto& frames = hitScene().frames;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bareHitTest(frames, hitProbe(++i)));
}

void Ours_HitTest1000(benchmark::State& state) {
    auto& root = hitScene().root;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(root->hitTest(hitProbe(++i), nullptr));
}

}  // namespace

BENCHMARK(Bare_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_OneLabelChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_OneLabelChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_FirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_HitTest1000);
BENCHMARK(Ours_HitTest1000);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(FullRedraw, 1.3);
NIMBRAVA_BENCH_GOAL(OneLabelChanged, 0.1);
NIMBRAVA_BENCH_GOAL(HitTest1000, 1.1);
