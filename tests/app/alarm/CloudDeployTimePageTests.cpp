// The cloud-protocol arming schedule page against the local cloud's camera over the relay: its rows, the
// working list from each kind of schedule, weekday picks as the device then keeps them (motion and perimeter),
// refused picks and the picker's return, the full-day rule, refused and lost saves taken back with their
// reason, the quick setting page's schedule, and picker rows of ends at or past the day's end. Pictures of
// the page and its picker.

#include <gtest/gtest.h>

#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "alarm/schedules/SADeviceDeployTimeVC.h"
#include "CloudAlarmTestSupport.h"
#include "messages/model/SAMessageTools.h"
#include "settings/cloud/SADeviceQuickRecordSetVC.h"
#include "settings/cloud/SADeviceRecordTimeDetailCell.h"

namespace CloudDeployTimeTesting {

using namespace SettingsTest;
using namespace CloudAlarmTest;

// Motion and perimeter saves both go out under this one command, so counting it catches either
// kind. The method name inside the payload tells them apart.
const char* const kDeployTransCmd = kTransCmd;

// A slot as the schedules carry it. End seconds are left out unless given and begin seconds are 0
// unless given. Passing nullopt drops the key altogether, which matters because lists are compared
// whole and a missing key is not equal to a 0.
PlistValue slot(const std::string& week, long long bh, long long bm, long long eh, long long em, std::optional<long long> es = std::nullopt,
                std::optional<long long> bs = 0LL) {
    NSDictionary s{{"week", PlistValue(week)},   {"begin_hour", PlistValue(bh)}, {"begin_min", PlistValue(bm)},
                   {"end_hour", PlistValue(eh)}, {"end_min", PlistValue(em)}};
    if (bs) s["begin_sec"] = PlistValue(*bs);
    if (es) s["end_sec"] = PlistValue(*es);
    return PlistValue(std::move(s));
}

// Only the time list goes in. A maxTime or bAllTime seen later in a sent schedule was therefore
// added by the page.
PlistValue task(PlistValue::Array time) { return PlistValue::dictionary({{"time", PlistValue(std::move(time))}}); }

// Tests fill a row with scheduleRow, show it with open and drive it with pick. They then compare
// three places: the command sent, the row's own dictionaries and a fresh read from the device.
class CloudDeployTimePageTest : public CloudAlarmPageTest {
protected:
    void TearDown() override {
        // A picker still open must go before the page does. The check keeps teardown from touching
        // the picker of a page whose view was never loaded.
        if (page && page->isViewLoaded()) page->pickerView()->dismiss();
        page.reset();
        SettingsPageTest::TearDown();
    }
    // The camera's row as the deployment page hands it over: its detection settings as the device gave them.
    SADeviceSetModel::Ptr scheduleRow(const std::string& key) {
        // The settings are assigned through the row's pointers, so the dictionary objects stay the
        // same and anything sharing them sees the values.
        auto row = cameraRow();
        row->contentKey = key;
        *row->mdetectDict = read(SADeviceSendCmdRequest::deviceGetDeployWithParame).dictionaryValue();
        *row->perimeterDict = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame).dictionaryValue();
        // Comes after the two reads, so the checks for sent commands count only what the page
        // itself does. A test that changes the schedule does so after this call and before open.
        cloud().reset();
        return row;
    }
    // The row is remembered as well as handed over, because edited and schedule look at the page's
    // work through it. The block is set before the push so that no report is missed.
    void open(const SADeviceSetModel::Ptr& row) {
        setRow = row;
        page = NSNew<SADeviceDeployTimeVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        push(page);
    }
    // Any key other than pTask counts as motion detection.
    NSDictionary& edited() const { return setRow->contentKey == "pTask" ? *setRow->perimeterDict : *setRow->mdetectDict; }
    // Null means that the key is missing, which differs from a schedule whose time list is empty.
    // The value is a copy, so it does not follow later edits.
    PlistValue schedule() const {
        auto found = edited().find(setRow->contentKey);
        return found == edited().end() ? PlistValue() : found->second;
    }
    // The weekday's row tapped (0 Monday), the picker set and done tapped; the send answered when one goes.
    void pick(NSInteger weekday, int bh, int bm, int eh, int em, bool sends = true) {
        // Two rows stand above the weekdays, so Monday is row 2 and Sunday row 8. A failed ASSERT
        // in here ends only this helper, and the calling test runs on.
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(weekday + 2, 0));
        ASSERT_TRUE(page->pickerView()->isShowing());
        // The picker has seven columns. The hours and minutes sit in columns 0, 2, 4 and 6, and
        // the columns between them stay at 0. For 9:00 to 17:00 the rows are 9, 0, 0, 0, 17, 0, 0.
        page->pickerView()->setSelectIndexs({bh, 0, bm, 0, eh, 0, em});
        // Counted before the tap, so a second pick in the same test waits for its own command and
        // not for the earlier one.
        const size_t before = sent(kDeployTransCmd).size();
        input->tap(page->pickerView()->doneButton());
        window->layoutIfNeeded();
        // A refused pick is looked at before the clock moves: its picker returns after 2 s.
        if (!sends) return;
        // A higher count only proves that the command left. Waiting for idle clients as well lets
        // the answer come in before the caller looks at the result.
        ASSERT_TRUE(waitFor([&] { return sent(kDeployTransCmd).size() > before && NimbravaTest::serviceClientsIdle(); }, 20));
        settle(0.3);
    }
    // Gives null when nothing was sent, so a failed pick shows up as a mismatch in the caller's
    // comparison.
    static PlistValue lastCommand() {
        auto all = commands();
        return all.empty() ? PlistValue() : all.back();
    }
    void letTheToastGo() {
        // How long a toast stays depends on its text, so the clock moves by that time plus one
        // second. Without this, a toast from one case could be read in the next.
        if (SVProgressHUD::isVisible()) loop->advance(SVProgressHUD::displayDurationForString(hudText()) + 1);
    }

    SADeviceDeployTimeVC::Ptr page;
    // The very row the page works on, not a copy. Edits and their undoing show up here directly.
    SADeviceSetModel::Ptr setRow;
    // One entry for each report to the opener. A successful save reports an empty text, while a
    // refused or lost one adds no entry.
    std::vector<std::string> told;
};

TEST_F(CloudDeployTimePageTest, TheRowsShareTheOpenersDictionariesAndTellTheCellsWhichSchedule) {
    for (const char* key : {"task", "pTask"}) {
        SCOPED_TRACE(key);
        auto row = scheduleRow(key);
        open(row);
        EXPECT_EQ(page->title(), localized("device_set_deploy_time"));
        ASSERT_EQ(page->sources().size(), 1u);
        // The quick setting row and one more row come first, followed by the seven weekdays.
        ASSERT_EQ(page->sources()[0].size(), 9u);
        EXPECT_EQ(page->sources()[0][0]->contentKey, "deployTimeSet");
        for (NSInteger day = 0; day < 7; ++day)
            EXPECT_NE(page->sources()[0][size_t(day) + 2]->contentKey.find("Week"), std::string::npos) << day;
        for (const auto& shown : page->sources()[0]) {
            EXPECT_EQ(shown->dict, row->dict);
            // These compare pointers, not contents. Each row must hold the opener's own
            // dictionary, or a save would change a copy that the opener does not see.
            EXPECT_EQ(shown->mdetectDict, row->mdetectDict);
            EXPECT_EQ(shown->perimeterDict, row->perimeterDict);
            // Type 2 marks the perimeter schedule and type 1 motion detection.
            EXPECT_EQ(shown->deployTimeType, std::string(key) == "pTask" ? 2 : 1);
        }
        EXPECT_EQ(page->tableView()->contentInset().bottom, 100);
        EXPECT_EQ(page->plists().size(), 1u);
        if (std::string(key) == "task") picture("alarm-deploy-time.png");
        EXPECT_TRUE(sent(kDeployTransCmd).empty()) << "opening sends nothing";
        // Takes the page off the stack so that the next key starts with a fresh one.
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudDeployTimePageTest, AHeaderShowsItsTextAsItStands) {
    open(scheduleRow("task"));
    auto first = page->sources()[0][0];
    EXPECT_TRUE(page->viewForHeaderInSection(*page->tableView(), 0)->subviews().empty()) << "no header text in the table";
    first->headerName = "device_set_deploy_time";
    auto header = page->viewForHeaderInSection(*page->tableView(), 0);
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<UILabel>(header->subviews()[0]);
    ASSERT_TRUE(label);
    // The text is a valid localization key on purpose. Had the header looked it up, the label
    // would show the translation instead.
    EXPECT_EQ(label->text(), "device_set_deploy_time") << "not looked up";
    EXPECT_EQ(label->frame(), CGRectMake(15, 5, 300, 20));
}

TEST_F(CloudDeployTimePageTest, TheWorkingListComesFromEachKindOfSchedule) {
    const PlistValue monday = slot("Mon", 8, 0, 18, 0, 0LL);
    // An empty list or a null schedule in a case is not always the expectation itself. The loop
    // below builds the seven-day lists, and a null schedule marks cases that are checked another
    // way or not at all.
    const struct Case {
        const char* what;
        PlistValue schedule;
        PlistValue::Array list;
        PlistValue after;  // the schedule afterwards
    } cases[] = {
        {"one slot stands for every day", task({monday}),
         {slot("Mon", 8, 0, 18, 0, 0LL), slot("Tues", 8, 0, 18, 0, 0LL), slot("Wed", 8, 0, 18, 0, 0LL), slot("Thur", 8, 0, 18, 0, 0LL),
          slot("Fri", 8, 0, 18, 0, 0LL), slot("Sat", 8, 0, 18, 0, 0LL), slot("Sun", 8, 0, 18, 0, 0LL)},
         task({monday})},
        {"a slot without seconds stays without", task({slot("Sun", 1, 0, 2, 0, std::nullopt, std::nullopt)}),
         {}, PlistValue()},
        {"two slots are taken as they are", task({slot("Tues", 1, 0, 2, 0), slot("Mon", 3, 0, 4, 0)}),
         {slot("Tues", 1, 0, 2, 0), slot("Mon", 3, 0, 4, 0)}, task({slot("Tues", 1, 0, 2, 0), slot("Mon", 3, 0, 4, 0)})},
        {"an empty list stays empty", task({}), {}, task({})},
        {"no slots, armed around the clock",
         PlistValue::dictionary({{"bAllTime", PlistValue(true)}, {"maxTime", PlistValue(8LL)}}), {}, PlistValue()},
        {"no slots, not armed", PlistValue::dictionary({{"bAllTime", PlistValue(false)}}), {}, PlistValue()},
        {"no schedule at all", PlistValue(), {}, PlistValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        auto row = scheduleRow("task");
        // Removing the key stands for a camera that sent no schedule, which is a different input
        // from a schedule without slots.
        if (c.schedule.isNull()) row->mdetectDict->erase("task");
        else (*row->mdetectDict)["task"] = c.schedule;
        open(row);
        PlistValue::Array expected = c.list;
        const std::string what = c.what;
        // One slot is spread over the week with only its weekday changed. Its missing seconds must
        // stay missing and not turn into 0, even though it was given for Sunday.
        if (what == "a slot without seconds stays without")
            for (const char* day : {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"})
                expected.push_back(slot(day, 1, 0, 2, 0, std::nullopt, std::nullopt));
        // Picks out the cases whose name starts with "no ". Without slots the page makes seven of
        // its own: 0:00:00 to 23:59:59 if armed around the clock, otherwise 0:00:00 to 0:00:00.
        if (what.rfind("no ", 0) == 0) {
            const bool all = what == "no slots, armed around the clock";
            for (const char* day : {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"})
                expected.push_back(slot(day, 0, 0, all ? 23 : 0, all ? 59 : 0, all ? 59 : 0));
        }
        EXPECT_EQ(page->taskTime(), expected);
        if (!c.after.isNull()) {
            // Spreading one slot over seven days happens in the working list only. The schedule
            // itself keeps its single slot until a save.
            EXPECT_EQ(schedule(), c.after) << "the schedule as it was";
        } else if (what.rfind("no ", 0) == 0) {
            EXPECT_EQ(schedule()["time"], PlistValue(expected)) << "the schedule takes the seven slots";
            if (what == "no slots, armed around the clock") {
                EXPECT_EQ(schedule()["maxTime"], PlistValue(8LL)) << "and keeps its other members";
            }
        }
        EXPECT_TRUE(sent(kDeployTransCmd).empty()) << "nothing sent";
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudDeployTimePageTest, AWeekdayPickSendsTheWholeWeekAndTheDeviceKeepsIt) {
    auto row = scheduleRow("task");
    (*row->mdetectDict)["task"] = task({slot("Mon", 8, 0, 18, 0, 0LL)});
    open(row);
    // Row 3 is Tuesday, which becomes index 1. The schedule has only a Monday slot, so the 8:00 to
    // 18:00 shown in the picker comes from spreading it over the week.
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(3, 0));
    EXPECT_EQ(page->index(), 1);
    EXPECT_EQ(page->pickerView()->selectIndexs(), (std::vector<NSInteger>{8, 0, 0, 0, 18, 0, 0})) << "the day's slot";
    EXPECT_EQ(page->pickerView()->title(), localized("device_time_date"));
    EXPECT_EQ(page->pickerView()->columns().size(), 7u);
    picture("alarm-deploy-time-picker.png");
    // Closed without a choice, because pick taps the row again and opens the picker itself.
    page->pickerView()->dismiss();

    pick(1, 9, 0, 17, 0);
    const PlistValue command = lastCommand();
    EXPECT_EQ(command["method"].stringValue(), "mdetect_set_param");
    EXPECT_EQ(command["param"]["channelid"], PlistValue(0LL));
    const PlistValue& sentTask = command["param"]["md"]["task"];
    // The schedule put in above has neither maxTime nor bAllTime, so both are set by the save.
    EXPECT_EQ(sentTask["maxTime"], PlistValue(8LL));
    EXPECT_EQ(sentTask["bAllTime"], PlistValue(false));
    // The old Tuesday is taken out and the new one put at the end, so the list is no longer in
    // weekday order. The picked slot also gets an end second of 1, while the untouched days keep
    // their 0.
    const PlistValue expected = PlistValue::array({slot("Mon", 8, 0, 18, 0, 0LL), slot("Wed", 8, 0, 18, 0, 0LL), slot("Thur", 8, 0, 18, 0, 0LL),
                                                   slot("Fri", 8, 0, 18, 0, 0LL), slot("Sat", 8, 0, 18, 0, 0LL), slot("Sun", 8, 0, 18, 0, 0LL),
                                                   slot("Tues", 9, 0, 17, 0, 1LL)});
    EXPECT_EQ(sentTask["time"], expected);
    EXPECT_EQ(command["param"]["md"]["sensitivity"], PlistValue(3LL)) << "the other settings go as read";
    EXPECT_EQ(told, std::vector<std::string>{""});
    EXPECT_EQ(schedule(), sentTask) << "the opener's dictionary holds what was sent";
    // Read anew from the device, since the row's dictionary would only show what the page
    // believes.
    const PlistValue kept = read(SADeviceSendCmdRequest::deviceGetDeployWithParame);
    EXPECT_EQ(kept["task"]["time"], expected) << "the device keeps the week";
    EXPECT_EQ(kept["task"]["maxTime"], PlistValue(8LL));

    // The Tuesday row draws the new slot.
    auto cell = std::dynamic_pointer_cast<SADeviceRecordTimeDetailCell>(page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)));
    ASSERT_TRUE(cell);
    // The bar maps 1440 minutes onto 300 points after an offset of 60. 9:00 is minute 540, which
    // gives 112.5 + 60 = 172.5.
    EXPECT_NEAR(cell->showViewLeftCons(), 300.0 * 540 / 1440 + 60, 1e-9);
}

TEST_F(CloudDeployTimePageTest, AnEndNotAfterItsBeginIsRefusedAndThePickerReturnsAfterTwoSeconds) {
    const struct Case {
        // An end equal to its begin is refused at 8:00 but accepted at 0:00, so midnight to
        // midnight is the exception to the rule.
        int bh, bm, eh, em;
        bool taken;
    } cases[] = {{18, 0, 8, 0, false}, {8, 0, 8, 0, false}, {0, 0, 0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bh << ":" << c.bm << "-" << c.eh << ":" << c.em);
        cloud().reset();
        told.clear();
        auto row = scheduleRow("task");
        // A copy of the contents, because the page works on the same dictionary and a pointer
        // would compare it with itself.
        const NSDictionary before = *row->mdetectDict;
        open(row);
        pick(0, c.bh, c.bm, c.eh, c.em, c.taken);
        if (!c.taken) {
            EXPECT_EQ(hudText(), localized("device_endDate_startDate"));
            EXPECT_FALSE(page->pickerView()->isShowing());
            EXPECT_EQ(*row->mdetectDict, before) << "nothing changed";
            EXPECT_TRUE(sent(kDeployTransCmd).empty()) << "nothing sent";
            // The two steps close in on the delay from both sides: nothing yet at 1.9 s, and the
            // picker is back by 2.1 s.
            loop->advance(1.9);
            EXPECT_FALSE(page->pickerView()->isShowing());
            loop->advance(0.2);
            EXPECT_TRUE(page->pickerView()->isShowing()) << "back after 2 s";
        } else {
            // Midnight to midnight is a slot, which breaks the full day.
            const PlistValue sentTask = lastCommand()["param"]["md"]["task"];
            EXPECT_EQ(sentTask["time"][sentTask["time"].count() - 1], slot("Mon", 0, 0, 0, 0, 1LL));
            EXPECT_EQ(sentTask["bAllTime"], PlistValue(false));
        }
        letTheToastGo();
        // In the refused cases the picker has come back by now and would stay open over the next
        // case.
        page->pickerView()->dismiss();
        navigation->setViewControllers({}, false);
        settle();
    }
    // Gone before the two seconds: no picker over the opener.
    open(scheduleRow("task"));
    pick(0, 18, 0, 8, 0, false);
    navigation->popViewControllerAnimated(false);
    // The fixture still holds the page, so it is alive when the two seconds run out. The picker
    // must stay away because the page has left the stack, not because it is gone.
    loop->advance(2.5);
    EXPECT_FALSE(page->pickerView()->isShowing());
}

TEST(CloudDeployFullDayTest, EverySlotMustSpanTheDayWithItsSeconds) {
    // The begin must be 0:00:00, with missing seconds read as 0. The end must reach 23:59 and must
    // carry seconds, though their value does not matter. So 23:59:00 passes, while 23:59 without
    // seconds breaks the day.
    const struct Case {
        const char* what;
        PlistValue slot;
        bool breaks;
    } cases[] = {
        {"00:00:00-23:59:01", slot("Mon", 0, 0, 23, 59, 1LL), false},
        {"an end of 23:59:00 still counts", slot("Mon", 0, 0, 23, 59, 0LL), false},
        {"00:00:00-23:59:59", slot("Mon", 0, 0, 23, 59, 59LL), false},
        {"24:00:00", slot("Mon", 0, 0, 24, 0, 0LL), false},
        {"an end of 23:58", slot("Mon", 0, 0, 23, 58, 59LL), true},
        {"a begin after midnight", slot("Mon", 0, 1, 23, 59, 1LL), true},
        {"a begin a second after midnight", slot("Mon", 0, 0, 23, 59, 1LL, 1LL), true},
        {"no begin seconds count as 0", slot("Mon", 0, 0, 23, 59, 1LL, std::nullopt), false},
        {"no end seconds", slot("Mon", 0, 0, 23, 59), true},
        {"the quick page's slot", slot("Mon", 0, 0, 23, 59, std::nullopt, std::nullopt), true},
        {"midnight to midnight", slot("Mon", 0, 0, 0, 0, 1LL), true},
        {"texts read as numbers", PlistValue::dictionary({{"begin_hour", PlistValue("0")}, {"begin_min", PlistValue("0")}, {"end_hour", PlistValue("23")},
                                                          {"end_min", PlistValue("59")}, {"end_sec", PlistValue("5")}}), false},
        {"no slot", PlistValue("Mon"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(SADeviceDeployTimeVC::breaksFullDay(c.slot), c.breaks) << c.what;
    // With no slot to break it, an empty or missing list counts as a full day.
    EXPECT_TRUE(SADeviceDeployTimeVC::isFullDay(PlistValue::array({})));
    EXPECT_TRUE(SADeviceDeployTimeVC::isFullDay(PlistValue()));
    EXPECT_TRUE(SADeviceDeployTimeVC::isFullDay(PlistValue::array({slot("Mon", 0, 0, 23, 59, 1LL), slot("Tues", 0, 0, 23, 59, 0LL)})));
    // One short slot is enough: Tuesday ends at 23:58, so Monday's full day does not help.
    EXPECT_FALSE(SADeviceDeployTimeVC::isFullDay(PlistValue::array({slot("Mon", 0, 0, 23, 59, 1LL), slot("Tues", 0, 0, 23, 58, 0LL)})));
    const struct Ten {
        PlistValue value;
        const char* text;
    } tens[] = {{PlistValue(5LL), "05"}, {PlistValue(0LL), "00"}, {PlistValue(12LL), "12"}, {PlistValue("7"), "07"}, {PlistValue("07"), "07"}, {PlistValue(-1LL), "-1"}};
    // Pads to two digits by the number's value and not by the text's length. "7" becomes "07",
    // "07" does not grow, and a negative number gets no zero.
    for (const auto& t : tens) EXPECT_EQ(SADeviceDeployTimeVC::changeLowTen(t.value), t.text) << t.value.description();
}

TEST_F(CloudDeployTimePageTest, TheLastDayPickedToTheDaysEndMakesTheWeekFullDay) {
    auto row = scheduleRow("task");
    PlistValue::Array six;
    for (const char* day : {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat"}) six.push_back(slot(day, 0, 0, 23, 59, 1LL));
    // Sunday is one minute short, so it alone keeps the week from being a full day.
    six.push_back(slot("Sun", 0, 0, 23, 58, 1LL));
    (*row->mdetectDict)["task"] = task(six);
    open(row);
    // The pick ends at 23:59 and gets its end second of 1, so all seven slots now pass and the
    // flag turns true.
    pick(6, 0, 0, 23, 59);
    EXPECT_EQ(lastCommand()["param"]["md"]["task"]["bAllTime"], PlistValue(true));
    EXPECT_EQ(read(SADeviceSendCmdRequest::deviceGetDeployWithParame)["task"]["bAllTime"], PlistValue(true));
    // The flag is worked out again for each save. Going back to 23:58 clears it.
    pick(6, 0, 0, 23, 58);
    EXPECT_EQ(lastCommand()["param"]["md"]["task"]["bAllTime"], PlistValue(false));
}

TEST_F(CloudDeployTimePageTest, AnEmptyListGetsOneSlotThatTheRowsReadAsEveryDay) {
    auto row = scheduleRow("task");
    (*row->mdetectDict)["task"] = task({});
    open(row);
    EXPECT_TRUE(page->taskTime().empty());
    pick(0, 6, 0, 7, 30);
    // An empty list is not filled up to seven days first, so the pick leaves just the one Monday
    // slot.
    EXPECT_EQ(lastCommand()["param"]["md"]["task"]["time"], PlistValue::array({slot("Mon", 6, 0, 7, 30, 1LL)}));
    // A lone slot is read as standing for each weekday, so all seven bars start at 6:00. That is
    // minute 360, at 75 + 60 = 135 points.
    for (NSInteger day = 0; day < 7; ++day) {
        auto cell = std::dynamic_pointer_cast<SADeviceRecordTimeDetailCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(day + 2, 0)));
        ASSERT_TRUE(cell);
        EXPECT_NEAR(cell->showViewLeftCons(), 300.0 * 360 / 1440 + 60, 1e-9) << day;
    }
}

TEST_F(CloudDeployTimePageTest, APerimeterPickGoesWithTheChannelItselfAndTheDeviceKeepsIt) {
    auto row = scheduleRow("pTask");
    open(row);
    // Weekday 4 is Friday.
    pick(4, 21, 15, 23, 45);
    const PlistValue command = lastCommand();
    EXPECT_EQ(command["method"].stringValue(), "ivp_rl_set_param");
    const PlistValue& param = command["param"];
    EXPECT_EQ(param["channelId"], PlistValue(0LL));
    EXPECT_TRUE(param["channelid"].isNull());
    EXPECT_TRUE(param["md"].isNull());
    EXPECT_EQ(param["nSen"], PlistValue(50LL)) << "the perimeter settings themselves";
    EXPECT_EQ(param["pTask"]["maxTime"], PlistValue(8LL));
    EXPECT_EQ(param["pTask"]["time"][param["pTask"]["time"].count() - 1], slot("Fri", 21, 15, 23, 45, 1LL));
    EXPECT_EQ(row->perimeterDict->at("channelId"), PlistValue(0LL)) << "the key stays in the shared parameters";
    // A save adds maxTime, so its absence here shows that the perimeter pick did not write into
    // the motion schedule.
    EXPECT_TRUE(row->mdetectDict->at("task")["maxTime"].isNull()) << "motion detection untouched";
    EXPECT_EQ(told, std::vector<std::string>{""});
    const PlistValue kept = read(SADeviceSendCmdRequest::deviceGetPerimeterWithParame);
    EXPECT_EQ(kept["pTask"]["time"], param["pTask"]["time"]);
    EXPECT_TRUE(kept["channelId"].isNull()) << "the channel only addresses the command";
}

TEST_F(CloudDeployTimePageTest, ARefusedOrLostSaveIsTakenBackAndSaysWhy) {
    const struct Case {
        const char* what;
        const char* key;
        // A device code is not shown as it came: 32602 gives the text of message 1001 and 3208
        // that of 3004. A lost command has no code to translate and gets its own text.
        long long code;  // 0: lost
        std::string text;
    } cases[] = {
        {"motion refused", "task", 32602, SAMessageTools::getCodeMessageWithCode(1001)},
        {"motion offline", "task", 3208, SAMessageTools::getCodeMessageWithCode(3004)},
        {"perimeter refused", "pTask", 32602, SAMessageTools::getCodeMessageWithCode(1001)},
        {"motion lost", "task", 0, localized("message_code_2009")},
        {"perimeter lost", "pTask", 0, localized("message_code_2009")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        told.clear();
        auto row = scheduleRow(c.key);
        const std::string method = std::string(c.key) == "task" ? "mdetect_set_param" : "ivp_rl_set_param";
        // Copied before the page opens. Both dictionaries are compared afterwards, so an undo that
        // touched the wrong one would show as well.
        const NSDictionary motion = *row->mdetectDict, perimeter = *row->perimeterDict;
        open(row);
        const PlistValue::Array list = page->taskTime();
        // A refusal is an answer scripted for the device under the save's method. A loss drops the
        // command itself, so no answer comes at all.
        if (c.code) cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, PlistValue::dictionary({{"errorcode", PlistValue(c.code)}}));
        else cloud().force(dropped(kDeployTransCmd));
        // For a lost command pick returns right after the tap, and idle below waits for the page
        // to give up.
        pick(2, 10, 0, 11, 0, c.code != 0);
        if (!c.code) {
            ASSERT_TRUE(idle());
        }
        settle(0.3);
        EXPECT_FALSE(c.text.empty());
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(*row->mdetectDict, motion) << "the device's schedule again";
        EXPECT_EQ(*row->perimeterDict, perimeter);
        EXPECT_EQ(page->taskTime(), list);
        EXPECT_TRUE(told.empty());
        letTheToastGo();
        cloud().reset();
        // The scripted refusal is cleared explicitly, so the next save can succeed.
        cloud().setDeviceSetting(cloudCamera, -1, "script:" + method, PlistValue());
        // Thursday is picked this time, so that Wednesday's slot in the new command shows whether
        // the refused 10:00 to 11:00 was left behind in the working list.
        pick(3, 10, 0, 11, 0);
        const PlistValue command = lastCommand();
        const PlistValue& sentTask = std::string(c.key) == "task" ? command["param"]["md"]["task"] : command["param"]["pTask"];
        EXPECT_TRUE(SADeviceRecordTimeDetailCell::weekFilteredArray(sentTask["time"], "Wed") ==
                    SADeviceRecordTimeDetailCell::weekFilteredArray(PlistValue(list), "Wed"))
            << "the refused Wednesday is not sent as taken";
        EXPECT_EQ(told, std::vector<std::string>{""});
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(CloudDeployTimePageTest, TheQuickSettingPageWritesTheSameScheduleAndThePageReadsItBack) {
    auto row = scheduleRow("task");
    open(row);
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0));
    settle(0.5);
    auto quick = std::dynamic_pointer_cast<SADeviceQuickRecordSetVC>(navigation->topViewController());
    ASSERT_TRUE(quick);
    EXPECT_TRUE(quick->isSmartArming());
    // The quick page gets the first row object itself, whose dictionaries are the ones shared with
    // this page.
    EXPECT_EQ(quick->setModel(), page->sources()[0][0]);
    EXPECT_EQ(quick->setModel()->deployTimeType, 1);
    quick->saveClick();
    ASSERT_TRUE(waitFor([&] { return !told.empty() && NimbravaTest::serviceClientsIdle(); }, 20));
    EXPECT_EQ(told, std::vector<std::string>{""});
    // The quick page's slots have neither begin nor end seconds, unlike those picked on this page.
    PlistValue::Array week;
    for (const char* day : {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"}) week.push_back(slot(day, 0, 0, 23, 59, std::nullopt, std::nullopt));
    EXPECT_EQ(page->taskTime(), week) << "the working list follows";
    // Gives the quick page time to leave by itself, since the pick below needs the schedule page
    // on top.
    loop->advance(1.5);
    settle();
    letTheToastGo();
    ASSERT_EQ(navigation->topViewController(), page);
    // Its slots carry no seconds: a save from this page no longer counts them as the full day.
    pick(0, 0, 0, 23, 59);
    // Monday now ends at 23:59 with a second of 1, but the other six slots still have no end
    // seconds and each breaks the full day.
    EXPECT_EQ(lastCommand()["param"]["md"]["task"]["bAllTime"], PlistValue(false));
}

TEST_F(CloudDeployTimePageTest, APickerOpensOnTheDaysLastMinuteForAnEndAtOrPastTheDaysEnd) {
    // Begin values are held to the wheels, so -3:75 opens at 0:59. An end hour of 24 or more goes
    // to 23:59 whatever its minute says, so 99:-1 does not open at 23:00.
    const struct Case {
        const char* what;
        PlistValue slot;
        std::vector<NSInteger> rows;
    } cases[] = {
        {"24:00", slot("Mon", 12, 0, 24, 0, 0LL), {12, 0, 0, 0, 23, 0, 59}},
        {"values outside the wheels", slot("Mon", -3, 75, 99, -1, 0LL), {0, 0, 59, 0, 23, 0, 59}},
        {"a day without a slot", slot("Tues", 5, 0, 6, 0, 0LL), {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A Sunday slot is added to each case because a single slot would be spread over the week.
        // With two, Monday really has no slot in the last case and the wheels start at 0.
        auto row = scheduleRow("task");
        (*row->mdetectDict)["task"] = task({c.slot, slot("Sun", 1, 0, 2, 0, 0LL)});
        open(row);
        page->showTimeAlertWithIndex(0);
        EXPECT_TRUE(page->pickerView()->isShowing());
        EXPECT_EQ(page->pickerView()->selectIndexs(), c.rows);
        page->pickerView()->dismiss();
        // Only 0 to 6 are weekdays. Numbers on either side open nothing and leave the index at the
        // Monday chosen before.
        page->showTimeAlertWithIndex(7);
        page->showTimeAlertWithIndex(-1);
        EXPECT_FALSE(page->pickerView()->isShowing()) << "no weekday: nothing";
        EXPECT_EQ(page->index(), 0);
        navigation->setViewControllers({}, false);
        settle();
    }
}

}  // namespace CloudDeployTimeTesting
