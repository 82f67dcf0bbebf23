/*
 * Drives a table whose rows can be lifted with a long press and dragged, using injected touches
 * and a clock moved forward by hand. The source supplies rows, permission and a hook for styling
 * the floating copy, and logs moves and ends as strings such as "move 0>1". It never reorders its
 * own rows, so a changed order() shows that the table itself rearranged the array it was handed.
 * Touches go to the window, so the table has to be in it and laid out before a drag starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "MovableCellTableView/MovableCellTableView.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

// Rows are held by shared pointer, so a test can tell a moved object from a new one with the same
// name.
class Row : public NSObject {
public:
    std::string name;
};

class Source : public MovableCellTableViewDataSource, public MovableCellTableViewDelegate {
public:
    std::vector<std::shared_ptr<Row>> rows;
    std::vector<std::string> events;
    bool styled = false;
    int pinned = -1;  // a row that cannot be lifted

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(rows.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText(rows[size_t(path.row)]->name);
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 50; }
    // The returned handle has to reach this vector rather than a copy of it, because the table
    // writes the new order through it while didMoveCellFromIndexPath just logs.
    std::vector<MovableCellRows> dataSourceArrayInTableView(MovableCellTableView&) override {
        return {MovableCellRows::of(rows)};
    }
    // With pinned at -1 no row matches, so nothing is refused.
    bool canMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath& path) override { return path.row != pinned; }
    void customizeMovalbeCell(MovableCellTableView&, UIView& snapshot) override {
        styled = true;
        snapshot.layer()->setCornerRadius(10);
    }
    void didMoveCellFromIndexPath(MovableCellTableView&, const NSIndexPath& from, const NSIndexPath& to) override {
        events.push_back("move " + std::to_string(from.row) + ">" + std::to_string(to.row));
    }
    void endMoveCellAtIndexPath(MovableCellTableView&, const NSIndexPath& at) override {
        events.push_back("end " + std::to_string(at.row));
    }
    std::string order() const {
        std::string out;
        for (const auto& r : rows) out += r->name;
        return out;
    }
};

class MovableCellTableViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            auto row = NSNew<Row>();
            row->name = name;
            source->rows.push_back(row);
        }
        table = MovableCellTableView::tableViewWithFrame(CGRectMake(0, 0, 320, 400), UITableViewStylePlain);
        table->registerClass<UITableViewCell>("row");
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
        table->layoutIfNeeded();
    }
    // Presses the row's centre for `hold` seconds, then drags to y in steps and lifts.
    void drag(int row, CGFloat toY, NSTimeInterval hold = 1.05) {
        UIEventInjector fingers(window);
        // Rows are 50 points high and the table starts at the window's top, so row 2 has its
        // centre at 125.
        CGFloat y = 50 * row + 25;
        fingers.touchDown(CGPointMake(100, y));
        // The default hold of 1.05 s is just over the gesture's 1 s minimum.
        UIEventInjector::advance(hold);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            // Ten small steps keep the finger from jumping over a row: from 25 to 190 each step is
            // 16.5 points, well under the row height of 50.
            fingers.touchMove(CGPointMake(100, y + (toY - y) * i / steps));
            UIEventInjector::advance(0.02);
        }
        fingers.touchUp();
        // Some time passes after the lift, so the checks that follow see the table after the drop,
        // with its copy gone and its cells shown.
        UIEventInjector::advance(0.1);
    }

    std::shared_ptr<Source> source = std::make_shared<Source>();
    MovableCellTableView::Ptr table;
};

TEST_F(MovableCellTableViewTest, ALongPressAndDragMovesTheRowObjectsInThePagesArray) {
    const auto third = source->rows[2];
    drag(2, 10);
    // The drag ends at y = 10, inside row 0, so C passes B and then A.
    EXPECT_EQ(source->order(), "CABDE");
    EXPECT_EQ(source->rows[0], third);  // the same object, moved
    EXPECT_TRUE(source->styled);
    ASSERT_FALSE(source->events.empty());
    EXPECT_EQ(source->events.back(), "end 0");
    EXPECT_FALSE(table->isMoving());
    EXPECT_FALSE(table->snapshot());
    for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHidden());
}

TEST_F(MovableCellTableViewTest, DraggingDownPassesEachRowOnce) {
    // A height of 190 lies in row 3, so A moves down three places, and each move starts from the
    // row the previous one reached.
    drag(0, 190);
    EXPECT_EQ(source->order(), "BCDAE");
    EXPECT_EQ(source->events, (std::vector<std::string>{"move 0>1", "move 1>2", "move 2>3", "end 3"}));
}

TEST_F(MovableCellTableViewTest, TheCopyFloatsStyledWhileTheRowIsHidden) {
    // The touches are sent by hand here, not through drag(), since the state to check exists just
    // between the press and the lift.
    UIEventInjector fingers(window);
    fingers.touchDown(CGPointMake(100, 75));
    UIEventInjector::advance(1.05);
    ASSERT_TRUE(table->isMoving());
    auto copy = table->snapshot();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->superview(), table);
    EXPECT_EQ(copy->layer()->cornerRadius(), 10);
    EXPECT_TRUE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0))->isHidden());
    fingers.touchUp();
    UIEventInjector::advance(0.1);
    // A lift without a drag still ends the move, but no move is logged and the order stays.
    EXPECT_EQ(source->events, (std::vector<std::string>{"end 1"}));
    EXPECT_EQ(source->order(), "ABCDE");
}

TEST_F(MovableCellTableViewTest, AShortPressOrAPinnedRowMovesNothing) {
    drag(1, 10, 0.6);  // shorter than the 1 s minimum: a scroll, no move
    EXPECT_EQ(source->order(), "ABCDE");
    EXPECT_TRUE(source->events.empty());
    source->pinned = 3;
    // The hold is long enough this time, so the source's refusal is what keeps the row down, and
    // neither a move nor an end is logged.
    drag(3, 10);
    EXPECT_EQ(source->order(), "ABCDE");
    EXPECT_TRUE(source->events.empty());
    EXPECT_EQ(table->longPressGesture()->minimumPressDuration(), 1);
}

}  // namespace
