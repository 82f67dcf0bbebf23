// The message centre on a window with the run loop's manual clock, over the home page of a fresh account of the
// local cloud service: its navigation bar and pages, the icons' red dots and the home page's dot from the badge
// counts (per kind and total, negative counts, refused, malformed and lost replies, the four notifications that
// ask again), page switches with "personIndex" and the personal page's notification, the tip bar while the
// phone's notifications are off, the gear, and the home page's observer of the push switches' state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSValueObject.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationBar.h"
#include "app/home/ScenePagesTestSupport.h"
#include "app/shell/core/ShellTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "home/SAHomeAlertManager.h"
#include "home/SAHomeViewContrller.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messagecenter/SAMessageSettingViewController.h"
#include "messagecenter/SAMessageSystemViewController.h"
#include "messagecenter/SAMessageViewController.h"
#include "messages/list/SAMessageWarnViewController.h"
#include "network/SANotificationNames.h"
#include "shell/SANavigationController.h"
#include "support/Pixels.h"

namespace {

using json = nlohmann::json;
using NimbravaTest::ForcedReply;
using SceneTest::localized;
using SceneTest::withBody;

constexpr const char* kBadgesPath = "/v1/uac/msg/badges";

std::string badges(long long alarm, long long personal, long long system, long long total) {
    return json{{"code", 1000},
                {"msg", "success"},
                {"data", {{"alarmCount", alarm}, {"personalCount", personal}, {"systemCount", system}, {"totalCount", total}}}}
        .dump();
}

class MessageCentreTest : public SceneTest::ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(true, SAHomeAlertManager::guideShownKey);
        defaults->setBool(true, "RealNetStatus");
        defaults->removeObjectForKey("personIndex");
        SAUserDefaultsTools::updateNeedMessagePushTipsStatus(false);
        notifications(false);
    }
    void TearDown() override {
        STProgressHUD::dismiss();
        settle(1);
        centre.reset();
        homePage.reset();
        notifications(false);
        ScenePageTest::TearDown();
    }
    static void notifications(bool allowed) {
        UIApplication::sharedApplication()->setCurrentUserNotificationSettings(
            UIUserNotificationSettings::settingsForTypes(allowed ? UIUserNotificationTypeAlert : UIUserNotificationTypeNone));
    }
    // The home page at the root of the application's navigation controller, then the centre pushed on it as the
    // home page's messages button pushes it; its first badge request is answered unless held.
    void open() {
        showHome();
        pushCentre();
    }
    void showHome() {
        homePage = NSNew<SAHomeViewContrller>();
        auto stack = NSAlloc<SANavigationController>();
        stack->initWithRootViewController(homePage);
        stack->navigationBar()->setTranslucent(false);
        navigation = stack;
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle(1);
        ASSERT_TRUE(idle());
        settle(1);
        cloud().reset();
    }
    void pushCentre(bool waitForBadges = true) {
        input->tap(homePage->bgView()->message1());
        settle(1);
        centre = std::dynamic_pointer_cast<SAMessageViewController>(navigation->topViewController());
        ASSERT_TRUE(centre) << "the messages button pushes the centre";
        if (waitForBadges) answered();
    }
    bool idle() { return waitFor([] { return NimbravaTest::serviceClientsIdle(); }, 20); }
    // The requests sent so far answered and their replies handled.
    void answered() {
        ASSERT_TRUE(idle());
        settle(0.5);
    }
    std::vector<bool> dots() const {
        auto title = centre->titleView();
        return {!title->redDotImg1()->isHidden(), !title->redDotImg2()->isHidden(), !title->redDotImg3()->isHidden()};
    }
    bool homeDot() const { return homePage->bgView()->badgeView() != nullptr; }
    static size_t badgeRequests() { return sent(kBadgesPath).size(); }
    static bool hasPersonIndex() { return NSUserDefaults::standardUserDefaults()->objectForKey("personIndex").isNumber(); }
    // A page pushed over the centre and popped again: the centre appears once more.
    void comeBack() {
        auto other = NSNew<UIViewController>();
        navigation->pushViewController(other, false);
        settle();
        navigation->popViewControllerAnimated(false);
        settle();
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }

    SAHomeViewContrller::Ptr homePage;
    SAMessageViewController::Ptr centre;
};

// Three pages with empty titles, no swiping, the alarm page first; a menu bar of no height over content that
// fills the view; the title view, gear and back button in the bar as the design places them.
TEST_F(MessageCentreTest, OpensOnTheAlarmPageWithItsIconsInTheBar) {
    open();
    EXPECT_EQ(centre->titleArr(), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(centre->scrollEnable());
    EXPECT_EQ(centre->selectIndex(), 0);
    ASSERT_TRUE(centre->warnPage());
    EXPECT_EQ(centre->currentViewController(), centre->warnPage());
    EXPECT_FALSE(centre->cachedViewController(1)) << "the other pages are made when first shown";
    const CGRect bounds = centre->view()->bounds();
    EXPECT_EQ(centre->menuView()->frame(), CGRectMake(0, 0, bounds.size.width, 0));
    EXPECT_EQ(centre->scrollView()->frame(), CGRectMake(0, 0, bounds.size.width, bounds.size.height));
    EXPECT_EQ(centre->warnPage()->view()->frame().size, bounds.size);

    auto title = centre->titleView();
    ASSERT_TRUE(title);
    EXPECT_EQ(centre->navigationItem()->titleView(), title);
    EXPECT_EQ(title->deleagte(), centre);
    EXPECT_EQ(title->frame().size, CGSizeMake(lvAdaptedWidth(180), 40));
    const CGFloat mid = title->bounds().size.width / 2;
    EXPECT_EQ(title->centerBtn()->frame(), CGRectMake(mid - 13, 7, 26, 26));
    EXPECT_EQ(title->leftBtn()->frame(), CGRectMake(mid - 13 - lvAdaptedWidth(25) - 26, 7, 26, 26));
    EXPECT_EQ(title->rightBtn()->frame(), CGRectMake(mid + 13 + lvAdaptedWidth(25), 7, 26, 26));
    EXPECT_EQ(title->btnArr(), (std::vector<UIButton::Ptr>{title->leftBtn(), title->centerBtn(), title->rightBtn()}));
    EXPECT_TRUE(title->leftBtn()->isSelected());
    EXPECT_FALSE(title->centerBtn()->isSelected());
    EXPECT_EQ(title->leftBtn()->accessibilityIdentifier(), "messageWarnIcon");
    EXPECT_EQ(title->centerBtn()->accessibilityIdentifier(), "messagePersonalIcon");
    EXPECT_EQ(title->rightBtn()->accessibilityIdentifier(), "messageSystemIcon");
    EXPECT_EQ(title->leftBtn()->imageForState(UIControlStateSelected), UIImage::imageNamed("msg_warn_type_icon_sel"));
    EXPECT_EQ(title->rightBtn()->imageForState(UIControlStateNormal), UIImage::imageNamed("msg_system_type_icon"));
    EXPECT_EQ(LVButton::lv_touchAreaInsets(title->centerBtn()), UIEdgeInsetsMake(8, 8, 8, 8));
    const CGFloat dot = lvAdaptedWidth(4);
    EXPECT_EQ(title->redDotImg2()->frame(), CGRectMake(26 - dot, 0, dot, dot)) << "on the icon's top right";
    EXPECT_EQ(title->redDotImg2()->superview(), title->centerBtn());

    auto gear = centre->rightButton();
    EXPECT_EQ(gear->accessibilityIdentifier(), "messageSettingButton");
    EXPECT_EQ(gear->imageForState(UIControlStateNormal), UIImage::imageNamed("msg_setting_icon"));
    EXPECT_EQ(LVButton::lv_touchAreaInsets(gear), UIEdgeInsetsMake(12, 12, 12, 12));
    auto back = centre->backButton();
    EXPECT_EQ(back->accessibilityIdentifier(), "messageCenterBack");
    EXPECT_EQ(back->frame().size, CGSizeMake(44, 44));
    EXPECT_EQ(back->imageForState(UIControlStateHighlighted), UIImage::imageNamed("back"));
    EXPECT_EQ(centre->navigationItem()->leftBarButtonItems().front()->customView(), back);
}

// Before the first reply every dot is hidden; then each icon follows its own count and the home dot the total;
// a refused, malformed or lost reply hides the home dot and leaves the icons as they were, and each of the four
// observed notifications asks again.
TEST_F(MessageCentreTest, TheDotsFollowTheCountsAndTheHomeDotTheTotal) {
    showHome();
    cloud().hold(kBadgesPath);
    pushCentre(false);
    ASSERT_TRUE(waitFor([&] { return badgeRequests() == 1; }, 20)) << "asked when it loads";
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, false}));
    cloud().reset();
    answered();

    struct Case {
        const char* name;
        const char* trigger;
        ForcedReply reply;
        std::vector<bool> dots;
        bool home;
        std::string hud;
    };
    // The reply's message as the reply model reads it: a code's own text where there is one, else "msg".
    const std::string refusedReply = R"({"code":1003,"msg":"Refused","data":null})";
    const std::string otherReply = R"({"code":1999,"msg":"Too busy","data":null})";
    ForcedReply lost;
    lost.path = kBadgesPath;
    lost.drop = true;
    lost.times = -1;
    const Case cases[] = {
        {"alarms only", SANotificationMessageNewReceive, withBody(kBadgesPath, badges(3, 0, 0, 3)), {true, false, false}, true, ""},
        {"a total of 0 with personal ones", SANotificationMessageChanged, withBody(kBadgesPath, badges(0, 2, 0, 0)),
         {false, true, false}, false, ""},
        {"system ones", SANotificationAddDeviceComplete, withBody(kBadgesPath, badges(0, 0, 1, 1)), {false, false, true}, true, ""},
        {"negative counts", SANotificationDeleteDeviceComplete, withBody(kBadgesPath, badges(-1, -5, 2, 2)),
         {false, false, true}, true, ""},
        {"refused", SANotificationMessageNewReceive, withBody(kBadgesPath, refusedReply), {false, false, true}, false,
         localized("message_code_1003")},
        {"another code", SANotificationMessageNewReceive, withBody(kBadgesPath, otherReply), {false, false, true}, false,
         "Too busy"},
        {"malformed", SANotificationMessageChanged, withBody(kBadgesPath, "{"), {false, false, true}, false,
         localized("network_error_again")},
        // The client's own text for a lost connection. A notification the home list also reloads on would take
        // it away or not, by which reply came first.
        {"lost", SANotificationMessageNewReceive, lost, {false, false, true}, false, localized("network_error_again")},
        {"all kinds", SANotificationDeleteDeviceComplete, withBody(kBadgesPath, badges(1, 1, 1, 3)), {true, true, true}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        STProgressHUD::dismiss();
        settle(3);
        homePage->bgView()->showHomeMessegeRedView();
        cloud().reset();
        cloud().force(c.reply);
        NSNotificationCenter::defaultCenter()->postNotificationName(c.trigger);
        ASSERT_TRUE(waitFor([&] { return badgeRequests() >= 1; }, 20));
        answered();
        EXPECT_EQ(dots(), c.dots);
        EXPECT_EQ(homeDot(), c.home);
        if (!c.hud.empty()) EXPECT_EQ(hudText(), c.hud);
        if (c.hud.empty()) EXPECT_EQ(hudText(), "") << "no message of its own";
    }
    cloud().reset();
    // Coming back to the centre asks nothing by itself.
    comeBack();
    settle(1);
    EXPECT_EQ(badgeRequests(), 0u);
}

// The counts the service keeps for the account: an unread alarm and an unread personal message. A device added
// elsewhere while the centre is open asks again, and the new count shows.
TEST_F(MessageCentreTest, TheServicesCountsShowAndADeviceAddedElsewhereRefreshesThem) {
    open();
    EXPECT_EQ(dots(), (std::vector<bool>{false, false, false})) << "a new account has nothing unread";
    EXPECT_FALSE(homeDot());
    ASSERT_TRUE(centre->bagesModel());
    EXPECT_EQ(centre->bagesModel()->totalCount, 0);

    cloud().addPersonalMessage({"Shared with you", {}, true, {}, account});
    cloud().reset();
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationAddDeviceComplete, nullptr);
    ASSERT_TRUE(waitFor([&] { return badgeRequests() == 1; }, 20));
    answered();
    EXPECT_EQ(dots(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(homeDot());

    NimbravaTest::RaisedAlarm alarm;
    alarm.serial = camera;
    alarm.account = account;
    alarm.picture = "none";
    cloud().raiseAlarm(alarm);
    cloud().reset();
    NSNotificationCenter::defaultCenter()->postNotificationName(
        SANotificationDeleteDeviceComplete, NSValueObject::withValue(PlistValue::dictionary({{"deviceSn", camera}})));
    ASSERT_TRUE(waitFor([&] { return badgeRequests() == 1; }, 20));
    answered();
    EXPECT_EQ(dots(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(centre->bagesModel()->alarmCount, 1);
    EXPECT_EQ(centre->bagesModel()->personalCount, 1);
    EXPECT_EQ(centre->bagesModel()->systemCount, 0);
}

// Taps on the icons switch the pages: each change is kept as "personIndex" at once, page 1 is told to reload
// each time it is chosen, page 2 is told nothing, the page shown changes nothing; -1 is ignored.
TEST_F(MessageCentreTest, TheIconsSwitchPagesAndRememberTheLastOne) {
    open();
    auto title = centre->titleView();
    ShellTest::PostedNames personal({SANotificationMessageChangedPersonal});
    auto defaults = NSUserDefaults::standardUserDefaults();
    struct Step {
        const char* name;
        UIButton::Ptr icon;
        NSInteger page;
        size_t told;
        bool stored;
    };
    const Step steps[] = {
        {"the page shown", title->leftBtn(), 0, 0, false},
        {"personal", title->centerBtn(), 1, 1, true},
        {"alarms", title->leftBtn(), 0, 1, true},
        {"personal again", title->centerBtn(), 1, 2, true},
        {"system", title->rightBtn(), 2, 2, true},
        {"system again", title->rightBtn(), 2, 2, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        input->tap(s.icon);
        settle();
        EXPECT_EQ(centre->selectIndex(), s.page);
        EXPECT_EQ(title->currentIndex(), s.page);
        EXPECT_TRUE(s.icon->isSelected());
        EXPECT_EQ(personal.posted.size(), s.told);
        EXPECT_EQ(hasPersonIndex(), s.stored);
        if (s.stored) EXPECT_EQ(defaults->integerForKey("personIndex"), s.page);
    }
    // Synchronised: what the file holds after a reload of the defaults.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("personIndex"), 2);

    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessagePersonalViewController>(centre->cachedViewController(1)));
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessageSystemViewController>(centre->cachedViewController(2)));
    EXPECT_EQ(centre->cachedViewController(2)->view()->superview(), centre->scrollView());
    EXPECT_FALSE(centre->warnPage()->view()->superview()) << "the alarm page out of sight, kept";

    // A push for the system messages brings their page, its icon selected.
    input->tap(title->leftBtn());
    settle();
    centre->receivePushMessage();
    settle();
    EXPECT_EQ(centre->selectIndex(), 2);
    EXPECT_TRUE(title->rightBtn()->isSelected());
    EXPECT_FALSE(title->leftBtn()->isSelected());
    EXPECT_EQ(title->currentIndex(), 2);

    NSUserDefaults::standardUserDefaults()->removeObjectForKey("personIndex");
    centre->menuViewDidSelectedIndex(*centre->menuView(), -1, 2);
    settle();
    EXPECT_EQ(centre->selectIndex(), 2);
    EXPECT_FALSE(hasPersonIndex()) << "-1 is ignored";
    EXPECT_EQ(personal.posted.size(), 2u);
}

// Notifications off: the bar shows at the top, above the pages, until it is closed for good; the open button
// takes it away and opens the system settings, and it comes back on the next appearance. Notifications on: no bar.
TEST_F(MessageCentreTest, TheTipBarShowsWhileNotificationsAreOff) {
    notifications(true);
    open();
    EXPECT_FALSE(centre->tipsView()->superview()) << "notifications allowed: no bar";
    comeBack();
    EXPECT_FALSE(centre->tipsView()->superview());

    notifications(false);
    comeBack();
    auto bar = centre->tipsView();
    ASSERT_EQ(bar->superview(), centre->view());
    EXPECT_EQ(centre->view()->subviews().back(), bar) << "above the pages";
    EXPECT_EQ(bar->frame(), CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(50)));
    EXPECT_EQ(bar->tipsLab()->text(), localized("msg_open_push_tips"));
    EXPECT_EQ(bar->openBtn()->titleForState(UIControlStateNormal), localized("msg_open_push_btn"));
    EXPECT_EQ(bar->openBtn()->frame().size, CGSizeMake(lvAdaptedWidth(52), lvAdaptedWidth(22)));
    EXPECT_EQ(CGRectGetMaxX(bar->openBtn()->frame()), lvScreenWidth() - lvAdaptedWidth(15));
    EXPECT_EQ(bar->closeBtn()->frame(), CGRectMake(lvAdaptedWidth(15), (lvAdaptedWidth(50) - lvAdaptedWidth(18)) / 2,
                                                   lvAdaptedWidth(18), lvAdaptedWidth(18)));
    EXPECT_LE(CGRectGetMaxX(bar->tipsLab()->frame()), CGRectGetMinX(bar->openBtn()->frame()));

    // Open: gone, the settings opened; back on the next appearance, the same bar.
    auto application = UIApplication::sharedApplication();
    const size_t opened = application->openedURLs().size();
    input->tap(bar->openBtn());
    settle();
    EXPECT_FALSE(bar->superview());
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back()->absoluteString(), UIApplicationOpenSettingsURLString);
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMessagePushTips());
    comeBack();
    EXPECT_EQ(bar->superview(), centre->view());
    EXPECT_EQ(centre->tipsView(), bar);

    // Close: gone for good, whatever the permission says later.
    input->tap(bar->closeBtn());
    settle();
    EXPECT_FALSE(bar->superview());
    EXPECT_TRUE(SAUserDefaultsTools::isCloseMessagePushTips());
    comeBack();
    EXPECT_FALSE(bar->superview());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(SAUserDefaultsTools::isCloseMessagePushTips()) << "stored";
    comeBack();
    EXPECT_FALSE(bar->superview());
}

// The gear pushes the push switches page made by its name; the back button pops the centre.
TEST_F(MessageCentreTest, TheGearOpensThePushSwitchesAndBackReturnsHome) {
    open();
    EXPECT_EQ(SAMessageViewController::pageClasses().count("SAMessageSettingViewController"), 1u);
    input->tap(centre->rightButton());
    settle(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessageSettingViewController>(navigation->topViewController()));
    ASSERT_TRUE(idle());
    navigation->popViewControllerAnimated(false);
    settle(1);
    EXPECT_EQ(navigation->topViewController(), centre);
    input->tap(centre->backButton());
    settle(1);
    EXPECT_EQ(navigation->topViewController(), homePage);
}

// The push switches' state goes to the home page's messages button as its selected state: 1 on, 0 off, nil 0.
TEST_F(MessageCentreTest, TheHomePagePassesThePushStateToItsMessagesButton) {
    open();
    auto button = homePage->bgView()->message1();
    struct Case {
        const char* name;
        std::shared_ptr<NSObject> object;
        bool selected;
    };
    const Case cases[] = {
        {"on", NSValueObject::withValue(PlistValue(1LL)), true},
        {"off", NSValueObject::withValue(PlistValue(0LL)), false},
        {"on again", NSValueObject::withValue(PlistValue(1LL)), true},
        {"nil", nullptr, false},
        {"numeric text", NSValueObject::withValue(PlistValue("1")), true},
        {"a dictionary", NSValueObject::withValue(PlistValue::dictionary({{"on", 1}})), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageStateChanged, c.object);
        settle();
        EXPECT_EQ(button->isSelected(), c.selected);
        EXPECT_EQ(button->backgroundImageForState(UIControlStateSelected),
                  button->backgroundImageForState(UIControlStateNormal))
            << "the button looks the same either way";
    }
}

// For people: the centre over the home page with a dot on each icon, the home dot under it, and the tip bar.
TEST_F(MessageCentreTest, PictureOfTheCentreWithDotsAndTheTipBar) {
    showHome();
    cloud().force(withBody(kBadgesPath, badges(2, 1, 1, 4)));
    pushCentre();
    EXPECT_EQ(dots(), (std::vector<bool>{true, true, true}));
    ASSERT_EQ(centre->tipsView()->superview(), centre->view());
    picture("message-centre-dots-tips.png");
    input->tap(centre->titleView()->centerBtn());
    settle(1);
    ASSERT_TRUE(idle());
    settle(1);
    picture("message-centre-personal-page.png");
}

}  // namespace
