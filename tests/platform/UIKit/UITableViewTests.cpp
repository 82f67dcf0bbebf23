/*
 * Runs table views in a window and checks cell reuse, row heights, updates, selection, swipe
 * actions, rendering and editing. One model is both data source and delegate: its strings become
 * the rows, each cell carries its row's string as accessibility label, and delegate calls are
 * written to a log. For an update the model changes first and the table is told afterwards,
 * because the table compares the two. Touches are given in window coordinates; the table fills the
 * window, so while it is unscrolled a touch point is also a content point.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"
#include "support/Pixels.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"

namespace {

// Sections of row titles; counts the cells the table makes and records the delegate's calls.
class TableModel : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Row counts and cell labels are read from here on every call, so a change shows up in the
    // next question the table asks.
    std::vector<std::vector<std::string>> sections;
    // Either list may be shorter than sections; a section without an entry gets an empty title.
    std::vector<std::string> headers, footers;
    std::vector<std::string> log;
    // Left empty, the delegate answers with the table's own rowHeight.
    std::function<CGFloat(const NSIndexPath&)> height;
    // The single row that willSelect turns down.
    std::optional<NSIndexPath> refuse;
    bool editable = false;
    // While this is null, swiping an editable row shows the table's own Delete button.
    UISwipeActionsConfiguration::Ptr trailing;
    // Tells a table that measures every row up front from one that asks just for the rows it
    // shows.
    int heightQueries = 0;
    bool withText = false;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(sections.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger s) override { return NSInteger(sections[size_t(s)].size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
        // The identifier must be registered before the first layout. A reused cell still has its
        // former row's values, so the label is written again each time.
        auto cell = t.dequeueReusableCellWithIdentifier("row", p);
        cell->setAccessibilityLabel(sections[size_t(p.section)][size_t(p.row)]);
        if (withText) {
            cell->textLabel()->setText(sections[size_t(p.section)][size_t(p.row)]);
            // Some styles have no detail label, Default among them, hence the null check. Even
            // rows read Online, odd ones Offline.
            if (auto detail = cell->detailTextLabel()) detail->setText(p.row % 2 ? "Offline" : "Online");
        }
        return cell;
    }
    std::string titleForHeaderInSection(UITableView&, NSInteger s) override {
        return size_t(s) < headers.size() ? headers[size_t(s)] : "";
    }
    std::string titleForFooterInSection(UITableView&, NSInteger s) override {
        return size_t(s) < footers.size() ? footers[size_t(s)] : "";
    }
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return editable; }
    void commitEditingStyle(UITableView& t, UITableViewCellEditingStyle style, const NSIndexPath& p) override {
        // The style is logged as its number, so deleting row 2 of section 0 gives "commit 1 0-2".
        log.push_back("commit " + std::to_string(style) + " " + name(p));
        // The row leaves the model before the table hears of it; in the other order the table
        // would find one row too many and report a mismatch.
        sections[size_t(p.section)].erase(sections[size_t(p.section)].begin() + p.row);
        t.deleteRowsAtIndexPaths({p}, UITableViewRowAnimationAutomatic);
    }
    CGFloat heightForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
        ++heightQueries;
        // With an automatic rowHeight this passes the automatic value back, which leaves the
        // height to the cell's content.
        return height ? height(p) : t.rowHeight();
    }
    std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        // Logged before the refusal is looked at, so a refused tap still leaves this entry.
        log.push_back("willSelect " + name(p));
        if (refuse && *refuse == p) return std::nullopt;
        return p;
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override { log.push_back("didSelect " + name(p)); }
    void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath& p) override { log.push_back("didDeselect " + name(p)); }
    void accessoryButtonTappedForRowWithIndexPath(UITableView&, const NSIndexPath& p) override {
        log.push_back("accessory " + name(p));
    }
    UISwipeActionsConfiguration::Ptr trailingSwipeActionsConfigurationForRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath&) override {
        return trailing;
    }
    void willBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        log.push_back("willBeginEditing " + name(p));
    }

    // Section first, then row: row 3 of section 0 is "0-3".
    static std::string name(const NSIndexPath& p) { return std::to_string(p.section) + "-" + std::to_string(p.row); }
};

// Numbered titles from 0: rows(3, "a") gives a0, a1, a2.
std::vector<std::string> rows(int count, const std::string& prefix = "row ") {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(prefix + std::to_string(i));
    return list;
}

class Tables : public NimbravaTest::KeyWindowTest<> {
protected:
    // The constructor runs before SetUp, so these settings are in place when the base class sets
    // up.
    Tables() {
        whiteWindow = false;
        frontmostInput = true;
        settleTime = 10;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
    }

    // Returns a table that is already laid out, with its first screen of cells made. The model's
    // sections and cellStyle must therefore be set before the call.
    UITableView::Ptr makeTable(UITableViewStyle style = UITableViewStylePlain) {
        auto t = UITableView::tableViewWithFrame(window->bounds(), style);
        // Without inset adjustment the content starts at y 0, so in a plain table without headers
        // row n begins at 44 * n, which the tap positions rely on.
        t->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        t->registerCellFactory("row", [this](const std::string& id) {
            // Runs just when the table has no cell to reuse, so the counter gives the cells built,
            // not the cells shown.
            ++made;
            return UITableViewCell::cellWithStyle(cellStyle, id);
        });
        t->setDataSource(model);
        t->setDelegate(model);
        window->addSubview(t);
        t->layoutIfNeeded();
        return t;
    }

    // The visible cells sit at their rows' rectangles and show their rows.
    void expectTiled(const UITableView::Ptr& t) {
        // A failed ASSERT leaves this helper but not the test that called it.
        for (auto& p : t->indexPathsForVisibleRows()) {
            auto cell = t->cellForRowAtIndexPath(p);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->frame(), t->rectForRowAtIndexPath(p));
            // Catches a reused cell that still shows the row it had before.
            EXPECT_EQ(cell->accessibilityLabel(), model->sections[size_t(p.section)][size_t(p.row)]);
            EXPECT_FALSE(cell->isHidden());
        }
    }

    std::shared_ptr<TableModel> model = std::make_shared<TableModel>();
    int made = 0;
    UITableViewCellStyle cellStyle = UITableViewCellStyleDefault;
};

TEST_F(Tables, MakesOnlyTheVisibleCellsAndReusesThemWhileScrolling) {
    model->sections = {rows(1000)};
    auto t = makeTable();
    // 667 points of 44-point rows plus the 20-point margin below: 16 rows.
    EXPECT_EQ(t->visibleCells().size(), 16u);
    EXPECT_EQ(made, 16);
    EXPECT_EQ(t->contentSize(), CGSizeMake(375, 44000));
    expectTiled(t);
    int most = made;
    // 97 is no multiple of 44, so the stops cut the rows at varying places and the number of
    // visible cells differs; most keeps the largest.
    for (CGFloat y = 0; y <= 44000 - 667; y += 97) {
        t->setContentOffset({0, y});
        t->layoutIfNeeded();
        most = std::max<int>(most, int(t->visibleCells().size()));
    }
    t->setContentOffset(t->maximumContentOffset());
    t->layoutIfNeeded();
    expectTiled(t);
    // made has counted since the first layout, so the whole scroll through 1000 rows may build one
    // cell beyond the largest screenful.
    EXPECT_LE(made, most + 1);  // a screenful, not a thousand
    auto visible = t->indexPathsForVisibleRows();
    EXPECT_EQ(visible.back(), NSIndexPath::indexPathForRow(999, 0));
    // Cells that left the screen are kept hidden, not destroyed.
    EXPECT_EQ(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)), nullptr);
    // The point is in content coordinates: 44 * 990 + 5 = 43565, 5 points into row 990.
    EXPECT_EQ(t->indexPathForRowAtPoint({10, 44 * 990 + 5}), NSIndexPath::indexPathForRow(990, 0));
    EXPECT_EQ(t->indexPathForCell(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(995, 0))),
              NSIndexPath::indexPathForRow(995, 0));
}

// A cell's layout settles in one pass (it puts its separator in front only when something came over
// it), so a scrolled table asks no layout again.
TEST_F(Tables, LaidOutCellsAskNoLayoutAgain) {
    model->sections = {rows(100)};
    auto t = makeTable();
    t->setContentOffset({0, 667});
    t->layoutIfNeeded();
    for (auto& cell : t->visibleCells()) EXPECT_FALSE(cell->layer()->needsLayout());
    auto cell = t->visibleCells().front();
    auto accessory = UIView::viewWithFrame(CGRectMake(0, 0, 20, 20));
    // The new view comes to lie over the separator, so the next layout has to reorder the
    // subviews, and that asks for one more pass.
    cell->setAccessoryView(accessory);
    cell->layoutIfNeeded();
    EXPECT_NE(cell->subviews().back(), accessory) << "the separator is in front again";
    cell->layoutIfNeeded();  // the reordering's own pass, which settles
    EXPECT_FALSE(cell->layer()->needsLayout());
}

TEST_F(Tables, RowHeights) {
    model->sections = {rows(100)};
    struct Case {
        const char* name;
        std::function<void(UITableView&)> setUp;
        std::function<CGFloat(const NSIndexPath&)> height;
        // 0 marks the case whose total depends on how many rows were shown; the loop works that
        // total out itself.
        CGFloat contentHeight;    // before anything is shown beyond the first screen
        // Per row, rows 0 to 9 are five of 90 and five of 30, so 600. Estimated, nine shown rows
        // of 80 and one still counted as 50 give 770.
        CGFloat row10Top;
    } cases[] = {
        {"fixed", [](UITableView& t) { t.setRowHeight(60); }, nullptr, 6000, 600},
        {"per row", nullptr, [](const NSIndexPath& p) { return p.row % 2 ? 30.0 : 90.0; }, 6000, 600},
        // Rows off screen count their estimate until shown.
        {"estimated", [](UITableView& t) { t.setEstimatedRowHeight(50); }, [](const NSIndexPath&) { return 80.0; },
         0, 9 * 80 + 50},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is shared by the cases, so the height function and the counter are set anew
        // before each table is built.
        model->height = c.height;
        model->heightQueries = 0;
        // Built by hand instead of with makeTable, so that the case's heights are set before the
        // first layout.
        auto t = NSAlloc<UITableView>();
        t->initWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStylePlain);
        t->registerClass<UITableViewCell>("row");
        t->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        if (c.setUp) c.setUp(*t);
        t->setDataSource(model);
        t->setDelegate(model);
        window->addSubview(t);
        t->layoutIfNeeded();
        EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(10, 0)).origin.y, c.row10Top);
        if (c.contentHeight > 0) {
            EXPECT_EQ(t->contentSize().height, c.contentHeight);
            // Without an estimate the content height needs each of the 100 rows; asking more than
            // once is allowed.
            EXPECT_GE(model->heightQueries, 100);
        } else {
            // 9 rows shown (80 each) and 91 estimated (50 each).
            size_t shown = t->visibleCells().size();
            // With 9 rows shown this is 9 * 80 + 91 * 50 = 5270.
            EXPECT_EQ(t->contentSize().height, shown * 80 + (100 - shown) * 50);
            // Exactly one question for each shown row, and none for the estimated ones.
            EXPECT_EQ(model->heightQueries, int(shown));
        }
        t->removeFromSuperview();
    }

    // Automatic: the cell's content decides.
    model->height = nullptr;
    auto t = NSAlloc<UITableView>();
    t->initWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStylePlain);
    t->registerCellFactory("row", [](const std::string& id) {
        auto cell = UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, id);
        // The subview ends at 10 + 70 = 80 and the row comes out half a point taller, 80.5.
        cell->contentView()->addSubview(UIView::viewWithFrame(CGRectMake(10, 10, 100, 70)));
        return cell;
    });
    // Since model->height is empty again, the delegate returns this value and the cell is
    // measured.
    t->setRowHeight(UITableViewAutomaticDimension);
    t->setDataSource(model);
    t->setDelegate(model);
    // This table is never put in the window; the explicit layout is what makes its cells.
    t->layoutIfNeeded();
    EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, 80.5);
    EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(99, 0)).size.height, 44);  // not shown yet
}

TEST_F(Tables, InsertAndDeleteKeepTheRowsAndReportAMismatch) {
    model->sections = {rows(5, "a"), rows(3, "b")};
    auto t = makeTable();
    // Kept to check later that the same cell object follows its row, rather than a new one being
    // made.
    auto cell3 = t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0));
    t->selectRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0), false, UITableViewScrollPositionNone);

    // Delete a1, insert "new" at the top of section 1.
    model->sections[0].erase(model->sections[0].begin() + 1);
    model->sections[1].insert(model->sections[1].begin(), "new");
    // The model already holds both changes, so the deletion and the insertion go in one batch and
    // are checked against the final counts: 5 - 1 = 4 and 3 + 1 = 4.
    t->performBatchUpdates(
        [&] {
            t->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(1, 0)}, UITableViewRowAnimationFade);
            t->insertRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 1)}, UITableViewRowAnimationFade);
        },
        nullptr);
    EXPECT_TRUE(t->lastUpdateInconsistency().empty());
    EXPECT_EQ(t->numberOfRowsInSection(0), 4);
    EXPECT_EQ(t->numberOfRowsInSection(1), 4);
    EXPECT_EQ(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)), cell3);  // moved up with its row
    // The selection follows its row: a4 was row 4 and is row 3 once a1 is gone.
    EXPECT_EQ(t->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(3, 0));
    expectTiled(t);

    // Sections too.
    model->sections.insert(model->sections.begin(), rows(2, "c"));
    t->insertSections({0}, UITableViewRowAnimationAutomatic);
    EXPECT_TRUE(t->lastUpdateInconsistency().empty());
    EXPECT_EQ(t->numberOfSections(), 3);
    // The new section 0 pushes the selected row's section from 0 to 1; its row number stays.
    EXPECT_EQ(t->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(3, 1));
    expectTiled(t);

    // A deletion the data source did not make: reported, and the table shows what the data source holds.
    t->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 0)}, UITableViewRowAnimationFade);
    EXPECT_NE(t->lastUpdateInconsistency().find("section 0 has 2 rows"), std::string::npos) << t->lastUpdateInconsistency();
    t->layoutIfNeeded();
    EXPECT_EQ(t->numberOfRowsInSection(0), 2);
    expectTiled(t);
    // Deleting a row that never was.
    t->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(9, 2)}, UITableViewRowAnimationFade);
    EXPECT_FALSE(t->lastUpdateInconsistency().empty());
}

TEST_F(Tables, TappingARowSelectsIt) {
    model->sections = {rows(30)};
    auto t = makeTable();
    // y is 152, 20 points into row 3, which covers 132 to 176.
    input->tap(CGPointMake(100, 44 * 3 + 20));
    EXPECT_EQ(model->log, (std::vector<std::string>{"willSelect 0-3", "didSelect 0-3"}));
    EXPECT_TRUE(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0))->isSelected());
    model->log.clear();
    input->tap(CGPointMake(100, 44 * 5 + 20));
    // The new row is asked about before the old one is let go, so a refusal can leave the old
    // selection standing.
    EXPECT_EQ(model->log, (std::vector<std::string>{"willSelect 0-5", "didDeselect 0-3", "didSelect 0-5"}));
    EXPECT_EQ(t->indexPathsForSelectedRows(), std::vector<NSIndexPath>{NSIndexPath::indexPathForRow(5, 0)});
    EXPECT_FALSE(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0))->isSelected());

    // Refused by willSelect; not selectable at all; scrolling is no tap.
    model->log.clear();
    model->refuse = NSIndexPath::indexPathForRow(7, 0);
    input->tap(CGPointMake(100, 44 * 7 + 20));
    // No didDeselect follows the refusal: row 5 stays selected, and the multiple selection steps
    // below start from that.
    EXPECT_EQ(model->log, (std::vector<std::string>{"willSelect 0-7"}));
    model->log.clear();
    input->pan(CGPointMake(100, 400), CGPointMake(100, 200), 10, 0.5);
    EXPECT_TRUE(model->log.empty());
    EXPECT_GT(t->contentOffset().y, 100);
    // Lets any scrolling still under way end before the offset is set by hand.
    UIEventInjector::advance(5);

    t->setAllowsMultipleSelection(true);
    t->setContentOffset({0, 0});
    // The rows at the top must be back in place before points are tapped by row number.
    t->layoutIfNeeded();
    input->tap(CGPointMake(100, 44 * 1 + 20));
    input->tap(CGPointMake(100, 44 * 5 + 20));  // taps a selected row: deselects it
    EXPECT_EQ(t->indexPathsForSelectedRows(), std::vector<NSIndexPath>{NSIndexPath::indexPathForRow(1, 0)});
    t->setAllowsSelection(false);
    input->tap(CGPointMake(100, 44 * 2 + 20));
    // Row 1 is still the one selected; the tap on row 2 neither adds to the selection nor clears
    // it.
    EXPECT_EQ(t->indexPathsForSelectedRows().size(), 1u);
}

TEST_F(Tables, ARowWhoseCellTakesNoTouchesIsNotChosen) {
    model->sections = {rows(5)};
    auto t = makeTable();
    t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->setUserInteractionEnabled(false);
    // The touch is held down so that the highlight can be checked before the release.
    input->touchDown(CGPointMake(100, 44 * 2 + 20));
    EXPECT_FALSE(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->isHighlighted());
    input->touchUp();
    input->tap(CGPointMake(100, 44 * 3 + 20));
    // Row 2 left no entry, not even willSelect, while the tap on row 3 shows that the table still
    // takes touches.
    EXPECT_EQ(model->log, (std::vector<std::string>{"willSelect 0-3", "didSelect 0-3"}));
}

TEST_F(Tables, SwipeShowsTheActionsAndTheirButtonsRunThem) {
    model->sections = {rows(10)};
    model->editable = true;
    auto t = makeTable();
    // 108, the lower half of row 2, which covers 88 to 132. The later swipes use it too, on
    // whichever row is then at index 2.
    CGFloat y = 44 * 2 + 20;
    // 200 points to the left, far enough for the row to stay open.
    input->pan(CGPointMake(350, y), CGPointMake(150, y), 10, 0.3);
    ASSERT_EQ(t->swipedRow(), NSIndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(model->log, (std::vector<std::string>{"willBeginEditing 0-2"}));
    // The buttons sit in the views the application restyles, by class name.
    UIView::Ptr container;
    // The container is a direct subview of the table, not of the swiped cell.
    for (auto& v : t->subviews())
        if (v->className() == "UITableViewCellSwipeContainerView") container = v;
    ASSERT_TRUE(container);
    ASSERT_EQ(container->subviews().size(), 1u);
    auto pull = container->subviews()[0];
    EXPECT_EQ(pull->className(), "UISwipeActionPullView");
    ASSERT_EQ(pull->subviews().size(), 1u);
    auto button = std::dynamic_pointer_cast<UISwipeActionStandardButton>(pull->subviews()[0]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Delete");
    // Converted to window coordinates, the ones that the tap below needs.
    CGRect shown = button->convertRectToView(button->bounds(), nullptr);
    EXPECT_EQ(CGRectGetMaxX(shown), 375);
    // The cell's content moves left by exactly the button's width, so the two meet without a gap
    // or an overlap.
    EXPECT_EQ(t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0))->contentView()->frame().origin.x,
              -button->frame().size.width);

    input->tap(CGPointMake(CGRectGetMidX(shown), CGRectGetMidY(shown)));
    // The button ends in the model's commitEditingStyle, which erases the row and tells the table:
    // 10 rows become 9.
    EXPECT_EQ(model->log.back(), "commit 1 0-2");
    EXPECT_FALSE(t->swipedRow());
    EXPECT_EQ(t->numberOfRowsInSection(0), 9);
    EXPECT_TRUE(t->lastUpdateInconsistency().empty());

    // Contextual actions: the first at the trailing edge; a tap elsewhere closes without selecting.
    std::vector<std::string> ran;
    auto more = UIContextualAction::contextualActionWithStyle(
        UIContextualActionStyleNormal, "More", [&](UIContextualAction& a, const UIView::Ptr&, std::function<void(bool)> done) {
            ran.push_back(a.title());
            // The handler reports that it has finished through done; after done(true) the row is
            // expected to be closed.
            done(true);
        });
    // No handler is needed, as the test looks up this button's position but does not tap it.
    auto remove = UIContextualAction::contextualActionWithStyle(UIContextualActionStyleDestructive, "Remove", nullptr);
    // From here on the model supplies the actions, and they replace the plain Delete button.
    model->trailing = UISwipeActionsConfiguration::configurationWithActions({remove, more});
    input->pan(CGPointMake(350, y), CGPointMake(100, y), 10, 0.3);
    ASSERT_TRUE(t->swipedRow());
    auto removeButton = UIViewFinder::viewWithText(t, "Remove");
    auto moreButton = UIViewFinder::viewWithText(t, "More");
    ASSERT_TRUE(removeButton && moreButton);
    // Remove comes first in the list, so it lies at the trailing edge, to the right of More.
    EXPECT_GT(removeButton->convertRectToView(removeButton->bounds(), nullptr).origin.x,
              moreButton->convertRectToView(moreButton->bounds(), nullptr).origin.x);
    // The swipe has logged willBeginEditing; clearing it makes an empty log below mean that row 6
    // was not selected.
    model->log.clear();
    input->tap(CGPointMake(50, 44 * 6 + 20));
    EXPECT_FALSE(t->swipedRow());
    EXPECT_TRUE(model->log.empty());
    ASSERT_TRUE(t->showSwipeActionsForRow(NSIndexPath::indexPathForRow(1, 0)));
    // Looked up again, since the earlier button belonged to the row that has been closed.
    moreButton = UIViewFinder::viewWithText(t, "More");
    CGRect m = moreButton->convertRectToView(moreButton->bounds(), nullptr);
    input->tap(CGPointMake(CGRectGetMidX(m), CGRectGetMidY(m)));
    EXPECT_EQ(ran, std::vector<std::string>{"More"});
    EXPECT_FALSE(t->swipedRow());

    // A short drag springs closed.
    input->pan(CGPointMake(350, y), CGPointMake(320, y), 10, 0.5);
    EXPECT_FALSE(t->swipedRow());
}

TEST_F(Tables, GroupedTableRenders) {
    model->sections = {rows(3, "Camera "), rows(2, "Alarm ")};
    model->headers = {"Devices", "Alerts"};
    model->footers = {"", "Alerts reach this phone"};
    model->withText = true;
    // Must come before makeTable, whose layout already builds cells in this style.
    cellStyle = UITableViewCellStyleValue1;
    auto t = makeTable(UITableViewStyleGrouped);
    t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->setAccessoryType(UITableViewCellAccessoryCheckmark);
    t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1))->setAccessoryType(UITableViewCellAccessoryDetailButton);
    t->selectRowAtIndexPath(NSIndexPath::indexPathForRow(1, 1), false, UITableViewScrollPositionNone);

    // Grouped: 55.5 above the first section (with its title), 17.5 footer + 38 header between sections.
    EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y, 55.5);
    // 55.5 + 132 + 17.5 + 38 = 243. The footer space counts even though the first section's footer
    // title is empty.
    EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1)).origin.y, 55.5 + 3 * 44 + 17.5 + 38);
    ASSERT_TRUE(t->headerViewForSection(1));
    EXPECT_EQ(t->headerViewForSection(1)->textForFinding(), "Alerts");
    auto header = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(t->headerViewForSection(1));
    ASSERT_TRUE(header);
    // The label shows capitals, while a text search still finds the title as the model gave it.
    EXPECT_EQ(header->textLabel()->text(), "ALERTS");

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("table-grouped.png"), 1));
    // At scale 1 a pixel is a point, so the positions below can be worked out from the row
    // rectangles.
    auto image = window->snapshotImage(1);
    using NimbravaTest::pixelAt;
    // y 30 lies above the first row at 55.5, y 80 inside that row, and the last sum is 307, 20
    // points into the selected row of section 1.
    auto grey = pixelAt(image, 200, 30), cell = pixelAt(image, 200, 80), selected = pixelAt(image, 200, size_t(55.5 + 3 * 44 + 55.5 + 44 + 20));
    EXPECT_TRUE(grey.near({255, 239, 239, 244}, 4)) << grey;
    EXPECT_TRUE(cell.near({255, 255, 255, 255})) << cell;
    EXPECT_TRUE(selected.near({255, 217, 217, 217}, 2)) << selected;
}

TEST_F(Tables, CellStylesLayOutTheirViews) {
    // Nothing is drawn, because the layout needs just the size of the image.
    auto picture = UIGraphicsImageRenderer::rendererWithSize({30, 30})->imageWithActions([](UIGraphicsImageRendererContext&) {});
    struct Case {
        UITableViewCellStyle style;
        bool image;
        // CGRectNull means that the style has no detail label. Of the other values x and width are
        // compared, so the zero heights of Value2 are not checked.
        CGRect text, detail;
    } cases[] = {
        {UITableViewCellStyleDefault, false, {{15, 0}, {290, 44}}, CGRectNull},
        {UITableViewCellStyleDefault, true, {{60, 0}, {245, 44}}, CGRectNull},
        {UITableViewCellStyleValue2, false, {{15, 0}, {67, 0}}, {{88, 0}, {217, 0}}},
    };
    // Widths run to a right margin of 15, at 305: 305 - 15 = 290 for text alone, 305 - 60 = 245
    // after an image that ends at 45 plus a gap of 15, and 305 - 88 = 217 for the Value2 detail.
    for (auto& c : cases) {
        auto cell = UITableViewCell::cellWithStyle(c.style, "");
        cell->setFrame(CGRectMake(0, 0, 320, 44));
        cell->textLabel()->setText("Front door");
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText("Online");
        if (c.image) cell->imageView()->setImage(picture);
        cell->layoutIfNeeded();
        CGRect text = cell->textLabel()->frame();
        EXPECT_EQ(text.origin.x, c.text.origin.x);
        EXPECT_EQ(text.size.width, c.text.size.width);
        if (c.style == UITableViewCellStyleDefault) {
            EXPECT_EQ(text.size.height, 44);
        }
        if (!CGRectIsNull(c.detail)) {
            EXPECT_EQ(cell->detailTextLabel()->frame().origin.x, c.detail.origin.x);
            EXPECT_EQ(cell->detailTextLabel()->frame().size.width, c.detail.size.width);
        }
        if (c.image) {
            // Centred in the height: (44 - 30) / 2 = 7.
            EXPECT_EQ(cell->imageView()->frame(), CGRectMake(15, 7, 30, 30));
        }
    }
    EXPECT_EQ(UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, "")->detailTextLabel(), nullptr);

    // Value1: the detail at the right margin, the text before it; with an accessory, the content view ends before it.
    auto value1 = UITableViewCell::cellWithStyle(UITableViewCellStyleValue1, "");
    value1->setFrame(CGRectMake(0, 0, 320, 44));
    value1->textLabel()->setText("Resolution");
    value1->detailTextLabel()->setText("1080P");
    value1->layoutIfNeeded();
    // 320 less the margin of 15.
    EXPECT_EQ(CGRectGetMaxX(value1->detailTextLabel()->frame()), 305);
    EXPECT_LT(CGRectGetMaxX(value1->textLabel()->frame()), value1->detailTextLabel()->frame().origin.x);
    value1->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    value1->layoutIfNeeded();
    EXPECT_EQ(value1->contentView()->frame().size.width, 320 - 15 - 8 - 8);
    // Both end at 289: with an accessory the detail reaches the content view's edge and keeps no
    // margin of its own.
    EXPECT_EQ(CGRectGetMaxX(value1->detailTextLabel()->frame()), 320 - 15 - 8 - 8);

    // Subtitle: the text above the detail, the two centred together.
    auto subtitle = UITableViewCell::cellWithStyle(UITableViewCellStyleSubtitle, "");
    subtitle->setFrame(CGRectMake(0, 0, 320, 60));
    subtitle->textLabel()->setText("Garage");
    subtitle->detailTextLabel()->setText("Motion at 10:24");
    subtitle->layoutIfNeeded();
    CGRect top = subtitle->textLabel()->frame(), bottom = subtitle->detailTextLabel()->frame();
    EXPECT_EQ(CGRectGetMaxY(top), bottom.origin.y);
    // The space above the text equals the space below the detail, give or take a point.
    EXPECT_NEAR(top.origin.y, 60 - CGRectGetMaxY(bottom), 1);
    // Two short lines still ask for at least the standard row height.
    EXPECT_GE(subtitle->sizeThatFits({320, 0}).height, 44);
}

TEST_F(Tables, HeaderViewScrollingToRowsEditingAndTheDetailButton) {
    model->sections = {rows(100)};
    model->editable = true;
    auto t = makeTable();
    // Just the height of 120 counts; the width of 10 is stretched to the table's 375.
    auto banner = UIView::viewWithFrame(CGRectMake(0, 0, 10, 120));
    t->setTableHeaderView(banner);
    t->layoutIfNeeded();
    EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 375, 120));
    EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y, 120);
    EXPECT_EQ(t->contentSize().height, 120 + 100 * 44);

    struct Case {
        UITableViewScrollPosition position;
        // Row 50 covers 2320 to 2364, which gives 2320 for the top, 2342 - 333.5 = 2008.5 for the
        // middle and 2364 - 667 = 1697 for the bottom.
        CGFloat offset;
    } cases[] = {
        {UITableViewScrollPositionTop, 120 + 50 * 44},
        {UITableViewScrollPositionMiddle, 120 + 50 * 44 + 22 - 667 / 2.0},
        {UITableViewScrollPositionBottom, 120 + 51 * 44 - 667},
        {UITableViewScrollPositionNone, 120 + 51 * 44 - 667},  // already visible: stays
    };
    // The order matters: the None case expects the offset that the Bottom case left behind.
    for (auto& c : cases) {
        t->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(50, 0), c.position, false);
        EXPECT_EQ(t->contentOffset().y, c.offset) << c.position;
    }
    // Row 99 starts at 4476, but the content is 4520 high and the offset stops at 4520 - 667 =
    // 3853.
    t->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(99, 0), UITableViewScrollPositionTop, true);
    // The scroll is animated, so the clock has to move before the offset can be read.
    UIEventInjector::advance(0.5);
    EXPECT_EQ(t->contentOffset().y, t->maximumContentOffset().y);  // as far as the content goes

    // Editing: the cells show the delete control; a tap on it shows the Delete button.
    t->setContentOffset({0, 0});
    t->setEditing(true, false);
    t->layoutIfNeeded();
    auto cell = t->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    EXPECT_TRUE(cell->isEditing());
    EXPECT_EQ(cell->contentView()->frame().origin.x, 38);
    // x 19 is the middle of the 38 points that the content made room for; y 186 is the middle of
    // row 1 below the banner.
    input->tap(CGPointMake(19, 120 + 44 + 22));
    // The tap opens the row and deletes nothing; the Delete button has to be tapped for that.
    ASSERT_EQ(t->swipedRow(), NSIndexPath::indexPathForRow(1, 0));
    EXPECT_TRUE(UIViewFinder::viewWithText(t, "Delete"));
    t->setEditing(false, false);
    // Leaving the editing mode closes the open row as well.
    EXPECT_FALSE(t->swipedRow());
    EXPECT_FALSE(cell->isEditing());

    // The detail button reports its own tap; the rest of the row selects.
    cell->setAccessoryType(UITableViewCellAccessoryDetailButton);
    // The button needs its place in the cell before a tap can hit it.
    cell->layoutIfNeeded();
    model->log.clear();
    input->tap(CGPointMake(375 - 15 - 11, 120 + 44 + 22));
    input->tap(CGPointMake(100, 120 + 44 + 22));
    // The first tap adds just the accessory entry, so it did not select the row as well.
    EXPECT_EQ(model->log, (std::vector<std::string>{"accessory 0-1", "willSelect 0-1", "didSelect 0-1"}));
}

TEST_F(Tables, InitHookAndPlainHeadersFloat) {
    // The hook belongs to the class and runs for tables made while it is set, so it goes in before
    // makeTable.
    UITableView::setInitHook([](UITableView& t) { t.setSectionHeaderTopPadding(0); });
    model->sections = {rows(20, "a"), rows(20, "b")};
    model->headers = {"A", "B"};
    auto t = makeTable();
    // Cleared at once, or it would change the tables made later, including the plain one at the
    // end of this test.
    UITableView::setInitHook(nullptr);
    EXPECT_EQ(t->sectionHeaderTopPadding(), 0);
    // With no top padding the first row starts right below its 28-point header.
    EXPECT_EQ(t->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y, 28);
    t->setContentOffset({0, 300});
    t->layoutIfNeeded();
    // Section 0 reaches down to 28 + 20 * 44 = 908, so at offset 300 its rows still fill the top
    // and the header stays there.
    EXPECT_EQ(t->headerViewForSection(0)->frame().origin.y, 300);  // pinned to the top while its rows show
    auto plain = UITableView::tableViewWithFrame(window->bounds(), UITableViewStylePlain);
    // Made after the hook was cleared, so it has the default again.
    EXPECT_EQ(plain->sectionHeaderTopPadding(), UITableViewAutomaticDimension);
}

}  // namespace
