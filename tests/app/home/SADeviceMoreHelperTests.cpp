/*
 * Follows the menu of a home page device from the tap to the page it opens. SADeviceMoreHelper
 * asks the service about the record, presents an SAHomeDeviceSetVC with the keys that fit it, and
 * pushes the page of a picked key. The fixture builds a tab bar with one navigation stack, so the
 * menu is found as what the tab bar presents and a page as the top of the stack. Tests force
 * replies by the end of the request path and count what was sent. The helper is shared by the
 * process, so SetUp clears its delegate and blocks.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "messages/legacy/QZCSecondAlarmViewController.h"
#include "app/home/HomeServiceTest.h"
#include "cloud/SACloudStorageController.h"
#include "common/hud/STProgressHUD.h"
#include "home/SADeviceModel.h"
#include "home/SADeviceMoreHelper.h"
#include "home/SAHomeDeviceSetVC.h"
#include "live/SAAllConnectViewController.h"
#include "live/SARTVideoPreviewViewController.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "settings/SADeviceSetVC.h"
#include "settings/SALinkSettingController.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/SANimbravaSecondSetController.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "share/SAShareAllowViewController.h"
#include "share/SASharePersonsViewController.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

using NimbravaTest::ForcedReply;
using NimbravaTest::kCloudCamera;
using NimbravaTest::kRecorder;
using NimbravaTest::kRelayCamera;

// Keeps the order of the items, so the comparisons check the order of the menu as well as its
// content.
std::vector<std::string> keysOf(const std::vector<NSDictionary>& items) {
    std::vector<std::string> keys;
    for (const auto& item : items) keys.push_back(item.at("key").stringValue());
    return keys;
}

// The defaults describe a camera of one's own on channel "0". nvrChannel makes it channel "2" of a
// recorder, and the shareType "SHARED" makes it somebody else's device. Channel and device get
// different names, "Cam A" and "Device A" for the serial A, so a page that takes the wrong one is
// noticed.
SAChannelModel::Ptr channelRecord(const std::string& serial, const std::string& protocol,
                            SADeviceBaseModel::Abilities abilities = {}, bool nvrChannel = false,
                            const std::string& shareType = "INIT") {
    auto record = NSNew<SAChannelModel>();
    record->deviceSn = serial;
    record->channelId = nvrChannel ? "2" : "0";
    record->channelName = "Cam " + serial;
    record->deviceName = "Device " + serial;
    record->accessProtocol = protocol;
    record->ability = std::move(abilities);
    record->isBelongtoNVR = nvrChannel;
    record->shareType = shareType;
    return record;
}

class SADeviceMoreHelperTest : public NimbravaTest::HomeServiceTest {
protected:
    void SetUp() override {
        HomeServiceTest::SetUp();
        homeRoot = NSNew<SABaseViewController>();
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(homeRoot);
        tabs = NSNew<UITabBarController>();
        tabs->setViewControllers({stack});
        window->setRootViewController(tabs);
        // Lets the change of root finish before a test presents anything on it.
        loop->advance(1);
        helper = SADeviceMoreHelper::shareHelper();
        helper->setDelegate(nullptr);
        helper->setRefreshRequestBlock({});
        helper->setRefreshVoidBlock({});
    }
    // Menu and message are taken down and the loop runs on before the base class goes, so that
    // dismissals still under way end while the window exists.
    void TearDown() override {
        closeMenu();
        STProgressHUD::dismiss();
        loop->advance(2);
        HomeServiceTest::TearDown();
    }
    // Null when nothing is presented, and also when the tab bar presents something other than the
    // menu.
    SAHomeDeviceSetVC::Ptr menu() const { return std::dynamic_pointer_cast<SAHomeDeviceSetVC>(tabs->presentedViewController()); }
    void closeMenu() {
        if (tabs->presentedViewController()) tabs->dismissViewControllerAnimated(false, {});
        loop->advance(1);
    }
    // Opens the record's menu and lets every request of the way answer.
    void openMenu(const SADeviceBaseModel::Ptr& record) {
        // Does not assert that the menu came: after three seconds it simply goes on, so callers
        // check menu() themselves.
        helper->startShowAlertAction(record);
        waitFor([&] { return menu() != nullptr; }, 3);
        loop->advance(1);
    }
    UIViewController::Ptr topOfHome() const { return stack->topViewController(); }

    UITabBarController::Ptr tabs;
    UINavigationController::Ptr stack;
    SABaseViewController::Ptr homeRoot;
    SADeviceMoreHelper::Ptr helper;
};

TEST_F(SADeviceMoreHelperTest, OwnMenusFollowProtocolAbilitiesAndPlace) {
    const SADeviceBaseModel::Abilities storage = {"localstorage"};
    struct Case {
        const char* name;
        SAChannelModel::Ptr record;
        std::vector<std::string> keys;
    };
    // The rows fix these rules. A cloud device starts with CloudStorage; another camera starts
    // with LinkSet, which recorder channels lack along with DeviceShare. PlayBack needs a storage
    // ability on a cloud device but not on the two other protocols. DeviceSet is missing only for
    // the first generation camera that is not on a recorder. PrivatePattern needs the
    // physicalcover ability and never shows for a recorder channel.
    const Case cases[] = {
        {"cloud camera, cover and storage", channelRecord("A", "PUBLICCLOUD", {"physicalcover", "cloudstorage"}),
         {"CloudStorage", "DeviceShare", "PlayBack", "DeviceSet", "AlarmMessage", "PrivatePattern"}},
        {"cloud camera, nothing", channelRecord("A", "PUBLICCLOUD"), {"CloudStorage", "DeviceShare", "DeviceSet", "AlarmMessage"}},
        {"second generation with cover", channelRecord("A", "ROROZEDA2", {"physicalcover"}),
         {"LinkSet", "DeviceShare", "PlayBack", "DeviceSet", "AlarmMessage", "PrivatePattern"}},
        {"first generation, no cover", channelRecord("A", "REDERIRE1"), {"LinkSet", "DeviceShare", "PlayBack", "AlarmMessage"}},
        {"cloud NVR channel with storage", channelRecord("A", "PUBLICCLOUD", storage, true),
         {"CloudStorage", "PlayBack", "DeviceSet", "AlarmMessage"}},
        {"cloud NVR channel, no storage", channelRecord("A", "PUBLICCLOUD", {}, true), {"CloudStorage", "DeviceSet", "AlarmMessage"}},
        {"first generation NVR channel with cover", channelRecord("A", "REDERIRE1", {"physicalcover"}, true),
         {"PlayBack", "DeviceSet", "AlarmMessage"}},
        {"second generation NVR channel", channelRecord("A", "ROROZEDA2", {}, true), {"PlayBack", "DeviceSet", "AlarmMessage"}},
    };
    // ownDeviceItems works from the record alone, so the table needs neither a service nor an open
    // menu.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(SADeviceMoreHelper::ownDeviceItems(*c.record)), c.keys);
    }
}

TEST_F(SADeviceMoreHelperTest, ACoveredOwnCameraAsksItsPrivacyStateBeforeItsUnreadCount) {
    auto door = channelRecord(kRelayCamera, "ROROZEDA2", {"physicalcover"});
    cloud->force({"/privacy_hide_get_param", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"enable":true}})")});
    cloud->force({"/alarm_msg/badges", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"unreadCount":7}})")});
    openMenu(door);
    ASSERT_TRUE(menu());
    // Compares the whole request log, so the check covers the order and also rules out any further
    // request on the way.
    PlistValue all = cloud->requests();
    std::vector<std::string> paths;
    for (size_t i = 0; i < all.count(); ++i) paths.push_back(all[i]["path"].stringValue());
    ASSERT_EQ(paths, (std::vector<std::string>{"/v1/udms/device/privacy_hide_get_param", "/v1/uac/alarm_msg/badges"}));
    // The record holds the id as the text "0". The ASSERT above makes sure that entry 0 is the
    // privacy query.
    EXPECT_EQ(all[0]["body"]["channelId"], PlistValue(0LL)) << "sent as a number";
    // The answers are written into the record itself: enable from the privacy reply, 7 from the
    // badge reply.
    EXPECT_TRUE(door->enable);
    EXPECT_EQ(door->unreadCount, 7);
    EXPECT_EQ(keysOf(menu()->sets()),
              (std::vector<std::string>{"LinkSet", "DeviceShare", "PlayBack", "DeviceSet", "AlarmMessage", "PrivatePattern"}));
    EXPECT_EQ(menu()->model(), door);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SADeviceMoreHelper_own.png")));
}

TEST_F(SADeviceMoreHelperTest, FailedStateAndCountQueriesStillOpenTheMenuWithThePreviousValues) {
    // Each row spoils both queries in the same way: a refusal, JSON that breaks off, a dropped
    // connection, and last a success code with data of the wrong type, a text where a flag belongs
    // and a list where an object belongs.
    const ForcedReply faults[][2] = {
        {{"/privacy_hide_get_param", 1003L}, {"/alarm_msg/badges", 1003L}},
        {{"/privacy_hide_get_param", {}, false, 0, std::string("{")}, {"/alarm_msg/badges", {}, false, 0, std::string("[1")}},
        {{"/privacy_hide_get_param", {}, false, 0, std::nullopt, 0, true, -1}, {"/alarm_msg/badges", {}, false, 0, std::nullopt, 0, true, -1}},
        {{"/privacy_hide_get_param", {}, false, 0, std::string(R"({"code":1000,"data":{"enable":"yes"}})")},
         {"/alarm_msg/badges", {}, false, 0, std::string(R"({"code":1000,"data":[]})")}},
    };
    for (const auto& pair : faults) {
        // Labels the round with the forced body if there is one, else with the kind of failure.
        SCOPED_TRACE(pair[0].body.value_or(pair[0].drop ? "dropped" : "refused"));
        cloud->reset();
        cloud->force(pair[0]);
        cloud->force(pair[1]);
        auto door = channelRecord(kRelayCamera, "ROROZEDA2", {"physicalcover"});
        // Values other than false and 0, so that a failed answer read as an empty one would show
        // as a change.
        door->enable = true;
        door->unreadCount = 3;
        openMenu(door);
        ASSERT_TRUE(menu());
        EXPECT_TRUE(door->enable);
        EXPECT_EQ(door->unreadCount, 3);
        closeMenu();
    }
}

TEST_F(SADeviceMoreHelperTest, SharedAndRecorderChannelsSkipThePrivacyState) {
    // Both records have the physicalcover ability, which makes a camera of one's own ask for its
    // state. The recorder flag in the first and the share type in the second each have to stop
    // that query.
    for (const auto& record : {channelRecord(kRelayCamera, "ROROZEDA2", {"physicalcover"}, true),
                               channelRecord(kRelayCamera, "ROROZEDA2", {"physicalcover"}, false, "SHARED")}) {
        cloud->reset();
        // Matters for the shared record only. With an empty share list its menu does not open, yet
        // the badge query is expected once, so that query does not depend on the share being
        // found.
        cloud->force({"/share/shareToMe", {}, false, 0, std::string(R"({"code":1000,"data":[]})")});
        openMenu(record);
        EXPECT_EQ(sentTo("/v1/udms/device/privacy_hide_get_param"), 0u);
        EXPECT_EQ(sentTo("/v1/uac/alarm_msg/badges"), 1u);
        closeMenu();
    }
}

TEST_F(SADeviceMoreHelperTest, TheSpinnerGoesAfterThirtySecondsWhenTheCountNeverComes) {
    // The reply is held back, so that the loop's clock can run past the limit before it arrives.
    cloud->force({"/alarm_msg/badges", {}, false, 0, std::nullopt, 1500});
    auto yard = channelRecord(kCloudCamera, "PUBLICCLOUD");
    helper->startShowAlertAction(yard);
    loop->advance(0.5);
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // Half a second has gone by already, so the full limit on top ends safely behind it.
    loop->advance(SADeviceMoreHelper::kProgressSafetySeconds);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    waitFor([&] { return menu() != nullptr; }, 5);  // the late answer (or the time-out) is let through
}

TEST_F(SADeviceMoreHelperTest, ASharedDeviceGetsTheMenuOfItsOwnShareOnly) {
    auto shared = channelRecord("SHARED0001", "PUBLICCLOUD", {}, false, "SHARED");
    // The first record belongs to another device. A lookup that just took the first entry would
    // give the number 9 and not 42.
    const std::string mine =
        R"({"code":1000,"data":[{"deviceSn":"OTHER","shareNumber":"9","permission":{"cloudRecord":true}},)"
        R"({"deviceSn":"SHARED0001","shareNumber":"42","permission":{"cloudRecord":true,"alarmMsg":true}}]})";
    struct Case {
        const char* name;
        ForcedReply reply;
        bool menuShown;
        std::string hud;
    };
    // A menu comes only with a record that matches the serial and has a share number. An empty
    // list, another device's record and a record without a number all end with the same text.
    const Case cases[] = {
        {"its own record", {"/share/shareToMe", {}, false, 0, mine}, true, ""},
        {"refused", {"/share/shareToMe", 3007L}, false, NSLocalizedString("message_code_3007", "")},
        {"malformed", {"/share/shareToMe", {}, false, 0, std::string("{")}, false, ""},
        {"dropped", {"/share/shareToMe", {}, false, 0, std::nullopt, 0, true, -1}, false, ""},
        {"no record", {"/share/shareToMe", {}, false, 0, std::string(R"({"code":1000,"data":[]})")}, false,
         NSLocalizedString("home_share_missing", "")},
        {"another device's record", {"/share/shareToMe", {}, false, 0,
                                     std::string(R"({"code":1000,"data":[{"deviceSn":"OTHER","shareNumber":"9"}]})")},
         false, NSLocalizedString("home_share_missing", "")},
        {"no share number", {"/share/shareToMe", {}, false, 0,
                             std::string(R"({"code":1000,"data":[{"deviceSn":"SHARED0001","permission":{}}]})")},
         false, NSLocalizedString("home_share_missing", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Request log and message are cleared for each case. The wait below looks for exactly one
        // share request and for any text, so a request left in the log would keep it from ending
        // and an old text would end it too early.
        cloud->reset();
        STProgressHUD::dismiss();
        loop->advance(1);
        cloud->force(c.reply);
        helper->startShowAlertAction(shared);
        waitFor([&] { return sentTo("/v1/udms/device/share/shareToMe") == 1 && (menu() || !hudText().empty()); }, 3);
        loop->advance(0.5);
        EXPECT_EQ(menu() != nullptr, c.menuShown);
        // An empty hud means that the case leaves the text unchecked, not that no text is
        // expected.
        if (!c.hud.empty()) EXPECT_EQ(hudText(), c.hud);
        if (c.menuShown) {
            // The number of the second record in the list, the one whose serial matches.
            EXPECT_EQ(helper->shareDict().at("shareNumber").stringValue(), "42");
            // No storage ability on a cloud device: no playback even with the permission.
            EXPECT_EQ(keysOf(menu()->sets()), (std::vector<std::string>{"ShareDetail", "DeviceDetail", "AlarmMessage"}));
            EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SADeviceMoreHelper_shared.png")));
        }
        closeMenu();
    }
}

// The camera another account shares with the demo account, its record from the service's own device list and
// its menu from the service's own share record, nothing forced: the share's playback and alarm rights show.
TEST_F(SADeviceMoreHelperTest, ASharedDevicesMenuFollowsTheServicesOwnShare) {
    NimbravaTest::Answers list;
    SAHomeModuleRequest::getDeviceListWithParame({}, list.success(), list.fail());
    ASSERT_TRUE(waitFor([&] { return list.answered() == 1; }, 10));
    SAChannelModel::Ptr shared;
    // The loop has no break, so with several matches the last one counts. The ASSERT below catches
    // a list without any.
    for (const auto& device : mj_objectArrayWithKeyValuesArray<SADeviceModel>(list.reply["data"]["deviceList"]))
        // The share with every right; the card-only Porch camera has its own tests.
        if (device->shareType == "SHARED" && !device->channelList.empty() && device->deviceSn != "NBV700000007")
            shared = device->channelList[0];
    ASSERT_TRUE(shared);
    openMenu(shared);
    ASSERT_TRUE(menu());
    EXPECT_EQ(keysOf(menu()->sets()), (std::vector<std::string>{"ShareDetail", "PlayBack", "DeviceDetail", "AlarmMessage"}));
    const PlistValue permission = helper->shareDict().at("permission");
    EXPECT_TRUE(permission["localRecord"].boolValue());
    EXPECT_FALSE(permission["ptz"].boolValue());
}

TEST_F(SADeviceMoreHelperTest, EachKeyOpensItsPageWithItsProperties) {
    // One record for each protocol, as the page behind a key often depends on it: door is second
    // generation, first is a first generation recorder channel, yard is a cloud camera. pageForKey
    // hands the page back, so its properties can be read without a push.
    auto door = channelRecord(kRelayCamera, "ROROZEDA2", {"localstorage"});
    auto first = channelRecord(kRecorder, "REDERIRE1", {}, true);
    auto yard = channelRecord(kCloudCamera, "PUBLICCLOUD", {"cloudstorage"});

    auto cloudPage = std::dynamic_pointer_cast<SACloudStorageController>(helper->pageForKey("CloudStorage", yard));
    ASSERT_TRUE(cloudPage);
    EXPECT_EQ(cloudPage->channelModel(), yard);

    auto share = std::dynamic_pointer_cast<SASharePersonsViewController>(helper->pageForKey("DeviceShare", door));
    ASSERT_TRUE(share);
    EXPECT_EQ(share->devideSn, kRelayCamera);
    // The share page gets the name of the channel, not that of the device.
    EXPECT_EQ(share->deviceName, door->channelName);
    EXPECT_EQ(share->accessProtocol, "ROROZEDA2");
    auto recorder = NSNew<SADeviceModel>();
    recorder->deviceSn = kRecorder;
    recorder->accessProtocol = "REDERIRE1";
    auto nvrShare = std::dynamic_pointer_cast<SASharePersonsViewController>(helper->pageForKey("NVRShare", recorder));
    ASSERT_TRUE(nvrShare);
    EXPECT_EQ(nvrShare->deviceName, kRecorder) << "the serial stands in for a missing name";

    // PlayBack has a page class for each of the three protocols, and they take different
    // properties.
    auto two = std::dynamic_pointer_cast<SAVideoPlayBackControllerForTwo>(helper->pageForKey("PlayBack", door));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->devideSn, kRelayCamera);
    EXPECT_TRUE(two->isFromHome);
    // The record's channelId is "0", while this page is given 1 for both values. The first
    // generation page below gets the record's own number, 2.
    EXPECT_EQ(two->nlocalChannel, 1);
    EXPECT_EQ(two->selectLocalChannel, 1);
    EXPECT_EQ(two->channelModel, door);
    auto one = std::dynamic_pointer_cast<SAFirstPlayBackController>(helper->pageForKey("PlayBack", first));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->channelId, 2);
    EXPECT_FALSE(one->isCloud);
    EXPECT_FALSE(one->isSupportCloudBack);
    EXPECT_TRUE(one->isSupportLocalBack);
    auto cloudBack = std::dynamic_pointer_cast<SAVideoPlayBackViewController>(helper->pageForKey("PlayBack", yard));
    ASSERT_TRUE(cloudBack);
    EXPECT_TRUE(cloudBack->isCloud);
    EXPECT_TRUE(cloudBack->isSupportCloudBack);
    // yard has just the cloudstorage ability, yet local playback is on as well. For a shared
    // device the permissions decide, as the playback test further down shows.
    EXPECT_TRUE(cloudBack->isSupportLocalBack);

    EXPECT_TRUE(std::dynamic_pointer_cast<SANimbravaSecondSetController>(helper->pageForKey("DeviceSet", door)));
    EXPECT_TRUE(std::dynamic_pointer_cast<SANimbravaOneSetController>(helper->pageForKey("DeviceSet", first)));
    auto set = std::dynamic_pointer_cast<SADeviceSetVC>(helper->pageForKey("DeviceSet", yard));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->channelModel(), yard);
    // Changed only here, because the NVRShare check above needed the recorder as a first
    // generation device.
    recorder->accessProtocol = "PUBLICCLOUD";
    ASSERT_TRUE(std::dynamic_pointer_cast<SADeviceSetVC>(helper->pageForKey("DeviceSet", recorder)));
    // The test has not set isNVR itself: asking for the settings page has to leave the recorder's
    // record marked.
    EXPECT_TRUE(recorder->isNVR);

    auto alarms = std::dynamic_pointer_cast<SAMessageVideoViewController>(helper->pageForKey("AlarmMessage", yard));
    ASSERT_TRUE(alarms);
    EXPECT_TRUE(alarms->isFromDevice);
    EXPECT_EQ(alarms->deviceSn, kCloudCamera);
    EXPECT_EQ(alarms->channelId, "0");
    EXPECT_EQ(alarms->deviceName, yard->channelName);
    auto second = std::dynamic_pointer_cast<QZCSecondAlarmViewController>(helper->pageForKey("AlarmMessage", first));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->deviceModel(), first);
    // An empty or unknown protocol gives no page at all, rather than falling back to one of the
    // others.
    for (const char* protocol : {"", "OTHER"}) {
        auto odd = channelRecord("ODD", protocol);
        EXPECT_FALSE(helper->pageForKey("AlarmMessage", odd)) << protocol;
    }

    auto allow = std::dynamic_pointer_cast<SAShareAllowViewController>(helper->pageForKey("ShareDetail", first));
    ASSERT_TRUE(allow);
    // Go by the values here and not by the name: the flag is set for the first generation channel
    // and clear for the cloud camera below.
    EXPECT_TRUE(allow->isCloudDevice);
    EXPECT_TRUE(allow->isOnlyShow);
    EXPECT_EQ(allow->channelId, 2);
    // Here it is the device's name, where the DeviceShare page took the channel's.
    EXPECT_EQ(allow->deviceName, first->deviceName);
    EXPECT_FALSE(std::dynamic_pointer_cast<SAShareAllowViewController>(helper->pageForKey("ShareDetail", yard))->isCloudDevice);

    auto link = std::dynamic_pointer_cast<SALinkSettingController>(helper->pageForKey("LinkSet", door));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->deviceModel(), door);
    EXPECT_FALSE(helper->pageForKey("Unknown", door));
}

TEST_F(SADeviceMoreHelperTest, APickedItemIsPushedOnTheHomeStack) {
    auto yard = channelRecord(kCloudCamera, "PUBLICCLOUD");
    helper->selectItem(yard, {{"key", "CloudStorage"}});
    loop->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SACloudStorageController>(topOfHome()));
    helper->selectItem(yard, {{"key", "Nothing"}});
    loop->advance(1);
    // The root and the storage page: the unknown key pushed nothing.
    EXPECT_EQ(stack->viewControllers().size(), 2u);
}

TEST_F(SADeviceMoreHelperTest, SharedCloudPlaybackFollowsThePermissions) {
    // With the cloudstorage ability present, only the share's permissions can turn cloud playback
    // off.
    auto shared = channelRecord("SHARED0001", "PUBLICCLOUD", {"cloudstorage"}, false, "SHARED");
    cloud->force({"/share/shareToMe", {}, false, 0,
                  std::string(R"({"code":1000,"data":[{"deviceSn":"SHARED0001","shareNumber":"42",)"
                              R"("permission":{"localRecord":true,"cloudRecord":false}}]})")});
    // The menu has to open before the pages are asked for, since the share record they read is
    // fetched on the way there.
    openMenu(shared);
    ASSERT_TRUE(menu());
    auto page = std::dynamic_pointer_cast<SAVideoPlayBackViewController>(helper->pageForKey("PlayBack", shared));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isCloud);
    EXPECT_FALSE(page->isSupportCloudBack);
    EXPECT_TRUE(page->isSupportLocalBack);

    auto details = std::dynamic_pointer_cast<SAEditDeviceNameVC>(helper->pageForKey("DeviceDetail", shared));
    ASSERT_TRUE(details);
    // The details page receives its input as a dictionary. The flags are compared as text, "1" for
    // deviceDetail and "0" for isBelongtoNVR, and shareNumber comes from the share record rather
    // than from the channel.
    const NSDictionary& dict = *details->setModel()->dict;
    EXPECT_EQ(dict.at("deviceDetail").stringValue(), "1");
    EXPECT_EQ(dict.at("shareNumber").stringValue(), "42");
    EXPECT_EQ(dict.at("deviceName").stringValue(), shared->channelName);
    EXPECT_EQ(dict.at("onlineState").stringValue(), "ONLINE");
    EXPECT_EQ(dict.at("isBelongtoNVR").stringValue(), "0");
    EXPECT_EQ(dict.at("channelId").stringValue(), "0");
}

TEST_F(SADeviceMoreHelperTest, TheRecorderPreviewNeedsChannels) {
    // A recorder without channels: the helper has to show a message and leave the stack at its
    // root.
    auto empty = NSNew<SADeviceModel>();
    empty->deviceSn = kRecorder;
    helper->selectItem(empty, {{"key", "NVRPreview"}});
    loop->advance(0.2);
    EXPECT_EQ(hudText(), NSLocalizedString("device_noChannel_preview", ""));
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    auto recorder = NSNew<SADeviceModel>();
    recorder->deviceSn = kRecorder;
    for (int i = 0; i < 5; ++i) recorder->channelList.push_back(channelRecord(kRecorder, "REDERIRE1", {}, true));
    helper->selectItem(recorder, {{"key", "NVRPreview"}});
    loop->advance(1);
    auto live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(topOfHome());
    ASSERT_TRUE(live);
    // The page gets the whole list in its order and starts with the first channel.
    EXPECT_EQ(live->channelModelArray, recorder->channelList);
    EXPECT_EQ(live->channelModel, recorder->channelList.front());
    EXPECT_EQ(live->firstConnectType, 1) << "all five channels in a split";
}

TEST_F(SADeviceMoreHelperTest, ThePrivacyCoverKeepsOnlyWhatTheServiceTook) {
    struct Case {
        const char* name;
        // Without a fault the service's own answer is used.
        std::optional<ForcedReply> fault;
        bool kept;
    };
    const Case cases[] = {
        {"accepted", std::nullopt, true},
        {"refused", ForcedReply{"/privacy_hide_set_param", 1003L}, false},
        {"malformed", ForcedReply{"/privacy_hide_set_param", {}, false, 0, std::string("{")}, false},
        {"dropped", ForcedReply{"/privacy_hide_set_param", {}, false, 0, std::nullopt, 0, true, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        if (c.fault) cloud->force(*c.fault);
        // Counts the notification posted after a change. The observer's block refers to this
        // local, so the token has to be removed before the round ends.
        int reloads = 0;
        auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
            SANotificationAddDeviceComplete, nullptr, nullptr, [&](const NSNotification&) { ++reloads; });
        auto door = channelRecord(kRelayCamera, "ROROZEDA2", {"physicalcover"});
        // The record is flipped before selectItem is called, so the helper sends the value it
        // finds. After a failure it has to put back the opposite, false.
        door->enable = true;  // as the pop-up flipped it
        helper->selectItem(door, {{"key", "PrivatePattern"}});
        door->enable = false;  // flipped again while the first change is on its way: not sent, put back
        helper->selectItem(door, {{"key", "PrivatePattern"}});
        // Checked with no loop run in between: the second tap is undone within the call, back to
        // the value that is on its way.
        EXPECT_TRUE(door->enable);
        waitFor([&] { return sentTo("/v1/udms/device/privacy_hide_set_param") >= 1 && !SVProgressHUD::isVisible(); }, 3);
        // The condition is never true, so this is a plain pause. It gives a second request, if one
        // had been sent, time to reach the log before the count.
        waitFor([] { return false; }, 0.3);
        loop->advance(1.5);
        // One change sent, also when its connection was dropped; never the second tap's.
        EXPECT_EQ(sentTo("/v1/udms/device/privacy_hide_set_param"), 1u);
        // An accepted change ends with enable true and one notification; the three failures end
        // with false and none.
        EXPECT_EQ(door->enable, c.kept);
        EXPECT_EQ(reloads, c.kept ? 1 : 0);
        NSNotificationCenter::defaultCenter()->removeObserver(token);
    }
}

}  // namespace
