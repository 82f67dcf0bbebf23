// The first-generation protection time page against the local cloud's simulated camera over a linked window: its
// rows and footer drawn from the reported range, the picker in its alert, the all-day switch and the save as the
// device receives them, the guards on the manual clock, and reports it does not take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "alarm/schedules/QZCAlarmTimeViewController.h"
#include "app/alarm/FirstGenerationAlarmTestSupport.h"
#include "common/hud/STProgressHUD.h"

namespace ProtectionTimeTests {

using namespace FirstGenerationAlarmTest;
using Page = QZCAlarmTimeViewController;

// Tests put the camera's range in place with keep(), link the window, open the page, note
// sent().size() as a mark, act, and then read the packets sent since that mark. The run loop is
// advanced by hand, so the time passed in a test is what its steps ask for.
class ProtectionTimePageTest : public AlarmPageTest {
protected:
    // The 22 s outlast the 20 s guard, so a countdown begun by a test's last step has run out
    // before the base fixture is torn down. The alert is hidden first because it is reached
    // through the page.
    void TearDown() override {
        if (page && page->timeAlert()) page->timeAlert()->hide();
        page.reset();
        loop->advance(22);
        AlarmPageTest::TearDown();
    }
    // With answered false the wait for the first report is left out. The wait uses EXPECT because
    // gtest's ASSERT macros need a void function; a missing report is recorded as a failure and
    // the page is still returned.
    Page::Ptr open(bool answered = true) {
        page = NSNew<Page>();
        page->setDeviceModel(cameraModel);
        page->selectChannel = kWindow;
        pushOverRoot(page);
        if (answered) {
            EXPECT_TRUE(reported(page, 1));
        }
        settle(0.1);
        return page;
    }
    // The page on a reported range, the device answering nothing more of it.
    void openOnARangeThatNoLongerAnswers() {
        // The order matters: the range is kept before the page asks, and the replies are silenced
        // only after open() has had its first report. The page therefore holds a real range while
        // later requests go unanswered.
        keep("alarmTime0", "08:00:00-18:30:00");
        ASSERT_TRUE(link(kWindow));
        open();
        script("alarm", "silent");
        script("basic_info", "silent");
    }
    // Takes section before row, the reverse of indexPathForRow.
    UITableViewCell::Ptr cell(NSInteger section, NSInteger row) const {
        return page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section));
    }
    // The title label of a row: the first label of its content.
    UILabel::Ptr titleOf(NSInteger section, NSInteger row) const {
        // Subview order decides which label is returned, so a label added ahead of the title would
        // be taken for it. The result is null when the row has no cell or no label.
        auto shown = cell(section, row);
        if (!shown) return nullptr;
        for (const auto& view : shown->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) return label;
        return nullptr;
    }
    // Always a row of section 1, the start (0) or the end (1). The page's own selection method is
    // called directly, so a tap that opens nothing was turned down by the page and not by the
    // table.
    void tapRow(NSInteger row) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, 1));
        settle();
    }
    // Neither this nor save() settles the loop, so a test sees the page as it stands right after
    // the tap, for example with the guard ticked exactly once.
    void flipAllDay() { page->allDayBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside); }
    void save() { page->saveBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside); }
    // The alert's button: 0 cancel, 1 sure.
    void press(NSInteger index) {
        // Needs an open alert. The assertion leaves only this helper, so the test itself goes on
        // after a failure.
        ASSERT_TRUE(page->timeAlert());
        page->alertView(*page->timeAlert(), index);
        settle();
    }
    std::vector<Packet> since(size_t mark) const {
        auto all = sent();
        // With a mark of 1 and three packets sent, the last two are returned. A mark at or past
        // the end gives an empty list, which also keeps the iterator within the vector.
        return mark >= all.size() ? std::vector<Packet>{} : std::vector<Packet>(all.begin() + std::ptrdiff_t(mark), all.end());
    }
    void report(int ch, int type, int count, int id, const std::string& text) {
        // The report is handed straight to the page's callback without passing through the camera.
        // The wait for one more report has to succeed for those the page ignores too, so the count
        // tells that a report was handled, not that its range was taken.
        const size_t before = page->reportCount();
        page->nimbravaSendDataCallBackChannel(ch, 1, {{"packet_type", type}, {"packet_count", count}, {"packet_id", id},
                                                      {"extend_type", 1}, {"msg", PlistValue(text)}});
        ASSERT_TRUE(reported(page, before + 1));
    }
    void expectLabels(const std::string& start, const std::string& end) {
        ASSERT_TRUE(page->begintime() && page->endtime());
        EXPECT_EQ(page->begintime()->text(), start);
        EXPECT_EQ(page->endtime()->text(), end);
    }

    // Null until open(); the helpers that use it, TearDown aside, dereference it without a check.
    Page::Ptr page;
};

TEST_F(ProtectionTimePageTest, AllDayIsDrawnGreyAndTheRowsTakeNoTaps) {
    ASSERT_TRUE(link(kWindow));
    open();
    // Opening the page sends one request, for the basic information; what the rows show comes from
    // its answer.
    EXPECT_EQ(sent(), (std::vector<Packet>{basicInfo()}));
    EXPECT_EQ(page->title(), localized("protect_time"));
    EXPECT_TRUE(page->isSelect());
    ASSERT_TRUE(page->allDayBtn());
    EXPECT_TRUE(page->allDayBtn()->isSelected());
    expectLabels("00:00:00", "23:59:59");

    const CGFloat width = page->view()->bounds().size.width;
    EXPECT_EQ(page->allDayBtn()->frame(), CGRectMake(width - 60, 10, 38, 23));
    EXPECT_EQ(page->allDayBtn()->tag(), Page::kAllDayTag);
    EXPECT_EQ(page->begintime()->frame(), CGRectMake(width - 100, 2, 90, 44));
    EXPECT_EQ(page->begintime()->textAlignment(), NSTextAlignmentRight);
    EXPECT_TRUE(sameColour(page->begintime()->textColor(), 185, 185, 195));
    EXPECT_TRUE(sameColour(page->endtime()->textColor(), 185, 185, 195));
    EXPECT_TRUE(sameColour(titleOf(1, 0)->textColor(), 164, 164, 177));
    EXPECT_EQ(titleOf(0, 0)->text(), localized("AllDay"));
    EXPECT_EQ(titleOf(1, 0)->text(), localized("startTime"));
    EXPECT_EQ(titleOf(1, 1)->text(), localized("endTime"));
    EXPECT_EQ(cell(1, 0)->reuseIdentifier(), "cellIndentifiy");
    EXPECT_EQ(cell(1, 0)->selectionStyle(), UITableViewCellSelectionStyleNone);

    auto table = page->tableView();
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    EXPECT_EQ(page->heightForHeaderInSection(*table, 1), 10);
    EXPECT_TRUE(sameColour(table->backgroundColor(), 249, 249, 249));
    auto footer = table->tableFooterView();
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->frame().size.height, 100);
    // A 320-point screen gives a button 240 wide starting at 40; a 375-point one gives 300 wide
    // starting at 37.5.
    const CGFloat saveWidth = lvScreenWidth() == 320 ? 240 : 300;
    EXPECT_EQ(page->saveBtn()->frame(), CGRectMake((lvScreenWidth() - saveWidth) / 2, 30, saveWidth, 40));
    EXPECT_EQ(page->saveBtn()->tag(), Page::kSaveTag);
    EXPECT_EQ(page->saveBtn()->titleForState(UIControlStateNormal), localized("save"));
    picture("protect-time-all-day.png");

    // While all day shows, the time rows open nothing and saving sends nothing.
    const size_t mark = sent().size();
    tapRow(0);
    tapRow(1);
    EXPECT_FALSE(page->timeAlert());
    save();
    EXPECT_TRUE(page->saveBtn()->isHighlighted());
    EXPECT_TRUE(since(mark).empty());
    // A save turned down here starts no guard, so it does not block a later one.
    EXPECT_FALSE(page->isSetting());
}

TEST_F(ProtectionTimePageTest, ARangeIsPickedInTheAlertAndSaved) {
    keep("alarmTime0", "08:00:00-18:30:00");
    ASSERT_TRUE(link(kWindow));
    open();
    EXPECT_FALSE(page->isSelect());
    EXPECT_FALSE(page->allDayBtn()->isSelected());
    expectLabels("08:00:00", "18:30:00");
    EXPECT_TRUE(sameColour(page->begintime()->textColor(), 112, 112, 130));
    EXPECT_TRUE(sameColour(titleOf(1, 1)->textColor(), 57, 57, 67));
    picture("protect-time-range.png");

    const size_t mark = sent().size();
    tapRow(0);
    ASSERT_TRUE(page->timeAlert());
    // Holds the row the alert was opened for, 0 for the start and 1 for the end, and so which
    // label "sure" changes.
    EXPECT_EQ(page->selectedIndex(), 0);
    EXPECT_EQ(page->timeAlert()->style(), 4);
    EXPECT_EQ(page->timeAlert()->headType(), 1);
    EXPECT_EQ(page->timeAlert()->title(), localized("startTime"));
    EXPECT_EQ(page->timeAlert()->buttonTitleAtIndex(0), localized("cancel"));
    ASSERT_TRUE(page->dateTimePickerView());
    EXPECT_EQ(page->dateTimePickerView()->datePickerMode(), 1);
    EXPECT_EQ(page->dateTimePickerView()->frame(), CGRectMake(0, 0, 280, 220));
    picture("protect-time-picker.png");
    // "sure" without moving the wheels takes the moment the picker opened.
    const std::string opened = page->dateTimePickerView()->dateTimeStr();
    press(1);
    // The picker's text is cut after its last space, so one ending in " 09:15:00" gives
    // "09:15:00". Without a space rfind gives npos, npos + 1 wraps to 0 and the whole text is
    // compared.
    EXPECT_EQ(page->begintime()->text(), opened.substr(opened.rfind(' ') + 1));
    // The start depends on the moment the picker opened, so the expected range is built from the
    // label and not from a fixed time.
    const std::string start = page->begintime()->text();

    // Cancel leaves the end as it is.
    tapRow(1);
    EXPECT_EQ(page->selectedIndex(), 1);
    EXPECT_EQ(page->timeAlert()->title(), localized("endTime"));
    press(0);
    EXPECT_EQ(page->endtime()->text(), "18:30:00");
    EXPECT_TRUE(since(mark).empty()) << "nothing is sent before the save";

    save();
    EXPECT_TRUE(page->isSetting());
    // The save's guard runs on timer2 and the all-day switch's on timer; second() is the countdown
    // read for either.
    EXPECT_TRUE(page->timer2());
    EXPECT_EQ(page->second(), Page::kGuardCount - 1) << "the guard ticks once at once";
    EXPECT_TRUE(spinnerShows());
    const std::string range = start + "-18:30:00";
    EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet("alarmTime0=" + range + ";"), basicInfo()}));
    // A second save before the device reported is refused.
    save();
    EXPECT_EQ(hudText(), localized("settingPleaseOperationLater"));
    EXPECT_EQ(since(mark).size(), 2u);

    // The alarm group's echo, then the basic information.
    ASSERT_TRUE(reported(page, 3));
    EXPECT_FALSE(page->isSetting());
    EXPECT_FALSE(page->timer2());
    EXPECT_EQ(kept("alarmTime0"), range);
    expectLabels(start, "18:30:00");
}

TEST_F(ProtectionTimePageTest, AllDayOnSendsAtOnceAndOffSendsNothing) {
    keep("alarmTime0", "08:00:00-18:30:00");
    ASSERT_TRUE(link(kWindow));
    open();
    size_t mark = sent().size();
    flipAllDay();
    EXPECT_TRUE(page->allDayBtn()->isSelected());
    expectLabels("00:00:00", "23:59:59");
    EXPECT_TRUE(page->isSetting());
    EXPECT_TRUE(page->timer());
    EXPECT_EQ(page->second(), Page::kGuardCount - 1);
    EXPECT_FALSE(page->isSelect()) << "the device's report sets it";
    EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet("alarmTime0=00:00:00-23:59:59;"), basicInfo()}));
    // The alarm group's echo, then the basic information.
    ASSERT_TRUE(reported(page, 3));
    EXPECT_TRUE(page->isSelect());
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(kept("alarmTime0"), "00:00:00-23:59:59");

    mark = sent().size();
    flipAllDay();
    // Turning all day off changes isSelect at once, whereas turning it on waits for the device's
    // report.
    EXPECT_FALSE(page->isSelect());
    EXPECT_FALSE(page->allDayBtn()->isSelected());
    EXPECT_TRUE(since(mark).empty());
    EXPECT_EQ(kept("alarmTime0"), "00:00:00-23:59:59") << "the device keeps all day until a range is saved";
    // The rows take taps again; a save sends what the labels show.
    tapRow(1);
    EXPECT_TRUE(page->timeAlert());
    press(0);
    save();
    EXPECT_EQ(since(mark), (std::vector<Packet>{alarmSet("alarmTime0=00:00:00-23:59:59;"), basicInfo()}));
    // One report from opening, two from switching all day on and two from this save make five.
    ASSERT_TRUE(reported(page, 5));
    EXPECT_FALSE(page->isSetting());
}

// Unanswered: the all-day guard ends at 20 s with "set_timeout", the save's without a text; saving stays refused.
TEST_F(ProtectionTimePageTest, WithoutAReportTheGuardsEndAndSavingStaysRefused) {
    // An ASSERT inside the helper ends only the helper; this wrapper ends the test as well if the
    // page could not be set up.
    ASSERT_NO_FATAL_FAILURE(openOnARangeThatNoLongerAnswers());

    save();
    // With a guard of 20 the spinner still shows at 19.9 s and is gone by 20.5 s.
    loop->advance(Page::kGuardCount - 0.1);
    EXPECT_TRUE(spinnerShows());
    loop->advance(0.6);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->timer2());
    EXPECT_TRUE(page->isSetting()) << "a time-out leaves the page setting";
    const size_t mark = sent().size();
    // timer2 is already gone here, so it is the setting flag left standing that has the save
    // refused, not a running guard.
    save();
    EXPECT_EQ(hudText(), localized("settingPleaseOperationLater"));
    EXPECT_TRUE(since(mark).empty());

    // The all-day switch still sends; its guard ends with the time-out's text.
    flipAllDay();
    // The switch sends its two packets although the page still counts as setting; only the save is
    // held back by that flag.
    EXPECT_EQ(since(mark).size(), 2u);
    // The countdown starts again in full for the switch: the spinner shows at 19.9 s after the
    // flip and the text is there at 20.1 s.
    loop->advance(Page::kGuardCount - 0.1);
    EXPECT_TRUE(spinnerShows());
    loop->advance(0.2);
    EXPECT_EQ(hudText(), localized("set_timeout"));
    EXPECT_FALSE(page->timer());
}

// Both guards on the one countdown: each still ends.
TEST_F(ProtectionTimePageTest, TwoGuardsOnOneCountdownBothEnd) {
    ASSERT_NO_FATAL_FAILURE(openOnARangeThatNoLongerAnswers());
    save();
    loop->advance(3);
    flipAllDay();
    ASSERT_TRUE(page->timer());
    ASSERT_TRUE(page->timer2());
    // The flip comes 3 s into the save's guard, so this point is 22 s after the flip and 25 s
    // after the save. The test holds that both have ended by then, not the moment at which each
    // one does.
    loop->advance(Page::kGuardCount + 2);
    EXPECT_FALSE(page->timer());
    EXPECT_FALSE(page->timer2());
    EXPECT_FALSE(spinnerShows());
}

// Reports without a range, with a short one, of another kind or of another window.
TEST_F(ProtectionTimePageTest, ReportsItTakesAndReportsItDoesNot) {
    keep("alarmTime0", "08:00:00-18:30:00");
    ASSERT_TRUE(link(kWindow));
    open();

    // Packet type 6 is not taken as basic information even though its text carries a well-formed
    // range.
    report(kWindow, 6, 7, 0, "alarmTime0=01:00:00-02:00:00;");
    expectLabels("08:00:00", "18:30:00");
    report(kWindow + 5, 5, 0, 2, "alarmTime0=01:00:00-02:00:00;");
    expectLabels("08:00:00", "18:30:00");
    // The report for the other window must leave the stored values alone too, not only the labels.
    EXPECT_EQ(page->deviceInfoDict.at("alarmTime0"), "08:00:00-18:30:00");

    // The earlier range is not carried over when a report leaves it out: the page goes from
    // 08:00:00-18:30:00 to all day.
    report(kWindow, 5, 0, 2, "DeviceName=Front door;");
    EXPECT_TRUE(page->isSelect()) << "no range reads as all day";
    expectLabels("00:00:00", "23:59:59");
    // A value that is present but too short to hold a range does not count as all day, yet the
    // labels still read as the whole day.
    report(kWindow, 5, 0, 2, "alarmTime0=1234;");
    EXPECT_FALSE(page->isSelect());
    expectLabels("00:00:00", "23:59:59");
    // A range running past midnight is shown as reported, with the start later than the end and
    // neither swapped.
    report(kWindow, 5, 0, 2, "alarmTime0=22:00:00-06:00:00;");
    expectLabels("22:00:00", "06:00:00");
    EXPECT_FALSE(page->allDayBtn()->isSelected());
    // The full-day range counts as all day when it is spelled out, just as a missing one does.
    report(kWindow, 5, 0, 2, "alarmTime0=00:00:00-23:59:59;");
    EXPECT_TRUE(page->allDayBtn()->isSelected());
    EXPECT_TRUE(page->isSelect());
}

}  // namespace ProtectionTimeTests
