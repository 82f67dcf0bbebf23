// The record plan page against the local service: the sections of each kind, the default plan for an empty
// list, the weekday editor with its preset, its refusals and its order of entries, the read's and the write's
// codes, the channel as text and as number, and a failed write putting back the plan the service holds.
#include <gtest/gtest.h>

#include "UIKit/UINavigationController.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "settings/cloud/SADeviceQuickRecordSetVC.h"
#include "settings/cloud/SADeviceRecordModelVC.h"
#include "settings/cloud/SADeviceRecordTypeCell.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

using namespace SettingsTest;
using NimbravaTest::serviceClientsIdle;

const char* const kRecordGet = "/v1/udms/device/media/get_record_model";
const char* const kRecordSet = "/v1/udms/device/media/set_record_model";

// A time is six digits, hour, minute and second. The picker has no seconds, so what the page
// writes ends in "00": columns 9 and 15 become "091500".
PlistValue recordDay(const char* week, const char* start, const char* end) {
    return PlistValue::dictionary({{"week", week}, {"startTime", start}, {"endTime", end}});
}
PlistValue recordPlan(const char* type, PlistValue time) { return PlistValue::dictionary({{"type", type}, {"time", std::move(time)}}); }
// Monday comes first and Wednesday's code is "WEN", not "WED". Tests compare this list whole with
// the page's plan, so both the codes and their order must match the page's own default.
PlistValue recordDefaultWeek() {
    PlistValue list = PlistValue::array();
    for (const char* week : {"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"}) list.mutableArray().push_back(recordDay(week, "080000", "220000"));
    return list;
}
// Reduces a plan's list to its codes, so that a test can check the order of entries apart from
// their times.
std::vector<std::string> recordWeeksOf(const PlistValue& list) {
    std::vector<std::string> weeks;
    for (const auto& item : list.arrayValue()) weeks.push_back(item["week"].stringValue());
    return weeks;
}

// A test calls open() first, then taps through tapRow(), cellAt() or editDay(), waits with
// answered() where a request is due, and compares three places that must agree: the requests sent,
// the row's dictionary and the plan the service holds.
class SADeviceRecordModelTest : public SettingsPageTest {
protected:
    // The editor test ends with its picker still up, so the picker is dismissed while the page
    // that holds it is alive. The page is then released before the base class takes down what it
    // was shown in.
    void TearDown() override {
        if (page && page->pickerView()) page->pickerView()->dismiss();
        page.reset();
        SettingsPageTest::TearDown();
    }
    // The page pushed with the plan the service holds (none: the service's own), its read answered. The clock
    // stands still from the push to the answer.
    void open(const PlistValue& stored, SADeviceSetModel::Ptr given = nullptr) {
        // A null plan writes nothing here. That serves the tests which want the service's own
        // answer, a scripted error, or a plan set beforehand for another device.
        if (!stored.isNull()) cloud().setDeviceSetting(cloudCamera, 0, "record", stored);
        // Some tests open the page several times in a loop, and sent() may still hold the reads of
        // earlier passes. Waiting for one more than this count ties the wait to the read of this
        // push.
        const size_t before = sent(kRecordGet).size();
        row = given ? given : cameraRow();
        page = NSNew<SADeviceRecordModelVC>();
        page->setSetModel(row);
        // Handed over before the push, because the read starts with it and some of its codes are
        // passed on to the opener through this block.
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        // A plain page goes underneath, so the record page has something to be popped to; the test
        // of the unsupported device depends on that.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered(kRecordGet, before + 1);
    }
    // Waits for the path's n-th request and its answer's blocks.
    void answered(const char* path, size_t count) {
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // checks after the call still run. The path in the message tells which request never came.
        ASSERT_TRUE(waitFor([&] { return sent(path).size() >= count && serviceClientsIdle(); }, 20)) << path;
        // The blocks of the answer run first and the layout follows, so that cells looked up
        // afterwards belong to the sections the answer produced.
        loop->runUntilIdle();
        window->layoutIfNeeded();
    }
    // The shown sections as positions in the bundle's four.
    std::vector<size_t> shownSections() const {
        // Translates what is on screen into fixed numbers. A "DAY_PARTING" plan gives 0, 1, 3: the
        // segments are the bundle's fourth section but stand third in the table. Tests that tap
        // use the table's position, here 2.
        std::vector<size_t> shown;
        for (const auto& section : page->sources()) {
            // Sections hold shared rows, so the comparison asks for the very same row objects, not
            // for equal contents. A section that is not found ends at plists().size(), which is 4
            // and matches no expected list.
            size_t at = 0;
            while (at < page->plists().size() && page->plists()[at] != section) ++at;
            shown.push_back(at);
        }
        return shown;
    }
    // A row tapped where it shows, as a person taps it.
    void tapRow(NSInteger section, NSInteger item) {
        window->layoutIfNeeded();
        // The table gives a cell only for a row that is on show, so the layout above must come
        // first and a null here means the row is not there to be tapped.
        auto cell = page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(item, section));
        ASSERT_TRUE(cell) << section << "/" << item << " shows";
        input->tap(cell);
        loop->runUntilIdle();
    }
    // Null both when the row is not on show and when its cell is of another class, so callers
    // assert the result before using it. They also ask again after a write, since the table may by
    // then show another cell.
    template <class Cell> std::shared_ptr<Cell> cellAt(NSInteger section, NSInteger item) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(item, section)));
    }
    // Weekday `weekday` (0 Monday) set to the picker's columns and done, as a person does; its write answered
    // when one was made.
    void editDay(NSInteger weekday, std::vector<NSInteger> columns) {
        // In the segments section row 0 opens the quick page and row 1 is the ruler, so the
        // weekdays begin at row 2: Thursday, weekday 3, is row 5. This works only while the plan
        // is "DAY_PARTING".
        tapRow(2, weekday + 2);
        ASSERT_TRUE(page->pickerView()->isShowing());
        page->pickerView()->setSelectIndexs(columns);
        // Counted before the tap on done, as the write may already be on its way when the loop
        // comes to rest.
        const size_t before = sent(kRecordSet).size();
        input->tap(page->pickerView()->doneButton());
        loop->runUntilIdle();
        // A refused segment sends nothing, so running out of time here is no failure and the
        // caller checks which case it was. The refusal test counts its two seconds from the return
        // of this method, so it relies on this wait leaving the loop's clock alone.
        if (waitFor([&] { return sent(kRecordSet).size() > before; }, 2)) answered(kRecordSet, before + 1);
    }
    // Asks the service rather than the page, which shows whether a write really took effect there.
    PlistValue stored() const { return cloud().deviceSetting(cloudCamera, 0, "record"); }

    // Held by the fixture as well as by the navigation, so a test can still ask a page about its
    // picker after it was popped.
    SADeviceRecordModelVC::Ptr page;
    // The opener's row. The page writes "recordType" and "recordTime" into its dictionary, and
    // tests read them back with fact().
    SADeviceSetModel::Ptr row;
    // The texts the page passed to its opener, in order: an empty one for each accepted write, "3"
    // when the device is offline.
    std::vector<std::string> told;
};

// The kind alone decides the sections. "ALARM" is neither of the two choices, so it shows all four
// sections with the switch on and neither button selected.
TEST_F(SADeviceRecordModelTest, EachKindShowsItsSections) {
    const struct Case {
        const char* type;
        std::vector<size_t> sections;
        const char* picture;
    } cases[] = {
        {"STOP", {0}, "settings-record-plan-stopped.png"},
        {"ALL_DAY", {0, 1, 2}, "settings-record-plan-all-day.png"},
        {"DAY_PARTING", {0, 1, 3}, "settings-record-plan-segments.png"},
        {"ALARM", {0, 1, 2, 3}, nullptr},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.type);
        // One Monday entry that differs from the default plan. Since the list is not empty the
        // page must keep it as it is, which the check of "recordTime" below proves for each kind,
        // "STOP" included.
        open(recordPlan(item.type, PlistValue::array({recordDay("MON", "090000", "170000")})));
        ASSERT_EQ(page->plists().size(), 4u);
        EXPECT_EQ(shownSections(), item.sections);
        EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), NSInteger(item.sections.size()));
        EXPECT_EQ(row->fact("recordType").stringValue(), item.type);
        EXPECT_EQ(row->fact("recordTime"), PlistValue::array({recordDay("MON", "090000", "170000")}));
        // Every row holds the opener's own dictionary.
        for (const auto& section : page->plists())
            for (const auto& each : section) EXPECT_EQ(each->dict, row->dict);
        auto toggle = cellAt<SADeviceSetDetailCell>(0, 0);
        ASSERT_TRUE(toggle);
        EXPECT_FALSE(toggle->switchBtn()->isHidden());
        // The switch stands for recording at all: selected for each kind but "STOP".
        EXPECT_EQ(toggle->switchBtn()->isSelected(), std::string(item.type) != "STOP");
        // A stopped plan has the switch's section alone, so there is no cell with the two choices
        // to look at.
        if (item.sections.size() > 1) {
            auto kind = cellAt<SADeviceRecordTypeCell>(1, 0);
            ASSERT_TRUE(kind);
            EXPECT_EQ(kind->firstBtn()->isSelected(), std::string(item.type) == "ALL_DAY");
            EXPECT_EQ(kind->secondBtn()->isSelected(), std::string(item.type) == "DAY_PARTING");
        }
        if (item.picture) picture(item.picture);
        EXPECT_TRUE(told.empty());
        // Empties the stack, so the next kind is opened on a fresh page and not on top of this
        // one.
        navigation->setViewControllers({}, false);
    }
}

TEST_F(SADeviceRecordModelTest, TheReadSendsTheChannelAsTextAndTheWriteAsANumber) {
    // The process number keeps the serials of different runs apart, cut to at most five digits:
    // process 1234567 gives "RECNVR34567".
    const std::string recorder = "RECNVR" + std::to_string(getpid() % 100000);
    cloud().addDevice({recorder, "nvrpass1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
    cloud().setDeviceSetting(recorder, 2, "record", recordPlan("ALL_DAY", recordDefaultWeek()));
    // Starts from the camera's row and overwrites two entries in its dictionary. The channel is
    // put in as text, the form in which the read must pass it on.
    auto channel = cameraRow();
    (*channel->dict)["deviceSn"] = PlistValue(recorder);
    (*channel->dict)["channelId"] = PlistValue("2");
    // The null plan keeps open() from storing anything for the camera; the plan under test was
    // stored above for channel 2 of the recorder.
    open(PlistValue(), channel);
    const PlistValue read = sent(kRecordGet).back();
    EXPECT_EQ(read["deviceSn"].stringValue(), recorder);
    // The type is asserted apart from the value, because the type is all that differs between the
    // two requests: text "2" in the read, integer 2 in the write.
    ASSERT_TRUE(read["channelId"].isString());
    EXPECT_EQ(read["channelId"].stringValue(), "2");
    EXPECT_EQ(shownSections(), (std::vector<size_t>{0, 1, 2}));
    auto kind = cellAt<SADeviceRecordTypeCell>(1, 0);
    ASSERT_TRUE(kind);
    input->tap(kind->secondBtn());
    answered(kRecordSet, 1);
    const PlistValue written = sent(kRecordSet).back();
    ASSERT_TRUE(written["channelId"].isInteger()) << written.description();
    EXPECT_EQ(written["channelId"].longLongValue(), 2);
    EXPECT_EQ(written["deviceSn"].stringValue(), recorder);
    EXPECT_EQ(written["type"].stringValue(), "DAY_PARTING");
    // Only the kind was changed, yet the write carries the whole plan, so the untouched week must
    // go along with it.
    EXPECT_EQ(written["time"], recordDefaultWeek());
    EXPECT_EQ(cloud().deviceSetting(recorder, 2, "record")["type"].stringValue(), "DAY_PARTING");
    EXPECT_EQ(shownSections(), (std::vector<size_t>{0, 1, 3}));
    // One accepted write gives one empty text to the opener; the read before it gives none.
    EXPECT_EQ(told, std::vector<std::string>{""});
    EXPECT_EQ(hudText(), localized("modify_success"));
}

TEST_F(SADeviceRecordModelTest, AnEmptyListShowsTheDefaultPlanWhichTheNextWriteSends) {
    open(recordPlan("DAY_PARTING", PlistValue::array()));
    EXPECT_EQ(row->fact("recordTime"), recordDefaultWeek());
    // Ties the week spelled out in this test to the list the page itself offers, so that neither
    // can change without the other.
    EXPECT_EQ(row->fact("recordTime"), SADeviceRecordModelVC::times());
    EXPECT_EQ(shownSections(), (std::vector<size_t>{0, 1, 3}));
    picture("settings-record-plan-default.png");
    // The switch off: "STOP" with the list as it is; only the switch stays.
    auto toggle = cellAt<SADeviceSetDetailCell>(0, 0);
    ASSERT_TRUE(toggle);
    input->tap(toggle->switchBtn());
    answered(kRecordSet, 1);
    EXPECT_EQ(sent(kRecordSet).back()["type"].stringValue(), "STOP");
    EXPECT_EQ(sent(kRecordSet).back()["time"], recordDefaultWeek());
    // The default week was only shown until now. The first write makes it the service's own,
    // though the person changed nothing but the switch.
    EXPECT_EQ(stored(), recordPlan("STOP", recordDefaultWeek()));
    EXPECT_EQ(shownSections(), (std::vector<size_t>{0}));
    // And on again: all day.
    toggle = cellAt<SADeviceSetDetailCell>(0, 0);
    // Looked up again, since the write changed the sections and the cell tapped before may no
    // longer be the one on show.
    ASSERT_TRUE(toggle);
    input->tap(toggle->switchBtn());
    answered(kRecordSet, 2);
    // Turning the switch on gives "ALL_DAY" and not the "DAY_PARTING" from before it was turned
    // off: the earlier kind is not remembered.
    EXPECT_EQ(sent(kRecordSet).back()["type"].stringValue(), "ALL_DAY");
    EXPECT_EQ(shownSections(), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(told, (std::vector<std::string>{"", ""}));
}

// Nothing is stored beforehand. The check looks at the outcome in the row's dictionary, not at
// which side, service or page, filled in the week.
TEST_F(SADeviceRecordModelTest, ANewServiceChannelReadsAsAllDayWithTheDefaultPlan) {
    open(PlistValue());
    EXPECT_EQ(row->fact("recordType").stringValue(), "ALL_DAY");
    EXPECT_EQ(row->fact("recordTime"), recordDefaultWeek());
}

TEST_F(SADeviceRecordModelTest, TheEditorOpensOnTheDaysSegmentOrOnNoneForAGarbledOne) {
    // Monday is well formed. Tuesday's start has four digits, Wednesday's holds a letter and
    // Thursday's end has seven digits. Friday appears twice and Sunday is missing.
    open(recordPlan("DAY_PARTING", PlistValue::array({recordDay("MON", "073000", "181500"), recordDay("TUE", "0730", "181500"),
                                                 recordDay("WEN", "07a000", "181500"), recordDay("THU", "073000", "1815000"),
                                                 recordDay("FRI", "221000", "235900"), recordDay("FRI", "010000", "020000")})));
    const struct Case {
        NSInteger weekday;
        // Seven columns: hour, colon, minute, a separator, hour, colon, minute. The columns at odd
        // places have nothing to choose and stay at 0, so 07:30 to 18:15 reads 7, 0, 30, 0, 18, 0,
        // 15.
        std::vector<NSInteger> selection;
    } cases[] = {
        {0, {7, 0, 30, 0, 18, 0, 15}},
        {1, {0, 0, 0, 0, 0, 0, 0}},
        {2, {0, 0, 0, 0, 0, 0, 0}},
        {3, {0, 0, 0, 0, 0, 0, 0}},
        {4, {22, 0, 10, 0, 23, 0, 59}},  // the first of the day's entries
        {6, {0, 0, 0, 0, 0, 0, 0}},      // none for the day
    };
    // One bad time is enough to bring the whole segment to zeros: Tuesday's end is well formed,
    // yet it is not shown either.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.weekday);
        tapRow(2, item.weekday + 2);
        ASSERT_TRUE(page->pickerView()->isShowing());
        EXPECT_EQ(page->index(), item.weekday);
        EXPECT_EQ(page->pickerView()->selectIndexs(), item.selection);
        // Put away and settled before the next pass, so that each selection comes from opening the
        // editor for that day and not from the day before.
        page->pickerView()->dismiss();
        settle();
    }
    auto picker = page->pickerView();
    EXPECT_EQ(picker->title(), localized("device_time_date"));
    // Hours run from 0 to 23 and minutes from 0 to 59, so an index in those columns is also the
    // number it stands for.
    ASSERT_EQ(picker->columns().size(), 7u);
    EXPECT_EQ(picker->columns()[0].size(), 24u);
    EXPECT_EQ(picker->columns()[1], std::vector<std::string>{":"});
    EXPECT_EQ(picker->columns()[2].size(), 60u);
    EXPECT_EQ(picker->columns()[6].back(), "59");
    // Monday is opened again, as the loop ended on Sunday's zeros and the picture is to show a
    // real segment.
    tapRow(2, 2);
    settle();
    picture("settings-record-plan-picker.png");
}

TEST_F(SADeviceRecordModelTest, EditedDaysGoToTheEndOfTheListInTheOrderOfEditing) {
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    // Tuesday's old entry leaves its place and the new one is appended, so the list still has
    // seven entries and index 6 is the edited day.
    editDay(1, {9, 0, 15, 0, 17, 0, 45});
    EXPECT_EQ(recordWeeksOf(sent(kRecordSet).back()["time"]), (std::vector<std::string>{"MON", "WEN", "THU", "FRI", "SAT", "SUN", "TUE"}));
    EXPECT_EQ(sent(kRecordSet).back()["time"][6], recordDay("TUE", "091500", "174500"));
    // The second edit builds on the first: Monday goes behind the Tuesday just moved there.
    // Midnight to 23:59 is the widest segment the columns can give, and it is accepted.
    editDay(0, {0, 0, 0, 0, 23, 0, 59});
    const std::vector<std::string> order{"WEN", "THU", "FRI", "SAT", "SUN", "TUE", "MON"};
    EXPECT_EQ(recordWeeksOf(sent(kRecordSet).back()["time"]), order);
    EXPECT_EQ(sent(kRecordSet).back()["time"][6], recordDay("MON", "000000", "235900"));
    // The request, the service and the opener's dictionary must all hold the same order after a
    // write.
    EXPECT_EQ(recordWeeksOf(stored()["time"]), order);
    EXPECT_EQ(recordWeeksOf(row->fact("recordTime")), order);
    // Wednesday goes by its code "WEN".
    editDay(2, {6, 0, 0, 0, 7, 0, 0});
    EXPECT_EQ(sent(kRecordSet).back()["time"][6], recordDay("WEN", "060000", "070000"));
    EXPECT_EQ(sent(kRecordSet).back()["type"].stringValue(), "DAY_PARTING");
    EXPECT_EQ(told, (std::vector<std::string>{"", "", ""}));
}

TEST_F(SADeviceRecordModelTest, ASegmentThatDoesNotEndAfterItStartsIsRefusedAndThePickerComesBackAtTwoSeconds) {
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    // One segment runs over midnight, from 22:00 to 08:00, and one has no length, from 10:30 to
    // 10:30. Both are refused, so the end must be strictly later within the same day.
    const std::vector<std::vector<NSInteger>> refused = {{22, 0, 0, 0, 8, 0, 0}, {10, 0, 30, 0, 10, 0, 30}};
    for (const auto& columns : refused) {
        SCOPED_TRACE(columns[0]);
        editDay(3, columns);
        EXPECT_EQ(hudText(), localized("device_endDate_startDate"));
        // The refusal happens before any request, and the dictionary keeps the old week, so there
        // is nothing to put back.
        EXPECT_TRUE(sent(kRecordSet).empty());
        EXPECT_EQ(row->fact("recordTime"), recordDefaultWeek());
        // The two steps close in on the moment: still away at 1.9 seconds, back at 2.0.
        settle(1.9);
        EXPECT_FALSE(page->pickerView()->isShowing());
        settle(0.1);
        EXPECT_TRUE(page->pickerView()->isShowing());
        // Thursday's stored segment would read 8, 0, 0, 0, 22, 0, 0. Finding the refused columns
        // instead shows the picker was not filled afresh from the plan.
        EXPECT_EQ(page->pickerView()->selectIndexs(), columns) << "what the person left";
        page->pickerView()->dismiss();
        // The refusal's text goes before the next try.
        for (int i = 0; i < 20 && !hudText().empty(); ++i) settle();
    }
    EXPECT_EQ(stored(), recordPlan("DAY_PARTING", recordDefaultWeek()));
}

TEST_F(SADeviceRecordModelTest, AfterLeavingTheRefusedPickerStaysAway) {
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    editDay(3, {22, 0, 0, 0, 8, 0, 0});
    navigation->popViewControllerAnimated(false);
    // Goes well past the two seconds at which the picker would return. The fixture still holds the
    // page, so its being released cannot be what keeps the picker away.
    settle(2.5);
    EXPECT_FALSE(page->pickerView()->isShowing());
}

TEST_F(SADeviceRecordModelTest, ADeviceWithoutARecordPlanIsToldAndThePageGoesAfterASecond) {
    // A "script:" entry under channel -1 sets the error code the device service gives for that
    // action. Other tests use force() instead, which names a request path.
    cloud().setDeviceSetting(cloudCamera, -1, "script:get_record_model", PlistValue::dictionary({{"errorcode", 3008}}));
    open(PlistValue());
    EXPECT_EQ(hudText(), localized("device_not_support"));
    EXPECT_TRUE(page->sources().empty());
    // The clock stood still until the answer came, so the second is counted from the answer: still
    // on top after 0.9, gone after 1.0.
    loop->advance(0.9);
    EXPECT_EQ(navigation->topViewController(), page);
    loop->advance(0.1);
    EXPECT_NE(navigation->topViewController(), page);
    // An unsupported device is a matter for the person only; the opener hears nothing.
    EXPECT_TRUE(told.empty());
}

TEST_F(SADeviceRecordModelTest, APageAlreadyLeftTakesNoOtherPageWithIt) {
    cloud().setDeviceSetting(cloudCamera, -1, "script:get_record_model", PlistValue::dictionary({{"errorcode", 3008}}));
    show(NSNew<SABaseViewController>());
    // The stack is built by hand to have a page between the root and the record page. With open()
    // the record page lies directly on the root, and one pop too many would go unnoticed there.
    auto between = NSNew<SABaseViewController>();
    navigation->pushViewController(between, false);
    page = NSNew<SADeviceRecordModelVC>();
    page->setSetModel(cameraRow());
    navigation->pushViewController(page, false);
    window->layoutIfNeeded();
    answered(kRecordGet, 1);
    // Left after the answer but before its second is over. The delayed step must then find that
    // its page is no longer on top and pop nothing.
    navigation->popViewControllerAnimated(false);
    loop->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), between);
}

// Only the offline code 3004 reaches the opener, as "3". The other two show the text looked up for
// their code and tell the opener nothing.
TEST_F(SADeviceRecordModelTest, TheReadsOtherCodesAreToldAndLeaveThePageEmpty) {
    const struct Case {
        long code;
        std::string text;
        std::vector<std::string> told;
    } cases[] = {
        {3004, localized("device_not_online"), {"3"}},
        {3007, SAVideoTool::getServeceDetailCode(PlistValue(3007LL)), {}},
        {1004, SAVideoTool::getServeceDetailCode(PlistValue(1004LL)), {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.code);
        // The block given in open() appends to the same list in each pass, so it is emptied for
        // each code.
        told.clear();
        // The refusal must be in place before open(), because the push itself sends the read.
        cloud().force(refusedUndone(kRecordGet, item.code));
        open(PlistValue());
        EXPECT_EQ(hudText(), item.text);
        EXPECT_EQ(told, item.told);
        EXPECT_TRUE(page->sources().empty());
        EXPECT_EQ(page->numberOfSectionsInTableView(*page->tableView()), 0);
        // Longer than the one second after which an unsupported device loses its page, so a pop
        // made by mistake would show here.
        settle(1.5);
        EXPECT_EQ(navigation->topViewController(), page) << "only an unsupported plan takes the page away";
        navigation->setViewControllers({}, false);
    }
}

// Each change, refused by the device service, answered offline, or lost on the way: the plan the service holds
// comes back in the dictionary and on screen, and the service keeps it.
TEST_F(SADeviceRecordModelTest, AFailedWritePutsBackThePlanTheServiceHolds) {
    // The trace prints the numbers of the two enums: "1/2" is the offline answer to an edited
    // weekday.
    enum Failure { Refused, Offline, Lost };
    enum Change { Switch, Kind, Weekday };
    const PlistValue start = recordPlan("DAY_PARTING", recordDefaultWeek());
    for (Failure failure : {Refused, Offline, Lost}) {
        for (Change change : {Switch, Kind, Weekday}) {
            SCOPED_TRACE(std::to_string(failure) + "/" + std::to_string(change));
            told.clear();
            // Stores the starting plan anew in each of the nine passes, so no pass depends on how
            // the one before it ended.
            open(start);
            ASSERT_EQ(shownSections(), (std::vector<size_t>{0, 1, 3}));
            if (failure == Refused)
                cloud().setDeviceSetting(cloudCamera, -1, "script:set_record_model", PlistValue::dictionary({{"errorcode", 1004}}));
            if (failure == Offline) cloud().force(refusedUndone(kRecordSet, 3004));
            if (failure == Lost) cloud().force(dropped(kRecordSet));
            auto toggle = cellAt<SADeviceSetDetailCell>(0, 0);
            auto kind = cellAt<SADeviceRecordTypeCell>(1, 0);
            ASSERT_TRUE(toggle && kind);
            if (change == Switch) {
                input->tap(toggle->switchBtn());
                answered(kRecordSet, 1);
            } else if (change == Kind) {
                input->tap(kind->firstBtn());
                answered(kRecordSet, 1);
            } else {
                // Friday from 01:00 to 02:00, a valid segment, so it gets past the editor's own
                // check and fails only at the service.
                editDay(4, {1, 0, 0, 0, 2, 0, 0});
            }
            // Without this the checks below could pass for nothing: a plan that was never sent
            // looks just like one that was put back.
            ASSERT_GE(sent(kRecordSet).size(), 1u);
            EXPECT_EQ(row->fact("recordType").stringValue(), "DAY_PARTING");
            EXPECT_EQ(row->fact("recordTime"), recordDefaultWeek());
            EXPECT_EQ(shownSections(), (std::vector<size_t>{0, 1, 3}));
            toggle = cellAt<SADeviceSetDetailCell>(0, 0);
            kind = cellAt<SADeviceRecordTypeCell>(1, 0);
            ASSERT_TRUE(toggle && kind);
            // The cells are looked up again, so this is what the person sees after the failure:
            // the tapped switch or button has gone back too.
            EXPECT_TRUE(toggle->switchBtn()->isSelected());
            EXPECT_TRUE(kind->secondBtn()->isSelected());
            // Of the three failures only the offline answer is passed to the opener, in the same
            // form as for the read.
            EXPECT_EQ(told, failure == Offline ? std::vector<std::string>{"3"} : std::vector<std::string>{});
            if (failure == Offline) {
                EXPECT_EQ(hudText(), localized("device_not_online"));
            }
            if (failure == Refused) {
                EXPECT_EQ(hudText(), SAVideoTool::getServeceDetailCode(PlistValue(1004LL)));
            }
            cloud().reset();
            EXPECT_EQ(stored(), start);
            navigation->setViewControllers({}, false);
            // Blanks the scripted refusal, since the following passes set up failures of their
            // own.
            cloud().setDeviceSetting(cloudCamera, -1, "script:set_record_model", PlistValue());
        }
    }
}

TEST_F(SADeviceRecordModelTest, AfterAFailedWriteTheNextOneStartsFromTheStoredPlan) {
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    cloud().force(refusedUndone(kRecordSet, 1004));
    // This Monday is refused, so the page must take it out of its list again before the next edit
    // is made.
    editDay(0, {1, 0, 0, 0, 2, 0, 0});
    editDay(1, {3, 0, 0, 0, 4, 0, 0});
    const PlistValue sentTime = sent(kRecordSet).back()["time"];
    // Only Tuesday has moved. Had the refused edit stayed in the list, Monday would no longer be
    // first but second to last, just before Tuesday.
    EXPECT_EQ(recordWeeksOf(sentTime), (std::vector<std::string>{"MON", "WEN", "THU", "FRI", "SAT", "SUN", "TUE"}));
    EXPECT_EQ(sentTime[0], recordDay("MON", "080000", "220000")) << "the refused Monday is not sent again";
}

TEST_F(SADeviceRecordModelTest, TapsActOnlyInTheTimeSegments) {
    open(recordPlan("ALL_DAY", recordDefaultWeek()));
    // In an all-day plan the table's third section is the bundle's section 2 and not the segments,
    // so a tap there must neither open a page nor bring up the picker.
    for (const auto& [section, item] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}}) {
        tapRow(section, item);
        settle();
        EXPECT_EQ(navigation->topViewController(), page) << section;
        EXPECT_FALSE(page->pickerView()->isShowing()) << section;
    }
    // The taps land on the rows as such, so not even the rows with the switch and the two choices
    // may write anything.
    EXPECT_TRUE(sent(kRecordSet).empty());
    navigation->setViewControllers({}, false);
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    tapRow(2, 1);  // the ruler
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_FALSE(page->pickerView()->isShowing());
}

TEST_F(SADeviceRecordModelTest, HeadersShowTheirNamesAcrossThePage) {
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    // Only these two sections carry a name; the switch's section is checked at the end of the
    // test.
    for (NSInteger section : {1, 2}) {
        SCOPED_TRACE(section);
        auto first = page->sources()[size_t(section)].front();
        EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*page->tableView(), section), first->headerHeight);
        auto header = page->viewForHeaderInSection(*page->tableView(), section);
        ASSERT_TRUE(header);
        ASSERT_EQ(header->subviews().size(), 1u);
        auto label = std::dynamic_pointer_cast<UILabel>(header->subviews().front());
        ASSERT_TRUE(label);
        // The label keeps 15 points free on both sides: on a page 375 wide it is 345 wide.
        EXPECT_EQ(label->frame(), CGRectMake(15, 5, width - 30, 20));
        EXPECT_EQ(label->text(), localized(first->headerName));
        EXPECT_FALSE(label->text().empty());
        EXPECT_EQ(label->textColor()->CGColor(), LVColor::lv_colorWithHexString("#999999")->CGColor());
        EXPECT_DOUBLE_EQ(label->font()->pointSize(), 12 * SASceneReply::fontScale());
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    }
    // The table fills the page under the bars, plain, grey, with room below its rows.
    const CGFloat bars = SASceneReply::barsHeight();
    EXPECT_EQ(page->tableView()->frame(), CGRectMake(0, 0, width, UIScreen::mainScreen()->bounds().size.height - bars));
    EXPECT_EQ(page->tableView()->contentInset().bottom, 100);
    EXPECT_EQ(page->tableView()->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(page->tableView()->backgroundColor()->CGColor(), LVColor::lv_colorWithHexString("#F6F7FA")->CGColor());
    // The switch's section has a strip without a name.
    EXPECT_TRUE(page->viewForHeaderInSection(*page->tableView(), 0)->subviews().empty());
    EXPECT_EQ(page->title(), localized("device_local_recordPlan"));
}

TEST_F(SADeviceRecordModelTest, TheQuickRowOpensTheQuickPageForThePlan) {
    open(recordPlan("DAY_PARTING", recordDefaultWeek()));
    tapRow(2, 0);
    settle();
    auto quick = std::dynamic_pointer_cast<SADeviceQuickRecordSetVC>(navigation->topViewController());
    ASSERT_TRUE(quick);
    EXPECT_FALSE(quick->isSmartArming());
    ASSERT_TRUE(quick->setModel());
    // The quick page gets the first row of the segments section itself, not a copy of it, and with
    // it the dictionary shared with the opener.
    EXPECT_EQ(quick->setModel(), page->plists()[3][0]);
    EXPECT_EQ(quick->setModel()->dict, row->dict);
    EXPECT_EQ(quick->setModel()->deployTimeType, 0);
    ASSERT_TRUE(quick->refreshVoidBlock());
    // The quick page stored a week of its own and says so: that week is what a later failed write goes back to.
    PlistValue week = PlistValue::array();
    // Whole days differ from the default week the page was opened with, so the last check can tell
    // the two apart.
    for (const char* code : {"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"}) week.mutableArray().push_back(recordDay(code, "000000", "235900"));
    (*row->dict)["recordTime"] = week;
    // Stands in for the quick page reporting its success. Only the dictionary was changed above,
    // so this call is what makes the page take the new week as the plan to go back to.
    quick->refreshVoidBlock()("");
    EXPECT_EQ(told, std::vector<std::string>{""}) << "the opener hears it too";
    navigation->popViewControllerAnimated(false);
    settle();
    cloud().force(refusedUndone(kRecordSet, 1004));
    editDay(0, {1, 0, 0, 0, 2, 0, 0});
    // The refused edit is the only write of the test: being told of the quick page's change makes
    // the record page send nothing.
    EXPECT_EQ(sent(kRecordSet).size(), 1u);
    // Had the page gone back to the plan of its first read, the days would run from 080000 to
    // 220000 here.
    EXPECT_EQ(row->fact("recordTime"), week);
}

}  // namespace
