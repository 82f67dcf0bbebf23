/*
 * Tests the list cells inside a working table, in a window set up by the fixture. A ListPage holds
 * the sections and acts as data source, table delegate and switch delegate at once. show()
 * replaces its rows and forces a layout, after which cell() fetches the finished cells to be
 * measured or tapped. Tests keep pointers to the same row objects the cells load, so a flipped
 * switch can be read back from the row. Switch callbacks append to the page's log, which tests
 * compare as a whole.
 */
#include <gtest/gtest.h>

#include "Foundation/NSRunLoop.h"

#include <string>
#include <vector>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "common/cells/SAListCell.h"
#include "common/cells/SAListRightSwitchCell.h"
#include "common/cells/SAListSectionItem.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using SAItem = SAListBaseItem::Ptr;

// Builds a row with an empty icon name, null for the three arguments after the texts, and no
// handler. Passing a third text turns it into a two-line row, which is 55 points high instead of
// 48.
SAItem saItem(const std::string& title, const std::string& right = "", const std::string& sub = "") {
    auto row = NSAlloc<SAListBaseItem>();
    row->initWithIcon("", title, right, sub, nullptr, nullptr, nullptr);
    return row;
}

// Two null colours count as different, so a colour that was never set fails the expectation
// instead of matching another missing one.
bool sameSAListColor(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->isEqual(b); }

// A device settings page: sections of rows in SAListCell cells, heights from the rows, taps running
// the row's handler; a row named "Switch" is an SAListRightSwitchCell reporting to the page.
class ListPage : public UITableViewDataSource, public UITableViewDelegate, public SwitchControlDelegate {
public:
    std::vector<SAListSectionItem::Ptr> sections;
    std::vector<std::string> log;
    // Handed to switch cells as their delegate. It is weak so that the page does not keep itself
    // alive, and it has to be filled before the first cell is built, which SetUp does.
    std::weak_ptr<ListPage> self;

    // Indexes are not checked, and itemArr has to hold an array: a section created with
    // std::nullopt has nothing to dereference here.
    SAItem at(const NSIndexPath& p) const { return (*sections[size_t(p.section)]->itemArr)[size_t(p.row)]; }
    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(sections.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger s) override {
        return NSInteger(sections[size_t(s)]->itemArr->size());
    }
    // The row's cellIdentifier picks the cell class. The static casts hold because SetUp registers
    // each class under the identifier used here.
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& p) override {
        auto row = at(p);
        if (row->cellIdentifier == "SAListRightSwitchCell") {
            auto cell = std::static_pointer_cast<SAListRightSwitchCell>(
                table.dequeueReusableCellWithIdentifier("SAListRightSwitchCell", p));
            cell->addDataWithModel(row);
            cell->setDelegate(self);
            return cell;
        }
        auto cell = std::static_pointer_cast<SAListCell>(table.dequeueReusableCellWithIdentifier(SAListCell::reuseIdentifier, p));
        // The second argument marks the last row of its section. With two rows, row 0 gives 1 ==
        // 2, false, and row 1 gives 2 == 2, true.
        cell->loadItem(row, p.row + 1 == numberOfRowsInSection(table, p.section));
        // Captures the page as a raw pointer, so the page has to outlive any use of the cell's
        // switch; the fixture holds it for the whole test.
        cell->setListCellSwitchHandler([this](const SAItem& changed, bool on) {
            log.push_back(changed->title + (on ? " on" : " off"));
        });
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& p) override { return at(p)->rowHeight; }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        auto row = at(p);
        // Rows without a handler are still selectable, and the check stops an empty function from
        // being called.
        if (row->listItemHandler) row->listItemHandler(row);
    }
    void switchControlAction(bool isOn) override { log.push_back(std::string("control ") + (isOn ? "on" : "off")); }
};

class SAListCellTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that the value is in place before KeyWindowTest::SetUp runs.
    SAListCellTest() { whiteWindow = false; }
    void SetUp() override {
        // The base goes first because the table takes its frame from the window. The page's self
        // pointer and both cell registrations follow before any rows are requested.
        KeyWindowTest::SetUp();
        page->self = page;
        table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStyleGrouped);
        table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        table->registerClass<SAListCell>(SAListCell::reuseIdentifier);
        table->registerClass<SAListRightSwitchCell>("SAListRightSwitchCell");
        table->setDataSource(page);
        table->setDelegate(page);
        window->addSubview(table);
    }
    void TearDown() override {
        // Gives the run loop one more second before the base tears down, so work due in that time
        // runs while the table and page still exist.
        loop->advance(1);
        KeyWindowTest::TearDown();
    }
    // Each inner vector becomes one untitled section. The section copies the vector but shares the
    // row pointers, so a test can change a row afterwards and load it again. The layout at the end
    // is what makes the cells available to cell().
    void show(const std::vector<std::vector<SAItem>>& sections) {
        page->sections.clear();
        for (const auto& rows : sections) {
            auto section = NSAlloc<SAListSectionItem>();
            section->initWithTitle("", rows);
            page->sections.push_back(section);
        }
        table->reloadData();
        window->layoutIfNeeded();
    }
    // Returns null when the table has no cell for that row or when the cell is not an SAListCell.
    SAListCell::Ptr cell(NSInteger r, NSInteger s = 0) {
        return std::dynamic_pointer_cast<SAListCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, s)));
    }
    // A frame is expressed in its superview's coordinates, so the conversion starts there. That
    // keeps the result right for views nested deeper than the content view.
    static CGRect inContent(const UITableViewCell::Ptr& c, const UIView::Ptr& view) {
        return view->superview()->convertRectToView(view->frame(), c->contentView());
    }

    UITableView::Ptr table;
    std::shared_ptr<ListPage> page = std::make_shared<ListPage>();
    UIEventInjector touches{nullptr};
};

}  // namespace

// Checks the models without a table: a row is 48 points high by default and 55 when it has a
// subtitle, and the optional last argument becomes the row's handler.
TEST(SAListBaseItemTest, ConstructorsAndSections) {
    auto plain = NSAlloc<SAListBaseItem>();
    plain->initWithTitle("Name", "Front door");
    EXPECT_DOUBLE_EQ(plain->rowHeight, 48);
    EXPECT_TRUE(plain->canTap);
    EXPECT_EQ(plain->accessoryType, 0);
    EXPECT_FALSE(plain->listItemHandler);
    auto none = NSNew<SAListBaseItem>();
    EXPECT_EQ(none->title, "");
    EXPECT_DOUBLE_EQ(none->rowHeight, 48);
    int runs = 0;
    auto full = NSAlloc<SAListBaseItem>();
    full->initWithIcon("icon", "Storage", "32 GB", "Card in slot 1", UIColor::redColor(), nullptr, nullptr,
                       [&](const SAItem&) { ++runs; });
    EXPECT_DOUBLE_EQ(full->rowHeight, 55);
    EXPECT_TRUE(sameSAListColor(full->titleColor, UIColor::redColor()));
    full->listItemHandler(full);
    EXPECT_EQ(runs, 1);

    auto empty = NSAlloc<SAListSectionItem>();
    empty->initWithTitle("Empty", std::nullopt);
    EXPECT_FALSE(empty->itemArr) << "no array stays nil, not empty";
    std::vector<SAItem> rows{plain};
    auto section = NSAlloc<SAListSectionItem>();
    section->initWithTitle("General", rows);
    // Appending through the section brings its array to two rows while the caller's vector stays
    // at one.
    section->itemArr->push_back(full);
    EXPECT_EQ(rows.size(), 1u) << "the section holds its own copy";
    EXPECT_EQ(section->itemArr->size(), 2u);
}

TEST_F(SAListCellTest, OneAndTwoLineRowsAndTheLastRowsLine) {
    int taps = 0;
    auto plain = saItem("Device name", "Front door");
    // Adds 1 only when the handler receives this very row, so the count checks the argument as
    // well as the call. Capturing by reference also keeps the row from owning itself through its
    // own handler.
    plain->listItemHandler = [&](const SAItem& row) { taps += row == plain; };
    auto twoLines = saItem("Storage", "32 GB", "Card in slot 1");
    show({{plain, twoLines}});
    auto c = cell(0);
    EXPECT_DOUBLE_EQ(c->frame().size.height, 48);
    EXPECT_TRUE(c->isUserInteractionEnabled());
    EXPECT_TRUE(c->clipsToBounds());
    EXPECT_EQ(c->selectionStyle(), UITableViewCellSelectionStyleNone);
    const CGFloat width = c->contentView()->bounds().size.width;
    CGRect arrow = inContent(c, c->arrowImageView());
    // The arrow is 12 points wide and ends 15 before the right edge. Its top at 18 centres it in
    // the 48-point row: 18 + 6 = 24.
    EXPECT_EQ(arrow, CGRectMake(width - 15 - 12, 18, 12, 12));
    EXPECT_FALSE(c->arrowImageView()->isHidden());
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(inContent(c, c->rightLabel())), arrow.origin.x - 10);
    EXPECT_EQ(c->rightLabel()->text(), "Front door");
    EXPECT_TRUE(sameSAListColor(c->rightLabel()->textColor(), UIColor::colorWithRed(0.6, 0.6, 0.6, 1)));
    EXPECT_TRUE(sameSAListColor(c->titleLabel()->textColor(), UIColor::blackColor()));
    EXPECT_DOUBLE_EQ(inContent(c, c->titleLabel()).origin.x, 15);
    EXPECT_NEAR(CGRectGetMidY(inContent(c, c->titleLabel())), 24, 0.5);
    EXPECT_TRUE(c->title2Label()->isHidden());
    EXPECT_FALSE(c->line()->isHidden());
    // The line keeps the full cell width although it starts at 15, so it runs 15 points past the
    // right edge, where clipsToBounds cuts it off.
    EXPECT_EQ(c->line()->frame(), CGRectMake(15, 48 - 0.7, c->bounds().size.width, 0.7));
    EXPECT_FALSE(c->rightPotView());

    // A row with a subtitle uses title2Label in place of titleLabel.
    auto last = cell(1);
    EXPECT_DOUBLE_EQ(last->frame().size.height, 55);
    EXPECT_TRUE(last->titleLabel()->isHidden());
    EXPECT_FALSE(last->title2Label()->isHidden());
    EXPECT_FALSE(last->subLabel()->isHidden());
    // Both texts keep 4 points from the middle of the row at 27.5: the title ends at 23.5 and the
    // subtitle starts at 31.5.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(inContent(last, last->title2Label())), 55.0 / 2 - 4);
    EXPECT_DOUBLE_EQ(inContent(last, last->subLabel()).origin.y, 55.0 / 2 + 4);
    EXPECT_EQ(last->subLabel()->text(), "Card in slot 1");
    EXPECT_TRUE(last->line()->isHidden()) << "the last row of a section has no line";
    EXPECT_DOUBLE_EQ(last->line()->frame().origin.x, 0);

    // The tap travels through the table's selection to didSelectRowAtIndexPath, which runs the
    // row's handler.
    touches.tap(c);
    EXPECT_EQ(taps, 1);
}

TEST_F(SAListCellTest, TheAccessoryPlacesTheArrowAndTheRightText) {
    struct Case {
        NSInteger accessory;
        bool arrowShown, switchShown;
        CGFloat rightEnd;  // from the content view's right edge
    };
    // Arrow: 15 + 12 + 10; nothing: the arrow 16 outside, the text 15 before it; switch: 15 before
    // the arrow, which stays where the last configuration put it.
    const std::vector<Case> cases = {
        {0, true, false, 37}, {2, false, false, 11}, {1, false, true, 11}, {7, true, false, 37},
        {-1, true, false, 37}, {1, false, true, 42},
    };
    auto row = saItem("Mode", "Auto");
    show({{row}});
    auto c = cell(0);
    // The order of the cases matters because one cell is configured again and again. After
    // accessory 2 the arrow's left edge is 4 points outside, so text 15 before it ends 11 inside,
    // and accessory 1 keeps that. After -1 the arrow's left edge is 27 inside, so accessory 1 then
    // gives 27 + 15 = 42.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.accessory);
        row->accessoryType = test.accessory;
        c->loadItem(row, false);
        c->layoutIfNeeded();
        EXPECT_EQ(!c->arrowImageView()->isHidden(), test.arrowShown);
        EXPECT_EQ(!c->mSwitch()->isHidden(), test.switchShown);
        const CGFloat width = c->contentView()->bounds().size.width;
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(inContent(c, c->rightLabel())), width - test.rightEnd);
    }
    // The last case left accessory 1 in force, so the switch is the visible accessory when it is
    // measured.
    CGRect picture = inContent(c, c->mSwitch());
    EXPECT_DOUBLE_EQ(picture.size.width, 45);
    EXPECT_DOUBLE_EQ(picture.size.height, 25);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(picture), c->contentView()->bounds().size.width - 15);
}

TEST_F(SAListCellTest, ThePictureSwitchFlipsWritesTheRowAndTellsTheHandler) {
    auto alarm = saItem("Alarm");
    alarm->accessoryType = 1;
    auto locked = saItem("Locked");
    locked->accessoryType = 1;
    locked->canTap = false;
    show({{alarm, locked}});
    auto c = cell(0);
    EXPECT_FALSE(c->mSwitch()->isSelected());
    // One tap has three effects: the picture becomes selected, the row's switchIsOn turns true,
    // and the handler from cellForRowAtIndexPath logs the title with the new state.
    touches.tap(c->mSwitch());
    EXPECT_TRUE(c->mSwitch()->isSelected());
    EXPECT_TRUE(alarm->switchIsOn);
    EXPECT_EQ(page->log, (std::vector<std::string>{"Alarm on"}));

    c->setListCellSwitchHandler(nullptr);
    NSRunLoop::mainRunLoop()->advance(0.6);  // past the repeat-tap guard of plain buttons
    touches.tap(c->mSwitch());
    EXPECT_FALSE(alarm->switchIsOn) << "without a handler only the row changes";
    EXPECT_EQ(page->log.size(), 1u);

    auto l = cell(1);
    // canTap = false turns off interaction for the whole cell, which blocks the switch inside it
    // too.
    EXPECT_FALSE(l->isUserInteractionEnabled());
    touches.tap(l->mSwitch());
    EXPECT_FALSE(locked->switchIsOn) << "a row that cannot be tapped ignores its switch";
}

TEST_F(SAListCellTest, AReusedCellShowsOnlyTheNewRow) {
    auto first = saItem("Resolution", "1080P", "Main stream");
    show({{first}});
    auto c = cell(0);
    // Loads a plain row straight into a cell that showed a right text and a subtitle, so each of
    // those has to be cleared and the title has to return to titleLabel.
    c->loadItem(saItem("Volume"), true);
    EXPECT_EQ(c->rightLabel()->text(), "");
    EXPECT_FALSE(c->titleLabel()->isHidden());
    EXPECT_TRUE(c->subLabel()->isHidden());
    EXPECT_EQ(c->titleLabel()->text(), "Volume");
}

TEST_F(SAListCellTest, TheSwitchCellReportsToItsDelegate) {
    auto row = saItem("Indicator light");
    // Has to be set before show(), since the page reads the identifier while it builds the cell.
    row->cellIdentifier = "SAListRightSwitchCell";
    show({{row}});
    auto c = std::dynamic_pointer_cast<SAListRightSwitchCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->itemLabel()->text(), "Indicator light");
    EXPECT_TRUE(sameSAListColor(c->controlSwitch()->onTintColor(), LVColor::lv_colorWithHexString("#46B2FF")));
    EXPECT_DOUBLE_EQ(inContent(c, c->itemLabel()).origin.x, 15);
    CGRect line = inContent(c, c->line());
    EXPECT_DOUBLE_EQ(line.origin.x, 15);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(line), c->contentView()->bounds().size.width);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(line), 48);
    // Snapping 0.7 to whole pixels gives 0.5 at two pixels per point and about 0.667 at three; the
    // tolerance admits both but not a full point.
    EXPECT_NEAR(line.size.height, 0.7, 0.25) << "on the pixel grid";
    // The switch reports through the weak page pointer to switchControlAction, hence the "control"
    // prefix rather than the row's title.
    touches.tap(c->controlSwitch());
    EXPECT_EQ(page->log, (std::vector<std::string>{"control on"}));
}

TEST_F(SAListCellTest, AListPageDrawsItsRows) {
    auto name = saItem("Device name", "Front door");
    auto storage = saItem("Storage", "32 GB", "Card in slot 1");
    auto alarm = saItem("Motion alarm");
    alarm->accessoryType = 1;
    alarm->switchIsOn = true;
    auto version = saItem("Firmware", "V5.2.0");
    version->accessoryType = 2;
    auto light = saItem("Indicator light");
    light->cellIdentifier = "SAListRightSwitchCell";
    show({{name, storage, alarm, version}, {light}});
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("list-table.png")));
    // At scale 1 a point in the window is also a pixel index, so the converted position can be
    // used directly below.
    auto shot = window->snapshotImage(1);
    auto toggle = cell(2)->mSwitch();
    // For the 45 by 25 switch this is the point (9, 12.5), a fifth of the way in from the left and
    // halfway down. The expected 70, 178, 255 equals #46B2FF.
    CGPoint knob = toggle->convertPointToView({toggle->bounds().size.width * 0.2, toggle->bounds().size.height / 2}, window);
    EXPECT_TRUE(NimbravaTest::pixelAt(shot, size_t(knob.x), size_t(knob.y)).near({255, 70, 178, 255}, 6))
        << "the switch shows its on picture";
}
