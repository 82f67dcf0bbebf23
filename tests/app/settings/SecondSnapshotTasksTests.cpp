// The timed snapshot tasks of a second-generation camera against the local service's simulated device, on the
// run loop's clock: the commands read through the application's relay client, member by member, and the set's
// checks; the task rows; a list that is no list; a refused read; the editor's time, interval and Save checks in
// their order; the write of the whole list and its answers; back without Save.
#include "SecondSettingsTestSupport.h"

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/QZAlertView.h"
#include "settings/image/QZCSecondPlaybackPicSettingInfoViewController.h"
#include "settings/image/QZCSecondPlaybackPicSettingViewController.h"
#include "support/Pixels.h"

namespace {

using namespace SecondTest;
using List = QZCSecondPlaybackPicSettingViewController;
using Editor = QZCSecondPlaybackPicSettingInfoViewController;

// A negative hour also makes the seconds -1, so clock(-1, -1) is a wholly unset time with all
// three members at -1. Nothing is checked here, which lets a test build an impossible time such as
// clock(24, 0).
PlistValue clock(long long hour, long long minute) {
    return PlistValue::dictionary({{"hour", hour}, {"min", minute}, {"sec", hour < 0 ? -1LL : 0LL}});
}

// The interval is in seconds, while the pages show and take minutes: 600 appears as 10.
PlistValue task(bool on, PlistValue start, PlistValue end, long long interval) {
    return PlistValue::dictionary({{"bEnable", on}, {"time_start", std::move(start)}, {"time_end", std::move(end)}, {"interval", interval}});
}

// Puts the given task at index 0 and fills up to four, the only number of tasks the device accepts
// in a set. The fillers carry both forms of an unset window: -1:-1 in the second and third, 00:00
// to 00:00 in the fourth.
NSArray fourTasks(PlistValue first) {
    return {std::move(first), task(false, clock(-1, -1), clock(-1, -1), 60), task(false, clock(-1, -1), clock(-1, -1), 60),
            task(false, clock(0, 0), clock(0, 0), 300)};
}

class SecondSnapshotTasksTest : public SecondSettingsTest {
protected:
    // The pages and the HUD go first, while the relay session and the local service are still up;
    // the base class then cancels requests and destroys the relay manager. The guard is for tests
    // that show no page, such as the one that only asks the device.
    void TearDown() override {
        if (navigation) navigation->setViewControllers({}, false);
        STProgressHUD::dismiss();
        settle(1);
        SecondSettingsTest::TearDown();
    }
    // The device's tasks of channel 0 before the page reads them.
    void keep(const NSArray& tasks) { cloud().setDeviceSetting(camera, 0, "cmd:timing_snap", PlistValue(tasks)); }
    // Replaces the device's answer to one method. In these tests "errorcode" makes it refuse, and
    // "data" gives the raw answer text, which need not be valid. Call it before the page sends the
    // command.
    void script(const std::string& method, PlistValue how) { cloud().setDeviceSetting(camera, -1, "script:" + method, std::move(how)); }

    // The tasks must be in place through keep() or script() before this call, because the page
    // reads them as it loads. The read is answered and handled on return, so callers can look at
    // the sections at once.
    std::shared_ptr<List> openList() {
        show(NSNew<SABaseViewController>());
        auto page = NSNew<List>();
        page->setDeviceModel(channel);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        settle();
        return page;
    }
    // The editor of a task, opened from the list as a person opens it.
    std::shared_ptr<Editor> openEditor(const std::shared_ptr<List>& list, NSInteger position) {
        // Each task is a section with a single row, so the position goes in as the section and the
        // row stays 0.
        list->didSelectRowAtIndexPath(*list->tableView(), NSIndexPath::indexPathForRow(0, position));
        settle();
        auto editor = std::dynamic_pointer_cast<Editor>(navigation->topViewController());
        EXPECT_TRUE(editor);
        return editor;
    }
    // An editor of one task on its own, over a plain list page as its delegate.
    std::shared_ptr<Editor> editorOf(PlistValue edited, std::shared_ptr<QZCSecondPlaybackPicSettingDelegate> delegate = nullptr) {
        // The list, index and delegate are set before the push, so the editor has its task when
        // its view loads. The edited task is at index 0 of the list, and no read from the device
        // is involved.
        show(NSNew<SABaseViewController>());
        auto editor = NSNew<Editor>();
        editor->setDeviceModel(channel);
        editor->setSnapArr(fourTasks(std::move(edited)));
        editor->setIndex(0);
        editor->setDelegate(delegate);
        navigation->pushViewController(editor, false);
        settle();
        return editor;
    }
    // The texts a row shows, in the order of its views.
    std::vector<std::string> rowTexts(const UITableView::Ptr& table, NSInteger section) {
        // Cells are looked up only after a layout pass. A row without a cell gives an empty
        // vector, so take back() or an index only from a row that is known to be shown.
        window->layoutIfNeeded();
        std::vector<std::string> texts;
        auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section));
        if (!cell) return texts;
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) texts.push_back(label->text());
        return texts;
    }
    // The mark is found by its accessibility identifier. A missing row gives false just as an
    // unmarked one does, so a false result alone does not show that the row exists.
    static bool hasMark(const UITableView::Ptr& table, NSInteger section) {
        auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, section));
        if (!cell) return false;
        for (const auto& view : cell->contentView()->subviews())
            if (view->accessibilityIdentifier() == "snapTaskOn") return true;
        return false;
    }
    // Index 0 presses the cancel button, any other index the confirming one. The assertion ends
    // only this helper: a caller carries on after it has failed.
    void press(const std::shared_ptr<Editor>& editor, NSInteger index) {
        ASSERT_TRUE(editor->alertView());
        // Held in a local pointer because the press can make the editor replace its dialog, as a
        // refused interval opens it again.
        auto alert = editor->alertView();
        (index == 0 ? std::static_pointer_cast<UIControl>(alert->buttonCancel()) : std::static_pointer_cast<UIControl>(alert->buttonOther()))
            ->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle();
    }
    // The interval dialog opened, the text typed and confirmed.
    void confirmInterval(const std::shared_ptr<Editor>& editor, const std::string& text, NSInteger button = 1) {
        // Section 3 is the interval, after the start in 1 and the end in 2. Both times must be set
        // already, otherwise the editor shows a message and no dialog, and the assertion below
        // stops the helper. Pass button 0 to type a number and cancel.
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 3));
        settle();
        ASSERT_TRUE(editor->contentTextField());
        editor->contentTextField()->setText(text);
        press(editor, button);
    }
    // Hides the base class's method of the same name, so these pictures get the prefix
    // "settings-snapshot-" and not "settings-second-".
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "settings-snapshot-" + name + ".png");
    }
};

// A delegate that keeps what Save hands over.
struct SavedLists : QZCSecondPlaybackPicSettingDelegate {
    // One entry for each list handed over, so the size tells the outcome of a Save: 0 when it was
    // refused, 1 when it went through once.
    std::vector<NSArray> lists;
    void QZCSecondPlaybackPicSettingWithSnapArr(const NSArray& snapArr) override { lists.push_back(snapArr); }
};

// ---- The device ----

TEST_F(SecondSnapshotTasksTest, TheReadAnswersEveryMemberThePagesReadAndTheSetChecksIntervalAndOrder) {
    const PlistValue read = askMethod("timing_snap_get", {{"channelid", 0LL}});
    EXPECT_EQ(read["method"].stringValue(), "timing_snap_get");
    EXPECT_EQ(read["error"]["errorcode"].integerValue(), 0);
    const PlistValue& tasks = read["result"]["snap_task"];
    ASSERT_TRUE(tasks.isArray());
    ASSERT_EQ(tasks.count(), 4u) << "four tasks by default";
    for (const PlistValue& one : tasks.arrayValue()) {
        // The switch has to arrive as a real boolean and the numbers as integers; a 1 in place of
        // true would fail here.
        EXPECT_TRUE(one["bEnable"].isBool());
        EXPECT_TRUE(one["interval"].isInteger());
        for (const char* time : {"time_start", "time_end"})
            for (const char* field : {"hour", "min", "sec"}) EXPECT_TRUE(one[time][field].isInteger()) << time << "." << field;
    }
    // This default first task is also what the tests that open the list without keep() build on.
    EXPECT_EQ(List::windowText(tasks[0]), "08:30-18:00");

    // Sends a list to the device and returns just the error code, 0 meaning that it was stored.
    const auto setWith = [&](NSArray list) {
        return askMethod("timing_snap_set", {{"channelid", 0LL}, {"snap_task", PlistValue(std::move(list))}})["error"]["errorcode"].integerValue();
    };
    // The limits are inclusive: 60 and 3600 seconds pass, 59 and 3601 do not. An enabled task's
    // start must lie strictly before its end, so 09:00 to 09:00 is refused while 08:00 to 08:01 is
    // stored. The accepted lists also show that the unset fillers pass, even 00:00 to 00:00,
    // whereas a task with one time only is refused.
    const struct {
        const char* name;
        NSArray list;
        long long errorcode;
    } sets[] = {
        {"interval below a minute", fourTasks(task(true, clock(8, 0), clock(9, 0), 59)), 32602},
        {"interval above an hour", fourTasks(task(true, clock(8, 0), clock(9, 0), 3601)), 32602},
        {"start after the end", fourTasks(task(true, clock(10, 0), clock(9, 0), 600)), 32602},
        {"start at the end", fourTasks(task(true, clock(9, 0), clock(9, 0), 600)), 32602},
        {"one time only", fourTasks(task(true, clock(9, 0), clock(-1, -1), 600)), 32602},
        {"no time of the day", fourTasks(task(true, clock(24, 0), clock(25, 0), 600)), 32602},
        {"another number of tasks", NSArray{task(true, clock(8, 0), clock(9, 0), 600)}, 32602},
        {"a member that is no task", NSArray{task(true, clock(8, 0), clock(9, 0), 600), 1LL, 2LL, 3LL}, 32602},
        {"the shortest interval", fourTasks(task(true, clock(8, 0), clock(8, 1), 60)), 0},
        {"the longest interval", fourTasks(task(false, clock(8, 0), clock(9, 0), 3600)), 0},
    };
    for (const auto& set : sets) EXPECT_EQ(setWith(set.list), set.errorcode) << set.name;
    // Here just a refusal is required; which code the device gives for a value that is no list is
    // left open.
    EXPECT_NE(askMethod("timing_snap_set", {{"channelid", 0LL}, {"snap_task", "none"}})["error"]["errorcode"].integerValue(), 0);

    // A task's other members are kept; the last set is what the next read gives.
    PlistValue first = task(true, clock(7, 5), clock(19, 45), 900);
    // A member that none of the pages use, to show that the device stores the task as sent and not
    // just the fields it checks.
    first["extra"] = "kept";
    ASSERT_EQ(setWith(fourTasks(first)), 0);
    // Taken by value: the answer it is picked from is a temporary that is gone at the end of the
    // statement.
    const PlistValue again = askMethod("timing_snap_get", {{"channelid", 0LL}})["result"]["snap_task"];
    EXPECT_EQ(again[0]["extra"].stringValue(), "kept");
    EXPECT_EQ(again[0]["interval"].integerValue(), 900);
    EXPECT_EQ(List::windowText(again[0]), "07:05-19:45");
}

// ---- The list ----

TEST(SnapshotTaskTexts, TwoDigitFormsAndWindows) {
    // Numbers below ten get a leading zero, and every negative becomes "-1", so -7 and -1 look
    // alike. Strings are read as numbers first: "5" gives "05" and "-3" gives "-1". A null value
    // gives a single "0", unlike the number 0, which gives "00".
    const struct {
        PlistValue value;
        const char* form;
    } forms[] = {{5LL, "05"}, {0LL, "00"}, {-1LL, "-1"}, {-7LL, "-1"}, {12LL, "12"}, {"", "0"}, {"5", "05"}, {"05", "05"},
                 {"-3", "-1"}, {PlistValue(), "0"}};
    for (const auto& form : forms) EXPECT_EQ(List::changeLowTen(form.value), form.form) << form.value.description();
    // A window counts as not set when both times are -1 or both are 00:00. With one time set it is
    // printed as it stands: "08:00", the dash, then "-1:-1". A window of 00:00 to 00:01 is a real
    // one.
    EXPECT_EQ(List::shownWindow(task(true, clock(8, 0), clock(-1, -1), 60)), "08:00--1:-1");
    EXPECT_EQ(List::shownWindow(task(true, clock(-1, -1), clock(-1, -1), 60)), localized("notSet"));
    EXPECT_EQ(List::shownWindow(task(true, clock(0, 0), clock(0, 0), 60)), localized("notSet"));
    EXPECT_EQ(List::shownWindow(task(true, clock(0, 0), clock(0, 1), 60)), "00:00-00:01");
}

TEST_F(SecondSnapshotTasksTest, ASectionPerTaskWithItsTitleMarkAndWindow) {
    NSArray tasks = fourTasks(task(true, clock(8, 30), clock(18, 0), 600));
    // A half-set task for the second row, next to the two fully unset forms that the third and
    // fourth rows keep from fourTasks().
    tasks[1] = task(false, clock(8, 0), clock(-1, -1), 60);
    keep(tasks);
    auto page = openList();
    auto reads = commands("timing_snap_get");
    ASSERT_EQ(reads.size(), 1u);
    // The channel model holds its id as the string "0", but the command has to carry it as an
    // integer.
    EXPECT_TRUE(reads[0]["param"]["channelid"].isInteger());
    ASSERT_EQ(page->tableView()->numberOfSections(), 4);
    const std::string pic = localized("second_setting_pic");
    EXPECT_EQ(rowTexts(page->tableView(), 0), (std::vector<std::string>{pic + "-1", "08:30-18:00"}));
    EXPECT_EQ(rowTexts(page->tableView(), 1), (std::vector<std::string>{pic + "-2", "08:00--1:-1"}));
    EXPECT_EQ(rowTexts(page->tableView(), 2), (std::vector<std::string>{pic + "-3", localized("notSet")}));
    EXPECT_EQ(rowTexts(page->tableView(), 3), (std::vector<std::string>{pic + "-4", localized("notSet")}));
    EXPECT_TRUE(hasMark(page->tableView(), 0));
    EXPECT_FALSE(hasMark(page->tableView(), 1));
    // Sizes scale with the shorter side of the window, taken as 750 units. On a window 375 wide
    // the unit is 0.5, which makes a row 50 high and the first header 15.
    const CGFloat unit = std::min(window->bounds().size.width, window->bounds().size.height) / 750;
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 2)), unit * 100);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*page->tableView(), 0), unit * 30);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*page->tableView(), 1), 0.01);
    EXPECT_DOUBLE_EQ(page->tableView()->frame().origin.y, 0);
    snapshot("list");
}

TEST_F(SecondSnapshotTasksTest, ATaskListThatIsNoListOrHoldsNoTasksIsLeftOut) {
    // Builds the answer as JSON text, so that "snap_task" can be of any type, including ones the
    // device would refuse to store. The "other" member is there to be found again in the page's
    // dictionary.
    const auto answer = [](const std::string& tasks) {
        return PlistValue::dictionary({{"data", "{\"method\": \"timing_snap_get\", \"error\": {\"errorcode\": 0}, \"result\": "
                                                "{\"other\": 3, \"snap_task\": " + tasks + "}}"}});
    };
    // Anything that is not a list, and a list without entries, gives no sections. In the last case
    // the number, the string and the nested list are dropped, so four members leave one section.
    const struct {
        const char* tasks;
        NSInteger sections;
    } cases[] = {{"\"none\"", 0}, {"{\"bEnable\": true}", 0}, {"null", 0}, {"[]", 0},
                 {"[1, \"two\", [3], {\"bEnable\": true, \"time_start\": {\"hour\": 8, \"min\": 0}, "
                  "\"time_end\": {\"hour\": 9, \"min\": 0}, \"interval\": 600}]", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tasks);
        script("timing_snap_get", answer(c.tasks));
        auto page = openList();
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(page->tableView()->numberOfSections(), c.sections);
        // Shows that the answer was received and kept; without this check, zero sections could
        // also mean that no answer had arrived.
        EXPECT_EQ(page->snapDic().at("other").integerValue(), 3);
    }
    // The page of the last case is still on top, and its only section must be the one valid task,
    // although that was the fourth member of the list.
    EXPECT_EQ(rowTexts(std::dynamic_pointer_cast<List>(navigation->topViewController())->tableView(), 0)[1], "08:00-09:00");
    // Not JSON at all: nothing changes.
    script("timing_snap_get", PlistValue::dictionary({{"data", "not json"}}));
    auto page = openList();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->tableView()->numberOfSections(), 0);
}

TEST_F(SecondSnapshotTasksTest, ARefusedReadSaysSoBeforeThePageCloses) {
    script("timing_snap_get", PlistValue::dictionary({{"errorcode", 32602}}));
    auto page = openList();
    settle();
    // A refusal makes the page leave the stack by itself, unlike an answer that cannot be parsed,
    // which leaves it open and empty. The message has to outlive the page.
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
}

// ---- The write ----

TEST_F(SecondSnapshotTasksTest, SaveWritesTheWholeListWithTheLastReadAndReadsItAgain) {
    // Nothing is kept beforehand, so this is the device's default list: the first task is on from
    // 08:30 to 18:00, the second is unset.
    auto list = openList();
    auto editor = openEditor(list, 0);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), localized("second_setting_pic"));
    // Two names that are easily mixed up: saveBtnClick() flips the task's switch, while
    // saveButtonClick() is Save. The default task is on, so one flip turns it off.
    editor->saveBtnClick();
    EXPECT_FALSE(editor->switchButton()->isSelected());
    confirmInterval(editor, "20");
    EXPECT_EQ(rowTexts(editor->tableView(), 3).back(), "20" + localized("minute"));
    snapshot("editor");
    // Forgets the commands sent while opening, so the counts below cover what Save caused and
    // nothing earlier.
    cloud().reset();
    editor->saveButtonClick();
    settle();
    EXPECT_EQ(navigation->topViewController(), list) << "the editor goes at once";
    // Waits for the write and also for the read that follows it; both must be handled before the
    // list's rows are checked.
    answered();
    auto sets = commands("timing_snap_set");
    ASSERT_EQ(sets.size(), 1u);
    const PlistValue& param = sets[0]["param"];
    EXPECT_TRUE(param["channelid"].isInteger());
    ASSERT_EQ(param["snap_task"].count(), 4u);
    EXPECT_FALSE(param["snap_task"][0]["bEnable"].boolValue());
    // The 20 typed minutes go out as 20 * 60 = 1200 seconds.
    EXPECT_EQ(param["snap_task"][0]["interval"].integerValue(), 1200);
    EXPECT_EQ(List::windowText(param["snap_task"][0]), "08:30-18:00");
    // windowText() prints the raw numbers even for an unset task, where shownWindow() gives the
    // "not set" text. That makes it fit to check that the -1 values were sent back unchanged.
    EXPECT_EQ(List::windowText(param["snap_task"][1]), "-1:-1--1:-1") << "the others as read";
    EXPECT_EQ(commands("timing_snap_get").size(), 1u) << "read again after the write";
    EXPECT_EQ(hudText(), localized("devset_dev_success"));
    EXPECT_FALSE(hasMark(list->tableView(), 0));

    // Refused: said, the list not read again and as it was.
    script("timing_snap_set", PlistValue::dictionary({{"errorcode", 32602}}));
    // The reset clears the recorded commands only; the refusal scripted just before it has to stay
    // in force.
    cloud().reset();
    editor = openEditor(list, 0);
    editor->saveBtnClick();
    editor->saveButtonClick();
    answered();
    settle();
    EXPECT_EQ(commands("timing_snap_set").size(), 1u);
    EXPECT_TRUE(commands("timing_snap_get").empty());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    // The task was off after the first Save, and this edit switched it on. No mark means that the
    // refused edit did not reach the list.
    EXPECT_FALSE(hasMark(list->tableView(), 0));
}

TEST_F(SecondSnapshotTasksTest, BackWithoutSaveLeavesTheListAsItWas) {
    auto list = openList();
    // A copy by value, so the comparison at the end would notice a change made to the page's own
    // list.
    const NSArray before = list->snapArr();
    auto editor = openEditor(list, 0);
    editor->saveBtnClick();
    confirmInterval(editor, "5");
    // The editor's working list has really changed, 5 minutes being 300 seconds, so there is an
    // edit for the list page to be kept clear of.
    EXPECT_EQ(editor->saveSnapArr()[0]["interval"].integerValue(), 300);
    cloud().reset();
    navigation->popViewControllerAnimated(false);
    settle();
    // Gives a stray command time to go out; without this wait the empty check below could pass too
    // early.
    answered();
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(list->snapArr(), before);
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(editor->alertView() && editor->alertView()->superview()) << "no dialog left over the list";
}

// ---- The editor ----

TEST_F(SecondSnapshotTasksTest, AnUnsetTaskOpensEmptyAndItsFirstTimeNeedsNoCheck) {
    // Both forms of an unset window must open the same way: the editor swaps the -1 or 0 members
    // for empty strings, which leaves the two time rows blank.
    for (const auto& unset : {task(false, clock(-1, -1), clock(-1, -1), 60), task(false, clock(0, 0), clock(0, 0), 60)}) {
        auto editor = editorOf(unset);
        EXPECT_EQ(editor->editedTask()["time_start"]["hour"], PlistValue(std::string()));
        EXPECT_EQ(editor->editedTask()["time_end"]["sec"], PlistValue(std::string()));
        EXPECT_EQ(rowTexts(editor->tableView(), 1).back(), "");
        EXPECT_EQ(rowTexts(editor->tableView(), 2).back(), "");
        EXPECT_EQ(rowTexts(editor->tableView(), 3).back(), "1" + localized("minute"));
        EXPECT_FALSE(Editor::timesSet(editor->editedTask()));
        // The interval needs both times.
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 3));
        EXPECT_EQ(hudText(), localized("second_setting_pic_tip_2"));
        EXPECT_FALSE(editor->alertView());
        // An end with no start, then a start before it.
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 2));
        settle();
        EXPECT_EQ(editor->timeOperationType(), 2);
        ASSERT_TRUE(editor->alertView());
        EXPECT_EQ(editor->alertView()->tag(), Editor::timeAlertTag);
        // The picker hands over a full date and time, but just the clock part is kept. With no
        // start yet there is nothing to compare the end with, so 06:15 is stored at once.
        editor->pickedTime("2026-12-20 06:15:00");
        editor->alertView()->hide();
        settle();
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 1));
        settle();
        editor->pickedTime("2026-12-20 06:00:00");
        // Cancel merely closes the dialog here: pickedTime() was called directly and has already
        // stored the start. 06:00 is before 06:15 and leaves 15 minutes for the interval of one
        // minute, so it passes.
        press(editor, 0);
        EXPECT_EQ(rowTexts(editor->tableView(), 1).back(), "06:00");
        EXPECT_EQ(rowTexts(editor->tableView(), 2).back(), "06:15");
        EXPECT_TRUE(Editor::timesSet(editor->editedTask()));
        // Picking a time turns the seconds from an empty string back into an integer, the type the
        // device's own tasks use.
        EXPECT_TRUE(editor->editedTask()["time_start"]["sec"].isInteger());
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SecondSnapshotTasksTest, TheTimeDialogOpensAtTheTimeAndSurePicksIt) {
    auto editor = editorOf(task(true, clock(8, 30), clock(18, 0), 600));
    editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 2));
    settle();
    ASSERT_TRUE(editor->dateTimePickerView());
    EXPECT_EQ(editor->dateTimePickerView()->datePickerMode(), 3);
    // The wheels fill the dialog's content from its top, above the buttons.
    EXPECT_EQ(editor->dateTimePickerView()->timeBroadcastView()->frame(), CGRectMake(0, 0, 280, 220));
    // The wheels start at the end time of the task, 18:00, so confirming without turning them has
    // to store the same time again.
    EXPECT_EQ(editor->dateTimePickerView()->curHour(), 18);
    EXPECT_EQ(editor->dateTimePickerView()->curMin(), 0);
    EXPECT_EQ(editor->alertView()->titleLable()->text(), localized("second_setting_pic_end"));
    snapshot("editor-time");
    press(editor, 1);
    EXPECT_EQ(rowTexts(editor->tableView(), 2).back(), "18:00");
    EXPECT_NE(hudText(), localized("second_setting_pic_tip_1"));
    EXPECT_EQ(editor->editedTask()["time_end"]["sec"], PlistValue(0LL));
}

TEST_F(SecondSnapshotTasksTest, PickedTimesAreCheckedAgainstTheOtherTimeAndTheInterval) {
    // Order is refused with tip_1, a window too short for the interval with tip_3. From 08:00 to
    // 08:59 is short of 3600 seconds even if the end counts to its 59th second: 32399 - 28800 =
    // 3599. A single unset side is treated unevenly: a start beside an unset end is refused, an
    // end beside an unset start is stored.
    const struct {
        const char* name;
        PlistValue start, end;
        long long interval;
        // The number serves as the section to tap as well, since the start is section 1 and the
        // end section 2.
        int which;  // 1 start, 2 end
        const char* picked;
        const char* refusal;  // nullptr: stored
    } cases[] = {
        {"start equal to the end", clock(7, 0), clock(9, 0), 60, 1, "09:00", "second_setting_pic_tip_1"},
        {"start after the end", clock(7, 0), clock(9, 0), 60, 1, "09:30", "second_setting_pic_tip_1"},
        {"end equal to the start", clock(8, 0), clock(9, 0), 60, 2, "08:00", "second_setting_pic_tip_1"},
        {"end a minute after the start", clock(8, 0), clock(9, 0), 60, 2, "08:01", nullptr},
        {"start 59 s short of an hour", clock(7, 0), clock(8, 59), 3600, 1, "08:00", "second_setting_pic_tip_3"},
        {"end a whole hour on", clock(8, 0), clock(8, 30), 3600, 2, "09:00", nullptr},
        {"start with the end's 59 s", clock(7, 0), clock(9, 0), 3600, 1, "08:00", nullptr},
        {"end short of the interval", clock(8, 0), clock(9, 0), 3600, 2, "08:59", "second_setting_pic_tip_3"},
        {"start beside an unset end", clock(7, 0), clock(-1, -1), 60, 1, "08:00", "second_setting_pic_tip_1"},
        {"end beside an unset start", clock(-1, -1), clock(9, 0), 60, 2, "10:00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = editorOf(task(true, c.start, c.end, c.interval));
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, c.which));
        settle();
        // Clears an earlier message, so the text read below can only come from this pick.
        STProgressHUD::dismiss();
        editor->pickedTime(std::string("2026-12-20 ") + c.picked + ":00");
        const PlistValue& stored = editor->editedTask()[c.which == 1 ? "time_start" : "time_end"];
        const PlistValue& before = c.which == 1 ? c.start : c.end;
        if (c.refusal) {
            EXPECT_EQ(hudText(), localized(c.refusal));
            // A refused pick must leave the whole old time in place, seconds included.
            EXPECT_EQ(stored, before);
        } else {
            // Hour and minute are folded into one number to compare them together: "08:01" becomes
            // 801 on both sides.
            EXPECT_EQ(stored["hour"].integerValue() * 100 + stored["min"].integerValue(),
                      std::stoll(std::string(c.picked).substr(0, 2)) * 100 + std::stoll(std::string(c.picked).substr(3, 2)));
            EXPECT_EQ(stored["sec"], PlistValue(0LL));
        }
        editor->alertView()->hide();
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SecondSnapshotTasksTest, TheIntervalDialogTakesOneToSixtyMinutesThatFitTheWindow) {
    // The window is 08:00 to 08:30, so 30 minutes just fit and 31, being 1860 seconds against
    // 1800, do not. The range of 1 to 60 is checked before the fit: 61 fails both and gets the
    // range message.
    const struct {
        const char* typed;
        const char* refusal;
        long long interval;
    } cases[] = {{"0", "second_setting_pic_tip_4", 600},  {"61", "second_setting_pic_tip_4", 600},
                 {"", "second_setting_pic_tip_4", 600},   {"31", "second_setting_pic_tip_3", 600},
                 {"30", nullptr, 1800},                   {"1", nullptr, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto editor = editorOf(task(true, clock(8, 0), clock(8, 30), 600));
        EXPECT_EQ(rowTexts(editor->tableView(), 3).back(), "10" + localized("minute"));
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 3));
        settle();
        ASSERT_TRUE(editor->contentTextField());
        EXPECT_EQ(editor->contentTextField()->text(), "10");
        EXPECT_TRUE(editor->tipLabel()->isHidden());
        EXPECT_EQ(editor->alertView()->tag(), Editor::intervalAlertTag);
        EXPECT_EQ(editor->alertView()->titleLable()->text(),
                  localized("second_modificateIP_Modificate") + localized("second_setting_pic_interval"));
        editor->contentTextField()->setText(c.typed);
        press(editor, 1);
        EXPECT_EQ(editor->editedTask()["interval"].integerValue(), c.interval);
        if (c.refusal) {
            // A refusal brings the dialog back with the typed text and the reason, so the user can
            // correct the number. The task keeps its 600 seconds meanwhile.
            ASSERT_TRUE(editor->alertView() && editor->alertView()->superview()) << "opened again";
            EXPECT_EQ(editor->contentTextField()->text(), c.typed);
            EXPECT_FALSE(editor->tipLabel()->isHidden());
            EXPECT_FALSE(editor->tipIcon()->isHidden());
            EXPECT_EQ(editor->tipLabel()->text(), localized(c.refusal));
            if (std::string(c.typed) == "61") snapshot("editor-interval-refused");
            // Editing hides the reason.
            editor->textFieldShouldBeginEditing(*editor->contentTextField());
            EXPECT_TRUE(editor->tipLabel()->isHidden());
            // The reopened dialog is cancelled so that it does not stay up into the next case.
            press(editor, 0);
        }
        navigation->setViewControllers({}, false);
        settle();
    }
}

TEST_F(SecondSnapshotTasksTest, TheIntervalFieldHoldsFourCharactersAtMost) {
    auto editor = editorOf(task(true, clock(8, 0), clock(9, 0), 600));
    editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 3));
    settle();
    auto field = editor->contentTextField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->keyboardType(), UIKeyboardTypeNumberPad);
    // Up to three characters the change is allowed and the field is left to insert it. A single
    // character that makes four is refused, yet the editor writes "1234" itself, so the text still
    // changes. Two characters at once that would make four are refused with the text unchanged, as
    // is a fifth character.
    const struct {
        const char* before;
        const char* typed;
        bool taken;
        const char* after;
    } cases[] = {{"12", "3", true, "12"}, {"123", "4", false, "1234"}, {"1234", "5", false, "1234"},
                 {"12", "34", false, "12"}, {"1", "23", true, "1"}, {"1234", "", true, "1234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "+" + c.typed);
        field->setText(c.before);
        // A range of length zero behind the last character stands for typing at the end. The call
        // alone does not insert anything, hence "12" is still "12" after an allowed "3".
        EXPECT_EQ(editor->shouldChangeCharactersInRange(*field, NSMakeRange(NSString::length(c.before), 0), c.typed), c.taken);
        EXPECT_EQ(field->text(), c.after);
    }
    press(editor, 0);
}

TEST_F(SecondSnapshotTasksTest, SaveChecksInOrderAndHandsOverTheWholeList) {
    // The interval is checked before the times, so a task that lacks both gets tip_4. A window
    // with one time, or 00:00 twice, counts as not set. Save does not compare the interval with
    // the window: 3600 seconds in a window of five minutes go through when neither was edited.
    const struct {
        const char* name;
        PlistValue edited;
        const char* refusal;
    } cases[] = {
        {"no interval", task(true, clock(8, 0), clock(9, 0), 0), "second_setting_pic_tip_4"},
        {"no interval and no times", task(true, clock(-1, -1), clock(-1, -1), -1), "second_setting_pic_tip_4"},
        {"no times", task(true, clock(-1, -1), clock(-1, -1), 60), "second_setting_pic_tip_2"},
        {"a start only", task(true, clock(8, 0), clock(-1, -1), 60), "second_setting_pic_tip_2"},
        {"both 00:00", task(true, clock(0, 0), clock(0, 0), 60), "second_setting_pic_tip_2"},
        {"an interval never changed", task(true, clock(8, 0), clock(8, 5), 3600), nullptr},
        {"the switch alone", task(false, clock(8, 0), clock(9, 0), 600), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = std::make_shared<SavedLists>();
        auto editor = editorOf(c.edited, saved);
        // Flips the switch, so the list handed over must differ from the task given in; this is
        // how the test sees that the edit is in it.
        editor->saveBtnClick();
        STProgressHUD::dismiss();
        editor->saveButtonClick();
        settle();
        if (c.refusal) {
            EXPECT_EQ(hudText(), localized(c.refusal));
            EXPECT_TRUE(saved->lists.empty());
            EXPECT_EQ(navigation->topViewController(), editor);
        } else {
            ASSERT_EQ(saved->lists.size(), 1u);
            ASSERT_EQ(saved->lists[0].size(), 4u);
            EXPECT_NE(saved->lists[0][0]["bEnable"].boolValue(), c.edited["bEnable"].boolValue());
            // The fourth task was never touched and has to come through Save exactly as it went
            // in.
            EXPECT_EQ(saved->lists[0][3], fourTasks(c.edited)[3]);
            EXPECT_NE(navigation->topViewController(), editor);
        }
        navigation->setViewControllers({}, false);
        settle();
    }
}

// Save reads the interval last confirmed: a number typed into a dialog that was then cancelled is no interval.
TEST_F(SecondSnapshotTasksTest, SaveChecksOnlyTheConfirmedInterval) {
    // 99 is outside the range and 45 does not fit the half hour, so either would be refused if it
    // counted.
    for (const char* cancelled : {"99", "45"}) {
        SCOPED_TRACE(cancelled);
        auto saved = std::make_shared<SavedLists>();
        auto editor = editorOf(task(true, clock(8, 0), clock(8, 30), 600), saved);
        confirmInterval(editor, cancelled, 0);
        // The cancelled number is still in the text field, so a Save that read the field and not
        // the task would find it.
        EXPECT_EQ(editor->contentTextField()->text(), cancelled);
        editor->saveButtonClick();
        settle();
        ASSERT_EQ(saved->lists.size(), 1u);
        EXPECT_EQ(saved->lists[0][0]["interval"].integerValue(), 600);
        navigation->setViewControllers({}, false);
        settle();
    }
    // A confirmed one counts, and a later cancelled one does not undo it: the window then shrinks under it.
    auto saved = std::make_shared<SavedLists>();
    auto editor = editorOf(task(true, clock(8, 0), clock(9, 0), 600), saved);
    confirmInterval(editor, "40");
    confirmInterval(editor, "5", 0);
    editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(0, 2));
    settle();
    // The new end would leave 30 minutes, 1800 seconds, for the confirmed interval of 2400. The
    // refusal proves that the cancelled 5 did not replace the 40, and the end stays at 09:00.
    editor->pickedTime("2026-12-20 08:30:00");
    EXPECT_EQ(hudText(), localized("second_setting_pic_tip_3")) << "40 min no longer fit";
    press(editor, 0);
    editor->saveButtonClick();
    settle();
    ASSERT_EQ(saved->lists.size(), 1u);
    EXPECT_EQ(saved->lists[0][0]["interval"].integerValue(), 2400);
}

// Windows are seconds of the day: a window is as long as its clock times say, on any day.
TEST(SnapshotTaskWindows, AreSecondsOfTheDay) {
    // The second argument gives the seconds: 1:30 with 0 is 3600 + 1800 = 5400, and 23:59 with 59
    // is 86399, the last second of a day.
    EXPECT_EQ(Editor::secondsOfDay(clock(1, 30), 0), 5400);
    EXPECT_EQ(Editor::secondsOfDay(clock(23, 59), 59), 86399);
    // Hours and minutes may also be strings, and "05" counts as 5. The "sec" member may be absent.
    EXPECT_EQ(Editor::secondsOfDay(PlistValue::dictionary({{"hour", "7"}, {"min", "05"}}), 0), 7 * 3600 + 5 * 60);
}

}  // namespace
