// The string picker on a shown key window: one and several columns, selections held inside their columns,
// done hands the selection over and closes, cancel and the backdrop only close, and the style reaches the views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringPicker/StringPickerView.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

// Rows are padded to two digits, so a row's text matches its index: numbered(24) runs from "00" to
// "23", and row 8 reads "08".
std::vector<std::string> numbered(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) rows.push_back((i < 10 ? "0" : "") + std::to_string(i));
    return rows;
}

class StringPickerViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    StringPickerView::Ptr picker(StringPickerMode mode) {
        auto view = NSAlloc<StringPickerView>();
        view->initWithPickerMode(mode);
        return view;
    }
    // Seven columns: hours at index 2, a lone ":" at 3 and minutes at 4, with two single-row blank
    // columns on either side. The tests below address columns by these indexes.
    std::vector<std::vector<std::string>> clockColumns() {
        return {{""}, {""}, numbered(24), {":"}, numbered(60), {""}, {""}};
    }
};

TEST_F(StringPickerViewTest, OneColumnHandsOverTheChosenRowAndCloses) {
    auto view = picker(StringPickerModeSingle);
    view->setDataSourceArr({"Cruise", "Trail", "Keep watch"});
    view->setSelectIndex(1);
    std::vector<StringPickerResult> got;
    // Results are collected in a list and not just kept, so a block called twice would fail the
    // size check.
    view->setResultModelBlock([&](const StringPickerResult& result) { got.push_back(result); });
    view->show();
    ASSERT_TRUE(view->isShowing());
    EXPECT_EQ(view->pickerView()->selectedRowInComponent(0), 1);
    input->tap(view->doneButton());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].index, 1);
    EXPECT_EQ(got[0].value, "Trail");
    EXPECT_FALSE(view->isShowing());
}

TEST_F(StringPickerViewTest, ColumnsHandOverOneResultEach) {
    auto view = picker(StringPickerModeMulti);
    view->setColumns(clockColumns());
    // One index per column, in column order: row 22 of the hours and row 30 of the minutes.
    view->setSelectIndexs({0, 0, 22, 0, 30, 0, 0});
    std::vector<StringPickerResult> got;
    view->setResultModelArrayBlock([&](const std::vector<StringPickerResult>& results) { got = results; });
    view->show();
    EXPECT_EQ(view->pickerView()->numberOfComponents(), 7);
    EXPECT_EQ(view->pickerView()->selectedRowInComponent(4), 30);
    input->tap(view->doneButton());
    // Columns with a single fixed row report as well, so a result's position equals its column's
    // index: hours are got[2] and minutes got[4], not 0 and 1.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[2].value, "22");
    EXPECT_EQ(got[3].value, ":");
    EXPECT_EQ(got[4].index, 30);
    EXPECT_EQ(got[4].value, "30");
    EXPECT_EQ(got[0].value, "");
}

TEST_F(StringPickerViewTest, SelectionsStayInsideTheirColumns) {
    // Each index is held between 0 and its column's last row: hour 25 becomes 23, minute 70
    // becomes 59, and negatives become 0. A short list is filled up with 0 and surplus entries are
    // dropped.
    const struct {
        const char* name;
        std::vector<NSInteger> asked;
        std::vector<NSInteger> held;
    } cases[] = {
        {"as asked", {0, 0, 8, 0, 5, 0, 0}, {0, 0, 8, 0, 5, 0, 0}},
        {"a device's 25:70", {0, 0, 25, 0, 70, 0, 0}, {0, 0, 23, 0, 59, 0, 0}},
        {"negative", {-4, 0, -1, 0, -100, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {"too few", {0, 0, 9}, {0, 0, 9, 0, 0, 0, 0}},
        {"too many", {0, 0, 1, 0, 2, 0, 0, 9, 9}, {0, 0, 1, 0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        auto view = picker(StringPickerModeMulti);
        view->setColumns(clockColumns());
        view->setSelectIndexs(c.asked);
        // The indexes are already corrected before the picker is shown; the loop after show checks
        // that the wheel was given the same ones.
        EXPECT_EQ(view->selectIndexs(), c.held) << c.name;
        view->show();
        for (size_t i = 0; i < c.held.size(); ++i)
            EXPECT_EQ(view->pickerView()->selectedRowInComponent(NSInteger(i)), c.held[i]) << c.name << " column " << i;
        // Closed before the next case, so that pickers do not pile up on the one window.
        view->dismiss();
    }
    // A one-column picker whose rows shrink keeps its choice on a row that still exists.
    auto single = picker(StringPickerModeSingle);
    single->setDataSourceArr({"a", "b", "c"});
    single->setSelectIndex(2);
    // Index 2 no longer exists with a single row, so the choice moves to 0. With no rows at all it
    // is -1, yet currentResults still has one entry, with an empty value, so reading its first
    // element stays valid.
    single->setDataSourceArr({"a"});
    EXPECT_EQ(single->selectIndex(), 0);
    single->setDataSourceArr({});
    EXPECT_EQ(single->selectIndex(), -1);
    EXPECT_EQ(single->currentResults()[0].value, "");
}

TEST_F(StringPickerViewTest, CancelAndTheBackdropOnlyClose) {
    auto view = picker(StringPickerModeSingle);
    view->setDataSourceArr({"a", "b"});
    int results = 0;
    // The count has to stay 0 through every way of closing used here.
    view->setResultModelBlock([&](const StringPickerResult&) { ++results; });
    view->show();
    input->tap(view->cancelButton());
    EXPECT_FALSE(view->isShowing());
    // The same picker can be shown again after it was cancelled.
    view->show();
    input->tap(view->pickerView());
    EXPECT_TRUE(view->isShowing()) << "a tap on the sheet keeps it";
    // Near the top of the window, above the sheet, so this tap lands on the backdrop.
    input->tap(CGPointMake(20, 40));
    EXPECT_FALSE(view->isShowing());
    EXPECT_EQ(results, 0);
}

TEST_F(StringPickerViewTest, TurningAWheelChangesTheResult) {
    auto view = picker(StringPickerModeMulti);
    view->setColumns(clockColumns());
    // No selection was set, so every column starts at row 0 and one turn of the hours must give
    // "01".
    view->show();
    // Converting to a null view gives window coordinates, the ones the tap is made in.
    const CGRect wheel = view->pickerView()->convertRectToView(view->pickerView()->bounds(), nullptr);
    // The columns share the width equally, so 2.5 widths from the left edge is the middle of
    // column 2, the hours.
    const CGFloat columnWidth = wheel.size.width / 7;
    // A tap one row below the middle of the hour column turns it to the next row.
    input->tap(CGPointMake(wheel.origin.x + columnWidth * 2.5, CGRectGetMidY(wheel) + 36));
    // Time is moved on before the result is read, so that the turn has been carried out.
    UIEventInjector::advance(1);
    EXPECT_EQ(view->currentResults()[2].value, "01");
    EXPECT_EQ(view->selectIndexs()[2], 1);
}

// The wheel shows whole rows only: every row it draws lies inside the wheel or wholly outside it, the selected
// one in the wheel's middle (where the band is), and the large selected font fits its row.
TEST_F(StringPickerViewTest, TheWheelShowsWholeRowsWithTheSelectedOneInTheBand) {
    // Besides the clock, a short column is tried on its first and on its last row, where there are
    // rows on only one side of the selected one.
    for (const auto& [columns, selected] : {std::pair{clockColumns(), std::vector<NSInteger>{0, 0, 8, 0, 30, 0, 0}},
                                            std::pair{std::vector<std::vector<std::string>>{numbered(4)}, std::vector<NSInteger>{0}},
                                            std::pair{std::vector<std::vector<std::string>>{numbered(4)}, std::vector<NSInteger>{3}}}) {
        SCOPED_TRACE(columns.size());
        auto view = picker(columns.size() > 1 ? StringPickerModeMulti : StringPickerModeSingle);
        StringPickerStyle style;
        // 24 * 414 / 375 is about 26.5 points, a harder fit for the row than a plain 24.
        style.selectRowTextFont = UIFont::systemFontOfSize(24 * 414 / 375.0);  // the editor's on a 414-point phone
        view->setPickerStyle(style);
        view->setColumns(columns);
        view->setSelectIndexs(selected);
        view->show();
        // Layout is forced here so that the frames measured below are final.
        window->layoutIfNeeded();
        const auto& wheel = view->pickerView();
        const CGRect inside = wheel->bounds();
        size_t shown = 0;
        for (NSInteger component = 0; component < NSInteger(columns.size()); ++component)
            for (NSInteger row = 0; row < NSInteger(columns[size_t(component)].size()); ++row) {
                // Rows without a visible label are passed over.
                auto label = std::dynamic_pointer_cast<UILabel>(wheel->viewForRow(row, component));
                if (!label || label->isHidden()) continue;
                const CGRect frame = label->convertRectToView(label->bounds(), wheel);
                // The 0.01 allows for rounding. A label that is neither within nor beyond is cut
                // by the wheel's top or bottom edge.
                const bool within = CGRectGetMinY(frame) >= -0.01 && CGRectGetMaxY(frame) <= inside.size.height + 0.01;
                const bool beyond = CGRectGetMaxY(frame) <= 0.01 || CGRectGetMinY(frame) >= inside.size.height - 0.01;
                EXPECT_TRUE(within || beyond) << "row " << row << " of " << component << " stands over an edge";
                shown += within;
                if (row != selected[size_t(component)]) continue;
                EXPECT_NEAR(CGRectGetMidY(frame), inside.size.height / 2, 0.01) << "the selected row in the middle";
                EXPECT_LE(label->intrinsicContentSize().height, StringPickerView::rowHeight) << "its text fits the row";
            }
        // Without this, a wheel that drew no labels at all would pass, since the loop would skip
        // every row.
        EXPECT_GT(shown, 0u);
        view->dismiss();
    }
}

TEST_F(StringPickerViewTest, TheStyleReachesTheViews) {
    auto view = picker(StringPickerModeMulti);
    StringPickerStyle style;
    style.separatorColor = UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 0.5);
    style.doneTextColor = UIColor::colorWithRed(0x46 / 255.0, 0xB2 / 255.0, 1, 1);
    style.titleTextColor = UIColor::blackColor();
    style.titleTextFont = UIFont::systemFontOfSize(17);
    style.selectRowTextFont = UIFont::systemFontOfSize(24);
    style.topCornerRadius = 14;
    // The style is set before the columns and before show, so the views have to pick it up when
    // they are built or laid out.
    view->setPickerStyle(style);
    view->setTitle("");
    view->setColumns(clockColumns());
    view->setSelectIndexs({0, 0, 8, 0, 30, 0, 0});
    view->show();
    EXPECT_EQ(view->sheetView()->layer()->cornerRadius(), 14);
    // Only the two corners at the smaller y are rounded, the top ones; the bottom of the sheet
    // stays square.
    EXPECT_EQ(view->sheetView()->layer()->maskedCorners(), unsigned(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner));
    EXPECT_TRUE(view->doneButton()->titleColorForState(UIControlStateNormal)->isEqual(style.doneTextColor));
    // Row 8 of column 2 is the selected hour and has the large font; row 9, its neighbour, must be
    // smaller.
    auto selected = std::dynamic_pointer_cast<UILabel>(view->pickerView()->viewForRow(8, 2));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->font()->pointSize(), 24);
    auto other = std::dynamic_pointer_cast<UILabel>(view->pickerView()->viewForRow(9, 2));
    ASSERT_TRUE(other);
    EXPECT_LT(other->font()->pointSize(), 24);
    // The sheet's top edge lies in the lower half of the window.
    EXPECT_GT(view->sheetView()->frame().origin.y, window->bounds().size.height / 2) << "a bottom sheet";
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("StringPickerView-clock.png"), 2));
}

}  // namespace
