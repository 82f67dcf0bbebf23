// The single-choice pop-up over the key window: its veil and card, the card's height by the number of choices,
// the marks (several, none, a tap), what confirm hands over and that it leaves the pop-up up, cancel, and an
// empty or absent list.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "common/cells/SAListCell.h"
#include "settings/storage/SAOneRecordTypeView.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Opens a fresh pop-up over the key window for each scenario and checks its frames, its marks and
// what reaches the callback. open() shows the pop-up before it loads the list, then forces a
// layout so that frames can be read at once. The tests act through the buttons' events or by
// calling the handlers directly, and read rows through cellAt(). The callback writes to calls and
// handed, which open() does not reset, so a test that opens twice would go on counting from the
// first.
class SAOneRecordTypeViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The pop-up sits in the base fixture's window and its callback captures this fixture, so it
    // is closed and released before the base tears down. A test that already closed it brings a
    // second dismiss() here, which must stay harmless.
    void TearDown() override {
        if (popUp) popUp->dismiss();
        popUp.reset();
        KeyWindowTest::TearDown();
    }
    // Builds one item for each mark, numbered from 1 in both title and ext. choices({false, true,
    // true}) gives ext "1", "2" and "3", so a handed ext of "2" means row 1.
    static std::vector<SAListBaseItem::Ptr> choices(std::initializer_list<bool> marks) {
        std::vector<SAListBaseItem::Ptr> items;
        int n = 0;
        for (bool on : marks) {
            auto item = NSNew<SAListBaseItem>();
            item->initWithTitle("Choice " + std::to_string(++n), "");
            item->accessoryType = SAListBaseItem::AccessorySwitch;
            item->switchIsOn = on;
            item->ext = std::to_string(n);
            items.push_back(item);
        }
        return items;
    }
    // The optional keeps an absent list apart from an empty one, as both can be loaded.
    void open(const std::optional<std::vector<SAListBaseItem::Ptr>>& items) {
        popUp = NSNew<SAOneRecordTypeView>();
        popUp->titleLabel()->setText("Recording mode");
        // Counting the calls apart from the item tells a confirm with nothing marked (one call,
        // null item) from no call at all.
        popUp->setCallback([this](const SAListBaseItem::Ptr& chosen) {
            ++calls;
            handed = chosen;
        });
        popUp->show();
        popUp->loadStrArr(items);
        window->layoutIfNeeded();
    }
    // The row's cell as shown after the last reload.
    std::shared_ptr<SAListCell> cellAt(NSInteger row) {
        // The layout comes first because a table has cells just for rows it has laid out. A row
        // without a cell, or with one of another type, gives null, so callers assert the cell
        // before using it.
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAListCell>(popUp->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }

    SAOneRecordTypeView::Ptr popUp;
    SAListBaseItem::Ptr handed;
    int calls = 0;
};

TEST_F(SAOneRecordTypeViewTest, TheCardIsCentredAndAsHighAsItsChoices) {
    for (size_t count : {size_t(0), size_t(1), size_t(4)}) {
        SCOPED_TRACE(count);
        std::vector<SAListBaseItem::Ptr> items;
        // Each round makes separate items, all titled "Choice 1", as just their number matters
        // here.
        for (size_t i = 0; i < count; ++i) items.push_back(choices({false})[0]);
        open(items);
        EXPECT_EQ(popUp->superview(), window);
        EXPECT_EQ(window->subviews().back(), popUp) << "on top of everything";
        EXPECT_EQ(popUp->frame(), window->bounds());
        // Top margin 20, title 20, gap 10, 48 a row and 50 for the buttons. Four choices give 292
        // and a card top of (667 - 292) / 2 = 187.5; no choices give 100 and a top of 283.5.
        const CGFloat height = 20 + 20 + 10 + 48 * CGFloat(count) + 50;
        EXPECT_EQ(popUp->containerView()->frame(), CGRectMake((375 - 280) / 2.0, (667 - height) / 2, 280, height));
        EXPECT_EQ(popUp->titleLabel()->frame(), CGRectMake(0, 20, 280, 20));
        EXPECT_EQ(popUp->tableView()->frame(), CGRectMake(0, 50, 280, 48 * CGFloat(count)));
        EXPECT_EQ(popUp->cancelButton()->frame(), CGRectMake(0, 50 + 48 * CGFloat(count), 140, 50));
        EXPECT_EQ(popUp->sureButton()->frame(), CGRectMake(140, 50 + 48 * CGFloat(count), 140, 50));
        EXPECT_EQ(popUp->cancelButton()->titleForState(UIControlStateNormal), NSLocalizedString("cancel", ""));
        EXPECT_EQ(popUp->sureButton()->titleForState(UIControlStateNormal), NSLocalizedString("sure", ""));
        EXPECT_EQ(popUp->tableView()->numberOfRowsInSection(0), NSInteger(count));
        // The veil: black at half strength over the white window.
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap();
        // The card begins at x = 47.5, so this point shows the veil alone: white 255 under half
        // black is about 127, with 3 allowed for rounding.
        const auto veil = NimbravaTest::pixelAtPoint(picture, 5, 5);
        EXPECT_NEAR(veil.r, 127, 3);
        // Five points below the card's top edge is still above the title, which starts at 20, so
        // the card's plain white is read.
        const auto card = NimbravaTest::pixelAtPoint(picture, 187, 667 / 2.0 - height / 2 + 5);
        EXPECT_EQ(card.r, 255);
        if (count == 4) NimbravaTest::savePNG(picture.get(), "settings-second-sd-choice-popup.png");
        // Closed in every round, so that the next pop-up is checked on a window without the
        // previous one.
        popUp->dismiss();
    }
}

TEST_F(SAOneRecordTypeViewTest, SeveralMarkedShowMarkedAndConfirmHandsTheFirst) {
    open(choices({false, true, true}));
    for (NSInteger row : {1, 2}) {
        auto cell = cellAt(row);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->mSwitch()->isSelected());
        // The mark takes no touches of its own, so it cannot be switched apart from its row.
        EXPECT_FALSE(cell->mSwitch()->isUserInteractionEnabled());
        EXPECT_EQ(cell->mSwitch()->imageForState(UIControlStateSelected), UIImage::imageNamed("device_select_select"));
        EXPECT_EQ(cell->mSwitch()->imageForState(UIControlStateNormal), UIImage::imageNamed("device_select_normal"));
    }
    ASSERT_TRUE(cellAt(0));
    EXPECT_FALSE(cellAt(0)->mSwitch()->isSelected());
    // Sending the button's event also checks that the button is wired to the confirm handler. Rows
    // 1 and 2 are both marked, and the lower one, ext "2", is handed over.
    popUp->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->ext, "2");
    EXPECT_EQ(popUp->superview(), window) << "confirm leaves closing to the owner";
}

TEST_F(SAOneRecordTypeViewTest, ATapMarksThatChoiceAlone) {
    open(choices({true, false, true}));
    // Starting from two marks shows that the tap clears the others as well as setting its own.
    popUp->didSelectRowAtIndexPath(*popUp->tableView(), NSIndexPath::indexPathForRow(1, 0));
    std::vector<bool> marks;
    for (const auto& item : popUp->mDataArr()) marks.push_back(item->switchIsOn);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
    ASSERT_TRUE(cellAt(1) && cellAt(2));
    EXPECT_TRUE(cellAt(1)->mSwitch()->isSelected());
    EXPECT_FALSE(cellAt(2)->mSwitch()->isSelected());
    // A row past the list changes nothing.
    popUp->didSelectRowAtIndexPath(*popUp->tableView(), NSIndexPath::indexPathForRow(7, 0));
    // Confirming after the row past the end shows that the earlier choice survived it.
    popUp->sureButtonDidClicked();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->ext, "2");
}

TEST_F(SAOneRecordTypeViewTest, NoneMarkedHandsNullAndCancelClosesSilently) {
    open(choices({false, false}));
    // Confirm calls back even when nothing is marked, so an owner has to expect a null item.
    popUp->sureButtonDidClicked();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handed);
    popUp->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(popUp->superview());
}

TEST_F(SAOneRecordTypeViewTest, AnAbsentListAndNoCallback) {
    // An absent list acts as an empty one: the table gets no height, while the title stays visible
    // and confirm still calls back.
    open(std::nullopt);
    EXPECT_TRUE(popUp->mDataArr().empty());
    EXPECT_EQ(popUp->tableView()->frame().size.height, 0);
    EXPECT_FALSE(popUp->titleLabel()->isHidden());
    popUp->sureButtonDidClicked();
    EXPECT_EQ(calls, 1);
    // Without a callback, confirm must do nothing. The count staying at 1 shows that the earlier
    // callback was really dropped.
    popUp->setCallback(nullptr);
    popUp->sureButtonDidClicked();
    EXPECT_EQ(calls, 1);
}

}  // namespace
