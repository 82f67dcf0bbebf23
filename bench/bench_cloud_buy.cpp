// The cloud-storage purchase page's buy tap to the payment stand-in's start.
//
// Pair:
// - BuyToPayment: ours is the purchase page (SACloudStorageBuyController) of a cloud camera of the demo account,
//   shown in a navigation controller with its packages loaded (not timed); one iteration is the buy button's tap,
//   through the spinner, the purchase request with its body, the reply read, the text HUD and the payment glue,
//   to the stand-in's payOrder with the service's payment text. Between iterations (not timed) the payment
//   that waits is dropped, so no confirmation of an earlier one runs. The bare side posts the same body to the
//   same path with libcurl on a worker thread of its own, its completion on the main run loop, where the reply
//   is parsed with nlohmann-json and its "prepayInfo" and "orderNumber" kept. Both against one local cloud
//   service started in test mode, both reusing their connections; each iteration makes an order at the service.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BareCurlPost.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "PaymentSDK/PaymentSDK.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudStorageBuyController.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SACloudStorageRequest.h"
#include "shell/PaymentSDK+GYAdd.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

const std::string kCamera = "BENCHBUYCAM1";

// The service with a cloud camera of the demo account, signed in; kept for the process.
NimbravaTest::LocalCloud& cloud() {
    return LocalCloudBench::sharedSignedInCloud([](NimbravaTest::LocalCloud& made) {
        LocalCloudBench::addBenchCamera(made, kCamera, "bench-buy-1", "PUBLICCLOUD");
    });
}

void dropWaitingPayment() {
    PaymentSDK::defaultService()->resetForTesting();
    PaymentSDKGYAdd::resetForTesting();
}

void Ours_BuyToPayment(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = kCamera;
    channel->channelId = "0";
    auto page = NSNew<SACloudStorageBuyController>();
    page->setChannelModel(channel);
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(page);
    mainWindow.window()->setRootViewController(navigation);
    mainWindow.window()->layoutIfNeeded();
    if (!loop->runUntil([&] { return !page->dataSource().empty(); }, 10)) return state.SkipWithError("no packages");
    dropWaitingPayment();
    auto payments = [] { return PaymentSDK::defaultService()->calls().countOf("payOrder"); };
    for (auto _ : state) {
        const size_t before = payments();
        page->bottomView()->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        if (!loop->runUntil([&] { return payments() > before; }, 10)) state.SkipWithError("the payment did not start");
        state.PauseTiming();
        dropWaitingPayment();
        state.ResumeTiming();
    }
    STProgressHUD::dismiss();
    mainWindow.window()->setRootViewController(nullptr);
}

void Bare_BuyToPayment(benchmark::State& state) {
    auto& service = cloud();
    // The body the page sends for the first package on sale.
    PlistValue goods = LocalCloudBench::ask([](auto ok, auto fail) {
        SACloudStorageRequest::getCloudStorageListWithParame({}, std::move(ok), std::move(fail));
    });
    const NSDictionary body{{"deviceSn", kCamera},
                            {"channelId", "0"},
                            {"tenantStorageId", goods["data"][0]["id"]},
                            {"amount", goods["data"][0]["price"]}};
    const std::string text = NSJSONSerialization::stringWithJSONObject(PlistValue(body)).value_or("{}");
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    BenchSupport::BareCurlWorker worker(service.baseURL() + "/v1/udms/cloud_storage_package/purchase", service.caFile(),
                                        fields, text);
    auto loop = NSRunLoop::mainRunLoop();
    std::string prepayInfo, orderNumber;
    for (auto _ : state) {
        auto arrived = std::make_shared<bool>(false);
        worker.post([&, arrived](std::string reply) {
            *arrived = true;
            const nlohmann::json json = nlohmann::json::parse(reply, nullptr, false);
            const nlohmann::json data = json.is_object() && json.contains("data") ? json["data"] : nlohmann::json();
            prepayInfo = data.is_object() && data.contains("prepayInfo") && data["prepayInfo"].is_string()
                             ? data["prepayInfo"].get<std::string>() : std::string();
            orderNumber = data.is_object() && data.contains("orderNumber") && data["orderNumber"].is_string()
                              ? data["orderNumber"].get<std::string>() : std::string();
        });
        if (!loop->runUntil([&] { return *arrived; }, 10) || prepayInfo.empty() || orderNumber.empty())
            state.SkipWithError("bare purchase failed");
        benchmark::DoNotOptimize(prepayInfo);
    }
}

}  // namespace

BENCHMARK(Bare_BuyToPayment)->UseRealTime();
BENCHMARK(Ours_BuyToPayment)->UseRealTime();

NIMBRAVA_BENCH_GOAL(BuyToPayment, 1.5);
