// The PTZ page's trail tab against the simulated heads on both roads: the list read into the models, running
// and stopping a trail, recording one anew with the record panel, the pad and the timer, the stop question
// with the row's number, and every refused, malformed and failed reply; pictures under artifacts/.
#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "app/ptz/PTZTabsTestSupport.h"
#include "ptz/SADeviceTrackView.h"

namespace {

using namespace PTZTabs;

// Runs the trail tab once per road, the test parameter choosing it. Rows, models and the head's
// trails share one zero-based index, while the texts on screen count from one. Throughout,
// sent(command, n) is given the number of such commands already seen, so that it waits for a
// further one rather than being satisfied by an old one.
class TrailTabTest : public PTZTabsTest {
protected:
    // Leaves tab 2 showing with the first reading done, so later waits for a reading start
    // counting from 1. A failed ASSERT in this helper ends only the helper, not the test that
    // called it.
    void openTrails() {
        open();
        showTab(2);
        ASSERT_TRUE(sent("ptz_trail_get"));
    }
    // Lays the table out before asking for the cell, and looks it up anew on each call so that a
    // test reads the row as it stands now. The cast gives null if there is no cell of this type,
    // and the callers dereference the result directly.
    SATrailTableCell::Ptr row(NSInteger index) {
        auto table = page->trackView()->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<SATrailTableCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    }
    UIView::Ptr panelButton(NSInteger tag) { return page->trackView()->recordBackView()->viewWithTag(tag); }
    // Asks the head itself instead of reading the page's models, so a test can tell a change that
    // reached the head from one made only on the page. The id -1 asks for all trails.
    std::vector<PlistValue> trailsOnHead() {
        return ask(&SADevicePTZSendCmdRequest::devicePTZTrailGetWithParame, {{"trailid", -1LL}})["trailList"].arrayValue();
    }
    // Starts recording the row's trail and waits for the start to reach the head.
    void record(NSInteger index) {
        // Counted before the press: a test may record several times, and an earlier start must not
        // pass for this one.
        const size_t before = commandsOf("ptz_trail_rec").size();
        press(row(index)->setButton());
        ASSERT_TRUE(sent("ptz_trail_rec", before));
    }
    // Takes the number as the row shows it, not the index: the trail at index 2 is asked about
    // with 3.
    std::string stopQuestion(int shown) {
        return NSString::stringWithFormat(NSLocalizedString("ptz_trail_stop_record_tip", ""), std::to_string(shown));
    }
};

TEST_P(TrailTabTest, ShowingTheTabReadsEveryTrailIntoTheList) {
    openTrails();
    const PlistValue query = commandsOf("ptz_trail_get").back();
    EXPECT_EQ(query["param"]["trailid"].integerValue(), -1);
    EXPECT_EQ(query["param"]["channelid"].integerValue(), 0);
    ASSERT_EQ(page->trailsArray().size(), 4u);
    // The view must hold the very list the page holds, since later tests change a model and expect
    // the row to follow.
    EXPECT_EQ(page->trackView()->trailS(), page->trailsArray());
    const PlistValue head = PlistValue(trailsOnHead());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& trail = page->trailsArray()[i];
        EXPECT_EQ(trail->trailid, head[i]["trailid"].integerValue());
        EXPECT_EQ(trail->node_cnt, head[i]["node_cnt"].integerValue());
        EXPECT_EQ(row(NSInteger(i))->titleLabel()->text(), NSLocalizedString("ptz_trail", "") + "-" + std::to_string(i + 1));
        // Any node count other than zero reads as set; the count itself is not shown.
        EXPECT_EQ(row(NSInteger(i))->subTitleLabel()->text(),
                  NSLocalizedString(trail->node_cnt ? "device_already_set" : "notSet", ""));
    }
    EXPECT_TRUE(page->trackView()->emptyStateView()->isHidden());
    EXPECT_EQ(hudText(), "");
    if (relayRoad()) picture("SASingleCloudControlController-trails.png");

    // Each showing reads anew.
    showTab(0);
    showTab(2);
    EXPECT_TRUE(sent("ptz_trail_get", 1));
}

// A refusal reads as no trails (the list shows its empty state); a reply that never came as one keeps the list.
TEST_P(TrailTabTest, ARefusedListingEmptiesTheListAndAFailedOneKeepsIt) {
    openTrails();
    std::vector<Outcome> outcomes = unsuccessfulReplies();
    // Two malformed bodies join the shared outcomes: JSON cut off in the middle, and a well-formed
    // success whose trailList is a number.
    outcomes.push_back({"an answer that is not JSON", "{\"result\": {\"trailList\": [", ""});
    outcomes.push_back({"a list that is not a list", R"({"error": {"errorcode": 0}, "result": {"trailList": 5}})", ""});
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        showTab(0);
        const size_t before = commandsOf("ptz_trail_get").size();
        // Scripted before the tab is shown, because showing it is what sends the reading this
        // outcome is meant for.
        scriptRoad(outcome);
        showTab(2);
        ASSERT_TRUE(sent("ptz_trail_get", before));
        // An answer that is not JSON is a failed request on both roads, never an empty list.
        const bool kept = !answered(outcome);
        EXPECT_EQ(page->trailsArray().size(), kept ? 4u : 0u);
        EXPECT_EQ(page->trackView()->emptyStateView()->isHidden(), kept);
        EXPECT_FALSE(SVProgressHUD::isVisible()) << "the spinner is gone";
        // Narrowed to the refusal with errorcode 3 on the relay road, so that other emptied lists
        // do not write to the same picture.
        if (!kept && relayRoad() && outcome.deviceAnswer.find("errorcode\": 3") != std::string::npos)
            picture("SASingleCloudControlController-trails-empty.png");
        // Read again for the next case.
        showTab(0);
        showTab(2);
        // The scripted reading was number before + 1, so this waits for the one after it. With
        // before at 1, the scripted reading makes 2 and this one 3. The four rows must be back, or
        // the next case could not tell a kept list from an emptied one.
        ASSERT_TRUE(sent("ptz_trail_get", before + 1));
        ASSERT_EQ(page->trailsArray().size(), 4u);
    }
}

TEST_P(TrailTabTest, RunningATrailMarksOnlyItRunningAndStoppingChangesOnlyIt) {
    openTrails();
    // A copy of the list that still points to the page's own models, so changes made by the
    // replies show through it.
    const auto trails = page->trailsArray();
    press(row(1)->openButton());
    ASSERT_TRUE(sent("ptz_trail_action"));
    PlistValue command = commandsOf("ptz_trail_action").back();
    EXPECT_EQ(command["param"]["trailid"].integerValue(), 1);
    EXPECT_EQ(command["param"]["bstart"], PlistValue(true));
    EXPECT_EQ(hudText(), NSLocalizedString("ptz_cmd_open_success", ""));
    EXPECT_TRUE(trails[1]->bStart);
    EXPECT_TRUE(row(1)->openButton()->isSelected());
    EXPECT_EQ(trailsOnHead()[1]["bStart"], PlistValue(true));

    press(row(0)->openButton());
    ASSERT_TRUE(sent("ptz_trail_action", 1));
    EXPECT_TRUE(trails[0]->bStart);
    EXPECT_FALSE(trails[1]->bStart) << "the head runs one trail at a time";
    EXPECT_FALSE(row(1)->openButton()->isSelected());

    // Set on the model only; the head knows nothing of it. It separates the two replies: a
    // successful start clears the other rows' marks, as the press on row 0 did to trail 1, while a
    // stop must leave this mark alone.
    trails[2]->bStart = true;  // as a stale reading might say
    press(row(0)->openButton());
    ASSERT_TRUE(sent("ptz_trail_action", 2));
    command = commandsOf("ptz_trail_action").back();
    EXPECT_EQ(command["param"]["bstart"], PlistValue(false));
    EXPECT_EQ(hudText(), NSLocalizedString("ptz_close_success", ""));
    EXPECT_FALSE(trails[0]->bStart);
    EXPECT_TRUE(trails[2]->bStart) << "a stop changes only its own row";
    EXPECT_EQ(trailsOnHead()[0]["bStart"], PlistValue(false));
}

// Trail 0 is stopped and trail 1 is marked running, so a press on row 0 asks for a start and one
// on row 1 for a stop. Every outcome reuses the same two rows, which works only because a failed
// switch leaves both marks as they were; a changed mark would turn the next press into the
// opposite command.
TEST_P(TrailTabTest, ASwitchTheHeadDoesNotTakeChangesNothingAndSaysSo) {
    openTrails();
    const auto trails = page->trailsArray();
    trails[1]->bStart = true;
    for (const bool starting : {true, false}) {
        const NSInteger index = starting ? 0 : 1;
        for (const auto& outcome : unsuccessfulReplies()) {
            SCOPED_TRACE(std::string(outcome.name) + (starting ? " starting" : " stopping"));
            // Without the reset the failure text of the previous outcome would end the wait below
            // at once.
            SVProgressHUD::resetForTesting();
            const size_t before = commandsOf("ptz_trail_action").size();
            scriptRoad(outcome);
            press(row(index)->openButton());
            ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString(starting ? "ptz_cmd_open_fail" : "ptz_close_fail", ""); }));
            // Exactly one more command: a failed switch is not sent again.
            EXPECT_EQ(commandsOf("ptz_trail_action").size(), before + 1);
            EXPECT_EQ(trails[0]->bStart, false);
            EXPECT_EQ(trails[1]->bStart, true);
        }
    }
    // A trail the head has no nodes for is refused by the head itself.
    SVProgressHUD::resetForTesting();
    press(row(3)->openButton());
    ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_cmd_open_fail", ""); }));
    EXPECT_FALSE(trails[3]->bStart);
}

TEST_P(TrailTabTest, RecordingKeepsThePadsMovesAndTheStopAsksWithTheRowsNumber) {
    openTrails();
    const auto trail = page->trailsArray()[2];
    // The trail must start empty, or the change of its subtitle and node count after the stop
    // would prove nothing.
    ASSERT_EQ(trail->node_cnt, 0);
    record(2);
    const PlistValue start = commandsOf("ptz_trail_rec").back();
    EXPECT_EQ(start["param"]["trailid"].integerValue(), 2);
    EXPECT_EQ(start["param"]["bstart"], PlistValue(true));
    EXPECT_TRUE(page->isTrailRecording());
    EXPECT_EQ(page->currentTrailModel(), trail);
    EXPECT_FALSE(page->trackView()->recordBackView()->isHidden());
    EXPECT_TRUE(page->trackView()->tableView()->isHidden());
    EXPECT_EQ(page->recordTimerView()->superview(), page->containerView());
    EXPECT_EQ(hudText(), "") << "a start is not reported";
    loop->advance(2);
    if (relayRoad()) picture("SASingleCloudControlController-record.png");

    // Two moves with the pad's glue, each with its stop.
    for (const int code : {4, 1}) {
        // The move and its stop are each let through before the next is sent, so they cannot
        // overtake one another and the head records two separate moves.
        page->directionCode(code, 120);
        ASSERT_TRUE(settle([] { return true; }));
        page->directionCode(12, 120);
        ASSERT_TRUE(settle([] { return true; }));
    }
    // The stops are counted where each road shows them: as relay commands, or as requests to the
    // service's move-stop path.
    ASSERT_TRUE(settle([&] {
        return relayRoad() ? commandsOf("ptz_move_stop").size() >= 2 : requestsTo("/v1/udms/ptz/control_move_stop") >= 2;
    }));

    // The question numbers the trail as its row does; "cancel" goes on recording.
    press(panelButton(SADeviceTrackView::stopRecordTag));
    ASSERT_TRUE(page->timeAlertView());
    bool titled = false;
    // The alert's text is looked for among its subviews, so any label with the exact question will
    // do. Index 2 must be asked about as 3.
    for (const auto& label : page->timeAlertView()->contentView()->subviews())
        if (auto text = std::dynamic_pointer_cast<UILabel>(label)) titled |= text->text() == stopQuestion(3);
    EXPECT_TRUE(titled) << "the row reads " << NSLocalizedString("ptz_trail", "") << "-3";
    if (relayRoad()) {
        UIEventInjector::advance(0.5);
        picture("SASingleCloudControlController-record-stop.png");
    }
    answerAlert(0);
    EXPECT_TRUE(page->isTrailRecording());
    EXPECT_FALSE(page->trackView()->recordBackView()->isHidden());
    // Still only the start: cancelling sent no stop.
    EXPECT_EQ(commandsOf("ptz_trail_rec").size(), 1u);

    // The back arrow asks the same; "sure" stops.
    press(panelButton(SADeviceTrackView::recordBackTag));
    answerAlert(1);
    EXPECT_FALSE(page->isTrailRecording());
    EXPECT_FALSE(page->timeAlertView());
    EXPECT_TRUE(page->trackView()->recordBackView()->isHidden());
    EXPECT_FALSE(page->trackView()->tableView()->isHidden());
    EXPECT_FALSE(page->recordTimerView()->superview());
    ASSERT_TRUE(sent("ptz_trail_rec", 1));
    EXPECT_EQ(commandsOf("ptz_trail_rec").back()["param"]["bstart"], PlistValue(false));
    // The page marks the trail as set with a count of 1, although two moves were recorded. That is
    // enough for the subtitle; the true count of 2 comes only with the next reading, checked
    // below.
    EXPECT_EQ(trail->node_cnt, 1);
    EXPECT_EQ(row(2)->subTitleLabel()->text(), NSLocalizedString("device_already_set", ""));
    EXPECT_EQ(hudText(), "");

    // The head kept the two moves as the trail's nodes, and runs it.
    showTab(0);
    showTab(2);
    ASSERT_TRUE(sent("ptz_trail_get", 1));
    EXPECT_EQ(page->trailsArray()[2]->node_cnt, 2);
    press(row(2)->openButton());
    ASSERT_TRUE(sent("ptz_trail_action"));
    EXPECT_EQ(hudText(), NSLocalizedString("ptz_cmd_open_success", ""));
}

TEST_P(TrailTabTest, AStopTheHeadDoesNotTakeSaysSoAndLeavesTheRow) {
    openTrails();
    const auto trail = page->trailsArray()[3];
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        SVProgressHUD::resetForTesting();
        // The outcome is scripted only after the start has reached the head, so that it falls on
        // the stop and not on the start. Recording can begin again for each outcome because the
        // page leaves the recording state even when the stop fails.
        record(3);
        scriptRoad(outcome);
        press(panelButton(SADeviceTrackView::stopRecordTag));
        answerAlert(1);
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_close_fail", ""); }));
        // A successful stop would have set this to 1; a failed one must not make the row read as
        // set.
        EXPECT_EQ(trail->node_cnt, 0);
        EXPECT_EQ(row(3)->subTitleLabel()->text(), NSLocalizedString("notSet", ""));
        EXPECT_FALSE(page->isTrailRecording()) << "the panel and the timer are gone all the same";
        EXPECT_TRUE(page->trackView()->recordBackView()->isHidden());
        EXPECT_FALSE(page->recordTimerView()->superview());
    }
}

TEST_P(TrailTabTest, LeavingOrAnotherTabWhileRecordingAsksFirstAndTheBackgroundStopsAtOnce) {
    openTrails();
    record(2);
    // Another tab: the question; "cancel" stays on the tab, "sure" stops and opens the chosen one.
    EXPECT_FALSE(page->categoryViewCanClickItemAtIndex(*page->categoryView(), 3));
    answerAlert(0);
    EXPECT_TRUE(page->isTrailRecording());
    EXPECT_EQ(page->categoryView()->selectedIndex(), 2);
    // The click is refused again even though "sure" follows: the page itself selects tab 3 once
    // the question is answered.
    EXPECT_FALSE(page->categoryViewCanClickItemAtIndex(*page->categoryView(), 3));
    answerAlert(1);
    EXPECT_FALSE(page->isTrailRecording());
    EXPECT_EQ(page->categoryView()->selectedIndex(), 3);
    // The guard tab's own reading shows that the tab was really opened, not just marked as
    // selected.
    ASSERT_TRUE(sent("ptz_guard_get"));
    ASSERT_TRUE(sent("ptz_trail_rec", 1));
    EXPECT_EQ(commandsOf("ptz_trail_rec").back()["param"]["bstart"], PlistValue(false));

    // The background: no question.
    showTab(2);
    ASSERT_TRUE(sent("ptz_trail_get", 1));
    record(2);
    NSNotificationCenter::defaultCenter()->postNotificationName("didEnterBackGround", nullptr);
    EXPECT_FALSE(page->isTrailRecording());
    EXPECT_FALSE(page->timeAlertView());
    // Starts and stops share one command name, so they are counted together: start and stop for
    // the tab change, start and stop here. Three are passed over to wait for the fourth.
    ASSERT_TRUE(sent("ptz_trail_rec", 3));
    EXPECT_EQ(commandsOf("ptz_trail_rec").back()["param"]["bstart"], PlistValue(false));

    // Back: the question; "sure" stops, then leaves.
    record(2);
    page->back();
    ASSERT_TRUE(page->timeAlertView());
    answerAlert(1);
    EXPECT_TRUE(page->isLeft());
    EXPECT_NE(navigation->topViewController(), page);
    // The third recording adds a start and a stop, commands 5 and 6; the stop must still go out
    // although the page has been left.
    ASSERT_TRUE(settle([&] { return commandsOf("ptz_trail_rec").size() >= 6; }));
    EXPECT_EQ(commandsOf("ptz_trail_rec").back()["param"]["bstart"], PlistValue(false));
}

// Bool() gives false and true, so each test runs on both roads, with roadName supplying the suffix
// of its name.
INSTANTIATE_TEST_SUITE_P(BothRoads, TrailTabTest, testing::Bool(), roadName);

}  // namespace
