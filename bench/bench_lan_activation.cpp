// The contractor's LAN search taking one search reply of 500 devices, half of them filtered out (serials starting
// with "TMP", "C" or "H", or activated already), to its list drawn.
//
// Pair:
// - SearchReply: ours is SAContractorsLanSearchController on a navigation controller of the 375 x 667 main window
//   at scale 2, loaded once (not timed); before each iteration a new search of its own empties the list (not
//   timed). One iteration reads the reply's text with the SDK's reader (QZSReadLanReply) on a worker thread, as
//   the SDK's exchange thread does, and hands it to the page's delegate there; the page hops to the main queue,
//   filters and maps the records, shows the table, and the window is laid out and drawn. The bare side parses the
//   same text with nlohmann-json on a worker thread, applies the same filter into plain structs there, posts the
//   rows once to the main run loop, where a plain grouped table of the same frame, heights and visible rows (a
//   cell with an icon, two labels and a select mark, a header with a title and a count) is reloaded, and lays the
//   same window out and draws it. Both measure the CPU time of the whole process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchGoal.h"
#include "ContractorBench.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSLanExchange.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewHeaderFooterView.h"
#include "contractor/SAContractorsLanSearchController.h"

namespace {

using NimbravaBench::processCPUSeconds;

// The calling thread's CPU time, in seconds: the worker's share of an iteration.
double threadCPUSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
using ContractorBench::screen;

constexpr int kDevices = 500;
constexpr size_t kListed = 250;

const std::string& replyText() {
    static const std::string text = [] {
        nlohmann::json devices = nlohmann::json::array();
        static const char* const kHidden[] = {"TMP", "C", "h", "tmp"};
        for (int i = 0; i < kDevices; ++i) {
            char serial[24];
            // Even rows listed; odd ones either carry a filtered prefix or were activated.
            if (i % 2 == 0) std::snprintf(serial, sizeof serial, "NBVA%08d", i);
            else std::snprintf(serial, sizeof serial, "%s%08d", i % 4 == 1 ? kHidden[(i / 4) % 4] : "NBVB", i);
            devices.push_back({{"sn", serial}, {"ip", "192.168." + std::to_string(20 + i / 250) + "." + std::to_string(2 + i % 250)},
                               {"port", "34567"}, {"active_status", i % 4 == 3 ? 1 : 2}, {"protocol", "ROROZEDA2"},
                               {"device_name", "Camera " + std::to_string(i)}, {"channel_count", 1}, {"deviceType", "IPC"}});
        }
        return nlohmann::json{{"method", "search_device"}, {"devices", devices}}.dump();
    }();
    return text;
}

// Where an iteration's CPU time went, in ms an iteration: the worker thread's share (the reply read and, on the
// bare side, filtered), the main thread's taking the reply in (the list built), and its layout and drawing.
struct Shares {
    double worker = 0, handle = 0, draw = 0;
    void report(benchmark::State& state, size_t rows, size_t visibleRows) const {
        const double each = 1000 / double(std::max<int64_t>(1, state.iterations()));
        state.counters["workerMs"] = worker * each;
        state.counters["handleMs"] = handle * each;
        state.counters["drawMs"] = draw * each;
        state.counters["rows"] = double(rows);
        state.counters["visibleRows"] = double(visibleRows);
    }
};

struct BareRow {
    std::string sn, ip;
};

bool bareListed(const std::string& serial) {
    if (serial.empty()) return false;
    const auto starts = [&](const char* prefix) {
        for (size_t i = 0; prefix[i]; ++i)
            if (i >= serial.size() || std::toupper(static_cast<unsigned char>(serial[i])) != prefix[i]) return false;
        return true;
    };
    return !starts("TMP") && !starts("C") && !starts("H");
}

class PlainRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<BareRow> rows;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(rows.size()); }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 80; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 96; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("plain", indexPath);
        if (cell->contentView()->subviews().empty()) {
            auto icon = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_add_device_icon"));
            icon->setFrame(CGRectMake(16, 26, 28, 28));
            auto title = UILabel::labelWithFrame(CGRectMake(56, 20, 200, 18));
            title->setFont(UIFont::systemFontOfSize(16));
            auto address = UILabel::labelWithFrame(CGRectMake(56, 42, 200, 20));
            address->setFont(UIFont::systemFontOfSize(14));
            auto mark = UIImageView::imageViewWithImage(UIImage::imageNamed("device_select_normal"));
            mark->setFrame(CGRectMake(339, 30, 20, 20));
            for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{icon, title, address, mark})
                cell->contentView()->addSubview(view);
        }
        const auto& subviews = cell->contentView()->subviews();
        std::static_pointer_cast<UILabel>(subviews[1])->setText(rows[size_t(indexPath.row)].sn);
        std::static_pointer_cast<UILabel>(subviews[2])->setText(rows[size_t(indexPath.row)].ip);
        return cell;
    }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override {
        if (!header) {
            header = NSAlloc<UIView>();
            header->initWithFrame(CGRectMake(0, 0, 375, 96));
            title = UILabel::labelWithFrame(CGRectMake(0, 6, 375, 32));
            title->setFont(UIFont::systemFontOfSize(23, UIFontWeightMedium));
            title->setText(NSLocalizedString("device_activation", ""));
            count = UILabel::labelWithFrame(CGRectMake(16, 63, 351, 18));
            count->setFont(UIFont::systemFontOfSize(13));
            header->addSubview(title);
            header->addSubview(count);
        }
        count->setText(std::to_string(rows.size()));
        return header;
    }
    UIView::Ptr header;
    UILabel::Ptr title, count;
};

void Bare_SearchReply(benchmark::State& state) {
    auto& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    auto holder = NSNew<UIViewController>();
    s.navigation->pushViewController(holder, false);
    s.window()->layoutIfNeeded();
    const CGRect bounds = holder->view()->bounds();
    // The page's table ends 10 points above its bar of a 44-point button 30 points from the bottom.
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - 74 - 10),
                                                 UITableViewStyleGrouped);
    table->registerClass<UITableViewCell>("plain");
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    auto rows = std::make_shared<PlainRows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    holder->view()->addSubview(table);
    size_t shown = 0, visible = 0;
    double workerSeconds = 0, handleSeconds = 0, drawSeconds = 0;
    for (auto _ : state) {
        rows->rows.clear();
        table->reloadData();
        s.window()->layoutIfNeeded();
        const double before = processCPUSeconds();
        auto arrived = std::make_shared<bool>(false);
        std::thread worker([rows, table, arrived, &workerSeconds] {
            const double started = threadCPUSeconds();
            const nlohmann::json reply = nlohmann::json::parse(replyText(), nullptr, false);
            std::vector<BareRow> listed;
            if (reply.is_object() && reply.contains("devices") && reply["devices"].is_array())
                for (const auto& device : reply["devices"]) {
                    if (!device.is_object()) continue;
                    const auto sn = device.find("sn");
                    const auto status = device.find("active_status");
                    if (sn == device.end() || !sn->is_string() || status == device.end() || !status->is_number_integer() ||
                        status->get<long long>() != 2 || !bareListed(sn->get<std::string>()))
                        continue;
                    const auto ip = device.find("ip");
                    listed.push_back({sn->get<std::string>(), ip != device.end() && ip->is_string() ? ip->get<std::string>() : ""});
                }
            workerSeconds += threadCPUSeconds() - started;
            dispatch_async(dispatch_get_main_queue(), [rows, table, arrived, listed = std::move(listed)]() mutable {
                rows->rows = std::move(listed);
                table->reloadData();
                *arrived = true;
            });
        });
        const double handled = threadCPUSeconds();
        const bool done = loop->runUntil([&] { return *arrived; }, 20);
        const double drawn = threadCPUSeconds();
        handleSeconds += drawn - handled;
        s.window()->layoutIfNeeded();
        s.window()->render();
        drawSeconds += threadCPUSeconds() - drawn;
        state.SetIterationTime(processCPUSeconds() - before);
        worker.join();
        shown = rows->rows.size();
        visible = table->visibleCells().size();
        if (!done || shown != kListed) {
            state.SkipWithError("the bare list did not come");
            break;
        }
    }
    Shares{workerSeconds, handleSeconds, drawSeconds}.report(state, shown, visible);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

void Ours_SearchReply(benchmark::State& state) {
    auto& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    auto page = NSNew<SAContractorsLanSearchController>();
    s.navigation->pushViewController(page, false);
    s.window()->layoutIfNeeded();
    size_t shown = 0, visible = 0;
    double workerSeconds = 0, handleSeconds = 0, drawSeconds = 0;
    for (auto _ : state) {
        // A search of its own each time; its empty answer (no Wi-Fi here) is in, and shown, before the clock starts.
        page->net_beginToSearch();
        loop->runUntil([&] { return sdk->lanExchangesUnderWay() == 0 && !page->defaultView->noDataView->isHidden(); }, 10);
        loop->runUntilIdle();
        s.window()->layoutIfNeeded();
        const double before = processCPUSeconds();
        std::thread worker([page, &workerSeconds] {
            const double started = threadCPUSeconds();
            const auto reply = QZSReadLanReply(reinterpret_cast<const uint8_t*>(replyText().data()), replyText().size());
            if (reply) page->deviceSearchCallBackData(PlistValue(*reply));
            workerSeconds += threadCPUSeconds() - started;
        });
        const double handled = threadCPUSeconds();
        const bool done = loop->runUntil([&] { return page->deviceArr.size() == kListed; }, 20);
        const double drawn = threadCPUSeconds();
        handleSeconds += drawn - handled;
        s.window()->layoutIfNeeded();
        s.window()->render();
        drawSeconds += threadCPUSeconds() - drawn;
        state.SetIterationTime(processCPUSeconds() - before);
        worker.join();
        shown = page->deviceArr.size();
        visible = page->tableView->visibleCells().size();
        if (!done) {
            state.SkipWithError("the page's list did not come");
            break;
        }
    }
    Shares{workerSeconds, handleSeconds, drawSeconds}.report(state, shown, visible);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

}  // namespace

BENCHMARK(Bare_SearchReply)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_SearchReply)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(SearchReply, 1.5);
