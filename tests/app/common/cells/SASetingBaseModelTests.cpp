/*
 * Runs the settings cells in a 375-point-wide table fed by a page of row models. SASetingCells
 * chooses and fills the cell for each row from its cellType, while the page supplies the heights
 * and records button clicks. The fixture lays out two sections of three rows before each test, and
 * the tests then check cell classes, exact frames, switch reports and what remains after a reload.
 * Expected frames depend on that table width and on the page's row heights.
 */
#include <gtest/gtest.h>

#include "Foundation/NSRunLoop.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "support/KeyWindowTest.h"
#include "common/cells/SASetingBaseModel.h"
#include "settings/general/SASetTitleContentCell.h"
#include "settings/general/SASetTitleContentClickCell.h"
#include "settings/general/SASetTitleDetailClickCell.h"
#include "settings/general/SASetingCells.h"
#include "settings/general/SATitleDetailButtonCell.h"
#include "support/GeometryPrinters.h"

namespace {

// Unset texts stay empty strings and the button is off by default, so a test names only what it is
// about.
SASetingBaseModel::Ptr settingsRow(const std::string& title, int64_t cellType, const std::string& content = "",
                           const std::string& detail = "", bool btnStatus = false) {
    auto model = NSNew<SASetingBaseModel>();
    model->title = title;
    model->content = content;
    model->detail = detail;
    model->cellType = cellType;
    model->btnStatus = btnStatus;
    return model;
}

// A settings page as the pages build theirs: sections of rows, 48-point rows and 58 for the detail cells.
class SettingsTablePage : public NSObject, public UITableViewDataSource, public UITableViewDelegate, public CellButtonClickDelegate {
public:
    std::vector<std::vector<SASetingBaseModel::Ptr>> sections;
    std::vector<std::pair<NSIndexPath, bool>> clicks;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(sections.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override {
        return NSInteger(sections[size_t(section)].size());
    }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override {
        const auto& rows = sections[size_t(indexPath.section)];
        // Besides the model, each cell gets its index path, whether it is the last row (index 2 of
        // 3 gives 2 + 1 == 3) and the page as click delegate.
        return SASetingCells::cellForRow(tableView, rows[size_t(indexPath.row)], indexPath,
                                         size_t(indexPath.row) + 1 == rows.size(), self<SettingsTablePage>());
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        const int64_t type = sections[size_t(indexPath.section)][size_t(indexPath.row)]->cellType;
        // Only types 2 and 3 show a detail text and need the taller row; all others, unknown types
        // included, get 48.
        return type == 2 || type == 3 ? 58 : 48;
    }
    void cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) override {
        // Records the report without touching the model, so tests can tell the cell's state from
        // the row's.
        clicks.emplace_back(indexPath, btnStatus);
    }
};

class SASetingBaseModelTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        page = NSNew<SettingsTablePage>();
        // Together the rows cover types 0 to 3 plus the unknown type 7, with a switch that starts
        // on at section 1, row 0.
        page->sections = {
            {settingsRow("Device name", 1, "Garden"), settingsRow("Night vision", 2, "Auto", "Switches at dusk"),
             settingsRow("Recording", 0, "All day")},
            {settingsRow("Flip picture", 3, "", "Upside-down mounting", true), settingsRow("Restart", 7),
             settingsRow("Reset", 0)},
        };
        table = NSAlloc<UITableView>();
        table->initWithFrame(CGRectMake(0, 0, 375, 667), UITableViewStyleGrouped);
        // Cells are registered before the page is connected, so the table can create them when the
        // layout below asks for rows.
        SASetingCells::registerCells(*table);
        table->setDataSource(page);
        table->setDelegate(page);
        window->addSubview(table);
        window->layoutIfNeeded();
    }
    // Takes the section first, the reverse of indexPathForRow. The result is null if the row shows
    // a different cell class.
    template <class Cell> std::shared_ptr<Cell> cell(NSInteger section, NSInteger rowIndex) {
        return std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(rowIndex, section)));
    }

    std::shared_ptr<SettingsTablePage> page;
    UITableView::Ptr table;
};

TEST_F(SASetingBaseModelTest, EachRowGetsTheCellOfItsType) {
    struct Case {
        NSInteger section, row;
        // A reference, because std::type_info cannot be copied.
        const std::type_info& cell;
        CGFloat height;
    };
    const Case cases[] = {
        {0, 0, typeid(SASetTitleContentCell), 48},      {0, 1, typeid(SASetTitleDetailClickCell), 58},
        {0, 2, typeid(SASetTitleContentClickCell), 48}, {1, 0, typeid(SATitleDetailButtonCell), 58},
        {1, 1, typeid(SASetTitleContentClickCell), 48},  // type 7 shows as 0
        {1, 2, typeid(SASetTitleContentClickCell), 48},
    };
    for (const Case& c : cases) {
        auto shown = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(c.row, c.section));
        ASSERT_TRUE(shown) << c.section << "." << c.row;
        // typeid on the dereferenced pointer gives the exact runtime class, so a subclass of the
        // expected cell would not pass.
        EXPECT_EQ(typeid(*shown), c.cell) << c.section << "." << c.row;
        EXPECT_EQ(shown->frame().size.height, c.height);
        EXPECT_EQ(shown->selectionStyle(), UITableViewCellSelectionStyleNone);
        auto setting = std::static_pointer_cast<SASetingBaseCell>(shown);
        EXPECT_EQ(setting->indexPath(), NSIndexPath::indexPathForRow(c.row, c.section));
        // Compares pointers: the cell has to hold the page's own model object, not an equal one.
        EXPECT_EQ(setting->model(), page->sections[size_t(c.section)][size_t(c.row)]);
        // Both sections have three rows, so row 2 is the last in each.
        EXPECT_EQ(setting->isHiddenLion(), c.row == 2) << "the last row of a section hides its line";
    }
    // A negative type falls back to the same cell as type 0, just as type 7 does.
    EXPECT_EQ(SASetingCells::cellIdentifier(-1), "SASetTitleContentClickCell");
}

TEST_F(SASetingBaseModelTest, CellsShowTheirRowsLaidOutInTheTable) {
    auto content = cell<SASetTitleContentCell>(0, 0);
    EXPECT_EQ(content->titleLabel()->text(), "Device name");
    EXPECT_EQ(content->contentLabel()->text(), "Garden");
    // The title ends at 15 + 172.5 = 187.5, half of 375, where the content begins. The content
    // ends at 187.5 + 175.5 = 363, which leaves 12 points on the right.
    EXPECT_EQ(content->titleLabel()->frame(), CGRectMake(15, 0, 172.5, 48));
    EXPECT_EQ(content->contentLabel()->frame(), CGRectMake(187.5, 0, 175.5, 48));
    EXPECT_EQ(content->contentLabel()->textAlignment(), NSTextAlignmentRight);
    // One point high at the very bottom of the 48-point row, and from 15 it reaches the right
    // edge: 15 + 360 = 375.
    EXPECT_EQ(content->lineView()->frame(), CGRectMake(15, 47, 360, 1));
    EXPECT_FALSE(content->lineView()->isHidden());

    auto detail = cell<SASetTitleDetailClickCell>(0, 1);
    EXPECT_EQ(detail->titleLabel()->text(), "Night vision");
    EXPECT_EQ(detail->detailLabel()->text(), "Switches at dusk");
    EXPECT_EQ(detail->contentLabel()->text(), "Auto");
    // The title takes the room the short content text leaves; the content keeps the right half up to the arrow.
    EXPECT_EQ(detail->titleLabel()->frame(), CGRectMake(15, 10, 284.5, 29));
    EXPECT_EQ(detail->detailLabel()->frame(), CGRectMake(15, 29, 324, 29)) << "up to the arrow";
    // Ends at 177 + 162 = 339, 12 points before the arrow at 351. The arrow itself ends at 363,
    // again 12 from the edge.
    EXPECT_EQ(detail->contentLabel()->frame(), CGRectMake(177, 0, 162, 58));
    EXPECT_EQ(detail->markImageV()->frame(), CGRectMake(351, 23, 12, 12));
    EXPECT_EQ(detail->detailLabel()->font()->pointSize(), 12);

    auto click = cell<SASetTitleContentClickCell>(0, 2);
    EXPECT_EQ(click->contentLabel()->text(), "All day");
    EXPECT_EQ(click->titleLabel()->font()->pointSize(), 16);
    EXPECT_EQ(click->contentLabel()->frame(), CGRectMake(177, 0, 162, 48));
    // The arrow stays centred at either height: (48 - 12) / 2 = 18 here and (58 - 12) / 2 = 23 in
    // the detail row.
    EXPECT_EQ(click->markImageV()->frame(), CGRectMake(351, 18, 12, 12));
    EXPECT_TRUE(click->lineView()->isHidden());

    auto button = cell<SATitleDetailButtonCell>(1, 0);
    EXPECT_EQ(button->titleLabel()->text(), "Flip picture");
    EXPECT_EQ(button->detailLabel()->text(), "Upside-down mounting");
    EXPECT_TRUE(button->clickButton()->isSelected());
    // The button fills the row's height and reaches the right edge, 313 + 62 = 375; the title
    // stops where it begins, 15 + 298 = 313.
    EXPECT_EQ(button->clickButton()->frame(), CGRectMake(313, 0, 62, 58));
    EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(15, 10, 298, 29));

    // No content: an empty text, never the previous row's.
    EXPECT_EQ(cell<SASetTitleContentClickCell>(1, 1)->contentLabel()->text(), "");
}

TEST_F(SASetingBaseModelTest, TheSwitchReportsItsNewStateAndLeavesTheModel) {
    auto button = cell<SATitleDetailButtonCell>(1, 0);
    // The row starts on, so the first tap reports false and the second true. Both reports carry
    // row 0 of section 1, the path stored in the cell.
    input->tap(button->clickButton());
    EXPECT_FALSE(button->clickButton()->isSelected());
    NSRunLoop::mainRunLoop()->advance(0.6);  // past the repeat-tap guard of plain buttons
    input->tap(button->clickButton());
    ASSERT_EQ(page->clicks.size(), 2u);
    EXPECT_EQ(page->clicks[0], std::make_pair(NSIndexPath::indexPathForRow(0, 1), false));
    EXPECT_EQ(page->clicks[1], std::make_pair(NSIndexPath::indexPathForRow(0, 1), true));
    EXPECT_TRUE(page->sections[1][0]->btnStatus) << "the page decides";

    // Without a delegate the switch only flips.
    button->setClickDelegate({});
    NSRunLoop::mainRunLoop()->advance(0.6);  // past the repeat-tap guard of plain buttons
    // This third tap turns the switch off again, while the click list stays at two entries because
    // nobody receives the report.
    input->tap(button->clickButton());
    EXPECT_FALSE(button->clickButton()->isSelected());
    EXPECT_EQ(page->clicks.size(), 2u);
}

TEST_F(SASetingBaseModelTest, ReusedCellsShowOnlyTheirNewRows) {
    // The new rows use two cell types that were already on screen with "Garden", a detail text and
    // a selected switch. None of these may show up in the new rows, whether or not the table hands
    // back the old cells.
    page->sections = {{settingsRow("Time zone", 1), settingsRow("Alarm", 3, "", "", false)}};
    table->reloadData();
    window->layoutIfNeeded();
    auto content = cell<SASetTitleContentCell>(0, 0);
    EXPECT_EQ(content->titleLabel()->text(), "Time zone");
    EXPECT_EQ(content->contentLabel()->text(), "");
    EXPECT_FALSE(content->lineView()->isHidden());
    auto button = cell<SATitleDetailButtonCell>(0, 1);
    EXPECT_FALSE(button->clickButton()->isSelected());
    EXPECT_EQ(button->detailLabel()->text(), "");
    // With only two rows, row 1 is now the last one and hides its line, while row 0 keeps its own.
    EXPECT_TRUE(button->lineView()->isHidden());
}

}  // namespace
