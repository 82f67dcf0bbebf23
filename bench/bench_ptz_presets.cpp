// The PTZ page's preset list expanded over 1024 presets: a reload and one full scroll from the top to the end,
// a screen a frame, each frame laid out and rendered; beside a bare collection view of 1024 cells of the same
// size and spacing, each with one image view (the same picture) and two labels, scrolled the same way.
//
// Ours is SAPresetListView as the page shows it: the title row, the grid three across (updateLayoutWithStatus 1)
// with its cells configured from the presets (number, name, frame and delete-mode flags) on every reuse.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "ptz/SAPresetListView.h"

namespace {

constexpr NSInteger kPresets = 1024;
constexpr CGFloat kWidth = 375, kHeight = 603;

// Scrolls the grid from the top to its end, a screen a frame; the window renders each frame.
void scrollThrough(UIWindow& window, UICollectionView& grid) {
    grid.setContentOffset(CGPointZero);
    grid.layoutIfNeeded();
    window.render();
    const CGFloat step = grid.bounds().size.height;
    for (CGFloat y = step;; y += step) {
        const CGFloat end = grid.maximumContentOffset().y;
        grid.setContentOffset(CGPointMake(0, std::min(y, end)));
        grid.layoutIfNeeded();
        window.render();
        if (y >= end) break;
    }
}

// --- Ours -----------------------------------------------------------------------------------------

struct Ours {
    UIWindow::Ptr window;
    SAPresetListView::Ptr list;
};

Ours makeOurs() {
    Ours o;
    o.window = UIWindow::windowWithScreenBounds();
    o.window->makeKeyAndVisible();
    o.list = NSAlloc<SAPresetListView>();
    o.list->init();
    o.list->setFrame(CGRectMake(0, 0, kWidth, kHeight));
    std::vector<SAPresetModel::Ptr> presets;
    for (NSInteger i = 1; i <= kPresets; ++i) {
        auto preset = NSNew<SAPresetModel>();
        preset->presetno = int(i);
        preset->name = "Preset " + std::to_string(i);
        presets.push_back(preset);
    }
    o.list->setListArray(std::move(presets));
    o.list->setSelectedIndex(NSIndexPath::indexPathForItem(7, 0));
    o.window->addSubview(o.list);
    o.list->refreshData();
    o.list->updateLayoutWithStatus(1);
    o.window->layoutIfNeeded();
    o.window->render();
    return o;
}

void Ours_Presets1024(benchmark::State& state) {
    Ours o = makeOurs();
    for (auto _ : state) {
        o.list->refreshData();
        scrollThrough(*o.window, *o.list->listCollectionView());
    }
    o.window->setHidden(true);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

// --- Bare -----------------------------------------------------------------------------------------

class PlainCell : public UICollectionViewCell {
public:
    void initWithFrame(CGRect frame) override {
        UICollectionViewCell::initWithFrame(frame);
        picture = UIImageView::imageViewWithImage(UIImage::imageNamed("picPresetDefault"));
        number = UILabel::labelWithFrame(CGRectZero);
        name = UILabel::labelWithFrame(CGRectZero);
        number->setFont(UIFont::systemFontOfSize(12));
        name->setFont(UIFont::systemFontOfSize(12));
        contentView()->addSubview(picture);
        contentView()->addSubview(number);
        contentView()->addSubview(name);
    }
    void layoutSubviews() override {
        UICollectionViewCell::layoutSubviews();
        const CGSize size = contentView()->bounds().size;
        const CGFloat pictureHeight = size.width * 62 / 109;
        picture->setFrame(CGRectMake(0, 0, size.width, pictureHeight));
        number->setFrame(CGRectMake(0, pictureHeight + 4, 24, size.height - pictureHeight - 4));
        name->setFrame(CGRectMake(28, pictureHeight + 4, size.width - 28, size.height - pictureHeight - 4));
    }
    UIImageView::Ptr picture;
    UILabel::Ptr number, name;
};

class PlainData : public UICollectionViewDataSource {
public:
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override { return kPresets; }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& path) override {
        auto cell = std::static_pointer_cast<PlainCell>(grid.dequeueReusableCellWithReuseIdentifier("plain", path));
        cell->number->setText(std::to_string(path.item() + 1));
        cell->name->setText("Preset " + std::to_string(path.item() + 1));
        return cell;
    }
};

struct Bare {
    UIWindow::Ptr window;
    UICollectionView::Ptr grid;
    std::shared_ptr<PlainData> data;
};

Bare makeBare() {
    Bare b;
    b.window = UIWindow::windowWithScreenBounds();
    b.window->makeKeyAndVisible();
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setItemSize(SAPresetListView::itemSize());
    layout->setMinimumLineSpacing(12);
    layout->setMinimumInteritemSpacing(8);
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    // The same grid frame as the list's: under its title row, 20 in from both sides.
    Ours probe = makeOurs();
    const CGRect frame = probe.list->listCollectionView()->frame();
    probe.window->setHidden(true);
    b.grid = UICollectionView::collectionViewWithFrame(frame, layout);
    b.grid->registerClass<PlainCell>("plain");
    b.data = std::make_shared<PlainData>();
    b.grid->setDataSource(b.data);
    b.window->addSubview(b.grid);
    b.grid->reloadData();
    b.window->layoutIfNeeded();
    b.window->render();
    return b;
}

void Bare_Presets1024(benchmark::State& state) {
    Bare b = makeBare();
    for (auto _ : state) {
        b.grid->reloadData();
        scrollThrough(*b.window, *b.grid);
    }
    b.window->setHidden(true);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

}  // namespace

BENCHMARK(Bare_Presets1024)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Presets1024)->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(Presets1024, 1.5);
