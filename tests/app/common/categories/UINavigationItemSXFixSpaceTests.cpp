/*
 * Checks how bar items are pulled towards the screen edge and how a bar takes a coloured overlay.
 * The first two tests call the config and the SXFixSpace setters directly, without a window. The
 * fixture's tests put a page into a real navigation controller inside the application delegate's
 * window, run the loop until idle and read where the button ended up. The config and the main
 * screen are shared by the whole process, so a test that changes either puts the old value back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItemView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/controls/HBExButton.h"
#include "common/categories/UIBarButtonItem+HBExtension.h"
#include "common/categories/UINavigationBar+Extension.h"
#include "common/categories/UINavigationConfig.h"
#include "common/categories/UINavigationItem+SXFixSpace.h"
#include "shell/NimbravaLoadHooks.h"
#include "shell/SABaseViewController.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/KeyWindowTest.h"

namespace {

TEST(UINavigationConfig, FixValueFollowsTheScreen) {
    auto config = UINavigationConfig::shared();
    // The config is one shared object, so a setting made in one test would be seen by the next.
    EXPECT_EQ(config, UINavigationConfig::shared());
    EXPECT_EQ(config->sx_defaultFixSpace(), 0);
    EXPECT_FALSE(config->sx_disableFixSpace());
    auto screen = UIScreen::mainScreen();
    // The screen's size is kept here and restored at the end, because the main screen is shared
    // and other tests compute their expected values from its width.
    const CGSize size = screen->portraitSize();
    EXPECT_EQ(config->sx_fixedSpace(), -16);
    screen->setPortraitSize(CGSizeMake(414, 896));
    // At 414 points wide the system margin is 20, and with a default space of 0 the fixed space
    // becomes -20. On the initial screen the same value was -16.
    EXPECT_EQ(config->sx_systemSpace(), 20);
    EXPECT_EQ(config->sx_fixedSpace(), -20);
    screen->setPortraitSize(size);
}

TEST(SXFixSpace, ItemSettersOfOlderSystemsPutOneSpaceInFront) {
    auto item = NSNew<UINavigationItem>();
    auto back = UIBarButtonItemHBExtension::hb_barButtonItemTitleWithFrame(CGRectMake(0, 0, 44, 44), "Back", nullptr,
                                                                        nullptr, nullptr);
    // Setting one item stores two: a space of width -16 in front and then the button itself, so
    // the negative width cancels the margin before the button is placed.
    SXFixSpace::sx_setLeftBarButtonItem(item, back);
    ASSERT_EQ(item->leftBarButtonItems().size(), 2u);
    EXPECT_TRUE(item->leftBarButtonItems()[0]->isSpace());
    EXPECT_EQ(item->leftBarButtonItems()[0]->width(), -16);
    EXPECT_EQ(item->leftBarButtonItems()[1], back);

    // A first item that is already the space is not given a second one.
    SXFixSpace::sx_setLeftBarButtonItems(item, {SXFixSpace::fixedSpaceWithWidth(-16), back});
    EXPECT_EQ(item->leftBarButtonItems().size(), 2u);
    SXFixSpace::sx_setRightBarButtonItems(item, {back});
    EXPECT_EQ(item->rightBarButtonItems().size(), 2u);

    // nil clears through the platform's setter; with the fix off the items go unchanged.
    SXFixSpace::sx_setLeftBarButtonItem(item, nullptr);
    EXPECT_TRUE(item->leftBarButtonItems().empty());
    // The right side still holds the space and the button from the step above, so a count of 1
    // shows that the old list was replaced and no space was added.
    UINavigationConfig::shared()->setSx_disableFixSpace(true);
    SXFixSpace::sx_setRightBarButtonItem(item, back);
    EXPECT_EQ(item->rightBarButtonItems().size(), 1u);
    UINavigationConfig::shared()->setSx_disableFixSpace(false);
}

class NavigationBarTest : public NimbravaTest::RunLoopTest {
protected:
    // The load hooks run before any page or bar is built, because the page tests use the plain
    // setter of the navigation item and name SXFixSpace only to ask for the active controller. The
    // delegate gets its window before the application gets the delegate.
    void SetUp() override {
        RunLoopTest::SetUp();
        NimbravaRunLoadHooks();
        delegate = std::make_shared<NimbravaTest::WindowDelegate>();
        delegate->mainWindow = UIWindow::windowWithScreenBounds();
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    // The window is hidden and the delegate taken away while the loop still exists. Advancing the
    // clock then lets pending work finish before the base class tears down.
    void TearDown() override {
        delegate->mainWindow->setHidden(true);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        loop->advance(2);
        RunLoopTest::TearDown();
    }
    // The x of the page's left item in its bar, shown in a navigation controller as the window's root.
    CGFloat leftItemX(const UIViewController::Ptr& page) {
        // The item is set before the page enters its navigation controller, so the bar has it from
        // its first layout.
        auto button = NSAlloc<HBExButton>();
        button->initWithFrame(CGRectMake(0, 0, 30, 30));
        auto item = NSAlloc<UIBarButtonItem>();
        item->initWithCustomView(button);
        page->navigationItem()->setLeftBarButtonItem(item);
        auto navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(page);
        delegate->mainWindow->setRootViewController(navigation);
        delegate->mainWindow->makeKeyAndVisible();
        // A frame is meaningful only after layout: the loop first finishes showing the window,
        // then the bar is asked to lay out whatever is still pending.
        loop->runUntilIdle();
        navigation->navigationBar()->layoutIfNeeded();
        return button->frame().origin.x;
    }
    std::shared_ptr<NimbravaTest::WindowDelegate> delegate;
};

TEST_F(NavigationBarTest, TheApplicationsPagesHaveTheirFirstItemAtTheEdge) {
    auto page = NSNew<SABaseViewController>();
    EXPECT_EQ(leftItemX(page), 0);
    // The window's root is the navigation controller, yet the answer is the page inside it.
    EXPECT_EQ(SXFixSpace::currentActiveController(), page);
}

// A plain UIViewController keeps the margin although the fix is on, and an SABaseViewController
// keeps it once the fix is switched off. The check is for more than 0, so it does not depend on
// the exact margin.
TEST_F(NavigationBarTest, OtherPagesKeepThePlatformsMargin) {
    EXPECT_GT(leftItemX(NSNew<UIViewController>()), 0);
    UINavigationConfig::shared()->setSx_disableFixSpace(true);
    // The second call puts a new root into the same window, so the flag must be set before it and
    // cleared only after the layout has been read.
    EXPECT_GT(leftItemX(NSNew<SABaseViewController>()), 0);
    UINavigationConfig::shared()->setSx_disableFixSpace(false);
}

TEST_F(NavigationBarTest, ActiveControllerFollowsContainersAndPresentation) {
    EXPECT_EQ(SXFixSpace::currentActiveController(), nullptr);  // no root
    auto root = NSNew<UIViewController>();
    delegate->mainWindow->setRootViewController(root);
    delegate->mainWindow->makeKeyAndVisible();
    loop->runUntilIdle();
    EXPECT_EQ(SXFixSpace::currentActiveController(), root);
    auto presented = NSNew<SABaseViewController>();
    root->presentViewController(presented, false);
    loop->runUntilIdle();
    EXPECT_EQ(SXFixSpace::currentActiveController(), presented);
    // A window above the normal level: the first normal-level window answers.
    auto other = UIWindow::windowWithScreenBounds();
    // This window is neither shown nor made key, and its root still answers once the main window
    // has left the normal level.
    auto otherRoot = NSNew<UIViewController>();
    other->setRootViewController(otherRoot);
    delegate->mainWindow->setWindowLevel(1000);
    EXPECT_EQ(SXFixSpace::currentActiveController(), otherRoot);
    delegate->mainWindow->setWindowLevel(UIWindowLevelNormal);
    root->dismissViewControllerAnimated(false);
    loop->runUntilIdle();
}

// The first colour creates the overlay: 64 points high for a bar of 44, so 20 more than the bar.
// It is the backmost child of the bar's first subview, where it does not cover the bar's items,
// and it takes no touches. A later colour reuses the same view.
TEST_F(NavigationBarTest, OverlayTranslationAndReset) {
    auto bar = NSAlloc<UINavigationBar>();
    bar->initWithFrame(CGRectMake(0, 0, 375, 44));
    UINavigationBarExtension::hh_setBackgroundColor(bar, UIColor::redColor());
    auto overlay = UINavigationBarExtension::overlay(bar);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), CGRectMake(0, 0, 375, 64));
    EXPECT_FALSE(overlay->isUserInteractionEnabled());
    EXPECT_EQ(overlay->superview(), bar->subviews().front());
    EXPECT_EQ(overlay->superview()->subviews().front(), overlay);
    EXPECT_TRUE(bar->backgroundImageForBarMetrics(UIBarMetricsDefault));
    UINavigationBarExtension::hh_setBackgroundColor(bar, UIColor::blueColor());
    EXPECT_EQ(UINavigationBarExtension::overlay(bar), overlay);
    EXPECT_EQ(overlay->backgroundColor()->CGColor(), UIColor::blueColor()->CGColor());

    UINavigationBarExtension::hb_setTranslationY(bar, -20);
    EXPECT_EQ(bar->transform().ty, -20);
    // Reset removes the overlay and also clears the background image that came with it. The local
    // pointer keeps the overlay alive, so its missing superview can still be checked.
    UINavigationBarExtension::hb_reset(bar);
    EXPECT_FALSE(UINavigationBarExtension::overlay(bar));
    EXPECT_FALSE(overlay->superview());
    EXPECT_FALSE(bar->backgroundImageForBarMetrics(UIBarMetricsDefault));
}

}  // namespace
