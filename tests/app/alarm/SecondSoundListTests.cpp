// The second-generation camera's alarm sound list against the local service through the relay: the rate and its
// built-ins and folder, the first read and its replies, the folder's recordings and the add button, a tapped
// sound previewed and uploaded (an 11 s recording whole, one above the size limit refused), the 20 s guard and a
// late answer, the set's refused, failed and malformed replies, and deleting recordings.

#include <gtest/gtest.h>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSJSONSerialization.h"
#include "SecondSoundListTestSupport.h"
#include "alarm/sounds/QZCSecondAlarmRecordViewController.h"
#include "common/tools/CommonFunc.h"

namespace {

using namespace SecondSoundTest;

using SecondSoundListPageTest = SecondSoundListTest;

// Builds the file names the page should list for one rate, in the order of deviceNames(). A name
// gets the rate mark and then the ending, so "警戒音-1" with "-16K" is expected as "警戒音-1-16K.aac".
std::vector<std::string> secondBuiltInEntries(const char* rate) {
    std::vector<std::string> names;
    for (const char* name : QZCSecondAlarmRecordListVController::deviceNames()) names.push_back(std::string(name) + rate + ".aac");
    return names;
}

// Each case opens a fresh page with its own device info and checks everything that follows from
// the rate. Only 8000 gives mark 8. 16000, 22050, a missing rate and a recorder with an empty
// "all" all give mark 16. For a recorder channel the rate is read from the first entry of "all"
// and not from the top level.
TEST_F(SecondSoundListPageTest, TheDevicesRateChoosesTheBuiltInsTheFolderAndTheTitles) {
    struct Case {
        const char* what;
        NSDictionary info;
        bool nvr;
        long deviceRate;  // what the camera itself tells: its "Default" name
        // The page's mark for the rate, 8 or 16, which also picks the folder and the "-8K" or
        // "-16K" in the entries.
        int mark;
        bool defaultTicked;
    };
    const NSDictionary at8k = rateInfo(8000);
    const Case cases[] = {
        {"8 kHz", at8k, false, 8000, 8, true},
        {"16 kHz", rateInfo(16000), false, 16000, 16, true},
        {"another rate", rateInfo(22050), false, 16000, 16, true},
        {"no rate", {}, false, 16000, 16, true},
        {"recorder channel at 8 kHz", {{"all", PlistValue(NSArray{PlistValue(at8k)})}}, true, 8000, 8, true},
        {"recorder with an empty all", {{"all", PlistValue(NSArray{})}}, true, 16000, 16, true},
        // The device's own default at the other rate is none of the list's.
        {"Default-8K at mark 16", rateInfo(16000), false, 8000, 16, false},
        {"Default-16K at mark 8", at8k, false, 16000, 8, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        channel->isBelongtoNVR = item.nvr;
        // The rate the camera reports is set apart from the rate in the info the page gets, so the
        // two can disagree, as the last two cases need.
        cloud().setDeviceSetting(camera, -1, "hwinfo", NSDictionary{{"AlarmSoundSampleRate", PlistValue(item.deviceRate)}});
        // The reset drops the commands recorded so far, so the count of reads below is this case's
        // own. The device setting made just above survives it.
        cloud().reset();
        STProgressHUD::dismiss();
        open(item.info);
        const char* rate = item.mark == 8 ? "-8K" : "-16K";
        EXPECT_EQ(page->alarmSoundSampleRate(), item.mark);
        EXPECT_EQ(page->recordListArray(), secondBuiltInEntries(rate));
        EXPECT_EQ(page->recordFolder(), folder(item.mark));
        bool isFolder = false;
        // No recording is added in this test, so the folder must come from opening the page.
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder(item.mark), &isFolder) && isFolder);
        EXPECT_EQ(titles(), (std::vector<std::string>{"警戒音-1", "警戒音-2", "语音提示-1", "语音提示-2", "语音提示-3"}));
        EXPECT_EQ(page->explainArray(),
                  (std::vector<std::string>{NSLocalizedString("default_alarm_sound", ""), NSLocalizedString("tick_alarm_sound", ""),
                                            NSLocalizedString("entered_monitoring_area", ""), NSLocalizedString("danger_area", ""),
                                            NSLocalizedString("welcome", "")}));
        // The row's detail text comes from the explain list at the same index, here index 3 of 0
        // to 4.
        EXPECT_EQ(cell(3)->detailTextLabel()->text(), NSLocalizedString("danger_area", ""));
        const auto reads = commands("alarm_sound_get");
        ASSERT_EQ(reads.size(), 1u);
        // The whole parameter is compared, so an extra key would fail as well. The read asks for
        // the name only and not for the sound's data.
        EXPECT_EQ(reads[0]["param"], PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"bGetData", PlistValue(false)}}));
        // A default name ticks row 0 only when its rate is the list's. With the page at 16 and the
        // camera at 8000 nothing matches, so no row is ticked, the index is empty and the page
        // says that the read failed.
        EXPECT_EQ(ticked(), item.defaultTicked ? std::vector<size_t>{0} : std::vector<size_t>{});
        EXPECT_EQ(page->selectIndex(), item.defaultTicked ? std::optional<size_t>(0) : std::nullopt);
        EXPECT_EQ(hudText(), item.defaultTicked ? "" : NSLocalizedString("get_failed", ""));
        // Opening the page must only read. A set here would change the camera's sound without the
        // user asking for it.
        EXPECT_TRUE(sets().empty());
        // The page is popped and released before the next case, so that no state or pending work
        // of this one carries over.
        navigation->popToRootViewControllerAnimated(false);
        settle(3);
        page.reset();
    }
}

// Puts a sound on the device, scripts the read's answer, opens the page and checks the tick and
// the text. The five built-ins take rows 0 to 4, so the one recording, rec1, is row 5. An answer
// that names nothing in the list leaves no tick and shows the failure text.
TEST_F(SecondSoundListPageTest, TheReadTicksTheDevicesSoundOrNoneAndSaysSo) {
    addRecording("rec1");
    struct Case {
        const char* what;
        PlistValue script;      // the device's scripted answer to the read
        const char* deviceHas;  // the sound set on the device before ("" none)
        std::vector<size_t> tick;
        bool failedText;
    };
    const Case cases[] = {
        {"a built-in by its device name", PlistValue(), "语音提示-2-16K", {3}, false},
        {"a recording by its stem", PlistValue(), "rec1", {5}, false},
        {"a cloud stem", PlistValue(), "Siren", {}, true},
        {"the device's default", PlistValue(), "", {0}, false},
        {"offline", PlistValue(NSDictionary{{"errorcode", PlistValue(3208)}}), "", {}, true},
        {"refused", PlistValue(NSDictionary{{"errorcode", PlistValue(32602)}}), "", {}, true},
        // The relay client takes an answer that does not read for a failed transport: nothing to say.
        {"unreadable", PlistValue(NSDictionary{{"unreadable", PlistValue(true)}}), "", {}, false},
        {"no file name", PlistValue(NSDictionary{{"emptyResult", PlistValue(true)}}), "", {}, true},
        {"a file name that is no text", PlistValue(NSDictionary{{"data", PlistValue("{\"error\": {\"errorcode\": 0}, \"result\": {\"file_name\": 5}}")}}), "", {}, true},
        {"silent", PlistValue(NSDictionary{{"silent", PlistValue(true)}}), "", {}, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // Clears the sound kept from the case before, so that a case with an empty deviceHas
        // starts from the device's default.
        cloud().setDeviceSetting(camera, 0, "cmd:alarm_sound", PlistValue());
        if (*item.deviceHas) {
            // A recording is uploaded from the rate's folder and the other names from the prompts'
            // path.
            const std::string path = std::string(item.deviceHas) == "rec1" ? folder(16) + "/rec1.aac" : secondPromptPath(item.deviceHas);
            // The sound is set by a command straight to the device and not through the page, so
            // the page has to learn of it from its own read.
            const PlistValue answer = askMethod("alarm_sound_set", {{"channelid", PlistValue(0)},
                                                                    {"file_name", PlistValue(item.deviceHas)},
                                                                    {"file_type", PlistValue("aac")},
                                                                    {"file_data", PlistValue(*SAAlarmSoundFiles::base64ForUpload(path))}});
            // Without this check a failed set-up would look like a page that ticks the wrong row.
            ASSERT_EQ(answer["error"]["errorcode"].integerValue(), 0);
        }
        // Scripted after the set-up above and before open(), because the page sends its read while
        // it opens.
        script("alarm_sound_get", item.script);
        cloud().reset();
        STProgressHUD::dismiss();
        open();
        EXPECT_EQ(ticked(), item.tick);
        EXPECT_EQ(hudText(), item.failedText ? NSLocalizedString("get_failed", "") : "");
        if (item.tick == std::vector<size_t>{5}) picture("tick");
        // The script is taken away again so that it does not answer the read of the next case.
        script("alarm_sound_get", PlistValue());
        navigation->popToRootViewControllerAnimated(false);
        settle(3);
        page.reset();
    }
}

TEST_F(SecondSoundListPageTest, ATransportFailureOfTheReadOnlyRedraws) {
    // Forced before the page opens, so that the first read meets the 503. The built-ins do not
    // depend on the answer: all five are still listed, with no tick and no failure text.
    cloud().force({"/relay", {}, false, 503});
    open();
    EXPECT_TRUE(ticked().empty());
    EXPECT_NE(hudText(), NSLocalizedString("get_failed", ""));
    EXPECT_EQ(page->recordListArray().size(), 5u);
}

// Adds recordings one at a time and reloads after each. The hint label shows only while there are
// no recordings, and the add button goes when the fifth is there.
TEST_F(SecondSoundListPageTest, RecordingsFollowTheBuiltInsOldestFirstAndTheAddButtonStopsAtFive) {
    open();
    EXPECT_FALSE(page->footLabel()->isHidden());
    EXPECT_FALSE(page->addRecordButton()->isHidden());
    EXPECT_EQ(page->addRecordButton()->titleForState(UIControlStateNormal), NSLocalizedString("qrAdd", ""));
    picture("empty");
    // Recordings of the other rate are not this page's.
    addRecording("other-rate", 8);
    for (int i = 1; i <= 4; ++i) {
        addRecording("rec" + std::to_string(i));
        // This is the call by which the recorder tells the page to read its folder again. It is
        // made by hand here, as no recorder is open.
        page->comeBackReloadDelegateMethod();
        // With i recordings the list has 5 + i entries, and the newest is the last: after rec2
        // there are 7 and the last is rec2.aac.
        EXPECT_EQ(page->recordListArray().size(), 5u + i);
        EXPECT_EQ(page->recordListArray().back(), "rec" + std::to_string(i) + ".aac");
        EXPECT_TRUE(page->footLabel()->isHidden());
        EXPECT_FALSE(page->addRecordButton()->isHidden());
    }
    addRecording("rec5");
    page->comeBackReloadDelegateMethod();
    window->layoutIfNeeded();
    EXPECT_TRUE(page->addRecordButton()->isHidden());
    // The titles leave out the ending and, for the built-ins, the rate mark. The recording of the
    // other rate is not among them.
    EXPECT_EQ(titles(), (std::vector<std::string>{"警戒音-1", "警戒音-2", "语音提示-1", "语音提示-2", "语音提示-3", "rec1", "rec2",
                                                  "rec3", "rec4", "rec5"}));
    // Row 7 is rec3. The recordings have no explanation of their own, so they share one general
    // text.
    EXPECT_EQ(cell(7)->detailTextLabel()->text(), NSLocalizedString("devset_alarm_sound_title", ""));
    picture("full");
    // A file that is no sound entry, or not a file, is not listed.
    auto files = NSFileManager::defaultManager();
    // Three things to be skipped: a file with the ending but no stem, a file with another ending,
    // and a directory whose name looks like a recording. The count must stay at 10.
    files->createFileAtPath(folder(16) + "/.aac", NSData::dataWithString("x"));
    files->createFileAtPath(folder(16) + "/notes.txt", NSData::dataWithString("x"));
    files->createDirectoryAtPath(folder(16) + "/dir.aac", true);
    page->comeBackReloadDelegateMethod();
    EXPECT_EQ(page->recordListArray().size(), 10u);
}

// One recording lies in each rate's folder while the page is at 8 kHz, so the list handed over
// must end with rec8.aac and must not hold rec1.aac.
TEST_F(SecondSoundListPageTest, TheAddButtonHandsTheListAndTheDeviceToTheRecorder) {
    addRecording("rec1");
    open(rateInfo(8000));
    addRecording("rec8", 8);
    page->comeBackReloadDelegateMethod();
    textGone();
    input->tap(page->addRecordButton());
    settle();
    // The cast fails if another kind of page was pushed, and the assertion then ends the test
    // before the null pointer is used.
    auto recorder = std::dynamic_pointer_cast<QZCSecondAlarmRecordViewController>(navigation->topViewController());
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->nameArray(), page->recordListArray());
    EXPECT_EQ(recorder->nameArray().back(), "rec8.aac");
    EXPECT_EQ(recorder->deviceModel(), channel);
    EXPECT_EQ(recorder->deviceInfoDic(), rateInfo(8000));
    // The recorder holds its delegate weakly, so it has to be locked first. The page is cast to
    // its delegate base so that both pointers are of the same type when compared.
    EXPECT_EQ(recorder->delegate().lock().get(), static_cast<BackReloadDelegate*>(page.get()));
}

// A tap plays the file and sends the same file to the device, and the tick moves once the device
// has said yes. Row 2 is 语音提示-1, the third built-in.
TEST_F(SecondSoundListPageTest, ABuiltInIsPreviewedThenUploadedWholeAndTicked) {
    open();
    cloud().reset();
    tapRow(2);
    ASSERT_EQ(AVAudioPlayer::playbackRecord().size(), 1u);
    EXPECT_EQ(AVAudioPlayer::playbackRecord()[0].path, secondPromptPath("语音提示-1-16K"));
    EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayback);
    const auto written = sets();
    ASSERT_EQ(written.size(), 1u);
    const PlistValue& param = written[0]["param"];
    // The name is sent without its ending, which travels as the file type. The data is the whole
    // file in base64.
    EXPECT_EQ(param, PlistValue::dictionary({{"channelid", PlistValue(0LL)},
                                             {"file_name", PlistValue("语音提示-1-16K")},
                                             {"file_type", PlistValue("aac")},
                                             {"file_data", PlistValue(*SAAlarmSoundFiles::base64ForUpload(secondPromptPath("语音提示-1-16K")))}}));
    EXPECT_EQ(hudText(), NSLocalizedString("setSuccess", ""));
    EXPECT_EQ(ticked(), std::vector<size_t>{2});
    // A finished upload must stop the guard timer, or it would later report a failure for a set
    // that worked.
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(deviceSound(), "语音提示-1");
    // The size the device kept is compared with the file on disk, so an upload cut short fails
    // here even if the reply was a success.
    EXPECT_EQ(kept()["file_bytes"].integerValue(), NSInteger(NimbravaTest::readFile(secondPromptPath("语音提示-1-16K")).size()));
    // The ticked one again: previewed and sent again.
    cloud().reset();
    tapRow(2);
    // The page does not skip a row because it is ticked already. The playback record is not
    // emptied by the cloud's reset, so it now counts both previews.
    EXPECT_EQ(sets().size(), 1u);
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), 2u);
}

// Checks first that the recording really is 11 s at 16 kHz, then that each of its bytes arrives.
TEST_F(SecondSoundListPageTest, AnElevenSecondRecordingAt16kHzReachesTheDeviceWhole) {
    addRecording("voice11", 16, 11);
    const std::string bytes = NimbravaTest::readFile(folder(16) + "/voice11.aac");
    const auto frames = adtsFrames(bytes);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(adtsRate(frames[0]), 16000);
    // A frame holds 1024 samples, which is 0.064 s at 16 kHz. 11 s is 171.875 frames, so 172
    // frames give 11.008 s, and the tolerance of 0.07 allows for about one frame.
    EXPECT_NEAR(frames.size() * 1024 / 16000.0, 11.0, 0.07);
    open();
    cloud().reset();
    tapRow(5);
    EXPECT_EQ(hudText(), NSLocalizedString("setSuccess", ""));
    EXPECT_EQ(deviceSound(), "voice11");
    EXPECT_EQ(kept()["file_bytes"].integerValue(), NSInteger(bytes.size()));
    const auto written = sets();
    ASSERT_EQ(written.size(), 1u);
    // The sent text is decoded and compared byte by byte, which would also catch changed bytes in
    // a file of the right length.
    auto decoded = CommonFunc::dataWithBase64EncodedString(written[0]["param"]["file_data"].stringValue());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded->bytes()), decoded->length()), bytes);
    EXPECT_EQ(ticked(), std::vector<size_t>{5});
}

// The preview and the size check are separate steps: the sound plays, but the upload is refused
// before any command goes out, and the tick stays on the default in row 0.
TEST_F(SecondSoundListPageTest, ARecordingAboveTheSizeLimitIsPreviewedButNotSent) {
    // Frames up to just over 256 KiB.
    const std::string frame = adtsFrames(recordingBytes(1))[0];
    // Makes the folder and the list entry. The contents are replaced below.
    addRecording("big", 16, 1);
    std::string bytes;
    while (bytes.size() <= SAAlarmSoundFiles::kMaxSoundFileBytes) bytes += frame;
    // One real frame is repeated until the size passes the limit, so the file is too large by one
    // frame at most and can still be played.
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(folder(16) + "/big.aac", NSData::dataWithString(bytes)));
    open();
    cloud().reset();
    tapRow(5);
    EXPECT_EQ(AVAudioPlayer::playbackRecord().size(), 1u);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(hudText(), NSLocalizedString("devset_dev_Fail", ""));
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(ticked(), std::vector<size_t>{0});
}

// The upload depends on the preview having started. With a file that cannot be played there is no
// command, no guard timer and no change of the tick.
TEST_F(SecondSoundListPageTest, APreviewThatCannotStartSendsNothing) {
    auto files = NSFileManager::defaultManager();
    // The page is not open yet and no recording was added, so the folder has to be made before a
    // file can be put in it.
    files->createDirectoryAtPath(folder(16), true);
    ASSERT_TRUE(files->createFileAtPath(folder(16) + "/broken.aac", NSData::dataWithString("not a sound")));
    open();
    cloud().reset();
    tapRow(5);
    EXPECT_TRUE(sets().empty());
    EXPECT_FALSE(page->timer());
    // The spinner stays until its own safety time-out.
    EXPECT_TRUE(spinnerShows());
    // No guard is running, so only the spinner's own time-out can end it, and that must come
    // within these 31 seconds.
    settle(31);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(ticked(), std::vector<size_t>{0});
}

// The reply is held back so that the guard runs out first. The failure text does not cancel the
// command, so when the success arrives later the page still accepts it and agrees with the device
// again.
TEST_F(SecondSoundListPageTest, TheSetFailsAfterTwentySecondsAndALateSuccessStillMovesTheTick) {
    open();
    cloud().reset();
    ASSERT_TRUE(tapHeld(1));
    // The first tick comes at once.
    EXPECT_EQ(page->second(), 19);
    EXPECT_TRUE(spinnerShows());
    // The failure has to fall in the last half second: nothing at 19.5 s, and the text at 20 s.
    loop->advance(19.5);
    EXPECT_TRUE(spinnerShows());
    EXPECT_TRUE(page->timer());
    loop->advance(0.5);
    EXPECT_EQ(hudText(), NSLocalizedString("devset_dev_Fail", ""));
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(ticked(), std::vector<size_t>{0});
    // Lets the held reply through after the page has already given up.
    cloud().release("/relay");
    uploaded();
    EXPECT_EQ(ticked(), std::vector<size_t>{1});
    EXPECT_EQ(hudText(), NSLocalizedString("setSuccess", ""));
    EXPECT_EQ(deviceSound(), "警戒音-2");
}

// The opposite order to the test above: the reply comes 5 s after the tap, well before the guard
// is due.
TEST_F(SecondSoundListPageTest, AnAnswerBeforeTheGuardStopsIt) {
    open();
    cloud().reset();
    ASSERT_TRUE(tapHeld(1));
    loop->advance(5);
    cloud().release("/relay");
    uploaded();
    EXPECT_EQ(hudText(), NSLocalizedString("setSuccess", ""));
    EXPECT_FALSE(page->timer());
    // Nothing more comes of the guard.
    settle(30);
    // Some 35 s after the tap the guard's 20 s are long over, and the tick is still where the
    // success put it.
    EXPECT_EQ(ticked(), std::vector<size_t>{1});
}

// One page serves all the cases, and none of them may move its tick from row 0, whatever way the
// set fails.
TEST_F(SecondSoundListPageTest, ASetTheDeviceRefusesOrThatFailsLeavesTheTick) {
    open();
    struct Case {
        const char* what;
        PlistValue script;
        std::optional<NimbravaTest::ForcedReply> forced;
        // What the device must hold afterwards. Where the set was not carried out that is its
        // default, as the kept sound is cleared before each case.
        const char* deviceAfter = "Default-16K";
    };
    const Case cases[] = {
        {"refused", PlistValue(NSDictionary{{"errorcode", PlistValue(32602)}}), std::nullopt},
        {"offline", PlistValue(NSDictionary{{"errorcode", PlistValue(3208)}}), std::nullopt},
        {"unreadable", PlistValue(NSDictionary{{"unreadable", PlistValue(true)}}), std::nullopt},
        // Carried out, never answered: the page cannot know.
        {"silent", PlistValue(NSDictionary{{"silent", PlistValue(true)}}), std::nullopt, "语音提示-3"},
        {"a code that is no number", PlistValue(NSDictionary{{"data", PlistValue("{\"error\": {\"errorcode\": \"x\"}}")}}), std::nullopt},
        {"an HTTP error", PlistValue(), NimbravaTest::ForcedReply{"/relay", {}, false, 500}},
        {"a body that is no JSON", PlistValue(), NimbravaTest::ForcedReply{"/relay", {}, false, 0, std::string("<html>")}},
        {"a dropped connection", PlistValue(), NimbravaTest::ForcedReply{"/relay", {}, false, 0, std::nullopt, 0, true}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // Without this the sound kept in the silent case would still be on the device in the cases
        // after it.
        cloud().setDeviceSetting(camera, 0, "cmd:alarm_sound", PlistValue());
        script("alarm_sound_set", item.script);
        cloud().reset();
        if (item.forced) cloud().force(*item.forced);
        tapRow(4);
        // The same text is shown for each kind of failure, so the user cannot tell a refusal from
        // a lost connection.
        EXPECT_EQ(hudText(), NSLocalizedString("devset_dev_Fail", ""));
        EXPECT_FALSE(page->timer());
        EXPECT_EQ(ticked(), std::vector<size_t>{0});
        script("alarm_sound_set", PlistValue());
        cloud().reset();
        // Asked only after the script is gone. In the silent case the device has the new sound
        // although the page reported a failure.
        EXPECT_EQ(deviceSound(), item.deviceAfter);
        settle(3);
    }
}

// Removing the recording in use must not leave the device on a sound the list no longer has, so
// the page sends the first built-in by itself. Here rec2 is row 6, and the list goes from 7
// entries to 6.
TEST_F(SecondSoundListPageTest, DeletingTheTickedRecordingSwitchesTheDeviceToTheFirstPrompt) {
    addRecording("rec1");
    addRecording("rec2");
    open();
    tapRow(6);
    ASSERT_EQ(ticked(), std::vector<size_t>{6});
    cloud().reset();
    // Choosing row 6 played a preview. The record is emptied so that the check further down speaks
    // of the deletion alone.
    AVAudioPlayer::clearPlaybackRecord();
    // Only recordings can be deleted.
    EXPECT_FALSE(page->tableView()->showSwipeActionsForRow(NSIndexPath::indexPathForRow(4, 0)));
    swipeDelete(6, "row-in-edit");
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(UIViewFinder::viewWithText(shownAlert(), NSLocalizedString("devset_alarm_sound_sure_to_delete", "")));
    // Button 1 confirms the deletion and button 0 cancels it.
    tapAlertButton(1);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder(16) + "/rec2.aac"));
    EXPECT_EQ(page->recordListArray().size(), 6u);
    const auto written = sets();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["param"]["file_name"].stringValue(), "警戒音-1-16K");
    EXPECT_EQ(written[0]["param"]["file_data"].stringValue(), *SAAlarmSoundFiles::base64ForUpload(secondPromptPath("警戒音-1-16K")));
    // Nothing is previewed on the way.
    EXPECT_TRUE(AVAudioPlayer::playbackRecord().empty());
    EXPECT_EQ(hudText(), NSLocalizedString("setSuccess", ""));
    EXPECT_EQ(ticked(), std::vector<size_t>{0});
    EXPECT_EQ(deviceSound(), "警戒音-1");
}

// The file is deleted before the device has agreed to the switch, and a refusal does not bring it
// back. The old entry is gone and the new one is not confirmed, so the page ticks neither.
TEST_F(SecondSoundListPageTest, WhenTheSwitchAfterADeleteFailsNoRowIsTicked) {
    addRecording("rec1");
    open();
    tapRow(5);
    // Scripted only after the first choice, which has to succeed so that the deleted row is the
    // ticked one.
    script("alarm_sound_set", NSDictionary{{"errorcode", PlistValue(32602)}});
    swipeDelete(5);
    tapAlertButton(1);
    EXPECT_EQ(page->recordListArray().size(), 5u);
    EXPECT_EQ(hudText(), NSLocalizedString("devset_dev_Fail", ""));
    EXPECT_TRUE(ticked().empty());
    // The only recording is gone, so the hint label is back and there is room to add.
    EXPECT_FALSE(page->addRecordButton()->isHidden());
    EXPECT_FALSE(page->footLabel()->isHidden());
}

// The tick belongs to the entry and not to the row number. With rec3 ticked in row 7, deleting
// rec1 in row 5 moves rec3 and its tick to row 6.
TEST_F(SecondSoundListPageTest, DeletingAnotherRecordingKeepsTheTickOnItsEntry) {
    for (const char* name : {"rec1", "rec2", "rec3", "rec4", "rec5"}) addRecording(name);
    open();
    tapRow(7);
    ASSERT_EQ(ticked(), std::vector<size_t>{7});
    EXPECT_TRUE(page->addRecordButton()->isHidden());
    cloud().reset();
    // Cancel keeps everything.
    swipeDelete(5);
    tapAlertButton(0);
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder(16) + "/rec1.aac"));
    swipeDelete(5);
    tapAlertButton(1);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder(16) + "/rec1.aac"));
    EXPECT_EQ(page->recordListArray()[6], "rec3.aac");
    EXPECT_EQ(ticked(), std::vector<size_t>{6});
    // The sound in use was not touched, so nothing needs to be sent to the device.
    EXPECT_TRUE(sets().empty());
    EXPECT_FALSE(page->addRecordButton()->isHidden());
    // A file already gone: nothing happens.
    NSFileManager::defaultManager()->removeItemAtPath(folder(16) + "/rec2.aac");
    // Called directly, past the alert. The list is not read again when the file cannot be removed,
    // so rec2.aac stays in row 5 although it is gone from the disk.
    page->deleteclickedButtonAtIndex(5);
    EXPECT_EQ(page->recordListArray()[5], "rec2.aac");
    EXPECT_EQ(ticked(), std::vector<size_t>{6});
}

TEST_F(SecondSoundListPageTest, ManyRecordingsOfTheSharedFolderNeverTickARowForAnUnknownSound) {
    // Other devices of the rate filled the folder: row 11 exists.
    for (int i = 1; i <= 10; ++i) addRecording(std::string("rec") + (i < 10 ? "0" : "") + std::to_string(i));
    // A proper answer with code 0 whose name is in no row. It must count as not found, however
    // many rows there are to tick.
    script("alarm_sound_get", NSDictionary{{"data", PlistValue("{\"error\": {\"errorcode\": 0}, \"result\": {\"file_name\": \"elsewhere\"}}")}});
    open();
    EXPECT_EQ(page->recordListArray().size(), 15u);
    EXPECT_TRUE(page->addRecordButton()->isHidden());
    // The index is empty and not a number past the built-ins, which here would belong to a real
    // row.
    EXPECT_FALSE(page->selectIndex());
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(hudText(), NSLocalizedString("get_failed", ""));
    script("alarm_sound_get", PlistValue());
    // The last one chosen and ticked.
    tapRow(14);
    // 5 built-ins and 10 recordings make row 14 the last. The two-digit names keep the order by
    // name equal to the order of creation, so this row is rec10.
    EXPECT_EQ(ticked(), std::vector<size_t>{14});
    EXPECT_EQ(deviceSound(), "rec10");
}

TEST_F(SecondSoundListPageTest, LeavingStopsThePreviewAndTheGuard) {
    open();
    // The reply is held, so both the preview and the guard are still there when the page is left.
    ASSERT_TRUE(tapHeld(1));
    ASSERT_TRUE(page->timer());
    ASSERT_TRUE(page->audioPlayer());
    navigation->popToRootViewControllerAnimated(false);
    settle();
    // The fixture still holds the page, so these must be ended by leaving the screen and cannot be
    // left to the page's destruction.
    EXPECT_FALSE(page->timer());
    EXPECT_FALSE(page->audioPlayer());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    cloud().release("/relay");
    uploaded();
    // The answer still lands on the device's side; the page, gone from the screen, only keeps its tick.
    EXPECT_EQ(deviceSound(), "警戒音-2");
}

}  // namespace
