// Opening a channel's cloud-storage page on the local service until its frame settles.
//
// Pair:
// - OpenPage: ours pushes a new SACloudStorageController for the demo account's "Garden camera" (channel 0: a gift
//   package in effect and three waiting ones) on a navigation controller of the 375 x 667 main window at scale 2;
//   one iteration runs from the push (the view loaded: table, box and grid rows, bottom bar; the status request
//   and both list requests sent) until every reply has come back and been handled on the main run loop, then
//   lays the window out and composes the frame. The bare side makes the same three POSTs with libcurl, each on a
//   worker thread of its own and all in flight at once (runBareCurlPostOnWorker's hand-off: the reply posted to
//   the main run loop), parses each with nlohmann-json into the fields the page reads, and draws the same frame
//   with Cairo and Pango (the bar's title, the box with its package and two cards, the grid's heading, icons and
//   titles, the buy bar). Both measure process CPU time (the service runs in a process of its own), both reuse
//   their connections.

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "CloudBoxBare.h"
#include "LocalCloudBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "cloud/SACloudStorageController.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "Network/AFHTTPSessionManager.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

NIMBRAVA_BENCH_GOAL(OpenPage, 1.5);

const std::string kSerial = "NBV300000003";

NimbravaTest::LocalCloud& cloud() { return LocalCloudBench::sharedSignedInCloud(); }

// The grid's eight icons, loaded once.
const std::vector<std::unique_ptr<CloudBoxBare::Picture>>& featureIcons() {
    static const auto icons = [] {
        std::vector<std::unique_ptr<CloudBoxBare::Picture>> made;
        for (int i = 1; i <= 8; ++i) {
            auto picture = std::make_unique<CloudBoxBare::Picture>("cloud_s_service_icon" + std::to_string(i));
            if (picture->surface) made.push_back(std::move(picture));
        }
        return made;
    }();
    return icons;
}

using NimbravaBench::processCPUSeconds;

void Ours_OpenPage(benchmark::State& state) {
    cloud();
    if (UIScreen::mainScreen()->bounds().size.width != 375) return state.SkipWithError("not the 375-point screen");
    BenchSupport::ShownMainWindow mainWindow;
    const auto& window = mainWindow.window();
    auto root = NSNew<UIViewController>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(root);
    navigation->navigationBar()->setTranslucent(false);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    window->render();
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = kSerial;
    channel->channelId = "0";
    channel->channelName = "Garden camera";
    auto loop = NSRunLoop::mainRunLoop();
    const auto session = SADeviceRequestManager::sharedManager()->sessionManager()->session();
    size_t inEffect = 0, waiting = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        auto page = NSNew<SACloudStorageController>();
        page->setChannelModel(channel);
        navigation->pushViewController(page, false);
        const bool settled = loop->runUntil([&] { return session->tasks().empty(); }, 10);
        // The last completions handed on to the main queue.
        loop->runUntilIdle();
        window->layoutIfNeeded();
        window->render();
        state.SetIterationTime(processCPUSeconds() - before);
        inEffect = page->dataSource1().size();
        waiting = page->dataSource().size();
        if (!settled || inEffect == 0 || waiting == 0) state.SkipWithError("the page's lists did not come");
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
    state.counters["waiting"] = double(waiting);
    STProgressHUD::dismiss();
    window->setRootViewController(nullptr);
    loop->runUntilIdle();
}

// --- Bare -----------------------------------------------------------------------------------------

struct Package {
    std::string storageName, enableTime, planEnableTime;
    int64_t expireDays = 0, validDays = 0, freeFlag = 0;
};

std::vector<Package> packagesOf(const std::string& reply) {
    std::vector<Package> packages;
    const nlohmann::json json = nlohmann::json::parse(reply, nullptr, false);
    if (!json.is_object() || !json.contains("data") || !json["data"].is_object()) return packages;
    const auto& items = json["data"].value("items", nlohmann::json::array());
    if (!items.is_array()) return packages;
    for (const auto& item : items) {
        if (!item.is_object()) continue;
        Package p;
        p.storageName = item.value("storageName", "");
        p.enableTime = item.value("enableTime", "");
        p.planEnableTime = item.value("planEnableTime", "");
        p.expireDays = item.value("expireDays", int64_t(0));
        p.validDays = item.value("validDays", int64_t(0));
        p.freeFlag = item.value("freeFlag", int64_t(0));
        packages.push_back(std::move(p));
    }
    return packages;
}

void drawPage(CloudBoxBare::Painter& p, const std::vector<Package>& inEffect, const std::vector<Package>& waiting,
              const std::vector<std::string>& features) {
    cairo_t* cr = p.cr;
    const double black[3] = {0, 0, 0}, grey[3] = {0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0};
    cairo_set_source_rgb(cr, 0xF7 / 255.0, 0xF7 / 255.0, 0xF8 / 255.0);
    cairo_paint(cr);
    // The bar.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, 375, 64);
    cairo_fill(cr);
    p.text(NSLocalizedString("cloud_title", ""), p.bold[0], 150, 32, black);
    // The box, two cards of the waiting ones.
    std::vector<std::string> names, plans;
    for (const Package& w : waiting) names.push_back(w.storageName), plans.push_back(w.planEnableTime);
    const Package none;
    const Package& shown = inEffect.empty() ? none : inEffect.front();
    const size_t cards = std::min<size_t>(waiting.size(), 2);
    double y = p.drawBox(64, "Garden camera", shown.storageName, shown.enableTime, cards, names, plans) + 1;
    // The grid, white, its heading and the eight features (two rows of four).
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, y, 375, 320);
    cairo_fill(cr);
    p.text(NSLocalizedString("cloud_service_option_title", ""), p.bold[0], 15, y + 29, black);
    for (size_t i = 0; i < features.size() && i < featureIcons().size(); ++i) {
        const double x = 20 + (i % 4) * 87.66, top = y + 82 + (i / 4) * 105;
        featureIcons()[i]->paint(cr, x + 9, top + 2, 54, 54);
        p.text(features[i], p.regular[3], x + 8, top + 62, grey);
    }
    // The buy bar.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 667 - 92, 375, 92);
    cairo_fill(cr);
    cairo_save(cr);
    p.roundedRect(23, 667 - 68, 329, 44, 22);
    cairo_clip(cr);
    p.goldGradient(23, 329);
    p.text(NSLocalizedString("cloud_open_btn", ""), p.regular[3], 150, 667 - 56, CloudBoxBare::Painter::kGold);
    cairo_restore(cr);
    p.finish();
    benchmark::DoNotOptimize(cairo_image_surface_get_data(p.target));
}

void Bare_OpenPage(benchmark::State& state) {
    auto& service = cloud();
    CloudBoxBare::Painter painter(375, 667);
    if (!painter.ready || featureIcons().size() != 8) return state.SkipWithError("no formatter or pictures");
    std::vector<std::string> features;
    for (int i = 1; i <= 8; ++i) features.push_back(NSLocalizedString("cloud_service_option" + std::to_string(i), ""));
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    const std::string base = service.baseURL();
    const std::string list = base + "/v1/udms/cloud_storage_package/list";
    BenchSupport::BareCurlWorker status(base + "/v1/udms/device/get_cloud_storage_status", service.caFile(), fields,
                                        R"({"deviceSn":")" + kSerial + R"(","channelId":0})");
    BenchSupport::BareCurlWorker waitingList(list, service.caFile(), fields,
                                             R"({"deviceSn":")" + kSerial + R"(","channelId":"0","status":[0]})");
    BenchSupport::BareCurlWorker inEffectList(list, service.caFile(), fields,
                                              R"({"deviceSn":")" + kSerial + R"(","channelId":"0","status":[1]})");
    auto loop = NSRunLoop::mainRunLoop();
    size_t waitingCount = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        auto left = std::make_shared<int>(3);
        std::vector<Package> waiting, inEffect;
        std::string recording;
        status.post([left, &recording](std::string reply) {
            --*left;
            const nlohmann::json json = nlohmann::json::parse(reply, nullptr, false);
            if (json.is_object() && json.contains("data") && json["data"].is_object())
                recording = json["data"].value("status", "");
        });
        waitingList.post([left, &waiting](std::string reply) {
            --*left;
            waiting = packagesOf(reply);
        });
        inEffectList.post([left, &inEffect](std::string reply) {
            --*left;
            inEffect = packagesOf(reply);
        });
        const bool arrived = loop->runUntil([&] { return *left == 0; }, 10);
        drawPage(painter, inEffect, waiting, features);
        state.SetIterationTime(processCPUSeconds() - before);
        waitingCount = waiting.size();
        if (!arrived || inEffect.empty() || waiting.empty()) state.SkipWithError("bare requests failed");
        benchmark::DoNotOptimize(recording);
    }
    state.counters["waiting"] = double(waitingCount);
}

}  // namespace

BENCHMARK(Bare_OpenPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_OpenPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
