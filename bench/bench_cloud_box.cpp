// The cloud-service box of a channel's cloud-storage page with 20 waiting packages, expanded and collapsed.
//
// Pair:
// - ExpandBox20: ours is the box as the page's row 0 (375 points wide, scale 2, on a screen tall enough for the
//   whole expanded row), configured in the page's order on every build; one iteration collapses it and expands
//   it again through the footer's button (each time the page's reload of row 0: the box reconfigured, its inner
//   table reloaded with a new footer, the 2 or 20 cards filled, their start dates parsed and written), lays the
//   window out and composes the frame after each. The bare side draws the same two frames whole with Cairo and
//   Pango: the box picture, icon, ribbon, badge and texts of the package in effect (its end date from ICU), then
//   2 or 20 cards (a rounded clip, the left-to-right gold gradient, title, start date, badge and open button)
//   with each start date parsed and written with ICU formatters made once, and the expand chevron.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "CloudBoxBare.h"
#include "BenchWindow.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CARenderer.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "cloud/SACloudStorageFooterView.h"
#include "cloud/SACloudStorageModel.h"
#include "cloud/SACloudStorageServiceBoxCell.h"
#include "home/SAChannelModel.h"

namespace {

NIMBRAVA_BENCH_GOAL(ExpandBox20, 1.5);

constexpr size_t kWaiting = 20;
constexpr CGFloat kWidth = 375;

SACloudStorageModel::Ptr package(const std::string& name, const std::string& planEnableTime) {
    auto model = NSNew<SACloudStorageModel>();
    model->storageName = name;
    model->enableTime = "2026-01-10 08:30:00";
    model->expireDays = 30;
    model->validDays = 12;
    model->freeFlag = 1;
    model->planEnableTime = planEnableTime;
    return model;
}

std::string planTime(size_t i) {
    return NSString::stringWithFormat("2026-%02d-%02d 00:00:00", int(2 + i / 28), int(1 + i % 28));
}

// The page's table as far as row 0 goes: the box configured in the page's order, the expand block toggling and
// reloading the row.
class BoxPage : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
public:
    SAChannelModel::Ptr channelModel;
    SACloudStorageModel::List dataSource, dataSource1;
    bool isExpand = false;
    UITableView::Ptr table;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 1; }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        const size_t n = dataSource.size();
        return lvAdaptedWidth(10) + lvAdaptedWidth(227) + CGFloat(isExpand || n < 3 ? n : 2) * lvAdaptedWidth(110);
    }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(
            tableView.dequeueReusableCellWithIdentifier(SACloudStorageServiceBoxCell::reuseIdentifier, path));
        cell->setChannelModel(channelModel);
        cell->setIsExpand(isExpand);
        cell->setEnableSource(dataSource1);
        cell->setDisenableSource(dataSource);
        cell->setIsLocked(false);
        std::weak_ptr<BoxPage> weak = self<BoxPage>();
        cell->setServiceBoxBlock([](NSInteger, bool) {});
        cell->setExpandBlock([weak](bool) {
            auto page = weak.lock();
            if (!page) return;
            page->isExpand = !page->isExpand;
            page->table->reloadRowsAtIndexPaths({{0, 0}}, UITableViewRowAnimationNone);
        });
        return cell;
    }
};

void Ours_ExpandBox20(benchmark::State& state) {
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(kWidth, 64 + 2480));
    {
        BenchSupport::ShownMainWindow mainWindow;
        const auto& window = mainWindow.window();
        auto page = NSNew<BoxPage>();
        auto channel = NSNew<SAChannelModel>();
        channel->channelName = "Garden camera";
        page->channelModel = channel;
        page->dataSource1 = {package("Gift 30 days", "")};
        for (size_t i = 0; i < kWaiting; ++i) page->dataSource.push_back(package("Yearly package " + std::to_string(i + 1), planTime(i)));
        page->isExpand = true;
        // Under a navigation bar, as on the page.
        page->table = UITableView::tableViewWithFrame(CGRectMake(0, 64, kWidth, 2480), UITableViewStylePlain);
        page->table->registerClass<SACloudStorageServiceBoxCell>(SACloudStorageServiceBoxCell::reuseIdentifier);
        page->table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(page));
        page->table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(page));
        window->addSubview(page->table);
        window->layoutIfNeeded();
        window->render();
        auto footer = [&] {
            auto box = std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(page->table->cellForRowAtIndexPath({0, 0}));
            return std::dynamic_pointer_cast<SACloudStorageFooterView>(box->tableview()->footerViewForSection(0));
        };
        size_t cards = 0, pixels = 0;
        for (auto _ : state) {
            for (int step = 0; step < 2; ++step) {
                footer()->expanAction();
                window->layoutIfNeeded();
                window->render();
                pixels += window->renderer()->stats().pixelsRecomposed;
            }
            auto box = std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(page->table->cellForRowAtIndexPath({0, 0}));
            cards = size_t(box->tableview()->numberOfRowsInSection(0));
        }
        state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
        if (cards != kWaiting || !page->isExpand) state.SkipWithError("the box did not end expanded");
        page->table->removeFromSuperview();
    }
    NSRunLoop::mainRunLoop()->runUntilIdle();
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
}
BENCHMARK(Ours_ExpandBox20)->Unit(benchmark::kMicrosecond);

// --- Bare -----------------------------------------------------------------------------------------

void Bare_ExpandBox20(benchmark::State& state) {
    CloudBoxBare::Painter painter(kWidth, 2480);
    if (!painter.ready) return state.SkipWithError("no formatter or pictures");
    std::vector<std::string> names, plans;
    for (size_t i = 0; i < kWaiting; ++i) {
        names.push_back("Yearly package " + std::to_string(i + 1));
        plans.push_back(planTime(i));
    }
    for (auto _ : state) {
        for (size_t cards : {size_t(2), kWaiting}) {
            painter.drawBox(0, "Garden camera", "Gift 30 days", "2026-01-10 08:30:00", cards, names, plans);
            painter.finish();
            benchmark::DoNotOptimize(cairo_image_surface_get_data(painter.target));
        }
    }
}
BENCHMARK(Bare_ExpandBox20)->Unit(benchmark::kMicrosecond);

}  // namespace
