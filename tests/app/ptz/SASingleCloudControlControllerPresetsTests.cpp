// The PTZ page's preset and cruise tabs against the simulated heads, over the relay and through
// "send_ptz_cmd": the presets read at load, the add dialog's checks in order, adding, calling up (at speed 254)
// and deleting with its cascade into patrols and keep-watch, the frame that follows its preset, the expanded
// grid, the patrols with their running marks and node page, and every refused, failed and malformed reply.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIScreen.h"
#include "app/ptz/SingleCloudPageTestSupport.h"
#include "ptz/SAPatrolNodesViewController.h"
#include "ptz/SAPatrolTableCell.h"
#include "ptz/SAPresetListCell.h"

namespace {

using namespace PTZPages;

// Opens the page on a simulated camera, drives its preset strip, add dialog and patrol table by
// taps or direct calls, and checks the command sent, the page's arrays and what the views show.
// openPresets comes first, since it waits for the preset and ability reads that the page makes on
// loading. Tests that cover both roads loop over commandRoads(), resetting the cloud before each
// round and dropping the page after it. Presets and patrols are shared models, so a test often
// keeps a pointer and looks for the change in that same object. A scripted reply is set right
// before the command it is to answer.
class SASingleCloudControlControllerPresetsTest : public SingleCloudPageTest {
protected:
    const SAPresetListView::Ptr& list() { return page->preSetPointView()->listView(); }
    // Keeps the order of the page's array, so the tests can tell a preset added at the end from a
    // list read anew.
    std::vector<int> numbers() const {
        std::vector<int> found;
        for (const auto& preset : page->presetsArray()) found.push_back(preset->presetno);
        return found;
    }
    // Both the list and its collection view are laid out first, so that cells exist for the
    // present data. The result is null when the item has no cell, so check it where the item may
    // be out of sight.
    SAPresetListCell::Ptr cell(NSInteger item) {
        list()->layoutIfNeeded();
        list()->listCollectionView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAPresetListCell>(
            list()->listCollectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
    }
    // Without a name the preset is called after its number: preset(4) is named "P4". An empty name
    // therefore cannot be made with this helper.
    static SAPresetModel::Ptr preset(int number, const std::string& name = "") {
        auto made = NSNew<SAPresetModel>();
        made->presetno = number;
        made->name = name.empty() ? "P" + std::to_string(number) : name;
        return made;
    }
    // The page's presets numbered 1 to n, without asking the device.
    void givePresets(int n) {
        // Changes the page's own array through the reference it returns. The list view is not
        // told, so this suits checks on the page's logic, not on cells.
        page->presetsArray().clear();
        for (int i = 1; i <= n; ++i) page->presetsArray().push_back(preset(i));
    }
    // Opens the dialog and presses "sure" with the two texts; whether a command went out.
    void confirmDialog(const std::string& number, const std::string& name) {
        // The dialog must be open already. The first text goes into the number field and the
        // second into the name field; running the loop until idle lets the press take effect, and
        // the caller then checks what was sent.
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        alert->inputTextField0()->setText(number);
        alert->inputTextField()->setText(name);
        alert->buttonClicked(alert->sureButton());
        loop->runUntilIdle();
    }
    // Returns only after both loading reads went out and the preset read had its effect. A failed
    // ASSERT leaves this helper alone, so the calling test would go on with a page that is not
    // ready.
    void openPresets(const std::string& serial, const std::string& protocol) {
        open(serial, protocol);
        ASSERT_TRUE(sentCount("ptz_presets_get", 1));
        ASSERT_TRUE(sentCount("ptz_ability_get", 1));
        // The device heard the read; under load its answer may still be on the way to the page. A read that
        // was refused hides the grid over the empty list's text (that text is never hidden itself).
        ASSERT_TRUE(settle([&] { return !page->presetsArray().empty() || list()->listCollectionView()->isHidden(); }));
    }
};

TEST_F(SASingleCloudControlControllerPresetsTest, TheHeadsPresetsFillTheCollapsedStrip) {
    for (const auto& [serial, protocol] : commandRoads()) {
        SCOPED_TRACE(protocol);
        cloud().reset();
        openPresets(serial, protocol);
        // The camera starts with 1, 2, 3 and 5. The gap at 4 matters to the add test, where 4 is
        // the first free number.
        EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 5}));
        // Index and number are different things here: index 3 holds preset 5.
        EXPECT_EQ(page->presetsArray()[3]->name, "Back door");
        EXPECT_EQ(list()->listArray().size(), 4u);
        EXPECT_EQ(list()->titleLabel()->text(), NSString::stringWithFormat(NSLocalizedString("ptz_set_presetPointList", ""), 4));
        EXPECT_FALSE(list()->listCollectionView()->isHidden());
        EXPECT_FALSE(list()->trashBtn()->isHidden());
        EXPECT_EQ(list()->collectiongLayout()->scrollDirection(), UICollectionViewScrollDirectionHorizontal);
        ASSERT_TRUE(cell(3));
        EXPECT_EQ(cell(3)->numLabel()->text(), "5");
        EXPECT_EQ(cell(3)->presetNameLabel()->text(), "Back door");
        if (protocol == "ROROZEDA2") {
            EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-presets-filled.png"), 2));
        }
        // The page is left and released before the next road opens its own, so nothing of this
        // round is still on screen.
        page->back();
        loop->advance(1);
        page.reset();
    }
}

// The collapsed strip holds more presets than its width shows: a finger drags it sideways to the others.
TEST_F(SASingleCloudControlControllerPresetsTest, TheCollapsedStripScrollsSidewaysUnderAFinger) {
    openPresets(kSecondCamera, "ROROZEDA2");
    ASSERT_EQ(page->presetsArray().size(), 4u);
    window->layoutIfNeeded();
    const auto& strip = list()->listCollectionView();
    // Without content wider than the strip there would be nothing to scroll, and the check at the
    // end would mean nothing.
    ASSERT_GT(strip->contentSize().width, strip->bounds().size.width);
    // Converting to a null view gives window coordinates, which the touches below are given in.
    const CGRect shown = strip->convertRectToView(strip->bounds(), nullptr);
    const CGPoint start = CGPointMake(CGRectGetMidX(shown), CGRectGetMidY(shown));
    input->touchDown(start);
    // Ten moves of 15 points, one each 0.02 seconds, take the finger 150 points to the left, and
    // the content offset grows as it goes.
    for (int step = 1; step <= 10; ++step) {
        loop->advance(0.02);
        input->touchMove(CGPointMake(start.x - 15 * step, start.y));
    }
    loop->advance(0.3);
    input->touchUp();
    loop->advance(1);
    // Asks for only 50 of the 150 points, so the test does not depend on the exact distance at
    // which a touch becomes a drag.
    EXPECT_GT(strip->contentOffset().x, 50) << "the strip followed the finger";
}

TEST_F(SASingleCloudControlControllerPresetsTest, ARefusedOrUnreadablePresetReadLeavesTheListEmpty) {
    // Set before the page opens, because the preset and ability reads go out while it loads.
    cloud().setDeviceSetting(kSecondCamera, 0, "ptz_fault", PlistValue(NSDictionary{{"errorcode", PlistValue(5LL)}}));
    openPresets(kSecondCamera, "ROROZEDA2");
    EXPECT_TRUE(page->presetsArray().empty());
    EXPECT_EQ(page->maxPreset(), 1024) << "a refused ability read leaves the default";
    EXPECT_TRUE(list()->listCollectionView()->isHidden());
    EXPECT_TRUE(list()->trashBtn()->isHidden());
    // The empty text shows through once the grid is hidden, and the trash button goes too, as
    // there is nothing to delete.
    EXPECT_FALSE(list()->nolistLabel()->isHidden());
    EXPECT_EQ(list()->nolistLabel()->text(), NSLocalizedString("ptz_set_noPreset", ""));
    EXPECT_EQ(list()->titleLabel()->text(), NSString::stringWithFormat(NSLocalizedString("ptz_set_presetPointList", ""), 0));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-presets-empty.png"), 2));
}

TEST_F(SASingleCloudControlControllerPresetsTest, TheLargestNumberComesFromTheAbilityOr1024) {
    openPresets(kSecondCamera, "ROROZEDA2");
    // An absent reply, a missing member and a zero each fall back to 1024. A number sent as text
    // is still read: "12" gives 12.
    const struct {
        const char* name;
        std::optional<NSDictionary> ability;
        int max;
    } cases[] = {
        {"before the reply", std::nullopt, 1024},
        {"without max_preset", NSDictionary{}, 1024},
        {"max_preset 0", NSDictionary{{"max_preset", PlistValue(0LL)}}, 1024},
        {"max_preset 10", NSDictionary{{"max_preset", PlistValue(10LL)}}, 10},
        {"max_preset as text", NSDictionary{{"max_preset", PlistValue("12")}}, 12},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Handing the ability over directly replaces what the camera answered at load, and
        // std::nullopt puts the page back to the state before the reply.
        page->setPtzAbility(item.ability);
        EXPECT_EQ(page->maxPreset(), item.max);
    }
}

TEST_F(SASingleCloudControlControllerPresetsTest, TheDialogOpensUpToMaxAndChecksInOrder) {
    openPresets(kSecondCamera, "ROROZEDA2");
    page->setPtzAbility(NSDictionary{{"max_preset", PlistValue(10LL)}});
    // Eleven presets against a maximum of 10 is one too many, so the dialog does not open at all.
    givePresets(11);
    page->addPresetAction();
    EXPECT_FALSE(shownAlert()) << "more presets than the head takes";
    EXPECT_EQ(hudText(), NSLocalizedString("ptz_setttings_add_preset_error7", ""));

    givePresets(10);
    SVProgressHUD::resetForTesting();
    page->addPresetAction();
    auto alert = shownAlert();
    ASSERT_TRUE(alert) << "as many as max still opens";
    EXPECT_EQ(page->timeAlertView(), alert);
    // With 1 to 10 taken, the first free number is 11. The dialog proposes it although it is above
    // the maximum; confirming "11" below gets the range message.
    EXPECT_EQ(alert->inputTextField0()->text(), "11");
    EXPECT_EQ(alert->inputTextField()->text(), NSLocalizedString("ptz_preset_name", "") + "(11)");
    EXPECT_TRUE(alert->inputTextField0()->isUserInteractionEnabled());
    EXPECT_EQ(alert->inputTextField0()->keyboardType(), UIKeyboardTypeNumberPad);
    EXPECT_EQ(alert->subInputLenth(), 6);

    const std::string range = NSString::stringWithFormat(NSLocalizedString("ptz_preset_inputNumLimit", ""), 10);
    // The checks run in this order: blank number, range, number already taken, blank name. Each
    // row fails at the first one it meets, so three spaces with an empty name report the number. "
    // 10 " is trimmed and found taken, "+5" is refused because only digits count, and the twenty
    // nines, too large for 64 bits, must end as out of range.
    const struct {
        std::string number, name, hud;
    } cases[] = {
        {"", "Door", NSLocalizedString("ptz_preset_notNull", "")},
        {"   ", "", NSLocalizedString("ptz_preset_notNull", "")},
        {"0", "Door", range},
        {"11", "Door", range},
        {"+5", "Door", range},
        {"5a", "Door", range},
        {"-3", "Door", range},
        {"99999999999999999999", "Door", range},
        {"1", "Door", NSLocalizedString("ptz_preset_idexist", "")},
        {" 10 ", "Door", NSLocalizedString("ptz_preset_idexist", "")},
        {"4", "  ", NSLocalizedString("ptz_preset_idexist", "")},
    };
    // Calls the page's check directly, without pressing "sure". The message is reset each time, so
    // one left from the row before cannot pass for the new one.
    const auto check = [&](const std::string& number, const std::string& name, const std::string& hud) {
        SCOPED_TRACE("number '" + number + "' name '" + name + "'");
        SVProgressHUD::resetForTesting();
        EXPECT_FALSE(page->addPresetConfirmed(number, name));
        EXPECT_EQ(hudText(), hud);
        EXPECT_TRUE(shownAlert()) << "the dialog stays open";
    };
    for (const auto& item : cases) check(item.number, item.name, item.hud);
    // A free number with a blank name: the name is checked last.
    page->presetsArray().erase(page->presetsArray().begin() + 3);
    // givePresets puts number n at index n - 1, so erasing index 3 freed number 4. The same input
    // that was stopped as taken in the table now gets as far as the name.
    check("4", "  ", NSLocalizedString("ptz_preset_ptzNameNull", ""));
    check("4", "", NSLocalizedString("ptz_preset_ptzNameNull", ""));
    settle([] { return true; });
    // An empty value means that no such command was recorded, so none of the refused inputs
    // reached the device.
    EXPECT_EQ(lastCommand("ptz_preset_set"), PlistValue());

    // The dialog's own "cancel" closes it.
    alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag)));
    loop->runUntilIdle();
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(page->timeAlertView());
}

TEST_F(SASingleCloudControlControllerPresetsTest, AnAcceptedPresetJoinsTheListAndClosesTheDialog) {
    for (const auto& [serial, protocol] : commandRoads()) {
        SCOPED_TRACE(protocol);
        cloud().reset();
        openPresets(serial, protocol);
        page->addPresetAction();
        ASSERT_TRUE(shownAlert());
        if (protocol == "ROROZEDA2") {
            loop->advance(0.3);
            EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-add-dialog.png"), 2));
        }
        // Among 1, 2, 3 and 5 the first gap is 4, not one past the largest.
        EXPECT_EQ(shownAlert()->inputTextField0()->text(), "4") << "the first free number";
        // The blanks around both texts must be gone in the command: 4 and "Porch".
        confirmDialog(" 4 ", " Porch ");
        ASSERT_TRUE(sentCount("ptz_preset_set", 1));
        const PlistValue command = lastCommand("ptz_preset_set");
        EXPECT_EQ(command["param"]["presetno"].integerValue(), 4);
        EXPECT_EQ(command["param"]["name"].stringValue(), "Porch");
        EXPECT_EQ(command["param"]["channelid"].integerValue(), 0);
        // The page appends the accepted preset itself, without reading the list again, so 4 comes
        // after 5.
        EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 5, 4}));
        EXPECT_EQ(list()->listArray().size(), 5u);
        EXPECT_FALSE(shownAlert());
        EXPECT_FALSE(page->timeAlertView());
        EXPECT_EQ(hudText(), NSLocalizedString("save_success", ""));
        EXPECT_FALSE(page->upShowBtn()->isHidden());

        // The head keeps it.
        page->getPresets();
        ASSERT_TRUE(sentCount("ptz_presets_get", 2));
        // The second read replaces the array with the device's own list, and there 4 stands in its
        // numeric place.
        EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
        page->back();
        loop->advance(1);
        page.reset();
    }
}

// Tries three commands in turn, saving, calling up and deleting, for each road and each kind of
// failure. The page may change its lists or its frame only after a success, so each must be as it
// was before.
TEST_F(SASingleCloudControlControllerPresetsTest, EveryUnsuccessfulReplyLeavesTheListsAndTheOpenDialog) {
    for (const auto& [serial, protocol] : commandRoads()) {
        for (const auto& outcome : unsuccessfulReplies()) {
            SCOPED_TRACE(protocol + std::string(" ") + outcome.name);
            cloud().reset();
            openPresets(serial, protocol);
            const auto before = numbers();
            page->addPresetAction();
            scriptFor(protocol, outcome);
            // 9 is in range and free, so the dialog's own checks pass and the failure can only
            // come from the reply.
            confirmDialog("9", "Shed");
            ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("save_fail", ""); }));
            EXPECT_EQ(numbers(), before);
            EXPECT_TRUE(shownAlert()) << "the dialog stays after a failed save";
            shownAlert()->buttonClicked(std::dynamic_pointer_cast<UIButton>(shownAlert()->viewWithTag(SAAlertView::firstButtonTag)));
            loop->runUntilIdle();

            SVProgressHUD::resetForTesting();
            // Scripted anew for each command, so that the call-up and the deletion fail as well
            // and not just the save.
            scriptFor(protocol, outcome);
            // Guards the index 1 used in the next step; it also fails if the unsuccessful save
            // emptied the list.
            ASSERT_GE(page->presetsArray().size(), 2u);
            page->didSelectItemWithModel(page->presetsArray()[1], NSIndexPath::indexPathForItem(1, 0));
            ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_cmd_open_fail", ""); }));
            EXPECT_FALSE(list()->selectedIndex());

            SVProgressHUD::resetForTesting();
            scriptFor(protocol, outcome);
            // Goes straight to the deletion, past the question that a cell's delete button puts
            // first.
            page->deletItemWithModel(page->presetsArray()[0], NSIndexPath::indexPathForItem(0, 0));
            ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("third_alarm_delete_failed", ""); }));
            EXPECT_EQ(numbers(), before);
            // One picture is enough: the outcome with neither a device answer nor a body, on one
            // road.
            if (outcome.deviceAnswer.empty() && outcome.body.empty() && protocol == "ROROZEDA2") {
                loop->advance(0.3);  // the message fades in
                EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-failure.png"), 2));
            }
            page->back();
            loop->advance(3);
            page.reset();
        }
    }
}

TEST_F(SASingleCloudControlControllerPresetsTest, CallingUpAPresetGoesAtFullSpeedAndFramesIt) {
    for (const auto& [serial, protocol] : commandRoads()) {
        SCOPED_TRACE(protocol);
        cloud().reset();
        openPresets(serial, protocol);
        // Stores a speed of 20 for this camera under its serial with "_0", so the 254 expected
        // below cannot come from the stored value.
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(20LL), serial + "_0");
        tapAndSettle(cell(2));
        ASSERT_TRUE(sentCount("ptz_preset_locate", 1));
        const PlistValue command = lastCommand("ptz_preset_locate");
        // The tapped cell is item 2, which holds preset number 3; the command must carry the
        // number, not the position.
        EXPECT_EQ(command["param"]["presetno"].integerValue(), 3);
        EXPECT_EQ(command["param"]["movespeed"].integerValue(), 254) << "whatever the pad's speed";
        EXPECT_EQ(hudText(), NSLocalizedString("ptz_cmd_open_success", ""));
        ASSERT_TRUE(list()->selectedIndex());
        EXPECT_EQ(list()->selectedIndex()->item(), 2);
        EXPECT_DOUBLE_EQ(cell(2)->presetImg()->layer()->borderWidth(), 1);
        // The neighbour is checked too, since a border drawn on more than one cell would also
        // satisfy the line before.
        EXPECT_DOUBLE_EQ(cell(1)->presetImg()->layer()->borderWidth(), 0);
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerPresetsTest, TheFrameFollowsItsPresetThroughAddsAndDeletes) {
    openPresets(kSecondCamera, "ROROZEDA2");
    page->didSelectItemWithModel(page->presetsArray()[2], NSIndexPath::indexPathForItem(2, 0));  // "Garden", 3
    ASSERT_TRUE(sentCount("ptz_preset_locate", 1));
    ASSERT_EQ(list()->selectedIndex()->item(), 2);

    // The list goes from 1, 2, 3, 5 to 2, 3, 5. Garden moves from index 2 to index 1, so a frame
    // kept by position alone would slip to preset 5.
    page->deletItemWithModel(page->presetsArray()[0], NSIndexPath::indexPathForItem(0, 0));
    ASSERT_TRUE(sentCount("ptz_preset_delete", 1));
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 5}));
    ASSERT_TRUE(list()->selectedIndex());
    EXPECT_EQ(list()->selectedIndex()->item(), 1) << "still on Garden";
    EXPECT_TRUE(page->presetsArray()[1]->isShowBorder);
    EXPECT_FALSE(page->presetsArray()[0]->isShowBorder);

    // Skips the dialog and its checks. The new preset is appended, so the framed one keeps index
    // 1.
    page->addPresetWithNo(9, "Shed");
    ASSERT_TRUE(sentCount("ptz_preset_set", 1));
    EXPECT_EQ(list()->selectedIndex()->item(), 1);

    // Deleting the framed preset clears the mark before the command goes.
    page->deletItemWithModel(page->presetsArray()[1], NSIndexPath::indexPathForItem(1, 0));
    // Looked at before waiting for the command, so the mark must already be gone when the call
    // returns.
    EXPECT_FALSE(list()->selectedIndex());
    ASSERT_TRUE(sentCount("ptz_preset_delete", 2));
    EXPECT_EQ(numbers(), (std::vector<int>{2, 5, 9}));
    for (const auto& preset : page->presetsArray()) EXPECT_FALSE(preset->isShowBorder);
}

TEST_F(SASingleCloudControlControllerPresetsTest, ADeletionTakesThePresetOutOfPatrolsAndKeepWatch) {
    for (const auto& [serial, protocol] : commandRoads()) {
        SCOPED_TRACE(protocol);
        cloud().reset();
        openPresets(serial, protocol);
        // Two patrols that visit preset 2 twice each, and keep-watch on it. (The second cell's delete button:
        // on this screen the third one's lies under the fold button.)
        page->patrolsArray().clear();
        for (int id : {0, 1}) {
            auto patrol = NSNew<SAPatrolModel>();
            patrol->patrolid = id;
            // Preset 2 stands twice with another between, so a removal that stopped at the first
            // match, or skipped ahead after it, would leave one behind. What remains must be 1 and
            // 3, in that order.
            for (int number : {2, 1, 2, 3}) patrol->preset.push_back(preset(number));
            page->patrolsArray().push_back(patrol);
        }
        // The test keeps its own pointer to this setting, so the checks below prove that the page
        // clears this very object and does not put a new one in its place.
        auto guard = NSNew<SAGuardModel>();
        guard->preset = 2;
        guard->presetName = "Garden";
        page->setGuardModel(guard);
        // The cells' delete buttons are hidden until the trash button turns delete mode on.
        tapAndSettle(list()->trashBtn());
        loop->runUntilIdle();
        ASSERT_TRUE(cell(1));
        ASSERT_FALSE(cell(1)->deletBtn()->isHidden());
        tapAndSettle(cell(1)->deletBtn());
        loop->advance(0.3);
        auto question = shownAlert();
        ASSERT_TRUE(question);
        // The buttons are tagged in order: firstButtonTag is "cancel" and the next one is "sure".
        // Only "sure" sends the deletion.
        question->buttonClicked(std::dynamic_pointer_cast<UIButton>(question->viewWithTag(SAAlertView::firstButtonTag + 1)));
        ASSERT_TRUE(sentCount("ptz_preset_delete", 1));
        EXPECT_EQ(lastCommand("ptz_preset_delete")["param"]["presetno"].integerValue(), 2);
        for (const auto& patrol : page->patrolsArray()) {
            ASSERT_EQ(patrol->preset.size(), 2u);
            EXPECT_EQ(patrol->preset[0]->presetno, 1);
            EXPECT_EQ(patrol->preset[1]->presetno, 3);
        }
        // The patrols lose the preset but stay in the list themselves.
        EXPECT_EQ(page->cruiseView()->patrols().size(), 2u);
        // Number 0 together with an empty name is how the setting says that it has no preset.
        EXPECT_EQ(guard->preset, 0);
        EXPECT_EQ(guard->presetName, "");
        EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(hudText(), NSLocalizedString("mine_delete_success", ""));
        EXPECT_TRUE(page->presetsArray()[0]->isDeleteStatus) << "delete mode goes on";
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerPresetsTest, DeleteModeAndTheExpandedGrid) {
    openPresets(kSecondCamera, "ROROZEDA2");
    for (int n : {4, 6, 7, 8, 9, 10, 11, 12}) page->presetsArray().push_back(preset(n));
    page->getPresets();  // the device's list again, then the page's own twelve
    ASSERT_TRUE(sentCount("ptz_presets_get", 2));
    // The read replaced the array with the device's four, so these eight make twelve. They must be
    // added after the read, or it would sweep them away.
    for (int n : {4, 6, 7, 8, 9, 10, 11, 12}) page->presetsArray().push_back(preset(n, "Spot " + std::to_string(n)));
    // Changing the page's array does not redraw anything by itself, so the list is handed the
    // array and refreshed.
    list()->setListArray(page->presetsArray());
    list()->refreshData();
    ASSERT_TRUE(playing());

    tapAndSettle(list()->trashBtn());
    loop->runUntilIdle();
    EXPECT_TRUE(list()->trashBtn()->isSelected());
    EXPECT_FALSE(cell(0)->deletBtn()->isHidden());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-delete-mode.png"), 2));
    // A second tap ends delete mode and hides the buttons again.
    tapAndSettle(list()->trashBtn());
    loop->runUntilIdle();
    EXPECT_TRUE(cell(0)->deletBtn()->isHidden());

    // Kept so that folding the grid can be compared with the exact frame it had before.
    const CGRect collapsed = list()->frame();
    const CGFloat lineBottom = CGRectGetMaxY(page->preSetPointView()->lineView()->frame());
    EXPECT_DOUBLE_EQ(collapsed.origin.y, lineBottom);
    tapAndSettle(page->upShowBtn());
    loop->advance(0.5);
    EXPECT_TRUE(page->upShowBtn()->isSelected());
    EXPECT_TRUE(page->preSetPointView()->lineView()->isHidden());
    // Expanded, the list starts at the top of the content area and takes its height less 10
    // points. The line it hung under when collapsed is hidden.
    EXPECT_TRUE(CGRectEqualToRect(list()->frame(), CGRectMake(0, 0, 375, page->contentHeight() - 10)));
    EXPECT_EQ(list()->collectiongLayout()->scrollDirection(), UICollectionViewScrollDirectionVertical);
    EXPECT_DOUBLE_EQ(list()->collectiongLayout()->minimumLineSpacing(), 12);
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-expanded.png"), 2));

    tapAndSettle(page->upShowBtn());
    loop->advance(0.5);
    EXPECT_FALSE(page->preSetPointView()->lineView()->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(list()->frame(), collapsed));
    // Folding has to undo each part of the change: the line, the frame, the scroll direction and
    // the spacing, which goes from 12 back to 8.
    EXPECT_EQ(list()->collectiongLayout()->scrollDirection(), UICollectionViewScrollDirectionHorizontal);
    EXPECT_DOUBLE_EQ(list()->collectiongLayout()->minimumLineSpacing(), 8);
}

// ---- Cruise ----

TEST_F(SASingleCloudControlControllerPresetsTest, ThePatrolsListWithRunningMarksOverBothRoads) {
    for (const auto& [serial, protocol] : commandRoads()) {
        SCOPED_TRACE(protocol);
        cloud().reset();
        openPresets(serial, protocol);
        // Showing the cruise tab is what sends the patrol read.
        tapTab(1);
        ASSERT_TRUE(sentCount("ptz_patrols_get", 1));
        // A reference to the page's own array, so the marks checked below are those on the page's
        // models.
        const auto& patrols = page->patrolsArray();
        ASSERT_EQ(patrols.size(), 2u);
        EXPECT_EQ(page->cruiseView()->patrols(), patrols);
        auto table = page->cruiseView()->tableView();
        table->layoutIfNeeded();
        auto row = std::dynamic_pointer_cast<SAPatrolTableCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->titleLabel()->text(), NSLocalizedString("cruise_line", "") + "-1") << "patrol 0 is line 1";
        EXPECT_EQ(row->subTitleLabel()->text(), NSString::stringWithFormat(NSLocalizedString("yuzhidain_count", ""), 3));
        if (protocol == "ROROZEDA2") {
            EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-cruise.png"), 2));
        }

        tapAndSettle(row->openButton());
        ASSERT_TRUE(sentCount("ptz_patrol_locate", 1));
        EXPECT_EQ(lastCommand("ptz_patrol_locate")["param"]["patrolid"].integerValue(), 0);
        EXPECT_EQ(lastCommand("ptz_patrol_locate")["param"]["speed"].integerValue(), 2);
        EXPECT_TRUE(patrols[0]->bStart);
        EXPECT_FALSE(patrols[1]->bStart);
        EXPECT_EQ(hudText(), NSLocalizedString("ptz_cmd_open_success", ""));

        // Starting B while A runs marks only B.
        page->PatrolClickCallBackType(1, NSIndexPath::indexPathForRow(1, 0));
        // The count of 2 waits for this second start, so the marks are not read while only the
        // first has gone out.
        ASSERT_TRUE(sentCount("ptz_patrol_locate", 2));
        EXPECT_FALSE(patrols[0]->bStart);
        EXPECT_TRUE(patrols[1]->bStart);
        // The same call as before, but the patrol is now marked as running, so it sends a stop.
        // Type 1 is a toggle that goes by bStart.
        page->PatrolClickCallBackType(1, NSIndexPath::indexPathForRow(1, 0));
        ASSERT_TRUE(sentCount("ptz_patrol_stop", 1));
        EXPECT_FALSE(patrols[1]->bStart);
        EXPECT_EQ(hudText(), NSLocalizedString("ptz_close_success", ""));

        // Read again: the device's own state.
        tapTab(0);
        // Leaving the tab and coming back sends a second read.
        tapTab(1);
        ASSERT_TRUE(sentCount("ptz_patrols_get", 2));
        EXPECT_FALSE(page->patrolsArray()[1]->bStart);
        page->back();
        loop->advance(1);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerPresetsTest, UnsuccessfulPatrolRepliesChangeNoMark) {
    for (const auto& outcome : unsuccessfulReplies()) {
        SCOPED_TRACE(outcome.name);
        cloud().reset();
        openPresets(kSecondCamera, "ROROZEDA2");
        page->showItemViewWithIndex(1);
        ASSERT_TRUE(sentCount("ptz_patrols_get", 1));
        // A copy of the array, so that the two models stay at hand for the checks whatever the
        // page does with its own.
        const auto patrols = page->patrolsArray();
        script(outcome);
        page->openPatrolModel(patrols[0]);
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_cmd_open_fail", ""); }));
        EXPECT_FALSE(patrols[0]->bStart);
        // Marked by hand, because the start above was made to fail and a stop needs a running
        // patrol whose mark can stay.
        patrols[1]->bStart = true;
        SVProgressHUD::resetForTesting();
        script(outcome);
        page->stopPatrolModel(patrols[1]);
        ASSERT_TRUE(settle([&] { return hudText() == NSLocalizedString("ptz_close_fail", ""); }));
        EXPECT_TRUE(patrols[1]->bStart);

        // A failed read keeps the list; a refused one empties it.
        SVProgressHUD::resetForTesting();
        script(outcome);
        page->getPatrols();
        loop->runUntilIdle();
        // A failed read leaves nothing to see in the list, so the end of the progress display
        // shows that the reply was dealt with.
        ASSERT_TRUE(settle([] { return !SVProgressHUD::isVisible(); })) << "the read came home";
        // A device answer, or a body that begins with a brace, counts as a reply the page could
        // read, and one without patrols leaves 0 rows. Otherwise the two patrols from the first
        // read stay.
        const bool read = !outcome.deviceAnswer.empty() || (!outcome.body.empty() && outcome.body[0] == '{');
        EXPECT_EQ(page->cruiseView()->patrols().size(), read ? 0u : 2u);
        page->back();
        loop->advance(3);
        page.reset();
    }
}

TEST_F(SASingleCloudControlControllerPresetsTest, TheSetButtonOpensTheNodePageOnTheSharedPatrol) {
    openPresets(kSecondCamera, "ROROZEDA2");
    page->showItemViewWithIndex(1);
    ASSERT_TRUE(sentCount("ptz_patrols_get", 1));
    // Type 2 opens the node page, where type 1 starts or stops the patrol.
    page->PatrolClickCallBackType(2, NSIndexPath::indexPathForRow(1, 0));
    loop->advance(1);
    auto nodes = std::dynamic_pointer_cast<SAPatrolNodesViewController>(navigation->topViewController());
    ASSERT_TRUE(nodes);
    // The same model as in the page's array, so edits made on the node page are already in place
    // when it asks for a redraw.
    EXPECT_EQ(nodes->patrolModel(), page->patrolsArray()[1]);
    EXPECT_EQ(nodes->presetS(), page->presetsArray());
    EXPECT_EQ(nodes->channelModel(), page->deviceChannelModel());
    EXPECT_FALSE(page->isLeft()) << "covered, not left";

    // The node page changes the shared patrol and asks for a redraw.
    page->patrolsArray()[1]->preset.clear();
    nodes->addNodeReloadCallBack();
    auto table = page->cruiseView()->tableView();
    table->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<SAPatrolTableCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(row);
    // A patrol without presets is shown as not set instead of with a count of 0.
    EXPECT_EQ(row->subTitleLabel()->text(), NSLocalizedString("device_not_set", ""));
    // An unknown type, and a row past the two patrols, must both do nothing. Had either opened a
    // page, the single pop below would not lead back to this one.
    page->PatrolClickCallBackType(7, NSIndexPath::indexPathForRow(0, 0));
    page->PatrolClickCallBackType(1, NSIndexPath::indexPathForRow(9, 0));
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), page);
}

// On a phone with a home indicator the content area leaves the 88-point bar and the 34-point indicator out,
// and the collapsed strip has room for whole cells.
class SASingleCloudControlControllerTallPhoneTest : public SASingleCloudControlControllerPresetsTest {
protected:
    // Set in the constructor so that it is already in force when SetUp runs.
    SASingleCloudControlControllerTallPhoneTest() { delegateWindow = true; }
    void SetUp() override {
        // The size must change before the base SetUp, so that whatever it builds is laid out for
        // the tall screen.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 812));
        SASingleCloudControlControllerPresetsTest::SetUp();
    }
    void TearDown() override {
        SASingleCloudControlControllerPresetsTest::TearDown();
        // The main screen is shared by the whole test program, so the usual size is put back for
        // the tests that follow, once the base has taken its objects down.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

TEST_F(SASingleCloudControlControllerTallPhoneTest, TheContentAreaLeavesTheBarsOutAndTheStripShowsWholeCells) {
    openPresets(kSecondCamera, "ROROZEDA2");
    const CGFloat W = 375;
    // The picture at 16 to 9 takes 375 * 9 / 16 = 210.9375 points, which leaves 439.0625 for the
    // content. W is a CGFloat, as whole-number division would lose the fraction.
    EXPECT_DOUBLE_EQ(page->contentHeight(), 812 - 88 - 40 - W * 9 / 16 - 34);
    // The fold button ends one adapted 44-point strip above the bottom of the page.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(page->upShowBtn()->frame()), page->view()->bounds().size.height - lvAdaptedWidth(44));
    ASSERT_TRUE(cell(0));
    const auto collection = list()->listCollectionView();
    // In the collection view's own coordinates the visible part begins at contentOffset, so both
    // limits below are measured from there.
    const CGRect shown = cell(0)->convertRectToView(cell(0)->bounds(), collection);
    // The collapsed insets centre the cell on the strip under the title: within a point or two of its edges.
    EXPECT_GE(shown.origin.y, collection->contentOffset().y - 2);
    EXPECT_LE(CGRectGetMaxY(shown), collection->contentOffset().y + collection->bounds().size.height + 2);
    EXPECT_EQ(cell(0)->presetNameLabel()->text(), page->presetsArray()[0]->name);
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-presets-tall.png"), 2));
    tapAndSettle(list()->trashBtn());
    // On this screen the third cell is laid out too, so its delete button can be checked directly.
    EXPECT_FALSE(cell(2)->deletBtn()->isHidden());
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASingleCloudControlController-delete-mode-tall.png"), 2));
}

}  // namespace
