// The cloud-protocol alarm output page against the local cloud's camera over the relay: its rows by ability,
// the read and the copy it leaves in the user defaults, the volume picker and the switch as the device then
// keeps them, refusals, an offline device and a lost request, and the rows' pages. Pictures of the page with
// and without the volume row.

#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "alarm/settings/SADeviceAlarmOutputSetVC.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "alarm/sounds/SARecordListViewController.h"
#include "CloudAlarmTestSupport.h"
#include "messages/model/SAMessageTools.h"
#include "settings/SADeviceSetVC.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceSetTable.h"

namespace CloudAlarmOutputTesting {

using namespace SettingsTest;
using namespace CloudAlarmTest;

// Drives the alarm output page as a user would and compares what its cells show, what it sends
// over the relay and what the camera then keeps. A test prepares the cloud, opens the page on a
// row whose abilities decide about the volume row, taps, waits for the request to finish and reads
// the results. The page's soundDict is the centre: a read fills it, the rows share it, a set sends
// its members, and a failed set has its change taken back.
const char* const kOutputTransCmd = kTransCmd;

// Holds the page under test and the texts it passed to its opener. Call open before the helpers
// that look up rows or tap, as they use page without a null check; a further open replaces the
// page.
class CloudAlarmOutputPageTest : public CloudAlarmPageTest {
protected:
    // A picker still up, as after a failed check, is cancelled while window and page exist; the
    // page is let go before the base class takes its part down.
    void TearDown() override {
        if (auto shown = picker()) shown->btnClick(shown->cancelBtn());
        page.reset();
        SettingsPageTest::TearDown();
    }
    // The abilities go into the row's own facts, not onto the cloud, and replace any list there.
    // "alarmvolumecontrol" is the one that brings the volume row.
    SADeviceSetModel::Ptr outputRow(bool volumeControl) {
        auto row = cameraRow();
        PlistValue::Array abilities = {PlistValue("motiondetect"), PlistValue("alarmsound")};
        if (volumeControl) abilities.push_back(PlistValue("alarmvolumecontrol"));
        (*row->dict)["channelAbility"] = PlistValue(abilities);
        return row;
    }
    // The page pushed and its read answered.
    void open(const SADeviceSetModel::Ptr& row, bool answered = true) {
        // Row and block are set before the push, so the first read knows its channel and can
        // report a failure to told.
        page = NSNew<SADeviceAlarmOutputSetVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        push(page);
        if (answered) {
            ASSERT_TRUE(idle());
        }
        settle(0.3);
    }
    void script(const std::string& method, const PlistValue& how) {
        cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, how);
    }
    // What the device now answers to "ao_get_param".
    PlistValue deviceAudio() { return read(SADeviceSendCmdRequest::deviceGetSoundWithParame, PlistValue::dictionary({{"channelid", PlistValue(0LL)}})); }
    // Finds the cell by its row's content key and not by position, since the volume row may be
    // missing. Null comes back for an unknown key and for a cell of another class.
    SADeviceSetDetailCell::Ptr cellOf(const std::string& key) {
        const auto& sections = page->sources();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].size(); ++r)
                if (sections[s][r]->contentKey == key)
                    return std::dynamic_pointer_cast<SADeviceSetDetailCell>(
                        page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s))));
        return nullptr;
    }
    // Gives no path when the key has no row, as for "alarmVolume" without volume control; tests
    // that dereference the result directly rely on having opened the page with it.
    std::optional<NSIndexPath> pathOf(const std::string& key) {
        const auto& sections = page->sources();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].size(); ++r)
                if (sections[s][r]->contentKey == key) return NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s));
        return std::nullopt;
    }
    std::shared_ptr<SADeviceSetSensitivityVC> picker() {
        for (auto shown = window->rootViewController(); shown; shown = shown->presentedViewController())
            if (auto found = std::dynamic_pointer_cast<SADeviceSetSensitivityVC>(shown)) return found;
        return nullptr;
    }
    // The volume row tapped, the picker moved to the value and confirmed, the set answered.
    void pickVolume(float value) {
        const auto path = pathOf("alarmVolume");
        ASSERT_TRUE(path);
        page->didSelectRowAtIndexPath(*page->tableView(), *path);
        auto shown = picker();
        ASSERT_TRUE(shown);
        // In UIKit a slider value set from code sends no change event, so the picker's handler is
        // called by hand before the confirm.
        shown->slider()->setValue(value);
        shown->valueChanged(shown->slider());
        // Counted once the picker is open and before the confirm. Waiting for idle clients alone
        // could end at once, before the set has started; a higher count shows that it has gone
        // out.
        const size_t before = sent(kOutputTransCmd).size();
        shown->btnClick(shown->sureBtn());
        ASSERT_TRUE(waitFor([&] { return sent(kOutputTransCmd).size() > before && NimbravaTest::serviceClientsIdle(); }, 20));
        settle(0.3);
    }
    void tapSoundSwitch(bool recorded = true) {
        auto cell = cellOf("alarmSound");
        ASSERT_TRUE(cell);
        const size_t before = sent(kOutputTransCmd).size();
        cell->switchClick();
        ASSERT_TRUE(waitFor([&] { return (!recorded || sent(kOutputTransCmd).size() > before) && NimbravaTest::serviceClientsIdle(); }, 20));
        settle(0.3);
    }
    void letTheToastGo() {
        // Moves the loop past the toast's own display time plus 1, so a later check does not read
        // the old text.
        if (SVProgressHUD::isVisible()) loop->advance(SVProgressHUD::displayDurationForString(hudText()) + 1);
    }
    // A section without rows stays in the result as an empty list, so a page with an empty second
    // section differs from a page with one section.
    std::vector<std::vector<std::string>> shownKeys() const {
        std::vector<std::vector<std::string>> keys;
        for (const auto& section : page->sources()) {
            keys.emplace_back();
            for (const auto& row : section) keys.back().push_back(row->contentKey);
        }
        return keys;
    }
    PlistValue cached() const {
        return NSUserDefaults::standardUserDefaults()->objectForKey(SADeviceAlarmOutputSetVC::cacheKey(cloudCamera, "0"));
    }

    SADeviceAlarmOutputSetVC::Ptr page;
    // open leaves earlier entries in place, so a test that opens the page repeatedly clears them
    // where they would disturb a check.
    std::vector<std::string> told;
};

TEST_F(CloudAlarmOutputPageTest, TheVolumeRowShowsOnlyWithVolumeControlAndTheHiddenRowNever) {
    const struct Case {
        const char* what;
        bool volumeControl;
        std::vector<std::vector<std::string>> keys;
        const char* picture;
    } cases[] = {
        {"with volume control", true, {{"alarmSound", "alarmSoundList"}, {"alarmVolume"}}, "alarm-output-volume.png"},
        {"without it", false, {{"alarmSound", "alarmSoundList"}, {}}, "alarm-output-no-volume.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(outputRow(c.volumeControl));
        EXPECT_EQ(page->title(), localized("device_alarm_outputSet"));
        EXPECT_EQ(shownKeys(), c.keys);
        EXPECT_EQ(page->tableView()->numberOfSections(), 2);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), NSInteger(c.keys[1].size()));
        for (const auto& section : page->sources())
            for (const auto& row : section) {
                // Both checks compare addresses, not contents: the rows must share the opener's
                // facts and the page's settings, so that a change made in one place is seen by all
                // of them.
                EXPECT_EQ(row->dict, page->setModel()->dict) << row->contentKey << ": the opener's facts";
                EXPECT_EQ(row->soundDict.get(), &page->soundDict()) << row->contentKey << ": the page's settings";
            }
        auto header = page->viewForHeaderInSection(*page->tableView(), 1);
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->subviews().empty()) << "a header without text";
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*page->tableView(), 1), c.volumeControl ? 10 : 0.01);
        picture(c.picture);
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudAlarmOutputPageTest, TheReadFillsTheRowsAndLeavesTheSettingsForTheSoundPages) {
    for (long long rate : {8000LL, 16000LL}) {
        SCOPED_TRACE(rate);
        // Takes back the round before, recorded commands included, as the check below expects
        // exactly one read.
        cloud().reset();
        // Gain and switch are stored for channel 0 and the rate for the device as a whole; the
        // page must find them joined in one answer.
        cloud().setDeviceSetting(cloudCamera, 0, "cmd:ao", PlistValue::dictionary({{"aoGain", PlistValue(80LL)}, {"bEnable", PlistValue(true)}}));
        cloud().setDeviceSetting(cloudCamera, -1, "aoSampleRate", PlistValue(rate));
        open(outputRow(true));
        const auto reads = commands("ao_get_param");
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0]["param"]["channelid"], PlistValue(0LL));
        // The relay request names serial and channel as text, while the device command inside it
        // carries the channel as the number 0.
        const PlistValue body = sent(kOutputTransCmd).back();
        EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
        EXPECT_EQ(body["channelId"].stringValue(), "0");
        EXPECT_EQ(page->soundDict().at("aoGain"), PlistValue(80LL));
        EXPECT_EQ(page->soundDict().at("sampleRate"), PlistValue(rate));
        auto volume = cellOf("alarmVolume");
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->rightLab()->text(), "80%");
        auto sound = cellOf("alarmSound");
        ASSERT_TRUE(sound);
        EXPECT_TRUE(sound->switchBtn()->isSelected());
        EXPECT_EQ(cached(), PlistValue(page->soundDict())) << "the sound pages read the rate from here";
        EXPECT_EQ(cached()["sampleRate"], PlistValue(rate));
        EXPECT_TRUE(told.empty());
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudAlarmOutputPageTest, APickedVolumeGoesAsItsWholePartWithEverySettingRead) {
    cloud().setDeviceSetting(cloudCamera, 0, "cmd:ao", PlistValue::dictionary({{"aoGain", PlistValue(80LL)}, {"bEnable", PlistValue(true)}}));
    open(outputRow(true));
    auto shownPicker = [&] {
        page->didSelectRowAtIndexPath(*page->tableView(), *pathOf("alarmVolume"));
        return picker();
    };
    auto shown = shownPicker();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titles(), localized("device_set_AlarmSound"));
    EXPECT_EQ(shown->defaultValue(), 80);
    EXPECT_EQ(shown->minValue(), 0);
    EXPECT_EQ(shown->maxValue(), 100);
    // Opening and cancelling must leave no set behind, so the single set counted further down
    // comes from the confirm.
    shown->btnClick(shown->cancelBtn());
    settle();
    EXPECT_TRUE(commands("ao_set_param").empty()) << "cancel sends nothing";

    // 42.7 is cut to 42, not rounded to 43. The set carries all three members, with switch and
    // rate as they were read, though the gain alone changed.
    pickVolume(42.7f);
    const auto sets = commands("ao_set_param");
    ASSERT_EQ(sets.size(), 1u);
    const PlistValue& param = sets[0]["param"];
    EXPECT_EQ(param["channelid"], PlistValue(0LL));
    EXPECT_EQ(param["audioAttr"], PlistValue::dictionary({{"aoGain", PlistValue(42LL)}, {"bEnable", PlistValue(true)}, {"sampleRate", PlistValue(8000LL)}}));
    EXPECT_EQ(cellOf("alarmVolume")->rightLab()->text(), "42%");
    EXPECT_EQ(deviceAudio()["aoGain"], PlistValue(42LL)) << "the device keeps it";
    // Page and device are at 42 by now, but the copy in the user defaults still has the 80 of the
    // last read.
    EXPECT_EQ(cached()["aoGain"], PlistValue(80LL)) << "the copy follows reads only";
}

TEST_F(CloudAlarmOutputPageTest, AVolumeOutsideTheRangeOpensThePickerAtItsEnd) {
    for (long long gain : {150LL, -20LL}) {
        SCOPED_TRACE(gain);
        open(outputRow(true));
        // Written straight into the page's settings after the read, so the device's own limits
        // play no part. 150 must open the picker at 100 and -20 at 0.
        page->soundDict()["aoGain"] = PlistValue(gain);
        page->didSelectRowAtIndexPath(*page->tableView(), *pathOf("alarmVolume"));
        auto shown = picker();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->defaultValue(), gain > 100 ? 100 : 0);
        shown->btnClick(shown->cancelBtn());
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudAlarmOutputPageTest, TheSoundSwitchSendsItsNewStateAndTheDeviceKeepsIt) {
    // Without a volume row the gain is still among the settings, so the set for the switch must
    // carry the 60 that was read.
    open(outputRow(false));
    EXPECT_FALSE(cellOf("alarmSound")->switchBtn()->isSelected());
    tapSoundSwitch();
    auto sets = commands("ao_set_param");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["param"]["audioAttr"]["bEnable"], PlistValue(true));
    EXPECT_EQ(sets[0]["param"]["audioAttr"]["aoGain"], PlistValue(60LL)) << "with what was read";
    EXPECT_EQ(deviceAudio()["bEnable"], PlistValue(true));
    tapSoundSwitch();
    EXPECT_EQ(deviceAudio()["bEnable"], PlistValue(false));
    EXPECT_EQ(page->soundDict().at("bEnable"), PlistValue(false));
    EXPECT_TRUE(told.empty());
}

TEST_F(CloudAlarmOutputPageTest, AnOfflineDeviceShowsItsTextTellsTheOpenerAndKeepsTheCopy) {
    const PlistValue earlier = PlistValue::dictionary({{"aoGain", PlistValue(33LL)}});
    NSUserDefaults::standardUserDefaults()->setObject(earlier, SADeviceAlarmOutputSetVC::cacheKey(cloudCamera, "0"));
    script("ao_get_param", PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}));
    open(outputRow(true));
    EXPECT_EQ(hudText(), SAMessageTools::getCodeMessageWithCode(3004));
    // Guards the check above, which two empty texts would also pass.
    EXPECT_FALSE(hudText().empty());
    EXPECT_EQ(told, std::vector<std::string>{"3"});
    EXPECT_EQ(cached(), earlier);
    EXPECT_TRUE(page->soundDict().empty());
    letTheToastGo();

    // A set the offline device does not take: the switch shows the old state again.
    script("ao_get_param", PlistValue());
    // Reads are answered again, but the page is not opened anew, so its settings are still empty
    // when the switch is tapped.
    script("ao_set_param", PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}));
    tapSoundSwitch();
    EXPECT_EQ(told, (std::vector<std::string>{"3", "3"}));
    EXPECT_FALSE(cellOf("alarmSound")->switchBtn()->isSelected());
    // The member must be gone and not merely false: nothing had been read before the tap, so
    // taking the change back means removing what it added.
    EXPECT_FALSE(page->soundDict().count("bEnable"));
}

TEST_F(CloudAlarmOutputPageTest, ARefusedOrLostChangeIsTakenBackAndTheNextSendsOnlyWhatTheDeviceKeeps) {
    const struct Case {
        // The device's 32602 comes out as the text of 1001, while -5 and an unreadable answer
        // share that of 1004. For the lost request no text is compared.
        const char* what;
        PlistValue script;
        bool lost;
        std::string text;
    } cases[] = {
        {"refused as out of range", PlistValue::dictionary({{"errorcode", PlistValue(32602LL)}}), false, SAMessageTools::getCodeMessageWithCode(1001)},
        {"another device code", PlistValue::dictionary({{"errorcode", PlistValue(-5LL)}}), false, SAMessageTools::getCodeMessageWithCode(1004)},
        {"an answer that does not read", PlistValue::dictionary({{"unreadable", PlistValue(true)}}), false, SAMessageTools::getCodeMessageWithCode(1004)},
        {"lost on the way", PlistValue(), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        told.clear();
        open(outputRow(true));
        // Set after open, since the drop works on the relay operation that the page's first read
        // uses as well.
        if (c.lost) cloud().force(dropped(kOutputTransCmd));
        else script("ao_set_param", c.script);
        pickVolume(25);
        if (!c.lost) {
            EXPECT_EQ(hudText(), c.text);
        }
        EXPECT_EQ(page->soundDict().at("aoGain"), PlistValue(60LL)) << "the device's value again";
        EXPECT_EQ(cellOf("alarmVolume")->rightLab()->text(), "60%");
        EXPECT_TRUE(told.empty());
        letTheToastGo();
        // Clears the drop or the script, so that the read and the next set get through.
        cloud().reset();
        EXPECT_EQ(deviceAudio()["aoGain"], PlistValue(60LL));
        script("ao_set_param", PlistValue());
        // The switch makes a good next set because it sends the gain along: 60 must go out, where
        // a page that had kept the failed 25 would send that.
        tapSoundSwitch();
        const auto sets = commands("ao_set_param");
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ(sets.back()["param"]["audioAttr"]["aoGain"], PlistValue(60LL)) << "the refused volume is not sent as taken";
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudAlarmOutputPageTest, TheSoundListRowOpensTheListWithItsRowAndNoRefreshBlock) {
    open(outputRow(true));
    const auto path = pathOf("alarmSoundList");
    ASSERT_TRUE(path);
    page->didSelectRowAtIndexPath(*page->tableView(), *path);
    settle(0.5);
    auto list = std::dynamic_pointer_cast<SARecordListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->setModel(), SADeviceSetTable::rowAt(page->sources(), path->section, path->row));
    // The list gets no way to call back to this page, unlike the page itself, whose block open
    // sets.
    EXPECT_FALSE(list->refreshVoidBlock());
    // A row naming a page outside the page's table opens nothing.
    EXPECT_EQ(SADeviceSetTable::makePage(SADeviceAlarmOutputSetVC::pageMakers(), "SADeviceSetVC"), nullptr);
}

TEST_F(CloudAlarmOutputPageTest, TheSettingsPageOpensItFromItsAlarmOutputRow) {
    // Opening the page takes two entries that agree: the row's vc text in the "Deviceinfo" table
    // and a maker under that same text. The maker is checked here, the text in the loops below.
    EXPECT_TRUE(std::dynamic_pointer_cast<SADeviceAlarmOutputSetVC>(
        SADeviceSetTable::makePage(SADeviceSetVC::pageMakers(), "SADeviceAlarmOutputSetVC")));
    // Without this flag the loops would pass on a table that has no such row.
    bool found = false;
    for (const auto& section : SADeviceSetTable::readTable("Deviceinfo"))
        for (const auto& row : section) {
            if (row->title == "device_alarm_outputSet") {
                found = true;
                EXPECT_EQ(row->vc, "SADeviceAlarmOutputSetVC");
            }
            if (row->title == "device_intell_deploy") {
                EXPECT_EQ(row->vc, "SADeviceDeployVC");
            }
        }
    EXPECT_TRUE(found);
}

}  // namespace CloudAlarmOutputTesting
