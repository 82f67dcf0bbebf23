// The system messages page: it asks the service for nothing and lists nothing; its section header stands over
// the empty state, the header's menu offers three entries that only close it, and its row cell is built
// though never shown.

#include <gtest/gtest.h>

#include "EmptyState/EmptyStateView.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/alerts/SAActionSheetView.h"
#include "messagecenter/SAMessageSystemCell.h"
#include "messagecenter/SAMessageSystemViewController.h"
#include "messages/list/SAMessageSectionView.h"
#include "app/messagecenter/switches/PushSwitchesTestSupport.h"

using namespace PushSwitchesTest;
using SettingsTest::expectFrame;
using SettingsTest::sameColour;

namespace {

// Opens the page inside the window the fixture gives it and reads its state back through the
// page's own accessors. The page tests start with openSystem, which empties the cloud's request
// record before the page is shown, so a later count of zero covers loading as well. The sheet and
// the header are looked up afresh at each use, so a null result means that no such view is up at
// that moment. The last test needs no page: it makes a cell by hand and lays it out at a fixed
// size.
class SystemMessagesTest : public PushSwitchesPageTest {
protected:
    void openSystem() {
        // Emptied before the page is made: a request sent while it loads would otherwise be wiped
        // with the earlier ones.
        cloud().reset();
        system = show(NSNew<SAMessageSystemViewController>());
        settle();
        ASSERT_TRUE(idle());
    }
    // The search starts at the window, not at the page's view, and yields null when no view
    // carries the tag. The menu test relies on both answers: a sheet after opening, null after
    // closing.
    std::shared_ptr<SAActionSheetView> sheet() const {
        return std::dynamic_pointer_cast<SAActionSheetView>(window->viewWithTag(SAActionSheetView::sheetTag));
    }
    std::shared_ptr<SAMessageSectionView> header() const {
        // As in UIKit, a table makes its section headers during layout and headerViewForSection
        // returns one that already exists, so the layout has to come first.
        system->tableview()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAMessageSectionView>(system->tableview()->headerViewForSection(0));
    }
    void openSheet() {
        auto shown = header();
        ASSERT_TRUE(shown);
        touches.tap(shown->moreBtn());
        settle();
        ASSERT_TRUE(sheet());
    }

    SAMessageSystemViewController::Ptr system;
};

TEST_F(SystemMessagesTest, ItAsksForNothingAndShowsItsHeaderOverTheEmptyState) {
    openSystem();
    // A second settle gives a request that starts late the chance to be recorded before the count
    // is read.
    settle(1);
    EXPECT_EQ(cloud().requests().count(), 0u) << "no request at all";
    auto table = system->tableview();
    EXPECT_EQ(table->superview(), system->view());
    expectFrame(table, system->view()->bounds(), "the table fills the page");
    EXPECT_TRUE(sameColour(table->backgroundColor(), "#F7F7F8"));
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    ASSERT_TRUE(table->tableFooterView());
    // A footer of no height, as in UIKit, keeps a table from drawing lines for empty rows below
    // its content.
    EXPECT_EQ(table->tableFooterView()->frame().size.height, 0);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    // A filler object shows that the row count does not come from dataSource. It is taken out
    // again so the checks below see the page as it opened.
    system->dataSource().push_back(NSNew<NSObject>());
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0) << "whatever dataSource holds";
    system->dataSource().clear();
    // The page is asked directly, because with no rows the table has no row whose height could be
    // measured.
    EXPECT_DOUBLE_EQ(system->heightForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(0, 0)), lvAdaptedWidth(90));
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessageSystemCell>(
        table->dequeueReusableCellWithIdentifier("SAMessageSystemCell", NSIndexPath::indexPathForRow(0, 0))))
        << "the row cell is registered";

    auto shown = header();
    ASSERT_TRUE(shown);
    EXPECT_DOUBLE_EQ(system->heightForHeaderInSection(*table, 0), lvAdaptedWidth(50));
    EXPECT_DOUBLE_EQ(shown->frame().size.width, lvScreenWidth());
    EXPECT_DOUBLE_EQ(shown->frame().size.height, lvAdaptedWidth(50));
    EXPECT_TRUE(sameColour(shown->backgroundColor(), "#F7F7F8"));
    EXPECT_EQ(shown->titleLab()->text(), localized("msg_system_section_title"));
    EXPECT_FALSE(shown->isHidden());

    auto empty = system->emptyState();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isHidden());
    // Being a child of the table, the empty state has its frame in the table's own coordinates, so
    // it can be compared with the header's rectangle without conversion.
    EXPECT_EQ(empty->superview(), table);
    EXPECT_EQ(empty->imageName(), "message_nodata");
    EXPECT_TRUE(empty->imageView()->image());
    EXPECT_EQ(empty->titleLabel()->text(), localized("msg_nodata"));
    EXPECT_EQ(empty->detailLabel()->text(), "");
    // The header stays in sight: the empty state lies below it, not over it.
    const CGRect headerRect = table->rectForHeaderInSection(0);
    EXPECT_GE(CGRectGetMinY(empty->frame()), CGRectGetMaxY(headerRect));
    // A scroll view's bounds origin is its scroll offset, so height plus origin is the lowest
    // visible point: 700 high and scrolled by 20 gives 720.
    EXPECT_LE(CGRectGetMaxY(empty->frame()), table->bounds().size.height + table->bounds().origin.y);
    NimbravaTest::expectTextsWhole(window, "the system page");
    picture("SAMessageSystemViewController.png");
}

TEST_F(SystemMessagesTest, TheTableFollowsTheViewsBounds) {
    openSystem();
    // The second size is larger both ways than the first, so a table that kept its earlier frame
    // would fail the second pass.
    for (const CGRect& bounds : {CGRectMake(0, 0, 320, 480), CGRectMake(0, 0, 414, 700)}) {
        system->view()->setFrame(bounds);
        system->view()->layoutIfNeeded();
        expectFrame(system->tableview(), system->view()->bounds(), "after a layout pass");
        EXPECT_FALSE(system->emptyState()->isHidden());
    }
}

// Each entry, like the sheet's own cancel button, closes the sheet and does nothing else.
TEST_F(SystemMessagesTest, TheMenusThreeEntriesOnlyCloseIt) {
    openSystem();
    const char* titles[] = {"msg_alert_read_all", "msg_alert_clear_all", "msg_alert_edit"};
    // Rounds 0 to 2 tap the entries and round 3 taps cancel. The array has no fourth title, hence
    // the test on index before it is read.
    for (NSInteger index = 0; index <= 3; ++index) {
        SCOPED_TRACE(index < 3 ? titles[index] : "cancel");
        openSheet();
        // This pointer keeps the sheet object alive after it closes, so the check after the tap
        // searches the window again instead of looking at it.
        auto shown = sheet();
        EXPECT_EQ(shown->buttonCount(), 3);
        for (NSInteger row = 0; row < 3; ++row) {
            auto button = std::dynamic_pointer_cast<UIButton>(shown->viewWithTag(SAActionSheetView::rowTagBase + row));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->titleForState(UIControlStateNormal), localized(titles[row]));
        }
        touches.tap(index < 3 ? shown->viewWithTag(SAActionSheetView::rowTagBase + index) : UIView::Ptr(shown->cancelBtn()));
        settle();
        EXPECT_FALSE(sheet());
        EXPECT_FALSE(shownAlert()) << "no confirmation follows";
        // The one controller left on the stack is the page itself.
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "no page opens";
        EXPECT_EQ(system->tableview()->numberOfRowsInSection(0), 0);
        EXPECT_FALSE(system->emptyState()->isHidden());
        EXPECT_EQ(hudText(), "");
    }
    ASSERT_TRUE(idle());
    EXPECT_EQ(cloud().requests().count(), 0u);
}

TEST_F(SystemMessagesTest, TheRowCellIsBuiltThoughNeverShown) {
    auto cell = NSAlloc<SAMessageSystemCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SAMessageSystemCell");
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(cell->iconImageView()->image(), UIImage::imageNamed("msg_ststem_icon"));
    // Needed beside the comparison above: two missing images would be equal as well.
    EXPECT_TRUE(cell->iconImageView()->image());
    EXPECT_EQ(cell->nameLab()->font()->pointSize(), 16);
    EXPECT_EQ(cell->nameLab()->numberOfLines(), 2);
    EXPECT_TRUE(sameColour(cell->nameLab()->textColor(), "#333333"));
    EXPECT_EQ(cell->dateLab()->font()->pointSize(), 12);
    EXPECT_TRUE(sameColour(cell->dateLab()->textColor(), "#999999"));
    EXPECT_EQ(cell->nameLab()->text(), "");
    EXPECT_EQ(cell->dateLab()->text(), "");

    // Laid out with texts a later use might give it.
    cell->nameLab()->setText("Service maintenance tonight");
    cell->dateLab()->setText("12/20 08:00:00");
    const CGFloat height = lvAdaptedWidth(90);
    cell->setFrame(CGRectMake(0, 0, lvScreenWidth(), height));
    cell->layoutIfNeeded();
    const CGFloat icon = lvAdaptedWidth(50);
    // At a scale of one the cell is 90 high and the icon 50, so the icon's top is (90 - 50) / 2 =
    // 20 and its left edge 15.
    expectFrame(cell->iconImageView(), CGRectMake(lvAdaptedWidth(15), (height - icon) / 2, icon, icon), "icon");
    const CGFloat textX = lvAdaptedWidth(15) + icon + lvAdaptedWidth(10);
    EXPECT_DOUBLE_EQ(cell->nameLab()->frame().origin.x, textX);
    EXPECT_DOUBLE_EQ(cell->nameLab()->frame().origin.y, (height - icon) / 2);
    // The name runs to the right margin: at a scale of one and a width of 375 its right edge is
    // 360, and its left edge is 15 + 50 + 10 = 75.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->nameLab()->frame()), lvScreenWidth() - lvAdaptedWidth(15));
    EXPECT_GT(cell->nameLab()->frame().size.height, 0);
    EXPECT_DOUBLE_EQ(cell->dateLab()->frame().origin.x, textX);
    EXPECT_DOUBLE_EQ(cell->dateLab()->frame().origin.y, CGRectGetMaxY(cell->nameLab()->frame()) + lvAdaptedWidth(6));
    // The bottom hairline: a thin view along the cell's bottom.
    bool line = false;
    // The line is recognised by its shape among the cell's direct children: at most 1 high, with
    // its lower edge at the cell's height. The 1e-6 allows for rounding in the sum of origin and
    // height.
    for (const auto& child : cell->subviews())
        if (child->frame().size.height <= 1 && CGRectGetMaxY(child->frame()) >= height - 1e-6) line = true;
    EXPECT_TRUE(line);
}

}  // namespace
