// The cloud-protocol alarm sound recorder on the manual clock: held presses and the count-up, the minimum,
// the strip of bars while recording and playing (pause and resume), the permission and the way to the
// settings, the rate from the stored sound record, recording again, the naming rules, the move into the
// account's folder and its failures, back and leaving.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/sounds/SAAlarmRecording.h"
#include "alarm/sounds/SAAlarmSoundFiles.h"
#include "alarm/sounds/SACreatSoundVC.h"
#include "app/alarm/AlarmRecorderTestSupport.h"
#include "live/SALiveScreen.h"
#include "network/SAUserInfo.h"
#include "settings/general/SADeviceSetModel.h"

namespace cloud_recorder_tests {

using AlarmRecorderTest::PressCase;
using AlarmRecorderTest::RecorderTest;

// This serial is both the row's deviceSn and the start of the stored sound record's key, so the
// page finds a record only while open() and storeSoundRecord() use the same string.
const char* const kCamera = "NBV300000003";

// The helpers work on the page member, so a test calls open() first. Then record() leaves a
// finished recording, tapPlay() starts, pauses or resumes it, and saveAs() names it and moves it
// into the account's folder. idleLook() and recordedLook() sum up the two resting states between
// those steps.
class CloudRecorderTest : public RecorderTest {
protected:
    // The account id goes into the defaults before the folders are made, because the path from
    // cloudFolder() contains it, as in "/user77_NimbravaAlarmRecord16k".
    void SetUp() override {
        RecorderTest::SetUp();
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue("user77"), "SA_USERID_KEY");
        // Both rate folders exist from the start, so a test can show that one received the file
        // and the other stayed empty.
        for (bool is8k : {true, false}) NSFileManager::defaultManager()->createDirectoryAtPath(SAAlarmSoundFiles::cloudFolder(is8k), true);
    }
    // The user defaults are shared by the whole process, so an account id or sound record left
    // here would change the folder or the rate in the next test. The record's key is removed even
    // when the test stored none.
    void TearDown() override {
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_USERID_KEY");
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(std::string(kCamera) + "_sound_0");
        RecorderTest::TearDown();
    }
    // The channel's sound record as the alarm output page stores it.
    static void storeSoundRecord(long long rate) {
        // The key is the serial, "_sound_" and the channel, here "NBV300000003_sound_0", matching
        // the deviceSn and channelId that open() puts into the row.
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue::dictionary({{"sampleRate", PlistValue(rate)}}),
                                                          std::string(kCamera) + "_sound_0");
    }
    // The names are the sounds already listed, with their extension, such as "bell.aac". The row,
    // the callback and the list are all set before the push, so the page has them when it appears.
    // A second call replaces the page, while reloads goes on counting.
    SACreatSoundVC::Ptr open(std::vector<std::string> names = {}) {
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", std::string(kCamera)}, {"channelId", std::string("0")}, {"deviceName", std::string("Garden camera")}});
        page = NSNew<SACreatSoundVC>();
        page->setSetModel(row);
        page->setReloadLocalDataCallBack([this] { ++reloads; });
        page->setRecordListArray(std::move(names));
        return push(page);
    }
    // Holds the button for the given time, lets go and waits for the recorder to finish. A failed
    // ASSERT leaves only this helper and not the calling test, so the test's own checks still run
    // after it.
    void record(NSTimeInterval seconds) {
        hold(page->playButton(), seconds);
        ASSERT_TRUE(finished(page));
    }
    // The same button starts, pauses and resumes, so what a tap does depends on how often it was
    // tapped before.
    void tapPlay() {
        UIEventInjector(window).tap(page->playButton());
        loop->runUntilIdle();
    }
    // Button 1 of the naming dialog confirms. Button 0 discards the recording, as
    // TheDialogsFirstButtonRecordsAgain shows.
    void saveAs(const std::string& name) {
        UIEventInjector(window).tap(page->saveButton());
        typeName(name);
        press(1);
    }
    // The idle label reads "00:05", not zero. isRecord() is a state number despite its name: it is
    // 1 here, 2 once a recording is kept and 3 during playback.
    bool idleLook() const {
        return page->timeLabel()->text() == "00:05" && page->statusLabel()->text() == localized("device_press_record") &&
               page->alertLabel()->text() == localized("device_customAlarm_tips") && page->resetRecordButton()->isHidden() &&
               page->saveButton()->isHidden() && page->playButton()->alpha() == 1 && !page->isStopRecord() &&
               page->soundWaveView()->isRecord() == 1 && page->soundWaveView()->layerArray().empty();
    }
    // The time label and the strip are left out, since they depend on how long was recorded and on
    // playback. Tests that care about them check them separately.
    bool recordedLook() const {
        return page->statusLabel()->text() == localized("device_listen_audio") &&
               page->alertLabel()->text() == localized("device_already_record") && !page->resetRecordButton()->isHidden() &&
               !page->saveButton()->isHidden() && page->playButton()->alpha() == 1 && page->isStopRecord() && page->audioUrl();
    }
    // The default is the 16 kHz folder, because a page without a stored sound record records at
    // 16000 and saves there.
    std::string folder(bool is8k = false) const { return SAAlarmSoundFiles::cloudFolder(is8k); }
    bool onTop() const { return navigation->topViewController() == page; }
    // The expected layout is written in 750ths of the screen's short side. With a short side of
    // 375, the 26-unit marker is 13 points wide.
    static CGFloat side() { return SALiveScreen::shortSide(); }

    // The test holds its own strong reference, so a page that was popped can still be inspected. A
    // test of the page's release has to reset this first.
    SACreatSoundVC::Ptr page;
    int reloads = 0;
};

// ---- Presses and the count-up ----

class CloudRecorderPressTest : public CloudRecorderTest, public testing::WithParamInterface<PressCase> {};

// second() counts ticks, not elapsed seconds: the first tick comes at once and the others follow a
// second apart, so the number is one more than the whole seconds held.
TEST_P(CloudRecorderPressTest, ThePressLengthDecidesBetweenKeptAndTooShort) {
    const PressCase& c = GetParam();
    open();
    record(c.seconds);
    EXPECT_EQ(page->second(), c.second);
    if (c.kept) {
        EXPECT_TRUE(recordedLook());
        EXPECT_FALSE(shownAlert()) << "no naming dialog yet";
        EXPECT_EQ(hudText(), "");
        // A kept recording stays at its temporary path. It reaches the account's folder only when
        // it is named.
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath()));
        EXPECT_EQ(page->soundWaveView()->isRecord(), 2);
        EXPECT_EQ(page->soundWaveView()->contentOffset().x, 0);
    } else {
        EXPECT_EQ(hudText(), localized("device_rocord_gtTwoSecond"));
        EXPECT_TRUE(idleLook());
        // A press that is too short must also remove its file, otherwise unusable recordings would
        // pile up in the scratch folder.
        EXPECT_EQ(entries(scratchFolder()), std::vector<std::string>{});
    }
}

// A press of 1.5 s sees the ticks at 0 and 1 s, which makes 2. At 2.5 s the tick at 2 s joins for
// 3, and at 4.8 s the ticks at 0 to 4 s make 5. No length falls on a tick, so small timing shifts
// cannot change the count.
INSTANTIATE_TEST_SUITE_P(Presses, CloudRecorderPressTest,
                         testing::Values(PressCase{"OneAndAHalfSeconds", 1.5, false, 2},
                                         PressCase{"TwoAndAHalfSeconds", 2.5, true, 3},
                                         PressCase{"BetweenTwoTicks", 3.5, true, 4},
                                         PressCase{"FiveSeconds", 4.8, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudRecorderTest, TheCountUpStopsByItselfAtTheSixthTick) {
    open();
    snapshot("cloud-idle");
    // The finger stays down until lift() near the end, so the stop seen in between can only come
    // from the page's own count.
    holdDown(page->playButton());
    EXPECT_EQ(page->timeLabel()->text(), "00:01") << "the first tick at once";
    EXPECT_EQ(page->statusLabel()->text(), localized("device_push_record"));
    EXPECT_EQ(page->playButton()->alpha(), 0.5);
    // Half a second moves the readings to the middle between two ticks. The labels are then read
    // at 1.5, 2.5, 3.5 and 4.5 s, after the ticks at 1, 2, 3 and 4 s.
    loop->advance(0.5);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        loop->advance(1);
        seen.push_back(page->timeLabel()->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"00:02", "00:03", "00:04", "00:05"}));
    snapshot("cloud-recording");
    // This brings the clock to 5.55 s, past the sixth tick at 5 s. That tick raises second() to 6
    // and ends the recording, but the label stays at "00:05".
    loop->advance(1.05);
    EXPECT_TRUE(page->isStopRecord());
    EXPECT_EQ(page->second(), 6);
    EXPECT_EQ(page->timeLabel()->text(), "00:05");
    EXPECT_FALSE(page->timer()->isValid());
    EXPECT_FALSE(page->waveTimer()->isValid());
    ASSERT_TRUE(finished(page));
    // The finger rests for ten more seconds after the stop. Neither the wait nor the late lift may
    // start another recording or drop the kept one.
    loop->advance(10);
    lift();
    EXPECT_TRUE(recordedLook());
    const AdtsFile file = readAdts(page->tempPath());
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.channels, 1);
    EXPECT_EQ(file.sampleRate, 16000);
    // The sound runs from the first tick at 0 s to the sixth at 5 s, five intervals of one second.
    EXPECT_NEAR(file.seconds(), 5.0, 0.3);
}

TEST_F(CloudRecorderTest, ALongPressIsIgnoredOnceARecordingIsKept) {
    open();
    record(2.5);
    const std::string path = page->tempPath();
    // This press is long enough to be kept, so the unchanged path shows that no second recording
    // began and not that one was thrown away.
    hold(page->playButton(), 3);
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_EQ(page->tempPath(), path);
    EXPECT_TRUE(recordedLook());
}

TEST_F(CloudRecorderTest, ARecorderThatCannotStartLeavesThePlayButtonDimmed) {
    NSFileManager::defaultManager()->createDirectoryAtPath(NSHomeDirectory() + "/Library/Caches", true);
    // A plain file at the scratch folder's path leaves the recorder no folder to write into, so
    // its start fails after the press has already changed the button.
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(scratchFolder(), NSData::dataWithString("no folder")));
    open();
    hold(page->playButton(), 3);
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_EQ(page->playButton()->alpha(), 0.5);
    // The failed start leaves "00:00" and not the idle "00:05", and no timer is made. The look is
    // therefore not the idle one, and idleLook() would be false here.
    EXPECT_EQ(page->timeLabel()->text(), "00:00");
    EXPECT_EQ(page->statusLabel()->text(), localized("device_press_record"));
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(hudText(), "");
}

// ---- The strip ----

TEST_F(CloudRecorderTest, RecordingAddsABarEachTickUnderTheMarker) {
    open();
    const CGRect marker = page->centerImageView()->frame();
    EXPECT_NEAR(marker.origin.x, 306 * side() / 750, 1e-9);
    EXPECT_NEAR(marker.size.width, 26 * side() / 750, 1e-9);
    EXPECT_EQ(page->soundWaveView()->contentSize(), CGSizeMake(10000, 100));
    holdDown(page->playButton());
    auto strip = page->soundWaveView();
    const size_t atStart = strip->layerArray().size();
    EXPECT_EQ(atStart, 1u) << "the first bar at once";
    // 0.84 s lies midway between the steps at 0.80 and 0.88 s. The bar drawn at once and ten more
    // steps of 0.08 s make 11.
    loop->advance(0.84);
    EXPECT_EQ(strip->layerArray().size(), 11u) << "one every 0.08 s";
    EXPECT_EQ(strip->allCount(), 11);
    // The strip scrolls 3 points for a bar, so 11 bars give an offset of 33 and keep the newest
    // bar under the fixed marker.
    EXPECT_EQ(strip->contentOffset().x, 3 * 11);
    // The newest bar, in the page's coordinates, stands under the marker's middle.
    const CGRect newest = strip->layerArray().back()->path()->boundingBox();
    const CGFloat onScreen = strip->frame().origin.x + newest.origin.x - strip->contentOffset().x;
    EXPECT_NEAR(onScreen, CGRectGetMidX(marker), 1);
    // Its height follows the average level: a 0.5 tone has an RMS of about 0.354.
    EXPECT_NEAR(newest.size.height, 0.354 * 285 * side() / 750, 4);
    // Together with the 0.84 s before it, the press lasts about 2.84 s, long enough to be kept.
    loop->advance(2);
    lift();
    ASSERT_TRUE(finished(page));
    // After the recording the strip is wound back for playback: its count and offset return to 0,
    // while the drawn bars stay in layerArray().
    EXPECT_EQ(strip->isRecord(), 2);
    EXPECT_EQ(strip->allCount(), 0);
    EXPECT_EQ(strip->contentOffset().x, 0);
    snapshot("cloud-recorded");
}

TEST_F(CloudRecorderTest, PlaybackWalksTheBarsAndPauseHoldsThem) {
    open();
    record(2.5);
    // Playback only lights bars that are already there, so this number must be the same when the
    // sound has ended.
    const size_t bars = page->soundWaveView()->layerArray().size();
    tapPlay();
    ASSERT_TRUE(page->audioPlayer());
    EXPECT_TRUE(page->playButton()->isSelected());
    EXPECT_EQ(page->soundWaveView()->isRecord(), 3);
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayback);
    loop->advance(0.84);
    // The walk has the rhythm of recording: one step at once and ten within 0.84 s make 11. The
    // page and the strip each keep a count, and both must agree.
    const int32_t walked = page->allCount();
    EXPECT_EQ(walked, 11);
    EXPECT_EQ(page->soundWaveView()->contentOffset().x, 3 * walked);
    EXPECT_EQ(page->soundWaveView()->allCount(), walked);
    snapshot("cloud-playing");
    tapPlay();
    EXPECT_FALSE(page->playButton()->isSelected());
    EXPECT_FALSE(page->audioPlayer()->isPlaying());
    // The tap itself takes a moment of the clock: the walk stands from its end on.
    const int32_t held = page->allCount();
    const NSTimeInterval heldAt = page->audioPlayer()->currentTime();
    loop->advance(1);
    EXPECT_EQ(page->allCount(), held) << "paused: the lit bar holds";
    EXPECT_EQ(page->audioPlayer()->currentTime(), heldAt);
    tapPlay();
    EXPECT_TRUE(page->audioPlayer()->isPlaying());
    // The list has one entry for the first start and one for the resume.
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), 2u) << "the same player goes on";
    const int32_t resumed = page->allCount();
    EXPECT_EQ(resumed, held + 1) << "the first step at once";
    const NSTimeInterval resumedAt = page->audioPlayer()->currentTime();
    EXPECT_NEAR(resumedAt, heldAt, 0.2) << "from where it was";
    // Steps at 0.08 to 0.40 s fall within 0.44 s and the next would come at 0.48 s, hence exactly
    // five more.
    loop->advance(0.44);
    EXPECT_EQ(page->allCount(), resumed + 5);
    EXPECT_NEAR(page->audioPlayer()->currentTime(), resumedAt + 0.44, 0.02);
    // The page lets go of its player when the sound ends, so a null player marks the end. The
    // clock moves in half-second steps until then.
    ASSERT_TRUE(NimbravaTest::eventually(*loop, [&] {
        loop->advance(0.5);
        return !page->audioPlayer();
    }));
    EXPECT_FALSE(page->playButton()->isSelected());
    // The end of the sound restores the state found right after recording, so that the next play
    // starts at the first bar.
    EXPECT_EQ(page->allCount(), 0);
    EXPECT_EQ(page->soundWaveView()->allCount(), 0);
    EXPECT_EQ(page->soundWaveView()->contentOffset().x, 0);
    EXPECT_EQ(page->soundWaveView()->isRecord(), 2);
    EXPECT_FALSE(page->scrollTimer()->isValid());
    EXPECT_EQ(page->soundWaveView()->layerArray().size(), bars) << "bars are never added while playing";
}

// ---- Permission ----

TEST_F(CloudRecorderTest, ADeniedMicrophoneOffersTheSettings) {
    for (auto status : {AVAuthorizationStatusDenied, AVAuthorizationStatusRestricted}) {
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, status);
        open();
        // The application's list of opened addresses grows through both passes of the loop, so
        // each pass compares with the size it found.
        const size_t opened = UIApplication::sharedApplication()->openedURLs().size();
        hold(page->playButton(), 2);
        EXPECT_FALSE(page->audioRecorder());
        ASSERT_TRUE(shownAlert()) << "one alert for the press, at its start";
        EXPECT_TRUE(UIViewFinder::viewWithText(shownAlert(), localized("device_set_microphone")));
        press(0);
        EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().size(), opened);
        // Button 0 closed the alert without opening anything, so a second press is needed to bring
        // it back for button 1, the one that leads to the settings.
        hold(page->playButton(), 2);
        press(1);
        const auto& urls = UIApplication::sharedApplication()->openedURLs();
        ASSERT_EQ(urls.size(), opened + 1);
        EXPECT_EQ(urls.back()->absoluteString(), UIApplicationOpenSettingsURLString);
        EXPECT_FALSE(shownAlert());
        // The page is popped so that the next status starts with a fresh page on the stack.
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(CloudRecorderTest, AnUndecidedMicrophoneShowsOnlyThePrompt) {
    AVCaptureDevice::resetAuthorizationForTesting();
    // The system prompt now stays open until answerPromptForTesting(), which lets the test look at
    // the page while the choice is still pending.
    AVCaptureDevice::setPromptWaitsForTesting(AVMediaTypeAudio, true);
    open();
    hold(page->playButton(), 3);
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);
    EXPECT_GE(AVCaptureDevice::waitingRequestCountForTesting(AVMediaTypeAudio), 1);
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(idleLook());
    AVCaptureDevice::answerPromptForTesting(AVMediaTypeAudio, true);
    // Background work is drained first and the loop second, so a recording started late by the
    // answer would show in the next check.
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_TRUE(idleLook()) << "the answer alone starts nothing";
    AVCaptureDevice::setPromptWaitsForTesting(AVMediaTypeAudio, false);
    record(2.5);
    EXPECT_TRUE(recordedLook());
}

// ---- The rate and the folder ----

struct CloudRateCase {
    const char* name;
    long long stored;  // 0: no record
    // The rate the recorder must use. Of the stored values tried here only 8000 is taken over; no
    // record and 11025 both end at 16000.
    int rate;
};

class CloudRecorderRateTest : public CloudRecorderTest, public testing::WithParamInterface<CloudRateCase> {};

TEST_P(CloudRecorderRateTest, TheStoredSoundRecordPicksTheRateAndTheFolder) {
    const CloudRateCase& c = GetParam();
    if (c.stored) storeSoundRecord(c.stored);
    open();
    holdDown(page->playButton());
    // The recorder is looked at while the button is held, because the page has none once the
    // recording is kept.
    ASSERT_TRUE(page->audioRecorder());
    EXPECT_EQ(page->audioRecorder()->settings(), AlarmRecording::settings(c.rate));
    loop->advance(2.5);
    lift();
    ASSERT_TRUE(finished(page));
    saveAs("tone");
    const bool is8k = c.rate == 8000;
    const std::string saved = folder(is8k) + "/tone.aac";
    EXPECT_NE(folder(is8k).find(is8k ? "/user77_NimbravaAlarmRecord" : "/user77_NimbravaAlarmRecord16k"), std::string::npos);
    ASSERT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(saved));
    // The folder of the other rate must stay empty, which shows that the file went to the folder
    // of its own rate and was not put into both.
    EXPECT_EQ(entries(folder(!is8k)), std::vector<std::string>{});
    const AdtsFile file = readAdts(saved);
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.sampleRate, c.rate);
    EXPECT_EQ(file.channels, 1);
    EXPECT_NEAR(file.seconds(), 2.5, 0.35);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(onTop());
}

INSTANTIATE_TEST_SUITE_P(Rates, CloudRecorderRateTest,
                         testing::Values(CloudRateCase{"NoStoredRecord", 0, 16000}, CloudRateCase{"Stored8000", 8000, 8000},
                                         CloudRateCase{"Stored16000", 16000, 16000},
                                         CloudRateCase{"Stored11025", 11025, 16000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Recording again ----

TEST_F(CloudRecorderTest, RecordingAgainAsksNothingAndStartsOver) {
    open();
    record(2.5);
    // Playback is started first so that recording again also has to stop a running player.
    tapPlay();
    ASSERT_TRUE(page->audioPlayer());
    // The path and the strip are taken before the tap, because the page replaces both and could
    // not name the old ones afterwards.
    const std::string path = page->tempPath();
    auto oldStrip = page->soundWaveView();
    UIEventInjector(window).tap(page->resetRecordButton());
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    EXPECT_FALSE(page->audioPlayer());
    EXPECT_FALSE(page->playButton()->isSelected());
    // The page builds a new strip and takes the old one off the screen, so a strip taken from
    // soundWaveView() before a reset must not be used after it.
    EXPECT_NE(page->soundWaveView(), oldStrip);
    EXPECT_FALSE(oldStrip->superview());
    EXPECT_TRUE(idleLook());
    record(2.5);
    EXPECT_TRUE(recordedLook()) << "ready again";
}

// ---- Naming ----

struct CloudNameCase {
    const char* name;
    std::string typed;
    std::vector<std::string> listed;
    // The key of the expected message, or an empty string when no message is to appear.
    const char* hud;
    // True when the refusal opens a second dialog. A name outside the allowed set and an empty
    // name close the dialog and leave it to the user to tap save again.
    bool dialogAgain;
    bool saved;
};

class CloudRecorderNameTest : public CloudRecorderTest, public testing::WithParamInterface<CloudNameCase> {};

TEST_P(CloudRecorderNameTest, TheNameRulesOfTheCloudPage) {
    const CloudNameCase& c = GetParam();
    open(c.listed);
    record(2.5);
    saveAs(c.typed);
    EXPECT_EQ(hudText(), ruleText(c.hud));
    // The dialog opened by saveAs() counts as one, so a reopened one makes two.
    EXPECT_EQ(page->namingDialogCount(), c.dialogAgain ? 2 : 1);
    EXPECT_EQ(bool(shownAlert()), c.dialogAgain);
    if (c.dialogAgain) {
        EXPECT_EQ(fieldText(), "") << "a new empty dialog";
    }
    EXPECT_EQ(onTop(), !c.saved);
    EXPECT_EQ(reloads, c.saved ? 1 : 0);
    if (c.saved) {
        // The typed text becomes the file name unchanged, with ".aac" added; a leading space is
        // kept.
        EXPECT_EQ(entries(folder()), std::vector<std::string>{c.typed + ".aac"});
    } else {
        EXPECT_EQ(entries(folder()), std::vector<std::string>{});
        EXPECT_TRUE(recordedLook()) << "the recording stays";
    }
}

// The order of the rules shows in "a/b", which is listed too but gets the input-limit message, so
// the allowed characters are checked before the list. " bell" does not clash with "bell.aac",
// because the name is compared without trimming.
INSTANTIATE_TEST_SUITE_P(
    Names, CloudRecorderNameTest,
    testing::Values(CloudNameCase{"Empty", "", {}, "", false, false},
                    CloudNameCase{"OutsideTheAllowedSet", "a\u00e9b", {}, "device_inputlimits", false, false},
                    CloudNameCase{"Slash", "a/b", {}, "device_inputlimits", false, false},
                    CloudNameCase{"Listed", "bell", {"bell.aac"}, "device_alarm_exists", true, false},
                    CloudNameCase{"SlashBeforeListed", "a/b", {"a/b.aac"}, "device_inputlimits", false, false},
                    CloudNameCase{"ColonIsAllowedHere", "a:b", {}, "", false, true},
                    CloudNameCase{"EightChineseCharactersAreAllowedHere", "一二三四五六七八", {}, "", false, true},
                    CloudNameCase{"KeptAsTyped", " bell", {"bell.aac"}, "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudRecorderTest, TheDialogsFirstButtonRecordsAgain) {
    open();
    record(2.5);
    const std::string path = page->tempPath();
    UIEventInjector(window).tap(page->saveButton());
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(UIViewFinder::viewWithText(shownAlert(), localized("device_alarm_name")));
    EXPECT_TRUE(UIViewFinder::viewWithText(shownAlert(), localized("device_set_reRcord")));
    loop->advance(0.5);  // the dialog popped in
    snapshot("cloud-naming");
    // Button 0 works like the record-again button: the file is deleted and the page returns to its
    // idle look.
    press(0);
    EXPECT_TRUE(idleLook());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
}

// ---- Failed moves ----

TEST_F(CloudRecorderTest, AFailedMoveStaysWithTheRecordingAndSaysSo) {
    open();
    record(2.5);
    // A folder that cannot take the file (the tests may run as root, whom permission bits do not stop).
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(folder()));
    // A plain file takes the folder's place after the recording and before the move, so the move
    // alone fails.
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(folder(), NSData::dataWithString("not a folder")));
    saveAs("bell");
    // The real folder is put back before the checks, so that the second saveAs() below can succeed
    // with the same recording.
    NSFileManager::defaultManager()->removeItemAtPath(folder());
    NSFileManager::defaultManager()->createDirectoryAtPath(folder(), true);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(onTop());
    EXPECT_EQ(reloads, 0) << "the list is not told";
    EXPECT_TRUE(recordedLook());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath()));
    // The failure message is cleared so that it cannot be taken for an answer to the second
    // attempt.
    clearHud();
    saveAs("bell");
    EXPECT_FALSE(onTop());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(entries(folder()), std::vector<std::string>{"bell.aac"});
}

TEST_F(CloudRecorderTest, ANameThatAppearedInTheFolderMeanwhileIsNeverReplaced) {
    open();
    record(2.5);
    // The file is added after the page was given an empty list, so the page can learn of the clash
    // only from the folder itself.
    NSFileManager::defaultManager()->createFileAtPath(folder() + "/bell.aac", NSData::dataWithString("older sound"));
    saveAs("bell");
    EXPECT_EQ(hudText(), localized("device_alarm_exists"));
    EXPECT_EQ(page->namingDialogCount(), 2);
    // "older sound" is 11 bytes long, so this length shows that the existing file was not
    // overwritten.
    EXPECT_EQ(NSFileManager::defaultManager()->contentsAtPath(folder() + "/bell.aac")->length(), 11u);
    EXPECT_EQ(reloads, 0);
    // The refusal has already opened a new dialog, so the name goes straight into it and saveAs(),
    // which would tap the save button, is not used.
    typeName("bell");
    press(1);
    EXPECT_EQ(hudText(), localized("device_alarm_exists")) << "now a listed name";
    EXPECT_EQ(page->namingDialogCount(), 3);
    typeName("bell 2");
    press(1);
    EXPECT_FALSE(onTop());
    // The space sorts before the dot, which puts "bell 2.aac" ahead of "bell.aac".
    EXPECT_EQ(entries(folder()), (std::vector<std::string>{"bell 2.aac", "bell.aac"}));
}

TEST_F(CloudRecorderTest, WithoutAnAccountThereIsNoFolderToSaveInto) {
    open();
    record(2.5);
    // The id is changed only after the recording. One with a path step in it must give no account
    // folder, and the save then fails with the recording still in place.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("../x"), "SA_USERID_KEY");
    if (!SAAlarmSoundFiles::accountUserId().empty() && SAAlarmSoundFiles::accountUserId() != "../x")
        GTEST_SKIP() << "a signed-in profile names the account";
    saveAs("bell");
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath()));
}

// ---- Back and leaving ----

struct BackCase {
    const char* name;
    int state;  // 0 idle, 1 recording, 2 recorded, 3 playing, 4 naming
};

class CloudRecorderBackTest : public CloudRecorderTest, public testing::WithParamInterface<BackCase> {};

TEST_P(CloudRecorderBackTest, BackDeletesTheRecordingAndPopsWithoutAQuestion) {
    open();
    const int state = GetParam().state;
    // In this state the finger stays down across back() and is lifted only on the last line, when
    // the page is already gone.
    if (state == 1) holdDown(page->playButton());
    if (state >= 2) record(2.5);
    if (state == 3) tapPlay();
    if (state == 4) UIEventInjector(window).tap(page->saveButton());
    if (state == 1) loop->advance(1);
    if (state == 4) {
        ASSERT_TRUE(shownAlert());
    }
    // The path is read before back(). It can be empty, as no recording was made in the idle state,
    // so the file check below is conditional.
    const std::string path = page->tempPath();
    page->back();
    loop->runUntilIdle();
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(page->audioPlayer());
    EXPECT_FALSE(page->audioRecorder());
    // Which timers exist depends on the state, so a missing one is fine. One that exists must have
    // been stopped, as a running timer holds its target and would go on firing for a page that was
    // left.
    for (const auto& timer : {page->timer(), page->waveTimer(), page->scrollTimer()}) {
        if (timer) {
            EXPECT_FALSE(timer->isValid());
        }
    }
    // Background work is awaited before looking at the files, so a deletion that is still under
    // way cannot fail the checks.
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    if (!path.empty()) {
        EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    }
    EXPECT_EQ(entries(scratchFolder()), std::vector<std::string>{});
    EXPECT_EQ(reloads, 0);
    if (state == 1) lift();
}

INSTANTIATE_TEST_SUITE_P(States, CloudRecorderBackTest,
                         testing::Values(BackCase{"Idle", 0}, BackCase{"Recording", 1}, BackCase{"Recorded", 2},
                                         BackCase{"Playing", 3}, BackCase{"Naming", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudRecorderTest, NothingKeepsTheLeftPage) {
    open();
    record(2.5);
    tapPlay();
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    // The page is left while playing, when its player and scroll timer are at work. Once the test
    // drops its own reference, the weak pointer expires only if neither these nor a callback still
    // holds the page.
    std::weak_ptr<SACreatSoundVC> gone = page;
    page.reset();
    EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return gone.expired(); }));
}

}  // namespace cloud_recorder_tests
