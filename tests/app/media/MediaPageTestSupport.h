#pragma once
// The album's viewer pages as the day list pushes them: the application delegate the application's (its
// orientation rule and lock), an opaque navigation stack over a plain first page in a key window. Tear-down
// checks that nothing keeps a left page. Reached as "app/media/MediaPageTestSupport.h".

#include <gtest/gtest.h>

#include <memory>

#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertView.h"
#include "shell/AppDelegate.h"
#include "shell/SABaseViewController.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace MediaPageTest {

template <class Page, class Navigation = UINavigationController>
class MediaPageTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    MediaPageTest() { settleTime = 6; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        SVProgressHUD::resetForTesting();
        beforeShell();
        shell = NSNew<AppDelegate>();
        shell->setWindow(window);
        UIApplication::sharedApplication()->setDelegate(shell);
        opener = NSNew<SABaseViewController>();
        navigation = NSAlloc<Navigation>();
        navigation->initWithRootViewController(opener);
        // Opaque, as the application's stacks are: pages start under the bar.
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void TearDown() override {
        if (auto shown = navigation->presentedViewController()) shown->dismissViewControllerAnimated(false);
        for (const auto& subview : window->subviews())
            if (std::dynamic_pointer_cast<SAAlertView>(subview)) subview->removeFromSuperview();
        navigation->setViewControllers({opener}, false);
        loop->runUntilIdle();
        std::weak_ptr<Page> left = page;
        page.reset();
        EXPECT_TRUE(left.expired()) << "nothing keeps a left page";
        window->setRootViewController(nullptr);
        navigation.reset();
        opener.reset();
        SVProgressHUD::dismiss();
        KeyWindowTest::TearDown();
        UIApplication::sharedApplication()->setDelegate(nullptr);
        shell.reset();
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
        UIScreen::mainScreen()->resetToDefaults();
    }
    // What a test needs in place before the application delegate is made.
    virtual void beforeShell() {}

    std::shared_ptr<AppDelegate> shell;
    SABaseViewController::Ptr opener;
    std::shared_ptr<Navigation> navigation;
    std::shared_ptr<Page> page;
};

}  // namespace MediaPageTest
