/*
 * Turns a two-wheel picker by code and by injected touches, and checks that the chosen row comes
 * to rest in the centre band. One object serves as data source and delegate: it supplies the row
 * counts and the titles or views, and logs each selection it is told of. The tests change its
 * fields, show the picker, then compare scroll offsets and row centres with a row height of 32 and
 * a picker height of 216.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"

namespace {

class Wheels : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // One entry per wheel, so the size of this vector is also the number of wheels.
    std::vector<NSInteger> rows{100, 12};
    std::vector<std::string> log;
    bool custom = false;
    int viewsMade = 0, viewsReused = 0;

    NSInteger numberOfComponentsInPickerView(UIPickerView&) override { return NSInteger(rows.size()); }
    NSInteger numberOfRowsInComponent(UIPickerView&, NSInteger c) override { return rows[size_t(c)]; }
    std::string titleForRow(UIPickerView&, NSInteger row, NSInteger c) override {
        return (c == 0 ? "Camera " : "Channel ") + std::to_string(row);
    }
    UIView::Ptr viewForRow(UIPickerView&, NSInteger row, NSInteger, const UIView::Ptr& reusing) override {
        // Given null, the picker makes its own label from titleForRow, which is where "Camera 40"
        // comes from.
        if (!custom) return nullptr;
        // The cast gives null when there is nothing to reuse or the view is no label; both cases
        // count as a new view.
        auto label = NSDynamicCast<UILabel>(reusing);
        if (label) ++viewsReused;
        else {
            ++viewsMade;
            label = NSAlloc<UILabel>();
            label->initWithFrame(CGRectZero);
        }
        label->setText("Row " + std::to_string(row));
        return label;
    }
    void didSelectRow(UIPickerView&, NSInteger row, NSInteger c) override {
        log.push_back(std::to_string(row) + " in " + std::to_string(c));
    }
};

class Pickers : public NimbravaTest::KeyWindowTest<> {
protected:
    Pickers() {
        // Set in the constructor so that the values are in place before the base SetUp runs.
        whiteWindow = false;
        frontmostInput = true;
        settleTime = 10;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The height passed is 0; the picker takes its own 216, which puts the band's centre at
        // 108.
        picker = UIPickerView::pickerViewWithFrame(CGRectMake(0, 200, 375, 0));
    }
    void show() {
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        window->addSubview(picker);
        window->layoutIfNeeded();
    }
    // The row whose centre is at the band's centre.
    CGFloat centreOfRowInPicker(NSInteger row, NSInteger component) {
        // The centre is converted from the row's superview to the picker, so the scroll position
        // is taken in. A row without a view gives -1, which cannot match an expected 108.
        auto view = picker->viewForRow(row, component);
        return view ? view->superview()->convertPointToView(view->center(), picker).y : -1;
    }

    UIPickerView::Ptr picker;
    std::shared_ptr<Wheels> wheels = std::make_shared<Wheels>();
};

TEST_F(Pickers, SelectRowPutsTheRowInTheBand) {
    show();
    EXPECT_EQ(picker->frame().size.height, 216);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 100);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(centreOfRowInPicker(0, 0), 108);

    picker->selectRow(40, 0, false);
    picker->selectRow(99, 1, false);  // clamped to the last row
    window->layoutIfNeeded();
    EXPECT_EQ(picker->selectedRowInComponent(0), 40);
    EXPECT_EQ(picker->selectedRowInComponent(1), 11);
    // Row 40 starts at 40 · 32 = 1280 and the band starts (216 - 32) / 2 = 92 below the picker's
    // top, so the offset is 1188. By the same sum row 0 rests at -92.
    EXPECT_EQ(picker->scrollViewForComponent(0)->contentOffset().y, 40 * 32 - (216 - 32) / 2);
    EXPECT_EQ(centreOfRowInPicker(40, 0), 108);
    EXPECT_EQ(centreOfRowInPicker(11, 1), 108);
    auto label = NSDynamicCast<UILabel>(picker->viewForRow(40, 0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Camera 40");
    // Rows away from the centre fade and shrink.
    auto away = picker->viewForRow(37, 0);
    ASSERT_TRUE(away);
    EXPECT_EQ(label->alpha(), 1);
    EXPECT_LT(away->alpha(), 0.5);
    EXPECT_LT(away->transform().a, 1);
    EXPECT_TRUE(wheels->log.empty());  // selectRow tells no delegate

    // Fewer rows after a reload: the selection is clamped.
    wheels->rows[0] = 10;
    picker->reloadComponent(0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    EXPECT_EQ(centreOfRowInPicker(9, 0), 108);
}

TEST_F(Pickers, ADragComesToRestOnARowAndSelectsItOnce) {
    show();
    auto wheel = picker->scrollViewForComponent(0);
    struct Case {
        const char* what;
        CGFloat from, to;
        NSTimeInterval duration;
    };
    // Both drags stay at x 90, on the first wheel. The second starts from the row where the first
    // stopped, so it has rows to turn back to.
    for (auto& c : std::vector<Case>{{"a flick up", 380, 260, 0.1}, {"a slow drag down", 300, 340, 1.0}}) {
        SCOPED_TRACE(c.what);
        wheels->log.clear();
        NSInteger before = picker->selectedRowInComponent(0);
        input->pan(CGPointMake(90, c.from), CGPointMake(90, c.to), 10, c.duration);
        UIEventInjector::advance(5);
        // Adding the 92 points above the band turns the offset into a distance from row 0: no
        // remainder by 32 means a row is aligned, and the quotient is that row.
        CGFloat offset = wheel->contentOffset().y + (216 - 32) / 2;
        EXPECT_EQ(std::fmod(offset, 32), 0) << wheel->contentOffset().y;
        NSInteger row = picker->selectedRowInComponent(0);
        EXPECT_NE(row, before);
        EXPECT_EQ(offset / 32, row);
        // A single entry shows that the rows passed on the way are not reported.
        EXPECT_EQ(wheels->log, std::vector<std::string>{std::to_string(row) + " in 0"});
        EXPECT_EQ(centreOfRowInPicker(row, 0), 108);
    }
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);

    // A tap two rows below the band turns the second wheel to that row.
    wheels->log.clear();
    // Window y 372 is 200 for the picker's top, 108 to the band's centre and 64 for two rows.
    input->tap(CGPointMake(300, 200 + 108 + 64));
    UIEventInjector::advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(wheels->log, std::vector<std::string>{"2 in 1"});
    EXPECT_EQ(centreOfRowInPicker(2, 1), 108);
}

TEST_F(Pickers, CustomRowViewsAreReused) {
    wheels->custom = true;
    show();
    int first = wheels->viewsMade;
    // Row 0 starts 92 points down, which leaves 124 points, just under four rows of 32, so five a
    // wheel is a loose limit.
    EXPECT_LE(first, 2 * 5);  // about half a column of rows shows at the top
    // Makes 34 selections, the last exactly on row 99, with a layout after each so that the rows
    // shown are brought up to date.
    for (NSInteger row = 0; row < 100; row += 3) {
        picker->selectRow(row, 0, false);
        window->layoutIfNeeded();
    }
    EXPECT_LE(wheels->viewsMade, first + 8);
    EXPECT_GT(wheels->viewsReused, 50);
    auto label = NSDynamicCast<UILabel>(picker->viewForRow(99, 0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Row 99");
}

}  // namespace
