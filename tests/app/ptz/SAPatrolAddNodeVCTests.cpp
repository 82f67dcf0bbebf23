// The add-node page against the local service's relay: choosing a preset, the time question and its two
// ranges, the node or keep-watch position taken only when the device accepted, and leaving clears the mark.
#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "UIKit/UITextField.h"
#include "app/ptz/PTZPagesTestSupport.h"
#include "ptz/SAPatrolAddNodeTableCell.h"
#include "ptz/SAPatrolAddNodeVC.h"

namespace {

using namespace PTZPages;

// Counts how often the page asks its opener to reload, which it does only after the device
// accepted.
class AddNodeReloads : public AddNodeReloadDelegate {
public:
    void addNodeReloadCallBack() override { ++count; }
    int count = 0;
};

class SAPatrolAddNodeVCTest : public PTZPageTest {
protected:
    // Opens a fresh page of the given type. Type 1 gets a new patrol to add a node to, the other
    // type a new guard. All is set before the push, so the page has its data when it comes up. The
    // reload counter is kept from one call to the next.
    void open(NSInteger type, std::vector<SAPresetModel::Ptr> list) {
        page = NSNew<SAPatrolAddNodeVC>();
        page->setChannelModel(channel());
        page->setPresetS(std::move(list));
        page->setType(type);
        page->setReloadDelegate(told);
        if (type == 1) {
            patrol = NSNew<SAPatrolModel>();
            patrol->patrolid = 1;
            page->setPatrolModel(patrol);
        } else {
            guard = NSNew<SAGuardModel>();
            // Switched on, so that a command carrying the on/off state could be told from one
            // without it.
            guard->bstart = true;
            page->setGuardModel(guard);
        }
        push(page);
    }
    // Calls the table's delegate method directly, so no touch is needed, then lays out so that the
    // marks can be read.
    void choose(NSInteger row) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(row, 0));
        page->tableView()->layoutIfNeeded();
    }
    SAPatrolAddNodeTableCell::Ptr cell(NSInteger row) {
        return std::dynamic_pointer_cast<SAPatrolAddNodeTableCell>(
            page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    // Opens the question and answers it with the text.
    void answer(const std::string& text) {
        // Opens the question only when none is up, so a test may open it by a tap first. The
        // asserts below leave just this helper; the calling test goes on.
        if (!page->timeAlertView()) page->sureButtonClick();
        ASSERT_TRUE(page->timeAlertView());
        auto field = page->timeAlertView()->inputTextField();
        ASSERT_TRUE(field);
        field->setText(text);
        // Hands the text straight to the page's handler in place of a tap on the alert's button.
        page->timeEntered(field->text());
    }

    SAPatrolAddNodeVC::Ptr page;
    SAPatrolModel::Ptr patrol;
    SAGuardModel::Ptr guard;
    std::shared_ptr<AddNodeReloads> told = std::make_shared<AddNodeReloads>();
};

TEST_F(SAPatrolAddNodeVCTest, ChoosingARowMovesTheMarkAndEnablesSure) {
    open(1, presets());
    EXPECT_EQ(page->title(), NSLocalizedString("ptz_patrol_add_preset", ""));
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_FALSE(page->addBackView()->isHidden());
    // The title joins the preset's number and its name, so preset 5 called Yard reads as 5-Yard
    // even though it is in the third row.
    EXPECT_EQ(cell(2)->titleLabel()->text(), "5-Yard");
    choose(1);
    EXPECT_TRUE(page->addButton()->isEnabled());
    EXPECT_EQ(page->presetModel(), page->presetS()[1]);
    choose(2);
    // Only one preset is marked at a time: the second choice has to clear the first, on the shared
    // model as well as in the cell.
    EXPECT_FALSE(page->presetS()[1]->isAddNode);
    EXPECT_TRUE(page->presetS()[2]->isAddNode);
    EXPECT_EQ(cell(2)->markImageView()->image(), UIImage::imageNamed("inputbox_selected"));
    EXPECT_EQ(cell(1)->markImageView()->image(), UIImage::imageNamed("inputbox_normal"));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolAddNodeVC-chosen.png"), 2));
    input->tap(page->addButton());
    ASSERT_TRUE(page->timeAlertView());
    // The alert must not close by itself, since a refused time leaves the question open for
    // another try.
    EXPECT_TRUE(page->timeAlertView()->notAutoHidden());
    auto field = page->timeAlertView()->inputTextField();
    EXPECT_EQ(field->placeholder(), NSLocalizedString("ptz_input_stop_time", ""));
    EXPECT_EQ(field->keyboardType(), UIKeyboardTypeNumberPad);
    ASSERT_TRUE(field->rightView());
    EXPECT_TRUE(field->rightView()->viewWithTag(SAPatrolAddNodeVC::clearButtonTag)->isHidden());
    UIEventInjector::advance(0.5);  // the alert's pop-in
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolAddNodeVC-time.png"), 2));
}

// A patrol node takes 5 to 86400 seconds, the keep-watch position 3 to 65534. Both ends are tried
// with their outer neighbours. Leading zeros do not matter, so 0005 is sent as 5. The longest
// texts do not fit a 32-bit and a 64-bit number, and must be refused rather than wrapped into the
// range.
TEST_F(SAPatrolAddNodeVCTest, TimesOutsideTheTypesRangeAreRefusedBeforeSending) {
    const struct {
        NSInteger type;
        std::string text;
        long long sent;  // -1: refused
    } cases[] = {
        {1, "4", -1},     {1, "5", 5},         {1, "86400", 86400}, {1, "86401", -1},
        {1, "0005", 5},   {1, "9999999999", -1}, {1, "0", -1},      {2, "2", -1},
        {2, "3", 3},      {2, "65534", 65534}, {2, "65535", -1},    {2, "99999999999999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " type " + std::to_string(c.type));
        // Clears the commands and the message of the case before, so that one command means this
        // case's own.
        cloud().reset();
        SVProgressHUD::resetForTesting();
        open(c.type, presets());
        choose(0);
        answer(c.text);
        if (c.sent < 0) {
            settle([] { return true; });
            EXPECT_TRUE(relayed().empty());
            EXPECT_EQ(hudText(), NSLocalizedString(c.type == 1 ? "ptz_patrol_add_node_error" : "ptz_waitting_add_node_error", ""));
            EXPECT_TRUE(page->timeAlertView()) << "the question stays open";
        } else {
            ASSERT_TRUE(relayedCount(1));
            const PlistValue command = relayed()[0];
            EXPECT_EQ(command["method"].stringValue(), c.type == 1 ? "ptz_patrol_add_node" : "ptz_guard_set");
            // The two commands spell the key differently: staySeconds for a patrol node,
            // stayseconds for the keep-watch position.
            EXPECT_EQ(command["param"][c.type == 1 ? "staySeconds" : "stayseconds"].integerValue(), c.sent);
        }
        // Takes the page off the stack, so the next case opens from the root again.
        navigation->popToRootViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(SAPatrolAddNodeVCTest, AnAcceptedNodeIsAppendedAndThePageCloses) {
    open(1, presets());
    // A node that is there beforehand shows that the new one is added behind it and does not
    // replace it.
    auto oldNode = NSNew<SAPresetModel>();
    oldNode->presetno = 5;
    patrol->preset = {oldNode};
    choose(0);
    answer("30");
    ASSERT_TRUE(relayedCount(1));
    const PlistValue param = relayed()[0]["param"];
    EXPECT_EQ(param["channelid"].integerValue(), 0);
    EXPECT_EQ(param["patrolid"].integerValue(), 1);
    EXPECT_EQ(param["presetno"].integerValue(), 1);
    ASSERT_EQ(patrol->preset.size(), 2u);
    EXPECT_EQ(patrol->preset[0], oldNode);
    EXPECT_EQ(patrol->preset[1]->presetno, 1);
    EXPECT_EQ(patrol->preset[1]->name, "Door");
    // The node takes its number and name from the chosen preset and its time from the answer.
    EXPECT_EQ(patrol->preset[1]->staySeconds, 30);
    EXPECT_FALSE(page->presetS()[0]->isAddNode);
    EXPECT_EQ(told->count, 1);
    EXPECT_FALSE(page->timeAlertView());
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_EQ(hudText(), NSLocalizedString("save_success", ""));

    // The same preset once more appends a further node.
    auto first = patrol;
    open(1, presets());
    // The helper has just made a new patrol, so the first one is put back in the page and in the
    // fixture; otherwise the node would go to an empty patrol.
    page->setPatrolModel(first);
    patrol = first;
    choose(0);
    answer("7");
    // Nothing was reset in between, so the count includes the first command.
    ASSERT_TRUE(relayedCount(2));
    ASSERT_EQ(patrol->preset.size(), 3u);
    EXPECT_EQ(patrol->preset[2]->staySeconds, 7);
}

// The guard is filled from the chosen preset and the answer. Its number travels as preset here,
// where the patrol command calls it presetno.
TEST_F(SAPatrolAddNodeVCTest, AnAcceptedKeepWatchPresetFillsTheGuard) {
    open(2, presets());
    EXPECT_EQ(page->title(), NSLocalizedString("ptz_patrol_add_guard", ""));
    choose(2);
    answer("60");
    ASSERT_TRUE(relayedCount(1));
    const PlistValue param = relayed()[0]["param"];
    EXPECT_EQ(param["preset"].integerValue(), 5);
    EXPECT_FALSE(param.contains("bstart")) << "the on/off state is not sent";
    EXPECT_EQ(guard->preset, 5);
    EXPECT_EQ(guard->stayseconds, 60);
    EXPECT_EQ(guard->presetName, "Yard");
    EXPECT_EQ(told->count, 1);
    EXPECT_EQ(hudText(), NSLocalizedString("save_success", ""));
}

TEST_F(SAPatrolAddNodeVCTest, AnythingButAcceptanceChangesNothingAndKeepsTheQuestion) {
    for (NSInteger type : {1, 2})
        for (const auto& outcome : unsuccessfulReplies()) {
            SCOPED_TRACE(std::string(outcome.name) + " type " + std::to_string(type));
            cloud().reset();
            SVProgressHUD::resetForTesting();
            open(type, presets());
            choose(1);
            // The reply is set up before the answer, because entering the time is what sends the
            // command.
            script(outcome);
            answer("10");
            ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("save_fail", ""); }));
            EXPECT_EQ(told->count, 0);
            EXPECT_EQ(navigation->topViewController(), page);
            if (type == 1) {
                EXPECT_TRUE(patrol->preset.empty());
                // The mark is gone after a failure even though the page stays open.
                EXPECT_FALSE(page->presetS()[1]->isAddNode);
            } else {
                EXPECT_EQ(guard->preset, 0);
            }
            // The question is checked for every outcome but the one named failed. Going through
            // std::string compares the text of the name and not a pointer.
            if (outcome.name != std::string("failed")) {
                EXPECT_TRUE(page->timeAlertView()) << "the question stays open";
                EXPECT_EQ(page->timeAlertView()->inputTextField()->text(), "10");
            }
            navigation->popToRootViewControllerAnimated(false);
            loop->runUntilIdle();
        }
}

TEST_F(SAPatrolAddNodeVCTest, AnEmptiedFieldSendsNothing) {
    open(1, presets());
    choose(0);
    input->tap(page->addButton());
    auto field = page->timeAlertView()->inputTextField();
    auto clear = field->rightView()->viewWithTag(SAPatrolAddNodeVC::clearButtonTag);
    field->becomeFirstResponder();
    // Inserted as typing would do it, so the field's changes reach the clear button.
    field->insertText("40");
    EXPECT_FALSE(clear->isHidden()) << "shown while there is text";
    page->clearTellField();
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(field->text(), "");
    page->timeEntered(field->text());
    settle([] { return true; });
    EXPECT_TRUE(relayed().empty());
    // An empty text ends without a command and without a message, unlike a number outside the
    // range, which is answered with the range error.
    EXPECT_EQ(hudText(), "");
}

TEST_F(SAPatrolAddNodeVCTest, LeavingClearsTheMarkAndTheQuestion) {
    open(1, presets());
    // A copy of the list but with the same preset objects, so a mark left behind would show up on
    // the next page that gets them.
    auto shared = page->presetS();
    choose(1);
    input->tap(page->addButton());
    ASSERT_TRUE(page->timeAlertView());
    // Held here, so that the alert can still be asked for its superview after the page has let go
    // of it.
    auto alert = page->timeAlertView();
    page->back();
    loop->runUntilIdle();
    EXPECT_FALSE(shared[1]->isAddNode);
    EXPECT_FALSE(alert->superview()) << "the question never stays over another page";
    // Opened again with the same presets, the page starts with nothing chosen.
    open(1, shared);
    EXPECT_FALSE(page->presetModel());
    EXPECT_FALSE(page->addButton()->isEnabled());
}

TEST_F(SAPatrolAddNodeVCTest, WithoutPresetsTheBarHidesAndTheEmptyStateShows) {
    open(1, {});
    EXPECT_TRUE(page->addBackView()->isHidden());
    ASSERT_TRUE(page->emptyStateView());
    EXPECT_FALSE(page->emptyStateView()->isHidden());
    EXPECT_EQ(page->emptyStateView()->titleLabel()->text(), NSLocalizedString("ptz_set_noPreset", ""));
    EXPECT_EQ(page->emptyStateView()->detailLabel()->text(), NSLocalizedString("ptz_set_noPresetDes", ""));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAPatrolAddNodeVC-empty.png"), 2));
}

}  // namespace
