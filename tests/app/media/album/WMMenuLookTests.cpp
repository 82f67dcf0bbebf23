// The page controller's menu bar as pages without a look of their own keep it (the message centre's), and the
// title tap that reaches a subclass before the page switches.
#include <gtest/gtest.h>

#include "UIKit/UIFont.h"
#include "WMPageController/WMPageController.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

// Runs a two-page WMPageController in a key window, first with the menu's default look and then
// with a line look. TwoPages serves as its own data source and overrides the menu's tap callback:
// it records each tap, then hands it to the base class, which switches the page. With passTaps
// false the tap ends in the subclass and the page stays. The test taps both titles, holds one tap
// back, then sets the look and checks the line's frame and the title sizes after a new layout
// pass.
class TwoPages : public WMPageController, public WMPageControllerDataSource {
public:
    void init() override {
        WMPageController::init();
        setDataSource(std::static_pointer_cast<WMPageControllerDataSource>(self<TwoPages>()));
    }
    NSInteger numbersOfChildControllersInPageController(WMPageController&) override { return 2; }
    std::string titleAtIndex(WMPageController&, NSInteger index) override { return index == 0 ? "One" : "Two"; }
    UIViewController::Ptr viewControllerAtIndex(WMPageController&, NSInteger) override {
        return NSNew<UIViewController>();
    }
    CGRect preferredFrameForMenuView(WMPageController&, WMMenuView&) override {
        return CGRectMake(0, 0, view()->bounds().size.width, 40);
    }
    CGRect preferredFrameForContentView(WMPageController&, UIScrollView&) override {
        return CGRectMake(0, 40, view()->bounds().size.width, 300);
    }
    void menuViewDidTapIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex) override {
        taps.push_back({index, currentIndex});
        if (passTaps) WMPageController::menuViewDidTapIndex(menu, index, currentIndex);
    }
    std::vector<std::pair<NSInteger, NSInteger>> taps;
    bool passTaps = true;
};

using WMMenuLookTest = NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest>;

TEST_F(WMMenuLookTest, ThePlainLookStaysAndTitleTapsReachTheSubclass) {
    auto pages = NSNew<TwoPages>();
    window->setRootViewController(pages);
    window->layoutIfNeeded();
    const auto& items = pages->menuView()->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(pages->menuView()->progressView()->isHidden()) << "no line unless asked";
    EXPECT_EQ(items[0]->titleLabel()->font()->pointSize(), 15);
    EXPECT_EQ(items[1]->titleColorForState(UIControlStateNormal)->CGColor(), UIColor::darkGrayColor()->CGColor());

    input->tap(items[0]);
    input->tap(items[1]);
    // Each pair is the tapped index and the index current at that moment. The second pair is {1,
    // 0} because the callback runs while page 0 is still the current one.
    EXPECT_EQ(pages->taps, (std::vector<std::pair<NSInteger, NSInteger>>{{0, 0}, {1, 0}})) << "the shown title too";
    EXPECT_EQ(pages->selectIndex(), 1);
    pages->passTaps = false;
    input->tap(items[0]);
    EXPECT_EQ(pages->selectIndex(), 1) << "a subclass that holds the tap back keeps the page";

    WMMenuLook look;
    look.menuViewStyle = WMMenuViewStyleLine;
    look.progressWidth = 20;
    look.progressHeight = 3;
    look.titleSizeSelected = 18;
    pages->setMenuLook(look);
    window->layoutIfNeeded();
    EXPECT_FALSE(pages->menuView()->progressView()->isHidden());
    const CGFloat half = pages->view()->bounds().size.width / 2;
    EXPECT_EQ(pages->menuView()->progressView()->frame(), CGRectMake(half + (half - 20) / 2, 37, 20, 3));
    EXPECT_EQ(items[1]->titleLabel()->font()->pointSize(), 18) << "the selected title's size";
    EXPECT_EQ(items[0]->titleLabel()->font()->pointSize(), 15);
    window->setRootViewController(nullptr);
}

}  // namespace
