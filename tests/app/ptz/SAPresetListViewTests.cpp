// The preset list, the cruise list and the setting row on a key window, without a page: counts and empty states,
// delete mode and its question, the frame by position, both grid layouts, and what each hands up.
#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "common/alerts/SAAlertView.h"
#include "ptz/SACruiseView.h"
#include "ptz/SAPTZSetBaseCell.h"
#include "ptz/SAPresetListView.h"
#include "ptz/SAPresetPointView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// These tests put the list views straight on a window, feed them models, and check what they draw
// and what they report. The recorder here implements both delegate interfaces and keeps each
// report as a pair, so a test can compare the model or tap type together with its position.
// Handing over a new array or selected index is followed by refreshData(), and cells are looked up
// again after each change. The views report taps and confirmed deletions, while the models stay
// with the test that made them.
class Heard : public SApresetListViewDelegate, public PatrolClickDelegate {
public:
    void didSelectItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) override {
        selected.emplace_back(model, index.item());
    }
    void deletItemWithModel(const SAPresetModel::Ptr& model, const NSIndexPath& index) override {
        deleted.emplace_back(model, index.item());
    }
    void PatrolClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override {
        patrolTaps.emplace_back(type, withIndexPath.row);
    }
    std::vector<std::pair<SAPresetModel::Ptr, NSInteger>> selected, deleted;
    std::vector<std::pair<NSInteger, NSInteger>> patrolTaps;
};

// Holds the window, the simulated loop and one recorder per test. Time moves only when a test
// advances the loop, so waits for alerts and for the repeat-tap guard are written out as explicit
// steps.
class SAPresetListViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor because the test framework runs that before SetUp(), where the window
    // is prepared.
    SAPresetListViewTest() { delegateWindow = true; }
    // The application's repeat-tap guard, as at start-up: once installed it stays for the whole process, so
    // every test here meets it whatever ran before.
    void SetUp() override {
        LVFixMultiClick::load();
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        // Goes over a copy, because removeFromSuperview() changes the window's own list of
        // subviews during the loop.
        for (const auto& view : std::vector<UIView::Ptr>(window->subviews())) view->removeFromSuperview();
        // Gives work that is still scheduled a second to finish while the window exists, before
        // the base class takes things down.
        loop->advance(1);
        KeyWindowTest::TearDown();
    }
    // The default height of 300 puts the middle at 150, a number the empty-list test relies on.
    // The recorder belongs to the fixture, so it lives as long as the test does.
    SAPresetListView::Ptr makeList(CGFloat height = 300) {
        auto view = NSAlloc<SAPresetListView>();
        view->init();
        view->setFrame(CGRectMake(0, 100, 375, height));
        view->setDelegate(heard);
        window->addSubview(view);
        return view;
    }
    // Makes n new presets numbered in steps of two, so that number, name and position all differ:
    // the third has position 2, number 6 and the name "Spot 3". A mix-up between them then shows
    // in the checks.
    static std::vector<SAPresetModel::Ptr> presets(int n) {
        std::vector<SAPresetModel::Ptr> list;
        for (int i = 1; i <= n; ++i) {
            auto preset = NSNew<SAPresetModel>();
            preset->presetno = i * 2;
            preset->name = "Spot " + std::to_string(i);
            list.push_back(preset);
        }
        return list;
    }
    // Lays out the outer view first, which gives the collection view its size, and then the
    // collection view, which makes its cells. The result is null for an item that has no cell,
    // such as one scrolled out of sight.
    static SAPresetListCell::Ptr cellAt(const SAPresetListView::Ptr& view, NSInteger item) {
        view->layoutIfNeeded();
        view->listCollectionView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAPresetListCell>(
            view->listCollectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
    }
    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

TEST_F(SAPresetListViewTest, AnEmptyListShowsItsTextsAndEndsDeleteMode) {
    auto view = makeList();
    view->setListArray(presets(2));
    view->refreshData();
    // Delete mode is switched on while there are presets, so that the empty list that follows has
    // something to end.
    view->deleteStatus(view->trashBtn());
    EXPECT_TRUE(view->trashBtn()->isSelected());
    view->setListArray({});
    view->refreshData();
    view->layoutIfNeeded();
    EXPECT_EQ(view->titleLabel()->text(), NSString::stringWithFormat(NSLocalizedString("ptz_set_presetPointList", ""), 0));
    EXPECT_TRUE(view->listCollectionView()->isHidden());
    EXPECT_TRUE(view->trashBtn()->isHidden());
    EXPECT_FALSE(view->trashBtn()->isSelected());
    EXPECT_EQ(view->nolistLabel()->text(), NSLocalizedString("ptz_set_noPreset", ""));
    EXPECT_EQ(view->nolistDesLabel()->text(), NSLocalizedString("ptz_set_noPresetDes", ""));
    EXPECT_DOUBLE_EQ(CGRectGetMidX(view->nolistLabel()->frame()), 375.0 / 2);
    // 150 is half of the view's 300 points; the label's centre sits lvAdaptedWidth(8) below it,
    // and the second text follows under the first.
    EXPECT_DOUBLE_EQ(CGRectGetMidY(view->nolistLabel()->frame()), 150 + lvAdaptedWidth(8));
    EXPECT_DOUBLE_EQ(view->nolistDesLabel()->frame().origin.y, CGRectGetMaxY(view->nolistLabel()->frame()) + lvAdaptedWidth(5));
}

TEST_F(SAPresetListViewTest, DeleteModeReachesPresetsHandedOverMeanwhile) {
    auto view = makeList();
    // The test and the view share these model objects, so the flag that the view sets can be read
    // here directly.
    auto list = presets(3);
    view->setListArray(list);
    view->refreshData();
    EXPECT_TRUE(cellAt(view, 0)->deletBtn()->isHidden()) << "a new list out of delete mode";
    view->deleteStatus(view->trashBtn());
    EXPECT_TRUE(view->trashBtn()->isSelected());
    for (const auto& preset : list) EXPECT_TRUE(preset->isDeleteStatus);
    EXPECT_FALSE(cellAt(view, 2)->deletBtn()->isHidden());
    // presets(4) makes four new models and only the last, "Spot 4", is taken. It was never in
    // delete mode, so its flag can come only from the handover.
    list.push_back(presets(4).back());
    view->setListArray(list);
    view->refreshData();
    EXPECT_TRUE(list.back()->isDeleteStatus);
    EXPECT_FALSE(cellAt(view, 3)->deletBtn()->isHidden());
    // The same call switches the mode off again, and that has to reach the preset added later as
    // well.
    view->deleteStatus(view->trashBtn());
    EXPECT_TRUE(cellAt(view, 3)->deletBtn()->isHidden());
}

TEST_F(SAPresetListViewTest, TapsAndConfirmedDeletionsGoUpWithTheirPlaces) {
    auto view = makeList();
    const auto list = presets(3);
    view->setListArray(list);
    view->refreshData();
    view->deleteStatus(view->trashBtn());
    // Delete mode is on at this point, and the tap goes to the picture and not to the delete
    // button.
    input->tap(cellAt(view, 1)->presetImg());
    loop->runUntilIdle();
    ASSERT_EQ(heard->selected.size(), 1u) << "a tap in delete mode is still a selection";
    EXPECT_EQ(heard->selected[0].first, list[1]);
    EXPECT_EQ(heard->selected[0].second, 1);

    input->tap(cellAt(view, 2)->deletBtn());
    loop->advance(0.3);
    auto question = shownAlert();
    ASSERT_TRUE(question);
    EXPECT_TRUE(heard->deleted.empty());
    // The first button cancels; the one tagged firstButtonTag + 1, used further down, confirms.
    question->buttonClicked(std::dynamic_pointer_cast<UIButton>(question->viewWithTag(SAAlertView::firstButtonTag)));
    loop->advance(0.3);
    EXPECT_TRUE(heard->deleted.empty()) << "cancel hands nothing up";
    EXPECT_TRUE(view->trashBtn()->isSelected()) << "and delete mode goes on";

    // The second tap on the same button comes 0.3 + 0.3 = 0.6 seconds after the first, which is
    // past the repeat-tap guard's half second. With a shorter wait the guard could swallow it.
    input->tap(cellAt(view, 2)->deletBtn());
    loop->advance(0.3);
    question = shownAlert();
    ASSERT_TRUE(question);
    question->buttonClicked(std::dynamic_pointer_cast<UIButton>(question->viewWithTag(SAAlertView::firstButtonTag + 1)));
    loop->advance(0.3);
    ASSERT_EQ(heard->deleted.size(), 1u);
    // Both the model and its position are compared, as the receiver needs the pair to belong
    // together.
    EXPECT_EQ(heard->deleted[0].first, list[2]);
    EXPECT_EQ(heard->deleted[0].second, 2);

    // Without a delegate nothing goes anywhere.
    view->setDelegate(std::weak_ptr<SApresetListViewDelegate>());
    input->tap(cellAt(view, 0)->presetImg());
    loop->runUntilIdle();
    EXPECT_EQ(heard->selected.size(), 1u);
}

TEST_F(SAPresetListViewTest, TheFrameIsOnThePlaceSelectedAndNowhereElse) {
    auto view = makeList();
    view->setListArray(presets(3));
    view->refreshData();
    for (NSInteger i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cellAt(view, i)->presetImg()->layer()->borderWidth(), 0);
    view->setSelectedIndex(NSIndexPath::indexPathForItem(1, 0));
    view->refreshData();
    EXPECT_DOUBLE_EQ(cellAt(view, 1)->presetImg()->layer()->borderWidth(), 1);
    EXPECT_DOUBLE_EQ(cellAt(view, 0)->presetImg()->layer()->borderWidth(), 0);
    // Position 7 lies outside the three items. The old frame on item 1 must go, and no other item
    // may take it over.
    view->setSelectedIndex(NSIndexPath::indexPathForItem(7, 0));
    view->refreshData();
    for (NSInteger i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cellAt(view, i)->presetImg()->layer()->borderWidth(), 0);
    // The cell shows the preset's own number, 3 * 2 = 6, and not its position 2.
    EXPECT_EQ(cellAt(view, 2)->numLabel()->text(), "6");
    EXPECT_EQ(cellAt(view, 2)->presetNameLabel()->text(), "Spot 3");
}

TEST_F(SAPresetListViewTest, TheGridSwitchesBetweenTheStripAndThreeAcross) {
    // As tall as under the pad of a tall phone: one row of items.
    const CGFloat height = 170;
    auto view = makeList(height);
    view->setListArray(presets(7));
    view->refreshData();
    const CGSize item = SAPresetListView::itemSize();
    // Three items share the width left by two side margins and two gaps of 8, hence the 16. If
    // lvAdaptedWidth(20) is 20, that is (375 - 40 - 16) / 3, about 106.3.
    EXPECT_DOUBLE_EQ(item.width, (375 - 2 * lvAdaptedWidth(20) - 16) / 3);
    // The picture keeps a 62 to 109 ratio and 24 points are added below the scaled part: a width
    // of 106.3 gives about 60.5 + 24 = 84.5.
    EXPECT_DOUBLE_EQ(item.height, item.width * 62 / 109 + 24);
    const auto& layout = view->collectiongLayout();
    EXPECT_DOUBLE_EQ(layout->minimumInteritemSpacing(), 8);

    // Status 1 is the expanded grid that scrolls vertically; status 0, further down, is the single
    // strip that scrolls sideways.
    view->updateLayoutWithStatus(1);
    EXPECT_EQ(layout->scrollDirection(), UICollectionViewScrollDirectionVertical);
    EXPECT_DOUBLE_EQ(layout->minimumLineSpacing(), 12);
    EXPECT_TRUE(UIEdgeInsetsEqualToEdgeInsets(layout->sectionInset(), UIEdgeInsetsZero));
    view->layoutIfNeeded();
    view->listCollectionView()->layoutIfNeeded();
    // Item 3 is the fourth, so with three across it starts the second row: x is back at 0 and y is
    // below the first row.
    EXPECT_DOUBLE_EQ(cellAt(view, 3)->frame().origin.x, 0) << "three across";
    EXPECT_GT(cellAt(view, 3)->frame().origin.y, 0);

    view->updateLayoutWithStatus(0);
    // The height left over once the title bar and one item are taken from the view.
    const CGFloat free = height - view->backView()->frame().size.height - item.height;
    const CGFloat grid = view->listCollectionView()->bounds().size.height;
    EXPECT_EQ(layout->scrollDirection(), UICollectionViewScrollDirectionHorizontal);
    EXPECT_DOUBLE_EQ(layout->minimumLineSpacing(), 8);
    // The design's -free / 2 against a lone item centred in its column, as the platform lays it out.
    EXPECT_DOUBLE_EQ(layout->sectionInset().top, (grid - item.height) / 2 - free / 2);
    // Top and bottom add up to 0, so the inset moves the row without changing the height available
    // to it.
    EXPECT_DOUBLE_EQ(layout->sectionInset().bottom, -layout->sectionInset().top);
    EXPECT_DOUBLE_EQ(layout->sectionInset().left, 0);
    view->listCollectionView()->layoutIfNeeded();
    EXPECT_NEAR(cellAt(view, 0)->frame().origin.y, 0, 3) << "the strip's items stand right under the title";
    EXPECT_DOUBLE_EQ(cellAt(view, 1)->frame().origin.y, cellAt(view, 0)->frame().origin.y) << "one row";
    EXPECT_GT(cellAt(view, 1)->frame().origin.x, cellAt(view, 0)->frame().origin.x);
}

// Under the pad of a 667-point phone the strip is lower than a designed item: its items take the strip's height,
// so each shows whole, number and name inside the strip; the expanded grid keeps the designed size.
TEST_F(SAPresetListViewTest, AStripLowerThanAnItemShowsItsItemsWhole) {
    const CGFloat height = 91.5;  // 667 points: the content area less the pad's 250.5 and the tab's 10
    auto view = makeList(height);
    view->setListArray(presets(5));
    view->refreshData();
    view->updateLayoutWithStatus(0);
    view->layoutIfNeeded();
    const auto& strip = view->listCollectionView();
    strip->layoutIfNeeded();
    const CGFloat room = strip->bounds().size.height;
    // The test means something only if the strip really is too low for a designed item, so it
    // stops here otherwise.
    ASSERT_LT(room, SAPresetListView::itemSize().height);
    // Only the first two items are checked, because those further along may be out of sight and
    // have no cell.
    for (NSInteger item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        auto cell = cellAt(view, item);
        ASSERT_TRUE(cell);
        EXPECT_GE(cell->frame().origin.y, -0.01);
        EXPECT_LE(CGRectGetMaxY(cell->frame()), room + 0.01) << "the whole item inside the strip";
        EXPECT_DOUBLE_EQ(cell->frame().size.width, SAPresetListView::itemSize().width);
        // The label's bounds are brought into the cell's coordinates, so the comparison holds
        // whatever view the label sits in.
        const CGRect name = cell->presetNameLabel()->convertRectToView(cell->presetNameLabel()->bounds(), cell);
        EXPECT_LE(CGRectGetMaxY(name), cell->bounds().size.height + 0.01) << "its name shows";
        // The label must keep its full text height. The lost height has to come out of the
        // picture, which must still keep some of its own.
        EXPECT_GE(name.size.height, cell->presetNameLabel()->intrinsicContentSize().height - 0.01);
        EXPECT_GT(cell->presetImg()->frame().size.height, 0);
    }
    EXPECT_GT(strip->contentSize().width, strip->bounds().size.width) << "more to see sideways";
    view->updateLayoutWithStatus(1);
    // The lowered height must not stick: the grid goes back to the designed size, and returning to
    // the strip works out the lower one again.
    EXPECT_EQ(view->collectiongLayout()->itemSize(), SAPresetListView::itemSize());
    view->updateLayoutWithStatus(0);
    EXPECT_DOUBLE_EQ(view->collectiongLayout()->itemSize().height, room);
}

TEST_F(SAPresetListViewTest, ThePresetPanelPutsItsLineUnderThePad) {
    auto panel = NSAlloc<SAPresetPointView>();
    panel->init();
    // The panel is never put on a window or laid out here, so init() alone has to set these
    // frames.
    EXPECT_DOUBLE_EQ(panel->lineView()->frame().origin.y, lvAdaptedWidth(210) + 40);
    EXPECT_DOUBLE_EQ(panel->lineView()->frame().size.height, 0.5);
    EXPECT_EQ(panel->lineView()->superview(), panel);
    EXPECT_EQ(panel->listView()->superview(), panel);
}

// ---- The cruise list ----

TEST_F(SAPresetListViewTest, PatrolRowsNameTheirLineAndNodesAndHandTapsUp) {
    auto view = NSAlloc<SACruiseView>();
    view->init();
    view->setFrame(CGRectMake(0, 100, 375, 400));
    window->addSubview(view);
    EXPECT_TRUE(CGRectEqualToRect(view->tableView()->frame(), view->bounds()));
    EXPECT_FALSE(view->emptyStateView()->isHidden());
    EXPECT_EQ(view->emptyStateView()->titleLabel()->text(), NSLocalizedString("second_setting_playback_pic_download_error4", ""));

    std::vector<SAPatrolModel::Ptr> patrols;
    // The ids start at 0 while the titles count from 1. The "-1" expected below is a dash and the
    // number 1, not a negative id.
    for (int id : {0, 1}) {
        auto patrol = NSNew<SAPatrolModel>();
        patrol->patrolid = id;
        patrol->bStart = id == 1;
        patrols.push_back(patrol);
    }
    // Blank presets will do, since the row shows only how many nodes there are. The first patrol
    // keeps none and so reads as not set.
    patrols[1]->preset.push_back(NSNew<SAPresetModel>());
    patrols[1]->preset.push_back(NSNew<SAPresetModel>());
    view->setPatrols(patrols);
    view->tableView()->layoutIfNeeded();
    EXPECT_TRUE(view->emptyStateView()->isHidden());
    // Looks the cell up afresh on each call, so a check never reads a cell kept from an earlier
    // state of the table.
    auto row = [&](NSInteger i) {
        return std::dynamic_pointer_cast<SAPatrolTableCell>(view->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(i, 0)));
    };
    ASSERT_TRUE(row(0));
    EXPECT_EQ(row(0)->titleLabel()->text(), NSLocalizedString("cruise_line", "") + "-1");
    EXPECT_EQ(row(0)->subTitleLabel()->text(), NSLocalizedString("device_not_set", ""));
    EXPECT_FALSE(row(0)->openButton()->isSelected());
    EXPECT_EQ(row(1)->subTitleLabel()->text(), NSString::stringWithFormat(NSLocalizedString("yuzhidain_count", ""), 2));
    EXPECT_TRUE(row(1)->openButton()->isSelected());
    EXPECT_EQ(row(1)->setButton()->titleForState(UIControlStateNormal), NSLocalizedString("mset", ""));
    EXPECT_DOUBLE_EQ(row(0)->frame().size.height, lvAdaptedWidth(72));

    // Taps go up unchanged and the switch follows the model, not the tap.
    input->tap(row(1)->openButton());
    input->tap(row(0)->setButton());
    loop->runUntilIdle();
    EXPECT_EQ(heard->patrolTaps.size(), 0u) << "no delegate yet";
    view->setPatrolDelegate(heard);
    // A person's next tap on the same buttons comes after the repeat-tap guard's half second.
    loop->advance(0.6);
    input->tap(row(1)->openButton());
    input->tap(row(0)->setButton());
    loop->runUntilIdle();
    // Each pair is the tap type and the row: the open button of row 1 gives {1, 1} and the set
    // button of row 0 gives {2, 0}.
    EXPECT_EQ(heard->patrolTaps, (std::vector<std::pair<NSInteger, NSInteger>>{{1, 1}, {2, 0}}));
    // bStart is still true in the model, so the switch stays on although it was tapped; whoever
    // receives the tap has to change the model.
    EXPECT_TRUE(row(1)->openButton()->isSelected());
    view->setPatrols({});
    EXPECT_FALSE(view->emptyStateView()->isHidden());
}

TEST_F(SAPresetListViewTest, TheSettingRowLaysOutItsFiveParts) {
    auto cell = NSAlloc<SAPTZSetBaseCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "row");
    cell->setFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(72)));
    cell->layoutIfNeeded();
    const CGSize size = cell->contentView()->bounds().size;
    // The title is as wide as the whole content view although it starts lvAdaptedWidth(16) in, so
    // its frame runs past the right edge by that much.
    EXPECT_TRUE(CGRectEqualToRect(cell->titleLabel()->frame(), CGRectMake(lvAdaptedWidth(16), lvAdaptedWidth(14), size.width, lvAdaptedWidth(22))));
    EXPECT_DOUBLE_EQ(cell->subTitleLabel()->frame().origin.y, CGRectGetMaxY(cell->titleLabel()->frame()) + lvAdaptedWidth(3));
    // The button starts lvAdaptedWidth(54) before the right edge and is lvAdaptedWidth(48) wide,
    // so a small margin remains. The open button then ends exactly where this one begins.
    EXPECT_TRUE(CGRectEqualToRect(cell->setButton()->frame(), CGRectMake(size.width - lvAdaptedWidth(54), 0, lvAdaptedWidth(48), size.height)));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->openButton()->frame()), cell->setButton()->frame().origin.x);
    EXPECT_DOUBLE_EQ(cell->lineView()->frame().origin.y, size.height - lvAdaptedWidth(1));
    EXPECT_EQ(cell->setButton()->titleForState(UIControlStateNormal), NSLocalizedString("Setting", ""));
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
}

}  // namespace
