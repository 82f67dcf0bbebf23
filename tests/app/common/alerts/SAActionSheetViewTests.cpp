/*
 * Drives SAActionSheetView on the overlay fixture's window: the tests show a sheet, let the run
 * loop play its entry animation, then check layout, colours, taps or removal. Rows are reached by
 * tag 1000 plus their index inside contentView, the sheet itself by sheetTag on the window. Row
 * choices collect in a vector on the fixture, to be compared with what was tapped. Sheets are
 * closed before the next one opens, so a lookup by tag or title finds the current one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "OverlayTestSupport.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/SAActionSheetView.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;

class SAActionSheetViewTest : public NimbravaTest::OverlayTest {
protected:
    // Runs 0.3 s, past the 0.25 s at which the animation test finds the rows at full size, then
    // forces layout, so frames read afterwards are settled. With withBlock false the sheet gets an
    // empty block.
    SAActionSheetView::Ptr show(const std::vector<std::string>& titles, bool withBlock = true) {
        SAActionSheetView::ButtonClickedBlock block;
        if (withBlock) block = [this](NSInteger index) { chosen.push_back(index); };
        auto sheet = SAActionSheetView::showWithButtonTitles(titles, block);
        loop->advance(0.3);
        window->layoutIfNeeded();
        return sheet;
    }
    // ASSERT_TRUE leaves this helper alone, so the test body carries on after a missing title. The
    // loop isn't advanced: callers expect the sheet to be gone as soon as the tap returns.
    void tapTitle(const std::string& title) {
        auto view = UIViewFinder::viewWithText(window, title, true);
        ASSERT_TRUE(view) << title;
        UIEventInjector(window).tap(view);
    }
    // Recognises the separator by shape, as a subview 0.5 high and as wide as its row. The exact
    // comparison works because 0.5 has an exact binary form.
    static bool hasHairline(const UIView::Ptr& row) {
        for (auto& subview : row->subviews())
            if (subview->frame().size.height == 0.5 && subview->frame().size.width == row->frame().size.width)
                return true;
        return false;
    }
    // The colour as 0xRRGGBB.
    static int rgbOf(const UIColor::Ptr& color) {
        CGFloat r = 0, g = 0, b = 0, a = 0;
        // -1 can't equal a 0xRRGGBB value, so a missing or unreadable colour fails the comparison.
        if (!color || !color->getRed(&r, &g, &b, &a)) return -1;
        return int(std::lround(r * 255)) << 16 | int(std::lround(g * 255)) << 8 | int(std::lround(b * 255));
    }
    std::vector<NSInteger> chosen;
};

TEST_F(SAActionSheetViewTest, TheSheetCoversTheWindowWithItsRowsAboveTheCancelButton) {
    auto sheet = show({"Take photo", "Choose from album", "Delete"});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_EQ(window->viewWithTag(SAActionSheetView::sheetTag), sheet);
    EXPECT_EQ(sheet->frame(), window->bounds());
    EXPECT_DOUBLE_EQ(sheet->alpha(), 1);
    EXPECT_EQ(sheet->buttonCount(), 3);

    EXPECT_EQ(sheet->cancelBtn()->frame(), CGRectMake(18, 667 - 10 - 50, 339, 50));
    // Stacked upwards from the 667-point bottom: the cancel button starts at 607, and three rows
    // of 50 plus a gap of 10 put the content at 447.
    EXPECT_EQ(sheet->contentView()->frame(), CGRectMake(18, 667 - 10 - 50 - 10 - 150, 339, 150));
    EXPECT_EQ(sheet->cancelBtn()->currentTitle(), NSLocalizedString("cancel", ""));
    EXPECT_EQ(rgbOf(sheet->cancelBtn()->currentTitleColor()), 0x7E8185);
    for (NSInteger i = 0; i < 3; ++i) {
        auto row = std::dynamic_pointer_cast<UIButton>(sheet->contentView()->viewWithTag(1000 + i));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->frame(), CGRectMake(0, 50 * i, 339, 50));
        EXPECT_EQ(rgbOf(row->currentTitleColor()), 0x333333);
        // Separators lie between rows, so rows 0 and 1 have one and the last has none.
        EXPECT_EQ(hasHairline(row), i < 2) << i;
    }
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("sa_action_sheet.png")));
    Pixel dimmed = windowPixel(100, 100);  // white under black at 30 %
    EXPECT_NEAR(dimmed.r, 179, 3);
    Pixel cancel = windowPixel(40, 632);
    EXPECT_TRUE(cancel.r == 255 && cancel.g == 255 && cancel.b == 255) << cancel;  // the cancel button's white, beside its title

    // The push-notification tap removes the open sheet by its tag.
    window->viewWithTag(SAActionSheetView::sheetTag)->removeFromSuperview();
    EXPECT_FALSE(sheet->superview());
}

TEST_F(SAActionSheetViewTest, OneRowHasNoHairline) {
    auto sheet = show({"Only"});
    auto row = sheet->contentView()->viewWithTag(1000);
    ASSERT_TRUE(row);
    EXPECT_FALSE(hasHairline(row));
    EXPECT_DOUBLE_EQ(sheet->contentView()->frame().size.height, 50);
    sheet->cancelAction();
}

TEST_F(SAActionSheetViewTest, TappingARowCallsTheBlockWithItsIndexAndCloses) {
    auto sheet = show({"Speed 1", "Speed 2", "Speed 3"});
    tapTitle("Speed 2");
    EXPECT_EQ(chosen, (std::vector<NSInteger>{1}));
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(window->viewWithTag(SAActionSheetView::sheetTag));

    auto quiet = show({"A", "B"}, false);
    tapTitle("B");
    EXPECT_FALSE(quiet->superview());
    // Still the one entry from "Speed 2": without a block the tap just closes the sheet.
    EXPECT_EQ(chosen.size(), 1u);

    auto cancelled = show({"A", "B"});
    tapTitle(NSLocalizedString("cancel", ""));
    EXPECT_FALSE(cancelled->superview());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SAActionSheetViewTest, ItFadesInWhileItsBlocksShrinkToTheirSize) {
    // Called directly because show() would run past the animation under test.
    auto sheet = SAActionSheetView::showWithButtonTitles({"A"}, nullptr);
    EXPECT_DOUBLE_EQ(sheet->alpha(), 1);  // the model value; the layer presents the way there
    loop->advance(0.1);
    EXPECT_GT(sheet->layer()->presentationLayer()->opacity(), 0.1);
    EXPECT_LT(sheet->layer()->presentationLayer()->opacity(), 0.9);
    loop->advance(0.15);
    EXPECT_TRUE(CGAffineTransformIsIdentity(sheet->contentView()->transform()));
    sheet->cancelAction();
}

TEST_F(SAActionSheetViewTest, TheMainRowIsBoldAndBlueWithinTheFirstThreeRows) {
    auto sheet = show({"A", "B", "C"});
    // Three rows end at index 2, so 3 matches none and all stay plain.
    sheet->setMainButtonIndex(3);
    for (NSInteger i = 0; i < 3; ++i) {
        auto row = std::static_pointer_cast<UIButton>(sheet->contentView()->viewWithTag(1000 + i));
        EXPECT_EQ(rgbOf(row->currentTitleColor()), 0x333333);
    }
    sheet->setMainButtonIndex(1);
    auto main = std::static_pointer_cast<UIButton>(sheet->contentView()->viewWithTag(1001));
    EXPECT_EQ(rgbOf(main->currentTitleColor()), 0x46B2FF);
    EXPECT_TRUE(main->titleLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(17)));
    sheet->cancelAction();

    auto two = show({"A", "B"});
    // Painting the row red first proves that the next call repaints it; otherwise both rows would
    // already be 0x333333 and a call without effect would pass.
    std::static_pointer_cast<UIButton>(two->contentView()->viewWithTag(1001))
        ->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    two->setMainButtonIndex(2);  // accepted: both rows become plain
    for (NSInteger i = 0; i < 2; ++i) {
        auto row = std::static_pointer_cast<UIButton>(two->contentView()->viewWithTag(1000 + i));
        EXPECT_EQ(rgbOf(row->currentTitleColor()), 0x333333);
    }
    two->cancelAction();
}

}  // namespace
