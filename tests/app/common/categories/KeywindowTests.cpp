/*
 * Checks which window and which view controller the application reports as current. The fixture
 * resets the shared application and gives it a delegate owning one window. The tests then make
 * windows key, hang controllers in them and ask again, through the application and Keywindow for
 * windows and through SAVideoTool for controllers. After a container becomes the root, the run
 * loop is advanced before the question is asked.
 */
#include <gtest/gtest.h>

#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SAVideoTool.h"
#include "common/categories/UIApplication+Keywindow.h"
#include "shell/SANavigationController.h"
#include "support/RunLoopTest.h"
#include "support/KeyWindowTest.h"

namespace {

class KeywindowTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // The application object is shared between tests, so it is reset before this test's
        // delegate goes in.
        application->resetForTesting();
        Keywindow::install();
        delegate = std::make_shared<NimbravaTest::WindowDelegate>();
        delegate->mainWindow = UIWindow::windowWithScreenBounds();
        application->setDelegate(delegate);
    }
    void TearDown() override {
        // A test that opens no second window leaves other null, hence the check in the loop.
        for (auto& window : {delegate->mainWindow, other})
            if (window) window->setRootViewController(nullptr);
        // Lets the loop run once the controllers are detached and before the application is reset
        // under them.
        loop->advance(1);
        application->resetForTesting();
        RunLoopTest::TearDown();
    }
    std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
    std::shared_ptr<NimbravaTest::WindowDelegate> delegate;
    std::shared_ptr<UIWindow> other;
};

TEST_F(KeywindowTest, WithoutAKeyWindowTheDelegatesWindowStandsIn) {
    EXPECT_FALSE(delegate->mainWindow->isKeyWindow());
    EXPECT_EQ(application->keyWindow(), delegate->mainWindow);
    EXPECT_EQ(Keywindow::tvm_keyWindow(*application), delegate->mainWindow);

    other = UIWindow::windowWithScreenBounds();
    other->makeKeyAndVisible();
    EXPECT_EQ(application->keyWindow(), other);
    EXPECT_EQ(Keywindow::tvm_keyWindow(*application), other);

    application->setDelegate(nullptr);
    other = nullptr;
    EXPECT_EQ(application->keyWindow(), nullptr);
}

TEST_F(KeywindowTest, CurrentViewControllerFollowsContainersAndAlerts) {
    auto window = delegate->mainWindow;
    window->makeKeyAndVisible();
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), nullptr);  // a window showing nothing

    auto page = NSNew<UIViewController>();
    window->setRootViewController(page);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), page);

    // The last controller in the list is the top of the stack, so second is expected.
    auto first = NSNew<UIViewController>(), second = NSNew<UIViewController>();
    auto navigation = NSNew<UINavigationController>();
    navigation->setViewControllers({first, second}, false);
    window->setRootViewController(navigation);
    loop->advance(1);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), second);

    // The search has two containers to pass: the selected tab is the navigation controller, whose
    // top page is home.
    auto tabs = NSNew<UITabBarController>();
    auto tabStack = NSNew<SANavigationController>();
    auto home = NSNew<UIViewController>();
    tabStack->setViewControllers({home}, false);
    auto plainTab = NSNew<UIViewController>();
    tabs->setViewControllers({tabStack, plainTab});
    window->setRootViewController(tabs);
    loop->advance(1);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), home);
    auto alert = UIAlertController::alertControllerWithTitle("", "Busy", UIAlertControllerStyleAlert);
    home->presentViewController(alert, false);
    loop->advance(1);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), alert);
    // The alert goes before the tab changes, so that it cannot be the answer for the second tab.
    home->dismissViewControllerAnimated(false);
    tabs->setSelectedIndex(1);
    loop->advance(1);
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), plainTab);
}

TEST_F(KeywindowTest, AnAlertLevelKeyWindowGivesWayToTheFirstNormalWindowShowingSomething) {
    auto page = NSNew<UIViewController>();
    delegate->mainWindow->setRootViewController(page);
    // Shows the window without making it key; the key window is the alert-level one below.
    delegate->mainWindow->setHidden(false);
    other = UIWindow::windowWithScreenBounds();
    other->setWindowLevel(UIWindowLevelAlert);
    // The alert-level window also has a controller, so it is passed over for its level and not for
    // being empty.
    other->setRootViewController(NSNew<UIViewController>());
    other->makeKeyAndVisible();
    EXPECT_EQ(SAVideoTool::getCurrentViewController(), page);
}

}  // namespace
