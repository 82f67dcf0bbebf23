// The local video player page in a key window under the manual clock, on real MP4s: the portrait layout,
// the playback reports on the bar, the end and replay (also by play), seeking before and after the first
// report, mute, the volume pan, the return to the foreground, full screen with its bar heights, the lock
// (and a lock another page left), an unreadable file, share, and delete with its confirmation and a removal
// that fails. Pictures under artifacts/.

#include "PlayerTestSupport.h"

#include <cmath>
#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "common/alerts/SAAlertView.h"
#include "media/SAFileVideoPlayerViewController.h"
#include "shell/AppDelegate.h"
#include "shell/SABaseViewController.h"
#include "shell/SANavigationController.h"
#include "shell/UIViewController+Landscape.h"
#include "app/media/MediaPageTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/PhoneSizeWindowTest.h"

namespace PlayerTest {
namespace {

// Drives the video page through taps, slider events, pans and posted notifications, then reads the
// results from the bar, the player, the interface orientation and the shell's lock. A test opens a
// file with open, which returns once the item has left the unknown status, and then moves the
// manual clock to let the video play. Since tap moves that clock as well, a playing video runs on
// by 0.6 s before each press. The deletion tests give each case its own copy of a video, and the
// last test repeats the full screen layout on two phone sizes.
std::string L(const char* key) { return NSLocalizedString(key, ""); }

class PlayerPageTest : public MediaPageTest::MediaPageTest<SAFileVideoPlayerViewController, SANavigationController> {
protected:
    void beforeShell() override {
        media();
        // As the application's load hooks do: containers answer rotation for the page they show.
        Landscape::install();
    }
    // Pushes the page for the file as the day list does; the file is opened and playing from its start.
    void open(const std::string& path, bool fromList = true) {
        auto model = NSNew<SAFileMediaModel>();
        model->setLocalPath(path);
        page = NSNew<SAFileVideoPlayerViewController>();
        page->setFileMediaModel(model);
        // A page opened without the list gets no block, which leaves it nobody to hand a deleted
        // file to.
        if (fromList) {
            page->setIsFromList(true);
            // Stands in for the day list: it records the model and then removes the file, unless
            // removeFiles is false. The block returns nothing, so the page gets no direct word of
            // whether the removal worked.
            page->setFileVideoPreviewBlock([this](const SAFileMediaModel::Ptr& removed) {
                handed.push_back(removed);
                if (removeFiles) std::filesystem::remove(removed->localPath());
            });
        }
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // Leaving the unknown status includes failing, so this wait also ends for a file that
        // cannot be played.
        ASSERT_TRUE(opened(*loop, page->playerView()->playerItem()));
        loop->runUntilIdle();
    }
    // A user's tap: past the repeat-tap guard of the tap before.
    void tap(const UIView::Ptr& view) {
        // The time passes before the press, not after it. A position read straight after a tap is
        // therefore the one the press produced.
        loop->advance(0.6);
        input->tap(view);
        loop->runUntilIdle();
    }
    double position() const { return seconds(page->playerView()->player()->currentTime()); }
    SAFileVideoPreviewHandleView::Ptr bar() const { return page->boxView(); }
    static std::string hudText() {
        // A hidden HUD gives no text, so comparing with a message also checks that the HUD is
        // showing.
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : std::string();
    }
    static UIInterfaceOrientation orientation() { return UIWindowScene::mainScene()->interfaceOrientation(); }
    // Looks only at the window's direct subviews. The null result serves the tests as proof that
    // the alert has been dismissed.
    SAAlertView::Ptr alert() const {
        for (const auto& subview : window->subviews())
            if (auto found = std::dynamic_pointer_cast<SAAlertView>(subview)) return found;
        return nullptr;
    }
    // Index 0 is the button that cancels and 1 the one that confirms. Together with the 0.6 s
    // inside tap, the press comes 0.9 s after the call.
    void answerAlert(NSInteger index) {
        auto shown = alert();
        ASSERT_TRUE(shown);
        loop->advance(0.3);
        tap(shown->viewWithTag(SAAlertView::firstButtonTag + index));
        loop->advance(0.5);
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 1));
    }
    // The turn and its animation over.
    void toLandscape() {
        tap(bar()->fullBtn());
        loop->advance(UIViewController::rotationDuration + 0.1);
        window->layoutIfNeeded();
        ASSERT_EQ(orientation(), UIInterfaceOrientationLandscapeRight);
        ASSERT_TRUE(page->isLand());
    }

    std::vector<SAFileMediaModel::Ptr> handed;
    // Set to false before the deletion is confirmed, it leaves the file on disk and so plays a
    // removal that failed.
    bool removeFiles = true;
};

TEST_F(PlayerPageTest, ThePortraitPageBuildsThePreviewTheBarsAndStartsPlaying) {
    open(media().video);
    EXPECT_EQ(page->title(), L("mine_file_title"));
    // The multiplication comes first and in floating point; 1080 / 1980 on its own would be an
    // integer division giving 0. A width of 414 gives a preview about 225.8 points high.
    const CGFloat width = lvScreenWidth(), preview = width * 1080 / 1980;
    EXPECT_EQ(page->previewView()->frame(), CGRectMake(0, 0, width, preview));
    EXPECT_EQ(page->playerView()->frame(), CGRectMake(0, 0, width, preview));
    // The bar lies over the lower edge of the video, not below it: its bottom meets the bottom of
    // the preview.
    EXPECT_EQ(bar()->frame(), CGRectMake(0, preview - lvAdaptedWidth(68), width, lvAdaptedWidth(68)));
    const CGFloat bottom = lvAdaptedWidth(44) + lvTabbarSafeBottomMargin();
    EXPECT_EQ(page->bottomView()->frame(),
              CGRectMake(0, page->view()->bounds().size.height - bottom, page->view()->bounds().size.width, bottom));
    EXPECT_EQ(page->bottomView()->shareBtn()->titleForState(UIControlStateNormal), L("mine_file_share"));
    EXPECT_EQ(page->bottomView()->deleteBtn()->titleForState(UIControlStateNormal), L("mine_file_delete"));
    EXPECT_TRUE(page->replayBtn()->isHidden());
    EXPECT_TRUE(page->lockBtn()->isHidden());
    EXPECT_TRUE(page->landBackBtn()->isHidden());
    EXPECT_FALSE(page->isLand());
    EXPECT_TRUE(bar()->playBtn()->isSelected());
    EXPECT_EQ(bar()->curtimeLab()->text(), "00:00");
    // The file is open by now, but the page learns the duration from a progress report and none
    // has arrived yet.
    EXPECT_EQ(bar()->toltimeLab()->text(), "00:00");
    EXPECT_EQ(page->totalTime(), 0);
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAllButUpsideDown);
    EXPECT_TRUE(page->shouldAutorotate());

    loop->advance(12.3);
    EXPECT_NEAR(page->totalTime(), 30, 0.11);
    // The label cuts to whole seconds, so 12.3 s shows as 00:12, while the slider below keeps the
    // fraction: 12.3 / 30 = 0.41.
    EXPECT_EQ(bar()->curtimeLab()->text(), "00:12");
    EXPECT_EQ(bar()->toltimeLab()->text(), "00:30");
    EXPECT_NEAR(bar()->slider()->value(), 12.3 / page->totalTime(), 0.01);
    picture("album-player-portrait.png");
}

TEST_F(PlayerPageTest, TheNavigationBarsBackStopsThePlayerAndLeaves) {
    open(media().video);
    // Kept from before the tap, so that its validity can be checked once the page has left the
    // stack.
    auto link = page->playerView()->link();
    auto back = std::dynamic_pointer_cast<UIButton>(page->navigationItem()->leftBarButtonItems().front()->customView());
    ASSERT_TRUE(back);
    tap(back);
    loop->advance(1);
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_FALSE(link->isValid());
    EXPECT_EQ(page->playerView()->playerState(), SAVideoPlayerView::kStopped);
    EXPECT_EQ(page->playerView()->player()->rate(), 0);
}

TEST_F(PlayerPageTest, TheEndShowsReplayAndPlayAfterTheEndStartsFromZero) {
    open(media().other);
    // Half a second past the end of the 3 s video.
    loop->advance(3.5);
    EXPECT_FALSE(bar()->playBtn()->isSelected());
    EXPECT_FALSE(page->replayBtn()->isHidden());
    EXPECT_EQ(bar()->slider()->value(), 0);
    EXPECT_EQ(bar()->curtimeLab()->text(), "00:00");
    // Only the current time and the slider go back to zero; the duration stays on show.
    EXPECT_EQ(bar()->toltimeLab()->text(), "00:03");
    EXPECT_EQ(page->playerView()->playerState(), SAVideoPlayerView::kStopped);
    picture("album-player-finished.png");

    // Play, not resume at the end: the file starts again.
    tap(bar()->playBtn());
    EXPECT_TRUE(page->replayBtn()->isHidden());
    EXPECT_TRUE(bar()->playBtn()->isSelected());
    EXPECT_EQ(page->playerView()->playerState(), SAVideoPlayerView::kPlaying);
    // No time passes after the press, so the restarted video is still at its beginning.
    EXPECT_LT(position(), 0.05);
    loop->advance(1);
    EXPECT_EQ(bar()->curtimeLab()->text(), "00:01");

    // And the replay button after the next end.
    loop->advance(3);
    // The second and the three seconds played since the restart make 4, which is past the end of
    // the 3 s file.
    ASSERT_FALSE(page->replayBtn()->isHidden());
    tap(page->replayBtn());
    EXPECT_TRUE(page->replayBtn()->isHidden());
    EXPECT_TRUE(bar()->playBtn()->isSelected());
    EXPECT_LT(position(), 0.05);
}

TEST_F(PlayerPageTest, PauseAndPlayFromTheBar) {
    open(media().video);
    loop->advance(2);
    tap(bar()->playBtn());
    EXPECT_FALSE(bar()->playBtn()->isSelected());
    EXPECT_EQ(page->playerView()->playerState(), SAVideoPlayerView::kPaused);
    // Read after the pause, because the tap itself let the video run on for 0.6 s first.
    const double at = position();
    loop->advance(2);
    EXPECT_EQ(position(), at);
    tap(bar()->playBtn());
    EXPECT_EQ(page->playerView()->playerState(), SAVideoPlayerView::kPlaying);
    loop->advance(1);
    // The 0.6 s of the second tap passed while still paused, so only the one second after it
    // counts.
    EXPECT_NEAR(position(), at + 1, 1e-3);
}

TEST_F(PlayerPageTest, ADragBeforeTheFirstReportSeeksToZeroAndLaterToTheWholeSecond) {
    open(media().video, true);
    tap(bar()->playBtn());  // paused at 0.6 s: no report has set the duration yet
    // Brings the paused video back to the start after the 0.6 s it played during the tap.
    page->playerView()->playerSeekTimeInterval(0);
    loop->runUntilIdle();
    const double total = page->totalTime();
    bar()->slider()->setValue(0.5);
    bar()->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    loop->runUntilIdle();
    // Without a duration the target is 0.5 x 0 = 0. The condition skips the check if a report came
    // in during the tap, since the slider would then have a real duration to work with.
    if (total == 0) EXPECT_EQ(position(), 0);

    // Once the duration is known: 30 x 0.43 = 12.9 lands on 12.
    tap(bar()->playBtn());
    loop->advance(1);
    ASSERT_NEAR(page->totalTime(), 30, 0.11);
    // Divided by the duration the page really holds, so that the product is 12.9 even if the file
    // is not exactly 30 s long.
    const float value = float(12.9 / page->totalTime());
    bar()->slider()->setValue(value);
    bar()->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
    loop->runUntilIdle();
    // Whole seconds are cut, not rounded, as 12.9 would otherwise give 13. The clock stands still
    // after the seek, which is why the comparison can be exact.
    EXPECT_EQ(position(), 12);
    EXPECT_EQ(bar()->curtimeLab()->text(), "00:12");
}

TEST_F(PlayerPageTest, TheFirstReportFixesTheDurationForSeeks) {
    open(media().video);
    // Straight after loading nothing was reported: the slider's drag goes to the start.
    EXPECT_EQ(page->totalTime(), 0);
    // Calls the page's handler directly, without the slider. The share is multiplied by a duration
    // of 0, so the target is 0 however far the drag went.
    page->sliderValueDidChanged(0.8f);
    loop->runUntilIdle();
    EXPECT_EQ(position(), 0);
    loop->advance(0.5);
    page->sliderValueDidChanged(0.8f);
    loop->runUntilIdle();
    // Half a second of playing brought the first report, and the same share now gives 0.8 x 30 =
    // 24.
    EXPECT_EQ(position(), 24);
}

TEST_F(PlayerPageTest, MuteKeepsTheVolumeAndUnmuteBringsItBack) {
    open(media().video);
    tap(bar()->volBtn());
    EXPECT_TRUE(bar()->volBtn()->isSelected());
    // Muting stores the volume in reBackVoice before the player is set to 0; unmuting reads it
    // from there.
    EXPECT_EQ(page->reBackVoice(), 1.0f);
    EXPECT_EQ(page->playerView()->player()->volume(), 0);
    tap(bar()->volBtn());
    EXPECT_EQ(page->playerView()->player()->volume(), 1.0f);
    // A volume the pan set is what mute keeps.
    for (CGFloat y : {10.0, 20.0, 30.0}) page->panVolume(y);
    // The three translations each exceed the one before, so each takes off 0.01: 1.0, 0.99, 0.98,
    // 0.97.
    const float panned = page->playerView()->player()->volume();
    EXPECT_NEAR(panned, 0.97f, 1e-5);
    tap(bar()->volBtn());
    EXPECT_FLOAT_EQ(page->reBackVoice(), panned);
    tap(bar()->volBtn());
    EXPECT_FLOAT_EQ(page->playerView()->player()->volume(), panned);
}

TEST_F(PlayerPageTest, EachPanEventMovesTheVolumeByOneHundredthAgainstTheLastOne) {
    open(media().video);
    struct Step {
        CGFloat translation;
        float volume;  // after the event
    };
    // Up or level raises (at most 1), down lowers; lastPanY is never reset between pans.
    const std::vector<Step> steps{{0, 1.0f}, {5, 0.99f}, {12, 0.98f}, {12, 0.99f}, {3, 1.0f}, {-4, 1.0f},
                                  {10, 0.99f}, {20, 0.98f}, {40, 0.97f}};
    // Only the direction counts, not the distance. Going from 12 to 3 raises the volume by 0.01,
    // just as repeating 12 does, and going from 20 to 40 lowers it by no more than going from 0 to
    // 5.
    for (const auto& step : steps) {
        page->panVolume(step.translation);
        EXPECT_NEAR(page->playerView()->player()->volume(), step.volume, 1e-5) << step.translation;
        // The translation is remembered even when the volume was already at its limit, as at -4,
        // so the next event is compared with the latest finger position.
        EXPECT_EQ(page->lastPanY(), step.translation);
    }
    // Down and down reaches 0 and stays there.
    for (int i = 1; i <= 120; ++i) page->panVolume(40 + i);
    // From 0.97 it takes 97 events to reach 0. The other 23 of the 120 must not push the volume
    // below it.
    EXPECT_EQ(page->playerView()->player()->volume(), 0);
}

TEST_F(PlayerPageTest, AFingerMovingDownOnTheVideoLowersTheVolume) {
    open(media().video);
    // Touches are given in window coordinates, so the video's bounds are converted first.
    const CGRect video = page->playerView()->convertRectToView(page->playerView()->bounds(), window);
    // Begins 30 points above the middle and ends 30 below it, which keeps the finger on the video.
    const CGPoint from = CGPointMake(CGRectGetMidX(video), CGRectGetMidY(video) - 30);
    input->pan(from, CGPointMake(from.x, from.y + 60), 10, 0.3);
    loop->runUntilIdle();
    const float volume = page->playerView()->player()->volume();
    EXPECT_LT(volume, 1.0f);
    // A range, because the test does not fix how many pan events the gesture produces. At 0.01
    // each, 0.85 allows for fifteen.
    EXPECT_GE(volume, 0.85f);
    EXPECT_GT(page->lastPanY(), 0);
}

TEST_F(PlayerPageTest, ComingBackToTheForegroundRestartsOnlyAPlayingVideo) {
    open(media().video);
    loop->advance(5);
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
    loop->runUntilIdle();
    // A playing video starts over from zero; it does not carry on from the 5 s it had reached.
    EXPECT_LT(position(), 0.05);
    EXPECT_TRUE(bar()->playBtn()->isSelected());

    loop->advance(4);
    tap(bar()->playBtn());
    const double paused = position();
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
    // Neither notification may move or start a paused video, so both are posted before the
    // position is compared.
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround");
    loop->runUntilIdle();
    EXPECT_EQ(position(), paused);
    EXPECT_FALSE(bar()->playBtn()->isSelected());
}

TEST_F(PlayerPageTest, AFinishedVideoStaysFinishedInTheForeground) {
    open(media().other);
    loop->advance(3.5);
    ASSERT_FALSE(page->replayBtn()->isHidden());
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
    loop->runUntilIdle();
    EXPECT_FALSE(page->replayBtn()->isHidden());
    // A finished video counts as stopped, not as playing, so the restart seen with a running video
    // does not happen here.
    EXPECT_EQ(page->playerView()->playerState(), SAVideoPlayerView::kStopped);
}

TEST_F(PlayerPageTest, TheLockHoldsLandscapeAndTakesTheBackButtonAndTheBar) {
    open(media().video);
    toLandscape();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(page->bottomView()->isHidden());
    EXPECT_FALSE(page->lockBtn()->isHidden());
    EXPECT_FALSE(page->landBackBtn()->isHidden());
    // The lock and the back button share a left edge, while the lock is centred on the height of
    // the preview.
    EXPECT_EQ(page->lockBtn()->frame().origin.x, page->landBackBtn()->frame().origin.x);
    EXPECT_NEAR(CGRectGetMidY(page->lockBtn()->frame()), page->previewView()->bounds().size.height / 2, 0.5);
    EXPECT_NEAR(page->replayBtn()->center().x, page->previewView()->bounds().size.width / 2, 0.5);
    picture("album-player-landscape.png");

    tap(page->lockBtn());
    EXPECT_TRUE(page->isLock());
    EXPECT_TRUE(page->lockBtn()->isSelected());
    // The shell's lock has to be set as well as the page's own flag: 2 while this page is locked
    // in landscape and 0 when it is free.
    EXPECT_EQ(shell->lockType(), 2);
    EXPECT_FALSE(page->shouldAutorotate());
    picture("album-player-locked.png");
    // Neither the back button nor the bar reacts; the device turning does not turn the page.
    tap(page->landBackBtn());
    EXPECT_EQ(orientation(), UIInterfaceOrientationLandscapeRight);
    tap(bar()->playBtn());
    // Still selected, so the press on play did not reach the player.
    EXPECT_TRUE(bar()->playBtn()->isSelected());
    tap(bar()->fullBtn());
    EXPECT_EQ(orientation(), UIInterfaceOrientationLandscapeRight);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    loop->runUntilIdle();
    EXPECT_EQ(orientation(), UIInterfaceOrientationLandscapeRight);
    // The pan on the video still works.
    page->panVolume(page->lastPanY() + 5);
    // The volume was at 1.0 and a translation 5 beyond the last one is a single step down. The
    // lock leaves this path open.
    EXPECT_NEAR(page->playerView()->player()->volume(), 0.99f, 1e-5);

    tap(page->lockBtn());
    EXPECT_FALSE(page->isLock());
    EXPECT_EQ(shell->lockType(), 0);
    EXPECT_TRUE(page->shouldAutorotate());
    // The same button that was ignored under the lock now turns the page back, so the lock had
    // only suspended it.
    tap(page->landBackBtn());
    window->layoutIfNeeded();
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    EXPECT_FALSE(page->isLand());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(page->bottomView()->isHidden());
    EXPECT_TRUE(page->lockBtn()->isHidden());
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
}

TEST_F(PlayerPageTest, BelowSixteenTheLockHoldsThroughAutorotationAlone) {
    // The process information is shared, so the real version is kept here and put back at the end
    // for the tests that follow.
    const std::string version = NSProcessInfo::processInfo()->systemVersion();
    NSProcessInfo::processInfo()->setSystemVersion("15.4");
    open(media().video);
    // The device's own orientation setter turns the page.
    toLandscape();
    tap(page->lockBtn());
    EXPECT_TRUE(page->isLock());
    EXPECT_EQ(shell->lockType(), 0) << "the delegate's lock is a system-16 matter";
    // With the shell's lock unused on this version, the page's refusal to rotate is all that holds
    // landscape.
    EXPECT_FALSE(page->shouldAutorotate());
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    loop->runUntilIdle();
    EXPECT_EQ(orientation(), UIInterfaceOrientationLandscapeRight);
    tap(page->lockBtn());
    // The device has stood at portrait since the attempt under the lock. Turning it away first
    // makes the following portrait a real change. A device turned to landscape left corresponds to
    // an interface in landscape right.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    loop->runUntilIdle();
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    NSProcessInfo::processInfo()->setSystemVersion(version);
}

TEST_F(PlayerPageTest, ALockAnotherPageLeftIsFreedSoThePageComesUpInPortrait) {
    // The picture pager leaves landscape-right behind it.
    shell->setLockType(2);
    open(media().video);
    EXPECT_EQ(shell->lockType(), 0);
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    toLandscape();
    // The full screen button works both ways: from landscape it leads back to portrait.
    tap(bar()->fullBtn());
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
}

TEST_F(PlayerPageTest, LeavingWhileLockedFreesTheLockAndStopsThePlayer) {
    open(media().video);
    toLandscape();
    tap(page->lockBtn());
    ASSERT_EQ(shell->lockType(), 2);
    auto link = page->playerView()->link();
    // A sign-out or a tapped notification sets the stack anew.
    navigation->setViewControllers({opener}, false);
    loop->runUntilIdle();
    EXPECT_EQ(shell->lockType(), 0);
    // Called on a page that is already off the stack. The link's validity is checked only after
    // this call.
    page->back();
    EXPECT_FALSE(link->isValid());
}

TEST_F(PlayerPageTest, AFileThatCannotBePlayedDeselectsPlayAndSaysSo) {
    open(media().broken);
    EXPECT_FALSE(bar()->playBtn()->isSelected());
    // The failure is reported during opening, before the test moves the clock any further.
    EXPECT_EQ(hudText(), L("mine_video_play_fail"));
    // Gives progress reports time to arrive; the untouched labels and slider show that none
    // changed them.
    loop->advance(3);
    EXPECT_EQ(bar()->curtimeLab()->text(), "00:00");
    EXPECT_EQ(bar()->toltimeLab()->text(), "00:00");
    EXPECT_EQ(bar()->slider()->value(), 0);
}

TEST_F(PlayerPageTest, ShareOffersTheFileItself) {
    open(media().video);
    tap(page->bottomView()->shareBtn());
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(page->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // The cast needs the exact stored type: an item held as another kind of pointer would throw
    // here.
    auto url = std::any_cast<std::shared_ptr<NSURL>>(sheet->activityItems().front());
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), media().video);
    const auto& excluded = sheet->excludedActivityTypes();
    // Checks that these four are among the excluded types; the list may hold more.
    for (const auto& type : {UIActivityTypeMessage, UIActivityTypeMail, UIActivityTypeOpenInIBooks, UIActivityTypeMarkupAsPDF})
        EXPECT_NE(std::find(excluded.begin(), excluded.end(), type), excluded.end()) << type;
    sheet->cancelForTesting();
    loop->advance(1);
    EXPECT_FALSE(page->presentedViewController());
}

// Deletion destroys its file, while the videos from media() are shared by all the tests. Each test
// here therefore works on a copy of the 3 s video, and the running number keeps the copies' names
// apart.
class PlayerDeleteTest : public PlayerPageTest {
protected:
    void SetUp() override {
        PlayerPageTest::SetUp();
        path = media().folder + "/delete-" + std::to_string(++made) + ".mp4";
        std::filesystem::copy_file(media().other, path);
    }
    void TearDown() override {
        // Removing a file that is already gone is no error, so this also suits the test in which
        // the deletion succeeded.
        std::filesystem::remove(path);
        PlayerPageTest::TearDown();
    }
    bool onTop() const { return navigation->topViewController() == page; }
    std::string path;
    static inline int made = 0;
};

TEST_F(PlayerDeleteTest, DeleteAsksFirstAndCancelKeepsTheFileAndThePage) {
    open(path);
    tap(page->bottomView()->deleteBtn());
    auto shown = alert();
    ASSERT_TRUE(shown);
    bool titled = false;
    // Declared with its full type so that the lambda can call itself; with auto the name could not
    // be used inside its own initialiser.
    std::function<void(const UIView::Ptr&)> find = [&](const UIView::Ptr& view) {
        // Searches the whole tree of views, so the test does not depend on how deep the alert
        // places its title.
        if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && label->text() == L("mine_delete_title")) titled = true;
        for (const auto& subview : view->subviews()) find(subview);
    };
    find(shown);
    EXPECT_TRUE(titled);
    EXPECT_EQ(shown->buttonCount(), 2);
    loop->advance(0.3);
    picture("album-player-delete-alert.png");
    answerAlert(0);
    EXPECT_FALSE(alert());
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(onTop());
}

TEST_F(PlayerDeleteTest, ConfirmingHandsTheFileToTheListThenSaysSoAndLeaves) {
    open(path);
    auto link = page->playerView()->link();
    tap(page->bottomView()->deleteBtn());
    answerAlert(1);
    ASSERT_EQ(handed.size(), 1u);
    // The list receives the very model the page was opened with, not an equal copy.
    EXPECT_EQ(handed.front(), page->fileMediaModel());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(hudText(), L("mine_delete_success"));
    // The page leaves only after the file is gone. The next test shows that a file left behind
    // keeps it on top.
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(link->isValid()) << "stopped before the pop";
}

TEST_F(PlayerDeleteTest, ARemovalThatFailedKeepsThePageAndSaysSo) {
    removeFiles = false;
    open(path);
    tap(page->bottomView()->deleteBtn());
    answerAlert(1);
    // The block was called here too, so the file still lying on disk is what sets this case apart
    // from a successful deletion.
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(hudText(), L("mine_delete_fail"));
    EXPECT_TRUE(onTop());
    // The player must survive a failed deletion, as the user stays on the page and can go on
    // watching.
    EXPECT_TRUE(page->playerView()->link()->isValid());
}

TEST_F(PlayerDeleteTest, WithoutTheListsBlockNothingIsRemovedAndThePageSaysSo) {
    // Opened without the list's block. Confirming must then end in the failure message and must
    // not pass for a deletion.
    open(path, false);
    tap(page->bottomView()->deleteBtn());
    answerAlert(1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(hudText(), L("mine_delete_fail"));
    EXPECT_TRUE(onTop());
}

// ---- Full screen bars on phones with and without a home indicator ----

class PlayerOnPhoneTest : public NimbravaTest::OnPhoneSizes<PlayerPageTest> {};

TEST_P(PlayerOnPhoneTest, FullScreenBarsAreCutToWholePointsOnlyInLandscape) {
    open(media().video);
    auto key = UIApplication::sharedApplication()->keyWindow();
    ASSERT_TRUE(key);
    // A bottom inset above zero marks a phone with a home indicator. It decides between 88 and 68
    // as the base of the bar's height in landscape.
    const bool indicator = key->safeAreaInsets().bottom > 0;
    EXPECT_EQ(indicator, GetParam().height > 800) << "the taller phone has a home indicator";
    toLandscape();
    const CGFloat landscape = std::floor(lvAdaptedWidth(indicator ? 88 : 68));
    // The width comes from lvScreenHeight and the height from lvScreenWidth, because the page now
    // lies on its side and the video fills the whole screen.
    EXPECT_EQ(page->previewView()->frame(), CGRectMake(0, 0, lvScreenHeight(), lvScreenWidth()));
    EXPECT_EQ(bar()->frame(), CGRectMake(0, lvScreenWidth() - landscape, lvScreenHeight(), landscape));
    EXPECT_FALSE(bar()->fullBtn()->isHidden());
    tap(bar()->fullBtn());
    window->layoutIfNeeded();
    ASSERT_EQ(orientation(), UIInterfaceOrientationPortrait);
    const CGFloat preview = lvScreenWidth() * 1080 / 1980;
    // Back in portrait the bar has its uncut height again, with or without a home indicator.
    EXPECT_EQ(bar()->frame(), CGRectMake(0, preview - lvAdaptedWidth(68), lvScreenWidth(), lvAdaptedWidth(68)));
    // If the adapted height were a whole number, cutting it would change nothing and the
    // comparisons above could not tell the two layouts apart.
    EXPECT_NE(lvAdaptedWidth(68), std::floor(lvAdaptedWidth(68))) << "a phone where the cut shows";
}

// Both phones are 414 points wide and differ only in height: 736 stays below the limit of 800 and
// 896 exceeds it, so each branch of the bar height is run once.
INSTANTIATE_TEST_SUITE_P(Phones, PlayerOnPhoneTest,
                         testing::Values(CGSizeMake(414, 736), CGSizeMake(414, 896)));

}  // namespace
}  // namespace PlayerTest
