// The cloud camera's own recordings on its alarm sound list: which files of the account's folder show, the ten
// that stop the add button, the recorder opened from it, deleting and renaming by swipe (the ticked one and
// another, onto a taken name), two accounts on one phone, and the rows' looks.

#include <gtest/gtest.h>

#include "CloudSoundListTestSupport.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "alarm/sounds/SACreatSoundVC.h"

// A named namespace: the folder's tests share one unity file, and its using-directive stays here.
namespace cloud_sound_recordings_tests {

using namespace CloudSoundTest;

using CloudSoundRecordingsTest = CloudSoundListTest;

// A null shown color counts as different instead of being dereferenced.
bool sameColor(const UIColor::Ptr& shown, const UIColor::Ptr& expected) { return shown && shown->isEqual(expected); }

// The files that must stay out each fail in their own way: ".aac" has no stem, "notes.txt" has
// another extension, "aac" has no dot, and "Folder.aac" is a directory.
TEST_F(CloudSoundRecordingsTest, OnlyRegularSoundFilesShowOldestFirst) {
    addRecording("Second");
    addRecording("Third");
    auto files = NSFileManager::defaultManager();
    ASSERT_TRUE(files->createFileAtPath(folder() + "/.aac", NSData::dataWithString("x")));
    ASSERT_TRUE(files->createFileAtPath(folder() + "/notes.txt", NSData::dataWithString("x")));
    ASSERT_TRUE(files->createFileAtPath(folder() + "/aac", NSData::dataWithString("x")));
    ASSERT_TRUE(files->createDirectoryAtPath(folder() + "/Folder.aac", true));
    // The 8 kHz folder is another list.
    addRecording("Narrow", true);
    open();
    EXPECT_EQ(shownNames(), (std::vector<std::vector<std::string>>{{"Siren", "Chime", "Warning"}, {"Second", "Third"}}));
    // The page keeps one flat list of file names, built-ins first, whereas the table splits it
    // into two sections and shows the names without their extension.
    EXPECT_EQ(page->recordListArray(), (std::vector<std::string>{"Siren.aac", "Chime.aac", "Warning.aac", "Second.aac", "Third.aac"}));
}

TEST_F(CloudSoundRecordingsTest, TenRecordingsStopTheAddButtonAndDeletingOneFreesIt) {
    // Tone0 to Tone9 sort the same by name as by creation, so row 9 is Tone9 even when the files
    // share a creation date.
    for (int i = 0; i < 10; ++i) addRecording("Tone" + std::to_string(i));
    open();
    ASSERT_EQ(page->myTableView()->numberOfRowsInSection(1), 10);
    ASSERT_TRUE(page->addButton());
    EXPECT_FALSE(page->addButton()->isEnabled());
    // Both images must load, since two null images would compare equal and the checks on the
    // button would prove nothing.
    ASSERT_TRUE(UIImage::imageNamed("sound_add_icon") && UIImage::imageNamed("sound_add_high_icon"));
    EXPECT_EQ(page->addButton()->imageForState(UIControlStateNormal), UIImage::imageNamed("sound_add_icon"));
    input->tap(page->addButton());
    settle();
    // The tap on the disabled button pushed nothing: the list is still on top.
    EXPECT_EQ(navigation->topViewController(), page);
    picture("cloud-sound-list-full.png");
    // The ninth row index is the tenth recording. Deleting it brings the count to nine, and the
    // button has to change its state and its images without the page being opened again.
    deleteRow(9);
    EXPECT_EQ(page->myTableView()->numberOfRowsInSection(1), 9);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder() + "/Tone9.aac"));
    EXPECT_TRUE(page->addButton()->isEnabled());
    EXPECT_EQ(page->addButton()->imageForState(UIControlStateNormal), UIImage::imageNamed("sound_add_high_icon"));
    EXPECT_EQ(page->addButton()->imageForState(UIControlStateHighlighted), UIImage::imageNamed("sound_add_icon"));
}

// The recorder gets the row's model, the current names and a block to call after storing. The test
// calls that block by hand instead of recording a sound.
TEST_F(CloudSoundRecordingsTest, TheAddButtonOpensTheRecorderWhichRefreshesTheListItCameFrom) {
    addRecording("Porch");
    open();
    input->tap(page->addButton());
    settle();
    // The cast gives null if another page is on top, and the assertion then stops the test before
    // it is used.
    auto recorder = std::dynamic_pointer_cast<SACreatSoundVC>(navigation->topViewController());
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->setModel(), page->setModel());
    // The recorder is handed the built-ins along with the recordings, in the list's own order.
    EXPECT_EQ(recorder->recordListArray(), (std::vector<std::string>{"Siren.aac", "Chime.aac", "Warning.aac", "Porch.aac"}));
    ASSERT_TRUE(recorder->reloadLocalDataCallBack());
    // What the recorder stores shows once it calls back.
    addRecording("Yard");
    // The new file reaches the list through this call; the page is neither left nor opened again.
    recorder->reloadLocalDataCallBack()();
    EXPECT_EQ(page->recordListArray(), (std::vector<std::string>{"Siren.aac", "Chime.aac", "Warning.aac", "Porch.aac", "Yard.aac"}));
    // The block does not keep the list alive.
    auto callBack = recorder->reloadLocalDataCallBack();
    navigation->popToRootViewControllerAnimated(false);
    toastGone();
    std::weak_ptr<SARecordListViewController> gone = page;
    page.reset();
    // The list, the recorder and the fixture's handle all go, while the copied block stays. If the
    // block held the list strongly, the weak pointer would not expire.
    recorder.reset();
    loop->runUntilIdle();
    EXPECT_TRUE(gone.expired());
    // Called with its list gone, the block must simply do nothing.
    callBack();
}

TEST_F(CloudSoundRecordingsTest, DeletingTheTickedRecordingSwitchesTheDeviceToTheDefaultSound) {
    // Both rates run because each has its own folder and its own file for the default sound.
    for (long rate : {16000L, 8000L}) {
        SCOPED_TRACE(rate);
        storeRate(rate);
        addRecording("Porch", rate == 8000);
        // The camera is given the recording under its own stem, so the page ticks it and the
        // deletion concerns the sound in use.
        deviceHas("Porch", folder(rate == 8000) + "/Porch.aac");
        open();
        ASSERT_EQ(tick(), "1/0");
        cloud().reset();
        // The swipe button only brings up the question; the file is removed by the alert's button
        // 1, and button 0 is the cancel.
        swipeAction(0, "delete");
        ASSERT_TRUE(shownAlert());
        // "cancel" keeps everything.
        tapAlertButton(0);
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder(rate == 8000) + "/Porch.aac"));
        EXPECT_TRUE(sets().empty());
        deleteRow(0);
        EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder(rate == 8000) + "/Porch.aac"));
        // One set and no more: the default sound takes the place of the deleted one, without an
        // extra upload.
        ASSERT_EQ(sets().size(), 1u);
        EXPECT_EQ(sets()[0]["param"]["file_name"].stringValue(), "Siren");
        // The rate picks the file but not the name: 8000 sends the bytes of Siren.aac and 16000
        // those of Siren2.aac, both as "Siren".
        EXPECT_EQ(sets()[0]["param"]["file_data"].stringValue(),
                  *SAAlarmSoundFiles::base64ForUpload(bundleSound(rate == 8000 ? "Siren" : "Siren2")));
        EXPECT_EQ(page->myTableView()->numberOfRowsInSection(1), 0);
        EXPECT_EQ(tick(), "0/0");
        EXPECT_EQ(deviceSound(), "Siren");
        navigation->popToRootViewControllerAnimated(false);
        toastGone();
        // open() in the next round builds a fresh page, which then picks up the other rate.
        page.reset();
    }
}

TEST_F(CloudSoundRecordingsTest, DeletingAnotherRecordingKeepsTheTick) {
    addRecording("Gate");
    addRecording("Porch");
    deviceHas("Porch", folder() + "/Porch.aac");
    open();
    ASSERT_EQ(tick(), "1/1");
    cloud().reset();
    deleteRow(0);
    EXPECT_EQ(hudText(), localized("device_delete_success"));
    EXPECT_TRUE(sets().empty());
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder() + "/Gate.aac"));
    EXPECT_EQ(shownNames()[1], std::vector<std::string>{"Porch"});
    // "Porch" moves up from row 1 to row 0 when "Gate" goes, and the tick moves with it. It
    // belongs to the name, not to the row number.
    EXPECT_EQ(tick(), "1/0");
    EXPECT_EQ(deviceSound(), "Porch");
}

TEST_F(CloudSoundRecordingsTest, RenamingTheTickedRecordingUploadsItAgainUnderTheNewName) {
    addRecording("Porch");
    deviceHas("Porch", folder() + "/Porch.aac");
    open();
    ASSERT_EQ(tick(), "1/0");
    // Read before the rename, because the old path is gone afterwards and the moved file must hold
    // the same bytes.
    const std::string bytes = fileText(folder() + "/Porch.aac");
    cloud().reset();
    // The steps of renameRow() are spelled out here so that the picture can be taken while the
    // alert is open.
    swipeAction(0, "device_set_reName");
    window->layoutIfNeeded();
    picture("cloud-sound-list-rename.png");
    auto alert = shownAlert();
    ASSERT_TRUE(alert && alert->inputTextField());
    input->tap(alert->inputTextField());
    ASSERT_TRUE(UIKeyboard::typeText("Front"));
    tapAlertButton(1);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(folder() + "/Porch.aac"));
    EXPECT_EQ(fileText(folder() + "/Front.aac"), bytes);
    // The camera knows its sound by name, so a rename of the one in use has to be sent as a new
    // set, with the file's data along with it.
    ASSERT_EQ(sets().size(), 1u);
    EXPECT_EQ(sets()[0]["param"]["file_name"].stringValue(), "Front");
    EXPECT_EQ(sets()[0]["param"]["file_data"].stringValue(), *SAAlarmSoundFiles::base64ForUpload(folder() + "/Front.aac"));
    EXPECT_EQ(shownNames()[1], std::vector<std::string>{"Front"});
    EXPECT_EQ(tick(), "1/0");
    EXPECT_EQ(deviceSound(), "Front");
}

TEST_F(CloudSoundRecordingsTest, RenamingAnotherRecordingMovesItOnly) {
    addRecording("Gate");
    addRecording("Porch");
    deviceHas("Porch", folder() + "/Porch.aac");
    open();
    cloud().reset();
    renameRow(0, "Arch");
    // The camera plays "Porch", so renaming "Gate" is a matter for the phone's folder and the
    // camera is told nothing.
    EXPECT_TRUE(sets().empty());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder() + "/Arch.aac"));
    // "Arch" comes before "Porch" by age and by name alike, so the order holds even if both files
    // share a creation date.
    EXPECT_EQ(shownNames()[1], (std::vector<std::string>{"Arch", "Porch"}));
    EXPECT_EQ(tick(), "1/1");
}

TEST_F(CloudSoundRecordingsTest, ANameThatIsTakenOrNoFileNameChangesNothingAndUploadsNothing) {
    // The two recordings are copies of different tones, so a file overwritten by the other would
    // show in the byte comparisons below.
    addRecording("Gate", false, "Warning");
    addRecording("Porch", false, "Chime");
    deviceHas("Porch", folder() + "/Porch.aac");
    open();
    const std::string porch = fileText(folder() + "/Porch.aac"), gate = fileText(folder() + "/Gate.aac");
    struct Case {
        const char* name;
        std::string text;  // the toast, "" when none
    };
    // "Gate" is taken by a recording and "Siren" by a built-in, which has no file in this folder.
    // "a/b" holds a path separator, and "Porch" is the name the row already has.
    for (const Case& item : {Case{"Gate", localized("device_sound_name_used")}, Case{"Siren", localized("device_sound_name_used")},
                             Case{"a/b", ""}, Case{"Porch", ""}}) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        // Row 1 is the ticked "Porch", so a rename that went through would also send a set; the
        // empty set list below rules that out.
        renameRow(1, item.name);
        if (!item.text.empty()) {
            EXPECT_EQ(hudText(), item.text);
        }
        EXPECT_EQ(fileText(folder() + "/Porch.aac"), porch);
        EXPECT_EQ(fileText(folder() + "/Gate.aac"), gate);
        EXPECT_TRUE(sets().empty());
        EXPECT_EQ(shownNames()[1], (std::vector<std::string>{"Gate", "Porch"}));
        EXPECT_EQ(tick(), "1/1");
        // A toast takes the touches, so the next round could not swipe the row while it shows.
        toastGone();
    }
}

TEST_F(CloudSoundRecordingsTest, ANameThatAppearedMeanwhileIsNeitherReplacedNorUploaded) {
    addRecording("Porch", false, "Chime");
    deviceHas("Porch", folder() + "/Porch.aac");
    open();
    // Another page stores "Gate" while this list still shows the old folder.
    ASSERT_TRUE(NSFileManager::defaultManager()->copyItemAtPath(bundleSound("Warning"), folder() + "/Gate.aac"));
    // Kept for comparison: the file that got there first must still hold these bytes after the
    // attempt.
    const std::string gate = fileText(folder() + "/Gate.aac");
    cloud().reset();
    renameRow(0, "Gate");
    // The list does not know about "Gate" yet, so this is the general failure text and not the
    // "name used" one of the test before. The file already in the folder is what stops the rename.
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_EQ(fileText(folder() + "/Gate.aac"), gate);
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(folder() + "/Porch.aac"));
    EXPECT_TRUE(sets().empty());
    // The ticked recording keeps its old name on the camera too, in step with the file that stayed
    // in the folder.
    EXPECT_EQ(deviceSound(), "Porch");
}

TEST_F(CloudSoundRecordingsTest, TwoAccountsOnOnePhoneSeeTheirOwnRecordings) {
    addRecording("Mine");
    // folder() follows the signed-in account, so from here on the same helper writes into the
    // second account's folder.
    useAccount("acct-two");
    addRecording("Theirs");
    open();
    EXPECT_EQ(shownNames()[1], std::vector<std::string>{"Theirs"});
    EXPECT_TRUE(page->getPathName().ends_with("/acct-two_NimbravaAlarmRecord16k"));
    navigation->popToRootViewControllerAnimated(false);
    toastGone();
    // The account is switched before the new page is opened, and the first account's recording is
    // still there.
    useAccount("acct-one");
    open();
    EXPECT_EQ(shownNames()[1], std::vector<std::string>{"Mine"});
}

TEST_F(CloudSoundRecordingsTest, RowsShowNameTickAndLineAndOnlyRecordingsSwipe) {
    addRecording("Gate");
    addRecording("Porch");
    deviceHas("Porch", folder() + "/Porch.aac");
    open();
    auto first = cell(0, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileName(), "Siren.aac");
    EXPECT_EQ(first->nameLabel()->font()->pointSize(), 15);
    EXPECT_TRUE(sameColor(first->nameLabel()->textColor(), LVColor::lv_colorWithHexString("#191F25")));
    EXPECT_TRUE(sameColor(first->lineView()->backgroundColor(), LVColor::lv_colorWithHexString("#EDEDEE")));
    EXPECT_TRUE(first->selectButton()->isHidden());
    // Without this check a missing image would equal a missing button image.
    ASSERT_TRUE(UIImage::imageNamed("set_alarm_sound"));
    EXPECT_EQ(first->selectButton()->imageForState(UIControlStateNormal), UIImage::imageNamed("set_alarm_sound"));
    // The last row of each section has no line.
    EXPECT_FALSE(cell(0, 1)->lineView()->isHidden());
    EXPECT_TRUE(cell(0, 2)->lineView()->isHidden());
    EXPECT_FALSE(cell(1, 0)->lineView()->isHidden());
    EXPECT_TRUE(cell(1, 1)->lineView()->isHidden());
    EXPECT_TRUE(cell(1, 0)->selectButton()->isHidden());
    // The camera's "Porch" is row 1 of the recordings, so its button shows while that of "Gate"
    // above it is hidden.
    EXPECT_FALSE(cell(1, 1)->selectButton()->isHidden());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Row height is 96/750 of the screen's shorter side, whichever way the device is turned. A
    // side of 375 points gives 48.
    EXPECT_DOUBLE_EQ(first->frame().size.height, std::min(screen.width, screen.height) * 96 / 750);
    // Built-ins have no swipe actions; recordings delete then rename, as tall as the row.
    EXPECT_FALSE(page->myTableView()->showSwipeActionsForRow(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(page->myTableView()->showSwipeActionsForRow(NSIndexPath::indexPathForRow(0, 1)));
    settle();
    const auto buttons = UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(page->myTableView());
    ASSERT_EQ(buttons.size(), 2u);
    // The height is compared with a built-in's row, as all rows share one height.
    for (const auto& button : buttons) EXPECT_DOUBLE_EQ(button->frame().size.height, first->frame().size.height);
    picture("cloud-sound-list-row-edit.png");
    page->myTableView()->hideSwipeActions();
    // The page is asked directly here, because the order and the colors are read from the actions
    // and not from the buttons drawn for them.
    const auto actions = page->editActionsForRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(0, 1));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]->title(), localized("delete"));
    EXPECT_TRUE(sameColor(actions[0]->backgroundColor(), LVColor::lv_colorWithHexString("#46B2FF")));
    EXPECT_EQ(actions[1]->title(), localized("device_set_reName"));
    // The color is given as parts of 255; 234 for each of the three is the gray #EAEAEA.
    EXPECT_TRUE(sameColor(actions[1]->backgroundColor(), UIColor::colorWithRed(234 / 255.0, 234 / 255.0, 234 / 255.0, 1)));
}

}  // namespace cloud_sound_recordings_tests
