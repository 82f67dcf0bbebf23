// The page controller on a key window: each page made the first time it shows and kept, the frames its data
// source gives, a changed selection reported with the new and the previous index (the page shown: nothing),
// a subclass that holds a switch back, the menu's titles and taps, and a swipe that switches only when allowed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UILabel.h"
#include "WMPageController/WMPageController.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

class Page : public UIViewController {
public:
    void viewWillAppear(bool) override { ++appeared; }
    int appeared = 0;
};

// Its own data source and delegate, as the pages that use it are; it holds back the indexes in `refused`.
class Pages : public WMPageController, public WMPageControllerDataSource, public WMPageControllerDelegate {
public:
    // shared_from_this needs a shared_ptr that already owns the object. In a constructor there
    // would be none yet, so the object becomes its own data source and delegate here, after the
    // base is initialised.
    void init() override {
        WMPageController::init();
        auto me = std::static_pointer_cast<Pages>(shared_from_this());
        setDataSource(me);
        setDelegate(me);
    }
    NSInteger numbersOfChildControllersInPageController(WMPageController&) override { return NSInteger(titles.size()); }
    std::string titleAtIndex(WMPageController&, NSInteger index) override { return titles[size_t(index)]; }
    // Notes the index at each call and hands out a new Page, so `made` would show an index twice
    // if a kept page were asked for again.
    UIViewController::Ptr viewControllerAtIndex(WMPageController&, NSInteger index) override {
        made.push_back(index);
        return NSNew<Page>();
    }
    // Both frames come from the view's frame at the time of the call. In a view 600 high with the
    // default `menuHeight`, the menu takes the top 40 points and the content starts at 40 and is
    // 560 high.
    CGRect preferredFrameForMenuView(WMPageController&, WMMenuView&) override {
        return CGRectMake(0, 0, view()->frame().size.width, menuHeight);
    }
    CGRect preferredFrameForContentView(WMPageController&, UIScrollView&) override {
        const CGSize size = view()->frame().size;
        return CGRectMake(0, menuHeight, size.width, size.height - menuHeight);
    }
    void didEnterViewController(WMPageController&, const UIViewController::Ptr&, NSInteger index) override {
        entered.push_back(index);
    }
    // The index is noted before the refusal is checked, so a held-back switch still appears in
    // `reported`. Switching is left to the base method; returning without calling it keeps the
    // present page.
    void menuViewDidSelectedIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex) override {
        reported.emplace_back(index, currentIndex);
        for (auto held : refused)
            if (held == index) return;
        WMPageController::menuViewDidSelectedIndex(menu, index, currentIndex);
    }

    std::vector<std::string> titles{"One", "Two", "Three"};
    CGFloat menuHeight = 40;
    std::vector<NSInteger> made, entered, refused;
    std::vector<std::pair<NSInteger, NSInteger>> reported;
};

class WMPageControllerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The index and the swipe setting are given before the pages become the window's root, so they
    // are in place when the first page is made. Layout and queued work then run before the caller
    // looks at anything.
    std::shared_ptr<Pages> show(NSInteger first = 0, bool swipe = true) {
        auto pages = NSNew<Pages>();
        pages->setSelectIndex(first);
        pages->setScrollEnable(swipe);
        window->setRootViewController(pages);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return pages;
    }
    std::shared_ptr<Page> page(const std::shared_ptr<Pages>& pages, NSInteger index) {
        return std::dynamic_pointer_cast<Page>(pages->cachedViewController(index));
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        KeyWindowTest::TearDown();
    }
};

TEST_F(WMPageControllerTest, OpensOnItsIndexWithTheFramesOfItsDataSource) {
    auto pages = show(1);
    EXPECT_EQ(pages->made, (std::vector<NSInteger>{1})) << "only the page shown is made";
    EXPECT_EQ(pages->selectIndex(), 1);
    EXPECT_TRUE(pages->reported.empty()) << "opening is no change of selection";
    const CGSize size = window->bounds().size;
    EXPECT_EQ(pages->menuView()->frame(), CGRectMake(0, 0, size.width, 40));
    EXPECT_EQ(pages->scrollView()->frame(), CGRectMake(0, 40, size.width, size.height - 40));
    // Three titles make the content three widths wide. Page 1 therefore starts at x = one width,
    // and an offset of the same value brings it into view.
    EXPECT_EQ(pages->scrollView()->contentSize(), CGSizeMake(size.width * 3, size.height - 40));
    auto shown = page(pages, 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->parentViewController(), pages);
    EXPECT_EQ(shown->view()->frame(), CGRectMake(size.width, 0, size.width, size.height - 40));
    EXPECT_EQ(pages->scrollView()->contentOffset().x, size.width);
    EXPECT_EQ(shown->appeared, 1);
    ASSERT_EQ(pages->menuView()->items().size(), 3u);
    EXPECT_EQ(pages->menuView()->items()[2]->titleForState(UIControlStateNormal), "Three");
    EXPECT_TRUE(pages->menuView()->items()[1]->isSelected());
}

// A page is made once; going back shows the kept one; only the page shown is in the content (and appears).
TEST_F(WMPageControllerTest, ASelectionIsReportedOnceAndEachPageIsMadeOnce) {
    // Opening makes and enters page 0. Then 2 is reported as {2, 0}, the second 2 changes nothing,
    // 0 gives {0, 2}, and the last 2 gives {2, 0} again with the page that was kept.
    auto pages = show();
    pages->setSelectIndex(2);
    pages->setSelectIndex(2);
    pages->setSelectIndex(0);
    pages->setSelectIndex(2);
    EXPECT_EQ(pages->reported, (std::vector<std::pair<NSInteger, NSInteger>>{{2, 0}, {0, 2}, {2, 0}}))
        << "the page shown again reports nothing";
    EXPECT_EQ(pages->made, (std::vector<NSInteger>{0, 2}));
    // Unlike `reported`, this list includes the opening page, hence four entries for three
    // changes.
    EXPECT_EQ(pages->entered, (std::vector<NSInteger>{0, 2, 0, 2}));
    EXPECT_EQ(pages->currentViewController(), pages->cachedViewController(2));
    EXPECT_FALSE(page(pages, 0)->view()->superview()) << "a page out of sight leaves the content";
    EXPECT_EQ(page(pages, 2)->view()->superview(), pages->scrollView());
    EXPECT_EQ(page(pages, 2)->appeared, 2);
    EXPECT_TRUE(pages->menuView()->items()[2]->isSelected());
    EXPECT_FALSE(pages->menuView()->items()[0]->isSelected());
}

// What the subclass does not pass on does not switch, indexes out of range included; the menu's taps ask the
// same way.
TEST_F(WMPageControllerTest, TheSubclassDecidesWhetherTheSwitchHappens) {
    auto pages = show();
    pages->refused = {1};
    pages->setSelectIndex(1);
    // -1 and 7 are not in `refused`, so they go on to the base method. The index and `made` below
    // show that it neither switches nor asks for a page.
    pages->setSelectIndex(-1);
    pages->setSelectIndex(7);
    EXPECT_EQ(pages->reported, (std::vector<std::pair<NSInteger, NSInteger>>{{1, 0}, {-1, 0}, {7, 0}}));
    EXPECT_EQ(pages->selectIndex(), 0);
    EXPECT_EQ(pages->made, (std::vector<NSInteger>{0}));
    EXPECT_TRUE(pages->menuView()->items()[0]->isSelected());
    input->tap(pages->menuView()->items()[2]);
    loop->runUntilIdle();
    EXPECT_EQ(pages->selectIndex(), 2);
    // The previous index is still 0, since none of the three requests above moved the selection.
    EXPECT_EQ(pages->reported.back(), (std::pair<NSInteger, NSInteger>{2, 0}));
}

TEST_F(WMPageControllerTest, ASwipeSwitchesOnlyWhenAllowed) {
    struct Case {
        bool swipe;
        NSInteger after;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swipe);
        // A new controller for each case starts with empty lists, so what the first swipe recorded
        // cannot count for the second.
        auto pages = show(0, c.swipe);
        const CGFloat width = window->bounds().size.width, y = 300;
        // The drag goes left across the width less 40 points, well below the 40-point menu, so it
        // lands on the content and pulls page 1 in.
        input->pan(CGPointMake(width - 20, y), CGPointMake(20, y), 12, 0.2);
        loop->advance(2);
        EXPECT_EQ(pages->selectIndex(), c.after);
        EXPECT_EQ(pages->scrollView()->contentOffset().x, width * CGFloat(c.after)) << "the content rests on a page";
        if (c.swipe) {
            EXPECT_EQ(pages->reported, (std::vector<std::pair<NSInteger, NSInteger>>{{1, 0}}));
            EXPECT_FALSE(page(pages, 0)->view()->superview());
        } else {
            EXPECT_TRUE(pages->reported.empty());
            EXPECT_EQ(pages->made, (std::vector<NSInteger>{0}));
        }
    }
}

TEST_F(WMPageControllerTest, ReloadingAsksTheDataSourceAgain) {
    // The last of three pages is open. With two titles the highest index is 1, so 2 is no longer
    // valid when the data is reloaded.
    auto pages = show(2);
    // Holding the old page keeps its address from being used for a new one, which would spoil the
    // comparison below.
    auto before = pages->currentViewController();
    pages->titles = {"A", "B"};
    pages->reloadData();
    EXPECT_EQ(pages->selectIndex(), 0) << "an index past the new pages goes back to the first";
    EXPECT_NE(pages->currentViewController(), before);
    EXPECT_FALSE(before->parentViewController());
    EXPECT_EQ(pages->menuView()->items().size(), 2u);
}

}  // namespace
