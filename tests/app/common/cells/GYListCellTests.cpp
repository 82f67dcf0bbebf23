/*
 * Runs the list cell inside a real table view, with a small page object as data source and
 * delegate. A row object carries texts, fonts, colours, accessory and height; the page hands it to
 * a cell, and taps travel back through the row's handler or the cell's switch block. The tests
 * then read positions, fonts and visibility from the laid-out cells. Row objects are shared
 * pointers, so a change made by the page or a test is seen the next time the row is set on a cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"
#include "common/cells/GYListCell.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using GYItem = GYListBaseItem::Ptr;

// Only the texts vary between test rows. The icon is empty and the last three arguments are null,
// so a test sets a handler or accessory afterwards.
GYItem gyItem(const std::string& title, const std::string& right = "", const std::string& sub = "") {
    auto row = NSAlloc<GYListBaseItem>();
    row->initWithIcon("", title, right, sub, nullptr, nullptr, nullptr);
    return row;
}

// Two missing colours do not count as the same, so a label without a colour fails the check
// instead of passing it.
bool sameGYListColor(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->isEqual(b); }
UIColor::Ptr listRGB(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// The PTZ timed-task list as its page builds it: one section, heights from the rows, a tap runs the
// row's handler, the switch block updates the row and reloads it.
class TaskPage : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<GYItem> rows;
    std::vector<std::string> log;
    // The page refers to the table weakly, since the fixture owns both, and the switch block has
    // to lock it before use.
    std::weak_ptr<UITableView> table;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(rows.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
        // The unchecked cast relies on the fixture registering GYListCell, and nothing else, under
        // this identifier.
        auto cell = std::static_pointer_cast<GYListCell>(t.dequeueReusableCellWithIdentifier(GYListCell::reuseIdentifier, p));
        cell->setItem(rows[size_t(p.row)]);
        // The row index starts at 0, so with two rows the row at index 1 is the last.
        cell->setIsLast(p.row + 1 == NSInteger(rows.size()));
        // The block is set anew whenever a cell is filled, because a reused cell would otherwise
        // still report for its former row. The index path is captured by value, as the reference
        // is gone when the block runs.
        cell->setListCellSwitchHandler([this, p](const GYItem& changed, bool on) {
            log.push_back(changed->title + (on ? " on" : " off"));
            // The state is stored before the reload, because the reload fills the cell from the
            // row again.
            changed->switchIsOn = on;
            if (auto t = table.lock()) t->reloadRowsAtIndexPaths({p}, UITableViewRowAnimationNone);
        });
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& p) override { return rows[size_t(p.row)]->rowHeight; }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        auto row = rows[size_t(p.row)];
        // The handler is optional, so a tap on a row without one does nothing.
        if (row->listItemHandler) row->listItemHandler(row);
    }
};

class GYListCellTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    GYListCellTest() { whiteWindow = false; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStylePlain);
        table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        table->registerClass<GYListCell>(GYListCell::reuseIdentifier);
        // The page needs its table before a switch can be used, or the block would change the row
        // without reloading it.
        page->table = table;
        table->setDataSource(page);
        table->setDelegate(page);
        window->addSubview(table);
    }
    void TearDown() override {
        loop->advance(1);
        KeyWindowTest::TearDown();
    }
    void show(std::vector<GYItem> rows) {
        page->rows = std::move(rows);
        // Reloading alone does not place the cells; the layout after it does, and cell() can only
        // find rows that are currently on screen.
        table->reloadData();
        window->layoutIfNeeded();
    }
    GYListCell::Ptr cell(NSInteger r) {
        return std::dynamic_pointer_cast<GYListCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
    }
    // A frame is given in the coordinates of the superview, so the conversion starts there. This
    // keeps the expected numbers valid however deeply a label is nested in the cell.
    static CGRect inContent(const UITableViewCell::Ptr& c, const UIView::Ptr& view) {
        return view->superview()->convertRectToView(view->frame(), c->contentView());
    }

    UITableView::Ptr table;
    std::shared_ptr<TaskPage> page = std::make_shared<TaskPage>();
    UIEventInjector touches{nullptr};
};

}  // namespace

TEST_F(GYListCellTest, OneLineAndTwoLineRowsWithTheirHeights) {
    int chosen = 0;
    auto plain = gyItem("Cruise", "08:00-09:00");
    // The count grows only if the handler receives the very row that was tapped.
    plain->listItemHandler = [&](const GYItem& row) { chosen += row == plain; };
    auto twoLines = gyItem("Preset 1", "", "Every day");
    // The height scales with the screen width from a design 750 wide: 375 * 100 / 750 = 50 for one
    // line and 375 * 120 / 750 = 60 for a row with a sub-title.
    EXPECT_DOUBLE_EQ(plain->rowHeight, 375 * 100.0 / 750);
    EXPECT_DOUBLE_EQ(twoLines->rowHeight, 375 * 120.0 / 750);
    EXPECT_TRUE(plain->isShowLine);
    EXPECT_EQ(plain->accessoryType, 0);
    EXPECT_FALSE(NSNew<GYListBaseItem>()->isShowLine) << "a row made with init alone starts with everything off";
    show({plain, twoLines});

    auto c = cell(0);
    EXPECT_DOUBLE_EQ(c->frame().size.height, 50);
    EXPECT_FALSE(c->titleLabel()->isHidden());
    EXPECT_TRUE(c->title2Label()->isHidden());
    EXPECT_TRUE(c->titleLabel()->font()->isEqual(UIFont::systemFontOfSize(15)));
    EXPECT_TRUE(sameGYListColor(c->titleLabel()->textColor(), listRGB(50, 54, 58)));
    EXPECT_TRUE(sameGYListColor(c->rightLabel()->textColor(), listRGB(132, 132, 132)));
    EXPECT_EQ(c->rightLabel()->textAlignment(), NSTextAlignmentRight);
    EXPECT_NEAR(CGRectGetMidY(inContent(c, c->titleLabel())), 25, 0.5);
    EXPECT_DOUBLE_EQ(inContent(c, c->titleLabel()).origin.x, 15);
    // The hairline sits at the bottom of the row, from 49.3 to 50. It is as wide as the cell but
    // starts at 15, so it runs past the right edge.
    EXPECT_EQ(c->line()->frame(), CGRectMake(15, 50 - 0.7, c->bounds().size.width, 0.7));
    EXPECT_FALSE(c->rightPotView());

    auto two = cell(1);
    EXPECT_DOUBLE_EQ(two->frame().size.height, 60);
    EXPECT_TRUE(two->titleLabel()->isHidden());
    EXPECT_FALSE(two->title2Label()->isHidden());
    EXPECT_FALSE(two->subLabel()->isHidden());
    // The two lines stand around the middle of the 60 high row, at 30: the title ends 4 above it,
    // at 26, and the sub-title starts 4 below, at 34.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(inContent(two, two->title2Label())), 30 - 4);
    EXPECT_DOUBLE_EQ(inContent(two, two->subLabel()).origin.y, 30 + 4);
    EXPECT_TRUE(sameGYListColor(two->subLabel()->textColor(), UIColor::lightGrayColor()));
    EXPECT_EQ(two->line()->frame().origin.x, 0) << "the last row's hairline starts at the edge";

    // The tap goes through the table to the page's selection method, which calls the row's own
    // handler.
    touches.tap(c);
    EXPECT_EQ(chosen, 1);
}

TEST_F(GYListCellTest, TheAccessoryDecidesTheRightEdge) {
    struct Case {
        int64_t accessory;
        bool arrowShown, switchShown;
        // The distance from the right label's end to the right edge of the content: 37 beside the
        // arrow, 42 beside the switch, 11 when neither is shown.
        CGFloat rightEnd;
    };
    // Values other than 1 and 2 fall back to the arrow, including the negative one. The order also
    // makes the one cell go from arrow to switch to nothing and back, so a view left visible from
    // the previous case would be noticed.
    const std::vector<Case> cases = {
        {0, true, false, 37}, {1, false, true, 42}, {2, false, false, 11}, {3, true, false, 37}, {-4, true, false, 37},
    };
    auto row = gyItem("Speed", "Fast");
    show({row});
    auto c = cell(0);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.accessory);
        row->accessoryType = test.accessory;
        // The row is set on the cell again because changing the row object alone does not update
        // what is shown.
        c->setItem(row);
        c->layoutIfNeeded();
        EXPECT_EQ(!c->arrowImageView()->isHidden(), test.arrowShown);
        EXPECT_EQ(!c->mSwitch()->isHidden(), test.switchShown);
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(inContent(c, c->rightLabel())), c->contentView()->bounds().size.width - test.rightEnd);
    }
    // The last case hides the switch, but it keeps its place and its size of 45 x 25.
    CGRect picture = inContent(c, c->mSwitch());
    EXPECT_EQ(picture.size, CGSizeMake(45, 25));
}

TEST_F(GYListCellTest, TheSwitchAsksForTheOtherStateAndWaitsForTheOwner) {
    auto light = gyItem("Light alarm");
    light->accessoryType = 1;
    light->switchIsOn = true;
    show({light});
    auto c = cell(0);
    ASSERT_TRUE(c->mSwitch()->isSelected());
    // The cell does not flip the button: the block hears NO, and the owner reloads the row.
    c->GYSwitchChange(c->mSwitch());
    EXPECT_EQ(page->log, (std::vector<std::string>{"Light alarm off"}));
    // The page's block has reloaded the row, so the table needs a layout and the cell is looked up
    // again; the old pointer may no longer be the one shown.
    window->layoutIfNeeded();
    EXPECT_FALSE(cell(0)->mSwitch()->isSelected());
    touches.tap(cell(0)->mSwitch());
    EXPECT_EQ(page->log.back(), "Light alarm on");

    auto lone = NSAlloc<GYListCell>();
    lone->initWithStyle(UITableViewCellStyleDefault, GYListCell::reuseIdentifier);
    lone->setItem(light);
    // A cell outside the table has no block, and the row's state stays as it was because the cell
    // never changes it itself.
    lone->GYSwitchChange(lone->mSwitch());  // no block: nothing happens
    EXPECT_TRUE(light->switchIsOn);
}

TEST_F(GYListCellTest, AReusedCellShowsOnlyTheNewRow) {
    auto first = gyItem("Keep watch", "Preset 2", "Returns after 30 s");
    // The first row departs from the defaults in fonts, colours and hairline, so that the reset
    // below has something to undo.
    first->titleFont = UIFont::boldSystemFontOfSize(18);
    first->rightTitleFont = UIFont::systemFontOfSize(11);
    first->titleColor = UIColor::redColor();
    first->subTitleColor = UIColor::blueColor();
    first->isShowLine = false;
    show({first});
    auto c = cell(0);
    EXPECT_TRUE(c->titleLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(18)));
    EXPECT_TRUE(c->title2Label()->font()->isEqual(UIFont::systemFontOfSize(15))) << "the second title keeps its font";
    EXPECT_TRUE(sameGYListColor(c->title2Label()->textColor(), UIColor::redColor()));
    EXPECT_TRUE(sameGYListColor(c->subLabel()->textColor(), UIColor::lightGrayColor())) << "the sub-title colour is not applied";
    EXPECT_TRUE(c->line()->isHidden());

    // Setting a second row on the same cell does what reuse does. The new row leaves everything at
    // its defaults, so texts, fonts, title colour and hairline must be written again even when the
    // row asks for nothing special.
    auto next = gyItem("Cruise");
    c->setItem(next);
    EXPECT_EQ(c->rightLabel()->text(), "");
    EXPECT_TRUE(c->subLabel()->isHidden());
    EXPECT_FALSE(c->line()->isHidden());
    EXPECT_TRUE(c->titleLabel()->font()->isEqual(UIFont::systemFontOfSize(15)));
    EXPECT_TRUE(c->rightLabel()->font()->isEqual(UIFont::systemFontOfSize(13)));
    EXPECT_TRUE(sameGYListColor(c->titleLabel()->textColor(), listRGB(50, 54, 58)));
}

// Four rows cover the arrow, the two-line layout, the switch and the row without accessory in one
// picture. The test checks that the image is written, not what it shows.
TEST_F(GYListCellTest, ATaskListDrawsItsRows) {
    auto task = gyItem("Cruise", "08:00-09:00");
    auto watch = gyItem("Keep watch", "Preset 2", "Returns after 30 s");
    auto light = gyItem("Light alarm");
    light->accessoryType = 1;
    light->switchIsOn = true;
    auto info = gyItem("Sound", "Siren");
    info->accessoryType = 2;
    show({task, watch, light, info});
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("gy-list-table.png")));
}
