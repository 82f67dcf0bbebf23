// The two-choice cell of the record plan and the quick time segments: which button a row's value selects, the
// borders, what a tap writes for each key, and the selected button taking no taps.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "settings/cloud/SADeviceRecordTypeCell.h"
#include "support/RunLoopTest.h"

namespace {

// Gives the colour in the form a layer's border has, so the two can be compared directly.
CGColor recordTypeHexColor(const char* text) { return LVColor::lv_colorWithHexString(text)->CGColor(); }

// The row is kept beside the cell, so a test can tap a button and then read from the row's
// dictionary what the cell wrote.
class SADeviceRecordTypeCellTest : public NimbravaTest::RunLoopTest {
protected:
    // Makes a new row on each call, which takes the place of the last one in the fixture. The
    // block is set after the model, so callBacks counts nothing from filling the cell, and the
    // layout comes last so that the buttons have their frames.
    SADeviceRecordTypeCell::Ptr cellFor(const std::string& key, const PlistValue& value) {
        row = NSNew<SADeviceSetModel>();
        row->contentKey = key;
        row->setDict({{key, value}});
        auto cell = NSAlloc<SADeviceRecordTypeCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceRecordTypeCell");
        cell->setFrame(CGRectMake(0, 0, 375, 96));
        cell->setModel(row);
        cell->setCallBackBlock([this] { ++callBacks; });
        cell->layoutIfNeeded();
        return cell;
    }
    // Which button shows as chosen, by selection and border together: 0 none, 1 the first, 2 the second.
    static int chosen(const SADeviceRecordTypeCell& cell) {
        // Selection, border and selectBtn() must tell the same story. Any mix, such as a selected
        // button with a grey border or two selected buttons, gives -1, which no test expects.
        const CGColor on = recordTypeHexColor("#46B2FF"), off = recordTypeHexColor("#F1F2F5");
        const bool first = cell.firstBtn()->isSelected() && cell.firstBtn()->layer()->borderColor() == on;
        const bool second = cell.secondBtn()->isSelected() && cell.secondBtn()->layer()->borderColor() == on;
        if (first && !second && cell.secondBtn()->layer()->borderColor() == off && cell.selectBtn() == cell.firstBtn()) return 1;
        if (second && !first && cell.firstBtn()->layer()->borderColor() == off && cell.selectBtn() == cell.secondBtn()) return 2;
        // With nothing chosen only the selection is looked at; the borders are not checked in this
        // case.
        if (!cell.firstBtn()->isSelected() && !cell.secondBtn()->isSelected() && !cell.selectBtn()) return 0;
        return -1;
    }

    SADeviceSetModel::Ptr row;
    int callBacks = 0;
};

TEST_F(SADeviceRecordTypeCellTest, ARowsValueSelectsItsButton) {
    // A value counts only for its own key: the number 1 selects nothing for "recordType", nor does
    // "ALL_DAY" for the quick kind. The quick kind also takes its number as text, so "2" selects
    // the second button.
    const struct Case {
        const char* key;
        PlistValue value;
        int chosen;
    } cases[] = {
        {"recordType", PlistValue("ALL_DAY"), 1},
        {"recordType", PlistValue("DAY_PARTING"), 2},
        {"recordType", PlistValue("STOP"), 0},
        {"recordType", PlistValue(1LL), 0},
        {"quickRecordSetType", PlistValue(1LL), 1},
        {"quickRecordSetType", PlistValue(2LL), 2},
        {"quickRecordSetType", PlistValue("2"), 2},
        {"quickRecordSetType", PlistValue(3LL), 0},
        {"quickRecordSetType", PlistValue("ALL_DAY"), 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.key) + " " + item.value.description());
        auto cell = cellFor(item.key, item.value);
        EXPECT_EQ(chosen(*cell), item.chosen);
        // The tags are the same whatever the key and the value, and they equal the numbers the
        // quick kind writes.
        EXPECT_EQ(cell->firstBtn()->tag(), 1);
        EXPECT_EQ(cell->secondBtn()->tag(), 2);
    }
}

// The same two buttons serve both keys, while the captions belong to the record kinds alone and
// are hidden for the quick ones.
TEST_F(SADeviceRecordTypeCellTest, EachKeyTitlesItsChoices) {
    auto plan = cellFor("recordType", PlistValue("ALL_DAY"));
    EXPECT_EQ(plan->allDayLab()->titleForState(UIControlStateNormal), NSLocalizedString("device_allDays_record_sub", ""));
    EXPECT_EQ(plan->segmentLab()->titleForState(UIControlStateNormal), NSLocalizedString("device_record_selectTime", ""));
    EXPECT_FALSE(plan->allDayLab()->isHidden());
    auto quick = cellFor("quickRecordSetType", PlistValue(1LL));
    EXPECT_EQ(quick->firstBtn()->titleForState(UIControlStateNormal), NSLocalizedString("device_normal_mode", ""));
    EXPECT_EQ(quick->secondBtn()->titleForState(UIControlStateNormal), NSLocalizedString("device_workDay_mode", ""));
    EXPECT_TRUE(quick->allDayLab()->isHidden()) << "the record kinds' captions say nothing of the quick kinds";
    // The choices stand side by side inside the cell.
    EXPECT_LT(CGRectGetMaxX(quick->firstBtn()->frame()), quick->secondBtn()->frame().origin.x);
    EXPECT_LE(CGRectGetMaxX(quick->secondBtn()->frame()), 375);
}

TEST_F(SADeviceRecordTypeCellTest, ATapOnTheOtherButtonWritesTheChoiceAndCallsBack) {
    // Starting from "STOP" neither button is selected, so this case shows that a first choice
    // works like a change of choice.
    const struct Case {
        const char* key;
        PlistValue start;
        bool second;
        PlistValue written;
    } cases[] = {
        {"recordType", PlistValue("ALL_DAY"), true, PlistValue("DAY_PARTING")},
        {"recordType", PlistValue("DAY_PARTING"), false, PlistValue("ALL_DAY")},
        {"recordType", PlistValue("STOP"), true, PlistValue("DAY_PARTING")},
        {"quickRecordSetType", PlistValue(1LL), true, PlistValue(2LL)},
        {"quickRecordSetType", PlistValue(2LL), false, PlistValue(1LL)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.key) + " " + item.start.description());
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        callBacks = 0;
        auto cell = cellFor(item.key, item.start);
        const auto button = item.second ? cell->secondBtn() : cell->firstBtn();
        // As the person taps it: the button's own action.
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        // Exactly one call for each tap, since the owner of the cell acts on every call.
        EXPECT_EQ(callBacks, 1);
        // The cell writes into the row's dictionary by itself; the test's block does nothing but
        // count.
        EXPECT_EQ(row->fact(item.key), item.written);
        EXPECT_EQ(row->fact(item.key).type(), item.written.type()) << "the quick kind is an integer number";
        EXPECT_EQ(chosen(*cell), item.second ? 2 : 1);
    }
}

// The tap must change nothing and call nobody, so choosing what is already chosen causes no
// needless work for the cell's owner.
TEST_F(SADeviceRecordTypeCellTest, TheSelectedButtonIgnoresTaps) {
    for (const auto& [key, value] : {std::pair{"recordType", PlistValue("ALL_DAY")}, std::pair{"quickRecordSetType", PlistValue(1LL)}}) {
        SCOPED_TRACE(key);
        callBacks = 0;
        auto cell = cellFor(key, value);
        cell->firstBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(callBacks, 0);
        EXPECT_EQ(row->fact(key), value);
        EXPECT_EQ(chosen(*cell), 1);
    }
}

TEST_F(SADeviceRecordTypeCellTest, AReusedCellFollowsItsNewRow) {
    auto cell = cellFor("recordType", PlistValue("DAY_PARTING"));
    auto other = NSNew<SADeviceSetModel>();
    other->contentKey = "recordType";
    other->setDict({{"recordType", PlistValue("ALL_DAY")}});
    // Only the model is changed, as when a table reuses a cell; the block and the buttons' actions
    // stay from the first row.
    cell->setModel(other);
    EXPECT_EQ(chosen(*cell), 1);
    // This tap writes "DAY_PARTING", which the first row holds already, so the check on that row
    // cannot yet show a stray write.
    cell->secondBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(other->fact("recordType").stringValue(), "DAY_PARTING");
    EXPECT_EQ(row->fact("recordType").stringValue(), "DAY_PARTING") << "the first row is untouched";
    // Now the written value differs from the first row's, so a cell still writing to its old row
    // would be caught by the last check.
    cell->firstBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(other->fact("recordType").stringValue(), "ALL_DAY");
    EXPECT_EQ(row->fact("recordType").stringValue(), "DAY_PARTING");
}

}  // namespace
