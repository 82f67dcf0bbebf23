// The quick time-segment page and the weekly schedule cells: the ruler and the bars on three phone widths, the
// page's kinds, picker and texts, and its three writes (record plan, motion and perimeter schedules) against
// the local service's camera, with what the service then keeps and what a refused or lost write leaves.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "SettingsPagesTestSupport.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/cloud/SADeviceQuickRecordSetVC.h"
#include "settings/cloud/SADeviceRecordTimeCell.h"
#include "settings/cloud/SADeviceRecordTimeDetailCell.h"
#include "settings/cloud/SADeviceRecordTypeCell.h"
#include "settings/cloud/SADeviceTimePicker.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

using namespace SettingsTest;

const char* const kQuickTransCmd = "/v1/udms/trans_cmd";
const char* const kQuickSetRecordModel = "/v1/udms/device/media/set_record_model";
// Weekday names of the arming schedules, Monday first. They differ from the plan's spelling just
// below, and entries are found by comparing the text, so the two lists cannot stand in for each
// other.
const std::vector<std::string> kQuickArmingWeek = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
// Weekday names of the record plan, in the same order, so one index means the same day in both
// lists and in the row keys: index 2 is "Wed", "WEN" and "WeekThree". The page's output is
// compared with these spellings exactly.
const std::vector<std::string> kQuickPlanWeek = {"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"};
const char* const kQuickRowKeys[] = {"WeekOne", "WeekTwo", "WeekThree", "WeekFour", "WeekFive", "WeekSix", "WeekSeven"};

// An arming entry keeps its times as four whole numbers, so 08:30 is begin_hour 8 and begin_min
// 30.
PlistValue quickArmingEntry(const std::string& week, long long bh, long long bm, long long eh, long long em) {
    return PlistValue::dictionary({{"week", PlistValue(week)},
                                   {"begin_hour", PlistValue(bh)},
                                   {"begin_min", PlistValue(bm)},
                                   {"end_hour", PlistValue(eh)},
                                   {"end_min", PlistValue(em)}});
}

// A plan entry keeps its times as six-digit text of hours, minutes and seconds, so 08:30 is
// "083000".
PlistValue quickPlanEntry(const std::string& week, const std::string& start, const std::string& end) {
    return PlistValue::dictionary({{"week", PlistValue(week)}, {"startTime", PlistValue(start)}, {"endTime", PlistValue(end)}});
}

// The device command a relayed body carried.
PlistValue quickCommandOf(const PlistValue& body) {
    return NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue()));
}

class ScheduleCellsTest : public SettingsPageTest {
protected:
    // The screen size is shared by the whole process and the ruler test changes it, so it is put
    // back to 375 by 667 for the tests that count on that width.
    void TearDown() override {
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
        SettingsPageTest::TearDown();
    }
    static SADeviceRecordTimeDetailCell::Ptr detailCell() {
        auto cell = NSNew<SADeviceRecordTimeDetailCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceRecordTimeDetailCell");
        return cell;
    }
    // A row for one weekday bar. The key names the weekday and the type says where the cell looks:
    // 0 for the record plan in `dict`, 1 for the motion settings, 2 for the perimeter settings.
    // The title is the same whatever the key, so only the key steers the lookup.
    static SADeviceSetModel::Ptr weekRow(const std::string& key, int64_t type) {
        auto row = NSNew<SADeviceSetModel>();
        row->contentKey = key;
        row->title = "device_Monday";
        row->deployTimeType = type;
        return row;
    }
};

TEST_F(ScheduleCellsTest, TheRulerAndTheBarsSpanTheDayOnEachPhoneWidth) {
    for (CGFloat width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(width, 736));
        auto ruler = NSNew<SADeviceRecordTimeCell>();
        ruler->initWithStyle(UITableViewCellStyleDefault, "SADeviceRecordTimeCell");
        // Nine labels share the width less 50 points. At 375 points a step is about 36.1, and the
        // last label ends at 35 + 9 * step = 360, which is also where the whole-day bar ends.
        const CGFloat step = (width - 50) / 9;
        ASSERT_EQ(ruler->hourLabels().size(), 9u);
        const char* hours[] = {"0", "3", "6", "9", "12", "15", "18", "21", "24"};
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(ruler->hourLabels()[i]->text(), hours[i]);
            SCOPED_TRACE(i);
            const CGRect frame = ruler->hourLabels()[i]->frame();
            // The positions come from divisions that do not come out even, so they are compared
            // within a tiny tolerance, while the fixed y and height are compared exactly.
            EXPECT_NEAR(frame.origin.x, 35 + CGFloat(i) * step, 1e-9);
            EXPECT_EQ(frame.origin.y, 12);
            EXPECT_NEAR(frame.size.width, step, 1e-9);
            EXPECT_EQ(frame.size.height, 20);
            EXPECT_EQ(ruler->hourLabels()[i]->textAlignment(), NSTextAlignmentRight);
        }
        // The bar starts 60 points from the left and stops 15 short of the right edge, which gives
        // 300 points for 1440 minutes on a 375-point screen.
        const CGFloat span = width - 75;
        const struct Case {
            const char* what;
            int64_t type;
            const char* key;
            // Puts the case's schedule into a fresh row. The arming cases for a weekday carry at
            // least two entries, since a lone entry is drawn on each weekday and would not show
            // that the right day is looked up.
            std::function<void(SADeviceSetModel&)> fill;
            // Expected start and length in points: 60 + span * start minute / 1440, and span *
            // minutes covered / 1440. Wednesday 08:00 to 18:00 at span 300 gives 60 + 100 = 160
            // and 125. Hours of -3 and 99 are held to 0 and 24, which fills the bar. An entry from
            // 20:00 to 06:00 keeps its start at 310 but has no length.
            CGFloat left, barWidth;
        } cases[] = {
            {"Wednesday's plan entry", 0, "WeekThree",
             [](SADeviceSetModel& r) {
                 (*r.dict)["recordTime"] = PlistValue::array({quickPlanEntry("MON", "000000", "235900"), quickPlanEntry("WEN", "080000", "180000")});
             },
             span * 480 / 1440 + 60, span * 600 / 1440},
            {"a weekday without an entry", 0, "WeekSix",
             [](SADeviceSetModel& r) { (*r.dict)["recordTime"] = PlistValue::array({quickPlanEntry("MON", "080000", "180000")}); }, 60, 0},
            {"an entry not of six digits draws no segment", 0, "WeekOne",
             [](SADeviceSetModel& r) { (*r.dict)["recordTime"] = PlistValue::array({quickPlanEntry("MON", "0800", "18:00:00")}); }, 60, 0},
            {"an empty plan leaves the bar whole", 0, "WeekOne",
             [](SADeviceSetModel& r) { (*r.dict)["recordTime"] = PlistValue::array({}); }, 60, span},
            {"a plan that is no list leaves it too", 0, "WeekOne", [](SADeviceSetModel& r) { (*r.dict)["recordTime"] = PlistValue("60"); }, 60, span},
            {"the motion entry of the weekday", 1, "WeekTwo",
             [](SADeviceSetModel& r) {
                 (*r.mdetectDict)["task"] = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Mon", 0, 0, 23, 59), quickArmingEntry("Tues", 6, 30, 12, 0)})}});
             },
             span * 390 / 1440 + 60, span * 330 / 1440},
            {"several entries and another key: the first", 1, "deployTimeSet",
             [](SADeviceSetModel& r) {
                 (*r.mdetectDict)["task"] = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Mon", 12, 0, 24, 0), quickArmingEntry("Tues", 6, 30, 12, 0)})}});
             },
             span / 2 + 60, span / 2},
            {"an entry ending before it starts draws nothing", 1, "WeekOne",
             [](SADeviceSetModel& r) {
                 (*r.mdetectDict)["task"] = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Mon", 20, 0, 6, 0), quickArmingEntry("Sun", 0, 0, 1, 0)})}});
             },
             span * 1200 / 1440 + 60, 0},
            {"times past the day are held inside it", 1, "WeekOne",
             [](SADeviceSetModel& r) {
                 (*r.mdetectDict)["task"] = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Mon", -3, 0, 99, 0), quickArmingEntry("Sun", 0, 0, 1, 0)})}});
             },
             60, span},
            {"the perimeter keeps its schedule as pTask", 2, "WeekSeven",
             [](SADeviceSetModel& r) {
                 (*r.perimeterDict)["task"] = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Sun", 1, 0, 2, 0)})}});
                 (*r.perimeterDict)["pTask"] = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Sat", 0, 0, 1, 0), quickArmingEntry("Sun", 18, 0, 24, 0)})}});
             },
             span * 1080 / 1440 + 60, span * 360 / 1440},
            {"no schedule", 2, "WeekOne", [](SADeviceSetModel&) {}, 60, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Row and cell are both new for each case, so no schedule or bar length is left over
            // from the one before.
            auto row = weekRow(c.key, c.type);
            c.fill(*row);
            auto cell = detailCell();
            // This starting length matters to the plan cases: an empty plan, or one that is no
            // list, leaves the bar as it was created, while a plan that merely lacks the weekday
            // shrinks it to nothing.
            EXPECT_DOUBLE_EQ(cell->showViewWidthCons(), span) << "a new row's bar spans the day";
            cell->setModel(row);
            EXPECT_EQ(cell->weekLab()->text(), localized("device_Monday"));
            EXPECT_NEAR(cell->showViewLeftCons(), c.left, 1e-9);
            EXPECT_NEAR(cell->showViewWidthCons(), c.barWidth, 1e-9);
            // The checks above read the layout constants; giving the cell a size and laying it out
            // shows that the bar really takes the place they describe.
            cell->setFrame(CGRectMake(0, 0, width, 36));
            cell->layoutIfNeeded();
            EXPECT_NEAR(cell->showView()->frame().origin.x, c.left, 1e-9);
            EXPECT_NEAR(cell->showView()->frame().size.width, c.barWidth, 1e-9);
        }
    }
}

// With a single entry the weekday in it is not compared: a lone "Mon" entry stands for the whole
// week, and the row of each weekday must draw it. From two entries on, the weekday decides.
TEST_F(ScheduleCellsTest, AnArmingScheduleOfOneEntryDrawsTheSameBarOnEveryWeekday) {
    for (int64_t type : {1, 2}) {
        SCOPED_TRACE(type);
        // One source row holds the schedule, and the seven rows below differ from it only in their
        // key. The motion settings keep the schedule under "task" and the perimeter settings under
        // "pTask", which is why the member name is asked of the cell class.
        auto source = weekRow("WeekOne", type);
        const PlistValue task = PlistValue::dictionary({{"time", PlistValue::array({quickArmingEntry("Mon", 8, 0, 18, 0)})}});
        (*(type == 1 ? source->mdetectDict : source->perimeterDict))[SADeviceRecordTimeDetailCell::scheduleKey(type)] = task;
        for (const char* key : kQuickRowKeys) {
            auto row = source->copy();
            row->contentKey = key;
            auto cell = detailCell();
            cell->setModel(row);
            // On the 375-point screen the span is 300, so 08:00 lies at 60 + 100 = 160 and ten
            // hours are 125 points long.
            EXPECT_NEAR(cell->showViewLeftCons(), 300.0 * 480 / 1440 + 60, 1e-9) << key;
            EXPECT_NEAR(cell->showViewWidthCons(), 300.0 * 600 / 1440, 1e-9) << key;
        }
    }
}

TEST(ScheduleTimesTest, OnlySixDigitsReadAsATimeAndTheFirstEntryOfADayCounts) {
    const struct Case {
        PlistValue time;
        // Hour and minute, or nothing when the value does not read as a time. The value must be
        // text of exactly six digits: the number 83000 is refused for its type, and "-83000" has
        // six characters but one of them is a sign.
        std::optional<std::pair<int, int>> parts;
    } cases[] = {{PlistValue("083000"), std::pair{8, 30}}, {PlistValue("235900"), std::pair{23, 59}},
                 {PlistValue("0830"), std::nullopt},    {PlistValue("08300a"), std::nullopt},
                 {PlistValue("0830000"), std::nullopt}, {PlistValue(83000LL), std::nullopt},
                 {PlistValue(), std::nullopt},          {PlistValue("-83000"), std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(SADeviceRecordTimeDetailCell::hourAndMinute(c.time), c.parts) << c.time.description();
    const PlistValue list = PlistValue::array({quickPlanEntry("TUE", "010000", "020000"), PlistValue("WEN"),
                                               quickPlanEntry("WEN", "030000", "040000"), quickPlanEntry("WEN", "050000", "060000")});
    // The bare text "WEN" in the list is passed over because it is no entry, and of the two real
    // Wednesday entries the earlier one in the list wins.
    EXPECT_EQ(SADeviceRecordTimeDetailCell::weekFilteredArray(list, "WEN")["startTime"].stringValue(), "030000");
    EXPECT_TRUE(SADeviceRecordTimeDetailCell::weekFilteredArray(list, "MON").isNull());
    // A value that is no list gives null even when its text equals the weekday asked for.
    EXPECT_TRUE(SADeviceRecordTimeDetailCell::weekFilteredArray(PlistValue("WEN"), "WEN").isNull());
}

class SADeviceQuickRecordSetTest : public SettingsPageTest {
protected:
    // An open picker is dismissed before its page is released. The view is checked first, so a
    // page that never loaded is not asked for its picker.
    void TearDown() override {
        if (page && page->isViewLoaded() && page->pickerView()) page->pickerView()->dismiss();
        page.reset();
        SettingsPageTest::TearDown();
    }
    // The camera's row as the plan page or the arming page hands it over, its detection settings as read.
    SADeviceSetModel::Ptr scheduleRow(int64_t type) {
        // The detection settings are fetched from the service and not made up, so a test can tell
        // whether a save sends back the members it did not touch.
        auto row = cameraRow();
        row->deployTimeType = type;
        (*row->dict)["recordType"] = PlistValue("DAY_PARTING");
        *row->mdetectDict = read(SADeviceSendCmdRequest::deviceGetDeployWithParame).dictionaryValue();
        *row->perimeterDict = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame).dictionaryValue();
        // The reads above are requests too. Clearing the record here lets a test treat what it
        // finds afterwards as the page's own sending.
        cloud().reset();
        return row;
    }
    // A device command through the app's request table: its "result", checked to be an object.
    PlistValue read(void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail)) {
        // Sends the command without going through a page. The checks are EXPECT and not ASSERT
        // because an ASSERT can only be used in a function returning void; on failure the caller
        // gets a null value, and its own comparisons then fail.
        NimbravaTest::Answers answers;
        operation({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", PlistValue("0")}, {"param", NSDictionary{}}},
                  answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        // The reply is unwrapped in two steps: the service's envelope first, then the device's own
        // answer inside it, whose code 1000 means success.
        auto model = SADeviceSendCmdRequest::changeBaseModel(SASceneReply::envelope(answers.reply));
        EXPECT_TRUE(model && model->code() == 1000);
        EXPECT_TRUE(model && model->data().isDictionary());
        return model ? model->data() : PlistValue();
    }
    // The flag chooses between the page's two uses: false edits the record plan, true an arming
    // schedule, motion or perimeter by the row's type. Row, flag and callback are set before the
    // push because the page builds its rows from them when it loads.
    void open(const SADeviceSetModel::Ptr& row, bool arming) {
        setRow = row;
        page = NSNew<SADeviceQuickRecordSetVC>();
        page->setSetModel(row);
        page->setIsSmartArming(arming);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        push(page);
    }
    // Names each section by the key of its first row, with an empty text for an empty section, so
    // a test can compare the page's layout in one line.
    std::vector<std::string> shownKeys() const {
        std::vector<std::string> keys;
        for (const auto& section : page->sources()) keys.push_back(section.empty() ? "" : section[0]->contentKey);
        return keys;
    }
    // Kind 1 is every day, kind 2 is work days and weekend. It taps the real button in the first
    // row, and the layout afterwards brings in the rows of the new kind before a test reads them.
    void chooseKind(int kind) {
        auto cell = std::dynamic_pointer_cast<SADeviceRecordTypeCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
        ASSERT_TRUE(cell);
        input->tap(kind == 1 ? cell->firstBtn() : cell->secondBtn());
        window->layoutIfNeeded();
    }
    // Walks through one choice: opens the picker from a range row, sets its wheels and taps done.
    // Section 1 is the every-day or work-day range, section 2 the weekend, which only kind 2
    // shows. A failed ASSERT leaves this helper but not the test that called it.
    void pick(NSInteger section, int sh, int sm, int eh, int em) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, section));
        ASSERT_TRUE(page->pickerView()->isShowing());
        page->pickerView()->setSelectIndexs(SADeviceTimePicker::selection(sh, sm, eh, em));
        input->tap(page->pickerView()->doneButton());
        window->layoutIfNeeded();
    }
    // Save tapped (the request starts within the tap) and its answer waited for; a dropped request is not in
    // the service's record. The HUD's animations let finish.
    void save(const std::string& path, bool recorded = true) {
        // A toast still showing holds the touches, as it does a person's.
        ASSERT_FALSE(SVProgressHUD::isVisible()) << "the last toast has gone";
        // Counted before the tap, so that an earlier save to the same path, such as a refused one,
        // is not taken for this one.
        const size_t before = sent(path).size();
        input->tap(page->saveButton());
        // A dropped request never reaches the record, so with `recorded` false the wait rests on
        // the clients being idle alone; waiting for the count would run out.
        ASSERT_TRUE(waitFor([&] { return (!recorded || sent(path).size() > before) && NimbravaTest::serviceClientsIdle(); }, 20))
            << path;
        settle(0.3);
    }
    // As long as the toast's text keeps it, and its fade.
    void letTheToastGo() {
        if (SVProgressHUD::isVisible()) loop->advance(SVProgressHUD::displayDurationForString(hudText()) + 1);
    }
    std::string rowText(NSInteger section) const {
        auto cell = std::dynamic_pointer_cast<SADeviceSetDetailCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section)));
        return cell ? cell->nameLab()->text() : "<no cell>";
    }
    bool onTop() const { return navigation->topViewController() == page; }
    // To be called straight after save(), which has already let 0.3 pass: 0.6 more makes 0.9, just
    // short of the second, and a further 0.2 makes 1.1, just past it. Any waiting in between would
    // break the first check.
    void expectPopAfterOneSecond() {
        loop->advance(0.6);
        EXPECT_TRUE(onTop()) << "still there before the second is over";
        loop->advance(0.2);
        EXPECT_FALSE(onTop()) << "back to the opener";
    }
    // The latest relayed command, parsed, or null when none has been sent.
    PlistValue lastCommand() const {
        auto bodies = sent(kQuickTransCmd);
        return bodies.empty() ? PlistValue() : quickCommandOf(bodies.back());
    }

    SADeviceQuickRecordSetVC::Ptr page;
    SADeviceSetModel::Ptr setRow;
    // Texts the opener received. A stored save tells it once, with an empty text; a failed one
    // tells it nothing.
    std::vector<std::string> told;
};

TEST_F(SADeviceQuickRecordSetTest, ThePageOpensOnEveryDayTheWholeDayAndTheKindPicksItsSections) {
    // The row is given kind 2 and another range beforehand, so the checks below prove that loading
    // the page overwrites them and does not just find the defaults.
    auto row = scheduleRow(0);
    (*row->dict)["quickRecordSetType"] = PlistValue(2LL);
    (*row->dict)["everyDay"] = PlistValue("08:00-09:00");
    open(row, false);
    EXPECT_EQ(page->title(), localized("device_time_segment"));
    EXPECT_EQ(row->fact("quickRecordSetType").integerValue(), 1) << "each load starts on every day";
    for (const char* key : {"everyDay", "workDay", "weekend"}) EXPECT_EQ(row->fact(key).stringValue(), "00:00-23:59") << key;
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"quickRecordSetType", "everyDay"}));
    EXPECT_EQ(rowText(1), "00:00-23:59");
    // The week is complete from the start, one entry a day, so a save without any picking sends
    // seven whole days.
    ASSERT_EQ(page->times().size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(PlistValue(page->times()[i]), quickPlanEntry(kQuickPlanWeek[i], "000000", "235900")) << i;
    // The footer is the 44-point button plus the 10 points above it.
    EXPECT_EQ(page->footView()->frame().size.height, 54);
    EXPECT_EQ(page->saveButton()->frame(), CGRectMake(0, 10, 375, 44));
    EXPECT_EQ(page->saveButton()->currentTitle(), localized("save"));
    // The wheels' positions come as seven numbers: the start hour is the first, the end hour the
    // fifth and the end minute the last, so this is 00:00 to 23:59.
    EXPECT_EQ(page->pickerView()->selectIndexs(), (std::vector<NSInteger>{0, 0, 0, 0, 23, 0, 59}));
    EXPECT_EQ(page->pickerView()->title(), localized("device_time_date"));
    auto kindCell = std::dynamic_pointer_cast<SADeviceRecordTypeCell>(
        page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(kindCell);
    EXPECT_EQ(kindCell->selectBtn(), kindCell->firstBtn());
    picture("settings-quick-record-every-day.png");

    chooseKind(2);
    EXPECT_EQ(row->fact("quickRecordSetType").integerValue(), 2);
    EXPECT_EQ(shownKeys(), (std::vector<std::string>{"quickRecordSetType", "workDay", "weekend"}));
    EXPECT_EQ(rowText(1), "00:00-23:59");
    EXPECT_EQ(rowText(2), "00:00-23:59");
    picture("settings-quick-record-work-days.png");
    // A tap outside the range rows opens nothing.
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0));
    EXPECT_FALSE(page->pickerView()->isShowing());
    // Opening the page, changing the kind and tapping rows are local work; the service must not
    // have heard of them.
    EXPECT_TRUE(sent(kQuickSetRecordModel).empty()) << "nothing is sent before save";
}

TEST_F(SADeviceQuickRecordSetTest, ThePickerSetsTheWeekAndItsTextAndKeepsWhatWasLastPicked) {
    auto row = scheduleRow(0);
    open(row, false);
    // One choice must reach three places: the row's text, the cell on the screen and the seven
    // entries, where 08:00 is written "080000".
    pick(1, 8, 0, 18, 0);
    EXPECT_EQ(row->fact("everyDay").stringValue(), "08:00-18:00");
    EXPECT_EQ(rowText(1), "08:00-18:00");
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(PlistValue(page->times()[i]), quickPlanEntry(kQuickPlanWeek[i], "080000", "180000")) << i;
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1));
    // Opening the row again shows the last choice; going back to 00:00 to 23:59 would lose it as
    // soon as the user taps done.
    EXPECT_EQ(page->pickerView()->selectIndexs(), (std::vector<NSInteger>{8, 0, 0, 0, 18, 0, 0})) << "never preset again";
    window->layoutIfNeeded();
    picture("settings-quick-record-picker.png");
    page->pickerView()->dismiss();

    chooseKind(2);
    pick(1, 7, 30, 19, 45);
    pick(2, 10, 0, 12, 0);
    // The page remembers which section was opened last, and that decides whether the picked range
    // goes to the work days or to the weekend.
    EXPECT_EQ(page->selectIndex(), 2);
    EXPECT_EQ(row->fact("workDay").stringValue(), "07:30-19:45");
    EXPECT_EQ(row->fact("weekend").stringValue(), "10:00-12:00");
    // Entries 0 to 4 are Monday to Friday and take the work-day range; 5 and 6 take the weekend's.
    // The second choice must not overwrite the first.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(PlistValue(page->times()[i]), i < 5 ? quickPlanEntry(kQuickPlanWeek[i], "073000", "194500") : quickPlanEntry(kQuickPlanWeek[i], "100000", "120000"))
            << i;
}

TEST_F(SADeviceQuickRecordSetTest, ARangeNotEndingAfterItStartsIsRefusedAndThePickerReturnsAfterTwoSeconds) {
    auto row = scheduleRow(0);
    open(row, false);
    // The end must be later than the start on the same day. An empty range is refused as well, and
    // 12:31 to 12:30 shows that the minutes count when the hours are equal.
    const struct Case {
        const char* what;
        int sh, sm, eh, em;
    } cases[] = {{"across midnight", 18, 0, 8, 0}, {"empty", 0, 0, 0, 0}, {"a minute back", 12, 31, 12, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pick(1, c.sh, c.sm, c.eh, c.em);
        EXPECT_EQ(hudText(), localized("device_endDate_startDate"));
        EXPECT_FALSE(page->pickerView()->isShowing());
        // The refused range must leave no trace in the text or in the week, or a save would send
        // it.
        EXPECT_EQ(row->fact("everyDay").stringValue(), "00:00-23:59");
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(PlistValue(page->times()[i]), quickPlanEntry(kQuickPlanWeek[i], "000000", "235900"));
        // 1.9 and then 0.2 more bracket the two seconds, so the picker may come back neither early
        // nor late.
        loop->advance(1.9);
        EXPECT_FALSE(page->pickerView()->isShowing());
        loop->advance(0.2);
        EXPECT_TRUE(page->pickerView()->isShowing());
        EXPECT_EQ(page->pickerView()->selectIndexs(), SADeviceTimePicker::selection(c.sh, c.sm, c.eh, c.em)) << "as the user left it";
        // Closed again, so that the next case starts from a hidden picker and its own check that
        // it stays hidden means something.
        page->pickerView()->dismiss();
    }
    // Gone before the two seconds: no picker over the opener.
    pick(1, 18, 0, 8, 0);
    // The fixture still holds the page after it leaves the stack, so the delayed reopening could
    // still run; the wait of 2.5 goes past its moment to show that the picker stays closed.
    navigation->popViewControllerAnimated(false);
    loop->advance(2.5);
    EXPECT_FALSE(page->pickerView()->isShowing());
}

TEST_F(SADeviceQuickRecordSetTest, AKindChangeResetsTheWeekAndTheRangeTextsTogether) {
    auto row = scheduleRow(0);
    open(row, false);
    pick(1, 8, 0, 18, 0);
    chooseKind(2);
    pick(1, 9, 0, 17, 0);
    pick(2, 10, 0, 12, 0);
    chooseKind(1);
    // All three texts go back to the whole day, including those of the kind not shown. If only the
    // week were reset, a text could promise a range that a save would not send.
    for (const char* key : {"everyDay", "workDay", "weekend"}) EXPECT_EQ(row->fact(key).stringValue(), "00:00-23:59") << key;
    EXPECT_EQ(rowText(1), "00:00-23:59");
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(PlistValue(page->times()[i]), quickPlanEntry(kQuickPlanWeek[i], "000000", "235900")) << i;
    // A tap on the kind shown changes nothing.
    pick(1, 6, 0, 7, 0);
    // Tapping the kind already chosen must not count as a change, since that would wipe the range
    // just picked.
    chooseKind(1);
    EXPECT_EQ(row->fact("everyDay").stringValue(), "06:00-07:00");
}

TEST_F(SADeviceQuickRecordSetTest, TheRecordPlanSavesTheWeekAndTheOpenerGetsItOnlyOnceStored) {
    auto row = scheduleRow(0);
    // A plan unlike the page's whole-day default, so that an early write into the opener's row
    // would show in the comparisons below.
    const PlistValue before = PlistValue::array({quickPlanEntry("MON", "080000", "220000")});
    (*row->dict)["recordTime"] = before;
    open(row, false);
    chooseKind(2);
    pick(2, 10, 0, 12, 0);

    // Refused: the page stays, says why, and the opener's plan is what it was.
    cloud().force(refusedUndone(kQuickSetRecordModel, 1001));
    // The refused request did arrive and is on record, so the usual wait applies here, unlike for
    // the dropped one further down.
    save(kQuickSetRecordModel);
    EXPECT_EQ(row->fact("recordTime"), before);
    EXPECT_FALSE(hudText().empty());
    EXPECT_TRUE(told.empty());
    letTheToastGo();
    EXPECT_TRUE(onTop());
    // Lost on the way: the spinner goes, nothing else.
    cloud().force(dropped(kQuickSetRecordModel));
    // With `recorded` false the helper does not wait for an entry that can never appear.
    save(kQuickSetRecordModel, false);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(row->fact("recordTime"), before);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(onTop());
    cloud().reset();

    // The third save from the same page must work after a refusal and a loss, with the picked
    // weekend still in place.
    save(kQuickSetRecordModel);
    const PlistValue body = sent(kQuickSetRecordModel).back();
    EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
    EXPECT_TRUE(body["channelId"].isString()) << "the channel as the dictionary holds it";
    EXPECT_EQ(body["type"].stringValue(), "DAY_PARTING") << "the kind stays the opener's";
    // Only the weekend was picked, so the five work days go with the default whole day and the
    // last two with 10:00 to 12:00.
    ASSERT_EQ(body["time"].count(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(body["time"][i], i < 5 ? quickPlanEntry(kQuickPlanWeek[i], "000000", "235900") : quickPlanEntry(kQuickPlanWeek[i], "100000", "120000")) << i;
    EXPECT_EQ(hudText(), localized("save_success"));
    // The opener's row now equals what was sent. Together with the two failures above this fixes
    // the order: first the service's consent, then the row, then the callback.
    EXPECT_EQ(row->fact("recordTime"), body["time"]);
    EXPECT_EQ(told, std::vector<std::string>{""});
    expectPopAfterOneSecond();

    // The service keeps the week: its read answers it, each member by name and type.
    NimbravaTest::Answers answers;
    // The plan is read back with a request of its own, so the check rests on what the service
    // stored and not on the page's copy.
    SAHomeModuleRequest::deviceGetRecordModelWithParame({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", PlistValue("0")}},
                                                        answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    auto model = SASceneReply::envelope(answers.reply);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->code(), 1000);
    EXPECT_EQ(model->data()["type"].stringValue(), "DAY_PARTING");
    const PlistValue& kept = model->data()["time"];
    ASSERT_TRUE(kept.isArray());
    ASSERT_EQ(kept.count(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        for (const char* member : {"week", "startTime", "endTime"}) EXPECT_TRUE(kept[i][member].isString()) << i << member;
        EXPECT_EQ(kept[i]["week"].stringValue(), kQuickPlanWeek[i]);
    }
    EXPECT_EQ(kept[size_t(6)]["startTime"].stringValue(), "100000");
}

TEST_F(SADeviceQuickRecordSetTest, TheMotionScheduleGoesAsTheDevicesTaskAndItsNextReadAnswersIt) {
    const struct Case {
        const char* what;
        int kind;
        // The expected "bAllTime": true while each day runs from 00:00 to 23:59, false as soon as
        // one range is shorter, as with the work days of the second case.
        bool allDay;
    } cases[] = {{"every day, the whole day", 1, true}, {"work days 08:00-18:00, the weekend untouched", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        told.clear();
        // The task is then replaced by one with an empty list and an extra member. The save has to
        // fill in the list and still carry the extra member along.
        auto row = scheduleRow(1);
        (*row->mdetectDict)["task"] = PlistValue::dictionary({{"time", PlistValue::array({})}, {"kept", PlistValue("yes")}});
        open(row, true);
        EXPECT_EQ(page->title(), localized("device_set_deploy_time"));
        EXPECT_EQ(page->weekArray(), kQuickArmingWeek);
        if (c.kind == 1) picture("settings-quick-record-arming.png");
        if (c.kind == 2) {
            chooseKind(2);
            pick(1, 8, 0, 18, 0);
        }
        save(kQuickTransCmd);
        const PlistValue body = sent(kQuickTransCmd).back();
        EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
        EXPECT_EQ(body["channelId"].stringValue(), "0");
        EXPECT_TRUE(body["param"].isNull()) << "the command goes in \"data\"";
        const PlistValue command = quickCommandOf(body);
        EXPECT_EQ(command["method"].stringValue(), "mdetect_set_param");
        // The outer body holds the channel as the text "0", while the command inside needs it as a
        // whole number.
        EXPECT_EQ(command["param"]["channelid"].type(), PlistValue::Type::Integer);
        const PlistValue& md = command["param"]["md"];
        EXPECT_EQ(md["sensitivity"], PlistValue(3LL)) << "the other settings go as read";
        EXPECT_EQ(md["task"]["kept"].stringValue(), "yes") << "and the task's other members";
        EXPECT_EQ(md["task"]["maxTime"], PlistValue(8LL));
        EXPECT_EQ(md["task"]["bAllTime"], PlistValue(c.allDay));
        ASSERT_EQ(md["task"]["time"].count(), 7u);
        // Entries 5 and 6 are the weekend, which the second case never picks, so they keep the
        // whole day that the first case has on each day.
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(md["task"]["time"][i], c.kind == 1 || i >= 5 ? quickArmingEntry(kQuickArmingWeek[i], 0, 0, 23, 59) : quickArmingEntry(kQuickArmingWeek[i], 8, 0, 18, 0))
                << i;
        EXPECT_EQ(hudText(), localized("save_success"));
        EXPECT_EQ(told, std::vector<std::string>{""});
        // The row takes over the complete settings that were sent, not just the new times, so a
        // later save from it starts from the same state as the device.
        EXPECT_EQ(PlistValue(*row->mdetectDict), md) << "the row holds what the device keeps";
        expectPopAfterOneSecond();

        // The local variable has the same name as the method and hides it even in its own
        // initializer, so the call must go through `this`.
        const PlistValue read = this->read(SADeviceSendCmdRequest::deviceGetDeployWithParame);
        // The command wraps the settings in "md", but the device stores the members inside it one
        // by one, so a read shows no such wrapper.
        EXPECT_FALSE(read.dictionaryValue().count("md")) << "kept member by member";
        EXPECT_TRUE(read["bEnable"].isBool());
        const PlistValue& task = read["task"];
        EXPECT_EQ(task["maxTime"].type(), PlistValue::Type::Integer);
        EXPECT_EQ(task["bAllTime"], PlistValue(c.allDay));
        ASSERT_EQ(task["time"].count(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_TRUE(task["time"][i]["week"].isString());
            for (const char* member : {"begin_hour", "begin_min", "end_hour", "end_min"})
                EXPECT_EQ(task["time"][i][member].type(), PlistValue::Type::Integer) << i << member;
        }
        EXPECT_EQ(task["time"], md["task"]["time"]);
        // The next round saves again, and save() insists that no toast is showing.
        letTheToastGo();
        navigation->setViewControllers({}, false);
    }
}

TEST_F(SADeviceQuickRecordSetTest, ThePerimeterScheduleGoesAsPTaskWithTheChannelAndShowsNoText) {
    auto row = scheduleRow(2);
    const PlistValue before = (*row->perimeterDict)["pTask"];
    // Guards the test's starting point: the perimeter settings must already hold a schedule under
    // "pTask", the member this save is to replace.
    ASSERT_TRUE(before["time"].isArray()) << "the device's own schedule";
    open(row, true);
    chooseKind(2);
    pick(2, 9, 15, 21, 45);
    save(kQuickTransCmd);
    const PlistValue command = lastCommand();
    EXPECT_EQ(command["method"].stringValue(), "ivp_rl_set_param");
    const PlistValue& param = command["param"];
    // The perimeter command spells its channel member "channelId", with a capital I, and has its
    // settings directly beside it, while the motion command uses "channelid" and a separate "md".
    EXPECT_EQ(param["channelId"], PlistValue(0LL));
    EXPECT_EQ(param["nSen"], PlistValue(50LL));
    EXPECT_TRUE(param["task"].isNull()) << "no second schedule the device never reads";
    EXPECT_EQ(param["pTask"]["maxTime"], PlistValue(8LL));
    EXPECT_EQ(param["pTask"]["bAllTime"], PlistValue(false));
    ASSERT_EQ(param["pTask"]["time"].count(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(param["pTask"]["time"][i], i < 5 ? quickArmingEntry(kQuickArmingWeek[i], 0, 0, 23, 59) : quickArmingEntry(kQuickArmingWeek[i], 9, 15, 21, 45)) << i;
    // Unlike the plan and the motion schedule, this save reports success only through the callback
    // and by going back.
    EXPECT_EQ(hudText(), "") << "the perimeter's save says nothing";
    EXPECT_EQ(told, std::vector<std::string>{""});
    EXPECT_EQ((*row->perimeterDict)["pTask"], param["pTask"]);
    expectPopAfterOneSecond();

    const PlistValue read = this->read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame);
    // What the device answers afterwards must match what was sent, so the new schedule has
    // replaced the old one.
    EXPECT_EQ(read["pTask"]["time"], param["pTask"]["time"]);
    EXPECT_TRUE(read["pTask"]["bAllTime"].isBool());
    EXPECT_TRUE(read["task"].isNull());
    EXPECT_TRUE(read["channelId"].isNull()) << "the channel only addresses the command";
    EXPECT_EQ(read["maxRegion"], PlistValue(4LL));

    // The arming page's rows draw what was saved.
    auto saturday = row->copy();
    // Saturday belongs to the weekend range just saved, so its bar must show 09:15 to 21:45.
    saturday->contentKey = "WeekSix";
    auto cell = NSNew<SADeviceRecordTimeDetailCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceRecordTimeDetailCell");
    cell->setModel(saturday);
    // 09:15 is minute 555, which lies at 115.625 + 60 = 175.625 points; the 750 minutes up to
    // 21:45 are 156.25 points long.
    EXPECT_NEAR(cell->showViewLeftCons(), 300.0 * 555 / 1440 + 60, 1e-9);
    EXPECT_NEAR(cell->showViewWidthCons(), 300.0 * 750 / 1440, 1e-9);
}

TEST_F(SADeviceQuickRecordSetTest, AFailedArmingWriteLeavesTheRowsScheduleAndSaysWhy) {
    const struct Case {
        const char* what;
        int64_t type;
        // Tells the two failures apart: true drops the request on its way, false lets it arrive
        // and has the device answer with an error.
        bool lost;
    } cases[] = {{"motion refused", 1, false}, {"motion lost", 1, true}, {"perimeter refused", 2, false}, {"perimeter lost", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        told.clear();
        auto row = scheduleRow(c.type);
        // Both dictionaries are copied by value before the page opens, so they can be compared
        // with the row after the failure, including the one this type does not write.
        const NSDictionary motion = *row->mdetectDict, perimeter = *row->perimeterDict;
        const std::string method = c.type == 1 ? "mdetect_set_param" : "ivp_rl_set_param";
        // A lost request is forced at the service's path, a refusal is scripted for the one device
        // command. The script does not touch the other schedule's command.
        if (c.lost) cloud().force(dropped(kQuickTransCmd));
        else cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, PlistValue::dictionary({{"errorcode", PlistValue(32602LL)}}));
        open(row, true);
        pick(1, 8, 0, 9, 0);
        save(kQuickTransCmd, !c.lost);
        // A lost request has a text of its own; the device's error code 32602 is shown as the
        // message for code 1001.
        EXPECT_EQ(hudText(), c.lost ? localized("message_code_2009") : SAMessageTools::getCodeMessageWithCode(1001));
        EXPECT_EQ(*row->mdetectDict, motion);
        EXPECT_EQ(*row->perimeterDict, perimeter);
        EXPECT_TRUE(told.empty());
        letTheToastGo();
        EXPECT_TRUE(onTop()) << "the page stays and can save again";
        // A null value takes the scripted error away again. Without this the second save would be
        // refused like the first.
        cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, PlistValue());
        cloud().reset();
        // The range is not picked again, so this save also shows that the page kept it through the
        // failure.
        save(kQuickTransCmd);
        EXPECT_EQ(told, std::vector<std::string>{""}) << "the second save goes through";
        EXPECT_EQ(PlistValue(c.type == 1 ? *row->mdetectDict : *row->perimeterDict)[SADeviceRecordTimeDetailCell::scheduleKey(c.type)]["time"][0],
                  quickArmingEntry("Mon", 8, 0, 9, 0));
        letTheToastGo();
        navigation->setViewControllers({}, false);
    }
}

TEST_F(SADeviceQuickRecordSetTest, TheMotionCommandTakesItsSettingsWholeOrMemberByMember) {
    const struct Case {
        const char* what;
        PlistValue param;
        // The device's answer as the app reads it: 1000 when the settings were taken, 1001 when
        // the command was refused.
        long long code;
        const char* member;
        // The value a read must give afterwards. The cases build on one another: the second stores
        // false for "bEnable", and the third sends true beside an unusable "md" and expects that
        // false to be there still, so their order matters.
        PlistValue kept;
    } cases[] = {
        {"\"md\" whole", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"md", PlistValue::dictionary({{"sensitivity", PlistValue(5LL)}})}}), 1000,
         "sensitivity", PlistValue(5LL)},
        {"members given directly", PlistValue::dictionary({{"bEnable", PlistValue(false)}}), 1000, "bEnable", PlistValue(false)},
        {"\"md\" that is no object changes nothing", PlistValue::dictionary({{"md", PlistValue("all")}, {"bEnable", PlistValue(true)}}), 1001,
         "bEnable", PlistValue(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NimbravaTest::Answers answers;
        SADeviceSendCmdRequest::deviceSetDeployWithParame({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", PlistValue("0")}, {"param", c.param}},
                                                          answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        auto model = SADeviceSendCmdRequest::changeBaseModel(SASceneReply::envelope(answers.reply));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->code(), c.code);
        const PlistValue read = this->read(SADeviceSendCmdRequest::deviceGetDeployWithParame);
        EXPECT_EQ(read[c.member], c.kept);
        // Whichever form was used, the members are stored directly, and "md" does not become a
        // setting itself.
        EXPECT_TRUE(read["md"].isNull());
        // None of the commands mentions the schedule, so a write of a few members must merge into
        // the stored settings and not replace them.
        EXPECT_TRUE(read["task"]["time"].isArray()) << "the schedule stays";
    }
}

}  // namespace
