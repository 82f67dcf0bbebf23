// The PTZ page's timed-task tab against the simulated heads on both roads: the tasks read into the models and
// a task's switch, where only switching one on is tested for overlap with the other enabled tasks.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "app/ptz/PTZTabsTestSupport.h"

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

INSTANTIATE_TEST_SUITE_P(BothRoads, TimingTabTest, testing::Bool(), roadName);

}  // namespace
