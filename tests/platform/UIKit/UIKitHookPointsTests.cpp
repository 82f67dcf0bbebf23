// The process-wide hook points and small additions the application relies on: the base layer class of
// views, content-offset observers, the navigation bar's leading margin, the swipe buttons' vertical
// placement, and the layer's rasterization settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIContextualAction.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "support/Pixels.h"

namespace {

// Takes a position in points and truncates it to a pixel after scaling. The word reads 0xAARRGGBB,
// so opaque red is 0xffff0000.
uint32_t pixelWordAt(const std::shared_ptr<CGContext>& bitmap, CGFloat x, CGFloat y, CGFloat scale) {
    return NimbravaTest::pixelAt(bitmap, size_t(x * scale), size_t(y * scale)).word();
}

// Paints only a 2 x 2 black square at (4, 4) and leaves the rest of its bounds untouched, so the
// layer's own gradient can be seen around the drawing.
class Cross : public UIView {
public:
    void drawRect(CGRect) override {
        UIColor::blackColor()->setFill();
        UIRectFill(CGRectMake(4, 4, 2, 2));
    }
};

// Chooses its own layer through layerClass, which must win over the process-wide hook.
class OwnLayerView : public UIView {
protected:
    CALayer::Ptr layerClass() const override { return CALayer::layer(); }
};

TEST(UIViewBaseLayerClass, TheHookBacksViewsMadeAfterIt) {
    auto before = UIView::viewWithFrame(CGRectZero);
    UIView::setBaseLayerClassHook([] { return CAGradientLayer::layer(); });
    auto plain = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    auto own = NSAlloc<OwnLayerView>();
    own->initWithFrame(CGRectZero);
    auto drawing = NSAlloc<Cross>();
    drawing->initWithFrame(CGRectMake(0, 10, 10, 10));
    // The hook is static and would reach views made by later tests. It is cleared as soon as the
    // views exist, ahead of the ASSERT that could leave the test early.
    UIView::setBaseLayerClassHook(nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<CAGradientLayer>(before->layer()));
    EXPECT_FALSE(std::dynamic_pointer_cast<CAGradientLayer>(own->layer()));
    auto gradient = std::dynamic_pointer_cast<CAGradientLayer>(plain->layer());
    ASSERT_TRUE(gradient);
    EXPECT_FALSE(std::dynamic_pointer_cast<CAGradientLayer>(UIView::viewWithFrame(CGRectZero)->layer()));

    // The gradient shows on a view that does not draw; a drawing view draws over it.
    auto window = NSAlloc<UIWindow>();
    // The two views are stacked: the plain one fills the top 10 points and the drawing one the
    // bottom 10. Window point (1, 11) is therefore (1, 1) in the drawing view, outside its black
    // square, and (5, 15) is (5, 5), inside it.
    window->initWithFrame(CGRectMake(0, 0, 10, 20));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    window->addSubview(plain);
    window->addSubview(drawing);
    auto bitmap = window->snapshotBitmap(1);
    EXPECT_EQ(pixelWordAt(bitmap, 5, 5, 1), 0xffffffffu);  // no colours yet: nothing drawn
    // Two equal colours make a flat fill, so the exact pixel value does not depend on the
    // gradient's direction or on where the point lies.
    gradient->setColors({CGColor::rgb(1, 0, 0, 1), CGColor::rgb(1, 0, 0, 1)});
    std::dynamic_pointer_cast<CAGradientLayer>(drawing->layer())->setColors({CGColor::rgb(0, 0, 1, 1), CGColor::rgb(0, 0, 1, 1)});
    bitmap = window->snapshotBitmap(1);
    EXPECT_EQ(pixelWordAt(bitmap, 5, 5, 1), 0xffff0000u);
    EXPECT_EQ(pixelWordAt(bitmap, 1, 11, 1), 0xff0000ffu);
    EXPECT_EQ(pixelWordAt(bitmap, 5, 15, 1), 0xff000000u);
    window->setHidden(true);
}

TEST(UIScrollViewOffsetObservers, CalledWithOldAndNewOffsets) {
    auto scrollView = NSAlloc<UIScrollView>();
    scrollView->initWithFrame(CGRectMake(0, 0, 100, 100));
    scrollView->setContentSize(CGSizeMake(400, 100));
    std::vector<std::pair<CGPoint, CGPoint>> seen;
    // Only the address is used, as the identity under which the observer is added and later
    // removed; the value is never read.
    int key = 0;
    // The observer captures the list by reference, so it must not be called after the list is
    // gone.
    scrollView->addContentOffsetObserver(&key, [&](CGPoint o, CGPoint n) { seen.emplace_back(o, n); });
    scrollView->setContentOffset(CGPointMake(30, 0));
    scrollView->setContentOffset(CGPointMake(30, 0));  // unchanged: not called
    scrollView->setContentOffset(CGPointMake(50, 0));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, CGPointMake(0, 0));
    EXPECT_EQ(seen[0].second, CGPointMake(30, 0));
    EXPECT_EQ(seen[1].first, CGPointMake(30, 0));
    // Once removed, the move to 60 must leave the count at two.
    scrollView->removeContentOffsetObserver(&key);
    scrollView->setContentOffset(CGPointMake(60, 0));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(UINavigationBarLeadingMargin, TheHookPlacesTheLeadingItems) {
    auto bar = NSAlloc<UINavigationBar>();
    bar->initWithFrame(CGRectMake(0, 0, 375, 44));
    auto item = NSNew<UINavigationItem>();
    auto custom = UIView::viewWithFrame(CGRectMake(0, 0, 30, 30));
    auto barItem = NSAlloc<UIBarButtonItem>();
    barItem->initWithCustomView(custom);
    item->setLeftBarButtonItem(barItem);
    bar->setItems({item});
    bar->layoutIfNeeded();
    // Measured before any hook is set, this is the baseline for both later checks, which keeps the
    // test free of a fixed margin value.
    const CGFloat platform = custom->frame().origin.x;
    EXPECT_GT(platform, 0);
    UINavigationBar::setLeadingMarginHook([](UINavigationBar&, CGFloat margin) -> std::optional<CGFloat> { return margin - 8; });
    // Setting the hook is followed by an explicit request for layout, because layoutIfNeeded acts
    // only when layout is pending.
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_EQ(custom->frame().origin.x, platform - 8);
    // An empty optional declines to choose, and the bar falls back to the margin it would have
    // used without a hook.
    UINavigationBar::setLeadingMarginHook([](UINavigationBar&, CGFloat) { return std::optional<CGFloat>(); });
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_EQ(custom->frame().origin.x, platform);
    // Cleared so that bars in later tests of the same process get the ordinary margin.
    UINavigationBar::setLeadingMarginHook(nullptr);
}

// Supplies two editable rows and, when a swipe starts to open one, moves that row's buttons as an
// application might.
class SwipeRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 2; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override {
        return table.dequeueReusableCellWithIdentifier("cell", indexPath);
    }
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    // Changes only y and height and carries over x and width. Any later layout that reset the
    // vertical placement while the row opens would then show in the final frame.
    void willBeginEditingRowAtIndexPath(UITableView& table, const NSIndexPath&) override {
        for (const auto& button : UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(table.self<UIView>())) {
            CGRect f = button->frame();
            button->setFrame(CGRectMake(f.origin.x, 5, f.size.width, 20));
        }
    }
};

TEST(UISwipeActionPullView, ButtonsKeepTheirVerticalPlacementWhileTheRowOpens) {
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    UIEventInjector input(window);
    auto rows = std::make_shared<SwipeRows>();
    auto table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStylePlain);
    // The data source dequeues by this identifier, so the class has to be registered before the
    // table first lays out its rows.
    table->registerClass<UITableViewCell>("cell");
    table->setRowHeight(60);
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    table->layoutIfNeeded();
    // Drags 280 points to the left along y 90 to open the row there. The second that follows lets
    // the opening finish, so the frame is read after the layouts that could have overwritten it.
    input.pan(CGPointMake(340, 90), CGPointMake(60, 90), 12, 0.3);
    UIEventInjector::advance(1);
    auto button = UIViewFinder::viewOfClass<UISwipeActionStandardButton>(table);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().origin.y, 5);
    EXPECT_EQ(button->frame().size.height, 20);
    EXPECT_GT(button->frame().size.width, 0);
    // The row is closed and the window hidden before time advances, so that closing does not run
    // on into a later test.
    table->hideSwipeActions();
    window->setHidden(true);
    UIEventInjector::advance(1);
}

// Covers the defaults and the stored values only; nothing is rendered.
TEST(CALayerRasterization, SettingsAreKept) {
    auto layer = CALayer::layer();
    EXPECT_FALSE(layer->shouldRasterize());
    EXPECT_EQ(layer->rasterizationScale(), 1);
    layer->setShouldRasterize(true);
    layer->setRasterizationScale(3);
    EXPECT_TRUE(layer->shouldRasterize());
    EXPECT_EQ(layer->rasterizationScale(), 3);
}

}  // namespace
