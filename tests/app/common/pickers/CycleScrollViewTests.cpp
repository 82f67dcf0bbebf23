/*
 * Checks two endless picker columns, PLXCycleScrollView and QZCCycleScrollView, with one set of
 * tests run for both types. A column keeps seven rows of 40 points and rests at offset 40, so five
 * rows show and one waits hidden at each end. Scrolling past a threshold moves the current page by
 * one, asks the data source for rows again and puts the offset back to 40, which makes the column
 * seem endless. The recording data source logs the indices it is asked for, and the tests compare
 * that log or the row texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/UILabel.h"
#include "support/KeyWindowTest.h"
#include "common/pickers/PLXCycleScrollView.h"
#include "common/pickers/QZCCycleScrollView.h"

namespace {

// The height of 200 shows five rows, and the third of them is the selected one.
constexpr CGRect kColumnFrame{{20, 100}, {60, 200}};  // rows of 40 points
constexpr CGFloat kRow = 40;

// A data source of numbered label rows that records the indices it is asked for.
template <class Column, class Datasource>
class RecordingPages : public Datasource {
public:
    int64_t count = 60;
    std::vector<int64_t> asked;
    int64_t numberOfPages(Column&) override { return count; }
    UIView::Ptr pageAtIndex(int64_t index, Column&) override {
        // Logs each request in order, repeats included, so a test can check exactly which indices
        // the column used.
        asked.push_back(index);
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(0, 0, kColumnFrame.size.width, kRow));
        label->setText(std::to_string(index));
        label->setTextAlignment(NSTextAlignmentCenter);
        return label;
    }
};

template <class Delegate>
class Changes : public Delegate {
public:
    int changes = 0;
    // Counts calls, not pages: the column may report while scrolling even when the page ends up
    // the same.
    void scrollviewDidChangeNumber() override { ++changes; }
};

std::vector<std::string> rowTexts(const UIScrollView::Ptr& scroll) {
    std::vector<std::string> texts;
    for (const auto& view : scroll->subviews()) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        // A row that is not a label shows up as "?" in the comparison instead of crashing on a
        // null pointer.
        texts.push_back(label ? label->text() : "?");
    }
    return texts;
}

std::vector<std::string> texts(std::initializer_list<int> pages) {
    std::vector<std::string> out;
    for (int page : pages) out.push_back(std::to_string(page));
    return out;
}

// Both columns behave alike; each test runs for the two.
template <class ColumnT, class DatasourceT, class DelegateT>
struct Kind {
    using Column = ColumnT;
    using Source = RecordingPages<ColumnT, DatasourceT>;
    using Listener = Changes<DelegateT>;
};
using PLX = Kind<PLXCycleScrollView, PLXCycleScrollViewDatasource, PLXCycleScrollViewDelegate>;
using QZC = Kind<QZCCycleScrollView, QZCCycleScrollViewDatasource, QZCCycleScrollViewDelegate>;

template <class K>
class CycleScrollViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // The delegate is set before any data source, so it is already listening when load() first
    // fills the rows.
    void SetUp() override {
        KeyWindowTest::SetUp();
        column = NSAlloc<typename K::Column>();
        column->initWithFrame(kColumnFrame);
        column->setDelegate(listener);
        window->addSubview(column);
    }
    // The page goes first because setting it alone redraws nothing; assigning the data source then
    // builds the rows around it. The log is emptied before that, so afterwards it holds just the
    // requests of this load and of later scrolling.
    void load(int64_t count, int64_t page) {
        source->count = count;
        source->asked.clear();
        column->setCurrentSelectPage(page);
        column->setDataource(source);
    }
    std::shared_ptr<typename K::Column> column;
    std::shared_ptr<typename K::Source> source = std::make_shared<typename K::Source>();
    std::shared_ptr<typename K::Listener> listener = std::make_shared<typename K::Listener>();
};

using Kinds = testing::Types<PLX, QZC>;
TYPED_TEST_SUITE(CycleScrollViewTest, Kinds);

// In a typed test the fixture is a base that depends on the type parameter, so its members have to
// be reached through this->.
TYPED_TEST(CycleScrollViewTest, SixtyPagesAtPageZeroWrapBackToTheLast) {
    const auto& scroll = this->column->scrollView();
    EXPECT_EQ(scroll->frame(), CGRectMake(0, 0, 60, 200));
    // Seven rows of 40 make 280, and the resting offset of 40 hides the first row. Both are in
    // place before there is a data source.
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(60, 280));
    EXPECT_FALSE(scroll->showsVerticalScrollIndicator());
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 40));

    this->load(60, 0);
    // Row 0 holds the page before the current one. The current page is therefore the top visible
    // row, and the selection in the middle, row 3, is the current page plus two.
    EXPECT_EQ(rowTexts(scroll), texts({59, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(std::static_pointer_cast<UILabel>(scroll->subviews()[3])->text(), "2") << "the selection";
    for (size_t k = 0; k < scroll->subviews().size(); ++k) {
        EXPECT_EQ(scroll->subviews()[k]->frame(), CGRectMake(0, kRow * k, 60, kRow));
    }
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 40));
    EXPECT_EQ(this->column->totalPages(), 60);
}

struct WrapCase {
    int64_t count;
    int64_t page;
    std::vector<int> rows;
};

TYPED_TEST(CycleScrollViewTest, WrapsAtBothEnds) {
    // Row k shows page - 1 + k, wrapped at the ends. With 5 pages at page 4 this gives 3, 4 and
    // then 0 to 4 again. With fewer pages than rows the wrap repeats, as in 3, 0, 1, 2, 3, 0, 1
    // for four pages. A page far past the count is not wrapped at all: 10 pages at 40 ask for 39
    // to 45.
    const WrapCase cases[] = {
        {60, 57, {56, 57, 58, 59, 0, 1, 2}},
        {60, 59, {58, 59, 0, 1, 2, 3, 4}},
        {5, 0, {4, 0, 1, 2, 3, 4, 0}},
        {5, 4, {3, 4, 0, 1, 2, 3, 4}},
        // Beyond the count, indices reach the data source as they are (the year column's own numbering).
        {10, 40, {39, 40, 41, 42, 43, 44, 45}},
        // Fewer pages than rows on screen: every row is one of the pages.
        {4, 0, {3, 0, 1, 2, 3, 0, 1}},
        {3, 2, {1, 2, 0, 1, 2, 0, 1}},
        {2, 1, {0, 1, 0, 1, 0, 1, 0}},
        {1, 0, {0, 0, 0, 0, 0, 0, 0}},
        // ... but far indices still reach the data source as they are, however few the pages: a single
        // row numbered by the year.
        {1, 2024, {2023, 2024, 2025, 2026, 2027, 2028, 2029}},
        {3, 40, {39, 40, 41, 42, 43, 44, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pages at " << c.page);
        this->load(c.count, c.page);
        std::vector<int64_t> expected(c.rows.begin(), c.rows.end());
        // Compares the requests and not the labels, so it also proves that a load asks once per
        // row, from top to bottom.
        EXPECT_EQ(this->source->asked, expected);
    }
}

TYPED_TEST(CycleScrollViewTest, FewPagesNeverReadOutsideTheirRowsWhileScrolling) {
    const auto& scroll = this->column->scrollView();
    // One to four pages are fewer than the five visible rows, so an index has to wrap more than
    // once to stay in range.
    for (int64_t count = 1; count <= 4; ++count) {
        this->load(count, 0);
        for (int step = 0; step < 6; ++step) {
            // An offset of 81 moves one page on and 0 moves one page back, so the steps cross the
            // wrap in both directions.
            scroll->setContentOffset(CGPointMake(0, step % 2 ? 0 : 81));  // down, then up, page by page
        }
        for (int64_t index : this->source->asked) {
            EXPECT_GE(index, 0) << count;
            EXPECT_LT(index, count) << count;
        }
        EXPECT_GE(this->column->curPage(), 0);
        EXPECT_LT(this->column->curPage(), count);
    }
}

TYPED_TEST(CycleScrollViewTest, ASingleRowAtAFarPageScrollsThroughItsOwnNumbers) {
    const auto& scroll = this->column->scrollView();
    this->load(1, 2024);
    EXPECT_EQ(rowTexts(scroll)[3], "2026");
    scroll->setContentOffset(CGPointMake(0, 81));
    // The same offset works twice because the column returned to 40 after the first move. Two
    // moves lead from 2024 to 2026.
    scroll->setContentOffset(CGPointMake(0, 81));
    EXPECT_EQ(this->column->curPage(), 2026);
    EXPECT_EQ(rowTexts(scroll), texts({2025, 2026, 2027, 2028, 2029, 2030, 2031}));
    // Five moves back from 2026 give 2021, and the middle row shows 2021 + 2 = 2023. The numbers
    // run on freely although the count is 1.
    for (int step = 0; step < 5; ++step) scroll->setContentOffset(CGPointMake(0, 0));
    EXPECT_EQ(this->column->curPage(), 2021);
    EXPECT_EQ(rowTexts(scroll)[3], "2023");
}

TYPED_TEST(CycleScrollViewTest, OffsetsPastTheThresholdsMoveOnePage) {
    const auto& scroll = this->column->scrollView();
    this->load(60, 0);
    scroll->setContentOffset(CGPointMake(0, 80));  // exactly two rows: not past
    EXPECT_EQ(this->column->curPage(), 0);
    // The fraction is dropped before comparing, so 80.5 counts as 80 and is not yet past two rows;
    // 81 is the first whole point that moves.
    scroll->setContentOffset(CGPointMake(0, 80.5));  // counted in whole points
    EXPECT_EQ(this->column->curPage(), 0);
    scroll->setContentOffset(CGPointMake(0, 81));
    EXPECT_EQ(this->column->curPage(), 1);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 40));
    EXPECT_EQ(rowTexts(scroll), texts({0, 1, 2, 3, 4, 5, 6}));
    scroll->setContentOffset(CGPointMake(0, 1));
    EXPECT_EQ(this->column->curPage(), 1);
    // Dropping the fraction makes this 0, which is enough to go back a page, while the 1 before it
    // was not.
    scroll->setContentOffset(CGPointMake(0, 0.5));  // below one point
    EXPECT_EQ(this->column->curPage(), 0);
    // One more page back from 0 wraps round to 59.
    scroll->setContentOffset(CGPointMake(0, 0));
    EXPECT_EQ(this->column->curPage(), 59);
    EXPECT_EQ(rowTexts(scroll), texts({58, 59, 0, 1, 2, 3, 4}));
    EXPECT_GT(this->listener->changes, 0);
}

TYPED_TEST(CycleScrollViewTest, DragsMovePagesOrSpringBack) {
    const auto& scroll = this->column->scrollView();
    this->load(60, 10);
    // The middle of the column in window coordinates, which spans 20 to 80 across and 100 to 300
    // down.
    const CGPoint centre{50, 200};
    // Up by a row and a half: past two rows once, then back to rest.
    this->input->pan(centre, {50, 200 - 60}, 12, 0.6);
    // Gives the column time to come to rest, so the offset below is the settled one and not a
    // point of the drag.
    UIEventInjector::advance(2);
    EXPECT_EQ(this->column->curPage(), 11);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 40));
    EXPECT_EQ(std::static_pointer_cast<UILabel>(scroll->subviews()[3])->text(), "13");

    // Down by more than a row: the offset reaches the top, one page back.
    this->input->pan(centre, {50, 200 + 60}, 12, 0.6);
    UIEventInjector::advance(2);
    EXPECT_EQ(this->column->curPage(), 10);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 40));

    // A short drag springs back without a change.
    const int before = this->listener->changes;
    // Moving 25 points takes the offset from 40 to 65 at most, short of the 80 needed to change
    // the page.
    this->input->pan(centre, {50, 200 - 25}, 10, 0.6);
    // Read before time moves on, to show that the drag really shifted the rows and that it is the
    // column that brings them back.
    EXPECT_NE(scroll->contentOffset(), CGPointMake(0, 40));
    UIEventInjector::advance(2);
    EXPECT_EQ(this->column->curPage(), 10);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 40));
    // The listener hears of this drag although the page is still 10, so a call to it does not mean
    // that the page changed.
    EXPECT_GT(this->listener->changes, before);
}

TYPED_TEST(CycleScrollViewTest, RestylesTheVisibleRows) {
    const auto& scroll = this->column->scrollView();
    this->load(60, 0);
    scroll->setContentOffset(CGPointMake(0, 60));  // still within the resting row: no restyle
    EXPECT_EQ(std::static_pointer_cast<UILabel>(scroll->subviews()[3])->font()->pointSize(), 17);
    // Above the resting offset of 40 but not yet at 0, so the rows are restyled without a page
    // change that would replace them.
    scroll->setContentOffset(CGPointMake(0, 30));
    // Sizes for rows 1 to 5, the visible ones, largest in the middle.
    const CGFloat sizes[] = {14, 16, 18, 16, 14};
    const bool plx = std::is_same_v<TypeParam, PLX>;
    // The two columns differ only in their greys here: one uses light grey for all four outer
    // rows, the other a darker grey next to the middle than at the edges.
    const auto outer = plx ? UIColor::lightGrayColor() : UIColor::colorWithRed(186 / 255.0, 186 / 255.0, 186 / 255.0, 1);
    const auto near = plx ? UIColor::lightGrayColor() : UIColor::colorWithRed(113 / 255.0, 113 / 255.0, 113 / 255.0, 1);
    for (int i = 1; i <= 5; ++i) {
        auto label = std::static_pointer_cast<UILabel>(scroll->subviews()[i]);
        EXPECT_EQ(label->font()->pointSize(), sizes[i - 1]) << i;
        const auto& colour = i == 3 ? UIColor::blackColor() : (i == 2 || i == 4) ? near : outer;
        EXPECT_TRUE(label->textColor()->isEqual(colour)) << i;
    }
}

TYPED_TEST(CycleScrollViewTest, SettingThePageAloneChangesNothingOnScreen) {
    const auto& scroll = this->column->scrollView();
    this->load(60, 0);
    this->column->setCurrentSelectPage(30);
    EXPECT_EQ(rowTexts(scroll), texts({59, 0, 1, 2, 3, 4, 5}));
    // The page set before is picked up only now: 30 gives rows 29 to 35.
    this->column->reloadData();
    EXPECT_EQ(rowTexts(scroll), texts({29, 30, 31, 32, 33, 34, 35}));
    // No pages: the rows stay.
    this->source->count = 0;
    this->column->reloadData();
    EXPECT_EQ(rowTexts(scroll), texts({29, 30, 31, 32, 33, 34, 35}));
    // Reads 60, the count from the loads that had pages, although the current page is 30 and the
    // source now reports none.
    EXPECT_EQ(this->column->oldPage(), 60);
}

TYPED_TEST(CycleScrollViewTest, ViewContentReplacesRowOneOfTheCurrentPage) {
    const auto& scroll = this->column->scrollView();
    this->load(60, 5);
    auto marker = NSNew<UILabel>();
    marker->setText("x");
    // The marker brings its own frame, placed where row 1 lies, as it takes over that row.
    marker->setFrame(CGRectMake(0, kRow, 60, kRow));
    // The index has to equal the current page, 5. With 4 the call is ignored and row 1 keeps its
    // text.
    this->column->setViewContent(marker, 4);
    EXPECT_EQ(rowTexts(scroll)[1], "5") << "not the current page";
    this->column->setViewContent(marker, 5);
    EXPECT_EQ(rowTexts(scroll), (std::vector<std::string>{"4", "x", "6", "7", "8", "9", "10"}));
}

TEST(PLXCycleScrollViewTest, TapTellsTheDelegateTheCurrentPage) {
    struct Clicks : PLXCycleScrollViewDelegate {
        std::vector<int64_t> pages;
        void didClickPage(PLXCycleScrollView&, int64_t index) override { pages.push_back(index); }
    };
    auto column = NSAlloc<PLXCycleScrollView>();
    column->initWithFrame(kColumnFrame);
    auto clicks = std::make_shared<Clicks>();
    column->setDelegate(clicks);
    column->setCurrentSelectPage(7);
    // Called directly with no recognizer. The delegate gets the current page, 7, which needs
    // neither a data source nor any rows.
    column->handleTap(nullptr);
    EXPECT_EQ(clicks->pages, (std::vector<int64_t>{7}));
    // The column installs no recognizer of its own, so a tap arrives only if the owner passes it
    // on.
    EXPECT_TRUE(column->gestureRecognizers().empty());
}

}  // namespace
