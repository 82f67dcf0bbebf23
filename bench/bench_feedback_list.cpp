// The feedback list: ten pages (100 rows) loaded by pull-up, then one full scroll.
//
// Pair:
// - TenPagesAndScroll: ours is SAFeedbackListViewController pushed on a navigation controller of the 375 x 667
//   main window at scale 2; the demo account has sent 100 feedbacks (stored before the run, not timed). One
//   iteration: the pull-down's load of page 1, then nine pull-ups (the load-more footer pulled), each reply through
//   the models into the reloaded table and the window drawn once it settles, then the
//   list scrolled from top to bottom 60 points a frame, each frame laid out and drawn. The bare side asks the same
//   ten pages with libcurl (one multi handle on a worker thread, each completion posted to the main run loop),
//   parses each reply with nlohmann-json into plain structs and shows them in a plain grouped table of the same
//   frame, header and row height, whose cells carry the same three labels (text, type, time), drawn and scrolled
//   the same way. Both against one local cloud instance started in test mode by the tests' launcher; both measure
//   the CPU time of the whole process (the service runs in a process of its own).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlMulti.h"
#include "BenchGoal.h"
#include "ContractorBench.h"
#include "LocalCloudBench.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "MJRefresh/MJRefreshAutoFooter.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"
#include "mine/feedback/SAFeedbackListViewController.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"

namespace {

NIMBRAVA_BENCH_GOAL(TenPagesAndScroll, 1.5);

constexpr int kPages = 10, kPageSize = 10, kFeedbacks = kPages * kPageSize;
constexpr CGFloat kScrollStep = 60;
const char* const kTypes[] = {"SUGGESTION", "EXPERIENCE", "EXCEPTION", "OTHER"};

using NimbravaBench::processCPUSeconds;
using ContractorBench::Screen;
using ContractorBench::screen;

std::vector<std::string> authorised() {
    return {"Content-Type: application/json", "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
}

// The service with the demo account's 100 feedbacks of every type and length, sent one after another.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& made = [] () -> NimbravaTest::LocalCloud& {
        auto& service = LocalCloudBench::sharedSignedInCloud();
        BenchSupport::BareCurlMulti multi(service.caFile());
        int stored = 0;
        for (int i = 0; i < kFeedbacks; ++i) {
            std::string problem = "Feedback " + std::to_string(i) + ": ";
            for (int words = 0; words < 3 + i % 17; ++words) problem += words % 2 ? "画面卡顿 " : "the picture freezes ";
            bool done = false;
            multi.start({service.baseURL() + "/v1/ums/feedback/add", "POST", authorised(),
                         nlohmann::json{{"type", kTypes[i % 4]}, {"problem", problem}, {"appType", "IOS"},
                                        {"appName", "NIMBRAVA"}, {"appVersion", "1.0.0"}}
                             .dump()},
                        [&](long status, std::string) {
                            stored += status == 200;
                            done = true;
                        });
            NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 20);
        }
        if (stored != kFeedbacks) std::fprintf(stderr, "only %d of %d feedbacks stored\n", stored, kFeedbacks);
        return service;
    }();
    return made;
}

// From the top to the end, a frame every 60 points.
void scrollThrough(UITableView& table, const UIWindow::Ptr& window) {
    const CGFloat end =
        std::max<CGFloat>(0, table.contentSize().height + table.adjustedContentInset().bottom - table.bounds().size.height);
    for (CGFloat y = 0;; y = std::min(end, y + kScrollStep)) {
        table.setContentOffset(CGPointMake(0, y));
        window->layoutIfNeeded();
        window->render();
        if (y >= end) break;
    }
}

// The CPU milliseconds an iteration spent on the ten pages and on the scroll, so a ratio can be read by part.
void perIteration(benchmark::State& state, double pages, double scroll) {
    const double iterations = double(std::max<int64_t>(1, state.iterations()));
    state.counters["pagesMs"] = pages * 1000 / iterations;
    state.counters["scrollMs"] = scroll * 1000 / iterations;
}

// The iteration's full scroll, then its time since `before`, its pages' and its scroll's parts added up.
void scrollAndTime(benchmark::State& state, UITableView& table, const UIWindow::Ptr& window, double before, double& pages,
                   double& scroll) {
    const double paged = processCPUSeconds();
    scrollThrough(table, window);
    const double end = processCPUSeconds();
    state.SetIterationTime(end - before);
    pages += paged - before;
    scroll += end - paged;
}

void Ours_TenPagesAndScroll(benchmark::State& state) {
    cloud();
    if (UIScreen::mainScreen()->bounds().size.width != 375) return state.SkipWithError("not the 375-point screen");
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    auto page = NSNew<SAFeedbackListViewController>();
    s.navigation->pushViewController(page, false);
    const auto settledAt = [&](size_t rows) {
        return loop->runUntil([&] { return page->dataSource().size() == rows && !page->isLoading(); }, 20);
    };
    // The first load, which the page starts itself.
    settledAt(size_t(kPageSize));
    loop->runUntilIdle();
    const auto table = page->myTableView();
    size_t rows = 0;
    double pages = 0, scroll = 0;
    for (auto _ : state) {
        table->setContentOffset(CGPointZero);  // back at the top before the pull-down (not timed)
        s.window()->layoutIfNeeded();
        const double before = processCPUSeconds();
        page->headRefreshData();
        bool loaded = settledAt(size_t(kPageSize));
        s.window()->layoutIfNeeded();
        s.window()->render();
        for (int n = 2; loaded && n <= kPages; ++n) {
            page->footer()->beginRefreshing();
            loaded = settledAt(size_t(n * kPageSize));
            s.window()->layoutIfNeeded();
            s.window()->render();
        }
        scrollAndTime(state, *table, s.window(), before, pages, scroll);
        rows = page->dataSource().size();
        if (!loaded || rows != size_t(kFeedbacks)) {
            state.SkipWithError("the list did not show the 100 feedbacks");
            break;
        }
    }
    state.counters["rows"] = double(rows);
    perIteration(state, pages, scroll);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// --- Bare -----------------------------------------------------------------------------------------

struct PlainFeedback {
    std::string id, type, problem, addTime;
};

std::vector<PlainFeedback> feedbacksOf(const std::string& reply) {
    std::vector<PlainFeedback> made;
    const auto json = nlohmann::json::parse(reply, nullptr, false);
    if (!json.is_object() || json.value("code", 0) != 1000 || !json.contains("data") || !json["data"].is_object()) return made;
    const auto& items = json["data"].value("items", nlohmann::json());
    if (!items.is_array()) return made;
    for (const auto& item : items) {
        if (!item.is_object()) continue;
        PlainFeedback feedback;
        feedback.id = item.contains("id") && item["id"].is_string() ? item["id"].get<std::string>() : item.value("id", nlohmann::json()).dump();
        feedback.type = item.value("type", "");
        feedback.problem = item.value("problem", "");
        feedback.addTime = item.value("addTime", "");
        made.push_back(std::move(feedback));
    }
    return made;
}

// A grouped table's one section of plain cells with the three labels the page's rows show.
class PlainRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<PlainFeedback> rows;
    CGFloat unit = 0.5;
    std::string typeTexts[4] = {NSLocalizedString("new_p_su", ""), NSLocalizedString("experience_problems", ""),
                                NSLocalizedString("Abnormal_function", ""), NSLocalizedString("other_que", "")};

    const std::string& typeText(const std::string& type) const {
        for (int i = 0; i < 3; ++i)
            if (type == kTypes[i]) return typeTexts[i];
        return typeTexts[3];
    }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(rows.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("plain", path);
        if (cell->contentView()->subviews().empty()) {
            // The row's three labels where the page's row has them: 14-point single lines over a 210-unit row.
            const CGFloat width = table.bounds().size.width, height = 210 * unit;
            const auto label = [&](CGRect frame, NSTextAlignment alignment) {
                auto made = NSAlloc<UILabel>();
                made->initWithFrame(frame);
                made->setFont(UIFont::systemFontOfSize(14));
                made->setTextAlignment(alignment);
                cell->contentView()->addSubview(made);
            };
            label(CGRectMake(32 * unit, 30 * unit, width - 94 * unit, 40 * unit), NSTextAlignmentLeft);
            label(CGRectMake(32 * unit, height - 72 * unit, width / 2, 40 * unit), NSTextAlignmentLeft);
            label(CGRectMake(0, height - 72 * unit, width - 30 * unit, 40 * unit), NSTextAlignmentRight);
        }
        const auto& row = rows[size_t(path.row)];
        const auto& labels = cell->contentView()->subviews();
        std::static_pointer_cast<UILabel>(labels[0])->setText(row.problem);
        std::static_pointer_cast<UILabel>(labels[1])->setText(typeText(row.type));
        std::static_pointer_cast<UILabel>(labels[2])->setText(row.addTime);
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 210 * unit; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 40 * unit; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override { return NSNew<UIView>(); }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.0001; }
};

void Bare_TenPagesAndScroll(benchmark::State& state) {
    auto& service = cloud();
    Screen& s = screen();
    auto loop = NSRunLoop::mainRunLoop();
    auto holder = NSNew<UIViewController>();
    s.navigation->pushViewController(holder, false);
    s.window()->layoutIfNeeded();
    const CGRect bounds = holder->view()->bounds();
    auto rows = std::make_shared<PlainRows>();
    rows->unit = lvDesignUnit(1);
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - 20),
                                                 UITableViewStyleGrouped);
    table->registerClass<UITableViewCell>("plain");
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setBackgroundColor(UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 248 / 255.0, 1));
    table->setDataSource(rows);
    table->setDelegate(rows);
    holder->view()->addSubview(table);
    BenchSupport::BareCurlMulti multi(service.caFile());
    const auto fields = authorised();
    double pages = 0, scroll = 0;
    for (auto _ : state) {
        table->setContentOffset(CGPointZero);
        s.window()->layoutIfNeeded();
        const double before = processCPUSeconds();
        bool loaded = true;
        for (int n = 1; loaded && n <= kPages; ++n) {
            auto arrived = std::make_shared<bool>(false);
            multi.start({service.baseURL() + "/v1/ums/feedback/list", "POST", fields,
                         nlohmann::json{{"pageStart", n}, {"pageSize", kPageSize}}.dump()},
                        [rows, table, arrived, n](long, std::string reply) {
                            auto page = feedbacksOf(reply);
                            if (n == 1) rows->rows.clear();
                            for (auto& feedback : page) rows->rows.push_back(std::move(feedback));
                            table->reloadData();
                            *arrived = true;
                        });
            loaded = loop->runUntil([&] { return *arrived; }, 20) && rows->rows.size() == size_t(n * kPageSize);
            s.window()->layoutIfNeeded();
            s.window()->render();
        }
        scrollAndTime(state, *table, s.window(), before, pages, scroll);
        if (!loaded) {
            state.SkipWithError("the bare list did not come");
            break;
        }
    }
    state.counters["rows"] = double(rows->rows.size());
    perIteration(state, pages, scroll);
    s.navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

}  // namespace

BENCHMARK(Bare_TenPagesAndScroll)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_TenPagesAndScroll)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
