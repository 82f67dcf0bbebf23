// A 100-order reply of the cloud-storage order list through to the settled frame, then one full scroll.
//
// Pair:
// - OrderListReplyScroll: ours is the order list (SACloudOrderListVC) shown in a navigation controller on the
//   375 x 667 main window at scale 2, its first load answered by a local cloud instance (not timed). One
//   iteration: the list emptied, the reply text read as the HTTP client reads it, handed to the page's reply
//   handler (the mapper into 100 orders, the footer, the table's reload), the window composing the settled
//   frame, then the table scrolled from top to bottom 100 points a frame, each frame composed. The bare side
//   parses the same text with nlohmann-json and draws the same cards with Cairo and Pango (white cards on the
//   grey list, the six texts, the lines, the gradient pay button with its title for waiting orders), frame by
//   frame over the same scroll, keeping its Pango layouts from the first frame a card shows in.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCards.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistJSON.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "cloud/SACloudOrderListVC.h"
#include "network/SARequestManager.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(OrderListReplyScroll, 1.5);

constexpr int kOrders = 100;
constexpr CGFloat kStep = 100;
// On the 375-point screen a design unit is half a point.
constexpr CGFloat kUnit = 0.5;
constexpr CGFloat kTop = 64, kWidth = 375, kHeight = 667;

const char* statusOf(int i) { return i % 3 == 0 ? "WAIT_PAY" : i % 3 == 1 ? "PAID" : "CANCELLED"; }

const std::string& reply() {
    static const std::string text = [] {
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kOrders; ++i) {
            char created[32];
            std::snprintf(created, sizeof created, "2026-01-%02d %02d:%02d:00", 1 + i % 28, i % 24, i % 60);
            items.push_back({{"id", 5000000000LL - i},
                             {"amount", 990 + 1000 * (i % 5)},
                             {"channelId", i % 4},
                             {"createTime", created},
                             {"deviceSn", "BENCHCAM" + std::to_string(i % 7)},
                             {"expireDays", 30},
                             {"orderNumber", "NO" + std::to_string(5000000000LL - i)},
                             {"orderStatus", statusOf(i)},
                             {"storageDays", 7},
                             {"storageId", "CS7"},
                             {"storageName", i % 2 ? "7-day loop" : "30-day loop"},
                             {"storageType", i % 2 ? "DYNAMIC" : "ALLDAY"},
                             {"tenantId", "tenant"},
                             {"updateTime", ""},
                             {"userId", "user"}});
        }
        return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"items", items}}}}.dump();
    }();
    return text;
}

// The bare drawing of one card: its texts laid out once, when it first shows.
struct BareOrder {
    std::string name, status, detail, time, money;
    bool waiting = false, cancelled = false;
    PangoLayout *nameLayout = nullptr, *statusLayout = nullptr, *detailLayout = nullptr, *timeLayout = nullptr,
                *moneyLayout = nullptr, *tipLayout = nullptr, *payLayout = nullptr;
};

void freeLayouts(std::vector<BareOrder>& orders) {
    for (auto& o : orders)
        for (PangoLayout* l : {o.nameLayout, o.statusLayout, o.detailLayout, o.timeLayout, o.moneyLayout, o.tipLayout,
                               o.payLayout})
            if (l) g_object_unref(l);
}

using BenchCards::setRGB;
using BenchCards::show;

void drawCard(cairo_t* cr, BareOrder& o, CGFloat top, CGFloat height) {
    const CGFloat u = kUnit, cw = kWidth;
    if (!o.nameLayout) {
        o.nameLayout = BenchCards::layout(cr, o.name, 13, cw, false);
        o.statusLayout = BenchCards::layout(cr, o.status, 13, cw - 30 * u, false);
        pango_layout_set_alignment(o.statusLayout, PANGO_ALIGN_RIGHT);
        o.detailLayout = BenchCards::layout(cr, o.detail, 15, cw - 30 * u, false);
        o.timeLayout = BenchCards::layout(cr, o.time, 13, cw, false);
        o.moneyLayout = BenchCards::layout(cr, o.money, 16, cw, false);
        o.tipLayout = BenchCards::layout(cr, "Total:", 13, 100, false);
        pango_layout_set_alignment(o.tipLayout, PANGO_ALIGN_RIGHT);
        if (o.waiting) o.payLayout = BenchCards::layout(cr, "Pay", 13, 172 * u, true);
    }
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    cairo_rectangle(cr, 0, 0, cw, height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    show(cr, o.nameLayout, 30 * u, 28 * u, 44 * u, 0x4A4B5B);
    show(cr, o.statusLayout, 0, 28 * u, 44 * u, o.cancelled ? 0x999999 : 0x46B2FF);
    setRGB(cr, 0xEDEDEE);
    cairo_rectangle(cr, 0, 94 * u, cw, 0.5);
    cairo_fill(cr);
    const CGFloat detailTop = 94 * u + 0.5 + 26 * u, timeTop = detailTop + 44 * u + 26 * u;
    show(cr, o.detailLayout, 30 * u, detailTop, 44 * u, 0x191F25);
    show(cr, o.timeLayout, 30 * u, timeTop, 44 * u, 0x999999);
    int moneyWidth = 0, moneyHeight = 0;
    pango_layout_get_pixel_size(o.moneyLayout, &moneyWidth, &moneyHeight);
    const CGFloat moneyX = cw - 30 * u - moneyWidth;
    show(cr, o.moneyLayout, moneyX, timeTop, 44 * u, 0x46B2FF);
    show(cr, o.tipLayout, moneyX - 12 * u - 100, timeTop, 44 * u, 0x999999);
    if (o.waiting) {
        const CGFloat lineTop = timeTop + 44 * u + 24 * u;
        setRGB(cr, 0xEDEDEE);
        cairo_rectangle(cr, 0, lineTop, cw, 0.5);
        cairo_fill(cr);
        const CGRect button = CGRectMake(cw - 202 * u, lineTop + 0.5 + 16 * u, 172 * u, 64 * u);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(button.origin.x, 0, CGRectGetMaxX(button), 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0x46 / 255.0, 0xB2 / 255.0, 1);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0x95 / 255.0, 1);
        BenchCards::roundedRect(cr, button, 32 * u);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
        show(cr, o.payLayout, button.origin.x, button.origin.y, button.size.height, 0xFFFFFF);
    }
    cairo_restore(cr);
}

void Bare_OrderListReplyScroll(benchmark::State& state) {
    reply();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * 2), int(kHeight * 2));
    const CGFloat header = 20 * kUnit, viewport = kHeight - kTop;
    size_t frames = 0;
    for (auto _ : state) {
        const auto parsed = nlohmann::json::parse(reply());
        std::vector<BareOrder> orders;
        std::vector<CGFloat> tops;
        CGFloat y = 0.01;
        for (const auto& item : parsed["data"]["items"]) {
            BareOrder o;
            const std::string status = item["orderStatus"].get<std::string>();
            o.waiting = status == "WAIT_PAY";
            o.cancelled = !o.waiting && status != "PAID";
            o.name = item["storageType"].get<std::string>() == "DYNAMIC" ? "Alarm cloud storage" : "All-day cloud storage";
            o.status = o.waiting ? "Awaiting payment" : o.cancelled ? "Cancelled" : "Completed";
            o.detail = "Package: " + item["storageName"].get<std::string>();
            o.time = item["createTime"].get<std::string>();
            char money[32];
            std::snprintf(money, sizeof money, "¥%0.2f", item["amount"].get<double>() / 100);
            o.money = money;
            orders.push_back(std::move(o));
            y += header;
            tops.push_back(y);
            y += (orders.back().waiting ? 360 : 260) * kUnit;
        }
        const CGFloat maxOffset = std::max<CGFloat>(0, y + 44 - viewport);
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, 2, 2);
        // The bar once: the window does not compose it again while only the list moves.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, kWidth, kTop);
        cairo_fill(cr);
        for (CGFloat offset = 0;; offset = std::min(maxOffset, offset + kStep)) {
            cairo_save(cr);
            cairo_rectangle(cr, 0, kTop, kWidth, viewport);
            cairo_clip(cr);
            setRGB(cr, 0xF7F7F8);
            cairo_paint(cr);
            for (size_t i = 0; i < orders.size(); ++i) {
                const CGFloat height = (orders[i].waiting ? 360 : 260) * kUnit;
                const CGFloat top = kTop + tops[i] - offset;
                if (top + height < kTop || top > kHeight) continue;
                setRGB(cr, 0xF6F7FA);
                cairo_rectangle(cr, 0, top - header, kWidth, header);
                cairo_fill(cr);
                drawCard(cr, orders[i], top, height);
            }
            cairo_restore(cr);
            cairo_surface_flush(target);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
            ++frames;
            if (offset >= maxOffset) break;
        }
        cairo_destroy(cr);
        freeLayouts(orders);
    }
    state.counters["frames"] = double(frames) / double(std::max<size_t>(1, state.iterations()));
    cairo_surface_destroy(target);
}
BENCHMARK(Bare_OrderListReplyScroll)->Unit(benchmark::kMillisecond);

// The service the page's own first load asks (not timed), signed in; kept for the process.
NimbravaTest::LocalCloud& cloud() { return LocalCloudBench::sharedSignedInCloud(); }

void Ours_OrderListReplyScroll(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != kWidth) {
        state.SkipWithError("not the 375-point screen");
        return;
    }
    reply();
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    auto list = NSNew<SACloudOrderListVC>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(list);
    navigation->navigationBar()->setTranslucent(false);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    auto loop = NSRunLoop::mainRunLoop();
    // The page's own first load, answered by the service, and the HUD gone.
    loop->runUntil([] { return !SVProgressHUD::isVisible(); }, 20);
    loop->runUntil([] { return false; }, 0.5);
    window->render();
    const auto& table = list->myTableView();
    size_t frames = 0;
    for (auto _ : state) {
        list->setDataSource({});
        const auto parsed = PlistValueFromJSONText(reply(), nullptr);
        list->handleListReply(parsed ? *parsed : PlistValue());
        table->setContentOffset(CGPointZero);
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
    }
    state.counters["frames"] = double(frames) / double(std::max<size_t>(1, state.iterations()));
    if (list->dataSource().size() != size_t(kOrders)) state.SkipWithError("the list lost orders");
    window->setRootViewController(nullptr);
    loop->runUntil([] { return false; }, 1);
}
BENCHMARK(Ours_OrderListReplyScroll)->Unit(benchmark::kMillisecond);

}  // namespace
