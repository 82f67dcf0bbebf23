// The second-generation alarm sound recorder on the manual clock: held presses and the countdown, the
// minimum length, the rate and folder chosen from the device's abilities, the recording's privacy, the
// permission, the level feed, the naming rules in their order, the move into the folder, back and leaving.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/sounds/QZCSecondAlarmRecordViewController.h"
#include "app/alarm/AlarmRecorderTestSupport.h"
#include "home/SAChannelModel.h"

namespace second_recorder_tests {

using AlarmRecorderTest::PressCase;
using AlarmRecorderTest::RecorderTest;

// Stands in for the list page that opened the recorder. A test reads the count after the page has
// closed: a saved recording must give exactly 1, and leaving by back or by deleting must give 0.
class Listener : public BackReloadDelegate {
public:
    void comeBackReloadDelegateMethod() override { ++reloads; }
    int reloads = 0;
};

// Fixture for one recorder page on a manual clock. A test calls open(), then record() or
// holdDown()/lift(), then answers dialogs with press(), where 0 is cancel and 1 is sure. The
// fixture keeps its own strong reference to the page, so labels, timers and paths can still be
// read after the page has been popped.
class SecondRecorderTest : public RecorderTest {
protected:
    // Both folders exist and are empty before a test starts, so a later check that a folder has no
    // entries shows that nothing was saved there.
    void SetUp() override {
        RecorderTest::SetUp();
        // The list page makes the folders before it opens the recorder.
        for (const char* name : {"NimbravaAlarmRecord8K", "NimbravaAlarmRecord16K"})
            NSFileManager::defaultManager()->createDirectoryAtPath(documents() + "/" + name, true);
        listener = std::make_shared<Listener>();
    }
    // Everything the page needs is set before push(), because the page is live from then on. The
    // defaults describe a plain camera at 8000, so a test that gives no arguments saves into
    // folder(8). The names are the file names already in the list, endings included, and feed the
    // check for taken names.
    QZCSecondAlarmRecordViewController::Ptr open(NSDictionary info = {{"AlarmSoundSampleRate", 8000}}, bool nvr = false,
                                                 std::vector<std::string> names = {}) {
        auto channel = NSNew<SAChannelModel>();
        channel->deviceSn = "NBVD0000000D";
        channel->channelId = "0";
        channel->accessProtocol = "ROROZEDA2";
        channel->isBelongtoNVR = nvr;
        page = NSNew<QZCSecondAlarmRecordViewController>();
        page->setDelegate(listener);
        page->setNameArray(std::move(names));
        page->setDeviceModel(channel);
        page->setDeviceInfoDic(std::move(info));
        return push(page);
    }
    // A recording of the seconds (from the press's start), its end handled.
    void record(NSTimeInterval seconds) {
        // The press runs on the manual clock and ends with the lift. The assertion below returns
        // only from this helper, not from the calling test, so callers go on to check the dialog
        // or the page's look themselves.
        hold(page->recordButton(), seconds);
        ASSERT_TRUE(finished(page));
    }
    // Recorded and named: the naming dialog's sure pressed with the name.
    void saveAs(const std::string& name) {
        typeName(name);
        press(1);
    }
    // The look before any recording, and again after one was thrown away. The time label reads
    // 00:10 here and in recordedLook(), so the two states are told apart by the buttons: here
    // record is offered and listen, again and save are hidden.
    bool idleLook() const {
        return !page->recordButton()->isHidden() && !page->recordButton()->isSelected() && !page->recordTip()->isHidden() &&
               page->recordTip()->text() == localized("hold_recording") && page->testListionButton()->isHidden() &&
               page->againRecordButton()->isHidden() && page->rightButton()->isHidden() &&
               page->timeLabel()->text() == "00:10";
    }
    // The look with a finished recording that is not yet saved: record gives way to listen, again
    // and save. Back asks before leaving only in this state.
    bool recordedLook() const {
        return page->recordButton()->isHidden() && page->recordTip()->isHidden() && !page->testListionButton()->isHidden() &&
               !page->againRecordButton()->isHidden() && !page->rightButton()->isHidden() &&
               page->timeLabel()->text() == "00:10";
    }
    // The mark is the page's 8 or 16, not a rate in hertz. Any mark other than 8 gives the 16K
    // folder, the same way an 11025 recording is filed.
    std::string folder(int mark) const {
        return documents() + (mark == 8 ? "/NimbravaAlarmRecord8K" : "/NimbravaAlarmRecord16K");
    }
    bool onTop() const { return navigation->topViewController() == page; }

    std::shared_ptr<Listener> listener;
    QZCSecondAlarmRecordViewController::Ptr page;
};

// ---- Presses and the countdown ----

class SecondRecorderPressTest : public SecondRecorderTest, public testing::WithParamInterface<PressCase> {};

// The press is judged by the countdown's whole ticks. After 3.2 seconds the counter stands at 7
// and the naming dialog opens; after 2.5 it stands at 8, so the hint about the minimum length
// appears and the file is removed.
TEST_P(SecondRecorderPressTest, ThePressLengthDecidesBetweenNamingAndTooShort) {
    const PressCase& c = GetParam();
    open();
    record(c.seconds);
    EXPECT_EQ(page->second(), c.second);
    if (c.kept) {
        ASSERT_TRUE(shownAlert()) << "the naming dialog";
        EXPECT_EQ(page->namingDialogCount(), 1);
        EXPECT_EQ(fieldText().rfind(localized("self_define") + "-", 0), 0u) << fieldText();
        // The proposed name is the localized word, a dash and six more characters, which makes the
        // 7. Only the length is checked because the tail differs from one recording to the next.
        EXPECT_EQ(fieldText().size(), localized("self_define").size() + 7);
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath()));
        EXPECT_TRUE(page->audioUrl());
        EXPECT_EQ(hudText(), "");
    } else {
        EXPECT_FALSE(shownAlert());
        EXPECT_EQ(hudText(), localized("record_min_time"));
        EXPECT_TRUE(idleLook());
        EXPECT_EQ(entries(scratchFolder()), std::vector<std::string>{}) << "a short recording is deleted";
    }
}

// The expected counter is 10 minus the whole seconds held: 5.5 seconds gives 5 and 10.5 gives 0.
// The limit lies between the 2.5 and 3.2 cases. No length sits exactly on a tick, so the result
// does not depend on whether the lift or the tick is handled first.
INSTANTIATE_TEST_SUITE_P(Presses, SecondRecorderPressTest,
                         testing::Values(PressCase{"TwoSeconds", 2.2, false, 8},
                                         PressCase{"BetweenTheThirdAndFourthTick", 2.5, false, 8},
                                         PressCase{"ThreeSeconds", 3.2, true, 7},
                                         PressCase{"BetweenTwoTicks", 5.5, true, 5},
                                         PressCase{"ElevenSeconds", 10.5, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecondRecorderTest, TheCountdownShowsTenAtOnceAndCountsDownEachSecond) {
    open();
    holdDown(page->recordButton());
    loop->runUntilIdle();
    EXPECT_TRUE(page->recordButton()->isSelected());
    EXPECT_EQ(page->recordTip()->text(), localized("release_saving"));
    EXPECT_EQ(page->timeLabel()->text(), "00:10");
    EXPECT_EQ(page->second(), 10);
    // Half a second of offset puts each reading midway between two ticks. The first is taken at
    // 1.5 seconds and shows 00:09, the tenth at 10.5 seconds and shows 00:00, just before the tick
    // at 11 that would end the recording by itself.
    loop->advance(0.5);
    std::vector<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        loop->advance(1);
        seen.push_back(page->timeLabel()->text());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"00:09", "00:08", "00:07", "00:06", "00:05", "00:04", "00:03", "00:02",
                                              "00:01", "00:00"}));
    snapshot("second-recording");
    lift();
    ASSERT_TRUE(finished(page));
}

// The label reaches 00:00 at 10 seconds, but recording goes on until the following tick at 11. The
// clock is therefore stopped at 10.9, still recording, and at 11.1, stopped. The finger stays down
// until 20 seconds to show that the late lift neither ends the recording a second time nor opens a
// second dialog.
TEST_F(SecondRecorderTest, HoldingTwentySecondsEndsTheRecordingByItselfAfterEleven) {
    open();
    holdDown(page->recordButton());
    loop->advance(10.9);
    EXPECT_TRUE(page->audioRecorder() && page->audioRecorder()->isRecording());
    loop->advance(0.2);
    EXPECT_TRUE(page->isStopRecord()) << "the tick after 00:00 stops";
    EXPECT_EQ(page->timeLabel()->text(), "00:00");
    EXPECT_FALSE(page->timer()->isValid());
    ASSERT_TRUE(finished(page));
    ASSERT_TRUE(shownAlert());
    // Taken while the dialog is open, so that the file read below is the one this recording made,
    // whatever the page does on the late lift.
    const std::string path = page->tempPath();
    loop->advance(8.9);
    lift();
    EXPECT_EQ(page->namingDialogCount(), 1) << "the lift after the end does nothing";
    const AdtsFile file = readAdts(path);
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.sampleRate, 8000);
    EXPECT_EQ(file.channels, 1);
    // The length may be off by 0.3 seconds because compressed sound is stored in whole frames and
    // the stop falls on a timer tick, not on an exact sample.
    EXPECT_NEAR(file.seconds(), 11.0, 0.3);
    // The player reads it as a sound too.
    auto player = NSNew<AVAudioPlayer>();
    ASSERT_TRUE(player->initWithContentsOfURL(NSURL::fileURLWithPath(path)));
    EXPECT_EQ(player->sampleRate(), 8000);
    EXPECT_EQ(player->numberOfChannels(), 1u);
    EXPECT_NEAR(player->duration(), 11.0, 0.3);
}

// ---- The rate and the folder ----

struct RateCase {
    const char* name;
    NSDictionary info;
    // Decides where the rate is looked up: false reads it from the top of the dictionary, true
    // from the first entry of its "all" array.
    bool nvr;
    int64_t rate;
    // 8 only for a rate of exactly 8000, otherwise 16. It names the folder, while the rate above
    // is what the file itself must carry.
    int mark;
};

class SecondRecorderRateTest : public SecondRecorderTest, public testing::WithParamInterface<RateCase> {};

// Follows one rate through the whole path: from the device's dictionary to the recorder's
// settings, then to the page's mark, the folder chosen on saving and finally the header of the
// saved file. A mismatch at any step would leave a sound in a folder for another rate.
TEST_P(SecondRecorderRateTest, TheDevicesRateIsRecordedAndPicksTheFolder) {
    const RateCase& c = GetParam();
    open(c.info, c.nvr);
    EXPECT_EQ(page->alarmSoundSampleRate(), 16) << "16 until a recording starts";
    holdDown(page->recordButton());
    ASSERT_TRUE(page->audioRecorder());
    EXPECT_EQ(page->audioRecorder()->settings(), AlarmRecording::settings(c.rate));
    loop->advance(3.2);
    lift();
    ASSERT_TRUE(finished(page));
    EXPECT_EQ(page->recordingRate(), c.rate);
    EXPECT_EQ(page->alarmSoundSampleRate(), c.mark);
    saveAs("tone");
    const std::string saved = folder(c.mark) + "/tone.aac";
    ASSERT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(saved)) << entries(folder(c.mark)).size();
    // The other folder must stay empty, so a file written to both places would be caught as well.
    EXPECT_EQ(entries(folder(c.mark == 8 ? 16 : 8)), std::vector<std::string>{});
    const AdtsFile file = readAdts(saved);
    ASSERT_TRUE(file.valid);
    EXPECT_EQ(file.sampleRate, c.rate);
    EXPECT_EQ(file.channels, 1);
    EXPECT_NEAR(file.seconds(), 3.2, 0.35);
}

// A missing, zero or negative rate falls back to 16000, and a number given as text is accepted.
// With the nvr flag only the first entry of "all" counts: 8000 followed by 16000 gives 8000. If
// "all" is empty or absent, the 8000 at the top level is not used and the result is 16000.
INSTANTIATE_TEST_SUITE_P(
    Rates, SecondRecorderRateTest,
    testing::Values(RateCase{"Camera8000", {{"AlarmSoundSampleRate", 8000}}, false, 8000, 8},
                    RateCase{"Camera16000", {{"AlarmSoundSampleRate", 16000}}, false, 16000, 16},
                    RateCase{"Camera11025", {{"AlarmSoundSampleRate", 11025}}, false, 11025, 16},
                    RateCase{"CameraAsText", {{"AlarmSoundSampleRate", "8000"}}, false, 8000, 8},
                    RateCase{"CameraWithout", {}, false, 16000, 16},
                    RateCase{"CameraZero", {{"AlarmSoundSampleRate", 0}}, false, 16000, 16},
                    RateCase{"CameraNegative", {{"AlarmSoundSampleRate", -8000}}, false, 16000, 16},
                    RateCase{"RecorderFirstChannel",
                             {{"all", PlistValue::array({PlistValue::dictionary({{"AlarmSoundSampleRate", 8000}}),
                                                         PlistValue::dictionary({{"AlarmSoundSampleRate", 16000}})})}},
                             true, 8000, 8},
                    RateCase{"RecorderEmptyAll", {{"all", PlistValue::array({})}, {"AlarmSoundSampleRate", 8000}}, true,
                             16000, 16},
                    RateCase{"RecorderWithoutAll", {{"AlarmSoundSampleRate", 8000}}, true, 16000, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Privacy of the recording ----

TEST_F(SecondRecorderTest, TheRecordingIsMadeInAPrivateFolderUnderAnUnpredictableName) {
    open();
    holdDown(page->recordButton());
    const std::string first = page->tempPath();
    ASSERT_FALSE(first.empty());
    // The path and both modes are checked while the press is still held, because this short
    // recording is deleted as soon as its end is handled. Being private only after the stop would
    // not be enough.
    EXPECT_EQ(first.rfind(scratchFolder() + "/", 0), 0u) << first;
    EXPECT_EQ(first.rfind(NSTemporaryDirectory(), 0), std::string::npos);
    EXPECT_EQ(modeOf(scratchFolder()), 0700);
    EXPECT_EQ(modeOf(first), 0600);
    const std::string name = first.substr(scratchFolder().size() + 1);
    // 32 characters of 4 bits each make the 128 bits; the other 4 are the ending ".aac".
    EXPECT_EQ(name.size(), 32u + 4) << "128 random bits, not the time";
    lift();
    ASSERT_TRUE(finished(page));
    EXPECT_EQ(hudText(), localized("record_min_time"));
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(first));
    // The next recording gets a file of its own.
    clearHud();
    record(3.2);
    EXPECT_NE(page->tempPath(), first);
    // One entry means that the first file is really gone and the second recording left nothing
    // beside its own file.
    EXPECT_EQ(entries(scratchFolder()).size(), 1u);
}

TEST_F(SecondRecorderTest, AScratchFolderThatIsNotOurOwnPlainFolderIsRefused) {
    NSFileManager::defaultManager()->createDirectoryAtPath(NSHomeDirectory() + "/Library/Caches", true);
    NSFileManager::defaultManager()->createDirectoryAtPath(NSHomeDirectory() + "/elsewhere", true);
    ASSERT_EQ(::symlink((NSHomeDirectory() + "/elsewhere").c_str(), scratchFolder().c_str()), 0);
    open();
    hold(page->recordButton(), 3.2);
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_TRUE(idleLook()) << "no recording starts";
    EXPECT_EQ(entries(NSHomeDirectory() + "/elsewhere"), std::vector<std::string>{});
}

TEST_F(SecondRecorderTest, AnExistingScratchFolderIsMadePrivate) {
    NSFileManager::defaultManager()->createDirectoryAtPath(scratchFolder(), true);
    // The mode is set by hand because the one a new folder gets depends on the process's umask.
    // Starting from a known 0755 makes the later 0700 the page's own doing.
    ASSERT_EQ(::chmod(scratchFolder().c_str(), 0755), 0);
    open();
    holdDown(page->recordButton());
    EXPECT_TRUE(page->audioRecorder());
    EXPECT_EQ(modeOf(scratchFolder()), 0700);
    lift();
    ASSERT_TRUE(finished(page));
}

// ---- Permission ----

TEST_F(SecondRecorderTest, ADeniedMicrophoneIgnoresThePressSilently) {
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    open();
    hold(page->recordButton(), 4);
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_TRUE(idleLook());
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 0);
    EXPECT_EQ(entries(scratchFolder()).size(), 0u);
}

// The press that triggers the prompt never turns into a recording, even when the answer is yes.
// The finger may have been lifted long before the user answers, so a new press is needed.
TEST_F(SecondRecorderTest, AnUndecidedMicrophoneOnlyPromptsAndTheNextPressRecords) {
    AVCaptureDevice::resetAuthorizationForTesting();
    AVCaptureDevice::setPromptAnswerForTesting(AVMediaTypeAudio, true);
    open();
    hold(page->recordButton(), 4);
    // The answer may arrive on a background queue and then hop to the main loop. Both are drained
    // in that order before the page is checked, otherwise a recording started late by the answer
    // would be missed.
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_TRUE(idleLook());
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(hudText(), "");
    EXPECT_GE(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusAuthorized);
    record(3.2);
    EXPECT_TRUE(shownAlert()) << "granted: the next press records";
}

// ---- The level feed ----

TEST_F(SecondRecorderTest, TheWaveformFollowsThePeakWhileRecordingAndRestsOtherwise) {
    open();
    auto wave = page->secondWaveFormView();
    loop->advance(0.1);
    EXPECT_DOUBLE_EQ(wave->phaseShift(), -0.26);
    EXPECT_DOUBLE_EQ(wave->amplitude(), std::max(0.0001, wave->idleAmplitude())) << "idle";
    double phase = wave->phase();
    loop->advance(1.0 / 60);
    // At 60 frames a second one frame moves the phase by one shift of -0.26. Two updates in a
    // frame would move it by -0.52 and make the wave run at double speed.
    EXPECT_NEAR(wave->phase(), phase - 0.26, 1e-9) << "one update a frame";

    holdDown(page->recordButton());
    loop->advance(1);
    // The levels stand until the next update: the frame's level is the recorder's peak, in single precision.
    const float peak = page->audioRecorder()->peakPowerForChannel(0);
    // Decibels become a linear level by 10^(dB/20): a peak of about -6 dB gives roughly 0.5. The
    // power is worked out in float and only then widened, as in the page; computed in double, the
    // last digits would differ by more than this comparison allows.
    EXPECT_DOUBLE_EQ(wave->amplitude(), double(std::pow(10.0f, peak / 20.0f)));
    EXPECT_NEAR(wave->amplitude(), 0.5, 0.05) << "the tone's peak, linear";
    EXPECT_DOUBLE_EQ(wave->phaseShift(), -0.26);
    AVMicrophone::setSamplesForTesting(tone(0.1));
    loop->advance(0.5);
    EXPECT_NEAR(wave->amplitude(), 0.1, 0.02);
    // Brings the press to 1 + 0.5 + 2 = 3.5 seconds, past the minimum, so that the recording is
    // kept and can be played below.
    loop->advance(2);
    lift();
    ASSERT_TRUE(finished(page));
    press(0);
    ASSERT_TRUE(recordedLook());
    loop->advance(0.1);
    EXPECT_DOUBLE_EQ(wave->amplitude(), std::max(0.0001, wave->idleAmplitude())) << "idle again";
    snapshot("second-recorded");

    // Listening: a fixed level, not the sound's.
    UIEventInjector(window).tap(page->testListionButton());
    ASSERT_TRUE(page->audioPlayer());
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), 1u);
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayback);
    loop->advance(0.1);
    EXPECT_DOUBLE_EQ(wave->phaseShift(), -0.15);
    EXPECT_DOUBLE_EQ(wave->amplitude(), 0.4);
    snapshot("second-playing");
    // Longer than the 3.5 seconds recorded, so the playback reaches its end by itself and the page
    // lets go of its player. The next frames are then back at the idle shift.
    loop->advance(4);
    EXPECT_FALSE(page->audioPlayer()) << "released at the end";
    loop->advance(0.1);
    EXPECT_DOUBLE_EQ(wave->phaseShift(), -0.26);
}

// ---- Naming ----

struct NameCase {
    const char* name;
    std::string typed;
    // File names with their endings, as they stand in the list. "chime" and "chime.wav" do not
    // block the name "chime", because the comparison is with "chime.aac".
    std::vector<std::string> listed;
    const char* hud;       // "" none
    bool dialogAgain;
    // Has two uses: the text the reopened dialog must show, or, for a saved name, the file name
    // without its ending. In the trimmed case it is therefore "door bell" without the outer
    // blanks.
    std::string dialogText;
    bool saved;
};

class SecondRecorderNameTest : public SecondRecorderTest, public testing::WithParamInterface<NameCase> {};

// A name passes the rules in a fixed order: blank, characters outside the allowed set, length,
// already taken, forbidden characters. The first one that applies gives the only hint. Two cases
// pin the order: the eight characters that are also listed report the length, and the listed "a:b"
// reports the taken name.
TEST_P(SecondRecorderNameTest, TheFirstRuleThatAppliesDecides) {
    const NameCase& c = GetParam();
    open({{"AlarmSoundSampleRate", 8000}}, false, c.listed);
    record(3.2);
    ASSERT_EQ(page->namingDialogCount(), 1);
    saveAs(c.typed);
    EXPECT_EQ(hudText(), ruleText(c.hud));
    EXPECT_EQ(page->namingDialogCount(), c.dialogAgain ? 2 : 1);
    EXPECT_EQ(bool(shownAlert()), c.dialogAgain);
    if (c.dialogAgain) {
        EXPECT_EQ(fieldText(), c.dialogText);
    }
    if (c.saved) {
        EXPECT_FALSE(onTop());
        EXPECT_EQ(listener->reloads, 1);
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder(8) + "/" + c.dialogText + ".aac"));
    } else {
        // A refused name must cost nothing: the page stays, the list is not reloaded, no file
        // reaches the folder and the recording is still in the scratch folder for another try.
        EXPECT_TRUE(onTop());
        EXPECT_EQ(listener->reloads, 0);
        EXPECT_EQ(entries(folder(8)), std::vector<std::string>{});
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath())) << "the recording stays";
        // A character outside the allowed set is the one refusal that does not reopen the dialog.
        // The page has to be left with save visible, or the user would have no way back to naming.
        if (!c.dialogAgain) {
            EXPECT_TRUE(recordedLook());
        }
    }
}

// By textLength() these weigh 14 and 16, and the cases below place the limit between them: seven
// characters are saved, eight are refused as too long.
const std::string seven = "一二三四五六七", eight = "一二三四五六七八";

INSTANTIATE_TEST_SUITE_P(
    Names, SecondRecorderNameTest,
    testing::Values(
        NameCase{"Blanks", "   ", {}, "empty_sure_to_tips", true, "", false},
        NameCase{"OutsideTheAllowedSet", "a\u00e9b", {}, "device_inputlimits", false, "", false},
        NameCase{"RightQuotationMark", "a\u201Db", {}, "device_inputlimits", false, "", false},
        NameCase{"FullWidthColon", "a\uFF1Ab", {}, "device_inputlimits", false, "", false},
        NameCase{"FullWidthQuestionMark", "a\uFF1Fb", {}, "device_inputlimits", false, "", false},
        NameCase{"EightChineseCharacters", eight, {}, "name_max_length", true, eight, false},
        NameCase{"TooLongBeforeTaken", eight, {eight + ".aac"}, "name_max_length", true, eight, false},
        NameCase{"Taken", "bell", {"bell.aac"}, "recordName_used", true, "bell", false},
        NameCase{"TakenBeforeForbidden", "a:b", {"a:b.aac"}, "recordName_used", true, "a:b", false},
        NameCase{"Colon", "a:b", {}, "name_max_length", true, "a:b", false},
        NameCase{"Slash", "a/b", {}, "name_max_length", true, "a/b", false},
        NameCase{"Backslash", "a\\b", {}, "name_max_length", true, "a\\b", false},
        NameCase{"Quote", "a\"b", {}, "name_max_length", true, "a\"b", false},
        NameCase{"Bar", "a|b", {}, "name_max_length", true, "a|b", false},
        NameCase{"Star", "a*b", {}, "name_max_length", true, "a*b", false},
        NameCase{"QuestionMark", "a?b", {}, "name_max_length", true, "a?b", false},
        NameCase{"LessThan", "a<b", {}, "name_max_length", true, "a<b", false},
        NameCase{"GreaterThan", "a>b", {}, "name_max_length", true, "a>b", false},
        NameCase{"SevenChineseCharacters", seven, {}, "", false, seven, true},
        NameCase{"TrimmedAtBothEnds", "  door bell \t", {"door.aac"}, "", false, "door bell", true},
        NameCase{"ListedOnlyWithoutItsEnding", "chime", {"chime", "chime.wav"}, "", false, "chime", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecondRecorderTest, CancelInTheNamingDialogKeepsTheRecordingAndSaveOpensItAgain) {
    open();
    record(3.2);
    loop->advance(0.5);  // the dialog popped in, the waveform at rest
    snapshot("second-naming");
    press(0);
    EXPECT_TRUE(recordedLook());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath()));
    UIEventInjector(window).tap(page->rightButton());
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(page->namingDialogCount(), 2);
    EXPECT_EQ(fieldText().rfind(localized("self_define") + "-", 0), 0u);
    saveAs("porch");
    EXPECT_FALSE(onTop());
    EXPECT_EQ(listener->reloads, 1);
    EXPECT_EQ(entries(folder(8)), std::vector<std::string>{"porch.aac"});
    // An empty scratch folder shows that saving moves the recording rather than copying it, so no
    // private copy is left behind.
    EXPECT_EQ(entries(scratchFolder()), std::vector<std::string>{});
}

TEST_F(SecondRecorderTest, ANameThatAppearedInTheFolderMeanwhileIsNeverReplaced) {
    open();
    record(3.2);
    // The file is created after the page received its list of names, so the rule for taken names
    // cannot know of it. Only a check against the folder itself at the moment of the move can
    // notice the clash.
    NSFileManager::defaultManager()->createFileAtPath(folder(8) + "/bell.aac", NSData::dataWithString("older sound"));
    saveAs("bell");
    EXPECT_EQ(hudText(), localized("recordName_used"));
    EXPECT_EQ(page->namingDialogCount(), 2);
    EXPECT_EQ(fieldText(), "bell");
    // "older sound" is 11 bytes, so this length shows that the existing file was not overwritten.
    EXPECT_EQ(NSFileManager::defaultManager()->contentsAtPath(folder(8) + "/bell.aac")->length(), 11u);
    EXPECT_TRUE(onTop());
    saveAs("bell 2");
    EXPECT_FALSE(onTop());
    EXPECT_EQ(entries(folder(8)), (std::vector<std::string>{"bell 2.aac", "bell.aac"}));
}

TEST_F(SecondRecorderTest, AFailedMoveKeepsThePageAndTheRecording) {
    open();
    record(3.2);
    // A folder that cannot take the file (the tests may run as root, whom permission bits do not stop).
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(folder(8)));
    // With a plain file where the folder should be, no path below it can be created, so the move
    // fails for root too. The real folder is put back afterwards so that the second save of the
    // same recording can succeed.
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(folder(8), NSData::dataWithString("not a folder")));
    saveAs("bell");
    NSFileManager::defaultManager()->removeItemAtPath(folder(8));
    NSFileManager::defaultManager()->createDirectoryAtPath(folder(8), true);
    EXPECT_TRUE(onTop());
    EXPECT_EQ(listener->reloads, 0);
    EXPECT_TRUE(recordedLook()) << "ready to be saved again";
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(page->tempPath()));
    UIEventInjector(window).tap(page->rightButton());
    saveAs("bell");
    EXPECT_FALSE(onTop());
    EXPECT_EQ(entries(folder(8)), std::vector<std::string>{"bell.aac"});
}

// ---- Recording again ----

TEST_F(SecondRecorderTest, RecordingAgainAsksFirstAndDeletesOnlyWhenSure) {
    open();
    record(3.2);
    press(0);
    const std::string path = page->tempPath();
    UIEventInjector(window).tap(page->againRecordButton());
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(UIViewFinder::viewWithText(shownAlert(), localized("devset_alarm_sound_sure_to_record")));
    press(0);
    EXPECT_TRUE(recordedLook());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    UIEventInjector(window).tap(page->againRecordButton());
    press(1);
    EXPECT_TRUE(idleLook());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    EXPECT_FALSE(page->audioUrl());
    snapshot("second-idle");
}

// ---- Back and leaving ----

TEST_F(SecondRecorderTest, BackWhileIdlePopsAtOnce) {
    open();
    page->back();
    loop->runUntilIdle();
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(shownAlert());
}

// Without a recording waiting to be saved (listen hidden) back pops at once, and the page takes its file along.
TEST_F(SecondRecorderTest, BackWhileRecordingOrNamingPopsAtOnceAndDeletesTheFile) {
    for (bool naming : {false, true}) {
        open();
        if (naming) {
            record(3.2);
            ASSERT_TRUE(shownAlert());
        } else {
            holdDown(page->recordButton());
            loop->advance(1);
        }
        const std::string path = page->tempPath();
        ASSERT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(path));
        page->back();
        loop->runUntilIdle();
        EXPECT_FALSE(onTop()) << naming;
        // The recorder's end may still be on its way from a background queue. It is let through
        // before the checks, so they also cover an end that arrives after the page has gone and
        // must not bring the file or a dialog back.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path)) << naming;
        EXPECT_EQ(entries(scratchFolder()), std::vector<std::string>{});
        EXPECT_FALSE(shownAlert()) << naming;
        // Only the recording round still has a finger down. Lifting it now also tries a touch that
        // ends after its page was popped, and leaves no press open for the next round.
        if (!naming) lift();
        EXPECT_EQ(listener->reloads, 0);
    }
}

// Back stops the playback before asking, so even the answer cancel leaves the sound stopped.
// Cancel keeps the page and the file; sure deletes the file and pops without a reload, since
// nothing was added to the list.
TEST_F(SecondRecorderTest, BackWithARecordingAsksAndSureDeletesIt) {
    open();
    record(3.2);
    press(0);
    UIEventInjector(window).tap(page->testListionButton());
    ASSERT_TRUE(page->audioPlayer());
    const std::string path = page->tempPath();
    page->back();
    EXPECT_FALSE(page->audioPlayer()) << "the playback stops";
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(UIViewFinder::viewWithText(shownAlert(), localized("sure_delete_recording")));
    press(0);
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(recordedLook());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    page->back();
    press(1);
    EXPECT_FALSE(onTop());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    EXPECT_EQ(listener->reloads, 0);
}

TEST_F(SecondRecorderTest, LeavingWhileRecordingStopsEverythingAndDeletesTheFile) {
    open();
    holdDown(page->recordButton());
    loop->advance(2);
    const std::string path = page->tempPath();
    ASSERT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    // Held here because the page drops its display link on leaving. With these references the test
    // can see that both were really invalidated; one that still ran would go on calling a page
    // that has left the screen.
    auto link = page->displaylink();
    auto timer = page->timer();
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(page->audioRecorder());
    EXPECT_FALSE(page->displaylink());
    EXPECT_FALSE(link->isValid());
    EXPECT_FALSE(timer->isValid());
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    EXPECT_EQ(entries(scratchFolder()), std::vector<std::string>{});
    lift();
    EXPECT_FALSE(shownAlert()) << "the late end opens nothing";
}

TEST_F(SecondRecorderTest, LeavingWhileNamingDeletesTheUnsavedRecording) {
    open();
    record(3.2);
    const std::string path = page->tempPath();
    ASSERT_TRUE(shownAlert());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(shownAlert()) << "the dialog goes with the page";
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(path));
    // Only a weak reference is left once the fixture gives up its own. Anything that still held
    // the page strongly, such as a running timer or a dialog's handler, would keep it from
    // expiring. The wait allows for work in the loop that holds the page a little longer.
    std::weak_ptr<QZCSecondAlarmRecordViewController> gone = page;
    page.reset();
    EXPECT_TRUE(NimbravaTest::eventually(*loop, [&] { return gone.expired(); })) << "nothing keeps the page";
}

// ---- Text helpers and layout ----

TEST(SecondRecorderText, WeightedLengthCountsWideUnitsTwice) {
    EXPECT_EQ(QZCSecondAlarmRecordViewController::textLength(""), 0u);
    EXPECT_EQ(QZCSecondAlarmRecordViewController::textLength("abc"), 3u);
    EXPECT_EQ(QZCSecondAlarmRecordViewController::textLength("\u00e9"), 2u);
    EXPECT_EQ(QZCSecondAlarmRecordViewController::textLength(seven), 14u);
    EXPECT_EQ(QZCSecondAlarmRecordViewController::textLength("\U0001F600"), 4u) << "two UTF-16 units";
}

TEST_F(SecondRecorderTest, TheTipsHighlightThreeCharactersByLanguage) {
    for (const char* language : {"en", "zh-Hans"}) {
        // Set before open(), because the page picks its text and the place of the highlight for
        // the language it finds when it is built.
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(language), "languages");
        open();
        const auto& text = page->tipsLabel()->attributedText();
        // The highlight covers the characters at, at + 1 and at + 2: 17 to 19 in English, 5 to 7
        // in Chinese. The checks take its first and last character and the one right after it, so
        // a range that is shifted or too long is caught.
        const NSUInteger at = std::string(language) == "en" ? 17 : 5;
        ASSERT_GE(text.length(), at + 3);
        const auto accent = text.attributesAtIndex(at, nullptr);
        const auto plain = text.attributesAtIndex(0, nullptr);
        EXPECT_NE(accent.at(NSForegroundColorAttributeName), plain.at(NSForegroundColorAttributeName)) << language;
        EXPECT_EQ(text.attributesAtIndex(at + 2, nullptr).at(NSForegroundColorAttributeName),
                  accent.at(NSForegroundColorAttributeName));
        EXPECT_EQ(text.attributesAtIndex(at + 3, nullptr).at(NSForegroundColorAttributeName),
                  plain.at(NSForegroundColorAttributeName));
        const CGRect wave = page->secondWaveFormView()->frame();
        // The waveform is at most 150 high and has to fit between the tips above and the record
        // hint below without overlapping either, for both lengths of text.
        EXPECT_LE(wave.size.height, 150);
        EXPECT_GE(wave.origin.y, CGRectGetMaxY(page->tipsLabel()->frame()));
        EXPECT_LE(CGRectGetMaxY(wave), page->recordTip()->frame().origin.y);
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
    // The setting is shared by the whole process, so it is removed to keep later tests from
    // running in the last language of the loop.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("languages");
}

}  // namespace second_recorder_tests
