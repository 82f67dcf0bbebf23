/*
 * Drives collection views with a flow layout through a scripted model that is both data source and
 * delegate. A test sets the model's counts and options, has the fixture build a view around it,
 * and then scrolls, updates or taps. Results are read from three sides: the layout's attributes,
 * the cells on screen and the delegate calls the model recorded. The model has to be changed
 * before the view is built or told of an update, because the view checks its own count against the
 * model's. After a change, layoutIfNeeded brings the cells up to date before they are examined.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"
#include "support/Pixels.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

namespace {

// Gives "section-item", such as "0-4". The same text labels cells and fills the log, so a cell
// holding the wrong item shows up as a plain string mismatch.
std::string name(const NSIndexPath& p) { return std::to_string(p.section) + "-" + std::to_string(p.item()); }

// Sections of item counts; sizes and spacings from optional functions; records the delegate's calls.
class CollectionModel : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    // One entry per section, holding its number of items; the default is a single empty section.
    std::vector<NSInteger> counts{0};
    // While this or a spacing function is empty, the call goes to the base class, and the layout's
    // own value ends up being used.
    std::function<CGSize(const NSIndexPath&)> size;
    std::function<CGFloat(NSInteger)> lineSpacing, itemSpacing;
    // Holds selection and deselection only, in the order they arrive. Display calls are merely
    // counted, so scrolling does not disturb comparisons of the log.
    std::vector<std::string> log;
    // The one item that may not be selected; while unset, every item may be.
    std::optional<NSIndexPath> refuse;
    bool headers = false;
    // The difference of the two is the number of cells currently reported as on show.
    int displayed = 0, ended = 0;

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override { return NSInteger(counts.size()); }
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger s) override { return counts[size_t(s)]; }
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& c, const NSIndexPath& p) override {
        auto cell = c.dequeueReusableCellWithReuseIdentifier("item", p);
        // Label and colour are set on every request, as a reused cell still carries those of its
        // former item.
        cell->setAccessibilityLabel(name(p));
        cell->contentView()->setBackgroundColor(p.item() % 2 ? UIColor::colorWithRed(0.2, 0.5, 0.9, 1)
                                                              : UIColor::colorWithRed(0.9, 0.6, 0.2, 1));
        return cell;
    }
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& c, const std::string& kind,
                                                                   const NSIndexPath& p) override {
        // Tests that give the layout header or footer sizes must also set headers, or the view
        // gets nothing to show there.
        if (!headers) return nullptr;
        auto view = c.dequeueReusableSupplementaryViewOfKind(kind, "head", p);
        view->setBackgroundColor(kind == UICollectionElementKindSectionHeader ? UIColor::greenColor() : UIColor::grayColor());
        return view;
    }
    CGSize sizeForItemAtIndexPath(UICollectionView& c, UICollectionViewLayout& l, const NSIndexPath& p) override {
        return size ? size(p) : UICollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(c, l, p);
    }
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView& c, UICollectionViewLayout& l, NSInteger s) override {
        return lineSpacing ? lineSpacing(s) : UICollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(c, l, s);
    }
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView& c, UICollectionViewLayout& l, NSInteger s) override {
        return itemSpacing ? itemSpacing(s)
                           : UICollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(c, l, s);
    }
    bool shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& p) override { return !(refuse && *refuse == p); }
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& p) override { log.push_back("didSelect " + name(p)); }
    void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& p) override {
        log.push_back("didDeselect " + name(p));
    }
    void willDisplayCell(UICollectionView&, const UICollectionViewCell::Ptr&, const NSIndexPath&) override { ++displayed; }
    void didEndDisplayingCell(UICollectionView&, const UICollectionViewCell::Ptr&, const NSIndexPath&) override { ++ended; }
};

// Owns the model, the latest layout and the count of cells made. GoogleTest creates a new fixture
// for each test, so none of it carries over.
class Collections : public NimbravaTest::KeyWindowTest<> {
protected:
    Collections() {
        // Set in the constructor, which GoogleTest runs before SetUp, so the options are in place
        // when the base class sets itself up.
        whiteWindow = false;
        frontmostInput = true;
        settleTime = 10;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
    }

    // Returns a view that is already in the window and laid out, so its first cells exist. The
    // optional setup adjusts the layout before the view sees it.
    UICollectionView::Ptr makeCollection(CGRect frame, const std::function<void(UICollectionViewFlowLayout&)>& setup = {}) {
        layout = NSNew<UICollectionViewFlowLayout>();
        if (setup) setup(*layout);
        auto c = UICollectionView::collectionViewWithFrame(frame, layout);
        // Keeps safe areas from adding insets, so that offsets and frames can be worked out from
        // the layout alone.
        c->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        // Runs only when a cell has to be built, not when one is reused, which makes the counter a
        // measure of reuse. Registration comes before the first layout, since that already
        // dequeues cells.
        c->registerCellFactory("item", [this] {
            ++made;
            auto cell = NSAlloc<UICollectionViewCell>();
            cell->initWithFrame(CGRectZero);
            return cell;
        });
        // Headers and footers share the identifier "head" and are told apart by kind. It must
        // match the one the model dequeues with.
        c->registerClassForSupplementaryView<UICollectionReusableView>(UICollectionElementKindSectionHeader, "head");
        c->registerClassForSupplementaryView<UICollectionReusableView>(UICollectionElementKindSectionFooter, "head");
        // Hands over the model of this moment: a test that replaces the model must do so before
        // calling, as the view would otherwise go on asking the old one.
        c->setDataSource(model);
        c->setDelegate(model);
        window->addSubview(c);
        c->layoutIfNeeded();
        return c;
    }

    // The cells on screen sit at their items' frames and show their items.
    void expectTiled(const UICollectionView::Ptr& c) {
        // Goes by the layout's attributes rather than fixed frames, so it fits any scroll
        // position. With nothing visible it passes without a check.
        for (auto& p : c->indexPathsForVisibleItems()) {
            auto cell = c->cellForItemAtIndexPath(p);
            // A failure here leaves only this helper; the calling test goes on.
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->frame(), c->layoutAttributesForItemAtIndexPath(p)->frame());
            EXPECT_EQ(cell->accessibilityLabel(), name(p));
            EXPECT_FALSE(cell->isHidden());
        }
    }

    std::shared_ptr<CollectionModel> model = std::make_shared<CollectionModel>();
    UICollectionViewFlowLayout::Ptr layout;
    // Counts over the whole test and is not reset when another collection is made.
    int made = 0;
};

TEST_F(Collections, FlowLayoutPlacesItemsInLines) {
    using Sizes = std::vector<CGSize>;
    // One row of the table: setup changes the layout and the model, and the rest is what must come
    // out. Frames run section by section and item by item; supplementary stays empty for rows
    // without headers and footers.
    struct Case {
        const char* what;
        CGSize view;
        std::vector<NSInteger> counts;
        std::function<void(UICollectionViewFlowLayout&, CollectionModel&)> setup;
        std::vector<CGRect> frames;  // of the items in order
        CGSize content;
        std::vector<CGRect> supplementary = {};  // header, footer of each section that has them
    };
    // Looks sizes up by item alone, ignoring the section, and needs an entry for each item. The
    // list is captured by value because the function outlives the call. In the centring row the
    // line is as tall as its tallest item, 60, so the 40-point item sits at (60 - 40) / 2 = 10.
    auto sized = [](Sizes sizes) {
        return [sizes](const NSIndexPath& p) { return sizes[size_t(p.item())]; };
    };
    // Rows that set no spacing get the flow layout's default of 10. In the first, 3 * 100 + 2 * 10
    // = 320 fills the line exactly. The two items left over keep the gap of 10 instead of being
    // spread out, and the height is 50 + 10 + 50 = 110.
    const std::vector<Case> cases = {
        {"three to a line, last line from the start", {320, 480}, {5},
         [](UICollectionViewFlowLayout& l, CollectionModel&) { l.setItemSize({100, 50}); },
         {{0, 0, 100, 50}, {110, 0, 100, 50}, {220, 0, 100, 50}, {0, 60, 100, 50}, {110, 60, 100, 50}}, {320, 110}},
        {"full lines justified inside the insets", {320, 480}, {3},
         [](UICollectionViewFlowLayout& l, CollectionModel&) {
             // The insets leave 280 points. Three items would need 290, so two go on a line and
             // the spare 280 - 180 = 100 becomes their gap: 20 + 90 + 100 = 210. The height is 10
             // + 40 + 10 + 40 + 10 = 110.
             l.setItemSize({90, 40});
             l.setSectionInset({10, 20, 10, 20});
         },
         {{20, 10, 90, 40}, {210, 10, 90, 40}, {20, 60, 90, 40}}, {320, 110}},
        {"headers and footers around each section", {320, 480}, {1, 1},
         [](UICollectionViewFlowLayout& l, CollectionModel& m) {
             l.setItemSize({100, 50});
             // The width of 0 does not count when scrolling vertically: headers and footers span
             // the full 320. Each section takes 30 + 50 + 20 = 100, and the next follows with no
             // line spacing between.
             l.setHeaderReferenceSize({0, 30});
             l.setFooterReferenceSize({0, 20});
             m.headers = true;
         },
         {{0, 30, 100, 50}, {0, 130, 100, 50}}, {320, 200},
         {{0, 0, 320, 30}, {0, 80, 320, 20}, {0, 100, 320, 30}, {0, 180, 320, 20}}},
        {"horizontal: columns down the height", {320, 120}, {3},
         [](UICollectionViewFlowLayout& l, CollectionModel&) {
             // Two items and a gap need 110 of the 120 points, so the full column is justified
             // with a gap of 20 and the second item lands at 70. The next column starts at 50 + 10
             // = 60.
             l.setItemSize({50, 50});
             l.setScrollDirection(UICollectionViewScrollDirectionHorizontal);
         },
         {{0, 0, 50, 50}, {0, 70, 50, 50}, {60, 0, 50, 50}}, {110, 120}},
        {"an item wider than the line stands alone", {320, 480}, {3},
         [&](UICollectionViewFlowLayout&, CollectionModel& m) { m.size = sized({{100, 50}, {400, 50}, {100, 50}}); },
         {{0, 0, 100, 50}, {0, 60, 400, 50}, {0, 120, 100, 50}}, {320, 170}},
        {"items centred across their line", {320, 480}, {2},
         [&](UICollectionViewFlowLayout&, CollectionModel& m) { m.size = sized({{100, 40}, {100, 60}}); },
         {{0, 10, 100, 40}, {110, 0, 100, 60}}, {320, 60}},
        {"spacings from the delegate", {320, 480}, {4},
         [](UICollectionViewFlowLayout& l, CollectionModel& m) {
             // Two items of 160 fit into 320 only without a gap. If the delegate's zero were
             // ignored, the default spacing would need 330 and put each item on its own line.
             l.setItemSize({160, 50});
             m.lineSpacing = [](NSInteger) { return 0; };
             m.itemSpacing = [](NSInteger) { return 0; };
         },
         {{0, 0, 160, 50}, {160, 0, 160, 50}, {0, 50, 160, 50}, {160, 50, 160, 50}}, {320, 100}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each row keeps size functions and the headers flag from leaking into
        // the next. It must come before makeCollection, whose setup writes to it.
        model = std::make_shared<CollectionModel>();
        model->counts = c.counts;
        auto view = makeCollection(CGRectMake(0, 0, c.view.width, c.view.height),
                                   [&](UICollectionViewFlowLayout& l) { c.setup(l, *model); });
        std::vector<CGRect> frames;
        for (NSInteger s = 0; s < NSInteger(c.counts.size()); ++s)
            for (NSInteger i = 0; i < c.counts[size_t(s)]; ++i)
                frames.push_back(view->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(i, s))->frame());
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(view->contentSize(), c.content);
        // A section without a header or footer yields no attributes and adds nothing, so the order
        // is header then footer for those that exist.
        std::vector<CGRect> supplementary;
        for (NSInteger s = 0; s < NSInteger(c.counts.size()); ++s)
            for (auto& kind : {UICollectionElementKindSectionHeader, UICollectionElementKindSectionFooter})
                if (auto a = view->layoutAttributesForSupplementaryElementOfKind(kind, NSIndexPath::indexPathForItem(0, s))) {
                    supplementary.push_back(a->frame());
                    auto shown = view->supplementaryViewForElementKind(kind, NSIndexPath::indexPathForItem(0, s));
                    ASSERT_TRUE(shown);
                    EXPECT_EQ(shown->frame(), a->frame());
                }
        EXPECT_EQ(supplementary, c.supplementary);
        expectTiled(view);
        // Takes the view out of the window, so that the views of earlier rows do not pile up under
        // the next.
        view->removeFromSuperview();
    }
}

TEST_F(Collections, OnlyVisibleCellsAreMadeAndReusedWhileScrolling) {
    model->counts = {1000};
    auto c = makeCollection(CGRectMake(0, 0, 320, 480), [](UICollectionViewFlowLayout& l) { l.setItemSize({100, 100}); });
    // Three to a line, 110 points a line: lines 0-4 meet the screen and its 50-point margin.
    EXPECT_EQ(made, 15);
    EXPECT_EQ(c->indexPathsForVisibleItems().size(), 15u);
    // 1000 items at three to a line make 334 lines, the last holding one item. The gap after the
    // last line is not counted.
    EXPECT_EQ(c->contentSize().height, 334 * 110 - 10);
    // The step of 77 is no divisor of the 110-point line, so lines are caught at different
    // positions against the edges. It is also shorter than the view, so all 1000 items come by;
    // without reuse as many cells would be made.
    for (CGFloat y = 0; y <= c->contentSize().height - 480; y += 77) {
        c->setContentOffset({0, y});
        c->layoutIfNeeded();
    }
    expectTiled(c);
    EXPECT_LE(made, 21);  // at most six lines meet the tiled rectangle at once
    int shown = 0;
    // Hidden cells are left out, since being a subview does not mean being on show.
    for (auto& v : c->subviews())
        if (auto cell = NSDynamicCast<UICollectionViewCell>(v); cell && !cell->isHidden()) ++shown;
    EXPECT_EQ(model->displayed - model->ended, shown);  // every cell that left was reported

    // Jumping to an item shows it; the cell at a point is its item's.
    c->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(500, 0), UICollectionViewScrollPositionTop, false);
    c->layoutIfNeeded();
    EXPECT_EQ(c->contentOffset().y, 166 * 110);
    auto cell = c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(500, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(c->indexPathForCell(cell), NSIndexPath::indexPathForItem(500, 0));
    // The point is in content coordinates, not relative to the screen. x = 160 falls into the
    // second column, 110 to 210, which gives 166 * 3 + 1 = 499.
    EXPECT_EQ(c->indexPathForItemAtPoint({160, 166 * 110 + 50}), NSIndexPath::indexPathForItem(499, 0));
    EXPECT_EQ(c->indexPathForItemAtPoint({105, 166 * 110 + 50}), std::nullopt);  // in a gap
    expectTiled(c);
    EXPECT_LE(made, 21);
}

TEST_F(Collections, UpdatesAreCheckedAgainstTheDataSource) {
    model->counts = {10};
    auto c = makeCollection(CGRectMake(0, 0, 320, 480));
    c->selectItemAtIndexPath(NSIndexPath::indexPathForItem(5, 0), false, UICollectionViewScrollPositionNone);

    // A consistent deletion: the selection follows its item.
    model->counts = {9};
    c->deleteItemsAtIndexPaths({NSIndexPath::indexPathForItem(0, 0)});
    c->layoutIfNeeded();
    EXPECT_EQ(c->lastUpdateInconsistency(), "");
    // Item 5 moved up by one when item 0 went, so its selection is now at 4. The cell's own state
    // is checked as well, as it is kept apart from the index paths.
    EXPECT_EQ(c->indexPathsForSelectedItems(), std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(4, 0)});
    EXPECT_TRUE(c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0))->isSelected());

    // Two items more in the data source, one inserted: reported, and reloaded instead.
    std::optional<bool> finished;
    // The view knows of 9 and hears of one insertion, so it expects 10 and finds 11.
    model->counts = {11};
    c->performBatchUpdates([&] { c->insertItemsAtIndexPaths({NSIndexPath::indexPathForItem(0, 0)}); },
                           [&](bool ok) { finished = ok; });
    EXPECT_EQ(c->lastUpdateInconsistency(),
              "Invalid update: section 0 has 11 items after the update, 10 expected (9 before, 1 inserted, 0 deleted)");
    UIEventInjector::advance(0.1);
    // The completion arrives only once time has been advanced. Being optional, finished tells a
    // call with false from no call at all.
    EXPECT_EQ(finished, false);
    c->layoutIfNeeded();
    // The reload takes over the data source's count, so the updates that follow start from 11.
    EXPECT_EQ(c->numberOfItemsInSection(0), 11);
    EXPECT_TRUE(c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(10, 0)));
    expectTiled(c);

    // Sections: deleting one that does not exist is reported too.
    c->deleteSections({3});
    EXPECT_NE(c->lastUpdateInconsistency().find("deleting section 3 of 1"), std::string::npos);
    // With the counts in step again, the next update leaves the message empty: it describes the
    // latest update and does not accumulate.
    model->counts = {11, 2};
    c->insertSections({1});
    c->layoutIfNeeded();
    EXPECT_EQ(c->lastUpdateInconsistency(), "");
    EXPECT_EQ(c->numberOfSections(), 2);
}

TEST_F(Collections, TappingAnItemSelectsIt) {
    model->counts = {30};
    auto c = makeCollection(window->bounds(), [](UICollectionViewFlowLayout& l) { l.setItemSize({100, 100}); });
    // Turns an item's content position into a window position by taking off the scroll offset.
    // This works because the collection fills the window, so the origins of the two coincide.
    auto centre = [&](NSInteger item) {
        CGRect f = c->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0))->frame();
        return CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f) - c->contentOffset().y);
    };
    input->tap(centre(4));
    EXPECT_EQ(model->log, std::vector<std::string>{"didSelect 0-4"});
    EXPECT_TRUE(c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0))->isSelected());
    model->log.clear();
    input->tap(centre(5));
    // The old item is let go before the new one is reported.
    EXPECT_EQ(model->log, (std::vector<std::string>{"didDeselect 0-4", "didSelect 0-5"}));
    EXPECT_FALSE(c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0))->isSelected());

    // Refused; multiple selection toggles; not selectable at all; a drag is no tap.
    model->log.clear();
    model->refuse = NSIndexPath::indexPathForItem(6, 0);
    // A refused tap also leaves the existing selection alone: item 5 is still selected, which the
    // toggling below depends on.
    input->tap(centre(6));
    EXPECT_TRUE(model->log.empty());
    c->setAllowsMultipleSelection(true);
    input->tap(centre(7));
    // With multiple selection, tapping 7 adds to the selection and tapping 5 again removes it, so
    // only 7 remains.
    input->tap(centre(5));
    EXPECT_EQ(model->log, (std::vector<std::string>{"didSelect 0-7", "didDeselect 0-5"}));
    EXPECT_EQ(c->indexPathsForSelectedItems(), std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(7, 0)});
    model->log.clear();
    input->pan(CGPointMake(100, 500), CGPointMake(100, 300), 10, 0.5);
    EXPECT_TRUE(model->log.empty());
    EXPECT_GT(c->contentOffset().y, 100);
    // Lets the scrolling come to rest first, so that the next tap meets a still view and its
    // position is worked out from a settled offset.
    UIEventInjector::advance(5);
    c->setAllowsSelection(false);
    input->tap(centre(8));
    EXPECT_TRUE(model->log.empty());
}

TEST_F(Collections, LayoutSwapAndPicture) {
    model->counts = {7, 4};
    model->headers = true;
    auto c = makeCollection(window->bounds(), [](UICollectionViewFlowLayout& l) {
        l.setItemSize({105, 80});
        // The header takes 40 points and the inset 10, so the first line of items runs from y = 50
        // to 130. The probes at y = 90 hit its middle, and y = 20 is the middle of the header.
        l.setSectionInset({10, 10, 10, 10});
        l.setHeaderReferenceSize({0, 40});
    });
    c->setBackgroundColor(UIColor::whiteColor());
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("collection-flow.png"), 1));
    auto image = window->snapshotImage(1);
    using NimbravaTest::pixelAt;
    EXPECT_TRUE(pixelAt(image, 100, 20).near(NimbravaTest::kGreen)) << pixelAt(image, 100, 20);  // the header
    // The model's colour times 255, alpha first: 0.9, 0.6 and 0.2 give 230, 153 and 51. The
    // tolerance of 2 absorbs rounding.
    EXPECT_TRUE(pixelAt(image, 60, 90).near({255, 230, 153, 51}, 2)) << pixelAt(image, 60, 90);   // item 0
    EXPECT_TRUE(pixelAt(image, 187, 90).near({255, 51, 128, 230}, 2)) << pixelAt(image, 187, 90); // item 1

    // A new layout: horizontal, the same items placed again.
    auto horizontal = NSNew<UICollectionViewFlowLayout>();
    horizontal->setItemSize({60, 60});
    horizontal->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    c->setCollectionViewLayout(horizontal, false);
    c->layoutIfNeeded();
    EXPECT_EQ(c->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0))->frame(), CGRectMake(0, 0, 60, 60));
    EXPECT_EQ(c->contentSize().height, window->bounds().size.height);
    expectTiled(c);
}

}  // namespace

namespace {

TEST_F(Collections, PagesAndReloadsItems) {
    model->counts = {12};
    auto c = makeCollection(CGRectMake(0, 100, 300, 200), [](UICollectionViewFlowLayout& l) {
        // Items as large as the view and no line spacing make a page exactly one item wide, so
        // page n starts at item n.
        l.setItemSize({300, 200});
        l.setMinimumLineSpacing(0);
        l.setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    });
    c->setPagingEnabled(true);
    EXPECT_EQ(c->contentSize(), CGSizeMake(12 * 300, 200));
    input->pan(CGPointMake(250, 200), CGPointMake(150, 200), 10, 0.2);
    UIEventInjector::advance(3);
    // The finger moved only 100 points, a third of a page, yet the view must come to rest on a
    // page boundary rather than where it was let go.
    EXPECT_EQ(c->contentOffset().x, 300);
    // Items 0 and 2 only touch the view's edges, at 300 and 600, and do not count as visible.
    EXPECT_EQ(c->indexPathsForVisibleItems(), std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(1, 0)});

    // Reloading an item asks the data source again for its cell; the selection of others stays.
    c->selectItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0), false, UICollectionViewScrollPositionNone);
    auto before = c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0));
    // Spoils the label on purpose. It can read "0-1" again only if the data source was asked anew;
    // a cell merely left in place would still say "stale".
    before->setAccessibilityLabel("stale");
    c->reloadItemsAtIndexPaths({NSIndexPath::indexPathForItem(1, 0)});
    c->layoutIfNeeded();
    EXPECT_EQ(c->lastUpdateInconsistency(), "");
    EXPECT_EQ(c->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0))->accessibilityLabel(), "0-1");
    EXPECT_EQ(c->indexPathsForSelectedItems(), std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(2, 0)});
    // Reloading must not scroll: the view stays on the second page.
    EXPECT_EQ(c->contentOffset().x, 300);
}

}  // namespace
