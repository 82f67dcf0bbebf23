// The tab strip on a key window: cells as wide as their titles (at least cellWidth) between the content insets,
// fixed or shared gaps, the indicator under the selected cell, the question before a tap selects and the reports
// of taps and of selections made by code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CategoryView/CategoryTitleView.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UILabel.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

// Records what the strip reports, in order of arrival, and answers its question with one switch.
// Taps should fill all three lists; a selection made by code should reach only `selected`, with
// byUser false.
class Listener : public CategoryViewDelegate {
public:
    // The index is stored before the answer is given, so refused taps are counted in `asked` too.
    bool categoryViewCanClickItemAtIndex(CategoryTitleView&, NSInteger index) override {
        asked.push_back(index);
        return allow;
    }
    void categoryViewDidClickSelectedItemAtIndex(CategoryTitleView&, NSInteger index) override { clicked.push_back(index); }
    void categoryViewDidSelectItemAtIndex(CategoryTitleView&, NSInteger index, bool byUser) override {
        selected.emplace_back(index, byUser);
    }
    bool allow = true;
    std::vector<NSInteger> asked, clicked;
    std::vector<std::pair<NSInteger, bool>> selected;
};

class CategoryTitleViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // Builds a strip of five titles in the test window, with one line indicator 24 wide and 2
    // high. It does not reload: each test first sets its spacing and widths, then calls reloadData
    // itself and, where it checks frames, lays out the window.
    CategoryTitleView::Ptr strip(CGFloat width = 375) {
        auto view = NSAlloc<CategoryTitleView>();
        view->initWithFrame(CGRectMake(0, 100, width, 40));
        view->setTitles({"One", "Second tab", "3", "Fourth", "Five"});
        view->setTitleFont(UIFont::systemFontOfSize(14));
        view->setTitleSelectedFont(UIFont::systemFontOfSize(14, UIFontWeightMedium));
        view->setTitleColor(UIColor::blackColor());
        view->setTitleSelectedColor(UIColor::blueColor());
        view->setDelegate(listener);
        auto line = NSAlloc<CategoryIndicatorLineView>();
        line->initWithFrame(CGRectZero);
        line->setIndicatorColor(UIColor::blueColor());
        line->setIndicatorWidth(24);
        line->setIndicatorHeight(2);
        view->setIndicators({line});
        window->addSubview(view);
        return view;
    }
    // Measures a title apart from the strip, with the same 14 point system font that strip() sets,
    // so the expected widths do not come from the code under test.
    static CGFloat textWidth(const std::string& text, UIFontWeight weight) {
        return NSStringDrawing::sizeWithAttributes(text, {{NSFontAttributeName, UIFont::systemFontOfSize(14, weight)}}).width;
    }
    // GoogleTest builds a new fixture object for each test, so the lists start empty every time.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(CategoryTitleViewTest, CellsTakeTheirTitlesWidthAtLeastTheCellWidthBetweenTheInsets) {
    auto view = strip();
    view->setAverageCellSpacingEnabled(false);
    view->setCellSpacing(10);
    view->setCellWidth(45);
    view->setContentEdgeInsetLeft(20);
    view->setContentEdgeInsetRight(20);
    view->reloadData();
    window->layoutIfNeeded();
    const auto& items = view->items();
    ASSERT_EQ(items.size(), 5u);
    // Running left edge of the next expected cell; it starts at the left inset.
    CGFloat x = 20;
    const char* titles[] = {"One", "Second tab", "3", "Fourth", "Five"};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        // The wider of the normal and the selected font decides, rounded up to a whole point, so a
        // cell need not change its width when it becomes selected. A title narrower than 45 gets
        // 45.
        const CGFloat wanted = std::max<CGFloat>(45, std::ceil(std::max(textWidth(titles[i], UIFontWeightRegular),
                                                                         textWidth(titles[i], UIFontWeightMedium))));
        EXPECT_DOUBLE_EQ(view->preferredCellWidthAtIndex(NSInteger(i)), wanted);
        EXPECT_DOUBLE_EQ(items[i]->frame().origin.x, x);
        EXPECT_DOUBLE_EQ(items[i]->frame().size.width, wanted);
        EXPECT_DOUBLE_EQ(items[i]->frame().size.height, 40);
        x += wanted + 10;
    }
    // After the loop x also holds a gap behind the last cell, which comes off before the right
    // inset goes on. If all five cells were 45 wide, x would end at 20 + 5 * 55 = 295 and the
    // content would be 295 - 10 + 20 = 305.
    EXPECT_DOUBLE_EQ(view->contentSize().width, x - 10 + 20);
    EXPECT_DOUBLE_EQ(view->preferredCellWidthAtIndex(2), 45) << "a short title keeps the least width";
    // Index 9 lies past the five titles and yields 0 instead of the least width.
    EXPECT_DOUBLE_EQ(view->preferredCellWidthAtIndex(9), 0);

    // The increment counts at the next question, without a reload, and is added after the
    // rounding. The expected value leaves out the least width of 45, so it relies on this title
    // being wider than that.
    view->setCellWidthIncrement(6);
    EXPECT_DOUBLE_EQ(view->preferredCellWidthAtIndex(1),
                     std::ceil(std::max(textWidth("Second tab", UIFontWeightRegular), textWidth("Second tab", UIFontWeightMedium))) + 6);
}

TEST_F(CategoryTitleViewTest, SharedGapsFillTheWidthOnlyWhenEnabledAndTheCellsFit) {
    auto view = strip();
    view->setAverageCellSpacingEnabled(true);
    view->setCellSpacing(5);
    view->reloadData();
    window->layoutIfNeeded();
    const auto& items = view->items();
    EXPECT_DOUBLE_EQ(items.front()->frame().origin.x, 0);
    // The first cell starts at 0 and the last ends at 375, so the free width is shared by the four
    // gaps between five cells and none goes to the edges. Cells adding up to 175 would get gaps of
    // (375 - 175) / 4 = 50.
    EXPECT_NEAR(CGRectGetMaxX(items.back()->frame()), 375, 1e-9);
    const CGFloat gap = items[1]->frame().origin.x - CGRectGetMaxX(items[0]->frame());
    EXPECT_GT(gap, 5);
    // The first and last gaps must match; the small tolerance allows for rounding in the division
    // and in adding up the positions.
    EXPECT_NEAR(items[4]->frame().origin.x - CGRectGetMaxX(items[3]->frame()), gap, 1e-9);

    // Too narrow to share: the fixed gap, and the strip scrolls.
    auto narrow = strip(120);
    narrow->setAverageCellSpacingEnabled(true);
    narrow->setCellSpacing(5);
    narrow->reloadData();
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(narrow->items()[1]->frame().origin.x - CGRectGetMaxX(narrow->items()[0]->frame()), 5);
    EXPECT_GT(narrow->contentSize().width, 120);
}

TEST_F(CategoryTitleViewTest, TheIndicatorStandsCentredUnderTheSelectedCell) {
    auto view = strip();
    view->setAverageCellSpacingEnabled(false);
    view->reloadData();
    window->layoutIfNeeded();
    const auto& line = view->indicators().front();
    // The order moves the line to the right and then back to the left. No layout pass runs between
    // selecting and checking, so selectItemAtIndex itself has to place the line.
    for (NSInteger index : {0, 3, 1}) {
        view->selectItemAtIndex(index);
        const CGRect cell = view->items()[size_t(index)]->frame();
        EXPECT_DOUBLE_EQ(CGRectGetMidX(line->frame()), CGRectGetMidX(cell));
        EXPECT_DOUBLE_EQ(line->frame().size.width, 24);
        EXPECT_DOUBLE_EQ(CGRectGetMaxY(line->frame()), 40);
    }
    // The margin lifts the line from the strip's lower edge: 40 - 3 = 37. The selection that
    // follows places the line with both new values.
    line->setVerticalMargin(3);
    line->setIndicatorWidth(0);
    view->selectItemAtIndex(2);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(line->frame()), 37);
    EXPECT_DOUBLE_EQ(line->frame().size.width, view->items()[2]->frame().size.width) << "0: the cell's own width";
    EXPECT_TRUE(view->items()[2]->isSelected());
    EXPECT_FALSE(view->items()[0]->isSelected());
    EXPECT_EQ(view->items()[2]->titleLabel()->font()->weight(), UIFontWeightMedium);
}

TEST_F(CategoryTitleViewTest, ATapIsAskedAboutFirstAndReportedAsAClick) {
    auto view = strip();
    view->setAverageCellSpacingEnabled(false);
    view->reloadData();
    window->layoutIfNeeded();
    // The tap goes through the input helper as a touch on the cell, and the run loop is then
    // drained so that work queued by the tap is done before the lists are read.
    input->tap(view->items()[3]);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(listener->asked, (std::vector<NSInteger>{3}));
    EXPECT_EQ(listener->clicked, (std::vector<NSInteger>{3}));
    EXPECT_EQ(listener->selected, (std::vector<std::pair<NSInteger, bool>>{{3, true}}));
    EXPECT_EQ(view->selectedIndex(), 3);

    // With the answer now no, the question is still put, but neither the click list nor the
    // selected index may change.
    listener->allow = false;
    input->tap(view->items()[1]);
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_EQ(listener->asked, (std::vector<NSInteger>{3, 1}));
    EXPECT_EQ(listener->clicked, (std::vector<NSInteger>{3})) << "a refused tap reports nothing";
    EXPECT_EQ(view->selectedIndex(), 3);

    // `allow` is still false here, so this also shows that the delegate's refusal does not bind a
    // selection made by code.
    view->selectItemAtIndex(1);
    EXPECT_EQ(view->selectedIndex(), 1);
    EXPECT_EQ(listener->selected.back(), (std::pair<NSInteger, bool>{1, false})) << "code selects without asking";
    EXPECT_EQ(listener->asked.size(), 2u);
    // Only indexes 0 to 4 exist; 7 is ignored and the selection stays at 1, not moved to the last
    // cell.
    view->selectItemAtIndex(7);
    EXPECT_EQ(view->selectedIndex(), 1);
}

TEST_F(CategoryTitleViewTest, AReloadKeepsASelectionThatStillExists) {
    auto view = strip();
    view->reloadData();
    // Index 4 is the last of five titles. With two titles left it no longer exists, and the
    // selection is expected at 1, the new last one.
    view->selectItemAtIndex(4);
    view->setTitles({"A", "B"});
    view->reloadData();
    EXPECT_EQ(view->items().size(), 2u);
    EXPECT_EQ(view->selectedIndex(), 1);
    // With no titles there is no cell to stand under, so the indicator has to be hidden, not left
    // at its former place.
    view->setTitles({});
    view->reloadData();
    EXPECT_TRUE(view->indicators().front()->isHidden());
}

}  // namespace
