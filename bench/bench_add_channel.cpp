// The live page's channel picker for 200 recorders of 16 channels: the background build of the tree beside a
// bare loop making the same nested copies, and the main-thread step until the picker is shown (rows set, every
// group expanded, the visible rows made) beside a bare reload of a table showing the same visible rows.

#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "BenchRecorders.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"
#include "live/SASelectAddChannelView.h"
#include "live/SATreeTableViewCell.h"

namespace {

const std::vector<SADeviceModel::Ptr>& devices() { return BenchSupport::recorders(); }

const SASelectAddChannelView::ShownKeys& shown() {
    static const SASelectAddChannelView::ShownKeys keys{{"BENCHNVR0", 0}, {"BENCHNVR0", 1}, {"BENCHNVR7", 3}};
    return keys;
}

// The nested copies alone: a row per device and an entry per channel with the same fields.
void Bare_PickerBuild(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<SADeviceModel::Ptr> rows, leaves;
        for (const auto& device : devices()) {
            auto row = NSNew<SADeviceModel>();
            row->deviceSn = device->deviceSn;
            row->deviceName = device->deviceName;
            row->deviceType = device->deviceType;
            row->channelCnt = device->channelCnt;
            row->accessProtocol = device->accessProtocol;
            row->devicePwd = device->devicePwd;
            row->ability = device->ability;
            for (const auto& channel : device->channelList) {
                auto entry = NSNew<SADeviceModel>();
                entry->deviceSn = device->deviceSn;
                entry->channelId = channel->channelId;
                entry->channelName = channel->channelName;
                entry->channelState = channel->channelState;
                entry->onlineState = channel->channelState;
                entry->channelType = channel->channelType;
                entry->shareType = channel->shareType;
                entry->channelAbility = channel->channelAbility;
                entry->ability = device->ability;
                entry->channelCnt = device->channelCnt;
                entry->accessProtocol = device->accessProtocol;
                entry->devicePwd = device->devicePwd;
                row->children.push_back(entry);
                leaves.push_back(entry);
            }
            rows.push_back(row);
        }
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(leaves);
    }
}
BENCHMARK(Bare_PickerBuild)->Unit(benchmark::kMillisecond);

void Ours_PickerBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto built = SASelectAddChannelView::buildTree(devices(), shown());
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(Ours_PickerBuild)->Unit(benchmark::kMillisecond);

struct Screen {
    UIWindow::Ptr window;
    Screen() {
        window = NSAlloc<UIWindow>();
        window->initWithFrame(CGRectMake(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
};
Screen& screen() {
    static Screen made;
    return made;
}

// The same visible rows in a plain table: the flat list of rows, the picker's cells set up the same way.
class FlatRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::pair<SADeviceModel::Ptr, int>> rows;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(rows.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = NSDynamicCast<SATreeTableViewCell>(table.dequeueReusableCellWithIdentifier("SATreeTableViewCell", path));
        const auto& [model, level] = rows[size_t(path.row)];
        cell->setupWithTitle(model, level, false);
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 375.0 * 120 / 750; }
};

void Bare_PickerShow(benchmark::State& state) {
    screen();
    const auto built = SASelectAddChannelView::buildTree(devices(), shown());
    auto source = std::make_shared<FlatRows>();
    for (const auto& row : built.rows) {
        source->rows.emplace_back(row, 0);
        for (const auto& child : row->children) source->rows.emplace_back(std::static_pointer_cast<SADeviceModel>(child), 1);
    }
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 375, 403), UITableViewStylePlain);
    table->registerClass<SATreeTableViewCell>("SATreeTableViewCell");
    table->setDataSource(source);
    table->setDelegate(source);
    screen().window->addSubview(table);
    for (auto _ : state) {
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    table->removeFromSuperview();
}
BENCHMARK(Bare_PickerShow)->Unit(benchmark::kMillisecond);

void Ours_PickerShow(benchmark::State& state) {
    screen();
    auto view = NSAlloc<SASelectAddChannelView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 667 - 375.0 * 270 / 750));
    screen().window->addSubview(view);
    view->creatUI();
    NSRunLoop::mainRunLoop()->runUntil([&] { return view->isBuilt(); }, 20);
    for (auto _ : state) {
        state.PauseTiming();
        auto built = SASelectAddChannelView::buildTree(devices(), shown());
        state.ResumeTiming();
        view->applyBuilt(std::move(built));
        view->layoutIfNeeded();
        view->treeView()->layoutIfNeeded();
        benchmark::DoNotOptimize(view->treeView()->visibleCells().size());
    }
    view->removeFromSuperview();
}
BENCHMARK(Ours_PickerShow)->Unit(benchmark::kMillisecond);

}  // namespace

// What the design asks of each case, as a ratio to its bare counterpart.
NIMBRAVA_BENCH_GOAL(PickerBuild, 2.0);
NIMBRAVA_BENCH_GOAL(PickerShow, 2.0);
