/*
 * Exercises leaving and alerting in the shell's pages: the navigation controller gives pushed
 * pages a back button, and that button asks its page to go back, pops it or dismisses it.
 * NavigationTest supplies a rooted stack and a way to find the button in a page's left items.
 * BasePageTest builds on it with one SABaseViewController as the root, whose alerts, sheets, empty
 * state and notifications are then checked. Presentations and pops finish on the loop, so most
 * checks follow an advance, and an alert that was shown is dismissed before the test goes on.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "app/shell/core/ShellTestSupport.h"
#include "shell/SABaseViewController.h"
#include "shell/SANavigationController.h"

namespace {

using ShellTest::PostedNames;

// A page that asks before leaving: its back does not pop.
class AskingPage : public SABaseViewController {
public:
    // Counts the request and deliberately leaves out the base implementation, so the page stays on
    // the stack after its button is pressed.
    void back() override { ++asked; }
    int asked = 0;
};

class StyledPage : public UIViewController {
public:
    UIStatusBarStyle preferredStatusBarStyle() const override { return style; }
    UIStatusBarStyle style = UIStatusBarStyleDefault;
};

class NavigationTest : public ShellTest::ShellTest {
protected:
    // The default argument is evaluated on each call, so two calls without a root never share a
    // page. The window keeps the navigation controller as its root, which lets a caller drop the
    // returned pointer.
    SANavigationController::Ptr rootedNavigation(UIViewController::Ptr root = NSNew<SABaseViewController>()) {
        auto navigation = NSAlloc<SANavigationController>();
        navigation->initWithRootViewController(root);
        window->setRootViewController(navigation);
        loop->advance(1);
        return navigation;
    }
    // Gives null unless the page has exactly one left item and that item's custom view is a
    // SANavigationBackButton. A button sitting beside another item therefore counts as no button.
    static SANavigationBackButton::Ptr backButtonOf(const UIViewController::Ptr& page) {
        const auto& items = page->navigationItem()->leftBarButtonItems();
        if (items.size() != 1) return nullptr;
        return std::dynamic_pointer_cast<SANavigationBackButton>(items.front()->customView());
    }
};

TEST_F(NavigationTest, TheFirstPushOntoARootPostsPushvcAndEveryPushedPageGetsTheBackButton) {
    auto root = NSNew<SABaseViewController>();
    auto navigation = rootedNavigation(root);
    EXPECT_FALSE(backButtonOf(root)) << "the root gets none";
    // The recorder has to exist before the first push, or the notification would go by uncounted.
    PostedNames posted({"pushvc"});
    auto second = NSNew<SABaseViewController>();
    auto own = NSAlloc<UIBarButtonItem>();
    own->initWithCustomView(NSNew<UIView>());
    // The page brings its own left item so that the check below can tell a replaced item from one
    // that was merely added.
    second->navigationItem()->setLeftBarButtonItems({own});
    navigation->pushViewController(second, true);
    loop->advance(1);
    auto third = NSNew<UIViewController>();
    navigation->pushViewController(third, false);
    // Two pushes give one post: going from one page to two posts pushvc, going from two to three
    // does not.
    EXPECT_EQ(posted.count("pushvc"), 1u);
    for (const auto& page : {UIViewController::Ptr(second), third}) {
        auto button = backButtonOf(page);
        ASSERT_TRUE(button) << "the push replaces the page's own left items";
        EXPECT_EQ(button->vc(), page);
        EXPECT_EQ(button->frame().size.width, 44);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        // Setting the highlight must have no effect, so the button looks the same while it is held
        // down.
        button->setHighlighted(true);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(NavigationTest, TheBackButtonLeavesAsThePageDecides) {
    auto navigation = rootedNavigation();
    auto asking = NSNew<AskingPage>();
    navigation->pushViewController(asking, false);
    // The stack is root and asking page. The button calls the page's back(), which only counts, so
    // two pages remain.
    backButtonOf(asking)->backAction();
    loop->advance(1);
    EXPECT_EQ(asking->asked, 1);
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a page with its own back is never popped by the button";

    // UIViewController has no back(), so here the button has to do the popping itself: three pages
    // become two and the asking page is on top again.
    auto plain = NSNew<UIViewController>();
    navigation->pushViewController(plain, false);
    backButtonOf(plain)->backAction();
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), asking) << "a page without back is popped";

    // SABaseViewController does have back(), and the button goes through it; the outcome matches
    // the plain page although the route differs.
    auto base = NSNew<SABaseViewController>();
    navigation->pushViewController(base, false);
    backButtonOf(base)->backAction();
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), asking) << "the base back pops";
}

TEST_F(NavigationTest, APresentedPageWithoutNavigationIsDismissed) {
    auto navigation = rootedNavigation();
    auto presented = NSNew<UIViewController>();
    navigation->topViewController()->presentViewController(presented, false);
    loop->advance(1);
    // The page was presented and not pushed, so no push has given it a button; the test makes one
    // by hand. Having no navigation controller to pop, backAction has to dismiss.
    auto button = SANavigationBackButton::backBtnWithViewController(presented);
    EXPECT_EQ(SANavigationBackButton::currentVC(), presented);
    EXPECT_TRUE(SANavigationBackButton::isModal(presented));
    button->backAction();
    loop->advance(1);
    EXPECT_FALSE(navigation->topViewController()->presentedViewController());
}

TEST_F(NavigationTest, AButtonWhosePageWentLeavesTheVisiblePage) {
    auto navigation = rootedNavigation();
    auto pushed = NSNew<UIViewController>();
    navigation->pushViewController(pushed, false);
    // The page is a temporary that dies at the end of this statement. The button does not own it,
    // so vc() is null from the next line on.
    auto orphan = SANavigationBackButton::backBtnWithViewController(NSNew<UIViewController>());
    EXPECT_FALSE(orphan->vc()) << "held weakly";
    EXPECT_EQ(SANavigationBackButton::currentVC(), pushed);
    EXPECT_FALSE(SANavigationBackButton::isModal(pushed));
    // With its own page gone, the button falls back to currentVC(), which is the pushed page, and
    // the stack shrinks from two to one.
    orphan->backAction();
    loop->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, TheStatusBarFollowsTheTopPage) {
    auto page = NSNew<StyledPage>();
    auto navigation = rootedNavigation(page);
    EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyleDefault);
    // Only the page's field changes, with no call to the navigation controller, so the new answer
    // shows that the style is asked of the top page each time and not stored.
    page->style = UIStatusBarStyleLightContent;
    EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyleLightContent);
}

TEST_F(NavigationTest, EveryBarIsWhiteOpaqueWithoutAHairline) {
    auto navigation = rootedNavigation();
    auto bar = navigation->navigationBar();
    EXPECT_FALSE(bar->isTranslucent());
    ASSERT_TRUE(bar->standardAppearance());
    EXPECT_TRUE(bar->standardAppearance()->backgroundColor()->isEqual(UIColor::whiteColor()));
    // The scroll edge appearance is a separate object in UIKit, used while content rests at its
    // top edge, so a white standard appearance alone would not cover that state.
    ASSERT_TRUE(bar->scrollEdgeAppearance());
    EXPECT_TRUE(bar->scrollEdgeAppearance()->backgroundColor()->isEqual(UIColor::whiteColor()));
}

// ---- The base page ----

class BasePageTest : public NavigationTest {
protected:
    // The base SetUp must come first, because rootedNavigation() uses the window and the loop.
    void SetUp() override {
        NavigationTest::SetUp();
        page = NSNew<SABaseViewController>();
        rootedNavigation(page);
    }
    // Advances first so that a requested presentation has happened, then looks at the navigation
    // controller. The result is null both when nothing is presented and when the presented
    // controller is not an alert, which lets tests use it to prove that nothing appeared.
    UIAlertController::Ptr shownAlert() {
        loop->advance(1);
        return std::dynamic_pointer_cast<UIAlertController>(page->navigationController()->presentedViewController());
    }
    SABaseViewController::Ptr page;
};

TEST_F(BasePageTest, TheAlertNeedsBothButtonTitles) {
    // A title is unusable when it is empty or reads "(null)", the text Foundation produces when a
    // nil string is formatted. One unusable title is enough to suppress the whole alert.
    struct Case {
        const char* sure;
        const char* cancel;
        bool shown;
    } cases[] = {{"OK", "", false}, {"", "Cancel", false}, {"(null)", "Cancel", false}, {"OK", "Cancel", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sure) + "/" + c.cancel);
        page->showAlertWithTitle("Title", "Message", c.sure, c.cancel, nullptr, nullptr);
        auto alert = shownAlert();
        EXPECT_EQ(alert != nullptr, c.shown);
        // A shown alert has to go before the next case, or shownAlert() would find the old one and
        // report a false success.
        if (alert) alert->dismissViewControllerAnimated(false);
        loop->advance(1);
    }
}

TEST_F(BasePageTest, TheAlertActionsAreCancelThenSure) {
    int sure = 0, cancel = 0;
    page->showAlertWithTitle("Delete?", "", "Delete", "Keep", [&] { ++sure; }, [&] { ++cancel; });
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    // The order is fixed as cancel at 0 and sure at 1, although the call names sure first. Running
    // action 1 must reach the sure block alone.
    EXPECT_EQ(alert->actions()[0]->title(), "Keep");
    EXPECT_EQ(alert->actions()[1]->title(), "Delete");
    EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleDestructive);
    alert->actions()[1]->runHandler();
    EXPECT_EQ(sure, 1);
    EXPECT_EQ(cancel, 0);
    alert->dismissViewControllerAnimated(false);
    loop->advance(1);
}

TEST_F(BasePageTest, TheInputAlertHandsEveryEditToTheInputBlock) {
    std::vector<std::string> texts;
    page->showInputAlertWithTitle("Name", "", "a name", "OK", "Cancel",
                                  [&](const std::string& text) { texts.push_back(text); }, nullptr, nullptr);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->textFields().size(), 1u);
    auto field = alert->textFields().front();
    EXPECT_EQ(field->placeholder(), "a name");
    field->setText("ab");
    // Setting text from code does not send an editing event in UIKit, so the event is sent by
    // hand. One event gives one entry, "ab".
    field->sendActionsForControlEvents(UIControlEventEditingChanged);
    EXPECT_EQ(texts, std::vector<std::string>{"ab"});
    EXPECT_TRUE(page->inputTextChangedBlock());
    alert->dismissViewControllerAnimated(false);
    loop->advance(1);
}

TEST_F(BasePageTest, TheSheetMarksOnlyAnExistingRedIndex) {
    // The value -1 matches no row and so means that no title is red. Index 5 lies past the three
    // titles and is ignored; index 1 marks "b".
    struct Case {
        std::optional<NSInteger> red;
        int destructive;
    } cases[] = {{std::nullopt, -1}, {5, -1}, {1, 1}};
    for (const auto& c : cases) {
        std::vector<std::pair<NSInteger, std::string>> chosen;
        page->showSheetWithTitle("", "", {"a", "b", "c"}, c.red,
                                 [&](NSInteger index, const std::string& title) { chosen.emplace_back(index, title); },
                                 nullptr);
        auto sheet = shownAlert();
        ASSERT_TRUE(sheet);
        // Three titles plus the cancel action that the sheet appends itself, which is why cancel
        // is found at index 3.
        ASSERT_EQ(sheet->actions().size(), 4u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sheet->actions()[size_t(i)]->style() == UIAlertActionStyleDestructive, i == c.destructive);
        EXPECT_EQ(sheet->actions()[3]->style(), UIAlertActionStyleCancel);
        EXPECT_EQ(sheet->actions()[3]->title(), NSLocalizedString("tvm_cancel", ""));
        // The block receives the zero-based index along with the title, here 2 and "c".
        sheet->actions()[2]->runHandler();
        EXPECT_EQ(chosen, (std::vector<std::pair<NSInteger, std::string>>{{2, "c"}}));
        sheet->dismissViewControllerAnimated(false);
        loop->advance(1);
    }
    // With no titles the cancel action does not count as content either, and nothing is presented.
    page->showSheetWithTitle("", "", {}, std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(shownAlert()) << "no actions, no sheet";
}

TEST_F(BasePageTest, TheEmptyStatePlacesPictureAndTitle) {
    auto host = NSAlloc<UIView>();
    host->initWithFrame(CGRectMake(0, 0, 375, 600));
    page->showEmptyViewOnView(host, "back", "Nothing");
    auto picture = page->emptyImageView();
    ASSERT_TRUE(picture->image());
    CGSize size = picture->image()->size();
    EXPECT_EQ(picture->frame().origin.x, (375 - size.width) / 2);
    // Without an offset argument the picture is centred and then raised by 35. The title starts 10
    // below the picture's lower edge.
    EXPECT_EQ(picture->frame().origin.y, (600 - size.height) / 2 - 35);
    EXPECT_EQ(page->titleLab()->frame().origin.y, CGRectGetMaxY(picture->frame()) + 10);
    EXPECT_EQ(page->titleLab()->frame().size.height, 25);

    page->removeEmptyView();
    // An empty picture name leaves the title alone on the host, centred at (600 - 25) / 2 = 287.5.
    // The divisor is written 2.0 below because integer division would give 287.
    page->showEmptyViewOnView(host, "", "Only words", 0);
    EXPECT_FALSE(picture->superview());
    EXPECT_EQ(page->titleLab()->frame().origin.y, (600 - 25) / 2.0);
    page->showEmptyViewOnView(host, "back", "", 40);
    // The page reuses one image view, so the pointer taken after the first call still sees the new
    // frame. An offset of 40 becomes the picture's top edge instead of the centred position.
    EXPECT_EQ(picture->frame().origin.y, 40);
    page->removeEmptyView();
    EXPECT_FALSE(page->titleLab()->superview());
}

TEST_F(BasePageTest, ThePageHearsTheForegroundAndIsPortrait) {
    struct Listening : SABaseViewController {
        void HSAppWillEnterForeground() override { ++heard; }
        int heard = 0;
    };
    auto listening = NSNew<Listening>();
    // The page is never placed in a window, so its view has to be loaded by hand before the
    // notification is posted. Posting is synchronous, which is why the count is read without
    // advancing the loop.
    listening->loadViewIfNeeded();
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillEnterForegroundNotification);
    EXPECT_EQ(listening->heard, 1);
    EXPECT_EQ(listening->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    EXPECT_FALSE(listening->shouldAutorotate());
}

}  // namespace
