// The first-generation alarm page against the local cloud's simulated camera over a linked window: its rows and
// how they are drawn from the basic information, each switch and the sensitivity as the device receives them,
// the guards on the manual clock, the reports of a device with and without "MobileQuality", and reports of
// another window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "alarm/schedules/QZCAlarmTimeViewController.h"
#include "alarm/settings/QZCAlarmSettingCell.h"
#include "alarm/settings/QZCAlarmSettingViewController.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "app/alarm/FirstGenerationAlarmTestSupport.h"
#include "common/hud/STProgressHUD.h"

namespace FirstAlarmPageTests {

using namespace FirstGenerationAlarmTest;
using Page = QZCAlarmSettingViewController;

// Drives the alarm page by taps and checks three sides of it: what the rows show, which packets
// the window carried and what the camera kept. A typical test links the window, opens the page,
// waits for the two answers of its appearance, marks the sent packets, taps, and waits for a total
// of reports. That total counts from the page's start, so the numbers in a test build on those two
// answers and shift when a step is added before them. The guards run on the loop's manual clock,
// which is advanced past their end after each test.
class FirstGenerationAlarmPageTest : public AlarmPageTest {
protected:
    void TearDown() override {
        // A test that stopped early may leave the sensitivity picker presented over the page, so
        // it is dismissed first. The page is null when a test never called open().
        if (page) {
            if (auto shown = picker()) shown->dismissViewControllerAnimated(false);
            page.reset();
        }
        // The longest guard ends within 21 s.
        loop->advance(22);
        // The loop and the window used above belong to the base fixture, so its own teardown comes
        // last.
        AlarmPageTest::TearDown();
    }
    // The page over a root page on the window; waits for the two answers of its appearance when linked.
    Page::Ptr open(Page::Items info = {}, bool answered = true) {
        page = NSNew<Page>();
        // Model, channel and information have to be in place before the push, because the push
        // already lays the rows out and sends the first requests.
        page->setDeviceModel(cameraModel);
        page->selectChannel = kWindow;
        page->deviceInfoDict = std::move(info);
        pushOverRoot(page);
        // Taken right after the push, before the loop runs on: the answers awaited below remove
        // the spinner, so a test could not see it once open() has returned.
        spinnerAtOpen = spinnerShows();
        if (answered) {
            // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value. After a timeout the test goes on with the page as it is.
            EXPECT_TRUE(reported(page, 2));
        }
        settle(0.1);
        return page;
    }
    // Gives null when the table has no cell for the row or the cell is of another class, so
    // callers that go on to use its parts check it first or rely on the row being there.
    QZCAlarmSettingCell::Ptr cell(NSInteger row) const {
        return std::dynamic_pointer_cast<QZCAlarmSettingCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    // A missing cell or a row without a button reads as off. Where the button itself matters, the
    // tests check checkBtn() separately.
    bool switchOn(NSInteger row) const {
        auto shown = cell(row);
        return shown && shown->checkBtn() && shown->checkBtn()->isSelected();
    }
    // Setting deviceInfoDict directly does not go through a report, so the table is reloaded here,
    // and laid out at once so that cell() finds the new rows.
    void redraw() {
        page->tableView()->reloadData();
        window->layoutIfNeeded();
    }
    // Presses the button inside the cell. The ASSERT leaves only this helper, so a test whose row
    // has no button continues after the failure is recorded.
    void tapSwitch(NSInteger row) {
        auto shown = cell(row);
        ASSERT_TRUE(shown && shown->checkBtn()) << row;
        shown->checkBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    }
    // Calls the page's selection method directly and so passes by the cell's
    // isUserInteractionEnabled(). A row that does nothing on this call is refused by the page
    // itself, not by a disabled cell.
    void tapRow(NSInteger row) { page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, 0)); }
    // Follows the chain of presented controllers from the window's root, because the picker is
    // presented over the page and not pushed on the navigation stack. Null means that no picker is
    // up.
    std::shared_ptr<SADeviceSetSensitivityVC> picker() const {
        for (auto shown = window->rootViewController(); shown; shown = shown->presentedViewController())
            if (auto found = std::dynamic_pointer_cast<SADeviceSetSensitivityVC>(shown)) return found;
        return nullptr;
    }
    // The packets sent since the mark.
    std::vector<Packet> since(size_t mark) const {
        auto all = sent();
        return mark >= all.size() ? std::vector<Packet>{} : std::vector<Packet>(all.begin() + std::ptrdiff_t(mark), all.end());
    }
    // A report of the window as the player SDK hands it on: its header fields and text.
    void report(int ch, int type, int count, int id, int extend, const std::string& text) {
        // The count is read before the call, so the wait ends with this report and not with an
        // earlier one. The page counts reports of other windows too, which is why this also works
        // for a channel it ignores.
        const size_t before = page->reportCount();
        page->nimbravaSendDataCallBackChannel(ch, 1, {{"packet_type", type}, {"packet_count", count}, {"packet_id", id},
                                                      {"extend_type", extend}, {"msg", PlistValue(text)}});
        ASSERT_TRUE(reported(page, before + 1));
    }

    Page::Ptr page;
    bool spinnerAtOpen = false;
};

// ---- The rows ----

TEST_F(FirstGenerationAlarmPageTest, TheRowsTheTableAndWhatEachAppearanceAsks) {
    ASSERT_TRUE(link(kWindow));
    open();
    EXPECT_TRUE(spinnerAtOpen);
    // The order is part of the check: the basic information is asked for first, the sensitivity
    // second. These are the two requests whose answers open() waits for.
    EXPECT_EQ(sent(), (std::vector<Packet>{basicInfo(), sensitivityRead()}));
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the answers took the spinner";
    EXPECT_EQ(page->title(), localized("alarm_set"));
    struct Row {
        const char *title, *icon;
        uint64_t type;
    };
    // The position in this list is the row number used by tapRow(), tapSwitch() and cell()
    // throughout: 0 time, 1 alarm, 2 motion, 3 sensitivity, 4 sound.
    const std::vector<Row> rows{{"protect_time", "protect_time_Icon", GYNMoreSetting::kTime},
                                {"alarm_push", "alarm_push_Icon", GYNMoreSetting::kSwitch},
                                {"catch_move", "catch_move_Icon", GYNMoreSetting::kSwitch},
                                {"catch_move_sensitivity", "move_detection_sensitivity_Icon", GYNMoreSetting::kValue},
                                {"start_alarm_sound", "start_alarm_sound_Icon", GYNMoreSetting::kSwitch}};
    ASSERT_EQ(page->arrayList().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(page->arrayList()[i]->itemName, localized(rows[i].title)) << i;
        EXPECT_EQ(page->arrayItem()[i], localized(rows[i].title)) << i;
        EXPECT_EQ(page->arrayList()[i]->iconName, rows[i].icon) << i;
        EXPECT_EQ(page->arrayList()[i]->type, rows[i].type) << i;
    }
    auto table = page->tableView();
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 15);
    EXPECT_EQ(page->heightForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(2, 0)), 48);
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_TRUE(sameColour(table->backgroundColor(), 249, 249, 249));
    EXPECT_EQ(table->frame(), page->view()->bounds());

    const CGFloat width = lvScreenWidth();
    auto time = cell(0);
    ASSERT_TRUE(time && time->timeLabel());
    EXPECT_EQ(time->UITableViewCell::reuseIdentifier(), "cellIndentifiy");
    EXPECT_EQ(time->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(time->timeLabel()->text(), localized("AllDay")) << "the device's default is all day";
    // On a screen 375 wide the label runs from 190 to 340, which leaves 35 at the right edge
    // beside the disclosure indicator.
    EXPECT_EQ(time->timeLabel()->frame(), CGRectMake(width - 185, 0, 150, 48));
    EXPECT_EQ(time->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    EXPECT_EQ(time->labelTitle()->frame(), CGRectMake(15, 0, 200, 48));
    EXPECT_FALSE(time->checkBtn());
    // Rows 0 and 3 show text and have no part in this loop. The button's tag must equal its row,
    // and its right edge lies 15 from the screen's edge (60 - 45), the same margin as the title
    // has on the left.
    for (NSInteger row : {1, 2, 4}) {
        auto shown = cell(row);
        ASSERT_TRUE(shown && shown->checkBtn()) << row;
        EXPECT_EQ(shown->checkBtn()->frame(), CGRectMake(width - 60, 7, 45, 25)) << row;
        EXPECT_EQ(shown->checkBtn()->tag(), row);
        EXPECT_FALSE(shown->checkBtn()->isSelected()) << row;
        EXPECT_EQ(shown->accessoryType(), UITableViewCellAccessoryNone) << row;
        EXPECT_FALSE(shown->iconImageView()->superview()) << "made, never shown";
    }
    auto value = cell(3);
    ASSERT_TRUE(value && value->desLabelTitle());
    EXPECT_EQ(value->desLabelTitle()->text(), "3") << "the device's default sensitivity";
    EXPECT_EQ(value->desLabelTitle()->textAlignment(), NSTextAlignmentRight);
    picture("alarm-first-off.png");

    // The protection time page gets the window, the channel and the information; coming back asks again.
    const size_t mark = sent().size();
    tapRow(0);
    settle();
    auto times = std::dynamic_pointer_cast<QZCAlarmTimeViewController>(navigation->topViewController());
    ASSERT_TRUE(times);
    EXPECT_EQ(times->selectChannel, kWindow);
    EXPECT_EQ(times->deviceModel(), cameraModel);
    EXPECT_EQ(times->deviceInfoDict.at("SerialNumber"), firstCamera);
    ASSERT_TRUE(reported(times, 1));
    navigation->popViewControllerAnimated(false);
    settle();
    // The first request is the time page's own, the other two come from this page appearing again.
    // With the two answers from open() this page then stands at four reports.
    EXPECT_EQ(since(mark), (std::vector<Packet>{basicInfo(), basicInfo(), sensitivityRead()}));
    EXPECT_TRUE(reported(page, 4));
}

// How the rows are drawn from the information; a window without a connection says so and sends nothing that
// could answer.
TEST_F(FirstGenerationAlarmPageTest, TheRowsAreDrawnFromTheInformation) {
    // The window is not linked, so there are no answers to wait for and the rows below depend on
    // nothing but the information each case puts in.
    open({}, false);
    settle();
    EXPECT_EQ(hudText(), localized("device_not_connected"));
    struct Case {
        Page::Items info;
        std::string time;
        bool alarm, motion, motionTouchable, sound;
        std::string sensitivity;
    };
    // The alarm is on for "1" but not for "2", while motion and sound count "2" as on. Motion also
    // needs the alarm: with "2" and "1" in the fifth case both are drawn off. The full day
    // 00:00:00-23:59:59 becomes the all-day text, but 00:00:00-00:00:00 is shown as it stands. The
    // last case follows one with sensitivity 57 and expects "1", so an older value must not
    // linger.
    const std::vector<Case> cases{
        {{}, localized("AllDay"), false, false, false, false, "1"},
        {{{"alarmTime0", "00:00:00-23:59:59"}}, localized("AllDay"), false, false, false, false, "1"},
        {{{"alarmTime0", "08:00:00-18:30:00"}}, "08:00:00-18:30:00", false, false, false, false, "1"},
        {{{"alarmTime0", "00:00:00-00:00:00"}}, "00:00:00-00:00:00", false, false, false, false, "1"},
        {{{"bAlarmEnable", "2"}, {"bMDEnable", "1"}}, localized("AllDay"), false, false, false, false, "1"},
        {{{"bAlarmEnable", "1"}, {"bMDEnable", "2"}, {"bAlarmSound", "2"}, {"nMDSensitivity", "57"}},
         localized("AllDay"), true, true, true, true, "57"},
        {{{"bAlarmEnable", "1"}, {"bMDEnable", "0"}, {"bAlarmSound", "0"}}, localized("AllDay"), true, false, true, false, "1"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::PrintToString(each.info));
        page->deviceInfoDict = each.info;
        redraw();
        EXPECT_EQ(cell(0)->timeLabel()->text(), each.time);
        EXPECT_EQ(switchOn(1), each.alarm);
        EXPECT_EQ(page->openPush(), each.alarm);
        EXPECT_EQ(switchOn(2), each.motion);
        EXPECT_EQ(page->moveIsOn(), each.motion);
        // Whether the motion row can be touched follows the alarm alone. In the last case motion
        // is off and the row is still live, otherwise it could never be turned on.
        EXPECT_EQ(cell(2)->isUserInteractionEnabled(), each.motionTouchable);
        EXPECT_TRUE(each.motionTouchable ? sameColour(cell(2)->labelTitle()->textColor(), 57, 57, 67)
                                         : sameColour(cell(2)->labelTitle()->textColor(), 164, 164, 177));
        // The sensitivity text follows motion as drawn, so it is grey both when motion is off and
        // when the alarm is off, even if the information holds a motion value of "1".
        const bool active = each.motion;
        EXPECT_TRUE(active ? sameColour(cell(3)->desLabelTitle()->textColor(), 57, 57, 67)
                           : sameColour(cell(3)->desLabelTitle()->textColor(), 164, 164, 177));
        EXPECT_EQ(cell(3)->desLabelTitle()->text(), each.sensitivity);
        EXPECT_EQ(switchOn(4), each.sound);
    }
    // A tap does not change the switch's look: only a report does.
    page->deviceInfoDict = {};
    redraw();
    tapSwitch(1);
    EXPECT_FALSE(switchOn(1));
    STProgressHUD::dismiss();
}

TEST_F(FirstGenerationAlarmPageTest, TheSensitivityKeptAsOneForNothingOrZero) {
    open({}, false);
    // Nothing given, zero and text that is no number end at "1", the lowest value the picker
    // offers. Values such as 57 and 100 pass unchanged.
    for (const auto& [given, kept] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "1"}, {"0", "1"}, {"", "1"}, {"abc", "1"}, {"57", "57"}, {"100", "100"}}) {
        page->setTempSensitivity(given);
        EXPECT_EQ(page->tempSensitivity(), kept) << given.value_or("(none)");
    }
}

// ---- Changes, as the device receives them ----

TEST_F(FirstGenerationAlarmPageTest, EachSwitchChangesTheDeviceAndShowsItsNextReport) {
    ASSERT_TRUE(link(kWindow));
    open();
    ASSERT_FALSE(switchOn(1));

    // Marked after open(), so the two requests of the appearance stay out of the comparison.
    size_t mark = sent().size();
    tapSwitch(1);
    EXPECT_TRUE(spinnerShows());
    EXPECT_TRUE(page->timer());
    EXPECT_EQ(page->second(), Page::kGuardCount);
    // Both packets are out before the loop has run again: the page asks for the information at
    // once and does not wait for the set's answer.
    EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet("bAlarmEnable=1;"), basicInfo()}));
    // The alarm group's answer carries no motion keys: one read follows it.
    ASSERT_TRUE(reported(page, 5));
    EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet("bAlarmEnable=1;"), basicInfo(), sensitivityRead()}));
    EXPECT_EQ(kept("bAlarmEnable"), "1");
    EXPECT_TRUE(switchOn(1));
    EXPECT_TRUE(cell(2)->isUserInteractionEnabled());
    EXPECT_FALSE(page->timer()) << "a report stops the guard";
    EXPECT_FALSE(SVProgressHUD::isVisible());

    mark = sent().size();
    // Tapping the row does the same as pressing its button. The answer to a motion set carries the
    // motion keys here, so no extra read follows and the total rises by two, from 5 to 7.
    tapRow(2);
    EXPECT_EQ(since(mark), (std::vector<Packet>{motionSet("bMDEnable=1;"), basicInfo()}));
    ASSERT_TRUE(reported(page, 7));
    EXPECT_EQ(kept("bMDEnable"), "1");
    EXPECT_TRUE(switchOn(2));
    EXPECT_TRUE(page->moveIsOn());
    EXPECT_TRUE(sameColour(cell(3)->labelTitle()->textColor(), 57, 57, 67));

    mark = sent().size();
    tapRow(4);
    // The sound row starts two guards, the switches above one. The alarm group's answer again
    // lacks the motion keys, hence three more reports, from 7 to 10.
    EXPECT_TRUE(page->timer());
    EXPECT_TRUE(page->timer3());
    EXPECT_EQ(page->second(), Page::kGuardCount - 1) << "the second guard ticks once at once";
    ASSERT_TRUE(reported(page, 10));
    EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet("bAlarmSound=1;"), basicInfo(), sensitivityRead()}));
    EXPECT_EQ(kept("bAlarmSound"), "1");
    EXPECT_TRUE(switchOn(4));
    EXPECT_FALSE(page->timer());
    EXPECT_FALSE(page->timer3());
    picture("alarm-first-on.png");

    // Off again from the shown state.
    mark = sent().size();
    tapSwitch(1);
    // Only the first packet is compared, since the information request and the read follow it as
    // in the first change. The value sent is the opposite of what the row shows.
    EXPECT_EQ(since(mark).front(), alarmSet("bAlarmEnable=0;"));
    ASSERT_TRUE(reported(page, 13));
    EXPECT_EQ(kept("bAlarmEnable"), "0");
    EXPECT_FALSE(switchOn(1));
    EXPECT_FALSE(switchOn(2)) << "motion is drawn off under an alarm that is off";
    // The device keeps its motion setting while the page draws it off, so turning the alarm on
    // again would bring the old state back.
    EXPECT_EQ(kept("bMDEnable"), "1");
}

TEST_F(FirstGenerationAlarmPageTest, WithTheAlarmOffTheMotionRowsDoNothing) {
    ASSERT_TRUE(link(kWindow));
    // Motion is on in the device while the alarm stays off. It is kept before open(), so the
    // page's first answers already carry it and the rows are refused because of the alarm, not
    // because motion is off.
    keep("bMDEnable", "1");
    open();
    EXPECT_FALSE(cell(2)->isUserInteractionEnabled());
    const size_t mark = sent().size();
    tapRow(2);
    tapRow(3);
    // Gives a wrongly sent packet or a presented picker time to appear before the checks below
    // find nothing.
    settle();
    EXPECT_TRUE(since(mark).empty());
    EXPECT_FALSE(picker());
    EXPECT_FALSE(page->timer());
}

// No answer: the spinner stays until the guard ends, 21 s for a switch, about 10 s for the alarm sound, and the
// rows show the last report again.
TEST_F(FirstGenerationAlarmPageTest, WithoutAnAnswerTheGuardsEndOnTheManualClock) {
    ASSERT_TRUE(link(kWindow));
    open();
    // Silenced after open(), which needs its two answers.
    script("alarm", "silent");
    script("motion", "silent");
    script("basic_info", "silent");
    // The device now has the alarm on, but the page was last told off. If any answer slipped
    // through, the first row would turn on and the last check of the loop would fail.
    keep("bAlarmEnable", "1");
    struct Case {
        NSInteger row;
        double ends;
    };
    // The sound row's second guard counts the same second() down as the first, which fits its
    // ending after about half the time.
    for (const Case& each : {Case{1, 21}, Case{4, 10}}) {
        SCOPED_TRACE(each.row);
        tapSwitch(each.row);
        ASSERT_TRUE(spinnerShows());
        // For a switch the checks fall at 20.9 s and 21.5 s after the tap, for the sound at 9.9 s
        // and 10.5 s. The margins leave room for the tick that ends the guard.
        loop->advance(each.ends - 0.1);
        EXPECT_TRUE(spinnerShows()) << "still guarded";
        loop->advance(0.6);
        EXPECT_FALSE(spinnerShows()) << "the guard ended";
        EXPECT_FALSE(page->timer3());
        // For the sound row this reaches 22.5 s after the tap, past the 21 s a single guard takes,
        // so the first timer must be gone as well.
        loop->advance(12);
        EXPECT_FALSE(page->timer());
        EXPECT_FALSE(switchOn(each.row)) << "the last report is shown again";
    }
}

TEST_F(FirstGenerationAlarmPageTest, TheSensitivityIsSentAsAWholeNumberAndRead) {
    ASSERT_TRUE(link(kWindow));
    // Alarm and motion are both on before the page opens, because the sensitivity row opens no
    // picker under an alarm that is off.
    keep("bAlarmEnable", "1");
    keep("bMDEnable", "1");
    keep("nMDSensitivity", "42");
    open();
    ASSERT_TRUE(page->moveIsOn());
    tapRow(3);
    settle();
    auto shown = picker();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->titles(), localized("catch_move_sensitivity"));
    EXPECT_EQ(shown->defaultValue(), 42);
    EXPECT_EQ(shown->maxValue(), 100);
    EXPECT_EQ(shown->minValue(), 1);

    // Cancel sends nothing.
    size_t mark = sent().size();
    shown->btnClick(shown->cancelBtn());
    settle();
    EXPECT_TRUE(since(mark).empty());

    // A new picker is presented for the second tap, so the pointer is fetched again. Setting the
    // slider of the cancelled one would change nothing on the page.
    tapRow(3);
    settle();
    shown = picker();
    ASSERT_TRUE(shown);
    // 57.8 is cut to 57, not rounded to 58.
    shown->slider()->setValue(57.8f);
    shown->btnClick(shown->sureBtn());
    EXPECT_TRUE(spinnerShows());
    EXPECT_TRUE(page->timer());
    // Here the read goes out before the basic information, the reverse of what a switch does.
    // Cancel brought no reports, so the total is the two from open() plus these three.
    EXPECT_EQ(since(mark), (std::vector<Packet>{motionSet("nMDSensitivity=57;"), sensitivityRead(), basicInfo()}));
    ASSERT_TRUE(reported(page, 5));
    settle();
    EXPECT_EQ(kept("nMDSensitivity"), "57");
    EXPECT_EQ(cell(3)->desLabelTitle()->text(), "57");
    EXPECT_EQ(page->tempSensitivity(), "57");
}

// ---- Reports ----

// A device that tells no "MobileQuality": the sensitivity comes from its read, a motion change is read again.
TEST_F(FirstGenerationAlarmPageTest, WithoutMobileQualityTheReadGivesTheSensitivity) {
    // Set before the link and the page's first request, so that the information never holds the
    // key.
    cloud().setDeviceSetting(firstCamera, -1, "withoutMobileQuality", PlistValue("1"));
    ASSERT_TRUE(link(kWindow));
    keep("bAlarmEnable", "1");
    keep("nMDSensitivity", "64");
    open();
    EXPECT_FALSE(page->deviceInfoDict.count("MobileQuality"));
    ASSERT_TRUE(page->di());
    EXPECT_EQ(page->di()->at("nMDSensitivity"), "64");
    EXPECT_EQ(page->tempSensitivity(), "64");
    EXPECT_FALSE(SVProgressHUD::isVisible());

    size_t mark = sent().size();
    tapSwitch(2);
    // The acknowledgement (1016) asks for a read; its answer takes the spinner.
    ASSERT_TRUE(reported(page, 5));
    // With "MobileQuality" a motion change needs no read after it; without the key the third
    // packet is required.
    EXPECT_EQ(since(mark), (std::vector<Packet>{motionSet("bMDEnable=1;"), basicInfo(), sensitivityRead()}));
    EXPECT_TRUE(switchOn(2));
    EXPECT_FALSE(SVProgressHUD::isVisible());

    // The picker's default is the read's.
    tapRow(3);
    settle();
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->defaultValue(), 64);
    picker()->btnClick(picker()->cancelBtn());
    settle();

    // A read telling 0 keeps "1".
    keep("nMDSensitivity", "0");
    // From here mark holds a count of reports, not of packets.
    mark = page->reportCount();
    page->readSensitivity();
    ASSERT_TRUE(reported(page, mark + 1));
    EXPECT_EQ(page->tempSensitivity(), "1");
}

// A "MobileQuality" device whose reports lack the motion keys is read again once per change, not without end.
TEST_F(FirstGenerationAlarmPageTest, AReportWithoutTheMotionKeysIsReadAgainOncePerChange) {
    ASSERT_TRUE(link(kWindow));
    open();
    // Emptied after open(), so the page starts from complete answers and only the reads after a
    // change lack the keys.
    script("motion_read", "empty_msg");
    for (int change = 0; change < 2; ++change) {
        SCOPED_TRACE(change);
        const size_t mark = sent().size(), reports = page->reportCount();
        tapSwitch(4);
        // The set's answer and the read's empty one lack the keys; the basic information has them.
        ASSERT_TRUE(reported(page, reports + 3));
        // Time for one more read to go out, had the empty answer asked for it. The exact list
        // below would then hold a fourth packet.
        settle();
        EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet(change ? "bAlarmSound=0;" : "bAlarmSound=1;"), basicInfo(),
                                                    sensitivityRead()}));
        EXPECT_FALSE(page->timer());
        EXPECT_FALSE(page->timer3());
    }
}

// A report with the motion keys replaces the information only with more than 300 items; basic information of
// hundreds of items is taken whole.
TEST_F(FirstGenerationAlarmPageTest, OnlyAMotionReportOfMoreThan300ItemsReplacesTheInformation) {
    cloud().setDeviceSetting(firstCamera, -1, "basicInfoExtraItems", PlistValue("320"));
    ASSERT_TRUE(link(kWindow));
    open();
    EXPECT_GT(page->deviceInfoDict.size(), 320u);
    EXPECT_EQ(page->deviceInfoDict.at("extra319"), "319");
    ASSERT_TRUE(page->deviceInfoDict.count("MobileQuality"));
    // The limit is tested from both sides: 300 items leave the information alone, 301 replace it.
    // The text starts with three keys and the padding counts from 3, so for 301 it adds 298 and
    // the total is exactly the count.
    for (const size_t count : {300, 301}) {
        SCOPED_TRACE(count);
        std::string text = "bMDEnable=1;nMDSensitivity=77;MobileQuality=1;";
        for (size_t i = 3; i < count; ++i) text += "pad" + std::to_string(i) + "=" + std::to_string(i) + ";";
        const auto before = page->deviceInfoDict;
        report(kWindow, 6, 6, 0, 3, text);
        // The sensitivity is taken from the report in both cases, whether or not the information
        // is replaced.
        EXPECT_EQ(page->tempSensitivity(), "77");
        if (count > 300) {
            // The size falls from over 320 to 301, so the old items are gone and not merged with
            // the new ones.
            EXPECT_EQ(page->deviceInfoDict.size(), count);
            EXPECT_EQ(page->deviceInfoDict.at("nMDSensitivity"), "77");
        } else {
            EXPECT_EQ(page->deviceInfoDict, before);
        }
    }
}

// Another window's device answers on the same delegate: its reports change nothing here.
TEST_F(FirstGenerationAlarmPageTest, ReportsOfAnotherWindowChangeNothing) {
    ASSERT_TRUE(link(kWindow));
    ASSERT_TRUE(link(kWindow + 1));
    open();
    const auto before = page->deviceInfoDict;
    // Changed after the page has read its information, so the page still shows the alarm off and a
    // report wrongly taken would show at the switch.
    keep("bAlarmEnable", "1");
    const size_t reports = page->reportCount();
    SAOneSendData::sendRemoteGetBasicInfo(kWindow + 1);
    // The page counts this report although it must ignore it. Waiting for the count proves that
    // the report had arrived when the checks below find no change.
    ASSERT_TRUE(reported(page, reports + 1));
    EXPECT_EQ(page->deviceInfoDict, before);
    EXPECT_FALSE(switchOn(1));
    // A crafted one, as the SDK would hand it on, neither.
    report(kWindow + 1, 5, 0, 2, 1, "bAlarmEnable=1;bMDEnable=1;");
    EXPECT_EQ(page->deviceInfoDict, before);
    // The page's own window's report is taken.
    report(kWindow, 5, 0, 2, 1, "bAlarmEnable=1;bMDEnable=1;");
    EXPECT_TRUE(switchOn(1));
    EXPECT_TRUE(switchOn(2));
}

}  // namespace FirstAlarmPageTests
