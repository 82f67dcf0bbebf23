/*
 * Puts the home grid's layout into a real collection view in the key window and checks the frames
 * it reports for cards, headers and section backgrounds. Grid answers as data source, flow
 * delegate and decoration delegate at once, so a vector of Section values describes a whole case.
 * show() hands the sections to the grid, builds a fresh layout and view and runs a layout pass;
 * card() and the decoration attributes are then read from that layout, so show() has to come
 * first. One further test checks the two decoration views without a grid.
 */
#include <gtest/gtest.h>

#include "UIKit/UIApplication.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UIScreen.h"
#include "home/SAHomeCollectionViewLayout.h"
#include "home/SAHomelistDecorationView.h"
#include "support/KeyWindowTest.h"

namespace {

// Tests brace-initialise this in field order (cards, header height, background, inset), so a new
// field belongs at the end, or those lists change their meaning.
struct Section {
    std::vector<CGSize> cards;
    CGFloat headerHeight = 0;
    bool background = false;
    UIEdgeInsets inset{};
};

class Grid : public UICollectionViewDataSource,
             public UICollectionViewDelegateFlowLayout,
             public VVCollectionDecorationLayoutDelegte {
public:
    std::vector<Section> sections;

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override { return NSInteger(sections.size()); }
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override {
        return NSInteger(sections[size_t(section)].cards.size());
    }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("card", path);
    }
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& path) override {
        return sections[size_t(path.section)].cards[size_t(path.item())];
    }
    UIEdgeInsets insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) override {
        return sections[size_t(section)].inset;
    }
    // Both spacings are zero, so the positions and heights the tests expect come from card sizes,
    // insets and header heights alone.
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override {
        return 0;
    }
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override {
        return 0;
    }
    // The header is asked for at the full view width whatever the section's inset. Where a test
    // expects a narrower header, the narrowing is the layout's doing.
    CGSize referenceSizeForHeaderInSection(UICollectionView& view, UICollectionViewLayout&, NSInteger section) override {
        return CGSizeMake(view.bounds().size.width, sections[size_t(section)].headerHeight);
    }
    CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override {
        return CGSizeZero;
    }
    // The range check comes first, so an index past the end gets the kind without a picture
    // instead of reading outside the vector. A negative index becomes a huge size_t and goes the
    // same way.
    DecorationClass decorationViewClassOfSection(NSInteger section) override {
        if (size_t(section) >= sections.size() || !sections[size_t(section)].background)
            return &SAHomelistDecorationView_noNeed::kind;
        return &SAHomelistDecorationView::kind;
    }
};

class SAHomeCollectionViewLayoutTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // The sections are stored before the view exists, because the grid answers from them as soon
    // as the view asks. Each call adds another view to the window, so a test that calls this in a
    // loop removes the returned view at the end of each pass.
    UICollectionView::Ptr show(CGFloat width, std::vector<Section> sections) {
        grid->sections = std::move(sections);
        layout = NSNew<SAHomeCollectionViewLayout>();
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        layout->setDecorationContainsHeader(true);
        layout->setAdjustHeaderAndFooterLayout(true);
        layout->setVvDelegate(grid);
        auto view = UICollectionView::collectionViewWithFrame(CGRectMake(0, 0, width, 2000), layout);
        // Keeps the safe area out of the content inset, so the layout has exactly the width passed
        // in to fill.
        view->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        view->registerClass<UICollectionViewCell>("card");
        view->setDataSource(grid);
        view->setDelegate(grid);
        window->addSubview(view);
        view->layoutIfNeeded();
        return view;
    }
    // Searches a rectangle larger than the content of these tests and checks the category first,
    // because headers and backgrounds carry index paths too. A missing card fails the test but
    // yields the zero rectangle, so the caller goes on to its own comparison.
    CGRect card(NSInteger section, NSInteger item) const {
        for (const auto& a : layout->layoutAttributesForElementsInRect(CGRectMake(0, 0, 2000, 4000)))
            if (a.representedElementCategory() == UICollectionElementCategoryCell && a.indexPath().section == section &&
                a.indexPath().item() == item)
                return a.frame();
        ADD_FAILURE() << "no card " << section << "/" << item;
        return CGRectZero;
    }
    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
    SAHomeCollectionViewLayout::Ptr layout;
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
};

TEST_F(SAHomeCollectionViewLayoutTest, RowsAreCentred) {
    const CGFloat C = W - 20;
    struct Case {
        const char* name;
        std::vector<CGFloat> widths;
        std::vector<CGFloat> expectedX;
    };
    // On a screen 390 pt wide C is 370. Two narrow cards of 155 leave 60, so they start at 30 and
    // 185, and a lone one starts at 185 - 155 = 30, the left place of a pair. Two channel cards of
    // 173 leave 24, so they start at 12 and 185. A wide card is as wide as the grid and starts at
    // 0.
    const CGFloat narrow = W / 2 - 40, wide = W - 20, half = (W - 20) / 2, channel = (W - 44) / 2;
    const Case cases[] = {
        {"a pair touches in the middle", {narrow, narrow}, {(C - 2 * narrow) / 2, C / 2}},
        {"a lone narrow card takes the left place of a pair", {narrow, narrow, narrow},
         {(C - 2 * narrow) / 2, C / 2, C / 2 - narrow}},
        {"a lone wide card is centred", {wide}, {(C - wide) / 2}},
        {"two camera cards fill the row", {half, half}, {0, half}},
        {"a lone camera card stays at the left edge", {half}, {0}},
        {"recorder channel cards start 12 pt in", {channel, channel}, {12, 12 + channel}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Section section;
        for (CGFloat w : c.widths) section.cards.push_back(CGSizeMake(w, 100));
        auto view = show(C, {section});
        // The tolerance allows for sums of fractions that round differently here and in the
        // layout.
        for (size_t i = 0; i < c.expectedX.size(); ++i) EXPECT_NEAR(card(0, NSInteger(i)).origin.x, c.expectedX[i], 1e-9) << i;
        view->removeFromSuperview();
    }
}

// What a touch asks: the card under a point, for every card of pairs, lone cards and recorder channels, found at
// the place the grid shows it (a point query sees whole rows, not one card of a pair alone).
TEST_F(SAHomeCollectionViewLayoutTest, EveryCardIsFoundUnderItsOwnCentre) {
    const CGFloat C = W - 20, half = (W - 20) / 2, channel = (W - 44) / 2;
    Section recorder{{CGSizeMake(channel, 144), CGSizeMake(channel, 144)}, 48, true};
    // Three half-width cards make one full row and a lone card at its left edge, so both kinds of
    // row are hit.
    Section cameras{{CGSizeMake(half, 152), CGSizeMake(half, 152), CGSizeMake(half, 152)}};
    auto view = show(C, {recorder, cameras});
    int found = 0;
    for (NSInteger section = 0; section < 2; ++section) {
        for (NSInteger item = 0; item < NSInteger(grid->sections[size_t(section)].cards.size()); ++item) {
            SCOPED_TRACE(std::to_string(section) + "/" + std::to_string(item));
            const CGRect frame = card(section, item);
            const auto at = view->indexPathForItemAtPoint(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
            // Stops here when nothing is found, since the next lines dereference the path.
            ASSERT_TRUE(at);
            EXPECT_EQ(at->section, section);
            EXPECT_EQ(at->item(), item);
            ++found;
            // A small rectangle gives the card with its shown frame.
            const auto near = layout->layoutAttributesForElementsInRect(CGRectMake(CGRectGetMidX(frame), CGRectGetMidY(frame), 1, 1));
            const auto mine = std::find_if(near.begin(), near.end(), [&](const auto& a) {
                return a.representedElementCategory() == UICollectionElementCategoryCell && a.indexPath().section == section &&
                       a.indexPath().item() == item;
            });
            ASSERT_NE(mine, near.end());
            EXPECT_EQ(mine->frame(), frame);
        }
    }
    // Two recorder channels and three cameras; the count proves that the loops really visited the
    // cards.
    EXPECT_EQ(found, 5);
}

TEST_F(SAHomeCollectionViewLayoutTest, BackgroundsCoverARecorderSectionFromItsHeader) {
    const CGFloat C = W - 20;
    // Each card fills a row, so the content ends at 48 + 3 * 100 = 348.
    Section recorder{{CGSizeMake(C, 100), CGSizeMake(C, 100), CGSizeMake(C, 100)}, 48, true, {0, 10, 0, 10}};
    Section empty{{}, 48, true, {}};
    Section cameras{{CGSizeMake(C / 2, 80)}, 0, false, {}};
    auto view = show(C, {recorder, empty, cameras});

    // One entry per section, even for the one without cards and the one without a background. The
    // count must hold before the entries are indexed below.
    ASSERT_EQ(layout->decorationViewAttrs().size(), 3u);
    auto first = layout->decorationViewAttrs()[0];
    EXPECT_EQ(first.representedElementKind(), "SAHomelistDecorationView_kind");
    // Below the default 0, so the background is drawn behind the cards.
    EXPECT_EQ(first.zIndex(), -1);
    // The header at y 0, the last card ending at 348: the background runs from 0 to 9 pt below it.
    EXPECT_DOUBLE_EQ(first.frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(first.frame().size.height, 348 + 9);
    EXPECT_DOUBLE_EQ(first.frame().origin.x, 10);
    EXPECT_DOUBLE_EQ(first.frame().size.width, C - 20);
    // The header is inset like its section's cards.
    auto header = layout->layoutAttributesForElementsInRect(CGRectMake(0, 0, C, 50));
    bool sawHeader = false;
    for (const auto& a : header) {
        // The 50 pt high rectangle also reaches the first row of cards and the background, which
        // are passed over here.
        if (a.representedElementKind() != UICollectionElementKindSectionHeader || a.indexPath().section != 0) continue;
        sawHeader = true;
        EXPECT_DOUBLE_EQ(a.frame().origin.x, 10);
        EXPECT_DOUBLE_EQ(a.frame().size.width, C - 20);
    }
    EXPECT_TRUE(sawHeader);

    // A section without cards still gets its header's height + 9.
    auto second = layout->decorationViewAttrs()[1];
    EXPECT_DOUBLE_EQ(second.frame().size.height, 48 + 9);
    // The cameras' section names the kind without a picture.
    EXPECT_EQ(layout->decorationViewAttrs()[2].representedElementKind(), "SAHomelistDecorationView_noNeed_kind");

    // Every element query ends with the backgrounds.
    auto all = layout->layoutAttributesForElementsInRect(CGRectMake(0, 0, C, 4000));
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.back(), layout->decorationViewAttrs().back());
    view->removeFromSuperview();
}

// The leading inset is the left one, the right one in a right-to-left interface: backgrounds and headers
// follow it, and keep the width both insets leave.
TEST_F(SAHomeCollectionViewLayoutTest, ARightToLeftInterfaceStartsAtTheRightInset) {
    const CGFloat C = W - 20;
    auto application = UIApplication::sharedApplication();
    for (const auto direction : {UIUserInterfaceLayoutDirectionLeftToRight, UIUserInterfaceLayoutDirectionRightToLeft}) {
        SCOPED_TRACE(direction);
        application->setUserInterfaceLayoutDirection(direction);
        // The two insets differ, 10 and 30, so taking the wrong side shows up in x, while the
        // width stays C - 40 both ways.
        const CGFloat leading = direction == UIUserInterfaceLayoutDirectionRightToLeft ? 30 : 10;
        Section recorder{{CGSizeMake(C - 40, 100)}, 48, true, {0, 10, 0, 30}};
        auto view = show(C, {recorder});
        ASSERT_EQ(layout->decorationViewAttrs().size(), 1u);
        EXPECT_DOUBLE_EQ(layout->decorationViewAttrs()[0].frame().origin.x, leading);
        EXPECT_DOUBLE_EQ(layout->decorationViewAttrs()[0].frame().size.width, C - 40);
        bool sawHeader = false;
        for (const auto& a : layout->layoutAttributesForElementsInRect(CGRectMake(0, 0, C, 50))) {
            if (a.representedElementKind() != UICollectionElementKindSectionHeader) continue;
            sawHeader = true;
            EXPECT_DOUBLE_EQ(a.frame().origin.x, leading);
            EXPECT_DOUBLE_EQ(a.frame().size.width, C - 40);
        }
        EXPECT_TRUE(sawHeader);
        view->removeFromSuperview();
    }
    // The direction belongs to the shared application and outlives the fixture, so later tests
    // need it put back.
    application->setUserInterfaceLayoutDirection(UIUserInterfaceLayoutDirectionLeftToRight);
}

TEST_F(SAHomeCollectionViewLayoutTest, NoDelegateNoBackgrounds) {
    auto view = show(W - 20, {Section{{CGSizeMake(100, 100)}, 0, true, {}}});
    // The first pass ran with a delegate and a section that wants a background, so an empty list
    // afterwards shows that a new pass drops the old entries.
    layout->setVvDelegate(nullptr);
    layout->invalidateLayout();
    view->layoutIfNeeded();
    EXPECT_TRUE(layout->decorationViewAttrs().empty());
}

// Both views get the same frame, so the class alone decides whether the picture shows. Frames are
// read after a layout pass, where the picture fills the whole view.
TEST(SAHomelistDecorationView, PictureOnlyOnTheRecorderKind) {
    auto with = NSAlloc<SAHomelistDecorationView>();
    with->initWithFrame(CGRectMake(0, 0, 300, 200));
    auto without = NSAlloc<SAHomelistDecorationView_noNeed>();
    without->initWithFrame(CGRectMake(0, 0, 300, 200));
    with->layoutIfNeeded();
    without->layoutIfNeeded();
    EXPECT_FALSE(with->imageView()->isHidden());
    EXPECT_TRUE(with->imageView()->image());
    EXPECT_EQ(with->imageView()->frame(), CGRectMake(0, 0, 300, 200));
    EXPECT_TRUE(without->imageView()->isHidden());
}

}  // namespace
