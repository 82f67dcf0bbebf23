/*
 * Checks how Property sets the delegate's orientation lock and how it fills an object from a
 * dictionary. For the lock, the fixture wires a real AppDelegate and a key window into the shared
 * application, a test shows a page, calls setDelegateLockScreenTurn and reads lockType back from
 * the delegate. The outcome depends on the flag, the page on screen and the reported system
 * version.
 */
#include <gtest/gtest.h>

#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/categories/NSObject+Property.h"
#include "live/SARTVideoPreviewViewController.h"
#include "shell/AppDelegate.h"
#include "support/RunLoopTest.h"

namespace {

class OrientationLockTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        application->setDelegate(delegate);
        window->initWithFrame(CGRectMake(0, 0, 375, 667));
        delegate->setWindow(window);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        // The version belongs to the whole process; left at 15.7, it would carry over into later
        // tests.
        NSProcessInfo::processInfo()->setSystemVersion("16.0");
        application->resetForTesting();
        RunLoopTest::TearDown();
    }
    // Wraps the page in a navigation controller and lays the window out at once, so the page is in
    // place before the lock is set.
    void show(const std::shared_ptr<UIViewController>& page) {
        auto navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(page);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
    std::shared_ptr<AppDelegate> delegate = NSNew<AppDelegate>();
    std::shared_ptr<UIWindow> window = NSAlloc<UIWindow>();
    // Stands in as the receiver; the result is read from the delegate, not from here.
    NSObject anyObject;
};

TEST_F(OrientationLockTest, TheLockFollowsTheStatusBarAndThePage) {
    show(NSNew<UIViewController>());
    Property::setDelegateLockScreenTurn(anyObject, false);
    EXPECT_EQ(delegate->lockType(), 2);  // portrait, an ordinary page
    Property::setDelegateLockScreenTurn(anyObject, true);
    EXPECT_EQ(delegate->lockType(), 0);

    // The same call with the same flag now gives 3 where an ordinary page gave 2, so the page
    // makes the difference.
    show(NSNew<SARTVideoPreviewViewController>());
    Property::setDelegateLockScreenTurn(anyObject, false);
    EXPECT_EQ(delegate->lockType(), 3);

    NSProcessInfo::processInfo()->setSystemVersion("15.7");
    // Clears the 3 left by the step above; otherwise an unchanged value could not be told from a
    // fresh write.
    delegate->setLockType(0);
    Property::setDelegateLockScreenTurn(anyObject, false);
    EXPECT_EQ(delegate->lockType(), 0);  // older systems: nothing
    // The live page animates while on screen: take it off first.
    window->setRootViewController(nullptr);
    loop->advance(1);
}

// The dictionary keys are tied to members in mj_describe, and the defaults show which members were
// left untouched.
struct Camera : NSObject {
    std::string name = "unnamed";
    NSInteger channel = 0;
    static void mj_describe(MJKeyValues<Camera>& map) {
        map.property("name", &Camera::name).property("channel", &Camera::channel);
    }
};

TEST(PropertyObjectWithDictionary, FillsWhatMatchesAndLeavesTheRest) {
    // The text "3" is converted to the integer 3, "unknown" has no member and is skipped, and the
    // absent name keeps its default.
    auto camera = Property::objectWithDictionary<Camera>({{"channel", PlistValue("3")}, {"unknown", PlistValue(1)}});
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->channel, 3);
    EXPECT_EQ(camera->name, "unnamed");
}

}  // namespace
