// What a turn of the live page carries across and closes, over the local cloud service and its simulated
// devices on the manual clock: button states both ways, the pan-tilt pad, a running talk's mode and its tip,
// hold-to-talk handed to the page, the capture pop-ups and the calendar, and no turn under the first-use guide.
#include "LivePageTest.h"

#include <filesystem>

#include "AVFoundation/AVCaptureDevice.h"
#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "live/SAGuideVideoLiveViewController.h"
#include "shell/AppDelegate.h"
#include "shell/UIViewController+Landscape.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"

namespace {

// Checks the live page's turn between portrait and landscape by playing one simulated camera,
// putting the page into some state, turning it and comparing both sets of controls. SetUp gives
// the shared application a delegate and grants the microphone before a test opens its page through
// openPlaying. Tests then turn either with turn(), which asks the page directly, or by moving the
// device's orientation, which goes through the application's rotation. Both need the manual clock
// moved on before the result settles. The application, device orientation, rotation hooks,
// microphone permission and user defaults are shared by the whole process, so TearDown puts them
// back in a fixed order.
class SARTVideoPreviewTurnTest : public SARTVideoPreviewPageTest {
protected:
    // The application's delegate holds the orientation lock the page asks for.
    void SetUp() override {
        SARTVideoPreviewPageTest::SetUp();
        application = NSNew<AppDelegate>();
        application->setWindow(window);  // the main window is the delegate's, as after launch
        UIApplication::sharedApplication()->setDelegate(application);
        // Talk tests need the microphone granted from the start. The refusal test changes this to
        // denied in the middle of its run, and TearDown resets it.
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        // A test can end before it has opened a page, so each use of the page here is guarded.
        if (page) {
            if (page->talkView || page->selectedWindow()) page->stopDoubleTalkChannel(page->selectLocalChannel);
            page->hideCaptureViewMethod();
        }
        // The device goes upright first, which may already turn the page back. The direct turn
        // after it runs only if the page still says it is in landscape.
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
        if (page && page->isLand) turn(0);
        // A talk's guard and its stop event settle before the page goes.
        loop->advance(SARTVideoPreviewViewController::kTalkGuard + 1);
        // Done before the base class takes its objects down, so that no callback waiting on a
        // HUD's dismissal is left to run afterwards.
        STProgressHUD::cancelAfterDismiss();
        SARTVideoPreviewPageTest::TearDown();
        // The shared application outlives the fixture, so the delegate is taken out of it once the
        // page's own teardown is over.
        UIApplication::sharedApplication()->setDelegate(nullptr);
        // The guide test installs rotation hooks for the whole process; empty ones keep them from
        // ruling the turns of later tests.
        UIViewController::setRotationHooks({});
        AVCaptureDevice::resetAuthorizationForTesting();
        // The guide test removes this key to make the guide appear. Setting it again lets the
        // pages of later tests open without the guide.
        NSUserDefaults::standardUserDefaults()->setBool(true, "SA_HasShowVideoConttolView");
    }
    // Takes 1 for landscape and 0 for portrait. It asserts nothing about the outcome, because the
    // guide test calls it expecting the turn to be refused; callers check isLand themselves.
    void turn(int orientation) {
        page->setControllerOrientation(orientation);
        loop->advance(1);
        window->layoutIfNeeded();
    }
    // The talk mode is stored on the simulated device before the page opens, so the page finds it
    // when it asks. Returns null if the window does not reach playing in time, which callers must
    // assert on. The mode may reach the window later than the picture, so the one-way tests also
    // wait for supportChatType.
    SAVideoView::Ptr openPlaying(const std::string& chatMode = "TWO_WAY") {
        cloud->setDeviceSetting(kRelayCamera, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", chatMode}});
        open(channel(kRelayCamera, 0, "ROROZEDA2", false));
        if (!waitForPlaying(1)) return nullptr;
        loop->runUntilIdle();
        return page->selectedWindow();
    }
    // Tags used in these tests: 1 is record, 2 is talk and 3 is the pan-tilt pad.
    UIButton::Ptr control(NSInteger tag) const { return page->controlBox->getControlBtnWithTag(tag); }
    // The portrait pad and the talk tips are placed on the key window, not in the page's view, so
    // a turn has to remove them explicitly. The tests see this through their superview.
    static UIView::Ptr keyWindow() { return UIApplication::sharedApplication()->keyWindow(); }
    std::shared_ptr<AppDelegate> application;
};

TEST_F(SARTVideoPreviewTurnTest, TheButtonStatesGoAcrossBothWays) {
    ASSERT_TRUE(openPlaying());
    struct Pair {
        const char* what;
        UIButton::Ptr portrait, landscape;
    };
    // The split and play buttons are set again from the layout and the window while the page turns.
    const std::vector<Pair> pairs = {
        {"stream", page->panelView()->streamBtn(), page->panelLanView->streamBtn()},
        {"listen", page->panelView()->soundBtn(), page->lanLeftView->downBtn()},
        {"record", control(1), page->lanRightView->downBtn()},
    };
    // Alternate states, so that a pair copied from its neighbour shows.
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Portrait starts as on, off, on and landscape as the exact opposite. After the turn
        // landscape must read on, off, on, so a button that was not copied at all fails as surely
        // as one copied from its neighbour.
        pairs[i].portrait->setSelected(i % 2 == 0);
        pairs[i].landscape->setSelected(i % 2 != 0);
    }
    turn(1);
    ASSERT_TRUE(page->isLand);
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].landscape->isSelected(), i % 2 == 0) << pairs[i].what;
    EXPECT_FALSE(page->panelLanView->isHidden());
    EXPECT_TRUE(page->panelView()->isHidden());
    EXPECT_FALSE(page->landPageView->isHidden());
    // The privacy button changes size with the orientation: 44 adapted points below the left-hand
    // controls in landscape, 30 in the top left corner in portrait.
    EXPECT_EQ(page->privacyBtn->frame().size, CGSizeMake(lvAdaptedWidth(44), lvAdaptedWidth(44)));
    EXPECT_DOUBLE_EQ(page->privacyBtn->frame().origin.y, CGRectGetMaxY(page->lanLeftView->frame()) + lvAdaptedWidth(20));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(page->privacyView->frame()), UIScreen::mainScreen()->bounds().size.width - 44);
    EXPECT_TRUE(page->isShowPanel) << "the landscape controls shown";

    // Landscape becomes off, on, off while portrait still holds on, off, on from the first half.
    // The way back therefore has to change all three portrait buttons to pass.
    for (size_t i = 0; i < pairs.size(); ++i) pairs[i].landscape->setSelected(i % 2 != 0);
    turn(0);
    ASSERT_FALSE(page->isLand);
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].portrait->isSelected(), i % 2 != 0) << pairs[i].what;
    EXPECT_TRUE(page->panelLanView->isHidden());
    EXPECT_FALSE(page->panelView()->isHidden());
    EXPECT_TRUE(page->landPageView->isHidden());
    EXPECT_EQ(page->privacyBtn->frame(), CGRectMake(lvAdaptedWidth(10), lvAdaptedWidth(10), lvAdaptedWidth(30), lvAdaptedWidth(30)));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(page->privacyView->frame()), UIScreen::mainScreen()->bounds().size.width);
    // The states were set straight on the buttons, with no recording or sound started to match, so
    // both sides are cleared before teardown.
    for (const auto& pair : pairs) pair.portrait->setSelected(false);
    for (const auto& pair : pairs) pair.landscape->setSelected(false);
}

// The pad is a different view in each orientation: on the key window in portrait, inside the
// page's own view in landscape. What crosses over is the fact that it is open, shown by the
// selected state of the matching button.
TEST_F(SARTVideoPreviewTurnTest, TheOpenPanTiltPadGoesToTheOtherOrientation) {
    ASSERT_TRUE(openPlaying());
    page->clickControlItemWithType(3, true);
    const auto pad = page->ptzPanels()->videoDirectionControlView();
    ASSERT_TRUE(pad);
    ASSERT_EQ(pad->superview(), keyWindow());
    // The pad was opened by a direct call and not by a tap, so the button's selected state is set
    // by hand.
    control(3)->setSelected(true);

    turn(1);
    // The local pointer keeps the old pad alive, so its removal can be checked even if the page
    // has dropped it.
    EXPECT_FALSE(pad->superview()) << "the portrait pad goes";
    EXPECT_TRUE(page->panelLanView->fullBtn()->isSelected());
    EXPECT_EQ(page->lanCloudControlView()->superview(), page->view());
    EXPECT_FALSE(page->panelView()->fullBtn()->isSelected());

    turn(0);
    EXPECT_FALSE(page->lanCloudControlView()->superview());
    EXPECT_TRUE(control(3)->isSelected());
    // Asked for afresh, because the pad shown after turning back need not be the object held in
    // `pad`.
    const auto again = page->ptzPanels()->videoDirectionControlView();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->superview(), keyWindow()) << "a portrait pad again";

    // Without the pad open nothing follows.
    page->clickControlItemWithType(3, false);
    EXPECT_FALSE(control(3)->isSelected());
    turn(1);
    EXPECT_FALSE(page->panelLanView->fullBtn()->isSelected());
    EXPECT_FALSE(page->lanCloudControlView()->superview());
}

TEST_F(SARTVideoPreviewTurnTest, ARunningTwoWayTalkKeepsItsModeAndTipAcrossTurns) {
    const auto view = openPlaying("TWO_WAY");
    ASSERT_TRUE(view);
    page->startDoubleTalkVideoView(view);
    // The talk panel comes only with the device's start event, so the call above is not enough to
    // go on with the checks.
    ASSERT_TRUE(waitFor([&] { return page->talkView != nullptr; }, kWait)) << "the device's start event";
    EXPECT_TRUE(page->panelLanView->soundBtn()->isSelected()) << "both talk buttons show the talk";
    ASSERT_EQ(page->talkView->talkType(), 0);

    turn(1);
    // The panel is hidden in landscape but kept, since the same talk needs it again in portrait;
    // the tip stands in for it meanwhile.
    EXPECT_TRUE(page->talkView->isHidden());
    EXPECT_EQ(page->panelLanView->talkType, 0) << "two-way: presses are refused";
    ASSERT_TRUE(page->doubleTipView);
    EXPECT_EQ(page->doubleTipView->superview(), keyWindow());
    saveScreen("live_landscape_two_way_talk.png");

    turn(0);
    EXPECT_FALSE(page->talkView->isHidden());
    // The tip object stays with the page after it leaves the screen, so its superview, not the
    // pointer, tells whether it shows.
    EXPECT_FALSE(page->doubleTipView->superview());
    EXPECT_TRUE(view->isTalking()) << "turning keeps the talk";

    // Stopping clears the talk button at once, while chatID falls to 0 only after the device's
    // answer. That is why the last check waits.
    page->stopDoubleTalkChannel(page->selectLocalChannel);
    EXPECT_FALSE(page->panelLanView->soundBtn()->isSelected());
    turn(1);
    EXPECT_FALSE(page->doubleTipView->superview()) << "no talk, no tip";
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait));
}

TEST_F(SARTVideoPreviewTurnTest, HoldToTalkInLandscapeShowsItsTipAndHandsTheTalkToThePage) {
    const auto view = openPlaying("ONE_WAY");
    ASSERT_TRUE(view);
    // The window reports one-way as supportChatType 2, whereas the panels' talkType uses 1 for it
    // and 0 for two-way. The two scales must not be mixed.
    ASSERT_TRUE(waitFor([&] { return view->supportChatType() == 2; }, kWait));
    turn(1);
    ASSERT_EQ(page->panelLanView->currentVideoView(), view);

    // The gesture handler is called directly with its state, so a press lasts until the test sends
    // Ended, however far the clock moves.
    page->panelLanView->talkLongPress(UIGestureRecognizerStateBegan);
    EXPECT_TRUE(view->isTalking()) << "the page took the talk on";
    EXPECT_TRUE(control(2)->isSelected());
    ASSERT_TRUE(page->talkView);
    EXPECT_TRUE(page->talkView->isHidden()) << "no panel over landscape";
    EXPECT_EQ(page->panelLanView->talkType, 1) << "one-way: the press mode";
    EXPECT_FALSE(sdk->isSoundOn(view->nLocalChannelNumber())) << "muted while pressed";
    ASSERT_TRUE(waitFor([&] { return page->chatID > 0; }, kWait)) << "the panel's chat id, told to the page";
    const auto tip = page->panelLanView->singleTipView();
    ASSERT_TRUE(waitFor([&] { return tip->superview() == keyWindow(); }, kWait)) << "the tip once the chat started";
    saveScreen("live_landscape_hold_to_talk.png");

    page->panelLanView->talkLongPress(UIGestureRecognizerStateEnded);
    EXPECT_FALSE(tip->superview());
    // Releasing ends the chat and brings the panel's chatID to 0, but the window's isTalking stays
    // true. Talk mode and a single press are separate states.
    EXPECT_TRUE(waitFor([&] { return page->panelLanView->chatID == 0; }, kWait)) << "the chat's end";
    EXPECT_TRUE(view->isTalking()) << "talk stays on for the next press";

    // Back in portrait the one-way panel comes back; a press's tip never stays.
    turn(0);
    EXPECT_FALSE(page->talkView->isHidden());
    EXPECT_FALSE(tip->superview());
}

// In hold-to-talk mode the landscape talk button's tap only explains: the talk stays on for the next press. A stop
// from the page during a press ends the press and takes its tip away.
TEST_F(SARTVideoPreviewTurnTest, HoldToTalkKeepsItsTalkOnATapAndAStopEndsThePress) {
    const auto view = openPlaying("ONE_WAY");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return view->supportChatType() == 2; }, kWait));
    turn(1);
    const auto& sound = page->panelLanView->soundBtn();
    page->panelLanView->talkLongPress(UIGestureRecognizerStateBegan);
    ASSERT_TRUE(waitFor([&] { return page->chatID > 0; }, kWait));
    page->panelLanView->talkLongPress(UIGestureRecognizerStateEnded);
    ASSERT_TRUE(waitFor([&] { return page->panelLanView->chatID == 0; }, kWait));
    ASSERT_TRUE(page->talkView);
    ASSERT_EQ(page->talkView->talkType(), 1);
    ASSERT_TRUE(sound->isSelected());

    // A tap on a selected talk button could be taken for switching talk off. In one-way mode it
    // must only show the hint and leave the button, the window and the panel as they were.
    page->panelLanView->btnAction(sound);
    EXPECT_EQ(hudText(), L("Long_press_to_open_intercom"));
    EXPECT_TRUE(sound->isSelected());
    EXPECT_TRUE(view->isTalking());
    EXPECT_TRUE(page->talkView);

    page->panelLanView->talkLongPress(UIGestureRecognizerStateBegan);
    const auto tip = page->panelLanView->singleTipView();
    ASSERT_TRUE(waitFor([&] { return tip->superview() == keyWindow(); }, kWait));
    ASSERT_TRUE(page->panelLanView->isLongGes);
    // The stop arrives while the finger is still down, so the page has to end the press itself
    // without waiting for Ended.
    page->stopDoubleTalkChannel(page->selectLocalChannel);
    EXPECT_FALSE(page->panelLanView->isLongGes) << "the press ended";
    EXPECT_FALSE(tip->superview());
    EXPECT_FALSE(view->isTalking());
    EXPECT_TRUE(waitFor([&] { return page->chatID == 0; }, kWait)) << "the device's talk stopped";
    // The finger's release comes after the talk is already over and must not bring the tip back.
    page->panelLanView->talkLongPress(UIGestureRecognizerStateEnded);
    EXPECT_FALSE(tip->superview());
}

TEST_F(SARTVideoPreviewTurnTest, AHoldToTalkRefusedTheMicrophoneEndsThePagesTalk) {
    const auto view = openPlaying("ONE_WAY");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitFor([&] { return view->supportChatType() == 2; }, kWait));
    turn(1);
    // Permission is withdrawn only now, so the page opens and turns as usual and the refusal meets
    // the press itself.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    page->panelLanView->talkLongPress(UIGestureRecognizerStateBegan);
    loop->runUntilIdle();
    EXPECT_EQ(hudText(), L("tvm_please_talk_power"));
    EXPECT_FALSE(view->isTalking());
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(control(2)->isSelected());
    // The release still follows a refused press; with no chat started, the chat id has to stay 0.
    page->panelLanView->talkLongPress(UIGestureRecognizerStateEnded);
    EXPECT_EQ(page->panelLanView->chatID, 0);
}

TEST_F(SARTVideoPreviewTurnTest, ATurnClosesTheCapturePopUpAndTheCalendar) {
    const auto view = openPlaying();
    ASSERT_TRUE(view);
    // The second pass starts in the landscape the first one left, so closing is checked in both
    // directions.
    for (const int to : {1, 0}) {
        SCOPED_TRACE(to);
        const auto day = std::filesystem::path(SAVideoTool::getCapturePath()).parent_path();
        const auto shots = [&] {
            size_t files = 0;
            std::error_code ignored;
            // If the folder does not exist yet, the error-code form gives an empty range instead
            // of throwing, and the count is 0.
            for (const auto& entry : std::filesystem::directory_iterator(day, ignored)) files += entry.path().extension() == ".bmp";
            return files;
        };
        // Pictures from earlier runs or passes may lie in the same folder, so a new one is
        // recognised by the count rising, not by its being above zero.
        const size_t before = shots();
        page->captureVideoView(view);
        ASSERT_TRUE(waitFor([&] { return shots() > before; }, kWait));
        // The pop-up reads the picture back a moment after it was written (the clock's steps, bounded).
        for (int step = 0; step < 10 && !page->isCaptureViewShown(); ++step) loop->advance(0.1);
        ASSERT_TRUE(page->isCaptureViewShown());
        page->getCalendarView()->show();
        loop->advance(0.5);
        ASSERT_TRUE(page->calendarView->isShow());

        // Looked at before the clock moves on: the pop-up's own hide is still to come.
        page->setControllerOrientation(to);
        EXPECT_EQ(page->isLand, to == 1);
        EXPECT_FALSE(page->isCaptureViewShown());
        EXPECT_FALSE(page->calendarView->isShow());
        loop->advance(1);
        window->layoutIfNeeded();
        // isShow turns false at once, but the calendar leaves its window only by the time the
        // clock has moved on.
        EXPECT_FALSE(page->calendarView->window());
    }
}

TEST_F(SARTVideoPreviewTurnTest, TurningThePhoneTurnsThePageOnce) {
    ASSERT_TRUE(openPlaying());
    // Taken after the window plays, as a baseline: the same count after both turns shows that
    // neither connected the camera again.
    const int connects = countOf("deviceConnect:1");
    // The page asks for the orientations again while it lays out the turn; that joins the turn under way.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    loop->advance(1);
    window->layoutIfNeeded();
    // UIKit names the two the opposite way round: a device turned to landscape left shows its
    // interface in landscape right.
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_TRUE(page->isLand);
    EXPECT_FALSE(page->panelLanView->isHidden());
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    loop->advance(1);
    window->layoutIfNeeded();
    EXPECT_FALSE(page->isLand);
    EXPECT_EQ(countOf("deviceConnect:1"), connects);
}

TEST_F(SARTVideoPreviewTurnTest, NoTurnWhileTheGuideShows) {
    // The application's rotation rules, as its start installs them: the guide is asked while it is on top.
    Landscape::install();
    // Must be removed before the page opens, so that the page finds the guide not yet seen and
    // shows it.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_HasShowVideoConttolView");
    ASSERT_TRUE(openPlaying());
    ASSERT_TRUE(page->isGuide);
    EXPECT_FALSE(page->shouldAutorotate());
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    loop->advance(1);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_FALSE(page->isLand);
    // This goes past the device's rotation and asks the page directly, so the page itself has to
    // refuse as well.
    turn(1);
    EXPECT_FALSE(page->isLand) << "nor by the full-screen request";
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);

    // The guide is presented from the window's root controller, not from the page, so it is looked
    // up there.
    auto guide = std::dynamic_pointer_cast<SAGuideVideoLiveViewController>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(guide);
    // A real tap near the top centre dismisses the guide. The device is upright again by now, so
    // the landscape checked below comes from turn(1) alone.
    input->tap(CGPointMake(lvScreenWidth() / 2, 80));
    loop->advance(1);
    ASSERT_FALSE(page->isGuide);
    turn(1);
    EXPECT_TRUE(page->isLand) << "free again once the guide has gone";
}

}  // namespace
