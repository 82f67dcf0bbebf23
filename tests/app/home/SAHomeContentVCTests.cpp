/*
 * Drives the home tab page against a local cloud that answers its requests and can be told to
 * refuse, garble or drop the reply on a chosen path. open() puts a page in the window and waits
 * for its first list and the privacy queries that follow; reload() does the same for a later load.
 * Tests force a reply before the action that should meet it, then compare the page's records, its
 * texts and the request log. cloud->reset() empties that log and the forced replies, while devices
 * and their settings stay, so tests that change a setting put it back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "app/home/HomeServiceTest.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SADeviceHelper.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UINavigationController.h"
#include "home/SAHomeCollectionCell.h"
#include "home/SAHomeContentVC.h"
#include "live/SAAllConnectViewController.h"
#include "live/SARTVideoPreviewViewController.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceOfflineHelpVC.h"
#include "settings/general/SADeviceUpgradeVC.h"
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

using NimbravaTest::kCloudCamera;
using NimbravaTest::kRecorder;
using NimbravaTest::kRelayCamera;

class SAHomeContentVCTest : public NimbravaTest::HomeServiceTest {
protected:
    // Whatever is presented and the HUD are closed first and get a second of loop time to finish.
    // The fixture then lets go of its page and stack before the base class tears down what they
    // work with.
    void TearDown() override {
        closePresented();
        STProgressHUD::dismiss();
        loop->advance(1);
        page.reset();
        stack.reset();
        HomeServiceTest::TearDown();
    }
    // A tab shown in the window, its first load answered and its privacy pass ended.
    // In a navigation stack when `inStack`, so the page's actions can push.
    SAHomeContentVC::Ptr open(NSInteger index, NSInteger type = 0, SASceneModel::Ptr scene = nullptr,
                              bool inStack = false) {
        auto made = NSNew<SAHomeContentVC>();
        made->setType(type);
        made->setIndex(index);
        made->setModel(std::move(scene));
        if (inStack) {
            stack = NSNew<UINavigationController>();
            stack->initWithRootViewController(made);
            window->setRootViewController(stack);
        } else {
            window->setRootViewController(made);
        }
        // Type, index and scene are set before the view is laid out, so the first load already
        // knows which list to ask for: index 0 asks for the device list, a scene tab for the
        // scene's channels.
        made->view()->layoutIfNeeded();
        settle(made);
        return made;
    }
    // Waits in two stages, because the privacy queries go out only after a list is answered; the
    // loop step between them lets the pass start, so that a count of zero is not read too early.
    // `answered` is the page's total since it was made, not a number of new loads.
    void settle(const SAHomeContentVC::Ptr& tab, int answered = 1) {
        EXPECT_TRUE(waitFor([&] { return tab->loadsAnswered() >= answered; }, 20));
        loop->advance(1);
        EXPECT_TRUE(waitFor([&] { return tab->pendingPrivacyQueries() == 0; }, 20));
        loop->advance(1);
    }
    // Counts the loads of both kinds of tab since the last reset, so tests compare it with an
    // earlier reading rather than with a fixed number.
    static size_t listRequests() {
        size_t count = 0;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            if (path == "/v1/udms/device/list" || path == "/v1/udms/scene/channel_list") ++count;
        }
        return count;
    }
    // Gives each query as serial/channel, for example the relay camera's serial followed by /0, in
    // the order of the log.
    static std::vector<std::string> privacyQueries() {
        std::vector<std::string> asked;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == "/v1/udms/device/privacy_hide_get_param")
                asked.push_back(all[i]["body"]["deviceSn"].stringValue() + "/" +
                                all[i]["body"]["channelId"].stringValue());
        return asked;
    }
    static SADeviceModel::Ptr section(const SAHomeContentVC& tab, const std::string& serial) {
        for (const auto& s : tab.sources())
            if (s->deviceSn == serial) return s;
        return nullptr;
    }
    // Looks only in the last section, which holds the stand-alone cameras on the page of all
    // devices. A recorder's channel is therefore not found there, and null means that no such card
    // is shown.
    static SAChannelModel::Ptr cameraCard(const SAHomeContentVC& tab, const std::string& serial) {
        if (tab.sources().empty()) return nullptr;
        for (const auto& c : tab.sources().back()->channelList)
            if (c->deviceSn == serial) return c;
        return nullptr;
    }
    // Loads again and waits for the reply (whatever it is) to be handled.
    void reload() {
        // Read before the refresh, so that exactly one more answer is waited for. Read afterwards,
        // it could already include a quick reply and the wait would run out.
        int before = page->loadsAnswered();
        page->refreshDeviceList();
        settle(page, before + 1);
    }

    // Asks the window's root and not the page, because with a navigation stack the root is the
    // stack.
    UIViewController::Ptr presented() const {
        auto root = window->rootViewController();
        return root ? root->presentedViewController() : nullptr;
    }
    void closePresented() {
        if (auto root = window->rootViewController(); root && root->presentedViewController())
            root->dismissViewControllerAnimated(false, {});
        loop->advance(1);
    }

    SAHomeContentVC::Ptr page;
    // Set only when open() is asked for a stack. Tests that look at topViewController() must pass
    // true for inStack.
    UINavigationController::Ptr stack;
};

TEST_F(SAHomeContentVCTest, AllDevicesBecomeRecorderSectionsThenTheCameras) {
    page = open(0);
    ASSERT_GE(page->sources().size(), 2u);
    auto recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->isShowIPC);
    EXPECT_EQ(recorder->channelList.size(), 3u);
    EXPECT_EQ(recorder->onlineNum, 3);
    // Each channel carries its recorder's serial and password, so a card can be used without
    // looking up its recorder.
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
    // The grid's calls take a section number, so the recorder's place in the list is looked up
    // first.
    NSInteger index = 0;
    for (; index < NSInteger(page->sources().size()); ++index)
        if (page->sources()[size_t(index)] == recorder) break;
    // With three channels, a collapsed section shows 1 card in style 0 and 2 in style 1, and an
    // expanded one shows all 3. A section number past the end, such as 99, gives 0, and the camera
    // section is never cut short.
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

// The dictionary is keyed by serial and is filled in the course of the first load, so it can be
// read as soon as open() returns. The cloud camera is in the same account and must stay out.
TEST_F(SAHomeContentVCTest, OnlyDevicesOutsideTheCloudProtocolArePreConnected) {
    page = open(0);
    const auto& connected = SAPreConnect::preconnectDic();
    EXPECT_TRUE(connected.count(kRecorder));
    EXPECT_TRUE(connected.count(kRelayCamera));
    EXPECT_FALSE(connected.count(kCloudCamera));
}

TEST_F(SAHomeContentVCTest, ThePrivacyPassAsksStandAloneCoveredCamerasOnly) {
    // Set before the page opens, because the first pass has to read it.
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", true}}));
    page = open(0);
    auto asked = privacyQueries();
    EXPECT_NE(std::find(asked.begin(), asked.end(), kRelayCamera + "/0"), asked.end());
    // rfind with position 0 returns 0 only when the query starts with the recorder's serial, so
    // this fails for whichever of its channels was asked.
    for (const auto& query : asked) EXPECT_NE(query.rfind(kRecorder, 0), 0u) << "a recorder channel was asked: " << query;
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->enable);
    // The cloud is shared by the tests of this fixture and keeps device settings, so the camera is
    // uncovered again for the next one.
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", false}}));
}

TEST_F(SAHomeContentVCTest, AFailedPrivacyQueryKeepsThePreviousState) {
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", true}}));
    page = open(0);
    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    ASSERT_TRUE(door->enable) << "the covered state the first pass read";
    // A refusal by code, a body that is not JSON and a dropped connection. In these positional
    // lists the second value is the code, the fifth the raw body and the seventh the drop flag.
    for (const ForcedReply& fault : {ForcedReply{"/privacy_hide_get_param", 1003L, false, 0, std::nullopt, 0, false, -1},
                                     ForcedReply{"/privacy_hide_get_param", {}, false, 0, std::string("{oops"), 0, false, -1},
                                     ForcedReply{"/privacy_hide_get_param", {}, false, 0, std::nullopt, 0, true, -1}}) {
        cloud->reset();
        cloud->force(fault);
        page->startPrivacyPass();
        // No pending queries alone would also be true before the pass has sent anything, so the
        // log must show a query as well. reset() above emptied the log, so an earlier pass does
        // not count.
        EXPECT_TRUE(waitFor([&] { return !privacyQueries().empty() && page->pendingPrivacyQueries() == 0; }, 20));
        loop->advance(1);
        EXPECT_EQ(cameraCard(*page, kRelayCamera), door) << "the same record";
        EXPECT_TRUE(door->enable);
    }
    cloud->reset();
    cloud->setDeviceSetting(kRelayCamera, 0, "privacy", PlistValue::dictionary({{"enable", false}}));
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
    // The last two cases carry the success code 1000. A page that looked only at the code would
    // take them for an empty list and wipe the cards.
    const Case cases[] = {
        {"refused", {"/v1/udms/device/list", 1003L}, true},
        {"malformed", {"/v1/udms/device/list", {}, false, 0, std::string("not json")}, true},
        {"dropped", {"/v1/udms/device/list", {}, false, 0, std::nullopt, 0, true, -1}, true},
        {"a success whose list does not read",
         {"/v1/udms/device/list", {}, false, 0, std::string(R"({"code":1000,"msg":"ok","data":{"deviceList":"x"}})")}, true},
        {"a success without data", {"/v1/udms/device/list", {}, false, 0, std::string(R"({"code":1000,"msg":"ok"})")}, true},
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
    // Forced before open(), so that the page has no earlier list to fall back on; this is what
    // sets the case apart from a later load that fails.
    cloud->force({"/v1/udms/device/list", {}, false, 0, std::nullopt, 0, true, -1});
    page = open(0);
    // Allows for no section at all as well as for a single one. What counts is that the empty
    // state is shown.
    EXPECT_TRUE(page->sources().empty() || page->sources().size() == 1);
    EXPECT_TRUE(page->emptyView());
    EXPECT_FALSE(SADeviceHelper::shareHelper()->isHaveDevice());
    EXPECT_EQ(page->emptyView()->addDeviceBtn()->currentTitle(), NSLocalizedString("device_add_newDevice", ""));
    EXPECT_TRUE(page->isServiceUnreachable());
    EXPECT_EQ(page->emptyView()->tipsLab()->text(), NSLocalizedString("home_service_unreachable_list", ""))
        << "no service is not \"no devices\"";
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeContentVC_empty.png")));
}

// With the service gone the cards keep the states of the last list, and the summary line says that they are
// what was last seen; the next reply brings the counts back, and a first list that comes after all replaces the
// unreachable empty state.
TEST_F(SAHomeContentVCTest, AnUnreachableServiceIsSaidAndTheStatesAreMarkedAsLastSeen) {
    page = open(0);
    // The text of a good load, kept to compare with once the service answers again.
    const std::string counts = page->headerLab()->text();
    ASSERT_FALSE(page->isServiceUnreachable());
    const ForcedReply lost{"/v1/udms/device/list", {}, false, 0, std::nullopt, 0, true, -1};
    cloud->force(lost);
    reload();
    EXPECT_TRUE(page->isServiceUnreachable());
    EXPECT_EQ(page->headerLab()->text(), NSLocalizedString("home_service_unreachable", ""));
    EXPECT_FALSE(page->emptyView()) << "the cards stay";
    cloud->reset();
    reload();
    EXPECT_FALSE(page->isServiceUnreachable());
    EXPECT_EQ(page->headerLab()->text(), counts);

    // A refusal is an answer: the service is there.
    cloud->force(lost);
    // Goes back to the unreachable state first, so the refusal that follows has a mark to clear
    // and the check cannot pass by itself.
    reload();
    cloud->reset();
    cloud->force({"/v1/udms/device/list", 1003L});
    reload();
    EXPECT_FALSE(page->isServiceUnreachable());
    EXPECT_EQ(page->headerLab()->text(), counts);
}

// A recorder that is gone is listed offline: its channels' cards and its header say so, and the service's answer
// is no longer all online.
TEST_F(SAHomeContentVCTest, AGoneRecorderIsListedOffline) {
    page = open(0);
    auto recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->onlineNum, NSInteger(recorder->channelList.size()));
    // Sets the offline fault alone and leaves the others at their defaults. It lasts until it is
    // set back at the end of the test.
    cloud->setDeviceFaults(kRecorder, [] { NimbravaTest::DeviceFaults gone; gone.offline = true; return gone; }());
    reload();
    // Looked up again, because the load may have put a new record in place of the old one.
    recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->onlineNum, 0);
    for (const auto& channel : recorder->channelList) EXPECT_EQ(channel->channelState, "OFFLINE");
    EXPECT_EQ(cameraCard(*page, kRelayCamera)->channelState, "ONLINE") << "the others stay as they are";
    cloud->setDeviceFaults(kRecorder, {});
}

TEST_F(SAHomeContentVCTest, OfflineTheListStaysAndNothingIsAsked) {
    page = open(0);
    const size_t shown = page->sources().size();
    SARequestManager::sharedManager()->setStatus(0);
    // There is no reply to wait for here, so the test gives the loop a second and compares the
    // number of list requests before and after. The network status is shared, which is why it is
    // set back to 2 at the end.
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

    // Both loads get the same empty answer and only this shared flag changes, so the button must
    // follow the flag and not the list.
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
    // One stand-alone camera and one recorder channel. A scene tab puts both into a single
    // section, and the device type NVR is what marks the second as belonging to a recorder.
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
                                     ForcedReply{"/v1/udms/scene/channel_list", {}, false, 0, std::nullopt, 0, true, -1}}) {
        // The faults follow one another on the same page, so the two cards have to survive all
        // three failures in a row.
        cloud->force(fault);
        reload();
        ASSERT_EQ(page->sources().size(), 1u);
        EXPECT_EQ(page->sources()[0]->channelList.size(), 2u);
    }
}

TEST_F(SAHomeContentVCTest, TheDeveloperOptionMarksOnlyOwnChannelsAsShared) {
    // Set before open() so that the first load meets it, and switched off at the end because the
    // standard defaults outlive the page.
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
    // All sections but the last are recorders. The channel total counts the camera section too:
    // four cameras and one recorder with three channels would give 4, 1 and 7.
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
    // With a scene count of 1 a pull goes to the delegate and sends no list request; with 2 the
    // tab loads its own list.
    page->setSceneCount(1);
    size_t before = listRequests();
    MJRefresh::mj_header(*page->collectionView())->beginRefreshing();
    loop->advance(1);
    EXPECT_EQ(homePage->reloads, 1);
    EXPECT_EQ(listRequests(), before);
    EXPECT_TRUE(page->isPullRefreshing());
    // A home page that never answers: the pull still ends at the safety time.
    loop->advance(19.5);
    // The second spent above and these 19.5 make 20.5 s, just past the 20 s after which the pull
    // is ended.
    EXPECT_FALSE(page->isPullRefreshing());
    // With scene tabs the tab loads itself, and the pull ends by itself after 20 s.
    page->setSceneCount(2);
    page->pullToRefresh();
    EXPECT_TRUE(waitFor([&] { return listRequests() > before; }, 20));
    // Still one: the second pull loaded the tab's own list and did not go through the delegate.
    EXPECT_EQ(homePage->reloads, 1);
}

TEST_F(SAHomeContentVCTest, ThePrivacySwitchKeepsOnlyWhatTheServiceTook) {
    page = open(0);
    struct Case {
        const char* name;
        std::optional<ForcedReply> fault;
        bool kept;
    };
    // The accepted case has to stay last. It leaves the camera covered, while each case starts by
    // requiring that it is not.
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
        // Value 4 from a card is the privacy switch. The record flips at once and goes back only
        // if the service does not confirm the change.
        page->homeCollectionCellDidClick(4, door);
        EXPECT_TRUE(door->enable) << "flipped while the change is on its way";
        // A second tap while the first is on its way changes nothing.
        page->homeCollectionCellDidClick(4, door);
        EXPECT_TRUE(door->enable);
        // The final state is settled only when the change is no longer in flight; checked earlier,
        // the flipped value would pass for a kept one.
        EXPECT_TRUE(waitFor([&] { return !page->privacyChangeInFlight(*door); }, 20));
        EXPECT_EQ(door->enable, c.kept);
        size_t sent = 0;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            if (all[i]["path"].stringValue() != "/v1/udms/device/privacy_hide_set_param") continue;
            ++sent;
            // The body has to carry a real boolean and the channel as a number, although the
            // record holds its channel as the text "0". A single request also shows that the
            // second tap sent nothing.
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
    // Two devices, because the first is really deleted and the second is needed for the answers
    // that fail.
    const std::string serial = "HOMEDEL0001", kept = "HOMEDEL0002";
    for (const auto& added : {serial, kept}) {
        // The service binds only a device of its world that no account holds.
        cloud->addWorldDevice({added, "ROROZEDA2", "IPC", 1, "ONLINE", "", "world-pass-1"});
        Answers answers;
        SAHomeModuleRequest::deviceAddWithParame(
            {{"deviceSn", added}, {"accessProtocol", "ROROZEDA2"}, {"deviceUser", "admin"}, {"devicePassword", "world-pass-1"}},
            answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
    }
    // Empties the log of the two add requests. The devices themselves stay bound, as the page
    // finds them right after.
    cloud->reset();
    page = open(0);
    ASSERT_TRUE(cameraCard(*page, serial));
    ASSERT_TRUE(SAPreConnect::preconnectDic().count(serial));
    int notified = 0;
    // The block counts into a local variable by reference, so the observer has to be removed
    // before the test ends.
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
        // The condition never holds, so this runs for the full 1.5 s. A card removed by mistake
        // needs that time to show, as there is no event to wait for when nothing should happen.
        waitFor([&] { return false; }, 1.5);
        loop->advance(1);
        EXPECT_TRUE(cameraCard(*page, kept));
        EXPECT_TRUE(SAPreConnect::preconnectDic().count(kept));
        // The count stays at the one notice of the first deletion, so a failed one announces
        // nothing.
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
    // Three failures of the request itself, then three readable answers that give no usable share:
    // an empty list, a share of another serial, and the right serial without a share number. Each
    // has to stop before the request that changes the share's status.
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
        // The trailing false keeps the wait from ending early, so a wrongly sent cancellation has
        // the full 1.5 s to appear in the log.
        waitFor([&] { return sentTo("/v1/udms/device/share/shareToMe") > 0 && false; }, 1.5);
        loop->advance(1);
        // At least one rather than exactly one, because a dropped request may be sent again.
        EXPECT_GE(sentTo("/v1/udms/device/share/shareToMe"), 1u);
        EXPECT_EQ(sentTo("/v1/udms/device/share/updateShareStatus"), 0u) << "nothing is cancelled";
        EXPECT_TRUE(SAPreConnect::preconnectDic().count(kRelayCamera));
    }
}

TEST_F(SAHomeContentVCTest, ACardOpensLiveViewAloneOrAmongItsRecordersChannels) {
    page = open(0, 1, nullptr, true);
    auto recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->channelList.size(), 3u);
    ASSERT_FALSE(recorder->isShowIPC) << "collapsed: two cards of three in style 1";
    const NSInteger recorderSection = NSInteger(std::find(page->sources().begin(), page->sources().end(), recorder) -
                                                page->sources().begin());
    // Item 1 is the second of the two visible cards. Live view still gets all three channels, with
    // the tapped one as the current one.
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(1, recorderSection));
    loop->advance(1);
    auto live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(stack->topViewController());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->channelModelArray, recorder->channelList) << "hidden channels go along";
    EXPECT_EQ(live->channelModel, recorder->channelList[1]);
    EXPECT_EQ(live->firstConnectType, 2) << "one window, the siblings a swipe away";
    stack->popToRootViewControllerAnimated(false);

    auto door = cameraCard(*page, kRelayCamera);
    ASSERT_TRUE(door);
    const NSInteger cameras = NSInteger(page->sources().size()) - 1;
    const auto& cards = page->sources().back()->channelList;
    // The item number is the card's place within the last section, which is what the grid passes
    // when a card is tapped.
    const NSInteger item = NSInteger(std::find(cards.begin(), cards.end(), door) - cards.begin());
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(item, cameras));
    loop->advance(1);
    live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(stack->topViewController());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->channelModel, door);
    EXPECT_EQ(live->firstConnectType, 0);
    stack->popToRootViewControllerAnimated(false);

    // Value 4 from a section header previews the whole recorder and starts with its first channel.
    page->homeSectionHeaderViewDidClick(4, recorder);
    loop->advance(1);
    live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(stack->topViewController());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->channelModelArray, recorder->channelList);
    EXPECT_EQ(live->channelModel, recorder->channelList.front());
    EXPECT_EQ(live->firstConnectType, 1) << "all channels in a split";
}

// A finger on a card, on its picture or on its name bar, opens live view in both card sizes, also after the
// size was switched on the shown page.
TEST_F(SAHomeContentVCTest, ATapOnACardOpensLiveViewInBothSizes) {
    // Two sizes times three ways of tapping give six runs, and each opens a new page that takes
    // over the window. In the third way the page starts in the other size, 1 - type, and is
    // switched while it is shown.
    for (NSInteger type : {NSInteger(0), NSInteger(1)}) {
        for (int how = 0; how < 3; ++how) {
            const bool onName = how == 1, switched = how == 2;
            SCOPED_TRACE(std::string(type ? "small cards" : "large cards") +
                         (switched ? ", switched to" : onName ? ", the name bar" : ", the picture"));
            page = open(0, switched ? 1 - type : type, nullptr, true);
            if (switched) {
                page->setType(type);
                loop->advance(1);
            }
            auto door = cameraCard(*page, kRelayCamera);
            ASSERT_TRUE(door);
            const auto& cards = page->sources().back()->channelList;
            const NSInteger item = NSInteger(std::find(cards.begin(), cards.end(), door) - cards.begin());
            const auto path = NSIndexPath::indexPathForItem(item, NSInteger(page->sources().size()) - 1);
            // Only cards on screen have a cell, and the tap below has to land inside the window,
            // so the card is scrolled to the middle and laid out first.
            page->collectionView()->scrollToItemAtIndexPath(path, UICollectionViewScrollPositionCenteredVertically, false);
            page->view()->layoutIfNeeded();
            auto cell = std::dynamic_pointer_cast<SAHomeCollectionCell>(page->collectionView()->cellForItemAtIndexPath(path));
            ASSERT_TRUE(cell);
            const UIView::Ptr target = onName ? UIView::Ptr(cell->bottomView()) : UIView::Ptr(cell->imgView());
            // Converting to no view gives window coordinates, which is where the simulated finger
            // taps.
            const CGRect frame = target->convertRectToView(target->bounds(), nullptr);
            input->tap(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
            loop->advance(1);
            auto live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(stack->topViewController());
            ASSERT_TRUE(live);
            EXPECT_EQ(live->channelModel, door);
            stack->popToRootViewControllerAnimated(false);
            // Lets the pop finish before the next run puts a new page into the window.
            loop->advance(1);
        }
    }
}

TEST_F(SAHomeContentVCTest, ASceneTabOpensARecorderChannelAlone) {
    auto scene = NSNew<SASceneModel>();
    scene->sceneId = "s1";
    // Both channels belong to the same recorder, yet live view opens in the way it does for a
    // single camera. Sharing a serial is not enough to be opened as a group on a scene tab.
    cloud->force({"/v1/udms/scene/channel_list", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"channelList":[)"
                              R"({"deviceSn":"N1","channelId":"2","deviceType":"NVR","channelName":"B"},)"
                              R"({"deviceSn":"N1","channelId":"3","deviceType":"NVR","channelName":"C"}]}})")});
    page = open(1, 0, scene, true);
    ASSERT_EQ(page->sources().size(), 1u);
    page->didSelectItemAtIndexPath(*page->collectionView(), NSIndexPath::indexPathForItem(1, 0));
    loop->advance(1);
    auto live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(stack->topViewController());
    ASSERT_TRUE(live && live->channelModel);
    EXPECT_EQ(live->channelModel->channelId, "3");
    EXPECT_EQ(live->firstConnectType, 0);
}

TEST_F(SAHomeContentVCTest, APreviewOfARecorderWithoutChannelsOpensNothing) {
    page = open(0, 0, nullptr, true);
    // The record is made here and is not in the page's list, so the preview can go only by what it
    // is handed. One controller left in the stack means that nothing was pushed.
    auto empty = NSNew<SADeviceModel>();
    empty->deviceSn = "EMPTY";
    page->homeSectionHeaderViewDidClick(4, empty);
    loop->advance(0.2);
    EXPECT_EQ(hudText(), NSLocalizedString("device_noChannel_preview", ""));
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

TEST_F(SAHomeContentVCTest, TheUpgradePageIsToldWhetherAnUpgradeIsDue) {
    page = open(0, 0, nullptr, true);
    struct Case {
        const char* current;
        const char* latest;
        const char* due;
    };
    // An upgrade is due when the current version is known and differs from the latest. An empty
    // current version therefore gives 0, while an empty latest one differs from 1.0 and gives 1.
    for (const auto& c : {Case{"1.0", "1.1", "1"}, Case{"1.1", "1.1", "0"}, Case{"", "1.1", "0"}, Case{"1.0", "", "1"}}) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.latest);
        auto record = NSNew<SAChannelModel>();
        record->deviceName = "Door";
        record->deviceSn = "NBV300000003";
        record->currentVersion = c.current;
        record->latestVersion = c.latest;
        page->homeCollectionCellDidClick(0, record);
        loop->advance(1);
        auto upgrade = std::dynamic_pointer_cast<SADeviceUpgradeVC>(stack->topViewController());
        ASSERT_TRUE(upgrade);
        EXPECT_EQ(upgrade->setModel()->dict->at("isNeedUpgrade").stringValue(), c.due);
        EXPECT_EQ(upgrade->setModel()->dict->at("deviceName").stringValue(), "Door");
        // Every request of the upgrade page names the device.
        EXPECT_EQ(upgrade->setModel()->dict->at("deviceSn").stringValue(), "NBV300000003");
        stack->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SAHomeContentVCTest, OfflineHelpNamesTheDeviceOrTheChannel) {
    page = open(0, 0, nullptr, true);
    auto recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    // The time is set on the recorder's first channel, and the help page must show it for the
    // recorder as a whole.
    recorder->channelList.front()->offlineTime = "2026-12-01 08:00:00";
    page->homeCollectionCellDidClick(3, recorder);
    loop->advance(1);
    auto help = std::dynamic_pointer_cast<SADeviceOfflineHelpVC>(stack->topViewController());
    ASSERT_TRUE(help);
    // A copy, so the values can still be read whatever becomes of the help page.
    NSDictionary dict = *help->setModel()->dict;
    EXPECT_EQ(dict["deviceName"].stringValue(), recorder->deviceName);
    EXPECT_EQ(dict["offlineTime"].stringValue(), "2026-12-01 08:00:00");
    EXPECT_EQ(dict["onlineState"].stringValue(), "OFFLINE");
    stack->popToRootViewControllerAnimated(false);

    auto door = cameraCard(*page, kRelayCamera);
    door->offlineTime.clear();
    page->homeCollectionCellDidClick(3, door);
    loop->advance(1);
    help = std::dynamic_pointer_cast<SADeviceOfflineHelpVC>(stack->topViewController());
    ASSERT_TRUE(help);
    dict = *help->setModel()->dict;
    // For a camera the help page gets the channel's name; for the recorder above it got the
    // device's name.
    EXPECT_EQ(dict["deviceName"].stringValue(), door->channelName);
    EXPECT_FALSE(dict.count("offlineTime")) << "an absent value leaves its key out";
}

TEST_F(SAHomeContentVCTest, RemovingAsksByKindOfRecord) {
    page = open(0, 0, nullptr, true);
    auto recorder = section(*page, kRecorder);
    ASSERT_TRUE(recorder);
    // Value 5 from a card and value 3 from a section header ask for removal. The kind of record
    // then decides what is shown: nothing for a recorder's channel, type 1 for a recorder, type 0
    // for a camera.
    page->homeCollectionCellDidClick(5, recorder->channelList.front());
    loop->advance(1);
    EXPECT_FALSE(presented()) << "a recorder's channel goes only with its recorder";

    page->homeSectionHeaderViewDidClick(3, recorder);
    loop->advance(1);
    auto ask = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(presented());
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->type(), 1);
    // Closed before the next step, since presented() would otherwise still find this question.
    closePresented();

    auto door = cameraCard(*page, kRelayCamera);
    page->homeCollectionCellDidClick(5, door);
    loop->advance(1);
    ask = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(presented());
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->type(), 0);
    closePresented();

    // A recorder holding a channel shared to the account is given back, not deleted.
    recorder->channelList.back()->shareType = "SHARED";
    page->homeSectionHeaderViewDidClick(3, recorder);
    loop->advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(presented()));
    EXPECT_TRUE(window->viewWithTag(SAAlertView::alertTag));
}

TEST_F(SAHomeContentVCTest, ConfirmingDeletesTheDevice) {
    // Its own device: the service deletes even when its answer is replaced.
    const std::string serial = "HOMEDEL0003";
    cloud->addWorldDevice({serial, "ROROZEDA2", "IPC", 1, "ONLINE", "", "world-pass-1"});
    Answers answers;
    SAHomeModuleRequest::deviceAddWithParame(
        {{"deviceSn", serial}, {"accessProtocol", "ROROZEDA2"}, {"deviceUser", "admin"}, {"devicePassword", "world-pass-1"}},
        answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    cloud->reset();
    page = open(0, 0, nullptr, true);
    auto door = cameraCard(*page, serial);
    ASSERT_TRUE(door);
    // Only the answer is replaced, so the page has to show the text that belongs to code 1003.
    cloud->force({"/del_devices", 1003L});
    page->homeCollectionCellDidClick(5, door);
    loop->advance(1);
    auto ask = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(presented());
    ASSERT_TRUE(ask);
    // Calls the question's block as its confirm button would, with 1 for yes.
    ask->block()("", 1);
    // Waits for both the request and the message, because the message can come only after the
    // answer.
    waitFor([&] { return sentTo("/v1/udms/device/del_devices") == 1 && !hudText().empty(); }, 3);
    EXPECT_EQ(hudText(), NSLocalizedString("message_code_1003", ""));
    auto sent = bodiesTo("/v1/udms/device/del_devices");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["devices"][0]["deviceSn"].stringValue(), serial);
}

TEST_F(SAHomeContentVCTest, TakingTheLastChannelOutOfASceneSavesItEmpty) {
    auto scene = NSNew<SASceneModel>();
    scene->sceneId = "s1";
    // The same one-channel list serves the first load and the reload after an accepted change.
    const std::string one = R"({"code":1000,"msg":"success","data":{"channelList":[)"
                            R"({"deviceSn":"N1","channelId":"2","deviceType":"NVR","channelName":"B"}]}})";
    cloud->force({"/v1/udms/scene/channel_list", {}, false, 0, one});
    page = open(1, 0, scene, true);
    ASSERT_EQ(page->sources().size(), 1u);
    auto only = page->sources()[0]->channelList.at(0);
    struct Case {
        const char* name;
        std::optional<ForcedReply> fault;
        bool reloads;
    };
    // The accepted answer is forced as well, so all four cases differ only in the reply the page
    // gets.
    const Case cases[] = {
        {"refused", ForcedReply{"/v1/udms/scene/update", 1003L}, false},
        {"malformed", ForcedReply{"/v1/udms/scene/update", {}, false, 0, std::string("{")}, false},
        {"dropped", ForcedReply{"/v1/udms/scene/update", {}, false, 0, std::nullopt, 0, true, -1}, false},
        {"accepted", ForcedReply{"/v1/udms/scene/update", {}, false, 0, std::string(R"({"code":1000,"msg":"ok"})")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        if (c.fault) cloud->force(*c.fault);
        // Has to follow reset(), which drops forced replies. It is asked for only if the page
        // loads again.
        cloud->force({"/v1/udms/scene/channel_list", {}, false, 0, one});
        page->homeCollectionCellDidClick(5, only);
        loop->advance(1);
        auto ask = std::dynamic_pointer_cast<SADeviceDeleteVC>(presented());
        ASSERT_TRUE(ask);
        ask->block()("", 1);
        closePresented();
        // A dropped request can be sent twice, and then the count passes 1 and the wait may run
        // its full 3 s. That is no failure, so the result is not checked; the short wait after it
        // leaves room for a late reload.
        waitFor([&] { return sentTo("/v1/udms/scene/update") == 1 && !SVProgressHUD::isVisible(); }, 3);
        waitFor([] { return false; }, 0.3);
        loop->advance(0.5);
        auto sent = bodiesTo("/v1/udms/scene/update");
        ASSERT_GE(sent.size(), 1u);
        EXPECT_LE(sent.size(), c.fault && c.fault->drop ? 2u : 1u) << "a dropped request is tried once more";
        EXPECT_EQ(sent[0]["sceneId"].stringValue(), "s1");
        // The empty list has to be sent as an empty array. A missing key would not tell the
        // service that the last channel is gone.
        EXPECT_TRUE(sent[0]["devices"].isArray());
        EXPECT_EQ(sent[0]["devices"].count(), 0u);
        // The log was emptied at the start of the case, so one list request here is the reload,
        // expected only when the service accepted the change.
        EXPECT_EQ(sentTo("/v1/udms/scene/channel_list") == 1, c.reloads);
    }
}

TEST_F(SAHomeContentVCTest, TheMenuNeedsTheNetwork) {
    page = open(0, 0, nullptr, true);
    ASSERT_FALSE(page->sources().empty());
    ASSERT_FALSE(page->sources().back()->channelList.empty());
    auto door = page->sources().back()->channelList.front();
    // Switched off only after the page has loaded, because the card for the menu comes from that
    // load.
    SARequestManager::sharedManager()->setStatus(0);
    ASSERT_TRUE(door);
    page->homeCollectionCellDidClick(2, door);
    waitFor([&] { return !hudText().empty(); }, 2);
    EXPECT_EQ(hudText(), NSLocalizedString("network_error_again", ""));
    // The menu's first request must not go out at all; the message comes from the network check.
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/badges"), 0u);
    SARequestManager::sharedManager()->setStatus(2);
}

TEST_F(SAHomeContentVCTest, TheEmptyStateOffersTheWaysToAddDevices) {
    // A proper answer with no devices, unlike the lost list, so the empty state here really means
    // an account without any.
    cloud->force({"/v1/udms/device/list", {}, false, 0,
                  std::string(R"({"code":1000,"msg":"success","data":{"deviceList":[]}})")});
    page = open(0, 0, nullptr, true);
    ASSERT_TRUE(page->emptyView());
    page->deviceEmptyViewClick(0);
    loop->advance(1);
    auto sheet = std::dynamic_pointer_cast<UIAlertController>(presented());
    ASSERT_TRUE(sheet);
    // The titles are searched one by one, so neither the order of the actions nor a further one,
    // such as cancel, matters to the test.
    std::vector<std::string> titles;
    for (const auto& action : sheet->actions()) titles.push_back(action->title());
    EXPECT_NE(std::find(titles.begin(), titles.end(), NSLocalizedString("home_add_device2", "")), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), NSLocalizedString("home_scene_manager", "")), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), NSLocalizedString("home_add_device3", "")), titles.end());
}

}  // namespace
