// One pull-up page of the personal messages: ten messages through the models and the appended rows to the
// settled frame.
//
// Pair:
// - PersonalPullUpPage: ours is the personal messages page (SAMessagePersonalViewController) at the root of a
//   navigation controller on the 375 x 667 main window at scale 2; a local cloud instance answers every list
//   request with the same ten messages (as the service writes them: id, text, time, read state, the share's
//   record as JSON text, uuid). Before each iteration (not timed) the page reloads its first page and its list is
//   scrolled to the end, where a pull-up starts. One iteration: the footer pulled (the request for the page
//   after the last message sent), the reply handled on the main run loop (the mapper into ten models appended,
//   the footer and header told, the table's reload), the list scrolled to its new end and the window composing
//   that settled frame. The bare side posts the same body with libcurl on a worker thread (runBareCurlPostOnWorker's
//   hand-off to the main run loop), parses the reply with nlohmann-json into the fields the rows show (the time
//   formatted as the rows do) and draws the same frame with Cairo and Pango: the bar, the section header, the rows
//   in view (icon, two-line text, date, red dot, hairline) and the footer's line. Both measure process CPU time
//   (the service runs in a process of its own) and reuse their connections.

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
#include "MJRefresh/MJRefreshAutoFooter.h"
#include "Network/AFHTTPSessionManager.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(PersonalPullUpPage, 1.5);

constexpr int kPageSize = 10;
constexpr long long kFirstId = 5000;
constexpr CGFloat kWidth = 375, kHeight = 667;
constexpr const char* kPath = "/v1/uac/personal_msg/list";

const std::string& reply() {
    static const std::string text = [] {
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kPageSize; ++i) {
            const nlohmann::json detail = {{"shareNumber", "SN" + std::to_string(200000 + i)},
                                           {"shareStatus", i % 3 ? "ACCEPT" : "INIT"},
                                           {"deviceSn", "BENCHPM" + std::to_string(i)},
                                           {"deviceName", "客厅摄像机 " + std::to_string(i)},
                                           {"createTime", 1772600767000LL + i * 61000LL},
                                           {"permission", {{"view", true}, {"voice", i % 2 == 0}, {"ptz", false}}},
                                           {"shareUserInfo", {{"account", "13800138000"}, {"nickname", "Ann"}}},
                                           {"sharedUserInfo", {{"account", "owner@nimbrava.local"}, {"nickname", "Bo"}}}};
            char time[32];
            std::snprintf(time, sizeof time, "2026-03-%02d 10:%02d:%02d", 20 - i, 59 - i, (i * 7) % 60);
            items.push_back({{"id", kFirstId - i},
                             {"msgContent", i % 2 ? "Ann shares \"客厅摄像机 " + std::to_string(i) + "\" with you"
                                                  : "Bo accepted \"Front door " + std::to_string(i) +
                                                        "\" and may now watch it live and talk through it"},
                             {"createTime", time},
                             {"readStatus", i % 3 ? "READ" : "UNREAD"},
                             {"shareDetail", detail.dump()},
                             {"msgUuid", "uuid-bench-" + std::to_string(i)}});
        }
        return nlohmann::json{{"code", 1000}, {"msg", "success"}, {"data", {{"items", items}, {"dayCount", {}}}}}.dump();
    }();
    return text;
}

// The body of the pull-up after the first page.
std::string pullUpBody() {
    return nlohmann::json{{"pageStartId", kFirstId - kPageSize + 1}, {"pageSize", kPageSize}}.dump();
}

// The service answers every list request with the ten messages.
NimbravaTest::LocalCloud& cloud() {
    static NimbravaTest::LocalCloud& shared = LocalCloudBench::sharedCloudAnswering(kPath, reply());
    return shared;
}

using NimbravaBench::processCPUSeconds;

void scrollToEnd(UITableView& table) {
    table.setContentOffset(CGPointMake(
        0, std::max<CGFloat>(0, table.contentSize().height + table.adjustedContentInset().bottom - table.bounds().size.height)));
}

void Ours_PersonalPullUpPage(benchmark::State& state) {
    if (UIScreen::mainScreen()->bounds().size.width != kWidth) return state.SkipWithError("not the 375-point screen");
    reply();
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    auto page = NSNew<SAMessagePersonalViewController>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(page);
    navigation->navigationBar()->setTranslucent(false);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    auto loop = NSRunLoop::mainRunLoop();
    const auto session = SADeviceRequestManager::sharedManager()->sessionManager()->session();
    const auto settledAt = [&](size_t rows) {
        return loop->runUntil([&] { return session->tasks().empty() && page->isRefreshIng() == 0 && page->dataSource().size() == rows; },
                              10);
    };
    settledAt(kPageSize);
    const auto& table = page->tableview();
    for (auto _ : state) {
        // Back to the first page, scrolled to its end (not timed).
        page->loadData();
        const bool reloaded = settledAt(kPageSize);
        loop->runUntilIdle();
        scrollToEnd(*table);
        window->layoutIfNeeded();
        window->render();
        const double before = processCPUSeconds();
        page->footer()->beginRefreshing();
        const bool appended = settledAt(2 * kPageSize);
        loop->runUntilIdle();
        scrollToEnd(*table);
        window->layoutIfNeeded();
        window->render();
        state.SetIterationTime(processCPUSeconds() - before);
        if (!reloaded || !appended) state.SkipWithError("the messages did not come");
    }
    window->setRootViewController(nullptr);
    loop->runUntil([] { return false; }, 1);
}

// --- Bare -----------------------------------------------------------------------------------------

struct BareMessage {
    std::string content, date;
    bool unread = false;
};

using BenchCards::setRGB;
using BenchCards::show;

std::string rowDate(const std::string& createTime) {
    tm parsed{};
    if (!strptime(createTime.c_str(), "%Y-%m-%d %H:%M:%S", &parsed)) return {};
    char text[32];
    strftime(text, sizeof text, "%m/%d %H:%M:%S", &parsed);
    return text;
}

std::vector<BareMessage> messagesOf(const std::string& text) {
    std::vector<BareMessage> messages;
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("code", 0) != 1000 || !json.contains("data") || !json["data"].is_object())
        return messages;
    const auto& data = json["data"];
    if (!data.contains("items") || !data["items"].is_array()) return messages;
    for (const auto& item : data["items"]) {
        if (!item.is_object()) continue;
        BareMessage message;
        message.content = item.value("msgContent", "");
        message.date = rowDate(item.value("createTime", ""));
        message.unread = item.value("readStatus", "") == "UNREAD";
        messages.push_back(std::move(message));
    }
    return messages;
}

PangoLayout* textLayout(cairo_t* cr, const std::string& text, CGFloat size, CGFloat width, bool bold, int lines) {
    PangoLayout* layout = BenchCards::layout(cr, text, size, width, false);
    if (bold) {
        PangoFontDescription* font = pango_font_description_from_string("Noto Sans, WenQuanYi Micro Hei Bold");
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
    }
    if (lines > 1) {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_height(layout, -lines);
    }
    return layout;
}

void drawRow(cairo_t* cr, const BareMessage& message, const CloudBoxBare::Picture& icon, CGFloat top) {
    const CGFloat w = kWidth, height = 90, textX = 75, textWidth = w - 15 - textX;
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    cairo_rectangle(cr, 0, 0, w, height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    icon.paint(cr, 15, 20, 50, 50);
    PangoLayout* name = textLayout(cr, message.content, 16, textWidth, false, 2);
    PangoLayout* date = textLayout(cr, message.date, 12, textWidth, false, 1);
    int nameWidth = 0, nameHeight = 0;
    pango_layout_get_pixel_size(name, &nameWidth, &nameHeight);
    setRGB(cr, 0x4A4B5B);
    cairo_move_to(cr, textX, 20);
    pango_cairo_show_layout(cr, name);
    setRGB(cr, 0x999999);
    cairo_move_to(cr, textX, 20 + nameHeight + 6);
    pango_cairo_show_layout(cr, date);
    g_object_unref(name);
    g_object_unref(date);
    if (message.unread) {
        cairo_arc(cr, 65 - 4 - 4, 21 + 4, 4, 0, 2 * M_PI);
        setRGB(cr, 0xFE5C5C);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    setRGB(cr, 0xEDEDEE);
    cairo_rectangle(cr, 0, height - 0.5, w, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Bare_PersonalPullUpPage(benchmark::State& state) {
    auto& service = cloud();
    const CloudBoxBare::Picture icon("msg_persional_icon");
    const CloudBoxBare::Picture more("message_more");
    if (!icon.surface || !more.surface) return state.SkipWithError("no icon");
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    BenchSupport::BareCurlWorker worker(service.baseURL() + kPath, service.caFile(), fields, pullUpBody());
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * 2), int(kHeight * 2));
    // Under the bar: the list with its section header (held at the top) over twenty rows and the footer.
    const CGFloat barTop = 64, sectionHeight = 50, rowHeight = 90, footerHeight = 44;
    const CGFloat viewport = kHeight - barTop;
    const CGFloat contentHeight = sectionHeight + rowHeight * 2 * kPageSize;
    const CGFloat offset = std::max<CGFloat>(0, contentHeight + footerHeight - viewport);
    const std::string title = NSLocalizedString("msg_personl_section_title", "");
    auto loop = NSRunLoop::mainRunLoop();
    for (auto _ : state) {
        const double before = processCPUSeconds();
        bool arrived = false;
        std::vector<BareMessage> messages;
        worker.post([&](std::string text) {
            messages = messagesOf(text);
            arrived = true;
        });
        const bool answered = loop->runUntil([&] { return arrived; }, 10);
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, 2, 2);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, kWidth, barTop);
        cairo_fill(cr);
        setRGB(cr, 0xB2B2B2);
        cairo_rectangle(cr, 0, barTop - 0.5, kWidth, 0.5);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_rectangle(cr, 0, barTop, kWidth, viewport);
        cairo_clip(cr);
        setRGB(cr, 0xF7F7F8);
        cairo_paint(cr);
        // The appended page is the list's second ten rows.
        for (size_t i = 0; i < messages.size(); ++i) {
            const CGFloat top = barTop + sectionHeight + rowHeight * CGFloat(kPageSize + i) - offset;
            if (top + rowHeight < barTop + sectionHeight || top > kHeight) continue;
            drawRow(cr, messages[i], icon, top);
        }
        PangoLayout* footer = textLayout(cr, "No more data", 14, kWidth, true, 1);
        pango_layout_set_alignment(footer, PANGO_ALIGN_CENTER);
        show(cr, footer, 0, barTop + contentHeight - offset, footerHeight, 0x595959);
        g_object_unref(footer);
        // The section header held at the list's top.
        setRGB(cr, 0xF7F7F8);
        cairo_rectangle(cr, 0, barTop, kWidth, sectionHeight);
        cairo_fill(cr);
        PangoLayout* header = textLayout(cr, title, 16, kWidth - 60, true, 1);
        show(cr, header, 15, barTop, sectionHeight, 0x000000);
        g_object_unref(header);
        more.paint(cr, kWidth - 11 - 32, barTop + 9, 32, 32);
        cairo_restore(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        cairo_destroy(cr);
        state.SetIterationTime(processCPUSeconds() - before);
        if (!answered || messages.size() != size_t(kPageSize)) state.SkipWithError("bare request failed");
    }
    cairo_surface_destroy(target);
}

}  // namespace

BENCHMARK(Bare_PersonalPullUpPage)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_PersonalPullUpPage)->UseManualTime()->Unit(benchmark::kMillisecond);
