// The cloud-service feature grid, the second row of a channel's cloud-storage page: the heading, the eight
// features in two rows of four with their icons and titles on three phone sizes, no scrolling and no reaction
// to taps; a picture of the box over the grid.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxTestSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "cloud/SACloudServiceShowItemCell.h"
#include "support/KeyWindowTest.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

// Named as a whole: sources compile sixteen to a file.
namespace CloudServiceGridTests {

namespace {

using namespace CloudBoxTest;

// Constraint layout puts frames on whole pixels of the scale-2 screen.
constexpr double kPixel = 0.5;

}  // namespace

// Fixture run once for each phone size in the suite below. Every test starts from a laid-out page
// in the window, and reads the grid through the page so that it sees the cell the table really
// shows.
class GridOnPhoneSizes : public NimbravaTest::PhoneSizeWindowTest {
protected:
    void SetUp() override {
        // The base goes first because the lines after it use its window.
        PhoneSizeWindowTest::SetUp();
        page = NSNew<PageTable>();
        page->attach(underBar(window->bounds()));
        window->addSubview(page->table);
        // Frames and item cells are read straight after SetUp, so the layout pass has to happen
        // here.
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // Undone in reverse order: the table leaves the window and the page is released while the
        // base's window is still there.
        page->table->removeFromSuperview();
        page.reset();
        PhoneSizeWindowTest::TearDown();
    }
    // Null when the collection has no cell at that index or the cell is of another class; the
    // first test asserts this before it reads any item.
    SACloudServiceShowItemCell::Ptr item(NSInteger index) {
        return std::dynamic_pointer_cast<SACloudServiceShowItemCell>(
            page->grid()->collectionView()->cellForItemAtIndexPath({0, index}));
    }
    std::shared_ptr<PageTable> page;
};

TEST_P(GridOnPhoneSizes, HeadingAndEightFeaturesInTwoRowsOfFour) {
    const auto grid = page->grid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_TRUE(sameColour(grid->backgroundColor(), "#ffffff"));
    // Row 1 of section 0 is the grid. The row height is compared almost exactly, while frames
    // placed by constraints get kPixel of slack.
    EXPECT_NEAR(page->table->rectForRowAtIndexPath({0, 1}).size.height, A(320), 1e-9);

    const auto& heading = grid->titleLab();
    EXPECT_EQ(heading->superview(), grid->contentView());
    EXPECT_EQ(heading->text(), NSLocalizedString("cloud_service_option_title", ""));
    EXPECT_NEAR(heading->font()->pointSize(), 16, 1e-9);
    EXPECT_EQ(heading->font()->weight(), UIFontWeightBold);
    EXPECT_TRUE(sameColour(heading->textColor(), "#000000"));
    EXPECT_NEAR(heading->frame().origin.x, A(15), kPixel);
    EXPECT_NEAR(heading->frame().origin.y, A(29), kPixel);
    EXPECT_NEAR(heading->frame().size.height, A(28), kPixel);

    const auto& collection = grid->collectionView();
    const CGRect content = grid->contentView()->bounds();
    // The grid fills what the heading leaves. Its top is the heading's bottom plus A(25), and the
    // same two terms are taken off the height, so top plus height comes to the content's bottom
    // less A(12).
    expectRect(collection->frame(),
               CGRectMake(A(20), CGRectGetMaxY(heading->frame()) + A(25), content.size.width - 2 * A(20),
                          CGRectGetMaxY(content) - A(12) - CGRectGetMaxY(heading->frame()) - A(25)),
               "grid", kPixel);
    // The spacings and the scroll direction exist only on the flow layout, so a failed cast ends
    // the test here.
    auto flow = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(collection->collectionViewLayout());
    ASSERT_TRUE(flow);
    EXPECT_NEAR(flow->minimumLineSpacing(), A(20), 1e-9);
    EXPECT_NEAR(flow->minimumInteritemSpacing(), A(8), 1e-9);
    EXPECT_EQ(flow->scrollDirection(), UICollectionViewScrollDirectionVertical);
    EXPECT_TRUE(sameColour(collection->backgroundColor(), "#ffffff"));
    EXPECT_FALSE(collection->isScrollEnabled());
    EXPECT_FALSE(collection->showsHorizontalScrollIndicator());

    // Must stop the test on failure, as the loop indexes titles() up to 7.
    ASSERT_EQ(grid->titles().size(), 8u);
    // Filled at items 0 and 4, before the comparison in the same pass, so back() always has a
    // value to give.
    std::vector<CGFloat> rowTops;
    for (NSInteger i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto cell = item(i);
        ASSERT_TRUE(cell);
        // Keys and icon names count from 1: item 0 reads cloud_service_option1, item 7 reads
        // cloud_service_option8.
        const std::string key = "cloud_service_option" + std::to_string(i + 1);
        EXPECT_EQ(grid->titles()[size_t(i)], NSLocalizedString(key, ""));
        EXPECT_EQ(cell->titleLab()->text(), NSLocalizedString(key, ""));
        const auto icon = UIImage::imageNamed("cloud_s_service_icon" + std::to_string(i + 1));
        // Without this, a missing picture would let a null icon match a null image on the next
        // line.
        ASSERT_TRUE(icon);
        EXPECT_EQ(cell->iconImageView()->image(), icon);
        EXPECT_NEAR(cell->frame().size.width, A(72), 1e-9);
        EXPECT_NEAR(cell->frame().size.height, A(85), 1e-9);
        // Two rows of four: items 0-3 share the first row's top, 4-7 the second's.
        if (i % 4 == 0) rowTops.push_back(cell->frame().origin.y);
        EXPECT_NEAR(cell->frame().origin.y, rowTops.back(), 1e-9);
        const CGRect iconFrame = cell->iconImageView()->frame();
        const CGRect itemBounds = cell->contentView()->bounds();
        expectRect(iconFrame, CGRectMake((itemBounds.size.width - A(54)) / 2, A(2), A(54), A(54)), "icon", kPixel);
        const auto& title = cell->titleLab();
        // The title is pinned by its middle and bottom edge only, leaving its width free to follow
        // the text.
        EXPECT_NEAR(CGRectGetMidX(title->frame()), CGRectGetMidX(itemBounds), kPixel);
        EXPECT_NEAR(CGRectGetMaxY(title->frame()), CGRectGetMaxY(itemBounds) - A(4), kPixel);
        EXPECT_NEAR(title->font()->pointSize(), 14, 1e-9);
        EXPECT_EQ(title->textAlignment(), NSTextAlignmentCenter);
        EXPECT_TRUE(sameColour(title->textColor(), "#333333"));
        // Scrolling is off, so an item reaching below the bounds could not be brought into view.
        EXPECT_LE(CGRectGetMaxY(cell->frame()), collection->bounds().size.height + 1e-6) << "the grid shows all of it";
    }
    ASSERT_EQ(rowTops.size(), 2u);
    // Proves that item 4 starts a new row: had five items fitted side by side, both tops would be
    // equal and the difference 0. The expected step is one item height plus the line spacing.
    EXPECT_NEAR(rowTops[1] - rowTops[0], A(85) + A(20), kPixel);
    NimbravaTest::expectTextsWhole(window, "grid");
}

TEST_P(GridOnPhoneSizes, TapsAndDragsChangeNothing) {
    const auto grid = page->grid();
    const auto& collection = grid->collectionView();
    const CGPoint before = collection->contentOffset();
    // A copy, not a reference, so a change made by the taps would show up against it.
    const std::vector<std::string> titles = grid->titles();
    for (NSInteger i : {0, 5, 7}) input->tap(item(i));
    // The drag starts 5 points above the grid's bottom edge, converted to window coordinates, and
    // runs up to y = 40, the direction that would raise the offset of a scrolling grid.
    input->pan(CGPointMake(lvScreenWidth() / 2, CGRectGetMaxY(collection->convertRectToView(collection->bounds(), window)) - 5),
               CGPointMake(lvScreenWidth() / 2, 40));
    // Lets whatever the touches set off finish before the state is compared.
    loop->runUntilIdle();
    EXPECT_EQ(collection->contentOffset().y, before.y) << "the grid does not scroll";
    EXPECT_EQ(grid->titles(), titles);
    // The one subview is the table added in SetUp.
    EXPECT_EQ(window->subviews().size(), 1u) << "nothing opened over the page";
    EXPECT_EQ(page->itemCalls.size(), 0u);
    for (NSInteger i = 0; i < 8; ++i) EXPECT_EQ(item(i)->titleLab()->text(), titles[size_t(i)]);
}

TEST_P(GridOnPhoneSizes, PictureOfTheBoxOverTheGrid) {
    page->dataSource1 = {package("Monthly 30 days", "2026-01-10 08:30:00", 30, 12, 1)};
    page->dataSource = waiting(1);
    // The new box data is in place before the reload, and layout and rendering follow it, so the
    // snapshot shows the filled box.
    page->table->reloadData();
    window->layoutIfNeeded();
    window->render();
    // The screen width goes into the file name to tell the sizes apart: a width of 375 gives
    // cloud-grid-375.png. The picture is only saved; the check is the text one below.
    NimbravaTest::savePNG(window->snapshotBitmap().get(),
                          "cloud-grid-" + std::to_string(int(lvScreenWidth())) + ".png");
    NimbravaTest::expectTextsWhole(window, "box and grid");
}

// The TEST_P bodies above run only through this line, once for each value of phoneSizes().
INSTANTIATE_TEST_SUITE_P(Phones, GridOnPhoneSizes, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace CloudServiceGridTests
