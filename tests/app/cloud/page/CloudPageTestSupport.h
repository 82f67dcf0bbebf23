#pragma once
// What the tests of a channel's cloud-storage page share: the test's camera and recorder with packages bought
// through the service's own order and payment paths, the page pushed over a root page on a signed-in account,
// its box, the alert and the HUD, forced package lists, and pictures of the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "app/home/ScenePagesTestSupport.h"
#include "cloud/SACloudServiceBoxItemCell.h"
#include "cloud/SACloudStorageController.h"
#include "cloud/SACloudStorageFooterView.h"
#include "cloud/SACloudStorageServiceBoxCell.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"
#include "support/Pixels.h"

namespace CloudPageTest {

using namespace SceneTest;
using NimbravaTest::serviceClientsIdle;

inline const std::string kListPath = "/v1/udms/cloud_storage_package/list";
inline const std::string kStatusPath = "/v1/udms/device/get_cloud_storage_status";
inline const std::string kEnablePath = "/v1/udms/cloud_storage_package/enable";
inline const std::string kUnbindPath = "/v1/udms/cloud_storage_package/unbind_channel";

// One package of a forced list reply.
struct ListedPackage {
    long long id = 0;
    std::string storageName;
    long long freeFlag = 0;
};

// A list reply of code 1000 holding these packages, with the dates and day counts the box reads.
inline std::string listBody(const std::vector<ListedPackage>& packages) {
    std::string items;
    for (const auto& p : packages) {
        if (!items.empty()) items += ",";
        items += "{\"id\":" + std::to_string(p.id) + ",\"storageName\":\"" + p.storageName +
                 "\",\"expireDays\":30,\"validDays\":20,\"freeFlag\":" + std::to_string(p.freeFlag) +
                 ",\"enableTime\":\"2026-12-01 08:00:00\",\"planEnableTime\":\"2027-01-01 00:00:00\"}";
    }
    return "{\"code\":1000,\"msg\":\"ok\",\"data\":{\"items\":[" + items + "]}}";
}

inline CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

class CloudStoragePageTest : public ScenePageTest {
protected:
    void TearDown() override {
        STProgressHUD::dismiss();
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        loop->advance(1);
        page.reset();
        ScenePageTest::TearDown();
    }

    // The camera's only channel as the home card hands it over.
    SAChannelModel::Ptr cameraChannel() const {
        auto channel = NSNew<SAChannelModel>();
        channel->deviceSn = camera;
        channel->channelId = "0";
        channel->channelName = "Door Cam";
        channel->deviceName = "Door Cam";
        return channel;
    }
    // `count` waiting packages for the channel, bought and paid as a user would.
    void buyPackages(int count, const std::string& serial, int channel = 0) {
        if (count <= 0) return;
        for (const auto& order : cloud().addOrders(count, serial, channel, 0, account)) cloud().payOrder(order);
        cloud().reset();
    }
    // The channel's packages of one list status, straight from the service.
    PlistValue listed(const std::string& serial, const std::string& channel, int status) {
        PlistValue reply = post(kListPath, PlistValue::dictionary({{"deviceSn", serial},
                                                                   {"channelId", channel},
                                                                   {"status", PlistValue::array({status})}}));
        EXPECT_EQ(reply["code"].longLongValue(), 1000) << reply["msg"].stringValue();
        return reply["data"]["items"];
    }
    // Puts the channel's first waiting package into effect through the service.
    void enableFirstWaiting(const std::string& serial, const std::string& channel = "0") {
        const PlistValue waiting = listed(serial, channel, 0);
        ASSERT_GT(waiting.count(), 0u);
        PlistValue reply = post(kEnablePath, PlistValue::dictionary({{"deviceSn", serial},
                                                                     {"channelId", channel},
                                                                     {"packageId", waiting[size_t(0)]["id"]}}));
        ASSERT_EQ(reply["code"].longLongValue(), 1000) << reply["msg"].stringValue();
        cloud().reset();
    }

    // The page of the channel pushed over a root page, its first requests answered.
    SACloudStorageController::Ptr open(SADeviceBaseModel::Ptr channel) {
        page = NSNew<SACloudStorageController>();
        page->setChannelModel(std::move(channel));
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        return page;
    }
    // Every request out came home and its block ran, with the requests those blocks sent in turn.
    void answered() {
        for (int round = 0; round < 10; ++round) {
            loop->runUntilIdle();
            EXPECT_TRUE(waitFor([] { return serviceClientsIdle(); }, 20));
            loop->runUntilIdle();
            if (serviceClientsIdle()) break;
        }
        window->layoutIfNeeded();
    }
    size_t sentCount(const std::string& path) const { return sent(path).size(); }

    SACloudStorageServiceBoxCell::Ptr boxCell() const {
        page->tableview()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SACloudStorageServiceBoxCell>(
            page->tableview()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    }
    CGFloat rowHeight(NSInteger row) const {
        return page->tableview()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).size.height;
    }
    CGFloat boxHeight() const { return rowHeight(0); }
    SACloudStorageFooterView::Ptr boxFooter() const {
        auto box = boxCell();
        if (!box) return nullptr;
        box->tableview()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SACloudStorageFooterView>(box->tableview()->footerViewForSection(0));
    }
    SACloudServiceBoxItemCell::Ptr card(NSInteger row) const {
        auto box = boxCell();
        if (!box) return nullptr;
        box->tableview()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SACloudServiceBoxItemCell>(
            box->tableview()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    void press(const UIControl::Ptr& control) {
        loop->advance(0.6);
        control->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        window->layoutIfNeeded();
    }

    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    // The texts of the alert on show, its title first.
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        if (auto alert = shownAlert()) collectTexts(alert, texts);
        return texts;
    }
    static void collectTexts(const UIView::Ptr& view, std::vector<std::string>& texts) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && !label->text().empty())
            texts.push_back(label->text());
        for (const auto& child : view->subviews()) collectTexts(child, texts);
    }
    // A button of the alert on show, then the alert's way out.
    void answerAlert(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert) << "no alert";
        auto button = std::dynamic_pointer_cast<UIControl>(alert->viewWithTag(SAAlertView::firstButtonTag + index));
        ASSERT_TRUE(button) << "no button " << index;
        press(button);
        loop->advance(0.5);
    }
    bool spinnerShows() const { return SVProgressHUD::isVisible() && hudText().empty(); }

    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }

    SACloudStorageController::Ptr page;
};

}  // namespace CloudPageTest
