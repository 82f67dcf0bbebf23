// The PTZ page's keep-watch tab against the simulated heads on both roads: the setting read into the model
// with its preset's name, the switch, the idle time and its range, the preset through the add-node page, and
// each refused, malformed and failed reply; pictures under artifacts/.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UINavigationController.h"
#include "app/ptz/PTZTabsTestSupport.h"
#include "common/cells/GYListCell.h"
#include "ptz/SAPTZTimeAlert.h"
#include "ptz/SAPatrolAddNodeVC.h"

namespace {

using namespace PTZTabs;

// Puts the page on its keep-watch tab, works the switch, preset and idle-time rows by presses and
// typed answers, and compares the page's setting, the row texts and what the head itself holds.
// Showing the tab is what sends the read, so the tests go through openKeepWatch first and leave
// and re-enter the tab when they need another reading. The setting is one shared object: the rows
// show it, and a successful change edits it in place. Replies are scripted just before the action
// they are meant for, and the bool parameter picks the road the commands take.
class KeepWatchTabTest : public PTZTabsTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after the
    // call still run.
    void openKeepWatch() {
        open();
        showTab(3);
        ASSERT_TRUE(sent("ptz_guard_get"));
    }
    // Lays the table out first so that the cell exists, and gives null when there is no GYListCell
    // at the index. Row 0 holds the switch, row 1 the preset and row 2 the idle time.
    GYListCell::Ptr row(NSInteger index) {
        auto table = page->keepWatchView()->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<GYListCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    }
    // Asks with a request of its own instead of looking at page->guardModel(), so a comparison
    // shows what the head really took.
    PlistValue guardOnHead() { return ask(&SADevicePTZSendCmdRequest::devicePTZGuardGetWithParame); }
    // Opens the idle-time question and answers "sure" with the text.
    void enterIdleTime(const std::string& text) {
        // A refused time leaves the question open, so the row is pressed only when no question is
        // up; that lets loops call this again and again.
        if (!page->timeAlertView()) press(row(2));
        ASSERT_TRUE(page->timeAlertView());
        auto field = page->timeAlertView()->inputTextField();
        ASSERT_TRUE(field);
        field->setText(text);
        // The edit handler is called by hand after the text is set; it is what brings the clear
        // button out once there is text.
        page->timeAlertView()->changedTextField(*field);
        answerAlert(1);
    }
};

TEST_P(KeepWatchTabTest, ShowingTheTabReadsTheSettingWithItsPresetsName) {
    openKeepWatch();
    const PlistValue head = guardOnHead();
    const auto setting = page->guardModel();
    ASSERT_TRUE(setting);
    EXPECT_EQ(page->keepWatchView()->model(), setting);
    EXPECT_EQ(setting->preset, head["preset"].integerValue());
    EXPECT_EQ(setting->stayseconds, head["stayseconds"].integerValue());
    EXPECT_EQ(setting->bstart, head["bstart"].boolValue());
    ASSERT_FALSE(page->presetsArray().empty());
    std::string name;
    // The first named preset with the setting's number gives the expected name, so a later one
    // with the same number would not change it.
    for (const auto& preset : page->presetsArray())
        if (preset->presetno == setting->preset && name.empty()) name = preset->name;
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(setting->presetName, name);
    EXPECT_EQ(row(0)->mSwitch()->isSelected(), setting->bstart);
    EXPECT_EQ(row(1)->rightLabel()->text(), name);
    EXPECT_EQ(row(2)->rightLabel()->text(), std::to_string(setting->stayseconds) + NSLocalizedString("second", ""));
    EXPECT_FALSE(SVProgressHUD::isVisible());
    if (relayRoad()) picture("SASingleCloudControlController-keepWatch.png");
}

// A reading without a result (a refusal) is no setting: the rows keep what they showed and the page says the
// reading failed; a request that failed, or whose answer is not JSON, keeps them quietly, on either road.
TEST_P(KeepWatchTabTest, AReadingWithoutAResultKeepsTheRowsAndSaysSo) {
    openKeepWatch();
    std::vector<Outcome> outcomes = unsuccessfulReplies();
    outcomes.push_back({"an answer without its members", R"({"error": {"errorcode": 0}})", ""});
    outcomes.push_back({"an answer that is not JSON", R"({"result": {"preset": 2, )", ""});
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        SVProgressHUD::resetForTesting();
        const auto setting = page->guardModel();
        showTab(0);
        // Counted before the tab is shown again, so that sent() waits for a new read and is not
        // satisfied by an earlier one.
        const size_t before = commandsOf("ptz_guard_get").size();
        scriptRoad(outcome);
        showTab(3);
        ASSERT_TRUE(sent("ptz_guard_get", before));
        // This case is recognised by its name alone, so the text here and in the outcomes list
        // must stay the same.
        const bool empty = std::string(outcome.name) == "an answer without its members";
        if (empty) {
            // The device said it holds nothing: an all-zero setting, shown as such.
            EXPECT_NE(page->guardModel(), setting);
            EXPECT_FALSE(page->guardModel()->bstart);
            EXPECT_EQ(page->guardModel()->stayseconds, 0);
            EXPECT_EQ(row(2)->rightLabel()->text(), "0" + NSLocalizedString("second", ""));
            // The zero setting stays on the page for the last case: there the kept model has
            // stayseconds 0, and the row must still read "0" with the unit after the answer that
            // is not JSON.
            continue;
        }
        EXPECT_EQ(page->guardModel(), setting);
        EXPECT_EQ(page->keepWatchView()->model(), setting);
        EXPECT_EQ(row(2)->rightLabel()->text(), std::to_string(setting->stayseconds) + NSLocalizedString("second", ""));
        if (answered(outcome))
            EXPECT_EQ(hudText(), NSLocalizedString("second_setting_playback_pic_download_error4", ""));
        else
            EXPECT_FALSE(SVProgressHUD::isVisible()) << "quiet";
        if (relayRoad() && answered(outcome) && outcome.deviceAnswer.size())
            picture("SASingleCloudControlController-keepWatch-failed.png");
        // Read again for the next case.
        showTab(0);
        showTab(3);
        // The scripted read was one more than before, so before + 1 waits for the read after it.
        ASSERT_TRUE(sent("ptz_guard_get", before + 1));
    }
}

TEST_P(KeepWatchTabTest, TheSwitchShowsItsNewPositionOnlyAfterTheHeadTookIt) {
    openKeepWatch();
    const auto setting = page->guardModel();
    // The switch has to start on: the first presses then ask for "off", which is why the loop
    // expects the close messages.
    ASSERT_TRUE(setting->bstart);
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        SVProgressHUD::resetForTesting();
        scriptRoad(outcome);
        // A failed press leaves the switch on, so the next round asks for "off" again.
        press(row(0)->mSwitch());
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_close_fail", ""); }));
        EXPECT_TRUE(setting->bstart);
        EXPECT_TRUE(row(0)->mSwitch()->isSelected());
    }
    press(row(0)->mSwitch());
    ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_close_success", ""); }));
    // The command carries the wished position, while the model still held the old one until the
    // reply came.
    EXPECT_EQ(commandsOf("ptz_guard_action").back()["param"]["bstart"], PlistValue(false));
    EXPECT_FALSE(setting->bstart);
    EXPECT_FALSE(row(0)->mSwitch()->isSelected());
    EXPECT_EQ(guardOnHead()["bstart"], PlistValue(false));
    // The row's text toggles too.
    press(row(0)->titleLabel());
    ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_cmd_open_success", ""); }));
    EXPECT_TRUE(setting->bstart);
    EXPECT_EQ(guardOnHead()["bstart"], PlistValue(true));
}

TEST_P(KeepWatchTabTest, IdleTimesOutsideThreeTo65534AreRefusedBeforeSending) {
    openKeepWatch();
    const auto setting = page->guardModel();
    press(row(2));
    ASSERT_TRUE(page->timeAlertView());
    auto field = page->timeAlertView()->inputTextField();
    EXPECT_EQ(field->placeholder(), NSLocalizedString("ptz_input_waitting_time", ""));
    EXPECT_EQ(field->keyboardType(), UIKeyboardTypeNumberPad);
    EXPECT_TRUE(page->timeAlertView()->notAutoHidden());
    EXPECT_FALSE(page->timeAlertView()->sureButton()->isEnabled()) << "nothing to confirm while empty";
    auto clear = field->rightView()->viewWithTag(SAPTZTimeAlert::clearButtonTag);
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->isHidden());
    if (relayRoad()) {
        UIEventInjector::advance(0.5);
        picture("SASingleCloudControlController-keepWatch-time.png");
    }
    // 3 and 65534 are the edges of the accepted range, with 2 and 65535 just past them.
    // 99999999999 does not fit a 32-bit int, so it must be refused and not cut down to a smaller
    // number.
    const struct {
        const char* text;
        long long sent;  // -1: refused
    } cases[] = {{"2", -1}, {"65535", -1}, {"0", -1}, {"99999999999", -1}, {"3", 3}, {"65534", 65534}};
    // The refused texts reuse the question opened above; "3" is accepted and closes it, so "65534"
    // opens a new one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SVProgressHUD::resetForTesting();
        const size_t before = commandsOf("ptz_guard_set").size();
        enterIdleTime(c.text);
        if (c.sent < 0) {
            settle([] { return true; });
            EXPECT_EQ(commandsOf("ptz_guard_set").size(), before);
            EXPECT_EQ(hudText(), NSLocalizedString("ptz_waitting_add_node_error", ""));
            EXPECT_TRUE(page->timeAlertView()) << "the question stays";
            continue;
        }
        ASSERT_TRUE(sent("ptz_guard_set", before));
        // The command sends the preset together with the new time, so changing the time must not
        // disturb the preset.
        const PlistValue param = commandsOf("ptz_guard_set").back()["param"];
        EXPECT_EQ(param["stayseconds"].integerValue(), c.sent);
        EXPECT_EQ(param["preset"].integerValue(), setting->preset);
        EXPECT_EQ(hudText(), NSLocalizedString("save_success", ""));
        EXPECT_FALSE(page->timeAlertView());
        EXPECT_EQ(setting->stayseconds, c.sent);
        EXPECT_EQ(row(2)->rightLabel()->text(), std::to_string(c.sent) + NSLocalizedString("second", ""));
        EXPECT_EQ(guardOnHead()["stayseconds"].integerValue(), c.sent);
    }
}

TEST_P(KeepWatchTabTest, AnIdleTimeTheHeadDoesNotTakeKeepsTheQuestionAndTheSetting) {
    openKeepWatch();
    const auto setting = page->guardModel();
    // A copy of the number, because setting points to the object that a wrongly accepted reply
    // would change.
    const int before = setting->stayseconds;
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        SVProgressHUD::resetForTesting();
        scriptRoad(outcome);
        // 120 lies inside the range, so the page's own check lets it through and the failure comes
        // from the reply.
        enterIdleTime("120");
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("save_fail", ""); }));
        EXPECT_TRUE(page->timeAlertView());
        EXPECT_EQ(setting->stayseconds, before);
    }
    // The clear button empties the field; "cancel" closes the question.
    auto field = page->timeAlertView()->inputTextField();
    field->setText("77");
    page->timeAlertView()->changedTextField(*field);
    auto clear = field->rightView()->viewWithTag(SAPTZTimeAlert::clearButtonTag);
    EXPECT_FALSE(clear->isHidden());
    page->clearTellField();
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(clear->isHidden());
    answerAlert(0);
    EXPECT_FALSE(page->timeAlertView());
}

TEST_P(KeepWatchTabTest, WithoutANamedPresetTheIdleTimeWaitsForOne) {
    openKeepWatch();
    // The name is cleared in the shared setting directly, with its preset number left as it was:
    // the missing name alone must hold the question back.
    page->guardModel()->presetName.clear();
    press(row(2));
    EXPECT_EQ(hudText(), NSLocalizedString("ptz_please_select_preset", ""));
    EXPECT_FALSE(page->timeAlertView());
}

TEST_P(KeepWatchTabTest, ThePresetRowOpensTheAddNodePageOnTheSharedSetting) {
    openKeepWatch();
    press(row(1));
    loop->advance(0.5);
    auto addNode = std::dynamic_pointer_cast<SAPatrolAddNodeVC>(navigation->topViewController());
    ASSERT_TRUE(addNode);
    EXPECT_EQ(addNode->type(), 2);
    // Both pages hold the same object, so a change made there needs no copying back, only a
    // redraw.
    EXPECT_EQ(addNode->guardModel(), page->guardModel());
    EXPECT_EQ(addNode->presetS(), page->presetsArray());
    EXPECT_EQ(addNode->channelModel()->deviceSn, serial());
    // What that page saves shows when it tells the page.
    page->guardModel()->presetName = "Elsewhere";
    // Called by hand in place of the other page; it must redraw row 1 from the shared setting.
    page->addNodeReloadCallBack();
    EXPECT_EQ(row(1)->rightLabel()->text(), "Elsewhere");
}

// Bool() yields false and true, so each test above runs once per road.
INSTANTIATE_TEST_SUITE_P(BothRoads, KeepWatchTabTest, testing::Bool(), roadName);

}  // namespace
