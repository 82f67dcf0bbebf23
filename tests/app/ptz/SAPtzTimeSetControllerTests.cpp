// The timed-task editor against the local service's relay: its rows and title, the task kinds read from the
// device, the three pickers (a device's 25:70 and the placeholder rows held inside them), the overlap check
// before anything is sent, and the save of every task taken into the shared array only when accepted.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "app/ptz/PTZPagesTestSupport.h"
#include "common/cells/GYListCell.h"
#include "ptz/SAPtzTimeSetController.h"

namespace {

using namespace PTZPages;

// These tests open the editor on one task out of a shared array of four, change its rows through
// pickers or directly, and save. They check the command that carries the whole array, and whether
// the array, the reload callback and the navigation stack changed with the reply. The page first
// asks the device for its task kinds, and open() waits for that request and clears it, so what is
// relayed afterwards belongs to the test. This default answer offers kinds 1 and 3 only, which
// leaves the kind 4 of one task without a name.
const char* const kKinds = R"({"result": {"list": [{"id": 1, "name": "Cruise"}, {"id": 3, "name": "Trail"}]}})";

SATimeTaskModel::Ptr timedTask(int id, bool enabled, int bh, int bm, int eh, int em, int kind) {
    auto model = NSNew<SATimeTaskModel>();
    model->taskid = id;
    model->bEnable = enabled;
    model->begin_hour = bh;
    model->begin_min = bm;
    model->end_hour = eh;
    model->end_min = em;
    model->list_id = kind;
    return model;
}

class SAPtzTimeSetControllerTest : public PTZPageTest {
protected:
    // Opens the editor of the task at the index; the task kinds come as `kinds` (empty: as the relay answers).
    void open(size_t index, const std::string& kinds = kKinds) {
        // The answer has to be in place before the page is pushed, since the request for kinds
        // goes out as the page opens.
        if (!kinds.empty()) deviceAnswers(kinds);
        page = NSNew<SAPtzTimeSetController>();
        page->setChannelModel(channel());
        page->setTimeTaskArray(tasks);
        // The same object as in the array, not a copy, so a test can tell an edit made in place
        // from a replaced entry.
        page->setTimeTaskModel((*tasks)[index]);
        page->setTaskCallBackReloadBlock([this] { ++reloads; });
        push(page);
        // A failure here leaves only open() and not the test that called it, so checks that follow
        // may then fail as well.
        ASSERT_TRUE(relayedCount(1));
        cloud().reset();
    }
    // Presses save and waits for either a new command or a HUD text. A refused overlap sends
    // nothing, so waiting for a command alone would not end properly. The second wait lets the
    // final text appear before the caller reads it.
    void save() {
        const size_t before = relayed().size();
        page->rightItemAction();
        settle([&] { return relayed().size() > before || !hudText().empty(); });
        settle([&] { return hudText() != "" && !SVProgressHUD::sharedView()->statusLabel()->text().empty(); });
    }
    // Takes the task list from the latest command; with nothing relayed it gives an empty value
    // instead of reading past the end.
    PlistValue sentTasks() {
        const auto commands = relayed();
        return commands.empty() ? PlistValue() : commands.back()["param"]["task"];
    }

    // Tasks 0 and 1 are enabled and touch at 12:00 (08:05 to 12:00 and 12:00 to 18:00). Task 2 is
    // disabled with a kind not on offer, and task 3 is blank. The overlap cases depend on these
    // times.
    std::shared_ptr<SAPtzTimeSetController::TimeTasks> tasks = std::make_shared<SAPtzTimeSetController::TimeTasks>(
        SAPtzTimeSetController::TimeTasks{timedTask(0, true, 8, 5, 12, 0, 3), timedTask(1, true, 12, 0, 18, 0, 1),
                                          timedTask(2, false, 20, 0, 23, 0, 4), timedTask(3, false, 0, 0, 0, 0, 0)});
    SAPtzTimeSetController::Ptr page;
    int reloads = 0;
};

TEST_F(SAPtzTimeSetControllerTest, RowsShowThePeriodAndTheKindReadFromTheDevice) {
    open(0);
    // The title counts from 1, so the task with id 0 is shown as number 1.
    EXPECT_EQ(page->title(), NSString::stringWithFormat(NSLocalizedString("tasks_number", ""), 1));
    EXPECT_EQ(page->begainTimeItem()->rightTitle, "08:05");
    EXPECT_EQ(page->endTimeItem()->rightTitle, "12:00");
    EXPECT_EQ(page->taskItem()->rightTitle, "Trail");
    ASSERT_TRUE(page->selectTimeTaskListModel());
    EXPECT_EQ(page->selectTimeTaskListModel()->ID, 3);
    EXPECT_EQ((*tasks)[1]->taskName, "Cruise") << "every task gets its kind's name";
    EXPECT_EQ((*tasks)[2]->taskName, "") << "a kind the device does not offer";
    EXPECT_EQ(page->pickerView()->dataSourceArr(), (std::vector<std::string>{"Cruise", "Trail"}));
    EXPECT_EQ(page->tableView()->numberOfSections(), 2);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPtzTimeSetController.png"), 2));
}

TEST_F(SAPtzTimeSetControllerTest, TheClockPickersOpenOnTheRowAndHoldADevicesOddTime) {
    (*tasks)[0] = timedTask(0, true, 25, 70, 6, 0, 3);
    open(0);
    EXPECT_EQ(page->begainTimeItem()->rightTitle, "25:70");
    page->showBeginPicker();
    // The hour is the third entry and the minute the fifth. 25 is held at 23 and 70 at 59, the
    // last rows, while the row itself goes on showing 25:70 until done is tapped.
    EXPECT_EQ(page->begainView()->selectIndexs(), (std::vector<NSInteger>{0, 0, 23, 0, 59, 0, 0}));
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPtzTimeSetController-begin.png"), 2));
    input->tap(page->begainView()->doneButton());
    EXPECT_EQ(page->begainTimeItem()->rightTitle, "23:59");
    page->showEndPicker();
    EXPECT_EQ(page->endView()->selectIndexs(), (std::vector<NSInteger>{0, 0, 6, 0, 0, 0, 0}));
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPtzTimeSetController-end.png"), 2));
    // Cancel must leave the row's text as it was.
    input->tap(page->endView()->cancelButton());
    EXPECT_EQ(page->endTimeItem()->rightTitle, "06:00");
}

TEST_F(SAPtzTimeSetControllerTest, TheKindPickerOpensOnTheKindAndTakesTheChoice) {
    open(0);
    page->showTaskPicker();
    EXPECT_EQ(page->pickerView()->selectIndex(), 1);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPtzTimeSetController-kinds.png"), 2));
    page->pickerView()->setSelectIndex(0);
    input->tap(page->pickerView()->doneButton());
    EXPECT_EQ(page->taskItem()->rightTitle, "Cruise");
    EXPECT_EQ(page->selectTimeTaskListModel()->ID, 1);
}

TEST_F(SAPtzTimeSetControllerTest, WithoutKindsThePlaceholdersChooseNothingAndSaveSendsKindZero) {
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        cloud().reset();
        script(outcome);
        // The empty string keeps open() from scripting the usual kinds, so the outcome scripted
        // above answers the request.
        open(0, "");
        EXPECT_EQ(page->taskItem()->rightTitle, "");
        EXPECT_EQ(page->pickerView()->dataSourceArr(),
                  (std::vector<std::string>{NSLocalizedString("xunhang1", ""), NSLocalizedString("xunhang2", "")}));
        page->showTaskPicker();
        page->pickerView()->setSelectIndex(1);
        input->tap(page->pickerView()->doneButton());
        EXPECT_FALSE(page->selectTimeTaskListModel()) << "a placeholder row has no kind";
        EXPECT_EQ(page->taskItem()->rightTitle, "");
        save();
        ASSERT_EQ(sentTasks().count(), 4u);
        // In the first round the task held kind 3; with no kind chosen, 0 is sent in its place.
        EXPECT_EQ(sentTasks()[0]["list_id"].integerValue(), 0);
        navigation->popToRootViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(SAPtzTimeSetControllerTest, SavingSendsEveryTaskAndTakesTheSavedOneWhenAccepted) {
    open(0);
    // Held before saving, to show that an entry not being edited is still the same object
    // afterwards.
    auto others = std::vector<SATimeTaskModel::Ptr>{(*tasks)[1], (*tasks)[2]};
    save();
    const PlistValue sent = sentTasks();
    ASSERT_EQ(sent.count(), 4u);
    EXPECT_EQ(relayed().back()["method"].stringValue(), "ptz_time_task_set");
    EXPECT_EQ(relayed().back()["param"]["channelid"].integerValue(), 0);
    for (size_t i = 0; i < 4; ++i) {
        // The name is filled in by the page from the kinds list and must stay out of what the
        // device receives.
        EXPECT_FALSE(sent[i].contains("taskName")) << i;
        EXPECT_EQ(sent[i]["taskid"].integerValue(), long(i));
    }
    EXPECT_EQ(sent[0]["begin_hour"].integerValue(), 8);
    EXPECT_EQ(sent[0]["begin_min"].integerValue(), 5);
    EXPECT_EQ(sent[0]["list_id"].integerValue(), 3);
    EXPECT_TRUE(sent[0]["bEnable"].boolValue());
    EXPECT_EQ(sent[2]["list_id"].integerValue(), 4) << "the others go as they are";
    ASSERT_TRUE(settle([&] { return reloads == 1; }));
    EXPECT_EQ(hudText(), NSLocalizedString("save_success", ""));
    EXPECT_EQ(page->timeTaskModel(), (*tasks)[0]);
    EXPECT_EQ((*tasks)[0]->taskName, "Trail");
    EXPECT_EQ((*tasks)[1], others[0]);
    EXPECT_NE(navigation->topViewController(), page);
}

TEST_F(SAPtzTimeSetControllerTest, AnOverlapIsRefusedBeforeSending) {
    const struct {
        const char* name;
        std::string begin, end;
        bool sent;
    } cases[] = {
        {"into the next enabled task", "08:00", "12:01", false},
        {"ends where the next begins", "07:00", "12:00", true},
        {"across midnight, clear of the others", "22:00", "06:00", true},
        {"across midnight into the next", "22:00", "12:30", false},
        {"over a disabled task only", "19:00", "23:30", true},
        {"the whole day", "10:00", "10:00", false},
    };
    // An accepted save replaces task 0, so it is set back for each case. Its only enabled
    // neighbour runs 12:00 to 18:00: 08:00 to 12:01 cuts into it by a minute, 22:00 to 12:30
    // reaches it after midnight, and equal times count as the whole day.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        SVProgressHUD::resetForTesting();
        (*tasks)[0] = timedTask(0, true, 8, 5, 12, 0, 3);
        open(0);
        // The times are written into the rows only, so the check has to read them from there and
        // not from the model's 08:05 to 12:00.
        page->begainTimeItem()->rightTitle = c.begin;
        page->endTimeItem()->rightTitle = c.end;
        save();
        EXPECT_EQ(!relayed().empty(), c.sent);
        if (!c.sent) {
            EXPECT_EQ(hudText(), NSLocalizedString("ptz_setttings_timing_time_across", ""));
            EXPECT_EQ(navigation->topViewController(), page);
        }
        navigation->popToRootViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(SAPtzTimeSetControllerTest, ARefusedOrFailedSaveLeavesEverything) {
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        cloud().reset();
        SVProgressHUD::resetForTesting();
        open(1);
        auto before = (*tasks)[1];
        // 13:00 to 18:00 is clear of the other enabled task, so the save passes the overlap check
        // and does meet the scripted failure.
        page->begainTimeItem()->rightTitle = "13:00";
        script(outcome);
        page->rightItemAction();
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("save_fail", ""); }));
        EXPECT_EQ((*tasks)[1], before);
        // The entry is the same object and its hour is still 12, so the edit was not written into
        // it ahead of the reply.
        EXPECT_EQ(before->begin_hour, 12);
        EXPECT_EQ(reloads, 0);
        EXPECT_EQ(navigation->topViewController(), page);
        navigation->popToRootViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(SAPtzTimeSetControllerTest, ATaskThatIsNotTheChannelsIsNotSent) {
    open(0);
    // Id 7 matches none of the four tasks, so the save fails locally: nothing is relayed and
    // nothing is appended to the array.
    page->timeTaskActionModel(timedTask(7, true, 1, 0, 2, 0, 1));
    settle([] { return true; });
    EXPECT_TRUE(relayed().empty());
    EXPECT_EQ(hudText(), NSLocalizedString("save_fail", ""));
    EXPECT_EQ(tasks->size(), 4u);
}

TEST_F(SAPtzTimeSetControllerTest, LeavingDismissesThePickers) {
    open(0);
    page->showBeginPicker();
    ASSERT_TRUE(page->begainView()->isShowing());
    navigation->popToRootViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(page->begainView()->isShowing());
}

}  // namespace
