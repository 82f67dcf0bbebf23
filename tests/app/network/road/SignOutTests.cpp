/*
 * Drives the sign-out path of the account client against the scripted loopback service and checks
 * what is left of the session, the shop login, the tab bar and the window's root. Sign-out is
 * started by a service reply code, by a direct call from another thread, or by the window's logout
 * alone; a last case covers the return to the first tab without a sign-out. Notifications serve as
 * probes: a block registered through the fixture runs when one is posted, so a test can count
 * posts or capture the state at that moment. Requests are recorded on service threads while the
 * pages change on the run loop, so the tests wait for a request and then run the loop before they
 * look.
 */
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "RoadTestSupport.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "account/SALoginViewController.h"
#include "shell/AppDelegate.h"
#include "YZBaseSDK/YZBaseSDK.h"
#include "shell/SAMallTool.h"
#include "shell/SANavigationController.h"
#include "shell/UIWindow+Extension.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ReceivedRequest;
using NimbravaTest::ScriptedReply;

class SignOutTest : public NimbravaTest::RoadTest {
protected:
    // The base set-up comes first because it provides the window handed to the delegate here.
    void SetUp() override {
        RoadTest::SetUp();
        // The application's own delegate, which stops push on sign-out.
        appDelegate = NSNew<AppDelegate>();
        appDelegate->setWindow(window);
        UIApplication::sharedApplication()->setDelegate(appDelegate);
    }
    // The observers' blocks refer to locals of the test body, which are gone by now. They are
    // removed before the base tear-down, because that runs the loop again and a late notification
    // would reach dead variables.
    void TearDown() override {
        UIApplication::sharedApplication()->setDelegate(delegate);
        for (auto& token : _observers) NSNotificationCenter::defaultCenter()->removeObserver(token);
        RoadTest::TearDown();
    }
    // The returned token is kept because it is what tear-down needs to remove the observer.
    void observe(const std::string& name, std::function<void()> block) {
        _observers.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, nullptr, [block](const NSNotification&) { block(); }));
    }
    // Starts away from the state a sign-out should leave: tab 1 is selected and its stack is two
    // deep, so ending at tab 0 with depth 1 proves that both were reset.
    std::shared_ptr<UITabBarController> tabBarWithDeepSecondTab() {
        auto tabBar = NSNew<UITabBarController>();
        auto first = NSAlloc<UINavigationController>();
        first->initWithRootViewController(NSNew<UIViewController>());
        second = NSAlloc<UINavigationController>();
        second->initWithRootViewController(NSNew<UIViewController>());
        second->pushViewController(NSNew<UIViewController>(), false);
        tabBar->setViewControllers({first, second});
        tabBar->setSelectedIndex(1);
        return tabBar;
    }

    std::shared_ptr<AppDelegate> appDelegate;
    // Null until tabBarWithDeepSecondTab() has run.
    std::shared_ptr<UINavigationController> second;

private:
    std::vector<std::shared_ptr<NSObject>> _observers;
};

// Push stop (with the session's token), shop sign-out, the session cleared, then the pages: the selected
// tab back at its root, tab 0, the HUDs gone and the login page at the root.
TEST_F(SignOutTest, ASignOutCodeEndsTheSessionInTheDesignedOrder) {
    signIn("T1");
    // The shop is logged in first, so that "shop out" below shows a change and not the starting
    // state.
    YZSDK::shared()->synchronizeAccessToken("shop-token", "shop_cookie", "shop-cookie-value");
    auto tabBar = tabBarWithDeepSecondTab();
    window->setRootViewController(tabBar);
    loop->advance(1);
    // Only the push stop is answered with success; any other path, here /user/info, gets the
    // sign-out code 2206.
    service.setResponder([](const ReceivedRequest& request) {
        return request.path.find("stop_push_msg") != std::string::npos ? ScriptedReply::code(1000)
                                                                       : ScriptedReply::code(2206);
    });
    std::vector<std::string> events;
    // The text is built while the notification is being delivered, so it shows which steps were
    // already done by then, not just the final state.
    observe("loginStatusChange", [&] {
        events.push_back(std::string("loginStatusChange, session ") + (SAUserInfo::exitsToken() ? "kept" : "gone") +
                         ", shop " + (YZSDK::shared()->isLoggedIn() ? "in" : "out") + ", tab " +
                         std::to_string(tabBar->selectedIndex()) + ", depth " +
                         std::to_string(second->viewControllers().size()));
    });
    observe("releasePTZTokenTimer", [&] { events.push_back("releasePTZTokenTimer"); });
    Answers answers;
    SARequestManager::GET("/user/info", NSDictionary{}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return service.receivedFor("stop_push_msg").size() == 1; }));
    // The wait ends as soon as the service has recorded the push stop; work still queued on the
    // loop has to run before the checks.
    loop->runUntilIdle();
    // The caller hears neither success nor failure for a reply that ends the session.
    EXPECT_EQ(answers.answered(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"loginStatusChange, session gone, shop out, tab 0, depth 1",
                                                "releasePTZTokenTimer"}));
    auto stop = service.receivedFor("stop_push_msg").front();
    EXPECT_EQ(stop.path, "/v1/mns/stop_push_msg");
    EXPECT_EQ(stop.authorization, "Bearer T1");  // sent before the session was cleared
    EXPECT_EQ(stop.body, PlistValue(NSDictionary{{"appType", "APP"}}));
    auto root = std::dynamic_pointer_cast<SANavigationController>(window->rootViewController());
    ASSERT_TRUE(root);
    EXPECT_TRUE(std::dynamic_pointer_cast<SALoginViewController>(root->viewControllers().front()));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("SA_AppLoginWithPWD"));
    EXPECT_EQ(SAUserInfo::userInfo()->token(), "");
}

TEST_F(SignOutTest, ASignOutFromAnotherThreadRunsOnTheMainThread) {
    signIn("T1");
    std::thread caller([] { SARequestManager::sharedManager()->signOutAction(); });
    // The join makes sure the call has returned, and the loop has not run since, so a token still
    // present means the work was queued and not done in place.
    caller.join();
    EXPECT_TRUE(SAUserInfo::exitsToken());  // nothing ran on the caller's thread
    loop->runUntilIdle();
    EXPECT_FALSE(SAUserInfo::exitsToken());
    ASSERT_TRUE(waitFor([&] { return service.receivedFor("stop_push_msg").size() == 1; }));
}

TEST_F(SignOutTest, ASecondLogoutKeepsTheLoginPageAndPostsNoTimerRelease) {
    int logins = 0;
    int releases = 0;
    observe("loginStatusChange", [&] { ++logins; });
    observe("releasePTZTokenTimer", [&] { ++releases; });
    UIWindowExtension::logout(window);
    // Kept to compare identity: the second logout must leave this same controller at the root, not
    // build another login page. The login notification is still posted both times, the timer
    // release only the first.
    auto first = window->rootViewController();
    UIWindowExtension::logout(window);
    EXPECT_EQ(window->rootViewController(), first);
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(releases, 1);
}

TEST_F(SignOutTest, PopToHomeAnnouncesTheNewDeviceAndReturnsToTheFirstTab) {
    auto tabBar = tabBarWithDeepSecondTab();
    window->setRootViewController(tabBar);
    auto first = std::dynamic_pointer_cast<UINavigationController>(tabBar->viewControllers().front());
    // The helper deepens only the second tab, so the first gets a page of its own to lose: its
    // depth goes from 2 back to 1.
    first->pushViewController(NSNew<UIViewController>(), false);
    int posted = 0;
    observe("SANotificationAddDeviceComplete", [&] { ++posted; });
    SARequestManager::sharedManager()->popToHome(true);
    loop->advance(1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(tabBar->selectedIndex(), 0u);
    EXPECT_EQ(first->viewControllers().size(), 1u);
}

}  // namespace
