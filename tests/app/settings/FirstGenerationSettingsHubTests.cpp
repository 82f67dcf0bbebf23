// The settings page of first-generation devices against the local cloud service and its simulated devices:
// opened as the live page opens it (a window linked to the camera on loopback, with and without the basic
// information) and as the home menu opens it (no window), the basic information over the window's data channel
// and the device's faulty answers, the rows by what the model stands for, the rename page's dictionary and its
// reports, leaving, and the deletion of a whole recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "alarm/settings/QZCAlarmSettingViewController.h"
#include "app/settings/FirstGenerationWindowTestSupport.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceMoreHelper.h"
#include "home/SADeviceModel.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/devicelink/SAPreConnect.h"
#include "settings/SADeviceAdvanceSettingController.h"
#include "settings/SANimbravaOneSdInfoController.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SAEditDeviceNameVC.h"

namespace {

using namespace SettingsTest;

using FirstGenerationTest::kDeviceWait;
constexpr int kWindow = 3;  // the live page's selected window

// Hands each answer to the page, as the SDK would, and counts it.
class Forwarder : public NimbravaSendDataDelegate {
public:
    void nimbravaSendDataCallBackChannel(int channel, int state, const NSDictionary& reply) override {
        if (auto to = page.lock()) to->nimbravaSendDataCallBackChannel(channel, state, reply);
        ++count;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::weak_ptr<SANimbravaOneSetController> page;
    std::atomic<int> count{0};
};

class FirstGenerationHubTest : public FirstGenerationTest::FirstGenerationWindowTest {
protected:
    // The device's faults, set before a window links to it, stay for that window's connection.
    void faults(const std::string& dataReply) {
        NimbravaTest::DeviceFaults set;
        set.dataReply = dataReply;
        cloud().setDeviceFaults(firstCamera, set);
    }
    // The page as the live page opens it over the selected window, or as the home menu does (window 0).
    SANimbravaOneSetController::Ptr openHub(const SADeviceBaseModel::Ptr& model, int selectedWindow,
                                            std::map<std::string, std::string> info = {}) {
        auto page = NSNew<SANimbravaOneSetController>();
        page->selectLocalChannel = selectedWindow;
        page->isFromHome = selectedWindow == 0;
        page->setChannelModel(model);
        page->deviceInfoDict = std::move(info);
        page->setRefreshRequestBlock([this](const std::string& text) { requested.push_back(text); });
        page->setRefreshVoidBlock([this](const std::string& text) { renamed.push_back(text); });
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // Before the main queue runs again, so no answer can have come in yet.
        spinnerAtOpen = spinnerShows();
        pendingAtOpen = page->isRequestPending();
        loop->runUntilIdle();
        return page;
    }
    // The test's recorder as the home list gives it whole, and its second channel "Yard".
    SADeviceModel::Ptr wholeRecorder() const {
        auto whole = NSNew<SADeviceModel>();
        whole->deviceSn = recorder;
        whole->deviceName = "Shop";
        whole->accessProtocol = "REDERIRE1";
        whole->deviceType = "NVR";
        whole->isNVR = true;
        return whole;
    }
    SAChannelModel::Ptr recorderChannel() const {
        auto channel = NSNew<SAChannelModel>();
        channel->deviceSn = recorder;
        channel->deviceName = "Shop";
        channel->channelId = "1";
        channel->channelName = "Yard";
        channel->accessProtocol = "REDERIRE1";
        channel->isBelongtoNVR = true;
        return channel;
    }
    // The text of the newest toast on the key window, else empty.
    static std::string keyWindowToast() {
        auto hud = MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow());
        return hud ? hud->label()->text() : std::string();
    }
    bool spinnerShows() const { return SVProgressHUD::isVisible() && hudText().empty(); }
    // Waits until the page's question is answered (or the packet went nowhere).
    bool answeredOn(const SANimbravaOneSetController::Ptr& page) {
        return waitFor([&] { return !page->isRequestPending(); }, kDeviceWait);
    }
    // Sends what another page would send on the window, and waits until the device's answer came to the page.
    void sendAsAnotherPage(int ch, const std::function<void()>& send, const std::function<bool()>& arrived) {
        const size_t before = sends(ch).size();
        send();
        ASSERT_EQ(sends(ch).size(), before + 1);
        ASSERT_TRUE(sends(ch).back().sent);
        ASSERT_TRUE(waitFor(arrived, kDeviceWait));
    }
    std::vector<std::string> titles(const SANimbravaOneSetController::Ptr& page) const {
        std::vector<std::string> found;
        for (const auto& item : page->dataArr()) found.push_back(item->title);
        return found;
    }
    UIViewController::Ptr tapRow(const SANimbravaOneSetController::Ptr& page, NSInteger row) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, 0));
        settle();
        auto top = navigation->topViewController();
        if (top != page) navigation->popViewControllerAnimated(false);
        settle();
        return top;
    }

    std::vector<std::string> requested, renamed;
    bool spinnerAtOpen = false, pendingAtOpen = false;
};

// ---- The basic information ----

TEST_F(FirstGenerationHubTest, FromLiveViewWithoutInformationTheHubAsksTheWindowAndKeepsTheItems) {
    ASSERT_TRUE(link(kWindow));
    sdk->clearDataSendRecord();
    auto page = openHub(cameraModel, kWindow);
    EXPECT_TRUE(pendingAtOpen);
    ASSERT_TRUE(answeredOn(page));
    settle();

    // One 8-byte basic-information packet on the window: type 0x4005, sub-type 1.
    const auto sent = sends(kWindow);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].sent);
    EXPECT_EQ(sent[0].dataType, SAOneSendData::kSetting);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0x05, 0x40, 0, 0, 1, 0, 0, 0}));
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(page->deviceInfoDict.at("SerialNumber"), firstCamera);
    EXPECT_EQ(page->deviceInfoDict.at("DeviceName"), "Front door");
    EXPECT_EQ(page->deviceInfoDict.at("DeviceType"), "IPC");
    EXPECT_EQ(navigation->topViewController(), page);

    // The rows and the pages they open, each with the window.
    EXPECT_EQ(titles(page), (std::vector<std::string>{localized("device_storage_set"), localized("device_alarm_Set"),
                                                       localized("device_high_set")}));
    auto storage = std::dynamic_pointer_cast<SANimbravaOneSdInfoController>(tapRow(page, 0));
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->channelModel(), cameraModel);
    EXPECT_EQ(storage->selectLocalChannel, kWindow);
    // The alarm page asks again as it appears; unanswered, it still holds what it was given.
    script("basic_info", "silent");
    auto alarm = std::dynamic_pointer_cast<QZCAlarmSettingViewController>(tapRow(page, 1));
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->deviceModel(), cameraModel);
    EXPECT_EQ(alarm->selectChannel, kWindow);
    EXPECT_EQ(alarm->deviceInfoDict, page->deviceInfoDict);
    EXPECT_EQ(alarm->title(), localized("alarm_set"));
    script("basic_info", "");
    auto advanced = std::dynamic_pointer_cast<SADeviceAdvanceSettingController>(tapRow(page, 2));
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->channelModel(), cameraModel);
    EXPECT_EQ(advanced->selectLocalChannel, kWindow);
    // A row beyond the list opens nothing.
    EXPECT_EQ(tapRow(page, 3), page);
    picture("settings-first-camera.png");
}

TEST_F(FirstGenerationHubTest, FromLiveViewWithInformationNothingIsAskedAndTheAlarmPageGetsIt) {
    ASSERT_TRUE(link(kWindow));
    sdk->clearDataSendRecord();
    const std::map<std::string, std::string> info{{"DeviceName", "Front door"}, {"bAlarmEnable", "1"}};
    auto page = openHub(cameraModel, kWindow, info);
    settle();
    EXPECT_FALSE(pendingAtOpen);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->isRequestPending());
    EXPECT_TRUE(sends(kWindow).empty());
    script("basic_info", "silent");
    auto alarm = std::dynamic_pointer_cast<QZCAlarmSettingViewController>(tapRow(page, 1));
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->deviceInfoDict, info);
}

// Without a window that carries the packet (from home the window is 0), no answer can come: the page says so at
// once instead of a spinner that holds the screen for 30 s.
TEST_F(FirstGenerationHubTest, WithoutAConnectedWindowThePageSaysSoAndStaysUsable) {
    for (const int windowNumber : {0, 5}) {
        SCOPED_TRACE(windowNumber);
        auto page = openHub(cameraModel, windowNumber);
        bool spun = spinnerAtOpen;
        ASSERT_TRUE(waitFor([&] {
            spun = spun || spinnerShows();
            return !page->isRequestPending();
        }, kDeviceWait));
        EXPECT_FALSE(spun);
        settle();
        EXPECT_EQ(hudText(), localized("device_not_connected"));
        EXPECT_FALSE(spinnerShows());
        EXPECT_EQ(navigation->topViewController(), page);
        if (windowNumber) {
            ASSERT_EQ(sends(windowNumber).size(), 1u);
            EXPECT_FALSE(sends(windowNumber)[0].sent);
        }
        auto alarm = std::dynamic_pointer_cast<QZCAlarmSettingViewController>(tapRow(page, 1));
        ASSERT_TRUE(alarm);
        EXPECT_TRUE(alarm->deviceInfoDict.empty());
        EXPECT_EQ(alarm->selectChannel, windowNumber);
        loop->advance(STProgressHUD::afterDismissDelay);
    }
}

// The home menu gives the page no window: a camera's page says it is not connected, a whole recorder (the menu
// marks it) offers its deletion, and what the page asks of the list reaches the menu's opener.
TEST_F(FirstGenerationHubTest, TheHomeMenuOpensThePageWithoutAWindow) {
    auto helper = SADeviceMoreHelper::shareHelper();
    std::vector<std::string> toHome;
    helper->setRefreshRequestBlock([&](const std::string& text) { toHome.push_back(text); });
    auto camera = std::dynamic_pointer_cast<SANimbravaOneSetController>(helper->pageForKey("DeviceSet", cameraModel));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->selectLocalChannel, 0);
    EXPECT_TRUE(camera->deviceInfoDict.empty());
    show(NSNew<SABaseViewController>());
    navigation->pushViewController(camera, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(answeredOn(camera));
    settle();
    EXPECT_EQ(hudText(), localized("device_not_connected"));
    EXPECT_EQ(camera->dataArr().size(), 3u);
    ASSERT_TRUE(camera->refreshRequestBlock());
    camera->refreshRequestBlock()("");
    EXPECT_EQ(toHome, std::vector<std::string>{""});

    auto whole = wholeRecorder();
    whole->isNVR = false;
    auto recorderPage = std::dynamic_pointer_cast<SANimbravaOneSetController>(helper->pageForKey("DeviceSet", whole));
    ASSERT_TRUE(recorderPage);
    EXPECT_TRUE(whole->isNVR);
    navigation->pushViewController(recorderPage, false);
    window->layoutIfNeeded();
    EXPECT_TRUE(recorderPage->dataArr().empty());
    EXPECT_TRUE(recorderPage->footView());
    helper->setRefreshRequestBlock({});
    loop->advance(STProgressHUD::afterDismissDelay);
}

// Only the basic information acts; other answers on the window only hide the spinner, and the page still waits.
TEST_F(FirstGenerationHubTest, OnlyTheBasicInformationActsOtherKindsOnlyHideTheSpinner) {
    faults("silent");
    ASSERT_TRUE(link(kWindow));
    faults("");
    ASSERT_TRUE(link(4));
    auto page = openHub(cameraModel, kWindow);
    // The spinner once the packet is out.
    ASSERT_TRUE(waitFor([&] { return spinnerShows(); }, kDeviceWait));
    ASSERT_TRUE(sends(kWindow).back().sent);

    // Kind 2: the SD card's answer on the other window.
    sendAsAnotherPage(4, [] { SAOneSendData::getSdInfoWithchannel(4); }, [] { return !SVProgressHUD::isVisible(); });
    EXPECT_TRUE(page->isRequestPending());
    EXPECT_TRUE(page->deviceInfoDict.empty());
    EXPECT_EQ(navigation->topViewController(), page);

    // Kind 0: the device's refusal of a packet it does not know.
    STProgressHUD::show();
    sendAsAnotherPage(4, [] {
        const uint8_t unknown[8] = {0x05, 0x40, 0, 0, 9, 0, 0, 0};
        QZSPlayerSDK::shareInstanceSDK()->QZSNimbravaSendData(4, SAOneSendData::kSetting, unknown, 8);
    }, [] { return !SVProgressHUD::isVisible(); });
    EXPECT_TRUE(page->isRequestPending());
    EXPECT_TRUE(page->deviceInfoDict.empty());

    // Kind 1002 with items: kept, the question answered.
    STProgressHUD::show();
    sendAsAnotherPage(4, [] { SAOneSendData::sendRemoteGetBasicInfo(4); }, [&] { return !page->isRequestPending(); });
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(page->deviceInfoDict.at("SerialNumber"), firstCamera);
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(FirstGenerationHubTest, BasicInformationWithoutItemsClosesThePage) {
    faults("empty_msg");
    ASSERT_TRUE(link(kWindow));
    auto page = openHub(cameraModel, kWindow);
    ASSERT_TRUE(answeredOn(page));
    EXPECT_EQ(hudText(), localized("get_data_fail"));
    settle();
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_TRUE(page->deviceInfoDict.empty());
}

// Once its own question is answered, an empty basic information asked by another page leaves this one open.
TEST_F(FirstGenerationHubTest, AnotherPagesEmptyBasicInformationLeavesThePageAlone) {
    ASSERT_TRUE(link(kWindow));
    auto page = openHub(cameraModel, kWindow);
    ASSERT_TRUE(answeredOn(page));
    settle(3);
    const auto kept = page->deviceInfoDict;
    ASSERT_FALSE(kept.empty());
    faults("empty_msg");
    ASSERT_TRUE(link(4));
    // The page stays the receiver; the forwarder only tells the test when the device's answer was handed on.
    auto forwarder = std::make_shared<Forwarder>();
    forwarder->page = page;
    sdk->setNimbravaSendDataDelegate(forwarder);
    sendAsAnotherPage(4, [] { SAOneSendData::sendRemoteGetBasicInfo(4); }, [&] { return forwarder->count > 0; });
    loop->runUntilIdle();
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->deviceInfoDict, kept);
    EXPECT_NE(hudText(), localized("get_data_fail"));
}

// A device that never answers: the spinner goes with the HUD's own safety dismissal; the rows stay usable.
TEST_F(FirstGenerationHubTest, ASilentDeviceLeavesTheSpinnerUntilItsSafetyDismissal) {
    faults("silent");
    ASSERT_TRUE(link(kWindow));
    auto page = openHub(cameraModel, kWindow);
    ASSERT_TRUE(waitFor([&] { return spinnerShows(); }, kDeviceWait));
    ASSERT_TRUE(sends(kWindow).back().sent);
    loop->advance(STProgressHUD::afterDismissDelay - 1);
    EXPECT_TRUE(spinnerShows());
    loop->advance(1.5);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(navigation->topViewController(), page);
    auto alarm = std::dynamic_pointer_cast<QZCAlarmSettingViewController>(tapRow(page, 1));
    ASSERT_TRUE(alarm);
    EXPECT_TRUE(alarm->deviceInfoDict.empty());
}

// ---- What the model stands for ----

TEST_F(FirstGenerationHubTest, ARecorderHasOnlyTheDeleteButtonAndItsChannelOnlyTheHeader) {
    auto whole = wholeRecorder();
    sdk->clearDataSendRecord();
    auto page = openHub(whole, 0);
    settle();
    EXPECT_TRUE(page->dataArr().empty());
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "no question, no text";
    EXPECT_TRUE(sdk->dataSendRecord().empty());
    ASSERT_TRUE(page->footView());
    EXPECT_EQ(page->tableView()->tableFooterView(), page->footView());
    EXPECT_EQ(page->footView()->frame().size, CGSizeMake(375, 54));
    ASSERT_EQ(page->footView()->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<UIButton>(page->footView()->subviews()[0]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), CGRectMake(0, 10, 375, 44));
    EXPECT_EQ(button->currentTitle(), localized("delete"));
    EXPECT_EQ(button->tag(), 0);
    EXPECT_EQ(page->tableView()->style(), UITableViewStylePlain);
    EXPECT_EQ(page->tableView()->rowHeight(), 48);
    EXPECT_EQ(page->tableView()->frame(), page->view()->bounds());
    EXPECT_EQ(page->headerView()->frame(), CGRectMake(0, 0, 375, 110));
    EXPECT_EQ(page->title(), localized("device_set_name"));
    picture("settings-first-recorder.png");

    navigation->popViewControllerAnimated(false);
    auto channel = recorderChannel();
    auto channelPage = openHub(channel, 0);
    settle();
    EXPECT_TRUE(channelPage->dataArr().empty());
    EXPECT_FALSE(channelPage->footView());
    EXPECT_FALSE(channelPage->tableView()->tableFooterView());
    EXPECT_TRUE(sdk->dataSendRecord().empty());
    EXPECT_EQ(channelPage->headerView()->titleLabel()->text(), "Yard");
}

// ---- Rename ----

// The rename page gets the device's own protocol and kind, so a recorder's channel is renamed as a channel.
TEST_F(FirstGenerationHubTest, TheRenamePageGetsTheDevicesDictionaryPerProtocol) {
    struct Case {
        const char* name;
        std::string protocol;
        bool channel;
        std::string shareType;
        std::string deviceName;
    };
    for (const Case& item : {Case{"first-generation camera", "REDERIRE1", false, "INIT", "Front door"},
                             Case{"first-generation recorder channel", "REDERIRE1", true, "INIT", "Yard"},
                             Case{"second-generation channel", "ROROZEDA2", true, "INIT", "Hall"},
                             Case{"second-generation camera shared to the account", "ROROZEDA2", false, "SHARED", "Hall"},
                             Case{"cloud camera", "PUBLICCLOUD", false, "INIT", "Garden"},
                             Case{"camera without a name", "REDERIRE1", false, "INIT", ""}}) {
        SCOPED_TRACE(item.name);
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = "NBV100000001";
        model->channelId = item.channel ? "2" : "0";
        model->accessProtocol = item.protocol;
        model->isBelongtoNVR = item.channel;
        model->shareType = item.shareType;
        (item.channel ? model->channelName : model->deviceName) = item.deviceName;
        const auto facts = SANimbravaOneSetController::renamePage(model)->setModel();
        const std::string expectedName = item.deviceName.empty() ? (item.channel ? "NBV100000001_3" : "NBV100000001") : item.deviceName;
        EXPECT_EQ(facts->fact("deviceName").stringValue(), expectedName);
        EXPECT_EQ(facts->fact("deviceSn").stringValue(), "NBV100000001");
        EXPECT_EQ(facts->fact("channelId").stringValue(), item.channel ? "2" : "0");
        EXPECT_EQ(facts->fact("onlineState").stringValue(), "ONLINE");
        EXPECT_EQ(facts->fact("isBelongtoNVR").stringValue(), item.channel ? "1" : "0");
        EXPECT_EQ(facts->fact("accessProtocol").stringValue(), item.protocol);
        if (item.shareType == "SHARED") {
            EXPECT_EQ(facts->fact("deviceDetail").stringValue(), "1");
            EXPECT_TRUE(facts->fact("shareNumber").isString());
            EXPECT_EQ(facts->fact("shareNumber").stringValue(), "");
        } else {
            EXPECT_TRUE(facts->fact("deviceDetail").isNull());
            EXPECT_TRUE(facts->fact("shareNumber").isNull());
        }
        EXPECT_EQ(facts->dict->size(), item.shareType == "SHARED" ? 8u : 6u);
    }
}

// The header of a recorder's channel opens its rename, which the service takes as the channel's new name.
TEST_F(FirstGenerationHubTest, ARecorderChannelIsRenamedAsAChannelAndTheNameShowsAtOnce) {
    auto channel = recorderChannel();
    auto page = openHub(channel, 0);
    settle();
    page->headerView()->tapped();
    settle();
    auto rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
    ASSERT_TRUE(rename);
    ASSERT_TRUE(rename->renameWithTitle("Porch"));
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/edit_qmv_channel_name").empty() && idle(); }, 20));
    settle();
    EXPECT_TRUE(sent("/v1/udms/device/edit_device_name").empty()) << "not the whole recorder";
    const PlistValue body = sent("/v1/udms/device/edit_qmv_channel_name").back();
    EXPECT_EQ(body["deviceSn"].stringValue(), recorder);
    EXPECT_EQ(body["channelName"].stringValue(), "Porch");
    EXPECT_EQ(body["channelId"].longLongValue(), 1);
    EXPECT_EQ(channel->mName(), "Porch");
    EXPECT_EQ(page->headerView()->titleLabel()->text(), "Porch");
    EXPECT_EQ(renamed, std::vector<std::string>{"1"});
}

// Only "1" renames; "3" (the device refused, offline) and any other text go to the opener as they came, the name
// kept. What the rename page asks of the list goes on unchanged.
TEST_F(FirstGenerationHubTest, TheRenamePagesReportsReachTheOpenerAsTheyCame) {
    struct Case {
        std::string report;
        std::string name;
        std::vector<std::string> opener;
    };
    for (const Case& item : {Case{"3", "Front door", {"3"}}, Case{"1", "Porch", {"1"}}, Case{"", "Front door", {""}}}) {
        SCOPED_TRACE(item.report);
        cameraModel->deviceName = "Front door";
        renamed.clear();
        requested.clear();
        auto page = openHub(cameraModel, 0, {{"DeviceName", "Front door"}});
        page->headerViweDidTap();
        settle();
        auto rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
        ASSERT_TRUE(rename);
        (*rename->setModel()->dict)["deviceName"] = "Porch";
        rename->reportRefresh(item.report);
        EXPECT_EQ(cameraModel->mName(), item.name);
        EXPECT_EQ(page->headerView()->titleLabel()->text(), item.name);
        EXPECT_EQ(renamed, item.opener);
        EXPECT_TRUE(requested.empty());
        ASSERT_TRUE(rename->refreshRequestBlock());
        rename->refreshRequestBlock()("1");
        EXPECT_EQ(requested, std::vector<std::string>{"1"});
    }
}

// The rename page of the service refusing an offline device reports "3": the header keeps the name.
TEST_F(FirstGenerationHubTest, AnOfflineRefusalKeepsTheName) {
    auto page = openHub(cameraModel, 0, {{"DeviceName", "Front door"}});
    page->headerViweDidTap();
    settle();
    auto rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
    ASSERT_TRUE(rename);
    cloud().force(refusedUndone("/v1/udms/device/edit_device_name", 3004));
    ASSERT_TRUE(rename->renameWithTitle("Porch"));
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/edit_device_name").empty() && idle(); }, 20));
    settle();
    EXPECT_EQ(sent("/v1/udms/device/edit_device_name").back()["accessProtocol"].stringValue(), "REDERIRE1");
    EXPECT_EQ(cameraModel->mName(), "Front door");
    EXPECT_EQ(page->headerView()->titleLabel()->text(), "Front door");
    EXPECT_EQ(renamed, std::vector<std::string>{"3"});
}

// ---- Leaving and deleting ----

TEST_F(FirstGenerationHubTest, BackDisconnectsTheWindowsChannel) {
    ASSERT_TRUE(link(kWindow));
    ASSERT_TRUE(link(4));
    auto page = openHub(cameraModel, kWindow, {{"DeviceName", "Front door"}});
    settle();
    sdk->clearConnectionRecord();
    page->back();
    settle();
    EXPECT_NE(navigation->topViewController(), page);
    const auto record = sdk->connectionRecord();
    EXPECT_EQ(std::count(record.begin(), record.end(), "disconnect:" + std::to_string(kWindow)), 1);
    EXPECT_EQ(std::count(record.begin(), record.end(), "disconnect:4"), 0);
}

TEST_F(FirstGenerationHubTest, AConfirmedDeletionRemovesTheRecorderAndGoesToTheRootASecondLater) {
    auto whole = wholeRecorder();
    auto page = openHub(whole, kWindow);
    settle();
    int posted = 0;
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationDeleteDeviceComplete, nullptr, nullptr, [&](const NSNotification&) { ++posted; });
    page->deleteClick();
    settle();
    auto alert = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->type(), 0) << "a whole recorder is no channel";
    sdk->clearConnectionRecord();
    alert->btnClick(alert->agreeBtn());
    alert->btnClick(alert->sureBtn());
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/del_devices").empty() && idle(); }, 20));
    loop->runUntilIdle();
    const PlistValue body = sent("/v1/udms/device/del_devices").back();
    ASSERT_EQ(body["devices"].count(), 1u);
    EXPECT_EQ(body["devices"][0]["deviceSn"].stringValue(), recorder);
    EXPECT_EQ(keyWindowToast(), localized("device_delete_success"));
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(requested, std::vector<std::string>{""});
    loop->advance(0.9);
    EXPECT_EQ(navigation->topViewController(), page);
    loop->advance(0.2);
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    const auto record = sdk->connectionRecord();
    EXPECT_EQ(std::count(record.begin(), record.end(), "disconnect:" + std::to_string(kWindow)), 0)
        << "the root pop leaves the window connected";
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST_F(FirstGenerationHubTest, ARefusedDeletionShowsTheCodesTextAndThePageStays) {
    auto whole = wholeRecorder();
    auto page = openHub(whole, 0);
    settle();
    cloud().force(refusedUndone("/v1/udms/device/del_devices", 3001));
    page->deviceDeleteRequest();
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/del_devices").empty() && idle(); }, 20));
    loop->runUntilIdle();
    EXPECT_FALSE(hudText().empty());
    EXPECT_TRUE(requested.empty());
    loop->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), page);
}

}  // namespace
