// The cloud camera's alarm sound list against the local service over "trans_cmd": the rate and its folder, the
// first read and its replies (listed, unlisted, offline, refused, late, malformed), and a tapped sound previewed
// and uploaded, with the choice taken back when the camera does not take it.

#include <gtest/gtest.h>

#include "CloudSoundListTestSupport.h"
#include "common/tools/Base64Helper.h"
#include "messages/model/SAMessageTools.h"

// A named namespace: the folder's tests share one unity file, and its using-directive stays here.
namespace cloud_sound_choice_tests {

using namespace CloudSoundTest;

using CloudSoundChoiceTest = CloudSoundListTest;

// No rate is stored and no recording is added here, so the page falls back to the 16 kHz folder
// and shows an empty second section.
TEST_F(CloudSoundChoiceTest, OpensOnTheBuiltInsReadsTheSoundAndWritesNothing) {
    open();
    EXPECT_EQ(page->title(), localized("device_Alarm_set"));
    EXPECT_EQ(shownNames(), (std::vector<std::vector<std::string>>{{"Siren", "Chime", "Warning"}, {}}));
    // commands() filters by method, while the count of all trans_cmd bodies below is one as well.
    // Together they show that opening sends this read and no other device command.
    const auto reads = commands("alarm_sound_get");
    ASSERT_EQ(reads.size(), 1u);
    // The param is compared as a whole, so an extra member would fail here. The channel is the
    // number 0 inside the param but the string "0" in the request around it.
    EXPECT_EQ(reads[0]["param"], PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"bGetData", PlistValue(false)}}));
    ASSERT_EQ(sent(kTransCmd).size(), 1u);
    EXPECT_EQ(sent(kTransCmd)[0]["deviceSn"].stringValue(), cloudCamera);
    EXPECT_EQ(sent(kTransCmd)[0]["channelId"], PlistValue("0"));
    // What the camera plays is none of the phone's: nothing ticks and nothing is written on its behalf.
    EXPECT_EQ(tick(), "");
    EXPECT_TRUE(sets().empty());
    // The folder of the account at 16 kHz was made.
    bool isFolder = false;
    // isFolder starts false and is filled by the call, so a plain file at that path would fail as
    // well.
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder(false), &isFolder) && isFolder);
    EXPECT_TRUE(folder(false).ends_with("/acct-one_NimbravaAlarmRecord16k")) << folder(false);
    EXPECT_TRUE(UIViewFinder::viewWithText(page->view(), "Garden"));
    EXPECT_TRUE(UIViewFinder::viewWithText(page->view(), localized("device_recommand_alarm")));
    EXPECT_TRUE(UIViewFinder::viewWithText(page->view(), localized("device_Alarm_sound_custom")));
    ASSERT_TRUE(page->addButton());
    EXPECT_TRUE(page->addButton()->isEnabled());
    picture("cloud-sound-list-empty.png");
}

// The preview and the upload use different files. At 16 kHz a tap on "Chime" plays Chime.aac but
// sends the bytes of Chime2.aac, still named "Chime"; at 8 kHz both are Chime.aac.
TEST_F(CloudSoundChoiceTest, ABuiltInPreviewsItsToneAndUploadsTheOneOfTheRateUnderItsStem) {
    struct Case {
        long storedRate;  // 0: no audio-out record
        const char* uploaded;
        const char* folderEnd;
    };
    for (const Case& item : {Case{0, "Chime2", "_NimbravaAlarmRecord16k"}, Case{16000, "Chime2", "_NimbravaAlarmRecord16k"},
                             Case{8000, "Chime", "_NimbravaAlarmRecord"}}) {
        SCOPED_TRACE(item.storedRate);
        // Each round starts without a rate record, so a stored rate of 0 truly means none. The
        // record is put in place before open(), because the page must already know its rate and
        // folder afterwards.
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(SADeviceAlarmOutputSetVC::cacheKey(cloudCamera, "0"));
        if (item.storedRate) storeRate(item.storedRate);
        // The playback record is shared by all players and keeps growing. It is emptied so that
        // the comparison after the tap sees this round's preview alone.
        AVAudioPlayer::clearPlaybackRecord();
        open();
        EXPECT_EQ(page->is8kAudio(), item.storedRate == 8000);
        EXPECT_TRUE(page->getPathName().ends_with(std::string("acct-one") + item.folderEnd)) << page->getPathName();
        // Drops the requests logged so far, among them the set of the round before, so that
        // exactly one set can be expected after the tap.
        cloud().reset();
        // tapRow() ends in answered(), which waits for the file to be encoded on its thread and
        // for the reply, so the checks below need no waiting of their own.
        tapRow(0, 1);
        EXPECT_EQ(played(), std::vector<std::string>{bundleSound("Chime")});
        const auto written = sets();
        ASSERT_EQ(written.size(), 1u);
        const PlistValue& param = written[0]["param"];
        EXPECT_EQ(param["file_name"].stringValue(), "Chime");
        EXPECT_EQ(param["file_type"].stringValue(), "aac");
        EXPECT_EQ(param["channelid"], PlistValue(0LL));
        EXPECT_EQ(param["file_data"].stringValue(), *SAAlarmSoundFiles::base64ForUpload(bundleSound(item.uploaded)));
        EXPECT_EQ(hudText(), localized("device_set_success"));
        EXPECT_EQ(tick(), "0/1");
        EXPECT_EQ(deviceSound(), "Chime");
        // The fixture still holds the page after the pop, which lets the next check ask it for its
        // player. The handle is dropped after that.
        navigation->popToRootViewControllerAnimated(false);
        settle();
        // Leaving stops the preview.
        EXPECT_FALSE(page->audioPlayer());
        page.reset();
    }
}

// The record's name "Warning" equals the stem of the third built-in, hence the tick at section 0,
// row 2.
TEST_F(CloudSoundChoiceTest, ASoundOnTheDeviceThatTheListShowsIsTicked) {
    deviceHas("Warning", bundleSound("Warning2"));
    open();
    EXPECT_EQ(tick(), "0/2");
    picture("cloud-sound-list-tick.png");
    // deviceHas() sends a set of its own but clears the log before it returns, so a set found here
    // would come from the page.
    EXPECT_TRUE(sets().empty());
}

TEST_F(CloudSoundChoiceTest, ASoundFromAnotherPhoneStaysOnTheDeviceUntilTheUserChooses) {
    addRecording("Porch");
    // "Theirs" is neither a built-in nor a recording in the folder, so the read succeeds and still
    // finds no row to tick.
    deviceHas("Theirs", bundleSound("Siren2"));
    open();
    EXPECT_EQ(tick(), "");
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(deviceSound(), "Theirs");
    tapRow(1, 0);
    // A recording is previewed from the account's folder, where a built-in comes from the bundle.
    EXPECT_EQ(played(), std::vector<std::string>{folder() + "/Porch.aac"});
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0]["param"]["file_name"].stringValue(), "Porch");
    EXPECT_EQ(tick(), "1/0");
    EXPECT_EQ(deviceSound(), "Porch");
}

TEST_F(CloudSoundChoiceTest, ARecordingGoneFromTheFolderIsNeitherPlayedNorSent) {
    addRecording("Porch");
    open();
    // The file goes after the list was read, so its row is still there to tap and the tap itself
    // has to notice the loss.
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(folder() + "/Porch.aac"));
    cloud().reset();
    tapRow(1, 0);
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(sets().empty());
    EXPECT_FALSE(page->audioPlayer());
    EXPECT_EQ(tick(), "");
}

TEST_F(CloudSoundChoiceTest, AReadTheDeviceRefusesTicksNothingAndSaysWhy) {
    struct Case {
        const char* what;
        PlistValue script;
        std::string text;
    };
    const std::string invalid = SAMessageTools::getCodeMessageWithCode(1001);
    const std::string refusedText = SAMessageTools::getCodeMessageWithCode(1004);
    // The camera's codes are turned into the app's own: 32602 shows the text of 1001, and an
    // unreadable answer that of 1004. The last case carries errorcode 0 but a list as its result,
    // so it passes as a success and fails only when the record is looked for.
    for (const Case& item : {Case{"offline", PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}), localized("device_offline")},
                             Case{"invalid", PlistValue::dictionary({{"errorcode", PlistValue(32602LL)}}), invalid},
                             Case{"unreadable", PlistValue::dictionary({{"unreadable", PlistValue(true)}}), refusedText},
                             Case{"result not a record",
                                  PlistValue::dictionary({{"data", "{\"method\": \"alarm_sound_get\", \"result\": [1], "
                                                                   "\"error\": {\"errorcode\": 0}}"}}),
                                  localized("get_failed")}}) {
        SCOPED_TRACE(item.what);
        // This has to come before the script: deviceHas() checks itself with alarm_sound_get, the
        // very command about to fail. "Siren" is a listed name, so a missing tick can be put down
        // to the failed read.
        deviceHas("Siren", bundleSound("Siren2"));
        script("alarm_sound_get", item.script);
        open();
        EXPECT_EQ(hudText(), item.text);
        EXPECT_EQ(tick(), "");
        EXPECT_TRUE(sets().empty());
        // Clears the scripted answer, or deviceHas() in the next round would read the failure
        // instead of the sound.
        script("alarm_sound_get", PlistValue());
        navigation->popToRootViewControllerAnimated(false);
        // The toast has to be gone before the next round, whose hudText() could otherwise return
        // this round's text.
        toastGone();
        page.reset();
    }
}

TEST_F(CloudSoundChoiceTest, AServiceRefusalOrAReplyWithoutCodeShowsItsText) {
    deviceHas("Siren", bundleSound("Siren2"));
    // The service's own refusals read as the command channel's failure, whatever their code.
    cloud().force(refusedUndone(kTransCmd, 3004));
    open();
    EXPECT_EQ(hudText(), SAMessageTools::getCodeMessageWithCode(1004));
    EXPECT_EQ(tick(), "");
    navigation->popToRootViewControllerAnimated(false);
    toastGone();
    cloud().force(withoutCode(kTransCmd));
    open();
    // Without a code there is no fixed text to compare with, so it is enough that some message
    // shows.
    EXPECT_FALSE(hudText().empty());
    EXPECT_EQ(tick(), "");
    EXPECT_TRUE(sets().empty());
}

TEST_F(CloudSoundChoiceTest, ALateReadTicksWhenItComesAndOneAfterLeavingChangesNothing) {
    deviceHas("Chime", bundleSound("Chime2"));
    // Held only after deviceHas(), which waits for its own replies on the same path.
    cloud().hold(kTransCmd);
    // open(false) skips answered(), which waits for idle service clients and would time out while
    // the reply is held.
    open(false);
    ASSERT_TRUE(waitFor([&] { return cloud().requests().count() >= 1; }, 20));
    EXPECT_TRUE(SVProgressHUD::isVisible());
    EXPECT_EQ(tick(), "");
    cloud().release(kTransCmd);
    answered();
    EXPECT_EQ(tick(), "0/1");
    // Once more, the page gone before the answer.
    navigation->popToRootViewControllerAnimated(false);
    toastGone();
    page.reset();
    cloud().hold(kTransCmd);
    open(false);
    ASSERT_TRUE(waitFor([&] { return cloud().requests().count() >= 1; }, 20));
    // A weak pointer watches the page without keeping it alive; the fixture's own handle is
    // dropped before the reply is released.
    std::weak_ptr<SARecordListViewController> gone = page;
    navigation->popToRootViewControllerAnimated(false);
    settle();
    page.reset();
    cloud().release(kTransCmd);
    answered();
    // Once the answer has been handled, neither the request nor its blocks may still own the page.
    EXPECT_TRUE(gone.expired());
}

TEST_F(CloudSoundChoiceTest, ASetTheDeviceDoesNotTakePutsTheFormerChoiceBack) {
    struct Case {
        const char* what;
        PlistValue deviceScript;            // how the camera takes the set, null: as it should
        std::optional<ForcedReply> service; // how the service answers it instead
        std::string text;                   // the toast, "" for the service layer's own
    };
    const std::vector<Case> cases{
        {"offline", PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}), {}, localized("device_offline")},
        {"invalid", PlistValue::dictionary({{"errorcode", PlistValue(32602LL)}}), {}, SAMessageTools::getCodeMessageWithCode(1001)},
        {"unreadable", PlistValue::dictionary({{"unreadable", PlistValue(true)}}), {}, SAMessageTools::getCodeMessageWithCode(1004)},
        // The service's own refusals read as the command channel's failure, whatever their code.
        {"service refusal", PlistValue(), refusedUndone(kTransCmd, 3004), SAMessageTools::getCodeMessageWithCode(1004)},
        {"transport", PlistValue(), dropped(kTransCmd), ""},
    };
    // Each round starts with "Warning" on the camera, makes the set for "Siren" fail in one way,
    // and expects both the tick and the camera to be at "Warning" afterwards.
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        deviceHas("Warning", bundleSound("Warning2"));
        open();
        ASSERT_EQ(tick(), "0/2");
        // The failure is arranged after open(), so that the first read succeeds and there is a
        // former choice to go back to.
        if (!item.deviceScript.isNull()) script("alarm_sound_set", item.deviceScript);
        if (item.service) cloud().force(*item.service);
        tapRow(0, 0);
        if (!item.text.empty()) {
            EXPECT_EQ(hudText(), item.text);
        }
        // The tick moves to the tapped row while the set is on its way, as the next test shows, so
        // "0/2" here means it was moved back.
        EXPECT_EQ(tick(), "0/2");
        cloud().reset();
        // The script is cleared because deviceHas() in the next round sends alarm_sound_set
        // itself.
        script("alarm_sound_set", PlistValue());
        EXPECT_EQ(deviceSound(), "Warning");
        navigation->popToRootViewControllerAnimated(false);
        toastGone();
        page.reset();
    }
}

TEST_F(CloudSoundChoiceTest, TheNewChoiceShowsWhileItsSetIsOnTheWay) {
    deviceHas("Warning", bundleSound("Warning2"));
    open();
    cloud().hold(kTransCmd);
    page->myTableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionNone, false);
    // The row is tapped directly because tapRow() would wait for the reply that is being held.
    input->tap(cell(0, 0));
    // The sound is read and encoded on another thread first, so the set leaves some time after the
    // tap.
    ASSERT_TRUE(waitFor([&] { return sets().size() == 1; }, 20));
    EXPECT_EQ(tick(), "0/0");
    EXPECT_TRUE(SVProgressHUD::isVisible());
    cloud().release(kTransCmd);
    answered();
    EXPECT_EQ(tick(), "0/0");
    EXPECT_EQ(deviceSound(), "Siren");
}

TEST_F(CloudSoundChoiceTest, TheSetSendsTheRecordAsReadWithTheFourFieldsReplaced) {
    deviceHas("Warning", bundleSound("Warning2"));
    // Taken before the page opens, this is the camera's record as the page will read it, and the
    // reference for the loop below.
    const PlistValue record = deviceRecord();
    // deviceRecord() gives null when the read fails, and the loop would then have no members to
    // check.
    ASSERT_TRUE(record.isDictionary());
    open();
    tapRow(0, 0);
    ASSERT_EQ(sets().size(), 1u);
    const PlistValue param = sets()[0]["param"];
    EXPECT_EQ(param["file_name"].stringValue(), "Siren");
    EXPECT_EQ(param["file_type"].stringValue(), "aac");
    EXPECT_EQ(param["channelid"], PlistValue(0LL));
    EXPECT_EQ(param["file_data"].stringValue(), *SAAlarmSoundFiles::base64ForUpload(bundleSound("Siren2")));
    // The members of the record the page does not change go back as they came.
    for (const auto& [key, value] : record.dictionaryValue()) {
        // These four are the ones the page fills in itself; each other member must come back with
        // the value that was read.
        if (key != "file_name" && key != "file_data" && key != "file_type" && key != "channelid") {
            EXPECT_EQ(param[key], value) << key;
        }
    }
}

TEST_F(CloudSoundChoiceTest, AFileAboveTheLimitIsRefusedBeforeAnythingIsSent) {
    addRecording("Big");
    // The list is read while the file is still small, so the size has to be checked when the row
    // is tapped.
    open();
    // Still a playable tone, grown past the limit by frames appended.
    const std::string path = folder() + "/Big.aac";
    std::string bytes = fileText(path);
    // The whole tone is the unit appended, so the loop stops at the first length past the limit,
    // at most one tone above it.
    const std::string frame = bytes;
    while (bytes.size() <= SAAlarmSoundFiles::kMaxSoundFileBytes) bytes += frame;
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(path));
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(path, NSData::dataWithString(bytes), {}));
    cloud().reset();
    tapRow(1, 0);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(tick(), "");
}

TEST_F(CloudSoundChoiceTest, ElevenSecondsAtSixteenKilohertzReachTheDeviceWhole) {
    // ADTS frames follow one another: the 16 kHz tone repeated is a longer recording of the same rate.
    const std::string tone = fileText(bundleSound("Siren2"));
    AVAudioPlayer probe;
    ASSERT_TRUE(probe.initWithContentsOfURL(NSURL::fileURLWithPath(bundleSound("Siren2"))));
    // A duration of zero would keep the loop below from ever ending.
    ASSERT_GT(probe.duration(), 0);
    std::string bytes;
    // Whole tones are added until at least 11 seconds are reached. A tone of 3 seconds would be
    // taken four times, giving 12.
    for (double length = 0; length < 11; length += probe.duration()) bytes += tone;
    // The page has not been opened yet and addRecording() is not used here, so the folder has to
    // be made first.
    NSFileManager::defaultManager()->createDirectoryAtPath(folder(), true);
    const std::string path = folder() + "/Long.aac";
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(path, NSData::dataWithString(bytes), {}));
    // Makes sure the built file is within the size limit, so that a refusal could not be blamed on
    // its size.
    ASSERT_LE(bytes.size(), SAAlarmSoundFiles::kMaxSoundFileBytes);
    open();
    tapRow(1, 0);
    ASSERT_EQ(sets().size(), 1u);
    // The whole encoding is compared, so a recording cut short on the way would fail.
    EXPECT_EQ(sets()[0]["param"]["file_data"].stringValue(), Base64Helper::base64EncodedStringFrom(NSData::dataWithString(bytes)));
    EXPECT_EQ(hudText(), localized("device_set_success"));
    EXPECT_EQ(deviceSound(), "Long");
    EXPECT_EQ(tick(), "1/0");
}

}  // namespace cloud_sound_choice_tests
