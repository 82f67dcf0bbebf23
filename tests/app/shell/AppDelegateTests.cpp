#include <gtest/gtest.h>

#include "Foundation/NSLocale.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SALanguageTools.h"
#include "shell/AppDelegate.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Stand-ins named as the pages of the video and message subsystems: the window mask goes by the page.
class SARTVideoPreviewViewController : public UIViewController {};
class SADrawRectangleViewC : public UIViewController {};
class SAVideoPlayBackViewController : public UIViewController {};
class SALoginViewController : public UIViewController {};

class AppDelegateTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        application->resetForTesting();
        delegate = NSNew<AppDelegate>();
        application->setDelegate(delegate);
    }
    void TearDown() override {
        if (auto window = delegate->window()) window->setRootViewController(nullptr);
        loop->advance(1);
        application->resetForTesting();
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
        NSLocale::setPreferredLanguages({});
        NSUserDefaults::resetStandardUserDefaults();
        RunLoopTest::TearDown();
    }
    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
    std::shared_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, LaunchShowsTheMainWindowAndStoresThePhoneLanguage) {
    NSLocale::setPreferredLanguages({"zh-Hant-TW"});
    application->finishLaunching();
    auto window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    ASSERT_TRUE(window->rootViewController());
    loop->advance(1);
    EXPECT_TRUE(window->rootViewController()->view()->backgroundColor()->isEqual(UIColor::whiteColor()));
    EXPECT_EQ(SALanguageTools::language(), "zh-Hant");
}

TEST_F(AppDelegateTest, WindowMaskByVisiblePageSystemVersionAndLockType) {
    application->finishLaunching();
    auto window = delegate->window();
    auto live = NSNew<SARTVideoPreviewViewController>();
    auto drawing = NSNew<SADrawRectangleViewC>();
    auto playback = NSNew<SAVideoPlayBackViewController>();
    auto login = NSNew<SALoginViewController>();
    auto plain = NSNew<UIViewController>();
    struct Case {
        std::shared_ptr<UIViewController> page;
        const char* version;
        NSInteger lockType;
        UIInterfaceOrientationMask mask;
    } cases[] = {
        {live, "15.0", 1, 30},    {live, "16.0", 0, 30},    {live, "16.0", 1, 16},     {live, "16.0", 2, 8},
        {live, "16.0", 3, 2},     {drawing, "16.0", 3, 30}, {drawing, "16.0", 1, 16},  {playback, "15.0", 2, 26},
        {playback, "16.0", 0, 26}, {playback, "16.0", 1, 16}, {playback, "16.0", 2, 8}, {playback, "16.0", 3, 26},
        {login, "16.0", 1, 2},    {plain, "16.0", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NSStringFromClass(c.page) + " " + c.version + " lock " + std::to_string(c.lockType));
        window->setRootViewController(c.page);
        NSProcessInfo::processInfo()->setSystemVersion(c.version);
        delegate->setLockType(c.lockType);
        EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), c.mask);
    }
    window->setRootViewController(plain);
    delegate->setAllowRotation(true);
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), 8u);
}

}  // namespace
