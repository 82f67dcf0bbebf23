/*
 * Drives the weekday page through a real navigation stack: days go in as names, rows or check
 * buttons are tapped, and the sure button hands the chosen names to a block and pops the page. The
 * fixture's open() builds the stack and counts the block's calls, and its helpers read the cells
 * back to see what is shown. The tests hold the page to Monday-first order whatever order the
 * names came in, to dropping repeated and unknown names, and to staying open when no day is
 * chosen. They also check that going back returns nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "alarm/schedules/QZCSecondSelectWeekVC.h"
#include "alarm/schedules/SASecondAlarmTask.h"
#include "common/hud/STProgressHUD.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

namespace SelectWeekPageTests {

using Names = std::vector<std::string>;

std::string text(const char* key) { return NSLocalizedString(key, ""); }
// Days count from 1 for Monday to 7 for Sunday, while table rows count from 0, so row 0 shows
// day(1).
std::string day(int row) { return SASecondAlarmTask::geHanString(row); }
// Takes the channels as 0 to 255 and compares with an opaque colour. A missing colour counts as no
// match and does not crash the test.
bool isRgb(const UIColor::Ptr& color, int r, int g, int b) {
    return color && color->isEqual(UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1));
}

class SelectWeekPageTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor because gtest runs it before SetUp().
    SelectWeekPageTest() { delegateWindow = true; }
    // The HUD and running animations get time to end while the pages still exist. The base class
    // is torn down last, as the loop is still needed before that.
    void TearDown() override {
        STProgressHUD::dismiss();
        loop->advance(3);
        navigation.reset();
        opener.reset();
        page.reset();
        KeyWindowTest::TearDown();
    }

    // The opener's navigation stack with the page pushed on it, as the schedule editor does.
    void open(std::optional<Names> chosen, bool withBlock = true) {
        opener = NSNew<UIViewController>();
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(opener);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        page = NSNew<QZCSecondSelectWeekVC>();
        // An empty optional stands for an opener that handed nothing in, which is not the same
        // input as an empty list.
        page->setSelectWeekArray(std::move(chosen));
        if (withBlock) {
            // The block only notes what came back. The count shows whether it was called at all,
            // which an empty list of names could not tell.
            page->setBackBlock([this](const Names& names) {
                ++calls;
                returned = names;
            });
        }
        navigation->pushViewController(page, true);
        settle();
    }
    // Half a second covers the push or pop animation, and the layout then gives the cells their
    // final frames.
    void settle() {
        loop->advance(0.5);
        window->layoutIfNeeded();
    }
    UITableViewCell::Ptr cell(int row) const {
        return page->myTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    }
    // The button is found by its tag, the row plus 1. Views have tag 0 unless told otherwise, so a
    // tag of 0 for the first row would match the content view itself.
    UIButton::Ptr check(int row) const {
        auto found = cell(row);
        return found ? std::dynamic_pointer_cast<UIButton>(found->contentView()->viewWithTag(row + 1)) : nullptr;
    }
    UILabel::Ptr label(int row) const {
        auto found = cell(row);
        if (!found) return nullptr;
        // Looks at direct subviews only, so a label inside the check button is not taken for the
        // day's label.
        for (const auto& view : found->contentView()->subviews()) {
            if (auto one = std::dynamic_pointer_cast<UILabel>(view)) return one;
        }
        return nullptr;
    }
    // The rows shown on, Monday first.
    Names shownOn() const {
        // Reads the state from the buttons on screen and not from the page's own list, so it fails
        // if the two drift apart.
        Names on;
        for (int row = 0; row < 7; ++row) {
            if (check(row) && check(row)->isSelected()) on.push_back(label(row)->text());
        }
        return on;
    }
    // Taps on the label, so the touch reaches the row and not the check button.
    void tapRow(int row) {
        input->tap(label(row));
        settle();
    }
    void tapCheck(int row) {
        input->tap(check(row));
        settle();
    }
    void tapSure() {
        input->tap(page->sureButton());
        settle();
    }
    bool pageShown() const { return navigation->topViewController() == page; }
    // Gives an empty text when the HUD is hidden, so that an old message still in its label is not
    // taken for a new one.
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }

    UIViewController::Ptr opener;
    UINavigationController::Ptr navigation;
    QZCSecondSelectWeekVC::Ptr page;
    int calls = 0;
    Names returned;
};

// The days are handed in as Wednesday, then Monday. They must be shown and returned as Monday,
// then Wednesday, even when nothing is tapped.
TEST_F(SelectWeekPageTest, SevenRowsMondayFirstWithTheirChecks) {
    open(Names{day(3), day(1)});
    EXPECT_EQ(page->title(), text("second_set_selectTime"));
    EXPECT_EQ(page->weekArray(), SASecondAlarmTask::weekNames());
    ASSERT_EQ(page->myTableView()->numberOfRowsInSection(0), 7);
    EXPECT_EQ(page->myTableView()->frame(), page->view()->bounds());
    EXPECT_EQ(page->myTableView()->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_TRUE(isRgb(page->view()->backgroundColor(), 245, 245, 245));
    EXPECT_TRUE(isRgb(page->myTableView()->backgroundColor(), 245, 245, 245));

    auto item = page->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->customView(), page->sureButton());
    EXPECT_EQ(page->sureButton()->titleForState(UIControlStateNormal), text("sure"));
    EXPECT_DOUBLE_EQ(page->sureButton()->titleLabel()->font()->pointSize(), 15);

    const CGFloat width = page->myTableView()->bounds().size.width;
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(cell(row));
        EXPECT_DOUBLE_EQ(cell(row)->bounds().size.height, 48);
        EXPECT_EQ(label(row)->text(), day(row + 1));
        EXPECT_DOUBLE_EQ(label(row)->font()->pointSize(), 14);
        EXPECT_TRUE(isRgb(label(row)->textColor(), 57, 57, 67));
        bool hairline = false;
        for (const auto& view : cell(row)->contentView()->subviews()) {
            // The line may be any subview of the cell. It is known by its colour, its start at 15
            // points and its lower edge at 48, the row's full height.
            hairline = hairline || (isRgb(view->backgroundColor(), 237, 237, 238) && view->frame().origin.x == 15 &&
                                    CGRectGetMaxY(view->frame()) == 48);
        }
        EXPECT_TRUE(hairline) << "a line under the row from 15 points in";
        auto button = check(row);
        ASSERT_TRUE(button) << "the check button is tagged with the row's index plus 1";
        EXPECT_EQ(button->tag(), row + 1);
        EXPECT_DOUBLE_EQ(button->frame().size.width, 25);
        EXPECT_DOUBLE_EQ(button->frame().size.height, 25);
        EXPECT_GT(button->frame().origin.x, width - 60) << "near the right edge";
        EXPECT_LE(CGRectGetMaxX(button->frame()), width);
        // The button only switches between its two state images, so its selected flag is what
        // shows a day as chosen.
        EXPECT_EQ(button->imageForState(UIControlStateNormal), UIImage::imageNamed("icon_btn_unselect"));
        EXPECT_EQ(button->imageForState(UIControlStateSelected), UIImage::imageNamed("chb_s"));
    }
    EXPECT_EQ(shownOn(), (Names{day(1), day(3)})) << "Wednesday and Monday handed in, in that order";

    window->layoutIfNeeded();
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-select-week.png");

    tapSure();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(returned, (Names{day(1), day(3)})) << "confirming unchanged gives the days Monday first";
    EXPECT_FALSE(pageShown()) << "the page pops itself";
}

// Each case opens a page, taps and confirms. A row and its button must do the same thing, so the
// cases mix both: in the first, 1 taps row 1 and -5 the button of row 4, which switches off day(2)
// and day(5) and leaves nothing.
TEST_F(SelectWeekPageTest, ChoosingByTheButtonOrTheRow) {
    struct Case {
        std::string what;
        std::optional<Names> given;
        std::vector<int> taps;  // rows 0-6; a negative row taps the row's check button (-1 for row 0)
        Names result;           // empty: the HUD and nothing returned
    } cases[] = {
        {"every day off again", Names{day(2), day(5)}, {1, -5}, {}},
        {"nothing handed in", std::nullopt, {}, {}},
        {"all seven, in any order", std::nullopt, {6, 0, -4, 2, -2, 5, 4}, Names(SASecondAlarmTask::weekNames())},
        {"on and off again is left out", Names{day(7)}, {2, -3, 0}, {day(1), day(7)}},
        {"a day on twice counts once", Names{day(4), day(4)}, {}, {day(4)}},
        {"names of another language are never chosen", Names{"Lundi", "Dimanche"}, {}, {}},
        {"names of another language are dropped", Names{"Lundi", day(2)}, {}, {day(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        returned.clear();
        open(c.given);
        for (int tap : c.taps) {
            if (tap < 0) {
                // Turns the coded number into a row: -1 is row 0 and -7 would be row 6. The shift
                // by one is needed because there is no negative zero.
                tapCheck(-tap - 1);
            } else {
                tapRow(tap);
            }
        }
        for (int row = 0; row < 7; ++row) {
            ASSERT_TRUE(cell(row));
            // The three are the label, the line and the button. A cell filled again without being
            // emptied would have six and two buttons with the same tag.
            EXPECT_EQ(cell(row)->contentView()->subviews().size(), 3u) << "a reused cell is emptied first";
        }
        tapSure();
        // With no day chosen the block is not called, even with an empty list. A text asks for a
        // day and the page stays.
        if (c.result.empty()) {
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(hudText(), text("second_common_selectDay"));
            EXPECT_TRUE(pageShown()) << "the page stays";
        } else {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(returned, c.result);
            EXPECT_FALSE(pageShown());
        }
        // The next case reads the HUD too, so this one's text has to be gone first.
        STProgressHUD::dismiss();
        loop->advance(3);
    }
}

// Starts with days 1 and 6, switches Monday off and Thursday on, and leaves without confirming.
TEST_F(SelectWeekPageTest, GoingBackReturnsNothing) {
    Names openers = {day(1), day(6)};
    open(openers);
    tapRow(0);
    tapRow(3);
    EXPECT_EQ(shownOn(), (Names{day(4), day(6)}));
    page->back();
    settle();
    EXPECT_FALSE(pageShown());
    EXPECT_EQ(calls, 0);
    // The page works on its own copy of the choice, so the opener's days are as they were after
    // the taps.
    EXPECT_EQ(page->selectWeekArray(), std::optional<Names>(openers)) << "the handed-in choice is not changed";
}

// The missing block is noticed before anything else happens: the page neither pops nor shows a
// text, although a day is chosen.
TEST_F(SelectWeekPageTest, WithoutABlockSureDoesNothing) {
    open(Names{day(1)}, false);
    tapSure();
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(hudText(), "");
}

TEST_F(SelectWeekPageTest, SortWeekArrayKeepsTheWeeksOrder) {
    open(std::nullopt);
    // The result follows the week and not the input. From day 7, "x", day 1 and day 7 come day 1
    // and day 7, with the unknown name and the repeat left out.
    EXPECT_EQ(page->sortWeekArray({day(7), "x", day(1), day(7)}), (Names{day(1), day(7)}));
    EXPECT_EQ(page->sortWeekArray({}), Names{});
}

}  // namespace SelectWeekPageTests
