// The intrusion polygon editor against the simulated second-generation camera over the relay: polygons out of
// the shared region list, the room they share with the lines, new regions taking points by taps, the three-point
// check on add and save, deleting, saving with the lines first and untouched polygons as loaded, failed and late
// saves, the back question and a device list of more than four entries.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "alarm/regions/MoreShapeView.h"
#include "alarm/regions/QZCSecondAlarmShapeViewController.h"
#include "app/alarm/regions/SecondRegionListTestSupport.h"

namespace SecondShapeEditorTests {

using namespace SecondRegionTest;
using SecondRegionListTest::pt;

// The key is looked up at the time of the call, so an expectation reads the same localised text as
// the page under test.
std::string tr(const char* key) { return text(key); }
// Short form for this file. Type and mode do not decide what an entry is: a line is told from a
// polygon by its two points, so both can be set to odd values freely.
PlistValue entry(std::initializer_list<PlistValue> points, int type = 0, int mode = 0) {
    return SecondRegionListTest::stEntry(points, type, mode);
}
// The lines carry type 1, and this one also check mode 2, so a save that built them anew with
// zeros would no longer compare equal. The second line differs in points and mode, which makes a
// changed order visible too.
const PlistValue kLine = entry({pt(100, 100), pt(700, 500)}, 1, 2);
const PlistValue kOtherLine = entry({pt(50, 600), pt(750, 20)}, 1, 0);
const PlistValue kTriangle = entry({pt(200, 150), pt(600, 150), pt(400, 450)});
// Type 3 and mode 1 differ from the 0 and 0 that a region drawn in the editor is saved with. A
// save that rewrote loaded polygons as new ones would show here, while the triangle alone would
// hide it.
const PlistValue kOddPolygon = entry({pt(10, 10), pt(790, 10), pt(790, 590), pt(10, 590)}, 3, 1);

class ShapeEditorTest : public SecondRegionListTest::RegionListEditorTest {
protected:
    // W 375 over 800 x 600 unless told otherwise.
    std::shared_ptr<QZCSecondAlarmShapeViewController> openShapes(NSArray list,
                                                                  NSDictionary told = {{"maxRectW", 800},
                                                                                       {"maxRectH", 600}}) {
        // The fixture keeps the page opened last. A test that opens twice therefore has shape(),
        // regionButtons() and its own checks look at the newer page. With 800 x 600 the canvas is
        // 375 * 600 / 800 = 281.25 high.
        page = openOnRegions<QZCSecondAlarmShapeViewController>(std::move(list), std::move(told),
                                                                 {{"bEnable", true}, {"bEnableRecord", false}});
        return page;
    }
    // The result is null if the page's view at this index is of another class, so a test checks it
    // once before relying on it.
    MoreShapeView::Ptr shape(NSInteger i) { return std::dynamic_pointer_cast<MoreShapeView>(page->regionView(i)); }
    // Counts direct subviews of the page that are buttons tagged 100 to 199. The region views have
    // tags from 200 on, so they stay out by tag as well as by class.
    size_t regionButtons() {
        size_t n = 0;
        for (const auto& view : page->view()->subviews())
            n += std::dynamic_pointer_cast<UIButton>(view) && view->tag() >= 100 && view->tag() < 200;
        return n;
    }
    // Reads what the simulated camera holds and not the page's own copy, so a check on it proves
    // that the set command arrived and was accepted.
    PlistValue storedRegions() { return kept("cmd:ivp_rl")["stRegion"]; }

    std::shared_ptr<QZCSecondAlarmShapeViewController> page;
};

TEST_F(ShapeEditorTest, NoRegionShowsTheAddButtonAndNoPlaceholder) {
    openShapes({});
    ASSERT_TRUE(onTop());
    EXPECT_EQ(page->title(), tr("second_seting_AlarmIntrusionMap"));
    // The add button takes the tag after the last region's button: 100 with no region, 101 beside
    // one.
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100}));
    // addNumber is four less the entries of the list, lines included: 4 - 0 here, 4 - 3 = 1 for a
    // triangle between two lines, 4 - 7 = -3 for seven polygons.
    EXPECT_EQ(page->addNumber(), 4);
    EXPECT_EQ(canvasViews<MoreShapeView>(), 0u);
    EXPECT_TRUE(page->deleteButtonView()->isHidden());
    picture("shape-empty");
    // Saving with nothing sends the empty list as it came.
    save("ivp_rl_set_param");
    EXPECT_EQ(commands("ivp_rl_set_param").back()["param"]["stRegion"], PlistValue(NSArray{}));
}

TEST_F(ShapeEditorTest, PolygonsShareTheRoomWithLines) {
    openShapes({kLine, kTriangle, kOtherLine});
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    EXPECT_EQ(page->addNumber(), 1);
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101}));
    // 800 x 600 on 375 x 281.25: (200, 150) at (93.75, 70.3125).
    const auto& points = *page->areaNumberMuArray()[0]->pointsMuArray;
    ASSERT_EQ(points.size(), 3u);
    // The scale is narrowed to float before the product, and the result widened afterwards. A
    // product in double could differ in the last digits where the ratio has no exact binary form;
    // 375 / 800 = 0.46875 happens to have one.
    EXPECT_DOUBLE_EQ(points[0].x, double(float(375.0 / 800) * 200.0f));
    EXPECT_DOUBLE_EQ(points[0].y, double(float(281.25 / 600) * 150.0f));
    ASSERT_TRUE(shape(0));
    EXPECT_FALSE(shape(0)->isChangeColor()) << "the active region has the selected look";
    // A region loaded from the camera opens as finished, unlike one just added, which is in edit
    // and takes points from taps.
    EXPECT_FALSE(shape(0)->isEdit());
    // The lines get no view on this page, but they are set aside in their order, because the save
    // has to put them back ahead of the polygons.
    EXPECT_EQ(page->resultMuDic().at("stRegion"), PlistValue(NSArray{kLine, kOtherLine}));
    picture("shape-one");

    tap(pageButton(101));
    EXPECT_EQ(page->areaNumberMuArray().size(), 2u);
    EXPECT_EQ(page->addNumber(), 0);
    // The tags are the same as before with another meaning: 101 was the add button and now belongs
    // to the second region. Two polygons and two lines make four.
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101})) << "no room left: the add button is gone";
}

TEST_F(ShapeEditorTest, FourPolygonsAndFourLines) {
    openShapes({kTriangle, kOddPolygon, kTriangle, kOddPolygon});
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101, 102, 103}));
    EXPECT_EQ(canvasViews<MoreShapeView>(), 4u);
    picture("shape-four");
    save("ivp_rl_set_param");
    // Type and check mode of the device's entries stay, and so do their points.
    EXPECT_EQ(storedRegions(), PlistValue(NSArray{kTriangle, kOddPolygon, kTriangle, kOddPolygon}));

    openShapes({kLine, kOtherLine, kLine, kOtherLine});
    // Four lines use up the room, so there is no add button, and as lines get no button on this
    // page none is left at all.
    EXPECT_TRUE(buttonTags().empty());
    EXPECT_TRUE(page->deleteButtonView()->isHidden());
    save("ivp_rl_set_param");
    // With no polygon to show, the save must still send the lines, or it would wipe them from the
    // list that both editors share.
    EXPECT_EQ(storedRegions(), PlistValue(NSArray{kLine, kOtherLine, kLine, kOtherLine}));
}

TEST_F(ShapeEditorTest, ANewRegionNeedsThreePointsBeforeAddingOrSaving) {
    openShapes({kLine});
    tap(pageButton(100));
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    // A new region does not start empty: its first point is the centre of the canvas, (187.5,
    // 140.625). It counts towards the three, so two taps complete a region.
    EXPECT_EQ(*page->areaNumberMuArray()[0]->pointsMuArray, (std::vector<CGPoint>{{375 / 2.0, 281.25 / 2}}));
    EXPECT_TRUE(shape(0)->isEdit());
    tapCanvas({60, 40});
    EXPECT_EQ(shape(0)->pointArray()->size(), 2u);

    // Centre and one tap make two points. The check has to stop the save inside the page, so an
    // alert comes up and no set command reaches the camera.
    tap(page->saveBarButton());
    answered();
    EXPECT_TRUE(alertSays(tr("second_Intrusion_shortAreaTip")));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{tr("device_SDCardNoDesBtn")}));
    EXPECT_EQ(page->errorNumber(), 1);
    EXPECT_TRUE(commands("ivp_rl_set_param").empty());
    picture("shape-alert-short");
    tapAlertButton(0);
    EXPECT_TRUE(shape(0)->isEdit()) << "the short region takes taps again";
    // With one region on the page, 101 is the add button. Asking for another region runs into the
    // same check, and the count stays at one.
    tap(pageButton(101));
    EXPECT_TRUE(alertSays(tr("second_Intrusion_shortAreaTip")));
    tapAlertButton(0);
    EXPECT_EQ(page->areaNumberMuArray().size(), 1u);

    tapCanvas({300, 60});
    save("ivp_rl_set_param");
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
    const PlistValue stored = storedRegions();
    ASSERT_EQ(stored.count(), 2u);
    EXPECT_EQ(stored[0], kLine) << "the line first, as it came";
    // A region drawn here has no loaded entry to take its fields from, so it goes out with type 0
    // and check mode 0.
    EXPECT_EQ(stored[1]["type"], PlistValue(0));
    EXPECT_EQ(stored[1]["nIvpCheckMode"], PlistValue(0));
    ASSERT_EQ(stored[1]["stPoints"].count(), 3u);
    // The centre (187.5, 140.625) truncated to (187, 140), times 800 / 375 and 600 / 281.25 in single precision.
    EXPECT_DOUBLE_EQ(stored[1]["stPoints"][0]["x"].doubleValue(), double(float(800 / 375.0) * 187.0f));
    // That gives about (398.93, 298.67), a little short of (400, 300), the middle of the camera's
    // picture.
    EXPECT_DOUBLE_EQ(stored[1]["stPoints"][0]["y"].doubleValue(), double(float(600 / 281.25) * 140.0f));
    // The attempts stopped by the alert handed nothing back, so the count of one belongs to this
    // save. It is asserted first because lastHanded means something only after a hand-back.
    ASSERT_EQ(handedBack, 1);
    EXPECT_EQ(lastHanded.at("stRegion"), stored);
    EXPECT_EQ(lastHanded.at("channelid"), PlistValue(0));

    // Once the next one is asked for, a finished region stops taking taps.
    hudGone();
    tap(pageButton(101));
    ASSERT_EQ(page->areaNumberMuArray().size(), 2u);
    EXPECT_FALSE(page->areaNumberMuArray()[0]->isEdit);
    EXPECT_TRUE(page->areaNumberMuArray()[1]->isEdit);
}

TEST_F(ShapeEditorTest, DeletingAsksWithTheRegionsNumber) {
    openShapes({kTriangle, kOddPolygon});
    tap(pageButton(101));
    tap(page->deleteButtonView());
    // The text counts regions from 1: button 101 stands for index 1 and is named 2. After the
    // delete the remaining region has index 0 and is named 1.
    EXPECT_TRUE(alertSays(NSString::stringWithFormat(tr("second_Intrusion_sureDeleteArea"), 2)));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{tr("cancel"), tr("sure")}));
    picture("shape-alert-delete");
    tapAlertButton(1);
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    EXPECT_EQ(page->addNumber(), 3);
    tap(page->deleteButtonView());
    EXPECT_TRUE(alertSays(NSString::stringWithFormat(tr("second_Intrusion_sureDeleteArea"), 1)));
    tapAlertButton(1);
    // -1 stands for no active region, the state that deleteButton() has to recognise below.
    EXPECT_EQ(page->selectNumber(), -1);
    EXPECT_EQ(canvasViews<MoreShapeView>(), 0u);
    // Called directly and not by a tap, so that the method itself is shown to stop when no region
    // is selected.
    page->deleteButton(nullptr);
    settle();
    EXPECT_FALSE(shownAlert()) << "nothing to delete, nothing asked";
    EXPECT_EQ(hudText(), "");
    save("ivp_rl_set_param");
    EXPECT_EQ(storedRegions(), PlistValue(NSArray{}));
}

TEST_F(ShapeEditorTest, HidingKeepsToTheActiveRegionAfterADelete) {
    openShapes({kTriangle, kOddPolygon, kTriangle});
    tap(page->hideButton());
    EXPECT_TRUE(page->hideButton()->isSelected());
    EXPECT_FALSE(shape(0)->isHidden());
    EXPECT_TRUE(shape(1)->isHidden());
    picture("shape-hidden");
    tap(page->deleteButtonView());
    tapAlertButton(1);
    ASSERT_EQ(page->areaNumberMuArray().size(), 2u);
    // Deleting index 0 of three moves the selection to index 1, the last of the two left, and not
    // to the region that moved up into index 0. Hiding has to follow, so the first view is now the
    // hidden one.
    EXPECT_EQ(page->selectNumber(), 1);
    EXPECT_TRUE(shape(0)->isHidden());
    EXPECT_FALSE(shape(1)->isHidden());
    tap(page->hideButton());
    EXPECT_FALSE(shape(0)->isHidden());
}

TEST_F(ShapeEditorTest, NoDriftAcrossThreeSaves) {
    // 1000 wide on 375: x 333 shows at 124.875 and would go back as 333.33 ... then less on each save.
    openShapes({kLine, entry({pt(333, 77), pt(999, 91), pt(517, 555)})}, {{"maxRectW", 1000}, {"maxRectH", 600}});
    std::vector<PlistValue> seen;
    // The ASSERT inside saveThrice() only returns from that helper. Without this wrapper the test
    // would go on after a failed save and read entries of seen that were not filled.
    ASSERT_NO_FATAL_FAILURE(saveThrice("ivp_rl_set_param", [&] { return storedRegions(); }, seen));
    // The first result is held against the loaded list itself. Comparing the three results with
    // each other would miss a loss that happens once, on the first save.
    EXPECT_EQ(seen[0], PlistValue(NSArray{kLine, entry({pt(333, 77), pt(999, 91), pt(517, 555)})}));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

TEST_F(ShapeEditorTest, FailedAndLateSaves) {
    // Three ways to fail that the page must treat alike: an error code from the camera, an answer
    // that cannot be read, and an answer that is dropped on the relay.
    const FailedSave cases[] = {
        {"refused", PlistValue::dictionary({{"errorcode", 32602}}), false},
        {"unreadable", PlistValue::dictionary({{"unreadable", true}}), false},
        {"transport", PlistValue(), true},
    };
    openShapes({kTriangle});
    tap(pageButton(101));
    // The centre and these two taps make three points, so the saves pass the page's own check and
    // fail through the answer alone.
    tapCanvas({40, 40});
    tapCanvas({300, 40});
    for (const FailedSave& c : cases) {
        saveFailing("ivp_rl_set_param", c);
        EXPECT_EQ(hudText(), tr("devset_dev_Fail")) << c.name;
        EXPECT_EQ(handedBack, 0) << c.name;
        // The camera still has the loaded list, while the page keeps the new region. That lets the
        // next attempt send it again without drawing.
        EXPECT_EQ(storedRegions(), PlistValue(NSArray{kTriangle})) << c.name;
    }
    script("ivp_rl_set_param", PlistValue());
    cloud().hold("/relay");
    hudGone();
    // The three failed saves count as well, so this is the fourth set command.
    ASSERT_TRUE(saveHeld("ivp_rl_set_param", 4));
    // The answer is still held at this point. Advancing the loop takes the save past the page's
    // waiting time, and it reports a failure.
    loop->advance(16);
    EXPECT_EQ(hudText(), tr("devset_dev_Fail"));
    cloud().release("/relay");
    // An answer released after the reported failure still counts: the settings are handed back and
    // the camera has both regions.
    answeredAfter([&] { return handedBack == 1; });
    EXPECT_EQ(storedRegions().count(), 2u);
}

TEST_F(ShapeEditorTest, BackComparesPointsExactly) {
    openShapes({kTriangle});
    page->back();
    settle();
    EXPECT_FALSE(onTop());

    openShapes({kTriangle});
    // A fraction of a point is a change.
    shape(0)->reloadViewWithPoint({0.25, 0}, 1);
    page->back();
    settle();
    EXPECT_TRUE(alertSays(tr("second_Intrusion_different")));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{tr("devset_dev_exit"), tr("devset_dev_saveAndExit")}));
    picture("shape-alert-change");
    tapAlertButton(1);
    // The second button of the question saves before leaving, so the hand-back is awaited before
    // the page is checked to be gone.
    answeredAfter([&] { return handedBack == 1; });
    EXPECT_FALSE(onTop());
}

TEST_F(ShapeEditorTest, UnusableMaximaLeaveThePage) {
    // A width of zero and a height without a value both leave no usable scale between the camera's
    // points and the canvas, so the page closes instead of dividing by them.
    for (const NSDictionary& told : {NSDictionary{{"maxRectW", 0}, {"maxRectH", 600}},
                                     NSDictionary{{"maxRectW", 800}, {"maxRectH", PlistValue()}}}) {
        openShapes({kTriangle}, told);
        EXPECT_FALSE(onTop());
    }
}

TEST_F(ShapeEditorTest, MoreThanFourEntriesLeaveNoViewBehind) {
    // Seven: past the tags of a list of four (buttons 100-105, views 200-204).
    NSArray seven;
    for (int i = 0; i < 7; ++i) seven.push_back(i % 2 ? kOddPolygon : kTriangle);
    openShapes(seven);
    EXPECT_EQ(page->addNumber(), -3);
    // Seven polygons need the tags 100 to 106. An add button would be counted as an eighth, so
    // this also shows that a negative room offers none.
    EXPECT_EQ(regionButtons(), 7u);
    EXPECT_EQ(canvasViews<MoreShapeView>(), 7u);
    tap(page->deleteButtonView());
    tapAlertButton(1);
    // Exactly one less after a delete: views from before the rebuild that were not removed would
    // push the count up.
    EXPECT_EQ(regionButtons(), 6u);
    EXPECT_EQ(canvasViews<MoreShapeView>(), 6u);
}

}  // namespace SecondShapeEditorTests
