/*
 * Puts each root page on a real window and checks what the shell leaves behind: the root's class,
 * the notifications posted, the stored flags and the advertising networks' ids. The installed flag
 * and the stored session decide between the guide, the login page and the tab bar, and the tests
 * reach these roots by setting those two records before a switch. The records, the current user
 * and the SDK ids are shared by the whole process, so the base fixture resets them before each
 * test. The loop's clock is moved by hand, so pages and timers go on when a test advances it.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarItem.h"
#include "account/SALoginViewController.h"
#include "app/shell/core/ShellTestSupport.h"
#include "contractor/SAContractorsBabBarController.h"
#include "home/SAHomeViewContrller.h"
#include "mine/SAMineViewController.h"
#include "mine/SANewFeatureViewController.h"
#include "mine/SAServerController.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "shell/SAADViewController.h"
#include "shell/SANavigationController.h"
#include "shell/SASwitchAccountTypeManager.h"
#include "shell/SATabBarController.h"
#include "shell/UITabBar+SABage.h"
#include "shell/UIWindow+Extension.h"

namespace {

using ShellTest::PostedNames;

class RootSwitchingTest : public ShellTest::ShellTest {
protected:
    // The root when it is a navigation controller whose first page is the login page.
    bool loginIsRoot() const {
        // The cast gives null for a window without a root, and the page list is checked before
        // front(), which is undefined on an empty vector. Both cases therefore answer false.
        auto navigation = std::dynamic_pointer_cast<SANavigationController>(window->rootViewController());
        return navigation && !navigation->viewControllers().empty() &&
               std::dynamic_pointer_cast<SALoginViewController>(navigation->viewControllers().front());
    }
    bool advertisingStarted() {
        // The background queue is drained before the loop, because work done there may hand its
        // last step to the main loop. The answer is true when all three networks have an app id,
        // so false means that at least one is missing, not that none has started.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        return !BUAdSDKManager::appID().empty() && !GDTSDKConfig::appId().empty() && !MSAdSDK::appId().empty();
    }
};

TEST_F(RootSwitchingTest, NormalRootByFirstRunAndSession) {
    struct Case {
        const char* name;
        bool installed;
        bool session;
        const char* root;
    } cases[] = {
        {"first run", false, false, "SANewFeatureViewController"},
        {"first run with a session", false, true, "SANewFeatureViewController"},
        {"signed out", true, false, "login"},
        {"signed in", true, true, "SATabBarController"},
    };
    // The switch itself sets the installed flag, as the check after it expects even on a first
    // run. Each case therefore removes the flag and the session before it sets its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_AppIsInstalled");
        SAUserInfo::clearUserToken();
        if (c.installed) markInstalled();
        if (c.session) storeSession();
        // The session is on disk only, as after a start.
        SAUserInfo::resetDefaultValue();
        // Built after the case's setup, so that it holds only what the switch posts.
        PostedNames posted({"loginStatusChange", "releasePTZTokenTimer"});
        UIWindowExtension::switchRootViewController(window);
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("SA_AppIsInstalled"));
        if (std::string(c.root) == "login") {
            EXPECT_TRUE(loginIsRoot());
            // The whole vector is compared: each name once, the status change before the timer's
            // release.
            EXPECT_EQ(posted.posted, (std::vector<std::string>{"loginStatusChange", "releasePTZTokenTimer"}));
        } else {
            EXPECT_EQ(NSStringFromClass(window->rootViewController()), c.root);
            EXPECT_TRUE(posted.posted.empty());
        }
        if (std::string(c.root) == "SATabBarController") EXPECT_EQ(SAUserInfo::userInfo()->token(), "access-1");
        // Takes the page away so that the next case can't pass on it: the first two cases both
        // expect the guide, and a switch that did nothing would otherwise look right.
        window->setRootViewController(nullptr);
        loop->advance(1);
    }
    // The tab bar's home page asked for the account's data.
    settleServiceReplies();
}

TEST_F(RootSwitchingTest, SplashRootStartsTheAdvertisingNetworksOnEveryPath) {
    // First run with the splash switch on: the guide, no splash page, the networks started.
    UIWindowExtension::switchADRootViewController(window);
    EXPECT_TRUE(std::dynamic_pointer_cast<SANewFeatureViewController>(window->rootViewController()));
    EXPECT_TRUE(advertisingStarted());

    // A later launch: the splash page, which hands over to the normal root of its window.
    BUAdSDKManager::resetForTesting();
    GDTSDKConfig::resetForTesting();
    MSAdSDK::resetForTesting();
    storeSession();
    SAUserInfo::resetDefaultValue();
    // markInstalled is not called here, so the splash page depends on the first switch having
    // recorded the launch.
    UIWindowExtension::switchADRootViewController(window);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAADViewController>(window->rootViewController()));
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "access-1") << "the stored session is loaded first";
    EXPECT_TRUE(advertisingStarted());
    // An assertion, because the next line calls the stored function and an empty one can't be
    // called.
    ASSERT_TRUE(SAADViewController::handOver());
    SAADViewController::handOver()(window);
    EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));
    loop->advance(10);
}

TEST_F(RootSwitchingTest, TheAdvertisingNetworksWaitForTheTrackingAnswerOnSystem14) {
    ATTrackingManager::setPromptWaitsForTesting(true);
    UIWindowExtension::initializeAd(window);
    EXPECT_FALSE(advertisingStarted());
    // The argument false is the user's refusal. No second initializeAd follows, so the start must
    // come from the answer to the waiting prompt.
    ATTrackingManager::answerPromptForTesting(false);
    EXPECT_TRUE(advertisingStarted()) << "refused tracking still starts them";
    EXPECT_EQ(BUAdSDKManager::loglevel(), BUAdSDKLogLevelDebug);

    // Only this network is reset. The other two keep their ids from the first half, so the check
    // below reads this id alone.
    BUAdSDKManager::resetForTesting();
    NSProcessInfo::processInfo()->setSystemVersion("13.0");
    // The first half has already prompted, so the count is compared with this value and not with
    // zero.
    int prompts = ATTrackingManager::promptCountForTesting();
    UIWindowExtension::initializeAd(window);
    // Read without draining the queue or the loop, so the id has to be set by the time
    // initializeAd returns.
    EXPECT_FALSE(BUAdSDKManager::appID().empty()) << "before 14 at once";
    EXPECT_EQ(ATTrackingManager::promptCountForTesting(), prompts);
}

TEST_F(RootSwitchingTest, ASecondLogoutKeepsTheLoginPage) {
    markInstalled();
    PostedNames posted({"loginStatusChange", "releasePTZTokenTimer"});
    UIWindowExtension::logout(window);
    // Holding the pointer keeps the first page alive, so a new controller can't take its address
    // and pass for it.
    auto first = window->rootViewController();
    ASSERT_TRUE(loginIsRoot());
    // Set to false between the two sign-outs, so that the true read at the end can only come from
    // the second one.
    NSUserDefaults::standardUserDefaults()->setBool(false, "SA_AppLoginWithPWD");
    UIWindowExtension::logout(window);
    EXPECT_EQ(window->rootViewController(), first);
    EXPECT_EQ(posted.count("loginStatusChange"), 2u);
    // The second sign-out announces the status again but does not release the timer again: two
    // posts of the one, one of the other.
    EXPECT_EQ(posted.count("releasePTZTokenTimer"), 1u);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("SA_AppLoginWithPWD"));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("isOpenMessagePushTips") == false);
}

// The next account must not steer with the one before's pan-tilt token.
TEST_F(RootSwitchingTest, SignOutForgetsThePanTiltToken) {
    markInstalled();
    SADevicePTZSendCmdRequest::setPtzToken("the last account's");
    UIWindowExtension::logout(window);
    // Forgotten means no value at all; an empty string would fail here.
    EXPECT_EQ(SADevicePTZSendCmdRequest::ptzToken(), std::nullopt);
}

TEST_F(RootSwitchingTest, TheTabBarHasThreeTabsInOrderWithTheirTitlesAndPictures) {
    auto tabs = NSNew<SATabBarController>();
    window->setRootViewController(tabs);
    loop->advance(1);
    // Stops the test here on a wrong count, since the loop below indexes three entries.
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    const char* keys[] = {"home", "sever", "mine"};
    const char* classes[] = {"SAHomeViewContrller", "SAServerController", "SAMineViewController"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(keys[i]);
        auto navigation = std::dynamic_pointer_cast<SANavigationController>(tabs->viewControllers()[i]);
        ASSERT_TRUE(navigation);
        EXPECT_EQ(NSStringFromClass(navigation->viewControllers().front()), classes[i]);
        // The page's title and the tab item's title are checked apart, since a navigation
        // controller's item can carry a text of its own.
        EXPECT_EQ(navigation->viewControllers().front()->title(), NSLocalizedString(keys[i], ""));
        auto item = navigation->tabBarItem();
        EXPECT_EQ(item->title(), NSLocalizedString(keys[i], ""));
        ASSERT_TRUE(item->image());
        EXPECT_NE(item->selectedImage(), item->image());
        // In UIKit a negative vertical offset moves the title up, here by 2 points.
        EXPECT_EQ(item->titlePositionAdjustment().vertical, -2);
    }
}

TEST_F(RootSwitchingTest, AMissingPageClassLeavesItsTabOut) {
    // pageClasses() gives access to the shared table itself, while auto makes a copy of it here.
    // The erase below changes the table for the whole process.
    auto saved = SATabBarController::pageClasses();
    SATabBarController::pageClasses().erase("SAServerController");
    auto tabs = NSNew<SATabBarController>();
    window->setRootViewController(tabs);
    // Put back before the first assertion, which would leave the test on failure and let later
    // tests run with a page class short.
    SATabBarController::pageClasses() = saved;
    ASSERT_EQ(tabs->viewControllers().size(), 2u);
    // With the middle class gone the last page moves up from index 2 to 1; no empty tab holds its
    // place.
    auto second = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers()[1]);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMineViewController>(second->viewControllers().front()));
}

TEST_F(RootSwitchingTest, SelectingTabsKeepsTheLastOneBesidesMineAndTellsTheMessageCentre) {
    auto tabs = NSNew<SATabBarController>();
    window->setRootViewController(tabs);
    loop->advance(1);
    PostedNames posted({"SANotificationMessageChangedPersonal"});
    // In UIKit, setting the index from code does not call the delegate, so the helper makes that
    // call itself, as a tap would cause it.
    auto select = [&](NSUInteger index) {
        tabs->setSelectedIndex(index);
        tabs->didSelectViewController(*tabs, tabs->selectedViewController());
    };
    select(1);
    EXPECT_EQ(tabs->selectedIndexBefore(), 1u);
    EXPECT_TRUE(posted.posted.empty()) << "personIndex 0";
    select(2);
    // Index 2 is the mine tab, which is not remembered: after 1 then 2 the value is still 1, and
    // the later select(0) makes it 0.
    EXPECT_EQ(tabs->selectedIndexBefore(), 1u);
    NSUserDefaults::standardUserDefaults()->setInteger(1, "personIndex");
    select(1);
    // Choosing the tab that is already selected posts again, hence two posts for two calls.
    select(1);
    EXPECT_EQ(posted.count("SANotificationMessageChangedPersonal"), 2u);
    select(0);
    EXPECT_EQ(tabs->selectedIndexBefore(), 0u);
}

TEST_F(RootSwitchingTest, TheAccountTypeChoosesTheTabBar) {
    struct Case {
        NSInteger type;
        bool contractor;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // No window is passed, so the manager has to reach the one the fixture made key and gave
        // to the delegate.
        SASwitchAccountTypeManager::sharedInstance()->changeRootViewController(c.type);
        EXPECT_EQ(std::dynamic_pointer_cast<SAContractorsBabBarController>(window->rootViewController()) != nullptr,
                  c.contractor);
        // Checked besides the contractor cast because a window with no root would pass that one
        // for types 0, 1 and 3.
        EXPECT_EQ(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()) != nullptr, !c.contractor);
    }
    EXPECT_EQ(SASwitchAccountTypeManager::sharedInstance(), SASwitchAccountTypeManager::sharedInstance());
}

TEST_F(RootSwitchingTest, BadgesSitOnTheirItemsByTag) {
    auto tabs = NSNew<SATabBarController>();
    window->setRootViewController(tabs);
    // The bar needs its final size before badges are placed on it.
    window->layoutIfNeeded();
    auto bar = tabs->tabBar();
    bar->layoutIfNeeded();
    SABage::showBadgeOnItemIndex(bar, 0);
    SABage::showBadgeOnItemIndex(bar, 1);
    SABage::showBadgeOnItemIndex(bar, 1);
    auto tagged = [&](NSInteger tag) {
        int count = 0;
        // Counts direct subviews only. A badge's tag is 888 plus the item's index: 888 for item 0,
        // 889 for item 1, and 895 for the item 7 that does not exist.
        for (const auto& view : bar->subviews()) count += view->tag() == tag;
        return count;
    };
    EXPECT_EQ(tagged(888), 1);
    EXPECT_EQ(tagged(889), 1) << "showing again replaces the badge";
    for (const auto& view : bar->subviews())
        if (view->tag() == 889) EXPECT_EQ(view->frame().size.width, 9);
    SABage::removeBadgeOnItemIndex(bar, 1);
    EXPECT_EQ(tagged(889), 0);
    // Removing one badge must leave its neighbour alone.
    EXPECT_EQ(tagged(888), 1);
    SABage::hideBadgeOnItemIndex(bar, 0);
    EXPECT_EQ(tagged(888), 0);
    SABage::showBadgeOnItemIndex(bar, 7);
    EXPECT_EQ(tagged(895), 0) << "no such item";
}

TEST_F(RootSwitchingTest, TheGuidePagesEndOnTheLoginPageWhenSignedOut) {
    UIWindowExtension::switchRootViewController(window);
    auto guide = std::dynamic_pointer_cast<SANewFeatureViewController>(window->rootViewController());
    ASSERT_TRUE(guide);
    loop->advance(1);
    auto scroll = guide->guideScrollview();
    CGFloat width = guide->view()->bounds().size.width;
    // Three pictures side by side: on a page 375 points wide the content is 1125 wide and the
    // third picture starts at 750.
    EXPECT_EQ(scroll->contentSize().width, 3 * width);
    ASSERT_TRUE(guide->startButton());
    EXPECT_EQ(guide->startButton()->superview()->frame().origin.x, 2 * width) << "on the third picture";
    struct Step {
        int page;
        bool indicatorHidden;
    } steps[] = {{1, false}, {2, true}, {1, false}, {0, false}};
    for (const auto& step : steps) {
        scroll->setContentOffset(CGPointMake(step.page * width, 0));
        // Read straight after the offset is set, so the page control must follow the scroll at
        // once, without a turn of the loop.
        EXPECT_EQ(guide->guidePagecontrol()->isHidden(), step.indicatorHidden) << step.page;
        EXPECT_EQ(guide->guidePagecontrol()->currentPage(), step.page);
    }
    // The steps ended on page 0, where the button lies two widths off screen and a tap could not
    // reach it.
    scroll->setContentOffset(CGPointMake(2 * width, 0));
    loop->advance(1);
    input->tap(guide->startButton());
    loop->advance(1);
    EXPECT_TRUE(loginIsRoot());

    // A second launch never shows the guide again.
    UIWindowExtension::switchRootViewController(window);
    EXPECT_TRUE(loginIsRoot());
}

}  // namespace
