// What the second-generation alarm page's rows do, on the page against the local cloud's simulated camera over
// the relay: the pickers' defaults and what they write, the switches the device accepts or refuses, both sheets,
// and what the sub-pages get and hand back. Pictures of each mode's rows, both sheets and the pop-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/UINavigationController.h"
#include "UIKit/UISlider.h"
#include "alarm/regions/QZCElectricVehicleShapeViewController.h"
#include "alarm/regions/QZCSecondAlarmAreaViewController.h"
#include "alarm/regions/QZCSecondAlarmLineViewController.h"
#include "alarm/regions/QZCSecondAlarmShapeViewController.h"
#include "alarm/regions/QZCSecondFaceAlarmAreaViewController.h"
#include "alarm/schedules/QZCSecondAlarmTimeVController.h"
#include "alarm/schedules/QZCSecondHideAlarmTimeViewController.h"
#include "alarm/settings/GYLightAlarmVC.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "alarm/settings/SASecondAlarmRows.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "alarm/sounds/QZCSecondAlarmRecordListVController.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "common/alerts/SAActionSheetView.h"

namespace SecondAlarmRowActionsTesting {

using namespace SecondTest;

// Expected titles are looked up in the same string table under their keys, so a reworded
// translation does not break a test.
std::string text(const char* key) { return NSLocalizedString(key, ""); }

// Holds what the tests share. A test first stores the camera's settings with keep(), because the
// page reads them while openAlarm() runs. It then acts through tapRow() or flip(), waits with
// written() when a command is expected, and compares three places: the commands the cloud
// recorded, the settings it now keeps, and the page's rebuilt rows.
class SecondAlarmRowActionsTest : public SecondSettingsTest {
protected:
    void TearDown() override {
        // The sheet hangs in the window and not in the page's view, so releasing the page would
        // leave it there. It goes first, then the page, then what the base class set up.
        if (auto sheet = window->viewWithTag(SAActionSheetView::sheetTag)) sheet->removeFromSuperview();
        page.reset();
        SecondSettingsTest::TearDown();
    }
    // The page pushed over a plain root, its reads answered.
    void openAlarm() {
        page = NSNew<SASecondAlarmSetVC>();
        // The page gets its channel before it is pushed, so the camera is known by the time the
        // page starts reading.
        page->setChannelModel(channel);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // An idle request group is not enough on its own: the page must also have rebuilt its rows
        // twice, so a test does not look at rows from before the answers.
        answeredAfter([&] { return !page->isGroupInFlight() && page->rebuildCount() >= 2; });
        settle();
    }
    void keep(const char* kind, NSDictionary members) {
        cloud().setDeviceSetting(camera, 0, kind, PlistValue(std::move(members)));
    }
    PlistValue kept(const char* kind) { return cloud().deviceSetting(camera, 0, kind); }
    // Scripts live beside the settings but under channel -1, with the method name in the key. A
    // dictionary with an errorcode makes the camera refuse that method. An empty dictionary makes
    // it accept again, as the switch test relies on.
    void script(const std::string& method, NSDictionary how) {
        cloud().setDeviceSetting(camera, -1, "script:" + method, PlistValue(std::move(how)));
    }
    // The index path of the row with that purpose, if shown.
    std::optional<NSIndexPath> pathOf(int32_t contentType) {
        // Hidden rows are absent from the array, so positions shift when a rebuild adds or drops
        // one. Look the path up again for each use and do not keep it across a rebuild.
        const auto& sections = page->sourceArray();
        for (size_t s = 0; s < sections.size(); ++s) {
            for (size_t r = 0; r < sections[s].size(); ++r) {
                if (sections[s][r]->contentType == contentType) return NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s));
            }
        }
        return std::nullopt;
    }
    // Null means the row is not shown, which lets tests check for absence too. Fetch it again
    // after a write, since the rows are rebuilt and an older pointer may describe the previous
    // state.
    SASetingBaseModel::Ptr rowOf(int32_t contentType) {
        auto path = pathOf(contentType);
        return path ? page->sourceArray()[size_t(path->section)][size_t(path->row)] : nullptr;
    }
    // Calls the table's selection handler directly, so the row need not be scrolled into view. The
    // ASSERT ends this helper and not the calling test, which is why callers check for the picker,
    // sheet or page they expect.
    void tapRow(int32_t contentType) {
        auto path = pathOf(contentType);
        ASSERT_TRUE(path) << "no row " << contentType;
        page->didSelectRowAtIndexPath(*page->tableView(), *path);
        settle();
    }
    // The state is the position the switch is moved to. Nothing is awaited here, so follow it with
    // written() before looking at the row.
    void flip(int32_t contentType, bool state) {
        auto path = pathOf(contentType);
        ASSERT_TRUE(path) << "no row " << contentType;
        page->cellButtonClickCallBackIndexPath(*path, state);
    }
    std::shared_ptr<SADeviceSetSensitivityVC> picker() {
        // Pop-ups are presented over one another, so the search starts at the root and follows the
        // chain of presented controllers until one is a sensitivity picker. The volume row uses
        // that same class, so this finds either pop-up.
        for (auto shown = window->rootViewController(); shown; shown = shown->presentedViewController()) {
            if (auto found = std::dynamic_pointer_cast<SADeviceSetSensitivityVC>(shown)) return found;
        }
        return nullptr;
    }
    std::shared_ptr<SAActionSheetView> sheet() {
        return std::dynamic_pointer_cast<SAActionSheetView>(window->viewWithTag(SAActionSheetView::sheetTag));
    }
    // Null when the top controller is of another class, so one assertion covers both that
    // something was pushed and that it was the right page.
    template <class Page> std::shared_ptr<Page> pushed() {
        return std::dynamic_pointer_cast<Page>(navigation->topViewController());
    }
    // Writes answered, the rows rebuilt.
    void written(size_t sets, const std::string& method) {
        // The count is the total of recorded commands for that method and not the number of new
        // ones. Three writes in one test are therefore awaited with 1, 2 and 3; passing 1 again
        // would return before the new command was sent.
        answeredAfter([&] { return commands(method).size() >= sets; });
        settle();
    }
    void picture(const std::string& name) {
        // Layout is forced before the snapshot so that pending frame changes are in the picture.
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-second-rows-" + name + ".png");
    }
    void armOnly(const char* kind, const char* enableKey) {
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses. The face setting is not in this list, so a test that needs it off has
        // to store that itself.
        for (const char* other : {"cmd:mdetect", "cmd:ivp_rl", "cmd:ivp_hide"}) {
            if (std::string(other) != kind) keep(other, {{"bEnable", false}});
        }
        keep(kind, {{enableKey, true}, {"sensitivity", 50}, {"bOutClient", false}});
    }

    // The fixture owns the page alongside the navigation stack. To let the page die, a test must
    // both pop it and reset this pointer.
    std::shared_ptr<SASecondAlarmSetVC> page;
};

TEST_F(SecondAlarmRowActionsTest, TheSensitivityPickerOpensAtTheClampedValueAndWritesTheIntegerPart) {
    // The picker's range is 1 to 100, so a stored 0 opens at 1 and a stored 250 opens at 100,
    // while 1 and 55 open unchanged.
    struct Case {
        PlistValue stored;
        int64_t opened;
    } cases[] = {{PlistValue(0), 1}, {PlistValue(1), 1}, {PlistValue(55), 55}, {PlistValue(250), 100}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.stored.description());
        // Each case starts with an empty command record, so written(1) and the check for no
        // commands are not disturbed by the case before.
        cloud().reset();
        keep("cmd:mdetect", {{"bEnable", true}, {"sensitivity", one.stored}, {"bAlarmSoundEnable", true}});
        openAlarm();
        ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeMotion);
        tapRow(SASecondAlarmRowSensitivity);
        auto shown = picker();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->titles(), text("catch_move_sensitivity"));
        EXPECT_EQ(shown->defaultValue(), one.opened);
        EXPECT_EQ(shown->minValue(), 1);
        EXPECT_EQ(shown->maxValue(), 100);
        EXPECT_FLOAT_EQ(shown->slider()->value(), float(one.opened));
        // One case confirms and the rest cancel. Cancelling must send nothing, even where the
        // opened value differs from the stored one: clamping for display does not correct the
        // device.
        if (one.opened == 55) {
            shown->slider()->setValue(42.7f);
            // The change handler is called by hand because setting a slider's value in code does
            // not send its action. The fraction is cut and not rounded: 42.7 gives 42 in the
            // label, the command, the stored setting and the row.
            shown->valueChanged(shown->slider());
            EXPECT_EQ(shown->numLab()->text(), "42");
            shown->btnClick(shown->sureBtn());
            written(1, "mdetect_set_param");
            EXPECT_EQ(commands("mdetect_set_param").back()["param"]["md"]["sensitivity"], PlistValue(42));
            EXPECT_EQ(kept("cmd:mdetect")["sensitivity"], PlistValue(42));
            EXPECT_EQ(rowOf(SASecondAlarmRowSensitivity)->content, "42");
        } else {
            shown->btnClick(shown->cancelBtn());
            settle();
            EXPECT_TRUE(commands("mdetect_set_param").empty());
        }
        settle();
        // The page is popped and released, then outstanding answers are drained, so that nothing
        // from this case reaches the cloud after the next one resets it.
        navigation->popToRootViewControllerAnimated(false);
        page.reset();
        answered();
    }
}

TEST_F(SecondAlarmRowActionsTest, TheVolumePickerOpensAtTheClampedGainAndSendsTheAudioAttributes) {
    // The row and the picker treat the gain differently. A stored 150 is shown in the row as
    // "150%" but opens the picker at 100. With no gain stored the row is empty and the picker
    // opens at 0.
    struct Case {
        PlistValue stored;
        int64_t opened;
        std::string shown;
    } cases[] = {{PlistValue(), 0, ""}, {PlistValue(80), 80, "80%"}, {PlistValue(150), 100, "150%"}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.stored.description());
        cloud().reset();
        keep("cmd:mdetect", {{"bEnable", true}, {"bAlarmSoundEnable", true}});
        // The case without a gain still stores an unrelated member, which the later check looks
        // for in the outgoing command.
        keep("cmd:ao", one.stored.isNull() ? NSDictionary{{"other", 1}} : NSDictionary{{"aoGain", one.stored}});
        openAlarm();
        ASSERT_TRUE(rowOf(SASecondAlarmRowVolume));
        EXPECT_EQ(rowOf(SASecondAlarmRowVolume)->content, one.shown);
        tapRow(SASecondAlarmRowVolume);
        auto shown = picker();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->titles(), text("secondAlarm_volume_set"));
        EXPECT_EQ(shown->defaultValue(), one.opened);
        EXPECT_EQ(shown->minValue(), 0);
        EXPECT_EQ(shown->maxValue(), 100);
        if (one.opened == 0) {
            // The pop-up gets time and a layout pass before its leading offset is read. At the
            // minimum value that offset must be 0.
            loop->advance(0.2);
            window->layoutIfNeeded();
            EXPECT_EQ(shown->getLeadingCons(), 0);
            picture("pop-up-volume-0");
            shown->slider()->setValue(33.9f);
            // The change handler is not called here, yet 33 must be sent for 33.9, so confirming
            // may not depend on the handler having run first.
            shown->btnClick(shown->sureBtn());
            written(1, "ao_set_param");
            const PlistValue sent = commands("ao_set_param").back()["param"];
            EXPECT_EQ(sent["audioAttr"]["aoGain"], PlistValue(33));
            // The stored audio attributes are sent back with the gain set in them: {"other": 1}
            // goes out with aoGain 33 added. Sending the gain alone would lose the other members.
            EXPECT_EQ(sent["audioAttr"]["other"], PlistValue(1));
            EXPECT_EQ(rowOf(SASecondAlarmRowVolume)->content, "33%");
        } else {
            shown->btnClick(shown->cancelBtn());
        }
        settle();
        navigation->popToRootViewControllerAnimated(false);
        page.reset();
        answered();
    }
}

TEST_F(SecondAlarmRowActionsTest, TheSensitivityPopUpAt57) {
    keep("cmd:mdetect", {{"bEnable", true}, {"sensitivity", 57}});
    openAlarm();
    tapRow(SASecondAlarmRowSensitivity);
    ASSERT_TRUE(picker());
    // The picture is taken after the pop-up has had time to appear and has been laid out at its
    // opening value.
    loop->advance(0.2);
    window->layoutIfNeeded();
    EXPECT_EQ(picker()->numLab()->text(), "57");
    picture("pop-up-sensitivity-57");
    picker()->btnClick(picker()->cancelBtn());
    settle();
}

TEST_F(SecondAlarmRowActionsTest, AnAcceptedSwitchShowsItsNewStateAndARefusedOneTheOld) {
    keep("cmd:mdetect", {{"bEnable", true}, {"bAlarmSoundEnable", true}, {"bOutClient", true}});
    openAlarm();
    ASSERT_TRUE(rowOf(SASecondAlarmRowVolume));

    // Refused: the switch goes back, the device keeps its state.
    script("mdetect_set_param", {{"errorcode", 32602}});
    // The command does carry false, as the next check shows, so the row returning to true comes
    // from the refusal and not from a write that was never made.
    flip(SASecondAlarmRowClient, false);
    written(1, "mdetect_set_param");
    EXPECT_FALSE(commands("mdetect_set_param")[0]["param"]["md"]["bOutClient"].boolValue());
    EXPECT_TRUE(rowOf(SASecondAlarmRowClient)->btnStatus);
    EXPECT_TRUE(kept("cmd:mdetect")["bOutClient"].boolValue());

    // Accepted: turning the sound off takes the volume row away, on again brings it back.
    script("mdetect_set_param", {});
    // The volume row depends on the alarm sound being on, so its presence shows that an accepted
    // answer rebuilt the list and did more than move the switch.
    flip(SASecondAlarmRowAlarmSound, false);
    written(2, "mdetect_set_param");
    EXPECT_FALSE(rowOf(SASecondAlarmRowAlarmSound)->btnStatus);
    EXPECT_FALSE(rowOf(SASecondAlarmRowVolume));
    EXPECT_FALSE(kept("cmd:mdetect")["bAlarmSoundEnable"].boolValue());
    flip(SASecondAlarmRowAlarmSound, true);
    written(3, "mdetect_set_param");
    EXPECT_TRUE(rowOf(SASecondAlarmRowAlarmSound)->btnStatus);
    EXPECT_TRUE(rowOf(SASecondAlarmRowVolume));
}

TEST_F(SecondAlarmRowActionsTest, TheEBikeClientSwitchSendsTheStoredObjectWithTheNewValue) {
    // The page works out its mode from the enable flags, so the other modes are switched off to
    // leave the e-bike one as current.
    for (const char* kind : {"cmd:mdetect", "cmd:ivp_rl", "cmd:ivp_hide"}) keep(kind, {{"bEnable", false}});
    keep("cmd:ivp_facercg", {{"bIVPFaceRCGEn", false}});
    keep("cmd:ebike", {{"enable", true}, {"sensitivity", 40}, {"bOutClient", true}, {"max_region_cnt", 3},
                       {"everyregion_max_point_cnt", 6}});
    openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeEBike);
    EXPECT_TRUE(rowOf(SASecondAlarmRowClient)->btnStatus);
    flip(SASecondAlarmRowClient, false);
    written(1, "intelligence_ebike_detection_set_param");
    const PlistValue sent = commands("intelligence_ebike_detection_set_param")[0]["param"];
    EXPECT_FALSE(sent["bOutClient"].boolValue());
    // Sensitivity was not touched, yet it must be in the command: the switch changes one member of
    // the stored object and sends the rest along.
    EXPECT_EQ(sent["sensitivity"], PlistValue(40));
    EXPECT_FALSE(rowOf(SASecondAlarmRowClient)->btnStatus);
}

TEST_F(SecondAlarmRowActionsTest, TheEBikeEditorSharesThePagesParametersSoOnlyAcceptedRegionsAreSentLater) {
    for (const char* kind : {"cmd:mdetect", "cmd:ivp_rl", "cmd:ivp_hide"}) keep(kind, {{"bEnable", false}});
    keep("cmd:ivp_facercg", {{"bIVPFaceRCGEn", false}});
    // One region with no points, so it can be told apart both from missing regions and from the
    // accepted ones used further down.
    const PlistValue before = PlistValue::array({PlistValue::dictionary({{"points", PlistValue::array()}})});
    keep("cmd:ebike", {{"enable", true}, {"sensitivity", 40}, {"max_region_cnt", 3}, {"everyregion_max_point_cnt", 6},
                       {"regions", before}});
    openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeEBike);
    tapRow(SASecondAlarmRowArea);
    auto editor = pushed<QZCElectricVehicleShapeViewController>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->maxCount(), 3);
    EXPECT_EQ(editor->maxPointShape(), 6);
    // Both sides are shared pointers, so this compares identity: the editor must hold the very
    // dictionary the page writes from, not an equal copy.
    EXPECT_EQ(editor->paramDic(), page->alarmData().electricVehicleResultDic);
    EXPECT_EQ(editor->deviceModel(), page->channelModel());

    // A refused save reports nothing: the next write sends the regions the device has.
    navigation->popViewControllerAnimated(false);
    settle();
    tapRow(SASecondAlarmRowSensitivity);
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->titles(), text("电动车检测灵敏度"));
    // The picker is confirmed without moving the slider. The sensitivity does not matter here; the
    // write is a way to see which regions the page would send.
    picker()->btnClick(picker()->sureBtn());
    written(1, "intelligence_ebike_detection_set_param");
    EXPECT_EQ(commands("intelligence_ebike_detection_set_param")[0]["param"]["regions"], before);

    // Accepted regions land in the shared holder, also after the page replaced its content.
    const PlistValue accepted = PlistValue::array({PlistValue::dictionary(
        {{"points", PlistValue::array({PlistValue::dictionary({{"x", 1}, {"y", 2}})})}})});
    // The editor was popped earlier but is kept alive by the local pointer. A write has been
    // answered in between, so this works if the page refilled the shared dictionary; had it
    // swapped in a new one, the editor would be updating an orphan and the next command would
    // carry the old regions.
    editor->regionsAccepted(accepted.arrayValue());
    tapRow(SASecondAlarmRowSensitivity);
    ASSERT_TRUE(picker());
    picker()->btnClick(picker()->sureBtn());
    written(2, "intelligence_ebike_detection_set_param");
    EXPECT_EQ(commands("intelligence_ebike_detection_set_param")[1]["param"]["regions"], accepted);
}

TEST_F(SecondAlarmRowActionsTest, TheModeSheetOffersTheDevicesModesAndTheCurrentOneSendsNothing) {
    openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeMotion);
    // Clears the commands sent while the page loaded, so the later check for an empty record
    // speaks about the tap alone.
    cloud().reset();
    tapRow(SASecondAlarmRowMode);
    auto shown = sheet();
    ASSERT_TRUE(shown);
    // Rows follow this order and not the mode numbers: the row at position 1 is mode 2. Position 0
    // is mode 0, the current one, which is why tapping it below must send nothing.
    EXPECT_EQ(page->rowActions()->modeArray(), (std::vector<int32_t>{0, 2, 1, 3, 4, 5}));
    UIEventInjector::advance(0.3);
    picture("mode-sheet");
    input->tap(shown->viewWithTag(SAActionSheetView::rowTagBase + 0));
    settle();
    // Outstanding answers are drained first, so a command sent by mistake would have been recorded
    // by the time the record is checked.
    answered();
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(sheet());
}

TEST_F(SecondAlarmRowActionsTest, TheFaceTypeSheetWritesTheChosenCodeEvenWhenItIsTheCurrentOne) {
    for (const char* kind : {"cmd:mdetect", "cmd:ivp_rl", "cmd:ivp_hide"}) keep(kind, {{"bEnable", false}});
    keep("cmd:ivp_facercg", {{"bIVPFaceRCGEn", true}, {"alarmType", "FaceDet"},
                             {"alarmTypeList", PlistValue::array({"MaskDet", "FaceDet"})}});
    openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeFace);
    EXPECT_EQ(rowOf(SASecondAlarmRowFaceType)->content, text("second_all_face_sense"));
    tapRow(SASecondAlarmRowFaceType);
    ASSERT_TRUE(sheet());
    UIEventInjector::advance(0.3);
    picture("face-sheet");
    // Row tags count positions in alarmTypeList, so 1 is "FaceDet", the type already set. Unlike
    // the mode sheet, this one sends the command anyway. Position 0 then picks "MaskDet".
    input->tap(sheet()->viewWithTag(SAActionSheetView::rowTagBase + 1));
    written(1, "ivp_facercg_set_param");
    EXPECT_EQ(commands("ivp_facercg_set_param")[0]["param"]["alarmType"], PlistValue("FaceDet"));
    tapRow(SASecondAlarmRowFaceType);
    input->tap(sheet()->viewWithTag(SAActionSheetView::rowTagBase + 0));
    written(2, "ivp_facercg_set_param");
    EXPECT_EQ(kept("cmd:ivp_facercg")["alarmType"], PlistValue("MaskDet"));
    EXPECT_EQ(rowOf(SASecondAlarmRowFaceType)->content, text("second_have_mouth"));
}

TEST_F(SecondAlarmRowActionsTest, SubPagesGetTheirInputsAndTheirResultsAreStored) {
    keep("cmd:mdetect", {{"bEnable", true}, {"sensitivity", 20}, {"maxRectW", 8192}, {"maxRectH", 8192}});
    openAlarm();
    // The baseline for telling results that are merely stored from those that also redraw the
    // rows.
    const int rebuilds = page->rebuildCount();

    // The motion area editor: its result stored without a rebuild.
    tapRow(SASecondAlarmRowArea);
    auto area = pushed<QZCSecondAlarmAreaViewController>();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->deviceModel(), page->channelModel());
    // Calling the block the page installed stands in for a successful save in the editor, so no
    // command goes to the device.
    area->setSuccessBlock()(NSDictionary{{"bEnable", true}, {"sensitivity", 77}});
    EXPECT_EQ(page->alarmData().resultMuDic["sensitivity"], PlistValue(77));
    EXPECT_EQ(page->rebuildCount(), rebuilds);
    navigation->popViewControllerAnimated(false);
    settle();

    // The schedule editor gets a copy; what the device accepted comes back, again without a rebuild.
    tapRow(SASecondAlarmRowSchedule);
    auto schedule = pushed<QZCSecondAlarmTimeVController>();
    ASSERT_TRUE(schedule);
    ASSERT_TRUE(schedule->mdetectMuDic());
    // The camera still has 20, so 77 can come from nowhere but the area editor's result. The
    // page's own dictionary is what feeds the next sub-page, and a result that was not stored
    // would be overwritten by the schedule's save.
    EXPECT_EQ(schedule->mdetectMuDic()->at("sensitivity"), PlistValue(77));
    schedule->setSuccessBackBlock()(NSDictionary{{"bEnable", true}, {"sensitivity", 78}});
    EXPECT_EQ(page->alarmData().resultMuDic["sensitivity"], PlistValue(78));
    EXPECT_EQ(page->rebuildCount(), rebuilds);
    navigation->popViewControllerAnimated(false);
    settle();

    // The light page: type 0 for motion; its handler stores and rebuilds, so the light text follows.
    tapRow(SASecondAlarmRowLight);
    auto light = pushed<GYLightAlarmVC>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type(), 0);
    EXPECT_EQ(light->resultMuDic(), page->alarmData().resultMuDic);
    // Starts from a copy of the stored dictionary and adds the light to it, so the other motion
    // settings are still there when the handler stores the result.
    NSDictionary lit = page->alarmData().resultMuDic;
    lit["WhiteLight"] = PlistValue::dictionary({{"bEnable", 1}, {"Strength", 0}});
    light->lightAlarmVCHandler()(lit);
    EXPECT_GT(page->rebuildCount(), rebuilds);
    EXPECT_EQ(rowOf(SASecondAlarmRowLight)->content, text("Light_effect_alarm_low"));
    navigation->popViewControllerAnimated(false);
    settle();

    // The sound list: a copy of the hardware information.
    tapRow(SASecondAlarmRowSounds);
    auto sounds = pushed<QZCSecondAlarmRecordListVController>();
    ASSERT_TRUE(sounds);
    // Compares contents, so a copy satisfies it.
    EXPECT_EQ(sounds->deviceInfoDic(), page->alarmData().infoResultDic);
    EXPECT_TRUE(sounds->deviceInfoDic().at("bAlarmSoundSupport").boolValue());
    navigation->popViewControllerAnimated(false);
    settle();

    // A block outliving the page does nothing.
    std::weak_ptr<SASecondAlarmSetVC> gone = page;
    navigation->popToRootViewControllerAnimated(false);
    page.reset();
    answered();
    ASSERT_FALSE(gone.lock());
    area->setSuccessBlock()(NSDictionary{{"sensitivity", 1}});
    light->lightAlarmVCHandler()(NSDictionary{});
}

TEST_F(SecondAlarmRowActionsTest, TheCoverModesLightAndScheduleGoToTheCoverDictionary) {
    // The cover mode needs its own flag on and the other modes off. The face flag is stored
    // separately because the helper leaves it alone.
    armOnly("cmd:ivp_hide", "bEnable");
    keep("cmd:ivp_facercg", {{"bIVPFaceRCGEn", false}});
    openAlarm();
    ASSERT_EQ(page->currentAlarmMode(), SASecondAlarmModeCover);
    tapRow(SASecondAlarmRowLight);
    auto light = pushed<GYLightAlarmVC>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type(), 1);
    // The light page reports type 1 here instead of 0, and the result has to land in the cover
    // dictionary. The row shows the middle text for a strength of 50, where the motion test saw
    // the low text for 0.
    light->lightAlarmVCHandler()(NSDictionary{{"bEnable", true}, {"WhiteLight", PlistValue::dictionary({{"bEnable", 1}, {"Strength", 50}})}});
    EXPECT_EQ(rowOf(SASecondAlarmRowLight)->content, text("Light_effect_alarm_middle"));
    navigation->popViewControllerAnimated(false);
    settle();
    tapRow(SASecondAlarmRowSchedule);
    auto schedule = pushed<QZCSecondHideAlarmTimeViewController>();
    ASSERT_TRUE(schedule);
    // The schedule is held by pointer, so it is checked before the member is read through it.
    ASSERT_TRUE(schedule->hideMuDic());
    EXPECT_TRUE(schedule->hideMuDic()->at("bEnable").boolValue());
    navigation->popViewControllerAnimated(false);
    settle();
}

TEST_F(SecondAlarmRowActionsTest, PicturesOfEachModesRowsWithAllAbilitiesAndNone) {
    openAlarm();
    // Taken once, so each picture starts from the same loaded state and not from what the previous
    // round changed.
    const SASecondAlarmData loaded = page->alarmData();
    const struct {
        const char* name;
        int32_t mode;
    } modes[] = {{"motion", 0}, {"area", 1}, {"face", 2}, {"cover", 3}, {"ebike", 4}, {"none", 5}};
    for (bool all : {true, false}) {
        for (const auto& one : modes) {
            SASecondAlarmData data = loaded;
            // Copying the data copies just the pointer to the e-bike dictionary. Without a fresh
            // dictionary, setting its enable flag below would change the loaded state as well and
            // carry over into the next rounds.
            data.electricVehicleResultDic = std::make_shared<NSDictionary>(*loaded.electricVehicleResultDic);
            // Each dictionary is matched to its mode number: 0 for motion, 1 for area, 3 for
            // cover. For mode 1 the flags become false, true, false. For mode 5 no flag is set
            // here or below, which gives the page with no alarm on.
            for (NSDictionary* dic : {&data.resultMuDic, &data.areaLionResultDic, &data.hideResultDic}) {
                (*dic)["bEnable"] = one.mode == (dic == &data.resultMuDic ? 0 : dic == &data.areaLionResultDic ? 1 : 3);
            }
            data.faceResultDic["bIVPFaceRCGEn"] = one.mode == 2;
            (*data.electricVehicleResultDic)["enable"] = one.mode == 4;
            data.supportResultDic["bTemperatureSupport"] = false;
            // The second pass removes the hardware information, the audio abilities and the list
            // of face types, so the rows that depend on them can be compared with the first pass.
            if (!all) {
                data.infoResultDic.clear();
                data.audioAbilityDic.clear();
                data.faceResultDic.erase("alarmTypeList");
            }
            // alarmData() hands out a reference, so this replaces the page's own data. The rows
            // and the mode do not follow until allDataStartHandle() has run.
            page->alarmData() = data;
            page->allDataStartHandle();
            settle();
            // Checked before the snapshot, so a picture is not saved under the name of a mode the
            // page is not in. Names come out as "motion-all" or "ebike-none".
            ASSERT_EQ(page->currentAlarmMode(), one.mode) << one.name;
            picture(std::string(one.name) + (all ? "-all" : "-none"));
        }
    }
}

}  // namespace SecondAlarmRowActionsTesting
