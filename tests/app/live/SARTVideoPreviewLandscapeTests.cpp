// The live page in landscape over the local cloud service and its simulated devices, on the manual clock:
// turning both ways without reconnecting, the lock, back, the controls hiding 3 s after the latest show, zoom
// limits, background and foreground in landscape, what a turn closes, the side columns without windows, and
// the split chooser; pictures under artifacts/.
#include "LivePageTest.h"

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "shell/AppDelegate.h"

namespace {

// Opens a live page, waits until its windows play, turns it and then checks flags, frames and
// connection counts. A turn shows in several places that have to agree: the page's isLand, the
// GYLand user default, the status bar orientation and the frames of the views. Tests move the
// manual clock before they read the result of a turn or of a delayed hide. Because the
// application, device, screen and user defaults are shared by the whole process, a test has to end
// unlocked and in portrait, which TearDown enforces.
class SARTVideoPreviewLandscapeTest : public SARTVideoPreviewPageTest {
protected:
    // The application's delegate holds the orientation lock the page asks for.
    void SetUp() override {
        SARTVideoPreviewPageTest::SetUp();
        application = NSNew<AppDelegate>();
        UIApplication::sharedApplication()->setDelegate(application);
    }
    void TearDown() override {
        // This also runs after a failed ASSERT, so the page may be missing, turned or locked at
        // this point.
        if (page && page->isLand) {
            // The top button toggles the lock, and a locked page would refuse the turn back. If
            // the page was locked, this press frees it and autoLand turns true. If it was free,
            // this press locks it and the next line presses again to undo that.
            page->lanLeftView->btnAction(page->lanLeftView->topBtn());
            if (!page->autoLand()) page->lanLeftView->btnAction(page->lanLeftView->topBtn());
            // The device keeps its orientation from test to test, so it is set upright before the
            // page is turned.
            UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
            turn(0);
        }
        SARTVideoPreviewPageTest::TearDown();
        // Detached after the base teardown, so the delegate is still in place while that runs.
        UIApplication::sharedApplication()->setDelegate(nullptr);
    }
    // Owns the delegate until the fixture is destroyed, by which time TearDown has detached it
    // from the application.
    std::shared_ptr<AppDelegate> application;
    // Takes 1 for landscape and 0 for portrait. The second on the clock lets the turn finish, and
    // the layout pass brings the frames up to date for the checks that follow.
    void turn(int orientation) {
        page->setControllerOrientation(orientation);
        loop->advance(1);
        window->layoutIfNeeded();
    }
    // Reads the stored flag rather than the page's own isLand, so that tests can check both.
    static bool landscape() { return NSUserDefaults::standardUserDefaults()->boolForKey("GYLand"); }
    // Puts the long side first whichever way the screen is turned: 375 x 667 and 667 x 375 both
    // give 667 x 375.
    static CGSize sides() {
        const CGSize size = UIScreen::mainScreen()->bounds().size;
        return CGSizeMake(std::max(size.width, size.height), std::min(size.width, size.height));
    }
    bool controlsShown() const {
        return !page->landTitleView->isHidden() && !page->panelLanView->isHidden() && !page->lanLeftView->isHidden() &&
               !page->lanRightView->isHidden();
    }
    // Not the opposite of controlsShown: with one of the four views hidden and the others visible,
    // both return false.
    bool controlsHidden() const {
        return page->landTitleView->isHidden() && page->panelLanView->isHidden() && page->lanLeftView->isHidden() &&
               page->lanRightView->isHidden();
    }
};

TEST_F(SARTVideoPreviewLandscapeTest, OneChannelTurnsToFullScreenAndBackWithoutReconnecting) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false, "Door"));
    ASSERT_TRUE(waitForPlaying(1));
    // Counted once the picture plays, so that a reconnect caused by either turn would raise the
    // number compared at the end.
    const int connects = countOf("deviceConnect:1");
    turn(1);
    EXPECT_TRUE(UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation()));
    EXPECT_TRUE(page->isLand);
    EXPECT_TRUE(landscape());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_TRUE(page->blackBackView);
    // The backdrop belongs to the page's view while turned. After the turn back it has no
    // superview, but the page still holds the object.
    EXPECT_EQ(page->blackBackView->superview(), page->view());
    EXPECT_EQ(page->blackBackView->frame(), CGRectMake(0, 0, sides().width, sides().height));
    EXPECT_EQ(manager()->videosScrollView->frame(), CGRectMake(0, 0, sides().width, sides().height));
    EXPECT_FALSE(page->landTitleView->isHidden());
    EXPECT_EQ(page->landTitleView->title(), page->channelModel->mName());
    const auto w = page->selectedWindow();
    // A single window can be zoomed from 1 up to 4 and starts unzoomed. The page, asked as the
    // scroll view's delegate, names the picture inside as the view to scale.
    EXPECT_EQ(w->videoBackView()->maximumZoomScale(), 4);
    EXPECT_EQ(w->videoBackView()->zoomScale(), 1);
    EXPECT_EQ(page->viewForZoomingInScrollView(*w->videoBackView()), w->videoView());
    EXPECT_EQ(page->panelLanView->currentVideoView(), w);
    // The side columns stand in the middle of the turned page, as far in from either side.
    const CGRect bounds = page->view()->bounds(), left = page->lanLeftView->frame(), right = page->lanRightView->frame();
    EXPECT_EQ(bounds.size, sides());
    EXPECT_DOUBLE_EQ(CGRectGetMidY(left), CGRectGetMidY(bounds));
    EXPECT_DOUBLE_EQ(CGRectGetMidY(right), CGRectGetMidY(bounds));
    EXPECT_GE(CGRectGetMinX(left), lvAdaptedWidth(50));
    // Compares the two outer margins: on a 667-wide page a left column that starts at 60 needs a
    // right column that ends at 607.
    EXPECT_DOUBLE_EQ(CGRectGetWidth(bounds) - CGRectGetMaxX(right), CGRectGetMinX(left));
    // Starts the hide delay afresh, so the controls are still visible in the picture.
    page->as_delayControlView(3, true);
    saveScreen("live_landscape_single.png");

    // In landscape the title's back button turns the page upright and doesn't leave it.
    page->landTitleView->callBackClick();
    loop->advance(1);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_FALSE(page->isLand);
    EXPECT_FALSE(landscape());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(page->blackBackView->superview(), nullptr) << "kept for the next turn";
    EXPECT_TRUE(page->landTitleView->isHidden());
    EXPECT_TRUE(page->lanLeftView->isHidden());
    EXPECT_TRUE(page->lanRightView->isHidden());
    const CGFloat W = lvScreenWidth();
    // The upright video area is 16:9 at full width: 375 wide gives a height of 210.9375.
    EXPECT_EQ(manager()->videosScrollView->frame().size, CGSizeMake(W, W * 9 / 16));
    EXPECT_EQ(countOf("deviceConnect:1"), connects) << "turning keeps the connection";
    EXPECT_TRUE(sdk->isPlaying(1));
}

// On a phone with a bottom safe-area inset the landscape pagers stand clear of the sensor housing: 44 points in
// from the left, 88 narrower than the long side.
TEST_F(SARTVideoPreviewLandscapeTest, TheLandscapePagersKeepClearOfTheSensorHousing) {
    // Restores the shared screen in its destructor, so later tests get the usual size even when an
    // ASSERT leaves this one early.
    struct Screen {
        ~Screen() {
            UIScreen::mainScreen()->setPortraitSafeAreaInsets({});
            UIScreen::mainScreen()->setPortraitSize({375, 667});
        }
    } screen;
    UIScreen::mainScreen()->setPortraitSize({375, 812});
    UIScreen::mainScreen()->setPortraitSafeAreaInsets({44, 0, 34, 0});
    window->layoutIfNeeded();
    // Makes sure the inset has reached the window; the landscape frames below depend on it.
    ASSERT_GT(window->safeAreaInsets().bottom, 0);
    struct Case {
        const char* name;
        size_t channels;
    };
    for (const Case c : {Case{"one window", 1}, Case{"the 4-split", 4}}) {
        SCOPED_TRACE(c.name);
        std::vector<SAChannelModel::Ptr> all;
        for (size_t i = 0; i < c.channels; ++i) all.push_back(channel(kSmallRecorder, int(i), "ROROZEDA2", true));
        // One channel is opened with an empty list and 0, the split with the full list and 1.
        open(all.front(), c.channels > 1 ? all : std::vector<SAChannelModel::Ptr>{}, c.channels > 1 ? 1 : 0);
        ASSERT_TRUE(waitForPlaying(c.channels));
        turn(1);
        ASSERT_TRUE(landscape());
        // The two layouts use different scroll views: the grid lies in moreVideoView, a single
        // window in videosScrollView.
        const auto& pager = c.channels > 1 ? manager()->moreVideoView() : manager()->videosScrollView;
        // The pager is 812 - 88 = 724 wide and starts at 44, so it ends at 768 and leaves the same
        // 44 points free on the right.
        EXPECT_EQ(pager->frame(), CGRectMake(44, 0, 812 - 88, 375));
        turn(0);
        EXPECT_EQ(pager->frame(), CGRectMake(0, 0, 375, 375 * 9.0 / 16));
        // Closes the page so that the next case opens a fresh one. After the last case TearDown
        // finds no page and skips its turn back.
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SARTVideoPreviewLandscapeTest, ASplitTurnsWithItsGridAndDoesNotZoom) {
    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    // Drops the connects made while opening, so that the sum checked below must be zero.
    sdk->clearConnectionRecord();
    turn(1);
    EXPECT_EQ(manager()->moreVideoView()->frame(), CGRectMake(0, 0, sides().width, sides().height));
    EXPECT_EQ(page->view()->bounds().size, sides());
    // A maximum scale of 1 switches zooming off in a split, where a single window allows 4.
    EXPECT_EQ(page->selectedWindow()->videoBackView()->maximumZoomScale(), 1);
    // Index 3 is the last cell of the 2 x 2 grid, at the bottom right: on 667 x 375 it starts at
    // (333.5, 187.5) and has that same size.
    EXPECT_EQ(manager()->videosArray[3]->frame(),
              CGRectMake(sides().width / 2, sides().height / 2, sides().width / 2, sides().height / 2));
    EXPECT_EQ(countOf("deviceConnect:1") + countOf("deviceConnect:2") + countOf("deviceConnect:3") + countOf("deviceConnect:4"), 0);
    page->as_delayControlView(3, true);
    saveScreen("live_landscape_split4.png");
}

TEST_F(SARTVideoPreviewLandscapeTest, TheControlsHideThreeSecondsAfterTheLatestShow) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    turn(1);
    page->as_delayControlView(0.5, true);  // the delay of a show is not used
    EXPECT_TRUE(page->isShowPanel);
    EXPECT_TRUE(controlsShown());
    loop->advance(2);
    // Counted from the first show, this one comes at 2 s and moves the hide from 3 s to 5 s. The
    // checks at 4.9 s and 5.1 s lie on either side of it.
    page->as_delayControlView(3, true);
    loop->advance(2.9);
    EXPECT_TRUE(controlsShown()) << "the second show cancelled the first hide";
    loop->advance(0.2);
    EXPECT_FALSE(page->isShowPanel);
    EXPECT_TRUE(controlsHidden());
    // Holds as long as at least one of the two views is still visible.
    EXPECT_FALSE(page->landPageView->isHidden() && page->blackBackView->isHidden()) << "the backdrop stays";

    // With the pan-tilt pad open, a show leaves the right column to it.
    page->panelLanView->fullBtn()->setSelected(true);
    // This call is a toggle on isShowPanel. The controls are hidden here, so it shows them; called
    // again below, it hides them.
    page->standOperationShowOrHidden();
    // Gives the show a moment to take effect, well short of the three seconds after which it would
    // end.
    loop->advance(0.3);
    EXPECT_FALSE(page->lanLeftView->isHidden());
    EXPECT_TRUE(page->lanRightView->isHidden());
    page->panelLanView->fullBtn()->setSelected(false);
    page->standOperationShowOrHidden();
    EXPECT_FALSE(page->isShowPanel) << "a tap while shown hides at once";
}

TEST_F(SARTVideoPreviewLandscapeTest, TheLockKeepsLandscapeUntilItIsLifted) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    turn(1);
    // Locking selects the button and clears autoLand, and shouldAutorotate then answers false.
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    EXPECT_TRUE(page->lanLeftView->topBtn()->isSelected());
    EXPECT_FALSE(page->autoLand());
    EXPECT_FALSE(page->shouldAutorotate());
    page->landTitleView->callBackClick();
    loop->advance(1);
    EXPECT_TRUE(page->isLand) << "back does nothing while locked";
    // The device turning is refused as well.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    loop->advance(1);
    EXPECT_TRUE(page->isLand);
    // The press that lifts the lock doesn't turn the page by itself; it takes the back button
    // below to do that.
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    EXPECT_TRUE(page->autoLand());
    page->landTitleView->callBackClick();
    loop->advance(1);
    EXPECT_FALSE(page->isLand);

    // The error-code button lifts the lock and turns back in one go.
    turn(1);
    // Locks again, so the next call has both a lock to lift and a turn to make.
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    page->landClickQuestionMark();
    loop->advance(1);
    EXPECT_FALSE(page->lanLeftView->topBtn()->isSelected());
    EXPECT_FALSE(page->isLand);
}

TEST_F(SARTVideoPreviewLandscapeTest, BackgroundInLandscapeHoldsTheTurnForASecondAfterReturning) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    turn(1);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);  // the phone is held sideways
    loop->advance(1);
    auto centre = NSNotificationCenter::defaultCenter();
    // The page reacts to these notifications, so posting them is enough to play a trip to the
    // background. Leaving while turned and unlocked sets isLandEnterForeground and blocks
    // rotation.
    centre->postNotificationName("didEnterBackGround");
    EXPECT_TRUE(page->isLandEnterForeground);
    EXPECT_FALSE(page->autoLand());
    centre->postNotificationName("WillEnterForeground");
    // The hold is counted from the return: at 0.9 s rotation is still blocked, at 1.1 s it is free
    // and the flag is cleared.
    loop->advance(0.9);
    EXPECT_FALSE(page->autoLand());
    EXPECT_TRUE(page->isLand);
    loop->advance(0.2);
    EXPECT_TRUE(page->autoLand()) << "rotation is free again";
    EXPECT_FALSE(page->isLandEnterForeground);
    EXPECT_TRUE(page->isLand);
    ASSERT_TRUE(waitForPlaying(1));

    // Locked, the background changes nothing.
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    centre->postNotificationName("didEnterBackGround");
    // The flag stays false because the user's lock already blocks rotation. Otherwise the end of
    // the one-second hold could release a lock that the user had set.
    EXPECT_FALSE(page->isLandEnterForeground);
    centre->postNotificationName("WillEnterForeground");
    loop->advance(1.1);
    EXPECT_FALSE(page->autoLand());
    page->lanLeftView->btnAction(page->lanLeftView->topBtn());
    ASSERT_TRUE(waitForPlaying(1));
}

TEST_F(SARTVideoPreviewLandscapeTest, TheColumnsRefuseAWindowThatDoesNotPlay) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    turn(1);
    // With status 2 the window counts as not playing, so neither lower button may stay selected.
    // Status 3 is put back before the next part.
    page->selectedWindow()->setVideoStatus(2);
    // Both columns are cast to their common base so that one loop can press the lower button of
    // each.
    for (const auto& column : {std::shared_ptr<SARTVideoLanColumnView>(page->lanLeftView), std::shared_ptr<SARTVideoLanColumnView>(page->lanRightView)}) {
        column->btnAction(column->downBtn());
        EXPECT_FALSE(column->downBtn()->isSelected());
    }
    page->selectedWindow()->setVideoStatus(3);
    // Without windows either lower button only falls back.
    auto windows = manager()->videosArray;
    manager()->videosArray.clear();
    page->lanLeftView->btnAction(page->lanLeftView->downBtn());
    page->lanRightView->btnAction(page->lanRightView->downBtn());
    EXPECT_FALSE(page->lanLeftView->downBtn()->isSelected());
    EXPECT_FALSE(page->lanRightView->downBtn()->isSelected());
    manager()->videosArray = windows;
}

TEST_F(SARTVideoPreviewLandscapeTest, TheChooserMarksTheLayoutAndCloses) {
    const auto all = recorderChannels(9);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(9));
    ASSERT_EQ(manager()->changeShowWindowNumber, 9);
    page->showChangeScreenViewVideoView(page->selectedWindow());
    // A second reference keeps the chooser alive after the page lets go of it, so its superview
    // can still be checked.
    auto chooser = page->changeScreenView;
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->superview(), page->view());
    EXPECT_TRUE(page->panelView()->isHidden());
    // The chooser starts level with the top of the video grid and takes the place of the button
    // panel, which is hidden meanwhile.
    EXPECT_EQ(chooser->frame().origin.y, manager()->moreVideoView()->frame().origin.y);
    const auto blue = UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1);
    // The layout in use is marked by its title colour: nine windows are showing, so 9 is blue and
    // 4 stays white.
    EXPECT_TRUE(chooser->buttonForNumber(9)->titleColorForState(UIControlStateNormal)->isEqual(blue));
    EXPECT_TRUE(chooser->buttonForNumber(4)->titleColorForState(UIControlStateNormal)->isEqual(UIColor::whiteColor()));
    EXPECT_EQ(chooser->buttonForNumber(16)->titleForState(UIControlStateNormal), L("screen_sixteen"));
    saveScreen("live_split_chooser.png");
    chooser->buttonClick(chooser->buttonForNumber(9));
    EXPECT_EQ(page->changeScreenView, chooser) << "the current layout's button does nothing";
    // A tap closes the chooser without choosing: the page drops it, it leaves the view and the
    // nine windows remain.
    chooser->oneTapClick();
    EXPECT_FALSE(page->changeScreenView);
    EXPECT_EQ(chooser->superview(), nullptr);
    EXPECT_EQ(manager()->currentWindowNumber, 9);

    // A turn closes an open chooser; in landscape it covers the screen with its bar on the right.
    page->showChangeScreenViewVideoView(page->selectedWindow());
    chooser = page->changeScreenView;
    turn(1);
    EXPECT_FALSE(page->changeScreenView);
    EXPECT_EQ(chooser->superview(), nullptr);
    page->showChangeScreenViewVideoView(page->selectedWindow());
    ASSERT_TRUE(page->changeScreenView);
    EXPECT_EQ(page->changeScreenView->frame(), CGRectMake(0, 0, sides().width, sides().height));
    // The bar takes the full height and ends flush with the right edge, since its left edge is the
    // long side less its own width.
    EXPECT_EQ(page->changeScreenView->barView()->frame(),
              CGRectMake(sides().width - lvAdaptedWidth(250), 0, lvAdaptedWidth(250), sides().height));
    // The landscape controls give way to the chooser while it is open.
    EXPECT_TRUE(page->lanLeftView->isHidden());
    EXPECT_TRUE(page->panelLanView->isHidden());
    saveScreen("live_split_chooser_landscape.png");
    // Closed here so that TearDown starts its turn back without a chooser on the page.
    page->changeScreenView->oneTapClick();
}

TEST_F(SARTVideoPreviewLandscapeTest, ChoosingALayoutOpensThePageOfTheSelection) {
    const auto all = recorderChannels(16);
    // The last argument 2 opens the list with one window playing. Index 11 counts from zero and
    // selectLocalChannel from one, hence 12.
    open(all[11], all, 2);
    ASSERT_TRUE(waitForPlaying(1));
    ASSERT_EQ(page->selectLocalChannel, 12);
    page->showChangeScreenViewVideoView(page->selectedWindow());
    page->changeScreenView->buttonClick(page->changeScreenView->buttonForNumber(16));
    EXPECT_FALSE(page->changeScreenView);
    EXPECT_EQ(manager()->currentWindowNumber, 16);
    // Pages count from one. By the same rounding, channel 17 would be on page 2, since 17 / 16
    // rounds up to 2.
    EXPECT_EQ(manager()->moreVideoCurrentPage, 1) << "12 / 16 rounds up to page 1";
    ASSERT_TRUE(waitForPlaying(16));
    // Lets the change of layout settle in half-second steps until the manager reports
    // isChangeSingle, before the selection is altered below.
    waitFor([&] {
        loop->advance(0.5);
        return manager()->isChangeSingle();
    });

    // Back to one window: the one selected when the chooser opened.
    manager()->selectedChannel = 3;
    page->changeNavTitleContentChannel(3, 16);
    const auto chosen = page->selectedWindow();
    page->showChangeScreenViewVideoView(chosen);
    page->changeScreenView->buttonClick(page->changeScreenView->buttonForNumber(1));
    // The clock has to be moved inside the condition, as the change to one window takes time. It
    // counts as finished once the grid is hidden.
    ASSERT_TRUE(waitFor([&] {
        loop->advance(0.1);
        return manager()->moreVideoView()->isHidden();
    }));
    EXPECT_EQ(manager()->selectedChannel, 3);
    // The same window object must carry over from the grid to the single view, rather than a new
    // one for the same channel.
    EXPECT_EQ(page->selectedWindow(), chosen);
    // The hidden grid has to accept touches again, or it would be dead to taps the next time a
    // split is shown.
    EXPECT_TRUE(manager()->moreVideoView()->isUserInteractionEnabled());
}

TEST_F(SARTVideoPreviewLandscapeTest, AllowedOrientations) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false));
    ASSERT_TRUE(waitForPlaying(1));
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    EXPECT_EQ(page->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientationPortrait);
    EXPECT_TRUE(page->shouldAutorotate());
    // The guide flag stops rotation by itself, with no lock set and the allowed orientations
    // untouched.
    page->isGuide = true;
    EXPECT_FALSE(page->shouldAutorotate()) << "not while a guide shows";
    page->isGuide = false;
    // While another controller is presented over the page, the allowed orientations shrink to
    // portrait.
    auto other = NSNew<UIViewController>();
    page->presentViewController(other, false);
    loop->runUntilIdle();
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    page->dismissViewControllerAnimated(false);
    // Leaves time for the dismissal to finish before teardown begins.
    loop->advance(2);
}

}  // namespace
