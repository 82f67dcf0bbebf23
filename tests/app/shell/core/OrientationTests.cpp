/*
 * Checks which way pages may turn. The app delegate answers for the whole window from the visible
 * page's group, the system version, the lock type and the rotation switch, while the Landscape
 * helpers and the controllers answer for single pages and containers. The tests set those inputs
 * directly and compare the masks, whose bits are 2 portrait, 4 upside down, 8 landscape right and
 * 16 landscape left. Two further tests cover the turn to portrait at launch and the pages that
 * suspend keyboard avoidance. System version, lock and status bar orientation are state shared
 * through the application objects, so each test sets what it depends on.
 */
#include <gtest/gtest.h>

#include "IQKeyboardManager/IQKeyboardManager.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "account/SALoginViewController.h"
#include "app/shell/core/ShellTestSupport.h"
#include "live/SARTVideoPreviewViewController.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "timeline/SAVideoPlayBackViewController.h"
#include "shell/UIViewController+Landscape.h"

namespace {

// Pages of later subsystems known here only by their class names.
class SADrawAreaGroupViewC : public UIViewController {};
class SAFileVideoPlayerViewController : public UIViewController {};
class AVPlayerViewController : public UIViewController {};
class AVFullScreenViewController : public UIViewController {};
class SAGetSmsCodeViewController : public UIViewController {};
class SADeviceTransferCodeViewController : public UIViewController {};
// Subclasses belong to their base class's group.
class LivePageOfAKind : public SARTVideoPreviewViewController {};
// Derived pages make sure that a group is recognised through the inheritance chain and not by an
// exact match of the class.
class DrawingPageOfAKind : public SADrawAreaGroupViewC {};
class PlaybackPageOfAKind : public SAVideoPlayBackViewController {};
class LoginPageOfAKind : public SALoginViewController {};

class OrientationTest : public ShellTest::ShellTest {};

TEST_F(OrientationTest, TheWindowMaskByPageGroupSystemVersionAndLock) {
    auto live = NSNew<SARTVideoPreviewViewController>();
    auto drawing = NSNew<SADrawAreaGroupViewC>();
    auto playback = NSNew<SAVideoPlayBackViewController>();
    auto clip = NSNew<QZCSecondAlarmVideoViewController>();
    auto local = NSNew<SAFileVideoPlayerViewController>();
    auto login = NSNew<SALoginViewController>();
    auto plain = NSNew<UIViewController>();
    auto liveKind = NSNew<LivePageOfAKind>();
    auto drawingKind = NSNew<DrawingPageOfAKind>();
    auto playbackKind = NSNew<PlaybackPageOfAKind>();
    auto loginKind = NSNew<LoginPageOfAKind>();
    // Mask 30 is all four orientations and 26 is all but upside down. On 15.4 the lock is ignored,
    // so a live page gives 30 for locks 0, 1 and 3. On 16.0 lock 1 gives 16 and lock 2 gives 8 for
    // the turning pages, while lock 3 gives 2 for a live page but leaves drawing at 30 and
    // playback at 26. Login and plain pages stay at 2 throughout.
    struct Case {
        UIViewController::Ptr page;
        const char* version;
        NSInteger lockType;
        UIInterfaceOrientationMask mask;
    } cases[] = {
        {live, "15.4", 0, 30},     {live, "15.4", 1, 30},     {live, "15.4", 3, 30},    {live, "16.0", 0, 30},
        {live, "16.0", 1, 16},     {live, "16.0", 2, 8},      {live, "16.0", 3, 2},     {drawing, "16.0", 3, 30},
        {drawing, "16.0", 2, 8},   {drawing, "15.4", 2, 30},  {playback, "15.4", 2, 26}, {playback, "16.0", 0, 26},
        {playback, "16.0", 1, 16}, {playback, "16.0", 2, 8},  {playback, "16.0", 3, 26}, {clip, "16.0", 1, 16},
        {local, "15.4", 1, 26},    {login, "16.0", 1, 2},     {login, "15.4", 0, 2},    {plain, "16.0", 1, 2},
        {plain, "15.4", 0, 2},
        {liveKind, "16.0", 0, 30}, {liveKind, "16.0", 3, 2},  {drawingKind, "16.0", 1, 16}, {drawingKind, "16.0", 3, 30},
        {playbackKind, "15.4", 0, 26}, {playbackKind, "16.0", 2, 8}, {loginKind, "15.4", 0, 2}, {loginKind, "16.0", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NSStringFromClass(c.page) + " " + c.version + " lock " + std::to_string(c.lockType));
        // Page, version and lock are all set anew in each pass, so the rows do not depend on their
        // order.
        window->setRootViewController(c.page);
        NSProcessInfo::processInfo()->setSystemVersion(c.version);
        delegate->setLockType(c.lockType);
        EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), c.mask);
    }
    window->setRootViewController(plain);
    // Version 16.0 and lock 1 are still in force from the last row. Lock 1 stands for 16, so the 8
    // expected here comes from the rotation switch and not from the lock.
    delegate->setAllowRotation(true);
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), 8u);
    // The rotation switch is still on, yet a login page keeps portrait: its group is decided ahead
    // of the switch.
    window->setRootViewController(loginKind);
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), 2u) << "a portrait list page";
}

TEST_F(OrientationTest, AnAlertKeepsTheCurrentOrientation) {
    auto live = NSNew<SARTVideoPreviewViewController>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(live);
    window->setRootViewController(navigation);
    loop->advance(1);
    application->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    auto alert = UIAlertController::alertControllerWithTitle("t", "m", UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, nullptr));
    // The alert becomes the visible controller in place of the live page, which would otherwise be
    // free to turn. Freezing the mask keeps the screen from rotating beneath the alert.
    live->presentViewController(alert, false);
    loop->advance(1);
    // The mask is 1 shifted left by the interface orientation: landscape right is 3 and gives 8,
    // landscape left is 4 and gives 16, portrait is 1 and gives 2.
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), 8u);
    application->setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(delegate->supportedInterfaceOrientationsForWindow(*application, window), 16u);
    application->setStatusBarOrientation(UIInterfaceOrientationPortrait);
    EXPECT_EQ(delegate->getCurrentScreen(), 2u);
    alert->dismissViewControllerAnimated(false);
    loop->advance(1);
}

TEST_F(OrientationTest, PlainControllersArePortraitAndContainersAnswerForTheirPage) {
    auto plain = NSNew<UIViewController>();
    EXPECT_FALSE(plain->shouldAutorotate());
    EXPECT_EQ(plain->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    // The flag belongs to this one controller. It changes both answers together, since a page that
    // offers landscape but refuses to autorotate would not turn with the device.
    Landscape::setBl_shouldAutoLandscape(*plain, true);
    EXPECT_TRUE(plain->shouldAutorotate());
    EXPECT_EQ(plain->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);

    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(NSNew<UIViewController>());
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    // The container's answer moves from 2 to 26 with this push, because it is taken from the top
    // page and not from the root.
    navigation->pushViewController(plain, false);
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    EXPECT_TRUE(navigation->shouldAutorotate());

    auto tabs = NSNew<UITabBarController>();
    // The question now passes through two containers, from the tab bar to the navigation
    // controller to its top page, and the page's flag must survive both steps.
    tabs->setViewControllers({navigation});
    tabs->setSelectedIndex(0);
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    auto base = NSNew<SABaseViewController>();
    // SABaseViewController overrides the orientation method, so the flag, which feeds the default
    // answer, has no influence on it.
    Landscape::setBl_shouldAutoLandscape(*base, true);
    EXPECT_EQ(base->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait) << "its own answer stays";
}

TEST_F(OrientationTest, TheSystemPlayersTurnOnTheirSystemVersionsOnly) {
    auto player = NSNew<AVPlayerViewController>();
    auto fullScreen = NSNew<AVFullScreenViewController>();
    // The player turns on 8.0 and 9.0 but not on 10.0, and the full-screen controller turns on
    // 10.0 but not on 16.0. Versions have to be compared as numbers: as text, "10.0" would sort
    // before "9.0".
    struct Case {
        const char* version;
        UIViewController::Ptr page;
        bool landscape;
    } cases[] = {{"8.0", player, true},      {"9.0", player, true},     {"10.0", player, false},
                 {"10.0", fullScreen, true}, {"16.0", fullScreen, false}, {"15.4", player, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + NSStringFromClass(c.page));
        NSProcessInfo::processInfo()->setSystemVersion(c.version);
        EXPECT_EQ(Landscape::checkSelfNeedLandscape(*c.page), c.landscape);
    }
}

TEST_F(OrientationTest, LaunchAsksForPortraitOnEitherSystem) {
    // System 16: a geometry request turns even a page that does not rotate by itself.
    window->setRootViewController(NSNew<SABaseViewController>());
    // Starting in landscape makes the turn visible; from portrait the check would pass even if
    // firstSetOrientation did nothing.
    application->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    delegate->firstSetOrientation();
    loop->advance(1);
    EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationPortrait);

    // Earlier systems: the device is told it is held upright.
    NSProcessInfo::processInfo()->setSystemVersion("15.4");
    // A device turned to landscape left corresponds to an interface in landscape right, so both
    // halves start from the same physical position.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    delegate->firstSetOrientation();
    loop->advance(1);
    EXPECT_EQ(UIDevice::currentDevice()->orientation(), UIDeviceOrientationPortrait);
}

TEST_F(OrientationTest, TheCodePagesSwitchKeyboardAvoidanceOffWhileShown) {
    auto keyboard = IQKeyboardManager::sharedManager();
    // The manager is a shared singleton, so the starting state is set explicitly; the check after
    // the pop relies on it having been on.
    keyboard->setEnable(true);
    // Both elements are converted to the base pointer because a braced list in a range for needs a
    // single element type.
    for (auto page : {UIViewController::Ptr(NSNew<SAGetSmsCodeViewController>()),
                      UIViewController::Ptr(NSNew<SADeviceTransferCodeViewController>())}) {
        auto navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(NSNew<UIViewController>());
        window->setRootViewController(navigation);
        loop->advance(1);
        navigation->pushViewController(page, false);
        // Avoidance is switched as the page appears and disappears, so the loop has to run after
        // the push and again after the pop before the flag is read.
        loop->advance(1);
        EXPECT_FALSE(keyboard->enable()) << NSStringFromClass(page);
        navigation->popViewControllerAnimated(false);
        loop->advance(1);
        EXPECT_TRUE(keyboard->enable());
    }
}

}  // namespace
