// The installer's preview: its portrait layout with and without a bottom inset, the orientation requests, the
// landscape layout and back, and the application's background and foreground, also under another page.
#include <gtest/gtest.h>

#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "app/contractor/ContractorPreviewTest.h"

namespace {

using namespace ContractorPreview;

// Keeps bottom-inset state from leaking between tests. The page tests that change the insets of
// the main screen belong to this fixture, because the plain preview fixture has no reset for them
// here.
class SAContractorPreviewWindowTest : public ContractorPreviewTest {
protected:
    // The main screen is one shared object, so insets set by a test would still be there for the
    // next one. They are zeroed after the base teardown, and also when an ASSERT has ended the
    // test body early.
    void TearDown() override {
        ContractorPreviewTest::TearDown();
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsZero);
    }
};

// Each pass sets the insets first, then opens a new page and leaves it again, so both layouts are
// built from scratch rather than by changing the insets under an open page.
TEST_F(SAContractorPreviewWindowTest, ThePortraitLayoutFollowsTheScreenAndItsBottomInset) {
    for (const bool inset : {false, true}) {
        SCOPED_TRACE(inset ? "with a bottom inset" : "without");
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(inset ? UIEdgeInsetsMake(44, 0, 34, 0) : UIEdgeInsetsZero);
        window->layoutIfNeeded();
        ASSERT_TRUE(openPlaying(secondCamera()));
        // The picture keeps 16:9 over the full page width: a width of 375 gives 375 * 9 / 16 =
        // 210.9375. CGFloat arithmetic keeps the fraction, so the expected frames must not be
        // rounded.
        const CGFloat width = page->view()->bounds().size.width, video = width * 9 / 16;
        EXPECT_EQ(page->containerView->frame(), CGRectMake(0, 0, width, video));
        EXPECT_EQ(page->containerView->nLocalChannelNumber(), 1);
        EXPECT_EQ(page->containerView->currentWindowNumber(), 1);
        // The bar lies over the last 50 points of the picture instead of below it: with a picture
        // height of 210.9375 it starts at 160.9375 and ends where the picture ends.
        EXPECT_EQ(page->videoBottomControlView->frame(), CGRectMake(0, video - 50, width, 50));
        EXPECT_EQ(page->soundBtn->frame().origin, CGPointMake(14, 13));
        EXPECT_EQ(CGRectGetMaxX(page->rotateBtn->frame()), width - 14);
        EXPECT_EQ(page->rotateBtn->frame().origin.y, 13);
        // The margins at the edges are fixed at 14 points, but the gap between these two buttons
        // scales with the screen through lvAdaptedWidth, so only this distance differs between
        // screen widths.
        EXPECT_EQ(CGRectGetMaxX(page->hdBtn->frame()), page->rotateBtn->frame().origin.x - lvAdaptedWidth(40));
        EXPECT_EQ(CGRectGetMidY(page->hdBtn->frame()), CGRectGetMidY(page->soundBtn->frame()));
        EXPECT_EQ(page->hdBtn->titleForState(UIControlStateNormal), L("tvm_sd"));
        EXPECT_EQ(page->hdBtn->titleForState(UIControlStateSelected), L("tvm_hd"));
        // Taking the longer side makes the expected height independent of the orientation the
        // bounds are reported in.
        const CGFloat longer = std::max(UIScreen::mainScreen()->bounds().size.width, UIScreen::mainScreen()->bounds().size.height);
        // The lower area fills what is left under the picture. On a 375 x 667 screen without
        // insets that is 667 - 64 - 210.9375 = 392.0625. With the inset 88 is taken off instead of
        // 64, and the bottom inset of 34 is not subtracted.
        EXPECT_EQ(page->operationView->frame(), CGRectMake(0, video, width, longer - (inset ? 88 : 64) - video));
        // The landscape controls already exist in portrait and are merely hidden, which is why
        // their size and identifiers can be checked before any turn.
        EXPECT_TRUE(page->horizontalControlView->isHidden());
        EXPECT_TRUE(page->horizonTopBtn->isHidden());
        EXPECT_EQ(page->horizontalControlView->frame().size, CGSizeMake(44, 112));
        // The portrait and landscape buttons for the same action carry different identifiers, so a
        // lookup by identifier cannot pick the hidden twin.
        for (const auto& [button, identifier] : std::vector<std::pair<UIButton::Ptr, std::string>>{
                 {page->soundBtn, "previewSound"}, {page->hdBtn, "previewStream"}, {page->rotateBtn, "previewFullScreen"},
                 {page->horizonTopBtn, "previewLandBack"}, {page->horizonSoundBtn, "previewLandSound"},
                 {page->horizonHDBtn, "previewLandStream"}})
            EXPECT_EQ(button->accessibilityIdentifier(), identifier);
        EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
        EXPECT_EQ(page->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientationPortrait);
        EXPECT_TRUE(page->shouldAutorotate());
        EXPECT_FALSE(page->containerView->existLSProgressHUDOnView()) << "no loading indicator while it plays";
        if (!inset) saveScreen("contractor_preview_portrait.png");
        page->back();
        loop->runUntilIdle();
    }
}

// The turn is driven through the buttons' touch events both ways. The second half checks that
// everything the landscape layout hid, showed or moved is put back.
TEST_F(SAContractorPreviewWindowTest, FullScreenTurnsToLandscapeAndItsBackButtonToPortrait) {
    for (const bool inset : {false, true}) {
        SCOPED_TRACE(inset ? "with a bottom inset" : "without");
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(inset ? UIEdgeInsetsMake(44, 0, 34, 0) : UIEdgeInsetsZero);
        window->layoutIfNeeded();
        ASSERT_TRUE(openPlaying(secondCamera()));
        // Sound is switched on before the turn, otherwise the later check that turning keeps it
        // would have nothing to lose.
        page->soundBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        ASSERT_TRUE(soundOn());
        page->rotateBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        window->layoutIfNeeded();
        // Fatal, because the landscape frames below mean nothing if the screen did not turn. The
        // next line then pins down which of the two landscape sides it is.
        ASSERT_TRUE(UIInterfaceOrientationIsLandscape(UIScreen::mainScreen()->interfaceOrientation()));
        EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
        // Must be read after the turn, since the expected frames use the landscape width and
        // height.
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(page->videoBottomControlView->isHidden());
        EXPECT_TRUE(page->operationView->isHidden());
        EXPECT_FALSE(page->horizontalControlView->isHidden());
        EXPECT_FALSE(page->horizonTopBtn->isHidden());
        // The top inset of 44 from portrait becomes a margin on both sides: a screen 812 wide
        // gives x = 44 and a width of 812 - 88 = 724. The height is the full screen height in both
        // passes.
        EXPECT_EQ(page->containerView->frame(),
                  CGRectMake(inset ? 44 : 0, 0, screen.width - (inset ? 88 : 0), screen.height));
        const CGRect video = page->containerView->bounds();
        // Measured in the coordinates of the video container, not of the screen, hence the use of
        // its bounds. The column is centred vertically: a height of 375 gives y = (375 - 112) / 2
        // = 131.5.
        EXPECT_EQ(page->horizontalControlView->frame(),
                  CGRectMake(video.size.width - lvAdaptedWidth(40) - 44, (video.size.height - 112) / 2, 44, 112));
        EXPECT_EQ(page->horizonTopBtn->frame().origin, CGPointMake(45, 25));
        EXPECT_TRUE(soundOn()) << "turning keeps the sound";
        EXPECT_EQ(page->containerView->videoStatus(), 3);
        EXPECT_TRUE(pictures(2)) << "the window plays on at its new size";
        EXPECT_FALSE(page->containerView->existLSProgressHUDOnView()) << "no loading indicator while it plays";
        if (!inset) saveScreen("contractor_preview_landscape.png");
        // In landscape this button only turns the screen back. The page stays open, and it is left
        // further down by back().
        page->horizonTopBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        window->layoutIfNeeded();
        EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationPortrait);
        // Read again because the bounds have changed with the turn; the earlier size is the
        // landscape one.
        const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        EXPECT_FALSE(page->videoBottomControlView->isHidden());
        EXPECT_FALSE(page->operationView->isHidden());
        EXPECT_TRUE(page->horizontalControlView->isHidden());
        EXPECT_TRUE(page->horizonTopBtn->isHidden());
        EXPECT_EQ(page->containerView->frame(), CGRectMake(0, 0, width, width * 9 / 16));
        page->back();
        loop->runUntilIdle();
    }
}

// Covers the route taken on older systems by overriding the reported version. Here the orientation
// is set on the page directly, without a button: 1 has to give landscape right and 0 portrait.
TEST_F(SAContractorPreviewWindowTest, BeforeSystemSixteenTheDeviceOrientationTurnsThePage) {
    // Has to be read before the override, as the last line writes this value back to the process
    // info shared by all tests.
    const std::string version = NSProcessInfo::processInfo()->systemVersion();
    ASSERT_TRUE(NSProcessInfo::processInfo()->setSystemVersion("15.4"));
    ASSERT_TRUE(openPlaying(secondCamera()));
    page->setControllerOrientation(1);
    loop->runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_TRUE(page->operationView->isHidden());
    page->setControllerOrientation(0);
    loop->runUntilIdle();
    EXPECT_EQ(UIScreen::mainScreen()->interfaceOrientation(), UIInterfaceOrientationPortrait);
    NSProcessInfo::processInfo()->setSystemVersion(version);
}

// Starts from a playing page and from a failed one. Both must end the same way: everything
// released in the background, then one new request and a playing picture in the foreground.
TEST_F(SAContractorPreviewWindowTest, TheBackgroundReleasesAndTheForegroundReconnectsFreshEvenAfterAFailure) {
    for (const bool failedBefore : {false, true}) {
        SCOPED_TRACE(failedBefore ? "after a failed connection" : "after playing");
        if (failedBefore) {
            // The service is told to answer this camera's connection request with code 3004 before
            // the page opens, so the first attempt already fails.
            cloud->setDeviceSetting(kCloudCamera, -1, "script:realtime", NSDictionary{{"code", 3004LL}});
            open(cloudCamera());
            ASSERT_TRUE(waitForFailure());
            ASSERT_TRUE(settle());
            // The script is taken away before the background notification, so that the request
            // made on the foreground gets an ordinary answer and can reach status 3.
            cloud->setDeviceSetting(kCloudCamera, -1, "script:realtime", PlistValue());
        } else {
            ASSERT_TRUE(openPlaying(cloudCamera()));
            page->soundBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
            loop->runUntilIdle();
            ASSERT_TRUE(soundOn());
        }
        // A baseline, since only the increase caused by the foreground matters.
        const size_t asked = realtimeRequests().size();
        // The loop does not run between this notification and the disconnect that follows, so work
        // the page has queued meets a window that is already disconnected.
        post("didEnterBackGround");
        // The shell disconnects the SDK's windows itself at that moment.
        sdk->disconnect(1);
        loop->runUntilIdle();
        EXPECT_EQ(page->containerView->videoStatus(), 0);
        EXPECT_EQ(page->containerView->isShowVideoView(), 0);
        // The sound checks matter in the playing pass, where sound was switched on; after a failed
        // connection it never was.
        EXPECT_FALSE(page->containerView->isAudioing());
        EXPECT_FALSE(page->soundBtn->isSelected());
        EXPECT_FALSE(soundOn());
        post("WillEnterForeground");
        loop->runUntilIdle();
        ASSERT_TRUE(waitForStatus(3));
        ASSERT_TRUE(settle());
        EXPECT_EQ(realtimeRequests().size(), asked + 1) << "a fresh request for connection information";
        // The failed attempt ended at the request and never reached a connect, so that pass counts
        // only the reconnect. The playing pass counts the opening and the reconnect.
        EXPECT_EQ(connects(), failedBefore ? 1 : 2);
        page->back();
        loop->runUntilIdle();
        // The connect counts above are absolute, so the record must be emptied before the next
        // pass.
        sdk->clearConnectionRecord();
        cloud->reset();
    }
}

TEST_F(SAContractorPreviewWindowTest, AForegroundUnderAnotherPageReconnectsOnceOnItsReturn) {
    // The other page returns by itself (as day/night does), or its return block connects first (as the PTZ
    // page's does): either way one connect.
    for (const bool returnBlockConnects : {false, true}) {
        SCOPED_TRACE(returnBlockConnects ? "a page whose return block connects" : "a plain page");
        ASSERT_TRUE(openPlaying(secondCamera()));
        auto over = NSNew<UIViewController>();
        navigation->pushViewController(over, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        EXPECT_FALSE(page->isTopPage());
        sdk->disconnect(1);
        // Both notifications arrive before the loop runs, while the preview is covered, so the
        // page has to remember the foreground until it is on top again.
        post("didEnterBackGround");
        post("WillEnterForeground");
        loop->runUntilIdle();
        ASSERT_TRUE(settle());
        EXPECT_EQ(connects(), 1) << "nothing connects under the other page";
        EXPECT_EQ(qmvRealtimeRequests().size(), 1u);
        // Called while the other page is still on top, which is the order a return block has. The
        // appearance that follows must then not add a second connect.
        if (returnBlockConnects) page->connectVideo();
        navigation->popViewControllerAnimated(false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        EXPECT_TRUE(page->isTopPage());
        ASSERT_TRUE(waitForStatus(3));
        ASSERT_TRUE(settle());
        // One connect from opening plus one for the return, whichever of the two ways made it.
        EXPECT_EQ(connects(), 2) << "one reconnect on the return";
        EXPECT_EQ(qmvRealtimeRequests().size(), 2u);
        // A later appearance without a foreground in between connects nothing more.
        navigation->pushViewController(NSNew<UIViewController>(), false);
        navigation->popViewControllerAnimated(false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        ASSERT_TRUE(settle());
        EXPECT_EQ(connects(), 2);
        page->back();
        loop->runUntilIdle();
        sdk->clearConnectionRecord();
        cloud->reset();
    }
}

}  // namespace

namespace {

using namespace ContractorPreview;

// Adds nothing to the shared fixture. Unlike the first fixture it does not reset the screen
// insets, so a test that changes them does not belong here.
class SAContractorPreviewTurnTest : public ContractorPreviewTest {};

TEST_F(SAContractorPreviewTurnTest, LandscapeEndsATalkAndClosesThePanTiltPanelAndPortraitShowsTheBarAgain) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    // Operation type 1 opens the pan-tilt panel and type 2, used below, the talk panel.
    page->serverClickMethodOperationType(1);
    loop->runUntilIdle();
    ASSERT_TRUE(page->videoDirectionControlView) << "the pan-tilt panel opens";
    page->containerView->setSupportChatType(2);  // one-way: the panel opens at once
    page->serverClickMethodOperationType(2);
    loop->runUntilIdle();
    ASSERT_TRUE(page->talkView) << "the talk panel opens";
    ASSERT_TRUE(page->containerView->isTalking());
    // The turn comes from the window scene and not from the page's button, so closing the panels
    // is checked as a reaction to the turn itself.
    ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationLandscapeRight));
    loop->runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_FALSE(page->talkView);
    EXPECT_FALSE(page->containerView->isTalking());
    EXPECT_FALSE(page->videoDirectionControlView);
    // The end of the talk is checked in three places: the panel, the container's flag and the list
    // of open talks.
    EXPECT_TRUE(openTalks().empty()) << "no talk outlives the turn";
    EXPECT_TRUE(page->operationView->isHidden());
    ASSERT_TRUE(UIWindowScene::rotateInterfaceIfAllowed(UIInterfaceOrientationPortrait));
    loop->runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_FALSE(page->operationView->isHidden());
    EXPECT_EQ(page->containerView->videoStatus(), 3);
}

}  // namespace

namespace {

using namespace ContractorPreview;

class SAContractorPreviewPtzPageTest : public ContractorPreviewTest {};

// The PTZ page plays window 1 itself; its return block reconnects the preview, and the foreground under it
// adds no connect of the preview's.
TEST_F(SAContractorPreviewPtzPageTest, AForegroundUnderThePtzPageLeavesTheReconnectToItsReturn) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    // The preview's own counter is used here because the PTZ page plays the same window.
    ASSERT_EQ(page->connectCount(), 1);
    page->ptzSetPushVideoView(page->containerView);
    loop->runUntilIdle();
    window->layoutIfNeeded();
    auto ptzPage = std::dynamic_pointer_cast<SABaseViewController>(navigation->topViewController());
    // If the push had failed, the preview itself would still be on top and would pass the cast,
    // hence the comparison with page.
    ASSERT_TRUE(ptzPage && ptzPage != page) << "the PTZ page is on top";
    ASSERT_TRUE(settle());
    post("didEnterBackGround");
    post("WillEnterForeground");
    loop->runUntilIdle();
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->connectCount(), 1) << "the preview does not connect under the PTZ page";
    // Taken after the PTZ page has settled, so its own requests are already in the baseline and
    // the return accounts for the one added.
    const size_t asked = qmvRealtimeRequests().size();
    ptzPage->back();
    loop->runUntilIdle();
    window->layoutIfNeeded();
    ASSERT_EQ(navigation->topViewController(), page);
    ASSERT_TRUE(waitForStatus(3));
    ASSERT_TRUE(settle());
    loop->runUntilIdle();
    EXPECT_EQ(page->connectCount(), 2) << "one reconnect on the return";
    EXPECT_EQ(qmvRealtimeRequests().size(), asked + 1);
}

}  // namespace
