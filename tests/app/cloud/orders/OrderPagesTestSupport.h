#pragma once
// What the tests of the order list and the purchase result page share: the account of the scene pages, order
// objects as the service writes them, forced replies of the order paths, the payment stand-in, a quiet
// cloud-storage page to return to, the purchase notifications seen, the toast and a picture of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "PaymentSDK/PaymentSDK.h"
#include "UIKit/UIApplication.h"
#include "app/home/ScenePagesTestSupport.h"
#include "cloud/SACloudPaymentStep.h"
#include "cloud/SACloudStorageController.h"
#include "common/hud/STProgressHUD.h"
#include "shell/PaymentSDK+GYAdd.h"
#include "support/Pixels.h"

namespace OrdersTest {

using namespace SceneTest;
using json = nlohmann::json;

inline constexpr const char* kListPath = "/v1/udms/cloud_storage_package/order/list";
inline constexpr const char* kInfoPath = "/v1/udms/cloud_storage_package/order/info";
inline constexpr const char* kPayPath = "/v1/udms/cloud_storage_package/order/pay";

// One order object with every member the service writes; ids are past 2^31 so that a cut cursor shows.
inline json order(long long id, const std::string& status = "WAIT_PAY", const std::string& createTime = "2026-01-02 10:20:30",
                  const std::string& storageType = "DYNAMIC", long long amount = 1999) {
    return {{"id", id},
            {"amount", amount},
            {"channelId", 4294967301LL},
            {"createTime", createTime},
            {"deviceSn", "ORDCAM1"},
            {"expireDays", 30},
            {"orderNumber", "NO" + std::to_string(id)},
            {"orderStatus", status},
            {"storageDays", 7},
            {"storageId", "CS7"},
            {"storageName", "7-day loop"},
            {"storageType", storageType},
            {"tenantId", "tenant"},
            {"updateTime", status == "WAIT_PAY" ? "" : "2026-01-02 11:00:00"},
            {"userId", "user"}};
}

// `count` waiting orders, newest first, ids strictly decreasing from `firstId`.
inline json orders(int count, long long firstId = 5000000000LL) {
    json items = json::array();
    for (int i = 0; i < count; ++i) items.push_back(order(firstId - i));
    return items;
}

inline std::string ok(const json& data) { return json{{"code", 1000}, {"msg", "success"}, {"data", data}}.dump(); }
inline std::string listReply(const json& items) { return ok(json{{"items", items}}); }

class OrderPageTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
        _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            SACloudPaymentStep::buySuccessNotification, nullptr, nullptr, [this](const NSNotification& note) {
                ++buySuccesses;
                if (note.object()) ++buySuccessesWithObject;
            });
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(_observer);
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
        ScenePageTest::TearDown();
    }
    // The service's next `times` answers on the path.
    void answer(const std::string& path, const std::string& body, int times = 1) {
        ForcedReply reply = withBody(path, body);
        reply.times = times;
        cloud().force(reply);
    }
    // The order/info answer for one order (the payment's confirmation and the refresh both read it).
    void answerInfo(const json& order, int times = 1) { answer(kInfoPath, ok(order), times); }
    void resetPayments() {
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
        buySuccesses = buySuccessesWithObject = 0;
    }
    void answerPay() { answer(kPayPath, ok(json{{"prepayInfo", "signed-order-text"}})); }

    bool idle() { return waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20); }
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // The text HUD's words gone, as a later step expects a fresh one.
    void clearHud() {
        STProgressHUD::dismiss();
        settle(3);
    }
    // The payment waiting at the stand-in ends with the status, the service's word already forced.
    bool finishPayment(const std::string& status) {
        const bool finished = PaymentSDK::defaultService()->finishPaymentForTesting(status);
        idle();
        return finished;
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }

    int buySuccesses = 0;
    int buySuccessesWithObject = 0;

private:
    std::shared_ptr<NSObject> _observer;
};

// A cloud-storage page that stays silent: the tests only need a page of its class to return to.
class QuietCloudPage : public SACloudStorageController {
public:
    void viewDidLoad() override { SABaseViewController::viewDidLoad(); }
    void viewWillAppear(bool) override {}
    void viewWillDisappear(bool) override {}
    void viewWillLayoutSubviews() override {}
};

}  // namespace OrdersTest
