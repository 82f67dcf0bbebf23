#pragma once
// What the purchase page's tests share: the test account's cloud camera as the channel bought for, the page
// pushed over a root page (and over a quiet cloud-storage page when asked), the payment stand-in reset, the
// notices of a paid purchase, and goods replies of a chosen size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "PaymentSDK/PaymentSDK.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "cloud/SACloudPaymentStep.h"
#include "cloud/SACloudServiceComboBoxCell.h"
#include "cloud/SACloudStorageBuyController.h"
#include "cloud/SACloudStorageController.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "shell/PaymentSDK+GYAdd.h"

namespace BuyTest {

using namespace SettingsTest;

inline constexpr const char* kGoodsPath = "/v1/ums/cloudstorage/list";
inline constexpr const char* kPurchasePath = "/v1/udms/cloud_storage_package/purchase";
inline constexpr const char* kInfoPath = "/v1/udms/cloud_storage_package/order/info";
inline constexpr const char* kPayPath = "/v1/udms/cloud_storage_package/order/pay";

// The cloud-storage page as the stack holds it, without its own requests: the purchase page only pops to it.
class QuietCloudStoragePage : public SACloudStorageController {
public:
    void viewDidLoad() override { SABaseViewController::viewDidLoad(); }
    void viewWillAppear(bool animated) override { SABaseViewController::viewWillAppear(animated); }
};

// A package as the service lists it.
struct Goods {
    long long id;
    long long price;
    long long days;
    long long expireType;
};

inline std::string goodsJSON(const std::vector<Goods>& goods) {
    std::string items;
    for (size_t i = 0; i < goods.size(); ++i) {
        const auto& g = goods[i];
        if (i) items += ",";
        items += "{\"id\":" + std::to_string(g.id) + ",\"storageId\":\"S" + std::to_string(g.id) +
                 "\",\"storageType\":\"ALLDAY\",\"storageName\":\"Plan " + std::to_string(g.id) +
                 "\",\"storageDays\":" + std::to_string(g.days) + ",\"expireDays\":30,\"storageDesc\":\"\"," +
                 "\"expireType\":" + std::to_string(g.expireType) + ",\"price\":" + std::to_string(g.price) + "}";
    }
    return "{\"code\":1000,\"msg\":\"success\",\"data\":[" + items + "]}";
}

// n packages: days 3, 7, 30 ...; periods 10, 20 ... 60 in turn; prices 990, 1990 ...
inline std::vector<Goods> someGoods(size_t n) {
    static const long long days[] = {3, 7, 30, 7, 30, 3};
    std::vector<Goods> goods;
    for (size_t i = 0; i < n; ++i)
        goods.push_back({static_cast<long long>(7000 + i), static_cast<long long>(990 + 1000 * i), days[i % 6],
                         static_cast<long long>(10 * (i % 6 + 1))});
    return goods;
}

class BuyPageTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
        channel = NSNew<SAChannelModel>();
        channel->deviceSn = cloudCamera;
        channel->channelId = "0";
        channel->deviceName = "Garden";
        channel->deviceType = "IPC";
        token = NSNotificationCenter::defaultCenter()->addObserverForName(
            SACloudPaymentStep::buySuccessNotification, nullptr, nullptr,
            [this](const NSNotification& notice) { notices.push_back(notice.object()); });
        STProgressHUD::dismiss();
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(token);
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
        STProgressHUD::dismiss();
        idle();
        loop->advance(3);
        SettingsPageTest::TearDown();
    }

    // The purchase page on top of root (and the cloud-storage page), its goods reply in and laid out.
    SACloudStorageBuyController::Ptr open(bool withCloudPage = true) {
        root = NSNew<SABaseViewController>();
        show(root);
        if (withCloudPage) {
            cloudPage = NSNew<QuietCloudStoragePage>();
            cloudPage->setChannelModel(channel);
            navigation->pushViewController(cloudPage, false);
        }
        page = NSNew<SACloudStorageBuyController>();
        page->setChannelModel(channel);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // Between the cases of one test: the pages gone, nothing in flight.
    void closePage() {
        if (navigation) navigation->setViewControllers({}, false);
        page.reset();
        cloudPage.reset();
        EXPECT_TRUE(idle());
        PaymentSDK::defaultService()->resetForTesting();
        PaymentSDKGYAdd::resetForTesting();
        STProgressHUD::dismiss();
        loop->advance(3);
    }
    SACloudServiceComboBoxCell::Ptr picker() const {
        return std::dynamic_pointer_cast<SACloudServiceComboBoxCell>(
            page->tableview()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    }
    UIButton::Ptr tile(NSInteger index) const {
        auto cell = picker();
        return cell ? std::dynamic_pointer_cast<UIButton>(cell->backView()->viewWithTag(400 + index)) : nullptr;
    }
    // The buy button tapped and the purchase reply handled: the number of the order the service made, if any.
    std::string buy() {
        const size_t before = sent(kPurchasePath).size();
        page->bottomView()->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        if (sent(kPurchasePath).size() == before) return {};
        return newestOrderNumber();
    }
    // The newest order of the test's account at the service.
    std::string newestOrderNumber() {
        PlistValue reply = post("/v1/udms/cloud_storage_package/order/list", PlistValue::dictionary({{"pageSize", 1}}));
        return reply["data"]["items"][0]["orderNumber"].stringValue();
    }
    std::string orderStatus(const std::string& number) {
        PlistValue reply = post(kInfoPath, PlistValue::dictionary({{"orderNumber", number}}));
        return reply["data"]["orderStatus"].stringValue();
    }
    // The payment's end through its own completion, and everything it starts (the service's confirmation).
    void finish(const std::string& status) {
        EXPECT_TRUE(PaymentSDK::defaultService()->finishPaymentForTesting(status));
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        settle();
    }
    void openReturnURL(const std::string& url) {
        PaymentSDKGYAdd::gyAdd_handleOpenURL(NSURL::URLWithString(url));
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        settle();
    }
    size_t paymentsStarted() const { return PaymentSDK::defaultService()->calls().countOf("payOrder"); }

    SAChannelModel::Ptr channel;
    SABaseViewController::Ptr root;
    std::shared_ptr<QuietCloudStoragePage> cloudPage;
    SACloudStorageBuyController::Ptr page;
    std::shared_ptr<NSObject> token;
    std::vector<std::shared_ptr<NSObject>> notices;
};

}  // namespace BuyTest
