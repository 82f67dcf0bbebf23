/*
 * Shows form rows in a real table view and checks the layout, colours, text and callbacks of the
 * cells that result. A test fills row models and hands them to the fixture's show(), which reloads
 * the table; the page then makes or reuses a cell for each row and gives it the delegate, the
 * index path and the row. Touches and typed keys go in through the injector and the simulated
 * keyboard, and come out as entries in the recorder or as changes to the row model. Pictures load
 * in the background, so those tests wait for that work and then drain the loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "common/controls/LQXSwitch.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "common/cells/LVFormTableViewCell.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using Row = LVFormItemModel::Ptr;

// The size is in points and the context has scale 2, so a 40 by 40 picture holds 80 by 80 pixels.
// The image must be taken before the context ends, and each begin needs its end or later drawing
// would land in the wrong context.
UIImage::Ptr filledPicture(CGSize size, const UIColor::Ptr& color) {
    UIGraphicsBeginImageContextWithOptions(size, false, 2);
    color->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Sets just the type and the title; everything else keeps the model's defaults, so a test spells
// out the fields it depends on.
Row formRow(NSInteger cellType, const std::string& title = "") {
    auto item = NSNew<LVFormItemModel>();
    item->cellType = cellType;
    item->funcName = title;
    return item;
}

// A null colour on either side gives false, even when both are null. An EXPECT_FALSE on this
// therefore also passes for a view that has no colour at all.
bool sameFormColor(const UIColor::Ptr& a, const UIColor::Ptr& b) { return a && b && a->isEqual(b); }

// Takes channels from 0 to 255 and divides by a floating 255.0, so 153 becomes 0.6; an integer
// division would turn everything below 255 into 0.
UIColor::Ptr formRGB(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// A form page as the settings pages build one: sections of rows, one cell class, the configuration order
// of the pages, the row height from the row, taps running the row's block. It records what cells report.
class FormPage : public UITableViewDataSource, public UITableViewDelegate {
public:
    // Indexed by section, then by row, with no bounds check. After replacing it the table has to
    // be reloaded before it asks for another row, or it would use index paths of the old rows.
    std::vector<std::vector<Row>> sections;
    // Weak, so the page does not keep the recorder alive; the fixture owns it.
    std::weak_ptr<FormCellDelegate> cellDelegate;
    std::vector<std::string> selected;

    Row at(const NSIndexPath& p) const { return sections[size_t(p.section)][size_t(p.row)]; }
    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(sections.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger s) override { return NSInteger(sections[size_t(s)].size()); }
    // A cell is made only when the reuse queue yields none of this class. All four settings are
    // applied on both paths: a reused cell may come from a row that refused touches, and would go
    // on refusing them if the flag were not set again.
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& p) override {
        auto cell = std::dynamic_pointer_cast<LVFormTableViewCell>(
            table.dequeueReusableCellWithIdentifier(LVFormTableViewCell::reuseIdentifier));
        if (!cell) {
            cell = NSAlloc<LVFormTableViewCell>();
            cell->initWithStyle(UITableViewCellStyleDefault, LVFormTableViewCell::reuseIdentifier);
        }
        auto item = at(p);
        cell->setUserInteractionEnabled(item->userInterface);
        cell->setDelegate(cellDelegate);
        cell->setIndexPath(p);
        cell->setItem(item);
        return cell;
    }
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        // A height of 0 counts as not set and falls back to the adapted 48, so a row cannot ask
        // for a height of zero here.
        auto height = at(p)->cellHeight;
        return height == 0 ? lvAdaptedWidth(48) : height;
    }
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& p) override {
        table.deselectRowAtIndexPath(p, true);
        // The block is copied into a local before it runs, so it stays alive even if it replaces
        // the page's rows. A row without a block is just deselected.
        if (auto block = at(p)->executeCode) block();
    }
};

// Writes a path as section, dash, row: row 1 of section 0 gives "0-1". The expected strings in the
// tests use this form.
std::string name(const NSIndexPath& p) { return std::to_string(p.section) + "-" + std::to_string(p.row); }

// Turns each callback into a short string, so a test can compare what was called, for which row
// and in which order with one vector.
class FormCellRecorder : public FormCellDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::string> texts;  // the row's text as each text call saw it
    // The answer given to the cell when it asks whether text changes are wanted. Turning it off
    // lets one recorder play both kinds of delegate.
    bool takesText = true;

    void switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& p) override {
        calls.push_back(std::string("switch ") + (isOn ? "on " : "off ") + model->funcName + " " + name(p));
    }
    bool respondsToTextChangedWithModel() const override { return takesText; }
    void textChangedWithModel(const LVFormItemModel::Ptr& model, const NSIndexPath& p) override {
        calls.push_back("text " + name(p));
        // Read from the model, not from the field, so the entry shows that the cell had already
        // written the row when it made the call. The string is copied, so later typing leaves it
        // as it was.
        texts.push_back(model->inputTextStr);
    }
    void submitAction() override { calls.push_back("submit"); }
    void changeAvatarActionWithModel(const LVFormItemModel::Ptr& model, const NSIndexPath& p) override {
        calls.push_back("avatar " + model->funcName + " " + name(p));
    }
    void changeCredentialsActionWithModel(const LVFormItemModel::Ptr&, const NSIndexPath& p) override {
        calls.push_back("credentials " + name(p));
    }
};

class LVFormTableViewCellTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor because the test framework builds the fixture before it calls SetUp,
    // so the base SetUp already finds the value.
    LVFormTableViewCellTest() { whiteWindow = false; }
    // The base SetUp has to come first, since the table takes its frame from the window. The page
    // gets the recorder before the table gets the page, so the first cell made already has a
    // delegate to receive.
    void SetUp() override {
        KeyWindowTest::SetUp();
        table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStyleGrouped);
        table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        page->cellDelegate = recorder;
        table->setDataSource(page);
        table->setDelegate(page);
        window->addSubview(table);
    }
    // Editing ends while the window, the cells and the recorder still exist, and the loop gets a
    // second to finish what that starts. Only then is the keyboard reset, so that no state reaches
    // the next test, and the base tears down last because the steps above use its window and loop.
    void TearDown() override {
        window->endEditing(true);
        loop->advance(1);
        UIKeyboard::resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Reloading alone may leave cells unmade until the next layout pass. Forcing the layout here
    // means that cells exist and frames are final when the test reads them. Calling it again in
    // one test is how cell reuse is provoked.
    void show(std::vector<std::vector<Row>> sections) {
        page->sections = std::move(sections);
        table->reloadData();
        window->layoutIfNeeded();
    }
    // The row comes first and the section second, the reverse of the page's own indexing: cell(0,
    // 3) is the first row of the fourth section. The result is null when the table has no cell on
    // show for the path, so tests assert it before relying on it.
    LVFormTableViewCell::Ptr cell(NSInteger r, NSInteger s = 0) {
        return std::dynamic_pointer_cast<LVFormTableViewCell>(
            table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, s)));
    }
    // A view's frame in its cell's content view.
    static CGRect inContent(const LVFormTableViewCell::Ptr& c, const UIView::Ptr& view) {
        // A frame is expressed in the superview's coordinates, so the conversion starts from the
        // superview and not from the view. That makes frames comparable whether a view sits
        // directly in the content view or deeper. The view must have a superview.
        return view->superview()->convertRectToView(view->frame(), c->contentView());
    }

    UITableView::Ptr table;
    // The fixture owns the page and the recorder for the length of the test, which the page's weak
    // pointer to the recorder depends on.
    std::shared_ptr<FormPage> page = std::make_shared<FormPage>();
    std::shared_ptr<FormCellRecorder> recorder = std::make_shared<FormCellRecorder>();
    UIEventInjector touches{nullptr};
};

}  // namespace

TEST_F(LVFormTableViewCellTest, ARowMadeWithInitTakesTouchesAndShowsOnlyAHiddenLine) {
    auto item = NSNew<LVFormItemModel>();
    EXPECT_TRUE(item->userInterface);
    EXPECT_EQ(item->cellType, 0);
    EXPECT_EQ(item->accessoryType, 0);
    EXPECT_FALSE(item->showLine);
    show({{item}});
    auto c = cell(0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isUserInteractionEnabled());
    EXPECT_EQ(c->selectionStyle(), UITableViewCellSelectionStyleNone);
    // The line is there even when the row does not ask for one; it is hidden instead of left out.
    // One subview in total also proves that no empty label or accessory is built for a plain row.
    ASSERT_EQ(c->contentView()->subviews().size(), 1u);
    EXPECT_EQ(c->contentView()->subviews()[0], c->bottomLine());
    EXPECT_TRUE(c->bottomLine()->isHidden());
    EXPECT_DOUBLE_EQ(c->frame().size.height, lvAdaptedWidth(48)) << "a row without a height gets 48";
    CGRect line = c->bottomLine()->frame();
    EXPECT_DOUBLE_EQ(line.origin.x, 15);
    EXPECT_DOUBLE_EQ(line.size.height, 0.5);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(line), c->contentView()->bounds().size.height);
}

// Puts four rows in one table that differ only in their accessory, then checks the shared title
// styling in the loop and the right-hand side for each accessory. The trace names the failing
// case, since all four run through the same lines.
TEST_F(LVFormTableViewCellTest, DefaultRowsPlaceTheirDetailByTheAccessory) {
    struct Case {
        NSInteger accessory;
        const char* what;
    };
    const std::vector<Case> cases = {{0, "none"}, {1, "arrow"}, {2, "switch"}, {3, "avatar"}};
    std::vector<Row> rows;
    for (const auto& c : cases) {
        auto item = formRow(0, std::string("Title ") + c.what);
        item->accessoryType = c.accessory;
        item->detailText = "Detail";
        item->showLine = true;
        item->cellHeight = 56;
        rows.push_back(item);
    }
    show({rows});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        auto c = cell(NSInteger(i));
        ASSERT_TRUE(c);
        EXPECT_DOUBLE_EQ(c->frame().size.height, 56);
        // Rows are 56 high, so anything centred has its middle at 28.
        const CGFloat width = c->contentView()->bounds().size.width, middle = 28;
        CGRect title = inContent(c, c->funcNameLabel());
        EXPECT_DOUBLE_EQ(title.origin.x, 15);
        EXPECT_NEAR(CGRectGetMidY(title), middle, 0.5);
        EXPECT_TRUE(c->funcNameLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(16)));
        EXPECT_TRUE(sameFormColor(c->funcNameLabel()->textColor(), formRGB(25, 31, 37)));
        EXPECT_TRUE(sameFormColor(c->detailLabel()->textColor(), formRGB(153, 153, 153)));
        EXPECT_TRUE(c->detailLabel()->font()->isEqual(UIFont::systemFontOfSize(14)));
        EXPECT_FALSE(c->bottomLine()->isHidden());
        CGRect detail = inContent(c, c->detailLabel());
        EXPECT_NEAR(CGRectGetMidY(detail), middle, 0.5);
        switch (cases[i].accessory) {
        // With nothing to its right, the detail text ends 15 points before the content edge; at a
        // width of 375 that is 360.
        case 0: EXPECT_DOUBLE_EQ(CGRectGetMaxX(detail), width - 15); break;
        case 1: {
            CGRect arrow = inContent(c, c->indicator());
            EXPECT_EQ(arrow.size, c->indicator()->image()->size());
            // The arrow is measured against the cell's own width, while the plain detail text
            // above is measured against the content view. The two would part if the content view
            // were ever narrower than the cell.
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(arrow), c->bounds().size.width - 13);
            EXPECT_NEAR(CGRectGetMidY(arrow), middle, 0.5);
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(detail), arrow.origin.x - 8);
            break;
        }
        case 2: {
            CGRect toggle = inContent(c, c->aswitch());
            EXPECT_NEAR(CGRectGetMidY(toggle), middle, 0.5) << "the switch is centred on every layout";
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(detail), toggle.origin.x - 4);
            break;
        }
        case 3: {
            CGRect arrow = inContent(c, c->indicator());
            CGRect avatar = inContent(c, c->avatarImgView());
            // Laid out from the right: the arrow ends 15 before the cell's edge, not 13 as in the
            // plain arrow row, then comes the adapted gap of 10, then the picture. Its corner
            // radius is given as half its side and it clips, which makes it a circle.
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(arrow), c->bounds().size.width - 15);
            EXPECT_DOUBLE_EQ(avatar.size.width, lvAdaptedWidth(40));
            EXPECT_DOUBLE_EQ(avatar.size.height, lvAdaptedWidth(40));
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(avatar), arrow.origin.x - lvAdaptedWidth(10));
            EXPECT_DOUBLE_EQ(c->avatarImgView()->layer()->cornerRadius(), lvAdaptedWidth(20));
            EXPECT_TRUE(c->avatarImgView()->clipsToBounds());
            EXPECT_LE(CGRectGetMaxX(detail), avatar.origin.x) << "the detail text ends left of the picture";
            break;
        }
        }
    }
}

TEST_F(LVFormTableViewCellTest, AnIconMovesTheTitleAndTheLine) {
    auto item = formRow(0, "Storage");
    item->img = filledPicture({20, 20}, UIColor::blueColor());
    item->funcNameColor = UIColor::redColor();
    item->funcNamefont = UIFont::systemFontOfSize(13);
    item->showLine = true;
    show({{item}});
    auto c = cell(0);
    CGRect icon = inContent(c, c->imgView());
    // The icon starts at 15 and is 20 wide, and another 15 follows it, so the title and the line
    // both start at 15 + 20 + 15 = 50. Vertically its top is half its height, 10, above the row's
    // middle.
    EXPECT_EQ(icon, CGRectMake(15, lvAdaptedWidth(48) / 2 - 10, 20, 20)) << "centred on the laid-out row";
    EXPECT_DOUBLE_EQ(inContent(c, c->funcNameLabel()).origin.x, 50);
    EXPECT_DOUBLE_EQ(c->bottomLine()->frame().origin.x, 50);
    EXPECT_TRUE(sameFormColor(c->funcNameLabel()->textColor(), UIColor::redColor()));
    EXPECT_TRUE(c->funcNameLabel()->font()->isEqual(UIFont::systemFontOfSize(13)));
    CGSize size = LVFormTableViewCell::sizeForTitle("Storage", UIFont::systemFontOfSize(13));
    // Rules out a measurement of nothing, with which the comparison below could hold for an empty
    // label.
    EXPECT_GT(size.width, 30);
    // The label takes the measured width rounded up to a whole point, so 51.2 would become 52;
    // rounding down could cut off the end of the title.
    EXPECT_DOUBLE_EQ(c->funcNameLabel()->frame().size.width, std::ceil(size.width));
}

TEST_F(LVFormTableViewCellTest, TheDetailImageStandsLeftOfTheAccessoryOnAFreshCell) {
    auto withArrow = formRow(0, "Firmware");
    withArrow->accessoryType = 1;
    withArrow->detailImage = filledPicture({8, 8}, UIColor::redColor());
    auto bare = formRow(0, "Version");
    bare->detailImage = filledPicture({8, 8}, UIColor::redColor());
    show({{withArrow, bare}});
    auto c = cell(0);
    CGRect mark = inContent(c, c->detailImageView());
    // The picture is 8 wide and keeps 10 free before the arrow, so it starts 18 left of it. On the
    // row with no accessory it starts at 375 - 8 - 12 = 355, leaving 12 to the edge.
    EXPECT_DOUBLE_EQ(mark.origin.x, inContent(c, c->indicator()).origin.x - 8 - 10);
    EXPECT_NEAR(CGRectGetMidY(mark), lvAdaptedWidth(48) / 2, 0.5);
    EXPECT_DOUBLE_EQ(inContent(cell(1), cell(1)->detailImageView()).origin.x, 375 - 8 - 12);
}

TEST_F(LVFormTableViewCellTest, TheSwitchShowsTheRowAndReportsTurnsWithoutWritingTheRow) {
    auto item = formRow(0, "Alarm");
    item->accessoryType = 2;
    item->gender = true;
    // A row in front puts the switch at index 1, so the reported path "0-1" cannot be mistaken for
    // a default path of zeros.
    show({{formRow(0, "First"), item}});
    auto c = cell(1);
    auto toggle = c->aswitch();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(sameFormColor(toggle->onTintColor(), LVColor::lv_colorWithHexString("#46B2FF")));
    // Setting the switch from the row must stay silent; otherwise every reload would look to the
    // page like a turn made by the user.
    EXPECT_TRUE(recorder->calls.empty()) << "showing the row's state reports nothing";
    touches.tap(toggle);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"switch off Alarm 0-1"}));
    EXPECT_TRUE(item->gender) << "the page writes the state";

    // A delegate that takes none of the calls gets nothing, and nothing fails.
    auto silent = std::make_shared<FormCellDelegate>();
    // The base delegate can be created as it is and ignores the calls. The local pointer keeps it
    // alive during the tap, so this covers a delegate that does nothing, and the empty one after
    // it covers having no delegate. The count stays at the 1 from the first tap.
    c->setDelegate(silent);
    touches.tap(toggle);
    c->setDelegate({});
    touches.tap(toggle);
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(LVFormTableViewCellTest, TappingARowRunsItsBlockAndDeselectsIt) {
    int runs = 0;
    auto item = formRow(0, "About");
    item->accessoryType = 1;
    item->executeCode = [&] { ++runs; };
    auto locked = formRow(0, "Locked");
    locked->userInterface = false;
    // Adds 100 instead of 1, so a failure tells its cause: 101 means the locked row ran, 2 means
    // the first row ran twice.
    locked->executeCode = [&] { runs += 100; };
    show({{item, locked}});
    touches.tap(cell(0));
    EXPECT_EQ(runs, 1);
    // The page deselects before it runs the block, so no selection may be left once the tap has
    // been handled.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(cell(1)->isUserInteractionEnabled());
    touches.tap(cell(1));
    EXPECT_EQ(runs, 1) << "a row that takes no touches runs nothing";
}

TEST_F(LVFormTableViewCellTest, AShowRowColoursTheCellAndAReusedCellComesBackPlain) {
    auto tips = formRow(2);
    tips->tipsStr = "After the device restarts, the new settings take effect. Keep the device powered on while it "
                    "updates, which may take several minutes.";
    tips->cellHeight = 90;
    show({{tips}});
    auto c = cell(0);
    EXPECT_TRUE(sameFormColor(c->backgroundColor(), UIColor::groupTableViewBackgroundColor()));
    auto label = c->danTipsLab();
    EXPECT_TRUE(sameFormColor(label->textColor(), LVColor::lv_colorWithHexString("#999999")));
    EXPECT_EQ(label->numberOfLines(), 0);
    CGRect frame = inContent(c, label);
    EXPECT_DOUBLE_EQ(frame.origin.x, 12);
    EXPECT_DOUBLE_EQ(frame.origin.y, 12);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(frame), c->contentView()->bounds().size.width - 12);
    // Zero lines means no limit, so the long text has to wrap. More than two line heights shows
    // that the label really grew, where a single cut-off line would stay near one.
    EXPECT_GT(frame.size.height, 2 * UIFont::systemFontOfSize(14)->lineHeight()) << "wrapped over several lines";

    auto colours = formRow(2);
    colours->tipsStr = "Tip";
    colours->tipsBackColor = UIColor::yellowColor();
    colours->tipsTitleColor = UIColor::redColor();
    show({{colours}});
    // Compares the cell objects themselves. If the table had made a new cell, the colour checks
    // that follow would say nothing about what a reused one keeps.
    ASSERT_EQ(cell(0), c);
    EXPECT_TRUE(sameFormColor(c->backgroundColor(), UIColor::yellowColor()));
    EXPECT_TRUE(sameFormColor(c->danTipsLab()->textColor(), UIColor::redColor()));

    show({{formRow(0, "Plain")}});
    ASSERT_EQ(cell(0), c) << "the same cell, reused";
    // The tip label has to be gone, not merely hidden or emptied, when the cell turns into a plain
    // row.
    EXPECT_FALSE(c->danTipsLab());
    EXPECT_FALSE(sameFormColor(c->backgroundColor(), UIColor::yellowColor())) << "no band left from the tip row";
    EXPECT_FALSE(UIViewFinder::viewWithText(c, "Tip"));
}

TEST_F(LVFormTableViewCellTest, AnEditRowWritesTypedTextOnlyForADelegateThatTakesIt) {
    auto name = formRow(1, "Name");
    name->inputTextPlaceStr = "Enter a name";
    auto nick = formRow(1, "Nickname");
    nick->inputTextStr = "Old";
    show({{name, nick}});
    auto c = cell(0);
    auto field = c->inputTextField();
    EXPECT_EQ(field->superview(), c->contentView());
    EXPECT_EQ(field->placeholder(), "Enter a name");
    EXPECT_EQ(field->textAlignment(), NSTextAlignmentRight);
    EXPECT_TRUE(field->font()->isEqual(UIFont::systemFontOfSize(14)));
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(inContent(c, field)), c->contentView()->bounds().size.width - 17);
    EXPECT_NEAR(CGRectGetMidY(inContent(c, field)), lvAdaptedWidth(48) / 2, 0.5);
    EXPECT_EQ(cell(1)->inputTextField()->text(), "Old");

    // The keyboard types into whatever is first responder, so the field has to take focus before
    // any text is entered.
    ASSERT_TRUE(field->becomeFirstResponder());
    UIKeyboard::typeText("Ab");
    EXPECT_EQ(name->inputTextStr, "Ab");
    // One call for each character, and each already sees the new text in the row, so the row is
    // written before the delegate is told.
    EXPECT_EQ(recorder->texts, (std::vector<std::string>{"A", "Ab"}));
    EXPECT_TRUE(UIKeyboard::pressReturn());
    EXPECT_TRUE(field->isFirstResponder()) << "return keeps the keyboard";
    field->resignFirstResponder();
    EXPECT_EQ(recorder->calls.back(), "text 0-0") << "ending the edit reports once more";

    // Flipped while the same cell stays on show and no row is set again, so the cell has to ask
    // the delegate at each change and not remember an earlier answer. The log is cleared to cover
    // this second edit alone.
    recorder->takesText = false;
    recorder->calls.clear();
    ASSERT_TRUE(field->becomeFirstResponder());
    UIKeyboard::typeText("cd");
    field->resignFirstResponder();
    EXPECT_EQ(name->inputTextStr, "Ab") << "never written without a delegate that takes it";
    EXPECT_TRUE(recorder->calls.empty());

    // The same cell shown for a row without text shows none of the old text.
    c->setItem(formRow(1, "Empty"));
    // The field object is kept and refilled. Its text must be overwritten even by an empty row
    // text, or the "Abcd" typed before would appear under another title.
    EXPECT_EQ(c->inputTextField(), field);
    EXPECT_EQ(field->text(), "");
}

TEST_F(LVFormTableViewCellTest, ATextViewRowKeepsItsPlaceholderInStepWithTheText) {
    auto note = formRow(6, "Description");
    note->inputTextPlaceStr = "Describe the problem";
    note->inputTextStr = "Too dark";
    note->cellHeight = 160;
    show({{note}});
    auto c = cell(0);
    auto text = c->inputTextView();
    auto placeholder = c->inpitTextViewPlaceholder();
    EXPECT_EQ(text->text(), "Too dark");
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_TRUE(placeholder->font()->isEqual(UIFont::systemFontOfSize(14)));
    EXPECT_EQ(text->textContainerInset(), UIEdgeInsetsMake(6, 6, 6, 6));
    CGRect title = inContent(c, c->funcNameLabel());
    EXPECT_DOUBLE_EQ(title.origin.y, 14);
    CGRect box = inContent(c, text);
    EXPECT_DOUBLE_EQ(box.origin.x, 12);
    // The box starts 10 below the title and ends 12 above the bottom of the row, at 148 of 160, so
    // a taller row gives its extra height to the text.
    EXPECT_DOUBLE_EQ(box.origin.y, CGRectGetMaxY(title) + 10);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(box), 160 - 12);
    // The placeholder lies 8 below the top of the text box, 18 - 10, and 4 right of its left edge,
    // 16 - 12. A change to the box's position has to move both.
    EXPECT_DOUBLE_EQ(inContent(c, placeholder).origin.y, CGRectGetMaxY(title) + 18);
    EXPECT_DOUBLE_EQ(inContent(c, placeholder).origin.x, 16);

    ASSERT_TRUE(text->becomeFirstResponder());
    EXPECT_TRUE(placeholder->isHidden());
    // "Too dark" has 8 characters, so this empties the text exactly. The placeholder is checked
    // again only after focus is given up, as that is the moment it has to return.
    UIKeyboard::pressDelete(8);
    EXPECT_EQ(note->inputTextStr, "");
    text->resignFirstResponder();
    EXPECT_FALSE(placeholder->isHidden()) << "an empty text shows the placeholder again";

    // A line break ends editing and still enters the text.
    ASSERT_TRUE(text->becomeFirstResponder());
    UIKeyboard::typeText("ok");
    // Calls the delegate method directly, with an insertion at the end of "ok". It ends editing
    // and answers true, but nobody carries out the insertion, so the row still reads "ok".
    EXPECT_TRUE(c->shouldChangeTextInRange(*text, NSMakeRange(2, 0), "\n")) << "the change is allowed";
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(note->inputTextStr, "ok");
    ASSERT_TRUE(text->becomeFirstResponder());
    // Now the whole path runs: the same method ends editing, its answer lets the break in, and
    // both the view and the row end up with "ok\n". The placeholder stays hidden because a lone
    // line break also counts as text.
    UIKeyboard::pressReturn();
    EXPECT_FALSE(text->isFirstResponder()) << "the return key ends editing";
    EXPECT_EQ(text->text(), "ok\n");
    EXPECT_EQ(note->inputTextStr, "ok\n");
    EXPECT_TRUE(placeholder->isHidden());
}

TEST_F(LVFormTableViewCellTest, TheSubmitButtonSitsCentredInItsRowAndReportsTaps) {
    auto submit = formRow(5);
    submit->submitBtnStr = "Save";
    submit->cellHeight = lvAdaptedWidth(60);
    show({{submit}});
    auto c = cell(0);
    auto button = c->submitBtn();
    ASSERT_TRUE(button);
    CGRect frame = inContent(c, button);
    EXPECT_DOUBLE_EQ(frame.size.width, lvAdaptedWidth(335));
    EXPECT_DOUBLE_EQ(frame.size.height, lvAdaptedWidth(44));
    EXPECT_DOUBLE_EQ(CGRectGetMidX(frame), c->contentView()->bounds().size.width / 2);
    // The button hangs from the bottom of the row, 8 above it in adapted points. With 60 for the
    // row and 44 for the button, 8 remain above it as well.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(frame), lvAdaptedWidth(60) - lvAdaptedWidth(8));
    // The radius is half of an adapted 45, not half of the button's height of 44, so it does not
    // follow from the frame checked above.
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), lvAdaptedWidth(45) / 2);
    EXPECT_TRUE(sameFormColor(button->backgroundColor(), LVColor::lv_colorWithHexString("#efefef")));
    EXPECT_TRUE(sameFormColor(button->titleColorForState(UIControlStateNormal), UIColor::darkGrayColor()));
    // Here the line does not exist at all, unlike on a plain row, where it exists and is hidden.
    // Code that touches the line has to allow for null.
    EXPECT_FALSE(c->bottomLine()) << "the submit row has no line";
    touches.tap(button);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"submit"}));
}

TEST_F(LVFormTableViewCellTest, PictureRowsRunTheRowBlockThenTheDelegate) {
    std::vector<std::string> order;
    auto avatar = formRow(3, "Me");
    avatar->cellHeight = 80;
    avatar->avatarImg = filledPicture({10, 10}, UIColor::greenColor());
    // Holds a space, which a URL may not contain as it stands; the cell has to escape it to %20
    // for the address to become a usable URL.
    avatar->avatarImgUrl = "https://img.example.com/head shot.png";
    avatar->tapAvatarAction = [&] { order.push_back("block"); };
    auto licence = formRow(4);
    licence->cellHeight = 300;
    licence->cerdentialsTips = "Business licence";
    licence->tapCredentialsAction = [&] { order.push_back("licence block"); };
    show({{avatar, licence}});

    auto c = cell(0);
    auto view = c->avatarImgView();
    EXPECT_EQ(view->image(), avatar->avatarImg) << "the placeholder while the address is fetched";
    ASSERT_TRUE(UIImageViewWebCache::sd_imageURL(view));
    EXPECT_EQ(UIImageViewWebCache::sd_imageURL(view)->absoluteString(), "https://img.example.com/head%20shot.png");
    EXPECT_EQ(c->avatarTipsLab()->text(), "Select a picture");
    CGRect frame = inContent(c, view);
    // The picture keeps 12 above and 12 below, so its height follows the row: 80 - 24 = 56. Its
    // width is fixed at the adapted 52, and the hint text starts 8 to its right.
    EXPECT_EQ(frame, CGRectMake(15, 12, lvAdaptedWidth(52), 80 - 24));
    EXPECT_DOUBLE_EQ(inContent(c, c->avatarTipsLab()).origin.x, CGRectGetMaxX(frame) + 8);
    touches.tap(view);
    EXPECT_EQ(order, (std::vector<std::string>{"block"}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"avatar Me 0-0"}));
    // Wait for the background work first and drain the loop second: a finished load hands its
    // result to the loop, and in the reverse order the check could run before that result was
    // delivered.
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(view->image(), avatar->avatarImg) << "an address that gives nothing keeps the placeholder";

    auto l = cell(1);
    auto photo = l->cerdentialsImgView();
    EXPECT_EQ(l->cerdentialsTipsLab()->text(), "Business licence");
    CGRect tip = inContent(l, l->cerdentialsTipsLab());
    EXPECT_DOUBLE_EQ(tip.origin.x, lvAdaptedWidth(12));
    EXPECT_DOUBLE_EQ(tip.origin.y, lvAdaptedWidth(12));
    CGRect shot = inContent(l, photo);
    // The photo's width is the screen's 375 less an adapted 80, and its height is two thirds of
    // that. If the adapted value were 80, that would be 295 by about 196.7, hence the tolerance on
    // the height.
    EXPECT_DOUBLE_EQ(shot.size.width, 375 - lvAdaptedWidth(80));
    EXPECT_NEAR(shot.size.height, (375 - lvAdaptedWidth(80)) * 2 / 3, 0.5);
    EXPECT_DOUBLE_EQ(shot.origin.y, CGRectGetMaxY(tip) + lvAdaptedWidth(12));
    EXPECT_DOUBLE_EQ(photo->layer()->borderWidth(), 1);
    touches.tap(photo);
    EXPECT_EQ(order.back(), "licence block");
    EXPECT_EQ(recorder->calls.back(), "credentials 0-1");
}

TEST_F(LVFormTableViewCellTest, AnAvatarFromAFileShowsThePicture) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string path = home.path() + "/avatar.png";
    // The 40 point picture is written with its 80 pixels a side. A PNG read back at one pixel a
    // point then measures 80 points, which is the width expected at the end.
    ASSERT_TRUE(UIImagePNGRepresentation(filledPicture({40, 40}, UIColor::orangeColor()))->writeToFile(path, true));
    auto item = formRow(0, "Avatar");
    item->accessoryType = 3;
    item->avatarImgUrl = NSURL::fileURLWithPath(path)->absoluteString();
    item->avatarImg = filledPicture({4, 4}, UIColor::grayColor());
    show({{item}});
    auto view = cell(0)->avatarImgView();
    // Straight after layout the placeholder is still up, because the load has not yet been
    // delivered. This also makes the later inequality mean that the picture was replaced.
    EXPECT_EQ(view->image(), item->avatarImg);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    ASSERT_TRUE(view->image());
    EXPECT_NE(view->image(), item->avatarImg);
    EXPECT_EQ(view->image()->size().width, 80) << "the file's picture, at one pixel a point";
}

TEST_F(LVFormTableViewCellTest, AFormPageDrawsItsRows) {
    auto avatar = formRow(0, "Profile picture");
    avatar->accessoryType = 3;
    avatar->avatarImg = filledPicture({40, 40}, LVColor::lv_colorWithHexString("#46B2FF"));
    avatar->cellHeight = 64;
    avatar->showLine = true;
    auto nickname = formRow(0, "Nickname");
    nickname->accessoryType = 1;
    nickname->detailText = "Lin";
    nickname->showLine = true;
    auto push = formRow(0, "Push notifications");
    push->accessoryType = 2;
    push->gender = true;
    push->showLine = true;
    auto version = formRow(0, "Version");
    version->detailText = "3.2.1";
    auto tips = formRow(2);
    tips->tipsStr = "Turn notifications off to stop alarm messages from reaching this phone.";
    tips->cellHeight = 60;
    auto name = formRow(1, "Name");
    name->inputTextPlaceStr = "Enter a name";
    name->showLine = true;
    auto submit = formRow(5);
    submit->submitBtnStr = "Sign out";
    submit->submitBtnBackColor = LVColor::lv_colorWithHexString("#46B2FF");
    submit->submitBtnTextColor = UIColor::whiteColor();
    submit->cellHeight = lvAdaptedWidth(70);
    // Four sections, so the tip row is cell(0, 1) and the button cell(0, 3) in the checks below.
    show({{avatar, nickname, push, version}, {tips}, {name}, {submit}});
    loop->advance(0.5);  // the switch slides on
    // Confirms that the last section was laid out and is in the window before pixels are read from
    // it.
    ASSERT_TRUE(UIViewFinder::viewWithText(window, "Sign out", true));
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("form-table.png")));
    // At scale 1 a point in the window is one pixel in the picture, so coordinates can be used as
    // pixel indexes without scaling.
    auto shot = window->snapshotImage(1);
    ASSERT_TRUE(shot);
    auto colourAt = [&](const UIView::Ptr& view, CGPoint point) {
        // The point is given in the view's own coordinates and moved to the window's. It has to
        // land inside the window: the casts drop fractions, and a negative value would turn into a
        // huge index.
        CGPoint p = view->convertPointToView(point, window);
        return NimbravaTest::pixelAt(shot, size_t(p.x), size_t(p.y));
    };
    // Alpha comes first, then red, green and blue. #46B2FF is 70, 178, 255 in decimal.
    const NimbravaTest::Pixel blue{255, 70, 178, 255};
    auto button = cell(0, 3)->submitBtn();
    // Read at half the height, where the rounded end reaches furthest left, so a point 12 in is
    // already filled.
    EXPECT_TRUE(colourAt(button, {12, button->bounds().size.height / 2}).near(blue));
    auto picture = cell(0)->avatarImgView();
    EXPECT_TRUE(colourAt(picture, {20, 20}).near(blue));
    // On a 40 point picture the corner point (1, 1) is about 27 from the centre at (20, 20),
    // beyond the radius of 20, so the white of the cell shows there.
    EXPECT_TRUE(colourAt(picture, {1, 1}).near({255, 255, 255, 255})) << "the avatar is cut to a circle";
    EXPECT_TRUE(colourAt(cell(0, 1), {4, 4}).near({255, 239, 239, 244}, 12)) << "the tip row's grey band";
}
