/*
 * Drives the home page and its parts against the test cloud, which gives prepared replies or
 * failures. A test usually forces the replies first, then calls show() or showInTabs(), because
 * the page starts loading as soon as it appears. The page counts its answered loads, and the tests
 * wait on those counters before reading tabs, lists or pages on the stack. The loop's clock is
 * moved on by hand, so delays and animations finish only where a test advances it. Stored settings
 * and the faked Wi-Fi are shared by the whole process, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSValueObject.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "account/SAChangePwdViewController.h"
#include "account/SAInputPhoneViewController.h"
#include "account/SALoginHelper.h"
#include "account/SATouchIDLoginViewController.h"
#include "adddevice/SAApControlPasswordVC.h"
#include "app/home/HomeServiceTest.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "contractor/SAContractorsBabBarController.h"
#include "home/SAHomeBgView.h"
#include "home/SAHomeButton.h"
#include "home/SAHomeCollectionCell.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "live/SARTVideoPreviewViewController.h"
#include "home/SAHomeUpdateAlert.h"
#include "home/SAHomeViewContrller.h"
#include "messagecenter/SAMessageViewController.h"
#include "network/SANotificationNames.h"
#include "network/SAUserInfo.h"
#include "shell/SATabBarController.h"
#include "shell/SAWebViewController.h"
#include "network/SAAppSettings.h"
#include "home/SAHomeAlertManager.h"
#include "mine/SAUpdateAgreementView.h"
#include "home/search/SASearchDeviceVC.h"
#include "home/scene/SASceneManagerVC.h"
#include "account/SAUserInfoViewController.h"

namespace {

using NimbravaTest::ForcedReply;

// Three scenes make four tabs, as the account's own devices come first. The first name is longer
// than four characters, so it is the one that shows whether titles were cut.
const std::string kScenes = R"({"code":1000,"msg":"success","data":[)"
                            R"({"sceneId":"1","sceneName":"Shop（3/8）","sort":"1","channelNum":"0"},)"
                            R"({"sceneId":"2","sceneName":"Hall","sort":"2","channelNum":"0"},)"
                            R"({"sceneId":"3","sceneName":"Yard","sort":"3","channelNum":"0"}]})";

TEST(SAHomeViewContrllerNames, SceneTitlesAreCutAtWholeCharacters) {
    struct Case {
        const char* name;
        const char* title;
    };
    // Four characters are kept, and an ellipsis is added only when something was cut, so "Hall"
    // stays whole. A character is what a reader sees as one: the family emoji is several code
    // points joined together but counts once, leaving room for three more.
    for (const auto& c : {Case{"Hall", "Hall"}, Case{"Shop（3/8）", "Shop…"}, Case{"门口摄像头们", "门口摄像…"},
                          Case{"👨‍👩‍👧‍👦🏠🚗🌳🌲", "👨‍👩‍👧‍👦🏠🚗🌳…"}, Case{"ab😀cd", "ab😀c…"}, Case{"", ""}}) {
        EXPECT_EQ(SAHomeViewContrller::sceneTitle(c.name), c.title) << c.name;
    }
}

TEST(SAHomeViewContrllerNames, OnlyAPlainSerialOfACameraHotspotCounts) {
    struct Case {
        const char* wifi;
        std::optional<std::string> serial;
    };
    // The prefix must match in case, and the rest must be a non-empty run of plain characters; the
    // accepted rows use letters, digits, "_" and "-". A slash, a space or a quote rejects the
    // whole name instead of being stripped from it.
    const Case cases[] = {
        {"ZUD-A-NBV100000001", std::string("NBV100000001")},
        {"ZUD-A-cam_01-b", std::string("cam_01-b")},
        {"ZUD-A-", std::nullopt},
        {"Home WiFi", std::nullopt},
        {"ZUD-A-../../etc", std::nullopt},
        {"ZUD-A-a b", std::nullopt},
        {"ZUD-A-x'; DROP", std::nullopt},
        {"zud-a-NBV1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SAHomeViewContrller::hotspotSerial(c.wifi), c.serial) << c.wifi;
}

class SAHomeViewContrllerTest : public NimbravaTest::HomeServiceTest {
protected:
    void SetUp() override {
        HomeServiceTest::SetUp();
        CNResetForTesting();
        // User defaults outlive a test, so the ones that steer the lock page and the card size are
        // put back here. The first test below, for one, leaves the big-picture setting on.
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(false, "SA_AppLoginWithPWD");
        defaults->setBool(true, "RealNetStatus");
        SAUserDefaultsTools::updateTouchIdStatus(false);
        SAUserDefaultsTools::updateHomeListTypeBigPic(false);
    }
    // The order matters: whatever is presented goes first, then the page leaves the window and its
    // last references are dropped. The loop runs on after each stage, so work still queued
    // finishes before the base class takes the service away.
    void TearDown() override {
        CNResetForTesting();
        if (auto root = window->rootViewController(); root && root->presentedViewController())
            root->dismissViewControllerAnimated(false, {});
        STProgressHUD::dismiss();
        loop->advance(1);
        window->setRootViewController(nullptr);
        home.reset();
        stack.reset();
        loop->advance(1);
        HomeServiceTest::TearDown();
    }
    // The home page in its stack, shown; its first scene load and profile answered.
    void show(bool waitForProfile = true) {
        home = NSNew<SAHomeViewContrller>();
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(home);
        window->setRootViewController(stack);
        // Asking for the view is what loads it, so forced replies have to be in place before this.
        home->view()->layoutIfNeeded();
        loop->advance(0.6);
        if (!waitForProfile) return;
        EXPECT_TRUE(waitFor([&] { return home->sceneLoadsAnswered() >= 1 && home->profileLoadsAnswered() >= 1; }, 20));
        loop->advance(1);
    }
    // The home page as the user-mode tab bar's first root; answers the first tab's navigation.
    UINavigationController::Ptr showInTabs() {
        auto tabs = NSNew<SATabBarController>();
        window->setRootViewController(tabs);
        auto first = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().at(0));
        home = first ? std::dynamic_pointer_cast<SAHomeViewContrller>(first->viewControllers().at(0)) : nullptr;
        if (!home) return nullptr;
        home->view()->layoutIfNeeded();
        loop->advance(0.6);
        return first;
    }
    void reloadScenes(bool quietly = false) {
        // Taken before the request, so a load that was already counted cannot end the wait early.
        const int before = home->sceneLoadsAnswered();
        if (quietly) home->getSceceListNoShow();
        else home->getSceceList();
        EXPECT_TRUE(waitFor([&] { return home->sceneLoadsAnswered() > before; }, 20));
        loop->advance(1);
    }
    // Both halves are needed: the interface list names "en0", and the network's name is then
    // stored under that interface. Joining another network simply overwrites it.
    static void joinWifi(const std::string& name) {
        CNSetSupportedInterfaces(NSArray{PlistValue("en0")});
        CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, name}});
    }

    SAHomeViewContrller::Ptr home;
    UINavigationController::Ptr stack;
};

TEST_F(SAHomeViewContrllerTest, TheFirstTabListsTheAccountsDevices) {
    // An empty scene list leaves the built-in first tab as the only one.
    cloud->force({"/v1/udms/scene/list", {}, false, 0, std::string(R"({"code":1000,"data":[]})")});
    show();
    ASSERT_EQ(home->titles(), (std::vector<std::string>{NSLocalizedString("home_my_device", "")}));
    auto first = home->contentPageAtIndex(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(waitFor([&] { return first->loadsAnswered() >= 1; }, 20));
    loop->advance(1);
    EXPECT_GE(first->sources().size(), 2u);
    // With one tab the cover button is selected but hidden; the scene test below sees the opposite
    // on both counts.
    EXPECT_TRUE(home->coverButton()->isSelected()) << "the first tab alone";
    EXPECT_TRUE(home->coverButton()->isHidden());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeViewContrller_style0.png")));
    // The switch changes the first page's cards from type 0 to 1 and also stores the choice, so
    // both are checked.
    home->swClick();
    loop->advance(1);
    EXPECT_EQ(first->type(), 1);
    EXPECT_TRUE(SAUserDefaultsTools::getHomeListPicType());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeViewContrller_style1.png")));
}

// On the home page itself, in both card sizes (the small ones chosen with the header's switch), a finger on a
// camera's card opens its live view.
TEST_F(SAHomeViewContrllerTest, ATapOnACardOpensLiveViewInBothCardSizes) {
    cloud->force({"/v1/udms/scene/list", {}, false, 0, std::string(R"({"code":1000,"data":[]})")});
    show();
    auto first = home->contentPageAtIndex(0);
    ASSERT_TRUE(first);
    // An assertion, because the test goes on to read the last section of the list, which exists
    // only once the devices have arrived.
    ASSERT_TRUE(waitFor([&] { return first->loadsAnswered() >= 1; }, 20));
    loop->advance(1);
    for (const bool small : {false, true}) {
        if (small) {
            home->switchBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
            loop->advance(1);
        }
        ASSERT_EQ(first->type(), small ? 1 : 0);
        // The cards come from the last section, so the index paths below point at that section,
        // and item n on screen is cards[n].
        const auto cards = first->sources().back()->channelList;
        ASSERT_GE(cards.size(), 2u) << "both columns of the small cards";
        // Two rows: both columns of the small cards.
        for (size_t item = 0; item < std::min<size_t>(cards.size(), 4); ++item) {
            SCOPED_TRACE(std::string(small ? "small card " : "large card ") + std::to_string(item));
            const auto path = NSIndexPath::indexPathForItem(NSInteger(item), NSInteger(first->sources().size()) - 1);
            // A collection view returns a cell only for an item it currently shows, so the card is
            // scrolled into view without animation and laid out before it is asked for.
            first->collectionView()->scrollToItemAtIndexPath(path, UICollectionViewScrollPositionCenteredVertically, false);
            window->layoutIfNeeded();
            auto cell = std::dynamic_pointer_cast<SAHomeCollectionCell>(first->collectionView()->cellForItemAtIndexPath(path));
            ASSERT_TRUE(cell);
            // The start-up prompts of the test's account are not what this is about.
            SAHomeUpdateAlert::removeShownPrompts();
            // Converting to a null view gives window coordinates, which is what the injected tap
            // expects. The tap lands on the name label, so the touch has to get through a subview
            // to reach the card.
            const CGRect name = cell->nameLab()->convertRectToView(cell->nameLab()->bounds(), nullptr);
            input->tap(CGPointMake(CGRectGetMidX(name), CGRectGetMidY(name)));
            loop->advance(1);
            auto live = std::dynamic_pointer_cast<SARTVideoPreviewViewController>(stack->topViewController());
            ASSERT_TRUE(live) << "the tap opened nothing";
            EXPECT_EQ(live->channelModel, cards[item]);
            // The live page's first-use guide goes with it; back home, the list's reload (and its spinner) ends.
            if (auto guide = window->rootViewController()->presentedViewController()) guide->dismissViewControllerAnimated(false, {});
            stack->popToRootViewControllerAnimated(false);
            // Idle clients alone are not enough, as the spinner may outlast the reply, and another
            // request may start while the clock moves. Each round therefore waits for the clients
            // and then advances a second, for at most 20 rounds.
            for (int second = 0; second < 20 && (!NimbravaTest::serviceClientsIdle() || SVProgressHUD::isVisible()); ++second) {
                waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20);
                loop->advance(1);
            }
            ASSERT_FALSE(SVProgressHUD::isVisible());
        }
    }
}

TEST_F(SAHomeViewContrllerTest, ASignInEndsOnTheHomePageWithTheAccountsDevices) {
    // A token that is still held would let the page load without this sign-in, so it is cleared
    // first.
    SAUserInfo::clearUserToken();
    // The status is set before monitoring starts, and the loop then delivers it, so the login
    // already finds the network reachable.
    AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
    SARequestManager::sharedManager()->startNetWorkMonitor();
    loop->runUntilIdle();
    SALoginHelper::shareHelper()->clearData();
    NSUserDefaults::standardUserDefaults()->setBool(true, "SA_AppIsInstalled");
    auto helper = SALoginHelper::shareHelper();
    helper->type = SALoginHelper::Password;
    helper->tellStr = cloud->demoAccount();
    helper->pwd = cloud->demoPassword();
    // Empty until the callback runs, which keeps a login that never answered apart from one that
    // answered with another code.
    std::optional<NSInteger> heard;
    helper->loginWithRequestWithType(SALoginHelper::Password, [&](NSInteger code) { heard = code; });
    ASSERT_TRUE(waitFor([&] { return heard.has_value(); }, 20));
    ASSERT_EQ(*heard, 1000);
    loop->advance(0.2);
    // The test never sets a root itself: finding the tab bar here shows that the login put it
    // there.
    auto tabs = std::dynamic_pointer_cast<SATabBarController>(window->rootViewController());
    ASSERT_TRUE(tabs);
    auto first = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().at(0));
    ASSERT_TRUE(first);
    auto signedIn = std::dynamic_pointer_cast<SAHomeViewContrller>(first->viewControllers().at(0));
    ASSERT_TRUE(signedIn);
    signedIn->view()->layoutIfNeeded();
    loop->advance(0.6);
    auto devices = signedIn->contentPageAtIndex(0);
    ASSERT_TRUE(devices);
    EXPECT_TRUE(waitFor([&] { return devices->loadsAnswered() >= 1; }, 20));
    loop->advance(1);
    std::vector<std::string> serials;
    for (const auto& section : devices->sources()) {
        // A device may appear as a section of its own or as a card inside one, so serials are
        // collected from both places; sections without a serial are skipped.
        if (!section->deviceSn.empty()) serials.push_back(section->deviceSn);
        for (const auto& channel : section->channelList) serials.push_back(channel->deviceSn);
    }
    for (const auto& serial : cloud->demoDeviceSerials())
        EXPECT_NE(std::find(serials.begin(), serials.end(), serial), serials.end()) << serial;
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeViewContrller_signedIn.png")));
    // The sign-in and the network monitor are this test's own additions to the fixture, so it ends
    // them here, after the signed-in page has left the window.
    window->setRootViewController(nullptr);
    loop->advance(1);
    SALoginHelper::shareHelper()->clearData();
    AFNetworkReachabilityManager::sharedManager()->stopMonitoring();
}

TEST_F(SAHomeViewContrllerTest, ScenesBecomeTabsWithCutNamesAfterASpinnerReloadOnly) {
    cloud->force({"/v1/udms/scene/list", {}, false, 0, kScenes, 0, false, -1});
    show();
    ASSERT_EQ(home->titles().size(), 4u);
    EXPECT_EQ(home->titles()[1], "Shop…");
    EXPECT_EQ(home->sources()[0]->sceneName, "Shop…") << "the scene model holds the cut name";
    // The quiet reload puts the names in as they were sent, so the title that was just cut is
    // whole again. Only the reload with a spinner cuts them.
    reloadScenes(true);
    EXPECT_EQ(home->titles()[1], "Shop（3/8）");
    EXPECT_FALSE(home->coverButton()->isSelected());

    home->categoryView()->selectItemAtIndex(2, true);
    loop->advance(1);
    auto tab = home->contentPageAtIndex(2);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->index(), 2);
    // Tab 0 is the account's own list and has no scene, so the scene of tab n is sources()[n - 1].
    EXPECT_EQ(tab->model(), home->sources()[1]) << "the page of tab 2 shows the second scene";
    EXPECT_FALSE(home->coverButton()->isHidden()) << "shown from tab 2 on";
    EXPECT_TRUE(waitFor([&] { return tab->loadsAnswered() >= 1; }, 20));
    loop->advance(1);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeViewContrller_scene.png")));
    // The button leads back to the first tab, where it hides itself.
    home->coverClick();
    loop->advance(1);
    EXPECT_EQ(home->currentIndex(), 0);
    EXPECT_TRUE(home->coverButton()->isHidden());

    // Tab 3 is current when the list shrinks to one scene. Two tabs remain, so index 3 falls back
    // to 1, and the page kept for tab 3 must be dropped with it.
    home->categoryView()->selectItemAtIndex(3, true);
    cloud->reset();
    cloud->force({"/v1/udms/scene/list", {}, false, 0,
                  std::string(R"({"code":1000,"data":[{"sceneId":"1","sceneName":"Shop"}]})")});
    reloadScenes();
    EXPECT_EQ(home->titles().size(), 2u);
    EXPECT_EQ(home->currentIndex(), 1) << "the last tab when the current one went";
    EXPECT_FALSE(home->contentPageAtIndex(3)) << "the page of a tab that went goes too";
}

TEST_F(SAHomeViewContrllerTest, AFailedSceneListLeavesTheFirstTabAlone) {
    // The first load succeeds so that there are scene tabs to lose.
    cloud->force({"/v1/udms/scene/list", {}, false, 0, kScenes, 0, false, 1});
    show();
    ASSERT_EQ(home->titles().size(), 4u);
    // The failures are a refusal by code, a body that is not complete JSON, and a connection that
    // is dropped. Old scene tabs are not kept in these cases, and the selection returns to tab 0.
    for (const ForcedReply& fault : {ForcedReply{"/v1/udms/scene/list", 3007L}, ForcedReply{"/v1/udms/scene/list", {}, false, 0, std::string("[")},
                                     ForcedReply{"/v1/udms/scene/list", {}, false, 0, std::nullopt, 0, true, -1}}) {
        cloud->force(fault);
        reloadScenes();
        EXPECT_EQ(home->titles().size(), 1u);
        EXPECT_EQ(home->currentIndex(), 0);
    }
}

// A pull on the first tab ends with its list well before the safety time, with scene tabs or without,
// also when the scenes came or went after the tab was made.
TEST_F(SAHomeViewContrllerTest, APullOnTheFirstTabEndsWithItsList) {
    const std::string none = R"({"code":1000,"data":[]})";
    // atStart is what the page finds when it is made, and atPull is what the service gives from
    // the later reload on. The last two rows differ between them, so the tabs change under a first
    // page that already exists.
    const struct {
        const char* name;
        std::string atStart, atPull;
    } cases[] = {
        {"no scenes", none, none},
        {"scenes", kScenes, kScenes},
        {"scenes added later", none, kScenes},
        {"scenes gone later", kScenes, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        cloud->force({"/v1/udms/scene/list", {}, false, 0, c.atStart, 0, false, -1});
        show();
        auto first = home->contentPageAtIndex(0);
        ASSERT_TRUE(first);
        ASSERT_TRUE(waitFor([&] { return first->loadsAnswered() >= 1; }, 20));
        loop->advance(1);
        cloud->reset();
        cloud->force({"/v1/udms/scene/list", {}, false, 0, c.atPull, 0, false, -1});
        reloadScenes(true);
        // Read after the quiet reload, so that only a list answered from here on can end the wait
        // for the pull.
        const int loads = first->loadsAnswered();
        MJRefresh::mj_header(*first->collectionView())->beginRefreshing();
        // Confirms that the pull really began; otherwise the later check that it ended would hold
        // without proving anything.
        ASSERT_TRUE(first->isPullRefreshing());
        loop->advance(1);
        EXPECT_TRUE(waitFor([&] { return first->loadsAnswered() > loads; }, 20));
        loop->advance(1);
        EXPECT_FALSE(first->isPullRefreshing());
        // Each row needs a page of its own, so the old one is taken apart here in the same order
        // as in TearDown.
        STProgressHUD::dismiss();
        window->setRootViewController(nullptr);
        home.reset();
        stack.reset();
        loop->advance(1);
    }
}

TEST_F(SAHomeViewContrllerTest, AnAddedSceneIsSelectedOnce) {
    cloud->force({"/v1/udms/scene/list", {}, false, 0, kScenes, 0, false, -1});
    show();
    // The editor's notice carries the text of what it saved; only "add" selects the new scene's tab.
    auto center = NSNotificationCenter::defaultCenter();
    // None of these is an added scene: another text, no object at all, and a number where text is
    // expected. The flag has to stay empty after all three.
    center->postNotificationName(SANotificationSceneChangeIndex, NSValueObject::withValue("update"));
    center->postNotificationName(SANotificationSceneChangeIndex, nullptr);
    center->postNotificationName(SANotificationSceneChangeIndex, NSValueObject::withValue(1));
    loop->runUntilIdle();
    EXPECT_TRUE(home->changeFlag().empty());
    center->postNotificationName(SANotificationSceneChangeIndex, NSValueObject::withValue("add"));
    loop->runUntilIdle();
    // The notice only sets a flag. The next scene load uses it to select tab 1, where the list
    // puts its first scene, and clears it.
    EXPECT_EQ(home->changeFlag(), "add");
    reloadScenes();
    EXPECT_EQ(home->currentIndex(), 1);
    EXPECT_TRUE(home->changeFlag().empty());
    // With the flag used up, a further reload keeps the tab the user chose instead of jumping back
    // to 1.
    home->categoryView()->selectItemAtIndex(2, true);
    reloadScenes();
    EXPECT_EQ(home->currentIndex(), 2);
}

TEST_F(SAHomeViewContrllerTest, TheRedDotFollowsTheUnreadCount) {
    struct Case {
        const char* name;
        ForcedReply reply;
        bool dot;
    };
    const Case cases[] = {
        {"unread", {"/v1/uac/msg/badges", {}, false, 0, std::string(R"({"code":1000,"data":{"totalCount":2}})")}, true},
        {"none", {"/v1/uac/msg/badges", {}, false, 0, std::string(R"({"code":1000,"data":{"totalCount":0}})")}, false},
        {"refused", {"/v1/uac/msg/badges", 1003L}, false},
        {"malformed", {"/v1/uac/msg/badges", {}, false, 0, std::string("{")}, false},
        {"dropped", {"/v1/uac/msg/badges", {}, false, 0, std::nullopt, 0, true, -1}, false},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dot is lit before each reply, so the false rows show that it was taken away and the
        // true row that it was kept.
        home->bgView()->showHomeMessegeRedView();
        cloud->reset();
        cloud->force(c.reply);
        home->getMessageCount();
        // The "&& false" keeps the condition from ever holding, so the wait lasts its full 1.5
        // seconds and the reply has time to arrive and be applied.
        waitFor([&] { return sentTo("/v1/uac/msg/badges") == 1 && false; }, 1.5);
        loop->advance(0.5);
        EXPECT_EQ(home->bgView()->badgeView() != nullptr, c.dot);
    }
    cloud->reset();
    auto centre = NSNew<SAMessageViewController>();
    stack->pushViewController(centre, false);
    centre->view()->layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] { return centre->bagesModel() != nullptr; }, 20)) << "the centre asks when it loads";
    // Clears the requests made while the centre loaded, so that the count below covers the
    // notification alone.
    cloud->reset();
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageNewReceive);
    waitFor([&] { return sentTo("/v1/uac/msg/badges") >= 1; }, 20);
    loop->advance(1);
    // Both pages could react to the notification; exactly one request shows that the home page
    // leaves it to the message centre while that is on its stack.
    EXPECT_EQ(sentTo("/v1/uac/msg/badges"), 1u) << "the message centre drives the dot itself";
}

// While the message centre is on the home stack, its badge replies show or hide the home page's dot; a
// refusal, a malformed reply and a lost one hide it, and each change of devices or messages asks again.
TEST_F(SAHomeViewContrllerTest, TheMessageCentreDrivesTheHomeRedDot) {
    show();
    auto centre = NSNew<SAMessageViewController>();
    stack->pushViewController(centre, false);
    centre->view()->layoutIfNeeded();
    // The counts exist only after the centre's first load was answered; without this wait that
    // request could be mistaken for the first row's.
    ASSERT_TRUE(waitFor([&] { return centre->bagesModel() != nullptr; }, 20));
    loop->advance(1);
    struct Case {
        const char* name;
        const char* notification;
        ForcedReply reply;
        bool dot;
    };
    // Each row pairs a reply with the notification that triggers it, so one pass covers the four
    // notifications as well as the five outcomes.
    const Case cases[] = {
        {"unread", SANotificationMessageNewReceive,
         {"/v1/uac/msg/badges", {}, false, 0, std::string(R"({"code":1000,"data":{"totalCount":3,"systemCount":1}})")}, true},
        {"none", SANotificationMessageChanged,
         {"/v1/uac/msg/badges", {}, false, 0, std::string(R"({"code":1000,"data":{"totalCount":0}})")}, false},
        {"refused", SANotificationAddDeviceComplete, {"/v1/uac/msg/badges", 1003L}, false},
        {"malformed", SANotificationDeleteDeviceComplete, {"/v1/uac/msg/badges", {}, false, 0, std::string("{")}, false},
        {"dropped", SANotificationMessageNewReceive, {"/v1/uac/msg/badges", {}, false, 0, std::nullopt, 0, true, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home->bgView()->showHomeMessegeRedView();
        cloud->reset();
        cloud->force(c.reply);
        NSNotificationCenter::defaultCenter()->postNotificationName(c.notification);
        // Waits the full time as in the test above, so that a second request would show in the
        // exact count that follows.
        waitFor([&] { return sentTo("/v1/uac/msg/badges") == 1 && false; }, 1.5);
        loop->advance(0.5);
        EXPECT_EQ(sentTo("/v1/uac/msg/badges"), 1u);
        EXPECT_EQ(home->bgView()->badgeView() != nullptr, c.dot);
    }
    // The last accepted reply was the "none" row with a total of 0; the three failures after it
    // cleared the dot without touching the counts.
    EXPECT_EQ(centre->bagesModel()->totalCount, 0) << "the last accepted counts stay";

    // Off the home stack the centre leaves the dot alone.
    stack->popViewControllerAnimated(false);
    // Moving the same centre to a second stack keeps its state and changes only where it lives, so
    // its call to hide the dot must have no effect on the home page.
    auto elsewhere = NSNew<UINavigationController>();
    elsewhere->initWithRootViewController(centre);
    home->bgView()->showHomeMessegeRedView();
    centre->homeMessegaShow(false);
    EXPECT_TRUE(home->bgView()->badgeView());
}

TEST_F(SAHomeViewContrllerTest, ACameraHotspotOpensItsPageLaterOnAppearingAndAtOnceInTheForeground) {
    show();
    joinWifi("ZUD-A-NBV100000001");
    // Nothing has opened after 0.2 seconds and the page is there after 0.4, so the delay on
    // appearing lies between the two.
    home->getLocalAndWifiNameWillAppear(true);
    loop->advance(0.2);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    loop->advance(0.2);
    auto page = std::dynamic_pointer_cast<SAApControlPasswordVC>(stack->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->deviceSn, "NBV100000001");
    // Popping makes the home page appear again, which repeats the network check, so the hotspot
    // page comes back without a further call.
    stack->popToRootViewControllerAnimated(false);
    loop->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAApControlPasswordVC>(stack->topViewController()))
        << "again while the phone stays on the hotspot";
    // In the foreground with the hotspot page on top, nothing more opens.
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationWillEnterForeground);
    loop->advance(0.5);
    EXPECT_EQ(stack->viewControllers().size(), 2u);

    // The phone has to leave the hotspot before the pop, or the reappearing home page would open
    // the hotspot page once more and the stack would not go back to one.
    joinWifi("Cafe");
    stack->popToRootViewControllerAnimated(false);
    loop->advance(1);
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    joinWifi("ZUD-A-NBV100000001");
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationWillEnterForeground);
    // 0.05 seconds is shorter than the delay on appearing, so the page can be there only if the
    // foreground path does not wait.
    loop->advance(0.05);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAApControlPasswordVC>(stack->topViewController())) << "at once";
    joinWifi("Cafe");
    stack->popToRootViewControllerAnimated(false);
    loop->advance(1);

    for (const char* unsafe : {"ZUD-A-", "ZUD-A-../x", "Cafe"}) {
        joinWifi(unsafe);
        home->getLocalAndWifiNameWillAppear(true);
        // Longer than the delay seen above, so a page that was going to open would be on the stack
        // by now.
        loop->advance(0.5);
        EXPECT_EQ(stack->viewControllers().size(), 1u) << unsafe;
    }
}

TEST_F(SAHomeViewContrllerTest, AnInstallerAccountGoesToTheInstallerRoot) {
    cloud->force({"/user/info", {}, false, 0,
                  std::string(R"({"code":1000,"data":{"userId":"7","nickname":"Fitter","isEngineer":true,)"
                              R"("isSwitchEngineer":true}})")});
    // The profile's reply replaces the window's root, so the test waits for the new root below
    // instead of for the home page's counters.
    show(false);
    EXPECT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SAContractorsBabBarController>(window->rootViewController()) != nullptr; }, 20));
}

TEST_F(SAHomeViewContrllerTest, ARefusedOrLostProfileStillShowsTheStoredOne) {
    for (const ForcedReply& fault : {ForcedReply{"/user/info", 1003L}, ForcedReply{"/user/info", {}, false, 0, std::string("{")},
                                     ForcedReply{"/user/info", {}, false, 0, std::nullopt, 0, true, -1}}) {
        cloud->reset();
        cloud->force(fault);
        show();
        // A failed profile must not send the user elsewhere: the root is still the home page's
        // navigation stack, and no spinner is left hanging.
        EXPECT_TRUE(std::dynamic_pointer_cast<UINavigationController>(window->rootViewController()));
        EXPECT_FALSE(SVProgressHUD::isVisible());
        home.reset();
    }
}

TEST_F(SAHomeViewContrllerTest, NothingOfTheAccountLoadsBehindTheLockPage) {
    // A stored user id and Touch ID switched on bring up the lock page here, as SetUp has cleared
    // the password-login flag.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("7"), "SA_USERID_KEY");
    SAUserDefaultsTools::updateTouchIdStatus(true);
    show(false);
    loop->advance(2);
    // The condition never holds, so this simply lets time pass, in which a request sent too early
    // would reach the service and be counted below.
    waitFor([] { return false; }, 0.5);
    auto lock = std::dynamic_pointer_cast<SATouchIDLoginViewController>(stack->presentedViewController());
    ASSERT_TRUE(lock);
    EXPECT_TRUE(home->isLocked());
    EXPECT_EQ(sentTo("/v1/udms/scene/list"), 0u);
    EXPECT_EQ(sentTo("/user/info"), 0u);
    EXPECT_EQ(sentTo("/v1/uac/msg/badges"), 0u);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeViewContrller_lock.png")));

    // Reports a successful unlock to the lock page. The loads that were held back start only now,
    // so their counters can be waited for.
    lock->touchCallBackMethodType(1000);
    waitFor([] { return false; }, 0.2);
    loop->advance(1);
    EXPECT_TRUE(waitFor([&] { return home->profileLoadsAnswered() >= 1; }, 20));
    loop->advance(1);
    EXPECT_TRUE(waitFor([&] { return home->sceneLoadsAnswered() >= 1; }, 20));
    EXPECT_FALSE(home->isLocked());
}

TEST_F(SAHomeViewContrllerTest, APasswordLoginSkipsTheLockPage) {
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("7"), "SA_USERID_KEY");
    SAUserDefaultsTools::updateTouchIdStatus(true);
    NSUserDefaults::standardUserDefaults()->setBool(true, "SA_AppLoginWithPWD");
    show();
    EXPECT_FALSE(stack->presentedViewController());
    // The flag excuses a single start: it is cleared once used, so it does not go on skipping the
    // lock page.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("SA_AppLoginWithPWD"));
}

// Needs the service fixture only for its loop and its count of requests; the bar is built alone,
// without a home page.
class SAHomeBgViewTest : public NimbravaTest::HomeServiceTest {};

TEST_F(SAHomeBgViewTest, TheRedDotShowsOnceAndTapsReachTheDelegate) {
    auto bar = NSAlloc<SAHomeBgView>();
    bar->initWithFrame(CGRectMake(0, 0, 375, 247));
    ASSERT_EQ(bar->buttons().size(), 4u);
    bar->showHomeMessegeRedView();
    bar->showHomeMessegeRedView();
    size_t dots = 0;
    for (const auto& view : bar->message1()->subviews())
        if (view == bar->badgeView()) ++dots;
    EXPECT_EQ(dots, 1u);
    // One call to hide is enough although show was called twice, so the calls are not counted
    // against each other.
    bar->hideHomeMessegeRedView();
    EXPECT_FALSE(bar->badgeView());

    struct Taps : SAHomeBgViewDelegate {
        std::vector<NSInteger> tags;
        void homeBgViewDidSelect(const UIButton::Ptr& button) override { tags.push_back(button->tag()); }
    };
    auto taps = std::make_shared<Taps>();
    bar->setDelegate(taps);
    // The buttons are fired in the order of the list, so the recorded tags also show that tag and
    // position agree, from 0 to 3.
    for (const auto& button : bar->buttons()) button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps->tags, (std::vector<NSInteger>{0, 1, 2, 3}));
}

TEST_F(SAHomeBgViewTest, AProfileFetchesItsAvatarOnlyOverHttps) {
    auto bar = NSAlloc<SAHomeBgView>();
    bar->initWithFrame(CGRectMake(0, 0, 375, 247));
    // None of these is an https address: one is empty, one plain http and one a local file. The
    // profile is still accepted in each case and the button still has an image, but no request
    // goes out.
    for (const char* address : {"", "http://127.0.0.1:1/a.png", "file:///etc/passwd"}) {
        auto profile = NSNew<SAUserInfoModel>();
        profile->headPictureUrl = address;
        cloud->reset();
        bar->setModel(profile);
        loop->advance(1);
        EXPECT_EQ(bar->model(), profile);
        EXPECT_TRUE(bar->headerBtn()->imageForState(UIControlStateNormal)) << "the stored avatar or home_header";
        EXPECT_EQ(cloud->requests().count(), 0u) << address;
    }
}

TEST(SAHomeButtonTest, TheUnderlineAndTheLargerFontOnlyWhileSelected) {
    auto button = NSAlloc<SAHomeButton>();
    button->initWithFrame(CGRectMake(0, 0, 100, 50));
    EXPECT_TRUE(button->lineView()->isHidden());
    button->setSelected(true);
    // Called directly so that the line gets its frame at once, without waiting for a layout pass.
    button->layoutSubviews();
    EXPECT_FALSE(button->lineView()->isHidden());
    // In a button of 100 by 50, the line starts at 44, near the bottom edge, and its middle is at
    // 50, half the width.
    EXPECT_DOUBLE_EQ(button->lineView()->frame().origin.y, 44);
    EXPECT_DOUBLE_EQ(CGRectGetMidX(button->lineView()->frame()), 50);
    // Read while the button is still selected, because deselecting sets the font back to 16.
    const CGFloat selectedSize = button->titleLabel()->font()->pointSize();
    button->setSelected(false);
    EXPECT_TRUE(button->lineView()->isHidden());
    EXPECT_DOUBLE_EQ(button->titleLabel()->font()->pointSize(), 16);
    EXPECT_GT(selectedSize, 16);
}

}  // namespace

// The chain's prompts over the tab bar: one at a time in chain order, each after the one before was dealt
// with; a prompt handed out while a page is pushed over the tab root waits for the home page.
TEST_F(SAHomeViewContrllerTest, TheStartUpPromptsShowOneAtATimeOverTheTabRoot) {
    // Prepares the chain: an account without a phone number calls for the bind-phone prompt (type
    // 3), the weak password for the next one (type 2), and the stored guide key keeps the guide
    // from following.
    cloud->setAccountState(PlistValue::dictionary({{"phone", ""}}));
    SAUserInfo::userInfo()->setIsWeakPwd(true);
    NSUserDefaults::standardUserDefaults()->setBool(true, SAHomeAlertManager::guideShownKey);
    auto first = showInTabs();
    ASSERT_TRUE(first && home);
    // Prompts lie directly on the window and not in a page, so only its own subviews are searched.
    // A card that is not showing is passed over, and the result is null when none is, so it is
    // asserted before its buttons are used.
    const auto shownCard = [&]() -> SAHomeUpdateAlert::Ptr {
        for (const auto& view : window->subviews())
            if (auto card = std::dynamic_pointer_cast<SAHomeUpdateAlert>(view); card && card->isShow()) return card;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return shownCard() != nullptr; }, 20)) << "the bind-phone prompt";
    EXPECT_EQ(shownCard()->type(), 3);

    // "bind": the phone page; going back asks again.
    shownCard()->rightButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    auto phone = std::dynamic_pointer_cast<SAInputPhoneViewController>(first->topViewController());
    ASSERT_TRUE(phone);
    EXPECT_FALSE(shownCard()) << "nothing over the pushed page";
    // false reports that nothing was bound, so the same prompt returns and the chain does not move
    // on to the weak password.
    phone->handler()(false);
    loop->advance(1);
    ASSERT_TRUE(shownCard());
    EXPECT_EQ(shownCard()->type(), 3);
    first->popToRootViewControllerAnimated(false);
    loop->advance(1);
    // Goes to the phone page a second time, as a fresh page is needed whose handler can report
    // success.
    shownCard()->rightButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    phone = std::dynamic_pointer_cast<SAInputPhoneViewController>(first->topViewController());
    ASSERT_TRUE(phone);

    // Bound: the weak-password prompt next, once the tab root shows again; "next time" ends the chain (the
    // guide was shown before).
    phone->handler()(true);
    loop->advance(1);
    EXPECT_FALSE(shownCard()) << "waits while a page is pushed";
    first->popToRootViewControllerAnimated(false);
    loop->advance(1);
    ASSERT_TRUE(shownCard());
    EXPECT_EQ(shownCard()->type(), 2);
    shownCard()->leftButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    EXPECT_FALSE(shownCard());
    EXPECT_EQ(home->homeAlertManager()->currentItem()->type, 8);
    window->setRootViewController(nullptr);
    loop->advance(1);
}

// The three ways in are tried one after another on the same stack. Each pop returns to the home
// page, so the top page checked next can only come from the call just made.
TEST_F(SAHomeViewContrllerTest, TheHeaderAndTheEmptySceneOpenTheSearchTheScenesAndTheProfile) {
    show();
    home->openDeviceSearch();
    loop->advance(1);
    auto search = std::dynamic_pointer_cast<SASearchDeviceVC>(stack->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->type(), 0);
    stack->popToRootViewControllerAnimated(false);
    home->openSceneManager();
    loop->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SASceneManagerVC>(stack->topViewController()));
    stack->popToRootViewControllerAnimated(false);
    home->openUserInfo();
    loop->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAUserInfoViewController>(stack->topViewController()));
    stack->popToRootViewControllerAnimated(false);
    loop->advance(1);
}

// A link of the updated-agreement prompt opens its document over the home page (the stored address, or
// the web host's page when the service gave none); coming back, the prompt shows again, as nothing was
// agreed yet.
TEST_F(SAHomeViewContrllerTest, TheAgreementPromptsLinksOpenTheirPagesAndThePromptReturns) {
    // The links are null while the version is newer than the accepted one, so the prompt still
    // appears but has no stored address to open.
    const std::string noLinks =
        R"({"code":1000,"data":{"agreementLink":null,"privacyLink":null,"agreementVersion":"9.9","privacyVersion":"1.0"}})";
    const std::string web = SAAppSettings::shared().webBaseURL;
    struct Case {
        const char* name;
        const char* link;
        bool linksGiven;
        std::string url;
    } cases[] = {
        {"agreement", "firstPerson://Agreement", true, cloud->baseURL() + "/web/agreement"},
        {"privacy", "secondPerson://Privacy", true, cloud->baseURL() + "/web/privacy"},
        {"agreement, no address", "firstPerson://Agreement", false, web + "/privacy/PermissionSpec.html"},
        {"privacy, no address", "secondPerson://Privacy", false, web + "/privacy/PrivacyProtocol.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->reset();
        if (!c.linksGiven) cloud->force({"/v1/ums/agreement/get_enable_link", {}, false, 0, noLinks, 0, false, -1});
        // A published version above the accepted one is what raises the prompt, so it is set
        // before the tab bar is made.
        cloud->setPublished(PlistValue::dictionary({{"agreementVersion", "9.9"}}));
        auto first = showInTabs();
        ASSERT_TRUE(first && home);
        // Looks at the current home page on each call. A view that exists but has no parent counts
        // as not shown, which is the state while a document is open.
        const auto prompt = [&] { return home->agreementView() && home->agreementView()->superview(); };
        ASSERT_TRUE(waitFor(prompt, 20)) << "the updated-agreement prompt";
        home->agreementView()->linkTapped(c.link);
        loop->advance(1);
        auto page = std::dynamic_pointer_cast<SAWebViewController>(first->topViewController());
        ASSERT_TRUE(page);
        // The service's links carry their expiry after the address.
        EXPECT_EQ(page->URLString().substr(0, page->URLString().find("?Expires=")), c.url);
        EXPECT_FALSE(prompt()) << "the prompt steps aside while the document is read";
        first->popViewControllerAnimated(false);
        loop->advance(1);
        EXPECT_TRUE(prompt()) << "back on the home page the prompt shows again";
        // Nothing was agreed, so the prompt would stay; it is removed by hand before the next row
        // builds its own page.
        home->agreementView()->removeFromSuperview();
        STProgressHUD::dismiss();
        window->setRootViewController(nullptr);
        home.reset();
        loop->advance(1);
    }
    // Puts the published version back to 1.0, so that the newer one does not outlast this test.
    cloud->setPublished(PlistValue::dictionary({{"agreementVersion", "1.0"}}));
}
