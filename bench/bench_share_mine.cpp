// The shared-to-me segment of the my-shares page with 200 shares: the reply through to the settled frame, then one
// full scroll.
//
// Pair:
// - SharedToMeReplyScroll: ours is the my-shares page (SAMyShareViewController, opened as a push opens it, on the
//   shared-to-me segment) in a navigation controller on the 375 x 667 main window at scale 2; the local cloud
//   instance answers its shared-to-me request with 200 shares of every state. One iteration: the segment tapped
//   (the list emptied, the request sent), the reply come back and handled on the main run loop (the mapper into
//   200 rows, the sharer from each item's "shareUserInfo", the table's reload), the window composing the settled
//   frame, then the table scrolled from top to bottom 100 points a frame, each frame composed. The bare side posts
//   the same request with libcurl on a worker thread (runBareCurlPostOnWorker's hand-off to the main run loop),
//   parses the reply with nlohmann-json into the fields the rows show (the time formatted as the rows do) and
//   draws the same rows with Cairo and Pango over the same scroll (icon, name, sharer, time, the state text or the
//   two buttons, the line), keeping its Pango layouts from the first frame a row shows in. Both measure process
//   CPU time (the service runs in a process of its own) and reuse their connections.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchCards.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "CloudBoxBare.h"
#include "LocalCloudBench.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSRunLoop.h"
#include "Network/AFHTTPSessionManager.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAUserInfo.h"
#include "share/SAMyShareViewController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(SharedToMeReplyScroll, 1.5);

constexpr int kShares = 200;
constexpr CGFloat kStep = 100;
// On the 375-point screen a design unit is half a point.
constexpr CGFloat kUnit = 0.5;
constexpr CGFloat kWidth = 375, kHeight = 667;
constexpr const char* kPath = "/v1/udms/device/share/shareToMe";

const char* const kStates[] = {"INIT", "ACCEPT", "IGNORE", "SHARE_CANCEL", "SHARED_CANCEL", "AUTO_CANCEL"};

const std::string& reply() {
    static const std::string text = [] {
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kShares; ++i)
            items.push_back({{"shareNumber", "SN" + std::to_string(100000 + i)},
                             {"shareStatus", kStates[i % 6]},
                             {"deviceSn", "BENCHSHR" + std::to_string(i)},
                             {"deviceName", i % 5 ? "客厅摄像机 " + std::to_string(i) : ""},
                             {"channelName", "CH1"},
                             {"createTime", 1772600767000LL + i * 61000LL},
                             {"accessProtocol", i % 2 ? "PUBLICCLOUD" : "REDERIRE1"},
                             {"permission", {{"view", true}, {"voice", i % 2 == 0}}},
                             {"shareUserInfo", {{"account", "1380013" + std::to_string(8000 + i)}, {"nickname", "Ann"}}}});
        return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", items}}.dump();
    }();
    return text;
}

// The service answers every shared-to-me request with the 200 shares.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& shared = LocalCloudBench::sharedCloudAnswering(kPath, reply());
    return shared;
}

using NimbravaBench::processCPUSeconds;

void Ours_SharedToMeReplyScroll(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != kWidth) return state.SkipWithError("not the 375-point screen");
    reply();
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    auto page = NSNew<SAMyShareViewController>();
    page->setIsPush(true);
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(page);
    navigation->navigationBar()->setTranslucent(false);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    auto loop = NSRunLoop::mainRunLoop();
    const auto session = SADeviceRequestManager::sharedManager()->sessionManager()->session();
    // The page's own first load, answered by the service (not timed).
    loop->runUntil([&] { return session->tasks().empty() && page->dataSource().size() == size_t(kShares); }, 20);
    loop->runUntilIdle();
    window->render();
    const auto& table = page->myTableView();
    size_t frames = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        page->segmentButton(1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        const bool settled =
            loop->runUntil([&] { return session->tasks().empty() && page->dataSource().size() == size_t(kShares); }, 10);
        loop->runUntilIdle();
        table->setContentOffset(CGPointZero);
        window->layoutIfNeeded();
        window->render();
        ++frames;
        const CGFloat maxOffset =
            std::max<CGFloat>(0, table->contentSize().height + table->contentInset().bottom - table->bounds().size.height);
        for (CGFloat offset = 0; offset < maxOffset;) {
            offset = std::min(maxOffset, offset + kStep);
            table->setContentOffset(CGPointMake(0, offset));
            window->render();
            ++frames;
        }
        state.SetIterationTime(processCPUSeconds() - before);
        if (!settled) state.SkipWithError("the shares did not come");
    }
    state.counters["frames"] = double(frames) / double(std::max<size_t>(1, state.iterations()));
    STProgressHUD::dismiss();
    window->setRootViewController(nullptr);
    loop->runUntil([] { return false; }, 1);
}

// --- Bare -----------------------------------------------------------------------------------------

struct BareShare {
    std::string name, sharer, time, state;
    bool buttons = false, accepted = false;
    PangoLayout *nameLayout = nullptr, *sharerLayout = nullptr, *timeLayout = nullptr, *stateLayout = nullptr,
                *agreeLayout = nullptr, *ignoreLayout = nullptr;
};

void freeLayouts(std::vector<BareShare>& shares) {
    for (auto& s : shares)
        for (PangoLayout* l : {s.nameLayout, s.sharerLayout, s.timeLayout, s.stateLayout, s.agreeLayout, s.ignoreLayout})
            if (l) g_object_unref(l);
}

using BenchCards::setRGB;
using BenchCards::show;

std::string stateKey(const std::string& status) {
    if (status == "IGNORE" || status == "SHARED_CANCEL") return "tvm_ignored";
    if (status == "SHARE_CANCEL") return "tvm_user_cancel_shared";
    if (status == "AUTO_CANCEL") return "tvm_overtime_cancel";
    if (status == "ACCEPT") return "tvm_agreed";
    return {};
}

std::string timeText(double milliseconds) {
    const time_t seconds = time_t(milliseconds / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    strftime(text, sizeof text, "%m/%d %H:%M:%S", &local);
    return text;
}

void drawButton(cairo_t* cr, PangoLayout* title, CGRect frame, unsigned colour) {
    BenchCards::roundedRect(cr, frame, 28 * kUnit);
    setRGB(cr, colour);
    cairo_fill(cr);
    show(cr, title, frame.origin.x, frame.origin.y, frame.size.height, 0xFFFFFF);
}

void drawRow(cairo_t* cr, BareShare& s, const CloudBoxBare::Picture& icon, CGFloat top, bool last) {
    const CGFloat u = kUnit, w = kWidth, nameWidth = w - 140 * u;
    if (!s.nameLayout) {
        s.nameLayout = BenchCards::layout(cr, s.name, 15, nameWidth, false);
        s.sharerLayout = BenchCards::layout(cr, s.sharer, 13, 150, false);
        s.timeLayout = BenchCards::layout(cr, s.time, 13, nameWidth, false);
        if (!s.state.empty()) s.stateLayout = BenchCards::layout(cr, s.state, 13, w, false);
        if (s.buttons) {
            s.agreeLayout = BenchCards::layout(cr, NSLocalizedString("Login_Agree", ""), 13, 120 * u, true);
            s.ignoreLayout = BenchCards::layout(cr, NSLocalizedString("tvm_ignore", ""), 13, 120 * u, true);
        }
    }
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    cairo_rectangle(cr, 0, 0, w, 192 * u);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The round icon.
    cairo_save(cr);
    cairo_arc(cr, 80 * u, 96 * u, 50 * u, 0, 2 * M_PI);
    cairo_clip(cr);
    icon.paint(cr, 30 * u, 46 * u, 100 * u, 100 * u);
    cairo_restore(cr);
    const CGFloat x = 150 * u;
    show(cr, s.nameLayout, x, 36 * u, 36 * u, 0x191F25);
    show(cr, s.sharerLayout, x, 80 * u, 40 * u, 0x666666);
    show(cr, s.timeLayout, x, 126 * u, 36 * u, 0x999999);
    if (s.stateLayout) {
        int sw = 0, sh = 0;
        pango_layout_get_pixel_size(s.stateLayout, &sw, &sh);
        show(cr, s.stateLayout, w - 30 * u - sw, 76 * u, 40 * u, s.accepted ? 0x46B2FF : 0x666666);
    }
    if (s.buttons) {
        drawButton(cr, s.agreeLayout, CGRectMake(w - 150 * u, 68 * u, 120 * u, 56 * u), 0x46B2FF);
        drawButton(cr, s.ignoreLayout, CGRectMake(w - 290 * u, 68 * u, 120 * u, 56 * u), 0x999999);
    }
    if (!last) {
        setRGB(cr, 0xEDEDEE);
        cairo_rectangle(cr, 30 * u, 191 * u, w - 30 * u, 1 * u);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

std::vector<BareShare> sharesOf(const std::string& text) {
    std::vector<BareShare> shares;
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("code", 0) != 1000 || !json.contains("data") || !json["data"].is_array())
        return shares;
    for (const auto& item : json["data"]) {
        if (!item.is_object()) continue;
        BareShare s;
        const std::string name = item.value("deviceName", "");
        s.name = name.empty() ? item.value("deviceSn", "") : name;
        const auto& sharer = item.contains("shareUserInfo") ? item["shareUserInfo"] : nlohmann::json::object();
        std::string account = sharer.value("account", "");
        if (account.size() >= 6) account = account.substr(account.size() - 5);
        s.sharer = sharer.value("nickname", "") + "-" + account;
        s.time = timeText(item.value("createTime", 0.0));
        const std::string status = item.value("shareStatus", "");
        s.buttons = status == "INIT";
        s.accepted = status == "ACCEPT";
        if (const std::string key = stateKey(status); !key.empty()) s.state = NSLocalizedString(key, "");
        shares.push_back(std::move(s));
    }
    return shares;
}

void Bare_SharedToMeReplyScroll(benchmark::State& state) {
    auto& service = cloud();
    const CloudBoxBare::Picture icon("share_head_image_icon");
    if (!icon.surface) return state.SkipWithError("no icon");
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    BenchSupport::BareCurlWorker worker(service.baseURL() + kPath, service.caFile(), fields, "{}");
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * 2), int(kHeight * 2));
    // Under the bar: the segment bar, then the list down to the screen's bottom.
    const CGFloat barTop = 64, listTop = barTop + 88 * kUnit, header = 20 * kUnit, rowHeight = 192 * kUnit;
    const CGFloat viewport = kHeight - listTop;
    auto loop = NSRunLoop::mainRunLoop();
    size_t frames = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        bool arrived = false;
        std::vector<BareShare> shares;
        worker.post([&](std::string text) {
            shares = sharesOf(text);
            arrived = true;
        });
        const bool answered = loop->runUntil([&] { return arrived; }, 10);
        const CGFloat contentHeight = header + rowHeight * CGFloat(shares.size());
        const CGFloat maxOffset = std::max<CGFloat>(0, contentHeight - viewport);
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, 2, 2);
        // The bars once: the window does not compose them again while only the list moves.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, kWidth, listTop);
        cairo_fill(cr);
        for (CGFloat offset = 0;; offset = std::min(maxOffset, offset + kStep)) {
            cairo_save(cr);
            cairo_rectangle(cr, 0, listTop, kWidth, viewport);
            cairo_clip(cr);
            setRGB(cr, 0xF7F7F8);
            cairo_paint(cr);
            const size_t first = size_t(std::max<CGFloat>(0, (offset - header) / rowHeight));
            for (size_t i = first; i < shares.size(); ++i) {
                const CGFloat top = listTop + header + rowHeight * CGFloat(i) - offset;
                if (top > kHeight) break;
                drawRow(cr, shares[i], icon, top, i + 1 == shares.size());
            }
            cairo_restore(cr);
            cairo_surface_flush(target);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
            ++frames;
            if (offset >= maxOffset) break;
        }
        cairo_destroy(cr);
        state.SetIterationTime(processCPUSeconds() - before);
        if (!answered || shares.size() != size_t(kShares)) state.SkipWithError("bare request failed");
        freeLayouts(shares);
    }
    state.counters["frames"] = double(frames) / double(std::max<size_t>(1, state.iterations()));
    cairo_surface_destroy(target);
}

}  // namespace

BENCHMARK(Bare_SharedToMeReplyScroll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_SharedToMeReplyScroll)->UseManualTime()->Unit(benchmark::kMillisecond);
