// The trip-wire line editor against the simulated second-generation camera over the relay: loading lines out of
// the shared region list, the tabs and their room, adding with the direction check, the direction buttons,
// deleting, saving with the other entries first and untouched lines as loaded, failed and late saves on the
// manual clock, the back question and a device list of more than four entries.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "alarm/regions/AlarmLineView.h"
#include "alarm/regions/QZCSecondAlarmLineViewController.h"
#include "app/alarm/regions/SecondRegionListTestSupport.h"
#include "common/categories/UIColor+Extension.h"

namespace SecondLineEditorTests {

using namespace SecondRegionTest;
using SecondRegionListTest::pt;
using SecondRegionListTest::stEntry;

std::string tr(const char* key) { return text(key); }
// The direction comes before the type here while stEntry takes the type first. A fifth argument
// such as 2 in line(0, 0, 100, 100, 2) is therefore the direction, and the type stays 1, by which
// the editor knows its lines.
PlistValue line(double x0, double y0, double x1, double y1, int mode = 0, int type = 1) {
    return stEntry({pt(x0, y0), pt(x1, y1)}, type, mode);
}
// The two polygons stand for entries that other editors own. The line editor must not draw them,
// but they take room in the shared list and have to come back unchanged on a save.
const PlistValue kTriangle = stEntry({pt(100, 100), pt(900, 120), pt(400, 700)});
const PlistValue kSquare = stEntry({pt(1000, 100), pt(1800, 100), pt(1800, 900), pt(1000, 900)}, 0, 3);

// The page member holds the editor opened last. A test that calls openLines again leaves the
// earlier editor behind, and the helpers below then read the new one.
class LineEditorTest : public SecondRegionListTest::RegionListEditorTest {
protected:
    // The camera tells 1920 x 1080 unless given, keeps the list, and the editor is opened on it.
    std::shared_ptr<QZCSecondAlarmLineViewController> openLines(NSArray list,
                                                                NSDictionary told = {{"maxRectW", 1920},
                                                                                     {"maxRectH", 1080}}) {
        // The sensitivity of 60 is not edited by this page. It is loaded so that a save can be
        // checked for handing the other settings back as they were read.
        page = openOnRegions<QZCSecondAlarmLineViewController>(std::move(list), std::move(told),
                                                                {{"bEnable", true}, {"sensitivity", 60}});
        return page;
    }
    // The result is null when the region view at the index is not an AlarmLineViewC, so a test
    // that can't be sure of the view asserts it before use.
    AlarmLineViewC::Ptr lineView(NSInteger i) { return std::dynamic_pointer_cast<AlarmLineViewC>(page->regionView(i)); }
    // Buttons of the tab row the page holds, whatever their tag.
    size_t tabs() {
        // The subviews are walked instead of being looked up by tag, because two buttons left with
        // the same tag must count as two. A lookup would find one of them and hide a stale row.
        size_t n = 0;
        // The search with rfind from position 0 can match only at the start of the title, so it is
        // a starts-with test. Each matching button adds 1 and any other adds 0.
        const std::string prefix = tr("area");
        for (const auto& view : page->view()->subviews())
            if (auto button = std::dynamic_pointer_cast<UIButton>(view))
                n += button->titleForState(UIControlStateNormal).rfind(prefix, 0) == 0 && view->tag() >= 100 &&
                     view->tag() < 2000;
        return n;
    }
    // This reads the list the simulated camera keeps, not the page's own copy, so it changes only
    // when a save has reached the camera and was accepted.
    PlistValue storedRegions() { return kept("cmd:ivp_rl")["stRegion"]; }
    void chooseDirection(int d) { tap(page->orientationButton(d)); }
    // Components run from 0 to 1 and are rounded, not cut, so 0.4235 gives 108 and prints as 6C. A
    // null colour leaves the zeros and reads as #000000.
    static std::string hex(const UIColor::Ptr& color) {
        CGFloat r = 0, g = 0, b = 0, a = 0;
        if (color) color->getRed(&r, &g, &b, &a);
        return NSString::stringWithFormat("#%02X%02X%02X", int(std::lround(r * 255)), int(std::lround(g * 255)),
                                          int(std::lround(b * 255)));
    }

    std::shared_ptr<QZCSecondAlarmLineViewController> page;
};

TEST_F(LineEditorTest, NoLinesShowsTheBigAddButtonAlone) {
    openLines({});
    ASSERT_TRUE(onTop());
    // The add button takes the tag after the last tab. With no line that is 100, with one line it
    // is 101.
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100}));
    EXPECT_EQ(page->addNumber(), 4);
    const CGRect add = pageButton(100)->frame();
    EXPECT_EQ(add.size, CGSizeMake(80, 80));
    EXPECT_DOUBLE_EQ(CGRectGetMidX(add), 375 / 2.0);
    EXPECT_EQ(canvasViews<AlarmLineViewC>(), 0u);
    EXPECT_TRUE(page->borthView()->isHidden());
    EXPECT_TRUE(page->slipView()->isHidden());
    EXPECT_TRUE(page->deleteButtonView()->isHidden());
    EXPECT_TRUE(page->hideButton()->isHidden());
    for (int d = 0; d < 3; ++d) EXPECT_TRUE(page->orientationButton(d)->isHidden());
    EXPECT_EQ(page->title(), tr("second_tripWire_title"));
    picture("line-empty");
}

TEST_F(LineEditorTest, OneLineAmongPolygonsLeavesRoomForOne) {
    openLines({kTriangle, line(1000, 500, 1500, 800, 1), kSquare});
    ASSERT_TRUE(onTop());
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    // The room is counted over the whole shared list, not over the lines alone: 4 less one line
    // and two polygons leaves 1.
    EXPECT_EQ(page->addNumber(), 1);
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101}));
    EXPECT_EQ(pageButton(100)->titleForState(UIControlStateNormal), tr("area") + "1");
    EXPECT_TRUE(pageButton(100)->isSelected());
    // (1000, 500) at 0.1953125 and 0.2604167 in single precision.
    const auto& first = page->areaNumberMuArray()[0];
    EXPECT_DOUBLE_EQ(first->firstPoint.x, 195.3125);
    // 281.25 / 1080 has no exact binary value, so the expected number repeats the editor's steps:
    // divide in double, narrow to float, multiply as float. A plain double product would differ in
    // the last digits and fail.
    EXPECT_DOUBLE_EQ(first->firstPoint.y, double(float(float(281.25 / 1080) * 500.0f)));
    EXPECT_EQ(first->nIvpCheckMode, 1);
    ASSERT_TRUE(lineView(0));
    EXPECT_DOUBLE_EQ(lineView(0)->firstPoint().x, 195.3125);
    EXPECT_FALSE(page->borthView()->isHidden());
    // The active line's direction is marked.
    EXPECT_EQ(hex(page->orientationButton(1)->backgroundColor()), "#FFF0F1");
    EXPECT_EQ(hex(page->orientationButton(1)->titleColorForState(UIControlStateNormal)), "#FF6C70");
    EXPECT_EQ(hex(page->orientationButton(0)->backgroundColor()), "#F8F8F9");
    EXPECT_EQ(hex(page->orientationButton(0)->titleColorForState(UIControlStateNormal)), "#5E5E6D");
    // Only the lines are in the page's settings; the others wait there to go first.
    EXPECT_EQ(page->resultMuDic().at("stRegion"), PlistValue(NSArray{kTriangle, kSquare}));
    picture("line-one");

    // One added line takes the last room: the add button goes.
    tap(pageButton(101));
    EXPECT_EQ(page->areaNumberMuArray().size(), 2u);
    EXPECT_EQ(page->addNumber(), 0);
    // The tags are the same as before the tap but mean something else: 101 was the add button and
    // is now the tab of the second line.
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101}));
    EXPECT_EQ(page->selectNumber(), 1);
}

TEST_F(LineEditorTest, FourLinesLeaveNoRoom) {
    openLines({line(0, 0, 100, 100, 0), line(200, 200, 300, 300, 1), line(400, 400, 500, 500, 2),
               line(600, 600, 1900, 1000, 0)});
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101, 102, 103}));
    // Four lines use up the list, 4 - 4 = 0, so tag 103 is the fourth tab and no add button
    // follows it.
    EXPECT_EQ(page->addNumber(), 0);
    EXPECT_EQ(canvasViews<AlarmLineViewC>(), 4u);
    picture("line-four");
    // Saved unchanged, the device keeps exactly what it had.
    const PlistValue before = storedRegions();
    save("ivp_rl_set_param");
    EXPECT_EQ(storedRegions(), before);
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
}

TEST_F(LineEditorTest, AddingAndSavingWaitForADirection) {
    openLines({});
    tap(pageButton(100));
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    // The same object is read again after the refused second add and after the direction button.
    // The page has to change this line in place for the later checks to see it.
    const auto& added = page->areaNumberMuArray()[0];
    // A new line is level, 100 points long and centred on the 375 x 281.25 canvas: from 137.5 to
    // 237.5 at a height of 140.625.
    EXPECT_EQ(added->firstPoint, CGPointMake(375 / 2.0 - 50, 281.25 / 2));
    EXPECT_EQ(added->otherPoint, CGPointMake(375 / 2.0 + 50, 281.25 / 2));
    // 5 lies outside the directions 0 to 2 that the buttons give. It marks a line whose direction
    // is still to be chosen, and the save and the next add are both refused while it stands.
    EXPECT_EQ(added->nIvpCheckMode, 5);
    EXPECT_EQ(added->type, 1);
    EXPECT_EQ(page->addNumber(), 3);
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101}));
    picture("line-added");

    // The text counts lines from 1 while selectNumber counts from 0, so the line at index 0 is
    // asked for as number 1.
    const std::string ask = NSString::stringWithFormat(tr("second_tripWire_sureDirection"), 1);
    tap(page->saveBarButton());
    answered();
    EXPECT_TRUE(alertSays(ask));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{tr("sure")}));
    EXPECT_EQ(page->errorNumber(), 1);
    // The direction check comes before anything is sent, so a refused save leaves no command at
    // the camera and starts no timer.
    EXPECT_TRUE(commands("ivp_rl_set_param").empty());
    EXPECT_FALSE(page->timer()) << "no countdown without a send";
    picture("line-alert-direction");
    tapAlertButton(0);
    EXPECT_EQ(page->selectNumber(), 0);
    tap(pageButton(101));
    EXPECT_TRUE(alertSays(ask)) << "no second line while the first has no direction";
    tapAlertButton(0);
    EXPECT_EQ(page->areaNumberMuArray().size(), 1u);

    chooseDirection(1);
    EXPECT_EQ(added->nIvpCheckMode, 1);
    EXPECT_EQ(hex(page->orientationButton(1)->backgroundColor()), "#FFF0F1");
    EXPECT_EQ(hex(page->orientationButton(2)->backgroundColor()), "#F8F8F9");
    save("ivp_rl_set_param");
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
    const PlistValue stored = storedRegions();
    ASSERT_EQ(stored.count(), 1u);
    EXPECT_EQ(stored[0]["type"], PlistValue(1));
    EXPECT_EQ(stored[0]["nIvpCheckMode"], PlistValue(1));
    // 137.5 truncated to 137, times 1920 / 375 in single precision.
    EXPECT_DOUBLE_EQ(stored[0]["stPoints"][0]["x"].doubleValue(), double(float(1920.0 / 375) * 137.0f));
    // The fraction is dropped before scaling: 237.5 becomes 237, and 237 times 5.12 is 1213.44.
    // Scaling first would give 1216.
    EXPECT_DOUBLE_EQ(stored[0]["stPoints"][1]["x"].doubleValue(), double(float(1920.0 / 375) * 237.0f));
    EXPECT_EQ(commands("ivp_rl_set_param").back()["param"]["channelid"], PlistValue(0));
    ASSERT_EQ(handedBack, 1);
    // The line settings hold the channel in the same map as the regions, so the block receives it
    // too. The motion editor sends it beside its settings instead.
    EXPECT_EQ(lastHanded.at("channelid"), PlistValue(0));
    EXPECT_EQ(lastHanded.at("stRegion"), stored);
    EXPECT_EQ(lastHanded.at("sensitivity"), PlistValue(60));
}

TEST_F(LineEditorTest, TheSharedListGoesBackOthersFirstAndUntouchedAsLoaded) {
    openLines({kTriangle, line(1000, 500, 1500, 800, 0), kSquare});
    // Only the direction changes, so the points must still go back as loaded. Sent through the
    // canvas, x = 1000 would become 195.3125, be cut to 195 and return as about 998.4.
    chooseDirection(2);
    save("ivp_rl_set_param");
    // The polygons exactly as they came, then the line with the device's own values and its new direction.
    EXPECT_EQ(storedRegions(), PlistValue(NSArray{kTriangle, kSquare, line(1000, 500, 1500, 800, 2)}));
    EXPECT_EQ(lastHanded.at("stRegion"), storedRegions());
}

TEST_F(LineEditorTest, NoDriftAcrossThreeSaves) {
    // The line comes first in the loaded list on purpose. A save puts the polygon in front, so the
    // line is found at index 1 afterwards and the new one at index 2.
    openLines({line(1000, 500, 1700, 900, 0), kTriangle});
    tap(pageButton(101));  // a new line, converted once
    chooseDirection(2);
    std::vector<PlistValue> seen;
    // A failed assertion inside the helper leaves only the helper. The wrapper ends the test as
    // well, so the lines below don't index saves that were never recorded.
    ASSERT_NO_FATAL_FAILURE(saveThrice("ivp_rl_set_param", [&] { return storedRegions(); }, seen));
    EXPECT_EQ(seen[0][1], line(1000, 500, 1700, 900, 0)) << "the loaded line as it came";
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
    // Reopened, the new line is a device line too: it goes back as it is kept.
    openLines(seen[2].arrayValue());
    // The new line's fractional values were made by one conversion. After reopening they count as
    // the device's own, and a second conversion here would move them.
    save("ivp_rl_set_param");
    EXPECT_EQ(storedRegions(), seen[2]);
}

TEST_F(LineEditorTest, DeletingAsksWithTheLinesNumber) {
    openLines({line(0, 0, 500, 500, 0), line(600, 600, 900, 900, 1)});
    // The second line is selected first so that the number in the question can only come from the
    // selection, index 1 plus 1, and not from a fixed 1.
    tap(pageButton(101));
    EXPECT_EQ(page->selectNumber(), 1);
    tap(page->deleteButtonView());
    EXPECT_TRUE(alertSays(NSString::stringWithFormat(tr("second_tripWire_sureDelete"), 2)));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{tr("cancel"), tr("sure")}));
    picture("line-alert-delete");
    tapAlertButton(0);
    EXPECT_EQ(page->areaNumberMuArray().size(), 2u);
    tap(page->deleteButtonView());
    tapAlertButton(1);
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    EXPECT_EQ(page->areaNumberMuArray()[0]->nIvpCheckMode, 0);
    EXPECT_EQ(page->addNumber(), 3);
    // After a delete the last remaining line becomes the active one, which is index 0 when one is
    // left. With none left the selection is -1.
    EXPECT_EQ(page->selectNumber(), 0);
    // A single line is asked for by its number as well.
    tap(page->deleteButtonView());
    EXPECT_TRUE(alertSays(NSString::stringWithFormat(tr("second_tripWire_sureDelete"), 1)));
    tapAlertButton(1);
    EXPECT_EQ(page->selectNumber(), -1);
    EXPECT_TRUE(page->borthView()->isHidden());
    EXPECT_TRUE(page->deleteButtonView()->isHidden());
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100}));
    EXPECT_EQ(pageButton(100)->frame().size, CGSizeMake(80, 80));
    // Nothing is left to delete and the tap asks nothing.
    page->deleteButton(nullptr);
    // The queued work has to run before the check, otherwise an alert still on its way would go
    // unnoticed. The handler was called directly because the delete button is hidden by now.
    settle();
    EXPECT_FALSE(shownAlert());
}

TEST_F(LineEditorTest, SelectingMovesTheMarkerAndTheMarks) {
    openLines({line(0, 0, 500, 500, 0), line(600, 600, 900, 900, 2)});
    tap(pageButton(101));
    // The marker slides to the tab on the manual clock, so its position can be compared only after
    // the clock has moved past the slide.
    loop->advance(0.3);
    EXPECT_DOUBLE_EQ(page->slipView()->center().x, CGRectGetMidX(pageButton(101)->frame()));
    EXPECT_TRUE(pageButton(101)->isSelected());
    EXPECT_FALSE(pageButton(100)->isSelected());
    EXPECT_TRUE(lineView(1)->isSelect());
    EXPECT_FALSE(lineView(0)->isSelect());
    EXPECT_EQ(hex(page->orientationButton(2)->backgroundColor()), "#FFF0F1");
    EXPECT_EQ(hex(page->orientationButton(0)->backgroundColor()), "#F8F8F9");
}

TEST_F(LineEditorTest, HidingKeepsToTheActiveLineAfterADelete) {
    openLines({line(0, 0, 500, 500, 0), line(600, 600, 900, 900, 1), line(100, 900, 1800, 900, 2)});
    tap(page->hideButton());
    EXPECT_FALSE(lineView(0)->isHidden());
    EXPECT_TRUE(lineView(2)->isHidden());
    picture("line-hidden");
    tap(page->deleteButtonView());
    tapAlertButton(1);
    ASSERT_EQ(page->areaNumberMuArray().size(), 2u);
    EXPECT_EQ(page->selectNumber(), 1);
    // Deleting rebuilds the line views, and hiding has to be applied to the new ones too: index 1,
    // the last, is active and shown while index 0 stays hidden.
    EXPECT_TRUE(lineView(0)->isHidden());
    EXPECT_FALSE(lineView(1)->isHidden());
}

TEST_F(LineEditorTest, FailedSavesLeaveThePageUnsaved) {
    // The last member tells whether the connection itself fails. That case has no scripted reply,
    // while the other three answer with something that is not a success.
    const FailedSave cases[] = {
        {"refused", PlistValue::dictionary({{"errorcode", 32602}}), false},
        {"unreadable", PlistValue::dictionary({{"unreadable", true}}), false},
        {"no error member", PlistValue::dictionary({{"data", "{\"method\": \"ivp_rl_set_param\", \"result\": {}}"}}),
         false},
        {"transport", PlistValue(), true},
    };
    openLines({line(1000, 500, 1500, 800, 0)});
    chooseDirection(1);
    // The camera's list is noted after the page was changed but before any save, so it still holds
    // direction 0 and shows that no failed save got through.
    const PlistValue before = storedRegions();
    for (const FailedSave& c : cases) {
        saveFailing("ivp_rl_set_param", c);
        EXPECT_EQ(hudText(), tr("devset_dev_Fail")) << c.name;
        EXPECT_EQ(handedBack, 0) << c.name;
        EXPECT_FALSE(page->timer()) << c.name;
        EXPECT_TRUE(onTop()) << c.name;
        EXPECT_EQ(storedRegions(), before) << c.name;
    }
    // An empty value takes the scripted reply away again, so nothing of the last case is left for
    // the back question.
    script("ivp_rl_set_param", PlistValue());
    // Still unsaved: back asks.
    page->back();
    settle();
    EXPECT_TRUE(alertSays(tr("second_Intrusion_different")));
}

TEST_F(LineEditorTest, ALateReplyAfterTheCountdownIsStillApplied) {
    openLines({line(1000, 500, 1500, 800, 0)});
    chooseDirection(2);
    // The relay is held before the tap, since a reply that came through at once would end the
    // countdown before it could be watched.
    cloud().hold("/relay");
    ASSERT_TRUE(saveHeld("ivp_rl_set_param", 1));
    EXPECT_EQ(page->second(), 14) << "the first tick comes at once";
    loop->advance(14);
    EXPECT_TRUE(page->timer()) << "14.5 s after the tap";
    // The tick at 15 s is the one that gives up, and this step carries the clock from 14.5 s over
    // it to 15.5 s.
    loop->advance(1);
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(hudText(), tr("devset_dev_Fail"));
    EXPECT_EQ(handedBack, 0);
    cloud().release("/relay");
    answeredAfter([&] { return handedBack == 1; });
    // The late reply replaces the failure text already shown. The camera did take the new
    // direction, so the page has to follow it.
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
    EXPECT_EQ(storedRegions()[0]["nIvpCheckMode"], PlistValue(2));
}

TEST_F(LineEditorTest, BackAsksAfterADirectionChange) {
    openLines({line(1000, 500, 1500, 800, 0)});
    page->back();
    settle();
    EXPECT_FALSE(onTop()) << "nothing changed: back leaves at once";

    openLines({line(1000, 500, 1500, 800, 0)});
    chooseDirection(1);
    page->back();
    settle();
    EXPECT_TRUE(alertSays(tr("second_Intrusion_different")));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{tr("devset_dev_exit"), tr("devset_dev_saveAndExit")}));
    picture("line-alert-change");
    tapAlertButton(0);
    EXPECT_FALSE(onTop());
    EXPECT_TRUE(commands("ivp_rl_set_param").empty());

    openLines({line(1000, 500, 1500, 800, 0)});
    chooseDirection(1);
    page->back();
    settle();
    tapAlertButton(1);
    // The page leaves only once the camera has answered, so the test waits for the block to be
    // called. The earlier exit sent nothing, which keeps the count at 1 here.
    answeredAfter([&] { return handedBack == 1; });
    EXPECT_FALSE(onTop());
    EXPECT_EQ(storedRegions()[0]["nIvpCheckMode"], PlistValue(1));
}

TEST_F(LineEditorTest, UnusableMaximaLeaveThePage) {
    const NSDictionary told[] = {
        {{"maxRectW", 0}, {"maxRectH", 1080}},
        {{"maxRectW", 1920}, {"maxRectH", 0}},
        {{"maxRectW", PlistValue()}, {"maxRectH", 1080}},
        {{"maxRectW", -5}, {"maxRectH", 1080}},
    };
    for (const NSDictionary& space : told) {
        openLines({line(1000, 500, 1500, 800, 0)}, space);
        // Points can't be scaled into a space of zero, absent or negative size, so this editor
        // closes instead of showing lines at wrong places.
        EXPECT_FALSE(onTop());
        EXPECT_TRUE(commands("ivp_rl_set_param").empty());
    }
}

TEST_F(LineEditorTest, MoreThanFourEntriesLeaveNoViewBehind) {
    NSArray seven;
    for (int i = 0; i < 7; ++i) seven.push_back(line(100 * i, 50, 100 * i + 80, 400, i % 3));
    openLines(seven);
    // The room is not clamped at zero: 4 - 7 = -3. Any test for a free place must therefore ask
    // for more than 0, not for a value other than 0.
    EXPECT_EQ(page->addNumber(), -3);
    EXPECT_EQ(tabs(), 7u);
    EXPECT_EQ(canvasViews<AlarmLineViewC>(), 7u);
    tap(page->deleteButtonView());
    tapAlertButton(1);
    EXPECT_EQ(page->areaNumberMuArray().size(), 6u);
    EXPECT_EQ(tabs(), 6u) << "no tab of the old row is left over";
    EXPECT_EQ(canvasViews<AlarmLineViewC>(), 6u) << "no line view of the old canvas is left over";
    // Even after the delete the room is 4 - 6 = -2, so no add button with tag 106 may appear
    // behind the six tabs.
    EXPECT_TRUE(buttonTags() == (std::vector<NSInteger>{100, 101, 102, 103, 104, 105}));
}

}  // namespace SecondLineEditorTests
