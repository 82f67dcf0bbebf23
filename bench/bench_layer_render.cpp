// Rendering a screen of layers, beside drawing the same primitives straight with Cairo and Pango.
//
// The screen: 375 x 667 points at scale 2, 25 cards of 8 layers (200): a card with rounded corners, a
// border and a shadow; a picture with rounded corners; a Chinese title and a subtitle; a badge with a
// number; a separator line; a status dot. The bare drawing keeps what any hand-written Cairo program
// would keep between frames (its Pango layouts, the blurred shadow masks, the picture) and draws every
// primitive again each frame.
//
// Pairs: FullRedraw (every pixel recomposed from the kept stores), FirstFrame (building the layers and
// the first frame, which draws every store), OneLabelChanged (one title changes its text: our frame
// redraws that label's store and recomposes its rectangle; the bare program redraws the screen), and
// HitTest1000 (the deepest layer under a point in a tree of 1,000, beside a loop over their frames).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "BenchCards.h"
#include "CoreGraphics/CGImage.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "QuartzCore/CATextLayer.h"
#include "QuartzCore/CATransaction.h"

namespace {

using namespace BenchCards;

// --- Ours -----------------------------------------------------------------------------------------

std::shared_ptr<const CGImage> pictureImage() {
    static auto image = CGImage::makeWithSurface(picture(), CGImage::Storage::ARGB);
    return image;
}

CATextLayer::Ptr text(CGRect frame, const std::string& s, CGFloat size, const CGColor& color) {
    auto layer = CATextLayer::layer();
    layer->setFrame(frame);
    layer->setString(s);
    layer->setFont("PingFangSC-Regular");
    layer->setFontSize(size);
    layer->setForegroundColor(color);
    layer->setContentsScale(kScale);
    return layer;
}

struct Scene {
    CALayer::Ptr root;
    CARenderer::Ptr renderer;
    std::vector<CATextLayer::Ptr> titles;
};

Scene buildScene() {
    Scene scene;
    scene.root = CALayer::layer();
    scene.root->setFrame(CGRectMake(0, 0, kWidth, kHeight));
    scene.root->setBackgroundColor(CGColor::white(0.95));
    for (const Card& c : cards()) {
        auto card = CALayer::layer();
        card->setFrame(c.frame);
        card->setBackgroundColor(CGColor::white(1));
        card->setCornerRadius(10);
        card->setBorderWidth(1);
        card->setBorderColor(CGColor::white(0.85));
        card->setShadowOpacity(0.2);
        card->setShadowOffset({0, 2});
        card->setShadowRadius(4);
        auto icon = CALayer::layer();
        icon->setFrame(iconRect(c));
        icon->setContents(pictureImage());
        icon->setContentsScale(kScale);
        icon->setCornerRadius(6);
        icon->setMasksToBounds(true);
        card->addSublayer(icon);
        auto title = text(titleRect(c), c.title, 14, CGColor::white(0.1));
        card->addSublayer(title);
        scene.titles.push_back(title);
        card->addSublayer(text(subtitleRect(c), c.subtitle, 11, CGColor::white(0.5)));
        auto badge = CALayer::layer();
        badge->setFrame(badgeRect(c));
        badge->setBackgroundColor(CGColor::rgb(0.95, 0.25, 0.2));
        badge->setCornerRadius(8);
        card->addSublayer(badge);
        auto number = text(CGRectMake(0, 1, 16, 14), std::to_string(c.badge), 10, CGColor::white(1));
        number->setAlignmentMode(kCAAlignmentCenter);
        badge->addSublayer(number);
        auto separator = CALayer::layer();
        separator->setFrame(separatorRect(c));
        separator->setBackgroundColor(CGColor::white(0.88));
        card->addSublayer(separator);
        auto dot = CAShapeLayer::layer();
        CGPath path;
        path.addEllipseInRect(dotRect(c));
        dot->setPath(path);
        dot->setFillColor(CGColor::rgb(0.2, 0.75, 0.3));
        card->addSublayer(dot);
        scene.root->addSublayer(card);
    }
    scene.renderer = CARenderer::rendererWithSize({kWidth, kHeight}, kScale);
    scene.renderer->setLayer(scene.root);
    return scene;
}

Scene& steadyScene() {
    static Scene scene = [] {
        Scene s = buildScene();
        s.renderer->render();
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
    for (auto _ : state) scene.renderer->renderFull();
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
        scene.renderer->render();
        benchmark::DoNotOptimize(scene.renderer->stats().layersDisplayed);
    }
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
    size_t pixels = 0;
    for (auto _ : state) {
        CATransaction::begin();
        CATransaction::setDisableActions(true);
        scene.titles[7]->setString("前门 " + std::to_string(++i % 100));
        CATransaction::commit();
        scene.renderer->render();
        pixels = scene.renderer->stats().pixelsRecomposed;
    }
    state.counters["pixels"] = double(pixels);
}

// 100 rows of 9 cells in a scrolled container: 1,000 layers.
struct HitScene {
    CALayer::Ptr root;
    std::vector<CGRect> frames;  // the cells' frames in the root, in drawing order
};

HitScene& hitScene() {
    static HitScene scene = [] {
        HitScene s;
        s.root = CALayer::layer();
        s.root->setFrame(CGRectMake(0, 0, kWidth, kHeight));
        auto content = CALayer::layer();
        content->setFrame(CGRectMake(0, -200, kWidth, 100 * 44));
        s.root->addSublayer(content);
        for (int row = 0; row < 100; ++row) {
            auto r = CALayer::layer();
            r->setFrame(CGRectMake(0, row * 44, kWidth, 44));
            content->addSublayer(r);
            for (int cell = 0; cell < 8; ++cell) {
                auto c = CALayer::layer();
                c->setFrame(CGRectMake(4 + cell * 46, 4, 42, 36));
                r->addSublayer(c);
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
    for (auto _ : state) benchmark::DoNotOptimize(root->hitTest(hitProbe(++i)));
}

}  // namespace

BENCHMARK(Bare_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_FirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_OneLabelChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_OneLabelChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_HitTest1000);
BENCHMARK(Ours_HitTest1000);

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(FullRedraw, 1.3);
NIMBRAVA_BENCH_GOAL(OneLabelChanged, 0.1);
NIMBRAVA_BENCH_GOAL(HitTest1000, 1.1);
