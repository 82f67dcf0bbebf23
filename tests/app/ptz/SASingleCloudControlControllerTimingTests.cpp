// The PTZ page's timed-task tab against the simulated heads on both roads: the tasks read into the models and
// a task's switch, where only switching one on is tested for overlap with the other enabled tasks; each refused,
// failed and malformed reply to the reading and to the switch; and a task edited in the editor, saved and read
// back from the head.
#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "StringPicker/StringPickerView.h"
#include "UIKit/UINavigationController.h"
#include "app/ptz/PTZTabsTestSupport.h"
#include "ptz/SAPtzTimeSetController.h"

namespace {

using namespace PTZTabs;

class TimingTabTest : public PTZTabsTest {
protected:
    // Tasks 0 and 1 on the head cover the same hours; only task 0 is on.
    void overlapOnHead() {
        NSArray tasks = ask(&SADevicePTZSendCmdRequest::devicePTZTimeTaskGetWithParame,
            {{"taskid", PlistValue(-1LL)}})["task"].arrayValue();
        ASSERT_GE(tasks.size(), 2u);
        for (size_t i = 0; i < tasks.size(); ++i) {
            NSDictionary task = tasks[i].dictionaryValue();
            task["bEnable"] = PlistValue(i == 0);
            task["begin_hour"] = PlistValue(8LL);
            task["begin_min"] = PlistValue(0LL);
            task["end_hour"] = PlistValue(10LL);
            task["end_min"] = PlistValue(0LL);
            tasks[i] = PlistValue(std::move(task));
        }
        ask(&SADevicePTZSendCmdRequest::devicePTZTimeTaskSetWithParame, {{"task", PlistValue(std::move(tasks))}});
    }
};

TEST_P(TimingTabTest, OnlySwitchingATaskOnIsTestedForOverlap) {
    overlapOnHead();
    open();
    showTab(4);
    ASSERT_TRUE(sent("ptz_time_task_get"));
    ASSERT_TRUE(settle([&] { return page->timeTaskArray().size() >= 2; }));
    auto& tasks = page->timeTaskArray();
    ASSERT_TRUE(tasks[0]->bEnable);
    ASSERT_FALSE(tasks[1]->bEnable);

    // Switching task 1 on would clash with task 0: refused before sending.
    SVProgressHUD::resetForTesting();
    size_t before = commandsOf("ptz_time_task_set").size();
    page->timeTaskClickCallBackType(1, NSIndexPath::indexPathForRow(1, 0));
    settle([] { return true; });
    EXPECT_EQ(commandsOf("ptz_time_task_set").size(), before);
    EXPECT_EQ(hudText(), NSLocalizedString("ptz_setttings_timing_time_across", ""));
    EXPECT_FALSE(tasks[1]->bEnable);

    // Switching the enabled task 0 off goes through although it overlaps task 1.
    SVProgressHUD::resetForTesting();
    page->timeTaskClickCallBackType(1, NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(sent("ptz_time_task_set", before));
    ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_close_success", ""); }));
    EXPECT_FALSE(tasks[0]->bEnable);
    const NSArray sentTasks = commandsOf("ptz_time_task_set").back()["param"]["task"].arrayValue();
    ASSERT_EQ(sentTasks.size(), tasks.size());
    EXPECT_FALSE(sentTasks[0]["bEnable"].boolValue());
    EXPECT_FALSE(sentTasks[1]["bEnable"].boolValue());
}

// The reading: a reply the page takes as the head's answer without tasks (a refusal, or the service's) leaves no
// rows and shows the empty state; a request that failed keeps the rows it showed. The switch: nothing changes, on
// the page or on the head, and the failure is told by the task's state.
TEST_P(TimingTabTest, EachUnsuccessfulReplyChangesNoTaskAndSaysSo) {
    open();
    showTab(4);
    ASSERT_TRUE(settle([&] { return page->timeTaskArray().size() == 4; }));
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        // Read anew, its reply home before the next one is scripted (the page builds its commands off the loop).
        const size_t reads = commandsOf("ptz_time_task_get").size();
        showTab(4);
        ASSERT_TRUE(sent("ptz_time_task_get", reads));
        ASSERT_TRUE(settle([&] { return page->timeTaskArray().size() == 4; }));
        const auto tasks = page->timeTaskArray();
        ASSERT_TRUE(tasks[0]->bEnable);

        SVProgressHUD::resetForTesting();
        scriptRoad(outcome);
        size_t before = commandsOf("ptz_time_task_set").size();
        page->timeTaskClickCallBackType(1, NSIndexPath::indexPathForRow(0, 0));
        ASSERT_TRUE(sent("ptz_time_task_set", before));
        settle([] { return true; });
        EXPECT_EQ(hudText(), NSLocalizedString("ptz_close_fail", "")) << "told by the task's unchanged state";
        EXPECT_TRUE(tasks[0]->bEnable);
        EXPECT_TRUE(page->timingView()->timeTaskS()[0]->bEnable);
        EXPECT_TRUE(ask(&SADevicePTZSendCmdRequest::devicePTZTimeTaskGetWithParame, {{"taskid", PlistValue(0LL)}})
                        ["task"][0]["bEnable"].boolValue()) << "the head kept it";

        SVProgressHUD::resetForTesting();
        scriptRoad(outcome);
        before = commandsOf("ptz_time_task_get").size();
        showTab(4);
        ASSERT_TRUE(sent("ptz_time_task_get", before));
        settle([] { return true; });
        EXPECT_FALSE(SVProgressHUD::isVisible() && hudText().empty()) << "the spinner goes";
        if (answered(outcome)) {
            EXPECT_TRUE(page->timeTaskArray().empty());
            EXPECT_FALSE(page->timingView()->emptyStateView()->isHidden());
            picture(std::string("SASingleCloudControlController-timing-unread-") + (relayRoad() ? "relay" : "cloud") + ".png");
        } else {
            EXPECT_EQ(page->timeTaskArray(), tasks) << "a failed request keeps the rows";
            EXPECT_TRUE(page->timingView()->emptyStateView()->isHidden());
        }
    }
}

// A task's editor opened from its row: the kind and the end changed, saved, and the head holds them; the tab
// shows the saved task and reads it back the same.
TEST_P(TimingTabTest, AnEditedTaskIsSavedOnTheHeadAndReadBack) {
    open();
    showTab(4);
    ASSERT_TRUE(settle([&] { return page->timeTaskArray().size() == 4 && page->taskList(); }));
    page->timeTaskClickCallBackType(2, NSIndexPath::indexPathForRow(0, 0));
    loop->advance(1);
    auto editor = std::dynamic_pointer_cast<SAPtzTimeSetController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(settle([&] { return editor->taskList().size() == 4; }));
    EXPECT_EQ(editor->timeTaskModel(), page->timeTaskArray()[0]);

    editor->showTaskPicker();
    loop->advance(0.5);
    editor->pickerView()->setSelectIndex(3);
    input->tap(editor->pickerView()->doneButton());
    loop->advance(0.5);
    EXPECT_EQ(editor->taskItem()->rightTitle, "Auto scan");
    editor->showEndPicker();
    loop->advance(0.5);
    editor->endView()->setSelectIndexs({0, 0, 13, 0, 30, 0, 0});
    input->tap(editor->endView()->doneButton());
    loop->advance(0.5);
    EXPECT_EQ(editor->endTimeItem()->rightTitle, "13:30");

    const size_t before = commandsOf("ptz_time_task_set").size();
    editor->rightItemAction();
    ASSERT_TRUE(sent("ptz_time_task_set", before));
    ASSERT_TRUE(settle([&] { return navigation->topViewController() == page; })) << "the editor closes once saved";
    EXPECT_EQ(page->timingView()->timeTaskS()[0]->list_id, 4);

    const PlistValue onHead =
        ask(&SADevicePTZSendCmdRequest::devicePTZTimeTaskGetWithParame, {{"taskid", PlistValue(0LL)}})["task"][0];
    EXPECT_EQ(onHead["list_id"].integerValue(), 4);
    EXPECT_EQ(onHead["end_hour"].integerValue(), 13);
    EXPECT_EQ(onHead["end_min"].integerValue(), 30);
    EXPECT_EQ(onHead["begin_hour"].integerValue(), 8) << "what was not edited stays";
    EXPECT_TRUE(onHead["bEnable"].boolValue());

    const size_t reads = commandsOf("ptz_time_task_get").size();
    showTab(4);
    ASSERT_TRUE(sent("ptz_time_task_get", reads));
    ASSERT_TRUE(settle([&] { return page->timeTaskArray().size() == 4; }));
    const auto& read = page->timeTaskArray()[0];
    EXPECT_EQ(read->list_id, 4);
    EXPECT_EQ(read->taskName, "Auto scan");
    EXPECT_EQ(read->end_hour, 13);
    EXPECT_EQ(read->end_min, 30);
}

INSTANTIATE_TEST_SUITE_P(BothRoads, TimingTabTest, testing::Bool(), roadName);

}  // namespace
