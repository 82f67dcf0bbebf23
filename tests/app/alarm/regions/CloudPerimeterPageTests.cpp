// The cloud perimeter page: its rules on their own (strip sections and widths, checks and their titles, the
// change comparison, free tags), then the page over "Garden camera"'s live video on window 1 against the local
// cloud: loading, the strip's taps with their checks, the direction buttons, the reports of both views, leaving
// and the save at the device, a refusal shown after leaving. Pictures of every state under artifacts/.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <source_location>

#include "CloudDrawPageTestSupport.h"
#include "alarm/regions/SADrawAreaCells.h"
#include "alarm/regions/SADrawAreaGroupRules.h"
#include "alarm/regions/SADrawAreaGroupViewC.h"
#include "alarm/regions/SADrawConfigViewModel.h"
#include "alarm/settings/SADeviceDeployVC.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/hud/LSProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "messages/model/SAMessageTools.h"
#include "settings/general/SADeviceSetTable.h"

namespace CloudPerimeterTesting {

namespace Rules = SADrawAreaGroupRules;
using Rules::Sections;

// The load rule takes the element count and the maximum: none gives the add items alone, fewer
// than the maximum all three sections, and 2 of 2 drops the add items. The add rule takes the
// count after the addition and whether the list was empty before.
TEST(CloudPerimeterRules, SectionsAfterLoadAddAndRemove) {
    const Sections group{Rules::kGroup}, full{Rules::kManage, Rules::kGroup, Rules::kLess},
        atMost{Rules::kManage, Rules::kLess};
    EXPECT_EQ(Rules::sectionsAfterLoad(0, 2), group);
    EXPECT_EQ(Rules::sectionsAfterLoad(1, 2), full);
    EXPECT_EQ(Rules::sectionsAfterLoad(2, 2), atMost);
    EXPECT_EQ(Rules::sectionsAfterLoad(3, 4), full);
    // The first element added to an empty list keeps the add items even at a maximum of 1.
    EXPECT_EQ(Rules::sectionsAfterAdd(1, 1, true), full);
    EXPECT_EQ(Rules::sectionsAfterAdd(2, 2, false), atMost);
    EXPECT_EQ(Rules::sectionsAfterAdd(2, 3, false), full);
    // The argument is the count before the removal. Taking one of 2 elements leaves one, which
    // still needs its own button and the remove item, hence the full strip; taking the last one,
    // 1, leaves the add items alone.
    EXPECT_EQ(Rules::sectionsAfterRemove(2), full);
    EXPECT_EQ(Rules::sectionsAfterRemove(1), group);
    EXPECT_EQ(Rules::sectionsAfterRemove(0), group);
}

// The expected widths add up from the sections: the add items take 206, the remove item 36 and the
// manage section 46 for an element.
TEST(CloudPerimeterRules, StripWidths) {
    struct Case {
        Sections sections;
        size_t n;
        CGFloat width;
    };
    // Worked out: the full strip with 3 elements is 3 * 46 + 206 + 36 = 380, and without the add
    // items 2 elements give 2 * 46 + 36 = 128. With 0 elements the full strip is as wide as with
    // 1: 46 + 242 = 288.
    const Case cases[] = {
        {{Rules::kGroup}, 0, 206},
        {{Rules::kManage, Rules::kGroup, Rules::kLess}, 0, 288},  // at least one button's room
        {{Rules::kManage, Rules::kGroup, Rules::kLess}, 1, 288},
        {{Rules::kManage, Rules::kGroup, Rules::kLess}, 3, 380},
        {{Rules::kManage, Rules::kLess}, 2, 128},
        {{Rules::kManage, Rules::kLess}, 1, 82},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::stripWidth(c.sections, c.n), c.width) << c.n;
    // The frame hangs in the lower right corner with 20 points to either edge: on 667 x 375 it
    // starts at 667 - 206 - 20 = 441 and at 375 - 56 = 319, and its height of 36 ends it at 355.
    const CGRect frame = Rules::stripFrame({Rules::kGroup}, 0, 667, 375);
    EXPECT_EQ(frame.origin.x, 667 - 206 - 20);
    EXPECT_EQ(frame.origin.y, 375 - 56);
    EXPECT_EQ(frame.size.height, 36);
}

// The frame rule takes the button's index, the status bar's height and the vertical middle. With
// 20 and 300 the first button starts at x 40, and the step of 100 is 94 of width and 6 of gap.
TEST(CloudPerimeterRules, DirectionButtonsAndTags) {
    for (int i = 0; i < 3; ++i) {
        const CGRect frame = Rules::directionButtonFrame(i, 20, 300);
        EXPECT_EQ(frame.origin.x, 40 + i * 100);
        EXPECT_EQ(frame.size.width, 94);
        EXPECT_EQ(frame.size.height, 30);
        EXPECT_EQ(frame.origin.y + 15, 300);
        EXPECT_EQ(Rules::directionTag(i), 2000 + i);
        EXPECT_EQ(Rules::directionOfTag(2000 + i), i);
    }
    // Just outside 2000 to 2002 the reverse mapping gives -1, so a foreign view's tag cannot pass
    // for a direction.
    EXPECT_EQ(Rules::directionOfTag(2003), -1);
    EXPECT_EQ(Rules::directionOfTag(1999), -1);
    // A line whose direction is set is marked by that direction; one not yet set gives 100, which
    // matches none of the three buttons, whatever mode number it still holds.
    EXPECT_EQ(Rules::markOf(true, 2), 2);
    EXPECT_EQ(Rules::markOf(false, 1), 100);
    EXPECT_FALSE(Rules::isDirection(3));
    EXPECT_FALSE(Rules::isDirection(-1));
}

// An element is written as: is it a line, is it selected, has it a direction, how many points. The
// checks return the first offender in list order, or nothing, and the title rules turn that into
// text.
TEST(CloudPerimeterRules, ChecksStopAtTheFirstOffenderAndNameItsPosition) {
    using E = Rules::Element;
    // area (complete), line without direction (not selected), area of two points (selected), line set.
    const std::vector<E> list{{false, false, false, 4}, {true, false, false}, {false, true, false, 2}, {true, false, true}};
    const auto line = Rules::firstLineWithoutDirection(list);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->index, 1u);
    EXPECT_FALSE(line->selected);
    // The index counts from 0 but the title from 1, so index 1 is named "No.2". The selected
    // element gets the fixed text instead, as the area below shows.
    EXPECT_EQ(Rules::directionTitle(*line, "SEL", "No.", " has no direction"), "No.2 has no direction");
    const auto area = Rules::firstIncompleteArea(list);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->index, 2u);
    EXPECT_EQ(Rules::areaTitle(*area, "SEL", " incomplete"), "SEL");
    EXPECT_EQ(Rules::areaTitle({1, false}, "SEL", " incomplete"), "2 incomplete");
    // An area without a view counts as incomplete; three points pass; lines are not areas.
    EXPECT_TRUE(Rules::firstIncompleteArea({{false, false, false, -1}}));
    // Three points are the least a complete area can have, and the line's 0 points do not matter
    // to the area check.
    EXPECT_FALSE(Rules::firstIncompleteArea({{false, false, false, 3}, {true, true, false, 0}}));
    // The mirror case: an area that has no direction is passed over by the line check, and the
    // line beside it has one.
    EXPECT_FALSE(Rules::firstLineWithoutDirection({{false, true, false, 1}, {true, false, true}}));
    // The crossing flag is a field of its own beside the point count: five points are enough for
    // the area to be complete, yet it is still an offender for this third check.
    E crossing{false, false, false, 5};
    crossing.crossing = true;
    EXPECT_EQ(Rules::firstCrossingArea({{false, false, false, 4}, crossing})->index, 1u);
    EXPECT_EQ(Rules::maximumToast("At most ", 2, " shapes"), "At most 2 shapes!");
}

// The page decides with these rules whether to ask about saving, so they compare without
// tolerance: half a point, another direction or another number of elements is a change.
TEST(CloudPerimeterRules, ComparisonIsExact) {
    const std::vector<Rules::LineState> loaded{{{10, 20}, {348, 20}, 0}, {{1, 2}, {3, 4}, 2}};
    EXPECT_FALSE(Rules::linesDiffer(loaded, loaded));
    auto moved = loaded;
    // 4 becomes 4.5 in one coordinate of the second line. The first line stays equal, so the
    // comparison has to look past it to find the difference.
    moved[1].other.y = 4.5;
    EXPECT_TRUE(Rules::linesDiffer(moved, loaded));
    auto turned = loaded;
    turned[0].mode = 1;
    EXPECT_TRUE(Rules::linesDiffer(turned, loaded));
    // A shorter list differs even though its one line equals the first loaded one; the same holds
    // for the points below.
    EXPECT_TRUE(Rules::linesDiffer({loaded[0]}, loaded));
    EXPECT_FALSE(Rules::pointsDiffer({{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}));
    EXPECT_TRUE(Rules::pointsDiffer({{1, 2}, {3, 5}}, {{1, 2}, {3, 4}}));
    EXPECT_TRUE(Rules::pointsDiffer({{1, 2}}, {{1, 2}, {3, 4}}));
}

// ---- The page ----

using namespace CloudDrawTest;

// The three forms of the strip. The manage section has a button for an element, the group section
// holds "add area" at item 0 and "add line" at item 1, and the less section removes the selected
// element.
const Sections kFull{Rules::kManage, Rules::kGroup, Rules::kLess};
const Sections kAtMost{Rules::kManage, Rules::kLess};
const Sections kAddOnly{Rules::kGroup};

// Coordinates are stored as integers, in the device's own range and not in canvas points, so that
// a list built here can be compared directly with what a save sends.
PlistValue pointsOf(std::initializer_list<std::pair<long long, long long>> points) {
    PlistValue list = PlistValue::array();
    for (const auto& [x, y] : points) list.append(PlistValue(NSDictionary{{"x", PlistValue(x)}, {"y", PlistValue(y)}}));
    return list;
}
PlistValue areaEntry(std::initializer_list<std::pair<long long, long long>> points) {
    return PlistValue(NSDictionary{{"type", PlistValue(0LL)}, {"nIvpCheckMode", PlistValue(0LL)}, {"stPoints", pointsOf(points)}});
}
// A line differs from an area by type 1 in place of 0 and by a meaningful nIvpCheckMode: 0, 1 and
// 2 are directions, and a number such as 7 or 9 makes the page treat the line as having none.
PlistValue lineEntry(long long x1, long long y1, long long x2, long long y2, long long mode) {
    return PlistValue(NSDictionary{{"type", PlistValue(1LL)}, {"nIvpCheckMode", PlistValue(mode)},
                                   {"stPoints", pointsOf({{x1, y1}, {x2, y2}})}});
}
PlistValue regionsOf(std::initializer_list<PlistValue> entries) {
    PlistValue list = PlistValue::array();
    for (const auto& entry : entries) list.append(entry);
    return list;
}

// Values of a 1000-unit range that do not survive a round trip through the canvas.
const PlistValue kArea = areaEntry({{333, 333}, {667, 341}, {501, 777}});
// For example x 101 on a canvas 667 points wide lies at 67.37; cut to 67 and converted back as
// toDevice does, it becomes 100. A test that finds 101 in the sent list has therefore shown that
// the loaded numbers were kept and not recomputed.
const PlistValue kLine = lineEntry(101, 503, 899, 497, 0);

// A missing colour never equals anything, not even another missing one, so a title without a
// colour fails the check.
bool sameColor(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->CGColor() == b->CGColor(); }
UIColor::Ptr accent() { return UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1.0, 1.0); }

class CloudPerimeterPageTest : public CloudDrawPageTest {
protected:
    void TearDown() override {
        // The fixture's own pointer would otherwise keep the page alive through the base class's
        // teardown.
        group.reset();
        CloudDrawPageTest::TearDown();
    }
    // The camera keeps these regions in a range of 1000 x 1000 (maxRegion null: none).
    void deviceHas(const PlistValue& regions, const PlistValue& maxRegion = PlistValue(4LL)) {
        // Script the regions before the page is opened: it takes them over at the first successful
        // play and does not load them again on a reconnect.
        scriptPerimeter({{"stRegion", regions}, {"maxRegion", maxRegion}, {"maxRectW", PlistValue(1000LL)},
                         {"maxRectH", PlistValue(1000LL)}});
    }
    SADrawAreaGroupViewC::Ptr openPage() {
        // The row is kept because the page shares it: a save and its undoing after a refusal both
        // show in row->perimeterDict, which tests read once the page has left.
        row = deployRow();
        group = open<SADrawAreaGroupViewC>(row);
        return group;
    }
    // Opens the page and waits for the first play, which loads the regions and builds their views.
    // The final runUntilIdle lets that work finish before a test looks at the strip or the canvas.
    // A failed ASSERT returns from this helper and not from the test that called it.
    void openPlaying() {
        openPage();
        ASSERT_TRUE(playing());
        ASSERT_TRUE(group->isFirstConnectSuccess());
        loop->runUntilIdle();
    }
    size_t count() const { return group->groupArray().size(); }
    // The page keeps areas and lines in one mixed list. The cast gives null for the other kind,
    // which is how the helpers below tell them apart; an index past the end throws from at().
    SADrawAreaModel::Ptr areaAt(size_t i) const { return std::dynamic_pointer_cast<SADrawAreaModel>(group->groupArray().at(i)); }
    SADrawLineModel::Ptr lineAt(size_t i) const { return std::dynamic_pointer_cast<SADrawLineModel>(group->groupArray().at(i)); }
    // An element that is not an area is taken to be a line. The tag links the model to its view on
    // the canvas, so tagAt is also the key that areaViewAt and lineViewAt search with.
    NSInteger tagAt(size_t i) const { return areaAt(i) ? areaAt(i)->tag : lineAt(i)->tag; }
    PointsSpreadView::Ptr areaViewAt(size_t i) const {
        return std::dynamic_pointer_cast<PointsSpreadView>(group->elementView(tagAt(i)));
    }
    AlarmLineView::Ptr lineViewAt(size_t i) const { return std::dynamic_pointer_cast<AlarmLineView>(group->elementView(tagAt(i))); }
    // Returns the first selected element, or -1 when none is selected or the list is empty.
    NSInteger selectedIndex() const {
        for (size_t i = 0; i < count(); ++i)
            if (areaAt(i) ? areaAt(i)->isSelect : lineAt(i)->isSelect) return NSInteger(i);
        return -1;
    }
    // The section is looked up and not fixed, because the add items are the first section in an
    // empty strip but follow the manage section in the full one.
    void tapAddArea() { tapItem(sectionOf(Rules::kGroup), 0); }
    void tapAddLine() { tapItem(sectionOf(Rules::kGroup), 1); }
    CGFloat stripWidth() { return group->mainCollectionView()->frame().size.width; }
    // A finger's tap on the canvas (canvas points).
    void tapCanvas(CGPoint point) {
        loop->advance(0.6);
        // Input works in window points, so the canvas point is converted first.
        input->tap(group->backView()->convertPointToView(point, window));
        loop->runUntilIdle();
    }
    // The selected area gets the corners the user taps (canvas points, on the 10-pt grid).
    void drawCorners(std::initializer_list<CGPoint> corners) {
        for (const auto& corner : corners) tapCanvas(corner);
    }
    // Drags a line by its centre handle.
    void dragLine(size_t i, CGFloat dx, CGFloat dy) {
        // The drag goes through real input on the middle handle, so both ends of the line move
        // together and the view reports them to its model as it would for a user.
        auto view = lineViewAt(i);
        ASSERT_TRUE(view);
        const CGPoint from = view->secondView()->convertPointToView(
            CGPointMake(view->secondView()->bounds().size.width / 2, view->secondView()->bounds().size.height / 2), window);
        loop->advance(0.6);
        input->pan(from, CGPointMake(from.x + dx, from.y + dy));
        loop->runUntilIdle();
    }
    void chooseDirection(NSInteger d) { tap(group->directionButton(d)); }
    // Chooses the alert's action and lets its dismissal end: the action runs then.
    void pick(const std::string& title) {
        // The tap alone is not enough: without the 0.6 seconds the alert would still be closing,
        // its action would not have run, and the next check would see the old state.
        choose(title);
        loop->advance(0.6);
        loop->runUntilIdle();
    }
    // The page asks `title` and the user chooses `action`; a failure names the caller's line.
    void answer(const std::string& title, const std::string& action,
                std::source_location at = std::source_location::current()) {
        // The default argument is evaluated where the helper is called, so the trace names the
        // test's line and not this one.
        const ::testing::ScopedTrace trace(at.file_name(), int(at.line()), title);
        EXPECT_EQ(alertTitle(), title);
        pick(action);
    }
    // Save, confirm, and the page has left with every request home.
    void saveAndLeave(std::source_location at = std::source_location::current()) {
        const ::testing::ScopedTrace trace(at.file_name(), int(at.line()), "save and leave");
        // Needs a page with a change, since without one no question is shown and there is nothing
        // to confirm. The page is expected to leave first; settle then waits for the request, so
        // sentRegions can be read straight afterwards.
        tap(group->saveButton());
        pick(L("sure"));
        EXPECT_TRUE(left());
        settle();
    }
    // Once every request is home, no perimeter save reached the service.
    void nothingSaved(std::source_location at = std::source_location::current()) {
        const ::testing::ScopedTrace trace(at.file_name(), int(at.line()), "nothing saved");
        // Waiting comes first: a save still under way would not be in the list yet, and the check
        // for an empty list would pass too early.
        settle();
        EXPECT_TRUE(commands("ivp_rl_set_param").empty());
    }
    // The progress text over the video window, else empty.
    std::string windowProgressText() const {
        // The first progress view found decides; one without a label gives an empty text, the same
        // as no progress view.
        for (const auto& view : group->previewView()->videoView()->subviews())
            if (auto hud = std::dynamic_pointer_cast<LSProgressHUD>(view)) return hud->messageLabel() ? hud->messageLabel()->text() : "";
        return "";
    }
    // An empty title means that no alert is up, so a failed comparison shows what was missing
    // without a null pointer being followed.
    std::string alertTitle() const { return alert() ? alert()->title() : std::string(); }
    std::vector<std::string> alertButtons() const {
        std::vector<std::string> titles;
        if (auto shown = alert())
            for (const auto& action : shown->actions()) titles.push_back(action->title());
        return titles;
    }
    // Not the opposite of buttonsShown: when just some of the three are hidden, both are false, so
    // a mixed state fails either check.
    bool buttonsHidden() { return group->leftButton()->isHidden() && group->centerButton()->isHidden() && group->rightButton()->isHidden(); }
    bool buttonsShown() { return !group->leftButton()->isHidden() && !group->centerButton()->isHidden() && !group->rightButton()->isHidden(); }
    // Which direction button is marked (-1 none; -2 more than one).
    NSInteger marked() {
        // Besides finding the mark, the loop checks for each button that title and border have the
        // accent colour when marked and white when not. The first marked button sets the result to
        // its index, a second one turns it to -2, and a third leaves it there.
        NSInteger found = -1;
        for (NSInteger d = 0; d < 3; ++d) {
            auto button = group->directionButton(d);
            const bool on = SADrawAreaGroupViewC::isMarked(*button);
            EXPECT_TRUE(sameColor(button->currentTitleColor(), on ? accent() : UIColor::whiteColor())) << d;
            EXPECT_EQ(button->layer()->borderColor(), (on ? accent() : UIColor::whiteColor())->CGColor()) << d;
            if (on) found = found == -1 ? d : -2;
        }
        return found;
    }
    // The stRegion of the one perimeter save the service relayed.
    PlistValue sentRegions() {
        const auto sent = commands("ivp_rl_set_param");
        // The count is checked without stopping, so the empty case needs its own way out: an empty
        // value goes back and sent[0] is not touched.
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? PlistValue() : sent[0]["param"]["stRegion"];
    }
    // The canvas value is cut to a whole point first and the scaled result is cut again. On a size
    // of 667, 100.7 becomes 100, then 149.9, then 149. Rounding at either step would give other
    // numbers than the page sends.
    static long long toDevice(CGFloat canvas, CGFloat size) { return (long long)std::trunc(1000.0 / size * std::trunc(canvas)); }

    // The settings row the page was opened with; it outlives the page in the tests that reset
    // `group`.
    SADeviceSetModel::Ptr row;
    // Holds the same page as the base class's `page`, so a test that wants the page gone midway
    // has to reset both.
    SADrawAreaGroupViewC::Ptr group;
};

TEST_F(CloudPerimeterPageTest, TheDeploymentPageOpensItByName) {
    // The deployment page reaches this page through a table of names, so a renamed or missing
    // entry would show here and not as a compile error.
    auto made = SADeviceSetTable::makePage(SADeviceDeployVC::pageMakers(), "SADrawAreaGroupViewC");
    EXPECT_TRUE(std::dynamic_pointer_cast<SADrawAreaGroupViewC>(made));
}

TEST_F(CloudPerimeterPageTest, BeforeTheFirstPlayTheStripIsThereButEmptyAndBackLeavesAtOnce) {
    deviceHas(regionsOf({kArea, kLine}));
    // With the realtime request answered by 500 the play cannot succeed. The device does have
    // regions, so the empty canvas below shows that loading waits for the first play.
    ForcedReply reply;
    reply.path = kRealtime;
    reply.httpStatus = 500;
    cloud().force(reply);
    openPage();
    settle();
    EXPECT_FALSE(group->isFirstConnectSuccess());
    EXPECT_FALSE(group->mainCollectionView()->isHidden()) << "visible from the start";
    // The strip is not hidden but has no size, which is why nothing of it can be seen or tapped
    // until the load gives it a frame.
    EXPECT_TRUE(CGRectEqualToRect(group->mainCollectionView()->frame(), CGRectZero));
    EXPECT_TRUE(group->saveButton()->isHidden());
    EXPECT_TRUE(group->openButton()->isHidden());
    EXPECT_TRUE(group->addButton()->isHidden());
    EXPECT_TRUE(buttonsHidden());
    EXPECT_TRUE(group->backView()->subviews().empty());
    // The layer order: picture, video, the buttons' container, canvas, strip, then the bar.
    const auto& subviews = group->view()->subviews();
    // Later subviews lie in front of earlier ones, so a growing position means nearer to the user.
    // The canvas has to be above the buttons' container and the strip above the canvas.
    auto at = [&](const UIView::Ptr& v) { return std::find(subviews.begin(), subviews.end(), v) - subviews.begin(); };
    EXPECT_LT(at(group->effectImageView()), at(group->previewView()));
    EXPECT_LT(at(group->previewView()), at(group->totalView()));
    EXPECT_LT(at(group->totalView()), at(group->backView()));
    EXPECT_LT(at(group->backView()), at(group->mainCollectionView()));
    EXPECT_LT(at(group->mainCollectionView()), at(group->saveButton()));
    for (const auto& child : {group->addButton(), group->openButton(), group->leftButton(), group->centerButton(), group->rightButton()})
        EXPECT_EQ(child->superview(), group->totalView());
    EXPECT_TRUE(CGRectEqualToRect(group->totalView()->frame(), group->view()->bounds()));
    // The direction buttons: 94 x 30 from 20 + B with 6-pt gaps, centred on the add button; tags 2000-2002.
    const CGFloat B = group->statusBar();
    const CGFloat addMid = CGRectGetMidY(group->addButton()->frame());
    // The add button is hidden but laid out all the same, because the direction buttons take their
    // vertical middle from it.
    EXPECT_EQ(CGRectGetMaxX(group->addButton()->frame()), group->screenLong() - 20);
    EXPECT_EQ(CGRectGetMaxY(group->addButton()->frame()), group->screenShort() - 20);
    for (NSInteger d = 0; d < 3; ++d) {
        auto button = group->directionButton(d);
        EXPECT_TRUE(CGRectEqualToRect(button->frame(), CGRectMake(20 + B + 100 * d, addMid - 15, 94, 30))) << d;
        EXPECT_EQ(button->tag(), 2000 + d);
        EXPECT_EQ(button->layer()->cornerRadius(), 6);
        EXPECT_EQ(button->layer()->borderWidth(), 1.4);
    }
    EXPECT_EQ(group->leftButton()->currentTitle(), L("device_a_gt_b"));
    EXPECT_EQ(group->centerButton()->currentTitle(), L("device_b_gt_a"));
    EXPECT_EQ(group->rightButton()->currentTitle(), L("device_a_gt_b_gt"));
    picture("cloud-perimeter-before-play.png");

    // Connecting has left entries of its own; clearing them makes the count after the tap that of
    // leaving alone.
    sdk->clearConnectionRecord();
    tap(group->backBtn());
    EXPECT_FALSE(alert()) << "nothing loaded, nothing drawn";
    EXPECT_TRUE(left());
    EXPECT_EQ(recorded("disconnect:1"), 1u);
    EXPECT_TRUE(commands("ivp_rl_set_param").empty());
}

TEST_F(CloudPerimeterPageTest, TheFirstPlayLoadsAreasAndLinesOnceWithTheirViews) {
    deviceHas(regionsOf({kArea, kLine, lineEntry(10, 10, 900, 900, 7)}));
    openPlaying();
    picture("cloud-perimeter-after-play.png");
    ASSERT_EQ(count(), 3u);
    // A tag is a base, 100 for areas and 200 for lines, plus the position in the mixed list: the
    // area at 0 gets 100 and the lines at 1 and 2 get 201 and 202.
    EXPECT_EQ(tagAt(0), 100);
    EXPECT_EQ(tagAt(1), 201);
    EXPECT_EQ(tagAt(2), 202);
    EXPECT_EQ(selectedIndex(), 0);
    EXPECT_EQ(group->sectionArray(), kFull);
    EXPECT_EQ(stripWidth(), 46 * 3 + 242);
    EXPECT_TRUE(CGRectEqualToRect(group->mainCollectionView()->frame(),
                                  Rules::stripFrame(kFull, 3, group->screenLong(), group->screenShort())));
    EXPECT_EQ(group->deviceNameLabel()->text(), "Garden camera");
    EXPECT_FALSE(group->saveButton()->isHidden());
    EXPECT_FALSE(group->openButton()->isHidden()) << "two or more elements";
    EXPECT_EQ(group->tempAreaArray().size(), 1u);
    EXPECT_EQ(group->tempLineArray().size(), 2u);
    // The temporary arrays are what leaving compares with. If they shared their objects with the
    // live list, an edit would change both sides and never count as a change.
    EXPECT_NE(group->tempAreaArray()[0], areaAt(0)) << "copies, not the models";
    // Views over the whole canvas: the area closed with its loaded polygon and editing (selected).
    auto area = areaViewAt(0);
    ASSERT_TRUE(area);
    EXPECT_TRUE(CGRectEqualToRect(area->frame(), group->backView()->bounds()));
    EXPECT_EQ(area->coverageView()->pointsArray().size(), 3u);
    // State 0 is an area open for editing; a closed one has state 3, as later tests check.
    EXPECT_EQ(area->pointState(), 0);
    // The line through its midpoint, its direction marked; the unknown direction shows no mark.
    auto line = lineViewAt(1);
    ASSERT_TRUE(line);
    // The midpoint as first - (first - other) * 0.5: ends at 67 and 599 give 67 + 266 = 333.
    EXPECT_EQ(line->centerPoint().x, lineAt(1)->firstPoint.x - (lineAt(1)->firstPoint.x - lineAt(1)->otherPoint.x) * 0.5);
    EXPECT_TRUE(line->isHasOrientation());
    EXPECT_FALSE(lineViewAt(2)->isHasOrientation());
    EXPECT_FALSE(lineAt(2)->isSelectMode);
    EXPECT_TRUE(buttonsHidden()) << "an area is selected";
    // A reconnect loads nothing again.
    group->VideoEventCallBackChannel(1, 9, {});
    loop->runUntilIdle();
    EXPECT_EQ(count(), 3u);
    // Three views for three elements: a second load would have put another set on top even if the
    // list itself had stayed the same.
    EXPECT_EQ(group->backView()->subviews().size(), 3u);
}

TEST_F(CloudPerimeterPageTest, AnEmptyDeviceOffersTheAddItemsAndANewAreaStartsWithTheCentre) {
    deviceHas(regionsOf({}));
    openPlaying();
    EXPECT_EQ(group->sectionArray(), kAddOnly);
    EXPECT_EQ(stripWidth(), 206);
    EXPECT_TRUE(group->saveButton()->isHidden());
    auto addArea = std::dynamic_pointer_cast<SADrawAreaGroupCell>(stripCell(0, 0));
    auto addLine = std::dynamic_pointer_cast<SADrawAreaGroupCell>(stripCell(0, 1));
    ASSERT_TRUE(addArea && addLine);
    EXPECT_EQ(addArea->addButton()->currentTitle(), L("device_plus_area"));
    EXPECT_EQ(addLine->addButton()->currentTitle(), L("device_plus_line"));
    picture("cloud-perimeter-strip-add-only.png");

    tapAddArea();
    ASSERT_EQ(count(), 1u);
    ASSERT_TRUE(areaAt(0));
    auto view = areaViewAt(0);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->coverageView()->pointsArray().size(), 1u);
    // The first corner is placed by the page, so two taps are enough for a complete area. That is
    // why drawCorners is called with one corner fewer than the area ends up with.
    EXPECT_EQ(view->coverageView()->pointsArray()[0]->getPoint().x, W() * 0.5);
    EXPECT_EQ(view->coverageView()->pointsArray()[0]->getPoint().y, H() * 0.5);
    EXPECT_EQ(view->pointState(), 0) << "editing";
    EXPECT_TRUE(areaAt(0)->isSelect);
    // The device's range is known even though its list is empty. The new model needs it, together
    // with the canvas size, to convert its points for the save.
    EXPECT_EQ(areaAt(0)->maxRectW, 1000);
    EXPECT_EQ(areaAt(0)->canvasWidth, W());
    EXPECT_EQ(group->sectionArray(), kFull);
    EXPECT_EQ(stripWidth(), 46 + 242);
    EXPECT_FALSE(group->saveButton()->isHidden());
    EXPECT_TRUE(buttonsHidden());
    picture("cloud-perimeter-strip-one-area.png");

    // Removing it again hides the save button: nothing was loaded.
    tapLess();
    EXPECT_EQ(count(), 0u);
    EXPECT_TRUE(group->backView()->subviews().empty());
    EXPECT_EQ(group->sectionArray(), kAddOnly);
    EXPECT_EQ(stripWidth(), 206);
    // The save button goes because the list is empty and was empty when loaded. When the device
    // did have elements it stays, since removing them is then a change to be saved.
    EXPECT_TRUE(group->saveButton()->isHidden());
    tap(group->backBtn());
    EXPECT_FALSE(alert());
    EXPECT_TRUE(left());
}

TEST_F(CloudPerimeterPageTest, ANewLineRunsThroughTheCentreWithoutADirection) {
    deviceHas(regionsOf({}));
    openPlaying();
    tapAddLine();
    ASSERT_EQ(count(), 1u);
    auto line = lineAt(0);
    ASSERT_TRUE(line);
    // The new line is 338 points long, 169 to either side of the centre, and level.
    EXPECT_EQ(line->firstPoint.x, W() * 0.5 - 169);
    EXPECT_EQ(line->otherPoint.x, W() * 0.5 + 169);
    EXPECT_EQ(line->firstPoint.y, H() * 0.5);
    EXPECT_EQ(line->otherPoint.y, H() * 0.5);
    EXPECT_EQ(line->canvasWidth, W());
    EXPECT_EQ(line->maxRectH, 1000);
    // isSelectMode tells whether a direction has been set. While it is false no button is marked,
    // and the checks refuse to go on.
    EXPECT_FALSE(line->isSelectMode);
    auto view = lineViewAt(0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->centerPoint().x, W() * 0.5);
    EXPECT_FALSE(view->isHasOrientation());
    EXPECT_TRUE(buttonsShown());
    EXPECT_EQ(marked(), -1);
    EXPECT_FALSE(group->saveButton()->isHidden());
    picture("cloud-perimeter-direction-buttons-unmarked.png");
    picture("cloud-perimeter-line-no-mark.png");
}

TEST_F(CloudPerimeterPageTest, TheMaximumShrinksTheStripAndAtItTheAddItemToasts) {
    // "maxRegion" missing allows two: the second element removes the add items.
    deviceHas(regionsOf({kLine}), PlistValue());
    openPlaying();
    EXPECT_EQ(group->sectionArray(), kFull);
    tapAddArea();
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(group->sectionArray(), kAtMost);
    EXPECT_EQ(stripWidth(), 46 * 2 + 36);
    picture("cloud-perimeter-strip-at-most.png");
    // The first page must be gone before the second is opened on the same window: both pointers
    // are dropped and the navigation stack is put back to the opener.
    group.reset();
    page.reset();
    navigation->setViewControllers({opener}, false);
    loop->runUntilIdle();

    // "maxRegion" 1 on an empty device: the first element keeps the add items; once complete, adding toasts.
    deviceHas(regionsOf({}), PlistValue(1LL));
    openPlaying();
    tapAddLine();
    EXPECT_EQ(group->sectionArray(), kFull);
    // The line has to be complete first. Without a direction the tap would be stopped by the
    // line's alert and would not get as far as the maximum, which answers with a toast.
    chooseDirection(2);
    tapAddArea();
    EXPECT_FALSE(alert());
    EXPECT_EQ(toastText(), Rules::maximumToast(L("device_DrawRect_count"), 1, L("count")));
    EXPECT_EQ(count(), 1u);
    picture("cloud-perimeter-toast-maximum.png");
}

TEST_F(CloudPerimeterPageTest, ALineWithoutADirectionBlocksSelectingAddingAndSaving) {
    deviceHas(regionsOf({kArea}));
    openPlaying();
    tapAddLine();
    ASSERT_EQ(count(), 2u);
    const std::string title = L("device_line_notSet_direction");
    const std::vector<std::string> stay{L("langue_To_Set")};
    // Another element's button, an add item, then the save question's confirmation.
    tapManage(0);
    // Selecting runs the check before anything changes, so the line stays selected and the other
    // element is not touched.
    EXPECT_EQ(alertTitle(), title);
    EXPECT_EQ(alertButtons(), stay);
    EXPECT_TRUE(sameColor(alert()->actions()[0]->titleTextColor(), accent()));
    picture("cloud-perimeter-alert-line-direction.png");
    pick(L("langue_To_Set"));
    EXPECT_EQ(selectedIndex(), 1) << "nothing selected";
    tapAddArea();
    answer(title, L("langue_To_Set"));
    EXPECT_EQ(count(), 2u) << "nothing added";
    // Save asks its question first and runs the checks after the confirmation. Back goes the other
    // way round: the missing direction is reported at once, without the question about saving.
    tap(group->saveButton());
    EXPECT_EQ(alertTitle(), L("device_save_changed"));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{L("msg_filter_cancel_btn"), L("sure")}));
    picture("cloud-perimeter-alert-save-changed.png");
    pick(L("sure"));
    answer(title, L("langue_To_Set"));
    EXPECT_TRUE(onTop());
    // Back: stay, or leave without saving.
    tap(group->backBtn());
    EXPECT_EQ(alertTitle(), title);
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{L("cancel"), L("langue_To_Set")}));
    EXPECT_TRUE(sameColor(alert()->actions()[0]->titleTextColor(), HBCategory::themeTitleColor()));
    picture("cloud-perimeter-alert-back-line-direction.png");
    // In this alert "cancel" means leaving without saving; the other button is the one that stays
    // on the page.
    pick(L("cancel"));
    EXPECT_TRUE(left());
    nothingSaved();
}

TEST_F(CloudPerimeterPageTest, AnIncompleteAreaIsNamedByItsPositionWhenNotSelected) {
    // An area of two points from the device, behind a line that is selected.
    deviceHas(regionsOf({kLine, areaEntry({{100, 100}, {600, 600}})}));
    openPlaying();
    // The first loaded element is selected, whatever its kind. That leaves the area at position 2
    // unselected, and the alert names it by its number.
    EXPECT_EQ(selectedIndex(), 0);
    tapAddLine();
    EXPECT_EQ(alertTitle(), "2" + L("device_rect_not_complete"));
    picture("cloud-perimeter-alert-area-position.png");
    pick(L("langue_To_Set"));
    tap(group->backBtn());
    EXPECT_EQ(alertTitle(), "2" + L("device_rect_not_complete"));
    // The way out has another label here than in the line's alert, though it does the same: the
    // page leaves and sends nothing.
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{L("device_goto_exit"), L("langue_To_Set")}));
    picture("cloud-perimeter-alert-back-area.png");
    pick(L("device_goto_exit"));
    EXPECT_TRUE(left());
    nothingSaved();
}

TEST_F(CloudPerimeterPageTest, TheSelectedAreaWithTooFewPointsUsesItsOwnTitle) {
    deviceHas(regionsOf({}));
    openPlaying();
    tapAddArea();
    drawCorners({CGPointMake(100, 100)});
    // The page's own centre point and one tap make two, one short of a complete area.
    ASSERT_EQ(areaViewAt(0)->coverageView()->pointsArray().size(), 2u);
    tapAddLine();
    EXPECT_EQ(alertTitle(), L("langue_Current_Area_Not_Been_Set"));
    picture("cloud-perimeter-alert-area-current.png");
    pick(L("langue_To_Set"));
    EXPECT_EQ(count(), 1u);
}

TEST_F(CloudPerimeterPageTest, ALineWithoutADirectionNotSelectedIsNamedByItsPosition) {
    // The device's line of an unknown direction, behind the selected area.
    deviceHas(regionsOf({kArea, lineEntry(10, 10, 900, 900, 7)}));
    openPlaying();
    ASSERT_EQ(selectedIndex(), 0);
    tapAddArea();
    // The selected area is complete, so the line check is the one that refuses, and it names a
    // line the user has not touched: index 1 becomes "2" between the two texts.
    EXPECT_EQ(alertTitle(), L("count") + "2" + L("device_line_notSet"));
    picture("cloud-perimeter-alert-line-position.png");
    pick(L("langue_To_Set"));
    EXPECT_EQ(count(), 2u);
    // Its own button is refused alike: the check runs before the selection changes.
    tapManage(1);
    answer(L("count") + "2" + L("device_line_notSet"), L("langue_To_Set"));
    EXPECT_EQ(selectedIndex(), 0);
    tap(group->backBtn());
    answer(L("count") + "2" + L("device_line_notSet"), L("cancel"));
    EXPECT_TRUE(left());
    nothingSaved();
}

TEST_F(CloudPerimeterPageTest, TheDirectionButtonsMarkTheSelectedLinesDirection) {
    // First a line of an unknown direction (selected at load), then one the device crosses from A to B.
    deviceHas(regionsOf({lineEntry(50, 50, 950, 60, 9), kLine}));
    openPlaying();
    ASSERT_EQ(selectedIndex(), 0);
    EXPECT_TRUE(buttonsShown());
    EXPECT_EQ(marked(), -1) << "no direction known";
    EXPECT_FALSE(lineViewAt(0)->isHasOrientation());
    EXPECT_TRUE(lineViewAt(1)->isHasOrientation());
    // Ending with 0 makes each tap a real change from the one before, starting from the unknown 9,
    // and sets up the repeated tap on 0 below.
    for (NSInteger d : {1, 2, 0}) {
        chooseDirection(d);
        EXPECT_EQ(marked(), d);
        EXPECT_EQ(lineAt(0)->nIvpCheckMode, d);
        EXPECT_TRUE(lineAt(0)->isSelectMode);
        EXPECT_TRUE(lineViewAt(0)->isHasOrientation());
        EXPECT_EQ(lineViewAt(0), std::dynamic_pointer_cast<AlarmLineView>(group->backView()->subviews().back())) << "to the front";
        picture("cloud-perimeter-line-mark-" + std::to_string(d) + ".png");
    }
    EXPECT_EQ(lineAt(1)->nIvpCheckMode, 0) << "only the selected line";
    // The marked button again does nothing.
    const auto before = lineViewAt(0)->orientationView();
    chooseDirection(0);
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(lineViewAt(0)->orientationView(), before);
    // The other line selected: its own direction marked.
    tapManage(1);
    ASSERT_EQ(selectedIndex(), 1);
    chooseDirection(2);
    EXPECT_EQ(marked(), 2);
    picture("cloud-perimeter-direction-buttons-marked.png");
    // A direction other than the loaded one is a change: leaving asks; cancel sends nothing.
    tap(group->backBtn());
    // The question's cancel button leaves the page and drops the changes; it does not return to
    // the canvas.
    answer(L("device_save_changed"), L("msg_filter_cancel_btn"));
    EXPECT_TRUE(left());
    nothingSaved();
}

TEST_F(CloudPerimeterPageTest, RemovingSelectsTheFirstAndTheLastRemovalSavesAnEmptyList) {
    deviceHas(regionsOf({kArea, kLine, areaEntry({{100, 100}, {400, 100}, {250, 400}})}));
    openPlaying();
    tapManage(1);
    ASSERT_EQ(selectedIndex(), 1);
    EXPECT_TRUE(buttonsShown());
    // The remove item takes out the selected element, here the line in the middle, and not the
    // last one in the list.
    tapLess();
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(selectedIndex(), 0) << "the first remaining one";
    EXPECT_EQ(tagAt(0), 100);
    // The second area was loaded at position 2 and keeps tag 102 although it now stands at
    // position 1. Tags are not renumbered, as the views are found by them.
    EXPECT_EQ(tagAt(1), 102);
    EXPECT_EQ(group->backView()->subviews().size(), 2u);
    EXPECT_EQ(group->sectionArray(), kFull);
    EXPECT_EQ(areaViewAt(0)->pointState(), 0) << "the selected area edits";
    EXPECT_TRUE(buttonsHidden());
    tapLess();
    tapLess();
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(group->sectionArray(), kAddOnly);
    EXPECT_EQ(stripWidth(), 206);
    EXPECT_TRUE(group->openButton()->isHidden());
    EXPECT_FALSE(group->saveButton()->isHidden()) << "the device had elements";
    saveAndLeave();
    // An empty list is sent as such and not left out, because the device would otherwise have no
    // sign that its regions are gone.
    EXPECT_EQ(sentRegions(), regionsOf({}));
    EXPECT_EQ(devicePerimeter()["stRegion"], regionsOf({}));
    EXPECT_EQ(refreshes, std::vector<std::string>{""});
}

TEST_F(CloudPerimeterPageTest, LeavingUnchangedAsksNothingAndSendsNothing) {
    // Lines only, then areas: closing the selected area takes it through the canvas and back, and still
    // nothing differs from what the device holds.
    for (const PlistValue& regions : {regionsOf({kLine, lineEntry(10, 10, 990, 20, 1)}), regionsOf({kArea, kLine})}) {
        // Both ways out are tried with both lists, since save and back each have to find for
        // themselves that nothing differs.
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(save ? "save " : "back ") + std::to_string(regions.count()));
            deviceHas(regions);
            openPlaying();
            tap(save ? group->saveButton() : group->backBtn());
            EXPECT_FALSE(alert()) << alertTitle();
            EXPECT_TRUE(left());
            nothingSaved();
            // The list of lines alone has no area at position 0, so there is nothing to close in
            // that round.
            if (areaAt(0)) {
                EXPECT_EQ(areaViewAt(0)->pointState(), 3) << "the selected area was closed";
            }
            // Each round starts with a new page and a reset cloud, so a request or state from one
            // cannot be taken for the next one's.
            group.reset();
            page.reset();
            cloud().reset();
        }
    }
}

TEST_F(CloudPerimeterPageTest, ALineAddedAndRemovedRestoresTheLoadedState) {
    deviceHas(regionsOf({kLine}));
    openPlaying();
    tapAddLine();
    ASSERT_EQ(count(), 2u);
    tapLess();
    ASSERT_EQ(count(), 1u);
    // Leaving compares the present list with the loaded one. What was done in between leaves no
    // trace, so a detour that ends where it began asks nothing.
    tap(group->backBtn());
    EXPECT_FALSE(alert());
    EXPECT_TRUE(left());
}

TEST_F(CloudPerimeterPageTest, TheOpenButtonShowsOnlyTheSelectedElement) {
    deviceHas(regionsOf({kArea, kLine}));
    openPlaying();
    ASSERT_FALSE(group->openButton()->isHidden());
    // The button is a switch: while it is on, just the selected element's view is visible, and
    // selecting another moves the visibility along.
    tap(group->openButton());
    EXPECT_TRUE(group->openButton()->isSelected());
    EXPECT_FALSE(areaViewAt(0)->isHidden());
    EXPECT_TRUE(lineViewAt(1)->isHidden());
    picture("cloud-perimeter-open-selected.png");
    tapManage(1);
    EXPECT_TRUE(areaViewAt(0)->isHidden());
    EXPECT_FALSE(lineViewAt(1)->isHidden());
    tapLess();
    // With one element left there is nothing to hide. The button also has to be switched off as it
    // disappears, or the remaining view could stay hidden with no way to bring it back.
    EXPECT_TRUE(group->openButton()->isHidden());
    EXPECT_FALSE(group->openButton()->isSelected()) << "fewer than two";
    EXPECT_FALSE(areaViewAt(0)->isHidden());
}

TEST_F(CloudPerimeterPageTest, TheViewsReportAreasInDeviceUnitsAtOnceAndLinesAtTheSave) {
    deviceHas(regionsOf({}));
    openPlaying();
    tapAddArea();
    drawCorners({CGPointMake(100, 100), CGPointMake(100, H() - 60)});
    ASSERT_EQ(areaViewAt(0)->coverageView()->pointsArray().size(), 3u);
    // The corners are read while the area is still open, to have the canvas values that the
    // conversion is then checked against.
    std::vector<CGPoint> corners;
    for (const auto& corner : areaViewAt(0)->coverageView()->pointsArray()) corners.push_back(corner->getPoint());
    // An open area has not reported yet: its model gets points when the view closes, here through
    // the tap that adds a line.
    EXPECT_TRUE(areaAt(0)->pointArray()->empty());
    tapAddLine();
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(areaViewAt(0)->pointState(), 3) << "closed before the line was added";
    const auto& points = *areaAt(0)->pointArray();
    ASSERT_EQ(points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto point = std::dynamic_pointer_cast<SADrawPointModel>(points[i]);
        EXPECT_EQ(point->x, toDevice(corners[i].x, W())) << i;
        EXPECT_EQ(point->y, toDevice(corners[i].y, H())) << i;
    }
    // The line moved: its ends in canvas points as the view reports them.
    dragLine(1, 0, -40);
    auto view = lineViewAt(1);
    // A line's model holds canvas points during editing, unlike an area's. They become device
    // units when the request is built, which is why the sent values are compared with the view's
    // ends through toDevice.
    EXPECT_EQ(lineAt(1)->firstPoint.y, view->firstPoint().y);
    EXPECT_EQ(lineAt(1)->otherPoint.x, view->otherPoint().x);
    // Guards the checks above: had the drag missed its handle, model and view would still agree on
    // the old position.
    EXPECT_NE(lineAt(1)->firstPoint.y, H() * 0.5);
    chooseDirection(1);
    saveAndLeave();
    const PlistValue sent = sentRegions();
    ASSERT_EQ(sent.count(), 2u);
    EXPECT_EQ(sent[1]["nIvpCheckMode"], PlistValue(1LL));
    // The first sent point is the line's firstPoint and the second its otherPoint; swapping them
    // would turn the direction round on the device.
    EXPECT_EQ(sent[1]["stPoints"][0]["y"], PlistValue(toDevice(view->firstPoint().y, H())));
    EXPECT_EQ(sent[1]["stPoints"][1]["x"], PlistValue(toDevice(view->otherPoint().x, W())));
}

TEST_F(CloudPerimeterPageTest, TheSaveSendsMixedListsInOrderWithTheRestOfTheDictionary) {
    deviceHas(regionsOf({kArea, kLine}));
    openPlaying();
    // A copy and not a reference: the save writes into this same dictionary, and the comparison
    // below needs the values from before.
    const NSDictionary loaded = *row->perimeterDict;
    tapAddLine();
    dragLine(2, 30, 40);
    // With three elements the strip lies over the third direction button on this screen: the second one.
    chooseDirection(1);
    tap(group->saveButton());
    answer(L("device_save_changed"), L("sure"));
    EXPECT_TRUE(left()) << "the page leaves without waiting";
    settle();
    // The request as the service got it.
    const auto bodies = bodiesTo(kTransCmd);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["deviceSn"], PlistValue(kGarden));
    EXPECT_EQ(bodies[0]["channelId"], PlistValue("0"));
    const auto sent = commands("ivp_rl_set_param");
    ASSERT_EQ(sent.size(), 1u);
    const PlistValue& param = sent[0]["param"];
    EXPECT_EQ(param["channelid"], PlistValue(0LL));
    // The save sends the device's dictionary as a whole with new regions in it. A setting that was
    // dropped on the way would show up here.
    for (const auto& [key, value] : loaded)
        if (key != "stRegion") {
            EXPECT_EQ(param[key], value) << key;
        }
    const PlistValue regions = param["stRegion"];
    ASSERT_EQ(regions.count(), 3u);
    // Both entries hold numbers that a trip through canvas points would shift, so equality means
    // the page sends untouched elements from what it loaded.
    EXPECT_EQ(regions[0], kArea) << "untouched: as loaded";
    EXPECT_EQ(regions[1], kLine) << "untouched: as loaded";
    EXPECT_EQ(regions[2]["type"], PlistValue(1LL));
    EXPECT_EQ(regions[2]["nIvpCheckMode"], PlistValue(1LL));
    EXPECT_EQ(regions[2]["stPoints"].count(), 2u);
    EXPECT_EQ(devicePerimeter()["stRegion"], regions) << "what the camera keeps";
    // The opener shows its values from this dictionary, so the new regions have to be in it when
    // the page has gone.
    EXPECT_EQ((*row->perimeterDict)["stRegion"], regions) << "the opener's dictionary";
    EXPECT_EQ(refreshes, std::vector<std::string>{""});
}

TEST_F(CloudPerimeterPageTest, NewTagsStayUniqueAfterARemoval) {
    // Area 100 and line 201; the area removed, a new line would be 200 + 1 again.
    deviceHas(regionsOf({kArea, kLine}));
    openPlaying();
    tapLess();
    ASSERT_EQ(count(), 1u);
    ASSERT_EQ(tagAt(0), 201);
    tapAddLine();
    ASSERT_EQ(count(), 2u);
    // Base plus position gives 201 for the new line at position 1, which the loaded line already
    // has. With equal tags the lookup could return the wrong view, and a drag, a direction or a
    // removal would reach the loaded line.
    EXPECT_NE(tagAt(1), tagAt(0));
    EXPECT_NE(lineViewAt(1), lineViewAt(0));
    dragLine(1, 0, 50);
    chooseDirection(1);
    EXPECT_EQ(lineAt(0)->nIvpCheckMode, 0) << "the loaded line is untouched";
    EXPECT_TRUE(lineViewAt(0)->isHasOrientation());
    // Removing the selected new line removes it, not the loaded one.
    tapLess();
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(tagAt(0), 201);
    EXPECT_TRUE(lineViewAt(0));
    tapAddArea();
    drawCorners({CGPointMake(100, 100), CGPointMake(100, H() - 60)});
    std::set<NSInteger> tags;
    for (size_t i = 0; i < count(); ++i) tags.insert(tagAt(i));
    // A set drops duplicates, so the sizes are equal just when no two elements share a tag.
    EXPECT_EQ(tags.size(), count());
    saveAndLeave();
    const PlistValue sent = sentRegions();
    ASSERT_EQ(sent.count(), 2u);
    EXPECT_EQ(sent[0], kLine);
    EXPECT_EQ(sent[1]["stPoints"].count(), 3u);
}

TEST_F(CloudPerimeterPageTest, ACrossingAreaIsNotSaved) {
    deviceHas(regionsOf({}));
    openPlaying();
    tapAddArea();
    // With the centre: a bow tie whose edges cross.
    const CGPoint c = areaViewAt(0)->coverageView()->pointsArray()[0]->getPoint();
    // Taken from the centre as (0, 0) the outline runs (100, 80), (100, 0), (0, 80) and back. Its
    // first edge and its third meet at (50, 40). Four points are enough for a complete area, so
    // the crossing is the sole reason for the refusal.
    drawCorners({CGPointMake(c.x + 100, c.y + 80), CGPointMake(c.x + 100, c.y), CGPointMake(c.x, c.y + 80)});
    ASSERT_EQ(areaViewAt(0)->coverageView()->pointsArray().size(), 4u);
    tap(group->saveButton());
    pick(L("sure"));
    // Area state 1 means that the outline's edges cross.
    EXPECT_EQ(areaViewAt(0)->areaState(), 1);
    EXPECT_EQ(alertTitle(), L("device_area_cross_current"));
    picture("cloud-perimeter-alert-crossing.png");
    pick(L("langue_To_Set"));
    EXPECT_TRUE(onTop());
    nothingSaved();
}

TEST_F(CloudPerimeterPageTest, ARefusalAfterLeavingPutsTheLoadedRegionsBackAndSaysSo) {
    deviceHas(regionsOf({kLine}));
    openPlaying();
    const PlistValue before = (*row->perimeterDict)["stRegion"];
    chooseDirection(2);
    // The refusal is set up before the page leaves, because the request goes out with the
    // confirmation and nobody is left on the page to wait for its answer.
    cloud().setDeviceSetting(kGarden, -1, "script:ivp_rl_set_param", PlistValue::dictionary({{"errorcode", PlistValue(-5LL)}}));
    tap(group->backBtn());
    pick(L("sure"));
    ASSERT_TRUE(left());
    settle();
    // The opener's refresh is the sign that the answer has been dealt with; reading the dictionary
    // earlier could find the new regions still in it.
    ASSERT_TRUE(waitFor([&] { return !refreshes.empty(); }, 20));
    EXPECT_EQ((*row->perimeterDict)["stRegion"], before);
    EXPECT_EQ(refreshes, std::vector<std::string>{""});
    // The text shown belongs to code 1004, not to the -5 the device answered with.
    EXPECT_EQ(hudText(), SAMessageTools::getCodeMessageWithCode(1004));
    picture("cloud-perimeter-save-refused.png");
    // The scripted refusal is taken away before the camera is asked for its regions, which must
    // still be the loaded ones.
    cloud().setDeviceSetting(kGarden, -1, "script:ivp_rl_set_param", PlistValue());
    cloud().reset();
    EXPECT_EQ(devicePerimeter()["stRegion"], before);
}

TEST_F(CloudPerimeterPageTest, ALoadedAreaDraggedIntoACrossingAsksAndIsNotSaved) {
    // A square; its second corner dragged down past the opposite edge makes the first edge cross the third.
    deviceHas(regionsOf({areaEntry({{200, 200}, {800, 200}, {800, 800}, {200, 800}})}));
    openPlaying();
    auto view = areaViewAt(0);
    ASSERT_EQ(view->pointState(), 0) << "the selected area edits";
    const CGPoint corner = view->coverageView()->pointsArray()[1]->getPoint();
    const CGPoint from = view->convertPointToView(corner, window);
    // In the area's own units the corner goes from (800, 200) to (500, 950). The edge from (200,
    // 200) then passes the lower edge, y 800, at x 200 + 300 * 600 / 750 = 440, which lies between
    // its ends at 200 and 800.
    const CGPoint to = view->convertPointToView(CGPointMake(W() * 0.5, H() * 0.95), window);
    loop->advance(0.6);
    input->pan(from, to);
    loop->runUntilIdle();
    ASSERT_EQ(view->areaState(), 1) << "the edges cross";
    // Its view keeps the crossing outline open, so the device points are still the loaded ones: yet it is a
    // change, asked about, and refused at the save.
    tap(group->backBtn());
    // The order matters to the user: first the question whether to save, then, after "sure", the
    // refusal. Comparing device points alone would find no difference here, and the page would
    // leave without a word.
    answer(L("device_save_changed"), L("sure"));
    answer(L("device_area_cross_current"), L("langue_To_Set"));
    EXPECT_TRUE(onTop());
    nothingSaved();
}

TEST_F(CloudPerimeterPageTest, SavingNothingToastsNotSet) {
    deviceHas(regionsOf({}));
    openPlaying();
    // Called directly because the save button is hidden while the list is empty and was empty at
    // the load, so no tap can get here.
    group->saveAreaMethod();
    EXPECT_EQ(toastText(), L("not_set"));
    EXPECT_TRUE(onTop());
    picture("cloud-perimeter-toast-not-set.png");
}

TEST_F(CloudPerimeterPageTest, OnlyWindowOnesEventsCountAndAnyWayOutLetsTheWindowGo) {
    deviceHas(regionsOf({kArea}));
    openPlaying();
    group->VideoEventCallBackChannel(2, 5, {});
    loop->runUntilIdle();
    // Event 5 on window 1 is a failure that ends with status 1, as the next test shows. Status 3
    // is that of the running video and has to stay.
    EXPECT_EQ(group->previewView()->videoStatus(), 3) << "another window's failure is not this page's";
    sdk->clearConnectionRecord();
    // A stack replaced (sign-out, a tapped notification): no popBack.
    navigation->setViewControllers({opener}, false);
    loop->runUntilIdle();
    // The window is let go exactly once, though neither the back button nor the save was used. A
    // page that disconnected just in those two paths would keep the stream.
    EXPECT_EQ(recorded("disconnect:1"), 1u);
    EXPECT_TRUE(commands("ivp_rl_set_param").empty());
}

TEST_F(CloudPerimeterPageTest, TheVideoEventsThisPageHandlesItsOwnWay) {
    const std::string fail = L("tvm_connect_video_fail");
    // Events 2, 3 and 4 show a text made from the event's code, 4 doing so without any code. The
    // other failures share one general text. Event 0 is no failure: its code is ignored and the
    // window shows the buffering progress, checked separately below.
    const VideoEventCase cases[] = {
        {0, {{"code", PlistValue(-3LL)}}, -1, ""},
        {2, {{"code", PlistValue(-3LL)}}, 1, SAVideoTool::getConnectDetailCode(PlistValue(-3LL))},
        {3, {{"code", PlistValue(-4LL)}}, 1, SAVideoTool::getConnectDetailCode(PlistValue(-4LL))},
        {4, {}, 1, SAVideoTool::getConnectDetailCode(PlistValue())},
        {5, {}, 1, fail}, {6, {}, 1, fail}, {8, {}, 1, fail}, {11, {}, 1, fail}, {15, {}, 1, fail},
    };
    deviceHas(regionsOf({kArea}));
    openPlaying();
    // Requests from opening have to be finished, so that a late answer does not change the status
    // between an event and its check.
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        expectVideoEvent(c);
        if (c.state == 0) {
            EXPECT_EQ(windowProgressText(), L("buffering_tip"));
        }
        // A video failure must not cost the user the drawing: the loaded area is still in the list
        // after each event.
        EXPECT_EQ(count(), 1u);
    }
}

}  // namespace CloudPerimeterTesting
