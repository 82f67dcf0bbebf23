/*
 * Drives navigation and tab bar controllers inside a test window and checks their stacks,
 * appearance callbacks, bars and pixels. Tests install a controller as the window's root, push,
 * pop or select, then call the fixture's advance so that animations and queued work can run before
 * results are read. Input goes through UIEventInjector, which sends taps and pans to the window,
 * while small delegates and controller subclasses record the calls they receive. Views are laid
 * out or time is advanced before a button is looked up and tapped. Several tests read state
 * halfway through a transition, so where the clock moves is part of what they check.
 */
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIBarButtonItemView.h"
#include "UIKit/UIBarLabel.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIViewFinder.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

using namespace ControllerTest;

namespace {

class Navigation : public Fixture {
protected:
    // Installs the controller as the window's root and lets a short time pass, so the root page
    // has finished its first appearance before a test pushes, pops or clears its log.
    UINavigationController::Ptr navigationWith(const UIViewController::Ptr& root) {
        auto nav = NSAlloc<UINavigationController>();
        nav->initWithRootViewController(root);
        window->setRootViewController(nav);
        advance(0.1);
        return nav;
    }
};

TEST_F(Navigation, StackOperations) {
    auto a = make("A", log, "Home"), b = make("B", log, "Detail"), c = make("C", log, "More");
    auto nav = navigationWith(a);
    nav->pushViewController(b, false);
    nav->pushViewController(c, true);
    // The stack already names the new page as top while the slide is still running; the transition
    // flag clears once the clock has passed its duration.
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_EQ(nav->topViewController(), c);
    // The extra hundredth takes the clock just past the end, so the check does not rest on the
    // exact last instant.
    advance(UINavigationController::transitionDuration + 0.01);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->viewControllers(), (UINavigationController::Controllers{a, b, c}));
    EXPECT_EQ(c->navigationController(), nav);
    EXPECT_EQ(c->parentViewController(), nav);
    EXPECT_TRUE(c->isAppeared());
    EXPECT_FALSE(b->isAppeared());
    EXPECT_EQ(c->view()->window(), window);
    // A covered page stays on the stack but its view leaves the hierarchy. Only the top page's
    // view is in the window once the push is over.
    EXPECT_EQ(b->view()->superview(), nullptr);

    // Pushing a controller already on the stack does nothing.
    nav->pushViewController(b, false);
    EXPECT_EQ(nav->viewControllers().size(), 3u);

    // The pages come back in stack order, lowest first: from {a, b, c} the result is {b, c}, not
    // the order in which they would be popped one by one.
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped, (UINavigationController::Controllers{b, c}));
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(c->parentViewController(), nullptr);
    EXPECT_TRUE(a->isAppeared());
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays

    // Replaces the whole stack at once. The page c was popped a moment ago and has no parent, so
    // this also checks that a popped controller can be used again.
    nav->setViewControllers({a, c}, false);
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_TRUE(c->isAppeared());
    EXPECT_FALSE(a->isAppeared());
    EXPECT_EQ(nav->popToViewController(b, false), UINavigationController::Controllers{});  // not on the stack
    // An animated pop returns the popped page at once; the stack and the appearance of the page
    // below are read after the slide has had time to end.
    EXPECT_EQ(nav->popViewControllerAnimated(true), c);
    advance(1);
    EXPECT_EQ(nav->viewControllers(), UINavigationController::Controllers{a});
    EXPECT_TRUE(a->isAppeared());
}

TEST_F(Navigation, TheBackButtonShowsThePreviousTitleAndGoesBack) {
    struct Case {
        std::string previousTitle;
        std::string backItemTitle;
        std::string expected;
    };
    // The three cases set the order of choice: the previous page's title, then "Back" when that
    // title is empty, and a back item's own title ahead of both, so "Devices" wins over "Home".
    for (const Case& test : std::vector<Case>{{"Home", "", "Home"}, {"", "", "Back"}, {"Home", "Devices", "Devices"}}) {
        SCOPED_TRACE(test.expected);
        auto a = make("A", log, test.previousTitle), b = make("B", log, "Detail");
        if (!test.backItemTitle.empty()) {
            auto back = NSAlloc<UIBarButtonItem>();
            back->initWithTitle(test.backItemTitle, UIBarButtonItemStylePlain, nullptr, nullptr);
            // The back item belongs to the page being returned to, not to the page that shows the
            // button, so it is set on the lower page before the push.
            a->navigationItem()->setBackBarButtonItem(back);
        }
        auto nav = navigationWith(a);
        nav->pushViewController(b, false);
        // Layout is forced here so that the button has its place in the bar before it is read and
        // tapped.
        window->layoutIfNeeded();
        auto back = nav->navigationBar()->backButtonView();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title(), test.expected);
        EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "Detail");
        UIEventInjector(window).tap(back);
        advance(1);
        EXPECT_EQ(nav->topViewController(), a);
    }
}

TEST_F(Navigation, BarItemsShowInTheBarsContentViewAndRunTheirActions) {
    auto a = make("A", log, "Home");
    int added = 0;
    auto add = NSAlloc<UIBarButtonItem>();
    add->initWithTitle("Add", UIBarButtonItemStylePlain, a, [&](UIBarButtonItem&) { ++added; });
    auto space = UIBarButtonItem::fixedSpaceWithWidth(-10);
    // The spacer comes first in the array and still pushes the item to the right, so right-hand
    // items run from the bar's edge inwards. With a margin of 8 and a space of -10, the button's
    // right edge ends 2 points beyond the content view's width.
    a->navigationItem()->setRightBarButtonItems({space, add});
    auto nav = navigationWith(a);
    window->layoutIfNeeded();
    auto content = UIViewFinder::viewOfClass<UINavigationBarContentView>(nav->navigationBar());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->className(), "UINavigationBarContentView");
    // The search covers the whole window, so the descendant check that follows is what proves the
    // button sits in the bar's content view.
    auto button = UIViewFinder::viewWithText(window, "Add");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isDescendantOfView(content));
    // The negative space pulls the item 10 points past the bar's margin.
    EXPECT_NEAR(CGRectGetMaxX(button->frame()), content->bounds().size.width - 8 + 10, 0.5);
    UIEventInjector(window).tap(button);
    EXPECT_EQ(added, 1);
    // The bar sits under the status bar.
    EXPECT_EQ(nav->navigationBar()->frame().origin.y, 20);
    EXPECT_EQ(nav->navigationBar()->frame().size.height, 44);
}

// Turns down every gesture it is asked about, so an edge pan that would normally pop must leave
// the stack alone.
class RefusingDelegate : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
};

TEST_F(Navigation, TheInteractivePopFollowsTheEdgePanUnlessRefused) {
    auto a = make("A", log, "Home"), b = make("B", log, "Detail");
    auto nav = navigationWith(a);
    nav->pushViewController(b, false);
    // The recognizer takes its delegate as a weak pointer, so this local has to stay alive through
    // the first pan. A temporary would be gone before it was asked.
    auto refusing = std::make_shared<RefusingDelegate>();
    nav->interactivePopGestureRecognizer()->setDelegate(refusing);
    UIEventInjector injector(window);
    // Starts 5 points from the left edge, where the pop gesture listens, and travels 295 points,
    // far enough to complete a pop when it is allowed.
    injector.pan({5, 300}, {300, 300});
    advance(1);
    EXPECT_EQ(nav->topViewController(), b);

    // An empty weak pointer takes the delegate away. The same pan then pops, which shows that the
    // refusal alone held it back before.
    nav->interactivePopGestureRecognizer()->setDelegate(std::weak_ptr<UIGestureRecognizerDelegate>());
    injector.pan({5, 300}, {300, 300});
    advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    // With the root alone it does not begin.
    injector.pan({5, 300}, {300, 300});
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// Writes each delegate call as a line of text, so that one comparison checks the order, the page
// and the animated flag. The casts are unchecked: each controller shown while this delegate is set
// must be a LoggingController.
class ShowDelegate : public UINavigationControllerDelegate {
public:
    std::vector<std::string> lines;
    void willShowViewController(UINavigationController&, const UIViewController::Ptr& c, bool animated) override {
        lines.push_back("will " + std::static_pointer_cast<LoggingController>(c)->name + (animated ? " animated" : ""));
    }
    void didShowViewController(UINavigationController&, const UIViewController::Ptr& c, bool) override {
        lines.push_back("did " + std::static_pointer_cast<LoggingController>(c)->name);
    }
};

TEST_F(Navigation, TheDelegateHearsWillShowAndDidShow) {
    auto a = make("A", log), b = make("B", log);
    auto nav = navigationWith(a);
    auto delegate = std::make_shared<ShowDelegate>();
    // Set after the root has appeared, so the lines hold the push alone.
    nav->setDelegate(delegate);
    nav->pushViewController(b, true);
    // Before the clock moves only the first call has come; the second waits for the end of the
    // transition.
    EXPECT_EQ(delegate->lines, std::vector<std::string>{"will B animated"});
    advance(1);
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"will B animated", "did B"}));
}

TEST_F(Navigation, HidingTheBar) {
    auto a = make("A", log);
    auto nav = navigationWith(a);
    nav->setNavigationBarHidden(true, false);
    window->layoutIfNeeded();
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    // Showing the bar again is animated, so its state is read after a second, while the hiding
    // above takes effect without one.
    nav->setNavigationBarHidden(false, true);
    advance(1);
    EXPECT_FALSE(nav->navigationBar()->isHidden());
}

TEST_F(Navigation, AFrameWithNothingChangedLaysOutAndDrawsNothing) {
    auto nav = navigationWith(make("A", log, "Home"));
    nav->pushViewController(make("B", log, "Detail"), false);
    // The first render settles all pending layout and drawing. Without it the second render would
    // have real work to do and its counts could not be zero.
    window->render();
    // The container keeps its bar in front on each layout; that alone asks for no other layout.
    EXPECT_FALSE(nav->view()->layer()->needsLayout());
    EXPECT_FALSE(nav->navigationBar()->layer()->needsLayout());
    window->render();
    // Both counts are needed: one catches a layer that draws its content again, the other catches
    // pixels put together again without any redraw.
    EXPECT_EQ(window->renderer()->stats().layersDisplayed, 0u);
    EXPECT_EQ(window->renderer()->stats().pixelsRecomposed, 0u);
}

TEST_F(Navigation, NewBarsCopyTheAppearancePrototype) {
    // The prototype is shared by bars created later, so its values must be set before the first
    // bar is made and put back before the test ends.
    auto proto = UINavigationBar::appearance();
    auto red = UIColor::redColor(), blue = UIColor::blueColor();
    proto->setBarTintColor(red);
    proto->setTitleTextAttributes({{NSForegroundColorAttributeName, UIColor::whiteColor()}});
    auto bar = NSAlloc<UINavigationBar>();
    bar->initWithFrame(CGRectMake(0, 0, 375, 44));
    // This bar has not entered a window, so the colour can only have come from the prototype when
    // the bar was created.
    EXPECT_EQ(bar->barTintColor(), red);
    EXPECT_EQ(bar->titleTextAttributes().size(), 1u);
    // Set later, the prototype reaches bars as they enter a window, except what a bar set itself.
    auto mine = NSAlloc<UINavigationBar>();
    mine->initWithFrame(CGRectMake(0, 0, 375, 44));
    auto green = UIColor::greenColor();
    mine->setBarTintColor(green);
    // The image has no content because only its identity matters: the bar must hold this same
    // object after entering the window.
    auto empty = NSNew<UIImage>();
    proto->setShadowImage(empty);
    // Entering the window is the moment the later shadow image arrives. The green set on the bar
    // itself must outlast it, although the prototype still says red.
    window->addSubview(mine);
    EXPECT_EQ(mine->shadowImage(), empty);
    EXPECT_EQ(mine->barTintColor(), green);
    mine->removeFromSuperview();
    // Puts the shared prototype back so that bars in other tests do not inherit these values. The
    // checks above are EXPECT rather than ASSERT, so a failed one still reaches these lines.
    proto->setShadowImage(nullptr);
    proto->setBarTintColor(nullptr);
    proto->setTitleTextAttributes({});

    auto appearance = NSNew<UINavigationBarAppearance>();
    appearance->configureWithOpaqueBackground();
    appearance->setBackgroundColor(blue);
    // The bar took red from the prototype as its bar tint, so blue behind it shows that the
    // appearance object's background takes precedence.
    bar->setStandardAppearance(appearance);
    EXPECT_EQ(bar->backgroundView()->backgroundColor(), blue);
}

class Tabs : public Fixture {
protected:
    // Refuses one chosen controller and records the selections that went through. With refused
    // left null it allows every real controller.
    class Refuse : public UITabBarControllerDelegate {
    public:
        UIViewController::Ptr refused;
        std::vector<UIViewController::Ptr> selected;
        bool shouldSelectViewController(UITabBarController&, const UIViewController::Ptr& c) override {
            return c != refused;
        }
        void didSelectViewController(UITabBarController&, const UIViewController::Ptr& c) override {
            selected.push_back(c);
        }
    };
};

TEST_F(Tabs, ATapSelectsUnlessTheDelegateRefuses) {
    auto a = make("A", log, "Live"), b = make("B", log, "Files"), c = make("C", log, "Me");
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({a, b, c});
    window->setRootViewController(tabs);
    advance(0.1);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(a->isAppeared());
    EXPECT_EQ(a->tabBarController(), tabs);
    auto delegate = std::make_shared<Refuse>();
    delegate->refused = c;
    tabs->setDelegate(delegate);
    window->layoutIfNeeded();
    UIEventInjector injector(window);
    // Text is looked up within the tab bar alone, so a label with the same words inside a page
    // cannot be tapped by mistake.
    injector.tap(UIViewFinder::viewWithText(tabs->tabBar(), "Me"));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    injector.tap(UIViewFinder::viewWithText(tabs->tabBar(), "Files"));
    EXPECT_EQ(tabs->selectedViewController(), b);
    EXPECT_TRUE(b->isAppeared());
    EXPECT_FALSE(a->isAppeared());
    // Holds b alone: the refused tap on "Me" must not be reported as a selection, nor may the
    // initial selection of the first tab.
    EXPECT_EQ(delegate->selected, std::vector<UIViewController::Ptr>{b});
    // From code the delegate is not asked.
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedViewController(), c);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), c->tabBarItem());
    // 49 points at the bottom.
    EXPECT_EQ(tabs->tabBar()->frame().size.height, 49);
    EXPECT_EQ(CGRectGetMaxY(tabs->tabBar()->frame()), 667);
}

TEST_F(Tabs, TheBarHidesUnderAControllerThatAsks) {
    auto a = make("A", log, "Live"), b = make("B", log, "Detail");
    // Set before the push, since the tab bar is already expected to be hidden right after the push
    // call, with no time passed.
    b->setHidesBottomBarWhenPushed(true);
    auto nav = NSAlloc<UINavigationController>();
    nav->initWithRootViewController(a);
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({nav});
    window->setRootViewController(tabs);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    nav->pushViewController(b, true);
    // Checked while the push is still sliding: the bar goes at the start of the transition and not
    // at its end.
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    advance(1);
    nav->popViewControllerAnimated(true);
    advance(1);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(Tabs, ANavigationControllerInsideTabsDraws) {
    auto live = make("A", log, "Devices"), files = make("B", log, "Files"), me = make("C", log, "Me");
    // The white backgrounds are what the pixel check in the middle of the page relies on.
    for (auto& c : {live, files, me}) c->view()->setBackgroundColor(UIColor::whiteColor());
    auto add = NSAlloc<UIBarButtonItem>();
    add->initWithBarButtonSystemItem(UIBarButtonSystemItemAdd, nullptr, nullptr);
    live->navigationItem()->setRightBarButtonItem(add);
    auto edit = NSAlloc<UIBarButtonItem>();
    edit->initWithTitle("Edit", UIBarButtonItemStylePlain, nullptr, nullptr);
    live->navigationItem()->setLeftBarButtonItem(edit);
    auto nav = NSAlloc<UINavigationController>();
    nav->initWithRootViewController(live);
    // The tab gets a title of its own, apart from the page's "Devices". Both words are looked for
    // at the end, "Live" in the tab bar.
    nav->tabBarItem()->setTitle("Live");
    nav->navigationBar()->setBarTintColor(UIColor::colorWithRed(0.2, 0.5, 0.9, 1));
    nav->navigationBar()->setTintColor(UIColor::whiteColor());
    nav->navigationBar()->setTitleTextAttributes({{NSForegroundColorAttributeName, UIColor::whiteColor()}});
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({nav, files, me});
    // Draws a rounded square of 18 points inside a 24-point image, leaving 3 points clear on each
    // side. At scale 2 that makes 48 by 48 pixels. The image has to be taken before the context
    // ends, and each begin needs its end.
    auto icon = [](UIColor::Ptr color) {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(24, 24), false, 2);
        color->setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectMake(3, 3, 18, 18), 5)->fill();
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return image;
    };
    for (auto& c : std::vector<UIViewController::Ptr>{nav, files, me}) c->tabBarItem()->setImage(icon(UIColor::grayColor()));
    nav->tabBarItem()->setSelectedImage(icon(UIColor::colorWithRed(0, 0.48, 1, 1)));
    files->tabBarItem()->setBadgeValue("3");
    window->setRootViewController(tabs);
    advance(0.1);
    // The PNG is kept for a person to look at; the checks below read a separate snapshot.
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("navigation-tabbar.png")));
    // At scale 1 a pixel position equals a position in points, so the coordinates below can be
    // compared with the layout directly.
    auto bitmap = window->snapshotBitmap(1);
    ASSERT_TRUE(bitmap);
    auto pixel = [&](int x, int y) { return NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y)).word(); };
    // The bar's colour reaches up under the status bar; the content is white; the tab bar light grey.
    EXPECT_EQ(pixel(200, 5) & 0xffffff, 0x3380e6u);
    EXPECT_EQ(pixel(120, 30) & 0xffffff, 0x3380e6u);
    EXPECT_EQ(pixel(200, 300), 0xffffffffu);
    // Row 660 lies inside the tab bar, which covers 618 to 667. The low byte has to be above e0
    // yet below ff: light, but not the plain white of the page.
    uint32_t tab = pixel(5, 660);
    EXPECT_GT(tab & 0xff, 0xe0u);
    EXPECT_LT(tab & 0xff, 0xffu);
    EXPECT_TRUE(UIViewFinder::viewWithText(window, "Devices"));
    EXPECT_TRUE(UIViewFinder::viewWithText(window, "Edit"));
    EXPECT_TRUE(UIViewFinder::viewWithText(tabs->tabBar(), "Files"));
    EXPECT_TRUE(UIViewFinder::viewWithText(tabs->tabBar(), "Live"));
}

}  // namespace

namespace {

TEST_F(Tabs, BarsNarrowTheSafeAreaOfTheShownController) {
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 812));  // 44 status bar, 34 at the bottom
    // The window does not have to follow the new screen size by itself, so its frame is set before
    // any controller is laid out in it.
    window->setFrame(UIScreen::mainScreen()->bounds());
    auto a = make("A", log, "Devices");
    auto nav = NSAlloc<UINavigationController>();
    nav->initWithRootViewController(a);
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({nav});
    window->setRootViewController(tabs);
    advance(0.1);
    UIWindow::updateAllWindows();
    EXPECT_EQ(tabs->tabBar()->frame().size.height, 49 + 34);
    EXPECT_EQ(nav->navigationBar()->frame().origin.y, 44);
    UIEdgeInsets insets = a->view()->safeAreaInsets();
    // The top inset is the status bar plus the navigation bar, 88. The bottom one is the tab bar's
    // 49 together with the 34 beneath it, 83.
    EXPECT_EQ(insets.top, 44 + 44);
    EXPECT_EQ(insets.bottom, 49 + 34);
    a->setAdditionalSafeAreaInsets(UIEdgeInsetsMake(0, 0, 10, 0));
    // The page's own extra inset adds to what the bars take, giving 93, and can be read without
    // another update pass.
    EXPECT_EQ(a->view()->safeAreaInsets().bottom, 49 + 34 + 10);
    nav->setNavigationBarHidden(true);
    UIWindow::updateAllWindows();
    // With the navigation bar hidden only the status bar's 44 remains at the top.
    EXPECT_EQ(a->view()->safeAreaInsets().top, 44);

    // A page that does not extend its layout sits between the bars, with nothing unsafe left.
    nav->setNavigationBarHidden(false);
    auto b = make("B", log, "Detail");
    b->setEdgesForExtendedLayout(UIRectEdgeNone);
    nav->pushViewController(b, false);
    UIWindow::updateAllWindows();
    // The page starts at 88, below both top bars, and is 812 - 88 - 83 = 641 points high, so it
    // ends exactly where the tab bar begins.
    EXPECT_TRUE(CGRectEqualToRect(b->view()->frame(), CGRectMake(0, 88, 375, 812 - 88 - 83)));
    EXPECT_TRUE(b->view()->safeAreaInsets() == UIEdgeInsetsZero);
}

}  // namespace

namespace {

// The application's tab setup: navigation controllers added as children, titles from their pages,
// item looks from a tab-bar appearance, and its badge code looking for the tab buttons' image views.
TEST_F(Tabs, TabsAddedAsChildrenWithTheirLooks) {
    auto tabs = NSNew<UITabBarController>();
    std::vector<std::shared_ptr<LoggingController>> pages;
    // Nothing is drawn into this image; the test needs only its size of 24 points.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(24, 24), false, 2);
    auto icon = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    for (const char* title : {"Devices", "Messages", "Me"}) {
        auto page = make(title, log);
        auto nav = NSAlloc<UINavigationController>();
        nav->initWithRootViewController(page);
        nav->tabBarItem()->setImage(icon);
        // The title is set after the page is already inside its navigation controller, and the tab
        // item must still pick it up: "Messages" is later read from the navigation controller's
        // item.
        page->setTitle(title);
        // Tabs are added one by one as children here instead of through setViewControllers, and
        // must still count as the tab controller's view controllers.
        tabs->addChildViewController(nav);
        pages.push_back(page);
    }
    auto grey = UIColor::colorWithWhite(0.6, 1), white = UIColor::whiteColor();
    auto appearance = NSNew<UITabBarAppearance>();
    appearance->setBackgroundColor(white);
    appearance->stackedLayoutAppearance()->selected()->setTitleTextAttributes({{NSForegroundColorAttributeName, grey}});
    tabs->tabBar()->setStandardAppearance(appearance);
    tabs->tabBar()->setScrollEdgeAppearance(appearance);
    window->setRootViewController(tabs);
    advance(0.1);
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    EXPECT_EQ(pages[1]->navigationController()->tabBarItem()->title(), "Messages");
    EXPECT_TRUE(pages[0]->isAppeared());
    EXPECT_EQ(tabs->tabBar()->backgroundView()->backgroundColor(), white);

    std::vector<UIView::Ptr> buttons;
    for (auto& v : tabs->tabBar()->subviews())
        if (v->className() == "UITabBarButton") buttons.push_back(v);
    // The test stops here if the count is wrong, since the second button is used by index below.
    ASSERT_EQ(buttons.size(), 3u);
    auto imageView = UIViewFinder::viewOfClass<UIImageView>(buttons[1]);
    ASSERT_TRUE(imageView);
    // The image view sits somewhere inside its button, so its bounds are converted to the tab
    // bar's coordinates before they are compared.
    CGRect r = imageView->convertRectToView(imageView->bounds(), tabs->tabBar());
    // Each of the three tabs is 125 points wide, so the middle of the second one lies at 125 * 1.5
    // = 187.5.
    EXPECT_NEAR(CGRectGetMidX(r), 375.0 / 3 * 1.5, 0.5);
    EXPECT_EQ(r.size.width, 24);
}

}  // namespace

namespace {

TEST_F(Navigation, AnInteractivePopGivenUpTurnsTheAppearanceBack) {
    auto a = make("A", log, "Home"), b = make("B", log, "Detail");
    auto nav = navigationWith(a);
    nav->pushViewController(b, false);
    advance(0.1);
    // Drops the calls made by the root's appearance and the push, so the log compared below holds
    // those of the pan alone.
    log->clear();
    UIEventInjector injector(window);
    injector.pan({5, 300}, {60, 300}, 10, 1.0);  // short and slow: given up
    advance(1);
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_TRUE(b->isAppeared());
    EXPECT_FALSE(a->isAppeared());
    // The order is the contract. The first five lines are the pop beginning, with the page below
    // appearing and being laid out. The rest turn it back: both pages get the opposite "will"
    // call, then the "did" calls, and the last line answers the earlier willMoveToParent:nil by
    // naming the parent again.
    EXPECT_EQ(log->lines, (std::vector<std::string>{"B.willMoveToParent:nil", "B.viewWillDisappear", "A.viewWillAppear",
                                                    "A.viewWillLayoutSubviews", "A.viewDidLayoutSubviews",
                                                    "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear",
                                                    "B.viewDidAppear", "B.didMoveToParent:UINavigationController"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    log->clear();
    // The same gesture carried far enough must still work after one was given up, so no state from
    // the first may linger.
    injector.pan({5, 300}, {300, 300});
    advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_TRUE(a->isAppeared());
    EXPECT_EQ(b->view()->superview(), nullptr);
}

// As on the platform, the interactive pop takes the top page off the stack when the pan begins: the page below
// appears as the top one (what the application asks for orientations and the visible page reads), and a pan
// given up puts the top page back before it appears again.
class TopWatchingController : public LoggingController {
public:
    // Notes which page the navigation controller calls its top at the moment this page is about to
    // appear, or "-" when there is no navigation controller or its stack is empty. The cast needs
    // the top page to be a LoggingController.
    void viewWillAppear(bool animated) override {
        LoggingController::viewWillAppear(animated);
        auto nav = navigationController();
        tops.push_back(nav && nav->topViewController() ? std::static_pointer_cast<LoggingController>(nav->topViewController())->name : "-");
    }
    std::vector<std::string> tops;
};

TEST_F(Navigation, TheInteractivePopShowsThePageBelowAsTheTopWhileItAppears) {
    // Built by hand because the recording subclass is needed; the name and log that the base class
    // uses have to be filled in before the page is shown.
    auto a = NSNew<TopWatchingController>(), b = NSNew<TopWatchingController>();
    a->name = "A", b->name = "B";
    a->log = b->log = log;
    auto nav = navigationWith(a);
    nav->pushViewController(b, false);
    advance(0.1);
    // Both pages have already recorded their first appearance, so the lists are emptied to leave
    // only what the pans cause.
    a->tops.clear();
    b->tops.clear();
    UIEventInjector injector(window);
    injector.pan({5, 300}, {60, 300}, 10, 1.0);  // given up
    advance(1);
    EXPECT_EQ(a->tops, std::vector<std::string>{"A"});
    EXPECT_EQ(b->tops, std::vector<std::string>{"B"}) << "back on the stack before it appears again";
    EXPECT_EQ(nav->viewControllers(), (UINavigationController::Controllers{a, b}));
    EXPECT_EQ(nav->visibleViewController(), b);
    injector.pan({5, 300}, {300, 300});
    advance(1);
    // The completed pan adds one more entry to the one left by the pan given up, and again the
    // lower page sees itself as top.
    EXPECT_EQ(a->tops, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(nav->viewControllers(), UINavigationController::Controllers{a});
    EXPECT_EQ(b->parentViewController(), nullptr);
}

// A pop that the next push finishes early lets the popped page go at once, not when the pop's time would
// have run out (a page left and another opened quickly must not pile up).
TEST_F(Navigation, APopFinishedEarlyLetsThePoppedPageGoAtOnce) {
    // Both ways of popping go through the same checks. The pan is quick, so its finger is lifted
    // while the slide still has time to run.
    const std::vector<std::pair<const char*, std::function<void(UINavigationController&)>>> pops{
        {"animated pop", [](UINavigationController& nav) { nav.popViewControllerAnimated(true); }},
        {"interactive pop", [&](UINavigationController&) { UIEventInjector(window).pan({5, 300}, {300, 300}, 10, 0.05); }},
    };
    for (const auto& [name, pop] : pops) {
        SCOPED_TRACE(name);
        auto a = make("A", log, "Home");
        auto nav = navigationWith(a);
        // Watches the popped page without keeping it alive.
        std::weak_ptr<UIViewController> left;
        {
            // The inner scope ends the test's own strong reference, so after it only the
            // navigation code can be holding the page.
            auto b = make("B", log, "Detail");
            nav->pushViewController(b, false);
            advance(0.1);
            left = b;
            pop(*nav);
        }
        // The case means something only if the pop is still running here; otherwise the push below
        // would have nothing to finish early.
        ASSERT_TRUE(nav->isTransitioning());
        nav->pushViewController(make("C", log, "More"), false);
        // Runs the work already waiting on the main loop. There is no advance between the push and
        // the next check, so the page cannot owe its release to the pop's duration running out.
        NSRunLoop::mainRunLoop()->runUntilIdle();
        EXPECT_TRUE(left.expired());
        // The root and the page just pushed; the popped one must not have come back when its
        // transition was cut short.
        EXPECT_EQ(nav->viewControllers().size(), 2u);
        advance(1);
    }
}

// A finger put down while an animated pop slides ends the pop and reaches the page below in its place; a
// probe of the views without a touch finds the page below there too and leaves the slide alone.
TEST_F(Navigation, ATapDuringAnAnimatedPopReachesThePageBelow) {
    for (const bool probeFirst : {false, true}) {
        SCOPED_TRACE(probeFirst ? "after a bare probe" : "at once");
        auto a = make("A", log, "Home");
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(20, 200, 200, 60));
        int taps = 0;
        button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
        a->view()->addSubview(button);
        auto nav = navigationWith(a);
        nav->pushViewController(make("B", log, "Detail"), false);
        advance(0.1);
        nav->popViewControllerAnimated(true);
        // A third of the way through, both pages are away from their resting places, so a hit test
        // that used the moving position could miss the button.
        advance(UINavigationController::transitionDuration / 3);
        ASSERT_TRUE(nav->isTransitioning());
        // The middle of the button at rest: 20 + 200 / 2 and 200 + 60 / 2.
        const CGPoint centre{120, 230};
        if (probeFirst) {
            // Called with no event, so it counts as a question about the views and not as a touch,
            // and must not end the slide.
            EXPECT_EQ(window->hitTest(centre, nullptr), button) << "where the page below comes to rest";
            EXPECT_TRUE(nav->isTransitioning());
        }
        UIEventInjector(window).tap(centre);
        EXPECT_FALSE(nav->isTransitioning());
        EXPECT_EQ(taps, 1);
        EXPECT_EQ(nav->viewControllers(), UINavigationController::Controllers{a});
        EXPECT_TRUE(a->isAppeared());
        // Ending the slide early must not leave the page shifted by what remained of its
        // animation.
        EXPECT_TRUE(CATransform3DIsIdentity(a->view()->layer()->transform()));
        // Time for the whole slide passes once more, to show that nothing left over from it fires
        // the button's action a second time.
        advance(1);
        EXPECT_EQ(taps, 1);
    }
}

}  // namespace

namespace {

// The application's navigation controller: a custom back button on every page pushed above the root,
// and the bottom bar hidden for them.
class BackButtonNavigation : public UINavigationController {
public:
    std::vector<size_t> stackSizesSeen;
    // Runs for the root page too, when the stack is still empty; that page gets neither the button
    // nor the hidden bottom bar. The size is noted before the base call, so it tells how many
    // pages were there beforehand.
    void pushViewController(const UIViewController::Ptr& page, bool animated) override {
        stackSizesSeen.push_back(viewControllers().size());
        if (!viewControllers().empty()) {
            page->setHidesBottomBarWhenPushed(true);
            auto back = NSAlloc<UIBarButtonItem>();
            // The page holds the item, the item holds this closure, and the stack holds the page.
            // A strong pointer here would close that ring and keep the controller alive, so the
            // closure locks a weak one when tapped.
            auto weak = NSWeak<UINavigationController>(this);
            back->initWithTitle("Return", UIBarButtonItemStylePlain, nullptr, [weak](UIBarButtonItem&) {
                if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
            });
            page->navigationItem()->setLeftBarButtonItems({back});
        }
        // Comes last so that the page already has its button and its hiding flag when the push
        // takes place.
        UINavigationController::pushViewController(page, animated);
    }
};

TEST_F(Navigation, ASubclassSeesEveryPushFromTheRootOn) {
    auto a = make("A", log, "Home"), b = make("B", log, "Detail");
    auto nav = NSAlloc<BackButtonNavigation>();
    // Setting the root has to go through the overridden push, which accounts for the leading 0 in
    // the sizes expected below; the 1 comes from pushing b.
    nav->initWithRootViewController(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);
    window->layoutIfNeeded();
    EXPECT_EQ(nav->stackSizesSeen, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(a->parentViewController(), nav);
    EXPECT_EQ(nav->navigationBar()->backButtonView(), nullptr);  // the custom item replaces it
    auto back = UIViewFinder::viewWithText(nav->navigationBar(), "Return");
    ASSERT_TRUE(back);
    // The tap runs the closure from the override, so the return to the root also shows that its
    // weak pointer still finds the controller.
    UIEventInjector(window).tap(back);
    advance(1);
    EXPECT_EQ(nav->topViewController(), a);
}

}  // namespace
