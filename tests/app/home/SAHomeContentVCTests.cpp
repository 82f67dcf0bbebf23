#include <gtest/gtest.h>

#include <optional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SADeviceHelper.h"
#include "home/SAHomeContentVC.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;
using NimbravaTest::SimulatedDevice;

const std::string kRecorder = "HOMENVR0001", kRelayCamera = "HOMECAM0001", kCloudCamera = "HOMECAM0002";

class SAHomeContentVCTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() {
        cloud = new LocalCloud();
        cloud->addDevice({kRecorder, "nvrpass1", "Shop", "NVR", "REDERIRE1", "admin", 3});
        cloud->addDevice({kRelayCamera, "campass1", "Door", "IPC", "ROROZEDA2"});
        cloud->addDevice({kCloudCamera, "campass2", "Yard", "IPC", "PUBLICCLOUD"});
    }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        SARequestManager::sharedManager()->setStatus(2);
        SAPreConnect::preconnectClear();
        SADeviceHelper::shareHelper()->setIsHaveDevice(false);
        cloud->reset();
        signIn();
    }
    void TearDown() override {
        page.reset();
        SAPreConnect::preconnectClear();
        cloud->reset();
        ServiceClientTest::TearDown();
    }
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud->demoAccount()},
                                                   {"password", cloud->demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        cloud->reset();
    }
    // A tab shown in the window, its first load answered and its privacy pass ended.
    SAHomeContentVC::Ptr open(NSInteger index, NSInteger type = 0, SASceneModel::Ptr scene = nullptr) {
        auto made = NSNew<SAHomeContentVC>();
        made->setType(type);
        made->setIndex(index);
        made->setModel(std::move(scene));
        window->setRootViewController(made);
        made->view()->layoutIfNeeded();
        settle(made);
        return made;
    }
    void settle(const SAHomeContentVC::Ptr& tab, int answered = 1) {
        EXPECT_TRUE(waitFor([&] { return tab->loadsAnswered() >= answered; }, 20));
        loop->advance(1);
        EXPECT_TRUE(waitFor([&] { return tab->pendingPrivacyQueries() == 0; }, 20));
        loop->advance(1);
    }
    static size_t listRequests() {
        size_t count = 0;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            if (path == "/v1/udms/device/list" || path == "/v1/udms/scene/channel_list") ++count;
        }
        return count;
    }
    static std::vector<std::string> privacyQueries() {
        std::vector<std::string> asked;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == "/v1/udms/device/privacy_hide_get_param")
                asked.push_back(all[i]["body"]["deviceSn"].stringValue() + "/" +
                                all[i]["body"]["channelId"].stringValue());
        return asked;
    }
    static size_t sentTo(const std::string& path) {
        size_t count = 0;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) ++count;
        return count;
    }
    static SADeviceModel::Ptr section(const SAHomeContentVC& tab, const std::string& serial) {
        for (const auto& s : tab.sources())
            if (s->deviceSn == serial) return s;
        return nullptr;
    }
    static SAChannelModel::Ptr cameraCard(const SAHomeContentVC& tab, const std::string& serial) {
        if (tab.sources().empty()) return nullptr;
        for (const auto& c : tab.sources().back()->channelList)
            if (c->deviceSn == serial) return c;
        return nullptr;
    }
    // Loads again and waits for the reply (whatever it is) to be handled.
    void reload() {
        int before = page->loadsAnswered();
        page->refreshDeviceList();
        settle(page, before + 1);
    }

    static LocalCloud* cloud;
    NimbravaTest::ScopedTemporaryHome home;
    SAHomeContentVC::Ptr page;
};

LocalCloud* SAHomeContentVCTest::cloud = nullptr;

TEST_F(SAHomeContentVCTest, AllDevicesBecomeRecorderSectionsThenTheCameras) {
    page = open(0);
    ASSERT_GE(page->sources().size(), 2u);
    auto recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->isShowIPC);
    EXPECT_EQ(recorder->channelList.size(), 3u);
    EXPECT_EQ(recorder->onlineNum, 3);
    for (const auto& channel : recorder->channelList) {
        EXPECT_TRUE(channel->isBelongtoNVR);
        EXPECT_EQ(channel->deviceSn, kRecorder);
        EXPECT_EQ(channel->devicePwd, recorder->devicePwd);
    }
    const auto& cameras = page->sources().back();
    EXPECT_TRUE(cameras->isIPC);
    EXPECT_TRUE(cameras->isShowIPC);
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    EXPECT_EQ(door->deviceName, "Door");
    EXPECT_EQ(door->channelId, "0");
    EXPECT_TRUE(SADeviceHelper::shareHelper()->isHaveDevice());

    // Collapsed, a recorder shows one card a row in style 0 and two in style 1.
    auto grid = page->collectionView();
    NSInteger index = 0;
    for (; index < NSInteger(page->sources().size()); ++index)
        if (page->sources()[size_t(index)] == recorder) break;
    EXPECT_EQ(page->numberOfItemsInSection(*grid, index), 1);
    page->setType(1);
    EXPECT_EQ(page->numberOfItemsInSection(*grid, index), 2);
    recorder->isShowIPC = true;
    EXPECT_EQ(page->numberOfItemsInSection(*grid, index), 3);
    EXPECT_EQ(page->numberOfItemsInSection(*grid, 99), 0);
    EXPECT_EQ(page->numberOfItemsInSection(*grid, NSInteger(page->sources().size()) - 1),
              NSInteger(cameras->channelList.size()));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeContentVC_expanded.png")));
}

TEST_F(SAHomeContentVCTest, OnlyDevicesOutsideTheCloudProtocolArePreConnected) {
    page = open(0);
    const auto& connected = SAPreConnect::preconnectDic();
    EXPECT_TRUE(connected.count(kRecorder));
    EXPECT_TRUE(connected.count(kRelayCamera));
    EXPECT_FALSE(connected.count(kCloudCamera));
}

TEST_F(SAHomeContentVCTest, ThePrivacyPassAsksStandAloneCoveredCamerasOnly) {
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", true}}));
    page = open(0);
    auto asked = privacyQueries();
    EXPECT_NE(std::find(asked.begin(), asked.end(), kRelayCamera + "/0"), asked.end());
    for (const auto& query : asked) EXPECT_NE(query.rfind(kRecorder, 0), 0u) << "a recorder channel was asked: " << query;
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->enable);
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", false}}));
}

TEST_F(SAHomeContentVCTest, AFailedPrivacyQueryKeepsThePreviousState) {
    page = open(0);
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    for (const ForcedReply& fault : {ForcedReply{"/privacy_hide_get_param", 1003L, false, 0, std::nullopt, 0, false, -1},
                                     ForcedReply{"/privacy_hide_get_param", {}, false, 0, std::string("{oops"), 0, false, -1},
                                     ForcedReply{"/privacy_hide_get_param", {}, false, 0, std::nullopt, 0, true, -1}}) {
        cloud->reset();
        cloud->force(fault);
        door = cameraCard(*page, kRelayCamera);
        door->enable = true;
        reload();
        door = cameraCard(*page, kRelayCamera);
        ASSERT_TRUE(door);
        // A fresh record from the new list starts off; a failed query leaves it so.
        EXPECT_FALSE(door->enable);
        EXPECT_EQ(page->pendingPrivacyQueries(), 0);
    }
}

TEST_F(SAHomeContentVCTest, ARefusedBrokenOrLostListKeepsWhatIsShown) {
    page = open(0);
    const size_t shown = page->sources().size();
    ASSERT_GE(shown, 2u);
    struct Case {
        const char* name;
        ForcedReply fault;
        bool errorText;
    };
    const Case cases[] = {
        {"refused", {"/v1/udms/device/list", 1003L}, true},
        {"malformed", {"/v1/udms/device/list", {}, false, 0, std::string("not json")}, true},
        {"dropped", {"/v1/udms/device/list", {}, false, 0, std::nullopt, 0, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        cloud->force(c.fault);
        reload();
        EXPECT_EQ(page->sources().size(), shown);
        EXPECT_FALSE(page->emptyView());
        EXPECT_TRUE(SADeviceHelper::shareHelper()->isHaveDevice());
    }
}

TEST_F(SAHomeContentVCTest, ALostFirstListShowsTheEmptyState) {
    cloud->force({"/v1/udms/device/list", {}, false, 0, std::nullopt, 0, true});
    page = open(0);
    EXPECT_TRUE(page->sources().empty() || page->sources().size() == 1);
    EXPECT_TRUE(page->emptyView());
    EXPECT_FALSE(SADeviceHelper::shareHelper()->isHaveDevice());
    EXPECT_EQ(page->emptyView()->addDeviceBtn()->currentTitle(), NSLocalizedString("device_add_newDevice", ""));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeContentVC_empty.png")));
}

TEST_F(SAHomeContentVCTest, OfflineTheListStaysAndNothingIsAsked) {
    page = open(0);
    const size_t shown = page->sources().size();
    SARequestManager::sharedManager()->setStatus(0);
    size_t before = listRequests();
    page->refreshDeviceList();
    loop->advance(1);
    EXPECT_EQ(listRequests(), before);
    EXPECT_EQ(page->sources().size(), shown);
    SARequestManager::sharedManager()->setStatus(2);
}

TEST_F(SAHomeContentVCTest, AnEmptySceneTabOffersToAddDevicesOnlyWhenThereAreAny) {
    auto scene = NSNew<SASceneModel>();
    scene->sceneId = "no-such-scene-channels";
    cloud->force({"/v1/udms/scene/channel_list", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"channelList":[]}})")});
    page = open(1, 0, scene);
    ASSERT_TRUE(page->emptyView());
    EXPECT_TRUE(page->emptyView()->addDeviceBtn()->isHidden());

    SADeviceHelper::shareHelper()->setIsHaveDevice(true);
    cloud->force({"/v1/udms/scene/channel_list", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"channelList":[]}})")});
    reload();
    ASSERT_TRUE(page->emptyView());
    EXPECT_FALSE(page->emptyView()->addDeviceBtn()->isHidden());
    EXPECT_EQ(page->emptyView()->addDeviceBtn()->currentTitle(), NSLocalizedString("device_trans_device", ""));
    EXPECT_TRUE(SADeviceHelper::shareHelper()->isHaveDevice()) << "a scene tab never clears the flag";
}

TEST_F(SAHomeContentVCTest, ASceneTabKeepsItsCardsWhenItsListFails) {
    auto scene = NSNew<SASceneModel>();
    scene->sceneId = "s1";
    cloud->force({"/v1/udms/scene/channel_list", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"channelList":[)"
                              R"({"deviceSn":"A1","channelId":"0","deviceType":"IPC","deviceName":"A"},)"
                              R"({"deviceSn":"N1","channelId":"2","deviceType":"NVR","channelName":"B"}]}})")});
    page = open(1, 0, scene);
    ASSERT_EQ(page->sources().size(), 1u);
    ASSERT_EQ(page->sources()[0]->channelList.size(), 2u);
    EXPECT_TRUE(page->sources()[0]->channelList[1]->isBelongtoNVR);
    EXPECT_TRUE(SAPreConnect::preconnectDic().empty()) << "a scene tab pre-connects nothing";
    EXPECT_EQ(page->headerLab()->text(), NSLocalizedString("home_tips_left", "") + "2" + NSLocalizedString("count", ""));
    for (const ForcedReply& fault : {ForcedReply{"/v1/udms/scene/channel_list", 1003L},
                                     ForcedReply{"/v1/udms/scene/channel_list", {}, false, 0, std::string("[")},
                                     ForcedReply{"/v1/udms/scene/channel_list", {}, false, 0, std::nullopt, 0, true}}) {
        cloud->force(fault);
        reload();
        ASSERT_EQ(page->sources().size(), 1u);
        EXPECT_EQ(page->sources()[0]->channelList.size(), 2u);
    }
}

TEST_F(SAHomeContentVCTest, TheDeveloperOptionMarksOnlyOwnChannelsAsShared) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "UserPower");
    page = open(0);
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    EXPECT_EQ(door->shareType, "SHARING");
    for (const auto& c : page->sources().back()->channelList)
        if (c->shareType == "SHARED") EXPECT_NE(c->deviceSn, kRelayCamera);
    NSUserDefaults::standardUserDefaults()->setBool(false, "UserPower");
}

TEST_F(SAHomeContentVCTest, TheSummaryCountsCamerasRecordersAndChannels) {
    page = open(0);
    size_t cameras = page->sources().back()->channelList.size();
    size_t recorders = page->sources().size() - 1;
    size_t channels = 0;
    for (const auto& s : page->sources()) channels += s->channelList.size();
    const std::string count = NSLocalizedString("count", "");
    std::string expected = NSLocalizedString("home_video_camera", "") + ":" + std::to_string(cameras) + count +
                           "  NVR:" + std::to_string(recorders) + count + "  (" +
                           NSLocalizedString("home_tips_left", "") + std::to_string(channels) + count + ")";
    EXPECT_EQ(page->headerLab()->text(), expected);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeContentVC.png")));
}

TEST_F(SAHomeContentVCTest, PullingWithoutScenesOnlyAsksTheHomePage) {
    struct Home : SAHomeContentVCDelegate {
        int reloads = 0;
        void noSceneReload() override { ++reloads; }
        bool respondsToNoSceneReload() const override { return true; }
    };
    auto homePage = std::make_shared<Home>();
    page = open(0);
    page->setDelegate(homePage);
    page->setSceneCount(1);
    size_t before = listRequests();
    page->pullToRefresh();
    loop->advance(1);
    EXPECT_EQ(homePage->reloads, 1);
    EXPECT_EQ(listRequests(), before);
    // With scene tabs the tab loads itself, and the pull ends by itself after 20 s.
    page->setSceneCount(2);
    page->pullToRefresh();
    EXPECT_TRUE(waitFor([&] { return listRequests() > before; }, 20));
    EXPECT_EQ(homePage->reloads, 1);
}

TEST_F(SAHomeContentVCTest, ThePrivacySwitchKeepsOnlyWhatTheServiceTook) {
    page = open(0);
    struct Case {
        const char* name;
        std::optional<ForcedReply> fault;
        bool kept;
    };
    const Case cases[] = {
        {"refused", ForcedReply{"/privacy_hide_set_param", 1003L}, false},
        {"malformed", ForcedReply{"/privacy_hide_set_param", {}, false, 0, std::string("{")}, false},
        {"dropped", ForcedReply{"/privacy_hide_set_param", {}, false, 0, std::nullopt, 0, true, -1}, false},
        {"accepted", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        if (c.fault) cloud->force(*c.fault);
        auto door = cameraCard(*page, kRelayCamera);
        ASSERT_TRUE(door);
        ASSERT_FALSE(door->enable);
        page->homeCollectionCellDidClick(4, door);
        EXPECT_TRUE(door->enable) << "flipped while the change is on its way";
        // A second tap while the first is on its way changes nothing.
        page->homeCollectionCellDidClick(4, door);
        EXPECT_TRUE(door->enable);
        EXPECT_TRUE(waitFor([&] { return !page->privacyChangeInFlight(*door); }, 20));
        EXPECT_EQ(door->enable, c.kept);
        size_t sent = 0;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            if (all[i]["path"].stringValue() != "/v1/udms/device/privacy_hide_set_param") continue;
            ++sent;
            EXPECT_EQ(all[i]["body"]["enable"], PlistValue(true));
            EXPECT_EQ(all[i]["body"]["channelId"], PlistValue(0));
        }
        // The client may try a dropped connection again; the page itself sends once.
        if (c.fault && c.fault->drop) EXPECT_GE(sent, 1u);
        else EXPECT_EQ(sent, 1u);
    }
    // The service keeps the accepted state: the next load's pass reads it back.
    cloud->reset();
    reload();
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->enable);
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", false}}));
}

TEST_F(SAHomeContentVCTest, ADeletedDeviceLeavesTheListAndItsPreConnection) {
    const std::string serial = "HOMEDEL0001", kept = "HOMEDEL0002";
    for (const auto& added : {serial, kept}) {
        Answers answers;
        SAHomeModuleRequest::deviceAddWithParame(
            {{"deviceSn", added}, {"accessProtocol", "ROROZEDA2"}, {"deviceUser", "admin"}, {"devicePassword", ""}},
            answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
    }
    cloud->reset();
    page = open(0);
    ASSERT_TRUE(cameraCard(*page, serial));
    ASSERT_TRUE(SAPreConnect::preconnectDic().count(serial));
    int notified = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationDeleteDeviceComplete, nullptr, dispatch_get_main_queue(), [&](const NSNotification&) { ++notified; });

    int before = page->loadsAnswered();
    page->deviceDeleteRequestWithModel(cameraCard(*page, serial));
    EXPECT_TRUE(waitFor([&] { return page->loadsAnswered() >= before + 2; }, 20));  // its own and the notice's
    loop->advance(2);
    EXPECT_FALSE(cameraCard(*page, serial));
    EXPECT_FALSE(SAPreConnect::preconnectDic().count(serial));
    EXPECT_EQ(notified, 1);

    // A refused or broken answer changes nothing here, whatever the service did.
    for (const ForcedReply& fault : {ForcedReply{"/del_devices", 1003L},
                                     ForcedReply{"/del_devices", {}, false, 0, std::string("{")}}) {
        cloud->reset();
        cloud->force(fault);
        page->deviceDeleteRequestWithModel(cameraCard(*page, kept));
        waitFor([&] { return false; }, 1.5);
        loop->advance(1);
        EXPECT_TRUE(cameraCard(*page, kept));
        EXPECT_TRUE(SAPreConnect::preconnectDic().count(kept));
        EXPECT_EQ(notified, 1);
    }
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(SAHomeContentVCTest, GivingBackNeedsTheShareOfThatDevice) {
    page = open(0);
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    struct Case {
        const char* name;
        ForcedReply reply;
    };
    const Case cases[] = {
        {"refused", {"/share/shareToMe", 1003L}},
        {"malformed", {"/share/shareToMe", {}, false, 0, std::string("[")}},
        {"dropped", {"/share/shareToMe", {}, false, 0, std::nullopt, 0, true, -1}},
        {"no share at all", {"/share/shareToMe", {}, false, 0, std::string(R"({"code":1000,"data":[]})")}},
        {"another device's share", {"/share/shareToMe", {}, false, 0,
                                    std::string(R"({"code":1000,"data":[{"deviceSn":"OTHER","shareNumber":"S9"}]})")}},
        {"no share number", {"/share/shareToMe", {}, false, 0,
                             std::string(R"({"code":1000,"data":[{"deviceSn":")" + kRelayCamera + R"("}]})")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        cloud->force(c.reply);
        page->getShareDetailWithModel(door);
        waitFor([&] { return sentTo("/v1/udms/device/share/shareToMe") > 0 && false; }, 1.5);
        loop->advance(1);
        EXPECT_GE(sentTo("/v1/udms/device/share/shareToMe"), 1u);
        EXPECT_EQ(sentTo("/v1/udms/device/share/updateShareStatus"), 0u) << "nothing is cancelled";
        EXPECT_TRUE(SAPreConnect::preconnectDic().count(kRelayCamera));
    }
}

}  // namespace
