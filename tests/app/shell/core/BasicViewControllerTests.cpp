/*
 * Puts a BasicViewController into a real navigation controller and checks that it hides the stock
 * bar in favour of one it draws itself, refuses the edge swipe and lays a no-data picture on a
 * list in its view. The fixture's show() builds the stack in the window, then each test drives the
 * page directly. Taps are sent as control events, and the loop is advanced before the resulting
 * stack is counted.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UITableView.h"
#include "app/shell/core/ShellTestSupport.h"
#include "shell/BasicViewController.h"

namespace {

class BasicViewControllerTest : public ShellTest::ShellTest {
protected:
    // The loop runs once with the root alone before the second page goes on, so the push starts
    // from an installed stack. With pushed left null, the root itself is the visible page.
    UINavigationController::Ptr show(const UIViewController::Ptr& root, const UIViewController::Ptr& pushed = nullptr) {
        auto navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(root);
        window->setRootViewController(navigation);
        loop->advance(1);
        if (pushed) {
            navigation->pushViewController(pushed, false);
            loop->advance(1);
        }
        return navigation;
    }
};

TEST_F(BasicViewControllerTest, TheDrawnBarHasItsPartsInOrderAndTheBackButtonPops) {
    auto page = NSNew<BasicViewController>();
    auto navigation = show(NSNew<UIViewController>(), page);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    UIButton::Ptr back, right;
    UIView::Ptr bar, line;
    int rightTaps = 0;
    page->setTitleString("Wi-Fi");
    page->addNavConfigBlock(
        [&](const UIButton::Ptr& b, const UILabel::Ptr& title, const UIButton::Ptr& r, const UIView::Ptr& v,
            const UIView::Ptr& l) {
            back = b;
            right = r;
            bar = v;
            line = l;
            EXPECT_EQ(title, page->larTitleLabel());
        },
        [&](const UIButton::Ptr&) { ++rightTaps; });
    // Nothing advances the loop after addNavConfigBlock, so the block has to run inside that call
    // for bar to be set here.
    ASSERT_TRUE(bar);
    EXPECT_EQ(page->larTitleLabel()->text(), "Wi-Fi");
    EXPECT_EQ(bar->subviews().size(), 5u);
    // Indices count from the rearmost of the five subviews; a view inserted beneath the buttons
    // would shift both.
    EXPECT_EQ(bar->subviews()[2], back);
    EXPECT_EQ(bar->subviews()[3], right);
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(back->frame().size.width, 44);
    page->setTitleString("Other");
    EXPECT_EQ(page->larTitleLabel()->text(), "Other");
    right->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(rightTaps, 1);
    back->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(BasicViewControllerTest, TheEdgeSwipeNeverGoesBackEvenAsTheSecondPage) {
    auto page = NSNew<BasicViewController>();
    auto navigation = show(NSNew<UIViewController>(), page);
    auto swipe = navigation->interactivePopGestureRecognizer();
    EXPECT_FALSE(swipe->isEnabled());
    UIPanGestureRecognizer other;
    // Argument order matters: the same two recognizers exchanged give the opposite answer.
    EXPECT_TRUE(page->shouldRequireFailureOfGestureRecognizer(*swipe, other));
    EXPECT_FALSE(page->shouldRequireFailureOfGestureRecognizer(other, *swipe));
}

TEST_F(BasicViewControllerTest, TheNoDataPictureSitsOnTheListsOfThePage) {
    auto page = NSNew<BasicViewController>();
    show(page);
    auto list = NSAlloc<UITableView>();
    list->initWithFrame(CGRectMake(0, 64, 375, 500));
    // The list must be in the page's view before the call, because the picture is attached to the
    // list, not to the view.
    page->view()->addSubview(list);
    page->showNoDataImageViewName("back", std::nullopt);
    ASSERT_TRUE(page->nodataImageView());
    EXPECT_EQ(page->nodataImageView()->superview(), list);
    EXPECT_EQ(page->nodataLabel()->text(), NSLocalizedString("no_data", ""));
    // A second call needs no removal first: it replaces the text, where std::nullopt gave the
    // localized no_data string.
    page->showNoDataImageViewName("back", std::string("Nothing found"));
    EXPECT_EQ(page->nodataLabel()->text(), "Nothing found");
    page->removeNoDataImage();
    EXPECT_FALSE(page->nodataImageView());
}

}  // namespace
